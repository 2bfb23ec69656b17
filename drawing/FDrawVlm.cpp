// The drawing editor window: its menus, tool bar, layer lists and panels,
// the mouse of its pictures handed to the interaction, and the controls
// brought up to date after each event.
#include "drawing/FDrawVlm.h"

#include "common/ScreenCursors.h"
#include "data/Data1.h"
#include "data/Data2.h"
#include "data/FListData.h"
#include "directories/FDirectory.h"
#include "directories/Seek.h"
#include "drawing/DrawingLinks.h"
#include "drawing/EditorViewUi.h"
#include "drawing/LayerIcons.h"
#include "drawing/ParcelPanelUi.h"
#include "drawing/PictureExport.h"
#include "drawing/ScaleMenuUi.h"
#include "drawing/calc/CalcTableUi.h"
#include "platform/dataset/Dataset.h"
#include "platform/dataset/DatasetField.h"
#include "platform/dialogs/CommandGuard.h"
#include "platform/report/ReportDesignerUi.h"
#include "shell/FStart.h"
#include "shell/FileDialogUi.h"
#include "shell/StartData.h"

#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QCloseEvent>
#include <QHeaderView>
#include <QIcon>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QMouseEvent>
#include <QPainter>
#include <QPixmap>
#include <QScreen>
#include <QScrollArea>
#include <QSlider>
#include <QSplitter>
#include <QStatusBar>
#include <QToolBar>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <QWheelEvent>

// Builds the drawing editor's window and joins its widgets to the interaction, the model, printing
// and the popups. Mouse and wheel events on the overlay picture go through eventFilter into
// Interaction, and items made by action() run their command under CommandGuard; both paths end in
// Sync, which copies the resulting state back to the controls. Widgets and actions are looked up
// by object name across the builders, so a name is shared state and the builders must run in the
// constructor's order. Pictures follow the size of the scroll box's viewport, which is recorded in
// Host before anything is composed. ShowDrawVlm creates the window or reuses it and activates it
// at once; FreeDrawVlm deletes it and clears the pointer.
TDrawVlm* DrawVlm = nullptr;

namespace {
// The runner sits in a function-local static, so it is constructed at the first call, whichever of
// install and exec comes first. Both reach the same object through the returned reference.
PopupMenus::Runner& popupRunner() {
    static PopupMenus::Runner r;
    return r;
}

// A layer list's column icon by its image number.
QIcon layerIcon(int image) {
    return QIcon(QPixmap::fromImage(LayerIcons::Image(image)));
}

// The tool button of a mouse tool.
const char* toolName(DrawingInteraction::Tool tool) {
    // Each string must equal the name buildToolBar gives that tool's action: chooseTool uses it to
    // find the button again. A tool added to the enumeration needs a case here as well as a row in
    // the tool bar's table.
    switch (tool) {
    case DrawingInteraction::TbZoom:
        return "TbZoom";
    case DrawingInteraction::TbMove:
        return "TbMove";
    case DrawingInteraction::TbPick:
        return "TbPick";
    case DrawingInteraction::TbLabel:
        return "TbLabel";
    case DrawingInteraction::TbDraw:
        return "TbDraw";
    case DrawingInteraction::TbEdit:
        return "TbEdit";
    case DrawingInteraction::TbLen:
        return "TbLen";
    case DrawingInteraction::TbOffset:
        return "TbOffset";
    }
    return "";
}

const char* const kLabels[] = {"Label100", "Label101", "Label102", "Label103", "Label104", "Label105",
                               "Label106", "Label110", "Label111", "Label112", "Label120", "Label121",
                               "Label122", "Label170", "Label171", "Label172", "Label173", "lerRotate"};
} // namespace

namespace PopupMenus {
void install(Runner runner) {
    popupRunner() = std::move(runner);
}
// An installed runner takes the place of QMenu::exec for the popups opened through this function,
// so the callers here need no knowledge of it. Without a runner the call blocks until the menu
// closes, and null means nothing was chosen; callers test for that.
QAction* exec(QMenu* menu, const QPoint& screen) {
    if (popupRunner())
        return popupRunner()(menu, screen);
    return menu->exec(screen);
}
} // namespace PopupMenus

TDrawVlm::TDrawVlm() {
    setObjectName(QStringLiteral("TDrawVlm"));
    setWindowTitle(QStringLiteral("Земельный участок"));
    // Interaction works on the window's own composer and overlays, the same objects whose pictures
    // Sync compares with the ones last shown. Pointing it at others would leave the controls
    // without its results.
    Interaction.Composer = &Composer;
    Interaction.Overlays = &Overlays;
    // Every composition redraws the overlay of the points being entered:
    // once an object is stored, its points leave the screen with it.
    Composer.RedrawTableOverlay = [this] { Host.Table->RedrawTableOverlay(); };

    auto* central = new QWidget(this);
    auto* layout = new QVBoxLayout(central);
    layout->setContentsMargins(0, 0, 0, 0);
    View = new EditorView(Doc, Composer, &Overlays, central);
    layout->addWidget(View, 1);
    setCentralWidget(central);

    // TableImage between VlmImage and OBJImage, the rubber figures above.
    QWidget* panel = View->ScrollBox1->widget();
    TableImage = new PictureImage(false, panel);
    TableImage->setObjectName(QStringLiteral("TableImage"));
    TransientImage = new PictureImage(false, panel);
    TransientImage->setObjectName(QStringLiteral("TransientImage"));
    // The transient picture and the four frame shapes lie above OBJImage, whose events drive the
    // tools. They must let the mouse through, or a press on a rubber figure would land on the
    // figure and not reach eventFilter as an OBJImage event.
    TransientImage->setAttribute(Qt::WA_TransparentForMouseEvents);
    for (int i = 0; i < 4; ++i) {
        auto* s = new QFrame(panel);
        s->setObjectName(QStringLiteral("Shape%1").arg(i + 1));
        s->setStyleSheet(QStringLiteral("background: red"));
        s->setAttribute(Qt::WA_TransparentForMouseEvents);
        s->hide();
        Shapes[size_t(i)] = s;
    }
    // Stacking follows the order of the calls, since each raise puts its widget on top of the
    // siblings. From the bottom up this gives VlmImage, TableImage, OBJImage, TransientImage and
    // then the shapes. A picture control added later has to be raised at its place in this
    // sequence.
    View->VlmImage->lower();
    TableImage->raise();
    View->OBJImage->raise();
    TransientImage->raise();
    for (QFrame* s : Shapes)
        s->raise();
    // Without tracking Qt reports moves just while a button is held, and the interaction would
    // miss the pointer moving freely over the picture.
    View->OBJImage->setMouseTracking(true);
    View->OBJImage->installEventFilter(this);

    // The order of the builders matters. buildLayerLists makes LVLayer, which buildToolBar puts
    // into ToolBar3; buildPrintMenus and buildPickMenu then look ToolBar3 up by name to append
    // their buttons. buildMenus creates PMenuPick and PopupScreen, which buildPickMenu and
    // buildLabelMenus go on to fill.
    buildPanels();
    buildLayerLists();
    buildToolBar();
    buildMenus();
    buildPrintMenus();
    buildPickMenu();
    buildLabelMenus();
    // The parcel panel makes the menus "Участок" and "Вычисления" that the
    // polygon commands join.
    Parcel = new ParcelPanel(*this);
    buildPolygonMenu();
    CalcTable = new CalcTablePanel(*this);
    // Splitter3 parts the picture and the information panel, which it never
    // makes taller than 100 pixels.
    auto* splitter = new QSplitter(Qt::Vertical, central);
    splitter->setObjectName(QStringLiteral("Splitter3"));
    // The view was put straight into the layout above so that the picture layers could be built on
    // it. It leaves the layout before the splitter takes it over as a child, and the layout then
    // holds the splitter alone.
    layout->removeWidget(View);
    splitter->addWidget(View);
    // PanelInfo is made by buildPanels and used here without a test, so this lookup has to stay
    // after that call.
    QWidget* info = findChild<QWidget*>(QStringLiteral("PanelInfo"));
    info->setMaximumHeight(100);
    splitter->addWidget(info);
    // With a factor of 1 for the view and none for the information panel, height gained by the
    // window goes to the picture. The view is also barred from being dragged down to nothing,
    // since the pictures take their size from its viewport.
    splitter->setStretchFactor(0, 1);
    splitter->setCollapsible(0, false);
    layout->addWidget(splitter, 1);

    // Shows a changed table picture at once, without waiting for the end of the command.
    // m_shownTable is not touched, so the next Sync hands the same picture over once more.
    Interaction.TableImageChanged = [this] { TableImage->setPicture(Interaction.TableImage); };
    // Opens a popup on behalf of the interaction and answers with the object name of the chosen
    // item. The answer is a null string both when no menu has that name and when the menu is
    // dismissed.
    Interaction.Popup = [this](const QString& name, const QPoint& screen) -> QString {
        QMenu* menu = findChild<QMenu*>(name);
        if (!menu)
            return QString();
        // Sync goes first because it sets the items that follow the interaction's state, such as
        // N153 and N154. The enabling for the particular popup comes after it and so has the last
        // word before the menu is shown.
        Sync();
        if (menu == PMenuPick) {
            // The hash maps item names to their state for the current selection. N171 is a
            // submenu, not an action of that name, so enableByLinks does not find it and it is set
            // separately below; a name absent from the hash counts as false.
            const QHash<QString, bool> on = DrawingPopup::PickEnabled(Popup.State());
            enableByLinks(on);
            if (QMenu* sub = findChild<QMenu*>(QStringLiteral("N171")))
                sub->setEnabled(on.value(QStringLiteral("N171")));
        } else if (menu == PopupScreen) {
            // The result is copied because three card items are narrowed further: each needs its
            // own condition from the menu and a card that opens. For example, N149 reported as
            // true still ends up false while Opens(TNewPlan) answers false.
            QHash<QString, bool> on = LabelMenu.Open();
            // The plan and soil-group cards open once the window installs them.
            on[QStringLiteral("N149")] =
                on.value(QStringLiteral("N149")) && Host.Cards->Opens(NewRowCards::TNewPlan);
            on[QStringLiteral("N150")] =
                on.value(QStringLiteral("N150")) && Host.Cards->Opens(NewRowCards::TNewAgro);
            on[QStringLiteral("N151")] =
                on.value(QStringLiteral("N151")) && Host.Cards->Opens(NewRowCards::TNewPoints);
            enableByLinks(on);
        }
        QAction* chosen = PopupMenus::exec(menu, screen);
        return chosen ? chosen->objectName() : QString();
    };
    Interaction.AskDrawLayer = [this] { return askDrawLayer(); };
    // The item is triggered through its action rather than by calling the command, so that it
    // passes through the same guard and Sync as a click on it. An unknown name does nothing, and
    // QAction ignores the trigger of an explicitly disabled item.
    Interaction.RunMenuItem = [this](const QString& item) {
        if (QAction* a = findChild<QAction*>(item))
            a->trigger();
    };
    // The layer list has to open and close while the pointer moves over any widget, so the filter
    // is set on the whole application. It comes after the builders because eventFilter reads View
    // and both layer lists without testing them.
    qApp->installEventFilter(this);
    Interaction.SetObjCursor(10);
    resize(900, 700);
}

TDrawVlm::~TDrawVlm() {
    // The application filter is taken off before the base class destroys the child widgets:
    // eventFilter reads View and the layer lists, which are among them.
    qApp->removeEventFilter(this);
}

// Makes a command item that other code can find by name. The handler owns its copy of run,
// executes it under CommandGuard and then calls Sync, so a command need not refresh the controls
// itself. For a checkable item the signal comes after the toggle, so run already sees the new
// checked state.
QAction* TDrawVlm::action(const char* name, const QString& caption, std::function<void()> run,
                          const QKeySequence& key, QMenu* menu) {
    auto* a = new QAction(caption, this);
    a->setObjectName(QString::fromLatin1(name));
    if (!key.isEmpty())
        a->setShortcut(key);
    connect(a, &QAction::triggered, this, [this, run = std::move(run)] {
        CommandGuard::run(run);
        Sync();
    });
    // Adding the action to the window as well as to a menu is what keeps its shortcut working
    // while a popup is closed, and for actions that belong to no menu at all.
    addAction(a);
    if (menu)
        menu->addAction(a);
    return a;
}

// Nothing is connected and the item is not added to the window. The action is returned so that the
// caller can mark it further, as buildLabelMenus does with the "later" property for N242.
QAction* TDrawVlm::later(const char* name, const QString& caption, QMenu* menu) {
    // An item without a behaviour: shown, never enabled.
    auto* a = new QAction(caption, this);
    a->setObjectName(QString::fromLatin1(name));
    a->setEnabled(false);
    if (menu)
        menu->addAction(a);
    return a;
}

void TDrawVlm::buildToolBar() {
    // Three rows, so that every button shows at 1366 pixels: the mouse
    // tools; the view and the construction tools; the active layer, the
    // print buttons and the parcel's navigation. A button shows a short
    // text, its caption is the tool tip.
    auto row = [this](const char* name, bool newRow) {
        if (newRow)
            addToolBarBreak();
        auto* b = addToolBar(QString::fromLatin1(name));
        b->setObjectName(QString::fromLatin1(name));
        b->setMovable(false);
        return b;
    };
    auto* bar = row("ToolBar1", false);
    auto* view = row("ToolBar2", true);
    auto* records = row("ToolBar3", true);
    // The exclusive group keeps one tool button down at a time and releases the previous one by
    // itself when another is clicked. chooseTool has to undo that when the change of tool is
    // refused.
    auto* group = new QActionGroup(this);
    group->setExclusive(true);
    struct T {
        const char* name;
        const char* hint;
        const char* shortText;
        DrawingInteraction::Tool tool;
    };
    for (const T& t : {T{"TbZoom", "Масштабирование", "Масштаб", DrawingInteraction::TbZoom},
                       T{"TbMove", "Смещение изображения", "Сдвиг", DrawingInteraction::TbMove},
                       T{"TbPick", "Выбор объектов", "Выбор", DrawingInteraction::TbPick},
                       T{"TbLabel", "Смещение обозначений", "Надписи", DrawingInteraction::TbLabel},
                       T{"TbDraw", "Рисовать", "Рисовать", DrawingInteraction::TbDraw},
                       T{"TbEdit", "Корректировать", "Правка", DrawingInteraction::TbEdit},
                       T{"TbLen", "Линейка", "Линейка", DrawingInteraction::TbLen},
                       T{"TbOffset", "Сближение участков", "Сближение", DrawingInteraction::TbOffset}}) {
        // The tool is captured by value, because t refers to an entry of a temporary table that is
        // gone once the loop ends.
        QAction* a = action(t.name, QString::fromUtf8(t.hint), [this, tool = t.tool] { chooseTool(tool); });
        a->setToolTip(QString::fromUtf8(t.hint));
        a->setIconText(QString::fromUtf8(t.shortText));
        a->setCheckable(true);
        // setChecked emits toggled but not triggered, so showing the starting tool as pressed does
        // not run chooseTool.
        a->setChecked(t.tool == DrawingInteraction::TbZoom);
        group->addAction(a);
        bar->addAction(a);
    }
    bar->addSeparator();
    // The handler looks its own action up by name when clicked, because snap has no value yet
    // while the lambda is being made. The line snapping below works the same way.
    QAction* snap = action("TbSnap", QStringLiteral("Прилипание к точкам"), [this] {
        Interaction.TbSnap = findChild<QAction*>(QStringLiteral("TbSnap"))->isChecked();
    });
    snap->setCheckable(true);
    snap->setIconText(QStringLiteral("К точкам"));
    bar->addAction(snap);
    QAction* line = action("tbSnapToLine", QStringLiteral("Прилипание к линиям"), [this] {
        Interaction.tbSnapToLine = findChild<QAction*>(QStringLiteral("tbSnapToLine"))->isChecked();
    });
    line->setCheckable(true);
    line->setIconText(QStringLiteral("К линиям"));
    bar->addAction(line);
    auto* track = new QSlider(Qt::Horizontal, bar);
    track->setObjectName(QStringLiteral("TrackBarSnap"));
    track->setToolTip(QStringLiteral("Радиус прилипания к точкам"));
    track->setRange(1, 10);
    track->setValue(1);
    track->setMaximumWidth(80);
    // Connected after the range and the value are set, so building the slider does not write to
    // Interaction.TrackBarSnap; that changes with the first movement of the slider.
    connect(track, &QSlider::valueChanged, this, [this](int v) { Interaction.TrackBarSnap = v; });
    bar->addWidget(track);
    bar->addSeparator();
    QAction* prior =
        action("TbHistoryPrior", QStringLiteral("Отмена изменений"), [this] { Doc.UndoRedo(false); });
    QAction* next =
        action("TbHistoryNext", QStringLiteral("Возврат изменений"), [this] { Doc.UndoRedo(true); });
    prior->setIconText(QStringLiteral("Отмена"));
    next->setIconText(QStringLiteral("Возврат"));
    bar->addAction(prior);
    bar->addAction(next);
    const auto viewButton = [this, view](const char* name, const char* hint, const char* shortText,
                                         std::function<void()> run) {
        QAction* a = action(name, QString::fromUtf8(hint), std::move(run));
        a->setToolTip(QString::fromUtf8(hint));
        a->setIconText(QString::fromUtf8(shortText));
        view->addAction(a);
    };
    viewButton("ToolButton4", "Уменьшение масштаба", "Мельче", [this] { Interaction.ZoomOut(); });
    viewButton("ToolButton5", "Увеличение масштаба", "Крупнее", [this] { Interaction.ZoomIn(); });
    viewButton("TbShowAll", "Масштабирование и смещение по умолчанию", "По умолчанию",
               [this] { Interaction.ResetView(); });
    viewButton("TbDrawAll", "Отображение всех объектов", "Все объекты", [this] { Doc.ShowAll(); });
    viewButton("TbShowPoint", "Просмотр текущей координаты в центре", "К точке",
               [this] { Interaction.CentreOnCurrentPoint(); });
    view->addSeparator();
    // While it is down, a double click on an annotation deletes it.
    QAction* deleteNote =
        action("TbDeleteNote", QStringLiteral("Удаление условных обозначений двойным щелчком мышки"), [this] {
            // The tool bar is built before the constructor creates Parcel, so the handler reads
            // the member at the time of the click and tests it.
            if (Parcel)
                Parcel->DoubleClick.TbDeleteNote =
                    findChild<QAction*>(QStringLiteral("TbDeleteNote"))->isChecked();
        });
    deleteNote->setCheckable(true);
    deleteNote->setToolTip(deleteNote->text());
    deleteNote->setIconText(QStringLiteral("Удаление обозн."));
    view->addAction(deleteNote);
    view->addSeparator();
    // The active layer and, dropping down under it, the list of layers.
    records->addWidget(LVLayer);
}

void TDrawVlm::chooseTool(DrawingInteraction::Tool tool) {
    // Drawing asks for its layer until the user has chosen one.
    if (tool == DrawingInteraction::TbDraw && !Interaction.ChooseDrawLayer()) {
        // By now the button group has already moved the check to TbDraw. Suppose TbPick was down
        // and the layer question is dismissed: SetTool is not reached, Interaction.Down is still
        // TbPick, and its button is pressed again, which releases TbDraw. Host.TbPick needs no
        // change on this path.
        if (QAction* was = findChild<QAction*>(QString::fromLatin1(toolName(Interaction.Down))))
            was->setChecked(true);
        return;
    }
    Interaction.SetTool(tool);
    // The host keeps a separate flag for the pick tool. It has to change together with SetTool, or
    // the two would disagree about the tool in use.
    Host.TbPick = tool == DrawingInteraction::TbPick;
}

void TDrawVlm::buildMenus() {
    QMenu* picture = menuBar()->addMenu(QStringLiteral("Рисунок"));
    picture->setObjectName(QStringLiteral("NPicture"));
    action(
        "SpeedButton1", QStringLiteral("Формирование рисунка земельного участка"),
        [this] { Doc.ComposeParcelPicture(); }, QKeySequence(QStringLiteral("Ctrl+W")), picture);
    action(
        "SpeedButton14", QStringLiteral("Пересчёт площади и расстояний земельного участка"),
        [this] { Doc.RecalcParcelMeasures(); }, QKeySequence(QStringLiteral("Ctrl+A")), picture);
    QMenu* scales = picture->addMenu(QStringLiteral("Выбор масштаба"));
    scales->setObjectName(QStringLiteral("NScales"));
    action(
        "N1110", QStringLiteral("1:1"), [this] { Interaction.SetScaleByName(QStringLiteral("N1110")); }, {},
        scales);
    for (int i = 0; i <= 28; ++i) {
        // The number is padded to two digits, so 5 gives NZoom05 and 28 gives NZoom28. This same
        // string goes to SetScaleByName and becomes the object name below, since action() takes
        // its name as a plain character pointer and is given an empty one here.
        const QString name = QStringLiteral("NZoom%1").arg(i, 2, 10, QLatin1Char('0'));
        QAction* a = action(
            "", QStringLiteral("1:%1").arg(DrawingDocument::ScaleDenominator(i)),
            [this, name] { Interaction.SetScaleByName(name); }, {}, scales);
        a->setObjectName(name);
    }
    action(
        "N110000001", QStringLiteral("1:1000000"),
        [this] { Interaction.SetScaleByName(QStringLiteral("N110000001")); }, {}, scales);
    action(
        "N130000001", QStringLiteral("1:3000000"),
        [this] { Interaction.SetScaleByName(QStringLiteral("N130000001")); }, {}, scales);
    action(
        "N150000001", QStringLiteral("1:5000000"),
        [this] { Interaction.SetScaleByName(QStringLiteral("N150000001")); }, {}, scales);
    action(
        "N31", QStringLiteral("Уменьшение масштаба"), [this] { Interaction.ZoomOut(); },
        QKeySequence(QStringLiteral("Ctrl+Up")), picture);
    action(
        "N32", QStringLiteral("Увеличение масштаба"), [this] { Interaction.ZoomIn(); },
        QKeySequence(QStringLiteral("Ctrl+Down")), picture);
    // ActionZoomIn calls ZoomOut, and ActionZoomOut below calls ZoomIn: the captions agree with
    // the calls, the names do not. Both repeat N31 and N32 under a second key and belong to no
    // menu.
    action(
        "ActionZoomIn", QStringLiteral("Уменьшение масштаба"), [this] { Interaction.ZoomOut(); },
        QKeySequence(Qt::Key_F3));
    action(
        "ActionZoomOut", QStringLiteral("Увеличение масштаба"), [this] { Interaction.ZoomIn(); },
        QKeySequence(Qt::Key_F4));
    action(
        "NShowAll", QStringLiteral("Отображение всех объектов"), [this] { Doc.ShowAll(); }, {}, picture);
    action(
        "N8", QStringLiteral("Просмотр текущей координаты в центре"),
        [this] { Interaction.CentreOnCurrentPoint(); }, QKeySequence(QStringLiteral("Ctrl+T")), picture);
    action(
        "N93", QStringLiteral("Масштабирование и смещение по умолчанию"), [this] { Interaction.ResetView(); },
        QKeySequence(QStringLiteral("Ctrl+R")), picture);
    action(
        "ActionViewAll", QStringLiteral("Масштабирование и смещение по умолчанию"),
        [this] { Interaction.ResetView(); }, QKeySequence(Qt::Key_F5));
    action(
        "N192", QStringLiteral("Текущий масштаб по умолчанию"), [this] { Interaction.StoreCurrentScale(); },
        QKeySequence(Qt::Key_F2), picture);
    picture->addSeparator();
    // These two actions belong to the view and are connected there, not through action(). The
    // view's own handlers put the new pictures into the controls, and no Sync of this window
    // follows them.
    picture->addAction(View->NExportImage);
    picture->addAction(View->nAutoCorectKof);

    // "Отображение": the display switches.
    QMenu* show = menuBar()->addMenu(QStringLiteral("Отображение"));
    show->setObjectName(QStringLiteral("N110"));
    // "Для прочих участков": what is drawn for the other parcels.
    QMenu* others = new QMenu(QStringLiteral("Для прочих участков"), this);
    others->setObjectName(QStringLiteral("N113"));
    // One row describes one display switch. The flag is a pointer to a member of EditorHost, so a
    // single handler can write whichever field the row names; a further switch takes a field in
    // the host and a row here.
    struct S {
        const char* name;
        const char* caption;
        bool EditorHost::*flag;
        QKeySequence key;
        QMenu* menu;
    };
    const S switches[] = {
        {"CheckBox12", "Рисунка", &EditorHost::CheckBox12, {}, show},
        {"CheckBox1", "Линий", &EditorHost::CheckBox1, {}, show},
        {"CheckBox2", "Вычисленных расстояний", &EditorHost::CheckBox2, QKeySequence(QStringLiteral("Alt+1")),
         show},
        {"CheckBox3", "Номеров точек", &EditorHost::CheckBox3, QKeySequence(QStringLiteral("Alt+2")), show},
        {"NShowPName", "Наименований точек", &EditorHost::NShowPName, QKeySequence(QStringLiteral("Alt+3")),
         show},
        {"NShowCutIn", "Внутренних углов", &EditorHost::NShowCutIn, {}, show},
        {"NShowDCut", "Дирекционных углов", &EditorHost::NShowDCut, {}, show},
        {"CheckBox4", "Стрелок смежества", &EditorHost::CheckBox4, {}, show},
        {"CheckBox11", "Смежества цветом", &EditorHost::CheckBox11, {}, show},
        {"CheckBox10", "Площадей для контуров плана", &EditorHost::CheckBox10, {}, show},
        {"N98", "Стороннего землепользования", &EditorHost::N98, {}, show},
        {"NShowEnergy", "Объектов в виде электросетей", &EditorHost::NShowEnergy, {}, show},
        {"nShowGeoLine", "Линий для теодолитного хода", &EditorHost::nShowGeoLine, {}, show},
        {"nShowGeoColor", "Теодолитный ход в цвете", &EditorHost::nShowGeoColor, {}, show},
        {"NViewAll", "Всех участков", &EditorHost::NViewAll, QKeySequence(QStringLiteral("Alt+A")), show},
        {"CheckBox7", "Всех отмеченных участков", &EditorHost::CheckBox7, QKeySequence(Qt::Key_F6), show},
        {"nShowArea", "площадь контура", &EditorHost::nShowArea, {}, others},
        {"CheckBox8", "номер участка", &EditorHost::CheckBox8, {}, others},
        {"CheckBox9", "ФИО собственника", &EditorHost::CheckBox9, {}, others},
        {"nMarkPolygon", "Выделить текущий участок", &EditorHost::nMarkPolygon, {}, show},
        {"CheckBox6", "Сетки", &EditorHost::CheckBox6, {}, show},
        {"NShowLineDCut", "Полуокружности дирекционного угла", &EditorHost::NShowLineDCut, {}, show},
        {"NShowLineCutIn", "Полуокружности внутренноего угла", &EditorHost::NShowLineCutIn, {}, show}};
    for (const S& s : switches) {
        // A switch is toggled by the item itself (click or key); its command
        // takes the new state and draws again: all parcels and all marked
        // parcels change what is loaded, so they reload first.
        const bool reload = QByteArray(s.name) == "NViewAll" || QByteArray(s.name) == "CheckBox7";
        const QString name = QString::fromLatin1(s.name);
        // The submenu is added when its first row comes up, which fixes its place among the items.
        // At nShowArea it is still empty and goes in after CheckBox7; that row then fills it, so
        // CheckBox8 and CheckBox9 do not add it again.
        if (s.menu == others && others->actions().isEmpty())
            show->addMenu(others);
        QAction* a = action(
            s.name, QString::fromUtf8(s.caption),
            [this, flag = s.flag, reload, name] {
                // The toggle has already happened, so the checked state is the new value. It must
                // be stored before either branch runs, because the picture is to be drawn with the
                // new setting.
                Host.*flag = findChild<QAction*>(name)->isChecked();
                if (reload)
                    Interaction.ReloadAndRedraw();
                else
                    Doc.ComposeParcelPicture();
            },
            s.key, s.menu);
        a->setCheckable(true);
        // The starting mark is taken from the host's field. setChecked does not emit triggered, so
        // building the menu composes nothing.
        a->setChecked(Host.*s.flag);
    }
    // This item, N119 and CheckBox13 are not in the table of switches because their state lives in
    // Interaction, not in a host field. Their commands change it there, and Sync makes the items
    // checkable and sets the marks.
    action(
        "CheckBox5", QStringLiteral("Внутрихозяйственного плана"), [this] { Interaction.ActionViewPlan(); },
        QKeySequence(QStringLiteral("Alt+4")), show);
    action(
        "N119", QStringLiteral("Условных обозначений"), [this] { Interaction.ActionViewNote(); },
        QKeySequence(QStringLiteral("Alt+5")), show);
    action(
        "CheckBox13", QStringLiteral("Почвенной характеристики"), [this] { Interaction.ActionViewAgro(); },
        QKeySequence(Qt::Key_F7), show);
    QAction* rotate = action(
        "nRotateText", QStringLiteral("Вращение обозначений"),
        [this] { Interaction.nRotateText = findChild<QAction*>(QStringLiteral("nRotateText"))->isChecked(); },
        QKeySequence(QStringLiteral("Alt+0")), show);
    rotate->setCheckable(true);

    // The popups.
    PMenuDraw = new QMenu(this);
    PMenuDraw->setObjectName(QStringLiteral("PMenuDraw"));
    // The Delete key works while the popup is closed, because action() also adds the item to the
    // window. Sync disables the item when N153Enabled is false, and the key goes with it.
    action(
        "N153", QStringLiteral("удалить точку"), [this] { Interaction.RemoveLastPoint(); },
        QKeySequence(Qt::Key_Delete), PMenuDraw);
    action(
        "N154", QStringLiteral("завершить объект"), [this] { Interaction.FinishObject(); }, {}, PMenuDraw);
    action(
        "N156", QStringLiteral("центровать по курсору"), [this] { Interaction.CentreOnCursor(); }, {},
        PMenuDraw);
    action(
        "N157", QStringLiteral("уменьшение изображения"), [this] { Interaction.ZoomOutFromMenu(); }, {},
        PMenuDraw);
    action(
        "N158", QStringLiteral("увеличение изображения"), [this] { Interaction.ZoomInFromMenu(); }, {},
        PMenuDraw);
    // Created here with a single item; buildPickMenu appends the rest, so N231 stays at the top.
    // PopupScreen below starts empty and is filled by buildLabelMenus, which means both members
    // must be set before those builders run.
    PMenuPick = new QMenu(this);
    PMenuPick->setObjectName(QStringLiteral("PMenuPick"));
    action(
        "N231", QStringLiteral("выбрать все объекты"), [this] { Interaction.SelectAllObjects(); }, {},
        PMenuPick);
    PopupScreen = new QMenu(this);
    PopupScreen->setObjectName(QStringLiteral("PopupScreen"));
    PMenuScale = new QMenu(this);
    PMenuScale->setObjectName(QStringLiteral("PMenuScale"));
    // FillScaleMenu supplies the captions and hints, and this callback turns each pair into an
    // action. The caption is for display; the hint is what reaches PMenuScaleClick. These items
    // get no object name, so they cannot be found by one.
    FillScaleMenu([this](const QString& caption, const QString& hint) {
        return action(
            "", caption, [this, hint] { Interaction.PMenuScaleClick(hint); }, {}, PMenuScale);
    });
    // The parcel's default scale: the popup opens over the scale display.
    action("SpeedButton4", QStringLiteral("Масштаб по умолчанию"), [this] {
        // The mode is set before the menu opens, so it is in place when the chosen item runs. The
        // popup hangs from the lower edge of Bevel2, or of the status bar when no widget has that
        // name.
        Doc.ScaleMenuMode = QStringLiteral("ScaleDefault");
        auto* at = findChild<QWidget*>(QStringLiteral("Bevel2"));
        if (!at)
            at = statusBar();
        if (QAction* chosen = PopupMenus::exec(PMenuScale, at->mapToGlobal(QPoint(0, at->height()))))
            chosen->trigger();
    });
    action("SpeedButton5", QStringLiteral("Текущий масштаб по умолчанию"),
           [this] { Interaction.StoreCurrentScale(); });
    // The actions of the drawing.
    action(
        "ActionCancelObject", QStringLiteral("Отмена"), [this] { Interaction.ActionCancelObjectExecute(); },
        QKeySequence(Qt::Key_Escape));
    action("ActionDeleteLastPoint", QStringLiteral("удалить точку"),
           [this] { Interaction.RemoveLastPoint(); });
    action("ActionViewPlan", QStringLiteral("Внутрихозяйственного плана"),
           [this] { Interaction.ActionViewPlan(); });
    action("ActionViewAgro", QStringLiteral("Почвенной характеристики"),
           [this] { Interaction.ActionViewAgro(); });
    action("ActionViewNote", QStringLiteral("Условных обозначений"),
           [this] { Interaction.ActionViewNote(); });
    // The calculation table's commands join this menu.
    QMenu* table = menuBar()->addMenu(QStringLiteral("Таблица расчётов"));
    table->setObjectName(QStringLiteral("NCalcTable"));
    action(
        "N69", QStringLiteral("Прорисовка просчитаных координат"),
        [this] { Host.Table->RedrawTableOverlay(); }, QKeySequence(QStringLiteral("Ctrl+D")), table);
}

void TDrawVlm::buildPrintMenus() {
    // The dialog is shared with the rest of the program, so its extension, folder and filter are
    // set afresh at each call, and the file name is cleared to keep an earlier choice from coming
    // up. A cancelled dialog gives a null string.
    Print.OpenTemplateDialog = [](const QString& folder) {
        TFileDialog& d = TStart::OpenDialog1();
        d.DefaultExt = QStringLiteral("frf");
        d.InitialDir = folder;
        d.Filter = QStringLiteral("Открытие отчёта (*.frf)|*.frf");
        d.FileName.clear();
        return d.Execute() ? d.FileName : QString();
    };
    Print.Designer = [this](ReportEngine& engine) { ReportDesigner::design(engine, this); };
    Print.ListData = [] { ShowListData(); };
    // Makes the handler for a print item: its object name is also the key handed to Print.Run, so
    // renaming an item changes which document it runs. The closure keeps just the character
    // pointer, which is sound for the string literals used here but would not be for a temporary.
    auto run = [this](const char* name) { return [this, name] { Print.Run(QString::fromLatin1(name)); }; };

    // "Печать": the items of the print table under their captions; a
    // caption with "/" sits in the submenu of its first part.
    QMenu* print = menuBar()->addMenu(QStringLiteral("Печать"));
    print->setObjectName(QStringLiteral("NPrint"));
    QHash<QString, QMenu*> submenus;
    // Finds the submenu by caption or creates it at its first use, which decides its position. The
    // reference m points into the hash, so the new menu is stored there directly. For example, N54
    // creates "Договора", and N25, N211 and N24 join it. The object name counts just for the call
    // that creates the menu.
    auto menuOf = [&](const QString& caption, const char* sub) -> QMenu* {
        if (caption.isEmpty())
            return print;
        QMenu*& m = submenus[caption];
        if (!m) {
            m = print->addMenu(caption);
            if (sub)
                m->setObjectName(QString::fromLatin1(sub));
        }
        return m;
    };
    struct P {
        const char* name;
        const char* submenu; // caption of the submenu, "" for none
        const char* caption;
        const char* key;
    };
    const P items[] = {
        {"N17", "", "Ведомости координат", ""},
        {"N18", "", "Описания границ", "Ctrl+O"},
        {"N46", "", "Описания границ и ведомости координат", ""},
        {"N19", "", "Участка на чистом листе", ""},
        {"N20", "", "Технического паспорта участка", ""},
        {"N21", "", "Акта приёмо-передачи земельных участков", ""},
        {"N22", "", "Акта согласования границ земельного участка", ""},
        {"N121", "", "Поземельной книги", ""},
        {"N5", "", "Кадастрового дела", ""},
        {"N1103", "Кадастрового плана земельного участка", "форма 1", ""},
        {"N244", "Кадастрового плана земельного участка", "форма 2", ""},
        {"N167", "", "Разбивочного чертежа", ""},
        {"N197", "Технический отчёт", "Технический отчёт - оформление", ""},
        {"N224", "Технический отчёт", "Технический отчёт", ""},
        {"N215", "Технический отчёт", "Техническая документация", ""},
        {"N61", "", "Государственного акта", "Ctrl+G"},
        {"N54", "Договора", "аренды с/х земель 1", ""},
        {"N25", "Договора", "аренды с/х земель 2", ""},
        {"N211", "Договора", "аренды земельного участка", ""},
        {"N24", "Договора", "на право временного пользования", ""},
        {"N313", "", "Государственного акта формата А3", ""},
        {"N314", "", "Кадастрового плана земельного участка А3", ""},
        {"N255", "Акта согласования границ", "полигоны", ""},
        {"N258", "Акта согласования границ", "энергетика", ""},
        {"N257", "Плана контуров земель", "полигоны", ""},
        {"N260", "Плана контуров земель", "энергетика", ""},
        {"N246", "", "Решения передачи земельных участков в частную собственность", ""},
        {"N247", "", "Акта приёмо-передачи земельных участков", ""},
        {"N239", "", "Карты", ""},
    };
    for (const P& p : items)
        action(p.name, QString::fromUtf8(p.caption), run(p.name),
               *p.key ? QKeySequence(QString::fromLatin1(p.key)) : QKeySequence(),
               menuOf(QString::fromUtf8(p.submenu), nullptr));
    // Commands without a behaviour: shown, never enabled.
    later("N53", QStringLiteral("Рисунка"), print);
    later("N39", QStringLiteral("Технический отчёт - переоформление"),
          menuOf(QStringLiteral("Технический отчёт"), nullptr));
    QMenu* marked = menuOf(QStringLiteral("По отмеченным участкам"), "N35");
    later("N36", QStringLiteral("Поземельной книги"), marked);
    later("N189", QStringLiteral("Кадастрового плана земельного участка "), marked);
    QMenu* acts = marked->addMenu(QStringLiteral("Государственных актов"));
    acts->setObjectName(QStringLiteral("N50"));
    later("N52", QStringLiteral("обе страницы"), acts);
    later("N51", QStringLiteral("обе страницы, два экземпляра"), acts);
    later("N109", QStringLiteral("первая сторона"), acts);
    later("N207", QStringLiteral("первая сторона, два экземпляра"), acts);
    later("N116", QStringLiteral("вторая сторона"), acts);
    later("N208", QStringLiteral("вторая сторона, два экземпляра"), acts);
    later("N44", QStringLiteral("Описания границ"), marked);
    later("N45", QStringLiteral("Ведомости координат"), marked);
    later("N47", QStringLiteral("Описания границ и ведомости координат"), marked);

    QMenu* reports = menuBar()->addMenu(QStringLiteral("Отчёты"));
    reports->setObjectName(QStringLiteral("NReports"));
    action("N102", QStringLiteral("Открыть"), run("N102"), {}, reports);
    action("N168", QStringLiteral("Изменить"), run("N168"), {}, reports);
    action("N188", QStringLiteral("Создать"), run("N188"), {}, reports);
    later("N262", QStringLiteral("Печать по отмеченным"), reports);
    QMenu* docs = menuBar()->addMenu(QStringLiteral("Документы"));
    docs->setObjectName(QStringLiteral("NDocuments"));
    action("MicrosoftWord1", QStringLiteral("Формирование базы данных для Microsoft Word"),
           run("MicrosoftWord1"), {}, docs);
    action("N241", QStringLiteral("Редактирование базы слияния"), run("N241"), {}, docs);
    later("N190", QStringLiteral("Документов в Microsoft Word"), docs);
    later("MicrosoftWord2", QStringLiteral("Документов в Microsoft Word (без графики)"), docs);

    // The print buttons, in the row of the active layer.
    if (auto* bar = findChild<QToolBar*>(QStringLiteral("ToolBar3"))) {
        bar->addSeparator();
        struct B {
            const char* name;
            const char* hint;
            const char* shortText;
        };
        for (const B& b : {B{"ToolButton21", "Печать описания границ", "Описание границ"},
                           B{"ToolButton19", "Печать технической документации", "Тех. документация"},
                           B{"ToolButton22", "Печать государственного акта", "Госакт"},
                           B{"ToolButton28", "Печать карты", "Карта"}}) {
            QAction* a = action(b.name, QString::fromUtf8(b.hint), run(b.name));
            a->setToolTip(QString::fromUtf8(b.hint));
            a->setIconText(QString::fromUtf8(b.shortText));
            bar->addAction(a);
        }
    }
    LaterLinkBase::markItem(findChild<QAction*>(QStringLiteral("N239")), {&DrawingLinks::MapPreView});
    LaterLinkBase::markItem(findChild<QAction*>(QStringLiteral("ToolButton28")), {&DrawingLinks::MapPreView});

    // A document whose template or source table is missing is shown
    // disabled, what is missing named in the tool tip: when the window is
    // built and whenever "Печать" opens.
    const auto markTemplates = [this] {
        // Three of the four print buttons are listed by hand, and the items of the print table are
        // added to them. The state of ToolButton28 is set in Sync instead. A name without an
        // action is passed over.
        QStringList names{QStringLiteral("ToolButton21"), QStringLiteral("ToolButton19"),
                          QStringLiteral("ToolButton22")};
        for (const DrawingPrint::PrintItem& item : DrawingPrint::PrintItems())
            names << QString::fromLatin1(item.Name);
        for (const QString& name : names)
            if (auto* a = findChild<QAction*>(name)) {
                a->setEnabled(Print.Enabled(name));
                a->setToolTip(DrawingPrint::MissingSource(name));
            }
    };
    // The first marking cannot wait for the menu to open, because the buttons in the tool bar and
    // the shortcuts are available from the start.
    markTemplates();
    connect(print, &QMenu::aboutToShow, this, markTemplates);
}

void TDrawVlm::buildPickMenu() {
    Popup.Reload = [this] { Interaction.ReloadAndRedraw(); };
    Popup.NoteCard = [](int) { return DrawingLinks::NoteCard(QStringLiteral("New")); };
    // The commands that end the popup's own press.
    auto ending = [this](std::function<void()> run) {
        return [this, run = std::move(run)] {
            // MenuShown is cleared by a destructor, so it drops when the command returns and also
            // when an exception leaves it on the way to a handler. A plain assignment after run()
            // would be skipped in the second case.
            struct Done {
                DrawingInteraction& in;
                ~Done() { in.MenuShown = false; }
            } done{Interaction};
            run();
        };
    };
    action("N4", QStringLiteral("вырезать"), ending([this] { Popup.CutSelection(); }), {}, PMenuPick);
    action("N159", QStringLiteral("копировать"), ending([this] { Doc.CopySelectedToClipboard(); }), {},
           PMenuPick);
    action("N212", QStringLiteral("вставить"), ending([this] { Doc.PasteFromClipboard(); }), {}, PMenuPick);
    action("N13", QStringLiteral("удалить"), ending([this] { Doc.DeleteSelected(); }), {}, PMenuPick);
    action("N183", QStringLiteral("дублировать"), ending([this] { Doc.DuplicateSelected(); }), {}, PMenuPick);
    action(
        "NMapView", QStringLiteral("просмотр конфигурации выбранных объектов"),
        [] { DrawingLinks::MapViewObjects(); }, {}, PMenuPick);
    action(
        "N182", QStringLiteral("изменить параметры"), [this] { Popup.EditObjectUnderPress(Interaction); }, {},
        PMenuPick);
    action("N115", QStringLiteral("изменить направление"), ending([this] { Popup.ReverseDirection(); }), {},
           PMenuPick);
    action("N170", QStringLiteral("добавить изображение"), ending([this] { Popup.AddPicture(false); }), {},
           PMenuPick);
    later("N169", QStringLiteral("импорт отмеченных участков"), PMenuPick);
    QMenu* labels = PMenuPick->addMenu(QStringLiteral("добавить обозначения"));
    labels->setObjectName(QStringLiteral("N171"));
    for (const auto& [name, caption] :
         {std::pair{"N172", "площади"}, std::pair{"N173", "периметра"},
          std::pair{"N175", "наименований точек"}, std::pair{"N176", "номеров точек"},
          std::pair{"N178", "вычисленных расстояний"}, std::pair{"N179", "внутренних углов"},
          std::pair{"N180", "дирекционных углов"}}) {
        // The item's name is turned into a label kind once, while the menu is built, and the
        // handler keeps a copy. The result of LabelKindOf is not tested, so the names in this list
        // must be ones that it knows.
        DrawingPopup::LabelKind kind{};
        DrawingPopup::LabelKindOf(QString::fromLatin1(name), kind);
        action(
            name, QString::fromUtf8(caption), [this, kind] { Popup.AddLabels(kind); }, {}, labels);
    }
    // The clipboard actions, always enabled.
    action(
        "ActionCopyObjects", QStringLiteral("копировать"), [this] { Doc.CopySelectedToClipboard(); },
        QKeySequence(QStringLiteral("Ctrl+Shift+C")));
    action(
        "ActionPasteObjects", QStringLiteral("вставить"), [this] { Doc.PasteFromClipboard(); },
        QKeySequence(QStringLiteral("Ctrl+Shift+V")));
    action(
        "ActionDeleteObjects", QStringLiteral("удалить"), [this] { Doc.DeleteSelected(); },
        QKeySequence(QStringLiteral("Ctrl+Shift+Del")));
    action(
        "ActionCutObjects", QStringLiteral("вырезать"), [this] { Popup.CutSelection(); },
        QKeySequence(QStringLiteral("Ctrl+Shift+X")));
    if (auto* bar = findChild<QToolBar*>(QStringLiteral("ToolBar3"))) {
        QAction* image =
            action("tbOpenImage", QStringLiteral("Добавить изображение"), [this] { Popup.AddPicture(true); });
        image->setToolTip(QStringLiteral("Добавить изображение"));
        image->setIconText(QStringLiteral("Изображение"));
        bar->addAction(image);
    }
    // enableByLinks reads these marks through linksOf. An item it is asked to enable stays
    // disabled as long as one of its marked links is not connected.
    for (const char* name : {"N170", "tbOpenImage"})
        LaterLinkBase::markItem(findChild<QAction*>(QString::fromLatin1(name)), {&DrawingLinks::NoteCard});
    LaterLinkBase::markItem(findChild<QAction*>(QStringLiteral("NMapView")), {&DrawingLinks::MapViewObjects});
}

// Asks for the layer a drawn object goes to. Each item carries its row number in the host's layer
// list as data, so the answer does not depend on captions or on the position in the menu. A
// dismissed menu, or an item without a row number, gives -1.
int TDrawVlm::askDrawLayer() {
    QMenu menu(this);
    menu.setObjectName(QStringLiteral("PMenuDrawLayer"));
    menu.addSection(QStringLiteral("Рисовать в слой"));
    // The layers a drawn object is stored in.
    for (int row = EditorHost::RowParcel; row <= EditorHost::RowRestrictions; ++row)
        menu.addAction(Host.ListLayers[size_t(row)].Caption)->setData(row);
    // The menu drops from the lower edge of the TbDraw button. If the bar is absent or shows no
    // widget for that action, it opens at the pointer.
    QWidget* at = nullptr;
    if (auto* bar = findChild<QToolBar*>(QStringLiteral("ToolBar1")))
        at = bar->widgetForAction(findChild<QAction*>(QStringLiteral("TbDraw")));
    const QPoint screen = at ? at->mapToGlobal(QPoint(0, at->height())) : QCursor::pos();
    QAction* chosen = PopupMenus::exec(&menu, screen);
    return chosen && chosen->data().isValid() ? chosen->data().toInt() : -1;
}

// Applies a popup's wishes to the items the hash names; the others keep their state, and names
// without an action are skipped. An item is enabled when the hash says so, it is not marked
// "later" and its links are all connected. N118 with true in the hash therefore still stays
// disabled while NoteCard is not connected.
void TDrawVlm::enableByLinks(const QHash<QString, bool>& on) {
    // An item that goes through a window not built yet stays disabled.
    for (auto it = on.begin(); it != on.end(); ++it)
        if (QAction* a = findChild<QAction*>(it.key())) {
            // A property that was never set converts to false, so an ordinary item counts as
            // linked until one of its links says otherwise.
            bool linked = a->property("later").toBool() == false;
            for (const LaterLinkBase* link : LaterLinkBase::linksOf(a))
                linked = linked && link->connected();
            a->setEnabled(it.value() && linked);
        }
}

void TDrawVlm::buildLabelMenus() {
    LabelMenu.Reload = [this] { Interaction.ReloadAndRedraw(); };
    // Reads a line edit of this window by its object name, such as Edit1 or Edit2, whose texts
    // Sync fills from the interaction. The result is null when there is no such edit.
    LabelMenu.PointerText = [this](const char* box) {
        auto* e = findChild<QLineEdit*>(QString::fromLatin1(box));
        return e ? e->text() : QString();
    };
    LabelMenu.AskLine = [](const QString& caption, QString& text) {
        return DirectoryWindows::AskLine(caption, text);
    };
    LabelMenu.NoteCard = [](const QString& hint) { return DrawingLinks::NoteCard(hint); };
    LabelMenu.OtherCard = [](const QString& hint) { return DrawingLinks::OtherCard(hint); };
    // The street filter has to be set before the list opens, so that it shows the streets for the
    // given code. The choice is not returned by the window: it is read from the row on which
    // TbStreet is left standing, and just after an answer of "Ok".
    LabelMenu.ChooseStreet = [](const QString& code) {
        Seek::SetStreetFilter(code);
        if (DirectoryWindows::exec(QStringLiteral("ListStreet"), code) != QLatin1String("Ok") || !DM2)
            return QString();
        const QString name = DM2->TbStreet->fieldByName(QStringLiteral("NameFull")).AsString();
        // Null is reserved for a choice that was not made. A chosen street without a name is
        // returned as an empty but non-null string, so a caller can tell the two apart with
        // isNull.
        return name.isNull() ? QStringLiteral("") : name;
    };
    // An item is described by a pointer to a member function of TDrawLabelPopup, called on this
    // window's LabelMenu. Such a function takes no arguments and returns nothing, so whatever it
    // needs must come from LabelMenu's own state.
    auto label = [this](const char* name, const char* caption, void (TDrawLabelPopup::*run)()) {
        return action(
            name, QString::fromUtf8(caption), [this, run] { (LabelMenu.*run)(); }, {}, PopupScreen);
    };
    label("N118", "создать условное обозначение", &TDrawLabelPopup::CreateLabel);
    // An N242 that already exists is shared between the menus. Otherwise a placeholder is made and
    // marked "later", and that mark is what keeps enableByLinks from enabling it when the menu's
    // hash holds true for its name.
    if (QAction* edit = findChild<QAction*>(QStringLiteral("N242")))
        PopupScreen->addAction(edit);
    else
        later("N242", QStringLiteral("изменить условное обозначение"), PopupScreen)
            ->setProperty("later", true);
    label("N181", "дублировать условное обозначение", &TDrawLabelPopup::DuplicateLabel);
    label("N145", "удалить условное обозначение", &TDrawLabelPopup::DeleteLabel);
    label("N250", "создать обозначение наименования улицы", &TDrawLabelPopup::CreateStreetLabel);
    label("nRotateSelectText", "повернуть обозначения", &TDrawLabelPopup::nRotateSelectTextClick);
    PopupScreen->addSeparator();
    label("N95", "создать стороннее землепользование", &TDrawLabelPopup::CreateOtherUse);
    label("N96", "изменить стороннее землепользование", &TDrawLabelPopup::EditOtherUse);
    label("N97", "удалить стороннее землепользование", &TDrawLabelPopup::DeleteOtherUse);
    PopupScreen->addSeparator();
    label("N149", "изменить параметры плана", &TDrawLabelPopup::EditPlanParameters);
    label("N150", "изменить параметры агрогруппы", &TDrawLabelPopup::EditAgroGroupParameters);
    label("N151", "изменить параметры смежества", &TDrawLabelPopup::EditAdjacencyParameters);
    for (const char* name : {"N118"})
        LaterLinkBase::markItem(findChild<QAction*>(QString::fromLatin1(name)), {&DrawingLinks::NoteCard});
    for (const char* name : {"N95", "N96"})
        LaterLinkBase::markItem(findChild<QAction*>(QString::fromLatin1(name)), {&DrawingLinks::OtherCard});

    // The style menus the annotation card opens: one handler per menu.
    for (const LabelPopup::StyleMenu& m : LabelPopup::StyleMenus()) {
        // A menu that already carries the name is extended and not doubled, since a second one of
        // the same name would make later lookups ambiguous.
        QMenu* menu = findChild<QMenu*>(QString::fromLatin1(m.Name));
        if (!menu) {
            menu = new QMenu(this);
            menu->setObjectName(QString::fromLatin1(m.Name));
        }
        // The handlers keep references to m and i, not copies. The table behind StyleMenus must
        // therefore live as long as these actions do; changing it to return a value would leave
        // the handlers with dangling references.
        for (const LabelPopup::StyleItem& i : m.Items) {
            QAction* a = action(
                i.Name, QString::fromUtf8(i.Caption), [&m, &i] { TDrawLabelPopup::StyleClick(m, i); }, {},
                menu);
            a->setToolTip(QString::number(i.Value));
        }
    }
}

void TDrawVlm::buildPanels() {
    auto* info = new QFrame(this);
    info->setObjectName(QStringLiteral("PanelInfo"));
    auto* row = new QHBoxLayout(info);
    row->setContentsMargins(2, 2, 2, 2);
    // Makes a hidden panel of empty, named labels. Sync later writes the interaction's texts into
    // them by name and shows or hides the panel by its flag, so the names here have to match the
    // keys of Interaction.Texts.
    auto panel = [&](const char* name, std::initializer_list<const char*> labels) {
        auto* p = new QFrame(info);
        p->setObjectName(QString::fromLatin1(name));
        auto* l = new QHBoxLayout(p);
        l->setContentsMargins(0, 0, 0, 0);
        for (const char* n : labels) {
            auto* label = new QLabel(p);
            label->setObjectName(QString::fromLatin1(n));
            l->addWidget(label);
        }
        p->hide();
        row->addWidget(p);
    };
    panel("Panel10", {"Label100", "Label101", "Label110", "Label111", "Label112", "Label102", "Label120",
                      "Label121", "Label122"});
    panel("Panel11", {"Label103", "Label104", "Label105", "Label106"});
    panel("Panel13", {"Label170", "Label171", "Label172", "Label173", "lerRotate"});
    row->addStretch();
    for (const char* n : {"Edit1", "Edit2"}) {
        row->addWidget(new QLabel(QString::fromUtf8(QByteArray(n) == "Edit1" ? "Х =" : "Y ="), info));
        auto* e = new QLineEdit(info);
        e->setObjectName(QString::fromLatin1(n));
        e->setReadOnly(true);
        e->setMaximumWidth(110);
        row->addWidget(e);
    }
    auto* status = new QStatusBar(this);
    status->setObjectName(QStringLiteral("StatusBar1"));
    // Panels 0 to 5: the scale, the area, the control area and the
    // perimeter of the composition, the displacement, the drawn area.
    for (int i = 0; i <= 5; ++i) {
        // Panels 4 and 5 have a stretch factor of 1 and share the spare width, while 0 to 3 keep
        // the size of their text.
        auto* l = new QLabel(i == 4 ? QStringLiteral("Смещение:") : QString(), status);
        // The label for i = 1 gets the name StatusBar1, which the bar itself also has. Lookups
        // tell the two apart by type, so the text of a panel has to be sought as a QLabel, as Sync
        // does.
        l->setObjectName(QStringLiteral("StatusBar%1").arg(i));
        status->addWidget(l, i >= 4 ? 1 : 0);
    }
    // The parcel's default scale, framed by Bevel2.
    auto* bevel = new QFrame(status);
    bevel->setObjectName(QStringLiteral("Bevel2"));
    bevel->setFrameShape(QFrame::StyledPanel);
    bevel->setFrameShadow(QFrame::Sunken);
    auto* scaleRow = new QHBoxLayout(bevel);
    scaleRow->setContentsMargins(2, 0, 2, 0);
    scaleRow->addWidget(new QLabel(QStringLiteral("1 : "), bevel));
    auto* scale = new QLabel(bevel);
    scale->setObjectName(QStringLiteral("DBText1"));
    scaleRow->addWidget(scale);
    status->addPermanentWidget(bevel);
    setStatusBar(status);
}

// Writes one layer row into a tree. A missing item is created at the end of the tree, so when a
// tree is first filled the rows must come in ascending order from 0; otherwise the items would not
// stand at their row numbers.
void TDrawVlm::fillLayerRow(QTreeWidget* tree, int row, const EditorHost::LayerRow& r) {
    QTreeWidgetItem* item = tree->topLevelItem(row);
    if (!item)
        item = new QTreeWidgetItem(tree);
    item->setText(0, r.Caption);
    const int images[] = {r.ShownImage, r.SelectImage, r.EditImage};
    // The number of the image shown last is kept in the item's user data, and the icon is rebuilt
    // just when it differs. This matters because Sync passes here after each mouse move. A new
    // item has no stored number and so gets its icons. The stored numbers are updated after this
    // loop, as the comparison needs the old ones.
    for (int column = 1; column <= 3; ++column) {
        const int image = images[column - 1];
        if (item->data(column, Qt::UserRole) != image)
            item->setIcon(column, layerIcon(image));
    }
    item->setText(4, QString::number(r.Key));
    item->setData(1, Qt::UserRole, r.ShownImage);
    item->setData(2, Qt::UserRole, r.SelectImage);
    item->setData(3, Qt::UserRole, r.EditImage);
}

void TDrawVlm::buildLayerLists() {
    auto list = [this](const char* name, QWidget* parent) {
        auto* t = new QTreeWidget(parent);
        t->setObjectName(QString::fromLatin1(name));
        t->setColumnCount(5);
        t->setHeaderHidden(true);
        t->setRootIsDecorated(false);
        t->setIndentation(0);
        // Without a minimum of 0 the header would not let column 4 shrink to nothing. That column
        // holds the layer's key as text and is kept out of sight by its zero width.
        t->header()->setMinimumSectionSize(0);
        for (const auto& [c, w] :
             {std::pair{0, 130}, std::pair{1, 28}, std::pair{2, 28}, std::pair{3, 28}, std::pair{4, 0}})
            t->setColumnWidth(c, w);
        // A tree widget receives its mouse events on the viewport, not on itself, so the filter is
        // set there and eventFilter compares against the viewport.
        t->viewport()->installEventFilter(this);
        t->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        t->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        return t;
    };
    LVLayer = list("LVLayer", this);
    LVLayer->setFixedSize(216, 20);
    // The Qt::ToolTip flag makes this frame a window of its own. It can hang over the picture
    // without being cut off by the main window's layout, and its pos() is in screen coordinates,
    // which eventFilter relies on.
    MapLayersPanel = new QFrame(this, Qt::ToolTip);
    MapLayersPanel->setObjectName(QStringLiteral("MapLayersPanel"));
    auto* l = new QVBoxLayout(MapLayersPanel);
    l->setContentsMargins(2, 2, 2, 2);
    ListLayers = list("ListLayers", MapLayersPanel);
    l->addWidget(ListLayers);
    MapLayersPanel->resize(224, 13 * 18 + 8);
    MapLayersPanel->hide();
    syncLayers();
}

// Copies the host's layer rows into the dropped list and the active layer into its one-row list.
// The row height is measured from the laid-out first row and passed to Interaction, because it
// depends on the font and style and cannot be assumed.
void TDrawVlm::syncLayers() {
    for (int i = 0; i < EditorHost::LayerRowCount; ++i)
        fillLayerRow(ListLayers, i, Host.ListLayers[size_t(i)]);
    fillLayerRow(LVLayer, 0, Host.LVLayer);
    if (QTreeWidgetItem* first = ListLayers->topLevelItem(0))
        Interaction.LayerRowHeight = ListLayers->visualItemRect(first).height();
}

// Fits the picture controls to the viewport and tells whether anything changed. The comparison is
// with the size recorded in Host, which SetImageSize updates, so a second call at the same size
// returns false. SetImageSize handles VlmImage and OBJImage; the two controls this window adds
// have to be resized here to stay aligned with them.
bool TDrawVlm::sizePictures() {
    const QSize s = View->ScrollBox1->viewport()->size();
    if (s.width() == Host.VlmImageWidth && s.height() == Host.VlmImageHeight)
        return false;
    View->SetImageSize(s.width(), s.height());
    const QRect r(QPoint(0, 0), s);
    TableImage->setGeometry(r);
    TransientImage->setGeometry(r);
    return true;
}

// The pictures get their size before FormActivate runs, so that work done there finds the final
// width and height in the host. m_activated is set from now on and lets resizeEvent compose.
void TDrawVlm::Activate() {
    m_activated = true;
    Host.Active = true;
    sizePictures();
    CommandGuard::run([this] { Interaction.FormActivate(); });
    Sync();
}

void TDrawVlm::showEvent(QShowEvent* event) {
    QMainWindow::showEvent(event);
    Interaction.FormShow();
    sizePictures();
}

// sizePictures must stay first in the condition below. It then resizes the controls even when the
// window is hidden or has not been activated, and just the composition is left out; Activate takes
// care of the first one.
void TDrawVlm::resizeEvent(QResizeEvent* event) {
    QMainWindow::resizeEvent(event);
    // A shown picture of another size is composed anew for its size, so
    // that the pixels map to the ground as the composition placed them.
    if (sizePictures() && m_activated && isVisible()) {
        CommandGuard::run([this] { Doc.ComposeParcelPicture(); });
        Sync();
    }
}

// Losing activation clears Host.Active. Gaining it runs Activate, except when ShowDrawVlm has done
// so already: its flag absorbs one report and is cleared by it, so the next return to the window
// works normally.
void TDrawVlm::changeEvent(QEvent* event) {
    QMainWindow::changeEvent(event);
    if (event->type() != QEvent::ActivationChange)
        return;
    if (!isActiveWindow())
        Host.Active = false;
    else if (m_skipActivation)
        m_skipActivation = false;
    else
        Activate();
}

// The layer list is a window of its own and not part of this window's area, so it is hidden here
// explicitly. The close is then accepted without asking FormClose for an answer.
void TDrawVlm::closeEvent(QCloseEvent* event) {
    CommandGuard::run([this] { Interaction.FormClose(); });
    MapLayersPanel->hide();
    event->accept();
}

// Renders the named control with its children into an image. A name that matches no widget gives a
// null image.
QImage TDrawVlm::Grab(const QString& control) const {
    QWidget* w = findChild<QWidget*>(control);
    return w ? w->grab().toImage() : QImage();
}

// The caller must pass one of the four mouse event types, as the cast is not checked. Positions
// are relative to OBJImage, which starts at the same corner as VlmImage, so they are picture
// pixels; fractions are cut off, 12.7 becoming 12. On a release Button is the button let go, while
// Buttons holds those still down.
void TDrawVlm::mouse(QEvent* event) {
    auto* m = static_cast<QMouseEvent*>(event);
    DrawMouseEvent e;
    e.Button = m->button();
    e.Buttons = m->buttons();
    e.Modifiers = m->modifiers();
    e.X = int(m->position().x());
    e.Y = int(m->position().y());
    e.Screen = m->globalPosition().toPoint();
    CommandGuard::run([&] {
        switch (event->type()) {
        case QEvent::MouseButtonPress:
            Interaction.VlmImageMouseDown(e);
            break;
        // Qt delivers the second press of a double click as this event and not as another press.
        // The release after it still arrives in VlmImageMouseUp.
        case QEvent::MouseButtonDblClick:
            Interaction.DoubleClickPress(e);
            break;
        case QEvent::MouseMove:
            Interaction.VlmImageMouseMove(e);
            break;
        case QEvent::MouseButtonRelease:
            Interaction.VlmImageMouseUp(e);
            break;
        default:
            break;
        }
    });
    Sync();
}

// Sees events from the application-wide filter as well as from the filters on OBJImage and the
// lists' viewports. Returning true ends delivery at the application's filter, which keeps a
// handled event from coming through a second time by the widget's own. Events that no branch
// consumes go on to their receiver.
bool TDrawVlm::eventFilter(QObject* watched, QEvent* event) {
    const QEvent::Type type = event->type();
    if (watched == View->OBJImage &&
        (type == QEvent::MouseButtonPress || type == QEvent::MouseButtonRelease ||
         type == QEvent::MouseMove || type == QEvent::MouseButtonDblClick)) {
        mouse(event);
        return true;
    }
    // Wheel events fill the same structure, but Button is left at its default. The delta is the
    // vertical angle in eighths of a degree, so a usual notch of 15 degrees gives 120, with its
    // sign showing the direction.
    if (watched == View->OBJImage && type == QEvent::Wheel) {
        auto* w = static_cast<QWheelEvent*>(event);
        DrawMouseEvent e;
        e.Buttons = w->buttons();
        e.Modifiers = w->modifiers();
        e.X = int(w->position().x());
        e.Y = int(w->position().y());
        e.Screen = w->globalPosition().toPoint();
        e.WheelDelta = w->angleDelta().y();
        CommandGuard::run([&] { Interaction.VlmImageMouseWheel(e); });
        Sync();
        return true;
    }
    if (watched == ListLayers->viewport() && type == QEvent::MouseButtonDblClick) {
        const QPoint p = static_cast<QMouseEvent*>(event)->position().toPoint();
        CommandGuard::run([&] {
            // The row is sought at a fixed x inside the first column, so it is found wherever in
            // the row the click falls. The real x is passed on to tell the column: with widths of
            // 130, 28, 28 and 28, x = 140 lies in column 1 and x = 170 in column 2. A click below
            // the last row finds no item and does nothing.
            if (QTreeWidgetItem* item = ListLayers->itemAt(10, p.y()))
                Interaction.ListLayersDblClick(ListLayers->indexOfTopLevelItem(item), p.x());
        });
        Sync();
        return true;
    }
    // A click is taken on the release of the button. The active layer's list has a single row, so
    // its x alone matters; for the dropped list the index of the row goes along with it.
    if ((watched == LVLayer->viewport() || watched == ListLayers->viewport()) &&
        type == QEvent::MouseButtonRelease) {
        auto* m = static_cast<QMouseEvent*>(event);
        const QPoint p = m->position().toPoint();
        CommandGuard::run([&] {
            if (watched == LVLayer->viewport()) {
                if (LVLayer->itemAt(10, p.y()))
                    Interaction.LVLayerClick(p.x(), 0);
            } else if (QTreeWidgetItem* item = ListLayers->itemAt(10, p.y())) {
                Interaction.ListLayersClick(ListLayers->indexOfTopLevelItem(item), p.x());
            }
        });
        syncLayers();
        Sync();
        return true;
    }
    if (type == QEvent::MouseMove && isVisible() && isActiveWindow()) {
        // The list of layers drops down while the pointer rests on the
        // active layer and closes when it leaves both.
        Interaction.LVLayerRect = QRect(LVLayer->mapToGlobal(QPoint(0, 0)), LVLayer->size());
        // The rectangles are taken anew for each move, since the window may have been moved since
        // the last one. They are in screen coordinates like the cursor position below, which is
        // asked for directly because the event may belong to any widget.
        Interaction.ListLayersRect = QRect(ListLayers->mapToGlobal(QPoint(0, 0)), ListLayers->size());
        Interaction.MapLayersPanelRect = QRect(MapLayersPanel->pos(), MapLayersPanel->size());
        Interaction.MapLayersPanelVisible = MapLayersPanel->isVisible();
        const bool over = Interaction.PointOverLayerList(QCursor::pos());
        if (over && !MapLayersPanel->isVisible()) {
            // LVLayer is 20 pixels high, so the list opens at y = 19 and overlaps its last line.
            // The pointer can pass from one to the other without crossing a gap in which the list
            // would close.
            MapLayersPanel->move(LVLayer->mapToGlobal(QPoint(-4, LVLayer->height() - 1)));
            MapLayersPanel->show();
        } else if (!over && MapLayersPanel->isVisible()) {
            MapLayersPanel->hide();
        }
    }
    return QMainWindow::eventFilter(watched, event);
}

// Brings the controls in line with the interaction, the composer, the overlays and the host. It
// runs after each event and command, mouse moves included, so the larger pictures, the texts and
// the layer icons are compared with what was shown last before anything is set.
void TDrawVlm::Sync() {
    DrawingInteraction& d = Interaction;
    View->OBJImage->setCursor(ScreenCursors::toolCursor(d.Cursor));
    for (int i = 0; i < 4; ++i) {
        // A frame pulled to the left or upwards has a negative width or height. Normalizing swaps
        // its edges, so the shape gets a geometry it can show.
        Shapes[size_t(i)]->setGeometry(d.FrameShapes[size_t(i)].normalized());
        Shapes[size_t(i)]->setVisible(d.FrameShapesVisible);
    }
    // The composed picture goes first because ShowComposedPicture also hands over the overlay. The
    // overlay and the table picture are then checked on their own, since they can change without a
    // new composition.
    if (Composer.Picture != m_shownPicture) {
        m_shownPicture = Composer.Picture;
        View->ShowComposedPicture();
    }
    if (Overlays.OBJImage != m_shownOverlay) {
        m_shownOverlay = Overlays.OBJImage;
        View->OBJImage->setPicture(Overlays.OBJImage);
    }
    if (d.TableImage != m_shownTable) {
        m_shownTable = d.TableImage;
        TableImage->setPicture(d.TableImage);
    }
    // The transient picture is set without a comparison, so it is repainted at each Sync. Clearing
    // it works the same way, as a null picture draws nothing.
    TransientImage->setPicture(Overlays.Transient);
    for (auto it = d.Texts.cbegin(); it != d.Texts.cend(); ++it) {
        // The contains test is needed besides the comparison: value() gives a null string for an
        // unknown key, and that equals an empty text. Without the test a first text of "" would be
        // taken for already shown, and the label would keep whatever it had.
        if (m_texts.value(it.key()) == it.value() && m_texts.contains(it.key()))
            continue;
        m_texts[it.key()] = it.value();
        if (auto* l = findChild<QLabel*>(it.key()))
            l->setText(it.value());
        else if (auto* e = findChild<QLineEdit*>(it.key()))
            e->setText(it.value());
    }
    for (const auto& [name, on] :
         {std::pair{"Panel10", d.Panel10Visible}, std::pair{"Panel11", d.Panel11Visible},
          std::pair{"Panel13", d.Panel13Visible}})
        if (auto* p = findChild<QWidget*>(QString::fromLatin1(name)))
            p->setVisible(on);
    // Escape stays available for the whole time the draw tool is down, even when the interaction
    // reports nothing to cancel. Disabling an item here also disables its shortcut.
    for (const auto& [name, on] : {std::pair{"N153", d.N153Enabled}, std::pair{"N154", d.N154Enabled},
                                   std::pair{"ActionCancelObject", d.ActionCancelObjectEnabled ||
                                                                       d.Down == DrawingInteraction::TbDraw},
                                   std::pair{"ActionDeleteLastPoint", d.ActionDeleteLastPointEnabled}})
        if (auto* a = findChild<QAction*>(QString::fromLatin1(name)))
            a->setEnabled(on);
    if (auto* a = findChild<QAction*>(QStringLiteral("TbHistoryPrior")))
        a->setEnabled(Host.TbHistoryPriorEnabled);
    if (auto* a = findChild<QAction*>(QStringLiteral("TbHistoryNext")))
        a->setEnabled(Host.TbHistoryNextEnabled);
    // The items were made without a check mark, so they are turned checkable here. A click then
    // toggles the mark by itself, and setting it from the interaction's state puts it right if the
    // command did not follow the click.
    for (const auto& [name, on] : {std::pair{"CheckBox5", d.CheckBox5}, std::pair{"CheckBox13", d.CheckBox13},
                                   std::pair{"N119", d.N119}})
        if (auto* a = findChild<QAction*>(QString::fromLatin1(name))) {
            a->setCheckable(true);
            a->setChecked(on);
        }
    // For these four items Print.Enabled is asked at each Sync, not just when "Печать" opens, so
    // they can change while the menu stays closed.
    for (const char* name : {"N239", "ToolButton28", "N246", "N247"})
        if (auto* a = findChild<QAction*>(QString::fromLatin1(name)))
            a->setEnabled(Print.Enabled(QString::fromLatin1(name)));
    // The composer's texts are matched to the labels by index, StatusBar0 taking the first. An
    // entry without a label is skipped, so the composer may hold more texts than there are panels.
    for (int i = 0; i < int(Composer.StatusBar.size()); ++i)
        if (auto* l = findChild<QLabel*>(QStringLiteral("StatusBar%1").arg(i)))
            l->setText(Composer.StatusBar[size_t(i)]);
    setWindowTitle(Composer.Caption.isEmpty() ? QStringLiteral("Земельный участок") : Composer.Caption);
    // DBText1 shows the current parcel's default scale.
    if (auto* scale = findChild<QLabel*>(QStringLiteral("DBText1"))) {
        // The text is emptied unless the data module exists, its data set is open and not empty,
        // and the field is present. The tests stand in this order because each one relies on those
        // before it.
        Dataset* parcel = DM1 ? DM1->QbObject : nullptr;
        const DatasetField* field = parcel && parcel->isActive() && !parcel->isEmpty()
                                        ? parcel->findField(QStringLiteral("Scale"))
                                        : nullptr;
        scale->setText(field ? field->displayText() : QString());
    }
    syncLayers();
}

// Creates the window at the first call and reuses it afterwards. When the window is not active,
// the skip flag is set, Activate runs directly at the end, and the activation report that arrives
// later just clears the flag. When it is active already, no such report is expected and the flag
// stays false.
TDrawVlm* ShowDrawVlm() {
    if (!DrawVlm)
        DrawVlm = new TDrawVlm;
    // The request activates the editor at once: the recalculation and the
    // composition run now, and the activation the platform reports for
    // this request is not run a second time.
    DrawVlm->m_skipActivation = !DrawVlm->isActiveWindow();
    // Maximised, and laid out before the first view is chosen, so that the
    // parcel is fitted to the pictures' final size.
    if (!DrawVlm->isVisible())
        if (QScreen* screen = DrawVlm->screen())
            DrawVlm->resize(screen->availableGeometry().size());
    DrawVlm->showMaximized();
    // Layout requests are normally handled when control returns to the event loop. Sending them
    // now, for all objects, gives the scroll box its new size in time for Activate, which measures
    // the viewport.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    DrawVlm->raise();
    DrawVlm->activateWindow();
    DrawVlm->Activate();
    return DrawVlm;
}

// Deleting a null pointer does nothing, so this may be called without an open editor and more than
// once. Clearing the pointer lets the next ShowDrawVlm build a new window.
void FreeDrawVlm() {
    delete DrawVlm;
    DrawVlm = nullptr;
}
