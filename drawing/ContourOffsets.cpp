// Contour offsets, the tie-in and cut-out conversions and the annotation
// under the pointer.
#include "drawing/ContourOffsets.h"

#include "data/Data1.h"
#include "drawing/DrawingDocument.h"
#include "drawing/DrawingInteraction.h"
#include "drawing/DrawingLinks.h"
#include "drawing/LabelIndex.h"
#include "drawing/ParcelRecords.h"
#include "drawing/PictureCompose.h"
#include "geometry/GeometryDb.h"
#include "platform/dataset/Dataset.h"
#include "platform/dataset/DatasetField.h"
#include "platform/sql/SqlRun.h"
#include "platform/sql/Transaction.h"
#include "register/geometry/RegisterMainCommandsInternal.h"
#include "shell/ShellLinks.h"

#include <QSqlQuery>

#include <cmath>

using namespace MainGeometry::Internal;

namespace ContourOffsets {
// The result has one entry per contour, in the same order, so callers can match them by index.
// Entries that the loop leaves alone stay at zero, which means the contour is drawn where it lies.
std::vector<Offset> Offsets(const std::vector<Extent>& contours) {
    std::vector<Offset> r(contours.size());
    if (contours.empty())
        return r;
    // The empty check above must come first, because front() on an empty vector is undefined.
    const Extent& f = contours.front();
    const double W = f.XMax - f.XMin;
    const double H = f.YMax - f.YMin;
    for (size_t i = 1; i < contours.size(); ++i) {
        const Extent& c = contours[i];
        // Positive when the contour starts below the first one, negative when it starts above it;
        // the sign picks the formula in the branch.
        const double dx = f.XMin - c.XMin;
        const double dy = f.YMin - c.YMin;
        // Strictly beyond twice the span; equality changes nothing.
        if (2 * W < std::fabs(dx))
            r[i].Ox = dx > 0 ? 1.2 * W - (f.XMax - c.XMax) : -1.2 * W - dx;
        // The two axes are tested on their own, so a contour far away only in Y keeps Ox at zero.
        // The value is one to subtract: with the first contour at 0..100 and this one starting at
        // 500, dy is -500 and Oy is -120 + 500 = 380, so it shows from 120, 20 beyond the first.
        // One at -500..-450 gets 120 - 550 = -430 and shows up to -20.
        if (2 * H < std::fabs(dy))
            r[i].Oy = dy > 0 ? 1.2 * H - (f.YMax - c.YMax) : -1.2 * H - dy;
    }
    return r;
}
} // namespace ContourOffsets

ContourCommands::ContourCommands(DrawingInteraction& interaction, ParcelRecords& records)
    : Interaction(interaction), Records(records) {}

void ContourCommands::RecalculateContourOffsets() {
    const int parcel = currentKey(DM1->QbObject, "ID_Object");
    // Without a current parcel nothing is posted or written.
    if (parcel <= 0)
        return;
    requireEditPoints();
    // Posting comes before the transaction, since the SQL below works on the tables and not on the
    // datasets.
    post({DM1->TbPoint, DM1->TbPolygon});
    DbConnection& c = Records.Doc.Db();
    {
        Transaction transaction(c);
        // Zeroing is needed because the loop below writes only offsets that differ from zero; a
        // contour that no longer lies far away would otherwise keep its old one.
        SqlRun::exec(c, QStringLiteral("UPDATE {Polygon} SET {Ox} = 0, {Oy} = 0 WHERE {ID_Object} = ?"),
                     {parcel}, SqlText::Braced);
        Geometry::Db::RecalcContours(c, parcel, settings());
        // The contours in the order of their tabs.
        QSqlQuery q = SqlRun::exec(c,
                                   QStringLiteral("SELECT {ID_Polygon}, {XMin}, {YMin}, {XMax}, {YMax} FROM "
                                                  "{Polygon} WHERE {ID_Object} = ? ORDER BY {ID_Layer}, "
                                                  "{Number}, {ID_Polygon}"),
                                   {parcel}, SqlText::Braced);
        // keys and extents grow together, so index i means the same contour in both and in the
        // offsets computed from them.
        std::vector<int> keys;
        std::vector<ContourOffsets::Extent> extents;
        while (q.next()) {
            keys.push_back(q.value(0).toInt());
            // The select lists its columns in the member order of Extent; changing either one
            // means changing the other.
            extents.push_back(
                {q.value(1).toDouble(), q.value(2).toDouble(), q.value(3).toDouble(), q.value(4).toDouble()});
        }
        const std::vector<ContourOffsets::Offset> offsets = ContourOffsets::Offsets(extents);
        // Starts at 1 because the first contour is the reference and its offset is zero. With no
        // contours or a single one, nothing is written.
        for (size_t i = 1; i < keys.size(); ++i)
            if (offsets[i].Ox != 0 || offsets[i].Oy != 0)
                SqlRun::exec(c,
                             QStringLiteral("UPDATE {Polygon} SET {Ox} = ?, {Oy} = ? WHERE {ID_Polygon} = ?"),
                             {offsets[i].Ox, offsets[i].Oy, keys[i]}, SqlText::Braced);
        Records.Recalculate();
        // Reached only when every step above succeeded; an exception leaves the block before the
        // commit.
        transaction.commit();
    }
    // The dataset still holds the rows from before the SQL updates, so it is read again, with the
    // current contour's key passed along.
    reread(DM1->TbPolygon, "ID_Polygon", currentKey(DM1->TbPolygon, "ID_Polygon"));
}

void ContourCommands::TieInsToCutouts() {
    // Tested first, so that without a handler nothing is posted or recalculated.
    if (!DrawingLinks::TransformXY.connected())
        return;
    requireEditPoints();
    post({DM1->TbPoint, DM1->TbPolygon});
    DrawingLinks::TransformXY(QStringLiteral("5"), QStringLiteral("mLineToPoly"));
    Records.Recalculate();
}

// Runs the same steps as TieInsToCutouts; only the second argument of TransformXY sets the
// direction.
void ContourCommands::CutoutsToTieIns() {
    if (!DrawingLinks::TransformXY.connected())
        return;
    requireEditPoints();
    post({DM1->TbPoint, DM1->TbPolygon});
    DrawingLinks::TransformXY(QStringLiteral("5"), QStringLiteral("mPolyLine"));
    Records.Recalculate();
}

void ContourCommands::EditAnnotationAtPress() {
    const TSelLabelItem hit = Interaction.MenuLabelHit;
    if (hit.ID == 0)
        return;
    // The hit gives only an index; the record read through it supplies the kind and the keys used
    // to find the rows.
    const TLabelRecord r = Interaction.LabelRecordAt(hit.Index, ReadLabel);
    Dataset* notes = DM1->TbNote;
    if (!notes || (r.Kind != 4 && r.Kind != 27))
        return;
    if (!notes->isActive())
        notes->open();
    if (!notes->locate(QStringLiteral("ID_Note"), r.OwnerKey, Dataset::LoCaseInsensitive))
        return;
    Dataset* points = DM1->TbNotePoint;
    // The note is located before its point. Unlike the notes, the points dataset is not opened
    // here: if it is closed, the command ends.
    if (r.Kind == 27 &&
        (!points || !points->isActive() || !points->locate(QStringLiteral("ID_NotePoint"), r.VertexKey)))
        return;
    // Found: the picture is recomposed whatever the answer, also on a failure.
    try {
        if (r.Kind == 4) {
            if (DrawingLinks::NoteCard.connected()) {
                notes->edit();
                DrawingLinks::NoteCard(QStringLiteral("Edit"));
            }
        } else {
            QString text = points->fieldByName(QStringLiteral("Name")).AsString();
            // The number serves as the proposed text when the point has no name. The answer is
            // stored in Name, and Number stays as it was.
            if (text.isEmpty())
                text = points->fieldByName(QStringLiteral("Number")).AsString();
            if (ShellLinks::services().AskLine(QStringLiteral("Изменить обозначение"), text)) {
                points->edit();
                points->fieldByName(QStringLiteral("Name")).setValue(text);
                points->post();
            }
        }
    } catch (...) {
        Records.Recompose();
        throw;
    }
    Records.Recompose();
}
