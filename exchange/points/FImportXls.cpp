/*
 * Builds the Excel import window and passes its file path and sheet name to
 * ExcelImport::ImportVertexSheet, which works on DM1. The menu commands go through Show, which
 * puts the kind into Hint, lets FormShow press the matching mode button and runs the one kept
 * window modally. A mode button or the import button then leads to importKind, the single place
 * where an import starts. KindEnabled lets kind 2 through; it greys the other kinds' buttons and
 * stops them again in importKind.
 */
#include "exchange/points/FImportXls.h"

#include "data/Data1.h"
#include "exchange/points/ExcelImport.h"
#include "platform/dialogs/CommandGuard.h"
#include "platform/dialogs/ModalRunnerUi.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QStatusBar>
#include <QVBoxLayout>
#include <algorithm>

using namespace Qt::StringLiterals;

namespace {
// A QPointer turns null when the window is destroyed, so the next instance() call makes a new
// window instead of returning a dangling pointer.
QPointer<TImportXls> g_window;

// The texts are UTF-8 literals, read back with fromUtf8; Button becomes the object name of the
// mode button.
struct Mode {
    const char* Button;
    const char* Caption;
    const char* Legend;
};
// By kind, 1 to 6.
const Mode kModes[6] = {
    {"SpeedButton5", "Создание новых участков в соответствии со списком",
     "{1 - Фамилия / 2 - Адрес проживания / 3 - Адрес участка / 4 - Часть участка / 5 - Дата / 6 - "
     "Сумма}"},
    {"SpeedButton6", "Импорт координат для текущего участка",
     "{1 - Номер точки / 2 - Литера / 3 - Координата X / 4 -  Координата Y / 5 -  Координата Z / 6 - "
     "Расстояние между точками}"},
    {"SpeedButton7", "Переименование участков и присвоение значений",
     "{1 - Фамилия / 2 - Адрес проживания / 3 - Новый адрес участка / 4 - Адрес искомого участка / 5 - "
     "Номер сертификата}"},
    {"SpeedButton2", "Импорт дополнительных данных для владельцев",
     "{1 - Адрес участка/ 2 - Индивидуальный номер/ 3 - Дата рождения/ 4 - Серия паспорта/ 5 - Номер "
     "паспорта/ 6 - Дата выдачи/ 7 - Кем выдан/ 8 - Номер бланка госакта/ 9 - Дата выдачи госакта}"},
    {"SpeedButton3", "Импорт дополнительных данных для участков",
     "{1 - Адрес участка/ 2 - Зарегистрировано книге записей №/ 3 - № регистрации/ 4 - Дата регистрации/ "
     "5 - \n№ сертификата/ 6 - Дата выдачи сертификата/ 7 - Дата заполнения РЗЗ/ 8 - Дата сверки РЗЗ/ 9 - "
     "\nДата приёмки на РЗЗ/ 10 - Дата регистрации РЗЗ/ 11 - Серия бланка регистрации/ 12 - Номер бланка}"},
    {"SpeedButton8", "Импорт адресов для участков и владельцев",
     "{1 - Адрес участка/ 2 - Код КУАТУ участка/ 3 - Тип проезда/ 4 - Наименование проезда/ 5 - Дом / "
     "\n6 - Корпус/ 7 - Квартира/ 8 - Код КУАТУ владельца/ 9 - Тип проезда/ 10 - Наименование проезда/ "
     "\n11 - Дом / 12 - Корпус/ 13 - Квартира}"},
};
// The constructor's pressed button and KindEnabled both rest on this number, but importKind calls
// the vertex import without looking at the kind again, so enabling another kind also needs a
// branch there.
constexpr int kVertexKind = 2;
} // namespace

TImportXls* TImportXls::instance() {
    if (!g_window)
        g_window = new TImportXls;
    return g_window;
}

// Hint has to be set before FormShow, which reads the kind from it. The window is kept between
// showings, so the file, sheet and check boxes of the last showing are still there.
void TImportXls::Show(int kind) {
    TImportXls* w = instance();
    w->Hint = QString::number(kind);
    w->FormShow();
    Modal::exec(w);
}

void TImportXls::N89Click() {
    Show(1);
}
void TImportXls::ImportParcelCoordinates() {
    Show(2);
}
void TImportXls::N149Click() {
    Show(3);
}
void TImportXls::N150Click() {
    Show(4);
}
void TImportXls::N152Click() {
    Show(5);
}
void TImportXls::N153Click() {
    Show(6);
}

bool TImportXls::KindEnabled(int kind) {
    return kind == kVertexKind;
}

TImportXls::TImportXls(QWidget* parent)
    : QDialog(parent), OpenDialog1(TFileDialog::Mode::Open, QStringLiteral("OpenDialog1")) {
    setObjectName(u"ImportXls"_s);
    setWindowTitle(u"Импорт из MS Excel"_s);
    setProperty("HelpContext", 19);
    auto* layout = new QVBoxLayout(this);

    auto* file = new QGridLayout;
    Label7 = new QLabel(u"Наименование файла *.Xls"_s, this);
    Label7->setObjectName(u"Label7"_s);
    Edit1 = new QLineEdit(this);
    Edit1->setObjectName(u"Edit1"_s);
    SpeedButton4 = new QPushButton(u"..."_s, this);
    SpeedButton4->setObjectName(u"SpeedButton4"_s);
    SpeedButton4->setToolTip(u"Выбор Xls файла"_s);
    Label8 = new QLabel(u"Наменование листа"_s, this);
    Label8->setObjectName(u"Label8"_s);
    Edit2 = new QLineEdit(u"Лист1"_s, this);
    Edit2->setObjectName(u"Edit2"_s);
    file->addWidget(Label7, 0, 0);
    file->addWidget(Edit1, 0, 1);
    file->addWidget(SpeedButton4, 0, 2);
    file->addWidget(Label8, 1, 0);
    file->addWidget(Edit2, 1, 1);
    layout->addLayout(file);

    auto* checks = new QHBoxLayout;
    CheckBox2 = new QCheckBox(u"Склонять фамилии"_s, this);
    CheckBox2->setObjectName(u"CheckBox2"_s);
    CheckBox2->setChecked(true);
    CheckBox3 = new QCheckBox(u"Сохранение фамилий без склонения"_s, this);
    CheckBox3->setObjectName(u"CheckBox3"_s);
    CheckBox1 = new QCheckBox(u"Проверка на совпадение по фамилии"_s, this);
    CheckBox1->setObjectName(u"CheckBox1"_s);
    for (QCheckBox* c : {CheckBox2, CheckBox3, CheckBox1})
        checks->addWidget(c);
    // The filter sees the focus events of these two boxes; the third box is independent of them
    // and is not watched.
    CheckBox2->installEventFilter(this);
    CheckBox3->installEventFilter(this);
    layout->addLayout(checks);

    auto* group = new QButtonGroup(this);
    group->setExclusive(true);
    // Kinds run from 1 and the arrays from 0, so kind 2 takes kModes[1] and ModeButtons[1]; the
    // group's button id is the kind itself.
    for (int k = 1; k <= 6; ++k) {
        const Mode& m = kModes[k - 1];
        auto* b = new QPushButton(QString::fromUtf8(m.Caption), this);
        b->setObjectName(QString::fromLatin1(m.Button));
        b->setCheckable(true);
        b->setAutoDefault(false);
        b->setEnabled(KindEnabled(k));
        group->addButton(b, k);
        ModeButtons[k - 1] = b;
        auto* legend = new QLabel(QString::fromUtf8(m.Legend), this);
        legend->setObjectName(QStringLiteral("Legend%1").arg(k));
        legend->setEnabled(KindEnabled(k));
        layout->addWidget(b);
        layout->addWidget(legend);
        // clicked comes from the user and not from setChecked, so pressing a button from code, as
        // the constructor and FormShow do, starts no import.
        connect(b, &QPushButton::clicked, this,
                [this, k] { CommandGuard::run([this, k] { ModeButtonClick(k); }); });
    }
    ModeButtons[kVertexKind - 1]->setChecked(true);

    ProgressBar1 = new QProgressBar(this);
    ProgressBar1->setObjectName(u"ProgressBar1"_s);
    // The range is fixed and not the sheet's row count; importKind caps its row numbers at the
    // same 1000.
    ProgressBar1->setRange(0, 1000);
    ProgressBar1->setValue(0);
    layout->addWidget(ProgressBar1);

    auto* buttons = new QHBoxLayout;
    SpeedButton1 = new QPushButton(u"Импортировать"_s, this);
    SpeedButton1->setObjectName(u"SpeedButton1"_s);
    SpeedButton9 = new QPushButton(u"Отменить"_s, this);
    SpeedButton9->setObjectName(u"SpeedButton9"_s);
    buttons->addStretch();
    for (QPushButton* b : {SpeedButton1, SpeedButton9}) {
        b->setAutoDefault(false);
        buttons->addWidget(b);
    }
    layout->addLayout(buttons);
    StatusBar1 = new QStatusBar(this);
    StatusBar1->setObjectName(u"StatusBar1"_s);
    StatusBar1->setSizeGripEnabled(false);
    StatusBar1->showMessage(u"Обязательно вводите кроме файла и наименование листа !  "_s);
    layout->addWidget(StatusBar1);
    layout->setSizeConstraint(QLayout::SetFixedSize);

    connect(SpeedButton4, &QPushButton::clicked, this,
            [this] { CommandGuard::run([this] { SpeedButton4Click(); }); });
    connect(SpeedButton1, &QPushButton::clicked, this,
            [this] { CommandGuard::run([this] { SpeedButton1Click(); }); });
    connect(SpeedButton9, &QPushButton::clicked, this, [this] { reject(); });

    OpenDialog1.DefaultExt = u"Xls"_s;
    OpenDialog1.Filter = u"Файлы *.Xls|*.Xls;*.Xlsx"_s;
    OpenDialog1.InitialDir = u"."_s;
}

bool TImportXls::eventFilter(QObject* watched, QEvent* event) {
    // Entering one of the two surname check boxes clears the other.
    if (event->type() == QEvent::FocusIn) {
        // Clearing happens on focus, before the entered box changes its own state, so both boxes
        // may end up unchecked.
        if (watched == CheckBox2)
            CheckBox3->setChecked(false);
        else if (watched == CheckBox3)
            CheckBox2->setChecked(false);
    }
    return QDialog::eventFilter(watched, event);
}

void TImportXls::FormShow() {
    // A Hint that is no number gives 0, and anything outside 1 to 6 leaves the pressed button as
    // it was. A disabled kind can be pressed here as well, which shows its mode without enabling
    // it.
    const int kind = Hint.toInt();
    if (kind >= 1 && kind <= 6)
        ModeButtons[kind - 1]->setChecked(true);
}

int TImportXls::PressedKind() const {
    for (int k = 1; k <= 6; ++k)
        if (ModeButtons[k - 1]->isChecked())
            return k;
    // Kind 0 fails KindEnabled, so importKind returns without importing.
    return 0;
}

void TImportXls::SpeedButton4Click() {
    ChooseFile();
}

void TImportXls::ChooseFile() {
    // A cancelled dialog leaves the path already in Edit1 untouched.
    if (OpenDialog1.Execute())
        Edit1->setText(OpenDialog1.FileName);
}

void TImportXls::ModeButtonClick(int kind) {
    if (!KindEnabled(kind))
        return;
    // Needed when the method is called from code; after a real click the button is already
    // checked. It emits no clicked, so the method does not start itself again.
    ModeButtons[kind - 1]->setChecked(true);
    importKind(kind);
}

void TImportXls::SpeedButton1Click() {
    // An exception from the import skips accept, so the window stays open with its file and sheet
    // for another try.
    importKind(PressedKind());
    accept();
}

void TImportXls::importKind(int kind) {
    // The dialog is offered for an empty box; if it is cancelled the path is still empty and the
    // test below ends the import.
    if (Edit1->text().isEmpty())
        ChooseFile();
    const QString path = Edit1->text().trimmed();
    const QString sheet = Edit2->text().trimmed();
    // Both names are tested after trimming, so a sheet name of blanks counts as missing. DM1 is
    // dereferenced below and must exist.
    if (path.isEmpty() || sheet.isEmpty() || !KindEnabled(kind) || !DM1)
        return;
    // Brings the bar back to zero on leaving the function, also when the import throws and the
    // last line is not reached.
    CommandGuard::Cleanup reset([this] { ProgressBar1->setValue(0); });
    ProgressBar1->setValue(0);
    // The bar shows the row number plus one: row 0 gives 1, row 249 gives 250, and from row 999 on
    // it stays at 1000.
    ExcelImport::ImportVertexSheet(*DM1, path, sheet,
                                   [this](int row) { ProgressBar1->setValue(std::min(row + 1, 1000)); });
    ProgressBar1->setValue(0);
}
