#include "platform/dialogs/ModalRunnerUi.h"

#include <QDialog>

namespace {
class EventLoopRunner : public ModalRunner {
public:
    int exec(QDialog* dialog) override { return dialog->exec(); }
};
EventLoopRunner g_loop;
ModalRunner* g_runner = nullptr;
} // namespace

namespace Modal {
void install(ModalRunner* runner) { g_runner = runner; }
ModalRunner* current() { return g_runner ? g_runner : &g_loop; }
int exec(QDialog* dialog) { return current()->exec(dialog); }
} // namespace Modal

ScriptedModalRunner::ScriptedModalRunner() : m_previous(g_runner) { Modal::install(this); }
ScriptedModalRunner::~ScriptedModalRunner() {
    if (g_runner == this)
        Modal::install(m_previous);
}

ScriptedModalRunner& ScriptedModalRunner::expect(const QString& objectName, Handler handler) {
    m_queue.append({objectName, std::move(handler)});
    return *this;
}

int ScriptedModalRunner::exec(QDialog* dialog) {
    m_shown << dialog->objectName();
    if (m_queue.isEmpty() ||
        (!m_queue.front().objectName.isEmpty() && m_queue.front().objectName != dialog->objectName())) {
        m_unexpected << dialog->objectName();
        dialog->setResult(QDialog::Rejected);
        return QDialog::Rejected;
    }
    const Step step = m_queue.takeFirst();
    const int r = step.handler ? step.handler(dialog) : int(QDialog::Accepted);
    dialog->setResult(r);
    return r;
}
