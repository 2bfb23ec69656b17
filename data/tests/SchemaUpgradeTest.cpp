/*
 * Tests how script text is split and parsed, and how SchemaUpgrade brings an existing database up
 * to date. Most database tests follow one pattern: build an old or damaged state, run one upgrade
 * step, then check both the structure and the rows that were there before. Old states are made
 * with raw in the back end's own SQL, with ScriptRunner, or by damaging a schema from
 * CreateWholeSchema. Scripts written into the test's working folder compete with the shipped ones,
 * so the order of the files and of the VLM_RESOURCES changes is part of each test.
 */
#include "BackEnds.h"

#include "data/Schema.h"
#include "data/SchemaDdl.h"
#include "data/SchemaUpgrade.h"
#include "data/ScriptRunner.h"

#include "platform/system/AppPaths.h"

#include <QDir>
#include <QFile>

namespace {
// Creates the parent folders and replaces an existing file; the text is written as UTF-8, and the
// file is closed when f goes out of scope, so a script can be run right after the call. A failed
// open ends only this helper: the assertion returns from here and the calling test goes on.
void writeFile(const QString& path, const QString& text) {
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(text.toUtf8());
}

// Runs SQL text of this back end as it stands.
void raw(TestDb& t, const QString& sqlite, const QString& postgres) {
    // Goes straight to the driver, past ScriptRunner, so a test can create types and spellings
    // that the program's own scripts would not accept. Each caller gives both texts, since the
    // type names of the two back ends differ.
    QSqlQuery q(t.db());
    const QString sql = t.isPg() ? postgres : sqlite;
    // Throwing ends the calling test at once, with the statement in the message, so no check runs
    // on a half-built state.
    if (!q.exec(sql))
        throw VlmError(sql + QStringLiteral(": ") + q.lastError().text());
}

// Shorthand for a column definition; a width matters only for VarChar, hence the default of 0.
Schema::Column column(const QString& name, SqlType type, int width = 0, bool required = false) {
    Schema::Column c;
    c.name = name;
    c.type = type;
    c.width = width;
    c.required = required;
    return c;
}

// Lets a test change a column to an older type in one call. It holds a reference, so it must not
// outlive the TestDb.
struct Alter {
    TestDb& t;
    void operator()(const QString& table, const Schema::Column& c) {
        // A QSqlDatabase is a handle: the copy works on the same connection as the test.
        QSqlDatabase db = t.db();
        SchemaDdl::alterColumn(db, t.d(), table, c);
    }
};
} // namespace

// Three things must not split: a semicolon in a comment, one in a string, and the word GO inside
// quotes. A line with nothing but GO does split, whatever its case or surrounding blanks. The
// doubled ";;" and the "go" line after it yield no empty statements, which is why exactly four
// remain. The last one is returned although nothing ends it.
TEST(ScriptRunner, SplitsAtSemicolonsAndGoLinesOnly) {
    const QString script = QStringLiteral("-- a comment; not a split\n"
                                          "Insert Into T (A) Values ('x;y');\n"
                                          "Insert Into T (A) Values (\"go\")\n"
                                          "GO\n"
                                          "/* ; */ Update T Set A = 'GO' Where B = 1 ;;\n"
                                          "  go  \n"
                                          "Select 1");
    const QStringList s = ScriptRunner::split(script);
    ASSERT_EQ(s.size(), 4);
    // A leading comment stays with the statement that follows it, while the closing semicolon is
    // cut off.
    EXPECT_EQ(s[0], QStringLiteral("-- a comment; not a split\nInsert Into T (A) Values ('x;y')"));
    EXPECT_EQ(s[1], QStringLiteral("Insert Into T (A) Values (\"go\")"));
    EXPECT_EQ(s[2], QStringLiteral("/* ; */ Update T Set A = 'GO' Where B = 1"));
    EXPECT_EQ(s[3], QStringLiteral("Select 1"));
}

TEST(ScriptRunner, ReadsTheOldServersCreateTable) {
    // Starts as true so that the false expected below proves the parser sets the flag itself; this
    // text has no If Not Exists.
    bool ine = true;
    const auto t = ScriptRunner::parseCreateTable(
        QStringLiteral("CREATE TABLE [dbo].[Visit] (\n"
                       " [ID_Visit] [int] IDENTITY (1, 1) NOT NULL ,\n"
                       " [ID_Order] Int NULL, [Note] varchar (250) COLLATE Cyrillic_General_CI_AS NULL,\n"
                       " DateInput DateTime,\n"
                       " CONSTRAINT [PR_Visit] PRIMARY KEY CLUSTERED ([ID_Visit])\n"
                       ") ON [PRIMARY]"),
        &ine);
    ASSERT_TRUE(t.has_value());
    EXPECT_FALSE(ine);
    EXPECT_EQ(t->name, QStringLiteral("Visit"));
    EXPECT_EQ(t->keyKind, Schema::KeyKind::Identity);
    EXPECT_EQ(t->key, QStringList{QStringLiteral("ID_Visit")});
    // PR_Visit follows the PR_<table> pattern, so the parser reports no separate name for the key.
    EXPECT_TRUE(t->primaryKeyName.isEmpty());
    // Four columns, as the constraint is not counted as one; the collation after Note and the
    // trailing "ON [PRIMARY]" are read past without an error.
    ASSERT_EQ(t->columns.size(), 4);
    EXPECT_EQ(t->columns[2].type, SqlType::VarChar);
    EXPECT_EQ(t->columns[2].width, 250);
    EXPECT_EQ(t->columns[3].type, SqlType::DateTime);
    // Another kind of statement gives an empty result, which lets a caller run it in some other
    // way. A Create Table that cannot be understood throws instead, so nothing in it is dropped
    // unnoticed.
    EXPECT_FALSE(ScriptRunner::parseCreateTable(QStringLiteral("Create Index X On T (A)")).has_value());
    // In turn: a type that is not supported, a default value, a varchar without a width, a
    // constraint other than the primary key, and unknown text after the closing bracket.
    for (const char* bad :
         {"Create Table T (A money)", "Create Table T (A Int Default 0)", "Create Table T (A VarChar)",
          "Create Table T (A Int, Constraint C Unique (A))", "Create Table T (A Int) With X"}) {
        EXPECT_THROW(ScriptRunner::parseCreateTable(QString::fromLatin1(bad)), VlmError) << bad;
    }
}

// An image column of any length passes, varbinary (or any other type) fails
// and its script converts it keeping the rows.
VLM_BOTH_BACKENDS(Upgrade, ImageProbeAndItsScript) {
    SchemaUpgrade u(t.conn);
    // A table that does not exist answers false and raises no error.
    EXPECT_FALSE(
        u.ColumnHasType(QStringLiteral("ObjShp"), QStringLiteral("Polygon"), 0, QStringLiteral("image")));
    // SQLite accepts any type name, even image with a length; on PostgreSQL bytea plays the part
    // of image. The expected width of 0 turns the length check off.
    raw(t, QStringLiteral("CREATE TABLE ObjShp (ID_Object int NOT NULL, Polygon image(100))"),
        QStringLiteral("CREATE TABLE objshp (id_object int NOT NULL, polygon bytea)"));
    EXPECT_TRUE(
        u.ColumnHasType(QStringLiteral("ObjShp"), QStringLiteral("Polygon"), 0, QStringLiteral("image")));
    // Unlike table and column names, the type name is compared with its case: "Image" does not
    // match.
    EXPECT_FALSE(
        u.ColumnHasType(QStringLiteral("ObjShp"), QStringLiteral("Polygon"), 0, QStringLiteral("Image")));
    raw(t, QStringLiteral("DROP TABLE ObjShp"), QStringLiteral("DROP TABLE objshp"));
    // PostgreSQL has no varbinary, so there a text column serves as the wrong type.
    raw(t, QStringLiteral("CREATE TABLE ObjShp (ID_Object int NOT NULL, Polygon varbinary(100))"),
        QStringLiteral("CREATE TABLE objshp (id_object int NOT NULL, polygon text)"));
    raw(t, QStringLiteral("INSERT INTO ObjShp VALUES (7, 'abc')"),
        QStringLiteral("INSERT INTO objshp VALUES (7, 'abc')"));
    EXPECT_FALSE(
        u.ColumnHasType(QStringLiteral("ObjShp"), QStringLiteral("Polygon"), 0, QStringLiteral("image")));
    u.RunUpdateScript(QStringLiteral("Update6006.Sql"));
    EXPECT_TRUE(
        u.ColumnHasType(QStringLiteral("ObjShp"), QStringLiteral("Polygon"), 0, QStringLiteral("image")));
    // Read as bytes, because the value has moved from the old column type into a binary one and
    // must come through unchanged.
    EXPECT_EQ(t.value(QStringLiteral("Select Polygon From ObjShp Where ID_Object = 7")).toByteArray(),
              QByteArray("abc"));
}

VLM_BOTH_BACKENDS(Upgrade, WidthProbe) {
    SchemaUpgrade u(t.conn);
    struct Case {
        const char* sqlite;
        const char* postgres;
        bool passes;
    };
    // The probe for 250 passes when the type is varchar and the width is at least 250. So 200
    // fails and 255 passes, while nvarchar(255) and char(255) are wide enough but of the wrong
    // type, and text is not varchar at all.
    const Case cases[] = {
        {"varchar(200)", "varchar(200)", false},
        {"varchar(250)", "varchar(250)", true},
        {"varchar(255)", "varchar(255)", true},
        {"nvarchar(255)", "char(255)", false},
        {"text", "text", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.sqlite);
        raw(t,
            QStringLiteral("CREATE TABLE Decision (ID_Decision int, Name %1)").arg(QLatin1String(c.sqlite)),
            QStringLiteral("CREATE TABLE decision (id_decision int, name %1)")
                .arg(QLatin1String(c.postgres)));
        EXPECT_EQ(u.ColumnHasType(QStringLiteral("Decision"), QStringLiteral("Name"), 250,
                                  QStringLiteral("varchar")),
                  c.passes);
        EXPECT_TRUE(u.ColumnExists(QStringLiteral("decision"), QStringLiteral("NAME")));
        // The underscore is a wildcard in SQL's Like: a probe built on an unescaped pattern would
        // find Name here.
        EXPECT_FALSE(u.ColumnExists(QStringLiteral("Decision"), QStringLiteral("Nam_")));
        // The next case creates the same table again, so this one has to go first.
        raw(t, QStringLiteral("DROP TABLE Decision"), QStringLiteral("DROP TABLE decision"));
    }
}

VLM_BOTH_BACKENDS(Upgrade, IndexProbeIgnoresCase) {
    SchemaUpgrade u(t.conn);
    // Only the PostgreSQL text names its key constraint; the SQLite key has no name. The last
    // check of this test depends on that difference.
    raw(t, QStringLiteral("CREATE TABLE Object (ID_Object int PRIMARY KEY, IKN varchar(30))"),
        QStringLiteral(
            "CREATE TABLE object (id_object int CONSTRAINT \"PR_OBJECT\" PRIMARY KEY, ikn varchar(30))"));
    EXPECT_FALSE(u.IndexExists(QStringLiteral("Object"), QStringLiteral("SE_Object_IKN")));
    // Created in lower case on one back end and in quoted upper case on the other, so neither
    // agrees with the spelling the probe is given.
    raw(t, QStringLiteral("CREATE INDEX se_object_ikn ON Object (IKN)"),
        QStringLiteral("CREATE INDEX \"SE_OBJECT_IKN\" ON object (ikn)"));
    EXPECT_TRUE(u.IndexExists(QStringLiteral("Object"), QStringLiteral("SE_Object_IKN")));
    EXPECT_TRUE(u.IndexExists(QStringLiteral("dbo.Object"), QStringLiteral("se_object_IKN")));
    EXPECT_FALSE(u.IndexExists(QStringLiteral("Object"), QStringLiteral("SE_Object_Adr")));
    // An index name that exists on another table must not count, and an unknown table is no error.
    EXPECT_FALSE(u.IndexExists(QStringLiteral("NoTable"), QStringLiteral("SE_Object_IKN")));
    // the primary key counts under its constraint's name
    EXPECT_EQ(u.IndexExists(QStringLiteral("Object"), QStringLiteral("PR_Object")), t.isPg());
}

// Working folder, then "Sql", then "Sql\Table"; the working folder's copy wins
// over the shipped one; a missing script is skipped without a word.
VLM_BOTH_BACKENDS(Upgrade, ScriptLookUpOrder) {
    SchemaUpgrade u(t.conn);
    t.exec(QStringLiteral("Create Table Probe (Origin varchar(20))"));
    // Each copy of a script inserts a word for the folder it lies in, so the rows of Probe tell
    // which copies ran.
    const QString insert = QStringLiteral("Insert Into \"Probe\" (\"Origin\") Values ('%1');\n");
    // Update6031.Sql now exists in the working folder, in its "Sql" folder and among the shipped
    // scripts; only the first may run. Update6098 and Update6099 each exist in one of the later
    // folders only, which shows that the search goes on to them.
    writeFile(t.env.path(QStringLiteral("Update6031.Sql")), insert.arg(QStringLiteral("work")));
    writeFile(t.env.path(QStringLiteral("Sql/Update6031.Sql")), insert.arg(QStringLiteral("work-sql")));
    writeFile(t.env.path(QStringLiteral("Sql/Table/Update6099.Sql")),
              insert.arg(QStringLiteral("work-table")));
    writeFile(t.env.path(QStringLiteral("Sql/Update6098.Sql")), insert.arg(QStringLiteral("work-sql")));
    EXPECT_EQ(SchemaUpgrade::FindUpdateScript(QStringLiteral("Update6031.Sql")),
              t.env.path(QStringLiteral("Update6031.Sql")));
    u.RunUpdateScript(QStringLiteral("Update6031.Sql"));
    u.RunUpdateScript(QStringLiteral("Update6098.Sql"));
    u.RunUpdateScript(QStringLiteral("Update6099.Sql"));
    u.RunUpdateScript(QStringLiteral("Update6097.Sql")); // nowhere
    // A full path to a file that does not exist is skipped in the same way as a script found
    // nowhere.
    u.RunSqlScript(t.env.path(QStringLiteral("Sql/Missing.Sql")));
    QStringList origins;
    for (const QVariant& v : t.column(QStringLiteral("Select Origin From Probe")))
        origins << v.toString();
    // Five calls, three rows: the two calls without a file add nothing, and Update6031 ran from
    // one place only.
    EXPECT_EQ(origins, (QStringList{QStringLiteral("work"), QStringLiteral("work-sql"),
                                    QStringLiteral("work-table")}));
    // the shipped copy when the working folder has none
    QFile::remove(t.env.path(QStringLiteral("Update6031.Sql")));
    // Both working copies have to go, since the one in "Sql" would still win over the shipped
    // script.
    QFile::remove(t.env.path(QStringLiteral("Sql/Update6031.Sql")));
    EXPECT_TRUE(SchemaUpgrade::FindUpdateScript(QStringLiteral("Update6031.Sql"))
                    .startsWith(AppPaths::resourceFolder()));
    // When nothing is found the result is not empty but the path of the last place tried, so a
    // caller must still test whether the file exists.
    EXPECT_TRUE(SchemaUpgrade::FindUpdateScript(QStringLiteral("Update6097.Sql"))
                    .endsWith(QStringLiteral("/Sql/Table/Update6097.Sql")));
}

// A failing script leaves nothing behind and names itself.
VLM_BOTH_BACKENDS(Upgrade, FailingScriptRollsBackWhole) {
    SchemaUpgrade u(t.conn);
    t.exec(QStringLiteral("Create Table Kept (A int)"));
    const QString path = t.env.path(QStringLiteral("Bad.Sql"));
    // The first four statements are valid and change both structure and rows; the fifth fails on a
    // table that does not exist. Everything before it has to be undone, including the new table
    // and the added column.
    writeFile(path, QStringLiteral("Create Table \"Partial\" (\"A\" Int);\n"
                                   "Insert Into \"Partial\" (\"A\") Values (1);\n"
                                   "Insert Into \"Kept\" (\"A\") Values (1);\n"
                                   "Alter Table \"Kept\" Add \"B\" VarChar(10);\n"
                                   "Insert Into \"NoSuchTable\" Values (1);\n"));
    try {
        u.RunSqlScript(path);
        FAIL() << "the script ran";
    } catch (const VlmError& e) {
        // The message has to name the script's path and the table at fault; case is ignored for
        // the table, as a back end may report it in lower case.
        EXPECT_TRUE(e.message().contains(path)) << e.message().toStdString();
        EXPECT_TRUE(e.message().contains(QStringLiteral("NoSuchTable"), Qt::CaseInsensitive))
            << e.message().toStdString();
    }
    // The rollback can cover Create Table and Alter Table because both SQLite and PostgreSQL run
    // them inside a transaction. An upgrade step that commits halfway would break this.
    EXPECT_FALSE(u.TableExists(QStringLiteral("Partial")));
    EXPECT_FALSE(u.ColumnExists(QStringLiteral("Kept"), QStringLiteral("B")));
    EXPECT_EQ(t.value(QStringLiteral("Select Count(*) From Kept")).toInt(), 0);
}

// Missing columns are added; a varchar of another width is re-typed with its
// rows; other types are never altered.
VLM_BOTH_BACKENDS(Upgrade, ColumnUpgradeFromAList) {
    SchemaUpgrade u(t.conn);
    // Gives the table an identity key, an index and three rows with the keys 1, 2 and 3, then
    // deletes row 3. The checks below depend on that gap at the end.
    ScriptRunner(t.db(), t.d())
        .run(QStringLiteral("Create Table \"Decision\" (\"ID_Decision\" Int Identity Not Null,"
                            " \"Name\" VarChar(100), \"Dec_Date\" DateTime, \"Num\" Int,"
                            " Constraint \"PR_Decision\" Primary Key (\"ID_Decision\"));"
                            "Create Index \"SE_Decision_Name\" On \"Decision\" (\"Name\");"
                            "Insert Into \"Decision\" (\"Name\") Values ('Рішення сесії');"
                            "Insert Into \"Decision\" (\"Name\") Values ('друге');"
                            "Insert Into \"Decision\" (\"Name\") Values ('третє');"
                            "Delete From \"Decision\" Where \"Name\" = 'третє';"),
             QStringLiteral("setup"));
    // Type texts are read loosely: "Varchar (250)" with a blank works like "VarChar(250)", and
    // "Integer" means int. Name is widened from 100, Dec_Date and Num already fit, and the last
    // two columns are new.
    u.UpdateTableColumns(QStringLiteral("dbo.Decision"),
                         {{QStringLiteral("Name"), QStringLiteral("Varchar (250)")},
                          {QStringLiteral("Dec_Date"), QStringLiteral("DateTime")},
                          {QStringLiteral("Num"), QStringLiteral("Int")},
                          {QStringLiteral("AttachDoc"), QStringLiteral("VarChar(250)")},
                          {QStringLiteral("Termin"), QStringLiteral("Integer")}});
    const auto name = t.d().column(t.db(), QStringLiteral("Decision"), QStringLiteral("Name"));
    ASSERT_TRUE(name);
    EXPECT_EQ(name->maxLength, 250);
    EXPECT_EQ(t.d().column(t.db(), QStringLiteral("Decision"), QStringLiteral("Dec_Date"))->dataType,
              QStringLiteral("datetime"));
    EXPECT_EQ(t.d().column(t.db(), QStringLiteral("Decision"), QStringLiteral("AttachDoc"))->maxLength, 250);
    EXPECT_EQ(t.d().column(t.db(), QStringLiteral("Decision"), QStringLiteral("Termin"))->dataType,
              QStringLiteral("int"));
    EXPECT_EQ(t.column(QStringLiteral("Select Name From Decision Order By ID_Decision")),
              (QVariantList{QStringLiteral("Рішення сесії"), QStringLiteral("друге")}));
    // the rebuilt table keeps its index and never hands out a deleted key again
    EXPECT_TRUE(u.IndexExists(QStringLiteral("Decision"), QStringLiteral("SE_Decision_Name")));
    QSqlDatabase db = t.db();
    // Keys 1 to 3 were handed out and 3 was deleted. A rebuild that restarted from the highest key
    // left, 2, would give 3 again; the right answer is 4, so an old reference to 3 can never point
    // to a new row.
    EXPECT_EQ(t.d()
                  .insertRow(db, QStringLiteral("Decision"), {QStringLiteral("Name")}, {QStringLiteral("x")},
                             QStringLiteral("ID_Decision"))
                  .toInt(),
              4);
    // a required column on a table with rows cannot be added, as on any server
    EXPECT_THROW(u.UpdateTableColumns(QStringLiteral("Decision"),
                                      {{QStringLiteral("Must"), QStringLiteral("Varchar(255) Not Null")}}),
                 VlmError);
    EXPECT_FALSE(u.ColumnExists(QStringLiteral("Decision"), QStringLiteral("Must")));
    // and the width from a list type that says Not Null
    u.UpdateTableColumns(QStringLiteral("Decision"),
                         {{QStringLiteral("Name"), QStringLiteral("Varchar(255) Not Null")}});
    EXPECT_EQ(t.d().column(t.db(), QStringLiteral("Decision"), QStringLiteral("Name"))->maxLength, 255);
    EXPECT_FALSE(t.d().column(t.db(), QStringLiteral("Decision"), QStringLiteral("Name"))->nullable);
}

// An older database missing each probed feature gets all of them back, its rows kept.
VLM_BOTH_BACKENDS(Upgrade, TheTenProbesRestoreAnOlderDatabase) {
    SchemaUpgrade u(t.conn);
    // Starts from a complete schema and then takes single features away, so what is missing
    // afterwards is exactly what the statements below removed.
    u.CreateWholeSchema();
    Alter alter{t};
    // These two rows are written before the damage; they show later that the repairs keep what the
    // tables held.
    t.exec(QStringLiteral("Insert Into Decision (ID_Kuatu, Name) Values ('1', 'Рішення')"));
    t.exec(QStringLiteral("Insert Into TypeLand (ID_TypeLand, Name, ID_Type) Values (7, 'рілля', 3)"));
    alter(QStringLiteral("ObjShp"), column(QStringLiteral("Polygon"), SqlType::Text));
    t.exec(QStringLiteral("Drop Table Restriction"));
    t.exec(QStringLiteral("Drop Table Building"));
    t.exec(QStringLiteral("Delete From TypeStatus Where ID_TypeStatus = 4"));
    t.exec(QStringLiteral("Drop Index \"SE_Object_IKN\""));
    // 200 is below the 250 the probe asks for, and the sample row still fits.
    alter(QStringLiteral("Decision"), column(QStringLiteral("Name"), SqlType::VarChar, 200));
    t.exec(QStringLiteral("Drop Index \"SE_TypeLandGroupe\""));
    t.exec(QStringLiteral("Drop Table Access"));
    // Removes three of the rights while the rest stay, so the table exists and only a probe for
    // rows can notice the loss.
    t.exec(QStringLiteral("Delete From TypeRole Where ID_TypeRole In (21, 40, 60)"));
    // The column goes together with its value 3; adding it back can restore the column but not the
    // value.
    t.exec(QStringLiteral("Alter Table TypeLand Drop Column ID_Type"));

    u.RunVersionProbes();

    EXPECT_TRUE(
        u.ColumnHasType(QStringLiteral("ObjShp"), QStringLiteral("Polygon"), 0, QStringLiteral("image")));
    EXPECT_TRUE(u.TableExists(QStringLiteral("Building")));
    EXPECT_TRUE(u.TableExists(QStringLiteral("Restriction")));
    EXPECT_TRUE(u.SqlHasRows(QStringLiteral("Select ID_TypeStatus From TypeStatus Where ID_TypeStatus = 4")));
    EXPECT_TRUE(u.IndexExists(QStringLiteral("Object"), QStringLiteral("SE_Object_IKN")));
    EXPECT_TRUE(
        u.ColumnHasType(QStringLiteral("Decision"), QStringLiteral("Name"), 250, QStringLiteral("varchar")));
    EXPECT_TRUE(u.IndexExists(QStringLiteral("TypeLand"), QStringLiteral("SE_TypeLandGroupe")));
    EXPECT_TRUE(u.TableExists(QStringLiteral("Access")));
    EXPECT_TRUE(u.SqlHasRows(QStringLiteral("Select ID_TypeRole From TypeRole Where ID_TypeRole = 21")));
    EXPECT_TRUE(u.ColumnExists(QStringLiteral("TypeLand"), QStringLiteral("ID_Type")));
    EXPECT_TRUE(u.SqlHasRows(QStringLiteral("Select ID_TypeRole From TypeRole Where ID_TypeRole = 60")));
    EXPECT_EQ(t.value(QStringLiteral("Select Name From Decision")).toString(), QStringLiteral("Рішення"));
    // The recreated column has lost the old 3. toInt gives 0 for a null value too, so either an
    // empty or a zero column passes.
    EXPECT_EQ(t.value(QStringLiteral("Select ID_Type From TypeLand Where ID_TypeLand = 7")).toInt(), 0);
    // the roles were there already: the recreated login table stays empty
    EXPECT_EQ(t.value(QStringLiteral("Select Count(*) From Access")).toInt(), 0);
    // a second run finds nothing to do
    u.RunVersionProbes();
    EXPECT_EQ(t.value(QStringLiteral("Select Count(*) From TypeRole")).toInt(), 18);
}

// A missing general table comes from the working folder's "Sql" folder, else
// the shipped one; with no script at all it stays missing, silently.
VLM_BOTH_BACKENDS(Upgrade, GeneralTablesFromTheirScripts) {
    SchemaUpgrade u(t.conn);
    // No script lies in the working folder yet, so the shipped one is used; the row checked next
    // shows that its Insert statements ran as well as its Create Table.
    u.CreateTableIfMissing(QStringLiteral("TypeStatus"));
    EXPECT_EQ(t.value(QStringLiteral("Select Name From TypeStatus Where ID_TypeStatus = 4")).toString(),
              QStringLiteral("Репликация"));
    // The column Local marks this copy: finding it afterwards proves that the working folder's
    // script ran.
    writeFile(
        t.env.path(QStringLiteral("Sql/TypeVisit.Sql")),
        QStringLiteral("Create Table \"TypeVisit\" (\"ID_TypeVisit\" Int Not Null, \"Name\" VarChar(200),"
                       " \"Local\" Int, Constraint \"PR_TypeVisit\" Primary Key (\"ID_TypeVisit\"));"));
    u.CreateTableIfMissing(QStringLiteral("TypeVisit"));
    EXPECT_TRUE(u.ColumnExists(QStringLiteral("TypeVisit"), QStringLiteral("Local")));
    // only "Sql\<table>.Sql" is tried for a general table
    writeFile(t.env.path(QStringLiteral("TypeWork.Sql")),
              QStringLiteral("Create Table \"TypeWork\" (\"ID_TypeWork\" Int Not Null);"));
    // Hides the shipped TypeWork script, which would otherwise create the table and cover up that
    // the copy in the working folder itself is ignored. The variable is cleared again before the
    // check.
    qputenv("VLM_RESOURCES", t.env.path(QStringLiteral("none")).toUtf8());
    u.CreateTableIfMissing(QStringLiteral("TypeWork"));
    qunsetenv("VLM_RESOURCES");
    // Unlike CreateWholeSchema, this call does not fall back on the built-in definitions.
    EXPECT_FALSE(u.TableExists(QStringLiteral("TypeWork")));
}

// The working data module's own statement for a missing BookLnk gives the register's table.
VLM_BOTH_BACKENDS(Upgrade, InlineBookLnkStatementGivesTheRegistersTable) {
    // The statement is given in the program's own quoted form and goes through ScriptRunner, so
    // each back end receives it translated. The table is then read back from the database and not
    // from the parsed text.
    ScriptRunner(t.db(), t.d())
        .run(QStringLiteral("Create Table \"BookLnk\"\n"
                            "(\"ID_BookRec\"  Int Not Null,\n"
                            " \"ID_Object\"   Int,\n"
                            " \"IKN\"         Varchar(50),\n"
                            " \"Address\"     Varchar(200),\n"
                            " Constraint \"PR_BookLnk\" Primary Key(\"ID_BookRec\", \"ID_Object\")\n"
                            ");"),
             QStringLiteral("BookLnk"));
    const Schema::Table got = SchemaDdl::readTable(t.db(), t.d(), QStringLiteral("BookLnk"));
    // Lowered before comparing, since the back ends may report the names in different case; the
    // order of the two key columns is still checked.
    EXPECT_EQ(got.key.join(QLatin1Char(',')).toLower(), QStringLiteral("id_bookrec,id_object"));
    EXPECT_TRUE(t.d().indexExists(t.db(), QStringLiteral("BookLnk"), QStringLiteral("PR_BookLnk")));
    ASSERT_EQ(got.columns.size(), 4);
    EXPECT_TRUE(got.columns[1].required); // a key column is never empty
    EXPECT_EQ(got.columns[2].width, 50);
}

// A database made before an index joined the register gets it at start; a
// missing table or a missing column of the index is left alone.
VLM_BOTH_BACKENDS(Upgrade, MissingIndexesAreMadeOnTheTablesThatHaveTheirColumns) {
    SchemaUpgrade u(t.conn);
    u.CreateWholeSchema();
    // A database just created has every index, so the first call must find nothing; a count above
    // 0 would mean that CreateWholeSchema left one out.
    EXPECT_EQ(u.CreateMissingIndexes(), 0);
    t.exec(QStringLiteral("Insert Into RegCardLnk (ID_RegCard, ID_User, ID_Object) Values (1, 1, 2)"));
    // The four RegCard indexes are dropped before the column C_Number, because SQLite refuses to
    // drop a column that an index still uses.
    t.exec(QStringLiteral("Drop Index \"SE_RegCardLnk_Object\""));
    t.exec(QStringLiteral("Drop Index \"SE_RegCard_Number\""));
    t.exec(QStringLiteral("Drop Index \"SE_RegCard_Performer\""));
    t.exec(QStringLiteral("Drop Index \"SE_RegCard_NumberValue\""));
    t.exec(QStringLiteral("Drop Index \"SE_RegCard_PerformerValue\""));
    t.exec(QStringLiteral("Drop Index \"SE_GosAkt_BlankValue\""));
    t.exec(QStringLiteral("Alter Table RegCard Drop Column C_Number"));
    t.exec(QStringLiteral("Drop Table Building"));

    // The index of the acts' numbers by value comes back too.
    EXPECT_EQ(u.CreateMissingIndexes(), 2);
    EXPECT_TRUE(u.IndexExists(QStringLiteral("RegCardLnk"), QStringLiteral("SE_RegCardLnk_Object")));
    // IndexNames gives the names in lower case, so contains needs a lower-case argument, whereas
    // IndexExists ignores case.
    EXPECT_TRUE(u.IndexNames().contains(QStringLiteral("se_gosakt_blankvalue")));
    EXPECT_FALSE(u.IndexExists(QStringLiteral("RegCard"), QStringLiteral("SE_RegCard_Number")));
    EXPECT_FALSE(u.IndexNames().contains(QStringLiteral("se_regcard_numbervalue")));
    // Making indexes must not bring a dropped table back; that is the work of the probes.
    EXPECT_FALSE(u.TableExists(QStringLiteral("Building")));
    EXPECT_EQ(t.count(QStringLiteral("RegCardLnk")), 1);
    // Indexes that cannot be made are not counted, so a database that still lacks a column or a
    // table reports 0 from here on.
    EXPECT_EQ(u.CreateMissingIndexes(), 0);
}
