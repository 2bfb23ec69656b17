/*
 * Changes how grid cells are drawn by adjusting the style option; the stored values are not
 * touched. The row and column of the index are used directly on the model, so the view has to show
 * that model without a proxy.
 */
#include "register/GridMarksUi.h"

#include "platform/dataset/Dataset.h"
#include "platform/dataset/DatasetModel.h"

GridMarksDelegate::GridMarksDelegate(QObject* parent, DatasetModel* model, RowColour colour)
    : QStyledItemDelegate(parent), m_model(model), m_colour(std::move(colour)) {}

void GridMarksDelegate::initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const {
    // Must come first: it fills in the text and palette that the code below reads and replaces.
    QStyledItemDelegate::initStyleOption(option, index);
    Dataset* ds = m_model->dataset();
    if (!ds)
        return;
    const QString field = m_model->fieldName(index.column());
    const QString text = option->text;
    if (field.compare(QLatin1String("Ok"), Qt::CaseInsensitive) == 0 ||
        field.compare(QLatin1String("Flag"), Qt::CaseInsensitive) == 0 ||
        field.compare(QLatin1String("Mark"), Qt::CaseInsensitive) == 0) {
        option->displayAlignment = Qt::AlignCenter;
        option->font.setBold(true);
        // Other texts in a mark column stay as they are, only bold and centred.
        if (text == QStringLiteral("ю")) {
            option->text = QStringLiteral("☑");
            option->palette.setColor(QPalette::Text, QColor(0, 128, 128));
        } else if (text == QStringLiteral("ь")) {
            option->text = QStringLiteral("✔");
            option->palette.setColor(QPalette::Text, Qt::red);
        } else if (text == QStringLiteral("э")) {
            option->text = QStringLiteral("☒");
        }
        // Leaves before the row colour, which would otherwise replace the mark's own colour.
        return;
    }
    if (m_colour) {
        const QColor c = m_colour(*ds, index.row());
        // An invalid colour means the rule has no wish for this row, so the default stays.
        if (c.isValid())
            option->palette.setColor(QPalette::Text, c);
    }
}
