#pragma once
#include "common/GreedGauges.h"

#include <QDialog>

class QAction;
class QProgressBar;

// The shared progress window of long operations: PBar for the whole
// operation, PSubBar for the current step. Callers set the gauges' maximum
// and value directly, show it without blocking and close it when done; a
// command that fails closes it through the command guard. Esc closes it,
// which operations that let messages through take as a request to stop.
class TGreed : public QDialog {
    Q_OBJECT
public:
    explicit TGreed(QWidget* parent = nullptr);
    ~TGreed() override;

    // The single instance, created on first use.
    static TGreed* instance();

    QProgressBar* PBar = nullptr;
    QProgressBar* PSubBar = nullptr;
    QAction* aExit = nullptr;

    void FormShow();
    void aExitExecute();
    // The gauges and the text of the run's state; shown or hidden with it
    // (hidden: closed when close is true).
    void Follow(const GreedGauges::State& s, bool close = false);

protected:
    void showEvent(QShowEvent* event) override;

private:
    int m_cleanup = 0;
};

extern TGreed* Greed;

// While it lives, the progress window follows the one GreedGauges face:
// gauges and visibility; the message loop runs when a step asks for it, and
// closing the window (Esc included) asks the run to stop.
class GreedOnScreen {
public:
    GreedOnScreen();
    ~GreedOnScreen();
    GreedOnScreen(const GreedOnScreen&) = delete;
    GreedOnScreen& operator=(const GreedOnScreen&) = delete;

private:
    QMetaObject::Connection m_closed;
};
