// The card and list protocol every register's cards and lists share: the
// tests of Save, the modes and their captions, the answers a list keeps when
// it closes, and a card's change started, dropped and posted, on both back
// ends.
#include "forms/FormProtocol.h"
#include "forms/tests/FormsFixture.h"
#include "platform/VlmError.h"
#include "platform/dataset/Dataset.h"
#include "platform/dataset/DatasetField.h"

#include <gtest/gtest.h>

// The tests of Save on values a card composes: blank after trimming, a number
// other than 0 (empty and text counting as 0, negatives passing), exactly ten
// characters after trimming (9 and 11 refused).
TEST(FormChecks, BlankZeroAndLength) {
    using Forms::Test;
    struct Case {
        Test test;
        QVariant value;
        bool passes;
    } cases[] = {
        {Test::NotBlank, QStringLiteral("  "), false},
        {Test::NotBlank, QVariant(), false},
        {Test::NotBlank, QStringLiteral(" a "), true},
        {Test::NotZero, QVariant(), false},
        {Test::NotZero, 0, false},
        {Test::NotZero, 0.0, false},
        {Test::NotZero, QStringLiteral(""), false},
        {Test::NotZero, -1.5, true},
        {Test::NotZero, 7, true},
        {Test::Length10, QStringLiteral("051230045"), false},
        {Test::Length10, QStringLiteral("05123004561"), false},
        {Test::Length10, QStringLiteral(" 0512300456 "), true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Forms::passes(c.test, c.value, c.value.toString()), c.passes)
            << c.value.toString().toStdString();
}

// "New" and "Edit" have their own captions, any other mode the one given;
// a list closed without a choice keeps only the answers it keeps.
TEST(FormModes, CaptionsAndAnswersKeptOnClose) {
    const QString n = QStringLiteral("new"), e = QStringLiteral("edit"), o = QStringLiteral("other");
    EXPECT_EQ(Forms::caption(QStringLiteral("New"), n, e, o), n);
    EXPECT_EQ(Forms::caption(QStringLiteral("Edit"), n, e, o), e);
    EXPECT_EQ(Forms::caption(QStringLiteral("Create"), n, e, o), o);
    EXPECT_TRUE(Forms::caption(QStringLiteral("Select"), n, e, QString()).isNull());

    using Forms::KeepOnClose;
    struct Case {
        KeepOnClose keep;
        const char* before;
        const char* after;
    } cases[] = {
        {KeepOnClose::Any, "Select", "Select"},  {KeepOnClose::Any, "", ""},
        {KeepOnClose::Ok, "Ok", "Ok"},           {KeepOnClose::Ok, "Selected", "Cancel"},
        {KeepOnClose::Ok, "Select", "Cancel"},   {KeepOnClose::OkOrSelected, "Selected", "Selected"},
        {KeepOnClose::OkOrSelected, "Ok", "Ok"}, {KeepOnClose::OkOrSelected, "Search", "Cancel"},
    };
    for (const Case& c : cases) {
        ItemList list;
        list.Hint = QString::fromLatin1(c.before);
        list.closedWithoutChoice(c.keep);
        EXPECT_EQ(list.Hint, QString::fromLatin1(c.after)) << c.before;
    }
}

// A card's change: "New" appends (and "Create" only where it is "New"),
// "Edit" edits; Cancel drops the change and writes nothing; a card closed
// after it answered keeps its answer; Save's post writes the record.
VLM_BOTH_BACKENDS_WITH(FormCards, ChangeStartedDroppedAndPosted, itemTable) {
    Dataset ds(nullptr, &t.conn);
    ds.setTableName("Item");
    ds.open();
    const QStringList before = t.snapshot("Item");
    ItemCard card(ds);

    Forms::startChange(ds, QStringLiteral("Create"));
    EXPECT_EQ(ds.state(), Dataset::State::Browse);
    Forms::startChange(ds, QStringLiteral("Create"), true);
    EXPECT_EQ(ds.state(), Dataset::State::Insert);
    ds.fieldByName("ID_Item").setAsInteger(9);
    card.Hint = QStringLiteral("New");
    card.closedWithoutAnswer();
    EXPECT_EQ(card.Hint, QStringLiteral("Cancel"));
    EXPECT_EQ(ds.state(), Dataset::State::Browse);

    ds.first();
    Forms::startChange(ds, QStringLiteral("Edit"));
    EXPECT_TRUE(Forms::editing(ds));
    ds.fieldByName("Name").setAsString(QStringLiteral("Інша"));
    card.cancel();
    EXPECT_EQ(t.snapshot("Item"), before) << "nothing written";

    Forms::startChange(ds, QStringLiteral("New"));
    ds.fieldByName("ID_Item").setAsInteger(9);
    ds.fieldByName("Name").setAsString(QStringLiteral("Нова"));
    card.postPending();
    card.Hint = QStringLiteral("Ok");
    card.closedWithoutAnswer();
    EXPECT_EQ(card.Hint, QStringLiteral("Ok"));
    EXPECT_EQ(t.value("SELECT Name FROM Item WHERE ID_Item = 9").toString(), QStringLiteral("Нова"));
}

// The tests of Save on columns; a number column's text that is not a number
// is an error rather than a refusal.
VLM_BOTH_BACKENDS_WITH(FormCards, ColumnChecks, itemTable) {
    Dataset ds(nullptr, &t.conn);
    ds.setTableName("Item");
    ds.open();
    ds.edit();
    DatasetField& code = ds.fieldByName("Code");
    using Forms::Test;
    const struct {
        QVariant value;
        bool notBlank, number;
    } cases[] = {{QVariant(), false, false},
                 {QStringLiteral("  "), false, false},
                 {QStringLiteral("0"), true, false},
                 {QStringLiteral("12"), true, true}};
    for (const auto& c : cases) {
        code.setValue(c.value);
        EXPECT_EQ(Forms::passes(Test::NotBlank, code), c.notBlank) << c.value.toString().toStdString();
        EXPECT_EQ(Forms::passes(Test::Number, code), c.number) << c.value.toString().toStdString();
    }
    code.setValue(QStringLiteral("абв"));
    EXPECT_THROW(Forms::passes(Test::Number, code), VlmError);
    EXPECT_FALSE(Forms::passes(Test::NotZero, code));
    ds.cancel();
}

// Sorted by a named index: an index the schema does not know orders by the
// key; the list stays on its record either way.
VLM_BOTH_BACKENDS_WITH(FormLists, SortedStayingOnTheRecord, itemTable) {
    Dataset ds(nullptr, &t.conn);
    ds.setTableName("Item");
    ds.open();
    ASSERT_TRUE(ds.locate("ID_Item", 4));
    Forms::SortKeepingCurrent(ds, QStringLiteral("Code"));
    EXPECT_EQ(ds.fieldByName("ID_Item").AsInteger(), 4);
    EXPECT_EQ(ds.recNo(), 2);
    Forms::SortByIndex(ds, QStringLiteral("Item"), QStringLiteral("ID_Item"), QStringLiteral("PR_Item"));
    EXPECT_EQ(ds.indexFieldNames(), QStringLiteral("ID_Item"));
    EXPECT_EQ(ds.fieldByName("ID_Item").AsInteger(), 4);
    EXPECT_EQ(ds.recNo(), 4);
}
