/*
 * Builds the coordinate import window and carries point text from files or from the database into
 * a memo, through edits there, and on into storage. The work is done on Pane; the memo, the fields
 * and the menu checks are what the user sees of it. Commands therefore copy the controls into
 * Pane, change Pane and copy it back. A save runs inside RunStoring, which keeps m_running set so
 * that menu commands are ignored and closing asks the save to stop. One shared window, made on
 * demand, serves the static entry points.
 */
#include "exchange/points/FImpPrism.h"

#include "common/GreedGauges.h"
#include "data/AccessRights.h"
#include "data/Data1.h"
#include "data/Data2.h"
#include "exchange/points/PointFiles.h"
#include "geometry/GeometryDb.h"
#include "platform/VlmError.h"
#include "platform/dialogs/CommandGuard.h"
#include "platform/dialogs/ModalRunnerUi.h"
#include "platform/dialogs/Prompt.h"
#include "platform/sql/DbConnection.h"
#include "shell/FileDialogUi.h"
#include "shell/Settings.h"

#include <QActionGroup>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QSplitter>
#include <QStatusBar>
#include <QToolBar>
#include <QToolButton>
#include <QTreeView>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

// The shared window, made by instance(). The destructor and Reset clear the pointer, so the next
// use builds a new window instead of reaching a deleted one.
TImpPrism* ImpPrism = nullptr;
LaterLink<void(const QString&)> TImpPrism::PutToRound("PutToRoundPane");

namespace {
// Patterns for the file list beside the memo. Their order does not matter, as ShowFolder sorts by
// file name. The menu offers further kinds, such as *.CAT and *.CSV, which are reached through the
// dialog only.
const char* const kMask[] = {"*.pts", "*.dbf", "*.wor", "*.xyz", "*.in4", "*.usr", "*.ics", "*.art", "*.txt"};

// The items of "Считать из файла": name, caption, filter, default extension.
struct FileItem {
    const char *Name, *Caption, *Filter, *Ext;
};
// The name becomes both the object name and the key in m_items, so it must not repeat that of
// another menu item. In the filter a bar parts the shown caption from the pattern.
const FileItem kFileItems[] = {
    {"PrismPTS1", "Prism (*.PTS)", "Prism (*.Pts)|*.Pts", "*.Pts"},
    {"PowerSet1", "PowerSet (*.ICS)", "PowerSet (*.Ics)|*.Ics", "*.Ics"},
    {"ArcViewDbf1", "ArcView (*.Dbf)", "ArcView (*.Dbf)|*.Dbf", "*.Dbf"},
    {"ArcViewXYZ1", "ArcView (*.XYZ)", "ArcView (*.Xyz)|*.XYZ", "*.Xyz"},
    {"MapInfoWOR1", "MapInfo (*.WOR)", "MapInfo (*.Wor)|*.WOR", "*.Wor"},
    {"IN41", "Инвент-Град (*.IN4)", "Инвент-Град (*.In4)|*.IN4", "*.In4"},
    {"I151", "Инвент-Град (*.I15)", "Инвент-Град (*.I15)|*.I15", "*.I15"},
    {"Gdb1", "Инвент-Град (*.GBD)", "Инвент-Град (*.Gbd)|*.Gbd", "*.Gbd"},
    {"Cat1", "Digital (*.CAT)", "Digital (*.Cat)|*.Cat", "*.Cat"},
    {"USR1", "Пользовательский (*.USR)", "Пользовательский (*.Usr)|*.USR", "*.Usr"},
    {"Art1", "Формат (*.ART)", "AutoCat (*.Art)|*.ART", "*.Art"},
    {"Txt1", "Панорама (*.TXT)", "Панорама (*.Txt)|*.Txt", "*.Txt"},
    {"TrimbleARE", "Trimble GDM (*.ARE)", "Trimble GDM (*.ARE)|*.ARE", "*.ARE"},
    {"PacSoftCSV", "PacSoft (*.CSV)", "PacSoft (*.CSV)|*.CSV", "*.CSV"},
};

// The file list's keys: Enter or Space read the selected file.
struct FileListKeys : QObject {
    // The filter is a child of this window and is destroyed with it, so the pointer stays valid
    // for as long as the filter exists.
    TImpPrism* w;
    explicit FileListKeys(TImpPrism* window) : QObject(window), w(window) {}
    // A handled key returns true and goes no further, neither to the list nor to the dialog. With
    // an empty list the keys pass on as usual.
    bool eventFilter(QObject* o, QEvent* e) override {
        if (e->type() == QEvent::KeyPress) {
            const int key = static_cast<QKeyEvent*>(e)->key();
            // Qt reports the main Enter key as Key_Return and the one on the keypad as Key_Enter,
            // so both are tested.
            if ((key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Space) &&
                w->FileListBox1->count() > 0) {
                CommandGuard::run([this] { w->ReadPointFile(1); });
                return true;
            }
        }
        return QObject::eventFilter(o, e);
    }
};
} // namespace

// The order of building matters: the menus come before the tool bar, because addButton looks up
// its menu item by name, and ControlsFromPane comes near the end, because it writes to the memo,
// the fields and the checkable items.
TImpPrism::TImpPrism(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("ImpPrism"));
    setWindowTitle(u"Импорт координат"_s);
    setProperty("HelpContext", 19);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    MainMenu1 = new QMenuBar(this);
    MainMenu1->setObjectName(QStringLiteral("MainMenu1"));
    layout->setMenuBar(MainMenu1);

    // Reading.
    QMenu* read = MainMenu1->addMenu(u"Считать из файла"_s);
    for (const FileItem& f : kFileItems) {
        const QString filter = QString::fromUtf8(f.Filter), ext = QString::fromUtf8(f.Ext);
        addItem(read, f.Name, QString::fromUtf8(f.Caption), [this, filter, ext] {
            // One dialog serves all file items, so the filter and extension are set at each click.
            // The lambda holds its own copies of both strings, since it runs long after the loop
            // has ended.
            TFileDialog& d = OpenDialog1();
            d.Filter = filter;
            d.DefaultExt = ext;
            ReadPointFile(2);
        });
    }
    QMenu* points = MainMenu1->addMenu(u"Координаты"_s);
    addItem(points, "N2", u"Очистить поле импорта"_s, [this] {
        // The empty text is copied into Pane at once; otherwise Pane would keep the old lines, and
        // the next ControlsFromPane without a fresh copy would bring them back.
        Memo1->clear();
        PaneFromControls();
    });
    addItem(points, "N28", u"Координаты текущего участка"_s, [this] { N28Click(); });
    addItem(points, "N30", u"Координаты из текущего плана"_s, [this] { N30Click(); });
    addItem(points, "N29", u"Координаты из текущей почвенной характеристики"_s, [this] { N29Click(); });
    addItem(points, "N39", u"Координаты из текущего ограничения"_s, [this] { N39Click(); });
    QMenu* select = points->addMenu(u"Отбор координат"_s);
    addItem(select, "N11", u"по второй букве"_s, [this] { N11Click(); });
    addItem(select, "N10", u"по наименованию"_s, [this] { N10Click(); });
    addItem(points, "N31", u"Упорядочить координаты по и против часовой стрелки"_s, [this] { N31Click(); });
    addItem(points, "N27", u"Преобразовать точки в окружности и сохранить"_s, [this] { N27Click(); });

    // Saving into the parcel, building parcels from outside texts and
    // converting the pane for other programs.
    QMenu* save = MainMenu1->addMenu(u"Сохранить"_s);
    using PointSave::Target;
    addItem(save, "N8", u"Координаты для текущего участка"_s, [this] { Save(Target::Parcel); });
    addItem(save, "N26", u"Координаты для текущего плана "_s, [this] { Save(Target::Plan); });
    addItem(save, "N23", u"Координаты для текущей почвенной характеристики"_s,
            [this] { Save(Target::Agro); });
    addItem(save, "N40", u"Координаты для текущего ограничения"_s, [this] { Save(Target::Restriction); });
    addItem(save, "N38", u"Координаты в косметический слой"_s, [this] { Save(Target::Note); });
    save->addSeparator();
    addItem(save, "Dos1", u"Участки из Инвент-Град"_s, [this] { Dos1Click(); });
    // "Участок из пользовательского формата" does nothing.
    addItem(save, "USR2", u"Участок из пользовательского формата"_s, {})->setEnabled(false);
    addItem(save, "AutoCad1", u"Участки из формата Art"_s, [this] { AutoCad1Click(); });
    addItem(save, "ArcView1", u"Участки из ArcView"_s,
            [this] { ArcViewClick(ArcViewPolygons::Target::Parcels); });
    addItem(save, "ArcView2", u"Внутрихозяйственный план из ArcView"_s,
            [this] { ArcViewClick(ArcViewPolygons::Target::Plans); });
    addItem(save, "ArcViewVlm1", u"Почвенную характеристику из ArcView"_s,
            [this] { ArcViewClick(ArcViewPolygons::Target::Soils); });
    addItem(save, "ArcViewPts1", u"ArcView из формата Pts"_s, [this] { ArcViewPts1Click(); });
    addItem(save, "PTSSdr1", u"Файл Sdr для электронного тахеометра из формата PTS"_s,
            [this] { PTSSdr1Click(); });

    // Options: radio groups, the first item of each checked.
    QMenu* options = MainMenu1->addMenu(u"Установки"_s);
    // Adds a submenu whose items exclude one another. Its first item must be the one that
    // PaneFromControls falls back to: N7, N37, N21 and N34 are not tested there by name but stand
    // for the last branch.
    auto group = [&](QMenu* parentMenu, const QString& title,
                     std::initializer_list<std::pair<const char*, const char*>> items) {
        QMenu* m = parentMenu->addMenu(title);
        auto* g = new QActionGroup(this);
        g->setExclusive(true);
        bool first = true;
        for (const auto& [name, caption] : items) {
            QAction* a = addItem(m, name, QString::fromUtf8(caption), {});
            a->setCheckable(true);
            a->setChecked(first);
            g->addAction(a);
            first = false;
        }
        return m;
    };
    group(options, u"Сохранение в список координат"_s,
          {{"N7", "после последей записи"},
           {"N13", "после текущей координаты"},
           {"N14", "между координатами"}});
    group(options, u"Коментарии при считывании из списка координат"_s,
          {{"N37", "наименование точки"},
           {"N17", "вычисленные расстояния"},
           {"N18", "номер точки"},
           {"N19", "ФИО смежника"}});
    group(options, u"Смещение координат"_s, {{"N21", "только отрицательные"}, {"N22", "по заданным X и Y"}});
    QMenu* invent = group(options, u"Импорт из Инвент-Град"_s,
                          {{"N34", "Угодья сохранять в внутрихозяйственный план"},
                           {"N35", "Угодья сохранять в почвенную характеристику"}});
    // Sits in the same submenu but is not added to its action group, so it switches on and off
    // without touching N34 or N35.
    QAction* n50 = addItem(invent, "N50", u"Конвертировать текст Dos в Windows формат"_s, {});
    n50->setCheckable(true);
    QAction* help = addItem(MainMenu1->addMenu(u"?"_s), "nHelp", u"?"_s, {});
    help->setShortcut(QKeySequence(Qt::Key_F1));
    help->setEnabled(false);

    // Tool bar: buttons and fields.
    auto* bar = new QToolBar(this);
    bar->setObjectName(QStringLiteral("ToolBar1"));
    layout->addWidget(bar);
    // Has no menu item behind it, hence the null pointer; its click is connected by hand after the
    // other buttons are made.
    addButton(bar, "SpeedButton2", u"Считать файл из Pts, Txt, Dbf, In4, Sdr, Wor в поле импорта"_s,
              "document-open", nullptr);
    addButton(bar, "SpeedButton3", u"Очистить поле импорта"_s, "edit-clear", "N2");
    addButton(bar, "ToolButton6", u"Считать координаты текущего участка"_s, "go-down", "N28");
    addButton(bar, "ToolButton7", u"Координаты из текущего плана"_s, "go-down", "N30");
    addButton(bar, "ToolButton8", u"Координаты из текущей почвенной характеристики"_s, "go-down", "N29");
    addButton(bar, "ToolButton3", u"Координаты для текущего участка"_s, "document-save", "N8");
    addButton(bar, "ToolButton4", u"Координаты для текущего плана "_s, "document-save", "N26");
    addButton(bar, "ToolButton5", u"Координаты для текущей почвенной характеристики"_s, "document-save",
              "N23");
    addButton(bar, "ToolButton10", u"Координаты в косметический слой"_s, "document-save", "N38");
    connect(Button(QStringLiteral("SpeedButton2")), &QToolButton::clicked, this,
            [this] { CommandGuard::run([this] { ReadPointFile(1); }); });

    auto* fields = new QHBoxLayout;
    // Adds a field with an optional label on each side; an empty text adds no label.
    auto edit = [&](const char* name, const QString& before, const QString& after) {
        if (!before.isEmpty())
            fields->addWidget(new QLabel(before, this));
        auto* e = new QLineEdit(this);
        e->setObjectName(QString::fromLatin1(name));
        fields->addWidget(e);
        if (!after.isEmpty())
            fields->addWidget(new QLabel(after, this));
        return e;
    };
    Edit1 = edit("Edit1", u"Смещение Х ="_s, u"+ Х ;"_s);
    Edit2 = edit("Edit2", u"Y ="_s, u"+ Y"_s);
    Edit4 = edit("Edit4", u"Отбор координат в поле импорта"_s, QString());
    Edit3 = edit("Edit3", u"Операции со строки"_s, QString());
    layout->addLayout(fields);

    // Folders and files beside the pane.
    auto* split = new QSplitter(this);
    auto* files = new QSplitter(Qt::Vertical, split);
    m_folders = new QFileSystemModel(this);
    m_folders->setFilter(QDir::AllDirs | QDir::NoDotAndDotDot | QDir::Drives);
    m_folders->setRootPath(QDir::rootPath());
    DirectoryListBox1 = new QTreeView(files);
    DirectoryListBox1->setObjectName(QStringLiteral("DirectoryListBox1"));
    DirectoryListBox1->setModel(m_folders);
    // Column 0 holds the folder name; the file model's other columns are hidden.
    for (int c = 1; c < m_folders->columnCount(); ++c)
        DirectoryListBox1->hideColumn(c);
    DirectoryListBox1->header()->hide();
    FileListBox1 = new QListWidget(files);
    FileListBox1->setObjectName(QStringLiteral("FileListBox1"));
    // Several files can be marked, but ReadPointFile takes the current one only.
    FileListBox1->setSelectionMode(QAbstractItemView::ExtendedSelection);
    FileListBox1->installEventFilter(new FileListKeys(this));
    Memo1 = new QPlainTextEdit(split);
    Memo1->setObjectName(QStringLiteral("Memo1"));
    // Without wrapping, one line on the screen is one line of the pane's text.
    Memo1->setLineWrapMode(QPlainTextEdit::NoWrap);
    Memo1->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    Memo1->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    QFont mono(QStringLiteral("Monospace"));
    mono.setStyleHint(QFont::TypeWriter);
    Memo1->setFont(mono);
    // Only the memo, at index 1, gets a stretch factor, so extra width goes to it and not to the
    // folder side.
    split->setStretchFactor(1, 3);
    layout->addWidget(split, 1);
    // Connected after setModel, because that call gives the view a new selection model; a
    // connection to an earlier one would not report the folder changes.
    connect(DirectoryListBox1->selectionModel(), &QItemSelectionModel::currentChanged, this,
            [this](const QModelIndex& i) { ShowFolder(m_folders->filePath(i)); });
    connect(FileListBox1, &QListWidget::itemDoubleClicked, this,
            [this] { CommandGuard::run([this] { ReadPointFile(1); }); });

    ProgressBar1 = new QProgressBar(this);
    ProgressBar1->setObjectName(QStringLiteral("ProgressBar1"));
    ProgressBar1->setValue(0);
    layout->addWidget(ProgressBar1);
    StatusBar1 = new QStatusBar(this);
    StatusBar1->setObjectName(QStringLiteral("StatusBar1"));
    layout->addWidget(StatusBar1);
    resize(900, 600);

    // Shows the settings Pane starts with, replacing the first-item defaults set while the groups
    // were built; then lists the working folder of the process.
    ControlsFromPane();
    ShowFolder(QDir::currentPath());
}

TImpPrism::~TImpPrism() {
    // The constructor is open to other callers, so a window that is not the shared one must leave
    // the pointer alone.
    if (ImpPrism == this)
        ImpPrism = nullptr;
}

// Creates the action and registers it by name for Item(). An empty function leaves it unconnected,
// which suits the option items: their state is read later by PaneFromControls.
QAction* TImpPrism::addItem(QMenu* menu, const char* name, const QString& caption,
                            const std::function<void()>& run) {
    QAction* a = menu->addAction(caption);
    a->setObjectName(QString::fromLatin1(name));
    m_items.insert(a->objectName(), a);
    if (run)
        connect(a, &QAction::triggered, this, [this, run] {
            // Tested at the time of the click. RunStoring handles window events during a save, so
            // a menu command can arrive in the middle of it; running it would change Pane or start
            // a second save under the first.
            if (!m_running)
                CommandGuard::run(run);
        });
    return a;
}

// The button triggers its menu item instead of running the command itself, and so shares the
// item's check for a running save and its CommandGuard. The item must already exist, and the bar
// must really be a QToolBar, as the cast does not check it.
void TImpPrism::addButton(QWidget* bar, const char* name, const QString& hint, const char* icon,
                          const char* item) {
    auto* b = new QToolButton(bar);
    b->setObjectName(QString::fromLatin1(name));
    b->setToolTip(hint);
    b->setIcon(QIcon::fromTheme(QString::fromLatin1(icon)));
    static_cast<QToolBar*>(bar)->addWidget(b);
    m_buttons.insert(b->objectName(), b);
    if (item) {
        QAction* a = Item(QString::fromLatin1(item));
        connect(b, &QToolButton::clicked, a, &QAction::trigger);
    }
}

TFileDialog& TImpPrism::OpenDialog1() {
    // Made on first use and kept until the program ends, so it outlives the window and keeps the
    // last filter and file name between calls.
    static TFileDialog dialog(TFileDialog::Mode::Open, QStringLiteral("OpenDialog1"));
    return dialog;
}

void TImpPrism::ShowFolder(const QString& path) {
    // The list shows bare file names, so the folder is kept here for ReadPointFile to build the
    // full path.
    m_folder = path;
    FileListBox1->clear();
    QDir dir(path);
    QStringList mask;
    for (const char* m : kMask)
        mask << QString::fromLatin1(m);
    // QDir matches name filters ignoring case.
    for (const QString& name : dir.entryList(mask, QDir::Files, QDir::Name | QDir::IgnoreCase))
        FileListBox1->addItem(name);
    // Makes the first file current, so that Enter or the read button has a file to work on without
    // a click.
    if (FileListBox1->count() > 0)
        FileListBox1->setCurrentRow(0);
}

// Copies what the user sees into Pane. Commands call it before they use Pane, because typing in
// the memo or a field changes only the control.
void TImpPrism::PaneFromControls() {
    Pane.SetText(Memo1->toPlainText());
    Pane.Edit1 = Edit1->text();
    Pane.Edit2 = Edit2->text();
    Pane.Edit3 = Edit3->text();
    Pane.Edit4 = Edit4->text();
    auto on = [this](const char* name) { return Item(QString::fromLatin1(name))->isChecked(); };
    using P = PointPane;
    // Checks go from the named items down to the default. With N14 checked, N13 is not, so the
    // result is Between; with neither checked it is AfterLast, which is N7.
    Pane.Order = on("N13")   ? P::SaveOrder::AfterCurrent
                 : on("N14") ? P::SaveOrder::Between
                             : P::SaveOrder::AfterLast;
    Pane.Comments = on("N17")   ? P::Comment::Distance
                    : on("N18") ? P::Comment::Number
                    : on("N19") ? P::Comment::Neighbour
                                : P::Comment::PointName;
    Pane.Offsets = on("N22") ? P::Offset::Given : P::Offset::NegativeOnly;
    Pane.Lands = on("N35") ? P::InventLand::Agro : P::InventLand::Plan;
    Pane.N50 = on("N50");
}

// The reverse copy, for use after Pane has changed. A call without PaneFromControls before it
// would overwrite text typed since the last copy.
void TImpPrism::ControlsFromPane() {
    // setPlainText resets the cursor and the undo history, so an unchanged text is left alone.
    if (Memo1->toPlainText() != Pane.Text())
        Memo1->setPlainText(Pane.Text());
    Edit1->setText(Pane.Edit1);
    Edit2->setText(Pane.Edit2);
    Edit3->setText(Pane.Edit3);
    Edit4->setText(Pane.Edit4);
    using P = PointPane;
    // Checking one item is enough, since its exclusive group clears the others. N50 belongs to no
    // group and is therefore set to true or false directly below.
    auto check = [this](const char* name) { Item(QString::fromLatin1(name))->setChecked(true); };
    check(Pane.Order == P::SaveOrder::AfterCurrent ? "N13"
          : Pane.Order == P::SaveOrder::Between    ? "N14"
                                                   : "N7");
    check(Pane.Comments == P::Comment::Distance    ? "N17"
          : Pane.Comments == P::Comment::Number    ? "N18"
          : Pane.Comments == P::Comment::Neighbour ? "N19"
                                                   : "N37");
    check(Pane.Offsets == P::Offset::Given ? "N22" : "N21");
    check(Pane.Lands == P::InventLand::Agro ? "N35" : "N34");
    Item(QStringLiteral("N50"))->setChecked(Pane.N50);
}

// A count of zero also matters: it removes the message left by the file read before.
void TImpPrism::setDropped(int dropped) {
    if (dropped > 0)
        StatusBar1->showMessage(u"Пропущено строк неизвестного вида: %1"_s.arg(dropped));
    else
        StatusBar1->clearMessage();
}

// Reads one file into the pane. The controls are copied first, so the reader works with the
// current settings and text. When no result comes back the method ends before Apply, and the memo
// stays as it was.
void TImpPrism::fromFile(const QString& path) {
    PaneFromControls();
    PointFiles::Options o;
    o.Pane = &Pane;
    o.Precision = Geometry::Db::RecalcSettingsFromSettings().Precision;
    o.MapInfoYX = Settings::Choice(Setting::RadioGroup13) == 1;
    const std::optional<PointFiles::Result> r = PointFiles::ReadFile(path, o);
    if (!r)
        return;
    PointFiles::Apply(Pane, *r);
    ControlsFromPane();
    setDropped(r->Dropped);
    // Has to follow setDropped, which would clear or replace this message. For a file without
    // points it is the one that remains.
    if (r->NoPoints)
        StatusBar1->showMessage(u"В файле %1 нет точек"_s.arg(QFileInfo(path.trimmed()).fileName()));
}

// Mode 1 reads the current file of the list, which the button, a double click and the keys use;
// any other value asks through the dialog, and the menu passes 2. An empty list or a cancelled
// dialog changes nothing.
void TImpPrism::ReadPointFile(int mode) {
    if (mode == 1) {
        QListWidgetItem* item = FileListBox1->currentItem();
        if (FileListBox1->count() == 0 || !item)
            return;
        fromFile(QDir(m_folder).filePath(item->text()));
        return;
    }
    TFileDialog& d = OpenDialog1();
    d.HelpContext = 19;
    const bool chosen = d.Execute();
    // The dialog is shared and lives on, so its help number is put back to 0 after use, whether or
    // not a file was chosen.
    d.HelpContext = 0;
    if (chosen)
        fromFile(d.FileName);
}

// Common path of the four commands that fetch stored points. They are added to the pane and not
// put in its place, so lines already typed there stay. Without DM1 there is nothing to read from
// and the call does nothing.
void TImpPrism::appendFrom(PointPane::Source source) {
    if (!DM1)
        return;
    PaneFromControls();
    Pane.AppendPoints(Pane.PointsOf(*DM1, source), Geometry::Db::RecalcSettingsFromSettings().Precision);
    ControlsFromPane();
}

void TImpPrism::N28Click() {
    appendFrom(PointPane::Source::Parcel);
}
void TImpPrism::N30Click() {
    appendFrom(PointPane::Source::Plan);
}
void TImpPrism::N29Click() {
    appendFrom(PointPane::Source::Agro);
}
void TImpPrism::N39Click() {
    appendFrom(PointPane::Source::Restriction);
}

void TImpPrism::N11Click() {
    PaneFromControls();
    Pane.SelectByLetter();
    ControlsFromPane();
}

void TImpPrism::N10Click() {
    PaneFromControls();
    Pane.SelectByName();
    ControlsFromPane();
}

void TImpPrism::N31Click() {
    // As in the two selections above, the controls are copied before the edit, so that it works on
    // the text now in the memo.
    PaneFromControls();
    Pane.Reverse();
    ControlsFromPane();
}

void TImpPrism::N27Click() {
    if (!Prompt::confirm(
            u"Вы уверены, что хотите преобразовать точки в окружности и сбросить в текущий участок ?"_s))
        return;
    // Done after the question and before the link is called, so Pane holds the memo's current text
    // by then. The copy back afterwards shows whatever the call changed in Pane.
    PaneFromControls();
    PutToRound(QStringLiteral("Memo1"));
    ControlsFromPane();
}

// Stores the pane into the chosen target. Both data modules must exist and the user must agree
// before anything is copied or written. The result is turned round for RunStoring: a stopped save
// gives false and leaves the window open with its text.
void TImpPrism::Save(PointSave::Target target) {
    if (!DM1 || !DM2)
        return;
    if (!Prompt::confirm(PointSave::Question(target)))
        return;
    PaneFromControls();
    RunStoring([&](GreedGauges& gauges) {
        return !PointSave::Save(*DM1, DbConnection::current(), Pane, target, gauges).Stopped;
    });
}

// Runs a store function with the progress bar and the stop request attached. True from the
// function closes the window as accepted; false keeps it open. An exception skips accept() and
// still restores the bar and m_running through the local Reset.
void TImpPrism::RunStoring(const std::function<bool(GreedGauges&)>& store) {
    GreedGauges gauges;
    // The upper end is the last line index, but at least 1: 25 lines give 24, and an empty pane
    // gives 1 instead of -1. A range of 0 to 0 would make the bar show a busy state instead of
    // progress.
    ProgressBar1->setRange(0, int(qMax<qsizetype>(Pane.Lines.size() - 1, 1)));
    gauges.View = [this](const GreedGauges::State& s) {
        // QProgressBar ignores a value beyond its range, so a larger one is cut to the maximum;
        // with a maximum of 24, progress 30 shows as full.
        ProgressBar1->setValue(qMin(s.PBar.Progress, ProgressBar1->maximum()));
        // A save that waits for another workstation says so over its gauge.
        ProgressBar1->setFormat(s.Text.isEmpty() ? QStringLiteral("%p%") : s.Text);
    };
    // Esc stops a long save (nothing is written then); other commands wait.
    gauges.Pump = [] { QCoreApplication::processEvents(); };
    // Points to a local object, so it must be cleared before this function ends. The guard below
    // is declared after gauges and is therefore destroyed first.
    m_running = &gauges;
    struct Reset {
        TImpPrism* w;
        ~Reset() {
            w->ProgressBar1->setValue(0);
            w->ProgressBar1->setFormat(QStringLiteral("%p%"));
            w->m_running = nullptr;
        }
    } reset{this};
    if (store(gauges))
        accept();
}

// The window is made without a parent, so no other widget deletes it; Reset does. Between uses it
// stays in memory with its text and settings.
TImpPrism* TImpPrism::instance() {
    if (!ImpPrism)
        ImpPrism = new TImpPrism;
    return ImpPrism;
}

void TImpPrism::mImportPointClick() {
    // Checked before instance(), so a refused user does not cause the window to be built.
    // Modal::exec then runs the same window each time, with the text left from its last use.
    if (DM1 && !DM1->HasRight(AccessRights::ImportMenu))
        throw VlmError(u"Нет прав на импорт данных"_s);
    Modal::exec(instance());
}

// Adds a line without showing the window, building it first if need be. The controls are read
// before the line is added; otherwise the copy back would lose text typed into the memo.
void TImpPrism::AddLine(const QString& line) {
    TImpPrism* w = instance();
    w->PaneFromControls();
    w->Pane.Lines << line;
    w->ControlsFromPane();
}

// Adds all lines in one pass between the two copies, after whatever the pane already holds, and
// then shows the window modally.
void TImpPrism::ShowWithLines(const QStringList& lines) {
    TImpPrism* w = instance();
    w->PaneFromControls();
    w->Pane.Lines << lines;
    w->ControlsFromPane();
    Modal::exec(w);
}

// Esc ends here. During a save it only asks the save to stop and leaves the window open, since
// RunStoring still uses its widgets; the window can be closed once the store function has
// returned.
void TImpPrism::reject() {
    if (m_running)
        m_running->RequestStop();
    else
        QDialog::reject();
}

// Does nothing harmful when no window exists, as deleting null has no effect. It must not be
// called during a save, because RunStoring touches the window again afterwards. The next
// instance() builds a new one.
void TImpPrism::Reset() {
    delete ImpPrism;
    ImpPrism = nullptr;
}
