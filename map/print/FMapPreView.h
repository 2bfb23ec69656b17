#pragma once
#include "map/print/MapPrintWindowUi.h"

class DrawingDocument;
class PictureComposer;

// The map print preview of the drawing editor: the composed parcel
// drawing laid out on sheets at the editor's scale, turned by the angle in
// RotateEdit, and printed through the shared tiled report, directly, or
// through the template "Карта.frf". Shown modally by the editor's map print
// command, which keeps the print mode raised meanwhile.
class TMapPreView : public MapPrintWindow {
public:
    TMapPreView(DrawingDocument& doc, PictureComposer& composer, QWidget* parent = nullptr);

    DrawingDocument& Doc;
    PictureComposer& Composer;

    QAction *nViewReport = nullptr, *nFastReport = nullptr, *nHelp = nullptr, *TBPick = nullptr;
    QLineEdit* RotateEdit = nullptr;
    QToolButton *sbRotateUp = nullptr, *sbRotateDn = nullptr;
    QToolButton* tbPageOutWhite = nullptr;

    static QString PaperSizeName(int code);
    // The show steps ("Печать карты" read), modal, then the close steps
    // (written back), also when it fails.
    void Execute();
    void FormShow();
    void FormClose();
    // The four margin edits into the report, then the refresh.
    void ApplyMargins();
    void MarginEntered(QLineEdit*) override { ApplyMargins(); }
    void N17Click() override;
    // "Печать": every sheet of the picture, without frames, marks or masks,
    // after the print dialog; the dialog's page range does not limit it.
    void PrintDirect();
    // "Просмотр в FastReport": the sheets of this layout as "dm1.TTemp" for
    // the template "Карта.frf".
    void nViewReportClick();

protected:
    void FillReport() override;
    QString ScaleText() const override;
    void ScaleMenuClick(int index, int denominator) override;
    void PickDrag(QPoint delta) override;
    bool PickTool() const override;
};

namespace MapPreViewWindow {
// The preview on the editor's document, made on first use and kept; shown
// modally.
void Show(DrawingDocument& doc, PictureComposer& composer);
TMapPreView* Instance();
void Reset();
} // namespace MapPreViewWindow
