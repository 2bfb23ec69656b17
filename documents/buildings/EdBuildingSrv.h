#pragma once
#include "register/records/EncumbranceCardUi.h"

class QLabel;

// What the building's servitude and restriction cards share: the building
// encumbered, the kind, term, dates, ground, registration, the subject in
// whose favour it is set, the document of the right and the comments.
class TBuildingEncumbrance : public TEncumbranceRows {
    Q_OBJECT
public:
    struct Kind {
        QString column;         // "ID_TypeServ"
        Dataset* directory;     // DM2.TbTypeServ
        QString key;            // "ID_TypeServ"
        QString list, listHint; // "ListTypeServitut", "Список сервитотов"
        const char* button;     // "sbListTypeServitut"
    };
    struct Texts {
        QString kind, term, dateFirst, dateLast;
        bool cost = false; // a "Стоимость" box
    };
    TBuildingEncumbrance(const Cards::CardSpec& spec, const Kind& kind, const Texts& texts,
                         QWidget* parent = nullptr);

    QPushButton *sbKind, *sbListUsers, *sbListDecisuion;

    // The end date shown for a temporary term, the document's and the
    // subject's texts.
    void ShowLinkedNames() override;
    void sbKindClick();

protected:
    void refresh() override;

private:
    Kind m_kind;
};

// The servitude card of the register's current building.
class TNewBuildingSrv : public TBuildingEncumbrance {
    Q_OBJECT
public:
    explicit TNewBuildingSrv(QWidget* parent = nullptr);
};

// An encumbrance card's spec: saved only with a kind.
Cards::CardSpec EncumbranceSpec(const char* name, const char* dataset, const char* table,
                                const char* captionNew, const char* captionEdit, const char* kind,
                                const char* message);

// The building panel at the top of an encumbrance card: the address, name
// and, when asked, area of the register's current building.
void AddBuildingPanel(TCardWindow* card, QBoxLayout* into, bool withArea);
