// The map window's "Слой" and "Вид" menus, the scale menus, the layer
// list's pop-up and the ruler's "Удалить": each item hands its command to
// the document and shows the result.
#include "map/layers/EdLegend.h"
#include "map/layers/FProLayer.h"
#include "map/plotvue/FPlotvue.h"
#include "map/plotvue/RegisterParcels.h"

#include "common/MapVlmUi.h"
#include "data/Data1.h"
#include "platform/dialogs/CommandGuard.h"
#include "platform/dialogs/PopupKeysUi.h"
#include "platform/sql/DbConnection.h"
#include "shell/FileDialogUi.h"

#include <QAction>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QToolBar>
#include <QTreeWidget>

namespace {
// An omitted key gives an empty sequence, which leaves the item without a shortcut. The name is
// copied into a QString here, so the temporary buffers passed for the scale items need not outlive
// the call.
QAction* menuItem(QMenu* menu, const char* name, const QString& caption, const QKeySequence& key = {}) {
    QAction* a = menu->addAction(caption);
    a->setObjectName(QLatin1String(name));
    a->setShortcut(key);
    return a;
}
} // namespace

void TPlotvue::buildLayerMenu() {
    // The command is copied into the connection, so it outlives this method; the window as context
    // ends the connection with it.
    auto run = [this](QAction* a, std::function<void()> f) {
        connect(a, &QAction::triggered, this, [f] { CommandGuard::run(f); });
    };
    QMenu* layer = findChild<QMenu*>(QStringLiteral("N111"));
    // Items inserted before this action keep their insertion order: open, close, create, then what
    // the menu held first. On an empty menu value(0) is null and Qt appends instead.
    QAction* first = layer->actions().value(0);
    nOpenLayer = new QAction(QStringLiteral("Открыть..."), layer);
    nOpenLayer->setObjectName(QStringLiteral("nOpenLayer"));
    nCloseLayer = new QAction(QStringLiteral("Закрыть слой"), layer);
    nCloseLayer->setObjectName(QStringLiteral("nCloseLayer"));
    layer->insertAction(first, nOpenLayer);
    layer->insertAction(first, nCloseLayer);
    auto* create = new QMenu(QStringLiteral("Создать"), layer);
    create->setObjectName(QStringLiteral("N22"));
    layer->insertMenu(first, create);
    nNewLayerPoint = menuItem(create, "nNewLayerPoint", QStringLiteral("точечный слой"));
    nNewLayerPolyline = menuItem(create, "nNewLayerPolyline", QStringLiteral("линейный слой"));
    nNewLayerPoligon = menuItem(create, "nNewLayerPoligon", QStringLiteral("полигональный слой"));
    N23 = menuItem(create, "N23", QStringLiteral("слой изображений"));
    create->addSeparator();
    N136 = menuItem(create, "N136", QStringLiteral("кадастровые кварталы"));
    N66 = menuItem(create, "N66", QStringLiteral("земельные участки"));
    N137 = menuItem(create, "N137", QStringLiteral("внутрихозяйственное устройство"));
    N138 = menuItem(create, "N138", QStringLiteral("почвенная характеристика"));
    N139 = menuItem(create, "N139", QStringLiteral("сервитуты"));
    N140 = menuItem(create, "N140", QStringLiteral("ограничения"));
    layer->addSeparator();
    N7 = menuItem(layer, "N7", QStringLiteral("Пересчёт слоя"));

    run(nOpenLayer, [this] { tbLayerInsertClick(); });
    run(nCloseLayer, [this] { tbLayerDeleteClick(); });
    run(nNewLayerPoint, [this] { NewLayerFromTemplate(1); });
    run(nNewLayerPolyline, [this] { NewLayerFromTemplate(3); });
    run(nNewLayerPoligon, [this] { NewLayerFromTemplate(5); });
    run(N23, [this] { NewLayerFromTemplate(15); });
    // The position in the array is the Kind passed to AddDatabaseLayer: N136 gives 0, N66 gives 1,
    // N140 gives 5. Reordering the array changes what the items create.
    QAction* const kinds[6] = {N136, N66, N137, N138, N139, N140};
    for (int k = 0; k < 6; ++k)
        run(kinds[k], [this, k] { AddDatabaseLayer(k); });
    run(N7, [this] { N7Click(); });
    connect(layer, &QMenu::aboutToShow, this, [this] {
        const bool any = m_doc.HasLayers();
        nCloseLayer->setEnabled(any);
        N7->setEnabled(m_doc.ActiveLayer() >= 0);
    });

    // The layer list's pop-up: the settings and the legend of the active layer.
    PMenuLayers = new QMenu(this);
    PMenuLayers->setObjectName(QStringLiteral("PMenuLayers"));
    mPropertiesLayer = menuItem(PMenuLayers, "mPropertiesLayer", QStringLiteral("Параметры слоя"));
    // The same action sits in the N111 menu too, so both aboutToShow handlers have to refresh its
    // enabled state.
    PMenuLayers->addAction(nProLegend);
    run(mPropertiesLayer, [this] { nPropertiesLayerClick(); });
    connect(PMenuLayers, &QMenu::aboutToShow, this, [this] {
        const int active = m_doc.ActiveLayer();
        nProLegend->setEnabled(active >= 0 && m_doc.View.Project.Layers[active].MapType != 2);
    });
    PopupKeys::PopUpOn(PMenuLayers, ListLayers);
    connect(ListLayers, &QTreeWidget::itemDoubleClicked, this, [this](QTreeWidgetItem* item, int) {
        // indexOfTopLevelItem gives -1 for a nested item, which ListLayersDblClick turns away.
        CommandGuard::run([this, item] { ListLayersDblClick(ListLayers->indexOfTopLevelItem(item)); });
    });
}

// Rebuilds the list first, then activates its last entry, which takes the new layer to be at the
// end.
void TPlotvue::layerAdded() {
    RebuildLayerList();
    ShowActiveLayer(int(m_doc.ListLayers.size() - 1));
    // The document's first layer is shown whole when it has an extent.
    int open = 0;
    // Where Closed is shorter than Layers, value(i) is false and the layer counts as open. With
    // three layers and Closed holding true, true, the sum is 0 + 0 + 1 = 1.
    for (int i = 0; i < m_doc.View.Project.Layers.size(); ++i)
        open += m_doc.Closed.value(i) ? 0 : 1;
    const int active = m_doc.ActiveLayer();
    if (open == 1 && active >= 0) {
        const MapTypes::TMapLayer& l = m_doc.View.Project.Layers[active];
        // Four zeros stand for no extent. One nonzero bound is enough, so a box from (0, 0) to
        // (10, 10) is shown whole and the method leaves before the plain Redraw.
        if (l.MtMin.X != 0 || l.MtMin.Y != 0 || l.MtMax.X != 0 || l.MtMax.Y != 0) {
            setupView();
            m_doc.ViewLayerExtent(active, false, true, true);
            return;
        }
    }
    Redraw();
}

void TPlotvue::NewLayerFromTemplate(int ShapeType) {
    TFileDialog d(TFileDialog::Mode::Save, QStringLiteral("NewLayerDialog"));
    d.Title = QStringLiteral("Создание слоя");
    d.Filter = QStringLiteral("Слой карты (*.shp)|*.shp");
    d.DefaultExt = QStringLiteral("shp");
    d.InitialDir = m_doc.LayerFolder;
    if (!d.Execute())
        return;
    // The layer count before and after the call tells whether a layer was made; without growth the
    // list and the active layer are left alone.
    const int before = int(m_doc.View.Project.Layers.size());
    m_doc.NewLayerFromTemplate(ShapeType, d.FileName);
    if (m_doc.View.Project.Layers.size() > before)
        layerAdded();
}

void TPlotvue::AddDatabaseLayer(int Kind) {
    m_doc.AddDatabaseLayer(Kind);
    layerAdded();
}

// The active layer is just a condition for running: the result of CalcAllLayersExtent goes to
// FullExtent, and no redraw is requested here.
void TPlotvue::N7Click() {
    if (m_doc.ActiveLayer() >= 0)
        m_doc.FullExtent = m_doc.CalcAllLayersExtent();
}

void TPlotvue::ListLayersDblClick(int Position) {
    if (Position < 0 || Position >= m_doc.ListLayers.size())
        return;
    // nPropertiesLayerClick takes no position and works from the active layer, so the clicked row
    // is made active first.
    ShowActiveLayer(Position);
    nPropertiesLayerClick();
}

// Tool bar actions such as TbViewObjects, tbPriorZoom and SBScale1, and the LVLayer box, have to
// exist before this runs, because it connects to them.
void TPlotvue::buildViewMenus() {
    auto run = [this](QAction* a, std::function<void()> f) {
        connect(a, &QAction::triggered, this, [f] { CommandGuard::run(f); });
    };
    QMenu* view = findChild<QMenu*>(QStringLiteral("menuView"));
    nZoomIn = menuItem(view, "nZoomIn", QStringLiteral("Уменьшить"), QKeySequence(Qt::Key_F3));
    nZoomOut = menuItem(view, "nZoomOut", QStringLiteral("Увеличить"), QKeySequence(Qt::Key_F4));
    view->addSeparator();
    nViewLayers = menuItem(view, "nViewLayers", QStringLiteral("Все слои"), QKeySequence(Qt::Key_F5));
    nViewObjects =
        menuItem(view, "nViewObjects", QStringLiteral("Все объекты слоя"), QKeySequence(Qt::Key_F6));
    view->addSeparator();
    N49 = menuItem(view, "N49", QStringLiteral("Предшествующий масштаб"));
    N58 = menuItem(view, "N58", QStringLiteral("Следующий масштаб"));
    MenuScale = view->addMenu(QStringLiteral("Шкала"));
    MenuScale->setObjectName(QStringLiteral("MenuScale"));
    view->addSeparator();
    N36 = menuItem(view, "N36", QStringLiteral("Обновить экран"));
    N96 = menuItem(view, "N96", QStringLiteral("Обновить менеджер объектов"));

    run(nZoomIn, [this] { m_doc.ZoomByFactor(2, 0); });
    run(nZoomOut, [this] { m_doc.ZoomByFactor(1, 0); });
    run(nViewLayers, [this] { m_doc.ViewAllLayers(); });
    // This item passes true, as TbSelectObject does; TbViewObjects passes false, so the similar
    // names do not mean the same command.
    run(nViewObjects, [this] { m_doc.ViewActiveObjects(true); });
    run(TbViewObjects, [this] { TbViewObjectsClick(); });
    run(TbSelectObject, [this] { TbSelectObjectClick(); });
    // The menu item and the tool bar button share one handler. The comma keeps Redraw under the
    // same condition as the history step.
    for (QAction* prior : {N49, tbPriorZoom})
        run(prior, [this] {
            if (m_doc.ActiveLayer() >= 0)
                m_doc.View.ZoomHistory(1), Redraw();
        });
    for (QAction* next : {N58, tbNextZoom})
        run(next, [this] {
            if (m_doc.ActiveLayer() >= 0)
                m_doc.View.ZoomHistory(2), Redraw();
        });
    run(N36, [this] { Redraw(); });
    run(N96, [this] { RebuildLayerList(); });

    // The register's previous and next parcel.
    aPriorObject = new QAction(this);
    aPriorObject->setObjectName(QStringLiteral("aPriorObject"));
    aPriorObject->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Left));
    aNextObject = new QAction(this);
    aNextObject->setObjectName(QStringLiteral("aNextObject"));
    aNextObject->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Right));
    // These two actions are in no menu, so adding them to the window is what makes their shortcuts
    // work.
    addAction(aPriorObject);
    addAction(aNextObject);
    run(aPriorObject, [this] { m_doc.ViewNeighbourParcel(-1); });
    run(aNextObject, [this] { m_doc.ViewNeighbourParcel(1); });
    // The database and the query are tested at call time, not when the menus are built, so either
    // may appear later. The pointer tests come before the dereferences that depend on them.
    auto parcels = [this](int step) -> std::optional<MapTypes::TMapBox> {
        if (!m_doc.Database || !m_doc.Database->isOpen() || !DM1 || !DM1->QbObject)
            return std::nullopt;
        return RegisterParcels::QueryParcelBox(*m_doc.Database, *DM1->QbObject, step);
    };
    // Step 0 reads the current parcel without moving; a nonzero step through StepParcel also moves
    // the shared QbObject query.
    m_doc.CurrentParcelBox = [parcels] { return parcels(0); };
    m_doc.StepParcel = parcels;

    // "Шкала" and the scale button's pop-up: each item's denominator.
    PMenuScale = new QMenu(this);
    PMenuScale->setObjectName(QStringLiteral("PMenuScale"));
    const QList<int>& scales = MapDocument::ScaleMenuDenominators();
    for (int i = 0; i < scales.size(); ++i) {
        const QString caption = QStringLiteral("1:%1").arg(scales[i]);
        QAction* m = menuItem(MenuScale, QStringLiteral("NM%1").arg(i + 1).toLatin1().constData(), caption);
        const int d = scales[i];
        run(m, [this, d] { m_doc.SelectScale(d); });
        QAction* p = menuItem(PMenuScale, QStringLiteral("NS%1").arg(i + 1).toLatin1().constData(), caption);
        // i counts from 0 and the names from 1, so the first item without a command is NS followed
        // by ScalePopupItems + 1. CommandLinksPlotvueTest lists NS18 and NS19 as such items.
        if (i < MapDocument::ScalePopupItems)
            run(p, [this, d] {
                // Checked at the click, after SBScale1 has set ModeText and opened the pop-up; in
                // another mode the choice is ignored.
                if (m_doc.ModeText == QLatin1String("MapScale"))
                    m_doc.SelectScale(d);
            });
    }
    connect(SBScale1, &QAction::triggered, this, [this] {
        m_doc.ModeText = QStringLiteral("MapScale");
        // The point (0, height) opens the pop-up at the bottom left of EditScale. popup() returns
        // at once, so the choice arrives later through the items' handlers.
        PMenuScale->popup(EditScale->mapToGlobal(QPoint(0, EditScale->height())));
    });

    // The objects pop-up opens on the active-layer box: the right button
    // on the map zooms out and pans.
    PMenuObjects = new QMenu(this);
    PMenuObjects->setObjectName(QStringLiteral("PMenuObjects"));
    pnViewObjects = menuItem(PMenuObjects, "pnViewObjects", QStringLiteral("Просмотр текущего объекта"));
    pnSelectObject = menuItem(PMenuObjects, "pnSelectObject", QStringLiteral("Позиционирование на объект"));
    PMenuObjects->addSeparator();
    pnEditObjects = menuItem(PMenuObjects, "pnEditObjects", QStringLiteral("Параметры"));
    N65 = menuItem(PMenuObjects, "N65", QStringLiteral("Удалить"));
    N119 = menuItem(PMenuObjects, "N119", QStringLiteral("Дублировать"));
    // CommandLinksPlotvueTest expects these three both inert and disabled; connecting one means
    // updating both of its lists.
    for (QAction* inert : {pnEditObjects, N65, N119})
        inert->setEnabled(false);
    run(pnViewObjects, [this] { TbViewObjectsClick(); });
    run(pnSelectObject, [this] { TbSelectObjectClick(); });
    PopupKeys::PopUpOn(PMenuObjects, LVLayer);

    // The ruler's last point, while a measurement is under way.
    NDelPoint = new QAction(QStringLiteral("Удалить"), this);
    NDelPoint->setObjectName(QStringLiteral("NDelPoint"));
    addAction(NDelPoint);
    run(NDelPoint, [this] { NDelPointClick(); });
    // Gives the new action its first state; otherwise it would start enabled with no measurement
    // under way.
    updateRulerItems();
}

void TPlotvue::TbViewObjectsClick() {
    m_doc.ViewActiveObjects(false);
}

void TPlotvue::TbSelectObjectClick() {
    m_doc.ViewActiveObjects(true);
}

void TPlotvue::updateRulerItems() {
    const bool measuring = m_tools.Ruler.Measuring();
    NDelPoint->setEnabled(measuring);
    // Outside a measurement the empty sequence frees Delete for other uses in the window.
    NDelPoint->setShortcut(measuring ? QKeySequence(Qt::Key_Delete) : QKeySequence());
}

void TPlotvue::NDelPointClick() {
    if (!TbLen->isChecked() || !m_tools.Ruler.Measuring())
        return;
    // False ends the measurement instead of showing a shortened one. The items are refreshed after
    // either branch, since the measurement may be over by then.
    if (m_tools.Ruler.DeleteLastPoint())
        showRuler();
    else
        endRuler();
    updateRulerItems();
}
