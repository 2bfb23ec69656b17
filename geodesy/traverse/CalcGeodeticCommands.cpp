// The editing commands of the calculation window without the window: rows
// added and deleted with their questions, traverses, picket groups and
// levelling lines made and removed, angles turned, horizontal lengths
// derived and parcel vertices taken as stations or pickets. Commands that
// write several rows do it in one transaction with the computation's flag
// set, and recompute the project at most once, at the end.
#include "common/VlmFunctionsGeodesy.h"
#include "common/VlmFunctionsText.h"
#include "data/Data3.h"
#include "geodesy/traverse/CalcGeodeticData.h"
#include "platform/dataset/Dataset.h"
#include "platform/dataset/DatasetField.h"
#include "platform/dialogs/Prompt.h"
#include "platform/sql/DbConnection.h"
#include "platform/sql/SqlDialect.h"
#include "platform/sql/SqlRun.h"
#include "platform/sql/Transaction.h"

#include <cmath>

namespace {

// Factor from degrees to radians, needed because Vcut is held in degrees and std::cos and std::sin
// take radians.
constexpr double kDegree = M_PI / 180.0;

// The computation's flag held for a command and put back on every way out.
struct CalculatingFlag {
    bool& flag;
    // The value found on entry is what gets restored, not plain false, so a command started while
    // the flag is already up leaves it up for its caller.
    bool was;
    explicit CalculatingFlag(bool& f) : flag(f), was(f) { flag = true; }
    ~CalculatingFlag() { flag = was; }
};

double round2(double v) {
    return VlmFunctions::RoundDecimals(2, v);
}

// The three parts of an angle beside its decimal value.
QVariantList angleForms(double degrees) {
    // The order of the list, decimal value first and then its three parts, has to match Lcut,
    // Lcutg, Lcutm, Lcutc in the statements and column lists that bind it.
    VlmTypes::TDms r;
    VlmFunctions::DegToDms(r, degrees);
    return {degrees, r.D, r.M, r.S};
}

void refreshAll(std::initializer_list<Dataset*> sets) {
    // Null, closed or half-edited sets are passed over, so callers may list sets that are not open
    // and a row still being edited is not reread under the user.
    for (Dataset* ds : sets)
        if (ds && ds->isActive() && ds->state() == Dataset::State::Browse)
            ds->refresh();
}

// A vertex's name for a station or picket: its name, else its number.
QString vertexName(const VlmTypes::TArrPoint& p) {
    const QString name = p.Name.trimmed();
    // The 'g' form prints a whole number without a decimal part, so vertex 12 is named "12".
    return name.isEmpty() ? QString::number(p.Number, 'g', 15) : name;
}

} // namespace

// --- Rows -------------------------------------------------------------------------------------

void CalcGeodeticData::ToolButtonAddClick(Dataset* bound) {
    if (!bound || !bound->isActive())
        return;
    // The new row stays unposted here, so nothing reaches the table until it is posted elsewhere.
    bound->append();
}

// Deletes the current row of one of four known sets after a question, then recomputes if the
// table's automatic calculation is on. The two steps are independent: with calculation on, a
// refused question or an empty set still leads to a recompute.
void CalcGeodeticData::ToolButtonDelClick(Dataset* bound) {
    if (!bound || !bound->isActive())
        return;
    // An unset hook counts as calculation switched off.
    const bool recompute = m_dm.TBCalcGeoTable && m_dm.TBCalcGeoTable();
    struct Kind {
        Dataset* ds;
        const char* name;
        const char* question;
    };
    // The set is recognised by pointer, and the entry gives the field and the question used to
    // name the row. A set not listed here is left untouched, even when calculation is on.
    const Kind kinds[] = {
        {m_dm.TGeoStation, "NPoint", "Вы уверены, что хотите удалить пункт "},
        {m_dm.TGeoProj, "NPoint", "Вы уверены, что хотите удалить ход "},
        {m_dm.TGeoPoint, "NChildPoint", "Вы уверены, что хотите удалить пикет "},
        {m_dm.TGeoHeight, "NPoint", "Вы уверены, что хотите удалить пункт технического нивелирования "},
    };
    const Kind* kind = nullptr;
    for (const Kind& k : kinds)
        if (k.ds == bound)
            kind = &k;
    if (!kind)
        return;
    bool remove = false;
    if (!bound->isEmpty()) {
        // Comes before the name is read and the question asked, so that both concern a row that is
        // no longer being edited.
        bound->checkBrowseMode();
        const QString name = bound->fieldByName(QString::fromLatin1(kind->name)).AsString();
        remove = Prompt::confirm(QString::fromUtf8(kind->question) + name + QStringLiteral(" ?"));
    }
    if (!remove && !recompute)
        return;
    DbConnection& c = bound->connection() ? *bound->connection() : DbConnection::current();
    // Declared outside the try block, so the flag is still up while the handler refreshes the
    // sets; tx, declared inside it, is already gone by then.
    CalculatingFlag calculating(Calculating);
    try {
        Transaction tx(c);
        if (remove)
            bound->deleteRecord();
        // Runs before the commit, so an exception from the calculation skips the commit of the
        // deletion as well.
        if (recompute)
            Recalculate(false, false);
        tx.commit();
    } catch (...) {
        refreshAll({bound});
        refreshDatasets(true);
        throw;
    }
}

// --- Traverses, picket groups and levelling lines ---------------------------------------------

namespace {
// The sets behind one page: moves has a record for each traverse, group or line, rows is checked
// for content before such a record is deleted, and grid is the one whose single rows the menu can
// delete.
struct PageSets {
    Dataset* moves = nullptr;
    Dataset* rows = nullptr;
    Dataset* grid = nullptr;
};
} // namespace

static PageSets pageSets(TDM3& dm, int page) {
    switch (page) {
    case CalcGeodeticData::PageTraverses:
        return {dm.TGeomove, dm.TmGeoProj, dm.TGeoProj};
    case CalcGeodeticData::PagePickets:
        return {dm.PGeomove, dm.TmGeoPoint, dm.TGeoPoint};
    case CalcGeodeticData::PageLevelling:
        return {dm.HGeomove, dm.TmGeoHeight, dm.TGeoHeight};
    default:
        // An unknown page gives three null pointers; callers test moves before they use any of
        // them.
        return {};
    }
}

// Adds a traverse, picket group or levelling line and rebuilds the page's tabs. The filter is
// applied last, once the tab index is final.
void CalcGeodeticData::NMoveAddClick(int page) {
    const PageSets s = pageSets(m_dm, page);
    if (!s.moves || m_dm.ProjectKey() == 0)
        return;
    s.moves->checkBrowseMode();
    s.moves->last();
    // The number continues from the last record in the set's order: after 4 comes 5, and the first
    // record gets 1. Gaps left by deleted records in the middle are not filled.
    const int number =
        s.moves->isEmpty() ? 1 : s.moves->fieldByName(QStringLiteral("Number")).AsInteger() + 1;
    s.moves->append();
    s.moves->fieldByName(QStringLiteral("Number")).setAsInteger(number);
    s.moves->post();
    // The tab after the current one.
    auto select = [](QStringList& tabs, int& tab, const std::function<void()>& fill) {
        // The index is saved before the tabs are refilled, because the fill works on the same
        // members and may change it. With tab 0 chosen and two tabs after the fill, tab 1 is
        // selected; an index past the end is held at the last tab.
        const int was = tab;
        fill();
        tab = std::clamp(was + 1, 0, int(tabs.size()) - 1);
    };
    switch (page) {
    case PageTraverses:
        select(TraverseTabs, TraverseTab, [this] { FillTraverseTabs(); });
        FilterTraverse();
        break;
    case PagePickets:
        select(PicketGroupTabs, PicketGroupTab, [this] { FillPicketGroupTabs(); });
        FilterPicketGroup();
        break;
    // Levelling can be the default here because any unknown page has already returned on its null
    // sets.
    default:
        select(LevellingTabs, LevellingTab, [this] { FillLevellingTabs(); });
        FilterLevellingLine();
        break;
    }
}

// Deletes the traverse, group or line behind the current tab: finds its record, asks if it has
// rows, deletes it in a transaction, then rebuilds the tabs and the filter. The caption is taken
// first, since the tab list is refilled later.
void CalcGeodeticData::NMoveDelClick(int page) {
    const PageSets s = pageSets(m_dm, page);
    if (!s.moves || m_dm.ProjectKey() == 0)
        return;
    QStringList& tabs = page == PageTraverses ? TraverseTabs
                        : page == PagePickets ? PicketGroupTabs
                                              : LevellingTabs;
    // A reference, so that the index set after the refill lands in the page's own member.
    int& tab = page == PageTraverses ? TraverseTab : page == PagePickets ? PicketGroupTab : LevellingTab;
    // value() gives an empty string for an index outside the list, so a page with no tab chosen
    // does not fail here.
    const QString caption = tabs.value(tab);
    s.moves->checkBrowseMode();
    bool found = false;
    // Picket groups are found by position, the tab index being the offset from the first record;
    // moveBy returns the distance really moved, so a tab beyond the last record counts as not
    // found. Traverses and levelling lines are found by the digits in the caption: one containing
    // 3 looks for Number 3.
    if (page == PagePickets) {
        if (!s.moves->isEmpty() && tab >= 0) {
            s.moves->first();
            found = s.moves->moveBy(tab) == tab;
        }
    } else {
        found = s.moves->locate(QStringLiteral("Number"), VlmFunctions::DigitsOnly(caption).toInt());
    }
    if (!found)
        return;
    // Reread once the record is found, because the next test decides from these rows whether to
    // ask. A group without rows is deleted without a question.
    s.rows->refresh();
    if (!s.rows->isEmpty() &&
        Prompt::message(MsgType::Warning, QStringLiteral("Удалить ") + caption + QStringLiteral(" ?"),
                        MbOk | MbCancel) != MbOk)
        return;
    DbConnection& c = s.moves->connection() ? *s.moves->connection() : DbConnection::current();
    {
        // The inner block ends the flag before the tabs are refilled and filtered below; on
        // failure the handler still refreshes with the flag up.
        CalculatingFlag calculating(Calculating);
        try {
            Transaction tx(c);
            s.moves->deleteRecord();
            tx.commit();
        } catch (...) {
            refreshAll({s.moves, s.rows, s.grid});
            throw;
        }
    }
    refreshAll({s.grid});
    const int was = tab;
    // Keeps the index if it still exists, else steps one to the left, but not below 0. Of three
    // tabs, deleting tab 1 leaves index 1 on the one that followed, and deleting tab 2 moves to
    // index 1.
    auto keep = [&] { tab = was < int(tabs.size()) ? was : std::max(0, was - 1); };
    switch (page) {
    case PageTraverses:
        FillTraverseTabs();
        keep();
        FilterTraverse();
        break;
    case PagePickets:
        FillPicketGroupTabs();
        keep();
        FilterPicketGroup();
        break;
    default:
        FillLevellingTabs();
        keep();
        FilterLevellingLine();
        break;
    }
}

CalcGeodeticData::PopupState CalcGeodeticData::PopupMenuPopup(int page) const {
    PopupState r;
    const PageSets s = pageSets(m_dm, page);
    auto has = [](Dataset* ds) { return ds && ds->isActive() && !ds->isEmpty(); };
    // Turning angles is offered on the traverse page alone, matching the test at the start of
    // nRotateWayClick. For an unknown page the sets are null and the three switches come out
    // false.
    r.rotate = page == PageTraverses && has(m_dm.TGeoProj);
    r.deleteRecord = has(s.grid);
    r.deleteGroup = has(s.moves);
    if (page == PagePickets) {
        r.create = QStringLiteral("Создать группу");
        r.change = QStringLiteral("Изменить группу");
        r.remove = QStringLiteral("Удалить группу");
    } else {
        r.create = QStringLiteral("Создать ход");
        r.change = QStringLiteral("Изменить ход");
        r.remove = QStringLiteral("Удалить ход");
    }
    return r;
}

// --- Angles and lengths -----------------------------------------------------------------------

void CalcGeodeticData::nRotateWayClick(int page) {
    if (page != PageTraverses || m_dm.ProjectKey() == 0)
        return;
    Dataset* rows = m_dm.TmGeoProj;
    Dataset* card = m_dm.TGeoProj;
    card->checkBrowseMode();
    const int move = card->isEmpty() ? 0 : card->fieldByName(QStringLiteral("Move")).AsInteger();
    const QVariant remembered =
        rows->isEmpty() ? QVariant() : rows->fieldByName(QStringLiteral("ID_Geoproject")).Value();
    DbConnection& c = rows->connection() ? *rows->connection() : DbConnection::current();
    {
        CalculatingFlag calculating(Calculating);
        Transaction tx(c);
        const QString update = QStringLiteral(
            "Update Geoproject Set Lcut = ?, Lcutg = ?, Lcutm = ?, Lcutc = ? Where ID_Geoproject = ?");
        for (const QVariantList& row :
             rows->rowsInOrder({QStringLiteral("ID_Geoproject"), QStringLiteral("Move"),
                                QStringLiteral("Lcut"), QStringLiteral("L")})) {
            const double lcut = row.value(2).toDouble();
            // Rows of other traverses are skipped, and so are rows with neither angle nor length,
            // which hold no measurement. A zero angle with a length is still turned and becomes
            // 360.
            if (row.value(1).toInt() != move || (lcut == 0 && row.value(3).toDouble() == 0))
                continue;
            // 90 becomes 270; a value above a full turn is only reduced by it, so 370 becomes 10.
            QVariantList binds = angleForms(lcut > 360 ? lcut - 360 : 360 - lcut);
            binds << row.value(0);
            SqlRun::exec(c, update, binds);
        }
        tx.commit();
    }
    rows->refresh();
    if (remembered.isValid())
        rows->locate(QStringLiteral("ID_Geoproject"), remembered);
    // Called after the inner block, so the turned angles are committed and the flag is back to its
    // former value before the calculation starts.
    Recalculate(true, true);
}

// Derives L from the slope distance V and vertical angle Vcut, and carries heights down the
// current traverse, each station's Z coming from the one before it. The sets are refreshed at the
// end even if the user declines.
void CalcGeodeticData::nCalcHorLClick() {
    const bool agreed = Prompt::confirm(
        QStringLiteral("Вы уверены, что хотите выполнить расчёт горизонтального расстояния и высоты по "
                       "введённому вертикальному углу и наклонному расстоянию ?"));
    Dataset* card = m_dm.TGeoProj;
    if (agreed && m_dm.ProjectKey() != 0 && !card->isEmpty()) {
        card->checkBrowseMode();
        const int move = card->fieldByName(QStringLiteral("Move")).AsInteger();
        const bool stadia = m_dm.ProjectLens() == 1;
        DbConnection& c = card->connection() ? *card->connection() : DbConnection::current();
        CalculatingFlag calculating(Calculating);
        Transaction tx(c);
        // Order matters, since each height builds on the previous row; the key settles equal
        // SortNumbers. The rows are copied out first, so no update is issued while the query is
        // still being read.
        QSqlQuery q = SqlRun::exec(c,
                                   QStringLiteral("Select ID_Geoproject, Z, V, Vcut From Geoproject "
                                                  "Where ID_Geodetic = ? And Move = ? Order By SortNumber, "
                                                  "ID_Geoproject"),
                                   {m_dm.ProjectKey(), move});
        struct Row {
            QVariant key;
            double z, v, vcut;
        };
        std::vector<Row> rows;
        while (q.next())
            rows.push_back({q.value(0), q.value(1).toDouble(), q.value(2).toDouble(), q.value(3).toDouble()});
        // Height to hand to the next station; 0 means there is none yet, and the row's own Z is
        // then taken as the start and not rewritten.
        double h = 0;
        for (Row& r : rows) {
            QStringList sets;
            QVariantList binds;
            if (h == 0) {
                h = r.z;
            } else {
                r.z = round2(h);
                sets << QStringLiteral("Z = ?");
                binds << r.z;
            }
            // A row without a slope distance gets no L and leaves h as it is, so the next station
            // receives the same height.
            if (r.v != 0) {
                // Stadia distances reduce by cos² and ½·sin 2ν; measured
                // ones by cos and sin, whatever the angle's size.
                const double nu = r.vcut * kDegree;
                // With Z = 100, V = 100 and Vcut = 10, stadia gives L = 96.98 and a rise of 17.10,
                // so the next station gets Z = 117.10; a measured distance gives L = 98.48, a rise
                // of 17.36 and Z = 117.36.
                const double l = stadia ? r.v * std::cos(nu) * std::cos(nu) : r.v * std::cos(nu);
                const double dh = stadia ? 0.5 * r.v * std::sin(2 * nu) : r.v * std::sin(nu);
                sets << QStringLiteral("L = ?");
                binds << round2(l);
                h = r.z + dh;
            }
            // Without this test a row with nothing to write would produce an Update with an empty
            // Set list.
            if (sets.isEmpty())
                continue;
            // The key goes last, after the values bound in the order their columns were added.
            binds << r.key;
            SqlRun::exec(c,
                         QStringLiteral("Update Geoproject Set ") + sets.join(QStringLiteral(", ")) +
                             QStringLiteral(" Where ID_Geoproject = ?"),
                         binds);
        }
        tx.commit();
    }
    refreshAll({m_dm.CGeoProj, m_dm.SGeoProj, m_dm.TGeoProj, m_dm.TmGeoProj});
}

// --- Vertices of a parcel ---------------------------------------------------------------------

void CalcGeodeticData::ImportTraverseFromParcel(const VertexPicker& pick) {
    const std::optional<QVector<VlmTypes::TArrPoint>> picked = pick ? pick() : std::nullopt;
    if (!picked || picked->isEmpty() || m_dm.ProjectKey() == 0)
        return;
    const QVector<VlmTypes::TArrPoint>& points = *picked;
    Dataset* card = m_dm.TGeoProj;
    DbConnection& c = card->connection() ? *card->connection() : DbConnection::current();
    QSqlDatabase db = c.database();
    const int project = m_dm.ProjectKey();
    CalculatingFlag calculating(Calculating);
    try {
        Transaction tx(c);
        card->checkBrowseMode();
        // The first vertex's angle needs an existing row to go to, so an empty traverse gets a
        // blank station first.
        if (card->isEmpty()) {
            card->append();
            card->post();
        }
        QVariant current = card->fieldByName(QStringLiteral("ID_Geoproject")).Value();
        const int move = card->fieldByName(QStringLiteral("Move")).AsInteger();
        // Appended stations follow the traverse's last one and take its
        // instrument heights.
        const QVariantList last = SqlRun::firstRow(
            c,
            QStringLiteral("Select SortNumber, hp, hh From Geoproject Where ID_Geodetic = ? And Move = ? "
                           "Order By SortNumber Desc, ID_Geoproject Desc"),
            {project, move});
        // With no rows found the list is empty and value() gives null, so numbering starts from 0
        // and the first new station gets 1.
        double sort = last.value(0).toDouble();
        // A zero instrument height is stored as null in the new rows, not as 0.
        const QVariant hp = last.value(1).toDouble() != 0 ? last.value(1) : QVariant();
        const QVariant hh = last.value(2).toDouble() != 0 ? last.value(2) : QVariant();
        const QString angle = QStringLiteral(
            "Update Geoproject Set Lcut = ?, Lcutg = ?, Lcutm = ?, Lcutc = ? Where ID_Geoproject = ?");
        const QString angleAndLength = QStringLiteral(
            "Update Geoproject Set Lcut = ?, Lcutg = ?, Lcutm = ?, Lcutc = ?, L = ? Where ID_Geoproject = ?");
        const QStringList columns{QStringLiteral("ID_Geodetic"), QStringLiteral("Move"),
                                  QStringLiteral("SortNumber"),  QStringLiteral("NPoint"),
                                  QStringLiteral("hp"),          QStringLiteral("hh")};
        // For vertices A, B, C after station S: S gets A's CutIn and B's LenLine, and A is
        // inserted; A gets B's CutIn and C's LenLine, and B is inserted; B gets C's CutIn without
        // a length, and C is inserted with no angle.
        for (int i = 0; i < points.size(); ++i) {
            QVariantList binds = angleForms(points[i].CutIn);
            const bool next = i + 1 < points.size();
            if (next)
                binds << points[i + 1].LenLine;
            binds << current;
            SqlRun::exec(c, next ? angleAndLength : angle, binds);
            sort += 1;
            // The returned key makes the inserted station the row that the next pass updates.
            current = c.dialect().insertRow(db, QStringLiteral("Geoproject"), columns,
                                            {project, move, sort, vertexName(points[i]), hp, hh},
                                            QStringLiteral("ID_Geoproject"));
        }
        // Part of the same transaction, so new stations are not committed if the calculation
        // throws.
        Recalculate(true, false);
        tx.commit();
    } catch (...) {
        // An append or post that failed may leave the card in an edit state; it is cancelled
        // before the sets are reread.
        if (card->state() != Dataset::State::Browse)
            card->cancel();
        refreshDatasets(true);
        throw;
    }
    refreshDatasets(true);
}

// Adds the picked vertices to the current picket group as polar measurements, working back from
// coordinates to a distance and an angle at the group's station. The group must already have a
// row, since that row names the station and the orientation point.
void CalcGeodeticData::ImportPicketsFromParcel(const VertexPicker& pick) {
    const std::optional<QVector<VlmTypes::TArrPoint>> picked = pick ? pick() : std::nullopt;
    Dataset* group = m_dm.TGeoPoint;
    if (!picked || picked->isEmpty() || m_dm.ProjectKey() == 0 || group->isEmpty())
        return;
    const QVector<VlmTypes::TArrPoint>& points = *picked;
    group->checkBrowseMode();
    const int project = m_dm.ProjectKey();
    DbConnection& c = group->connection() ? *group->connection() : DbConnection::current();
    QSqlDatabase db = c.database();

    // The group's first row names its station and orientation point.
    const auto groupRows = group->rowsInOrder({QStringLiteral("ID_Geopoint"), QStringLiteral("NChildPoint"),
                                               QStringLiteral("NSubPoint"), QStringLiteral("Move")});
    const QVariantList firstRow = groupRows.empty() ? QVariantList() : groupRows.front();
    const int firstKey = firstRow.value(0).toInt();
    const int move = group->fieldByName(QStringLiteral("Move")).AsInteger();
    struct Known {
        bool found = false;
        double x = 0, y = 0, z = 0, dcut = 0;
    };
    // Looks a name up among fixed points, then traverse stations, then earlier pickets; the first
    // match wins. An empty name finds nothing.
    auto find = [&](const QString& name) {
        Known k;
        const QString key = Data3::NameKey(name);
        if (key.isEmpty())
            return k;
        for (Dataset* ds : {m_dm.SGeoStation, m_dm.SGeoProj}) {
            for (const QVariantList& r :
                 ds->rowsInOrder({QStringLiteral("NPoint"), QStringLiteral("X"), QStringLiteral("Y"),
                                  QStringLiteral("Z"), QStringLiteral("Dcut")}))
                if (Data3::NameKey(r.value(0).toString()) == key)
                    return Known{true, r.value(1).toDouble(), r.value(2).toDouble(), r.value(3).toDouble(),
                                 r.value(4).toDouble()};
        }
        // Pickets count only when they come before the group in the project.
        for (const QVariantList& r :
             m_dm.SGeoPoint->rowsInOrder({QStringLiteral("ID_Geopoint"), QStringLiteral("NChildPoint"),
                                          QStringLiteral("X"), QStringLiteral("Y"), QStringLiteral("Z")})) {
            // The group's first row ends the search, so a group cannot be oriented on its own
            // pickets or on later ones.
            if (r.value(0).toInt() == firstKey)
                break;
            if (Data3::NameKey(r.value(1).toString()) == key)
                return Known{true, r.value(2).toDouble(), r.value(3).toDouble(), r.value(4).toDouble(), 0};
        }
        return k;
    };
    // Has to precede the two lookups, which read these three sets.
    refreshAll({m_dm.SGeoStation, m_dm.SGeoProj, m_dm.SGeoPoint});
    const Known s = find(firstRow.value(1).toString());
    const Known o = find(firstRow.value(2).toString());
    // Without a known orientation point the station's stored Dcut serves as the direction.
    double d =
        s.found && o.found ? VlmFunctions::DirectionPlusAngle(o.x, o.y, o.z, s.x, s.y, s.z, 0) : s.dcut;
    // Half a turn is added or taken off to stay within a full turn: 30 becomes 210, and 200
    // becomes 20.
    if (s.found)
        d = d > 180 ? d - 180 : d + 180;

    const bool recompute = m_dm.TBCalcGeoTable && m_dm.TBCalcGeoTable();
    CalculatingFlag calculating(Calculating);
    try {
        Transaction tx(c);
        // In Geopoint the project's key is stored in ID_Geoproject, whereas in Geoproject that
        // column is the row's own key. The number and hh continue from the last row of the highest
        // Move in the project.
        const QVariantList last =
            SqlRun::firstRow(c,
                             QStringLiteral("Select SortNumber, hh From Geopoint Where ID_Geoproject = ? "
                                            "Order By Move Desc, SortNumber Desc, ID_Geopoint Desc"),
                             {project});
        double sort = last.value(0).toDouble();
        const QVariant hh = last.value(1).toDouble() != 0 ? last.value(1) : QVariant();
        // The values below follow this order, with the four forms of the angle at the end.
        const QStringList columns{
            QStringLiteral("ID_Geoproject"), QStringLiteral("Move"),  QStringLiteral("SortNumber"),
            QStringLiteral("NChildPoint"),   QStringLiteral("hh"),    QStringLiteral("L"),
            QStringLiteral("Lcut"),          QStringLiteral("Lcutg"), QStringLiteral("Lcutm"),
            QStringLiteral("Lcutc")};
        for (const VlmTypes::TArrPoint& p : points) {
            // Plan distance; heights do not enter it.
            const double l = std::sqrt((s.x - p.X) * (s.x - p.X) + (s.y - p.Y) * (s.y - p.Y));
            const double v = VlmFunctions::DirectionPlusAngle(p.X, p.Y, p.H, s.x, s.y, s.z, 0);
            sort += 1;
            QVariantList values{project, move, sort, vertexName(p), hh, l};
            // The 180 offsets the half turn applied to d above. With a raw direction of 30, d is
            // 210; for v = 100 the angle is 180 - (210 - 100) = 70, which is 100 - 30.
            values << angleForms(180 - (d - v));
            c.dialect().insertRow(db, QStringLiteral("Geopoint"), columns, values, QString());
        }
        // Unlike the traverse import, which recomputes regardless, this follows the automatic
        // calculation setting.
        if (recompute)
            Recalculate(true, false);
        tx.commit();
    } catch (...) {
        refreshDatasets(true);
        throw;
    }
    refreshDatasets(true);
    refreshAll({m_dm.TmGeoPoint});
}
