#pragma once
#include "shell/StartupLog.h"

#include <QWidget>

class QLabel;
class QProgressBar;

// The splash window: a picture, the step label and a thin gauge of start-up steps.
class TAbout : public QWidget {
    Q_OBJECT
public:
    explicit TAbout(QWidget* parent = nullptr);
    ~TAbout() override;

    // Runs the activation: checks, log head. engineVersion throws when the
    // configured database driver is missing.
    void Activate(const std::function<QString()>& engineVersion);

    StartupLog& log() { return m_log; }
    bool StartFailed() const { return m_log.StartFailed; }
    QString VersionText() const { return m_log.VersionText; }
    QString EditionText() const { return m_log.EditionText; }

    QLabel* LabelLoad = nullptr;
    QProgressBar* GreedLoad = nullptr;

private:
    StartupLog m_log;
};

extern TAbout* About;
