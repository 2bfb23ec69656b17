/*
 * Shows the log rows of one record: labels for the current row above, the whole list below.
 * prepare opens DM2.QbEvent through EventHistory for the register named by Hint, sets the column
 * titles and fills the labels. From then on the dataset's hook and its currentRowChanged signal
 * both lead to showCurrent, so the labels follow the grid. reject closes the query again through
 * finish. RowDelegate paints the row backgrounds by the rule in EventHistory::RowColour.
 */
#include "register/records/LstEvent.h"

#include "data/Data2.h"
#include "platform/dataset/Dataset.h"
#include "platform/dataset/DatasetBindersUi.h"
#include "platform/dataset/DatasetField.h"
#include "platform/dataset/DatasetModel.h"
#include "register/records/EventHistory.h"

#include <QApplication>
#include <QFormLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPainter>
#include <QPalette>
#include <QSplitter>
#include <QStatusBar>
#include <QStyledItemDelegate>
#include <QTableView>
#include <QVBoxLayout>

namespace {
// Even rows light grey, the selected row in the active caption's colour.
class RowDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override {
        const bool selected = option.state & QStyle::State_Selected;
        const QColor active = QApplication::palette().color(QPalette::Active, QPalette::Highlight);
        // Model rows count from 0 and record numbers from 1. The first row is number 1 and keeps
        // the grid's background; the second is number 2 and turns grey.
        if (const auto colour = EventHistory::RowColour(index.row() + 1, selected, active))
            painter->fillRect(option.rect, *colour);
        QStyleOptionViewItem plain = option;
        // Without the selected state the base class draws no highlight of its own over the colour
        // just filled in. The option is const, hence the copy.
        plain.state &= ~QStyle::State_Selected;
        QStyledItemDelegate::paint(painter, plain, index);
    }
};
} // namespace

TListEvent::TListEvent(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("ListEvent"));
    setWindowTitle(QStringLiteral("Список изменений текщей записи"));
    auto* top = new QWidget(this);
    // A plain child widget does not fill its background by default, so the white palette below
    // would have no effect without this.
    top->setAutoFillBackground(true);
    QPalette white = top->palette();
    white.setColor(QPalette::Window, Qt::white);
    top->setPalette(white);
    auto* form = new QFormLayout(top);
    const auto label = [&](const char* caption, const char* name) {
        auto* l = new QLabel(top);
        l->setObjectName(QString::fromLatin1(name));
        form->addRow(QString::fromUtf8(caption), l);
        return l;
    };
    // Holds the register's name, set once in prepare; the other labels change with the current
    // row.
    Label7 = label("База данных", "Label7");
    lbNote = label("Запись", "lbNote");
    lbEvent = label("Действие", "lbEvent");
    lbDate = label("Дата", "lbDate");
    lbUser = label("Пользователь", "lbUser");
    lbComputer = label("Компьютер", "lbComputer");

    Dataset* ds = DM2->QbEvent;
    DBGrid1 = new QTableView(this);
    DBGrid1->setObjectName(QStringLiteral("DBGrid1"));
    DBGrid1->setSelectionBehavior(QAbstractItemView::SelectRows);
    DBGrid1->setSelectionMode(QAbstractItemView::SingleSelection);
    DBGrid1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    DBGrid1->verticalHeader()->hide();
    // The view does not take ownership of a delegate, so the grid is made its parent and deletes
    // it.
    DBGrid1->setItemDelegate(new RowDelegate(DBGrid1));
    bindGrid(DBGrid1, ds,
             {QStringLiteral("DateEdit"), QStringLiteral("EventName"), QStringLiteral("Login"),
              QStringLiteral("Name"), QStringLiteral("Computer"), QStringLiteral("Note")})
        ->model()
        ->setEditable(false);
    // showCurrent may run more than once for the same move; it only reads the row and sets texts,
    // so repeats do no harm.
    ds->addUpdateRecordHook([this] { showCurrent(); });
    connect(ds, &Dataset::currentRowChanged, this, [this] { showCurrent(); });

    auto* splitter = new QSplitter(Qt::Vertical, this);
    splitter->addWidget(top);
    splitter->addWidget(DBGrid1);
    // Index 1 is the grid, which receives the extra height when the window grows.
    splitter->setStretchFactor(1, 1);
    StatusBar1 = new QStatusBar(this);
    StatusBar1->setObjectName(QStringLiteral("StatusBar1"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(splitter, 1);
    layout->addWidget(StatusBar1);
    resize(720, 460);
}

void TListEvent::prepare() {
    // Hint must be set before this call. For an unknown word or a register without a record, Open
    // returns an empty text and leaves the query closed, so showCurrent then clears the labels.
    Label7->setText(EventHistory::Open(Hint));
    Dataset* ds = DM2->QbEvent;
    // Column titles are the fields' labels once the query is open.
    const std::pair<const char*, const char*> titles[] = {
        {"DateEdit", "Дата"},     {"EventName", "Действие"}, {"Login", "Имя"},
        {"Name", "Пользователь"}, {"Computer", "Компьютер"}, {"Note", "Информация о записи"}};
    for (const auto& t : titles)
        if (DatasetField* f = ds->findField(QString::fromLatin1(t.first)))
            f->setDisplayLabel(QString::fromUtf8(t.second));
    showCurrent();
}

void TListEvent::showCurrent() {
    Dataset* ds = DM2 ? DM2->QbEvent : nullptr;
    QLabel* labels[] = {lbNote, lbEvent, lbDate, lbUser, lbComputer};
    // Clearing keeps the texts of an earlier record from remaining beside an empty grid. Label7 is
    // not in the array and keeps the register's name.
    if (!ds || !ds->isActive() || ds->isEmpty()) {
        for (QLabel* l : labels)
            l->clear();
        return;
    }
    const auto text = [ds](const char* field) {
        const DatasetField* f = ds->findField(QString::fromLatin1(field));
        // A column missing from the query reads as empty text instead of failing.
        return f ? f->displayText() : QString();
    };
    lbNote->setText(text("Note"));
    lbEvent->setText(text("EventName"));
    lbDate->setText(text("DateEdit"));
    // The space is added even if one part is empty: Login "admin" without a Name gives "admin" and
    // a trailing space.
    lbUser->setText(text("Login") + QLatin1Char(' ') + text("Name"));
    lbComputer->setText(text("OS") + QLatin1Char(' ') + text("Computer"));
}

void TListEvent::finish() {
    EventHistory::Close();
}

// QDialog sends both Escape and the closing of a visible window here, so the query is closed
// either way before the dialog hides.
void TListEvent::reject() {
    finish();
    QDialog::reject();
}
