#pragma once
#include <QList>
#include <QString>
#include <QStringList>
#include <functional>

class QDialog;

// Every modal window is shown through here. The application uses the real
// event loop; tests install ScriptedModalRunner, which fills and closes the
// windows itself.
class ModalRunner {
public:
    virtual ~ModalRunner() = default;
    // Returns the dialog's result (QDialog::Accepted / Rejected or a custom code).
    virtual int exec(QDialog* dialog) = 0;
};

namespace Modal {
void install(ModalRunner* runner);
ModalRunner* current();
int exec(QDialog* dialog);
} // namespace Modal

class ScriptedModalRunner : public ModalRunner {
public:
    using Handler = std::function<int(QDialog*)>;

    ScriptedModalRunner();
    ~ScriptedModalRunner() override;

    // The next modal window must have this objectName (empty: any); the
    // handler fills it in and returns its result.
    ScriptedModalRunner& expect(const QString& objectName, Handler handler);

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
    ModalRunner* m_previous = nullptr;
};
