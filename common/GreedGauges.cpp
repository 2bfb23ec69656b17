/*
 * Keeps the progress state of a run and passes it to View after a change, so a run can report
 * without knowing of a window. A stop request travels the other way: it only sets a flag, which
 * the run reads through Stopped.
 */
#include "common/GreedGauges.h"

#include <algorithm>

GreedGauges& GreedGauges::instance() {
    static GreedGauges gauges;
    return gauges;
}

void GreedGauges::Show() {
    m_stop = false;
    m_state.Visible = true;
    m_state.PBar.Progress = 0;
    m_state.PSubBar.Progress = 0;
    m_state.Text.clear();
    changed();
}

void GreedGauges::Close() {
    m_state.Visible = false;
    changed();
}

void GreedGauges::RequestStop() {
    m_stop = true;
}

bool GreedGauges::Stopped() {
    // Pumping comes before the flag is read, so an Esc handled in this very call already counts.
    if (Pump)
        Pump();
    return m_stop;
}

void GreedGauges::SetMax(int maxValue) {
    m_state.PBar.MaxValue = std::max(0, maxValue);
    changed();
}

void GreedGauges::SetProgress(int progress) {
    m_state.PBar.Progress = progress;
    changed();
}

void GreedGauges::Step(int by) {
    m_state.PBar.Progress += by;
    changed();
}

void GreedGauges::SetSubMax(int maxValue) {
    m_state.PSubBar.MaxValue = std::max(0, maxValue);
    changed();
}

void GreedGauges::SetSubProgress(int progress) {
    m_state.PSubBar.Progress = progress;
    changed();
}

void GreedGauges::SetText(const QString& text) {
    // Waiting loops set the same text again and again; only a new one reaches View.
    if (m_state.Text == text)
        return;
    m_state.Text = text;
    changed();
}

void GreedGauges::changed() {
    if (View)
        View(m_state);
}
