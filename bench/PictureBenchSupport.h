#pragma once
// What the parcel-picture benchmarks share: a new register's schema in a
// temporary working folder, and a drawing document reading from it.
#include "data/SchemaUpgrade.h"
#include "drawing/DrawingDocument.h"
#include "platform/sql/DbConnection.h"
#include "platform/system/AppPaths.h"
#include "shell/StartData.h"

#include <QTemporaryDir>

namespace Bench {

// The working and start folder, and an embedded register with the whole
// schema in it, both gone with the object.
struct TempSchema {
    QTemporaryDir dir;
    DbConnection c;
    TempSchema() {
        AppPaths::setWorkFolder(dir.path());
        StartData().StartPath = dir.path();
        c.open(ConnectionTarget::fromServer(QString(), dir.path()), QStringLiteral("sa"), QString());
        SchemaUpgrade(c).CreateWholeSchema();
    }
};

// The document reads the parcel that `rows` names over the connection.
inline void readFrom(DrawingDocument& doc, DbConnection& c, const DrawingDocument::CurrentRows& rows) {
    doc.Connection = [&c]() -> DbConnection& { return c; };
    doc.Current = [&rows] { return rows; };
    doc.RefreshDatasets = [] {};
}

} // namespace Bench
