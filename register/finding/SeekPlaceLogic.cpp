/*
 * Looks up places whose name begins with the typed text, first in Region and then in Place, and
 * returns both as one list of display rows. Both queries go through run, which adds the dialect's
 * prefix condition and its bound values. The results are then filtered and labelled in code, and
 * the ten-digit code is put together from the padded key columns.
 */
#include "register/finding/SeekPlaceLogic.h"

#include "data/Data2.h"
#include "platform/VlmError.h"
#include "platform/sql/DbConnection.h"
#include "platform/sql/SqlDialect.h"
#include "platform/sql/SqlRun.h"

#include <QSqlQuery>

using namespace Qt::StringLiterals;

namespace SeekPlace {
namespace {

// The SQL passed in needs a %1 for the condition and must give the searched table the alias N,
// since the condition is built on N.Name.
QSqlQuery run(const QString& sql, const QString& text) {
    DbConnection& c = DbConnection::current();
    return SqlRun::exec(c, sql.arg(c.dialect().prefixCondition(QStringLiteral("N.Name"))),
                        c.dialect().prefixValues(text));
}

// Pads on the left with zeros: 7 at width 3 gives 007. Longer text is kept whole, not cut.
QString pad(const QVariant& v, int width) {
    return v.toString().rightJustified(width, QLatin1Char('0'));
}

QString text(const QVariant& v) {
    return v.isNull() ? QString() : v.toString();
}

} // namespace

QList<Row> Find(const QString& typed) {
    QList<Row> rows;
    {
        QSqlQuery q = run(QStringLiteral("Select N.ID_Area, N.ID_Region, N.Name, A.Name From Region N "
                                         "Left Join Area A On A.ID_Area = N.ID_Area "
                                         "WHERE %1 ORDER BY N.ID_Area, N.ID_Region"),
                          typed);
        while (q.next()) {
            const QString name = text(q.value(2));
            if (name.contains(QLatin1Char('/')) || name.toLower().contains(u"район"_s))
                continue;
            // Area 5 and region 12 give 05 + 012 + 00000 = 0501200000; the zeros stand where a
            // settlement has its own number.
            rows << Row{pad(q.value(0), 2) + pad(q.value(1), 3) + QStringLiteral("00000"), text(q.value(3)),
                        u"м."_s + name, QString()};
        }
    }
    QSqlQuery q =
        run(QStringLiteral("Select N.ID_Area, N.ID_Region, N.ID_Place, N.Name, N.ID_TypePlace, A.Name, "
                           "R.Name From Place N "
                           "Left Join Area A On A.ID_Area = N.ID_Area "
                           "Left Join Region R On R.ID_Area = N.ID_Area And R.ID_Region = N.ID_Region "
                           "WHERE %1 ORDER BY N.ID_Code"),
            typed);
    while (q.next()) {
        const QString kind = text(q.value(4));
        QString prefix;
        if (kind == u"м"_s)
            prefix = u"м. "_s;
        else if (kind == u"с"_s)
            prefix = u"с. "_s;
        else if (kind == u"т"_s)
            prefix = u"смт "_s;
        else if (kind == u"щ"_s)
            prefix = u"селище "_s;
        else
            continue;
        rows << Row{pad(q.value(0), 2) + pad(q.value(1), 3) + pad(q.value(2), 5), text(q.value(5)),
                    text(q.value(6)), prefix + text(q.value(3))};
    }
    return rows;
}

} // namespace SeekPlace
