/*
 * Reads one land parcel and everything linked to it from the database into a ParcelRecord, and
 * turns territory codes into names. TerritoryIndex loads the area, region, council, settlement and
 * place type tables into memory and answers by the digit positions of a code. ParcelReader loads
 * the small directories and prepares its statements once, when it is built; each Read then reruns
 * those statements for one object. The object row comes first, since its IKN serves the territory
 * look-ups, and the holder rows come before the parts that depend on a start or last holder.
 * Look-ups by key share statements, so row sets that need them are read to the end before the
 * links are followed.
 */
#include "exchange/in4/In4Source.h"

#include "common/VlmFunctionsText.h"
#include "geometry/GeometryDbSql.h"
#include "platform/sql/DbConnection.h"
#include "platform/sql/SqlStatement.h"

#include <QDateTime>

namespace In4 {
namespace {
// Packs the three numbers into one key, which stays unique while region is below 1000 and advice
// below 1000000. Area 32, region 210 and advice 81600 give 32210081600, which is beyond 32 bits,
// so area is widened before the multiplication.
qint64 councilKey(int area, int region, int advice) {
    return (qint64(area) * 1000 + region) * 1000000 + advice;
}

// Keeps what stands before the first slash, so "A/B/C" gives "A". A text without a slash comes
// back whole, and one that begins with a slash comes back empty.
QString cutAtSlash(const QString& text) {
    const qsizetype i = text.indexOf(QLatin1Char('/'));
    return i < 0 ? text : text.left(i);
}

// White space alone counts as blank, so names filled with spaces are treated like missing ones.
bool blank(const QString& text) {
    return VlmFunctions::detail::trimText(text).isEmpty();
}

// Both a null column and a value that does not convert to a valid date end as a null QVariant, so
// a reader of the record has one test for "no date".
QVariant dateValue(const QVariant& v) {
    if (v.isNull())
        return QVariant();
    const QDateTime dt = SqlDialect::dateFromDb(v);
    return dt.isValid() ? QVariant(dt) : QVariant();
}

// A number column read as a key; 0 for a null.
int key(const QVariant& v) {
    return v.isNull() ? 0 : v.toInt();
}
} // namespace

// ---- Territory ---------------------------------------------------------------

void TerritoryIndex::Load(const QSqlDatabase& db, const SqlDialect& dialect) {
    // Runs one query and hands each row to the callback. The maps are filled with the first row of
    // each key, so the Order By of a query decides which duplicate is kept.
    auto all = [&](const char* sql, const std::function<void(const SqlStatement&)>& row) {
        SqlStatement s(db, dialect, QString::fromLatin1(sql));
        s.exec();
        while (s.next())
            row(s);
    };
    all("Select {ID_Area}, {Name} From {Area} Order By {ID_Area}", [&](const SqlStatement& s) {
        if (!m_areas.contains(s.value(0).toInt()))
            m_areas.insert(s.value(0).toInt(), s.value(1).toString());
    });
    all("Select {ID_Area}, {ID_Region}, {Name} From {Region} Order By {ID_Area}, {ID_Region}",
        [&](const SqlStatement& s) {
            const std::pair<int, int> k{s.value(0).toInt(), s.value(1).toInt()};
            if (!m_regions.contains(k))
                m_regions.insert(k, s.value(2).toString());
        });
    // The key is made of area, region and ID_Advice, while ID_Code is stored as the council's Code
    // for finding its settlements. When several rows share a key, the order by name and then by
    // code decides which one stays.
    all("Select {ID_Area}, {ID_Region}, {ID_Advice}, {ID_Code}, {Name}, {ID_TypePlace} From {Advice} "
        "Order By {ID_Area}, {ID_Region}, {Name}, {ID_Code}",
        [&](const SqlStatement& s) {
            const qint64 k = councilKey(s.value(0).toInt(), s.value(1).toInt(), s.value(2).toInt());
            if (!m_councils.contains(k))
                m_councils.insert(k, {s.value(3).toInt(), s.value(4).toString(), s.value(5).toString()});
        });
    // ID_Advice is matched with Council::Code, which comes from the council's ID_Code column and
    // not from its ID_Advice. Changing either side alone would leave the settlements unfound.
    all("Select {ID_Advice}, {ID_Place}, {Name}, {ID_TypePlace} From {Place} Order By {ID_Advice}, "
        "{ID_Place}, "
        "{ID_Code}",
        [&](const SqlStatement& s) {
            const std::pair<int, int> k{key(s.value(0)), s.value(1).toInt()};
            if (!m_settlements.contains(k))
                m_settlements.insert(k, {s.value(2).toString(), s.value(3).toString()});
        });
    // Short names are kept twice: as written, for the exact match in AddressText, and in lower
    // case, for typeShort. If two short names differ in letter case alone, the one with the lower
    // ID_TypePlace stays in the lower case map, while both stay in the exact set.
    all("Select {NameSmall}, {Name} From {TypePlace} Order By {ID_TypePlace}", [&](const SqlStatement& s) {
        const QString small = s.value(0).toString();
        m_exactPlaceTypes.insert(small);
        if (!m_placeTypes.contains(small.toLower()))
            m_placeTypes.insert(small.toLower(), {small, s.value(1).toString()});
    });
}

// The council number is the sixth to eighth digit with "00" put after it: for 3221081601 the parts
// are 32, 210 and 816, so the key is built from 32, 210 and 81600. Callers check that there are at
// least eight digits. The result points into m_councils and must not be kept past another Load.
const TerritoryIndex::Council* TerritoryIndex::council(const QString& digits) const {
    const auto it = m_councils.constFind(councilKey(digits.mid(0, 2).toInt(), digits.mid(2, 3).toInt(),
                                                    (digits.mid(5, 3) + QStringLiteral("00")).toInt()));
    return it == m_councils.constEnd() ? nullptr : &it.value();
}

// The settlement number is the last five of the first ten digits, 81601 for 3221081601, and it is
// looked up under the code of the council already found. Callers make sure that ten digits are
// present.
const TerritoryIndex::Settlement* TerritoryIndex::settlement(const QString& digits, const Council& c) const {
    const auto it = m_settlements.constFind({c.Code, digits.mid(5, 5).toInt()});
    return it == m_settlements.constEnd() ? nullptr : &it.value();
}

// The settlement type whose short name is typePlace (any letter case): its
// short name, and its full name in *name.
QString TerritoryIndex::typeShort(const QString& typePlace, QString* name) const {
    // An empty typePlace gives an empty result even if the directory holds a row with an empty
    // short name. When nothing is found, *name is left as it was.
    const auto it = m_placeTypes.constFind(typePlace.toLower());
    if (typePlace.isEmpty() || it == m_placeTypes.constEnd())
        return QString();
    if (name)
        *name = it->second;
    return it->first;
}

// Fills the names from the area downwards and stops at the first level that is too short or not
// found, so a lower name is never set without the ones above it. The levels need 2, 5, 8 and 10
// digits.
Territory TerritoryIndex::Locate(const QString& code) const {
    Territory t;
    // Separators are dropped before any position is counted, so a code written with or without
    // them gives the same parts.
    const QString digits = VlmFunctions::DigitsOnly(code);
    const qsizetype n = digits.size();
    if (n <= 1 || !m_areas.contains(digits.mid(0, 2).toInt()))
        return t;
    t.Area = m_areas.value(digits.mid(0, 2).toInt());
    const std::pair<int, int> region{digits.mid(0, 2).toInt(), digits.mid(2, 3).toInt()};
    if (n <= 4 || !m_regions.contains(region))
        return t;
    t.Region = m_regions.value(region);
    // The council is looked up from eight digits on; with five to seven the result ends at the
    // region.
    const Council* c = n > 7 ? council(digits) : nullptr;
    if (!c)
        return t;
    t.Advice = c->Name;
    // A code whose ninth and tenth digits are "00" names the council itself: 3221081600 stops
    // here, while 3221081601 goes on to look for a settlement.
    if (n > 9 && digits.mid(5, 5) != digits.mid(5, 3) + QStringLiteral("00"))
        if (const Settlement* s = settlement(digits, *c)) {
            QString typeName;
            // The full type name is put before the settlement's name when its short type is in the
            // directory; otherwise the name stands alone.
            const bool typed = !typeShort(s->TypePlace, &typeName).isEmpty();
            t.Place = typed ? typeName + QLatin1Char(' ') + s->Name : s->Name;
        }
    return t;
}

// Tells an area that is not in the table (nullopt) from one whose stored name is empty (an empty
// string).
std::optional<QString> TerritoryIndex::AreaName(int area) const {
    const auto it = m_areas.constFind(area);
    return it == m_areas.constEnd() ? std::nullopt : std::optional<QString>(it.value());
}

std::optional<QString> TerritoryIndex::RegionName(int area, int region) const {
    const auto it = m_regions.constFind({area, region});
    return it == m_regions.constEnd() ? std::nullopt : std::optional<QString>(it.value());
}

// Here advice is the full number as stored, with its two final zeros, such as 81600 and not 816.
std::optional<QString> TerritoryIndex::AdviceName(int area, int region, int advice) const {
    const auto it = m_councils.constFind(councilKey(area, region, advice));
    return it == m_councils.constEnd() ? std::nullopt : std::optional<QString>(it.value().Name);
}

// The parts are cut from the code as it is written and stripped of other characters afterwards, so
// positions count separators too, unlike in Locate. For "32:10" the region part is ":10", which
// gives region 10. The three names are looked up independently, and a missing one is nullopt.
TerritoryIndex::Names TerritoryIndex::NamesOf(const QString& code) const {
    // Only digits count (at most five, so no part leaves 32 bits).
    const auto number = [&](qsizetype from, qsizetype n, const QString& suffix) {
        QString d;
        for (const QChar c : code.mid(from, n))
            if (c >= QLatin1Char('0') && c <= QLatin1Char('9'))
                d += c;
        // An empty part becomes 0, since toInt of an empty string gives 0; for the council part
        // the suffix alone, "00", gives 0 as well.
        return (d + suffix).toInt();
    };
    const int area = number(0, 2, QString());
    const int region = number(2, 3, QString());
    const int advice = number(5, 3, QStringLiteral("00"));
    return {AreaName(area), RegionName(area, region), AdviceName(area, region, advice)};
}

// Returns one name and not a full address: the settlement or council if there is one, else the
// district, else the area. An empty string means that the code is blank, has fewer than two digits
// or leads to no name.
QString TerritoryIndex::AddressText(const QString& code) const {
    if (blank(code))
        return QString();
    // Only the digits count here, a leading minus too being a separator.
    QString d;
    for (const QChar c : code)
        if (c >= QLatin1Char('0') && c <= QLatin1Char('9'))
            d += c;
    if (d.size() < 2)
        return QString();
    // The stored names may carry a second part after a slash; only what stands before it is shown.
    auto escCut = [](const QString& s) { return cutAtSlash(VlmFunctions::EscapeQuotes(s)); };
    // A one-letter type is written with a dot and a longer one without: "с" gives "с. Name" and
    // "смт" gives "смт Name".
    auto withType = [](const QString& small, const QString& name) {
        if (small.isEmpty())
            return name;
        return small + (small.size() > 1 ? QStringLiteral(" ") : QStringLiteral(". ")) + name;
    };
    QString oblast, district, councilText;
    bool districtFound = false;
    const auto area = m_areas.constFind(d.mid(0, 2).toInt());
    if (area != m_areas.constEnd()) {
        oblast = escCut(area.value());
        const auto region = m_regions.constFind({d.mid(0, 2).toInt(), d.mid(2, 3).toInt()});
        // A region with a blank name counts as not found, and then the council is not looked at
        // either, so the answer falls back to the area.
        if (d.size() >= 5 && region != m_regions.constEnd() && !blank(region.value())) {
            districtFound = true;
            district = escCut(region.value());
            const Council* c = d.size() >= 8 ? council(d) : nullptr;
            // A council of type "р" is passed over together with its settlements, which leaves the
            // district as the answer.
            if (c && !blank(c->Name) && c->TypePlace != QStringLiteral("р")) {
                councilText = escCut(c->Name);
                // The kind of council is read from the full stored name, because councilText has
                // already lost the part after the slash. A name such as "Name/м.Other" thus
                // becomes "Name міська рада". The type column is consulted when none of the three
                // marks is present.
                if (c->Name.contains(QStringLiteral("/м.")))
                    councilText += QStringLiteral(" міська рада");
                else if (c->Name.contains(QStringLiteral("/с.")))
                    councilText += QStringLiteral(" сільська рада");
                else if (c->Name.contains(QStringLiteral("/с-Ще")))
                    councilText += QStringLiteral(" селищна рада");
                else if (c->Name.size() >= 2 && !typeShort(c->TypePlace, nullptr).isEmpty())
                    councilText = withType(typeShort(c->TypePlace, nullptr), c->Name);
                // A settlement that is found replaces the council text. The final "00" stands for
                // the council itself, so for such codes the council text is kept.
                if (d.size() >= 10 && d.mid(8, 2) != QStringLiteral("00"))
                    if (const Settlement* s = settlement(d, *c))
                        // A settlement's type is matched in its exact letter case.
                        councilText = escCut(withType(
                            m_exactPlaceTypes.contains(s->TypePlace) && !s->TypePlace.isEmpty() ? s->TypePlace
                                                                                                : QString(),
                            s->Name));
            }
        }
    }
    if (districtFound) {
        // Hyphens are dropped from the council or settlement text alone; the district and area
        // names keep theirs.
        councilText.remove(QLatin1Char('-'));
        // A district that names neither "район" nor "м." is taken as a town and gets the town
        // mark: "Ніжин" becomes "м. Ніжин", while "Ніжинський район" stays as it is. The test sees
        // the name already cut at its slash.
        if (!district.toLower().contains(QStringLiteral("район")) && !district.contains(QStringLiteral("м.")))
            district = QStringLiteral("м. ") + district;
    }
    // The order of the list is the order of preference, from the narrowest place to the widest.
    // The oblast is reached when the district was not found, or when the texts before it are
    // blank.
    for (const QString& s : {councilText, district, oblast})
        if (!blank(s))
            return escCut(s);
    return QString();
}

// ---- Parcel reader ---------------------------------------------------------------

struct ParcelReader::Private {
    // The dialect is held by reference and the database handle shares the caller's connection, so
    // the connection must stay open and alive as long as the reader is used.
    explicit Private(DbConnection& c) : db(c.database()), dialect(c.dialect()) {}
    // Members are destroyed in reverse order, so the prepared statements declared below go before
    // the handle and the dialect they were built with. Keep these two above them.
    QSqlDatabase db;
    const SqlDialect& dialect;
    TerritoryIndex territory;

    // Entity comes from the numeric ID_TypeUser column read as a bool, so any value other than 0
    // makes the owner an entity.
    struct Owner {
        QString Number;
        bool Entity = false;
    };
    struct Street {
        QString Text, Postcode;
    };
    struct Names {
        QString Small1, Small2;
    };
    // The directories are keyed by their table's ID column and are filled once by loadDirectories.
    // Read only looks things up in them, so a directory row changed in the database later is not
    // seen by an existing reader.
    QHash<int, Owner> owners;
    QHash<int, QString> categories, techKinds, purposeNumbers, usesNames;
    QHash<int, std::pair<QString, QString>> legal; // Number, Groupe
    QHash<int, Names> decisionKinds, documentKinds;
    // One use may have several purposes; they are kept in ascending order of ID_TypeUses, which is
    // also the order they take in a holder's PurposeNumbers.
    QHash<int, QList<int>> usesPurposes;
    QHash<int, Street> streets;

    // Just the known keys are needed here, because the number given for a servitude type is the
    // key itself.
    QSet<int> servitudeTypes;
    QHash<int, QString> limitNumbers, landKinds;

    // Each statement holds one current row, and running it again replaces that row. The person,
    // firm, decision and decisionName statements serve several callers, so take what you need from
    // a row before calling a method that runs the same statement.
    std::unique_ptr<SqlStatement> object, points, holders, person, firm, decision, card, act, techDoc;
    std::unique_ptr<SqlStatement> vectors, privileges, decisionName, servitudes, servPoints, restrictions,
        limPoints, leases, leasePoints, mortgages, lands, landPoints;

    // The text is read as Latin-1, so a query written here must not contain Cyrillic literals.
    std::unique_ptr<SqlStatement> prepare(const char* sql) {
        return std::make_unique<SqlStatement>(db, dialect, QString::fromLatin1(sql));
    }

    void all(const char* sql, const std::function<void(const SqlStatement&)>& row) {
        SqlStatement s(db, dialect, QString::fromLatin1(sql));
        s.exec();
        while (s.next())
            row(s);
    }

    // A directory by key: the first row of each key wins, as a locate finds it.
    template <typename T> static void keep(QHash<int, T>& hash, const QVariant& k, const T& value) {
        // A null key is skipped instead of being stored under 0, where toInt would put it and
        // where a look-up for key 0 would then find it.
        if (!k.isNull() && !hash.contains(k.toInt()))
            hash.insert(k.toInt(), value);
    }

    void loadDirectories() {
        territory.Load(db, dialect);
        all("Select {ID_TypeOwner}, {Number}, {ID_TypeUser} From {TypeOwner} Order By {ID_TypeOwner}",
            [&](const SqlStatement& s) {
                keep(owners, s.value(0), Owner{s.value(1).toString(), s.value(2).toBool()});
            });
        all("Select {ID_TypePerson}, {Number} From {TypePerson} Order By {ID_TypePerson}",
            [&](const SqlStatement& s) { keep(categories, s.value(0), s.value(1).toString()); });
        all("Select {ID_TypeLegal}, {Number}, {Groupe} From {TypeLegal} Order By {ID_TypeLegal}",
            [&](const SqlStatement& s) {
                keep(legal, s.value(0), std::pair{s.value(1).toString(), s.value(2).toString()});
            });
        all("Select {ID_TypeDec}, {NameSmall1}, {NameSmall2} From {TypeDec} Order By {ID_TypeDec}",
            [&](const SqlStatement& s) {
                keep(decisionKinds, s.value(0), Names{s.value(1).toString(), s.value(2).toString()});
            });
        all("Select {ID_TypeDoc}, {NameSmall1}, {NameSmall2} From {TypeDoc} Order By {ID_TypeDoc}",
            [&](const SqlStatement& s) {
                keep(documentKinds, s.value(0), Names{s.value(1).toString(), s.value(2).toString()});
            });
        all("Select {ID_TypeTech}, {NameSmall} From {TypeTech} Order By {ID_TypeTech}",
            [&](const SqlStatement& s) { keep(techKinds, s.value(0), s.value(1).toString()); });
        all("Select {ID_Uses}, {Name} From {Uses} Order By {ID_Uses}",
            [&](const SqlStatement& s) { keep(usesNames, s.value(0), s.value(1).toString()); });
        // The purposes of a use are collected from the link table as keys; their numbers are
        // looked up when a holder is completed, so the load order of these two tables does not
        // matter.
        all("Select {ID_Uses}, {ID_TypeUses} From {UsesLnk} Order By {ID_Uses}, {ID_TypeUses}",
            [&](const SqlStatement& s) {
                if (!s.value(0).isNull() && !s.value(1).isNull())
                    usesPurposes[s.value(0).toInt()].append(s.value(1).toInt());
            });
        all("Select {ID_TypeUses}, {Number} From {TypeUses} Order By {ID_TypeUses}",
            [&](const SqlStatement& s) { keep(purposeNumbers, s.value(0), s.value(1).toString()); });
        all("Select {ID_TypeServ} From {TypeServ}", [&](const SqlStatement& s) {
            if (!s.value(0).isNull())
                servitudeTypes.insert(s.value(0).toInt());
        });
        all("Select {ID_TypeLimit}, {Number} From {TypeLimit} Order By {ID_TypeLimit}",
            [&](const SqlStatement& s) { keep(limitNumbers, s.value(0), s.value(1).toString()); });
        all("Select {ID_TypeLand}, {Number} From {TypeLand} Order By {ID_TypeLand}",
            [&](const SqlStatement& s) { keep(landKinds, s.value(0), s.value(1).toString()); });
        // The street types are needed only while the street texts are put together, so they stay
        // local, and they must be loaded before the streets.
        QHash<int, QString> streetTypes;
        all("Select {ID_TypeStreet}, {NameSmall} From {TypeStreet} Order By {ID_TypeStreet}",
            [&](const SqlStatement& s) { keep(streetTypes, s.value(0), s.value(1).toString()); });
        all("Select {ID_Street}, {ID_TypeStreet}, {NameStreet}, {ID_Index} From {Street} Order By "
            "{ID_Street}",
            [&](const SqlStatement& s) {
                const QString name = s.value(2).toString();
                const QVariant type = s.value(1);
                // A street with no type, or with one the directory lacks, is kept under its bare
                // name, with no leading space.
                const bool typed = !type.isNull() && streetTypes.contains(type.toInt());
                keep(streets, s.value(0),
                     Street{typed ? streetTypes.value(type.toInt()) + QLatin1Char(' ') + name : name,
                            s.value(3).toString()});
            });
    }

    // The readers take columns by position, so a column added or moved in a query here must be
    // matched in the method that reads it. New columns are best put at the end.
    void prepareStatements() {
        object = prepare("Select {IKN}, {Area}, {Area_Type}, {Perimetr}, {Coord_System}, {Coord_Param}, "
                         "{Coord_Height}, {Coord_Definition}, {ID_Street}, {Num_House}, {Num_Grphouse}, "
                         "{Num_Flat}, {CostTax}, {DateTax}, {CostMarket}, {DateMarket}, {Address} "
                         "From {Object} Where {ID_Object} = ?");
        // Sorting by polygon before point keeps the points of one polygon next to each other,
        // which readContours needs to split them into contours. The inner join leaves out polygons
        // that have no points, so they give no contour.
        points = prepare("Select P.{ID_Polygon}, P.{ID_Point}, P.{X}, P.{Y}, P.{Z}, P.{Number}, P.{DCut}, "
                         "P.{CutIn} From {Polygon} G Join {Point} P On P.{ID_Polygon} = G.{ID_Polygon} "
                         "Where G.{ID_Object} = ? "
                         "Order By G.{ID_Layer}, G.{Number}, G.{ID_Polygon}, P.{SortNumber}, P.{ID_Point}");
        // The part tables are reached through their parents' keys, so that
        // every look-up goes by an index whatever the register's size.
        vectors =
            prepare("Select V.{ID_Point}, V.{Litera}, V.{Gradus}, V.{Opismej}, V.{OpisDel}, V.{OpisAdr} "
                    "From {Vector} V Where V.{ID_Point} In (Select P.{ID_Point} From {Point} P Where "
                    "P.{ID_Polygon} In (Select G.{ID_Polygon} From {Polygon} G Where G.{ID_Object} = ?)) "
                    "Order By V.{ID_Point}, V.{Litera}, V.{ID_Vector}");
        // This statement is bound to a holder's ID_User, unlike the part queries around it, which
        // are bound to the object.
        privileges = prepare("Select {ID_TypeDec}, {Reg_Date}, {Reg_Number}, {ID_TypePriv}, {Part}, "
                             "{Date_First}, {Date_Last} From {Privilege} Where {ID_User} = ? "
                             "Order By {Date_First}, {ID_Privilege}");
        decisionName = prepare("Select {Name}, {ID_Typeorgan}, {Dec_Date}, {Dec_Num} From {Decision} "
                               "Where {ID_Decision} = ?");
        // The first twelve columns stand in the same order as in the restrictions query below,
        // because readEncumbrances reads both. Cost is the thirteenth, and only servitudes have
        // it.
        servitudes =
            prepare("Select {ID_Servitut}, {Area}, {Perimetr}, {ID_TypeServ}, {DateFirst}, {DateLast}, "
                    "{ID_Decision}, {Reg_Date}, {Reg_Number}, {ID_TypeUser}, {ID_People}, {ID_Firm}, "
                    "{Cost} From {Servitut} Where {ID_Object} = ? Order By {DateFirst}, {ID_Servitut}");
        // The four part point queries share one shape that vertices relies on: the part's key, the
        // point's key, X, Y and Z, with the points of a part in their sort order.
        servPoints =
            prepare("Select P.{ID_Servitut}, P.{ID_ServPoint}, P.{X}, P.{Y}, P.{Z} From {ServPoint} P "
                    "Where P.{ID_Servitut} In (Select {ID_Servitut} From {Servitut} Where {ID_Object} = ?) "
                    "Order By P.{ID_Servitut}, P.{SortNumber}, P.{ID_ServPoint}");
        restrictions = prepare("Select {ID_Limination}, {Area}, {Perimetr}, {ID_TypeLim}, {DateFirst}, "
                               "{DateLast}, {ID_Decision}, {Reg_Date}, {Reg_Number}, {ID_TypeUser}, "
                               "{ID_People}, {ID_Firm} From {Limination} Where {ID_Object} = ? "
                               "Order By {DateFirst}, {ID_Limination}");
        limPoints =
            prepare("Select P.{ID_Limination}, P.{ID_LimPoint}, P.{X}, P.{Y}, P.{Z} From {LimPoint} P "
                    "Where P.{ID_Limination} In (Select {ID_Limination} From {Limination} Where "
                    "{ID_Object} = ?) Order By P.{ID_Limination}, P.{SortNumber}, P.{ID_LimPoint}");
        // Two areas are selected: column 1 is the area of the part on this parcel and column 4 is
        // the area of the whole lease. The inner join drops a part whose lease row does not exist.
        leases = prepare("Select K.{ID_LeasePoly}, K.{Area}, K.{Perimetr}, L.{ID_TypeLease}, L.{Area}, "
                         "L.{ID_TypeArea}, L.{ID_LeaserType}, L.{ID_LeaserPeople}, L.{ID_LeaserFirm}, "
                         "L.{ID_Decision}, L.{Reg_Date}, L.{Reg_Number}, L.{SizePay}, L.{ID_TypePay} "
                         "From {LeasePoly} K Join {Lease} L On L.{ID_Lease} = K.{ID_Lease} "
                         "Where K.{ID_Object} = ? Order By K.{ID_LeasePoly}");
        leasePoints =
            prepare("Select P.{ID_LeasePoly}, P.{ID_LeasePoint}, P.{X}, P.{Y}, P.{Z} From {LeasePoint} P "
                    "Where P.{ID_LeasePoly} In (Select {ID_LeasePoly} From {LeasePoly} Where "
                    "{ID_Object} = ?) Order By P.{ID_LeasePoly}, P.{SortNumber}, P.{ID_LeasePoint}");
        mortgages = prepare("Select {ID_Bank}, {Reg_Date}, {Reg_Number}, {Cost} From {Mortgage} "
                            "Where {ID_Object} = ? Order By {DateFirst}, {ID_Mortgage}");
        lands = prepare("Select {ID_Land}, {IKN}, {ID_TypeLand}, {Area}, {Perimetr} From {Land} "
                        "Where {ID_Object} = ? Order By {Name}, {ID_Land}");
        landPoints = prepare("Select P.{ID_Land}, P.{ID_Point}, P.{X}, P.{Y}, P.{Z} From {LandPoint} P "
                             "Where P.{ID_Land} In (Select {ID_Land} From {Land} Where {ID_Object} = ?) "
                             "Order By P.{ID_Land}, P.{SortNumber}, P.{ID_Point}");
        // The holders come by starting date, and this order gives meaning to the "first" and
        // "last" holder used for the start, the privileges and the technical documents.
        holders = prepare("Select {ID_User}, {ID_Type}, {DateLast}, {NameUser}, {Part}, {ID_TypeOwner}, "
                          "{ID_People}, {ID_Firm}, {ID_Decision}, {ID_TypePerson}, {ID_Uses} "
                          "From {UserRec} Where {ID_Object} = ? Order By {DateFirst}, {ID_User}");
        person = prepare("Select {Family}, {ID_Country}, {Citizenship}, {ID_Street}, {ID_Kuatu}, {Address}, "
                         "{Num_House}, {Num_GrpHouse}, {Num_Flat}, {Taxcode}, {ID_TypeDoc}, {Pas_Serial}, "
                         "{Pas_Number} From {People} Where {ID_People} = ?");
        firm = prepare("Select {Name_Who}, {Citizenship}, {ID_Street}, {ID_Kuatu}, {Address}, {Num_House}, "
                       "{Num_GrpHouse}, {Num_Flat}, {ID_Code} From {Firm} Where {ID_Firm} = ?");
        decision = prepare("Select {ID_People}, {ID_Typeorgan}, {Dec_Date}, {Dec_Num}, {Blank_Num} "
                           "From {Decision} Where {ID_Decision} = ?");
        // A parcel may be linked to several cards; the descending order puts the one with the
        // highest ID_RegCard first, and only that row is read.
        card = prepare(
            "Select R.{ID_Firm}, R.{Reg_Date}, R.{Reg_Number}, R.{Card_Note}, R.{ID_Gosakt}, "
            "R.{ID_TypeLegal} From {RegCard} R Join {RegCardLnk} L On R.{ID_RegCard} = L.{ID_RegCard} "
            "Where L.{ID_Object} = ? Order By R.{ID_RegCard} Desc");
        act = prepare("Select {Lnd_People}, {Blank_Num}, {Reg_Number}, {Reg_SubNum}, {Date_Take} "
                      "From {GosAkt} Where {ID_Gosakt} = ?");
        // Takes two values, the object first and the holder second. As with the card, the
        // descending order makes the document with the highest key the one that is read.
        techDoc = prepare("Select T.{ID_TypeDoc}, T.{ID_Firm}, T.{ID_People}, T.{Reg_Date}, T.{Doc_Date} "
                          "From {TechDoc} T Join {TechDocLnk} L On T.{ID_TechDoc} = L.{ID_TechDoc} "
                          "Where L.{ID_Object} = ? And L.{ID_User} = ? Order By T.{ID_TechDoc} Desc");
    }

    // The first row of a statement by key; false when there is none.
    static bool first(SqlStatement& s, const QVariant& k) {
        // A null key returns at once, without running the statement, and leaves its earlier row in
        // place; read the statement only after true. On success it stands on the found row until
        // its next use.
        if (k.isNull())
            return false;
        s.bind(0, k);
        s.exec();
        return s.next();
    }

    // Moves the shared person statement, so values still needed from an earlier person row must
    // have been taken before this call. An absent row gives nullopt, and a null name gives an
    // empty string.
    std::optional<QString> family(const QVariant& idPeople) {
        if (!first(*person, idPeople))
            return std::nullopt;
        return person->value(0).toString();
    }

    // Uses the same firm statement as readFirm and partyCode, with the same effect on its current
    // row.
    std::optional<QString> firmName(const QVariant& idFirm) {
        if (!first(*firm, idFirm))
            return std::nullopt;
        return firm->value(0).toString();
    }

    // When the street is null or unknown, both the text and the postcode keep their empty
    // defaults.
    void fillStreet(Party& p, const QVariant& idStreet) {
        const auto it = idStreet.isNull() ? streets.constEnd() : streets.constFind(idStreet.toInt());
        if (it != streets.constEnd()) {
            p.StreetText = it->Text;
            p.Postcode = it->Postcode;
        }
    }

    // The party's own Kuatu is used when it has at least five characters after trimming; a shorter
    // one could not reach a region, so the parcel's ikn is used in its place. Kuatu must be set
    // before this call.
    void fillPlace(Party& p, const QString& ikn) {
        p.Place = territory.Locate(VlmFunctions::detail::trimText(p.Kuatu).size() >= 5 ? p.Kuatu : ikn);
    }

    // Reads the row into a Party, without the family name: family and partyCode take that from
    // column 0. The ikn passed in is the parcel's, used for the place when the person has no
    // usable code of their own.
    std::optional<Party> readPerson(const QVariant& id, const QString& ikn) {
        if (!first(*person, id))
            return std::nullopt;
        const SqlStatement& s = *person;
        Party p;
        p.Citizenship = s.value(1);
        p.PersonCitizenship = s.value(2);
        p.Kuatu = s.value(4).toString();
        p.Address = s.value(5).toString();
        p.House = s.value(6).toString();
        p.GrpHouse = s.value(7).toString();
        p.Flat = s.value(8).toString();
        p.Code = s.value(9).toString();
        p.DocKind = key(s.value(10));
        // DocKind keeps the raw key even when the directory does not have it; DocKindFound tells
        // the two cases apart.
        const auto kind = documentKinds.constFind(p.DocKind);
        if (kind != documentKinds.constEnd()) {
            p.DocKindFound = true;
            p.DocNameSmall1 = kind->Small1;
            p.DocNameSmall2 = kind->Small2;
        }
        p.PasSerial = s.value(11).toString();
        p.PasNumber = s.value(12).toString();
        const QVariant street = s.value(3);
        fillStreet(p, street);
        fillPlace(p, ikn);
        return p;
    }

    // Fills the same Party as readPerson, but the firm query has no second citizenship column and
    // no identity document, so its columns are shifted and those fields keep their defaults.
    std::optional<Party> readFirm(const QVariant& id, const QString& ikn) {
        if (!first(*firm, id))
            return std::nullopt;
        const SqlStatement& s = *firm;
        Party p;
        p.Citizenship = s.value(1);
        p.Kuatu = s.value(3).toString();
        p.Address = s.value(4).toString();
        p.House = s.value(5).toString();
        p.GrpHouse = s.value(6).toString();
        p.Flat = s.value(7).toString();
        p.Code = s.value(8).toString();
        const QVariant street = s.value(2);
        fillStreet(p, street);
        fillPlace(p, ikn);
        return p;
    }

    // The person (kind below 3) or entity (3 and above) an encumbrance names.
    std::optional<PartyCode> partyCode(int kind, const QVariant& idPeople, const QVariant& idFirm) {
        // A null kind reaches this point as 0 and so means a person. There is no fall back from
        // one table to the other: with kind 3 and a null idFirm the result is nullopt, even if
        // idPeople is set.
        if (kind < 3) {
            if (first(*person, idPeople))
                return PartyCode{person->value(0).toString(), person->value(9).toString()};
        } else if (first(*firm, idFirm)) {
            return PartyCode{firm->value(0).toString(), firm->value(8).toString()};
        }
        return std::nullopt;
    }

    // The vertices of every part of the parcel by the part's key (first column).
    QHash<qint64, Contour> vertices(SqlStatement& s, int idObject) {
        // Reads the points of all parts with one query, not one query per part. A part without
        // points has no entry, so the callers' value() gives it an empty contour. The three zeros
        // stand for Number, DCut and CutIn, which part points do not have.
        QHash<qint64, Contour> out;
        s.bind(0, idObject);
        s.exec();
        while (s.next())
            out[s.value(0).toLongLong()].append(
                Point{s.value(1).toLongLong(), s.number(2), s.number(3), s.number(4), 0, 0, 0, {}});
        return out;
    }

    // The decision's name, when it is found.
    std::optional<QString> decisionText(const QVariant& id) {
        if (!first(*decisionName, id))
            return std::nullopt;
        return decisionName->value(0).toString();
    }

    // Serves both servitudes and restrictions, whose queries agree in their first twelve columns;
    // the flag selects the type directory and whether Cost is read. Results are added to out in
    // query order.
    void readEncumbrances(SqlStatement& rows, SqlStatement& points, int idObject, bool servitude,
                          QList<Encumbrance>& out) {
        const QHash<qint64, Contour> parts = vertices(points, idObject);
        // Holds the links of a row until the second pass, since the finished Encumbrance has no
        // place for the raw keys.
        struct Row {
            qint64 Id;
            Encumbrance E;
            QVariant Decision, People, Firm;
            int Kind;
        };
        QList<Row> list;
        rows.bind(0, idObject);
        rows.exec();
        while (rows.next()) {
            Row row;
            row.Id = rows.value(0).toLongLong();
            Encumbrance& e = row.E;
            e.Area = rows.number(1);
            e.Perimetr = rows.number(2);
            e.Type = key(rows.value(3));
            if (servitude) {
                // A servitude known to the directory is numbered by its key, so type 7 gives "7",
                // while a restriction takes the Number column of its directory. A type that is
                // null, not positive or unknown leaves TypeNumber unset.
                if (e.Type >= 1 && servitudeTypes.contains(e.Type))
                    e.TypeNumber = QString::number(e.Type);
            } else if (e.Type >= 1 && limitNumbers.contains(e.Type)) {
                e.TypeNumber = limitNumbers.value(e.Type);
            }
            e.DateFirst = dateValue(rows.value(4));
            e.DateLast = dateValue(rows.value(5));
            row.Decision = rows.value(6);
            e.RegDate = dateValue(rows.value(7));
            e.RegNumber = rows.value(8).toString();
            row.Kind = key(rows.value(9));
            row.People = rows.value(10);
            row.Firm = rows.value(11);
            if (servitude)
                e.Cost = rows.value(12);
            list.append(row);
        }
        // The look-ups run once the list is read: they reuse other statements.
        for (Row& row : list) {
            row.E.DecisionName = decisionText(row.Decision);
            row.E.Party = partyCode(row.Kind, row.People, row.Firm);
            row.E.Vertices = parts.value(row.Id);
            out.append(row.E);
        }
    }

    // Needs the object's key alone and can run before the holders are read. Each group of vertices
    // is fetched before its rows, so that a row can be matched with its contour by key.
    void readParts(ParcelRecord& r, int idObject) {
        readEncumbrances(*servitudes, *servPoints, idObject, true, r.Servitudes);
        readEncumbrances(*restrictions, *limPoints, idObject, false, r.Restrictions);

        const QHash<qint64, Contour> leaseParts = vertices(*leasePoints, idObject);
        // As with the encumbrances, the linked keys wait here until the lease rows have been read
        // to the end.
        struct LeaseRow {
            LeaseEntry E;
            int LeaserType;
            QVariant People, Firm, Decision;
        };
        QList<LeaseRow> leaseRows;
        leases->bind(0, idObject);
        leases->exec();
        while (leases->next()) {
            const SqlStatement& s = *leases;
            LeaseRow row;
            LeaseEntry& e = row.E;
            // The query joins each part to its lease, so a row that arrives here has one.
            e.LeaseFound = true;
            e.Vertices = leaseParts.value(s.value(0).toLongLong());
            e.PartArea = s.number(1);
            e.PartPerimetr = s.number(2);
            e.Kind = key(s.value(3));
            e.Area = s.number(4);
            e.AreaType = key(s.value(5));
            row.LeaserType = key(s.value(6));
            row.People = s.value(7);
            row.Firm = s.value(8);
            row.Decision = s.value(9);
            e.RegDate = dateValue(s.value(10));
            e.RegNumber = s.value(11).toString();
            e.SizePay = s.value(12);
            e.TypePay = key(s.value(13));
            leaseRows.append(row);
        }
        for (LeaseRow& row : leaseRows) {
            LeaseEntry& e = row.E;
            e.Lessee = partyCode(row.LeaserType, row.People, row.Firm);
            // The lessee is looked up through other statements, so decisionName still stands on
            // this row while its kind, date and number are taken. Without a decision these fields
            // keep their defaults and DecisionFound tells why.
            if (first(*decisionName, row.Decision)) {
                e.DecisionFound = true;
                const QVariant kind = decisionName->value(1);
                const auto names =
                    kind.isNull() ? decisionKinds.constEnd() : decisionKinds.constFind(kind.toInt());
                if (names != decisionKinds.constEnd())
                    e.DecisionKind = names->Small2;
                e.DecDate = dateValue(decisionName->value(2));
                e.DecNum = decisionName->value(3).toString();
            }
            r.Leases.append(e);
        }

        // No look-ups are needed for a mortgage, so its rows go straight into the record. The
        // cost, column 3, comes before the registration number, column 2, to suit the order of the
        // record's fields.
        mortgages->bind(0, idObject);
        mortgages->exec();
        while (mortgages->next())
            r.Mortgages.append({key(mortgages->value(0)), dateValue(mortgages->value(1)), mortgages->value(3),
                                mortgages->value(2).toString()});

        const QHash<qint64, Contour> landParts = vertices(*landPoints, idObject);
        lands->bind(0, idObject);
        lands->exec();
        while (lands->next()) {
            const SqlStatement& s = *lands;
            LandUse l;
            l.IKN = s.value(1).toString();
            const int kind = key(s.value(2));
            // The null test is needed because key turns a null into 0, which would otherwise match
            // a directory row whose key is 0.
            if (!s.value(2).isNull() && landKinds.contains(kind))
                l.KindNumber = landKinds.value(kind);
            l.Area = s.number(3);
            l.Perimetr = s.number(4);
            l.Vertices = landParts.value(s.value(0).toLongLong());
            r.LandUses.append(l);
        }
    }

    // Reads the newest technical document of one holder on the object. The header is optional:
    // pass a null pointer when the firm is not wanted, and expect it to stay untouched when there
    // is no document or its firm is not found.
    std::optional<TechDoc> readTechDoc(int idObject, int idUser, std::optional<HeaderSource>* header) {
        techDoc->bind(0, idObject).bind(1, idUser);
        techDoc->exec();
        if (!techDoc->next())
            return std::nullopt;
        const QVariant kind = techDoc->value(0), idFirm = techDoc->value(1), idPeople = techDoc->value(2);
        const QVariant regDate = dateValue(techDoc->value(3));
        TechDoc t;
        t.DocDate = dateValue(techDoc->value(4));
        if (!kind.isNull() && techKinds.contains(kind.toInt()))
            t.KindName = techKinds.value(kind.toInt());
        const std::optional<QString> firmText = firmName(idFirm);
        if (header && firmText)
            *header = HeaderSource{*firmText, regDate};
        const std::optional<QString> familyText = family(idPeople);
        // The developer is set only when both the firm and the person are found; a firm alone can
        // still give the header.
        if (firmText && familyText)
            t.Developer = std::pair{*firmText, *familyText};
        return t;
    }

    // The parcel's own row; false when there is none.
    bool readObject(ParcelRecord& r, int idObject) {
        // Must run before the other readers of a parcel: they use r.IKN, and its false result ends
        // the reading. Numbers go through number() and keys through key(), while CoordSystem and
        // CoordDefinition stay variants and so can still be null.
        if (!first(*object, idObject))
            return false;
        const SqlStatement& s = *object;
        r.IKN = s.value(0).toString();
        r.Area = s.number(1);
        r.AreaType = key(s.value(2));
        r.Perimetr = s.number(3);
        r.CoordSystem = s.value(4);
        r.CoordParam = s.value(5).toString();
        r.CoordHeight = key(s.value(6));
        r.CoordDefinition = s.value(7);
        const QVariant street = s.value(8);
        const auto it = street.isNull() ? streets.constEnd() : streets.constFind(street.toInt());
        if (it != streets.constEnd())
            r.StreetText = it->Text;
        r.NumHouse = s.value(9).toString();
        r.NumGrpHouse = s.value(10).toString();
        r.NumFlat = s.value(11).toString();
        r.CostTax = s.number(12);
        r.DateTax = dateValue(s.value(13));
        r.CostMarket = s.number(14);
        r.DateMarket = dateValue(s.value(15));
        r.Address = s.value(16).toString();
        return true;
    }

    // The contours with their points, each point with its vector marks.
    void readContours(ParcelRecord& r, int idObject) {
        // Opens a new contour whenever the polygon key changes: rows with keys 5, 5, 8 give two
        // contours, of two points and of one. This is right only because the query keeps the rows
        // of a polygon together.
        points->bind(0, idObject);
        points->exec();
        int polygon = 0;
        bool any = false;
        while (points->next()) {
            const int id = points->value(0).toInt();
            // The any flag opens the first contour whatever its key is; comparing with the initial
            // 0 alone would call last() on an empty list when the first polygon has key 0.
            if (!any || id != polygon)
                r.Contours.append(Contour());
            any = true;
            polygon = id;
            r.Contours.last().append(Point{points->value(1).toLongLong(),
                                           points->number(2),
                                           points->number(3),
                                           points->number(4),
                                           points->number(5),
                                           points->number(6),
                                           points->number(7),
                                           {}});
        }
        // Marks are gathered by point key first and handed out afterwards, so one query serves the
        // whole parcel. A point may have several, in the order of their Litera.
        QHash<qint64, QList<VectorMark>> marks;
        vectors->bind(0, idObject);
        vectors->exec();
        while (vectors->next()) {
            const SqlStatement& s = *vectors;
            marks[s.value(0).toLongLong()].append({s.value(1).toString(), s.number(2), s.value(3).toString(),
                                                   s.value(4).toString(), s.value(5).toString()});
        }
        if (!marks.isEmpty())
            for (Contour& c : r.Contours)
                for (Point& pt : c)
                    pt.Vectors = marks.value(pt.Id);
    }

    // The keys a holder row links, read with the holder.
    struct HolderKeys {
        // Kept apart from the Holder records as variants, so that a null link stays null and is
        // not mistaken for key 0. Entry i belongs to r.Holders[i].
        int Id;
        QVariant Owner, People, Firm, Decision, Category, Uses;
    };

    // Adds one Holder and one HolderKeys per row, which keeps the two lists in step as long as
    // r.Holders was empty before. The links are followed later, in completeHolders.
    QList<HolderKeys> readHolders(ParcelRecord& r, int idObject) {
        QList<HolderKeys> rows;
        holders->bind(0, idObject);
        holders->exec();
        while (holders->next()) {
            const SqlStatement& s = *holders;
            Holder h;
            h.Type = key(s.value(1));
            h.DateLast = dateValue(s.value(2));
            h.NameUser = s.value(3).toString();
            h.Part = s.value(4).toString();
            h.TypeOwner = key(s.value(5));
            rows.append({s.value(0).toInt(), s.value(5), s.value(6), s.value(7), s.value(8), s.value(9),
                         s.value(10)});
            r.Holders.append(h);
        }
        return rows;
    }

    // The place of the holder the export starts from: startUser's row, the
    // first row when startUser is 0; -1 when there is none.
    static qsizetype startOf(const QList<HolderKeys>& rows, int startUser) {
        // A startUser that is not among the holders gives -1 and does not fall back to the first
        // row. With holders 11, 12 and 13, a startUser of 0 gives 0, 13 gives 2 and 99 gives -1.
        qsizetype start = rows.isEmpty() ? -1 : 0;
        if (startUser != 0) {
            start = -1;
            for (qsizetype i = 0; i < rows.size(); ++i)
                if (rows[i].Id == startUser)
                    start = i;
        }
        return start;
    }

    // The decision a holder holds by, and its person's key in person.
    std::optional<Decision> readDecision(const QVariant& idDecision, QVariant& person) {
        // The person argument is set only when a decision is found, and it receives the key, not
        // the name; the caller decides whether to look the family up.
        if (!first(*decision, idDecision))
            return std::nullopt;
        const SqlStatement& s = *decision;
        Decision dec;
        const QVariant kind = s.value(1);
        const auto names = kind.isNull() ? decisionKinds.constEnd() : decisionKinds.constFind(kind.toInt());
        if (names != decisionKinds.constEnd()) {
            dec.KindFound = true;
            dec.NameSmall1 = names->Small1;
            dec.NameSmall2 = names->Small2;
        }
        dec.DecDate = dateValue(s.value(2));
        dec.DecNum = s.value(3).toString();
        dec.BlankNum = s.value(4).toString();
        person = s.value(0);
        return dec;
    }

    // Each holder completed from what its row links: the kind of owner, the
    // person or firm, the use and its purposes, the category and the
    // decision; the family of the start holder's decision person.
    void completeHolders(ParcelRecord& r, const QList<HolderKeys>& rows, qsizetype start) {
        // An optional around a variant: empty means the start holder has no decision, while a null
        // variant inside means a decision that names no person. Both end with an empty family.
        std::optional<QVariant> startDecisionPerson;
        for (qsizetype i = 0; i < rows.size(); ++i) {
            Holder& h = r.Holders[i];
            const HolderKeys& row = rows[i];
            const auto owner = row.Owner.isNull() ? owners.constEnd() : owners.constFind(row.Owner.toInt());
            if (owner != owners.constEnd()) {
                h.OwnerFound = true;
                h.OwnerNumber = owner->Number;
                h.OwnerIsEntity = owner->Entity;
            }
            // The parcel's IKN goes along as the fallback for the party's place. Person and firm
            // are read independently, so a holder row that links both gets both.
            h.Person = readPerson(row.People, r.IKN);
            h.Firm = readFirm(row.Firm, r.IKN);
            const auto uses =
                row.Uses.isNull() ? usesNames.constEnd() : usesNames.constFind(row.Uses.toInt());
            if (uses != usesNames.constEnd()) {
                h.UsesFound = true;
                h.UsesName = uses.value();
                // Purposes that are not in the directory are left out, so this list may be shorter
                // than the list of links, or empty even when the use was found.
                for (int purpose : usesPurposes.value(row.Uses.toInt()))
                    if (purposeNumbers.contains(purpose))
                        h.PurposeNumbers.append(purposeNumbers.value(purpose));
            }
            if (key(row.Category) > 0 && categories.contains(key(row.Category)))
                h.CategoryNumber = categories.value(key(row.Category));
            QVariant person;
            if (std::optional<Decision> dec = readDecision(row.Decision, person)) {
                // When start is -1 no index matches, and the family of the decision's person stays
                // empty.
                if (i == start)
                    startDecisionPerson = person;
                h.Grounds = *dec;
            }
        }
        if (startDecisionPerson)
            r.GroundsPersonFamily = family(*startDecisionPerson).value_or(QString());
    }

    // The registration card, its firm and its state act.
    void readCard(ParcelRecord& r, int idObject) {
        // Without a card nothing is set, neither RegCard nor CardFirm nor the land head's family,
        // even if the object has a holder.
        if (!first(*card, idObject))
            return;
        const SqlStatement& s = *card;
        const QVariant idFirm = s.value(0), regDate = dateValue(s.value(1)), idAct = s.value(4),
                       idLegal = s.value(5);
        Card c;
        c.RegNumber = s.value(2).toString();
        c.Note = s.value(3).toString();
        if (!idLegal.isNull() && legal.contains(idLegal.toInt())) {
            c.LegalNumber = legal.value(idLegal.toInt()).first;
            c.LegalGroupe = legal.value(idLegal.toInt()).second;
        }
        // The card's firm goes to the record's CardFirm with the card's registration date, and
        // only when the firm row exists; the card itself is kept either way.
        if (const std::optional<QString> name = firmName(idFirm))
            r.CardFirm = HeaderSource{*name, regDate};
        // The act is found through the card, so a card with a null ID_Gosakt leaves GosAkt unset
        // and the land head's family empty.
        if (first(*act, idAct)) {
            const SqlStatement& a = *act;
            const QVariant landHead = a.value(0);
            c.GosAkt = Card::Act{a.value(1).toString(), a.value(2).toString(), a.value(3).toString(),
                                 dateValue(a.value(4))};
            r.LandHeadFamily = family(landHead).value_or(QString());
        }
        r.RegCard = c;
    }

    // The privileges of the last holder.
    void readPrivileges(ParcelRecord& r, const QList<HolderKeys>& rows) {
        // The last holder is used whichever holder was chosen as the start. The values are passed
        // in the order of the record's fields, which is not that of the columns: the two keys, the
        // three dates, then the number and the part.
        if (rows.isEmpty())
            return;
        privileges->bind(0, rows.last().Id);
        privileges->exec();
        while (privileges->next()) {
            const SqlStatement& s = *privileges;
            r.Privileges.append({key(s.value(0)), key(s.value(3)), dateValue(s.value(1)),
                                 dateValue(s.value(5)), dateValue(s.value(6)), s.value(2).toString(),
                                 s.value(4).toString()});
        }
    }

    // The technical documents of the start holder (with its firm) and of
    // the last holder.
    void readTechDocs(ParcelRecord& r, int idObject, const QList<HolderKeys>& rows, qsizetype start) {
        // With three holders and start 0 two documents are read, for the first and the last
        // holder; with start 2 they are the same holder, so the one result serves both. Only the
        // start holder's document supplies StartTechDocFirm.
        if (start >= 0) {
            std::optional<HeaderSource> header;
            const std::optional<TechDoc> startDoc = readTechDoc(idObject, rows[start].Id, &header);
            r.StartTechDocFirm = header;
            r.LastTechDoc =
                start == rows.size() - 1 ? startDoc : readTechDoc(idObject, rows.last().Id, nullptr);
        } else if (!rows.isEmpty()) {
            r.LastTechDoc = readTechDoc(idObject, rows.last().Id, nullptr);
        }
    }
};

// Runs all directory queries and prepares every statement up front, so building a reader is costly
// and one reader should serve many parcels. The connection must already be open.
ParcelReader::ParcelReader(DbConnection& connection) : d(std::make_unique<Private>(connection)) {
    d->loadDirectories();
    d->prepareStatements();
}

// Defined here, where Private is complete, because unique_ptr needs the full type to delete it.
ParcelReader::~ParcelReader() = default;

// An unknown idObject gives a record with its default values, not an error. A startUser of 0
// starts from the first holder. Calls on one reader share its statements, so they must not
// overlap.
ParcelRecord ParcelReader::Read(int idObject, int startUser) {
    ParcelRecord r;
    Private& p = *d;
    if (!p.readObject(r, idObject))
        return r;
    // Needs the IKN that readObject has just set, as does completeHolders below.
    r.TerritoryText = p.territory.AddressText(r.IKN);
    p.readContours(r, idObject);
    p.readParts(r, idObject);
    // The rows must be kept until the end: completeHolders, readPrivileges and readTechDocs take
    // the holders' keys from them, and start is an index into them.
    const QList<Private::HolderKeys> rows = p.readHolders(r, idObject);
    const qsizetype start = Private::startOf(rows, startUser);
    p.completeHolders(r, rows, start);
    p.readCard(r, idObject);
    p.readPrivileges(r, rows);
    p.readTechDocs(r, idObject, rows, start);
    return r;
}

} // namespace In4
