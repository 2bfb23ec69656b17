#pragma once
// Database folders of the previous version for the import tests: the tables
// and their columns come from tests/data/vlm5/folder.py (run once per test
// program), the rows from the test, and the pxlib fixture tool writes them.
#include "testsupport/ParadoxFixture.h"

#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSet>

// The script that gives the tables, from the folder's own test data unless
// a test program elsewhere names it.
#ifndef VLM5_FOLDER_SCRIPT
#define VLM5_FOLDER_SCRIPT VLM_TEST_DATA "/vlm5/folder.py"
#endif

namespace Vlm5Folder {

// Rows as JSON: {"SubVlm.DB": [{"Code": 1, ...}], "_omit": [file, ...],
// "_drop": {file: [column, ...]}, "_names": {file: other name}}; columns a
// row leaves out are Null.
inline bool Write(const QString& folder, const QByteArray& json) {
    static const QJsonObject schema =
        QJsonDocument::fromJson(
            ParadoxFixture::ScriptOutput(QDir::cleanPath(QStringLiteral(VLM5_FOLDER_SCRIPT)), {}))
            .object();
    const QJsonObject spec = QJsonDocument::fromJson(json).object();
    if (spec.isEmpty() && !json.trimmed().startsWith("{}"))
        return false;
    QSet<QString> omit;
    for (const QJsonValue& v : spec["_omit"].toArray())
        omit.insert(v.toString());
    QJsonArray tables;
    for (const QJsonValue& tv : schema["tables"].toArray()) {
        QJsonObject t = tv.toObject();
        const QString file = t["file"].toString();
        if (omit.contains(file))
            continue;
        QSet<QString> dropped;
        for (const QJsonValue& v : spec["_drop"].toObject()[file].toArray())
            dropped.insert(v.toString());
        QJsonArray fields;
        for (const QJsonValue& f : t["fields"].toArray())
            if (!dropped.contains(f["name"].toString()))
                fields.append(f);
        QJsonArray rows;
        for (const QJsonValue& r : spec[file].toArray()) {
            QJsonArray row;
            for (const QJsonValue& f : fields)
                row.append(r.toObject().value(f["name"].toString()));
            rows.append(row);
        }
        t["fields"] = fields;
        t["rows"] = rows;
        if (spec["_names"].toObject().contains(file))
            t["file"] = spec["_names"].toObject()[file].toString();
        tables.append(t);
    }
    return ParadoxFixture::WriteJson(QJsonDocument(QJsonObject{{QStringLiteral("tables"), tables}}).toJson(),
                                     folder);
}

} // namespace Vlm5Folder
