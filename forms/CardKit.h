#pragma once
#include "forms/FormProtocol.h"

#include <QList>
#include <QString>
#include <QVariant>
#include <functional>

class Dataset;

// Record cards and list pickers: what every card and every list does,
// without windows. A card edits the current record of one dataset
// of the data modules; the caller writes the mode into Hint ("New", "Edit",
// "Create") and reads the answer from it afterwards ("Ok" when the record was
// stored, "Cancel" otherwise). A list shows one dataset; the caller writes
// "Select" (or the list's own mode) and takes the current record on "Ok".
namespace Cards {

using Forms::Test;

// A test of Save. A subject starting with "@" is a text or key the card
// composes itself (for instance "@Holder": the person or legal entity of
// the holder's kind); other subjects are columns of the dataset.
struct Check {
    Test test;
    QString subject;
};

// What Save does in "New" (and "Create"): close, or store and start the next
// record at once (points and rooms entered in a series).
enum class AfterNew { Closes, NextRecord };

// Who starts the change: the card itself when shown, or its caller (the
// parcel card's record is put into insert or edit by the register; the
// holder card's "Create" gets a row appended by its caller).
enum class Starts { Card, Caller, CallerOnCreate };

struct CardSpec {
    QString name;    // the window's name, "NewDecision"
    QString unit;    // "EdDecision"
    QString dataset; // "DM1.QbDecision"
    QString table;   // "Decision"
    QString captionNew, captionEdit;
    // The window's own caption, kept while no "New" or "Edit" changed it
    // (empty: no caption).
    QString captionOther;
    QString focus;
    QList<Check> checks;
    QString message;
    AfterNew afterNew = AfterNew::Closes;
    int help = 0; // help context number, 0 none
    Starts starts = Starts::Card;
    // "Create" starts a new record as "New" does (the plan, soil-group,
    // servitude and restriction point cards).
    bool createIsNew = false;
};

// The card's algorithms over its dataset.
class Card : public Forms::CardProtocol {
public:
    explicit Card(const CardSpec& spec);
    const CardSpec& spec() const { return m_spec; }
    Dataset* dataset() const override;

    // The values of the "@" subjects of the checks.
    std::function<QVariant(const QString& subject)> composed;
    // Step 3 of Save before the post: what the card writes into the record.
    std::function<void()> beforePost;

    // On show: starts the change when the card does; the caption of the mode
    // ("New", "Edit"), or a null text when the caption stays as it is.
    QString show();
    enum class Saved { Refused, Closes, NextRecord };
    // Makes the tests (the first failing one shows the message, nothing is
    // written), posts, then answers "Ok" or starts the next record of a
    // series. A refused post throws VlmError with the record still in its
    // editing state and the answer unchanged.
    Saved save();
    // Whether the record passes the check.
    bool passes(const Check& check) const;

private:
    const CardSpec& m_spec;
};

// ---- List pickers ----

using Forms::KeepOnClose;

struct PickerSpec {
    QString name;    // "ListDecision"
    QString unit;    // "LstDecision"
    QString dataset; // "DM1.QbDecision"
    QString caption;
    KeepOnClose keep = KeepOnClose::Ok;
    // Find and find next do something (the decision list).
    bool finds = false;
    QString findShortcut = QStringLiteral("F5");
};

// The toolbar buttons and the grid's menu items of every list.
struct ToolButton {
    QString objectName, hint;
};
const QList<ToolButton>& toolButtons();
struct MenuItem {
    QString text, shortcut, command; // command: the toolbar button's objectName
};
// The menu; "Найти ..." takes the list's find shortcut.
QList<MenuItem> menuItems(const PickerSpec& spec);

class Picker : public Forms::ListProtocol {
public:
    explicit Picker(const PickerSpec& spec);
    const PickerSpec& spec() const { return m_spec; }
    Dataset* dataset() const override;

    // The list's own commands and how it closes.
    std::function<void()> create, find, closeWindow;

    // Before the window shows: an empty list starts its create command.
    void show();
    // The window becomes active: a list with rows in "Search" mode finds.
    void activated();
    // "Ok" and close, only when there are rows.
    void select();
    // Closed some way: the answers the list does not keep become "Cancel".
    void closed();

private:
    const PickerSpec& m_spec;
};

} // namespace Cards
