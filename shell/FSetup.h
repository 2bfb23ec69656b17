#pragma once
#include "shell/Settings.h"

#include <QDialog>
#include <QGroupBox>

class QButtonGroup;
class QCheckBox;
class QComboBox;
class QLineEdit;
class QPushButton;
class QTabWidget;

// A radio group: a framed list of choices with an item index (-1: none).
class SetupRadioGroup : public QGroupBox {
    Q_OBJECT
public:
    SetupRadioGroup(const QString& caption, const QStringList& items, QWidget* parent = nullptr);
    int ItemIndex() const;
    void SetItemIndex(int index);
    int Count() const;

private:
    QButtonGroup* m_group;
};

// The settings window "Установки системы". It edits the values kept by
// Settings: every load fills the controls from there, every save takes the
// controls back and writes them.
class TFormSetup : public QDialog {
    Q_OBJECT
public:
    explicit TFormSetup(QWidget* parent = nullptr);
    ~TFormSetup() override;

    // Mode 0 opens the settings file and loads, 2 reloads from the open
    // file, any other mode saves the controls.
    void LoadOrSaveSettings(int mode);

    // Activation (settings reloaded, alias list filled), then the window modally.
    int Execute();
    void FormActivate();

    // The control of a setting.
    QWidget* Control(Setting id) const;
    QString ControlText(Setting id) const;
    void SetControlText(Setting id, const QString& text);

    QTabWidget* PageControl1 = nullptr;
    QCheckBox* cbAutoLogin = nullptr;
    QLineEdit* edLogin = nullptr;
    QLineEdit* edPassword = nullptr;
    QLineEdit* edServer = nullptr;
    QPushButton* SpeedButton1 = nullptr; // "Сохранить "
    QPushButton* SpeedButton3 = nullptr; // "Отменить"

    void SpeedButton1Click();
    void SpeedButton3Click();
    // File, font and colour buttons by name ("SpeedButton9", ...).
    void FileButtonClick(const QString& button);
    // The file the dialog of a file button starts on: a bare name of the
    // template buttons lies in the templates folder.
    QString FileButtonInitialName(const QString& button) const;
    void SpeedButton7Click();
    void ColorButtonClick(const QString& button);

private:
    void build();
    void storeToControls();
    void controlsToStore();
    QWidget* m_controls[size_t(Setting::Count)] = {};
};

extern TFormSetup* FormSetup;
