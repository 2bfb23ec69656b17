/*
 * Paints prepared pages onto a QPrinter and runs the print dialog. printTo() and printWithDialog()
 * each set up a printer and pass it to print(), which turns page range and copies into one flat
 * list of page indexes and paints them in that order within a single job. choosePrinter() uses the
 * dialog just to obtain a printer name.
 */
#include "platform/report/ReportPrintUi.h"

#include "platform/VlmError.h"
#include "platform/dialogs/ModalRunnerUi.h"

#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPrintDialog>
#include <QPrinter>
#include <QPrinterInfo>
#include <algorithm>

namespace {
// Portrait even for wide pages: their size already has the width above the height, and Landscape
// would swap the two. Zero margins match item positions measured from the paper's corner.
QPageLayout layoutFor(const PreparedPage& page) {
    return QPageLayout(QPageSize(page.size, QPageSize::Millimeter), QPageLayout::Portrait,
                       QMarginsF(0, 0, 0, 0), QPageLayout::Millimeter);
}
} // namespace

namespace ReportPrinting {

// Pages are numbered from 1, both ends included; 0 leaves an end open. A range that starts past
// the last page prints nothing.
void print(const PreparedReport& report, QPrinter& printer, int copies, bool collate, int firstPage,
           int lastPage) {
    const int count = static_cast<int>(report.pages.size());
    if (count == 0)
        return;
    int from = firstPage > 0 ? firstPage : 1;
    int to = lastPage > 0 ? std::min(lastPage, count) : count;
    if (from > to)
        return;
    copies = std::max(1, copies);
    std::vector<int> order;
    // For pages 1 to 2 in two copies the order is 0,1,0,1 collated and 0,0,1,1 otherwise.
    if (collate) {
        for (int c = 0; c < copies; ++c)
            for (int p = from; p <= to; ++p)
                order.push_back(p - 1);
    } else {
        for (int p = from; p <= to; ++p)
            for (int c = 0; c < copies; ++c)
                order.push_back(p - 1);
    }
    const ReportRender::HeapKeeper keepHeap;
    // The copies are already in the list; leaving the printer's count at 2 would print four.
    printer.setCopyCount(1);
    printer.setFullPage(true);
    printer.setDocName(report.name);
    printer.setPageLayout(layoutFor(report.pages[static_cast<size_t>(order.front())]));
    QPainter painter;
    if (!painter.begin(&printer))
        throw VlmError(
            QStringLiteral("Не удалось начать печать на принтере \"%1\"").arg(printer.printerName()));
    for (size_t i = 0; i < order.size(); ++i) {
        const PreparedPage& page = report.pages[static_cast<size_t>(order[i])];
        if (i > 0) {
            // The layout applies to the page that newPage() starts, so it has to be set first.
            printer.setPageLayout(layoutFor(page));
            printer.newPage();
        }
        ReportRender::paintPage(painter, page, printer.resolution() / 25.4);
    }
    painter.end();
}

// An unknown printer name is an error here, while printWithDialog() ignores it and lets the user
// choose.
void printTo(const PreparedReport& report, const QString& printerName, int copies, bool collate) {
    QPrinter printer(QPrinter::HighResolution);
    if (!printerName.isEmpty()) {
        if (QPrinterInfo::printerInfo(printerName).isNull())
            throw VlmError(QStringLiteral("Принтер \"%1\" не найден").arg(printerName));
        printer.setPrinterName(printerName);
    } else if (QPrinterInfo::defaultPrinter().isNull()) {
        throw VlmError(QStringLiteral("Не установлен принтер по умолчанию"));
    }
    print(report, printer, copies, collate);
}

bool printWithDialog(const PreparedReport& report, QWidget* parent, const QString& printerName) {
    if (report.pages.empty())
        return false;
    QPrinter printer(QPrinter::HighResolution);
    if (!printerName.isEmpty() && !QPrinterInfo::printerInfo(printerName).isNull())
        printer.setPrinterName(printerName);
    printer.setCopyCount(report.copies);
    printer.setCollateCopies(report.collate);
    printer.setFromTo(1, static_cast<int>(report.pages.size()));
    QPrintDialog dialog(&printer, parent);
    dialog.setObjectName(QStringLiteral("PrintDialog"));
    dialog.setOptions(QAbstractPrintDialog::PrintPageRange | QAbstractPrintDialog::PrintCollateCopies |
                      QAbstractPrintDialog::PrintToFile);
    dialog.setMinMax(1, static_cast<int>(report.pages.size()));
    if (Modal::exec(&dialog) != QDialog::Accepted)
        return false;
    // Zeros mean the whole report to print(), unless the user picked a range.
    int from = 0, to = 0;
    if (printer.printRange() == QPrinter::PageRange) {
        from = printer.fromPage();
        to = printer.toPage();
    }
    print(report, printer, printer.copyCount(), printer.collateCopies(), from, to);
    return true;
}

// printerName is both the initial choice and the answer; cancelling leaves it unchanged.
bool choosePrinter(QString& printerName, QWidget* parent) {
    QPrinter printer(QPrinter::HighResolution);
    if (!printerName.isEmpty() && !QPrinterInfo::printerInfo(printerName).isNull())
        printer.setPrinterName(printerName);
    QPrintDialog dialog(&printer, parent);
    dialog.setObjectName(QStringLiteral("PrintDialog"));
    dialog.setOptions(QAbstractPrintDialog::PrintDialogOptions());
    if (Modal::exec(&dialog) != QDialog::Accepted)
        return false;
    printerName = printer.printerName();
    return true;
}

} // namespace ReportPrinting
