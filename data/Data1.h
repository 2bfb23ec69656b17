#pragma once
#include <QHash>
#include <QObject>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <functional>
#include <limits>
#include <memory>
#include <vector>

class Dataset;
class DbConnection;
class ModuleDatasets;

// The working data module: parcels, contours, points, holders and documents.
// Created at start-up after the connection module; its creation opens the
// working datasets in a fixed order, reads the login's rights, adds the
// columns the upgrade scripts do not cover and applies the number formats.
class TDM1 : public QObject {
    Q_OBJECT
public:
    explicit TDM1(QObject* parent = nullptr);
    ~TDM1() override;
    void Create();
    // The program's working module (DM1); throws VlmError ("Рабочий модуль
    // данных не создан") before it is made.
    static TDM1& instance();
    // The program's working module; null before it is made.
    static TDM1* existing();

    // --- Rights of the login, read once at creation ---
    bool CanDelete = false;         // 21: deleting and bulk editing
    bool CanEditPoints = false;     // 22: the vertex tables and the contours
    bool SeeAllParcels = false;     // 51: parcels in every state
    bool AllowDuplicateIkn = false; // 42: imports may bring an existing cadastral number
    bool CanExportBooks = false;    // 40
    bool CanImportBooks = false;    // 41
    // Every right of the login's role (AccessRights::Right numbers).
    QSet<int> LoginRights;
    bool HasRight(int right) const { return LoginRights.contains(right); }

    // --- Rights of the document registers ---
    // The datasets of orders (right 1), certificates (2), technical documents
    // (5), state acts (6), leases (7), registration books (8) and
    // registration cards (9), with their links and detail rows, refuse a post
    // ("Нет прав на изменение записей !") and a delete ("Нет прав на удаление
    // записей !") without their register's right, whatever window or command
    // writes through them. The register's right of ds; 0 for another dataset.
    int DocumentRight(const Dataset* ds) const { return m_documentRights.value(ds, 0); }
    // The refusal above, for a write through ds that does not go through its
    // post or delete (a run of vertices written at once).
    void CheckDocumentWrite(const Dataset* ds, bool deleting) const;
    // While one lives, the document datasets take writes whatever the
    // login's register rights are. Held by the imports and bulk commands
    // that their own right lets run (import, bulk editing, geometry), which
    // write documents as part of their work. Scopes nest.
    class SystemWrite {
    public:
        explicit SystemWrite(TDM1& dm) : m_dm(dm) { ++m_dm.m_systemWrites; }
        ~SystemWrite() { --m_dm.m_systemWrites; }
        SystemWrite(const SystemWrite&) = delete;
        SystemWrite& operator=(const SystemWrite&) = delete;

    private:
        TDM1& m_dm;
    };

    // --- Schema helpers, also used by the other data modules ---
    bool TableExists(const QString& name);
    // Runs a script file as one batch; a missing file does nothing.
    void ExecSqlScript(const QString& fileName);
    // Runs one statement (or a batch) in the SQL Server dialect.
    void ExecSql(const QString& text);
    // Applies UpdateDbList (Data2.h) to the table: adds missing columns and
    // widens or narrows varchar columns to the listed width.
    void AddOrAlterColumns(const QString& tableName);
    // Display and edit formats of coordinates and areas from the settings file.
    void ApplyNumberFormats();

    // The parcel query's text as its user set it, without the state rule
    // that a login without right 51 gets around it; "\Object.Sql" keeps this.
    QString ParcelSqlText() const;
    static QString DefaultParcelSql();
    // Whether a saved parcel query may be restored: one SELECT over Object.
    static bool IsParcelQuery(const QString& sql);
    // The register's own parcel query ("Select * From OBJECT ..." with its
    // values bound as params): set and left closed. ParcelSqlText() gives
    // `shown` for it, the same statement with the values written as literals.
    void SetRegisterParcelQuery(const QString& sql, const QVariantHash& params, const QString& shown);

    // --- Edit log, propagation, current holder and card counters ---
    // Writes one edit-log row for the current record of the word's dataset
    // ("object", "user", "regcard", "gosakt", "lease", "building", "owner"):
    // 1 created, 2 changed (only when the record differs from the snapshot
    // taken when its editing began), 3 deleted.
    void LogEvent(const QString& tableWord, int eventType);
    // The texts of a record's fields in field order, as the snapshots keep them.
    static QStringList RecordTexts(const Dataset& ds);
    // Carries a parcel's new cadastral number into the documents linked to it,
    // all or nothing, and re-reads their datasets.
    void PropagateIkn(int parcel, const QString& ikn);
    // Moves TbUser to the first holder whose right is in force today (not a
    // termination, DateLast empty or not past); the last holder when none is.
    void LocateCurrentUser();
    // A registration card's values for its counters; an absent card is ("", -1, -1, -1).
    struct CardValues {
        QString IKN;
        int Performer = -1, Status = -1, Replication = -1;
    };
    CardValues CardOld, CardNew;
    // Moves the card counters from CardOld to CardNew.
    void UpdateCardStatistics();

    // --- Vertices appended in bulk ---
    // Where a run of vertices goes: under Parent (null: the point dataset's
    // master row, made first when there is none and the table makes one for
    // a first vertex), after the vertex keyed After (null: after the last).
    struct VertexPlace {
        QVariant Parent;
        QVariant After;
    };
    // Appends rows to a vertex table of this module (TbPoint, TbPlanPoint,
    // TbAgroPoint, TbServPoint, TbLimPoint, TbNotePoint, TbLeasePoint) with
    // one prepared insert, in one transaction. Each row holds column values
    // of the column types ("X", "Y", "Name" ...); its SortNumber and Number,
    // where it holds none, are one past the integer parts of the row before
    // it, as an insert into the dataset numbers them. Refused without
    // right 22 where the dataset refuses. The dataset then re-reads and stands
    // on the last new row. Returns the new rows' keys in order.
    QVariantList AppendVertices(Dataset* points, const QList<QVariantHash>& rows,
                                const VertexPlace& place = {});
    // One vertex of a run too long to hold in rows of values: its place,
    // its Name, Litera and OldLine where the run writes them, and its
    // SortNumber and Number where given (NaN: one past the integer part of
    // the row before it, as AppendVertices numbers a row without them).
    struct VertexValues {
        double X = 0, Y = 0, Z = 0;
        double SortNumber = std::numeric_limits<double>::quiet_NaN();
        double Number = std::numeric_limits<double>::quiet_NaN();
        QString Name;
        QString Litera;
        double OldLine = 0;
    };
    // The columns a run writes besides the parent, SortNumber, Number, X and Y.
    enum VertexColumn { VertexZ = 1, VertexName = 2, VertexLitera = 4, VertexOldLine = 8 };
    // Fills the emptied chunk with the run's next rows (at most
    // VertexChunkRows of them); a chunk left empty ends the run. It may throw
    // to end the run without writing anything.
    using VertexSource = std::function<void(std::vector<VertexValues>& chunk)>;
    // Appends the rows of a run to a vertex table as AppendVertices does (the
    // same tables, rights, place and numbering, one transaction, the dataset
    // re-read on the last new row), holding one chunk of rows at a time: a
    // chunk is written by one insert of VertexChunkRows rows, prepared once
    // (the last, shorter chunk by one more). columns: VertexColumn flags.
    // Returns how many rows were written.
    qint64 AppendVertexRun(Dataset* points, int columns, const VertexSource& next,
                           const VertexPlace& place = {});
    // The rows a chunk of AppendVertexRun holds and its insert writes.
    int VertexChunkRows = 2000;

    // --- Many rows posted one after another ---
    // A dataset of this module that is read again after each save (the
    // point lists and other detail lists) is not while this lives: a posted
    // row stays where it was appended, and the dataset is read once, on its
    // current record, by Finish (or when the scope ends, errors then
    // ignored: the error that ended the run is the one to report). Posting n
    // rows so costs n writes instead of n reads of a growing list. Nested
    // scopes on one dataset read it once, at the outer one's end.
    class RereadAtEnd {
    public:
        RereadAtEnd(TDM1& dm, Dataset& ds);
        ~RereadAtEnd();
        RereadAtEnd(const RereadAtEnd&) = delete;
        RereadAtEnd& operator=(const RereadAtEnd&) = delete;
        void Finish();

    private:
        TDM1& m_dm;
        Dataset& m_ds;
        bool m_outer = false;
    };

    // --- Datasets ---
    // Parcels and their parts.
    Dataset *QbObject = nullptr, *QsObject = nullptr, *QiObject = nullptr;
    Dataset *TbPolygon = nullptr, *TsPolygon = nullptr, *TbPoint = nullptr, *TsPoint = nullptr,
            *TbVector = nullptr, *TsVector = nullptr, *QiPoint = nullptr;
    Dataset *TbPlan = nullptr, *TbPlanPoint = nullptr, *TbFloor = nullptr, *TbAgro = nullptr,
            *TbAgroPoint = nullptr;
    Dataset *TbServitut = nullptr, *TbServPoint = nullptr, *TbLimination = nullptr, *TbLimPoint = nullptr,
            *TbMortgage = nullptr, *TbOther = nullptr, *TbOtherPoint = nullptr, *TbNote = nullptr,
            *TbNotePoint = nullptr, *TbRoad = nullptr, *TbObjShp = nullptr, *TbObjectLnk = nullptr,
            *TbLandCost = nullptr;
    // Holders.
    Dataset *TbUser = nullptr, *TsUser = nullptr, *TiUser = nullptr, *TbUserLnk = nullptr,
            *TbUserDoc = nullptr, *TbPrivilege = nullptr;
    // Parcel and holder pairs of the whole register (the parcel-holder list builds its text).
    Dataset* QbObjUser = nullptr;
    // Persons, legal entities, banks and decisions.
    Dataset *QbPeople = nullptr, *QsPeople = nullptr, *QbFirm = nullptr, *QsFirm = nullptr,
            *TbWorking = nullptr, *TbBankScore = nullptr, *QbBank = nullptr, *QsBank = nullptr,
            *QbDecision = nullptr, *QiDecision = nullptr;
    // Documents.
    Dataset *QbTechDoc = nullptr, *TbTechDocLnk = nullptr, *QiTechDoc = nullptr;
    Dataset *QbBookReg = nullptr, *TbBookRec = nullptr, *QbBookStat = nullptr, *QbBookSum = nullptr,
            *TbBookLnk = nullptr;
    Dataset *QbRegCard = nullptr, *QiRegCard = nullptr, *TbRegCardLnk = nullptr, *QbReplication = nullptr,
            *QsReplication = nullptr, *QbStatistics = nullptr, *QbStatFirm = nullptr;
    Dataset *QbGosAkt = nullptr, *TbGosAktLnk = nullptr, *QiGosAkt = nullptr;
    Dataset *QbLease = nullptr, *QiLease = nullptr, *TbLeasePoly = nullptr, *TbLeasePoint = nullptr,
            *TbLeaseVector = nullptr;
    Dataset *QbCertificat = nullptr, *QiCertificat = nullptr, *TbCertUser = nullptr, *TsCertUser = nullptr,
            *TbCertLnk = nullptr;
    Dataset *QbOrder = nullptr, *TbVisit = nullptr, *TbOrderDoc = nullptr, *TbOrderLnk = nullptr;
    // The parcel's orders (linked by OrderLnk) and book records (linked by
    // BookLnk), newest first; opened only when asked for.
    Dataset *QiOrder = nullptr, *QiBookReg = nullptr;
    Dataset *QiBuilding = nullptr, *TbExport = nullptr;
    // Registration-card print queries.
    Dataset *qbCardLand = nullptr, *qbCardUser = nullptr, *qbCardDec = nullptr;
    // General-purpose queries whose text the caller sets.
    Dataset *Query = nullptr, *QbSql = nullptr, *QbAny = nullptr, *QuerySQL = nullptr;

    // --- Documents: merge base, boundary descriptions, land explication ---
    // Registration-card print queries over the current parcel.
    Dataset *qbCardSrv = nullptr, *qbCardLim = nullptr, *qbCardLease = nullptr, *qbCardCert = nullptr;
    // The boundary-description rows of the current parcel's contours.
    Dataset* QbVector = nullptr;

    // (Re-)creates the merge base when it is missing or when forced, then
    // fills its one record from the current parcel, holder, documents,
    // territory and settings and sets the documents' report variables
    // (Data1MergeBase.cpp). Problems with the field list or the file are
    // reported to the user and leave an existing file as it was.
    void BuildMergeBase(bool force);
    // The same build; a refusal is not shown but returned (empty when the
    // merge base was written), for callers that tell it only when the base
    // is really read.
    QString BuildMergeBaseOrRefusal(bool force);
    // A register number the caller computed for the new row of ds (an act's
    // Blank_Num, a card's C_Number), set and kept as the row's proposal: at
    // post it moves on when another workstation stored it meanwhile.
    void ProposeNumber(Dataset* ds, const QString& column, const QString& number);

    // The merge base's fields and its record as last written by
    // BuildMergeBase; empty when none was written.
    QStringList MergeBaseFields, MergeBaseValues;

    // One stretch of the boundary, from one lettered point to the next.
    struct BoundaryStretch {
        QString From, UpTo, Note;
    };
    // The stretches of the last CollectBoundaryStretches, in contour order.
    QList<BoundaryStretch> Stretches;
    // Builds Stretches from the current parcel's boundary descriptions; their number.
    int CollectBoundaryStretches();
    // Stretches, and the report variables "OpisMej" and "OpisUse".
    void BuildBoundaryDescriptions();
    // The report variables of the plan's and the soil groups' explications.
    void BuildLandExplication();

private:
    DbConnection& connection() const;
    void CreateDatasets();
    // The card print queries' texts, report names and calculated fields.
    void AttachCardFields();
    void ReadRights();
    void RestoreParcelQuery();
    void SetParcelQuery(const QString& sql);
    void ApplyStateRule(Dataset& parcels);
    // The datasets that need right 22 to change.
    QList<Dataset*> GeometryDatasets() const;
    void ProtectPoints();
    void ProtectRegister();
    void ProtectDocuments();
    // Numbers, letters, floors, barcodes and register numbers of new rows.
    void AttachNumbering();
    void LockForNumbering(const QString& table);
    void NumberInParcel(Dataset* ds, const QString& table, const QString& column, bool asFloat);
    void NumberVertices(Dataset* ds, std::function<void()> makeParent);
    void LetterOnNew(Dataset* ds, const QString& sql, std::function<QVariant()> owner, bool integerGradus);
    void BarcodeOnInsert(Dataset* ds, const QString& table, const QString& numberColumn, const QString& kind);
    // The buildings module numbers its barcodes the same way.
    friend class TDM4;
    void RegisterNumber(Dataset* ds, const QString& table, const QString& key, const QString& column,
                        bool needsSetting);
    void SyncWidths(const QString& table, std::initializer_list<Dataset*> datasets);

    // Defaults, carry-overs and calculated fields of new and shown rows.
    void AttachDefaults();
    void AttachCalculatedFields();
    // Snapshots, logs, cost history, the duplicate question and the re-reads after a save.
    void AttachSaving();
    void AddCostHistory(Dataset& parcel);
    void AskAboutDuplicateIkn(Dataset& parcel);
    void RereadPropagated();
    void RereadCardCounters();
    // Dependent rows deleted with their parent, and a vertex's letter.
    void AttachCascades();
    // Field texts by table word when editing began; whether the last post was an insert.
    QHash<QString, QStringList> m_snapshots;
    QHash<QString, bool> m_postInserting;
    // The parcel's money values when its editing began: CostTax, DateTax, CostMarket, DateMarket.
    QVariant m_prevCostTax, m_prevDateTax, m_prevCostMarket, m_prevDateMarket;
    // Carried from the current card and order to a new one.
    QVariantList m_cardCarry, m_orderCarry;
    // The parent a first vertex of a table needs, appended and posted.
    QHash<Dataset*, std::function<void()>> m_makeVertexParent;
    // Datasets whose re-read after a save waits for a RereadAtEnd scope's
    // end; true once a post was left unread.
    QHash<Dataset*, bool> m_rereadHeld;
    bool m_deletingPoint = false;
    bool m_propagated = false;

    std::unique_ptr<ModuleDatasets> m_datasets;
    QString m_parcelSql;        // as its user set it
    QString m_parcelSqlApplied; // what the query runs (with the state rule)
    QString m_registerSql, m_registerShown;
    // SortNumber and Number (or the floor) of the current vertex when an insert began.
    QVariant m_keptSort, m_keptNumber;
    // Register numbers proposed to new rows, by dataset; whether it held rows.
    QHash<Dataset*, QString> m_proposed;
    QHash<Dataset*, bool> m_hadRows;
    // Document datasets and their register's right; open SystemWrite scopes.
    QHash<const Dataset*, int> m_documentRights;
    int m_systemWrites = 0;
};

extern TDM1* DM1;
