/*
 * Holds the window-independent rules of record cards and list pickers: starting a change, testing
 * values, settling the answer and sorting. Hint carries the mode in and the answer out, so a
 * card's Hint that is still "New" or "Edit" at closing counts as unanswered. The protocol classes
 * reach their data through the virtual dataset(), which must not return null.
 */
#include "forms/FormProtocol.h"

#include "data/Schema.h"
#include "platform/dataset/Dataset.h"
#include "platform/dataset/DatasetField.h"

namespace Forms {

bool editing(const Dataset& ds) {
    return ds.state() == Dataset::State::Edit || ds.state() == Dataset::State::Insert;
}

bool hasRows(const Dataset& ds) {
    return ds.isActive() && !ds.isEmpty();
}

void startChange(Dataset& ds, const QString& hint, bool createIsNew) {
    if (hint == kNew || (hint == kCreate && createIsNew))
        ds.append();
    else if (hint == kEdit)
        ds.edit();
}

QString caption(const QString& hint, const QString& captionNew, const QString& captionEdit,
                const QString& other) {
    if (hint == kNew)
        return captionNew;
    if (hint == kEdit)
        return captionEdit;
    return other;
}

bool passes(Test test, const DatasetField& field) {
    // A null field fails before AsFloat() is asked. NotZero goes to the text overload instead.
    if (test == Test::Number)
        return !field.IsNull() && field.AsFloat() != 0;
    return passes(test, field.Value(), test == Test::NotEmpty ? field.displayText() : field.AsString());
}

bool passes(Test test, const QVariant& value, const QString& text) {
    switch (test) {
    case Test::NotBlank:
    case Test::NotEmpty:
        return !text.trimmed().isEmpty();
    case Test::NotZero:
    case Test::Number: {
        if (value.isNull() || text.trimmed().isEmpty())
            return false;
        // "2.5" passes; "0" fails by its value and "abc" because ok stays false.
        bool ok = false;
        const double v = value.toDouble(&ok);
        return ok && v != 0;
    }
    case Test::Length10:
        return text.trimmed().size() == 10;
    }
    return false;
}

// ---- Cards ----

void CardProtocol::cancel() {
    Hint = kCancel;
    Dataset* ds = dataset();
    if (editing(*ds))
        ds->cancel();
}

void CardProtocol::closedWithoutAnswer() {
    if (Hint == kOk || Hint == kCancel)
        return;
    cancel();
}

void CardProtocol::postPending() {
    // Without a pending change nothing happens; Hint is left to the caller.
    Dataset* ds = dataset();
    if (editing(*ds))
        ds->post();
}

// ---- Lists ----

bool ListProtocol::hasRows() const {
    return Forms::hasRows(*dataset());
}

void ListProtocol::closedWithoutChoice(KeepOnClose keep) {
    switch (keep) {
    case KeepOnClose::Any:
        return;
    // Here "Selected" becomes "Cancel" too, as does a mode such as "Select" that was never
    // answered.
    case KeepOnClose::Ok:
        if (Hint != kOk)
            Hint = kCancel;
        return;
    case KeepOnClose::OkOrSelected:
        if (Hint != kOk && Hint != kSelected)
            Hint = kCancel;
        return;
    }
}

void SortKeepingCurrent(Dataset& list, const QString& indexFields) {
    list.reorder(indexFields);
}

void SortByIndex(Dataset& list, const QString& table, const QString& keyColumn, const QString& indexName) {
    QString fields = keyColumn;
    // An index on ID_Kuatu and NameStreet gives "ID_Kuatu;NameStreet"; without a match the key
    // column stays.
    if (const auto index = Schema::index(table, indexName))
        fields = index->columns.join(QLatin1Char(';'));
    SortKeepingCurrent(list, fields);
}

} // namespace Forms
