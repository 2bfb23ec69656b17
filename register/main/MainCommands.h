#pragma once

class TMain;

// The register window's commands come in groups. Each group connects its menu
// items, tool buttons and pop-up items (found by name with TMain::Item, or
// added with TMain::AddCommand) once the window is built; the window calls
// them in this order at the end of its construction.
namespace MainCommands {
// Cards of the parcel and its details, the detail grids, the join of two
// parcels, the parcel's documents and the "Окна" moves.
void ConnectRecords(TMain& main);
// Marks and red flags, finding, the search, selection and filter windows.
void ConnectFind(TMain& main);
// Condition marking, replacement of values and assignment over marked parcels.
void ConnectConditions(TMain& main);
// Cut-outs, cadastral numbers, point grids, contour commands, batches.
void ConnectGeometry(TMain& main);
// The import and export items whose commands the exchange module installs.
void ConnectExchange(TMain& main);
// Completeness check, printing, the command map and the administration entry.
void ConnectPrinting(TMain& main);
// Valuation of agricultural land.
void ConnectValuation(TMain& main);
} // namespace MainCommands
