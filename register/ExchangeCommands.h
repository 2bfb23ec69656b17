#pragma once
#include <QString>
#include <QStringList>

#include <functional>
#include <vector>

// The commands of the register window's "Импорт" and "Экспорт" menus that
// the exchange module provides; app/ fills them at start-up. The register
// window makes and connects every item of its command map under those menus
// whose command is filled; the item checks the right to import (41) or
// export (40) each time it runs.
namespace ExchangeCommands {
using Command = std::function<void()>;

// One command per menu item; the item's object name follows each member.
struct Commands {
    // "Импорт"
    Command ImportParcelCoordinatesXls; // N148
    Command ImportPointFile;            // mImportPoint
    Command ImportTacheometry;          // IcsDatTxt1
    Command ImportDxf;                  // AutoCADDxf1
    Command ImportMifMid;               // MapinfoMifMid1
    Command ImportShape;                // ArcGISShp1
    Command ImportInventGrad;           // N23
    Command ImportDmf;                  // DigitalDmf1
    Command ImportMisto;                // nImportFromMisto
    Command ImportPreviousVersion;      // mImportFromVLM5
    // "Экспорт"
    Command ExportArcInfo;              // ArcInfo1
    Command ExportShape;                // ArcGISShp2
    Command ExportTacheometry;          // xt1
    Command ExportTransformCoordinates; // PrismTransform1
    Command ExportHoldersDbf;           // DBFc1
    Command ExportCadastreText;         // N68
    Command ExportExpertise;            // Expertise1
    Command ExportCoordinateSheetsText; // N70
    Command ExportHoldersByParcel;      // N122
    Command ExportInventGrad;           // In42
    Command ExportDxf;                  // DxfAutoCAD1
    Command ExportArt;                  // Art1
    Command ExportMifMid;               // MifMidMapinfo1
    // "Экспорт/Полигонов в ArcView (Txt)"
    Command ExportArcViewStandard; // N154
    Command ExportArcViewExtended; // N155
    Command ExportArcViewAgro;     // N156
    Command ExportArcViewPlan;     // N157
    Command ExportArcViewCadastre; // N158
};

// The program's commands, filled member by member.
Commands& commands();
// Empties every command (the program's end, tests).
void Clear();

// A menu item's object name and the member that holds its command.
struct Item {
    const char* Name;
    Command Commands::*Run;
};
// Every member with its item, in the order of the menus.
const std::vector<Item>& Items();
// The items whose command is not filled.
QStringList Unfilled();

// The item's command; empty when the item has none or it is not filled.
Command Find(const QString& item);
// The right an item of the menu path needs: 41 under "Импорт", 40 under
// "Экспорт", 0 elsewhere.
int RightFor(const QString& menuPath);
// Runs the item's command when the login holds the right its menu needs;
// without it throws VlmError ("Нет прав на импорт данных", "Нет прав на
// экспорт данных"). An item with no command filled throws
// std::logic_error naming the item.
void Run(const QString& item, const QString& menuPath);
} // namespace ExchangeCommands
