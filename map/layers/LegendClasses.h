#pragma once
#include "common/MapTypes.h"

#include <QImage>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVector>

#include <functional>
#include <optional>

class Canvas;
class LayerSql;

// The thematic legend editor's work without its window: the class grid
// (row 0 the titles, classes from row 1, one empty row after them), its
// filling from the distinct values of a field, the palette colours, the
// samples and the legend saved into the layer.
namespace LegendClasses {

// The kinds: 0 single value, 1 colour palette, 2 symbol size, 3 unique
// values (picture numbers), 4 chart.
QStringList KindNames();
// The ten palettes, "красная" to "серая"; -1 chooses none.
QStringList PaletteNames();

// Column 1 (value) and column 2 (number) of every row; Rows[0] is the title row.
struct Grid {
    QVector<QStringList> Rows;
    int Count() const { return int(Rows.size()) - 2; } // the classes N
    QString& Value(int row) { return Rows[row][0]; }
    QString& Number(int row) { return Rows[row][1]; }
    // The row count becomes N + 2; rows kept keep their texts, new ones are
    // empty, and the last row is emptied.
    void Resize(int N);
};

// The count box's number N: its digits; none, or 0, is refused (VlmError)
// rather than dividing by zero.
int ReadCount(const QString& text);

// The grid as the layer's legend holds it: one row per entry, then the empty row.
Grid Load(const MapTypes::TMapLayer& layer);

// The distinct values of the field in ascending order, blanks left out, and
// whether the field is numeric.
struct Values {
    QVariantList Items;
    bool Numeric = false;
};
Values DistinctValues(LayerSql& table, const QString& field);

// The colour (Windows RGB) of class r of N in the palette; 0 for none.
uint32_t PaletteColour(int palette, int r, int N);
// The number of class r: the palette colour for kinds 1 and 3, the size
// Round(10 / N x r) for kind 2; none for kinds 0 and 4.
std::optional<int32_t> ClassNumber(int kind, int palette, int r, int N);

// Fills the grid for N classes: a numeric field gets N values from its
// least by equal steps (whole parts), with the numbers reversed when
// sortUp; a text field puts its values into rows 1, 2, ... up to N, the
// later rows keeping what they held.
void Fill(Grid& grid, const Values& values, int kind, int N, int palette, bool sortUp);

// The legend of the grid's rows up to the first empty number (kinds 1 to 3;
// none for kinds 0 and 4), with kind and field, into the layer.
void Save(const Grid& grid, int kind, const QString& field, MapTypes::TMapLayer& layer);

// Paints the sample of one class in a cell w pixels wide whose vertical
// centre is y. Picture is the map window's picture of a number (kind 3).
void DrawSample(Canvas& canvas, int kind, const MapTypes::TMapLayer& layer, const QString& number, int w,
                int y, const std::function<QImage(int)>& picture = {});

} // namespace LegendClasses
