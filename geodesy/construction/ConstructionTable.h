#pragma once
#include "geodesy/construction/BaseFitting.h"

#include <QString>
#include <QVector>

#include <functional>

class EditorHost;

// The drawing editor's calculation table as the construction windows fill
// it: the editor's host with its table, the table's own clearing ("Очистка
// списка углов и расстояний") and drawing ("Прорисовка просчитаных
// координат"), its current row and its recalculation. Without the editor Host is null and
// nothing is written.
namespace ConstructionTable {
struct Link {
    EditorHost* Host = nullptr;
    std::function<void()> Clear;
    std::function<void()> Draw;
    std::function<int()> CurrentRow;
    // The editor's recalculation and redrawing of the parcel after its
    // points were rewritten.
    std::function<void()> Recalc;
};

void Clear(const Link& link);
void Draw(const Link& link);
// A cell's text; empty outside the table.
QString Cell(const Link& link, int row, int col);
void SetCell(const Link& link, int row, int col, const QString& text);
// X, Y, Z of the points into columns 6, 7 and 8, one row each from row.
void PutPoints(const Link& link, int row, const QVector<BaseFitting::Point3>& points,
               const std::function<QString(double)>& text);
} // namespace ConstructionTable
