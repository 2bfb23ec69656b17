#pragma once
// Helpers of the tests of the working module's row handlers.
#include "ModulesFixture.h"
#include "platform/dataset/Dataset.h"
#include "testsupport/RegisterBuilder.h"
#include "testsupport/Workstations.h"

#include <QSqlError>
#include <QSqlQuery>

namespace WorkingRows {

inline QString u(const char* s) {
    return QString::fromUtf8(s);
}

// Two copies of this test program running the one test at once, as two
// workstations on the same server: `server` names the variable that tells a
// copy the server text, `login` the one with its login. Each copy must end
// without a failure.
inline void runTwoWorkstations(Modules& m, const char* server, const char* login, const QString& test) {
    ::runTwoWorkstations(test, [&](int, QProcessEnvironment& environment) {
        environment.insert(QString::fromLatin1(server), m.pg->serverText());
        environment.insert(QString::fromLatin1(login), m.login());
    });
}

// A parcel; its key.
inline int addParcel(const Modules& m, const QString& ikn, const QString& address = u("вул. Тиха")) {
    return RegisterBuilder(m.conn()).parcel(
        {.IKN = ikn, .Address = address, .ID_State = 1, .ID_Type = QVariant()});
}

// The working module with the rights of the registers, to delete, edit
// geometry and see every parcel.
inline void startWorking(Modules& m) {
    if (m.isPg())
        m.grant(m.login(), 1, Modules::withRegisters({21, 22, 51}));
    m.startWorking();
}

inline Dataset& opened(Dataset* ds) {
    if (!ds->isActive())
        ds->open();
    return *ds;
}

inline void toParcel(Modules& m, const QString& ikn) {
    Dataset& parcels = opened(m.dm1->QbObject);
    parcels.refresh();
    ASSERT_TRUE(parcels.locate("IKN", ikn));
}

inline QString message(const std::function<void()>& f) {
    try {
        f();
    } catch (const VlmError& e) {
        return e.message();
    }
    return QString();
}

// The server refuses the operation ("DELETE", "UPDATE", "INSERT") on the
// table's rows where the condition holds (empty: every row).
inline void failOn(const Modules& m, const QString& table, const QString& op, const QString& when = {}) {
    const QString name = QStringLiteral("vlm_fail_") + table.toLower() + QLatin1Char('_') + op.toLower();
    const QString cond = when.isEmpty() ? QString() : m.conn().dialect().adaptSql(when);
    auto exec = [&](const QString& sql) {
        QSqlQuery q(m.conn().database());
        if (!q.exec(sql))
            throw VlmError(sql + QStringLiteral(": ") + q.lastError().text());
    };
    const QString t = m.conn().dialect().quoteIdentifier(table);
    if (m.isPg()) {
        exec(QStringLiteral(
            "CREATE OR REPLACE FUNCTION vlm_injected_failure() RETURNS trigger LANGUAGE plpgsql AS "
            "$$ BEGIN RAISE EXCEPTION 'injected failure'; END $$"));
        exec(QStringLiteral("CREATE TRIGGER %1 BEFORE %2 ON %3 FOR EACH ROW %4 EXECUTE FUNCTION "
                            "vlm_injected_failure()")
                 .arg(name, op, t, cond.isEmpty() ? QString() : QStringLiteral("WHEN (%1)").arg(cond)));
    } else {
        exec(QStringLiteral("CREATE TRIGGER %1 BEFORE %2 ON %3 FOR EACH ROW %4 BEGIN SELECT RAISE(ABORT, "
                            "'injected failure'); END")
                 .arg(name, op, t, cond.isEmpty() ? QString() : QStringLiteral("WHEN %1").arg(cond)));
    }
}

inline int count(const Modules& m, const QString& sql, const QVariantList& binds = {}) {
    return m.value(sql, binds).toInt();
}

} // namespace WorkingRows
