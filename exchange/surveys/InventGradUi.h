#pragma once

// The register's commands for the In4 text of the Invent-Grad program:
// "Участков в формат In4 программы Инвент-Град" (the marked parcels into one
// file; the export right is checked by the menu's command) and "Участков из
// программы Инвент-Град" (new parcels, plan contours or soil groups from a
// file; the import right by the menu's command, the right to edit geometry
// here).
namespace InventGradUi {
void ExportInventGrad();
void ImportInventGrad();
} // namespace InventGradUi
