// Worksheet vertex rows appended to the current parcel's contour.
#include "data/AccessRights.h"
#include "data/Data1.h"
#include "exchange/StoreSupport.h"
#include "exchange/points/ExcelImport.h"
#include "platform/VlmError.h"
#include "platform/dataset/Dataset.h"
#include "platform/workbook/WorkbookReader.h"

#include <QFileInfo>

#include <vector>

namespace ExcelImport {

// Hands the rows to AppendVertexRun through a callback that fills one chunk per call. The flags
// name the optional fields that are filled beside X, Y and the number.
int StoreVertices(TDM1& dm1, const VertexRows& rows) {
    if (rows.empty())
        return 0;
    Dataset* points = dm1.TbPoint;
    TDM1::VertexPlace place;
    // Only a table that is open and has rows gives a vertex to append after; otherwise the place
    // keeps its default.
    if (points->isActive() && !points->isEmpty())
        place.After = points->fieldByName(QStringLiteral("ID_Point")).Value();
    auto next = rows.begin();
    const qint64 written = dm1.AppendVertexRun(
        points, TDM1::VertexZ | TDM1::VertexLitera | TDM1::VertexOldLine,
        [&](std::vector<TDM1::VertexValues>& chunk) {
            // The iterator lives outside the callback, so each call goes on where the last one
            // stopped. With 250 rows, a limit of 100 and chunks that arrive empty, the calls add
            // 100, 100 and 50, and a further call adds nothing.
            for (; next != rows.end() && int(chunk.size()) < dm1.VertexChunkRows; ++next) {
                TDM1::VertexValues v;
                v.X = next->X;
                v.Y = next->Y;
                v.Z = next->Z;
                v.Number = next->Number;
                // Longer letters are cut to five characters: "абвгдеж" is stored as "абвгд".
                v.Litera = next->Litera.left(5);
                v.OldLine = next->OldLine;
                chunk.push_back(std::move(v));
            }
        },
        place);
    return int(written);
}

int ImportVertexSheet(TDM1& dm1, const QString& path, const QString& sheet, const RowProgress& progress) {
    // The right and the current parcel are checked before the workbook is opened, so a refused
    // import costs no reading.
    if (!dm1.HasRight(AccessRights::EditGeometry))
        throw VlmError(QStringLiteral("Нет прав на изменение координат и контуров"));
    Dataset* parcel = dm1.QbObject;
    if (!parcel || !parcel->isActive() || parcel->isEmpty())
        throw VlmError(QStringLiteral("Не выбран участок для импорта координат"));
    // The rows' values are held, never the sheet's cells; the workbook is
    // let go before they are stored.
    VertexRows rows;
    WorkbookReader(path).readRows(sheet, 6, [&](int row, const std::vector<QVariant>& cells) {
        // If the reader starts again from row 1, what was gathered so far is dropped; otherwise
        // the vertices would be doubled.
        if (row == 1)
            rows.clear();
        const QVariant& first = cells[0];
        // Same test as in ReadVertexRow, so the dereference below has a value. Returning false
        // marks the end of the vertex rows.
        if (!first.isValid() || first.isNull() || first.toString().trimmed().isEmpty())
            return false;
        if (progress)
            progress(row);
        // Columns count from 1 and the vector from 0: column 6 is cells[5], the last of the six
        // requested.
        rows.push_back(*ReadVertexRow(row, [&](int column) { return cells[std::size_t(column - 1)]; }));
        return true;
    });
    // Only storing is wrapped. Errors from reading already name their cell, while a failure here
    // gets the sheet, the file name and the vertex count added.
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
