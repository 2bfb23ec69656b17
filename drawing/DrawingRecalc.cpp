// The parcel recalculation of the drawing editor: lengths, steepness marks,
// directions and inner angles of the boundary points, the measures of every
// contour and of the parcel, the shape record, the first view of the parcel,
// then a fresh model and a composition.
#include "common/VlmFunctionsText.h"
#include "drawing/DrawingDocument.h"
#include "drawing/DrawingSql.h"
#include "geometry/BoundaryRecalc.h"
#include "geometry/GeometryDb.h"
#include "geometry/PolygonBlob.h"
#include "geometry/ShapeRow.h"
#include "platform/sql/SqlStatement.h"
#include "platform/sql/Transaction.h"

#include <QHash>

#include <cmath>
#include <unordered_map>

using namespace VlmTypes;
namespace Sql = Geometry::Db::Sql;

namespace {
struct StoredPoint {
    int key = 0;
    double X = 0, Y = 0; // own coordinates, for the shape
    std::optional<double> LenLine, CutIn, DCut;
    std::optional<QString> Flag;
};

std::optional<QString> optionalText(const QVariant& v) {
    if (v.isNull())
        return std::nullopt;
    return v.toString();
}

// A working coordinate: the distance from the contour's offset when it has one.
double working(double v, double offset) {
    return offset != 0 ? std::fabs(v - offset) : v;
}

// The automatic scale for a parcel that does not fit the picture at 1:500:
// the divisor of the pixels per metre and the scale text by n.
bool scaleStep(int n, int& divisor, const char*& text) {
    static const struct {
        int upTo;
        int divisor;
        const char* text;
    } steps[] = {{0, 2, "1000"},       {2, 4, "2000"},      {9, 10, "5000"},    {19, 20, "10000"},
                 {29, 30, "15000"},    {49, 50, "25000"},   {99, 100, "50000"}, {199, 200, "100000"},
                 {299, 300, "150000"}, {400, 400, "200000"}};
    for (const auto& s : steps)
        if (n <= s.upTo) {
            divisor = s.divisor;
            text = s.text;
            return true;
        }
    return false;
}

// The parcel's contours in the order of DM1.TsPolygon, their points in vertex
// order: as the recalculation takes them (working coordinates) and as they
// are stored.
struct StoredBoundary {
    std::vector<int> contourKeys;
    std::vector<Geometry::BoundaryContour> contours;
    std::vector<std::vector<StoredPoint>> stored;
    QHash<int, size_t> contourIndex; // by ID_Polygon
};

StoredBoundary readStoredBoundary(DrawingSql& sql, int idObject) {
    StoredBoundary b;
    {
        auto& q =
            sql.run(QStringLiteral("SELECT {ID_Polygon}, {Ox}, {Oy} FROM {Polygon} WHERE {ID_Object} = ? "
                                   "ORDER BY {ID_Layer}, {Number}, {ID_Polygon}"),
                    {idObject});
        while (q.next()) {
            b.contourIndex.insert(q.value(0).toInt(), b.contourKeys.size());
            b.contourKeys.push_back(q.value(0).toInt());
            b.contours.emplace_back();
            b.stored.emplace_back();
            // The offsets ride along in the extent fields until the points are read.
            b.contours.back().XMin = q.number(1);
            b.contours.back().YMin = q.number(2);
        }
    }
    std::vector<std::pair<double, double>> offsets(b.contours.size());
    for (size_t i = 0; i < b.contours.size(); ++i) {
        offsets[i] = {b.contours[i].XMin, b.contours[i].YMin};
        b.contours[i].XMin = b.contours[i].YMin = 0;
    }
    auto& q =
        sql.run(QStringLiteral(
                    "SELECT P.{ID_Polygon}, P.{ID_Point}, P.{Number}, P.{X}, P.{Y}, P.{Z}, P.{ID_TypePoint}, "
                    "P.{Part}, P.{LenLine}, P.{CutIn}, P.{DCut}, P.{Flag} FROM {Point} P, {Polygon} L "
                    "WHERE L.{ID_Object} = ? AND P.{ID_Polygon} = L.{ID_Polygon} "
                    "ORDER BY P.{ID_Polygon}, P.{SortNumber}, P.{ID_Point}"),
                {idObject});
    while (q.next()) {
        const size_t k = b.contourIndex.value(q.value(0).toInt());
        Geometry::BoundaryPoint p;
        p.Number = q.number(2);
        p.X = working(q.number(3), offsets[k].first);
        p.Y = working(q.number(4), offsets[k].second);
        p.Z = q.number(5);
        if (!q.value(6).isNull())
            p.ID_TypePoint = q.value(6).toInt();
        p.Part = q.value(7).toInt();
        p.LenLine = q.optionalNumber(8);
        p.CutIn = q.optionalNumber(9);
        p.DCut = q.optionalNumber(10);
        p.Flag = optionalText(q.value(11));
        b.stored[k].push_back(
            {q.value(1).toInt(), q.number(3), q.number(4), p.LenLine, p.CutIn, p.DCut, p.Flag});
        b.contours[k].Points.push_back(std::move(p));
    }
    return b;
}

// The buffer widths of the point symbols, by ID_TypePoint.
std::unordered_map<int, double> readBuffers(DrawingSql& sql) {
    std::unordered_map<int, double> buffers;
    auto& q = sql.run(QStringLiteral("SELECT {ID_TypePoint}, {Buffer} FROM {TypePoint}"));
    while (q.next())
        buffers[q.value(0).toInt()] = q.number(1);
    return buffers;
}

// The recalculated lengths, angles and marks of the points that changed.
void writeChangedPoints(DrawingSql& sql, const StoredBoundary& b) {
    const char* t = "Point";
    SqlStatement& update = sql.prepare(QStringLiteral("UPDATE {Point} SET {LenLine} = ?, {CutIn} = ?, "
                                                      "{DCut} = ?, {Flag} = ? WHERE {ID_Point} = ?"));
    for (size_t k = 0; k < b.contours.size(); ++k)
        for (size_t i = 0; i < b.contours[k].Points.size(); ++i) {
            const Geometry::BoundaryPoint& p = b.contours[k].Points[i];
            const StoredPoint& s = b.stored[k][i];
            // Null and the empty text are the same mark.
            const bool flagSame = p.Flag.value_or(QString()) == s.Flag.value_or(QString());
            if (p.LenLine == s.LenLine && p.CutIn == s.CutIn && p.DCut == s.DCut && flagSame)
                continue;
            update.bind(0, Sql::optionalNumber(p.LenLine, t, "LenLine"))
                .bind(1, Sql::optionalNumber(p.CutIn, t, "CutIn"))
                .bind(2, Sql::optionalNumber(p.DCut, t, "DCut"))
                .bind(3, flagSame ? (s.Flag ? QVariant(*s.Flag) : Sql::nullText()) : QVariant(*p.Flag))
                .bind(4, s.key)
                .exec();
        }
}
} // namespace

void DrawingDocument::chooseFirstView(double scale) {
    // The first view: 1:500 unless the parcel does not fit the picture.
    QString& scaleText = currentScale();
    if (scaleText == QLatin1String("0")) {
        scaleText = QStringLiteral("500");
        PixelsPerMetre = 8.3 * LineFactor;
    }
    RotationPivot.E = double(
        VlmFunctions::RoundHalfEvenValue(ParcelExtent.MinE + (ParcelExtent.MaxE - ParcelExtent.MinE) / 2));
    RotationPivot.N = double(
        VlmFunctions::RoundHalfEvenValue(ParcelExtent.MinN + (ParcelExtent.MaxN - ParcelExtent.MinN) / 2));
    if (!AutoScaleDone && scaleText == QLatin1String("500")) {
        const double w = std::fabs(ParcelExtent.MaxN - ParcelExtent.MinN);
        const double h = std::fabs(ParcelExtent.MaxE - ParcelExtent.MinE);
        const double k = PixelsPerMetre;
        const double side = PictureSide;
        if (w * k > side - 70 || h * k > side - 70) {
            const double x = (std::max(w, h) * k - side) / side;
            const int n = int(std::floor(x)) + 1;
            int divisor = 1;
            const char* text = nullptr;
            if (scaleStep(n, divisor, text)) {
                PixelsPerMetre /= divisor;
                scaleText = QString::fromLatin1(text);
            }
            AutoScaleDone = true;
        }
    }
    if (scale > 0) {
        ScaleMenuMode = QStringLiteral("Scale");
        SetScaleIndex(VlmFunctions::ScaleToIndex(int(VlmFunctions::RoundHalfEven(scale))), 0);
    }
}

void DrawingDocument::RecalcParcelMeasures() {
    LineFactor = 1;
    PictureSide = 500;
    RingAreas.clear();
    RingCount = 0;
    RingCursor = 0;
    ClearModel();

    const CurrentRows rows = current();
    const Geometry::Db::RecalcSettings settings = Geometry::Db::RecalcSettingsFromSettings();
    DbConnection& c = connection();
    DrawingSql sql(c);

    int idType = 0;
    QString address;
    double scale = 0, xCenter = 0, yCenter = 0;
    {
        auto& q =
            sql.run(QStringLiteral("SELECT {ID_Type}, {Address}, {Scale}, {XCenter}, {YCenter}, {Rotate} "
                                   "FROM {Object} WHERE {ID_Object} = ?"),
                    {rows.ID_Object});
        if (!q.next())
            return;
        idType = q.value(0).toInt();
        address = q.value(1).toString();
        scale = q.number(2);
        xCenter = q.number(3);
        yCenter = q.number(4);
        Rotate = q.number(5);
    }
    // 0 (or Null) is a polygon parcel, as the register's recalculation reads it.
    const bool polygonParcel = idType < 1;

    StoredBoundary b = readStoredBoundary(sql, rows.ID_Object);
    std::unordered_map<int, double> buffers;
    if (!polygonParcel)
        buffers = readBuffers(sql);

    // The pass runs only when the current contour has a point.
    const auto current = b.contourIndex.constFind(rows.TsPolygon);
    const bool pass =
        rows.TsPolygon != 0 && current != b.contourIndex.constEnd() && !b.contours[*current].Points.empty();

    Geometry::ParcelTotals totals;
    Geometry::BoundaryRings rings;
    Geometry::PolygonShape shape;
    shape.ObjType = Geometry::ShapeTypeOfKind(idType);
    shape.Parts.clear();
    ParcelExtent = Extent();
    if (pass) {
        // The same walk as the register's: a contour's rings summed with
        // their signs, its perimeter and extent over all of them; the setting
        // "+" takes each contour's area absolute; the parcel's area adds its
        // contours' areas taken absolute, whichever way each runs.
        Geometry::BoundaryOptions options;
        options.AreaAbsolute = settings.AreaAbsolute;
        options.Buffers = &buffers;
        totals =
            Geometry::RecalcBoundaryContours(b.contours, polygonParcel, settings.Precision, options, &rings);
        RingAreas = rings.Entries;
        RingCount = int(RingAreas.size());
        ParcelExtent = {totals.XMin, totals.YMin, totals.XMax, totals.YMax};
        shape.Parts = rings.PartStarts;
        for (const auto& points : b.stored)
            for (const StoredPoint& s : points)
                shape.Points.push_back({Geometry::Round4(s.Y), Geometry::Round4(s.X)});
        shape.XMin = ParcelExtent.MinE;
        shape.YMin = ParcelExtent.MinN;
        shape.XMax = ParcelExtent.MaxE;
        shape.YMax = ParcelExtent.MaxN;
    }

    chooseFirstView(scale);

    {
        Transaction transaction(c);
        if (pass) {
            writeChangedPoints(sql, b);
            Geometry::Db::WriteMeasures(sql, b.contours, b.contourKeys, totals, rows.ID_Object);
            if (totals.Write) {
                xCenter = totals.XCenter;
                yCenter = totals.YCenter;
            }
        }
        Geometry::Db::WriteShapeRow(sql, rows.ID_Object, shape, address);
        transaction.commit();
    }
    refreshDatasets();

    OffsetE = 0;
    OffsetN = 0;
    CentreE = yCenter;
    CentreN = xCenter;
    if (pass)
        ReloadAndRedraw();
    else
        LoadModel(false);
    // Fewer than two points in the current contour: fit everything.
    const auto boundary = b.contourIndex.constFind(rows.ID_Polygon);
    if (boundary == b.contourIndex.constEnd() || b.contours[*boundary].Points.size() < 2)
        ShowAll();
    Host.Window->FillContourTabs();
    ComposeParcelPicture();
}
