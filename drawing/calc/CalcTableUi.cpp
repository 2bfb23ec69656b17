// The calculation table's controls in the drawing editor; every command
// runs in the window-free CalcTableCommands.
#include "drawing/calc/CalcTableUi.h"
#include "register/records/RegisterWindowsUi.h"

#include "data/Data1.h"
#include "drawing/DrawingLinks.h"
#include "drawing/FDrawVlm.h"
#include "drawing/calc/CalcGridModel.h"
#include "forms/CardKitUi.h"
#include "platform/dataset/Dataset.h"
#include "platform/dialogs/CommandGuard.h"
#include "platform/dialogs/PopupKeysUi.h"

#include <QAction>
#include <QDockWidget>
#include <QGridLayout>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QStyledItemDelegate>
#include <QTableView>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace {
// Every keystroke of a cell goes into the table at once.
class KeystrokeDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    // Lets the base class build the editor, then hooks into it when it is a line edit. Each user
    // edit emits commitData, which makes the view hand the text to the model while the editor
    // stays open, so a command started before the cell is left already sees the typed text.
    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                          const QModelIndex& index) const override {
        QWidget* editor = QStyledItemDelegate::createEditor(parent, option, index);
        // The cast gives null for an editor that is no line edit; such an editor commits in the
        // ordinary way when it closes. textEdited comes from the user's typing and not from
        // setText, so loading the cell into the editor writes nothing back. The const_cast is
        // needed because createEditor is const and the commitData signal is not.
        if (auto* line = qobject_cast<QLineEdit*>(editor))
            connect(line, &QLineEdit::textEdited, this,
                    [this, line] { emit const_cast<KeystrokeDelegate*>(this)->commitData(line); });
        return editor;
    }
};

// Searches the window's children at any depth and gives null when no menu has the name. The
// callers may pass that null on to command(), which then adds the action to the window alone.
QMenu* menuNamed(QWidget& window, const char* name) {
    return window.findChild<QMenu*>(QString::fromLatin1(name));
}
} // namespace

CalcTablePanel::CalcTablePanel(TDrawVlm& window) : QObject(&window), Window(window) {
    buildPanel();
    buildTools();
    buildMenus();
    CalcTableCommands& calc = Window.Calc;
    // The callbacks from here on are how the window-free commands reach the widgets. They hold a
    // pointer to this panel, so they may be called only while it exists.
    calc.FocusTable = [this] { StringGrid1->setFocus(); };
    calc.TableImageChanged = [this] { Refresh(); };
    calc.ToolChanged = [this] { Refresh(); };
    calc.SecantCut = [this](int key1, int key2, double width) {
        Window.Polygons.SecantCut(key1, key2, width);
    };
    // The conversion of the two picks by a key, and the conversion over
    // two points with the converted ones filled in when there are some.
    calc.ConvertByKey = [](int owner, const VlmTypes::TCalcPoint& p1, const VlmTypes::TCalcPoint& p2) {
        return DrawingLinks::ConvertByKey(owner, p1, p2);
    };
    calc.RotateByPoints = [](const VlmTypes::TCalcPoint& l1, const VlmTypes::TCalcPoint& l2,
                             const VlmTypes::TCalcPoint* e1, const VlmTypes::TCalcPoint* e2) {
        // Copies the three coordinates field by field, because the commands and the conversion
        // window use different point types. The other members of TArrPoint keep their initial
        // values.
        auto point = [](const VlmTypes::TCalcPoint& p) {
            VlmTypes::TArrPoint v;
            v.X = p.X;
            v.Y = p.Y;
            v.H = p.H;
            return v;
        };
        // The converted points count only as a pair: with one of them null the window opens with
        // the local points alone.
        if (e1 && e2)
            DrawingLinks::CalcRotateReduced(point(l1), point(l2), point(*e1), point(*e2));
        else
            DrawingLinks::CalcRotatePoints(point(l1), point(l2));
    };
    // Record cards already installed on the host are kept; this panel's own go in only when there
    // are none.
    if (!Window.Host.Cards.Installed())
        Window.Host.Cards.Install(Cards);
    // Comes after the building steps because Refresh uses StringGrid1 without testing it, and
    // because it puts the first texts into the boxes and the tool bar labels.
    Refresh();
}

// The list of cards this class can show. Open relies on it: its nested choices take whatever is
// neither plan nor agro group to be a point, so a card added here needs its own dataset, key field
// and window name there.
bool RecordCards::Opens(Card card) const {
    return card == TNewPlan || card == TNewAgro || card == TNewPoints;
}

// Places the card's dataset on the record with the key and then runs the register window by name.
// The window is given no key, only the hint, so the dataset's current row decides which record it
// is opened on. A card that is not handled, or a key that is not found, ends the call without a
// window.
void RecordCards::Open(Card card, int key, const QString& Hint) {
    if (!Opens(card))
        return;
    TDM1& dm = TDM1::instance();
    Dataset* rows = card == TNewPlan ? dm.TbPlan : card == TNewAgro ? dm.TbAgro : dm.TbPoint;
    const char* keyField = card == TNewPlan ? "ID_Land" : card == TNewAgro ? "ID_Ground" : "ID_Point";
    const char* name = card == TNewPlan ? "NewPlan" : card == TNewAgro ? "NewAgro" : "NewPoints";
    if (!rows->isActive())
        rows->open();
    // Rereads the rows before the search, so that a record written since the dataset was opened
    // can be found by locate.
    rows->refresh();
    if (!rows->locate(QString::fromLatin1(keyField), key))
        return;
    // The point card edits the row it is shown on.
    if (card == TNewPoints)
        rows->edit();
    RegisterWindows::exec(QString::fromLatin1(name), Hint);
}

// Makes an action of the window that runs a table command, and returns it for further setup. The
// object name matters, since later code finds actions by it. After the guarded run the window is
// synchronised and the panel refreshed, so a command need not update the widgets itself. A null
// menu and an empty key are both allowed.
QAction* CalcTablePanel::command(const char* name, const QString& caption, std::function<void()> run,
                                 QMenu* menu, const QKeySequence& key) {
    auto* a = new QAction(caption, &Window);
    a->setObjectName(QString::fromLatin1(name));
    if (!key.isEmpty())
        a->setShortcut(key);
    connect(a, &QAction::triggered, this, [this, run = std::move(run)] {
        CommandGuard::run(run);
        Window.Sync();
        Refresh();
    });
    // A shortcut works only for an action that belongs to a widget. Adding it to the window keeps
    // the key active even when the action sits in no menu.
    Window.addAction(a);
    if (menu)
        menu->addAction(a);
    return a;
}

void CalcTablePanel::buildPanel() {
    CalcTableCommands& calc = Window.Calc;
    auto* dock = new QDockWidget(QStringLiteral("Таблица расчётов"), &Window);
    dock->setObjectName(QStringLiteral("CalcTableDock"));
    dock->setFeatures(QDockWidget::NoDockWidgetFeatures);
    Panel = new QWidget(dock);
    Panel->setObjectName(QStringLiteral("PanelCalc"));
    auto* layout = new QVBoxLayout(Panel);
    layout->setContentsMargins(2, 2, 2, 2);

    auto* boxes = new QGroupBox(QStringLiteral("Точки стояния и наведения"), Panel);
    auto* grid = new QGridLayout(boxes);
    grid->setContentsMargins(2, 2, 2, 2);
    grid->addWidget(new QLabel(QStringLiteral("Х"), boxes), 0, 1, Qt::AlignCenter);
    grid->addWidget(new QLabel(QStringLiteral("Y"), boxes), 0, 2, Qt::AlignCenter);
    grid->addWidget(new QLabel(QStringLiteral("Z"), boxes), 0, 3, Qt::AlignCenter);
    const char* rows[] = {"1 стоян.", "1 навед.", "2 стоян.", "2 навед."};
    const char* buttons[] = {"SpeedButton6", "SpeedButton7", "SpeedButton8", "SpeedButton9"};
    for (int r = 0; r < 4; ++r) {
        auto* button = new QToolButton(boxes);
        // The row number is captured by value because the action runs long after the loop has
        // ended; calc is a reference to the window's own member.
        QAction* fill = command(buttons[r], QString::fromUtf8(rows[r]), [&calc, r] { calc.FillBoxRow(r); });
        button->setDefaultAction(fill);
        grid->addWidget(button, r + 1, 0);
        for (int c = 0; c < 3; ++c) {
            // Boxes, BoxNames and Edits share this index, three boxes to a row. Row 2 (the second
            // station) and column 1 (Y) give 2 * 3 + 1 = 7.
            const int i = r * 3 + c;
            auto* edit = new QLineEdit(boxes);
            edit->setObjectName(QString::fromLatin1(CalcTableCommands::BoxNames[size_t(i)]));
            // Listens to textEdited and not textChanged: Refresh fills the boxes with setText, and
            // that must not be echoed into Boxes as if the user had typed it.
            connect(edit, &QLineEdit::textEdited, this,
                    [&calc, i](const QString& text) { calc.Boxes[size_t(i)] = text; });
            grid->addWidget(edit, r + 1, c + 1);
            Edits[size_t(i)] = edit;
        }
    }
    layout->addWidget(boxes);

    StringGrid1 = new QTableView(Panel);
    StringGrid1->setObjectName(QStringLiteral("StringGrid1"));
    Model = new CalcGridModel(calc, StringGrid1);
    StringGrid1->setModel(Model);
    StringGrid1->setItemDelegate(new KeystrokeDelegate(StringGrid1));
    StringGrid1->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    StringGrid1->setSelectionMode(QAbstractItemView::ContiguousSelection);
    StringGrid1->setTabKeyNavigation(true);
    StringGrid1->verticalHeader()->setDefaultSectionSize(18);
    StringGrid1->verticalHeader()->setFixedWidth(CalcGridModel::Widths[0]);
    // Rows move (their data goes with them), columns do not: the commands
    // address columns by number.
    StringGrid1->verticalHeader()->setSectionsMovable(true);
    StringGrid1->horizontalHeader()->setSectionsMovable(false);
    // Column 0 of the table is the vertical header, whose width was set above from Widths[0].
    // Table column c is therefore view column c - 1: Widths[1] goes to view column 0.
    for (int c = 1; c < EditorHost::GridColumns; ++c)
        StringGrid1->setColumnWidth(c - 1, CalcGridModel::Widths[size_t(c)]);
    connect(StringGrid1->verticalHeader(), &QHeaderView::sectionMoved, this,
            [this](int, int oldVisual, int newVisual) {
                QHeaderView* header = StringGrid1->verticalHeader();
                // The header has already moved its section when the signal arrives. The move is
                // undone and the row's data moved instead, so that the row seen at a position
                // stays the row the commands address by that number. Dragging position 4 to 1 puts
                // the section back from 1 to 4 and then calls MoveRow(4, 1). Without the blocker
                // the backward move would emit sectionMoved again and enter this handler a second
                // time.
                const QSignalBlocker block(header);
                header->moveSection(newVisual, oldVisual);
                Model->MoveRow(oldVisual, newVisual);
                // The overlay is drawn from the table's rows, so a new row order needs a new
                // drawing.
                CommandGuard::run([this] { Window.Calc.RedrawTableOverlay(); });
            });
    // Must follow setModel, which gives the view a new selection model. The commands count rows
    // and columns from 1 and the model from 0. An invalid index has row -1 and so leaves
    // CurrentRow at 0, a value that Refresh does not try to select.
    connect(StringGrid1->selectionModel(), &QItemSelectionModel::currentChanged, this,
            [&calc](const QModelIndex& current) {
                calc.CurrentRow = current.row() + 1;
                calc.CurrentCol = current.column() + 1;
            });
    StringGrid1->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(StringGrid1, &QWidget::customContextMenuRequested, this, [this](const QPoint& p) {
        if (QAction* chosen = PopupMenus::exec(PopupMenu2, StringGrid1->viewport()->mapToGlobal(p)))
            chosen->trigger();
    });
    PopupKeys::Attach(PopupMenu2, StringGrid1);
    layout->addWidget(StringGrid1, 1);
    dock->setWidget(Panel);
    Window.addDockWidget(Qt::LeftDockWidgetArea, dock);
}

void CalcTablePanel::buildTools() {
    CalcTableCommands& calc = Window.Calc;
    DrawingInteraction& ui = Window.Interaction;
    PMenuTbEdit = new QMenu(&Window);
    PMenuTbEdit->setObjectName(QStringLiteral("PMenuTbEdit"));
    QAction* tbEdit = Window.findChild<QAction*>(QStringLiteral("TbEdit"));
    // setChecked does not emit triggered, so the button's handler does not run and the tool is set
    // on the interaction explicitly. This also works when the window has no TbEdit action.
    auto holdEdit = [tbEdit, &ui] {
        if (tbEdit)
            tbEdit->setChecked(true);
        ui.SetTool(DrawingInteraction::TbEdit);
    };
    for (const CalcTableCommands::ToolInfo& t : CalcTableCommands::Tools()) {
        const QString name = QString::fromLatin1(t.Name);
        // Point editing has its own entry in the commands; the other tools are chosen by item
        // name. The same split is made again in the NEdit button.
        if (name == QLatin1String("NEditPoints"))
            command(
                t.Name, QString::fromUtf8(t.Caption), [&calc] { calc.NEditPointsClick(); }, PMenuTbEdit);
        else {
            QAction* a = command(
                t.Name, QString::fromUtf8(t.Caption), [&calc, name] { calc.ChooseTool(name); }, PMenuTbEdit);
            if (name == QLatin1String("nEditTransform"))
                LaterLinkBase::markItem(a, {&DrawingLinks::ConvertByKey, &DrawingLinks::CalcRotateReduced});
            else if (name == QLatin1String("NEditShiftAndRotate"))
                LaterLinkBase::markItem(a, {&DrawingLinks::CalcRotatePoints});
        }
        if (name == QLatin1String("nCloneObject") || name == QLatin1String("nEditTransform"))
            PMenuTbEdit->addSeparator();
    }
    QAction* three = new QAction(QStringLiteral("Разрезать на три части"), &Window);
    three->setObjectName(QStringLiteral("n3Secant"));
    three->setEnabled(false);
    PMenuTbEdit->addAction(three);
    // The edit tool is taken up as soon as the menu opens, even if no item is then chosen, so a
    // tool picked from the menu starts with the edit mode already set.
    connect(PMenuTbEdit, &QMenu::aboutToShow, this, holdEdit);

    // NEdit starts the current tool again from its first pick.
    NEdit = command("NEdit", calc.ToolCaption(), [&calc, holdEdit] {
        // Pressing the button itself does not open the menu, so the edit tool has to be taken up
        // here as well.
        holdEdit();
        if (calc.Tool == QLatin1String("NEditPoints"))
            calc.NEditPointsClick();
        else
            calc.ChooseTool(calc.Tool);
    });
    NEdit->setMenu(PMenuTbEdit);
    if (auto* bar = Window.findChild<QToolBar*>(QStringLiteral("ToolBar2"))) {
        bar->addAction(NEdit);
        // The tool bar makes the button for the action itself, so it has to be asked for it. With
        // this popup mode a click on the button runs the current tool and the arrow beside it
        // opens the list.
        if (auto* button = qobject_cast<QToolButton*>(bar->widgetForAction(NEdit)))
            button->setPopupMode(QToolButton::MenuButtonPopup);
        Label27 = new QLabel(bar);
        Label27->setObjectName(QStringLiteral("Label27"));
        Label28 = new QLabel(bar);
        Label28->setObjectName(QStringLiteral("Label28"));
        bar->addWidget(Label27);
        bar->addWidget(Label28);
    }
    // The pick operations hold the pick tool down, from the button and from
    // its menu.
    if (QAction* tbPick = Window.findChild<QAction*>(QStringLiteral("TbPick"))) {
        // Unlike holdEdit this triggers the action, so that its own handler switches the tool. The
        // test comes first because triggering a checked action could switch it off or start it
        // again.
        const auto holdPick = [tbPick] {
            if (!tbPick->isChecked())
                tbPick->trigger();
        };
        if (QAction* npick = Window.findChild<QAction*>(QStringLiteral("NPick")))
            connect(npick, &QAction::triggered, this, holdPick);
        if (QMenu* picks = menuNamed(Window, "PMenuTbPick"))
            connect(picks, &QMenu::aboutToShow, this, holdPick);
    }
    // Esc and Del of the edit mode.
    if (QAction* esc = Window.findChild<QAction*>(QStringLiteral("ActionCancelObject")))
        connect(esc, &QAction::triggered, this, [this, &calc] {
            CommandGuard::run([&calc] { calc.CancelTool(); });
            Refresh();
        });
    // These actions already belong to the window and keep their other handlers; the table only
    // adds its own step. As they do not pass through command(), the guard and the refresh are
    // written out here.
    for (const char* del : {"ActionDeleteLastPoint", "N153"})
        if (QAction* a = Window.findChild<QAction*>(QString::fromLatin1(del)))
            connect(a, &QAction::triggered, this, [this, &calc] {
                CommandGuard::run([&calc] { calc.DeleteLastPick(); });
                Refresh();
            });
}

// Creates the table's commands from lists and puts them into the window's menus and the table's
// popup. Where the window already has an action with the same name, it is deleted first, so that a
// search by name finds the working one.
void CalcTablePanel::buildMenus() {
    CalcTableCommands& c = Window.Calc;
    QMenu* table = menuNamed(Window, "NCalcTable");
    PopupMenu2 = new QMenu(&Window);
    PopupMenu2->setObjectName(QStringLiteral("PopupMenu2"));
    // One entry describes up to two actions that run the same method: one under name and a twin in
    // the popup. An empty string, not null, means there is none, because the code below tests the
    // first character.
    struct Item {
        const char* name;
        const char* popupName; // its twin in PopupMenu2, "" for none
        const char* caption;
        const char* popupCaption; // the twin's own caption, "" for the same
        void (CalcTableCommands::*run)();
        // Read only for an entry with a name; the popup twin is created regardless of it.
        bool inTable;
    };
    const Item items[] = {
        {"N68", "N82", "Очистка списка углов и расстояний", "Очистка таблицы расчётов",
         &CalcTableCommands::ClearTable, true},
        {"N66", "", "Вычисление координат в таблице расчётов", "",
         &CalcTableCommands::ComputeTableCoordinates, true},
        {"N77", "", "Просчитать расстояния между точками стояния и наведения", "",
         &CalcTableCommands::ComputeStationDistances, true},
        {"N72", "N89", "Перезаписать в участке текущую координату", "",
         &CalcTableCommands::OverwriteCurrentPoint, true},
        {"N165", "N163", "Перезаписать координаты участка от текущей позиции", "",
         &CalcTableCommands::OverwritePointsFromCurrent, true},
        {"N57", "N164", "Заменить координаты участка координатами из таблицы расчётов", "",
         &CalcTableCommands::ReplaceParcelPoints, true},
        {"N71", "N91", "Добавить к участку текущую координату", "", &CalcTableCommands::AppendCurrentPoint,
         true},
        {"N70", "N90", "Добавить к участку все координаты ", "", &CalcTableCommands::AppendAllPoints, true},
        {"", "N152", "Удалить координату", "", &CalcTableCommands::DeleteTableCoordinate, false},
        {"", "N161", "Создание агрогруппы с координатами из таблицы расчётов", "",
         &CalcTableCommands::CreateAgroGroupFromTable, false},
        {"", "N162", "Создание плана с координатами из таблицы расчётов", "",
         &CalcTableCommands::CreatePlanFromTable, false},
        {"", "N122", "Создание объекта в косметическом слое", "", &CalcTableCommands::CreateCosmeticObject,
         false},
        {"", "N55", "Создание теодолитного хода (обратная задача)", "",
         &CalcTableCommands::CreateInverseTraverse, false},
        {"c1", "N133", "Добавить координаты из таблицы расчётов в окно импорта данных", "",
         &CalcTableCommands::c1Click, true},
    };
    // The overlay item of the window draws through the table now; its twin
    // sits in the popup.
    command(
        "N83", QStringLiteral("Прорисовка просчитаных координат"), [&c] { c.RedrawTableOverlay(); },
        PopupMenu2);
    for (const Item& i : items) {
        // Copies the method pointer out of the entry: the list is local to this function, while
        // the action lives on and calls the method later.
        auto run = [&c, f = i.run] { (c.*f)(); };
        if (*i.name) {
            // An item the window made disabled gives way to the working one.
            if (QAction* old = Window.findChild<QAction*>(QString::fromLatin1(i.name)))
                delete old;
            command(i.name, QString::fromUtf8(i.caption), run, i.inTable ? table : nullptr);
        }
        if (*i.popupName) {
            if (QAction* old = Window.findChild<QAction*>(QString::fromLatin1(i.popupName)))
                delete old;
            // An empty popupCaption falls back to the main caption: N82 shows its own text, while
            // N89 shows that of N72.
            command(i.popupName, QString::fromUtf8(*i.popupCaption ? i.popupCaption : i.caption), run,
                    PopupMenu2);
        }
    }
    // The loop does not keep the actions it creates, so the ones to be marked are looked up by
    // name afterwards.
    if (QAction* a = Window.findChild<QAction*>(QStringLiteral("N55")))
        LaterLinkBase::markItem(a, {&DrawingLinks::NewProject});
    for (const char* name : {"c1", "N133"})
        if (QAction* a = Window.findChild<QAction*>(QString::fromLatin1(name)))
            LaterLinkBase::markItem(a, {&DrawingLinks::AddImportLine});

    // The current point into the table: the coordinate grid's popup and the
    // menu "Координаты".
    QMenu* points = menuNamed(Window, "fghfh1");
    QMenu* gridPopup = menuNamed(Window, "PopupMenu1");
    // The old items go before the new ones are made. Deleting an action also takes it out of the
    // menus that show it.
    for (const char* name : {"N26", "N59", "N78"})
        if (QAction* old = Window.findChild<QAction*>(QString::fromLatin1(name)))
            delete old;
    // Only this one of the two actions that add the current point carries Ctrl+M. Qt treats a key
    // shared by two active actions as ambiguous and would trigger neither, so N59 below runs the
    // same method without a shortcut.
    command(
        "N26", QStringLiteral("Добавление текущей координаты в таблицу расчётов"),
        [&c] { c.AddCurrentPointToTable(); }, gridPopup, QKeySequence(QStringLiteral("Ctrl+M")));
    command(
        "N59", QStringLiteral("Добавить текущую координату в таблицу расчётов"),
        [&c] { c.AddCurrentPointToTable(); }, points);
    command(
        "N78", QStringLiteral("Добавить координаты от текущей позиции в таблицу расчётов"),
        [&c] { c.AddPointsFromCurrentToTable(); }, points);

    // "Вычисления".
    QMenu* calc = menuNamed(Window, "NCalculations");
    // The links member does not own its elements: an initializer_list refers to an array that
    // lives as long as the computations list. It may be read in the loop below but must not be
    // kept beyond this function.
    struct Computation {
        const char* name;
        const char* caption;
        void (CalcTableCommands::*run)();
        std::initializer_list<const LaterLinkBase*> links;
    };
    const Computation computations[] = {
        {"N58", "Координат точек", &CalcTableCommands::CalcPointCoordinates, {&DrawingLinks::ListPoint}},
        {"N75", "Точки пересечения", &CalcTableCommands::CalcIntersectionPoint, {&DrawingLinks::ListPoint}},
        {"N28", "Паралельной линии", &CalcTableCommands::CalcParallelLine, {&DrawingLinks::ListPoint}},
        {"N74",
         "Прямой линейной засечки",
         &CalcTableCommands::CalcLinearIntersection,
         {&DrawingLinks::ListPoint, &DrawingLinks::MarkCalc}},
        {"N87",
         "Сведение растояния между точками",
         &CalcTableCommands::ReconcilePointDistance,
         {&DrawingLinks::CalcBazis}},
        {"N56", "Редуцирование базиса", &CalcTableCommands::ReduceBaseline, {&DrawingLinks::ListPoint}},
        {"N147",
         "Преобразование прямоугольной системы координат",
         &CalcTableCommands::ConvertRectangularSystem,
         {&DrawingLinks::ListPoint, &DrawingLinks::CalcRotatePoints}},
    };
    for (const Computation& k : computations) {
        if (QAction* old = Window.findChild<QAction*>(QString::fromLatin1(k.name)))
            delete old;
        QAction* a = command(
            k.name, QString::fromUtf8(k.caption), [&c, f = k.run] { (c.*f)(); }, calc);
        LaterLinkBase::markItem(a, k.links);
        // Wrapped in QByteArray to compare the text; two plain character pointers would be
        // compared by address.
        if (QByteArray(k.name) == "N28")
            a->setToolTip(QStringLiteral("относительно точек стояния и наведения через проверочные точки"));
    }
}

// Carries the state of the commands into the widgets, never the other way. It runs after each
// command and from the callbacks, also while the user is typing, so it must leave alone what is
// already up to date.
void CalcTablePanel::Refresh() {
    const CalcTableCommands& calc = Window.Calc;
    // Sets a box only when its text differs. An unconditional setText would move the cursor to the
    // end and drop the selection in the box being edited.
    for (size_t i = 0; i < Edits.size(); ++i)
        if (Edits[i] && Edits[i]->text() != calc.Boxes[i])
            Edits[i]->setText(calc.Boxes[i]);
    if (NEdit)
        NEdit->setText(calc.ToolCaption());
    if (Label27)
        Label27->setText(calc.Label27);
    if (Label28)
        Label28->setText(calc.Label28);
    if (Model)
        Model->Refresh();
    // Read after the model's refresh, so that the comparison uses the index the view holds now.
    const QModelIndex current = StringGrid1->currentIndex();
    // Follows a command that moved to another row: CurrentRow 5 and CurrentCol 3 select index (4,
    // 2), and a column below 1 is taken as the first. A change of column alone does not move the
    // selection. Selecting the cell calls the currentChanged handler, which writes the same row
    // back, so the two settle at once.
    if (current.row() + 1 != calc.CurrentRow && calc.CurrentRow >= 1)
        StringGrid1->setCurrentIndex(Model->index(calc.CurrentRow - 1, std::max(calc.CurrentCol - 1, 0)));
}
