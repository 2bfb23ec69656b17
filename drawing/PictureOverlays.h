#pragma once
#include "drawing/PictureCompose.h"

#include <QImage>

#include <memory>
#include <vector>

// The editor's overlays over the composed picture: the overlay picture of
// OBJImage (vertex markers, the selection frame with its grips, the
// highlight of the selected labels), in window pixels of VlmImage, and the
// back buffer. Widgets paint only in paint events, so the back buffer keeps
// the window's look (picture and overlay) as an image, and the tools draw
// their rubber bands into a transient layer that the window paints last;
// restoring the window empties that layer. Constructed on a composer, it
// fills the composer's overlay hooks and draws the composer's vertex marks;
// it empties the hooks when it goes.
class PictureOverlays {
public:
    explicit PictureOverlays(PictureComposer& composer);
    ~PictureOverlays();
    PictureOverlays(const PictureOverlays&) = delete;
    PictureOverlays& operator=(const PictureOverlays&) = delete;

    PictureComposer& Pc;
    DrawingDocument& Doc;

    // OBJImage's picture: MM_TEXT units of a canvas on it are window pixels.
    std::shared_ptr<VectorPicture> OBJImage;
    // TableImage's picture, between the composed picture and OBJImage's.
    std::shared_ptr<const VectorPicture> TableImage;
    // The label selection: record numbers of the label index.
    std::vector<int> LabelSelection;
    // The window's look as last saved, and the rubber bands drawn since.
    QImage BackBuffer;
    std::shared_ptr<VectorPicture> Transient;

    void ResetOverlay();
    void DrawVertexMarkers(int Obj, int Current);
    void DrawSelectionFrame();
    void DrawSelectedLabels();
    void SaveWindowImage();
    void RestoreWindowImage();
    // The window's look now: the back buffer with the rubber bands over it.
    QImage WindowImage() const;

private:
    // A new overlay picture and a canvas on it in window pixels.
    std::shared_ptr<VectorPicture> newPicture() const;
};
