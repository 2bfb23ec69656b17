/*
 * Adds the layer and legend settings items to the end of the layer menu and creates the dialogs
 * and find hooks behind them. The menu's aboutToShow handler refreshes both items, and the click
 * handlers check the active layer again. buildLayerMenu also puts nProLegend in PMenuLayers, so
 * createLayerDialogs has to run before it.
 */
#include "map/find/FFind.h"
#include "map/find/FFirstFind.h"
#include "map/layers/EdLegend.h"
#include "map/layers/FProLayer.h"
#include "map/plotvue/FPlotvue.h"
#include "platform/dialogs/CommandGuard.h"

#include <QAction>
#include <QMenu>

void TPlotvue::createLayerDialogs() {
    ProLayer = new TProLayer(*this, this);
    FindPlotvue = new TFindPlotvue(*this, this);
    QMenu* layer = findChild<QMenu*>(QStringLiteral("N111"));
    layer->addSeparator();
    nPropertiesLayer = layer->addAction(QStringLiteral("Параметры слоя"));
    nPropertiesLayer->setObjectName(QStringLiteral("nPropertiesLayer"));
    nProLegend = layer->addAction(QStringLiteral("Параметры обозначений"));
    nProLegend->setObjectName(QStringLiteral("nProLegend"));
    connect(nPropertiesLayer, &QAction::triggered, this,
            [this] { CommandGuard::run([this] { nPropertiesLayerClick(); }); });
    connect(nProLegend, &QAction::triggered, this,
            [this] { CommandGuard::run([this] { nProLegendClick(); }); });
    connect(layer, &QMenu::aboutToShow, this, [this] {
        const int active = m_doc.ActiveLayer();
        nPropertiesLayer->setEnabled(m_doc.HasLayers());
        // The index test comes first so that Layers is not read at a negative position.
        nProLegend->setEnabled(active >= 0 && m_doc.View.Project.Layers[active].MapType != 2);
    });
    QuickFind = [this] { FindPlotvue->FirstFind()->ShowQuickFind(); };
    FindWindow = [this] { FindPlotvue->ShowFind(); };
    FindNext = [this] { FindPlotvue->FindNextClick(); };
    UpdateConnectedItems();
}

void TPlotvue::nPropertiesLayerClick() {
    if (m_doc.ActiveLayer() >= 0)
        ProLayer->ShowLayer();
}

void TPlotvue::nProLegendClick() {
    if (m_doc.ActiveLayer() < 0)
        return;
    // Built on first use and kept for later calls, unlike ProLayer, which is made with the menu
    // items.
    if (!ProLegend)
        ProLegend = new TProLegend(*this, this);
    ProLegend->ShowLegend();
}
