#pragma once
#include "common/VlmTypes.h"
#include "drawing/EditorServices.h"

#include <QString>

#include <array>
#include <vector>

// What the drawing model reads and writes of the editor window: the layer
// list, the display switches, the calculation table, the picture sizes, the
// current hit and vertex, the undo buttons and the services of the window's
// parts. The window binds these to its controls; tests fill them directly.
class EditorHost {
public:
    EditorHost();
    virtual ~EditorHost() = default;

    // Images of the layer list.
    static constexpr int ImageShown = 102;
    static constexpr int ImageHidden = 103;
    static constexpr int ImageEditable = 100;
    static constexpr int ImageReadOnly = 101;
    static constexpr int ImageSelectable = 98;
    static constexpr int ImageFixed = 99;

    // One row of ListLayers.
    struct LayerRow {
        QString Caption;
        int ShownImage = ImageHidden;
        int SelectImage = ImageSelectable;
        int EditImage = ImageReadOnly;
        int Key = 0; // the row's index in ListLayers
    };
    // Row numbers of ListLayers.
    enum LayerRowIndex {
        RowParcel = 0,
        RowPlan = 1,
        RowSoil = 2,
        RowCalcTable = 3,
        RowNotes = 4,
        RowSituation = 5,
        RowDrawing = 6,
        RowCatalogue = 7,
        RowServitudes = 8,
        RowRestrictions = 9,
        RowLease = 10,
        RowTraverse = 11,
        RowMap = 12,
    };
    static constexpr int LayerRowCount = 13;
    std::array<LayerRow, LayerRowCount> ListLayers;
    // The active layer: its caption and edit image.
    LayerRow LVLayer;

    // A layer counts as visible when its row is shown.
    bool LayerShown(int row) const;

    // The display switches of the menu "Отображение" with their defaults.
    bool CheckBox12 = true;  // "Рисунка"
    bool CheckBox1 = true;   // "Линий"
    bool CheckBox2 = true;   // "Вычисленных расстояний"
    bool CheckBox3 = true;   // "Номеров точек"
    bool NShowPName = false; // "Наименований точек"
    bool NShowCutIn = false; // "Внутренних углов"
    bool NShowDCut = false;  // "Дирекционных углов"
    bool CheckBox4 = true;   // "Стрелок смежества"
    bool CheckBox11 = false; // "Смежества цветом"
    bool CheckBox10 = true;  // "Площадей для контуров плана"
    bool N98 = false;        // "Стороннего землепользования"
    bool NShowEnergy = false;
    bool nShowGeoLine = false;
    bool nShowGeoColor = true;
    bool NViewAll = false;  // "Всех участков"
    bool CheckBox7 = false; // "Всех отмеченных участков"
    bool nShowArea = true;
    bool CheckBox8 = false;
    bool CheckBox9 = false;
    bool nMarkPolygon = false;
    bool CheckBox6 = false; // "Сетки"
    bool NShowLineDCut = false;
    bool NShowLineCutIn = false;

    // The calculation table StringGrid1: 1000 rows of 15 columns (0 "№",
    // 6 "X", 7 "Y", 8 "Z").
    static constexpr int GridColumns = 15;
    static constexpr int GridRows = 1000;
    std::vector<std::array<QString, GridColumns>> StringGrid1;

    // Pixel sizes of the picture controls.
    int VlmImageWidth = 0;
    int VlmImageHeight = 0;
    int OBJImageWidth = 0;
    int OBJImageHeight = 0;

    // The editor's current hit and current vertex.
    VlmTypes::TSelObjectItem CurrentHit;
    struct Vertex {
        bool Active = false;
        int Object = -1;
        int Index = -1;
    } CurrentVertex;

    // The editor is the active window.
    bool Active = false;

    // The undo buttons.
    bool TbHistoryPriorEnabled = false;
    bool TbHistoryNextEnabled = false;

    // The pick tool TbPick is down.
    bool TbPick = false;

    // The services of the window's parts; each does nothing until its part
    // installs itself.
    ServiceSlot<EditorWindowSteps> Window;
    ServiceSlot<PictureSteps> Picture;
    ServiceSlot<PictureNoteService> Notes;
    ServiceSlot<CalcTableService> Table;
    ServiceSlot<NewRowCards> Cards;
};
