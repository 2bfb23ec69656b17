// Worksheet vertex rows appended to the current parcel's contour.
#include "data/AccessRights.h"
#include "data/Data1.h"
#include "exchange/StoreSupport.h"
#include "exchange/points/ExcelImport.h"
#include "platform/VlmError.h"
#include "platform/dataset/Dataset.h"
#include "platform/workbook/WorkbookReader.h"

#include <QFileInfo>

namespace ExcelImport {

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
    if (points->isActive() && !points->isEmpty())
        place.After = points->fieldByName(QStringLiteral("ID_Point")).Value();
    dm1.AppendVertices(points, values, place);
    return int(values.size());
}

int ImportVertexSheet(TDM1& dm1, const QString& path, const QString& sheet, const RowProgress& progress) {
    if (!dm1.HasRight(AccessRights::EditGeometry))
        throw VlmError(QStringLiteral("Нет прав на изменение координат и контуров"));
    Dataset* parcel = dm1.QbObject;
    if (!parcel || !parcel->isActive() || parcel->isEmpty())
        throw VlmError(QStringLiteral("Не выбран участок для импорта координат"));
    WorkbookReader book(path);
    book.selectSheet(sheet);
    const std::vector<VertexRow> rows =
        ReadVertexRows([&book](int row, int column) { return book.cell(row, column); }, progress);
    try {
        return StoreVertices(dm1, rows);
    } catch (...) {
        StoreSupport::RethrowFailure(
            DbConnection::required(dm1.TbPoint->connection()),
            QStringLiteral("Импорт листа %1 файла %2").arg(sheet, QFileInfo(path).fileName()),
            QStringLiteral("запись %1 вершин").arg(rows.size()));
    }
}

} // namespace ExcelImport
