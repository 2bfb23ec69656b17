#pragma once
#include <QDialog>

// The settings window, created at start-up and shown modally.
class TFormSetup : public QDialog {
    Q_OBJECT
public:
    explicit TFormSetup(QWidget* parent = nullptr);
    ~TFormSetup() override;
};

extern TFormSetup* FormSetup;
