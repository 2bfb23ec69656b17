#pragma once
#include <QDialog>

class QPushButton;

// The welcome window of the map-document editor: a new document, the last
// document opened, or another one chosen from a file. Made on first use and
// kept; shown without waiting, on top of the other windows, centred on the
// main frame. Each button closes it after its action.
class TFirstOpen : public QDialog {
public:
    explicit TFirstOpen(QWidget* parent = nullptr);

    // The kept window, made on first use.
    static TFirstOpen* Instance();
    // The last-document button shows the remembered document when it still
    // exists, else nothing and is disabled; then the window is shown.
    void ShowWelcome();

    QPushButton* BtnNew = nullptr;
    QPushButton* BtnOpen = nullptr;
    QPushButton* BtnLast = nullptr;

    void BtnNewClick();
    void BtnOpenClick();
    void BtnLastClick();
};
