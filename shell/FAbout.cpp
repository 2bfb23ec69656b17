#include "shell/FAbout.h"

#include "platform/AppPaths.h"

#include <QDir>
#include <QGuiApplication>
#include <QLabel>
#include <QPainter>
#include <QProgressBar>
#include <QScreen>
#include <QVBoxLayout>

TAbout* About = nullptr;

namespace {
QPixmap splashPicture() {
    QPixmap pic(AppPaths::locate(QStringLiteral("splash.png")));
    if (!pic.isNull())
        return pic.scaled(361, 300, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    // Drawn when no picture ships: the name on a field of parcels.
    QPixmap p(361, 300);
    p.fill(QColor(0xE8, 0xEE, 0xDC));
    QPainter g(&p);
    g.setRenderHint(QPainter::Antialiasing);
    g.setPen(QPen(QColor(0x6B, 0x8E, 0x23), 2));
    const QPolygon parcels[] = {
        QPolygon({QPoint(20, 180), QPoint(140, 150), QPoint(170, 260), QPoint(30, 280)}),
        QPolygon({QPoint(140, 150), QPoint(260, 170), QPoint(250, 270), QPoint(170, 260)}),
        QPolygon({QPoint(260, 170), QPoint(340, 160), QPoint(345, 280), QPoint(250, 270)}),
    };
    for (const auto& poly : parcels) {
        g.setBrush(QColor(0xC5, 0xD8, 0x9D, 120));
        g.drawPolygon(poly);
    }
    QFont f = g.font();
    f.setPointSize(28);
    f.setBold(true);
    g.setFont(f);
    g.setPen(QColor(0x2F, 0x4F, 0x2F));
    g.drawText(QRect(0, 30, 361, 60), Qt::AlignCenter, QStringLiteral("Velmora"));
    f.setPointSize(11);
    f.setBold(false);
    g.setFont(f);
    g.drawText(QRect(0, 90, 361, 30), Qt::AlignCenter, QStringLiteral("Земельный кадастр"));
    return p;
}
} // namespace

TAbout::TAbout(QWidget* parent) : QWidget(parent, Qt::SplashScreen | Qt::FramelessWindowHint) {
    setObjectName(QStringLiteral("About"));
    setFixedSize(361, 333);
    auto* panel = new QWidget(this);
    panel->setObjectName(QStringLiteral("Panel1"));
    panel->setGeometry(rect());
    auto* picture = new QLabel(panel);
    picture->setObjectName(QStringLiteral("Image1"));
    picture->setGeometry(0, 0, 361, 300);
    picture->setPixmap(splashPicture());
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
        GreedLoad->setValue(qMin(GreedLoad->maximum(), GreedLoad->value() + 1));
        // Start-up runs before the event loop: paint now.
        LabelLoad->repaint();
        GreedLoad->repaint();
    };
    StartupLog::setCurrent(&m_log);
}

TAbout::~TAbout() {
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
