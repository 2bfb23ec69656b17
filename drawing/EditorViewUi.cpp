// The editor's view: the picture controls in their scroll box and the
// picture commands export and scale calibration.
#include "drawing/EditorViewUi.h"

#include "drawing/DrawingDocument.h"
#include "drawing/PictureCalibration.h"
#include "drawing/PictureCompose.h"
#include "drawing/PictureExport.h"
#include "drawing/PictureOverlays.h"
#include "platform/dialogs/CommandGuard.h"
#include "platform/dialogs/ModalRunnerUi.h"
#include "platform/dialogs/Prompt.h"
#include "register/Summaries.h"

#include <QAction>
#include <QFileDialog>
#include <QPainter>
#include <QScrollArea>
#include <QVBoxLayout>

PictureImage::PictureImage(bool opaque, QWidget* parent) : QWidget(parent), m_opaque(opaque) {
    setAttribute(Qt::WA_OpaquePaintEvent, opaque);
    setAttribute(Qt::WA_NoSystemBackground, !opaque);
}

void PictureImage::setPicture(std::shared_ptr<const VectorPicture> picture) {
    m_picture = std::move(picture);
    update();
}

void PictureImage::paintEvent(QPaintEvent*) {
    QPainter p(this);
    if (m_opaque)
        p.fillRect(rect(), Qt::white);
    if (!m_picture || m_picture->width() <= 0 || m_picture->height() <= 0)
        return;
    // Lines as a device context draws them on the screen: not smoothed.
    p.setRenderHint(QPainter::Antialiasing, false);
    p.setRenderHint(QPainter::TextAntialiasing, true);
    // Device points at pixel centres, so that a line at x covers the column
    // x however the arithmetic of the transforms rounds it.
    const QTransform toWidget(double(width()) / m_picture->width(), 0, 0,
                              -double(height()) / m_picture->height(), 0.5, 0.5);
    const double dpi = logicalDpiY();
    for (const PictureRecord& r : m_picture->records()) {
        // A pen of one unit or less is one device pixel wide however the
        // picture is stretched, as on the screen.
        if (r.kind == PictureRecord::Polyline && r.pen.width <= 1 && r.pen.mode == Gdi::R2_COPYPEN &&
            (r.pen.style == Gdi::PS_SOLID || r.pen.style == Gdi::PS_INSIDEFRAME)) {
            p.setTransform(r.toPicture * toWidget);
            p.setPen(QPen(r.pen.color, 0));
            p.drawPolyline(r.points);
            continue;
        }
        VectorPicture::playRecord(p, r, toWidget, dpi, m_picture->referenceDpi());
    }
}

EditorView::EditorView(DrawingDocument& doc, PictureComposer& composer, PictureOverlays* overlays,
                       QWidget* parent)
    : QWidget(parent), Doc(doc), Composer(composer), Overlays(overlays) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    ScrollBox1 = new QScrollArea(this);
    ScrollBox1->setObjectName(QStringLiteral("ScrollBox1"));
    // No frame: the view's pixels are the picture's from (0, 0).
    ScrollBox1->setFrameShape(QFrame::NoFrame);
    ScrollBox1->setWidgetResizable(false);
    layout->addWidget(ScrollBox1);
    auto* panel = new QWidget;
    VlmImage = new PictureImage(true, panel);
    VlmImage->setObjectName(QStringLiteral("VlmImage"));
    OBJImage = new PictureImage(false, panel);
    OBJImage->setObjectName(QStringLiteral("OBJImage"));
    ScrollBox1->setWidget(panel);

    NExportImage = new QAction(QStringLiteral("Экспорт"), this);
    NExportImage->setObjectName(QStringLiteral("NExportImage"));
    connect(NExportImage, &QAction::triggered, this, [this] { NExportImageClick(); });
    nAutoCorectKof =
        new QAction(QStringLiteral("Автоматическое определение коэффициентов масштабирования"), this);
    nAutoCorectKof->setObjectName(QStringLiteral("nAutoCorectKof"));
    connect(nAutoCorectKof, &QAction::triggered, this,
            [this] { CommandGuard::run([this] { nAutoCorectKofClick(); }); });
    addAction(NExportImage);
    addAction(nAutoCorectKof);

    SetImageSize(Doc.Host.VlmImageWidth, Doc.Host.VlmImageHeight);
}

void EditorView::SetImageSize(int width, int height) {
    EditorHost& h = Doc.Host;
    h.VlmImageWidth = h.OBJImageWidth = width;
    h.VlmImageHeight = h.OBJImageHeight = height;
    const QSize size(std::max(0, width), std::max(0, height));
    ScrollBox1->widget()->resize(size);
    VlmImage->setGeometry(QRect(QPoint(0, 0), size));
    OBJImage->setGeometry(QRect(QPoint(0, 0), size));
}

void EditorView::ShowComposedPicture() {
    VlmImage->setPicture(PictureExport::ShownPicture(Composer));
    OBJImage->setPicture(Overlays ? Overlays->OBJImage : nullptr);
}

void EditorView::SpeedButton1Click() {
    Doc.ComposeParcelPicture();
    ShowComposedPicture();
}

void EditorView::ExportPicture(const QString& FileName) {
    PictureExport::ExportPicture(VlmImage->picture(), FileName);
}

void EditorView::NExportImageClick() {
    QFileDialog dialog(this, QStringLiteral("Экспорт"));
    dialog.setObjectName(QStringLiteral("ExportImageDialog"));
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setNameFilters({QStringLiteral("Все форматы (*.svg *.bmp *.jpg)"),
                           QStringLiteral("Scalable Vector Graphics (*.svg)"),
                           QStringLiteral("BitMap Files (*.bmp)"), QStringLiteral("Jpeg Files (*.jpg)")});
    if (Modal::exec(&dialog) != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return;
    const QString name = dialog.selectedFiles().constFirst();
    CommandGuard::run([this, &name] {
        ComposePictureFor(Doc, true);
        ShowComposedPicture();
        Prompt::information(Summaries::FileWritten(PictureExport::ExportPicture(VlmImage->picture(), name)));
    });
}

void EditorView::nAutoCorectKofClick() {
    // 1. Both coefficients "1", in memory until the end.
    PictureCalibration::SetCoefficients(QStringLiteral("1"), QStringLiteral("1"));
    // 2 to 4. The test page, written where the composition writes and shown
    // as a composed picture is.
    const double dpi = VectorPicture::screenDpi();
    const auto page =
        PictureCalibration::TestPage(dpi, Doc.PictureSide * Doc.LineFactor, PictureCalibration::Vertical(),
                                     PictureCalibration::Horizontal());
    PictureExport::WriteSvg(*page, PictureComposer::TmpFileName());
    VlmImage->setPicture(page);
    // 5. The control's centre in the overlay.
    OBJImage->setPicture(PictureCalibration::CentreCross(VlmImage->width(), VlmImage->height(), dpi));
    // 6. The photograph.
    // In the view's own pixels on a screen of several device pixels each,
    // picked, not blended.
    QImage photo = ScrollBox1->grab().toImage();
    if (photo.devicePixelRatio() != 1)
        photo = photo.scaled(ScrollBox1->size(), Qt::IgnoreAspectRatio, Qt::FastTransformation);
    // 7 and 8.
    const PictureCalibration::Scan s =
        PictureCalibration::ScanPhotograph(photo, VlmImage->width(), VlmImage->height());
    const double kx = PictureCalibration::Coefficient(s.Xr, s.Xy);
    const double ky = PictureCalibration::Coefficient(s.Yr, s.Yy);
    // 9.
    PictureCalibration::SetCoefficients(PictureCalibration::CoefficientText(kx),
                                        PictureCalibration::CoefficientText(ky));
    PictureCalibration::SaveCoefficients();
    // 10.
    SpeedButton1Click();
}
