#include "data/Data2.h"

#include "common/VlmFunctions.h"
#include "data/ModuleDatasets.h"
#include "data/ModuleHost.h"
#include "data/Schema.h"
#include "data/SchemaUpgrade.h"
#include "platform/VlmError.h"
#include "platform/VlmVersion.h"
#include "platform/dataset/Dataset.h"
#include "platform/sql/PasswordHash.h"
#include "platform/sql/SqlDialect.h"
#include "platform/sql/SqlRun.h"
#include "platform/sql/Transaction.h"
#include "platform/system/AppPaths.h"

#include <QSqlError>
#include <QSqlQuery>

#include <algorithm>

TDM2* DM2 = nullptr;
TDM2::LoginDialogFn TDM2::ShowLoginDialog;
QList<VlmTypes::TUpdateDb> UpdateDbList;

namespace {
const QString kLastUser = QStringLiteral("LastUser");
const QString kServer = QStringLiteral("Server");
const QString kPassword = QStringLiteral("MSSQLPassword");
const QString kPrompt = QStringLiteral("MSSQLLoginPrompt");
const QString kVersion = QStringLiteral("Version");
} // namespace

TDM2::TDM2(QObject* parent)
    : QObject(parent), m_connection(std::make_unique<DbConnection>()),
      m_datasets(std::make_unique<ModuleDatasets>(this, QStringLiteral("dm2"))) {
    setObjectName(QStringLiteral("DM2"));
    InstallRegisterColumnNames();
    CreateDatasets();
    AttachHandlers();
}

TDM2::~TDM2() {
    // The run ends here: its log row gets its end time. Nothing may escape a
    // destructor; a run whose row cannot be completed keeps DateOut empty.
    try {
        CompleteRunRow();
    } catch (...) {
    }
    // The datasets go before the connection they read through.
    m_datasets->clear();
    if (DbConnection::main() == m_connection.get())
        DbConnection::setMain(nullptr);
    if (DM2 == this)
        DM2 = nullptr;
}

// The built-in defaults live in the registry file so that an office can change
// them; the values below apply while it says nothing.
QString TDM2::DefaultUser() {
    const QString v = VlmFunctions::RegReadString(RegRoot::LocalMachine, RegKeys::Product,
                                                  QStringLiteral("DefaultLogin"), QStringLiteral("sa"));
    return v.isEmpty() ? QStringLiteral("sa") : v;
}

QString TDM2::DefaultPassword() {
    const QString v = VlmFunctions::RegReadString(RegRoot::LocalMachine, RegKeys::Product,
                                                  QStringLiteral("DefaultPassword"), QStringLiteral("mvopa"));
    return v.isEmpty() ? QStringLiteral("mvopa") : v;
}

bool TDM2::LoginPromptWanted() {
    return VlmFunctions::RegReadString(RegRoot::LocalMachine, RegKeys::Product, kPrompt, QString()) ==
           QLatin1String("1");
}

bool TDM2::DatabaseConnected() const {
    return m_connection->isOpen();
}

void TDM2::Create() {
    ShowLoadStep(QStringLiteral("Связь MS SQL 2000 базой VLM"));

    UserName = VlmFunctions::RegReadString(RegRoot::CurrentUser, RegKeys::Odbc, kLastUser, DefaultUser());
    ServerName =
        VlmFunctions::RegReadString(RegRoot::CurrentUser, RegKeys::Odbc, kServer, QStringLiteral("(local)"));
    // The password is never kept on disk: it comes from the login dialog, or
    // from the server's own means (~/.pgpass, PGPASSWORD, peer login).
    Password.clear();
    RegistryVersion = VlmFunctions::RegReadString(RegRoot::LocalMachine, RegKeys::Product, kVersion,
                                                  QStringLiteral("6.0.0.0"));

    const bool showDialog = LoginPromptWanted();
    if (showDialog) {
        QString server = ServerName, user = UserName, password = Password;
        if (!ShowLoginDialog || !ShowLoginDialog(server, user, password)) {
            LoginCancelled = true;
            return;
        }
        ServerName = server;
        UserName = user;
        Password = password;
    }

    try {
        OpenConnection();
        // The login is checked before the start waits for another
        // workstation or writes anything: a wrong password leaves the
        // register as it was.
        const bool embedded = m_connection->target().kind == DbKind::SQLite;
        EmbeddedLogins checked;
        if (embedded && showDialog) {
            checked = ReadEmbeddedLogins();
            CheckEmbeddedPassword(checked);
        }
        EnsureSchema();
        RestoreGeneralTables();
        if (embedded) {
            SeedEmbeddedPassword();
            // Read again once seeded: the seeding, or another program
            // meanwhile, may have changed the logins. The (deliberately slow)
            // check runs again only then.
            if (showDialog) {
                const EmbeddedLogins seeded = ReadEmbeddedLogins();
                if (seeded != checked)
                    CheckEmbeddedPassword(seeded);
            }
        }
        if (RegistryVersion != VlmVersion::Version)
            UpgradeSchema();
        ShowLoadStep(QStringLiteral("Открытие таблиц общего назначения:"));
        OpenGeneralTables();
    } catch (...) {
        VlmFunctions::RegWriteString(RegRoot::CurrentUser, RegKeys::Odbc, kLastUser, UserName);
        if (!DatabaseConnected())
            FailureReset();
        throw;
    }
    VlmFunctions::RegWriteString(RegRoot::CurrentUser, RegKeys::Odbc, kLastUser, UserName);
    if (!DatabaseConnected())
        FailureReset();
}

void TDM2::OpenConnection() {
    if (DatabaseConnected())
        return;
    const ConnectionTarget target = ConnectionTarget::fromServer(ServerName, AppPaths::workFolder());
    m_connection->open(target, UserName, Password);
    DbConnection::setMain(m_connection.get());
}

void TDM2::EnsureSchema() {
    SchemaUpgrade upgrade(*m_connection);
    if (upgrade.HasRegisterTables())
        return;
    ShowLoadStep(QStringLiteral("Создание таблиц базы данных"));
    upgrade.CreateWholeSchema(SchemaUpgrade::Classifiers::Seeded);
    // On the office server the login is the server's own: the one that made
    // the register administers it, so a new office can work from its first start.
    if (m_connection->dialect().kind() == DbKind::PostgreSQL && !UserName.isEmpty())
        upgrade.GrantCreatorAdministration(UserName);
}

// Logins and rights are read from the general tables: one that is missing is
// made again before the login is checked, and a register left without any
// login gets its first administrator, the default login.
void TDM2::RestoreGeneralTables() {
    SchemaUpgrade upgrade(*m_connection);
    upgrade.CreateMissingGeneralTables();
    upgrade.SeedFirstAdministrator(DefaultUser());
    // The indexes only speed the register up: a login the server does not let
    // create them still starts, and a later start by its owner makes them.
    try {
        upgrade.CreateMissingIndexes();
    } catch (const VlmError& e) {
        ShowLoadStep(QStringLiteral("Индексы не созданы: ") + e.message());
    }
}

// Probes and upgrade scripts of an older database.
void TDM2::UpgradeSchema() {
    SchemaUpgrade(*m_connection).RunVersionProbes();
}

// Reference tables, access tables and the run log, in this order. The
// directories are opened without an existence test: a missing one stops the
// start with the database's error. The general tables are created first
// when they are missing.
void TDM2::OpenGeneralTables() {
    for (Dataset* ds : {TbTypeWorking, TbTypePlace, TbTypeStreet, TbTypeReg, TbTypeFirm, TbTypeCost,
                        TbTypeLegal, TbTypeOrg, TbTypeDec, TbTypeDoc})
        OpenStep(ds);
    UpdateDbList = {VlmTypes::TUpdateDb{QStringLiteral("ID_Type"), QStringLiteral("Int")}};
    UpdateTableColumns(QStringLiteral("TypeLand"));
    UpdateDbList.clear();
    for (Dataset* ds :
         {TbTypeLand, TbTypeLimit, TbTypeOwner, TbTypePerson, TbTypeTake, TbTypeServ, TbTypeTech, TbTypeUses})
        OpenStep(ds);
    TsTypeUses->open();
    for (Dataset* ds : {TbTypeLitera, TbTypePoint, TbTypeMat, TbTypeEng, TbTypeRoom})
        OpenStep(ds);

    CreateGeneralTable(QStringLiteral("TypeStatus"));
    TbTypeStatus->open();
    TsTypeStatus->open();

    for (Dataset* ds : {TbTypeUser, TbTypeRight, TbTypeAkt, TbCountry, TbArea, TbRegion, TbAdvice, TbPlace,
                        TbStreet, TbKsp})
        OpenStep(ds);
    TsKSP->open();
    for (Dataset* ds : {TbUses, TbUsesLnk, TbExport})
        OpenStep(ds);
    TiExport->open();

    const std::pair<const char*, Dataset*> general[] = {
        {"TypeState", TbTypeState}, {"TypeWork", TbTypeWork}, {"TypeBlank", TbTypeBlank},
        {"TypeVisit", TbTypeVisit}, {"TypeRole", TbTypeRole}, {"Access", TbAccess},
        {"Role", TbRole},           {"RoleLnk", TbRoleLnk},   {"EventUser", QbEventUser},
        {"EventEdit", TbEventEdit}};
    for (const auto& [table, ds] : general) {
        CreateGeneralTable(QString::fromLatin1(table));
        ds->open();
    }
}

bool TDM2::ColumnHasType(const QString& table, const QString& column, int width, const QString& typeName) {
    return SchemaUpgrade(*m_connection).ColumnHasType(table, column, width, typeName);
}

bool TDM2::ColumnExists(const QString& table, const QString& column) {
    return SchemaUpgrade(*m_connection).ColumnExists(table, column);
}

bool TDM2::TableExists(const QString& table) {
    return SchemaUpgrade(*m_connection).TableExists(table);
}

bool TDM2::IndexExists(const QString& table, const QString& indexName) {
    return SchemaUpgrade(*m_connection).IndexExists(table, indexName);
}

bool TDM2::SqlHasRows(const QString& sql) {
    return SchemaUpgrade(*m_connection).SqlHasRows(sql);
}

void TDM2::RunUpdateScript(const QString& fileName) {
    SchemaUpgrade(*m_connection).RunUpdateScript(fileName);
}

void TDM2::RunSqlScript(const QString& path) {
    SchemaUpgrade(*m_connection).RunSqlScript(path);
}

void TDM2::UpdateTableColumns(const QString& table) {
    SchemaUpgrade(*m_connection).UpdateTableColumns(table, UpdateDbList);
}

void TDM2::CreateGeneralTable(const QString& table) {
    SchemaUpgrade(*m_connection).CreateTableIfMissing(table);
    ShowLoadStep(table);
}

void TDM2::FailureReset() {
    VlmFunctions::RegWriteString(RegRoot::LocalMachine, RegKeys::Product, kPassword, QString());
    VlmFunctions::RegWriteString(RegRoot::LocalMachine, RegKeys::Product, kPrompt, QStringLiteral("1"));
}

// The embedded database has no server to check a login: its logins live in
// `Access` with a salted hash. A new database's first administrator gets the
// configured default password. Without the login dialog the local user opens
// the file as the last login, as the operating system already let them in.
void TDM2::SeedEmbeddedPassword() {
    SchemaUpgrade(*m_connection)
        .UpdateTableColumns(QStringLiteral("Access"),
                            {{QStringLiteral("PasswordHash"), QStringLiteral("VarChar(160)")}});
    QSqlDatabase db = m_connection->database();
    const QString noneHashed =
        QStringLiteral("SELECT COUNT(*) FROM \"Access\" WHERE \"PasswordHash\" IS NOT NULL "
                       "AND \"PasswordHash\" <> ''");
    const auto none = [&] {
        QSqlQuery q(db);
        const bool r = q.exec(noneHashed) && q.next() && q.value(0).toInt() == 0;
        q.finish();
        return r;
    };
    // A register whose logins have their passwords takes no write lock here.
    if (!none())
        return;
    // Under the write lock: a second program starting at the same time
    // waits, then finds the password seeded.
    Transaction seeding(db);
    if (none()) {
        SqlRun::exec(
            *m_connection,
            QStringLiteral("UPDATE \"Access\" SET \"PasswordHash\" = ? WHERE lower(\"Login\") = lower(?)"),
            {PasswordHash::make(DefaultPassword()), DefaultUser()}, SqlText::Ready);
    }
    seeding.commit();
}

TDM2::EmbeddedLogins TDM2::ReadEmbeddedLogins() {
    QSqlDatabase db = m_connection->database();
    const SqlDialect& d = m_connection->dialect();
    EmbeddedLogins logins;
    if (d.tableExists(db, QStringLiteral("Access"))) {
        const bool hashes =
            d.column(db, QStringLiteral("Access"), QStringLiteral("PasswordHash")).has_value();
        const QString sql = hashes ? QStringLiteral("SELECT \"Login\", \"PasswordHash\" FROM \"Access\"")
                                   : QStringLiteral("SELECT \"Login\" FROM \"Access\"");
        QSqlQuery q = SqlRun::exec(*m_connection, sql, {}, SqlText::Ready);
        while (q.next())
            logins.append({q.value(0).toString(), hashes ? q.value(1).toString() : QString()});
    }
    return logins;
}

// What the logins will be once the start has seeded them: a register
// without any login (or without the table) gets the default login with the
// default password; so does the default login while no login has a
// password; a login kept without one has none.
void TDM2::CheckEmbeddedPassword(const EmbeddedLogins& logins) {
    const bool anyHashed =
        std::any_of(logins.cbegin(), logins.cend(), [](const EmbeddedLogin& l) { return !l.hash.isEmpty(); });
    const auto same = [](const QString& a, const QString& b) {
        return a.compare(b, Qt::CaseInsensitive) == 0;
    };
    bool ok = false;
    if (logins.isEmpty()) {
        ok = same(UserName, DefaultUser()) && Password == DefaultPassword();
    } else {
        for (const EmbeddedLogin& l : logins) {
            if (!same(l.name, UserName))
                continue;
            if (!anyHashed && same(l.name, DefaultUser()))
                ok = Password == DefaultPassword();
            else
                ok = l.hash.isEmpty() ? Password.isEmpty() : PasswordHash::verify(Password, l.hash);
            break;
        }
    }
    if (!ok) {
        m_connection->close();
        throw VlmError(QStringLiteral("Неверное имя пользователя или пароль !"));
    }
}

void TDM2::Disconnect() {
    try {
        CompleteRunRow();
    } catch (...) {
    }
    for (Dataset* ds : m_datasets->all()) {
        try {
            ds->close();
        } catch (...) {
        }
    }
    m_connection->close();
}
