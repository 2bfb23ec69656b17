#pragma once
#include "drawing/DrawingDocument.h"
#include "drawing/DrawingInteraction.h"
#include "drawing/EditorHost.h"
#include "drawing/PictureCompose.h"
#include "drawing/PictureLayers.h"
#include "drawing/PictureOverlays.h"
#include "drawing/PolygonCommands.h"
#include "drawing/calc/CalcTableCommands.h"
#include "drawing/popup/DrawingPopup.h"
#include "drawing/popup/LabelPopup.h"
#include "drawing/print/DrawingPrint.h"

#include <QMainWindow>

#include <functional>
#include <memory>

class CalcTablePanel;
class EditorView;
class ParcelPanel;
class PictureImage;
class QAction;
class QActionGroup;
class QFrame;
class QLabel;
class QLineEdit;
class QMenu;
class QSlider;
class QTreeWidget;

// How the editor opens its popups: the program runs the menu where it was
// asked; tests install a runner that picks an item by objectName.
namespace PopupMenus {
using Runner = std::function<QAction*(QMenu* menu, const QPoint& screen)>;
void install(Runner runner); // nullptr: the menu's own exec
QAction* exec(QMenu* menu, const QPoint& screen);
} // namespace PopupMenus

// The parcel drawing editor: a non-modal window created at the first
// request and kept. It owns the drawing document, the composition with its
// layers and overlays and the interaction of the mouse tools, embeds the
// view with TableImage between VlmImage and OBJImage, and mirrors the
// interaction's values into its controls after every event.
class TDrawVlm : public QMainWindow {
public:
    TDrawVlm();
    ~TDrawVlm() override;

    EditorHost Host;
    DrawingDocument Doc{Host};
    PictureComposer Composer{Doc};
    PictureLayers Layers{Composer};
    PictureOverlays Overlays{Composer};
    DrawingInteraction Interaction{Doc};
    TDrawPrint Print{Doc};
    TDrawPopup Popup{Doc};
    TDrawLabelPopup LabelMenu{Doc, Interaction};
    PolygonCommands Polygons{Doc};
    CalcTableCommands Calc{Doc, Interaction};

    EditorView* View = nullptr;
    PictureImage* TableImage = nullptr;
    // The rubber figures over OBJImage; it lets the mouse through.
    PictureImage* TransientImage = nullptr;
    std::array<QFrame*, 4> Shapes{};
    QTreeWidget* LVLayer = nullptr;
    QTreeWidget* ListLayers = nullptr;
    QFrame* MapLayersPanel = nullptr;
    QMenu* PMenuDraw = nullptr;
    QMenu* PMenuPick = nullptr;
    QMenu* PopupScreen = nullptr;
    QMenu* PMenuScale = nullptr;
    // The parcel's records beside the picture.
    ParcelPanel* Parcel = nullptr;
    // The calculation table and the construction tools.
    CalcTablePanel* CalcTable = nullptr;

    // The window's look: what the pictures show now, as the screen shows it.
    QImage Grab(const QString& control) const;

    // Runs the editor's activation step (recalculation and composition).
    void Activate();
    // Brings the controls up to date with the interaction.
    void Sync();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void changeEvent(QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void buildMenus();
    void buildToolBar();
    // A mouse tool's button: the draw tool first asks for its layer.
    void chooseTool(DrawingInteraction::Tool tool);
    // The layer a drawing goes to, asked from a popup over the draw button:
    // a row of ListLayers, -1 when declined.
    int askDrawLayer();
    void buildPanels();
    void buildLayerLists();
    void buildPrintMenus();
    void buildPickMenu();
    void buildPolygonMenu();
    void buildLabelMenus();
    void enableByLinks(const QHash<QString, bool>& on);
    void fillLayerRow(QTreeWidget* tree, int row, const EditorHost::LayerRow& r);
    void syncLayers();
    void mouse(QEvent* event);
    // Sizes the pictures to the view; true when their size changed.
    bool sizePictures();
    QAction* action(const char* name, const QString& caption, std::function<void()> run,
                    const QKeySequence& key = {}, QMenu* menu = nullptr);
    QAction* later(const char* name, const QString& caption, QMenu* menu);

    std::shared_ptr<const VectorPicture> m_shownPicture;
    std::shared_ptr<const VectorPicture> m_shownOverlay;
    std::shared_ptr<const VectorPicture> m_shownTable;
    bool m_activated = false;
    bool m_skipActivation = false;
    friend TDrawVlm* ShowDrawVlm();
    QHash<QString, QString> m_texts;
};

// The one editor of the program; null until the first request.
extern TDrawVlm* DrawVlm;
// Creates the editor at the first request, shows and activates it.
TDrawVlm* ShowDrawVlm();
// Deletes the editor (at the program's end).
void FreeDrawVlm();
