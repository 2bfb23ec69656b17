// The name drop-down beside a code box, over a list of items and a record
// that holds an item's key.
#include "forms/NameChoiceUi.h"
#include "forms/tests/FormsFixture.h"
#include "platform/dataset/Dataset.h"
#include "platform/dataset/DatasetField.h"

#include <gtest/gtest.h>

// It stands on the name of the record's code (none for an empty code or one
// not in the list), writes the key of the name chosen into the record, and
// reads the list again for a code it lacks once the list has changed.
TEST(GuiNameChoice, StandsOnTheCodesNameAndWritesTheKeyChosen) {
    auto t = TestDb::open(DbKind::SQLite, [](TestDb& db) {
        itemTable(db);
        db.exec("CREATE TABLE Holder (ID_Holder INTEGER PRIMARY KEY, ID_Item INTEGER)");
        db.exec("INSERT INTO Holder (ID_Holder, ID_Item) VALUES (1, 2)");
    });
    Dataset list(nullptr, &t->conn);
    list.setTableName("Item");
    list.open();
    Dataset record(nullptr, &t->conn);
    record.setTableName("Holder");
    record.open();
    Forms::NameChoice choice(&record, "ID_Item", &list, "ID_Item", "Name", nullptr);
    const auto code = [&] { return record.fieldByName("ID_Item").Value(); };

    choice.prepare();
    EXPECT_EQ(choice.count(), 5);
    EXPECT_EQ(choice.currentText(), QStringLiteral("Назва 2"));

    const int fourth = choice.findText(QStringLiteral("Назва 4"));
    choice.setCurrentIndex(fourth);
    emit choice.activated(fourth);
    EXPECT_EQ(record.state(), Dataset::State::Edit);
    EXPECT_EQ(code().toInt(), 4);
    record.post();
    EXPECT_EQ(t->value("SELECT ID_Item FROM Holder").toInt(), 4);

    // No name for an empty code or one the list does not hold.
    const struct {
        QVariant code;
        int index;
        int count;
    } cases[] = {{QVariant(), -1, 5}, {99, -1, 5}, {3, 2, 5}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.code.toString().toStdString());
        record.edit();
        record.fieldByName("ID_Item").setValue(c.code);
        choice.showCode();
        EXPECT_EQ(choice.currentIndex(), c.index);
        EXPECT_EQ(choice.count(), c.count);
        record.cancel();
    }

    // An item added to the list is found when the record names it.
    t->exec("INSERT INTO Item (ID_Item, Code, Name) VALUES (6, '0', 'Назва 6')");
    list.refresh();
    record.edit();
    record.fieldByName("ID_Item").setValue(6);
    choice.showCode();
    EXPECT_EQ(choice.count(), 6);
    EXPECT_EQ(choice.currentText(), QStringLiteral("Назва 6"));
    record.cancel();
}
