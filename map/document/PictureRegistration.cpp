/*
 * Turns the text of picture registration files into a picture name, pixel size and reference
 * entries, and a picture record into its map box and file bytes. KindOf picks the parser from the
 * file's name, and Parse then reads the bytes that its caller has already loaded. A world file
 * yields just four numbers, which WorldRefs makes into two corner entries once the picture's pixel
 * size is known; the other two registration formats give their entries directly. CalcPictureBox
 * works from a record's entries, Width and Height, and Bytes writes the box as it stands, so the
 * box has to be computed first. No state is kept between calls, but matching a picture to its
 * world file looks into the folder on disk.
 */
#include "map/document/PictureRegistration.h"

#include "common/ShapeFile.h"
#include "platform/system/CodePage.h"

#include <QDir>
#include <QFileInfo>
#include <QList>
#include <QStringDecoder>
#include <QtEndian>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

// A number with "." or "," before the fraction; none for another text.
std::optional<double> number(QString t) {
    t = t.trimmed();
    t.replace(QLatin1Char(','), QLatin1Char('.'));
    bool ok = false;
    const double v = t.toDouble(&ok);
    if (!ok || !std::isfinite(v))
        return std::nullopt;
    return v;
}

int32_t pixel(const QString& t) {
    const std::optional<double> v = number(t);
    // The limit lies below the int32_t maximum of 2147483647, so the cast below cannot overflow.
    // Text that is no number gives 0 as well, so a caller cannot tell it from a real 0.
    if (!v || std::abs(*v) > 2e9)
        return 0;
    return int32_t(std::llround(*v));
}

// The lines of a text file, Windows-1251 unless it is valid UTF-8.
QStringList lines(const QByteArray& bytes) {
    // Stateless makes a multi-byte sequence cut off at the end of the data count as an error,
    // instead of being held back for a next call.
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = utf8.decode(bytes);
    if (utf8.hasError())
        text = CodePage::fromCp1251(bytes);
    // The pairs go first: replacing "\r" alone first would turn each "\r\n" into two line ends.
    text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    return text.split(QLatin1Char('\n'));
}

// A bare name lies in the registration file's folder, unless that file lies
// in the layer folder (which relative names resolve against).
QString placed(const QString& name, const QString& file, const QString& layerFolder) {
    if (name.isEmpty() || name.contains(QLatin1Char('\\')) || name.contains(QLatin1Char('/')))
        return name;
    // This looks for the folder's text anywhere in the path. The empty case is tested first
    // because every string contains the empty string.
    if (!layerFolder.isEmpty() && file.contains(layerFolder, Qt::CaseInsensitive))
        return name;
    return QDir(QFileInfo(file).path()).filePath(name);
}
} // namespace

QByteArray TPictureRecord::Bytes() const {
    // Zero-filled, so the gaps between the fields and the rest of a short name need no writing.
    // Two entries give 282 + 2 * 24 = 330 bytes.
    QByteArray b(HeadSize + RefSize * Refs.size(), '\0');
    ShapeFile::PutLE32(b, 0, ShapeType);
    ShapeFile::PutDouble(b, 4, MinX);
    ShapeFile::PutDouble(b, 12, MinY);
    ShapeFile::PutDouble(b, 20, MaxX);
    ShapeFile::PutDouble(b, 28, MaxY);
    // Cut after the conversion, so the limit counts bytes. The longest name ends before offset
    // 236, which leaves a zero byte ahead of Width at 237.
    const QByteArray name = CodePage::toCp1251(FileName).left(200);
    std::memcpy(b.data() + 36, name.constData(), size_t(name.size()));
    ShapeFile::PutLE32(b, 237, Width);
    ShapeFile::PutLE32(b, 241, Height);
    ShapeFile::PutLE32(b, 277, int32_t(Refs.size()));
    for (int i = 0; i < Refs.size(); ++i) {
        const int at = HeadSize + RefSize * i;
        ShapeFile::PutDouble(b, at, Refs[i].X);
        ShapeFile::PutDouble(b, at + 8, Refs[i].Y);
        ShapeFile::PutLE32(b, at + 16, Refs[i].Column);
        ShapeFile::PutLE32(b, at + 20, Refs[i].Row);
    }
    return b;
}

namespace PictureRegistration {

namespace {
// Picture suffixes and the short world-file suffix of each.
struct PictureSuffix {
    const char* Picture;
    const char* World;
};
// The suffixes are lower case, as suffixOf returns them. The row order is also the search order of
// PictureOfWorldFile: for "tfw" a ".tif" is tried before a ".tiff".
constexpr PictureSuffix kPictureSuffixes[] = {
    {"tif", "tfw"}, {"tiff", "tfw"}, {"jpg", "jgw"}, {"jpeg", "jgw"},
    {"bmp", "bpw"}, {"png", "pgw"},  {"gif", "gfw"},
};

// The file of the folder with that name, letter case ignored; empty when none.
QString existing(const QString& path) {
    if (QFileInfo(path).isFile())
        return path;
    const QFileInfo fi(path);
    const QDir dir = fi.dir();
    // The name filter treats "*", "?" and "[" as wildcards, so each entry is compared with the
    // whole name again.
    for (const QString& f : dir.entryList({fi.fileName()}, QDir::Files))
        if (f.compare(fi.fileName(), Qt::CaseInsensitive) == 0)
            return dir.filePath(f);
    return QString();
}

// The name without its last suffix ("a.b.tfw" -> "a.b").
QString withoutSuffix(const QString& file) {
    const qsizetype slash = std::max(file.lastIndexOf(QLatin1Char('/')), file.lastIndexOf(QLatin1Char('\\')));
    const qsizetype dot = file.lastIndexOf(QLatin1Char('.'));
    // A dot in a folder name does not count: "maps.v2/plan" has its dot before the slash and comes
    // back whole. With neither dot nor slash both are -1, and the name is also kept.
    return dot > slash ? file.left(dot) : file;
}

QString suffixOf(const QString& file) {
    const QString base = withoutSuffix(file);
    return base.size() < file.size() ? file.mid(base.size() + 1).toLower() : QString();
}

bool pictureSuffix(const QString& suffix) {
    for (const PictureSuffix& s : kPictureSuffixes)
        if (suffix == QLatin1String(s.Picture))
            return true;
    return false;
}
} // namespace

QString WorldFileOf(const QString& picture) {
    const QString suffix = suffixOf(picture);
    if (!pictureSuffix(suffix))
        return QString();
    const QString base = withoutSuffix(picture);
    // The candidates run from the most specific to the most general: "plan.jpeg" tries
    // "plan.jpegw", "plan.jgw", then "plan.wld", and the first one on disk wins.
    QStringList candidates{picture + QLatin1Char('w')};
    for (const PictureSuffix& s : kPictureSuffixes)
        if (suffix == QLatin1String(s.Picture))
            candidates << base + QLatin1Char('.') + QLatin1String(s.World);
    candidates << base + QStringLiteral(".wld");
    for (const QString& c : candidates) {
        const QString found = existing(c);
        if (!found.isEmpty())
            return found;
    }
    return QString();
}

QString PictureOfWorldFile(const QString& world) {
    const QString suffix = suffixOf(world);
    // "<picture>w": the picture is the name without its "w".
    if (suffix.endsWith(QLatin1Char('w')) && pictureSuffix(suffix.chopped(1)))
        return world.left(world.size() - 1);
    const QString base = withoutSuffix(world);
    QString first;
    for (const PictureSuffix& s : kPictureSuffixes) {
        if (suffix != QLatin1String("wld") && suffix != QLatin1String(s.World))
            continue;
        const QString candidate = base + QLatin1Char('.') + QLatin1String(s.Picture);
        // Remembered as the answer when no candidate exists on disk: "plan.jgw" then gives
        // "plan.jpg".
        if (first.isEmpty())
            first = candidate;
        const QString found = existing(candidate);
        if (!found.isEmpty())
            return found;
    }
    // A suffix without a row in the table just loses its last character. The result may therefore
    // name a file that does not exist.
    return first.isEmpty() ? world.left(world.size() - 1) : first;
}

Kind KindOf(const QString& file) {
    const QString n = QFileInfo(file).fileName().toUpper();
    // Searched for anywhere in the upper-cased name, so "plan.jpgw.txt" is a world file too. The
    // world tests precede ".TAB" and ".RTR", so "a.tab.tfw" is World.
    for (const char* w : {".BMPW", ".JPGW", ".JPEGW", ".TIFW", ".TIFFW"})
        if (n.contains(QLatin1String(w)))
            return Kind::World;
    const QString suffix = suffixOf(file);
    if (suffix == QLatin1String("wld") ||
        (suffix.endsWith(QLatin1Char('w')) && pictureSuffix(suffix.chopped(1))))
        return Kind::World;
    for (const PictureSuffix& s : kPictureSuffixes)
        if (suffix == QLatin1String(s.World))
            return Kind::World;
    if (n.contains(QLatin1String(".TAB")))
        return Kind::Tab;
    if (n.contains(QLatin1String(".RTR")))
        return Kind::Rtr;
    // The fallback for any other name, not a sign that the file holds a picture.
    return Kind::Picture;
}

Parsed Parse(Kind kind, const QString& file, const QByteArray& bytes, const QString& layerFolder) {
    Parsed p;
    const QStringList text = lines(bytes);
    switch (kind) {
    case Kind::World: {
        p.PictureName = PictureOfWorldFile(file);
        QVector<double> values;
        // Blank lines are dropped, but an unreadable one counts as 0 so that the values after it
        // keep their positions.
        for (const QString& l : text)
            if (!l.trimmed().isEmpty())
                values.append(number(l).value_or(0));
        if (values.size() > 5)
            p.World = std::array<double, 4>{values[0], values[3], values[4], values[5]};
        break;
    }
    case Kind::Tab:
        for (const QString& l : text) {
            const qsizetype f = l.indexOf(QLatin1String("  File \""));
            if (f >= 0) {
                // The opening quote is the last of the eight characters searched for, hence 7.
                // Without a closing quote the rest of the line is the name, and a later File line
                // replaces an earlier one.
                const qsizetype open = f + 7;
                const qsizetype close = l.indexOf(QLatin1Char('"'), open + 1);
                p.PictureName = placed(l.mid(open + 1, close < 0 ? -1 : close - open - 1), file, layerFolder);
                continue;
            }
            const qsizetype b = l.indexOf(QLatin1String("  ("));
            if (b < 0)
                continue;
            // (X,Y) (column,row) Label "Pt 1"
            const qsizetype c1 = l.indexOf(QLatin1Char(','), b);
            const qsizetype p1 = l.indexOf(QLatin1Char(')'), c1 + 1);
            const qsizetype o2 = l.indexOf(QLatin1Char('('), p1 + 1);
            const qsizetype c2 = l.indexOf(QLatin1Char(','), o2 + 1);
            const qsizetype p2 = l.indexOf(QLatin1Char(')'), c2 + 1);
            // A failed search returns -1 and the next one then starts again from the line's
            // beginning, so a valid last position proves nothing and all five are tested.
            if (c1 < 0 || p1 < 0 || o2 < 0 || c2 < 0 || p2 < 0)
                continue;
            const std::optional<double> x = number(l.mid(b + 3, c1 - b - 3));
            const std::optional<double> y = number(l.mid(c1 + 1, p1 - c1 - 1));
            // An entry without readable map coordinates is dropped, while an unreadable column or
            // row becomes 0 through pixel.
            if (!x || !y)
                continue;
            p.Refs.append(
                TPictureRef{*x, *y, pixel(l.mid(o2 + 1, c2 - o2 - 1)), pixel(l.mid(c2 + 1, p2 - c2 - 1))});
        }
        break;
    case Kind::Rtr: {
        // These flags make the first Width and Height lines count, even when their value is 0.
        bool width = false, height = false;
        for (const QString& l : text) {
            qsizetype i = l.indexOf(QLatin1String("File Name"));
            if (i >= 0 && p.PictureName.isEmpty()) {
                p.PictureName = placed(l.mid(i + 10).trimmed(), file, layerFolder);
                continue;
            }
            i = l.indexOf(QLatin1String("Width="));
            if (i >= 0 && !width) {
                p.Width = pixel(l.mid(i + 6));
                width = true;
                continue;
            }
            i = l.indexOf(QLatin1String("Height="));
            if (i >= 0 && !height) {
                p.Height = pixel(l.mid(i + 7));
                height = true;
                continue;
            }
            i = l.indexOf(QLatin1String("Coord="));
            // Coord lines ahead of the Height line are skipped, because their rows cannot be
            // converted without the height.
            if (i < 0 || !height)
                continue;
            // The order is column, row, X, Y. Splitting at spaces leaves the comma free as a
            // decimal sign.
            const QStringList v = l.mid(i + 6).trimmed().split(QLatin1Char(' '), Qt::SkipEmptyParts);
            if (v.size() < 4)
                continue;
            const std::optional<double> x = number(v[2]), y = number(v[3]);
            if (!x || !y)
                continue;
            // Rows in the file count upwards from the bottom edge, those of TPictureRef from the
            // top: with Height 1000, row 200 becomes 800.
            p.Refs.append(TPictureRef{*x, *y, pixel(v[0]), int32_t(qint64(p.Height) - pixel(v[1]))});
        }
        break;
    }
    case Kind::Picture:
        break;
    }
    return p;
}

// E keeps its sign, negative when north is up. A = 0.5, E = -0.5, C = 1000.25, F = 1999.75 with
// 200 x 100 pixels give (1000, 2000) at pixel (0, 0) and (1100, 1950) at (200, 100).
QVector<TPictureRef> WorldRefs(const std::array<double, 4>& world, int Width, int Height) {
    const auto [A, E, C, F] = world;
    // C and F place the centre of the upper-left pixel; the entries are the
    // picture's corners, half a pixel west and north of it.
    const double left = C - A / 2, top = F - E / 2;
    return {TPictureRef{left, top, 0, 0}, TPictureRef{left + Width * A, top + Height * E, Width, Height}};
}

bool CalcPictureBox(TPictureRecord& Rec) {
    const qsizetype n = Rec.Refs.size();
    if (n == 0)
        return false;
    long double sx = 0, sy = 0, sc = 0, sr = 0;
    for (qsizetype i = 0; i < n; ++i) {
        const TPictureRef& a = Rec.Refs[i];
        // The entries are walked as a closed ring. A single entry is its own neighbour, so its
        // sums stay 0 and the call returns false.
        const TPictureRef& b = Rec.Refs[(i + 1) % n];
        sx += std::abs((long double)a.X - b.X);
        sy += std::abs((long double)a.Y - b.Y);
        sc += std::abs((long double)a.Column - b.Column);
        sr += std::abs((long double)a.Row - b.Row);
    }
    if (sc == 0 || sr == 0)
        return false;
    // Map units per pixel, as total map distance over total pixel distance on each axis. Both are
    // positive, so X is taken to grow with the column and Y to fall with the row.
    const long double a = sx / sc, b = sy / sr;
    long double x0 = 0, y0 = 0;
    for (const TPictureRef& r : Rec.Refs) {
        // Each entry is carried back to pixel (0, 0), and the mean evens out their differences.
        // Entries (1000, 2000) at (0, 0) and (1100, 1950) at (200, 100) both lead to (1000, 2000).
        x0 += r.X - r.Column * a;
        y0 += r.Y + r.Row * b;
    }
    x0 /= n;
    y0 /= n;
    Rec.MinX = double(x0);
    Rec.MaxY = double(y0);
    Rec.MaxX = double(x0 + a * Rec.Width);
    Rec.MinY = double(y0 - b * Rec.Height);
    return true;
}

std::array<int, 4> FitRect(int W, int H, int w, int h) {
    // Halves to even, in the default rounding mode.
    auto round = [](long double v) { return int(std::nearbyint(v)); };
    // Avoids dividing by zero below; a picture without a size gets the whole view.
    if (w <= 0 || h <= 0)
        return {0, 0, W, H};
    if (h < w) {
        // A picture wider than high takes the full view width, and m is the margin above and
        // below: 400 x 200 in a 200 x 200 view gives m = 50 and {0, 50, 200, 150}. Square and
        // taller pictures take the full height instead.
        const long double m = (H - (long double)W / w * h) / 2;
        return {0, round(m), W, round(H - m)};
    }
    const long double m = (W - (long double)H / h * w) / 2;
    return {round(m), 0, round(W - m), H};
}

} // namespace PictureRegistration
