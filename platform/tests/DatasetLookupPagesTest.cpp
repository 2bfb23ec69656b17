// The paged drop-down of a key over a long list: the closed box holds the
// current key alone, read by that key; dropped down it reads the rows around
// the key in the list's order, and more as it is scrolled either way.
#include "DatasetTestDb.h"
#include "platform/dataset/Dataset.h"
#include "platform/dataset/DatasetBindersUi.h"
#include "platform/dataset/DatasetLookupList.h"
#include "platform/sql/SqlStatementCounter.h"
#include "testsupport/ScriptedPrompt.h"

#include <QAbstractItemView>
#include <QScrollBar>
#include <QWidget>
#include <functional>

namespace {

constexpr int kPersons = 700;

// Names in the reverse of the key order, so that the list's order (by name)
// is not the key's: key 1 is "N0700", key 700 "N0001".
QString nameOf(int key) {
    return QStringLiteral("N%1").arg(kPersons + 1 - key, 4, 10, QLatin1Char('0'));
}

class DatasetLookupPages : public DatasetDb {
protected:
    void SetUp() override {
        DatasetDb::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        QStringList rows;
        for (int k = 1; k <= kPersons; ++k)
            rows << QStringLiteral("('%1')").arg(nameOf(k));
        exec("INSERT INTO Person (Name) VALUES " + rows.join(QLatin1Char(',')));
        const SqlDialect& d = testDb().d();
        exec("CREATE TABLE Link (ID_Link " + d.columnType(SqlType::Int, 0) + " PRIMARY KEY, ID_Person " +
             d.columnType(SqlType::Int, 0) + ")");
        persons.setConnection(&conn());
        persons.setSql("Select * From Person Order By Name");
        links.setConnection(&conn());
        links.setTableName("Link");
    }

    // The link row 1 holding key (null: none), opened.
    void linkTo(const QVariant& key) {
        exec("INSERT INTO Link (ID_Link, ID_Person) VALUES (1, ?)", {key});
        links.open();
    }

    bool counted() const { return GetParam() == DbKind::SQLite; }

    Dataset persons, links;
    ScriptedPrompt prompt;
};

// Every row text of the box, in its order.
QStringList texts(const QComboBox& box) {
    QStringList t;
    for (int i = 0; i < box.count(); ++i)
        t << box.itemText(i);
    return t;
}

// Scrolls the dropped-down list to its end (down) or start, reading pages
// until the list has no more that way.
void scrollToEnd(DatasetLookupBox& box, DatasetLookupList& list, bool down) {
    QAbstractItemView* view = box.view();
    QScrollBar* bar = view->verticalScrollBar();
    for (int i = 0; i < 30; ++i) {
        if (down ? !list.canFetchMore(QModelIndex()) : !list.canFetchBefore())
            return;
        view->doItemsLayout();
        if (down) {
            bar->setValue(bar->maximum() - 1);
            bar->setValue(bar->maximum());
        } else {
            bar->setValue(bar->minimum() + 1);
            bar->setValue(bar->minimum());
        }
    }
    ADD_FAILURE() << "the list kept reading";
}

// The closed box shows the current key's text read by that key alone (one
// statement, the list dataset not even open); no key and a key the list
// lacks show nothing. Dropped down, the list holds the rows around the key
// (its first rows otherwise) in the list's order, the key's row current; and
// scrolled to either end it holds every row once, in order.
TEST_P(DatasetLookupPages, TheClosedBoxReadsTheKeyAloneAndTheListReadsAroundIt) {
    const struct {
        QVariant key;
        QString text; // shown, empty for no row
        int reads;    // statements of the closed box
    } cases[] = {
        {350, nameOf(350), 1},
        {QVariant(), QString(), 0},
        {99999, QString(), 1},
        {700, nameOf(700), 1}, // the list's first row
    };
    QStringList all;
    for (int k = kPersons; k >= 1; --k)
        all << nameOf(k);
    for (const auto& c : cases) {
        const std::string label = c.key.isNull() ? "null" : c.key.toString().toStdString();
        links.close();
        exec("DELETE FROM Link");
        linkTo(c.key);
        QWidget window;
        auto* box = new DatasetLookupBox(&window);
        window.show();
        if (counted())
            SqlStatementCounter::start(testDb().db());
        DatasetLookupComboBinder* binder =
            bindPagedLookupCombo(box, &links, "ID_Person", &persons, "ID_Person", "Name");
        if (counted()) {
            EXPECT_EQ(SqlStatementCounter::count(testDb().db()), quint64(c.reads)) << label;
            SqlStatementCounter::stop(testDb().db());
        }
        DatasetLookupList& list = *binder->pagedList();
        EXPECT_FALSE(persons.isActive()) << label;
        EXPECT_EQ(box->currentText(), c.text) << label;
        EXPECT_EQ(box->count(), c.text.isEmpty() ? 0 : 1) << label;

        box->showPopup();
        ASSERT_TRUE(list.isOpen()) << label;
        EXPECT_GT(box->count(), 1) << label;
        EXPECT_LT(box->count(), kPersons) << label << ": only a window is read";
        EXPECT_EQ(box->currentText(), c.text) << label;
        if (c.text.isEmpty()) {
            EXPECT_EQ(box->currentIndex(), -1) << label;
            EXPECT_EQ(box->itemText(0), all.first()) << label;
        } else {
            const int at = box->currentIndex();
            ASSERT_GE(at, 0) << label;
            EXPECT_EQ(box->itemData(at).toInt(), c.key.toInt()) << label;
            const QStringList held = texts(*box);
            const int first = int(all.indexOf(held.first()));
            ASSERT_GE(first, 0) << label;
            EXPECT_EQ(held, all.mid(first, held.size())) << label << ": the rows around the key, in order";
        }

        scrollToEnd(*box, list, false);
        scrollToEnd(*box, list, true);
        EXPECT_EQ(texts(*box), all) << label;
        EXPECT_EQ(box->currentText(), c.text) << label << ": the key's row stays current";
        box->hidePopup();
        EXPECT_EQ(links.state(), Dataset::State::Browse) << label << ": looking writes nothing";
    }
    EXPECT_TRUE(prompt.unexpected().isEmpty()) << prompt.unexpected().join('\n').toStdString();
}

// A row chosen writes its key; moving to a record whose key is far from the
// rows held shows it again by key alone; a change of the list dataset is
// read at the next drop-down; the list follows the list dataset's order.
TEST_P(DatasetLookupPages, AChosenRowIsWrittenAndTheListFollowsItsDataset) {
    exec("INSERT INTO Link (ID_Link, ID_Person) VALUES (2, 5)");
    linkTo(QVariant());
    QWidget window;
    auto* box = new DatasetLookupBox(&window);
    window.show();
    DatasetLookupComboBinder* binder =
        bindPagedLookupCombo(box, &links, "ID_Person", &persons, "ID_Person", "Name");
    DatasetLookupList& list = *binder->pagedList();

    box->showPopup();
    const int line = box->findText(nameOf(696));
    ASSERT_GE(line, 0);
    box->setCurrentIndex(line);
    emit box->activated(line);
    box->hidePopup();
    EXPECT_EQ(links.state(), Dataset::State::Edit);
    links.post();
    EXPECT_EQ(scalar("SELECT ID_Person FROM Link WHERE ID_Link = 1").toInt(), 696);
    EXPECT_EQ(box->currentText(), nameOf(696));

    // Key 5 lies beyond the rows held: the box holds it alone again.
    links.next();
    EXPECT_EQ(box->currentText(), nameOf(5));
    EXPECT_FALSE(list.isOpen());
    EXPECT_EQ(box->count(), 1);
    links.prior();
    EXPECT_EQ(box->currentText(), nameOf(696));

    // A person added to the list dataset comes first in its order.
    persons.open();
    persons.append();
    persons.fieldByName("Name").setAsString("N0000");
    persons.post();
    box->showPopup();
    EXPECT_EQ(box->itemText(0), "N0000");
    EXPECT_EQ(box->currentText(), nameOf(696));
    box->hidePopup();

    // Sorted by key, the list's first row is key 1.
    persons.reorder("ID_Person");
    box->showPopup();
    ASSERT_GT(box->count(), 0);
    scrollToEnd(*box, list, false);
    EXPECT_EQ(box->itemText(0), nameOf(1));
    EXPECT_EQ(box->currentText(), nameOf(696));
    box->hidePopup();
    EXPECT_TRUE(prompt.unexpected().isEmpty()) << prompt.unexpected().join('\n').toStdString();
}

// A change of the list dataset away from the key's row reads nothing for the
// box, dropped down before or not, and its next drop-down shows the change;
// the key's row written or removed, or the list read again, reads the key's
// text once more (by key alone). An edit not yet posted reads nothing.
TEST_P(DatasetLookupPages, OnlyAChangeOfTheKeysRowReadsItsTextAgain) {
    linkTo(350);
    persons.open();
    while (persons.canFetchMore())
        persons.fetchMore(); // every row held: a change runs its own statements only
    quint64 reads = 0;
    const auto counting = [&](const std::function<void()>& change) {
        if (counted())
            SqlStatementCounter::start(testDb().db());
        change();
        if (counted()) {
            reads = SqlStatementCounter::count(testDb().db());
            SqlStatementCounter::stop(testDb().db());
        }
        return reads;
    };
    const auto rename = [this](int key, const QString& name, bool post = true) {
        ASSERT_TRUE(persons.locate("ID_Person", key));
        persons.edit();
        persons.fieldByName("Name").setAsString(name);
        if (post)
            persons.post();
    };
    const auto add = [this](const QString& name) {
        persons.append();
        persons.fieldByName("Name").setAsString(name);
        persons.post();
    };
    const auto remove = [this](const QString& name) {
        ASSERT_TRUE(persons.locate("Name", name));
        persons.deleteRecord();
    };
    // The statements of each change made before any box is bound.
    const quint64 renamed = counting([&] { rename(20, "M0020"); });
    const quint64 added = counting([&] { add("M9999"); });
    const quint64 removed = counting([&] { remove("M9999"); });

    QWidget window;
    auto* box = new DatasetLookupBox(&window);
    window.show();
    bindPagedLookupCombo(box, &links, "ID_Person", &persons, "ID_Person", "Name");
    ASSERT_EQ(box->currentText(), nameOf(350));
    // Key 351 ("N0350") stands beside key 350 ("N0351") in the list's order:
    // its row is among the rows a drop-down holds. The box is closed, never
    // dropped down, for the first change; dropped down before for the others.
    const struct {
        const char* what;
        std::function<void()> change;
        quint64 statements; // of the change made with no box
        int keyReads;
        QString shown;
        QString listed; // a text the next drop-down holds
    } cases[] = {
        {"a row beside renamed", [&] { rename(351, "N0350a"); }, renamed, 0, nameOf(350), "N0350a"},
        {"a row beside renamed again", [&] { rename(351, "N0350b"); }, renamed, 0, nameOf(350), "N0350b"},
        {"a row added", [&] { add("N0351c"); }, added, 0, nameOf(350), "N0351c"},
        {"a row removed", [&] { remove("N0351c"); }, removed, 0, nameOf(350), "N0350b"},
        {"the key's row edited, not posted", [&] { rename(350, "K0350", false); }, 0, 0, nameOf(350),
         nameOf(350)},
        {"the key's row posted", [&] { persons.post(); }, renamed, 1, "K0350", "K0350"},
        {"the key's row renamed", [&] { rename(350, "L0350"); }, renamed, 1, "L0350", "L0350"},
        {"the key's row removed", [&] { remove("L0350"); }, removed, 1, QString(), "M0020"},
    };
    for (const auto& c : cases) {
        const quint64 n = counting(c.change);
        if (counted()) {
            EXPECT_EQ(n, c.statements + quint64(c.keyReads)) << c.what;
        }
        EXPECT_EQ(box->currentText(), c.shown) << c.what;
        box->showPopup();
        EXPECT_GE(box->findText(c.listed), 0) << c.what;
        EXPECT_EQ(box->currentText(), c.shown) << c.what;
        box->hidePopup();
    }
    // The list read again: the key's text is read again with it.
    exec("UPDATE Link SET ID_Person = 1");
    links.refresh();
    EXPECT_EQ(box->currentText(), nameOf(1));
    exec("UPDATE Person SET Name = 'A0001' WHERE ID_Person = 1");
    persons.refresh();
    EXPECT_EQ(box->currentText(), "A0001");
    EXPECT_TRUE(prompt.unexpected().isEmpty()) << prompt.unexpected().join('\n').toStdString();
}

VLM_DATASET_BACKENDS(DatasetLookupPages);

} // namespace
