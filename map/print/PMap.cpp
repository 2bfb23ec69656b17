/*
 * Splits one vector picture over a grid of paper sheets and paints those sheets onto a printer, a
 * PDF or report pages. The page settings give the band, the paper less its margins. BuildSheets
 * turns the extent and scale into a grid and one row of offsets and flags per sheet, and the
 * painting methods read those rows. Inputs changed after BuildSheets therefore need another
 * BuildSheets before painting, or the rows no longer match the page. Printer, PDF and viewer
 * output all go through PaintSheet, which differs between them only in its dots per millimetre.
 */
#include "map/print/PMap.h"

#include "common/VlmFunctionsGeodesy.h"
#include "common/VlmFunctionsText.h"
#include "platform/VlmError.h"
#include "platform/picture/VectorPicture.h"
#include "platform/report/ReportDataSource.h"
#include "platform/report/ReportPrepared.h"

#include <QBuffer>
#include <QFile>
#include <QPageLayout>
#include <QPageSize>
#include <QPagedPaintDevice>
#include <QPainter>
#include <QPdfWriter>
#include <QSvgGenerator>
#include <QSvgRenderer>

#include <algorithm>
#include <cmath>

namespace {

struct Paper {
    const char* name;
    double width, length; // portrait, mm
};
// Codes 0 to 26; 0 is the printer's default, taken as A4.
constexpr Paper kPapers[] = {
    {"Default", 210, 297},
    {"Letter", 215.9, 279.4},
    {"LetterSmall", 215.9, 279.4},
    {"Tabloid", 279.4, 431.8},
    {"Ledger", 279.4, 431.8},
    {"Legal", 215.9, 355.6},
    {"Statement", 139.7, 215.9},
    {"Executive", 184.2, 266.7},
    {"A3", 297, 420},
    {"A4", 210, 297},
    {"A4Small", 210, 297},
    {"A5", 148, 210},
    {"B4", 250, 354},
    {"B5", 182, 257},
    {"Folio", 215.9, 330.2},
    {"Quarto", 215, 275},
    {"qr10X14", 254, 355.6},
    {"qr11X17", 279.4, 431.8},
    {"Note", 215.9, 279.4},
    {"Env9", 98.4, 225.4},
    {"Env10", 104.8, 241.3},
    {"Env11", 114.3, 263.5},
    {"Env12", 120.7, 279.4},
    {"Env14", 127, 292.1},
    {"CSheet", 431.8, 558.8},
    {"DSheet", 558.8, 863.6},
    {"ESheet", 863.6, 1117.6},
};
// The table holds 27 entries, so CustomPaper (27) is the first index past its end and PaperSizeMm
// reports it as invalid.
constexpr int kPaperCount = int(sizeof(kPapers) / sizeof(kPapers[0]));

// A ratio of paper over band as whole sheets: a fraction adds one; the
// tolerance keeps an exact fit from gaining a sheet through rounding.
int wholeSheets(long double paper, long double band) {
    // Written as negated comparisons so that NaN also gives 0, as do an empty extent and margins
    // that use up the whole page.
    if (!(band > 0) || !(paper > 0))
        return 0;
    // With a band of 180 mm, a drawing 360 mm wide gives 2.0 and so 2 sheets, while 361 mm gives
    // about 2.006 and so 3.
    const long double v = paper / band;
    return int(std::ceil(v - 1e-9L));
}

// The order must match the values SheetTable puts into each row, since they are paired by
// position.
const QString kSheetFields[] = {
    QStringLiteral("Note"),    QStringLiteral("X"),       QStringLiteral("Y"),
    QStringLiteral("BorderT"), QStringLiteral("BorderB"), QStringLiteral("BorderL"),
    QStringLiteral("BorderR"), QStringLiteral("ArrowT"),  QStringLiteral("ArrowB"),
    QStringLiteral("ArrowL"),  QStringLiteral("ArrowR")};

// An unset flag becomes a null variant, so the table keeps "toggle up" apart from false.
QVariant flag(const std::optional<bool>& f) {
    return f ? QVariant(*f) : QVariant();
}

bool on(const std::optional<bool>& f) {
    return f.value_or(false);
}

// Where a record can draw, in picture units: its points with room for the
// pen, a text with room for its length in any direction and alignment.
QRectF recordBounds(const PictureRecord& r) {
    const QTransform& t = r.toPicture;
    // The square root of the determinant is the transform's mean length scale, which carries pen
    // widths and font heights into picture units even under rotation.
    const double scale = std::sqrt(std::fabs(t.determinant()));
    QRectF b = t.map(QPolygonF(r.points)).boundingRect();
    // The extra 100 units are 1 mm of paper. They also give a purely horizontal or vertical line a
    // rectangle with area; QRectF::intersects is false for one without width or height, and the
    // line would be dropped.
    double room = r.pen.width * scale + 100;
    if (r.kind == PictureRecord::Text)
        room += (r.text.size() + 2) * std::abs(r.font.height) * scale;
    // For a 10 character text of height 250 at scale 1, the text adds 12 * 250 = 3000 units on
    // each side. Too much room only costs a needless replay, while too little would cut text at a
    // sheet's edge.
    return b.adjusted(-room, -room, room, room);
}

} // namespace

// ---- page settings

QSizeF MapPageSettings::PaperSizeMm(int code) {
    if (code < 0 || code >= kPaperCount)
        return {};
    return QSizeF(kPapers[code].width, kPapers[code].length);
}

QString MapPageSettings::PaperSizeName(int code) {
    if (code == CustomPaper)
        return QStringLiteral("Custom");
    if (code < 0 || code >= kPaperCount)
        return QString();
    return QString::fromLatin1(kPapers[code].name);
}

// The table is in portrait, so landscape swaps the sides: A3 becomes Width 420 and Length 297. The
// custom code changes only the code and leaves the current size standing.
void MapPageSettings::SetPaperSize(int code) {
    if (code == CustomPaper) {
        PaperSize = code;
        return;
    }
    const QSizeF s = PaperSizeMm(code);
    if (!s.isValid())
        return;
    PaperSize = code;
    Width = Orientation == 1 ? s.height() : s.width();
    Length = Orientation == 1 ? s.width() : s.height();
}

// The sizes are taken as given, without a range check, and Orientation is left alone, so a later
// switch of orientation still swaps them.
void MapPageSettings::SetCustomSize(double length, double width) {
    PaperSize = CustomPaper;
    Length = length;
    Width = width;
}

void MapPageSettings::SetOrientation(int orientation) {
    // Any value but 1 counts as portrait. The early return below matters because the swap is
    // relative: repeating the same orientation would otherwise turn the page back.
    orientation = orientation == 1 ? 1 : 0;
    if (orientation == Orientation)
        return;
    Orientation = orientation;
    std::swap(Length, Width);
}

// ---- the planner

void TiledMapReport::CalcPageGrid() {
    const double bandH = Page.BandHeight(), bandW = Page.BandWidth();
    // The sheets are counted with the rounded denominator, while Denominator itself keeps its
    // value.
    PrintDenominator = double(VlmFunctions::RoundHalfEven(Denominator));
    if (SingleSheet) {
        SheetRows = SheetCols = 1;
    } else {
        double minE = MinE, minN = MinN, maxE = MaxE, maxN = MaxN;
        if (Angle != 0) {
            // The extent of the turned drawing: its corners turned about the centre.
            const double corners[4][2] = {{MinE, MinN}, {MinE, MaxN}, {MaxE, MaxN}, {MaxE, MinN}};
            for (int k = 0; k < 4; ++k) {
                VlmTypes::TMapPoint p;
                // The returned point has its northing in X and its easting in Y, hence the crossed
                // assignments below. The first corner replaces the unturned extent instead of
                // widening it.
                VlmFunctions::PointAlongLine(p, CentreN, CentreE, 0, corners[k][1], corners[k][0], 0, Angle,
                                             0);
                minE = k ? std::min(minE, p.Y) : p.Y;
                maxE = k ? std::max(maxE, p.Y) : p.Y;
                minN = k ? std::min(minN, p.X) : p.X;
                maxN = k ? std::max(maxN, p.X) : p.X;
            }
        }
        if (PrintDenominator > 0) {
            // Metres on the ground to millimetres on paper: 1000 m at 1:5000 is 200 mm, which on a
            // 180 mm band takes 2 columns.
            SheetRows = wholeSheets(std::fabs((long double)maxN - minN) * 1000 / PrintDenominator, bandH);
            SheetCols = wholeSheets(std::fabs((long double)maxE - minE) * 1000 / PrintDenominator, bandW);
        } else {
            SheetRows = SheetCols = 0;
        }
    }
    // The drawing's centre on the centre of the grid of bands.
    ImageTopBase = SheetRows * bandH / 2 + PictureCentre.y() / 100;
    // Two columns of 180 mm put the grid's centre at 180 mm. Taking off the centre's own offset
    // here cancels the one PictureToBand adds, so the drawing's centre lands there wherever it
    // lies in the picture.
    ImageLeftBase = SheetCols * bandW / 2 - PictureCentre.x() / 100;
}

void TiledMapReport::BuildSheets() {
    CalcPageGrid();
    Sheets.clear();
    if (SheetRows <= 0 || SheetCols <= 0)
        return;
    const double bandH = Page.BandHeight(), bandW = Page.BandWidth();
    Sheets.reserve(size_t(SheetRows) * size_t(SheetCols));
    for (int i = 0; i < SheetRows; ++i)
        for (int j = 0; j < SheetCols; ++j) {
            MapSheetRow r;
            // Every further row or column shifts the picture back by one band. With a first offset
            // of 267 and bands of 267 mm, the second row gets 0, so its band continues exactly
            // where the first one ended.
            r.X = ImageTopBase - i * bandH;
            r.Y = ImageLeftBase - j * bandW;
            // Marks go on sides that have a neighbouring sheet, where sheets are joined; the frame
            // below goes on the outer sides of the grid. A single sheet thus gets a full frame and
            // no marks.
            if (PageArrow) {
                if (i > 0)
                    r.ArrowT = true;
                if (i + 1 != SheetRows)
                    r.ArrowB = true;
                if (j > 0)
                    r.ArrowL = true;
                if (j + 1 != SheetCols)
                    r.ArrowR = true;
            }
            if (PageBorder) {
                if (i == 0)
                    r.BorderT = true;
                if (i + 1 == SheetRows)
                    r.BorderB = true;
                if (j == 0)
                    r.BorderL = true;
                if (j + 1 == SheetCols)
                    r.BorderR = true;
            }
            Sheets.push_back(r);
        }
}

std::shared_ptr<ReportMemoryDataSource> TiledMapReport::SheetTable() const {
    auto table = std::make_shared<ReportMemoryDataSource>(
        QStringList(std::begin(kSheetFields), std::end(kSheetFields)));
    // The first value, for the field Note, stays null.
    for (const MapSheetRow& r : Sheets)
        table->addRow({QVariant(), r.X, r.Y, flag(r.BorderT), flag(r.BorderB), flag(r.BorderL),
                       flag(r.BorderR), flag(r.ArrowT), flag(r.ArrowB), flag(r.ArrowL), flag(r.ArrowR)});
    return table;
}

// ---- painting

QTransform TiledMapReport::PictureToBand(double top, double left) const {
    const double cx = PictureCentre.x(), cy = PictureCentre.y();
    // About the drawing's centre: picture units (y up) to millimetres (y
    // down), turned clockwise, then to the centre's place on the band.
    QTransform t = QTransform::fromTranslate(-cx, -cy) * QTransform::fromScale(0.01, -0.01);
    if (Angle != 0)
        t *= QTransform().rotate(Angle);
    return t * QTransform::fromTranslate(left + cx / 100, top - cy / 100);
}

// An index past the rows returns the whole picture. Otherwise the copy keeps the original's size
// and resolution, and its records stay in their drawing order.
std::shared_ptr<const VectorPicture> TiledMapReport::SheetPicture(size_t index) const {
    if (!Picture || index >= Sheets.size())
        return Picture;
    // The bounds are computed once per picture and reused for each sheet. Holding the shared
    // pointer keeps the old picture alive, so a new one cannot appear under the same address and
    // be taken for it.
    if (m_boundsOf != Picture) {
        m_bounds.clear();
        m_bounds.reserve(Picture->records().size());
        for (const PictureRecord& r : Picture->records())
            m_bounds.push_back(recordBounds(r));
        m_boundsOf = Picture;
    }
    // The sheet's paper in picture units.
    const MapSheetRow& row = Sheets[index];
    const QTransform toPage =
        PictureToBand(row.X, row.Y) * QTransform::fromTranslate(Page.LeftMargin, Page.TopMargin);
    // The whole paper is used, not just the band, because the picture may also show in the
    // margins. On a turned drawing the bounding rectangle is larger than the paper, so some extra
    // records pass but none that show are lost.
    const QRectF paper =
        toPage.inverted().map(QPolygonF(QRectF(0, 0, Page.Width, Page.Length))).boundingRect();
    auto part = std::make_shared<VectorPicture>(Picture->referenceDpi());
    part->setSize(Picture->width(), Picture->height());
    const auto& records = Picture->records();
    for (size_t k = 0; k < records.size(); ++k)
        if (m_bounds[k].intersects(paper))
            part->append(PictureRecord(records[k]));
    return part;
}

void TiledMapReport::PaintSheet(QPainter& p, size_t index, double dpm, bool decorations) const {
    if (index >= Sheets.size())
        return;
    const MapSheetRow& r = Sheets[index];
    const MapPageSettings& pg = Page;
    const double bandW = pg.BandWidth(), bandH = pg.BandHeight();
    p.save();
    // Drops whatever transform the caller set, so the coordinates below are device units from the
    // page corner.
    p.resetTransform();
    p.setClipRect(QRectF(0, 0, pg.Width * dpm, pg.Length * dpm));
    if (Picture) {
        const QTransform toDevice = PictureToBand(r.X, r.Y) *
                                    QTransform::fromTranslate(pg.LeftMargin, pg.TopMargin) *
                                    QTransform::fromScale(dpm, dpm);
        SheetPicture(index)->play(p, toDevice, dpm * 25.4);
    }
    if (decorations) {
        // The masks come after the picture, to cover it, and before the frame and marks, whose
        // lines lie on the band's edge and would lose their outer half.
        if (!PageOutWhite) {
            // The margins print white.
            const QColor white(Qt::white);
            p.fillRect(QRectF(0, 0, pg.LeftMargin * dpm, pg.Length * dpm), white);
            p.fillRect(QRectF(0, 0, pg.Width * dpm, pg.TopMargin * dpm), white);
            p.fillRect(QRectF((pg.Width - pg.RightMargin) * dpm, 0, pg.RightMargin * dpm, pg.Length * dpm),
                       white);
            p.fillRect(QRectF(0, (pg.Length - pg.BottomMargin) * dpm, pg.Width * dpm, pg.BottomMargin * dpm),
                       white);
        }
        const double l = pg.LeftMargin * dpm, t = pg.TopMargin * dpm;
        const double rgt = l + bandW * dpm, b = t + bandH * dpm;
        // Both the toggle and the row's flag must be set. Flags are filled by BuildSheets, so
        // switching the toggle on afterwards draws nothing until the rows are rebuilt.
        if (PageBorder) {
            p.setPen(QPen(Qt::black, FrameWidth * dpm, Qt::SolidLine, Qt::SquareCap));
            if (on(r.BorderT))
                p.drawLine(QPointF(l, t), QPointF(rgt, t));
            if (on(r.BorderB))
                p.drawLine(QPointF(l, b), QPointF(rgt, b));
            if (on(r.BorderL))
                p.drawLine(QPointF(l, t), QPointF(l, b));
            if (on(r.BorderR))
                p.drawLine(QPointF(rgt, t), QPointF(rgt, b));
        }
        if (PageArrow) {
            const double m = MarkLength * dpm;
            // The width is one pixel at 96 dpi but at least one device unit, so marks do not thin
            // out on coarse devices; at 600 dpi it is 6.25 dots.
            p.setPen(QPen(Qt::black, std::max(1.0, 25.4 / 96 * dpm), Qt::SolidLine, Qt::FlatCap));
            auto hor = [&](double x, double y) { p.drawLine(QPointF(x, y), QPointF(x + m, y)); };
            auto ver = [&](double x, double y) { p.drawLine(QPointF(x, y), QPointF(x, y + m)); };
            if (on(r.ArrowT)) {
                hor(l, t);
                hor(rgt - m, t);
            }
            if (on(r.ArrowL)) {
                ver(l, t);
                ver(l, b - m);
            }
            if (on(r.ArrowB)) {
                hor(l, b);
                hor(rgt - m, b);
            }
            if (on(r.ArrowR)) {
                ver(rgt, t);
                ver(rgt, b - m);
            }
        }
    }
    p.restore();
}

int TiledMapReport::PrintSheets(QPagedPaintDevice& device, bool decorations,
                                const std::function<bool()>& aborted) const {
    if (Sheets.empty())
        return 0;
    const bool landscape = Page.Width > Page.Length;
    // The page size is given in portrait and the orientation turns it: a page 297 wide and 210
    // long is passed as 210 by 297 with Landscape.
    QPageLayout layout(QPageSize(QSizeF(std::min(Page.Width, Page.Length), std::max(Page.Width, Page.Length)),
                                 QPageSize::Millimeter, QString(), QPageSize::ExactMatch),
                       landscape ? QPageLayout::Landscape : QPageLayout::Portrait, QMarginsF(0, 0, 0, 0),
                       QPageLayout::Millimeter);
    // Full page mode puts the painter's origin at the paper's corner instead of the printable
    // area's, as PaintSheet expects.
    layout.setMode(QPageLayout::FullPageMode);
    // A printer keeps its own page afterwards: its printable margins are read from it.
    const QPageLayout own = device.pageLayout();
    device.setPageLayout(layout);
    QPainter painter;
    if (!painter.begin(&device))
        throw VlmError(QStringLiteral("Не удалось начать печать карты"));
    // Read after the layout is set and used for both axes.
    const double dpm = device.logicalDpiX() / 25.4;
    int printed = 0;
    for (size_t i = 0; i < Sheets.size(); ++i) {
        // A new page is started only between sheets, so no blank page trails. The first sheet is
        // printed without asking for an abort.
        if (i > 0) {
            if (aborted && aborted())
                break;
            device.newPage();
        }
        PaintSheet(painter, i, dpm, decorations);
        ++printed;
    }
    painter.end();
    device.setPageLayout(own);
    return printed;
}

void TiledMapReport::WritePdf(const QString& path, int dpi) const {
    {
        // Opening the file first turns an unwritable path into a clear error. The probe empties an
        // existing file, and its scope closes it before the PDF writer opens the same path.
        QFile probe(path);
        if (!probe.open(QIODevice::WriteOnly))
            throw VlmError(QStringLiteral("Не удалось записать файл %1").arg(path));
    }
    QPdfWriter writer(path);
    writer.setResolution(dpi);
    writer.setCreator(QStringLiteral("Velmora"));
    PrintSheets(writer);
}

std::shared_ptr<PreparedReport> TiledMapReport::PrepareSheets() const {
    auto report = std::make_shared<PreparedReport>();
    report->name = QStringLiteral("Карта");
    // One object describes the picture item and is shared by the items of all pages.
    auto object = std::make_shared<ReportObject>();
    object->type = ReportObjectType::Picture;
    object->name = QStringLiteral("QRImage1");
    object->pictureMode = ReportPictureMode::Stretch;
    object->frame = ReportFrame{};
    // Each sheet as a vector picture in hundredths of a millimetre.
    const QSize size(int(std::lround(Page.Width * 100)), int(std::lround(Page.Length * 100)));
    for (size_t i = 0; i < Sheets.size(); ++i) {
        QBuffer svg;
        svg.open(QIODevice::WriteOnly);
        {
            QSvgGenerator gen;
            gen.setOutputDevice(&svg);
            // 2540 dots per inch is 100 per millimetre, matching the size above and the 100 passed
            // to PaintSheet; an A4 page is 21000 by 29700 units.
            gen.setResolution(2540);
            gen.setSize(size);
            gen.setViewBox(QRect(QPoint(0, 0), size));
            QPainter p(&gen);
            PaintSheet(p, i, 100);
        }
        auto picture = std::make_shared<ReportPicture>();
        // The inner scope has ended the painter by now, so the SVG in the buffer is complete when
        // it is parsed.
        picture->svg = std::make_shared<QSvgRenderer>(svg.data());
        picture->naturalSize = QSizeF(Page.Width, Page.Length);
        PreparedPage page;
        page.size = QSizeF(Page.Width, Page.Length);
        PreparedItem item;
        item.object = object;
        item.rect = QRectF(0, 0, Page.Width, Page.Length);
        item.picture = picture;
        page.items.push_back(std::move(item));
        report->pages.push_back(std::move(page));
    }
    return report;
}

// The report is created on the first call and shared by reference, so page settings and toggles
// changed in one window are seen by the next.
TiledMapReport& PrnMap() {
    static TiledMapReport report;
    return report;
}
