// Batches over the parcel list (recalculation, renumbering, shape records,
// area comparisons) and the valuation of soil groups. Each parcel of a batch
// is one transaction: a stop or an error keeps the parcels done; the list's
// filter, its current parcel and holder are put back in every case.
#include "common/PrecisionRounding.h"
#include "common/VlmFunctionsText.h"
#include "data/Data1.h"
#include "data/MergeBaseHost.h"
#include "geometry/GeometryDb.h"
#include "geometry/Valuation.h"
#include "platform/dataset/Dataset.h"
#include "platform/dialogs/Prompt.h"
#include "platform/sql/DbConnection.h"
#include "platform/sql/SqlDialect.h"
#include "platform/sql/SqlRun.h"
#include "platform/sql/Transaction.h"
#include "platform/system/AppPaths.h"
#include "register/MainRoutines.h"
#include "register/Summaries.h"
#include "register/geometry/ParcelBatch.h"
#include "register/geometry/RegisterMainCommands.h"
#include "register/geometry/RegisterMainCommandsInternal.h"
#include "register/printing/RegisterPrinting.h"
#include "shell/ReportRunner.h"
#include "shell/ReportTemplates.h"
#include "shell/Settings.h"
#include "shell/StartData.h"

#include <QFileInfo>
#include <type_traits>

namespace MainGeometry {
using namespace Internal;

namespace {
// The common course of the three geometry batches over marked parcels: post, ask, run, report. The
// work is a plain function pointer, so the lambdas passed in cannot capture anything and get the
// connection, the parcel and the settings as arguments.
void markedBatch(MainRoutines& main, BatchProgress& progress, const char* question,
                 void (*fn)(DbConnection&, int, const Geometry::Db::RecalcSettings&)) {
    TDM1& d = TDM1::instance();
    // Comes before the question, so it takes effect even when the user then answers no. Points and
    // contours go before the parcel they belong to.
    post({d.TbPoint, d.TbPolygon, d.QbObject});
    if (!Prompt::confirm(QString::fromUtf8(question)))
        return;
    // Read once, so that each parcel of the run is calculated with the same settings.
    const Geometry::Db::RecalcSettings s = settings();
    int changed = 0;
    {
        // The inner block ends the keeper's life before the result is told: the list is back under
        // its old filter and on its old parcel when the message appears.
        ListKeeper keeper(main);
        changed = eachParcel(keeper.parcels(true), progress, [&](DbConnection& c, int parcel) {
            // A parcel without geometry is passed over and not counted, though the gauge still
            // moves. With 10 marked parcels, 3 of them without geometry, the gauge makes 10 steps
            // and the count told is 7.
            if (!Geometry::Db::HasGeometry(c, parcel))
                return false;
            fn(c, parcel, s);
            return true;
        });
    }
    Summaries::TellChanged(changed);
}

// One box after another, in the order of the list; an empty list shows nothing.
void tell(const QStringList& messages) {
    for (const QString& m : messages)
        Prompt::message(MsgType::Confirmation, m, MbOk);
}
} // namespace

void RecalculateMarkedAreas(MainRoutines& main, BatchProgress& progress) {
    markedBatch(main, progress, "Вы уверены, что хотите пересчитать площадь для всех отмеченных участков ?",
                [](DbConnection& c, int parcel, const Geometry::Db::RecalcSettings& s) {
                    Geometry::Db::RecalcContours(c, parcel, s);
                });
}

void RenumberAndCloseMarked(MainRoutines& main, BatchProgress& progress) {
    markedBatch(main, progress,
                "Вы уверены, что хотите выполнить перенумерацию и замыкание координат для всех отмеченных "
                "участков ?",
                [](DbConnection& c, int parcel, const Geometry::Db::RecalcSettings&) {
                    // The parcel's first contour, current after the list moves to it.
                    const QVariantList contours = keysOf(
                        c,
                        QStringLiteral(
                            "SELECT {ID_Polygon} FROM {Polygon} WHERE {ID_Object} = ? ORDER BY {ID_Polygon}"),
                        parcel);
                    // Of several contours only the one with the lowest key is renumbered: with 12,
                    // 15 and 20 it is 12. The test for an empty list has to stay, because front()
                    // needs an element.
                    if (!contours.isEmpty())
                        Geometry::Db::RenumberPoints(c, Geometry::Db::RenumberParcelContour,
                                                     contours.front().toInt());
                });
}

void RebuildMarkedShapes(MainRoutines& main, BatchProgress& progress) {
    markedBatch(main, progress, "Вы уверены, что хотите пересчитать Blob поле для всех отмеченных участков ?",
                [](DbConnection& c, int parcel, const Geometry::Db::RecalcSettings& s) {
                    Geometry::Db::BuildObjectShape(c, parcel, s);
                });
}

// Works on the current parcel alone, without a question or gauge. The comparison works on the
// database through the connection, so the open tables have to be reread afterwards to show its
// results.
void NCalcPlanClick(MainRoutines& main) {
    TDM1& d = TDM1::instance();
    post({d.TbPlanPoint, d.TbPlan, d.TbPoint, d.TbPolygon, d.QbObject});
    const int parcel = currentKey(d.QbObject, "ID_Object");
    if (parcel <= 0)
        return;
    // The plan row is noted before anything is reread, so that the user can be brought back to it
    // at the end.
    const int kept = currentKey(d.TbPlan, "ID_Land");
    Geometry::Db::ComparePlan(DbConnection::current(), parcel, settings());
    reread(d.QbObject, "ID_Object", parcel);
    // The tables may be absent or closed, and a closed one is not opened just to be refreshed.
    for (Dataset* ds : {d.TbPolygon, d.TbPoint, d.TbObjShp, d.TbPlanPoint})
        if (ds && ds->isActive())
            ds->refresh();
    reread(d.TbPlan, "ID_Land", kept);
    // Last, so that the panels are filled from the reread tables.
    main.RefreshParcelPanels();
}

void CompareSoilGroupAreas(MainRoutines& main, BatchProgress& progress) {
    post({TDM1::instance().TbAgro, TDM1::instance().QbObject});
    if (!Prompt::confirm(
            QStringLiteral("Вы уверены, что хотите сравнить площадь участка и суммарную площадь по "
                           "агрогруппам для всех участков ?")))
        return;
    int changed = 0;
    {
        // parcels(false) sets no filter: the run covers the rows the list shows at the moment,
        // marked or not. The lambda returns nothing, so eachParcel counts every parcel it gets
        // through.
        ListKeeper keeper(main);
        changed = eachParcel(keeper.parcels(false), progress,
                             [](DbConnection& c, int parcel) { Geometry::Db::CompareSoilGroups(c, parcel); });
    }
    Summaries::TellChanged(changed);
}

void RecalculateAllSoilGroupAreas(MainRoutines& main, BatchProgress& progress) {
    post({TDM1::instance().TbAgroPoint, TDM1::instance().TbAgro, TDM1::instance().QbObject});
    if (!Prompt::confirm(
            QStringLiteral("Вы уверены, что хотите пересчитать площадь агрогрупп для всех участков ?")))
        return;
    const Geometry::Db::RecalcSettings s = settings();
    int changed = 0;
    {
        ListKeeper keeper(main);
        changed = eachParcel(keeper.parcels(false), progress, [&](DbConnection& c, int parcel) {
            // Counts parcels and not groups: a parcel with three soil groups adds 1 to the result,
            // a parcel with none adds 0.
            bool any = false;
            // All groups of a parcel are recalculated inside its one transaction, which eachParcel
            // commits after the last of them.
            for (const QVariant& group :
                 keysOf(c,
                        QStringLiteral(
                            "SELECT {ID_Ground} FROM {Ground} WHERE {ID_Object} = ? ORDER BY {ID_Ground}"),
                        parcel)) {
                Geometry::Db::RecalcAgroGroup(c, group.toInt(), s);
                any = true;
            }
            return any;
        });
    }
    Summaries::TellChanged(changed);
}

void RecalculateParcelAndSoilGroups(MainRoutines& main) {
    TDM1& d = TDM1::instance();
    post({d.TbAgroPoint, d.TbAgro, d.TbPoint, d.TbPolygon, d.QbObject});
    const int parcel = currentKey(d.QbObject, "ID_Object");
    if (parcel <= 0)
        return;
    // Noted before the recalculation, because the soil group table is reread after it and has to
    // return to this row.
    const int kept = currentKey(d.TbAgro, "ID_Ground");
    const Geometry::Db::ValuationResult r = Geometry::Db::ValueParcelWithRecalc(
        DbConnection::current(), parcel, settings(), MainRoutines::Today());
    // The parcel is reread first, then the tables that hang on it, and the soil groups last with
    // their old row.
    reread(d.QbObject, "ID_Object", parcel);
    for (Dataset* ds : {d.TbPolygon, d.TbPoint, d.TbObjShp, d.TbAgroPoint})
        if (ds && ds->isActive())
            ds->refresh();
    reread(d.TbAgro, "ID_Ground", kept);
    main.RefreshParcelPanels();
    // The messages wait until the window shows the new figures, so the user reads them beside the
    // results.
    tell(r.Messages);
}

void CalculateFertilityIndices(MainRoutines& main) {
    TDM1& d = TDM1::instance();
    post({d.TbAgro, d.QbObject});
    const int parcel = currentKey(d.QbObject, "ID_Object");
    if (parcel <= 0)
        return;
    // Asked only once a current parcel is known, so the question does not appear when there is
    // nothing to calculate.
    if (!Prompt::confirm(
            QStringLiteral("Вы уверены, что хотите просчитать индекс плодородия для текущего участка "
                           "по внесённым баллам бонитета агрогрупп ?")))
        return;
    const int kept = currentKey(d.TbAgro, "ID_Ground");
    const QStringList messages = Geometry::Db::FertilityIndexes(DbConnection::current(), parcel);
    // Only the soil groups are reread here, not the parcel's own row.
    reread(d.TbAgro, "ID_Ground", kept);
    main.RefreshParcelPanels();
    tell(messages);
}

void ValueMarkedParcels(MainRoutines& main, BatchProgress& progress) {
    post({TDM1::instance().TbAgro, TDM1::instance().QbObject});
    if (!Prompt::confirm(QStringLiteral("Вы уверены, что хотите просчитать денежную оценку по отмеченным "
                                        "земельным участкам (на основе коэффициента) ?")))
        return;
    QStringList messages;
    int changed = 0;
    {
        ListKeeper keeper(main);
        changed = eachParcel(keeper.parcels(true), progress, [&](DbConnection& c, int parcel) {
            // Messages are gathered over the whole run and shown after it, so no box holds up the
            // batch between parcels. The lambda returns nothing, so a parcel counts whether or not
            // it had something to say.
            messages << Geometry::Db::ValueParcel(c, parcel).Messages;
        });
    }
    // One box per distinct message, not one per soil group of every parcel;
    // a run with nothing to say ends with its count.
    messages.removeDuplicates();
    if (messages.isEmpty())
        Summaries::TellChanged(changed);
    tell(messages);
}

namespace {
// The parcel's area in its own unit (cParcelArea), the areas of its soil
// groups by kind in hectares (cArea1 ... cArea4), all with the parcel's
// precision, the indexation coefficient and its date (cIndex, cDate).
void setValuationVariables(int parcel) {
    const Geometry::ValuationAreas a = Geometry::Db::ReadValuationAreas(DbConnection::current(), parcel);
    const Precision::PrecisionSettings precision = PrecisionFromSettings();
    // Gives text already rounded for display, not a number; the template receives these areas as
    // strings.
    const auto hectares = [&precision](double v) {
        return Precision::RoundByPrecisionText(v, Precision::ParcelHectares, 0, precision);
    };
    TReportRunner& runner = ReportRunner();
    // When the parcel is not found the row is empty, and value() then yields 0 for both area and
    // type instead of failing.
    const QVariantList object = SqlRun::firstRow(
        SqlRun::quoteNames(DbConnection::current().dialect(),
                           QStringLiteral("SELECT {Area}, {Area_Type} FROM {Object} WHERE {ID_Object} = ?")),
        {parcel});
    const double area = object.value(0).toDouble();
    // Area is divided by 10000 only for Area_Type 1: an Area of 25000 becomes 2.5 hectares before
    // rounding, while with another type it stays 25000 and gets the square metre unit.
    runner.SetReportVariable(QStringLiteral("cParcelArea"),
                             object.value(1).toInt() == 1 ? hectares(area / 10000) + QStringLiteral(" га")
                                                          : Precision::RoundByPrecisionText(
                                                                area, Precision::ParcelArea, 0, precision) +
                                                                QStringLiteral(" кв.м"));
    runner.SetReportVariable(QStringLiteral("cArea1"), hectares(a.cArea1));
    runner.SetReportVariable(QStringLiteral("cArea2"), hectares(a.cArea2));
    runner.SetReportVariable(QStringLiteral("cArea3"), hectares(a.cArea3));
    runner.SetReportVariable(QStringLiteral("cArea4"), hectares(a.cArea4));
    // The coefficient is passed as a number, unlike the areas and the date, which go in as text.
    runner.SetReportVariable(QStringLiteral("cIndex"),
                             double(VlmFunctions::StrToFloatLenient(Settings::Text(Setting::Edit19), 1)));
    runner.SetReportVariable(QStringLiteral("cDate"), Settings::Text(Setting::Edit40));
}

QString valuationTemplate(bool byScores) {
    return ReportTemplates::Path(byScores ? QStringLiteral("Расчёт денежной оценки по баллам бонитета.frf")
                                          : QStringLiteral("Расчёт денежной оценки по коэффициентам.frf"));
}
} // namespace

// The variables have to be set before the template runs, since it reads them from the shared
// runner. They stay there afterwards, so each sheet must set them anew or it would show the
// previous parcel's values.
void ValuationSheet(bool byScores) {
    TDM1& d = TDM1::instance();
    post({d.TbAgro, d.QbObject});
    const int parcel = currentKey(d.QbObject, "ID_Object");
    if (parcel <= 0)
        return;
    setValuationVariables(parcel);
    ReportRunner().RunReportTemplate(valuationTemplate(byScores), true);
}

int PrintMarkedValuationSheets(RegisterPrinting::BatchOutput& output) {
    post({TDM1::instance().TbAgro, TDM1::instance().QbObject});
    // A missing template is the report engine's error.
    const QString file = valuationTemplate(false);
    // setValuationVariables is handed over as a function taking a parcel key, so the variables can
    // be set for each parcel rather than once for the run. The marked parcels are printed by
    // coefficients only.
    return RegisterPrinting::PrintMarked(file, output, setValuationVariables);
}
} // namespace MainGeometry
