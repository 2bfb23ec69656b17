#pragma once
#include <QString>
#include <QStringList>
#include <span>

class IniFile;

// The user settings of the run: the values of the settings window, kept here
// so that every subsystem reads them through one accessor and sees a change at
// its next call. They live in "VLM.INI" of the program folder and, for six of
// them, in the registry. Until the first load they hold their defaults.
enum class SettingKind {
    Text,   // stored as typed
    Flag,   // check box, stored as a Boolean
    Choice, // radio group, stored as the item index
};

// One value per control of the settings window, named after the control.
enum class Setting : int {
    Edit1,
    Edit50,
    Edit2,
    Edit106,
    Edit51,
    Edit81,
    Edit5,
    Edit3,
    Edit15,
    Edit6,
    Edit17,
    Edit45,
    Edit46,
    Edit47,
    Edit48,
    Edit4,
    Edit7,
    Edit104,
    Edit105,
    RadioGroup15,
    rgFormBlankTerm,
    Edit32,
    RadioGroup7,
    Edit78,
    CBShowNord,
    cbHideLine,
    cbHideNumber,
    RadioGroup31,
    cbNewDataFormat,
    cbEditWmfForWord,
    RoundLength,
    edFileName,
    edNameMapFile,
    Edit30,
    Edit35,
    Edit36,
    Edit38,
    Edit86,
    Edit101,
    Edit102,
    Edit108,
    Edit60,
    RadioGroup19,
    cbAutoCreteNum,
    CBDuplexIKN,
    cbAutoSetIKN,
    CheckBox2,
    Edit85,
    CheckBox1,
    RadioGroup24,
    Edit103,
    CBIn4ToDos,
    cbIn4Separator,
    CheckBox3,
    CheckBox7,
    RadioGroup26,
    cbSeekControlPoint,
    CBAutoSizeArea,
    DBFontName,
    DBFontSize,
    DBFontSizeOther,
    DBFontSizeLen,
    DBFontSizeNum,
    DBFontSizeText,
    rgShowNumbers,
    edLineColor,
    edTextColor,
    edLineWidth,
    kdLineColor,
    kdLineWidth,
    mkLineColor,
    mkLineWidth,
    Edit89,
    Edit90,
    Edit111,
    Edit112,
    Edit113,
    Edit80,
    Edit99,
    cBoxAlliases,
    Edit68,
    Edit69,
    Edit65,
    Edit66,
    Edit67,
    Edit95,
    Edit96,
    Edit97,
    Edit92,
    Edit98,
    Edit93,
    Edit94,
    Edit70,
    Edit71,
    Edit72,
    Edit73,
    Edit18,
    RadioGroup4,
    RadioGroup13,
    RadioGroup16,
    Edit19,
    Edit40,
    edInfoWeb1,
    edInfoWeb2,
    edInfoWeb3,
    edInfoWeb4,
    edInfoWeb5,
    edInfoWeb6,
    edInfoMail1,
    edInfoName1,
    edInfoMail2,
    edInfoName2,
    edInfoMail3,
    edInfoName3,
    edInfoMail4,
    edInfoName4,
    edOblastCode,
    Count
};

struct SettingDef {
    Setting id;
    const char* control; // objectName of the settings window's control
    const char* page;    // the window page that shows it
    const char* section; // settings-file section and key
    const char* key;
    SettingKind kind;
    const char* def;      // text; "0"/"1" for flags; the item index for choices
    const char* items;    // choices: the items, separated by "|"
    const char* registry; // registry value under the product key that wins over the file, or null
    bool combo;           // shown in a drop-down list (font names and sizes, aliases)

    QString Control() const { return QString::fromUtf8(control); }
    QString Page() const { return QString::fromUtf8(page); }
    QString Section() const { return QString::fromUtf8(section); }
    QString Key() const { return QString::fromUtf8(key); }
    QString Default() const { return QString::fromUtf8(def); }
    QStringList Items() const;
    QString RegistryName() const { return registry ? QString::fromUtf8(registry) : QString(); }
};

namespace Settings {
std::span<const SettingDef> Definitions();
const SettingDef& Definition(Setting id);
// By control name ("Edit35"); null when there is none.
const SettingDef* FindDefinition(const QString& control);

QString Text(Setting id);
bool Flag(Setting id);
int Choice(Setting id); // -1 when no item is chosen
void SetText(Setting id, const QString& value);
void SetFlag(Setting id, bool value);
void SetChoice(Setting id, int index);

// The decimals setting of a precision class 1..8 (coordinates, parcel area
// m², other areas, parcel area ha, explication m², explication ha, thousands
// of ha, line lengths); Setting::Count for any other class.
Setting DecimalsSetting(int precisionClass);

// "VLM.INI" in the program folder; an existing file of that name in another
// letter case is taken (files carried over from case-blind systems).
QString FileName();
bool IsFileOpen();
// The open settings-file object through which windows keep their own
// sections; opened when nobody has opened it yet.
IniFile& File();

// Mode 0 opens a fresh settings-file object and loads every value; mode 2
// loads from the object already open; any other mode saves every value.
// Loading: a missing key gives its default; a registry-backed value is read
// from the registry with the file's value as the default. Saving: texts as
// they stand (the line-length decimals reduced to their digits), registry-
// backed values to the registry (to the file only when the registry cannot be
// written), then the login prompt switch.
void LoadOrSaveSettings(int mode);

// "Автоматический вход в программу": true when the registry's login prompt
// value is "0". Loaded and saved with the other values.
bool AutoLogin();
void SetAutoLogin(bool value);

// The server and login for the next start, written only when both are given.
// A password is never stored: a server text that carries one is refused
// (VlmError) and nothing is written.
void SaveConnection(const QString& server, const QString& login);

// Back to the defaults, settings file closed (end of a run, tests).
void Reset();
} // namespace Settings
