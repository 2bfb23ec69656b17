#pragma once
#include <QColor>
#include <QStyledItemDelegate>

#include <functional>

class Dataset;
class DatasetModel;
class QTableView;

namespace GridMarks {
// The symbol a mark shows as ("ю" a ticked box, "ь" a tick, "э" a crossed
// box); any other text as it is.
QString Symbol(const QString& mark);
// Titles of the mark columns (`Ok`, `Flag`, `Mark`) show the marks' symbols
// as the cells do; columns of cadastral numbers (`IKN`) are wide enough for
// a whole number.
void ShowColumns(QTableView* grid, DatasetModel* model);
} // namespace GridMarks

// Draws a register grid's mark columns (`Ok` "ю", `Flag` "ь", `Mark` "э")
// as symbols, bold and centred, and the other cells of a row in the colour
// the row's values ask for (when a colour rule is given).
class GridMarksDelegate : public QStyledItemDelegate {
public:
    using RowColour = std::function<QColor(Dataset&, int row)>;
    GridMarksDelegate(QObject* parent, DatasetModel* model, RowColour colour = {});

protected:
    void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override;

private:
    DatasetModel* m_model;
    RowColour m_colour;
};
