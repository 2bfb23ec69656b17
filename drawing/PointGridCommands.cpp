// The point grid of the drawing editor: keys, clipboard and point commands.
#include "drawing/PointGridCommands.h"

#include "data/Data1.h"
#include "drawing/DrawingDocument.h"
#include "drawing/DrawingLinks.h"
#include "drawing/ParcelRecords.h"
#include "geometry/GeometryRounding.h"
#include "platform/dataset/Dataset.h"
#include "platform/dataset/DatasetField.h"
#include "register/geometry/RegisterMainCommands.h"
#include "register/geometry/RegisterMainCommandsInternal.h"

#include <QClipboard>
#include <QGuiApplication>

using Geometry::Db::PointTable;
using namespace MainGeometry::Internal;

// The records are held by reference and must outlive the commands. RowsToCopy starts empty and is
// filled in from outside; copy and cut test it before calling, since calling an empty
// std::function throws.
PointGridCommands::PointGridCommands(ParcelRecords& records) : Records(records) {}

bool PointGridCommands::DBGrid4KeyDown(int key, bool ctrl) {
    // A true result means the key was one of the grid's commands, even when it changed nothing, as
    // with Delete and no selected rows or Paste and an empty clipboard.
    switch (Geometry::ClipboardKeyOf(key, ctrl)) {
    case Geometry::GridClipboardKey::Copy:
        nTableCopyClick();
        return true;
    case Geometry::GridClipboardKey::Cut:
        nTableCutClick();
        return true;
    case Geometry::GridClipboardKey::Paste:
        nTablePasteClick();
        return true;
    case Geometry::GridClipboardKey::Delete:
        // Only the selected rows: without a selection nothing is asked.
        if (Records.SelectedPoints && !Records.SelectedPoints().empty())
            Records.DeletePoints();
        return true;
    case Geometry::GridClipboardKey::None:
        break;
    }
    return false;
}

void PointGridCommands::nTableCopyClick() {
    const std::vector<int> keys = RowsToCopy ? RowsToCopy() : std::vector<int>();
    QGuiApplication::clipboard()->setText(MainGeometry::CopyRows(PointTable::Parcel, keys));
    Records.Recalculate();
}

void PointGridCommands::nTableCutClick() {
    const std::vector<int> keys = RowsToCopy ? RowsToCopy() : std::vector<int>();
    // The rows are cut before the clipboard is touched, so if CutRows throws, the previous
    // clipboard text survives and nothing is recalculated.
    const QString text = MainGeometry::CutRows(PointTable::Parcel, keys);
    QGuiApplication::clipboard()->setText(text);
    Records.Recalculate();
}

void PointGridCommands::nTablePasteClick() {
    const QString text = QGuiApplication::clipboard()->text();
    // A clipboard without text, such as one holding just an image, ends here with no change to the
    // table.
    if (text.isEmpty())
        return;
    MainGeometry::PasteRows(PointTable::Parcel, text);
    Records.Recalculate();
}

void PointGridCommands::DBGrid4DblClick() {
    Dataset* points = DM1->TbPoint;
    const int owner = currentKey(DM1->TbPolygon, "ID_Polygon");
    const int current = currentKey(points, "ID_Point");
    // A key of 0 or less stands for no current row.
    if (owner <= 0 || current <= 0)
        return;
    post({points});
    // Only an empty point, in a contour of more than two, changes: check
    // before asking for the right.
    const double sum = points->fieldByName(QStringLiteral("X")).AsFloat() +
                       points->fieldByName(QStringLiteral("Y")).AsFloat() +
                       points->fieldByName(QStringLiteral("Z")).AsFloat();
    if (sum != 0)
        return;
    requireEditPoints();
    // Works on the database rather than on the grid's dataset, so after a change the dataset is
    // reread at the same point before the picture is recomposed. A false result skips both steps.
    if (Geometry::Db::FillEmptyPoint(Records.Doc.Db(), PointTable::Parcel, owner, current, 2)) {
        reread(points, "ID_Point", current);
        Records.Recompose();
    }
}

void PointGridCommands::CloseWithCurrentPoint() {
    MainGeometry::CloseWithCurrent(PointTable::Parcel);
}

void PointGridCommands::nPointToUpClick() {
    // These tests run before the edit right is asked for, so an unconnected link or an empty table
    // ends the command quietly.
    if (!DrawingLinks::TransformXY.connected() || !DM1->TbPoint || DM1->TbPoint->isEmpty())
        return;
    requireEditPoints();
    post({DM1->TbPoint, DM1->TbPolygon});
    DrawingLinks::TransformXY(QStringLiteral("5"), QStringLiteral("mPointToUp"));
    Records.Recalculate();
}

void PointGridCommands::AddPointToImport() {
    Dataset* points = DM1->TbPoint;
    if (!DrawingLinks::AddImportLine.connected() || !points || !points->isActive() || points->isEmpty())
        return;
    Dataset* vectors = DM1->TbVector;
    // Without a current adjacency the code is left empty and the point is still sent.
    const QString code = vectors && vectors->isActive() && !vectors->isEmpty()
                             ? vectors->fieldByName(QStringLiteral("OpisDel")).AsString()
                             : QString();
    DrawingLinks::AddImportLine(
        Geometry::FormatPointLine(points->fieldByName(QStringLiteral("Number")).AsString(), code,
                                  points->fieldByName(QStringLiteral("X")).AsFloat(),
                                  points->fieldByName(QStringLiteral("Y")).AsFloat(),
                                  points->fieldByName(QStringLiteral("Z")).AsFloat(), settings().Precision));
}
