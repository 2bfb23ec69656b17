// The statements of the marks, search and selection join through indexes:
// at most one table of each statement is read whole (the outer one, whose
// condition is a pattern); every other table is reached by an index.
#include "register/finding/SelectObjectLogic.h"
#include "register/tests/RegisterFixture.h"

#include <QSqlQuery>
#include <gtest/gtest.h>

namespace {

// PostgreSQL does not prepare EXPLAIN: the test's own fixed values go in
// as literals there.
QString inlined(const QString& sql, const QVariantList& binds) {
    QString out;
    bool quoted = false;
    int next = 0;
    for (const QChar ch : sql) {
        if (ch == '\'')
            quoted = !quoted;
        if (ch == '?' && !quoted) {
            const QVariant v = binds.value(next++);
            const bool number = v.typeId() == QMetaType::Int || v.typeId() == QMetaType::LongLong ||
                                v.typeId() == QMetaType::Double;
            out += number ? v.toString() : "'" + v.toString() + "'";
        } else {
            out += ch;
        }
    }
    return out;
}

QStringList plan(RegisterDb& db, const QString& sql, const QVariantList& binds) {
    const bool pg = db.m.isPg();
    DbConnection& c = db.m.conn();
    if (pg)
        TestDb::runOn(c, "SET enable_seqscan = off");
    QSqlQuery q(c.database());
    const QString adapted = c.dialect().adaptSql(sql);
    bool ran = false;
    if (pg) {
        ran = q.exec(QStringLiteral("EXPLAIN ") + inlined(adapted, binds));
    } else {
        ran = q.prepare(QStringLiteral("EXPLAIN QUERY PLAN ") + adapted);
        for (const QVariant& v : binds)
            q.addBindValue(v);
        ran = ran && q.exec();
    }
    EXPECT_TRUE(ran) << adapted.toStdString();
    QStringList lines;
    while (q.next())
        lines << q.value(pg ? 0 : 3).toString();
    if (pg)
        TestDb::runOn(c, "SET enable_seqscan = on");
    return lines;
}

int wholeReads(const QStringList& lines) {
    int n = 0;
    for (const QString& l : lines)
        if (l.contains("Seq Scan") || (l.startsWith("SCAN ") && !l.contains("USING")))
            ++n;
    return n;
}

VLM_BOTH_BACKENDS(FindPlans, EveryJoinUsesAnIndex, DbKind kind) {
    RegisterDb db(kind);
    db.addParcel("1", 0);
    db.start();
    QList<std::pair<QString, QVariantList>> statements;
    for (int subject = 5; subject < 16; ++subject) {
        const QString value = subject == 11 ? QStringLiteral("05.03.2004") : QStringLiteral("x");
        const SqlCommand st = SelectObject::Build(subject, value);
        statements << std::make_pair(st.sql, st.binds);
    }
    const QString like = db.m.conn().dialect().likeCondition("P.Family");
    statements << std::make_pair(
        QStringLiteral("Select U.ID_Object, U.ID_User, P.Family From UserRec U, People P "
                       "WHERE (U.ID_TypeOwner < 4) And (P.ID_People = U.ID_People) And (") +
            like + QStringLiteral(") ORDER BY P.Family, U.ID_User"),
        QVariantList{"%x%"});
    // The stepped marks: one statement per chunk of keys.
    statements << std::make_pair(
        QStringLiteral("UPDATE Object SET Ok = ? WHERE ID_Object IN (?, ?) And "
                       "(Select Count(*) From UserRec U Where U.ID_Object = Object.ID_Object) > 1"),
        QVariantList{"ю", 1, 2});
    for (const auto& [sql, binds] : statements) {
        const QStringList lines = plan(db, sql, binds);
        EXPECT_LE(wholeReads(lines), 1) << sql.toStdString() << "\n" << lines.join('\n').toStdString();
    }
}
} // namespace
