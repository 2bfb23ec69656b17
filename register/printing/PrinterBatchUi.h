// A batch of parcel reports sent to the printer chosen in the main frame's
// print dialog, as one job, with one step of the progress window per parcel.
#pragma once

#include "register/printing/RegisterPrinting.h"

#include <QPrinter>
#include <memory>

class QWidget;
class TGreed;

class PrinterBatch : public RegisterPrinting::BatchOutput {
public:
    explicit PrinterBatch(QWidget* parent);
    ~PrinterBatch() override;
    bool ChoosePrinter() override;
    void Print(const PreparedReport& report) override;
    // The loop does not yield to the message loop: the gauge is repainted.
    void ProgressBegin(int maximum) override;
    void ProgressStep() override;
    void ProgressEnd() override;

private:
    QWidget* m_parent;
    QPrinter m_printer;
    std::unique_ptr<RegisterPrinting::PagedOutput> m_output;
    TGreed* m_greed = nullptr;
};
