/*
 * Computes a geodetic project in memory and writes it back in one transaction: fixed points,
 * traverses, pickets, project counts and levelling lines, with commands that spread misclosures as
 * corrections. A command goes through runCommand, which loads m_project, runs the work, then
 * writes and commits, or rolls back when the work is stopped or refused. The work copies project
 * rows into TraverseModel or LevellingModel, computes there and copies the results back, so the
 * load, compute, write and clear steps must keep that order. m_known runs parallel to
 * TraverseModel and tells which stations have coordinates.
 */
#include "geodesy/traverse/CalcGeodeticData.h"

#include "common/DmsText.h"
#include "common/GreedGauges.h"
#include "common/PrecisionRounding.h"
#include "common/VlmFunctionsGeodesy.h"
#include "common/VlmFunctionsText.h"
#include "data/Data3.h"
#include "geodesy/traverse/CalcGeodeticProject.h"
#include "platform/VlmError.h"
#include "platform/dataset/Dataset.h"
#include "platform/dialogs/Prompt.h"
#include "platform/sql/DbConnection.h"
#include "platform/sql/SqlRun.h"
#include "platform/sql/Transaction.h"

#include <QSet>

#include <algorithm>
#include <cmath>

using namespace GeodeticRows;
using VlmTypes::TMapObject;
using VlmTypes::TMapStation;

namespace {

// Indexes of the written columns (see CalcGeodeticProject.h).
enum StationCol { SX, SY, SZ, SDcut, SDcutg, SDcutm, SDcutc, SEdL, SEdLcut, SEdX, SEdY };
// An angle takes four neighbouring columns, the value and then degrees, minutes and seconds,
// because syncForms and setDirection address them as at to at + 3. Inserting a column inside such
// a group breaks both.
enum PicketCol { PLcut, PLcutg, PLcutm, PLcutc, PVcut, PVcutg, PVcutm, PVcutc, PL, PV, PX, PY, PZ };
enum FixedCol { FDcut, FDcutg, FDcutm, FDcutc, FL, FV };
// One set of nine columns serves traverses and levelling lines with different contents:
// ComputeLevellingLines puts the number of set-ups in MColPoints, the length in kilometres in MH
// and the measured sum in MLenDif. ensureMove creates its rows with nine empty values to match.
enum MoveCol {
    MH,
    MDifAngular,
    MNormDifAngular,
    MDifX,
    MDifY,
    MLenCourse,
    MLenDif,
    MDifRelative,
    MColPoints
};

// The seconds of a correction and other stored corrections: two decimals.
double round2(double v) {
    // NaN and infinity become 0, so a degenerate computation yields no correction instead of
    // spreading through the coordinates built on it.
    if (!std::isfinite(v))
        return 0;
    return Precision::RoundByPrecision(v, Precision::AnyDecimals, 2, Precision::PrecisionSettings{});
}

// Both forms of an angle held at v[at] (value, degrees, minutes, seconds).
void syncForms(QVariantList& v, int at, int degree) {
    auto isNull = [&](int i) { return v[at + i].isNull() || !v[at + i].isValid(); };
    // The project's Degree setting decides which form is the source: with 1 the decimal value is
    // kept and the three parts are derived from it, otherwise the parts are kept and the value is
    // derived.
    if (degree == 1) {
        if (isNull(0)) {
            v[at + 1] = v[at + 2] = v[at + 3] = QVariant();
            return;
        }
        VlmTypes::TDms r;
        VlmFunctions::DegToDms(r, v[at].toDouble());
        v[at + 1] = r.D;
        v[at + 2] = r.M;
        v[at + 3] = r.S;
        return;
    }
    // The angle counts as absent when all three parts are missing. A single missing part reads as
    // 0, since a null QVariant converts to 0: 45, null, 30 is taken as 45° 0' 30".
    if (isNull(1) && isNull(2) && isNull(3)) {
        v[at] = QVariant();
        return;
    }
    v[at] = VlmFunctions::DmsToDeg(
        VlmFunctions::MakeDms(v[at + 1].toInt(), v[at + 2].toInt(), v[at + 3].toDouble()));
}

// A direction of 0 stands for no direction and empties the four columns together, so the decimal
// form and the parts cannot disagree about whether there is one.
void setDirection(QVariantList& v, int at, double dcut) {
    if (dcut == 0 || !std::isfinite(dcut)) {
        v[at] = v[at + 1] = v[at + 2] = v[at + 3] = QVariant();
        return;
    }
    VlmTypes::TDms r;
    VlmFunctions::DegToDms(r, dcut);
    v[at] = dcut;
    v[at + 1] = r.D;
    v[at + 2] = r.M;
    v[at + 3] = r.S;
}

// Once into 0 .. 360.
double wrap360(double a) {
    // One turn is enough for values from -360 to 720: 370 becomes 10 and -30 becomes 330. Exactly
    // 360 stays 360, which has practically the same sine and cosine as 0.
    if (a > 360)
        return a - 360;
    if (a < 0)
        return a + 360;
    return a;
}

QString dmsText(double degrees) {
    return DmsText::Text(degrees, 2, QStringLiteral("°"), QStringLiteral("'"), QString());
}

// A stop asked for through the progress window.
struct Stopped {};

} // namespace

// The data module is held by reference and must outlive this object, because the destructor still
// writes to it.
CalcGeodeticData::CalcGeodeticData(TDM3& dm) : m_dm(dm) {}

// The installed callbacks capture this object, so they are taken out before it goes; a later call
// through the data module would otherwise run on a destroyed object.
CalcGeodeticData::~CalcGeodeticData() {
    if (m_dm.Recalculate && m_dm.Calculating) {
        m_dm.Recalculate = nullptr;
        m_dm.RecalcLevelling = nullptr;
        m_dm.Calculating = nullptr;
    }
}

// Gives the data module its way into the computation. The Calculating callback reads the flag at
// the moment of the call, so it follows a running command, and the object must stay at the same
// address while the callbacks are installed.
void CalcGeodeticData::Install() {
    m_dm.Recalculate = [this](bool refresh, bool progress) { Recalculate(refresh, progress); };
    m_dm.RecalcLevelling = [this](int refresh) { RecalcLevelling(refresh != 0); };
    m_dm.Calculating = [this] { return Calculating; };
}

// --- The frame of a command ---------------------------------------------------------------

void CalcGeodeticData::runCommand(bool refreshGrids, bool showProgress, const std::function<void()>& work) {
    // Without a current project the command ends here, before the flag, the progress window or a
    // dataset is touched.
    const int key = m_dm.ProjectKey();
    if (key == 0)
        return;
    // The dataset's own connection is preferred, and ensureMove picks its connection by the same
    // rule, so the rows it inserts fall inside the transaction opened below.
    DbConnection& c = m_dm.TGeodetic->connection() ? *m_dm.TGeodetic->connection() : DbConnection::current();
    // The earlier value is put back at the end instead of false, so a command run inside another
    // one does not switch the flag off for the outer one.
    const bool wasCalculating = Calculating;
    Calculating = true;
    GreedGauges& gauges = GreedGauges::instance();
    bool stopped = false;
    QString notAdjusted;
    try {
        Transaction tx(c);
        m_project = std::make_unique<Project>();
        m_project->load(c, key);
        TBLeft = m_project->HV;
        if (showProgress) {
            gauges.Show();
            gauges.SetMax(int(m_project->pickets.size()));
        }
        // The inner try takes the two expected ways of ending early, a stop by the user and a
        // refused adjustment. Other exceptions pass to the outer handler, which cleans up and
        // throws them on.
        try {
            work();
        } catch (const Stopped&) {
            stopped = true;
        } catch (const NotAdjusted& e) {
            stopped = true;
            notAdjusted = e.heading + e.reason;
        }
        // A stopped command stores nothing: the rollback also takes back the Geomove rows that
        // ensureMove inserted while the work ran.
        if (stopped) {
            tx.rollback();
        } else {
            m_writes = m_project->write(c);
            tx.commit();
        }
    } catch (...) {
        if (showProgress)
            gauges.Close();
        // After a failure the half-computed project and both models are dropped, so the next
        // command or a grid does not read partial results.
        m_project.reset();
        TraverseModel.clear();
        LevellingModel.clear();
        Calculating = wasCalculating;
        refreshDatasets(refreshGrids);
        throw;
    }
    if (showProgress) {
        gauges.SetProgress(0);
        gauges.Close();
    }
    // The project is released before the refresh and the callbacks. RecalcLevelling tests
    // m_project, so a call triggered from them starts a command of its own instead of using these
    // finished rows.
    m_project.reset();
    refreshDatasets(refreshGrids);
    // The message waits until the transaction has ended and the grids are refreshed, so no
    // transaction stays open while the user reads it.
    if (!notAdjusted.isEmpty())
        Prompt::warning(notAdjusted);
    if (RefillTabs)
        RefillTabs();
    if (RedrawScheme)
        RedrawScheme();
    // The flag stays set through the refresh and the two callbacks, so handlers they trigger can
    // still see that a command is running.
    Calculating = wasCalculating;
}

void CalcGeodeticData::refreshDatasets(bool refreshGrids) {
    TDM3& d = m_dm;
    std::vector<Dataset*> sets{d.TGeoStation, d.SGeoStation, d.CGeoStation, d.SGeoProj,  d.CGeoProj,
                               d.SGeoPoint,   d.CGeoPoint,   d.PGeoPoint,   d.TGeomove,  d.PGeomove,
                               d.HGeomove,    d.SGeoHeight,  d.PGeoHeight,  d.TmGeoProj, d.TGeodetic};
    // These three are left out on request, so that a caller can keep their current state while the
    // dependent datasets are brought up to date.
    if (refreshGrids)
        for (Dataset* ds : {d.TGeoProj, d.TGeoPoint, d.TGeoHeight})
            sets.push_back(ds);
    // A dataset that is closed or not in browse state is skipped, so a row being edited is not
    // reloaded under the user.
    for (Dataset* ds : sets)
        if (ds->isActive() && ds->state() == Dataset::State::Browse)
            ds->refresh();
}

// Takes ownership of a project prepared elsewhere, so the load and compute methods can run on it
// without runCommand, that is without a transaction. Passing null drops the current project and
// leaves TBLeft at its last value.
void CalcGeodeticData::UseProject(std::unique_ptr<Project> project) {
    m_project = std::move(project);
    if (m_project) {
        m_project->index();
        TBLeft = m_project->HV;
    }
}

// Makes sure the result row for a traverse (type 0), picket group (type 1) or levelling line (type
// 2) exists, and returns true when it had to be added. SaveTraverseMisclosures and
// ComputeLevellingLines look these rows up and store nothing when one is missing.
bool CalcGeodeticData::ensureMove(int type, int number) {
    Project& p = *m_project;
    if (p.move(type, number))
        return false;
    // Key 0 has no database rows, so the result row is added to the list alone and gets no key
    // from a table.
    if (p.key == 0) {
        // A project held in memory only.
        MoveRow m;
        m.Type = type;
        m.Number = number;
        for (int i = 0; i < 9; ++i)
            m.orig << QVariant();
        m.now = m.orig;
        p.moves.push_back(std::move(m));
        return true;
    }
    DbConnection& c = m_dm.TGeodetic->connection() ? *m_dm.TGeodetic->connection() : DbConnection::current();
    SqlRun::exec(c, QStringLiteral("Insert Into Geomove (ID_Geodetic, Number, Type) Values (?, ?, ?)"),
                 {p.key, number, type});
    // The new key is read back as the largest one for the same project, type and number, which is
    // the row just inserted.
    const QVariantList r = SqlRun::firstRow(
        c,
        QStringLiteral("Select Max(ID_Geomove) From Geomove Where ID_Geodetic = ? And Type = ? "
                       "And Number = ?"),
        {p.key, type, number});
    MoveRow m;
    m.key = r.value(0).toInt();
    m.Type = type;
    m.Number = number;
    // The nine empty values match the columns of MoveCol. The later writes index into this list
    // directly, so a shorter one would be overrun.
    for (int i = 0; i < 9; ++i)
        m.orig << QVariant();
    m.now = m.orig;
    m.inserted = true;
    p.moves.push_back(std::move(m));
    return true;
}

// --- The project computation ------------------------------------------------------------

void CalcGeodeticData::Recalculate(bool RefreshGrids, bool ShowProgress) {
    // The order matters. Traverses start from the fixed points, pickets from the computed
    // stations, and the counts need the Known marks that ComputeTraverses sets. Levelling comes
    // last because it measures line lengths from station coordinates and then overwrites station
    // heights, which WriteTraverseModel would replace if it ran afterwards.
    runCommand(RefreshGrids, ShowProgress, [&] {
        computeFixedPoints();
        LoadTraverseModel(false);
        ComputeTraverses(1, 1, 1);
        WriteTraverseModel(RefreshGrids);
        ClearTraverseModel();
        computePickets(ShowProgress);
        UpdateProjectCounts();
        LoadLevellingModel();
        ComputeLevellingLines();
        WriteLevellingModel();
        carryLevelledHeights();
        ClearLevellingModel();
    });
}

void CalcGeodeticData::computeFixedPoints() {
    Project& p = *m_project;
    for (FixedPoint& f : p.fixed) {
        syncForms(f.now, FDcut, p.Degree);
        // Both distances are emptied first, so a point whose sighted point is missing or unknown
        // does not keep old ones. Its entered direction stays.
        f.now[FL] = f.now[FV] = QVariant();
        const FixedPoint* to = f.NSubPoint.trimmed().isEmpty() ? nullptr : p.fixedPoint(f.NSubPoint);
        if (!to)
            continue;
        // When the sighted point is known, the direction between the two coordinates replaces the
        // one entered.
        setDirection(f.now, FDcut, VlmFunctions::DirectionPlusAngle(f.X, f.Y, f.Z, to->X, to->Y, to->Z, 0));
        const double dx = to->X - f.X, dy = to->Y - f.Y, dz = to->Z - f.Z;
        // FL is the horizontal distance and FV the slope distance with the height difference
        // included: differences of 3, 4 and 12 give 5 and 13.
        f.now[FL] = finiteOrNull(std::sqrt(dx * dx + dy * dy));
        f.now[FV] = finiteOrNull(std::sqrt(dx * dx + dy * dy + dz * dz));
    }
}

// Fills TraverseModel with one object per run of equal Move values, so the project's stations must
// be ordered by Move; a traverse split in two runs would become two objects. m_known is emptied
// with it because its indexes refer to the model.
void CalcGeodeticData::LoadTraverseModel(bool CurrentOnly) {
    Project& p = *m_project;
    TraverseModel.clear();
    m_known.clear();
    // The current traverse is the one the grid of stations is filtered to.
    bool only = false, atMost = false;
    int current = 0;
    // With no filter set on the grid, CurrentOnly has no effect and the whole project is loaded.
    if (CurrentOnly && m_dm.TGeoProj->filtered() && !m_dm.TGeoProj->filter().isEmpty()) {
        only = true;
        // A filter with a less-than sign selects the traverses up to the given number, other
        // filters select just that number.
        atMost = m_dm.TGeoProj->filter().contains(QLatin1Char('<'));
        current = Data3::MoveOfFilter(m_dm.TGeoProj->filter());
    }
    int previous = 0;
    bool first = true;
    for (const Station& s : p.stations) {
        if (only && (atMost ? s.Move > current : s.Move != current))
            continue;
        if (first || s.Move != previous) {
            // The result row is created at load time so that the adjustment has somewhere to store
            // its misclosures.
            ensureMove(0, s.Move);
            TMapObject o;
            o.FirstKey = s.key;
            o.Name = s.NPoint;
            o.Move = s.Move;
            o.Key = s.Move;
            o.Kind = 6;
            // The traverse's rows follow one another.
            const auto end = std::find_if(p.stations.begin() + (&s - p.stations.data()), p.stations.end(),
                                          [&](const Station& r) { return r.Move != s.Move; });
            // The reserve is the index after the traverse's last row minus the index of its first:
            // rows 5 to 8 give 9 - 5 = 4 stations, so the list does not reallocate while it is
            // filled.
            o.Stations.reserve(qsizetype(end - p.stations.begin() - (&s - p.stations.data())));
            TraverseModel.push_back(std::move(o));
        }
        first = false;
        previous = s.Move;
        TMapStation e;
        e.Move = s.Move;
        e.Key = s.key;
        e.Name = s.NPoint;
        e.X = s.X;
        e.Y = s.Y;
        e.Z = s.Z;
        e.H = s.Z;
        e.L = s.L;
        e.Dcut = s.Dcut;
        e.Lcut = s.Lcut;
        e.EdL = s.EdL;
        e.EdLcut = s.EdLcut;
        e.EdX = s.EdX;
        e.EdY = s.EdY;
        e.mnX = s.mnX;
        e.mnY = s.mnY;
        e.mlX = s.mlX;
        e.mlY = s.mlY;
        e.mcX = s.mcX;
        e.mcY = s.mcY;
        TraverseModel.back().Stations.push_back(e);
    }
}

// Finds the project row of a model station by its key. The guess is tested first because stations
// are normally visited in row order, which saves the hash lookup; a wrong guess costs nothing but
// the lookup. Returns -1 when the project has no such row.
int CalcGeodeticData::stationRow(const TMapStation& s, int guess) const {
    const Project& p = *m_project;
    if (guess >= 0 && size_t(guess) < p.stations.size() && p.stations[size_t(guess)].key == int(s.Key))
        return guess;
    auto it = p.stationByKey.constFind(int(s.Key));
    return it == p.stationByKey.constEnd() ? -1 : *it;
}

// NameKey and FixedRow were worked out for the row's own name, so they may be used only while the
// model station still bears that name. The shared-data test settles the usual case without
// comparing characters.
bool CalcGeodeticData::namedAsRow(const TMapStation& s, int row) const {
    if (row < 0)
        return false;
    const QString& name = m_project->stations[size_t(row)].NPoint;
    return s.Name.isSharedWith(name) || s.Name == name;
}

// Returns a reference to the row's ready key or, for a changed name, to scratch. In the second
// case the next call with the same scratch overwrites the result, so callers must use or copy it
// at once.
const QString& CalcGeodeticData::stationKey(const TMapStation& s, int row, QString& scratch) const {
    if (namedAsRow(s, row))
        return m_project->stations[size_t(row)].NameKey;
    scratch = nameKey(s.Name);
    return scratch;
}

// Returns null when the station is not a fixed point. The pointer leads into the project's own
// list and holds as long as that list is not changed.
const FixedPoint* CalcGeodeticData::stationFixed(const TMapStation& s, int row) const {
    const Project& p = *m_project;
    if (!namedAsRow(s, row))
        return p.fixedPoint(s.Name);
    const int f = p.stations[size_t(row)].FixedRow;
    return f < 0 ? nullptr : &p.fixed[size_t(f)];
}

// Runs through each traverse station by station, carrying direction and coordinates forward and
// collecting counts and sums. KA, KI and KL are factors for the stored corrections: KA for angles
// in seconds, KI for coordinates and KL for lengths, both in centimetres. With 0, 0, 0 the raw
// measurements are computed, with 1, 0, 0 just the angles are corrected, and with 1, 1, 1 the
// adjusted traverse results.
void CalcGeodeticData::ComputeTraverses(int KA, int KI, int KL) {
    Project& p = *m_project;
    std::vector<const FixedPoint*> fixedAt;
    std::vector<int> rowAt;
    QString scratch;
    int next = 0;   // the row the next station likely comes from
    QSet<int> done; // the traverses computed so far
    auto compute = [&](int ti) {
        TMapObject& t = TraverseModel[ti];
        t.SideCount = t.AngleCount = t.DirectionCount = t.StartIndex = t.EndIndex = 0;
        // The misclosures are reset as well, so whoever sets them must save them with
        // SaveTraverseMisclosures before the next call of ComputeTraverses.
        t.LengthSum = t.TheoreticalSum = t.AngleSum = t.AngleMisclosure = t.AnglePermissible = 0;
        t.SumDX = t.SumDY = t.MisclosureX = t.MisclosureY = t.LinearMisclosure = t.RelativeDenominator = 0;
        QVector<TMapStation>& st = t.Stations;
        const int n = int(st.size());
        // Each station's project row and fixed point, looked up once.
        fixedAt.resize(size_t(n));
        rowAt.resize(size_t(n));
        for (int i = 0; i < n; ++i) {
            rowAt[size_t(i)] = stationRow(st[i], next);
            if (rowAt[size_t(i)] >= 0)
                next = rowAt[size_t(i)] + 1;
            fixedAt[size_t(i)] = stationFixed(st[i], rowAt[size_t(i)]);
        }
        auto fixedOf = [&](int i) { return fixedAt[size_t(i)]; };
        // Whether each station has coordinates: a fixed point, a point taken
        // from an earlier traverse or reached by a side, wherever it lies
        // (a local grid starts at 0, 0); a station not reached keeps the
        // coordinates it was loaded with.
        if (m_known.size() < size_t(TraverseModel.size()))
            m_known.resize(size_t(TraverseModel.size()));
        std::vector<char>& known = m_known[size_t(ti)];
        known.assign(size_t(n), 0);
        // The point of an earlier traverse a first station stands on: of
        // those computed before, the lowest-numbered traverse's.
        auto earlierPoint = [&](int i) -> const Station* {
            // A name held by one station is that of the station itself, so there is no other
            // traverse to start from.
            auto it = p.stationsByName.constFind(stationKey(st[i], rowAt[size_t(i)], scratch));
            if (it == p.stationsByName.constEnd() || it->size() <= 1)
                return nullptr;
            const Station* best = nullptr;
            for (int k : *it) {
                const Station& o = p.stations[size_t(k)];
                // In number order, a traverse has been computed when its number is lower. In
                // reaching order numbers say nothing about that, so the set of finished traverses
                // is asked instead.
                const bool computed = m_startFromAnyTraverse ? done.contains(o.Move) : o.Move < t.Move;
                if (computed && o.Known && (!best || o.Move < best->Move))
                    best = &o;
            }
            return best;
        };
        for (int i = 0; i < n; ++i) {
            TMapStation& s = st[i];
            s.DX = s.DY = 0;
            known[size_t(i)] = s.X != 0 || s.Y != 0;
            // The angle correction is in seconds: 90 degrees with a correction of 18 gives 90.005
            // when KA is 1.
            const double beta = s.Lcut + KA * s.EdLcut / 3600.0;
            // a. The first two stations start from an earlier traverse's point.
            if (i < 2) {
                // These coordinates are provisional. Where the station is also a fixed point, the
                // next step replaces them with the fixed ones.
                if (const Station* best = earlierPoint(i)) {
                    s.X = best->X;
                    s.Y = best->Y;
                    s.Z = best->Z;
                    known[size_t(i)] = 1;
                }
            }
            bool computeSide = i >= 1;
            // b. The starting fixed points.
            if (i == 0 || (i == 1 && fixedOf(1))) {
                if (const FixedPoint* f = fixedOf(i)) {
                    s.X = f->X;
                    s.Y = f->Y;
                    s.Z = f->Z;
                    known[size_t(i)] = 1;
                }
                if (i == 0) {
                    // A traverse sighted from its first point onto its
                    // second starts in the direction between them when both
                    // are known: two fixed points, or points of traverses
                    // computed before, whatever direction was typed.
                    if (known[0] && s.Lcut == 0 && s.L == 0 && n > 1) {
                        // A fixed second station is preferred to a point of an earlier traverse.
                        // When neither is found the direction loaded for the first station stays.
                        if (const FixedPoint* next = fixedOf(1))
                            s.Dcut =
                                VlmFunctions::DirectionPlusAngle(s.X, s.Y, s.Z, next->X, next->Y, next->Z, 0);
                        else if (const Station* next = earlierPoint(1))
                            s.Dcut =
                                VlmFunctions::DirectionPlusAngle(s.X, s.Y, s.Z, next->X, next->Y, next->Z, 0);
                    }
                } else if (known[size_t(i)]) {
                    s.Dcut = TBLeft ? VlmFunctions::AddAngles(st[0].Dcut, 180 - beta)
                                    : VlmFunctions::AddAngles(st[0].Dcut, beta - 180);
                }
                // The first station and a fixed second one have their coordinates from step b, so
                // they are not computed from a side as well.
                computeSide = false;
            }
            if (computeSide) {
                // c. Coordinates from the previous station's side.
                if (i >= 3 && fixedOf(i - 1)) {
                    // Past a closing fixed point nothing is computed.
                    s.X = s.Y = s.Z = s.Dcut = 0;
                    known[size_t(i)] = 0;
                    computeSide = false;
                }
            }
            if (computeSide) {
                const TMapStation& prev = st[i - 1];
                // Without a located previous station or a side length there is nothing to build
                // on; the station keeps its loaded coordinates and its mark.
                if (known[size_t(i - 1)] && prev.L != 0) {
                    // The length correction is in centimetres, so 100 m with a correction of 5
                    // becomes 100.05 m when KL is 1.
                    const double d = prev.L + KL * prev.EdL / 100.0;
                    // With targets given, the corrections are derived instead of read: they are
                    // what is still missing to reach the target after the side is laid off. If the
                    // target X is 150.00, the previous station's X 100.00 and the side adds 49.97,
                    // EdX becomes 3 cm.
                    if (m_targets && size_t(ti) < m_targets->size() &&
                        size_t(i) < (*m_targets)[size_t(ti)].size())
                        if (const auto& target = (*m_targets)[size_t(ti)][size_t(i)]) {
                            const double theta = wrap360(prev.Dcut) * M_PI / 180.0;
                            s.EdX = round2((target->first - prev.X - d * std::cos(theta)) * 100);
                            s.EdY = round2((target->second - prev.Y - d * std::sin(theta)) * 100);
                        }
                    VlmTypes::TCalcPoint r;
                    // The correction of this station is added to the previous station's corrected
                    // position, so corrections build up along the traverse and each one holds the
                    // share of its own side alone. From the result X and Y are taken; the station
                    // keeps its own height.
                    VlmFunctions::PolarPoint(r, prev.X + KI * s.EdX / 100.0, prev.Y + KI * s.EdY / 100.0, s.Z,
                                             prev.Dcut, 0, d);
                    const double theta = wrap360(prev.Dcut) * M_PI / 180.0;
                    s.X = r.X;
                    s.Y = r.Y;
                    // The increments leave out EdX and EdY. Their sums therefore show the
                    // misclosure of the measured sides even after coordinate corrections have been
                    // set.
                    s.DX = d * std::cos(theta);
                    s.DY = d * std::sin(theta);
                    known[size_t(i)] = 1;
                }
                // d. The direction of the side leaving the station.
                s.Dcut = TBLeft ? VlmFunctions::AddAngles(prev.Dcut, 180 - beta)
                                : VlmFunctions::AddAngles(prev.Dcut, beta - 180);
                // e. A closing orientation point is sighted, not reached.
                if (i == n - 1 && i >= 2 && fixedOf(i)) {
                    s.Dcut = 0;
                    // With no side leading to it the closing point was just sighted, so it gets no
                    // coordinates here and does not count as located.
                    if (prev.L == 0) {
                        s.X = s.Y = s.Z = 0;
                        known[size_t(i)] = 0;
                    }
                }
            }
            // f. Counting.
            const bool interior = i > 0 && i < n - 1;
            if (s.Lcut != 0 || interior) {
                ++t.AngleCount;
                t.AngleSum += s.Lcut;
            }
            if (s.Dcut != 0 || interior)
                ++t.DirectionCount;
            if (s.L != 0) {
                ++t.SideCount;
                t.LengthSum += s.L;
            }
            if ((s.DX != 0 || s.DY != 0) && (i > 0 || !(n > 1 && fixedOf(1)))) {
                t.SumDX += s.DX;
                t.SumDY += s.DY;
            }
            // StartIndex becomes 1 when the second station is fixed, whether or not the first is
            // too. EndIndex is the first fixed station among the last two, and stays 0 when there
            // is none. Six stations in the order orientation point, fixed point, two stations,
            // fixed point, orientation point give 1 and 4.
            if (i < 2 && fixedOf(i))
                t.StartIndex = i;
            if (i >= 2 && t.EndIndex == 0 && i >= n - 2 && fixedOf(i))
                t.EndIndex = i;
        }
        // Later traverses start from these coordinates.
        for (int i = 0; i < n; ++i) {
            if (rowAt[size_t(i)] < 0)
                continue;
            const TMapStation& s = st[i];
            Station& row = p.stations[size_t(rowAt[size_t(i)])];
            row.X = s.X;
            row.Y = s.Y;
            row.Z = s.Z;
            row.Dcut = s.Dcut;
            // Known is read by earlierPoint for later traverses, by UpdateProjectCounts and by
            // adjustNodal, so these see the state of the latest computation.
            row.Known = known[size_t(i)] != 0;
        }
    };
    if (!m_startFromAnyTraverse) {
        for (int ti = 0; ti < TraverseModel.size(); ++ti)
            compute(ti);
        return;
    }
    for (int ti : reachingOrder()) {
        compute(ti);
        // The traverse is marked as done after its computation, so that it does not start from its
        // own stations.
        done.insert(TraverseModel[ti].Move);
    }
}

// Returns the model indexes in an order that lets a traverse start from a point of any other,
// whatever their numbers. If the first traverse hangs on a point of the second and the second
// starts on a fixed point, the first round places the second, the next round places the first, and
// the order is 1, 0.
std::vector<int> CalcGeodeticData::reachingOrder() const {
    const int count = int(TraverseModel.size());
    // What each traverse starts on: its first two stations' names, or a
    // fixed point among them.
    struct Start {
        bool fixed = false;
        QString keys[2];
    };
    std::vector<Start> starts{size_t(count)};
    QString scratch;
    for (int ti = 0; ti < count; ++ti) {
        const QVector<TMapStation>& st = TraverseModel[ti].Stations;
        Start& s = starts[size_t(ti)];
        // A traverse without stations waits for nothing, so it is treated as startable and placed
        // in the first round.
        s.fixed = st.isEmpty();
        for (int i = 0; i < std::min(2, int(st.size())); ++i) {
            const int row = stationRow(st[i], -1);
            s.fixed = s.fixed || stationFixed(st[i], row);
            s.keys[i] = stationKey(st[i], row, scratch);
        }
    }
    std::vector<int> order;
    order.reserve(size_t(count));
    std::vector<char> placed(size_t(count), 0);
    QSet<QString> points; // the points of the traverses placed so far
    auto place = [&](int ti) {
        // Placing a traverse makes its station names available as starting points, also for
        // traverses further on in the same round.
        placed[size_t(ti)] = 1;
        order.push_back(ti);
        int next = -1;
        for (const TMapStation& st : TraverseModel[ti].Stations) {
            const int row = stationRow(st, next);
            if (row >= 0)
                next = row + 1;
            points.insert(stationKey(st, row, scratch));
        }
    };
    // Rounds in the order of the traverses' numbers, each placing the
    // traverses that start on a fixed point or on a point placed before.
    for (bool progress = true; progress;) {
        progress = false;
        for (int ti = 0; ti < count; ++ti) {
            const Start& s = starts[size_t(ti)];
            // Empty names are not compared, since unnamed stations would otherwise connect
            // traverses that have nothing in common.
            if (!placed[size_t(ti)] && (s.fixed || (!s.keys[0].isEmpty() && points.contains(s.keys[0])) ||
                                        (!s.keys[1].isEmpty() && points.contains(s.keys[1])))) {
                place(ti);
                progress = true;
            }
        }
    }
    // The traverses connected to nothing keep their numbers' order, last.
    for (int ti = 0; ti < count; ++ti)
        if (!placed[size_t(ti)])
            place(ti);
    return order;
}

void CalcGeodeticData::computeReachingAllTraverses(int KA, int KI, int KL) {
    m_startFromAnyTraverse = true;
    // The destructor resets the flag even when the computation throws, so later calls go back to
    // the order of the numbers.
    struct Restore {
        bool& flag;
        ~Restore() { flag = false; }
    } restore{m_startFromAnyTraverse};
    ComputeTraverses(KA, KI, KL);
}

// Answers for the most recent ComputeTraverses. Indexes out of range give false, and so does each
// query after ClearTraverseModel.
bool CalcGeodeticData::StationKnown(int traverse, int station) const {
    if (traverse < 0 || size_t(traverse) >= m_known.size() || station < 0 ||
        size_t(station) >= m_known[size_t(traverse)].size())
        return false;
    return m_known[size_t(traverse)][size_t(station)] != 0;
}

// Copies the computed model into the project's rows, both the plain fields and the columns to be
// stored. It must run before ClearTraverseModel, because StationKnown decides whether a coordinate
// of 0 is stored or left empty.
void CalcGeodeticData::WriteTraverseModel(bool) {
    Project& p = *m_project;
    for (int ti = 0; ti < TraverseModel.size(); ++ti)
        for (int i = 0; i < TraverseModel[ti].Stations.size(); ++i) {
            const TMapStation& s = TraverseModel[ti].Stations[i];
            // Matching goes by key, so a model station without a row in the project is passed
            // over.
            auto it = p.stationByKey.constFind(int(s.Key));
            if (it == p.stationByKey.constEnd())
                continue;
            Station& row = p.stations[size_t(*it)];
            row.X = s.X;
            row.Y = s.Y;
            row.Z = s.Z;
            row.Dcut = s.Dcut;
            row.EdL = s.EdL;
            row.EdLcut = s.EdLcut;
            row.EdX = s.EdX;
            row.EdY = s.EdY;
            // A station the computation placed keeps its coordinates even
            // at 0 (a local grid's origin); one it did not place has none.
            const bool placed = StationKnown(ti, i);
            row.now[SX] = placed ? finiteOrNull(s.X) : orNull(s.X);
            row.now[SY] = placed ? finiteOrNull(s.Y) : orNull(s.Y);
            row.now[SZ] = orNull(s.Z);
            setDirection(row.now, SDcut, s.Dcut);
            row.now[SEdL] = orNull(s.EdL);
            row.now[SEdLcut] = orNull(s.EdLcut);
            row.now[SEdX] = orNull(s.EdX);
            row.now[SEdY] = orNull(s.EdY);
        }
}

void CalcGeodeticData::ClearTraverseModel() {
    TraverseModel.clear();
    m_known.clear();
}

// Works through the pickets in order with a current set-up: position, orienting direction and
// instrument height stay in force until a later row changes them. A row whose NChildPoint is a
// known point makes that point the set-up, the other rows are computed from it by angle and
// distance. Order therefore matters, and moving a set-up row changes the pickets after it.
void CalcGeodeticData::computePickets(bool showProgress) {
    Project& p = *m_project;
    GreedGauges& gauges = GreedGauges::instance();
    const int kind = (p.Lens == 1 || p.Lens == 2) ? p.Lens : 3;
    double x0 = 0, y0 = 0, z0 = 0, a = 0, hp = 0;
    QHash<QString, int> earlier; // pickets computed so far, the first of a name
    struct Known {
        bool found = false;
        double X = 0, Y = 0, Z = 0, Dcut = 0;
    };
    auto known = [&](const QString& name) {
        Known k;
        if (name.trimmed().isEmpty())
            return k;
        // Fixed points come before stations and stations before earlier pickets, so a name used in
        // several lists takes the most reliable coordinates. A picket brings no direction, hence
        // the 0.
        if (const FixedPoint* f = p.fixedPoint(name))
            return Known{true, f->X, f->Y, f->Z, f->Dcut()};
        if (const Station* s = p.firstStation(name))
            return Known{true, s->X, s->Y, s->Z, s->Dcut};
        auto it = earlier.constFind(nameKey(name));
        if (it != earlier.constEnd()) {
            const Picket& o = p.pickets[size_t(*it)];
            return Known{true, o.now[PX].toDouble(), o.now[PY].toDouble(), o.now[PZ].toDouble(), 0};
        }
        return k;
    };
    for (size_t r = 0; r < p.pickets.size(); ++r) {
        Picket& pk = p.pickets[r];
        syncForms(pk.now, PLcut, p.Degree);
        syncForms(pk.now, PVcut, p.Degree);
        const double v = pk.now[PV].toDouble();
        const double vcut = pk.now[PVcut].toDouble();
        // A value in PV replaces PL by the distance reduced with the vertical angle; without one
        // the PL already entered is used.
        if (v != 0)
            pk.now[PL] = finiteOrNull(VlmFunctions::ReduceDistance(kind, 2, v, vcut));
        const Known child = known(pk.NChildPoint);
        const bool setup = child.found;
        if (setup) {
            x0 = child.X;
            y0 = child.Y;
            z0 = child.Z;
            a = child.Dcut;
            // With the sighted point known, its direction is computed towards the set-up point and
            // then reversed below, which gives the direction from the set-up to the sighted point:
            // 30 becomes 210. Without it the set-up point's own direction is reversed in the same
            // way.
            const Known sub = known(pk.NSubPoint);
            if (sub.found)
                a = VlmFunctions::DirectionPlusAngle(sub.X, sub.Y, sub.Z, child.X, child.Y, child.Z, 0);
            a = a > 180 ? a - 180 : a + 180;
        }
        // An empty instrument height repeats the last one given, so it needs to be entered once
        // per set-up.
        if (pk.hp != 0)
            hp = pk.hp;
        double x = x0, y = y0, z = z0;
        // A set-up row takes over the coordinates of its point, the others are laid off from the
        // current set-up.
        if (!setup) {
            const double l = pk.now[PL].toDouble();
            VlmTypes::TCalcPoint pt;
            VlmFunctions::PolarPoint(pt, x0, y0, z0, a, pk.now[PLcut].toDouble(), l);
            x = pt.X;
            y = pt.Y;
            // With neither pk.hh nor a vertical angle there is nothing to compute a height from,
            // and z is set to 0.
            z = (pk.hh != 0 || vcut != 0) ? VlmFunctions::TrigHeight(kind, 2, v, vcut, l, z0, hp, pk.hh) : 0;
        }
        // Rounding touches the picket's result and not x0, y0 and z0, so errors do not add up
        // within a set-up. A later set-up on this picket does start from the rounded values.
        if (p.Round > 0) {
            const Precision::PrecisionSettings settings;
            x = Precision::RoundByPrecision(x, Precision::AnyDecimals, p.Round, settings);
            y = Precision::RoundByPrecision(y, Precision::AnyDecimals, p.Round, settings);
            z = Precision::RoundByPrecision(z, Precision::AnyDecimals, p.Round, settings);
        }
        pk.now[PX] = finiteOrNull(x);
        pk.now[PY] = finiteOrNull(y);
        pk.now[PZ] = orNull(z);
        // The name is registered after the row is computed, so a picket cannot refer to itself,
        // and the first picket of a name wins over later ones.
        if (!pk.NChildPoint.trimmed().isEmpty() && !earlier.contains(nameKey(pk.NChildPoint)))
            earlier.insert(nameKey(pk.NChildPoint), int(r));
        ensureMove(1, pk.Move);
        if (showProgress) {
            gauges.Step();
            // The stop leaves the whole command: runCommand catches it and rolls back, so pickets
            // are not stored half recomputed.
            if (gauges.Stopped())
                throw Stopped{};
        }
    }
}

void CalcGeodeticData::UpdateProjectCounts() {
    Project& p = *m_project;
    int courses = 0, sides = 0;
    double length = 0;
    QHash<QString, int> located;
    for (size_t i = 0; i < p.stations.size(); ++i) {
        const Station& s = p.stations[i];
        // Traverses are counted by changes of number between neighbouring rows, which relies on
        // the stations being ordered by Move.
        if (i == 0 || s.Move != p.stations[i - 1].Move)
            ++courses;
        length += s.L;
        if (s.L != 0)
            ++sides;
        if (s.Known)
            ++located[s.NameKey];
    }
    int nodal = 0;
    // Two located stations of one name are a plain connection or the two ends of a closed
    // traverse. A nodal point needs three or more, and adjustNodal uses the same limit.
    for (int count : std::as_const(located))
        if (count > 2)
            ++nodal;
    // The values are stored by position: fixed points, nodal points, traverses, sides, total
    // length.
    p.counts.now = QVariantList{int(p.fixed.size()), nodal, courses, sides, finiteOrNull(length)};
}

// --- Levelling --------------------------------------------------------------------------

void CalcGeodeticData::RecalcLevelling(bool RefreshGrid) {
    if (m_project) {
        // Within a running command: its rows are already in memory.
        LoadLevellingModel();
        ComputeLevellingLines();
        WriteLevellingModel();
        carryLevelledHeights();
        ClearLevellingModel();
        return;
    }
    // runCommand loads the project first, so the inner call finds m_project set and takes the
    // branch above; the recursion ends there.
    runCommand(RefreshGrid, false, [&] { RecalcLevelling(RefreshGrid); });
}

// Fills LevellingModel with one line per run of equal Move values, so the levels must be ordered
// by Move. Coordinates come from the fixed point of that name or else from the first station, and
// are needed for the length of the line.
void CalcGeodeticData::LoadLevellingModel() {
    Project& p = *m_project;
    LevellingModel.clear();
    QHash<QString, int> firstOfName;
    for (size_t i = 0; i < p.levels.size(); ++i) {
        const QString k = nameKey(p.levels[i].NPoint);
        if (!firstOfName.contains(k))
            firstOfName.insert(k, int(i));
    }
    for (size_t i = 0; i < p.levels.size(); ++i) {
        const Level& l = p.levels[i];
        if (LevellingModel.isEmpty() || l.Move != LevellingModel.back().Move) {
            ensureMove(2, l.Move);
            VlmTypes::TEquaHeight h;
            h.ProjectKey = p.key;
            h.Name = l.NPoint;
            h.Move = l.Move;
            LevellingModel.push_back(h);
        }
        VlmTypes::TEquaHeightPoint e;
        e.Key = l.key;
        e.Name = l.NPoint;
        e.Exces = l.Exces;
        e.Support = l.Support;
        e.Correction = l.now[0].toDouble();
        // Height differences and corrections are in millimetres, heights in metres; the divisions
        // by 1000 further down convert between them.
        e.Corrected = e.Exces + e.Correction;
        e.Z = l.now[1].toDouble();
        if (const FixedPoint* f = p.fixedPoint(l.NPoint)) {
            e.X = f->X;
            e.Y = f->Y;
            e.Z = f->Z;
        } else if (const Station* s = p.firstStation(l.NPoint)) {
            e.X = s->X;
            e.Y = s->Y;
            e.Z = s->Z;
        }
        const int firstRow = firstOfName.value(nameKey(l.NPoint), int(i));
        if (firstRow != int(i))
            e.Z = p.levels[size_t(firstRow)].now[1].toDouble();
        LevellingModel.back().Points.push_back(e);
    }
    // The callback comes while the model is filled, because the commands clear it again before
    // they end.
    if (RefillTabs)
        RefillTabs();
}

// Carries heights along each line and compares the measured sum with the difference between the
// end heights. It fills SetupSum and Misclosure, which DistributeLevellingMisclosure needs, and
// stores the line's figures in its result row.
void CalcGeodeticData::ComputeLevellingLines() {
    Project& p = *m_project;
    for (VlmTypes::TEquaHeight& h : LevellingModel) {
        h.Unit = 1;
        h.SetupSum = 0;
        h.LengthKm = h.MeasuredSum = h.TheoreticalSum = h.Misclosure = h.Permissible = 0;
        auto& pts = h.Points;
        const int n = int(pts.size());
        for (int j = 0; j < n; ++j) {
            h.SetupSum += pts[j].Support;
            h.MeasuredSum += pts[j].Exces;
            if (j > 0) {
                h.LengthKm += std::hypot(pts[j].X - pts[j - 1].X, pts[j].Y - pts[j - 1].Y) / 1000.0;
                // A last point that is fixed keeps its known height, otherwise there would be
                // nothing to compare the measurements with. Other points follow from the one
                // before: 100.000 m with a difference of 1250 mm and a correction of -2 mm gives
                // 101.248 m.
                if (!(j == n - 1 && p.fixedPoint(pts[j].Name)))
                    pts[j].Z = pts[j - 1].Z + (pts[j - 1].Exces + pts[j - 1].Correction) / 1000.0;
            }
        }
        // Millimetres from metres carry binary noise (100.05 - 100 is not
        // 50 mm exactly); to the nanometre, a half share stays a half.
        if (n > 1)
            h.TheoreticalSum =
                VlmFunctions::RoundDecimals(6, (long double)(pts[n - 1].Z - pts[0].Z) * 1000.0L);
        h.Misclosure = VlmFunctions::RoundDecimals(6, (long double)h.MeasuredSum - h.TheoreticalSum);
        // The tolerance in millimetres is 50 times the root of the length in kilometres, so 4 km
        // allow 100. Without coordinates there is no length and the set-ups decide: 16 of them
        // allow 40.
        h.Permissible = h.LengthKm > 0 ? 50 * std::sqrt(h.LengthKm) : 10 * std::sqrt(double(h.SetupSum));
        if (MoveRow* m = p.move(2, h.Move)) {
            m->now[MColPoints] = h.SetupSum;
            m->now[MH] = finiteOrNull(h.LengthKm);
            m->now[MLenDif] = finiteOrNull(h.MeasuredSum);
            m->now[MNormDifAngular] = finiteOrNull(h.TheoreticalSum);
            m->now[MDifAngular] = finiteOrNull(h.Misclosure);
            m->now[MDifRelative] = finiteOrNull(h.Permissible);
        }
    }
}

// The first and last points keep their heights, since these carry the line. The heights in between
// are emptied and come back with the next ComputeLevellingLines.
void CalcGeodeticData::ResetLevellingCorrections() {
    for (VlmTypes::TEquaHeight& h : LevellingModel)
        for (int j = 0; j < h.Points.size(); ++j) {
            h.Points[j].Correction = 0;
            h.Points[j].Corrected = h.Points[j].Exces;
            if (j > 0 && j < h.Points.size() - 1)
                h.Points[j].Z = 0;
        }
}

// Spreads the misclosure in whole millimetres in proportion to the set-ups, with opposite sign.
// ComputeLevellingLines must have run before, because the misclosure and the sum of set-ups come
// from it.
void CalcGeodeticData::DistributeLevellingMisclosure() {
    for (VlmTypes::TEquaHeight& h : LevellingModel) {
        auto& pts = h.Points;
        const int n = int(pts.size());
        if (n < 2)
            continue;
        if (h.SetupSum == 0) {
            // Without set-ups the shares are undefined: the line keeps its values.
            Prompt::information(QStringLiteral("Нивелирный ход %1 (%2): не указано количество штативов, "
                                               "невязка не распределена.")
                                    .arg(h.Move)
                                    .arg(h.Name.trimmed()));
            continue;
        }
        double sum = 0;
        int b = 0;
        for (int j = 0; j <= n - 2; ++j) {
            const double v = -double(
                VlmFunctions::RoundHalfEvenValue((long double)h.Misclosure * pts[j].Support / h.SetupSum));
            pts[j].Correction = v;
            sum += v;
            if (pts[j].Support > pts[b].Support)
                b = j;
        }
        // Rounding can leave a remainder, which goes to the section with the most set-ups, the
        // first of equals. A misclosure of 10 over three sections of one set-up gives -3 each, sum
        // -9; the remaining 1 makes the first one -4 and the total -10.
        if (n > 2)
            pts[b].Correction -= double(VlmFunctions::RoundHalfEvenValue((long double)h.Misclosure + sum));
        for (int j = 0; j < n; ++j)
            pts[j].Corrected = pts[j].Exces + pts[j].Correction;
        // Heights are carried forward in order, each from its corrected predecessor. The last
        // point is left out because its height is the one the line was adjusted to.
        for (int j = 1; j <= n - 2; ++j)
            pts[j].Z = pts[j - 1].Z + pts[j - 1].Corrected / 1000.0;
    }
}

void CalcGeodeticData::WriteLevellingModel() {
    Project& p = *m_project;
    QHash<int, size_t> byKey;
    for (size_t i = 0; i < p.levels.size(); ++i)
        byKey.insert(p.levels[i].key, i);
    for (const VlmTypes::TEquaHeight& h : LevellingModel)
        for (const VlmTypes::TEquaHeightPoint& e : h.Points) {
            auto it = byKey.constFind(e.Key);
            if (it == byKey.constEnd())
                continue;
            Level& l = p.levels[*it];
            l.now[0] = orNull(e.Correction);
            l.now[1] = orNull(e.Z);
        }
}

// Passes levelled heights to the stations of the same name, in each traverse that has one. Fixed
// points keep their given heights, and a height of 0 counts as not levelled. The model must still
// be filled, so this comes before ClearLevellingModel.
void CalcGeodeticData::carryLevelledHeights() {
    Project& p = *m_project;
    for (const VlmTypes::TEquaHeight& h : LevellingModel)
        for (const VlmTypes::TEquaHeightPoint& e : h.Points) {
            if (e.Z == 0 || !std::isfinite(e.Z) || p.fixedPoint(e.Name))
                continue;
            auto it = p.stationsByName.constFind(nameKey(e.Name));
            if (it == p.stationsByName.constEnd())
                continue;
            for (int k : *it) {
                Station& s = p.stations[size_t(k)];
                s.Z = e.Z;
                s.now[SZ] = e.Z;
            }
        }
}

void CalcGeodeticData::ClearLevellingModel() {
    LevellingModel.clear();
}

// Removes the corrections and computes the lines again, so the stored heights follow from the
// measurements alone. Station heights are not touched here or in AdjustLevellingLines; Recalculate
// and RecalcLevelling carry them over.
void CalcGeodeticData::ClearLevellingAdjustment() {
    runCommand(true, false, [&] {
        LoadLevellingModel();
        ResetLevellingCorrections();
        ComputeLevellingLines();
        WriteLevellingModel();
        ClearLevellingModel();
    });
}

void CalcGeodeticData::AdjustLevellingLines() {
    runCommand(true, false, [&] {
        LoadLevellingModel();
        // Earlier corrections are cleared first so that adjusting again starts from the
        // measurements. The misclosure saved by ComputeLevellingLines is the one before
        // distribution, so the user still sees what was found.
        ResetLevellingCorrections();
        ComputeLevellingLines();
        DistributeLevellingMisclosure();
        WriteLevellingModel();
        ClearLevellingModel();
    });
}

// --- Adjustment -------------------------------------------------------------------------

void CalcGeodeticData::adjustCommand(bool currentOnly, const std::function<void()>& adjust) {
    runCommand(true, false, [&] {
        LoadTraverseModel(currentOnly);
        // The raw pass supplies what the adjustments read: counts, sums, start and end indexes and
        // the marks of located stations. A refusal thrown from adjust skips the writing and makes
        // runCommand roll back.
        ComputeTraverses(0, 0, 0);
        adjust();
        WriteTraverseModel(true);
        ClearTraverseModel();
    });
}

void CalcGeodeticData::AdjustClosedTraverse() {
    adjustCommand(true, [&] { AdjustTraverses(0); });
}
void CalcGeodeticData::AdjustOpenTraverseWithConnectingAngles() {
    adjustCommand(true, [&] { AdjustTraverses(1); });
}
void CalcGeodeticData::AdjustOpenTraverseWithoutConnectingAngles() {
    adjustCommand(true, [&] {
        AdjustTraverses(2);
        AdjustTraverses(2);
    });
}
// The whole project is loaded, since a nodal point is found by comparing traverses with each
// other.
void CalcGeodeticData::AdjustSystemWithNodalPoint() {
    adjustCommand(false, [&] { AdjustTraverses(5); });
}
void CalcGeodeticData::AdjustSingleTraverseRigorously() {
    adjustCommand(true, [&] { AdjustTraverses(6); });
}
void CalcGeodeticData::AdjustTraverseSystemRigorously() {
    adjustCommand(false, [&] { AdjustSystemRigorous(); });
}
void CalcGeodeticData::AdjustFreePolygonsByEquations() {
    adjustCommand(false, [&] { AdjustTraverses(3); });
}
void CalcGeodeticData::AdjustFreePolygonsByPolygons() {
    adjustCommand(false, [&] { AdjustTraverses(4); });
}
void CalcGeodeticData::ClearTraverseAdjustment() {
    runCommand(true, false, [&] {
        LoadTraverseModel(false);
        ClearCorrections();
        ComputeTraverses(0, 0, 0);
        ComputeTraverses(1, 1, 1);
        WriteTraverseModel(true);
        ClearTraverseModel();
    });
}

void CalcGeodeticData::ClearCorrections() {
    for (TMapObject& t : TraverseModel)
        for (TMapStation& s : t.Stations)
            s.EdL = s.EdLcut = s.EdX = s.EdY = 0;
}

// Kind 1 saves the angular figures in degrees, Kind 2 the linear ones. They are saved at different
// times because linearStep recomputes the traverses, which resets the angular misclosure. An index
// out of range or a missing result row saves nothing.
void CalcGeodeticData::SaveTraverseMisclosures(int Index, int Kind) {
    if (Index < 0 || Index >= TraverseModel.size())
        return;
    const TMapObject& t = TraverseModel[Index];
    MoveRow* m = m_project->move(0, t.Move);
    if (!m)
        return;
    if (Kind == 1) {
        m->now[MDifAngular] = finiteOrNull(t.AngleMisclosure);
        m->now[MNormDifAngular] = finiteOrNull(t.AnglePermissible);
    } else if (Kind == 2) {
        m->now[MDifX] = finiteOrNull(t.MisclosureX);
        m->now[MDifY] = finiteOrNull(t.MisclosureY);
        m->now[MLenCourse] = finiteOrNull(t.LengthSum);
        m->now[MLenDif] = finiteOrNull(t.LinearMisclosure);
        m->now[MDifRelative] = finiteOrNull(t.RelativeDenominator);
        m->now[MColPoints] = std::max(t.SideCount, t.AngleCount);
    }
}

// Informs and does not stop: the adjustment goes on with the misclosure as it is. Signs are
// ignored in the comparison, and a misclosure equal to the tolerance passes.
void CalcGeodeticData::angleMessage(int index) {
    const TMapObject& t = TraverseModel[index];
    if (std::fabs(t.AngleMisclosure) <= std::fabs(t.AnglePermissible))
        return;
    Prompt::information(QStringLiteral("Решение замкнутого теодолитного хода будет рассчитано не верно !") +
                        QLatin1Char('\n') + QStringLiteral("Угловая невязка равная ") +
                        dmsText(t.AngleMisclosure) + QLatin1Char(' ') + QStringLiteral("больше допустимой ") +
                        dmsText(t.AnglePermissible));
}

// StartIndex is 0 or 1 and EndIndex is 0 or at least 2, so they are equal just when both are 0: no
// closing fixed point was found and the second station is not fixed either.
void CalcGeodeticData::fixedPointMessage(int index) {
    const TMapObject& t = TraverseModel[index];
    if (t.StartIndex != t.EndIndex)
        return;
    Prompt::information(QStringLiteral("Программа не смогла правильно определить твёрдые пункты !") +
                        QLatin1Char('\n') +
                        QStringLiteral("Проверьте наименования твёрдых пунктов и наличие их в списке пунктов "
                                       "(закладка \"Пункты\")."));
}

namespace {
// Tells whether a station receives a share of the angular misclosure. It must agree with the way
// ComputeTraverses counts AngleCount, by which the misclosure is divided.
bool withAngle(const TMapObject& t, int i) {
    return t.Stations[i].Lcut != 0 || (i > 0 && i < t.Stations.size() - 1);
}
} // namespace

// Finds the linear misclosure with the angles already corrected and spreads it over the sides in
// proportion to their length. Coordinate and length corrections are switched off in the
// computation, so old ones do not hide part of the misclosure.
void CalcGeodeticData::linearStep(int mode) {
    Project& p = *m_project;
    ComputeTraverses(1, 0, 0);
    for (int ti = 0; ti < TraverseModel.size(); ++ti) {
        TMapObject& t = TraverseModel[ti];
        const int n = int(t.Stations.size());
        double dx0 = 0, dy0 = 0;
        if (n > 1 && t.StartIndex < n && t.EndIndex < n) {
            const FixedPoint* a = p.fixedPoint(t.Stations[t.StartIndex].Name);
            const FixedPoint* b = p.fixedPoint(t.Stations[t.EndIndex].Name);
            // A closed traverse has the same fixed point at both ends, so both differences are 0
            // and the sums themselves are the misclosure.
            if (a && b) {
                dx0 = b->X - a->X;
                dy0 = b->Y - a->Y;
            }
        }
        t.MisclosureX = t.SumDX - dx0;
        t.MisclosureY = t.SumDY - dy0;
        t.LinearMisclosure = std::hypot(t.MisclosureX, t.MisclosureY);
        // The relative misclosure is kept as its denominator: 0.25 m over 1000 m gives 4000, read
        // as 1:4000. An exact closure has none and is stored as 0.
        t.RelativeDenominator = t.LinearMisclosure == 0 ? 0 : t.LengthSum / t.LinearMisclosure;
        for (int i = 1; i < n && t.LengthSum != 0; ++i) {
            // Mode 2 also corrects an end station without a measured angle, which is still reached
            // by a side and so takes its share.
            if (mode != 2 && !withAngle(t, i))
                continue;
            const double l = t.Stations[i - 1].L;
            // The share belongs to the side arriving at the station and is in centimetres: a
            // misclosure of 0.12 m over 600 m puts -2 on a side of 100 m.
            t.Stations[i].EdX = round2(-t.MisclosureX / t.LengthSum * l * 100);
            t.Stations[i].EdY = round2(-t.MisclosureY / t.LengthSum * l * 100);
        }
        SaveTraverseMisclosures(ti, 2);
    }
}

QString CalcGeodeticData::ClosedTraverseEntry() {
    return QStringLiteral(
        "Замкнутый теодолитный ход вводится от твёрдого пункта и замыкается на нём же: первая станция – "
        "твёрдый пункт с дирекционным углом первой стороны, за ней станции хода с измеренными углами и "
        "линиями, последняя станция – тот же твёрдый пункт с углом, измеренным на нём. Пункт "
        "ориентирования перед первой станцией и после последней (примычное направление) в замкнутый ход "
        "не вводится: ход с ним уравнивается как разомкнутый с примычными углами.");
}

// Refuses the adjustment when a traverse has no located starting station, since its misclosures
// would be measured from an arbitrary place. It relies on the marks of the preceding
// ComputeTraverses and comes before corrections are changed.
void CalcGeodeticData::requireComputedStart(const QString& heading) const {
    for (int ti = 0; ti < TraverseModel.size(); ++ti) {
        const TMapObject& t = TraverseModel[ti];
        if (t.Stations.isEmpty() || StationKnown(ti, t.StartIndex))
            continue;
        // The reason is given first and the heading second; runCommand shows them as heading plus
        // reason.
        throw NotAdjusted{
            QStringLiteral("ход %1 не вычислен: его начальная станция %2 не найдена среди твёрдых "
                           "пунктов (закладка \"Пункты\") и не получила координат от другого хода.")
                .arg(t.Move)
                .arg(t.Stations[t.StartIndex].Name.trimmed()),
            heading};
    }
}

// Runs the adjustment chosen by Mode on the loaded model: 0 closed, 1 open with connecting angles,
// 2 open without them, 5 nodal, 6 single rigorous. ComputeTraverses must have run before.
void CalcGeodeticData::AdjustTraverses(int Mode) {
    Project& p = *m_project;
    // Shares the angular misclosure equally, in seconds and with opposite sign: 0.01 degrees over
    // 4 angles is 36 seconds, so each gets -9. Stations without an angle keep the correction they
    // had.
    auto distributeAngles = [&](TMapObject& t) {
        for (int i = 0; i < t.Stations.size(); ++i)
            if (withAngle(t, i))
                t.Stations[i].EdLcut =
                    t.AngleCount == 0 ? 0 : round2(-t.AngleMisclosure / t.AngleCount * 3600);
    };
    // The tolerance is one minute times the root of the number of angles, in degrees: 4 angles
    // allow 2 minutes, about 0.033.
    auto permissible = [](const TMapObject& t) { return std::sqrt(double(t.AngleCount)) / 60.0; };
    switch (Mode) {
    case 0:
        // A traverse that leaves a fixed point along its connecting direction
        // (orientation point, fixed point, ..., fixed point, orientation point)
        // has two connecting angles where a polygon has one: it is adjusted as
        // an open traverse with connecting angles, and this command refuses it
        // before anything is shown or written.
        for (const TMapObject& t : std::as_const(TraverseModel))
            if (t.Stations.size() > 1 && t.StartIndex == 1 && p.fixedPoint(t.Stations[0].Name))
                throw NotAdjusted{
                    QStringLiteral("ход %1 начинается примычным направлением %2 – %3, его уравнивает команда "
                                   "\"Уравнивание\" → \"теодолитного хода\" → \"разомкнутого теодолитного "
                                   "хода между двумя твёрдыми пунктами с примычными углами\".\n\n%4")
                        .arg(t.Move)
                        .arg(t.Stations[0].Name.trimmed(), t.Stations[1].Name.trimmed(),
                             ClosedTraverseEntry()),
                    QStringLiteral("Уравнивание замкнутого теодолитного хода не выполнено: ")};
        requireComputedStart();
        for (int ti = 0; ti < TraverseModel.size(); ++ti) {
            TMapObject& t = TraverseModel[ti];
            // The theoretical sum (n - 2)·180 moved by whole turns until the
            // misclosure lies within (-180°, +180°]: the exterior angles of a
            // polygon sum to two turns more than its interior ones.
            t.TheoreticalSum = (t.AngleCount - 2) * 180.0;
            // Four exterior angles sum to 1080 while the formula gives 360. The difference of 720
            // adds one turn, the next one of 360 adds another, and the theoretical sum ends at
            // 1080.
            while (t.AngleSum - t.TheoreticalSum > 180)
                t.TheoreticalSum += 360;
            while (t.AngleSum - t.TheoreticalSum <= -180)
                t.TheoreticalSum -= 360;
            t.AngleMisclosure = t.AngleSum - t.TheoreticalSum;
            t.AnglePermissible = permissible(t);
            angleMessage(ti);
            distributeAngles(t);
            SaveTraverseMisclosures(ti, 1);
        }
        linearStep(0);
        break;
    case 1:
        requireComputedStart();
        for (int ti = 0; ti < TraverseModel.size(); ++ti) {
            TMapObject& t = TraverseModel[ti];
            const int n = int(t.Stations.size());
            if (n == 0)
                continue;
            const double as = t.Stations[0].Dcut;
            double ae = 0;
            if (t.EndIndex > 1)
                if (const FixedPoint* f = p.fixedPoint(t.Stations[t.EndIndex].Name))
                    ae = f->Dcut();
            // A closed traverse, back at its starting fixed point as its last
            // station: the angle there turns the traverse onto its first side again.
            const bool closed =
                t.EndIndex > 0 && t.EndIndex == n - 1 &&
                nameKey(t.Stations[t.StartIndex].Name) == nameKey(t.Stations[t.EndIndex].Name);
            if (closed)
                ae = as;
            fixedPointMessage(ti);
            // Each angle turns the direction by 180 less the angle when TBLeft is set, so the end
            // direction is the start direction plus 180 per angle less their sum. Solved for the
            // sum, a start of 30, an end of 120 and 3 angles give 450.
            t.TheoreticalSum =
                within(TBLeft ? as + 180.0 * t.AngleCount - ae : ae - as + 180.0 * t.AngleCount, t.AngleSum,
                       90, 180);
            t.AngleMisclosure = t.AngleSum - t.TheoreticalSum;
            t.AnglePermissible = permissible(t);
            // The second determination is tried just when the first one exceeds the tolerance. The
            // test for more than one station keeps the index n - 2 valid.
            if (std::fabs(t.AngleMisclosure) > std::fabs(t.AnglePermissible) && n > 1 && !closed) {
                // From the computed direction leaving the closing fixed point.
                const double f = TBLeft ? ae - t.Stations[n - 2].Dcut : t.Stations[n - 2].Dcut - 180 - ae;
                t.AngleMisclosure = f - within(0, f, 90, 180);
                t.AnglePermissible = permissible(t);
            }
            angleMessage(ti);
            distributeAngles(t);
            SaveTraverseMisclosures(ti, 1);
        }
        linearStep(1);
        break;
    case 2:
        requireComputedStart();
        for (int ti = 0; ti < TraverseModel.size(); ++ti) {
            TMapObject& t = TraverseModel[ti];
            const int n = int(t.Stations.size());
            if (n == 0)
                continue;
            const FixedPoint* a = t.StartIndex < n ? p.fixedPoint(t.Stations[t.StartIndex].Name) : nullptr;
            const FixedPoint* b = t.EndIndex < n ? p.fixedPoint(t.Stations[t.EndIndex].Name) : nullptr;
            // This is a reference into the model, so turning start.Dcut below changes the
            // direction from which linearStep computes the traverse.
            TMapStation& start = t.Stations[t.StartIndex];
            if (t.EndIndex > 1 && a && b) {
                // The turn of the computed closing line (start to computed
                // end) from the known one (start to known end), -180 up to
                // 180; fixed points at 0, 0 are points like any other.
                const TMapStation& end = t.Stations[t.EndIndex];
                double theta =
                    (std::atan2(end.Y - start.Y, end.X - start.X) - std::atan2(b->Y - a->Y, b->X - a->X)) *
                    180.0 / M_PI;
                while (theta >= 180)
                    theta -= 360;
                while (theta < -180)
                    theta += 360;
                start.Dcut -= theta;
            }
            // r is the direction between the two known points and q the one given by the summed
            // increments. Either stays 0 when its two differences are both 0, because no direction
            // is defined then.
            double r = 0, q = 0;
            // Full-circle arctangents: an east-west traverse is not turned round.
            if (a && b && (b->X != a->X || b->Y != a->Y))
                r = std::atan2(b->Y - a->Y, b->X - a->X) * 180.0 / M_PI;
            if (t.SumDX != 0 || t.SumDY != 0)
                q = std::atan2(t.SumDY, t.SumDX) * 180.0 / M_PI;
            fixedPointMessage(ti);
            double f = r - q;
            // Brings the turn to the shorter way round: with r = 10 and q = 350 the difference
            // -340 becomes 20.
            while (f <= -180)
                f += 360;
            while (f > 180)
                f -= 360;
            t.AngleMisclosure = f;
            t.AnglePermissible = permissible(t);
            start.Dcut += f;
            while (start.Dcut < 0)
                start.Dcut += 360;
            while (start.Dcut >= 360)
                start.Dcut -= 360;
            SaveTraverseMisclosures(ti, 1);
        }
        linearStep(2);
        break;
    case 5:
        adjustNodal();
        break;
    case 6:
        requireComputedStart();
        adjustSingleRigorous();
        break;
    default:
        break;
    }
    // The corrections set above take effect in the coordinates here. WriteTraverseModel stores
    // what this last pass leaves in the model.
    ComputeTraverses(1, 1, 1);
}

// Finds a weighted mean first for the direction and then for the coordinates at the node, and
// moves the traverses meeting there onto it. Angles come first because the coordinates depend on
// them. The misclosure is the mean less the traverse's own value, so it is itself the correction
// to apply, opposite in sign to the one in linearStep.
void CalcGeodeticData::adjustNodal() {
    Project& p = *m_project;
    // Nodal points: names held by more than two located stations.
    QHash<QString, int> located;
    for (const Station& s : p.stations)
        if (s.Known && !s.NameKey.isEmpty())
            ++located[s.NameKey];
    struct Occurrence {
        int t, i;
    };
    std::vector<Occurrence> occ;
    for (int ti = 0; ti < TraverseModel.size(); ++ti)
        for (int i = 0; i < TraverseModel[ti].Stations.size(); ++i)
            if (located.value(nameKey(TraverseModel[ti].Stations[i].Name)) > 2)
                occ.push_back({ti, i});
    // Without a nodal point nothing is adjusted and the corrections stay as they were loaded.
    if (occ.empty())
        return;
    // The weighted mean of a quantity over the occurrences; all weights 0
    // leave the quantity uncorrected.
    auto mean = [&](const std::vector<double>& v, const std::vector<double>& w, double& result) {
        // Averaging the differences from the last value keeps the digits of large coordinates.
        // With 100.02 at weight 0.5 and 100.00 at weight 0.25 the result is 100.00 + 0.01 / 0.75 =
        // 100.0133. The list must not be empty.
        const double r = v.back();
        double sw = 0, swv = 0;
        for (size_t k = 0; k < v.size(); ++k) {
            sw += w[k];
            swv += w[k] * (v[k] - r);
        }
        if (sw == 0)
            return false;
        result = r + swv / sw;
        return true;
    };
    std::vector<double> alpha, weight;
    for (const Occurrence& o : occ) {
        const TMapObject& t = TraverseModel[o.t];
        const TMapStation& s = t.Stations[o.i];
        // A traverse that ends at the node has no direction leaving it, so the direction of the
        // side arriving there is used.
        alpha.push_back(s.Dcut != 0 ? s.Dcut : (o.i > 0 ? t.Stations[o.i - 1].Dcut : 0));
        // Directions lose accuracy with each angle, so a traverse with fewer angles weighs more;
        // one without angles has no say.
        weight.push_back(t.AngleCount == 0 ? 0 : 2.0 / t.AngleCount);
    }
    const double r = alpha.back();
    // Traverses may run through the node in opposite senses, so directions are brought to the
    // sense of the last one before averaging: against 20, a direction of 205 becomes 25.
    for (double& a : alpha) {
        if (a - r > 90)
            a -= 180;
        else if (r - a > 90)
            a += 180;
    }
    double a0 = 0;
    const bool angles = mean(alpha, weight, a0);
    for (size_t k = 0; k < occ.size(); ++k) {
        TMapObject& t = TraverseModel[occ[k].t];
        t.AngleMisclosure = angles ? a0 - alpha[k] : 0;
        t.AnglePermissible = std::sqrt(double(t.AngleCount)) / 60.0;
    }
    // Angles to the right turn the following directions by -correction, to
    // the left by +correction: either way the direction at the node becomes
    // the mean.
    for (int ti = 0; ti < TraverseModel.size(); ++ti) {
        TMapObject& t = TraverseModel[ti];
        for (int i = 0; i < t.Stations.size(); ++i)
            if (withAngle(t, i))
                t.Stations[i].EdLcut =
                    t.AngleCount == 0 ? 0
                                      : round2((TBLeft ? -1 : 1) * t.AngleMisclosure / t.AngleCount * 3600);
        // Must be saved here, because the recomputation that follows resets the angular misclosure
        // to 0.
        SaveTraverseMisclosures(ti, 1);
    }
    // Gives the node's coordinates in each traverse with corrected angles and without coordinate
    // or length corrections. It also resets the linear misclosures, so a traverse that does not
    // touch a node gets corrections of 0 below.
    ComputeTraverses(1, 0, 0);
    std::vector<double> xs, ys, pw;
    for (const Occurrence& o : occ) {
        const TMapObject& t = TraverseModel[o.t];
        xs.push_back(t.Stations[o.i].X);
        ys.push_back(t.Stations[o.i].Y);
        // Longer traverses weigh less, as the error of a position grows with the measured length.
        pw.push_back(t.LengthSum == 0 ? 0 : 2.0 / t.LengthSum);
    }
    double x0 = 0, y0 = 0;
    const bool hasX = mean(xs, pw, x0), hasY = mean(ys, pw, y0);
    for (size_t k = 0; k < occ.size(); ++k) {
        TMapObject& t = TraverseModel[occ[k].t];
        t.MisclosureX = hasX ? x0 - xs[k] : 0;
        t.MisclosureY = hasY ? y0 - ys[k] : 0;
    }
    for (int ti = 0; ti < TraverseModel.size(); ++ti) {
        TMapObject& t = TraverseModel[ti];
        t.LinearMisclosure = std::hypot(t.MisclosureX, t.MisclosureY);
        t.RelativeDenominator = t.LinearMisclosure == 0 ? 0 : t.LengthSum / t.LinearMisclosure;
        for (int i = 1; i < t.Stations.size() && t.LengthSum != 0; ++i) {
            const double l = t.Stations[i - 1].L;
            // The sign is plus, unlike in linearStep, because the misclosure here already points
            // from the traverse's own position to the mean: 0.06 m over 300 m puts +2 cm on a side
            // of 100 m.
            t.Stations[i].EdX = round2(t.MisclosureX / t.LengthSum * l * 100);
            t.Stations[i].EdY = round2(t.MisclosureY / t.LengthSum * l * 100);
        }
        SaveTraverseMisclosures(ti, 2);
    }
}
