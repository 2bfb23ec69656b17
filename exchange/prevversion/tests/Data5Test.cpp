// The previous version's source tables read into memory: files found
// ignoring letter case, the marked-parcel and type filters, the orders with
// the named indexes' fall-back, detail rows by their master's key, and a
// missing table or column refused before anything is used.
#include "exchange/prevversion/Data5.h"
#include "exchange/prevversion/tests/Vlm5Folder.h"
#include "platform/VlmError.h"
#include "testsupport/ParadoxFixture.h"

#include <QJsonDocument>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {
QString u(const char* s) {
    return QString::fromUtf8(s);
}

bool writeFolder(const QString& folder, const char* json) {
    return Vlm5Folder::Write(folder, QByteArray(json));
}

// Keeps the order of the given rows, so one comparison checks both which rows passed a filter and
// how they were sorted.
QList<QVariant> column(const Data5Table& t, const QList<int>& rows, const char* name) {
    QList<QVariant> values;
    for (int r : rows)
        values.append(t.Value(r, u(name)));
    return values;
}

// One small folder exercises the whole reading path. Its rows are stored out of the expected order
// wherever sorting is checked, so a reader that merely kept the file order would fail there.
TEST(Data5, ReadsFiltersOrdersAndLinksTheSourceTables) {
    QTemporaryDir dir;
    ASSERT_TRUE(writeFolder(dir.path(), R"({
      "_names": {"SubVlm.DB": "SUBVLM.db", "Vlm.DB": "vlm.db"},
      "SubVlm.DB": [{"Code": 1, "OK": "ю", "House": "Б"}, {"Code": 2, "House": "В"},
                    {"Code": 3, "OK": "ю", "House": "а"}, {"Code": 4, "OK": "Ю", "House": "Г"}],
      "Poligon.db": [{"Code": 10, "SubVlm": 1, "PutNumber": "2.00"}, {"Code": 11, "SubVlm": 3, "PutNumber": "1.00"},
                     {"Code": 12, "SubVlm": 1, "PutNumber": "1.50"}, {"Code": 13, "SubVlm": 1, "PutNumber": "10.00"}],
      "Vlm.DB": [{"Code": 7, "Poligon": 1, "Family": "Петренко"}, {"Code": 8, "Poligon": 1, "Family": "Іваненко"}],
      "Note.Db": [{"Code": 1, "SubVlm": 1, "Type": 1, "Note": "б"}, {"Code": 2, "SubVlm": 1, "Type": 2},
                  {"Code": 3, "SubVlm": 1}, {"Code": 4, "SubVlm": 1, "Type": 1, "Note": "а"}],
      "KSP.DB": [{"Code": 1, "Code_KSP": 5, "Name_KSP": "Колос"}]
    })"));
    TDM5 dm5;
    dm5.OpenSourceTables(dir.path());
    const Data5Table& parcels = dm5.Table(u("TbSubVlm"));
    // Only "ю" marks a parcel; ordered by the address, letter case aside.
    EXPECT_EQ(column(parcels, parcels.Rows, "Code"), (QList<QVariant>{3, 1}));

    const Data5Table& points = dm5.Table(u("TbPoligon"));
    // The points sort by the value of "PutNumber": 1.50, 2.00, 10.00. Compared as text, "10.00"
    // would come before "2.00" and code 13 would land in the middle.
    EXPECT_EQ(column(points, points.RowsOf(1), "Code"), (QList<QVariant>{12, 10, 13}));
    EXPECT_EQ(column(points, points.RowsOf(3), "Code"), (QList<QVariant>{11}));
    // A parcel without points and a Null master both give an empty list, not all the rows.
    EXPECT_TRUE(points.RowsOf(2).isEmpty());
    EXPECT_TRUE(points.RowsOf(QVariant()).isEmpty());

    const Data5Table& holders = dm5.Table(u("TbVlm"));
    // The holders stay in the order of their codes, 7 then 8; sorting by family would put
    // "Іваненко" first.
    EXPECT_EQ(column(holders, holders.RowsOf(1), "Family"), (QList<QVariant>{u("Петренко"), u("Іваненко")}));
    // "Type=1" and "Type<>1"; a Null type passes neither.
    const Data5Table& others = dm5.Table(u("TbOther"));
    const Data5Table& notes = dm5.Table(u("TbNote"));
    // Both components read "Note.Db". The type 1 rows are sorted by their text, so "а" of code 4
    // precedes "б" of code 1; code 3, which has no type, shows up in neither list.
    EXPECT_EQ(column(others, others.RowsOf(1), "Code"), (QList<QVariant>{4, 1}));
    EXPECT_EQ(column(notes, notes.RowsOf(1), "Code"), (QList<QVariant>{2}));
    // The farm follows the parcel's "Ixp21".
    EXPECT_EQ(dm5.Table(u("TsKSP")).RowsOf(5).size(), 1);

    // No index files in the folder: each named index falls back, and says so.
    const QStringList notesText = dm5.OrderNotes();
    EXPECT_EQ(notesText.size(), 6) << notesText.join(u("\n")).toStdString();
    EXPECT_TRUE(notesText.join(u("\n")).contains(
        u("Poligon.db: индекс \"SubVlm\" не найден, порядок по полям SubVlm;PutNumber")))
        << notesText.join(u("\n")).toStdString();
    // The fall-back order is also kept on the table itself, as separate field names.
    EXPECT_EQ(points.Order, (QStringList{u("SubVlm"), u("PutNumber")}));
    dm5.CloseSourceTables();
    EXPECT_FALSE(dm5.IsOpen());
}

// Each case spoils a folder in one place, by leaving out a whole table or a single column, and
// expects the refusal to name what is absent.
TEST(Data5, RefusesAMissingTableOrColumnNamingIt) {
    struct Case {
        const char* json;
        const char* expected;
    };
    const Case cases[] = {
        {R"({"_omit": ["Rights.DB"]})", "Rights.DB"},
        {R"({"_omit": ["KSP.DB"]})", "KSP.DB"},
        {R"({"_drop": {"Vlm.DB": ["TaxCode"]}})", "\"TaxCode\""},
        {R"({"_drop": {"Poligon.db": ["SubVlm"]}})", "\"SubVlm\""},
        {R"({"_drop": {"SubVlm.DB": ["Ixp21"]}})", "\"Ixp21\""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.json);
        // A new folder and a new TDM5 for each case keep the files and state of one from reaching
        // the next.
        QTemporaryDir dir;
        ASSERT_TRUE(writeFolder(dir.path(), c.json));
        TDM5 dm5;
        try {
            dm5.OpenSourceTables(dir.path());
            // Records the failure and lets the loop go on, so the remaining cases still run.
            ADD_FAILURE() << "opened";
        } catch (const VlmError& e) {
            // The expected column names include their quotes, so the message must name the column
            // in quotes and not merely contain its letters.
            EXPECT_TRUE(e.message().contains(u(c.expected))) << e.message().toStdString();
        }
        // A refused opening must leave the object closed, whichever table caused the refusal.
        EXPECT_FALSE(dm5.IsOpen());
    }
}

// "KSP.DB" may stand in a folder of its own.
TEST(Data5, ReadsTheFarmsFromTheirOwnFolder) {
    QTemporaryDir dir, farms;
    // The main folder lacks "KSP.DB", so the row with farm code 9 can come only from the second
    // folder. The file there is named in lower case, which the search must accept as well.
    ASSERT_TRUE(writeFolder(dir.path(), R"({"_omit": ["KSP.DB"]})"));
    ASSERT_TRUE(ParadoxFixture::WriteJson(
        R"({"tables": [{"file": "ksp.db", "fields": [{"name": "Code_KSP", "type": "I"}, {"name": "Name_KSP", "type": "A", "len": 20},
            {"name": "Phone", "type": "A", "len": 5}, {"name": "Address", "type": "A", "len": 5},
            {"name": "PeopleComplite", "type": "I"}, {"name": "AreaComplite", "type": "N"}],
            "rows": [[9, "Нива", null, null, null, null]]}]})",
        farms.path()));
    TDM5 dm5;
    dm5.OpenSourceTables(dir.path(), farms.path());
    EXPECT_EQ(dm5.Table(u("TsKSP")).RowsOf(9).size(), 1);
}
} // namespace
