// The "Окна" moves of the orders and the registration books: the order
// register goes to the parcel's newest linked order (or, with none or on it
// already, to the first order of the parcel's cadastral number), the book
// register to the book and record of the parcel's newest book record.
#include "platform/dataset/DatasetField.h"
#include "register/main/WindowMoves.h"
#include "register/tests/RegisterFixture.h"

#include <gtest/gtest.h>

namespace {
int key(Dataset* ds, const char* column) {
    return ds->fieldByName(QString::fromLatin1(column)).AsInteger();
}
} // namespace

VLM_BOTH_BACKENDS(DocumentMoves, OrdersFollowTheParcel, DbKind kind) {
    RegisterDb db(kind);
    const QString ikn = QStringLiteral("0512300456:01:001:0001");
    const int a = db.addParcel(ikn, 0);
    const int b = db.addParcel(QStringLiteral("0512300456:01:001:0002"), 0);
    const int c = db.addParcel(QStringLiteral("0512300456:01:001:0003"), 0);
    db.start();
    // Orders 1..5: of a's number unlinked, linked to b, linked to a, of a's
    // number unlinked, of c's number unlinked.
    QList<int> orders;
    const QVariant iknOf[] = {ikn, QVariant(), ikn, ikn, QStringLiteral("0512300456:01:001:0003")};
    for (const QVariant& n : iknOf) {
        db.m.run("Insert Into \"Order\" (Number, ID_IKN) Values (?, ?)", {int(orders.size() + 1), n});
        orders << db.m.value("Select Max(ID_Order) From \"Order\"").toInt();
    }
    db.m.run("Insert Into OrderLnk (ID_Order, ID_Code) Values (?, ?)", {orders[1], b});
    db.m.run("Insert Into OrderLnk (ID_Order, ID_Code) Values (?, ?)", {orders[2], a});
    Dataset* parcels = db.dm().QbObject;
    Dataset* register_ = db.dm().QbOrder;
    Dataset* list = db.dm().QiOrder;
    if (!parcels->isActive())
        parcels->open();
    register_->refresh();

    const struct {
        int parcel;
        bool listOpen;
        int expected; // index into orders
    } cases[] = {
        {a, false, 2},                              // the linked order
        {a, true, 0},                               // on it already: the first of the parcel's number
        {a, false, 2}, {b, true, 1}, {c, false, 4}, // none linked
    };
    for (const auto& k : cases) {
        ASSERT_TRUE(parcels->locate(QStringLiteral("ID_Object"), k.parcel));
        if (k.listOpen && !list->isActive())
            list->open();
        if (!k.listOpen)
            list->close();
        EXPECT_TRUE(WindowMoves::Move(QStringLiteral("wOrder")));
        EXPECT_EQ(key(register_, "ID_Order"), orders[k.expected]) << k.parcel << " " << k.expected;
        EXPECT_EQ(list->isActive(), k.listOpen);
    }
}

VLM_BOTH_BACKENDS(DocumentMoves, BooksFollowTheParcelsNewestRecord, DbKind kind) {
    RegisterDb db(kind);
    const int a = db.addParcel(QStringLiteral("0512300456:01:001:0001"), 0);
    const int b = db.addParcel(QStringLiteral("0512300456:01:001:0002"), 0);
    db.start();
    QList<int> books, records;
    for (int i = 0; i < 2; ++i) {
        db.m.run("Insert Into BookReg (Number, ID_Type) Values (?, 1)", {QString::number(i + 1)});
        books << db.m.value("Select Max(ID_Bookreg) From BookReg").toInt();
    }
    // Records: a's in the first book, a's newest in the second, b's in the first.
    const struct { int book, parcel; } recs[] = {{0, a}, {1, a}, {0, b}, {1, b}};
    for (const auto& r : recs) {
        db.m.run("Insert Into BookRec (ID_BookReg, Number) Values (?, ?)",
                 {books[r.book], QString::number(records.size() + 1)});
        records << db.m.value("Select Max(ID_BookRec) From BookRec").toInt();
        db.m.run("Insert Into BookLnk (ID_BookRec, ID_Object) Values (?, ?)", {records.last(), r.parcel});
    }
    Dataset* parcels = db.dm().QbObject;
    if (!parcels->isActive())
        parcels->open();
    db.dm().QbBookReg->refresh();
    for (const auto& [parcel, record, book] : {std::tuple{a, 1, 1}, std::tuple{b, 3, 1}}) {
        ASSERT_TRUE(parcels->locate(QStringLiteral("ID_Object"), parcel));
        db.dm().QbBookReg->first();
        db.dm().QiBookReg->open();
        EXPECT_TRUE(WindowMoves::Move(QStringLiteral("wBookReg")));
        EXPECT_EQ(key(db.dm().QbBookReg, "ID_Bookreg"), books[book]);
        EXPECT_EQ(key(db.dm().TbBookRec, "ID_BookRec"), records[record]);
        EXPECT_FALSE(db.dm().QiBookReg->isActive());
    }
    // A parcel without book records moves nothing.
    const int c = db.addParcel(QStringLiteral("0512300456:01:001:0003"), 0);
    parcels->refresh();
    ASSERT_TRUE(parcels->locate(QStringLiteral("ID_Object"), c));
    EXPECT_FALSE(WindowMoves::Move(QStringLiteral("wBookReg")));
}

// Certificates (through the holder's person) and leases (through the
// parcel's lease contours): the register goes to the parcel's current one
// (the newest certificate), from wherever it stood; a parcel with none moves
// nothing.
VLM_BOTH_BACKENDS(DocumentMoves, CertificatesAndLeasesFollowTheParcel, DbKind kind) {
    RegisterDb db(kind);
    const int person = db.build.person({.Family = QStringLiteral("Петренко")});
    const int a = db.addParcel(QStringLiteral("0512300456:01:001:0001"), 0);
    const int b = db.addParcel(QStringLiteral("0512300456:01:001:0002"), 0);
    const int c = db.addParcel(QStringLiteral("0512300456:01:001:0003"), 0);
    for (int p : {a, b, c})
        db.addHolder(p, QVariant(), person);
    // Certificates of b, of a, then a's newest; a lease of b and one of a.
    QList<int> certificates, leases;
    for (int p : {b, a, a}) {
        db.m.run("Insert Into Certificat (Cert_Num) Values (?)", {QString::number(certificates.size() + 1)});
        certificates << db.m.value("Select Max(ID_Certificat) From Certificat").toInt();
        db.m.run("Insert Into CertUser (ID_Certificat, ID_Object, ID_People) Values (?, ?, ?)",
                 {certificates.last(), p, person});
        // The parcel's lease list keeps no order: one lease a parcel.
        if (certificates.size() == 3)
            continue;
        leases << db.build.lease({.Reg_Number = QString::number(leases.size() + 1), .Parcels = {p}});
    }
    db.start();
    Dataset* parcels = db.dm().QbObject;
    if (!parcels->isActive())
        parcels->open();
    const struct {
        const char* item;
        Dataset* TDM1::*documents;
        const char* key;
        QList<int>* ids;
        int ofA;
    } kinds[] = {{"wCertificate", &TDM1::QbCertificat, "ID_Certificat", &certificates, 2},
                 {"wLease", &TDM1::QbLease, "ID_Lease", &leases, 1}};
    for (const auto& k : kinds) {
        Dataset* documents = db.dm().*k.documents;
        documents->refresh();
        for (const auto& [parcel, expected] : {std::pair{a, k.ofA}, std::pair{b, 0}}) {
            ASSERT_TRUE(parcels->locate(QStringLiteral("ID_Object"), parcel));
            documents->first();
            EXPECT_TRUE(WindowMoves::Move(QString::fromLatin1(k.item))) << k.item;
            EXPECT_EQ(key(documents, k.key), k.ids->at(expected)) << k.item << " " << parcel;
        }
        ASSERT_TRUE(parcels->locate(QStringLiteral("ID_Object"), c));
        EXPECT_FALSE(WindowMoves::Move(QString::fromLatin1(k.item))) << k.item;
    }
}
