/*
 * Turns a field's distinct values into numbered legend classes, stores them in a layer and paints
 * their samples. DistinctValues reads the field in ascending order, and Fill depends on that order
 * when it spreads the values over the grid and asks ClassNumber for each number. The grid holds
 * text throughout: Load writes the layer's entries into it, while Save and DrawSample turn a
 * number cell back into an integer. Nothing is kept between calls, so the caller carries the grid,
 * the values and the layer.
 */
#include "map/layers/LegendClasses.h"

#include "common/MapFunctionsText.h"
#include "common/VlmFunctionsText.h"
#include "drawing/MapImageList.h"
#include "map/layers/LayerSql.h"
#include "platform/VlmError.h"
#include "platform/picture/Canvas.h"

#include <cmath>

namespace LegendClasses {
namespace {

int32_t roundEven(long double v) {
    return int32_t(VlmFunctions::RoundHalfEven(v));
}

// A number cell read as the legend reads it: its digits only.
int32_t numberOf(const QString& text) {
    return MapFunctions::StrToIntRound(MapFunctions::DigitsOnly(text));
}

// Red goes into the low byte, then green, then blue, so rgb(200, 0, 0) is 200. The masks keep a
// channel outside 0 to 255 from spilling into its neighbour.
uint32_t rgb(int32_t r, int32_t g, int32_t b) {
    return uint32_t(r & 0xFF) | uint32_t(g & 0xFF) << 8 | uint32_t(b & 0xFF) << 16;
}

} // namespace

QStringList KindNames() {
    return {QStringLiteral("единственное значение"), QStringLiteral("цветовая палитра"),
            QStringLiteral("величина обозначений"), QStringLiteral("уникальные значения"),
            QStringLiteral("график")};
}

QStringList PaletteNames() {
    return {QStringLiteral("красная"),   QStringLiteral("оранжевая"), QStringLiteral("жёлтая"),
            QStringLiteral("салатовая"), QStringLiteral("зелёная"),   QStringLiteral("голубая"),
            QStringLiteral("синяя"),     QStringLiteral("пурпурная"), QStringLiteral("розовая"),
            QStringLiteral("серая")};
}

void Grid::Resize(int N) {
    const int rows = N + 2;
    // Appended rows get two cells because Value and Number index cells 0 and 1; resize alone would
    // add rows without cells.
    while (Rows.size() < rows)
        Rows.append(QStringList{QString(), QString()});
    Rows.resize(rows);
    // After shrinking from 5 classes to 3 this row still holds class 4; once emptied, it ends the
    // legend for Save.
    Rows.last() = QStringList{QString(), QString()};
}

int ReadCount(const QString& text) {
    const QString digits = MapFunctions::DigitsOnly(text);
    bool ok = false;
    const int n = digits.toInt(&ok);
    // toInt also fails on an empty string and on a number too large for int, so both are refused
    // here.
    if (!ok || n <= 0 || n > 10000)
        throw VlmError(QStringLiteral("Количество значений должно быть целым числом от 1 до 10000: \"") +
                       text + QLatin1Char('"'));
    return n;
}

Grid Load(const MapTypes::TMapLayer& layer) {
    Grid g;
    g.Rows.append(QStringList{QString(), QString()});
    for (const MapTypes::TLegend& e : layer.Legend)
        g.Rows.append(QStringList{e.Values, QString::number(e.Number)});
    g.Rows.append(QStringList{QString(), QString()});
    return g;
}

Values DistinctValues(LayerSql& table, const QString& field) {
    Values out;
    const DbaseField* f = table.FieldOf(field);
    if (!f)
        throw VlmError(QStringLiteral("Поле '%1' не найдено").arg(field));
    // The field is known to exist by now, which matters because SQLite can take an unknown
    // double-quoted name for a string literal. Quotes inside a name are doubled so that they stay
    // part of the identifier.
    QString name = f->Name;
    name.replace(QLatin1Char('"'), QStringLiteral("\"\""));
    QString tableName = table.TableName();
    tableName.replace(QLatin1Char('"'), QStringLiteral("\"\""));
    const QString quoted = QLatin1Char('"') + name + QLatin1Char('"');
    const LayerSql::Rows rows =
        table.Select(QStringLiteral("Select %1 From \"%2\" Group By %1 Order By %1").arg(quoted, tableName));
    out.Numeric = f->Type == 'N' || f->Type == 'F';
    for (const QVariantList& r : rows.Values)
        if (!r.isEmpty() && !r[0].isNull())
            out.Items << r[0];
    return out;
}

// Class N has d = 0 and gets the palette's base colour, lower classes lighter ones: palette 0 with
// N = 10 runs from (245, 153, 153) at r = 1 to (200, 0, 0) at r = 10. Channels stay within 0 to
// 255 while r is from 1 to N.
uint32_t PaletteColour(int palette, int r, int N) {
    if (N <= 0)
        return 0;
    const long double d = N - r;
    auto T = [&](int K) { return roundEven(d * K / N); };
    // Rounding after the addition can settle a half differently from T: for K = 90, add = 157, N =
    // 20, r = 19, 4.5 + 157 gives 162, while T(90) + 157 would give 161.
    auto R = [&](int K, int add) { return roundEven(d * K / N + add); };
    switch (palette) {
    case 0:
        return rgb(T(50) + 200, T(170), T(170));
    case 1:
        return rgb(255, R(60, 190), T(245) + 10);
    case 2:
        return rgb(255, R(25, 225), T(245) + 10);
    case 3:
        return rgb(R(90, 157), 255, T(245) + 10);
    case 4:
        return rgb(0, T(155) + 100, T(37) + 10);
    case 5:
        return rgb(T(220), 255, T(33) + 217);
    case 6:
        return rgb(T(220), T(245) + 10, 255);
    case 7:
        return rgb(T(130) + 125, T(222), T(145) + 100);
    case 8:
        return rgb(255, T(222), T(16) + 234);
    case 9:
        return rgb(T(200) + 40, T(200) + 40, T(200) + 40);
    default:
        return 0;
    }
}

std::optional<int32_t> ClassNumber(int kind, int palette, int r, int N) {
    switch (kind) {
    case 1:
    case 3:
        return int32_t(PaletteColour(palette, r, N));
    case 2:
        // For N = 4 the products 2.5, 5, 7.5 and 10 round to 2, 5, 8 and 10. From N = 20 upwards
        // class 1 gets 0.
        return roundEven(10.0L / N * r);
    default:
        return std::nullopt;
    }
}

void Fill(Grid& grid, const Values& values, int kind, int N, int palette, bool sortUp) {
    grid.Resize(N);
    // Kinds without a class number leave the cell's text as it was.
    auto number = [&](int row, int r) {
        if (const auto n = ClassNumber(kind, palette, r, N))
            grid.Number(row) = QString::number(*n);
    };
    if (values.Numeric) {
        if (values.Items.isEmpty())
            return;
        const long double min = values.Items.first().toDouble();
        const long double max = values.Items.last().toDouble();
        const long double step = std::fabs(max - min) / N;
        for (int r = 1; r <= N; ++r) {
            // Each value is the lower bound of its class: 0 to 100 with N = 4 gives 0, 25, 50 and
            // 75.
            const long double v = std::trunc(min + step * (r - 1));
            grid.Value(r) = QString::number(qlonglong(v));
            // With sortUp the number of class 1 lands in row N and that of class N in row 1, while
            // the values still ascend.
            number(sortUp ? N + 1 - r : r, r);
        }
        return;
    }
    for (int r = 1; r <= N && r <= values.Items.size(); ++r) {
        grid.Value(r) = values.Items[r - 1].toString();
        number(r, r);
    }
}

void Save(const Grid& grid, int kind, const QString& field, MapTypes::TMapLayer& layer) {
    QVector<MapTypes::TLegend> legend;
    if (kind >= 1 && kind <= 3) {
        const uint8_t objType = kind == 1 ? 2 : kind == 2 ? 1 : 7;
        // The first blank number ends the legend, even when rows below it are filled in.
        for (int row = 1; row < grid.Rows.size(); ++row) {
            const QStringList& cells = grid.Rows[row];
            if (cells.size() < 2 || cells[1].trimmed().isEmpty())
                break;
            legend.append(MapTypes::TLegend{objType, cells[0], numberOf(cells[1])});
        }
    }
    // Kinds 0 and 4 come here with an empty list, which clears the layer's earlier entries.
    layer.Legend = legend;
    layer.TypeLegend = kind;
    layer.FieldNameLegend = field.left(255);
}

void DrawSample(Canvas& c, int kind, const MapTypes::TMapLayer& layer, const QString& number, int w, int y,
                const std::function<QImage(int)>& picture) {
    if (number.trimmed().isEmpty())
        return;
    const bool polygons = layer.ObjType == 3, lines = layer.ObjType == 2;
    switch (kind) {
    case 1: {
        const QColor colour = Gdi::colorFromRef(uint32_t(numberOf(number)));
        c.pen = CanvasPen{colour, Gdi::PS_SOLID, 1};
        c.brush.color = colour;
        MapImageList::SetFill(c.brush, layer.BrushStyle);
        if (polygons) {
            c.pen.color = Gdi::colorFromRef(layer.PenColor);
            c.rectangle(8, y - 6, w - 8, y + 6);
        } else if (lines) {
            c.moveTo(0, y);
            c.lineTo(w, y);
        } else {
            // A filled circle about 8 pixels across on the row's centre.
            const int x = roundEven(w / 2.0L);
            // Replaces the layer's fill style set above, so that a point is painted solid.
            c.brush.style = Gdi::BS_SOLID;
            c.ellipse(x - 4, y - 4, x + 4, y + 4);
        }
        break;
    }
    case 2: {
        // The class number is the pen width here, so size shows as the thickness of the line or
        // outline; the point's ellipse keeps its bounds.
        c.pen = CanvasPen{Gdi::colorFromRef(layer.PenColor), Gdi::PS_SOLID, numberOf(number)};
        c.brush.color = Gdi::colorFromRef(layer.BrushColor);
        MapImageList::SetFill(c.brush, layer.BrushStyle);
        if (polygons) {
            c.rectangle(10, y - 6, w - 12, y + 6);
        } else if (lines) {
            c.moveTo(2, y);
            c.lineTo(w - 4, y);
        } else {
            // The middle of the span 2 to w - 4 that lines use: w = 60 gives 29.
            const int x = roundEven((w - 6) / 2.0L + 2);
            c.ellipse(x - 2, y - 2, x + 2, y + 2);
        }
        break;
    }
    case 3: {
        if (!picture)
            return;
        const QImage image = picture(numberOf(number));
        if (image.isNull())
            return;
        // Centres the picture: w = 60 and a width of 15 give 22.5, rounded to 22.
        const int x = roundEven(w / 2.0L - image.width() / 2.0L);
        const int top = y - image.height() / 2;
        c.stretchBlt(x, top, image.width(), image.height(), image, image.rect(), Gdi::SRCCOPY);
        break;
    }
    default:
        break;
    }
}

} // namespace LegendClasses
