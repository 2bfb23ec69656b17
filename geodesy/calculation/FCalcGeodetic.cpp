/*
 * Builds and runs the calculation window: the traverse scheme above, tabbed tables of points,
 * traverses, pickets and levelling below. The widgets hold little state; commands go to Calc for
 * computing and filtering, to Scheme for drawing and to Tools for the mouse, and these report back
 * through callbacks that FormShow installs and the destructor clears. User commands run through
 * CommandGuard. The drawing area has to be measured before the scheme is fitted, so showing,
 * activating and resizing the window all pass through schemeArea. The window itself is a single
 * instance, created on demand and shown modally.
 */
#include "geodesy/calculation/FCalcGeodetic.h"
#include "register/records/RegisterWindowsUi.h"

#include "common/ScreenCursors.h"
#include "data/Data3.h"
#include "forms/CardKitUi.h"
#include "geodesy/LstProject.h"
#include "geodesy/calculation/CalcGeodeticReports.h"
#include "geodesy/scheme/SchemeTools.h"
#include "geodesy/scheme/TraverseSchemeData.h"
#include "geodesy/traverse/CalcGeodeticData.h"
#include "platform/VlmError.h"
#include "platform/dataset/Dataset.h"
#include "platform/dataset/DatasetBindersUi.h"
#include "platform/dataset/DatasetCardGridUi.h"
#include "platform/dataset/DatasetField.h"
#include "platform/dataset/DatasetModel.h"
#include "platform/dataset/DatasetNavigatorUi.h"
#include "platform/dialogs/CommandGuard.h"
#include "platform/dialogs/ModalRunnerUi.h"
#include "platform/dialogs/Prompt.h"
#include "platform/picture/VectorPicture.h"
#include "register/main/GridMarksUi.h"
#include "register/records/LstObject.h"
#include "shell/Help.h"
#include "shell/ReportTemplates.h"
#include "shell/ReportTemplatesUi.h"

#include <QActionGroup>
#include <QCloseEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QMouseEvent>
#include <QPainter>
#include <QScreen>
#include <QScrollArea>
#include <QShowEvent>
#include <QSplitter>
#include <QStatusBar>
#include <QTabBar>
#include <QTabWidget>
#include <QTableView>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace {
// The one window. A QPointer turns null by itself when the window is deleted, so Ensure can tell
// that a new one is needed.
QPointer<TCalcGeodetic> g_window;

// The parcel list with an empty Hint under the given caption; the chosen
// parcel's key, 0 when none.
int pickParcel(const QString& caption) {
    // A window of another type, or none at all, fails the cast and counts as nothing chosen.
    auto* list = qobject_cast<TListObject*>(RegisterWindows::window(QStringLiteral("ListObject")));
    if (!list)
        return 0;
    const QString was = list->windowTitle();
    // The caption is lent for this one question and put back afterwards, since the list is fetched
    // by name and serves other callers under its own title.
    list->setWindowTitle(caption);
    RegisterWindows::exec(QStringLiteral("ListObject"), QStringLiteral(""));
    list->setWindowTitle(was);
    return list->SelIDObject;
}

// Makes an action owned by the given object. Without a tip of its own the action shows its text as
// the tool tip, so the record buttons need to state their wording once.
QAction* act(QObject* owner, const char* name, const QString& text, const QString& tip = QString()) {
    auto* a = new QAction(text, owner);
    a->setObjectName(QString::fromLatin1(name));
    a->setToolTip(tip.isEmpty() ? text : tip);
    return a;
}
// Ties a command to the action's triggered signal. That signal comes from a click or a shortcut
// but not from setChecked, so code can set a checkable action without running its command. The
// action is its own connection context, so the connection ends with it.
void run(QAction* a, std::function<void()> command) {
    QObject::connect(a, &QAction::triggered, a,
                     [command = std::move(command)] { CommandGuard::run(command); });
}
// A grid of the window: its mark column drawn as the registers draw theirs,
// the readOnly columns shown but not edited.
QTableView* grid(QWidget* owner, const char* name, Dataset* ds, const QStringList& columns,
                 const QStringList& titles, const QStringList& readOnly = {}) {
    auto* view = new QTableView(owner);
    view->setObjectName(QString::fromLatin1(name));
    // Titles pair with columns by position, so both lists need the same length and order: in the
    // points' grid the thirteenth column "V" takes the thirteenth title "L накл.". A column added
    // to one list has to be added to the other at the same place.
    DatasetGridBinder* binder = bindGrid(view, ds, columns);
    binder->model()->setTitles(titles);
    binder->model()->setReadOnlyColumns(readOnly);
    view->setItemDelegate(new GridMarksDelegate(view, binder->model()));
    GridMarks::ShowColumns(view, binder->model());
    return view;
}
} // namespace

SchemeImage::SchemeImage(TraverseSchemeData& scheme, SchemeTools& tools, QWidget* parent)
    : QWidget(parent), m_scheme(scheme), m_tools(tools) {
    // With tracking on, moves arrive without a pressed button too, so the tools can follow the
    // pointer while it merely hovers.
    setMouseTracking(true);
    setObjectName(QStringLiteral("MapImage"));
    setAutoFillBackground(true);
    QPalette p = palette();
    p.setColor(QPalette::Window, Qt::white);
    setPalette(p);
}

void SchemeImage::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), Qt::white);
    // The pan shifts the picture alone. The state is restored before the frame and the dragged
    // label are drawn, so these two stay in the widget's own coordinates, the ones the mouse
    // events use.
    painter.save();
    painter.translate(m_tools.PanOffset());
    if (const auto picture = m_scheme.Picture())
        picture->play(painter);
    painter.restore();
    if (m_tools.FrameMode != 0) {
        painter.setPen(QPen(Qt::red, 1, Qt::DotLine));
        painter.setBrush(Qt::NoBrush);
        // A one-pixel outline covers one pixel more than its rectangle each way. Without the
        // adjustment a frame of 50 by 40 would be drawn 51 by 41.
        painter.drawRect(m_tools.FrameRect().adjusted(0, 0, -1, -1));
    }
    if (m_tools.LabelDragged()) {
        // LabelHit.Index is used as a position in SchemeLabels, so it has to be read under the
        // LabelDragged check and the labels must not be rebuilt between the hit and this drawing.
        const TSchemeLabel& l = m_scheme.SchemeLabels[size_t(m_tools.LabelHit.Index)];
        QFont font(l.FontName.isEmpty() ? QStringLiteral("Arial") : l.FontName);
        // Qt refuses a point size of zero or less, so a label without a usable size is drawn at 1.
        font.setPointSize(std::max(1, int(l.FontSize)));
        painter.setFont(font);
        // The colour keeps red in its lowest byte, then green, then blue: 0xFF8000 gives red 0,
        // green 128, blue 255. Passing the number to QColor whole would swap red and blue.
        painter.setPen(QColor(l.FontColor & 0xFF, (l.FontColor >> 8) & 0xFF, (l.FontColor >> 16) & 0xFF));
        const QPoint at = QPoint(int(l.PosX), int(l.PosY)) + m_tools.LabelDragOffset();
        painter.save();
        painter.translate(at);
        // QPainter turns clockwise for positive angles, so the minus makes the label's Angle count
        // counterclockwise: 30 tilts the text upwards to the right. Moving the origin to the label
        // first makes that point the centre of the turn.
        painter.rotate(-l.Angle);
        const bool centred = l.Kind == TSchemeLabel::SideLength;
        const QRect box = painter.fontMetrics().boundingRect(l.Text);
        // A side's length is centred on its point, so a text 40 pixels wide starts at -20; other
        // labels start at the point itself. drawText expects the baseline, and the ascent moves it
        // down so that the text hangs below the point.
        painter.drawText(centred ? -box.width() / 2 : 0, painter.fontMetrics().ascent(), l.Text);
        painter.restore();
    }
}

namespace {
// Translates the one button that a press or release event is about. A button other than left or
// right counts as Middle.
SchemeTools::Button buttonOf(Qt::MouseButton b) {
    return b == Qt::LeftButton    ? SchemeTools::Button::Left
           : b == Qt::RightButton ? SchemeTools::Button::Right
           : b == Qt::NoButton    ? SchemeTools::Button::None
                                  : SchemeTools::Button::Middle;
}
// Translates the set of buttons held during a move. The comparison is with the whole set, so left
// and right held together equal neither of them and come out as Middle.
SchemeTools::Button heldOf(Qt::MouseButtons b) {
    return b == Qt::LeftButton    ? SchemeTools::Button::Left
           : b == Qt::RightButton ? SchemeTools::Button::Right
           : b == Qt::NoButton    ? SchemeTools::Button::None
                                  : SchemeTools::Button::Middle;
}
} // namespace

// Takes the cursor from the tools' state. It is called after each mouse step and after a tool is
// picked, because either may change that state; any other cursor value gives the widget its
// inherited cursor back.
void SchemeImage::ShowCursor() {
    switch (m_tools.cursor) {
    case SchemeTools::Cursor::ZoomIn:
        setCursor(ScreenCursors::cursor(ScreenCursors::ZoomIn));
        break;
    case SchemeTools::Cursor::ZoomOut:
        setCursor(ScreenCursors::cursor(ScreenCursors::ZoomOut));
        break;
    case SchemeTools::Cursor::HandMove:
        setCursor(ScreenCursors::cursor(ScreenCursors::HandMove));
        break;
    case SchemeTools::Cursor::HandPoint:
        setCursor(Qt::PointingHandCursor);
        break;
    default:
        unsetCursor();
        break;
    }
}

void SchemeImage::mousePressEvent(QMouseEvent* event) {
    const QPoint at = event->position().toPoint();
    CommandGuard::run([&] { m_tools.MouseDown(buttonOf(event->button()), at.x(), at.y()); });
    ShowCursor();
}

void SchemeImage::mouseMoveEvent(QMouseEvent* event) {
    const QPoint at = event->position().toPoint();
    // A move event names no button of its own, so the tools get the buttons held down, whereas
    // press and release pass the button that changed.
    CommandGuard::run([&] { m_tools.MouseMove(heldOf(event->buttons()), at.x(), at.y()); });
    ShowCursor();
    // The scheme's texts are shown again with each move. The cast gives null when the image stands
    // in some other top-level window, and the step is then skipped.
    if (auto* w = qobject_cast<TCalcGeodetic*>(window()))
        w->ShowSchemeTexts();
    update();
}

void SchemeImage::mouseReleaseEvent(QMouseEvent* event) {
    const QPoint at = event->position().toPoint();
    CommandGuard::run([&] { m_tools.MouseUp(buttonOf(event->button()), at.x(), at.y()); });
    ShowCursor();
    update();
}

TCalcGeodetic::TCalcGeodetic(TDM3& dm, CalcGeodeticData& calc, TraverseSchemeData& scheme, QWidget* parent)
    : QDialog(parent), Dm(dm), Calc(calc), Scheme(scheme), Tools(std::make_unique<SchemeTools>(scheme, dm)) {
    setObjectName(QStringLiteral("CalcGeodetic"));
    setWindowTitle(QStringLiteral("Расчёт и уравнивание теодолитных ходов и пикетов"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    MainMenu1 = new QMenuBar(this);
    MainMenu1->setObjectName(QStringLiteral("MainMenu1"));
    layout->setMenuBar(MainMenu1);

    // The builders depend on this order. The tool bars must exist before they join the layout, the
    // splitter makes the image and the tab widget, and the pages are then added to that tab
    // widget. Commands that use MapImage may be connected before it exists, since they read the
    // member when they run.
    buildRecordToolBar();
    buildSchemeToolBar();
    auto* bars = new QHBoxLayout;
    bars->setContentsMargins(0, 0, 0, 0);
    bars->addWidget(ToolBar1);
    bars->addWidget(ToolBarZoom, 1);
    layout->addLayout(bars);

    buildSplitter();
    layout->addWidget(Splitter1, 1);
    // The pages' order is fixed by PageControl1Change, which picks the navigator's dataset by tab
    // index: points 0, traverses 1, pickets 2, levelling 3.
    buildStationsPage();
    buildTraversesPage();
    buildPicketsPage();
    buildLevellingPage();
    // The traverses' page is chosen before connectPages, so this change does not reach
    // PageControl1Change. The navigator is therefore bound to the traverses by hand at the end.
    PageControl1->setCurrentIndex(1);
    connectPages();

    buildStatusBar();
    layout->addWidget(MapStatusBar);
    buildMenu();
    buildPopups();
    bindNavigator(Dm.TGeoProj);
}

// The record tool bar: the navigator, the record commands, the angles'
// side and the project field.
void TCalcGeodetic::buildRecordToolBar() {
    ToolBar1 = new QToolBar(this);
    ToolBar1->setObjectName(QStringLiteral("ToolBar1"));
    ToolButtonDel = act(this, "ToolButtonDel", QStringLiteral("Удаление текущей записи"));
    ToolBar1->addAction(ToolButtonDel);
    DBNavigator = new DatasetNavigator(this);
    DBNavigator->setObjectName(QStringLiteral("DBNavigator"));
    ToolBar1->addWidget(DBNavigator);
    ToolButtonAdd = act(this, "ToolButtonAdd", QStringLiteral("Создание новой записи"));
    ToolButton3 = act(this, "ToolButton3", QStringLiteral("Изменение текущей записи"));
    ToolButton8 = act(this, "ToolButton8", QStringLiteral("Сохранение изменений"));
    ToolButton4 = act(this, "ToolButton4", QStringLiteral("Расчёт координат"));
    // Names and captions run crosswise here: TBLeft is captioned for the right-hand angles and
    // writes HV true, TBRight is captioned for the left-hand ones and writes HV false.
    TBLeft = act(this, "TBLeft", QStringLiteral("Вычисления правых по ходу углов"));
    TBRight = act(this, "TBRight", QStringLiteral("Вычисления левых по ходу углов"));
    // The group is exclusive, so checking one side unchecks the other.
    auto* angles = new QActionGroup(this);
    for (QAction* a : {TBLeft, TBRight}) {
        a->setCheckable(true);
        angles->addAction(a);
    }
    for (QAction* a : {ToolButtonAdd, ToolButton3, ToolButton8, ToolButton4, TBLeft, TBRight})
        ToolBar1->addAction(a);
    auto* panel1 = new QWidget(this);
    panel1->setObjectName(QStringLiteral("Panel1"));
    auto* p1 = new QHBoxLayout(panel1);
    p1->setContentsMargins(2, 0, 2, 0);
    Edit1 = new QLineEdit(panel1);
    Edit1->setObjectName(QStringLiteral("Edit1"));
    // The field cannot be typed into; a project is picked from the list that the button beside it
    // opens.
    Edit1->setReadOnly(true);
    SpeedButton1 = new QToolButton(panel1);
    SpeedButton1->setObjectName(QStringLiteral("SpeedButton1"));
    SpeedButton1->setText(QStringLiteral("..."));
    p1->addWidget(Edit1);
    p1->addWidget(SpeedButton1);
    ToolBar1->addWidget(panel1);
    run(ToolButton8, [this] { ToolButton8Click(); });
    run(ToolButtonAdd, [this] { ToolButtonAddClick(); });
    run(ToolButtonDel, [this] { ToolButtonDelClick(); });
    run(ToolButton4, [this] { ToolButton4Click(); });
    run(TBLeft, [this] { TBLeftClick(); });
    run(TBRight, [this] { TBRightClick(); });
    connect(SpeedButton1, &QToolButton::clicked, this,
            [this] { CommandGuard::run([this] { SpeedButton1Click(); }); });
}

// The scheme's tool bar: the mouse tools, the zoom commands and the scale.
void TCalcGeodetic::buildSchemeToolBar() {
    ToolBarZoom = new QToolBar(this);
    ToolBarZoom->setObjectName(QStringLiteral("ToolBarZoom"));
    TBZoom = act(this, "TBZoom", QStringLiteral("Масштабирование"));
    TBMove = act(this, "TBMove", QStringLiteral("Смещение"));
    TbLabel = act(this, "TbLabel", QStringLiteral("Смещение обозначений"));
    ToolButton11 = act(this, "ToolButton11", QStringLiteral("Увеличение"));
    ToolButton10 = act(this, "ToolButton10", QStringLiteral("Уменьшение"));
    TBShowGeoTable = act(this, "TBShowGeoTable", QStringLiteral("Отображение таблицы расчётов"));
    TBCalcGeoTable =
        act(this, "TBCalcGeoTable", QStringLiteral("Автоматический пересчёт при корректировании записей"));
    ToolButton12 = act(this, "ToolButton12", QStringLiteral("Просмотр всех объектов"));
    ToolButton13 = act(this, "ToolButton13", QStringLiteral("Просмотр текущего объекта"));
    ToolButton15 = act(this, "ToolButton15", QStringLiteral("Позиционирование на объект"));
    ToolButton17 = act(this, "ToolButton17", QStringLiteral("Предшествующий масштаб"));
    ToolButton18 = act(this, "ToolButton18", QStringLiteral("Следующий масштаб"));
    // The three mouse tools exclude one another. Moving is checked at the start, which marks the
    // button without running TBMoveClick.
    auto* tools = new QActionGroup(this);
    for (QAction* a : {TBZoom, TBMove, TbLabel}) {
        a->setCheckable(true);
        tools->addAction(a);
    }
    TBMove->setChecked(true);
    TBShowGeoTable->setCheckable(true);
    TBShowGeoTable->setChecked(true);
    TBCalcGeoTable->setCheckable(true);
    TBCalcGeoTable->setChecked(true);
    for (QAction* a : {TBZoom, TBMove, TbLabel, ToolButton11, ToolButton10, TBShowGeoTable, TBCalcGeoTable,
                       ToolButton12, ToolButton13, ToolButton15, ToolButton17, ToolButton18})
        ToolBarZoom->addAction(a);
    auto* panel3 = new QWidget(this);
    panel3->setObjectName(QStringLiteral("Panel3"));
    auto* p3 = new QHBoxLayout(panel3);
    p3->setContentsMargins(2, 0, 2, 0);
    p3->addWidget(new QLabel(QStringLiteral("M 1:"), panel3));
    EditScale = new QLineEdit(panel3);
    EditScale->setObjectName(QStringLiteral("EditScale"));
    EditScale->setMaximumWidth(80);
    SpeedButton2 = new QToolButton(panel3);
    SpeedButton2->setObjectName(QStringLiteral("SpeedButton2"));
    SpeedButton2->setText(QStringLiteral("▼"));
    PMenuScale = new QMenu(this);
    PMenuScale->setObjectName(QStringLiteral("PMenuScale"));
    // Names count from 1 and ScaleHints from 0, so NS1 shows ScaleHints()[0] and NS17 shows
    // ScaleHints()[16]. The list must hold at least seventeen entries. NSClick receives the number
    // that counts from 1, the same as from the picture menu.
    for (int i = 1; i <= 17; ++i) {
        const int d = SchemeTools::ScaleHints()[size_t(i - 1)];
        QAction* a = PMenuScale->addAction(QStringLiteral("1:%1").arg(d));
        a->setObjectName(QStringLiteral("NS%1").arg(i));
        a->setStatusTip(QString::number(d));
        // The number is captured by value, because the loop variable is gone by the time the item
        // is chosen.
        run(a, [this, i] { NSClick(i); });
    }
    connect(SpeedButton2, &QToolButton::released, this,
            [this] { CommandGuard::run([this] { SpeedButton2MouseUp(); }); });
    // The filter lets eventFilter see the Enter key released in this field and apply the typed
    // scale.
    EditScale->installEventFilter(this);
    p3->addWidget(EditScale);
    p3->addWidget(SpeedButton2);
    ToolBarZoom->addWidget(panel3);
    run(TBZoom, [this] {
        Tools->TBZoomClick();
        MapImage->ShowCursor();
        MapImage->update();
    });
    run(TBMove, [this] {
        Tools->TBMoveClick();
        MapImage->ShowCursor();
    });
    run(TbLabel, [this] {
        Tools->TbLabelClick();
        MapImage->ShowCursor();
    });
    run(ToolButton15, [this] { ToolButton15Click(); });
    // The first argument selects the kind of change: 1 enlarges and 2 reduces, with no scale
    // given. The panes' handlers pass 0 together with a scale of their own.
    run(ToolButton11, [this] { Scheme.SetScale(1, 0); });
    run(ToolButton10, [this] { Scheme.SetScale(2, 0); });
    run(ToolButton12, [this] { Scheme.FitAll(); });
    run(ToolButton17, [this] { Scheme.ZoomHistory(1); });
    run(ToolButton18, [this] { Scheme.ZoomHistory(2); });
    run(TBShowGeoTable, [this] { TBShowGeoTableClick(); });
    // The data module asks the window through this callback whether automatic recalculation is
    // switched on. It captures the window, so the destructor has to take it away again.
    Dm.TBCalcGeoTable = [this] { return TBCalcGeoTable->isChecked(); };
}

// The scheme above, the tables below.
void TCalcGeodetic::buildSplitter() {
    Splitter1 = new QSplitter(Qt::Vertical, this);
    Splitter1->setObjectName(QStringLiteral("Splitter1"));
    MapScrollBox = new QScrollArea(Splitter1);
    MapScrollBox->setObjectName(QStringLiteral("MapScrollBox"));
    MapScrollBox->setBackgroundRole(QPalette::Base);
    // Made without a parent because setWidget hands it to the scroll area, which then owns it.
    MapImage = new SchemeImage(Scheme, *Tools);
    MapScrollBox->setWidget(MapImage);
    // The image is stretched to the viewport, so the viewport's size measured in schemeArea is
    // also the size of the surface drawn on.
    MapScrollBox->setWidgetResizable(true);
    Panel4 = new QWidget(Splitter1);
    Panel4->setObjectName(QStringLiteral("Panel4"));
    auto* p4 = new QVBoxLayout(Panel4);
    p4->setContentsMargins(0, 0, 0, 0);
    SpeedButton3 = new QToolButton(Panel4);
    SpeedButton3->setObjectName(QStringLiteral("SpeedButton3"));
    SpeedButton3->setText(QStringLiteral("▼"));
    p4->addWidget(SpeedButton3, 0, Qt::AlignRight);
    connect(SpeedButton3, &QToolButton::clicked, this,
            [this] { CommandGuard::run([this] { SpeedButton3Click(); }); });
    PageControl1 = new QTabWidget(Panel4);
    PageControl1->setObjectName(QStringLiteral("PageControl1"));
    p4->addWidget(PageControl1, 1);
    // Both panes already have the splitter as parent; adding them here settles their order, the
    // scheme at index 0 and the tables at index 1. The stretch factors and the sizes set elsewhere
    // count on that order.
    Splitter1->addWidget(MapScrollBox);
    Splitter1->addWidget(Panel4);
    // The tables' pane gives way to the scheme down to a few lines; the
    // splitter makes it as tall as the user wants.
    Panel4->setMinimumHeight(120);
    Splitter1->setStretchFactor(0, 3);
    Splitter1->setStretchFactor(1, 2);
    connect(Splitter1, &QSplitter::splitterMoved, this,
            [this] { CommandGuard::run([this] { Splitter1Moved(); }); });
}

// "Пункты": the fixed points.
void TCalcGeodetic::buildStationsPage() {
    // The direction angle stands here twice, as the single column Dcut and as the three parts
    // Dcutg, Dcutm and Dcutc. setDmsColumns hides one form according to the project.
    DBGrid3 = grid(this, "DBGrid3", Dm.TGeoStation,
                   {"Flag", "SortNumber", "NPoint", "NSubPoint", "X", "Y", "Z", "Dcut", "Dcutg", "Dcutm",
                    "Dcutc", "L", "V"},
                   {"ю", "п. №", "Пункт ст.", "Пункт нав.", "X", "Y", "H", "Дир. угол", "Дир.°", "Дир.'",
                    "Дир.''", "L гор.", "L накл."},
                   {"L", "V"});
    auto* tabStation = new QWidget;
    tabStation->setObjectName(QStringLiteral("TabGeoStation"));
    (new QVBoxLayout(tabStation))->addWidget(DBGrid3);
    PageControl1->addTab(tabStation, QStringLiteral("Пункты"));
}

// "Хода": a card per station.
void TCalcGeodetic::buildTraversesPage() {
    auto* tabProj = new QWidget;
    tabProj->setObjectName(QStringLiteral("TabGeoProj"));
    auto* projLayout = new QVBoxLayout(tabProj);
    DBCtrlGrid1 = new DatasetCardGrid(Dm.TGeoProj, tabProj);
    DBCtrlGrid1->setObjectName(QStringLiteral("DBCtrlGrid1"));
    DBCtrlGrid1->setSummaryColumns(
        {"Move", "SortNumber", "NPoint", "Lcutg", "Lcutm", "Lcutc", "L", "X", "Y", "Z"});
    // Fills the card grid's panel, so the grid has to exist by now. It also records the edits by
    // number, which connectPages reads later.
    buildStationCard();
    TabCntProj = new QTabBar(tabProj);
    TabCntProj->setObjectName(QStringLiteral("TabCntProj"));
    TabCntProj->setShape(QTabBar::RoundedSouth);
    auto* cardHeader = new QWidget(tabProj);
    cardHeader->setObjectName(QStringLiteral("Panel5"));
    buildCardHeader(cardHeader);
    projLayout->addWidget(cardHeader);
    projLayout->addWidget(DBCtrlGrid1, 1);
    projLayout->addWidget(TabCntProj);
    PageControl1->addTab(tabProj, QStringLiteral("Хода"));
}

// The station's line, and below it the line of the side to the next
// station; each edit under its caption, a caption over the three parts of
// an angle.
void TCalcGeodetic::buildStationCard() {
    // The grid has four rows: captions in 0 and 2, edits in 1 and 3. An edit's caption goes into
    // the row above it, so "Lcutg" at row 1, column 3 with span 3 gets a caption in row 0 over
    // columns 3 to 5, which also covers "Lcutm" and "Lcutc".
    auto* card = new QGridLayout(DBCtrlGrid1->panel());
    card->setContentsMargins(2, 2, 2, 2);
    card->setVerticalSpacing(0);
    const struct {
        const char* column;
        const char* caption;
        int span;
        const char* tip;
        int row, col, number;
    } fields[] = {
        {"Move", "№ хода", 1, "Номер хода", 1, 0, 1},
        {"SortNumber", " №  п/п", 1, "Номер станции по порядку", 1, 1, 2},
        {"NPoint", "Имя   пункта ", 1, "Имя пункта", 1, 2, 3},
        {"Lcutg", "Измеренный угол", 3, "Измеренный угол, градусы", 1, 3, 5},
        {"Lcutm", nullptr, 0, "Измеренный угол, минуты", 1, 4, 6},
        {"Lcutc", nullptr, 0, "Измеренный угол, секунды", 1, 5, 7},
        {"EdLcut", "Поправки", 1, "Поправка измеренного угла, секунды", 1, 6, 15},
        {"EdX", "dХ, см", 1, "Поправка приращения X, см", 1, 7, 16},
        {"EdY", "dY, см", 1, "Поправка приращения Y, см", 1, 8, 17},
        {"X", "Координаты", 3, "Координата X, м", 1, 9, 4},
        {"Y", nullptr, 0, "Координата Y, м", 1, 10, 9},
        {"Z", nullptr, 0, "Высота H, м", 1, 11, 10},
        {"Vcutg", "Вертикальный угол", 3, "Вертикальный угол, градусы", 1, 12, 21},
        {"Vcutm", nullptr, 0, "Вертикальный угол, минуты", 1, 13, 22},
        {"Vcutc", nullptr, 0, "Вертикальный угол, секунды", 1, 14, 23},
        {"L", "Измер. линия", 1, "Измеренная горизонтальная линия до следующей станции, м", 3, 2, 8},
        {"Dcutg", "Дирекционный угол", 3, "Дирекционный угол стороны, градусы", 3, 3, 11},
        {"Dcutm", nullptr, 0, "Дирекционный угол стороны, минуты", 3, 4, 12},
        {"Dcutc", nullptr, 0, "Дирекционный угол стороны, секунды", 3, 5, 13},
        {"EdL", "линии", 1, "Поправка линии, см", 3, 6, 14},
        {"V", "Накл. линия", 1, "Наклонная линия до следующей станции, м", 3, 9, 25}};
    for (const auto& f : fields) {
        // An edit without a caption of its own lies under the spanning caption of an edit to its
        // left.
        if (f.caption) {
            auto* caption = new QLabel(QString::fromUtf8(f.caption), DBCtrlGrid1->panel());
            caption->setObjectName(QStringLiteral("Caption%1").arg(f.number));
            card->addWidget(caption, f.row - 1, f.col, 1, f.span);
        }
        auto* edit = new QLineEdit(DBCtrlGrid1->panel());
        edit->setObjectName(QStringLiteral("DBEdit%1").arg(f.number));
        // Kept by number, so that connectPages can find the parts of the measured angle as 5, 6
        // and 7. Renumbering a field changes its object name and this key together.
        m_cardEdits.insert(f.number, edit);
        edit->setToolTip(QString::fromUtf8(f.tip));
        bindEdit(edit, Dm.TGeoProj, QString::fromLatin1(f.column));
        card->addWidget(edit, f.row, f.col);
    }
    DBCtrlGrid1->setToolTip(CalcGeodeticData::ClosedTraverseEntry());
    DBCtrlGrid1->setWhatsThis(CalcGeodeticData::ClosedTraverseEntry());
}

// "Пикеты".
void TCalcGeodetic::buildPicketsPage() {
    auto* tabPoint = new QWidget;
    tabPoint->setObjectName(QStringLiteral("TabGeoPoint"));
    auto* pointLayout = new QVBoxLayout(tabPoint);
    TabCntPoint = new QTabBar(tabPoint);
    TabCntPoint->setObjectName(QStringLiteral("TabCntPoint"));
    // Both horizontal and vertical angles are bound in two forms, one column or three parts, and
    // setDmsColumns shows one form at a time. The mark column can be seen but not typed into.
    DBGrid1 = grid(this, "DBGrid1", Dm.TGeoPoint,
                   {"Flag",  "Move",  "SortNumber", "NChildPoint", "NSubPoint", "V",     "Lcut",
                    "Lcutg", "Lcutm", "Lcutc",      "hp",          "Vcut",      "Vcutg", "Vcutm",
                    "Vcutc", "hh",    "L",          "X",           "Y",         "Z"},
                   {"ю",       "Ход",    "п. №",   "Пункт",   "Пункт н.",   "L накл.", "Гор.угол",
                    "Гор.°",   "Гор.'",  "Гор.''", "h приб.", "Угол накл.", "Накл.°",  "Накл.'",
                    "Накл.''", "h нав.", "L гор.", "X",       "Y",          "H"},
                   {"Flag"});
    pointLayout->addWidget(DBGrid1, 1);
    pointLayout->addWidget(TabCntPoint);
    PageControl1->addTab(tabPoint, QStringLiteral("Пикеты"));
}

// "Нивелирование": a card per levelling row.
void TCalcGeodetic::buildLevellingPage() {
    auto* tabHeight = new QWidget;
    tabHeight->setObjectName(QStringLiteral("TabGeoHeight"));
    auto* heightLayout = new QVBoxLayout(tabHeight);
    DBCtrlGrid2 = new DatasetCardGrid(Dm.TGeoHeight, tabHeight);
    DBCtrlGrid2->setObjectName(QStringLiteral("DBCtrlGrid2"));
    DBCtrlGrid2->setSummaryColumns({"Move", "SortNumber", "NPoint", "Exces", "Support", "Correction", "Z"});
    {
        auto* card = new QHBoxLayout(DBCtrlGrid2->panel());
        card->setContentsMargins(2, 2, 2, 2);
        // The card has one field more than the summary line of the other rows: CorExces is shown
        // for the current row alone.
        for (const char* column :
             {"Move", "SortNumber", "NPoint", "Exces", "Support", "Correction", "CorExces", "Z"}) {
            auto* edit = new QLineEdit(DBCtrlGrid2->panel());
            edit->setObjectName(QStringLiteral("Level") + QString::fromLatin1(column));
            bindEdit(edit, Dm.TGeoHeight, QString::fromLatin1(column));
            card->addWidget(edit);
        }
    }
    TabCntHeight = new QTabBar(tabHeight);
    TabCntHeight->setObjectName(QStringLiteral("TabCntHeight"));
    heightLayout->addWidget(DBCtrlGrid2, 1);
    heightLayout->addWidget(TabCntHeight);
    PageControl1->addTab(tabHeight, QStringLiteral("Нивелирование"));
}

// The pages' tab bars, cards and grids connected to their commands.
void TCalcGeodetic::connectPages() {
    connect(PageControl1, &QTabWidget::currentChanged, this, [this](int i) { PageControl1Change(i); });
    // While ShowTabs refills a bar, its index changes are not the user's. The flag keeps them from
    // overwriting the stored tab and filtering the rows again.
    connect(TabCntProj, &QTabBar::currentChanged, this, [this](int i) {
        if (!m_filling)
            CommandGuard::run([this, i] { TabCntProjChange(i); });
    });
    connect(TabCntPoint, &QTabBar::currentChanged, this, [this](int i) {
        if (!m_filling)
            CommandGuard::run([this, i] { TabCntPointChange(i); });
    });
    connect(TabCntHeight, &QTabBar::currentChanged, this, [this](int i) {
        if (!m_filling)
            CommandGuard::run([this, i] { TabCntHeightChange(i); });
    });
    // The navigator follows the user: entering a card grid binds it to that grid's dataset. The
    // two table grids do the same through the focus event in eventFilter.
    connect(DBCtrlGrid1, &DatasetCardGrid::entered, this, [this] { bindNavigator(Dm.TGeoProj); });
    connect(DBCtrlGrid2, &DatasetCardGrid::entered, this, [this] { bindNavigator(Dm.TGeoHeight); });
    // A double click asks for the current object's view, which does nothing yet.
    connect(DBCtrlGrid1, &DatasetCardGrid::doubleClicked, ToolButton13, &QAction::trigger);
    connect(DBGrid1, &QTableView::doubleClicked, this,
            [this] { CommandGuard::run([this] { ToolButton15Click(); }); });
    // The watched widgets serve different branches of eventFilter: the splitter and the viewport
    // for their size, the two tables for focus, the pickets' table for keys as well, and the card
    // grid for the card's keys. A widget left out here would silently lose its branch.
    Splitter1->installEventFilter(this);
    MapScrollBox->viewport()->installEventFilter(this);
    DBGrid3->installEventFilter(this);
    DBGrid1->installEventFilter(this);
    DBCtrlGrid1->installEventFilter(this);
    // The degrees, minutes and seconds of the measured angle.
    for (int n : {5, 6, 7})
        m_cardEdits.value(n)->installEventFilter(this);
}

// The status bar's seven panels.
void TCalcGeodetic::buildStatusBar() {
    MapStatusBar = new QStatusBar(this);
    MapStatusBar->setObjectName(QStringLiteral("MapStatusBar"));
    const int widths[7] = {80, 150, 100, 100, 80, 80, 50};
    // Seven labels are made with fixed least widths, and ShowSchemeTexts fills the first four.
    for (int i = 0; i < 7; ++i) {
        StatusPanels[i] = new QLabel(MapStatusBar);
        StatusPanels[i]->setObjectName(QStringLiteral("Panel%1").arg(i));
        StatusPanels[i]->setMinimumWidth(widths[i]);
        MapStatusBar->addWidget(StatusPanels[i]);
    }
}

// Calc, Scheme and Dm are held by reference and may outlive the window. Their callbacks capture
// it, so they are emptied here; otherwise the next recalculation or redraw would call into a
// deleted window. A callback added in FormShow or in a builder needs its line here too.
TCalcGeodetic::~TCalcGeodetic() {
    Calc.RefillTabs = nullptr;
    Calc.RedrawScheme = nullptr;
    Scheme.Redrawn = nullptr;
    Dm.TBCalcGeoTable = nullptr;
}

void TCalcGeodetic::buildMenu() {
    auto menu = [this](const QString& title) { return MainMenu1->addMenu(title); };
    // Adds an item with its object name. The name matters beyond looks: some of the handlers below
    // pass it on to select the operation or the report template.
    auto item = [this](QMenu* m, const char* name, const QString& text, bool enabled = true) {
        QAction* a = m->addAction(text);
        a->setObjectName(QString::fromLatin1(name));
        a->setEnabled(enabled);
        return a;
    };
    QMenu* projects = menu(QStringLiteral("Проекты"));
    run(item(projects, "N21", QStringLiteral("Выбор из списка")), [this] { ChooseProject(); });
    N22 = item(projects, "N22", QStringLiteral("Параметры"));
    run(N22, [this] { N22Click(); });

    QMenu* traverse = menu(QStringLiteral("Теодолитный ход"));
    nRotateWay = item(traverse, "nRotateWay", QStringLiteral("Изменить направление хода"));
    nCalcHorL = item(traverse, "nCalcHorL", QStringLiteral("Рассчитать горизонтальное расстояние"));
    run(nRotateWay, [this] { nRotateWayClick(); });
    run(nCalcHorL, [this] { nCalcHorLClick(); });

    QMenu* parcel = menu(QStringLiteral("Участок"));
    N32 = item(parcel, "N32", QStringLiteral("Создать"), false);
    N33 = item(parcel, "N33", QStringLiteral("Дополнить координатами"), false);
    N35 = item(parcel, "N35", QStringLiteral("Сохранить координаты в косметический слой"));
    run(N35, [this] { N35Click(); });
    // The first text of each pair is both the item's object name and the key given to
    // SaveToParcel, so changing it changes what is saved.
    const std::pair<const char*, const char*> toParcel[] = {
        {"N48", "Сохранить высоты в косметический слой"},
        {"N66", "Добавить координаты пунктов"},
        {"N67", "Добавить координаты теодолитного хода"},
        {"N68", "Добавить координаты пикетов"},
        {"N73", "Добавить координаты текущего теодолитного хода"},
        {"N76", "Сохранить высоты текущего теодолитного хода"},
        {"N74", "Добавить координаты текущей группы пикетов"},
        {"N75", "Сохранить высоты текущей группы пикетов"}};
    for (const auto& [name, text] : toParcel)
        run(item(parcel, name, QString::fromUtf8(text)), [this, handler = QString::fromLatin1(name)] {
            // The parcel is chosen through a callback, which leaves it to Calc when, and whether,
            // to open the list.
            Calc.SaveToParcel(handler, [](const QString& caption) { return pickParcel(caption); });
        });

    N1 = MainMenu1->addAction(QStringLiteral("Расчёт"));
    N1->setObjectName(QStringLiteral("N1"));
    run(N1, [this] { ToolButton4Click(); });

    QMenu* adjust = menu(QStringLiteral("Уравнивание"));
    QMenu* traverses = adjust->addMenu(QStringLiteral("теодолитного хода"));
    // Each entry pairs an item with the member function of Calc that carries it out. A null
    // pointer means there is no command: the item is shown disabled and nothing is connected.
    const struct {
        const char* name;
        const char* text;
        void (CalcGeodeticData::*command)();
    } adjustments[] = {
        {"N34", "замкнутого теодолитного хода", &CalcGeodeticData::AdjustClosedTraverse},
        {"N36", "разомкнутого теодолитного хода между двумя твёрдыми пунктами с примычными углами",
         &CalcGeodeticData::AdjustOpenTraverseWithConnectingAngles},
        {"N30", "разомкнутого теодолитного хода между двумя твёрдыми пунктами без примычных углов",
         &CalcGeodeticData::AdjustOpenTraverseWithoutConnectingAngles},
        {"N40", "системы теодолитных ходов с одной узловой точкой",
         &CalcGeodeticData::AdjustSystemWithNodalPoint},
        {"N59", "одиночного хода строгим способом", &CalcGeodeticData::AdjustSingleTraverseRigorously},
        {"N60", "системы теодолитных ходов строгим способом",
         &CalcGeodeticData::AdjustTraverseSystemRigorously},
        {"N37", "замкнутых свободных замкнутых теодолитных полигонов (метод Попова - уравнения поправок)",
         nullptr},
        {"N38", "замкнутых свободных замкнутых полигонов способом полигонов  (метод Попова)", nullptr},
        {"N39", "очистка параметров уравнивания", &CalcGeodeticData::ClearTraverseAdjustment},
    };
    for (const auto& a : adjustments) {
        QAction* x = item(traverses, a.name, QString::fromUtf8(a.text), a.command != nullptr);
        if (a.command)
            run(x, [this, c = a.command] {
                (Calc.*c)();
                refitScheme();
            });
    }
    QMenu* levelling = adjust->addMenu(QStringLiteral("нивелирования"));
    // Adjusting the levelling is followed by a new fit of the scheme, as with the traverse items
    // above. Clearing the levelling parameters, the next item, leaves the view as it is.
    run(item(levelling, "N52", QStringLiteral("уравнивание")), [this] {
        Calc.AdjustLevellingLines();
        refitScheme();
    });
    run(item(levelling, "N51", QStringLiteral("очистка параметров уравнивания")),
        [this] { Calc.ClearLevellingAdjustment(); });

    QMenu* picture = menu(QStringLiteral("Рисунок"));
    QAction* refresh = item(picture, "N10", QStringLiteral("Обновить экран"));
    refresh->setShortcut(QKeySequence(Qt::Key_F5));
    run(refresh, [this] { Scheme.RedrawScheme(); });
    run(item(picture, "N11", QStringLiteral("Предшествующий масштаб")), [this] { Scheme.ZoomHistory(1); });
    run(item(picture, "N12", QStringLiteral("Следующий масштаб")), [this] { Scheme.ZoomHistory(2); });
    run(item(picture, "N14", QStringLiteral("Все объекты")), [this] { Scheme.FitAll(); });
    run(item(picture, "N15", QStringLiteral("Текущий объект")), [this] { Tools->CentreOnData(2); });
    QMenu* scales = picture->addMenu(QStringLiteral("Шкала"));
    scales->setObjectName(QStringLiteral("N16"));
    // The same seventeen scales as in the tool bar's popup, under the names NM1 to NM17. Both
    // lists call NSClick with the same number, so they have to stay in step.
    for (int i = 1; i <= 17; ++i) {
        QAction* a = item(scales, "", QStringLiteral("1:%1").arg(SchemeTools::ScaleHints()[size_t(i - 1)]));
        a->setObjectName(QStringLiteral("NM%1").arg(i));
        run(a, [this, i] { NSClick(i); });
    }
    run(item(picture, "N17", QStringLiteral("Позиционирование на объект")), [this] { ToolButton15Click(); });
    QAction* in = item(picture, "N19", QStringLiteral("Увеличить"));
    in->setShortcut(QKeySequence(Qt::Key_F4));
    run(in, [this] { Scheme.SetScale(1, 0); });
    QAction* out = item(picture, "N20", QStringLiteral("Уменьшить"));
    out->setShortcut(QKeySequence(Qt::Key_F3));
    run(out, [this] { Scheme.SetScale(2, 0); });

    QMenu* view = menu(QStringLiteral("Отображение"));
    NShowLine = item(view, "NShowLine", QStringLiteral("расстояний"));
    NShowCut = item(view, "NShowCut", QStringLiteral("измеренных углов"));
    NSplitPnt = item(view, "NSplitPnt", QStringLiteral("примычних пунктов"));
    nViewPoints = item(view, "nViewPoints", QStringLiteral("пикетов"));
    nViewColor = item(view, "nViewColor", QStringLiteral("рисунка в цвете"));
    for (QAction* a : {NShowLine, NShowCut, NSplitPnt, nViewPoints, nViewColor})
        a->setCheckable(true);
    // The check marks start from the scheme's current options. setChecked does not emit triggered,
    // so setting them causes no redraw.
    NShowLine->setChecked(Scheme.NShowLine);
    NShowCut->setChecked(Scheme.NShowCut);
    NSplitPnt->setChecked(Scheme.NSplitPnt);
    nViewPoints->setChecked(Scheme.nViewPoints);
    nViewColor->setChecked(Scheme.nViewColor);
    run(NShowLine, [this] { NShowLineClick(); });
    run(NShowCut, [this] { NShowCutClick(); });
    run(NSplitPnt, [this] { NSplitPntClick(); });
    // This option and the colour each write their own flag and redraw once, without marking the
    // objects as not loaded. The other three options go through schemeOptionChanged.
    run(nViewPoints, [this] {
        Scheme.nViewPoints = nViewPoints->isChecked();
        Scheme.RedrawScheme();
    });
    run(nViewColor, [this] {
        Scheme.nViewColor = nViewColor->isChecked();
        Scheme.RedrawScheme();
    });

    QMenu* print = menu(QStringLiteral("Печать"));
    const std::pair<const char*, const char*> statements[] = {{"N44", "рисунка на чистом листе"},
                                                              {"N45", "описания теодолитных ходов"},
                                                              {"N47", "уравнивания теодолитных ходов"},
                                                              {"N46", "вычисления координат пикетов"},
                                                              {"N54", "ведомости превышений и отметок"}};
    QList<QAction*> printed;
    for (const auto& [name, text] : statements) {
        QAction* a = item(print, name, QString::fromUtf8(text));
        // The item's object name is the handler that RunFixed looks up in its table of templates;
        // a name missing from that table prints nothing.
        run(a, [this, handler = QString::fromLatin1(name)] { GeodeticReports::RunFixed(handler, Scheme); });
        printed << a;
    }
    // The same lookup tells the menu which template file each printed item needs, so the actions
    // must already carry their names.
    ReportTemplates::MarkMenu(print, printed, [](QAction* a) {
        return QStringList{GeodeticReports::TemplateName(a->objectName())};
    });
    run(item(print, "N57", QStringLiteral("изменить шаблон")), [this] { N57Click(); });
    run(item(print, "N58", QStringLiteral("открыть")), [this] { N58Click(); });
    buildFileMenus();
    // "ImportMenu" has to stand in the menu bar before this search, since the two import items are
    // added to it at once. That is why buildFileMenus comes first.
    QMenu* importMenu = MainMenu1->findChild<QMenu*>(QStringLiteral("ImportMenu"));
    N55 = item(importMenu, "N55", QStringLiteral("теодолитного хода из участка"));
    N71 = item(importMenu, "N71", QStringLiteral("пикетов/засечек из участка"));
    run(N55, [this] { N55Click(); });
    run(N71, [this] { N71Click(); });
    nHelp = MainMenu1->addAction(QStringLiteral("?"));
    nHelp->setObjectName(QStringLiteral("nHelp"));
    nHelp->setShortcut(QKeySequence(Qt::Key_F1));
    // Added to the dialog as well as to the menu bar, so that F1 belongs to the window itself.
    addAction(nHelp);
    run(nHelp, [this] { nHelpClick(); });
}

// --- Life cycle -------------------------------------------------------------------------------

void TCalcGeodetic::FormShow() {
    // Prepares the window before each showing. The callbacks come first, so that what Scheme.Shown
    // draws already reaches the image and the status texts. The drawing area is set before
    // Scheme.Shown, and the tabs are filled last, after the project's settings have been applied.
    Calc.RefillTabs = [this] {
        Calc.FillAllTabs();
        ShowTabs();
    };
    // Used after the data has changed: the objects are marked as not loaded before the redraw, so
    // that it does not go by the old ones.
    Calc.RedrawScheme = [this] {
        Scheme.ObjectsLoaded = false;
        Scheme.RedrawScheme();
    };
    Scheme.Redrawn = [this] {
        MapImage->update();
        ShowSchemeTexts();
    };
    schemeArea();
    Scheme.Shown();
    ShowSchemeTexts();
    ApplyProjectSettings();
    // A calculation flag left over from earlier would make FormActivate and refitScheme return at
    // once and leave the scheme unfitted.
    Calc.Calculating = false;
    Calc.FillAllTabs();
    ShowTabs();
}

void TCalcGeodetic::schemeArea() {
    // The visible part of the scroll area is what counts, without its frame and scroll bars. The
    // screen's resolution goes along with the size.
    const QSize area = MapScrollBox->viewport()->size();
    Scheme.SetDrawingArea(area.width(), area.height(), VectorPicture::screenDpi());
}

// Fits the whole scheme to the current area. It runs on showing, on activation and on a new
// viewport size, so it has to stand being called repeatedly; during a calculation it leaves the
// scheme alone.
void TCalcGeodetic::FormActivate() {
    if (Calc.Calculating)
        return;
    schemeArea();
    Scheme.FitAll();
}

void TCalcGeodetic::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // The order matters: activating the layout gives the widgets their real sizes, the split then
    // divides the real height, and only after that is the scheme's area measured and fitted.
    layout()->activate();
    splitScheme();
    CommandGuard::run([this] { FormActivate(); });
}

void TCalcGeodetic::splitScheme() {
    // Until the user moves the splitter, the scheme has three fifths of the
    // height above the tables.
    const int height = Splitter1->height();
    // The second size is what remains after the first, so rounding loses no pixel: a height of 801
    // gives 480 and 321. With the tables hidden or no height yet, the sizes are left alone.
    if (!m_splitMoved && Panel4->isVisible() && height > 0)
        Splitter1->setSizes({height * 3 / 5, height - height * 3 / 5});
}

// Brings the open datasets of the project, the traverses and the pickets up to date before the
// window goes. A VlmError is shown and answered with false, which keeps the window open so that
// the user can correct the data.
bool TCalcGeodetic::FormClose() {
    try {
        for (Dataset* ds : {Dm.TGeodetic, Dm.TGeoProj, Dm.TGeoPoint})
            if (ds && ds->isActive())
                ds->refresh();
    } catch (const VlmError& e) {
        Prompt::error(e.message());
        return false;
    }
    return true;
}

void TCalcGeodetic::changeEvent(QEvent* event) {
    QDialog::changeEvent(event);
    // Qt sends this event on losing activation too; the second test keeps the gain alone.
    if (event->type() == QEvent::ActivationChange && isActiveWindow())
        CommandGuard::run([this] { FormActivate(); });
}

void TCalcGeodetic::closeEvent(QCloseEvent* event) {
    // QDialog::closeEvent rejects a visible dialog, which leads to done, so closing by the title
    // bar can pass through FormClose twice.
    if (!FormClose()) {
        event->ignore();
        return;
    }
    QDialog::closeEvent(event);
}

// Escape and other ways of ending the dialog come through here without a close event, so the same
// check is made. Returning without the base call leaves the dialog running.
void TCalcGeodetic::done(int result) {
    if (!FormClose())
        return;
    QDialog::done(result);
}

// --- Projects ---------------------------------------------------------------------------------

void TCalcGeodetic::SpeedButton1Click() {
    ChooseProject();
}

void TCalcGeodetic::ChooseProject() {
    // The answer is not asked: the window goes on with the current project.
    GeodesyWindows::exec(QStringLiteral("ListProject"), QStringLiteral("Select"));
    // The settings come first because the tables depend on them. The objects are loaded between
    // clearing and setting ObjectsLoaded, so that FitAll draws the newly loaded ones, and the tabs
    // are rebuilt last for the chosen project.
    ApplyProjectSettings();
    Scheme.ObjectsLoaded = false;
    Scheme.LoadProjectObjects();
    Scheme.ObjectsLoaded = true;
    Scheme.FitAll();
    Calc.FillAllTabs();
    ShowTabs();
}

void TCalcGeodetic::N22Click() {
    Dataset* projects = Dm.TGeodetic;
    // Without an open dataset and a current row there is nothing to edit. The row is put into edit
    // state before the card opens, and the settings are applied again whatever the card answers.
    if (!projects->isActive() || projects->isEmpty())
        return;
    projects->edit();
    GeodesyWindows::exec(QStringLiteral("NewProject"), QStringLiteral("Edit"));
    ApplyProjectSettings();
}

// Switches the angle columns of both tables between their two forms. With true, Lcut, Vcut and
// Dcut are visible and the nine part columns are hidden; with false it is the other way round.
void TCalcGeodetic::setDmsColumns(bool decimal) {
    auto hide = [](QTableView* view, const char* field, bool hidden) {
        auto* model = qobject_cast<DatasetModel*>(view->model());
        if (!model)
            return;
        const int column = model->columnOfField(QString::fromLatin1(field));
        // A field the table does not show has no column number, and hiding is then skipped.
        if (column >= 0)
            view->setColumnHidden(column, hidden);
    };
    for (const char* f : {"Lcut", "Vcut"})
        hide(DBGrid1, f, !decimal);
    for (const char* f : {"Lcutg", "Lcutm", "Lcutc", "Vcutg", "Vcutm", "Vcutc"})
        hide(DBGrid1, f, decimal);
    hide(DBGrid3, "Dcut", !decimal);
    for (const char* f : {"Dcutg", "Dcutm", "Dcutc"})
        hide(DBGrid3, f, decimal);
}

void TCalcGeodetic::ApplyProjectSettings() {
    // Calc works out its settings first, because the side of the angles is read from Calc.TBLeft
    // just below. Setting the two buttons emits no triggered, so it neither writes HV nor starts a
    // recalculation.
    Calc.ApplyProjectSettings();
    setDmsColumns(Dm.ProjectDegree() == 1);
    TBLeft->setChecked(Calc.TBLeft);
    TBRight->setChecked(!Calc.TBLeft);
    for (QTableView* v : {DBGrid3, DBGrid1})
        v->viewport()->update();
    DBCtrlGrid1->reload();
    DBCtrlGrid2->reload();
}

// --- Grids and tabs ---------------------------------------------------------------------------

void TCalcGeodetic::bindNavigator(Dataset* ds) {
    DBNavigator->setDataset(ds);
}

void TCalcGeodetic::PageControl1Change(int index) {
    // The entries stand in the order of the tabs. The index is -1 when there is no current page,
    // which the range check turns away.
    Dataset* sets[] = {Dm.TGeoStation, Dm.TGeoProj, Dm.TGeoPoint, Dm.TGeoHeight};
    if (index >= 0 && index < 4)
        bindNavigator(sets[index]);
}

bool TCalcGeodetic::eventFilter(QObject* watched, QEvent* event) {
    // The card's keys are tried before the rest. Returning true consumes the event, so the watched
    // widget does not see it; what falls through ends in the base class.
    if (cardKey(watched, event))
        return true;
    // A new size of the window: the scheme keeps its share and is fitted to
    // its new area, as when the window is activated.
    if (event->type() == QEvent::Resize && isVisible()) {
        // A new height of the splitter restores the scheme's share. That in turn resizes the
        // viewport, whose own event arrives here and fits the scheme, so the fit works with the
        // final size.
        if (watched == Splitter1)
            splitScheme();
        else if (watched == MapScrollBox->viewport())
            CommandGuard::run([this] { FormActivate(); });
    }
    if (watched == EditScale && event->type() == QEvent::KeyRelease) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            CommandGuard::run([this] { EditScaleKeyUp(); });
            return true;
        }
    }
    if (watched == DBGrid1 && picketGridKey(event))
        return true;
    // The navigator moves to the table that gets the focus. The event is not consumed, since the
    // table needs it as well.
    if (event->type() == QEvent::FocusIn) {
        if (watched == DBGrid3)
            bindNavigator(Dm.TGeoStation);
        else if (watched == DBGrid1)
            bindNavigator(Dm.TGeoPoint);
    }
    return QDialog::eventFilter(watched, event);
}

void TCalcGeodetic::ShowTabs() {
    // Removing and adding tabs makes the bar emit currentChanged. If tab 2 was stored, the first
    // added tab would announce index 0, and the handler would overwrite the stored 2 and filter by
    // the wrong tab. The flag holds the handlers off until the stored tab is selected again.
    m_filling = true;
    auto fill = [](QTabBar* bar, const QStringList& tabs, int selected) {
        while (bar->count() > 0)
            bar->removeTab(0);
        for (const QString& t : tabs)
            bar->addTab(t);
        bar->setCurrentIndex(selected);
    };
    fill(TabCntProj, Calc.TraverseTabs, Calc.TraverseTab);
    fill(TabCntPoint, Calc.PicketGroupTabs, Calc.PicketGroupTab);
    fill(TabCntHeight, Calc.LevellingTabs, Calc.LevellingTab);
    m_filling = false;
}

void TCalcGeodetic::TabCntProjChange(int index) {
    // The tab is stored before the filter runs, since FilterTraverse takes no argument and has to
    // find the choice in Calc. The two handlers below keep the same order.
    Calc.TraverseTab = index;
    Calc.FilterTraverse();
}

void TCalcGeodetic::TabCntPointChange(int index) {
    Calc.PicketGroupTab = index;
    Calc.FilterPicketGroup();
}

void TCalcGeodetic::TabCntHeightChange(int index) {
    Calc.LevellingTab = index;
    Calc.FilterLevellingLine();
}

// --- Computation ------------------------------------------------------------------------------

void TCalcGeodetic::ToolButton4Click() {
    // The computation comes before the fit, so that the scheme is fitted to the points as they are
    // afterwards.
    Calc.Recalculate(true, true);
    refitScheme();
}

void TCalcGeodetic::refitScheme() {
    // A computation moves the points: the scheme is fitted to them again, as
    // when the window comes to the front.
    if (Calc.Calculating)
        return;
    schemeArea();
    Scheme.FitAll();
}

// Stores the side of the measured angles in the project's HV and recalculates at once, since the
// results depend on it. Without a project nothing is written.
void TCalcGeodetic::setAngles(bool right) {
    Dataset* projects = Dm.TGeodetic;
    if (projects->isEmpty())
        return;
    projects->edit();
    projects->fieldByName(QStringLiteral("HV")).setValue(right);
    projects->refresh();
    ToolButton4Click();
}

void TCalcGeodetic::TBLeftClick() {
    setAngles(true);
}

void TCalcGeodetic::TBRightClick() {
    setAngles(false);
}

void TCalcGeodetic::ToolButton8Click() {
    // Goes through the project's datasets from the project itself down to the levelling rows. One
    // that is not set or not open is passed over.
    for (Dataset* ds : {Dm.TGeodetic, Dm.TGeoStation, Dm.TGeomove, Dm.PGeomove, Dm.HGeomove, Dm.TGeoProj,
                        Dm.TGeoPoint, Dm.TGeoHeight})
        if (ds && ds->isActive())
            ds->refresh();
}

void TCalcGeodetic::nHelpClick() {
    Help::ShowTopic(QStringLiteral("Theodolitic"));
}

// --- Panes and switches -----------------------------------------------------------------------

void TCalcGeodetic::TBShowGeoTableClick() {
    const bool shown = TBShowGeoTable->isChecked();
    Panel4->setVisible(shown);
    // A pane that comes back without height gets 163 pixels, and the scheme the rest: 700 becomes
    // 537 and 163. The lower limit of 1 keeps the scheme's size positive when the splitter is
    // shorter than that.
    if (shown && Panel4->height() == 0)
        Splitter1->setSizes({std::max(1, Splitter1->height() - 163), 163});
    schemeArea();
    // Showing or hiding the tables hands the current scale back to the scheme, where FormActivate
    // would fit the whole of it.
    Scheme.SetScale(0, Scheme.Scale / 100000);
}

void TCalcGeodetic::SpeedButton3Click() {
    // Unchecking the action does not emit triggered, so its handler is called directly to hide the
    // tables.
    TBShowGeoTable->setChecked(false);
    TBShowGeoTableClick();
}

void TCalcGeodetic::Splitter1Moved() {
    // Dragging the handle emits this signal, while setSizes does not, so the automatic split does
    // not count as the user's. From here on splitScheme leaves the sizes alone.
    m_splitMoved = true;
    // The card grids hold as many rows as their height does.
    DBCtrlGrid1->reload();
    DBCtrlGrid2->reload();
    schemeArea();
    Scheme.SetScale(0, Scheme.Scale / 100000);
}

// Carries the three menu marks into the scheme and redraws it from newly loaded objects. With
// redrawFirst there is one more redraw before that, with the loaded mark still as it was.
void TCalcGeodetic::schemeOptionChanged(bool redrawFirst) {
    Scheme.NShowLine = NShowLine->isChecked();
    Scheme.NShowCut = NShowCut->isChecked();
    Scheme.NSplitPnt = NSplitPnt->isChecked();
    if (redrawFirst)
        Scheme.RedrawScheme();
    Scheme.ObjectsLoaded = false;
    const bool was = Calc.Calculating;
    // With the flag raised, an activation or resize during the redraw does not fit the scheme in
    // between. The former value is put back, also when the redraw throws, so a calculation already
    // under way keeps its flag.
    Calc.Calculating = true;
    try {
        Scheme.RedrawScheme();
    } catch (...) {
        Calc.Calculating = was;
        throw;
    }
    Calc.Calculating = was;
}

void TCalcGeodetic::NShowLineClick() {
    schemeOptionChanged(true);
}

void TCalcGeodetic::NShowCutClick() {
    schemeOptionChanged(true);
}

void TCalcGeodetic::NSplitPntClick() {
    schemeOptionChanged(false);
}

void TCalcGeodetic::N35Click() {
    Calc.SaveCoordinatesToCosmeticLayer(
        [] { return pickParcel(QStringLiteral("Выберите участок для создания косметического слоя")); });
}

void TCalcGeodetic::ShowSchemeTexts() {
    // Copies the scheme's first four status texts and its scale into the window. The panels and
    // StatusText are matched by index.
    for (int i = 0; i < 4; ++i)
        StatusPanels[i]->setText(Scheme.StatusText[size_t(i)]);
    EditScale->setText(Scheme.EditScale);
}

namespace CalcGeodeticWindow {

// Creates the window on the first call. While it exists, later calls answer the same one, and the
// objects passed to them have no effect, because the window keeps the references it was created
// with.
TCalcGeodetic* Ensure(TDM3& dm, CalcGeodeticData& calc, TraverseSchemeData& scheme) {
    if (!g_window)
        g_window = new TCalcGeodetic(dm, calc, scheme);
    return g_window;
}

void Show(TDM3& dm, CalcGeodeticData& calc, TraverseSchemeData& scheme) {
    Ensure(dm, calc, scheme);
    // The whole screen also where no window manager maximises the window.
    if (!g_window->isVisible())
        if (const QScreen* screen = g_window->screen())
            g_window->setGeometry(screen->availableGeometry());
    g_window->setWindowState(Qt::WindowMaximized);
    // Called before the modal loop, so callbacks, settings and tabs are ready when the window
    // appears; the show event then fits the scheme to the real size.
    g_window->FormShow();
    Modal::exec(g_window);
}

// Answers the window without creating it, and null before the first Ensure and after Reset.
TCalcGeodetic* Existing() {
    return g_window;
}

void Reset() {
    // Deleting null does nothing, so this may be called without a window. The QPointer clears
    // itself, and the next Ensure creates the window anew with the objects it is given.
    delete g_window;
}

} // namespace CalcGeodeticWindow
