/*
 * Sets up the layer list with its captions and starting images and answers whether a row is shown;
 * the captions must stand in the order of LayerRowIndex, whose numbers address the rows.
 */
#include "drawing/EditorHost.h"

EditorHost::EditorHost() : StringGrid1(GridRows) {
    const char* captions[LayerRowCount] = {"участок",     "план",        "агрогруппы", "таблица расчётов",
                                           "обозначения", "ситуация",    "чертёж",     "каталог координат",
                                           "сервитуты",   "ограничения", "аренда",     "теодолитный ход",
                                           "карта"};
    for (int i = 0; i < LayerRowCount; ++i) {
        ListLayers[size_t(i)].Caption = QString::fromUtf8(captions[i]);
        ListLayers[size_t(i)].Key = i;
    }
    for (int row : {RowParcel, RowPlan, RowCalcTable})
        ListLayers[size_t(row)].ShownImage = ImageShown;
    ListLayers[RowCalcTable].EditImage = ImageEditable;
    // A copy, so it is taken after the row's images are set.
    LVLayer = ListLayers[RowCalcTable];
}

bool EditorHost::LayerShown(int row) const {
    // A row number outside the list counts as shown.
    return row < 0 || row >= LayerRowCount || ListLayers[size_t(row)].ShownImage == ImageShown;
}
