#pragma once
#include "documents/scanning/BarcodeScan.h"

#include <QDialog>

class QLabel;
class QPlainTextEdit;
class QStatusBar;

// "Сканирование": every code a scanner types into the memo applies the
// caller's value to the card (or book) it names.
class TFormScan : public QDialog {
    Q_OBJECT
public:
    explicit TFormScan(QWidget* parent = nullptr);

    QLabel *Label2, *Label4;
    QPlainTextEdit* MemoScan;
    QStatusBar* StatusBarScan;
    QList<QLabel*> panels;

    // Set by the caller before showing; the counters live for one showing.
    BarcodeScan::Session session;

    // Clears the memo and the counters.
    void FormShow();
    // A digit typed into the memo: the barcode prompt, then the code applied.
    void MemoScanKeyPress(const QString& digit);

protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void showPanels();
    // While the barcode prompt is open, keys that still reach the memo
    // belong to the code being typed.
    bool m_asking = false;
};
