/*
 * Mirrors the state of GreedGauges in one shared window with two bars. GreedOnScreen sets up the
 * link for its lifetime: View carries state changes to Follow, and Pump handles pending events
 * when the run calls Stopped. Closing the window emits finished, which comes back to the gauges as
 * RequestStop, while hiding it emits nothing. Greed points to the shared window and is cleared
 * when that window is destroyed.
 */
#include "common/FGreed.h"

#include "common/GreedGauges.h"
#include "platform/dialogs/CommandGuard.h"

#include <QAction>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QProgressBar>
#include <QScreen>
#include <QVBoxLayout>
#include <algorithm>

TGreed* Greed = nullptr;

TGreed::TGreed(QWidget* parent) : QDialog(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint) {
    setObjectName(QStringLiteral("Greed"));
    setWindowTitle(QStringLiteral("Градусник процесса"));
    setModal(false);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(1);
    PBar = new QProgressBar(this);
    PBar->setObjectName(QStringLiteral("PBar"));
    PSubBar = new QProgressBar(this);
    PSubBar->setObjectName(QStringLiteral("PSubBar"));
    for (QProgressBar* bar : {PBar, PSubBar}) {
        bar->setFixedSize(374, 16);
        bar->setRange(0, 100);
        bar->setValue(0);
        bar->setAlignment(Qt::AlignCenter);
        layout->addWidget(bar);
    }
    // Two bars of 16 and the spacing of 1 make 33; the size must be set before the centring below,
    // which uses rect().
    setFixedSize(374, 33);

    aExit = new QAction(this);
    aExit->setObjectName(QStringLiteral("aExit"));
    aExit->setShortcut(QKeySequence(Qt::Key_Escape));
    aExit->setShortcutContext(Qt::WindowShortcut);
    connect(aExit, &QAction::triggered, this, &TGreed::aExitExecute);
    addAction(aExit);

    if (const QScreen* s = QGuiApplication::primaryScreen())
        move(s->geometry().center() - rect().center());

    // A command that fails must not leave the window standing.
    m_cleanup = CommandGuard::addGlobalCleanup([this] { close(); });
}

TGreed::~TGreed() {
    // The cleanup captures this, so it must not outlive the window.
    CommandGuard::removeGlobalCleanup(m_cleanup);
    if (Greed == this)
        Greed = nullptr;
}

TGreed* TGreed::instance() {
    if (!Greed)
        Greed = new TGreed;
    return Greed;
}

// Every operation starts from empty gauges.
void TGreed::FormShow() {
    for (QProgressBar* bar : {PBar, PSubBar})
        bar->setValue(qMax(0, bar->minimum()));
}

void TGreed::aExitExecute() {
    close();
}

void TGreed::Follow(const GreedGauges::State& s, bool closeWhenHidden) {
    // The maximum goes first because QProgressBar ignores a value outside its range. It is at
    // least 1, since a 0 .. 0 range would show a busy indicator: MaxValue 0 with Progress 5 gives
    // 1 of 1.
    PBar->setMaximum(std::max(1, s.PBar.MaxValue));
    PBar->setValue(std::min(s.PBar.Progress, PBar->maximum()));
    PSubBar->setMaximum(std::max(1, s.PSubBar.MaxValue));
    PSubBar->setValue(std::min(s.PSubBar.Progress, PSubBar->maximum()));
    // A run that waits says for what, in the title and over the step's gauge.
    setWindowTitle(s.Text.isEmpty() ? QStringLiteral("Градусник процесса") : s.Text);
    PSubBar->setFormat(s.Text.isEmpty() ? QStringLiteral("%p%") : s.Text);
    if (s.Visible && !isVisible())
        show();
    else if (!s.Visible && isVisible()) {
        // close() ends in finished and so counts as a stop where that signal is connected; hide()
        // does not.
        if (closeWhenHidden)
            close();
        else
            hide();
    }
}

// Runs inside the show() of Follow, after the bars got their values, and sets them back to 0;
// GreedGauges::Show has zeroed the progress as well, so the two agree.
void TGreed::showEvent(QShowEvent* event) {
    FormShow();
    QDialog::showEvent(event);
}

GreedOnScreen::GreedOnScreen() {
    GreedGauges& gauges = GreedGauges::instance();
    TGreed* window = TGreed::instance();
    // Closed by the user (Esc, the title bar): a stop; hidden by the run: none.
    m_closed =
        QObject::connect(window, &QDialog::finished, window, [] { GreedGauges::instance().RequestStop(); });
    gauges.View = [](const GreedGauges::State& s) { TGreed::instance()->Follow(s); };
    gauges.Pump = [] { QCoreApplication::processEvents(); };
}

GreedOnScreen::~GreedOnScreen() {
    GreedGauges& gauges = GreedGauges::instance();
    gauges.View = nullptr;
    gauges.Pump = nullptr;
    QObject::disconnect(m_closed);
    // Greed is read directly, as instance() would create a window just to hide it.
    if (Greed && Greed->isVisible())
        Greed->hide();
}
