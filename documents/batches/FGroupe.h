#pragma once
#include <QDialog>

class QLineEdit;
class QPushButton;

// "Создание группы карточек": a series and a range of numbers.
class TAddGroupeCards : public QDialog {
    Q_OBJECT
public:
    explicit TAddGroupeCards(QWidget* parent = nullptr);
    QLineEdit *Edit1, *Edit2, *Edit3;
    QPushButton *SpeedButton1, *SpeedButton2;
    void SpeedButton1Click();
};
