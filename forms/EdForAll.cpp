/*
 * Shows a one-line modal prompt and routes the keystrokes typed around its opening and closing.
 * ask() clears the answer, starts a PromptKeyHold, runs the dialog and ends the hold; an empty
 * Hint means "unanswered" throughout. PromptKeyHold first keeps keys, then give() replays them
 * into Edit, and stop() posts back what remains. Answers are set in TNewForAll::eventFilter, for
 * replayed keys as for typed ones. An answer by barcode length also arms ScannerTail.
 */
#include "forms/EdForAll.h"

#include "platform/dialogs/BlockedKeysUi.h"
#include "platform/dialogs/CommandGuard.h"
#include "platform/dialogs/ModalRunnerUi.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPointer>
#include <QVBoxLayout>
#include <memory>
#include <vector>

namespace {
// Drops the CR and LF keys that follow a self-confirmed barcode closely;
// any other key, or the first key after the window, ends the watch.
class ScannerTail : public QObject {
public:
    // Created on first use, when the application object must already exist, and never deleted;
    // from then on it filters the whole application's events.
    static ScannerTail& instance() {
        static ScannerTail* tail = [] {
            auto* t = new ScannerTail;
            QCoreApplication::instance()->installEventFilter(t);
            return t;
        }();
        return *tail;
    }
    void arm() {
        m_armed = true;
        m_at = TNewForAll::Clock();
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (!m_armed || (event->type() != QEvent::KeyPress && event->type() != QEvent::KeyRelease))
            return QObject::eventFilter(watched, event);
        const auto* key = static_cast<QKeyEvent*>(event);
        const bool lineEnd = key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter ||
                             key->text() == QLatin1String("\r") || key->text() == QLatin1String("\n");
        // A dropped key leaves the watch armed, so the release of CR and a following LF are
        // dropped too. The window counts from arm(), not from the last key: armed at 5000, a CR at
        // 5040 and an LF at 5100 vanish, one at 5101 passes and disarms.
        if (lineEnd && TNewForAll::Clock() - m_at <= 100)
            return true;
        m_armed = false;
        return QObject::eventFilter(watched, event);
    }

private:
    bool m_armed = false;
    qint64 m_at = 0;
};
} // namespace

// Watches the application's keys for a prompt being shown.
class PromptKeyHold : public QObject {
public:
    explicit PromptKeyHold(TNewForAll* prompt)
        : QObject(prompt), m_prompt(prompt),
          m_blocked(prompt, [this](QWidget* target, std::unique_ptr<QKeyEvent> key) {
              route(target, std::move(key));
          }) {}
    void start() {
        m_held.clear();
        m_holding = true;
        QCoreApplication::instance()->installEventFilter(this);
        m_blocked.start();
    }
    void stop() {
        m_blocked.stop();
        QCoreApplication::instance()->removeEventFilter(this);
        m_holding = false;
        std::vector<Held> rest = std::move(m_held);
        m_held.clear();
        // Posted, not sent: the queue takes ownership, and the keys arrive only once events are
        // processed again. A target destroyed meanwhile has a null QPointer and its key is
        // dropped.
        for (Held& h : rest)
            if (h.target)
                QCoreApplication::postEvent(h.target, h.event.release());
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (!m_holding || m_giving)
            return QObject::eventFilter(watched, event);
        const QEvent::Type type = event->type();
        QLineEdit* line = m_prompt->Edit;
        if (watched == line &&
            (type == QEvent::FocusIn || type == QEvent::KeyPress || type == QEvent::KeyRelease)) {
            // The line has the keyboard: what was kept comes first.
            give();
            return QObject::eventFilter(watched, event);
        }
        // Qt hands a key to the QWindow before a widget gets it; the cast below needs a widget, so
        // the window's event passes.
        if ((type == QEvent::KeyPress || type == QEvent::KeyRelease) && watched->isWidgetType() &&
            !m_prompt->isAncestorOf(static_cast<QWidget*>(watched))) {
            const auto* key = static_cast<QKeyEvent*>(event);
            m_held.push_back({static_cast<QWidget*>(watched), std::unique_ptr<QKeyEvent>(key->clone())});
            return true;
        }
        return QObject::eventFilter(watched, event);
    }

private:
    struct Held {
        QPointer<QWidget> target;
        std::unique_ptr<QKeyEvent> event;
    };
    // A key the windowing system gave a window the prompt blocks: kept while
    // the prompt opens, typed into its line while it is unanswered, kept for
    // stop() after its answer.
    void route(QWidget* target, std::unique_ptr<QKeyEvent> key) {
        if (!m_holding && m_prompt->Hint.isEmpty()) {
            QCoreApplication::sendEvent(m_prompt->Edit, key.get());
            return;
        }
        m_held.push_back({target, std::move(key)});
    }
    // Hands the kept keys to the line in order while the prompt is still
    // unanswered; what follows its answer stays kept for stop().
    void give() {
        // Ended before the first sendEvent: the replayed keys pass the application filters again
        // and would otherwise start give() anew.
        m_holding = false;
        m_giving = true;
        std::vector<Held> keys = std::move(m_held);
        m_held.clear();
        std::size_t i = 0;
        // Hint is tested before each key, because one of them may answer: with "A", Enter pressed,
        // Enter released and "B" kept, the release sets "Ok" and "B" returns to m_held.
        for (; i < keys.size() && m_prompt->Hint.isEmpty(); ++i)
            QCoreApplication::sendEvent(m_prompt->Edit, keys[i].event.get());
        for (; i < keys.size(); ++i)
            m_held.push_back(std::move(keys[i]));
        m_giving = false;
    }

    TNewForAll* m_prompt;
    BlockedKeys m_blocked;
    std::vector<Held> m_held;
    bool m_holding = false;
    bool m_giving = false;
};

// prepare() must come before holdKeys(): a Hint left from the last run would read as answered, and
// give() would replay nothing. Closing without Enter, Esc or a full barcode returns an empty
// string.
QString TNewForAll::ask() {
    prepare();
    holdKeys();
    {
        CommandGuard::Cleanup released([this] { releaseKeys(); });
        Modal::exec(this);
    }
    releaseKeys();
    return Hint;
}

void TNewForAll::holdKeys() {
    if (!m_hold)
        m_hold = new PromptKeyHold(this);
    m_hold->start();
}

void TNewForAll::releaseKeys() {
    if (m_hold)
        m_hold->stop();
}

// Counts from its own first call, so only the difference between two readings means anything.
std::function<qint64()> TNewForAll::Clock = [] {
    static const QElapsedTimer started = [] {
        QElapsedTimer t;
        t.start();
        return t;
    }();
    return started.elapsed();
};

TNewForAll::TNewForAll(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("NewForAll"));
    setWindowTitle(QStringLiteral("Найти штрих-код"));
    Edit = new QLineEdit(this);
    Edit->setObjectName(QStringLiteral("Edit"));
    Edit->installEventFilter(this);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(Edit);
    resize(320, 60);
}

void TNewForAll::prepare() {
    Hint.clear();
    Edit->setFocus();
    // The text stays as it was; the cursor goes behind its first character, or to 0 when the line
    // is empty.
    Edit->setCursorPosition(qMin(1, int(Edit->text().size())));
}

bool TNewForAll::eventFilter(QObject* watched, QEvent* event) {
    if (watched == Edit && (event->type() == QEvent::KeyPress || event->type() == QEvent::KeyRelease)) {
        const int k = static_cast<QKeyEvent*>(event)->key();
        const bool enter = k == Qt::Key_Return || k == Qt::Key_Enter;
        if (event->type() == QEvent::KeyPress) {
            // Esc and Enter are the prompt's own, not the dialog's default buttons.
            if (k == Qt::Key_Escape) {
                Hint = QStringLiteral("Cancel");
                QDialog::reject();
                return true;
            }
            return false;
        }
        if (enter) {
            Hint = QStringLiteral("Ok");
            QDialog::accept();
            return true;
        }
        // Checked on release, when the line already holds the character. The trimmed length must
        // be exactly 16: 15 or 17 leave the prompt open.
        if (windowTitle().contains(QStringLiteral("штрих-код")) && Edit->text().trimmed().size() == 16) {
            Hint = QStringLiteral("Ok");
            ScannerTail::instance().arm();
            QDialog::accept();
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}
