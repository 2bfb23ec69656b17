/*
 * Runs the dialog that gathers In4 files in a tree list, checks them and hands them to the
 * importer. The tree itself is the batch: Files() rebuilds the path list from its second column
 * for the check and the import alike, and results go back to the rows by index. Button clicks pass
 * through CommandGuard to the slot-like methods. Showing the window clears the list and opens the
 * file dialog; done() writes the options back before the window closes. One window is kept in the
 * global ImportIn4 between commands.
 */
#include "exchange/in4/FImportIn4.h"

#include "common/FGreed.h"
#include "common/GreedGauges.h"
#include "data/AccessRights.h"
#include "data/Data1.h"
#include "data/Data2.h"
#include "platform/VlmError.h"
#include "platform/dialogs/CommandGuard.h"
#include "platform/dialogs/ModalRunnerUi.h"
#include "platform/dialogs/Prompt.h"
#include "platform/system/IniFile.h"
#include "shell/Settings.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QFileDialog>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QTimer>
#include <QTreeWidget>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

// Filled by In41Click on first use and reset by the destructor, so the command never shows a
// deleted window.
TImportIn4* ImportIn4 = nullptr;

namespace {
constexpr int kHelpContext = 19;
// The full report travels with its row as item data in column 0: showResult writes it and
// sbViewClick reads it, so removing a row drops its report as well.
constexpr int kReportRole = Qt::UserRole + 1;

// These strings are stored names in the settings file, not captions. A reworded one would no
// longer find the value a user has saved, even where it resembles a checkbox text: the state key
// has no quotes around the last word, the caption does.
QString section() {
    return u"Формирование обменного файла кадастровой информации"_s;
}
QString markKey() {
    return u"Помечать земельные участки после импорта"_s;
}
QString stateKey() {
    return u"Менять в земельном участке состояние на активно"_s;
}
QString zoneKey() {
    return u"Код области для правила зоны"_s;
}

QPushButton* button(QWidget* parent, QLayout* layout, const char* name, const char* caption) {
    auto* b = new QPushButton(QString::fromUtf8(caption), parent);
    b->setObjectName(QString::fromLatin1(name));
    layout->addWidget(b);
    return b;
}

// Puts the caption in column 0 and the bold value in column 1 of the row. The caption label is
// returned and the value label comes back through valueLabel, which must not be null.
QLabel* label(QWidget* parent, QGridLayout* layout, int row, const char* name, const char* caption,
              const char* valueName, const char* value, QLabel** valueLabel) {
    auto* l = new QLabel(QString::fromUtf8(caption), parent);
    l->setObjectName(QString::fromLatin1(name));
    layout->addWidget(l, row, 0);
    auto* v = new QLabel(QString::fromUtf8(value), parent);
    v->setObjectName(QString::fromLatin1(valueName));
    v->setStyleSheet(QStringLiteral("font-weight: bold;"));
    layout->addWidget(v, row, 1);
    *valueLabel = v;
    return l;
}

// The progress window follows the gauges while the import runs.
class GaugesOnScreen {
public:
    // Points the gauges at the progress window for the lifetime of this object. A closed window
    // counts as a stop request only while the gauges are still marked visible.
    GaugesOnScreen() {
        GreedGauges& gauges = GreedGauges::instance();
        gauges.View = [](const GreedGauges::State& s) { TGreed::instance()->Follow(s, true); };
        // A wait for another workstation lets the window through, and
        // closing it (Esc included) ends the wait.
        gauges.Pump = [] { QCoreApplication::processEvents(); };
        m_closed = QObject::connect(TGreed::instance(), &QDialog::finished, TGreed::instance(), [] {
            if (GreedGauges::instance().state().Visible)
                GreedGauges::instance().RequestStop();
        });
    }
    // The signal is disconnected first, because closing the window below emits finished and must
    // not be taken for the user's stop. View is already null when the gauges close, so the window
    // is closed here directly.
    ~GaugesOnScreen() {
        QObject::disconnect(m_closed);
        GreedGauges::instance().Pump = nullptr;
        GreedGauges::instance().View = nullptr;
        GreedGauges::instance().Close();
        if (TGreed::instance()->isVisible())
            TGreed::instance()->close();
    }
    // A copy would disconnect and clear the callbacks while the first object still needs them.
    GaugesOnScreen(const GaugesOnScreen&) = delete;
    GaugesOnScreen& operator=(const GaugesOnScreen&) = delete;

private:
    QMetaObject::Connection m_closed;
};
} // namespace

TImportIn4::TImportIn4(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("ImportIn4"));
    setWindowTitle(u"Импорт обменных файлов в формате In4"_s);
    setProperty("HelpContext", kHelpContext);
    resize(800, 600);

    auto* layout = new QVBoxLayout(this);
    ListView = new QTreeWidget(this);
    ListView->setObjectName(QStringLiteral("ListView"));
    ListView->setRootIsDecorated(false);
    ListView->setSelectionMode(QAbstractItemView::ExtendedSelection);
    ListView->setSelectionBehavior(QAbstractItemView::SelectRows);
    ListView->setHeaderLabels(
        {u"№"_s, u"Файл In4"_s, u"Результат проверки"_s, u"Ошибок"_s, u"Система координат"_s});
    // The widths, the loop bound and the header labels must keep the same count of five. Files()
    // and showResult address the columns by these positions.
    const int widths[] = {30, 300, 120, 60, 120};
    for (int i = 0; i < 5; ++i)
        ListView->setColumnWidth(i, widths[i]);
    layout->addWidget(ListView, 1);

    auto* listButtons = new QHBoxLayout;
    sbOpen = button(this, listButtons, "sbOpen", "Добавить в список");
    sbValid = button(this, listButtons, "sbValid", "Проверка файлов");
    sbView = button(this, listButtons, "sbView", "Просмотр ошибок");
    sbDelete = button(this, listButtons, "sbDelete", "Удалить из списка");
    sbClear = button(this, listButtons, "sbClear", "Очистить список");
    layout->addLayout(listButtons);

    auto* counters = new QGridLayout;
    // The two result counters start as "00" and stay so until sbValidClick writes its totals.
    Label1 = label(this, counters, 0, "Label1", "Всего файлов:", "LabelFiles", "0", &LabelFiles);
    Label2 = label(this, counters, 1, "Label2", "Количество файлов без ошибок:", "LabelOk", "00", &LabelOk);
    Label3 =
        label(this, counters, 2, "Label3", "Количество файлов с ошибками:", "LabelError", "00", &LabelError);
    layout->addLayout(counters);

    cbObjectAutoMark = new QCheckBox(u"Помечать земельные участки после импорта"_s, this);
    cbObjectAutoMark->setObjectName(QStringLiteral("cbObjectAutoMark"));
    layout->addWidget(cbObjectAutoMark);
    cbObjectAutoEditStatus = new QCheckBox(u"Менять в земельном участке состояние на \"активно\""_s, this);
    cbObjectAutoEditStatus->setObjectName(QStringLiteral("cbObjectAutoEditStatus"));
    layout->addWidget(cbObjectAutoEditStatus);
    auto* zone = new QHBoxLayout;
    LabelZoneOblast = new QLabel(u"Код области для правила зоны:"_s, this);
    LabelZoneOblast->setObjectName(QStringLiteral("LabelZoneOblast"));
    EdZoneOblast = new QLineEdit(this);
    EdZoneOblast->setObjectName(QStringLiteral("EdZoneOblast"));
    // Up to two digits pass, so "5" and "50" are accepted and letters are refused while typing.
    // The pattern allows zero digits because an empty field is a meaningful value.
    EdZoneOblast->setMaxLength(2);
    EdZoneOblast->setValidator(
        new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]{0,2}")), EdZoneOblast));
    EdZoneOblast->setFixedWidth(40);
    LabelZoneOblast->setBuddy(EdZoneOblast);
    zone->addWidget(LabelZoneOblast);
    zone->addWidget(EdZoneOblast);
    zone->addStretch();
    layout->addLayout(zone);

    auto* runButtons = new QHBoxLayout;
    runButtons->addStretch();
    sbSave = button(this, runButtons, "sbSave", "Импорт");
    sbClose = button(this, runButtons, "sbClose", "Отменить");
    layout->addLayout(runButtons);

    OpenDialog = new QFileDialog(this, u"Добавить в список"_s);
    OpenDialog->setObjectName(QStringLiteral("OpenDialog"));
    // The name filter below relies on bracket patterns, which Qt's own dialog matches; a system
    // dialog may not.
    OpenDialog->setOption(QFileDialog::DontUseNativeDialog);
    OpenDialog->setFileMode(QFileDialog::ExistingFiles);
    OpenDialog->setAcceptMode(QFileDialog::AcceptOpen);
    // The suffix in any letter case.
    OpenDialog->setNameFilter(u"Обменные файлы (*.[iI][nN]4)"_s);
    OpenDialog->setDefaultSuffix(QStringLiteral("in4"));
    OpenDialog->setProperty("HelpContext", kHelpContext);

    // Turns a member function into a click handler that runs inside CommandGuard. The method
    // pointer is captured by value, since the handlers outlive this constructor.
    auto guarded = [this](void (TImportIn4::*f)()) {
        return [this, f] { CommandGuard::run([this, f] { (this->*f)(); }); };
    };
    connect(sbOpen, &QPushButton::clicked, this, guarded(&TImportIn4::sbOpenClick));
    connect(sbValid, &QPushButton::clicked, this, guarded(&TImportIn4::sbValidClick));
    connect(sbView, &QPushButton::clicked, this, guarded(&TImportIn4::sbViewClick));
    connect(sbDelete, &QPushButton::clicked, this, guarded(&TImportIn4::sbDeleteClick));
    connect(sbClear, &QPushButton::clicked, this, guarded(&TImportIn4::sbClearClick));
    connect(sbSave, &QPushButton::clicked, this, guarded(&TImportIn4::sbSaveClick));
    connect(sbClose, &QPushButton::clicked, this, guarded(&TImportIn4::sbCloseClick));
}

// Only the window that the global points at clears it, so destroying another instance leaves the
// shared one in place.
TImportIn4::~TImportIn4() {
    if (ImportIn4 == this)
        ImportIn4 = nullptr;
}

// A kept window starts over when it is shown again, because FormShow is queued from here. The
// timer has this window as its context and does nothing once the window is destroyed.
void TImportIn4::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // The file dialog opens once the window is on the screen.
    QTimer::singleShot(0, this, [this] { CommandGuard::run([this] { FormShow(); }); });
}

// The call to sbOpenClick returns only when the file dialog is closed, cancelled or not, and the
// options are read after that. Keys absent from the settings give two cleared checkboxes and an
// empty zone code.
void TImportIn4::FormShow() {
    sbClearClick();
    sbOpenClick();
    IniFile& ini = Settings::File();
    cbObjectAutoMark->setChecked(ini.ReadBool(section(), markKey(), false));
    cbObjectAutoEditStatus->setChecked(ini.ReadBool(section(), stateKey(), false));
    EdZoneOblast->setText(ini.ReadString(section(), zoneKey(), QString()).trimmed());
}

void TImportIn4::FormClose() {
    IniFile& ini = Settings::File();
    ini.WriteBool(section(), markKey(), cbObjectAutoMark->isChecked());
    ini.WriteBool(section(), stateKey(), cbObjectAutoEditStatus->isChecked());
    ini.WriteString(section(), zoneKey(), EdZoneOblast->text().trimmed());
}

// QDialog::accept and QDialog::reject both end here, so the options are saved after an import and
// after a cancel alike, while the controls still hold them.
void TImportIn4::done(int result) {
    CommandGuard::run([this] { FormClose(); });
    QDialog::done(result);
}

void TImportIn4::appendFile(const QString& path) {
    // The constructor adds the item to the tree at once, so the count below already includes it:
    // the first file gets number 1.
    auto* item = new QTreeWidgetItem(ListView);
    item->setText(0, QString::number(ListView->topLevelItemCount()));
    item->setText(1, path);
}

// Closes the gap a removed row leaves: after the second of three rows goes, the row numbered 3
// becomes 2.
void TImportIn4::renumber() {
    for (int i = 0; i < ListView->topLevelItemCount(); ++i)
        ListView->topLevelItem(i)->setText(0, QString::number(i + 1));
    LabelFiles->setText(QString::number(ListView->topLevelItemCount()));
}

QStringList TImportIn4::Files() const {
    QStringList files;
    for (int i = 0; i < ListView->topLevelItemCount(); ++i)
        files.append(ListView->topLevelItem(i)->text(1));
    return files;
}

// New files are added after the listed ones. Paths are not compared, so a file chosen twice gets
// two rows.
void TImportIn4::sbOpenClick() {
    OpenDialog->selectFile(QString());
    if (Modal::exec(OpenDialog) != QDialog::Accepted)
        return;
    const QStringList chosen = OpenDialog->selectedFiles();
    for (const QString& path : chosen)
        appendFile(path);
    if (!chosen.isEmpty())
        LabelFiles->setText(QString::number(ListView->topLevelItemCount()));
}

// Removes one row a click, the topmost selected one. Deleting the item takes it out of the tree;
// with nothing selected the pointer is null and the delete does nothing.
void TImportIn4::sbDeleteClick() {
    QTreeWidgetItem* first = nullptr;
    for (int i = 0; i < ListView->topLevelItemCount() && !first; ++i)
        if (ListView->topLevelItem(i)->isSelected())
            first = ListView->topLevelItem(i);
    delete first;
    renumber();
}

void TImportIn4::sbClearClick() {
    ListView->clear();
    LabelFiles->setText(QStringLiteral("0"));
}

void TImportIn4::sbCloseClick() {
    reject();
}

// The row is the file's index in Files(), so the list must not change between that call and this
// one. An index past the end is ignored.
void TImportIn4::showResult(int row, const In4::FileResult& r) {
    QTreeWidgetItem* item = ListView->topLevelItem(row);
    if (!item)
        return;
    item->setText(2, r.Summary());
    item->setText(3, QString::number(r.ErrorCount()));
    item->setText(4, r.CoordSystem);
    item->setData(0, kReportRole, r.Report());
}

// Tests the files without storing anything, which is why the importer gets default options here.
// Each file counts once, as good with zero errors and as failed otherwise.
void TImportIn4::sbValidClick() {
    if (!DM1 || !DM2)
        return;
    In4::Importer importer(*DM1, *DM2, {});
    int ok = 0, failed = 0;
    const QStringList files = Files();
    for (int i = 0; i < files.size(); ++i) {
        const In4::FileResult r = importer.Check(files[i]);
        showResult(i, r);
        (r.ErrorCount() == 0 ? ok : failed)++;
    }
    LabelOk->setText(QString::number(ok));
    LabelError->setText(QString::number(failed));
}

void TImportIn4::sbViewClick() {
    QTreeWidgetItem* item = ListView->currentItem();
    // The current row can be unselected, for instance after a Ctrl+click on it. The first selected
    // row is then used, and with none nothing is shown.
    if (!item || !item->isSelected()) {
        const QList<QTreeWidgetItem*> selected = ListView->selectedItems();
        item = selected.isEmpty() ? nullptr : selected.first();
    }
    if (!item)
        return;
    const QString report = item->data(0, kReportRole).toString();
    Prompt::information(report.isEmpty() ? u"Ошибок не найдено"_s : report);
}

// With an empty list or without the data modules there is nothing to import, and the button simply
// closes the window.
void TImportIn4::sbSaveClick() {
    const QStringList files = Files();
    if (files.isEmpty() || !DM1 || !DM2) {
        accept();
        return;
    }
    In4::ImportOptions options;
    options.AutoMark = cbObjectAutoMark->isChecked();
    options.AutoEditStatus = cbObjectAutoEditStatus->isChecked();
    // The import reads the zone rule's code from the settings.
    Settings::File().WriteString(section(), zoneKey(), EdZoneOblast->text().trimmed());
    QList<In4::FileResult> results;
    {
        // Lives in a block of its own so that the progress window is gone before the summary is
        // shown, also when the import throws.
        GaugesOnScreen onScreen;
        results = In4::ImportFiles(*DM1, *DM2, files, options, GreedGauges::instance());
    }
    // A failed file, or values cut or left out, keep the list on the screen
    // with its results ("Просмотр ошибок" shows them).
    bool keep = false;
    // The run goes in list order and ends at a failed file, so results may be shorter than the
    // list but each index still matches its row. Rows after the failed one keep what they showed
    // before.
    for (int i = 0; i < results.size(); ++i) {
        showResult(i, results[i]);
        keep = keep || results[i].ErrorCount() > 0;
    }
    Prompt::information(In4::RunSummary(results, int(files.size())));
    if (!keep)
        accept();
}

// A missing data module is answered like a missing right. The window is made without a parent and
// lives on after the modal run, for the next command.
void TImportIn4::In41Click() {
    if (!DM1 || !DM1->HasRight(AccessRights::ImportMenu))
        throw VlmError(u"Нет прав на импорт данных"_s);
    if (!ImportIn4)
        ImportIn4 = new TImportIn4;
    Modal::exec(ImportIn4);
}
