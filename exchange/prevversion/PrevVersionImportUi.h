#pragma once

// The register's command "Отмеченных земельных участков из программы VLM
// v.5.2": the folder is chosen by its main file "vlm.db", then imported.
namespace PrevVersionImportUi {
void mImportFromVLM5Click();
} // namespace PrevVersionImportUi
