#pragma once
#include <QDialog>
#include <QList>

class QAction;
class QComboBox;
class QLineEdit;
class QPlainTextEdit;
class QRadioButton;
class QTabWidget;
class QTableView;

// "Администрирование": the logins on one page, the roles with their rights
// on the other.
class TAdmin : public QDialog {
    Q_OBJECT
public:
    explicit TAdmin(QWidget* parent = nullptr);
    ~TAdmin() override;

    QTabWidget* PageControl1;
    // Users.
    QTableView* DBGridUsers;
    QLineEdit *DBEditLogin, *DBEditName, *DBEditDateCreate, *DBEditDateEdit;
    // Write-only: a typed password replaces the login's one (SQLite only).
    QLineEdit* EditPassword;
    QComboBox* DBLookupRole;
    QRadioButton *RadioActive, *RadioPassive;
    QAction *UserNew, *UserEdit, *UserDelete;
    // Roles and their rights.
    QTableView *DBGridRoles, *DBGridRights;
    QLineEdit* DBEditRole;
    QPlainTextEdit* DBMemoNote;
    QAction *RoleNew, *RoleEdit, *RoleDelete, *RightAdd, *RightDelete;

    void addRights();
    void deleteRights();

private:
    void showStatus();
    int m_passwordHook = 0;
};

extern TAdmin* Admin_;

// Values of the column in the rows selected in a grid over a dataset.
QList<int> SelectedValues(QTableView* grid, const QString& column);

// The register's "Администрирование": asks for a login and its password,
// checks them and shows the administration window.
void RunAdministration();
