/*
 * Lends the progress window to a waiting command and takes back only what it lent. The first Stop
 * or StopUnanswered goes through Begin, which fills in a missing View or Pump and connects the
 * closing of the window to a stop; later calls just poll. Over undoes this and may be called
 * repeatedly, also from the destructor.
 */
#include "common/LockWaitUi.h"

#include "common/FGreed.h"

#include <QCoreApplication>

GreedWaitOnScreen::GreedWaitOnScreen() : m_face(GreedGauges::instance()) {}

GreedWaitOnScreen::~GreedWaitOnScreen() {
    Over();
}

bool GreedWaitOnScreen::Stop() {
    Begin();
    return m_face.Stop();
}

bool GreedWaitOnScreen::StopUnanswered() {
    Begin();
    return m_face.StopUnanswered();
}

void GreedWaitOnScreen::Begin() {
    if (!m_waiting) {
        m_waiting = true;
        GreedGauges& gauges = GreedGauges::instance();
        TGreed* window = TGreed::instance();
        // A run that drives the window keeps its own ways; a command that
        // does not gets the window for the wait, modal, so that Esc reaches
        // it over a modal card.
        m_ownView = !gauges.View;
        m_ownPump = !gauges.Pump;
        if (m_ownView) {
            gauges.View = [](const GreedGauges::State& s) { TGreed::instance()->Follow(s); };
            // Modality takes effect when a window is next shown, so it is set before m_face shows
            // the gauges.
            if (!window->isVisible())
                window->setWindowModality(Qt::ApplicationModal);
        }
        if (m_ownPump)
            gauges.Pump = [] { QCoreApplication::processEvents(); };
        m_closed = QObject::connect(window, &QDialog::finished, window,
                                    [] { GreedGauges::instance().RequestStop(); });
    }
}

void GreedWaitOnScreen::Over() {
    if (!m_waiting)
        return;
    m_waiting = false;
    // Must run while View is still installed: it clears the text and closes gauges shown for the
    // wait, and the window learns of both through View.
    m_face.Over();
    QObject::disconnect(m_closed);
    GreedGauges& gauges = GreedGauges::instance();
    if (m_ownPump)
        gauges.Pump = nullptr;
    if (m_ownView) {
        gauges.View = nullptr;
        if (Greed) {
            if (Greed->isVisible())
                Greed->hide();
            Greed->setWindowModality(Qt::NonModal);
        }
    }
}
