#pragma once
#include "common/VlmTypes.h"
#include "platform/DbConnection.h"

#include <QObject>
#include <QString>
#include <functional>
#include <memory>

// The connection data module: reads the connection values, asks for the
// login when told to, opens the connection the whole program shares, and
// prepares the schema and the general tables.
class TDM2 : public QObject {
    Q_OBJECT
public:
    explicit TDM2(QObject* parent = nullptr);
    ~TDM2() override;

    // The module's creation. An error after the connection attempt is
    // rethrown (for the application's handler) once the next start has been
    // prepared.
    void Create();

    // The old program had two connections (BDE and ADO) to one catalogue; one
    // connection serves both roles here.
    bool DatabaseConnected() const;
    bool ADOConnectionConnected() const { return DatabaseConnected(); }
    DbConnection& Connection() { return *m_connection; }

    QString UserName;
    QString Password;
    QString ServerName;
    // `Version` as read from the registry at creation.
    QString RegistryVersion;
    // True when the login dialog was shown and cancelled.
    bool LoginCancelled = false;

    // Shows the login dialog with the values filled in; false on cancel.
    // The window library installs it.
    using LoginDialogFn = std::function<bool(QString& server, QString& user, QString& password)>;
    static LoginDialogFn ShowLoginDialog;

    // Registry defaults of the connection values.
    static QString DefaultUser();
    static QString DefaultPassword();

    // Schema probes and scripts on the module's connection (see SchemaUpgrade).
    bool ColumnHasType(const QString& table, const QString& column, int width, const QString& typeName);
    bool ColumnExists(const QString& table, const QString& column);
    bool TableExists(const QString& table);
    bool IndexExists(const QString& table, const QString& indexName);
    bool SqlHasRows(const QString& sql);
    void RunUpdateScript(const QString& fileName);
    void RunSqlScript(const QString& path);
    // Applies UpdateDbList to the table: adds missing columns, re-types
    // varchar columns of another width.
    void UpdateTableColumns(const QString& table);
    // A general table: created from "Sql\<table>.Sql" when it does not exist,
    // then shown on the splash. The caller opens its dataset afterwards.
    void CreateGeneralTable(const QString& table);

private:
    void OpenConnection();
    // A database without any of the register's tables gets the whole schema.
    void EnsureSchema();
    void CheckEmbeddedLogin(bool passwordTyped);
    void UpgradeSchema();
    void OpenGeneralTables();
    void FailureReset();

    std::unique_ptr<DbConnection> m_connection;
};

extern TDM2* DM2;
// The column list of TDM2::UpdateTableColumns; the caller fills it before the call.
extern QList<VlmTypes::TUpdateDb> UpdateDbList;
