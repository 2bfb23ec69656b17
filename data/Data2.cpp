#include "data/Data2.h"

#include "common/VlmFunctions.h"
#include "platform/AppPaths.h"
#include "platform/VlmError.h"
#include "shell/StartupLog.h"

TDM2* DM2 = nullptr;
TDM2::LoginDialogFn TDM2::ShowLoginDialog;

namespace {
const QString kLastUser = QStringLiteral("LastUser");
const QString kServer = QStringLiteral("Server");
const QString kPassword = QStringLiteral("MSSQLPassword");
const QString kPrompt = QStringLiteral("MSSQLLoginPrompt");
const QString kVersion = QStringLiteral("Version");
} // namespace

TDM2::TDM2(QObject* parent) : QObject(parent), m_connection(std::make_unique<DbConnection>()) {
    setObjectName(QStringLiteral("DM2"));
}

TDM2::~TDM2() {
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

bool TDM2::DatabaseConnected() const { return m_connection->isOpen(); }

void TDM2::Create() {
    ShowLoadStep(QStringLiteral("Связь MS SQL 2000 базой VLM"));

    UserName = VlmFunctions::RegReadString(RegRoot::CurrentUser, RegKeys::Odbc, kLastUser, DefaultUser());
    ServerName = VlmFunctions::RegReadString(RegRoot::CurrentUser, RegKeys::Odbc, kServer, QStringLiteral("(local)"));
    // The password is never kept on disk: it comes from the login dialog, or
    // from the server's own means (~/.pgpass, PGPASSWORD, peer login).
    Password.clear();
    const QString prompt =
        VlmFunctions::RegReadString(RegRoot::LocalMachine, RegKeys::Product, kPrompt, QStringLiteral("0"));
    RegistryVersion =
        VlmFunctions::RegReadString(RegRoot::LocalMachine, RegKeys::Product, kVersion, QStringLiteral("6.0.0.0"));

    if (prompt == QLatin1String("1")) {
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

// Probes and upgrade scripts of an older database.
void TDM2::UpgradeSchema() {}

// Reference tables, access tables and the run log.
void TDM2::OpenGeneralTables() {}

void TDM2::FailureReset() {
    VlmFunctions::RegWriteString(RegRoot::LocalMachine, RegKeys::Product, kPassword, QString());
    VlmFunctions::RegWriteString(RegRoot::LocalMachine, RegKeys::Product, kPrompt, QStringLiteral("1"));
}
