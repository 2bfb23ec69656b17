#pragma once
#include "common/LaterLink.h"

// The map's symbol windows that the register's cards and menu open; app/
// connects them as they exist, until then the command does nothing.
namespace SymbolPickers {

// The list of point symbols ("ListTypePoint"): browsed from the menu in the
// mode its last caller left, or picked from (the point symbol is the
// current row of the symbols table when it answers "Ok").
enum class TypePointMode { AsLeft, Select };
extern LaterLink<bool(TypePointMode)> TypePointList;

// The symbol picker ("SelectSymbols") of a plan contour or a restriction;
// true when it answers "Ok".
enum class SymbolsOf { Plan, Limination };
extern LaterLink<bool(SymbolsOf)> SelectSymbols;

} // namespace SymbolPickers
