#pragma once
#include <QColor>
#include <QStyledItemDelegate>

#include <functional>

class Dataset;
class DatasetModel;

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
