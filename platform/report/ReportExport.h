#pragma once
#include "platform/report/ReportPrepared.h"

#include <QByteArray>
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
// Rich text: each page a page of the document (its size and margins, a page
// break between pages), the memos as text boxes with their fonts and
// alignment, pictures as PNG, frames, lines and shapes as drawing objects,
// each fixed to its page where the PDF puts it. Text other than ASCII as
// Unicode escapes with Windows-1251 fallbacks.
QByteArray toRtf(const PreparedReport& report);
void toRtfFile(const PreparedReport& report, const QString& path);
// The export a file name asks for by its extension (.pdf, .rtf, .txt,
// .xlsx); false for another extension.
bool toFile(const PreparedReport& report, const QString& path);
} // namespace ReportExport
