// Marking parcels by a condition on their rows, and the assignment and
// replacement of a column over the marked parcels.
#include "common/GreedGauges.h"
#include "platform/VlmError.h"
#include "register/bulk/ReplaceValues.h"
#include "register/bulk/SelectCondition.h"
#include "register/finding/ParcelMarks.h"
#include "register/tests/ActiveMain.h"
#include "register/tests/RegisterFixture.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <gtest/gtest.h>

namespace {
using namespace SelectCondition;

// Operator names, modes and messages below are Cyrillic literals, so they are decoded as UTF-8
// before reaching the code under test.
QString U(const char* s) {
    return QString::fromUtf8(s);
}

// Runs MatchAndMark without a database: each row fills a Condition, passes one cell text with its
// column kind and compares the yes or no answer. Date cells get a second table because they need
// the typed value besides the text.
TEST(SelectCondition, MatchAndMarkTable) {
    const QDateTime morning(QDate(2020, 3, 15), QTime(10, 0));
    struct Case {
        const char* op;
        const char* a;
        const char* b;
        // True joins the two values with ИЛИ, false with И. For "равно" with a and b on the cell
        // "a", И needs the cell to equal both and fails, while ИЛИ is content with the first. A
        // row without a second value is judged by the first alone.
        bool either;
        const char* text;
        // The kind can turn the answer: "1.0" against "1" differs as Text but is equal as Numeric.
        Kind kind;
        bool holds;
    } cases[] = {
        // Two-sided operators need both values and ignore И/ИЛИ.
        {"между", "5000", "", false, "5500", Kind::Numeric, false},
        {"между", "5000", "6000", false, "5000", Kind::Numeric, true},
        {"между", "5000", "6000", true, "6000", Kind::Numeric, true},
        {"между", "5000", "6000", false, "6000.01", Kind::Numeric, false},
        {"вне", "5000", "6000", false, "5000", Kind::Numeric, false},
        {"вне", "5000", "6000", false, "4999", Kind::Numeric, true},
        {"вне", "5000", "", false, "1", Kind::Numeric, false},
        // Text columns compare equal as text, others as numbers.
        {"равно", "1.0", "", false, "1", Kind::Text, false},
        {"равно", "1.0", "", false, "1", Kind::Numeric, true},
        {"равно", "a", "b", false, "a", Kind::Text, false},
        {"равно", "a", "b", true, "b", Kind::Text, true},
        {"не равно", "a", "b", false, "a", Kind::Text, false},
        {"не равно", "a", "b", true, "a", Kind::Text, true},
        {"равно", "Ab", "", false, "ab", Kind::Text, false},
        // Ordering reads text through the lenient number reading.
        {"больше", "10", "", false, "12 м", Kind::Text, true},
        {"больше", "10", "", false, "abc", Kind::Text, false},
        {"меньше", "1", "", false, "abc", Kind::Text, true},
        {"больше", "10", "20", false, "15", Kind::Numeric, false},
        {"больше", "10", "20", true, "15", Kind::Numeric, true},
        {"больше или равно", "10", "", false, "10", Kind::Numeric, true},
        {"меньше или равно", "10", "", false, "10.5", Kind::Numeric, false},
        // Text operators, case-sensitive, on every kind.
        {"заканчивается на", "ab", "", false, "abcab", Kind::Text, true},
        {"заканчивается на", "ab", "", false, "abc", Kind::Text, false},
        {"не заканчивается на", "ab", "", false, "abc", Kind::Text, true},
        {"не заканчивается на", "ab", "bc", false, "abc", Kind::Text, false},
        {"не заканчивается на", "ab", "bc", true, "abc", Kind::Text, true},
        {"начинается с", "AB", "", false, "abc", Kind::Text, false},
        {"начинается с", "12", "", false, "123.5", Kind::Numeric, true},
        {"не начинается с", "x", "a", false, "abc", Kind::Text, false},
        {"не начинается с", "x", "y", false, "abc", Kind::Text, true},
        {"содержит", "b", "z", false, "abc", Kind::Text, false},
        {"содержит", "b", "z", true, "abc", Kind::Text, true},
        {"содержит", "b", "c", false, "abc", Kind::Text, true},
        {"не содержит", "b", "z", false, "abc", Kind::Text, false},
        {"не содержит", "b", "z", true, "abc", Kind::Text, true},
        {"содержит", "%", "", false, "abc", Kind::Text, false},
        {"содержит", "_", "", false, "a_c", Kind::Text, true},
    };
    for (const Case& c : cases) {
        Condition cond;
        // The result is dereferenced unchecked, so each operator in the table must be spelled
        // exactly as OperatorOf knows it.
        cond.op = *OperatorOf(U(c.op));
        cond.a = U(c.a);
        cond.b = U(c.b);
        cond.either = c.either;
        // All rows share this one check, so the streamed values are what tells a failing row from
        // the others.
        EXPECT_EQ(MatchAndMark(cond, U(c.text), c.kind), c.holds)
            << c.op << " " << c.a << " " << c.b << " " << c.either << " on " << c.text;
    }

    // Dates compare as dates; a typed day takes the whole day.
    struct DateCase {
        const char* op;
        const char* a;
        const char* b;
        // The cell's typed value, compared by the date operators. A null QVariant stands for an
        // empty cell: "не равно" holds for it, while "равно" and "меньше" do not.
        QVariant value;
        bool holds;
    } dates[] = {
        {"равно", "15.03.2020", "", morning, true},
        {"равно", "15.03.2020 09:00", "", morning, false},
        {"больше", "14.03.2020", "", morning, true},
        {"меньше", "15.03.2020", "", morning, false},
        {"между", "01.03.2020", "15.03.2020", morning, true},
        {"вне", "01.03.2020", "14.03.2020", morning, true},
        {"не равно", "15.03.2020", "", QVariant(), true},
        {"равно", "15.03.2020", "", QVariant(), false},
        {"меньше", "15.03.2020", "", QVariant(), false},
        {"содержит", "2020", "", morning, true},
    };
    // The cell is 15.03.2020 10:00. "равно 15.03.2020" holds because the typed day covers it, but
    // adding 09:00 makes it a moment and the match fails. The upper bound of "между" also covers
    // its whole day, so 01.03 to 15.03 includes the cell.
    for (const DateCase& c : dates) {
        Condition cond;
        cond.op = *OperatorOf(U(c.op));
        cond.a = U(c.a);
        cond.b = U(c.b);
        // "содержит" works on this text and not on the typed value, so "2020" is found in it. An
        // empty cell gets empty text to agree with its null value.
        const QString text = c.value.isNull() ? QString() : U("15.03.2020 10:00:00");
        EXPECT_EQ(MatchAndMark(cond, text, Kind::Date, c.value), c.holds) << c.op << " " << c.a;
    }
    // There is no day 32 and no month 13, so the text cannot be read as a date.
    Condition bad;
    bad.op = Op::Equal;
    bad.a = U("32.13.2020");
    // Caught by hand because the wording of the message is checked too, which EXPECT_THROW alone
    // cannot do.
    try {
        CheckValues(bad, Kind::Date);
        FAIL() << "no error";
    } catch (const VlmError& e) {
        EXPECT_EQ(e.message(), U("Значение 32.13.2020 не является датой !"));
    }
    // Only comparing operators read the typed value as a date.
    bad.op = Op::Contains;
    // The same unreadable date now passes, since for "содержит" it is just text to look for; in a
    // text column it is never a date.
    EXPECT_NO_THROW(CheckValues(bad, Kind::Date));
    EXPECT_NO_THROW(CheckValues(bad, Kind::Text));
}

// Replace swaps the first occurrence only and is case-sensitive: "ab-ab" becomes "XY-ab", and "AB"
// is not found in "abc", which stays as it was. Assign ignores the current text, the find text and
// the replacement, so even an empty field becomes "7".
TEST(SelectCondition, NewFieldValueTable) {
    struct Case {
        const char* current;
        const char* find;
        Mode mode;
        // Used by Assign only; the replacement below is used by Replace only.
        const char* value;
        const char* replacement;
        const char* result;
    } cases[] = {
        {"ab-ab", "ab", Mode::Replace, "", "XY", "XY-ab"}, {"abc", "AB", Mode::Replace, "", "XY", "abc"},
        {"abc", "z", Mode::Replace, "", "XY", "abc"},      {"a%c", "%", Mode::Replace, "", "-", "a-c"},
        {"abc", "ab", Mode::Assign, "new", "XY", "new"},   {"", "ab", Mode::Assign, "7", "", "7"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(NewFieldValue(U(c.current), U(c.find), c.mode, U(c.value), U(c.replacement)), U(c.result))
            << c.current;
}

// Reads the marks straight from the database, so parcels hidden by the list's filter are seen as
// well. The order by IKN lets tests compare with a fixed list.
QStringList marked(RegisterDb& db) {
    QStringList r;
    const QVariantList rows = TestDb::runAll(db.m.conn(), "Select IKN From Object Where Ok = ? Order By IKN",
                                             {ParcelMarks::Mark()});
    for (const QVariant& v : rows)
        r << v.toString();
    return r;
}

// Builds a marking request from literals. Clearing and the И/ИЛИ choice keep their defaults, and
// leaving out b makes a two-sided operator such as "между" incomplete.
Request request(const char* table, const char* column, const char* op, const char* a, const char* b = "") {
    Request r;
    r.table = U(table);
    r.column = U(column);
    r.op = U(op);
    r.condition.a = U(a);
    r.condition.b = U(b);
    return r;
}

// Covers which parcels get marked, what happens to older marks, and that the list is left as the
// user had it. Parcel 1 matches on the lower bound 5000, parcel 2 only through its second contour
// with 6000, and parcel 4 would match with 5500 but is hidden.
VLM_BOTH_BACKENDS(SelectCondition, MarksParcelsWithAMatchingRow, DbKind kind) {
    RegisterDb db(kind);
    const int a = db.addParcel("1", 0);
    const int b = db.addParcel("2", 0);
    const int c = db.addParcel("3", 0);
    const int d = db.addParcel("4", 0);
    db.addContour(a, {{5000, 1}, {100, 1}, {100, 2}});
    db.addContour(b, {{100, 1}, {200, 1}});
    db.addContour(b, {{6000, 1}, {200, 1}});
    // Both vertices lie just outside 5000 to 6000, one on each side, so parcel 3 must not match by
    // itself.
    db.addContour(c, {{6000.01, 1}, {4999.99, 1}});
    db.addContour(d, {{5500, 1}});
    // Parcel 3 carries a mark beforehand; its presence in the result shows that a run without
    // clearing only adds marks.
    db.m.run("Update Object Set Ok = ? Where ID_Object = ?", {ParcelMarks::Mark(), c});
    db.start();
    ActiveMain main;
    main.Create();
    Dataset& q = *db.dm().QbObject;
    // The list hides parcel 4: it is never marked.
    q.setFilter("IKN <> '4'");
    q.setFiltered(true);
    // Puts the list on parcel 2, so the later check can tell whether the walk returned to the row
    // it started from.
    ASSERT_TRUE(q.locate("ID_Object", b));
    // Counted before the run because marking must add nothing to the edit log.
    const int events = db.m.value("Select Count(*) From EventEdit").toInt();
    GreedGauges gauges;
    // Small chunks walk several statements' worth of parcels.
    EXPECT_EQ(MarkByCondition(main, gauges, request("Point", "X", "между", "5000", "6000"), 2),
              Outcome::Done);
    // Earlier marks stay.
    EXPECT_EQ(marked(db), QStringList({"1", "2", "3"}));
    EXPECT_EQ(db.m.value("Select Count(*) From EventEdit").toInt(), events);
    // The walk moves through the list, so the current row and the filter have to be as before once
    // it ends.
    EXPECT_EQ(q.fieldByName("ID_Object").AsInteger(), b);
    EXPECT_TRUE(q.filtered());
    EXPECT_FALSE(gauges.state().Visible);

    // Clearing with an incomplete condition clears every mark, also of
    // parcels the list hides.
    Request clear = request("Point", "X", "между", "");
    // Clearing is done even though the condition lacks its second value: the call reports
    // Incomplete, yet no mark is left.
    clear.clear = true;
    // Set by SQL, because the marking itself does not reach the hidden parcel 4. All four parcels
    // are now marked.
    db.m.run("Update Object Set Ok = ? Where ID_Object = ?", {ParcelMarks::Mark(), d});
    EXPECT_EQ(MarkByCondition(main, gauges, clear), Outcome::Incomplete);
    EXPECT_EQ(marked(db), QStringList());
    EXPECT_EQ(db.m.value("Select Count(*) From Object Where Ok = ''").toInt(), 4);

    // A column the table does not have is an incomplete request.
    EXPECT_EQ(MarkByCondition(main, gauges, request("Point", "Nope", "равно", "1")), Outcome::Incomplete);
    // An unknown table is answered like an unknown column, by the Incomplete outcome and not by an
    // exception.
    EXPECT_EQ(MarkByCondition(main, gauges, request("Nope", "X", "равно", "1")), Outcome::Incomplete);
    EXPECT_EQ(marked(db), QStringList());
}

// Each typed text holds characters with a meaning in SQL or in LIKE patterns, and must be found
// literally. Read as a pattern, "%" would match all five addresses instead of the one that
// contains it.
VLM_BOTH_BACKENDS(SelectCondition, TypedTextReachesNoSql, DbKind kind) {
    RegisterDb db(kind);
    struct Case {
        const char* address;
        const char* typed;
    } cases[] = {
        {"a 1'; DELETE FROM Object; -- b", "1'; DELETE FROM Object; --"},
        {"50% off", "%"},
        {"x_y", "_"},
        {"c:\\dir", "\\"},
    };
    // The first character of the address serves as IKN, which gives a, 5, x and c; with z below,
    // all five differ.
    for (const Case& c : cases)
        db.addParcel(U(c.address).left(1), 0, U(c.address));
    db.addParcel("z", 0, "plain");
    db.start();
    ActiveMain main;
    main.Create();
    GreedGauges gauges;
    for (const Case& c : cases) {
        // The requests do not clear, so marks from the previous text would otherwise be counted
        // with this one.
        db.m.run("Update Object Set Ok = Null");
        EXPECT_EQ(MarkByCondition(main, gauges, request("Object", "Address", "содержит", c.typed)),
                  Outcome::Done);
        const QVariantList rows =
            TestDb::runAll(db.m.conn(), "Select Address From Object Where Ok = ?", {ParcelMarks::Mark()});
        // ASSERT ends the test here when nothing was marked, before first() is called on an empty
        // list.
        ASSERT_EQ(rows.size(), 1) << c.typed;
        EXPECT_EQ(rows.first().toString(), U(c.address));
    }
    // Run as a statement, the first typed text would have emptied the table; all five parcels must
    // still be there.
    EXPECT_EQ(db.m.value("Select Count(*) From Object").toInt(), 5);
}

// Parcels 1 and 2 have holders and parcel 3 has none but is already marked. Matching by a holder's
// date therefore adds parcel 1 and leaves the mark of 3 alone.
VLM_BOTH_BACKENDS(SelectCondition, DatesAndStops, DbKind kind) {
    RegisterDb db(kind);
    const int a = db.addParcel("1", 0);
    const int b = db.addParcel("2", 0);
    const int c = db.addParcel("3", 0);
    db.addHolder(a);
    db.addHolder(b);
    // The stored value has a time of 10:00, so a plain equality with the typed day at midnight
    // would miss it.
    db.m.run("Update UserRec Set DateFirst = ? Where ID_Object = ?",
             {QDateTime(QDate(2020, 3, 15), QTime(10, 0)), a});
    db.m.run("Update Object Set Ok = ? Where ID_Object = ?", {ParcelMarks::Mark(), c});
    db.start();
    ActiveMain main;
    main.Create();
    GreedGauges gauges;
    EXPECT_EQ(MarkByCondition(main, gauges, request("UserRec", "DateFirst", "равно", "15.03.2020")),
              Outcome::Done);
    EXPECT_EQ(marked(db), QStringList({"1", "3"}));

    // A value that is not a date changes nothing, not even the clearing.
    Request bad = request("UserRec", "DateFirst", "равно", "32.13.2020");
    // With clearing asked for, the order matters: the value must be checked before any mark is
    // removed, or the exception would leave parcels 1 and 3 unmarked.
    bad.clear = true;
    EXPECT_THROW(MarkByCondition(main, gauges, bad), VlmError);
    EXPECT_EQ(marked(db), QStringList({"1", "3"}));

    // A stop after the first parcel keeps its mark only.
    db.m.run("Update Object Set Ok = Null");
    int steps = 0;
    // The gauges call Pump while a run is going on, which lets the test ask for a stop from inside
    // it. Only the first call does so.
    gauges.Pump = [&] {
        if (++steps == 1)
            gauges.RequestStop();
    };
    // All three IKNs differ from "x", so a full run would mark every parcel; the stop leaves just
    // the first.
    EXPECT_EQ(MarkByCondition(main, gauges, request("Object", "IKN", "не равно", "x")), Outcome::Stopped);
    EXPECT_EQ(marked(db), QStringList({"1"}));
}

// Every row of a table as text, in order.
QStringList snapshot(RegisterDb& db, const char* table) {
    QStringList rows;
    // A table name cannot be bound as a parameter, so it is joined into the text. Pass fixed names
    // only.
    QSqlQuery q = db.m.run(QStringLiteral("Select * From ") + U(table));
    while (q.next()) {
        QStringList cells;
        // Null gets its own word, so a change between Null and empty text shows up as a
        // difference.
        for (int i = 0; i < q.record().count(); ++i)
            cells << (q.value(i).isNull() ? U("<null>") : q.value(i).toString());
        rows << cells.join(QLatin1Char('|'));
    }
    // The query has no Order By and an update may change the order in which rows come back, so
    // they are sorted to compare contents only.
    rows.sort();
    return rows;
}

// The server refuses updates of the table's rows where `when` holds.
void refuseUpdates(RegisterDb& db, const char* table, const QString& when) {
    DbConnection& c = db.m.conn();
    // ASSERT_TRUE returns from the lambda alone. A failed statement marks the test as failed, but
    // refuseUpdates goes on with the next one.
    auto exec = [&](const QString& sql) {
        QSqlQuery q(c.database());
        ASSERT_TRUE(q.exec(sql)) << sql.toStdString() << q.lastError().text().toStdString();
    };
    const QString t = c.dialect().quoteIdentifier(U(table));
    const QString cond = c.dialect().adaptSql(when);
    // PostgreSQL triggers call a function, so one that raises the error is created first; SQLite
    // takes the body inside the trigger.
    if (c.dialect().kind() == DbKind::PostgreSQL) {
        exec("CREATE OR REPLACE FUNCTION vlm_replace_failure() RETURNS trigger LANGUAGE plpgsql AS "
             "$$ BEGIN RAISE EXCEPTION 'injected failure'; END $$");
        exec(QStringLiteral("CREATE TRIGGER vlm_fail BEFORE UPDATE ON %1 FOR EACH ROW WHEN (%2) "
                            "EXECUTE FUNCTION vlm_replace_failure()")
                 .arg(t, cond));
    } else {
        // ABORT undoes the refused statement but leaves the transaction and its earlier statements
        // in place. Taking back rows already changed is thus up to the code under test.
        exec(QStringLiteral("CREATE TRIGGER vlm_fail BEFORE UPDATE ON %1 FOR EACH ROW WHEN %2 BEGIN "
                            "SELECT RAISE(ABORT, 'injected failure'); END")
                 .arg(t, cond));
    }
}

// Fills only what "заменить" uses. The assigned value stays at its default, just as assigning()
// leaves out the find and replacement texts.
ReplaceValues::Request replacing(const char* table, const char* column, const char* find, const char* by) {
    ReplaceValues::Request r;
    r.table = U(table);
    r.column = U(column);
    r.mode = U("заменить");
    r.find = U(find);
    r.replacement = U(by);
    return r;
}
ReplaceValues::Request assigning(const char* table, const char* column, const char* value) {
    ReplaceValues::Request r;
    r.table = U(table);
    r.column = U(column);
    r.mode = U("присвоить");
    r.value = U(value);
    return r;
}

// Four parcels: 1, 2 and 4 marked, 3 not; the list hides 4.
struct ReplaceDb {
    // Declared before main, so it is built first and destroyed last, and the database outlives the
    // window working on it.
    RegisterDb db;
    int a = 0, b = 0, c = 0, d = 0;
    ActiveMain main;
    // Both rights are granted by default. As the Rights test shows, without 21 Run refuses at
    // once, and without 22 it cannot write Point rows.
    explicit ReplaceDb(DbKind kind, const QList<int>& rights = {21, 22}) : db(kind, rights) {
        // "ab" occurs in parcels 1, 3 and 4, but 3 is unmarked and 4 hidden, so a replacement may
        // touch parcel 1 only. Its address holds "ab" twice to show that one occurrence is
        // replaced.
        a = db.addParcel("1", 0, "ab-ab");
        b = db.addParcel("2", 0, "zzz");
        c = db.addParcel("3", 0, "ab");
        d = db.addParcel("4", 0, "ab");
        // Seven vertices in all: two in parcel 1, three over the two contours of parcel 2, and one
        // each in 3 and 4.
        db.addContour(a, {{1, 1}, {2, 2}});
        db.addContour(b, {{3, 3}});
        db.addContour(b, {{4, 4}, {5, 5}});
        db.addContour(c, {{6, 6}});
        db.addContour(d, {{7, 7}});
        for (int p : {a, b, c, d})
            db.addHolder(p);
        db.m.run("Update Object Set Ok = ? Where ID_Object <> ?", {ParcelMarks::Mark(), c});
        db.start();
        main.Create();
        Dataset& q = *db.dm().QbObject;
        q.setFilter("IKN <> '4'");
        q.setFiltered(true);
        // Tests check that the list is still on parcel 2 after a run, also after a failed one.
        q.locate("ID_Object", b);
    }
    QStringList column(const char* sql) {
        QStringList r;
        for (const QVariant& v : TestDb::runAll(db.m.conn(), U(sql)))
            r << (v.isNull() ? U("<null>") : v.toString());
        return r;
    }
    // Counts logged changes for one table name as the log writes it: changes to UserRec are
    // counted under "user", not under the table's own name.
    int changes(const char* table) {
        return db.m
            .value("Select Count(*) From EventEdit Where ID_TypeEvent = 2 And TableName = ?", {U(table)})
            .toInt();
    }
};

// Goes through vertices, parcels and holders in turn on one database, so each step starts from
// what the earlier ones left.
VLM_BOTH_BACKENDS(ReplaceValues, AssignsAndReplacesOverMarkedParcels, DbKind kind) {
    ReplaceDb r(kind);
    GreedGauges gauges;
    // Every vertex of every contour of the marked shown parcels.
    EXPECT_EQ(ReplaceValues::Run(r.main, gauges, assigning("Point", "Name", "N"), 1),
              ReplaceValues::Outcome::Done);
    // Ordered by parcel, the five vertices of 1 and 2 carry the new name, and the last two, of 3
    // and 4, show "-" for their untouched Null.
    EXPECT_EQ(
        r.column("Select Coalesce(T.Name, '-') From Point T Join Polygon P On P.ID_Polygon = T.ID_Polygon "
                 "Order By P.ID_Object, T.ID_Point"),
        QStringList({"N", "N", "N", "N", "N", "-", "-"}));
    EXPECT_EQ(r.changes("object") + r.changes("user"), 0);

    // The first occurrence only; unchanged rows are not saved nor logged.
    EXPECT_EQ(ReplaceValues::Run(r.main, gauges, replacing("Object", "Address", "ab", "XY")),
              ReplaceValues::Outcome::Done);
    EXPECT_EQ(r.column("Select Address From Object Order By IKN"), QStringList({"XY-ab", "zzz", "ab", "ab"}));
    // Parcel 2 is marked and shown too, but "zzz" has nothing to replace, so only the change to
    // parcel 1 is logged.
    EXPECT_EQ(r.changes("object"), 1);
    Dataset& q = *r.db.dm().QbObject;
    EXPECT_EQ(q.fieldByName("ID_Object").AsInteger(), r.b);
    EXPECT_TRUE(q.filtered());

    // Holders: one change logged per changed holder.
    EXPECT_EQ(ReplaceValues::Run(r.main, gauges, assigning("UserRec", "Part", "0.5")),
              ReplaceValues::Outcome::Done);
    EXPECT_EQ(r.column("Select Coalesce(Part, '0') From UserRec Order By ID_Object"),
              QStringList({"0.5", "0.5", "0", "0"}));
    // Parcels 1 and 2 have one holder each, which gives two entries.
    EXPECT_EQ(r.changes("user"), 2);

    // A text the column cannot take names it and changes nothing.
    const QStringList points = snapshot(r.db, "Point");
    try {
        // X holds numbers and "abc" is not one, so the run must throw before any vertex is
        // altered.
        ReplaceValues::Run(r.main, gauges, assigning("Point", "X", "abc"));
        FAIL() << "no error";
    } catch (const VlmError& e) {
        EXPECT_TRUE(e.message().contains("'X'")) << e.message().toStdString();
    }
    EXPECT_EQ(snapshot(r.db, "Point"), points);
    // The progress display must be taken down on the way out of an exception as well.
    EXPECT_FALSE(gauges.state().Visible);

    // Incomplete requests change nothing.
    for (const ReplaceValues::Request& bad :
         {replacing("Object", "Address", "ab", ""), assigning("Object", "Address", ""),
          assigning("Object", "Nope", "x"), assigning("Nope", "X", "1"),
          assigning("Object", "Address; --", "1")})
        EXPECT_EQ(ReplaceValues::Run(r.main, gauges, bad), ReplaceValues::Outcome::Incomplete);
}

// Contrasts two ways of ending early: a failure takes back everything the run did, while a stop
// keeps the parcels already finished.
VLM_BOTH_BACKENDS(ReplaceValues, FailuresAndStops, DbKind kind) {
    ReplaceDb r(kind);
    GreedGauges gauges;
    // A refused row halfway leaves rows and edit log as they were.
    const QStringList objects = snapshot(r.db, "Object");
    // The log is compared as well as the rows, since an entry for a change that was rolled back
    // would be false.
    const QStringList log = snapshot(r.db, "EventEdit");
    // Only parcel 2 is refused, so a change already written for parcel 1 has to be undone with it.
    refuseUpdates(r.db, "Object", QStringLiteral("NEW.\"ID_Object\" = %1").arg(r.b));
    EXPECT_THROW(ReplaceValues::Run(r.main, gauges, assigning("Object", "Name", "new")), VlmError);
    EXPECT_EQ(snapshot(r.db, "Object"), objects);
    EXPECT_EQ(snapshot(r.db, "EventEdit"), log);
    Dataset& q = *r.db.dm().QbObject;
    EXPECT_EQ(q.fieldByName("ID_Object").AsInteger(), r.b);
    // The row held in memory must drop the refused "new" too, or the list would show a name the
    // database does not have.
    EXPECT_EQ(q.fieldByName("Name").AsString(), QString());

    // A stop after the first parcel keeps that parcel's rows.
    int steps = 0;
    // The trigger from above still guards Object, but this run writes Point and is ended by the
    // stop alone.
    gauges.Pump = [&] {
        if (++steps == 1)
            gauges.RequestStop();
    };
    EXPECT_EQ(ReplaceValues::Run(r.main, gauges, assigning("Point", "Name", "S")),
              ReplaceValues::Outcome::Stopped);
    // The two vertices of parcel 1; the three of parcel 2 were still to come when the run stopped.
    EXPECT_EQ(r.db.m.value("Select Count(*) From Point Where Name = 'S'").toInt(), 2);
}

// A missing right shows in two ways: without 21 Run returns NoRight, while without 22 it starts
// but throws on Point. The inner block destroys the first database before the second is made.
TEST(DbReplaceValues, Rights) {
    {
        // Without the bulk editing right nothing happens.
        ReplaceDb r(DbKind::SQLite, QList<int>{22});
        GreedGauges gauges;
        EXPECT_EQ(ReplaceValues::Run(r.main, gauges, assigning("Object", "Name", "x")),
                  ReplaceValues::Outcome::NoRight);
    }
    ReplaceDb r(DbKind::SQLite, QList<int>{21});
    GreedGauges gauges;
    const QStringList points = snapshot(r.db, "Point");
    // With 21 alone the vertices are refused and stay as they were, yet the assignment to Object
    // below succeeds.
    EXPECT_THROW(ReplaceValues::Run(r.main, gauges, assigning("Point", "Name", "x")), VlmError);
    EXPECT_EQ(snapshot(r.db, "Point"), points);
    EXPECT_EQ(ReplaceValues::Run(r.main, gauges, assigning("Object", "Name", "x")),
              ReplaceValues::Outcome::Done);
}

} // namespace
