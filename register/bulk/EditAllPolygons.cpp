#include "register/bulk/EditAllPolygons.h"

#include "common/GreedGauges.h"
#include "common/VlmFunctionsText.h"
#include "common/VlmFunctionsWords.h"
#include "data/Data1.h"
#include "platform/VlmError.h"
#include "platform/dataset/Dataset.h"
#include "platform/dataset/DatasetField.h"
#include "platform/dialogs/Prompt.h"
#include "platform/sql/DbConnection.h"
#include "platform/sql/SqlRun.h"
#include "platform/sql/Transaction.h"
#include "register/MainRoutines.h"
#include "register/bulk/BulkSaves.h"
#include "register/bulk/SelectConditionWalk.h"
#include "register/finding/ParcelMarks.h"

#include <QHash>
#include <QSqlQuery>

namespace EditAllPolygons {
namespace {

QString S(const char* s) {
    return QString::fromUtf8(s);
}

DatasetField& F(Dataset& ds, const char* name) {
    return ds.fieldByName(QString::fromLatin1(name));
}

// A marked parcel of the list: its key and its position there.
struct Target {
    int parcel = 0;
    int row = 0;
};

// The shown parcels whose mark is set, in the list's order: their keys read
// first by one statement (a parcel another workstation moves in the list
// while the run works is met once), their positions from the list's pages.
QList<Target> markedShown(Dataset& q) {
    QList<Target> targets;
    const DatasetField* id = q.findField(QStringLiteral("ID_Object"));
    const DatasetField* ok = q.findField(QStringLiteral("Ok"));
    if (!q.isActive() || !id || !ok)
        return targets;
    // Any spelling of the mark's letter counts, as a locate without regard to case finds it.
    auto marked = [](const QVariant& mark) {
        return !mark.isNull() && mark.toString().compare(ParcelMarks::Mark(), Qt::CaseInsensitive) == 0;
    };
    for (const QVariantList& row : q.rowsInOrder({id->name(), ok->name()}))
        if (marked(row.at(1)))
            targets << Target{row.at(0).toInt(), -1};
    if (targets.isEmpty())
        return targets;
    QHash<int, int> wanted;
    for (qsizetype i = 0; i < targets.size(); ++i)
        wanted.insert(targets.at(i).parcel, int(i));
    int row = 0;
    auto take = [&] {
        for (; row < q.bufferedCount(); ++row) {
            const auto it = wanted.constFind(q.rowValue(row, id->index()).toInt());
            if (it != wanted.constEnd() && marked(q.rowValue(row, ok->index()))) {
                targets[*it].row = row;
                // Kept, so the visit later finds the row without reading it again.
                q.keepLoaded(row);
            }
        }
    };
    // Each page is read as it comes, while its rows are still held: read
    // after the whole list, a long list's rows would be read again by key.
    while (q.canFetchMore()) {
        const bool appended = q.holdsFromFirst() && row > 0;
        const QVariant last = appended ? q.rowValue(row - 1, id->index()) : QVariant();
        q.fetchMore();
        // Rows came in before ones already read (rows added here): read again from the top.
        if (appended && (row > q.bufferedCount() || q.rowValue(row - 1, id->index()) != last)) {
            row = 0;
            for (Target& t : targets)
                t.row = -1;
        }
        if (q.holdsFromFirst())
            take();
    }
    take();
    return targets;
}

// Stands the list on the parcel: by its position while the list holds it
// there, else by its key.
bool standOnParcel(Dataset& q, const Target& t) {
    const DatasetField* id = q.findField(QStringLiteral("ID_Object"));
    if (id && q.holdsFromFirst() && t.row >= 0 && t.row < q.bufferedCount() &&
        q.rowValue(t.row, id->index()).toInt() == t.parcel) {
        q.moveTo(t.row);
        if (q.currentRow() == t.row)
            return true;
    }
    if (q.locate(QStringLiteral("ID_Object"), t.parcel))
        return true;
    // Another workstation moved it in the list behind the rows read: read
    // the list again, as it is now.
    q.refresh();
    return q.locate(QStringLiteral("ID_Object"), t.parcel);
}

// Areas by kind of the parcel's soil groups.
struct SoilAreas {
    QVariant ground, garden, field;
};
SoilAreas soilAreas(DbConnection& conn, int parcel) {
    SoilAreas r;
    QSqlQuery q = SqlRun::exec(
        conn, QStringLiteral("SELECT ID_TypeLand, Area FROM Ground WHERE ID_Object = ? ORDER BY ID_Ground"),
        {parcel}, SqlText::Ready);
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

// The value of the first row a detail query shows; empty without rows.
QVariant firstValue(Dataset* ds, const char* name) {
    if (!ds || !ds->isActive())
        return QVariant();
    const DatasetField* f = ds->findField(QString::fromLatin1(name));
    if (!f)
        return QVariant();
    while (ds->bufferedCount() == 0 && ds->canFetchMore())
        ds->fetchMore();
    if (ds->bufferedCount() == 0)
        return QVariant();
    return ds->rowValue(0, f->index());
}

// One row's columns by a bound key; empty values when there is none.
QVariantList rowOf(DbConnection& conn, const QString& sql, const QVariant& key, int columns) {
    QVariantList r;
    for (int i = 0; i < columns; ++i)
        r << QVariant();
    if (key.isNull())
        return r;
    const QVariantList row = SqlRun::firstRow(conn, sql, {key}, SqlText::Ready);
    for (int i = 0; i < row.size() && i < columns; ++i)
        r[i] = row[i];
    return r;
}

// Stands a working dataset on the row with the key, opening it first.
bool standOn(Dataset& ds, const char* keyField, const QVariant& key) {
    if (key.isNull())
        return false;
    if (!ds.isActive())
        ds.open();
    return ds.locate(QString::fromLatin1(keyField), key);
}

// The source values of one record, by column name.
using Values = QHash<QString, QVariant>;
Values valuesOf(Dataset* ds, std::initializer_list<const char*> names) {
    Values v;
    for (const char* name : names)
        v.insert(QString::fromLatin1(name), firstValue(ds, name));
    return v;
}

} // namespace

QString NoNumberQuestion() {
    return S("Вы не сможите проставить значения кадастровых номеров в связи с отсутствием его у активного "
             "участка !");
}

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
    const QString n = address.mid(at + 1).trimmed();
    if (n.isEmpty())
        return std::nullopt;
    return n;
}

QString NumberedIkn(const QString& current, const QString& n) {
    const QString zeros = n.size() < 4 ? QString(4 - n.size(), QLatin1Char('0')) : QString();
    return current.trimmed().left(18) + zeros + n;
}

QString LocatedIkn(const QString& current, const QString& target) {
    QString r = current.left(10);
    if (target.trimmed().size() > 10)
        r += target.mid(10);
    return r;
}

QString SeriesOf(const QString& source, const QString& target) {
    if (source.size() <= 2)
        return target;
    return source.left(3) + target.mid(3);
}

QVariant LeaseCostOf(const QVariant& costTax, const QString& coefficient) {
    if (costTax.isNull())
        return QVariant();
    const long double k = VlmFunctions::StrToFloatLenient(coefficient, 1);
    return QVariant(double(VlmFunctions::RoundHalfEven(static_cast<long double>(costTax.toDouble()) * k)));
}

QString NoteWithLeaser(const QString& note, const QString& leaser) {
    if (!leaser.trimmed().isEmpty() && note.contains(leaser.trimmed()))
        return note;
    return (note + QLatin1Char(' ') + leaser).trimmed();
}

Outcome Run(MainRoutines& main, GreedGauges& gauges, const Options& o, int* changed) {
    if (changed)
        *changed = 0;
    TDM1& dm = TDM1::instance();
    if (!dm.CanDelete)
        return Outcome::NoRight;
    // Bulk editing carries values into the marked parcels' documents too,
    // whatever the login's rights to the document registers.
    TDM1::SystemWrite documents(dm);
    DbConnection& conn = DbConnection::current();
    Dataset& q = *dm.QbObject;
    if (!q.isActive() || q.isEmpty())
        return Outcome::Done;
    q.checkBrowseMode();

    // The source values, read once.
    const QString ikn = F(q, "IKN").AsString().trimmed();
    std::optional<int> counter;
    if (o.Number) {
        counter = GroupOf(ikn);
        if (!counter && !Prompt::confirm(NoNumberQuestion()))
            return Outcome::Cancelled;
    }
    QHash<QString, QVariant> source;
    for (const char* name : {"Address", "Name", "ID_KSP", "ID_Street", "Area_Type", "Coord_Definition",
                             "Coord_System", "Coord_Param", "Area_Round", "Area_Show"})
        source.insert(QString::fromLatin1(name), F(q, name).Value());
    QVariant planLand, planUses;
    if (dm.TbPlan->isActive() && !dm.TbPlan->isEmpty()) {
        planLand = F(*dm.TbPlan, "ID_TypeLand").Value();
        planUses = F(*dm.TbPlan, "ID_TypeUses").Value();
    }
    Values holder;
    if (dm.TbUser->isActive() && !dm.TbUser->isEmpty())
        for (const char* name : {"ID_TypeOwner", "ID_People", "ID_Firm", "Part", "ID_TypePerson", "ID_Uses"})
            holder.insert(QString::fromLatin1(name), F(*dm.TbUser, name).Value());
    // The holder's person (or entity): citizenship, document kind, address,
    // country, territory code and street.
    QVariantList party;
    if (holder.value(QStringLiteral("ID_TypeOwner")).toInt() < 4)
        party =
            rowOf(conn,
                  QStringLiteral("SELECT Citizenship, ID_TypeDoc, Address, ID_Country, ID_Kuatu, ID_Street "
                                 "FROM People WHERE ID_People = ?"),
                  holder.value(QStringLiteral("ID_People")), 6);
    else
        party =
            rowOf(conn,
                  QStringLiteral("SELECT Citizenship, ID_TypeDoc, Address, Citizenship, ID_Kuatu, ID_Street "
                                 "FROM Firm WHERE ID_Firm = ?"),
                  holder.value(QStringLiteral("ID_Firm")), 6);
    const QVariant certDate = firstValue(dm.QiCertificat, "Cert_Date");
    const Values doc = valuesOf(dm.QiTechDoc, {"ID_TypeDoc", "ID_Firm", "ID_People", "Reg_Date", "Name"});
    const Values act =
        valuesOf(dm.QiGosAkt, {"ID_TypeLegal", "ID_Kuatu", "Dec_Firm", "Dec_People", "Lnd_Firm", "Lnd_People",
                               "Reg_Number", "Date_Reg", "Date_Take"});
    const Values card = valuesOf(dm.QiRegCard, {"C_Number", "Date_Fill", "Date_Edit", "Date_Input",
                                                "Reg_Date", "ID_Firm", "ID_People"});

    const bool plan = o.PlanLand || o.PlanUses;
    const bool holderOptions = o.HolderName || o.HolderPart || o.HolderKind || o.HolderUses;
    const bool partyOptions = o.FamilyDeclined || o.FamilyPlain || o.Citizenship || o.IdentityDoc ||
                              o.HolderAddress || o.Country || o.HolderPlace;
    const bool docOptions = o.DocName || o.DocKind || o.DocPerformer || o.DocDate;
    const bool actOptions = o.ActForm || o.ActKuatu || o.ActCertifier || o.ActLandOffice || o.ActRegNumber ||
                            o.ActDateTake || o.ActDateReg;
    const bool cardOptions = o.CardSeries || o.CardDateFill || o.CardDateEdit || o.CardDateInput ||
                             o.CardRegDate || o.CardRegistrar || o.CardLeaser;

    auto set = [](Dataset& ds, const char* name, const Values& from, const char* key = nullptr) {
        F(ds, name).setValue(from.value(QString::fromLatin1(key ? key : name)));
    };

    // The holder row's person or entity, as the row now stands.
    auto partyStep = [&](Dataset& u) {
        const bool person = F(u, "ID_TypeOwner").AsInteger() < 4;
        Dataset& p = person ? *dm.QbPeople : *dm.QbFirm;
        const char* key = person ? "ID_People" : "ID_Firm";
        if (!standOn(p, key, F(u, key).Value()))
            return;
        p.edit();
        if (person) {
            const QString family = F(p, "Family").AsString().trimmed();
            if (o.FamilyDeclined) {
                if (F(p, "Family2").AsString().trimmed().isEmpty())
                    F(p, "Family2").setAsString(VlmFunctions::NamesToDative(family));
                if (F(p, "Family3").AsString().trimmed().isEmpty())
                    F(p, "Family3").setAsString(VlmFunctions::NamesToGenitiveShort(family));
            }
            if (o.FamilyPlain) {
                F(p, "Family2").setValue(F(p, "Family").Value());
                F(p, "Family3").setAsString(VlmFunctions::NamesToShort(family));
            }
        }
        if (o.Citizenship)
            F(p, "Citizenship").setValue(party[0]);
        if (o.IdentityDoc)
            F(p, "ID_TypeDoc").setValue(party[1]);
        if (o.HolderAddress)
            F(p, "Address").setValue(party[2]);
        if (o.Country)
            F(p, person ? "ID_Country" : "Citizenship").setValue(party[3]);
        if (o.HolderPlace) {
            F(p, "ID_Kuatu").setValue(party[4]);
            F(p, "ID_Street").setValue(party[5]);
        }
        p.post();
    };

    // The first holder row, or a new one when a holder option is ticked.
    auto holderStep = [&] {
        Dataset& u = *dm.TbUser;
        if (!u.isActive())
            u.open();
        const bool has = !u.isEmpty();
        if (!has && !holderOptions)
            return;
        if (has) {
            u.first();
            if (holderOptions)
                u.edit();
        } else {
            u.append();
        }
        if (o.HolderName) {
            set(u, "ID_TypeOwner", holder);
            set(u, "ID_People", holder);
            set(u, "ID_Firm", holder);
        }
        if (o.HolderPart)
            set(u, "Part", holder);
        if (o.HolderKind)
            set(u, "ID_TypePerson", holder);
        if (o.HolderUses)
            set(u, "ID_Uses", holder);
        if (partyOptions)
            partyStep(u);
        if (u.state() != Dataset::State::Browse)
            u.post();
    };

    auto documentsStep = [&] {
        if (docOptions && standOn(*dm.QbTechDoc, "ID_TechDoc", firstValue(dm.QiTechDoc, "ID_TechDoc"))) {
            Dataset& d = *dm.QbTechDoc;
            d.edit();
            if (o.DocName)
                set(d, "Name", doc);
            if (o.DocKind)
                set(d, "ID_TypeDoc", doc);
            if (o.DocPerformer) {
                set(d, "ID_Firm", doc);
                set(d, "ID_People", doc);
            }
            if (o.DocDate)
                set(d, "Reg_Date", doc);
            d.post();
        }
        if (o.CertDate) {
            Dataset& c = *dm.QbCertificat;
            if (c.isActive() && c.filtered())
                c.setFiltered(false);
            if (standOn(c, "ID_Certificat", firstValue(dm.QiCertificat, "ID_Certificat"))) {
                c.edit();
                F(c, "Cert_Date").setValue(certDate);
                c.post();
            }
        }
        if (actOptions && standOn(*dm.QbGosAkt, "ID_Gosakt", firstValue(dm.QiGosAkt, "ID_Gosakt"))) {
            Dataset& a = *dm.QbGosAkt;
            a.edit();
            if (o.ActForm)
                set(a, "ID_TypeLegal", act);
            if (o.ActKuatu)
                set(a, "ID_Kuatu", act);
            if (o.ActCertifier) {
                set(a, "Dec_Firm", act);
                set(a, "Dec_People", act);
            }
            if (o.ActLandOffice) {
                set(a, "Lnd_Firm", act);
                set(a, "Lnd_People", act);
            }
            if (o.ActRegNumber)
                set(a, "Reg_Number", act);
            if (o.ActDateTake)
                set(a, "Date_Take", act);
            if (o.ActDateReg)
                set(a, "Date_Reg", act);
            a.post();
        }
        if (cardOptions && standOn(*dm.QbRegCard, "ID_RegCard", firstValue(dm.QiRegCard, "ID_RegCard"))) {
            Dataset& r = *dm.QbRegCard;
            r.edit();
            if (o.CardSeries)
                F(r, "C_Number")
                    .setAsString(SeriesOf(card.value(QStringLiteral("C_Number")).toString(),
                                          F(r, "C_Number").AsString()));
            if (o.CardDateFill)
                set(r, "Date_Fill", card);
            if (o.CardDateEdit)
                set(r, "Date_Edit", card);
            if (o.CardDateInput)
                set(r, "Date_Input", card);
            if (o.CardRegDate)
                set(r, "Reg_Date", card);
            if (o.CardRegistrar) {
                set(r, "ID_Firm", card);
                set(r, "ID_People", card);
            }
            if (o.CardLeaser) {
                const QVariant lease = firstValue(dm.QiLease, "ID_Lease");
                const QVariantList l =
                    rowOf(conn,
                          QStringLiteral(
                              "SELECT ID_LeaserType, ID_LeaserPeople, ID_LeaserFirm, Reg_Number FROM Lease "
                              "WHERE ID_Lease = ?"),
                          lease, 4);
                QVariantList who;
                const bool person = l[0].toInt() < 4;
                if (!lease.isNull())
                    who = person
                              ? rowOf(conn,
                                      QStringLiteral("SELECT Family, Taxcode, Address, ID_People FROM People "
                                                     "WHERE ID_People = ?"),
                                      l[1], 4)
                              : rowOf(conn,
                                      QStringLiteral("SELECT Name_Who, ID_Code, Address, ID_Firm FROM Firm "
                                                     "WHERE ID_Firm = ?"),
                                      l[2], 4);
                if (!who.isEmpty() && !who[3].isNull()) {
                    const QString text = who[0].toString() + S(", ") + l[3].toString() +
                                         (person ? S(", ідн. ") : S(", код ")) + who[1].toString() + S(", ") +
                                         who[2].toString();
                    F(r, "Card_Note").setAsString(NoteWithLeaser(F(r, "Card_Note").AsString(), text));
                }
            }
            r.post();
        }
        if (o.LeaseCost && standOn(*dm.QbLease, "ID_Lease", firstValue(dm.QiLease, "ID_Lease"))) {
            Dataset& l = *dm.QbLease;
            l.edit();
            F(l, "Cost").setValue(LeaseCostOf(F(q, "CostTax").Value(), o.Coefficient));
            l.post();
        }
    };

    SelectCondition::Walk::Register reg(main);
    const bool panels = main.PanelsOn;
    Outcome outcome = Outcome::Done;
    auto copy = [&](const char* name) { F(q, name).setValue(source.value(QString::fromLatin1(name))); };
    const QList<Dataset*> edited = {&q,           dm.TbUser,       dm.QbPeople, dm.QbFirm,
                                    dm.QbTechDoc, dm.QbCertificat, dm.QbGosAkt, dm.QbRegCard,
                                    dm.QbLease,   dm.TbPlan};
    struct KeptRows {
        Dataset& q;
        ~KeptRows() { q.releaseKept(); }
    } kept{q};
    try {
        BulkSaves quiet;
        Transaction tr(conn);
        const QList<Target> targets = markedShown(q);
        gauges.Show();
        gauges.SetMax(int(targets.size()));
        main.PanelsOn = false;
        for (const Target& target : targets) {
            if (!standOnParcel(q, target))
                continue;
            const int parcel = target.parcel;
            q.edit();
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
                if (ikn.size() > 9)
                    F(q, "IKN").setAsString(LocatedIkn(ikn, F(q, "IKN").AsString()));
            }
            if (o.AreaType)
                copy("Area_Type");
            if (o.Address)
                copy("Address");
            if (o.Name)
                copy("Name");
            const QVariant area = F(q, "Area").Value();
            if (o.AreaGround)
                F(q, "Area_Ground").setValue(area);
            if (o.AreaGarden)
                F(q, "Area_Garden").setValue(area);
            if (o.AreaField)
                F(q, "Area_Field").setValue(area);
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
            holderStep();
            documentsStep();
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
            if (changed)
                ++*changed;
            gauges.Step();
            if (gauges.Stopped()) {
                outcome = Outcome::Stopped;
                break;
            }
        }
        tr.commit();
    } catch (...) {
        gauges.Close();
        for (Dataset* ds : edited)
            if (ds->isActive() && ds->state() != Dataset::State::Browse)
                ds->cancel();
        main.PanelsOn = panels;
        reg.putBack();
        throw;
    }
    gauges.Close();
    main.PanelsOn = panels;
    reg.putBack();
    // Parcels without holders may have got one.
    main.ShowTotals();
    return outcome;
}

} // namespace EditAllPolygons
