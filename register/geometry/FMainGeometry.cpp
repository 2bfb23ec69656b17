// The register window's geometry commands: cut-outs, cadastral numbers, the
// point grids' keys, menus and colours, the contour commands, the batches
// over the parcel list and the valuation of soil groups. The work itself is
// MainGeometry's (register/RegisterMainCommands.h).
#include "common/FGreed.h"
#include "data/Data1.h"
#include "data/Data2.h"
#include "geometry/PointGrid.h"
#include "platform/dataset/Dataset.h"
#include "platform/dataset/DatasetModel.h"
#include "platform/dialogs/CommandGuard.h"
#include "platform/dialogs/ModalRunnerUi.h"
#include "platform/report/ReportEngine.h"
#include "register/DetailCommands.h"
#include "register/SymbolPickers.h"
#include "register/geometry/GreedProgressUi.h"
#include "register/geometry/RegisterMainCommands.h"
#include "register/main/FMain.h"
#include "register/main/MainCommands.h"
#include "register/printing/PrinterBatchUi.h"
#include "register/printing/RegisterPrinting.h"
#include "shell/ReportRunner.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QMenu>
#include <QMenuBar>
#include <QProgressBar>
#include <QStyledItemDelegate>
#include <QTableView>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

using Geometry::Db::PointTable;

namespace {
// Rows of the parcel's points in the colour of their length check; the mark
// column as its symbol.
class PointRowDelegate : public QStyledItemDelegate {
public:
    // The model is borrowed, not owned, and has to outlive the delegate: field names and row
    // values are read through it each time a cell is painted.
    PointRowDelegate(QObject* parent, DatasetModel* model) : QStyledItemDelegate(parent), m_model(model) {}

protected:
    // The base call comes first because it fills in the text, alignment and palette that the rest
    // then changes for this one cell. The dataset itself is not touched, so what is stored and
    // what is copied stay the same.
    void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override {
        QStyledItemDelegate::initStyleOption(option, index);
        Dataset* ds = m_model->dataset();
        if (!ds)
            return;
        // The mark column returns before the colour check, so its symbol keeps the grid's ordinary
        // text colour even in a coloured row. Field names are compared without regard to case.
        if (m_model->fieldName(index.column()).compare(QLatin1String("Mark"), Qt::CaseInsensitive) == 0) {
            option->displayAlignment = Qt::AlignCenter;
            // Only the stored letter is replaced, and only on screen; another text in the column
            // is shown as it is.
            if (option->text == QStringLiteral("э"))
                option->text = QStringLiteral("☒");
            return;
        }
        // A field the dataset lacks gives a null value instead of an error, so the colour check
        // then works with what is there.
        const auto value = [&](const char* name) -> QVariant {
            const DatasetField* f = ds->findField(QString::fromLatin1(name));
            return f ? ds->rowValue(index.row(), f->index()) : QVariant();
        };
        // Keeps "no length" apart from a length of zero: a null OldLine is passed on as nullopt, a
        // stored 0 as 0.0.
        const auto number = [&](const char* name) -> std::optional<double> {
            const QVariant v = value(name);
            return v.isNull() ? std::nullopt : std::optional<double>(v.toDouble());
        };
        // The values come from the row and not from the cell, so the cells of one row outside the
        // mark column get the same colour. Only the Text role is set; HighlightedText, which
        // styles commonly use for selected cells, stays as it was.
        switch (Geometry::PointRowColorOf(number("OldLine"), number("LenLine"), value("Flag").toString())) {
        case Geometry::PointRowColor::Red:
            option->palette.setColor(QPalette::Text, Qt::red);
            break;
        case Geometry::PointRowColor::Green:
            option->palette.setColor(QPalette::Text, Qt::darkGreen);
            break;
        case Geometry::PointRowColor::Blue:
            option->palette.setColor(QPalette::Text, Qt::blue);
            break;
        case Geometry::PointRowColor::Default:
            break;
        }
    }

private:
    DatasetModel* m_model;
};

// Ctrl+C, Ctrl+X and Ctrl+V of a point grid.
class PointGridKeys : public QObject {
public:
    // The grid becomes the parent and deletes the filter together with itself. The key field has
    // to be a field of the grid's own dataset, since selectedKeys() looks it up by name there.
    PointGridKeys(QTableView* grid, PointTable table, const char* keyField)
        : QObject(grid), m_grid(grid), m_table(table), m_keyField(QString::fromLatin1(keyField)) {}

protected:
    // Returning true swallows the key press, so the grid's own handling of it, such as copying the
    // text of the current cell on Ctrl+C, does not run after the command. Other events and keys go
    // on to the grid unchanged.
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched != m_grid || event->type() != QEvent::KeyPress)
            return false;
        // The cast relies on the KeyPress test just above; for another event type it would read
        // the wrong class.
        auto* key = static_cast<QKeyEvent*>(event);
        // The Latin letter or the Cyrillic one on the same key, whatever the layout.
        switch (Geometry::ClipboardKeyOf(key->key(), key->modifiers() & Qt::ControlModifier)) {
        case Geometry::GridClipboardKey::Copy:
            // CopyRows has to return before setText runs, so if it throws, the clipboard keeps
            // what it held.
            CommandGuard::run([this] {
                QApplication::clipboard()->setText(MainGeometry::CopyRows(m_table, selectedKeys()));
            });
            return true;
        case Geometry::GridClipboardKey::Cut:
            // The same order matters more here: the text of the cut rows reaches the clipboard
            // only once CutRows has come back without an exception.
            CommandGuard::run([this] {
                QApplication::clipboard()->setText(MainGeometry::CutRows(m_table, selectedKeys()));
            });
            return true;
        case Geometry::GridClipboardKey::Paste:
            // Pasting does not look at the selection; the table and the clipboard's text are all
            // that PasteRows gets.
            CommandGuard::run(
                [this] { MainGeometry::PasteRows(m_table, QApplication::clipboard()->text()); });
            return true;
        default:
            return false;
        }
    }

private:
    // Turns the selection into database keys, so the commands do not depend on row positions. Grid
    // row numbers are used directly as dataset rows, which holds because the model must be a
    // DatasetModel itself: with a proxy in between the cast fails and the list is empty. It is
    // also empty when the key field or the selection model is missing.
    std::vector<int> selectedKeys() const {
        std::vector<int> keys;
        auto* model = qobject_cast<DatasetModel*>(m_grid->model());
        Dataset* ds = model ? model->dataset() : nullptr;
        const DatasetField* f = ds ? ds->findField(m_keyField) : nullptr;
        if (!f || !m_grid->selectionModel())
            return keys;
        // selectedRows() counts a row only when all its columns are selected; a few selected cells
        // of a row do not make it count.
        for (const QModelIndex& row : m_grid->selectionModel()->selectedRows())
            keys.push_back(ds->rowValue(row.row(), f->index()).toInt());
        return keys;
    }

    QTableView* m_grid;
    PointTable m_table;
    QString m_keyField;
};

// The purposes of land use to choose one from; nothing when cancelled.
std::optional<int> pickTypeUses(QWidget* parent) {
    Dataset* uses = DM2 ? DM2->TbTypeUses : nullptr;
    if (!uses)
        return std::nullopt;
    // The table is opened on first use and left open for the next time.
    if (!uses->isActive())
        uses->open();
    // The dialog lives on the stack and owns the layout, list and buttons as its children, so each
    // way out of the function frees them.
    QDialog dialog(parent);
    dialog.setObjectName(QStringLiteral("TListTypeUses"));
    dialog.setWindowTitle(u"Виды целевого назначения"_s);
    auto* layout = new QVBoxLayout(&dialog);
    auto* list = new QComboBox(&dialog);
    list->setObjectName(QStringLiteral("ListTypeUses"));
    // Each entry shows number and name but carries ID_TypeUses as its data, so the result does not
    // depend on the position in the list. A row with Number 5, Name "Garden" and ID_TypeUses 12 is
    // shown as "5 Garden" and gives back 12.
    for (uses->first(); !uses->eof(); uses->next())
        list->addItem(uses->fieldByName(QStringLiteral("Number")).AsString() + QLatin1Char(' ') +
                          uses->fieldByName(QStringLiteral("Name")).AsString(),
                      uses->fieldByName(QStringLiteral("ID_TypeUses")).AsInteger());
    layout->addWidget(list);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &dialog);
    QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
    layout->addWidget(buttons);
    // An empty table leaves currentIndex() at -1, so pressing OK on an empty list counts as
    // cancelled too.
    if (Modal::exec(&dialog) != QDialog::Accepted || list->currentIndex() < 0)
        return std::nullopt;
    return list->currentData().toInt();
}

// Adds an item to a menu of the register window (or finds it) and runs the
// command on it inside the command guard.
struct Items {
    TMain& main;
    // The function is copied into the connection, because it runs long after this call and the
    // local Items object are gone. The window is the connection's context, so the connection ends
    // with it. The action is returned so that callers can add a shortcut.
    QAction* operator()(const char* menu, const char* name, const char* caption,
                        std::function<void()> fn) const {
        QAction* a =
            main.AddCommand(QString::fromLatin1(menu), QString::fromLatin1(name), QString::fromUtf8(caption));
        QObject::connect(a, &QAction::triggered, &main, [fn] { CommandGuard::run(fn); });
        return a;
    }
};

// A batch over the marked parcels, with its progress window.
std::function<void()> batch(TMain* m, void (*fn)(MainRoutines&, MainGeometry::BatchProgress&)) {
    // The progress object is made anew for each click and lives until the batch returns. It has to
    // outlast fn, which holds only a reference to it.
    return [m, fn] {
        MainGeometry::GreedProgress progress;
        fn(*m, progress);
    };
}

// Parcel menu, the parcel list's pop-up and cadastral numbers.
void connectParcelCommands(TMain& main) {
    const Items on{main};
    TMain* m = &main;
    on("mObject", "N42", "Преобразование вырезок внутри участка",
       [m] { MainGeometry::ConvertInnerCutouts(*m); });
    on("mObject", "N82", "Пересчёт площадей для всех отмеченных участков",
       batch(m, MainGeometry::RecalculateMarkedAreas));
    on("mObject", "N119", "Пересчёт Blob поля для всех отмеченных участков",
       batch(m, MainGeometry::RebuildMarkedShapes));
    on("mObject", "N16", "Перенумерация и замыкание координат для отмеченных участков",
       batch(m, MainGeometry::RenumberAndCloseMarked));
    on("pMenuObject", "Blob1", "Пересчёт Blob поля", [m] { m->BuildObjectShape(); });

    // Cadastral numbers.
    on("mService", "mCreateIKN", "Автоматическое определение квартала и присвоение кадастрового номера",
       [m] { MainGeometry::mCreateIKNClick(*m); });
    on("mService", "N142", "Автоматическое присвоение кадастрового номера",
       [m] { MainGeometry::AssignCadastralNumbers(*m); });
}

// The plan's contours: calculation, one purpose for all, comparison with
// the parcel.
void connectPlanCommands(TMain& main) {
    const Items on{main};
    TMain* m = &main;
    on("mPlan", "nPlanCalc", "Рассчитать", [m] { m->RecalcPlanContour(); });
    // The choice is handed over as a function, so AssignPurposeToAllPlans decides when to ask. It
    // gets nullopt when the dialog is cancelled or has nothing to choose.
    on("mPlan", "N21", "Присвоить всем выбранный вид целевого назначения",
       [m] { MainGeometry::AssignPurposeToAllPlans(*m, [m] { return pickTypeUses(m); }); });
    // The action returned by on() is used at once to set the key; the other items of this menu
    // have none set here.
    on("mPlan", "NCalcPlan", "Пересчёт и сравнение площади участка и плана", [m] {
        MainGeometry::NCalcPlanClick(*m);
    })->setShortcut(QKeySequence(Qt::Key_F10));
}

// Soil groups: areas, fertility indices and valuation.
void connectSoilGroupCommands(TMain& main) {
    const Items on{main};
    TMain* m = &main;
    QAction* n27 =
        on("mAgro", "N27", "Пересчёт площади участка и агрогрупп, сравнение площадей, расчёт денежной оценки",
           [m] { MainGeometry::RecalculateParcelAndSoilGroups(*m); });
    n27->setShortcut(QKeySequence(Qt::Key_F9));
    on("mAgro", "nAgroCalc", "Рассчитать", [m] { m->RecalcAgroGroup(); });
    // This item and the next are looked up with Item() and not added, so when the window lacks
    // one, its command is simply not connected. The guard that on() supplies has to be written out
    // here.
    if (QAction* cut = main.Item(QStringLiteral("nAgroCut")))
        QObject::connect(cut, &QAction::triggered, &main,
                         [m] { CommandGuard::run([m] { MainGeometry::nAgroCutClick(*m); }); });
    if (QAction* del = main.Item(QStringLiteral("nAgroAllDel")))
        QObject::connect(del, &QAction::triggered, &main,
                         [m] { CommandGuard::run([m] { MainGeometry::nAgroAllDelClick(*m); }); });
    on("mAgro", "N32", "Расчёт индексов плодородия по внесённым баллам бонитета",
       [m] { MainGeometry::CalculateFertilityIndices(*m); });
    on("mAgro", "N37", "Расчёт денежной оценки отмеченных земельных участков  (на основе коэффициента)",
       batch(m, MainGeometry::ValueMarkedParcels));
    // Unlike N37 above, this command and N31 take the parcels the list shows, marked or not: their
    // batches call parcels(false).
    on("mAgro", "N29", "Сравнение площади участка и суммарной площади по агрогруппам",
       batch(m, MainGeometry::CompareSoilGroupAreas));
    on("mAgro", "N31", "Пересчёт площадей агрогрупп для всех участков",
       batch(m, MainGeometry::RecalculateAllSoilGroupAreas));
}

// Valuation sheets in the print menu (made here when the printing
// commands have not made it yet): by bonitet scores of the current
// parcel; by coefficients of the current or of the marked parcels.
void connectValuationSheets(TMain& main) {
    const Items on{main};
    TMain* m = &main;
    QMenu* print = main.findChild<QMenu*>(QStringLiteral("mPrint"));
    // Looks for the menu by object name first, so that a second "print" menu does not appear
    // beside one already made.
    if (!print && main.MainMenu) {
        print = main.MainMenu->addMenu(u"Печать"_s);
        // The object name is what a later findChild goes by; without it the next search would not
        // find this menu.
        print->setObjectName(QStringLiteral("mPrint"));
    }
    // Nothing is captured because ValuationSheet finds the current parcel itself. True selects the
    // template by scores, false the one by coefficients.
    on("mPrint", "N77", "Расчёта денежной оценки участка (по баллам бонитета)",
       [] { MainGeometry::ValuationSheet(true); });
    // The submenu has to be there before the two mPrintCost items below are added to it.
    if (print && !main.findChild<QMenu*>(QStringLiteral("mPrintCost")))
        print->addMenu(u"Расчёта денежной оценки участка (по коэффициентам)"_s)
            ->setObjectName(QStringLiteral("mPrintCost"));
    on("mPrintCost", "N87", "текущего", [] { MainGeometry::ValuationSheet(false); });
    // The printer batch is created on each click and lives for that one run over the marked
    // parcels.
    on("mPrintCost", "N88", "отмеченных", [m] {
        PrinterBatch printer(m);
        MainGeometry::PrintMarkedValuationSheets(printer);
    });
    // The soil-group tab's buttons.
    on("", "ToolButton23", "Расчёт денежной оценки", [] { MainGeometry::ValuationSheet(false); });
    // The same command as N27 of mAgro. The F9 key is set on that action only, since Qt treats one
    // key on two active actions as ambiguous and triggers neither.
    on("", "ToolButton24", "Пересчёт площади участка и агрогрупп, сравнение площадей, расчёт денежной оценки",
       [m] { MainGeometry::RecalculateParcelAndSoilGroups(*m); });
}

// The list of point symbols, a window of the map's; nothing is read back.
void connectPointSymbolList(TMain& main) {
    const Items on{main};
    if (!main.findChild<QMenu*>(QStringLiteral("mList")) && main.MainMenu) {
        // Inserting a menu into a menu bar does not hand over ownership, so the bar is given as
        // parent here to have the menu deleted with it.
        auto* lists = new QMenu(u"Списки"_s, main.MainMenu);
        lists->setObjectName(QStringLiteral("mList"));
        // The new menu goes in front of mImport when that exists, otherwise to the end of the bar.
        QMenu* before = main.findChild<QMenu*>(QStringLiteral("mImport"));
        if (before)
            main.MainMenu->insertMenu(before->menuAction(), lists);
        else
            main.MainMenu->addMenu(lists);
    }
    LaterLinkBase::markItem(on("mList", "N1", "Виды условных обозначений точек",
                               [] { SymbolPickers::TypePointList(SymbolPickers::TypePointMode::AsLeft); }),
                            {&SymbolPickers::TypePointList});
}

// Servitudes, restrictions, leases.
void connectRightCommands(TMain& main) {
    const Items on{main};
    TMain* m = &main;
    on("pMenuServitut", "nServitutCalc", "Рассчитать", [m] { m->RecalcServitut(); });
    on("pMenuLimination", "nLiminationCalc", "Рассчитать", [m] { m->RecalcLimitation(); });
    on("pMenuLease", "tbCalcLease", "Расчёт площади, периметра и расстояний объекта",
       [m] { MainGeometry::tbCalcLeaseClick(*m); });
}

// The point grids' pop-ups.
void connectPointMenus(TMain& main) {
    const Items on{main};
    TMain* m = &main;
    // One row per pop-up: the popup's name, the table its commands work on, and the object names
    // of its four shared items. The caption of the closing item is a column of its own because the
    // parcel's menu words it differently. The strings are filled in by position, so their order in
    // the rows must follow the fields.
    struct PointMenu {
        const char* popup;
        PointTable table;
        const char* close;
        const char* closeCaption;
        const char* markAll;
        const char* toggle;
        const char* unmarkAll;
    };
    const PointMenu menus[] = {
        {"pMenuPoint", PointTable::Parcel, "N151", "Замкнуть участок текущей координатой", "N176", "N177",
         "N178"},
        {"pMenuPlanPoint", PointTable::Plan, "N261", "Замкнуть текущей координатой", "N245", "N246", "N247"},
        {"pMenuAgroPoint", PointTable::Soil, "MenuItem25", "Замкнуть текущей координатой", "MenuItem29",
         "MenuItem30", "MenuItem31"},
        {"pMenuServPoint", PointTable::Servitude, "MenuItem45", "Замкнуть текущей координатой", "MenuItem46",
         "MenuItem47", "MenuItem48"},
        {"pMenuLimPoint", PointTable::Restriction, "MenuItem60", "Замкнуть текущей координатой", "MenuItem61",
         "MenuItem62", "MenuItem63"},
    };
    for (const PointMenu& pm : menus) {
        // The lambdas run long after the local array is gone, so they take a copy of the table and
        // no reference to pm.
        const PointTable t = pm.table;
        on(pm.popup, pm.close, pm.closeCaption, [t] { MainGeometry::CloseWithCurrent(t); });
        // The servitude and restriction menus carry the mark items, which do nothing there.
        on(pm.popup, pm.markAll, "Пометить все координаты", [t] {
            MainGeometry::MarkAll(t);
        })->setShortcut(QKeySequence(u"Shift+B"_s));
        on(pm.popup, pm.toggle, "Пометить текущую", [t] {
            MainGeometry::ToggleMark(t);
        })->setShortcut(QKeySequence(u"Ctrl+B"_s));
        on(pm.popup, pm.unmarkAll, "Убрать все пометки", [t] {
            MainGeometry::UnmarkAll(t);
        })->setShortcut(QKeySequence(u"Alt+B"_s));
    }
    // The number passed to RenumberPoints differs by menu: 5 here, 20 for the plan's points and 18
    // for the soil groups'. It has to go along with the menu when an item is copied.
    on("pMenuPoint", "N249", "Перенумерация и замыкание координат", [m] { m->RenumberPoints(5); });
    on("pMenuPoint", "ToolButton11", "Расчёт площади, периметра и расстояний",
       [m] { MainGeometry::ToolButton11Click(*m); });
    // Two actions share one command, and the first letter of the name decides the menu: N279
    // starts with N and goes to pMenuPlanPoint, tbPlanCalc does not and is added without a menu
    // name.
    for (const char* name : {"N279", "tbPlanCalc"})
        on(name[0] == 'N' ? "pMenuPlanPoint" : "", name, "Расчёт площади, периметра и расстояний",
           [m] { MainGeometry::RecalcWithPoints(*m, PointTable::Plan); });
    on("pMenuPlanPoint", "N254", "Перенумерация и замыкание координат", [m] { m->RenumberPoints(20); });
    on("pMenuPlanPoint", "N19", "Перенумерация для всех объектов плана",
       [m] { MainGeometry::RenumberAllPlanObjects(*m); });
    on("pMenuAgroPoint", "MenuItem27", "Расчёт площади, периметра и расстояний",
       [m] { MainGeometry::RecalcWithPoints(*m, PointTable::Soil); });
    on("pMenuAgroPoint", "MenuItem26", "Перенумерация и замыкание координат", [m] { m->RenumberPoints(18); });
    on("pMenuServPoint", "ToolButton3", "Расчёт площади, периметра и расстояний объекта",
       [m] { MainGeometry::RecalcWithPoints(*m, PointTable::Servitude); });
    on("pMenuLimPoint", "ToolButton9", "Расчёт площади, периметра и расстояний объекта",
       [m] { MainGeometry::RecalcWithPoints(*m, PointTable::Restriction); });
}

// Clipboard keys, double clicks and colours of the point grids.
void connectPointGrids(TMain& main) {
    // Grid name, table and key field of each grid. Servitudes and restrictions have key fields of
    // their own; a name the dataset does not know would make selectedKeys() return an empty list.
    const std::tuple<const char*, PointTable, const char*> grids[] = {
        {"DBGridPoint", PointTable::Parcel, "ID_Point"},
        {"DBGridPlanPoint", PointTable::Plan, "ID_Point"},
        {"DBGridAgroPoint", PointTable::Soil, "ID_Point"},
        {"DBGridServPoint", PointTable::Servitude, "ID_ServPoint"},
        {"DBGridLimPoint", PointTable::Restriction, "ID_LimPoint"},
    };
    for (const auto& [name, table, key] : grids) {
        // A grid the window does not have is skipped, and the others are still set up.
        QTableView* grid = main.Grid(QString::fromLatin1(name));
        if (!grid)
            continue;
        // Several rows can be picked with Ctrl or Shift, which copying and cutting rely on.
        grid->setSelectionMode(QAbstractItemView::ExtendedSelection);
        grid->installEventFilter(new PointGridKeys(grid, table, key));
        // Double click fills an empty point in the plan and soil grids only; the other three keep
        // the grid's own behaviour.
        if (table == PointTable::Plan || table == PointTable::Soil) {
            // The copy is needed because C++17 does not let a lambda capture a structured binding.
            const PointTable t = table;
            QObject::connect(grid, &QTableView::doubleClicked, &main,
                             [t] { CommandGuard::run([t] { MainGeometry::FillEmptyPoint(t); }); });
        }
        // Only the parcel's points are coloured. The grid must already have its DatasetModel at
        // this moment, otherwise no delegate is set. The view does not take ownership of a
        // delegate, so the grid is passed as its parent.
        if (table == PointTable::Parcel)
            if (auto* model = qobject_cast<DatasetModel*>(grid->model()))
                grid->setItemDelegate(new PointRowDelegate(grid, model));
    }
}
} // namespace

// Call once per window, after its menu bar, grids and grid models exist: what is missing is
// skipped and not caught up on later. Lambda connections are not recognised as duplicates, so a
// second call would make a found action run its command twice per click.
void MainCommands::ConnectGeometry(TMain& main) {
    connectParcelCommands(main);
    connectPlanCommands(main);
    connectSoilGroupCommands(main);
    connectValuationSheets(main);
    connectPointSymbolList(main);
    connectRightCommands(main);
    connectPointMenus(main);
    connectPointGrids(main);
}
