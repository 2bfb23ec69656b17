// Starts and upgrades of a register that is damaged or older than the program.
#include "common/VlmFunctions.h"
#include "data/AccessRights.h"
#include "data/Data2.h"
#include "data/Schema.h"
#include "data/SchemaDdl.h"
#include "data/SchemaUpgrade.h"
#include "platform/VlmError.h"
#include "platform/VlmVersion.h"
#include "platform/system/Registry.h"
#include "testsupport/TestDb.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace {
void writeFile(const QString& path, const QByteArray& text) {
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(text);
}

QString failureOf(const std::function<void()>& f) {
    try {
        f();
    } catch (const VlmError& e) {
        return e.message();
    }
    return QString();
}

Schema::Column column(const QString& name, SqlType type, int width = 0) {
    Schema::Column c;
    c.name = name;
    c.type = type;
    c.width = width;
    return c;
}

// The connection module of the program started on the test's database, as
// the program starts it (the registry says where the database is).
struct Start {
    explicit Start(TestDb& t) {
        Registry::writeValue(RegRoot::CurrentUser, RegKeys::Odbc, QStringLiteral("Server"),
                             t.isPg() ? t.pg->serverText() : t.conn.target().sqliteFile);
        Registry::writeValue(RegRoot::CurrentUser, RegKeys::Odbc, QStringLiteral("LastUser"),
                             t.isPg() ? t.pg->user() : QStringLiteral("sa"));
    }
    // The error that stopped the start; empty when it started.
    QString run() {
        dm = std::make_unique<TDM2>();
        DM2 = dm.get();
        return failureOf([this] { dm->Create(); });
    }
    ~Start() {
        dm.reset();
        DM2 = nullptr;
    }
    std::unique_ptr<TDM2> dm;
};

const QString kTitle = QString(300, QChar(0x0456)); // "і" three hundred times
} // namespace

// The scripts of one upgrade step are one transaction: the second failing
// stops the start with the first undone, and the next start applies both.
VLM_BOTH_BACKENDS(UpgradeStep, ASecondScriptFailingUndoesTheFirstUntilTheNextStartRunsBoth) {
    SchemaUpgrade u(t.conn);
    u.CreateWholeSchema();
    t.exec(QStringLiteral("Insert Into TypeLand (ID_TypeLand, Name) Values (7, 'рілля')"));
    t.exec(QStringLiteral("Alter Table TypeLand Drop Column ID_Type"));
    const QString bad = t.env.path(QStringLiteral("Update6030b.Sql"));
    writeFile(bad, "Update \"TypeLand\" Set \"ID_Type\" = 0 Where \"ID_Type\" Is Null;\n"
                   "Insert Into \"Nowhere\" (\"A\") Values (1);\n");
    Registry::writeValue(RegRoot::LocalMachine, RegKeys::Product, QStringLiteral("Version"),
                         QStringLiteral("6.0.0.0"));
    {
        Start start(t);
        const QString message = start.run();
        EXPECT_TRUE(message.contains(QStringLiteral("Update6030b.Sql"))) << message.toStdString();
    }
    EXPECT_FALSE(u.ColumnExists(QStringLiteral("TypeLand"), QStringLiteral("ID_Type")));

    QFile::remove(bad);
    {
        Start start(t);
        const QString message = start.run();
        EXPECT_TRUE(message.isEmpty()) << message.toStdString();
    }
    EXPECT_TRUE(u.ColumnExists(QStringLiteral("TypeLand"), QStringLiteral("ID_Type")));
    EXPECT_EQ(t.value(QStringLiteral("Select ID_Type From TypeLand Where ID_TypeLand = 7")), QVariant(0));
}

// A text column is never narrowed below a value it holds on PostgreSQL,
// which would cut the value: refused, naming the table, the column and the
// longest value. SQLite keeps every value whole whatever the width.
VLM_BOTH_BACKENDS(UpgradeStep, NarrowingKeepsStoredTexts) {
    struct Case {
        SqlType from;
        int fromWidth;
        int stored;
        int to;
        bool refusedOnPg;
    };
    const Case cases[] = {
        {SqlType::Text, 0, 300, 255, true},     {SqlType::VarChar, 100, 60, 50, true},
        {SqlType::VarChar, 100, 50, 50, false}, {SqlType::VarChar, 100, 60, 200, false},
        {SqlType::Text, 0, 0, 20, false}, // no rows at all
    };
    QSqlDatabase db = t.db();
    for (const Case& c : cases) {
        SCOPED_TRACE(
            QStringLiteral("%1 -> %2, %3 stored").arg(c.fromWidth).arg(c.to).arg(c.stored).toStdString());
        Schema::Table table;
        table.name = QStringLiteral("Decision");
        table.columns << column(QStringLiteral("ID_Decision"), SqlType::Int)
                      << column(QStringLiteral("Name"), c.from, c.fromWidth);
        SchemaDdl::exec(db, SchemaDdl::createTable(table, t.d(), SchemaDdl::prepareDatabase(db, t.d())));
        const QString text(c.stored, QChar(0x0457));
        if (c.stored > 0)
            t.exec(QStringLiteral("Insert Into Decision (ID_Decision, Name) Values (1, ?)"), {text});
        const QString message = failureOf([&] {
            SchemaDdl::alterColumn(db, t.d(), QStringLiteral("Decision"),
                                   column(QStringLiteral("Name"), SqlType::VarChar, c.to));
        });
        if (c.refusedOnPg && t.isPg()) {
            for (const QString& word :
                 {QStringLiteral("Decision"), QStringLiteral("Name"), QString::number(c.stored)})
                EXPECT_TRUE(message.contains(word)) << message.toStdString();
        } else {
            EXPECT_TRUE(message.isEmpty()) << message.toStdString();
        }
        if (c.stored > 0) {
            EXPECT_EQ(t.value(QStringLiteral("Select Name From Decision")).toString(), text);
        }
        t.exec(QStringLiteral("Drop Table Decision"));
    }
}

// The program started on a register whose decision titles are longer than
// the upgrade's new width: PostgreSQL stops the start with the refusal, the
// title kept whole, as a failed script does; SQLite starts, the title kept.
VLM_BOTH_BACKENDS(UpgradeStep, ALongDecisionTitleSurvivesTheUpgrade) {
    {
        SchemaUpgrade u(t.conn);
        u.CreateWholeSchema();
        QSqlDatabase db = t.db();
        SchemaDdl::alterColumn(db, t.d(), QStringLiteral("Decision"),
                               column(QStringLiteral("Name"), SqlType::Text));
        t.exec(QStringLiteral("Insert Into Decision (ID_Kuatu, Name) Values ('1', ?)"), {kTitle});
    }
    Registry::writeValue(RegRoot::LocalMachine, RegKeys::Product, QStringLiteral("Version"),
                         QStringLiteral("6.0.0.0"));
    Start start(t);
    const QString message = start.run();
    if (t.isPg()) {
        for (const QString& word : {QStringLiteral("Update6017.Sql"), QStringLiteral("Decision"),
                                    QStringLiteral("Name"), QStringLiteral("300")})
            EXPECT_TRUE(message.contains(word)) << message.toStdString();
    } else {
        EXPECT_TRUE(message.isEmpty()) << message.toStdString();
    }
    EXPECT_EQ(t.value(QStringLiteral("Select Name From Decision")).toString(), kTitle);
}

// A register that lost its login tables gets them back, with its first
// administrator, before the login is checked; the login then starts the
// program with every right and its run-log row.
VLM_BOTH_BACKENDS(StartRepair, LostLoginTablesAreMadeAgainBeforeTheLogin) {
    const QStringList cases[] = {
        {QStringLiteral("Access")},
        {QStringLiteral("Access"), QStringLiteral("Role"), QStringLiteral("RoleLnk")},
        {QStringLiteral("EventUser"), QStringLiteral("TypeRole")}};
    SchemaUpgrade(t.conn).CreateWholeSchema();
    Registry::writeValue(RegRoot::LocalMachine, RegKeys::Product, QStringLiteral("Version"),
                         VlmVersion::Version);
    int typed = 0;
    TDM2::LoginDialogFn saved = TDM2::ShowLoginDialog;
    TDM2::ShowLoginDialog = [&typed](QString&, QString& user, QString& password) {
        ++typed;
        user = TDM2::DefaultUser();
        password = TDM2::DefaultPassword();
        return true;
    };
    for (const QStringList& dropped : cases) {
        SCOPED_TRACE(dropped.join(QLatin1Char(',')).toStdString());
        for (const QString& table : dropped)
            t.exec(QStringLiteral("Drop Table ") + table);
        // SQLite checks the typed password against the login's row.
        Registry::writeValue(RegRoot::LocalMachine, RegKeys::Product, QStringLiteral("MSSQLLoginPrompt"),
                             t.isPg() ? QStringLiteral("0") : QStringLiteral("1"));
        Start start(t);
        const QString message = start.run();
        EXPECT_TRUE(message.isEmpty()) << message.toStdString();
        ASSERT_TRUE(start.dm->DatabaseConnected());
        for (const QString& table : dropped)
            EXPECT_TRUE(t.d().tableExists(t.db(), table)) << table.toStdString();
        EXPECT_GT(start.dm->RunId, 0);
        const QSet<int> rights = AccessRights::ReadLoginRights(t.conn, TDM2::DefaultUser());
        EXPECT_TRUE(rights.contains(AccessRights::Administration));
        EXPECT_EQ(t.count(QStringLiteral("Access")), 1);
    }
    EXPECT_EQ(typed, t.isPg() ? 0 : 3);
    TDM2::ShowLoginDialog = saved;
}
