#include "data/Data1.h"

#include "common/VlmFunctions.h"
#include "common/VlmTypes.h"
#include "data/AccessRights.h"
#include "data/Data2.h"
#include "data/ModuleDatasets.h"
#include "data/ModuleHost.h"
#include "data/SchemaUpgrade.h"
#include "data/ScriptRunner.h"
#include "platform/QuotedText.h"
#include "platform/VlmError.h"
#include "platform/dataset/Dataset.h"
#include "platform/dialogs/Prompt.h"
#include "platform/sql/DbConnection.h"
#include "platform/sql/SqlSelectGuard.h"
#include "platform/sql/SqlTokens.h"
#include "platform/system/AppPaths.h"
#include "platform/system/CodePage.h"

#include <QFile>
#include <QSqlError>
#include <QSqlField>
#include <QSqlQuery>
#include <QSqlRecord>
#include <algorithm>

TDM1* DM1 = nullptr;

TDM1::TDM1(QObject* parent)
    : QObject(parent), m_datasets(std::make_unique<ModuleDatasets>(this, QStringLiteral("dm1"))) {
    setObjectName(QStringLiteral("DM1"));
    CreateDatasets();
    AttachNumbering();
    AttachDefaults();
    AttachSaving();
    AttachCascades();
    QbObject->BeforeOpen = [this](Dataset& ds) { ApplyStateRule(ds); };
    QbObject->AfterScroll = [](Dataset&) { moduleHost().ParcelMoved(); };
}

TDM1::~TDM1() {
    m_datasets->clear();
    if (DM1 == this)
        DM1 = nullptr;
}

TDM1& TDM1::instance() {
    if (!DM1)
        throw VlmError(QStringLiteral("Рабочий модуль данных не создан"));
    return *DM1;
}

TDM1* TDM1::existing() {
    return DM1;
}

DbConnection& TDM1::connection() const {
    return DbConnection::current();
}

// The order of the steps is the order the splash shows them in.
void TDM1::Create() {
    ShowLoadStep(QStringLiteral("Открытие рабочих таблиц:"));
    OpenStep(TbLandCost);
    UpdateDbList = {{QStringLiteral("Name"), QStringLiteral("Varchar(255) Not Null")}};
    AddOrAlterColumns(QStringLiteral("Decision"));
    OpenStep(QbDecision, QStringLiteral("Decision"));
    OpenStep(QbPeople, QStringLiteral("People"));
    QsPeople->open();
    OpenStep(QbFirm, QStringLiteral("Firm"));
    QsFirm->open();
    OpenStep(TbWorking);
    OpenStep(TbBankScore);
    OpenStep(QbBank, QStringLiteral("Bank"));
    QsBank->open();

    // The parcel query the user left at the last exit, then the rights that
    // decide what it may show.
    QString saved;
    QFile file(AppPaths::join(moduleHost().ProgramFolder(), QStringLiteral("Object.Sql")));
    if (file.exists() && file.open(QIODevice::ReadOnly))
        saved = CodePage::decodeUtf8OrCp1251(file.readAll()).trimmed();
    ReadRights();
    SetParcelQuery(saved);
    ProtectPoints();
    ProtectRegister();
    ProtectDocuments();

    ShowLoadStep(QStringLiteral("Object"));
    QbObject->open();
    QsObject->open();
    SyncWidths(QStringLiteral("Object"), {QbObject, QsObject});

    for (Dataset* ds : {TbObjectLnk, TbObjShp, TbUser})
        OpenStep(ds);
    TsUser->open();
    TiUser->open();
    OpenStep(TbUserLnk);
    UpdateDbList = {{QStringLiteral("AttachDoc"), QStringLiteral("Varchar (250)")}};
    AddOrAlterColumns(QStringLiteral("UserDoc"));
    for (Dataset* ds : {TbUserDoc, TbPolygon, TbPoint, TbVector, TbPlan, TbFloor, TbPlanPoint, TbAgro,
                        TbAgroPoint, TbExport})
        OpenStep(ds);
    OpenStep(QbTechDoc, QStringLiteral("TechDoc"));
    TbTechDocLnk->open();

    UpdateDbList = {{QStringLiteral("DateCreate"), QStringLiteral("DateTime")},
                    {QStringLiteral("DateEdit"), QStringLiteral("DateTime")}};
    AddOrAlterColumns(QStringLiteral("BookReg"));
    OpenStep(QbBookReg, QStringLiteral("BookReg"));
    UpdateDbList = {{QStringLiteral("DateCreate"), QStringLiteral("DateTime")},
                    {QStringLiteral("DateEdit"), QStringLiteral("DateTime")},
                    {QStringLiteral("Tech_Num"), QStringLiteral("VarChar(20)")}};
    AddOrAlterColumns(QStringLiteral("BookRec"));
    OpenStep(TbBookRec, QStringLiteral("BookRec"));
    OpenStep(QbBookStat, QStringLiteral("BookStat"));
    OpenStep(QbBookSum, QStringLiteral("BookSum"));
    if (!TableExists(QStringLiteral("BookLnk")))
        ExecSql(QStringLiteral("Create Table \"BookLnk\"\n"
                               "(\"ID_BookRec\"  Int Not Null,\n"
                               " \"ID_Object\"   Int,\n"
                               " \"IKN\"         Varchar(50),\n"
                               " \"Address\"     Varchar(200),\n"
                               " Constraint \"PR_BookLnk\" Primary Key(\"ID_BookRec\", \"ID_Object\")\n"
                               ");"));
    OpenStep(TbBookLnk, QStringLiteral("BookLnk"));

    ShowLoadStep(QStringLiteral("RegCard"));
    QbRegCard->open();
    QiRegCard->open();
    SyncWidths(QStringLiteral("RegCard"), {QbRegCard, QiRegCard});
    TbRegCardLnk->open();
    OpenStep(QbReplication, QStringLiteral("Replication"));
    QsReplication->open();
    OpenStep(QbStatistics, QStringLiteral("Statistics"));
    OpenStep(QbStatFirm, QStringLiteral("StatFirm"));
    ShowLoadStep(QStringLiteral("TechDoc"));
    for (Dataset* ds : {QbTechDoc, TbTechDocLnk, QiTechDoc})
        ds->open();
    ShowLoadStep(QStringLiteral("GosAkt"));
    for (Dataset* ds : {QbGosAkt, TbGosAktLnk, QiGosAkt})
        ds->open();
    for (Dataset* ds : {TbPrivilege, TbServitut, TbServPoint, TbLimination, TbLimPoint, TbMortgage})
        OpenStep(ds);
    OpenStep(QbLease, QStringLiteral("Lease"));
    QiLease->open();
    for (Dataset* ds :
         {TbLeasePoly, TbLeasePoint, TbLeaseVector, TbRoad, TbOther, TbOtherPoint, TbNote, TbNotePoint})
        OpenStep(ds);
    OpenStep(QbCertificat, QStringLiteral("Certificat"));
    QiCertificat->open();
    UpdateDbList = {{QStringLiteral("ID_Object"), QStringLiteral("Integer")}};
    AddOrAlterColumns(QStringLiteral("dbo.CertUser"));
    OpenStep(TbCertUser);
    TsCertUser->open();
    TbCertLnk->open();

    // Missing order tables come from their scripts ("Sql" of the working
    // folder, else the shipped ones).
    SchemaUpgrade upgrade(connection());
    upgrade.CreateTableIfMissing(QStringLiteral("Order"));
    UpdateDbList = {{QStringLiteral("ID_IKN"), QStringLiteral("VarChar(50)")},
                    {QStringLiteral("Address"), QStringLiteral("VarChar(250)")},
                    {QStringLiteral("Termin"), QStringLiteral("Integer")},
                    {QStringLiteral("Pay_Date"), QStringLiteral("DateTime")},
                    {QStringLiteral("Pay_Sum"), QStringLiteral("Float")},
                    {QStringLiteral("Pay_Note"), QStringLiteral("Varchar(200)")}};
    AddOrAlterColumns(QStringLiteral("\"Order\""));
    OpenStep(QbOrder, QStringLiteral("Order"));
    const std::pair<const char*, Dataset*> orderTables[] = {
        {"Visit", TbVisit}, {"OrderDoc", TbOrderDoc}, {"OrderLnk", TbOrderLnk}};
    for (const auto& [name, ds] : orderTables) {
        const QString table = QString::fromLatin1(name);
        ShowLoadStep(table);
        upgrade.CreateTableIfMissing(table);
        ds->open();
    }
    UpdateDbList.clear();
    // The buildings module creates its owner tables after this module; the
    // register opens the parcel's buildings then.
    if (TableExists(QStringLiteral("Owner")) && TableExists(QStringLiteral("BuildingLnk")))
        QiBuilding->open();
    ApplyNumberFormats();
}

// --- Rights ---------------------------------------------------------------------

void TDM1::ReadRights() {
    CanDelete = CanEditPoints = SeeAllParcels = AllowDuplicateIkn = CanExportBooks = CanImportBooks = false;
    LoginRights = AccessRights::ReadLoginRights(connection(), DM2 ? DM2->UserName : QString());
    CanDelete = HasRight(AccessRights::DeleteAndBulkEdit);
    CanEditPoints = HasRight(AccessRights::EditGeometry);
    SeeAllParcels = HasRight(AccessRights::AllParcelStates);
    AllowDuplicateIkn = HasRight(AccessRights::DuplicateCadastralNumbers);
    CanExportBooks = HasRight(AccessRights::ExportMenu);
    CanImportBooks = HasRight(AccessRights::ImportMenu);
}

// Without the geometry right the contours and the vertex tables are read-only,
// and a post that gets through anyway is refused by the dataset itself.
QList<Dataset*> TDM1::GeometryDatasets() const {
    return {TbPolygon, TbPoint, TbPlanPoint, TbAgroPoint, TbOtherPoint, TbServPoint, TbLimPoint};
}

void TDM1::ProtectPoints() {
    // The second cursors of the contours and their vertices are guarded as
    // the first ones are.
    QList<Dataset*> guarded = GeometryDatasets();
    guarded << TsPolygon << TsPoint;
    for (Dataset* ds : guarded) {
        ds->setReadOnly(!CanEditPoints);
        auto guard = [this](Dataset::Event next) {
            return [this, next](Dataset& d) {
                if (!CanEditPoints)
                    throw VlmError(QStringLiteral("Нет прав на изменение координат и контуров"));
                if (next)
                    next(d);
            };
        };
        ds->BeforePost = guard(ds->BeforePost);
        ds->BeforeDelete = guard(ds->BeforeDelete);
    }
}

// Without the deletion right no parcel, holder or detail row that the
// register's delete commands remove is deleted, by whatever asks: a window,
// a bulk command or an import, through the register's datasets or their
// second cursors. The refusal comes before anything is changed,
// the delete's cascade included.
//
// The second cursors of the parcels and of all holders only read: nothing
// is written through them, and a write there would pass by the handlers of
// the first cursors (the edit log, the number checks, the cascade of a
// delete), so they are read-only.
void TDM1::ProtectRegister() {
    for (Dataset* ds : {QiObject, TiUser})
        ds->setReadOnly(true);
    for (Dataset* ds :
         {QbObject,     QiObject,   TbPolygon,   TsPolygon,   TbPoint,     TsPoint,    TbVector,
          TsVector,     TbPlan,     TbPlanPoint, TbAgro,      TbAgroPoint, TbServitut, TbServPoint,
          TbLimination, TbLimPoint, TbMortgage,  TbPrivilege, TbUser,      TiUser,     TbUserDoc}) {
        ds->BeforeDelete = [this, next = ds->BeforeDelete](Dataset& d) {
            if (!CanDelete)
                throw VlmError(QStringLiteral("Нет прав на удаление записей !"));
            if (next)
                next(d);
        };
    }
}

// Each register's datasets: the documents, their links to parcels, holders
// and persons, their detail rows and the register's own lists. The guard
// comes before every other handler, so a refused post or delete changes
// nothing, its numbering and cascade included.
void TDM1::ProtectDocuments() {
    const std::pair<int, QList<Dataset*>> registers[] = {
        {AccessRights::Orders, {QbOrder, TbVisit, TbOrderDoc, TbOrderLnk}},
        {AccessRights::Certificates, {QbCertificat, TbCertUser, TsCertUser, TbCertLnk}},
        {AccessRights::TechDocs, {QbTechDoc, TbTechDocLnk}},
        {AccessRights::StateActs, {QbGosAkt, TbGosAktLnk}},
        {AccessRights::Leases, {QbLease, TbLeasePoly, TbLeasePoint, TbLeaseVector}},
        {AccessRights::RegistrationBooks, {QbBookReg, TbBookRec, TbBookLnk, QbBookStat, QbBookSum}},
        {AccessRights::RegistrationCards,
         {QbRegCard, TbRegCardLnk, QbReplication, QsReplication, QbStatistics, QbStatFirm}},
    };
    for (const auto& [right, datasets] : registers) {
        for (Dataset* ds : datasets) {
            if (m_documentRights.contains(ds))
                continue;
            m_documentRights.insert(ds, right);
            auto guard = [this](Dataset::Event next, bool deleting) {
                return [this, next, deleting](Dataset& d) {
                    CheckDocumentWrite(&d, deleting);
                    if (next)
                        next(d);
                };
            };
            ds->BeforePost = guard(ds->BeforePost, false);
            ds->BeforeDelete = guard(ds->BeforeDelete, true);
        }
    }
}

void TDM1::CheckDocumentWrite(const Dataset* ds, bool deleting) const {
    const int right = DocumentRight(ds);
    if (right == 0 || m_systemWrites > 0 || HasRight(right))
        return;
    throw VlmError(deleting ? QStringLiteral("Нет прав на удаление записей !")
                            : QStringLiteral("Нет прав на изменение записей !"));
}

// --- The parcel query ------------------------------------------------------------

QString TDM1::DefaultParcelSql() {
    return QStringLiteral("Select * From Object Order By IKN");
}

namespace {
QList<SqlToken> statementTokens(const QString& sql) {
    QList<SqlToken> t = SqlTokens::significant(SqlTokens::tokenize(sql));
    while (!t.isEmpty() && t.last().isPunct(';'))
        t.removeLast();
    return t;
}

QString withoutFinalSemicolons(const QString& sql) {
    QString s = sql.trimmed();
    while (s.endsWith(QLatin1Char(';')))
        s = s.chopped(1).trimmed();
    return s;
}
} // namespace

bool TDM1::IsParcelQuery(const QString& sql) {
    const QList<SqlToken> t = statementTokens(sql);
    if (t.isEmpty() || !t.first().isWord("SELECT"))
        return false;
    int depth = 0;
    int from = -1;
    for (int i = 0; i < t.size(); ++i) {
        const SqlToken& k = t[i];
        if (k.isPunct(';') || k.isWord("INTO"))
            return false;
        if (k.isPunct('(')) {
            ++depth;
        } else if (k.isPunct(')')) {
            if (--depth < 0)
                return false;
        } else if (depth == 0) {
            for (const char* w : {"UNION", "INTERSECT", "EXCEPT", "JOIN", "GROUP", "HAVING", "FOR"})
                if (k.isWord(w))
                    return false;
            if (k.isWord("FROM")) {
                if (from >= 0)
                    return false;
                from = i;
            }
        }
    }
    if (depth != 0 || from < 0)
        return false;
    // FROM Object [[AS] alias], then the end or a clause of one table.
    int i = from + 1;
    if (i >= t.size() || !t[i].isName())
        return false;
    QString name = t[i].text;
    while (i + 2 < t.size() && t[i + 1].isPunct('.') && t[i + 2].isName()) {
        name += QLatin1Char('.') + t[i + 2].text;
        i += 2;
    }
    if (SqlTokens::bareName(name).compare(QLatin1String("Object"), Qt::CaseInsensitive) != 0)
        return false;
    ++i;
    auto clause = [&](int at) {
        return at >= t.size() || t[at].isWord("WHERE") || t[at].isWord("ORDER") || t[at].isWord("LIMIT") ||
               t[at].isWord("OFFSET");
    };
    if (clause(i))
        return true;
    if (t[i].isWord("AS"))
        ++i;
    return i < t.size() && t[i].isName() && clause(i + 1);
}

// The text restored at start: accepted when it is one SELECT over Object that
// the database can run; anything else gives way to the default query.
void TDM1::SetParcelQuery(const QString& sql) {
    QString text = sql.trimmed();
    if (!text.isEmpty()) {
        bool ok = IsParcelQuery(text);
        if (ok) {
            // One SELECT that only reads, by the tokenizer's and the server's
            // reading, probed inside a read-only transaction.
            QSqlRecord rec;
            try {
                // What follows the statement (a comment) is not kept.
                const QString checked = SqlSelectGuard::checkedText(text);
                if (checked != withoutFinalSemicolons(text))
                    text = checked;
                rec = SqlSelectGuard::probe(connection().database(),
                                            connection().dialect().adaptSql(withoutFinalSemicolons(text)));
            } catch (const VlmError&) {
                ok = false;
            }
            // The state rule needs the state or the key to hold on to.
            if (ok && !SeeAllParcels)
                ok = rec.indexOf(QStringLiteral("ID_State")) >= 0 ||
                     rec.indexOf(QStringLiteral("ID_Object")) >= 0;
        }
        if (!ok) {
            Prompt::warning(
                QStringLiteral("Запрос земельных участков из файла Object.Sql не принят: допускается "
                               "только выборка из таблицы Object.\nИспользуется запрос по умолчанию."));
            text.clear();
        }
    }
    QbObject->setSql(text.isEmpty() ? DefaultParcelSql() : text);
}

// Without right 51 the query shows parcels in state 0 only, whatever its text
// says: the text is wrapped, not searched. A text set by the query's user
// since the last opening is wrapped anew.
void TDM1::ApplyStateRule(Dataset& parcels) {
    const QString current = parcels.sql();
    if (current != m_parcelSqlApplied || m_parcelSql.isEmpty())
        m_parcelSql = current;
    QString applied = m_parcelSql;
    if (!SeeAllParcels) {
        const QString inner = withoutFinalSemicolons(m_parcelSql);
        // The text may have been set past SetParcelQuery: it reaches the
        // server only as one checked SELECT. The register's own text selects
        // every column of Object and carries bound values, which a probe
        // cannot prepare.
        const bool own = !m_registerSql.isEmpty() && m_parcelSql == m_registerSql;
        QSqlRecord rec;
        if (own)
            rec.append(QSqlField(QStringLiteral("ID_State")));
        else
            rec = SqlSelectGuard::probe(connection().database(), connection().dialect().adaptSql(inner));
        if (rec.indexOf(QStringLiteral("ID_State")) >= 0 || rec.indexOf(QStringLiteral("id_state")) >= 0)
            applied = QStringLiteral("SELECT * FROM (\n") + inner +
                      QStringLiteral("\n) vlm_w WHERE vlm_w.ID_State = 0");
        else if (rec.indexOf(QStringLiteral("ID_Object")) >= 0 ||
                 rec.indexOf(QStringLiteral("id_object")) >= 0)
            applied =
                QStringLiteral("SELECT * FROM (\n") + inner +
                QStringLiteral("\n) vlm_w WHERE EXISTS (SELECT 1 FROM Object vlm_o WHERE vlm_o.ID_Object = "
                               "vlm_w.ID_Object AND vlm_o.ID_State = 0)");
        else
            throw VlmError(
                QStringLiteral("Запрос земельных участков должен выбирать поле ID_State или ID_Object"));
    }
    m_parcelSqlApplied = applied;
    if (current != applied)
        parcels.setSql(applied);
}

QString TDM1::ParcelSqlText() const {
    const QString current = QbObject->sql();
    const QString text = current == m_parcelSqlApplied && !m_parcelSql.isEmpty() ? m_parcelSql : current;
    return !m_registerSql.isEmpty() && text == m_registerSql ? m_registerShown : text;
}

void TDM1::SetRegisterParcelQuery(const QString& sql, const QVariantHash& params, const QString& shown) {
    m_registerSql = sql;
    m_registerShown = shown;
    QbObject->setSql(sql);
    for (auto it = params.begin(); it != params.end(); ++it)
        QbObject->setParam(it.key(), it.value());
}

// --- Schema helpers ----------------------------------------------------------------

bool TDM1::TableExists(const QString& name) {
    DbConnection& c = connection();
    return c.dialect().tableExists(c.database(), SqlTokens::bareName(name));
}

void TDM1::ExecSqlScript(const QString& fileName) {
    DbConnection& c = connection();
    ScriptRunner(c.database(), c.dialect()).runFile(fileName);
}

void TDM1::ExecSql(const QString& text) {
    DbConnection& c = connection();
    ScriptRunner(c.database(), c.dialect()).run(text, QString());
}

void TDM1::AddOrAlterColumns(const QString& tableName) {
    SchemaUpgrade(connection()).UpdateTableColumns(tableName, UpdateDbList);
}

// Text fields of the datasets take the widths of the server's columns.
void TDM1::SyncWidths(const QString& table, std::initializer_list<Dataset*> datasets) {
    DbConnection& c = connection();
    for (const CatalogColumn& col : c.dialect().columns(c.database(), table)) {
        if (col.dataType != QLatin1String("varchar") || col.maxLength <= 0)
            continue;
        for (Dataset* ds : datasets)
            if (DatasetField* f = ds->findField(col.name); f && f->kind() == FieldKind::Data && f->isText()) {
                f->setSize(col.maxLength);
                f->setDisplayWidth(col.maxLength);
            }
    }
}

// --- Number formats ----------------------------------------------------------------

void TDM1::ApplyNumberFormats() {
    auto whole = [](const QString& text) {
        bool ok = false;
        const int n = text.trimmed().toInt(&ok);
        if (!ok)
            throw VlmError(QStringLiteral("%1 не является целым числом").arg(quotedText(text)));
        return n;
    };
    // Precision classes 1..3: coordinates, parcel areas in m², other areas.
    const ModuleHost& host = moduleHost();
    const int coords = VlmFunctions::DigitsOnly(host.DecimalsText(1)).toInt();
    const int areas = whole(host.DecimalsText(2));
    const int planAreas = whole(host.DecimalsText(3));
    auto zeros = [](int n) { return QString(std::clamp(n, 0, 20), QLatin1Char('0')); };

    // A closed dataset gets the field declared, so the format holds when it opens.
    auto format = [this](Dataset* ds, std::initializer_list<const char*> fields, const QString& display,
                         const QString& edit) {
        for (const char* name : fields) {
            const QString n = QString::fromLatin1(name);
            DatasetField* f = ds->findField(n);
            if (!f && !ds->isActive() && ds != QbObject)
                f = &ds->addField(n);
            if (!f)
                continue;
            f->setDisplayFormat(display);
            if (!edit.isNull())
                f->setEditFormat(edit);
        }
    };
    const QString coordDisplay =
        coords > 3 ? QStringLiteral("0 000.") + zeros(coords) : QStringLiteral("0 000.000");
    const QString coordEdit = coords > 3 ? QStringLiteral("0.") + zeros(coords) : QStringLiteral("0.000");
    for (Dataset* ds :
         {TbPoint, TsPoint, TbAgroPoint, TbPlanPoint, TbOtherPoint, TbServPoint, TbLimPoint, TbLeasePoint})
        format(ds, {"X", "Y"}, coordDisplay, coordEdit);
    // Directions and inner angles in degrees, minutes and seconds.
    for (Dataset* ds :
         {TbPoint, TsPoint, TbAgroPoint, TbPlanPoint, TbOtherPoint, TbServPoint, TbLimPoint, TbLeasePoint})
        format(ds, {"DCut", "CutIn"}, QStringLiteral("dms"), QString());
    format(QbObject, {"XMin", "YMin", "XMax", "YMax", "XCenter"}, coordDisplay, coordEdit);
    format(TbPolygon, {"XMin", "XMax", "YMin", "YMax", "XCenter"}, coordDisplay, coordEdit);
    format(QiPoint, {"X", "Y"}, coordEdit, coordEdit);

    const QString areaDisplay = areas > 2 ? QStringLiteral("0.") + zeros(areas) : QStringLiteral("0.00");
    format(QbObject,
           {"Area", "Area_BTI", "Public_Area", "Area_Ground", "Area_Field", "Area_Garden", "Area_Build",
            "Area_Agro"},
           areaDisplay, QString());
    format(TbPolygon, {"Area"}, areaDisplay, QString());

    const QString planDisplay =
        planAreas > 2 ? QStringLiteral("0.") + zeros(planAreas) : QStringLiteral("0.00");
    format(TbAgro, {"Area", "Road"}, planDisplay, QString());
    format(TbPlan, {"Area", "AreaFull", "AreaBuild", "AreaIn"}, planDisplay, QString());
    for (Dataset* ds : {TbServitut, TbLimination, QbLease, TbOther, TbNote})
        format(ds, {"Area"}, planDisplay, QString());
}
