#pragma once
// The calculation table StringGrid1 as an item model: model row r and column
// c are the grid's row r + 1 and column c + 1; the grid's fixed row 0 gives
// the titles and its fixed column 0 the row numbers. An edit goes through
// the table's edit hook.
#include "drawing/calc/CalcTableCommands.h"

#include <QAbstractTableModel>

class CalcGridModel : public QAbstractTableModel {
public:
    explicit CalcGridModel(CalcTableCommands& calc, QObject* parent = nullptr);

    // Column widths in pixels, column 0 first.
    static const std::array<int, EditorHost::GridColumns> Widths;
    // The titles of row 0 into the grid.
    static void WriteTitles(EditorHost& host);

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;
    // A row moved from one place to another, the rows between shifted.
    void MoveRow(int from, int to);
    // The grid changed outside the model.
    void Refresh();

private:
    CalcTableCommands& m_calc;
};
