/*
 * Draws a scaled picture of the print sheets with the map on them, and works out the zoom, texts
 * and rotation steps for the print windows. DrawLayout has the report compute its sheet grid, then
 * paints from the ground up: paper, numbers, map, printable area, margins, joins, marks.
 * Coordinates are hundredths of a millimetre with y pointing up, so positions down the sheet are
 * negative. ReadPrinterMetrics comes before DrawLayout so that the printable area is current, and
 * FitZoom divides by the sheet area the last DrawLayout left.
 */
#include "map/print/MapPrintLayout.h"

#include "common/VlmFunctionsText.h"
#include "map/print/PMap.h"
#include "platform/picture/Canvas.h"
#include "platform/picture/VectorPicture.h"

#include <QPageLayout>

#include <algorithm>
#include <cmath>

namespace {
int roundInt(long double v) {
    return int(VlmFunctions::RoundHalfEven(v));
}
} // namespace

MapPrintLayout::MapPrintLayout() {
    // An inch is 2540 hundredths of a millimetre; at 96 dpi a pixel is about 26.46 units.
    UnitsPerPixelX = UnitsPerPixelY = 2540.0 / VectorPicture::screenDpi();
}

void MapPrintLayout::ReadPrinterMetrics(const QPageLayout& layout, bool pdf) {
    PrinterOrientation = layout.orientation() == QPageLayout::Landscape ? 1 : 0;
    if (pdf) {
        UnprintLeft = UnprintTop = UnprintRight = UnprintBottom = 0;
        return;
    }
    // The printable rectangle of the paper as the printer lays it, in its
    // own orientation.
    QPageLayout own = layout;
    // In full page mode Qt gives the whole sheet as the paint rectangle, and the differences below
    // would all be 0. The mode is set on a copy, so the caller's layout keeps its own.
    own.setMode(QPageLayout::StandardMode);
    const QRectF full = own.fullRect(QPageLayout::Millimeter);
    const QRectF paint = own.paintRect(QPageLayout::Millimeter);
    UnprintLeft = roundInt((long double)(paint.left() - full.left()) * 100);
    UnprintTop = roundInt((long double)(paint.top() - full.top()) * 100);
    UnprintRight = roundInt((long double)(full.right() - paint.right()) * 100);
    UnprintBottom = roundInt((long double)(full.bottom() - paint.bottom()) * 100);
}

void MapPrintLayout::DrawLayout(TiledMapReport& report) {
    const MapPageSettings& page = report.Page;
    ChosenOrientation = page.Orientation;
    report.CalcPageGrid();
    const int R = std::max(1, report.SheetRows), C = std::max(1, report.SheetCols);
    // The count says what prints; the layout still shows one sheet without a drawing.
    SheetCount = QStringLiteral("%1: %2x%3")
                     .arg(report.SheetRows * report.SheetCols)
                     .arg(report.SheetCols)
                     .arg(report.SheetRows);
    const double z = Zoom;
    const double bandH = page.BandHeight(), bandW = page.BandWidth();

    const int W = roundInt((long double)ImageWidth * UnitsPerPixelX);
    const int H = roundInt((long double)ImageHeight * UnitsPerPixelY);
    auto picture = std::make_shared<VectorPicture>(VectorPicture::screenDpi());
    picture->setSize(W, H);
    Canvas c(*picture);
    c.setGraphicsMode(Gdi::GM_ADVANCED);
    c.setMapMode(Gdi::MM_HIMETRIC);
    // The ground.
    c.pen = CanvasPen{Qt::white, Gdi::PS_SOLID, 1};
    c.brush = CanvasBrush{QColor(0xEF, 0xEF, 0xEF), Gdi::BS_SOLID};
    c.rectangle(0, 0, W, -H);
    c.font.name = QStringLiteral("Arial Cyr");
    c.font.charset = Gdi::RUSSIAN_CHARSET;

    // The sheet area, centred.
    GH = roundInt((long double)bandH * 100 * (R - 1)) + roundInt((long double)page.Length * 100);
    // Sheets join band to band, so each one after the first adds only a band, and the full paper
    // size counts once.
    GW = roundInt((long double)bandW * 100 * (C - 1)) + roundInt((long double)page.Width * 100);
    // One sheet 297 mm long at zoom 0.5 on a 1200 pixel picture at 96 dpi: H is 31750 and GH
    // 29700, so Top is -8450 and Bottom -23300, 14850 units apart.
    Top = -roundInt((H - GH * z) / 2);
    Left = roundInt((W - GW * z) / 2);
    Bottom = -roundInt((H + GH * z) / 2);
    Right = roundInt((W + GW * z) / 2);
    // Millimetres from the area's top left corner to the layout.
    auto lx = [&](double mm) { return roundInt(mm * 100 * z + Left); };
    auto ly = [&](double mm) { return roundInt(Top - mm * 100 * z); };

    // The paper and its shadow.
    c.pen = CanvasPen{Qt::black, Gdi::PS_SOLID, 10};
    c.brush = CanvasBrush{Qt::white, Gdi::BS_SOLID};
    c.rectangle(Left, Top, Right, Bottom);
    c.brush = CanvasBrush{Qt::black, Gdi::BS_SOLID};
    c.rectangle(Right, Top - 50, Right + 50, Bottom - 50);
    c.rectangle(Left + 100, Bottom, Right + 50, Bottom - 50);

    // Sheet numbers, written in device units so that their size follows the zoom only.
    Numbers.clear();
    if (PageNumber) {
        c.brush.style = Gdi::BS_CLEAR;
        c.setBkMode(Gdi::TRANSPARENT);
        c.font.color = QColor(128, 128, 128);
        int n = 0;
        for (int r = 1; r <= R; ++r)
            for (int k = 1; k <= C; ++k) {
                const QPoint anchor(lx(bandW * (k - 0.5) + page.LeftMargin),
                                    ly(bandH * (r - 0.5) + page.TopMargin));
                Numbers.push_back(anchor);
                // The anchor is converted while the millimetre mode is still set. MM_TEXT then
                // makes the font size count in pixels, 24 at zoom 0.5, and the mode goes back
                // before the next anchor is converted.
                const QPoint device = c.logicalToDevice(anchor);
                c.setMapMode(Gdi::MM_TEXT);
                c.setTextAlign(Gdi::TA_CENTER | Gdi::TA_TOP);
                c.setFontSize(std::max(1, roundInt(z * 48)));
                const QString text = QString::number(++n);
                c.textOut(device.x(), device.y() - c.textHeight(text) / 2, text);
                c.setMapMode(Gdi::MM_HIMETRIC);
            }
    }

    // Margins.
    ML = lx(page.LeftMargin);
    MT = ly(page.TopMargin);
    MR = roundInt(Right - page.RightMargin * 100 * z);
    MB = roundInt(page.BottomMargin * 100 * z + Bottom);

    // The picture at the report's placement: the drawing's centre on the
    // centre of the grid of bands, turned clockwise; it shows on the paper
    // only.
    if (report.Picture) {
        c.intersectClipRect(Left, Top, Right, Bottom);
        const QPointF centre = report.PictureCentre;
        // Qt applies the left factor first: the picture's centre moves to the origin, is scaled
        // and turned there, and then goes to the middle of the bands. Turning before the first
        // shift would swing the picture about its corner. With y pointing up a positive Qt angle
        // is anticlockwise, hence the minus on Angle.
        QTransform t = QTransform::fromTranslate(-centre.x(), -centre.y()) * QTransform::fromScale(z, z);
        if (report.Angle != 0)
            t *= QTransform().rotate(-report.Angle);
        t *= QTransform::fromTranslate(Left + (page.LeftMargin + C * bandW / 2) * 100 * z,
                                       Top - (page.TopMargin + R * bandH / 2) * 100 * z);
        if (c.setWorldTransform(t)) {
            c.stretchDraw(0, 0, report.Picture->width(), -report.Picture->height(), report.Picture);
            c.resetWorldTransform();
        }
        c.selectClipNone();
    }

    // The printer's printable area, turned with the page when the chosen
    // orientation is not the printer's.
    c.brush.style = Gdi::BS_CLEAR;
    c.pen = CanvasPen{QColor(0, 0x80, 0xC0), Gdi::PS_DOT, 10};
    // When the orientations differ, the margins change sides: the printer's top is used on the
    // left, its left at the top, its bottom on the right and its right at the bottom. A top margin
    // of 500 moves the left line in by 250 units at zoom 0.5.
    if (ChosenOrientation == PrinterOrientation)
        c.rectangle(Left + roundInt(UnprintLeft * z), Top - roundInt(UnprintTop * z),
                    Right - roundInt(UnprintRight * z), Bottom + roundInt(UnprintBottom * z));
    else
        c.rectangle(Left + roundInt(UnprintTop * z), Top - roundInt(UnprintLeft * z),
                    Right - roundInt(UnprintBottom * z), Bottom + roundInt(UnprintRight * z));

    c.pen = PageBorder ? CanvasPen{Qt::black, Gdi::PS_SOLID, 10} : CanvasPen{Qt::red, Gdi::PS_DOT, 10};
    c.rectangle(ML, MT, MR, MB);

    // Joins between sheets.
    Joins.clear();
    for (int k = 2; k <= R; ++k) {
        const int y = ly(bandH * (k - 1) + page.TopMargin);
        Joins.emplace_back(ML, y, MR, y);
    }
    for (int k = 2; k <= C; ++k) {
        const int x = lx(bandW * (k - 1) + page.LeftMargin);
        Joins.emplace_back(x, MT, x, MB);
    }
    c.pen = CanvasPen{Qt::red, Gdi::PS_DOT, 10};
    for (const QLine& l : Joins) {
        c.moveTo(l.p1());
        c.lineTo(l.p2());
    }

    // Alignment marks on the inner nodes of the sheet edges.
    Marks.clear();
    if (PageArrow) {
        // Inner rows get horizontal strokes and inner columns vertical ones, 10 mm to either side
        // of the node; on the outer edge only the inward half is kept. Two rows of three sheets
        // give 4 horizontal and 6 vertical strokes, a single sheet none.
        for (int i = 0; i <= R; ++i)
            for (int j = 0; j <= C; ++j) {
                const double x = bandW * j + page.LeftMargin, y = bandH * i + page.TopMargin;
                if (i > 0 && i < R)
                    Marks.emplace_back(lx(j == 0 ? x : x - 10), ly(y), lx(j == C ? x : x + 10), ly(y));
                if (j > 0 && j < C)
                    Marks.emplace_back(lx(x), ly(i == 0 ? y : y - 10), lx(x), ly(i == R ? y : y + 10));
            }
        c.pen = CanvasPen{Qt::black, Gdi::PS_SOLID, 10};
        for (const QLine& l : Marks) {
            c.moveTo(l.p1());
            c.lineTo(l.p2());
        }
    }
    Picture = picture;
}

double MapPrintLayout::FitZoom(int mode, int viewWidth, int viewHeight) {
    // Until a layout has been drawn there is no sheet area to divide by, so the zoom stays.
    if (GW <= 0 || GH <= 0)
        return Zoom;
    double z = viewWidth / double(GW) * UnitsPerPixelX;
    if (mode == 0)
        z = std::min(z, viewHeight / double(GH) * UnitsPerPixelY);
    else if (mode == 2)
        z = viewHeight / double(GH) * UnitsPerPixelY;
    // A tenth of the view stays free. An 800 by 600 view at 96 dpi and a 210 by 297 mm sheet give
    // 1.008 by width and 0.535 by height; mode 0 takes the smaller, and the zoom becomes 0.481.
    Zoom = z * 0.9;
    return Zoom;
}

QString MapPrintLayout::ZoomText() const {
    return QString::number(VlmFunctions::RoundHalfEven((long double)Zoom * 100)) + QLatin1Char('%');
}

QString MapPrintLayout::MmText(double mm) {
    return VlmFunctions::FloatToStrLocale(mm) + QStringLiteral(" mm");
}

MapPageTexts MapPrintLayout::PageTexts(const MapPageSettings& page) {
    MapPageTexts t;
    t.Format = MapPageSettings::PaperSizeName(page.PaperSize);
    // Whole hundredths of a millimetre, as the page keeps them.
    auto mm = [](double v) {
        return MmText(double(VlmFunctions::RoundHalfEven((long double)v * 100)) / 100);
    };
    t.Length = mm(page.Length);
    t.Width = mm(page.Width);
    t.Left = mm(page.LeftMargin);
    t.Top = mm(page.TopMargin);
    t.Right = mm(page.RightMargin);
    t.Bottom = mm(page.BottomMargin);
    t.Portrait = page.Orientation == 0;
    return t;
}

namespace MapPrintZoom {

bool ZoomItem(QString caption, int& fitMode, double& zoom) {
    caption.remove(QLatin1Char('&'));
    const QString fits[] = {QStringLiteral("по окну"), QStringLiteral("по ширине"),
                            QStringLiteral("по высоте")};
    for (int k = 0; k < 3; ++k)
        if (caption == fits[k]) {
            fitMode = k;
            return true;
        }
    const int percents[] = {10, 20, 30, 40, 50, 75, 100, 200, 400};
    for (int p : percents)
        if (caption == QString::number(p) + QLatin1Char('%')) {
            fitMode = -1;
            zoom = p / 100.0;
            return true;
        }
    // Neither output has been written at this point, so the caller's values survive an unknown
    // caption.
    return false;
}

double RotateStep(double angle, bool up) {
    if (up) {
        angle -= 10;
        // One correction is enough for an angle from 0 to 360: 5 going up becomes -5 and then 355,
        // and 350 going down becomes 360 and then 0.
        if (angle < 0)
            angle += 360;
    } else {
        angle += 10;
        if (angle >= 360)
            angle -= 360;
    }
    return angle;
}

} // namespace MapPrintZoom
