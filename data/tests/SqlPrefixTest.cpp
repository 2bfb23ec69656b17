// Case-insensitive LIKE on both back ends, and the dialect's prefix
// condition: the same rows as the plain LIKE for every text (case forms,
// Ukrainian letters, apostrophes, digits, signs, the user's "%" and "_"),
// and on SQLite answered by the column's index.
#include "BackEnds.h"

#include "data/Schema.h"
#include "data/SchemaDdl.h"

#include <QSqlQuery>

namespace {
// Creates the Object table alone. prepareDatabase has to run first, because createTable takes the
// options it returns. The index test below has no other step that could create SE_Object_Adr, so
// it relies on these calls for the index too.
void createObject(TestDb& t) {
    QSqlDatabase db = t.db();
    const SchemaDdl::Options o = SchemaDdl::prepareDatabase(db, t.d());
    SchemaDdl::exec(db, SchemaDdl::createTable(*Schema::table(QStringLiteral("Object")), t.d(), o));
}

// A row's position in this list becomes its IKN, and the counts spelt out in the first test depend
// on these texts, so a new address may change them. Near misses stand beside matches: "12" beside
// "1_2", and the curly apostrophe of "Мар’яна" beside the straight one of "Мар'яна".
const QStringList kAddresses = {
    "Кадастровий блок 1",
    "КАДАСТРОВИЙ БЛОК 2",
    "кадастровий",
    "Кадастр",
    "кадастрОВИЙ блок 3",
    "ґрунтова",
    "ҐРУНТОВА",
    "Ґрунтова їжаків",
    "Гуменюк",
    "Ґудзь",
    "ЇЖАК",
    "їжак",
    "Їжакова 5",
    "Іваненко",
    "Є",
    "є",
    "Єва",
    "Мар'яна",
    "МАР'ЯНА 1",
    "Мар’яна",
    "Марина",
    "О'Брайен",
    "ОБрайен",
    "3222486200",
    "32224862001",
    "3222486201",
    "322",
    "32",
    "3",
    "4",
    "100% площі",
    "100 площі",
    "1_2",
    "12",
    "a_b",
    "abc",
    "ABC",
    "Abd",
    "ab",
    "AB",
    "a-b",
    "a b",
    "ab ",
    "Kyiv street",
    "KYIV",
    "",
    " пробіл",
    "\\шлях",
};

// The plain LIKE supplies the expected rows, so a prefix can be added here without working out a
// result. Some, such as "zz", begin no address, and then both lists must be empty.
const QStringList kPrefixes = {
    "",       "к",       "К",          "кадастр", "КАДАСТРОВИЙ БЛОК",
    "ґ",      "Ґрунт",   "гумен",      "ї",       "ЇЖАК",
    "є",      "Є",       "мар'",       "МАР'ЯНА", "мар’",
    "о'б",    "об",      "3222486200", "322",     "3",
    "100%",   "100",     "1_",         "a_",      "ab",
    "AB",     "a-",      "a ",         "ab ",     "kyiv",
    "KYIV S", " ",       "\\",         "ЯЯЯ",     "zz",
    "'",      "%",       "_",          "я",       "е",
    "а",      "б\u0301", "\u0001",     "A",
};

// The condition is pasted into the statement and the binds fill its placeholders in order. Sorting
// by IKN gives both conditions the same row order, so their lists can be compared directly.
QStringList ikns(TestDb& t, const QString& condition, const QVariantList& binds) {
    QStringList r;
    for (const QVariant& v : t.column(QStringLiteral("Select IKN From Object Where ") + condition +
                                          QStringLiteral(" Order By IKN"),
                                      binds))
        r << v.toString();
    return r;
}
} // namespace

VLM_BOTH_BACKENDS(DialectPrefix, FindsWhatThePlainLikeFinds) {
    createObject(t);
    // The index is padded to three digits, so the ninth address gets "008". Text order then equals
    // list order, and a failing IKN leads straight to its address.
    for (int i = 0; i < kAddresses.size(); ++i)
        t.exec(QStringLiteral("Insert Into Object (IKN, Address) Values (?, ?)"),
               {QStringLiteral("%1").arg(i, 3, 10, QLatin1Char('0')), kAddresses[i]});
    // Both conditions are built once; from prefix to prefix only the bound values change.
    const QString prefix = t.d().prefixCondition(QStringLiteral("Address"));
    const QString like = t.d().likeCondition(QStringLiteral("Address"));
    for (const QString& p : kPrefixes) {
        // The reference result: LIKE takes a single pattern, while prefixValues below supplies
        // whatever binds the prefix condition needs.
        const QStringList expected = ikns(t, like, {SqlDialect::likePattern(p, SqlDialect::Match::Prefix)});
        EXPECT_EQ(ikns(t, prefix, t.d().prefixValues(p)), expected) << p.toStdString();
    }
    // A few results spelt out, so that both conditions cannot be wrong alike.
    const auto found = [&](const QString& p) { return ikns(t, prefix, t.d().prefixValues(p)).size(); };
    // Rows 000, 001 and 004 match, each in a different case; row 002, "кадастровий", is shorter
    // than the prefix.
    EXPECT_EQ(found("кадастровий блок"), 3);
    EXPECT_EQ(found("ґрунтова"), 3);
    EXPECT_EQ(found("ЇЖАК"), 3);
    EXPECT_EQ(found("мар'"), 2);
    // The percent sign is literal here: "100 площі" must stay out.
    EXPECT_EQ(found("100%"), 1);
    // Likewise "_" matches only itself, so "1_2" is found and "12" is not.
    EXPECT_EQ(found("1_"), 1);
    // An empty prefix leaves no row out, not even the one whose address is empty.
    EXPECT_EQ(found(""), kAddresses.size());
}

// SQLite seeks the address index instead of reading every parcel.
TEST(DbDialectPrefix, UsesTheColumnsIndex) {
    // Runs on SQLite alone, since the plan statement and the wording checked below belong to it.
    // The table can stay empty: the plan is examined, not the rows.
    auto t = TestDb::sqlite();
    createObject(*t);
    // The empty prefix must give a range with two bounds as well, or its plan would lack one of
    // the comparisons expected below.
    for (const QString& p : {QStringLiteral("Кадастр"), QStringLiteral("3222"), QString()}) {
        QSqlQuery q(t->db());
        ASSERT_TRUE(q.prepare(QStringLiteral("EXPLAIN QUERY PLAN Select IKN From Object Where ") +
                              t->d().prefixCondition(QStringLiteral("Address"))));
        for (const QVariant& v : t->d().prefixValues(p))
            q.addBindValue(v);
        ASSERT_TRUE(q.exec());
        // Column 3 of each plan row holds the readable detail text.
        QStringList lines;
        while (q.next())
            lines << q.value(3).toString();
        // Both bounds must appear in the index search; a full scan or a one-sided range fails.
        // Renaming the index or changing the comparisons means changing this text too.
        EXPECT_TRUE(
            lines.join('\n').contains(QStringLiteral("USING INDEX SE_Object_Adr (Address>? AND Address<?)")))
            << lines.join('\n').toStdString();
    }
}

// One table of patterns, each matched by both back ends alike.
VLM_BOTH_BACKENDS(DialectLike, PatternsMatchAlikeOnBothBackEnds) {
    struct Case {
        const char* pattern;
        const char* text;
        bool match;
    };
    // "%aab%" against "aaab" needs a retry: the match begun at the first "a" fails at the third
    // letter, and the one begun at the second succeeds. The emoji takes two UTF-16 units, yet a
    // single "_" must cover it.
    const Case cases[] = {
        {"%ІЗВ%", "Прізвище", true},
        {"%ізвище%", "ПРІЗВИЩЕ050000 ІМ'Я", true},
        {"%ґ%", "ҐРУНТ", true},
        {"%Ї%", "їжак", true},
        {"%є%", "ЄВА", true},
        {"%ё%", "ЁЛКА", true},
        {"%ў%", "Ў", true},
        {"кад%", "Кадастр", true},
        {"кад%", "Акадастр", false},
        {"%стр", "Кадастр", true},
        {"%стр", "Кадастра", false},
        {"к_д%", "КАД", true},
        {"к_д", "кд", false},
        {"%a%b%c%", "xAyBzC", true},
        {"%a%b%c%", "xAyCzB", false},
        {"%aab%", "aaab", true},
        {"", "", true},
        {"", "a", false},
        {"%", "", true},
        {"%%", "", true},
        {"_", "", false},
        {"_", "ї", true},
        {"100\\%", "100%", true},
        {"100\\%", "1000", false},
        {"%1\\_2%", "x1_2y", true},
        {"%1\\_2%", "x102y", false},
        {"%\\\\%", "a\\b", true},
        {"%\\\\%", "ab", false},
        {"%'%", "Мар'яна", true},
        {"%’%", "Мар'яна", false},
        {"MÜLLER", "müller", true},
        {"%ΣΊΣ%", "σίσυφος", true},
        {"%😀%", "a😀b", true},
        {"_b", "😀b", true},
    };
    for (const Case& c : cases) {
        // The Case expression turns the match into 1 or 0, so both back ends answer with a number.
        // The text is bound first and the pattern second.
        const QVariant got = t.value(QStringLiteral("Select Case When ? ") + t.d().likeOperator() +
                                         QStringLiteral(" ? ESCAPE '\\' Then 1 Else 0 End"),
                                     {QString::fromUtf8(c.text), QString::fromUtf8(c.pattern)});
        EXPECT_EQ(got.toInt() == 1, c.match) << c.pattern << " / " << c.text;
    }
    // A pattern changing from row to row is read anew for each row.
    EXPECT_EQ(t.column(QStringLiteral("Select x From (Select 'ab' As x, 'A%' As p Union All "
                                      "Select 'cd', 'A%' Union All Select 'cd', 'C_') q "
                                      "Where x ") +
                       t.d().likeOperator() + QStringLiteral(" p Order By x")),
              (QVariantList{QStringLiteral("ab"), QStringLiteral("cd")}));
}
