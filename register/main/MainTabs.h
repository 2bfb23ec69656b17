#pragma once
#include <initializer_list>
#include <span>
#include <utility>

class Dataset;
class TDM1;

// The tabs of the parcel register's right panel as data: each tab's grids
// (name, the working module's dataset, pop-up menu, columns) and its panel
// of fields. The window builds its pages from them.
namespace RegisterTabs {

// A field shown on a tab: bound to a dataset of the working module, or a
// text the panels' refresh fills (dataset null).
struct PanelField {
    Dataset* TDM1::*dataset;
    const char* field; // or the control's name for a text
    const char* label;
    bool editable;
    bool memo;
};

struct GridLayout {
    const char* name;
    Dataset* TDM1::*dataset;
    const char* popup;
    bool editableWithRight;
    std::initializer_list<std::pair<const char*, const char*>> columns;
};

struct TabLayout {
    const char* title;
    std::initializer_list<GridLayout> grids;
    std::initializer_list<PanelField> fields;
};

// The tabs in the order the window shows them.
std::span<const TabLayout> all();

} // namespace RegisterTabs
