/*
 * Lists the rows of DM1->TbOther by their Note and opens the NewOther card on them. The list
 * leaves the row untouched: the card's prepare appends or edits it according to the mode passed
 * here.
 */
#include "map/objects/LstOther.h"

#include "data/Data1.h"
#include "map/MapWindowsUi.h"
#include "map/objects/NoteLists.h"

TListOther::TListOther(QWidget* parent)
    : TParcelObjectList(QStringLiteral("ListOther"), QStringLiteral("Списк стороннего землепользования"),
                        parent) {
    showRows(DM1 ? DM1->TbOther : nullptr, {QStringLiteral("Note")}, {QStringLiteral("Землепользователи")},
             false);
    resize(420, 360);
}

void TListOther::CreateClick() {
    MapWindows::exec(QStringLiteral("NewOther"), Forms::kNew);
}

void TListOther::EditClick() {
    if (!logic.hasRows())
        return;
    MapWindows::exec(QStringLiteral("NewOther"), Forms::kEdit);
}

QString TListOther::deleteQuestion(const QString& note) const {
    return NoteLists::DeleteOtherQuestion(note);
}
