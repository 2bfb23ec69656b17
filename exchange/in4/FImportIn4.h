#pragma once
#include "exchange/in4/In4Import.h"

#include <QDialog>

class QCheckBox;
class QFileDialog;
class QLabel;
class QLineEdit;
class QPushButton;
class QTreeWidget;

// The import window "Импорт обменных файлов в формате In4": a list of
// exchange files, the check of the listed files, two options for the
// parcels stored (kept in the settings file) and the import of every listed
// file, one transaction per file (In4Import.h).
class TImportIn4 : public QDialog {
public:
    explicit TImportIn4(QWidget* parent = nullptr);
    ~TImportIn4() override;

    QTreeWidget* ListView = nullptr;
    QPushButton *sbOpen = nullptr, *sbValid = nullptr, *sbView = nullptr, *sbDelete = nullptr,
                *sbClear = nullptr, *sbSave = nullptr, *sbClose = nullptr;
    QLabel *Label1 = nullptr, *LabelFiles = nullptr, *Label2 = nullptr, *LabelOk = nullptr, *Label3 = nullptr,
           *LabelError = nullptr;
    QCheckBox *cbObjectAutoMark = nullptr, *cbObjectAutoEditStatus = nullptr;
    // The two-digit oblast code of the zone rule for decisions (empty: off).
    QLabel* LabelZoneOblast = nullptr;
    QLineEdit* EdZoneOblast = nullptr;
    QFileDialog* OpenDialog = nullptr;

    // An empty list, the file dialog, then the options from the settings file.
    void FormShow();
    // The options back into the settings file.
    void FormClose();
    void sbOpenClick();
    void sbValidClick();
    void sbViewClick();
    void sbDeleteClick();
    void sbClearClick();
    void sbSaveClick();
    void sbCloseClick();

    // The listed files in list order.
    QStringList Files() const;

    // The register's command (item "Данных из обменного файла кадастровой
    // информации в формате In4", Alt+I): for logins with the import right,
    // the window made on first use and kept, shown modally.
    static void In41Click();

    void done(int result) override;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void appendFile(const QString& path);
    void renumber();
    void showResult(int row, const In4::FileResult& result);
};

extern TImportIn4* ImportIn4;
