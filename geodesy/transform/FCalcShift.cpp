/*
 * Derives and applies a plane key between two rectangular coordinate systems: two offsets, a scale
 * and the sine and cosine of an angle. TCalcTransform edits a stored list of common points and
 * fits a key to them; m_rows mirrors the store, and reload brings it and the grid back in step.
 * TCalcShift opens that window for a new key or takes one from the keys file, and keeps the texts
 * in Choice, copied to and from the boxes by toFields and fromFields. ShowCalcShift passes the
 * mode in through Hint and returns Ok through it when a command has succeeded.
 */
#include "geodesy/transform/FCalcShift.h"

#include "common/VlmFunctionsText.h"
#include "geodesy/KeptWindowsUi.h"
#include "geodesy/transform/CommonPoints.h"
#include "geometry/GeometryDb.h"
#include "platform/VlmError.h"
#include "platform/dialogs/CommandGuard.h"
#include "platform/dialogs/ModalRunnerUi.h"
#include "platform/dialogs/Prompt.h"
#include "register/MainRoutines.h"
#include "register/geometry/GreedProgressUi.h"
#include "shell/StartData.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <QPushButton>
#include <QTableWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace {
QLineEdit* field(QWidget* owner, const char* name, bool readOnly = false) {
    auto* e = new QLineEdit(owner);
    e->setObjectName(QString::fromLatin1(name));
    e->setReadOnly(readOnly);
    return e;
}
QPushButton* button(QWidget* owner, const char* name, const QString& caption) {
    auto* b = new QPushButton(caption, owner);
    b->setObjectName(QString::fromLatin1(name));
    return b;
}
QString number(double v) {
    return VlmFunctions::FloatToStrLocale(v);
}
// V under the Latin and the Cyrillic layout, either case.
bool isPasteKey(const QKeyEvent* e) {
    // Ctrl must be held; after that one match among the Qt key, the native code and the typed text
    // is enough. Under a Cyrillic layout the V key gives м, so a test for Key_V alone could miss
    // it.
    if (!(e->modifiers() & Qt::ControlModifier))
        return false;
    const quint32 native = e->nativeVirtualKey();
    const QString t = e->text().toLower();
    return e->key() == Qt::Key_V || native == 86 || native == 118 || native == 204 || native == 236 ||
           t == QStringLiteral("v") || t == QStringLiteral("м");
}
} // namespace

// ---- TCalcTransform ---------------------------------------------------------

TCalcTransform::TCalcTransform(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("CalcTransform"));
    setWindowTitle(QStringLiteral(
        "Вычисление ключа перевода из одной прямоугольной системы координат в другую на плоскости"));
    auto* layout = new QVBoxLayout(this);
    DBGrid1 = new QTableWidget(0, 8, this);
    DBGrid1->setObjectName(QStringLiteral("DBGrid1"));
    DBGrid1->setHorizontalHeaderLabels({QStringLiteral("ь"), QStringLiteral("Имя"), QStringLiteral("X"),
                                        QStringLiteral("Y"), QStringLiteral("Z"), QStringLiteral("U"),
                                        QStringLiteral("V"), QStringLiteral("H")});
    DBGrid1->setContextMenuPolicy(Qt::ActionsContextMenu);
    layout->addWidget(DBGrid1);
    auto action = [this](const char* name, const QString& caption, const QKeySequence& key,
                         std::function<void()> run) {
        auto* a = new QAction(caption, this);
        a->setObjectName(QString::fromLatin1(name));
        a->setShortcut(key);
        // The action is added to the grid, so its shortcut works while the grid or a cell editor
        // inside it has the focus, and the grid's context menu lists it too.
        a->setShortcutContext(Qt::WidgetWithChildrenShortcut);
        connect(a, &QAction::triggered, this, [run = std::move(run)] { CommandGuard::run(run); });
        DBGrid1->addAction(a);
        return a;
    };
    N1 = action("N1", QStringLiteral("Создать"), QKeySequence(Qt::CTRL | Qt::Key_N), [this] {
        if (!m_store)
            return;
        m_store->Append({});
        // m_rows still has its old size when the argument is computed, so with 3 rows this asks
        // for index 3, the place of a row added at the end.
        reload(int(m_rows.size()));
    });
    N2 = action("N2", QStringLiteral("Удалить"), QKeySequence(Qt::CTRL | Qt::Key_D), [this] {
        const int row = DBGrid1->currentRow();
        if (!m_store || row < 0 || row >= m_rows.size())
            return;
        m_store->Remove(m_rows[row].Id);
        // The same index now holds the row that followed; reload moves the selection up when the
        // last row was removed.
        reload(row);
    });
    N3 = action("N3", QStringLiteral("Пометить"), QKeySequence(Qt::CTRL | Qt::Key_M), [this] { Toggle(); });
    connect(DBGrid1, &QTableWidget::cellChanged, this, [this](int row, int column) {
        CommandGuard::run([this, row, column] {
            if (!m_store || row >= m_rows.size() || column == 0)
                return;
            CalcTransform::CommonPoint p = m_rows[row];
            const QString t = DBGrid1->item(row, column)->text();
            // The index is the grid column: 2 to 4 are the point in the first system, 5 to 7 in
            // the second, so an edit in column 5 sets p.X2. The null entries stand for the mark
            // and the name and are never written through, because column 0 has already returned
            // and column 1 takes the other branch.
            double* values[] = {nullptr, nullptr, &p.X1, &p.Y1, &p.Z1, &p.X2, &p.Y2, &p.Z2};
            if (column == 1)
                p.Name = t.left(20);
            else
                *values[column] = double(VlmFunctions::StrToFloatLenient(t, 0));
            m_store->Update(p);
            m_rows[row] = p;
        });
    });

    auto* results = new QFormLayout;
    edCx = field(this, "edCx", true);
    edCy = field(this, "edCy", true);
    edKof = field(this, "edKof", true);
    edSinA = field(this, "edSinA", true);
    edCosA = field(this, "edCosA", true);
    results->addRow(QStringLiteral("Сx = "), edCx);
    results->addRow(QStringLiteral("Cy = "), edCy);
    results->addRow(QStringLiteral("k = "), edKof);
    results->addRow(QStringLiteral("Sin (a) = "), edSinA);
    results->addRow(QStringLiteral("Cos(a) = "), edCosA);
    layout->addLayout(results);
    auto* buttons = new QHBoxLayout;
    btnCalc = button(this, "SpeedButton1", QStringLiteral("Расчёт"));
    btnYes = button(this, "SpeedButton2", QStringLiteral("Да"));
    btnNo = button(this, "SpeedButton3", QStringLiteral("Нет"));
    btnClear = button(this, "SpeedButton4", QStringLiteral("Очистка"));
    btnSwap = button(this, "SpeedButton5", QStringLiteral("X, Y -> U,V"));
    btnHelp = button(this, "SpeedButton6", QStringLiteral("Помощь"));
    btnReport = button(this, "SpeedButton7", QStringLiteral("Отчёт"));
    btnHelp->setEnabled(false);
    btnReport->setEnabled(false);
    for (QPushButton* b : {btnCalc, btnYes, btnNo, btnClear, btnSwap, btnHelp, btnReport})
        buttons->addWidget(b);
    layout->addLayout(buttons);
    connect(btnCalc, &QPushButton::clicked, this, [this] { CommandGuard::run([this] { Calculate(); }); });
    connect(btnYes, &QPushButton::clicked, this, [this] {
        CommandGuard::run([this] {
            Calculate();
            // Calculate empties edCx and fills it again after a successful fit, so an empty box
            // means that no key was found and the window stays open.
            if (!edCx->text().isEmpty())
                accept();
        });
    });
    connect(btnNo, &QPushButton::clicked, this, &QDialog::reject);
    connect(btnClear, &QPushButton::clicked, this, [this] {
        CommandGuard::run([this] {
            if (m_store) {
                m_store->Clear();
                reload(0);
            }
        });
    });
    connect(btnSwap, &QPushButton::clicked, this, [this] {
        CommandGuard::run([this] {
            if (m_store) {
                m_store->SwapSystems();
                reload(DBGrid1->currentRow());
            }
        });
    });
}

TCalcTransform::~TCalcTransform() = default;

void TCalcTransform::Open(const QString& folder) {
    // The old store is released before the new one is built; make_unique alone would construct the
    // second while the first still existed, perhaps on the same folder.
    m_store.reset();
    m_store = std::make_unique<CommonPointStore>(folder);
    if (m_store->Existed() &&
        Prompt::yesNo(QStringLiteral("Очистить базу данных вычисления ключа перевода ?")))
        m_store->Clear();
    reload(0);
}

// Rereads the points and rebuilds the grid, then selects the row nearest to the one asked for:
// with 3 rows, 3 becomes 2 and -1 becomes 0. Without a store the grid is emptied.
void TCalcTransform::reload(int row) {
    m_rows = m_store ? m_store->Rows() : QVector<CalcTransform::CommonPoint>();
    // setItem would emit cellChanged for each cell, and the handler would write the points back to
    // the store while the grid is being filled.
    const QSignalBlocker block(DBGrid1);
    DBGrid1->setRowCount(int(m_rows.size()));
    for (int r = 0; r < m_rows.size(); ++r) {
        const CalcTransform::CommonPoint& p = m_rows[r];
        const QStringList cells{p.Active.value_or(false) ? QStringLiteral("ь") : QString(),
                                p.Name,
                                number(p.X1),
                                number(p.Y1),
                                number(p.Z1),
                                number(p.X2),
                                number(p.Y2),
                                number(p.Z2)};
        for (int c = 0; c < cells.size(); ++c)
            DBGrid1->setItem(r, c, new QTableWidgetItem(cells[c]));
    }
    // std::clamp needs a lower bound that is not above the upper one, and without rows the upper
    // would be -1. Column 1 is selected because text typed in column 0 is ignored.
    if (!m_rows.isEmpty())
        DBGrid1->setCurrentCell(std::clamp(row, 0, int(m_rows.size()) - 1), 1);
}

void TCalcTransform::Calculate() {
    const int row = DBGrid1->currentRow();
    // The boxes are cleared first, so a failed fit leaves them empty, which is the sign btnYes
    // reads. Key then keeps its former value, since the assignment is not completed.
    for (QLineEdit* e : {edCx, edCy, edKof, edSinA, edCosA})
        e->clear();
    try {
        Key = CalcTransform::FitKey(m_rows);
    } catch (const VlmError& e) {
        Prompt::information(e.message());
        return;
    }
    edCx->setText(number(Key.Cx));
    edCy->setText(number(Key.Cy));
    edKof->setText(number(Key.Kof));
    edSinA->setText(number(Key.SinA));
    edCosA->setText(number(Key.CosA));
    if (row >= 0)
        DBGrid1->setCurrentCell(row, 1);
}

void TCalcTransform::Paste(const QString& text) {
    if (!m_store)
        return;
    // Points are appended one by one and the grid is rebuilt once. The size used is the one from
    // before the paste, so with 2 old rows and 3 pasted ones index 2 is selected, the first new
    // row when the store lists them last.
    for (const CalcTransform::CommonPoint& p : CalcTransform::ParsePastedPoints(text))
        m_store->Append(p);
    reload(int(m_rows.size()));
}

void TCalcTransform::Toggle() {
    const int row = DBGrid1->currentRow();
    if (!m_store || row < 0 || row >= m_rows.size())
        return;
    CalcTransform::CommonPoint p = m_rows[row];
    // An unmarked point, whether empty or false, becomes true; a marked one becomes empty, not
    // false.
    p.Active = p.Active.value_or(false) ? std::nullopt : std::optional<bool>(true);
    m_store->Update(p);
    // Moving down one row lets repeated Ctrl+M mark successive points; on the last row the
    // selection stays.
    reload(row + 1 < m_rows.size() ? row + 1 : row);
}

void TCalcTransform::keyPressEvent(QKeyEvent* event) {
    // Keys reach the dialog when the focused widget has left them unhandled, so a cell editor does
    // its own pasting first. A paste key stops here; others go on to QDialog, which handles Escape
    // and Enter.
    if (isPasteKey(event)) {
        CommandGuard::run([this] { Paste(QApplication::clipboard()->text()); });
        return;
    }
    QDialog::keyPressEvent(event);
}

// ---- TCalcShift ---------------------------------------------------------------

TCalcShift::TCalcShift(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("CalcShift"));
    setWindowTitle(QStringLiteral(
        "Перевод из одной прямоугольной системы координат в другую по ключу перехода на плоскости"));
    auto* layout = new QVBoxLayout(this);
    auto* menuBar = new QMenuBar(this);
    layout->setMenuBar(menuBar);
    QMenu* calc = menuBar->addMenu(QStringLiteral("Вычисления"));
    mTransform = calc->addAction(QStringLiteral("Преобразовать"));
    mTransform->setObjectName(QStringLiteral("N2"));
    mTransformAll = calc->addAction(QStringLiteral("Преобразовать для всех отмеченных участков"));
    mTransformAll->setObjectName(QStringLiteral("N3"));
    mCancel = calc->addAction(QStringLiteral("Отменить"));
    mCancel->setObjectName(QStringLiteral("N4"));

    auto* keys = new QHBoxLayout;
    cbGeoSystems = new QComboBox(this);
    cbGeoSystems->setObjectName(QStringLiteral("cbGeoSystems"));
    SpeedButton3 = new QToolButton(this);
    SpeedButton3->setObjectName(QStringLiteral("SpeedButton3"));
    SpeedButton3->setText(QStringLiteral("..."));
    SpeedButton3->setToolTip(QStringLiteral("Вычисление параметров"));
    keys->addWidget(cbGeoSystems, 1);
    keys->addWidget(SpeedButton3);
    layout->addLayout(keys);
    auto* form = new QFormLayout;
    edName = field(this, "edName");
    edCx = field(this, "edCx");
    edCy = field(this, "edCy");
    edKof = field(this, "edKof");
    edSinA = field(this, "edSinA");
    edCosA = field(this, "edCosA");
    auto* nameRow = new QHBoxLayout;
    SpeedButton2 = new QToolButton(this);
    SpeedButton2->setObjectName(QStringLiteral("SpeedButton2"));
    SpeedButton2->setText(QStringLiteral("Сохранение параметров"));
    nameRow->addWidget(edName, 1);
    nameRow->addWidget(SpeedButton2);
    form->addRow(QStringLiteral("Наименование"), nameRow);
    form->addRow(QStringLiteral("Сx = "), edCx);
    form->addRow(QStringLiteral("Cy = "), edCy);
    form->addRow(QStringLiteral("k = "), edKof);
    form->addRow(QStringLiteral("Sin (a) = "), edSinA);
    form->addRow(QStringLiteral("Cos(a) = "), edCosA);
    auto* roundRow = new QHBoxLayout;
    EdRound = field(this, "EdRound");
    SpeedButton8 = new QToolButton(this);
    SpeedButton8->setObjectName(QStringLiteral("SpeedButton8"));
    PopupRound = new QMenu(this);
    PopupRound->setObjectName(QStringLiteral("PopupRound"));
    const QStringList rounds{QStringLiteral("без округления"), "1", "2", "3", "4", "5"};
    for (int i = 0; i < rounds.size(); ++i)
        connect(PopupRound->addAction(rounds[i]), &QAction::triggered, this,
                [this, i] { EdRound->setText(QString::number(i)); });
    connect(SpeedButton8, &QToolButton::clicked, this,
            [this] { PopupRound->popup(EdRound->mapToGlobal(QPoint(0, EdRound->height()))); });
    roundRow->addWidget(EdRound);
    roundRow->addWidget(SpeedButton8);
    form->addRow(QStringLiteral("Округление"), roundRow);
    layout->addLayout(form);
    auto* buttons = new QHBoxLayout;
    SpeedButton4 = new QToolButton(this);
    SpeedButton4->setObjectName(QStringLiteral("SpeedButton4"));
    SpeedButton4->setText(QStringLiteral("Рассчитать"));
    SpeedButton7 = new QToolButton(this);
    SpeedButton7->setObjectName(QStringLiteral("SpeedButton7"));
    SpeedButton7->setText(QStringLiteral("Пеобразовать"));
    auto* cancel = new QToolButton(this);
    cancel->setObjectName(QStringLiteral("SpeedButton5"));
    cancel->setText(QStringLiteral("Отменить"));
    buttons->addWidget(SpeedButton4);
    buttons->addWidget(SpeedButton7);
    buttons->addWidget(cancel);
    layout->addLayout(buttons);

    auto guarded = [this](void (TCalcShift::*fn)()) {
        return [this, fn] { CommandGuard::run([this, fn] { (this->*fn)(); }); };
    };
    // activated comes from the user's choice and not from code, so the calls in Prepare that fill
    // the box and set its index do not reach Choose.
    connect(cbGeoSystems, &QComboBox::activated, this, [this](int index) {
        Choice.Choose(index);
        toFields();
    });
    connect(SpeedButton2, &QToolButton::clicked, this, guarded(&TCalcShift::SaveKey));
    connect(SpeedButton4, &QToolButton::clicked, this, guarded(&TCalcShift::Calculate));
    connect(SpeedButton7, &QToolButton::clicked, this, guarded(&TCalcShift::Convert));
    connect(mTransform, &QAction::triggered, this, guarded(&TCalcShift::Convert));
    connect(mTransformAll, &QAction::triggered, this, guarded(&TCalcShift::ConvertAll));
    connect(mCancel, &QAction::triggered, this, &QDialog::reject);
    connect(cancel, &QToolButton::clicked, this, &QDialog::reject);
    connect(SpeedButton3, &QToolButton::clicked, this, [this] {
        CommandGuard::run([this] {
            TCalcTransform window(this);
            window.Open(StartData().StartPath);
            if (Modal::exec(&window) != QDialog::Accepted)
                return;
            Choice.Choose(0);
            cbGeoSystems->setCurrentIndex(0);
            fromFields();
            // SetTyped has to follow fromFields: in the other order the old texts in the boxes
            // would overwrite the fitted key in Choice. toFields then shows the new numbers.
            Choice.SetTyped(window.Key);
            toFields();
        });
    });
}

// Resets the reused window for an opening: the keys are read afresh, entry 0 is selected and the
// boxes take the texts in Choice, which drops edits that were not copied there. Combi enables
// Calculate, Full enables the two conversions, and another hint enables none of them.
void TCalcShift::Prepare(const QString& workFolder, int decimals) {
    KeysFile = CalcShift::KeysFile(workFolder);
    Choice.Keys = CalcShift::LoadKeys(KeysFile);
    Choice.Index = 0;
    cbGeoSystems->clear();
    cbGeoSystems->addItems(Choice.Entries());
    cbGeoSystems->setCurrentIndex(0);
    toFields();
    EdRound->setText(QString::number(decimals));
    const bool full = Hint == QLatin1String("Full");
    SpeedButton4->setEnabled(Hint == QLatin1String("Combi"));
    SpeedButton7->setEnabled(full);
    mTransform->setEnabled(full);
    mTransformAll->setEnabled(full);
}

void TCalcShift::toFields() {
    edName->setText(Choice.Name);
    edCx->setText(Choice.Cx);
    edCy->setText(Choice.Cy);
    edKof->setText(Choice.Kof);
    edSinA->setText(Choice.SinA);
    edCosA->setText(Choice.CosA);
}

// Typing in the boxes does not update Choice, so the commands below call this before they save or
// apply the key.
void TCalcShift::fromFields() {
    Choice.Index = cbGeoSystems->currentIndex();
    Choice.Name = edName->text();
    Choice.Cx = edCx->text();
    Choice.Cy = edCy->text();
    Choice.Kof = edKof->text();
    Choice.SinA = edSinA->text();
    Choice.CosA = edCosA->text();
}

int TCalcShift::decimals() const {
    return VlmFunctions::StrToIntLenient(EdRound->text());
}

void TCalcShift::SaveKey() {
    fromFields();
    Choice.Save(KeysFile);
}

// Applies the key to what the shared engine already holds, such as the point pair from
// ConvertByKey, and leaves reading the result to the caller. If a step throws, Hint does not
// become Ok and the window stays open.
void TCalcShift::Calculate() {
    fromFields();
    const CalcTransform::TransformKey k = Choice.ToApply();
    // ApplyKey takes the cosine before the sine, the reverse of the order of the boxes.
    CalcRotate::SharedEngine().ApplyKey(decimals(), k.Kof, k.Cx, k.Cy, k.CosA, k.SinA);
    Hint = QStringLiteral("Ok");
    accept();
}

void TCalcShift::Convert() {
    fromFields();
    // The key is read before the question, so if ToApply throws, the user has not been asked for
    // nothing.
    const CalcTransform::TransformKey k = Choice.ToApply();
    const int round = decimals();
    if (!Prompt::confirm(QStringLiteral("Вы уверены, что хотите преобразовать координаты ?")))
        return;
    CoordinateCommands::TransformCurrent(
        CalcRotate::SharedEngine(),
        [k, round](CalcRotate::Engine& e) { e.ApplyKey(round, k.Kof, k.Cx, k.Cy, k.CosA, k.SinA); },
        EditorRecalc);
    Hint = QStringLiteral("Ok");
    Prompt::information(CoordinateCommands::CurrentDone());
    accept();
}

void TCalcShift::ConvertAll() {
    fromFields();
    const CalcTransform::TransformKey k = Choice.ToApply();
    const int round = decimals();
    MainGeometry::GreedProgress progress;
    // A false result leaves the window open and Hint as it was, so the caller does not see Ok.
    if (CoordinateCommands::TransformMarked(
            CurrentMain(), progress, true,
            [k, round](CalcRotate::Engine& e) { e.ApplyKey(round, k.Kof, k.Cx, k.Cy, k.CosA, k.SinA); },
            EditorRecalc)) {
        Hint = QStringLiteral("Ok");
        accept();
    }
}

// Returns Ok after a finished command; otherwise the hint passed in comes back, for instance Combi
// after a cancel, and ConvertByKey tells the two apart by that.
QString ShowCalcShift(const QString& hint, const CoordinateCommands::EditorRecalc& recalc) {
    static QPointer<TCalcShift> window;
    if (!window) {
        window = new TCalcShift;
        KeptWindows::Keep(window);
    }
    // Hint is set first because Prepare reads it, and because an earlier run may have left Ok in
    // it.
    window->Hint = hint;
    window->EditorRecalc = recalc;
    // The rounding is taken from the settings at each opening, so a value typed last time is not
    // kept.
    window->Prepare(StartData().WorkPath,
                    Geometry::Db::RecalcSettingsFromSettings().Precision.Decimals[Precision::Coordinates]);
    Modal::exec(window);
    return window->Hint;
}
