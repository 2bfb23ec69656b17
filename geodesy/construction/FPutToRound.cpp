/*
 * Replaces points by circles of points, in one of two modes chosen by Hint. In "Plan" the rows are
 * filled from the current contour, ByTwo or ByFour derives the centre and radius from them, and
 * Circle lists the points and can write them to the database. In the other mode the text of an
 * import pane is read through ReadPane, turned into circle lines in Memo1 and given back through
 * WritePane. Both modes take the radius from Edit1 and the count from Edit2. ShowPutToRound reuses
 * one window, so Prepare has to run after Hint and the callbacks are set.
 */
#include "geodesy/construction/FPutToRound.h"

#include "common/VlmFunctionsText.h"
#include "data/Data1.h"
#include "data/MergeBaseHost.h"
#include "geodesy/KeptWindowsUi.h"
#include "geodesy/construction/ConstructionWidgetsUi.h"
#include "geodesy/transform/CoordinateCommands.h"
#include "platform/dataset/Dataset.h"
#include "platform/dataset/DatasetField.h"
#include "platform/dataset/DatasetNavigatorUi.h"
#include "platform/dialogs/CommandGuard.h"
#include "platform/dialogs/ModalRunnerUi.h"
#include "platform/dialogs/Prompt.h"
#include "platform/sql/DbConnection.h"
#include "register/geometry/RegisterMainCommandsInternal.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QProgressBar>
#include <QStatusBar>
#include <QToolButton>
#include <QVBoxLayout>

using namespace ConstructionWidgets;

namespace {
// Null when there is no data module, so callers test the result before use.
Dataset* planPoints() {
    return DM1 ? DM1->TbPlanPoint : nullptr;
}
bool hasPlanPoint() {
    Dataset* d = planPoints();
    return d && d->isActive() && !d->isEmpty();
}
QString text(double v) {
    return VlmFunctions::FloatToStrLocale(v);
}
// A height shown as the row takes it: "0" for none.
QString heightText(double z) {
    return z == 0 ? QStringLiteral("0") : text(z);
}
// An empty height counts as 0.
double heightOf(const QLineEdit* e) {
    return e->text().trimmed().isEmpty() ? 0 : VlmFunctions::StrToFloatLocal(e->text());
}
} // namespace

TPutToRound::TPutToRound(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("PutToRound"));
    setWindowTitle(QStringLiteral("Преобразование точки в окружность"));
    auto* layout = new QVBoxLayout(this);
    auto* top = new QHBoxLayout;
    const char* planNames[5] = {"LabelNumber", "LabelSort", "LabelX", "LabelY", "LabelZ"};
    const QString planCaptions[5] = {QStringLiteral("т.№ = "), QStringLiteral("т.н. = "),
                                     QStringLiteral("Х = "), QStringLiteral("Y = "), QStringLiteral("Z = ")};
    for (int i = 0; i < 5; ++i) {
        top->addWidget(new QLabel(planCaptions[i], this));
        PlanLabels[size_t(i)] = label(this, planNames[i]);
        top->addWidget(PlanLabels[size_t(i)]);
    }
    Navigator = new DatasetNavigator(this);
    Navigator->setObjectName(QStringLiteral("DBNavigator1"));
    // Hides the buttons from Edit onwards, which leaves the navigator for moving between points.
    for (int b = DatasetNavigator::Edit; b < DatasetNavigator::ButtonCount; ++b)
        Navigator->button(DatasetNavigator::Button(b))->hide();
    top->addWidget(Navigator);
    layout->addLayout(top);

    auto* grid = new QGridLayout;
    const QString rowCaptions[5] = {QStringLiteral("Точка № 1"), QStringLiteral("Точка № 2"),
                                    QStringLiteral("Точка № 3"), QStringLiteral("Точка № 4"),
                                    QStringLiteral("Выбор")};
    // The object names follow from the indexes: row 0 gets SpeedButton4 with Edit3 to Edit5, and
    // row 4, the centre, gets SpeedButton8 with Edit15 to Edit17.
    for (int r = 0; r < 5; ++r) {
        RowButtons[size_t(r)] =
            tool(this, QStringLiteral("SpeedButton%1").arg(4 + r).toLatin1().constData(), rowCaptions[r]);
        grid->addWidget(RowButtons[size_t(r)], r, 0);
        for (int c = 0; c < 3; ++c) {
            Rows[size_t(r)][size_t(c)] =
                edit(this, QStringLiteral("Edit%1").arg(3 + 3 * r + c).toLatin1().constData(),
                     QStringLiteral("0"));
            grid->addWidget(Rows[size_t(r)][size_t(c)], r, 1 + c);
        }
    }
    SpeedButton9 = tool(this, "SpeedButton9", QStringLiteral("Просчитать по 2-м выбранным точкам"));
    SpeedButton9->setText(QStringLiteral("просчитать"));
    SpeedButton10 = tool(this, "SpeedButton10", QStringLiteral("Просчитать по 4-м выбранным точкам"));
    SpeedButton10->setText(QStringLiteral("просчитать"));
    grid->addWidget(SpeedButton9, 0, 4, 2, 1);
    grid->addWidget(SpeedButton10, 2, 4, 2, 1);
    layout->addLayout(grid);

    auto* circle = new QHBoxLayout;
    circle->addWidget(new QLabel(QStringLiteral("r ="), this));
    // A radius of "0" makes PointCircle::Points return nothing, so no circle is made until a
    // radius is typed or derived.
    Edit1 = edit(this, "Edit1", QStringLiteral("0"));
    circle->addWidget(Edit1);
    circle->addWidget(new QLabel(QStringLiteral("метов"), this));
    circle->addWidget(new QLabel(QStringLiteral("a ="), this));
    // Passed on as the count of points: 12 puts them 30 degrees apart.
    Edit2 = edit(this, "Edit2", QStringLiteral("12"));
    circle->addWidget(Edit2);
    ComboBox1 = new QComboBox(this);
    ComboBox1->setObjectName(QStringLiteral("ComboBox1"));
    ComboBox1->addItems({QStringLiteral("точек"), QStringLiteral("градусов")});
    circle->addWidget(ComboBox1);
    layout->addLayout(circle);

    Memo1 = new QPlainTextEdit(this);
    Memo1->setObjectName(QStringLiteral("Memo1"));
    layout->addWidget(Memo1);
    Gauge1 = new QProgressBar(this);
    Gauge1->setObjectName(QStringLiteral("Gauge1"));
    layout->addWidget(Gauge1);

    auto* buttons = new QHBoxLayout;
    SpeedButton1 = tool(this, "SpeedButton1", QStringLiteral("Просчитать"));
    SpeedButton3 = tool(this, "SpeedButton3", QStringLiteral("Преобразовать"));
    SpeedButton2 = tool(this, "SpeedButton2", QStringLiteral("Отменить"));
    for (QToolButton* b : {SpeedButton1, SpeedButton3, SpeedButton2})
        buttons->addWidget(b);
    layout->addLayout(buttons);
    layout->addWidget(
        status(this, QStringLiteral("Установите начальные значения и нажмите \"Преобразовать\"")));

    // Wraps a member function as a click handler run under CommandGuard. The pointer is captured
    // by value because the connections outlive this constructor.
    const auto guarded = [this](void (TPutToRound::*fn)()) {
        return [this, fn] { CommandGuard::run([this, fn] { (this->*fn)(); }); };
    };
    for (int r = 0; r < 5; ++r)
        connect(RowButtons[size_t(r)], &QToolButton::clicked, this,
                [this, r] { CommandGuard::run([this, r] { TakePlanPoint(r); }); });
    // The plan labels are plain text not bound to the dataset, so the move buttons have to refresh
    // them.
    for (int b = DatasetNavigator::First; b <= DatasetNavigator::Last; ++b)
        connect(Navigator->button(DatasetNavigator::Button(b)), &QToolButton::clicked, this,
                [this] { showPlanPoint(); });
    connect(SpeedButton9, &QToolButton::clicked, this, guarded(&TPutToRound::ByTwo));
    connect(SpeedButton10, &QToolButton::clicked, this, guarded(&TPutToRound::ByFour));
    connect(SpeedButton1, &QToolButton::clicked, this, guarded(&TPutToRound::Calculate));
    connect(SpeedButton3, &QToolButton::clicked, this, guarded(&TPutToRound::Convert));
    connect(SpeedButton2, &QToolButton::clicked, this, &QDialog::reject);
}

// With no plan point the labels are blanked, so they don't keep the values of an earlier one.
void TPutToRound::showPlanPoint() {
    const bool any = hasPlanPoint();
    const char* fields[5] = {"Number", "SortNumber", "X", "Y", "Z"};
    for (int i = 0; i < 5; ++i)
        PlanLabels[size_t(i)]->setText(
            any ? text(planPoints()->fieldByName(QString::fromLatin1(fields[i])).AsFloat()) : QString());
}

void TPutToRound::setRow(int row, double x, double y, double z) {
    Rows[size_t(row)][0]->setText(text(x));
    Rows[size_t(row)][1]->setText(text(y));
    Rows[size_t(row)][2]->setText(heightText(z));
}

// Copies the record the dataset stands on, so the caller must move it first. Without a plan point
// the row keeps its text.
void TPutToRound::TakePlanPoint(int row) {
    if (!hasPlanPoint())
        return;
    Dataset* d = planPoints();
    setRow(row, d->fieldByName(QStringLiteral("X")).AsFloat(), d->fieldByName(QStringLiteral("Y")).AsFloat(),
           d->fieldByName(QStringLiteral("Z")).AsFloat());
}

// An empty height counts as 0, but X and Y go straight to the number conversion.
BaseFitting::Point3 TPutToRound::rowPoint(int row) const {
    const auto& r = Rows[size_t(row)];
    return {VlmFunctions::StrToFloatLocal(r[0]->text()), VlmFunctions::StrToFloatLocal(r[1]->text()),
            heightOf(r[2])};
}

// Brings the reused window into line with the current mode. The rows are reset and refilled in
// "Plan" only; the other mode leaves them as they were.
void TPutToRound::Prepare() {
    const bool isPlan = plan();
    for (QToolButton* b : RowButtons)
        b->setEnabled(isPlan);
    SpeedButton9->setEnabled(isPlan);
    SpeedButton10->setEnabled(isPlan);
    Navigator->setEnabled(isPlan);
    Navigator->setDataset(isPlan ? planPoints() : nullptr);
    SpeedButton3->setText(isPlan ? QStringLiteral("Преобразовать") : QStringLiteral("Сохранить"));
    if (ReadPane)
        ReadPane(); // the import window made when missing
    Memo1->clear();
    showPlanPoint();
    if (!isPlan)
        return;
    // Clears what an earlier contour left, since a contour of fewer than four points does not fill
    // all the rows.
    for (auto& row : Rows)
        for (QLineEdit* e : row)
            e->setText(QStringLiteral("0"));
    if (!hasPlanPoint())
        return;
    Dataset* d = planPoints();
    d->first();
    const int count = d->recordCount();
    // A single point is itself the centre. It gives no radius, so Edit1 is left for the user.
    if (count == 1) {
        TakePlanPoint(4);
        return;
    }
    TakePlanPoint(0);
    d->next();
    TakePlanPoint(1);
    ByTwo();
    // Two or three points use the first two as a diameter. With four or more, ByFour then
    // overwrites that centre and radius, and if it finds no crossing the ByTwo result stays.
    if (count > 3) {
        d->next();
        TakePlanPoint(2);
        d->next();
        TakePlanPoint(3);
        ByFour();
    }
    // Reading the rows moved the dataset, so it is put back on the first point and the labels are
    // redrawn to match.
    d->first();
    showPlanPoint();
}

// Takes rows 0 and 1 as the ends of a diameter and puts the centre into row 4 and the radius into
// Edit1, the fields Circle reads.
void TPutToRound::ByTwo() {
    const PointCircle::Centre c = PointCircle::ByTwo(rowPoint(0), rowPoint(1));
    Rows[4][0]->setText(text(c.Point.X));
    Rows[4][1]->setText(text(c.Point.Y));
    Rows[4][2]->setText(heightText(c.Point.Z));
    Edit1->setText(text(c.Radius));
}

void TPutToRound::ByFour() {
    const Precision::PrecisionSettings precision = PrecisionFromSettings();
    const std::optional<PointCircle::Centre> c =
        PointCircle::ByFour(rowPoint(0), rowPoint(1), rowPoint(2), rowPoint(3), precision);
    // Returning here leaves the centre row and the radius unchanged.
    if (!c) {
        Prompt::information(PointCircle::NoCrossingText());
        return;
    }
    // X and Y are printed at the configured coordinate precision, while the radius below is
    // printed unrounded.
    Rows[4][0]->setText(Precision::RoundByPrecisionText(c->Point.X, Precision::Coordinates, 0, precision));
    Rows[4][1]->setText(Precision::RoundByPrecisionText(c->Point.Y, Precision::Coordinates, 0, precision));
    Rows[4][2]->setText(heightText(c->Point.Z));
    Edit1->setText(text(c->Radius));
}

QString TPutToRound::Circle(bool write) {
    // The right to rewrite is asked for before any field is read or any data touched.
    if (write)
        CoordinateCommands::RequireRewriteRight();
    // Every field read before anything changes.
    const std::optional<QVector<BaseFitting::Point3>> points = PointCircle::Points(
        {Edit1->text(), Edit2->text(), Rows[4][0]->text(), Rows[4][1]->text(), Rows[4][2]->text()});
    if (!points)
        return QStringLiteral("Not");
    // Outside "Memo1" the old list is cleared, and the new one does not repeat its first point;
    // the closing row of a plan contour is added by WritePlan.
    const bool memo = Hint == QLatin1String("Memo1");
    if (!memo)
        Memo1->clear();
    Dataset* contours = DM1 ? DM1->TbPlan : nullptr;
    // Has to come before WritePlan, which works through the connection and not through these
    // datasets.
    if (write && contours)
        MainGeometry::Internal::post({planPoints(), contours});
    // Without a current contour nothing is written, but the circle is still listed and the result
    // is "Ok".
    if (write && contours && contours->isActive() && !contours->isEmpty()) {
        const int land = contours->fieldByName(QStringLiteral("ID_Land")).AsInteger();
        PointCircle::WritePlan(DbConnection::current(), land, *points);
        if (Dataset* d = planPoints(); d && d->isActive()) {
            // WritePlan has replaced the rows behind the dataset's back, so it must be reread; its
            // former record may be gone, hence the move to the first.
            d->refresh();
            d->first();
        }
        showPlanPoint();
    }
    for (const QString& line : PointCircle::Lines(*points, memo, PrecisionFromSettings()))
        Memo1->appendPlainText(line);
    return QStringLiteral("Ok");
}

// Previews the result without writing it: the plan contour's circle, or the circles for the lines
// of the import pane.
void TPutToRound::Calculate() {
    if (plan()) {
        Circle(false);
        return;
    }
    if (!ReadPane)
        return;
    const PointCircle::ImportPane pane = ReadPane();
    Memo1->clear();
    const QStringList lines =
        PointCircle::PaneCircles(pane, Edit1->text(), Edit2->text(), PrecisionFromSettings());
    // Maximum and value are set together after the work, so the bar goes straight to full.
    Gauge1->setMaximum(int(pane.Lines.size()));
    Gauge1->setValue(int(pane.Lines.size()));
    Memo1->setPlainText(lines.join(QLatin1Char('\n')));
}

void TPutToRound::Convert() {
    if (plan()) {
        Circle(true);
        accept();
        return;
    }
    if (!ReadPane || !WritePane)
        return;
    // Refills Memo1 from the current fields, so text edited there by hand is replaced before it is
    // saved. If this throws, WritePane is not reached.
    Calculate();
    const PointCircle::ImportPane pane = ReadPane();
    // Empty lines are dropped, so an empty memo adds no blank line to the pane.
    WritePane(PointCircle::PaneWithCircles(
        pane, Memo1->toPlainText().split(QLatin1Char('\n'), Qt::SkipEmptyParts)));
    accept();
}

void ShowPutToRound(const QString& mode, std::function<PointCircle::ImportPane()> readPane,
                    std::function<void(const QStringList&)> writePane) {
    static QPointer<TPutToRound> window;
    if (!window) {
        window = new TPutToRound;
        KeptWindows::Keep(window);
    }
    window->Hint = mode;
    window->ReadPane = std::move(readPane);
    window->WritePane = std::move(writePane);
    // Prepare reads Hint and ReadPane, so it must follow the assignments above. The lambda needs
    // no capture because window is static.
    CommandGuard::run([] { window->Prepare(); });
    Modal::exec(window);
}
