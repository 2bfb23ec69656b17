// The "Окна" moves: each document register goes to the parcel's document
// of its kind; a parcel without one moves nothing.
#include "register/main/WindowMoves.h"
#include "platform/dataset/DatasetField.h"
#include "register/tests/RegisterFixture.h"

#include <gtest/gtest.h>

// Every kind gets one document for each parcel; the test then stands on parcel a, puts each
// register on its first row and expects Move to find the document of a.
VLM_BOTH_BACKENDS(WindowMoves, RegistersFollowTheParcelsDocuments, DbKind kind) {
    RegisterDb db(kind);
    const int a = db.addParcel(QStringLiteral("0512300456:01:001:0001"), 0);
    const int b = db.addParcel(QStringLiteral("0512300456:01:001:0002"), 0);
    db.addHolder(a);
    db.addHolder(b);
    // The table, key and link statement serve to insert the documents, and the member pointer
    // picks the dataset of the same kind in whichever TDM1 is at hand.
    struct Kind {
        const char* item;
        const char* table;
        const char* key;
        const char* link;
        Dataset* TDM1::*documents;
    } kinds[] = {
        {"wGosAkt", "GosAkt", "ID_Gosakt",
         "Insert Into GosaktLnk (ID_Gosakt, ID_User, ID_Object) Values (?, ?, ?)", &TDM1::QbGosAkt},
        {"wRegCard", "RegCard", "ID_RegCard",
         "Insert Into RegCardLnk (ID_RegCard, ID_User, ID_Object) Values (?, ?, ?)", &TDM1::QbRegCard},
        {"wTechDoc", "TechDoc", "ID_TechDoc",
         "Insert Into TechDocLnk (ID_TechDoc, ID_User, ID_Object) Values (?, ?, ?)", &TDM1::QbTechDoc},
    };
    QHash<QString, int> ofA;
    for (const Kind& k : kinds) {
        // Two documents: the first of parcel b, the second of parcel a.
        for (int parcel : {b, a}) {
            db.m.run(QStringLiteral("Insert Into %1 (Barcode) Values (?)").arg(QString::fromLatin1(k.table)),
                     {QStringLiteral("0001")});
            // Both documents carry the same barcode, so the new one is found by the highest key,
            // which relies on keys that grow.
            const int id = db.m.value(QStringLiteral("Select Max(%1) From %2")
                                          .arg(QString::fromLatin1(k.key), QString::fromLatin1(k.table)))
                               .toInt();
            const int user = db.m.value("Select ID_User From UserRec Where ID_Object = ?", {parcel}).toInt();
            db.m.run(QString::fromLatin1(k.link), {id, user, parcel});
            // The document of b is inserted too but not remembered; it is the wrong answer that
            // Move must not stay on.
            if (parcel == a)
                ofA.insert(QString::fromLatin1(k.item), id);
        }
    }
    db.start();
    Dataset& parcels = *db.dm().QbObject;
    if (!parcels.isActive())
        parcels.open();
    // Move takes no parcel argument: it works from the row on which this dataset stands.
    ASSERT_TRUE(parcels.locate("ID_Object", a));
    for (const Kind& k : kinds) {
        Dataset& docs = *(db.dm().*k.documents);
        docs.refresh();
        // Starts from a known row, so that the result does not hang on where the cursor was left
        // before.
        docs.first();
        EXPECT_TRUE(WindowMoves::Move(QString::fromLatin1(k.item))) << k.item;
        EXPECT_EQ(docs.fieldByName(QString::fromLatin1(k.key)).AsInteger(),
                  ofA.value(QString::fromLatin1(k.item)))
            << k.item;
    }
    // A parcel without leases or certificates moves nothing.
    EXPECT_FALSE(WindowMoves::Move(QStringLiteral("wLease")));
    EXPECT_FALSE(WindowMoves::Move(QStringLiteral("wCertificate")));
    EXPECT_FALSE(WindowMoves::Move(QStringLiteral("wOrder")));
}
