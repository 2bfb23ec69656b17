#pragma once
#include "platform/report/ReportPrepared.h"

#include <QString>

// Exports of a prepared report. Each throws VlmError when the file cannot
// be written.
namespace ReportExport {
void toPdf(const PreparedReport& report, const QString& path);
// Plain text: each page's texts laid out on a character grid, pages
// separated by a form feed; UTF-8.
QString toText(const PreparedReport& report);
void toTextFile(const PreparedReport& report, const QString& path);
// One worksheet: the texts of all pages placed in rows and columns by their
// positions; a memo that shows one number becomes a number cell.
void toXlsx(const PreparedReport& report, const QString& path);
// The export a file name asks for by its extension (.pdf, .txt, .xlsx);
// false for another extension.
bool toFile(const PreparedReport& report, const QString& path);
} // namespace ReportExport
