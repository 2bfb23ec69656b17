// The record navigator follows the dataset it points at and moves, edits and
// posts it; pointing it elsewhere rebinds it.
#include "DatasetTestDb.h"
#include "platform/dataset/Dataset.h"
#include "platform/dataset/DatasetBindersUi.h"
#include "platform/dataset/DatasetModel.h"
#include "platform/dataset/DatasetNavigatorUi.h"
#include "testsupport/ScriptedPrompt.h"

#include <QTableView>
#include <QToolButton>

namespace {
class DatasetNavigatorTest : public DatasetDb {};

TEST_P(DatasetNavigatorTest, ButtonsFollowPositionAndStateAndRebind) {
    addPersons({{"Іваненко", "Київ", 1, 1}, {"Петренко", "Львів", 2, 2}});
    exec("INSERT INTO Doc (ID_Person, Title) VALUES (1, 'Акт')");
    Dataset persons(nullptr, &conn()), docs(nullptr, &conn());
    persons.setTableName("Person");
    docs.setTableName("Doc");
    persons.open();
    docs.open();
    DatasetNavigator nav;
    using B = DatasetNavigator;
    auto on = [&](B::Button b) { return nav.button(b)->isEnabled(); };
    EXPECT_FALSE(on(B::Next)); // nothing to point at yet
    nav.setDataset(&persons);
    EXPECT_FALSE(on(B::First));
    EXPECT_TRUE(on(B::Next));
    EXPECT_TRUE(on(B::Edit));
    EXPECT_FALSE(on(B::Post));
    nav.button(B::Last)->click();
    EXPECT_EQ(persons.recNo(), 2);
    EXPECT_FALSE(on(B::Next));
    EXPECT_TRUE(on(B::Prior));
    nav.button(B::Edit)->click();
    EXPECT_TRUE(on(B::Post));
    EXPECT_FALSE(on(B::Refresh));
    persons.fieldByName("Town").setAsString("Одеса");
    nav.button(B::Post)->click();
    EXPECT_EQ(scalar("SELECT Town FROM Person WHERE ID_Person = 2").toString(), "Одеса");

    // Rebound: the other dataset's position counts, the first one's moves no longer.
    nav.setDataset(&docs);
    EXPECT_FALSE(on(B::Next));
    persons.first();
    EXPECT_FALSE(on(B::Next));
    EXPECT_EQ(nav.dataset(), &docs);
}

// Grid columns take the titles given, else the fields' labels.
TEST_P(DatasetNavigatorTest, GridTitles) {
    addPersons({{"Іваненко", "Київ", 1, 1}});
    Dataset persons(nullptr, &conn());
    persons.setTableName("Person");
    persons.open();
    QTableView view;
    DatasetGridBinder* grid = bindGrid(&view, &persons, {"Name", "Town"});
    grid->model()->setTitles({"Прізвище"});
    EXPECT_EQ(view.model()->headerData(0, Qt::Horizontal).toString(), "Прізвище");
    EXPECT_EQ(view.model()->headerData(1, Qt::Horizontal).toString().toLower(), "town");
}

INSTANTIATE_TEST_SUITE_P(Gui, DatasetNavigatorTest, ::testing::Values(DbKind::SQLite),
                         [](const auto&) { return std::string("SQLite"); });
} // namespace
