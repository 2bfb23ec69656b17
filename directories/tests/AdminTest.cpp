// Logins, roles and rights kept by the administration window.
#include "directories/Admin.h"
#include "data/FPassword.h"
#include "data/tests/ModulesFixture.h"
#include "directories/FAdmin.h"
#include "directories/FDirectory.h"
#include "platform/dataset/Dataset.h"
#include "platform/sql/PasswordHash.h"
#include "testsupport/ScriptedModalRunner.h"
#include "testsupport/ScriptedPrompt.h"

#include <QAction>
#include <QFile>
#include <QItemSelectionModel>
#include <QLineEdit>
#include <QSqlRecord>
#include <QTableView>

namespace {
// The rights directory with three rights; their numbers.
QList<int> fillRights(const Modules& m) {
    // Emptied first, so the three rights are the whole directory and rows 0 to 2 of the picking
    // list.
    m.run("Delete From TypeRole");
    for (const char* n : {"Заказы", "Сертификаты", "Администрирование"})
        m.run("Insert Into TypeRole (Name) Values (?)", {QString::fromUtf8(n)});
    QList<int> ids;
    for (const QVariant& v :
         TestDb::runAll(m.conn(), "Select ID_TypeRole From TypeRole Order By ID_TypeRole"))
        ids << v.toInt();
    // The rows were inserted by SQL, past the dataset, which must read them again to show them.
    m.dm2->TbTypeRole->refresh();
    return ids;
}

int links(const Modules& m, int role) {
    return m.value("Select Count(*) From RoleLnk Where ID_Role = ?", {role}).toInt();
}
} // namespace

// Held rights are not added twice; deleting rights and a role removes its links.
VLM_BOTH_BACKENDS(Admin, RightsOfARole, DbKind kind) {
    Modules m(kind);
    if (m.isPg())
        m.grant(m.login(), 1, {60});
    const QList<int> rights = fillRights(m);
    TDM2& dm = *m.dm2;
    dm.TbRole->append();
    dm.TbRole->fieldByName("Name").setValue(QStringLiteral("Оператори"));
    dm.TbRole->post();
    // Read after the post, when the row has its key. The role stays the current record, which is
    // how AddRights and DeleteRights know whose links to change.
    const int role = dm.TbRole->fieldByName("ID_Role").AsInteger();
    EXPECT_EQ(Admin::AddRights(dm, {rights[0], rights[1]}), 2);
    // rights[1] is held already and rights[2] is given twice but counts once, so one link is
    // added: 2 + 1 + 0 = 3 links.
    EXPECT_EQ(Admin::AddRights(dm, {rights[1], rights[2], rights[2]}), 1);
    EXPECT_EQ(Admin::AddRights(dm, {}), 0);
    EXPECT_EQ(links(m, role), 3);
    // 999 is not among the role's rights and is passed over; only the link to rights[0] goes, 3 -
    // 1 = 2.
    Admin::DeleteRights(dm, {rights[0], 999});
    EXPECT_EQ(links(m, role), 2);
    // The role still has two links here, so the zero below shows that they went with it.
    dm.TbRole->deleteRecord();
    EXPECT_EQ(links(m, role), 0);
    EXPECT_EQ(m.value("Select Count(*) From Role Where ID_Role = ?", {role}).toInt(), 0);
}

// SQLite keeps a salted hash of a typed password: a new login needs one, an
// empty box keeps it, the text itself is in no column and not in the file.
// PostgreSQL writes no password at all.
VLM_BOTH_BACKENDS(Admin, LoginPasswords, DbKind kind) {
    Modules m(kind);
    if (m.isPg())
        m.grant(m.login(), 1, {60});
    TDM2& dm = *m.dm2;
    Dataset& a = *dm.TbAccess;
    // Distinctive enough not to turn up by chance in the raw file bytes searched below.
    const QString password = QStringLiteral("Zk9-unique-secret");
    a.append();
    a.fieldByName("Login").setValue(QStringLiteral("operator"));
    a.fieldByName("ID_Status").setValue(1);
    if (!m.isPg()) {
        // The refusal leaves the new record in entry, so the same record takes the password and is
        // posted next.
        EXPECT_THROW(Admin::ApplyPassword(dm, QString()), VlmError);
    }
    // Works on the record being entered, so it has to come between append or edit and the post.
    Admin::ApplyPassword(dm, password);
    a.post();
    // Reads the database anew at each call, so a later call shows what the last post wrote.
    const auto stored = [&] {
        return m.value("Select PasswordHash From Access Where Login = 'operator'").toString();
    };
    const QString hash = stored();
    if (m.isPg()) {
        EXPECT_TRUE(hash.isEmpty());
    } else {
        // The salt makes the stored text unpredictable, so it is checked with verify and not
        // compared with an expected hash.
        EXPECT_TRUE(PasswordHash::verify(password, hash));
        EXPECT_FALSE(PasswordHash::verify(QStringLiteral("another"), hash));
        a.edit();
        Admin::ApplyPassword(dm, QString());
        a.post();
        // Hashing again would bring a new salt and another text; an equal text shows that the hash
        // was left alone.
        EXPECT_EQ(stored(), hash);
    }
    EXPECT_TRUE(m.value("Select Password From Access Where Login = 'operator'").isNull());
    QSqlQuery all = m.run("Select * From Access");
    while (all.next())
        for (int i = 0; i < all.record().count(); ++i)
            EXPECT_FALSE(all.value(i).toString().contains(password));
    if (!m.isPg()) {
        // The file and the log its latest writes may still be in.
        QFile file(m.conn().target().sqliteFile);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        EXPECT_FALSE(file.readAll().contains(password.toUtf8()));
        QFile log(m.conn().target().sqliteFile + QStringLiteral("-wal"));
        // The log need not exist, so failing to open it is no test failure.
        if (log.open(QIODevice::ReadOnly)) {
            EXPECT_FALSE(log.readAll().contains(password.toUtf8()));
        }
    }
}

// The window: rights picked in the rights list are added, "Ok" without a
// selection adds nothing; the password box writes the login's hash.
TEST(GuiAdmin, WindowAddsPickedRights) {
    Modules m(DbKind::SQLite);
    ScriptedModalRunner runner;
    ScriptedPrompt prompt;
    fillRights(m);
    TDM2& dm = *m.dm2;
    dm.TbRole->append();
    dm.TbRole->fieldByName("Name").setValue(QStringLiteral("Оператори"));
    dm.TbRole->post();
    const int role = dm.TbRole->fieldByName("ID_Role").AsInteger();
    TAdmin admin;
    // The answer is queued before the trigger because the list window opens and closes within the
    // trigger call.
    const auto pick = [&](QList<int> rows) {
        runner.expect("ListTypeRole", [rows](QDialog* d) {
            auto* grid = d->findChild<QTableView*>("DBGrid1");
            // Drops whatever the list has selected on opening, so that an empty pick really means
            // no selection.
            grid->selectionModel()->clearSelection();
            for (int r : rows)
                grid->selectionModel()->select(grid->model()->index(r, 0),
                                               QItemSelectionModel::Select | QItemSelectionModel::Rows);
            d->findChild<QAction*>("tbSelect")->trigger();
            return d->result();
        });
        admin.RightAdd->trigger();
    };
    pick({});
    EXPECT_EQ(links(m, role), 0);
    // Rows 0 and 2 give two links; the next pick of all three rows adds only row 1, which makes
    // three.
    pick({0, 2});
    EXPECT_EQ(links(m, role), 2);
    pick({0, 1, 2});
    EXPECT_EQ(links(m, role), 3);
    // Each pick queued one window, so nothing left over shows that the list opened every time.
    EXPECT_EQ(runner.pending(), 0);
    admin.DBGridRights->selectionModel()->select(admin.DBGridRights->model()->index(1, 0),
                                                 QItemSelectionModel::ClearAndSelect |
                                                     QItemSelectionModel::Rows);
    // Read before the deletion, while the row is still there to be selected; the last check needs
    // this number to prove that the right link went.
    const QList<int> picked = SelectedValues(admin.DBGridRights, QStringLiteral("ID_TypeRole"));
    ASSERT_EQ(picked.size(), 1);
    admin.RightDelete->trigger();
    EXPECT_EQ(links(m, role), 2);
    EXPECT_EQ(m.value("Select Count(*) From RoleLnk Where ID_Role = ? And ID_TypeRole = ?", {role, picked[0]})
                  .toInt(),
              0);

    // A new login without a password is refused; with one it is saved hashed.
    admin.UserNew->trigger();
    dm.TbAccess->fieldByName("Login").setValue(QStringLiteral("clerk"));
    prompt.expect(QStringLiteral("пароль нового пользователя"));
    // The post itself asks for the password and throws. The record stays in entry, so the second
    // post saves the same login.
    EXPECT_THROW(dm.TbAccess->post(), VlmError);
    admin.EditPassword->setText(QStringLiteral("pw-1"));
    dm.TbAccess->post();
    // An emptied box keeps this password from being applied to the next login saved.
    EXPECT_TRUE(admin.EditPassword->text().isEmpty());
    EXPECT_TRUE(PasswordHash::verify(
        "pw-1", m.value("Select PasswordHash From Access Where Login = 'clerk'").toString()));
    DirectoryWindows::reset();
}

// The administration window opens only after the login check.
TEST(GuiAdmin, OpensAfterTheLoginCheck) {
    Modules m(DbKind::SQLite);
    ScriptedModalRunner runner;
    ScriptedPrompt prompt;
    const auto login = [&](const QString& user, const QString& password) {
        // The values are captured by copy: the handler runs later, inside RunAdministration, when
        // the arguments of this call are gone.
        runner.expect("PasswordDlg", [=](QDialog* d) {
            EXPECT_FALSE(d->findChild<QLineEdit*>("edServerName")->isEnabled());
            // Checked at every opening, so a name typed in the attempt before must not linger.
            EXPECT_TRUE(d->findChild<QLineEdit*>("edUserName")->text().isEmpty());
            d->findChild<QLineEdit*>("edUserName")->setText(user);
            d->findChild<QLineEdit*>("edPassword")->setText(password);
            return int(QDialog::Accepted);
        });
    };
    login(QStringLiteral("SA"), QStringLiteral("wrong"));
    prompt.expect(QStringLiteral("Неверное имя пользователя или пароль !"));
    RunAdministration();
    // A valid password does not help an unknown name. As after the wrong password, no answer is
    // queued for the "Admin" window.
    login(QStringLiteral("nobody"), TDM2::DefaultPassword());
    RunAdministration();
    login(QStringLiteral("SA"), TDM2::DefaultPassword());
    runner.expect("Admin", [](QDialog* d) {
        EXPECT_EQ(d->windowTitle(), QStringLiteral("Администрирование"));
        return int(QDialog::Rejected);
    });
    RunAdministration();
    // The queued "Admin" answer is used up only if the window really opened after the third login.
    EXPECT_EQ(runner.pending(), 0);
    EXPECT_EQ(prompt.pending(), 0);
    DirectoryWindows::reset();
    // The login dialog is a global that outlives the calls; it is deleted and set to null so that
    // later code finds no dangling pointer.
    delete PasswordDlg;
    PasswordDlg = nullptr;
}
