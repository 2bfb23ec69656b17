#pragma once
// The connection module and the working module started on a fresh database,
// SQLite or PostgreSQL. VLM_BOTH_BACKENDS(Suite, Name, DbKind kind) defines
// DbSuite.Name and PgSuite.Name (skipped without a server).
#include "common/VlmFunctions.h"
#include "data/Data1.h"
#include "data/Data2.h"
#include "data/tests/WholeSchema.h"
#include "platform/VlmError.h"
#include "platform/sql/DbConnection.h"
#include "platform/system/Registry.h"
#include "testsupport/TestDb.h"
#include "testsupport/TestEnv.h"

#include <QDir>
#include <QFile>
#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>
#include <functional>
#include <gtest/gtest.h>
#include <memory>

struct Modules {
    TestEnv env;
    std::unique_ptr<PgTestDatabase> pg;
    std::unique_ptr<TDM2> dm2;
    std::unique_ptr<TDM1> dm1;
    // The row startWorking gave the login, while it has it; whether the test
    // set the logins up itself (then startWorking gives none).
    mutable QVariant clerkAccess;
    mutable bool ownLogins = false;

    // prepare runs in the test's registry and folder before the module starts.
    // The new database gets no classifier rows, so that each test makes the
    // rows it reads; withClassifiers() as prepare keeps the shipped ones.
    explicit Modules(DbKind kind, const QString& sqliteLogin = QStringLiteral("sa"),
                     const std::function<void(Modules&)>& prepare = {}) {
        QDir().mkpath(env.path(QStringLiteral("Sql")));
        QFile none(env.path(QStringLiteral("Sql/Classifiers.Sql")));
        none.open(QIODevice::WriteOnly);
        none.close();
        // Without a preparation the module finds the schema that its first
        // start makes already there, copied from the one made for the run.
        if (kind == DbKind::PostgreSQL) {
            pg = prepare ? std::make_unique<PgTestDatabase>() : WholeSchema::pgDatabase();
            reg(RegRoot::CurrentUser, RegKeys::Odbc, "Server", pg->serverText());
            reg(RegRoot::CurrentUser, RegKeys::Odbc, "LastUser", pg->user());
        } else {
            if (!prepare)
                copySchemaFile(WholeSchema::kRecipe, WholeSchema::build,
                               ConnectionTarget::fromServer(QString(), env.workFolder()).sqliteFile);
            reg(RegRoot::CurrentUser, RegKeys::Odbc, "LastUser", sqliteLogin);
        }
        if (prepare)
            prepare(*this);
        dm2 = std::make_unique<TDM2>();
        DM2 = dm2.get();
        dm2->Create();
    }
    ~Modules() {
        dm1.reset();
        dm2.reset();
    }

    // The shipped classifier rows, as a new office's register gets them.
    static void withClassifiers(Modules& m) {
        QFile::remove(m.env.path(QStringLiteral("Sql/Classifiers.Sql")));
    }

    static void reg(RegRoot root, const QString& key, const char* name, const QString& value) {
        Registry::writeValue(root, key, QString::fromLatin1(name), value);
    }

    // A login without a row, where the test left the logins as they were
    // (the server's login on PostgreSQL; SQLite's "sa" is the seeded
    // administrator), works in the registers as the office's clerk does: it
    // gets rights 1 to 10 and no other, before the module reads them. A later
    // grant to it replaces them.
    void startWorking() {
        if (!ownLogins &&
            value(QStringLiteral("Select Count(*) From Access Where Login = ?"), {login()}).toInt() == 0) {
            grant(login(), 1, withRegisters({}));
            clerkAccess = value(QStringLiteral("Select Max(ID_Access) From Access"));
        }
        dm1 = std::make_unique<TDM1>();
        DM1 = dm1.get();
        dm1->Create();
    }

    bool isPg() const { return bool(pg); }
    QString login() const { return dm2->UserName; }
    DbConnection& conn() const { return dm2->Connection(); }

    // SQL in the SQL Server dialect, values bound in order.
    QSqlQuery run(const QString& sql, const QVariantList& binds = {}) const {
        return TestDb::runOn(conn(), sql, binds);
    }
    QVariant value(const QString& sql, const QVariantList& binds = {}) const {
        const QVariantList r = TestDb::runAll(conn(), sql, binds);
        return r.isEmpty() ? QVariant() : r.first();
    }

    // The rights of every register (1 to 10: their windows, and the
    // documents entered through them) and the others given.
    static QList<int> withRegisters(std::initializer_list<int> others) {
        QList<int> rights = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10};
        rights.append(others);
        return rights;
    }

    // A role with the given rights and a login in it; the role's key.
    int grant(const QString& login, const QVariant& status, const QList<int>& rights) const {
        if (login.compare(this->login(), Qt::CaseInsensitive) == 0) {
            if (clerkAccess.isValid())
                run(QStringLiteral("Delete From Access Where ID_Access = ?"), {clerkAccess});
            clerkAccess.clear();
            ownLogins = true;
        }
        run(QStringLiteral("Insert Into Role (Name) Values (?)"), {QStringLiteral("Роль ") + login});
        const int role = value(QStringLiteral("Select Max(ID_Role) From Role")).toInt();
        for (int r : rights)
            run(QStringLiteral("Insert Into RoleLnk (ID_Role, ID_TypeRole) Values (?, ?)"), {role, r});
        run(QStringLiteral("Insert Into Access (ID_Status, ID_Role, Login, Name) Values (?, ?, ?, ?)"),
            {status, role, login, QStringLiteral("Пользователь ") + login});
        return role;
    }
    // The seeded administrator's rows go, so that only the test's rows count.
    void forgetSeededLogins() const {
        clerkAccess.clear();
        ownLogins = true;
        run(QStringLiteral("Delete From RoleLnk"));
        run(QStringLiteral("Delete From Role"));
        run(QStringLiteral("Delete From Access"));
    }
};
