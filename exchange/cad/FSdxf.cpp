/*
 * Builds the window of DXF export options in code and moves its state between the controls, the
 * settings file and a Dxf::DxfOptions value. The window object outlives one showing, so its state
 * has to be reset around each use: the caller clears Hint, calls FormActivate to load the stored
 * values, runs the dialog, then looks at Hint and takes Options. Both buttons go through
 * LoadOrSaveOptions before closing, where one table of controls serves loading and saving alike.
 */
#include "exchange/cad/FSdxf.h"

#include "platform/system/IniFile.h"
#include "shell/Settings.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

// Filled by the first DXF export and reused by later ones; the destructor sets it back to null so
// that the next export makes a new window.
TSetupDXF* SetupDXF = nullptr;

namespace {
// This text is a key in the settings file: after any change to it the stored values are no longer
// found and the defaults come back.
QString section() {
    return QStringLiteral("Параметры экспорта участков в формат Dxf");
}
} // namespace

TSetupDXF::TSetupDXF(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("SetupDXF"));
    setWindowTitle(QStringLiteral("Параметры экспорта участков в формат Dxf"));
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    auto* layout = new QVBoxLayout(this);
    // Fills the member passed by reference and returns it too, so that a box can be made and
    // placed in one statement. The caption is more than a label: LoadOrSaveOptions uses it as the
    // settings key.
    auto check = [this](QCheckBox*& box, const char* name, const char* caption) {
        box = new QCheckBox(QString::fromUtf8(caption), this);
        box->setObjectName(QLatin1String(name));
        return box;
    };
    auto radio = [this](QRadioButton*& button, const char* name, const char* caption) {
        button = new QRadioButton(QString::fromUtf8(caption), this);
        button->setObjectName(QLatin1String(name));
        return button;
    };
    layout->addWidget(check(FlagExp, "FlagExp", "Внутрихозяйственный план и почвенная характеристика"));
    layout->addWidget(check(FlagLabel, "FlagLabel", "Обозначения"));
    auto* marks = new QGridLayout;
    marks->setContentsMargins(20, 0, 0, 0);
    // Advanced by the last item of a grid row, so items that share a row pass plain row before it:
    // the numbers box and "снаружи" use row 5, then "внутри" uses 5 and moves on to 6.
    int row = 0;
    marks->addWidget(check(FlagScale, "FlagScale", "Масштаб"), row, 0);
    auto* scale = new QHBoxLayout;
    scale->addWidget(new QLabel(QStringLiteral("1:"), this));
    EditScale = new QLineEdit(this);
    EditScale->setObjectName(QStringLiteral("EditScale"));
    scale->addWidget(EditScale);
    marks->addLayout(scale, row++, 1, 1, 2);
    marks->addWidget(check(FlagArea, "FlagArea", "Площадь"), row++, 0);
    marks->addWidget(check(FlagPerimetr, "FlagPerimetr", "Периметр"), row++, 0);
    marks->addWidget(check(FlagArrow, "FlagArrow", "Стрелки"), row++, 0);
    marks->addWidget(check(FlagPoints, "FlagPoints", "Узловые точки"), row++, 0);
    marks->addWidget(check(FlagNumbers, "FlagNumbers", "Номера точек"), row, 0);
    marks->addWidget(radio(FlagNumbersOut, "FlagNumbersOut", "снаружи"), row, 1);
    marks->addWidget(radio(FlagNumbersIn, "FlagNumbersIn", "внутри"), row++, 2);
    marks->addWidget(check(FlagLength, "FlagLength", "Расстояния"), row, 0);
    marks->addWidget(radio(FlagLengthPar, "FlagLengthPar", "параллельно"), row, 1);
    marks->addWidget(radio(FlagLengthPer, "FlagLengthPer", "горизонтально"), row++, 2);
    layout->addLayout(marks);
    // Radio buttons under one parent exclude each other by default in Qt. Without a group for each
    // pair, choosing "внутри" would clear the choice between "параллельно" and "горизонтально".
    for (const auto& pair :
         {std::pair{FlagNumbersOut, FlagNumbersIn}, std::pair{FlagLengthPar, FlagLengthPer}}) {
        auto* group = new QButtonGroup(this);
        group->addButton(pair.first);
        group->addButton(pair.second);
    }
    auto* buttons = new QHBoxLayout;
    SpeedButton1 = new QPushButton(QStringLiteral("Экспорт"), this);
    SpeedButton1->setObjectName(QStringLiteral("SpeedButton1"));
    SpeedButton2 = new QPushButton(QStringLiteral("Отменить"), this);
    SpeedButton2->setObjectName(QStringLiteral("SpeedButton2"));
    buttons->addWidget(SpeedButton1);
    buttons->addWidget(SpeedButton2);
    layout->addLayout(buttons);
    connect(SpeedButton1, &QPushButton::clicked, this, [this] { SpeedButton1Click(); });
    connect(SpeedButton2, &QPushButton::clicked, this, [this] { SpeedButton2Click(); });
    // The same starting values as the defaults in LoadOrSaveOptions, so that Options gives a
    // usable answer even before the first load.
    FlagNumbersOut->setChecked(true);
    FlagLengthPar->setChecked(true);
    EditScale->setText(QStringLiteral("10000"));
}

// The comparison keeps the shared pointer intact when some other instance of the window is
// destroyed.
TSetupDXF::~TSetupDXF() {
    if (SetupDXF == this)
        SetupDXF = nullptr;
}

void TSetupDXF::LoadOrSaveOptions(int mode) {
    IniFile& ini = Settings::File();
    // Each row pairs a control with the value taken when its key is absent. The key is the
    // control's caption, so captions must stay distinct, and rewording one drops the value stored
    // under the old wording.
    const struct {
        QAbstractButton* control;
        bool def;
    } flags[] = {{FlagExp, false},       {FlagLabel, false},     {FlagScale, false},  {FlagArea, false},
                 {FlagPerimetr, false},  {FlagArrow, false},     {FlagPoints, false}, {FlagNumbers, false},
                 {FlagNumbersOut, true}, {FlagNumbersIn, false}, {FlagLength, false}, {FlagLengthPar, true},
                 {FlagLengthPer, false}};
    const QString scaleKey = QStringLiteral("Значение масштаба");
    // Any mode other than 1 loads.
    if (mode == 1) {
        for (const auto& f : flags)
            ini.WriteBool(section(), f.control->text(), f.control->isChecked());
        ini.WriteString(section(), scaleKey, EditScale->text());
        return;
    }
    // Qt ignores unchecking the checked button of an exclusive group, so a pair changes over when
    // its other button gets checked. With "снаружи" stored false and "внутри" true, the first
    // stays on until the second is set. If both are stored true, the later one in the table wins.
    for (const auto& f : flags)
        f.control->setChecked(ini.ReadBool(section(), f.control->text(), f.def));
    // A pair read with neither chosen keeps its first.
    if (!FlagNumbersIn->isChecked())
        FlagNumbersOut->setChecked(true);
    if (!FlagLengthPer->isChecked())
        FlagLengthPar->setChecked(true);
    EditScale->setText(ini.ReadString(section(), scaleKey, QStringLiteral("10000")));
}

// Has to be called by the code that opens the window, as nothing here connects it to an event. It
// also overwrites edits left in the controls when the window was last dismissed by its close
// button.
void TSetupDXF::FormActivate() {
    LoadOrSaveOptions(0);
}

// Hint is set after the save, so an exception from the save leaves it empty and the caller does
// not go on to export.
void TSetupDXF::SpeedButton1Click() {
    LoadOrSaveOptions(1);
    Hint = QStringLiteral("Ok");
    accept();
}

// The window is kept for the next export, so the edits are replaced by the stored values here.
// Hint is left alone: the caller has cleared it before showing the window.
void TSetupDXF::SpeedButton2Click() {
    LoadOrSaveOptions(0);
    reject();
}

// One button of each radio pair is enough, since the pairs are exclusive: FlagNumbersIn false
// means numbers outside, FlagLengthPar false means horizontal lengths. The scale is passed on as
// the text typed, not parsed here.
Dxf::DxfOptions TSetupDXF::Options() const {
    Dxf::DxfOptions o;
    o.FlagExp = FlagExp->isChecked();
    o.FlagLabel = FlagLabel->isChecked();
    o.FlagScale = FlagScale->isChecked();
    o.EditScale = EditScale->text();
    o.FlagArea = FlagArea->isChecked();
    o.FlagPerimetr = FlagPerimetr->isChecked();
    o.FlagArrow = FlagArrow->isChecked();
    o.FlagPoints = FlagPoints->isChecked();
    o.FlagNumbers = FlagNumbers->isChecked();
    o.FlagNumbersIn = FlagNumbersIn->isChecked();
    o.FlagLength = FlagLength->isChecked();
    o.FlagLengthPar = FlagLengthPar->isChecked();
    return o;
}
