/*
 * Answers modal dialogs in tests from a queue of expected steps, acting as the installed Modal
 * runner while it lives and failing the test on a dialog that does not match the front step.
 */
#include "testsupport/ScriptedModalRunner.h"

#include <QDialog>
#include <gtest/gtest.h>

ScriptedModalRunner::ScriptedModalRunner() : m_previous(Modal::current()) {
    Modal::install(this);
}

ScriptedModalRunner::~ScriptedModalRunner() {
    if (Modal::current() == this)
        Modal::install(m_previous);
}

ScriptedModalRunner& ScriptedModalRunner::expect(const QString& objectName, Handler handler) {
    m_queue.append({objectName, std::move(handler)});
    return *this;
}

int ScriptedModalRunner::exec(QDialog* dialog) {
    m_shown << dialog->objectName();
    // An empty expected name matches any dialog. On a mismatch the step stays queued for a later
    // dialog.
    if (m_queue.isEmpty() ||
        (!m_queue.front().objectName.isEmpty() && m_queue.front().objectName != dialog->objectName())) {
        m_unexpected << dialog->objectName();
        if (!m_allowUnexpected) {
            const QString next = m_queue.isEmpty() ? QStringLiteral("nothing")
                                                   : QStringLiteral("\"%1\"").arg(m_queue.front().objectName);
            ADD_FAILURE() << "A modal window the test did not script: \""
                          << dialog->objectName().toStdString() << "\" (" << dialog->metaObject()->className()
                          << ", expected " << next.toStdString() << ")";
        }
        dialog->setResult(QDialog::Rejected);
        return QDialog::Rejected;
    }
    // Taken off before the handler runs, so a dialog the handler opens meets the next step.
    const Step step = m_queue.takeFirst();
    const int r = step.handler ? step.handler(dialog) : int(QDialog::Accepted);
    dialog->setResult(r);
    return r;
}
