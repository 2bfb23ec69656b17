/*
 * Reads parcels from the register by a list of keys, a chunk at a time, and hands them on as
 * complete records with contours, plans, soils, territory and holder. The source loads its small
 * directories once; each NextChunk then reads the parcel rows, and the other readers attach their
 * rows to those records through a map from parcel key to place. The parcel rows therefore have to
 * be read first, and the acts and documents before the holders are completed. SourceParts decides
 * which readers run and how the holder is picked. ForEachParcel drives the source to its end for a
 * visitor, with a gauge that can stop it.
 */
#include "exchange/MarkedParcels.h"

#include "common/GreedGauges.h"
#include "exchange/KeyStatements.h"
#include "exchange/in4/In4Source.h"
#include "platform/sql/DbConnection.h"
#include "platform/sql/SqlDialect.h"
#include "platform/sql/SqlStatement.h"

#include <QDateTime>
#include <QSet>

#include <algorithm>
#include <cmath>
#include <functional>
#include <map>
#include <numeric>

namespace Exchange {
namespace {
// Null becomes 0, which the farm's firm key then carries as an ordinary number.
int key(const QVariant& v) {
    return v.isNull() ? 0 : v.toInt();
}
// Null gives an invalid QDate, so callers can test isValid(); other values are converted by the
// dialect and lose their time of day.
QDate dateOf(const QVariant& v) {
    if (v.isNull())
        return QDate();
    return SqlDialect::dateFromDb(v).date();
}

// The ring of points read by key, ordered by their places, the later key
// after the earlier on the same place; a place that is no number
// (PostgreSQL keeps one) after all others.
Ring inPlaceOrder(const Vertex* points, const double* sort, qsizetype count) {
    // A strict weak order even with NaN, which std::stable_sort requires: NaN is never before
    // anything, and every number is before NaN. A bare x < y would make NaN equal to all numbers
    // at once and leave the sort undefined.
    const auto before = [sort](qsizetype a, qsizetype b) {
        const double x = sort[a], y = sort[b];
        return std::isnan(x) ? false : std::isnan(y) || x < y;
    };
    // Comparing neighbours is enough to know the whole ring is in order, and then the points are
    // copied in one go. An empty ring also leaves here.
    bool ordered = true;
    for (qsizetype i = 1; i < count && ordered; ++i)
        ordered = !before(i, i - 1);
    if (ordered)
        return Ring(points, points + count);
    // Indexes are sorted instead of points, because the sort numbers lie in a separate array.
    // Stability keeps equal places in key order: numbers 2, NaN, 1, 2 give the points 2, 0, 3, 1
    // by index.
    std::vector<qsizetype> order(static_cast<size_t>(count));
    std::iota(order.begin(), order.end(), qsizetype(0));
    std::stable_sort(order.begin(), order.end(), before);
    Ring ring;
    ring.reserve(count);
    for (qsizetype i : order)
        ring.append(points[i]);
    return ring;
}

// One row of Ksp: the firm behind the farm and four pairs of Agro and Cost values, from which
// setFarmValues picks one by the kind of land.
struct Farm {
    int ID_Firm = 0;
    double AgroRil = 0, CostRil = 0, AgroPas = 0, CostPas = 0, AgroSad = 0, CostSad = 0, AgroSin = 0,
           CostSin = 0;
};
} // namespace

// All state of a run. The connection and dialect are held by reference, so they must outlive the
// source. The directories last for the whole run, while points, sortNumbers, read, acts and
// techDocs are refilled by every chunk.
struct MarkedParcelSource::Private {
    DbConnection& connection;
    QSqlDatabase db;
    const SqlDialect& dialect;
    QList<int> keys;
    SourceParts parts;
    // Index in keys of the first key not yet taken; it only moves forward, so a source can be gone
    // through once.
    int next = 0;
    // Taken once, so a run that passes midnight still judges every holder by the same day.
    const QDate today = QDate::currentDate(); // of the run: holders in force on it

    In4::TerritoryIndex territory;
    QHash<int, bool> ownerKinds; // ID_TypeOwner -> ID_TypeUser
    // legalNames and landNames are loaded up front; firmNames fills as fillTerritory meets new
    // firms.
    QHash<int, QString> legalNames, landNames, firmNames;
    QHash<int, Farm> farms;

    // Must stay declared after db and dialect: members are built in the order of declaration, and
    // the constructor hands both to it.
    KeyStatements statements;
    std::vector<Vertex> points; // of a chunk's contours, as read
    std::vector<double> sortNumbers;
    // The records of a chunk as read, before they are put in the keys' order;
    // kept with its room, as the chunks' records are, so that no chunk takes
    // fresh memory.
    QVector<MarkedParcel> read;
    // Lookups by single keys, run again and again through first(). They are empty until
    // loadDirectories prepares them.
    std::unique_ptr<SqlStatement> person, firm, decision, worker, uses;
    // The newest state act and technical document of each parcel and
    // holder of the chunk, read by one statement each.
    struct Act {
        // TypeLegal stays a QVariant so that Null is not mistaken for a type with key 0.
        QString BlankNum;
        QVariant TypeLegal;
    };
    // Keyed by ID_Object and ID_User, in that order.
    QHash<std::pair<int, int>, Act> acts;
    QHash<std::pair<int, int>, std::pair<QVariant, QVariant>> techDocs; // its ID_Firm, ID_People

    Private(DbConnection& c, QList<int> k, SourceParts p)
        : connection(c), db(c.database()), dialect(c.dialect()), keys(std::move(k)), parts(p),
          statements(db, dialect) {}

    void all(const char* sql, const std::function<void(const KeyRows&)>& row) { statements.All(sql, row); }
    template <typename T> static void keep(QHash<int, T>& hash, const QVariant& k, const T& value) {
        KeepFirst(hash, k, value);
    }
    std::unique_ptr<SqlStatement> prepare(const char* sql) {
        return std::make_unique<SqlStatement>(db, dialect, QString::fromLatin1(sql));
    }

    // Runs once, before any chunk. A directory is read only when a requested part uses it, and the
    // readers of the other parts find it empty.
    void loadDirectories() {
        all("Select {ID_TypeOwner}, {ID_TypeUser} From {TypeOwner} Order By {ID_TypeOwner}",
            [&](const KeyRows& s) { keep(ownerKinds, s.value(0), s.value(1).toBool()); });
        all("Select {ID_TypeLegal}, {Name} From {TypeLegal} Order By {ID_TypeLegal}",
            [&](const KeyRows& s) { keep(legalNames, s.value(0), s.value(1).toString()); });
        if (parts.Soils)
            all("Select {ID_TypeLand}, {Name} From {TypeLand} Order By {ID_TypeLand}",
                [&](const KeyRows& s) { keep(landNames, s.value(0), s.value(1).toString()); });
        // Both parts need the farms: the territory for the firm's name, the soils for the Agro and
        // Cost values.
        if (parts.Territory || parts.Soils) {
            all("Select {ID_Ksp}, {ID_Firm}, {AgroRil}, {CostRil}, {AgroPas}, {CostPas}, {AgroSad}, "
                "{CostSad}, "
                "{AgroSin}, {CostSin} From {Ksp} Order By {ID_Ksp}",
                [&](const KeyRows& s) {
                    keep(farms, s.value(0),
                         Farm{key(s.value(1)), s.number(2), s.number(3), s.number(4), s.number(5),
                              s.number(6), s.number(7), s.number(8), s.number(9)});
                });
        }
        if (parts.Territory)
            territory.Load(db, dialect);
        // The first three columns of person and firm match in meaning, so fillHolder reads either
        // statement by the same numbers. Keep the two lists aligned. Column 3 of firm is the name
        // used for farms and executors.
        person =
            prepare("Select {Address}, {Taxcode}, {Family2}, {Family} From {People} Where {ID_People} = ?");
        firm =
            prepare("Select {Address}, {ID_Code}, {Name_Towhom}, {Name_Who} From {Firm} Where {ID_Firm} = ?");
        decision = prepare("Select {Name}, {Dec_Date}, {Dec_Num} From {Decision} Where {ID_Decision} = ?");
        uses = prepare("Select {Name} From {Uses} Where {ID_Uses} = ?");
        worker =
            prepare("Select P.{Family} From {Working} W Join {People} P On P.{ID_People} = W.{ID_People} "
                    "Where W.{ID_Firm} = ? And W.{ID_People} = ? Order By W.{ID_Working}");
    }

    // A statement whose "%1" takes the condition on its key column.
    KeyRows& spanned(const QString& sql, const QList<int>& chunk) { return statements.RunSpan(sql, chunk); }

    // Binds the values, runs the statement and steps to its first row. Any Null value means no
    // match, and the statement is not run at all. Read columns only after true: after a false the
    // statement may hold nothing, or nothing that belongs to these values.
    static bool first(SqlStatement& s, const QVariantList& values) {
        for (int i = 0; i < values.size(); ++i) {
            if (values[i].isNull())
                return false;
            s.bind(i, values[i]);
        }
        s.exec();
        return s.next();
    }

    // Completes a full holder from the keys of its row. h.ID_User must already be set, since the
    // act and the technical document are found by it. What is not found leaves its flag and texts
    // as they were.
    void fillHolder(Holder& h, int idObject, const QVariant& typeOwner, const QVariant& idPeople,
                    const QVariant& idFirm, const QVariant& idDecision, const QVariant& idUses) {
        // A Null kind is not looked up as 0; like an unknown kind it leaves KindFound unset, and
        // then no party is sought, even if the person or firm key is there.
        const auto kind =
            typeOwner.isNull() ? ownerKinds.constEnd() : ownerKinds.constFind(typeOwner.toInt());
        if (kind != ownerKinds.constEnd()) {
            h.KindFound = true;
            h.IsFirm = *kind;
            // ownerKinds holds true for a firm, so the flag picks both the statement and the key
            // bound to it.
            SqlStatement& s = h.IsFirm ? *firm : *person;
            if (first(s, {h.IsFirm ? idFirm : idPeople})) {
                h.PartyFound = true;
                h.Address = s.value(0).toString();
                h.Code = s.value(1).toString();
                h.SubName = s.value(2).toString();
            }
        }
        if (first(*decision, {idDecision})) {
            h.DecisionFound = true;
            h.DecisionName = decision->value(0).toString();
            h.DecDate = dateOf(decision->value(1));
            h.DecNum = decision->value(2).toString();
        }
        if (const auto a = acts.constFind({idObject, h.ID_User}); a != acts.constEnd()) {
            h.ActFound = true;
            h.BlankNum = a->BlankNum;
            const QVariant& legal = a->TypeLegal;
            if (!legal.isNull() && legalNames.contains(legal.toInt()))
                h.LegalName = legalNames.value(legal.toInt());
        }
        if (first(*uses, {idUses}))
            h.UseName = uses->value(0).toString();
        if (const auto doc = techDocs.constFind({idObject, h.ID_User}); doc != techDocs.constEnd()) {
            const QVariant docFirm = doc->first, docPerson = doc->second;
            // The party's texts were taken out above, so the firm statement can be run again here.
            // The executor is the firm's name, replaced by the person's Family if Working links
            // that person to the firm. With firm 8 and a Null person, first() fails for the worker
            // and the firm's name stays.
            if (first(*firm, {docFirm})) {
                h.Executor = firm->value(3).toString();
                if (first(*worker, {docFirm, docPerson}))
                    h.Executor = worker->value(0).toString();
            }
        }
    }

    // The contours of the chunk in their order, then their points by
    // contour and key, each contour's points put in place order here: the
    // register reads both in the order of its indexes and sorts no points.
    // A contour without points is left out.
    template <typename ParcelOf>
    void readContours(const QList<int>& ids, QVector<MarkedParcel>& out, ParcelOf parcel) {
        // The parcel is held by pointer because out no longer grows at this stage. The contour and
        // the points are held by index, since those lists still grow and may move their contents.
        struct Place {
            MarkedParcel* parcel = nullptr;
            qsizetype contour = 0;
            qsizetype begin = 0, count = 0; // its points in the chunk's
        };
        std::vector<Place> places;
        QHash<int, qsizetype> placeOf; // ID_Polygon -> index in places
        placeOf.reserve(ids.size());
        {
            KeyRows& s = spanned(QStringLiteral("Select {ID_Object}, {ID_Polygon} From {Polygon} "
                                                "Where {ID_Object} %1 "
                                                "Order By {ID_Object}, {ID_Layer}, {Number}, {ID_Polygon}"),
                                 ids);
            // An empty Ring is appended at once, which fixes the contour's position by layer and
            // number before its points arrive in another order.
            while (s.next())
                if (MarkedParcel* p = parcel(s.integer(0))) {
                    placeOf.insert(s.integer(1), qsizetype(places.size()));
                    places.push_back({p, p->Contours.size()});
                    p->Contours.append(Ring());
                }
        }
        // The rows of a contour come together.
        points.clear();
        sortNumbers.clear();
        // Contours whose keys lie close together are read as one stretch of
        // the points' index; else by the parcels' keys.
        const QList<int> contours = placeOf.keys();
        // Both texts give the same five columns and keep each contour's rows together, so one loop
        // reads either. The order of contours may differ from that in places, which is why placeOf
        // is needed.
        KeyRows& s =
            KeyStatements::CloseTogether(contours)
                ? spanned(QStringLiteral("Select {ID_Polygon}, {X}, {Y}, {Number}, {SortNumber} From {Point} "
                                         "Where {ID_Polygon} %1 Order By {ID_Polygon}, {ID_Point}"),
                          contours)
                : spanned(QStringLiteral("Select P.{ID_Polygon}, P.{X}, P.{Y}, P.{Number}, P.{SortNumber} "
                                         "From {Polygon} G Join {Point} P On P.{ID_Polygon} = G.{ID_Polygon} "
                                         "Where G.{ID_Object} %1 "
                                         "Order By G.{ID_Object}, G.{ID_Polygon}, P.{ID_Point}"),
                          ids);
        int polygon = 0;
        Place* place = nullptr;
        while (s.next()) {
            const int id = s.integer(0);
            // The lookup is made when the contour changes, not for every point. Rows of a contour
            // outside the chunk find no place and are passed over.
            if (!place || id != polygon) {
                polygon = id;
                const auto it = placeOf.constFind(id);
                place = it == placeOf.constEnd() ? nullptr : &places[size_t(*it)];
                if (!place)
                    continue;
                // The start is noted with the contour's first point. If contour 7 brings 4 points
                // and then contour 9 brings 3, they get begin 0, count 4 and begin 4, count 3.
                if (place->count == 0)
                    place->begin = qsizetype(points.size());
            }
            points.push_back({s.number(1), s.number(2), s.integer(3)});
            sortNumbers.push_back(s.number(4));
            ++place->count;
        }
        // Done only after all points are read, when the arrays no longer move. A contour that got
        // no points has count 0 and receives an empty ring.
        for (const Place& p : places)
            p.parcel->Contours[p.contour] =
                inPlaceOrder(points.data() + p.begin, sortNumbers.data() + p.begin, p.count);
        // Has to come last: removing a ring shifts those after it, and the indexes kept in places
        // would then point at the wrong contours.
        for (MarkedParcel& p : out)
            p.Contours.removeIf([](const Ring& r) { return r.isEmpty(); });
    }

    // The parcel rows of the chunk's keys into out, in the keys' order; at
    // gets each parcel's place in out.
    void readObjects(const QList<int>& ids, QVector<MarkedParcel>& out, QHash<int, int>& at) {
        // The rows have no set order, and a span may bring parcels nobody asked for. Both out and
        // at must be empty on entry, since the swap and the check for repeated keys below rely on
        // it.
        KeyRows& s = spanned(QStringLiteral("Select {ID_Object}, {IKN}, {Address}, {Area}, {Area_BTI}, "
                                            "{ID_KSP}, {DateTax}, {Coord_System}, {Coord_Param} "
                                            "From {Object} Where {ID_Object} %1"),
                             ids);
        read.clear();
        read.reserve(ids.size());
        QHash<int, qsizetype> readAt;
        readAt.reserve(ids.size());
        const QSet<int> wanted(ids.cbegin(), ids.cend());
        while (s.next()) {
            const int id = s.integer(0);
            // Drops parcels whose keys merely lie between those of the chunk.
            if (!wanted.contains(id))
                continue;
            MarkedParcel& p = read.emplace_back();
            p.ID_Object = id;
            p.IKN = s.text(1);
            p.Address = s.text(2);
            p.Area = s.number(3);
            p.AreaBTI = s.optionalNumber(4);
            p.ID_KSP = s.integer(5);
            // A Null date leaves DateTax as the record was built.
            if (!s.isNull(6))
                p.DateTax = dateOf(s.value(6));
            p.CoordSystem = s.isNull(7) ? std::nullopt : std::optional<int>(s.integer(7));
            p.CoordParam = s.text(8);
            readAt.insert(p.ID_Object, read.size() - 1);
        }
        // True only if every key gave exactly its row in the same position; a missing or repeated
        // key makes the sizes or the order differ.
        const bool inOrder = read.size() == ids.size() &&
                             std::equal(ids.cbegin(), ids.cend(), read.cbegin(),
                                        [](int id, const MarkedParcel& p) { return p.ID_Object == id; });
        if (inOrder) {
            // The rows came in the keys' order: the records stay where they were read.
            for (int i = 0; i < ids.size(); ++i)
                at.insert(ids[i], i);
            // The swap also gives read the empty vector of out with its room, so the two buffers
            // take turns from chunk to chunk.
            read.swap(out);
            return;
        }
        // Keys without a row are left out, and a key listed twice is taken once; its record has
        // been moved from by then. Keys 12, 7, 9 with rows 7 and 12 give out = 12, 7, and at holds
        // 12 at 0 and 7 at 1.
        for (int id : ids)
            if (const auto it = readAt.constFind(id); it != readAt.constEnd() && !at.contains(id)) {
                at.insert(id, int(out.size()));
                out.append(std::move(read[*it]));
            }
    }

    // Plans and their points come as joined rows, the plan's columns repeated for each point.
    // Sorting by ID_Land after Name keeps two plans of the same name from mixing their points.
    template <typename ParcelOf> void readPlans(const QList<int>& ids, ParcelOf parcel) {
        KeyRows& s = spanned(
            QStringLiteral("Select L.{ID_Object}, L.{ID_Land}, L.{Name}, L.{Text}, L.{Floors}, "
                           "L.{RatableValue}, L.{Area}, L.{Perimetr}, P.{X}, P.{Y}, P.{Number} From {Land} L "
                           "Left Join {LandPoint} P On P.{ID_Land} = L.{ID_Land} Where L.{ID_Object} %1 "
                           "Order By L.{ID_Object}, L.{Name}, L.{ID_Land}, P.{SortNumber}, P.{ID_Point}"),
            ids);
        int land = 0;
        while (s.next()) {
            MarkedParcel* p = parcel(s.integer(0));
            if (!p)
                continue;
            // A new plan begins when ID_Land changes, or with the parcel's first row, whatever
            // land held from the parcel before.
            if (p->Plans.isEmpty() || s.integer(1) != land)
                p->Plans.append({s.text(2),
                                 s.text(3),
                                 s.optionalNumber(4),
                                 s.optionalNumber(5),
                                 s.optionalNumber(6),
                                 s.optionalNumber(7),
                                 {}});
            land = s.integer(1);
            // The left join gives a plan without points a single row with Null in the point's
            // columns; the plan is kept and no point is added.
            if (!s.isNull(10))
                p->Plans.last().Points.append({s.number(8), s.number(9), s.integer(10)});
        }
    }

    // The farm's values of the soil group's kind of land, when the parcel
    // belongs to a farm.
    void setFarmValues(SoilGroup& g, int idKsp) const {
        // Key 0 means no farm, as a Null ID_KSP reads as 0. The group then keeps the farm values
        // it was built with.
        const auto farm = farms.constFind(idKsp);
        if (!idKsp || farm == farms.constEnd())
            return;
        // A group of type 13 gets AgroPas and CostPas. Types not listed, including a Null type
        // read as 0, get AgroRil and CostRil.
        switch (g.ID_TypeLand) {
        case 10:
            g.FarmAgro = farm->AgroSad, g.FarmCost = farm->CostSad;
            break;
        case 13:
            g.FarmAgro = farm->AgroPas, g.FarmCost = farm->CostPas;
            break;
        case 14:
            g.FarmAgro = farm->AgroSin, g.FarmCost = farm->CostSin;
            break;
        default:
            g.FarmAgro = farm->AgroRil, g.FarmCost = farm->CostRil;
        }
    }

    // Groups its rows as readPlans does, a soil group for a plan. It reads ID_KSP from the parcel,
    // so readObjects must have filled the record before.
    template <typename ParcelOf> void readSoils(const QList<int>& ids, ParcelOf parcel) {
        KeyRows& s =
            spanned(QStringLiteral(
                        "Select G.{ID_Object}, G.{ID_Ground}, G.{ID_TypeLand}, G.{Agro}, G.{Kof}, G.{Cost}, "
                        "G.{Area}, G.{Perimetr}, P.{X}, P.{Y}, P.{Number}, G.{Name} From {Ground} G "
                        "Left Join {GroundPoint} P On P.{ID_Ground} = G.{ID_Ground} "
                        "Where G.{ID_Object} %1 "
                        "Order By G.{ID_Object}, G.{Name}, G.{ID_Ground}, P.{SortNumber}, P.{ID_Point}"),
                    ids);
        int ground = 0;
        while (s.next()) {
            MarkedParcel* p = parcel(s.integer(0));
            if (!p)
                continue;
            if (p->Soils.isEmpty() || s.integer(1) != ground) {
                SoilGroup g;
                g.Name = s.text(11);
                g.ID_TypeLand = s.integer(2);
                // A Null type reads as 0, so the null test keeps it from taking the name of a type
                // whose key is 0.
                if (landNames.contains(g.ID_TypeLand) && !s.isNull(2))
                    g.LandName = landNames.value(g.ID_TypeLand);
                g.Agro = s.optionalNumber(3);
                g.Kof = s.optionalNumber(4);
                g.Cost = s.optionalNumber(5);
                g.Area = s.optionalNumber(6);
                g.Perimetr = s.optionalNumber(7);
                setFarmValues(g, p->ID_KSP);
                p->Soils.append(g);
            }
            ground = s.integer(1);
            if (!s.isNull(10))
                p->Soils.last().Points.append({s.number(8), s.number(9), s.integer(10)});
        }
    }

    // The region of each parcel and the name of the farm it belongs to.
    void fillTerritory(QVector<MarkedParcel>& out) {
        // Each firm is looked up once in a run. A firm that is not found is stored with an empty
        // name, so it is not asked for again with every parcel of its farm.
        for (MarkedParcel& p : out) {
            p.RegionName = territory.Locate(p.IKN).Region;
            const auto farm = farms.constFind(p.ID_KSP);
            if (p.ID_KSP > 0 && farm != farms.constEnd()) {
                if (!firmNames.contains(farm->ID_Firm))
                    firmNames.insert(farm->ID_Firm,
                                     first(*firm, {farm->ID_Firm}) ? firm->value(3).toString() : QString());
                p.KspName = firmNames.value(farm->ID_Firm);
            }
        }
    }

    // A holder row picked for its parcel, with the keys it links.
    struct HolderRow {
        // The linked keys wait here as QVariants, so that Null stays Null for first(), and only
        // the row finally picked costs further lookups.
        Holder h;
        QVariant typeOwner, people, firm, decision, uses;
        bool inForce = false;
    };

    // Holders: the first, or the one in force today, else the last; the
    // rows of a parcel come together, so the pick is made as they pass.
    std::vector<std::optional<HolderRow>> readHolderRows(const QList<int>& ids, const QHash<int, int>& at,
                                                         qsizetype parcels) {
        // A parcel without holder rows keeps an empty optional.
        std::vector<std::optional<HolderRow>> holders(static_cast<size_t>(parcels)); // by place in out
        // The brief holder needs no share, party, decision or kind.
        KeyRows& s =
            spanned(parts.BriefHolder
                        ? QStringLiteral("Select {ID_Object}, {ID_User}, {NameUser}, {ID_Type}, {DateLast} "
                                         "From {UserRec} Where {ID_Object} %1 "
                                         "Order By {ID_Object}, {DateFirst}, {ID_User}")
                        : QStringLiteral("Select {ID_Object}, {ID_User}, {NameUser}, {ID_Type}, {DateLast}, "
                                         "{Part}, {ID_TypeOwner}, {ID_People}, {ID_Firm}, {ID_Decision}, "
                                         "{ID_Uses} From {UserRec} Where {ID_Object} %1 "
                                         "Order By {ID_Object}, {DateFirst}, {ID_User}"),
                    ids);
        while (s.next()) {
            const auto place = at.constFind(s.integer(0));
            if (place == at.constEnd())
                continue;
            std::optional<HolderRow>& kept = holders[size_t(*place)];
            // Under First the first row stays. Otherwise the first row in force stays, and until
            // one comes each row replaces the one before. Rows ended, in force, in force give the
            // second; ended, ended, ended give the third.
            if (kept && (parts.HolderRule == SourceParts::Which::First || kept->inForce))
                continue;
            // emplace starts a fresh row, so nothing of the replaced holder remains.
            HolderRow& r = kept.emplace();
            r.h.ID_User = s.integer(1);
            r.h.NameUser = s.text(2);
            const QDate last = s.isNull(4) ? QDate() : dateOf(s.value(4));
            // Type 1 is never in force. A last day equal to today still counts. A row without a
            // last day counts as in force only under Located; under other rules it can still be
            // picked as the last row.
            r.inForce = s.integer(3) != 1 &&
                        (last.isValid() ? last >= today : parts.HolderRule == SourceParts::Which::Located);
            // Columns 0 to 4 are the same in both texts; those from 5 on exist only in the full
            // one and must not be read for a brief holder.
            if (!parts.BriefHolder) {
                r.h.Part = s.text(5);
                r.typeOwner = s.value(6);
                r.people = s.value(7);
                r.firm = s.value(8);
                r.decision = s.value(9);
                r.uses = s.value(10);
            }
        }
        return holders;
    }

    // The newest act, and for the full holder the newest technical
    // document, of each parcel and holder: the first row of each pair.
    void readActsAndTechDocs(const QList<int>& ids) {
        // The first entry of a pair stays, so leftovers of an earlier chunk would win over what is
        // read now.
        acts.clear();
        techDocs.clear();
        {
            KeyRows& s = spanned(QStringLiteral("Select L.{ID_Object}, L.{ID_User}, G.{Blank_Num}, "
                                                "G.{ID_TypeLegal} From {GosAkt} G Join {GosaktLnk} L "
                                                "On G.{ID_Gosakt} = L.{ID_Gosakt} Where L.{ID_Object} %1 "
                                                "Order By G.{ID_Gosakt} Desc"),
                                 ids);
            while (s.next()) {
                const std::pair<int, int> k{s.integer(0), s.integer(1)};
                // Rows come with the greatest key first. If acts 31 and 40 belong to the same
                // parcel and holder, 40 is stored and 31 passed over. Rows of parcels outside the
                // chunk are stored too, but nobody looks them up.
                if (!acts.contains(k))
                    acts.insert(k, {s.text(2), s.value(3)});
            }
        }
        if (parts.BriefHolder)
            return;
        KeyRows& s = spanned(QStringLiteral("Select L.{ID_Object}, L.{ID_User}, T.{ID_Firm}, "
                                            "T.{ID_People} From {TechDoc} T Join {TechDocLnk} L "
                                            "On T.{ID_TechDoc} = L.{ID_TechDoc} Where L.{ID_Object} %1 "
                                            "Order By T.{ID_TechDoc} Desc"),
                             ids);
        while (s.next()) {
            const std::pair<int, int> k{s.integer(0), s.integer(1)};
            if (!techDocs.contains(k))
                techDocs.insert(k, {s.value(2), s.value(3)});
        }
    }

    // Each parcel's picked holder, completed from what it links.
    void fillHolders(QVector<MarkedParcel>& out, std::vector<std::optional<HolderRow>>& holders) {
        // holders runs parallel to out, so out must not be reordered or shortened between
        // readHolderRows and here.
        for (qsizetype i = 0; i < out.size(); ++i) {
            if (!holders[size_t(i)])
                continue;
            MarkedParcel& p = out[i];
            HolderRow& r = *holders[size_t(i)];
            // The brief holder takes only the act's blank number, without running any further
            // statement.
            if (parts.BriefHolder) {
                const auto act = acts.constFind({p.ID_Object, r.h.ID_User});
                r.h.ActFound = act != acts.constEnd();
                if (r.h.ActFound)
                    r.h.BlankNum = act->BlankNum;
            } else {
                fillHolder(r.h, p.ID_Object, r.typeOwner, r.people, r.firm, r.decision, r.uses);
            }
            p.User = std::move(r.h);
        }
    }

    // Fills out (empty, its room kept from the chunk before) with the
    // records of the chunk's keys.
    void chunk(const QList<int>& ids, QVector<MarkedParcel>& out) {
        // readObjects fills at and out, and all later steps find their parcels through them. From
        // then on out must not grow or change order, or the places in at and the pointers given by
        // parcel would go wrong.
        QHash<int, int> at; // ID_Object -> index in out
        at.reserve(ids.size());
        out.reserve(ids.size());
        readObjects(ids, out, at);
        // Gives null for a key with no record, which is how the readers pass over the extra rows
        // of a span.
        auto parcel = [&](int id) -> MarkedParcel* {
            const auto it = at.constFind(id);
            return it == at.constEnd() ? nullptr : &out[*it];
        };
        if (parts.Contours)
            readContours(ids, out, parcel);
        if (parts.Plans)
            readPlans(ids, parcel);
        if (parts.Soils)
            readSoils(ids, parcel);
        if (parts.Territory)
            fillTerritory(out);
        std::vector<std::optional<HolderRow>> holders = readHolderRows(ids, at, out.size());
        readActsAndTechDocs(ids);
        fillHolders(out, holders);
    }
};

// The directories are read here, so building a source already queries the database.
MarkedParcelSource::MarkedParcelSource(DbConnection& connection, QList<int> keys, SourceParts parts)
    : d(std::make_unique<Private>(connection, std::move(keys), parts)) {
    d->loadDirectories();
}

// Defined here because the unique_ptr needs the complete Private to destroy it.
MarkedParcelSource::~MarkedParcelSource() = default;

// The number of keys asked for, not of records found: keys without a row and repeated keys count
// too.
int MarkedParcelSource::Count() const {
    return int(d->keys.size());
}

// Gives the next records in key order; false means the keys are used up. Chunks that yield nothing
// are skipped, so an empty result cannot be taken for a gap. With a ChunkSize of 100, 250 keys
// would be read as 100, 100 and 50.
bool MarkedParcelSource::NextChunk(QVector<MarkedParcel>& into) {
    into.clear();
    while (into.isEmpty() && d->next < d->keys.size()) {
        const QList<int> chunk = d->keys.mid(d->next, ChunkSize);
        // Moved on before the read, so a chunk whose read throws is not tried again by the next
        // call.
        d->next += int(chunk.size());
        // Lives for one turn of the loop: the chunk's statements share one transaction, and it
        // ends before the caller starts working on the records.
        const ChunkReadLock lock(d->db);
        d->chunk(chunk, into);
    }
    return !into.isEmpty();
}

// Returns true if the run came to its end and false if the user stopped it. The record passed to
// visit lives only until the next chunk is read, so a visitor must copy what it keeps.
bool ForEachParcel(MarkedParcelSource& source, GreedGauges& gauges,
                   const std::function<void(const MarkedParcel&)>& visit) {
    gauges.Show();
    gauges.SetMax(source.Count());
    // Closes the gauge on every way out, including an exception from the read or from visit.
    struct Closer {
        GreedGauges& g;
        ~Closer() { g.Close(); }
    } closer{gauges};
    // One vector serves all chunks, so its room is used again.
    QVector<MarkedParcel> chunk;
    while (source.NextChunk(chunk)) {
        for (const MarkedParcel& p : chunk) {
            if (gauges.Stopped())
                return false;
            visit(p);
            gauges.Step();
        }
    }
    // Catches a stop made during the last parcel. The result is taken before closer closes the
    // gauge.
    return !gauges.Stopped();
}

} // namespace Exchange
