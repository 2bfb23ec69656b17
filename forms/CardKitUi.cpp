/*
 * Builds the windows of cards and lists and ties their widgets to the logic objects they hold.
 * execWindow() drives both kinds: it writes the mode, calls prepare(), runs the window modally,
 * settles the answer and returns Hint. A card's edits are bound to dataset columns, so save()
 * first commits the typing and then lets the logic test and post. In a list, toolbar and menu
 * reach the same virtual commands, and the logic calls back to create, find or close. Fields must
 * be added before prepare(), which looks up the focus among them.
 */
#include "forms/CardKitUi.h"

#include "platform/dataset/Dataset.h"
#include "platform/dataset/DatasetBindersUi.h"
#include "platform/dataset/DatasetField.h"
#include "platform/dataset/DatasetModel.h"
#include "platform/dataset/PendingEdits.h"
#include "platform/dialogs/CommandGuard.h"
#include "platform/dialogs/ModalRunnerUi.h"
#include "shell/ThemeIcons.h"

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
#include <QScrollArea>
#include <QStatusBar>
#include <QTableView>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

// ---- Card ----

namespace {
// Pictures of the list windows' buttons, from the icon theme.
const char* listButtonIcon(const QString& objectName) {
    // The keys must match the names in Cards::toolButtons(). A name not listed gives an empty
    // text, not a null pointer.
    static const QHash<QString, const char*> icons = {
        {QStringLiteral("ToolButton1"), "edit-delete"},    {QStringLiteral("ToolButton4"), "go-first"},
        {QStringLiteral("ToolButton5"), "go-previous"},    {QStringLiteral("ToolButton6"), "go-next"},
        {QStringLiteral("ToolButton7"), "go-last"},        {QStringLiteral("ToolButton3"), "document-new"},
        {QStringLiteral("ToolButton26"), "document-edit"}, {QStringLiteral("ToolButton8"), "edit-find"},
        {QStringLiteral("ToolButton9"), "go-jump"},        {QStringLiteral("ToolButton2"), "object-select"},
    };
    return icons.value(objectName, "");
}
} // namespace

// The logic keeps a reference to the spec, so the spec must outlive the window. The speed buttons
// are only second names for the buttons the base class holds.
TCardWindow::TCardWindow(const Cards::CardSpec& spec, QWidget* parent)
    : Forms::CardWindow(spec.name, "SpeedButton1", "SpeedButton2", false, parent), logic(spec) {
    setWindowTitle(spec.captionOther);
    m_top = new QVBoxLayout;
    m_form = new QFormLayout;
    SpeedButton1 = saveButton;
    SpeedButton2 = cancelButton;
    QHBoxLayout* bottom = buttonRow();
    // The fields scroll when the screen is too low for them; the buttons
    // below stay in sight.
    auto* fieldsLayout = new QVBoxLayout(fieldsBox());
    fieldsLayout->setContentsMargins(0, 0, 0, 0);
    fieldsLayout->addLayout(m_top);
    fieldsLayout->addLayout(m_form, 1);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(fieldsArea(), 1);
    layout->addLayout(bottom);
    layout->addWidget(StatusBar1);
}

QLineEdit* TCardWindow::addEdit(const QString& label, const QString& column, int maxLength) {
    return addNamedEdit(label, column, column, maxLength);
}

// The name is the key in `fields`, by which the spec's focus finds the edit; the column only
// serves the binding. A second field of the same name would replace the first in that table. The
// edit has its parent before the binding, so if the dataset isn't found and this throws, the edit
// is still owned.
QLineEdit* TCardWindow::addNamedEdit(const QString& label, const QString& name, const QString& column,
                                     int maxLength) {
    auto* edit = new QLineEdit(this);
    edit->setObjectName(name);
    if (maxLength > 0)
        edit->setMaxLength(maxLength);
    bindEdit(edit, logic.dataset(), column);
    m_form->addRow(label, edit);
    fields.insert(name, edit);
    return edit;
}

QPlainTextEdit* TCardWindow::addMemo(const QString& label, const QString& column) {
    auto* memo = new QPlainTextEdit(this);
    memo->setObjectName(column);
    // Otherwise Tab would write a tab character and the keyboard could not leave the box with it.
    memo->setTabChangesFocus(true);
    bindMemo(memo, logic.dataset(), column);
    m_form->addRow(label, memo);
    fields.insert(column, memo);
    return memo;
}

// The text is neither bound to a column nor put into `fields`: the member card has to fill it, and
// the spec's focus can't name it. The button is handed back unconnected.
QLineEdit* TCardWindow::addPicked(const QString& label, const QString& editName, QPushButton*& button,
                                  const QString& buttonName, const QString& hint) {
    auto* edit = new QLineEdit(this);
    edit->setObjectName(editName);
    edit->setReadOnly(true);
    button = new QPushButton(QStringLiteral("..."), this);
    button->setObjectName(buttonName);
    button->setToolTip(hint);
    // Push buttons in a QDialog are auto-default, so Enter could open the picker.
    button->setAutoDefault(false);
    auto* row = new QHBoxLayout;
    row->addWidget(edit, 1);
    row->addWidget(button);
    m_form->addRow(label, row);
    return edit;
}

QLineEdit* TCardWindow::addStreetKey(const QString& label, const QString& column, QLineEdit* text,
                                     QPushButton* button, std::function<void()> typed) {
    QLineEdit* key = addEdit(label, column);
    // addEdit() has already given the key box a row of its own; it must leave that row before it
    // can share one with the text and the button.
    CardUi::takeRow(m_form, key);
    auto* row = new QHBoxLayout;
    row->addWidget(key);
    row->addWidget(text, 1);
    row->addWidget(button);
    m_form->addRow(label, row);
    // Only what the user types: a record shown fills the box without it.
    connect(key, &QLineEdit::textEdited, this, [typed = std::move(typed)] { CommandGuard::run(typed); });
    return key;
}

// The logic goes first, since it may start a new record, and refresh() must compose its texts from
// that record. A null caption keeps the title, and a focus name without a field is passed over.
void TCardWindow::prepare() {
    const QString caption = logic.show();
    if (!caption.isNull())
        setWindowTitle(caption);
    if (QWidget* w = fields.value(logic.spec().focus))
        w->setFocus();
    refresh();
}

void TCardWindow::save() {
    // Text still in an edit has to reach the record before the tests read it. If a value is
    // refused, the card stays open and nothing is tested or posted.
    commitTyping();
    if (typingRefused())
        return;
    switch (logic.save()) {
    case Cards::Card::Saved::Refused:
        return;
    case Cards::Card::Saved::Closes:
        QDialog::accept();
        return;
    case Cards::Card::Saved::NextRecord:
        // The card stays open on the appended record: typing starts again at the focus field, and
        // refresh() replaces the texts composed for the stored one.
        if (QWidget* w = fields.value(logic.spec().focus))
            w->setFocus();
        refresh();
        return;
    }
}

// ---- List ----

TListWindow::TListWindow(const Cards::PickerSpec& spec, const QStringList& columns, QWidget* parent)
    : Forms::ListWindow(spec.name, spec.caption, parent), logic(spec) {
    // The actions must be in `buttons` before the handlers, the navigator and the menu below look
    // them up by name.
    for (const Cards::ToolButton& b : Cards::toolButtons()) {
        QAction* a = action(b.objectName.toLatin1().constData(), b.hint, b.hint);
        a->setIcon(ThemeIcons::Icon(QString::fromLatin1(listButtonIcon(b.objectName))));
        ToolBar1->addAction(a);
        buttons.insert(b.objectName, a);
    }
    const auto on = [this](const char* name, std::function<void()> command) {
        onTriggered(buttons.value(QString::fromLatin1(name)), std::move(command));
    };
    on("ToolButton1", [this] { deleteCommand(); });
    navigates(buttons.value(QStringLiteral("ToolButton4")), buttons.value(QStringLiteral("ToolButton5")),
              buttons.value(QStringLiteral("ToolButton6")), buttons.value(QStringLiteral("ToolButton7")));
    on("ToolButton3", [this] { createCommand(); });
    on("ToolButton26", [this] { editCommand(); });
    on("ToolButton8", [this] { findCommand(); });
    on("ToolButton9", [this] { findNextCommand(); });
    on("ToolButton2", [this] { selectCommand(); });
    // The lambdas call the virtual commands only later, when the member list is fully built, so
    // its overrides run. A direct call in this constructor would reach the empty versions here.
    logic.create = [this] { createCommand(); };
    logic.find = [this] { findCommand(); };
    logic.closeWindow = [this] { QDialog::accept(); };

    showColumns(columns, false, false, [this] { doubleClick(); });
    QList<MenuItem> menu;
    for (const Cards::MenuItem& m : Cards::menuItems(spec))
        menu << MenuItem{m.text, QKeySequence(m.shortcut), buttons.value(m.command)};
    addMenu(menu, true);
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

// QFormLayout::takeRow() deletes no widgets and hands over the layout items, so they are freed
// here. Deleting the field's item leaves the field itself alive.
void CardUi::takeRow(QFormLayout* form, QWidget* field) {
    const QFormLayout::TakeRowResult row = form->takeRow(field);
    if (row.labelItem) {
        delete row.labelItem->widget();
        delete row.labelItem;
    }
    delete row.fieldItem;
}

// A column the dataset lacks is skipped. The title is set on the dataset's field, not on this
// window's grid.
void TListWindow::setTitles(std::initializer_list<std::pair<const char*, const char*>> titles) {
    Dataset* ds = logic.dataset();
    for (const auto& t : titles)
        if (DatasetField* f = ds->findField(QString::fromLatin1(t.first)))
            f->setDisplayLabel(QString::fromUtf8(t.second));
}

QList<QToolButton*> TListWindow::addSortButtons(std::initializer_list<SortIndex> sorts,
                                                std::function<void(Dataset&, const QString&)> sortBy) {
    QList<SortButton> row;
    for (const SortIndex& s : sorts) {
        const QString indexName = QString::fromLatin1(s.index);
        // The name and sortBy are captured by value because a click comes after this call has
        // returned; the dataset is looked up at the click.
        row << SortButton{QString::fromLatin1(s.name), QString::fromUtf8(s.hint), QString::fromUtf8(s.hint),
                          [this, indexName, sortBy] { sortBy(*logic.dataset(), indexName); }};
    }
    auto* line = new QHBoxLayout;
    QList<QToolButton*> made;
    // The cast holds because the factory passed in makes nothing but QToolButtons.
    for (QAbstractButton* b :
         Forms::ListWindow::addSortButtons(line, row, [this] { return new QToolButton(this); }))
        made << static_cast<QToolButton*>(b);
    line->addStretch();
    m_layout->insertLayout(1, line);
    return made;
}

// All this happens before the window is run. On an empty list in "Search" mode both steps can act:
// create adds a row, and then find has something to search.
void TListWindow::prepare() {
    beforeShow();
    logic.show();
    logic.activated();
}

void TListWindow::reject() {
    logic.closed();
    QDialog::reject();
}

// Keys with Ctrl or Alt are left to the shortcuts, while Shift passes so that capitals reach
// typed(). Enter counts as taken even on an empty list, where select() does nothing. Arrows and
// function keys have no text and are not offered to typed(), but Backspace has one control
// character and can be.
bool TListWindow::gridKeyPressed(QKeyEvent* key) {
    if (key->modifiers() & (Qt::ControlModifier | Qt::AltModifier))
        return false;
    if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
        CommandGuard::run([this] { selectCommand(); });
        return true;
    }
    bool taken = false;
    const QString text = key->text();
    if (text.size() == 1)
        CommandGuard::run([&] { taken = typed(text); });
    return taken;
}

// ---- Showing a card or list ----

namespace Forms {

// A null mode keeps the Hint the caller has set. The window must not delete itself on closing,
// because its Hint is read afterwards.
QString execWindow(QDialog* w, const QString& mode) {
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
        // Runs before closed(), so after a choice it sees "Ok" even if the list does not keep that
        // answer; after reject() the answer is already settled.
        list->finished();
        list->logic.closed();
        return list->Hint();
    }
    if (w)
        Modal::exec(w);
    return QString();
}

} // namespace Forms
