#pragma once
#include "drawing/LabelIndex.h"

#include <QString>

#include <functional>

class Dataset;
class DrawingInteraction;
class ParcelRecords;

// The double click of the editor's pictures (VlmImageDblClick), without the
// window: by the tool that is down it opens the card of the object or label
// under the cursor, deletes an annotation, ends a ruler line or a drawing,
// or deletes or inserts a vertex. It runs after the press of the second
// click and before its release.
class DrawingDoubleClick {
public:
    DrawingDoubleClick(DrawingInteraction& interaction, ParcelRecords& records);

    DrawingInteraction& Interaction;
    ParcelRecords& Records;
    // "Удаление условных обозначений двойным щелчком мышки" is down.
    bool TbDeleteNote = false;
    // The label record at an index; default: the label index file's.
    std::function<TLabelRecord(int index)> ReadLabel;
    // The picture loses its popup menu.
    std::function<void()> DropPopup;

    void VlmImageDblClick();

private:
    void pick(bool offset);
    void label();
    // Positions the dataset on a key; false when the row is not there.
    static bool at(Dataset* dataset, const char* field, int key);
    void card(const QString& name);
};
