// The map window's "Окна" moves: the book register goes to the book and
// record that the parcel's current state act names; the other registers
// follow the parcel's lists.
#include "map/plotvue/MapWindowMoves.h"
#include "platform/dataset/DatasetField.h"
#include "register/tests/RegisterFixture.h"

#include <gtest/gtest.h>

namespace {
int key(Dataset* ds, const char* column) {
    return ds->fieldByName(QString::fromLatin1(column)).AsInteger();
}
} // namespace

VLM_BOTH_BACKENDS(MapWindowMoves, BooksByTheStateActsNumbers, DbKind kind) {
    RegisterDb db(kind);
    const int a = db.addParcel(QStringLiteral("0512300456:01:001:0001"), 0);
    const int b = db.addParcel(QStringLiteral("0512300456:01:001:0002"), 0);
    db.addHolder(a);
    db.addHolder(b);
    // Books "12" and "13", each with records "1" and "2".
    QHash<QString, int> books, records;
    for (const char* book : {"12", "13"}) {
        db.m.run("Insert Into BookReg (Number, ID_Type) Values (?, 1)", {QString::fromLatin1(book)});
        books[QString::fromLatin1(book)] = db.m.value("Select Max(ID_Bookreg) From BookReg").toInt();
        for (const char* rec : {"1", "2"}) {
            db.m.run("Insert Into BookRec (ID_BookReg, Number) Values (?, ?)",
                     {books[QString::fromLatin1(book)], QString::fromLatin1(rec)});
            records[QString::fromLatin1(book) + QLatin1Char('/') + QLatin1String(rec)] =
                db.m.value("Select Max(ID_BookRec) From BookRec").toInt();
        }
    }
    // Parcel a's act names book 13, record 2; b's act a book that is not there.
    const struct {
        int parcel;
        const char* number;
        const char* sub;
    } acts[] = {{a, "13", "2"}, {b, "99", "1"}};
    for (const auto& act : acts) {
        db.m.run("Insert Into GosAkt (Barcode, Reg_Number, Reg_SubNum) Values (?, ?, ?)",
                 {QStringLiteral("0001"), QString::fromLatin1(act.number), QString::fromLatin1(act.sub)});
        const int id = db.m.value("Select Max(ID_Gosakt) From GosAkt").toInt();
        const int user = db.m.value("Select ID_User From UserRec Where ID_Object = ?", {act.parcel}).toInt();
        db.m.run("Insert Into GosaktLnk (ID_Gosakt, ID_User, ID_Object) Values (?, ?, ?)",
                 {id, user, act.parcel});
    }
    db.start();
    Dataset* parcels = db.dm().QbObject;
    if (!parcels->isActive())
        parcels->open();
    ASSERT_TRUE(parcels->locate(QStringLiteral("ID_Object"), a));
    Dataset* bookReg = db.dm().QbBookReg;
    if (!bookReg->isActive())
        bookReg->open();
    bookReg->refresh();
    bookReg->first();
    ASSERT_TRUE(db.dm().QiGosAkt->isActive());
    EXPECT_TRUE(MapWindowMoves::Move(QStringLiteral("wBookReg")));
    EXPECT_EQ(key(bookReg, "ID_Bookreg"), books["13"]);
    EXPECT_EQ(key(db.dm().TbBookRec, "ID_BookRec"), records["13/2"]);
    // A book that is not there leaves the register where it was.
    ASSERT_TRUE(parcels->locate(QStringLiteral("ID_Object"), b));
    EXPECT_FALSE(MapWindowMoves::Move(QStringLiteral("wBookReg")));
    EXPECT_EQ(key(bookReg, "ID_Bookreg"), books["13"]);
    // The state acts follow the parcel's list; leases move nothing here.
    EXPECT_TRUE(MapWindowMoves::Move(QStringLiteral("wGosAkt")));
    EXPECT_EQ(key(db.dm().QbGosAkt, "Reg_Number"), 99);
    EXPECT_FALSE(MapWindowMoves::Move(QStringLiteral("wLease")));
}
