#pragma once
#include <QDialog>

class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QStatusBar;
class TFileDialog;

// The dBASE list of the holders of the marked parcels the register's list
// shows: the file is typed or chosen, then written.
class TExportToDbf : public QDialog {
    Q_OBJECT
public:
    explicit TExportToDbf(QWidget* parent = nullptr);
    ~TExportToDbf() override;

    QLabel* Label1 = nullptr;
    QLineEdit* Edit1 = nullptr;
    QPushButton *SpeedButton1 = nullptr, *SpeedButton2 = nullptr, *SpeedButton3 = nullptr;
    QProgressBar* ProgressBar1 = nullptr;
    QStatusBar* StatusBar1 = nullptr;

    // The window's own file dialog.
    static TFileDialog& OpenDialog1();

    void SpeedButton1Click();
    void SpeedButton2Click();
    void SpeedButton3Click();

    // The register's "В DBF файл списка cобственников по отмеченным участкам".
    static void DBFc1Click();
};

extern TExportToDbf* ExportToDbf;
