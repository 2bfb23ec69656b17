#pragma once
#include "register/records/DetailCardsUi.h"

// The adjacency card: letter, arrow angle and who borders the segment.
class TNewVector : public TDetailCard {
    Q_OBJECT
public:
    explicit TNewVector(QWidget* parent = nullptr);

    QComboBox *DBComboBoxLitera, *DBComboBoxGradus, *DBComboBoxOpismej, *DBComboBoxOpisDel,
        *DBComboBoxOpisAdr;
    QLineEdit* EditPoint;

    // A double click on a blank description box: the box's first entry.
    void FillBlank(QComboBox* box);

protected:
    void refresh() override;
    bool eventFilter(QObject* watched, QEvent* event) override;
};
