/*
 * Values a parcel's land from its soil groups and the costs of its farm, and checks the parcel's
 * area against the sums of its soil groups and plan contours. The upper functions are pure
 * arithmetic; those in Db read the rows, call them and store the results. Functions that write
 * open a transaction, call Sql::HoldParcels and commit at the end, so an exception on the way
 * skips the commit. Where areas are recalculated, that comes before the comparison and valuation,
 * which read the stored areas again.
 */
#include "geometry/Valuation.h"

#include "common/VlmFunctionsText.h"
#include "geometry/GeometryDbSql.h"
#include "platform/sql/DbConnection.h"
#include "platform/sql/SqlStatement.h"
#include "platform/sql/Transaction.h"

#include <cmath>
#include <memory>

namespace Geometry {
using VlmFunctions::RoundHalfEven;

QString ShareCostMessage() {
    return QStringLiteral(
        "Для правильного просчёта стоимости участка необходимо ввести значение стоимости пая "
        "!\nВ главном окне меню \"Сервис\", подменю \"Установки системы\", закладка \"Денежная "
        "оценка\", ячейка \"Средняя стоимость угодий 1995 г\".");
}

// Kinds 13, 14 and 10 have names of their own and any other kind counts as arable land. kindCost,
// kindAverage and ValuationAreasOf split the kinds the same way, so a new kind has to be added to
// all four.
QString KindCostMessage(int landKind) {
    const char* what = landKind == 13   ? "пастбищ"
                       : landKind == 14 ? "лугов"
                       : landKind == 10 ? "многолетних насаждений"
                                        : "пашни";
    return QStringLiteral(
               "Для правильного просчёта стоимости участка необходимо ввести стоимость одного гектара "
               "%1 по хозяйству, в установках программы  !")
        .arg(QString::fromUtf8(what));
}

namespace {
// The cost of one hectare for the kind; CalcLandCost takes 0 as missing.
double kindCost(const FarmValues& f, int kind) {
    return kind == 13 ? f.CostPas : kind == 14 ? f.CostSin : kind == 10 ? f.CostSad : f.CostRil;
}
// The farm's average score for the kind, by which FertilityIndexes divides a group's own score.
double kindAverage(const FarmValues& f, int kind) {
    return kind == 13 ? f.AgroPas : kind == 14 ? f.AgroSin : kind == 10 ? f.AgroSad : f.AgroRil;
}
} // namespace

// Starts from area times coefficient (mode 0), turns it into hectares times the hectare cost (mode
// 1), and divides that by the share cost (mode 2). For an area of 40000, a coefficient of 0.5, a
// hectare cost of 3000 and a share cost of 1500 the modes give 20000, 6000 and 4. Missing costs
// are replaced by 1 so that a value still comes out, and Substituted tells the caller not to rely
// on it.
LandCost CalcLandCost(const std::optional<FarmValues>& farm, int landKind, int mode, double area,
                      double coef) {
    LandCost r;
    // Without a farm or with an unknown mode, Value stays empty and no message is raised.
    if (!farm || mode < 0 || mode > 2)
        return r;
    using ld = long double;
    ld pay = farm->CostPay;
    // The message is raised in all three modes, but only mode 2 divides by the share cost, so only
    // there does its absence set Substituted.
    if (pay == 0) {
        r.ShareMessage = true;
        pay = 1;
    }
    ld cost = kindCost(*farm, landKind);
    const bool kindMissing = cost == 0;
    if (kindMissing)
        cost = 1;
    // True for a missing cost, just replaced by 1, and also for a stored cost of exactly 1. The
    // latter does not set Substituted, so it gives a message without holding back the value.
    r.KindMessage = cost == 1;
    // The area's sign is dropped but the coefficient's is kept, so the value can still be
    // negative.
    const ld base = std::fabs(ld(area)) * ld(coef);
    switch (mode) {
    case 0:
        r.Value = double(base);
        break;
    case 1:
        r.Value = double(base / 10000 * cost);
        r.Substituted = kindMissing;
        break;
    default:
        r.Value = double(base / 10000 * cost / pay);
        r.Substituted = kindMissing || farm->CostPay == 0;
        break;
    }
    return r;
}

AreaCheck CompareSoilArea(double parcelArea, double soilSum) {
    // Both areas are compared in whole hundreds. 12360 and 12440 both round to 124 and agree,
    // though 80 apart; 12340 and 12360 round to 123 and 124 and are reported with the unrounded
    // difference of 20.
    if (RoundHalfEven(parcelArea / 100.0L) == RoundHalfEven(soilSum / 100.0L))
        return {};
    return {true, soilSum - parcelArea};
}

AreaCheck ComparePlanArea(double parcelArea, double planSum) {
    // The difference is rounded to hundredths before the test for 0, so 0.004 counts as equal
    // while 0.25 is reported. Its sign is positive when the plan's sum is the larger.
    const double d = double(
        VlmFunctions::RoundHalfEvenValue((static_cast<long double>(planSum) - parcelArea) * 100) / 100);
    return d == 0 ? AreaCheck{} : AreaCheck{true, d};
}

ValuationAreas ValuationAreasOf(const std::vector<SoilArea>& groups) {
    ValuationAreas a;
    for (const SoilArea& g : groups) {
        // The reference picks the total this group adds to. Dividing by 10000 only after the loop
        // keeps the sums in the stored unit until all groups are in.
        double& sum = g.LandKind == 13   ? a.cArea2
                      : g.LandKind == 14 ? a.cArea3
                      : g.LandKind == 10 ? a.cArea4
                                         : a.cArea1;
        sum += g.Area;
    }
    for (double* v : {&a.cArea1, &a.cArea2, &a.cArea3, &a.cArea4})
        *v /= 10000;
    return a;
}

namespace Db {
namespace {
using Context = SqlStatements;

// Gives nothing when the parcel's ID_KSP is 0 or matches no farm. The columns are read by
// position, so their order in the SELECT must stay that of the fields in FarmValues.
std::optional<FarmValues> readFarm(Context& ctx, int idObject) {
    SqlStatement& q = ctx.prepare(QStringLiteral(
        "SELECT K.{CostPay}, K.{CostRil}, K.{CostPas}, K.{CostSin}, K.{CostSad}, K.{AgroRil}, K.{AgroPas}, "
        "K.{AgroSin}, K.{AgroSad} FROM {Object} O JOIN {Ksp} K ON K.{ID_Ksp} = O.{ID_KSP} "
        "WHERE O.{ID_Object} = ? AND O.{ID_KSP} <> 0"));
    q.bind(0, idObject).exec();
    if (!q.next())
        return std::nullopt;
    return FarmValues{q.number(0), q.number(1), q.number(2), q.number(3), q.number(4),
                      q.number(5), q.number(6), q.number(7), q.number(8)};
}

double parcelArea(Context& ctx, int idObject) {
    SqlStatement& q = ctx.prepare(QStringLiteral("SELECT {Area} FROM {Object} WHERE {ID_Object} = ?"));
    q.bind(0, idObject).exec();
    // A parcel that is not found counts as area 0.
    return q.next() ? q.number(0) : 0;
}

// Both columns are written each time: a check that passes sets them to null, so a mark from an
// earlier comparison does not remain.
void writeCheck(Context& ctx, int idObject, const AreaCheck& c) {
    SqlStatement& u =
        ctx.prepare(QStringLiteral("UPDATE {Object} SET {Flag} = ?, {Difference} = ? WHERE {ID_Object} = ?"));
    u.bind(0, c.Flag ? QVariant(QStringLiteral("ь")) : Sql::nullText())
        .bind(1, c.Flag ? Sql::number(c.Difference, "Object", "Difference") : Sql::nullNumber())
        .bind(2, idObject)
        .exec();
}

void compareSoil(Context& ctx, int idObject) {
    SqlStatement& q = ctx.prepare(QStringLiteral("SELECT SUM({Area}) FROM {Ground} WHERE {ID_Object} = ?"));
    q.bind(0, idObject).exec();
    const double sum = q.next() ? q.number(0) : 0;
    writeCheck(ctx, idObject, CompareSoilArea(parcelArea(ctx, idObject), sum));
}

struct Group {
    int Key = 0;
    int Kind = 0;
    double Area = 0;
    double Kof = 0;
    double Agro = 0;
};
// Reads all rows before returning, so callers can update Ground while going through the groups
// without a query still open on it.
std::vector<Group> groupsOf(Context& ctx, int idObject) {
    SqlStatement& q =
        ctx.prepare(QStringLiteral("SELECT {ID_Ground}, {ID_TypeLand}, {Area}, {Kof}, {Agro} FROM "
                                   "{Ground} WHERE {ID_Object} = ? ORDER BY {ID_Ground}"));
    q.bind(0, idObject).exec();
    std::vector<Group> out;
    while (q.next())
        out.push_back({q.value(0).toInt(), q.value(1).toInt(), q.number(2), q.number(3), q.number(4)});
    return out;
}

// Values of every group in mode 1; written unless a cost is missing.
ValuationResult value(Context& ctx, int idObject, bool absolute, const QDate* today) {
    // Works in two passes: the first values all groups and collects the messages, the second
    // writes. One incomplete group therefore keeps the costs of all groups and the tax unchanged,
    // but the user still gets every message.
    ValuationResult r;
    const std::optional<FarmValues> farm = readFarm(ctx, idObject);
    const std::vector<Group> groups = groupsOf(ctx, idObject);
    std::vector<double> values;
    // With a farm but no soil groups this stays true, and a tax of 0 is written.
    bool complete = farm.has_value();
    bool shareTold = false;
    long double total = 0;
    for (const Group& g : groups) {
        const LandCost c = CalcLandCost(farm, g.Kind, 1, g.Area, g.Kof);
        // CalcLandCost reports the missing share cost for each group, so the flag keeps the
        // message to one per parcel. In mode 1 it does not stop the writing. The kind message has
        // no such flag and repeats for each group concerned.
        if (c.ShareMessage && !shareTold) {
            r.Messages << ShareCostMessage();
            shareTold = true;
        }
        if (c.KindMessage)
            r.Messages << KindCostMessage(g.Kind);
        if (!c.Value || c.Substituted)
            complete = false;
        // An empty value is pushed as 0 so that values[i] stays matched to groups[i] in the
        // writing loop.
        values.push_back(c.Value.value_or(0));
        total += c.Value.value_or(0);
    }
    if (!complete)
        return r;
    SqlStatement& cost = ctx.prepare(QStringLiteral("UPDATE {Ground} SET {Cost} = ? WHERE {ID_Ground} = ?"));
    // `absolute` affects only the costs of the groups; the total was added up with the signs kept.
    for (size_t i = 0; i < groups.size(); ++i)
        cost.bind(0, Sql::number(absolute ? std::fabs(values[i]) : values[i], "Ground", "Cost"))
            .bind(1, groups[i].Key)
            .exec();
    // The tax is the total rounded to a whole number, a half going to the even neighbour: 2.5
    // becomes 2. Rounding once here, not per group, keeps the groups' fractions in the sum.
    const double tax = double(VlmFunctions::RoundHalfEvenValue(total));
    // Without a date, DateTax keeps its stored value.
    if (today) {
        ctx.prepare(QStringLiteral("UPDATE {Object} SET {CostTax} = ?, {DateTax} = ? WHERE {ID_Object} = ?"))
            .bind(0, Sql::number(tax, "Object", "CostTax"))
            .bind(1, QDateTime(*today, QTime(0, 0)))
            .bind(2, idObject)
            .exec();
    } else {
        ctx.prepare(QStringLiteral("UPDATE {Object} SET {CostTax} = ? WHERE {ID_Object} = ?"))
            .bind(0, Sql::number(tax, "Object", "CostTax"))
            .bind(1, idObject)
            .exec();
    }
    r.Written = true;
    return r;
}
} // namespace

std::optional<FarmValues> ReadFarm(DbConnection& connection, int idObject) {
    Context ctx(connection);
    return readFarm(ctx, idObject);
}

// Two contours are enough whatever points they have, so reading stops at the second. A single
// contour needs more than three point rows: a triangle stored with its closing point has four.
bool HasGeometry(DbConnection& connection, int idObject) {
    Context ctx(connection);
    SqlStatement& q = ctx.prepare(
        QStringLiteral("SELECT {ID_Polygon} FROM {Polygon} WHERE {ID_Object} = ? ORDER BY {ID_Polygon}"));
    q.bind(0, idObject).exec();
    std::vector<int> contours;
    while (q.next() && contours.size() < 2)
        contours.push_back(q.value(0).toInt());
    if (contours.size() > 1)
        return true;
    if (contours.empty())
        return false;
    SqlStatement& n = ctx.prepare(QStringLiteral("SELECT COUNT(*) FROM {Point} WHERE {ID_Polygon} = ?"));
    n.bind(0, contours[0]).exec();
    return n.next() && n.value(0).toInt() > 3;
}

void CompareSoilGroups(DbConnection& connection, int idObject) {
    Context ctx(connection);
    Transaction transaction(connection);
    Sql::HoldParcels(connection);
    compareSoil(ctx, idObject);
    transaction.commit();
}

void ComparePlan(DbConnection& connection, int idObject, const RecalcSettings& settings) {
    Context ctx(connection);
    Transaction transaction(connection);
    Sql::HoldParcels(connection);
    // Comes before parcelArea reads the parcel's area below, so the comparison uses the area as it
    // stands after the recalculation.
    if (HasGeometry(connection, idObject))
        RecalcContours(connection, idObject, settings);
    std::vector<int> contours;
    SqlStatement& q =
        ctx.prepare(QStringLiteral("SELECT {ID_Land} FROM {Land} WHERE {ID_Object} = ? ORDER BY {ID_Land}"));
    q.bind(0, idObject).exec();
    // The keys are collected first so that this query is finished before the plan contours are
    // recalculated.
    while (q.next())
        contours.push_back(q.value(0).toInt());
    SqlStatement& area = ctx.prepare(QStringLiteral("SELECT {Area} FROM {Land} WHERE {ID_Land} = ?"));
    long double sum = 0;
    for (int land : contours) {
        RecalcPlanContour(connection, land, settings);
        // Read only after the contour's recalculation, since the area stored before it may be out
        // of date. A contour whose row is not found adds nothing.
        area.bind(0, land).exec();
        if (area.next())
            sum += area.number(0);
    }
    writeCheck(ctx, idObject, ComparePlanArea(parcelArea(ctx, idObject), double(sum)));
    transaction.commit();
}

// The order matters: contours first, then the soil groups, then the soil comparison and the
// valuation. `value` reads the groups anew, so it does not work with the areas held by the loop
// below.
ValuationResult ValueParcelWithRecalc(DbConnection& connection, int idObject, const RecalcSettings& settings,
                                      const QDate& today) {
    Context ctx(connection);
    Transaction transaction(connection);
    Sql::HoldParcels(connection);
    if (HasGeometry(connection, idObject))
        RecalcContours(connection, idObject, settings);
    for (const Group& g : groupsOf(ctx, idObject))
        RecalcAgroGroup(connection, g.Key, settings);
    compareSoil(ctx, idObject);
    ValuationResult r = value(ctx, idObject, true, &today);
    // Commits even when r.Written is false: the recalculations and the soil comparison are kept
    // although a missing cost prevented the valuation.
    transaction.commit();
    return r;
}

// Values the parcel from the areas as stored, without recalculating. Unlike ValueParcelWithRecalc
// it keeps the sign of each cost and leaves DateTax alone.
ValuationResult ValueParcel(DbConnection& connection, int idObject) {
    Context ctx(connection);
    Transaction transaction(connection);
    Sql::HoldParcels(connection);
    ValuationResult r = value(ctx, idObject, false, nullptr);
    transaction.commit();
    return r;
}

QStringList FertilityIndexes(DbConnection& connection, int idObject) {
    Context ctx(connection);
    Transaction transaction(connection);
    Sql::HoldParcels(connection);
    QStringList messages;
    // A parcel without a farm goes on with default values instead of stopping, so messages can
    // still be collected.
    const FarmValues farm = readFarm(ctx, idObject).value_or(FarmValues{});
    if (farm.CostPay == 0)
        messages << ShareCostMessage();
    SqlStatement& u = ctx.prepare(QStringLiteral("UPDATE {Ground} SET {Kof} = ? WHERE {ID_Ground} = ?"));
    for (const Group& g : groupsOf(ctx, idObject)) {
        const double average = kindAverage(farm, g.Kind);
        // A missing average counts as 1 for the message and leaves Kof.
        if (average == 0 || average == 1)
            messages << KindCostMessage(g.Kind);
        // A zero average cannot be divided by, and a group without a score has nothing to compare;
        // both keep their stored Kof. An average of 1 gives the message above but is still used.
        if (average == 0 || g.Agro == 0)
            continue;
        // A group scored 45 on a farm averaging 60 gets 0.75, the factor by which `value` later
        // multiplies its area.
        u.bind(0, Sql::number(g.Agro / average, "Ground", "Kof")).bind(1, g.Key).exec();
    }
    transaction.commit();
    return messages;
}

// Only reads, so it opens no transaction; the areas are those stored at the moment.
ValuationAreas ReadValuationAreas(DbConnection& connection, int idObject) {
    Context ctx(connection);
    std::vector<SoilArea> areas;
    for (const Group& g : groupsOf(ctx, idObject))
        areas.push_back({g.Kind, g.Area});
    return ValuationAreasOf(areas);
}
} // namespace Db
} // namespace Geometry
