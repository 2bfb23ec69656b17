/*
 * Checks that SQL written in one dialect gives the same results on SQLite and PostgreSQL. The
 * first tests compare strings and values without a database: rewritten statements, quoted names,
 * LIKE patterns and dates. The later ones build tables from the schema definitions, add rows
 * through the dialect and read them back with queries, so rewriting, collation, key assignment and
 * value conversion are exercised together. The last test needs PostgreSQL and compares preparation
 * under a restricted login with preparation under the test database's own login.
 */
#include "BackEnds.h"

#include "data/Schema.h"
#include "data/SchemaDdl.h"
#include "data/ScriptRunner.h"

#include <QSqlDriver>
#include <QUuid>

namespace {
// Creates the named tables of the register from the built-in definitions.
void createTables(TestDb& t, const QStringList& names) {
    QSqlDatabase db = t.db();
    // Preparation comes before the first CREATE TABLE because createTable takes the resulting
    // options, which say whether the collation and the identity trigger can be used.
    const SchemaDdl::Options o = SchemaDdl::prepareDatabase(db, t.d());
    for (const QString& n : names) {
        const Schema::Table* table = Schema::table(n);
        // An unknown name throws and so fails the test at its cause. Tables earlier in the list
        // have already been created by then.
        if (!table)
            throw VlmError(QStringLiteral("no table ") + n);
        SchemaDdl::exec(db, SchemaDdl::createTable(*table, t.d(), o));
    }
}

// Returns what insertRow returns. Callers that need the key assigned by the database pass the key
// column's name; the others leave it empty and ignore the result.
QVariant insert(TestDb& t, const QString& table, const QStringList& cols, const QVariantList& values,
                const QString& key = QString()) {
    // QSqlDatabase is a handle, so this copy works on the same connection and within its open
    // transaction.
    QSqlDatabase db = t.db();
    return t.d().insertRow(db, table, cols, values, key);
}
} // namespace

TEST(SqlDialect, OldServerSqlIsRewrittenForEachBackEnd) {
    const SqlDialect& lite = SqlDialect::forKind(DbKind::SQLite);
    const SqlDialect& pg = SqlDialect::forKind(DbKind::PostgreSQL);
    struct Case {
        const char* in;
        const char* sqlite;
        const char* postgres;
    };
    // The pairs fix where a rewrite applies and where it must not. "= ANY (" becomes IN for SQLite
    // only, and dropping the equals sign leaves two spaces; "<> ANY" has no such equivalent and
    // stays. Order is quoted as a table but not in Order By, and Right as a column but not as a
    // function or a join. Text in literals and comments is untouched. Quoted names are lowered for
    // PostgreSQL because it folds unquoted names to lower case, and both spellings must reach one
    // table.
    const Case cases[] = {
        {"Update [Order] Set ID_IKN = '1' WHERE ID_Order = ANY (Select ID_Order From OrderLnk Where ID_Code "
         "= 5)",
         "Update \"Order\" Set ID_IKN = '1' WHERE ID_Order  IN (Select ID_Order From OrderLnk Where ID_Code "
         "= 5)",
         "Update \"order\" Set ID_IKN = '1' WHERE ID_Order = ANY (Select ID_Order From OrderLnk Where "
         "ID_Code = 5)"},
        {"Select * From dbo.Polygon Where [ID_Object] = 3", "Select * From Polygon Where \"ID_Object\" = 3",
         "Select * From Polygon Where \"id_object\" = 3"},
        {"Select * From \"ORDER\" Order By DateTake", "Select * From \"ORDER\" Order By DateTake",
         "Select * From \"order\" Order By DateTake"},
        {"Select * From Order Where Address Like '%[x]%' -- [Order]",
         "Select * From \"Order\" Where Address Like '%[x]%' -- [Order]",
         "Select * From \"order\" Where Address ILIKE '%[x]%' -- [Order]"},
        {"Select XMin, O.XMax From Object O Where Ok Not Like 'ю'",
         "Select XMin, O.XMax From Object O Where Ok Not Like 'ю'",
         "Select \"XMin\", O.\"XMax\" From Object O Where Ok Not ILIKE 'ю'"},
        {"Select Right, Right(Name, 2) From UserDoc Right Join X On 1 = 1",
         "Select \"Right\", Right(Name, 2) From UserDoc Right Join X On 1 = 1",
         "Select \"right\", Right(Name, 2) From UserDoc Right Join X On 1 = 1"},
        {"Select 1 From T Where A <> ANY (Select B From U)",
         "Select 1 From T Where A <> ANY (Select B From U)",
         "Select 1 From T Where A <> ANY (Select B From U)"},
        {"Insert Into [dbo].[Order] (Number) Values (1)", "Insert Into \"Order\" (Number) Values (1)",
         "Insert Into \"order\" (Number) Values (1)"},
        // The register's collation is the columns' own on PostgreSQL.
        {"Select (RTrim(A, '0') || 'x') COLLATE vlm_uk As K From T Order By B Collate VLM_UK",
         "Select (RTrim(A, '0') || 'x') COLLATE vlm_uk As K From T Order By B Collate VLM_UK",
         "Select (RTrim(A, '0') || 'x')  As K From T Order By B "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.in);
        EXPECT_EQ(lite.adaptSql(QString::fromUtf8(c.in)), QString::fromUtf8(c.sqlite));
        EXPECT_EQ(pg.adaptSql(QString::fromUtf8(c.in)), QString::fromUtf8(c.postgres));
    }
    // The dbo. prefix is dropped before quoting. xmin is the exception to lowering: PostgreSQL has
    // a system column of that name on its tables, so the register's column is kept apart as
    // "XMin", however the caller spells it.
    EXPECT_EQ(pg.quoteIdentifier(QStringLiteral("dbo.TypeLitera")), QStringLiteral("\"typelitera\""));
    EXPECT_EQ(pg.quoteIdentifier(QStringLiteral("xmin")), QStringLiteral("\"XMin\""));
    EXPECT_EQ(lite.quoteIdentifier(QStringLiteral("[Order]")), QStringLiteral("\"Order\""));
    EXPECT_TRUE(SqlDialect::isReservedWord(QStringLiteral("ORDER")));
    EXPECT_TRUE(SqlDialect::isReservedWord(QStringLiteral("Right")));
    EXPECT_FALSE(SqlDialect::isReservedWord(QStringLiteral("Polygon")));
}

TEST(SqlDialect, LikePatternsEscapeTheUsersText) {
    using M = SqlDialect::Match;
    // The user's %, _ and backslash are escaped first, and only then does the match kind add its
    // own wildcards, which therefore stay active.
    EXPECT_EQ(SqlDialect::likePattern(QStringLiteral("50%_a\\b"), M::Exact),
              QStringLiteral("50\\%\\_a\\\\b"));
    EXPECT_EQ(SqlDialect::likePattern(QStringLiteral("Кад"), M::Prefix), QStringLiteral("Кад%"));
    EXPECT_EQ(SqlDialect::likePattern(QStringLiteral("блок"), M::Contains), QStringLiteral("%блок%"));
    // The ESCAPE character has to be the one likePattern writes, otherwise its backslashes would
    // be matched as text. The condition takes the pattern as a bound value.
    EXPECT_EQ(SqlDialect::forKind(DbKind::PostgreSQL).likeCondition(QStringLiteral("\"address\"")),
              QStringLiteral("\"address\" ILIKE ? ESCAPE '\\'"));
}

TEST(SqlDialect, DatesReadBackFromEitherForm) {
    const QDateTime want(QDate(2024, 2, 29), QTime(13, 5, 7));
    // The same moment may arrive as text with a space or a T, with milliseconds, or as a QDateTime
    // from the driver.
    for (const QVariant& v :
         {QVariant(QStringLiteral("2024-02-29 13:05:07")), QVariant(QStringLiteral("2024-02-29T13:05:07")),
          QVariant(QStringLiteral("2024-02-29T13:05:07.000")), QVariant(want)})
        EXPECT_EQ(SqlDialect::dateFromDb(v), want) << v.toString().toStdString();
    // Text without a time reads as midnight, and a null gives an invalid date instead of some
    // default day.
    EXPECT_EQ(SqlDialect::dateFromDb(QStringLiteral("2024-02-29")),
              QDateTime(QDate(2024, 2, 29), QTime(0, 0)));
    EXPECT_FALSE(SqlDialect::dateFromDb(QVariant()).isValid());
    // A plain date is written with its midnight time, so stored texts have one width and compare
    // in date order.
    EXPECT_EQ(SqlDialect::forKind(DbKind::SQLite).dateValue(QDate(2024, 1, 2)).toString(),
              QStringLiteral("2024-01-02 00:00:00"));
}

// "кадастровый блок%" finds "Кадастровый блок 1" on both back ends, with
// Ukrainian letters folded too and the user's "%" taken literally.
VLM_BOTH_BACKENDS(Dialect, CyrillicLikeIsCaseInsensitive) {
    createTables(t, {QStringLiteral("Object")});
    const QStringList cols = {QStringLiteral("IKN"), QStringLiteral("Address")};
    // Rows 2 and 3 differ in letter case and in "100%" against "1000", which lets the later
    // searches tell folding from escaping.
    insert(t, QStringLiteral("Object"), cols, {QStringLiteral("1"), QStringLiteral("Кадастровый блок 1")});
    insert(t, QStringLiteral("Object"), cols,
           {QStringLiteral("2"), QStringLiteral("ҐРУНТОВА ЇЖАКІВ, 100% площі")});
    insert(t, QStringLiteral("Object"), cols,
           {QStringLiteral("3"), QStringLiteral("ґрунтова їжаків, 1000 м")});
    insert(t, QStringLiteral("Object"), cols, {QStringLiteral("4"), QStringLiteral("Kyiv street")});
    const QString ikn = QStringLiteral("Select IKN From Object Where ");
    // These patterns are written straight into the SQL, so % and _ act as wildcards here: the
    // underscore stands for the 1. SQLite's built-in LIKE folds only ASCII letters, so Cyrillic
    // matches need more than its default.
    EXPECT_EQ(t.column(ikn + QStringLiteral("Address Like 'кадастровый блок%'")),
              QVariantList{QStringLiteral("1")});
    EXPECT_EQ(t.column(ikn + QStringLiteral("Address Like 'КАДАСТРОВЫЙ БЛОК _'")),
              QVariantList{QStringLiteral("1")});
    EXPECT_EQ(t.column(ikn + QStringLiteral("Address Like '%KYIV%'")), QVariantList{QStringLiteral("4")});
    const QString bound =
        ikn + t.d().likeCondition(QStringLiteral("Address")) + QStringLiteral(" Order By IKN");
    EXPECT_EQ(t.column(bound, {SqlDialect::likePattern(QStringLiteral("ґрунтова ЇЖАКІВ"),
                                                       SqlDialect::Match::Prefix)}),
              (QVariantList{QStringLiteral("2"), QStringLiteral("3")}));
    // The pattern becomes %100\%%, which finds "100% площі" only. Without the escape it would also
    // find "1000 м".
    EXPECT_EQ(t.column(bound, {SqlDialect::likePattern(QStringLiteral("100%"), SqlDialect::Match::Contains)}),
              QVariantList{QStringLiteral("2")});
    // An unescaped underscore would match the space in "блок 1", so the empty result proves it is
    // taken literally.
    EXPECT_EQ(
        t.column(bound, {SqlDialect::likePattern(QStringLiteral("блок_1"), SqlDialect::Match::Contains)}),
        QVariantList{});
    // LIKE NULL yields null, which selects no row and must not raise an error.
    EXPECT_TRUE(t.column(ikn + QStringLiteral("Address Like NULL")).isEmpty());
}

VLM_BOTH_BACKENDS(Dialect, NamesSortInUkrainianOrder) {
    createTables(t, {QStringLiteral("People")});
    // Plain code point order would fail here: Є, І and Ї come before А in Unicode and Ґ comes
    // after Я. The pair "Ґудзь", "ґуля" also shows that case does not separate names.
    const QStringList sorted = {"Абрамов", "Гуменюк", "Ґудзь",    "ґуля", "Дмитренко", "Ельчин",  "Євтушенко",
                                "Жук",     "Иванів",  "Іваненко", "Їжак", "Йосипенко", "Яковенко"};
    QStringList shuffled = sorted;
    // Reversing and then swapping two names makes the insertion order neither ascending nor
    // descending, so the result cannot come from the order of the rows.
    std::reverse(shuffled.begin(), shuffled.end());
    std::swap(shuffled[2], shuffled[7]);
    for (const QString& name : shuffled)
        insert(t, QStringLiteral("People"), {QStringLiteral("Family")}, {name});
    QStringList got;
    for (const QVariant& v : t.column(QStringLiteral("Select Family From People Order By Family")))
        got << v.toString();
    EXPECT_EQ(got, sorted);
    // the collation keeps equality exact
    EXPECT_EQ(t.value(QStringLiteral("Select Count(*) From People Where Family = 'ґуля'")).toInt(), 1);
    EXPECT_EQ(t.value(QStringLiteral("Select Count(*) From People Where Family = 'Ґуля'")).toInt(), 0);
}

// Keys assigned by the database come back from the insert; rows written with
// keys of their own do not make a later assigned key collide.
VLM_BOTH_BACKENDS(Dialect, IdentityKeysComeBackAndStayAheadOfExplicitKeys) {
    createTables(t, {QStringLiteral("TypeRole"), QStringLiteral("Object")});
    const QVariant a = insert(t, QStringLiteral("Object"), {QStringLiteral("IKN"), QStringLiteral("Address")},
                              {QStringLiteral("1"), QStringLiteral("a")}, QStringLiteral("ID_Object"));
    const QVariant b = insert(t, QStringLiteral("Object"), {QStringLiteral("IKN"), QStringLiteral("Address")},
                              {QStringLiteral("2"), QStringLiteral("b")}, QStringLiteral("ID_Object"));
    EXPECT_EQ(a.toInt(), 1);
    EXPECT_EQ(b.toInt(), 2);
    // The explicit keys go in through a script and not through insertRow, so the counter has to
    // follow rows written by plain SQL too. After 21 and 60 the next key is 61.
    ScriptRunner(t.db(), t.d())
        .run(QStringLiteral("Insert Into \"TypeRole\" (\"ID_TypeRole\", \"Name\") Values (21, 'x');\n"
                            "Insert Into \"TypeRole\" (\"ID_TypeRole\", \"Name\") Values (60, 'y');"),
             QStringLiteral("rights"));
    EXPECT_EQ(insert(t, QStringLiteral("TypeRole"), {QStringLiteral("Name")}, {QStringLiteral("z")},
                     QStringLiteral("ID_TypeRole"))
                  .toInt(),
              61);
    // A deleted highest key is not handed out again: with 61 gone, the next is 62 and not 61. This
    // insert names no columns, so it also covers a row made wholly of defaults.
    t.exec(QStringLiteral("Delete From TypeRole Where ID_TypeRole = 61"));
    EXPECT_EQ(insert(t, QStringLiteral("TypeRole"), {}, {}, QStringLiteral("ID_TypeRole")).toInt(), 62);
}

// The next program-assigned key is computed under a lock that keeps other
// workstations from reading the same maximum before the row is posted.
VLM_BOTH_BACKENDS(Dialect, NextKeyLocksOutOtherWriters) {
    createTables(t, {QStringLiteral("Country")});
    QSqlDatabase db = t.db();
    // An empty table starts at 1; once 804 is stored, the next key is 805.
    EXPECT_EQ(t.d().nextKey(db, QStringLiteral("Country"), QStringLiteral("ID_Country")), 1);
    insert(t, QStringLiteral("Country"), {QStringLiteral("ID_Country")}, {804});
    // The lock lasts only as long as the transaction, so it must be open before nextKey and still
    // open while the second connection looks.
    ASSERT_TRUE(db.transaction());
    EXPECT_EQ(t.d().nextKey(db, QStringLiteral("Country"), QStringLiteral("ID_Country")), 805);
    DbConnection other;
    if (t.isPg()) {
        other.open(t.conn.target(), t.pg->user(), QString());
        QSqlQuery q(other.database());
        // ShareRowExclusiveLock conflicts with itself and with the lock that writers take, but
        // lets plain reads through. The relation name is lower case because that is how it is
        // stored.
        ASSERT_TRUE(q.exec(QStringLiteral("SELECT mode FROM pg_locks l JOIN pg_class c ON c.oid = l.relation "
                                          "WHERE c.relname = 'country' AND l.granted")));
        QStringList modes;
        while (q.next())
            modes << q.value(0).toString();
        EXPECT_TRUE(modes.contains(QStringLiteral("ShareRowExclusiveLock"))) << modes.join(',').toStdString();
    } else {
        QSqlDatabase o = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("other-writer"));
        o.setDatabaseName(t.conn.target().sqliteFile);
        // With no busy timeout the second writer fails at once instead of waiting for a lock that
        // this same thread holds.
        o.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=0"));
        ASSERT_TRUE(o.open());
        {
            // The inner scope destroys the query before the connection closes. The handle is then
            // reset too, since Qt expects no query or handle to be in use when removeDatabase is
            // called.
            QSqlQuery q(o);
            EXPECT_FALSE(q.exec(QStringLiteral("BEGIN IMMEDIATE")));
        }
        o.close();
        o = QSqlDatabase();
        QSqlDatabase::removeDatabase(QStringLiteral("other-writer"));
    }
    db.rollback();
}

VLM_BOTH_BACKENDS(Dialect, DatesBooleansAndBlobsRoundTrip) {
    createTables(t, {QStringLiteral("Object"), QStringLiteral("ObjShp")});
    const QStringList cols = {QStringLiteral("IKN"),     QStringLiteral("Address"),
                              QStringLiteral("DateTax"), QStringLiteral("Area_Show"),
                              QStringLiteral("XMin"),    QStringLiteral("Note")};
    insert(t, QStringLiteral("Object"), cols,
           {QStringLiteral("1"), QStringLiteral("a"), t.d().dateValue(QDate(2023, 12, 31)),
            SqlDialect::boolValue(true), 12.5, QStringLiteral("Довгий текст")});
    // The second row carries a time of day, false and two nulls, against midnight, true and filled
    // values in the first.
    insert(t, QStringLiteral("Object"), cols,
           {QStringLiteral("2"), QStringLiteral("b"),
            t.d().dateValue(QDateTime(QDate(2024, 1, 1), QTime(9, 30))), SqlDialect::boolValue(false),
            QVariant(), QVariant()});
    EXPECT_EQ(SqlDialect::dateFromDb(t.value(QStringLiteral("Select DateTax From Object Where IKN = '1'"))),
              QDateTime(QDate(2023, 12, 31), QTime(0, 0)));
    EXPECT_EQ(SqlDialect::dateFromDb(t.value(QStringLiteral("Select DateTax From Object Where IKN = '2'"))),
              QDateTime(QDate(2024, 1, 1), QTime(9, 30)));
    // Midnight of 2024-01-01 lies after row 1 and before row 2 at 09:30, so only row 1 is earlier.
    EXPECT_EQ(t.column(QStringLiteral("Select IKN From Object Where DateTax < ?"),
                       {t.d().dateValue(QDate(2024, 1, 1))}),
              QVariantList{QStringLiteral("1")});
    // A boolean can enter a query as literal text or as a bound value, and both forms have to
    // match what insert stored.
    EXPECT_EQ(t.column(QStringLiteral("Select IKN From Object Where Area_Show = ") + t.d().boolLiteral(true)),
              QVariantList{QStringLiteral("1")});
    EXPECT_EQ(t.column(QStringLiteral("Select IKN From Object Where Area_Show = ?"),
                       {SqlDialect::boolValue(false)}),
              QVariantList{QStringLiteral("2")});
    EXPECT_TRUE(t.value(QStringLiteral("Select Area_Show From Object Where IKN = '1'")).toBool());
    // XMin is the register's column, not PostgreSQL's hidden one
    EXPECT_DOUBLE_EQ(t.value(QStringLiteral("Select XMin From Object Where IKN = '1'")).toDouble(), 12.5);
    EXPECT_EQ(t.value(QStringLiteral("Select Note From Object Where IKN = '1'")).toString(),
              QStringLiteral("Довгий текст"));
    // The length is given explicitly because the data begins with a zero byte: 5 bytes and the 7
    // letters make 12. A path that treated it as a C string would cut it short.
    QByteArray blob("\x00\x01\x02\xff\x00polygon", 12);
    insert(t, QStringLiteral("ObjShp"), {QStringLiteral("ID_Object"), QStringLiteral("Polygon")},
           {1, SqlDialect::blobValue(blob)});
    EXPECT_EQ(t.value(QStringLiteral("Select Polygon From ObjShp")).toByteArray(), blob);
}

VLM_BOTH_BACKENDS(Dialect, ReservedNamesWorkThroughTheRewrite) {
    createTables(t, {QStringLiteral("Order"), QStringLiteral("UserDoc")});
    // Brackets, an unquoted name after dbo. and a quoted "ORDER" must all reach the one table, so
    // the value updated here is read back under the third spelling.
    t.exec(QStringLiteral("Insert Into [Order] (Number, ID_IKN) Values (7, '12345')"));
    t.exec(QStringLiteral("Update dbo.Order Set ID_IKN = '54321' Where Number = 7"));
    EXPECT_EQ(t.value(QStringLiteral("Select ID_IKN From \"ORDER\" Where Number = 7")).toString(),
              QStringLiteral("54321"));
    t.exec(
        QStringLiteral("Insert Into UserDoc (ID_User, DateFirst, Right) Values (1, '2020-01-01', 'право')"));
    EXPECT_EQ(t.value(QStringLiteral("Select Right From UserDoc")).toString(), QStringLiteral("право"));
}

// A login that may not create the collation or the trigger function gets
// plain text columns and no trigger, and its open transaction stays usable.
TEST(PgDialect, RefusedPreparationLeavesTheTransactionUsable) {
    VLM_REQUIRE_PG();
    auto t = TestDb::postgres();
    // PostgreSQL roles belong to the whole server and not to one database, so a random suffix
    // keeps runs from colliding.
    const QString role = QStringLiteral("vlm_t_") + QUuid::createUuid().toString(QUuid::Id128).left(12);
    QSqlQuery admin(t->db());
    ASSERT_TRUE(admin.exec(QStringLiteral("CREATE ROLE %1 LOGIN").arg(role)));
    {
        DbConnection plain;
        plain.open(t->conn.target(), role, QString());
        QSqlDatabase db = plain.database();
        ASSERT_TRUE(db.transaction());
        const SchemaDdl::Options o = SchemaDdl::prepareDatabase(db, plain.dialect());
        EXPECT_FALSE(o.collate);
        EXPECT_FALSE(o.identityTrigger);
        QSqlQuery q(db);
        // In PostgreSQL a failed statement makes the transaction refuse all further ones until it
        // is rolled back. This query succeeds only if the refused attempts were contained.
        EXPECT_TRUE(q.exec(QStringLiteral("SELECT 1")));
        db.rollback();
    }
    EXPECT_TRUE(admin.exec(QStringLiteral("DROP ROLE %1").arg(role)));
    // The same preparation under the database's own login gets both features, so the refusals
    // above come from the role's rights and not from the server.
    QSqlDatabase db = t->db();
    const SchemaDdl::Options ok = SchemaDdl::prepareDatabase(db, t->d());
    EXPECT_TRUE(ok.collate);
    EXPECT_TRUE(ok.identityTrigger);
}
