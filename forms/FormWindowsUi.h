#pragma once
#include "forms/FormProtocol.h"

#include <QDialog>
#include <QHash>
#include <QKeySequence>
#include <QList>
#include <QPointer>
#include <functional>

class QAbstractButton;
class QAction;
class QBoxLayout;
class QHBoxLayout;
class QKeyEvent;
class QMenu;
class QPushButton;
class QScrollArea;
class QStatusBar;
class QTableView;
class QToolBar;
class QVBoxLayout;

namespace Forms {

// A record card's frame: its bound controls by column name, Save and Cancel
// (with the card's own objectNames) and a status bar. Cancel drops the
// change; Esc or the title bar does not drop a changed record without
// asking, and Да presses the card's own Save, whatever a member made of it.
class CardWindow : public QDialog {
    Q_OBJECT
public:
    // autoDefault: whether Enter in a field presses Save.
    CardWindow(const QString& name, const char* saveName, const char* cancelName, bool autoDefault,
               QWidget* parent = nullptr);

    // Bound controls by column name (also their objectNames).
    QHash<QString, QWidget*> fields;
    QPushButton *saveButton, *cancelButton;
    QStatusBar* StatusBar1;

    virtual void save() = 0;
    void cancel();
    void reject() override;
    // Shown, the fields take the room they ask for as far as the screen has
    // it, and the card stays on the screen.
    void setVisible(bool visible) override;

protected:
    // What is being typed reaches its column, as leaving the box would.
    void commitTyping();
    // A text typed in the card that its field refused when it was written
    // (the refusal shown then): Save stops there rather than refuse again.
    bool typingRefused() const;
    // Save and Cancel at the right of a row.
    QHBoxLayout* buttonRow();
    // The box the member lays its fields out in: it scrolls when the screen
    // is too low for them, so that the buttons below stay in sight. The
    // member puts fieldsArea() in its layout above its buttons.
    QWidget* fieldsBox();
    QScrollArea* fieldsArea() const { return m_fieldsArea; }
    // The card's logic.
    virtual CardProtocol& protocol() = 0;

private:
    QScrollArea* m_fieldsArea = nullptr;
};

// A list picker's frame: a toolbar, the grid over the list's dataset, the
// grid's popup menu and a status bar, laid out top to bottom (rows between
// the toolbar and the grid are the member's).
class ListWindow : public QDialog {
    Q_OBJECT
public:
    ListWindow(const QString& name, const QString& caption, QWidget* parent = nullptr);

    QToolBar* ToolBar1;
    QTableView* DBGrid1;
    QMenu* PopupMenu1;
    QStatusBar* StatusBar1;

protected:
    // A toolbar command (not yet on the toolbar).
    QAction* action(const char* name, const QString& text, const QString& tip = QString());
    // Runs the command inside the command guard when the action fires.
    void onTriggered(QAction* action, std::function<void()> command);
    // The navigator's first, prior, next and last record.
    void navigates(QAction* first, QAction* prior, QAction* next, QAction* last);
    // The grid shows these columns, one row selected at a time (several with
    // multiSelect), typed into only when editable; a double click runs the
    // command.
    void showColumns(const QStringList& columns, bool editable, bool multiSelect,
                     std::function<void()> doubleClick);
    // The grid's popup menu: each item presses a toolbar command and is
    // enabled with it; its key works in the whole window with windowKeys,
    // else where the grid has the focus.
    struct MenuItem {
        QString text;
        QKeySequence key;
        QAction* command;
    };
    void addMenu(const QList<MenuItem>& items, bool windowKeys);
    // A row of checkable sort buttons made by make, one pressed at a time; a
    // click runs the button's order inside the command guard.
    struct SortButton {
        QString name, text, tip;
        std::function<void()> sort;
    };
    QList<QAbstractButton*> addSortButtons(QBoxLayout* row, const QList<SortButton>& sorts,
                                           const std::function<QAbstractButton*()>& make);
    bool eventFilter(QObject* watched, QEvent* event) override;
    // A key pressed or released in the grid; true when the list took it.
    virtual bool gridKeyPressed(QKeyEvent*) { return false; }
    virtual bool gridKeyReleased(QKeyEvent*) { return false; }
    // The list's logic.
    virtual ListProtocol& protocol() = 0;
    QVBoxLayout* m_layout;
};

// One window of a folder's table: its name and how to make it.
struct WindowEntry {
    QString name;
    std::function<QDialog*()> make;
};
using WindowTable = QList<WindowEntry>;

// The usual factory of a table entry: {"ListNote", &Forms::make<TListNote>}.
template <class W> QDialog* make() {
    return new W;
}

// The windows of a folder by name, each created on first use and kept
// until reset. The folder gives a table of every name it knows; asking for
// a name outside it is a programming error, written to the log.
class WindowRegistry {
public:
    explicit WindowRegistry(WindowTable table) : m_table(std::move(table)) {}
    QDialog* window(const QString& name);
    // The window only when it was created already (and not destroyed since).
    QDialog* existing(const QString& name) const { return m_windows.value(name).data(); }
    bool knows(const QString& name) const;
    // Every name of the table, in its order.
    QStringList names() const;
    // Destroys every window.
    void reset();

private:
    WindowTable m_table;
    QHash<QString, QPointer<QDialog>> m_windows;
};

} // namespace Forms
