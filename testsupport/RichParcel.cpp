/*
 * Fills a test register with one fully documented parcel and hands back the keys of its main rows.
 * Seed writes in dependency order: the parcel, then classifiers, uses, decision and parties, then
 * the holders that point at them, then the act, which needs the holders' keys, and the lease.
 * RegisterBuilder inserts most rows, while direct statements handle classifiers and further
 * columns. The contour's point keys are read back into Corners, which EnterNeighbours later pairs
 * by index with the neighbour texts, so it has work to do only on a seeded object.
 */
#include "testsupport/RichParcel.h"

#include "platform/sql/SqlDialect.h"
#include "testsupport/FiveCornerPlot.h"
#include "testsupport/RegisterBuilder.h"
#include "testsupport/TestDb.h"

#include <QDate>

namespace {
// A classifier row, unless the classifier already holds the key.
void classifier(DbConnection& conn, const QString& table, const QString& key, int id, const QString& name) {
    // A key already present gets its Name overwritten and keeps its other columns, so the
    // classifier shows the text passed here either way. The lookup also lets Seed run on a
    // register that already holds these keys.
    if (!TestDb::runAll(conn, QStringLiteral("Select Name From %1 Where %2 = ?").arg(table, key), {id})
             .isEmpty())
        TestDb::runOn(conn, QStringLiteral("Update %1 Set Name = ? Where %2 = ?").arg(table, key),
                      {name, id});
    else
        TestDb::runOn(conn, QStringLiteral("Insert Into %1 (%2, Name) Values (?, ?)").arg(table, key),
                      {id, name});
}
} // namespace

// Seed writes these only into an empty TypeLitera; a directory that already has rows keeps its own
// letters.
QStringList RichParcel::Letters() {
    return {QStringLiteral("А"), QStringLiteral("Б"), QStringLiteral("В"), QStringLiteral("Г"),
            QStringLiteral("Д")};
}

// Position matters: entry i describes the neighbour starting at Corners[i], so reordering this
// list moves neighbours to other corners.
QStringList RichParcel::Neighbours() {
    return {QStringLiteral("землі Петренка Івана"), QStringLiteral("польова дорога"),
            QStringLiteral("землі запасу сільради"), QStringLiteral("землі Гнатюка Олега"),
            QStringLiteral("лісосмуга")};
}

RichParcel RichParcel::Seed(DbConnection& conn, bool areaInHectares) {
    const RegisterBuilder build(conn);
    const SqlDialect& d = conn.dialect();
    RichParcel p;
    // The number stored is 1100.0 in both cases; areaInHectares changes only Area_Type (1 or 0),
    // not the value. Columns not named here stay invalid and keep the table's defaults.
    p.Parcel = build.parcel({.IKN = Ikn,
                             .Address = Address,
                             .ID_State = 0,
                             .Area = Area,
                             .Area_Type = areaInHectares ? 1 : 0,
                             .Perimetr = kPlotPerimeter});
    // ParcelRow has no CostTax member, so the value is set once the parcel's key is known.
    TestDb::runOn(conn, QStringLiteral("Update Object Set CostTax = ? Where ID_Object = ?"),
                  {50000.0, p.Parcel});

    // Keys 1 and 5 are repeated as ID_TypeOwner in the holder rows below; change them together.
    classifier(conn, QStringLiteral("TypeOwner"), QStringLiteral("ID_TypeOwner"), 1,
               QStringLiteral("приватна спільна часткова власність"));
    classifier(conn, QStringLiteral("TypeOwner"), QStringLiteral("ID_TypeOwner"), 5,
               QStringLiteral("постійне користування юридичної особи"));
    // The kind of holder each right is for, as the classifier holds it: the
    // co-owners are persons, the firm's permanent use is a legal entity's.
    TestDb::runOn(conn, QStringLiteral("Update TypeOwner Set ID_TypeUser = ? Where ID_TypeOwner = ?"),
                  {false, 1});
    TestDb::runOn(conn, QStringLiteral("Update TypeOwner Set ID_TypeUser = ? Where ID_TypeOwner = ?"),
                  {true, 5});
    // A new Uses row on each call, whose key all three holders share.
    const int uses =
        build.insert(QStringLiteral("Uses"), {QStringLiteral("Name")},
                     {QStringLiteral("для ведення товарного сільськогосподарського виробництва")},
                     QStringLiteral("ID_Uses"));
    // The use's kind of use, linked as the holder's card writes it.
    if (TestDb::runAll(conn, QStringLiteral("Select Name From TypeUses Where ID_TypeUses = ?"), {1})
            .isEmpty())
        TestDb::runOn(
            conn,
            QStringLiteral("Insert Into TypeUses (ID_TypeUses, Groupe, Number, Name) Values (?, ?, ?, ?)"),
            {1, QStringLiteral("01"), QStringLiteral("01.01"), UseKind});
    // The link needs both ends: the Uses key just returned and TypeUses 1, which was either found
    // or inserted above. A TypeUses 1 that was already there keeps its own name.
    TestDb::runOn(conn, QStringLiteral("Insert Into UsesLnk (ID_Uses, ID_TypeUses) Values (?, ?)"),
                  {uses, 1});
    const int decision = build.decision({.Name = QStringLiteral("рішення Вербівської сільської ради"),
                                         .Dec_Date = d.dateValue(QDate(2020, 12, 1)),
                                         .Dec_Num = QStringLiteral("77")});
    // The full name goes into Family alone; Family2 and Family3 stay unwritten.
    const int person1 = build.person({.Family = Owner1});
    const int person2 = build.person({.Family = Owner2});
    const int firm = build.firm({.Name_Who = Firm});
    const int lessee = build.firm({.Name_Who = Lessee});
    const QVariant since = d.dateValue(QDate(2020, 1, 1));
    // The two co-owners share right 1 with 1/2 each, which adds up to one whole.
    p.Holder1 = build.holder({.ID_Object = p.Parcel,
                              .ID_TypeOwner = 1,
                              .ID_People = person1,
                              .NameUser = Owner1,
                              .Part = QStringLiteral("1/2"),
                              .DateFirst = since,
                              .ID_Uses = uses,
                              .ID_Decision = decision});
    p.Holder2 = build.holder({.ID_Object = p.Parcel,
                              .ID_TypeOwner = 1,
                              .ID_People = person2,
                              .NameUser = Owner2,
                              .Part = QStringLiteral("1/2"),
                              .DateFirst = since,
                              .ID_Uses = uses,
                              .ID_Decision = decision});
    // A separate right with its own whole share, so shares add up per right: 1/2 + 1/2 for right 1
    // and 1 for right 5, not 1 across the parcel. The holder is named through ID_Firm instead of
    // ID_People, and no decision is given.
    p.FirmHolder = build.holder({.ID_Object = p.Parcel,
                                 .ID_TypeOwner = 5,
                                 .ID_Firm = firm,
                                 .NameUser = Firm,
                                 .Part = QStringLiteral("1"),
                                 .DateFirst = since,
                                 .ID_Uses = uses});

    // Link is filled by position, holder key first and parcel key second. Both are ints, so
    // swapping them would still compile.
    p.Act = build.act({.Blank_Num = ActBlank,
                       .Reg_Number = ActRegNumber,
                       .Date_Take = d.dateValue(QDate(2021, 4, 1)),
                       .Date_Reg = d.dateValue(QDate(2021, 3, 15)),
                       .Link = {p.Holder1, p.Parcel}});
    build.actLink(p.Act, {p.Holder2, p.Parcel});
    // The act's links carry the holder's name and the parcel's address, as
    // the act's card writes them.
    TestDb::runOn(conn, QStringLiteral("Update GosaktLnk Set NameUser = ?, Address = ? Where ID_User = ?"),
                  {Owner1, Address, p.Holder1});
    // Filtered by holder, not by act, which is enough because each holder was just created and has
    // a single act link.
    TestDb::runOn(conn, QStringLiteral("Update GosaktLnk Set NameUser = ?, Address = ? Where ID_User = ?"),
                  {Owner2, Address, p.Holder2});

    // Parcels ties the contract to the parcel through a LeasePoly row.
    p.Lease = build.lease({.Reg_Number = LeaseNumber,
                           .LeaserName = Lessee,
                           .ID_LeaserType = 3,
                           .Cost = 50000.0,
                           .ID_LessorType = 1,
                           .ID_LeaserFirm = lessee,
                           .Reg_Date = d.dateValue(QDate(2022, 5, 20)),
                           .DateFirst = d.dateValue(QDate(2022, 6, 1)),
                           .Area = Area,
                           .SizePay = Rent,
                           .ID_TypePay = PayForm,
                           .Parcels = {p.Parcel}});
    // Values bind by position: 20 columns in the order of the Set list, then the lease key for the
    // Where. A column added or moved needs the same change in the value list. The term agrees with
    // the dates, 1 June 2022 to 1 June 2032 being the 10 years in Termin.
    TestDb::runOn(
        conn,
        QStringLiteral("Update Lease Set DateLast = ?, Termin = ?, KindRentPay = ?, TermPay = ?, "
                       "ListHouse = ?, Properties = ?, OtherIxp = ?, HasRight1 = ?, HasRight2 = ?, "
                       "Obligations1 = ?, Obligations2 = ?, Obliged1 = ?, Obliged2 = ?, HavingDug = ?, "
                       "Punishment = ?, PunishmentSum = ?, FlagReturn1 = ?, FlagReturn2 = ?, "
                       "Restrictions = ?, LessorName = ? Where ID_Lease = ?"),
        {d.dateValue(QDate(2032, 6, 1)),
         QStringLiteral("10 років"),
         YearPay,
         PayTerm,
         Houses,
         Humus,
         Lands,
         LessorRight,
         LesseeRight,
         LessorHandOver,
         LesseeTakeOver,
         LessorDuty,
         LesseeDuty,
         Notice,
         Liability,
         LiabilitySum,
         true,
         false,
         LeaseRestrictions,
         Owner1,
         p.Lease});

    // Key 1 in each classifier is what the restriction and servitude rows below refer to.
    classifier(conn, QStringLiteral("TypeLimit"), QStringLiteral("ID_TypeLimit"), 1, RestrictionName);
    classifier(conn, QStringLiteral("TypeServ"), QStringLiteral("ID_TypeServ"), 1, ServitudeName);
    build.restriction(
        {.ID_Object = p.Parcel, .ID_TypeLim = 1, .DateFirst = d.dateValue(QDate(2021, 1, 1)), .Area = 120.0});
    // The area fits the note: a strip 3 m wide covering 75 m² is 25 m long.
    build.servitude({.ID_Object = p.Parcel,
                     .ID_TypeServ = 1,
                     .DateFirst = d.dateValue(QDate(2021, 1, 1)),
                     .Area = 75.0,
                     .Note = QStringLiteral("смуга шириною 3 м")});

    QList<QPointF> corners;
    for (const PlotCorner& c : FiveCornerPlot(true))
        corners << QPointF(c.X, c.Y);
    p.Contour = build.contour({.ID_Object = p.Parcel, .Number = 1, .Area = Area}, corners);
    // The contour call returns only the contour's key, so the point keys are queried. Sorting by
    // SortNumber keeps Corners in ring order, which the pairing with Neighbours depends on.
    for (const QVariant& point : TestDb::runAll(
             conn, QStringLiteral("Select ID_Point From Point Where ID_Polygon = ? Order By SortNumber"),
             {p.Contour}))
        p.Corners << point.toInt();
    // The office's letter directory, which hands the neighbours their letters.
    if (TestDb::runAll(conn, QStringLiteral("Select Litera From TypeLitera")).isEmpty())
        for (const QString& letter : Letters())
            TestDb::runOn(conn, QStringLiteral("Insert Into TypeLitera (Litera) Values (?)"), {letter});
    return p;
}

// Stops at the shorter list, so an unseeded object with no corners calls enter zero times and
// surplus corners get no neighbour.
void RichParcel::EnterNeighbours(const std::function<void(int, const QString&)>& enter) const {
    const QStringList neighbours = Neighbours();
    for (qsizetype i = 0; i < neighbours.size() && i < Corners.size(); ++i)
        enter(Corners[i], neighbours[i]);
}
