#pragma once
#include <QDialog>

class QCheckBox;
class QLineEdit;
class QPushButton;

// "Выбор фильтра записей": the record filter of the parcel list.
class TFilterObject : public QDialog {
    Q_OBJECT
public:
    explicit TFilterObject(QWidget* parent = nullptr);
    QCheckBox *CheckBox10 = nullptr, *CheckBox2 = nullptr, *CheckBox8 = nullptr;
    QLineEdit *Edit10 = nullptr, *Edit2 = nullptr;
    QPushButton *SpeedButton1 = nullptr, *SpeedButton2 = nullptr;
    void SpeedButton1Click();
};
