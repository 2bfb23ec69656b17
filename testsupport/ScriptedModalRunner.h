#pragma once
#include "platform/dialogs/ModalRunnerUi.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <functional>

class QDialog;

// Fills in and closes modal windows from a queue. A window that nobody
// expected fails the running test with its objectName, is recorded in
// unexpected() and is rejected, so a test never blocks.
class ScriptedModalRunner : public ModalRunner {
public:
    using Handler = std::function<int(QDialog*)>;

    ScriptedModalRunner();
    ~ScriptedModalRunner() override;
    ScriptedModalRunner(const ScriptedModalRunner&) = delete;
    ScriptedModalRunner& operator=(const ScriptedModalRunner&) = delete;

    // The next modal window must have this objectName (empty: any); the
    // handler fills it in and returns its result.
    ScriptedModalRunner& expect(const QString& objectName, Handler handler);
    // Record unexpected windows without failing the test, for a test that
    // looks at unexpected() itself.
    void allowUnexpected() { m_allowUnexpected = true; }

    int exec(QDialog* dialog) override;

    const QStringList& shown() const { return m_shown; }
    const QStringList& unexpected() const { return m_unexpected; }
    int pending() const { return m_queue.size(); }

private:
    struct Step {
        QString objectName;
        Handler handler;
    };
    QList<Step> m_queue;
    QStringList m_shown;
    QStringList m_unexpected;
    bool m_allowUnexpected = false;
    ModalRunner* m_previous = nullptr;
};
