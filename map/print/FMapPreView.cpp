/*
 * Runs the map print preview: a modal window that lays a drawing's composed picture out on sheets,
 * lets the user set scale, angle, margins and marks, and then prints directly or through a report
 * template. Each opening loads the margins and toggles from the settings file, draws and fits the
 * page, and writes them back once the window closes. Both output paths first copy the drawing's
 * current state into the shared Report and then build its sheets. One window is kept between
 * openings and replaced when the drawing or the composer changes.
 */
#include "map/print/FMapPreView.h"

#include "common/VlmFunctionsText.h"
#include "drawing/DrawingDocument.h"
#include "drawing/PictureCompose.h"
#include "map/print/PMap.h"
#include "map/print/PMapSettingsUi.h"
#include "platform/dialogs/ModalRunnerUi.h"
#include "platform/report/ReportEngine.h"
#include "platform/system/IniFile.h"
#include "shell/Help.h"
#include "shell/ReportRunner.h"
#include "shell/ReportTemplates.h"
#include "shell/ReportTemplatesUi.h"
#include "shell/Settings.h"
#include "shell/StartData.h"

#include <QAction>
#include <QActionGroup>
#include <QDir>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <QPrintDialog>
#include <QScreen>
#include <QToolBar>
#include <QToolButton>

#include <algorithm>

namespace {
// The section and key texts under which FormShow reads and FormClose writes. Changing one makes
// values already saved under it unreachable, so the default applies again.
const QString kSection = QStringLiteral("Печать карты");
const QString kLeft = QStringLiteral("Отступ слева");
const QString kRight = QStringLiteral("Отступ справа");
const QString kTop = QStringLiteral("Отступ сверху");
const QString kBottom = QStringLiteral("Отступ снизу");
const QString kArrow = QStringLiteral("Метки на карте");
const QString kBorder = QStringLiteral("Рамка карты");
const QString kNumber = QStringLiteral("Номера страниц");
const QString kOutWhite = QStringLiteral("Рисунок за пределами отступов");

double lenient(const QLineEdit* e, double def) {
    return double(VlmFunctions::StrToFloatLenient(e->text(), def));
}

// A QPointer turns null when the window is destroyed, which the tests in Show rely on after a
// delete.
QPointer<TMapPreView> g_preview;
} // namespace

// Doc and Composer are held by reference, so both must outlive the window.
TMapPreView::TMapPreView(DrawingDocument& doc, PictureComposer& composer, QWidget* parent)
    : MapPrintWindow(parent), Doc(doc), Composer(composer) {
    setObjectName(QStringLiteral("MapPreView"));
    setWindowTitle(QStringLiteral("Velmora (Map Print PreView)"));
    setWindowState(windowState() | Qt::WindowMaximized);
    // The picture area: twice the screen each way, within a bitmap of a
    // size every redraw can afford.
    if (const QScreen* s = QGuiApplication::primaryScreen()) {
        // Each side is capped on its own: a screen 1920 wide gives 3840, one 2560 wide gives 4096
        // instead of 5120.
        Layout.ImageWidth = std::min(4096, 2 * s->size().width());
        Layout.ImageHeight = std::min(4096, 2 * s->size().height());
    }

    nViewReport =
        action("nViewReport", QStringLiteral("Просмотр в FastReport"), [this] { nViewReportClick(); });
    nFastReport = action("nFastReport", QStringLiteral("Печать"), [this] { PrintDirect(); });
    PrintMenu->addActions({nViewReport, nFastReport});
    // Only the report item is tied to a template file; direct printing does not use one.
    ReportTemplates::MarkMenu(PrintMenu, {nViewReport},
                              [](QAction*) { return QStringList{QStringLiteral("Карта.frf")}; });
    nHelp = action(
        "nHelp", QStringLiteral("?"), [] { Help::ShowTopic(QStringLiteral("MapPreView")); }, Qt::Key_F1);
    if (auto* bar = qobject_cast<QMenuBar*>(layout()->menuBar()))
        bar->addAction(nHelp);

    TBPick = new QAction(QStringLiteral("Перемещение изображения"), this);
    TBPick->setObjectName(QStringLiteral("TBPick"));
    TBPick->setToolTip(TBPick->text());
    TBPick->setCheckable(true);
    ToolGroup->addAction(TBPick);
    Tools->insertAction(N19, TBPick);
    connect(TBPick, &QAction::triggered, this, [this] { MapImage->setCursor(Qt::PointingHandCursor); });

    RotateEdit = new QLineEdit(QStringLiteral("0"), Panel);
    RotateEdit->setObjectName(QStringLiteral("RotateEdit"));
    RotateEdit->setFixedWidth(50);
    sbRotateUp = new QToolButton(Panel);
    sbRotateUp->setObjectName(QStringLiteral("sbRotateUp"));
    sbRotateUp->setText(QStringLiteral("▴"));
    sbRotateDn = new QToolButton(Panel);
    sbRotateDn->setObjectName(QStringLiteral("sbRotateDn"));
    sbRotateDn->setText(QStringLiteral("▾"));
    ToggleRow->insertWidget(0, RotateEdit);
    ToggleRow->insertWidget(1, new QLabel(QStringLiteral("°"), Panel));
    ToggleRow->insertWidget(2, sbRotateUp);
    ToggleRow->insertWidget(3, sbRotateDn);
    // Only the text is changed here. The redraw comes from textChanged, so a step that leaves the
    // text as it was draws nothing.
    auto step = [this](bool up) {
        const double angle = double(VlmFunctions::StrToFloatLenient(RotateEdit->text(), 0));
        RotateEdit->setText(VlmFunctions::FloatToStrLocale(MapPrintZoom::RotateStep(angle, up)));
    };
    connect(sbRotateUp, &QToolButton::clicked, this, [step] { step(true); });
    connect(sbRotateDn, &QToolButton::clicked, this, [step] { step(false); });
    connect(RotateEdit, &QLineEdit::textChanged, this, [this] { guarded([this] { DrawLayout(); }); });
    tbPageOutWhite =
        toggle("tbPageOutWhite", QStringLiteral("Скрыть изображение за пределами отступов"), true);
    // clicked is emitted for the user's clicks but not for setChecked, so loading the saved
    // toggles in FormShow does not start a redraw for each button.
    for (QToolButton* b : {tbPageArrow, tbPageBorder, tbPageNumber})
        connect(b, &QToolButton::clicked, this, [this] { guarded([this] { DrawLayout(); }); });
}

QString TMapPreView::PaperSizeName(int code) {
    return MapPageSettings::PaperSizeName(code);
}

// Takes a snapshot of the drawing, scale, angle and toggles, so it has to run again before each
// BuildSheets. Report.Page is left alone: margins get there through ApplyMargins, FormShow or the
// settings dialog.
void TMapPreView::FillReport() {
    TiledMapReport& r = Report;
    r.Picture = Composer.Picture;
    const auto& centre = Doc.Model.Center;
    // The same centre is handed over twice, here in the picture's coordinates and below as CentreE
    // and CentreN, which ties the picture to the map.
    r.PictureCentre = QPointF(Doc.WorldToMetafile(centre[0], centre[1]));
    // A scale text that is not a number gives 0.
    r.Denominator = StartData().CurrentScale.toDouble();
    r.MinE = Doc.Model.Min[0];
    r.MinN = Doc.Model.Min[1];
    r.MaxE = Doc.Model.Max[0];
    r.MaxN = Doc.Model.Max[1];
    r.CentreE = centre[0];
    r.CentreN = centre[1];
    r.Angle = lenient(RotateEdit, 0);
    r.PageArrow = tbPageArrow->isChecked();
    r.PageBorder = tbPageBorder->isChecked();
    r.PageOutWhite = tbPageOutWhite->isChecked();
    r.SingleSheet = false;
}

QString TMapPreView::ScaleText() const {
    return QStringLiteral("1:") + StartData().CurrentScale;
}

void TMapPreView::ScaleMenuClick(int index, int) {
    Doc.SetScaleIndex(index, 1);
}

bool TMapPreView::PickTool() const {
    return TBPick->isChecked();
}

void TMapPreView::PickDrag(QPoint delta) {
    // These values are the divisors below; a drag before they are set is ignored.
    if (Doc.AspectX <= 0 || Doc.AspectY <= 0 || Layout.Zoom <= 0)
        return;
    // The drag on paper, turned back to the drawing's own axes, moves the
    // editor's centre the other way: the drawing follows the hand.
    QPointF v(delta.x() * Layout.UnitsPerPixelX / Layout.Zoom,
              delta.y() * Layout.UnitsPerPixelY / Layout.Zoom);
    // With an angle of 90, a paper vector of (10, 0) becomes (0, -10) on the drawing's axes.
    const double angle = lenient(RotateEdit, 0);
    if (angle != 0)
        v = QTransform().rotate(-angle).map(v);
    const QPointF w = Doc.ScreenToWorld((Doc.WmfWidth / 2 + v.x()) / Doc.AspectX,
                                        (Doc.WmfHeight / 2 + v.y()) / Doc.AspectY);
    Doc.SetViewCentre(true, w.x(), w.y());
    refresh();
    MapImage->setCursor(Qt::PointingHandCursor);
}

// Moves the edits' text into Report.Page, the copy that FormClose saves and the report template
// path uses.
void TMapPreView::ApplyMargins() {
    MapPageSettings& page = Report.Page;
    page.LeftMargin = lenient(leftEdit, 15);
    page.TopMargin = lenient(topEdit, 15);
    page.RightMargin = lenient(rightEdit, 15);
    page.BottomMargin = lenient(bottomEdit, 15);
    refresh();
}

void TMapPreView::N17Click() {
    try {
        PMapSettings::ShowReportSettings(Report.Page, this);
    } catch (...) {
        // The dialog works on Report.Page itself and may have changed part of it before failing,
        // so the view is refreshed before the error goes on.
        refresh();
        throw;
    }
    refresh();
}

void TMapPreView::FormShow() {
    // The window is reused, so the zoom left from the last showing is reset before the first draw.
    Layout.Zoom = 0.5;
    IniFile& ini = Settings::File();
    MapPageSettings& page = Report.Page;
    page.LeftMargin = ini.ReadFloat(kSection, kLeft, 15);
    page.RightMargin = ini.ReadFloat(kSection, kRight, 15);
    page.TopMargin = ini.ReadFloat(kSection, kTop, 15);
    page.BottomMargin = ini.ReadFloat(kSection, kBottom, 15);
    tbPageArrow->setChecked(ini.ReadBool(kSection, kArrow, false));
    tbPageBorder->setChecked(ini.ReadBool(kSection, kBorder, false));
    tbPageNumber->setChecked(ini.ReadBool(kSection, kNumber, false));
    tbPageOutWhite->setChecked(ini.ReadBool(kSection, kOutWhite, true));
    ShowPageSettings();
    DrawLayout();
    FitZoom(0);
    // Drawn again because FitZoom comes after the first draw.
    DrawLayout();
    FitWhenShown();
}

void TMapPreView::FormClose() {
    IniFile& ini = Settings::File();
    // Lives to the end of the function, so it spans all the writes below.
    IniFile::Batch batch(ini);
    // Margins come from Report.Page, not from the edits: text typed but not applied is not saved.
    const MapPageSettings& page = Report.Page;
    ini.WriteFloat(kSection, kLeft, page.LeftMargin);
    ini.WriteFloat(kSection, kRight, page.RightMargin);
    ini.WriteFloat(kSection, kTop, page.TopMargin);
    ini.WriteFloat(kSection, kBottom, page.BottomMargin);
    ini.WriteBool(kSection, kArrow, tbPageArrow->isChecked());
    ini.WriteBool(kSection, kBorder, tbPageBorder->isChecked());
    ini.WriteBool(kSection, kNumber, tbPageNumber->isChecked());
    ini.WriteBool(kSection, kOutWhite, tbPageOutWhite->isChecked());
}

void TMapPreView::Execute() {
    // Declared before FormShow so that the settings are written on every way out, exceptions
    // included. FormClose goes through guarded because an exception leaving a destructor would end
    // the program. The window must still exist when the modal loop returns.
    struct Close {
        TMapPreView* w;
        ~Close() {
            guarded([this] { w->FormClose(); });
        }
    } close{this};
    FormShow();
    Modal::exec(this);
}

void TMapPreView::PrintDirect() {
    FillReport();
    // The sheet as the edits give it.
    TiledMapReport direct = Report;
    // Edits not yet applied count for this print, while Report.Page keeps its values because
    // direct is a copy.
    direct.Page.Width = lenient(hEdit, 210);
    direct.Page.Length = lenient(vEdit, 297);
    direct.Page.LeftMargin = lenient(leftEdit, 15);
    direct.Page.TopMargin = lenient(topEdit, 15);
    direct.Page.RightMargin = lenient(rightEdit, 15);
    direct.Page.BottomMargin = lenient(bottomEdit, 15);
    direct.BuildSheets();
    // Keeps the page range valid when no sheet was built: 0 sheets give 1 to 1, 6 give 1 to 6.
    const int sheets = std::max(1, int(direct.Sheets.size()));
    // Printer outlives this call, so the copies and range chosen last time are reset before the
    // dialog opens.
    Printer.setCopyCount(1);
    Printer.setFromTo(1, sheets);
    QPrintDialog dialog(&Printer, this);
    dialog.setObjectName(QStringLiteral("PrintDialog"));
    // setOptions replaces the whole set, so options not named here, such as collating, are
    // switched off.
    dialog.setOptions(QAbstractPrintDialog::PrintPageRange | QAbstractPrintDialog::PrintToFile);
    dialog.setMinMax(1, sheets);
    if (Modal::exec(&dialog) != QDialog::Accepted)
        return;
    // An aborted print stops after the sheet being printed.
    direct.PrintSheets(Printer, false, [this] { return Printer.printerState() == QPrinter::Aborted; });
}

void TMapPreView::nViewReportClick() {
    FillReport();
    // Must come before SheetTable and PrintDenominator are read for the template.
    Report.BuildSheets();
    TReportRunner& runner = ReportRunner();
    const QString table = QStringLiteral("dm1.TTemp");
    runner.frReport().setDataSource(table, Report.SheetTable());
    // Removes the table from the shared runner when the function ends, also when the template run
    // throws.
    struct Drop {
        TReportRunner& runner;
        QString name;
        ~Drop() { runner.frReport().removeDataSource(name); }
    } drop{runner, table};
    runner.RunReportTemplate(ReportTemplates::Path(QStringLiteral("Карта.frf")), true,
                             {{QStringLiteral("Scale"), Report.PrintDenominator}});
}

namespace MapPreViewWindow {

void Show(DrawingDocument& doc, PictureComposer& composer) {
    // References cannot be pointed at other objects, so another document or composer needs a new
    // window. The same pair reuses the old one, with the angle text that FormShow does not reset.
    if (g_preview && (&g_preview->Doc != &doc || &g_preview->Composer != &composer))
        delete g_preview;
    if (!g_preview)
        g_preview = new TMapPreView(doc, composer);
    g_preview->Execute();
}

// Null before the first Show and after Reset.
TMapPreView* Instance() {
    return g_preview;
}

// The window has no parent to delete it, so this must run before its document or composer goes
// away. Calling it with no window does nothing.
void Reset() {
    delete g_preview;
}

} // namespace MapPreViewWindow
