#pragma once
#include <QByteArray>
#include <QPoint>
#include <QRectF>
#include <QString>
#include <QVector>
#include <cstdint>

class QPainter;
class QColor;

// The graphic-primitive library "Symbols.glb": fill patterns, point symbols
// and line symbols as small vector pictures in hundredths of a millimetre.
// All integers in the file are little-endian.

// One stroke of a symbol (36 bytes in the file, then its points).
struct TVlmStroke {
    quint8 Kind = 0; // 0 polyline, 1 ellipse, 2 rectangle, 3 polygon
    quint8 Spare = 0;
    quint8 PenStyle = 0;    // 0 solid, 1 dash, 2 dot, 3 dash-dot, 4 dash-dot-dot, 5 none, 6 inside frame
    quint8 BrushStyle = 0;  // 0 solid, 1 none, 2..7 hatches
    quint32 BrushColor = 0; // Windows colour value 0x00BBGGRR
    quint32 PenColor = 0;
    qint32 PenWidth = 0; // drawn this value plus 10 hundredths of a millimetre wide
    qint32 PointCount = 0;
    qint32 Left = 0;
    qint32 Top = 0;
    qint32 Right = 0;
    qint32 Bottom = 0;
    // Hundredths of a millimetre from the picture's centre, Y up.
    QVector<QPoint> Points;
};

// One symbol (63 bytes in the file, then its strokes).
struct TVlmSymbol {
    QByteArray NameBytes; // the 50 name bytes as read
    QString Name;         // decoded from Windows-1251 up to the first zero byte
    quint8 Kind = 0; // 0 fill pattern ("фон"), 1 point symbol ("символ"), 2 line symbol ("линия")
    qint32 StrokeCount = 0;
    qint32 Width = 0; // picture size in hundredths of a millimetre
    qint32 Height = 0;
    QVector<TVlmStroke> Strokes;
};

struct TVlmSymbols {
    QByteArray Header; // the 14 header bytes as read
    qint32 Count = 0;
    QVector<TVlmSymbol> Symbols;
};

namespace VlmSymbols {
constexpr int HeaderSize = 14;
constexpr int SymbolSize = 63;
constexpr int StrokeSize = 36;
constexpr int PointSize = 8;
constexpr int NameSize = 50;

// Parses a whole library. Every count is checked against the bytes that are
// left before anything is allocated or read; a file that is shorter than its
// counts announce throws VlmError naming `fileName` and the record at fault.
TVlmSymbols Parse(const QByteArray& data, const QString& fileName = QString());

// The text shown when the library file cannot be opened.
QString MissingFileMessage(const QString& fileName);

// Reads the file into `symbols`. A missing, unreadable or damaged file shows
// its message through Prompt, leaves the library empty and returns false.
bool Load(const QString& fileName, TVlmSymbols& symbols);

// The kind's word as the symbol picker shows it ("фон", "символ", "линия").
QString KindText(quint8 kind);

// Windows colour value (0x00BBGGRR) to a colour.
QColor ColorFromWindows(quint32 value);

// Draws the symbol on a painter whose coordinates are hundredths of a
// millimetre with Y up, the picture lying from (0, 0) to (Width, -Height),
// as a metafile in the 0.01 mm mapping mode sees it.
void DrawHimetric(QPainter& painter, const TVlmSymbol& symbol);

// Draws the symbol stretched onto `target` (device coordinates of the
// painter), as the picker cell or one tile of a fill shows it. A symbol
// without a positive width and height draws nothing.
void Draw(QPainter& painter, const TVlmSymbol& symbol, const QRectF& target);
} // namespace VlmSymbols
