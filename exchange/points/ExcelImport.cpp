#include "exchange/points/ExcelImport.h"

#include "common/VlmFunctionsText.h"
#include "platform/VlmError.h"

#include <cmath>

namespace ExcelImport {
namespace {

QString textOf(const QVariant& v) {
    return v.isValid() && !v.isNull() ? v.toString().trimmed() : QString();
}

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

std::vector<VertexRow> ReadVertexRows(const CellSource& cell, const RowProgress& progress) {
    std::vector<VertexRow> rows;
    for (int r = 1; !textOf(cell(r, 1)).isEmpty(); ++r) {
        if (progress)
            progress(r);
        VertexRow v;
        v.Row = r;
        v.Number = numberOf(cell(r, 1), r, 1);
        v.Litera = textOf(cell(r, 2));
        v.X = numberOf(cell(r, 3), r, 3);
        v.Y = numberOf(cell(r, 4), r, 4);
        v.Z = numberOf(cell(r, 5), r, 5);
        v.OldLine = numberOf(cell(r, 6), r, 6);
        rows.push_back(v);
    }
    return rows;
}

} // namespace ExcelImport
