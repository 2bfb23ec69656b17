#pragma once
// Small helpers the working module's dataset handlers share.
#include "platform/dataset/Dataset.h"

#include <QString>
#include <QVariant>
#include <QVariantList>

class DbConnection;

namespace Data1Handlers {

// Runs fn after the handler already set on the event.
inline void chain(Dataset::Event& event, const Dataset::Event& fn) {
    Dataset::Event prev = event;
    event = [prev, fn](Dataset& ds) {
        if (prev)
            prev(ds);
        fn(ds);
    };
}

// The current record's value; null when the dataset is closed or empty.
inline QVariant current(const Dataset* ds, const QString& field) {
    if (!ds || !ds->isActive() || ds->isEmpty())
        return {};
    const DatasetField* f = ds->findField(field);
    return f ? f->Value() : QVariant();
}

// Whether the dataset holds a record being inserted or edited.
inline bool editing(const Dataset* ds) {
    return ds->state() == Dataset::State::Edit || ds->state() == Dataset::State::Insert;
}

// Statements in the SQL Server dialect with the values bound in order; a
// failure raises VlmError with the services' text and the server's reason.
// The first row's columns (empty without a row).
QVariantList firstRow(DbConnection& c, const QString& sql, const QVariantList& binds = {});
// Rows changed.
int exec(DbConnection& c, const QString& sql, const QVariantList& binds = {});

// Deletes every row of a detail one by one (from the last), so that each
// row's own deletion rules run; a filter does not hide rows from it.
void deleteAll(Dataset* detail);

} // namespace Data1Handlers
