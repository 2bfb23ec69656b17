#pragma once
#include <QMainWindow>

class QMdiArea;

// The main frame: the MDI window holding the register windows.
class TStart : public QMainWindow {
    Q_OBJECT
public:
    explicit TStart(QWidget* parent = nullptr);
    ~TStart() override;

    QString StartPath;
    QString WorkPath;
    QString ReportPath;
    QString VersionText;
    QString EditionText;

    QMdiArea* mdiArea() const { return m_mdi; }

private:
    QMdiArea* m_mdi = nullptr;
};

extern TStart* Start;
