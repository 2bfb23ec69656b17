#pragma once

// The register's "Координат для преобразования в Prism Transform": the
// vertices of the marked parcels the list shows into a Prism points file
// (the export right is checked by the menu's command).
namespace PointConversionsUi {
void PrismTransform1Click();
}
