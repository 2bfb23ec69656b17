/*
 * Turns worksheet cells into checked vertex rows, without knowing where the cells come from: the
 * caller hands in a function that returns a cell. ReadVertexRows walks down the sheet and lets
 * ReadVertexRow convert each row; an empty first cell ends the walk, and a bad number anywhere
 * throws, so no partial list is returned.
 */
#include "exchange/points/ExcelImport.h"

#include "common/VlmFunctionsText.h"
#include "platform/VlmError.h"

#include <cmath>

namespace ExcelImport {
namespace {

QString textOf(const QVariant& v) {
    return v.isValid() && !v.isNull() ? v.toString().trimmed() : QString();
}

// Numeric variants are converted directly; anything else goes through its trimmed text. Empty
// text, unreadable text and a non-finite result all end in the same error, which names the cell.
double numberOf(const QVariant& v, int row, int column) {
    const auto fail = [&] {
        throw VlmError(
            QStringLiteral("Строка %1, столбец %2: значение не является числом").arg(row).arg(column));
    };
    double d = 0;
    switch (v.metaType().id()) {
    case QMetaType::Double:
    case QMetaType::Float:
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::UInt:
    case QMetaType::ULongLong:
        d = v.toDouble();
        break;
    default: {
        const QString t = textOf(v);
        if (t.isEmpty())
            fail();
        // The parser's own error knows nothing of the sheet, so it is replaced by the one with row
        // and column.
        try {
            d = VlmFunctions::StrToFloatLocal(t);
        } catch (const VlmError&) {
            fail();
        }
    }
    }
    if (!std::isfinite(d))
        fail();
    return d;
}

} // namespace

std::optional<VertexRow> ReadVertexRow(int row, const std::function<QVariant(int column)>& cell) {
    const QVariant first = cell(1);
    if (textOf(first).isEmpty())
        return std::nullopt;
    VertexRow v;
    v.Row = row;
    v.Number = numberOf(first, row, 1);
    v.Litera = textOf(cell(2));
    v.X = numberOf(cell(3), row, 3);
    v.Y = numberOf(cell(4), row, 4);
    v.Z = numberOf(cell(5), row, 5);
    v.OldLine = numberOf(cell(6), row, 6);
    return v;
}

VertexRows ReadVertexRows(const CellSource& cell, const RowProgress& progress) {
    VertexRows rows;
    for (int r = 1;; ++r) {
        // This test comes before the progress call and also guarantees that the optional
        // dereferenced below holds a row, as ReadVertexRow applies the same test to the same cell.
        if (textOf(cell(r, 1)).isEmpty())
            break;
        if (progress)
            progress(r);
        rows.push_back(*ReadVertexRow(r, [&](int column) { return cell(r, column); }));
    }
    return rows;
}

} // namespace ExcelImport
