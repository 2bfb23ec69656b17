#pragma once
#include <QString>

// The register's "Экспорт" commands that write text files of the marked
// parcels (or of the current one): the save dialog with the command's
// filter, then the export with the progress window.
namespace TextExportsUi {

// "Полигонов в ArcView (Txt)": "стандартный", "расширенный",
// "сельскохозяйственных угодий", "внутрихозяйственного плана",
// "кадастровой информации".
void ExportArcViewStandard();
void ExportArcViewExtended();
void ExportArcViewAgro();
void ExportArcViewPlan();
void ExportArcViewCadastre();
// "Кадастровой информации в текстовый файл".
void ExportCadastreText();
// "Файла обмена информации для Expertise".
void ExportExpertise();
// "Списка собственников по участкам".
void ExportHoldersByParcel();
// "Ведомостей координат в текстовый файл".
void ExportCoordinateSheetsText();
// "Полигонов в ArcInfo".
void ExportArcInfo();
// "Тахеометрической съёмки ( Txt )": the current parcel's vertices.
void ExportTacheometry();

// Asks for the file with filter and runs the variant of the text export.
void ExportTabText(const QString& filter, int variant);

} // namespace TextExportsUi
