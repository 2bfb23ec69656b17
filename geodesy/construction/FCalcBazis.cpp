/*
 * Fits a line between two picked points to the length of a second, base line and can store the
 * moved points in the database. Points 0 and 1 are the line to be changed, 2 and 3 the base.
 * Picking fills Points and their labels, CalcLengths proposes the base length in Edit25, and
 * Calculate passes it to BaseFitting::Fit and shows the outcome in the editor's table and the
 * result labels. Rewrite runs Calculate again and writes the result labels to the point table, so
 * those labels are data as well as display.
 */
#include "geodesy/construction/FCalcBazis.h"

#include "common/VlmFunctionsText.h"
#include "data/Data1.h"
#include "data/MergeBaseHost.h"
#include "geodesy/KeptWindowsUi.h"
#include "geodesy/construction/ConstructionWidgetsUi.h"
#include "geodesy/points/LstPoint.h"
#include "geodesy/transform/CoordinateCommands.h"
#include "platform/dataset/Dataset.h"
#include "platform/dataset/DatasetField.h"
#include "platform/dialogs/CommandGuard.h"
#include "platform/dialogs/ModalRunnerUi.h"
#include "platform/sql/DbConnection.h"
#include "platform/sql/Transaction.h"

#include <QButtonGroup>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QRadioButton>
#include <QToolButton>
#include <QVBoxLayout>

using namespace ConstructionWidgets;

namespace {
// Unlike the result labels, this text does not go through the precision settings.
QString text(double v) {
    return VlmFunctions::FloatToStrLocale(v);
}
} // namespace

TCalcBazis::TCalcBazis(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("CalcBazis"));
    setWindowTitle(QStringLiteral("Сведение расстояния между базисами"));
    auto* layout = new QVBoxLayout(this);
    const QString pickCaptions[4] = {QStringLiteral("Выбор из списка первой координаты приводимого базиса"),
                                     QStringLiteral("Выбор из списка второй координаты приводимого базиса"),
                                     QStringLiteral("Выбор из списка первой координаты линии"),
                                     QStringLiteral("Выбор из списка второй координаты линии")};
    const auto lengths = [this](QGridLayout* grid, int row, std::array<QLabel*, 2>& labels,
                                const char* prefix) {
        const QString base = QString::fromLatin1(prefix);
        grid->addWidget(new QLabel(QStringLiteral("Lнк ="), this), row, 0);
        // The temporary byte array lives until the end of the whole expression, and label copies
        // the name into a QString before that, so the pointer stays valid long enough.
        labels[0] = label(this, (base + QStringLiteral("Slope")).toLatin1().constData());
        grid->addWidget(labels[0], row, 1);
        grid->addWidget(new QLabel(QStringLiteral("Lпр ="), this), row, 2);
        labels[1] = label(this, (base + QStringLiteral("Plan")).toLatin1().constData());
        grid->addWidget(labels[1], row, 3);
    };
    // Builds one pair of points beginning at index first. The grid row starts again at 0 for each
    // box while names and captions count on: first = 2 gives rows 0 and 1 with LabelKey3 and
    // LabelKey4. The lengths follow in row 2.
    const auto group = [&](const QString& caption, int first, std::array<QLabel*, 2>& l, const char* prefix) {
        auto* box = new QGroupBox(caption, this);
        auto* grid = new QGridLayout(box);
        for (int i = first; i < first + 2; ++i) {
            const int row = i - first;
            const QString n = QString::number(i + 1);
            const QString captions[5] = {QStringLiteral("№%1 =").arg(n), QStringLiteral("S№%1 =").arg(n),
                                         QStringLiteral("X ="), QStringLiteral("Y ="), QStringLiteral("Z =")};
            const char* names[5] = {"Key", "Number", "X", "Y", "Z"};
            for (int c = 0; c < 5; ++c) {
                grid->addWidget(new QLabel(captions[c], this), row, 2 * c);
                PointLabels[size_t(i)][size_t(c)] =
                    label(this, (QStringLiteral("Label%1%2").arg(QLatin1String(names[c])).arg(i + 1))
                                    .toLatin1()
                                    .constData());
                grid->addWidget(PointLabels[size_t(i)][size_t(c)], row, 2 * c + 1);
            }
            PickButtons[size_t(i)] = tool(
                this, QStringLiteral("SpeedButton%1").arg(i + 1).toLatin1().constData(), pickCaptions[i]);
            grid->addWidget(PickButtons[size_t(i)], row, 10);
        }
        lengths(grid, 2, l, prefix);
        layout->addWidget(box);
    };
    group(QStringLiteral("Трансформируемые координаты"), 0, LineLengths, "Line");
    group(QStringLiteral("Координаты для определения длинны базисной линии"), 2, BaseLengths, "Base");

    auto* result = new QGroupBox(QStringLiteral("Просчитанные координаты"), this);
    auto* rgrid = new QGridLayout(result);
    for (int i = 0; i < 2; ++i)
        for (int c = 0; c < 3; ++c) {
            const char* axes[3] = {"X", "Y", "Z"};
            rgrid->addWidget(new QLabel(QString::fromLatin1(axes[c]) + QStringLiteral(" ="), this), i, 2 * c);
            ResultLabels[size_t(i)][size_t(c)] = label(
                this,
                QStringLiteral("Result%1%2").arg(QLatin1String(axes[c])).arg(i + 1).toLatin1().constData());
            rgrid->addWidget(ResultLabels[size_t(i)][size_t(c)], i, 2 * c + 1);
        }
    lengths(rgrid, 2, ResultLengths, "Result");
    layout->addWidget(result);

    auto* input = new QGroupBox(QStringLiteral("Исходные данные для расчёта"), this);
    auto* ilayout = new QHBoxLayout(input);
    ilayout->addWidget(new QLabel(QStringLiteral("Lпр ="), this));
    Edit25 = edit(this, "Edit25", QString());
    ilayout->addWidget(Edit25);
    auto* method = new QGroupBox(QStringLiteral("Метод расчёта"), this);
    method->setObjectName(QStringLiteral("RadioGroup1"));
    auto* ml = new QVBoxLayout(method);
    // Radio buttons exclude one another among siblings, so the separate parent boxes keep the
    // method and the heights choice independent.
    rbLeft = new QRadioButton(QStringLiteral("в лево"), method);
    rbMiddle = new QRadioButton(QStringLiteral("по середине"), method);
    rbRight = new QRadioButton(QStringLiteral("в право"), method);
    rbMiddle->setChecked(true);
    for (QRadioButton* b : {rbLeft, rbMiddle, rbRight})
        ml->addWidget(b);
    auto* heights = new QGroupBox(QStringLiteral("Расчёт с учётом высот"), this);
    heights->setObjectName(QStringLiteral("RadioGroup2"));
    auto* hl = new QVBoxLayout(heights);
    rbHeightsYes = new QRadioButton(QStringLiteral("да"), heights);
    rbHeightsNo = new QRadioButton(QStringLiteral("нет"), heights);
    rbHeightsNo->setChecked(true);
    hl->addWidget(rbHeightsYes);
    hl->addWidget(rbHeightsNo);
    ilayout->addWidget(method);
    ilayout->addWidget(heights);
    layout->addWidget(input);

    auto* buttons = new QHBoxLayout;
    btnCalc = tool(this, "btnCalc", QStringLiteral("Просчитать"));
    btnRewrite = tool(this, "btnRewrite", QStringLiteral("Перезаписать"));
    btnClose = tool(this, "btnClose", QStringLiteral("Закрыть"));
    for (QToolButton* b : {btnCalc, btnRewrite, btnClose})
        buttons->addWidget(b);
    layout->addLayout(buttons);

    // A new pick refreshes the lengths only; the calculated result stays on show until Calculate
    // runs.
    for (int i = 0; i < 4; ++i)
        connect(PickButtons[size_t(i)], &QToolButton::clicked, this, [this, i] {
            CommandGuard::run([this, i] {
                if (PickPoint(i))
                    CalcLengths();
            });
        });
    // One connection serves both answers, because choosing "нет" unchecks this button and that
    // emits toggled too. The buttons got their starting state before this, so building the window
    // does not trigger it.
    connect(rbHeightsYes, &QRadioButton::toggled, this,
            [this] { CommandGuard::run([this] { CalcLengths(); }); });
    connect(btnCalc, &QToolButton::clicked, this, [this] { CommandGuard::run([this] { Calculate(); }); });
    connect(btnRewrite, &QToolButton::clicked, this, [this] { CommandGuard::run([this] { Rewrite(); }); });
    connect(btnClose, &QToolButton::clicked, this, &QDialog::reject);
}

// Keeps the numbers in Points for the calculation and shows them as text; the labels are not read
// back for it.
void TCalcBazis::SetPoint(int index, const Point& p) {
    Points[size_t(index)] = p;
    auto& l = PointLabels[size_t(index)];
    l[0]->setText(QString::number(p.ID_Point));
    l[1]->setText(text(p.Number));
    l[2]->setText(text(p.P.X));
    l[3]->setText(text(p.P.Y));
    l[4]->setText(text(p.P.Z));
}

// Indexes 0 to 3 use the modes Bazis1 to Bazis4. On a cancelled pick the earlier point, if there
// is one, remains.
bool TCalcBazis::PickPoint(int index) {
    const TListPoint* p = pick(QStringLiteral("Bazis%1").arg(index + 1));
    if (!p)
        return false;
    SetPoint(index, {true, p->logic.ID_Point, p->logic.Number, {p->logic.X, p->logic.Y, p->logic.Z}});
    return true;
}

// Cancelling goes one point back instead of giving up: a cancel at the third point (i = 2) asks
// for the second again. Only a cancel at the first ends the loop with false, and then CalcLengths
// is not run.
bool TCalcBazis::PickAll() {
    for (int i = 0; i < 4;) {
        if (PickPoint(i))
            ++i;
        else if (i == 0)
            return false;
        else
            --i;
    }
    CalcLengths();
    return true;
}

void TCalcBazis::CalcLengths() {
    // With an end still missing the labels are left alone and zero lengths are returned, which is
    // why the caller checks Set before using them.
    const auto show = [](const Point& a, const Point& b, std::array<QLabel*, 2>& labels) {
        if (!a.Set || !b.Set)
            return BaseFitting::Lengths();
        const BaseFitting::Lengths l = BaseFitting::LineLengths(a.P, b.P);
        labels[0]->setText(BaseFitting::LengthText(l.Slope));
        labels[1]->setText(BaseFitting::LengthText(l.Plan));
        return l;
    };
    show(Points[0], Points[1], LineLengths);
    const BaseFitting::Lengths base = show(Points[2], Points[3], BaseLengths);
    // Any call with both base points set replaces what the user typed in Edit25, even if only a
    // point of the other line or the heights choice changed.
    if (Points[2].Set && Points[3].Set)
        Edit25->setText(BaseFitting::LengthText(rbHeightsYes->isChecked() ? base.Slope : base.Plan));
}

// The order matters: Fit may throw for a line without horizontal length, and it runs before Clear,
// so a refusal leaves the editor's table untouched.
void TCalcBazis::Calculate() {
    const double target = VlmFunctions::StrToFloatLocal(Edit25->text());
    const BaseFitting::Share share = rbLeft->isChecked()    ? BaseFitting::Share::Left
                                     : rbRight->isChecked() ? BaseFitting::Share::Right
                                                            : BaseFitting::Share::Middle;
    const BaseFitting::Fitted f =
        BaseFitting::Fit(Points[0].P, Points[1].P, target, share, rbHeightsYes->isChecked());
    const ConstructionTable::Link t = Table ? Table() : ConstructionTable::Link();
    ConstructionTable::Clear(t);
    // The results begin one row below the current one, or in row 2 when the link has no
    // CurrentRow. Rewrite derives the same row again, so both places must change together.
    const int row = (t.CurrentRow ? t.CurrentRow() : 1) + 1;
    ConstructionTable::PutPoints(t, row, {f.First, f.Second}, [](double v) { return text(v); });
    const Precision::PrecisionSettings precision = PrecisionFromSettings();
    const BaseFitting::Point3* moved[2] = {&f.First, &f.Second};
    for (int i = 0; i < 2; ++i) {
        const double v[3] = {moved[i]->X, moved[i]->Y, moved[i]->Z};
        for (int c = 0; c < 3; ++c)
            ResultLabels[size_t(i)][size_t(c)]->setText(
                Precision::RoundByPrecisionText(v[c], Precision::Coordinates, 0, precision));
    }
    ConstructionTable::Draw(t);
    // Measured on the unrounded points, so these lengths can differ slightly from ones worked out
    // from the coordinates shown above.
    const BaseFitting::Lengths l = BaseFitting::LineLengths(f.First, f.Second);
    ResultLengths[0]->setText(BaseFitting::LengthText(l.Slope));
    ResultLengths[1]->setText(BaseFitting::LengthText(l.Plan));
    // Set last, so a calculation that throws earlier leaves the previous result in place.
    m_result = f;
    m_calculated = true;
}

void TCalcBazis::Rewrite() {
    // Checked before anything is computed or written.
    CoordinateCommands::RequireRewriteRight();
    // Run again so that the labels read below match the present points, length and options, not
    // those of an earlier click.
    Calculate();
    Dataset* points = DM1 ? DM1->TbPoint : nullptr;
    // Without an open point table nothing is stored, and the window stays open with the new
    // result.
    if (!points || !points->isActive())
        return;
    const ConstructionTable::Link t = Table ? Table() : ConstructionTable::Link();
    const int row = (t.CurrentRow ? t.CurrentRow() : 1) + 1;
    // The locate calls below move the table's current record, so its key is remembered for the
    // return; 0 means there was none.
    const int current = points->isEmpty() ? 0 : points->fieldByName(QStringLiteral("ID_Point")).AsInteger();
    try {
        // Both points share one transaction, so an error at the second also takes back the first.
        Transaction transaction(DbConnection::current());
        for (int i = 0; i < 2; ++i) {
            // A point outside the current contour, or without its row in the
            // table, stays as it is.
            if (t.Host && ConstructionTable::Cell(t, row + i, 6).isEmpty())
                continue;
            if (!points->locate(QStringLiteral("ID_Point"), Points[size_t(i)].ID_Point))
                continue;
            points->edit();
            try {
                // Stores the text of the labels, so the database receives the coordinates as shown
                // and not the unrounded result of Fit.
                for (int c = 0; c < 3; ++c)
                    points->fieldByName(QString::fromLatin1(c == 0   ? "X"
                                                            : c == 1 ? "Y"
                                                                     : "Z"))
                        .setAsFloat(
                            VlmFunctions::StrToFloatLocal(ResultLabels[size_t(i)][size_t(c)]->text()));
                points->post();
            } catch (...) {
                // Leaves the edit state before the error travels on, so the refresh in the outer
                // handler does not meet a half-edited record.
                points->cancel();
                throw;
            }
        }
        transaction.commit();
    } catch (...) {
        // The rows read again: the first point's post went back with the
        // transaction.
        points->refresh();
        throw;
    }
    if (current)
        points->locate(QStringLiteral("ID_Point"), current);
    // Comes after the commit, so the parcel is recalculated from the stored points.
    if (t.Recalc)
        t.Recalc();
    accept();
}

void ShowCalcBazis(const QString& hint, std::function<ConstructionTable::Link()> table) {
    // The pointer turns null by itself when the window is destroyed, and the next call then makes
    // a new one. Otherwise the same window is reused with its points and options from last time.
    static QPointer<TCalcBazis> window;
    if (!window) {
        window = new TCalcBazis;
        KeptWindows::Keep(window);
    }
    window->Hint = hint;
    // Replaced on each call, so a reused window does not work with the table function of an
    // earlier opening.
    window->Table = std::move(table);
    // The points are asked for before the window shows; cancelling the
    // first closes it.
    if (!window->PickAll())
        return;
    // Edit25 holds the base length at this point, so the window opens with a first result already
    // worked out.
    CommandGuard::run([] { window->Calculate(); });
    Modal::exec(window);
}
