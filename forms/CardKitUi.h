#pragma once
#include "forms/CardKit.h"
#include "forms/FormWindowsUi.h"

#include <QDialog>
#include <QHash>
#include <functional>
#include <initializer_list>
#include <utility>

class QAction;
class QFormLayout;
class QLineEdit;
class QMenu;
class QPlainTextEdit;
class QPushButton;
class QStatusBar;
class QTableView;
class QToolBar;
class QToolButton;
class QVBoxLayout;

namespace CardUi {
// A card's small push button ("..." unless told) that Enter does not press.
QPushButton* button(QWidget* owner, const char* name, const QString& hint,
                    const QString& text = QStringLiteral("..."));
// A read-only text box.
QLineEdit* readOnly(QWidget* owner, const char* name);
// Takes the field's row out of the form to be laid out again: its label goes
// (it would linger where the row was), the field stays.
void takeRow(QFormLayout* form, QWidget* field);
} // namespace CardUi

// A record card: the member's fields in a form, "Сохранить" and "Отменить",
// a status bar. The member adds its fields and composed texts.
class TCardWindow : public Forms::CardWindow {
    Q_OBJECT
public:
    explicit TCardWindow(const Cards::CardSpec& spec, QWidget* parent = nullptr);

    Cards::Card logic;
    QString& Hint() { return logic.Hint; }

    QPushButton *SpeedButton1, *SpeedButton2;

    // FormShow: starts the change, caption, focus, composed texts.
    void prepare();
    void save() override;

protected:
    QLineEdit* addEdit(const QString& label, const QString& column, int maxLength = 0);
    // An edit whose control name differs from its column; fields know it by that name.
    QLineEdit* addNamedEdit(const QString& label, const QString& name, const QString& column,
                            int maxLength = 0);
    QPlainTextEdit* addMemo(const QString& label, const QString& column);
    // A read-only text beside a picker button; returns the text box.
    QLineEdit* addPicked(const QString& label, const QString& editName, QPushButton*& button,
                         const QString& buttonName, const QString& hint);
    // The street row: the key typed in a box bound to the column, the
    // street's read-only text and the street list's button. While the user
    // types in the key box, `typed` runs (the card shows the street's text
    // for the key as it stands). Returns the key box.
    QLineEdit* addStreetKey(const QString& label, const QString& column, QLineEdit* text, QPushButton* button,
                            std::function<void()> typed);
    Forms::CardProtocol& protocol() override { return logic; }
    // The member's composed texts, refreshed on show.
    virtual void refresh() {}
    // The form the add functions fill (a member's pages replace it).
    QFormLayout* m_form;
    QVBoxLayout* m_top;
};

// A list picker: toolbar, navigator, read-only grid, menu, status bar.
class TListWindow : public Forms::ListWindow {
    Q_OBJECT
public:
    TListWindow(const Cards::PickerSpec& spec, const QStringList& columns, QWidget* parent = nullptr);

    Cards::Picker logic;
    QString& Hint() { return logic.Hint; }

    // Toolbar buttons by objectName ("ToolButton1", ...).
    QHash<QString, QAction*> buttons;

    // Before it shows: the list's own steps, then create on an empty list
    // and find in "Search" mode.
    void prepare();
    void reject() override;
    // After the window closed, whatever the answer.
    virtual void finished() {}

protected:
    virtual void createCommand() {}
    virtual void editCommand() {}
    virtual void deleteCommand() {}
    virtual void findCommand() {}
    virtual void findNextCommand() {}
    virtual void selectCommand() { logic.select(); }
    virtual void doubleClick() { selectCommand(); }
    virtual void beforeShow() {}
    Forms::ListProtocol& protocol() override { return logic; }
    bool gridKeyPressed(QKeyEvent* key) override;
    // A key typed in the grid; true when the list took it.
    virtual bool typed(const QString&) { return false; }
    // Column titles of the list's dataset, by column name.
    void setTitles(std::initializer_list<std::pair<const char*, const char*>> titles);
    struct SortIndex {
        const char* name;
        const char* hint;
        const char* index; // index name of the list's table
    };
    // A row of exclusive sort buttons above the grid; a click orders the list
    // by the button's index through `sortBy`. Returns them in order.
    QList<QToolButton*> addSortButtons(std::initializer_list<SortIndex> sorts,
                                       std::function<void(Dataset&, const QString&)> sortBy);
};

namespace Forms {
// Writes mode into the card's or list's Hint (unless mode is null), runs its
// show steps, shows it modally; its Hint afterwards. Another window is only
// shown (an empty answer).
QString execWindow(QDialog* window, const QString& mode);
} // namespace Forms
