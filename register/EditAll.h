/*
 * Declares the dialog where the user ticks which values of the current record go to the marked
 * parcels. The ticks are turned into options for EditAllPolygons::Run by SpeedButton2Click.
 */
#pragma once
#include <QDialog>

class QCheckBox;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QTabWidget;
class TMainData;

// "Присвоить всем отмеченным участкам выбранные значения текущей записи".
class TEditAllPoligons : public QDialog {
public:
    explicit TEditAllPoligons(QWidget* parent = nullptr);
    // Set by the caller before the dialog is used; while it is null, SpeedButton2Click returns
    // without doing anything.
    TMainData* Main = nullptr;
    QTabWidget* PageControl1 = nullptr;
    QRadioButton *RadioButton1 = nullptr, *RadioButton2 = nullptr;
    QCheckBox *CheckBox1 = nullptr, *CheckBox24 = nullptr, *CheckBox14 = nullptr, *CheckBox5 = nullptr,
              *CheckBox8 = nullptr, *CheckBox12 = nullptr, *CheckBox16 = nullptr, *CheckBox17 = nullptr,
              *CheckBox23 = nullptr, *CheckBox49 = nullptr, *CheckBox50 = nullptr, *CheckBox51 = nullptr,
              *CheckBox52 = nullptr, *CheckBox57 = nullptr, *CheckBox43 = nullptr, *CheckBox55 = nullptr,
              *CheckBox56 = nullptr;
    QPushButton *SpeedButton1 = nullptr, *SpeedButton2 = nullptr, *SpeedButton3 = nullptr;
    // Clears the check boxes only; the radio buttons keep their choice.
    void SpeedButton1Click();
    void SpeedButton2Click();
};
