#pragma once
#include "common/FGreed.h"
#include "register/geometry/RegisterMainCommands.h"

#include <QCoreApplication>
#include <QProgressBar>

namespace MainGeometry {
// The shared progress window, one step per parcel; Esc closes it, which asks
// the batch to stop after the parcel in hand.
class GreedProgress : public BatchProgress {
public:
    void begin(int maximum) override {
        m_greed = TGreed::instance();
        m_greed->PBar->setMaximum(maximum);
        m_greed->PBar->setValue(0);
        m_greed->show();
        QCoreApplication::processEvents();
    }
    void step() override {
        m_greed->PBar->setValue(m_greed->PBar->value() + 1);
        QCoreApplication::processEvents();
    }
    bool stopRequested() override { return m_greed && !m_greed->isVisible(); }
    void end() override {
        if (m_greed)
            m_greed->close();
    }

private:
    TGreed* m_greed = nullptr;
};

} // namespace MainGeometry
