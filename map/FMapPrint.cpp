/*
 * Shows a print preview of a map document and hands its picture to the tiled report. One window is
 * kept for the current document: Show() replaces it when another document comes, and Execute()
 * prepares the layout before each modal run.
 */
#include "map/FMapPrint.h"

#include "common/VlmFunctionsText.h"
#include "map/document/MapDocument.h"
#include "map/plotvue/MapReport.h"
#include "map/print/PMap.h"
#include "platform/VlmError.h"
#include "platform/dialogs/ModalRunnerUi.h"
#include "platform/picture/VectorPicture.h"

#include <QAction>
#include <QPointer>
#include <QToolButton>

namespace {
QPointer<TMapPrint> g_print;
}

TMapPrint::TMapPrint(MapDocument& doc, QWidget* parent) : MapPrintWindow(parent), Doc(doc) {
    setObjectName(QStringLiteral("MapPrint"));
    setWindowTitle(QStringLiteral("Карта (предварительный просмотр печати)"));
    Layout.ImageWidth = 3000;
    Layout.ImageHeight = 2000;
    N17->setEnabled(false);
}

void TMapPrint::FillReport() {
    TiledMapReport& r = Report;
    if (!Doc.MainPicture())
        throw VlmError(QStringLiteral("Карта ещё не нарисована: печатать нечего"));
    const std::shared_ptr<VectorPicture> picture = MapReport::ViewPicture(Doc);
    r.Picture = picture;
    // The centre's y is negative: a picture 400 by 300 gives (200, -150).
    r.PictureCentre = QPointF(picture->width() / 2.0, -picture->height() / 2.0);
    r.Denominator = Doc.Denominator();
    r.SingleSheet = true;
    r.Angle = 0;
    r.PageArrow = tbPageArrow->isChecked();
    r.PageBorder = tbPageBorder->isChecked();
    r.PageOutWhite = true;
}

QString TMapPrint::ScaleText() const {
    return QStringLiteral("1:") + QString::number(VlmFunctions::RoundHalfEven(Doc.Denominator()));
}

void TMapPrint::ScaleMenuClick(int, int denominator) {
    // The layout has no scale of its own, so this rescales the document itself.
    Doc.ZoomByFactor(0, denominator);
}

void TMapPrint::Execute() {
    // Each showing starts again from this zoom; the layout is drawn once before FitZoom() and
    // again with the zoom it sets.
    Layout.Zoom = 0.5;
    ShowPageSettings();
    DrawLayout();
    FitZoom(0);
    DrawLayout();
    Modal::exec(this);
}

namespace MapPrintWindows {

void Show(MapDocument& doc) {
    // The reference Doc cannot be rebound, so another document needs a new window. Deleting the
    // old one clears the QPointer, and the next test then creates it.
    if (g_print && &g_print->Doc != &doc)
        delete g_print;
    if (!g_print)
        g_print = new TMapPrint(doc);
    g_print->Execute();
}

TMapPrint* Instance() {
    return g_print;
}

void Reset() {
    delete g_print;
}

} // namespace MapPrintWindows
