/*
 * Does the annotation card's work that needs no window: naming styles, checking the note,
 * exporting a picture layer, measuring pictures and storing a registration. ExportPicture gathers
 * the row and its points into one record, appends it to copies of template files and moves the
 * copies into place. ApplyRegistration takes the result of a parsed registration file and writes
 * it to the annotation and its points within one transaction. Both walk or change the caller's
 * points dataset, so its cursor matters.
 */
#include "map/objects/NoteCardData.h"

#include "common/MapFunctionsBmp.h"
#include "common/ReadTIFF.h"
#include "common/ShapeFile.h"
#include "map/document/PictureRegistration.h"
#include "platform/VlmError.h"
#include "platform/dataset/Dataset.h"
#include "platform/dataset/DatasetField.h"
#include "platform/sql/Transaction.h"
#include "platform/system/AppPaths.h"
#include "platform/system/DbaseTable.h"
#include "shell/StartData.h"

#include <QDate>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QTemporaryDir>

using namespace Qt::StringLiterals;

namespace NoteCardData {

QString PointStyleName(int style) {
    static const char* const names[] = {"круг с заливкой",     "круг без заливки",    "круг с точкой",
                                        "квадрат с заливкой",  "квадрат без заливки", "квадрат с точкой",
                                        "малый прямоугольник", "прямоугольник"};
    // The range test keeps the index within the eight names: 7 gives the last one, while 8 or -1
    // falls back to index 0.
    return QString::fromUtf8(names[style >= 1 && style <= 7 ? style : 0]);
}

QString ArrowName(int arrow) {
    static const char* const names[] = {
        "без указателя", "сплошная 20°", "стрелка 20°",         "сплошная 30°",  "стрелка 30°",
        "сплошная 45°",  "стрелка 45°",  "двойная стрелка 45°", "линия под 90°", "обратная стрелка 45°"};
    return QString::fromUtf8(names[arrow >= 1 && arrow <= 9 ? arrow : 0]);
}

QString FillName(int brushStyle) {
    const TVlmSymbols& s = StartData().Symbols;
    // A style stored in a row may lie outside the loaded library, so the index is checked before
    // use.
    if (brushStyle < 0 || brushStyle >= s.Symbols.size())
        return QString();
    return s.Symbols[brushStyle].Name.left(50);
}

QString BlankNoteMessage() {
    return u"Прежде чем сохранить необходимо заполнить поле \"Условное обозначение\" !"_s;
}

bool NoteBlank(const Dataset& note) {
    return note.fieldByName(QStringLiteral("Note")).AsString().trimmed().isEmpty();
}

void ExportPicture(const Dataset& note, Dataset& points, const QString& folder) {
    // Reads a column of the annotation's current row as a float; the four bounds below use it.
    const auto value = [&note](const char* name) {
        return note.fieldByName(QString::fromLatin1(name)).AsFloat();
    };
    TPictureRecord rec;
    rec.MinX = value("XMin");
    rec.MinY = value("YMin");
    rec.MaxX = value("XMax");
    rec.MaxY = value("YMax");
    rec.FileName = note.fieldByName(QStringLiteral("Note")).AsString().left(200);
    rec.Width = note.fieldByName(QStringLiteral("Width")).AsInteger();
    rec.Height = note.fieldByName(QStringLiteral("Height")).AsInteger();
    // The loop below moves the cursor of a dataset the caller also uses, so its position is kept
    // and put back afterwards.
    const int keep = points.recNo();
    for (points.first(); !points.eof(); points.next())
        rec.Refs.append({points.fieldByName(QStringLiteral("Y")).AsFloat(),
                         points.fieldByName(QStringLiteral("X")).AsFloat(),
                         points.fieldByName(QStringLiteral("Xpt")).AsInteger(),
                         points.fieldByName(QStringLiteral("Ypt")).AsInteger()});
    if (keep > 0)
        points.setRecNo(keep);

    // Written aside first, then put in place.
    QTemporaryDir aside(QDir(folder).filePath(QStringLiteral("proba-XXXXXX")));
    // The temporary folder lies inside the target folder, so the final renames stay on one file
    // system. Its destructor removes whatever is left in it, also when an exception ends the
    // export.
    if (!aside.isValid())
        throw VlmError(u"Не удалось создать файл в папке %1"_s.arg(folder));
    const QStringList suffixes = {QStringLiteral(".shp"), QStringLiteral(".shx"), QStringLiteral(".dbf")};
    for (const QString& sfx : suffixes) {
        const QString from = AppPaths::locate(QStringLiteral("Default/image") + sfx);
        // The template is checked separately so that the message names the missing file instead of
        // reporting a failed copy.
        if (!QFileInfo(from).isFile())
            throw VlmError(u"Не найден файл шаблона - "_s + from);
        if (!QFile::copy(from, aside.filePath(QStringLiteral("proba") + sfx)))
            throw VlmError(
                u"Не удалось записать файл %1"_s.arg(aside.filePath(QStringLiteral("proba") + sfx)));
        // QFile::copy carries the permissions over, so a read-only template would give a copy that
        // cannot be appended to.
        QFile(aside.filePath(QStringLiteral("proba") + sfx))
            .setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    }
    const QString shp = aside.filePath(QStringLiteral("proba.shp"));
    const QString shx = aside.filePath(QStringLiteral("proba.shx"));
    {
        // The block ends the table's life before the files are renamed.
        DbaseEditor table(aside.filePath(QStringLiteral("proba.dbf")));
        // Counted before the append, so that ID becomes the new row's number: a template with 0
        // rows gives ID 1.
        const quint32 rows = table.RecordCount();
        const quint32 row = table.AppendRecord();
        // A negative index means the template lacks the column; it is then left out instead of
        // failing the export. DATEEDIT is treated the same way.
        if (const int id = table.FieldIndex(QStringLiteral("ID")); id >= 0)
            table.SetValue(row, id, QString::number(rows + 1));
        if (const int date = table.FieldIndex(QStringLiteral("DATEEDIT")); date >= 0)
            table.SetDate(row, date, QDate::currentDate());
        // The shape record goes to the .shp and .shx while the attribute row goes to the .dbf.
        // Both must be added, since a shapefile matches them by position.
        ShapeWriter::AppendRecord(shp, shx, rec.Bytes(), rec.Box());
        table.Save();
    }
    ShapeWriter::Box box;
    box.Set = true;
    box.MinX = rec.MinX;
    box.MinY = rec.MinY;
    box.MaxX = rec.MaxX;
    box.MaxY = rec.MaxY;
    // The headers get the picture's own bounds, taken from the XMin to YMax columns.
    ShapeWriter::RefreshHeaders(shp, shx, box);
    for (const QString& sfx : suffixes) {
        const QString target = QDir(folder).filePath(QStringLiteral("proba") + sfx);
        // QFile::rename does not overwrite an existing file, so the old one has to go first.
        QFile::remove(target);
        if (!QFile::rename(aside.filePath(QStringLiteral("proba") + sfx), target))
            throw VlmError(u"Не удалось записать файл %1"_s.arg(target));
    }
}

std::optional<QSize> ReadPictureSize(const QString& file) {
    const QString lower = file.toLower();
    int w = 0, h = 0;
    // The type is judged by the name alone, in lower case, and ".tif" covers ".tiff" too. A size
    // counts only when both sides are above zero.
    if (lower.contains(QLatin1String(".bmp"))) {
        if (MapFunctions::GetBmpFileSize(file, w, h) && w > 0 && h > 0)
            return QSize(w, h);
        return std::nullopt;
    }
    if (lower.contains(QLatin1String(".tif"))) {
        if (ReadTIFF::GetTIFFSize(file, w, h) && w > 0 && h > 0)
            return QSize(w, h);
        return std::nullopt;
    }
    QImageReader reader(file);
    // Asks the reader for the size without decoding the whole picture; an unsupported format
    // yields an invalid size.
    const QSize s = reader.size();
    if (!s.isValid() || s.isEmpty())
        return std::nullopt;
    return s;
}

void ApplyRegistration(const NoteRegistration::Result& r, Dataset& note, Dataset& points,
                       DbConnection& connection) {
    // A result with nothing in it leaves the annotation unposted and its points as they are.
    if (!r.Note && !r.ReplacePoints && r.Points.isEmpty())
        return;
    try {
        Transaction t(connection);
        if (note.state() != Dataset::State::Edit && note.state() != Dataset::State::Insert)
            note.edit();
        if (r.Note)
            note.fieldByName(QStringLiteral("Note")).setValue(*r.Note);
        // The annotation is posted before its points, so that the key read next belongs to a
        // stored row and the points can refer to it.
        note.post();
        const QVariant key = note.fieldByName(QStringLiteral("ID_Note")).Value();
        if (!points.isActive())
            points.open();
        // Deletes every row the dataset currently holds, so points must be limited to this
        // annotation. Going back to the first row each time avoids depending on where the cursor
        // lands after a deletion. Without ReplacePoints the new points join the existing ones.
        if (r.ReplacePoints)
            while (!points.isEmpty()) {
                points.first();
                points.deleteRecord();
            }
        for (const NoteRegistration::Point& p : r.Points) {
            points.append();
            // The new row is numbered after the last one by the points' own rule.
            if (points.fieldByName(QStringLiteral("ID_Note")).IsNull())
                points.fieldByName(QStringLiteral("ID_Note")).setValue(key);
            points.fieldByName(QStringLiteral("Name")).setValue(p.Name);
            points.fieldByName(QStringLiteral("X")).setValue(p.X);
            points.fieldByName(QStringLiteral("Y")).setValue(p.Y);
            points.fieldByName(QStringLiteral("Xpt")).setValue(p.Xpt);
            points.fieldByName(QStringLiteral("Ypt")).setValue(p.Ypt);
            points.post();
        }
        t.commit();
    } catch (...) {
        // A half-filled point is cancelled before the refresh, which then rereads the points as
        // stored. The exception goes on to the caller.
        if (points.state() == Dataset::State::Insert || points.state() == Dataset::State::Edit)
            points.cancel();
        points.refresh();
        throw;
    }
}

} // namespace NoteCardData
