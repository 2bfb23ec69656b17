#pragma once

// The register's "Участков из ArcGIS (Shp)": the main file chosen, the
// file set read and checked, then its records stored as new parcels. Needs
// the rights to import (checked by the menu's command) and to edit
// geometry.
namespace ShapeImportUi {
void ArcGISShp1Click();
}
