#pragma once
#include <QList>
#include <QString>
#include <QVariant>

class Dataset;
class DatasetField;

// What every record card and list picker does without windows, whichever
// register it belongs to. A caller writes a mode into the window's Hint
// ("New", "Edit", "Select", ...) and reads the answer from it afterwards
// ("Ok", "Selected", "Cancel"); the choice itself is the current record of
// the window's dataset.
namespace Forms {

inline const QString kNew = QStringLiteral("New");
inline const QString kEdit = QStringLiteral("Edit");
inline const QString kCreate = QStringLiteral("Create");
inline const QString kSelect = QStringLiteral("Select");
inline const QString kOk = QStringLiteral("Ok");
inline const QString kSelected = QStringLiteral("Selected");
inline const QString kCancel = QStringLiteral("Cancel");

// The record is being inserted or edited.
bool editing(const Dataset& ds);
// The dataset is open and has rows.
bool hasRows(const Dataset& ds);

// "New" appends a record, "Edit" edits the current one; "Create" appends
// too when createIsNew.
void startChange(Dataset& ds, const QString& hint, bool createIsNew = false);
// The caption of the mode: "New" and "Edit" their own, any other mode other.
QString caption(const QString& hint, const QString& captionNew, const QString& captionEdit,
                const QString& other);

// The tests of a card's Save.
enum class Test {
    NotBlank, // the text, trimmed, is not empty
    NotEmpty, // a date: the display text, trimmed, is not empty
    NotZero,  // the value read as a number is not 0 (empty counts as 0)
    Length10, // the text, trimmed, has exactly ten characters
    Number    // a number that is not 0 (empty counts as 0; a text that is not a number is an error)
};
// Whether a column's value passes the test.
bool passes(Test test, const DatasetField& field);
// Whether a value the card composes itself (shown as text) passes the test.
bool passes(Test test, const QVariant& value, const QString& text);

// A card over the current record of one dataset.
class CardProtocol {
public:
    virtual ~CardProtocol() = default;
    virtual Dataset* dataset() const = 0;

    QString Hint;

    // Drops the pending insert or edit and answers "Cancel".
    void cancel();
    // Closed by the title bar or Esc: as Cancel unless the card answered.
    void closedWithoutAnswer();
    // Posts a pending insert or edit (Save, once its tests passed).
    void postPending();
};

// Which answers a list keeps when it closes without a choice; any other
// becomes "Cancel".
enum class KeepOnClose { Any, Ok, OkOrSelected };

// A list picker over one dataset.
class ListProtocol {
public:
    virtual ~ListProtocol() = default;
    virtual Dataset* dataset() const = 0;

    QString Hint;

    bool hasRows() const;
    // Closed some way: the answers the list does not keep become "Cancel".
    void closedWithoutChoice(KeepOnClose keep);
};

// Puts a list in the order of indexFields ("Family", "ID_Kuatu;NameStreet")
// and stays on its current record, reading no more at a far record of a
// long list than at a near one.
void SortKeepingCurrent(Dataset& list, const QString& indexFields);
// The same by a named index of the list's table: "PR_…" or an unknown name
// orders by the key column, "SE_…" by the index's columns.
void SortByIndex(Dataset& list, const QString& table, const QString& keyColumn, const QString& indexName);

} // namespace Forms
