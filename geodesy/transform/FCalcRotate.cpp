/*
 * Turns two points known in a conditional and a reduced system, or a typed angle, into a rotation
 * and applies it to the current parcel or the marked ones. ShowCalcRotate keeps one window, gives
 * it callbacks, loads the parcel into the shared engine and runs it modally. Edits go through
 * CalcAngles, which stores its result in m_angles; the commands call it again without quiet, so
 * that bad input stops them before the engine moves anything. Calculate previews the result in the
 * editor's table, while Rewrite and RewriteMarked hand the rotation to CoordinateCommands and then
 * close the window.
 */
#include "geodesy/transform/FCalcRotate.h"

#include "common/VlmFunctionsGeodesy.h"
#include "common/VlmFunctionsText.h"
#include "data/Data1.h"
#include "geodesy/KeptWindowsUi.h"
#include "geodesy/construction/ConstructionWidgetsUi.h"
#include "geodesy/points/LstPoint.h"
#include "platform/VlmError.h"
#include "platform/dataset/Dataset.h"
#include "platform/dataset/DatasetField.h"
#include "platform/dialogs/CommandGuard.h"
#include "platform/dialogs/ModalRunnerUi.h"
#include "platform/dialogs/Prompt.h"
#include "platform/sql/DbConnection.h"
#include "register/MainRoutines.h"
#include "register/geometry/GreedProgressUi.h"
#include "shell/Help.h"

#include <QAction>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <QStatusBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace {
using ConstructionWidgets::edit;
using ConstructionWidgets::tool;
// The parameter is a reference to an array of exactly three labels, so an array of another size
// does not compile. Seconds are rounded to two decimals; 12.5125 degrees shows as 12, 30 and 45.
void showDms(QLabel* const (&labels)[3], double degrees) {
    VlmTypes::TDms d;
    VlmFunctions::DegToDms(d, degrees);
    labels[0]->setText(QString::number(d.D));
    labels[1]->setText(QString::number(d.M));
    labels[2]->setText(VlmFunctions::FloatToStrLocale(VlmFunctions::RoundDecimals(2, d.S)));
}
} // namespace

TCalcRotate::TCalcRotate(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("CalcRotate"));
    setWindowTitle(QStringLiteral("Преобразование прямоугольной системы координат"));
    auto* layout = new QVBoxLayout(this);
    auto* menuBar = new QMenuBar(this);
    layout->setMenuBar(menuBar);
    QMenu* calc = menuBar->addMenu(QStringLiteral("Вычисления"));
    mCalc = calc->addAction(QStringLiteral("Просчитать"));
    mCalc->setObjectName(QStringLiteral("N2"));
    mRewrite = calc->addAction(QStringLiteral("Перезаписать"));
    mRewrite->setObjectName(QStringLiteral("N3"));
    mMarked = calc->addAction(QStringLiteral("Пересчёт и преобразование всех отмеченных участков"));
    mMarked->setObjectName(QStringLiteral("N4"));
    mCancel = calc->addAction(QStringLiteral("Отменить"));
    mCancel->setObjectName(QStringLiteral("N5"));
    QAction* help = menuBar->addAction(QStringLiteral("?"));
    help->setObjectName(QStringLiteral("N6"));
    help->setShortcut(Qt::Key_F1);
    connect(help, &QAction::triggered, this,
            [] { CommandGuard::run([] { Help::ShowTopic(QStringLiteral("Transform")); }); });

    auto* grid = new QGridLayout;
    LX1 = edit(this, "LX1");
    LY1 = edit(this, "LY1");
    LZ1 = edit(this, "LZ1");
    LX2 = edit(this, "LX2");
    LY2 = edit(this, "LY2");
    LZ2 = edit(this, "LZ2");
    EX1 = edit(this, "EX1");
    EY1 = edit(this, "EY1");
    EZ1 = edit(this, "EZ1");
    EX2 = edit(this, "EX2");
    EY2 = edit(this, "EY2");
    EZ2 = edit(this, "EZ2");
    LD1 = edit(this, "LD1");
    ED1 = edit(this, "ED1");
    ED2 = edit(this, "ED2");
    SpeedButton5 = tool(this, "SpeedButton5", QStringLiteral("Выбор координаты точки стояния из списка"));
    SpeedButton6 = tool(this, "SpeedButton6", QStringLiteral("Выбор координаты точки наведения из списка"));
    SpeedButton3 = tool(this, "SpeedButton3", QStringLiteral("Выбор координаты точки стояния из списка"));
    SpeedButton4 = tool(this, "SpeedButton4", QStringLiteral("Выбор координаты точки наведения из списка"));
    grid->addWidget(new QLabel(QStringLiteral("Условные координаты точек"), this), 0, 0, 1, 5);
    grid->addWidget(new QLabel(QStringLiteral("стояния"), this), 1, 0);
    grid->addWidget(LX1, 1, 1);
    grid->addWidget(LY1, 1, 2);
    grid->addWidget(LZ1, 1, 3);
    grid->addWidget(SpeedButton5, 1, 4);
    grid->addWidget(new QLabel(QStringLiteral("наведения"), this), 2, 0);
    grid->addWidget(LX2, 2, 1);
    grid->addWidget(LY2, 2, 2);
    grid->addWidget(LZ2, 2, 3);
    grid->addWidget(SpeedButton6, 2, 4);
    grid->addWidget(new QLabel(QStringLiteral("Приведённые коорднаты точек"), this), 3, 0, 1, 5);
    grid->addWidget(new QLabel(QStringLiteral("стояния"), this), 4, 0);
    grid->addWidget(EX1, 4, 1);
    grid->addWidget(EY1, 4, 2);
    grid->addWidget(EZ1, 4, 3);
    grid->addWidget(SpeedButton3, 4, 4);
    grid->addWidget(new QLabel(QStringLiteral("наведения"), this), 5, 0);
    grid->addWidget(EX2, 5, 1);
    grid->addWidget(EY2, 5, 2);
    grid->addWidget(EZ2, 5, 3);
    grid->addWidget(SpeedButton4, 5, 4);
    // labels refers to one of the member arrays, so the new QLabels are stored in the window for
    // showDms. They take columns 2 to 4 beside the box in column 1 and get names such as
    // LabelLD1_0.
    auto angleRow = [&](int row, const QString& caption, QLineEdit* e, QLabel*(&labels)[3],
                        const char* prefix) {
        grid->addWidget(new QLabel(caption, this), row, 0);
        grid->addWidget(e, row, 1);
        for (int i = 0; i < 3; ++i) {
            labels[i] = new QLabel(QStringLiteral("0"), this);
            labels[i]->setObjectName(QStringLiteral("%1_%2").arg(QLatin1String(prefix)).arg(i));
            grid->addWidget(labels[i], row, 2 + i);
        }
    };
    angleRow(6, QStringLiteral("дирекционный угол (условный)"), LD1, LabelLD1, "LabelLD1");
    angleRow(7, QStringLiteral("дирекционный угол (приведённый)"), ED1, LabelED1, "LabelED1");
    angleRow(8, QStringLiteral("Вращение условных координат, угол"), ED2, LabelED2, "LabelED2");
    layout->addLayout(grid);

    auto* roundRow = new QHBoxLayout;
    EdRound = edit(this, "EdRound", QStringLiteral("3"));
    SpeedButton8 = tool(this, "SpeedButton8", QStringLiteral("..."));
    PopupRound = new QMenu(this);
    PopupRound->setObjectName(QStringLiteral("PopupRound"));
    const QStringList rounds{QStringLiteral("без округления"), "1", "2", "3", "4", "5"};
    // The position in rounds is the number written to EdRound: entry 0, no rounding, writes 0 and
    // entry 3 writes 3. Moving an entry would break that match.
    for (int i = 0; i < rounds.size(); ++i)
        connect(PopupRound->addAction(rounds[i]), &QAction::triggered, this,
                [this, i] { EdRound->setText(QString::number(i)); });
    connect(SpeedButton8, &QToolButton::clicked, this,
            [this] { PopupRound->popup(EdRound->mapToGlobal(QPoint(0, EdRound->height()))); });
    roundRow->addWidget(new QLabel(QStringLiteral("окуругление"), this));
    roundRow->addWidget(EdRound);
    roundRow->addWidget(SpeedButton8);
    SpeedButton2 = tool(this, "SpeedButton2", QStringLiteral("Просчитать"));
    SpeedButton7 = tool(this, "SpeedButton7", QStringLiteral("Перезаписать"));
    roundRow->addWidget(SpeedButton2);
    roundRow->addWidget(SpeedButton7);
    layout->addLayout(roundRow);
    auto* status = new QStatusBar(this);
    status->showMessage(QStringLiteral(
        "При нулевых значениях приведённых координат можно ввести дирекционный угол или угол вращения"));
    layout->addWidget(status);

    // textEdited fires for typing but not for setText, so CalcAngles can write the angle boxes
    // without starting itself again. The Z boxes are left out; their texts are read the next time
    // CalcAngles runs.
    for (QLineEdit* e : {LX1, LY1, LX2, LY2, EX1, EY1, EX2, EY2, LD1, ED1, ED2})
        connect(e, &QLineEdit::textEdited, this, [this] { CalcAngles(true); });
    for (QLineEdit* e : {ED1, ED2, LD1})
        connect(e, &QLineEdit::returnPressed, this, [this] { CommandGuard::run([this] { Calculate(); }); });
    connect(SpeedButton5, &QToolButton::clicked, this, [this] { pick("Rotate1", LX1, LY1, LZ1); });
    connect(SpeedButton6, &QToolButton::clicked, this, [this] { pick("Rotate2", LX2, LY2, LZ2); });
    connect(SpeedButton3, &QToolButton::clicked, this, [this] { pick("Rotate3", EX1, EY1, EZ1); });
    connect(SpeedButton4, &QToolButton::clicked, this, [this] { pick("Rotate4", EX2, EY2, EZ2); });
    // Binds a member command to this window and runs it under CommandGuard, so a button and its
    // menu entry share one path.
    auto guarded = [this](void (TCalcRotate::*fn)()) {
        return [this, fn] { CommandGuard::run([this, fn] { (this->*fn)(); }); };
    };
    connect(SpeedButton2, &QToolButton::clicked, this, guarded(&TCalcRotate::Calculate));
    connect(mCalc, &QAction::triggered, this, guarded(&TCalcRotate::Calculate));
    connect(SpeedButton7, &QToolButton::clicked, this, guarded(&TCalcRotate::Rewrite));
    connect(mRewrite, &QAction::triggered, this, guarded(&TCalcRotate::Rewrite));
    connect(mMarked, &QAction::triggered, this, guarded(&TCalcRotate::RewriteMarked));
    connect(mCancel, &QAction::triggered, this, &QDialog::reject);
}

CalcRotate::RotateInputs TCalcRotate::Inputs() const {
    CalcRotate::RotateInputs in;
    in.LX1 = LX1->text();
    in.LY1 = LY1->text();
    in.LZ1 = LZ1->text();
    in.LX2 = LX2->text();
    in.LY2 = LY2->text();
    in.LZ2 = LZ2->text();
    in.EX1 = EX1->text();
    in.EY1 = EY1->text();
    in.EZ1 = EZ1->text();
    in.EX2 = EX2->text();
    in.EY2 = EY2->text();
    in.EZ2 = EZ2->text();
    in.LD1 = LD1->text();
    in.ED1 = ED1->text();
    in.ED2 = ED2->text();
    return in;
}

void TCalcRotate::CalcAngles(bool quiet) {
    try {
        // m_angles is replaced only when the call returns. After a VlmError it keeps the last good
        // angles, and the boxes and labels stay as they were too, so with quiet a half-typed
        // number causes no message.
        m_angles = CalcRotate::CalcAngles(Inputs());
    } catch (const VlmError&) {
        if (quiet)
            return;
        throw;
    }
    // An empty optional leaves the box as typed; the degree labels below are refreshed either way.
    if (m_angles.LD1)
        LD1->setText(*m_angles.LD1);
    if (m_angles.ED1)
        ED1->setText(*m_angles.ED1);
    if (m_angles.ED2)
        ED2->setText(*m_angles.ED2);
    showDms(LabelLD1, m_angles.CondAngle);
    showDms(LabelED1, m_angles.RedAngle);
    showDms(LabelED2, m_angles.RotAngle);
}

int TCalcRotate::decimals() const {
    return VlmFunctions::StrToIntLenient(EdRound->text());
}

void TCalcRotate::pick(const char* mode, QLineEdit* x, QLineEdit* y, QLineEdit* z) {
    CommandGuard::run([&] {
        // A null picker means nothing was chosen, and the boxes keep their texts.
        if (const TListPoint* picker = ListPointWindow::Pick(QString::fromLatin1(mode), false)) {
            x->setText(VlmFunctions::FloatToStrLocale(picker->logic.X));
            y->setText(VlmFunctions::FloatToStrLocale(picker->logic.Y));
            z->setText(VlmFunctions::FloatToStrLocale(picker->logic.Z));
        }
        // setText sends no textEdited, so the angles have to be recalculated here for the picked
        // point.
        CalcAngles(true);
    });
}

// Rotates the objects collected by ShowCalcRotate and shows the result in the editor's table,
// leaving the window open for another try. CalcAngles throws on a bad text, so the engine is not
// touched then. The target points have to be read after RotateObjects, since they are its result.
void TCalcRotate::Calculate() {
    CalcAngles();
    CalcRotate::Engine& e = CalcRotate::SharedEngine();
    e.RotateObjects(m_angles, decimals());
    if (FillTable)
        FillTable(e.TargetContourPoints());
}

void TCalcRotate::Rewrite() {
    if (!Prompt::confirm(QStringLiteral(
            "Вы уверены, что хотите перезаписать трансформированные координаты для текущего участка ?")))
        return;
    CalcAngles();
    // The angles and the rounding are copied, so the callback depends on neither the boxes nor
    // m_angles while the transformation runs.
    const CalcRotate::RotateAngles angles = m_angles;
    const int round = decimals();
    CoordinateCommands::TransformCurrent(
        CalcRotate::SharedEngine(),
        [angles, round](CalcRotate::Engine& e) { e.RotateObjects(angles, round); }, EditorRecalc);
    if (ClearTable)
        ClearTable();
    // Reached only when TransformCurrent has not thrown; after a failure the window stays open
    // with its inputs and the table is not cleared.
    accept();
}

void TCalcRotate::RewriteMarked() {
    CalcAngles();
    const CalcRotate::RotateAngles angles = m_angles;
    const int round = decimals();
    MainGeometry::GreedProgress progress;
    // A false result leaves the window open, with Hint and the table unchanged. The progress
    // object is local, so it lives until this method ends.
    if (CoordinateCommands::TransformMarked(
            CurrentMain(), progress, false,
            [angles, round](CalcRotate::Engine& e) { e.RotateObjects(angles, round); }, EditorRecalc)) {
        if (ClearTable)
            ClearTable();
        Hint = QStringLiteral("Ok");
        accept();
    }
}

// Refreshes the angles whichever way the window is shown, and quietly, as texts left in the boxes
// may not be numbers.
void TCalcRotate::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    CalcAngles(true);
}

// The boxes are written with setText, which does not start CalcAngles, so the caller must run it
// afterwards, as ShowCalcRotate does. A null e1 or e2 leaves that point's boxes with the texts
// they had.
void TCalcRotate::SetPoints(const VlmTypes::TArrPoint& l1, const VlmTypes::TArrPoint& l2,
                            const VlmTypes::TArrPoint* e1, const VlmTypes::TArrPoint* e2) {
    const auto put = [](const VlmTypes::TArrPoint& p, QLineEdit* x, QLineEdit* y, QLineEdit* z) {
        x->setText(VlmFunctions::FloatToStrLocale(p.X));
        y->setText(VlmFunctions::FloatToStrLocale(p.Y));
        z->setText(VlmFunctions::FloatToStrLocale(p.H));
    };
    put(l1, LX1, LY1, LZ1);
    put(l2, LX2, LY2, LZ2);
    if (e1)
        put(*e1, EX1, EY1, EZ1);
    if (e2)
        put(*e2, EX2, EY2, EZ2);
}

void ShowCalcRotate(const CoordinateCommands::EditorRecalc& recalc,
                    std::function<void(const QVector<VlmTypes::TVlmObjPoint>&)> fillTable,
                    std::function<void()> clearTable, const std::function<void(TCalcRotate&)>& prepare) {
    // QPointer becomes null if the window is destroyed, and the next call then creates a new one.
    // Otherwise the same window is reused and its boxes keep their texts between openings.
    static QPointer<TCalcRotate> window;
    if (!window) {
        window = new TCalcRotate;
        KeptWindows::Keep(window);
    }
    window->EditorRecalc = recalc;
    window->FillTable = std::move(fillTable);
    window->ClearTable = std::move(clearTable);
    // The parcel collected whether or not the runner shows the window.
    const int parcel = DM1 && DM1->QbObject->isActive() && !DM1->QbObject->isEmpty()
                           ? DM1->QbObject->fieldByName(QStringLiteral("ID_Object")).AsInteger()
                           : 0;
    // The id is 0 without a data module, an open dataset or a row, and CollectObjects is then
    // skipped. A parcel must be collected before exec, because Calculate rotates what the engine
    // holds.
    if (parcel > 0)
        CalcRotate::SharedEngine().CollectObjects(DbConnection::current(), parcel);
    if (prepare)
        prepare(*window);
    // Runs after prepare, so that the angles match the points it has just put in.
    window->CalcAngles(true);
    Modal::exec(window);
}
