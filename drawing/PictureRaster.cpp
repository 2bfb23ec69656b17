// Raster pictures of the parcel picture: the picture cache of the picture
// annotations with their default control points and fit, and the drawing
// of a georeferenced raster cut to the visible window.
#include "common/ReadTIFF.h"
#include "common/VlmFunctionsBmp.h"
#include "common/VlmFunctionsJpeg.h"
#include "drawing/PictureLayersShared.h"
#include "platform/VlmError.h"
#include "platform/dialogs/Prompt.h"
#include "platform/sql/Transaction.h"

#include <QCursor>
#include <QFileInfo>
#include <QGuiApplication>

#include <cmath>
#include <cstdlib>

using namespace PictureLayersShared;

namespace {
// Decides how a picture is sized and drawn: Bmp and Tiff are read from the file itself, Jpeg goes
// through a BMP copy, and Other is loaded with QImage.
enum class RasterKind { Bmp, Tiff, Jpeg, Other };

// The kind by substrings of the file's own name (not its folders).
RasterKind rasterKind(const QString& path) {
    // Lower case lets PLAN.JPG match. The tests run in order, so plan.bmp.jpg counts as Bmp.
    const QString name = QFileInfo(path).fileName().toLower();
    if (name.contains(QLatin1String(".bmp")))
        return RasterKind::Bmp;
    if (name.contains(QLatin1String(".tif")))
        return RasterKind::Tiff;
    if (name.contains(QLatin1String(".jpg")) || name.contains(QLatin1String(".jpeg")))
        return RasterKind::Jpeg;
    return RasterKind::Other;
}

// The source part of an image scaled to the destination, the rest left out.
void drawImagePart(Canvas& c, const QImage& image, const PictureLayers::RasterCut& k) {
    const int w = k.DstRight - k.DstLeft, h = k.DstBottom - k.DstTop;
    // The right and bottom edges of a cut are exclusive, but a QRect built from two points
    // includes the second one, hence the -1. A cut from 200 to 600 gives columns 200 to 599, which
    // is 400 wide.
    const QRect src(QPoint(k.SrcLeft, k.SrcTop), QPoint(k.SrcRight - 1, k.SrcBottom - 1));
    if (w <= 0 || h <= 0 || src.isEmpty() || image.isNull())
        return;
    // Cropping first limits the smooth scaling to the visible part; scaling first would enlarge
    // the whole image at high zoom.
    const QImage part = image.copy(src).scaled(w, h, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    c.stretchBlt(k.DstLeft, k.DstTop, w, h, part, part.rect(), Gdi::SRCCOPY);
}

} // namespace

// Clips the device box of a w by h image to the window 0..R by 0..B and finds the image pixels
// that belong to the visible part. With x1 = -100, x2 = 300, w = 800 and R = 200 there are 2 image
// pixels per device pixel, so columns 200 to 600 go to 0 to 200 and the scale is kept. Callers
// must rule out x1 == x2 and y1 == y2, which would divide by zero.
PictureLayers::RasterCut PictureLayers::CutRaster(int x1, int y1, int x2, int y2, int w, int h, int R,
                                                  int B) {
    const double kx = w >= 1 ? double(w) / std::abs(x2 - x1) : 1;
    const double ky = h >= 1 ? double(h) / std::abs(y2 - y1) : 1;
    RasterCut k;
    // A box ending left of the window gets w for both source edges and 0 for both destination
    // edges; one starting right of R gets source 0 to 0 and destination R to R. Both cuts are
    // empty.
    k.SrcLeft = x1 < 0 ? (x2 < 0 ? w : roundInt(-x1 * kx)) : 0;
    k.SrcTop = y1 < 0 ? (y2 < 0 ? h : roundInt(-y1 * ky)) : 0;
    k.SrcRight = x2 <= R ? w : (x1 <= R ? roundInt((R - x1) * kx) : 0);
    k.SrcBottom = y2 <= B ? h : (y1 <= B ? roundInt((B - y1) * ky) : 0);
    k.DstLeft = x1 <= 0 ? 0 : (x1 <= R ? x1 : R);
    k.DstTop = y1 <= 0 ? 0 : (y1 <= B ? y1 : B);
    k.DstRight = x2 >= R ? R : (x2 <= 0 ? 0 : x2);
    k.DstBottom = y2 >= B ? B : (y2 <= 0 ? 0 : y2);
    return k;
}

// Gives the object an index into PictureCache, reusing a matching entry or adding one. Drawing
// relies on the fields set here: a non-null Bitmap is drawn from memory, otherwise FileName or
// Converted names the file to read. If a file of kind Other does not load, the VlmError leaves the
// cache and the object's index as they were.
void PictureLayers::LoadPicture(int Obj) {
    if (Obj < 0 || Obj >= Doc.Model.Items.size())
        return;
    VlmTypes::TArrPoly& o = Doc.Model.Items[Obj];
    const QString P = o.Name;
    const QFileInfo info(P);
    const bool exists = info.exists() && info.isFile();
    // 1. The warning shows at every load.
    if (!exists)
        Prompt::warning(QStringLiteral("Невозможно открыть изображение ") + P + QStringLiteral(" !"));
    // 2. A picture already in the cache, by its canonical path; a missing
    // file's placeholder by the path as named.
    const QString key = exists ? info.canonicalFilePath() : P;
    // FileName is empty for placeholders, so existing files match real entries and missing files
    // match placeholders. A file that turns up after a failed load therefore gets a new entry
    // instead of the white square.
    for (size_t i = 0; i < PictureCache.size(); ++i)
        if (PictureCache[i].Key == key && PictureCache[i].FileName.isEmpty() != exists) {
            o.PictureIndex = int(i);
            return;
        }
    // 3.
    TVLMBitmap e;
    e.Key = key;
    if (!exists) {
        // The placeholder has a size of its own, so default control points and the fit work for it
        // as for a real picture.
        e.Bitmap = QImage(100, 100, QImage::Format_RGB32);
        e.Bitmap.fill(Qt::white);
        e.Width = e.Height = 100;
    } else {
        e.FileName = key;
        switch (rasterKind(key)) {
        case RasterKind::Bmp:
            // The size alone is read; Bitmap stays null, which later sends the drawing to the
            // file.
            VlmFunctions::GetBmpFileSize(key, e.Width, e.Height);
            break;
        case RasterKind::Tiff:
            ReadTIFF::GetTIFFSize(key, e.Width, e.Height);
            break;
        case RasterKind::Jpeg: {
            // The BMP copy in the cache folder; the hourglass while it is made.
            e.Converted = VlmFunctions::JpegCopyName(key);
            const bool gui = qobject_cast<QGuiApplication*>(QCoreApplication::instance()) != nullptr;
            // The destructor restores the cursor even if the conversion throws.
            struct Cursor {
                bool on;
                ~Cursor() {
                    if (on)
                        QGuiApplication::restoreOverrideCursor();
                }
            } cursor{gui};
            if (gui)
                QGuiApplication::setOverrideCursor(QCursor(Qt::WaitCursor));
            if (VlmFunctions::ConvertJpegToBmp(key, e.Converted, e.Width, e.Height) && AddTempFile)
                AddTempFile(e.Converted);
            break;
        }
        case RasterKind::Other:
            if (!e.Bitmap.load(key))
                throw VlmError(QStringLiteral("Невозможно открыть изображение %1 !").arg(P));
            e.Width = e.Bitmap.width();
            e.Height = e.Bitmap.height();
            break;
        }
    }
    // Objects hold an index, not a pointer, so growth of the vector does not disturb those loaded
    // earlier.
    PictureCache.push_back(std::move(e));
    // 4.
    o.PictureIndex = int(PictureCache.size()) - 1;
}

// Creates two starting control points that centre the picture in a 500 by 500 square of screen
// coordinates with its proportions kept. LoadPicture has to run first, since the size comes from
// the cache entry.
void PictureLayers::PlacePictureDefault(int Obj) {
    if (Obj < 0 || Obj >= Doc.Model.Items.size())
        return;
    VlmTypes::TArrPoly& o = Doc.Model.Items[Obj];
    if (o.PictureIndex < 0 || size_t(o.PictureIndex) >= PictureCache.size())
        return;
    const TVLMBitmap& e = PictureCache[size_t(o.PictureIndex)];
    const double W = e.Width, H = e.Height;
    QPointF tl, br;
    // A 1000 by 500 picture gives g = (500 - 250) / 2 = 125, so its corners are (0, 125) and (500,
    // 375). A square gives g = 0.
    if (H < W) {
        const double g = (500 - 500 / W * H) / 2;
        tl = QPointF(0, roundInt(g));
        br = QPointF(500, roundInt(500 - g));
    } else {
        const double g = H > 0 ? (500 - 500 / H * W) / 2 : 0;
        tl = QPointF(roundInt(g), 0);
        br = QPointF(roundInt(500 - g), 500);
    }
    const QPointF a = Doc.ScreenToWorld(tl.x(), tl.y()); // (easting, northing)
    const QPointF b = Doc.ScreenToWorld(br.x(), br.y());
    DbConnection& conn = Doc.Db();
    DrawingSql sql(conn);
    const QStringList columns{"ID_Note", "SortNumber", "Number", "Name", "X", "Y", "Xpt", "Ypt"};
    int ids[2];
    {
        // Both rows go into one transaction and the model follows after the commit, so a failed
        // insert leaves the model without the new points.
        Transaction tr(conn);
        QSqlDatabase d = sql.database();
        // The table's X is the northing and Y the easting, hence a.y() before a.x();
        // AppendPictureVertex takes the easting first. Pt1 ties to pixel (0, 0), Pt2 to (Width,
        // Height).
        ids[0] = sql.dialect()
                     .insertRow(d, QStringLiteral("NotePoint"), columns,
                                {o.ID, 1, 1, QStringLiteral("Pt1"), a.y(), a.x(), 0, 0},
                                QStringLiteral("ID_NotePoint"))
                     .toInt();
        ids[1] = sql.dialect()
                     .insertRow(d, QStringLiteral("NotePoint"), columns,
                                {o.ID, 2, 2, QStringLiteral("Pt2"), b.y(), b.x(), e.Width, e.Height},
                                QStringLiteral("ID_NotePoint"))
                     .toInt();
        tr.commit();
    }
    Doc.AppendPictureVertex(Obj, ids[0], 1, 1, QStringLiteral("Pt1"), a.x(), a.y(), 0, 0);
    Doc.AppendPictureVertex(Obj, ids[1], 2, 2, QStringLiteral("Pt2"), b.x(), b.y(), e.Width, e.Height);
    if (Doc.RefreshDatasets)
        Doc.RefreshDatasets();
}

// Fits the picture by scale and shift alone, without rotation, then stores residuals and extent.
// Returns false before changing anything if there is no cached picture or no usable scale.
bool PictureLayers::FitPicture(int Obj) {
    if (Obj < 0 || Obj >= Doc.Model.Items.size())
        return false;
    VlmTypes::TArrPoly& o = Doc.Model.Items[Obj];
    const auto& pts = o.Points;
    const int n = int(pts.size());
    if (n == 0 || o.PictureIndex < 0 || size_t(o.PictureIndex) >= PictureCache.size())
        return false;
    // 1, 2.
    long double sc = 0, sr = 0, se = 0, sn = 0;
    // Neighbours are paired in a closed ring. With two points the same pair counts twice, which
    // cancels in the ratios; a single point pairs with itself and gives zero sums.
    for (int k = 0; k < n; ++k) {
        const auto& p = pts[k];
        const auto& q = pts[(k + 1) % n];
        sc += std::abs(q.Xpt - p.Xpt);
        sr += std::abs(q.Ypt - p.Ypt);
        se += std::fabs(p.Y - q.Y);
        sn += std::fabs(p.X - q.X);
    }
    // Control points in one column or one row give no scale.
    if (sc == 0 || sr == 0)
        return false;
    // World units per pixel: eastings 1000 and 1500 at columns 0 and 1000 give kE = 1000 / 2000 =
    // 0.5.
    const long double kE = se / sc, kN = sn / sr;
    // 3.
    long double E0 = 0, N0 = 0;
    for (const auto& p : pts) {
        // Image rows grow downwards while northings grow upwards, so the row term is added here
        // and subtracted when going back. E0 and N0 become the averaged position of pixel (0, 0).
        E0 += p.Y - p.Xpt * kE;
        N0 += p.X + p.Ypt * kN;
    }
    E0 /= n;
    N0 /= n;
    // 4.
    for (auto& p : o.Points) {
        p.ResidualE = roundInt(p.Y - (p.Xpt * kE + E0));
        p.ResidualN = roundInt(p.X - (N0 - p.Ypt * kN));
    }
    // 5.
    const TVLMBitmap& e = PictureCache[size_t(o.PictureIndex)];
    const double minE = double(E0), maxE = double(E0 + e.Width * kE);
    const double maxN = double(N0), minN = double(N0 - e.Height * kN);
    o.Min = VlmTypes::TCorner{minE, minN, 0, 0, 0};
    o.Max = VlmTypes::TCorner{maxE, maxN, 0, 0, 0};
    o.Center = VlmTypes::TCorner{(minE + maxE) / 2, (minN + maxN) / 2, 0, 0, 0};
    // 6.
    DrawingSql sql(Doc.Db());
    sql.run(QStringLiteral("UPDATE {Note} SET {XMin} = ?, {YMin} = ?, {XMax} = ?, {YMax} = ?, {XCenter} = ?, "
                           "{YCenter} = ?, {Width} = ?, {Height} = ? WHERE {ID_Note} = ?"),
            {minE, minN, maxE, maxN, o.Center[0], o.Center[1], e.Width, e.Height, o.ID});
    return true;
}

void PictureLayers::DrawPictureObject(int Index) {
    if (Index < 0 || Index >= Doc.Model.Items.size())
        return;
    const VlmTypes::TArrPoly& o = Doc.Model.Items[Index];
    if (o.ObjectKind != ObjectPicture || o.PictureIndex < 0 || size_t(o.PictureIndex) >= PictureCache.size())
        return;
    const TVLMBitmap& e = PictureCache[size_t(o.PictureIndex)];
    // Pictures held in memory (other kinds and the placeholder of a missing
    // file) are cut from the bitmap; the rest are read from their files.
    if (!e.Bitmap.isNull()) {
        Canvas& c = *Pc.C;
        // The north-west corner becomes the top left of the box; page() takes the northing first.
        const QPoint a = Pc.ToDevice(page(Doc, o.Max[1], o.Min[0]));
        const QPoint b = Pc.ToDevice(page(Doc, o.Min[1], o.Max[0]));
        if (a.x() == b.x() || a.y() == b.y())
            return;
        const RasterCut k = CutRaster(a.x(), a.y(), b.x(), b.y(), e.Width, e.Height,
                                      roundInt(Doc.Host.VlmImageWidth * Doc.LineFactor),
                                      roundInt(Doc.Host.VlmImageHeight * Doc.LineFactor));
        c.setMapMode(Gdi::MM_TEXT);
        drawImagePart(c, e.Bitmap, k);
        c.setMapMode(Gdi::MM_HIMETRIC);
        return;
    }
    drawRaster(e.FileName, e.Converted, o.Min[0], o.Min[1], o.Max[0], o.Max[1], e.Width, e.Height);
}

// Passes no converted name, so for a JPEG drawRaster looks for an existing copy and draws nothing
// without one.
void PictureLayers::DrawRasterFile(const QString& FileName, double MinE, double MinN, double MaxE,
                                   double MaxN, int Width, int Height) {
    drawRaster(FileName, QString(), MinE, MinN, MaxE, MaxN, Width, Height);
}

void PictureLayers::drawRaster(const QString& FileName, const QString& Converted, double MinE, double MinN,
                               double MaxE, double MaxN, int Width, int Height) {
    Canvas& c = *Pc.C;
    // 1.
    const QPoint a = Pc.ToDevice(page(Doc, MaxN, MinE));
    const QPoint b = Pc.ToDevice(page(Doc, MinN, MaxE));
    // A box no pixel wide or high draws nothing.
    if (a.x() == b.x() || a.y() == b.y())
        return;
    // 3 to 5.
    const RasterCut k = CutRaster(a.x(), a.y(), b.x(), b.y(), Width, Height,
                                  roundInt(Doc.Host.VlmImageWidth * Doc.LineFactor),
                                  roundInt(Doc.Host.VlmImageHeight * Doc.LineFactor));
    // 2, 6.
    struct Mode {
        Canvas& c;
        // Restores the mode on each way out, including the VlmError thrown for an unreadable file.
        ~Mode() { c.setMapMode(Gdi::MM_HIMETRIC); }
    } mode{c};
    c.setMapMode(Gdi::MM_TEXT);
    switch (rasterKind(FileName)) {
    case RasterKind::Bmp:
        VlmFunctions::DrawBmpFile(FileName, c, k.SrcLeft, k.SrcTop, k.SrcRight, k.SrcBottom, k.DstLeft,
                                  k.DstTop, k.DstRight, k.DstBottom);
        break;
    case RasterKind::Tiff:
        ReadTIFF::DrawTIFF(FileName, c, k.SrcLeft, k.SrcTop, k.SrcRight, k.SrcBottom, k.DstLeft, k.DstTop,
                           k.DstRight, k.DstBottom, 3);
        break;
    case RasterKind::Jpeg: {
        // The copy of a picture object, else a layer picture's copy when
        // there is one.
        const QString copy = Converted.isEmpty() ? VlmFunctions::JpegCopyName(FileName) : Converted;
        if (!Converted.isEmpty() || QFileInfo::exists(copy))
            VlmFunctions::DrawBmpFile(copy, c, k.SrcLeft, k.SrcTop, k.SrcRight, k.SrcBottom, k.DstLeft,
                                      k.DstTop, k.DstRight, k.DstBottom);
        break;
    }
    // Picture objects of this kind are drawn from their cached bitmap, so this branch serves
    // DrawRasterFile and loads the file at each call.
    case RasterKind::Other: {
        QImage image;
        if (!image.load(FileName))
            throw VlmError(QStringLiteral("Невозможно открыть изображение %1 !").arg(FileName));
        drawImagePart(c, image, k);
        break;
    }
    }
}
