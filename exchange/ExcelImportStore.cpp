// Worksheet vertex rows appended to the current parcel's contour.
#include "data/Data1.h"
#include "exchange/ExcelImport.h"
#include "platform/dataset/Dataset.h"

namespace ExcelImport {

// Hands all rows over in one AppendVertices call and returns their number; an empty list returns 0
// before the table is touched. Litera is cut to five characters.
int StoreVertices(TDM1& dm1, const std::vector<VertexRow>& rows) {
    if (rows.empty())
        return 0;
    QList<QVariantHash> values;
    for (const VertexRow& v : rows)
        values.append({{QStringLiteral("Number"), v.Number},
                       {QStringLiteral("Litera"), v.Litera.left(5)},
                       {QStringLiteral("X"), v.X},
                       {QStringLiteral("Y"), v.Y},
                       {QStringLiteral("Z"), v.Z},
                       {QStringLiteral("OldLine"), v.OldLine}});
    Dataset* points = dm1.TbPoint;
    TDM1::VertexPlace place;
    // The new vertices go after the table's current point. A closed or empty table has none, so
    // place keeps its defaults.
    if (points->isActive() && !points->isEmpty())
        place.After = points->fieldByName(QStringLiteral("ID_Point")).Value();
    dm1.AppendVertices(points, values, place);
    return int(values.size());
}

} // namespace ExcelImport
