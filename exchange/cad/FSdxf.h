#pragma once
#include "exchange/cad/Dxf.h"

#include <QDialog>

class QCheckBox;
class QLineEdit;
class QPushButton;
class QRadioButton;

// The options of the DXF export, kept in the settings file's section
// "Параметры экспорта участков в формат Dxf" under their captions and read
// again each time the window is opened (FormActivate). "Экспорт" saves them
// and sets Hint to "Ok"; "Отменить" reads them back and closes; the window's
// close button closes it. Hint stays empty but for "Экспорт".
class TSetupDXF : public QDialog {
    Q_OBJECT
public:
    explicit TSetupDXF(QWidget* parent = nullptr);
    ~TSetupDXF() override;

    QString Hint;
    QCheckBox *FlagExp = nullptr, *FlagLabel = nullptr, *FlagScale = nullptr, *FlagArea = nullptr,
              *FlagPerimetr = nullptr, *FlagArrow = nullptr, *FlagPoints = nullptr, *FlagNumbers = nullptr,
              *FlagLength = nullptr;
    QLineEdit* EditScale = nullptr;
    QRadioButton *FlagNumbersOut = nullptr, *FlagNumbersIn = nullptr, *FlagLengthPar = nullptr,
                 *FlagLengthPer = nullptr;
    QPushButton *SpeedButton1 = nullptr, *SpeedButton2 = nullptr;

    // 1 saves the controls to the settings file, 0 loads them from it.
    void LoadOrSaveOptions(int mode);
    void FormActivate();
    void SpeedButton1Click();
    void SpeedButton2Click();
    // The options the controls hold.
    Dxf::DxfOptions Options() const;
};

extern TSetupDXF* SetupDXF;
