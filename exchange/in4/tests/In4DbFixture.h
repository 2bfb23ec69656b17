/*
 * Opens a test database, fills it with linked rows for one parcel and turns that parcel into the
 * lines of an exchange file. Tests enter through open, which starts the schema before the rows go
 * in. The keys of the main rows are kept in fields, and the add helpers use them to hang more
 * holders, cards and documents on the same parcel. The compose calls then read the parcel back
 * from the database and write it out, and goldenLines supplies expected text to hold the result
 * against.
 */
#pragma once
// A small register on either back end for the exchange file's tests: the
// directories one parcel needs, the parcel with one contour and one holder,
// and helpers to add the rest.
#include "data/SchemaUpgrade.h"
#include "data/tests/WholeSchema.h"
#include "exchange/in4/In4Source.h"
#include "exchange/in4/In4Writer.h"
#include "platform/sql/DbConnection.h"
#include "testsupport/RegisterBuilder.h"
#include "testsupport/TestDb.h"

#include <QDate>
#include <QFile>
#include <gtest/gtest.h>
#include <memory>

// The order of the bases matters: TestDb is built first, and the constructor then hands conn to
// RegisterBuilder.
struct In4Db : TestDb, RegisterBuilder {
    // Keys of the rows made by fill, 0 until then. landHead serves in several roles: it signs the
    // decision and is named in the state act and the technical documentation.
    int parcel = 0, polygon = 0, holder = 0, person = 0, landHead = 0, firm = 0, decision = 0;
    // Vertex keys in ring order, five of them, as the closing point has a row of its own.
    QList<int> points;

    static std::unique_ptr<In4Db> open(DbKind kind) {
        // Plain new is needed because the constructor is private and std::make_unique could not
        // call it.
        std::unique_ptr<In4Db> t(new In4Db);
        WholeSchema::start(*t, kind);
        t->fill();
        return t;
    }

    // Goes through the dialect so that the value suits whichever back end was opened.
    QVariant date(int y, int m, int d) const { return conn.dialect().dateValue(QDate(y, m, d)); }
    // Table and column names are pasted into the statement, so they must be plain identifiers; the
    // value and the key are bound as parameters.
    void set(const QString& table, const QString& column, const QVariant& value, const QString& keyColumn,
             int key) const {
        exec(QStringLiteral("Update %1 Set %2 = ? Where %3 = ?").arg(table, column, keyColumn), {value, key});
    }

    // People made here share the tax code, passport and house and differ by family name, place
    // code and key. A test that needs another difference can change a column with set.
    int addPerson(const QString& family, const QString& kuatu = QStringLiteral("4810136901")) const {
        return RegisterBuilder::person({.Family = family,
                                        .Taxcode = "1234567890",
                                        .ID_Kuatu = kuatu,
                                        .ID_Street = 1,
                                        .Num_House = "5",
                                        .Citizenship = 804,
                                        .ID_Country = 804,
                                        .ID_TypeDoc = 1,
                                        .Pas_Serial = "АА",
                                        .Pas_Number = "123456",
                                        .Num_Flat = "2"});
    }
    // A people key of 0 is stored as null, for a holder that is a firm or has just a name. The day
    // is a day of March 2004 and gives holders different start dates. The parcel and decision keys
    // must be set already.
    int addHolder(const QString& name, int people, int type, const QVariant& dateLast, int typeOwner = 1,
                  const QVariant& firmKey = QVariant(), int day = 1) const {
        return RegisterBuilder::holder({.ID_Object = parcel,
                                        .ID_Type = type,
                                        .ID_TypeOwner = typeOwner,
                                        .ID_People = people ? QVariant(people) : QVariant(),
                                        .ID_Firm = firmKey,
                                        .NameUser = name,
                                        .Part = "1/1",
                                        .DateFirst = date(2004, 3, day),
                                        .DateLast = dateLast,
                                        .ID_Uses = 1,
                                        .ID_TypePerson = 1,
                                        .ID_Decision = decision});
    }
    // The newest registration card of the parcel with its state act.
    void addCard() const {
        // The act is inserted first because the card stores its key.
        const int akt = act({.Blank_Num = "ЯЯ000123",
                             .Reg_Number = "4812",
                             .Reg_SubNum = "7",
                             .Date_Take = date(2005, 2, 3),
                             .Lnd_People = landHead});
        card({.ID_Firm = firm,
              .Reg_Date = date(2005, 2, 1),
              .Reg_Number = "К-17",
              .Card_Note = "Примітка \"а\"",
              .ID_Gosakt = akt,
              .ID_TypeLegal = 12,
              .ID_User = holder,
              .ID_Object = parcel});
    }
    // Technical documentation of the parcel and a holder.
    void addTechDoc(int user, int kind = 1) const {
        techDoc({.ID_TypeDoc = kind,
                 .ID_Firm = firm,
                 .ID_People = landHead,
                 .Reg_Date = date(2004, 12, 20),
                 .Doc_Date = date(2004, 12, 1),
                 .ID_User = user,
                 .ID_Object = parcel});
    }

    In4::WriterOptions options() const {
        In4::WriterOptions o;
        o.AutoLandUse = false;
        o.Boundaries = 1;
        // A fixed date keeps the composed text from changing with the day the test runs.
        o.Today = QDate(2025, 6, 1);
        return o;
    }
    QStringList compose(const In4::WriterOptions& o) {
        // The reader and the point register are new for each call, so point numbers registered in
        // one composition do not carry over into the next.
        In4::ParcelReader reader(conn);
        In4::In4PointRegister reg;
        return In4::ComposeIn4(reader.Read(parcel, 0), o, reg);
    }
    QStringList compose() { return compose(options()); }

private:
    In4Db() : RegisterBuilder(conn) {}

    // Rows are inserted before those that use their keys: directories, then people and firm, then
    // the decision, the parcel, its contour and points, and last the holder.
    void fill() {
        exec("Insert Into TypePlace (ID_TypePlace, NameSmall, Name) Values (1, 'с', 'село')");
        exec("Insert Into Area (ID_Area, Name) Values (48, 'Миколаївська область')");
        exec("Insert Into Region (ID_Area, ID_Region, Name) Values (48, 101, 'Вознесенський район')");
        exec("Insert Into Region (ID_Area, ID_Region, Name) Values (48, 201, 'Первомайськ')");
        exec("Insert Into Advice (ID_Code, ID_Area, ID_Region, ID_Advice, Name, ID_TypePlace) "
             "Values (1, 48, 101, 36900, 'Прибужжя/с.', 'с')");
        // The code 4810136901 used by the street, people, firm and decision is 48, 101 and 36901
        // of this row joined together.
        exec("Insert Into Place (ID_Code, ID_Area, ID_Region, ID_Advice, ID_Place, Name, ID_TypePlace) "
             "Values (1, 48, 101, 1, 36901, 'Прибужжя', 'с')");
        exec("Insert Into TypeStreet (ID_TypeStreet, Name, NameSmall) Values (1, 'вулиця', 'вул.')");
        // The returned key is not kept. Later rows name the street as 1, which holds because this
        // is the first row in the table; the same goes for the two inserts of uses below.
        insert("Street", {"ID_Kuatu", "ID_TypeStreet", "NameStreet", "ID_Index"},
               {"4810136901", 1, "Садова", "56500"}, "ID_Street");
        ownership({.ID_TypeOwner = 1, .Number = "1", .Name = "особа"});
        ownership({.ID_TypeOwner = 5, .Number = "5", .Name = "юрособа", .ID_TypeUser = true});
        insert("TypeUses", {"Number", "Name"}, {"1.1", "ОСГ"}, "ID_TypeUses");
        insert("Uses", {"Name"}, {" Для ведення ОСГ "}, "ID_Uses");
        exec("Insert Into UsesLnk (ID_Uses, ID_TypeUses) Values (1, 1)");
        exec("Insert Into TypePerson (ID_TypePerson, Number, Name) Values (1, '01', 'громадянин')");
        exec("Insert Into TypeDec (ID_TypeDec, Name, NameSmall1, NameSmall2) Values (1, 'Рішення', 'Р', "
             "'РР')");
        exec("Insert Into TypeDoc (ID_TypeDoc, Name, NameSmall1, NameSmall2) Values (1, 'Паспорт', 'П', '')");
        exec("Insert Into TypeTech (ID_TypeTech, Name, NameSmall) Values (1, 'Технічна документація', 'ТД')");
        // Key 12 is the one addCard stores as the legal type, so the two must change together.
        exec(
            "Insert Into TypeLegal (ID_TypeLegal, Groupe, Number, Name) Values (12, 'Б', '12', 'власність')");

        person = addPerson("Петренко");
        landHead = RegisterBuilder::person({.Family = "Коваль"});
        firm = RegisterBuilder::firm({.Name_Who = "ТОВ \"Земля\"",
                                      .ID_Code = "12345678",
                                      .ID_Kuatu = "4810136901",
                                      .Citizenship = 804});
        decision = RegisterBuilder::decision({.ID_Kuatu = "4810136901",
                                              .Name = "Рішення сесії",
                                              .Dec_Date = date(2004, 3, 5),
                                              .Dec_Num = "15",
                                              .Blank_Num = "ААБ",
                                              .ID_Typeorgan = 1,
                                              .ID_People = landHead});
        // The area and perimeter match the ring below: a square with sides of 50 gives 50 * 50 =
        // 2500 and 4 * 50 = 200. Change them together with the points.
        parcel = RegisterBuilder::parcel({.IKN = "4810136901:01:001:0017",
                                          .Address = "с. Прибужжя",
                                          .ID_Type = 0,
                                          .Area = 2500,
                                          .Area_Type = 0,
                                          .Perimetr = 200,
                                          .Coord_System = 1,
                                          .Coord_Param = "СК-63",
                                          .Coord_Height = 0,
                                          .Coord_Definition = 2,
                                          .ID_Street = 1,
                                          .Num_House = "10",
                                          .Num_Grphouse = "",
                                          .Num_Flat = ""});
        polygon = contour({.ID_Object = parcel, .Number = 1});
        // The closing point keeps a number of its own.
        const std::vector<RowPoint> ring = {{1, 5400000, 1300000},
                                            {2, 5400050, 1300000},
                                            {3, 5400050, 1300050},
                                            {4, 5400000, 1300050},
                                            {5, 5400000, 1300000}};
        for (int key : RegisterBuilder::points(VertexTable::Parcel(), polygon, ring))
            points.append(key);
        // Comes last because addHolder reads the parcel and decision fields. The null end date
        // leaves the holding open.
        holder = addHolder("Петренко", person, 0, QVariant());
    }
};

// The expected text of a golden file (UTF-8, one line per line).
inline QStringList goldenLines(const QString& name) {
    QFile f(QStringLiteral(VLM_TEST_DATA "/") + name);
    // An unreadable file gives one line with its path instead of an empty list, so the comparison
    // in the test fails and shows which file is at fault.
    if (!f.open(QIODevice::ReadOnly))
        return {QStringLiteral("cannot read ") + f.fileName()};
    QString text = QString::fromUtf8(f.readAll());
    // Removes one final line break, which split would otherwise turn into an extra empty line:
    // "a\nb\n" gives two lines. A blank line before it is kept.
    if (text.endsWith(QLatin1Char('\n')))
        text.chop(1);
    return text.split(QLatin1Char('\n'));
}
