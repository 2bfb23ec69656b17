#pragma once
#include "register/records/EncumbranceCardUi.h"

#include <functional>

class QFrame;
class QLabel;

// What the restriction and servitude cards share: the kind, term, ground,
// decision, registration, the holder in whose favour it is set, area, its
// outline and how it is drawn, over the same columns.
class TEncumbranceCard : public TEncumbranceRows {
    Q_OBJECT
public:
    struct Kind {
        QString column;         // "ID_TypeLim"
        Dataset* directory;     // DM2.TbTypeLimit
        QString key;            // "ID_TypeLimit"
        QString table;          // "TypeLimit"
        QString list, listHint; // "ListTypeLimit", "Список ограничений"
    };
    struct Texts {
        QString page;      // "Ограничения"
        QString kind;      // "Вид ограничения"
        QString term;      // "Тип ограничения"
        QString dateFirst; // "Начало действия ограничения"
        QString dateLast;  // "Окончание действия ограничения"
        bool cost = false; // a "Стоимость" box before the area
        // The parcel panel's labels.
        QString parcelAddress = QStringLiteral("Адрес");
        QString parcelArea = QStringLiteral("Площадь");
    };
    TEncumbranceCard(const Cards::CardSpec& spec, const Kind& kind, const Texts& texts, Dataset* points,
                     const char* pointGrid, QWidget* parent = nullptr);

    QLineEdit *EditBrushStyle, *BrushColorEdit, *PenColorEdit, *PenSizeEdit;
    QFrame *ShapeBrush, *ShapePen;
    QPushButton *sbListTypeServitut, *sbListDecisuion, *sbListUsers, *SpeedButton88, *SpeedButton13,
        *SpeedButton3;

    // The end date shown for a temporary one, the decision's, the holder's
    // and the fill's texts.
    void ShowLinkedNames() override;
    void sbListTypeServitutClick();
    void sbListUsersClick();
    void sbListDecisuionClick();
    // The fill primitive's picker.
    virtual void SpeedButton13Click() = 0;
    void colourClick(const QString& column);
    void ShowSwatches();

protected:
    void refresh() override;

private:
    Kind m_kind;
};

// The restriction card.
class TNewLimination : public TEncumbranceCard {
    Q_OBJECT
public:
    explicit TNewLimination(QWidget* parent = nullptr);
    void ShowLiminationInfo() { ShowLinkedNames(); }
    void SpeedButton13Click() override;
};
