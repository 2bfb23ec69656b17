#pragma once
#include <QDialog>

class QLineEdit;
class QProgressBar;
class QPushButton;
class QStatusBar;

// The import of soil coefficients from a workbook into the soil groups of
// one farm's parcels.
class TImpAgro : public QDialog {
    Q_OBJECT
public:
    explicit TImpAgro(QWidget* parent = nullptr);
    // The window, created on first use and kept.
    static TImpAgro* instance();
    // Shows it modally.
    static void Show();

    int CurrentKsp = 0;
    QProgressBar* ProgressBar1 = nullptr;
    QLineEdit *EditKSP = nullptr, *Edit1 = nullptr, *Edit2 = nullptr;
    QPushButton *sbSelectKsp = nullptr, *SpeedButton4 = nullptr, *SpeedButton2 = nullptr,
                *SpeedButton3 = nullptr;
    QStatusBar* StatusBar1 = nullptr;

    void FormShow();
    void sbSelectKspClick();
    void SpeedButton4Click();
    void SpeedButton2Click();
};
