/*
 * Moves one label of a traverse object by a pixel drag. It checks the indices, picks the table,
 * columns and station fields for the kind, writes the new offsets to the key's row and then copies
 * them to the entry.
 */
#include "geodesy/scheme/TraverseLabelMove.h"

#include "platform/sql/DbConnection.h"
#include "platform/sql/SqlRun.h"

#include <QSqlQuery>

namespace TraverseLabelMove {

// The key is not compared with the entry's own, so the caller must pass a matching pair. Other
// entries with that key keep their offsets.
bool Apply(DbConnection& c, QVector<VlmTypes::TMapObject>& objects, int kind, int key, int object, int entry,
           double px, double py) {
    if (kind < 31 || kind > 35 || object < 0 || object >= objects.size())
        return false;
    QVector<VlmTypes::TMapStation>& stations = objects[object].Stations;
    if (entry < 0 || entry >= stations.size())
        return false;
    VlmTypes::TMapStation& s = stations[entry];
    struct Target {
        const char* table;
        const char* key;
        const char* vertical;   // takes the offset's vertical part
        const char* horizontal; // and this its horizontal one
        double* x;
        double* y;
    };
    Target t{};
    switch (kind) {
    case 31:
        t = {"Geostation", "ID_Geostation", "MoveX", "MoveY", &s.mnX, &s.mnY};
        break;
    case 32:
        t = {"Geoproject", "ID_Geoproject", "mnX", "mnY", &s.mnX, &s.mnY};
        break;
    case 33:
        t = {"Geopoint", "ID_Geopoint", "MoveX", "MoveY", &s.mnX, &s.mnY};
        break;
    case 34:
        t = {"Geoproject", "ID_Geoproject", "mlX", "mlY", &s.mlX, &s.mlY};
        break;
    default:
        t = {"Geoproject", "ID_Geoproject", "mcX", "mcY", &s.mcX, &s.mcY};
        break;
    }
    // X fields are vertical and so take py: an offset of 4 dragged down by 10 becomes -6.
    const double x = *t.x - py, y = *t.y - px;
    QSqlQuery q = SqlRun::exec(c,
                               QStringLiteral("Update %1 Set %2 = ?, %3 = ? Where %4 = ?")
                                   .arg(QLatin1String(t.table), QLatin1String(t.vertical),
                                        QLatin1String(t.horizontal), QLatin1String(t.key)),
                               {x, y, key});
    // The entry is changed only once a row has taken the values.
    if (q.numRowsAffected() == 0)
        return false;
    *t.x = x;
    *t.y = y;
    return true;
}

} // namespace TraverseLabelMove
