#pragma once
#include <QComboBox>
#include <QPointer>
#include <QString>

class Dataset;

namespace Forms {

// A drop-down of a directory's names beside a code box: it stands on the
// name of the record's code and writes the key of the name chosen. Its
// items are read again, after the directory changed, at the next show or
// when a code is not among them.
class NameChoice : public QComboBox {
public:
    NameChoice(Dataset* record, const QString& column, Dataset* list, const QString& key, const QString& text,
               QWidget* parent);

    // The card is open: the choice follows its record.
    bool following = false;

    void showCode();
    void prepare();

protected:
    void showPopup() override;

private:
    int find(const QVariant& code) const;
    void fill();

    QPointer<Dataset> m_record, m_list;
    QString m_column, m_key, m_text;
    bool m_stale = true;
};

} // namespace Forms
