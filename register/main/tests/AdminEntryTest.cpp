// "Администрирование" of the register's "Сервис" menu: the login dialog,
// the login check, then the administration window.
#include "data/FPassword.h"
#include "directories/FDirectory.h"
#include "platform/sql/PasswordHash.h"
#include "register/main/FMain.h"
#include "register/tests/RegisterFixture.h"
#include "testsupport/ScriptedModalRunner.h"
#include "testsupport/ScriptedPrompt.h"

#include <QAction>
#include <QLineEdit>
#include <QUuid>
#include <gtest/gtest.h>

// Runs the N46 command through scripted dialogs, one login after another, and checks which of them
// reach the Admin window. The logins are set up so that each refusal has a single cause.
VLM_BOTH_BACKENDS(GuiAdminEntry, OnlyAnActiveAdministratorWithItsPassword, DbKind kind) {
    RegisterDb db(kind);
    Modules& m = db.m;
    // PostgreSQL roles belong to the whole server and not to one database, so eight random
    // characters keep these names apart from those of another run.
    const QString suffix = QUuid::createUuid().toString(QUuid::Id128).left(8);
    const QString boss = m.isPg() ? QStringLiteral("vlm_boss_") + suffix : QStringLiteral("boss");
    // PostgreSQL checks the password by connecting as the typed login; a
    // role that may not log in stands for a refused password there.
    const QString locked = m.isPg() ? QStringLiteral("vlm_locked_") + suffix : QStringLiteral("locked");
    if (m.isPg()) {
        m.run(QStringLiteral("CREATE ROLE %1 LOGIN PASSWORD 'secret'").arg(boss));
        m.run(QStringLiteral("CREATE ROLE %1 NOLOGIN").arg(locked));
    }
    // Three logins hold 60 and the clerk does not, while passive is the one granted with 0 in
    // second place. So passive and clerk each miss just one condition.
    m.grant(boss, 1, {3, 60});
    m.grant(locked, 1, {60});
    m.grant("passive", 0, {60});
    m.grant("clerk", 1, {3, 21});
    // On SQLite the password is compared with a stored hash. The login locked gets none here,
    // which is why its password is refused on this backend too.
    if (!m.isPg())
        for (const QString& login : {boss, QStringLiteral("passive"), QStringLiteral("clerk")})
            m.run("Update Access Set PasswordHash = ? Where Login = ?",
                  {PasswordHash::make("secret", 1000), login});
    db.start();
    auto* main = new TMain;
    ScriptedModalRunner modal;
    ScriptedPrompt prompt;
    QAction* n46 = main->Item("N46");
    ASSERT_NE(n46, nullptr);
    EXPECT_EQ(n46->text(), "Администрирование");

    struct Case {
        const char* name;
        QString login, password;
        bool accept;
        bool wrongPassword;
        bool opens;
    };
    // The three flags say whether the login dialog is accepted, whether the wrong-password message
    // follows and whether the Admin window opens. Unknown, passive and unentitled logins expect
    // neither message nor window.
    const Case cases[] = {
        {"cancel", boss, "secret", false, false, false},
        {"unknown", "ghost", "secret", true, false, false},
        {"passive", "passive", "secret", true, false, false},
        {"without the right", "clerk", "secret", true, false, false},
        {"wrong password", locked, "secret", true, true, false},
        {"any letter case", boss.toUpper(), "secret", true, false, true},
        {"right password", boss, "secret", true, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        modal.expect("PasswordDlg", [&c](QDialog* d) {
            // Both edits come empty.
            EXPECT_TRUE(d->findChild<QLineEdit*>("edUserName")->text().isEmpty());
            EXPECT_TRUE(d->findChild<QLineEdit*>("edPassword")->text().isEmpty());
            d->findChild<QLineEdit*>("edUserName")->setText(c.login);
            d->findChild<QLineEdit*>("edPassword")->setText(c.password);
            return int(c.accept ? QDialog::Accepted : QDialog::Rejected);
        });
        if (c.wrongPassword)
            prompt.expect(QStringLiteral("Неверное имя пользователя или пароль !"));
        if (c.opens)
            modal.expect("Admin", [](QDialog*) { return int(QDialog::Rejected); });
        // The dialogs run inside trigger, so everything expected must be scripted before it.
        // Nothing pending afterwards means that each expected dialog and message did appear.
        n46->trigger();
        EXPECT_EQ(modal.pending(), 0);
        EXPECT_EQ(prompt.pending(), 0);
        // The password does not stay in the dialog.
        EXPECT_TRUE(PasswordDlg->edPassword->text().isEmpty());
    }
    // PasswordDlg is a global pointer, so it is set to null after the delete; otherwise later code
    // would find a dangling dialog.
    delete main;
    DirectoryWindows::reset();
    delete PasswordDlg;
    PasswordDlg = nullptr;
    // Dropping the roles is left to the test, since they would otherwise remain on the server.
    if (m.isPg())
        for (const QString& role : {boss, locked})
            m.run(QStringLiteral("DROP ROLE %1").arg(role));
}
