#pragma once

// The register's MapInfo and AutoCAD exchanges: the file asked for with the
// main frame's shared dialogs, then the marked parcels the list shows
// written, or the file's objects stored as a new parcel. The menu's command
// checks the right to import or export; the imports also need the right to
// edit geometry.
namespace MifDxfUi {
// "Участков в формат Mif/Mid программы Mapinfo": the file, both questions,
// then the export.
void MifMidMapinfo1Click();
// "Объектов из программы Mapinfo (Mif/Mid)".
void MapinfoMifMid1Click();
// "Участков в формат Dxf программы AutoCAD": the file, the options window,
// then the export when the window was left with "Экспорт".
void DxfAutoCAD1Click();
// "Объектов из программы AutoCAD (Dxf)".
void AutoCADDxf1Click();
} // namespace MifDxfUi
