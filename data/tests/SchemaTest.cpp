/*
 * Checks the built-in schema list from three sides: against a plain text list of the register's
 * tables, against the SQL scripts in the resource folder, and against databases created from it.
 * registerList parses the text file and describe puts a built-in column into the same wording, so
 * that a table's columns compare as plain string lists. The SchemaList and SchemaScripts tests
 * open no database; the two tests after them create the whole schema through SchemaUpgrade and
 * read each table back with SchemaDdl::readTable. The text list, the built-in definitions and the
 * scripts therefore have to be changed together.
 */
#include "BackEnds.h"

#include "data/Schema.h"
#include "data/SchemaDdl.h"
#include "data/SchemaUpgrade.h"
#include "platform/system/AppPaths.h"

#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSet>

namespace {
// One line of the text list. An empty key goes with keyKind "-": the register gives that table no
// key of its own. Column order matters, because the lists are compared whole.
struct ListedTable {
    QString name;
    QStringList key;
    QString keyKind;
    QStringList columns; // "Name varchar(100) required"
};

// Reads the list, one table per line in the form name|key|kind|columns, with commas between key
// columns and semicolons between columns. A line such as "T|A,B|-|A int required; B int" would
// give two key columns and two column texts. A failed open is only recorded here and leaves the
// result empty; the size check in the caller then stops the test.
QList<ListedTable> registerList() {
    QFile f(QStringLiteral(VLM_TEST_DATA "/register-tables.txt"));
    EXPECT_TRUE(f.open(QIODevice::ReadOnly));
    QList<ListedTable> r;
    for (const QString& line : QString::fromUtf8(f.readAll()).split(QLatin1Char('\n'))) {
        // A '#' counts as a comment mark only in the first position; an indented one would be
        // parsed as a table.
        if (line.trimmed().isEmpty() || line.startsWith(QLatin1Char('#')))
            continue;
        // All four fields are indexed below without a length check, so every table line needs its
        // three '|' separators, even where the key is "-".
        const QStringList p = line.split(QLatin1Char('|'));
        ListedTable t;
        t.name = p[0].trimmed();
        // Key names are not trimmed one by one, so the file must have no spaces around the commas.
        if (p[1].trimmed() != QLatin1String("-"))
            t.key = p[1].trimmed().split(QLatin1Char(','));
        t.keyKind = p[2].trimmed();
        // The empty piece after a trailing ';' is dropped, otherwise it would count as a column
        // and fail the comparison.
        for (const QString& c : p[3].split(QLatin1Char(';')))
            if (!c.trimmed().isEmpty())
                t.columns << c.trimmed();
        r << t;
    }
    return r;
}

// Gives the same text as the list file, so wording and spacing must agree with it exactly: a
// required VarChar column Name of width 100 becomes "Name varchar(100) required".
QString describe(const Schema::Column& c) {
    QString s = c.name + QLatin1Char(' ') + SqlDialect::typeName(c.type);
    // Only varchar carries a width in the list; a width printed for another type would never
    // match.
    if (c.type == SqlType::VarChar)
        s += QStringLiteral("(%1)").arg(c.width);
    if (c.required)
        s += QStringLiteral(" required");
    return s;
}
} // namespace

// The built-in list against a plain list of the register's tables: a missing,
// misspelt, re-typed or re-ordered column fails here.
TEST(SchemaList, EveryTableAndColumnMatchesTheRegisterList) {
    const QList<ListedTable> listed = registerList();
    // Guards against a file that failed to open or was cut short: with an empty list the loop
    // below would compare nothing.
    ASSERT_GT(listed.size(), 100);
    QSet<QString> seen;
    for (const ListedTable& l : listed) {
        SCOPED_TRACE(l.name.toStdString());
        seen.insert(l.name);
        const Schema::Table* t = Schema::table(l.name);
        ASSERT_NE(t, nullptr);
        // The lookup ignores case, so the spelling needs a check of its own.
        EXPECT_EQ(t->name, l.name);
        QStringList ours;
        // Columns flagged as added are unknown to the register's list and are left out here; a new
        // column without that flag makes the lists differ.
        for (const Schema::Column& c : t->columns)
            if (!c.added)
                ours << describe(c);
        EXPECT_EQ(ours, l.columns);
        if (l.keyKind == QLatin1String("-")) {
            // a surrogate identity of ours, at the end of the row
            ASSERT_EQ(t->keyKind, Schema::KeyKind::Identity);
            ASSERT_FALSE(t->columns.isEmpty());
            // The last column must be both an added one and the whole key; last() is why the test
            // for an empty column list stops the test first.
            EXPECT_TRUE(t->columns.last().added);
            EXPECT_EQ(t->key, QStringList{t->columns.last().name});
        } else {
            EXPECT_EQ(t->key, l.key);
            // "server" means the database hands out the key; any other word except "-" is taken as
            // a key the program assigns.
            EXPECT_EQ(t->keyKind, l.keyKind == QLatin1String("server") ? Schema::KeyKind::Identity
                                                                       : Schema::KeyKind::Assigned);
        }
    }
    // Beyond the list: only the tables whose columns their readers imply.
    QStringList extra;
    // Extra tables are collected in the order of Schema::tables(), so the closing comparison fixes
    // their order as well as their names.
    for (const Schema::Table& t : Schema::tables())
        if (!seen.contains(t.name)) {
            extra << t.name;
            EXPECT_TRUE(t.implied) << t.name.toStdString();
        }
    EXPECT_EQ(extra, (QStringList{QStringLiteral("Cards"), QStringLiteral("BookSum")}));
}

TEST(SchemaList, NamedIndexesOfTheRegisterExist) {
    // Each row holds the table, the index name in its exact spelling, and the columns in index
    // order. The PR_ rows are looked up through the same Schema::index call as the SE_ ones.
    const char* const named[][3] = {
        {"BookLnk", "PR_BookLnk", "ID_BookRec,ID_Object"},
        {"People", "PR_People", "ID_People"},
        {"Firm", "PR_Firm", "ID_Firm"},
        {"Decision", "PR_Decision", "ID_Decision"},
        {"TypeLitera", "PR_TypeLitera", "Litera"},
        {"UsesLnk", "PR_UsesLnk", "ID_Uses,ID_TypeUses"},
        {"RoleLnk", "PR_RoleLnk", "ID_Role,ID_TypeRole"},
        {"Access", "PR_Access", "ID_Access"},
        {"Role", "PR_Role", "ID_Role"},
        {"TypeRole", "PR_TypeRole", "ID_TypeRole"},
        {"Export", "PR_Export", "Name"},
        {"TypeStatus", "PR_TypeStatus", "ID_TypeStatus"},
        {"TypeUses", "PR_TypeUses", "ID_TypeUses"},
        {"TypeAkt", "PR_TypeAkt", "ID_TypeAkt"},
        {"TypeRight", "PR_TypeRight", "ID_TypeRight"},
        {"TypeUser", "PR_TypeUser", "ID_TypeUser"},
        {"TypePlace", "PR_TypePlace", "ID_TypePlace"},
        {"TypeCost", "PR_TypeCost", "ID_TypeCost"},
        {"TypeOrg", "PR_TypeOrg", "ID_TypeOrg"},
        {"TypeServ", "PR_TypeServ", "ID_TypeServ"},
        {"TypeState", "PR_TypeState", "ID_TypeState"},
        {"BuildingLnk", "PR_BuildingLnk", "ID_Building,ID_Land"},
        {"OwnerLnk", "PR_OwnerLnk", "ID_Owner,ID_Code"},
        {"Object", "PR_Object", "ID_Object"},
        {"Certificat", "PR_Certificat", "ID_Certificat"},
        {"People", "SE_People_Name", "Family"},
        {"People", "SE_People_ID", "Taxcode"},
        {"Firm", "SE_Firm_Name", "Name_Who"},
        {"Firm", "SE_Firm_ID", "ID_Code"},
        {"Decision", "SE_Decision_Date", "Dec_Date"},
        {"Decision", "SE_Decision_Name", "Name"},
        {"Object", "SE_Object_IKN", "IKN"},
        {"Object", "SE_Object_Adr", "Address"},
        {"TypeLand", "SE_TypeLandGroupe", "Groupe,Number"},
        {"Export", "SE_Export", "DataBase,FieldName"},
        {"TypeLimit", "SE_TypeLimit", "Groupe,Number"},
        {"TypeOwner", "SE_TypeOwner", "Number"},
        {"TypeTake", "SE_TypeTake", "NameSmall"},
        {"TypeTech", "SE_TypeTech", "Name"},
        {"TypeUses", "SE_TypeUses", "Groupe,Number"},
        {"Owner", "SE_Owner", "ID_Building,DateFirst"},
        {"Building", "SE_Building_Barcode", "Barcode"},
        {"Building", "SE_Building_Object", "ID_Object"},
        {"BookReg", "SE_BookReg_Sort", "ID_Type,Number"},
        {"UserRec", "SE_UserRec_Object_Decision", "ID_Object,ID_Decision"},
        {"BookRec", "SE_BookRec_Kuatu", "ID_Kuatu"},
        {"Order", "SE_Order_IKN", "ID_IKN"},
        {"LeasePoly", "SE_LeasePoly_Object", "ID_Object"},
        {"LeasePoint", "SE_LeasePoint_Sort", "ID_LeasePoly,SortNumber"},
        {"Point", "SE_Point_Sort", "ID_Polygon,SortNumber"},
        {"LandPoint", "SE_LandPoint_Sort", "ID_Land,SortNumber"},
        {"GroundPoint", "SE_GroundPoint_Sort", "ID_Ground,SortNumber"},
        {"ServPoint", "SE_ServPoint_Sort", "ID_Servitut,SortNumber"},
        {"LimPoint", "SE_LimPoint_Sort", "ID_Limination,SortNumber"},
        {"OtherPoint", "SE_OtherPoint_Sort", "ID_Other,SortNumber"},
        {"NotePoint", "SE_NotePoint_Sort", "ID_Note,SortNumber"},
        {"OwnerDoc", "SE_OwnerDoc", "ID_Owner,DateTake"},
        {"Pledge", "SE_Pledge", "ID_Building,DateFirst"},
        {"Restriction", "SE_Restriction", "ID_Building,DateFirst"},
        {"BuildingSrv", "SE_BuildingSrv", "ID_Building,DateFirst"},
        {"Certificat", "SE_Certificat_Num", "Cert_Num"},
    };
    for (const auto& n : named) {
        SCOPED_TRACE(n[1]);
        // The name is passed in lower case on purpose: the lookup has to ignore case and still
        // return the registered spelling, which the next checks compare exactly.
        const auto ix = Schema::index(QString::fromLatin1(n[0]), QString::fromLatin1(n[1]).toLower());
        ASSERT_TRUE(ix.has_value());
        EXPECT_EQ(ix->name, QString::fromLatin1(n[1]));
        EXPECT_EQ(ix->columns.join(QLatin1Char(',')), QString::fromLatin1(n[2]));
    }
}

// Each column that links a child row to its parent is the first column of an index.
TEST(SchemaList, LinkColumnsAreIndexed) {
    // Each entry is "Table.Column" and is split at the dot below.
    const char* const links[] = {
        "Polygon.ID_Object",     "Point.ID_Polygon",        "Vector.ID_Point",
        "Land.ID_Object",        "LandPoint.ID_Land",       "Floor.ID_Polygon",
        "Ground.ID_Object",      "GroundPoint.ID_Ground",   "Servitut.ID_Object",
        "ServPoint.ID_Servitut", "LimPoint.ID_Limination",  "OtherPoint.ID_Other",
        "NotePoint.ID_Note",     "Road.ID_Object",          "ObjShp.ID_Object",
        "UserRec.ID_Object",     "UserLnk.ID_Primary",      "Privilege.ID_User",
        "UserDoc.ID_User",       "Working.ID_Firm",         "CertLnk.ID_Primary",
        "GosaktLnk.ID_Gosakt",   "BookRec.ID_BookReg",      "BookLnk.ID_BookRec",
        "LeasePoly.ID_Lease",    "LeasePoint.ID_LeasePoly", "LeaseVector.ID_LeasePoint",
        "Visit.ID_Order",        "OrderDoc.ID_Order",       "OrderLnk.ID_Order",
        "Owner.ID_Building",     "OwnerDoc.ID_Owner",       "Region.ID_Area",
        "Place.ID_Advice",       "Ksp.ID_Advice",           "EventEdit.ID_EventUser",
        "Geomove.ID_Geodetic",   "Geopoint.ID_Geoproject",  "Geoheight.ID_Geoproject"};
    for (const char* l : links) {
        SCOPED_TRACE(l);
        const QStringList p = QString::fromLatin1(l).split(QLatin1Char('.'));
        const Schema::Table* t = Schema::table(p[0]);
        ASSERT_NE(t, nullptr);
        // The leading column of the key counts as well as that of an index. BookLnk.ID_BookRec
        // passes because PR_BookLnk starts with it; ID_Object, second in that index, would not
        // pass on its strength.
        bool found = !t->key.isEmpty() && t->key.first() == p[1];
        for (const Schema::Index& ix : t->indexes)
            found = found || ix.columns.first() == p[1];
        EXPECT_TRUE(found);
    }
    // Advice is linked by two columns together, so a single index over both is expected, and the
    // exact count rules out a second one beside it.
    const Schema::Table* advice = Schema::table(QStringLiteral("Advice"));
    ASSERT_NE(advice, nullptr);
    ASSERT_EQ(advice->indexes.size(), 1);
    EXPECT_EQ(advice->indexes[0].name, QStringLiteral("IX_Advice_ID_Area_ID_Region"));
}

TEST(SchemaList, LookupsAcceptTheOldSpellings) {
    // The owner prefix, square brackets, double quotes and letter case must all be stripped or
    // ignored before the lookup.
    for (const char* n : {"Order", "dbo.Order", "[Order]", "\"ORDER\"", "order"})
        EXPECT_EQ(Schema::tableName(QString::fromLatin1(n)), QStringLiteral("Order")) << n;
    EXPECT_EQ(Schema::columnName(QStringLiteral("object"), QStringLiteral("ikn")), QStringLiteral("IKN"));
    // An unknown table is no error for columnName: the given name comes back unchanged.
    // Schema::table, in contrast, answers null, which callers have to test for.
    EXPECT_EQ(Schema::columnName(QStringLiteral("nothing"), QStringLiteral("x")), QStringLiteral("x"));
    EXPECT_EQ(Schema::table(QStringLiteral("NoSuchTable")), nullptr);
    EXPECT_EQ(Schema::generalTables().size(), 11);
    for (const QString& g : Schema::generalTables())
        EXPECT_NE(Schema::table(g), nullptr) << g.toStdString();
}

TEST(SchemaList, DefinitionErrorsNameTheLine) {
    const QString bad = QStringLiteral("T1 server ID\n    ID int; Name varchr(10);\n");
    try {
        Schema::parseDefinitions(bad);
        FAIL() << "accepted";
    } catch (const VlmError& e) {
        EXPECT_TRUE(e.message().contains(QStringLiteral("строка 2"))) << e.message().toStdString();
    }
    // A key that names a column the table does not define is refused while parsing, before it
    // could reach a database.
    EXPECT_THROW(Schema::parseDefinitions(QStringLiteral("T1 server Missing\n    ID int;\n")), VlmError);
}

// Every table has a shipped script; the ones the program runs by name lie in "Sql".
TEST(SchemaScripts, EveryTableHasItsScript) {
    // A table added to this list needs its script directly in "Sql"; one in "Sql/Table" would
    // satisfy the check for existence but not the one for these names.
    const QStringList byName = {"TypeStatus", "TypeState",   "TypeWork",    "TypeBlank", "TypeVisit",
                                "TypeRole",   "Access",      "Role",        "RoleLnk",   "EventUser",
                                "EventEdit",  "Order",       "Visit",       "OrderDoc",  "OrderLnk",
                                "Building",   "BuildingLnk", "BuildingSrv", "Owner",     "OwnerDoc",
                                "OwnerLnk",   "Pledge",      "Restriction", "Geodetic",  "Geomove",
                                "Geoproject", "Geopoint",    "Geostation",  "Geoheight", "Category"};
    const QString sql = AppPaths::join(AppPaths::resourceFolder(), QStringLiteral("Sql"));
    for (const Schema::Table& t : Schema::tables()) {
        const QString top = sql + QLatin1Char('/') + t.name + QStringLiteral(".Sql");
        const QString table = sql + QStringLiteral("/Table/") + t.name + QStringLiteral(".Sql");
        // The != works as an exclusive or: a table with no script fails, and so does one with a
        // copy in both folders, where the two could drift apart.
        EXPECT_TRUE(QFileInfo::exists(top) != QFileInfo::exists(table)) << t.name.toStdString();
        if (byName.contains(t.name)) {
            EXPECT_TRUE(QFileInfo::exists(top)) << t.name.toStdString();
        }
    }
    for (const char* u : {"Update6006.Sql", "Update6010.Sql", "Update6013.Sql", "Update6015.Sql",
                          "Update6017.Sql", "Update6018.Sql", "Update6019.Sql", "Update6021.Sql",
                          "Update6030a.Sql", "Update6030b.Sql", "Update6031.Sql"})
        EXPECT_TRUE(QFileInfo::exists(sql + QLatin1Char('/') + QLatin1String(u))) << u;
}

// A new database created whole, compared with the built-in list table by
// table and column by column.
VLM_BOTH_BACKENDS(Schema, WholeSchemaMatchesTheBuiltInList) {
    SchemaUpgrade upgrade(t.conn);
    // The database has to start empty: the same probe must change from false to true across
    // CreateWholeSchema, which shows that it reacts to the tables.
    EXPECT_FALSE(upgrade.HasRegisterTables());
    upgrade.CreateWholeSchema();
    EXPECT_TRUE(upgrade.HasRegisterTables());
    // Equal counts rule out surplus tables, which the loop over the wanted ones would not notice.
    EXPECT_EQ(t.d().tableNames(t.db()).size(), Schema::tables().size());
    for (const Schema::Table& want : Schema::tables()) {
        SCOPED_TRACE(want.name.toStdString());
        const Schema::Table got = SchemaDdl::readTable(t.db(), t.d(), want.name);
        // The counts must agree before the loop indexes both column lists with the same i.
        ASSERT_EQ(got.columns.size(), want.columns.size());
        for (int i = 0; i < want.columns.size(); ++i) {
            const Schema::Column& w = want.columns[i];
            const Schema::Column& g = got.columns[i];
            SCOPED_TRACE(w.name.toStdString());
            // Names are compared without case because PostgreSQL folds unquoted names to lower
            // case; keys and index columns below are lowered for the same reason.
            EXPECT_EQ(g.name.compare(w.name, Qt::CaseInsensitive), 0);
            EXPECT_TRUE(g.otherType.isEmpty()) << g.otherType.toStdString();
            EXPECT_EQ(g.type, w.type);
            EXPECT_EQ(g.width, w.width);
            // The table is asked, not the column's own required flag, because being part of the
            // key also makes a column not null.
            EXPECT_EQ(g.required, want.notNull(w));
        }
        EXPECT_EQ(got.keyKind, want.keyKind);
        EXPECT_EQ(got.key.join(QLatin1Char(',')).toLower(), want.key.join(QLatin1Char(',')).toLower());
        if (!want.key.isEmpty()) {
            EXPECT_TRUE(t.d().indexExists(t.db(), want.name, want.keyName()));
        }
        // An equal count together with a match for every wanted index leaves no room for an
        // unexpected one.
        ASSERT_EQ(got.indexes.size(), want.indexes.size());
        for (const Schema::Index& wi : want.indexes) {
            SCOPED_TRACE(wi.name.toStdString());
            bool found = false;
            for (const Schema::Index& gi : got.indexes)
                if (gi.name.compare(wi.name, Qt::CaseInsensitive) == 0) {
                    found = true;
                    EXPECT_EQ(gi.columns.join(QLatin1Char(',')).toLower(),
                              wi.columns.join(QLatin1Char(',')).toLower());
                }
            EXPECT_TRUE(found);
        }
    }
    // The scripts' rows: the card states, the rights and a first login with every right.
    EXPECT_EQ(t.column(QStringLiteral("Select ID_TypeStatus From TypeStatus Order By ID_TypeStatus")).size(),
              4);
    EXPECT_EQ(t.column(QStringLiteral("Select ID_TypeRole From TypeRole")).size(), 18);
    EXPECT_EQ(t.value(QStringLiteral("Select Login From Access Where ID_Role = 1")).toString(),
              QStringLiteral("sa"));
    // One RoleLnk row for each of the 18 TypeRole rows: the first role holds every right. A right
    // added to the TypeRole script needs its link row and both counts here.
    EXPECT_EQ(t.value(QStringLiteral("Select Count(*) From RoleLnk Where ID_Role = 1")).toInt(), 18);
}

// Without any script the built-in definitions alone create the same tables.
VLM_BOTH_BACKENDS(Schema, BuiltInDefinitionsCreateEveryTableWithoutScripts) {
    // Points the resource folder at a path this test never creates, so no shipped script is found.
    // The variable belongs to the whole process and is cleared before the checks, or later tests
    // would lose their scripts too.
    qputenv("VLM_RESOURCES", t.env.path(QStringLiteral("no-resources")).toUtf8());
    SchemaUpgrade(t.conn).CreateWholeSchema();
    qunsetenv("VLM_RESOURCES");
    for (const Schema::Table& want : Schema::tables()) {
        const Schema::Table got = SchemaDdl::readTable(t.db(), t.d(), want.name);
        EXPECT_EQ(got.columns.size(), want.columns.size()) << want.name.toStdString();
    }
    // Rows come from the scripts alone: the built-in definitions create TypeRole but leave it
    // empty.
    EXPECT_EQ(t.value(QStringLiteral("Select Count(*) From TypeRole")).toInt(), 0);
}
