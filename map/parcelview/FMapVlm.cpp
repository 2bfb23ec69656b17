/*
 * Shows parcels and other map objects as one picture in a maximised dialog with menus, a tool bar,
 * a scale box and a status line. The widgets do no geometry: commands and mouse events go to the
 * ParcelView in logic, and Redraw gives it the control's size, lets it draw, then puts the picture
 * and status on screen. Activate loads the objects and redraws, on each showing and after a report
 * or register command. MapViewWindow keeps a single dialog and connects it to the register and the
 * drawing editor. Its Show sets the hint, editor and refit flag before running the dialog, because
 * showing it loads and draws at once.
 */
#include "map/parcelview/FMapVlm.h"

#include "common/ScreenCursors.h"
#include "common/VlmFunctionsText.h"
#include "drawing/DrawingLinks.h"
#include "drawing/EditorViewUi.h"
#include "drawing/FDrawVlm.h"
#include "platform/dialogs/CommandGuard.h"
#include "platform/dialogs/ModalRunnerUi.h"
#include "register/CommandMap.h"
#include "shell/FStart.h"
#include "shell/ReportRunner.h"
#include "shell/ReportTemplates.h"
#include "shell/ReportTemplatesUi.h"
#include "shell/ShellLinks.h"
#include "shell/StartData.h"

#include <QAction>
#include <QDir>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QMouseEvent>
#include <QPainter>
#include <QStatusBar>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

// The picture control with the dotted red frame of a drag over it.
class MapViewImage : public PictureImage {
public:
    // Mouse tracking makes moves arrive with no button held as well, which the coordinates in the
    // status line need.
    MapViewImage(ParcelView& view, QWidget* parent) : PictureImage(true, parent), m_view(view) {
        setObjectName(QStringLiteral("MapImage"));
        setMouseTracking(true);
    }

protected:
    // The picture is painted first and the frame on top of it, so the frame never becomes part of
    // the picture and goes away with the next repaint.
    void paintEvent(QPaintEvent* e) override {
        PictureImage::paintEvent(e);
        if (!m_view.FrameVisible)
            return;
        QPainter p(this);
        p.setPen(QPen(Qt::red, 1, Qt::DotLine));
        const QPoint d = m_view.DownPos, m = m_view.MovePos;
        // Zooming frames the area between the two points; normalized allows dragging up or left.
        // Moving shows the outline of the whole control shifted by the drag: from (100, 80) to
        // (130, 70) it lies 30 to the right and 10 up. The size is cut by 1 because drawRect with
        // a one-pixel pen covers one pixel more than the rectangle's width and height.
        if (m_view.ActiveTool == ParcelView::Tool::Zoom)
            p.drawRect(QRect(d, m).normalized());
        else
            p.drawRect(rect().adjusted(0, 0, -1, -1).translated(m - d));
    }

private:
    ParcelView& m_view;
};

// The menus are built before the tool bar, which reuses their actions N9, N10 and N3. MapImage
// comes before updateCursor, which sets the cursor on it.
TMapView::TMapView(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("MapView"));
    setWindowTitle(u"Просмотр объектов"_s);
    setWindowState(Qt::WindowMaximized);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    MainMenu = new QMenuBar(this);
    MainMenu->setObjectName(QStringLiteral("MainMenu"));
    layout->setMenuBar(MainMenu);
    ToolBar1 = new QToolBar(this);
    ToolBar1->setObjectName(QStringLiteral("ToolBar1"));
    layout->addWidget(ToolBar1);

    // Makes a menu command that runs through CommandGuard. The callable is copied into the
    // connection, as it has to outlive this call.
    const auto item = [this](QMenu* menu, const char* name, const QString& caption, auto run,
                             const QKeySequence& key = {}) {
        auto* a = new QAction(caption, this);
        a->setObjectName(QString::fromLatin1(name));
        a->setShortcut(key);
        menu->addAction(a);
        connect(a, &QAction::triggered, this, [run] { CommandGuard::run(run); });
        return a;
    };
    QMenu* picture = MainMenu->addMenu(u"Рисунок"_s);
    picture->setObjectName(QStringLiteral("N2"));
    N1 = item(picture, "N1", u"Формирование рисунка"_s, [this] { Redraw(); });
    // The first argument of SetScale picks the step: 2 makes the picture smaller, 1 larger, and 0
    // takes the scale given as second argument.
    N9 = item(
        picture, "N9", u"Уменьшение рисунка"_s,
        [this] {
            logic.SetScale(2);
            Redraw();
        },
        QKeySequence(Qt::Key_F3));
    N10 = item(
        picture, "N10", u"Увеличение рисунка"_s,
        [this] {
            logic.SetScale(1);
            Redraw();
        },
        QKeySequence(Qt::Key_F4));
    // Only sets the flag; the fit itself is worked out while Redraw draws, when the control's size
    // is known.
    N3 = item(
        picture, "N3", u"Просмотр всех объектов"_s,
        [this] {
            logic.RefitPending = true;
            Redraw();
        },
        QKeySequence(Qt::Key_F5));
    QMenu* print = MainMenu->addMenu(u"Печать"_s);
    print->setObjectName(QStringLiteral("N4"));
    N7 = item(print, "N7", u"Открыть"_s, [this] { runRegister(QStringLiteral("nReportOpen")); });
    N12 = item(print, "N12", u"Создать"_s, [this] { runRegister(QStringLiteral("nReportCreate")); });
    N11 = item(print, "N11", u"Изменить"_s, [this] { runRegister(QStringLiteral("nReportEdit")); });
    N5 = item(print, "N5", u"Рисунка на чистом листе"_s, [this] { N5Click(); });
    // Ties the print command to the template file it needs, the same one N5Click runs, so the two
    // names must stay equal.
    ReportTemplates::MarkMenu(print, {N5}, [](QAction*) {
        return QStringList{u"Участок на чистом листе для окна просмотр объектов.frf"_s};
    });
    QMenu* show = MainMenu->addMenu(u"Отображение"_s);
    show->setObjectName(QStringLiteral("N6"));
    // The switch is passed as a pointer to member, so one helper serves every display option.
    const auto toggle = [&](const char* name, const char* caption, bool ParcelView::Switches::*flag) {
        QAction* a = item(show, name, QString::fromUtf8(caption), [this, flag] {
            logic.Show.*flag = !(logic.Show.*flag);
            Redraw();
        });
        // Qt flips a checkable action by itself before triggered is sent. The slots then run in
        // the order they were connected: the command changes the switch first, and the connection
        // below sets the mark from it.
        a->setCheckable(true);
        a->setChecked(logic.Show.*flag);
        // The check mark follows the switch, which the command toggles.
        connect(a, &QAction::triggered, a, [this, a, flag] { a->setChecked(logic.Show.*flag); });
        return a;
    };
    cbLine = toggle("cbLine", "линий", &ParcelView::Switches::Line);
    cbPoints = toggle("cbPoints", "точек", &ParcelView::Switches::Points);
    cbLength = toggle("cbLength", "вычисленных расстояний", &ParcelView::Switches::Length);
    cbNumPoints = toggle("cbNumPoints", "номеров точек", &ParcelView::Switches::NumPoints);
    cbNumObj = toggle("cbNumObj", "номера объекта", &ParcelView::Switches::NumObj);
    cbArea = toggle("cbArea", "площади", &ParcelView::Switches::Area);
    cbPerimetr = toggle("cbPerimetr", "периметра", &ParcelView::Switches::Perimetr);

    // The tool bar: zoom out, zoom in, all objects, the two tools, the
    // current-object button and the scale box with its menu.
    const auto button = [this](QAction* a, const char* hint) {
        // The button takes over the menu's action, so both share one command and one enabled
        // state.
        QToolButton* b = new QToolButton(ToolBar1);
        b->setDefaultAction(a);
        b->setToolTip(QString::fromUtf8(hint));
        ToolBar1->addWidget(b);
    };
    button(N9, "Уменьшение");
    button(N10, "Увеличение");
    button(N3, "Просмотр всех объектов");
    ToolBar1->addSeparator();
    TBZoom = ToolBar1->addAction(u"Масштабирование"_s);
    TBZoom->setObjectName(QStringLiteral("TBZoom"));
    TBMove = ToolBar1->addAction(u"Смещение"_s);
    TBMove->setObjectName(QStringLiteral("TBMove"));
    for (QAction* a : {TBZoom, TBMove}) {
        a->setCheckable(true);
        a->setToolTip(a->text());
    }
    // setChecked sends no triggered signal, so this marks the button without going through
    // SelectTool.
    TBMove->setChecked(true);
    connect(TBZoom, &QAction::triggered, this, [this] {
        // A click on the tool already in use would uncheck it, so the mark is set again here. The
        // two actions are in no group; each handler clears the other one.
        TBZoom->setChecked(true);
        TBMove->setChecked(false);
        logic.SelectTool(ParcelView::Tool::Zoom);
        updateCursor();
    });
    connect(TBMove, &QAction::triggered, this, [this] {
        TBMove->setChecked(true);
        TBZoom->setChecked(false);
        logic.SelectTool(ParcelView::Tool::Move);
        updateCursor();
    });
    tbCurrent = ToolBar1->addAction(u"Просмотр текущего объекта"_s);
    tbCurrent->setObjectName(QStringLiteral("tbCurrent"));
    tbCurrent->setToolTip(tbCurrent->text());
    ToolBar1->addSeparator();
    auto* scaleLabel = new QLabel(QStringLiteral("M 1:"), ToolBar1);
    ToolBar1->addWidget(scaleLabel);
    EditScale = new QLineEdit(QStringLiteral("1"), ToolBar1);
    EditScale->setObjectName(QStringLiteral("EditScale"));
    EditScale->setFixedWidth(80);
    ToolBar1->addWidget(EditScale);
    connect(EditScale, &QLineEdit::returnPressed, this,
            [this] { CommandGuard::run([this] { EditScaleReturn(); }); });
    PMenuScale = new QMenu(this);
    PMenuScale->setObjectName(QStringLiteral("PMenuScale"));
    // The scales are kept as denominators, and the entries are numbered from NS1 to NS17 in this
    // order.
    const int presets[] = {1,     50,    100,   200,   500,   1000,   2000,   5000,  10000,
                           15000, 25000, 30000, 40000, 50000, 100000, 150000, 200000};
    int n = 0;
    for (int d : presets) {
        QAction* a = PMenuScale->addAction(QStringLiteral("1:%1").arg(d));
        a->setObjectName(QStringLiteral("NS%1").arg(++n));
        a->setData(QString::number(d));
        connect(a, &QAction::triggered, this, [this, a] {
            CommandGuard::run([this, a] {
                // The entry 1:500 carries "500" and gives the scale 1 / 500 = 0.002.
                logic.SetScale(0, 1.0 / a->data().toString().toDouble());
                Redraw();
            });
        });
    }
    sbScale = new QToolButton(ToolBar1);
    sbScale->setObjectName(QStringLiteral("sbScale"));
    sbScale->setArrowType(Qt::DownArrow);
    ToolBar1->addWidget(sbScale);
    connect(sbScale, &QToolButton::clicked, this,
            [this] { PMenuScale->popup(EditScale->mapToGlobal(QPoint(0, EditScale->height()))); });

    MapImage = new MapViewImage(logic, this);
    // Mouse and resize events of the picture control are handled in eventFilter below.
    MapImage->installEventFilter(this);
    layout->addWidget(MapImage, 1);
    auto* status = new QStatusBar(this);
    status->setObjectName(QStringLiteral("StatusBar1"));
    // The first four panels are wide because ShowStatus writes the scale, the zoom and the two
    // coordinates there.
    for (int i = 0; i < 7; ++i) {
        StatusPanels[i] = new QLabel(status);
        StatusPanels[i]->setMinimumWidth(i < 4 ? 120 : 20);
        status->addWidget(StatusPanels[i]);
    }
    layout->addWidget(status);
    updateCursor();
}

TMapView::~TMapView() = default;

// Objects are loaded anew on each showing, so changes made while the dialog was hidden are picked
// up.
void TMapView::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    CommandGuard::run([this] { Activate(); });
}

// Until the next Activate has loaded the objects again, resize events must not draw.
void TMapView::hideEvent(QHideEvent* event) {
    m_loaded = false;
    QDialog::hideEvent(event);
}

void TMapView::Activate() {
    logic.LoadObjects();
    // Set only after LoadObjects has returned, so a load that throws on showing leaves resizes
    // switched off.
    m_loaded = true;
    Redraw();
}

void TMapView::Redraw() {
    // Taken before DrawPicture, so the branch below goes by the value the drawing started with.
    const bool fitting = logic.RefitPending;
    logic.SetControlSize(MapImage->width(), MapImage->height(), MapImage->logicalDpiX());
    logic.DrawPicture();
    if (fitting) {
        // Keeps the scale and centre the fit produced, for showsFit to compare with later.
        m_fitScale = logic.Scale;
        m_fitE = logic.CentreE;
        m_fitN = logic.CentreN;
    }
    MapImage->setPicture(logic.Picture);
    ShowStatus();
}

// Exact comparison is right here because the stored numbers are copies of the view's own, not
// recalculated. Any zoom or move that changes one of them ends the fit.
bool TMapView::showsFit() const {
    return logic.Scale == m_fitScale && logic.CentreE == m_fitE && logic.CentreN == m_fitN;
}

void TMapView::ShowStatus() {
    const ParcelView::Status s = logic.LastStatus();
    StatusPanels[0]->setText(s.Scale);
    StatusPanels[1]->setText(s.Zoom);
    // With no coordinates to report, the last ones stay on the panels.
    if (!s.X.isEmpty()) {
        StatusPanels[2]->setText(s.X);
        StatusPanels[3]->setText(s.Y);
    }
    EditScale->setText(s.ScaleBox);
}

void TMapView::EditScaleReturn() {
    const int d = VlmFunctions::StrToIntLenient(EditScale->text());
    // Zero and negative numbers are ignored, which also rules out a division by zero. For 2000 the
    // scale is 0.0005; the 1.0 keeps the division from being done in whole numbers.
    if (d > 0) {
        logic.SetScale(0, 1.0 / d);
        Redraw();
    }
}

void TMapView::setReportSize() {
    ReportRunner().SetReportVariable(QStringLiteral("WmfWidth"), logic.WmfWidth);
    ReportRunner().SetReportVariable(QStringLiteral("WmfHeight"), logic.WmfHeight);
}

// An installed RegisterCommand takes precedence; otherwise the item goes to the main register
// window, if there is one of the right type. With neither, no command runs. In all cases the
// report size is set beforehand and the objects are loaded again afterwards.
void TMapView::runRegister(const QString& item) {
    setReportSize();
    if (RegisterCommand)
        RegisterCommand(item);
    else if (Start)
        if (auto* reg = dynamic_cast<ParcelRegisterLink*>(Start->RegisterWindow(RegisterWindowKind::Main)))
            reg->ClickWindowItem(item);
    Activate();
}

void TMapView::N5Click() {
    setReportSize();
    // The view's own picture size goes with its picture, also while the
    // drawing editor is open.
    ReportRunner().RunReportTemplate(
        ReportTemplates::Path(u"Участок на чистом листе для окна просмотр объектов.frf"_s), false,
        {{QStringLiteral("WmfWidth"), logic.WmfWidth}, {QStringLiteral("WmfHeight"), logic.WmfHeight}});
    Activate();
}

void TMapView::updateCursor() {
    // A cursor number that ScreenCursors does not have leaves the current cursor as it is.
    if (ScreenCursors::has(logic.Cursor))
        MapImage->setCursor(ScreenCursors::cursor(logic.Cursor));
}

// Returning true for mouse events keeps them from the picture control itself. A resize returns
// false, so the control still gets it.
bool TMapView::eventFilter(QObject* watched, QEvent* event) {
    if (watched != MapImage)
        return QDialog::eventFilter(watched, event);
    switch (event->type()) {
    case QEvent::MouseButtonPress: {
        auto* m = static_cast<QMouseEvent*>(event);
        logic.MouseDown(m->position().toPoint(), m->button());
        updateCursor();
        return true;
    }
    case QEvent::MouseMove: {
        auto* m = static_cast<QMouseEvent*>(event);
        // The result tells whether the drag frame has to be repainted. The status is renewed on
        // every move, because the coordinates change even with no button held.
        const bool frame = logic.MouseMove(m->position().toPoint(), m->buttons());
        updateCursor();
        if (frame)
            MapImage->update();
        ShowStatus();
        return true;
    }
    case QEvent::MouseButtonRelease: {
        auto* m = static_cast<QMouseEvent*>(event);
        // Read before MouseUp, which ends the drag. A release without a press leaves picture and
        // status alone.
        const bool was = logic.Pressed;
        CommandGuard::run([this, m] {
            // The size may have changed since the last drawing, so it is passed on before the drag
            // is carried out.
            logic.SetControlSize(MapImage->width(), MapImage->height(), MapImage->logicalDpiX());
            logic.MouseUp(m->button());
        });
        if (was) {
            MapImage->setPicture(logic.Picture);
            ShowStatus();
        }
        updateCursor();
        // Repaints even when the picture stayed the same, to wipe the frame.
        MapImage->update();
        return true;
    }
    case QEvent::Resize:
        // Before the first load there is nothing to draw, and Activate will draw with the size
        // reached by then. After a zoom or move the scale and centre are kept and only redrawn at
        // the new size.
        if (isVisible() && m_loaded)
            CommandGuard::run([this] {
                // A view that shows all objects keeps showing them when
                // the window takes its size (maximised after it appears).
                if (showsFit())
                    logic.RefitPending = true;
                Redraw();
            });
        return false;
    default:
        return false;
    }
}

namespace MapViewWindow {
namespace {
TMapView* g_view = nullptr;
}

// Creates the dialog on first use and returns the same one from then on. It has no parent, so
// Reset has to delete it.
TMapView* Instance() {
    if (!g_view)
        g_view = new TMapView;
    return g_view;
}

// Setting RefitPending makes each opening start with all objects in view, whatever scale the last
// one ended with. The call returns once the dialog has closed.
void Show(const QString& hint, const DrawingDocument* editor) {
    TMapView* v = Instance();
    v->logic.RefitPending = true;
    v->Hint() = hint;
    v->logic.Editor = editor;
    Modal::exec(v);
}

void Install() {
    CommandMap::MapView = [](CommandMap::ViewOf of) {
        // The enum value is the index into this table, so the entries must keep the order of
        // ViewOf and cover each of its values.
        static const char* const hints[] = {"Plan", "Agro", "Servitut", "Limination", "Lease", "Polygon"};
        Show(QString::fromLatin1(hints[int(of)]));
    };
    DrawingLinks::MapViewObjects = [] {
        // Without an open drawing editor nothing is shown. The view gets a pointer to the editor's
        // document, not a copy.
        if (DrawVlm)
            Show(QStringLiteral("Objects"), &DrawVlm->Doc);
    };
}

// The links are cleared first, so neither can bring the dialog back. With g_view null again, a
// second Reset does nothing and the next Instance builds a new dialog.
void Reset() {
    CommandMap::MapView = nullptr;
    DrawingLinks::MapViewObjects = nullptr;
    delete g_view;
    g_view = nullptr;
}
} // namespace MapViewWindow
