#pragma once
#include "common/VlmFunctionsText.h"
#include "platform/VlmError.h"
#include "platform/dataset/Dataset.h"
#include "platform/dataset/DatasetField.h"

#include <QString>

// Small helpers the import's storing steps share.
namespace In4::Util {

inline QString trimBlanks(const QString& text) {
    return VlmFunctions::detail::trimText(text);
}

inline DatasetField& field(Dataset* ds, const char* name) {
    return ds->fieldByName(QString::fromLatin1(name));
}

inline Dataset& opened(Dataset* ds) {
    if (!ds->isActive())
        ds->open();
    return *ds;
}

// Edits the row of the key (read again when the dataset does not show it
// yet); a row gone meanwhile throws VlmError with missing.
inline void editRow(Dataset& ds, const char* keyField, const QVariant& key, const QString& missing) {
    const QString name = QString::fromLatin1(keyField);
    if (!ds.locate(name, key)) {
        ds.refresh();
        if (!ds.locate(name, key))
            throw VlmError(missing);
    }
    ds.edit();
}

} // namespace In4::Util
