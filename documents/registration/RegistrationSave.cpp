#include "documents/registration/RegistrationSave.h"

#include "data/Data1.h"
#include "data/Data2.h"
#include "data/RegisterNumberValue.h"
#include "documents/RegisterBase.h"
#include "forms/FormProtocol.h"
#include "platform/QuotedText.h"
#include "platform/VlmError.h"
#include "platform/dataset/Dataset.h"
#include "platform/dataset/DatasetField.h"
#include "platform/dataset/DatasetFormat.h"
#include "platform/sql/DbConnection.h"
#include "platform/sql/SqlDialect.h"
#include "platform/sql/SqlRun.h"
#include "platform/sql/Transaction.h"
#include "register/records/RegistryNumbers.h"

#include <QHash>
#include <QSqlQuery>
#include <algorithm>
#include <functional>
#include <utility>
#include <vector>

namespace RegistrationSave {

namespace {
QVariant value(const Dataset& ds, const char* field) {
    return ds.fieldByName(QString::fromLatin1(field)).Value();
}
QString text(const Dataset& ds, const char* field) {
    return ds.fieldByName(QString::fromLatin1(field)).AsString();
}
void set(Dataset& ds, const char* field, const QVariant& v) {
    ds.fieldByName(QString::fromLatin1(field)).setValue(v);
}
void setText(Dataset& ds, const char* field, const QString& t) {
    ds.fieldByName(QString::fromLatin1(field)).setAsString(t);
}
void editIfBrowsing(Dataset& ds) {
    if (!Forms::editing(ds))
        ds.edit();
}
void reopen(Dataset* ds) {
    if (ds->isActive()) {
        ds->close();
        ds->open();
    }
}
void ensureOpen(Dataset* ds) {
    if (!ds->isActive())
        ds->open();
}
// Stands on the row of the key; false for none.
bool standOn(Dataset* ds, const char* keyField, const QVariant& key) {
    if (key.isNull() || key.toLongLong() <= 0)
        return false;
    ensureOpen(ds);
    if (ds->filtered())
        ds->setFiltered(false);
    const QString field = QString::fromLatin1(keyField);
    if (!ds->isEmpty() && ds->fieldByName(field).Value().toLongLong() == key.toLongLong())
        return true;
    if (ds->locate(field, key))
        return true;
    // A row stored since the list was read.
    if (Forms::editing(*ds) || ds->master())
        return false;
    ds->close();
    ds->open();
    return ds->locate(field, key);
}
QVariantList row(const QString& sql, const QVariantList& binds) {
    return SqlRun::firstRow(sql, binds, SqlText::Braced);
}
bool exists(const char* table, const char* key, const QVariant& id) {
    if (id.isNull() || id.toLongLong() <= 0)
        return false;
    return !row(QStringLiteral("Select {%2} From {%1} Where {%2} = ?")
                    .arg(QString::fromLatin1(table), QString::fromLatin1(key)),
                {id})
                .isEmpty();
}
// The key of the directory row whose Name is the text exactly; null when
// none (or for an empty text).
QVariant keyByName(const char* table, const char* key, const QString& name) {
    if (name.isEmpty())
        return QVariant();
    const QVariantList r = row(QStringLiteral("Select {%2} From {%1} Where {Name} = ? Order By {%2}")
                                   .arg(QString::fromLatin1(table), QString::fromLatin1(key)),
                               {name});
    return r.isEmpty() ? QVariant() : r.value(0);
}

// The first row (by key) of the table whose text columns equal the texts,
// letter case aside (an empty text matching an empty or missing value),
// and whose further condition holds. Each text narrows the rows through the
// dialect's prefix match, which an index answers; the exact comparison is
// made here.
struct TextMatch {
    const char* column;
    QString text;
};
QVariant findRow(const char* table, const char* key, const std::vector<TextMatch>& texts,
                 const QString& condition = QString(), const QVariantList& conditionBinds = {}) {
    const SqlDialect& d = DbConnection::current().dialect();
    QStringList where, columns;
    QVariantList binds;
    for (const TextMatch& t : texts) {
        const QString c = QStringLiteral("{%1}").arg(QString::fromLatin1(t.column));
        columns << c;
        if (t.text.isEmpty()) {
            where << QStringLiteral("(%1 Is Null Or %1 = '')").arg(c);
        } else {
            where << d.prefixCondition(c);
            binds << d.prefixValues(t.text);
        }
    }
    if (!condition.isEmpty()) {
        where << condition;
        binds << conditionBinds;
    }
    const QString sql = QStringLiteral("Select {%2}, %3 From {%1} Where %4 Order By {%2}")
                            .arg(QString::fromLatin1(table), QString::fromLatin1(key),
                                 columns.join(QStringLiteral(", ")), where.join(QStringLiteral(" And ")));
    QSqlQuery q = SqlRun::exec(sql, binds, SqlText::Braced);
    while (q.next()) {
        bool all = true;
        for (int i = 0; all && i < int(texts.size()); ++i)
            all =
                QString::compare(q.value(i + 1).toString(), texts[size_t(i)].text, Qt::CaseInsensitive) == 0;
        if (all)
            return q.value(0);
    }
    return QVariant();
}

// The owner kind of the holder: found, and whether a legal entity.
std::pair<bool, bool> ownerKind() {
    const QVariantList r =
        row(QStringLiteral("Select {ID_TypeUser} From {TypeOwner} Where {ID_TypeOwner} = ?"),
            {value(*DM1->TbUser, "ID_TypeOwner")});
    if (r.isEmpty())
        return {false, false};
    return {true, r.value(0).toBool()};
}

// FindOrAddStreet with the street kind named by the box ("4" when none is).
int street(const QString& ikn, const QString& kind, const QString& name) {
    if (name.isEmpty())
        return 0;
    const QVariant type = keyByName("TypeStreet", "ID_TypeStreet", kind);
    return DM2->FindOrAddStreet(ikn.left(10), type.isNull() ? QStringLiteral("4") : type.toString(), name,
                                QString(), QString(), QString());
}

// What a save writes into a row: every column, or (for a row found by its
// values) only those whose box holds text.
struct Writer {
    Dataset& ds;
    bool onlyFilled;
    void text(const char* column, const QString& box) {
        if (!onlyFilled || !box.isEmpty())
            setText(ds, column, box);
    }
    void date(const char* column, const QString& box) {
        if (!onlyFilled || !box.isEmpty())
            set(ds, column, TypedDate(box));
    }
    void key(const char* column, const QString& box, const QVariant& key) {
        if (!onlyFilled || !box.isEmpty())
            set(ds, column, key);
    }
    // A directory key by name: a name not found leaves the column alone.
    void named(const char* column, const QVariant& key) {
        if (!key.isNull())
            set(ds, column, key);
    }
};

// Step 4: the decision with its body and representative; its key, 0 for none.
QVariant saveDecision(const Boxes& b) {
    if (b.decName.isEmpty())
        return 0;
    TDM1& dm = *DM1;
    for (Dataset* ds : {dm.QbDecision, dm.QbFirm, dm.QbPeople}) {
        ensureOpen(ds);
        if (ds->filtered())
            ds->setFiltered(false);
    }
    const QVariant held = value(*dm.TbUser, "ID_Decision");
    QVariant key;
    if (!held.isNull() && held.toLongLong() > 0) {
        const QVariantList r =
            row(QStringLiteral("Select {Dec_Num} From {Decision} Where {ID_Decision} = ?"), {held});
        if (!r.isEmpty() && r.value(0).toString() == b.decNumber)
            key = held;
    }
    if (key.isNull()) {
        const QVariant date = TypedDate(b.decDate);
        key = date.isNull()
                  ? findRow("Decision", "ID_Decision", {{"ID_Kuatu", b.decIkn}, {"Dec_Num", b.decNumber}},
                            QStringLiteral("{Dec_Date} Is Null"))
                  : findRow("Decision", "ID_Decision", {{"ID_Kuatu", b.decIkn}, {"Dec_Num", b.decNumber}},
                            QStringLiteral("{Dec_Date} >= ? And {Dec_Date} < ?"),
                            {DbConnection::current().dialect().dateValue(date.toDate()),
                             DbConnection::current().dialect().dateValue(date.toDate().addDays(1))});
    }
    Dataset& dec = *dm.QbDecision;
    if (standOn(&dec, "ID_Decision", key))
        dec.edit();
    else
        dec.append();
    setText(dec, "Name", b.decName);
    setText(dec, "ID_Kuatu", b.decIkn);
    set(dec, "Dec_Date", TypedDate(b.decDate));
    setText(dec, "Dec_Num", b.decNumber);
    setText(dec, "Blank_Num", b.decBlank);
    const QVariant kind = keyByName("TypeDec", "ID_TypeDec", b.decType);
    if (!kind.isNull())
        set(dec, "ID_Typeorgan", kind);

    if (!b.decFirm.isEmpty()) {
        QVariant firm = value(dec, "ID_Firm");
        if (!exists("Firm", "ID_Firm", firm))
            firm = findRow("Firm", "ID_Firm", {{"ID_Kuatu", b.decIkn}, {"Name_Who", b.decFirm}});
        Dataset& firms = *dm.QbFirm;
        if (standOn(&firms, "ID_Firm", firm))
            firms.edit();
        else
            firms.append();
        setText(firms, "ID_Kuatu", b.decIkn);
        setText(firms, "Name_Who", b.decFirm);
        firms.post();
        set(dec, "ID_Firm", value(firms, "ID_Firm"));
    }
    if (!b.decPeople.isEmpty()) {
        QVariant people = value(dec, "ID_People");
        if (!exists("People", "ID_People", people))
            people = findRow("People", "ID_People", {{"ID_Kuatu", b.decIkn}, {"Family", b.decPeople}});
        Dataset& persons = *dm.QbPeople;
        if (standOn(&persons, "ID_People", people))
            persons.edit();
        else
            persons.append();
        setText(persons, "ID_Kuatu", b.decIkn);
        setText(persons, "Family", b.decPeople);
        persons.post();
        set(dec, "ID_People", value(persons, "ID_People"));
    }
    dec.post();
    return value(dec, "ID_Decision");
}

// Step 5: the subject; the holder's ID_People and ID_Firm.
std::pair<QVariant, QVariant> saveSubject(const Boxes& b, int subjectStreet) {
    const auto [found, isFirm] = ownerKind();
    if (b.userName.isEmpty() || !found)
        return {0, 0};
    TDM1& dm = *DM1;
    const QVariant streetKey = subjectStreet;
    const QString streetCondition = subjectStreet == 0
                                        ? QStringLiteral("({ID_Street} Is Null Or {ID_Street} = 0)")
                                        : QStringLiteral("{ID_Street} = ?");
    const QVariantList streetBinds = subjectStreet == 0 ? QVariantList{} : QVariantList{subjectStreet};
    const QVariant country1 = keyByName("Country", "ID_Country", b.country1);
    const QVariant country2 = keyByName("Country", "ID_Country", b.country2);
    const QVariant typeDoc = keyByName("TypeDoc", "ID_TypeDoc", b.typeDoc);
    // The row the subject is written into: the holder's own (written as
    // typed), one found by code or by name and address (only its columns
    // whose boxes hold text), or a new one. Its key after the post.
    const auto write = [&](Dataset& rows, const char* keyField, const char* table,
                           const std::function<QVariant()>& find,
                           const std::function<void(Writer&)>& columns) {
        QVariant key = value(*dm.TbUser, keyField);
        const bool current = exists(table, keyField, key);
        if (!current)
            key = find();
        ensureOpen(&rows);
        if (rows.filtered())
            rows.setFiltered(false);
        const bool stored = standOn(&rows, keyField, key);
        if (stored)
            rows.edit();
        else
            rows.append();
        Writer w{rows, stored && !current};
        w.text("ID_Kuatu", b.userIkn);
        w.key("ID_Street", b.userStreet, streetKey);
        w.text("Address", b.userAddress);
        w.text("Num_House", b.userHouse);
        w.text("Num_GrpHouse", b.userBlock);
        w.text("Num_Flat", b.userFlat);
        w.named("Citizenship", country2);
        w.named("ID_TypeDoc", typeDoc);
        columns(w);
        rows.post();
        return value(rows, keyField);
    };
    if (!isFirm) {
        const QVariant person = write(
            *dm.QbPeople, "ID_People", "People",
            [&] {
                return !b.userCode.isEmpty() ? findRow("People", "ID_People", {{"Taxcode", b.userCode}})
                                             : findRow("People", "ID_People",
                                                       {{"Family", b.userName},
                                                        {"ID_Kuatu", b.userIkn},
                                                        {"Num_House", b.userHouse}},
                                                       streetCondition, streetBinds);
            },
            [&](Writer& w) {
                w.text("Taxcode", b.userCode);
                w.text("Family", b.userName);
                w.text("Family2", b.family2);
                w.text("Family3", b.family3);
                w.named("ID_Country", country1);
                w.text("Pas_Serial", b.docSerial);
                w.text("Pas_Number", b.docNumber);
                w.text("Pas_Take", b.docTake);
                w.date("Pas_Date", b.dateTake);
                w.date("DateBirthes", b.birthes);
            });
        return {person, 0};
    }
    const QVariant firm = write(
        *dm.QbFirm, "ID_Firm", "Firm",
        [&] {
            return !b.userCode.isEmpty()
                       ? findRow("Firm", "ID_Firm", {{"ID_Code", b.userCode}})
                       : findRow("Firm", "ID_Firm", {{"Name_Who", b.userName}, {"ID_Kuatu", b.userIkn}});
        },
        [&](Writer& w) {
            w.text("ID_Code", b.userCode);
            w.text("Name_Who", b.userName);
            w.text("Name_Towhom", b.family2);
            w.text("Name_Whom", b.family3);
            w.text("Num_Doc", b.docSerial);
            w.date("Date_Reg", b.dateTake);
        });
    return {0, firm};
}

// A link of the current document with the parcel and holder, unless the
// document has one with the parcel already.
void linkDocument(Dataset& links, const char* table, const char* keyField, const QVariant& doc) {
    Dataset& parcel = *DM1->QbObject;
    Dataset& holder = *DM1->TbUser;
    const QVariantList there =
        row(QStringLiteral("Select Count(*) From {%1} Where {%2} = ? And {ID_Object} = ?")
                .arg(QString::fromLatin1(table), QString::fromLatin1(keyField)),
            {doc, value(parcel, "ID_Object")});
    if (there.value(0).toInt() > 0)
        return;
    ensureOpen(&links);
    links.append();
    set(links, "ID_Object", value(parcel, "ID_Object"));
    setText(links, "Address", text(parcel, "Address"));
    set(links, "ID_User", value(holder, "ID_User"));
    setText(links, "NameUser", text(holder, "NameUser"));
    links.post();
}

// A document's list read again on the key, its parcel-and-holder query too.
void rereadOn(Dataset* docs, Dataset* ofParcel, const char* keyField, const QVariant& key) {
    docs->close();
    docs->open();
    standOn(docs, keyField, key);
    if (ofParcel->isActive()) {
        ofParcel->close();
        ofParcel->open();
    }
}

void saveDocuments(const Panels& panels, const QDate& today) {
    TDM1& dm = *DM1;
    Dataset& doc = *dm.QbTechDoc;
    if (panels.techDoc && doc.isActive() && !text(doc, "ID_Kuatu").trimmed().isEmpty()) {
        if (Forms::editing(doc))
            doc.post();
        const QVariant key = value(doc, "ID_TechDoc");
        rereadOn(&doc, dm.QiTechDoc, "ID_TechDoc", key);
        linkDocument(*dm.TbTechDocLnk, "TechDocLnk", "ID_TechDoc", key);
    }
    Dataset& act = *dm.QbGosAkt;
    if (panels.gosAkt && act.isActive() && !text(act, "Blank_Num").trimmed().isEmpty() &&
        !text(act, "ID_Kuatu").trimmed().isEmpty()) {
        if (Forms::editing(act))
            act.post();
        const QVariant key = value(act, "ID_Gosakt");
        linkDocument(*dm.TbGosAktLnk, "GosaktLnk", "ID_Gosakt", key);
        rereadOn(&act, dm.QiGosAkt, "ID_Gosakt", key);
    }
    Dataset& card = *dm.QbRegCard;
    if (panels.regCard && card.isActive() && !text(card, "C_Number").trimmed().isEmpty() &&
        !text(card, "IKN").trimmed().isEmpty()) {
        editIfBrowsing(card);
        Dataset& acts = *dm.QiGosAkt;
        ensureOpen(&acts);
        const QVariant last = value(*dm.TbUser, "DateLast");
        const bool running = last.isNull() || last.toDateTime().date() > today;
        if (!acts.isEmpty() && running) {
            acts.first();
            set(card, "ID_Gosakt", value(acts, "ID_Gosakt"));
            set(card, "ID_TypeLegal", value(acts, "ID_TypeLegal"));
        }
        const QVariantList dec =
            row(QStringLiteral("Select {Name}, {Blank_Num} From {Decision} Where {ID_Decision} = ?"),
                {value(*dm.TbUser, "ID_Decision")});
        if (!dec.isEmpty() && !dec.value(1).toString().trimmed().isEmpty() &&
            text(card, "Card_Note").isEmpty())
            setText(card, "Card_Note",
                    dec.value(0).toString() + QLatin1Char(' ') + dec.value(1).toString().trimmed());
        card.post();
        const QVariant key = value(card, "ID_RegCard");
        linkDocument(*dm.TbRegCardLnk, "RegCardLnk", "ID_RegCard", key);
        rereadOn(&card, dm.QiRegCard, "ID_RegCard", key);
    }
}

// A row's pending edit, to be put back after a failed save.
struct Pending {
    Dataset* ds;
    const char* keyField;
    Dataset::State state = Dataset::State::Browse;
    QVariant key;
    QHash<QString, QVariant> values;
};
Pending keep(Dataset* ds, const char* keyField) {
    Pending p{ds, keyField, Dataset::State::Browse, QVariant(), {}};
    if (!ds->isActive() || !Forms::editing(*ds))
        return p;
    p.state = ds->state();
    p.key = value(*ds, keyField);
    for (const DatasetField* f : ds->fields())
        if (f->kind() == FieldKind::Data &&
            f->name().compare(QString::fromLatin1(keyField), Qt::CaseInsensitive) != 0)
            p.values.insert(f->name(), f->Value());
    return p;
}
void putBack(const Pending& p) {
    if (p.state == Dataset::State::Browse)
        return;
    if (p.state == Dataset::State::Insert || !standOn(p.ds, p.keyField, p.key)) {
        p.ds->append();
    } else {
        p.ds->edit();
    }
    for (auto it = p.values.constBegin(); it != p.values.constEnd(); ++it) {
        DatasetField& f = p.ds->fieldByName(it.key());
        if (f.Value() != it.value() && !(f.Value().isNull() && it.value().isNull()))
            f.setValue(it.value());
    }
}
} // namespace

QVariant TypedDate(const QString& t) {
    if (t.size() <= 7)
        return QVariant();
    bool ok = false;
    const QDateTime d = DatasetFormat::textToDateTime(t.trimmed(), &ok);
    if (!ok)
        throw VlmError(QStringLiteral("%1 не является датой").arg(quotedText(t)));
    return d;
}

QDate BirthDateFromCode(const QString& code) {
    const QString head = code.trimmed().left(5);
    if (head.size() < 5)
        return QDate();
    for (const QChar c : head)
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return QDate();
    return QDate(1900, 1, 1).addDays(head.toInt() - 1);
}

bool OwnerKindFound() {
    return ownerKind().first;
}

bool SubjectIsFirm() {
    return ownerKind().second;
}

Panels Open() {
    TDM1& dm = *DM1;
    Dataset& parcel = *dm.QbObject;
    editIfBrowsing(parcel);
    Dataset& holder = *dm.TbUser;
    ensureOpen(&holder);
    if (Forms::hasRows(holder))
        editIfBrowsing(holder);
    else
        holder.append();
    Panels panels;
    const auto position = [](Dataset* docs, Dataset* ofParcel, const char* keyField) {
        // Read now: another window may have linked a document meanwhile.
        ofParcel->close();
        ofParcel->open();
        if (ofParcel->isEmpty())
            return false;
        ofParcel->first();
        if (!standOn(docs, keyField, value(*ofParcel, keyField)))
            return false;
        docs->edit();
        return true;
    };
    panels.techDoc = position(dm.QbTechDoc, dm.QiTechDoc, "ID_TechDoc");
    panels.regCard = position(dm.QbRegCard, dm.QiRegCard, "ID_RegCard");
    panels.gosAkt = position(dm.QbGosAkt, dm.QiGosAkt, "ID_Gosakt");
    return panels;
}

void NewTechDoc() {
    Dataset& doc = *DM1->QbTechDoc;
    ensureOpen(&doc);
    doc.append();
    setText(doc, "ID_Kuatu", text(*DM1->QbObject, "IKN"));
}

namespace {
// The register number after the last row in the list's order (by number
// when the list's register chose none): the next value of its series.
QString nextNumber(Dataset& list, RegistryNumbers::Document document, const char* column,
                   const QString& keyColumn, const char* keyField) {
    ensureOpen(&list);
    if (Forms::editing(list))
        list.cancel();
    if (Documents::OrderLine(list).isEmpty())
        Documents::Requery(list, QStringLiteral("Order By ") + keyColumn, QString::fromLatin1(keyField));
    QString last;
    if (!list.isEmpty()) {
        list.last();
        last = text(list, column);
    }
    return RegistryNumbers::NextInSeries(document, last).left(255);
}
} // namespace

QString NextBlankNumber() {
    return nextNumber(*DM1->QbGosAkt, RegistryNumbers::Document::GosAkt, "Blank_Num",
                      RegisterNumberValue::kActKey, "ID_Gosakt");
}

void NewGosAkt() {
    Dataset& act = *DM1->QbGosAkt;
    const QString next = NextBlankNumber();
    act.append();
    setText(act, "ID_Kuatu", text(*DM1->QbObject, "IKN"));
    DM1->ProposeNumber(&act, QStringLiteral("Blank_Num"), next);
}

QString NextCardNumber() {
    return nextNumber(*DM1->QbRegCard, RegistryNumbers::Document::RegCard, "C_Number",
                      RegisterNumberValue::kCardKey, "ID_RegCard");
}

void NewRegCard() {
    TDM1& dm = *DM1;
    Dataset& card = *dm.QbRegCard;
    const QString next = NextCardNumber();
    card.append();
    setText(card, "IKN", text(*dm.QbObject, "IKN"));
    dm.ProposeNumber(&card, QStringLiteral("C_Number"), next);
    set(card, "C_Date", QDateTime(QDate::currentDate(), QTime()));
    Dataset& holder = *dm.TbUser;
    const QVariant owner = value(holder, "ID_TypeOwner");
    const QVariantList kind =
        row(QStringLiteral("Select {ID_TypeRight}, {ID_TypeUser} From {TypeOwner} Where {ID_TypeOwner} = ?"),
            {owner});
    if (!kind.isEmpty()) {
        set(card, "ID_TypeRight", kind.value(0));
        set(card, "ID_TypeUser", owner.toInt() == 11 ? 4 : kind.value(1).toBool() ? 3 : 1);
    }
    Dataset& acts = *dm.QiGosAkt;
    ensureOpen(&acts);
    if (!acts.isEmpty()) {
        acts.first();
        set(card, "ID_Gosakt", value(acts, "ID_Gosakt"));
        set(card, "ID_TypeLegal", value(acts, "ID_TypeLegal"));
    }
    const QVariantList dec =
        row(QStringLiteral("Select {Name}, {Blank_Num} From {Decision} Where {ID_Decision} = ?"),
            {value(holder, "ID_Decision")});
    if (!dec.isEmpty() && !dec.value(1).toString().trimmed().isEmpty())
        setText(card, "Card_Note",
                dec.value(0).toString() + QLatin1Char(' ') + dec.value(1).toString().trimmed());
}

QString DocumentNumberProblem(const Panels& panels) {
    TDM1& dm = *DM1;
    const auto filled = [](const Dataset& ds, const char* column) {
        return !text(ds, column).trimmed().isEmpty();
    };
    const auto isNew = [](const Dataset& ds) {
        return ds.isActive() && ds.state() == Dataset::State::Insert;
    };
    struct Document {
        bool saved;
        const char* panel;
        const Dataset* ds;
        const char* number;
    };
    const Document documents[] = {
        {panels.techDoc && isNew(*dm.QbTechDoc) && filled(*dm.QbTechDoc, "ID_Kuatu"),
         "Техническая документация", dm.QbTechDoc, "ID_Kuatu"},
        {panels.gosAkt && isNew(*dm.QbGosAkt) && filled(*dm.QbGosAkt, "ID_Kuatu") &&
             filled(*dm.QbGosAkt, "Blank_Num"),
         "Государственный акт", dm.QbGosAkt, "ID_Kuatu"},
        {panels.regCard && isNew(*dm.QbRegCard) && filled(*dm.QbRegCard, "IKN") &&
             filled(*dm.QbRegCard, "C_Number"),
         "Регистрационная карточка", dm.QbRegCard, "IKN"},
    };
    for (const Document& d : documents) {
        if (!d.saved)
            continue;
        const QString number = text(*d.ds, d.number);
        const QString head = number.left(5);
        const bool digits = std::all_of(head.cbegin(), head.cend(), [](QChar c) {
            return c >= QLatin1Char('0') && c <= QLatin1Char('9');
        });
        if (digits)
            continue;
        const QString panel = QString::fromUtf8(d.panel);
        if (number.trimmed().startsWith(QStringLiteral("б/н"), Qt::CaseInsensitive))
            return panel +
                   QStringLiteral(": участку ещё не присвоен кадастровый номер (в поле \"Кадастровый номер\" "
                                  "стоит \"%1\"). Штрих-код документа составляется по кадастровому номеру: "
                                  "впишите номер участка в поле \"Кадастровый номер\" документа.")
                       .arg(number.trimmed());
        return panel +
               QStringLiteral(": кадастровый номер \"%1\" должен начинаться с пяти цифр, по ним "
                              "составляется штрих-код документа. Исправьте поле \"Кадастровый номер\".")
                   .arg(number.trimmed());
    }
    return QString();
}

void Save(const Boxes& b, const Panels& panels, const QDate& today) {
    if (const QString problem = DocumentNumberProblem(panels); !problem.isEmpty())
        throw VlmError(problem);
    TDM1& dm = *DM1;
    // Steps that fail leave nothing: the rows as typed are kept to be put
    // back once the lists are read again.
    const std::vector<Pending> pending = {keep(dm.QbObject, "ID_Object"), keep(dm.TbUser, "ID_User"),
                                          keep(dm.QbTechDoc, "ID_TechDoc"), keep(dm.QbGosAkt, "ID_Gosakt"),
                                          keep(dm.QbRegCard, "ID_RegCard")};
    Transaction tx(DbConnection::current());
    try {
        Dataset& parcel = *dm.QbObject;
        Dataset& holder = *dm.TbUser;
        editIfBrowsing(parcel);
        const QString ikn = text(parcel, "IKN");
        set(parcel, "ID_Street", street(ikn, b.streetKind, b.street));
        const int subjectStreet = street(b.userIkn, b.userStreetKind, b.userStreet);
        const QVariant decision = saveDecision(b);
        const auto [people, firm] = saveSubject(b, subjectStreet);
        editIfBrowsing(holder);
        set(holder, "ID_People", people);
        set(holder, "ID_Firm", firm);
        set(holder, "ID_Decision", decision);
        holder.post();
        if (Forms::editing(parcel))
            parcel.post();
        for (Dataset* ds : {dm.qbCardLand, dm.qbCardUser, dm.qbCardDec})
            reopen(ds);
        dm.QiObject->close();
        dm.QiDecision->close();
        saveDocuments(panels, today);
        tx.commit();
    } catch (...) {
        tx.rollback();
        // What the lists hold no longer is what the database holds.
        // Details first: a link left half-made would be posted on closing.
        for (Dataset* ds :
             {dm.TbTechDocLnk, dm.TbGosAktLnk, dm.TbRegCardLnk, dm.TbWorking, dm.TbUser, dm.QbObject,
              dm.QbTechDoc, dm.QbGosAkt, dm.QbRegCard, dm.QbDecision, dm.QbFirm, dm.QbPeople, DM2->TbStreet})
            if (ds->isActive() && Forms::editing(*ds))
                ds->cancel();
        Documents::Reread(*dm.QbObject, QStringLiteral("ID_Object"));
        for (Dataset* ds :
             {dm.QbTechDoc, dm.QbGosAkt, dm.QbRegCard, dm.QbDecision, dm.QbFirm, dm.QbPeople, DM2->TbStreet})
            if (ds->isActive())
                Documents::Reread(*ds, ds->keyFields().value(0));
        for (const Pending& p : pending)
            putBack(p);
        throw;
    }
}

void Cancel() {
    TDM1& dm = *DM1;
    for (Dataset* ds : {dm.TbUser, dm.QbObject, dm.QbTechDoc, dm.QbGosAkt, dm.QbRegCard})
        if (ds->isActive() && Forms::editing(*ds))
            ds->cancel();
}

} // namespace RegistrationSave
