/*
 * Builds the common frames of record cards and list pickers and keeps a folder's windows by name.
 * A derived window supplies protocol(), which holds Hint and the dataset, and adds its own fields,
 * actions and columns through the protected helpers. Commands from buttons, actions and double
 * clicks run through CommandGuard. A card has two ways out: cancel() drops the change at once,
 * while reject() first commits the typing and lets PendingEdits decide. WindowRegistry makes a
 * window on first request and hands out the same one until it is destroyed.
 */
#include "forms/FormWindowsUi.h"

#include "platform/dataset/Dataset.h"
#include "platform/dataset/DatasetBindersUi.h"
#include "platform/dataset/DatasetModel.h"
#include "platform/dataset/PendingEdits.h"
#include "platform/dialogs/CommandGuard.h"
#include "platform/dialogs/PopupKeysUi.h"
#include "platform/dialogs/ScreenFitUi.h"

#include <QAbstractButton>
#include <QAction>
#include <QButtonGroup>
#include <QCoreApplication>
#include <QFocusEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QMenu>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QStatusBar>
#include <QTableView>
#include <QToolBar>
#include <QVBoxLayout>

namespace Forms {

// ---- Card ----

CardWindow::CardWindow(const QString& name, const char* saveName, const char* cancelName, bool autoDefault,
                       QWidget* parent)
    : QDialog(parent) {
    setObjectName(name);
    saveButton = new QPushButton(QStringLiteral("Сохранить"), this);
    saveButton->setObjectName(QString::fromLatin1(saveName));
    cancelButton = new QPushButton(QStringLiteral("Отменить"), this);
    cancelButton->setObjectName(QString::fromLatin1(cancelName));
    if (!autoDefault) {
        saveButton->setAutoDefault(false);
        cancelButton->setAutoDefault(false);
    }
    // save() and protocol() are virtual and the derived part does not exist yet, so the
    // constructor only captures this and leaves the calls to the click.
    connect(saveButton, &QPushButton::clicked, this, [this] {
        CommandGuard::run([this] {
            try {
                save();
            } catch (const FieldValueError& e) {
                // Named as the card shows the field, not by its column.
                throw VlmError(DatasetCaptions::worded(e, this));
            }
        });
    });
    connect(cancelButton, &QPushButton::clicked, this, [this] { CommandGuard::run([this] { cancel(); }); });
    StatusBar1 = new QStatusBar(this);
    StatusBar1->setObjectName(QStringLiteral("StatusBar1"));
}

QHBoxLayout* CardWindow::buttonRow() {
    auto* row = new QHBoxLayout;
    row->addStretch();
    row->addWidget(saveButton);
    row->addWidget(cancelButton);
    return row;
}

QWidget* CardWindow::fieldsBox() {
    // Built on the first call and reused later; until then fieldsArea() is null and setVisible()
    // skips the sizing. The scroll area owns the body.
    if (!m_fieldsArea) {
        auto* body = new QWidget;
        body->setObjectName(QStringLiteral("CardBody"));
        m_fieldsArea = new QScrollArea(this);
        m_fieldsArea->setObjectName(QStringLiteral("CardScroll"));
        m_fieldsArea->setWidgetResizable(true);
        m_fieldsArea->setFrameShape(QFrame::NoFrame);
        m_fieldsArea->setWidget(body);
    }
    return m_fieldsArea->widget();
}

void CardWindow::setVisible(bool visible) {
    // Read before the base call changes it, so that showing an already visible card does not
    // resize it.
    const bool showing = visible && !isVisible();
    QDialog::setVisible(visible);
    if (!showing)
        return;
    // A card that placed itself over its window stays centred there as it
    // grows.
    const bool placed = !testAttribute(Qt::WA_Moved);
    const QPoint centre = frameGeometry().center();
    // Once the fields are shown (their hints count from then on): the room
    // they ask for, as far as the screen leaves it beside the rest of the
    // card.
    if (m_fieldsArea && m_fieldsArea->widget() && layout()) {
        const QRect room = ScreenFit::Room(this);
        layout()->activate();
        // What the card needs besides its fields. With 40x120 of that, a room of 1280x720, fields
        // asking for 600x900 and a bar 16 wide, the minimum becomes 616x600: full width, scrolled
        // vertically. The bar's width is added so that its appearance does not force a horizontal
        // one.
        const QSize rest = size() - m_fieldsArea->size();
        const QSize fields = m_fieldsArea->widget()->sizeHint();
        const int bar = m_fieldsArea->verticalScrollBar()->sizeHint().width();
        m_fieldsArea->setMinimumSize(qMax(0, qMin(fields.width() + bar, room.width() - rest.width())),
                                     qMax(0, qMin(fields.height(), room.height() - rest.height())));
        // Applies the new minimum now, so that the centre compared below is that of the grown
        // card.
        layout()->activate();
    }
    if (placed && frameGeometry().center() != centre)
        ScreenFit::CentreOn(this, centre);
    // Comes last, since centring a grown card can push it over the screen's edge.
    ScreenFit::Fit(this);
}

void CardWindow::commitTyping() {
    // The focus itself does not move; sendEvent returns only after the control has handled the
    // event.
    for (QWidget* w : std::as_const(fields)) {
        QFocusEvent out(QEvent::FocusOut, Qt::OtherFocusReason);
        QCoreApplication::sendEvent(w, &out);
    }
}

bool CardWindow::typingRefused() const {
    // Looks at direct children only, so a binder must be parented to its control to be found.
    for (const QWidget* w : std::as_const(fields))
        for (const DatasetFieldBinder* b : w->findChildren<DatasetFieldBinder*>(Qt::FindDirectChildrenOnly))
            if (b->holdsTyping())
                return true;
    return false;
}

void CardWindow::cancel() {
    protocol().cancel();
    // Calls the base directly: this class's reject() would commit the typing and ask.
    QDialog::reject();
}

void CardWindow::reject() {
    // Done first, or a text still in its box would not yet be in the dataset handed to
    // PendingEdits.
    commitTyping();
    // Saving goes through the button, so it gets the guard and the reworded field errors; the last
    // argument tells whether the save answered "Ok". On false the card stays open.
    if (!PendingEdits::cardMayClose(
            *protocol().dataset(), [this] { saveButton->click(); },
            [this] { return protocol().Hint == kOk; }))
        return;
    protocol().closedWithoutAnswer();
    QDialog::reject();
}

// ---- List ----

ListWindow::ListWindow(const QString& name, const QString& caption, QWidget* parent) : QDialog(parent) {
    setObjectName(name);
    setWindowTitle(caption);
    ToolBar1 = new QToolBar(this);
    ToolBar1->setObjectName(QStringLiteral("ToolBar1"));
    DBGrid1 = new QTableView(this);
    DBGrid1->setObjectName(QStringLiteral("DBGrid1"));
    DBGrid1->setSelectionBehavior(QAbstractItemView::SelectRows);
    DBGrid1->installEventFilter(this);
    PopupMenu1 = new QMenu(this);
    PopupMenu1->setObjectName(QStringLiteral("PopupMenu1"));
    DBGrid1->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(DBGrid1, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& p) { PopupMenu1->popup(DBGrid1->viewport()->mapToGlobal(p)); });
    StatusBar1 = new QStatusBar(this);
    StatusBar1->setObjectName(QStringLiteral("StatusBar1"));
    m_layout = new QVBoxLayout(this);
    m_layout->setContentsMargins(0, 0, 0, 0);
    m_layout->addWidget(ToolBar1);
    m_layout->addWidget(DBGrid1, 1);
    m_layout->addWidget(StatusBar1);
}

QAction* ListWindow::action(const char* name, const QString& text, const QString& tip) {
    auto* a = new QAction(text, this);
    a->setObjectName(QString::fromLatin1(name));
    if (!tip.isEmpty())
        a->setToolTip(tip);
    return a;
}

void ListWindow::onTriggered(QAction* action, std::function<void()> command) {
    connect(action, &QAction::triggered, this,
            [command = std::move(command)] { CommandGuard::run(command); });
}

void ListWindow::navigates(QAction* first, QAction* prior, QAction* next, QAction* last) {
    // protocol() is asked at each trigger, whereas showColumns() asks for the dataset at once and
    // needs it ready.
    onTriggered(first, [this] { protocol().dataset()->first(); });
    onTriggered(prior, [this] { protocol().dataset()->prior(); });
    onTriggered(next, [this] { protocol().dataset()->next(); });
    onTriggered(last, [this] { protocol().dataset()->last(); });
}

void ListWindow::showColumns(const QStringList& columns, bool editable, bool multiSelect,
                             std::function<void()> doubleClick) {
    DBGrid1->setSelectionMode(multiSelect ? QAbstractItemView::ExtendedSelection
                                          : QAbstractItemView::SingleSelection);
    bindGrid(DBGrid1, protocol().dataset(), columns)->model()->setEditable(editable);
    if (!editable)
        DBGrid1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // Each call of showColumns() connects doubleClicked again, so a second call would make one
    // double click run two commands.
    connect(DBGrid1, &QTableView::doubleClicked, this,
            [doubleClick = std::move(doubleClick)] { CommandGuard::run(doubleClick); });
}

void ListWindow::addMenu(const QList<MenuItem>& items, bool windowKeys) {
    PopupKeys::Attach(PopupMenu1, windowKeys ? static_cast<QWidget*>(this) : DBGrid1);
    for (const MenuItem& m : items) {
        QAction* item = PopupMenu1->addAction(m.text);
        item->setShortcut(m.key);
        connect(item, &QAction::triggered, m.command, &QAction::trigger);
        // Offered exactly when its command is: a disabled button's item is disabled too.
        item->setEnabled(m.command->isEnabled());
        connect(m.command, &QAction::changed, item,
                [item, command = m.command] { item->setEnabled(command->isEnabled()); });
    }
}

QList<QAbstractButton*> ListWindow::addSortButtons(QBoxLayout* row, const QList<SortButton>& sorts,
                                                   const std::function<QAbstractButton*()>& make) {
    // Exclusive by default. No button is checked here; the caller can mark the initial one from
    // the returned list, which follows the order of sorts.
    auto* group = new QButtonGroup(this);
    QList<QAbstractButton*> made;
    for (const SortButton& s : sorts) {
        QAbstractButton* b = make();
        b->setObjectName(s.name);
        b->setText(s.text);
        if (!s.tip.isEmpty())
            b->setToolTip(s.tip);
        b->setCheckable(true);
        group->addButton(b);
        row->addWidget(b);
        // Unlike toggled, clicked is not emitted by setChecked(), so marking a button from code
        // does not sort.
        connect(b, &QAbstractButton::clicked, this, [sort = s.sort] { CommandGuard::run(sort); });
        made << b;
    }
    return made;
}

bool ListWindow::eventFilter(QObject* watched, QEvent* event) {
    if (watched == DBGrid1) {
        bool taken = false;
        if (event->type() == QEvent::KeyPress)
            taken = gridKeyPressed(static_cast<QKeyEvent*>(event));
        else if (event->type() == QEvent::KeyRelease)
            taken = gridKeyReleased(static_cast<QKeyEvent*>(event));
        if (taken)
            return true;
    }
    return QDialog::eventFilter(watched, event);
}

// ---- Windows by name ----

bool WindowRegistry::knows(const QString& name) const {
    return std::any_of(m_table.cbegin(), m_table.cend(),
                       [&](const WindowEntry& e) { return e.name == name; });
}

QStringList WindowRegistry::names() const {
    QStringList out;
    for (const WindowEntry& e : m_table)
        out << e.name;
    return out;
}

QDialog* WindowRegistry::window(const QString& name) {
    // A window destroyed elsewhere leaves a null QPointer, so it is made anew and replaces the old
    // entry.
    if (QDialog* w = existing(name))
        return w;
    for (const WindowEntry& e : std::as_const(m_table)) {
        if (e.name == name) {
            QDialog* w = e.make();
            m_windows.insert(name, w);
            return w;
        }
    }
    // Callers must expect null here; knows() tells beforehand without creating anything.
    qCritical("No window is named \"%s\"", qUtf8Printable(name));
    return nullptr;
}

void WindowRegistry::reset() {
    // Deleting one window may destroy another that is its child; that QPointer is then null, and
    // deleting null does nothing. The table stays, so window() can create them again.
    for (const QPointer<QDialog>& w : std::as_const(m_windows))
        delete w.data();
    m_windows.clear();
}

} // namespace Forms
