/*
 * Reads parcels from the register in chunks and writes them as text lines in one of eight layouts,
 * chosen by a variant number from 0 to 7. PartsOf turns the variant into the parts to read;
 * ParcelSource loads the directories for them once, when it is built, and then fills ParcelRecords
 * chunk by chunk. Lines formats one record, and WriteSteps encodes the lines, drives the gauges
 * and commits the file after the last step. Export joins these together. Inside a chunk the order
 * matters: the parcel rows come first because they fill the street and farm keys, and the linked
 * rows are gathered before the holders that copy from them.
 */
#include "exchange/exports/TextExports.h"

#include "common/GreedGauges.h"
#include "common/VlmFunctionsText.h"
#include "exchange/KeyStatements.h"
#include "exchange/OutputSet.h"
#include "exchange/gis/ShapeExport.h"
#include "exchange/in4/In4Source.h"
#include "platform/VlmError.h"
#include "platform/dataset/DatasetFormat.h"
#include "platform/sql/DbConnection.h"
#include "platform/sql/SqlDialect.h"
#include "platform/sql/SqlStatement.h"
#include "platform/system/CodePage.h"

#include <QHash>
#include <QSet>

#include <cmath>
#include <functional>
#include <map>

namespace TextExports {
namespace {
// Null becomes 0, so 0 stands for "no key" wherever a plain int is kept. Places that must tell a
// null from a stored 0 test the QVariant itself.
int key(const QVariant& v) {
    return v.isNull() ? 0 : v.toInt();
}
// Keeps null apart from a stored 0, which matters for heights and areas that are replaced by a
// default only when they are missing.
std::optional<double> optional(const QVariant& v) {
    if (v.isNull())
        return std::nullopt;
    return v.toDouble();
}
// The text a field shows without a display format.
QString shown(const QVariant& v) {
    if (!v.isValid() || v.isNull())
        return QString();
    // Numbers go through DatasetFormat so that they look the same as elsewhere, and booleans are
    // spelled out because QVariant's own text would be "true" and "false" in lower case.
    switch (v.metaType().id()) {
    case QMetaType::Double:
    case QMetaType::Float:
        return DatasetFormat::floatToText(v.toDouble());
    case QMetaType::Bool:
        return v.toBool() ? QStringLiteral("True") : QStringLiteral("False");
    default:
        return v.toString();
    }
}
QString dateShown(const QVariant& v) {
    if (v.isNull())
        return QString();
    const QDateTime d = SqlDialect::dateFromDb(v);
    // A value that cannot be read as a date is not lost: its raw text is shown instead.
    return d.isValid() ? DatasetFormat::dateTimeToText(d) : shown(v);
}
// Null gives an invalid QDate, which the holder tests below take as a holding without an end.
QDate dateOf(const QVariant& v) {
    return v.isNull() ? QDate() : SqlDialect::dateFromDb(v).date();
}
// Only the first comma changes: "1,5" becomes "1.5", while any later comma stays. A text without a
// comma is returned as it came.
QString firstCommaToPoint(QString text) {
    const qsizetype comma = text.indexOf(QLatin1Char(','));
    if (comma >= 0)
        text[comma] = QLatin1Char('.');
    return text;
}
// Removes the ordinary blanks that a display format may put between groups of digits: "5 400.25"
// becomes "5400.25".
QString noBlanks(QString text) {
    return text.remove(QLatin1Char(' '));
}

struct Farm {
    double AgroRil = 0, CostRil = 0, AgroPas = 0, CostPas = 0, AgroSad = 0, CostSad = 0, AgroSin = 0,
           CostSin = 0;
    // The eight value columns of the Ksp select in their order, as pairs: Agro at an even index
    // and its Cost right after it. The pairs start at 0 for Ril, 2 for Pas, 4 for Sad and 6 for
    // Sin, and chunk() relies on that layout.
    QVariant Values[8];
};
struct PersonRow {
    QString Family, Address, Taxcode, Citizenship, PasSerial, PasNumber;
    // Stays a QVariant so that a null document type is not taken for key 0 in the look-up of the
    // short name.
    QVariant ID_TypeDoc;
};
struct FirmRow {
    QString Name_Who, Address, Code, Citizenship, NumDoc;
    QVariant ID_TypeDoc;
};
struct DecisionRow {
    QString Name, Date, Num;
    QVariant Organ;
};
struct ActRow {
    QString Blank, RegNumber, RegSubNum, DateTake, DateReg;
    // Keys, not texts: resolveAct looks them up among the legal names and the firms when a holder
    // is filled.
    QVariant Legal, DecFirm;
};
struct DocRow {
    QVariant Firm, People;
    QString DocDate, PayDate, PayNumber, PaySum;
};
// The rows the holders of a chunk link to, by key or by pair of keys.
struct HolderLinks {
    QHash<int, PersonRow> people;
    // Besides the holders' own firms this holds the firms of technical documents and those named
    // by the acts' Dec_Firm, since resolveTechDoc and resolveAct look them up here too.
    QHash<int, FirmRow> firms;
    QHash<int, DecisionRow> decisions;
    QHash<std::pair<int, int>, QString> workers;                   // (ID_Firm, ID_People) -> family
    QHash<std::pair<int, int>, ActRow> acts;                       // (ID_Object, ID_User)
    QHash<std::pair<int, int>, DocRow> docs;                       // (ID_Object, ID_User)
    QHash<std::pair<int, int>, std::pair<QString, QString>> certs; // (ID_Object, ID_People) -> number, date
};
} // namespace

// Directories are loaded once and live as long as the source, while streetKeys and farmIds belong
// to the chunk being read. Their content is only right for the keys of the latest call of chunk().
struct ParcelSource::Private {
    QSqlDatabase db;
    // A reference into the connection, so the connection's dialect has to outlive the source.
    const SqlDialect& dialect;
    QList<int> keys;
    Parts parts;
    QDate today;
    int next = 0;

    In4::TerritoryIndex territory;
    // ID_TypeOwner -> true for a legal entity, false for a person; resolveParty chooses between
    // the firm and the person by it.
    QHash<int, bool> ownerKinds;
    QHash<int, QString> legalNames, landNames, kspNames, rightNames, userNames, docShort, decShort,
        streetTypes, usesNames;
    QHash<int, QVariant> kspFirms;
    QHash<int, Farm> farms;
    QHash<int, QList<int>> usesPurposes; // ID_Uses -> ID_TypeUses
    // ID_TypeUses -> number and name of the purpose.
    QHash<int, std::pair<QString, QString>> purposes;
    // Built from db and dialect, so it has to stay declared after both: members are initialised in
    // the order of their declaration, not in that of the constructor's list.
    Exchange::KeyStatements statements;

    Private(DbConnection& c, QList<int> k, Parts p, const QDate& t)
        : db(c.database()), dialect(c.dialect()), keys(std::move(k)), parts(p), today(t),
          statements(db, dialect) {}

    void all(const char* sql, const std::function<void(const Exchange::KeyRows&)>& row) {
        statements.All(sql, row);
    }
    template <typename T> static void keep(QHash<int, T>& hash, const QVariant& k, const T& value) {
        Exchange::KeepFirst(hash, k, value);
    }
    // Gives nullopt for a null key and for a key without a row, but an empty string for a row
    // whose name is empty. Callers put their substitute text only in the place of nullopt.
    static std::optional<QString> found(const QHash<int, QString>& hash, const QVariant& k) {
        if (k.isNull())
            return std::nullopt;
        const auto it = hash.constFind(k.toInt());
        return it == hash.constEnd() ? std::nullopt : std::optional<QString>(*it);
    }

    // Runs once, from the constructor. What it reads follows the parts: contours or plans alone
    // need no directory at all, soils need the land names and farm values, and holders need
    // everything below the early return, the territory index included.
    void loadDirectories() {
        auto names = [&](const char* sql, QHash<int, QString>& into) {
            all(sql, [&](const Exchange::KeyRows& s) { keep(into, s.value(0), s.value(1).toString()); });
        };
        if (parts.Soils) {
            names("Select {ID_TypeLand}, {Name} From {TypeLand} Order By {ID_TypeLand}", landNames);
            all("Select {ID_Ksp}, {AgroRil}, {CostRil}, {AgroPas}, {CostPas}, {AgroSad}, {CostSad}, "
                "{AgroSin}, {CostSin} From {Ksp} Order By {ID_Ksp}",
                [&](const Exchange::KeyRows& s) {
                    Farm f;
                    // Column 0 is the key, so value i sits in column i + 1: i = 4 reads column 5,
                    // AgroSad.
                    for (int i = 0; i < 8; ++i)
                        f.Values[i] = s.value(i + 1);
                    keep(farms, s.value(0), f);
                });
        }
        if (!parts.Holders)
            return;
        // The soils branch has already filled landNames when both parts are asked for; this avoids
        // a second read of the same table.
        if (!parts.Soils)
            names("Select {ID_TypeLand}, {Name} From {TypeLand} Order By {ID_TypeLand}", landNames);
        // The column is read as a flag: a nonzero number marks a legal entity, while zero or null
        // marks a person.
        all("Select {ID_TypeOwner}, {ID_TypeUser} From {TypeOwner} Order By {ID_TypeOwner}",
            [&](const Exchange::KeyRows& s) { keep(ownerKinds, s.value(0), s.value(1).toBool()); });
        names("Select {ID_TypeLegal}, {Name} From {TypeLegal} Order By {ID_TypeLegal}", legalNames);
        names("Select {ID_TypeRight}, {Name} From {TypeRight} Order By {ID_TypeRight}", rightNames);
        names("Select {ID_TypeUser}, {Name} From {TypeUser} Order By {ID_TypeUser}", userNames);
        names("Select {ID_TypeDoc}, {NameSmall1} From {TypeDoc} Order By {ID_TypeDoc}", docShort);
        names("Select {ID_TypeDec}, {NameSmall1} From {TypeDec} Order By {ID_TypeDec}", decShort);
        names("Select {ID_TypeStreet}, {Name} From {TypeStreet} Order By {ID_TypeStreet}", streetTypes);
        names("Select {ID_Uses}, {Name} From {Uses} Order By {ID_Uses}", usesNames);
        // One use can have several purposes, so they are collected in a list. The second sort key
        // fixes their order, which is the order they later have in a holder's Purposes. Rows with
        // either key missing are dropped.
        all("Select {ID_Uses}, {ID_TypeUses} From {UsesLnk} Order By {ID_Uses}, {ID_TypeUses}",
            [&](const Exchange::KeyRows& s) {
                if (!s.value(0).isNull() && !s.value(1).isNull())
                    usesPurposes[s.value(0).toInt()].append(s.value(1).toInt());
            });
        all("Select {ID_TypeUses}, {Number}, {Name} From {TypeUses} Order By {ID_TypeUses}",
            [&](const Exchange::KeyRows& s) {
                keep(purposes, s.value(0), std::pair{s.value(1).toString(), s.value(2).toString()});
            });
        // The left join keeps a farm whose firm is missing; its name is then empty.
        all("Select K.{ID_Ksp}, F.{Name_Who} From {Ksp} K Left Join {Firm} F On F.{ID_Firm} = K.{ID_Firm} "
            "Order By K.{ID_Ksp}",
            [&](const Exchange::KeyRows& s) { keep(kspNames, s.value(0), s.value(1).toString()); });
        // Locate in chunk() needs this index, which is why chunk() calls it only when Holders was
        // asked for.
        territory.Load(db, dialect);
    }

    // The %1 in sql marks the place of the key list. The result is a reference, not a copy, and
    // each reader here walks its rows to the end before it runs the next statement.
    Exchange::KeyRows& listed(const QString& sql, const QList<int>& chunk) {
        return statements.Run(sql, chunk);
    }

    // Expects eight neighbouring columns from "from" on: X, Y, Z, Number, Name, Litera, LenLine,
    // DCut. The three vertex selects list them in this order from column 2, so a change in one of
    // them has to be made in all, or here as well.
    static Vertex vertexOf(const Exchange::KeyRows& s, int from) {
        Vertex v;
        v.X = s.number(from);
        v.Y = s.number(from + 1);
        v.Z = optional(s.value(from + 2));
        v.Number = s.number(from + 3);
        v.Name = s.value(from + 4).toString();
        v.Litera = s.value(from + 5).toString();
        v.LenLine = optional(s.value(from + 6));
        v.DCut = optional(s.value(from + 7));
        return v;
    }

    // Builds the contours from one joined row per vertex, which works only because the rows arrive
    // sorted by parcel and polygon, with the vertices of a polygon next to each other.
    void readContours(const QList<int>& ids, const std::function<ParcelRecord*(const QVariant&)>& parcel) {
        Exchange::KeyRows& s =
            listed(QStringLiteral(
                       "Select G.{ID_Object}, G.{ID_Polygon}, P.{X}, P.{Y}, P.{Z}, P.{Number}, P.{Name}, "
                       "P.{Litera}, P.{LenLine}, P.{DCut}, P.{ID_Point} From {Polygon} G "
                       "Left Join {Point} P On P.{ID_Polygon} = G.{ID_Polygon} Where G.{ID_Object} In (%1) "
                       "Order By G.{ID_Object}, G.{ID_Layer}, G.{Number}, G.{ID_Polygon}, "
                       "P.{SortNumber}, P.{ID_Point}"),
                   ids);
        int polygon = 0;
        while (s.next()) {
            ParcelRecord* p = parcel(s.value(0));
            // No record of the chunk has this key, so the row has nowhere to go.
            if (!p)
                continue;
            // A new contour starts when the polygon key changes: rows with polygons 7, 7, 9 give
            // two contours, with two vertices and one. The test for an empty list makes sure that
            // a parcel's first row opens a contour whatever key the previous parcel ended with, so
            // last() below has an element.
            if (p->Contours.isEmpty() || s.value(1).toInt() != polygon)
                p->Contours.append(Contour{shown(s.value(1)), {}});
            polygon = s.value(1).toInt();
            // The left join returns one row with null vertex columns for a polygon without
            // vertices. The contour is kept, but no false vertex at 0, 0 is added to it.
            if (!s.value(10).isNull())
                p->Contours.last().Points.append(vertexOf(s, 2));
        }
    }

    // Works like readContours. The soil's own columns come after the vertex columns, at 11 to 15,
    // so that vertexOf can start at column 2 here too.
    void readSoils(const QList<int>& ids, const std::function<ParcelRecord*(const QVariant&)>& parcel) {
        Exchange::KeyRows& s = listed(
            QStringLiteral("Select G.{ID_Object}, G.{ID_Ground}, P.{X}, P.{Y}, P.{Z}, P.{Number}, P.{Name}, "
                           "P.{Litera}, P.{LenLine}, P.{DCut}, P.{ID_Point}, G.{ID_TypeLand}, G.{Agro}, "
                           "G.{Kof}, G.{Cost}, G.{Area} From {Ground} G "
                           "Left Join {GroundPoint} P On P.{ID_Ground} = G.{ID_Ground} "
                           "Where G.{ID_Object} In (%1) "
                           "Order By G.{ID_Object}, G.{Name}, G.{ID_Ground}, P.{SortNumber}, P.{ID_Point}"),
            ids);
        int ground = 0;
        while (s.next()) {
            ParcelRecord* p = parcel(s.value(0));
            if (!p)
                continue;
            // The soil's own values repeat on each of its vertex rows, so they are taken from the
            // first row alone.
            if (p->Soils.isEmpty() || s.value(1).toInt() != ground) {
                SoilContour g;
                g.Key = shown(s.value(1));
                g.ID_TypeLand = key(s.value(11));
                // Stays nullopt for an unknown land type; Lines then writes a blank in its place.
                g.LandName = found(landNames, s.value(11));
                g.Agro = shown(s.value(12));
                g.Kof = shown(s.value(13));
                g.Cost = shown(s.value(14));
                g.Area = optional(s.value(15));
                p->Soils.append(g);
            }
            ground = s.value(1).toInt();
            if (!s.value(10).isNull())
                p->Soils.last().Points.append(vertexOf(s, 2));
        }
    }

    // The same grouping for the Land rows, with their own columns at 11 to 14. Sorting by name
    // comes first, so the contours appear by name and the key only separates equal names.
    void readPlans(const QList<int>& ids, const std::function<ParcelRecord*(const QVariant&)>& parcel) {
        Exchange::KeyRows& s = listed(
            QStringLiteral("Select L.{ID_Object}, L.{ID_Land}, P.{X}, P.{Y}, P.{Z}, P.{Number}, P.{Name}, "
                           "P.{Litera}, P.{LenLine}, P.{DCut}, P.{ID_Point}, L.{Name}, L.{Text}, L.{Floors}, "
                           "L.{RatableValue} From {Land} L "
                           "Left Join {LandPoint} P On P.{ID_Land} = L.{ID_Land} Where L.{ID_Object} In (%1) "
                           "Order By L.{ID_Object}, L.{Name}, L.{ID_Land}, P.{SortNumber}, P.{ID_Point}"),
            ids);
        int land = 0;
        while (s.next()) {
            ParcelRecord* p = parcel(s.value(0));
            if (!p)
                continue;
            if (p->Plans.isEmpty() || s.value(1).toInt() != land) {
                PlanContour c;
                c.Key = shown(s.value(1));
                c.Name = s.value(11).toString();
                // Text, floors and value are kept as display texts, because Lines only passes them
                // through NumberText and does not calculate with them.
                c.Text = shown(s.value(12));
                c.Floors = shown(s.value(13));
                c.RatableValue = shown(s.value(14));
                p->Plans.append(c);
            }
            land = s.value(1).toInt();
            if (!s.value(10).isNull())
                p->Plans.last().Points.append(vertexOf(s, 2));
        }
    }

    // Rows by key: the first row of each key.
    template <typename T>
    QHash<int, T> byKey(const QString& sql, const QList<int>& ids,
                        const std::function<T(const Exchange::KeyRows&)>& make) {
        // A row with a null key is skipped, and make runs only for the row that is kept. Which row
        // that is depends on the Order By of the statement.
        QHash<int, T> out;
        Exchange::KeyRows& s = listed(sql, ids);
        while (s.next())
            if (!s.value(0).isNull() && !out.contains(s.value(0).toInt()))
                out.insert(s.value(0).toInt(), make(s));
        return out;
    }
    // Rows by a pair of keys: the first row of each pair.
    static std::pair<int, int> pairOf(const Exchange::KeyRows& s) {
        // A null half becomes 0. A holder with a null ID_User also gets 0, so both sides of the
        // look-up agree.
        return {key(s.value(0)), key(s.value(1))};
    }

    // The people, legal entities and decisions the chunk's holders and
    // technical documents name, each by its key.
    void readParties(const QList<int>& ids, HolderLinks& links) {
        links.people = byKey<PersonRow>(
            QStringLiteral("Select {ID_People}, {Family}, {Address}, {Taxcode}, {Citizenship}, {Pas_Serial}, "
                           "{Pas_Number}, {ID_TypeDoc} From {People} Where {ID_People} In "
                           "(Select {ID_People} From {UserRec} Where {ID_Object} In (%1) Union "
                           "Select T.{ID_People} From {TechDoc} T Join {TechDocLnk} L On L.{ID_TechDoc} = "
                           "T.{ID_TechDoc} Where L.{ID_Object} In (%1)) Order By {ID_People}"),
            ids, [](const Exchange::KeyRows& s) {
                // The values are positional: column 0 is the key used by byKey, and the rest must
                // follow the order of the fields in PersonRow.
                return PersonRow{s.value(1).toString(),
                                 s.value(2).toString(),
                                 s.value(3).toString(),
                                 shown(s.value(4)),
                                 shown(s.value(5)),
                                 shown(s.value(6)),
                                 s.value(7)};
            });
        links.firms = byKey<FirmRow>(
            QStringLiteral("Select {ID_Firm}, {Name_Who}, {Address}, {ID_Code}, {Citizenship}, {Num_Doc}, "
                           "{ID_TypeDoc} From {Firm} Where {ID_Firm} In "
                           "(Select {ID_Firm} From {UserRec} Where {ID_Object} In (%1) Union "
                           "Select T.{ID_Firm} From {TechDoc} T Join {TechDocLnk} L On L.{ID_TechDoc} = "
                           "T.{ID_TechDoc} Where L.{ID_Object} In (%1) Union "
                           "Select G.{Dec_Firm} From {GosAkt} G Join {GosaktLnk} L On L.{ID_Gosakt} = "
                           "G.{ID_Gosakt} Where L.{ID_Object} In (%1)) Order By {ID_Firm}"),
            ids, [](const Exchange::KeyRows& s) {
                return FirmRow{s.value(1).toString(), s.value(2).toString(), shown(s.value(3)),
                               shown(s.value(4)),     shown(s.value(5)),     s.value(6)};
            });
        // Decisions are reached only through the holder rows; the technical documents and acts add
        // none.
        links.decisions = byKey<DecisionRow>(
            QStringLiteral(
                "Select {ID_Decision}, {Name}, {Dec_Date}, {Dec_Num}, {ID_Typeorgan} From {Decision} "
                "Where {ID_Decision} In (Select {ID_Decision} From {UserRec} Where {ID_Object} In "
                "(%1)) Order By {ID_Decision}"),
            ids, [](const Exchange::KeyRows& s) {
                return DecisionRow{shown(s.value(1)), dateShown(s.value(2)), shown(s.value(3)), s.value(4)};
            });
    }

    // The workers of the surveying firms, and the newest act, technical
    // document and certificate of each parcel and holder: the first row of
    // each pair of keys.
    void readDocuments(const QList<int>& ids, HolderLinks& links) {
        {
            // Sorted by ID_Working, so of several entries for the same firm and person the one
            // with the lowest key gives the family name.
            Exchange::KeyRows& s =
                listed(QStringLiteral(
                           "Select W.{ID_Firm}, W.{ID_People}, P.{Family} From {Working} W Join {People} P "
                           "On P.{ID_People} = W.{ID_People} Where W.{ID_Firm} In (Select T.{ID_Firm} From "
                           "{TechDoc} T Join {TechDocLnk} L On L.{ID_TechDoc} = T.{ID_TechDoc} Where "
                           "L.{ID_Object} In (%1)) Order By W.{ID_Working}"),
                       ids);
            while (s.next())
                if (!links.workers.contains(pairOf(s)))
                    links.workers.insert(pairOf(s), s.value(2).toString());
        }
        {
            // The descending key puts the act with the highest ID_Gosakt first in each pair, and
            // the contains test below then ignores the older ones. Without Desc the oldest act
            // would win.
            Exchange::KeyRows& s = listed(
                QStringLiteral(
                    "Select L.{ID_Object}, L.{ID_User}, G.{Blank_Num}, G.{Reg_Number}, G.{Reg_SubNum}, "
                    "G.{Date_Take}, G.{Date_Reg}, G.{ID_TypeLegal}, G.{Dec_Firm} From {GosAkt} G "
                    "Join {GosaktLnk} L On G.{ID_Gosakt} = L.{ID_Gosakt} Where L.{ID_Object} In (%1) "
                    "Order By L.{ID_Object}, L.{ID_User}, G.{ID_Gosakt} Desc"),
                ids);
            while (s.next())
                if (!links.acts.contains(pairOf(s)))
                    links.acts.insert(pairOf(s), ActRow{shown(s.value(2)), shown(s.value(3)),
                                                        shown(s.value(4)), dateShown(s.value(5)),
                                                        dateShown(s.value(6)), s.value(7), s.value(8)});
        }
        {
            Exchange::KeyRows& s =
                listed(QStringLiteral(
                           "Select L.{ID_Object}, L.{ID_User}, T.{ID_Firm}, T.{ID_People}, T.{Doc_Date}, "
                           "T.{Pay_Date}, T.{Pay_Number}, T.{Pay_Sum} From {TechDoc} T Join {TechDocLnk} L "
                           "On T.{ID_TechDoc} = L.{ID_TechDoc} Where L.{ID_Object} In (%1) "
                           "Order By L.{ID_Object}, L.{ID_User}, T.{ID_TechDoc} Desc"),
                       ids);
            while (s.next())
                if (!links.docs.contains(pairOf(s)))
                    links.docs.insert(pairOf(s),
                                      DocRow{s.value(2), s.value(3), dateShown(s.value(4)),
                                             dateShown(s.value(5)), shown(s.value(6)), shown(s.value(7))});
        }
        // Certificates are keyed by person, not by ID_User as acts and technical documents are, so
        // the look-up in readHolderRows uses the person's key.
        Exchange::KeyRows& s =
            listed(QStringLiteral("Select U.{ID_Object}, U.{ID_People}, C.{Cert_Num}, C.{Cert_Date} From "
                                  "{Certificat} C Join {CertUser} U On C.{ID_Certificat} = U.{ID_Certificat} "
                                  "Where U.{ID_Object} In (%1) "
                                  "Order By U.{ID_Object}, U.{ID_People}, C.{ID_Certificat} Desc"),
                   ids);
        // A null person is left out, because pairOf would otherwise file the certificate under
        // person 0.
        while (s.next())
            if (!s.value(1).isNull() && !links.certs.contains(pairOf(s)))
                links.certs.insert(pairOf(s), {s.value(2).toString(), dateShown(s.value(3))});
    }

    // The newest registration card of each parcel.
    void readRegCards(const QList<int>& ids, const std::function<ParcelRecord*(const QVariant&)>& parcel) {
        Exchange::KeyRows& s =
            listed(QStringLiteral("Select L.{ID_Object}, R.{C_Number}, R.{ID_TypeRight}, R.{ID_TypeUser}, "
                                  "R.{Card_Note}, R.{Date_Fill}, R.{Date_Edit}, R.{Date_Input}, R.{Reg_Date} "
                                  "From {RegCard} R Join {RegCardLnk} L On R.{ID_RegCard} = L.{ID_RegCard} "
                                  "Where L.{ID_Object} In (%1) Order By L.{ID_Object}, R.{ID_RegCard} Desc"),
                   ids);
        while (s.next()) {
            ParcelRecord* p = parcel(s.value(0));
            // Rows come with the highest ID_RegCard first, so Found, set by the first row, also
            // keeps older cards from overwriting it.
            if (!p || p->RegCard.Found)
                continue;
            Card& c = p->RegCard;
            c.Found = true;
            c.Number = shown(s.value(1));
            // Right and user names stay nullopt when unknown, which lets the two cadastral layouts
            // put their own substitute there.
            c.RightName = found(rightNames, s.value(2));
            c.UserName = found(userNames, s.value(3));
            c.Note = shown(s.value(4));
            c.DateFill = dateShown(s.value(5));
            c.DateEdit = dateShown(s.value(6));
            c.DateInput = dateShown(s.value(7));
            c.RegDate = dateShown(s.value(8));
        }
    }

    // The street of each parcel; a parcel whose street is not found keeps
    // no house, group of houses or flat.
    void readStreets(const QList<int>& ids, QVector<ParcelRecord>& out) {
        Exchange::KeyRows& s = listed(
            QStringLiteral("Select S.{ID_Street}, S.{NameStreet}, S.{ID_TypeStreet} From {Street} S Where "
                           "S.{ID_Street} In (Select {ID_Street} From {Object} Where {ID_Object} In (%1)) "
                           "Order By S.{ID_Street}"),
            ids);
        QHash<int, std::pair<QString, QVariant>> streets;
        while (s.next())
            if (!streets.contains(s.value(0).toInt()))
                streets.insert(s.value(0).toInt(), {s.value(1).toString(), s.value(2)});
        // Uses streetKeys, which chunk() has filled from the parcel rows just before; a parcel
        // without a street key is looked up under -1.
        for (ParcelRecord& p : out) {
            const auto it = streets.constFind(streetKeys.value(p.ID_Object, -1));
            p.StreetFound = it != streets.constEnd();
            if (!p.StreetFound) {
                p.House.clear(), p.GrpHouse.clear(), p.Flat.clear();
                continue;
            }
            p.StreetName = it->first;
            // The street's name is stored as read, but its type is trimmed; an unknown type gives
            // an empty text and does not count as a missing street.
            p.StreetType = found(streetTypes, it->second).value_or(QString()).trimmed();
        }
    }

    // The person or legal entity by the holder type's flag.
    void resolveParty(Holder& h, const QVariant& typeOwner, const QVariant& person, const QVariant& firm,
                      const HolderLinks& links) const {
        // The null test is separate because key() has already turned a null type into 0, which
        // could be a real key of the directory. The caller has to set ID_TypeOwner before this
        // call.
        if (typeOwner.isNull() || !ownerKinds.contains(h.ID_TypeOwner))
            return;
        Party& party = h.Person;
        party.IsFirm = ownerKinds.value(h.ID_TypeOwner);
        // The flag decides alone: a holder of the legal entity kind whose firm is not found stays
        // unresolved, even if a person is linked. IsFirm is set by then, but Resolved stays false
        // and the layouts use their substitutes.
        if (party.IsFirm && !firm.isNull() && links.firms.contains(firm.toInt())) {
            const FirmRow& f = links.firms[firm.toInt()];
            party.Resolved = true;
            party.Address = f.Address;
            party.Code = f.Code;
            // For a legal entity the Family field carries the firm's name, so the layouts can
            // write one field for both kinds.
            party.Family = f.Name_Who;
            party.Citizenship = f.Citizenship;
            party.NumDoc = f.NumDoc;
            party.DocShort = found(docShort, f.ID_TypeDoc);
        } else if (!party.IsFirm && !person.isNull() && links.people.contains(person.toInt())) {
            const PersonRow& r = links.people[person.toInt()];
            party.Resolved = true;
            party.Address = r.Address;
            party.Code = r.Taxcode;
            party.Family = r.Family;
            party.Citizenship = r.Citizenship;
            party.PasSerial = r.PasSerial;
            party.PasNumber = r.PasNumber;
            party.DocShort = found(docShort, r.ID_TypeDoc);
        }
    }

    void resolveDecision(Holder& h, const QVariant& decision, const HolderLinks& links) const {
        if (decision.isNull() || !links.decisions.contains(decision.toInt()))
            return;
        const DecisionRow& r = links.decisions[decision.toInt()];
        h.DecisionFound = true;
        h.DecisionName = r.Name;
        h.DecDate = r.Date;
        h.DecNum = r.Num;
        h.DecisionCode = found(decShort, r.Organ);
    }

    // Copies the act found under parcel and holder. The legal name and the authority are looked up
    // separately and stay unset when their key is null or unknown, while ActFound is true all the
    // same.
    void resolveAct(Holder& h, const std::pair<int, int>& link, const HolderLinks& links) const {
        const auto act = links.acts.constFind(link);
        if (act == links.acts.constEnd())
            return;
        h.ActFound = true;
        h.BlankNum = act->Blank;
        h.RegNumber = act->RegNumber;
        h.RegSubNum = act->RegSubNum;
        h.DateTake = act->DateTake;
        h.DateReg = act->DateReg;
        h.LegalName = found(legalNames, act->Legal);
        if (!act->DecFirm.isNull() && links.firms.contains(act->DecFirm.toInt()))
            h.ActAuthority = links.firms[act->DecFirm.toInt()].Name_Who;
    }

    // The technical document: its dates and payment, the firm that made it
    // and the surveyor ("NoName" when none is known).
    static void resolveTechDoc(Holder& h, const std::pair<int, int>& link, const HolderLinks& links) {
        // The surveyor is refined step by step: first this text, then the name of the document's
        // firm, then the family name of the document's person if that person is entered as a
        // worker of that firm. Each early return leaves the last value reached.
        h.Surveyor = QStringLiteral("NoName");
        const auto doc = links.docs.constFind(link);
        if (doc == links.docs.constEnd())
            return;
        h.TechDocFound = true;
        h.DocDate = doc->DocDate;
        h.PayDate = doc->PayDate;
        h.PayNumber = doc->PayNumber;
        h.PaySum = doc->PaySum;
        // The dates and the payment are already copied, so a document without a known firm still
        // gives these; only Operator and Executor stay unset.
        if (doc->Firm.isNull() || !links.firms.contains(doc->Firm.toInt()))
            return;
        h.Operator = links.firms[doc->Firm.toInt()].Name_Who;
        h.Surveyor = *h.Operator;
        // The executor is the person named by the document, whether or not that person is listed
        // among the firm's workers. Only the surveyor below depends on the workers.
        if (!doc->People.isNull() && links.people.contains(doc->People.toInt()))
            h.Executor = links.people[doc->People.toInt()].Family;
        const auto worker = links.workers.constFind({doc->Firm.toInt(), key(doc->People)});
        // The null test is needed because key() made a missing person 0, and a worker row could be
        // stored under 0 too.
        if (!doc->People.isNull() && worker != links.workers.constEnd())
            h.Surveyor = *worker;
    }

    // Purposes are collected only when the use itself is known, and purpose keys without a
    // directory row are passed over.
    void resolveUses(Holder& h, const QVariant& uses) const {
        h.UsesName = found(usesNames, uses);
        if (h.UsesName)
            for (int purpose : usesPurposes.value(uses.toInt()))
                if (purposes.contains(purpose))
                    h.Purposes.append(purposes.value(purpose));
    }

    // The holder rows of the chunk in their order, each with what it links.
    void readHolderRows(const QList<int>& ids, const std::function<ParcelRecord*(const QVariant&)>& parcel,
                        const HolderLinks& links) {
        // Sorted by first date within a parcel. CurrentHolder takes the first holder that fits, so
        // this order decides which of several current holders is chosen.
        Exchange::KeyRows& s = listed(
            QStringLiteral("Select {ID_Object}, {ID_User}, {ID_Type}, {NameUser}, {Part}, {DateFirst}, "
                           "{DateLast}, {ID_TypeOwner}, {ID_People}, {ID_Firm}, {ID_Decision}, {ID_Uses} "
                           "From {UserRec} Where {ID_Object} In (%1) "
                           "Order By {ID_Object}, {DateFirst}, {ID_User}"),
            ids);
        while (s.next()) {
            ParcelRecord* p = parcel(s.value(0));
            if (!p)
                continue;
            Holder h;
            h.ID_User = key(s.value(1));
            h.ID_Type = key(s.value(2));
            h.NameUser = s.value(3).toString();
            h.Part = s.value(4).toString();
            h.DateFirst = dateShown(s.value(5));
            h.DateLast = dateShown(s.value(6));
            // The same column as DateLast, but as a date: the text is for output, and this one is
            // compared with today.
            h.LastDate = dateOf(s.value(6));
            h.ID_TypeOwner = key(s.value(7));
            const QVariant person = s.value(8);
            resolveParty(h, s.value(7), person, s.value(9), links);
            resolveDecision(h, s.value(10), links);
            // Acts and technical documents belong to this pair of parcel and holder row, so
            // ID_User must be set before the pair is made.
            const std::pair<int, int> link{p->ID_Object, h.ID_User};
            resolveAct(h, link, links);
            resolveTechDoc(h, link, links);
            // Depends only on the person key of the row and not on the outcome of resolveParty, so
            // an unresolved party can still have a certificate.
            if (!person.isNull())
                if (const auto cert = links.certs.constFind({p->ID_Object, person.toInt()});
                    cert != links.certs.constEnd()) {
                    h.CertFound = true;
                    h.CertNum = cert->first;
                    h.CertDate = cert->second;
                }
            resolveUses(h, s.value(11));
            p->Holders.append(h);
        }
    }

    // The order is binding: parties and documents fill links first, because readHolderRows copies
    // from it. The current holder is chosen last, as Current is an index into the finished list of
    // holders.
    void readHolders(const QList<int>& ids, QVector<ParcelRecord>& out,
                     const std::function<ParcelRecord*(const QVariant&)>& parcel) {
        HolderLinks links;
        readParties(ids, links);
        readDocuments(ids, links);
        readRegCards(ids, parcel);
        readStreets(ids, out);
        readHolderRows(ids, parcel, links);
        for (ParcelRecord& p : out)
            p.Current = CurrentHolder(p.Holders, today);
    }

    QHash<int, int> streetKeys; // ID_Object -> ID_Street of the chunk

    // Reads the records of one group of keys and returns them in the order of ids. Keys without a
    // row are left out and a repeated key gives one record, so the result can be shorter than ids.
    QVector<ParcelRecord> chunk(const QList<int>& ids) {
        QHash<int, int> at;
        QVector<ParcelRecord> out;
        out.reserve(ids.size());
        // Street keys of the previous chunk must not remain; farmIds needs no clearing, as it is
        // replaced as a whole.
        streetKeys.clear();
        {
            Exchange::KeyRows& s =
                listed(QStringLiteral(
                           "Select {ID_Object}, {IKN}, {Address}, {Area}, {Area_BTI}, {ID_KSP}, {CostTax}, "
                           "{DateTax}, {Note}, {ID_Street}, {Num_House}, {Num_Grphouse}, {Num_Flat}, "
                           "{Area_Round}, {Area_Type}, {Perimetr} From {Object} Where {ID_Object} In (%1)"),
                       ids);
            // The select has no Order By, so the rows are first collected here by key and put in
            // order afterwards.
            QHash<int, ParcelRecord> read;
            QHash<int, int> farmOf;
            while (s.next()) {
                ParcelRecord p;
                p.ID_Object = s.value(0).toInt();
                p.IKN = s.value(1).toString();
                p.Address = s.value(2).toString();
                // Area and perimeter are kept twice: as numbers for calculation and as display
                // texts, which some layouts write as they are.
                p.Area = s.number(3);
                p.AreaText = shown(s.value(3));
                p.AreaBtiText = shown(s.value(4));
                farmOf.insert(p.ID_Object, key(s.value(5)));
                p.CostTax = shown(s.value(6));
                p.DateTax = dateShown(s.value(7));
                p.Note = s.value(8).toString();
                // A null street leaves no entry, and readStreets then reports the street as not
                // found.
                if (!s.value(9).isNull())
                    streetKeys.insert(p.ID_Object, s.value(9).toInt());
                p.House = s.value(10).toString().trimmed();
                p.GrpHouse = s.value(11).toString().trimmed();
                p.Flat = s.value(12).toString().trimmed();
                p.Area_Round = key(s.value(13));
                p.Area_Type = key(s.value(14));
                p.Perimetr = s.number(15);
                p.PerimetrText = shown(s.value(15));
                if (parts.Holders) {
                    const In4::Territory t = territory.Locate(p.IKN);
                    p.Region = t.Region;
                    p.Advice = t.Advice;
                    p.Place = t.Place;
                    // The farm's name comes with the council, as the territory look-up gives it.
                    const int ksp = key(s.value(5));
                    if (!t.Advice.isEmpty() && ksp > 0)
                        p.KspName = kspNames.value(ksp);
                }
                read.insert(p.ID_Object, p);
            }
            // Brings the records into the order of the keys. For ids 5, 3, 9 with no row for 3,
            // out holds 5 and 9 and "at" maps 5 to 0 and 9 to 1. The contains test on "at" drops
            // the second of two equal keys, whose record has already been taken.
            for (int id : ids)
                if (read.contains(id) && !at.contains(id)) {
                    at.insert(id, int(out.size()));
                    out.append(read.take(id));
                }
            if (parts.Soils)
                farmIds = farmOf;
        }
        // Points into out, so out must not grow or be reordered while the readers below use it.
        // Nothing is appended to it from here on.
        const auto parcel = [&](const QVariant& id) -> ParcelRecord* {
            const auto it = at.constFind(key(id));
            return it == at.constEnd() ? nullptr : &out[*it];
        };
        if (parts.Contours)
            readContours(ids, parcel);
        if (parts.Soils) {
            readSoils(ids, parcel);
            for (ParcelRecord& p : out) {
                // A parcel without a farm has 0 here; unless the directory has a farm 0, its soils
                // keep FarmFound false and are written with "0" for both farm values.
                const int ksp = farmIds.value(p.ID_Object);
                const auto farm = farms.constFind(ksp);
                if (farm == farms.constEnd())
                    continue;
                for (SoilContour& g : p.Soils) {
                    g.FarmFound = true;
                    // Picks the pair of farm values that belongs to the land type. Type 13 gives
                    // column 2, so AgroPas and, at 3, CostPas; type 10 gives AgroSad and CostSad,
                    // type 14 AgroSin and CostSin, and any other type falls back to AgroRil and
                    // CostRil.
                    const int column = g.ID_TypeLand == 10   ? 4
                                       : g.ID_TypeLand == 13 ? 2
                                       : g.ID_TypeLand == 14 ? 6
                                                             : 0;
                    g.FarmAgro = shown(farm->Values[column]);
                    g.FarmCost = shown(farm->Values[column + 1]);
                }
            }
        }
        if (parts.Plans)
            readPlans(ids, parcel);
        if (parts.Holders)
            readHolders(ids, out, parcel);
        return out;
    }
    // ID_Object -> ID_Ksp of the chunk, 0 when null; filled only when soils are read.
    QHash<int, int> farmIds;
};

// Reads the directories at once, so building a source already runs statements on the connection.
// The parts cannot be changed afterwards.
ParcelSource::ParcelSource(DbConnection& connection, QList<int> keys, Parts parts, const QDate& today)
    : d(std::make_unique<Private>(connection, std::move(keys), parts, today)) {
    d->loadDirectories();
}

// Defined here, where Private is complete: the unique_ptr cannot delete a type that is only
// declared.
ParcelSource::~ParcelSource() = default;

// The number of keys asked for, repeated and unknown ones included, so it can exceed the number of
// records delivered. Callers use it as the number of gauge steps.
int ParcelSource::Count() const {
    return int(d->keys.size());
}

// Returns the next records, fewer than the keys they were read for when some are not found. The
// position is kept in d->next, so the source can be walked only once.
QVector<ParcelRecord> ParcelSource::NextChunk() {
    return Exchange::NextRecords<QVector<ParcelRecord>>(
        d->keys, d->next, ChunkSize, [this](const QList<int>& ids) { return d->chunk(ids); });
}

// Takes the first holder whose ID_Type is not 1 and whose holding has no end or ends today or
// later. If none fits, the last holder is taken, and an empty list gives -1, so callers have to
// allow for "no holder".
int CurrentHolder(const QVector<Holder>& holders, const QDate& today) {
    for (qsizetype i = 0; i < holders.size(); ++i)
        if (holders[i].ID_Type != 1 && (!holders[i].LastDate.isValid() || holders[i].LastDate >= today))
            return int(i);
    return int(holders.size()) - 1;
}

std::pair<QString, QString> CoordTexts(double x, double y, const Options& options) {
    QString tx, ty;
    // Shift 1 writes the coordinates as they are; 0 does so only while both are below 500000; any
    // other value takes 1000000 off. Both coordinates are always treated alike, so one large value
    // is enough to move the pair.
    if (options.Shift == 1 || (options.Shift == 0 && x < 500000 && y < 500000)) {
        tx = DatasetFormat::formatFloat(x, options.CoordFormat);
        ty = DatasetFormat::formatFloat(y, options.CoordFormat);
    } else {
        const auto shifted = [](double v) {
            // Rounds to whole hundredths before the division, so that no longer tail of decimals
            // gets into the text: 1234567.891 gives 23456789 hundredths, which is 234567.89. The
            // subtraction is done in long double to lose as little as possible.
            const long double hundredths = std::nearbyint((static_cast<long double>(v) - 1000000) * 100);
            return DatasetFormat::floatToText(hundredths / 100);
        };
        tx = shifted(x);
        ty = shifted(y);
    }
    // Brings both forms to at least two decimals with a point: "234567" becomes "234567.00",
    // "234567,5" becomes "234567.50", and "1 234,567" becomes "1234.567". Longer fractions are not
    // cut.
    const auto finish = [](QString t) {
        if (t.contains(QLatin1Char(',')))
            t = firstCommaToPoint(t);
        else if (!t.contains(QLatin1Char('.')))
            t += QStringLiteral(".00");
        const qsizetype point = t.indexOf(QLatin1Char('.'));
        if (point >= 0 && t.size() - point - 1 == 1)
            t += QLatin1Char('0');
        return noBlanks(t);
    };
    return {finish(tx), finish(ty)};
}

QString HeightText(const std::optional<double>& z) {
    const QString shownZ = z ? DatasetFormat::formatFloat(*z, QStringLiteral("0.000")) : QString();
    // Counts on a decimal comma from the format: "12,500" becomes "12.500". A text without a
    // comma, such as the empty one of a missing height, is written as "0.00".
    if (!shownZ.contains(QLatin1Char(',')))
        return QStringLiteral("0.00");
    return noBlanks(firstCommaToPoint(shownZ));
}

// For fields that must hold a number: a blank text becomes "0", and a decimal comma becomes a
// point.
QString NumberText(const QString& text) {
    const QString t = firstCommaToPoint(text).trimmed();
    return t.isEmpty() ? QStringLiteral("0") : t;
}

// A blank text becomes a single space, so that the field is never empty between its separators.
QString PlainText(const QString& text) {
    const QString t = text.trimmed();
    return t.isEmpty() ? QStringLiteral(" ") : t;
}

// Always returns four parts, since the cadastral layouts count on four columns.
// "1234567890:01:002:0034" gives "1234567890", "01", "002" and "0034"; a number without a colon
// gives four empty texts.
QStringList CadastralParts(const QString& ikn) {
    QStringList out(4);
    const qsizetype colon = ikn.indexOf(QLatin1Char(':'));
    if (ikn.trimmed().isEmpty() || colon < 0)
        return out;
    out[0] = ikn.left(colon);
    const QString rest = ikn.mid(colon + 1);
    // The parts after the colon are cut at fixed positions, not at their colons. Ten characters
    // are the least that reach into the third of them; with a shorter rest only the first part is
    // filled.
    if (rest.size() >= 10) {
        out[1] = rest.mid(0, 2);
        out[2] = rest.mid(3, 3);
        out[3] = rest.mid(7, 4);
    }
    return out;
}

QString HectaresText(double area, int areaRound, const Options& options) {
    double hectares = area / 10000;
    QString text;
    // A nonzero setting below 5 first rounds the hectares by it and then writes them with 4 as the
    // decimals; 0 or a setting from 5 up skips that rounding and passes 5. An area of 12345 enters
    // as 1.2345 hectares either way.
    if (areaRound != 0 && areaRound < 5) {
        hectares = VlmFunctions::RoundDecimals(areaRound, hectares);
        text = Precision::RoundByPrecisionText(hectares, Precision::AnyDecimals, 4, options.Precision);
    } else {
        text = Precision::RoundByPrecisionText(hectares, Precision::AnyDecimals, 5, options.Precision);
    }
    return firstCommaToPoint(text);
}

// Lists the purposes of all holders of the parcel whose holding has not ended, not those of idUser
// alone. idUser only has to be among the holders; otherwise the text is empty.
QString UsesTypeOfUser(const ParcelRecord& parcel, int idUser, const QDate& today) {
    const bool holds = std::any_of(parcel.Holders.begin(), parcel.Holders.end(),
                                   [&](const Holder& h) { return h.ID_User == idUser; });
    if (!holds)
        return QString();
    QStringList entries;
    QSet<QString> codes;
    for (const Holder& h : parcel.Holders) {
        // A holding that ends today counts as ended here, while CurrentHolder still accepts it.
        if (h.LastDate.isValid() && h.LastDate <= today)
            continue;
        for (const auto& [number, name] : h.Purposes) {
            // Each purpose number appears once, even when several holders share it, and the first
            // name met is the one written. Numbers 01 and 02 come out as "01 name, 02 name".
            if (codes.contains(number))
                continue;
            codes.insert(number);
            entries << number + QLatin1Char(' ') + name;
        }
    }
    return entries.join(QStringLiteral(", "));
}

// Only variants 5 and 7 have a header; for the others the empty text tells Export to write none.
// The 47 names of variant 5 stand in the order of cadastralFields, so a field added or moved there
// needs the same change here.
QString Header(int variant) {
    if (variant == 5)
        return QStringLiteral(
            "Station\tCardS\tCardN\tDocument\tVlasnist\tFace\tUserName\tUserCountry\tIdn\t"
            "PasportCode\tPasportNumber\tUserAddres\tpath\tkuatu\tzone\tkvartal\tdilyanka\t"
            "streetType\tstreetName\tHome\tKorpus\tFlat\tAddress\tArea\tDecisionCode\tCCV\t"
            "DecisionDate\tDecisionNumber\tOrgZem\tAktNumber\tBookNumber\tBookNumberIn\t"
            "BookDate\tRegDate\tOrgVlada\tSertNumber\tSertDate\tDopInfo\tDateInput\tDateSver\t"
            "DateComeback\tDateReestr\tOperator\tExecutor\tPayDocDate\tPayDocNum\tPayDocSum");
    if (variant == 7)
        return QStringLiteral("Адреса\tП.І.Б.\tПлоща\tЧастка\tОцінка\tПлоща бонітетів\tНомер сертифікату\t"
                              "Адреса проживання\tСерія\t№ картки\t№ госакту\tКількість точок");
    return QString();
}

// Asks only for what Lines writes. Variants 0 and 7 need contours, soils and holders, 1 and 4
// contours and holders, 2 soils alone, 3 plans alone, 5 and 6 holders alone. Any other number
// reads just the parcel rows.
Parts PartsOf(int variant) {
    Parts p;
    p.Contours = variant == 0 || variant == 1 || variant == 4 || variant == 7;
    p.Soils = variant == 0 || variant == 2 || variant == 7;
    p.Plans = variant == 3;
    p.Holders = variant >= 0 && variant <= 7 && variant != 2 && variant != 3;
    return p;
}

namespace {
// Fields 1 to 47 of the cadastral information of a holder (null: none).
QStringList cadastralFields(const ParcelRecord& p, const Holder* h, bool perVertex, const Options& o) {
    // Gives the substitute for a missing value: the first text for the tab-separated variant 5,
    // the second for the vertex lines of variant 4, where most such fields hold a blank.
    const auto missing = [&](const char* five, const char* four) {
        return QString::fromUtf8(perVertex ? four : five);
    };
    QStringList f;
    f << shown(p.ID_Object);
    f << (p.RegCard.Found ? p.RegCard.Number : missing("  ", " "));
    // This column has no source in the record and always holds the substitute.
    f << missing("", " ");
    const bool act = h && h->ActFound;
    f << (act && h->LegalName ? *h->LegalName : missing("", " "));
    f << (p.RegCard.RightName ? *p.RegCard.RightName : missing("", " "));
    f << (p.RegCard.UserName ? *p.RegCard.UserName : missing("", " "));
    f << (h ? h->NameUser : QString());
    const Party* party = h && h->Person.Resolved ? &h->Person : nullptr;
    if (party) {
        f << party->Citizenship << party->Code;
        // Without a short name of the document type, a letter shows whether the holder is a legal
        // entity or a person.
        f << (party->DocShort ? *party->DocShort : QString::fromUtf8(party->IsFirm ? "С" : "В"));
        // A person's number is made of serial and number, with a blank between them only in the
        // vertex lines: "AB 123" there, "AB123" in variant 5.
        f << (party->IsFirm
                  ? party->NumDoc
                  : party->PasSerial + (perVertex ? QStringLiteral(" ") : QString()) + party->PasNumber);
        f << party->Address;
    } else {
        // Five substitutes for the five fields of a resolved party. Here and in the pairs of
        // branches below both sides must add the same number of fields, or all later columns would
        // move against the header.
        f << missing("", "804") << missing("", " ") << missing("", " ") << QString() << QString();
    }
    f << (h ? h->Part : QString());
    f << CadastralParts(p.IKN);
    if (p.StreetFound)
        f << p.StreetType << p.StreetName << p.House << p.GrpHouse << p.Flat;
    else
        f << QString() << QString() << QString() << QString() << QString();
    f << p.Address;
    f << HectaresText(p.Area, p.Area_Round, o);
    const bool decision = h && h->DecisionFound;
    // Also written when there is no decision at all, so this column is never filled with an empty
    // substitute.
    f << (decision && h->DecisionCode ? *h->DecisionCode : QStringLiteral("Р"));
    f << (h ? UsesTypeOfUser(p, h->ID_User, o.Today) : QString());
    if (decision)
        f << h->DecDate << h->DecNum << h->DecisionName;
    else
        f << QString() << QString() << QString();
    if (act)
        f << h->BlankNum.trimmed() << h->RegNumber.trimmed() << h->RegSubNum.trimmed() << h->DateTake
          << h->DateReg << h->ActAuthority.value_or(QString());
    else
        f << QString() << QString() << QString() << QString() << QString() << QString();
    if (h && h->CertFound)
        f << h->CertNum << h->CertDate;
    else
        f << QString() << QString();
    const Card& c = p.RegCard;
    if (c.Found)
        f << c.Note << c.DateFill << c.DateEdit << c.DateInput << c.RegDate;
    else
        f << QString() << QString() << QString() << QString() << QString();
    const bool doc = h && h->TechDocFound;
    // The executor is written only together with the operator, while the payment below needs just
    // the document.
    if (doc && h->Operator)
        f << *h->Operator << h->Executor;
    else
        f << QString() << QString();
    if (doc)
        f << h->PayDate << h->PayNumber << h->PaySum;
    else
        f << QString() << QString() << QString();
    return f;
}

// The substitute covers both a missing holder and one whose party was not resolved; the layouts
// pass a blank or an empty text for it.
QString partyAddress(const Holder* h, const QString& unresolved) {
    return h && h->Person.Resolved ? h->Person.Address : unresolved;
}

// Every vertex of the contours, a line each.
template <typename C>
void eachVertex(const QVector<C>& contours, const std::function<void(const C&, const Vertex&)>& line) {
    // A contour without vertices gives no line, so a parcel with only such contours does not
    // appear in the vertex layouts.
    for (const C& c : contours)
        for (const Vertex& v : c.Points)
            line(c, v);
}

// Puts the separator after the last field too, unlike join: "a" and "b" with " #" give "a #b #".
QString followed(const QStringList& fields, const QString& after) {
    QString out;
    for (const QString& f : fields)
        out += f + after;
    return out;
}
} // namespace

// Chooses the layout. Variants 0, 1 and 4 write a line per contour vertex, 2 per soil vertex, 3
// per plan vertex, 5 and 7 a line per holder, and 6 one line per parcel. Another number gives no
// lines.
QStringList Lines(const ParcelRecord& p, int variant, const Options& o) {
    QStringList out;
    // Null when the parcel has no holder, so each use below tests it first.
    const Holder* h = p.CurrentHolder();
    const QString end = QStringLiteral(" # ") + QStringLiteral(" ") + QStringLiteral(" #");
    // The four leading fields of the vertex layouts: contour key, X, Y and height.
    const auto point = [&](const QString& key, const Vertex& v) {
        const auto [x, y] = CoordTexts(v.X, v.Y, o);
        return QStringList{key, x, y, HeightText(v.Z)};
    };
    switch (variant) {
    case 0: {
        // The parcel's fields are the same for all its vertices, so they are put together once and
        // added to each point.
        QStringList f;
        f << p.Address << ShapeExport::Purpose(p.Address) << (h ? h->Surveyor : QStringLiteral("NoName"))
          << (h ? h->NameUser : QString()) << firstCommaToPoint(p.AreaText) << p.Region
          << (h && h->DecisionFound ? h->DecisionName : QStringLiteral(" ")) << p.KspName
          << (h && h->ActFound && h->LegalName ? *h->LegalName : QStringLiteral(" ")) << p.IKN
          << partyAddress(h, QStringLiteral(" "))
          << (!p.Soils.isEmpty() && p.Soils.first().LandName ? *p.Soils.first().LandName
                                                             : QStringLiteral(" "))
          << QStringLiteral(" ");
        eachVertex<Contour>(p.Contours, [&](const Contour& c, const Vertex& v) {
            out << (point(c.Key, v) + f).join(QStringLiteral(" # ")) + end;
        });
        break;
    }
    case 1: {
        QStringList f;
        f << p.IKN << QStringLiteral("колективна власність") << NumberText(p.AreaBtiText)
          << NumberText(p.AreaText) << p.Region << p.Advice << p.Place << p.Address << QStringLiteral(" ")
          << p.CostTax << p.DateTax << QStringLiteral("0") << (h ? h->NameUser : QString());
        // The act's blank number and the holder's part become "0" when they are blank or missing,
        // while most other texts of this layout may stay empty.
        const QString blank = h && h->ActFound ? h->BlankNum.trimmed() : QString();
        const QString part = h ? h->Part.trimmed() : QString();
        f << (blank.isEmpty() ? QStringLiteral("0") : blank)
          << (h && h->ActFound && h->LegalName ? *h->LegalName : QStringLiteral(" "))
          << (part.isEmpty() ? QStringLiteral("0") : part) << (h ? h->DateFirst : QString())
          << (h ? h->DateLast : QString()) << (h ? h->DateFirst : QString()) << p.Note.trimmed();
        eachVertex<Contour>(p.Contours, [&](const Contour& c, const Vertex& v) {
            out << followed(point(c.Key, v) + f, QStringLiteral(" #"));
        });
        break;
    }
    case 2:
        eachVertex<SoilContour>(p.Soils, [&](const SoilContour& g, const Vertex& v) {
            QStringList f = point(g.Key, v);
            f << PlainText(shown(p.ID_Object)) << PlainText(p.Address)
              << g.LandName.value_or(QStringLiteral(" ")) << NumberText(g.Agro) << NumberText(g.Kof)
              << NumberText(g.Cost) << p.DateTax << p.IKN
              << (g.FarmFound ? NumberText(g.FarmAgro) : QStringLiteral("0"))
              << (g.FarmFound ? NumberText(g.FarmCost) : QStringLiteral("0"));
            out << followed(f, QStringLiteral(" #")) + QStringLiteral(" # ");
        });
        break;
    case 3:
        eachVertex<PlanContour>(p.Plans, [&](const PlanContour& c, const Vertex& v) {
            QStringList f = point(c.Key, v);
            const QString name = c.Name.trimmed();
            f << PlainText(shown(p.ID_Object)) << PlainText(p.Address)
              << (name.isEmpty() ? QStringLiteral("0") : name) << NumberText(c.Text) << NumberText(c.Floors)
              << NumberText(c.RatableValue) << p.DateTax << p.IKN << QStringLiteral("0")
              << QStringLiteral("0");
            out << followed(f, QStringLiteral(" #")) + QStringLiteral(" # ");
        });
        break;
    case 4: {
        QStringList f = cadastralFields(p, h, true, o);
        // Index 22 goes first. Removing index 0 before it would move "Address" to 21, and the
        // wrong field would be dropped here.
        f.removeAt(22); // "Address"
        f.removeAt(0);  // "Station"
        eachVertex<Contour>(p.Contours, [&](const Contour& c, const Vertex& v) {
            out << (point(c.Key, v) + f).join(QStringLiteral(" # ")) + end;
        });
        break;
    }
    case 5:
        // A line for each holder of type 0 and for each other one whose holding is open or ends
        // today or later. Unlike CurrentHolder, this lets an open holding of type 1 through and
        // has no fallback, so a parcel may give no line.
        for (const Holder& row : p.Holders)
            if (row.ID_Type == 0 || !row.LastDate.isValid() || row.LastDate >= o.Today)
                out << cadastralFields(p, &row, false, o).join(QLatin1Char('\t')) + QStringLiteral("\t\t");
        break;
    case 6: {
        // Decided by the owner type's number and not by the directory's flag, so it works for an
        // unresolved party too. A parcel without a holder counts as a person, and the same answer
        // sets the code fields below.
        const bool person = !h || h->ID_TypeOwner <= 3;
        const Party* party = h && h->Person.Resolved ? &h->Person : nullptr;
        QStringList f;
        f << (person ? QStringLiteral("2") : QStringLiteral("1")) << QStringLiteral("3")
          << (party ? party->Code : QString())
          << (party ? party->Family
              : h   ? h->NameUser
                    : QString())
          << (party ? party->Address : QString()) << p.IKN << p.Address
          << (person ? QStringLiteral("06б") : QStringLiteral("06а"))
          << Precision::RoundByPrecisionText(p.Area / 10000, Precision::ParcelHectares, 0, o.Precision)
          << (h ? h->UsesName.value_or(QString()) : QString())
          << (h && h->TechDocFound ? h->DocDate : QString());
        if (h && h->DecisionFound)
            f << h->DecDate << h->DecNum << h->DecisionName;
        else
            f << QString() << QString() << QString();
        // Written even when there is no holder, with empty fields, so this layout gives exactly
        // one line for each parcel.
        out << f.join(QLatin1Char('\t')) + QLatin1Char('\t');
        break;
    }
    case 7: {
        // Soils without an area add nothing to the sum.
        double soils = 0;
        for (const SoilContour& g : p.Soils)
            soils += g.Area.value_or(0);
        const QString soilText =
            Precision::RoundByPrecisionText(soils, Precision::AnyDecimals, 2, o.Precision);
        // One less than the vertices of the first contour: 5 vertices give 4. Without a contour
        // the value is -1, the same as for a contour without vertices.
        const int points = p.Contours.isEmpty() ? -1 : int(p.Contours.first().Points.size()) - 1;
        // Past holders are included, as no date is tested here; a parcel without holders gives no
        // line.
        for (const Holder& row : p.Holders) {
            const QString part = row.Part.trimmed();
            QStringList f;
            f << p.Address << row.NameUser << p.AreaText << (part.isEmpty() ? QStringLiteral("ціле") : part)
              << p.CostTax << soilText << (row.CertFound ? row.CertNum : QString())
              << partyAddress(&row, QString()) << (p.RegCard.Found ? p.RegCard.Number : QString())
              << QString() << (row.ActFound ? row.BlankNum : QString()) << QString::number(points);
            out << f.join(QLatin1Char('\t')) + QLatin1Char('\t');
        }
        break;
    }
    default:
        break;
    }
    return out;
}

// Writes head, the lines of each step and tail to path, and returns the number of lines written,
// head and tail included, or -1 after a stop. The step function fills the list it is given and may
// leave it empty.
int WriteSteps(const QString& path, int steps, GreedGauges& gauges,
               const std::function<void(int, QStringList&)>& step, const QStringList& head,
               const QStringList& tail) {
    OutputSet out;
    QFile& file = out.Add(path);
    int written = 0;
    // Lines are encoded as Windows-1251 and end with CR LF, the last one too. The count rises only
    // after the write has returned.
    const auto write = [&](const QStringList& lines) {
        QByteArray bytes;
        for (const QString& line : lines)
            bytes += CodePage::toCp1251(line) + "\r\n";
        OutputSet::Write(file, bytes, path);
        written += int(lines.size());
    };
    write(head);
    {
        gauges.Show();
        gauges.SetMax(steps);
        // Closes the gauges on each way out of this block, be it the end of the loop, a stop or an
        // exception from a step or a write.
        struct Closer {
            GreedGauges& g;
            ~Closer() { g.Close(); }
        } closer{gauges};
        QStringList lines;
        for (int i = 0; i < steps; ++i) {
            // Asked before each step, and once more after the loop to catch a stop that came
            // during the last step.
            if (gauges.Stopped())
                return -1;
            // The list is reused, so the lines of the previous step have to go, or a step that
            // adds none would write them again.
            lines.clear();
            step(i, lines);
            write(lines);
            gauges.Step();
        }
        if (gauges.Stopped())
            return -1;
    }
    write(tail);
    // Reached only when every step has run; a stop or an exception leaves the function before it,
    // and the output is not committed.
    out.Commit();
    return written;
}

Result Export(DbConnection& connection, const QList<int>& keys, int variant, const QString& path,
              const Options& options, GreedGauges& gauges) {
    Result result;
    // Built before WriteSteps is called, so the directories are read before the gauges appear and
    // before the output is added.
    ParcelSource source(connection, keys, PartsOf(variant), options.Today);
    QVector<ParcelRecord> chunk;
    qsizetype at = 0;
    const QString header = Header(variant);
    const int lines = WriteSteps(
        path, source.Count(), gauges,
        [&](int, QStringList& out) {
            // Both are 0 at the start, so the first step already reads. Later a new chunk is
            // fetched once the current one is used up, which can come earlier than its number of
            // keys when some had no record.
            if (at == chunk.size()) {
                chunk = source.NextChunk();
                at = 0;
            }
            // Keys no longer in the register leave the last steps empty.
            if (at < chunk.size()) {
                out = Lines(chunk[at++], variant, options);
                // Counts the records found, even those whose layout gives no line, so it may be
                // lower than the number of steps.
                ++result.Parcels;
            }
        },
        header.isEmpty() ? QStringList() : QStringList{header});
    result.Stopped = lines < 0;
    // After a stop the line count is 0, while Parcels still tells how many records had been
    // handled.
    result.Lines = std::max(0, lines);
    return result;
}

} // namespace TextExports
