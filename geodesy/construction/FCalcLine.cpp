/*
 * Builds a secant line along the current parcel's boundary between two picked vertices and puts
 * its points into the calculation table. Calculate checks the inputs, turns the row labels back
 * into numbers, reads the parcel and passes everything to SecantBuffer. The table is cleared after
 * that work is done, so a failure on the way leaves its old contents. ShowCalcLine reuses one
 * window and must set the table source and both points before running it.
 */
#include "geodesy/construction/FCalcLine.h"

#include "common/VlmFunctionsText.h"
#include "data/MergeBaseHost.h"
#include "geodesy/KeptWindowsUi.h"
#include "geodesy/construction/SecantBuffer.h"
#include "platform/QuotedText.h"
#include "platform/VlmError.h"
#include "platform/dialogs/ModalRunnerUi.h"
#include "platform/dialogs/Prompt.h"
#include "platform/sql/DbConnection.h"

#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QRadioButton>
#include <QVBoxLayout>

namespace {
// A whole number shown in a point row; the conversion error otherwise.
int whole(const QLabel* l) {
    bool ok = false;
    const int v = l->text().trimmed().toInt(&ok);
    // toInt also fails on an empty label, so a row without a number throws here and does not pass
    // on as 0.
    if (!ok)
        throw VlmError(QStringLiteral("%1 не является правильным целым числом").arg(quotedText(l->text())));
    return v;
}
} // namespace

TCalcLine::TCalcLine()
    : TTwoPointWindow("CalcLine", QStringLiteral("Ресчёт секущей линии"), QStringLiteral("Line1"),
                      QStringLiteral("Line2")) {
    auto* box = new QGroupBox(QStringLiteral("Первая и последняя точки секущей на"), m_extra);
    box->setObjectName(QStringLiteral("RadioGroup1"));
    auto* l = new QVBoxLayout(box);
    rbOnContour = new QRadioButton(QStringLiteral("пересечении с контуром участка"), box);
    rbBeyond = new QRadioButton(QStringLiteral("за пределами контура"), box);
    // The two buttons share a parent, so Qt keeps them exclusive; Calculate therefore needs to
    // read rbBeyond alone.
    rbOnContour->setChecked(true);
    l->addWidget(rbOnContour);
    l->addWidget(rbBeyond);
    (new QVBoxLayout(m_extra))->addWidget(box);
}

void TCalcLine::Calculate() {
    if (Row1[0]->text().isEmpty() || Row2[0]->text().isEmpty() || Edit1->text().trimmed().isEmpty()) {
        Prompt::warning(SecantBuffer::MissingText());
        return;
    }
    QString width = Edit1->text().trimmed();
    const qsizetype dot = width.indexOf(QLatin1Char('.'));
    // The first point becomes a comma, so "2.5" is converted as "2,5".
    if (dot >= 0)
        width[dot] = QLatin1Char(',');
    const double w = VlmFunctions::StrToFloatLocal(width);
    const int first = whole(Row1[0]), second = whole(Row2[0]);
    const int firstSort = whole(Row1[1]), secondSort = whole(Row2[1]);
    // The values are dropped; the calls matter for their throw, which stops the calculation when
    // this column holds no whole number.
    whole(Row1[2]);
    whole(Row2[2]);
    const SecantBuffer::Points points =
        SecantBuffer::ReadParcelPoints(DbConnection::current(), ConstructionWidgets::currentParcel());
    const QVector<BaseFitting::Point3> line = SecantBuffer::Secant(
        points, first, firstSort, second, secondSort, w, rbBeyond->isChecked(), PrecisionFromSettings());
    const ConstructionTable::Link t = table();
    ConstructionTable::Clear(t);
    ConstructionTable::PutPoints(t, 2, line, [](double v) { return VlmFunctions::FloatToStrLocale(v); });
    ConstructionTable::Draw(t);
    accept();
}

void ShowCalcLine(const TTwoPointWindow::Chosen& first, const TTwoPointWindow::Chosen& second,
                  std::function<ConstructionTable::Link()> table) {
    static QPointer<TCalcLine> window;
    if (!window) {
        window = new TCalcLine;
        KeptWindows::Keep(window);
    }
    window->Table = std::move(table);
    window->SetPoint(0, first);
    window->SetPoint(1, second);
    Modal::exec(window);
}
