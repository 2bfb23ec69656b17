/*
 * Puts a document register on the current parcel's document before the register is shown. Move
 * picks the datasets by item name: five items share follow, which compares one key and locates it,
 * while orders, books and buildings have rules of their own. The datasets belong to the shared
 * data modules, so a register opened or moved here stays that way for the rest of the program. A
 * false result means that no matching row was reached.
 */
#include "register/main/WindowMoves.h"

#include "data/Data1.h"
#include "data/Data4.h"
#include "platform/dataset/Dataset.h"
#include "platform/dataset/DatasetField.h"

namespace WindowMoves {

namespace {
// A null pointer, a closed dataset and an open one without rows all count as no rows, so a caller
// may read the current row only after a true answer.
bool hasRows(const Dataset* ds) {
    return ds && ds->isActive() && !ds->isEmpty();
}

// The register follows the parcel's list to the same document, when it is
// not on it already.
bool follow(Dataset* list, Dataset* documents, const QString& key) {
    // The parcel's list is not opened here: when it is closed or empty the answer is false and the
    // register keeps its place.
    if (!hasRows(list) || !documents)
        return false;
    const QVariant id = list->fieldByName(key).Value();
    if (!documents->isActive())
        documents->open();
    // With key 15 on both sides the register stays on its row and no search is made; with 15
    // against 9, or with an empty register, locate runs.
    if (hasRows(documents) && documents->fieldByName(key).Value().toLongLong() == id.toLongLong())
        return true;
    return documents->locate(key, id);
}

// Reads the current parcel row without a check of its own; moveOrders has already made sure that
// there is one.
QVariant parcelValue(const char* column) {
    return DM1->QbObject->fieldByName(QString::fromLatin1(column)).Value();
}

// The order register goes to the parcel's newest linked order, or (none
// linked, or on it already) to the first order of the parcel's cadastral
// number. The parcel's order list ends open or closed as it was.
bool moveOrders() {
    Dataset* list = DM1->QiOrder;
    Dataset* orders = DM1->QbOrder;
    if (!list || !orders || !hasRows(DM1->QbObject))
        return false;
    const bool wasOpen = list->isActive();
    // Closing first makes open read the list again, even when it was open with rows from an
    // earlier read.
    list->close();
    list->open();
    bool moved = false;
    try {
        if (!orders->isActive())
            orders->open();
        const QString key = QStringLiteral("ID_Order");
        const QVariant linked = hasRows(list) ? list->fieldByName(key).Value() : QVariant();
        // With linked order 12 and the register on 9, the register goes to 12. With the register
        // already on 12, or no linked order, the search goes by ID_IKN instead. A linked order
        // that locate does not find gets no second search.
        if (!linked.isNull() &&
            (!hasRows(orders) || orders->fieldByName(key).Value().toLongLong() != linked.toLongLong()))
            moved = orders->locate(key, linked);
        else
            moved = orders->locate(QStringLiteral("ID_IKN"), parcelValue("IKN"));
    } catch (...) {
        // An error must not leave the list open when the caller had it closed, so its state is
        // restored before the error is passed on.
        if (!wasOpen)
            list->close();
        throw;
    }
    if (!wasOpen)
        list->close();
    return moved;
}

// The book register goes to the book of the parcel's newest book record,
// and its records to that record. The parcel's record list is closed after.
bool moveBooks() {
    Dataset* list = DM1->QiBookReg;
    Dataset* books = DM1->QbBookReg;
    if (!list || !books)
        return false;
    if (!list->isActive())
        list->open();
    bool moved = false;
    try {
        if (hasRows(list)) {
            const QVariant record = list->fieldByName(QStringLiteral("ID_BookRec")).Value();
            if (!books->isActive())
                books->open();
            // The record is looked for only after its book is found. When the book is found but
            // the record is not, the book register has moved and the result is still false.
            if (books->locate(QStringLiteral("ID_BookReg"),
                              list->fieldByName(QStringLiteral("ID_BookReg")).Value())) {
                Dataset* records = DM1->TbBookRec;
                if (!records->isActive())
                    records->open();
                moved = records->locate(QStringLiteral("ID_BookRec"), record);
            }
        }
    } catch (...) {
        list->close();
        throw;
    }
    list->close();
    return moved;
}
} // namespace

QStringList Items() {
    return {QStringLiteral("wOrder"),   QStringLiteral("wCertificate"), QStringLiteral("wBuilding"),
            QStringLiteral("wTechDoc"), QStringLiteral("wGosAkt"),      QStringLiteral("wLease"),
            QStringLiteral("wBookReg"), QStringLiteral("wRegCard")};
}

// Item names are compared exactly, letter case included, and a name outside Items() falls through
// to false.
bool Move(const QString& item) {
    if (!DM1)
        return false;
    if (item == QLatin1String("wOrder"))
        return moveOrders();
    if (item == QLatin1String("wBookReg"))
        return moveBooks();
    if (item == QLatin1String("wCertificate"))
        return follow(DM1->QiCertificat, DM1->QbCertificat, QStringLiteral("ID_Certificat"));
    if (item == QLatin1String("wTechDoc"))
        return follow(DM1->QiTechDoc, DM1->QbTechDoc, QStringLiteral("ID_TechDoc"));
    if (item == QLatin1String("wGosAkt"))
        return follow(DM1->QiGosAkt, DM1->QbGosAkt, QStringLiteral("ID_Gosakt"));
    if (item == QLatin1String("wLease"))
        return follow(DM1->QiLease, DM1->QbLease, QStringLiteral("ID_Lease"));
    if (item == QLatin1String("wRegCard"))
        return follow(DM1->QiRegCard, DM1->QbRegCard, QStringLiteral("ID_RegCard"));
    if (item == QLatin1String("wBuilding")) {
        // No list stands between parcel and building: the parcel's own ID_Object is the key. Being
        // on any building of the parcel counts as being there, so a parcel's second building stays
        // current instead of giving way to the first.
        Dataset* buildings = DM4 ? DM4->QbBuilding : nullptr;
        if (!buildings || !hasRows(DM1->QbObject))
            return false;
        const QVariant parcel = DM1->QbObject->fieldByName(QStringLiteral("ID_Object")).Value();
        if (!buildings->isActive())
            buildings->open();
        if (hasRows(buildings) &&
            buildings->fieldByName(QStringLiteral("ID_Object")).Value().toLongLong() == parcel.toLongLong())
            return true;
        return buildings->locate(QStringLiteral("ID_Object"), parcel);
    }
    return false;
}

} // namespace WindowMoves
