#pragma once
#include "register/records/DetailCardsUi.h"

class QFrame;
class QLabel;

// The card of one servitude of the current parcel on DM1.TbServitut: kind,
// term, ground and its document, registration, the holder, cost, area and
// perimeter; its contour points; how it is drawn.
class TNewServitut : public TDetailCard {
    Q_OBJECT
public:
    explicit TNewServitut(QWidget* parent = nullptr);

    QComboBox *DBLookupComboBox1, *DBLookupComboBox2;
    QLabel* LabelDateLast;
    QLineEdit *DateLastEdit, *EditDecision, *EditUser, *EditBrushStyle, *BrushColorEdit, *PenColorEdit,
        *PenSizeEdit;
    QFrame *ShapeBrush, *ShapePen;
    QPushButton *sbListTypeServitut, *sbListDecisuion, *sbListUsers, *SpeedButton13, *SpeedButton88,
        *SpeedButton3;

    // The end date shown for a temporary servitude, the decision's, the
    // holder's and the fill's texts.
    void ShowLinkedNames();
    void sbListTypeServitutClick();
    void sbListDecisuionClick();
    void sbListUsersClick();
    void SpeedButton13Click();
    void colourClick(const QString& column);
    void ShowSwatches();

protected:
    void refresh() override;
};
