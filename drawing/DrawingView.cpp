// The view: scale list, centre, fit-all and the three coordinate transforms
// between the plane (metres, X north), the page (0.01 mm, y up) and the
// pixels of the picture (y down).
#include "common/VlmFunctionsGeodesy.h"
#include "common/VlmFunctionsText.h"
#include "drawing/DrawingDocument.h"
#include "geometry/GeometryDbSql.h"
#include "platform/sql/DbConnection.h"
#include "platform/sql/SqlStatement.h"

#include <algorithm>
#include <cmath>

using namespace VlmTypes;

namespace {
// Denominators of the scale list, index -1 to 31.
constexpr int kScales[] = {1,      10,     15,     20,      25,      40,     50,    75,     100,
                           200,    400,    500,    800,     1000,    2000,   2500,  5000,   10000,
                           15000,  20000,  25000,  30000,   40000,   50000,  75000, 100000, 150000,
                           200000, 300000, 500000, 1000000, 3000000, 5000000};
// Pixels per metre at 1:500.
constexpr double kPixelsAt500 = 8.3;

int roundInt(long double v) {
    return int(VlmFunctions::RoundHalfEven(v));
}
} // namespace

// The list starts at index -1, hence the shift by one: -1 gives 1, 0 gives 10 and 10 gives 500.
// Outside -1 to 31 the result is 0, which SetScaleIndex takes as no change of scale.
int DrawingDocument::ScaleDenominator(int index) {
    return index >= -1 && index <= 31 ? kScales[index + 1] : 0;
}

QPoint DrawingDocument::WorldToMetafile(double E, double N) const {
    // The rotation about the pivot is done in plane coordinates, before centre, offsets and scale
    // are applied.
    if (PointRotation == 1 && Rotate != 0) {
        TMapPoint p;
        VlmFunctions::MoveRotatePoint(p, RotationPivot.N, RotationPivot.E, 0, N, E, 0, 0, 0, 0, Rotate);
        N = p.X;
        E = p.Y;
    }
    // The page's top edge is y = 0 and its points have negative y: on a page of 20000 by 10000 the
    // view centre, without offsets or rotation, gives (10000, -5000).
    return QPoint(roundInt(((long double)E - CentreE - OffsetE) * ViewScale + WmfWidth / 2),
                  roundInt(((long double)N - CentreN - OffsetN) * ViewScale - WmfHeight / 2));
}

// Applies neither rotation nor offsets, unlike WorldToMetafile. With a page of 20000 by 10000 and
// both aspect factors 25, the view centre falls on pixel (400, 200).
QPoint DrawingDocument::WorldToScreen(double E, double N) const {
    return QPoint(roundInt((((long double)E - CentreE) * ViewScale + WmfWidth / 2) / AspectX),
                  -roundInt((((long double)N - CentreN) * ViewScale - WmfHeight / 2) / AspectY));
}

// Inverse of WorldToScreen up to its rounding; returns E as x and N as y, and needs a ViewScale
// other than 0.
QPointF DrawingDocument::ScreenToWorld(double PX, double PY) const {
    return QPointF((PX * AspectX - WmfWidth / 2) / ViewScale + CentreE,
                   (WmfHeight / 2 - PY * AspectY) / ViewScale + CentreN);
}

void DrawingDocument::SetScaleIndex(int Index, int Redraw) {
    if (const int d = ScaleDenominator(Index)) {
        currentScale() = QString::number(d);
        PixelsPerMetre = kPixelsAt500 * LineFactor * 500.0 / d;
    }
    const int denominator = currentScale().toInt();
    // A metre is 100000 page units of 0.01 mm, so 1:500 gives 200 units per metre. A scale text
    // that is not a number reads as 0 and sets ViewScale to 0.
    ViewScale = denominator ? 100000.0 / denominator : 0;
    if (Redraw == 1)
        ComposeParcelPicture();
}

void DrawingDocument::SetViewCentre(bool Redraw, double E, double N) {
    CentreE = E;
    CentreN = N;
    if (Redraw)
        ComposeParcelPicture();
}

void DrawingDocument::ShowAll() {
    ExtentMinE = ExtentMinN = ExtentMaxE = ExtentMaxN = 0;
    if (currentScale() == QLatin1String("0")) {
        currentScale() = QStringLiteral("500");
        PixelsPerMetre = kPixelsAt500;
    }
    auto widen = [](double& bound, double v, bool smaller) {
        // A 0 means not set, in the bounds as in the objects' extents, so an object without
        // extents does not pull the view to the origin.
        if (v == 0)
            return;
        if (bound == 0 || (smaller ? v < bound : v > bound))
            bound = v;
    };
    for (const TArrPoly& o : Model.Items) {
        widen(ExtentMinE, o.Min[0], true);
        widen(ExtentMaxE, o.Max[0], false);
        widen(ExtentMinN, o.Min[1], true);
        widen(ExtentMaxN, o.Max[1], false);
    }
    const double w = std::fabs(ExtentMaxE - ExtentMinE);
    const double h = std::fabs(ExtentMaxN - ExtentMinN);

    // The parcel's boundary: the points of the current contour.
    const CurrentRows rows = current();
    bool hasBoundary = false;
    if (rows.ID_Polygon) {
        DbConnection& c = connection();
        SqlStatement q(c.database(), c.dialect(),
                       QStringLiteral("SELECT COUNT(*) FROM {Point} WHERE {ID_Polygon} = ?"));
        q.bind(0, rows.ID_Polygon).exec();
        hasBoundary = q.next() && q.value(0).toInt() > 0;
    }
    if (!hasBoundary) {
        // Without boundary points the pivot moves to the middle of the extents; otherwise it keeps
        // its value.
        RotationPivot.E =
            double(VlmFunctions::RoundHalfEvenValue(ExtentMinE + (ExtentMaxE - ExtentMinE) / 2));
        RotationPivot.N =
            double(VlmFunctions::RoundHalfEvenValue(ExtentMinN + (ExtentMaxN - ExtentMinN) / 2));
    }

    const long double s = VlmFunctions::RoundHalfEvenValue(std::max(w, h));
    int index = 0;
    if (s > 10 && s <= 300000) {
        // A longer side of 240 takes index 9, 1:400, the first denominator not below it. A side up
        // to 10 or above 1000000 starts from index 0 and relies on the fit loop below.
        for (int i = 1; i <= 28; ++i)
            if (ScaleDenominator(i) >= s) {
                index = i;
                break;
            }
    } else if (s > 300000 && s <= 1000000) {
        index = 28;
    }
    // Set before the fit test, since WorldToScreen measures from the centre.
    SetViewCentre(false, ExtentMinE + (ExtentMaxE - ExtentMinE) / 2,
                  ExtentMinN + (ExtentMaxN - ExtentMinN) / 2);
    if (AspectX > 0 && AspectY > 0) {
        SetScaleIndex(index, 0);
        auto inside = [&] {
            const QPoint lowerLeft = WorldToScreen(ExtentMinE, ExtentMinN);
            const QPoint upperRight = WorldToScreen(ExtentMaxE, ExtentMaxN);
            return lowerLeft.x() > 0 && upperRight.x() < Host.OBJImageWidth && upperRight.y() > 0 &&
                   lowerLeft.y() < Host.OBJImageHeight;
        };
        // Goes to coarser scales until both corners lie inside the picture, ending at index 28,
        // 1:500000, even if they still do not fit.
        while (!inside() && index < 28)
            SetScaleIndex(++index, 0);
    } else {
        index = 10;
    }
    // The one call here that redraws; the trial scales above pass 0.
    SetScaleIndex(index, 1);
}
