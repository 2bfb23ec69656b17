#pragma once
#include <QDialog>

class QComboBox;
class QPushButton;
class QWidget;
class MainRoutines;

// "Присвоение и замена значений полей": one column assigned or replaced over
// the marked parcels.
class TReplace : public QDialog {
    Q_OBJECT
public:
    explicit TReplace(QWidget* parent = nullptr);
    MainRoutines* Main = nullptr;
    QComboBox *ComboBox1 = nullptr, *ComboBox2 = nullptr, *ComboBox3 = nullptr, *ComboBox4 = nullptr,
              *ComboBox5 = nullptr, *ComboBox6 = nullptr;
    QWidget *Panel4 = nullptr, *Panel5 = nullptr;
    QPushButton *SpeedButton2 = nullptr, *SpeedButton3 = nullptr;
    void FormShow();
    void ComboBox1Change();
    void SpeedButton2Click();

protected:
    void showEvent(QShowEvent* event) override;
};
