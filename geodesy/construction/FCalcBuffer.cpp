/*
 * Offsets a parcel's boundary by a typed width and puts the resulting points into the calculation
 * table. ShowCalcBuffer hands the table source and two picked points to one reused window, then
 * runs it modally. Calculate takes the vertices from the point rows, reads the current parcel's
 * points from the database and leaves the geometry to SecantBuffer.
 */
#include "geodesy/construction/FCalcBuffer.h"

#include "common/VlmFunctionsText.h"
#include "data/MergeBaseHost.h"
#include "geodesy/KeptWindowsUi.h"
#include "geodesy/construction/SecantBuffer.h"
#include "platform/dialogs/ModalRunnerUi.h"
#include "platform/sql/DbConnection.h"

#include <QLabel>
#include <QLineEdit>
#include <QPointer>

TCalcBuffer::TCalcBuffer()
    : TTwoPointWindow("CalcBuffer", QStringLiteral("Ресчёт буферной зоны"), QStringLiteral("Buffer1"),
                      QStringLiteral("Buffer2")) {
    m_extra->hide();
}

void TCalcBuffer::Calculate() {
    const double w = VlmFunctions::StrToFloatLocal(Edit1->text());
    const SecantBuffer::Points points =
        SecantBuffer::ReadParcelPoints(DbConnection::current(), ConstructionWidgets::currentParcel());
    // Leaving before Clear keeps the table's earlier contents when the parcel has no points.
    if (points.isEmpty())
        return;
    const QVector<BaseFitting::Point3> line =
        SecantBuffer::Buffer(points, Row1[0]->text().toInt(), Row2[0]->text().toInt(), w);
    const Precision::PrecisionSettings precision = PrecisionFromSettings();
    const ConstructionTable::Link t = table();
    ConstructionTable::Clear(t);
    ConstructionTable::PutPoints(t, 2, line, [&precision](double v) {
        return Precision::RoundByPrecisionText(v, Precision::Coordinates, 0, precision);
    });
    ConstructionTable::Draw(t);
}

void ShowCalcBuffer(const TTwoPointWindow::Chosen& first, const TTwoPointWindow::Chosen& second,
                    std::function<ConstructionTable::Link()> table) {
    static QPointer<TCalcBuffer> window;
    // The QPointer turns null if the window is destroyed, so the next call builds a fresh one.
    if (!window) {
        window = new TCalcBuffer;
        KeptWindows::Keep(window);
    }
    window->Table = std::move(table);
    window->SetPoint(0, first);
    window->SetPoint(1, second);
    Modal::exec(window);
}
