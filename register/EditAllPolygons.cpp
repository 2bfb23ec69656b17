/*
 * Copies chosen values of the current parcel to the marked parcels in one transaction. Run reads
 * the source values and the marked keys before it writes, since the source row may itself be
 * marked and overwritten. It then locates each parcel, edits and posts it through the register's
 * data set, and goes on to the plan contours. The cadastral number helpers work on strings alone
 * and touch no data set. The gauges show progress and carry the stop request, which is looked at
 * after each finished parcel.
 */
#include "register/EditAllPolygons.h"

#include "common/GreedGauges.h"
#include "data/Data1.h"
#include "platform/VlmError.h"
#include "platform/dataset/Dataset.h"
#include "platform/dataset/DatasetField.h"
#include "platform/dialogs/Prompt.h"
#include "platform/sql/DbConnection.h"
#include "platform/sql/Transaction.h"
#include "register/ParcelMarks.h"
#include "register/RegisterMain.h"
#include "register/SelectConditionWalk.h"

#include <QHash>
#include <QSqlError>
#include <QSqlQuery>

namespace EditAllPolygons {
namespace {

QString S(const char* s) {
    return QString::fromUtf8(s);
}

DatasetField& F(Dataset& ds, const char* name) {
    return ds.fieldByName(QString::fromLatin1(name));
}

// The shown parcels whose mark is set, in the list's order, read by position.
QList<int> markedShown(Dataset& q) {
    // Rows are read by position, so the data set's current record is not moved. An inactive set or
    // a missing field gives an empty list.
    QList<int> keys;
    const DatasetField* id = q.findField(QStringLiteral("ID_Object"));
    const DatasetField* ok = q.findField(QStringLiteral("Ok"));
    if (!q.isActive() || !id || !ok)
        return keys;
    for (int row = 0;; ++row) {
        // Rows are loaded in portions: fetch until this row is buffered or nothing more can be
        // loaded, otherwise marks below the loaded part would be missed.
        while (row >= q.bufferedCount() && q.canFetchMore())
            q.fetchMore();
        if (row >= q.bufferedCount())
            break;
        // Any spelling of the mark's letter counts, as a locate without regard to case finds it.
        const QVariant mark = q.rowValue(row, ok->index());
        if (!mark.isNull() && mark.toString().compare(ParcelMarks::Mark(), Qt::CaseInsensitive) == 0)
            keys << q.rowValue(row, id->index()).toInt();
    }
    return keys;
}

// Areas by kind of the parcel's soil groups.
struct SoilAreas {
    // Null means the parcel has no group of that kind, which is kept apart from a sum of zero.
    QVariant ground, garden, field;
};
SoilAreas soilAreas(DbConnection& conn, int parcel) {
    SoilAreas r;
    QSqlQuery q(conn.database());
    q.setForwardOnly(true);
    q.prepare(QStringLiteral("SELECT ID_TypeLand, Area FROM Ground WHERE ID_Object = ? ORDER BY ID_Ground"));
    q.addBindValue(parcel);
    if (!q.exec())
        throw VlmError(q.lastError().text());
    // The first area turns null into a number, and a null area adds 0. Rows (7, 1.5), (10, 0.5),
    // (13, 2) and (14, 1) give ground 1.5, garden 0.5 and field 3.
    auto add = [](QVariant& to, const QVariant& area) {
        to = (to.isNull() ? 0.0 : to.toDouble()) + area.toDouble();
    };
    while (q.next()) {
        const int kind = q.value(0).toInt();
        if (kind == 10)
            add(r.garden, q.value(1));
        else if (kind == 13 || kind == 14)
            add(r.field, q.value(1));
        else
            add(r.ground, q.value(1));
    }
    return r;
}

} // namespace

QString NoNumberQuestion() {
    return S("Вы не сможите проставить значения кадастровых номеров в связи с отсутствием его у активного "
             "участка !");
}

// The length is judged after trimming, and 21 characters or fewer count as not full. A text of 22
// characters ending in "0042" gives 42.
std::optional<int> GroupOf(const QString& ikn) {
    const QString t = ikn.trimmed();
    if (t.size() <= 21)
        return std::nullopt;
    const QString group = t.mid(18, 4);
    bool ok = false;
    const int n = group.toInt(&ok);
    if (!ok)
        throw VlmError(S("'") + group + S("' не является целым числом"));
    return n;
}

std::optional<QString> NumberFromAddress(const QString& address) {
    const qsizetype at = address.indexOf(S("№"));
    if (at < 0)
        return std::nullopt;
    // Everything up to the end of the address is taken: "ул. Лесная, № 12" gives "12".
    const QString n = address.mid(at + 1).trimmed();
    if (n.isEmpty())
        return std::nullopt;
    return n;
}

// For `n` "43" two zeros are added, so the 18 characters are followed by "0043". An `n` of four or
// more characters goes in whole.
QString NumberedIkn(const QString& current, const QString& n) {
    const QString zeros = n.size() < 4 ? QString(4 - n.size(), QLatin1Char('0')) : QString();
    return current.trimmed().left(18) + zeros + n;
}

// A target with no more than ten characters after trimming has no tail to keep, so the result is
// the prefix alone.
QString LocatedIkn(const QString& current, const QString& target) {
    QString r = current.left(10);
    if (target.trimmed().size() > 10)
        r += target.mid(10);
    return r;
}

Outcome Run(TMainData& main, GreedGauges& gauges, const Options& o) {
    if (!DM1)
        throw VlmError(S("Рабочий модуль данных не создан"));
    TDM1& dm = *DM1;
    if (!dm.CanDelete)
        return Outcome::NoRight;
    DbConnection* cp = DbConnection::main();
    if (!cp || !cp->isOpen())
        throw VlmError(S("Нет соединения с базой данных"));
    DbConnection& conn = *cp;
    Dataset& q = *dm.QbObject;
    if (!q.isActive() || q.isEmpty())
        return Outcome::Done;
    q.checkBrowseMode();

    // The source values, read once.
    const QString ikn = F(q, "IKN").AsString().trimmed();
    // Stays empty when the source number is not full. If the user still agrees to go on, the run
    // does everything else and leaves the numbering out.
    std::optional<int> counter;
    if (o.Number) {
        counter = GroupOf(ikn);
        if (!counter && !Prompt::confirm(NoNumberQuestion()))
            return Outcome::Cancelled;
    }
    // Values are held by field name because the cursor leaves the source row during the run.
    QHash<QString, QVariant> source;
    for (const char* name : {"Address", "Name", "ID_KSP", "ID_Street", "Area_Type", "Coord_Definition",
                             "Coord_System", "Coord_Param", "Area_Round", "Area_Show"})
        source.insert(QString::fromLatin1(name), F(q, name).Value());
    QVariant planLand, planUses;
    if (dm.TbPlan->isActive() && !dm.TbPlan->isEmpty()) {
        planLand = F(*dm.TbPlan, "ID_TypeLand").Value();
        planUses = F(*dm.TbPlan, "ID_TypeUses").Value();
    }
    const bool plan = o.PlanLand || o.PlanUses;

    SelectCondition::Walk::Register reg(main);
    const bool panels = main.PanelsOn;
    Outcome outcome = Outcome::Done;
    auto copy = [&](const char* name) { F(q, name).setValue(source.value(QString::fromLatin1(name))); };
    try {
        Transaction tr(conn);
        // The keys are collected before the first edit, so the walk does not depend on positions
        // while rows are being changed.
        const QList<int> targets = markedShown(q);
        gauges.Show();
        gauges.SetMax(int(targets.size()));
        main.PanelsOn = false;
        for (int parcel : targets) {
            // A key that can no longer be located is passed over and makes no gauge step.
            if (!q.locate(QStringLiteral("ID_Object"), parcel))
                continue;
            q.edit();
            // By order, a source group of 42 gives the first parcel 43 and the next 44, since the
            // counter grows before use. Otherwise the number comes from the parcel's own address,
            // and a parcel without one keeps its IKN.
            if (o.Number && counter) {
                std::optional<QString> n;
                if (o.ByOrder)
                    n = QString::number(++*counter);
                else
                    n = NumberFromAddress(F(q, "Address").AsString());
                if (n)
                    F(q, "IKN").setAsString(NumberedIkn(ikn, *n));
            }
            if (o.Location) {
                copy("ID_KSP");
                copy("ID_Street");
                // Works on the IKN as the numbering step may have just left it, so the new number
                // survives and only the first ten characters are replaced. A source shorter than
                // ten characters has no full prefix to give.
                if (ikn.size() > 9)
                    F(q, "IKN").setAsString(LocatedIkn(ikn, F(q, "IKN").AsString()));
            }
            if (o.AreaType)
                copy("Area_Type");
            if (o.Address)
                copy("Address");
            if (o.Name)
                copy("Name");
            // This is the target parcel's own area, unlike the values copied from the source.
            const QVariant area = F(q, "Area").Value();
            if (o.AreaGround)
                F(q, "Area_Ground").setValue(area);
            if (o.AreaGarden)
                F(q, "Area_Garden").setValue(area);
            if (o.AreaField)
                F(q, "Area_Field").setValue(area);
            // Comes after the three single-area options, so the soil sums replace what they wrote.
            // A kind with no groups sets its field to null.
            if (o.AreaFromSoil) {
                const SoilAreas s = soilAreas(conn, parcel);
                F(q, "Area_Ground").setValue(s.ground);
                F(q, "Area_Garden").setValue(s.garden);
                F(q, "Area_Field").setValue(s.field);
            }
            if (o.CoordDefinition)
                copy("Coord_Definition");
            if (o.CoordSystem)
                copy("Coord_System");
            if (o.CoordParam)
                copy("Coord_Param");
            if (o.AreaRound)
                copy("Area_Round");
            if (o.AreaShow)
                copy("Area_Show");
            q.post();
            // The contours are handled only after the parcel is posted, and each contour is posted
            // on its own.
            if (plan) {
                Dataset& p = *dm.TbPlan;
                for (p.first(); !p.eof() && !p.isEmpty(); p.next()) {
                    p.edit();
                    if (o.PlanLand)
                        F(p, "ID_TypeLand").setValue(planLand);
                    if (o.PlanUses)
                        F(p, "ID_TypeUses").setValue(planUses);
                    p.post();
                }
            }
            gauges.Step();
            // Checked after the posts, so a stop never leaves a parcel half done; the loop ends
            // and the commit below keeps the finished ones.
            if (gauges.Stopped()) {
                outcome = Outcome::Stopped;
                break;
            }
        }
        tr.commit();
    } catch (...) {
        // The transaction object was destroyed on leaving the try block, before this handler runs.
        // Edits still open in the two data sets are cancelled, then the panels flag and list
        // position are restored as on the normal path.
        gauges.Close();
        for (Dataset* ds : {&q, dm.TbPlan})
            if (ds->isActive() && ds->state() != Dataset::State::Browse)
                ds->cancel();
        main.PanelsOn = panels;
        reg.putBack();
        throw;
    }
    gauges.Close();
    main.PanelsOn = panels;
    reg.putBack();
    return outcome;
}

} // namespace EditAllPolygons
