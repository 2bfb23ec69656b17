// The editing commands of the calculation window: the record and grouping
// commands, the pop-up menus, the traverse commands, the vertices taken from
// a parcel, the angle keys of the station card, the Enter path of the picket
// grid and the card's tab stops.
#include "data/Data3.h"
#include "geodesy/calculation/CalcGeodeticReports.h"
#include "geodesy/calculation/FCalcGeodetic.h"
#include "geodesy/points/LstPoint.h"
#include "geodesy/scheme/SchemeTools.h"
#include "geodesy/traverse/CalcGeodeticData.h"
#include "platform/dataset/Dataset.h"
#include "platform/dataset/DatasetCardGridUi.h"
#include "platform/dataset/DatasetModel.h"
#include "platform/dataset/DatasetNavigatorUi.h"
#include "platform/dialogs/CommandGuard.h"
#include "platform/dialogs/ModalRunnerUi.h"
#include "platform/dialogs/PopupKeysUi.h"
#include "platform/report/ReportDesignerUi.h"
#include "shell/FStart.h"
#include "shell/FileDialogUi.h"
#include "shell/ReportRunner.h"
#include "shell/ReportTemplates.h"
#include "shell/StartData.h"

#include <QCheckBox>
#include <QDir>
#include <QFileInfo>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QTabBar>
#include <QTabWidget>
#include <QTableView>
#include <QToolButton>

namespace {
// Check box i (from 1) governs the tab stop of this card edit.
constexpr int kTabStopEdit[21] = {1, 2, 3, 5, 6, 7, 8, 11, 12, 13, 14, 15, 16, 17, 4, 9, 10, 21, 22, 23, 25};
// What each check box names: the card's captions, the parts of an angle by
// their marks.
constexpr const char* kTabStopCaption[21] = {"№ хода",
                                             "№ п/п",
                                             "Имя пункта",
                                             "Изм. угол, °",
                                             "Изм. угол, '",
                                             "Изм. угол, \"",
                                             "Измер. линия",
                                             "Дир. угол, °",
                                             "Дир. угол, '",
                                             "Дир. угол, \"",
                                             "Попр. линии",
                                             "Попр. угла",
                                             "dХ, см",
                                             "dY, см",
                                             "X",
                                             "Y",
                                             "H",
                                             "Верт. угол, °",
                                             "Верт. угол, '",
                                             "Верт. угол, \"",
                                             "Накл. линия"};

// An empty command gives an entry that is shown but disabled, and PopupMenuPopup, which later
// rewrites captions, does not enable such an entry. The action is also the context object of its
// connection, so the command goes away together with the action.
QAction* popupItem(QMenu* menu, const char* name, const QString& text, const std::function<void()>& command) {
    QAction* a = menu->addAction(text);
    a->setObjectName(QString::fromLatin1(name));
    if (command)
        QObject::connect(a, &QAction::triggered, a, [command] { CommandGuard::run(command); });
    else
        a->setEnabled(false);
    return a;
}
} // namespace

// Gives null for a number that has no edit. ApplyTabStops allows for that, while cardKey and
// ToolButtonAddClick use edits 3 and 5 to 8 without a test, so those must be built before the
// window takes keys.
QLineEdit* TCalcGeodetic::DBEdit(int number) const {
    return m_cardEdits.value(number);
}

// Lays the 21 boxes out in two rows of eleven columns: i = 10 ends row 0, i = 11 starts row 1 at
// column 0, and i = 20 lands in row 1, column 9.
void TCalcGeodetic::buildCardHeader(QWidget* header) {
    auto* grid = new QGridLayout(header);
    grid->setContentsMargins(2, 0, 2, 0);
    grid->setSpacing(2);
    for (int i = 0; i < 21; ++i) {
        auto* box = new QCheckBox(QString::fromUtf8(kTabStopCaption[i]), header);
        box->setObjectName(QStringLiteral("CheckBox%1").arg(i + 1));
        // Boxes 3 to 7 start checked. Through kTabStopEdit they stand for edits 3, 5, 6, 7 and 8,
        // so Tab goes from the point name through the angle to the measured line.
        box->setChecked(i + 1 >= 3 && i + 1 <= 7);
        box->setToolTip(QStringLiteral("Переход клавишей Tab на поле «%1» карточки станции")
                            .arg(QString::fromUtf8(kTabStopCaption[i])));
        CheckBoxes[i] = box;
        grid->addWidget(box, i / 11, i % 11);
        // Connected after setChecked, so the starting state does not call ApplyTabStops while
        // later entries of CheckBoxes are still unset. The index is captured by value, and box i
        // is already stored when the slot can first run.
        connect(box, &QCheckBox::toggled, this, [this, i] { ApplyTabStops(i + 1); });
    }
    // One pass over all boxes replaces the signals not sent above. The card edits have to exist by
    // now, because an absent edit is skipped and would keep its own focus policy until its box is
    // toggled.
    ApplyTabStops(0);
}

// Index 0 applies all 21 boxes and 1 to 21 applies that one box; other values do nothing.
void TCalcGeodetic::ApplyTabStops(int Index) {
    auto apply = [this](int i) {
        // Box and edit numbers differ, so the table is needed in between: box 7 governs edit 8,
        // box 15 edit 4 and box 18 edit 21.
        QLineEdit* edit = DBEdit(kTabStopEdit[i - 1]);
        // An unchecked box takes the edit out of the Tab chain but leaves it reachable by mouse. A
        // direct setFocus works as well, so the angle keys in cardKey can still move to an edit
        // whose box is off.
        if (edit)
            edit->setFocusPolicy(CheckBoxes[i - 1]->isChecked() ? Qt::StrongFocus : Qt::ClickFocus);
    };
    if (Index == 0) {
        for (int i = 1; i <= 21; ++i)
            apply(i);
    } else if (Index >= 1 && Index <= 21) {
        apply(Index);
    }
}

// Fills two menus, one for the grids and one for the tab bars, with separate actions for the same
// group commands. The grids and tab bars must already exist, since the menus are attached to them
// at the end.
void TCalcGeodetic::buildPopups() {
    PopupMenu = new QMenu(this);
    PopupMenu->setObjectName(QStringLiteral("PopupMenu"));
    // Triggers the toolbar's command instead of calling ToolButtonAddClick, so menu and toolbar
    // share one route. The deletion entry below does the same.
    MenuItemAdd = popupItem(PopupMenu, "MenuItemAdd", QStringLiteral("Создать запись"),
                            [this] { ToolButtonAdd->trigger(); });
    MenuItemEdit = popupItem(PopupMenu, "MenuItemEdit", QStringLiteral("Изменить запись"), {});
    MenuItemDel = popupItem(PopupMenu, "MenuItemDel", QStringLiteral("Удалить запись"),
                            [this] { ToolButtonDel->trigger(); });
    miRotateWay = popupItem(PopupMenu, "miRotateWay", QStringLiteral("Изменить направление хода"),
                            [this] { nRotateWayClick(); });
    PopupMenu->addSeparator();
    miMoveAdd = popupItem(PopupMenu, "miMoveAdd", QStringLiteral("Создать ход"), [this] { NMoveAddClick(); });
    miMoveEdit = popupItem(PopupMenu, "miMoveEdit", QStringLiteral("Изменить ход"), {});
    miMoveDel = popupItem(PopupMenu, "miMoveDel", QStringLiteral("Удалить ход"), [this] { NMoveDelClick(); });
    // The grids' menu hides the deletion of a whole group, which stays available in the tabs'
    // menu. The hidden action still receives its caption and enabled state in PopupMenuPopup.
    miMoveDel->setVisible(false);
    pmMove = new QMenu(this);
    pmMove->setObjectName(QStringLiteral("pmMove"));
    NMoveAdd = popupItem(pmMove, "NMoveAdd", QStringLiteral("Создать ход"), [this] { NMoveAddClick(); });
    NMoveEdit = popupItem(pmMove, "NMoveEdit", QStringLiteral("Изменить ход"), {});
    NMoveDel = popupItem(pmMove, "NMoveDel", QStringLiteral("Удалить ход"), [this] { NMoveDelClick(); });
    // Refreshing on aboutToShow brings captions and enabled states up to date however the menu was
    // opened, by mouse or by key.
    connect(PopupMenu, &QMenu::aboutToShow, this, [this] { PopupMenuPopup(); });
    connect(pmMove, &QMenu::aboutToShow, this, [this] { PopupMenuPopup(); });
    // The request carries a position in the widget's own coordinates, so it is mapped to the
    // screen before the menu opens there. The widget is captured by value because the loop
    // variable is gone by then.
    for (QWidget* w : std::initializer_list<QWidget*>{DBGrid3, DBGrid1, DBCtrlGrid1, DBCtrlGrid2}) {
        w->setContextMenuPolicy(Qt::CustomContextMenu);
        connect(w, &QWidget::customContextMenuRequested, this,
                [this, w](const QPoint& at) { PopupMenu->popup(w->mapToGlobal(at)); });
        PopupKeys::Attach(PopupMenu, w);
    }
    for (QTabBar* bar : {TabCntProj, TabCntPoint, TabCntHeight}) {
        bar->setContextMenuPolicy(Qt::CustomContextMenu);
        connect(bar, &QWidget::customContextMenuRequested, this,
                [this, bar](const QPoint& at) { pmMove->popup(bar->mapToGlobal(at)); });
        PopupKeys::Attach(pmMove, bar);
    }
}

// The navigator decides which table the record commands act on. Callers compare the result with
// the datasets of Dm, and ToolButtonAddClick also allows for null.
Dataset* TCalcGeodetic::boundDataset() const {
    return DBNavigator->dataset();
}

void TCalcGeodetic::ToolButtonAddClick() {
    Dataset* bound = boundDataset();
    // Calc does the inserting. The state is looked at afterwards, so when no insert was begun the
    // page and the focus stay where they are.
    Calc.ToolButtonAddClick(bound);
    // The new record is typed from its name on.
    if (!bound || bound->state() != Dataset::State::Insert)
        return;
    // The pages follow the dataset: 0 for TGeoStation, 1 for TGeoProj, 3 for TGeoHeight and 2 for
    // what remains. A change in the order of the tabs has to be repeated here.
    if (bound == Dm.TGeoProj) {
        PageControl1->setCurrentIndex(1);
        DBEdit(3)->setFocus();
    } else if (bound == Dm.TGeoHeight) {
        PageControl1->setCurrentIndex(3);
        findChild<QLineEdit*>(QStringLiteral("LevelNPoint"))->setFocus();
    } else {
        QTableView* view = bound == Dm.TGeoStation ? DBGrid3 : DBGrid1;
        auto* model = qobject_cast<DatasetModel*>(view->model());
        const int column = model->columnOfField(bound == Dm.TGeoStation ? QStringLiteral("NPoint")
                                                                        : QStringLiteral("NChildPoint"));
        // The page comes to the front first, so that the grid is visible when it takes the focus
        // and the current cell.
        PageControl1->setCurrentIndex(bound == Dm.TGeoStation ? 0 : 2);
        view->setFocus();
        // A current row below zero is raised to 0, which keeps the index valid as long as the
        // model has a row.
        view->setCurrentIndex(model->index(std::max(0, bound->currentRow()), column));
    }
}

// The target is the navigator's dataset, unlike the group commands below, which go by the page in
// front.
void TCalcGeodetic::ToolButtonDelClick() {
    Calc.ToolButtonDelClick(boundDataset());
}

// The page index tells Calc which kind of group to create. ShowTabs comes second, because the tab
// bars can show the new group only once it exists.
void TCalcGeodetic::NMoveAddClick() {
    Calc.NMoveAddClick(PageControl1->currentIndex());
    ShowTabs();
}

void TCalcGeodetic::NMoveDelClick() {
    Calc.NMoveDelClick(PageControl1->currentIndex());
    ShowTabs();
}

// Asks Calc once for the page in front and spreads the answer over both menus and nRotateWay,
// which belongs to neither. An action added to one menu for the same command needs its line here
// too.
void TCalcGeodetic::PopupMenuPopup() {
    const CalcGeodeticData::PopupState s = Calc.PopupMenuPopup(PageControl1->currentIndex());
    nRotateWay->setEnabled(s.rotate);
    miRotateWay->setEnabled(s.rotate);
    MenuItemDel->setEnabled(s.deleteRecord);
    miMoveDel->setEnabled(s.deleteGroup);
    NMoveDel->setEnabled(s.deleteGroup);
    // The wording depends on the page, a traverse on one and a group on another, so the captions
    // given in buildPopups last only until the first opening.
    for (QAction* a : {miMoveAdd, NMoveAdd})
        a->setText(s.create);
    // These two receive a caption only; having no command, they stay disabled.
    for (QAction* a : {miMoveEdit, NMoveEdit})
        a->setText(s.change);
    for (QAction* a : {miMoveDel, NMoveDel})
        a->setText(s.remove);
}

void TCalcGeodetic::nRotateWayClick() {
    Calc.nRotateWayClick(PageControl1->currentIndex());
}

void TCalcGeodetic::nCalcHorLClick() {
    Calc.nCalcHorLClick();
}

namespace {
// No value means that the picker was left without a choice, which differs from a choice holding no
// points. The points are returned by value, so the caller does not depend on the picker
// afterwards.
std::optional<QVector<VlmTypes::TArrPoint>> pickVertices() {
    const TListPoint* picker = ListPointWindow::Pick(QStringLiteral("CalcGeo"), true);
    if (!picker)
        return std::nullopt;
    return picker->logic.Points;
}
} // namespace

void TCalcGeodetic::N55Click() {
    // The function itself is handed over, not its result, so the picker opens only if and when the
    // import calls it.
    Calc.ImportTraverseFromParcel(pickVertices);
}

void TCalcGeodetic::N71Click() {
    Calc.ImportPicketsFromParcel(pickVertices);
}

// Returns true when the key has been used up here and false when it should take its usual way. It
// answers presses in the three angle edits and one release in the station grid.
bool TCalcGeodetic::cardKey(QObject* watched, QEvent* event) {
    QLineEdit *degrees = DBEdit(5), *minutes = DBEdit(6), *seconds = DBEdit(7);
    if (event->type() == QEvent::KeyPress &&
        (watched == degrees || watched == minutes || watched == seconds)) {
        auto* key = static_cast<QKeyEvent*>(event);
        // "," and "." go on to the next part of the angle; the integer
        // fields would refuse them anyway.
        const bool separator = key->text() == QLatin1String(",") || key->text() == QLatin1String(".");
        // In the seconds there is no next part, so a separator there is not consumed. In the
        // degrees "12," leaves 12 in place, swallows the comma and moves the focus to the minutes.
        if (separator && watched != seconds) {
            (watched == degrees ? minutes : seconds)->setFocus();
            return true;
        }
        // Down walks degrees, minutes, seconds and then edit 8, the measured line.
        if (key->key() == Qt::Key_Down) {
            (watched == degrees ? minutes : watched == minutes ? seconds : DBEdit(8))->setFocus();
            return true;
        }
    }
    // Acting on the release means the grid has already dealt with the press, so the state tested
    // is the one the press left behind. If a new station is being inserted, entry goes on in the
    // degrees.
    if (event->type() == QEvent::KeyRelease && watched == DBCtrlGrid1 &&
        static_cast<QKeyEvent*>(event)->key() == Qt::Key_Down &&
        Dm.TGeoProj->state() == Dataset::State::Insert) {
        degrees->setFocus();
        return true;
    }
    return false;
}

// Handles key releases only and returns true when it has moved the current cell. A missing model,
// another key or an unknown target field all count as not handled.
bool TCalcGeodetic::picketGridKey(QEvent* event) {
    if (event->type() != QEvent::KeyRelease)
        return false;
    auto* key = static_cast<QKeyEvent*>(event);
    auto* model = qobject_cast<DatasetModel*>(DBGrid1->model());
    if (!model)
        return false;
    auto go = [&](const QString& field) {
        // The target must be both a column of the grid and a field of TGeoPoint; otherwise the
        // cell stays where it is and the key is reported as unused.
        const int column = model->columnOfField(field);
        if (column < 0 || !Dm.TGeoPoint->findField(field))
            return false;
        // With no current cell the row is -1, which becomes 0, the first row.
        const int row = std::max(0, DBGrid1->currentIndex().row());
        DBGrid1->setCurrentIndex(model->index(row, column));
        DBGrid1->setFocus();
        return true;
    };
    // On a record being inserted, Down leads to V from whichever column was current. This stands
    // before the Enter tests, which would turn the key away.
    if (key->key() == Qt::Key_Down && Dm.TGeoPoint->state() == Dataset::State::Insert)
        return go(QStringLiteral("V"));
    if (key->key() != Qt::Key_Return && key->key() != Qt::Key_Enter)
        return false;
    // Enter needs a cell to start from, unlike Down above, for which go falls back on row 0.
    const QModelIndex at = DBGrid1->currentIndex();
    if (!at.isValid())
        return false;
    const QString field = model->fieldName(at.column());
    auto is = [&](const char* f) { return field.compare(QLatin1String(f), Qt::CaseInsensitive) == 0; };
    QString target;
    // The named fields override the column order. From NChildPoint the path runs V, then Lcutg;
    // Lcutc leads to hh and that back to V; hp leads to Vcutg. Other columns pass to their
    // right-hand neighbour.
    if (is("NChildPoint") || is("hh"))
        target = QStringLiteral("V");
    else if (is("V"))
        target = QStringLiteral("Lcutg");
    else if (is("Lcutc"))
        target = QStringLiteral("hh");
    else if (is("hp"))
        target = QStringLiteral("Vcutg");
    else if (at.column() + 1 < model->columnCount())
        target = model->fieldName(at.column() + 1);
    // The target stays empty in a last column that has no rule of its own, and Enter is then not
    // handled.
    return !target.isEmpty() && go(target);
}

// --- Scheme tools ------------------------------------------------------------------------------

void TCalcGeodetic::NSClick(int i) {
    Tools->NSClick(i);
}

void TCalcGeodetic::EditScaleKeyUp() {
    // The text goes on unparsed, so judging whether it is a scale is left to Tools.
    Tools->EditScaleEnter(EditScale->text());
}

void TCalcGeodetic::SpeedButton2MouseUp() {
    QWidget* panel = SpeedButton2->parentWidget();
    // The point (0, height) is the panel's lower left corner, so the menu drops down from the
    // panel and not from the button or the mouse.
    PMenuScale->popup(panel->mapToGlobal(QPoint(0, panel->height())));
}

void TCalcGeodetic::ToolButton15Click() {
    // Only the traverse and picket tables have something to centre on here; with another dataset
    // bound the command does nothing.
    Dataset* bound = boundDataset();
    if (bound == Dm.TGeoProj)
        Tools->CentreOnData(4);
    else if (bound == Dm.TGeoPoint)
        Tools->CentreOnData(1);
}

// --- Statements --------------------------------------------------------------------------------

namespace {
// The template chosen in the main frame's open dialog, started in the work
// folder's "Reports"; empty unless the user chose a file that exists.
QString chooseTemplate() {
    // The dialog is shared with the main frame, so extension, filter, folder and file name are all
    // set again on every call. Clearing the name keeps an earlier choice from being offered.
    TFileDialog& dialog = TStart::OpenDialog1();
    dialog.DefaultExt = QStringLiteral("*.frf");
    dialog.Filter = QStringLiteral("Открытие отчёта (*.frf)|*.frf");
    dialog.InitialDir = ReportTemplates::Folder();
    dialog.FileName.clear();
    // The file is looked at only after the dialog was accepted. A typed name that does not exist,
    // or that is a folder, counts as no choice.
    if (!dialog.Execute() || !QFileInfo(dialog.FileName).isFile())
        return QString();
    return dialog.FileName;
}
} // namespace

void TCalcGeodetic::N58Click() {
    // RunChosen also receives the empty string of a cancelled choice, whereas N57Click stops on
    // it.
    GeodeticReports::RunChosen(chooseTemplate(), Scheme);
}

void TCalcGeodetic::N57Click() {
    const QString file = chooseTemplate();
    if (file.isEmpty())
        return;
    TReportRunner& runner = ReportRunner();
    // The merge base is offered while the designer is open and let go also
    // when loading or designing fails.
    runner.OpenMergeBase();
    // Declared after OpenMergeBase, so the base is closed only if opening it succeeded. The
    // designer is created later and therefore destroyed earlier, while the base is still open.
    struct Close {
        TReportRunner& r;
        ~Close() { r.CloseMergeBase(); }
    } close{runner};
    runner.frReport().loadFromFile(file);
    ReportDesignerDialog designer(runner.frReport(), this);
    // Runs until the designer is closed; the guard lets the base go only after that.
    Modal::exec(&designer);
}
