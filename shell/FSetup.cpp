/*
 * Generates the settings dialog from Settings::Definitions(), with one control per definition kept
 * in m_controls under the setting's id. Values travel as text: storeToControls copies them from
 * Settings into the controls and controlsToStore copies them back, while LoadOrSaveSettings
 * combines either copy with the matching Settings call. Execute refreshes everything through
 * FormActivate before showing the dialog. The file, font and colour buttons change only the
 * controls, so their choices reach Settings when SpeedButton1Click saves.
 */
#include "shell/FSetup.h"

#include "common/VlmFunctions.h"
#include "platform/dialogs/CommandGuard.h"
#include "platform/dialogs/ModalRunnerUi.h"
#include "shell/ShellLinks.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QColorDialog>
#include <QComboBox>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QFontDatabase>
#include <QFontDialog>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QTabWidget>
#include <QVBoxLayout>

TFormSetup* FormSetup = nullptr;

namespace {
// The titles double as lookup keys: build finds a page's layout by this text, so each definition's
// Page() has to match one of them exactly. The login box looks up "Прочее" the same way.
const char* const kPages[] = {"Реквизиты", "Отчётные формы", "Путь к служебным файлам",
                              "Расчёты",   "Рисунок",        "Прочее"};

// Ties a browse button to the setting it fills. build searches the table by target to decide which
// edits get a button, and the click handler searches it by button name.
struct FileButton {
    const char* button;
    Setting target;
    const char* filter; // pairs "description|mask|..."
    const char* ext;
    bool fromTemplates; // a bare file name lies in the templates folder
};

const FileButton kFileButtons[] = {
    {"SpeedButton2", Setting::Edit65, "Архиваторы (*.exe)|*.exe", "*.exe", false},
    {"SpeedButton4", Setting::Edit95, "Архиваторы (*.exe)|*.exe", "*.exe", false},
    {"SpeedButton5", Setting::Edit92, "Архиваторы (*.exe)|*.exe", "*.exe", false},
    {"SpeedButton6", Setting::Edit98, "Архиваторы (*.exe)|*.exe", "*.exe", false},
    {"SpeedButton9", Setting::Edit111, "Шаблоны в формате MS Excel (*.xls)|*.xls", "XLS", true},
    {"SpeedButton10", Setting::Edit112, "Шаблоны в формате MS Excel (*.xls)|*.xls", "XLS", true},
    {"SpeedButton11", Setting::Edit113, "Шаблоны в формате MS Excel (*.xls)|*.xls", "XLS", true},
    {"SpeedButton12", Setting::edFileName,
     "Наименование базы данных слияния (*.db;*.dbf)|*.db;*.dbf|Базы данных Paradox (*.db)|*.db|Базы данных "
     "dBase "
     "(*.dbf)|*.dbf",
     "*.db;*.dbf", true},
};

// Same double lookup as FileButton, by target in build and by name in ColorButtonClick.
struct ColorButton {
    const char* button;
    Setting target;
};
const ColorButton kColorButtons[] = {
    {"SpeedButton13", Setting::edTextColor},
    {"SpeedButton14", Setting::edLineColor},
    {"SpeedButton15", Setting::kdLineColor},
    {"SpeedButton16", Setting::mkLineColor},
};

const QStringList kFontSizes = {"6", "7", "8", "9", "10", "11", "12", "14", "16", "18", "20", "24"};

// "Описание (*.a;*.b)|*.a;*.b|..." in the form the Qt dialog takes.
QStringList nameFilters(const QString& filter) {
    // For example, "Архиваторы (*.exe)|*.exe" becomes "Архиваторы (*.exe)", and a mask of
    // "*.db;*.dbf" ends up as "(*.db *.dbf)", since Qt separates masks with spaces.
    QStringList r;
    const QStringList parts = filter.split(QLatin1Char('|'));
    // Steps over whole pairs; a last description without a mask is dropped.
    for (int i = 0; i + 1 < parts.size(); i += 2) {
        QString desc = parts[i].trimmed();
        const int paren = desc.lastIndexOf(QLatin1Char('('));
        // A closing bracketed part is cut from the description because the mask is appended in
        // brackets below and would otherwise appear twice.
        if (paren > 0 && desc.endsWith(QLatin1Char(')')))
            desc = desc.left(paren).trimmed();
        QString mask = parts[i + 1];
        mask.replace(QLatin1Char(';'), QLatin1Char(' '));
        r << desc + QStringLiteral(" (") + mask + QLatin1Char(')');
    }
    return r;
}

QPushButton* smallButton(const QString& name, const QString& text, QWidget* parent) {
    auto* b = new QPushButton(text, parent);
    b->setObjectName(name);
    b->setFixedWidth(28);
    return b;
}

// Windows colour values (0x00BBGGRR) in the colour controls.
QColor colorFromNumber(qint32 v) {
    // Red sits in the lowest byte, the reverse of the usual RRGGBB order: 255 is pure red and
    // 16711680 (0xFF0000) pure blue. Bits above the 24th are ignored.
    return QColor(v & 0xFF, (v >> 8) & 0xFF, (v >> 16) & 0xFF);
}
// The inverse of colorFromNumber. Red 10, green 20, blue 30 gives 10 + 5120 + 1966080 = 1971210.
qint32 numberFromColor(const QColor& c) {
    return c.red() | (c.green() << 8) | (c.blue() << 16);
}
} // namespace

SetupRadioGroup::SetupRadioGroup(const QString& caption, const QStringList& items, QWidget* parent)
    : QGroupBox(caption, parent), m_group(new QButtonGroup(this)) {
    auto* l = new QHBoxLayout(this);
    for (int i = 0; i < items.size(); ++i) {
        auto* b = new QRadioButton(items[i], this);
        // The button id is the item's position, which lets ItemIndex return checkedId directly and
        // SetItemIndex find a button by index.
        m_group->addButton(b, i);
        l->addWidget(b);
    }
    l->addStretch();
}

int SetupRadioGroup::ItemIndex() const {
    // Gives -1 when no button is checked.
    return m_group->checkedId();
}
int SetupRadioGroup::Count() const {
    return int(m_group->buttons().size());
}

void SetupRadioGroup::SetItemIndex(int index) {
    if (QAbstractButton* b = m_group->button(index)) {
        b->setChecked(true);
        return;
    }
    // No item: the group is cleared.
    m_group->setExclusive(false);
    // An exclusive group does not let its checked button be unchecked, so exclusivity is lifted
    // for this loop and restored afterwards.
    for (QAbstractButton* b : m_group->buttons())
        b->setChecked(false);
    m_group->setExclusive(true);
}

TFormSetup::TFormSetup(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("FormSetup"));
    setWindowTitle(QStringLiteral("Установки системы"));
    build();
    storeToControls();
    // Lets other code open the settings through ShellLinks without knowing this class. The lambda
    // holds this, so the destructor has to clear the hook.
    ShellLinks::services().ShowSettings = [this] { Execute(); };
}

TFormSetup::~TFormSetup() {
    ShellLinks::services().ShowSettings = nullptr;
    if (FormSetup == this)
        FormSetup = nullptr;
}

void TFormSetup::build() {
    resize(780, 580);
    auto* main = new QVBoxLayout(this);
    PageControl1 = new QTabWidget(this);
    PageControl1->setObjectName(QStringLiteral("PageControl1"));
    main->addWidget(PageControl1);

    QHash<QString, QVBoxLayout*> pageLayouts;
    for (const char* p : kPages) {
        auto* scroll = new QScrollArea(PageControl1);
        scroll->setWidgetResizable(true);
        auto* body = new QWidget(scroll);
        auto* v = new QVBoxLayout(body);
        scroll->setWidget(body);
        PageControl1->addTab(scroll, QString::fromUtf8(p));
        pageLayouts.insert(QString::fromUtf8(p), v);
    }

    // One frame per settings-file section on each page, in the file's order.
    QHash<QString, QFormLayout*> groups;
    // Returns the form for a definition's section, creating its frame on first use, which is why
    // frames follow the order of the definitions. The key joins page and section, so equal section
    // names on two pages get separate frames.
    auto formFor = [&](const SettingDef& d) {
        const QString id = d.Page() + QLatin1Char('\n') + d.Section();
        if (QFormLayout* f = groups.value(id))
            return f;
        QVBoxLayout* page = pageLayouts.value(d.Page());
        auto* box = new QGroupBox(d.Section(), page->parentWidget());
        auto* form = new QFormLayout(box);
        form->setFieldGrowthPolicy(QFormLayout::AllNonFixedFieldsGrow);
        page->addWidget(box);
        groups.insert(id, form);
        return form;
    };

    for (const SettingDef& d : Settings::Definitions()) {
        QFormLayout* form = formFor(d);
        QWidget* parentBox = form->parentWidget();
        QWidget* control = nullptr;
        // Each case must set control, which is used right after the switch. A new SettingKind
        // needs a case here as well as in controlsToStore.
        switch (d.kind) {
        case SettingKind::Flag: {
            auto* cb = new QCheckBox(d.Key(), parentBox);
            form->addRow(cb);
            control = cb;
            break;
        }
        case SettingKind::Choice: {
            auto* rg = new SetupRadioGroup(d.Key(), d.Items(), parentBox);
            form->addRow(rg);
            control = rg;
            break;
        }
        case SettingKind::Text: {
            QWidget* field = nullptr;
            if (d.combo) {
                auto* combo = new QComboBox(parentBox);
                combo->setEditable(true);
                // Typed text stays the combo's current value, but pressing Enter does not add it
                // to the list.
                combo->setInsertPolicy(QComboBox::NoInsert);
                // The font name offers the installed families and the other combos offer sizes.
                // cBoxAlliases stays empty here because FormActivate fills its list at each
                // showing.
                if (d.id == Setting::DBFontName)
                    combo->addItems(QFontDatabase::families());
                else if (d.id != Setting::cBoxAlliases)
                    combo->addItems(kFontSizes);
                field = combo;
            } else {
                field = new QLineEdit(parentBox);
            }
            control = field;
            // File, colour and font buttons beside their edits.
            enum class Button { None, File, Color, Font } kind = Button::None;
            QString buttonName;
            // At most one kind of button applies; a setting found in neither table that is not
            // DBFontName gets a plain row.
            for (const FileButton& b : kFileButtons)
                if (b.target == d.id)
                    buttonName = QString::fromLatin1(b.button), kind = Button::File;
            for (const ColorButton& b : kColorButtons)
                if (b.target == d.id)
                    buttonName = QString::fromLatin1(b.button), kind = Button::Color;
            if (d.id == Setting::DBFontName)
                buttonName = QStringLiteral("SpeedButton7"), kind = Button::Font;
            if (kind == Button::None) {
                form->addRow(d.Key(), field);
            } else {
                auto* row = new QHBoxLayout;
                row->addWidget(field, 1);
                QPushButton* b = smallButton(
                    buttonName, kind == Button::Font ? QStringLiteral("A") : QStringLiteral("..."),
                    parentBox);
                row->addWidget(b);
                form->addRow(d.Key(), row);
                // kind and buttonName are locals of this pass of the loop, so they are captured by
                // value to outlive it. The inner lambda may use references because the guard runs
                // it before the click handler returns.
                connect(b, &QPushButton::clicked, this, [this, kind, buttonName] {
                    CommandGuard::run([&] {
                        if (kind == Button::Font)
                            SpeedButton7Click();
                        else if (kind == Button::Color)
                            ColorButtonClick(buttonName);
                        else
                            FileButtonClick(buttonName);
                    });
                });
            }
            break;
        }
        }
        control->setObjectName(d.Control());
        // This entry is what Control, and with it all reading and writing of values, relies on.
        m_controls[size_t(d.id)] = control;
    }

    // Login of the next start.
    QVBoxLayout* other = pageLayouts.value(QStringLiteral("Прочее"));
    auto* loginBox = new QGroupBox(QStringLiteral("Вход в программу"), other->parentWidget());
    auto* loginForm = new QFormLayout(loginBox);
    cbAutoLogin = new QCheckBox(QStringLiteral("Автоматический вход в программу"), loginBox);
    cbAutoLogin->setObjectName(QStringLiteral("cbAutoLogin"));
    edLogin = new QLineEdit(loginBox);
    edLogin->setObjectName(QStringLiteral("edLogin"));
    edPassword = new QLineEdit(loginBox);
    edPassword->setObjectName(QStringLiteral("edPassword"));
    edPassword->setEchoMode(QLineEdit::Password);
    edServer = new QLineEdit(loginBox);
    edServer->setObjectName(QStringLiteral("edServer"));
    loginForm->addRow(cbAutoLogin);
    loginForm->addRow(QStringLiteral("Имя"), edLogin);
    loginForm->addRow(QStringLiteral("Пароль"), edPassword);
    loginForm->addRow(QStringLiteral("Сервер"), edServer);
    other->addWidget(loginBox);
    // The stretch goes in after the last frame, the login box included, so that it takes the spare
    // height and keeps the frames at the top.
    for (QVBoxLayout* v : std::as_const(pageLayouts))
        v->addStretch();

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    SpeedButton1 = new QPushButton(QStringLiteral("Сохранить "), this);
    SpeedButton1->setObjectName(QStringLiteral("SpeedButton1"));
    SpeedButton3 = new QPushButton(QStringLiteral("Отменить"), this);
    SpeedButton3->setObjectName(QStringLiteral("SpeedButton3"));
    buttons->addWidget(SpeedButton1);
    buttons->addWidget(SpeedButton3);
    main->addLayout(buttons);
    connect(SpeedButton1, &QPushButton::clicked, this,
            [this] { CommandGuard::run([this] { SpeedButton1Click(); }); });
    connect(SpeedButton3, &QPushButton::clicked, this,
            [this] { CommandGuard::run([this] { SpeedButton3Click(); }); });
}

QWidget* TFormSetup::Control(Setting id) const {
    return m_controls[size_t(id)];
}

// Reduces each kind of control to text: a check box gives "1" or "0", a radio group its item
// index, or "-1" with nothing checked. SetControlText reads the same forms.
QString TFormSetup::ControlText(Setting id) const {
    QWidget* w = Control(id);
    if (auto* e = qobject_cast<QLineEdit*>(w))
        return e->text();
    if (auto* c = qobject_cast<QComboBox*>(w))
        return c->currentText();
    if (auto* b = qobject_cast<QCheckBox*>(w))
        return b->isChecked() ? QStringLiteral("1") : QStringLiteral("0");
    if (auto* r = qobject_cast<SetupRadioGroup*>(w))
        return QString::number(r->ItemIndex());
    return QString();
}

void TFormSetup::SetControlText(Setting id, const QString& text) {
    QWidget* w = Control(id);
    if (auto* e = qobject_cast<QLineEdit*>(w)) {
        e->setText(text);
        // A long path would otherwise scroll to its end; this shows its beginning.
        e->setCursorPosition(0);
    } else if (auto* c = qobject_cast<QComboBox*>(w)) {
        // The combos are editable, so a value outside the list is kept as typed text.
        c->setCurrentText(text);
    } else if (auto* b = qobject_cast<QCheckBox*>(w)) {
        // Any text other than "1" clears the box.
        b->setChecked(text == QLatin1String("1"));
    } else if (auto* r = qobject_cast<SetupRadioGroup*>(w)) {
        // Text that is not a number converts to 0 and selects the first item, while an index
        // without a button, such as -1, clears the group.
        r->SetItemIndex(text.toInt());
    }
}

void TFormSetup::storeToControls() {
    for (const SettingDef& d : Settings::Definitions())
        SetControlText(d.id, Settings::Text(d.id));
    cbAutoLogin->setChecked(Settings::AutoLogin());
}

// Converts the text back by kind, since Settings has a separate setter for text, flags and
// choices. Automatic login is not among the definitions and is copied on its own.
void TFormSetup::controlsToStore() {
    for (const SettingDef& d : Settings::Definitions()) {
        switch (d.kind) {
        case SettingKind::Text:
            Settings::SetText(d.id, ControlText(d.id));
            break;
        case SettingKind::Flag:
            Settings::SetFlag(d.id, ControlText(d.id) == QLatin1String("1"));
            break;
        case SettingKind::Choice:
            Settings::SetChoice(d.id, ControlText(d.id).toInt());
            break;
        }
    }
    Settings::SetAutoLogin(cbAutoLogin->isChecked());
}

// Modes 0 and 2 call Settings first and then refresh the controls, discarding unsaved edits. Any
// other mode goes the opposite way, and FormSetup saves with 1.
void TFormSetup::LoadOrSaveSettings(int mode) {
    if (mode == 0 || mode == 2) {
        Settings::LoadOrSaveSettings(mode);
        storeToControls();
        return;
    }
    // The controls have to be copied first, or the call below would work with the values from
    // before the edits.
    controlsToStore();
    Settings::LoadOrSaveSettings(mode);
    // Server and login serve the next start; the password is never stored.
    Settings::SaveConnection(edServer->text(), edLogin->text());
    edPassword->clear();
}

void TFormSetup::FormActivate() {
    LoadOrSaveSettings(0);
    // Relies on cBoxAlliases being defined as a text setting with a combo; any other control makes
    // this cast null.
    auto* aliases = qobject_cast<QComboBox*>(Control(Setting::cBoxAlliases));
    // clear() also empties the edit field, so the loaded value is set aside and put back once the
    // list is filled, even if the list does not contain it.
    const QString text = aliases->currentText();
    aliases->clear();
    // A registered service supplies the alias names; without one they come from VlmFunctions.
    if (const auto& names = ShellLinks::services().StandardAliases) {
        aliases->addItems(names());
    } else {
        QStringList local;
        VlmFunctions::GetStandardAliases(local);
        aliases->addItems(local);
    }
    aliases->setCurrentText(text);
}

int TFormSetup::Execute() {
    // When the guard reports false, the dialog is not shown and the caller gets the same result as
    // for a cancel.
    if (!CommandGuard::run([this] { FormActivate(); }))
        return QDialog::Rejected;
    return Modal::exec(this);
}

void TFormSetup::SpeedButton1Click() {
    // Saving comes before ApplyNumberFormats so that the hook runs with the new values. accept()
    // is last, so an exception from either step leaves the dialog open with the edits in place.
    LoadOrSaveSettings(1);
    if (const auto& apply = ShellLinks::services().ApplyNumberFormats)
        apply();
    accept();
}

void TFormSetup::SpeedButton3Click() {
    // Mode 2 puts the stored values back into the controls. Closing with Escape goes to QDialog's
    // own reject and skips this, but the next Execute reloads with mode 0.
    LoadOrSaveSettings(2);
    reject();
}

// Works out the path the file dialog starts from. A value containing a slash of either kind is
// used as it stands; a bare name is placed in the Edit99 folder if the table entry asks for it. An
// unknown button gives an empty string.
QString TFormSetup::FileButtonInitialName(const QString& button) const {
    const FileButton* fb = nullptr;
    for (const FileButton& b : kFileButtons)
        if (button == QLatin1String(b.button))
            fb = &b;
    if (!fb)
        return QString();
    QString initial = ControlText(fb->target);
    if (fb->fromTemplates && !initial.contains(QLatin1Char('\\')) && !initial.contains(QLatin1Char('/'))) {
        const QString folder = ControlText(Setting::Edit99);
        // A backslash marks a Windows-style folder, which is joined with a backslash; other
        // folders go through QDir, so "forms" and "a.xls" give "forms/a.xls". With no folder the
        // bare name remains.
        if (folder.contains(QLatin1Char('\\'))) {
            initial = folder + QLatin1Char('\\') + initial;
            // A folder that already ends in a backslash produces a double one: "C:\T\" and "a.xls"
            // first give "C:\T\\a.xls", then "C:\T\a.xls".
            const int doubled = initial.indexOf(QLatin1String("\\\\"));
            if (doubled >= 0)
                initial.remove(doubled, 1);
        } else if (!folder.isEmpty()) {
            initial = QDir(folder).filePath(initial);
        }
    }
    return initial;
}

void TFormSetup::FileButtonClick(const QString& button) {
    const FileButton* fb = nullptr;
    for (const FileButton& b : kFileButtons)
        if (button == QLatin1String(b.button))
            fb = &b;
    if (!fb)
        return;
    const QString initial = FileButtonInitialName(button);
    QFileDialog dialog(this);
    dialog.setObjectName(QStringLiteral("OpenDialog1"));
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setFileMode(QFileDialog::ExistingFile);
    dialog.setNameFilters(nameFilters(QString::fromUtf8(fb->filter)));
    QString ext = QString::fromLatin1(fb->ext);
    // Takes the first mask and strips it to a bare suffix: "*.db;*.dbf" gives "db" and "XLS" gives
    // "xls".
    ext = ext.section(QLatin1Char(';'), 0, 0).remove(QLatin1String("*.")).toLower();
    dialog.setDefaultSuffix(ext);
    // QFileInfo splits on backslashes only on Windows, so they are turned into forward slashes
    // first.
    const QString native = QString(initial).replace(QLatin1Char('\\'), QLatin1Char('/'));
    if (!native.isEmpty()) {
        const QFileInfo fi(native);
        // If the folder does not exist, the dialog keeps its own starting folder but still
        // receives the file name.
        if (fi.dir().exists())
            dialog.setDirectory(fi.dir());
        dialog.selectFile(fi.fileName());
    }
    // Cancelling leaves the field as it was.
    if (Modal::exec(&dialog) != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return;
    SetControlText(fb->target, QFileInfo(dialog.selectedFiles().first()).absoluteFilePath());
}

void TFormSetup::SpeedButton7Click() {
    QFont font(ControlText(Setting::DBFontName));
    const int size = VlmFunctions::StrToIntLenient(ControlText(Setting::DBFontSize));
    // QFont accepts only point sizes above zero, so for anything else the default size stays.
    if (size > 0)
        font.setPointSize(size);
    QFontDialog dialog(font, this);
    dialog.setObjectName(QStringLiteral("FontDialog1"));
    if (Modal::exec(&dialog) != QDialog::Accepted)
        return;
    const QFont chosen = dialog.currentFont();
    // One choice fills two settings, the family and the size, each in its own control.
    SetControlText(Setting::DBFontName, chosen.family());
    SetControlText(Setting::DBFontSize, QString::number(chosen.pointSize()));
}

void TFormSetup::ColorButtonClick(const QString& button) {
    const ColorButton* cb = nullptr;
    for (const ColorButton& b : kColorButtons)
        if (button == QLatin1String(b.button))
            cb = &b;
    if (!cb)
        return;
    const QString text = ControlText(cb->target);
    // With no colour set the dialog starts at black; otherwise the text is read as a number in the
    // colorFromNumber layout.
    const QColor start =
        text.isEmpty() ? QColor(Qt::black) : colorFromNumber(VlmFunctions::StrToIntLenient(text));
    QColorDialog dialog(start, this);
    dialog.setObjectName(QStringLiteral("ColorDialog1"));
    if (Modal::exec(&dialog) != QDialog::Accepted)
        return;
    // Written as a decimal number, so choosing pure red puts "255" in the field.
    SetControlText(cb->target, QString::number(numberFromColor(dialog.currentColor())));
}
