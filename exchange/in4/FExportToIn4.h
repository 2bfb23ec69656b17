#pragma once
#include <QDialog>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QStatusBar;
class SetupRadioGroup;

// The export window "Экспорт в обменный файл кадастровой информации In4":
// the options of the exchange file (kept by the settings), the choice
// between the marked parcels and the current one, and the export itself
// (one file per parcel, In4Export.h).
class TExportToIn4 : public QDialog {
    Q_OBJECT
public:
    explicit TExportToIn4(QWidget* parent = nullptr);
    ~TExportToIn4() override;

    QCheckBox* CheckBox2 = nullptr;
    QLineEdit* Edit85 = nullptr;
    QCheckBox* CheckBox7 = nullptr;
    QCheckBox* CBIn4ToDos = nullptr;
    QCheckBox* cbIn4Separator = nullptr;
    SetupRadioGroup* RadioGroup24 = nullptr;
    QLineEdit* Edit103 = nullptr;
    SetupRadioGroup* rgExportMark = nullptr;
    QPushButton* SpeedButton1 = nullptr; // "Экспорт"
    QPushButton* SpeedButton3 = nullptr; // "Отменить"
    QLabel* Label1 = nullptr;            // bold teal, without text
    QStatusBar* StatusBar1 = nullptr;

    // The seven options from the settings.
    void FormActivate();
    // Saves the options, asks for the target and writes the files.
    void SpeedButton1Click();
    void SpeedButton3Click();

    // The register's command (item "Участков в обменный файл кадастровой
    // информации In4", F2): for logins with the export right, the window made
    // on first use and kept, shown modally.
    static void mExportToIn4Click();

protected:
    void showEvent(QShowEvent* event) override;
};

extern TExportToIn4* ExportToIn4;
