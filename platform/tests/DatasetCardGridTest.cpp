// The grid of record cards: as many rows as its height holds at 31 pixels,
// the current record on the panel with the bound controls, a click on
// another row making it current.
#include "DatasetTestDb.h"
#include "platform/dataset/Dataset.h"
#include "platform/dataset/DatasetBindersUi.h"
#include "platform/dataset/DatasetCardGridUi.h"

#include <QCoreApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QVBoxLayout>

namespace {
class DatasetCardGridTest : public DatasetDb {};

TEST_P(DatasetCardGridTest, RowsByHeightAndTheCurrentPanel) {
    addPersons({{"Іваненко", "Київ", 1, 1},
                {"Петренко", "Львів", 2, 2},
                {"Сидоренко", "Одеса", 3, 3},
                {"Коваленко", "Суми", 4, 4}});
    Dataset persons(nullptr, &conn());
    persons.setTableName("Person");
    persons.setIndexFieldNames("ID_Person");
    persons.open();
    DatasetCardGrid grid(&persons);
    grid.setSummaryColumns({"Name", "Town"});
    auto* name = new QLineEdit(grid.panel());
    auto* one = new QVBoxLayout(grid.panel());
    one->setContentsMargins(0, 0, 0, 0);
    one->addWidget(name);
    bindEdit(name, &persons, "Name");
    grid.show();

    const struct {
        int height;
        int rows;
    } heights[] = {{10, 1}, {31, 1}, {46, 1}, {47, 2}, {93, 3}, {400, 13}};
    for (const auto& k : heights) {
        grid.resize(300, k.height);
        EXPECT_EQ(grid.rowCount(), k.rows) << k.height;
    }
    grid.resize(300, 62);
    EXPECT_EQ(grid.shownRows(), (QList<int>{-1, 1}));
    EXPECT_EQ(name->text(), "Іваненко");
    EXPECT_EQ(grid.rowTexts(), QStringList{"Петренко   Львів"});
    // The current row stays in sight as the dataset moves.
    persons.last();
    EXPECT_EQ(grid.shownRows(), (QList<int>{2, -1}));
    EXPECT_EQ(name->text(), "Коваленко");
    // A click on another row makes it current.
    QLabel* other = grid.findChild<QLabel*>("Row2");
    ASSERT_TRUE(other);
    QMouseEvent press(QEvent::MouseButtonPress, QPointF(5, 5), QPointF(5, 5), Qt::LeftButton, Qt::LeftButton,
                      Qt::NoModifier);
    QCoreApplication::sendEvent(other, &press);
    EXPECT_EQ(persons.recNo(), 3);
    EXPECT_EQ(name->text(), "Сидоренко");

    // A card of several lines keeps its height however the rows grow
    // around it; the other rows take what is left.
    auto* tall = new QWidget(grid.panel());
    tall->setMinimumHeight(100);
    one->addWidget(tall);
    QCoreApplication::processEvents(); // shown as a child of a shown panel
    grid.resize(300, 124);
    QCoreApplication::processEvents();
    EXPECT_EQ(grid.shownRows().size(), 1);
    grid.resize(300, 200);
    QCoreApplication::processEvents();
    EXPECT_EQ(grid.shownRows().size(), 3);
    EXPECT_GE(grid.panel()->height(), 100);
    EXPECT_GE(name->height(), name->minimumSizeHint().height());
    persons.first();
    QCoreApplication::processEvents();
    EXPECT_EQ(grid.shownRows(), (QList<int>{-1, 1, 2}));
    EXPECT_GE(grid.panel()->height(), 100);
}

VLM_DATASET_BACKENDS(DatasetCardGridTest);
} // namespace
