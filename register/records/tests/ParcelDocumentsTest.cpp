// A parcel's documents from the register: a technical document linked to
// the parcel and holder only on "Ok", nothing without its card, and a
// certificate refused for a parcel without a farm.
#include "register/records/ParcelDocuments.h"
#include "platform/dataset/DatasetField.h"
#include "register/DetailCommands.h"
#include "register/tests/LaterLinks.h"
#include "register/tests/RegisterFixture.h"
#include "testsupport/ScriptedPrompt.h"

#include <QDate>
#include <QDateTime>

#include <gtest/gtest.h>

VLM_BOTH_BACKENDS(ParcelDocuments, TechDocLinkedOnOkAndCertificateNeedsAFarm, DbKind kind) {
    RegisterDb db(kind);
    const int parcel = db.addParcel(QStringLiteral("0512300456:01:001:0001"), 0);
    db.addHolder(parcel);
    db.start();
    Dataset& parcels = *db.dm().QbObject;
    if (!parcels.isActive())
        parcels.open();
    ASSERT_TRUE(parcels.locate("ID_Object", parcel));
    ScriptedPrompt prompt;

    // Without the card: nothing, not even a row appended.
    ParcelDocuments::TechDocCommand();
    ParcelDocuments::CreateCertificat();
    EXPECT_EQ(db.dm().QbTechDoc->state(), Dataset::State::Browse);

    QString answer = QStringLiteral("Cancel");
    QStringList modes;
    Installed techDoc(ParcelDocuments::TechDocCard, [&](Details::CardMode mode) {
        modes << modeName(mode);
        Dataset& docs = *db.dm().QbTechDoc;
        if (answer == QLatin1String("Ok")) {
            docs.fieldByName("Name").setAsString(QStringLiteral("Проект"));
            docs.post();
        }
        return answer == QLatin1String("Ok");
    });
    ParcelDocuments::TechDocCommand();
    EXPECT_EQ(db.m.value("Select Count(*) From TechDoc").toInt(), 0);
    answer = QStringLiteral("Ok");
    ParcelDocuments::TechDocCommand();
    EXPECT_EQ(db.m.value("Select Count(*) From TechDocLnk Where ID_Object = ?", {parcel}).toInt(), 1);
    EXPECT_EQ(db.dm().QiTechDoc->recordCount(), 1);
    // Now the parcel has one: the toolbar changes it.
    ParcelDocuments::TechDocCommand();
    EXPECT_EQ(modes, (QStringList{"New", "New", "Edit"}));
    EXPECT_EQ(db.m.value("Select Count(*) From TechDoc").toInt(), 1);

    Installed certificat(ParcelDocuments::CertificatCard, [](Details::CardMode) {
        ADD_FAILURE() << "no certificate card without a farm";
        return false;
    });
    prompt.expect(ParcelDocuments::NoFarmMessage());
    ParcelDocuments::CreateCertificat();
    EXPECT_EQ(db.dm().QbCertificat->state(), Dataset::State::Browse);
    EXPECT_EQ(prompt.pending(), 0);
}

// The certificate card enters a series and is left with "Cancel" after its
// saves: the last certificate it stored gets the parcel's holder, as one
// answered "Ok" does; a card left without a save gets none.
VLM_BOTH_BACKENDS(ParcelDocuments, CertificateStoredInASeriesGetsTheHolder, DbKind kind) {
    RegisterDb db(kind);
    const int parcel = db.addParcel(QStringLiteral("0512300456:01:001:0001"), 0);
    db.addHolder(parcel);
    db.m.run("Update Object Set ID_KSP = 7 Where ID_Object = ?", {parcel});
    db.start();
    Dataset& parcels = *db.dm().QbObject;
    if (!parcels.isActive())
        parcels.open();
    ASSERT_TRUE(parcels.locate("ID_Object", parcel));
    ScriptedPrompt prompt;
    int saves = 0;
    Installed certificat(ParcelDocuments::CertificatCard, [&](Details::CardMode mode) {
        EXPECT_EQ(modeName(mode), QStringLiteral("New"));
        Dataset& certificates = *db.dm().QbCertificat;
        for (int i = 0; i < saves; ++i) {
            certificates.fieldByName("Cert_Num").setAsString(QStringLiteral("АА-00000%1").arg(i + 1));
            certificates.post();
            certificates.append();
            certificates.fieldByName("ID_Ksp").setAsInteger(7);
        }
        certificates.cancel();
        return false;
    });
    QStringList holders;
    Installed holder(ParcelDocuments::CertUserCard, [&](Details::CardMode) {
        Dataset& entry = *db.dm().TbCertUser;
        holders << db.dm().QbCertificat->fieldByName("Cert_Num").AsString();
        entry.fieldByName("DateFirst").setAsDateTime(QDateTime(QDate(2020, 1, 1), QTime()));
        entry.post();
        return true;
    });
    // Left without a save: no certificate, no holder.
    ParcelDocuments::CreateCertificat();
    EXPECT_TRUE(holders.isEmpty());
    EXPECT_EQ(db.m.value("Select Count(*) From Certificat").toInt(), 0);
    // Two saved in a series: the last one is the parcel's.
    saves = 2;
    ParcelDocuments::CreateCertificat();
    EXPECT_EQ(holders, QStringList{QStringLiteral("АА-000002")});
    EXPECT_EQ(db.m.value("Select Count(*) From Certificat").toInt(), 2);
    EXPECT_EQ(db.m.value("Select C.Cert_Num From CertUser U, Certificat C Where U.ID_Certificat = "
                         "C.ID_Certificat And U.ID_Object = ?",
                         {parcel})
                  .toString(),
              QStringLiteral("АА-000002"));
    // Left without a save again: the stored ones get no second holder.
    saves = 0;
    ParcelDocuments::CreateCertificat();
    EXPECT_EQ(holders.size(), 1);
    EXPECT_EQ(db.m.value("Select Count(*) From CertUser").toInt(), 1);
    EXPECT_TRUE(prompt.shown().isEmpty());
}
