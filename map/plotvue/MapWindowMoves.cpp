/*
 * Moves the registers that the map window's items open to the documents of the current parcel: the
 * book register is located here from the current state act, and three other items are passed on to
 * the register's own moves.
 */
#include "map/plotvue/MapWindowMoves.h"

#include "data/Data1.h"
#include "platform/dataset/Dataset.h"
#include "platform/dataset/DatasetField.h"
#include "register/main/WindowMoves.h"

namespace MapWindowMoves {

namespace {
// The order of the tests matters: a null or closed dataset is ruled out before it is asked for
// rows.
bool hasRows(const Dataset* ds) {
    return ds && ds->isActive() && !ds->isEmpty();
}

// Works in two steps: an act with Reg_Number 12 and Reg_SubNum 7 leads to book 12 and then to
// record 7. Without a current act or its number it returns before opening or moving either
// register.
bool moveBooks() {
    Dataset* acts = DM1->QiGosAkt;
    Dataset* books = DM1->QbBookReg;
    Dataset* records = DM1->TbBookRec;
    if (!hasRows(acts) || !books || !records)
        return false;
    const QVariant number = acts->fieldByName(QStringLiteral("Reg_Number")).Value();
    const QVariant subNumber = acts->fieldByName(QStringLiteral("Reg_SubNum")).Value();
    if (number.toString().trimmed().isEmpty())
        return false;
    if (!books->isActive())
        books->open();
    if (!books->locate(QStringLiteral("Number"), number))
        return false;
    if (!records->isActive())
        records->open();
    return records->locate(QStringLiteral("Number"), subNumber);
}
} // namespace

bool Move(const QString& frameItem) {
    if (!DM1)
        return false;
    if (frameItem == QLatin1String("wBookReg"))
        return moveBooks();
    // The technical documents, state acts and registration cards follow the
    // parcel's lists as the register's own items do.
    if (frameItem == QLatin1String("wTechDoc") || frameItem == QLatin1String("wGosAkt") ||
        frameItem == QLatin1String("wRegCard"))
        return WindowMoves::Move(frameItem);
    return false;
}

} // namespace MapWindowMoves
