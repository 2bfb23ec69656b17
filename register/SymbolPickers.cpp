/*
 * Defines the two links declared in the header, each under its window's name.
 */
#include "register/SymbolPickers.h"

namespace SymbolPickers {
LaterLink<bool(TypePointMode)> TypePointList("ListTypePoint");
LaterLink<bool(SymbolsOf)> SelectSymbols("SelectSymbols");
} // namespace SymbolPickers
