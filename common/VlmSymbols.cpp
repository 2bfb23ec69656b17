/*
 * Turns the bytes of a symbol library into records and paints those records with QPainter. Load
 * reads the file and hands it to Parse, which pulls fields through Reader strictly in file order:
 * header, then each symbol followed by its strokes, and each stroke followed by its points. Reader
 * throws VlmError at the first field that doesn't fit, and Load turns that into a message and an
 * empty library. On the drawing side, Draw maps the picture's own units onto a target rectangle
 * and leaves the strokes to DrawHimetric.
 */
#include "common/VlmSymbols.h"

#include "platform/VlmError.h"
#include "platform/dialogs/Prompt.h"
#include "platform/system/CodePage.h"

#include <QColor>
#include <QFile>
#include <QPainter>
#include <QPolygonF>
#include <QtEndian>

namespace {
// Reads little-endian fields from a byte range, refusing to step past its end.
class Reader {
public:
    Reader(const QByteArray& data, const QString& fileName) : m_data(data), m_fileName(fileName) {}

    qint64 left() const { return m_data.size() - m_pos; }
    qint64 pos() const { return m_pos; }

    // Fails unless `count` records of `size` bytes are left.
    void need(qint64 count, qint64 size, const QString& what) const {
        // Counts come from the file as signed numbers. A negative one would pass the size test
        // below and reach reserve().
        if (count < 0)
            fail(QStringLiteral("отрицательное число записей (%1) в %2").arg(count).arg(what));
        // Division, not multiplication: a lying count must not overflow.
        if (size > 0 && count > left() / size)
            fail(QStringLiteral("%1 (%2 по %3 байт) не помещается в оставшиеся %4 байт")
                     .arg(what)
                     .arg(count)
                     .arg(size)
                     .arg(left()));
    }

    // The check comes first because mid() would silently return a shorter array at the end of the
    // data.
    QByteArray bytes(int n) {
        need(1, n, QStringLiteral("поле"));
        QByteArray r = m_data.mid(int(m_pos), n);
        m_pos += n;
        return r;
    }
    quint8 u8() {
        need(1, 1, QStringLiteral("поле"));
        return quint8(m_data[int(m_pos++)]);
    }
    qint32 i32() {
        need(1, 4, QStringLiteral("поле"));
        const qint32 v = qFromLittleEndian<qint32>(m_data.constData() + m_pos);
        m_pos += 4;
        return v;
    }
    quint32 u32() { return quint32(i32()); }

    // The position moves only after a successful check, so the reported offset is where the field
    // or block that didn't fit begins.
    [[noreturn]] void fail(const QString& why) const {
        throw VlmError(QStringLiteral("Файл ") + m_fileName +
                       QStringLiteral(" с шаблонами графических примитивов повреждён: ") + why +
                       QStringLiteral(" (смещение %1)").arg(m_pos));
    }

private:
    // Held by reference, so the array given to the constructor must outlive the reader.
    const QByteArray& m_data;
    QString m_fileName;
    qint64 m_pos = 0;
};

// Ties go to the even neighbour (banker's rounding).
int halfRoundedEven(qint32 v) {
    const qint64 q = qint64(v) / 2;
    if (v % 2 == 0)
        return int(q);
    // Division truncates towards zero, so the other candidate lies one step further from zero. For
    // 5, q is 2 and stays; for 7, q is 3 and 4 is taken; for -3, q is -1 and -2 is taken.
    const qint64 other = v > 0 ? q + 1 : q - 1;
    return int(q % 2 == 0 ? q : other);
}

Qt::PenStyle penStyle(quint8 s) {
    switch (s) {
    case 1:
        return Qt::DashLine;
    case 2:
        return Qt::DotLine;
    case 3:
        return Qt::DashDotLine;
    case 4:
        return Qt::DashDotDotLine;
    case 5:
        return Qt::NoPen;
    default:
        return Qt::SolidLine; // 0 solid, 6 inside frame
    }
}

Qt::BrushStyle brushStyle(quint8 s) {
    switch (s) {
    case 0:
        return Qt::SolidPattern;
    case 2:
        return Qt::HorPattern;
    case 3:
        return Qt::VerPattern;
    case 4:
        return Qt::FDiagPattern;
    case 5:
        return Qt::BDiagPattern;
    case 6:
        return Qt::CrossPattern;
    case 7:
        return Qt::DiagCrossPattern;
    default:
        return Qt::NoBrush; // 1 none
    }
}
} // namespace

namespace VlmSymbols {

TVlmSymbols Parse(const QByteArray& data, const QString& fileName) {
    Reader r(data, fileName.isEmpty() ? QStringLiteral("Symbols.glb") : fileName);
    TVlmSymbols lib;
    r.need(1, HeaderSize, QStringLiteral("заголовок"));
    lib.Header = data.left(HeaderSize);
    // Skips the first ten header bytes, already kept in Header; the symbol count fills the last
    // four of the 14.
    r.bytes(10);
    lib.Count = r.i32();
    // A symbol takes at least 63 bytes, so this bounds the reserve below: with 630 bytes left, a
    // count of 11 is refused.
    r.need(lib.Count, SymbolSize, QStringLiteral("символы"));
    lib.Symbols.reserve(lib.Count);
    for (qint32 i = 0; i < lib.Count; ++i) {
        const QString where = QStringLiteral("символ %1").arg(i + 1);
        // Checked again for each symbol, since the strokes and points of earlier ones have used up
        // bytes that the check on the total count still saw as free.
        r.need(1, SymbolSize, where);
        TVlmSymbol s;
        s.NameBytes = r.bytes(NameSize);
        const int zero = s.NameBytes.indexOf('\0');
        s.Name = CodePage::fromCp1251(zero < 0 ? s.NameBytes : s.NameBytes.left(zero));
        s.Kind = r.u8();
        s.StrokeCount = r.i32();
        s.Width = r.i32();
        s.Height = r.i32();
        r.need(s.StrokeCount, StrokeSize, where + QStringLiteral(": штрихи"));
        s.Strokes.reserve(s.StrokeCount);
        for (qint32 k = 0; k < s.StrokeCount; ++k) {
            const QString swhere = where + QStringLiteral(", штрих %1").arg(k + 1);
            r.need(1, StrokeSize, swhere);
            TVlmStroke t;
            t.Kind = r.u8();
            t.Spare = r.u8();
            t.PenStyle = r.u8();
            t.BrushStyle = r.u8();
            t.BrushColor = r.u32();
            t.PenColor = r.u32();
            t.PenWidth = r.i32();
            t.PointCount = r.i32();
            t.Left = r.i32();
            t.Top = r.i32();
            t.Right = r.i32();
            t.Bottom = r.i32();
            r.need(t.PointCount, PointSize, swhere + QStringLiteral(": точки"));
            t.Points.reserve(t.PointCount);
            for (qint32 p = 0; p < t.PointCount; ++p) {
                // Read in two statements because C++ doesn't fix the order in which arguments are
                // evaluated; inside one call x and y could swap.
                const qint32 x = r.i32();
                const qint32 y = r.i32();
                t.Points.append(QPoint(x, y));
            }
            s.Strokes.append(std::move(t));
        }
        lib.Symbols.append(std::move(s));
    }
    return lib;
}

QString MissingFileMessage(const QString& fileName) {
    return QStringLiteral("Отутствует файл ") + fileName +
           QStringLiteral(" с шаблонами графических примитивов");
}

bool Load(const QString& fileName, TVlmSymbols& symbols) {
    // Emptied first, so that the early returns below don't leave an earlier library in place.
    symbols = TVlmSymbols();
    QFile f(fileName);
    if (!f.open(QIODevice::ReadOnly)) {
        Prompt::information(MissingFileMessage(fileName));
        return false;
    }
    const QByteArray data = f.readAll();
    // readAll() returns whatever it got, so a failed read shows only in the error state.
    if (f.error() != QFileDevice::NoError) {
        Prompt::information(MissingFileMessage(fileName));
        return false;
    }
    try {
        symbols = Parse(data, fileName);
    } catch (const VlmError& e) {
        symbols = TVlmSymbols();
        Prompt::error(e.message());
        return false;
    }
    return true;
}

QString KindText(quint8 kind) {
    switch (kind) {
    case 0:
        return QStringLiteral("фон");
    case 1:
        return QStringLiteral("символ");
    case 2:
        return QStringLiteral("линия");
    default:
        return QString();
    }
}

QColor ColorFromWindows(quint32 value) {
    return QColor(value & 0xFF, (value >> 8) & 0xFF, (value >> 16) & 0xFF);
}

void DrawHimetric(QPainter& painter, const TVlmSymbol& symbol) {
    // Points are relative to the centre, so half the size moves them into the picture's frame.
    // With Width 101 and Height 100, the point (0, 0) lands at (50, -50).
    const int cx = halfRoundedEven(symbol.Width);
    const int cy = halfRoundedEven(symbol.Height);
    for (const TVlmStroke& s : symbol.Strokes) {
        QPen pen(ColorFromWindows(s.PenColor));
        pen.setStyle(penStyle(s.PenStyle));
        // Widened to 64 bits so that adding 10 can't overflow. A stored 0 gives 10, and -25 gives
        // 0 instead of a negative width.
        pen.setWidthF(qreal(qMax<qint64>(0, qint64(s.PenWidth) + 10)));
        pen.setCosmetic(false);
        pen.setJoinStyle(Qt::MiterJoin);
        painter.setPen(pen);
        painter.setBrush(QBrush(ColorFromWindows(s.BrushColor), brushStyle(s.BrushStyle)));

        QPolygonF pts;
        pts.reserve(s.Points.size());
        for (const QPoint& p : s.Points)
            pts.append(QPointF(qreal(cx) + p.x(), qreal(p.y()) - cy));

        switch (s.Kind) {
        case 0:
            if (pts.size() >= 2)
                painter.drawPolyline(pts);
            break;
        case 1:
            // The two points are opposite corners in either order; normalized() removes a negative
            // width or height. Any other number of points draws nothing.
            if (pts.size() == 2)
                painter.drawEllipse(QRectF(pts[0], pts[1]).normalized());
            break;
        case 2:
            if (pts.size() == 2)
                painter.drawRect(QRectF(pts[0], pts[1]).normalized());
            break;
        case 3:
            if (!pts.isEmpty())
                painter.drawPolygon(pts);
            break;
        default:
            break;
        }
    }
}

void Draw(QPainter& painter, const TVlmSymbol& symbol, const QRectF& target) {
    // The size test also keeps the divisions below from dividing by zero.
    if (symbol.Width <= 0 || symbol.Height <= 0 || target.isEmpty())
        return;
    painter.save();
    // Picture units (0.01 mm, Y up, the picture below the origin) onto the target.
    QTransform t;
    t.translate(target.left(), target.top());
    // Points are scaled first and then shifted. For a 200 by 100 picture on a 20 by 10 target at
    // (5, 5), the factors are 0.1 and -0.1, so the corner (200, -100) lands at (25, 15), the
    // target's bottom right.
    t.scale(target.width() / symbol.Width, -target.height() / symbol.Height);
    painter.setTransform(t, true);
    // Given in picture units, so it must follow the transform. It cuts off strokes that leave the
    // picture and keeps a clip the caller has set.
    painter.setClipRect(QRectF(0, -symbol.Height, symbol.Width, symbol.Height), Qt::IntersectClip);
    DrawHimetric(painter, symbol);
    painter.restore();
}
} // namespace VlmSymbols
