/*
 * Gives Qt views direct access to the calculation table: the model keeps no copy, so reads return
 * the grid's own text. An edit goes to StringGrid1SetEditText, which recomputes the traverse, and
 * then the whole table is reported as changed. Moving a row writes to the grid directly and only
 * reports the change. Code that alters the grid by another way has to call Refresh, or the views
 * keep showing old text.
 */
#include "drawing/calc/CalcGridModel.h"

// Column 5 has no title and is a 2-pixel gap between the angle columns and the coordinates.
const std::array<int, EditorHost::GridColumns> CalcGridModel::Widths = {21, 28, 32, 32, 29, 2,  61, 56,
                                                                        64, 64, 64, 64, 64, 64, 64};

void CalcGridModel::WriteTitles(EditorHost& host) {
    auto& titles = host.StringGrid1[0];
    titles[0] = QStringLiteral("№");
    titles[1] = QStringLiteral("    L");
    titles[2] = QStringLiteral("° град");
    titles[3] = QStringLiteral("' мин.");
    titles[4] = QStringLiteral("\" сек.");
    titles[6] = QStringLiteral("        X");
    titles[7] = QStringLiteral("        Y");
    titles[8] = QStringLiteral("         Z");
}

CalcGridModel::CalcGridModel(CalcTableCommands& calc, QObject* parent)
    : QAbstractTableModel(parent), m_calc(calc) {
    WriteTitles(m_calc.Host);
}

int CalcGridModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : int(m_calc.Host.StringGrid1.size()) - 1;
}

int CalcGridModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : EditorHost::GridColumns - 1;
}

QVariant CalcGridModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || (role != Qt::DisplayRole && role != Qt::EditRole))
        return {};
    return m_calc.Host.StringGrid1[size_t(index.row() + 1)][size_t(index.column() + 1)];
}

QVariant CalcGridModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (role == Qt::DisplayRole) {
        if (orientation == Qt::Horizontal)
            return m_calc.Host.StringGrid1[0][size_t(section + 1)];
        // Section 1 is grid row 2 and shows 1, the same number that TablePicture draws beside that
        // row's point.
        return QString::number(section); // row index minus one
    }
    if (role == Qt::SizeHintRole && orientation == Qt::Horizontal)
        return QSize(Widths[size_t(section + 1)], 18);
    return QAbstractTableModel::headerData(section, orientation, role);
}

Qt::ItemFlags CalcGridModel::flags(const QModelIndex& index) const {
    return QAbstractTableModel::flags(index) | Qt::ItemIsEditable;
}

bool CalcGridModel::setData(const QModelIndex& index, const QVariant& value, int role) {
    if (!index.isValid() || role != Qt::EditRole)
        return false;
    m_calc.StringGrid1SetEditText(index.row() + 1, index.column() + 1, value.toString());
    // The traverse may have written any row below.
    Refresh();
    return true;
}

void CalcGridModel::MoveRow(int from, int to) {
    auto& grid = m_calc.Host.StringGrid1;
    const int a = from + 1, b = to + 1;
    // A position outside the table, or a move onto itself, changes nothing.
    if (a == b || a < 1 || b < 1 || a >= int(grid.size()) || b >= int(grid.size()))
        return;
    // Column 0 holds the row number and stays.
    auto moved = grid[size_t(a)];
    // Each row takes the text of its neighbour towards the target. Moving model row 0 to 2 gives a
    // = 1 and b = 3: row 1 takes row 2, row 2 takes row 3, and row 3 gets the saved text.
    const int step = a < b ? 1 : -1;
    for (int r = a; r != b; r += step)
        for (int c = 1; c < EditorHost::GridColumns; ++c)
            grid[size_t(r)][size_t(c)] = grid[size_t(r + step)][size_t(c)];
    for (int c = 1; c < EditorHost::GridColumns; ++c)
        grid[size_t(b)][size_t(c)] = moved[size_t(c)];
    Refresh();
}

void CalcGridModel::Refresh() {
    emit dataChanged(index(0, 0), index(rowCount() - 1, columnCount() - 1));
}
