/*
 * Declares the dialog where the operator ticks which values of the current parcel go to the marked
 * ones. The check boxes, radio buttons and edit line match by number the controls named beside the
 * fields of EditAllPolygons::Options, so renumbering a control means changing both places. The
 * widget pointers are public and start null.
 */
#pragma once
#include <QDialog>

class QCheckBox;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QRadioButton;
class QTabWidget;
class MainRoutines;

// "Присвоить всем отмеченным участкам выбранные значения текущей записи".
class TEditAllPoligons : public QDialog {
public:
    explicit TEditAllPoligons(QWidget* parent = nullptr);
    // Not a constructor argument and null at first, so it has to be set apart from the
    // constructor's parameters.
    MainRoutines* Main = nullptr;
    QTabWidget* PageControl1 = nullptr;
    // RadioButton2 stands for numbering by order; otherwise each parcel's number comes from its
    // own address.
    QRadioButton *RadioButton1 = nullptr, *RadioButton2 = nullptr;
    QCheckBox *CheckBox1 = nullptr, *CheckBox24 = nullptr, *CheckBox14 = nullptr, *CheckBox5 = nullptr,
              *CheckBox8 = nullptr, *CheckBox12 = nullptr, *CheckBox16 = nullptr, *CheckBox17 = nullptr,
              *CheckBox23 = nullptr, *CheckBox49 = nullptr, *CheckBox50 = nullptr, *CheckBox51 = nullptr,
              *CheckBox52 = nullptr, *CheckBox57 = nullptr, *CheckBox43 = nullptr, *CheckBox55 = nullptr,
              *CheckBox56 = nullptr;
    // Holder, technical document, state act, registration card and lease pages.
    QCheckBox *CheckBox18 = nullptr, *CheckBox41 = nullptr, *CheckBox61 = nullptr, *CheckBox58 = nullptr,
              *CheckBox9 = nullptr, *CheckBox47 = nullptr, *CheckBox36 = nullptr, *CheckBox40 = nullptr,
              *CheckBox6 = nullptr, *CheckBox35 = nullptr, *CheckBox48 = nullptr, *CheckBox7 = nullptr;
    QCheckBox *CheckBox2 = nullptr, *CheckBox59 = nullptr, *CheckBox45 = nullptr, *CheckBox15 = nullptr;
    QCheckBox *CheckBox3 = nullptr, *CheckBox4 = nullptr, *CheckBox10 = nullptr, *CheckBox11 = nullptr,
              *CheckBox26 = nullptr, *CheckBox33 = nullptr, *CheckBox34 = nullptr;
    QCheckBox *CheckBox42 = nullptr, *CheckBox29 = nullptr, *CheckBox30 = nullptr, *CheckBox31 = nullptr,
              *CheckBox32 = nullptr, *CheckBox46 = nullptr, *CheckBox63 = nullptr;
    QCheckBox* CheckBox21 = nullptr;
    // The lease coefficient travels as text in Options::Coefficient, and LeaseCostOf turns it into
    // a number.
    QLineEdit* Edit1 = nullptr;
    QProgressBar* ProgressBar1 = nullptr;
    QPushButton *SpeedButton1 = nullptr, *SpeedButton2 = nullptr, *SpeedButton3 = nullptr;
    void SpeedButton1Click();
    void SpeedButton2Click();
};
