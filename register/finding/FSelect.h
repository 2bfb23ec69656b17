#pragma once
#include <QDialog>

class QCheckBox;
class QComboBox;
class QPushButton;
class QRadioButton;

// "Выбор записей удовлетворяющих условию": marks the shown parcels with a
// row satisfying a condition.
class TSelect : public QDialog {
    Q_OBJECT
public:
    explicit TSelect(QWidget* parent = nullptr);
    QComboBox *ComboBox2 = nullptr, *ComboBox3 = nullptr, *ComboBox1 = nullptr, *ComboBox4 = nullptr,
              *ComboBox5 = nullptr;
    QRadioButton *RadioButton1 = nullptr, *RadioButton2 = nullptr;
    QCheckBox* CheckBox1 = nullptr;
    QPushButton *SpeedButton2 = nullptr, *SpeedButton3 = nullptr;

    void ComboBox2Change();
    void SpeedButton2Click();

protected:
    void showEvent(QShowEvent* event) override;
};
