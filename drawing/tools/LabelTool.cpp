/*
 * Selects, drags, turns and copies the labels of the drawing. A left press picks the label under
 * it and starts a drag, or clears the selection so that a frame can be drawn; moves store the
 * event for the overlay, and the left release picks the framed labels or writes the new places to
 * the database. Selected labels refer by index to the composer's list, whose records give the
 * kind, the row and the reference points. The kind decides both how a label is drawn and which
 * columns take the drag. A right click during a drag switches between moving and copying.
 */
#include "drawing/tools/LabelTool.h"

#include "common/VlmFunctionsDraw.h"
#include "common/VlmFunctionsGeodesy.h"
#include "drawing/DrawingLinks.h"
#include "drawing/DrawingSql.h"
#include "drawing/LabelIndex.h"
#include "drawing/PictureCompose.h"
#include "drawing/PictureOverlays.h"
#include "platform/picture/Canvas.h"
#include "platform/sql/DbConnection.h"
#include "platform/sql/Transaction.h"
#include "shell/Settings.h"
#include "shell/StartData.h"

#include <algorithm>
#include <cmath>
#include <numbers>

using namespace Qt::StringLiterals;
using namespace VlmTypes;

// ---- press ----

void LabelTool::press(const DrawMouseEvent& e) {
    // Not repeated during a drag, when a second button may go down with the dragged figure on the
    // picture.
    if (!In.LabelDragging && In.Overlays)
        In.Overlays->SaveWindowImage();
    if (e.Button == Qt::LeftButton && !e.Double) {
        In.PickedPoints.clear();
        const QPointF w = In.Doc.ScreenToWorld(e.X, e.Y);
        In.StartN = w.y();
        In.StartE = w.x();
        In.StartSet = true;
        In.CursorX = e.X;
        In.CursorY = e.Y;
        if (!In.LabelDragging)
            pickLabel(e);
        In.DownX = e.X;
        In.DownY = e.Y;
    } else if (e.Button == Qt::RightButton && !In.LabelDragging) {
        // Reached only outside a drag, so a right press during one changes nothing here and its
        // release switches the copy mode.
        In.SetObjCursor(12);
        In.Tracking = true;
        PopupX = e.Screen.x();
        PopupY = e.Screen.y();
        In.MenuLabelHit = In.LabelAt(e.X, e.Y);
        In.DownX = e.X;
        In.DownY = e.Y;
    }
}

// The label under the press starts a drag: it joins the selection (with
// Shift it leaves it when it was there); a press beside the labels clears
// the selection.
void LabelTool::pickLabel(const DrawMouseEvent& e) {
    // A reference, so the assignment below also updates the shared hit, which commitLabels and the
    // overlay read later. An ID of 0 means that no label was found.
    TSelLabelItem& hit = In.LabelHit;
    TSelLabels& selected = In.SelectedLabels;
    hit = In.LabelAt(e.X, e.Y);
    if (hit.ID != 0) {
        In.LabelDragging = true;
        auto& items = selected.Items;
        // Labels are matched by their index in the composer's list, the same index that finds
        // their record later.
        const auto same = [&](const TSelLabelItem& l) { return l.Index == hit.Index; };
        if (e.Modifiers.testFlag(Qt::ShiftModifier)) {
            const auto before = items.size();
            // Removes first and compares the sizes: an unchanged size means the label was not
            // selected, so it is added. A drag begins in both cases, for the labels then in the
            // selection.
            items.removeIf(same);
            if (items.size() == before)
                items.append(hit);
        } else if (std::none_of(items.begin(), items.end(), same)) {
            // Replaces the selection only when the pressed label was outside it; a press on a
            // selected label keeps the group, so it can be dragged together.
            items = {hit};
        }
        selected.Flag = 0;
        // The overlay measures the other labels' distances from this point.
        selected.Anchor = hit.Point;
    } else {
        selected.Items.clear();
    }
    // Each pick starts as a plain move, whatever the previous drag was switched to.
    In.CopyLabel = false;
    In.syncLabelSelection();
}

// ---- move ----

void LabelTool::move(const DrawMouseEvent& e) {
    const bool left = Held(e, Qt::LeftButton), right = Held(e, Qt::RightButton);
    // During a drag the cursor is left alone, because it shows whether the drag moves or copies.
    if (!In.LabelDragging && !right)
        In.SetObjCursor(In.LabelAt(e.X, e.Y).ID != 0 ? -21 : 0);
    if (In.StartSet && left) {
        const QPointF w = In.Doc.ScreenToWorld(e.X, e.Y);
        const double dN = w.y() - In.StartN, dE = w.x() - In.StartE;
        // Cuts towards zero instead of rounding: -1.2349 shows as -1,234.
        auto trunc3 = [](double v) { return DecimalText(std::trunc(v * 1000) / 1000, 3); };
        In.Texts[u"StatusBar4"_s] = u"Смещение: X = "_s + trunc3(dN) + u" Y = "_s + trunc3(dE) + u" L = "_s +
                                    QString::number(RoundPixel(std::hypot(dN, dE)));
        // Stored before the overlay is asked for, since overlay has no event of its own and reads
        // this one.
        Dragged = e;
        In.showOverlay(*this);
    }
    // The frame needs more than two pixels on both axes, so a stroke of 50 by 1 pixels draws none.
    // dropLabels applies the same limit before it selects.
    if (left && !In.LabelDragging && std::abs(In.DownX - e.X) > 2 && std::abs(In.DownY - e.Y) > 2)
        In.ShowFrameShapes(e.X, e.Y, 2);
    if (right && !In.LabelDragging && (e.X != In.DownX || e.Y != In.DownY))
        In.ShowFrameShapes(In.DownX - e.X, In.DownY - e.Y, 1);
}

// ---- release ----

void LabelTool::release(const DrawMouseEvent& e) {
    // Restores the window first, so that the markers or the selection are drawn on the plain
    // picture.
    In.restoreWindow();
    if (In.SelectedLabels.Items.size() < 2) {
        In.Host.Picture->DrawVertexMarkers(-1, -1);
    } else if (In.Overlays) {
        In.Overlays->DrawSelectedLabels();
    }
    if (e.Button == Qt::LeftButton && In.StartSet)
        dropLabels(e);
    if (e.Button == Qt::RightButton) {
        if (In.LabelDragging) {
            // The left button is still held, so the drag goes on; commitLabels reads the flag when
            // it ends.
            In.CopyLabel = !In.CopyLabel;
            In.SetObjCursor(In.CopyLabel ? 16 : -21);
        } else {
            In.panByRightButton(e, false);
            In.SetObjCursor(In.LabelAt(e.X, e.Y).ID != 0 ? -21 : 0);
        }
        // A right click during a drag, with the left button held and no modifier, has just
        // switched the copy mode and must not open the menu. Otherwise the menu opens if the mouse
        // stayed within two pixels of the press.
        if (!(e.Modifiers == Qt::NoModifier && e.Buttons == Qt::LeftButton) &&
            std::abs(e.Screen.x() - PopupX) < 2 && std::abs(e.Screen.y() - PopupY) < 2)
            In.openPopup(u"PopupScreen"_s, e, false);
    }
    In.Tracking = false;
}

// The left release: a frame picks the labels inside it, a drag writes the
// labels' new places.
void LabelTool::dropLabels(const DrawMouseEvent& e) {
    // Coordinates of -1 are no place on the picture and select nothing.
    if (!e.Double && !In.LabelDragging && std::fabs(In.DownPixelX - e.X) > 2 &&
        std::fabs(In.DownPixelY - e.Y) > 2 && e.X != -1 && e.Y != -1) {
        In.SelectLabelsInRect(e.X, e.Y, e.Modifiers);
        In.ShowFrameShapes(0, 0, 0);
    } else if (In.LabelDragging && In.LabelHit.ID != 0) {
        // The drag is taken in map units and in pixels, because some columns store one and some
        // the other.
        const QPointF w = In.Doc.ScreenToWorld(e.X, e.Y);
        const double dN = w.y() - In.StartN, dE = w.x() - In.StartE;
        const double px = e.X - In.DownPixelX, py = e.Y - In.DownPixelY;
        // Ends the drag before the database work, so the overlay draws no dragged labels from here
        // on. Composing comes last, after the new places are stored.
        In.LabelDragging = false;
        commitLabels(dN, dE, px, py, e);
        In.compose();
    }
    // Runs after a frame, a drag or a plain click alike, and stops later moves from being taken as
    // part of this press.
    In.StartN = In.StartE = 0;
    In.StartSet = false;
}

namespace {
// A copy of the note, at the drag's offset.
void copyNote(DrawingSql& sql, int id, double dN, double dE) {
    // One list serves both the column names and the SELECT, so their order cannot drift apart; a
    // new column of the note has to be added here to be copied. X and Y stay out because they take
    // the offset, with null counted as 0: X = 100 dragged by 2.5 gives 102.5. ID_Note stays out
    // because it is the source row's key.
    const QString cols = QStringLiteral(
        "{ID_Object}, {ID_Layer}, {ID_Type}, {SortNumber}, {Note}, {FontName}, {FontSize}, {Rotate}, "
        "{Scale}, "
        "{TextSymbol}, {TextStyle}, {TextColor}, {PenColor}, {PenWidth}, {PenStyle}, {BrushColor}, "
        "{BrushStyle}, {Area}, {Perimetr}, {ShowPoints}, {ShowNames}, {MoveX}, {MoveY}, {TextBgColor}, "
        "{PointStyle}, {ArrowFirst}, {ArrowLast}, {ShowLength}, {MoveLenX}, {MoveLenY}, {MoveLenD}, "
        "{MoveLine}, {TextPos}, {Visible}, {XMin}, {YMin}, {XMax}, {YMax}, {XCenter}, {YCenter}, {Width}, "
        "{Height}");
    sql.run(u"INSERT INTO {Note} ("_s + cols + u", {X}, {Y}) SELECT "_s + cols +
                u", COALESCE({X}, 0) + ?, COALESCE({Y}, 0) + ? FROM {Note} WHERE {ID_Note} = ?"_s,
            {dN, dE, id});
}
} // namespace

// A note's length label slides along the note's line: the drag's length,
// signed by the side it went to, is added to MoveLine.
void LabelTool::moveNoteLine(DrawingSql& sql, const TLabelRecord& r, const DrawMouseEvent& e) {
    const int id = r.OwnerKey;
    // Falls back to 1 because the scale is a divisor below.
    const double ppm = In.Doc.PixelsPerMetre > 0 ? In.Doc.PixelsPerMetre : 1;
    auto& q = sql.run(u"SELECT {MoveLine} FROM {Note} WHERE {ID_Note} = ?"_s, {id});
    if (!q.next())
        return;
    const double moveLine = q.number(0);
    // The plain length of the drag; the branches below only choose its sign.
    double s = std::hypot(In.w(e).y() - In.StartN, In.w(e).x() - In.StartE);
    const double tx = r.Value(9) + 2 / ppm, ty = r.Value(10) + 4 / ppm;
    const double A =
        VlmFunctions::AngleBetweenLines(r.Value(11), r.Value(12), tx, ty, r.Value(11), r.Value(12),
                                        tx + (e.X - In.DownX) / ppm, ty + (e.Y - In.DownY) / ppm);
    // The text was carried past a right angle as seen from the point in values 11 and 12, so it
    // went to the other side and the step runs against the present sign. MoveLine 5 with a drag of
    // 8 gives -3, and -5 gives 3.
    if (A < -90 || A > 90) {
        if (moveLine > 0)
            s = -s;
    } else {
        // On the same side, the distance to the point in values 1 and 2 decides whether the drag
        // went nearer or away. The second change of sign makes this work for negative places:
        // nearer by 2 turns 5 into 3 and -5 into -3.
        const double dStart = std::hypot(In.StartN - r.Value(1), In.StartE - r.Value(2));
        const double dNow = std::hypot(In.w(e).y() - r.Value(1), In.w(e).x() - r.Value(2));
        if (dStart > dNow)
            s = -s;
        if (moveLine < 0)
            s = -s;
    }
    sql.run(u"UPDATE {Note} SET {MoveLine} = ? WHERE {ID_Note} = ?"_s, {moveLine + s, id});
}

// Writes the drag for each selected label in one transaction. dN and dE are map units, px and py
// pixels, and the label's kind decides which pair its columns take. Without a composer there are
// no records to look up, so nothing is written.
void LabelTool::commitLabels(double dN, double dE, double px, double py, const DrawMouseEvent& e) {
    if (!In.Composer)
        return;
    const std::vector<TLabelRecord>& labels = In.Composer->Labels;
    const bool turn = e.Modifiers.testFlag(Qt::AltModifier) || In.nRotateText;
    const double ppm = In.Doc.PixelsPerMetre > 0 ? In.Doc.PixelsPerMetre : 1;
    // The angle at the centre from the press to the release, rounded to whole degrees.
    auto angleAt = [](double cx, double cy, double x1, double y1, double x2, double y2) {
        return double(RoundPixel(VlmFunctions::AngleBetweenLines(cx, cy, x1, y1, cx, cy, x2, y2)));
    };
    // A copy, with an empty record when the index is out of range. The notes turned in one drag
    // share the angle about this label, so they turn by the same amount.
    const TLabelRecord pressed = In.LabelHit.Index >= 0 && size_t(In.LabelHit.Index) < labels.size()
                                     ? labels[size_t(In.LabelHit.Index)]
                                     : TLabelRecord();
    DbConnection& c = In.Doc.Db();
    DrawingSql sql(c);
    const int idObject = In.Doc.Rows().ID_Object;
    Transaction transaction(c);
    auto add2 = [&](const char* table, const char* key, int id, const char* a, double da, const char* b,
                    double db, const QString& extra = QString(), const QVariantList& extraBinds = {}) {
        // The values follow the order of the question marks: two offsets, the key, then those of
        // the extra condition. With ofContour the statement ends in ID_Point = ? AND ID_Polygon =
        // ?, and extraBinds must supply the fourth value. COALESCE lets a column that is still
        // null take the offset.
        QVariantList binds{da, db, id};
        binds << extraBinds;
        sql.run(QStringLiteral("UPDATE {%1} SET {%2} = COALESCE({%2}, 0) + ?, {%3} = COALESCE({%3}, 0) + ? "
                               "WHERE {%4} = ?%5")
                    .arg(QLatin1String(table), QLatin1String(a), QLatin1String(b), QLatin1String(key), extra),
                binds);
    };
    for (const TSelLabelItem& item : In.SelectedLabels.Items) {
        // The overlay skips the same items, so a label that is not shown moving is not written
        // either.
        if (item.Index < 0 || size_t(item.Index) >= labels.size())
            continue;
        const TLabelRecord& r = labels[size_t(item.Index)];
        if (r.OwnerKey == 0)
            continue;
        const int id = r.OwnerKey, sub = r.VertexKey;
        const QString ofContour = u" AND {ID_Polygon} = ?"_s;
        switch (r.Kind) {
        case 0:
        case 1:
            // The x column runs down the screen and the y column across, so the offsets swap: 10
            // pixels right and 4 down add 4 to Movelx and 10 to Movely. The other vertex kinds do
            // the same with their own columns.
            add2("Point", "ID_Point", sub, "Movelx", py, "Movely", px, ofContour, {id});
            break;
        case 2:
            add2("Point", "ID_Point", sub, "Movenx", py, "Moveny", px, ofContour, {id});
            break;
        case 9:
            add2("Point", "ID_Point", sub, "Movedx", py, "Movedy", px, ofContour, {id});
            break;
        case 10:
            add2("Point", "ID_Point", sub, "Movecx", py, "Movecy", px, ofContour, {id});
            break;
        case 3:
            // Belongs to the drawing's object, so the key is the document's and not the record's.
            add2("Object", "ID_Object", idObject, "Sx", dN, "Sy", dE);
            break;
        case 4:
            // Copying goes before turning: with both on, the note is copied at the offset and no
            // angle is changed.
            if (In.CopyLabel) {
                copyNote(sql, id, dN, dE);
            } else if (turn) {
                // The pixels are divided by the scale to match the pressed label's position, which
                // is not in pixels.
                const double a = angleAt(pressed.Value(9), pressed.Value(10), In.DownPixelX / ppm,
                                         In.DownPixelY / ppm, e.X / ppm, e.Y / ppm);
                sql.run(u"UPDATE {Note} SET {Rotate} = COALESCE({Rotate}, 0) + ? WHERE {ID_Note} = ?"_s,
                        {int(a), id});
            } else {
                add2("Note", "ID_Note", id, "X", dN, "Y", dE);
            }
            break;
        case 5:
            add2("Land", "ID_Land", id, "Sx", dN, "Sy", dE);
            break;
        case 6:
            add2("Ground", "ID_Ground", id, "Sx", dN, "Sy", dE);
            break;
        case 7: {
            // This kind's reference point is brought to pixels instead, with the vertical axis
            // turned over. A zero aspect gives 0 and avoids the division.
            const double cx = In.Doc.AspectX ? r.Value(11) / In.Doc.AspectX : 0;
            const double cy = In.Doc.AspectY ? -r.Value(12) / In.Doc.AspectY : 0;
            const double a = angleAt(cx, cy, In.DownPixelX, In.DownPixelY, e.X, e.Y);
            // The row is found by its point and by the label's own text; the inner SELECT ties the
            // point to the contour.
            sql.run(QStringLiteral(
                        "UPDATE {Vector} SET {Gradus} = COALESCE({Gradus}, 0) + ? WHERE {ID_Point} = ? "
                        "AND {Litera} = ? AND {ID_Point} IN (SELECT {ID_Point} FROM {Point} WHERE "
                        "{ID_Polygon} = ?)"),
                    {a, sub, r.Text, id});
            break;
        }
        case 8:
            add2("Other", "ID_Other", id, "X", dN, "Y", dE);
            break;
        case 15:
            add2("Limination", "ID_Limination", id, "Sx", dN, "Sy", dE);
            break;
        case 20: {
            const double a = angleAt(r.Value(11), r.Value(12), In.DownPixelX / ppm, In.DownPixelY / ppm,
                                     e.X / ppm, e.Y / ppm);
            // Subtracted, where the other kinds add: a turn of 10 degrees lowers Rotate by 10. The
            // overlay turns the stroke the same way.
            sql.run(u"UPDATE {Object} SET {Rotate} = COALESCE({Rotate}, 0) - ? WHERE {ID_Object} = ?"_s,
                    {a, idObject});
            break;
        }
        case 23:
            add2("Polygon", "ID_Polygon", id, "Sx", dN, "Sy", dE);
            break;
        case 25:
            moveNoteLine(sql, r, e);
            break;
        case 26:
            add2("NotePoint", "ID_NotePoint", sub, "Movelx", py, "Movely", px, u" AND {ID_Note} = ?"_s, {id});
            break;
        case 27:
            if (turn) {
                // For these points the angle is kept in H. Copying has no effect on this kind.
                const double a = angleAt(pressed.Value(9), pressed.Value(10), In.DownPixelX / ppm,
                                         In.DownPixelY / ppm, e.X / ppm, e.Y / ppm);
                sql.run(QStringLiteral(
                            "UPDATE {NotePoint} SET {H} = COALESCE({H}, 0) + ? WHERE {ID_NotePoint} = ? "
                            "AND {ID_Note} = ?"),
                        {a, sub, id});
            } else {
                add2("NotePoint", "ID_NotePoint", sub, "Movenx", py, "Moveny", px, u" AND {ID_Note} = ?"_s,
                     {id});
            }
            break;
        case 31:
        case 32:
        case 33:
        case 34:
        case 35:
            // Traverse labels move in the traverse model of the geodetic
            // calculation; without it nothing is written.
            DrawingLinks::MoveTraverseLabel(r.Kind, id, r.FirstIndex, r.SecondIndex, px, py);
            break;
        default:
            break;
        }
    }
    // Committed before the refresh, so the document reads the stored places.
    transaction.commit();
    In.Doc.Refresh();
}

// The selected labels follow the cursor while they are dragged, each drawn
// as its kind is composed; the adjacency letters and the north handle also
// show their direction stroke turned by the drag.
void LabelTool::overlay(Canvas& c) {
    if (!In.Composer)
        return;
    const DrawMouseEvent& e = Dragged;
    const QString setupFont = Settings::Text(Setting::DBFontName);
    c.font.name = setupFont;
    c.font.charset = 204;
    c.font.color = Qt::black;
    c.setBkMode(Gdi::TRANSPARENT);
    c.pen = CanvasPen{Qt::red, Gdi::PS_SOLID, 1, Gdi::R2_COPYPEN};
    if (!In.LabelDragging)
        return;
    // Text that is not a whole number gives 0.
    const int scale = StartData().CurrentScale.trimmed().toInt();
    const auto& records = In.Composer->Labels;
    // The pressed label's text position, about which Alt turns the texts.
    QPointF pressed;
    if (In.LabelHit.Index >= 0 && size_t(In.LabelHit.Index) < records.size())
        pressed = QPointF(records[size_t(In.LabelHit.Index)].Value(9),
                          records[size_t(In.LabelHit.Index)].Value(10));
    const bool turning = e.Modifiers.testFlag(Qt::AltModifier) || In.nRotateText;
    const double ppm = In.Doc.PixelsPerMetre > 0 ? In.Doc.PixelsPerMetre : 1;
    // Rounds to whole degrees as commitLabels does, so the turn on the screen moves in the steps
    // in which it is stored.
    const auto turnAt = [&](double x, double y, double px, double py, double cx, double cy) {
        return double(RoundPixel(VlmFunctions::AngleBetweenLines(x, y, px, py, x, y, cx, cy)));
    };
    // Sets the pen back to red, so the strokes' colour does not pass to what is drawn next.
    const auto stroke = [&](QPointF from, double dx, double dy) {
        c.pen.color = Gdi::colorFromRef(33023);
        c.moveTo(RoundPixel(from.x()), RoundPixel(from.y()));
        c.lineTo(RoundPixel(from.x() + dx), RoundPixel(from.y() + dy));
        c.pen.color = Qt::red;
    };
    for (const TSelLabelItem& l : In.SelectedLabels.Items) {
        if (l.Index < 0 || size_t(l.Index) >= records.size())
            continue;
        const TLabelRecord& r = records[size_t(l.Index)];
        if (r.OwnerKey == 0)
            continue;
        c.font.name = r.FontName.isEmpty() ? setupFont : r.FontName;
        if (r.FontSize > 0)
            c.setFontSize(r.FontSize);
        In.CursorX = e.X;
        In.CursorY = e.Y;
        // The pressed label's point sits on the cursor and the others keep their distance from it:
        // a value of 120 with the anchor at 100 and the cursor at 300 gives 320.
        const int x = RoundPixel(r.Value(9) - In.SelectedLabels.Anchor[0] + e.X);
        const int y = RoundPixel(r.Value(10) - In.SelectedLabels.Anchor[1] + e.Y);
        const auto style = [&](double angle) {
            return VlmFunctions::MakeTextStyle(c.font.name, r.FontSize, r.SizeScale, angle, uint32_t(r.Color),
                                               0, 204);
        };
        switch (r.Kind) {
        case 25:
        case 26:
        case 35:
        case 34:
            // Kind 34 is centred on its point. The alignment stays set on the canvas, so it goes
            // back to left before the next label.
            c.setTextAlign(r.Kind == 34 ? Gdi::TA_CENTER : Gdi::TA_LEFT);
            VlmFunctions::DrawStyledText(c, x, y, scale, style(r.Angle), r.Text);
            c.setTextAlign(Gdi::TA_LEFT);
            break;
        case 4:
        case 27:
            if (turning) {
                // Turned texts stay where they are instead of following the cursor; each turns in
                // its own place by the angle measured at the pressed label.
                const double turn =
                    turnAt(pressed.x(), pressed.y(), In.DownX / ppm, In.DownY / ppm, e.X / ppm, e.Y / ppm);
                VlmFunctions::DrawStyledText(c, RoundPixel(r.Value(9)), RoundPixel(r.Value(10)), scale,
                                             style(r.Angle + turn), r.Text);
            } else {
                VlmFunctions::DrawStyledText(c, x, y, scale, style(r.Angle), r.Text);
            }
            break;
        case 8: {
            auto s = VlmFunctions::MakeTextStyle(c.font.name, r.FontSize, r.SizeScale, 0, 16723496, 0, 1);
            VlmFunctions::DrawCenteredText(c, x, y, scale, s, r.Text);
            break;
        }
        default:
            c.textOut(x, y, r.Text);
            break;
        }
        // The reference point is the record's doubles 11 and 12, the
        // direction double 8.
        if (r.Kind == LabelKind::AdjacencyLetter && In.Doc.AspectX != 0 && In.Doc.AspectY != 0) {
            const QPointF centre(RoundPixel(r.Value(11) / In.Doc.AspectX),
                                 -RoundPixel(r.Value(12) / In.Doc.AspectY));
            const double turn = turnAt(centre.x(), centre.y(), In.DownX, In.DownY, e.X, e.Y);
            // The quarter turn makes direction 0 point up: with no drag phi is -90 degrees and the
            // stroke goes 40 pixels towards the top of the window.
            const double phi = r.Value(8) + turn * std::numbers::pi / 180 - std::numbers::pi / 2;
            stroke(centre, 40 * std::cos(phi), 40 * std::sin(phi));
        } else if (r.Kind == LabelKind::NorthHandle) {
            const QPointF centre(r.Value(11) * ppm, r.Value(12) * ppm);
            const double turn =
                turnAt(r.Value(11), r.Value(12), In.DownX / ppm, In.DownY / ppm, e.X / ppm, e.Y / ppm);
            // The minus matches the subtraction from Rotate in commitLabels. Sine and cosine are
            // swapped against the letters' stroke, so direction 0 gives an offset of 0 across and
            // 40 down.
            const double phi = r.Value(8) - turn * std::numbers::pi / 180;
            stroke(centre, 40 * std::sin(phi), 40 * std::cos(phi));
        }
    }
}
