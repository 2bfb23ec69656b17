/*
 * Builds two dialogs: one with a menu of coordinate operations, the other for adding a single
 * point. In the first, item() wraps each operation in CommandGuard::run. Operations on a point
 * list then go through contour(), which hands a TransformXY function to CoordinateCommands, while
 * shifts and the X/Y swap work on a CalcRotate::Engine. Hint decides which items are enabled, so
 * it has to be set before EnableByHint, Run or showing the window. ShowTransformXY keeps one such
 * window between calls and either shows it or triggers one item in it. TClickPoint gets its
 * starting texts from Prepare and passes the edited ones on when saved.
 */
#include "geodesy/transform/FTransformXY.h"

#include "common/Projector.h"
#include "common/VlmFunctionsText.h"
#include "data/Data1.h"
#include "geodesy/KeptWindowsUi.h"
#include "platform/dataset/Dataset.h"
#include "platform/dataset/DatasetField.h"
#include "platform/dialogs/CommandGuard.h"
#include "platform/dialogs/ModalRunnerUi.h"
#include "platform/dialogs/Prompt.h"
#include "register/MainRoutines.h"
#include "register/geometry/GreedProgressUi.h"
#include "shell/Help.h"

#include <QAction>
#include <QDesktopServices>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QStatusBar>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace {
// The click is forwarded to the action, so button and menu item run the same command. The action
// is only connected, not set as the button's default action, so its enabled state does not carry
// over to the button; EnableByHint has to switch both.
QToolButton* toolButton(QToolBar* bar, const char* name, QAction* action) {
    auto* b = new QToolButton(bar);
    b->setObjectName(QString::fromLatin1(name));
    b->setText(action->text());
    b->setToolTip(action->text());
    QObject::connect(b, &QToolButton::clicked, action, &QAction::trigger);
    bar->addWidget(b);
    return b;
}
} // namespace

// The actions come first because toolButton() reads their texts and connects to them. Their
// lambdas reach Edit1 and Edit2 through this, although those fields are created near the end; that
// works because the lambdas run only when an action is triggered.
TTransformXY::TTransformXY(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("TransformXY"));
    setWindowTitle(QStringLiteral("Перобразование координат"));
    auto* layout = new QVBoxLayout(this);
    auto* menuBar = new QMenuBar(this);
    layout->setMenuBar(menuBar);
    QMenu* calc = menuBar->addMenu(QStringLiteral("Вычисления"));
    calc->setObjectName(QStringLiteral("N1"));

    using namespace CoordinateCommands;
    mShiftPoints = item(
        "mShiftPoints", QStringLiteral("Преобразование координат на заданную величину по X и Y"), [this] {
            if (!Prompt::confirm(QStringLiteral(
                    "Вы уверены, что хотите преобразовать координаты X и, или Y по заданной величине ?")))
                return;
            // The fields are read when the command runs, after the confirmation, and the numbers
            // go into the lambda by value.
            const double dx = double(VlmFunctions::StrToFloatLenient(Edit1->text(), 0));
            const double dy = double(VlmFunctions::StrToFloatLenient(Edit2->text(), 0));
            whole([dx, dy](CalcRotate::Engine& e) { e.ShiftObjects(dx, dy, 0); });
        });
    mShiftPointsForAll =
        item("mShiftPointsForAll", QStringLiteral("Преобразование координат для всех отмеченных участков"),
             [this] {
                 const double dx = double(VlmFunctions::StrToFloatLenient(Edit1->text(), 0));
                 const double dy = double(VlmFunctions::StrToFloatLenient(Edit2->text(), 0));
                 MainGeometry::GreedProgress progress;
                 // The window closes only when TransformMarked returns true; otherwise it stays
                 // open with the typed offsets. The progress object lives on this lambda's stack,
                 // so nothing may hold on to it after the call.
                 if (TransformMarked(
                         CurrentMain(), progress, false,
                         [dx, dy](CalcRotate::Engine& e) { e.ShiftObjects(dx, dy, 0); }, EditorRecalc))
                     accept();
             });
    mSortPolygon = item("mSortPolygon", QStringLiteral("Сортировка координат по контуру участка"), [this] {
        if (Hint != QLatin1String("5") ||
            !Prompt::confirm(
                QStringLiteral("Вы уверены, что хотите отсортировать координаты по контуру участка ?")))
            return;
        contour([](const TransformXY::Points& p, int, QVector<int>*) { return TransformXY::SortPolygon(p); });
        accept();
    });
    mResortBack =
        item("mResortBack", QStringLiteral("Упорядочить координаты по часовой стрелке и наоборот"), [this] {
            // EnableByHint leaves this item enabled for every Hint, so this check is what limits
            // it to "5" and "20". The window stays open afterwards, and a second run turns the
            // order round again.
            if (Hint != QLatin1String("5") && Hint != QLatin1String("20"))
                return;
            contour(
                [](const TransformXY::Points& p, int, QVector<int>*) { return TransformXY::ResortBack(p); });
        });
    // The one contour operation here that uses the current position; the others leave that
    // parameter unnamed.
    mPointToUp = item("mPointToUp", QStringLiteral("Установить текущую координату - первой"), [this] {
        contour([](const TransformXY::Points& p, int current, QVector<int>*) {
            return TransformXY::PointToUp(p, current);
        });
    });
    mChangeXtoY = item("mChangeXtoY", QStringLiteral("Поменять местами координаты X с Y"), [this] {
        if (!Prompt::confirm(QStringLiteral("Вы уверены, что хотите поменять местами координаты X с Y ?")))
            return;
        whole([](CalcRotate::Engine& e) { e.SwapObjectsXY(); });
    });
    mAddPlanMinPoly = item("mAddPlanMinPoly",
                           QStringLiteral("Увеличение координат плана на точки минимума участка"), [this] {
                               if (Hint != QLatin1String("20"))
                                   return;
                               AddPlanMinPoly();
                           });
    mLineToPoly = item("mLineToPoly", QStringLiteral("Преобразование привязок в вырезки"), [this] {
        if (Hint != QLatin1String("5"))
            return;
        // LineToPoly drops points that become neighbours at one place, so it alone fills the list
        // of removed keys. ContourTable::Write takes such a list to delete their rows.
        contour([](const TransformXY::Points& p, int, QVector<int>* removed) {
            return TransformXY::LineToPoly(p, removed);
        });
    });
    mPolyLine = item("mPolyLine", QStringLiteral("Преобразование вырезок в привязки"), [this] {
        contour([](const TransformXY::Points& p, int, QVector<int>*) { return TransformXY::PolyLine(p); });
    });
    mPointsToLine =
        item("mPointsToLine",
             QStringLiteral("Пересортировать точки участка в линию по наименьшим расстояниям"), [this] {
                 if (!Prompt::confirm(QStringLiteral(
                         "Вы уверены, что хотите выполнить пересортировку координат в линию ?")))
                     return;
                 contour([](const TransformXY::Points& p, int, QVector<int>*) {
                     return TransformXY::PointsToLine(p);
                 });
                 accept();
             });
    mSortPntByName =
        item("mSortPntByName", QStringLiteral("Пересортировка точек участка по наименованиям точек"), [this] {
            contour([](const TransformXY::Points& p, int, QVector<int>*) {
                return TransformXY::SortPntByName(p);
            });
        });
    mTransToWgs =
        item("mTransToWgs", QStringLiteral("Преобразование в географическую систему координат"), [this] {
            if (!Prompt::confirm(
                    QStringLiteral("Вы уверены, что хотите выполнить преобразование плоской системы "
                                   "координат участка в географическую ?")))
                return;
            geographic(true);
        });
    mTransToKras =
        item("mTransToKras", QStringLiteral("Преобразование в прямоугольную систему координат"), [this] {
            if (!Prompt::confirm(
                    QStringLiteral("Вы уверены, что хотите выполнить преобразование географической "
                                   "системы координат участка в прямоугольную ?")))
                return;
            geographic(false);
        });
    // item() does not put an action into the menu; this list does, and it also sets the menu
    // order. An action left out here could still be started by name through Run.
    for (QAction* a :
         {mShiftPoints, mShiftPointsForAll, mSortPolygon, mResortBack, mPointToUp, mChangeXtoY,
          mAddPlanMinPoly, mLineToPoly, mPolyLine, mPointsToLine, mSortPntByName, mTransToWgs, mTransToKras})
        calc->addAction(a);
    QAction* help = menuBar->addAction(QStringLiteral("?"));
    help->setObjectName(QStringLiteral("N2"));
    help->setShortcut(Qt::Key_F1);
    connect(help, &QAction::triggered, this,
            [] { CommandGuard::run([] { Help::ShowTopic(QStringLiteral("Cameral")); }); });

    auto* bar = new QToolBar(this);
    bar->setObjectName(QStringLiteral("ToolBar1"));
    tbShiftPoints = toolButton(bar, "tbShiftPoints", mShiftPoints);
    tbSortPolygon = toolButton(bar, "tbSortPolygon", mSortPolygon);
    tbResortBack = toolButton(bar, "tbResortBack", mResortBack);
    tbPointToUp = toolButton(bar, "tbPointToUp", mPointToUp);
    tbChangeXtoY = toolButton(bar, "tbChangeXtoY", mChangeXtoY);
    ProgressBar1 = new QProgressBar(bar);
    ProgressBar1->setObjectName(QStringLiteral("ProgressBar1"));
    ProgressBar1->setValue(0);
    bar->addWidget(ProgressBar1);
    layout->addWidget(bar);

    // The row reads as a formula, X = Edit1 + X and Y = Edit2 + Y, so the fields hold offsets, not
    // target coordinates.
    auto* shift = new QHBoxLayout;
    Edit1 = new QLineEdit(QStringLiteral("1000000"), this);
    Edit1->setObjectName(QStringLiteral("Edit1"));
    Edit2 = new QLineEdit(QStringLiteral("1000000"), this);
    Edit2->setObjectName(QStringLiteral("Edit2"));
    shift->addWidget(new QLabel(QStringLiteral("Х ="), this));
    shift->addWidget(Edit1);
    shift->addWidget(new QLabel(QStringLiteral("+ Х ;"), this));
    shift->addWidget(new QLabel(QStringLiteral("Y ="), this));
    shift->addWidget(Edit2);
    shift->addWidget(new QLabel(QStringLiteral("+ Y"), this));
    layout->addLayout(shift);
    auto* status = new QStatusBar(this);
    status->setObjectName(QStringLiteral("StatusBar1"));
    status->showMessage(QStringLiteral("Выберите операцию в меню \"Вычисления\""));
    layout->addWidget(status);
}

// The window owns the action and name becomes its objectName, which is the key Run searches by.
// Renaming an item therefore breaks callers that pass its name to ShowTransformXY.
QAction* TTransformXY::item(const char* name, const QString& caption, std::function<void()> run) {
    auto* a = new QAction(caption, this);
    a->setObjectName(QString::fromLatin1(name));
    connect(a, &QAction::triggered, this, [run = std::move(run)] { CommandGuard::run(run); });
    return a;
}

// With "5" the contour operations are on; with "20" only mAddPlanMinPoly, mResortBack and
// mPolyLine remain. Actions and tool buttons are set separately because the buttons do not follow
// their actions. A new item needs a place here, or it keeps the enabled state it was created with.
void TTransformXY::EnableByHint() {
    const bool five = Hint == QLatin1String("5");
    for (QAction* a : {mShiftPoints, mShiftPointsForAll, mSortPolygon, mPointToUp, mChangeXtoY, mLineToPoly,
                       mPointsToLine, mSortPntByName, mTransToWgs, mTransToKras})
        a->setEnabled(five);
    for (QToolButton* b : {tbShiftPoints, tbSortPolygon, tbPointToUp, tbChangeXtoY})
        b->setEnabled(five);
    mAddPlanMinPoly->setEnabled(Hint == QLatin1String("20"));
    mResortBack->setEnabled(true);
    tbResortBack->setEnabled(true);
    mPolyLine->setEnabled(true);
}

// The window is kept between calls and Hint may have changed since, so the states are set again on
// every show.
void TTransformXY::showEvent(QShowEvent* event) {
    EnableByHint();
    QDialog::showEvent(event);
}

// Enabling comes first because trigger() does nothing on a disabled action. The result therefore
// says only that the item exists: with Hint "20", "mSortPolygon" returns true although nothing
// runs.
bool TTransformXY::Run(const QString& name) {
    EnableByHint();
    auto* a = findChild<QAction*>(name);
    if (!a)
        return false;
    a->trigger();
    return true;
}

// Leaves the window open; callers that should close it call accept() themselves after this
// returns, so an exception from the operation skips the closing.
void TTransformXY::contour(const CoordinateCommands::ContourOperation& operation) {
    CoordinateCommands::RunContourOperation(Hint, operation);
    ProgressBar1->setValue(0);
}

// Each run gets a fresh engine, so nothing carries over from an earlier command. The message and
// accept() follow the transformation, so neither is reached if it throws.
void TTransformXY::whole(const CoordinateCommands::Transform& transform) {
    CalcRotate::Engine engine;
    CoordinateCommands::TransformCurrent(engine, transform, EditorRecalc);
    Prompt::information(CoordinateCommands::CurrentDone());
    accept();
}

// Params must be filled before ApplyParams, and both must come before the first conversion. One
// function serves both directions, so they share the same projection.
void TTransformXY::geographic(bool toGeo) {
    TProjector projector(this);
    projector.Params = TransformXY::ProjectionParams();
    projector.ApplyParams();
    // A destructor does the reset because contour() skips its own when the operation throws.
    struct Reset {
        QProgressBar* bar;
        ~Reset() { bar->setValue(0); }
    } reset{ProgressBar1};
    // The lambda holds projector and toGeo by reference, so it has to be called before this
    // function returns.
    contour([&](const TransformXY::Points& p, int, QVector<int>*) {
        return toGeo ? TransformXY::PlaneToGeo(p, projector) : TransformXY::GeoToPlane(p, projector);
    });
    accept();
}

TClickPoint::TClickPoint(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("ClickPoint"));
    setWindowTitle(QStringLiteral("Создание новой точки"));
    auto* layout = new QVBoxLayout(this);
    auto* form = new QFormLayout;
    Edit1 = new QLineEdit(this);
    Edit1->setObjectName(QStringLiteral("Edit1"));
    Edit2 = new QLineEdit(this);
    Edit2->setObjectName(QStringLiteral("Edit2"));
    Edit3 = new QLineEdit(this);
    Edit3->setObjectName(QStringLiteral("Edit3"));
    form->addRow(QStringLiteral("Х"), Edit1);
    form->addRow(QStringLiteral("Y"), Edit2);
    form->addRow(QStringLiteral("Z"), Edit3);
    layout->addLayout(form);
    auto* buttons = new QHBoxLayout;
    auto* save = new QPushButton(QStringLiteral("Сохранить"), this);
    save->setObjectName(QStringLiteral("SpeedButton1"));
    auto* cancel = new QPushButton(QStringLiteral("Отменить"), this);
    cancel->setObjectName(QStringLiteral("SpeedButton2"));
    buttons->addWidget(save);
    buttons->addWidget(cancel);
    layout->addLayout(buttons);
    auto* status = new QStatusBar(this);
    status->showMessage(
        QStringLiteral("Нажав кнопку создать в базу данных будет вставлена новая координата"));
    layout->addWidget(status);
    connect(save, &QPushButton::clicked, this, [this] {
        // If AddClickPoint throws, accept() is not reached and the dialog stays open with the
        // typed texts. Cancelling needs no guard, as it only closes the dialog.
        CommandGuard::run([this] {
            CoordinateCommands::AddClickPoint(Edit1->text(), Edit2->text(), Edit3->text());
            accept();
        });
    });
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
}

void TClickPoint::Prepare(const QString& x, const QString& y) {
    Edit1->setText(x);
    Edit2->setText(y);
    Dataset* points = TDM1::instance().TbPoint;
    // The pointer is tested first, then whether the dataset is open, then whether it has rows, so
    // fieldByName is reached only with a record to read. Otherwise the height starts at 0.
    const bool has = points && points->isActive() && !points->isEmpty();
    Edit3->setText(
        VlmFunctions::FloatToStrLocale(has ? points->fieldByName(QStringLiteral("Z")).AsFloat() : 0));
}

void ShowTransformXY(const QString& hint, const QString& item,
                     const CoordinateCommands::EditorRecalc& recalc) {
    // QPointer turns null if the window is destroyed elsewhere, and the next call then creates a
    // new one. While it lives, the offsets typed in it survive from call to call.
    static QPointer<TTransformXY> window;
    if (!window) {
        window = new TTransformXY;
        KeptWindows::Keep(window);
    }
    // Both values are replaced on every call, since the kept window still holds those of the
    // previous caller.
    window->Hint = hint;
    window->EditorRecalc = recalc;
    if (!item.isEmpty()) {
        // The result of Run is dropped, so an unknown item name does nothing and shows nothing.
        window->Run(item);
        return;
    }
    window->EnableByHint();
    Modal::exec(window);
}
