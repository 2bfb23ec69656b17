#pragma once
#include "forms/FormProtocol.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <functional>

class Dataset;

// The directory windows: a list over one dataset of the data modules and a
// card that edits its current record, configured per member by the tables
// in DirectoryTables.cpp. A caller writes a mode into the window's Hint
// ("New", "Edit", "Select", ...) and reads the outcome from it afterwards
// ("Ok", "Selected", "Cancel", or empty); the choice itself is the current
// record of the list's dataset.
namespace Directory {

// What the list does when shown: A clears Hint; B opens the card for a new
// record when the table is empty, then clears Hint; C does the same and
// keeps Hint.
enum class ShowKind { A, B, C };
// Select command: S1 "Ok" when there are rows; S2 "Ok" always; S3 edits in
// "Edit" mode, else "Ok"; S4 "Ok" in "Select" mode, else edits; S5 "Ok" when
// the next territorial level has rows, else "Selected".
enum class SelectKind { S1, S2, S3, S4, S5 };
// Double-click: D1 selects; D2 selects in "Select" mode and edits otherwise.
enum class ClickKind { D1, D2 };
// Closed without a choice: OkOrSelected keeps "Ok" and "Selected", Ok keeps
// "Ok", any other value becoming "Cancel"; Any keeps Hint.
using CloseKind = Forms::KeepOnClose;
// Who appends or edits the record a card works on.
enum class Starts { List, Card };
// Post, or post only when a column changed (else drop the edit) and re-read.
enum class SaveKind { Post, PostIfChanged };

struct Column {
    QString field, title;
};

struct ListConfig {
    QString name;     // the window's name: "ListCountry"
    QString cardName; // "NewCountry"
    QString dataset;  // "DM2.TbCountry"
    QString caption;
    QList<Column> columns;
    ShowKind show = ShowKind::B;
    SelectKind select = SelectKind::S1;
    ClickKind click = ClickKind::D1;
    CloseKind close = CloseKind::Any;
    QString deleteBefore, deleteField, deleteAfter;
    // S5: the dataset of the next level, whose rows decide "Ok" or
    // "Selected", and the code column that must not be 0 (empty: none).
    QString nextLevel, levelCode;
    bool editableGrid = false;
    bool multiSelect = false;
};

// Display: shown, never typed into.
enum class FieldKind { Edit, Memo, Display };
struct Field {
    QString label, column;
    FieldKind kind = FieldKind::Edit;
};

struct Required {
    QString column;
    bool number = false; // must not be 0; otherwise a text that is not blank
};

struct CardConfig {
    QString name; // "NewCountry"
    QList<Field> fields;
    QString captionNew, captionEdit;
    Starts starts = Starts::List;
    QList<Required> required;
    QString message;
    SaveKind save = SaveKind::Post;
    // Datasets re-read after a save; reopened ones are closed and opened.
    QStringList reread, reopen;
    // The name is required only of a record whose key is above 0 (rights:
    // a new right gets its number from the server).
    bool nameRequiredWhenKeyed = false;
};

const QList<ListConfig>& lists();
const QList<CardConfig>& cards();
const ListConfig* list(const QString& name);
const CardConfig* card(const QString& name);

// "DM2.TbCountry", "DM1.QbPeople": the data module's dataset; null when the
// module or the dataset is missing.
Dataset* dataset(const QString& path);

// How a list or card reaches other windows.
class Host {
public:
    virtual ~Host() = default;
    // Shows the window of that name modally; a mode that is not null is
    // written into its Hint first. The window's Hint afterwards.
    virtual QString showWindow(const QString& name, const QString& mode) = 0;
    // The window running the command closes (its Hint is written).
    virtual void closeSelf() = 0;
};

// The list's algorithms over its dataset.
class List : public Forms::ListProtocol {
public:
    List(const ListConfig& config, Host& host);
    const ListConfig& config() const { return m_config; }
    Dataset* dataset() const override;

    // Before the window shows.
    void show();
    void newCommand();
    void editCommand();
    void deleteCommand();
    void selectCommand();
    // The territorial lists' stop-here command: "Selected" when there are rows.
    void stopHereCommand();
    void doubleClick();
    // Closed by the title bar, Esc or Alt+F4.
    void closedWithoutChoice();
    // Reads the rows again in another order ("Family", "ID_Kuatu;NameStreet"),
    // staying on the current record.
    void sortBy(const QString& indexFields);
    // Reopens the dataset on the current record and re-reads the look-up
    // cursor (the person and firm lists' reload).
    void reload(const QString& lookupDataset);

private:
    void answer(const QString& hint);
    const ListConfig& m_config;
    Host& m_host;
};

// The card's algorithms over its list's dataset.
class Card : public Forms::CardProtocol {
public:
    Card(const CardConfig& config, const QString& datasetPath);
    const CardConfig& config() const { return m_config; }
    Dataset* dataset() const override;

    // Before the window shows: starts the change when the card does; the caption.
    QString show();
    // The member's message when a required column is blank (nothing
    // written); else the record is saved, Hint is "Ok" and the text is
    // empty. A refused write throws VlmError with the record still in edit.
    QString save();

private:
    const CardConfig& m_config;
    QString m_datasetPath;
};

} // namespace Directory
