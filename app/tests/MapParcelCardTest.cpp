// The map window's information tool on a parcel layer: the register's parcel
// query is moved to the picked parcel and its card is shown for editing; a
// parcel the query does not hold is refused, so the window names it.
#include "app/tests/ProgramFixture.h"
#include "data/Data1.h"
#include "data/Data2.h"
#include "map/plotvue/FPlotvue.h"
#include "platform/dataset/Dataset.h"
#include "platform/sql/DbConnection.h"
#include "shell/FStart.h"
#include "testsupport/RegisterBuilder.h"
#include "testsupport/ScriptedModalRunner.h"
#include "testsupport/ScriptedPrompt.h"
#include "testsupport/TestDb.h"

#include <QDialog>
#include <gtest/gtest.h>

namespace {
void parcelCard(bool postgres) {
    ScriptedPrompt prompt;
    ScriptedModalRunner modal;
    RunningProgram program(postgres);
    ASSERT_TRUE(program.up());

    RegisterBuilder b(DbConnection::current());
    const int first = b.parcel({.Address = QStringLiteral("вул. Польова, 3"), .ID_State = 0});
    const int second = b.parcel({.Address = QStringLiteral("вул. Польова, 5"), .ID_State = 0});
    DM1->QbObject->refresh();
    ASSERT_TRUE(DM1->QbObject->locate(QStringLiteral("ID_Object"), first));

    Start->wMapClick();
    auto* map = dynamic_cast<TPlotvue*>(Start->RegisterWindow(RegisterWindowKind::Plotvue));
    ASSERT_NE(map, nullptr);
    ASSERT_TRUE(map->OpenParcelCard) << "app/ connects the parcel card";

    bool seen = false;
    modal.expect(QStringLiteral("NewObject"), [&](QDialog* d) {
        seen = true;
        EXPECT_EQ(DM1->QbObject->fieldByName(QStringLiteral("ID_Object")).AsInteger(), second);
        EXPECT_EQ(DM1->QbObject->state(), Dataset::State::Edit);
        return d->result();
    });
    EXPECT_TRUE(map->OpenParcelCard(second));
    EXPECT_TRUE(seen);
    EXPECT_EQ(modal.pending(), 0);
    EXPECT_NE(DM1->QbObject->state(), Dataset::State::Edit) << "a closed card leaves no edit behind";
    EXPECT_FALSE(map->OpenParcelCard(second + 1000));
    EXPECT_TRUE(modal.unexpected().isEmpty());
}
} // namespace

TEST(GuiMapParcelCard, InfoToolOpensTheParcelCardSqlite) {
    parcelCard(false);
}

TEST(GuiMapParcelCard, InfoToolOpensTheParcelCardPostgres) {
    VLM_REQUIRE_PG();
    parcelCard(true);
}
