/*
 * Sends a batch of reports to a real printer: the print dialog sets up the QPrinter, a PagedOutput
 * bound to it joins the reports into one job, and a shared window shows the progress. Print needs
 * the output made by an accepted ChoosePrinter, ProgressStep the window fetched by ProgressBegin.
 */
#include "register/printing/PrinterBatchUi.h"

#include "common/FGreed.h"
#include "platform/dialogs/ModalRunnerUi.h"
#include "platform/report/ReportEngine.h"
#include "shell/ReportRunner.h"

#include <QPrintDialog>
#include <QPrinterInfo>
#include <QProgressBar>

PrinterBatch::PrinterBatch(QWidget* parent) : m_parent(parent), m_printer(QPrinter::HighResolution) {}

PrinterBatch::~PrinterBatch() = default;

bool PrinterBatch::ChoosePrinter() {
    ReportEngine& engine = ReportRunner().frReport();
    if (!engine.printerName().isEmpty() && !QPrinterInfo::printerInfo(engine.printerName()).isNull())
        m_printer.setPrinterName(engine.printerName());
    QPrintDialog dialog(&m_printer, m_parent);
    dialog.setObjectName(QStringLiteral("PrintDialog1"));
    dialog.setOptions(QAbstractPrintDialog::PrintToFile);
    if (Modal::exec(&dialog) != QDialog::Accepted)
        return false;
    engine.setPrinterName(m_printer.printerName());
    m_printer.setFullPage(true);
    // PagedOutput repeats pages itself for the report's copies, so the device must print each
    // sheet once.
    m_printer.setCopyCount(1);
    m_output = std::make_unique<RegisterPrinting::PagedOutput>(m_printer);
    return true;
}

void PrinterBatch::Print(const PreparedReport& report) {
    // Named before the first page, because painting that page starts the job.
    if (m_output->Pages() == 0)
        m_printer.setDocName(report.name);
    m_output->Print(report);
}

void PrinterBatch::ProgressBegin(int maximum) {
    m_greed = TGreed::instance();
    m_greed->PBar->setMaximum(maximum);
    m_greed->PBar->setValue(0);
    m_greed->show();
    m_greed->repaint();
}

void PrinterBatch::ProgressStep() {
    m_greed->PBar->setValue(m_greed->PBar->value() + 1);
    m_greed->PBar->repaint();
}

void PrinterBatch::ProgressEnd() {
    if (m_output)
        m_output->Finish();
    if (m_greed)
        m_greed->close();
}
