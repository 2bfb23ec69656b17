// Every criterion of the find and selection dialogs, run with a table of
// typed values on a seeded SQLite register, against an independent Python
// script (documents/finding/tests/check_find_criteria.py) that reads the
// same rows with sqlite3 and decides each match by its own rules: case
// folded by str.casefold, its own whole-number and date reading.
#include "data/Data4.h"
#include "data/tests/ModulesFixture.h"
#include "documents/finding/FindCriteria.h"
#include "platform/dataset/Dataset.h"
#include "platform/dataset/DatasetField.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>

namespace {
// Fills a SQLite database with rows computed from their index, so each run has the same data, and
// tries each find and selection criterion with a fixed list of typed values chosen by its kind of
// match. The keys found go into a JSON file together with the criterion's own description. A
// Python process then gets that file and the path of the database, and the test passes when the
// script exits with 0 and reports agreement. Inserts must precede the searches, and the JSON must
// be closed before the script starts.
QString u(const char* s) {
    return QString::fromUtf8(s);
}

// A Null that still carries the text type. The pools use it for nullptr, which keeps Null apart
// from the empty string, a separate entry in the text pool.
QVariant nullText() {
    return QVariant(QMetaType(QMetaType::QString));
}

// Texts that catch the faults of a match: case and Ukrainian letters, the
// LIKE wildcards and the quote, a backslash, blanks around, numbers as
// text, empty and Null.
QVariant text(int i) {
    static const char* const pool[] = {"ЖУК Петро",   "Іван Жаба 50% O'Brien",
                                       "Їжак",        "Ab_c",
                                       nullptr,       "жукова ГАННА",
                                       "12/3 Садова", "312",
                                       "12",          "  Коваль  ",
                                       "ab\\c",       "",
                                       "Ґанок єнот"};
    // The index wraps around the thirteen texts, so callers may pass growing numbers but not
    // negative ones. For example text(17) takes place 4, which is Null.
    const char* t = pool[i % int(std::size(pool))];
    return t ? QVariant(u(t)) : nullText();
}

// A text for a column that may not be Null.
QVariant filled(int i) {
    // Replaces Null alone; an empty string passes through. The family of person 3 is filled(17),
    // which lands on the Null at place 4 and becomes "Є".
    const QVariant t = text(i);
    return t.isNull() ? QVariant(u("Є")) : t;
}

// Dates with and without a time of day, at the day's edges.
QVariant date(int i) {
    // 5 March 2020 has a row at 14:30 and one at midnight, with neighbours one second before the
    // day and exactly at its end, so a search for the day must include its start and exclude its
    // end. 3 May is there to expose a swap of day and month.
    static const char* const pool[] = {
        "2020-03-05 14:30:00", "2020-03-05 00:00:00", "2020-05-03 00:00:00", "2021-12-31 23:59:59", nullptr,
        "2020-03-06 00:00:00", "2020-03-04 23:59:59"};
    const char* t = pool[i % int(std::size(pool))];
    return t ? QVariant(QString::fromLatin1(t)) : nullText();
}

// The ten texts match the ten book entries seeded, so each occurs exactly once. "000015", "15", "
// 15" and "15a" separate a comparison by value from one by text, and "0" and "00" do the same for
// zero.
QVariant entryNumber(int i) {
    static const char* const pool[] = {"000015", "15", "2", "0", "00", "7", "15a", nullptr, " 15", "-3"};
    const char* t = pool[i % int(std::size(pool))];
    return t ? QVariant(QString::fromLatin1(t)) : nullText();
}

// Inserts n rows: each named column takes its value from the row's index
// and the column's place; returns the new keys.
QList<int> fill(Modules& m, const QString& table, const QString& key, int n,
                const std::function<QVariantMap(int)>& row) {
    QList<int> keys;
    for (int i = 0; i < n; ++i) {
        const QVariantMap values = row(i);
        QStringList marks;
        QVariantList binds;
        // QVariantMap iterates in key order and keys() returns the names in that same order, so
        // the n-th mark, the n-th bound value and the n-th column name belong together.
        for (auto it = values.cbegin(); it != values.cend(); ++it) {
            marks << QStringLiteral("?");
            binds << it.value();
        }
        m.run(QStringLiteral("Insert Into %1 (%2) Values (%3)")
                  .arg(table, values.keys().join(QStringLiteral(", ")), marks.join(QStringLiteral(", "))),
              binds);
        // Taken after each insert, while the new row still has the highest key. Callers use the
        // returned list to point child rows at their parents.
        keys << m.value(QStringLiteral("Select Max(%1) From %2").arg(key, table)).toInt();
    }
    return keys;
}

// Text columns of a row: column j of row i takes text(5 i + 3 j + shift).
void texts(QVariantMap& row, int i, const QStringList& columns, int shift = 0) {
    // The steps 5 and 3 share no factor with the pool's thirteen texts, so a column runs through
    // all of them before repeating and neighbouring columns differ. Row 1, column 2, shift 1 gives
    // 5 + 6 + 1 = 12, "Ґанок єнот". The shift keeps tables from starting on the same text.
    for (int j = 0; j < columns.size(); ++j)
        row.insert(columns[j], text(5 * i + 3 * j + shift));
}

// The step of 2 per column gives the date columns of one row different days: row 0 takes places 0,
// 2 and 4 of the pool, the last being Null.
void dates(QVariantMap& row, int i, const QStringList& columns) {
    for (int j = 0; j < columns.size(); ++j)
        row.insert(columns[j], date(i + 2 * j));
}

// Parents are inserted before the rows that refer to them, because the later tables take their
// keys from the lists returned by fill.
void seed(Modules& m) {
    // Classifiers 1..4; rows pointing at 5 have no classifier row.
    for (const char* t :
         {"TypeLegal", "TypeRight", "TypeUser", "TypeStatus", "TypeTech", "TypeState", "TypeWork"}) {
        const QString table = QString::fromLatin1(t);
        // Cleared first, so that the fixed keys 1 to 4 cannot collide with rows already there and
        // the names are exactly those written below. With text(3k + 1) the four names are Null,
        // "312", "ab\c" and "ЖУК Петро", so one classifier row exists without a name.
        m.run(QStringLiteral("Delete From %1").arg(table));
        for (int k = 1; k <= 4; ++k)
            m.run(QStringLiteral("Insert Into %1 (ID_%1, Name) Values (?, ?)").arg(table),
                  {k, text(3 * k + 1)});
    }
    const QList<int> firms = fill(m, u("Firm"), u("ID_Firm"), 6, [](int i) {
        QVariantMap r{{u("Name_Who"), filled(5 * i)}};
        texts(r, i, {u("Address"), u("ID_Code")}, 1);
        return r;
    });
    const QList<int> people = fill(m, u("People"), u("ID_People"), 6, [](int i) {
        QVariantMap r{{u("Family"), filled(5 * i + 2)}};
        texts(r, i, {u("Address"), u("Taxcode")}, 4);
        return r;
    });
    const QList<int> decisions = fill(m, u("Decision"), u("ID_Decision"), 5, [](int i) {
        QVariantMap r{
            {u("ID_Kuatu"), u("1")}, {u("Name"), filled(5 * i + 7)}, {u("Dec_Num"), text(5 * i + 8)}};
        dates(r, i, {u("Dec_Date")});
        return r;
    });
    const QList<int> objects = fill(m, u("Object"), u("ID_Object"), 4, [](int i) {
        return QVariantMap{{u("IKN"), QString::number(1000000000 + i)}, {u("Address"), filled(5 * i + 3)}};
    });
    // Six users share four objects, so the fifth and sixth users point at the first two objects
    // again.
    const QList<int> users = fill(m, u("UserRec"), u("ID_User"), 6, [&](int i) {
        return QVariantMap{{u("ID_Object"), objects[i % objects.size()]},
                           {u("ID_Type"), 1},
                           {u("DateFirst"), u("2020-01-01 00:00:00")},
                           {u("NameUser"), text(5 * i + 6)}};
    });
    const QList<int> books = fill(m, u("BookReg"), u("ID_Bookreg"), 2, [](int i) {
        return QVariantMap{{u("Number"), QString::number(i + 1)}, {u("ID_Kuatu"), u("1")}};
    });
    // Entries alternate between the two books, so matches in either book have to be found.
    fill(m, u("BookRec"), u("ID_BookRec"), 10, [&](int i) {
        QVariantMap r{{u("ID_BookReg"), books[i % 2]}, {u("Number"), entryNumber(i)}};
        texts(r, i,
              {u("Address"), u("ID_Kuatu"), u("User_Address"), u("User_Code"), u("User_Name"), u("Ot_Name"),
               u("Sub_User"), u("AdrFull"), u("User_AdrFull"), u("TypeUses"), u("Dec_Firm"), u("Doc_Number"),
               u("Blank_Num"), u("Reg_Number"), u("Reg_Name")});
        dates(r, i, {u("Dec_Date"), u("Reg_Date"), u("Take_Date")});
        return r;
    });
    const QList<int> buildings = fill(m, u("Building"), u("ID_Building"), 6, [](int i) {
        // Exactly one area per building, indexed without wrapping, so the array and the row count
        // 6 must change together. 12.5 and 12.25 differ only after the point, 100 occurs twice,
        // and zero stands beside a Null.
        static const QVariant areas[] = {12.5,  100.0, 0.0, QVariant(QMetaType(QMetaType::Double)),
                                         12.25, 100.0};
        QVariantMap r{{u("Area"), areas[i]}};
        texts(r, i, {u("Name"), u("Address"), u("ID_IKN")}, 2);
        return r;
    });
    // Nine owners over six buildings give the first three buildings two owners each. The last
    // owner points at decision 9999, which is not seeded, to show how a criterion treats an owner
    // whose decision is missing.
    fill(m, u("Owner"), u("ID_Owner"), 9, [&](int i) {
        return QVariantMap{{u("ID_Building"), buildings[i % buildings.size()]},
                           {u("ID_TypeOwner"), 1 + i % 6},
                           {u("ID_People"), people[i % people.size()]},
                           {u("ID_Firm"), firms[(i + 1) % firms.size()]},
                           {u("ID_Decision"), i == 8 ? 9999 : decisions[i % decisions.size()]}};
    });
    // Each classifier key runs from 1 to 5, and the offsets give the four columns of one card
    // different keys. Card 0 has 1, 2, 3 and 4; card 1 has 2, 3, 4 and 5, the last without a
    // classifier row.
    const QList<int> cards = fill(m, u("RegCard"), u("ID_RegCard"), 8, [&](int i) {
        QVariantMap r{
            {u("ID_TypeLegal"), 1 + i % 5},          {u("ID_TypeRight"), 1 + (i + 1) % 5},
            {u("ID_TypeUser"), 1 + (i + 2) % 5},     {u("ID_TypeStatus"), 1 + (i + 3) % 5},
            {u("ID_Firm"), firms[i % firms.size()]}, {u("ID_Performer"), firms[(i + 2) % firms.size()]}};
        texts(r, i, {u("C_Number"), u("IKN"), u("Barcode"), u("Reg_Number")}, 1);
        dates(r, i, {u("Date_Fill"), u("Date_Edit"), u("Date_Input"), u("Reg_Date")});
        return r;
    });
    // Links: card k has k % 3 holders.
    auto links = [&](const QString& table, const QString& key, const QList<int>& owners, int shift) {
        // The eight parents get 0, 1, 2, 0, 1, 2, 0 and 1 links, seven in all. Parents without a
        // link and parents with two show whether a join loses rows or repeats them.
        for (int k = 0; k < owners.size(); ++k)
            for (int h = 0; h < k % 3; ++h)
                m.run(QStringLiteral("Insert Into %1 (%2, ID_User, ID_Object, Address, NameUser) "
                                     "Values (?, ?, ?, ?, ?)")
                          .arg(table, key),
                      {owners[k], users[(k + h) % users.size()], objects[(k + h) % objects.size()],
                       text(4 * k + h + shift), text(4 * k + 2 * h + shift + 5)});
    };
    links(u("RegCardLnk"), u("ID_RegCard"), cards, 0);
    const QList<int> techDocs = fill(m, u("TechDoc"), u("ID_TechDoc"), 8, [&](int i) {
        // One number per document, so the array length and the row count belong together. "12",
        // "12/3" and "12 " share a prefix that "312" only contains, and empty and Null both occur.
        static const char* const numbers[] = {"12", "12/3", "312", "1", "", "АБ12", nullptr, "12 "};
        QVariantMap r{{u("ID_TypeDoc"), 1 + i % 5},
                      {u("ID_Firm"), firms[i % firms.size()]},
                      {u("Doc_Number"), numbers[i] ? QVariant(u(numbers[i])) : nullText()}};
        texts(r, i,
              {u("Barcode"), u("Name"), u("ID_Kuatu"), u("Reg_Number"), u("Exp_Number"), u("Pay_Number")}, 2);
        dates(r, i, {u("Doc_Date"), u("Reg_Date")});
        return r;
    });
    links(u("TechDocLnk"), u("ID_TechDoc"), techDocs, 3);
    const QList<int> leases = fill(m, u("Lease"), u("ID_Lease"), 8, [](int i) {
        // Null, 0, 1 and 2 occur twice each among the eight leases, so the kind search also meets
        // a value beyond the two ordinary ones.
        static const QVariant kinds[] = {QVariant(QMetaType(QMetaType::Int)), 0, 1, 2};
        QVariantMap r{{u("ID_TypeLease"), kinds[i % 4]}};
        texts(r, i, {u("Barcode"), u("LessorName"), u("LeaserName"), u("Reg_Number"), u("ID_Kuatu")}, 4);
        dates(r, i, {u("Reg_Date")});
        return r;
    });
    for (int k = 0; k < leases.size(); ++k)
        for (int h = 0; h < k % 3; ++h)
            m.run(QStringLiteral("Insert Into LeasePoly (ID_Lease, ID_Object, Address) Values (?, ?, ?)"),
                  {leases[k], objects[h % objects.size()], text(3 * k + h)});
    // Order is an SQL keyword, so the table name carries its brackets; fill places the name
    // unchanged in both the insert and the key query.
    fill(m, u("[Order]"), u("ID_Order"), 8, [](int i) {
        static const QVariant numbers[] = {15, 2, 0, QVariant(QMetaType(QMetaType::Int)), 312};
        QVariantMap r{{u("Number"), numbers[i % 5]},
                      {u("ID_TypeState"), 1 + i % 5},
                      {u("ID_TypeWork"), 1 + (i + 2) % 5}};
        texts(r, i, {u("Barcode"), u("Customer"), u("ID_IKN"), u("Address")}, 5);
        dates(r, i, {u("DateTake"), u("DateComplite")});
        return r;
    });
    const QList<int> acts = fill(m, u("GosAkt"), u("ID_Gosakt"), 8, [](int i) {
        QVariantMap r{{u("ID_TypeLegal"), 1 + i % 5}, {u("ID_TypeStatus"), 1 + (i + 1) % 5}};
        texts(r, i, {u("Barcode"), u("Blank_Num"), u("ID_Kuatu"), u("Reg_SubNum")}, 6);
        dates(r, i, {u("Date_Reg"), u("Date_Take")});
        return r;
    });
    links(u("GosAktLnk"), u("ID_Gosakt"), acts, 7);
}

// The typed values tried on each kind of match.
QStringList probes(Finding::Match match) {
    // There is no default branch: a kind of match not listed here gets an empty list, and its
    // criteria would then produce no cases at all.
    switch (match) {
    case Finding::Match::Contains:
        // The single characters "%", "_", "'" and the backslash must match themselves, each being
        // present in the text pool. " коваль " has blanks around it, so its result depends on
        // whether the criterion trims, and "zz" is in no seeded text.
        return {u(""),   u("жук"),      u("ЖУК"), u("їж"), u("Ї"),  u("%"), u("_"), u("'"),
                u("12"), u(" коваль "), u("o'b"), u("\\"), u("zz"), u("ґ"), u("Є"), u("ab\\c")};
    case Finding::Match::Prefix:
        return {u(""), u("1"), u("12"), u("АБ"), u("аб"), u("%"), u("_"), u("'"), u(" 1"), u("ab\\"), u("ж")};
    case Finding::Match::Key:
        return {u("1"), u("2"), u(" 3 "), u("3a"), u(""), u("-1"), u("0"), u("15"), u("+2"), u("312")};
    case Finding::Match::EntryText:
    case Finding::Match::EntryNumber:
        // Both readings of an entry number get the same values, so "15" against the stored
        // "000015" can be judged by text for one and by value for the other.
        return {u("15"), u("000015"), u("0"), u("00"), u("2"), u("x"), u("-3"), u(""), u(" 7 "), u("+15")};
    case Finding::Match::Number:
        // The area 12.5 is typed with a point and with a comma, and 12.25 checks that the
        // neighbouring value is kept apart.
        return {u("12.5"), u("12,5"), u("100"), u("0"), u("x"), u(""), u(" 100 "), u("12.25")};
    case Finding::Match::Date:
        // Read month first, "3.4.2020" is the day of the 23:59:59 row and "3/6/2020" that of the
        // midnight row just after 5 March. "13.1.2020" has no such month, and the two-digit year
        // and the other separators test how strict the reading is.
        return {u("3.5.2020"),  u("03.05.2020"), u("5.3.2020"), u("12.31.2021"), u("3/6/2020"), u("3-5-2020"),
                u("13.1.2020"), u("вчора"),      u(""),         u("3.5.20"),     u("3.4.2020")};
    case Finding::Match::LeaseKind:
        return {u("оренда"), u("суборенда"), u("інше"), u(" оренда"), u("")};
    }
    return {};
}

// The script receives the kind of match under this name and picks its own rule by it, so a renamed
// or added kind has to be known on both sides.
const char* matchName(Finding::Match match) {
    switch (match) {
    case Finding::Match::Contains:
        return "Contains";
    case Finding::Match::Prefix:
        return "Prefix";
    case Finding::Match::Key:
        return "Key";
    case Finding::Match::EntryText:
        return "EntryText";
    case Finding::Match::EntryNumber:
        return "EntryNumber";
    case Finding::Match::Number:
        return "Number";
    case Finding::Match::Date:
        return "Date";
    case Finding::Match::LeaseKind:
        return "LeaseKind";
    }
    return "";
}
} // namespace

TEST(DbFindCriteria, EveryCriterionAgreesWithAnIndependentScript) {
#ifndef VLM_PYTHON3
    // Without a Python known at build time the test counts as skipped, not as passed, and the rest
    // of its body is not compiled.
    GTEST_SKIP() << "no python3";
#else
    Modules m(DbKind::SQLite);
    m.startWorking();
    TDM4 dm4;
    DM4 = &dm4;
    seed(m);

    QJsonArray cases;
    QList<const Finding::Member*> members = Finding::SeekMembers();
    members += Finding::SelectMembers();
    for (const Finding::Member* member : members) {
        for (int i = 0; i < member->criteria.size(); ++i) {
            const Finding::Criterion& c = member->criteria[i];
            // A criterion with its own keys overrides those of its dialog. The list is separated
            // by semicolons, so one found row may be identified by several keys, for instance a
            // building and an owner.
            const QStringList keys =
                (c.keys.isEmpty() ? member->resultKeys : c.keys).split(QLatin1Char(';'), Qt::SkipEmptyParts);
            for (const QString& value : probes(c.match)) {
                // A fresh selection for each value, so that no earlier result can be taken for
                // this one.
                Finding::Selection selection(*member);
                ASSERT_TRUE(selection.Run(i, value));
                QJsonArray found;
                Dataset& result = *selection.QbSelect;
                // Rows are recorded as they come, repeats included, so the script can also judge
                // how often a row was found.
                for (result.first(); !result.eof(); result.next()) {
                    QJsonArray row;
                    for (const QString& k : keys)
                        row.append(result.fieldByName(k).AsInteger());
                    found.append(row);
                }
                // The case carries the criterion's tables, join and columns along with the value,
                // so the script can read the same rows without a list of criteria of its own.
                cases.append(QJsonObject{{QStringLiteral("member"), member->form},
                                         {QStringLiteral("criterion"), c.name},
                                         {QStringLiteral("select"), c.select},
                                         {QStringLiteral("from"), c.from},
                                         {QStringLiteral("join"), c.join},
                                         {QStringLiteral("columns"), QJsonArray::fromStringList(c.columns)},
                                         {QStringLiteral("match"), QString::fromLatin1(matchName(c.match))},
                                         {QStringLiteral("trim"), c.trim},
                                         {QStringLiteral("keys"), QJsonArray::fromStringList(keys)},
                                         {QStringLiteral("value"), value},
                                         {QStringLiteral("found"), found}});
            }
        }
    }
    // The last selection has run, so the global lets go of the local module before the function
    // ends.
    DM4 = nullptr;
    const QString json = m.env.path(QStringLiteral("find-cases.json"));
    QFile out(json);
    ASSERT_TRUE(out.open(QIODevice::WriteOnly));
    out.write(QJsonDocument(QJsonObject{{QStringLiteral("cases"), cases}}).toJson(QJsonDocument::Compact));
    // Closing writes out what is still buffered; the script is another process and reads the file
    // from disk.
    out.close();

    QProcess script;
    // Error output joins the normal output, so a Python traceback appears in the failure message
    // below.
    script.setProcessChannelMode(QProcess::MergedChannels);
    script.start(QStringLiteral(VLM_PYTHON3),
                 {QStringLiteral(VLM_FIND_CHECK_SCRIPT), json,
                  ConnectionTarget::fromServer(QString(), m.env.workFolder()).sqliteFile});
    // Waits up to two minutes. The result is false on a timeout and also when the process could
    // not be started.
    ASSERT_TRUE(script.waitForFinished(120000));
    const QString said = QString::fromUtf8(script.readAll());
    EXPECT_EQ(script.exitCode(), 0) << said.toStdString();
    // An exit code of 0 is not enough: a script that ended early without comparing anything would
    // lack this phrase.
    EXPECT_TRUE(said.contains(QStringLiteral("cases agree"))) << said.toStdString();
#endif
}
