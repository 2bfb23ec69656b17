/*
 * Builds a parcel with its linked rows in a test database and supplies a table of edits to it,
 * paired with the messages expected afterwards. Seed writes the rows in dependency order and
 * returns their ids in a Seeded; a Case then gets the same database and ids and updates, deletes
 * or adds rows through them. Seed therefore has to run before a change, and ReadUsesAgain after it
 * if the functional purpose tables were already open. Changes are not undone, so a case needs a
 * freshly seeded parcel, and a different n gives that parcel its own cadastral number, tax code
 * and firm code.
 */
#pragma once
// A parcel whose record passes every completeness rule in both modes, and
// the changes that each make some rules fire.
#include "register/tests/RegisterFixture.h"

#include "platform/dataset/Dataset.h"

#include <QDateTime>
#include <functional>
#include <vector>

namespace CompletenessFixture {

// Ids of the rows written by Seed, with 0 meaning not yet written. The member names are also used
// as the last argument of VLM_SET, so renaming one means changing the case table too. firstPoint
// is a vertex of polygon, and holder is the ID_User of the UserRec row, not a person's id; the
// person is in people.
struct Seeded {
    int parcel = 0, ground = 0, polygon = 0, firstPoint = 0, holder = 0, people = 0, firm = 0, decision = 0,
        uses = 0, tech = 0, act = 0, card = 0;
};

// Shared by Seed and by cases H4 and E5, which copy it into the person's or the firm's address to
// make the two texts equal. Changing it in one place only would stop those cases from matching.
inline const char* const kParcelAddress = "м. Вінниця, вул. Соборна";

// Gives the key of the row just inserted, provided that keys grow and nothing else inserts into
// the table in between. On an empty table Max yields NULL, which toInt turns into 0.
inline int lastKey(RegisterDb& db, const char* table, const char* key) {
    // Table and column names cannot be bound as parameters, so they are pasted into the text. Pass
    // plain ASCII identifiers only, as QLatin1String would garble anything else.
    return db.m.value(QStringLiteral("Select Max(%1) From %2").arg(QLatin1String(key), QLatin1String(table)))
        .toInt();
}

// One fixed moment serves for the seeded dates, so results do not depend on the day the tests run.
// It is a QDateTime at midnight rather than a bare QDate.
inline QVariant day() {
    return QDateTime(QDate(2021, 3, 4), QTime(0, 0));
}

// UPDATE table SET column = value WHERE key = id.
inline void set(RegisterDb& db, const char* table, const char* column, const QVariant& value, const char* key,
                int id) {
    // Only the value and the id are bound; the three names become part of the statement. Binding
    // lets one function write text, numbers and NULL, the last from an invalid QVariant. An id
    // that matches no row changes nothing and is not reported here, so the case would then be
    // checked against an unchanged record.
    db.m.run(QStringLiteral("Update %1 Set %2 = ? Where %3 = ?")
                 .arg(QLatin1String(table), QLatin1String(column), QLatin1String(key)),
             {value, id});
}

// Three distinct corners plus the first one again: with at = 0 the points are (0,0), (10,0),
// (10,10), (0,0). Four entries are just enough for the vertex count rules, and the repeated corner
// closes the ring. Cases depend on both facts: removing the third entry breaks the count but not
// the closure, and moving the fourth breaks the closure but not the count.
inline QList<QPointF> square(double at = 0) {
    return {{at, at}, {at + 10, at}, {at + 10, at + 10}, {at, at}};
}

// Fills the fields that the H cases later spoil one at a time. The number n goes into the name,
// tax code and document number: n = 3 gives 1000000003 and 100003. The tax code has ten digits,
// which H15 cuts to nine. The address names a settlement and differs from kParcelAddress,
// otherwise the checks behind H6 and H4 would speak up on an unspoiled parcel.
inline int addPeople(RegisterDb& db, int n) {
    return db.build.person({.Family = QStringLiteral("Іваненко Іван %1").arg(n),
                            .Family2 = QStringLiteral("Іваненку Івану"),
                            .Family3 = QStringLiteral("Іваненка Івана"),
                            .Address = QStringLiteral("с. Гора, вул. Лісова"),
                            .Taxcode = QStringLiteral("%1").arg(1000000000 + n),
                            .ID_Kuatu = QStringLiteral("3220881201"),
                            .ID_Street = 1,
                            .Num_House = QStringLiteral("7"),
                            .Citizenship = 1,
                            .ID_Country = 1,
                            .ID_TypeDoc = 1,
                            .Pas_Serial = QStringLiteral("СН"),
                            .Pas_Number = QStringLiteral("%1").arg(100000 + n),
                            .Pas_Date = day(),
                            .Pas_Take = QStringLiteral("Гірським РВ")});
}

// Counterpart of addPeople for the E cases. The code has eight digits, for example 30000003 for n
// = 3, and E13 replaces it with seven. The same firm acts as decision body, project contractor,
// land office and registrar in Seed, and becomes the holder only after useFirm.
inline int addFirm(RegisterDb& db, int n) {
    return db.build.firm({.Name_Who = QStringLiteral("ТОВ Агро %1").arg(n),
                          .Name_Small = QStringLiteral("ТОВ Агро"),
                          .Name_Whom = QStringLiteral("ТОВ Агро (кого)"),
                          .Name_Towhom = QStringLiteral("ТОВ Агро (кому)"),
                          .Address = QStringLiteral("смт Гора, вул. Лісова"),
                          .ID_Code = QStringLiteral("%1").arg(30000000 + n),
                          .ID_Kuatu = QStringLiteral("3220881201"),
                          .Citizenship = 1,
                          .ID_TypeDoc = 1,
                          .Num_Doc = QStringLiteral("АБ 1"),
                          .Date_Reg = day()});
}

// A complete parcel: one soil group, one closed contour with a boundary
// description, one natural person with a decision, a functional purpose
// linked to form 6-Zem, technical documentation, a state act and a
// registration card.
inline Seeded Seed(RegisterDb& db, int n) {
    // The ids are filled in as the rows appear, because later rows refer to earlier ones: the
    // holder needs the decision and the purpose, the act needs the holder, and the card needs the
    // act.
    Seeded s;
    // The length matters: 10 + 1 + 2 + 1 + 3 + 1 + 4 = 22 characters with colons between the
    // groups, as the U3 message demands. For n = 3 the number is 1234500003:12:345:6789, and the
    // first group keeps ten digits for small n.
    const QString ikn = QStringLiteral("%1:12:345:6789").arg(1234500000 + n);
    s.parcel = db.addParcel(ikn, 0, QString::fromUtf8(kParcelAddress));
    // The numbers have to agree with each other. Area equals Area_Field, so the sum of the land
    // areas matches, and equals the soil group's 1000 written below. Coord_Param holds the
    // meridian that coordinate system 1 asks for. Coord_Definition = 0 counts as a chosen method;
    // only NULL, as in U10, means none was chosen.
    db.m.run("Update Object Set Area = 1000, Area_Field = 1000, ID_Street = 1, Num_House = '5', "
             "Coord_System = 1, Coord_Param = '30', Coord_Definition = 0 Where ID_Object = ?",
             {s.parcel});
    // This is the parcel's only layout. A plan contour must not be added beside it, since having
    // both is an error of its own (case L2).
    s.ground = db.build.soil(
        {.ID_Object = s.parcel, .Name = QStringLiteral("Рілля"), .ID_TypeLand = 1, .Area = 1000},
        NumberedPoints(square()));
    // The parcel's own boundary is stored apart from the soil group's vertices, though both use
    // the same coordinates. The C cases edit this one and the A cases the other.
    s.polygon = db.addContour(s.parcel, square());
    // Takes the lowest vertex id as the point that carries the boundary description. One described
    // vertex is enough for a complete parcel, so C2 can remove the whole description by deleting
    // the Vector rows of this single point.
    s.firstPoint = db.m.value("Select Min(ID_Point) From Point Where ID_Polygon = ?", {s.polygon}).toInt();
    db.build.neighbour(
        {.ID_Point = s.firstPoint, .Litera = QStringLiteral("А"), .Opismej = QStringLiteral("Землі запасу")});

    // The person and the firm come first because the decision, technical documentation, act and
    // card all store their ids. Since the rows are shared, an H or E case also alters the party
    // named in those documents, yet only holder messages are expected.
    s.people = addPeople(db, n);
    s.firm = addFirm(db, n);
    // Must exist before the holder, which points to it as the document that grounds the right. The
    // D cases spoil this row, except D6, which cuts the holder's reference instead.
    s.decision = db.build.decision({.ID_Kuatu = QStringLiteral("3220881201"),
                                    .Name = QStringLiteral("Рішення"),
                                    .Dec_Date = day(),
                                    .Dec_Num = QStringLiteral("12"),
                                    .ID_Typeorgan = 1,
                                    .ID_Firm = s.firm,
                                    .ID_People = s.people});
    // The key is left to the database, so it has to be read back before anything else is added to
    // Uses.
    db.m.run("Insert Into Uses (Name) Values ('Для ведення господарства')");
    s.uses = lastKey(db, "Uses", "ID_Uses");
    // Without this link the purpose exists but has no target use for form 6-Zem, which is the
    // state that G6 creates.
    db.m.run("Insert Into UsesLnk (ID_Uses, ID_TypeUses) Values (?, 1)", {s.uses});
    // ID_TypeOwner decides which rules apply: 1 is a single natural person here, useFirm writes 4
    // for a legal entity, and G3 and G2 write 2 and 3 for shared ownership, where one holder is
    // too few. The documents below hang on this row, so deleting it in U11 also brings out the
    // same lines as T5 and S12.
    s.holder = db.build.holder({.ID_Object = s.parcel,
                                .ID_TypeOwner = 1,
                                .ID_People = s.people,
                                .NameUser = QStringLiteral("Іваненко Іван %1").arg(n),
                                .DateFirst = day(),
                                .ID_Uses = s.uses,
                                .ID_TypePerson = 1,
                                .ID_Decision = s.decision});

    // Naming both ID_User and ID_Object ties the document to the holder and the parcel together.
    // T5 removes that tie from TechDocLnk and leaves the document itself in place.
    s.tech = db.build.techDoc({.Name = QStringLiteral("Проект землеустрою"),
                               .ID_TypeDoc = 1,
                               .ID_Firm = s.firm,
                               .ID_People = s.people,
                               .ID_User = s.holder,
                               .ID_Object = s.parcel});
    // Blank_Num is two letters and six digits; S1 drops one digit. The act is found through Link,
    // so the holder and the parcel must already have ids. The deciding body, the land office, the
    // registration numbers and the dates are what the S4 to S11 cases clear in mode 2.
    s.act = db.build.act({.Blank_Num = QStringLiteral("ЯЯ123456"),
                          .Reg_Number = QStringLiteral("10"),
                          .Reg_SubNum = QStringLiteral("11"),
                          .Date_Take = day(),
                          .Date_Reg = day(),
                          .ID_Kuatu = QStringLiteral("3220881201"),
                          .ID_TypeLegal = 1,
                          .Dec_Firm = s.firm,
                          .Dec_People = s.people,
                          .Lnd_Firm = s.firm,
                          .Lnd_People = s.people,
                          .Link = {s.holder, s.parcel}});
    // C_Number has seven digits after the letters, one more than the act's number, and R1 shortens
    // it to six. The card points to the act and leaves ID_Lease at 0, because one of the two is
    // enough; clearing the act as well gives R13. Its IKN repeats the parcel's number.
    s.card = db.build.card({.C_Number = QStringLiteral("ЯЯ1234567"),
                            .IKN = ikn,
                            .ID_Firm = s.firm,
                            .ID_People = s.people,
                            .Reg_Date = day(),
                            .Reg_Number = QStringLiteral("77"),
                            .Date_Fill = day(),
                            .Date_Edit = day(),
                            .Date_Input = day(),
                            .ID_Gosakt = s.act,
                            .ID_Lease = 0,
                            .ID_TypeLegal = 1,
                            .ID_TypeRight = 1,
                            .ID_TypeUser = 1,
                            .ID_User = s.holder,
                            .ID_Object = s.parcel});
    // The caller must keep this value, as the changes have no other way to find the rows.
    return s;
}

// The connection module read its functional purposes before the seeding.
inline void ReadUsesAgain(RegisterDb& db) {
    // Both tables are reloaded because a purpose and its target uses are stored separately. A
    // dataset that is not open is skipped, as it has no loaded rows to bring up to date. Edits
    // made with db.m.run, such as the deletion from UsesLnk in G6, go past these datasets just as
    // the seeding does.
    for (Dataset* ds : {db.m.dm2->TbUses, db.m.dm2->TbUsesLnk})
        if (ds->isActive())
            ds->refresh();
}

// One row of the table: a label, the check mode (1 or 2), the edit, and the messages expected
// after it. An empty lines list means that the edit must not produce any message, which guards
// against rules that are too strict. The pointers in lines do not own their text, so it has to
// outlive the table.
struct Case {
    const char* name;
    int mode;
    std::function<void(RegisterDb&, const Seeded&)> change;
    std::vector<const char*> lines;
};

// The layout moves from the soil group to a complete plan contour of the
// given area.
inline int usePlan(RegisterDb& db, const Seeded& s, double area = 1000) {
    // Vertices go before the soil group they belong to, so that no GroundPoint row is left
    // pointing to a deleted Ground. Both must be gone before the plan is added, or the parcel
    // would have two layouts and give the L2 message.
    db.m.run("Delete From GroundPoint Where ID_Ground = ?", {s.ground});
    db.m.run("Delete From Ground Where ID_Ground = ?", {s.ground});
    // Returns the new ID_Land, which the B cases use to spoil the contour. The default area of
    // 1000 matches the seeded parcel; another value, such as 1000.002 in L3, makes the totals
    // differ.
    return db.build.plan({.ID_Object = s.parcel,
                          .Name = QStringLiteral("Садиба"),
                          .ID_TypeLand = 1,
                          .ID_TypeUses = 1,
                          .Area = area},
                         NumberedPoints(square()));
}

// The holder becomes the seeded legal entity.
inline void useFirm(RegisterDb& db, const Seeded& s) {
    // Only the holder row changes. Its ID_User stays the same, so the technical documentation and
    // the act remain linked and a complete firm gives no messages. ID_People is cleared so that
    // the row refers to one kind of owner.
    db.m.run("Update UserRec Set ID_TypeOwner = 4, ID_People = Null, ID_Firm = ? Where ID_User = ?",
             {s.firm, s.holder});
}

// Makes the edit for cases that change a single column. The id argument is a member name of
// Seeded, not a value: passing ground becomes s.ground. The lambda captures nothing, so value may
// only be a constant or a variable with static storage. An argument with a comma outside
// parentheses would be split by the preprocessor.
#define VLM_SET(table, column, value, key, id)                                                               \
    [](RegisterDb& db, const Seeded& s) { set(db, table, column, value, key, s.id); }

inline const std::vector<Case>& Cases() {
    // A default QVariant is invalid and is bound as SQL NULL. It has to be static, because the
    // lambdas without captures could not otherwise use it.
    static const QVariant null;
    // Common ending of the messages for open soil group and plan contours. The parcel's own
    // contour has a different wording and is written out in C3.
    static const char* const notClosed =
        "Каждый контур должен быть замкнут, т.е. первая и последняя координата "
        "и номер точки объекта должны быть равны";
    // These strings own the text that the table reaches through c_str(). They are static and come
    // before the table, so the pointers are valid while it is built and for as long as it exists.
    static const std::string agroNotClosed = std::string("! [Координаты агрогрупп] ") + notClosed;
    static const std::string planNotClosed = std::string("! [Координаты плана] ") + notClosed;
    // Built once, on the first call. A case lists the full set of expected lines, including side
    // effects: a soil group area of 0 in A4 also counts as having no layout, so two lines are
    // expected, but not the L4 difference in totals. Not chosen is tested with both NULL and 0,
    // varying from case to case.
    static const std::vector<Case> cases = {
        // Soil groups.
        {"A2 no name", 1, VLM_SET("Ground", "Name", null, "ID_Ground", ground),
         {"! [Агрогруппы] Отсутствует наименование агрогруппы для контура номер 1"}},
        {"A3 land type", 1, VLM_SET("Ground", "ID_TypeLand", 0, "ID_Ground", ground),
         {"! [Агрогруппы] Выберите \"Тип угодий по форме 6Зем\" для объекта Рілля"}},
        {"A4 area 0 (and no layout)", 1, VLM_SET("Ground", "Area", 0, "ID_Ground", ground),
         {"! [Агрогруппы] Площадь не должна быть равна 0 в объекте Рілля",
          "! [План] Отсутствует внутрихозяйственное устройство участка в закладке план или агрогруппы"}},
        {"A5 three vertices, closed", 1,
         [](RegisterDb& db, const Seeded& s) {
             // The old vertices are replaced by (0,0), (10,0), (0,0). The last equals the first,
             // so the closure rule stays quiet and only the count of three is reported.
             db.m.run("Delete From GroundPoint Where ID_Ground = ?", {s.ground});
             db.build.points(VertexTable::Soil(), s.ground, NumberedPoints({{0, 0}, {10, 0}, {0, 0}}));
         },
         {"! [Координаты агрогрупп] Координат не должно быть не менее четырёх"}},
        {"A5 without A6: no vertices", 1,
         [](RegisterDb& db, const Seeded& s) {
             // With no vertices there is no first and last point to compare, so the count message
             // is expected alone.
             db.m.run("Delete From GroundPoint Where ID_Ground = ?", {s.ground});
         },
         {"! [Координаты агрогрупп] Координат не должно быть не менее четырёх"}},
        {"A6 open", 1,
         [](RegisterDb& db, const Seeded& s) {
             // SortNumber starts at 1, so 4 is the closing vertex. It moves from (0,0) to (3,0)
             // while the count stays at four, which leaves closure as the only broken rule.
             db.m.run("Update GroundPoint Set X = 3 Where ID_Ground = ? And SortNumber = 4", {s.ground});
         },
         {agroNotClosed.c_str()}},
        // Plan contours.
        {"plan instead of soil groups", 1, [](RegisterDb& db, const Seeded& s) { usePlan(db, s); }, {}},
        {"B2 no name", 1,
         [](RegisterDb& db, const Seeded& s) { set(db, "Land", "Name", null, "ID_Land", usePlan(db, s)); },
         {"! [План] Отсутствует наименование плана для контура номер 1"}},
        {"B3 land type", 1,
         [](RegisterDb& db, const Seeded& s) { set(db, "Land", "ID_TypeLand", null, "ID_Land", usePlan(db, s)); },
         {"! [План] Выберите \"Тип угодий по форме 6Зем\" для объекта Садиба"}},
        {"B4 use type", 1,
         [](RegisterDb& db, const Seeded& s) { set(db, "Land", "ID_TypeUses", 0, "ID_Land", usePlan(db, s)); },
         {"! [План] Выберите \"Вид целевого использования\" для объекта Садиба"}},
        {"B5 area 0", 1, [](RegisterDb& db, const Seeded& s) { usePlan(db, s, 0); },
         {"! [План] Площадь не должна быть равна 0 в объекте Садиба",
          "! [План] Отсутствует внутрихозяйственное устройство участка в закладке план или агрогруппы"}},
        {"B6 three vertices", 1,
         [](RegisterDb& db, const Seeded& s) {
             // usePlan is evaluated as an argument, so the contour already exists when the
             // deletion runs. What remains is (0,0), (10,0), (0,0): closed, but one vertex short.
             db.m.run("Delete From LandPoint Where ID_Land = ? And SortNumber = 3", {usePlan(db, s)});
         },
         {"! [Координаты плана] Координат не должно быть не менее четырёх"}},
        {"B7 open", 1,
         [](RegisterDb& db, const Seeded& s) {
             // Moves the closing vertex to (0,3), this time along Y, so that between them A6 and
             // B7 exercise both coordinates.
             db.m.run("Update LandPoint Set Y = 3 Where ID_Land = ? And SortNumber = 4", {usePlan(db, s)});
         },
         {planNotClosed.c_str()}},
        // Layout.
        {"L1 neither", 1,
         [](RegisterDb& db, const Seeded& s) {
             // Deletes the soil group as usePlan does but puts nothing in its place. The parcel's
             // own contour is not a substitute for a layout.
             db.m.run("Delete From GroundPoint Where ID_Ground = ?", {s.ground});
             db.m.run("Delete From Ground Where ID_Ground = ?", {s.ground});
         },
         {"! [План] Отсутствует внутрихозяйственное устройство участка в закладке план или агрогруппы"}},
        {"L2 both, no L3 nor L4", 1,
         [](RegisterDb& db, const Seeded& s) {
             // The area of 5 is far from the parcel's 1000 on purpose. With both layouts present
             // only the conflict is expected, and the totals are not compared.
             db.build.plan({.ID_Object = s.parcel,
                            .Name = QStringLiteral("Садиба"),
                            .ID_TypeLand = 1,
                            .ID_TypeUses = 1,
                            .Area = 5},
                           NumberedPoints(square()));
         },
         {"! [План] Внутрихозяйственное устройство участка заполняется в закладке план или агрогруппы"}},
        {"L3 plan total", 1, [](RegisterDb& db, const Seeded& s) { usePlan(db, s, 1000.002); },
         {"! [Участок] Площадь участка отличается от суммы площадей плана"}},
        {"plan total equal at precision class 3", 1,
         [](RegisterDb& db, const Seeded& s) { usePlan(db, s, 1000.0004); }, {}},
        {"L4 soil-group total", 1, VLM_SET("Ground", "Area", 1100, "ID_Ground", ground),
         {"! [Участок] Площадь участка отличается от суммы площадей агрогрупп"}},
        {"1234 against 1249 in hundreds", 1,
         [](RegisterDb& db, const Seeded& s) {
             // Soil group totals are compared coarsely: 1234 and 1249 both come to 12 hundreds, so
             // a difference of 15 passes, while 1100 against 1000 in L4 does not. Plan totals are
             // finer, as 1000.002 fails and 1000.0004 passes. Area_Field follows Area to keep the
             // sum of land areas equal.
             db.m.run("Update Object Set Area = 1234, Area_Field = 1234 Where ID_Object = ?", {s.parcel});
             set(db, "Ground", "Area", 1249, "ID_Ground", s.ground);
         },
         {}},
        // The parcel.
        {"U1 short address", 1, VLM_SET("Object", "Address", "м. 1", "ID_Object", parcel),
         {"?[Участок] Проверьте правильность заполнения адреса"}},
        {"U2 no settlement", 1, VLM_SET("Object", "Address", "вул. Соборна, 5", "ID_Object", parcel),
         {"?[Участок] Рекомендую адрес участка заполнять полностью"}},
        {"council passes", 1, VLM_SET("Object", "Address", "Гірська сільська рада", "ID_Object", parcel), {}},
        {"U3 short number", 2, VLM_SET("Object", "IKN", "0512345678:12", "ID_Object", parcel),
         {"! [Участок] Кадастровый 0512345678:12 номер участка должен иметь 22 символа (0000000000:00:000:0000)"}},
        {"U3 no colon", 2, VLM_SET("Object", "IKN", "0512345678-12-345-6789", "ID_Object", parcel),
         {"! [Участок] Кадастровый 0512345678-12-345-6789 номер участка должен иметь 22 символа "
          "(0000000000:00:000:0000)"}},
        {"U4 area 0", 1,
         [](RegisterDb& db, const Seeded& s) {
             // Area_Field is cleared too, so that 0 equals 0 and the sum rule is quiet. The soil
             // group still has 1000, which is why the difference in totals is expected as well,
             // and ahead of the zero area line.
             db.m.run("Update Object Set Area = 0, Area_Field = 0 Where ID_Object = ?", {s.parcel});
         },
         {"! [Участок] Площадь участка отличается от суммы площадей агрогрупп",
          "! [Участок] Площадь не должна быть равна нулю"}},
        {"U5 sum of areas", 1,
         [](RegisterDb& db, const Seeded& s) {
             // 900.5 + 0.25 = 900.75, printed with two decimals and a decimal comma. Area keeps
             // its 1000, so the soil group total still agrees.
             db.m.run("Update Object Set Area_Field = 900.5, Area_Build = 0.25 Where ID_Object = ?", {s.parcel});
         },
         {"! [Участок] Сумма угодий 900,75 не равна площади участка 1000,00"}},
        {"0.1 + 0.2 against 0.3", 1,
         [](RegisterDb& db, const Seeded& s) {
             // In binary floating point 0.1 + 0.2 is slightly more than 0.3, so an exact
             // comparison would report a difference here. The soil group is set to 0.3 as well to
             // keep its total in step with the parcel.
             db.m.run("Update Object Set Area = 0.3, Area_Field = 0.1, Area_Ground = 0.2 Where ID_Object = ?",
                      {s.parcel});
             set(db, "Ground", "Area", 0.3, "ID_Ground", s.ground);
         },
         {}},
        {"U6 no house", 1, VLM_SET("Object", "Num_House", null, "ID_Object", parcel),
         {"?[Участок] Если участок находится в населённом пункте, улица и(или) номер дома необходимо обязательно "
          "заполнить"}},
        {"U7 no system", 1, VLM_SET("Object", "Coord_System", null, "ID_Object", parcel),
         {"! [Участок] Выберите систему координат"}},
        {"U8 no meridian", 1, VLM_SET("Object", "Coord_Param", null, "ID_Object", parcel),
         {"! [Участок] Не указан параметр системы координат. Требуется указать значение осевого меридиана зоны "
          "в градусах"}},
        {"U9 no district", 1,
         [](RegisterDb& db, const Seeded& s) {
             // System 2 asks for a district where system 1, in U8, asks for a meridian, so the
             // system and its parameter are changed in one statement.
             db.m.run("Update Object Set Coord_System = 2, Coord_Param = '' Where ID_Object = ?", {s.parcel});
         },
         {"! [Участок] Не указан параметр системы координат. Требуется указать район (Х, С, Р, Т)"}},
        {"system 0 needs nothing", 1,
         [](RegisterDb& db, const Seeded& s) {
             // Zero is a real choice of system, unlike the NULL in U7, and it takes no parameter.
             db.m.run("Update Object Set Coord_System = 0, Coord_Param = Null Where ID_Object = ?", {s.parcel});
         },
         {}},
        {"U10 no method", 1, VLM_SET("Object", "Coord_Definition", null, "ID_Object", parcel),
         {"! [Участок] Выберите способ определения координат"}},
        {"U11 no holder", 1,
         [](RegisterDb& db, const Seeded& s) { db.m.run("Delete From UserRec Where ID_User = ?", {s.holder}); },
         {"! [Участок] У участка отсутствует собственник(пользователь)",
          "! [Тех.документация] Отсутствует связь земельного участка и субъека права с технической документацией",
          "! [Госакт] Для текущего субъекта права не найден государственный акт"}},
        // Contours.
        {"C1 three vertices", 1,
         [](RegisterDb& db, const Seeded& s) {
             // Leaves three vertices with the last equal to the first, so the contour is too short
             // but still closed.
             db.m.run("Delete From Point Where ID_Polygon = ? And SortNumber = 3", {s.polygon});
         },
         {"! [Координаты участка] Координат в участке должно быть не менее четырёх"}},
        {"C2 no description", 1,
         [](RegisterDb& db, const Seeded& s) { db.m.run("Delete From Vector Where ID_Point = ?", {s.firstPoint}); },
         {"! [Координаты участка] Отсутствует описание смежеств"}},
        {"C3 open", 1,
         [](RegisterDb& db, const Seeded& s) {
             // The boundary description sits on the first vertex, which is not touched, so only
             // closure fails.
             db.m.run("Update Point Set X = 3 Where ID_Polygon = ? And SortNumber = 4", {s.polygon});
         },
         {"! [Координаты участка] Каждый контур участка должен быть замкнут, т.е. первая и последняя координата и "
          "номер точки объекта должны быть равны"}},
        {"two closed rings", 1,
         [](RegisterDb& db, const Seeded& s) {
             // The seeded vertices 1 to 4 already form a closed ring, so this one begins a second
             // ring in the same polygon.
             db.m.run("Insert Into Point (ID_Polygon, SortNumber, Number, X, Y) Values (?, 5, 5, 50, 50)",
                      {s.polygon});
             db.m.run("Insert Into Point (ID_Polygon, SortNumber, Number, X, Y) Values (?, 6, 6, 60, 50)",
                      {s.polygon});
             // Closes the second ring by repeating both the position (50,50) and point number 5,
             // while SortNumber goes on to 7. That ring has only three entries and still passes,
             // so the minimum of four is not applied to it separately.
             db.m.run("Insert Into Point (ID_Polygon, SortNumber, Number, X, Y) Values (?, 7, 5, 50, 50)",
                      {s.polygon});
         },
         {}},
        {"second ring open", 1,
         [](RegisterDb& db, const Seeded& s) {
             // Same start as the previous case; only the last vertex differs.
             db.m.run("Insert Into Point (ID_Polygon, SortNumber, Number, X, Y) Values (?, 5, 5, 50, 50)",
                      {s.polygon});
             db.m.run("Insert Into Point (ID_Polygon, SortNumber, Number, X, Y) Values (?, 6, 6, 60, 50)",
                      {s.polygon});
             // The last vertex is a new point, number 7 at (60,60), so the second ring never
             // returns to (50,50). One open ring is enough for the message even though the first
             // is closed.
             db.m.run("Insert Into Point (ID_Polygon, SortNumber, Number, X, Y) Values (?, 7, 7, 60, 60)",
                      {s.polygon});
         },
         {"! [Координаты участка] Каждый контур участка должен быть замкнут, т.е. первая и последняя координата и "
          "номер точки объекта должны быть равны"}},
        // A natural person.
        {"H1", 1, VLM_SET("People", "Family", "Іван", "ID_People", people),
         {"?[Владелец] Проверьте правильность заполнения ячейки \"Владелец (кто ?)\""}},
        {"H2", 1, VLM_SET("People", "Family2", null, "ID_People", people),
         {"?[Владелец] Проверьте правильность заполнения ячейки \"Владельцу (кому ?)\""}},
        {"H3", 1, VLM_SET("People", "Family3", "Іва", "ID_People", people),
         {"?[Владелец] Проверьте правильность заполнения ячейки \"Владельца (кого ?)\""}},
        {"H4 same address", 1, VLM_SET("People", "Address", kParcelAddress, "ID_People", people),
         {"?[Владелец] Проверьте достоверность совпадения ячеек \"Адрес проживания\" и \"Адрес земельного "
          "участка\""}},
        {"H5 short address", 1, VLM_SET("People", "Address", "с. 1", "ID_People", people),
         {"?[Владелец] Проверьте правильность заполнения ячейки \"Адрес проживания\""}},
        {"H6 no settlement", 1, VLM_SET("People", "Address", "вул. Лісова, 7", "ID_People", people),
         {"?[Владелец] Рекомендую заполнять адрес проживания полностью"}},
        {"H7", 1, VLM_SET("People", "ID_Kuatu", "322088120", "ID_People", people),
         {"! [Владелец] Код КУАТУ проживания физического лица должен быть введён обязательно, кроме случаев "
          "проживания за пределами Украины"}},
        {"H8", 1, VLM_SET("People", "ID_Street", 0, "ID_People", people),
         {"?[Владелец] Возможно требуется указать улицу и(или) номер дома"}},
        {"H9", 1, VLM_SET("People", "Citizenship", null, "ID_People", people),
         {"! [Владелец] Не выбрано гражданство"}},
        {"H10", 1, VLM_SET("People", "ID_Country", 0, "ID_People", people),
         {"! [Владелец] Не выбрана страна проживания"}},
        {"H11", 1, VLM_SET("People", "ID_TypeDoc", 0, "ID_People", people), {"! [Владелец] Не указан тип документа"}},
        {"H12", 1, VLM_SET("People", "Pas_Number", "", "ID_People", people),
         {"! [Владелец] Заполните ячейки \"Документ серия/номер\""}},
        {"H13", 1, VLM_SET("People", "Pas_Take", null, "ID_People", people),
         {"?[Владелец] Заполните ячейку \"Документ - выдан\""}},
        {"H14", 1, VLM_SET("People", "Pas_Date", null, "ID_People", people),
         {"?[Владелец] Заполните ячейку \"Документ - дата выдачи\""}},
        {"H15", 1, VLM_SET("People", "Taxcode", "123456789", "ID_People", people),
         {"! [Владелец] Заполните ячейку \"Идентификационный код\""}},
        {"H16 person not found", 1, VLM_SET("UserRec", "ID_People", 999999, "ID_User", holder),
         {"! [Владелец] Для записи 1 не выбран или не найден в списке субъект права - физическое лицо"}},
        // A legal entity.
        {"legal entity complete", 1, [](RegisterDb& db, const Seeded& s) { useFirm(db, s); }, {}},
        {"E1", 1,
         [](RegisterDb& db, const Seeded& s) {
             // The E cases first make the firm the holder, since its fields matter as an owner
             // only then. The firm is otherwise complete, so the expected line comes from the one
             // field spoiled afterwards.
             useFirm(db, s);
             set(db, "Firm", "Name_Who", "ТОВ", "ID_Firm", s.firm);
         },
         {"?[Владелец] Проверьте правильность заполнения ячейки \"Наименование\""}},
        {"E2", 1,
         [](RegisterDb& db, const Seeded& s) {
             useFirm(db, s);
             set(db, "Firm", "Name_Small", null, "ID_Firm", s.firm);
         },
         {"?[Владелец] Проверьте правильность заполнения ячейки \"Наименование сокращённо\""}},
        {"E3", 1,
         [](RegisterDb& db, const Seeded& s) {
             useFirm(db, s);
             set(db, "Firm", "Name_Towhom", "ТОВ", "ID_Firm", s.firm);
         },
         {"?[Владелец] Проверьте правильность заполнения ячейки \"Наименование (кому ?)\""}},
        {"E4", 1,
         [](RegisterDb& db, const Seeded& s) {
             useFirm(db, s);
             set(db, "Firm", "Name_Whom", null, "ID_Firm", s.firm);
         },
         {"?[Владелец] Проверьте правильность заполнения ячейки \"Наименование (кого ?)\""}},
        {"E5", 1,
         [](RegisterDb& db, const Seeded& s) {
             // The copied address is long enough and names a settlement, so only its being equal
             // to the parcel's address is reported.
             useFirm(db, s);
             set(db, "Firm", "Address", kParcelAddress, "ID_Firm", s.firm);
         },
         {"?[Владелец] Проверьте достоверность совпадения ячеек \"Юридический адрес\" и \"Адрес земельного "
          "участка\""}},
        {"E6 and E7", 1,
         [](RegisterDb& db, const Seeded& s) {
             // This text breaks two rules at once, being short and having no settlement mark. The
             // person's address in H5 is just as short but begins with such a mark, so it gives a
             // single line.
             useFirm(db, s);
             set(db, "Firm", "Address", "Гора", "ID_Firm", s.firm);
         },
         {"?[Владелец] Проверьте правильность заполнения ячейки \"Юридический адрес\"",
          "?[Владелец] Рекомендую заполнять юридический адрес полностью"}},
        {"E8", 1,
         [](RegisterDb& db, const Seeded& s) {
             useFirm(db, s);
             set(db, "Firm", "ID_Kuatu", null, "ID_Firm", s.firm);
         },
         {"! [Владелец] Код КУАТУ юридического адреса должен быть введён обязательно для организация "
          "зарегистрированных на территории Украины"}},
        {"E9", 1,
         [](RegisterDb& db, const Seeded& s) {
             // For a firm the Citizenship column is reported as the country of registration; for a
             // person, in H9, it is reported as citizenship.
             useFirm(db, s);
             set(db, "Firm", "Citizenship", 0, "ID_Firm", s.firm);
         },
         {"! [Владелец] Не выбрана страна регистрации"}},
        {"E10", 1,
         [](RegisterDb& db, const Seeded& s) {
             useFirm(db, s);
             set(db, "Firm", "ID_TypeDoc", null, "ID_Firm", s.firm);
         },
         {"! [Владелец] Не указан тип документа"}},
        {"E11", 1,
         [](RegisterDb& db, const Seeded& s) {
             useFirm(db, s);
             set(db, "Firm", "Num_Doc", "", "ID_Firm", s.firm);
         },
         {"! [Владелец] Заполните ячейки \"Серия/номер документа\""}},
        {"E12", 1,
         [](RegisterDb& db, const Seeded& s) {
             useFirm(db, s);
             set(db, "Firm", "Date_Reg", null, "ID_Firm", s.firm);
         },
         {"! [Владелец] Заполните ячейку \"Дата регистрации\""}},
        {"E13", 1,
         [](RegisterDb& db, const Seeded& s) {
             // Seven digits against the eight that addFirm writes, so the rule looks at the length
             // and not just at whether the field is filled.
             useFirm(db, s);
             set(db, "Firm", "ID_Code", "1234567", "ID_Firm", s.firm);
         },
         {"! [Владелец] Заполните ячейку \"Идентификационный код\""}},
        {"E14 entity not given", 1,
         [](RegisterDb& db, const Seeded& s) {
             // The order matters here: useFirm writes ID_Firm itself and would overwrite the 0 if
             // it ran second.
             useFirm(db, s);
             set(db, "UserRec", "ID_Firm", 0, "ID_User", s.holder);
         },
         {"! [Владелец] Для записи 1 не выбран или не найден в списке субъект права - юридическое лицо"}},
        // The holder row.
        {"G1 transfer without links", 1, VLM_SET("UserRec", "ID_Type", 2, "ID_User", holder),
         {"![Владелец] Если выбран вид записи \"Переход права\" или \"Прекращение права\" обязательно необходимо "
          "добавить связь с субъектом права"}},
        {"G2 joint, one holder", 1, VLM_SET("UserRec", "ID_TypeOwner", 3, "ID_User", holder),
         {"![Владелец] При совместной собственности должно быть создано ни мение двух субъектов права"}},
        {"G3 with G4", 1, VLM_SET("UserRec", "ID_TypeOwner", 2, "ID_User", holder),
         {"![Владелец] При совместной частичной собственности должно быть создано ни мение двух субъектов права",
          "! [Владелец] Укажите в ячейке \"Часть\", часть принадлежащую данному субъекту права"}},
        {"G5", 1, VLM_SET("UserRec", "ID_TypePerson", null, "ID_User", holder),
         {"! [Владелец] Не указан вид землепользователя по форме 6Зем"}},
        {"G6 purpose without target uses", 1,
         [](RegisterDb& db, const Seeded& s) { db.m.run("Delete From UsesLnk Where ID_Uses = ?", {s.uses}); },
         {"! [Владелец] Для выбранного функционального назначения необходимо указать целевое использование по "
          "форме 6Зем"}},
        {"G7 no purpose", 1, VLM_SET("UserRec", "ID_Uses", null, "ID_User", holder),
         {"! [Владелец] Не выбрано или не найдено в списке функциональное назначение"}},
        // The grounding document.
        {"D1", 1,
         [](RegisterDb& db, const Seeded& s) {
             // Both fields have to be cleared to get the message. The next case clears the date
             // alone and expects nothing.
             db.m.run("Update Decision Set Dec_Date = Null, Dec_Num = Null Where ID_Decision = ?", {s.decision});
         },
         {"! [Документ] Не заполнены ячейки \"Дата принятия решения\" и \"номер\""}},
        {"only the date missing", 1, VLM_SET("Decision", "Dec_Date", null, "ID_Decision", decision), {}},
        {"D2", 1, VLM_SET("Decision", "ID_Kuatu", "32", "ID_Decision", decision),
         {"! [Документ] Выберите код КУАТУ месторасположени органа принявшего решение"}},
        {"D3", 1, VLM_SET("Decision", "ID_Firm", null, "ID_Decision", decision),
         {"! [Документ] Не выбрано значение \"Орган принявший решение\""}},
        {"D4", 1, VLM_SET("Decision", "ID_People", 0, "ID_Decision", decision),
         {"! [Документ] Не выбран представить органа принявшего решение"}},
        {"D5", 1, VLM_SET("Decision", "ID_Typeorgan", null, "ID_Decision", decision),
         {"! [Документ] Не выбрано значение \"Вид основания\""}},
        {"D6", 1, VLM_SET("UserRec", "ID_Decision", null, "ID_User", holder),
         {"! [Документ] Не выбран или не найден в списке документ подтверждающий право"}},
        // Technical documentation.
        {"T1", 1, VLM_SET("TechDoc", "Name", "", "ID_TechDoc", tech),
         {"! [Тех.документация] Не заполнено наименование технической документации"}},
        {"T2", 1, VLM_SET("TechDoc", "ID_TypeDoc", null, "ID_TechDoc", tech),
         {"! [Тех.документация] Не выбрано значение \"Вид документации\""}},
        {"T3", 1, VLM_SET("TechDoc", "ID_Firm", 999999, "ID_TechDoc", tech),
         {"! [Тех.документация] Отсутствует исполнитель проектных работ"}},
        {"T4", 1, VLM_SET("TechDoc", "ID_People", 0, "ID_TechDoc", tech),
         {"! [Тех.документация] Отсутствует представить исполнителя проектных работ"}},
        {"T5", 1,
         [](RegisterDb& db, const Seeded& s) { db.m.run("Delete From TechDocLnk Where ID_TechDoc = ?", {s.tech}); },
         {"! [Тех.документация] Отсутствует связь земельного участка и субъека права с технической "
          "документацией"}},
        // State act.
        {"S1", 1, VLM_SET("GosAkt", "Blank_Num", "ЯЯ12345", "ID_Gosakt", act),
         {"! [Госакт] Проверьте корректность заполнения серии и номера госакта"}},
        {"S2", 1, VLM_SET("GosAkt", "ID_Kuatu", null, "ID_Gosakt", act),
         {"! [Госакт] Заполните значение для ячеки \"Код КУАТУ\""}},
        {"S3", 1, VLM_SET("GosAkt", "ID_TypeLegal", 0, "ID_Gosakt", act),
         {"! [Госакт] Выберите значение для параметра \"Форма государственного акта\""}},
        {"S4", 2, VLM_SET("GosAkt", "Dec_Firm", null, "ID_Gosakt", act), {"! [Госакт] Не выбран орган заверивший госакт"}},
        {"S5", 2, VLM_SET("GosAkt", "Dec_People", 0, "ID_Gosakt", act),
         {"! [Госакт] Не выбран представитель органа заверившего госакт"}},
        {"S6", 2, VLM_SET("GosAkt", "Lnd_Firm", null, "ID_Gosakt", act), {"! [Госакт] Не выбран орган земельных ресурсов"}},
        {"S7", 2, VLM_SET("GosAkt", "Lnd_People", 0, "ID_Gosakt", act),
         {"! [Госакт] Не выбран представитель органа земельных ресурсов"}},
        {"S8", 2, VLM_SET("GosAkt", "Reg_Number", "", "ID_Gosakt", act),
         {"! [Госакт] Не заполнено значение \"Зарегистрировано в книге записей - номер\""}},
        {"S9", 2, VLM_SET("GosAkt", "Reg_SubNum", null, "ID_Gosakt", act),
         {"! [Госакт] Не заполнено значение \"Зарегистрировано в книге записей - за номером\""}},
        {"S10", 2, VLM_SET("GosAkt", "Date_Reg", null, "ID_Gosakt", act),
         {"! [Госакт] Не заполнено значение \"Дата регистрации\""}},
        {"S11", 2, VLM_SET("GosAkt", "Date_Take", null, "ID_Gosakt", act),
         {"! [Госакт] Не заполнено значение \"Дата выдачи\""}},
        {"S12", 1,
         [](RegisterDb& db, const Seeded& s) { db.m.run("Delete From GosaktLnk Where ID_Gosakt = ?", {s.act}); },
         {"! [Госакт] Для текущего субъекта права не найден государственный акт"}},
        // Registration card.
        {"R1", 1, VLM_SET("RegCard", "C_Number", "ЯЯ123456", "ID_RegCard", card),
         {"! [Рег.карточка] Проверьте корректность заполнения серии и номера карточки"}},
        {"R2", 1, VLM_SET("RegCard", "IKN", "123456789", "ID_RegCard", card),
         {"! [Рег.карточка] Заполните значение для ячеки \"Код КУАТУ\""}},
        {"R3", 2, VLM_SET("RegCard", "Reg_Number", null, "ID_RegCard", card),
         {"?[Рег.карточка] Не заполнена ячейка \"Регистрационный номер\""}},
        {"R4", 2, VLM_SET("RegCard", "ID_TypeLegal", 0, "ID_RegCard", card),
         {"?[Рег.карточка] Не выбрано значение для параметра \"Правоустанавливающий документ\""}},
        {"R5", 2, VLM_SET("RegCard", "ID_TypeRight", null, "ID_RegCard", card),
         {"?[Рег.карточка] Не выбрано значение для параметра \"Форма собственности\""}},
        {"R6", 2, VLM_SET("RegCard", "ID_TypeUser", 0, "ID_RegCard", card),
         {"?[Рег.карточка] Не выбрано значение для параметра \"Субъект права\""}},
        {"R7", 2, VLM_SET("RegCard", "ID_Firm", null, "ID_RegCard", card),
         {"! [Рег.карточка] Не выбран орган государственной регистрации"}},
        {"R8", 2, VLM_SET("RegCard", "ID_People", 0, "ID_RegCard", card), {"! [Рег.карточка] Не выбран регистратор"}},
        {"R9", 2, VLM_SET("RegCard", "Date_Fill", null, "ID_RegCard", card),
         {"?[Рег.карточка] Не заполнена ячейка \"Дата заполнения\""}},
        {"R10", 2, VLM_SET("RegCard", "Date_Edit", null, "ID_RegCard", card),
         {"?[Рег.карточка] Не заполнена ячейка \"Дата сверки\""}},
        {"R11", 2, VLM_SET("RegCard", "Date_Input", null, "ID_RegCard", card),
         {"?[Рег.карточка] Не заполнена ячейка \"Дата приёмки\""}},
        {"R12", 2, VLM_SET("RegCard", "Reg_Date", null, "ID_RegCard", card),
         {"?[Рег.карточка] Не заполнена ячейка \"Дата регистрации\""}},
        {"R13 neither act nor lease", 2, VLM_SET("RegCard", "ID_Gosakt", null, "ID_RegCard", card),
         {"?[Рег.карточка] Не выбран государственный акт или договор аренды в закладке \"Прочее\""}},
        {"lease without act", 2,
         [](RegisterDb& db, const Seeded& s) {
             // Seed creates no lease and this case adds none, so a non-zero ID_Lease is enough to
             // stand in for the act. The act itself stays linked to the holder through GosaktLnk,
             // and its own rules remain satisfied.
             db.m.run("Update RegCard Set ID_Gosakt = 0, ID_Lease = 5 Where ID_RegCard = ?", {s.card});
         },
         {}},
        {"R14", 1,
         [](RegisterDb& db, const Seeded& s) { db.m.run("Delete From RegCardLnk Where ID_RegCard = ?", {s.card}); },
         {"! [Рег.карточка] Для текущего земельного участка не найдена регистрационная карточка"}},
    };
    // The caller gets a reference to the one shared table, not a copy, and it stays valid until
    // the program ends.
    return cases;
}
#undef VLM_SET

} // namespace CompletenessFixture
