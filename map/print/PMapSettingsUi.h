#pragma once
class QWidget;
struct MapPageSettings;

namespace PMapSettings {
// The page settings of the tiled map print in a modal dialog ("PageSettings"):
// paper, its length and width for the custom paper, orientation and the
// four margins in millimetres. True when confirmed; the page changes only then.
bool ShowReportSettings(MapPageSettings& page, QWidget* parent = nullptr);
} // namespace PMapSettings
