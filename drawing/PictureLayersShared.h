#pragma once
// Small rules shared by the layers of PictureLayers.
#include "common/VlmFunctionsText.h"
#include "drawing/DrawingSql.h"
#include "drawing/PictureLayers.h"
#include "geometry/GeometryDb.h"
#include "geometry/GeometryRounding.h"
#include "shell/Settings.h"
#include "shell/StartData.h"

#include <QPolygon>
#include <QSize>

#include <vector>

namespace PictureLayersShared {

inline int roundInt(long double v) {
    return int(VlmFunctions::RoundHalfEven(v));
}
inline int settingInt(Setting s) {
    return VlmFunctions::StrToIntLenient(Settings::Text(s));
}
// A font name from a row: the setting DBFontName when empty after trimming.
inline QString fontName(const QString& name) {
    const QString t = name.trimmed();
    return t.isEmpty() ? Settings::Text(Setting::DBFontName) : t;
}
// A colour column: below 1 black.
inline QColor colorOrBlack(int value) {
    return value < 1 ? QColor(Qt::black) : Gdi::colorFromRef(quint32(value));
}
inline int denominator() {
    return StartData().CurrentScale.toInt();
}
inline bool printMode() {
    return StartData().PrintMode == 1;
}
// The parcel's turn added to text angles: Rotate rounded to whole degrees
// times the rotation flag.
inline int parcelTurn(const DrawingDocument& doc) {
    return roundInt(doc.Rotate) * doc.PointRotation;
}
// Page units per label step at the current scale.
inline double labelUnit(const DrawingDocument& doc) {
    const int d = denominator();
    return d ? 8.3 * 500 / d * doc.LineFactor : 8.3 * doc.LineFactor;
}
// The page point of a world point (northing, easting).
inline QPoint page(const DrawingDocument& doc, double north, double east) {
    return doc.WorldToMetafile(east, north);
}
inline QSize deviceTextSize(Canvas& c, const QString& text) {
    const int mode = c.setMapMode(Gdi::MM_TEXT);
    const QSize s = c.textExtent(text);
    c.setMapMode(mode);
    return s;
}
// The page direction from a to b: degrees from up, clockwise.
double pageDirection(const QPointF& a, const QPointF& b);

// Brush style by fill code and pen style by line code; other codes leave
// the style as it was.
void brushByFill(CanvasBrush& brush, int code);
void penByLine(CanvasPen& pen, int code);

// One point of a ring table.
struct RingPoint {
    double Number = 0;
    double X = 0; // northing
    double Y = 0; // easting
};
// Rings by repeated number: a ring closes at the point that repeats its
// first point's number; the next point starts the next ring. A pending ring
// of three or more points after the last point is closed too.
std::vector<std::vector<RingPoint>> ringsByNumber(const std::vector<RingPoint>& points);

// Writes the label's rectangle (values 13 to 16) from a text box.
inline void setBox(TLabelRecord& l, const Geometry::Db::NoteExtent& box) {
    l.Value(13) = box.XMin;
    l.Value(14) = box.YMin;
    l.Value(15) = box.XMax;
    l.Value(16) = box.YMax;
}
inline void setBox(TLabelRecord& l, const QPoint& origin, const QSize& size) {
    l.Value(13) = origin.x();
    l.Value(14) = origin.y();
    l.Value(15) = origin.x() + size.width();
    l.Value(16) = origin.y() + size.height();
}
inline QString areaText(double v, int kind) {
    return Geometry::RoundByPrecisionText(v, kind, 0, Geometry::Db::RecalcSettingsFromSettings().Precision);
}
inline double areaNumber(double v, int kind) {
    return Geometry::RoundByPrecision(v, kind, 0, Geometry::Db::RecalcSettingsFromSettings().Precision);
}
} // namespace PictureLayersShared
