/*
 * Turns press, move and release records into zooming, panning and label dragging on the scheme. A
 * press stores its point and, with the label tool, the label under it. Moves update CurrentPoint
 * and choose FrameMode, which FrameRect and PanOffset turn into what is painted meanwhile. The
 * release compares the two points and either acts as a click or commits the drag to the scale, the
 * centre or a label's stored offsets. Presets, typed scales and fitting to the data change the
 * same scale and centre without the mouse.
 */
#include "geodesy/scheme/SchemeTools.h"

#include "common/VlmFunctionsText.h"
#include "data/Data3.h"
#include "platform/QuotedText.h"
#include "platform/VlmError.h"
#include "platform/dataset/Dataset.h"
#include "platform/dataset/DatasetField.h"
#include "platform/sql/DbConnection.h"
#include "platform/sql/SqlRun.h"

#include <cmath>

// Clearing Pressed abandons a drag in progress: the release that follows finds no press and
// changes neither scale nor centre.
void SchemeTools::TBZoomClick() {
    tool = Tool::Zoom;
    cursor = Cursor::ZoomIn;
    FrameMode = 0;
    Pressed = false;
}

void SchemeTools::TBMoveClick() {
    tool = Tool::Move;
    cursor = Cursor::HandMove;
}

void SchemeTools::TbLabelClick() {
    tool = Tool::Label;
    cursor = Cursor::Default;
}

// The loop runs on after a match, so where boxes overlap the label recorded last wins, which is
// also the one drawn last. Edges count as inside. Key 0 means a miss to the callers, so a label
// whose own key is 0 cannot be picked up.
SchemeTools::Hit SchemeTools::HitTestLabel(int x, int y) const {
    Hit h;
    const auto& labels = m_scheme.SchemeLabels;
    for (size_t i = 0; i < labels.size(); ++i) {
        const TSchemeLabel& l = labels[i];
        if (x >= l.Left && x <= l.Right && y >= l.Top && y <= l.Bottom) {
            h.Key = l.Key;
            h.Kind = l.Kind;
            h.Index = int(i);
        }
    }
    h.At = QPoint(x, y);
    return h;
}

void SchemeTools::hover(int x, int y) {
    cursor = HitTestLabel(x, y).Key != 0 ? Cursor::HandPoint : Cursor::Default;
}

void SchemeTools::MouseDown(Button button, int x, int y) {
    Pressed = true;
    PressButton = button;
    PressPoint = CurrentPoint = QPoint(x, y);
    if (tool == Tool::Label) {
        if (button == Button::Left) {
            // Taken on a left press only; the drag and the drop work from this record, not from
            // whatever lies under the mouse later.
            LabelHit = HitTestLabel(x, y);
            cursor = LabelHit.Key != 0 ? Cursor::HandPoint : Cursor::Default;
        } else {
            cursor = Cursor::HandMove;
        }
    } else if (tool == Tool::Zoom) {
        cursor = button == Button::Left ? Cursor::ZoomIn : Cursor::ZoomOut;
    }
}

void SchemeTools::MouseMove(Button held, int x, int y) {
    // Must come first: moved() below compares this point with PressPoint.
    CurrentPoint = QPoint(x, y);
    if (tool == Tool::Label) {
        if (!Pressed && held != Button::Right)
            hover(x, y);
        else if (Pressed && held == Button::Right)
            FrameMode = 1;
        // A dragged label is painted by the view from LabelDragged().
    } else if (Pressed && (held == Button::Left || held == Button::Right) && moved()) {
        // The frame appears once the mouse has left the press point, so a plain click keeps
        // FrameMode at 0 and MouseUp can tell it from a drag.
        FrameMode = tool == Tool::Move ? 1 : 2;
    }
    if (tool == Tool::Zoom)
        cursor = held == Button::Right ? Cursor::ZoomOut : Cursor::ZoomIn;
    else if (tool == Tool::Move)
        cursor = Cursor::HandMove;
    m_scheme.ShowScaleAndPosition(x, y);
}

bool SchemeTools::LabelDragged() const {
    return tool == Tool::Label && Pressed && PressButton == Button::Left && LabelHit.Key != 0 && moved() &&
           LabelHit.Index >= 0 && size_t(LabelHit.Index) < m_scheme.SchemeLabels.size();
}

// Adds the drag to the stored offsets of the label's point, first in the database and then in the
// objects in memory. The caller must have checked LabelHit.Index against SchemeLabels. Offsets are
// in pixels and do not depend on the scale.
void SchemeTools::dropLabel(int x, int y) {
    const TSchemeLabel& l = m_scheme.SchemeLabels[size_t(LabelHit.Index)];
    // Press minus release, because composing subtracts the offsets: a drag from (100, 50) to (90,
    // 60) gives dx = 10 and dy = -10, which moves the text 10 pixels left and 10 down.
    const double dx = PressPoint.x() - x, dy = PressPoint.y() - y;
    struct Target {
        const char* table;
        const char* key;
        const char* horizontal;
        const char* vertical;
    };
    Target t{};
    switch (l.Kind) {
    case TSchemeLabel::FixedName:
        t = {"Geostation", "ID_Geostation", "MoveY", "MoveX"};
        break;
    case TSchemeLabel::StationName:
        t = {"Geoproject", "ID_Geoproject", "mnY", "mnX"};
        break;
    case TSchemeLabel::PicketName:
        t = {"Geopoint", "ID_Geopoint", "MoveY", "MoveX"};
        break;
    case TSchemeLabel::SideLength:
        t = {"Geoproject", "ID_Geoproject", "mlY", "mlX"};
        break;
    case TSchemeLabel::MeasuredAngle:
        t = {"Geoproject", "ID_Geoproject", "mcY", "mcX"};
        break;
    default:
        return;
    }
    // Lengths and angles belong to traverse stations only: a picket group's
    // key names a picket, not a station.
    auto& objects = m_scheme.SchemeObjects;
    // A label knows its object by index alone, so the index is tested against the present list
    // before use.
    const int object = l.ObjectIndex;
    if (object < 0 || object >= objects.size())
        return;
    if ((l.Kind == TSchemeLabel::SideLength || l.Kind == TSchemeLabel::MeasuredAngle) &&
        objects[object].Kind != SchemeKind::TraverseLine && objects[object].Kind != SchemeKind::ConnectingLeg)
        return;
    DbConnection& c = m_dm.TGeodetic->connection() ? *m_dm.TGeodetic->connection() : DbConnection::current();
    const QString h = QLatin1String(t.horizontal), v = QLatin1String(t.vertical);
    // The row is changed by an increment, with Coalesce making an empty offset count as 0;
    // otherwise Null plus a number would stay Null.
    QSqlQuery q =
        SqlRun::exec(c,
                     QStringLiteral("Update %1 Set %2 = Coalesce(%2, 0) + ?, %3 = Coalesce(%3, 0) + ? "
                                    "Where %4 = ?")
                         .arg(QLatin1String(t.table), h, v, QLatin1String(t.key)),
                     {dx, dy, l.Key});
    // With no row changed the objects keep their offsets too, so the picture and the database
    // still agree.
    if (q.numRowsAffected() == 0)
        return;
    // The same point in every object that holds it.
    const bool fixedKind = l.Kind == TSchemeLabel::FixedName;
    const bool picketKind = l.Kind == TSchemeLabel::PicketName;
    for (VlmTypes::TMapObject& o : objects) {
        const bool fits = fixedKind ? o.Kind == SchemeKind::FixedPoint
                          : picketKind
                              ? o.Kind == SchemeKind::PicketGroup
                              : o.Kind == SchemeKind::TraverseLine || o.Kind == SchemeKind::ConnectingLeg;
        if (!fits)
            continue;
        for (VlmTypes::TMapStation& s : o.Stations) {
            // Station keys are floating point while the label holds a rounded integer, so both are
            // compared as integers.
            if (int(std::lround(s.Key)) != l.Key)
                continue;
            if (l.Kind == TSchemeLabel::SideLength) {
                s.mlY += dx;
                s.mlX += dy;
            } else if (l.Kind == TSchemeLabel::MeasuredAngle) {
                s.mcY += dx;
                s.mcX += dy;
            } else {
                // All three kinds of name share mnY and mnX in memory, though fixed points and
                // pickets keep them in MoveY and MoveX in their tables.
                s.mnY += dx;
                s.mnX += dy;
            }
        }
    }
    m_scheme.RedrawScheme();
}

// The view follows the mouse's displacement since the press.
void SchemeTools::pan(int x, int y) {
    // A scale of 0 counts as 1 to avoid dividing by zero.
    const double s = m_scheme.Scale == 0 ? 1 : m_scheme.Scale;
    // The centre moves against the mouse. With kx = 25 and a scale of 50, a drag of 100 pixels to
    // the right lowers CentreE by 50. North has the opposite sign because pixel rows grow
    // downward.
    m_scheme.CentreE -= (x - PressPoint.x()) * m_scheme.kx / s;
    m_scheme.CentreN += (y - PressPoint.y()) * m_scheme.ky / s;
    m_scheme.RedrawScheme();
}

void SchemeTools::MouseUp(Button button, int x, int y) {
    CurrentPoint = QPoint(x, y);
    if (tool == Tool::Label) {
        if (!Pressed && button != Button::Right) {
            hover(x, y);
        } else if (Pressed && button == Button::Left && moved() && LabelHit.Key != 0 && LabelHit.Index >= 0 &&
                   size_t(LabelHit.Index) < m_scheme.SchemeLabels.size()) {
            Pressed = false;
            dropLabel(x, y);
        } else if (Pressed && FrameMode == 1 && button == Button::Right && moved()) {
            Pressed = false;
            pan(x, y);
        }
        Pressed = false;
    } else if (Pressed) {
        // A zoom rectangle needs extent both ways; a strictly horizontal or vertical drag is
        // handled as a click.
        const bool both = x != PressPoint.x() && y != PressPoint.y();
        Pressed = false;
        if (tool == Tool::Move) {
            if (FrameMode != 0 && moved()) {
                FrameMode = 0;
                pan(x, y);
            }
        } else if (tool == Tool::Zoom) {
            // Read before FrameMode is cleared on the next line.
            const bool rectangle = FrameMode != 0 && both;
            FrameMode = 0;
            if (button == Button::Left) {
                if (rectangle)
                    ZoomToRectangle(4);
                else
                    m_scheme.SetScale(1, 0);
            } else if (button == Button::Right) {
                if (rectangle)
                    ZoomToRectangle(5);
                else
                    m_scheme.SetScale(2, 0);
            }
            cursor = Cursor::ZoomIn;
        }
    }
    FrameMode = 0;
}

void SchemeTools::ZoomToRectangle(int Mode) {
    // Both corners are converted before the scale and centre change, since they were picked on the
    // picture as it is now.
    const QPointF p1 = m_scheme.PixelToWorld(PressPoint.x(), PressPoint.y());
    const QPointF p2 = m_scheme.PixelToWorld(CurrentPoint.x(), CurrentPoint.y());
    const double w = std::abs(p1.x() - p2.x()), h = std::abs(p1.y() - p2.y());
    // A side without extent would be a division by zero below.
    if (w == 0 || h == 0)
        return;
    if (Mode == 4)
        m_scheme.Scale = std::min(m_scheme.W / (1.1 * w), m_scheme.H / (1.1 * h));
    else if (Mode == 5)
        m_scheme.Scale = std::min(m_scheme.W / (w / 2), m_scheme.H / (h / 2));
    else
        return;
    m_scheme.CentreE = (p1.x() + p2.x()) / 2;
    m_scheme.CentreN = (p1.y() + p2.y()) / 2;
    if (m_scheme.Scale > 100000)
        m_scheme.Scale = 100000;
    m_scheme.RedrawScheme();
}

void SchemeTools::CentreOnData(int Mode) {
    if (!m_dm.TGeoProj->isActive() || m_dm.TGeoProj->isEmpty() || Mode == 0)
        return;
    if (Mode == 1) {
        Dataset* picket = m_dm.TGeoPoint;
        if (!picket->isActive() || picket->isEmpty())
            return;
        // In the data X is the northing and Y the easting, hence the crossing here and in the loop
        // below.
        m_scheme.CentreE = picket->fieldByName(QStringLiteral("Y")).AsFloat();
        m_scheme.CentreN = picket->fieldByName(QStringLiteral("X")).AsFloat();
        m_scheme.RedrawScheme();
        return;
    }
    if (Mode != 2 && Mode != 4)
        return;
    bool anyE = false, anyN = false;
    double minE = 0, maxE = 0, minN = 0, maxN = 0;
    for (Dataset* ds : {m_dm.SGeoProj, m_dm.SGeoPoint}) {
        for (const QVariantList& r : ds->rowsInOrder({QStringLiteral("X"), QStringLiteral("Y")})) {
            const double n = r.value(0).toDouble(), e = r.value(1).toDouble();
            // A zero coordinate counts as not filled in and is left out, separately for each axis:
            // eastings 0, 100 and 300 give a centre of 200. If an axis has no other value, its
            // centre becomes 0.
            if (e != 0) {
                minE = anyE ? std::min(minE, e) : e;
                maxE = anyE ? std::max(maxE, e) : e;
                anyE = true;
            }
            if (n != 0) {
                minN = anyN ? std::min(minN, n) : n;
                maxN = anyN ? std::max(maxN, n) : n;
                anyN = true;
            }
        }
    }
    m_scheme.CentreE = (minE + maxE) / 2;
    m_scheme.CentreN = (minN + maxN) / 2;
    if (Mode == 2) {
        const double w = maxE - minE, h = maxN - minN;
        // The largest double marks that no span has limited the scale yet. A single point, or
        // points that coincide, leave it there and the current scale is kept.
        double s = std::numeric_limits<double>::max();
        if (w > 0)
            s = std::min(s, m_scheme.W / (1.1 * w));
        if (h > 0)
            s = std::min(s, m_scheme.H / (1.1 * h));
        if (s != std::numeric_limits<double>::max())
            m_scheme.Scale = s;
    }
    m_scheme.RedrawScheme();
    if (m_scheme.Scale > 100000)
        m_scheme.Scale = 100000;
}

const std::array<int, 17>& SchemeTools::ScaleHints() {
    static const std::array<int, 17> hints{1,     50,    100,   200,   500,   1000,   2000,   5000,  10000,
                                           15000, 25000, 30000, 40000, 50000, 100000, 150000, 200000};
    return hints;
}

void SchemeTools::NSClick(int i) {
    if (i < 1 || i > 17)
        return;
    // Presets count from 1 and the array from 0: i = 4 takes 200 and sets a scale of 0.005.
    m_scheme.SetScale(0, 1.0 / ScaleHints()[size_t(i - 1)]);
}

void SchemeTools::EditScaleEnter(const QString& text) {
    const QString t = text.trimmed();
    if (t.isEmpty())
        return;
    bool ok = false;
    // Works on a copy, so the error message quotes the text with the comma as typed. "2000,5" is
    // read as 2000.5.
    const double denominator = QString(t).replace(QLatin1Char(','), QLatin1Char('.')).toDouble(&ok);
    // 0 and negative scales would turn the view inside out.
    if (!ok || !std::isfinite(denominator) || denominator <= 0)
        throw VlmError(QStringLiteral("%1 не является правильным числом").arg(quotedText(t)));
    m_scheme.SetScale(0, 1 / denominator);
}

QRect SchemeTools::FrameRect() const {
    // Normalized, since the drag may run up or to the left of the press point.
    if (FrameMode == 2)
        return QRect(PressPoint, CurrentPoint).normalized();
    if (FrameMode == 1)
        return QRect(QPoint(0, 0), QSize(m_scheme.AreaWidth(), m_scheme.AreaHeight()))
            .translated(PanOffset());
    return QRect();
}

QPoint SchemeTools::PanOffset() const {
    return FrameMode == 1 ? CurrentPoint - PressPoint : QPoint();
}
