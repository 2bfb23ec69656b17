/*
 * Turns the directory configurations into windows: one list class and one card class build their
 * buttons, fields and extras from a config and a few tests on its name, while Directory logic
 * objects do the record work. DirectoryWindows::exec() is the common way in: it finds the window
 * by name, stores the mode in its Hint, prepares it, runs it modally and returns what the Hint
 * holds at the end. Cards collect their show steps in the chained m_onPrepare, so the order in
 * which the add methods run is also the order of refreshing. The datasets of DM1 and DM2 are
 * shared state: a list that moves a current record thereby sets the parent shown by other windows.
 * install() connects the window functions to the rest of the program and reset() takes them away
 * again.
 */
#include "directories/FDirectory.h"

#include "common/VlmFunctionsText.h"
#include "data/ClassifierListUi.h"
#include "data/Data1.h"
#include "data/Data2.h"
#include "directories/FAdmin.h"
#include "directories/Parties.h"
#include "forms/NameChoiceUi.h"
#include "platform/dataset/Dataset.h"
#include "platform/dataset/DatasetBindersUi.h"
#include "platform/dataset/DatasetModel.h"
#include "platform/dataset/PendingEdits.h"
#include "platform/dialogs/CommandGuard.h"
#include "platform/dialogs/ModalRunnerUi.h"
#include "platform/dialogs/PopupKeysUi.h"
#include "platform/dialogs/Prompt.h"
#include "shell/ShellLinks.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QStatusBar>
#include <QTabWidget>
#include <QTableView>
#include <QToolBar>
#include <QVBoxLayout>
#include <initializer_list>
#include <string_view>
#include <tuple>

namespace {
const QString kStreetList = QStringLiteral("ListStreet");

// The pickers' way to a directory list: by name, in a mode.
QString openList(const QString& list, const QString& mode) {
    // Has the plain function form that Parties::OpenList takes, so the pickers can open lists
    // without knowing the window classes.
    return DirectoryWindows::exec(list, mode);
}
} // namespace

// ---- List ----

TDirectoryList::TDirectoryList(const Directory::ListConfig& config, QWidget* parent)
    : Forms::ListWindow(config.name, config.caption, parent), logic(config, *this) {
    // The logic object was given this window in the initializer list, before the toolbar and grid
    // exist. The buttons and handlers below all pass their work on to it.
    Dataset* ds = logic.dataset();

    tbDelete = action("tbDelete", QStringLiteral("Удалить"), QStringLiteral("Удалить текущую запись"));
    tbFirst = action("tbFirst", QStringLiteral("|<"), QStringLiteral("Первая запись"));
    tbPrior = action("tbPrior", QStringLiteral("<"), QStringLiteral("Предыдущая запись"));
    tbNext = action("tbNext", QStringLiteral(">"), QStringLiteral("Следующая запись"));
    tbLast = action("tbLast", QStringLiteral(">|"), QStringLiteral("Последняя запись"));
    tbNew = action("tbNew", QStringLiteral("Создать"), QStringLiteral("Создать новую запись"));
    tbEdit = action("tbEdit", QStringLiteral("Изменить"), QStringLiteral("Изменить текущую запись"));
    tbSelect = action("tbSelect", QStringLiteral("Выбрать"), QStringLiteral("Выбрать текущую запись"));
    // Delete is put first, apart from the others, so the button order differs from the order in
    // the popup menu.
    ToolBar1->addAction(tbDelete);
    for (QAction* a : {tbFirst, tbPrior, tbNext, tbLast, tbNew, tbEdit})
        ToolBar1->addAction(a);
    ToolBar1->addSeparator();
    // Only lists with the S5 kind of selection get this second choosing button, which runs its own
    // command beside the usual select.
    if (config.select == Directory::SelectKind::S5) {
        tbStopHere = action("tbStopHere", QStringLiteral("Выбор"), QStringLiteral("Выбор значения"));
        ToolBar1->addAction(tbStopHere);
        onTriggered(tbStopHere, [this] { logic.stopHereCommand(); });
    }
    // The other lists make no find actions. The menu code below and findNextCommand()'s callers
    // tell the two kinds of list apart by the tbFind pointer, so the actions have to be made
    // before the menu.
    if (searches()) {
        // Their keys are the pop-up's, below.
        tbFind = action("tbFind", QStringLiteral("Найти ..."));
        tbFindNext = action("tbFindNext", QStringLiteral("Продолжить поиск"));
        ToolBar1->addAction(tbFind);
        ToolBar1->addAction(tbFindNext);
        onTriggered(tbFind, [this] { findCommand(); });
        onTriggered(tbFindNext, [this] { findNextCommand(); });
    }
    // Added after the optional buttons, so selecting stays behind the find group on the lists that
    // search.
    ToolBar1->addAction(tbSelect);

    QStringList columns;
    for (const Directory::Column& c : config.columns)
        columns << c.field;
    // Column titles are the fields' labels.
    for (const Directory::Column& c : config.columns)
        if (DatasetField* f = ds->findField(c.field))
            f->setDisplayLabel(c.title);
    // The labels are set first because the grid takes its headings from them. A double click goes
    // to the logic object, which decides what it means for this list.
    showColumns(columns, config.editableGrid, config.multiSelect, [this] { logic.doubleClick(); });

    // The popup menu: the same commands with their keys, which work
    // wherever the list has the focus; the searching lists add find and
    // continue.
    QList<MenuItem> menu = {{QStringLiteral("Создать"), QKeySequence(Qt::CTRL | Qt::Key_N), tbNew},
                            {QStringLiteral("Изменить"), QKeySequence(Qt::CTRL | Qt::Key_E), tbEdit},
                            {QStringLiteral("Удалить"), QKeySequence(Qt::CTRL | Qt::Key_D), tbDelete},
                            {QStringLiteral("Выбрать"), QKeySequence(Qt::Key_Return), tbSelect}};
    // These two go at the end, so the select entry keeps index 3 in the menu, the position used
    // below for the Enter key.
    if (tbFind)
        menu << MenuItem{tbFind->text(), QKeySequence(Qt::CTRL | Qt::Key_F), tbFind}
             << MenuItem{tbFindNext->text(), QKeySequence(Qt::Key_F3), tbFindNext};
    addMenu(menu, true);
    // A grid edited in place keeps Enter for its cells (released, it selects).
    if (config.editableGrid)
        PopupKeys::Attach(PopupMenu1, this, {PopupMenu1->actions().at(3)});
    // The person and firm lists speak of the active record; the rights list's
    // select button keeps its own hint.
    if (config.name == QLatin1String("ListPeople") || config.name == QLatin1String("ListFirm")) {
        tbDelete->setToolTip(QStringLiteral("Удалить активную запись"));
        tbSelect->setToolTip(QStringLiteral("Выбрать активную запись"));
    } else if (config.name == QLatin1String("ListTypeRole")) {
        tbSelect->setToolTip(QStringLiteral("Выбор проекта"));
    }

    onTriggered(tbDelete, [this] { logic.deleteCommand(); });
    onTriggered(tbNew, [this] { logic.newCommand(); });
    onTriggered(tbEdit, [this] { logic.editCommand(); });
    onTriggered(tbSelect, [this] { logic.selectCommand(); });
    navigates(tbFirst, tbPrior, tbNext, tbLast);

    // addExtras() fills both rows while they are still loose; they are then inserted one after the
    // other, which leaves the parent levels directly above the sort buttons. It runs this late
    // because the reload button is placed in front of tbFind, which must exist by then.
    auto* header = new QHBoxLayout;
    auto* sorts = new QHBoxLayout;
    addExtras(header, sorts);
    m_layout->insertLayout(1, header);
    m_layout->insertLayout(2, sorts);
    resize(560, 420);
}

namespace {
// Describes one parent level in a list's header: its button and label, the list the button opens
// and the dataset field that supplies the name.
struct Level {
    const char* key;   // "Area": label "lbArea", button "btnArea"
    const char* title; // shown before the name
    const char* list;  // opened by the button
    const char* mode;  // null: no mode written
    const char* dataset;
    const char* field;
};
// The firm level has no mode, so opening its list leaves that window's Hint as it was. Its name
// also comes from another field and module than the territorial levels.
const Level kLevels[] = {
    {"Area", "Область", "ListArea", "Select", "DM2.TbArea", "Name"},
    {"Region", "Район", "ListRegion", "Select", "DM2.TbRegion", "Name"},
    {"Advice", "Совет", "ListAdvice", "Select", "DM2.TbAdvice", "Name"},
    {"Place", "Нас.пункт", "ListPlace", "Select", "DM2.TbPlace", "Name"},
    {"Firm", "Предприяние", "ListFirm", nullptr, "DM1.QbFirm", "Name_Small"},
};

// The levels shown above each list, in their order.
QStringList headerOf(const QString& list) {
    // The order returned is the order from left to right, and addExtras(), showHeader() and
    // prepare() all walk the same result. A settlement list, for example, shows region, area and
    // council.
    if (list == QLatin1String("ListRegion"))
        return {QStringLiteral("Area")};
    if (list == QLatin1String("ListAdvice"))
        return {QStringLiteral("Region"), QStringLiteral("Area")};
    if (list == QLatin1String("ListPlace") || list == QLatin1String("ListKSP"))
        return {QStringLiteral("Region"), QStringLiteral("Area"), QStringLiteral("Advice")};
    if (list == QLatin1String("ListStreet"))
        return {QStringLiteral("Region"), QStringLiteral("Area"), QStringLiteral("Place")};
    if (list == QLatin1String("ListWorking") || list == QLatin1String("ListBankscores"))
        return {QStringLiteral("Firm")};
    return {};
}

// Returns a reference into the static table, which lets click handlers keep it for the life of the
// window. An unknown key gives the first entry, the area, so a new key in headerOf() needs a row
// in kLevels too.
const Level& level(const QString& key) {
    for (const Level& l : kLevels)
        if (key == QLatin1String(l.key))
            return l;
    return kLevels[0];
}

// Sort buttons: caption and index fields; the last one is pressed at first.
QList<std::pair<QString, QString>> sortsOf(const QString& list) {
    // The last entry matters: addExtras() checks its button at the start, so for people that is
    // the sort by surname. Several index fields are joined with a semicolon, as in the street
    // list.
    if (list == QLatin1String("ListPeople"))
        return {{QStringLiteral("Сортировка по порядку"), QStringLiteral("ID_People")},
                {QStringLiteral("Сортировка по индивидуальному коду"), QStringLiteral("Taxcode")},
                {QStringLiteral("Сортировка по фамилии"), QStringLiteral("Family")}};
    if (list == QLatin1String("ListFirm"))
        return {{QStringLiteral("Сортировка по порядку"), QStringLiteral("ID_Firm")},
                {QStringLiteral("Сортировка по коду предприятия"), QStringLiteral("ID_Code")},
                {QStringLiteral("Сортировка по наименованию предприятия"), QStringLiteral("Name_Who")}};
    if (list == QLatin1String("ListStreet"))
        return {{QStringLiteral("Сортировка по порядку"), QStringLiteral("ID_Street")},
                {QStringLiteral("Сортировка по коду КУАТУ и наименованию"),
                 QStringLiteral("ID_Kuatu;NameStreet")}};
    return {};
}
} // namespace

void TDirectoryList::addExtras(QBoxLayout* header, QBoxLayout* sorts) {
    // The config name picks the extras. Widgets are stored in extras under their object names,
    // such as "lbArea" and "btnArea", and showHeader() and prepare() find them again by these
    // names.
    const QString& name = logic.config().name;
    for (const QString& key : headerOf(name)) {
        const Level& l = level(key);
        auto* label = new QLabel(this);
        label->setObjectName(QStringLiteral("lb") + key);
        auto* button = new QPushButton(QString::fromUtf8(l.title), this);
        button->setObjectName(QStringLiteral("btn") + key);
        header->addWidget(button);
        header->addWidget(label, 1);
        extras.insert(label->objectName(), label);
        extras.insert(button->objectName(), button);
        // The answer is not read: whatever the user leaves current above is the parent.
        connect(button, &QPushButton::clicked, this, [this, &l] {
            run([&l] {
                DirectoryWindows::exec(QString::fromLatin1(l.list),
                                       l.mode ? QString::fromLatin1(l.mode) : QString());
            });
            // Runs whatever way the parent list was closed, since its current record may have
            // moved even without a choice.
            showHeader();
        });
    }
    QList<SortButton> sortList;
    // The number is taken from the size before the button is added, so the names run Sort1, Sort2,
    // Sort3 in the order of sortsOf().
    for (const auto& [text, fields] : sortsOf(name))
        sortList << SortButton{QStringLiteral("Sort%1").arg(sortList.size() + 1), text, QString(),
                               [this, fields] { logic.sortBy(fields); }};
    const QList<QAbstractButton*> made =
        addSortButtons(sorts, sortList, [this] { return new QPushButton(this); });
    for (QAbstractButton* b : made)
        extras.insert(b->objectName(), b);
    // Lists without sort options get no buttons, and last() on an empty list is not allowed.
    if (!made.isEmpty())
        made.last()->setChecked(true);
    if (name == QLatin1String("ListPeople") || name == QLatin1String("ListFirm")) {
        tbReload = action("tbReload", QStringLiteral("Обновить"), QStringLiteral("Сохранение изменений"));
        // Both lists named above also pass searches(), so tbFind exists and the button lands in
        // front of it.
        ToolBar1->insertAction(tbFind, tbReload);
        // The path names the separate cursor of the same directory that is handed to reload()
        // along with the list's own data.
        const QString lookup = name == QLatin1String("ListPeople") ? QStringLiteral("DM1.QsPeople")
                                                                   : QStringLiteral("DM1.QsFirm");
        connect(tbReload, &QAction::triggered, this,
                [this, lookup] { run([this, lookup] { logic.reload(lookup); }); });
    }
    if (name == QLatin1String("ListFirm")) {
        tbWorking = action("tbWorking", QStringLiteral("Сотрудники"), QStringLiteral("Список сотрудников"));
        tbBankScore = action("tbBankScore", QStringLiteral("Счета"), QStringLiteral("Список счетов"));
        ToolBar1->addSeparator();
        ToolBar1->addAction(tbWorking);
        ToolBar1->addAction(tbBankScore);
        // These open with a null mode, so the Hint of the opened window is not overwritten. Its
        // header shows the current firm of DM1.QbFirm, the same dataset the firm level reads.
        connect(tbWorking, &QAction::triggered, this,
                [this] { run([] { DirectoryWindows::exec(QStringLiteral("ListWorking"), QString()); }); });
        connect(tbBankScore, &QAction::triggered, this,
                [this] { run([] { DirectoryWindows::exec(QStringLiteral("ListBankscores"), QString()); }); });
    }
}

// Fills the parent names from the records that are current at this moment. A missing, closed or
// empty dataset gives a blank label instead of a read from no record. The labels are looked up
// without a check, so the keys must be the ones addExtras() used.
void TDirectoryList::showHeader() {
    for (const QString& key : headerOf(logic.config().name)) {
        const Level& l = level(key);
        Dataset* ds = Directory::dataset(QString::fromLatin1(l.dataset));
        const QString text = ds && ds->isActive() && !ds->isEmpty()
                                 ? ds->fieldByName(QString::fromLatin1(l.field)).AsString()
                                 : QString();
        static_cast<QLabel*>(extras.value(QStringLiteral("lb") + key))->setText(text);
    }
}

void TDirectoryList::prepare() {
    // The header is refreshed at each show, because another window may have moved the parent
    // records since the last one. exec() sets the Hint before calling this, as the street list's
    // buttons below depend on it.
    showHeader();
    // The street list's header works only while it shows every street.
    if (logic.config().name == kStreetList)
        for (const QString& key : headerOf(kStreetList))
            extras.value(QStringLiteral("btn") + key)->setEnabled(Hint() == QLatin1String("ShowAll"));
}

// Puts the commands of this list through the guard, the same one that the card and search windows
// use.
void TDirectoryList::run(const std::function<void()>& command) {
    CommandGuard::run(command);
}

// Lets the logic object open a window by name and mode; what comes back is the Hint of the window
// that was shown.
QString TDirectoryList::showWindow(const QString& name, const QString& mode) {
    return DirectoryWindows::exec(name, mode);
}

// Calls the base accept() directly, so closing after a choice doesn't pass through reject() and
// its note of a missing choice.
void TDirectoryList::closeSelf() {
    QDialog::accept();
}

// Esc and the window's close button end here. The logic is told first, while the window is still
// open, so the Hint that exec() reads after the modal run already reflects it.
void TDirectoryList::reject() {
    logic.closedWithoutChoice();
    QDialog::reject();
}

// Decides about the find buttons, their menu keys and searching by typing. A list added here also
// needs its own case in subject(), which takes any name it doesn't know for the street list.
bool TDirectoryList::searches() const {
    const QString& n = logic.config().name;
    return n == QLatin1String("ListPeople") || n == QLatin1String("ListFirm") || n == kStreetList;
}

// Meaningful only for lists that pass searches(), since the street subject is what remains after
// the two tests.
Seek::Subject TDirectoryList::subject() const {
    const QString& n = logic.config().name;
    return n == QLatin1String("ListPeople") ? Seek::Subject::People
           : n == QLatin1String("ListFirm") ? Seek::Subject::Firm
                                            : Seek::Subject::Street;
}

// Starts a search when a character is typed in the grid. The length is tested before at(0) is
// read, as keys such as the arrows carry no text. True tells the caller that the key has been used
// up; other keys go on to the grid.
bool TDirectoryList::gridKeyPressed(QKeyEvent* key) {
    if (searches() && key->text().size() == 1 && Seek::StartsTypedFind(key->text().at(0))) {
        const QChar typed = key->text().at(0);
        run([this, typed] { typedFind(typed); });
        return true;
    }
    return false;
}

// The country list selects on the release of Enter, as its press is left to the cell being edited.
// Both the main and the keypad Enter count.
bool TDirectoryList::gridKeyReleased(QKeyEvent* key) {
    if (logic.config().name != QLatin1String("ListCountry"))
        return false;
    if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
        run([this] { logic.selectCommand(); });
        return true;
    }
    return false;
}

void TDirectoryList::typedFind(QChar typed) {
    // The key already pressed becomes the start of the text in the prompt, so the user goes on
    // typing from there. A cancelled prompt leaves the earlier search untouched.
    QString text = typed;
    if (!DirectoryWindows::AskLine(Seek::TypedFindCaption(subject()), text))
        return;
    if (subject() == Seek::Subject::Street) {
        // The search object is made at the first use and kept, because findNextCommand() continues
        // from it. The list is its parent and deletes it.
        if (!streetSearch)
            streetSearch = new Seek::Search(Seek::Subject::Street, this);
        streetSearch->search(0, text);
        // Continuing is offered only when the new search has something left to go to.
        if (tbFindNext)
            tbFindNext->setEnabled(streetSearch->canFindNext());
        if (streetSearch->isEmpty()) {
            QApplication::beep();
            Prompt::information(QStringLiteral("Улица (проезд) ") + text.trimmed() +
                                QStringLiteral(" не найдена в базе !"));
        }
        return;
    }
    // For people and firms the search reports by text: an empty message means there is nothing to
    // tell the user.
    const QString message = Seek::TypedFind(subject(), typed, text);
    if (!message.isEmpty()) {
        QApplication::beep();
        Prompt::information(message);
    }
}

void TDirectoryList::findCommand() {
    // Streets are searched through a one-line prompt that starts empty, unlike typedFind(), which
    // starts with the typed key. The other two subjects have a search window of their own, and the
    // work goes on there.
    if (subject() == Seek::Subject::Street) {
        QString text;
        if (DirectoryWindows::AskLine(Seek::TypedFindCaption(subject()), text)) {
            if (!streetSearch)
                streetSearch = new Seek::Search(Seek::Subject::Street, this);
            streetSearch->search(0, text);
            if (streetSearch->isEmpty()) {
                QApplication::beep();
                Prompt::information(QStringLiteral("Улица (проезд) ") + text.trimmed() +
                                    QStringLiteral(" не найдена в базе !"));
            }
        }
        return;
    }
    DirectoryWindows::exec(subject() == Seek::Subject::People ? QStringLiteral("SeekPeople")
                                                              : QStringLiteral("SeekFirm"),
                           QString());
}

void TDirectoryList::findNextCommand() {
    if (subject() == Seek::Subject::Street) {
        // Without a search made earlier there is nothing to continue, and the command does
        // nothing.
        if (streetSearch)
            streetSearch->findNext();
        return;
    }
    // existing() is used so that continuing doesn't open a search window. If there is none, the
    // cast gives null and nothing happens; otherwise the window's own last search goes on.
    auto* seek = qobject_cast<TSeekWindow*>(DirectoryWindows::existing(
        subject() == Seek::Subject::People ? QStringLiteral("SeekPeople") : QStringLiteral("SeekFirm")));
    if (seek)
        seek->findNext();
}

// ---- Card ----

TDirectoryCard::TDirectoryCard(const Directory::CardConfig& config, const QString& datasetPath,
                               QWidget* parent)
    : Forms::CardWindow(config.name, "btnSave", "btnCancel", true, parent), logic(config, datasetPath) {
    Dataset* ds = logic.dataset();
    // The form has no parent widget yet, so the fields stay children of the card while
    // addCommands() rearranges them. lineOf() depends on that to tell a plain field from one
    // already placed in a line.
    auto* form = new QFormLayout;
    m_form = form;
    for (const Directory::Field& f : config.fields) {
        QWidget* w = nullptr;
        if (f.kind == Directory::FieldKind::Memo) {
            auto* memo = new QPlainTextEdit(this);
            bindMemo(memo, ds, f.column);
            w = memo;
        } else if (f.kind == Directory::FieldKind::Display) {
            // A display field is not bound; it only copies the text of its column and is refreshed
            // by the dataset's signals. With the box as the context object, the connections end
            // when the box is deleted.
            auto* box = new QLineEdit(this);
            box->setReadOnly(true);
            const QString column = f.column;
            const auto show = [ds, box, column] {
                const DatasetField* field = ds->findField(column);
                // The field may be absent and the dataset closed or empty; in these cases the box
                // is blank.
                box->setText(field && ds->isActive() && !ds->isEmpty() ? field->AsString() : QString());
            };
            for (auto signal : {&Dataset::resetDone, &Dataset::stateChanged})
                connect(ds, signal, box, show);
            connect(ds, &Dataset::currentRowChanged, box, show);
            connect(ds, &Dataset::rowChanged, box, show);
            // Shows the record that is current already, as the signals come only with the next
            // change.
            show();
            w = box;
        } else {
            auto* edit = new QLineEdit(this);
            bindEdit(edit, ds, f.column);
            w = edit;
        }
        w->setObjectName(f.column);
        // The column name is the key by which the add methods and prepare() find the widget. Those
        // that use fields.value() without a null check need their column to be present in the
        // card's config.
        fields.insert(f.column, w);
        form->addRow(f.label, w);
    }
    btnSave = saveButton;
    btnCancel = cancelButton;
    auto* commandRow = new QHBoxLayout;
    auto* below = new QVBoxLayout;
    // Needs the fields map and the form complete, and has to come before the layouts below take
    // the form over. The rows it fills are placed above and below the fields.
    addCommands(commandRow, below);
    QHBoxLayout* buttons = buttonRow();
    // The fields scroll when the screen is too low for them; Save and Cancel
    // stay in sight.
    auto* layout = new QVBoxLayout(fieldsBox());
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addLayout(commandRow);
    if (config.name == QLatin1String("NewKSP")) {
        // The farm's fields on a first page, its evaluation on a second; it opens on the first.
        auto* pages = new QTabWidget(this);
        pages->setObjectName(QStringLiteral("PageControl1"));
        auto* general = new QWidget(pages);
        general->setObjectName(QStringLiteral("TabSheet1"));
        general->setLayout(form);
        pages->addTab(general, QStringLiteral("Общая информация"));
        pages->addTab(farmEvaluation(), QStringLiteral("Оценка угодий"));
        layout->addWidget(pages);
        // addCommands() has already chained its steps, so this wrapper runs them first and turns
        // to the first page last. The earlier function is copied into the lambda; calling
        // m_onPrepare from within it would recurse without end.
        auto previous = m_onPrepare;
        m_onPrepare = [previous, pages] {
            if (previous)
                previous();
            pages->setCurrentIndex(0);
        };
    } else {
        layout->addLayout(form);
    }
    layout->addLayout(below);
    auto* card = new QVBoxLayout(this);
    card->addWidget(fieldsArea(), 1);
    card->addLayout(buttons);
    card->addWidget(StatusBar1);
}

// Makes a command button, files it under its name and runs its action through the guard. The name
// is copied at once, so callers may pass the bytes of a temporary string.
QPushButton* TDirectoryCard::command(QBoxLayout* row, const char* name, const QString& text,
                                     const QString& tip, std::function<void()> run) {
    auto* b = new QPushButton(text, this);
    b->setObjectName(QString::fromLatin1(name));
    b->setToolTip(tip);
    row->addWidget(b);
    commands.insert(b->objectName(), b);
    connect(b, &QPushButton::clicked, this, [run = std::move(run)] { CommandGuard::run(run); });
    return b;
}

// Returns the horizontal line a field stands in, making one when needed, so that buttons and
// drop-downs can be put beside it. A second call for the same column finds the holder made by the
// first and gives back the same line, which lets several methods add to it.
QHBoxLayout* TDirectoryCard::lineOf(const QString& column) {
    QWidget* box = fields.value(column);
    if (auto* line = qobject_cast<QHBoxLayout*>(box->parentWidget()->layout());
        line && box->parentWidget() != this)
        return line;
    auto* holder = new QWidget(this);
    auto* line = new QHBoxLayout(holder);
    line->setContentsMargins(0, 0, 0, 0);
    // replaceWidget() hands back the layout item of the old box, which the caller must delete; the
    // box itself lives on and moves into the holder. From here on the form knows the row by its
    // holder, not by the field.
    delete m_form->replaceWidget(box, holder);
    line->addWidget(box, 1);
    return line;
}

QBoxLayout* TDirectoryCard::nameChoice(const QString& column, const char* objectName, Dataset* list,
                                       const QString& key, const QString& text) {
    // Puts a drop-down of names beside a code field. The code box gets a fixed width and its
    // stretch is taken back to 0, so the drop-down, added with stretch 1, has the rest of the
    // line.
    QHBoxLayout* line = lineOf(column);
    QWidget* holder = line->parentWidget();
    fields.value(column)->setFixedWidth(80);
    line->setStretch(0, 0);
    Dataset* record = logic.dataset();
    auto* choice = new Forms::NameChoice(record, column, list, key, text, holder);
    choice->setObjectName(QString::fromLatin1(objectName));
    line->addWidget(choice, 1);
    // Brings the drop-down in line when the record changes. exec() switches following off after
    // the card closes, so moving through the list then doesn't run this for a hidden card.
    const auto follow = [choice] {
        if (choice->following)
            CommandGuard::run([choice] { choice->showCode(); });
    };
    for (auto signal : {&Dataset::resetDone, &Dataset::stateChanged})
        connect(record, signal, choice, follow);
    connect(record, &Dataset::rowChanged, choice, follow);
    connect(record, &Dataset::currentRowChanged, choice, follow);
    auto previous = m_onPrepare;
    // The chaining pattern used by most of the add methods: keep the old function, call it first,
    // then do the new step. The null test covers the first step of a card.
    m_onPrepare = [previous, choice] {
        if (previous)
            previous();
        choice->prepare();
    };
    return line;
}

QWidget* TDirectoryCard::farmEvaluation() {
    Dataset* ds = logic.dataset();
    // Makes a bound box and files it in fields like those from the config, so the evaluation
    // columns can be found the same way.
    const auto edit = [this, ds](const char* column) {
        auto* e = new QLineEdit(this);
        const QString name = QString::fromLatin1(column);
        bindEdit(e, ds, name);
        e->setObjectName(name);
        fields.insert(name, e);
        return e;
    };
    auto* page = new QWidget(this);
    page->setObjectName(QStringLiteral("TabSheet2"));
    auto* layout = new QVBoxLayout(page);

    auto* shares = new QGroupBox(QStringLiteral("Паевание и денежная оценка хозяйства"), page);
    auto* sharesLayout = new QVBoxLayout(shares);
    auto* averages = new QFormLayout;
    const std::pair<const char*, const char*> averageFields[] = {
        {"Средний индекс плодородия", "Pay"},
        {"Средний бал бонитета", "Agro"},
        {"Размер пая, га", "AreaPay"},
        {"Средняя стоимость пая  в 1995 г.", "CostPay"}};
    for (const auto& [label, column] : averageFields)
        averages->addRow(QString::fromUtf8(label), edit(column));
    sharesLayout->addLayout(averages);
    // Land kinds by columns, their area, cost and grade by rows.
    auto* grid = new QGridLayout;
    const char* const kinds[] = {"Пашня", "Пастбища", "Луга", "Сады"};
    // Runs parallel to kinds: the suffix at a position belongs to the land kind at the same
    // position, so both must be changed together.
    const char* const suffixes[] = {"Ril", "Pas", "Sin", "Sad"};
    const std::pair<const char*, const char*> rows[] = {{"Площадь угодий, га.", "Area"},
                                                        {"Стоимость 1 га.угодий в 1995 г.", "Cost"},
                                                        {"Средний бал бонитета", "Agro"}};
    for (int k = 0; k < 4; ++k)
        grid->addWidget(new QLabel(QString::fromUtf8(kinds[k]), page), 0, k + 1);
    // Row 0 and column 0 hold the headings, hence the + 1 on both. Column names are put together
    // from the row's prefix and the kind's suffix: r = 1 and k = 2 give "Cost" + "Sin", the column
    // CostSin. The bytes passed to edit() are temporary, but it copies them into a string before
    // the call ends.
    for (int r = 0; r < 3; ++r) {
        grid->addWidget(new QLabel(QString::fromUtf8(rows[r].first), page), r + 1, 0);
        for (int k = 0; k < 4; ++k)
            grid->addWidget(edit((QString::fromLatin1(rows[r].second) + QLatin1String(suffixes[k]))
                                     .toLatin1()
                                     .constData()),
                            r + 1, k + 1);
    }
    sharesLayout->addLayout(grid);
    layout->addWidget(shares);

    auto* income = new QGroupBox(
        QStringLiteral("Уточненный расчёт денежной оценки по сельскохозяйственному предприятию"), page);
    auto* incomeLayout = new QFormLayout(income);
    const std::pair<const char*, const char*> incomeFields[] = {
        {"Абсолютний pентний доход, центнеpов", "AbsInCome"},
        {"Срок капитализации pентного дохода, лет", "TimeCap"},
        {"Цена центнеpа зеpна, гpивен", "CostGrain"}};
    for (const auto& [label, column] : incomeFields)
        incomeLayout->addRow(QString::fromUtf8(label), edit(column));
    layout->addWidget(income);
    layout->addStretch();
    return page;
}

// The codes and names of the current records of the levels above the
// card's record, shown at every show.
void TDirectoryCard::addLevelHeader() {
    const QString& name = logic.config().name;
    // A level is kept as a pointer to a member of TDM2, not as a dataset, so it is resolved only
    // when the card is shown and DM2 may be absent until then.
    struct Above {
        const char* key;
        const char* label;
        Dataset* TDM2::*level;
        const char* code;
    };
    const Above above[] = {{"Area", "Область", &TDM2::TbArea, "ID_Area"},
                           {"Region", "Район", &TDM2::TbRegion, "ID_Region"},
                           {"Advice", "Совет", &TDM2::TbAdvice, "ID_Advice"}};
    const auto box = [this](const QString& object) {
        auto* b = new QLineEdit(this);
        b->setObjectName(object);
        b->setReadOnly(true);
        return b;
    };
    // Each box with the dataset and column it shows; a null dataset: the card's record.
    QList<std::tuple<QLineEdit*, Dataset * TDM2::*, QString>> shown;
    const bool farm = name == QLatin1String("NewKSP");
    if (farm) {
        // "Код КУАТУ": the oblast's and raion's codes and the farm's council, then their names.
        auto* codes = new QHBoxLayout;
        for (const Above& a : above) {
            QLineEdit* b = box(QStringLiteral("ed%1Code").arg(QLatin1String(a.key)));
            codes->addWidget(b);
            // The comparison goes through string_view to compare the letters; two const char
            // pointers would be compared by address. The council code gets a null level and is
            // read from the farm's own record, while area and region come from their current
            // records.
            shown.append(
                {b, a.key == std::string_view("Advice") ? nullptr : a.level, QString::fromLatin1(a.code)});
        }
        m_form->insertRow(1, QStringLiteral("Код КУАТУ"), codes);
        // Only area and region get a name row, at form rows 2 and 3, right behind the codes
        // inserted at row 1.
        for (int i = 0; i < 2; ++i) {
            QLineEdit* b = box(QStringLiteral("ed%1Name").arg(QLatin1String(above[i].key)));
            m_form->insertRow(2 + i, QString::fromUtf8(above[i].label), b);
            shown.append({b, above[i].level, QStringLiteral("Name")});
        }
    } else {
        // The number of levels above the record: a region has the area, a council has area and
        // region, and what is left, the settlement card, has all three.
        const int levels = name == QLatin1String("NewRegion")   ? 1
                           : name == QLatin1String("NewAdvice") ? 2
                                                                : 3;
        // Inserting at row i pushes the card's own fields down and keeps the levels in order on
        // top. For NewAdvice the area takes row 0 and the region row 1, with the first field
        // behind them.
        for (int i = 0; i < levels; ++i) {
            auto* line = new QHBoxLayout;
            QLineEdit* code = box(QStringLiteral("ed%1Code").arg(QLatin1String(above[i].key)));
            code->setMaximumWidth(90);
            QLineEdit* title = box(QStringLiteral("ed%1Name").arg(QLatin1String(above[i].key)));
            line->addWidget(code);
            line->addWidget(title, 1);
            m_form->insertRow(i, QString::fromUtf8(above[i].label), line);
            shown.append({code, above[i].level, QString::fromLatin1(above[i].code)});
            shown.append({title, above[i].level, QStringLiteral("Name")});
        }
    }
    auto previous = m_onPrepare;
    m_onPrepare = [this, previous, shown] {
        if (previous)
            previous();
        for (const auto& [b, level, column] : shown) {
            // Three cases are told apart here: a level read from DM2, a level without DM2, which
            // leaves the box blank, and no level, which means the card's own record.
            Dataset* ds = level ? (DM2 ? DM2->*level : nullptr) : logic.dataset();
            b->setText(ds && ds->isActive() && !ds->isEmpty() ? ds->fieldByName(column).AsString()
                                                              : QString());
        }
    };
}

// The member's own commands: picks and compositions of the person, firm and
// territorial cards, in the order their rows and show steps are added.
void TDirectoryCard::addCommands(QBoxLayout* row, QBoxLayout* below) {
    const QString& name = logic.config().name;
    const auto is = [&name](std::initializer_list<const char*> cards) {
        for (const char* card : cards)
            if (name == QLatin1String(card))
                return true;
        return false;
    };
    // The order of the calls counts beyond the look of the card. Each method may wrap or move form
    // rows and add a show step, so a later one finds the form as the earlier ones left it.
    if (is({"NewPeople", "NewFirms", "NewStreet"}))
        addTerritoryNames(row, below);
    if (is({"NewPeople", "NewFirms"}))
        addStreetCommands(row);
    // Comes before the name choices because the bank's pick has to write the new name into this
    // box; the other cards pass null.
    QLineEdit* bankName = is({"NewBankscores"}) ? addBankName(below) : nullptr;
    addNameChoices(row, bankName);
    if (is({"NewFirms"}))
        addVatChoice();
    if (is({"NewWorking"}))
        addEmployerName();
    if (is({"NewBankscores"}))
        addCurrencyChoice();
    if (is({"NewRegion", "NewAdvice", "NewPlace", "NewKSP"}))
        addLevelHeader();
    if (is({"NewAdvice", "NewPlace"}))
        addPlaceKind();
    if (is({"NewPeople"}))
        joinDocumentNumber();
    if (is({"NewTypeLand"}))
        addLandGroup(below);
    if (is({"NewPeople"}))
        addPersonCommands(row);
    if (is({"NewUses"}))
        addPurposes(row, below);
    if (is({"NewAdvice", "NewPlace", "NewRegion", "NewArea"}))
        addBodies(below);
}

// The names of the record's territorial code, read-only, refreshed as the
// code changes; the street card's kind by name and its settlement pick.
void TDirectoryCard::addTerritoryNames(QBoxLayout* row, QBoxLayout* below) {
    const QString& name = logic.config().name;
    const auto ds = [this] { return logic.dataset(); };
    auto* panel = new QFormLayout;
    below->addLayout(panel);
    QList<QLineEdit*> boxes;
    const std::pair<const char*, const char*> levels[] = {
        {"edArea", "Область"}, {"edRegion", "Район"}, {"edAdvice", "Совет"}, {"edPlace", "Нас.пункт"}};
    for (const auto& [object, label] : levels) {
        auto* box = new QLineEdit(this);
        box->setObjectName(QString::fromLatin1(object));
        box->setReadOnly(true);
        panel->addRow(QString::fromUtf8(label), box);
        boxes << box;
    }
    // The cast holds only while ID_Kuatu is an ordinary text field in the configs of the cards
    // that come here.
    auto* code = static_cast<QLineEdit*>(fields.value(QStringLiteral("ID_Kuatu")));
    const auto refresh = [boxes, code] {
        if (!DM2)
            return;
        // LocateKoatuu() leaves its findings in the name members of the shared DM2, so they are
        // copied right after the call, before another lookup can replace them.
        DM2->LocateKoatuu(code->text().trimmed(), 0);
        const QString names[] = {DM2->AreaName, DM2->RegionName, DM2->AdviceName, DM2->PlaceName};
        for (int i = 0; i < 4; ++i)
            boxes[i]->setText(names[i]);
    };
    // textChanged also comes when the text is set by the program, so the names follow both typing
    // and a code written by a picker.
    connect(code, &QLineEdit::textChanged, this, [refresh] { CommandGuard::run(refresh); });
    auto previous = m_onPrepare;
    m_onPrepare = [previous, refresh] {
        if (previous)
            previous();
        refresh();
    };
    // The street's kind is chosen by name; the card starts there.
    if (name == QLatin1String("NewStreet")) {
        QWidget* plain = fields.value(QStringLiteral("ID_TypeStreet"));
        auto* kinds = new QComboBox(this);
        kinds->setObjectName(QStringLiteral("cbTypeStreet"));
        bindLookupCombo(kinds, ds(), QStringLiteral("ID_TypeStreet"), DM2->TbTypeStreet,
                        QStringLiteral("ID_TypeStreet"), QStringLiteral("Name"));
        // Called with the same table that feeds the drop-down, plus the caption and name that
        // belong to that classifier.
        WatchEmptyClassifier(kinds, DM2->TbTypeStreet, QStringLiteral("Тип улицы (проезда)"),
                             QStringLiteral("TypeStreet"));
        m_form->replaceWidget(plain, kinds);
        plain->hide();
        // Replaces the map entry of the hidden plain box. prepare() gives the focus to whatever
        // stands under the first column, so it reaches the drop-down and not an invisible field.
        fields.insert(QStringLiteral("ID_TypeStreet"), kinds);
    }
    if (name == QLatin1String("NewStreet"))
        command(row, "btnKoatu", QStringLiteral("КУАТУ ..."), QStringLiteral("Список населённых пунктов"),
                [this, ds] {
                    // The typing is committed before the picker works on the record. Afterwards
                    // the code box is reloaded through its binder, so it shows what the record
                    // holds now.
                    commitTyping();
                    Parties::PickKoatuu(*ds());
                    if (auto* binder =
                            fields.value(QStringLiteral("ID_Kuatu"))->findChild<DatasetFieldBinder*>())
                        binder->reload();
                });
}

// The street's text beside its code, the street and settlement picks and
// the address composed of them.
void TDirectoryCard::addStreetCommands(QBoxLayout* row) {
    const QString& name = logic.config().name;
    const auto ds = [this] { return logic.dataset(); };
    const Parties::OpenList open = openList;
    StreetText = new QLineEdit(this);
    StreetText->setObjectName(QStringLiteral("StreetText"));
    StreetText->setReadOnly(true);
    // The street's text beside its code, also while a code is typed there.
    auto* streetCode = static_cast<QLineEdit*>(fields.value(QStringLiteral("ID_Street")));
    // The code box moves into a line of its own; the text box beside it takes the spare width, and
    // the street button further down joins the same line.
    QHBoxLayout* streetLine = lineOf(QStringLiteral("ID_Street"));
    streetCode->setFixedWidth(80);
    streetLine->setStretch(0, 0);
    streetLine->addWidget(StreetText, 1);
    // Looks the street up only while the user is in the code box. Texts set by the program are
    // skipped, as prepare() and the street picker set StreetText themselves.
    connect(streetCode, &QLineEdit::textChanged, this, [this, streetCode](const QString& text) {
        if (streetCode->hasFocus() && DM2)
            CommandGuard::run([this, text] {
                StreetText->setText(DM2->GetStreetText(VlmFunctions::StrToIntLenient(text)));
            });
    });
    command(row, "btnKoatu", QStringLiteral("КУАТУ ..."), QStringLiteral("Список населённых пунктов"),
            [ds] { Parties::PickKoatuu(*ds()); });
    command(streetLine, "btnStreet", QStringLiteral("Улица ..."),
            name == QLatin1String("NewPeople") ? QStringLiteral("Список улиц")
                                               : QStringLiteral("Список проездов"),
            [this, ds, open] {
                commitTyping();
                const QString text = Parties::PickStreet(*ds(), open);
                // A null string means that no street was picked and the old text stays. An empty
                // but non-null answer does replace it, so isNull() must not become isEmpty().
                if (!text.isNull())
                    StreetText->setText(text);
            });
    command(row, "btnAddress", QStringLiteral("Адрес"),
            QStringLiteral("Сформировать адрес из внесённой улицы, дома, корпуса и квартиры"), [this, ds] {
                commitTyping();
                // The address takes the street from the text box, not from the code, so StreetText
                // has to match the record when this runs.
                Parties::FillAddress(*ds(), QStringLiteral("Address"), StreetText->text());
            });
}

// An account's bank: its name from the bank list, empty for an unknown code.
QLineEdit* TDirectoryCard::addBankName(QBoxLayout* below) {
    const auto ds = [this] { return logic.dataset(); };
    auto* bankName = new QLineEdit(this);
    bankName->setObjectName(QStringLiteral("BankName"));
    bankName->setReadOnly(true);
    below->addWidget(bankName);
    auto previous = m_onPrepare;
    m_onPrepare = [previous, ds, bankName] {
        if (previous)
            previous();
        // Locating moves the current record of the shared bank dataset. This happens at each show,
        // and a code that isn't found gives an empty name, not the one left from the previous
        // account.
        Dataset& banks = *DM1->QbBank;
        const bool found =
            banks.locate(QStringLiteral("ID_Bank"), ds()->fieldByName(QStringLiteral("ID_Bank")).Value());
        bankName->setText(found ? banks.fieldByName(QStringLiteral("Name")).AsString() : QString());
    };
    return bankName;
}

// Codes with the names of their directories beside them, and the picks of
// the card's lists; a pick of a bank shows its name in bankName.
void TDirectoryCard::addNameChoices(QBoxLayout* row, QLineEdit* bankName) {
    const QString& name = logic.config().name;
    const auto ds = [this] { return logic.dataset(); };
    const Parties::OpenList open = openList;
    // One row for a code field with a drop-down: the card and column it belongs to, the
    // drop-down's object name, and the dataset with its key and text fields.
    struct Choice {
        const char* card;
        const char* column;
        const char* object;
        Dataset* list;
        const char* key;
        const char* text;
    };
    // Without both modules the dataset pointers below are null, and the loop leaves those rows
    // out; a member of a missing module is never read.
    const bool modules = DM1 && DM2;
    const Choice choices[] = {
        {"NewPeople", "ID_Country", "cbCountry", modules ? DM2->TbCountry : nullptr, "ID_Country", "Name"},
        {"NewPeople", "Citizenship", "cbCitizenship", modules ? DM2->TbCountry : nullptr, "ID_Country",
         "Name"},
        {"NewPeople", "ID_TypeDoc", "cbTypeDoc", modules ? DM2->TbTypeDoc : nullptr, "ID_TypeDoc", "Name"},
        {"NewFirms", "Citizenship", "cbCitizenship", modules ? DM2->TbCountry : nullptr, "ID_Country",
         "Name"},
        {"NewFirms", "ID_TypeFirm", "cbTypeFirm", modules ? DM2->TbTypeFirm : nullptr, "ID_TypeFirm", "Name"},
        {"NewFirms", "ID_TypeDoc", "cbTypeDoc", modules ? DM2->TbTypeDoc : nullptr, "ID_TypeDoc", "Name"},
        {"NewTypeDec", "ID_TypeOrg", "cbTypeOrg", modules ? DM2->TbTypeOrg : nullptr, "ID_TypeOrg", "Name"},
        // The names come from the read-only cursor of the person table.
        {"NewWorking", "ID_People", "cbPeople", modules ? DM1->QsPeople : nullptr, "ID_People", "Family"},
        {"NewWorking", "ID_TypeWorking", "cbTypeWorking", modules ? DM2->TbTypeWorking : nullptr,
         "ID_TypeWorking", "Name"},
    };
    QHash<QString, QBoxLayout*> choiceRows;
    // The farm's firm is picked beside its name.
    if (name == QLatin1String("NewKSP"))
        choiceRows.insert(QStringLiteral("ID_Firm"), lineOf(QStringLiteral("Name")));
    // Each line made for a drop-down is remembered under its record column, because the picks
    // below look there for their place.
    for (const Choice& c : choices)
        if (name == QLatin1String(c.card) && c.list)
            choiceRows.insert(QString::fromLatin1(c.column),
                              nameChoice(QString::fromLatin1(c.column), c.object, c.list,
                                         QString::fromLatin1(c.key), QString::fromLatin1(c.text)));
    for (const Parties::Pick& pick : Parties::PicksOf(name)) {
        const Directory::ListConfig* list = Directory::list(pick.list);
        // Beside its code when it has a drop-down, else in the command row.
        QBoxLayout* at = pick.copies.isEmpty() ? row : choiceRows.value(pick.copies.first().second, row);
        command(at, pick.button.toLatin1().constData(), list->caption + QStringLiteral(" ..."), pick.tip,
                [this, ds, open, pick, list, bankName] {
                    commitTyping();
                    Dataset& source = *Directory::dataset(list->dataset);
                    // After a successful pick the source dataset stands on the chosen record, so
                    // the bank's name can be taken from it directly. bankName is null on cards
                    // other than the account's.
                    if (Parties::RunPick(*ds(), pick, source, open) && bankName)
                        bankName->setText(source.fieldByName(QStringLiteral("Name")).AsString());
                });
    }
}

// A firm's VAT choice: its payer code is shown only for "да".
void TDirectoryCard::addVatChoice() {
    const auto ds = [this] { return logic.dataset(); };
    // The plain field made from the config is swapped for the drop-down in the same form row and
    // only hidden; it stays a child of the card.
    QWidget* plain = fields.value(QStringLiteral("PDV"));
    auto* choice = new QComboBox(this);
    choice->setObjectName(QStringLiteral("cbPDV"));
    choice->addItem(QStringLiteral("да"), 1);
    choice->addItem(QStringLiteral("нет"), 0);
    m_form->replaceWidget(plain, choice);
    plain->hide();
    QWidget* code = fields.value(QStringLiteral("ID_TaxPdv"));
    // Index 0 is "да", so the order of the two addItem() calls matters here. The payer code has to
    // stay directly in the form: wrapped by lineOf(), its row would be known by the holder and not
    // be found.
    const auto show = [this, choice, code] { m_form->setRowVisible(code, choice->currentIndex() == 0); };
    // activated comes from the user's choice alone, not from setCurrentIndex(), so showing a
    // record doesn't start editing it. The item's data is stored, 1 or 0, not its position.
    connect(choice, &QComboBox::activated, this, [ds, choice, show] {
        CommandGuard::run([ds, choice] {
            Dataset& d = *ds();
            if (d.state() == Dataset::State::Browse)
                d.edit();
            d.fieldByName(QStringLiteral("PDV")).setValue(choice->currentData());
        });
        show();
    });
    auto previous = m_onPrepare;
    m_onPrepare = [previous, ds, choice, show] {
        if (previous)
            previous();
        const DatasetField& pdv = ds()->fieldByName(QStringLiteral("PDV"));
        // A null value selects nothing, and so does a number that is not among the items, as
        // findData() then gives -1. In both cases the payer code is hidden.
        choice->setCurrentIndex(pdv.IsNull() ? -1 : choice->findData(pdv.AsInteger()));
        show();
    };
}

// The employee's firm, by its short name.
void TDirectoryCard::addEmployerName() {
    auto* firm = new QLineEdit(this);
    firm->setObjectName(QStringLiteral("FirmName"));
    firm->setReadOnly(true);
    m_form->insertRow(1, QStringLiteral("Предприятие"), firm);
    auto previous = m_onPrepare;
    m_onPrepare = [previous, firm] {
        if (previous)
            previous();
        // The name is that of the firm current in DM1, not one looked up from a code in the
        // employee's record, so the firm list's position decides what is shown here.
        Dataset* firms = DM1 ? DM1->QbFirm : nullptr;
        firm->setText(firms && firms->isActive() && !firms->isEmpty()
                          ? firms->fieldByName(QStringLiteral("Name_Small")).AsString()
                          : QString());
    };
}

// An account's currency.
void TDirectoryCard::addCurrencyChoice() {
    const auto ds = [this] { return logic.dataset(); };
    auto* choice = new QComboBox(this);
    choice->setObjectName(QStringLiteral("cbVal"));
    // Position and stored number happen to agree in this list, but the code goes through the item
    // data, so the items could be put in another order.
    for (const auto& [text, value] : {std::pair{"UAH", 0}, std::pair{"USD", 1}, std::pair{"EUR", 2}})
        choice->addItem(QString::fromLatin1(text), value);
    // After the account number.
    int at = -1;
    QFormLayout::ItemRole role;
    // Finds the row of the account number to insert behind it: at row 2, the currency becomes row
    // 3. A field that isn't in the form gives -1, and the currency would then go to the very top.
    m_form->getWidgetPosition(fields.value(QStringLiteral("CountNumber")), &at, &role);
    m_form->insertRow(at + 1, QStringLiteral("Валюта"), choice);
    connect(choice, &QComboBox::activated, this, [ds, choice] {
        CommandGuard::run([ds, choice] {
            Dataset& d = *ds();
            if (d.state() == Dataset::State::Browse)
                d.edit();
            d.fieldByName(QStringLiteral("ID_Val")).setValue(choice->currentData());
        });
    });
    auto previous = m_onPrepare;
    m_onPrepare = [previous, ds, choice] {
        if (previous)
            previous();
        // Same rule as for the VAT choice: null or an unlisted number leaves the drop-down without
        // a selection.
        const DatasetField& val = ds()->fieldByName(QStringLiteral("ID_Val"));
        choice->setCurrentIndex(val.IsNull() ? -1 : choice->findData(val.AsInteger()));
    };
}

// Councils and settlements: the letter of their kind before the name.
void TDirectoryCard::addPlaceKind() {
    const auto ds = [this] { return logic.dataset(); };
    // The line may have been made already by another method; inserting at 0 puts the letter before
    // the name in both cases.
    QHBoxLayout* line = lineOf(QStringLiteral("Name"));
    auto* kind = new QLineEdit(this);
    kind->setObjectName(QStringLiteral("ID_TypePlace"));
    bindEdit(kind, ds(), QStringLiteral("ID_TypePlace"));
    // The kind is a single letter, so the box accepts no more than one character.
    kind->setMaxLength(1);
    kind->setMaximumWidth(30);
    fields.insert(kind->objectName(), kind);
    line->insertWidget(0, kind);
}

// A person's document: series and number on one line.
void TDirectoryCard::joinDocumentNumber() {
    QWidget* number = fields.value(QStringLiteral("Pas_Number"));
    // takeRow() takes the row out without deleting its widgets and leaves both layout items to the
    // caller. The old label is deleted along with the items, while the number box must survive,
    // since it is added to the series line next.
    QFormLayout::TakeRowResult taken = m_form->takeRow(number);
    if (taken.labelItem)
        delete taken.labelItem->widget();
    delete taken.labelItem;
    delete taken.fieldItem;
    QHBoxLayout* line = lineOf(QStringLiteral("Pas_Serial"));
    line->addWidget(number, 1);
    // The label is asked for by the holder, because lineOf() has put that in the form in place of
    // the series box.
    if (auto* label = qobject_cast<QLabel*>(m_form->labelForField(line->parentWidget())))
        label->setText(QStringLiteral("Документ серия/номер"));
}

// The group of land: a choice that stores its number.
void TDirectoryCard::addLandGroup(QBoxLayout* below) {
    const auto ds = [this] { return logic.dataset(); };
    auto* choice = new QComboBox(this);
    choice->setObjectName(QStringLiteral("cbType"));
    // The stored numbers have gaps and differ from the positions: "рілля" stands at index 1 and
    // stores 3. Reading and writing therefore go through the item data, never through the index.
    const std::pair<const char*, int> groups[] = {{"інші", 0},
                                                  {"рілля", 3},
                                                  {"насадження", 4},
                                                  {"сіножаті", 5},
                                                  {"пасовища", 6},
                                                  {"житлова забудова, одно-двох поверхова", 8},
                                                  {"житлова забудова, трьома и більше поверхами", 9},
                                                  {"забудовані землі", 10}};
    for (const auto& [text, value] : groups)
        choice->addItem(QString::fromUtf8(text), value);
    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("Группа угодий"), choice);
    below->addLayout(form);
    connect(choice, &QComboBox::activated, this, [ds, choice] {
        CommandGuard::run([ds, choice] {
            Dataset& d = *ds();
            if (d.state() == Dataset::State::Browse)
                d.edit();
            d.fieldByName(QStringLiteral("ID_Type")).setValue(choice->currentData());
        });
    });
    auto previous = m_onPrepare;
    m_onPrepare = [previous, ds, choice] {
        if (previous)
            previous();
        // A stored number missing from the table above leaves the choice empty; the record is not
        // changed by this.
        choice->setCurrentIndex(choice->findData(ds()->fieldByName(QStringLiteral("ID_Type")).AsInteger()));
    };
}

// A person's surname declined, and the birth date from the tax code.
void TDirectoryCard::addPersonCommands(QBoxLayout* row) {
    const auto ds = [this] { return logic.dataset(); };
    // Both declension commands read Family and differ only in the target column and the flag:
    // Family2 with true, Family3 with false. The typing is committed first, as the record is what
    // they work on.
    command(row, "btnFamily2", QStringLiteral("кому ?"), QStringLiteral("Склонение фамилии"), [this, ds] {
        commitTyping();
        Parties::FillDeclension(*ds(), QStringLiteral("Family"), QStringLiteral("Family2"), true);
    });
    command(row, "btnFamily3", QStringLiteral("кого ?"), QStringLiteral("Склонение фамилии"), [this, ds] {
        commitTyping();
        Parties::FillDeclension(*ds(), QStringLiteral("Family"), QStringLiteral("Family3"), false);
    });
    command(row, "btnBirth", QStringLiteral("Дата рождения"),
            QStringLiteral("Формирование даты рождения по идентификационному коду"), [this, ds] {
                commitTyping();
                Parties::FillBirthDate(*ds());
            });
}

// The purposes of a use: their grid, add (also the Insert key) and delete.
void TDirectoryCard::addPurposes(QBoxLayout* row, QBoxLayout* below) {
    const Parties::OpenList open = openList;
    auto* grid = new QTableView(this);
    grid->setObjectName(QStringLiteral("DBGridUses"));
    grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // The heading has to be on the field before the grid is bound to the dataset two lines down.
    if (DatasetField* f = DM2->TbUsesLnk->findField(QStringLiteral("NameUses")))
        f->setDisplayLabel(QStringLiteral("Использование"));
    bindGrid(grid, DM2->TbUsesLnk, {QStringLiteral("NameUses")})->model()->setEditable(false);
    below->addWidget(grid);
    QPushButton* add =
        command(row, "btnAddUses", QStringLiteral("+"), QStringLiteral("Создание"), [this, open] {
            commitTyping();
            Parties::AddPurpose(Hint(), open);
            // The show step runs again after an addition, because the Hint it depends on may be
            // different by then.
            m_onPrepare();
        });
    QPushButton* del = command(row, "btnDelUses", QStringLiteral("-"), QStringLiteral("Удаление"),
                               [] { Parties::DeletePurpose(); });
    // The Insert key in the purposes adds one.
    auto* insert = new QAction(grid);
    insert->setShortcut(QKeySequence(Qt::Key_Insert));
    // With this context the key works only while the grid itself has the focus, so Insert keeps
    // its usual meaning in the text fields. It clicks the add button, and so takes the same
    // guarded path.
    insert->setShortcutContext(Qt::WidgetShortcut);
    grid->addAction(insert);
    connect(insert, &QAction::triggered, add, &QPushButton::click);
    // Set without chaining, unlike elsewhere: the methods that addCommands() runs earlier for
    // NewUses leave no show step. One added for this card before this point would be lost.
    // Deleting is offered only for a card opened in "Edit" mode.
    m_onPrepare = [this, del] { del->setEnabled(Hint() == QLatin1String("Edit")); };
}

// The bodies of a territorial unit with their heads; councils and
// settlements lose their head with a firm that has no employees, oblasts
// and raions keep it.
void TDirectoryCard::addBodies(QBoxLayout* below) {
    const QString& name = logic.config().name;
    const auto ds = [this] { return logic.dataset(); };
    const Parties::OpenList open = openList;
    const bool lower = name == QLatin1String("NewAdvice") || name == QLatin1String("NewPlace");
    auto* bodies = new QFormLayout;
    below->addLayout(bodies);
    // All four cards have the "Rda" body; regions and areas get "Lnd" as well. The prefix forms
    // the record columns, such as Rda_Firm and Rda_People, and the names of the boxes and buttons.
    QStringList prefixes{QStringLiteral("Rda")};
    if (!lower)
        prefixes << QStringLiteral("Lnd");
    for (const QString& prefix : prefixes) {
        const bool rda = prefix == QLatin1String("Rda");
        const QString firm = prefix + QStringLiteral("_Firm"), head = prefix + QStringLiteral("_People");
        auto* firmName = new QLineEdit(this);
        firmName->setObjectName(prefix + QStringLiteral("FirmName"));
        firmName->setReadOnly(true);
        auto* headName = new QLineEdit(this);
        headName->setObjectName(prefix + QStringLiteral("PeopleName"));
        headName->setReadOnly(true);
        auto* firmRow = new QHBoxLayout;
        auto* headRow = new QHBoxLayout;
        firmRow->addWidget(firmName, 1);
        headRow->addWidget(headName, 1);
        bodies->addRow(rda ? QStringLiteral("Совет") : QStringLiteral("Земельные ресурсы"), firmRow);
        bodies->addRow(rda ? QStringLiteral("глава") : QStringLiteral("начальник"), headRow);
        command(firmRow, (QStringLiteral("btn") + firm).toLatin1().constData(), QStringLiteral("..."),
                QString(), [ds, open, lower, firm, head, firmName, headName] {
                    if (!Parties::PickBody(*ds(), firm, head, lower, open))
                        return;
                    // The head is read back from the record after the pick. On councils and
                    // settlements a null head also blanks the firm box; on the upper cards the
                    // firm's name is shown even without a head.
                    const bool cleared = ds()->fieldByName(head).IsNull();
                    firmName->setText(lower && cleared
                                          ? QString()
                                          : DM1->QbFirm->fieldByName(QStringLiteral("Name_Who")).AsString());
                    headName->setText(Parties::PersonName(ds()->fieldByName(head).Value()));
                });
        command(headRow, (QStringLiteral("btn") + head).toLatin1().constData(), QStringLiteral("..."),
                QString(), [ds, open, lower, firm, head, firmName, headName] {
                    if (!Parties::PickHead(*ds(), firm, head, open))
                        return;
                    // On the lower cards picking a head settles the firm too, so both boxes are
                    // refreshed. On the upper ones only the head's box changes, with the name from
                    // the current row of the employee table.
                    if (lower) {
                        headName->setText(Parties::PersonName(ds()->fieldByName(head).Value()));
                        firmName->setText(DM1->QbFirm->fieldByName(QStringLiteral("Name_Who")).AsString());
                    } else {
                        headName->setText(DM1->TbWorking->fieldByName(QStringLiteral("People")).AsString());
                    }
                });
        // At show the heads' names; a person not found leaves the box as it was.
        auto previous = m_onPrepare;
        // Runs once for each prefix, so a region's card gets two of these steps, one wrapped
        // around the other.
        m_onPrepare = [previous, ds, head, headName] {
            if (previous)
                previous();
            const QString found = Parties::PersonName(ds()->fieldByName(head).Value());
            if (!found.isNull())
                headName->setText(found);
        };
    }
}

void TDirectoryCard::prepare() {
    // The logic is started first and gives the window title; the show steps come after it, as they
    // read the record and may ask for the Hint.
    setWindowTitle(logic.show());
    if (m_onPrepare)
        m_onPrepare();
    // StreetText is there only on cards that went through addStreetCommands(). It is filled from
    // the record here, because the box's own handler reacts only while the user types.
    if (StreetText && DM2)
        StreetText->setText(
            DM2->GetStreetText(logic.dataset()->fieldByName(QStringLiteral("ID_Street")).AsInteger()));
    // The first field, or the street card's kind box.
    const QString first = logic.config().fields.isEmpty() ? QString() : logic.config().fields.first().column;
    // The focus is set last, after the steps that change pages and fill boxes. Looking in the map
    // lets a replacement widget receive it.
    if (QWidget* w = fields.value(first))
        w->setFocus();
}

void TDirectoryCard::save() {
    // The field being typed in may not have reached the record yet, so this comes before saving.
    // An empty result from save() means success; with any other text the card stays open and the
    // user can go on editing.
    commitTyping();
    if (logic.save().isEmpty())
        QDialog::accept();
}

// ---- Search windows ----

TSeekWindow::TSeekWindow(Seek::Subject subject, QWidget* parent) : QDialog(parent), search(subject) {
    // The windows for people and for firms differ only in texts and object names. The three rows
    // have fixed positions, and the row's number is what the search object gets as its option.
    const bool people = subject == Seek::Subject::People;
    setObjectName(people ? QStringLiteral("SeekPeople") : QStringLiteral("SeekFirm"));
    setWindowTitle(people ? QStringLiteral("Поиск физического лица")
                          : QStringLiteral("Поиск юридического лица"));
    const QString labels[3] = {
        people ? QStringLiteral("ФИО") : QStringLiteral("Наименование"),
        people ? QStringLiteral("Адрес проживания") : QStringLiteral("Адрес"),
        people ? QStringLiteral("Индивидуальный номер") : QStringLiteral("Код предприятия"),
    };
    auto* form = new QFormLayout;
    for (int i = 0; i < 3; ++i) {
        options[i] = new QRadioButton(labels[i], this);
        options[i]->setObjectName(QStringLiteral("RadioButton%1").arg(i + 1));
        edits[i] = new QLineEdit(this);
        edits[i]->setObjectName(QStringLiteral("Edit%1").arg(i + 1));
        // The filter watches the edit boxes for focus and Enter, so the radio buttons follow the
        // user without a click.
        edits[i]->installEventFilter(this);
        form->addRow(options[i], edits[i]);
    }
    options[0]->setChecked(true);
    btnFind = new QPushButton(QStringLiteral("&Найти"), this);
    btnFind->setObjectName(QStringLiteral("btnFind"));
    btnNext = new QPushButton(QStringLiteral("&Найти далее"), this);
    btnNext->setObjectName(QStringLiteral("btnNext"));
    // There is nothing to continue before the first search.
    btnNext->setEnabled(false);
    btnClose = new QPushButton(QStringLiteral("&Отменить"), this);
    btnClose->setObjectName(QStringLiteral("btnClose"));
    connect(btnFind, &QPushButton::clicked, this, [this] { CommandGuard::run([this] { find(); }); });
    connect(btnNext, &QPushButton::clicked, this, [this] { CommandGuard::run([this] { findNext(); }); });
    connect(btnClose, &QPushButton::clicked, this, &QDialog::reject);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(btnFind);
    buttons->addWidget(btnNext);
    buttons->addWidget(btnClose);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addLayout(buttons);
}

void TSeekWindow::find() {
    // Switched off before searching, so that a search ending in an error doesn't leave the button
    // offering to continue an older one.
    btnNext->setEnabled(false);
    int option = 0;
    for (int i = 0; i < 3; ++i)
        if (options[i]->isChecked())
            option = i;
    // Only the text of the checked row is used; whatever stands in the other two boxes is ignored.
    search.search(option, edits[option]->text());
    btnNext->setEnabled(search.canFindNext());
}

void TSeekWindow::findNext() {
    btnNext->setEnabled(search.canFindNext());
    search.findNext();
}

void TSeekWindow::showEvent(QShowEvent* event) {
    // The window is kept between uses, so the button is matched to the last search again at each
    // show.
    btnNext->setEnabled(search.canFindNext());
    QDialog::showEvent(event);
}

bool TSeekWindow::eventFilter(QObject* watched, QEvent* event) {
    // Focus in a box checks its radio button, and the event goes on to the box as usual. The
    // release of Enter checks the button, searches at once and is used up here. Events of other
    // objects fall through to the base class.
    for (int i = 0; i < 3; ++i) {
        if (watched != edits[i])
            continue;
        if (event->type() == QEvent::FocusIn)
            options[i]->setChecked(true);
        if (event->type() == QEvent::KeyRelease) {
            const int k = static_cast<QKeyEvent*>(event)->key();
            if (k == Qt::Key_Return || k == Qt::Key_Enter) {
                options[i]->setChecked(true);
                CommandGuard::run([this] { find(); });
                return true;
            }
        }
    }
    return QDialog::eventFilter(watched, event);
}

// ---- Windows by name ----

namespace DirectoryWindows {

namespace {
// Every list, every card that a list opens (on that list's dataset; the last
// such list when several share a card), then the pickers.
Forms::WindowTable table() {
    // The factories keep pointers to the configs, not copies, so lists() and cards() must return
    // containers that outlive the registry. Windows are only described here, not made. A card that
    // no list names as its card is left out, because it would have no dataset.
    Forms::WindowTable all;
    for (const Directory::ListConfig& l : Directory::lists())
        all.append({l.name, [list = &l] { return new TDirectoryList(*list); }});
    for (const Directory::CardConfig& c : Directory::cards()) {
        QString dataset;
        bool listed = false;
        for (const Directory::ListConfig& l : Directory::lists()) {
            if (l.cardName == c.name) {
                dataset = l.dataset;
                listed = true;
            }
        }
        if (listed)
            all.append({c.name, [card = &c, dataset] { return new TDirectoryCard(*card, dataset); }});
    }
    all.append({QStringLiteral("NewForAll"), &Forms::make<TNewForAll>});
    all.append({QStringLiteral("SeekPeople"), [] { return new TSeekWindow(Seek::Subject::People); }});
    all.append({QStringLiteral("SeekFirm"), [] { return new TSeekWindow(Seek::Subject::Firm); }});
    return all;
}
} // namespace

Forms::WindowRegistry& windows() {
    // Built at the first call, which keeps the table free of any order among static objects.
    // reset() below clears the windows through the same object.
    static Forms::WindowRegistry all(table());
    return all;
}

QString exec(const QString& name, const QString& mode) {
    QDialog* w = window(name);
    if (auto* list = qobject_cast<TDirectoryList*>(w)) {
        // A null mode means "don't touch": the Hint from the last use stays. An empty but non-null
        // string would be written. The Hint is set before prepare(), which already reads it, and
        // is read again after the modal run as the answer.
        if (!mode.isNull())
            list->Hint() = mode;
        list->prepare();
        list->logic.show();
        Modal::exec(list);
        return list->Hint();
    }
    if (auto* card = qobject_cast<TDirectoryCard*>(w)) {
        if (!mode.isNull())
            card->Hint() = mode;
        card->prepare();
        Modal::exec(card);
        // Stops the name drop-downs from following the record once the card is closed, as the list
        // goes on moving through the same dataset.
        for (QComboBox* c : card->findChildren<QComboBox*>())
            if (auto* choice = dynamic_cast<Forms::NameChoice*>(c))
                choice->following = false;
        // Closed some other way than its buttons (a runner that just returns).
        card->logic.closedWithoutAnswer();
        return card->Hint();
    }
    if (auto* prompt = qobject_cast<TNewForAll*>(w))
        return prompt->ask();
    // Windows with no mode of their own, such as the search windows, are simply run and give a
    // null string. An unknown name gives the same when no window is found for it.
    if (w)
        Modal::exec(w);
    return QString();
}

bool AskLine(const QString& caption, QString& text) {
    // The prompt is one shared window, so caption and text are set anew for each question. The
    // caller's text is both the starting value and the result, and it is left alone unless the
    // answer is "Ok".
    auto* prompt = static_cast<TNewForAll*>(window(QStringLiteral("NewForAll")));
    prompt->setWindowTitle(caption);
    prompt->Edit->setText(text);
    if (exec(QStringLiteral("NewForAll"), QString()) != QLatin1String("Ok"))
        return false;
    text = prompt->Edit->text();
    return true;
}

void install() {
    ShellLinks::services().AskLine = &AskLine;
    TDM2::ShowTerritoryList = [](const QString& listName, const QString& hint) {
        // The module names the lists by their classes ("TListArea").
        const QString name = listName.startsWith(QLatin1Char('T')) ? listName.mid(1) : listName;
        return exec(name, hint);
    };
}

void reset() {
    // The hooks are cleared before the windows are dropped, so nothing can ask for a window
    // through them in between. The administration window isn't in the registry and is deleted
    // apart; its destructor sets Admin_ to null, so a second call does no harm.
    ShellLinks::services().AskLine = nullptr;
    TDM2::ShowTerritoryList = nullptr;
    windows().reset();
    delete Admin_;
}

} // namespace DirectoryWindows
