/*
 * Implements the map-document window: it builds the tool bars, menus, layer lists and status
 * panels, and passes user actions to the document in m_doc and the mouse tools in m_tools. Drawing
 * comes back through a callback: Redraw asks the document to draw, and its Redrawn hook puts the
 * new image into MapImage and lays the selection overlay on it. Mouse events over the map are
 * caught in eventFilter, given to the current tool, and the result is applied to cursor, picture
 * and status panels. After a document is read or made new, showDocument brings title, layer lists
 * and view in line with it. PlotvueDocumentLink reaches the same document through g_plotvue.
 */
#include "map/plotvue/FPlotvue.h"

#include "map/document/MapDocumentFile.h"
#include "map/plotvue/CoordinateSheet.h"
#include "map/plotvue/EdInfo.h"
#include "map/plotvue/FFirstOpen.h"
#include "map/plotvue/MapReport.h"
#include "map/plotvue/MapWindowMoves.h"

#include "common/MapCode.h"
#include "common/MapFunctionsSystem.h"
#include "common/MapFunctionsText.h"
#include "common/MapVlmUi.h"
#include "common/ScreenCursors.h"
#include "common/ShapeFile.h"
#include "platform/dialogs/CommandGuard.h"
#include "platform/dialogs/ModalRunnerUi.h"
#include "platform/dialogs/Prompt.h"
#include "platform/picture/Canvas.h"
#include "platform/picture/VectorPicture.h"
#include "platform/report/ReportDesignerUi.h"
#include "register/Summaries.h"
#include "shell/FileDialogUi.h"
#include "shell/Help.h"
#include "shell/MdiMenuMergeUi.h"
#include "shell/ReportRunner.h"
#include "shell/ReportTemplates.h"
#include "shell/ReportTemplatesUi.h"
#include "shell/ShellLinks.h"
#include "shell/StartData.h"

#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QCloseEvent>
#include <QDir>
#include <QEvent>
#include <QFileDialog>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QStatusBar>
#include <QToolBar>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <QWheelEvent>

namespace {
// A QPointer, so it turns null when the window is destroyed and the PlotvueDocumentLink methods
// fall back to empty results. It is set in the constructor and again on each Redrawn call, so
// among several windows it means the one made or drawn last.
QPointer<TPlotvue> g_plotvue;

QAction* toolAction(QToolBar* bar, const char* name, const QString& hint, bool checkable = false) {
    QAction* a = bar->addAction(hint);
    a->setObjectName(QLatin1String(name));
    a->setToolTip(hint);
    a->setCheckable(checkable);
    return a;
}

// Makes the five-column tree used by both LVLayer and ListLayers: the caption, three narrow mark
// columns and the layer number. fillEntry writes the columns in this order, and the click handler
// of ListLayers turns them back into x positions that fit these widths, so the three places change
// together.
QTreeWidget* layerView(QWidget* parent, const char* name) {
    auto* v = new QTreeWidget(parent);
    v->setObjectName(QLatin1String(name));
    v->setColumnCount(5);
    v->setHeaderHidden(true);
    v->setRootIsDecorated(false);
    v->setColumnWidth(0, 130);
    for (int c = 1; c < 4; ++c)
        v->setColumnWidth(c, 25);
    v->setColumnWidth(4, 0);
    return v;
}

// The cursors of the map tools, from the working folder's "cur".
const std::pair<int, const char*> kCursors[] = {
    {10, "zoomin.cur"},      {11, "zoomout.cur"},  {12, "handmove.cur"},    {15, "info.cur"},
    {16, "pointsins.cur"},   {20, "pick.cur"},     {21, "rotate.cur"},      {22, "rotateleft.cur"},
    {23, "rotatetop.cur"},   {30, "polygon.cur"},  {31, "polygonline.cur"}, {32, "polygonedit.cur"},
    {33, "polygonmove.cur"}, {40, "pointnew.cur"},
};

} // namespace

TPlotvue::TPlotvue(QWidget* parent) : QMainWindow(parent) {
    g_plotvue = this;
    // Kept as a function object, which mObjectDeleteClick tests before calling. The map is drawn
    // again only when the document reports that something was deleted.
    DeleteSelectedObjects = [this] {
        if (m_doc.DeleteSelectedObjects())
            Redraw();
    };
    setObjectName(QStringLiteral("Plotvue"));
    // Closing hides the window and does not destroy it, so m_doc and the window's state are still
    // there when it is shown again.
    setAttribute(Qt::WA_DeleteOnClose, false);
    // A work path that is empty or only blanks counts as not set, and the current folder is used.
    // LayerFolder below falls back to this value, so it has to be settled first.
    m_doc.WorkFolder = StartData().WorkPath.trimmed().isEmpty() ? QDir::currentPath() : StartData().WorkPath;
    const QString temp = MapFunctions::RegReadString(QStringLiteral("\\SOFTWARE\\Velmora 6"),
                                                     QStringLiteral("TempDir"), QString());
    m_doc.LayerFolder = temp.isEmpty() ? m_doc.WorkFolder : temp;
    m_doc.DrawProgress = [this](double lower, double upper) { DrawProgress(lower, upper); };
    // The document calls this when it needs a file for a new picture layer; an empty string tells
    // it that the user cancelled. The result is held in a variable so that BringForward runs on
    // both outcomes.
    m_doc.AskNewPictureLayer = [this]() -> QString {
        TFileDialog d(TFileDialog::Mode::Save, QStringLiteral("SaveDialog"));
        d.Filter = QStringLiteral("Слой изображений (*.shp)|*.shp");
        d.DefaultExt = QStringLiteral("shp");
        d.InitialDir = m_doc.LayerFolder;
        const bool chosen = d.Execute();
        BringForward();
        return chosen ? d.FileName : QString();
    };
    // Called by the document once its image is ready. The order matters: the bare picture is set
    // and saved as the background first, and the selection overlay goes on last. Overlays are
    // built from that saved background, so saving after the overlay would leave old selection
    // marks in every later picture.
    m_doc.Redrawn = [this] {
        g_plotvue = this;
        MapImage->setPicture(m_doc.Image());
        MapImage->SaveBackground();
        showSelectionOverlay();
        ShowScaleStatus();
    };

    ToolBarMain = addToolBar(QStringLiteral("ToolBarMain"));
    ToolBarMain->setObjectName(QStringLiteral("ToolBarMain"));
    PBZoom = toolAction(ToolBarMain, "PBZoom", QStringLiteral("Панель масштабирования"), true);
    TbLen = toolAction(ToolBarMain, "TbLen", QStringLiteral("Линейка"), true);
    tbInfo = toolAction(ToolBarMain, "tbInfo", QStringLiteral("Информационная панель"), true);
    PBPick = toolAction(ToolBarMain, "PBPick", QStringLiteral("Выбор объектов"), true);
    pbDraw = toolAction(ToolBarMain, "pbDraw", QStringLiteral("Рисовать"), true);
    pbEdit = toolAction(ToolBarMain, "pbEdit", QStringLiteral("Изменить"), true);
    tbOpenImage = toolAction(ToolBarMain, "tbOpenImage", QStringLiteral("Открыть изображение"));
    // An action group is exclusive by default, so checking one tool releases the others, and
    // tool() can take the first checked button it finds. tbOpenImage stays out because it is a
    // one-time command, not a mode.
    auto* tools = new QActionGroup(this);
    for (QAction* a : {PBZoom, TbLen, tbInfo, PBPick, pbDraw, pbEdit})
        tools->addAction(a);
    // Each tool shows the selection its own way.
    connect(tools, &QActionGroup::triggered, this, [this] {
        // There is nothing to restore before the map has been drawn for the first time.
        if (!MapImage || MapImage->BackBuffer().isNull())
            return;
        // Going back to the saved background removes the overlay of the previous tool before the
        // new tool adds its own.
        MapImage->setPicture(MapImage->BackBuffer());
        showSelectionOverlay();
    });
    LVLayer = layerView(ToolBarMain, "LVLayer");
    // One row high: this list shows only the active layer. Moving the mouse into it opens the full
    // list, through eventFilter.
    LVLayer->setFixedSize(m_doc.RowWidth, m_doc.RowHeight + 4);
    LVLayer->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    LVLayer->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    LVLayer->installEventFilter(this);
    ToolBarMain->addWidget(LVLayer);

    ToolBarZoom = addToolBar(QStringLiteral("ToolBarZoom"));
    ToolBarZoom->setObjectName(QStringLiteral("ToolBarZoom"));
    TBZoom = toolAction(ToolBarZoom, "TBZoom", QStringLiteral("Масштабирование"), true);
    TBMove = toolAction(ToolBarZoom, "TBMove", QStringLiteral("Смещение"), true);
    tbZoomOut = toolAction(ToolBarZoom, "tbZoomOut", QStringLiteral("Увеличение"));
    tbZoomIn = toolAction(ToolBarZoom, "tbZoomIn", QStringLiteral("Уменьшение"));
    // A second exclusive pair below PBZoom: it decides whether the zoom mode scales or moves the
    // map, and tool() looks at it only while PBZoom is checked.
    auto* zoomTools = new QActionGroup(this);
    zoomTools->addAction(TBZoom);
    zoomTools->addAction(TBMove);
    TBZoom->setChecked(true);

    ToolBarView = addToolBar(QStringLiteral("ToolBarView"));
    ToolBarView->setObjectName(QStringLiteral("ToolBarView"));
    TbViewLayers = toolAction(ToolBarView, "TbViewLayers", QStringLiteral("Просмотр всех объектов"));
    TbViewObjects = toolAction(ToolBarView, "TbViewObjects", QStringLiteral("Просмотр текущего объекта"));
    TbSelectObject = toolAction(ToolBarView, "TbSelectObject", QStringLiteral("Позиционирование на объект"));
    tbPriorZoom = toolAction(ToolBarView, "tbPriorZoom", QStringLiteral("Предшествующий масштаб"));
    tbNextZoom = toolAction(ToolBarView, "tbNextZoom", QStringLiteral("Следующий масштаб"));
    ToolBarView->addWidget(new QLabel(QStringLiteral("M 1:"), ToolBarView));
    SBScale1 = toolAction(ToolBarView, "SBScale1", QStringLiteral("Шкала масштабов"));
    SBScale1->setText(QStringLiteral("▾"));
    EditScale = new QLineEdit(ToolBarView);
    EditScale->setObjectName(QStringLiteral("EditScale"));
    EditScale->setToolTip(QStringLiteral("Масштаб"));
    EditScale->setMaximumWidth(80);
    ToolBarView->addWidget(EditScale);

    ToolBar1 = addToolBar(QStringLiteral("ToolBar1"));
    ToolBar1->setObjectName(QStringLiteral("ToolBar1"));
    tbOpenProject = toolAction(ToolBar1, "tbOpenProject", QStringLiteral("Открыть проект"));
    tbSaveProject = toolAction(ToolBar1, "tbSaveProject", QStringLiteral("Сохранить проект"));
    tbLayerInsert = toolAction(ToolBar1, "tbLayerInsert", QStringLiteral("Открыть слой"));
    tbLayerDelete = toolAction(ToolBar1, "tbLayerDelete", QStringLiteral("Закрыть слой"));

    MapScrollBox = new QWidget(this);
    MapScrollBox->setObjectName(QStringLiteral("MapScrollBox"));
    MapScrollBox->setAutoFillBackground(true);
    MapScrollBox->setPalette(QPalette(Qt::white));
    auto* box = new QVBoxLayout(MapScrollBox);
    box->setContentsMargins(0, 0, 0, 0);
    MapImage = new TMapVlm(MapScrollBox);
    MapImage->setObjectName(QStringLiteral("MapImage"));
    // Without tracking, Qt sends move events only while a button is held, and the status panels
    // could not follow the free mouse.
    MapImage->setMouseTracking(true);
    MapImage->installEventFilter(this);
    box->addWidget(MapImage);
    setCentralWidget(MapScrollBox);

    // A child of the window itself and not of a layout, so showPanel can place it freely over the
    // map.
    MapLayersPanel = new QWidget(this);
    MapLayersPanel->setObjectName(QStringLiteral("MapLayersPanel"));
    MapLayersPanel->setAutoFillBackground(true);
    MapLayersPanel->hide();
    MapLayersPanel->installEventFilter(this);
    auto* panel = new QVBoxLayout(MapLayersPanel);
    panel->setContentsMargins(1, 1, 1, 1);
    ListLayers = layerView(MapLayersPanel, "ListLayers");
    ListLayers->setDragDropMode(QAbstractItemView::InternalMove);
    ListLayers->viewport()->installEventFilter(this);
    panel->addWidget(ListLayers);

    auto* bar = new QStatusBar(this);
    bar->setObjectName(QStringLiteral("MapStatusBar"));
    const int widths[6] = {80, 150, 100, 100, 200, 170};
    for (int i = 0; i < 6; ++i) {
        StatusPanels[i] = new QLabel(bar);
        StatusPanels[i]->setObjectName(QStringLiteral("MapStatusPanel%1").arg(i));
        StatusPanels[i]->setFixedWidth(widths[i]);
        bar->addWidget(StatusPanels[i]);
    }
    setStatusBar(bar);

    // Menus: "Проект", "Слой", "Поиск", "Правка", "Вид", "Печать", "Окна"
    // and "?" help.
    menuBar()->addMenu(QStringLiteral("Проект"))->setObjectName(QStringLiteral("nFile"));
    QMenu* layer = menuBar()->addMenu(QStringLiteral("Слой"));
    layer->setObjectName(QStringLiteral("N111"));
    // The object names are more than labels: buildDocumentMenus finds nFile, menuSearch, menuEdit
    // and menuPrint by them and adds its items to the result. The menus must be made and named
    // before it is called.
    menuBar()->addMenu(QStringLiteral("Поиск"))->setObjectName(QStringLiteral("menuSearch"));
    menuBar()->addMenu(QStringLiteral("Правка"))->setObjectName(QStringLiteral("menuEdit"));
    menuBar()->addMenu(QStringLiteral("Вид"))->setObjectName(QStringLiteral("menuView"));
    menuBar()->addMenu(QStringLiteral("Печать"))->setObjectName(QStringLiteral("menuPrint"));
    // In the main frame this menu stands for the frame's own "Окна".
    QMenu* windows = menuBar()->addMenu(QStringLiteral("Окна"));
    windows->setObjectName(QStringLiteral("menuWindows"));
    MdiMenuMerge::SetGroup(windows, MdiMenuMerge::WindowGroup);
    // Each pair is the name of the item here and the name of the main frame's item it stands for.
    const std::pair<const char*, const char*> items[] = {
        {"N95", "wCertificate"}, {"N116", "wObject"},  {"N117", "wTechDoc"}, {"N123", "wGosAkt"},
        {"N126", "wLease"},      {"N124", "wBookReg"}, {"N125", "wRegCard"}, {"N127", "wMap"},
        {"N17", "N18"},          {"N128", "N19"},      {"N11", "N20"},       {"N55", "N9"},
    };
    for (const auto& [name, frameItem] : items) {
        QAction* frame = ShellLinks::MainFrameItem(QLatin1String(frameItem));
        // An item the main frame does not have is left out of the menu.
        if (!frame)
            continue;
        QAction* a = windows->addAction(frame->text());
        a->setObjectName(QLatin1String(name));
        // The name is kept, not the action's pointer, so each click looks the frame's item up
        // afresh and copes with one that has gone.
        const QString target = QLatin1String(frameItem);
        // The register moves to the parcel's document once its window is
        // up, so that the window's own move on showing does not undo it.
        connect(a, &QAction::triggered, this, [target] {
            CommandGuard::run([&target] {
                if (QAction* f = ShellLinks::MainFrameItem(target))
                    f->trigger();
                MapWindowMoves::Move(target);
            });
        });
    }
    QMenu* help = menuBar()->addMenu(QStringLiteral("?"));
    MdiMenuMerge::SetGroup(help, MdiMenuMerge::ChildHelpGroup);
    QAction* nHelp = help->addAction(QStringLiteral("Помощь"));
    nHelp->setObjectName(QStringLiteral("nHelp"));
    connect(nHelp, &QAction::triggered, this, [] { Help::ShowTopic(QStringLiteral("projects")); });
    nAbout = help->addAction(QStringLiteral("О программе..."));
    nAbout->setObjectName(QStringLiteral("nAbout"));
    // These come after the tool bars and menus: buildDocumentMenus connects tbOpenProject and
    // tbSaveProject, and through menuEditClick reads PBPick.
    buildDocumentMenus();
    createLayerDialogs();
    buildLayerMenu();
    buildViewMenus();

    // Connects an action to a handler run inside CommandGuard. The function is copied into the
    // connection, so the temporaries passed below may go out of scope.
    auto guarded = [this](QAction* a, std::function<void()> f) {
        connect(a, &QAction::triggered, this, [f] { CommandGuard::run(f); });
    };
    guarded(tbLayerInsert, [this] { tbLayerInsertClick(); });
    guarded(tbLayerDelete, [this] { tbLayerDeleteClick(); });
    guarded(tbOpenImage, [this] { tbOpenImageClick(); });
    // The first argument selects the kind of change: 2 here, 1 for tbZoomOut, and 0 for a scale
    // typed in EditScale, which is then passed as the second argument.
    guarded(tbZoomIn, [this] { m_doc.ZoomByFactor(2, 0); });
    guarded(tbZoomOut, [this] { m_doc.ZoomByFactor(1, 0); });
    guarded(TbViewLayers, [this] { m_doc.ViewAllLayers(); });
    connect(EditScale, &QLineEdit::returnPressed, this, [this] {
        CommandGuard::run([this] {
            // toInt gives 0 for text that is not a whole number. So "10000" asks for 1:10000,
            // while an empty field, "abc", "25 000" or "-5" changes nothing.
            const int d = EditScale->text().trimmed().toInt();
            if (d > 0)
                m_doc.ZoomByFactor(0, d);
        });
    });
    // Choosing either zoom button also returns to the zoom mode; otherwise tool() would keep
    // giving the tool that was checked before.
    for (QAction* a : {TBZoom, TBMove})
        connect(a, &QAction::triggered, this, [this] { PBZoom->setChecked(true); });
    connect(ListLayers, &QTreeWidget::itemClicked, this, [this](QTreeWidgetItem* item, int column) {
        CommandGuard::run([this, item, column] {
            // The document works out the clicked part from an x position, so the column becomes a
            // point inside it. With widths of 130, 25, 25 and 25 the columns start at 0, 130, 155
            // and 180, and 10, 140, 160 and 190 each fall within theirs.
            const int x = column == 0 ? 10 : column == 1 ? 140 : column == 2 ? 160 : 190;
            // The index is taken before RebuildLayerList, which clears the tree and deletes the
            // item. The list is rebuilt after every click, the map drawn again only when the
            // document asks for it.
            const bool redraw = m_doc.ListLayersClick(ListLayers->indexOfTopLevelItem(item), x);
            RebuildLayerList();
            if (redraw)
                Redraw();
        });
    });
    connect(ListLayers->model(), &QAbstractItemModel::rowsMoved, this, [this] {
        // A drop: the list's new order, the moved entry active.
        QVector<TLayerEntry> entries;
        // Collects the document's entries in the order of the rows, matching them by the layer
        // number that fillEntry stored under Qt::UserRole.
        for (int i = 0; i < ListLayers->topLevelItemCount(); ++i) {
            const int layer = ListLayers->topLevelItem(i)->data(0, Qt::UserRole).toInt();
            for (const TLayerEntry& e : m_doc.ListLayers)
                if (e.Layer() == layer)
                    entries.append(e);
        }
        // The new order is taken only if it has as many entries as the old one, so a row without a
        // match cannot drop a layer from the list. In either case the rebuild below makes the rows
        // agree with the document.
        if (entries.size() == m_doc.ListLayers.size())
            m_doc.ListLayers = entries;
        RebuildLayerList();
        Redraw();
    });

    // The cursors are shared by number across the program, so one already loaded, for instance by
    // an earlier map window, is not read again.
    const QString cur = QDir(m_doc.WorkFolder).filePath(QStringLiteral("cur"));
    for (const auto& [n, file] : kCursors)
        if (!ScreenCursors::has(n))
            ScreenCursors::loadFile(n, QDir(cur).filePath(QLatin1String(file)));
    // Checked from code, so the group's triggered handler does not run; tool() then has a tool to
    // give from the first mouse event on.
    PBZoom->setChecked(true);
    UpdateToolButtons();
}

TPlotvue::~TPlotvue() {
    // The document is kept as on closing; no window is left to ask, so a
    // new document is saved only once it has a path.
    CommandGuard::run([this] {
        if (!m_doc.DocumentPath.isEmpty())
            SaveDocument();
    });
}

TPlotvue* TPlotvue::Instance() {
    return g_plotvue;
}

// Turns the checked buttons into the tool object that handles the mouse. PBZoom stands for two
// tools, told apart by TBMove. The result is null when none of the buttons tested here is checked,
// which showSelectionOverlay allows for.
MapTool* TPlotvue::tool() {
    if (PBZoom->isChecked())
        return TBMove->isChecked() ? static_cast<MapTool*>(&m_tools.Pan) : &m_tools.Zoom;
    if (TbLen->isChecked())
        return &m_tools.Ruler;
    if (tbInfo->isChecked())
        return &m_tools.Info;
    if (PBPick->isChecked())
        return &m_tools.Pick;
    if (pbEdit->isChecked())
        return &m_tools.Edit;
    return nullptr;
}

// Builds the picture from the saved background each time, not from what is on screen, so the
// previous step of a drag leaves no trace. A vertex drag also writes its text into panel 4.
void TPlotvue::showOverlay(MapTool& Tool, MapOverlay What) {
    if (What == MapOverlay::None)
        return;
    MapImage->setPicture(m_tools.Overlay(Tool, MapImage->BackBuffer()));
    if (What == MapOverlay::VertexDrag)
        StatusPanels[4]->setText(Tool.StatusText());
}

// Shows the selection as the current tool displays it at rest. The test of PBPick covers a call
// made before the tool bar is complete, since tool() reads its buttons.
void TPlotvue::showSelectionOverlay() {
    if (m_doc.Selection.isEmpty() || !PBPick)
        return;
    if (MapTool* t = tool())
        showOverlay(*t, t->Resting());
}

void TPlotvue::Redraw() {
    m_doc.MarkSelection = PBZoom->isChecked();
    m_doc.Redraw();
}

void TPlotvue::mapResized() {
    // The centre and the scale stay; the screen's resolution (changed or
    // not) sets the map units a pixel takes.
    const double unitsPerPixel = 2540.0 / std::max(1, MapImage->logicalDpiX());
    m_doc.SetupView(MapImage->width(), MapImage->height(), unitsPerPixel);
    Redraw();
}

// Fills the first four panels from the document, with the mouse position if there is one. Empty
// text leaves panels 0 and 1 as they were but clears panels 2 and 3; value() also gives empty text
// when the list is shorter than four.
void TPlotvue::ShowScaleStatus(std::optional<QPoint> Mouse) {
    const QStringList s = m_doc.ScaleStatus(Mouse);
    for (int i = 0; i < 4; ++i)
        if (!s.value(i).isEmpty() || i >= 2)
            StatusPanels[i]->setText(s.value(i));
    // With a scale of 0 there is no denominator to show, so the field keeps its text. Otherwise it
    // gets the rounded value: 9999.6 appears as 10000.
    if (m_doc.View.Scale != 0)
        EditScale->setText(QString::number(qRound(m_doc.Denominator())));
}

// Shows one figure: the upper bound if it is above zero, else the lower one. An upper value of
// 0.25 gives "25 %". Panel 4 is shared with the ruler and the vertex drag, so each replaces the
// other's text.
void TPlotvue::DrawProgress(double Lower, double Upper) {
    StatusPanels[4]->setText(Upper > 0 ? QStringLiteral("%1 %").arg(qRound(Upper * 100))
                                       : QStringLiteral("%1 %").arg(qRound(Lower * 100)));
}

// The document alone decides which commands are possible; call this after a change to its layers.
// RebuildLayerList already does so.
void TPlotvue::UpdateToolButtons() {
    const MapDocument::ToolButtons b = m_doc.UpdateToolButtons();
    tbSaveProject->setEnabled(b.SaveProject);
    tbLayerDelete->setEnabled(b.LayerDelete);
    tbInfo->setEnabled(b.Info);
    tbLayerInsert->setEnabled(b.LayerInsert);
    TbLen->setEnabled(b.Ruler);
    PBPick->setEnabled(b.Pick);
    pbDraw->setEnabled(b.Draw);
    pbEdit->setEnabled(b.Edit);
}

void TPlotvue::fillEntry(QTreeWidgetItem* item, const TLayerEntry& e) {
    item->setText(0, e.Caption);
    // The layer number is the row's identity: the drop handler reads it back to find the entry,
    // since captions need not be unique.
    item->setData(0, Qt::UserRole, e.Layer());
    const char* marks[3][2] = {{"👁", "–"}, {"⊙", "–"}, {"✎", "–"}};
    // The image numbers that mean "on" for the three mark columns; any other number shows a dash.
    // An entry with 75, 78 and 79 gets the eye, a dash and the pencil.
    const int on[3] = {75, 77, 79};
    for (int c = 0; c < 3; ++c)
        item->setText(c + 1, QString::fromUtf8(marks[c][e.SubImages[size_t(c)] == on[c] ? 0 : 1]));
    item->setText(4, QString::number(e.Layer()));
    // A row that takes no drops cannot receive another row as its child. The list stays flat, as
    // the drop handler expects when it reads top-level rows only.
    item->setFlags(item->flags() & ~Qt::ItemIsDropEnabled);
}

// Refreshes everything that depends on the set of layers. The document rebuilds its entries first,
// then both trees, the panel's size and the tool buttons are taken from them. The old tree items
// are deleted, so no pointer to one may be kept across this call.
void TPlotvue::RebuildLayerList() {
    m_doc.RebuildLayerList();
    ListLayers->clear();
    for (const TLayerEntry& e : m_doc.ListLayers) {
        auto* item = new QTreeWidgetItem(ListLayers);
        fillEntry(item, e);
    }
    MapLayersPanel->resize(m_doc.LayersPanelSize());
    LVLayer->clear();
    // Without an active entry the one-row list stays empty.
    if (m_doc.LVLayer)
        fillEntry(new QTreeWidgetItem(LVLayer), *m_doc.LVLayer);
    UpdateToolButtons();
}

void TPlotvue::ShowActiveLayer(int Position) {
    m_doc.ShowActiveLayer(Position);
    RebuildLayerList();
}

// Opens the full layer list over the map, or hides it. A request to show it with no layers open
// hides it as well.
void TPlotvue::showPanel(bool show) {
    if (show && m_doc.HasLayers()) {
        // The panel belongs to the window and LVLayer to a tool bar, so the position is converted
        // to window coordinates; it lies directly below the row.
        const QPoint at = LVLayer->mapTo(this, QPoint(-4, LVLayer->height()));
        MapLayersPanel->move(at);
        MapLayersPanel->raise();
        MapLayersPanel->show();
    } else {
        MapLayersPanel->hide();
    }
}

void TPlotvue::tbLayerInsertClick() {
    TFileDialog d(TFileDialog::Mode::Open, QStringLiteral("OpenLayerDialog"));
    d.Title = QStringLiteral("Открыть слой карты");
    d.Filter = QStringLiteral("Слои карты (*.shp)|*.shp");
    d.DefaultExt = QStringLiteral("shp");
    d.InitialDir = m_doc.LayerFolder;
    if (!d.Execute())
        return;
    const QString name = MapFunctions::RelativePath(d.FileName, m_doc.LayerFolder);
    // A name typed into the dialog may be missing or of another kind. The last three letters are
    // compared in capitals, so "roads.shp" and "ROADS.SHP" pass, while "roads.dbf" is passed over
    // without a message.
    if (!QFileInfo::exists(d.FileName) || !d.FileName.right(3).toUpper().endsWith(QLatin1String("SHP")))
        return;
    m_doc.OpenLayerFile(name, -1, true);
    layerAdded();
}

void TPlotvue::tbOpenImageClick() {
    TFileDialog d(TFileDialog::Mode::Open, QStringLiteral("OpenImageFile"));
    d.Title = QStringLiteral("Создание растровой сетки из файлов координирования");
    d.Filter = QStringLiteral(
        "Все поддерживаемые|*.jpg;*.jpeg;*.bmp;*.png;*.gif;*.tab;*.rtr;*.tif;*.tiff;*.jpgw;*.jpegw;*.bmpw;"
        "*.tifw;*.tiffw;*.pngw;*.tfw;*.jgw;*.bpw;*.pgw;*.gfw;*.wld|"
        "JPEG|*.jpg;*.jpeg|Bitmap|*.bmp|PNG|*.png|MapInfo tab|*.tab|RTR|*.rtr|TIFF|*.tif;*.tiff|"
        "World|*.jpgw;*.jpegw;*.bmpw;*.tifw;*.tiffw;*.pngw;*.tfw;*.jgw;*.bpw;*.pgw;*.gfw;*.wld");
    d.InitialDir = m_doc.LayerFolder;
    // Several files at once, each registered in turn.
    d.Dialog()->setFileMode(QFileDialog::ExistingFiles);
    if (!d.Execute())
        return;
    // The number of layers before and after tells whether registering the chosen files added a
    // layer. If it did not, only the lists are refreshed.
    const int before = int(m_doc.View.Project.Layers.size());
    m_doc.RegisterRasterImages(d.Dialog()->selectedFiles());
    if (m_doc.View.Project.Layers.size() > before)
        layerAdded();
    else
        RebuildLayerList();
}

void TPlotvue::tbLayerDeleteClick() {
    m_doc.CloseActiveLayer();
    RebuildLayerList();
    Redraw();
}

// Asks the document what lies at the point and opens the matching window. A parcel goes to the
// OpenParcelCard hook, and a false answer from it becomes the "not found" message. Without the
// hook a parcel click opens nothing, because the second branch takes only the Attributes result.
void TPlotvue::infoAt(QPoint p) {
    const MapDocument::InfoResult r = m_doc.InfoAt(p);
    if (r.What == MapDocument::InfoResult::ParcelCard && OpenParcelCard) {
        if (!OpenParcelCard(r.ID_Object))
            Prompt::error(QStringLiteral("Земельный участок ") + m_doc.View.Project.Layers[r.Layer].Name +
                          QStringLiteral(" № ") + QString::number(r.ID_Object) +
                          QStringLiteral(" не найден в базе !"));
    } else if (r.What == MapDocument::InfoResult::Attributes)
        TEditInfo::Open(*this);
}

// Watches the widgets that the constructor and showEvent registered: the enclosing sub-window for
// closing, the two layer lists for the mouse entering and leaving, and the map image for mouse and
// size events. Mouse presses, moves and releases over the map end here; other events pass on to
// the base class.
bool TPlotvue::eventFilter(QObject* watched, QEvent* event) {
    // The document is saved on the way, and false lets the sub-window go on with its own handling
    // of the close.
    if (watched == parentWidget() && event->type() == QEvent::Close) {
        CommandGuard::run([this] { CloseDocument(); });
        return false;
    }
    if (watched == LVLayer && event->type() == QEvent::Enter)
        showPanel(true);
    if (watched == MapLayersPanel && event->type() == QEvent::Leave)
        showPanel(false);
    if (watched == MapImage) {
        // Carries out what a tool returned: a cursor number of 0 means no change, and a negative
        // Overlay means no rubber band. The active tool's overlay comes last, and showOverlay
        // ignores it when the tool asks for none.
        auto apply = [this](const MapMouseResult& r) {
            if (r.Cursor)
                MapImage->SetCursorNow(ScreenCursors::toolCursor(r.Cursor));
            if (r.Ruler)
                showRuler();
            if (r.RulerEnded)
                endRuler();
            if (r.Overlay >= 0) {
                // MapImage keeps a view of its own, apart from the document's, so the corners of
                // the band are copied over before it is drawn.
                MapImage->view().BandStart = m_doc.View.BandStart;
                MapImage->view().BandEnd = m_doc.View.BandEnd;
                MapImage->DrawRubberBand(r.Dx, r.Dy, r.Overlay);
            }
            if (MapTool* t = m_tools.Active())
                showOverlay(*t, r.Show);
        };
        auto record = [](const QMouseEvent* e, bool dbl = false) {
            return MapToolSet::Event(e->button(), e->buttons(), e->position().toPoint(), e->modifiers(), dbl);
        };
        switch (event->type()) {
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonDblClick: {
            auto* e = static_cast<QMouseEvent*>(event);
            const bool dbl = event->type() == QEvent::MouseButtonDblClick;
            CommandGuard::run([&] {
                // The current tool is set at every mouse event, so a button changed since the last
                // event takes effect without further notice.
                m_tools.Use(tool());
                const MapMouseResult r = m_tools.Press(record(e, dbl));
                apply(r);
                updateRulerItems();
                // The information click may change the selection. The saved background is put back
                // and the overlay drawn anew, so the marks on screen belong to the present
                // selection.
                if (r.Info) {
                    infoAt(e->position().toPoint());
                    MapImage->setPicture(MapImage->BackBuffer());
                    showSelectionOverlay();
                }
            });
            return true;
        }
        case QEvent::MouseMove: {
            auto* e = static_cast<QMouseEvent*>(event);
            CommandGuard::run([&] {
                m_tools.Use(tool());
                apply(m_tools.Move(record(e)));
            });
            // Runs after the tool, so the panels show the view as the tool left it.
            ShowScaleStatus(e->position().toPoint());
            return true;
        }
        case QEvent::MouseButtonRelease: {
            auto* e = static_cast<QMouseEvent*>(event);
            CommandGuard::run([&] {
                m_tools.Use(tool());
                apply(m_tools.Release(record(e)));
            });
            ShowScaleStatus(e->position().toPoint());
            return true;
        }
        case QEvent::Resize:
            CommandGuard::run([this] { mapResized(); });
            // Unlike the mouse events, a resize is not consumed: the image widget still has to
            // handle its new size itself.
            break;
        default:
            break;
        }
    }
    return QMainWindow::eventFilter(watched, event);
}

// The ruler is drawn on the document's image, not on the saved background, and endRuler puts the
// same image back. Both have to use the same source, or the picture would change when measuring
// ends.
void TPlotvue::showRuler() {
    MapImage->setPicture(m_tools.Overlay(m_tools.Ruler, m_doc.Image()));
    StatusPanels[4]->setText(m_tools.Ruler.StatusText());
}

void TPlotvue::endRuler() {
    MapImage->setPicture(m_doc.Image());
    StatusPanels[4]->clear();
}

// eventFilter does not take wheel events, so they arrive here once the child widgets have passed
// them on. Only the vertical turn is used; its sign gives the direction.
void TPlotvue::wheelEvent(QWheelEvent* event) {
    CommandGuard::run([this, event] { m_doc.MouseWheel(event->angleDelta().y()); });
}

// Works through the main frame's own menu item, so the window is made and placed as if the user
// had chosen it. Nothing happens when the frame has no such item; callers check
// TPlotvue::Instance() afterwards.
void PlotvueDocumentLink::ShowWindow() {
    if (QAction* wMap = ShellLinks::MainFrameItem(QStringLiteral("wMap")))
        wMap->trigger();
}

std::vector<int> PlotvueDocumentLink::LayerOrder() const {
    return g_plotvue ? g_plotvue->Doc().LayerOrder() : std::vector<int>();
}

QString PlotvueDocumentLink::Folder() const {
    return g_plotvue ? g_plotvue->Doc().LayerFolder : QString();
}

// Returns a reference in every case: without a map window it is the link's own m_empty, so callers
// need no null test.
MapVlmView& PlotvueDocumentLink::MapImage() {
    return g_plotvue ? g_plotvue->Doc().View : m_empty;
}

void PlotvueDocumentLink::DrawPolygonShadow(Canvas& canvas, const QPolygon& points) {
    if (g_plotvue)
        g_plotvue->Doc().DrawPolygonShadow(canvas, points);
}

// Uses the document's decoder if it has one, else the general function. The two take their
// arguments in opposite order: value and axis for the first, axis and value for the second.
double PlotvueDocumentLink::DecodeShapeCoordinate(double value, int axis) const {
    return g_plotvue && g_plotvue->Doc().Decode ? g_plotvue->Doc().Decode(value, axis)
                                                : MapCode::DecodeCoordinate(axis, value);
}

// ---- Documents

void TPlotvue::buildDocumentMenus() {
    // Adds one menu item with its name, shortcut and guarded handler. With a null function the
    // item is made but not connected, as for N27 and N132.
    auto item = [this](QMenu* menu, const char* name, const QString& caption, std::function<void()> f,
                       const QKeySequence& key = QKeySequence()) {
        QAction* a = menu->addAction(caption);
        a->setObjectName(QLatin1String(name));
        a->setShortcut(key);
        if (f)
            connect(a, &QAction::triggered, this, [f] { CommandGuard::run(f); });
        return a;
    };
    QMenu* project = findChild<QMenu*>(QStringLiteral("nFile"));
    nFileNew = item(project, "nFileNew", QStringLiteral("Новый..."), [this] { nFileNewClick(); });
    nFileOpen = item(
        project, "nFileOpen", QStringLiteral("Открыть..."), [this] { nFileOpenClick(); },
        QKeySequence(Qt::CTRL | Qt::Key_O));
    nFileSave = item(
        project, "nFileSave", QStringLiteral("Сохранить"), [this] { nFileSaveClick(); },
        QKeySequence(Qt::CTRL | Qt::Key_S));
    N20 = item(project, "N20", QStringLiteral("Сохранить как..."), [this] { N20Click(); });
    project->addSeparator();
    N54 = item(project, "N54", QStringLiteral("Экспорт..."), [this] { N54Click(); });
    N25 = item(
        project, "N25", QStringLiteral("Печать..."), [this] { N25Click(); },
        QKeySequence(Qt::CTRL | Qt::Key_P));
    project->addSeparator();
    N27 = item(project, "N27", QStringLiteral("Выход"), nullptr);
    connect(tbOpenProject, &QAction::triggered, this,
            [this] { CommandGuard::run([this] { nFileOpenClick(); }); });
    connect(tbSaveProject, &QAction::triggered, this,
            [this] { CommandGuard::run([this] { nFileSaveClick(); }); });

    QMenu* search = findChild<QMenu*>(QStringLiteral("menuSearch"));
    N121 = item(
        search, "N121", QStringLiteral("Быстрый поиск"), [this] { N121Click(); }, QKeySequence(Qt::Key_F7));
    N35 = item(
        search, "N35", QStringLiteral("Найти..."), [this] { N35Click(); },
        QKeySequence(Qt::CTRL | Qt::Key_F));
    N57 = item(
        search, "N57", QStringLiteral("Продолжить поиск"), [this] { N57Click(); },
        QKeySequence(Qt::CTRL | Qt::Key_N));
    // The search hooks can be set at any time after construction, so the items are checked again
    // each time the menu opens.
    connect(search, &QMenu::aboutToShow, this, [this] { UpdateConnectedItems(); });

    QMenu* edit = findChild<QMenu*>(QStringLiteral("menuEdit"));
    mObjectDelete = item(
        edit, "mObjectDelete", QStringLiteral("Удалить"), [this] { mObjectDeleteClick(); },
        QKeySequence(Qt::CTRL | Qt::Key_D));
    nEditInfo = item(
        edit, "nEditInfo", QStringLiteral("Параметров"), [this] { nEditInfoClick(); },
        QKeySequence(Qt::CTRL | Qt::Key_A));
    nSnap = item(
        edit, "nSnap", QStringLiteral("Прилипание"), [this] { nSnapClick(); },
        QKeySequence(Qt::ALT | Qt::Key_S));
    // nSnap and TBPointsSnap start in the same state; after that nSnapClick copies the menu's
    // state to the button.
    nSnap->setCheckable(true);
    nSnap->setChecked(true);
    // The snap button of the points tool bar, which is never shown.
    TBPointsSnap = new QAction(this);
    TBPointsSnap->setObjectName(QStringLiteral("TBPointsSnap"));
    TBPointsSnap->setCheckable(true);
    TBPointsSnap->setChecked(true);
    // Whether deleting is possible depends on the tool and the selection, which change without
    // telling the menu, so it is worked out at each opening. The direct call below sets the first
    // state.
    connect(edit, &QMenu::aboutToShow, this, [this] { menuEditClick(); });
    menuEditClick();

    QMenu* print = findChild<QMenu*>(QStringLiteral("menuPrint"));
    N130 = item(print, "N130", QStringLiteral("Открыть"), [this] { N130Click(); });
    N131 = item(print, "N131", QStringLiteral("Изменить"), [this] { N131Click(); });
    N132 = item(print, "N132", QStringLiteral("Создать"), nullptr);
    N132->setEnabled(false);
    print->addSeparator();
    N135 = item(print, "N135", QStringLiteral("План"), [this] { N135Click(); });
    N134 = item(
        print, "N134", QStringLiteral("Ведомость координат"), [this] { N134Click(); },
        QKeySequence(Qt::CTRL | Qt::Key_T));
    // Only these two items are handed over, so any action other than N135 is N134.
    ReportTemplates::MarkMenu(print, {N135, N134}, [this](QAction* a) {
        return QStringList{a == N135 ? QStringLiteral("План.frf")
                                     : QStringLiteral("Ведомость координат объектов.frf")};
    });
    UpdateConnectedItems();
}

// An item is enabled only while its hook is set. Code that sets PrintLayout, QuickFind, FindWindow
// or FindNext can call this to bring the menus up to date at once.
void TPlotvue::UpdateConnectedItems() {
    N25->setEnabled(bool(PrintLayout));
    N121->setEnabled(bool(QuickFind));
    N35->setEnabled(bool(FindWindow));
    N57->setEnabled(bool(FindNext));
}

// The same measures as in mapResized but without drawing, so that showDocument draws only once.
void TPlotvue::setupView() {
    m_doc.SetupView(MapImage->width(), MapImage->height(), 2540.0 / std::max(1, MapImage->logicalDpiX()));
}

// Has to follow every change of the whole document, because reading one does not touch the window.
// The active layer and the window's measures are settled first, and the drawing comes last so that
// it uses them. A document without a path is titled "NoName.pvx".
void TPlotvue::showDocument() {
    setWindowTitle(m_doc.DocumentPath.isEmpty() ? QStringLiteral("NoName.pvx") : m_doc.DocumentPath);
    RebuildLayerList();
    if (m_doc.HasLayers())
        ShowActiveLayer(m_doc.View.Project.ActiveLayer);
    setupView();
    Redraw();
}

void TPlotvue::FormActivate() {
    if (!m_activated) {
        // Set before the work starts, so that another show event arriving while the document opens
        // does not start it again. Later activations only refresh the buttons.
        m_activated = true;
        const QString last = MapDocumentFile::LastDocument();
        // The remembered path counts only while its file exists; otherwise the welcome window
        // offers the choice.
        if (!last.isEmpty() && QFileInfo(last).isFile())
            CommandGuard::run([this, last] { OpenDocument(last); });
        else
            TFirstOpen::Instance()->ShowWelcome();
    }
    UpdateToolButtons();
}

// ReadDocument answers 1 on success. With any other result the window is not refreshed and the
// caller gets false.
bool TPlotvue::OpenDocument(const QString& path) {
    if (MapDocumentFile::ReadDocument(m_doc, path) != 1)
        return false;
    showDocument();
    return true;
}

// Only chooses and reads; the caller shows the document when the result is 1. Cancelling, a name
// that is no file, and a suffix other than pvx in either case all give 0.
int TPlotvue::OpenDocumentDialog() {
    TFileDialog d(TFileDialog::Mode::Open, QStringLiteral("OpenProjectDialog"));
    d.Title = QStringLiteral("Открыть проект карты");
    d.Filter = QStringLiteral("Проекты карты (*.pvx)|*.pvx");
    d.DefaultExt = QStringLiteral("pvx");
    if (!d.Execute() || !QFileInfo(d.FileName).isFile() ||
        d.FileName.right(3).toUpper() != QLatin1String("PVX"))
        return 0;
    return MapDocumentFile::ReadDocument(m_doc, d.FileName);
}

bool TPlotvue::SaveDocumentAsDialog() {
    TFileDialog d(TFileDialog::Mode::Save, QStringLiteral("SaveProjectDialog"));
    d.Title = QStringLiteral("Сохранить проект карты");
    d.Filter = QStringLiteral("Проекты карты (*.pvx)|*.pvx");
    d.DefaultExt = QStringLiteral("pvx");
    if (!d.Execute())
        return false;
    // Anything but a clear "yes" leaves the existing file alone and ends the save with false.
    if (QFileInfo::exists(d.FileName) &&
        Prompt::message(MsgType::Warning,
                        QStringLiteral("Проект ") + d.FileName +
                            QStringLiteral(" уже существует, перезаписать ?"),
                        MbYes | MbNo) != MbYes)
        return false;
    MapDocumentFile::WriteDocument(m_doc, d.FileName);
    // The file just written is read back into m_doc, so the window goes on with the document as it
    // was stored.
    MapDocumentFile::ReadDocument(m_doc, d.FileName);
    showDocument();
    return true;
}

// A document without a path goes through the dialog; false then means that the user cancelled it
// or refused to overwrite a file.
bool TPlotvue::SaveDocument() {
    if (m_doc.DocumentPath.isEmpty())
        return SaveDocumentAsDialog();
    MapDocumentFile::WriteDocument(m_doc, m_doc.DocumentPath);
    return true;
}

void TPlotvue::CloseDocument() {
    // With neither a path nor a layer there is nothing to keep. A document that has layers but no
    // path does bring up the save dialog.
    if (m_doc.DocumentPath.isEmpty() && !m_doc.HasLayers())
        return;
    // Closing only minimises the window: a document the user chose not to
    // save stays open in it, as it was.
    SaveDocument();
}

void TPlotvue::showEvent(QShowEvent* event) {
    QMainWindow::showEvent(event);
    // In the main frame the window's frame is closed, not the window, and
    // the frame keeps it minimised: the document is kept on the way.
    if (auto* sub = qobject_cast<QMdiSubWindow*>(parentWidget()); sub && !m_activated)
        sub->installEventFilter(this);
    FormActivate();
}

void TPlotvue::ProgramEnding() {
    CloseDocument();
}

void TPlotvue::closeEvent(QCloseEvent* event) {
    CommandGuard::run([this] { CloseDocument(); });
    QMainWindow::closeEvent(event);
}

// ---- "Проект"

void TPlotvue::BringForward() {
    for (QWidget* p = parentWidget(); p; p = p->parentWidget())
        if (auto* sub = qobject_cast<QMdiSubWindow*>(p)) {
            Modal::keepInFront(sub);
            break;
        }
    window()->raise();
    window()->activateWindow();
}

void TPlotvue::nFileNewClick() {
    // NewDocument works on the same m_doc, so a document with a path and layers is written to its
    // file first.
    if (!m_doc.DocumentPath.isEmpty() && m_doc.HasLayers())
        SaveDocument();
    MapDocumentFile::NewDocument(m_doc);
    showDocument();
    BringForward();
}

void TPlotvue::nFileOpenClick() {
    if (OpenDocumentDialog() == 1)
        showDocument();
    // Runs after a cancelled dialog too, so the map window is in front either way.
    BringForward();
}

void TPlotvue::nFileSaveClick() {
    SaveDocument();
}

void TPlotvue::N20Click() {
    SaveDocumentAsDialog();
}

void TPlotvue::N54Click() {
    TFileDialog d(TFileDialog::Mode::Save, QStringLiteral("SaveDialog1"));
    // A name typed without a suffix takes the first format's.
    d.DefaultExt = QStringLiteral("wmf");
    d.Filter =
        QStringLiteral("Все форматы (*.wmf,*.emf,*.bmp,*.jpg)|*.wmf;*.emf;*.bmp;*.jpg|Windows Meta Files "
                       "(*.wmf)|*.wmf|Extended Windows Meta Files (*.emf)|*.emf|BitMap Files "
                       "(*.bmp)|*.bmp|Jpeg Files (*.jpg)|*.jpg");
    // The export runs first, since the message is built from its result.
    if (d.Execute())
        Prompt::information(Summaries::FileWritten(MapReport::ExportMapPicture(m_doc, d.FileName)));
}

void TPlotvue::N25Click() {
    if (PrintLayout)
        PrintLayout();
}

// ---- "Поиск"

void TPlotvue::N121Click() {
    if (QuickFind)
        QuickFind();
}

void TPlotvue::N35Click() {
    if (FindWindow)
        FindWindow();
}

void TPlotvue::N57Click() {
    if (FindNext)
        FindNext();
}

// ---- "Правка"

void TPlotvue::menuEditClick() {
    mObjectDelete->setEnabled(PBPick->isChecked() && !m_doc.Selection.isEmpty());
}

void TPlotvue::mObjectDeleteClick() {
    // Tested again here because the shortcut works with the menu closed, when the item's enabled
    // state may date from an earlier opening.
    if (PBPick->isChecked() && !m_doc.Selection.isEmpty() && DeleteSelectedObjects)
        DeleteSelectedObjects();
}

void TPlotvue::nEditInfoClick() {
    Prompt::information(QStringLiteral("Выберите режим выбора объектов"));
}

void TPlotvue::nSnapClick() {
    TBPointsSnap->setChecked(nSnap->isChecked());
}

// ---- "Печать"

namespace {
// A template chosen from the templates' folder (the working folder's
// "Reports", else the shipped one); empty when none.
QString chooseTemplate() {
    // A typed name that is no existing file gives the same empty result as cancelling, so callers
    // test only for emptiness.
    TFileDialog d(TFileDialog::Mode::Open, QStringLiteral("OpenDialog1"));
    d.DefaultExt = QStringLiteral("frf");
    d.InitialDir = ReportTemplates::Folder();
    d.Filter = QStringLiteral("Открытие отчёта (*.frf)|*.frf");
    return d.Execute() && QFileInfo(d.FileName).isFile() ? d.FileName : QString();
}
} // namespace

void TPlotvue::N130Click() {
    const QString file = chooseTemplate();
    if (!file.isEmpty())
        MapReport::PrintMapReport(m_doc, file, false);
}

void TPlotvue::N131Click() {
    const QString file = chooseTemplate();
    if (file.isEmpty())
        return;
    // A reference to the report runner's own engine, not a copy: loading replaces the template it
    // holds. The load has to come before design, which works on what the engine contains.
    ReportEngine& engine = ReportRunner().frReport();
    engine.loadFromFile(file);
    ReportDesigner::design(engine, this);
}

void TPlotvue::N134Click() {
    CoordinateSheet::Print(m_doc);
}

void TPlotvue::N135Click() {
    // Takes the plan's template by its fixed name through ReportTemplates, where N130Click lets
    // the user choose the file; the printing is the same.
    MapReport::PrintMapReport(m_doc, ReportTemplates::Path(QStringLiteral("План.frf")), false);
}
