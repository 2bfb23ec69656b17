/*
 * Turns an exception that leaves a command into a text, runs the global clean-ups and shows the
 * text; Cleanup objects inside the command have already fired by then, during unwinding.
 */
#include "platform/dialogs/CommandGuard.h"

#include "platform/VlmError.h"
#include "platform/dialogs/Prompt.h"
#include "platform/dialogs/ShownError.h"

#include <QMap>
#include <exception>

namespace {
int g_nextId = 1;
QMap<int, std::function<void()>> g_global;

void runCleanups() {
    for (const auto& fn : std::as_const(g_global)) {
        // Caught one by one, so a clean-up that throws keeps neither the others nor the message
        // from running.
        try {
            fn();
        } catch (...) {
        }
    }
}
} // namespace

namespace CommandGuard {
bool run(const std::function<void()>& command) {
    QString text;
    try {
        command();
        return true;
    } catch (const VlmError& e) {
        text = e.message();
    } catch (const std::exception& e) {
        text = QString::fromLocal8Bit(e.what());
    } catch (...) {
        text = QStringLiteral("Неизвестная ошибка");
    }
    runCleanups();
    Prompt::error(ShownError::text(text));
    return false;
}

Cleanup::Cleanup(std::function<void()> onError)
    : m_onError(std::move(onError)), m_uncaught(std::uncaught_exceptions()) {}
Cleanup::~Cleanup() {
    // The counts are compared because a Cleanup may be built while another exception is unwinding:
    // it then stores 1, and only a count of 2 means its own scope failed.
    if (std::uncaught_exceptions() > m_uncaught && m_onError) {
        try {
            m_onError();
        } catch (...) {
        }
    }
}

int addGlobalCleanup(std::function<void()> onError) {
    int id = g_nextId++;
    g_global.insert(id, std::move(onError));
    return id;
}
void removeGlobalCleanup(int id) {
    g_global.remove(id);
}
} // namespace CommandGuard
