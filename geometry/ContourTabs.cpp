#include "geometry/ContourTabs.h"

#include "common/VlmFunctionsText.h"
#include "platform/sql/SqlRun.h"

#include <QSqlQuery>

namespace Geometry::Db {
QStringList ContourTabCaptions(DbConnection& connection, int idObject) {
    QStringList tabs;
    if (idObject >= 1) {
        QSqlQuery q = SqlRun::exec(connection,
                                   QStringLiteral("SELECT {Area} FROM {Polygon} WHERE {ID_Object} = ? "
                                                  "ORDER BY {ID_Layer}, {Number}, {ID_Polygon}"),
                                   {idObject}, SqlText::Braced);
        // A contour without an area yet still takes its tab, "Полигон" and
        // its place, so that the tabs stay in step with the rows.
        while (q.next())
            tabs << (q.value(0).isNull()
                         ? QStringLiteral("Полигон %1").arg(tabs.size() + 1)
                         : VlmFunctions::RoundVariant(q.value(0).toDouble(), 2, true).toString());
    }
    if (tabs.isEmpty())
        tabs << QStringLiteral("Полигон 1");
    return tabs;
}
} // namespace Geometry::Db
