#pragma once
#include "common/VlmTypes.h"

#include <QSize>
#include <QString>

#include <optional>

// What the drawing model asks of the parts of the editor window, as a few
// typed services. Every step has a default that does nothing, so a model
// without its window (or without one of the window's parts) goes on as if
// that step had nothing to do.

// The window's own steps around the parcel panel.
class EditorWindowSteps {
public:
    virtual ~EditorWindowSteps() = default;
    // Fills the contour tabs of the parcel panel from the current records.
    virtual void FillContourTabs() {}
    // The double click of the pictures (VlmImageDblClick): the object under
    // the current hit in its card or editor.
    virtual void VlmImageDblClick() {}
};

// The steps of the composed picture.
class PictureSteps {
public:
    virtual ~PictureSteps() = default;
    // The layers of the picture composition, run before its closing steps.
    virtual void ComposePicture() {}
    // Marks the vertices of the object, the vertex given as the current one;
    // (-1, -1) clears the marks.
    virtual void DrawVertexMarkers(int /*object*/, int /*vertex*/) {}
};

// The raster pictures of the picture notes and their cache.
class PictureNoteService {
public:
    virtual ~PictureNoteService() = default;
    // Reads the picture file of the note object into the cache.
    virtual void LoadPicture(int /*object*/) {}
    // Places a note object without control points over its picture's pixels.
    virtual void PlacePictureDefault(int /*object*/) {}
    // Fits the note object's extent to its control points; false when
    // nothing changed.
    virtual bool FitPicture(int /*object*/) { return false; }
    // Forgets the pictures read for the picture notes, so that the next
    // load reads their files afresh.
    virtual void ReleasePictures() {}
    // Pixel size of a picture note's entry in the picture cache; nothing
    // when it is not known.
    virtual std::optional<QSize> PictureSize(int /*object*/) const { return std::nullopt; }
};

// The calculation table's steps that the editor's tools run.
class CalcTableService {
public:
    virtual ~CalcTableService() = default;
    // The table's overlay ("Прорисовка просчитаных координат").
    virtual void RedrawTableOverlay() {}
    // The construction tool's pick at (easting, northing) with the hit
    // under it.
    virtual void ConstructionPick(double /*E*/, double /*N*/, const VlmTypes::TSelObjectItem& /*hit*/) {}
};

// The cards a paste, a drawn contour or a label opens on its row.
class NewRowCards {
public:
    enum Card { TNewAgro, TNewPlan, TNewPoints, TNewServitut, TNewLimination };
    virtual ~NewRowCards() = default;
    // Whether the card opens at all; a command that needs it stays off
    // otherwise.
    virtual bool Opens(Card /*card*/) const { return false; }
    // The card on the row of that key, with its Hint. The point card opens
    // on the current contour's point of that key, put into editing first,
    // modally with the hint; nothing when the point is not among the
    // contour's.
    virtual void Open(Card /*card*/, int /*key*/, const QString& /*Hint*/) {}
};

// Where the model reaches one service: the part of the window that installed
// itself, else a service that does nothing.
template <class Service> class ServiceSlot {
public:
    Service* operator->() const { return Current; }
    Service& operator*() const { return *Current; }
    // Whether a part of the window installed itself.
    bool Installed() const { return Current != &None; }
    void Install(Service& service) { Current = &service; }
    // Back to nothing, when the service is still the installed one.
    void Release(const Service& service) {
        if (Current == &service)
            Current = &None;
    }

private:
    static inline Service None{};
    Service* Current = &None;
};
