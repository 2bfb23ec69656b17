#include "shell/FSetup.h"

TFormSetup* FormSetup = nullptr;

TFormSetup::TFormSetup(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("FormSetup"));
    setWindowTitle(QStringLiteral("Настройки"));
}

TFormSetup::~TFormSetup() {
    if (FormSetup == this)
        FormSetup = nullptr;
}
