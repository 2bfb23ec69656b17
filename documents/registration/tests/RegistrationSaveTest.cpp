// The land-right registration in one pass without its window: opening, the
// new documents' numbers, the save of decision, subject, holder, parcel and
// documents, its all-or-nothing failure, and cancel.
#include "documents/registration/RegistrationSave.h"
#include "data/tests/ModulesFixture.h"
#include "data/tests/WorkingRows.h"
#include "documents/tests/DocumentsTestSupport.h"
#include "platform/dataset/Dataset.h"
#include "platform/dataset/DatasetField.h"
#include "testsupport/RegisterBuilder.h"
#include "testsupport/ScriptedPrompt.h"

#include <QFile>
#include <QSqlQuery>
#include <QSqlRecord>
#include <gtest/gtest.h>

using RegistrationSave::Boxes;
using RegistrationSave::Panels;

namespace {
const QString kIkn = QStringLiteral("3510100000:01:001:0001");

// A parcel with one holder (a person unless told) and the owner kinds:
// 1 a person, 5 a legal entity, 11 a person whose cards name kind 4.
struct RegDb {
    Modules m;
    RegisterBuilder build{m.conn()};
    int parcel = 0, holder = 0;
    explicit RegDb(DbKind kind, bool withHolder = true, int owner = 1) : m(kind) {
        build.ownership({.ID_TypeOwner = 1,
                         .Number = QStringLiteral("1"),
                         .Name = u("приватна"),
                         .ID_TypeUser = false,
                         .ID_TypeRight = 1});
        build.ownership({.ID_TypeOwner = 5,
                         .Number = QStringLiteral("5"),
                         .Name = u("юридична"),
                         .ID_TypeUser = true,
                         .ID_TypeRight = 2});
        build.ownership({.ID_TypeOwner = 11,
                         .Number = QStringLiteral("11"),
                         .Name = u("спільна"),
                         .ID_TypeUser = false,
                         .ID_TypeRight = 3});
        parcel = WorkingRows::addParcel(m, kIkn, u("вул. Садова, 1"));
        if (withHolder)
            holder = build.holder({.ID_Object = parcel,
                                   .ID_TypeOwner = owner,
                                   .NameUser = u("Петренко П.П."),
                                   .DateFirst = QDateTime(QDate(2020, 1, 1), QTime())});
        WorkingRows::startWorking(m);
        toParcel();
    }
    TDM1& dm() { return *m.dm1; }
    void toParcel() {
        for (Dataset* ds : {dm().QbPeople, dm().QbFirm, dm().QbDecision}) {
            ds->close();
            ds->open();
        }
        WorkingRows::toParcel(m, kIkn);
        dm().TbUser->close();
        dm().TbUser->open();
    }
    int count(const char* table) {
        return m.value(QStringLiteral("Select Count(*) From %1").arg(QString::fromLatin1(table))).toInt();
    }
    QVariant holderValue(const char* column) {
        return m.value(
            QStringLiteral("Select %1 From UserRec Where ID_Object = ?").arg(QString::fromLatin1(column)),
            {parcel});
    }
    QVariant of(const char* table, const char* column, const char* key, const QVariant& id) {
        return m.value(
            QStringLiteral("Select %1 From %2 Where %3 = ?")
                .arg(QString::fromLatin1(column), QString::fromLatin1(table), QString::fromLatin1(key)),
            {id});
    }
    void setHolder(const char* column, const QVariant& v) {
        m.run(QStringLiteral("Update UserRec Set %1 = ? Where ID_User = ?").arg(QString::fromLatin1(column)),
              {v, holder});
        toParcel();
    }
    // Every table the save writes, as text.
    QStringList everything() {
        QStringList all;
        for (const char* t : {"Object", "UserRec", "Decision", "People", "Firm", "Street", "TechDoc",
                              "TechDocLnk", "GosAkt", "GosaktLnk", "RegCard", "RegCardLnk"}) {
            QSqlQuery q = m.run(QStringLiteral("Select * From %1").arg(QString::fromLatin1(t)));
            QStringList rows;
            while (q.next()) {
                QStringList cells;
                for (int i = 0; i < q.record().count(); ++i)
                    cells << q.value(i).toString();
                rows << cells.join(QLatin1Char('|'));
            }
            rows.sort();
            all << QString::fromLatin1(t) + QLatin1Char(':') + rows.join(QLatin1Char('\n'));
        }
        return all;
    }
};

Boxes named(const char* name) {
    Boxes b;
    b.userName = u(name);
    return b;
}
} // namespace

// Empty subject, decision and street boxes store 0 as the holder's
// person, firm and decision and the parcel's street; a typed street is
// found or added in the parcel's settlement with the named kind.
VLM_BOTH_BACKENDS(Registration, EmptyBoxesStoreZeros, DbKind kind) {
    RegDb db(kind);
    RegistrationSave::Open();
    RegistrationSave::Save(Boxes{}, Panels{});
    EXPECT_EQ(db.holderValue("ID_People").toInt(), 0);
    EXPECT_FALSE(db.holderValue("ID_People").isNull());
    EXPECT_EQ(db.holderValue("ID_Firm").toInt(), 0);
    EXPECT_EQ(db.holderValue("ID_Decision").toInt(), 0);
    EXPECT_FALSE(db.of("Object", "ID_Street", "ID_Object", db.parcel).isNull());
    EXPECT_EQ(db.of("Object", "ID_Street", "ID_Object", db.parcel).toInt(), 0);
    EXPECT_EQ(db.count("Decision"), 0);
    EXPECT_EQ(db.count("People"), 0);

    db.build.insert(QStringLiteral("TypeStreet"),
                    {QStringLiteral("ID_TypeStreet"), QStringLiteral("Name"), QStringLiteral("NameSmall")},
                    {2, u("провулок"), u("пров.")});
    db.toParcel();
    RegistrationSave::Open();
    Boxes b;
    b.streetKind = u("провулок");
    b.street = u("Тихий");
    RegistrationSave::Save(b, Panels{});
    const QVariant street = db.of("Object", "ID_Street", "ID_Object", db.parcel);
    EXPECT_GT(street.toInt(), 0);
    EXPECT_EQ(db.of("Street", "NameStreet", "ID_Street", street).toString(), u("Тихий"));
    EXPECT_EQ(db.of("Street", "ID_TypeStreet", "ID_Street", street).toInt(), 2);
    EXPECT_EQ(db.of("Street", "ID_Kuatu", "ID_Street", street).toString(), QStringLiteral("3510100000"));
}

// Which decision the typed values edit: the holder's own when its number
// is typed (code and date aside), else the one with that code, number and
// date, else a new one; a kind by name, a body and a representative found
// by code and name or added.
VLM_BOTH_BACKENDS(Registration, DecisionFoundOrAdded, DbKind kind) {
    RegDb db(kind);
    const QDateTime d1(QDate(2019, 5, 6), QTime());
    const int own = db.build.decision({.ID_Kuatu = QStringLiteral("3510100000"),
                                       .Name = u("Рішення"),
                                       .Dec_Date = d1,
                                       .Dec_Num = QStringLiteral("12")});
    const int other = db.build.decision({.ID_Kuatu = QStringLiteral("3510100000"),
                                         .Name = u("Інше"),
                                         .Dec_Date = QDateTime(QDate(2018, 1, 2), QTime()),
                                         .Dec_Num = u("7а")});
    db.build.insert(QStringLiteral("TypeDec"), {QStringLiteral("ID_TypeDec"), QStringLiteral("Name")},
                    {3, u("рішення сесії")});
    db.setHolder("ID_Decision", own);

    const struct {
        const char* number;
        const char* code;
        const char* date;
        int edits; // 0: a new decision
    } cases[] = {
        {"12", "3510199999", "01.01.2001", own},
        {"7А", "3510100000", "02.01.2018", other},
        {"7а", "3510100000", "03.01.2018", 0},
        {"12 ", "3510100000", "06.05.2019", 0},
    };
    int decisions = 2;
    for (const auto& c : cases) {
        db.setHolder("ID_Decision", own);
        RegistrationSave::Open();
        Boxes b;
        b.decName = u("Рішення №") + u(c.number);
        b.decNumber = u(c.number);
        b.decIkn = QString::fromLatin1(c.code);
        b.decDate = QString::fromLatin1(c.date);
        b.decType = u("рішення сесії");
        b.decFirm = u("Сільрада");
        b.decPeople = u("Голова");
        RegistrationSave::Save(b, Panels{});
        const QVariant linked = db.holderValue("ID_Decision");
        if (c.edits) {
            EXPECT_EQ(linked.toInt(), c.edits) << c.number;
        } else {
            ++decisions;
            EXPECT_NE(linked.toInt(), own) << c.number;
            EXPECT_NE(linked.toInt(), other) << c.number;
        }
        EXPECT_EQ(db.count("Decision"), decisions) << c.number;
        EXPECT_EQ(db.of("Decision", "Name", "ID_Decision", linked).toString(), b.decName);
        EXPECT_EQ(db.of("Decision", "Dec_Num", "ID_Decision", linked).toString(), b.decNumber);
        EXPECT_EQ(db.of("Decision", "ID_Kuatu", "ID_Decision", linked).toString(), b.decIkn);
        EXPECT_EQ(db.of("Decision", "ID_Typeorgan", "ID_Decision", linked).toInt(), 3);
        const QVariant firm = db.of("Decision", "ID_Firm", "ID_Decision", linked);
        EXPECT_EQ(db.of("Firm", "Name_Who", "ID_Firm", firm).toString(), u("Сільрада"));
        const QVariant people = db.of("Decision", "ID_People", "ID_Decision", linked);
        EXPECT_EQ(db.of("People", "Family", "ID_People", people).toString(), u("Голова"));
    }
    // The own decision's body is edited; the other decision has none, so a
    // body is added for its code, and the new decisions find that one.
    EXPECT_EQ(db.count("Firm"), 2);
}

// The subject: a tax number of an existing person links the holder and
// writes the typed values into that person, keeping the columns whose boxes
// are empty; an empty tax number never matches; the holder's own person is
// written as typed; a 7-character date clears its column.
VLM_BOTH_BACKENDS(Registration, SubjectFoundByTaxNumber, DbKind kind) {
    RegDb db(kind);
    const int known = db.build.person({.Family = u("Стара"),
                                       .Address = u("вул. Лісова, 2"),
                                       .Taxcode = QStringLiteral("1234567890"),
                                       .Pas_Serial = u("АБ")});
    const int blank = db.build.person({.Family = u("Без коду"), .Address = u("вул. Польова, 3")});
    db.toParcel();

    RegistrationSave::Open();
    Boxes b = named("Нова Ганна");
    b.userCode = QStringLiteral("1234567890");
    b.birthes = QStringLiteral("01.02.1970");
    RegistrationSave::Save(b, Panels{});
    EXPECT_EQ(db.holderValue("ID_People").toInt(), known);
    EXPECT_EQ(db.holderValue("ID_Firm").toInt(), 0);
    EXPECT_EQ(db.of("People", "Family", "ID_People", known).toString(), u("Нова Ганна"));
    EXPECT_EQ(db.of("People", "Address", "ID_People", known).toString(), u("вул. Лісова, 2"));
    EXPECT_EQ(db.of("People", "Pas_Serial", "ID_People", known).toString(), u("АБ"));
    EXPECT_EQ(db.of("People", "DateBirthes", "ID_People", known).toDateTime().date(), QDate(1970, 2, 1));

    // Now the holder's own: written as typed, empty boxes included; seven
    // characters of a date clear it.
    db.toParcel();
    RegistrationSave::Open();
    b = named("Нова Ганна");
    b.userCode = QStringLiteral("1234567890");
    b.birthes = QStringLiteral("1.2.197");
    RegistrationSave::Save(b, Panels{});
    EXPECT_EQ(db.of("People", "Address", "ID_People", known).toString(), QString());
    EXPECT_EQ(db.of("People", "Pas_Serial", "ID_People", known).toString(), QString());
    EXPECT_TRUE(db.of("People", "DateBirthes", "ID_People", known).isNull());

    // A holder without a person and an empty code box: the person without a
    // code is not taken for it; a new person is added.
    db.setHolder("ID_People", QVariant());
    RegistrationSave::Open();
    RegistrationSave::Save(named("Іван"), Panels{});
    const int added = db.holderValue("ID_People").toInt();
    EXPECT_NE(added, blank);
    EXPECT_NE(added, known);
    EXPECT_EQ(db.of("People", "Family", "ID_People", added).toString(), u("Іван"));
    EXPECT_EQ(db.of("People", "Address", "ID_People", blank).toString(), u("вул. Польова, 3"));
}

// A legal entity found by its code is linked and keeps the columns whose
// boxes are empty; the holder's person becomes 0.
VLM_BOTH_BACKENDS(Registration, FirmFoundByCode, DbKind kind) {
    RegDb db(kind, true, 5);
    const int firm = db.build.firm(
        {.Name_Who = u("ТОВ Поле"), .Address = u("м. Київ"), .ID_Code = QStringLiteral("12345678")});
    db.setHolder("ID_People", 77);
    RegistrationSave::Open();
    Boxes b = named("ТОВ Поле-2");
    b.userCode = QStringLiteral("12345678");
    b.docSerial = u("серія 1");
    b.dateTake = QStringLiteral("03.04.2005");
    RegistrationSave::Save(b, Panels{});
    EXPECT_EQ(db.holderValue("ID_Firm").toInt(), firm);
    EXPECT_EQ(db.holderValue("ID_People").toInt(), 0);
    EXPECT_EQ(db.of("Firm", "Name_Who", "ID_Firm", firm).toString(), u("ТОВ Поле-2"));
    EXPECT_EQ(db.of("Firm", "Address", "ID_Firm", firm).toString(), u("м. Київ"));
    EXPECT_EQ(db.of("Firm", "Num_Doc", "ID_Firm", firm).toString(), u("серія 1"));
    EXPECT_EQ(db.of("Firm", "Date_Reg", "ID_Firm", firm).toDateTime().date(), QDate(2005, 4, 3));
    EXPECT_EQ(db.count("Firm"), 1);
}

// The three new documents: the act's number follows the greatest blank
// number in text order (from an empty text without acts), the card's the
// card numbers'; saved twice, each document keeps one link with the parcel.
VLM_BOTH_BACKENDS(Registration, NewDocumentsAndTheirLinks, DbKind kind) {
    RegDb db(kind);
    EXPECT_EQ(RegistrationSave::NextBlankNumber(), QStringLiteral("000001"));
    for (const char* blank : {"АБ000009", "АБ000010", "АБ000002"})
        db.build.act({.Blank_Num = u(blank), .ID_Kuatu = kIkn});
    db.dm().QbGosAkt->close();
    db.dm().QbGosAkt->open();
    db.toParcel();
    Panels panels = RegistrationSave::Open();
    EXPECT_FALSE(panels.techDoc || panels.gosAkt || panels.regCard);
    RegistrationSave::NewTechDoc();
    RegistrationSave::NewGosAkt();
    RegistrationSave::NewRegCard();
    EXPECT_EQ(db.dm().QbGosAkt->fieldByName(QStringLiteral("Blank_Num")).AsString(), u("АБ000011"));
    EXPECT_EQ(db.dm().QbRegCard->fieldByName(QStringLiteral("C_Number")).AsString(),
              QStringLiteral("000001"));
    EXPECT_EQ(db.dm().QbRegCard->fieldByName(QStringLiteral("ID_TypeRight")).AsInteger(), 1);
    EXPECT_EQ(db.dm().QbRegCard->fieldByName(QStringLiteral("ID_TypeUser")).AsInteger(), 1);
    panels = {true, true, true};
    RegistrationSave::Save(named("Петренко"), panels);
    EXPECT_EQ(db.count("TechDoc"), 1);
    EXPECT_EQ(db.count("GosAkt"), 4);
    EXPECT_EQ(db.count("RegCard"), 1);
    EXPECT_EQ(db.m.value(QStringLiteral("Select Barcode From TechDoc")).toString(),
              QStringLiteral("3510106000000001"));
    for (const char* link : {"TechDocLnk", "GosaktLnk", "RegCardLnk"}) {
        EXPECT_EQ(db.count(link), 1) << link;
        EXPECT_EQ(
            db.m.value(QStringLiteral("Select ID_Object From %1").arg(QString::fromLatin1(link))).toInt(),
            db.parcel);
        // The holder's name follows its person.
        EXPECT_EQ(
            db.m.value(QStringLiteral("Select NameUser From %1").arg(QString::fromLatin1(link))).toString(),
            u("Петренко"));
    }
    // The card took the new act.
    const QVariant act =
        db.m.value(QStringLiteral("Select ID_Gosakt From GosAkt Where Blank_Num = ?"), {u("АБ000011")});
    EXPECT_EQ(db.m.value(QStringLiteral("Select ID_Gosakt From RegCard")).toInt(), act.toInt());

    db.toParcel();
    panels = RegistrationSave::Open();
    EXPECT_TRUE(panels.techDoc && panels.gosAkt && panels.regCard);
    RegistrationSave::Save(named("Петренко"), panels);
    for (const char* link : {"TechDocLnk", "GosaktLnk", "RegCardLnk"})
        EXPECT_EQ(db.count(link), 1) << link;
}

// A card's act: a holder whose right ends today keeps the card's own act;
// one without an end date takes the newest act of the parcel and holder.
VLM_BOTH_BACKENDS(Registration, CardTakesTheNewestActWhileTheRightRuns, DbKind kind) {
    RegDb db(kind);
    const QDate today(2024, 6, 1);
    const int old =
        db.build.act({.Blank_Num = u("АА000001"), .ID_Kuatu = kIkn, .Link = {db.holder, db.parcel}});
    const int newest = db.build.act(
        {.Blank_Num = u("АА000002"), .ID_Kuatu = kIkn, .ID_TypeLegal = 7, .Link = {db.holder, db.parcel}});
    const int card = db.build.card({.C_Number = QStringLiteral("000005"),
                                    .IKN = kIkn,
                                    .ID_Gosakt = old,
                                    .ID_User = db.holder,
                                    .ID_Object = db.parcel});
    const struct {
        QVariant dateLast;
        int act;
    } cases[] = {{QDateTime(today, QTime()), old}, {QVariant(), newest}};
    for (const auto& c : cases) {
        db.m.run(QStringLiteral("Update RegCard Set ID_Gosakt = ? Where ID_RegCard = ?"), {old, card});
        db.setHolder("DateLast", c.dateLast);
        const Panels panels = RegistrationSave::Open();
        ASSERT_TRUE(panels.regCard);
        RegistrationSave::Save(Boxes{}, panels, today);
        EXPECT_EQ(db.of("RegCard", "ID_Gosakt", "ID_RegCard", card).toInt(), c.act);
    }
    EXPECT_EQ(db.of("RegCard", "ID_TypeLegal", "ID_RegCard", card).toInt(), 7);
}

// A failure at the card's link, at the decision or at the street leaves
// every table as it was, the error goes on, and the parcel, holder and
// documents keep what was typed.
VLM_BOTH_BACKENDS(Registration, FailureStoresNothing, DbKind kind) {
    const struct {
        const char* table;
        const char* op;
    } cases[] = {{"RegCardLnk", "INSERT"}, {"Decision", "INSERT"}, {"Street", "INSERT"}};
    for (const auto& c : cases) {
        RegDb db(kind);
        const QStringList before = db.everything();
        WorkingRows::failOn(db.m, QString::fromLatin1(c.table), QString::fromLatin1(c.op));
        RegistrationSave::Open();
        db.dm().QbObject->fieldByName(QStringLiteral("Address")).setAsString(u("вул. Нова, 5"));
        RegistrationSave::NewTechDoc();
        db.dm().QbTechDoc->fieldByName(QStringLiteral("Name")).setAsString(u("Проект"));
        RegistrationSave::NewGosAkt();
        RegistrationSave::NewRegCard();
        Boxes b = named("Петренко");
        b.decName = u("Рішення");
        b.decIkn = QStringLiteral("3510100000");
        b.street = u("Тиха");
        const QString message = WorkingRows::message([&] {
            RegistrationSave::Save(b, Panels{true, true, true});
        });
        EXPECT_TRUE(message.contains(QStringLiteral("injected failure"))) << c.table << message.toStdString();
        EXPECT_EQ(db.everything(), before) << c.table;
        EXPECT_EQ(db.dm().QbObject->fieldByName(QStringLiteral("Address")).AsString(), u("вул. Нова, 5"))
            << c.table;
        EXPECT_NE(db.dm().QbObject->state(), Dataset::State::Browse) << c.table;
        EXPECT_EQ(db.dm().TbUser->fieldByName(QStringLiteral("ID_User")).AsInteger(), db.holder) << c.table;
        EXPECT_EQ(db.dm().QbTechDoc->state(), Dataset::State::Insert) << c.table;
        EXPECT_EQ(db.dm().QbTechDoc->fieldByName(QStringLiteral("Name")).AsString(), u("Проект")) << c.table;
        // Cancel then drops it all.
        RegistrationSave::Cancel();
        EXPECT_EQ(db.everything(), before) << c.table;
    }
}

// A new document's barcode comes from its cadastral number: a parcel an
// import left without a number ("б/н") or a number that does not begin with
// five digits is refused before anything is written, in the form's terms;
// the number corrected in the document's box, the save goes through.
VLM_BOTH_BACKENDS(Registration, ANewDocumentNeedsARealCadastralNumber, DbKind kind) {
    const QString placeholder = u(": участку ещё не присвоен кадастровый номер (в поле \"Кадастровый номер\" "
                                  "стоит \"б/н\")");
    const QString notDigits = u(": кадастровый номер \"35a01:01\" должен начинаться с пяти цифр");
    const struct Case {
        const char* parcelIkn;
        void (*make)();
        Panels panels;
        Dataset* TDM1::*document;
        const char* column;
        const char* panel;
        QString message;
    } cases[] = {
        {"б/н",
         &RegistrationSave::NewTechDoc,
         {true, false, false},
         &TDM1::QbTechDoc,
         "ID_Kuatu",
         "Техническая документация",
         placeholder},
        {"б/н",
         &RegistrationSave::NewGosAkt,
         {false, true, false},
         &TDM1::QbGosAkt,
         "ID_Kuatu",
         "Государственный акт",
         placeholder},
        {"б/н",
         &RegistrationSave::NewRegCard,
         {false, false, true},
         &TDM1::QbRegCard,
         "IKN",
         "Регистрационная карточка",
         placeholder},
        {"35a01:01",
         &RegistrationSave::NewTechDoc,
         {true, false, false},
         &TDM1::QbTechDoc,
         "ID_Kuatu",
         "Техническая документация",
         notDigits},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.panel);
        RegDb db(kind);
        db.m.run(QStringLiteral("Update Object Set IKN = ? Where ID_Object = ?"),
                 {u(c.parcelIkn), db.parcel});
        WorkingRows::toParcel(db.m, u(c.parcelIkn));
        const QStringList before = db.everything();
        RegistrationSave::Open();
        c.make();
        Dataset& document = *(db.dm().*c.document);
        EXPECT_EQ(document.fieldByName(QString::fromLatin1(c.column)).AsString(), u(c.parcelIkn));
        const QString message =
            WorkingRows::message([&] { RegistrationSave::Save(named("Петренко"), c.panels); });
        EXPECT_TRUE(message.startsWith(u(c.panel) + c.message)) << message.toStdString();
        EXPECT_FALSE(message.contains(QStringLiteral("целым числом"))) << message.toStdString();
        EXPECT_EQ(db.everything(), before);
        EXPECT_EQ(document.state(), Dataset::State::Insert);

        document.fieldByName(QString::fromLatin1(c.column)).setAsString(kIkn);
        EXPECT_EQ(WorkingRows::message([&] { RegistrationSave::Save(named("Петренко"), c.panels); }),
                  QString());
        EXPECT_TRUE(db.m.value(QStringLiteral("Select Barcode From %1").arg(document.updateTable()))
                        .toString()
                        .startsWith(QStringLiteral("35101")));
    }
}

// Cancel after opening a parcel without a holder leaves no holder row.
VLM_BOTH_BACKENDS(Registration, CancelDropsTheAppendedHolder, DbKind kind) {
    RegDb db(kind, false);
    RegistrationSave::Open();
    EXPECT_EQ(db.dm().TbUser->state(), Dataset::State::Insert);
    RegistrationSave::Cancel();
    EXPECT_EQ(db.count("UserRec"), 0);
    EXPECT_EQ(db.dm().QbObject->state(), Dataset::State::Browse);
}

// Birth dates from tax numbers: 00001 is the first of January 1900, 36524
// the last day of 1999 (1900 no leap year); fewer than five digits give
// none; a thousand codes agree with the dates Python's datetime gives.
TEST(RegistrationBirthDate, FromTaxNumber) {
    const struct {
        const char* code;
        QDate date;
    } cases[] = {{"0000123456", QDate(1900, 1, 1)},
                 {"3652412345", QDate(1999, 12, 31)},
                 {"00060", QDate(1900, 3, 1)},
                 {" 2500000000", QDate(1968, 6, 12)},
                 {"1234", QDate()},
                 {"12a45", QDate()}};
    for (const auto& c : cases)
        EXPECT_EQ(RegistrationSave::BirthDateFromCode(QString::fromLatin1(c.code)), c.date) << c.code;

    QFile table(QStringLiteral(VLM_TEST_DATA) + QStringLiteral("/birthdates.txt"));
    ASSERT_TRUE(table.open(QIODevice::ReadOnly | QIODevice::Text));
    int rows = 0;
    while (!table.atEnd()) {
        const QString line = QString::fromUtf8(table.readLine()).trimmed();
        if (line.isEmpty() || line.startsWith(QLatin1Char('#')))
            continue;
        const QStringList parts = line.split(QLatin1Char(' '));
        ASSERT_EQ(parts.size(), 2) << line.toStdString();
        EXPECT_EQ(RegistrationSave::BirthDateFromCode(parts[0]),
                  QDate::fromString(parts[1], QStringLiteral("dd.MM.yyyy")))
            << line.toStdString();
        ++rows;
    }
    EXPECT_EQ(rows, 1000);
}
