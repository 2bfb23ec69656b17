/*
 * Turns the settings a caller leaves in the public fields into a Qt file dialog, runs it modally
 * and writes the chosen path back. The dialog widget is built once and reused, so Execute sets
 * filters, suffix, title and proposed name again on each call. The two shared instances belong to
 * the main frame and are created on first request.
 */
#include "shell/FileDialogUi.h"

#include "platform/dialogs/ModalRunnerUi.h"
#include "shell/FStart.h"

#include <QCoreApplication>
#include <QFileDialog>
#include <QFileInfo>

TFileDialog::TFileDialog(Mode mode, const QString& objectName) : m_mode(mode), m_objectName(objectName) {}

TFileDialog::~TFileDialog() {
    // The kept dialogs live to the end of the run: after the application is
    // gone a window may no longer be deleted.
    if (QCoreApplication::instance())
        delete m_dialog;
}

QFileDialog* TFileDialog::Dialog() {
    if (!m_dialog) {
        m_dialog = new QFileDialog;
        m_dialog->setObjectName(m_objectName);
        m_dialog->setOption(QFileDialog::DontUseNativeDialog);
        m_dialog->setOption(QFileDialog::DontConfirmOverwrite);
        m_dialog->setAcceptMode(m_mode == Mode::Save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
        m_dialog->setFileMode(m_mode == Mode::Save ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
    }
    return m_dialog;
}

bool TFileDialog::Execute() {
    QFileDialog* d = Dialog();
    // "Description|*.ext|..." pairs become the dialog's name filters.
    QStringList filters;
    const QStringList parts = Filter.split(QLatin1Char('|'));
    // Takes the parts two at a time: "Maps|*.in4;*.txt" becomes "Maps (*.in4 *.txt)", the form Qt
    // reads patterns from. A description that already has a parenthesis is used as it stands, and
    // a last part without a partner is dropped.
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
        const QString pattern = QString(parts[i + 1]).replace(QLatin1Char(';'), QLatin1Char(' '));
        filters.append(parts[i].contains(QLatin1Char('('))
                           ? parts[i]
                           : parts[i] + QStringLiteral(" (") + pattern + QLatin1Char(')'));
    }
    d->setNameFilters(filters.isEmpty() ? QStringList{QStringLiteral("*")} : filters);
    d->setDefaultSuffix(DefaultExt);
    d->setWindowTitle(
        Title.isEmpty() ? (m_mode == Mode::Save ? QStringLiteral("Сохранить как") : QStringLiteral("Открыть"))
                        : Title);
    d->setProperty("HelpContext", HelpContext);
    // InitialDir wins over the folder of an absolute FileName; with neither, the kept dialog stays
    // in the folder it already has.
    const QFileInfo proposed(FileName);
    if (!InitialDir.isEmpty())
        d->setDirectory(InitialDir);
    else if (!FileName.isEmpty() && proposed.isAbsolute())
        d->setDirectory(proposed.absolutePath());
    d->selectFile(proposed.fileName());
    if (Modal::exec(d) != QDialog::Accepted)
        return false;
    const QStringList chosen = d->selectedFiles();
    if (chosen.isEmpty() || chosen.first().isEmpty())
        return false;
    // Reached only after a confirmed choice, so a cancelled dialog leaves the caller's FileName as
    // it was.
    FileName = chosen.first();
    return true;
}

TFileDialog& TStart::OpenDialog1() {
    static TFileDialog dialog(TFileDialog::Mode::Open, QStringLiteral("OpenDialog1"));
    return dialog;
}

TFileDialog& TStart::SaveDialog1() {
    static TFileDialog dialog(TFileDialog::Mode::Save, QStringLiteral("SaveDialog1"));
    return dialog;
}
