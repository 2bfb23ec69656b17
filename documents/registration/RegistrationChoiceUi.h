#pragma once
#include "platform/dataset/DatasetBindersUi.h"

#include <QStringList>

class QComboBox;

// A fixed list whose line number is the stored value (a DBRadioGroup or a
// DBComboBox over numbered items): an empty field selects no line, a chosen
// line writes its number.
class RegistrationChoiceBinder : public DatasetFieldBinder {
public:
    RegistrationChoiceBinder(QComboBox* combo, Dataset* dataset, const QString& fieldName,
                             const QStringList& items);

protected:
    void load() override;

private:
    QComboBox* combo() const;
};
