#include "shell/FStart.h"

#include "platform/AppPaths.h"
#include "shell/StartupLog.h"

#include <QMdiArea>

TStart* Start = nullptr;

TStart::TStart(QWidget* parent) : QMainWindow(parent) {
    setObjectName(QStringLiteral("Start"));
    StartPath = AppPaths::workFolder();
    WorkPath = StartPath;
    VersionText = VlmVersion::Version;
    EditionText = VlmVersion::Edition;
    setWindowTitle(QStringLiteral("Velmora v.") + VersionText + QLatin1Char(' ') + EditionText);
    m_mdi = new QMdiArea(this);
    m_mdi->setObjectName(QStringLiteral("MdiArea"));
    setCentralWidget(m_mdi);
}

TStart::~TStart() {
    if (Start == this)
        Start = nullptr;
}
