/*
 * Shows a picture set from outside or, during a pan or a band drag, an overlay in its place.
 * SaveBackground has to run first, since DrawRubberBand composes each overlay afresh from the back
 * buffer and leaves that buffer unchanged; mode 0 drops the overlay, and the picture shows again.
 * The control's size is passed on to m_view at each resize and each save.
 */
#include "common/MapVlmUi.h"
#include "platform/dialogs/ModalRunnerUi.h"

#include <QApplication>
#include <QFileDialog>
#include <QFileInfo>
#include <QPainter>
#include <QPen>

TMapVlm::TMapVlm(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("MapImage"));
}

void TMapVlm::setPicture(const QImage& image) {
    m_picture = image;
    update();
}

void TMapVlm::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    m_view.PixelWidth = width();
    m_view.PixelHeight = height();
}

void TMapVlm::SaveBackground() {
    // The map window paints into the picture before it calls this; the
    // repaints still pending in the window are done first, so the control
    // shows what the buffer keeps. The buffer takes the control's size.
    if (QWidget* top = window(); top && top->isVisible())
        QCoreApplication::sendPostedEvents(top, QEvent::UpdateRequest);
    // At least 1 by 1, because a QImage of zero width or height is null and cannot be painted on.
    QImage buffer(std::max(1, width()), std::max(1, height()), QImage::Format_RGB32);
    buffer.fill(Qt::white);
    if (!m_picture.isNull()) {
        QPainter p(&buffer);
        p.drawImage(0, 0, m_picture);
    }
    m_backBuffer = buffer;
    m_overlay = QImage();
    m_view.PixelWidth = width();
    m_view.PixelHeight = height();
    m_view.ZoomHistory(0);
}

void TMapVlm::DrawRubberBand(int Dx, int Dy, int Mode) {
    if (Mode == 0) {
        m_overlay = QImage();
        update();
        return;
    }
    // Without a saved background there is nothing to compose, and an earlier overlay stays as it
    // is.
    if ((Mode != 1 && Mode != 2) || m_backBuffer.isNull())
        return;
    QImage o(m_backBuffer.size(), QImage::Format_RGB32);
    // White where the shifted picture leaves the control uncovered.
    o.fill(Qt::white);
    QPainter p(&o);
    if (Mode == 1) {
        // A Dx of 10 moves the picture 10 pixels left and leaves a white strip of 10 at the right.
        p.drawImage(-Dx, -Dy, m_backBuffer);
    } else {
        p.drawImage(0, 0, m_backBuffer);
        p.setPen(QPen(QColor(192, 192, 192), 2));
        p.setBrush(Qt::NoBrush);
        // Normalized because the band's end may lie above or left of its start.
        p.drawRect(QRect(m_view.BandStart, m_view.BandEnd).normalized());
    }
    p.end();
    m_overlay = o;
    update();
}

void TMapVlm::SetCursorNow(const QCursor& cursor) {
    setCursor(cursor);
    // The push and pop leave the application's stack of override cursors as it was.
    QApplication::setOverrideCursor(cursor);
    QApplication::restoreOverrideCursor();
}

QStringList TMapVlm::OpenLayerDialog() {
    QFileDialog dialog(this, QStringLiteral("Открыть слой"));
    dialog.setObjectName(QStringLiteral("OpenLayerDialog"));
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setFileMode(QFileDialog::ExistingFiles);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setDefaultSuffix(QStringLiteral("shp"));
    dialog.setNameFilter(QStringLiteral("ArcView Shape File (*.shp)"));
    if (Modal::exec(&dialog) != QDialog::Accepted)
        return {};
    QStringList chosen;
    // Compares the last three characters without regard to case; the dot is not checked.
    for (const QString& f : dialog.selectedFiles())
        if (QFileInfo::exists(f) && f.right(3).toUpper() == QLatin1String("SHP"))
            chosen << f;
    return chosen;
}

void TMapVlm::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.fillRect(rect(), Qt::white);
    p.drawImage(0, 0, m_overlay.isNull() ? m_picture : m_overlay);
}
