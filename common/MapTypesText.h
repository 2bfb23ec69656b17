#pragma once
#include <QString>

// The map side's split text: a name and its value (a "key=value" line split
// at its separator). Same layout as VlmTypes::TTxtValues.
namespace MapTypes {
struct TTxtValues {
    QString Name;
    QString Value;
};
} // namespace MapTypes
