/*
 * Builds the two-page dialog that edits logins and roles through the datasets of the shared DM2
 * module, and runs the login check that opens it. The controls are bound to TbAccess, TbRole and
 * TbRoleLnk, menu actions append, edit or delete records there, and dataset signals bring the
 * status buttons and the password box back in line. A typed password stays in its box until a hook
 * on TbAccess passes it on, and the destructor takes that hook off again. RunAdministration()
 * needs DM2 and shows the single Admin_ window only after the check accepts the login.
 */
#include "directories/FAdmin.h"

#include "data/Administration.h"
#include "data/Data2.h"
#include "data/FPassword.h"
#include "directories/Admin.h"
#include "directories/FDirectory.h"
#include "platform/dataset/Dataset.h"
#include "platform/dataset/DatasetBindersUi.h"
#include "platform/dataset/DatasetModel.h"
#include "platform/dialogs/CommandGuard.h"
#include "platform/dialogs/ModalRunnerUi.h"
#include "platform/dialogs/PopupKeysUi.h"
#include "platform/sql/DbConnection.h"

#include <QAction>
#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QTabWidget>
#include <QTableView>
#include <QVBoxLayout>
#include <set>

// Made at the first accepted login and reused afterwards, so the window keeps its page and column
// widths between openings. The destructor sets it back to null.
TAdmin* Admin_ = nullptr;

namespace {
// The titles go onto the dataset's own fields as display labels, not onto the view, so they must
// be set before or apart from anything that wants another label for the same field. A column the
// dataset lacks is skipped here without an error.
QTableView* grid(QWidget* owner, const char* name, Dataset* ds, const QStringList& columns,
                 const QStringList& titles) {
    auto* view = new QTableView(owner);
    view->setObjectName(QString::fromLatin1(name));
    view->setSelectionBehavior(QAbstractItemView::SelectRows);
    view->setEditTriggers(QAbstractItemView::NoEditTriggers);
    for (int i = 0; i < columns.size(); ++i)
        if (DatasetField* f = ds->findField(columns[i]))
            f->setDisplayLabel(titles.value(i));
    // Editing is shut off twice, by the view's triggers above and in the model here; records
    // change through the edit boxes beside the grid.
    bindGrid(view, ds, columns)->model()->setEditable(false);
    return view;
}

QLineEdit* edit(QWidget* owner, const char* name, Dataset* ds, const char* column, bool readOnly = false) {
    auto* e = new QLineEdit(owner);
    e->setObjectName(QString::fromLatin1(name));
    bindEdit(e, ds, QString::fromLatin1(column));
    e->setReadOnly(readOnly);
    return e;
}

// A popup menu of the actions on a grid.
void popup(QTableView* view, const QList<QAction*>& actions) {
    // The menu is a child of the grid and goes with it, while the actions belong to whoever made
    // them.
    auto* menu = new QMenu(view);
    for (QAction* a : actions)
        menu->addAction(a);
    PopupKeys::PopUpOn(menu, view);
}

// The caption is decoded as UTF-8 because it holds Cyrillic letters; the object name is plain
// Latin text.
QAction* action(QObject* owner, const char* name, const char* text) {
    auto* a = new QAction(QString::fromUtf8(text), owner);
    a->setObjectName(QString::fromLatin1(name));
    return a;
}
} // namespace

// Gives the column's values as integers in row order, whatever order the rows were selected in:
// selecting row 5 and then row 2 yields the value of row 2 first. The result is empty when the
// view has no DatasetModel, no dataset, no selection model or no such column, so callers can't
// tell these cases from an empty selection.
QList<int> SelectedValues(QTableView* view, const QString& column) {
    QList<int> values;
    auto* model = qobject_cast<DatasetModel*>(view->model());
    if (!model || !model->dataset() || !view->selectionModel())
        return values;
    Dataset* ds = model->dataset();
    int index = -1;
    // The name is matched without regard to case, and the loop has no break, so with two matching
    // fields the later one counts.
    for (int i = 0; i < ds->fieldCount(); ++i)
        if (ds->field(i).name().compare(column, Qt::CaseInsensitive) == 0)
            index = i;
    if (index < 0)
        return values;
    // The set sorts the row numbers and drops repeats before the values are read.
    std::set<int> rows;
    for (const QModelIndex& i : view->selectionModel()->selectedRows())
        rows.insert(i.row());
    for (int row : rows)
        values << ds->rowValue(row, index).toInt();
    return values;
}

TAdmin::TAdmin(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("Admin"));
    setWindowTitle(QStringLiteral("Администрирование"));
    // DM2 must exist before the dialog is made; RunAdministration() checks that. The lambdas below
    // hold this reference to the module itself, so the module has to live as long as they can be
    // called.
    TDM2& dm = *DM2;
    PageControl1 = new QTabWidget(this);
    PageControl1->setObjectName(QStringLiteral("PageControl1"));

    // Users.
    auto* users = new QWidget;
    DBGridUsers = grid(users, "DBGridUsers", dm.TbAccess, {QStringLiteral("Login"), QStringLiteral("Name")},
                       {QStringLiteral("Имя"), QStringLiteral("Наименование пользователя")});
    DBEditLogin = edit(users, "DBEditLogin", dm.TbAccess, "Login");
    DBEditName = edit(users, "DBEditName", dm.TbAccess, "Name");
    DBEditDateCreate = edit(users, "DBEditDateCreate", dm.TbAccess, "DateCreate", true);
    DBEditDateEdit = edit(users, "DBEditDateEdit", dm.TbAccess, "DateEdit", true);
    EditPassword = new QLineEdit(users);
    EditPassword->setObjectName(QStringLiteral("EditPassword"));
    EditPassword->setEchoMode(QLineEdit::Password);
    DBLookupRole = new QComboBox(users);
    DBLookupRole->setObjectName(QStringLiteral("DBLookupRole"));
    bindLookupCombo(DBLookupRole, dm.TbAccess, QStringLiteral("ID_Role"), dm.TbRole,
                    QStringLiteral("ID_Role"), QStringLiteral("Name"));
    RadioActive = new QRadioButton(QStringLiteral("Активно"), users);
    RadioActive->setObjectName(QStringLiteral("RadioActive"));
    RadioPassive = new QRadioButton(QStringLiteral("Пасивно"), users);
    RadioPassive->setObjectName(QStringLiteral("RadioPassive"));
    // Writes the chosen status into the login record. With no record to write to it does nothing,
    // but an empty table in Insert state is let through, since the new row can take the value.
    // Only Browse needs edit() first; a record already being edited or inserted accepts the value
    // as it is.
    const auto setStatus = [&dm](int status) {
        CommandGuard::run([&dm, status] {
            Dataset& a = *dm.TbAccess;
            if (a.isEmpty() && a.state() == Dataset::State::Browse)
                return;
            if (a.state() == Dataset::State::Browse)
                a.edit();
            a.fieldByName(QStringLiteral("ID_Status")).setValue(status);
        });
    };
    // clicked comes only from the user, not from setChecked(), so showStatus() can set the buttons
    // without putting the record into editing.
    connect(RadioActive, &QRadioButton::clicked, this, [setStatus] { setStatus(1); });
    connect(RadioPassive, &QRadioButton::clicked, this, [setStatus] { setStatus(0); });
    connect(dm.TbAccess, &Dataset::currentRowChanged, this, [this] { showStatus(); });
    // A return to Browse means the edit has ended, and the password box is emptied then. Otherwise
    // the text typed for one login would still be there when the hook runs for the next one
    // written.
    connect(dm.TbAccess, &Dataset::stateChanged, this, [this, &dm] {
        showStatus();
        if (dm.TbAccess->state() == Dataset::State::Browse)
            EditPassword->clear();
    });
    // The typed password reaches the row when it is written.
    m_passwordHook =
        dm.TbAccess->addUpdateRecordHook([this] { Admin::ApplyPassword(*DM2, EditPassword->text()); });
    auto* status = new QHBoxLayout;
    status->addWidget(RadioActive);
    status->addWidget(RadioPassive);
    auto* userForm = new QFormLayout;
    userForm->addRow(QStringLiteral("Имя"), DBEditLogin);
    userForm->addRow(QStringLiteral("Пароль"), EditPassword);
    userForm->addRow(QStringLiteral("Пользователь"), DBEditName);
    userForm->addRow(QStringLiteral("Группа"), DBLookupRole);
    userForm->addRow(QStringLiteral("Статус записи"), status);
    userForm->addRow(QStringLiteral("Дата создания"), DBEditDateCreate);
    userForm->addRow(QStringLiteral("Дата изменения"), DBEditDateEdit);
    // The server keeps its logins' passwords.
    if (dm.Connection().dialect().kind() != DbKind::SQLite)
        userForm->setRowVisible(EditPassword, false);
    auto* usersLayout = new QHBoxLayout(users);
    usersLayout->addWidget(DBGridUsers, 1);
    usersLayout->addLayout(userForm);
    UserNew = action(this, "UserNew", "Создать");
    UserEdit = action(this, "UserEdit", "Изменить");
    UserDelete = action(this, "UserDelete", "Удалить");
    popup(DBGridUsers, {UserNew, UserEdit, UserDelete});
    connect(UserNew, &QAction::triggered, this, [this, &dm] {
        CommandGuard::run([&dm] { dm.TbAccess->append(); });
        DBEditLogin->setFocus();
    });
    connect(UserEdit, &QAction::triggered, this, [this, &dm] {
        CommandGuard::run([&dm] { dm.TbAccess->edit(); });
        DBEditLogin->setFocus();
    });
    connect(UserDelete, &QAction::triggered, this, [&dm] {
        CommandGuard::run([&dm] {
            if (!dm.TbAccess->isEmpty())
                dm.TbAccess->deleteRecord();
        });
    });
    PageControl1->addTab(users, QStringLiteral("Пользователи"));

    // Roles.
    auto* roles = new QWidget;
    DBGridRoles = grid(roles, "DBGridRoles", dm.TbRole, {QStringLiteral("Name")}, {QStringLiteral("Группа")});
    DBEditRole = edit(roles, "DBEditRole", dm.TbRole, "Name");
    DBMemoNote = new QPlainTextEdit(roles);
    DBMemoNote->setObjectName(QStringLiteral("DBMemoNote"));
    bindMemo(DBMemoNote, dm.TbRole, QStringLiteral("Note"));
    DBGridRights = grid(roles, "DBGridRights", dm.TbRoleLnk, {QStringLiteral("NameTypeRole")},
                        {QStringLiteral("Правила")});
    // Several rights can be marked at once; deleteRights() hands all the selected rows over
    // together.
    DBGridRights->setSelectionMode(QAbstractItemView::ExtendedSelection);
    auto* roleForm = new QFormLayout;
    roleForm->addRow(QStringLiteral("Группа"), DBEditRole);
    roleForm->addRow(QStringLiteral("Комментарии"), DBMemoNote);
    roleForm->addRow(DBGridRights);
    auto* rolesLayout = new QHBoxLayout(roles);
    rolesLayout->addWidget(DBGridRoles, 1);
    rolesLayout->addLayout(roleForm, 1);
    RoleNew = action(this, "RoleNew", "Создать");
    RoleEdit = action(this, "RoleEdit", "Изменить");
    RoleDelete = action(this, "RoleDelete", "Удалить");
    popup(DBGridRoles, {RoleNew, RoleEdit, RoleDelete});
    connect(RoleNew, &QAction::triggered, this, [this, &dm] {
        CommandGuard::run([&dm] { dm.TbRole->append(); });
        DBEditRole->setFocus();
    });
    connect(RoleEdit, &QAction::triggered, this, [this, &dm] {
        CommandGuard::run([&dm] { dm.TbRole->edit(); });
        DBEditRole->setFocus();
    });
    connect(RoleDelete, &QAction::triggered, this, [&dm] {
        CommandGuard::run([&dm] {
            if (!dm.TbRole->isEmpty())
                dm.TbRole->deleteRecord();
        });
    });
    RightAdd = action(this, "RightAdd", "Создать");
    RightDelete = action(this, "RightDelete", "Удалить");
    popup(DBGridRights, {RightAdd, RightDelete});
    connect(RightAdd, &QAction::triggered, this, [this] { CommandGuard::run([this] { addRights(); }); });
    connect(RightDelete, &QAction::triggered, this,
            [this] { CommandGuard::run([this] { deleteRights(); }); });
    PageControl1->addTab(roles, QStringLiteral("Правила"));

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(PageControl1);
    resize(720, 480);
    // The signals connected above report later changes only, so the record that is current now has
    // to be shown by hand.
    showStatus();
}

// The hook captures this window, so it must leave the dataset before the window is gone, or the
// next write of a login would call into a deleted object. The null checks cover a module that went
// away first.
TAdmin::~TAdmin() {
    if (DM2 && DM2->TbAccess)
        DM2->TbAccess->removeUpdateRecordHook(m_passwordHook);
    if (Admin_ == this)
        Admin_ = nullptr;
}

// Shows the status of the current login: 1 checks the active button, 0 the passive one. A row
// being inserted counts as a record even while the table is empty; without a record the status is
// taken as -1, which matches neither button.
void TAdmin::showStatus() {
    Dataset* a = DM2 ? DM2->TbAccess : nullptr;
    const bool has = a && a->isActive() && (!a->isEmpty() || a->state() == Dataset::State::Insert);
    const int status = has ? a->fieldByName(QStringLiteral("ID_Status")).AsInteger() : -1;
    RadioActive->setChecked(status == 1);
    RadioPassive->setChecked(status == 0);
}

// The rights list runs modally and answers "Ok" when a choice was made. Its window outlives the
// modal run, so the rows selected in its grid can still be read afterwards.
void TAdmin::addRights() {
    if (DirectoryWindows::exec(QStringLiteral("ListTypeRole"), QStringLiteral("Select")) !=
        QLatin1String("Ok"))
        return;
    auto* list = static_cast<TDirectoryList*>(DirectoryWindows::existing(QStringLiteral("ListTypeRole")));
    Admin::AddRights(*DM2, SelectedValues(list->DBGrid1, QStringLiteral("ID_TypeRole")));
}

// The grid shows only the right's name; the selection is turned into ID_TypeRole codes through the
// dataset behind it.
void TAdmin::deleteRights() {
    Admin::DeleteRights(*DM2, SelectedValues(DBGridRights, QStringLiteral("ID_TypeRole")));
}

void RunAdministration() {
    if (!DM2)
        return;
    // The password dialog is shared and kept between uses, so its fields are set afresh here and
    // the server box is enabled again below.
    if (!PasswordDlg)
        PasswordDlg = new TPasswordDlg;
    PasswordDlg->edServerName->setText(DM2->ServerName);
    PasswordDlg->edServerName->setEnabled(false);
    PasswordDlg->edUserName->clear();
    PasswordDlg->edPassword->clear();
    const bool ok = Modal::exec(PasswordDlg) == QDialog::Accepted;
    const QString login = PasswordDlg->edUserName->text();
    const QString password = PasswordDlg->edPassword->text();
    // Both entries are copied out first, then the password box is cleared before the answer is
    // tested, so it is emptied after a cancel as well.
    PasswordDlg->edPassword->clear();
    PasswordDlg->edServerName->setEnabled(true);
    if (!ok)
        return;
    CommandGuard::run([&] {
        if (Administration::CheckLogin(DbConnection::current(), login, password) !=
            Administration::LoginCheck::Accepted)
            return;
        if (!Admin_)
            Admin_ = new TAdmin;
        Modal::exec(Admin_);
    });
}
