#pragma once
#include <QString>

// The register's "Данных из программы Digital (Dmf)": the file chosen, read
// whole (a compressed one inflated in memory), then its objects stored as
// plan contours and signs of a new parcel. Needs the rights to import
// (checked by the menu's command) and to edit geometry.
namespace DmfUi {
void DigitalDmf1Click();
// The same for a file already chosen; a file that does not exist is ignored.
void ImportDmfFile(const QString& path);
} // namespace DmfUi
