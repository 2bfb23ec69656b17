/*
 * Builds the common map print window and keeps its controls, the report's page settings, the
 * printer and the drawn layout in step. A command changes the page, the printer or the zoom and
 * then redraws; refresh also rewrites the edits from the page. DrawLayout calls FillReport, which
 * a derived window overrides to supply the report's inputs, lets Layout draw the sheets and shows
 * the result in MapImage. Mouse and wheel events reach the window through eventFilter, which turns
 * them into zooming, scrolling or a drag handed to PickDrag. Menu, button and edit commands run
 * through guarded.
 */
#include "map/print/MapPrintWindowUi.h"

#include "common/VlmFunctionsText.h"
#include "drawing/DrawingDocument.h"
#include "map/print/PMap.h"
#include "platform/dialogs/CommandGuard.h"
#include "platform/dialogs/ModalRunnerUi.h"
#include "platform/picture/VectorPicture.h"
#include "platform/report/ReportPreviewUi.h"

#include <QAction>
#include <QActionGroup>
#include <QGridLayout>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QMouseEvent>
#include <QPainter>
#include <QPixmap>
#include <QPrintDialog>
#include <QScrollArea>
#include <QScrollBar>
#include <QStatusBar>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>
#include <QWheelEvent>

namespace {
QLineEdit* edit(QWidget* parent, const char* name, const QString& text, int width = 70) {
    auto* e = new QLineEdit(text, parent);
    e->setObjectName(QLatin1String(name));
    e->setFixedWidth(width);
    return e;
}

// A box with the button beside it that opens its menu under the mouse.
QToolButton* menuButton(QWidget* parent, const char* name, QMenu* menu) {
    auto* b = new QToolButton(parent);
    b->setObjectName(QLatin1String(name));
    b->setText(QStringLiteral("▾"));
    QObject::connect(b, &QToolButton::clicked, parent, [menu] { menu->popup(QCursor::pos()); });
    return b;
}
} // namespace

// Only builds the controls and draws nothing: the first layout needs FillReport, and a virtual
// call from here would not reach the derived window's override.
MapPrintWindow::MapPrintWindow(QWidget* parent) : QDialog(parent), Report(PrnMap()) {
    setModal(true);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    auto* bar = new QMenuBar(this);
    outer->setMenuBar(bar);

    QMenu* view = bar->addMenu(QStringLiteral("Вид"));
    SpeedButton4 = action("SpeedButton4", QStringLiteral("Формирование рисунка"), [this] { refresh(); });
    N10 = action(
        "N10", QStringLiteral("Увеличение рисунка"), [this] { SetZoom(Layout.Zoom * 2); }, Qt::Key_F4);
    N9 = action(
        "N9", QStringLiteral("Уменьшение рисунка"), [this] { SetZoom(Layout.Zoom / 2); }, Qt::Key_F3);
    N3 = action(
        "N3", QStringLiteral("Просмотр всех объектов"),
        [this] {
            FitZoom(0);
            DrawLayout();
        },
        Qt::Key_F5);
    ToolButton2 = action("ToolButton2", QStringLiteral("Просмотр по ширине"), [this] {
        FitZoom(1);
        DrawLayout();
    });
    ToolButton3 = action("ToolButton3", QStringLiteral("Просмотр по высоте"), [this] {
        FitZoom(2);
        DrawLayout();
    });
    N10->setToolTip(QStringLiteral("Увеличение"));
    N9->setToolTip(QStringLiteral("Уменьшение"));
    view->addActions({SpeedButton4, N10, N9, N3});

    PrintMenu = bar->addMenu(QStringLiteral("Печать"));
    N16 = action("N16", QStringLiteral("Параметры печати"), [this] { N16Click(); });
    N17 = action("N17", QStringLiteral("Параметры страницы"), [this] { N17Click(); });
    N19 = action("N19", QStringLiteral("Предварительный просмотр"), [this] { N19Click(); });
    N19->setToolTip(QStringLiteral("Предварительный просмотр листов"));
    N20 = action("N20", QStringLiteral("Печать рисунка"), [this] { N20Click(); });
    N20->setToolTip(QStringLiteral("Печать карты"));
    PrintMenu->addActions({N16, N17, N19, N20});

    Tools = new QToolBar(this);
    Tools->setObjectName(QStringLiteral("ToolBar1"));
    outer->addWidget(Tools);
    Tools->addActions({N10, N9, N3, ToolButton2, ToolButton3});
    Tools->addSeparator();
    ToolGroup = new QActionGroup(this);
    auto tool = [this](const char* name, const QString& hint, Qt::CursorShape cursor) {
        auto* a = new QAction(hint, this);
        a->setObjectName(QLatin1String(name));
        a->setToolTip(hint);
        a->setCheckable(true);
        ToolGroup->addAction(a);
        Tools->addAction(a);
        connect(a, &QAction::triggered, this, [this, cursor] { MapImage->setCursor(cursor); });
        return a;
    };
    TBZoom = tool("TBZoom", QStringLiteral("Масштабирование"), Qt::CrossCursor);
    TBMove = tool("TBMove", QStringLiteral("Смещение"), Qt::OpenHandCursor);
    // setChecked does not emit triggered, so the cursor handler does not run here, where MapImage
    // has yet to be created.
    TBMove->setChecked(true);
    Tools->addSeparator();
    Tools->addActions({N19, N20});

    // The panel of page controls; it scrolls sideways on a narrow screen.
    Panel = new QWidget;
    auto* grid = new QGridLayout(Panel);
    PanelScroll = new QScrollArea(this);
    PanelScroll->setObjectName(QStringLiteral("PanelScroll"));
    PanelScroll->setFrameShape(QFrame::NoFrame);
    PanelScroll->setWidgetResizable(true);
    PanelScroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    PanelScroll->setWidget(Panel);
    outer->addWidget(PanelScroll);
    pMenuSelScale = new QMenu(this);
    pMenuSelScale->setObjectName(QStringLiteral("pMenuSelScale"));
    // These captions are also the keys that MapPrintZoom::ZoomItem compares, so a caption changed
    // or added here has to be changed there too.
    for (const char* c : {"по окну", "по ширине", "по высоте", "10%", "20%", "30%", "40%", "50%", "75%",
                          "100%", "200%", "400%"}) {
        const QString caption = QString::fromUtf8(c);
        pMenuSelScale->addAction(caption, this,
                                 [this, caption] { guarded([&] { ZoomMenuClick(caption); }); });
    }
    PMenuScale = new QMenu(this);
    PMenuScale->setObjectName(QStringLiteral("PMenuScale"));
    for (int index = 0; index <= 28; ++index) {
        const int d = DrawingDocument::ScaleDenominator(index);
        QAction* a = PMenuScale->addAction(QStringLiteral("1:%1").arg(d));
        a->setToolTip(QString::number(index));
        connect(a, &QAction::triggered, this, [this, index, d] {
            guarded([&] {
                // The derived window takes the new scale first; the two calls after it then show
                // ScaleText and the sheet grid for that scale.
                ScaleMenuClick(index, d);
                ShowPageSettings();
                DrawLayout();
            });
        });
    }
    pMenuSelFormat = new QMenu(this);
    pMenuSelFormat->setObjectName(QStringLiteral("pMenuSelFormat"));
    // The first caption has no entry in the table of FormatMenuClick and leaves the page as it is;
    // a custom size is entered in hEdit or vEdit.
    for (const char* c : {"произвольный", "A0", "A1", "A2", "A3", "A4", "A5"}) {
        const QString caption = QString::fromUtf8(c);
        pMenuSelFormat->addAction(caption, this,
                                  [this, caption] { guarded([&] { FormatMenuClick(caption); }); });
    }

    EditScale = edit(Panel, "EditScale", QStringLiteral("50%"));
    EditScale->setReadOnly(true);
    EditScale2 = edit(Panel, "EditScale2", QString(), 90);
    EditScale2->setReadOnly(true);
    EditFormat = edit(Panel, "EditFormat", QString(), 90);
    EditFormat->setReadOnly(true);
    hEdit = edit(Panel, "hEdit", QStringLiteral("297,0 mm"));
    vEdit = edit(Panel, "vEdit", QStringLiteral("210,0 mm"));
    leftEdit = edit(Panel, "leftEdit", QString());
    topEdit = edit(Panel, "topEdit", QString());
    rightEdit = edit(Panel, "rightEdit", QString());
    bottomEdit = edit(Panel, "bottomEdit", QString());
    // hEdit holds the paper's width and vEdit its length. Typed text counts only on Enter; a
    // refresh before that puts the page's stored value back.
    connect(hEdit, &QLineEdit::returnPressed, this, [this] { guarded([&] { PaperEditEntered(true); }); });
    connect(vEdit, &QLineEdit::returnPressed, this, [this] { guarded([&] { PaperEditEntered(false); }); });
    for (QLineEdit* e : {leftEdit, topEdit, rightEdit, bottomEdit})
        connect(e, &QLineEdit::returnPressed, this, [this, e] { guarded([&] { MarginEntered(e); }); });

    int col = 0;
    // Captures col by reference, so each ++col below moves the controls that follow to the next
    // column.
    auto place = [&](QWidget* w, int row) { grid->addWidget(w, row, col); };
    place(new QLabel(QStringLiteral("Масштаб"), Panel), 0);
    place(EditScale, 1);
    ++col;
    place(menuButton(Panel, "EditScaleButton", pMenuSelScale), 1);
    ++col;
    place(new QLabel(QStringLiteral("Карта"), Panel), 0);
    place(EditScale2, 1);
    ++col;
    place(menuButton(Panel, "EditScale2Button", PMenuScale), 1);
    ++col;
    place(new QLabel(QStringLiteral("Формат"), Panel), 0);
    place(EditFormat, 1);
    ++col;
    place(menuButton(Panel, "EditFormatButton", pMenuSelFormat), 1);
    ++col;
    place(hEdit, 0);
    place(vEdit, 1);
    ++col;
    tbPortrait = new QToolButton(Panel);
    tbPortrait->setObjectName(QStringLiteral("tbPortrait"));
    tbPortrait->setText(QStringLiteral("Портрет"));
    tbLandscape = new QToolButton(Panel);
    tbLandscape->setObjectName(QStringLiteral("tbLandscape"));
    tbLandscape->setText(QStringLiteral("Альбом"));
    for (QToolButton* b : {tbPortrait, tbLandscape}) {
        b->setCheckable(true);
        b->setAutoExclusive(true);
    }
    tbLandscape->setChecked(true);
    connect(tbPortrait, &QToolButton::clicked, this, [this] { guarded([&] { OrientationClick(0); }); });
    connect(tbLandscape, &QToolButton::clicked, this, [this] { guarded([&] { OrientationClick(1); }); });
    place(tbPortrait, 0);
    place(tbLandscape, 1);
    ++col;
    place(leftEdit, 0);
    place(rightEdit, 1);
    ++col;
    place(topEdit, 0);
    place(bottomEdit, 1);
    ++col;
    auto* toggles = new QWidget(Panel);
    // Has to exist before the toggle calls below, which add their buttons to it.
    ToggleRow = new QHBoxLayout(toggles);
    ToggleRow->setContentsMargins(0, 0, 0, 0);
    grid->addWidget(toggles, 0, col + 1, 2, 1);
    tbPageArrow = toggle("tbPageArrow", QStringLiteral("Метки на карте"), false);
    tbPageBorder = toggle("tbPageBorder", QStringLiteral("Рамка карты"), false);
    tbPageNumber = toggle("tbPageNumber", QStringLiteral("Номера страниц"), false);
    grid->setColumnStretch(col + 2, 1);

    ScrollBox = new QScrollArea(this);
    ScrollBox->setObjectName(QStringLiteral("ScrollBox"));
    ScrollBox->setBackgroundRole(QPalette::Mid);
    MapImage = new QLabel;
    MapImage->setObjectName(QStringLiteral("MapImage"));
    MapImage->setCursor(Qt::OpenHandCursor);
    MapImage->installEventFilter(this);
    ScrollBox->setWidget(MapImage);
    ScrollBox->viewport()->installEventFilter(this);
    outer->addWidget(ScrollBox, 1);

    auto* status = new QStatusBar(this);
    StatusPanel1 = new QLabel(status);
    StatusPanel1->setObjectName(QStringLiteral("StatusPanel1"));
    status->addWidget(StatusPanel1);
    outer->addWidget(status);
    // Measured last, when the controls are all in the grid. The room for the horizontal scroll bar
    // keeps it from covering the lower row, which could not be scrolled into view with the
    // vertical bar off.
    PanelScroll->setFixedHeight(Panel->sizeHint().height() +
                                PanelScroll->horizontalScrollBar()->sizeHint().height());
}

QAction* MapPrintWindow::action(const char* name, const QString& caption, const std::function<void()>& run,
                                const QKeySequence& key) {
    auto* a = new QAction(caption, this);
    a->setObjectName(QLatin1String(name));
    if (!key.isEmpty())
        a->setShortcut(key);
    // Adding the action to the window itself keeps its shortcut working whether or not a menu or
    // toolbar shows it.
    addAction(a);
    connect(a, &QAction::triggered, this, [run] { guarded(run); });
    return a;
}

QToolButton* MapPrintWindow::toggle(const char* name, const QString& text, bool down) {
    auto* b = new QToolButton(Panel);
    b->setObjectName(QLatin1String(name));
    b->setText(text);
    b->setCheckable(true);
    b->setChecked(down);
    ToggleRow->addWidget(b);
    return b;
}

void MapPrintWindow::guarded(const std::function<void()>& command) {
    CommandGuard::run(command);
}

void MapPrintWindow::refresh() {
    ShowPageSettings();
    DrawLayout();
}

// Writing the controls does not start their commands: setText emits no returnPressed and
// setChecked no clicked. Without that, each refresh would set off another.
void MapPrintWindow::ShowPageSettings() {
    const MapPageTexts t = MapPrintLayout::PageTexts(Report.Page);
    EditFormat->setText(t.Format);
    vEdit->setText(t.Length);
    hEdit->setText(t.Width);
    leftEdit->setText(t.Left);
    topEdit->setText(t.Top);
    rightEdit->setText(t.Right);
    bottomEdit->setText(t.Bottom);
    EditScale2->setText(ScaleText());
    (t.Portrait ? tbPortrait : tbLandscape)->setChecked(true);
}

// FillReport comes first because Layout.DrawLayout computes the sheet grid from the report's
// inputs. The printer is read on each draw, since the print dialog or an orientation button may
// have changed it.
void MapPrintWindow::DrawLayout() {
    FillReport();
    Layout.ReadPrinterMetrics(Printer.pageLayout(), Printer.outputFormat() == QPrinter::PdfFormat);
    Layout.PageArrow = tbPageArrow->isChecked();
    Layout.PageBorder = tbPageBorder->isChecked();
    Layout.PageNumber = tbPageNumber->isChecked();
    Layout.DrawLayout(Report);
    StatusPanel1->setText(Layout.SheetCount);
    QImage image(Layout.ImageWidth, Layout.ImageHeight, QImage::Format_RGB32);
    image.fill(Qt::white);
    {
        // The painter's scope closes before the image becomes a pixmap, so painting has ended by
        // then.
        QPainter p(&image);
        Layout.Picture->play(p, QRectF(0, 0, image.width(), image.height()));
    }
    MapImage->setPixmap(QPixmap::fromImage(image));
    // The scroll area does not resize its widget, so the label needs the image's size for the
    // scroll ranges to be right.
    MapImage->resize(image.size());
}

// Sets the zoom but does not redraw, so callers follow it with DrawLayout. The layout centres the
// sheets in the picture, so scroll bars at half range show their middle: a 1600 pixel picture in
// an 800 pixel view has the range 0 to 800 and goes to 400.
void MapPrintWindow::FitZoom(int mode) {
    const QSize view = ScrollBox->viewport()->size();
    Layout.FitZoom(mode, view.width(), view.height());
    EditScale->setText(Layout.ZoomText());
    for (QScrollBar* s : {ScrollBox->horizontalScrollBar(), ScrollBox->verticalScrollBar()})
        s->setValue((s->maximum() + s->minimum()) / 2);
}

// The flag is not cleared here, so the sheets are fitted again on each resize until SetZoom or
// ZoomMenuClick ends it. A resize before the window is visible is ignored. The fit needs the sheet
// area of an earlier layout; without one the zoom stays.
void MapPrintWindow::fitIfPending() {
    if (!m_fitWhenShown || !isVisible())
        return;
    guarded([this] {
        FitZoom(0);
        DrawLayout();
    });
}

void MapPrintWindow::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    fitIfPending();
}

void MapPrintWindow::resizeEvent(QResizeEvent* event) {
    QDialog::resizeEvent(event);
    fitIfPending();
}

void MapPrintWindow::SetZoom(double zoom) {
    // Cleared first, or the next resize would replace the chosen zoom with a fit.
    m_fitWhenShown = false;
    Layout.Zoom = zoom;
    EditScale->setText(Layout.ZoomText());
    DrawLayout();
}

void MapPrintWindow::ZoomMenuClick(const QString& caption) {
    m_fitWhenShown = false;
    int mode = -1;
    double zoom = Layout.Zoom;
    if (!MapPrintZoom::ZoomItem(caption, mode, zoom))
        return;
    if (mode >= 0)
        FitZoom(mode);
    else
        Layout.Zoom = zoom;
    // FitZoom has just written a percentage to EditScale; the caption replaces it, so a fit shows
    // as "по ширине" and not as a number.
    QString shown = caption;
    EditScale->setText(shown.remove(QLatin1Char('&')));
    DrawLayout();
}

void MapPrintWindow::FormatMenuClick(const QString& caption) {
    struct Format {
        const char* caption;
        int code;
        double length, width;
    };
    // Sizes are length, then width, so A0 to A2 come out wider than long. A3 to A5 go to
    // SetPaperSize by code, and their zero sizes are not used.
    const Format formats[] = {{"A0", MapPageSettings::CustomPaper, 841, 1189},
                              {"A1", MapPageSettings::CustomPaper, 594, 841},
                              {"A2", MapPageSettings::CustomPaper, 420, 594},
                              {"A3", 8, 0, 0},
                              {"A4", 9, 0, 0},
                              {"A5", 11, 0, 0}};
    for (const Format& f : formats) {
        if (caption != QLatin1String(f.caption))
            continue;
        EditFormat->setText(caption);
        if (f.code == MapPageSettings::CustomPaper)
            Report.Page.SetCustomSize(f.length, f.width);
        else
            Report.Page.SetPaperSize(f.code);
        refresh();
        return;
    }
}

// Changes one dimension and hands the other back as it was; SetCustomSize takes the length first.
// The edit's text usually still has the " mm" that ShowPageSettings wrote.
void MapPrintWindow::PaperEditEntered(bool width) {
    MapPageSettings& page = Report.Page;
    const double value = double(VlmFunctions::StrToFloatLenient((width ? hEdit : vEdit)->text(), 297));
    if (width)
        page.SetCustomSize(page.Length, value);
    else
        page.SetCustomSize(value, page.Width);
    refresh();
}

// Stores just the edit that was entered. TMapPreView overrides this to apply its four margins
// together.
void MapPrintWindow::MarginEntered(QLineEdit* e) {
    MapPageSettings& page = Report.Page;
    const double value = double(VlmFunctions::StrToFloatLenient(e->text(), 15));
    if (e == leftEdit)
        page.LeftMargin = value;
    else if (e == topEdit)
        page.TopMargin = value;
    else if (e == rightEdit)
        page.RightMargin = value;
    else if (e == bottomEdit)
        page.BottomMargin = value;
    refresh();
}

// 0 is portrait and 1 landscape. Page and printer are set together so that the layout finds equal
// orientations and draws the printable area unturned; the print dialog can make them differ again.
void MapPrintWindow::OrientationClick(int orientation) {
    Report.Page.SetOrientation(orientation);
    Printer.setPageOrientation(orientation == 1 ? QPageLayout::Landscape : QPageLayout::Portrait);
    refresh();
}

void MapPrintWindow::N16Click() {
    QPrintDialog dialog(&Printer, this);
    dialog.setObjectName(QStringLiteral("PrintDialog"));
    Modal::exec(&dialog);
    // Runs after a cancelled dialog too; after an accepted one it picks up the new printer's
    // margins and orientation.
    refresh();
}

void MapPrintWindow::N19Click() {
    {
        // The report's inputs are filled anew here, before BuildSheets, because no refresh has run
        // in this command yet.
        FillReport();
        Report.BuildSheets();
        ReportPreview::showPrepared(Report.PrepareSheets(), Printer.printerName(), this);
    }
    refresh();
}

void MapPrintWindow::N20Click() {
    QPrintDialog dialog(&Printer, this);
    dialog.setObjectName(QStringLiteral("PrintDialog"));
    const bool confirmed = Modal::exec(&dialog) == QDialog::Accepted;
    // Comes before the check, so the window is redrawn after a cancel as well. It also fills the
    // report through DrawLayout, which is why BuildSheets can follow without a FillReport of its
    // own.
    refresh();
    if (!confirmed)
        return;
    Report.BuildSheets();
    Report.PrintSheets(Printer, true, [this] { return Printer.printerState() == QPrinter::Aborted; });
}

bool MapPrintWindow::eventFilter(QObject* watched, QEvent* event) {
    if (watched == ScrollBox->viewport() && event->type() == QEvent::Wheel) {
        // Away from the user: smaller; towards: larger.
        const auto* w = static_cast<QWheelEvent*>(event);
        if (w->angleDelta().y() == 0)
            return false;
        // One wheel event away from the user takes 50% to 40%, and one back restores 50%.
        // Returning true keeps the scroll area from scrolling as well.
        guarded([&] { SetZoom(w->angleDelta().y() > 0 ? Layout.Zoom / 1.25 : Layout.Zoom * 1.25); });
        return true;
    }
    if (watched != MapImage)
        return QDialog::eventFilter(watched, event);
    const bool zoomTool = TBZoom->isChecked(), moveTool = TBMove->isChecked();
    switch (event->type()) {
    case QEvent::MouseButtonPress: {
        const auto* m = static_cast<QMouseEvent*>(event);
        if (zoomTool)
            MapImage->setCursor(m->button() == Qt::LeftButton ? Qt::CrossCursor : Qt::PointingHandCursor);
        // Global positions are used because the label moves under the pointer while it scrolls,
        // which would shift its local coordinates.
        m_down = m->globalPosition().toPoint();
        m_hasDown = true;
        m_pressed = true;
        return true;
    }
    case QEvent::MouseMove: {
        const auto* m = static_cast<QMouseEvent*>(event);
        const QPoint now = m->globalPosition().toPoint();
        if (moveTool && m_hasDown) {
            // The sheet follows the hand.
            const QPoint d = m_down - now;
            ScrollBox->horizontalScrollBar()->setValue(ScrollBox->horizontalScrollBar()->value() + d.x());
            ScrollBox->verticalScrollBar()->setValue(ScrollBox->verticalScrollBar()->value() + d.y());
            m_down = now;
        } else if (PickTool() && m_pressed) {
            MapImage->setCursor(Qt::SizeAllCursor);
        }
        return true;
    }
    case QEvent::MouseButtonRelease: {
        const auto* m = static_cast<QMouseEvent*>(event);
        const QPoint now = m->globalPosition().toPoint();
        // The left button enlarges and any other reduces, through the same actions as the menu and
        // keys.
        if (zoomTool && m_pressed)
            (m->button() == Qt::LeftButton ? N10 : N9)->trigger();
        else if (PickTool() && m_hasDown)
            guarded([&] { PickDrag(m_down - now); });
        m_hasDown = false;
        m_pressed = false;
        return true;
    }
    default:
        return QDialog::eventFilter(watched, event);
    }
}
