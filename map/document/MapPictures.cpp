// Pictures on the map: registering them into picture layers and drawing
// the visible part of each.
#include "map/document/MapDocument.h"

#include "common/MapFunctionsBmp.h"
#include "common/ReadTIFF.h"
#include "common/ShapeFile.h"
#include "common/VlmFunctionsJpeg.h"
#include "common/VlmFunctionsText.h"
#include "drawing/PictureLayers.h"
#include "platform/VlmError.h"
#include "platform/dialogs/Prompt.h"
#include "platform/picture/Canvas.h"
#include "platform/system/DbaseTable.h"

#include <QDate>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QImageReader>

namespace {
enum class Raster { Bmp, Tiff, Jpeg, Other };
// The extension is looked for anywhere in the lower-cased file name, folders left out, and the
// first test that matches wins: "plan.tif.bmp" is Bmp.
Raster rasterOf(const QString& name) {
    const QString n = QFileInfo(name).fileName().toLower();
    if (n.contains(QLatin1String(".bmp")))
        return Raster::Bmp;
    if (n.contains(QLatin1String(".tif")))
        return Raster::Tiff;
    if (n.contains(QLatin1String(".jpg")) || n.contains(QLatin1String(".jpeg")))
        return Raster::Jpeg;
    return Raster::Other;
}
} // namespace

QString MapDocument::PicturePath(const QString& name) const {
    return layerPath(name);
}

bool MapDocument::ReadPictureSize(TPictureRecord& Rec) const {
    const QString path = PicturePath(Rec.FileName.left(200));
    if (!QFileInfo(path).isFile()) {
        Prompt::warning(QStringLiteral("Невозможно открыть изображение ") + Rec.FileName +
                        QStringLiteral(" !"));
        Rec.Width = Rec.Height = 100;
        return false;
    }
    int w = 0, h = 0;
    bool ok = false;
    switch (rasterOf(path)) {
    case Raster::Bmp:
        ok = MapFunctions::GetBmpFileSize(path, w, h);
        break;
    case Raster::Tiff:
        ok = ReadTIFF::GetTIFFSize(path, w, h);
        break;
    case Raster::Jpeg:
        // The copy the drawing uses, made now when there is none.
        VlmFunctions::ConvertJpegToBmp(path, VlmFunctions::JpegCopyName(path), w, h);
        ok = true;
        break;
    case Raster::Other: {
        // Qt gives an invalid size of -1 x -1 when it cannot tell the size; ok is then false and
        // the throw below keeps those numbers out of Rec.
        const QSize s = QImageReader(path).size();
        ok = s.isValid();
        w = s.width(), h = s.height();
        break;
    }
    }
    if (!ok)
        throw VlmError(QStringLiteral("Невозможно открыть изображение ") + Rec.FileName +
                       QStringLiteral(" !"));
    Rec.Width = w;
    Rec.Height = h;
    return true;
}

// Ties two opposite corners of the picture to the map: pixel (0, 0) to the fitted rectangle's
// first corner, (Width, Height) to its second. Rec.Width and Rec.Height must be set before the
// call.
void MapDocument::FitPictureToView(TPictureRecord& Rec) const {
    const std::array<int, 4> r =
        PictureRegistration::FitRect(View.PixelWidth, View.PixelHeight, Rec.Width, Rec.Height);
    const MapTypes::TMapPoint a = PixelToMap(QPoint(r[0], r[1]));
    const MapTypes::TMapPoint b = PixelToMap(QPoint(r[2], r[3]));
    Rec.Refs = {TPictureRef{a.X, a.Y, 0, 0}, TPictureRef{b.X, b.Y, Rec.Width, Rec.Height}};
}

// The record goes straight into an active layer of ObjType 6; otherwise three files are copied
// from the template, the record is written into them and the result is opened as a layer. False
// means that nothing was added; a failed copy throws.
bool MapDocument::AppendPictureRecord(const TPictureRecord& Rec) {
    const int active = ActiveLayer();
    if (active < 0 || !ActiveEditable())
        return false;
    MapTypes::TMapLayer* layer = &View.Project.Layers[active];
    ShapeFile::LayerFiles files;
    if (layer->ObjType == 6) {
        files = ShapeFile::LayerFileNames(layer->FileName, LayerFolder);
    } else {
        // A new picture layer from the template; no name, no layer.
        const QString chosen = AskNewPictureLayer ? AskNewPictureLayer() : QString();
        if (chosen.isEmpty())
            return false;
        // Whatever extension was chosen is dropped and the three names are built anew:
        // "maps/a.b.shp" gives the base "maps/a.b".
        const QString base = QFileInfo(chosen).dir().filePath(QFileInfo(chosen).completeBaseName());
        files = ShapeFile::LayerFiles{base + QStringLiteral(".shp"), base + QStringLiteral(".shx"),
                                      base + QStringLiteral(".dbf")};
        // One existing file of the three is enough to ask, since all three will be replaced.
        if ((QFileInfo::exists(files.Shp) || QFileInfo::exists(files.Shx) || QFileInfo::exists(files.Dbf)) &&
            !Prompt::yesNo(QStringLiteral("Файл(ы) ") + base +
                           QStringLiteral(".shp(shx,dbf) уже присутствуют в папке !\nПерезаписать "
                                          "существующие файлы ?")))
            return false;
        const QString templ = templateBase(QStringLiteral("image"));
        const QString from[3] = {templ + QStringLiteral(".shp"), templ + QStringLiteral(".shx"),
                                 templ + QStringLiteral(".dbf")};
        const QString to[3] = {files.Shp, files.Shx, files.Dbf};
        // All three template files are checked before the first removal below, so a missing
        // template leaves the user's existing files untouched.
        for (const QString& f : from)
            if (!QFileInfo(f).isFile()) {
                Prompt::error(QStringLiteral("Не найден файл(ы) шаблона ") + templ +
                              QStringLiteral(".shp(shx,dbf)"));
                return false;
            }
        for (int i = 0; i < 3; ++i) {
            // QFile::copy does not overwrite, so an old file has to go first.
            QFile::remove(to[i]);
            if (!QFile::copy(from[i], to[i]))
                throw VlmError(QStringLiteral("Не удалось записать файл %1").arg(to[i]));
            // The copy takes over the template's permissions; a read-only template would otherwise
            // give a layer that cannot be written to below.
            QFile(to[i]).setPermissions(QFile(to[i]).permissions() | QFileDevice::WriteOwner);
        }
        // Null marks a layer that is not in the document yet; the end of the method chooses by it
        // between updating memory and opening the files.
        layer = nullptr;
    }
    if (!files.AllExist())
        return false;
    // The table's row first: a table that cannot take it leaves the
    // geometry as it was.
    DbaseEditor table(files.Dbf);
    const quint32 row = table.AppendRecord();
    // Both fields are optional: a negative index means that the table has no such column, and the
    // row is kept without it.
    const int id = table.FieldIndex(QStringLiteral("ID"));
    if (id >= 0)
        table.SetValue(row, id, QString::number(row));
    const int date = table.FieldIndex(QStringLiteral("DATEEDIT"));
    if (date >= 0)
        table.SetDate(row, date, QDate::currentDate());
    const QByteArray content = Rec.Bytes();
    // Save is reached after the geometry has been written; an exception here skips it and the
    // changes to the document below.
    const int32_t offset = ShapeWriter::AppendRecord(files.Shp, files.Shx, content, Rec.Box());
    table.Save();
    // The open layer is brought into step with its files by hand, as they are not read again here.
    if (layer) {
        MapTypes::TMapObject o;
        o.ShxOffset = offset;
        // This length is in bytes, while the picking code doubles ShxOffset to get a byte
        // position.
        o.ContentLength = int32_t(content.size());
        layer->Objects.append(o);
        // The index of the object just appended, divided by the block size. Were BlockSize 100,
        // the 101st object would have index 100 and open block 1.
        const qsizetype block = (layer->Objects.size() - 1) / BlockSize;
        if (layer->BlockBoxes.size() <= block)
            layer->BlockBoxes.resize(block + 1);
        // The picture's box widens its block's and the layer's; the first
        // object of a block or of the layer gives it its box.
        const MapTypes::TMapBox r = Rec.Box();
        ShapeWriter::Box blockBox = ShapeWriter::Box::Of(r);
        // Remainder 0 means that the object opens its block, whose stored box has no earlier
        // object behind it and must not be merged in.
        if ((layer->Objects.size() - 1) % BlockSize != 0)
            blockBox.Widen(ShapeWriter::Box::Of(layer->BlockBoxes[block]));
        layer->BlockBoxes[block] = blockBox.Plain();
        ShapeWriter::Box layerBox = ShapeWriter::Box::Of(r);
        // With a single object the layer's old corners describe no earlier object, so they are
        // left out.
        if (layer->Objects.size() > 1)
            layerBox.Widen(ShapeWriter::Box::Of(
                MapTypes::TMapBox{layer->MtMin.X, layer->MtMin.Y, layer->MtMax.X, layer->MtMax.Y}));
        layer->MtMin = MapTypes::TMapPoint{layerBox.MinX, layerBox.MinY, 0};
        layer->MtMax = MapTypes::TMapPoint{layerBox.MaxX, layerBox.MaxY, 0};
    } else {
        // The new picture layer joins the document, so the picture is seen.
        OpenLayerFile(files.Shp, -1, true);
        RebuildLayerList();
        // The index must be taken after the rebuild; the new layer is expected at the end of the
        // list.
        ShowActiveLayer(int(ListLayers.size() - 1));
    }
    return true;
}

// Each file is turned into a record in a fixed order: name, size, references, box, then the
// append. Files that cannot be opened or placed are skipped, but a VlmError is not caught here and
// ends the run, with the pictures appended so far staying in their layers. Returns the number
// appended.
int MapDocument::RegisterRasterImages(const QStringList& Files) {
    using namespace PictureRegistration;
    // A picture goes into the active layer only when it may be edited: say
    // so instead of closing the dialog with nothing added.
    if (!Files.isEmpty() && (ActiveLayer() < 0 || !ActiveEditable())) {
        Prompt::information(QStringLiteral("Изображение не добавлено: нет активного слоя, открытого для "
                                           "редактирования. Создайте слой изображений (\"Слой\" → "
                                           "\"Создать\" → \"слой изображений\") или сделайте активный "
                                           "слой редактируемым."));
        return 0;
    }
    int appended = 0;
    for (const QString& chosen : Files) {
        if (!QFileInfo(chosen).isFile())
            continue;
        TPictureRecord rec;
        // A picture with a world file beside it is placed by that file.
        QString file = chosen;
        Kind kind = KindOf(file);
        if (kind == Kind::Picture) {
            const QString world = WorldFileOf(file);
            if (!world.isEmpty()) {
                file = world;
                kind = Kind::World;
            } else {
                Prompt::information(
                    QStringLiteral("Для изображения ") + QFileInfo(file).fileName() +
                    QStringLiteral(" не найден файл привязки (.tfw, .jgw, .bpw, .pgw, .wld или "
                                   "с окончанием \"w\"): изображение вписано в текущий вид."));
            }
        }
        if (kind == Kind::Picture) {
            rec.FileName = !LayerFolder.isEmpty() && file.contains(LayerFolder, Qt::CaseInsensitive)
                               ? QFileInfo(file).fileName()
                               : file;
            // Must come before the fitting, which needs the size. Its result is not looked at: a
            // picture not found goes on as 100 x 100.
            ReadPictureSize(rec);
            FitPictureToView(rec);
        } else {
            QFile f(file);
            if (!f.open(QIODevice::ReadOnly))
                continue;
            // At most the first 1048576 bytes of a registration file are read.
            const Parsed p = Parse(kind, file, f.read(1 << 20), LayerFolder);
            rec.FileName = p.PictureName;
            // The name is made relative to the layer folder: with the folder "/maps",
            // "/maps/a/x.bmp" loses its first 6 characters and becomes "a/x.bmp".
            if (kind != Kind::World && !LayerFolder.isEmpty() &&
                rec.FileName.startsWith(QDir(LayerFolder).path() + QLatin1Char('/'), Qt::CaseInsensitive))
                rec.FileName = rec.FileName.mid(QDir(LayerFolder).path().size() + 1);
            if (kind == Kind::World && file.contains(LayerFolder, Qt::CaseInsensitive))
                rec.FileName = QFileInfo(rec.FileName).fileName();
            // An Rtr file brings the picture's size itself, so the picture need not be opened; for
            // the other kinds it is read from the picture.
            if (kind == Kind::Rtr) {
                rec.Width = p.Width;
                rec.Height = p.Height;
            } else {
                ReadPictureSize(rec);
            }
            // The references are set after the size because WorldRefs computes them from Width and
            // Height; a world file's replace the parsed ones.
            rec.Refs = p.Refs;
            if (p.World)
                rec.Refs = WorldRefs(*p.World, rec.Width, rec.Height);
        }
        // The box has to be computed before the append, which writes it with the geometry and
        // widens the layer's boxes by it. A failure costs this one file.
        if (!CalcPictureBox(rec)) {
            Prompt::error(QStringLiteral("Не удалось определить положение изображения ") + rec.FileName +
                          QStringLiteral(": нет точек привязки с разными столбцами и строками !"));
            continue;
        }
        appended += AppendPictureRecord(rec) ? 1 : 0;
    }
    Redraw();
    return appended;
}

// Turns the map box into pixels, cuts it to the view and hands the matching source and target
// rectangles to the reader for the file's type.
void MapDocument::DrawPicture(Canvas& c, const QString& FileName, int RopCode, int Width, int Height,
                              const MapTypes::TMapBox& Box) {
    const QString path = PicturePath(FileName);
    // Map Y grows upwards and pixel Y downwards, so the upper left pixel comes from MinX with
    // MaxY.
    const QPoint a = MapToPixel(Box.MinX, Box.MaxY);
    const QPoint b = MapToPixel(Box.MaxX, Box.MinY);
    // A box that falls within one pixel column or row is not drawn, and LastCut keeps its earlier
    // value.
    if (a.x() == b.x() || a.y() == b.y())
        return;
    const PictureLayers::RasterCut k = PictureLayers::CutRaster(a.x(), a.y(), b.x(), b.y(), Width, Height,
                                                                View.PixelWidth, View.PixelHeight);
    // Stored before the visibility test, so a picture outside the view also leaves its cut here.
    LastCut = k;
    if (k.DstRight <= k.DstLeft || k.DstBottom <= k.DstTop)
        return;
    // Puts the canvas back to MM_HIMETRIC on every way out, including the early return for an
    // image that fails to load and an exception from a reader. The earlier mode is not saved:
    // callers get MM_HIMETRIC whatever they had set.
    struct Mode {
        Canvas& c;
        ~Mode() { c.setMapMode(Gdi::MM_HIMETRIC); }
    } mode{c};
    // The cut's target rectangle is in pixels, so the canvas must be in pixel units while it is
    // drawn.
    c.setMapMode(Gdi::MM_TEXT);
    switch (rasterOf(path)) {
    case Raster::Bmp:
        MapFunctions::DrawBmpFile(path, c, k.SrcLeft, k.SrcTop, k.SrcRight, k.SrcBottom, k.DstLeft, k.DstTop,
                                  k.DstRight, k.DstBottom, RopCode);
        break;
    case Raster::Tiff:
        ReadTIFF::DrawTIFF(path, c, k.SrcLeft, k.SrcTop, k.SrcRight, k.SrcBottom, k.DstLeft, k.DstTop,
                           k.DstRight, k.DstBottom, RopCode);
        break;
    case Raster::Jpeg: {
        // The copy in the cache, made the first time a drawing needs it.
        const QString copy = VlmFunctions::JpegCopyName(path);
        if (!QFileInfo::exists(copy) && QFileInfo::exists(path)) {
            int w = 0, h = 0;
            VlmFunctions::ConvertJpegToBmp(path, copy, w, h);
        }
        // Tested again because the conversion may not have left a file; without a copy nothing is
        // drawn.
        if (QFileInfo::exists(copy))
            MapFunctions::DrawBmpFile(copy, c, k.SrcLeft, k.SrcTop, k.SrcRight, k.SrcBottom, k.DstLeft,
                                      k.DstTop, k.DstRight, k.DstBottom, RopCode);
        break;
    }
    case Raster::Other: {
        QImage image;
        if (!image.load(path))
            return;
        // QRect counts its second corner as inside, while the cut's right and bottom lie just past
        // the end: SrcLeft 10 and SrcRight 20 give columns 10 to 19, ten wide.
        const QRect src(QPoint(k.SrcLeft, k.SrcTop), QPoint(k.SrcRight - 1, k.SrcBottom - 1));
        // This branch copies plainly; RopCode has an effect in the other three.
        c.stretchBlt(k.DstLeft, k.DstTop, k.DstRight - k.DstLeft, k.DstBottom - k.DstTop, image, src,
                     Gdi::SRCCOPY);
        break;
    }
    }
}
