/*
 * Builds the modal login window and hands it to the connection module as a callback, so that
 * module can ask for credentials without knowing the widgets. The callback creates one shared
 * dialog on its first call, fills the edits from the caller's strings and runs it modally. The
 * same strings carry the answer back, and the return value tells the caller whether to use it.
 */
#include "data/FPassword.h"

#include "data/Data2.h"
#include "platform/dialogs/ModalRunnerUi.h"

#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

// Null until the first login request. The instance has no parent that would delete it and is
// reused by later requests.
TPasswordDlg* PasswordDlg = nullptr;

TPasswordDlg::TPasswordDlg(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("PasswordDlg"));
    setWindowTitle(QStringLiteral("Соединение с базой данных"));
    auto* form = new QFormLayout;
    edUserName = new QLineEdit(this);
    edUserName->setObjectName(QStringLiteral("edUserName"));
    edPassword = new QLineEdit(this);
    edPassword->setObjectName(QStringLiteral("edPassword"));
    edPassword->setEchoMode(QLineEdit::Password);
    edServerName = new QLineEdit(QStringLiteral("(local)"), this);
    edServerName->setObjectName(QStringLiteral("edServerName"));
    edServerName->setFrame(false);
    edDataName = new QLineEdit(QStringLiteral("VLM6"), this);
    edDataName->setObjectName(QStringLiteral("edDataName"));
    edDataName->setFrame(false);
    // The database name is shown for information: the login callback neither fills this edit nor
    // reads it back.
    edDataName->setReadOnly(true);
    form->addRow(QStringLiteral("Пользователь:"), edUserName);
    form->addRow(QStringLiteral("Пароль:"), edPassword);
    form->addRow(QStringLiteral("Имя сервера:"), edServerName);
    form->addRow(QStringLiteral("База данных:"), edDataName);

    auto* buttons = new QDialogButtonBox(this);
    auto* ok = buttons->addButton(QStringLiteral("Вход"), QDialogButtonBox::AcceptRole);
    ok->setObjectName(QStringLiteral("OKBtn"));
    // Enter in any of the edits then presses this button.
    ok->setDefault(true);
    auto* cancel = buttons->addButton(QStringLiteral("Отмена"), QDialogButtonBox::RejectRole);
    cancel->setObjectName(QStringLiteral("CancelBtn"));
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(buttons);
    setMinimumWidth(340);
}

void InstallLoginDialog() {
    TDM2::ShowLoginDialog = [](QString& server, QString& user, QString& password) {
        if (!PasswordDlg)
            PasswordDlg = new TPasswordDlg;
        // The edits are refilled at every request, so text left from an earlier, cancelled attempt
        // does not reappear.
        PasswordDlg->edUserName->setText(user);
        PasswordDlg->edPassword->setText(password);
        PasswordDlg->edServerName->setText(server);
        const bool ok = Modal::exec(PasswordDlg) == QDialog::Accepted;
        // On cancel the three references keep the values the caller passed in.
        if (ok) {
            server = PasswordDlg->edServerName->text();
            user = PasswordDlg->edUserName->text();
            password = PasswordDlg->edPassword->text();
        }
        // The dialog is kept for the next use; never keep the typed password in it.
        PasswordDlg->edPassword->clear();
        return ok;
    };
}
