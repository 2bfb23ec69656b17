#pragma once
#include "common/VlmTypes.h"
#include "platform/sql/DbConnection.h"

#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVector>
#include <functional>
#include <memory>

class Dataset;
class ModuleDatasets;
class QSqlQuery;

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

    // The register is reached through one connection, which serves both the
    // BDE and the ADO roles the callers ask for.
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

    // --- One-call SQL services (numbering, single values, pick lists) ---
    // The statement is written in the SQL Server dialect; the dialect adapts
    // it. A statement that fails raises VlmError with SqlFailureText(sql)
    // followed by the server's reason.
    // The first column of the last row plus one; 1 without rows (a Null
    // reads as 0). A result of 0 is reported as a failure and 0 returned.
    int GetNextInteger(const QString& sql);
    // The same for 64-bit numbers read from the column's text (barcodes); a
    // text that is not a whole number is a failure.
    qint64 GetNextInt64(const QString& sql);
    // The first column of the last row (Null when that field is Null); 0 without rows.
    void GetSqlValue(const QString& sql, QVariant& value);
    // The same with values bound to the statement's "?" in order.
    int GetNextInteger(const QString& sql, const QVariantList& binds);
    qint64 GetNextInt64(const QString& sql, const QVariantList& binds);
    void GetSqlValue(const QString& sql, const QVariantList& binds, QVariant& value);
    // One list line per row: a one-column result gives its text (a float
    // rounded to two decimals), more columns the first two texts joined by a
    // blank; rows with an empty text add no line. ListIds gets one entry per
    // row: the third column when there are exactly three and the third is an
    // integer column, else 0.
    void FillStringsFromSql(const QString& sql, QStringList& strings, bool clearFirst, bool closeAfter);
    QVector<qint32> ListIds;
    static QString SqlFailureText(const QString& sql);

    // "Обновление баз данных": the register queries read again, each kept on
    // its current record.
    void ReopenRegistryData();

    // The run log's row of this run (0 until it is written).
    int RunId = 0;

    // --- Datasets (opened at creation, in this order) ---
    Dataset *TbTypeWorking = nullptr, *TbTypePlace = nullptr, *TbTypeStreet = nullptr, *TbTypeReg = nullptr,
            *TbTypeFirm = nullptr, *TbTypeCost = nullptr, *TbTypeLegal = nullptr, *TbTypeOrg = nullptr,
            *TbTypeDec = nullptr, *TbTypeDoc = nullptr;
    Dataset *TbTypeLand = nullptr, *TbTypeLimit = nullptr, *TbTypeOwner = nullptr, *TbTypePerson = nullptr,
            *TbTypeTake = nullptr, *TbTypeServ = nullptr, *TbTypeTech = nullptr, *TbTypeUses = nullptr,
            *TsTypeUses = nullptr, *TbTypeLitera = nullptr, *TbTypePoint = nullptr, *TbTypeMat = nullptr,
            *TbTypeEng = nullptr, *TbTypeRoom = nullptr;
    Dataset *TbTypeStatus = nullptr, *TsTypeStatus = nullptr;
    Dataset *TbTypeUser = nullptr, *TbTypeRight = nullptr, *TbTypeAkt = nullptr, *TbCountry = nullptr,
            *TbArea = nullptr, *TbRegion = nullptr, *TbAdvice = nullptr, *TbPlace = nullptr,
            *TbStreet = nullptr, *TbKsp = nullptr, *TsKSP = nullptr, *TbUses = nullptr, *TbUsesLnk = nullptr,
            *TbExport = nullptr, *TiExport = nullptr;
    Dataset *TbTypeState = nullptr, *TbTypeWork = nullptr, *TbTypeBlank = nullptr, *TbTypeVisit = nullptr,
            *TbTypeRole = nullptr, *TbAccess = nullptr, *TbRole = nullptr, *TbRoleLnk = nullptr;
    // The run log (its opening appends this run's row) and the edit log under it.
    Dataset *QbEventUser = nullptr, *TbEventEdit = nullptr;
    // The edit log viewer; its text is set by the change-history window.
    Dataset* QbEvent = nullptr;

private:
    void OpenConnection();
    // A database without any of the register's tables gets the whole schema.
    void EnsureSchema();
    void RestoreGeneralTables();
    void CheckEmbeddedLogin(bool passwordTyped);
    void UpgradeSchema();
    void OpenGeneralTables();
    void FailureReset();
    void CreateDatasets();
    void AttachHandlers();
    void NumberOnInsert(Dataset* dataset, const QString& table, const QString& column);
    // Throws VlmError unless the login holds the administration right.
    void RequireAdministration();
    void AppendRunRow(Dataset& log);
    void CompleteRunRow();
    // Runs a service statement; throws the services' failure.
    void RunService(QSqlQuery& query, const QString& sql, const QVariantList& binds = {});

    std::unique_ptr<DbConnection> m_connection;
    std::unique_ptr<ModuleDatasets> m_datasets;
};

extern TDM2* DM2;
// The column list of TDM2::UpdateTableColumns; the caller fills it before the call.
extern QList<VlmTypes::TUpdateDb> UpdateDbList;
