#pragma once
#include "shell/FileDialogUi.h"

#include <QDialog>

class QCheckBox;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QStatusBar;

// "Импорт из MS Excel": six kinds of worksheet import, each with its
// column legend under its mode button. Kind 2 appends the sheet's vertex
// rows to the current parcel's contour; the other kinds are shown disabled
// and store nothing.
class TImportXls : public QDialog {
    Q_OBJECT
public:
    explicit TImportXls(QWidget* parent = nullptr);
    // The window, created on first use and kept.
    static TImportXls* instance();
    // Shows the window modally with the mode button of the kind pressed.
    static void Show(int kind);

    // "Координат для текущего участка" of the register's "Импорт/MS Excel":
    // the window with the parcel vertices' kind pressed.
    static void ImportParcelCoordinates();
    // The menu's other commands.
    static void N89Click();
    static void N149Click();
    static void N150Click();
    static void N152Click();
    static void N153Click();

    // Whether the kind's import is built (its menu command and button are
    // enabled).
    static bool KindEnabled(int kind);

    QString Hint; // the kind, "1" to "6", set by the menu command
    QLabel *Label7 = nullptr, *Label8 = nullptr;
    QLineEdit *Edit1 = nullptr, *Edit2 = nullptr;
    QPushButton* SpeedButton4 = nullptr;
    QCheckBox *CheckBox1 = nullptr, *CheckBox2 = nullptr, *CheckBox3 = nullptr;
    // The mode buttons by kind (index 0 is kind 1).
    QPushButton* ModeButtons[6] = {};
    QProgressBar* ProgressBar1 = nullptr;
    QPushButton *SpeedButton1 = nullptr, *SpeedButton9 = nullptr;
    QStatusBar* StatusBar1 = nullptr;
    TFileDialog OpenDialog1;

    void FormShow();
    // The workbook's file chosen into Edit1 (the button SpeedButton4, and an
    // import started with the box empty).
    void ChooseFile();
    void SpeedButton4Click();
    // The pressed kind's import, then the window closes.
    void SpeedButton1Click();
    // Presses the kind's button and runs its import; the window stays open.
    void ModeButtonClick(int kind);
    // The kind of the pressed mode button; 0 when none is pressed.
    int PressedKind() const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void importKind(int kind);
};
