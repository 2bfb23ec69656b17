#pragma once
#include "platform/picture/VectorPicture.h"

#include <QWidget>

#include <memory>

class DrawingDocument;
class PictureComposer;
class PictureOverlays;
class QAction;
class QScrollArea;

// A picture control: shows a picture stretched over the whole control, as
// the screen draws it (lines without smoothing, one device pixel wide at the
// thinnest). Opaque controls paint a white page first; a transparent one
// lays its picture over what lies beneath.
class PictureImage : public QWidget {
public:
    PictureImage(bool opaque, QWidget* parent);
    void setPicture(std::shared_ptr<const VectorPicture> picture);
    std::shared_ptr<const VectorPicture> picture() const { return m_picture; }

protected:
    void paintEvent(QPaintEvent*) override;

private:
    bool m_opaque;
    std::shared_ptr<const VectorPicture> m_picture;
};

// The view of the parcel drawing editor: the scroll box ScrollBox1 holding
// the picture control VlmImage and, above it, the overlay OBJImage; with the
// editor's picture commands "Экспорт" (NExportImage) and the automatic
// scale-coefficient calibration (nAutoCorectKof), which the editor's menu
// "Рисунок" shows. The picture's size is the editor's (its host's
// VlmImageWidth and VlmImageHeight).
class EditorView : public QWidget {
public:
    EditorView(DrawingDocument& doc, PictureComposer& composer, PictureOverlays* overlays = nullptr,
               QWidget* parent = nullptr);

    DrawingDocument& Doc;
    PictureComposer& Composer;
    PictureOverlays* Overlays;

    QScrollArea* ScrollBox1 = nullptr;
    PictureImage* VlmImage = nullptr;
    PictureImage* OBJImage = nullptr;
    QAction* NExportImage = nullptr;
    QAction* nAutoCorectKof = nullptr;

    // Sizes both picture controls and the host's record of them.
    void SetImageSize(int width, int height);
    // The composition, then its picture and overlay into the controls.
    void SpeedButton1Click();
    // The picture the composition left: the composed one or the blank page.
    void ShowComposedPicture();

    // Asks for a file name, recomposes in print mode and exports.
    void NExportImageClick();
    // Writes the picture VlmImage shows to the file.
    void ExportPicture(const QString& FileName);
    // Measures the scale coefficients on this display, saves them and
    // recomposes.
    void nAutoCorectKofClick();
};
