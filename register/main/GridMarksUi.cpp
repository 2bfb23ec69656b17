/*
 * Shows register marks as symbols, both in a grid's cells and in its column titles. ShowColumns
 * and the delegate pick the mark columns by field name and translate through Symbol, so a title
 * and its cells agree. ShowColumns works on the model's present columns and titles, so it has to
 * be called when the model already has them.
 */
#include "register/main/GridMarksUi.h"

#include "platform/dataset/Dataset.h"
#include "platform/dataset/DatasetModel.h"

#include <QFontMetrics>
#include <QHeaderView>
#include <QTableView>

namespace {
bool isMarkColumn(const QString& field) {
    for (const char* name : {"Ok", "Flag", "Mark"})
        if (field.compare(QLatin1String(name), Qt::CaseInsensitive) == 0)
            return true;
    return false;
}
} // namespace

namespace GridMarks {

QString Symbol(const QString& mark) {
    if (mark == QStringLiteral("ю"))
        return QStringLiteral("☑");
    if (mark == QStringLiteral("ь"))
        return QStringLiteral("✔");
    if (mark == QStringLiteral("э"))
        return QStringLiteral("☒");
    return mark;
}

// Symbol hands back a text it does not know, so a title that is already a symbol survives another
// call. Widths are raised but not reduced here: a column wider than the number needs keeps its
// width.
void ShowColumns(QTableView* grid, DatasetModel* model) {
    QStringList titles;
    for (int c = 0; c < model->columnCount(); ++c) {
        const QString title = model->headerData(c, Qt::Horizontal).toString();
        titles << (isMarkColumn(model->fieldName(c)) ? Symbol(title) : title);
    }
    model->setTitles(titles);
    // A whole cadastral number: ten digits, the zone, the block and the parcel.
    const int iknWidth = grid->fontMetrics().horizontalAdvance(QStringLiteral("0000000000:00:000:0000")) + 16;
    for (int c = 0; c < model->columnCount(); ++c)
        if (model->fieldName(c).compare(QLatin1String("IKN"), Qt::CaseInsensitive) == 0 &&
            grid->columnWidth(c) < iknWidth)
            grid->setColumnWidth(c, iknWidth);
}

} // namespace GridMarks

GridMarksDelegate::GridMarksDelegate(QObject* parent, DatasetModel* model, RowColour colour)
    : QStyledItemDelegate(parent), m_model(model), m_colour(std::move(colour)) {}

void GridMarksDelegate::initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const {
    QStyledItemDelegate::initStyleOption(option, index);
    Dataset* ds = m_model->dataset();
    if (!ds)
        return;
    const QString field = m_model->fieldName(index.column());
    const QString text = option->text;
    if (isMarkColumn(field)) {
        option->displayAlignment = Qt::AlignCenter;
        option->font.setBold(true);
        option->text = GridMarks::Symbol(text);
        // Compares the saved text, because option->text already holds the symbol.
        if (text == QStringLiteral("ю"))
            option->palette.setColor(QPalette::Text, QColor(0, 128, 128));
        else if (text == QStringLiteral("ь"))
            option->palette.setColor(QPalette::Text, Qt::red);
        // Mark cells leave here, so the row's colour rule cannot override the colour of a mark.
        return;
    }
    if (m_colour) {
        const QColor c = m_colour(*ds, index.row());
        if (c.isValid())
            option->palette.setColor(QPalette::Text, c);
    }
}
