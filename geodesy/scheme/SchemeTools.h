#pragma once
// The mouse tools of the traverse scheme without a window: zoom, pan and
// label dragging fed by press, move and release records in pixels of the
// drawing area, the scale presets and the scale typed in, fitting to the
// data, and what the view paints over the picture while the mouse is down
// (the drag frame, the panned picture, the dragged label).
#include "geodesy/scheme/TraverseSchemeData.h"

#include <QPoint>
#include <QRect>
#include <QString>
#include <array>

class TDM3;

class SchemeTools {
public:
    enum class Tool { Zoom, Move, Label };
    enum class Button { None, Left, Right, Middle };
    // The cursor the image shows: the program's cursors 10, 11, 12, the
    // hand pointing at a label, or the arrow.
    enum class Cursor { Default, ZoomIn, ZoomOut, HandMove, HandPoint };
    struct Hit {
        int Key = 0; // 0: nothing hit
        int Kind = 0;
        int Index = -1; // in SchemeLabels
        QPoint At;
    };

    SchemeTools(TraverseSchemeData& scheme, TDM3& dm) : m_scheme(scheme), m_dm(dm) {}

    Tool tool = Tool::Move;
    Cursor cursor = Cursor::HandMove;
    bool Pressed = false;
    Button PressButton = Button::None;
    QPoint PressPoint, CurrentPoint;
    Hit LabelHit;
    // The frame shown while panning (1) or drawing a zoom rectangle (2); 0 hidden.
    int FrameMode = 0;

    void TBZoomClick();
    void TBMoveClick();
    void TbLabelClick();

    // held: the buttons down during a move.
    void MouseDown(Button button, int x, int y);
    void MouseMove(Button held, int x, int y);
    void MouseUp(Button button, int x, int y);

    Hit HitTestLabel(int x, int y) const;
    void ZoomToRectangle(int Mode);
    // 1: the current picket; 2: fit the stations and pickets; 4: centre on them.
    void CentreOnData(int Mode);

    // The denominators of the presets NS1 ... NS17.
    static const std::array<int, 17>& ScaleHints();
    // Preset i (1 to 17): SetScale mode 0 with 1 / its denominator.
    void NSClick(int i);
    // Enter in EditScale: the trimmed text as a denominator; a text that is
    // no number, 0 or below is refused with the conversion's message.
    void EditScaleEnter(const QString& text);

    // What to paint over the picture: the frame rectangle (pixels), the
    // offset of the panned picture, and the dragged label's moved position.
    QRect FrameRect() const;
    QPoint PanOffset() const;
    bool LabelDragged() const;
    QPoint LabelDragOffset() const { return CurrentPoint - PressPoint; }

private:
    bool moved() const { return CurrentPoint != PressPoint; }
    void hover(int x, int y);
    void dropLabel(int x, int y);
    void pan(int x, int y);
    TraverseSchemeData& m_scheme;
    TDM3& m_dm;
};
