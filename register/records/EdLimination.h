#pragma once
#include "register/records/DetailCardsUi.h"

class QFrame;
class QLabel;

// The restriction card: kind, term, ground, decision, registration, the
// holder in whose favour it is set, area, outline and how it is drawn.
class TNewLimination : public TDetailCard {
    Q_OBJECT
public:
    explicit TNewLimination(QWidget* parent = nullptr);

    QComboBox *DBLookupComboBox1, *DBLookupComboBox2;
    QLabel* LabelDateLast;
    QLineEdit *DateLastEdit, *EditDecision, *EditUser, *EditBrushStyle, *BrushColorEdit, *PenColorEdit,
        *PenSizeEdit;
    QFrame *ShapeBrush, *ShapePen;
    QPushButton *sbListTypeServitut, *sbListDecisuion, *sbListUsers, *SpeedButton88, *SpeedButton13,
        *SpeedButton3;

    void ShowLiminationInfo();
    void sbListTypeServitutClick();
    void sbListUsersClick();
    void sbListDecisuionClick();
    void SpeedButton13Click();
    void colourClick(const QString& column);
    void ShowSwatches();

protected:
    void refresh() override;
};
