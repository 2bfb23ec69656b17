/*
 * Builds the common parts of the register's record cards and list windows and runs them modally by
 * name. The windows hold widgets and events, while the decisions are left to their logic member,
 * whose dataset the fields and the grid are bound to. RegisterWindows::exec() finds or builds a
 * window, puts the mode into its Hint, prepares it, shows it and returns the Hint as the answer.
 * Windows are kept after closing, so a later call meets the state the earlier one left, until
 * reset() deletes them.
 */
#include "register/CardBaseUi.h"

#include "platform/dataset/Dataset.h"
#include "platform/dataset/DatasetBindersUi.h"
#include "platform/dataset/DatasetField.h"
#include "platform/dataset/DatasetModel.h"
#include "platform/dataset/PendingEdits.h"
#include "platform/dialogs/CommandGuard.h"
#include "platform/dialogs/ModalRunnerUi.h"
#include "register/EdAgro.h"
#include "register/EdAgroPoint.h"
#include "register/EdDecision.h"
#include "register/EdLimPoint.h"
#include "register/EdLimination.h"
#include "register/EdMortgage.h"
#include "register/EdObject.h"
#include "register/EdPlan.h"
#include "register/EdPlanPoint.h"
#include "register/EdPoint.h"
#include "register/EdPolygon.h"
#include "register/EdPrivilege.h"
#include "register/EdRoom.h"
#include "register/EdServPoint.h"
#include "register/EdUser.h"
#include "register/EdUserDoc.h"
#include "register/EdVector.h"
#include "register/FSeekDecision.h"
#include "register/LstDecision.h"
#include "register/LstEvent.h"
#include "register/LstObjUser.h"
#include "register/LstObject.h"
#include "register/LstUser.h"

#include <QAction>
#include <QButtonGroup>
#include <QCoreApplication>
#include <QEvent>
#include <QFocusEvent>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStatusBar>
#include <QTableView>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

// ---- Card ----

TCardWindow::TCardWindow(const Cards::CardSpec& spec, QWidget* parent) : QDialog(parent), logic(spec) {
    setObjectName(spec.name);
    setWindowTitle(spec.captionOther);
    m_top = new QVBoxLayout;
    m_form = new QFormLayout;
    SpeedButton1 = new QPushButton(QStringLiteral("Сохранить"), this);
    SpeedButton1->setObjectName(QStringLiteral("SpeedButton1"));
    // In a QDialog a push button is an auto-default one unless told otherwise, and Enter in a
    // field would then press it.
    SpeedButton1->setAutoDefault(false);
    SpeedButton2 = new QPushButton(QStringLiteral("Отменить"), this);
    SpeedButton2->setObjectName(QStringLiteral("SpeedButton2"));
    SpeedButton2->setAutoDefault(false);
    connect(SpeedButton1, &QPushButton::clicked, this, [this] { CommandGuard::run([this] { save(); }); });
    connect(SpeedButton2, &QPushButton::clicked, this, [this] { CommandGuard::run([this] { cancel(); }); });
    StatusBar1 = new QStatusBar(this);
    StatusBar1->setObjectName(QStringLiteral("StatusBar1"));
    auto* bottom = new QHBoxLayout;
    bottom->addStretch();
    bottom->addWidget(SpeedButton1);
    bottom->addWidget(SpeedButton2);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(m_top);
    layout->addLayout(m_form, 1);
    layout->addLayout(bottom);
    layout->addWidget(StatusBar1);
}

// The column name is the widget's objectName and its key in fields, through which prepare() finds
// the field to focus and commitTyping() reaches it. A second editor for the same column would
// replace the first there. A maxLength of 0 or less keeps Qt's own limit.
QLineEdit* TCardWindow::addEdit(const QString& label, const QString& column, int maxLength) {
    auto* edit = new QLineEdit(this);
    edit->setObjectName(column);
    if (maxLength > 0)
        edit->setMaxLength(maxLength);
    bindEdit(edit, logic.dataset(), column);
    m_form->addRow(label, edit);
    fields.insert(column, edit);
    return edit;
}

QPlainTextEdit* TCardWindow::addMemo(const QString& label, const QString& column) {
    auto* memo = new QPlainTextEdit(this);
    memo->setObjectName(column);
    // Tab moves on to the next field as in the line edits, instead of entering a tab character.
    memo->setTabChangesFocus(true);
    bindMemo(memo, logic.dataset(), column);
    m_form->addRow(label, memo);
    fields.insert(column, memo);
    return memo;
}

// Makes a display field with a "..." button beside it. The edit is neither bound to the dataset
// nor entered in fields, so the caller fills it and connects the button, which comes back through
// the reference. Focus by column and commitTyping() pass it by.
QLineEdit* TCardWindow::addPicked(const QString& label, const QString& editName, QPushButton*& button,
                                  const QString& buttonName, const QString& hint) {
    auto* edit = new QLineEdit(this);
    edit->setObjectName(editName);
    edit->setReadOnly(true);
    button = new QPushButton(QStringLiteral("..."), this);
    button->setObjectName(buttonName);
    button->setToolTip(hint);
    button->setAutoDefault(false);
    auto* row = new QHBoxLayout;
    row->addWidget(edit, 1);
    row->addWidget(button);
    m_form->addRow(label, row);
    return edit;
}

// Has to run before each showing, since the window is reused. A null caption from the logic keeps
// the present title; an empty one that is not null would clear it.
void TCardWindow::prepare() {
    const QString caption = logic.show();
    if (!caption.isNull())
        setWindowTitle(caption);
    if (QWidget* w = fields.value(logic.spec().focus))
        w->setFocus();
    refresh();
}

// Sends each registered field a focus-out event, as if the user had left it, so that a binding
// which stores text on leaving the field gets its chance. Esc, for one, does not move the focus by
// itself. sendEvent() delivers at once, so this is done before the caller goes on, and the event
// may live on the stack.
void TCardWindow::commitTyping() {
    for (QWidget* w : std::as_const(fields)) {
        QFocusEvent out(QEvent::FocusOut, Qt::OtherFocusReason);
        QCoreApplication::sendEvent(w, &out);
    }
}

// Text still being typed is committed first, so the logic judges the record with it. Refused
// leaves the card open as it is; NextRecord also keeps it open, but moves to the spec's focus
// field and refreshes for the next entry.
void TCardWindow::save() {
    commitTyping();
    switch (logic.save()) {
    case Cards::Card::Saved::Refused:
        return;
    case Cards::Card::Saved::Closes:
        QDialog::accept();
        return;
    case Cards::Card::Saved::NextRecord:
        if (QWidget* w = fields.value(logic.spec().focus))
            w->setFocus();
        refresh();
        return;
    }
}

void TCardWindow::cancel() {
    logic.cancel();
    // The base class is called by name, because this class's own reject() would ask about the
    // changes just cancelled.
    QDialog::reject();
}

// Esc or the title bar: a changed record is not dropped without asking; Да
// presses the card's own Save, whatever the member made of it.
void TCardWindow::reject() {
    // Comes before the check, so that text still in a field can count as a change.
    commitTyping();
    // Saving goes through the button's click and returns nothing, so the second function tells the
    // outcome: the save worked if the Hint is "Ok". When the answer is no, the card stays open.
    if (!PendingEdits::cardMayClose(
            *logic.dataset(), [this] { SpeedButton1->click(); },
            [this] { return logic.Hint == QLatin1String("Ok"); }))
        return;
    logic.closedWithoutAnswer();
    QDialog::reject();
}

// ---- List ----

TListWindow::TListWindow(const Cards::PickerSpec& spec, const QStringList& columns, QWidget* parent)
    : QDialog(parent), logic(spec) {
    setObjectName(spec.name);
    setWindowTitle(spec.caption);
    ToolBar1 = new QToolBar(this);
    ToolBar1->setObjectName(QStringLiteral("ToolBar1"));
    for (const Cards::ToolButton& b : Cards::toolButtons()) {
        auto* a = new QAction(b.hint, this);
        a->setObjectName(b.objectName);
        a->setToolTip(b.hint);
        ToolBar1->addAction(a);
        buttons.insert(b.objectName, a);
    }
    // Ties a command to the toolbar action of that objectName. The names used below have to occur
    // in Cards::toolButtons(), or the lookup yields null and the connection is not made.
    const auto on = [this](const char* name, std::function<void()> command) {
        connect(buttons.value(QString::fromLatin1(name)), &QAction::triggered, this,
                [command] { CommandGuard::run(command); });
    };
    on("ToolButton1", [this] { deleteCommand(); });
    on("ToolButton4", [this] { logic.dataset()->first(); });
    on("ToolButton5", [this] { logic.dataset()->prior(); });
    on("ToolButton6", [this] { logic.dataset()->next(); });
    on("ToolButton7", [this] { logic.dataset()->last(); });
    on("ToolButton3", [this] { createCommand(); });
    on("ToolButton26", [this] { editCommand(); });
    on("ToolButton8", [this] { findCommand(); });
    on("ToolButton9", [this] { findNextCommand(); });
    on("ToolButton2", [this] { selectCommand(); });
    // The logic can start these window commands itself through the callbacks. They capture this,
    // so they must not be called once the window is gone.
    logic.create = [this] { createCommand(); };
    logic.find = [this] { findCommand(); };
    logic.closeWindow = [this] { QDialog::accept(); };

    DBGrid1 = new QTableView(this);
    DBGrid1->setObjectName(QStringLiteral("DBGrid1"));
    DBGrid1->setSelectionBehavior(QAbstractItemView::SelectRows);
    DBGrid1->setSelectionMode(QAbstractItemView::SingleSelection);
    DBGrid1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    bindGrid(DBGrid1, logic.dataset(), columns)->model()->setEditable(false);
    DBGrid1->installEventFilter(this);
    connect(DBGrid1, &QTableView::doubleClicked, this,
            [this] { CommandGuard::run([this] { doubleClick(); }); });

    PopupMenu1 = new QMenu(this);
    PopupMenu1->setObjectName(QStringLiteral("PopupMenu1"));
    for (const Cards::MenuItem& m : Cards::menuItems(spec)) {
        QAction* item = PopupMenu1->addAction(m.text);
        item->setShortcut(QKeySequence(m.shortcut));
        item->setShortcutContext(Qt::WidgetWithChildrenShortcut);
        // The item is added to the window as well, so its shortcut works while the pop-up is
        // closed and the focus is anywhere in the window.
        addAction(item);
        // A menu item only triggers the toolbar action of its command, so menu, shortcut and
        // toolbar all take the same path.
        connect(item, &QAction::triggered, buttons.value(m.command), &QAction::trigger);
    }
    DBGrid1->setContextMenuPolicy(Qt::CustomContextMenu);
    // A scroll area reports the point in viewport coordinates, so the viewport does the mapping;
    // the grid itself would be off by its headers.
    connect(DBGrid1, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& p) { PopupMenu1->popup(DBGrid1->viewport()->mapToGlobal(p)); });

    StatusBar1 = new QStatusBar(this);
    StatusBar1->setObjectName(QStringLiteral("StatusBar1"));
    m_layout = new QVBoxLayout(this);
    m_layout->setContentsMargins(0, 0, 0, 0);
    m_layout->addWidget(ToolBar1);
    m_layout->addWidget(DBGrid1, 1);
    m_layout->addWidget(StatusBar1);
    resize(640, 420);
}

QPushButton* CardUi::button(QWidget* owner, const char* name, const QString& hint, const QString& text) {
    auto* b = new QPushButton(text, owner);
    b->setObjectName(QString::fromLatin1(name));
    b->setToolTip(hint);
    b->setAutoDefault(false);
    return b;
}

QLineEdit* CardUi::readOnly(QWidget* owner, const char* name) {
    auto* e = new QLineEdit(owner);
    e->setObjectName(QString::fromLatin1(name));
    e->setReadOnly(true);
    return e;
}

// Sets column titles by field name. A name the dataset lacks is skipped, so one list can serve
// queries with differing columns.
void TListWindow::setTitles(std::initializer_list<std::pair<const char*, const char*>> titles) {
    Dataset* ds = logic.dataset();
    for (const auto& t : titles)
        if (DatasetField* f = ds->findField(QString::fromLatin1(t.first)))
            f->setDisplayLabel(QString::fromUtf8(t.second));
}

// Adds a row of sort buttons, of which the exclusive group keeps at most one pressed. Each click
// passes the dataset and the button's index name to sortBy, which is copied into the connection
// because it is used long after this call returns.
QList<QToolButton*> TListWindow::addSortButtons(std::initializer_list<SortButton> sorts,
                                                std::function<void(Dataset&, const QString&)> sortBy) {
    auto* row = new QHBoxLayout;
    auto* group = new QButtonGroup(this);
    QList<QToolButton*> made;
    for (const SortButton& s : sorts) {
        auto* b = new QToolButton(this);
        b->setObjectName(QString::fromLatin1(s.name));
        b->setToolTip(QString::fromUtf8(s.hint));
        b->setText(QString::fromUtf8(s.hint));
        b->setCheckable(true);
        group->addButton(b);
        row->addWidget(b);
        const QString indexName = QString::fromLatin1(s.index);
        connect(b, &QToolButton::clicked, this, [this, indexName, sortBy] {
            CommandGuard::run([this, indexName, &sortBy] { sortBy(*logic.dataset(), indexName); });
        });
        made << b;
    }
    row->addStretch();
    // Position 1 is right below the toolbar. A second call would put its row above the first
    // one's.
    m_layout->insertLayout(1, row);
    return made;
}

void TListWindow::prepare() {
    beforeShow();
    logic.show();
    logic.activated();
}

void TListWindow::reject() {
    // exec() calls closed() again after the window has ended, so it has to bear a second call.
    logic.closed();
    QDialog::reject();
}

// Handles keys before the grid does: Enter on either keypad selects the record, and a key giving
// one character is offered to typed(). Keys with Ctrl or Alt go on untouched, which leaves
// shortcuts working.
bool TListWindow::eventFilter(QObject* watched, QEvent* event) {
    if (watched == DBGrid1 && event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        if (key->modifiers() & (Qt::ControlModifier | Qt::AltModifier))
            return QDialog::eventFilter(watched, event);
        if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
            CommandGuard::run([this] { selectCommand(); });
            return true;
        }
        bool taken = false;
        const QString text = key->text();
        // Arrow keys carry no text and pass to the grid. Control keys such as Backspace may carry
        // one character, so typed() must return false for what it does not use.
        if (text.size() == 1)
            CommandGuard::run([&] { taken = typed(text); });
        if (taken)
            return true;
    }
    return QDialog::eventFilter(watched, event);
}

// ---- Windows by name ----

namespace RegisterWindows {

namespace {
// Holds the windows built so far by name. They are kept here until reset().
QHash<QString, QDialog*>& windows() {
    static QHash<QString, QDialog*> w;
    return w;
}
} // namespace

// Returns null for a window not built yet and, unlike window(), does not build it.
QDialog* existing(const QString& name) {
    return windows().value(name);
}

// Builds a window on first request and returns the same one afterwards. An unknown name gives null
// and is not stored.
QDialog* window(const QString& name) {
    if (QDialog* w = existing(name))
        return w;
    QDialog* w = nullptr;
    if (name == QLatin1String("NewDecision"))
        w = new TNewDecision;
    else if (name == QLatin1String("ListDecision"))
        w = new TListDecision;
    else if (name == QLatin1String("SeekDecision"))
        w = new TSeekDecision;
    else if (name == QLatin1String("NewObject"))
        w = new TNewObject;
    else if (name == QLatin1String("ListObject"))
        w = new TListObject;
    else if (name == QLatin1String("NewUser"))
        w = new TNewUser;
    else if (name == QLatin1String("ListUser"))
        w = new TListUser;
    else if (name == QLatin1String("ListObjUser"))
        w = new TListObjUser;
    else if (name == QLatin1String("ListEvent"))
        w = new TListEvent;
    else if (name == QLatin1String("NewPolygon"))
        w = new TNewPolygon;
    else if (name == QLatin1String("NewPoints"))
        w = new TNewPoints;
    else if (name == QLatin1String("NewVector"))
        w = new TNewVector;
    else if (name == QLatin1String("NewPlan"))
        w = new TNewPlan;
    else if (name == QLatin1String("NewRoom"))
        w = new TNewRoom;
    else if (name == QLatin1String("NewPlanPoint"))
        w = new TNewPlanPoint;
    else if (name == QLatin1String("NewAgro"))
        w = new TNewAgro;
    else if (name == QLatin1String("NewAgroPoint"))
        w = new TNewAgroPoint;
    else if (name == QLatin1String("NewLimination"))
        w = new TNewLimination;
    else if (name == QLatin1String("NewServPoint"))
        w = new TNewServPoint;
    else if (name == QLatin1String("NewLimPoint"))
        w = new TNewLimPoint;
    else if (name == QLatin1String("NewPrivilege"))
        w = new TNewPrivilege;
    else if (name == QLatin1String("NewUserDoc"))
        w = new TNewUserDoc;
    else if (name == QLatin1String("NewMortgage"))
        w = new TNewMortgage;
    if (w)
        windows().insert(name, w);
    return w;
}

// A null mode leaves the Hint of the last call in place, while an empty one that is not null
// overwrites it. An unknown name shows nothing and returns a null string, since qobject_cast
// passes null through.
QString exec(const QString& name, const QString& mode) {
    QDialog* w = window(name);
    if (auto* card = qobject_cast<TCardWindow*>(w)) {
        if (!mode.isNull())
            card->Hint() = mode;
        card->prepare();
        Modal::exec(card);
        // Closed some other way than its buttons (a runner that just returns).
        card->logic.closedWithoutAnswer();
        return card->Hint();
    }
    if (auto* list = qobject_cast<TListWindow*>(w)) {
        if (!mode.isNull())
            list->Hint() = mode;
        list->prepare();
        Modal::exec(list);
        // The Hint is read only after finished() and closed(), so what they do to it counts in the
        // answer.
        list->finished();
        list->logic.closed();
        return list->Hint();
    }
    // This window is no TListWindow: its Hint is a plain member, and it gives no answer back.
    if (auto* history = qobject_cast<TListEvent*>(w)) {
        if (!mode.isNull())
            history->Hint = mode;
        history->prepare();
        Modal::exec(history);
        history->finish();
        return QString();
    }
    if (w)
        Modal::exec(w);
    return QString();
}

// Clearing the table alone would leak the windows, so they are deleted first. Pointers got earlier
// from window() or existing() are invalid afterwards, and the next request builds a new window.
void reset() {
    qDeleteAll(windows());
    windows().clear();
}

} // namespace RegisterWindows
