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
void install(ModalRunner* runner) {
    g_runner = runner;
}
ModalRunner* current() {
    return g_runner ? g_runner : &g_loop;
}
int exec(QDialog* dialog) {
    return current()->exec(dialog);
}
} // namespace Modal
