#pragma once
#include <QDialog>

class QLabel;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;
class QStatusBar;
class SetupRadioGroup;
class TFileDialog;

// "Экспорт отмеченных участков в формат Art": the text of the marked
// parcels the register's list shows is built in the memo, then saved to
// the file the user names; a cancelled dialog keeps the text and the
// window. Made once and kept.
class TExportArt : public QDialog {
    Q_OBJECT
public:
    explicit TExportArt(QWidget* parent = nullptr);
    ~TExportArt() override;

    QLabel* Label1 = nullptr;
    QPlainTextEdit* Memo1 = nullptr;
    SetupRadioGroup* RadioGroup1 = nullptr;
    QPushButton *SpeedButton1 = nullptr, *SpeedButton2 = nullptr;
    QProgressBar* ProgressBar1 = nullptr;
    QStatusBar* StatusBar1 = nullptr;

    static TFileDialog& SaveDialog1();

    void SpeedButton1Click();
    void SpeedButton2Click();

    // The register's "Участков в формат Art".
    static void Art1Click();
};

extern TExportArt* ExportArt;
