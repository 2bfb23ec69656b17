#pragma once
#include "register/DetailCommands.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <vector>

class Dataset;
class DrawingDocument;

// The current parcel's records beside the drawing, without the window: the
// contour tabs, the commands on the contours, boundary points and adjacency
// descriptions of the working data module (DM1), the parcel and holder
// cards, and the ways to another parcel. Writes of points, contours and
// adjacencies refuse without the right to edit geometry before they change
// anything; questions go through Prompt and cards through ShowCard.
class ParcelRecords {
public:
    explicit ParcelRecords(DrawingDocument& doc);
    virtual ~ParcelRecords() = default;

    DrawingDocument& Doc;

    // ---- what the window supplies ----
    // The register's cards and lists by name ("NewPoints", "ListObject"),
    // shown modally in a mode; their answer.
    Details::ShowCard ShowCard;
    // The right-hand panel shows with a width above 0.
    bool PanelTableShown = true;
    // Shows the tabs with the given one current.
    std::function<void(const QStringList& tabs, int current)> ShowTabs;
    // The keys of the point grid's selected rows in their table order; none
    // when no row is selected.
    std::function<std::vector<int>()> SelectedPoints;
    // The grid the navigator and the three record buttons work on.
    enum class Focus { Points, Vectors };
    Focus NavigatorGrid = Focus::Points;

    // ---- contour tabs ----
    // Refills the tabs while the parcel query is open and not inserting and
    // the panel shows; the current contour's tab is current.
    void FillContourTabs();
    // The contour of the tab: the first row, then forward by the index.
    void TabControlPolygonChange(int index);
    void nPolygonNewClick();
    void nPolygonDelClick();
    void nPolygonEditClick();

    // ---- boundary points ----
    void NewPoint();               // new point on its card
    void EditPoint();              // the current point on its card
    void DeletePoints();           // delete the current or the selected points
    void RenumberAndClosePoints(); // renumber and close
    void MarkAllPoints();          // mark every point
    void TogglePointMark();        // toggle the current point's mark
    void UnmarkAllPoints();        // clear the marks
    void ChoosePointSymbol();      // the point's symbol from the symbol list

    // ---- cards ----
    void EditParcelCard(); // the parcel
    void EditHolderCard(); // its holder

    // ---- the record buttons on the focused grid, and the adjacency grid ----
    void tbMainAppenClick();
    void tbMainEditClick();
    void tbMainDeleteClick();
    void DBGridVectorDblClick();

    // ---- to another parcel ----
    void PriorParcel();       // previous in the list
    void NextParcel();        // next in the list
    void PriorMarkedParcel(); // previous marked
    void NextMarkedParcel();  // next marked
    void ParcelFromList();    // chosen in the parcel list
    // The other parcel selected alone in the picture.
    void NSelectPolygonClick();
    // The steps every change of parcel ends with: the holder valid today,
    // the scale "0", the first view chosen again, the recalculation.
    void ParcelChanged();

    // ---- windows of the menus ----
    void EditAnnotations();         // annotations
    void EditOtherLandUse();        // land used by others
    void NewPointOnScreen();        // a new point
    void ImportContourPoints();     // point import (the right to import)
    void TransformContourPoints();  // coordinate transformation of the contour's points
    void ShiftContourPointsByKey(); // transformation by a conversion key
    void nHelpClick();

    // ---- recalculation and composition ----
    void Recalculate();
    void Recompose();

    // The question deleting the current point asks (its fields' display texts).
    static QString DeletePointQuestion(const Dataset& points);

private:
    void moveToMarked(bool forward);
};
