#pragma once
#include <QDialog>

class QLineEdit;

// "Соединение с базой данных": the login dialog. It has no behaviour of its
// own; callers fill and read its edits.
class TPasswordDlg : public QDialog {
    Q_OBJECT
public:
    explicit TPasswordDlg(QWidget* parent = nullptr);

    QLineEdit* edUserName;
    QLineEdit* edPassword;
    QLineEdit* edServerName;
    QLineEdit* edDataName;
};

extern TPasswordDlg* PasswordDlg;

// Connects the connection module's login request to this dialog.
void InstallLoginDialog();
