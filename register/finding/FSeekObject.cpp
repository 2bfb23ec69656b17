/*
 * Lets the user pick one search criterion, run the search and step through the matches in a list
 * beside the fields. The search object holds the rows and the cursor; the window only mirrors them
 * through fillGrid and setWidth, which therefore have to follow each change of the result. The
 * list is visible, and the window wide, only while a search is open and has rows. Buttons, double
 * clicks and mark shortcuts all run through CommandGuard.
 */
#include "register/finding/FSeekObject.h"

#include "platform/dialogs/CommandGuard.h"
#include "register/finding/ParcelMarks.h"

#include <QAction>
#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace {
// Window widths without and with the list of matches; setWidth switches between them.
constexpr int kNarrow = 445;
constexpr int kWide = 773;
} // namespace

TSeekObject::TSeekObject(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("SeekObject"));
    setWindowTitle(QStringLiteral("Поиск по фамилии и адресу"));
    auto* criteria = new QWidget(this);
    criteria->setObjectName(QStringLiteral("Panel1"));
    auto* grid = new QGridLayout(criteria);
    const QList<SeekObject::Criterion>& all = SeekObject::Criteria();
    // Index i ties a criterion to its radio button and field, and is also what search.Run
    // receives. Other loops here count to nine, so the criteria and both arrays must stay at nine
    // entries.
    for (int i = 0; i < all.size(); ++i) {
        Radio[i] = new QRadioButton(all[i].Caption, criteria);
        Radio[i]->setObjectName(all[i].Radio);
        Edit[i] = new QLineEdit(criteria);
        Edit[i]->setObjectName(all[i].Edit);
        Edit[i]->installEventFilter(this);
        grid->addWidget(Radio[i], i, 0);
        grid->addWidget(Edit[i], i, 1);
    }
    Radio[0]->setChecked(true);
    SpeedButton3 = new QPushButton(QStringLiteral("&Найти"), criteria);
    SpeedButton3->setObjectName(QStringLiteral("SpeedButton3"));
    FindNext = new QPushButton(QStringLiteral("&Найти далее"), criteria);
    FindNext->setObjectName(QStringLiteral("FindNext"));
    FindNext->setEnabled(false);
    SpeedButton2 = new QPushButton(QStringLiteral("&Отменить"), criteria);
    SpeedButton2->setObjectName(QStringLiteral("SpeedButton2"));
    // Push buttons in a dialog are auto-default, so Enter in a field would press one of them.
    // Enter is handled in eventFilter instead.
    for (QPushButton* b : {SpeedButton3, FindNext, SpeedButton2})
        b->setAutoDefault(false);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(SpeedButton3);
    buttons->addWidget(FindNext);
    buttons->addWidget(SpeedButton2);
    grid->addLayout(buttons, int(all.size()), 0, 1, 2);
    connect(SpeedButton3, &QPushButton::clicked, this,
            [this] { CommandGuard::run([this] { SpeedButton3Click(); }); });
    connect(FindNext, &QPushButton::clicked, this,
            [this] { CommandGuard::run([this] { FindNextClick(); }); });
    connect(SpeedButton2, &QPushButton::clicked, this, &QDialog::reject);
    criteria->setFixedWidth(kNarrow - 10);

    DBGridSelect = new QTableWidget(this);
    DBGridSelect->setObjectName(QStringLiteral("DBGridSelect"));
    DBGridSelect->setColumnCount(1);
    DBGridSelect->setEditTriggers(QAbstractItemView::NoEditTriggers);
    DBGridSelect->setSelectionBehavior(QAbstractItemView::SelectRows);
    DBGridSelect->setSelectionMode(QAbstractItemView::SingleSelection);
    DBGridSelect->verticalHeader()->hide();
    DBGridSelect->horizontalHeader()->setStretchLastSection(true);
    connect(DBGridSelect, &QTableWidget::cellDoubleClicked, this,
            [this] { CommandGuard::run([this] { DBGridSelectDblClick(); }); });

    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 4);
    layout->addWidget(criteria, 0, Qt::AlignTop);
    layout->addWidget(DBGridSelect, 1);

    MarkPolygon = new QAction(this);
    MarkPolygon->setObjectName(QStringLiteral("MarkPolygon"));
    MarkPolygon->setShortcut(QKeySequence(QStringLiteral("Ctrl+M")));
    UnMarkPolygon = new QAction(this);
    UnMarkPolygon->setObjectName(QStringLiteral("UnMarkPolygon"));
    UnMarkPolygon->setShortcut(QKeySequence(QStringLiteral("Ctrl+U")));
    for (QAction* a : {MarkPolygon, UnMarkPolygon}) {
        a->setShortcutContext(Qt::WindowShortcut);
        addAction(a);
    }
    // Ctrl+M here sets the mark, while the main window's command toggles it, so pressing it twice
    // keeps the parcel marked.
    connect(MarkPolygon, &QAction::triggered, this,
            [] { CommandGuard::run([] { ParcelMarks::MarkCurrent(ParcelMarks::MarkMode::Set); }); });
    connect(UnMarkPolygon, &QAction::triggered, this,
            [] { CommandGuard::run([] { ParcelMarks::MarkCurrent(ParcelMarks::MarkMode::Clear); }); });
    // No search is open yet, so this hides the list and starts the window narrow.
    setWidth();
}

void TSeekObject::SpeedButton3Click() {
    // Disabled before the search runs, so it stays off if the statement fails.
    FindNext->setEnabled(false);
    int index = 0;
    for (int i = 0; i < 9; ++i)
        if (Radio[i]->isChecked())
            index = i;
    {
        // A failing statement leaves the list closed and the window narrow.
        CommandGuard::Cleanup closed([this] {
            search.Close();
            fillGrid();
            setWidth();
        });
        // The cleanup above is in place before this call because the call may throw. On success
        // the open result is kept and shown below.
        search.Run(index, Edit[index]->text());
    }
    FindNext->setEnabled(search.IsOpen());
    fillGrid();
    setWidth();
}

void TSeekObject::FindNextClick() {
    // Moves the cursor of the search; the list then only follows it.
    search.FindNext();
    if (search.IsOpen() && !search.Rows().isEmpty())
        DBGridSelect->setCurrentCell(search.Cursor(), 0);
}

void TSeekObject::DBGridSelectDblClick() {
    // The row number can be passed on as it is, because fillGrid writes the matches in the order
    // of Rows().
    search.Show(DBGridSelect->currentRow());
}

void TSeekObject::FormActivate() {
    // The window is kept between uses, so button and width are brought in line with the search
    // each time it is shown.
    FindNext->setEnabled(search.IsOpen());
    setWidth();
}

void TSeekObject::fillGrid() {
    const QList<SeekObject::Match>& rows = search.Rows();
    const int c = search.CriterionIndex();
    // clear() drops the header text along with the cells but keeps the row count, so both are set
    // again below.
    DBGridSelect->clear();
    DBGridSelect->setRowCount(int(rows.size()));
    // A negative index means no criterion to take a title from, and at() must not be called with
    // it.
    if (c >= 0)
        DBGridSelect->setHorizontalHeaderLabels({SeekObject::Criteria().at(c).Title});
    for (int i = 0; i < rows.size(); ++i)
        DBGridSelect->setItem(i, 0, new QTableWidgetItem(rows[i].Text));
    if (!rows.isEmpty())
        DBGridSelect->setCurrentCell(search.Cursor(), 0);
}

void TSeekObject::setWidth() {
    const bool wide = search.IsOpen() && !search.Rows().isEmpty();
    DBGridSelect->setVisible(wide);
    // A fixed width also keeps the user from resizing the window sideways.
    setFixedWidth(wide ? kWide : kNarrow);
}

void TSeekObject::showEvent(QShowEvent* event) {
    FormActivate();
    QDialog::showEvent(event);
}

bool TSeekObject::eventFilter(QObject* watched, QEvent* event) {
    for (int i = 0; i < 9; ++i) {
        if (watched != Edit[i])
            continue;
        // Entering a field picks its criterion, so the search uses the field the user is typing
        // in.
        if (event->type() == QEvent::FocusIn)
            Radio[i]->setChecked(true);
        else if (event->type() == QEvent::KeyRelease) {
            // The search starts when Enter is released, through the same click as the button; the
            // press is swallowed below.
            const int key = static_cast<QKeyEvent*>(event)->key();
            if (key == Qt::Key_Return || key == Qt::Key_Enter)
                SpeedButton3->click();
        } else if (event->type() == QEvent::KeyPress) {
            // Enter must not close the dialog.
            const int key = static_cast<QKeyEvent*>(event)->key();
            if (key == Qt::Key_Return || key == Qt::Key_Enter)
                return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}
