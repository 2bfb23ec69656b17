/*
 * Holds the state of the parcel register window apart from its widgets: the parcel query, the
 * texts of the detail panels, the enabled state of commands, the totals and the row colours.
 * Create restores the saved settings and applies the user's rights, and later events such as
 * activation, a sort button or entry into a grid call the refresh methods. The methods read the
 * datasets of DM1 and the lookups of DM2, put the results into members and announce them with
 * StateChanged. PanelsOn holds the panel refresh back until Create has finished, and a generation
 * counter discards totals that have been overtaken.
 */
#include "register/main/RegisterMain.h"

#include "common/VlmFunctionsSystem.h"
#include "data/AccessRights.h"
#include "data/AddressFromKoatu.h"
#include "data/Data1.h"
#include "data/Data2.h"
#include "geometry/ContourTabs.h"
#include "geometry/GeometryRounding.h"
#include "geometry/SegmentTools.h"
#include "platform/VlmError.h"
#include "platform/dataset/Dataset.h"
#include "platform/dataset/DatasetFormat.h"
#include "platform/dialogs/CommandGuard.h"
#include "platform/dialogs/Prompt.h"
#include "platform/sql/DbConnection.h"
#include "platform/sql/SqlRun.h"
#include "platform/sql/SqlSelectGuard.h"
#include "platform/system/IniFile.h"
#include "register/main/TotalsCount.h"
#include "shell/Settings.h"
#include "shell/ShellLinks.h"

#include <QAction>
#include <QFile>
#include <QSqlQuery>

namespace {
// Not owned. SetMainData stores it, and the destructor of the object it points to clears it, so
// MainData does not return a destroyed object.
TMainData* g_main = nullptr;
// An invalid date means that the system date counts as today.
QDate g_today;

const QString kInterface = QStringLiteral("Интерфейс");

QString text(const QVariant& v) {
    return v.isNull() ? QString() : v.toString();
}

QString dateText(const QVariant& v) {
    if (v.isNull())
        return QString();
    const QDateTime d = SqlDialect::dateFromDb(v);
    return d.isValid() ? DatasetFormat::dateTimeToText(d) : QString();
}

// A row being inserted is refused, as its keys may not be filled yet. An empty dataset passes, so
// callers that need a row test for that themselves.
bool usable(const Dataset* ds) {
    return ds && ds->isActive() && ds->state() != Dataset::State::Insert;
}

// Every missing case (no dataset, closed, empty, unknown field) gives a null variant, which
// callers can bind to a lookup or convert without a further test.
QVariant fieldValue(const Dataset* ds, const QString& name) {
    if (!ds || !ds->isActive() || ds->isEmpty())
        return QVariant();
    const DatasetField* f = ds->findField(name);
    return f ? f->Value() : QVariant();
}

// A missing or null value becomes 0, so callers treat 0 as "no record" and test for key > 0 before
// they locate it again.
int keyOf(const Dataset* ds, const QString& name) {
    return fieldValue(ds, name).toInt();
}

struct PopupDelete {
    const char* menu;
    const char* item;
    Dataset* TDM1::*dataset; // null: the parcel's key instead of a count
};

// The single list behind PopupMenusWithDelete and PopupDeleteEnabled. A menu added here is handled
// by both; a menu left out gets no delete item and is reported as disabled.
const PopupDelete kPopupDeletes[] = {
    {"pMenuObject", "nObjectDel", nullptr},
    {"pMenuPolygon", "nPolygonDel", &TDM1::TbPolygon},
    {"pMenuPoint", "nPointDel", &TDM1::TbPoint},
    {"pMenuVector", "nVectorDel", &TDM1::TbVector},
    {"pMenuPlan", "nPlanDel", &TDM1::TbPlan},
    {"pMenuPlanPoint", "nPlanPointDel", &TDM1::TbPlanPoint},
    {"pMenuAgro", "nAgroDel", &TDM1::TbAgro},
    {"pMenuAgroPoint", "nAgroPointDel", &TDM1::TbAgroPoint},
    {"pMenuServitut", "nServitutDel", &TDM1::TbServitut},
    {"pMenuServPoint", "nServPointDel", &TDM1::TbServPoint},
    {"pMenuLimination", "nLiminationDel", &TDM1::TbLimination},
    {"pMenuLimPoint", "nLimPointDel", &TDM1::TbLimPoint},
    {"pMenuLease", "nLeaseDel", &TDM1::QiLease},
    {"pMenuMortgage", "nMortgageDel", &TDM1::TbMortgage},
    {"pMenuPrivilege", "nPrivilegeDel", &TDM1::TbPrivilege},
};

} // namespace

// Before a window has registered itself, and after it has gone, callers get one static object that
// lives until the program ends. What they write to it does not reach a window registered later.
TMainData& MainData() {
    static TMainData standIn;
    return g_main ? *g_main : standIn;
}

void SetMainData(TMainData* main) {
    g_main = main;
}

MainRoutines& CurrentMain() {
    return MainData();
}

TMainData::TMainData() = default;

TMainData::~TMainData() {
    // Destroying an object that is not the registered one must leave the current registration in
    // place.
    if (g_main == this)
        g_main = nullptr;
}

void TMainData::SetItem(const QString& name, QAction* action) {
    m_items.insert(name, action);
}

// An unknown name gives null, which is why the callers in this document test the action before
// they use it.
QAction* TMainData::Item(const QString& name) const {
    return m_items.value(name).data();
}

// --- Creation --------------------------------------------------------------------

void TMainData::RestorePosition(int parcel, int holder) {
    if (DM1 && DM1->QbObject->isActive())
        DM1->QbObject->locate(QStringLiteral("ID_Object"), parcel);
    if (DM1 && DM1->TbUser->isActive())
        DM1->TbUser->locate(QStringLiteral("ID_User"), holder);
}

// The order matters: positions are restored while the datasets are open, the rights follow the
// loaded settings, and PanelsOn is set last so that the panels are not looked up during the
// set-up.
void TMainData::Create() {
    TDM1& dm = TDM1::instance();
    NavigatorSource = dm.QbObject;
    // The buildings module has made its owner tables by now.
    if (!dm.QiBuilding->isActive())
        dm.QiBuilding->open();
    {
        // The inner block ends the life of the IniFile before LoadOrSaveSettings runs below.
        const IniFile ini(Settings::FileName());
        RestorePosition(ini.ReadInteger(kInterface, QStringLiteral("Код участка"), 0),
                        ini.ReadInteger(kInterface, QStringLiteral("Код владельца"), 0));
        UsersPanelHeight = ini.ReadInteger(kInterface, QStringLiteral("Ширина панели пользователей"), 140);
        RightPanelWidth = ini.ReadInteger(kInterface, QStringLiteral("Ширина правой панели"), 512);
        // The saved number prefix is just restored here. It takes effect when OpenObjectQuery next
        // builds the query; until then MemoSQL shows the text the data module already has.
        EditSQL = ini.ReadString(kInterface, QStringLiteral("Код КУАТУ"), QString());
    }
    Sort = SortButton::IKN;
    MemoSQL = dm.ParcelSqlText();
    Settings::LoadOrSaveSettings(Settings::IsFileOpen() ? 2 : 0);
    StatusText[0] = VlmFunctions::GetWindowsVersionText();
    StatusText[1] = VlmFunctions::GetPhysicalMemoryText();
    StatusText[2] = QStringLiteral("Итого собственников:");
    // The two totals start as bare captions; SetTotals rewrites them with the numbers once the
    // count is done.
    StatusText[3] = QStringLiteral("Итого участков:");
    ApplyRights();
    PanelsOn = true;
    StateChanged();
}

// Works from the outside in: the frame's menu is set from the rights, the frame's toolbar copies
// its menu, and this window's items copy the frame. Changing the order would make the copies take
// over old states.
void TMainData::ApplyRights() {
    TDM1& dm = TDM1::instance();
    // The position is the number of the right minus one: right 1 enables wOrder at index 0, right
    // 10 enables wMap at index 9. Reordering the names would tie windows to the wrong rights.
    static const char* const frameItems[] = {"wOrder",  "wCertificate", "wObject",  "wBuilding", "wTechDoc",
                                             "wGosAkt", "wLease",       "wBookReg", "wRegCard",  "wMap"};
    auto setEnabled = [](QAction* a, bool on) {
        if (a)
            a->setEnabled(on);
    };
    for (const char* name : frameItems)
        setEnabled(ShellLinks::MainFrameItem(QString::fromLatin1(name)), false);
    // Rights 1 to 10 in the order of the window menu.
    for (int right = AccessRights::Orders; right <= AccessRights::Map; ++right)
        setEnabled(ShellLinks::MainFrameItem(QString::fromLatin1(frameItems[right - 1])), dm.HasRight(right));
    QueryPanelVisible = dm.HasRight(AccessRights::QueryPanel);
    setEnabled(Item(QStringLiteral("mExport")), dm.HasRight(AccessRights::ExportMenu));
    setEnabled(Item(QStringLiteral("mImport")), dm.HasRight(AccessRights::ImportMenu));

    // The frame's toolbar follows its menu; this window's copies follow the frame.
    static const std::pair<const char*, const char*> followers[] = {
        {"tbOrder", "wOrder"},   {"tbObject", "wObject"},   {"tbBuilding", "wBuilding"},
        {"tbGosAkt", "wGosAkt"}, {"tbRegCard", "wRegCard"}, {"tbMap", "wMap"}};
    // A button whose menu item is not found in the frame keeps its state, whereas the loop below
    // counts a missing item as disabled.
    for (const auto& [button, item] : followers)
        if (QAction* source = ShellLinks::MainFrameItem(QString::fromLatin1(item)))
            setEnabled(ShellLinks::MainFrameItem(QString::fromLatin1(button)), source->isEnabled());
    for (const char* name : frameItems) {
        QAction* source = ShellLinks::MainFrameItem(QString::fromLatin1(name));
        const bool on = source && source->isEnabled();
        setEnabled(Item(QString::fromLatin1(name)), on);
        // The map has two more entries in this window, a tool button and a menu item, which must
        // follow the same right.
        if (qstrcmp(name, "wMap") == 0) {
            setEnabled(Item(QStringLiteral("tbMap")), on);
            setEnabled(Item(QStringLiteral("mMap")), on);
        }
    }

    for (const char* name : {"tbRecordDel", "mObjectMarkDel", "mObjectDel", "mUserDel", "nMergeObject",
                             "nServisFill", "nServisSet"})
        setEnabled(Item(QString::fromLatin1(name)), dm.CanDelete);
    GridsEditable = dm.CanDelete;
    for (const char* name : {"mTransformPount", "nPlanTransform", "nPlanToRound", "nAgroCut", "nAgroAllDel"})
        setEnabled(Item(QString::fromLatin1(name)), dm.CanEditPoints);
}

// --- The parcel query ---------------------------------------------------------------

TMainData::ParcelQuery TMainData::BuildParcelQuery() const {
    // Shown is the readable text for the query panel, Run the statement for the database with its
    // values in Params. Both grow clause by clause, so a condition added to one has to be added to
    // the other.
    ParcelQuery r;
    const QString head = QStringLiteral("Select * \nFrom OBJECT \n");
    r.Shown = head;
    r.Run = head;
    if (!EditSQL.isEmpty()) {
        // The filter is a literal prefix: the shown text doubles its
        // apostrophes, the statement run binds it.
        QString literal = EditSQL;
        // For example, the prefix 12'3 is shown as Like '12''3%', which is a complete literal if
        // the text is run again from the panel.
        literal.replace(QLatin1Char('\''), QStringLiteral("''"));
        r.Shown += QStringLiteral("Where IKN Like '") + literal + QStringLiteral("%' \n");
        // In number order the dialect's prefix condition lets the number
        // index serve both the filter and the order; another order keeps the
        // plain pattern, so that its first page comes from that order without
        // sorting every match. The last value is the pattern ":Koatuu", the
        // others (the index's range) ":KuatuRange1", ...
        const DbConnection* c = DbConnection::main();
        QString condition = QStringLiteral("IKN Like ? ESCAPE '\\'");
        QVariantList values{SqlDialect::likePattern(EditSQL, SqlDialect::Match::Prefix)};
        // Without an open connection, or in another order than by number, the single pattern set
        // above stays in use.
        if (Sort == SortButton::IKN && c && c->isOpen()) {
            condition = c->dialect().prefixCondition(QStringLiteral("IKN"));
            values = c->dialect().prefixValues(EditSQL);
        }
        // Names the placeholders from left to right. With three values they become :KuatuRange1,
        // :KuatuRange2 and :Koatuu; with a single value it is :Koatuu at once. The condition must
        // have as many question marks as there are values.
        for (qsizetype i = 0; i < values.size(); ++i) {
            const QString name =
                i + 1 < values.size() ? QStringLiteral("KuatuRange%1").arg(i + 1) : QStringLiteral("Koatuu");
            // Replaces the first question mark still left. The inserted names contain none, so the
            // next turn finds the next placeholder and the values keep their order.
            condition.replace(condition.indexOf(QLatin1Char('?')), 1, QLatin1Char(':') + name);
            r.Params.insert(name, values[i]);
        }
        r.Run += QStringLiteral("Where ") + condition + QStringLiteral(" \n");
    }
    // Unless the user may see all parcels, the query is limited to state 0. A missing data module
    // counts as not permitted.
    if (!DM1 || !DM1->SeeAllParcels) {
        // Where enters Shown and Run together, so looking at Shown decides the joining word for
        // both.
        const QString state = r.Shown.contains(QLatin1String("Where"))
                                  ? QStringLiteral(" And ID_State = 0 \n")
                                  : QStringLiteral("Where ID_State = 0 \n");
        r.Shown += state;
        r.Run += state;
    }
    // run stays empty unless the executed order differs from the shown one; the end of the method
    // then falls back to order.
    QString order, run;
    switch (Sort) {
    case SortButton::Code:
        order = QStringLiteral("Order By ID_Object");
        break;
    case SortButton::Ok:
        // Unmarked parcels (Null or empty) first on either back end.
        order = QStringLiteral("Order By OK");
        run = QStringLiteral("Order By Coalesce(OK, '')");
        break;
    case SortButton::Flag:
        order = QStringLiteral("Order By Flag");
        run = QStringLiteral("Order By Coalesce(Flag, '')");
        break;
    case SortButton::IKN:
        order = QStringLiteral("Order By IKN");
        break;
    case SortButton::Address:
        order = QStringLiteral("Order By Address");
        break;
    case SortButton::Area:
        order = QStringLiteral("Order By Area");
        break;
    }
    r.Shown += order;
    r.Run += run.isEmpty() ? order : run;
    return r;
}

void TMainData::OpenObjectQuery() {
    TDM1& dm = TDM1::instance();
    Dataset* q = dm.QbObject;
    // Read before the dataset is closed, because fieldValue gives nothing for a closed one and the
    // user's place in the list would be lost.
    const int key = keyOf(q, QStringLiteral("ID_Object"));
    q->close();
    const ParcelQuery built = BuildParcelQuery();
    dm.SetRegisterParcelQuery(built.Run, built.Params, built.Shown);
    MemoSQL = built.Shown;
    // Announced before opening, so the window already shows the new text while the query runs, or
    // if opening it fails.
    StateChanged();
    q->open();
    if (key > 0)
        q->locate(QStringLiteral("ID_Object"), key);
}

void TMainData::SortClick(SortButton button) {
    Sort = button;
    OpenObjectQuery();
}

namespace {
// The query panel's commands need right 50 when they run, not only to be shown.
void requireQueryPanel() {
    // Throws instead of returning a flag, so a command that calls this first stops before it has
    // changed anything.
    if (!DM1 || !DM1->HasRight(AccessRights::QueryPanel))
        throw VlmError(QStringLiteral("Нет прав на выполнение запросов к базе данных"));
}
} // namespace

void TMainData::EditSQLEnter() {
    requireQueryPanel();
    OpenObjectQuery();
    RefreshParcelPanels();
}

void TMainData::SelectKsp() {
    requireQueryPanel();
    if (!DM2)
        return;
    const QString picked = DM2->PickKoatuu(EditSQL, 0);
    // An unchanged choice, the same text as before, does not cost another run of the query.
    if (picked == EditSQL)
        return;
    EditSQL = picked;
    OpenObjectQuery();
    RefreshParcelPanels();
}

QString TMainData::AddressFromKoatu(const QString& code) {
    if (!DM2)
        throw VlmError(QStringLiteral("Модуль соединения не создан"));
    // The leading :: selects the free function; without it the name would mean this method.
    return ::AddressFromKoatu(*DM2, code);
}

// Runs the text of the query panel as it stands. EditSQL and Sort take no part, and the next
// OpenObjectQuery replaces both the query and MemoSQL with a built one.
void TMainData::TableActive() {
    TDM1& dm = TDM1::instance();
    requireQueryPanel();
    // One copy serves the checks and setSql, so the text that is run is the text that was checked.
    const QString sql = MemoSQL;
    // Only a reading of the parcel table may become the parcel query, as
    // the tokenizer and the server read it.
    bool ok = TDM1::IsParcelQuery(sql);
    if (ok) {
        try {
            SqlSelectGuard::checkedText(sql);
        } catch (const VlmError&) {
            // The guard reports a refusal by throwing. It is turned into the same answer as a
            // failed first check, so the user sees one message for both.
            ok = false;
        }
    }
    if (!ok) {
        Prompt::warning(QStringLiteral("Запрос не выполнен: допускается только выборка из таблицы Object."));
        // Leaves before the dataset is closed, so after a refusal the register still shows its
        // former rows.
        return;
    }
    Dataset* q = dm.QbObject;
    const int key = keyOf(q, QStringLiteral("ID_Object"));
    q->close();
    q->setSql(sql);
    q->open();
    if (key > 0)
        q->locate(QStringLiteral("ID_Object"), key);
}

// --- Panels ---------------------------------------------------------------------------

void TMainData::RefreshParcelPanels() {
    // The lookups below cost several queries, so they wait until the window is active and set up.
    // Each block also asks PanelShown for one control that stands for its tab, and hidden tabs
    // cost nothing.
    if (!IsActiveForm() || !PanelsOn || !DM1)
        return;
    TDM1& dm = *DM1;
    // A reference, so every assignment below goes straight into PanelTexts; the StateChanged at
    // the end announces them together.
    QHash<QString, QString>& t = PanelTexts;

    // Territory and farm of the parcel.
    if (usable(dm.QbObject) && DM2 && PanelShown("edObjectArea")) {
        // LocateKoatuu leaves its result in members of DM2. They have to be copied at once,
        // because the holder's territory further down uses the same members.
        DM2->LocateKoatuu(fieldValue(dm.QbObject, QStringLiteral("IKN")).toString(),
                          keyOf(dm.QbObject, QStringLiteral("ID_KSP")));
        t[QStringLiteral("edObjectArea")] = DM2->AreaName;
        t[QStringLiteral("edObjectRegion")] = DM2->RegionName;
        t[QStringLiteral("edObjectAdvice")] = DM2->AdviceName;
        t[QStringLiteral("edObjectPlace")] = DM2->PlaceName;
        t[QStringLiteral("edObjectKSP")] = DM2->KspName;
        if (!DM2->KspName.trimmed().isEmpty())
            if (const DatasetField* cost = DM2->TbKsp->findField(QStringLiteral("CostPay")))
                t[QStringLiteral("EditCost")] = cost->displayText();
    }

    // The holder of the tab "Владелец".
    auto territory = [&t](const QString& code) {
        if (!DM2)
            return;
        // Passes 0 for the farm: the holder's panel takes the four territory names and has no farm
        // field.
        DM2->LocateKoatuu(code, 0);
        t[QStringLiteral("edUserArea")] = DM2->AreaName;
        t[QStringLiteral("edUserRegion")] = DM2->RegionName;
        t[QStringLiteral("edUserAdvice")] = DM2->AdviceName;
        t[QStringLiteral("edUserPlace")] = DM2->PlaceName;
    };
    if (usable(dm.TbUser) && PanelShown("edUserName")) {
        // Cleared before the lookups, so an empty holder list, or a holder whose person or firm is
        // not found, shows blanks and not the previous holder's data.
        for (const char* name :
             {"edUserName", "edUserAddress", "edUserCode", "edUserDate", "edUserSer", "edUserNum",
              "edUserTake", "edUserArea", "edUserRegion", "edUserAdvice", "edUserPlace"})
            t.insert(QString::fromLatin1(name), QString());
        if (!dm.TbUser->isEmpty()) {
            const QVariantList owner =
                SqlRun::firstRow(QStringLiteral("Select ID_TypeUser From TypeOwner Where ID_TypeOwner = ?"),
                                 {fieldValue(dm.TbUser, QStringLiteral("ID_TypeOwner"))});
            if (!owner.isEmpty()) {
                // The owner type decides the table: zero leads to People through ID_People,
                // anything else to Firm through ID_Firm.
                const bool legal = owner[0].toBool();
                if (!legal) {
                    const QVariantList p = SqlRun::firstRow(
                        QStringLiteral("Select Family, Address, Taxcode, Pas_Date, Pas_Serial, Pas_Number, "
                                       "Pas_Take, ID_Kuatu From People Where ID_People = ?"),
                        {fieldValue(dm.TbUser, QStringLiteral("ID_People"))});
                    if (!p.isEmpty()) {
                        t[QStringLiteral("edUserName")] = text(p[0]);
                        t[QStringLiteral("edUserAddress")] = text(p[1]);
                        t[QStringLiteral("edUserCode")] = text(p[2]);
                        t[QStringLiteral("edUserDate")] = dateText(p[3]);
                        t[QStringLiteral("edUserSer")] = text(p[4]);
                        t[QStringLiteral("edUserNum")] = text(p[5]);
                        t[QStringLiteral("edUserTake")] = text(p[6]);
                        territory(text(p[7]));
                    }
                } else {
                    const QVariantList f = SqlRun::firstRow(
                        QStringLiteral("Select Name_Who, Address, ID_Code, Date_Reg, ID_Number, ID_Kuatu "
                                       "From Firm Where ID_Firm = ?"),
                        {fieldValue(dm.TbUser, QStringLiteral("ID_Firm"))});
                    // A firm has no passport series or issuer, so edUserSer and edUserTake stay
                    // blank from the clearing above.
                    if (!f.isEmpty()) {
                        t[QStringLiteral("edUserName")] = text(f[0]);
                        t[QStringLiteral("edUserAddress")] = text(f[1]);
                        t[QStringLiteral("edUserCode")] = text(f[2]);
                        t[QStringLiteral("edUserDate")] = dateText(f[3]);
                        t[QStringLiteral("edUserNum")] = text(f[4]);
                        territory(text(f[5]));
                    }
                }
            }
        }
    }

    // One tab per contour, captioned by its area.
    if (usable(dm.QbObject) && PanelShown("TabControlPolygon")) {
        const int key = keyOf(dm.QbObject, QStringLiteral("ID_Object"));
        PolygonTabs = Geometry::Db::ContourTabCaptions(DbConnection::current(), key);
    }

    // The firm of the technical document and its employee.
    if (PanelShown("EditTechDocFirm")) {
        // Cleared apart from the dataset test below, so that a parcel without a technical document
        // does not keep the texts of the last one.
        t[QStringLiteral("EditTechDocFirm")] = QString();
        t[QStringLiteral("EditTechDocUser")] = QString();
    }
    if (PanelShown("EditTechDocFirm") && dm.QiTechDoc->isActive() && !dm.QiTechDoc->isEmpty()) {
        const QVariant firm = fieldValue(dm.QiTechDoc, QStringLiteral("ID_Firm"));
        const QVariantList f =
            SqlRun::firstRow(QStringLiteral("Select Name_Who From Firm Where ID_Firm = ?"), {firm});
        if (!f.isEmpty()) {
            t[QStringLiteral("EditTechDocFirm")] = text(f[0]);
            // The employee is found through Working, so the name appears only if that person is
            // listed with this same firm.
            const QVariantList w =
                SqlRun::firstRow(QStringLiteral("Select P.Family From Working W, People P "
                                                "Where W.ID_Firm = ? And W.ID_People = ? And "
                                                "P.ID_People = W.ID_People"),
                                 {firm, fieldValue(dm.QiTechDoc, QStringLiteral("ID_People"))});
            if (!w.isEmpty())
                t[QStringLiteral("EditTechDocUser")] = text(w[0]);
        }
    }

    // Use and decision of the holder.
    const bool uses = PanelShown("edUserUses");
    for (const char* name : {"edUserUses", "edDecName", "edDecDate", "edDecNum"})
        if (uses)
            t.insert(QString::fromLatin1(name), QString());
    // TbUser is tested directly here, without usable, so a row being inserted also gets its use
    // and decision looked up.
    if (uses && dm.TbUser->isActive() && !dm.TbUser->isEmpty()) {
        if (DM2 && DM2->TbUses && DM2->TbUses->isActive()) {
            const QVariantList u = SqlRun::firstRow(QStringLiteral("Select Name From Uses Where ID_Uses = ?"),
                                                    {fieldValue(dm.TbUser, QStringLiteral("ID_Uses"))});
            if (!u.isEmpty())
                t[QStringLiteral("edUserUses")] = text(u[0]);
        }
        const QVariantList d = SqlRun::firstRow(
            QStringLiteral("Select Name, Dec_Date, Dec_Num From Decision Where ID_Decision = ?"),
            {fieldValue(dm.TbUser, QStringLiteral("ID_Decision"))});
        if (!d.isEmpty()) {
            t[QStringLiteral("edDecName")] = text(d[0]);
            t[QStringLiteral("edDecDate")] = dateText(d[1]);
            t[QStringLiteral("edDecNum")] = text(d[2]);
        }
    }

    // Legal form of the state act, firm of the registration card.
    const bool act = PanelShown("EditGosAkt");
    if (act)
        t[QStringLiteral("EditGosAkt")] = QString();
    // With no act the text cleared just above stays blank; the registration card below follows the
    // same pattern.
    if (act && dm.QiGosAkt->isActive() && !dm.QiGosAkt->isEmpty()) {
        const QVariantList g =
            SqlRun::firstRow(QStringLiteral("Select Name From TypeLegal Where ID_TypeLegal = ?"),
                             {fieldValue(dm.QiGosAkt, QStringLiteral("ID_TypeLegal"))});
        if (!g.isEmpty())
            t[QStringLiteral("EditGosAkt")] = text(g[0]);
    }
    const bool card = PanelShown("EditRegCard");
    if (card)
        t[QStringLiteral("EditRegCard")] = QString();
    if (card && dm.QiRegCard->isActive() && !dm.QiRegCard->isEmpty()) {
        const QVariantList f = SqlRun::firstRow(QStringLiteral("Select Name_Who From Firm Where ID_Firm = ?"),
                                                {fieldValue(dm.QiRegCard, QStringLiteral("ID_Firm"))});
        if (!f.isEmpty())
            t[QStringLiteral("EditRegCard")] = text(f[0]);
    }
    StateChanged();
}

// --- Record buttons, totals, activation -------------------------------------------------

void TMainData::EnableNavigator() {
    // Derives the states of the record buttons from three things: whether any parcel exists,
    // whether the current holder list has rows, and which grid was entered last. GridEnter has to
    // set NavigatorSource first.
    if (!DM1)
        return;
    TDM1& dm = *DM1;
    auto setEnabled = [this](const char* name, bool on) {
        if (QAction* a = Item(QString::fromLatin1(name)))
            a->setEnabled(on);
    };
    // Whether Object holds a row, whatever the query shows; one row is read.
    const bool parcels =
        !SqlRun::firstRow(QStringLiteral("Select ID_Object From Object Limit 1"), {}).isEmpty();
    const bool holders = dm.TbUser->isActive() && !dm.TbUser->isEmpty();
    bool newAllowed = true;
    bool editAllowed = true;
    // With parcels but an empty holder list, entering the holder grid allows a new record and
    // refuses editing. On the parcel grid a new record stays possible even in an empty table.
    // Other grids keep both buttons on.
    if (NavigatorSource == dm.QbObject) {
        editAllowed = parcels;
    } else if (NavigatorSource == dm.TbUser) {
        newAllowed = parcels;
        editAllowed = parcels && holders;
    }
    setEnabled("tbRecordNew", newAllowed);
    setEnabled("tbRecordEdit", editAllowed);
    // Deleting stays with the deletion right after activation too.
    setEnabled("tbRecordDel", editAllowed && dm.CanDelete);
    for (const char* name : {"mObjectEdit", "nObjectDel", "nObjectEdit", "mUserNew", "nUserNew"})
        setEnabled(name, parcels);
    setEnabled("mObjectDel", parcels && dm.CanDelete);
    for (const char* name : {"mUserEdit", "nUserDel", "nUserEdit"})
        setEnabled(name, holders);
    // Joins the data condition with the right, so that this refresh does not switch back on what
    // ApplyRights has disabled.
    setEnabled("mUserDel", holders && dm.CanDelete);
}

void TMainData::ShowTotals() {
    if (!DM2)
        return;
    // Shown now: a count still running in the background is older.
    ++m_totalsGeneration;
    // The holders whose parcel exists (each matches one parcel at most, the
    // key being unique): read in holder-index order, each parcel is found by
    // its key, far cheaper than walking the parcels and seeking their holders.
    const int holders = DM2->GetNextInteger(QStringLiteral(
                            "Select COUNT( *) From USERREC U WHERE EXISTS (Select 1 From OBJECT O "
                            "WHERE O.ID_OBJECT = U.ID_OBJECT)")) -
                        1;
    // The - 1 turns the next number that GetNextInteger gives back into the count itself, as for
    // the holders above: 41 stands for 40 parcels.
    const int parcels = DM2->GetNextInteger(QStringLiteral("Select COUNT( *) From OBJECT")) - 1;
    SetTotals(holders, parcels);
}

// Both ways of counting end here. The captions are written anew each time, so repeated calls do
// not pile up numbers.
void TMainData::SetTotals(int holders, int parcels) {
    StatusText[2] = QStringLiteral("Итого собственников: ") + QString::number(holders);
    StatusText[3] = QStringLiteral("Итого участков: ") + QString::number(parcels);
    StateChanged();
}

void TMainData::ShowTotalsInBackground() {
    if (!DM2 || !DM2->DatabaseConnected())
        return;
    // Made at the first count and kept for later ones.
    if (!m_totals)
        m_totals = std::make_unique<TotalsCount>();
    // Each start takes a new number and the callback carries it along. If count 5 is running when
    // ShowTotals raises the counter to 6, the result of 5 no longer matches and is dropped.
    const quint64 generation = ++m_totalsGeneration;
    m_totals->start(DbConnection::current().connectionName(),
                    [this, generation](const TotalsCount::Result& r) {
                        if (generation != m_totalsGeneration)
                            return;
                        if (r.error.isEmpty())
                            SetTotals(r.holders, r.parcels);
                        else // a second connection refused: counted on the window's own
                            CommandGuard::run([this] { ShowTotals(); });
                    });
}

void TMainData::WaitForTotals() {
    // Returns at once if no background count has been started yet.
    if (m_totals)
        m_totals->wait();
}

// The totals are started first but arrive later through their callback, so the buttons and panels
// do not wait for a count over whole tables.
void TMainData::Activate() {
    ShowTotalsInBackground();
    EnableNavigator();
    RefreshParcelPanels();
}

// The list itself is kept. Files already gone are skipped, so a second call does no harm.
void TMainData::DeleteTempFiles() {
    for (const QString& f : std::as_const(TempFiles))
        if (QFile::exists(f))
            QFile::remove(f);
}

void TMainData::GridEnter(Dataset* dataset) {
    // Set before EnableNavigator, which decides by this very member.
    NavigatorSource = dataset;
    StateChanged();
    // For other datasets the buttons keep the state of the last refresh.
    if (DM1 && (dataset == DM1->QbObject || dataset == DM1->TbUser || dataset == DM1->TbPoint))
        EnableNavigator();
}

QStringList TMainData::PopupMenusWithDelete() {
    QStringList r;
    for (const PopupDelete& p : kPopupDeletes)
        r << QString::fromLatin1(p.menu);
    return r;
}

// Answers false for a menu that is not in the table and then leaves itemName untouched.
bool TMainData::PopupDeleteEnabled(const QString& menuName, QString* itemName) const {
    for (const PopupDelete& p : kPopupDeletes) {
        if (menuName != QLatin1String(p.menu))
            continue;
        // Filled before the right is tested, so the caller learns which item to disable even when
        // the answer is false.
        if (itemName)
            *itemName = QString::fromLatin1(p.item);
        if (!DM1 || !DM1->CanDelete)
            return false;
        // The parcel's own menu has no detail dataset; a key of 0 means there is no current parcel
        // to delete.
        if (!p.dataset)
            return keyOf(DM1->QbObject, QStringLiteral("ID_Object")) != 0;
        const Dataset* ds = DM1->*p.dataset;
        return ds && ds->isActive() && !ds->isEmpty();
    }
    return false;
}

// --- Colours ---------------------------------------------------------------------------

QDate MainRoutines::Today() {
    // The row colours take the date from here, so a day given to SetToday shifts them together; an
    // invalid day returns to the system date.
    return g_today.isValid() ? g_today : QDate::currentDate();
}

void MainRoutines::SetToday(const QDate& day) {
    g_today = day;
}

QColor TMainData::GreyText() {
    return QColor(128, 128, 128);
}

// An invalid colour means that the row has none of its own, and the grid delegate then keeps the
// default text colour. A null state counts as not 1.
QColor TMainData::ParcelRowColor(const QVariant& idState) {
    return !idState.isNull() && idState.toInt() == 1 ? GreyText() : QColor();
}

namespace {
// Drops the time of day, so the comparisons below go by whole days.
QDate dayOf(const QVariant& v) {
    if (v.isNull())
        return QDate();
    return SqlDialect::dateFromDb(v).date();
}
} // namespace

// With today 10 May, a holder starting on 11 May is orange, one starting on 10 May is not, and one
// ending on 10 May is already grey. The start is tested first, so a future holder is orange
// whatever the end date says.
QColor TMainData::HolderRowColor(const QVariant& dateFirst, const QVariant& dateLast) {
    const QDate today = Today();
    const QDate first = dayOf(dateFirst);
    if (first.isValid() && first > today)
        return QColor(255, 128, 0);
    const QDate last = dayOf(dateLast);
    if (last.isValid() && today >= last)
        return GreyText();
    return QColor();
}

// Either sign is enough for grey: state 1, or an owner whose last day is today or past. A missing
// date leaves the row in the default colour.
QColor TMainData::BuildingRowColor(const QVariant& idState, const QVariant& ownerDateLast) {
    if (!idState.isNull() && idState.toInt() == 1)
        return GreyText();
    const QDate last = dayOf(ownerDateLast);
    if (last.isValid() && Today() >= last)
        return GreyText();
    return QColor();
}
