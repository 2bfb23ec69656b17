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
    // Ends a start that cannot go on: the run's row completed, the
    // datasets and the connection closed.
    void Disconnect();

    // The register is reached through one connection, which serves both the
    // table roles and the query (ADO) roles the callers ask for.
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
    // Whether a start shows the login dialog: `MSSQLLoginPrompt` is exactly
    // "1". A missing value or key means no dialog, for the start and the
    // settings window alike.
    static bool LoginPromptWanted();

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

    // --- Territorial look-ups, pickers and streets (Data2Territory.cpp) ---
    // A KOATUU code has ten digits: 1-2 the oblast (`ID_Area`), 3-5 the raion
    // (`ID_Region`), 6-8 with "00" the council (`ID_Advice`), 6-10 the
    // settlement (`ID_Place`); digits 9-10 "00" name the council itself.
    // Names of the units found by LocateKoatuu and the pickers.
    QString AreaName, RegionName, AdviceName;
    // The settlement: its type's name, a blank and its name (the name alone
    // when the type is unknown).
    QString PlaceName;
    // The name of the legal entity that runs the farm given to LocateKoatuu.
    QString KspName;
    // Of the last street asked for through GetStreetText: type's short name,
    // a blank and the street's name; and its postcode (`ID_Index`).
    QString StreetText, StreetIndex;

    // Positions TbArea, TbRegion, TbAdvice, TbPlace (and TbKsp on kspId > 0)
    // on the code and fills the names above; a level that is not found
    // leaves its name and the names below it empty.
    void LocateKoatuu(const QString& code, int kspId);
    // Lets the user compose a code through the lists of the cascade. depth:
    // 1 stops at the oblast, 2 the raion, 3 the council, other values the
    // settlement. Returns the new code followed by the rest of code beyond
    // its length (a cadastral number keeps its last groups); a cancel at the
    // oblast list returns code trimmed.
    QString PickKoatuu(const QString& code, int depth);
    // Lets the user pick a farm of a council through the lists; its `ID_Ksp`,
    // 0 when cancelled at the oblast list.
    int PickKsp(const QString& code, int kspId);
    // The street's full text (also kept in StreetText and StreetIndex); empty
    // when there is no such street. TbStreet keeps its filter and record.
    QString GetStreetText(int streetId);
    // The street named by a text such as "вул. Шевченка" in the settlement
    // (first ten characters of koatuu): found, or added (TbStreet then
    // stands on the new street). 0 for an empty text or a text that is only
    // a street type.
    int FindOrAddStreetByText(const QString& koatuu, const QString& streetText);
    // The street of the settlement (first ten characters of koatuu, which may
    // be a whole cadastral number; empty: the current parcel's), type and
    // name: found, or added with the other values (TbStreet then stands on
    // the new street). An empty typeCode is 4.
    // 0 when koatuu has fewer than ten characters or name is empty. A
    // typeCode that is not a whole number raises VlmError.
    int FindOrAddStreet(const QString& koatuu, const QString& typeCode, const QString& name,
                        const QString& nameWhom, const QString& index, const QString& note);

    // Shows a list of the territorial cascade modally over the module's
    // dataset and returns its answer. listName: "TListArea" (TbArea),
    // "TListRegion" (TbRegion), "TListAdvice" (TbAdvice), "TListPlace"
    // (TbPlace) or "TListKSP" (TbKsp); hint: the mode given ("Select").
    // The answer: "Ok" (the dataset's current record is the choice),
    // "Selected" (that record, and the walk stops at this level), "Cancel"
    // or "" (closed without a choice). The directory windows install it;
    // unset, every list answers "Cancel".
    using TerritoryListFn = std::function<QString(const QString& listName, const QString& hint)>;
    static TerritoryListFn ShowTerritoryList;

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
    // The embedded register's logins with their password hashes (none
    // without the table or its hash column), read only.
    struct EmbeddedLogin {
        QString name, hash;
        bool operator==(const EmbeddedLogin&) const = default;
    };
    using EmbeddedLogins = QList<EmbeddedLogin>;
    EmbeddedLogins ReadEmbeddedLogins();
    // The typed login against those logins: throws, the connection closed,
    // when they do not let it in.
    void CheckEmbeddedPassword(const EmbeddedLogins& logins);
    void SeedEmbeddedPassword();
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
    QSqlQuery RunService(const QString& sql, const QVariantList& binds = {});
    // The current settlement of TbPlace with its type's name.
    QString SettlementName();
    // The first row of a statement with one bound key (empty: none), and its first value.
    QVariantList RowByKey(const QString& sql, const QVariant& key);
    QVariant ValueByKey(const QString& sql, const QVariant& key);
    int FindStreet(const QString& territory, int type, const QString& name);

    std::unique_ptr<DbConnection> m_connection;
    std::unique_ptr<ModuleDatasets> m_datasets;
};

extern TDM2* DM2;
// The column list of TDM2::UpdateTableColumns; the caller fills it before the call.
extern QList<VlmTypes::TUpdateDb> UpdateDbList;
