/*
 * Turns the file chosen for an annotation into a Result: the picture's name and the points that
 * tie its pixels to the ground. ParseFile reads the bytes and Parse picks a reader by the file
 * name: world for world files, tab and rtr for the two text formats. The picture size comes
 * through a callback, so the parsing itself opens no picture. Malformed numbers in tab and rtr end
 * in a VlmError with file and line, while world reads its numbers leniently.
 */
#include "map/objects/NoteRegistration.h"

#include "common/VlmFunctionsText.h"
#include "platform/QuotedText.h"
#include "platform/VlmError.h"

#include <QFile>
#include <QFileInfo>
#include <QStringList>

namespace NoteRegistration {

namespace {
[[noreturn]] void lineError(const QString& file, int line, const QString& text) {
    throw VlmError(QStringLiteral("%1 не является правильным числом (%2, строка %3)")
                       .arg(quotedText(text), file)
                       .arg(line));
}

// A failed conversion is swallowed here so that it can be reported by lineError with the file and
// line; empty text takes the same way.
double decimal(const QString& file, int line, const QString& text) {
    const QString t = text.trimmed();
    try {
        if (!t.isEmpty())
            return VlmFunctions::StrToFloatLocal(t);
    } catch (const VlmError&) {
    }
    lineError(file, line, t);
}

int whole(const QString& file, int line, const QString& text) {
    bool ok = false;
    const int v = text.trimmed().toInt(&ok);
    if (!ok)
        lineError(file, line, text.trimmed());
    return v;
}

// Both CRLF and LF files work: "a\r\nb\r\n" gives two lines. Blank lines inside the text are kept,
// so the line numbers in messages stay true.
QStringList lines(const QByteArray& bytes) {
    QString text = QString::fromUtf8(bytes);
    text.remove(QLatin1Char('\r'));
    QStringList l = text.split(QLatin1Char('\n'));
    // The last line break ends the last line.
    if (!l.isEmpty() && l.back().isEmpty())
        l.removeLast();
    return l;
}

// The text after `from` up to the next `to` (the rest when there is none);
// `from` moves past it.
QString cut(const QString& s, qsizetype& from, QChar to) {
    // In "12,34" a cut at the comma from 0 returns "12" and leaves from at 3. With no delimiter
    // from ends at the text's length, so further cuts return empty text.
    const qsizetype end = s.indexOf(to, from);
    const QString part = s.mid(from, end < 0 ? -1 : end - from);
    from = end < 0 ? s.size() : end + 1;
    return part;
}

Result world(const QString& file, const QByteArray& bytes, const PictureSize& size) {
    QVector<double> a;
    for (const QString& l : lines(bytes))
        a << double(VlmFunctions::StrToFloatLenient(l, 0));
    Result r;
    // A world file has six numbers; with fewer the result stays empty.
    if (a.size() <= 5)
        return r;
    // Dropping the last letter gives the picture's name: "a.jpgw" becomes "a.jpg".
    const QString picture = file.left(file.size() - 1);
    const std::optional<QSize> s = size(picture);
    if (!s)
        throw VlmError(QStringLiteral("Не удалось прочитать размер изображения %1").arg(picture));
    r.Note = picture;
    r.ReplacePoints = true;
    // The file places the centre of the upper-left pixel; the points are the
    // picture's corners, half a pixel west and north of it.
    const double east = a[4] - a[0] / 2, north = a[5] - a[3] / 2;
    // Northing comes before easting. With steps 2 and -2, centre 101 and 199 and a picture of 100
    // by 50, east is 100 and north is 200. Pt1 is then (200, 100) at pixel (0, 0), and Pt2 is
    // (100, 300) at pixel (100, 50).
    r.Points << Point{QStringLiteral("Pt1"), north, east, 0, 0}
             << Point{QStringLiteral("Pt2"), s->height() * a[3] + north, s->width() * a[0] + east, s->width(),
                      s->height()};
    return r;
}

Result tab(const QString& file, const QByteArray& bytes) {
    Result r;
    int n = 0;
    for (const QString& l : lines(bytes)) {
        ++n;
        const qsizetype fileAt = l.indexOf(QLatin1String("  File \""));
        if (fileAt >= 0) {
            // Skips the eight characters of the marker and drops the last one, the closing quote.
            // An empty remainder has nothing to drop.
            r.Note = l.mid(fileAt + 8).chopped(l.mid(fileAt + 8).isEmpty() ? 0 : 1);
            r.ReplacePoints = true;
            // A file line starts a new picture, so points read before it are discarded.
            r.Points.clear();
            continue;
        }
        const qsizetype open = l.indexOf(QLatin1String("  ("));
        if (open < 0)
            continue;
        // (x,y) (column,row) Label "name"
        qsizetype at = open + 3;
        // For "  (10,20) (0,5) Label "Pt 1"" the cuts give x 10, y 20, column 0, row 5 and the
        // name Pt 1.
        const QString x = cut(l, at, QLatin1Char(','));
        const QString y = cut(l, at, QLatin1Char(')'));
        const qsizetype second = l.indexOf(QLatin1Char('('), at);
        // Without a second bracket the position goes to the end, so column and row come out empty
        // and are read as 0 below.
        at = second < 0 ? l.size() : second + 1;
        QString column = cut(l, at, QLatin1Char(','));
        QString row = cut(l, at, QLatin1Char(')'));
        const QString rest = l.mid(at);
        QString name = QStringLiteral("0");
        if (const qsizetype pt = rest.indexOf(QLatin1String("Pt ")); pt >= 0) {
            qsizetype from = pt;
            name = cut(rest, from, QLatin1Char('"'));
        }
        if (column.trimmed().isEmpty())
            column = QStringLiteral("0");
        if (row.trimmed().isEmpty())
            row = QStringLiteral("0");
        r.Points << Point{name, decimal(file, n, x.trimmed().isEmpty() ? QStringLiteral("0") : x),
                          decimal(file, n, y.trimmed().isEmpty() ? QStringLiteral("0") : y),
                          whole(file, n, column), whole(file, n, row)};
    }
    return r;
}

Result rtr(const QString& file, const QByteArray& bytes) {
    Result r;
    std::optional<int> height;
    int n = 0;
    for (const QString& l : lines(bytes)) {
        ++n;
        if (const qsizetype at = l.indexOf(QLatin1String("File Name")); at >= 0) {
            r.Note = l.mid(at + 10);
            r.ReplacePoints = true;
            r.Points.clear();
            continue;
        }
        // The first height found is kept. Coordinate lines before it are passed over, because
        // their rows cannot be converted without it.
        if (!height) {
            if (const qsizetype at = l.indexOf(QLatin1String("Height=")); at >= 0) {
                height = whole(file, n, l.mid(at + 7));
                continue;
            }
        }
        const qsizetype at = l.indexOf(QLatin1String("Coord="));
        if (at < 0 || !height)
            continue;
        // Splitting is on single spaces, so a doubled space gives an empty piece that is refused
        // as a number.
        const QStringList v = l.mid(at + 6).split(QLatin1Char(' '));
        if (v.size() < 4)
            lineError(file, n, l.mid(at + 6));
        const int column = whole(file, n, v[0]);
        const int row = whole(file, n, v[1]);
        const double e = decimal(file, n, v[2]);
        const double north = decimal(file, n, v[3]);
        // Rows are counted from the other edge, hence the subtraction. With Height=500, "Coord=10
        // 480 2000 3000" gives northing 3000, easting 2000, column 10 and row 20. Names follow the
        // list's size, so they restart at Pt 1 after a new file line.
        r.Points << Point{QStringLiteral("Pt %1").arg(r.Points.size() + 1), north, e, column, *height - row};
    }
    return r;
}
} // namespace

Result Parse(const QString& file, bool exists, const QByteArray& bytes, const PictureSize& size) {
    const QString upper = file.toUpper();
    // A name with no file behind it is not parsed, whatever its ending; it becomes the note as it
    // stands.
    if (exists) {
        for (const char* ending : {".BMPW", ".JPGW", ".JPEGW", ".TIFW", ".TIFFW"})
            if (upper.contains(QLatin1String(ending)))
                return world(file, bytes, size);
        if (upper.contains(QLatin1String(".TAB")))
            return tab(file, bytes);
        if (upper.contains(QLatin1String(".RTR")))
            return rtr(file, bytes);
    }
    Result r;
    r.Note = file;
    return r;
}

Result ParseFile(const QString& file, const PictureSize& size) {
    QFile f(file);
    const bool exists = QFileInfo(file).isFile();
    QByteArray bytes;
    // A missing file is accepted and passed on as such, but one that exists and cannot be opened
    // is an error.
    if (exists) {
        if (!f.open(QIODevice::ReadOnly))
            throw VlmError(QStringLiteral("Не удалось открыть файл %1").arg(file));
        bytes = f.readAll();
    }
    return Parse(file, exists, bytes, size);
}

} // namespace NoteRegistration
