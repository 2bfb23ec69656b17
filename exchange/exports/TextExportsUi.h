#pragma once
#include <QString>

// The register's "Экспорт" commands that write text files of the marked
// parcels (or of the current one): the save dialog with the command's
// filter, then the export with the progress window.
namespace TextExportsUi {

// "Полигонов в ArcView (Txt)": "стандартный", "расширенный",
// "сельскохозяйственных угодий", "внутрихозяйственного плана",
// "кадастровой информации".
void N154Click();
void N155Click();
void N156Click();
void N157Click();
void N158Click();
// "Кадастровой информации в текстовый файл".
void N68Click();
// "Файла обмена информации для Expertise".
void Expertise1Click();
// "Списка собственников по участкам".
void N122Click();
// "Ведомостей координат в текстовый файл".
void N70Click();
// "Полигонов в ArcInfo".
void ArcInfo1Click();
// "Тахеометрической съёмки ( Txt )": the current parcel's vertices.
void xt1Click();

// Asks for the file with filter and runs the variant of the text export.
void ExportTabTextClick(const QString& filter, int variant);

} // namespace TextExportsUi
