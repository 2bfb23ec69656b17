/*
 * Copies the ticked values of the current parcel, its holder, documents and plan to the marked
 * parcels of the register's list. Run first has Editing read the source values into Source, then
 * gathers the marked parcels and stands the list on each in turn. The edit steps work on the
 * detail data sets of the parcel the list stands on, so the source must be read before the list
 * moves, and the list must move before a step runs. All edits share one transaction: a stop
 * commits the parcels done, an exception undoes them all.
 */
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

using namespace Qt::StringLiterals;

namespace EditAllPolygons {
namespace {
DatasetField& F(Dataset& ds, const char* name) {
    return ds.fieldByName(QString::fromLatin1(name));
}

// A marked parcel of the list: its key and its position there.
struct Target {
    int parcel = 0;
    // Is -1 while the position is unknown; standOnParcel then finds the parcel by key.
    int row = 0;
};

// The shown parcels whose mark is set, in the list's order: their keys read
// first by one statement (a parcel another workstation moves in the list
// while the run works is met once), their positions from the list's pages.
QList<Target> markedShown(Dataset& q) {
    QList<Target> targets;
    const DatasetField* id = q.findField(QStringLiteral("ID_Object"));
    const DatasetField* ok = q.findField(QStringLiteral("Ok"));
    // A closed list, or one without either column, counts as having no marked parcels.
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
    // Maps a parcel's key to its index in targets, so a position found in a page goes straight to
    // its target without a search.
    QHash<int, int> wanted;
    for (qsizetype i = 0; i < targets.size(); ++i)
        wanted.insert(targets.at(i).parcel, int(i));
    // Lives outside take, so each call goes on where the last one ended and a row is not scanned
    // again unless the scan restarts.
    int row = 0;
    auto take = [&] {
        for (; row < q.bufferedCount(); ++row) {
            const auto it = wanted.constFind(q.rowValue(row, id->index()).toInt());
            // The mark is tested again because the buffered row may differ from what the statement
            // above read.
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
        // Remembers the key of the last scanned row to notice a shift. If 50 rows were scanned and
        // row 49 held key 700, finding another key there after the fetch means the positions noted
        // so far no longer hold.
        const bool appended = q.holdsFromFirst() && row > 0;
        const QVariant last = appended ? q.rowValue(row - 1, id->index()) : QVariant();
        q.fetchMore();
        // Rows came in before ones already read (rows added here): read again from the top.
        if (appended && (row > q.bufferedCount() || q.rowValue(row - 1, id->index()) != last)) {
            // Positions noted before the shift may be off, so they are all dropped along with the
            // scan's progress.
            row = 0;
            for (Target& t : targets)
                t.row = -1;
        }
        // While the buffer does not start at the list's first row, a buffer index is not a list
        // position, so nothing is noted.
        if (q.holdsFromFirst())
            take();
    }
    // Covers a list that was already fully read, where the loop above never ran.
    take();
    return targets;
}

// Stands the list on the parcel: by its position while the list holds it
// there, else by its key.
bool standOnParcel(Dataset& q, const Target& t) {
    const DatasetField* id = q.findField(QStringLiteral("ID_Object"));
    // The noted position is used only if that row still holds the same key, since rows may have
    // moved since markedShown.
    if (id && q.holdsFromFirst() && t.row >= 0 && t.row < q.bufferedCount() &&
        q.rowValue(t.row, id->index()).toInt() == t.parcel) {
        q.moveTo(t.row);
        // Falls through to the search by key when the move did not land on the row.
        if (q.currentRow() == t.row)
            return true;
    }
    if (q.locate(QStringLiteral("ID_Object"), t.parcel))
        return true;
    // Another workstation moved it in the list behind the rows read: read
    // the list again, as it is now.
    q.refresh();
    // The list is read again only once; if the parcel is still not found, Run skips it.
    return q.locate(QStringLiteral("ID_Object"), t.parcel);
}

// Areas by kind of the parcel's soil groups.
struct SoilAreas {
    // A kind without soil groups stays null, so editParcel writes an empty area for it and not
    // zero.
    QVariant ground, garden, field;
};
SoilAreas soilAreas(DbConnection& conn, int parcel) {
    SoilAreas r;
    QSqlQuery q = SqlRun::exec(
        conn, QStringLiteral("SELECT ID_TypeLand, Area FROM Ground WHERE ID_Object = ? ORDER BY ID_Ground"),
        {parcel}, SqlText::Ready);
    auto add = [](QVariant& to, const QVariant& area) {
        // A null total starts from 0, so the first group turns it into a number even if that
        // group's own area is null.
        to = (to.isNull() ? 0.0 : to.toDouble()) + area.toDouble();
    };
    while (q.next()) {
        const int kind = q.value(0).toInt();
        // Kind 10 is garden, 13 and 14 are field, and the rest, a null kind included, go to
        // ground. Groups 10 with 0.12, 13 with 1.5, 14 with 0.5 and 1 with 0.2 give garden 0.12,
        // field 2.0 and ground 0.2.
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
    // A null or closed data set, an unknown column and an empty result all give the same empty
    // value, which standOn takes as nothing to edit.
    if (!ds || !ds->isActive())
        return QVariant();
    const DatasetField* f = ds->findField(QString::fromLatin1(name));
    if (!f)
        return QVariant();
    // Row 0 can be read only once it is buffered, so pages are fetched until one brings a row or
    // none are left.
    while (ds->bufferedCount() == 0 && ds->canFetchMore())
        ds->fetchMore();
    if (ds->bufferedCount() == 0)
        return QVariant();
    return ds->rowValue(0, f->index());
}

// One row's columns by a bound key; empty values when there is none.
QVariantList rowOf(DbConnection& conn, const QString& sql, const QVariant& key, int columns) {
    // Padded first so the result has exactly `columns` entries even without a row; callers index
    // it without checking its size.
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
    // A parcel without such a document gives a null key, and the caller then skips its step
    // without opening the data set.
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
    return u"Вы не сможите проставить значения кадастровых номеров в связи с отсутствием его у активного "
           "участка !"_s;
}

std::optional<int> GroupOf(const QString& ikn) {
    const QString t = ikn.trimmed();
    // Four characters from index 18 need a length of at least 22. A 22-character number ending in
    // 0045 gives 45.
    if (t.size() <= 21)
        return std::nullopt;
    const QString group = t.mid(18, 4);
    bool ok = false;
    const int n = group.toInt(&ok);
    // Unlike a short number, which leads to a question, this ends the run. readSource calls it
    // before the transaction starts, so nothing has to be undone.
    if (!ok)
        throw VlmError(u"'"_s + group + u"' не является целым числом"_s);
    return n;
}

std::optional<QString> NumberFromAddress(const QString& address) {
    const qsizetype at = address.indexOf(u"№"_s);
    if (at < 0)
        return std::nullopt;
    // Takes everything up to the end of the address: "Садова, № 12" gives "12". With nothing after
    // the sign there is no number, and editParcel leaves the cadastral number alone.
    const QString n = address.mid(at + 1).trimmed();
    if (n.isEmpty())
        return std::nullopt;
    return n;
}

QString NumberedIkn(const QString& current, const QString& n) {
    // "46" becomes "0046", while text of four or more characters, such as "12345", is added whole.
    const QString zeros = n.size() < 4 ? QString(4 - n.size(), QLatin1Char('0')) : QString();
    return current.trimmed().left(18) + zeros + n;
}

QString LocatedIkn(const QString& current, const QString& target) {
    QString r = current.left(10);
    // The tail is added only if the target has more than ten characters; a parcel with no number
    // yet gets just the source's first ten.
    if (target.trimmed().size() > 10)
        r += target.mid(10);
    return r;
}

QString SeriesOf(const QString& source, const QString& target) {
    // A source of two characters or fewer has no full series to give. Otherwise "ABC123" over
    // "XYZ789" gives "ABC789", so the target keeps its own number.
    if (source.size() <= 2)
        return target;
    return source.left(3) + target.mid(3);
}

QVariant LeaseCostOf(const QVariant& costTax, const QString& coefficient) {
    if (costTax.isNull())
        return QVariant();
    // The coefficient is multiplied before rounding: 1001 times 0.5 is 500.5 and gives 500, 1003
    // times 0.5 is 501.5 and gives 502.
    const long double k = VlmFunctions::StrToFloatLenient(coefficient, 1);
    return QVariant(double(VlmFunctions::RoundHalfEven(static_cast<long double>(costTax.toDouble()) * k)));
}

QString NoteWithLeaser(const QString& note, const QString& leaser) {
    // Keeps a second run over the same card from adding the same text again. Blank text does not
    // take this way out, and the note is then only trimmed.
    if (!leaser.trimmed().isEmpty() && note.contains(leaser.trimmed()))
        return note;
    return (note + QLatin1Char(' ') + leaser).trimmed();
}

namespace {
// The values the run carries, read once from the current parcel and its
// details before any marked parcel is edited.
struct Source {
    QString ikn;
    // The next number of the parcels' group, when numbering.
    std::optional<int> counter;
    Values parcel;
    // Stay null when the source parcel has no plan rows; a ticked plan option then writes empty
    // kinds.
    QVariant planLand, planUses;
    Values holder;
    // The holder's person (or entity): citizenship, document kind, address,
    // country, territory code and street.
    QVariantList party;
    QVariant certDate;
    Values doc, act, card;
};

void set(Dataset& ds, const char* name, const Values& from, const char* key = nullptr) {
    // A name missing from `from` gives an empty value, so a source without that holder or document
    // empties the target's field instead of leaving it as it was.
    F(ds, name).setValue(from.value(QString::fromLatin1(key ? key : name)));
}

// One run over the marked parcels: each step edits one record of the
// parcel or of its details with the options ticked.
class Editing {
public:
    Editing(TDM1& dm, DbConnection& conn, const Options& o) : dm(dm), conn(conn), q(*dm.QbObject), o(o) {}

    // Reads the source values; false when the user declines numbering
    // without a group.
    bool readSource();
    void editParcel(int parcel);
    void editHolder();
    void editDocuments();
    void editPlan();

private:
    QVariantList readParty() const;
    void editParty(Dataset& u);
    void editTechDoc();
    void editCertificate();
    void editGosAkt();
    void editRegCard();
    QString leaserNote() const;
    void editLeaseCost();

    // These groups decide whether a step runs at all. A new option has to join its group too, or
    // ticking it alone does nothing.
    bool holderOptions() const { return o.HolderName || o.HolderPart || o.HolderKind || o.HolderUses; }
    bool partyOptions() const {
        return o.FamilyDeclined || o.FamilyPlain || o.Citizenship || o.IdentityDoc || o.HolderAddress ||
               o.Country || o.HolderPlace;
    }
    bool docOptions() const { return o.DocName || o.DocKind || o.DocPerformer || o.DocDate; }
    bool actOptions() const {
        return o.ActForm || o.ActKuatu || o.ActCertifier || o.ActLandOffice || o.ActRegNumber ||
               o.ActDateTake || o.ActDateReg;
    }
    bool cardOptions() const {
        return o.CardSeries || o.CardDateFill || o.CardDateEdit || o.CardDateInput || o.CardRegDate ||
               o.CardRegistrar || o.CardLeaser;
    }
    void copy(const char* name) { F(q, name).setValue(src.parcel.value(QString::fromLatin1(name))); }

    // Only references are held, so the data module, connection and options must outlive the
    // object.
    TDM1& dm;
    DbConnection& conn;
    Dataset& q;
    const Options& o;
    Source src;
};

// Must run while the list still stands on the source parcel, because the detail data sets are read
// as they stand now.
bool Editing::readSource() {
    src.ikn = F(q, "IKN").AsString().trimmed();
    if (o.Number) {
        src.counter = GroupOf(src.ikn);
        // If the user agrees to go on, the counter stays empty and editParcel skips numbering
        // while the other options still apply.
        if (!src.counter && !Prompt::confirm(NoNumberQuestion()))
            return false;
    }
    for (const char* name : {"Address", "Name", "ID_KSP", "ID_Street", "Area_Type", "Coord_Definition",
                             "Coord_System", "Coord_Param", "Area_Round", "Area_Show"})
        src.parcel.insert(QString::fromLatin1(name), F(q, name).Value());
    if (dm.TbPlan->isActive() && !dm.TbPlan->isEmpty()) {
        src.planLand = F(*dm.TbPlan, "ID_TypeLand").Value();
        src.planUses = F(*dm.TbPlan, "ID_TypeUses").Value();
    }
    // The source holder is the row the table stands on, while editHolder writes to the first
    // holder row of a marked parcel.
    if (dm.TbUser->isActive() && !dm.TbUser->isEmpty())
        for (const char* name : {"ID_TypeOwner", "ID_People", "ID_Firm", "Part", "ID_TypePerson", "ID_Uses"})
            src.holder.insert(QString::fromLatin1(name), F(*dm.TbUser, name).Value());
    // Needs src.holder filled first, since the holder's type and keys choose the row to read.
    src.party = readParty();
    src.certDate = firstValue(dm.QiCertificat, "Cert_Date");
    src.doc = valuesOf(dm.QiTechDoc, {"ID_TypeDoc", "ID_Firm", "ID_People", "Reg_Date", "Name"});
    src.act = valuesOf(dm.QiGosAkt, {"ID_TypeLegal", "ID_Kuatu", "Dec_Firm", "Dec_People", "Lnd_Firm",
                                     "Lnd_People", "Reg_Number", "Date_Reg", "Date_Take"});
    src.card = valuesOf(dm.QiRegCard, {"C_Number", "Date_Fill", "Date_Edit", "Date_Input", "Reg_Date",
                                       "ID_Firm", "ID_People"});
    return true;
}

QVariantList Editing::readParty() const {
    // Types below 4 are kept in People, the rest in Firm. Without a holder the type reads as 0 and
    // the key is null, so the result is six empty values.
    if (src.holder.value(u"ID_TypeOwner"_s).toInt() < 4)
        return rowOf(conn,
                     u"SELECT Citizenship, ID_TypeDoc, Address, ID_Country, ID_Kuatu, ID_Street "
                     "FROM People WHERE ID_People = ?"_s,
                     src.holder.value(u"ID_People"_s), 6);
    // Citizenship is selected twice because Firm is read and written here with its country in that
    // column. Both queries thus have the country at index 3, where editParty looks for it.
    return rowOf(conn,
                 u"SELECT Citizenship, ID_TypeDoc, Address, Citizenship, ID_Kuatu, ID_Street "
                 "FROM Firm WHERE ID_Firm = ?"_s,
                 src.holder.value(u"ID_Firm"_s), 6);
}

void Editing::editParcel(int parcel) {
    q.edit();
    if (o.Number && src.counter) {
        std::optional<QString> n;
        // Raised before use, so the source's own number is not given out again: from 0045 the
        // first marked parcel gets 0046 and the next 0047.
        if (o.ByOrder)
            n = QString::number(++*src.counter);
        else
            n = NumberFromAddress(F(q, "Address").AsString());
        if (n)
            F(q, "IKN").setAsString(NumberedIkn(src.ikn, *n));
    }
    if (o.Location) {
        copy("ID_KSP");
        copy("ID_Street");
        // Comes after numbering and works on the number as it now stands, so a group number just
        // given is kept. The source must have all ten leading characters.
        if (src.ikn.size() > 9)
            F(q, "IKN").setAsString(LocatedIkn(src.ikn, F(q, "IKN").AsString()));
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
    // Runs after the three options above and replaces whatever they wrote in these fields.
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
}

// The holder row's person or entity, as the row now stands.
void Editing::editParty(Dataset& u) {
    // With HolderName ticked the row already carries the source's type and keys, so the record
    // edited here is the source's holder.
    const bool person = F(u, "ID_TypeOwner").AsInteger() < 4;
    Dataset& p = person ? *dm.QbPeople : *dm.QbFirm;
    const char* key = person ? "ID_People" : "ID_Firm";
    if (!standOn(p, key, F(u, key).Value()))
        return;
    p.edit();
    if (person) {
        const QString family = F(p, "Family").AsString().trimmed();
        if (o.FamilyDeclined) {
            // Only blank forms are filled, so forms entered by hand survive.
            if (F(p, "Family2").AsString().trimmed().isEmpty())
                F(p, "Family2").setAsString(VlmFunctions::NamesToDative(family));
            if (F(p, "Family3").AsString().trimmed().isEmpty())
                F(p, "Family3").setAsString(VlmFunctions::NamesToGenitiveShort(family));
        }
        // Comes second and overwrites both forms, so it wins when both family options are ticked.
        if (o.FamilyPlain) {
            F(p, "Family2").setValue(F(p, "Family").Value());
            F(p, "Family3").setAsString(VlmFunctions::NamesToShort(family));
        }
    }
    const QVariantList& party = src.party;
    if (o.Citizenship)
        F(p, "Citizenship").setValue(party[0]);
    if (o.IdentityDoc)
        F(p, "ID_TypeDoc").setValue(party[1]);
    if (o.HolderAddress)
        F(p, "Address").setValue(party[2]);
    // For an entity the country goes to Citizenship and replaces what the Citizenship option wrote
    // just above.
    if (o.Country)
        F(p, person ? "ID_Country" : "Citizenship").setValue(party[3]);
    if (o.HolderPlace) {
        F(p, "ID_Kuatu").setValue(party[4]);
        F(p, "ID_Street").setValue(party[5]);
    }
    p.post();
}

// The first holder row, or a new one when a holder option is ticked.
void Editing::editHolder() {
    Dataset& u = *dm.TbUser;
    if (!u.isActive())
        u.open();
    const bool has = !u.isEmpty();
    // Options for the person or entity alone do not create a holder row, as there would be nobody
    // to edit.
    if (!has && !holderOptions())
        return;
    if (has) {
        u.first();
        // With only person or entity options ticked the row stays in browse state, and the check
        // at the end then skips the save.
        if (holderOptions())
            u.edit();
    } else {
        u.append();
    }
    if (o.HolderName) {
        set(u, "ID_TypeOwner", src.holder);
        set(u, "ID_People", src.holder);
        set(u, "ID_Firm", src.holder);
    }
    if (o.HolderPart)
        set(u, "Part", src.holder);
    if (o.HolderKind)
        set(u, "ID_TypePerson", src.holder);
    if (o.HolderUses)
        set(u, "ID_Uses", src.holder);
    if (partyOptions())
        editParty(u);
    if (u.state() != Dataset::State::Browse)
        u.post();
}

void Editing::editDocuments() {
    editTechDoc();
    editCertificate();
    editGosAkt();
    editRegCard();
    editLeaseCost();
}

void Editing::editTechDoc() {
    // The Qi query supplies the key of the parcel's first document, and the Qb data set is moved
    // to that key for editing. The act, card, certificate and lease steps work the same way.
    if (!docOptions() || !standOn(*dm.QbTechDoc, "ID_TechDoc", firstValue(dm.QiTechDoc, "ID_TechDoc")))
        return;
    Dataset& d = *dm.QbTechDoc;
    d.edit();
    if (o.DocName)
        set(d, "Name", src.doc);
    if (o.DocKind)
        set(d, "ID_TypeDoc", src.doc);
    // Firm and person are written together, so a document does not end up with a performer mixed
    // from two records.
    if (o.DocPerformer) {
        set(d, "ID_Firm", src.doc);
        set(d, "ID_People", src.doc);
    }
    if (o.DocDate)
        set(d, "Reg_Date", src.doc);
    d.post();
}

void Editing::editCertificate() {
    if (!o.CertDate)
        return;
    Dataset& c = *dm.QbCertificat;
    // A filter could hide the wanted row from the search. It is not set again afterwards.
    if (c.isActive() && c.filtered())
        c.setFiltered(false);
    if (standOn(c, "ID_Certificat", firstValue(dm.QiCertificat, "ID_Certificat"))) {
        c.edit();
        F(c, "Cert_Date").setValue(src.certDate);
        c.post();
    }
}

void Editing::editGosAkt() {
    if (!actOptions() || !standOn(*dm.QbGosAkt, "ID_Gosakt", firstValue(dm.QiGosAkt, "ID_Gosakt")))
        return;
    Dataset& a = *dm.QbGosAkt;
    a.edit();
    if (o.ActForm)
        set(a, "ID_TypeLegal", src.act);
    if (o.ActKuatu)
        set(a, "ID_Kuatu", src.act);
    if (o.ActCertifier) {
        set(a, "Dec_Firm", src.act);
        set(a, "Dec_People", src.act);
    }
    if (o.ActLandOffice) {
        set(a, "Lnd_Firm", src.act);
        set(a, "Lnd_People", src.act);
    }
    if (o.ActRegNumber)
        set(a, "Reg_Number", src.act);
    if (o.ActDateTake)
        set(a, "Date_Take", src.act);
    if (o.ActDateReg)
        set(a, "Date_Reg", src.act);
    a.post();
}

void Editing::editRegCard() {
    if (!cardOptions() || !standOn(*dm.QbRegCard, "ID_RegCard", firstValue(dm.QiRegCard, "ID_RegCard")))
        return;
    Dataset& r = *dm.QbRegCard;
    r.edit();
    if (o.CardSeries)
        F(r, "C_Number")
            .setAsString(SeriesOf(src.card.value(u"C_Number"_s).toString(), F(r, "C_Number").AsString()));
    if (o.CardDateFill)
        set(r, "Date_Fill", src.card);
    if (o.CardDateEdit)
        set(r, "Date_Edit", src.card);
    if (o.CardDateInput)
        set(r, "Date_Input", src.card);
    if (o.CardRegDate)
        set(r, "Reg_Date", src.card);
    if (o.CardRegistrar) {
        set(r, "ID_Firm", src.card);
        set(r, "ID_People", src.card);
    }
    if (o.CardLeaser) {
        const QString text = leaserNote();
        // Null means no lease or leaser was found, and the note is then left untouched.
        if (!text.isNull())
            F(r, "Card_Note").setAsString(NoteWithLeaser(F(r, "Card_Note").AsString(), text));
    }
    r.post();
}

// The leaser of the parcel's first lease as the card's note names it:
// name, lease number, tax number or code, address; null without a lease
// or leaser.
QString Editing::leaserNote() const {
    // Reads the lease of the marked parcel the list stands on, not one of the source parcel.
    const QVariant lease = firstValue(dm.QiLease, "ID_Lease");
    const QVariantList l = rowOf(
        conn,
        u"SELECT ID_LeaserType, ID_LeaserPeople, ID_LeaserFirm, Reg_Number FROM Lease WHERE ID_Lease = ?"_s,
        lease, 4);
    QVariantList who;
    // With no lease, l holds four empty values, so this index is still valid and no leaser is
    // looked up.
    const bool person = l[0].toInt() < 4;
    if (!lease.isNull())
        who =
            person
                ? rowOf(conn, u"SELECT Family, Taxcode, Address, ID_People FROM People WHERE ID_People = ?"_s,
                        l[1], 4)
                : rowOf(conn, u"SELECT Name_Who, ID_Code, Address, ID_Firm FROM Firm WHERE ID_Firm = ?"_s,
                        l[2], 4);
    // The fourth column is the record's own key. Since rowOf pads a missing row with empty values,
    // a null here is how a missing leaser shows.
    if (who.isEmpty() || who[3].isNull())
        return QString();
    // An entity "Ферма" with lease number 15, code 321 and address "Київ" gives "Ферма, 15, код
    // 321, Київ".
    return who[0].toString() + u", "_s + l[3].toString() + (person ? u", ідн. "_s : u", код "_s) +
           who[1].toString() + u", "_s + who[2].toString();
}

void Editing::editLeaseCost() {
    if (!o.LeaseCost || !standOn(*dm.QbLease, "ID_Lease", firstValue(dm.QiLease, "ID_Lease")))
        return;
    Dataset& l = *dm.QbLease;
    l.edit();
    // The valuation comes from the marked parcel's own row in the list; only the coefficient is
    // common to the run.
    F(l, "Cost").setValue(LeaseCostOf(F(q, "CostTax").Value(), o.Coefficient));
    l.post();
}

// Every row of the parcel's plan.
void Editing::editPlan() {
    if (!o.PlanLand && !o.PlanUses)
        return;
    Dataset& p = *dm.TbPlan;
    for (p.first(); !p.eof() && !p.isEmpty(); p.next()) {
        p.edit();
        if (o.PlanLand)
            F(p, "ID_TypeLand").setValue(src.planLand);
        if (o.PlanUses)
            F(p, "ID_TypeUses").setValue(src.planUses);
        p.post();
    }
}

// Cancels the edits a failed run leaves open.
void cancelEdits(TDM1& dm) {
    // Has to name each data set that Editing puts into edit state; one left out would stay in edit
    // after a failed run.
    for (Dataset* ds : {dm.QbObject, dm.TbUser, dm.QbPeople, dm.QbFirm, dm.QbTechDoc, dm.QbCertificat,
                        dm.QbGosAkt, dm.QbRegCard, dm.QbLease, dm.TbPlan})
        if (ds->isActive() && ds->state() != Dataset::State::Browse)
            ds->cancel();
}
} // namespace

Outcome Run(MainRoutines& main, GreedGauges& gauges, const Options& o, int* changed) {
    // Set before the early returns, so the caller reads 0 when the run is refused or cancelled.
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

    Editing editing(dm, conn, o);
    // Comes before the register's state is taken and the panels are switched off, so a refusal
    // leaves nothing to put back.
    if (!editing.readSource())
        return Outcome::Cancelled;

    SelectCondition::Walk::Register reg(main);
    const bool panels = main.PanelsOn;
    Outcome outcome = Outcome::Done;
    // Frees the rows markedShown kept loaded, on the normal way out and on an exception alike.
    struct KeptRows {
        Dataset& q;
        ~KeptRows() { q.releaseKept(); }
    } kept{q};
    try {
        // Declared before the transaction and so destroyed after it: the quiet host stays in place
        // until the transaction has ended.
        BulkSaves quiet;
        Transaction tr(conn);
        const QList<Target> targets = markedShown(q);
        gauges.Show();
        gauges.SetMax(int(targets.size()));
        main.PanelsOn = false;
        for (const Target& target : targets) {
            // A parcel that can no longer be found is passed over and is neither counted nor
            // stepped on the gauge.
            if (!standOnParcel(q, target))
                continue;
            editing.editParcel(target.parcel);
            editing.editHolder();
            editing.editDocuments();
            editing.editPlan();
            if (changed)
                ++*changed;
            gauges.Step();
            // Asked only after all four steps, so a stop never leaves a parcel half done; the
            // break leads to the commit below.
            if (gauges.Stopped()) {
                outcome = Outcome::Stopped;
                break;
            }
        }
        tr.commit();
    } catch (...) {
        // The try block's locals are already gone here, so the transaction has ended before the
        // open edits are cancelled. The panels and the list's place are restored as on the normal
        // path, then the error goes on to the caller.
        gauges.Close();
        cancelEdits(dm);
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
