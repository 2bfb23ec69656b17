#pragma once
#include <QDialog>

class QLabel;
class QLineEdit;
class QPushButton;
class TDM9;

// "Импорт из программы \"Місто\"": the program folder, the record ranges of
// the legal entities' and natural persons' tables, and the settlement the
// import knows (kept in "VLM.INI").
class TImportMisto : public QDialog {
    Q_OBJECT
public:
    explicit TImportMisto(QWidget* parent = nullptr);
    // The window, created on first use and kept.
    static TImportMisto* instance();
    // The register's command: shows the window modally.
    static void nImportFromMistoClick();
    // The open tables of the folder, created on first use and kept.
    static TDM9& DM9();

    QLabel *Label1 = nullptr, *Label2 = nullptr, *Label3 = nullptr, *Label4 = nullptr, *Label5 = nullptr,
           *LabelKoatuu = nullptr, *LabelPlace = nullptr;
    QLineEdit *Edit1 = nullptr, *EdRecFirm = nullptr, *EdRecFirm2 = nullptr, *EdRecPeople = nullptr,
              *EdRecPeople2 = nullptr, *EdKoatuu = nullptr, *EdPlace = nullptr;
    QPushButton *SpeedButton4 = nullptr, *BitBtn1 = nullptr, *BitBtn2 = nullptr;

    void FormShow();
    void SpeedButton4Click();
    // Runs the import; the window closes afterwards, after an error too.
    void BitBtn1Click();
};
