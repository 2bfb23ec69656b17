/*
 * Shows a dataset as a column of cards: one real panel for the current record and plain labels
 * with summary texts for the rows around it. The dataset signals hooked in the constructor, a
 * resize and a change of the summary columns all end in reload, which rebuilds the layout from
 * scratch. A click on a label goes through eventFilter and moveTo to the dataset, and the picture
 * follows from the dataset's signals rather than from the click itself.
 */
#include "platform/dataset/DatasetCardGridUi.h"

#include "platform/dataset/Dataset.h"
#include "platform/dataset/DatasetField.h"
#include "platform/dialogs/CommandGuard.h"

#include <QApplication>
#include <QEvent>
#include <QFrame>
#include <QLabel>
#include <QMouseEvent>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

DatasetCardGrid::DatasetCardGrid(Dataset* dataset, QWidget* parent) : QWidget(parent), m_dataset(dataset) {
    m_layout = new QVBoxLayout(this);
    m_layout->setContentsMargins(0, 0, 0, 0);
    m_layout->setSpacing(0);
    // Keeps the layout from setting the grid's minimum size from its rows, since here the height
    // decides the rows.
    m_layout->setSizeConstraint(QLayout::SetNoConstraint);
    m_panel = new QFrame(this);
    m_panel->setObjectName(QStringLiteral("CurrentPanel"));
    static_cast<QFrame*>(m_panel)->setFrameShape(QFrame::StyledPanel);
    m_panel->installEventFilter(this);
    setFocusPolicy(Qt::StrongFocus);
    // Entering any control of the grid enters the grid.
    connect(qApp, &QApplication::focusChanged, this, [this](QWidget*, QWidget* now) {
        if (now && (now == this || isAncestorOf(now)))
            emit entered();
    });
    if (m_dataset) {
        for (auto signal : {&Dataset::currentRowChanged, &Dataset::rowChanged})
            connect(m_dataset, signal, this, [this] { reload(); });
        connect(m_dataset, &Dataset::resetDone, this, [this] { reload(); });
        connect(m_dataset, &Dataset::rowsInserted, this, [this] { reload(); });
        connect(m_dataset, &Dataset::rowsRemoved, this, [this] { reload(); });
    }
    reload();
}

void DatasetCardGrid::setSummaryColumns(const QStringList& fields) {
    m_columns = fields;
    reload();
}

QString DatasetCardGrid::summary(int row) {
    QStringList parts;
    // Reached only from reload's row loop, which does not run without an open dataset, so
    // m_dataset needs no check here. A name the dataset lacks is skipped.
    for (const QString& f : m_columns) {
        if (const DatasetField* field = m_dataset->findField(f))
            parts << field->displayTextOf(m_dataset->rowValue(row, field->index()));
    }
    return parts.join(QStringLiteral("   "));
}

QStringList DatasetCardGrid::rowTexts() const {
    QStringList r;
    for (QLabel* l : m_labels)
        r << l->text();
    return r;
}

void DatasetCardGrid::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    reload();
}

int DatasetCardGrid::rowCount() const {
    return std::max(1, int(std::lround(double(height()) / RowHeight)));
}

void DatasetCardGrid::reload() {
    // The current row's panel keeps the height its controls need (a card of
    // several lines is taller than a row); the other rows fill what is left.
    const int panelHeight = std::max(RowHeight, m_panel->minimumSizeHint().height());
    m_panel->setMinimumHeight(panelHeight);
    // With a height of 155 and a panel of 62, (155 - 62) / 31 = 3 labels fit beside the panel, so
    // m_rows is 4 while rowCount() is 5. A grid lower than its panel clamps to 0 labels and shows
    // the panel alone.
    m_rows = 1 + std::clamp((height() - panelHeight) / RowHeight, 0, rowCount() - 1);
    for (QLabel* l : m_labels) {
        m_layout->removeWidget(l);
        l->hide();
        // A click on a label can lead here while that label's event is still being filtered, so it
        // must outlive this call.
        l->deleteLater();
    }
    m_labels.clear();
    m_shown.clear();
    m_layout->removeWidget(m_panel);
    // Drops the stretch the previous reload added; backwards, because takeAt shifts the later
    // indices.
    for (int i = m_layout->count() - 1; i >= 0; --i)
        if (m_layout->itemAt(i)->spacerItem())
            delete m_layout->takeAt(i);
    const bool open = m_dataset && m_dataset->isActive();
    const int count = open ? m_dataset->bufferedCount() : 0;
    const int current = open && !m_dataset->isEmpty() ? m_dataset->currentRow() : -1;
    // The current row stays in sight.
    if (current >= 0) {
        // Scrolls no further than needed: with m_top 2 and 4 rows, current row 6 gives m_top 3 and
        // shows rows 3 to 6.
        if (current < m_top)
            m_top = current;
        if (current >= m_top + m_rows)
            m_top = current - m_rows + 1;
    }
    // After rows are removed the window slides back, so no space stays blank while rows above
    // could fill it.
    m_top = std::clamp(m_top, 0, std::max(0, count - m_rows));
    m_panel->setVisible(current >= 0);
    for (int row = m_top; row < std::min(count, m_top + m_rows); ++row) {
        if (row == current) {
            m_layout->addWidget(m_panel);
            m_shown << -1;
            continue;
        }
        auto* label = new QLabel(summary(row), this);
        label->setObjectName(QStringLiteral("Row%1").arg(row));
        label->setFrameShape(QFrame::StyledPanel);
        label->setFixedHeight(RowHeight);
        // Carries the row to eventFilter; labels are made anew on each reload, so the number
        // matches the latest layout.
        label->setProperty("row", row);
        label->installEventFilter(this);
        m_layout->addWidget(label);
        m_labels << label;
        m_shown << row;
    }
    if (current < 0) {
        m_layout->addWidget(m_panel);
        m_panel->hide();
    }
    m_layout->addStretch();
}

void DatasetCardGrid::moveTo(int row) {
    CommandGuard::run([this, row] {
        if (m_dataset && m_dataset->isActive())
            m_dataset->moveBy(row - m_dataset->currentRow());
    });
}

bool DatasetCardGrid::eventFilter(QObject* watched, QEvent* event) {
    // A press counts as entering even when the focus is already inside and does not move.
    if (event->type() == QEvent::MouseButtonPress)
        emit entered();
    if (event->type() == QEvent::MouseButtonDblClick) {
        emit doubleClicked();
        return false;
    }
    if (event->type() == QEvent::MouseButtonPress && watched != m_panel) {
        const QVariant row = watched->property("row");
        if (row.isValid()) {
            moveTo(row.toInt());
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void DatasetCardGrid::mouseDoubleClickEvent(QMouseEvent* event) {
    emit doubleClicked();
    QWidget::mouseDoubleClickEvent(event);
}
