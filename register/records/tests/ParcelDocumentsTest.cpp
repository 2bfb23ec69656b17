// A parcel's documents from the register: a technical document linked to
// the parcel and holder only on "Ok", nothing without its card, and a
// certificate refused for a parcel without a farm.
#include "register/records/ParcelDocuments.h"
#include "platform/dataset/DatasetField.h"
#include "register/DetailCommands.h"
#include "register/tests/LaterLinks.h"
#include "register/tests/RegisterFixture.h"
#include "testsupport/ScriptedPrompt.h"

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
