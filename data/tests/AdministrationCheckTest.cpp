// The check before the administration window: an active login with the
// administration right, then its password.
#include "ModulesFixture.h"
#include "data/Administration.h"
#include "platform/sql/PasswordHash.h"
#include "testsupport/ScriptedPrompt.h"

#include <QUuid>

using Administration::LoginCheck;

VLM_BOTH_BACKENDS(AdministrationCheck, ActiveLoginWithTheRightAndItsPassword, DbKind kind) {
    Modules m(kind);
    ScriptedPrompt prompt;
    // PostgreSQL checks the password by a connection of a server role the
    // test creates; a role that may not log in stands for a refused password.
    const QString suffix = QUuid::createUuid().toString(QUuid::Id128).left(8);
    const QString boss = m.isPg() ? QStringLiteral("vlm_boss_") + suffix : QStringLiteral("boss");
    const QString locked = m.isPg() ? QStringLiteral("vlm_locked_") + suffix : QStringLiteral("locked");
    if (m.isPg()) {
        m.run(QStringLiteral("CREATE ROLE %1 LOGIN PASSWORD 'secret'").arg(boss));
        m.run(QStringLiteral("CREATE ROLE %1 NOLOGIN").arg(locked));
    }
    m.grant(boss, 1, {3, 60});
    m.grant(locked, 1, {60});
    m.grant("passive", 0, {60});
    m.grant("clerk", 1, {3, 21});
    m.run("Insert Into Access (ID_Status, ID_Role, Login) Values (1, 999, 'orphan')");
    if (!m.isPg())
        for (const QString& login : {boss, locked, QStringLiteral("passive"), QStringLiteral("clerk")})
            m.run("Update Access Set PasswordHash = ? Where Login = ?",
                  {PasswordHash::make(login == locked ? "other" : "secret", 1000), login});

    struct Case {
        QString login, password;
        LoginCheck expected;
    };
    const Case cases[] = {
        {boss, "secret", LoginCheck::Accepted},        {boss.toUpper(), "secret", LoginCheck::Accepted},
        {locked, "secret", LoginCheck::WrongPassword}, {"passive", "secret", LoginCheck::NotAllowed},
        {"clerk", "secret", LoginCheck::NotAllowed},   {"orphan", "secret", LoginCheck::NotAllowed},
        {"ghost", "secret", LoginCheck::NotAllowed},   {"b%", "secret", LoginCheck::NotAllowed},
    };
    for (const Case& c : cases) {
        if (c.expected == LoginCheck::WrongPassword)
            prompt.expect(QStringLiteral("Неверное имя пользователя или пароль !"));
        EXPECT_EQ(Administration::CheckLogin(m.conn(), c.login, c.password), c.expected)
            << c.login.toStdString();
    }
    // On SQLite the hash decides: another password is refused (the locked
    // login has another password there).
    if (!m.isPg()) {
        prompt.expect(QStringLiteral("Неверное имя пользователя или пароль !"));
        EXPECT_EQ(Administration::CheckLogin(m.conn(), boss, "Secret"), LoginCheck::WrongPassword);
        prompt.expect(QStringLiteral("Неверное имя пользователя или пароль !"));
        EXPECT_EQ(Administration::CheckLogin(m.conn(), boss, QString()), LoginCheck::WrongPassword);
    }
    EXPECT_EQ(prompt.pending(), 0);
    if (m.isPg())
        for (const QString& role : {boss, locked})
            m.run(QStringLiteral("DROP ROLE %1").arg(role));
}
