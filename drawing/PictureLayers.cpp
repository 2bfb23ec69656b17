// Installation of the table-driven layers into the composition and the
// editor, and the rules they share.
#include "drawing/PictureLayers.h"

#include "common/VlmFunctionsGeodesy.h"
#include "drawing/PictureLayersShared.h"

// The hooks capture this object, so it must not be moved and has to clear them before it goes.
// DrawMapLayers and DrawTraverseLayer are not set here.
PictureLayers::PictureLayers(PictureComposer& composer) : Pc(composer), Doc(composer.Doc) {
    Pc.DrawPictureNotes = [this](PictureComposer&) { DrawPictureNotes(); };
    Pc.DrawGeometricNotes = [this](PictureComposer&) { DrawGeometricNotes(); };
    Pc.DrawTextNotes = [this](PictureComposer&) { DrawTextNotes(); };
    Pc.DrawNeighbours = [this](PictureComposer&) { DrawNeighbours(); };
    Pc.DrawGrid = [this](PictureComposer&) { DrawGrid(); };
    Pc.DrawPlan = [this](PictureComposer&) { DrawPlan(); };
    Pc.DrawSoil = [this](PictureComposer&) { DrawSoil(); };
    Pc.DrawOtherUse = [this](PictureComposer&) { DrawOtherUse(); };
    Pc.DrawServitudes = [this](PictureComposer&) { DrawServitudes(); };
    Pc.DrawRestrictions = [this](PictureComposer&) { DrawRestrictions(); };
    Pc.DrawTraversePoints = [this](PictureComposer&) { DrawTraversePoints(); };
    Doc.Host.Notes.Install(*this);
}

// Empties the same hooks the constructor filled; one missing from this list would go on calling a
// destroyed object. The composer and the document must therefore still exist at this point.
PictureLayers::~PictureLayers() {
    for (PictureComposer::Layer* l :
         {&Pc.DrawPictureNotes, &Pc.DrawGeometricNotes, &Pc.DrawTextNotes, &Pc.DrawNeighbours, &Pc.DrawGrid,
          &Pc.DrawPlan, &Pc.DrawSoil, &Pc.DrawOtherUse, &Pc.DrawServitudes, &Pc.DrawRestrictions,
          &Pc.DrawTraversePoints})
        *l = nullptr;
    Doc.Host.Notes.Release(*this);
}

void PictureLayers::ReleasePictures() {
    PictureCache.clear();
    PictureCache.shrink_to_fit();
    // The indices are reset together with the cache, since an old one would point at an entry that
    // is gone or later belongs to another picture.
    for (VlmTypes::TArrPoly& o : Doc.Model.Items)
        o.PictureIndex = -1;
}

namespace PictureLayersShared {

double pageDirection(const QPointF& a, const QPointF& b) {
    return VlmFunctions::DirectionAngle(a.y(), a.x(), b.y(), b.x());
}

void brushByFill(CanvasBrush& brush, int code) {
    // Codes 0 and 8 both leave the area unfilled.
    static const int styles[] = {Gdi::BS_CLEAR,      Gdi::BS_SOLID,    Gdi::BS_BDIAGONAL,
                                 Gdi::BS_FDIAGONAL,  Gdi::BS_CROSS,    Gdi::BS_DIAGCROSS,
                                 Gdi::BS_HORIZONTAL, Gdi::BS_VERTICAL, Gdi::BS_CLEAR};
    if (code >= 0 && code <= 8)
        brush.style = styles[code];
}

void penByLine(CanvasPen& pen, int code) {
    static const int styles[] = {Gdi::PS_SOLID, Gdi::PS_DOT, Gdi::PS_DASH, Gdi::PS_NULL};
    if (code >= 0 && code <= 3)
        pen.style = styles[code];
}

// Numbers 1, 2, 3, 1, 5, 6, 7 give two rings: 1, 2, 3, 1 with the closing point kept, and the
// pending 5, 6, 7. Had the list stopped at 6, the pending 5, 6 would be dropped.
std::vector<std::vector<RingPoint>> ringsByNumber(const std::vector<RingPoint>& points) {
    std::vector<std::vector<RingPoint>> rings;
    std::vector<RingPoint> ring;
    double start = 0;
    for (const RingPoint& p : points) {
        if (ring.empty())
            start = p.Number;
        ring.push_back(p);
        // The size test keeps the first point from closing the ring on itself.
        if (ring.size() >= 2 && p.Number == start) {
            rings.push_back(std::move(ring));
            // A moved-from vector has an unspecified content, so it is cleared before it is used
            // again.
            ring.clear();
        }
    }
    if (ring.size() >= 3)
        rings.push_back(std::move(ring));
    return rings;
}
} // namespace PictureLayersShared
