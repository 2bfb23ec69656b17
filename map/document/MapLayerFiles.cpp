// The shapefile layers of the map document: reading a layer's index and one
// object's geometry, writing an attribute, and the three writers (coordinates
// back in place, the drawn object appended, the selected objects removed).
#include "map/document/MapDocument.h"

#include "common/ShapeFile.h"
#include "map/document/PictureRegistration.h"
#include "platform/VlmError.h"
#include "platform/system/DbaseTable.h"

#include <QDate>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>

namespace {
// Shape types 5, 15 and 25 are the shapefile format's polygon, polygon with Z and polygon with M.
// ReadLayerIndex uses this to tell areas from lines, AppendNewObject to decide whether a ring must
// be closed.
bool isPolygonType(int32_t t) {
    return t == 5 || t == 15 || t == 25;
}

// The picture's entries of a picture record's content.
QVector<TPictureRef> pictureRefs(const QByteArray& content) {
    // The count at byte 277 is not trusted over the data: reading stops at the first entry that
    // would run past the content, so a cut record gives fewer references than it announces.
    // Content shorter than the head gives none.
    QVector<TPictureRef> refs;
    if (content.size() < ShapeFile::ImageHeadSize)
        return refs;
    int32_t count = 0;
    std::memcpy(&count, content.constData() + 277, 4);
    for (int32_t i = 0; i < count; ++i) {
        const qsizetype at = ShapeFile::ImageHeadSize + qsizetype(ShapeFile::ImageEntrySize) * i;
        if (at + ShapeFile::ImageEntrySize > content.size())
            break;
        TPictureRef r;
        r.X = ShapeFile::GetDouble(content, at);
        r.Y = ShapeFile::GetDouble(content, at + 8);
        std::memcpy(&r.Column, content.constData() + at + 16, 4);
        std::memcpy(&r.Row, content.constData() + at + 20, 4);
        refs.append(r);
    }
    return refs;
}

// Units differ between the two index fields: ShxOffset counts 16-bit words, ContentLength counts
// bytes. Offset 50 is byte 100, and the content starts after the record header there. The offset
// is widened to 64 bits before doubling, so large offsets do not overflow. A short read throws
// instead of returning part of a record.
QByteArray recordContent(const QString& shp, const MapTypes::TMapObject& o) {
    QFile f(shp);
    if (!f.open(QIODevice::ReadOnly) || !f.seek(qint64(o.ShxOffset) * 2 + ShapeFile::RecordHeaderSize))
        throw VlmError(QStringLiteral("Не удалось открыть файл %1").arg(shp));
    const QByteArray c = f.read(o.ContentLength);
    if (c.size() != o.ContentLength)
        throw VlmError(QStringLiteral("Файл %1: запись повреждена (ошибка чтения)").arg(shp));
    return c;
}
} // namespace

// Rebuilds the layer's object list, block boxes, type and extent from the .shx and .shp files.
// False means a bad layer number or a missing file, with the model untouched. With AfterWrite the
// box found here also goes into the file headers, so writers call it after changing records.
bool MapDocument::ReadLayerIndex(int Layer, bool AfterWrite) {
    if (Layer < 0 || Layer >= View.Project.Layers.size())
        return false;
    MapTypes::TMapLayer& l = View.Project.Layers[Layer];
    const ShapeFile::LayerFiles files = ShapeFile::LayerFileNames(l.FileName, LayerFolder);
    if (!QFileInfo(files.Shp).isFile() || !QFileInfo(files.Shx).isFile())
        return false;
    const QVector<ShapeFile::IndexEntry> index = ShapeFile::ReadIndexEntries(files.Shx);
    // The layer's box and one per block of objects; a coordinate of 0 is a
    // value like any other, and a box without objects stays at zeros.
    ShapeWriter::Box trueBox;
    // Object i belongs to block i / BlockSize. The extra one keeps the list from being empty; when
    // the object count is an exact multiple of BlockSize, the last box has no objects and stays at
    // zeros.
    QVector<ShapeWriter::Box> blockBoxes(index.size() / BlockSize + 1);
    int32_t shapeType = 0;
    {
        // The inner scope releases the reader and its mapping before RefreshHeaders touches the
        // same file. The file object is declared first because it must outlive the reader using
        // it.
        QFile file;
        const std::unique_ptr<ShapeReader> reader = ShapeFile::OpenMapped(files.Shp, file);
        ShapeReader& shp = *reader;
        shp.Decode = Decode;
        shapeType = shp.ShapeType();
        const bool heads = shp.RecordKind() != ShapeFile::Kind::Other;
        for (qsizetype i = 0; heads && i < index.size(); ++i) {
            const ShapeFile::IndexEntry& o = index[i];
            // A skipped record adds nothing to the boxes but still keeps its place in the index,
            // so the numbers of the objects after it do not shift.
            if (o.ContentLength <= 8) // a null record
                continue;
            const MapTypes::TMapBox b = shp.ReadHead(int(i + 1), o.Offset, o.ContentLength).Box;
            blockBoxes[i / BlockSize].Widen(ShapeWriter::Box::Of(b));
            trueBox.Widen(ShapeWriter::Box::Of(b));
        }
    }
    // Everything read: the model changes only now.
    l.Objects.resize(index.size());
    // Only the offset and length are replaced. The resize keeps whatever else the surviving
    // objects hold, such as Shape and Changed, so a caller whose records have moved must clear the
    // list first, as DeleteSelectedObjects does.
    for (qsizetype i = 0; i < index.size(); ++i) {
        l.Objects[i].ShxOffset = index[i].Offset;
        l.Objects[i].ContentLength = index[i].ContentLength;
    }
    QVector<MapTypes::TMapBox> blocks(blockBoxes.size());
    for (qsizetype i = 0; i < blockBoxes.size(); ++i)
        blocks[i] = blockBoxes[i].Plain();
    l.BlockBoxes = blocks;
    const MapTypes::TMapBox box = trueBox.Plain();
    switch (ShapeFile::KindOf(shapeType)) {
    case ShapeFile::Kind::Point:
        l.ObjType = 1;
        break;
    case ShapeFile::Kind::Poly:
        l.ObjType = isPolygonType(shapeType) ? 3 : 2;
        break;
    case ShapeFile::Kind::Image:
        l.ObjType = 6;
        break;
    // An unsupported type leaves ObjType as it was; its records were not read above, so the
    // layer's box is all zeros.
    case ShapeFile::Kind::Other:
        break;
    }
    l.ShapeType = shapeType;
    l.MtMin = MapTypes::TMapPoint{box.MinX, box.MinY, 0};
    l.MtMax = MapTypes::TMapPoint{box.MaxX, box.MaxY, 0};
    l.Center =
        MapTypes::TMapPoint{box.MinX + (box.MaxX - box.MinX) / 2, box.MinY + (box.MaxY - box.MinY) / 2, 0};
    if (AfterWrite)
        ShapeWriter::RefreshHeaders(files.Shp, files.Shx, trueBox);
    return true;
}

// Shape is reset first, so each early return leaves an empty object, not the previous one's
// geometry. A null record or an unsupported type returns with only ShapeType filled in.
void MapDocument::ReadObjectGeometry(int Layer, int Index, MapTypes::TShpObject& Shape) {
    Shape = MapTypes::TShpObject();
    if (Layer < 0 || Layer >= View.Project.Layers.size())
        return;
    const MapTypes::TMapLayer& l = View.Project.Layers[Layer];
    const QString path = ShapeFile::LayerFileNames(l.FileName, LayerFolder).Shp;
    if (Index < 0 || Index >= l.Objects.size() || !QFileInfo(path).isFile())
        return;
    const MapTypes::TMapObject& o = l.Objects[Index];
    ShapeReader shp(path);
    shp.Decode = Decode;
    Shape.ShapeType = shp.ShapeType();
    if (o.ContentLength <= 8 || shp.RecordKind() == ShapeFile::Kind::Other)
        return;
    // Selects the record as well as reading its box: ReadParts below takes no record number and
    // relies on this call. Record numbers start at 1, object indices at 0.
    const ShapeReader::Head h = shp.ReadHead(Index + 1, o.ShxOffset, o.ContentLength);
    Shape.MinX = h.Box.MinX, Shape.MinY = h.Box.MinY, Shape.MaxX = h.Box.MaxX, Shape.MaxY = h.Box.MaxY;
    switch (shp.RecordKind()) {
    case ShapeFile::Kind::Point: {
        MapTypes::TShpParts part;
        part.Points.append(MapTypes::TShpPoint{h.X, h.Y, 0, {}});
        Shape.Parts.append(part);
        break;
    }
    case ShapeFile::Kind::Poly: {
        QVector<int32_t> starts;
        QVector<MapTypes::TMapPoint> points;
        shp.ReadParts(starts, points);
        for (qsizetype k = 0; k < starts.size(); ++k) {
            // A part runs up to the start of the next one, the last part to the end of the points.
            // Starts {0, 5} with 12 points give points 0 to 4 and 5 to 11.
            const qsizetype end = k + 1 < starts.size() ? starts[k + 1] : points.size();
            MapTypes::TShpParts part;
            for (qsizetype i = starts[k]; i < end; ++i)
                part.Points.append(MapTypes::TShpPoint{points[i].X, points[i].Y, 0, {}});
            Shape.Parts.append(part);
        }
        break;
    }
    case ShapeFile::Kind::Image: {
        Shape.ImageValue1 = h.ImageWidth;
        Shape.ImageValue2 = h.ImageHeight;
        // The reader is done with the file here; recordContent opens it again on its own to get
        // the raw bytes.
        shp.Close();
        MapTypes::TShpParts part;
        // The picture's column and row travel in Z and the first spare value of the point.
        // WriteObjectGeometry takes them back from the same places, so the two must change
        // together.
        for (const TPictureRef& r : pictureRefs(recordContent(path, o)))
            part.Points.append(MapTypes::TShpPoint{r.X, r.Y, double(r.Column), {double(r.Row), 0, 0}});
        Shape.Parts.append(part);
        break;
    }
    case ShapeFile::Kind::Other:
        break;
    }
}

// Writes one field of the object's table row: object 0 is row 1. A missing table, field or row is
// passed over silently, which lets WriteObjectGeometry stamp DATEEDIT without checking that the
// layer has such a field.
void MapDocument::SetObjectAttribute(int Layer, int Index, const QVariant& Value, const QString& FieldName) {
    if (Layer < 0 || Layer >= View.Project.Layers.size() || Index < 0)
        return;
    const QString path = ShapeFile::LayerFileNames(View.Project.Layers[Layer].FileName, LayerFolder).Dbf;
    if (!QFileInfo(path).isFile())
        return;
    DbaseEditor table(path);
    const int field = table.FieldIndex(FieldName);
    const quint32 row = quint32(Index) + 1;
    if (field < 0 || row > table.RecordCount())
        return;
    // Dates go through SetDate, other values as text. The table is saved only when the cell really
    // changed.
    const bool changed = Value.typeId() == QMetaType::QDate ? table.SetDate(row, field, Value.toDate())
                                                            : table.SetValue(row, field, Value.toString());
    if (changed)
        table.Save();
}

// Writes an edited object over its old record, leaving its place and length in the file alone.
// Returns false without writing unless the object is marked Changed and its layer is Edited with a
// MapType of at most 1.
bool MapDocument::WriteObjectGeometry(int Layer, int Index) {
    if (Layer < 0 || Layer >= View.Project.Layers.size())
        return false;
    MapTypes::TMapLayer& l = View.Project.Layers[Layer];
    const QString path = ShapeFile::LayerFileNames(l.FileName, LayerFolder).Shp;
    if (Index < 0 || Index >= l.Objects.size() || !QFileInfo(path).isFile() || !l.Objects[Index].Changed ||
        l.MapType > 1 || !l.Edited)
        return false;
    MapTypes::TMapObject& o = l.Objects[Index];
    MapTypes::TShpObject& s = o.Shape;
    int32_t shapeType = 0;
    {
        ShapeReader shp(path);
        shapeType = shp.ShapeType();
    }
    switch (ShapeFile::KindOf(shapeType)) {
    case ShapeFile::Kind::Point:
    case ShapeFile::Kind::Poly: {
        QVector<QVector<MapTypes::TMapPoint>> parts;
        for (const MapTypes::TShpParts& part : s.Parts) {
            QVector<MapTypes::TMapPoint> points;
            for (const MapTypes::TShpPoint& p : part.Points)
                points.append(MapTypes::TMapPoint{p.X, p.Y, 0});
            parts.append(points);
        }
        // The record keeps the true box of its points, 0 included.
        ShapeWriter::Box box;
        for (const auto& part : parts)
            for (const MapTypes::TMapPoint& p : part)
                box.Widen(p.X, p.Y);
        // With no points there is nothing to measure, so the box the object already carries is
        // used.
        if (!box.Set)
            box = ShapeWriter::Box::Of(MapTypes::TMapBox{s.MinX, s.MinY, s.MaxX, s.MaxY});
        ShapeWriter::WriteBack(path, Index + 1, o.ShxOffset, o.ContentLength, box.Plain(), parts);
        break;
    }
    case ShapeFile::Kind::Image: {
        // The record's present bytes are the base: only the reference entries and the box are
        // overwritten, the rest of the picture's content is kept.
        QByteArray content = recordContent(path, o);
        TPictureRecord rec;
        rec.Width = s.ImageValue1;
        rec.Height = s.ImageValue2;
        rec.Refs = pictureRefs(content);
        const QVector<MapTypes::TShpPoint> entries =
            s.Parts.isEmpty() ? QVector<MapTypes::TShpPoint>() : s.Parts.first().Points;
        // The entries sit at fixed places in a record that cannot grow or shrink, so the count
        // must match the file's. This check and the one for finite coordinates throw before
        // anything is written.
        if (entries.size() != rec.Refs.size())
            throw VlmError(QStringLiteral("Файл %1: запись %2 не записана (точек привязки %3 вместо %4)")
                               .arg(path)
                               .arg(Index + 1)
                               .arg(entries.size())
                               .arg(rec.Refs.size()));
        for (qsizetype i = 0; i < entries.size(); ++i) {
            const MapTypes::TShpPoint& e = entries[i];
            if (!std::isfinite(e.X) || !std::isfinite(e.Y))
                throw VlmError(QStringLiteral("Файл %1: координата не является числом").arg(path));
            rec.Refs[i] = TPictureRef{e.X, e.Y, int32_t(e.Z), int32_t(e.Spare[0])};
            const qsizetype at = ShapeFile::ImageHeadSize + qsizetype(ShapeFile::ImageEntrySize) * i;
            ShapeFile::PutDouble(content, at, e.X);
            ShapeFile::PutDouble(content, at + 8, e.Y);
            ShapeFile::PutLE32(content, at + 16, rec.Refs[i].Column);
            ShapeFile::PutLE32(content, at + 20, rec.Refs[i].Row);
        }
        // The box takes bytes 4 to 35, four doubles after the shape type. When no box can be
        // calculated, the old one stays in both the record and the object.
        if (PictureRegistration::CalcPictureBox(rec)) {
            ShapeFile::PutDouble(content, 4, rec.MinX);
            ShapeFile::PutDouble(content, 12, rec.MinY);
            ShapeFile::PutDouble(content, 20, rec.MaxX);
            ShapeFile::PutDouble(content, 28, rec.MaxY);
            s.MinX = rec.MinX, s.MinY = rec.MinY, s.MaxX = rec.MaxX, s.MaxY = rec.MaxY;
        }
        ShapeWriter::WriteBackContent(path, Index + 1, o.ShxOffset, o.ContentLength, content);
        break;
    }
    case ShapeFile::Kind::Other:
        break;
    }
    SetObjectAttribute(Layer, Index, QDate::currentDate(), QStringLiteral("DATEEDIT"));
    // Moved points can change the block and layer boxes in either direction, so they are measured
    // again from the file and the headers follow.
    ReadLayerIndex(Layer, true);
    return true;
}

// Adds the drawn object to the active layer as a new last record with its table row, then extends
// the boxes in memory without rereading the file, and makes the new object the sole selection.
bool MapDocument::AppendNewObject() {
    const int active = ActiveLayer();
    if (active < 0 || !ActiveEditable())
        return false;
    MapTypes::TMapLayer& l = View.Project.Layers[active];
    const ShapeFile::LayerFiles files = ShapeFile::LayerFileNames(l.FileName, LayerFolder);
    MapTypes::TNewObject& drawn = View.NewObject;
    if (!files.AllExist() || drawn.Points.isEmpty())
        return false;
    int32_t shapeType = 0;
    bool coded = false;
    {
        ShapeReader shp(files.Shp);
        shapeType = shp.ShapeType();
        coded = shp.Coded();
    }
    const ShapeFile::Kind kind = ShapeFile::KindOf(shapeType);
    // Of the polygon types, 15 is refused here, although isPolygonType accepts it; picture and
    // unknown layers are refused too.
    if (shapeType == 15 || (kind != ShapeFile::Kind::Point && kind != ShapeFile::Kind::Poly))
        return false;
    // The object's box.
    ShapeWriter::Box objectBox;
    for (const MapTypes::TNewPoint& p : drawn.Points)
        objectBox.Widen(p.X, p.Y);
    const MapTypes::TMapBox box = objectBox.Plain();
    // A polygon's ring must end on its first vertex: A, B, C becomes A, B, C, A. The closing
    // vertex goes into View.NewObject itself, and an already closed ring is left alone. The box
    // above needs no update, since no new position is added.
    if (isPolygonType(shapeType)) {
        const MapTypes::TNewPoint first = drawn.Points.first(), last = drawn.Points.last();
        if (last.X != first.X || last.Y != first.Y)
            drawn.Points.append(first);
    }
    QVector<MapTypes::TMapPoint> points;
    if (kind == ShapeFile::Kind::Point) {
        // The smallest X and Y of the vertices, 0 included.
        ShapeWriter::Box all;
        for (const MapTypes::TNewPoint& p : drawn.Points)
            all.Widen(p.X, p.Y);
        // A point layer stores one point however many vertices were drawn: (3, 7) and (5, 2) give
        // (3, 2).
        points.append(MapTypes::TMapPoint{all.MinX, all.MinY, 0});
    } else {
        for (const MapTypes::TNewPoint& p : drawn.Points)
            points.append(MapTypes::TMapPoint{p.X, p.Y, 0});
    }
    const QByteArray content = ShapeWriter::RecordContent(shapeType, {0}, points, coded);
    ShapeWriter::Box recordBox;
    for (const MapTypes::TMapPoint& p : points)
        recordBox.Widen(p.X, p.Y);

    // The row is made first in memory, so that a table that cannot take it
    // leaves the geometry as it was.
    DbaseEditor table(files.Dbf);
    const quint32 rowsBefore = table.RecordCount();
    const quint32 row = table.AppendRecord();
    const int id = table.FieldIndex(QStringLiteral("ID"));
    // The ID equals the new row's number: a table of 10 rows gives 11.
    if (id >= 0)
        table.SetValue(row, id, QString::number(rowsBefore + 1));
    const int date = table.FieldIndex(QStringLiteral("DATEEDIT"));
    if (date >= 0)
        table.SetDate(row, date, QDate::currentDate());
    const int32_t offset = ShapeWriter::AppendRecord(files.Shp, files.Shx, content, recordBox.Plain(), true);
    table.Save();

    const int n = int(l.Objects.size());
    MapTypes::TMapObject o;
    o.ShxOffset = offset;
    o.ContentLength = int32_t(content.size());
    l.Objects.append(o);
    // The layer's box takes the object in; a layer that was empty takes its box.
    ShapeWriter::Box layerBox = objectBox;
    // An empty layer's corners are zeros, not a real extent; merging them would stretch the box to
    // the origin.
    if (n > 0)
        layerBox.Widen(ShapeWriter::Box::Of(MapTypes::TMapBox{l.MtMin.X, l.MtMin.Y, l.MtMax.X, l.MtMax.Y}));
    l.MtMin = MapTypes::TMapPoint{layerBox.MinX, layerBox.MinY, 0};
    l.MtMax = MapTypes::TMapPoint{layerBox.MaxX, layerBox.MaxY, 0};
    const int block = n / BlockSize;
    if (l.BlockBoxes.size() <= block)
        l.BlockBoxes.resize(block + 1);
    // Its block's box likewise: the first object of a block gives it its box.
    ShapeWriter::Box blockBox = objectBox;
    // At a multiple of BlockSize the object opens a new block, whose box may exist already as the
    // zero-filled spare from ReadLayerIndex. It is replaced, not merged, for the same reason.
    if (n % BlockSize != 0)
        blockBox.Widen(ShapeWriter::Box::Of(l.BlockBoxes[block]));
    l.BlockBoxes[block] = blockBox.Plain();

    View.ResetExtents();
    Selection.clear();
    TMapSelItem item;
    item.Layer = active;
    item.Object = n;
    item.Selected = 1;
    item.MinX = box.MinX, item.MinY = box.MinY, item.MaxX = box.MaxX, item.MaxY = box.MaxY;
    // The item must be in the extents before CalcFullExtent runs.
    View.Extents.Items.append(item);
    Selection.append(item);
    View.CalcFullExtent();
    return true;
}

// Removes the selected objects of the active layer from its files. Selected items of other layers
// or with an index outside the object list are ignored; with none left, nothing is touched.
bool MapDocument::DeleteSelectedObjects() {
    const int active = ActiveLayer();
    if (active < 0 || !ActiveEditable())
        return false;
    MapTypes::TMapLayer& l = View.Project.Layers[active];
    const ShapeFile::LayerFiles files = ShapeFile::LayerFileNames(l.FileName, LayerFolder);
    QVector<int> indices;
    for (const TMapSelItem& it : Selection)
        if (it.Layer == active && it.Object >= 0 && it.Object < l.Objects.size())
            indices.append(it.Object);
    if (indices.isEmpty() || !files.AllExist())
        return false;
    if (!ShapeWriter::RemoveRecords(files, indices))
        return false;
    // The objects after a removed one moved: nothing of the old entries holds.
    l.Objects.clear();
    ReadLayerIndex(active, true);
    // Extents and selection refer to objects by index, and removal renumbers them: with object 3
    // gone, the former 4 becomes 3. Kept entries would point at the wrong objects.
    View.ResetExtents();
    Selection.clear();
    Redraw();
    return true;
}
