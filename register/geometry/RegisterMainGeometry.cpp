// The register's recalculation members: each posts what is being edited,
// takes its current row's key, runs the recalculation with the settings of
// the moment and re-reads what it wrote.
#include "data/Data1.h"
#include "geometry/GeometryRounding.h"
#include "geometry/SegmentTools.h"
#include "platform/VlmError.h"
#include "platform/dataset/Dataset.h"
#include "platform/sql/DbConnection.h"
#include "register/geometry/RegisterMainCommandsInternal.h"
#include "register/main/RegisterMain.h"

namespace {
using MainGeometry::Internal::currentKey;
using MainGeometry::Internal::post;

// Refreshes the datasets in the order listed, which callers give with the parcel or contour ahead
// of its points. Null and closed entries are skipped, so a caller can name each table a
// recalculation may have written without checking which are open.
void reread(std::initializer_list<Dataset*> datasets) {
    for (Dataset* ds : datasets)
        if (ds && ds->isActive())
            ds->refresh();
}
} // namespace

// Last step of a recalculation, run after the datasets are re-read so that the panels follow the
// new rows. It is not reached when no usable key was found.
void TMainData::RefreshAfterRecalc() {
    RefreshParcelPanels();
}

void TMainData::RecalcContours() {
    TDM1& dm = TDM1::instance();
    post({dm.TbPoint, dm.TbPolygon, dm.QbObject});
    const int parcel = currentKey(dm.QbObject, "ID_Object");
    // A polygon or point row still in Insert state after the post is not stored yet, so a
    // recalculation through the connection would miss it. Leaving here also keeps the re-read away
    // from the unfinished row.
    if (parcel <= 0 || dm.TbPolygon->state() == Dataset::State::Insert ||
        dm.TbPoint->state() == Dataset::State::Insert)
        return;
    const Geometry::Db::ParcelRecalcResult r = Geometry::Db::RecalcContours(
        DbConnection::current(), parcel, Geometry::Db::RecalcSettingsFromSettings());
    // An empty balance in the result leaves the previous LandBalance in place.
    if (r.LandBalance)
        LandBalance = r.LandBalance;
    reread({dm.QbObject, dm.TbPolygon, dm.TbPoint, dm.TbVector, dm.TbObjShp});
    RefreshAfterRecalc();
}

void TMainData::BuildObjectShape() {
    TDM1& dm = TDM1::instance();
    post({dm.QbObject});
    const int parcel = currentKey(dm.QbObject, "ID_Object");
    if (parcel <= 0)
        return;
    // As in RecalcContours, LandBalance changes just when a balance comes back. The points are not
    // re-read here, only the parcel and its shape.
    if (auto balance = Geometry::Db::BuildObjectShape(DbConnection::current(), parcel,
                                                      Geometry::Db::RecalcSettingsFromSettings()))
        LandBalance = balance;
    reread({dm.QbObject, dm.TbObjShp});
    RefreshAfterRecalc();
}

void TMainData::CalcLandBalance() {
    TDM1& dm = TDM1::instance();
    post({dm.QbObject, dm.TbAgro, dm.TbPlan});
    const int parcel = currentKey(dm.QbObject, "ID_Object");
    if (parcel <= 0)
        return;
    // Assigned without a check, unlike in the two methods above: whatever comes back, empty or
    // not, replaces the earlier balance.
    LandBalance = Geometry::Db::CalcLandBalance(DbConnection::current(), parcel,
                                                Geometry::Db::RecalcSettingsFromSettings());
    reread({dm.QbObject});
    RefreshAfterRecalc();
}

namespace {
// One contour of a kind: its points posted, the record and its points re-read.
template <typename Fn> bool recalcOne(Dataset* contour, Dataset* points, const char* keyField, Fn fn) {
    // The post comes first because the recalculation works on stored rows. The key is read after
    // it, from the contour's row as it stands then.
    post({points, contour});
    const int key = currentKey(contour, keyField);
    // Without a positive key nothing is recalculated, though the posts above stay done; false
    // tells the caller to leave the panels alone.
    if (key <= 0)
        return false;
    // A value returned by fn is dropped here, so a caller that needs it must store it inside its
    // own callable.
    fn(DbConnection::current(), key, Geometry::Db::RecalcSettingsFromSettings());
    reread({contour, points});
    return true;
}
} // namespace

void TMainData::RecalcServitut() {
    TDM1& dm = TDM1::instance();
    if (recalcOne(dm.TbServitut, dm.TbServPoint, "ID_Servitut", Geometry::Db::RecalcServitut))
        RefreshAfterRecalc();
}

void TMainData::RecalcLimitation() {
    TDM1& dm = TDM1::instance();
    if (recalcOne(dm.TbLimination, dm.TbLimPoint, "ID_Limination", Geometry::Db::RecalcLimitation))
        RefreshAfterRecalc();
}

void TMainData::RecalcAgroGroup() {
    TDM1& dm = TDM1::instance();
    if (recalcOne(dm.TbAgro, dm.TbAgroPoint, "ID_Ground", Geometry::Db::RecalcAgroGroup))
        RefreshAfterRecalc();
}

void TMainData::RecalcPlanContour() {
    TDM1& dm = TDM1::instance();
    if (recalcOne(dm.TbPlan, dm.TbPlanPoint, "ID_Land", Geometry::Db::RecalcPlanContour))
        RefreshAfterRecalc();
}

void TMainData::RecalcNote() {
    TDM1& dm = TDM1::instance();
    // The lambda exists to catch the returned extent, which recalcOne would discard. NoteExtent is
    // set before the re-read, and keeps its old value when there is no current note.
    const bool done = recalcOne(dm.TbNote, dm.TbNotePoint, "ID_Note",
                                [this](DbConnection& c, int key, const Geometry::Db::RecalcSettings& s) {
                                    NoteExtent = Geometry::Db::RecalcNote(c, key, s);
                                });
    if (done)
        RefreshAfterRecalc();
}

void TMainData::RecalcLeasePoly() {
    TDM1& dm = TDM1::instance();
    // The key is the lease's, not that of one polygon, so the call covers the lease as a whole.
    // recalcOne re-reads QbLease and TbLeasePoly; the two remaining lease datasets follow before
    // the panels are refreshed.
    if (recalcOne(dm.QbLease, dm.TbLeasePoly, "ID_Lease", Geometry::Db::RecalcLeasePoly)) {
        reread({dm.QiLease, dm.TbLeasePoint});
        RefreshAfterRecalc();
    }
}

void TMainData::RenumberPoints(int kind) {
    TDM1& dm = TDM1::instance();
    Dataset* contour = nullptr;
    Dataset* points = nullptr;
    const char* key = nullptr;
    // The kind selects three things that must agree: the contour table, its points and the
    // contour's key field. RenumberSoilGroup, for example, pairs TbAgro and TbAgroPoint with
    // ID_Ground. Any other kind returns before anything is posted.
    switch (kind) {
    case Geometry::Db::RenumberParcelContour:
        contour = dm.TbPolygon, points = dm.TbPoint, key = "ID_Polygon";
        break;
    case Geometry::Db::RenumberSoilGroup:
        contour = dm.TbAgro, points = dm.TbAgroPoint, key = "ID_Ground";
        break;
    case Geometry::Db::RenumberPlanContour:
        contour = dm.TbPlan, points = dm.TbPlanPoint, key = "ID_Land";
        break;
    default:
        return;
    }
    const bool done =
        recalcOne(contour, points, key, [kind](DbConnection& c, int id, const Geometry::Db::RecalcSettings&) {
            Geometry::Db::RenumberPoints(c, kind, id);
        });
    if (done)
        RefreshAfterRecalc();
}

QVariant MainRoutines::RoundByPrecision(const QVariant& value, int kind, int decimals, bool asText) {
    bool ok = false;
    const double v = value.toDouble(&ok);
    // The null test is needed beside ok, because a null numeric QVariant converts to 0 with ok set
    // and an empty field would turn into a zero. Text that is no number comes back unchanged.
    if (value.isNull() || !ok)
        return value;
    const Geometry::PrecisionSettings s = Geometry::Db::RecalcSettingsFromSettings().Precision;
    if (asText)
        return Geometry::RoundByPrecisionText(v, kind, decimals, s);
    return Geometry::RoundByPrecision(v, kind, decimals, s);
}

QString TMainData::FormatPointLine(const QString& number, const QString& code, long double x, long double y,
                                   long double h) {
    return Geometry::FormatPointLine(number, code, x, y, h,
                                     Geometry::Db::RecalcSettingsFromSettings().Precision);
}

bool TMainData::SegmentCrossesRect(double x1, double y1, double x2, double y2, double xMin, double yMin,
                                   double xMax, double yMax) {
    // The argument order changes here: callers give the segment first, while the geometry function
    // wants the rectangle first. All eight are doubles, so a mix-up would still compile.
    return Geometry::SegmentCrossesRect(xMin, yMin, xMax, yMax, x1, y1, x2, y2,
                                        Geometry::Db::RecalcSettingsFromSettings().Precision)
        .Touches;
}
