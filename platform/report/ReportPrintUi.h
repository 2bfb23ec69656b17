#pragma once
#include "platform/report/ReportPrepared.h"

#include <QString>

class QPrinter;
class QWidget;

// Printing of prepared reports. Copies are made here rather than by the
// driver, so every printer collates the same way.
namespace ReportPrinting {
// Pages first..last (1-based; 0 for the whole report), `copies` times:
// collated copies repeat the whole run, uncollated ones repeat each page.
void print(const PreparedReport& report, QPrinter& printer, int copies, bool collate, int firstPage = 0,
           int lastPage = 0);
// Straight to the named printer (the system's default one when empty);
// throws VlmError when no such printer is installed.
void printTo(const PreparedReport& report, const QString& printerName, int copies, bool collate);
// The print dialog (through Modal::exec), preset with the printer, copies
// and collation; prints what the user chose. False when cancelled.
bool printWithDialog(const PreparedReport& report, QWidget* parent = nullptr,
                     const QString& printerName = QString());
// The print dialog as a printer chooser (batch printing sets the engine's
// printer from it). False when cancelled.
bool choosePrinter(QString& printerName, QWidget* parent = nullptr);
} // namespace ReportPrinting
