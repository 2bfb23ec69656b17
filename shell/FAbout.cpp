/*
 * Shows start-up progress in a frameless splash window driven by a StartupLog that it owns. The
 * constructor hooks onStep and makes that log the current one; each step then updates the label
 * and the gauge. Activate resets both and hands the work folder and the engine check to the log,
 * and the destructor withdraws the log and the global pointer.
 */
#include "shell/FAbout.h"

#include "platform/system/AppPaths.h"
#include "shell/BrandPicture.h"

#include <QGuiApplication>
#include <QLabel>
#include <QProgressBar>
#include <QScreen>
#include <QVBoxLayout>

TAbout* About = nullptr;

TAbout::TAbout(QWidget* parent) : QWidget(parent, Qt::SplashScreen | Qt::FramelessWindowHint) {
    setObjectName(QStringLiteral("About"));
    setFixedSize(361, 333);
    auto* panel = new QWidget(this);
    panel->setObjectName(QStringLiteral("Panel1"));
    panel->setGeometry(rect());
    auto* picture = new QLabel(panel);
    picture->setObjectName(QStringLiteral("Image1"));
    picture->setGeometry(0, 0, 361, 300);
    picture->setPixmap(BrandPicture(QStringLiteral("splash.png"), QSize(361, 300), QString()));
    LabelLoad = new QLabel(panel);
    LabelLoad->setObjectName(QStringLiteral("LabelLoad"));
    LabelLoad->setGeometry(8, 302, 345, 16);
    GreedLoad = new QProgressBar(panel);
    GreedLoad->setObjectName(QStringLiteral("GreedLoad"));
    GreedLoad->setGeometry(8, 321, 345, 6);
    GreedLoad->setRange(0, 120);
    GreedLoad->setValue(0);
    GreedLoad->setTextVisible(false);

    if (const QScreen* s = QGuiApplication::primaryScreen())
        move(s->geometry().center() - rect().center());

    m_log.onStep = [this](const QString& shown) {
        LabelLoad->setText(shown);
        // The gauge counts steps rather than measuring time. qMin holds it at 120, so further
        // steps change only the label.
        GreedLoad->setValue(qMin(GreedLoad->maximum(), GreedLoad->value() + 1));
        // Start-up runs before the event loop: paint now.
        LabelLoad->repaint();
        GreedLoad->repaint();
    };
    StartupLog::setCurrent(&m_log);
}

TAbout::~TAbout() {
    // Another log may have become current since, so only this window's own is withdrawn. Left
    // registered, it would dangle, because m_log dies with the window.
    if (StartupLog::current() == &m_log)
        StartupLog::setCurrent(nullptr);
    if (About == this)
        About = nullptr;
}

void TAbout::Activate(const std::function<QString()>& engineVersion) {
    GreedLoad->setValue(0);
    LabelLoad->clear();
    m_log.Activate(AppPaths::workFolder(), engineVersion);
}
