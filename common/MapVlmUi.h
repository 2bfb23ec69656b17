#pragma once
#include "common/MapVlmView.h"

#include <QCursor>
#include <QImage>
#include <QStringList>
#include <QWidget>

// The map view control: the picture the map window draws, with the view's
// state and routines in a MapVlmView it owns. The back buffer keeps the
// last complete picture for panning and rubber bands, which are painted as
// an overlay of the control.
class TMapVlm : public QWidget {
public:
    explicit TMapVlm(QWidget* parent = nullptr);

    MapVlmView& view() { return m_view; }
    const MapVlmView& view() const { return m_view; }

    // The control's picture, drawn by the map window.
    QImage& picture() { return m_picture; }
    void setPicture(const QImage& image);
    const QImage& BackBuffer() const { return m_backBuffer; }
    // What is painted over the picture while panning or dragging a band.
    const QImage& overlay() const { return m_overlay; }

    // Keeps the picture as the back buffer (sized to the control) and
    // pushes the view onto the ring.
    void SaveBackground();
    // Mode 1: the back buffer shifted by (-Dx, -Dy) with white where it
    // leaves the control; mode 2: the back buffer with the band from
    // BandStart to BandEnd (silver, two pixels, no fill). Other modes do
    // nothing. A call with mode 0 ends the overlay.
    void DrawRubberBand(int Dx, int Dy, int Mode);
    // Sets the control's cursor and shows it at once.
    void SetCursorNow(const QCursor& cursor);
    // Asks for shapefiles; returns those that exist and end in "SHP". The
    // map window adds layers with its own commands.
    QStringList OpenLayerDialog();

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    MapVlmView m_view;
    QImage m_picture;
    QImage m_backBuffer;
    QImage m_overlay;
};
