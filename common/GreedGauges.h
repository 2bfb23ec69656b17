#pragma once
#include <QString>
#include <functional>

// The progress window without the window: the gauges of the whole operation
// (PBar) and of the current step (PSubBar), shown or not. Long operations
// drive this face; the progress window follows it through View, and tests
// read it.
class GreedGauges {
public:
    struct Gauge {
        int MaxValue = 100;
        int Progress = 0;
    };
    struct State {
        bool Visible = false;
        Gauge PBar, PSubBar;
        QString Text; // what the run is waiting for; empty while it works
    };

    // The one face of the run.
    static GreedGauges& instance();

    // Shows the gauges, both starting from empty.
    void Show();
    void Close();
    void SetMax(int maxValue);
    void SetProgress(int progress);
    void Step(int by = 1);
    void SetSubMax(int maxValue);
    void SetSubProgress(int progress);
    // Says what the run waits for (another workstation, say) until it is
    // set empty again; Show empties it.
    void SetText(const QString& text);

    const State& state() const { return m_state; }

    // A stop of the run is asked for: the progress window was closed or Esc
    // pressed. Show clears the request.
    void RequestStop();
    bool StopRequested() const { return m_stop; }
    // Lets the message loop run (Pump, installed by the window), then tells
    // whether a stop has been asked for; long runs call it between steps.
    bool Stopped();
    std::function<void()> Pump;

    // Called after every change; the window installs it.
    std::function<void(const State&)> View;

private:
    void changed();
    State m_state;
    bool m_stop = false;
};
