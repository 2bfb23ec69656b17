/*
 * Turns a chosen criterion and a typed value into SQL with parameters, runs it into a private
 * dataset and moves the registers' own datasets to the row found. The larger part is tables: each
 * Seek or Select function builds its Member once, in a static, with F and P filling in the
 * criteria. Build writes the statement according to the criterion's Match, runInto loads and opens
 * the result, and Position carries the key values of the current result row over to the targets.
 * Search steps through the matches one by one, while Selection keeps them as a list for a grid.
 * Criteria are addressed by their position in the list, so their order is part of what the dialogs
 * rely on.
 */
#include "documents/finding/FindCriteria.h"

#include "data/Data1.h"
#include "data/Data2.h"
#include "data/Data4.h"
#include "directories/Seek.h"
#include "platform/dataset/Dataset.h"
#include "platform/dataset/DatasetField.h"
#include "platform/sql/SqlDialect.h"

#include "platform/sql/DbConnection.h"

#include <QDate>
#include <optional>

using namespace Qt::StringLiterals;

namespace Finding {

namespace {
// Reads the items as UTF-8, which the Cyrillic titles need.
QStringList L(std::initializer_list<const char*> items) {
    QStringList r;
    for (const char* i : items)
        r << QString::fromUtf8(i);
    return r;
}

// A find criterion: radio text, box, select, from, join, searched column, order.
Criterion F(const char* name, const char* edit, const char* select, const char* from, const char* join,
            const char* column, const char* order, const char* keys = "") {
    // match and trim keep the defaults of Criterion. A criterion that needs another rule gets it
    // after the list is built, as the entry number in SeekRecord does.
    Criterion c;
    c.name = QString::fromUtf8(name);
    c.edit = QString::fromUtf8(edit);
    c.select = QString::fromUtf8(select);
    c.from = QString::fromUtf8(from);
    c.join = QString::fromUtf8(join);
    c.columns = QStringList{QString::fromUtf8(column)};
    c.order = QString::fromUtf8(order);
    // Left empty, the result rows are identified by the member's resultKeys. A criterion whose
    // join can return one record several times names a finer key here, and its select has to
    // contain those fields.
    c.keys = QString::fromUtf8(keys);
    return c;
}

// A selection criterion; trim is off, as the value box is read as typed.
Criterion P(const char* name, const char* select, const char* from, const char* join, QStringList columns,
            Match match, const char* order = "", const char* valueList = "", const char* keys = "") {
    Criterion c;
    c.name = QString::fromUtf8(name);
    c.select = QString::fromUtf8(select);
    c.from = QString::fromUtf8(from);
    c.join = QString::fromUtf8(join);
    c.columns = std::move(columns);
    c.match = match;
    c.order = QString::fromUtf8(order);
    c.valueList = QString::fromUtf8(valueList);
    c.keys = QString::fromUtf8(keys);
    c.trim = false;
    return c;
}
// Marks a criterion whose value can be taken from the list of settlements; the selection dialog
// shows its "..." button for it.
Criterion picked(Criterion c) {
    c.picker = true;
    return c;
}
// Reverses the trim setting of P, so that " abc " searches for "abc" without the spaces around it.
Criterion withTrimmedAnswer(Criterion c) {
    c.trim = true;
    return c;
}

// Names the table and key by which Build can narrow a Contains search through trigrams. The key
// carries the alias used in the criterion's own from clause, as in "P.ID_People", because the
// narrowing is added to that same statement.
Criterion indexed(Criterion c, const char* table, const char* key) {
    c.indexTable = QString::fromUtf8(table);
    c.indexKey = QString::fromUtf8(key);
    return c;
}

// Keeps a function instead of a dataset pointer. The members are built once and live in statics,
// while the data modules can be null at that moment, so Position asks for the dataset each time it
// runs.
Target target(Dataset* (*get)(), const char* key) {
    return Target{get, QString::fromUtf8(key)};
}
// Gives null while the data module does not exist, and Position then skips the target. The getters
// below follow the same rule.
Dataset* books() {
    return DM1 ? DM1->QbBookReg : nullptr;
}
Dataset* entries() {
    return DM1 ? DM1->TbBookRec : nullptr;
}
Dataset* buildings() {
    return DM4 ? DM4->QbBuilding : nullptr;
}
Dataset* owners() {
    return DM4 ? DM4->TbOwner : nullptr;
}
Dataset* cards() {
    return DM1 ? DM1->QbRegCard : nullptr;
}
Dataset* techDocs() {
    return DM1 ? DM1->QbTechDoc : nullptr;
}
Dataset* leases() {
    return DM1 ? DM1->QbLease : nullptr;
}
Dataset* orders() {
    return DM1 ? DM1->QbOrder : nullptr;
}
Dataset* acts() {
    return DM1 ? DM1->QbGosAkt : nullptr;
}

// Ends in ID_BookRec, the key of a result row, so that entries with equal numbers keep a fixed
// order and stepping through matches is repeatable.
const char* const kBookOrder = "ORDER BY ID_BookReg, Number, ID_BookRec";
// Both tables have a NUMBER. The plain name in the result is the book's, and the entry's own comes
// out as NUMBER_1, which is the name kBookSelOrder sorts by.
const char* const kB1 = "select B.NUMBER, R.ID_BookReg, R.ID_BookRec, R.NUMBER As NUMBER_1, R.Reg_NUMBER, "
                        "R.REG_DATE, R.ID_KUATU, R.ADDRESS, R.USER_NAME, R.OT_NAME, R.SUB_USER";
const char* const kB2 = "select B.NUMBER, R.ID_BookReg, R.ID_BookRec, R.NUMBER As NUMBER_1, R.Reg_NUMBER, "
                        "R.REG_DATE, R.ID_KUATU, R.ADDRESS, R.USER_NAME, R.OT_NAME";
const char* const kBookFrom = "from BookRec R, BookReg B";
const char* const kBookJoin = "R.ID_BookReg = B.ID_BookReg";
const char* const kBookSelOrder = "ORDER BY ID_BookReg, NUMBER_1, ID_BookRec";
const char* const kC1 = "Select ID_RegCard, C_Number, IKN, ID_Firm, ID_TypeStatus, ID_PERFORMER, DATE_FILL, "
                        "DATE_EDIT, DATE_INPUT, Reg_Date";
// The columns of kC1 with the alias R, for statements that join a second table. Without the alias
// a name found in both tables, such as ID_Firm in RegCard and Firm, would be ambiguous.
const char* const kC2 = "Select R.ID_RegCard, R.C_Number, R.IKN, R.ID_Firm, R.ID_TypeStatus, R.ID_PERFORMER, "
                        "R.DATE_FILL, R.DATE_EDIT, R.DATE_INPUT, R.Reg_Date";
// Adds ID_User from the link table. A card linked to two users gives two rows with the same
// ID_RegCard, and ID_User is what tells them apart in the result key.
const char* const kC2Lnk =
    "Select R.ID_RegCard, R.C_Number, R.IKN, R.ID_Firm, R.ID_TypeStatus, R.ID_PERFORMER, "
    "R.DATE_FILL, R.DATE_EDIT, R.DATE_INPUT, R.Reg_Date, L.ID_User";
// Holds the grid's four columns and ID_Building, which Position needs to find the building in its
// register.
const char* const kBuildingRow = "select ID_Building, ID_IKN, Address, Name, Area";
} // namespace

// The lambda runs on the first call and the object lives to the end of the program. Later calls
// return the same object, so a reference or pointer to it stays valid. The other member functions
// are built alike.
const Member& SeekRecord() {
    static const Member m = [] {
        // The initialisers go by position: form name, caption, card variant flag, first criterion,
        // then the parts filled in below or left empty. A field inserted in the struct shifts them
        // in each of these functions.
        Member m{QStringLiteral("SeekRecord"),
                 u"Поиск записи в книге регистрации"_s,
                 false,
                 0,
                 {},
                 {},
                 {},
                 {},
                 {}};
        const char* sel = "Select *";
        const char* from = "From BookRec";
        m.criteria = {F("Субъект права", "Edit1", sel, from, "", "USER_NAME", kBookOrder),
                      F("Адрес участка", "Edit3", sel, from, "", "ADDRESS", kBookOrder),
                      F("Кадастровый номер", "Edit5", sel, from, "", "ID_KUATU", kBookOrder),
                      F("Адрес", "Edit7", sel, from, "", "USER_ADDRESS", kBookOrder),
                      F("Индивидуальный № / Код", "Edit8", sel, from, "", "USER_CODE", kBookOrder),
                      F("Номер записи", "Edit2", sel, from, "", "NUMBER", kBookOrder)};
        // These lines address criteria by index: 1 is the parcel's address, 2 the cadastral number
        // and 5 the entry number. Inserting or moving a criterion above means changing the indexes
        // too. A criterion with locateParcel also moves the parcels' dataset when Search::Run uses
        // it.
        m.criteria[1].locateParcel = QStringLiteral("Address");
        m.criteria[2].locateParcel = QStringLiteral("IKN");
        // The entry number is stored as text, so the typed value is checked as a whole number and
        // then compared as text.
        m.criteria[5].match = Match::EntryText;
        // The book comes before its entries because Position works through the targets in this
        // order.
        m.targets = {target(books, "ID_BookReg"), target(entries, "ID_BookRec")};
        m.resultKeys = QStringLiteral("ID_BookRec");
        return m;
    }();
    return m;
}

const Member& SeekBuilding() {
    static const Member m = [] {
        Member m{
            QStringLiteral("SeekBuilding"), u"Поиск по фамилии и адресу"_s, false, 0, {}, {}, {}, {}, {}};
        const char* people = "Select U.ID_Building, U.ID_Owner, P.Family";
        const char* ownerPeople = "From Owner U, People P";
        // ID_TypeOwner decides which table describes an owner: below 4 it is People, above 3 it is
        // Firm. For whole numbers the two ranges neither overlap nor leave a gap, so type 3 is
        // looked up in People and type 4 in Firm. SelectBuilding uses the same split, and a change
        // of the limit has to be made in both.
        const char* isPerson = "(U.ID_TypeOwner < 4) And (P.ID_People = U.ID_People)";
        const char* isFirm = "(U.ID_TypeOwner > 3) And (F.ID_Firm = U.ID_Firm)";
        const char* ownerFirm = "from Owner U, Firm F";
        // The owner criteria use ID_Owner as the result key, since a building with two owners
        // gives two rows with the same ID_Building. The last three read Building alone and fall
        // back on resultKeys.
        m.criteria = {indexed(F("Физическое лицо", "Edit1", people, ownerPeople, isPerson, "P.Family",
                                "ORDER BY Family, ID_Owner", "ID_Owner"),
                              "People", "P.ID_People"),
                      F("Адрес проживания", "Edit7", people, ownerPeople, isPerson, "P.Address",
                        "ORDER BY Family, ID_Owner", "ID_Owner"),
                      F("Индивидуальный №", "Edit8", people, ownerPeople, isPerson, "P.TaxCode",
                        "ORDER BY Family, ID_Owner", "ID_Owner"),
                      indexed(F("Юридическое лицо", "Edit6", "select U.ID_Building, U.ID_Owner, F.Name_Who",
                                ownerFirm, isFirm, "F.Name_Who", "ORDER BY Name_Who, ID_Owner", "ID_Owner"),
                              "Firm", "F.ID_Firm"),
                      F("Адрес владельца", "Edit2", "select U.ID_Building, U.ID_Owner, F.Address", ownerFirm,
                        isFirm, "F.Address", "ORDER BY Address, ID_Owner", "ID_Owner"),
                      F("Код ЕДРПОУ", "Edit9", "select U.ID_Building, U.ID_Owner, F.ID_CODE", ownerFirm,
                        isFirm, "F.ID_CODE", "ORDER BY ID_CODE, ID_Owner", "ID_Owner"),
                      F("Адрес объекта", "Edit3", "select ID_Building, Address", "from Building", "",
                        "Address", "ORDER BY Address, ID_Building"),
                      F("Наименование", "Edit5", "select ID_Building, Name", "from Building", "", "Name",
                        "ORDER BY Name, ID_Building"),
                      F("Кадастровый номер", "Edit4", "select ID_Building, ID_IKN", "from Building", "",
                        "ID_IKN", "ORDER BY ID_IKN, ID_Building")};
        // Results of the three criteria on Building have no ID_Owner field. Position skips the
        // owners for them and moves the buildings alone.
        m.targets = {target(buildings, "ID_Building"), target(owners, "ID_Owner")};
        m.resultKeys = QStringLiteral("ID_Building");
        return m;
    }();
    return m;
}

const Member& SeekCard() {
    static const Member m = [] {
        // The card variant is on here, which changes Search in two ways: blank text leaves the
        // result closed, and FindNext on a closed result starts a search instead of doing nothing.
        Member m{QStringLiteral("SeekCard"), u"Поиск"_s, true, 0, {}, {}, {}, {}, {}};
        const char* one = "select ID_RegCard, C_NUMBER, IKN";
        const char* lnk = "select R.ID_RegCard, R.C_NUMBER, R.IKN, L.ID_User";
        const char* lnkFrom = "from RegCard R, RegCardLnk L";
        const char* lnkJoin = "L.ID_RegCard = R.ID_RegCard";
        const char* order = "order by C_NUMBER, ID_RegCard";
        // The address and the holder are kept in the link table, one row per user. Those two
        // criteria therefore select ID_User, sort by it last and have it in their key, so that
        // each link row is a match of its own.
        m.criteria = {F("Регистр. карточка", "EditCard", one, "from RegCard", "", "C_NUMBER", order),
                      F("Кадастровый номер", "EditIKN", one, "from RegCard", "", "IKN", order),
                      F("Адрес участка", "edAddress", lnk, lnkFrom, lnkJoin, "L.Address",
                        "order by C_NUMBER, ID_RegCard, ID_User", "ID_RegCard;ID_User"),
                      F("Субъект права", "edUser", lnk, lnkFrom, lnkJoin, "L.NameUser",
                        "order by C_NUMBER, ID_RegCard, ID_User", "ID_RegCard;ID_User")};
        m.targets = {target(cards, "ID_RegCard")};
        m.resultKeys = QStringLiteral("ID_RegCard");
        return m;
    }();
    return m;
}

const Member& SeekTechDoc() {
    static const Member m = [] {
        Member m{QStringLiteral("SeekTechDoc"), u"Поиск"_s, true, 0, {}, {}, {}, {}, {}};
        const char* lnkFrom = "from TechDoc T, TechDocLnk L";
        const char* lnkJoin = "L.ID_TechDoc = T.ID_TechDoc";
        // The address and holder criteria can return one document several times, once for each
        // linked user, and are keyed by document and user together. The others leave the key empty
        // and use ID_TechDoc.
        m.criteria = {F("Номер документации", "edNumber", "select ID_TechDoc, Doc_Number", "from TechDoc", "",
                        "Doc_Number", "order by Doc_Number, ID_TechDoc"),
                      F("Кадастровый номер", "edIKN", "select ID_TechDoc, ID_Kuatu", "from TechDoc", "",
                        "ID_Kuatu", "order by ID_Kuatu, ID_TechDoc"),
                      F("Адрес объекта", "edAddress", "select T.ID_TechDoc, L.Address, L.ID_User", lnkFrom,
                        lnkJoin, "L.Address", "order by Address, ID_TechDoc, ID_User", "ID_TechDoc;ID_User"),
                      F("Субъект права", "edUser", "select T.ID_TechDoc, L.NameUser, L.ID_User", lnkFrom,
                        lnkJoin, "L.NameUser", "order by NameUser, ID_TechDoc, ID_User",
                        "ID_TechDoc;ID_User"),
                      F("Исполнитель", "edFirm", "select T.ID_TechDoc, F.Name_Who", "from TechDoc T, Firm F",
                        "F.ID_Firm = T.ID_Firm", "F.Name_Who", "order by Name_Who, ID_TechDoc")};
        m.targets = {target(techDocs, "ID_TechDoc")};
        m.resultKeys = QStringLiteral("ID_TechDoc");
        return m;
    }();
    return m;
}

const Member& SeekLease() {
    static const Member m = [] {
        Member m{QStringLiteral("SeekLease"), u"Поиск"_s, true, 0, {}, {}, {}, {}, {}};
        // A lease with two polygons can match an address search twice, so those rows are keyed by
        // ID_LeasePoly. ID_Lease is still selected, because it is the field by which Position
        // moves the register; both matches lead to the same lease.
        m.criteria = {F("Кадастровый номер", "EditIKN", "select ID_Lease, ID_Kuatu", "from Lease", "",
                        "ID_Kuatu", "order by ID_Kuatu, ID_Lease"),
                      F("Штрих код", "EditBarCode", "select ID_Lease, BARCODE", "from Lease", "", "BARCODE",
                        "order by BARCODE, ID_Lease"),
                      F("Регистрационный номер", "edRegNum", "select ID_Lease, Reg_Number", "from Lease", "",
                        "Reg_Number", "order by Reg_Number, ID_Lease"),
                      F("Адрес участка", "EditAddress", "select L.ID_Lease, P.Address, P.ID_LeasePoly",
                        "from Lease L, LeasePoly P", "P.ID_Lease = L.ID_Lease", "P.Address",
                        "order by Address, ID_LeasePoly", "ID_LeasePoly"),
                      F("Арендодатель", "edLessor", "select ID_Lease, LessorName", "from Lease", "",
                        "LessorName", "order by LessorName, ID_Lease"),
                      F("Арендатор", "edLeaser", "select ID_Lease, LeaserName", "from Lease", "",
                        "LeaserName", "order by LeaserName, ID_Lease")};
        m.targets = {target(leases, "ID_Lease")};
        m.resultKeys = QStringLiteral("ID_Lease");
        return m;
    }();
    return m;
}

const Member& SeekOrder() {
    static const Member m = [] {
        Member m{QStringLiteral("SeekOrder"), u"Поиск"_s, true, 0, {}, {}, {}, {}, {}};
        // Order is a reserved word in SQL, hence the brackets round the table's name; Number is
        // bracketed in the same way.
        const char* order = "order by [Number], ID_Order";
        // The order number is turned into text so that a text condition can be applied to it.
        // Twenty characters hold any 64-bit whole number, sign included.
        m.criteria = {F("Номер заказа", "edNumber", "select ID_Order, [Number]", "from [Order]", "",
                        "CAST([Number] AS VARCHAR(20))", order),
                      F("Кадастровый номер", "edIKN", "select ID_Order, [Number], ID_IKN", "from [Order]", "",
                        "ID_IKN", order),
                      F("Адрес объекта", "edAddress", "select ID_Order, [Number], Address", "from [Order]",
                        "", "Address", order),
                      F("Заказчик", "edCustomer", "select ID_Order, [Number], Customer", "from [Order]", "",
                        "Customer", order)};
        m.targets = {target(orders, "ID_Order")};
        m.resultKeys = QStringLiteral("ID_Order");
        return m;
    }();
    return m;
}

const Member& SeekGosakt() {
    static const Member m = [] {
        Member m{QStringLiteral("SeekGosakt"), u"Поиск"_s, true, 0, {}, {}, {}, {}, {}};
        const char* one = "select ID_GosAkt, BLANK_NUM, ID_Kuatu";
        const char* lnk = "select G.ID_GosAkt, G.BLANK_NUM, G.ID_Kuatu, L.ID_User";
        const char* order = "order by BLANK_NUM, ID_GosAkt";
        const char* lnkOrder = "order by BLANK_NUM, ID_GosAkt, ID_User";
        // The link table supplies the keys, while the address comes from Object and the name from
        // UserRec. UserRec is joined by object and user together: with ID_Object alone, each link
        // row would be paired with all the users of its object.
        m.criteria = {F("Государственный акт", "EditCard", one, "from GosAkt", "", "BLANK_NUM", order),
                      F("Кадастровый номер", "EditIKN", one, "from GosAkt", "", "ID_Kuatu", order),
                      F("Штрих код", "EditBarCode", one, "from GosAkt", "", "BARCODE", order),
                      F("Адрес участка", "EditAddress", lnk, "from GosAkt G, GosAktLnk L, Object O",
                        "L.ID_GosAkt = G.ID_GosAkt And O.ID_Object = L.ID_Object", "O.Address", lnkOrder,
                        "ID_GosAkt;ID_User"),
                      F("Субъект права", "EditUser", lnk, "from GosAkt G, GosAktLnk L, UserRec U",
                        "L.ID_GosAkt = G.ID_GosAkt And U.ID_Object = L.ID_Object And U.ID_User = L.ID_User",
                        "U.NameUser", lnkOrder, "ID_GosAkt;ID_User")};
        m.targets = {target(acts, "ID_GosAkt")};
        m.resultKeys = QStringLiteral("ID_GosAkt");
        return m;
    }();
    return m;
}

const Member& SelectBook() {
    static const Member m = [] {
        Member m{QStringLiteral("SelectBook"), u"Отбор записей"_s, false, -1, {}, {}, {}, {}, {}};
        // All the criteria here share the join with BookReg, since the first grid column is the
        // book's number. What varies is the select list, the columns searched and the kind of
        // match.
        auto b = [](const char* name, const char* select, QStringList columns, Match match = Match::Contains,
                    const char* valueList = "") {
            return P(name, select, kBookFrom, kBookJoin, std::move(columns), match, kBookSelOrder, valueList);
        };
        // A criterion with several columns finds an entry when at least one of them matches: the
        // holder's search looks in USER_NAME, OT_NAME and SUB_USER. The entry number uses
        // EntryNumber, which ignores leading zeros in the stored text, where SeekRecord compares
        // that text as it stands.
        m.criteria = {b("код записи", kB1, {u"R.ID_BookRec"_s}, Match::Key),
                      b("номер по порядку", kB1, {u"R.Number"_s}, Match::EntryNumber),
                      picked(b("кадастровый номер", kB2, {u"R.ID_KUATU"_s})),
                      b("субъект права", kB1, L({"R.USER_NAME", "R.OT_NAME", "R.SUB_USER"})),
                      b("адрес земельного участка", kB1, L({"R.ADDRESS", "R.ADRFULL"})),
                      b("индивидуальный номер/код", kB2, {u"R.USER_CODE"_s}),
                      b("адрес проживания", kB1, L({"R.USER_ADDRESS", "R.USER_ADRFULL"})),
                      b("целевое назначение", kB2, {u"R.TYPEUSES"_s}, Match::Contains,
                        "Select TYPEUSES From BookRec Group by TYPEUSES"),
                      b("наименование органа", kB2, {u"R.Dec_Firm"_s}, Match::Contains,
                        "Select Dec_Firm From BookRec Group by Dec_Firm"),
                      b("дата принятия документа", kB2, {u"R.DEC_DATE"_s}, Match::Date),
                      b("номер документа", kB2, {u"R.DOC_NUMBER"_s}),
                      b("госакт серия и номер", kB2, {u"R.BLANK_NUM"_s}),
                      b("дата регистрации", kB2, {u"R.REG_DATE"_s}, Match::Date),
                      b("номер регистрации", kB2, {u"R.REG_NUMBER"_s}),
                      b("регистратор", kB2, {u"R.REG_NAME"_s}),
                      b("дата выдачи", kB2, {u"R.TAKE_DATE"_s}, Match::Date)};
        m.targets = {target(books, "ID_BookReg"), target(entries, "ID_BookRec")};
        m.resultKeys = QStringLiteral("ID_BookRec");
        // Columns and titles pair up by position, so both lists need the same length and order.
        // NUMBER, for example, is the book's number and stands under "Книга".
        m.gridColumns = L(
            {"NUMBER", "Reg_NUMBER", "REG_DATE", "ID_KUATU", "ADDRESS", "USER_NAME", "OT_NAME", "SUB_USER"});
        m.gridTitles = L({"Книга", "Номер", "Дата", "Кадастровый №", "Адрес участка", "Субъект права",
                          "Арендатор", "Субарендатор"});
        return m;
    }();
    return m;
}

const Member& SelectCards() {
    static const Member m = [] {
        // Opens on criterion 2, the card's series and number. The figure is an index into the list
        // below and has to follow when criteria are moved.
        Member m{QStringLiteral("SelectCards"), u"Отбор записей"_s, false, 2, {}, {}, {}, {}, {}};
        const char* order = "ORDER BY ID_RegCard";
        const char* lnkOrder = "ORDER BY ID_RegCard, ID_User";
        const char* lnkKeys = "ID_RegCard;ID_User";
        // For criteria on a column of RegCard itself, with no join.
        auto c1 = [&](const char* name, const char* column, Match match = Match::Contains) {
            return P(name, kC1, "From RegCard", "", {QString::fromUtf8(column)}, match, order);
        };
        // For criteria where the card holds an id and the user enters a name. The statement joins
        // the table with the names and searches there, and valueList supplies the names on offer.
        auto c2 = [&](const char* name, const char* from, const char* join, const char* column,
                      const char* valueList) {
            return P(name, kC2, from, join, {QString::fromUtf8(column)}, Match::Contains, order, valueList);
        };
        // Firm is used by two criteria through different columns: ID_Firm for the registering body
        // and ID_PERFORMER for the one who did the work. Their value lists go through the same
        // joins, so they offer firms that occur in that role on some card rather than the whole
        // table.
        m.criteria = {
            c1("код записи", "ID_RegCard", Match::Key),
            c1("штрих-код", "Barcode"),
            c1("серия и номер карточки", "C_Number"),
            c1("регистрационный номер", "Reg_Number"),
            c2("правоустанавливающий документ", "From RegCard R, TypeLegal T",
               "T.ID_TypeLegal = R.ID_TypeLegal", "T.Name", "Select Name From TypeLegal Group by Name"),
            c2("форма собственности", "From RegCard R, TypeRight T", "T.ID_TypeRight = R.ID_TypeRight",
               "T.Name", "Select Name From TypeRight Group by Name"),
            c2("вид субъекта права", "From RegCard R, TypeUser T", "T.ID_TypeUser = R.ID_TypeUser", "T.Name",
               "Select Name From TypeUser Group by Name"),
            P("наименование субъекта права", kC2Lnk, "From RegCard R, RegCardLnk L",
              "L.ID_RegCard = R.ID_RegCard", {u"L.NameUser"_s}, Match::Contains, lnkOrder, "", lnkKeys),
            picked(c1("кадастровый номер", "IKN")),
            P("адрес земельного участка", kC2Lnk, "From RegCard R, RegCardLnk L",
              "L.ID_RegCard = R.ID_RegCard", {u"L.Address"_s}, Match::Contains, lnkOrder, "", lnkKeys),
            c2("орган государственной регистрации", "From RegCard R, Firm F", "F.ID_Firm = R.ID_Firm",
               "F.Name_Who",
               "Select F.Name_Who From RegCard R, Firm F Where F.ID_Firm = R.ID_Firm Group by F.Name_Who"),
            c2("исполнитель кадастровых работ", "From RegCard R, Firm F", "F.ID_Firm = R.ID_PERFORMER",
               "F.Name_Who",
               "Select F.Name_Who From RegCard R, Firm F Where F.ID_Firm = R.ID_PERFORMER Group by "
               "F.Name_Who"),
            c1("дата заполнения", "DATE_FILL", Match::Date),
            c1("дата сверки", "DATE_EDIT", Match::Date),
            c1("дата приёмки", "DATE_INPUT", Match::Date),
            c1("дата регистрации", "Reg_Date", Match::Date),
            c2("состояние карточки", "From RegCard R, TypeStatus T", "T.ID_TypeStatus = R.ID_TypeStatus",
               "T.Name", "Select Name From TypeStatus Group by Name")};
        // The link criteria are keyed by card and user, yet the register is moved by ID_RegCard
        // alone, so two rows of one card lead to the same place.
        m.targets = {target(cards, "ID_RegCard")};
        m.resultKeys = QStringLiteral("ID_RegCard");
        m.gridColumns = L({"C_Number", "IKN", "Date_Fill", "Date_Input", "Reg_Date"});
        m.gridTitles = L({"Серия и номер", "Кадастровый номер", "Заполнено", "Принято", "Зарегистрировано"});
        return m;
    }();
    return m;
}

const Member& SelectTechDoc() {
    static const Member m = [] {
        // Opens on criterion 4, the cadastral number.
        Member m{QStringLiteral("SelectTechDoc"), u"Отбор записей"_s, false, 4, {}, {}, {}, {}, {}};
        const char* keyOrder = "Order BY ID_TechDoc";
        // A null order stands for the sort by key. The criteria that pass their own sort by the
        // searched column first and end with ID_TechDoc, so equal values keep a fixed order.
        auto t = [&](const char* name, const char* column, Match match = Match::Contains,
                     const char* order = nullptr, const char* valueList = "") {
            return P(name, "select *", "from TechDoc", "", {QString::fromUtf8(column)}, match,
                     order ? order : keyOrder, valueList);
        };
        // The link table has a row per user, so ID_TechDoc alone would not be unique in the two
        // searches that use it.
        const char* lnkKeys = "ID_TechDoc;ID_User";
        // The document, registration, examination and payment numbers match by their beginning,
        // while the text criteria match anywhere in the column. The selects take whole rows of
        // TechDoc, which brings in both the grid's columns and the ID_TechDoc that Position needs.
        m.criteria = {
            t("код записи", "ID_TechDoc", Match::Key),
            t("штрих-код", "Barcode", Match::Contains, "Order BY Barcode, ID_TechDoc"),
            t("наименование документации", "Name", Match::Contains, nullptr,
              "Select Name From TechDoc Group by Name"),
            // The kind of a document is kept in its ID_TypeDoc.
            P("вид документации", "select O.*", "from TechDoc O, TypeTech T", "T.ID_TypeTech = O.ID_TypeDoc",
              {u"T.Name"_s}, Match::Contains, keyOrder, "Select Name From TypeTech Order by Name"),
            picked(t("кадастровый номер", "ID_KUATU", Match::Contains, "Order BY ID_KUATU, ID_TechDoc")),
            P("адрес объекта", "select O.*, L.ID_User", "from TechDoc O, TechDocLnk L",
              "L.ID_TechDoc = O.ID_TechDoc", {u"L.Address"_s}, Match::Contains,
              "Order BY ID_TechDoc, ID_User", "", lnkKeys),
            P("субъект права", "select O.*, L.ID_User", "from TechDoc O, TechDocLnk L",
              "L.ID_TechDoc = O.ID_TechDoc", {u"L.NameUser"_s}, Match::Contains,
              "Order BY ID_TechDoc, ID_User", "", lnkKeys),
            t("номер документации", "Doc_Number", Match::Prefix, "Order BY Doc_Number, ID_TechDoc"),
            t("дата принятия документов", "Doc_Date", Match::Date),
            t("регистрационный номер", "Reg_Number", Match::Prefix, "Order BY Reg_Number, ID_TechDoc"),
            t("дата выполнения работ", "Reg_Date", Match::Date),
            P("исполнитель", "select T.*", "from TechDoc T, Firm F", "F.ID_Firm = T.ID_Firm",
              {u"F.Name_Who"_s}, Match::Contains, keyOrder,
              "Select F.Name_Who From TechDoc T, Firm F Where F.ID_Firm = T.ID_Firm Group by F.Name_Who"),
            t("номер экспертизы ", "Exp_Number", Match::Prefix, "Order BY Exp_Number, ID_TechDoc"),
            t("номер платёжного документа", "Pay_Number", Match::Prefix, "Order BY Pay_Number, ID_TechDoc")};
        m.targets = {target(techDocs, "ID_TechDoc")};
        m.resultKeys = QStringLiteral("ID_TechDoc");
        m.gridColumns = L({"ID_KUATU", "Doc_Number", "Doc_Date", "Reg_Date", "Name"});
        m.gridTitles = L({"Кадастровый номер", "Номер", "Принято", "Выполнено", "Техническая документация"});
        return m;
    }();
    return m;
}

const Member& SelectLease() {
    static const Member m = [] {
        // Opens on criterion 4, the object's address.
        Member m{QStringLiteral("SelectLease"), u"Отбор записей"_s, false, 4, {}, {}, {}, {}, {}};
        const char* keyOrder = "Order BY ID_Lease";
        // Works as the helper in SelectTechDoc does: a null order means sorting by the key.
        auto l = [&](const char* name, const char* column, Match match = Match::Contains,
                     const char* order = nullptr, const char* valueList = "") {
            return P(name, "select *", "from Lease", "", {QString::fromUtf8(column)}, match,
                     order ? order : keyOrder, valueList);
        };
        // In the address criterion O is Lease and L is LeasePoly, whereas in SeekLease L stands
        // for Lease, so clauses cannot be copied between the two unchanged. The kind of lease has
        // no list query, because ValueList supplies its two words itself.
        m.criteria = {
            l("код записи", "ID_Lease", Match::Key),
            l("штрих-код", "Barcode", Match::Contains, "Order BY Barcode, ID_Lease"),
            l("вид аренды", "ID_TypeLease", Match::LeaseKind),
            picked(l("кадастровый номер", "ID_KUATU", Match::Contains, "Order BY ID_KUATU, ID_Lease")),
            P("адрес объекта", "select O.*, L.ID_LeasePoly", "from Lease O, LeasePoly L",
              "L.ID_Lease = O.ID_Lease", {u"L.Address"_s}, Match::Contains, "Order BY ID_LeasePoly", "",
              "ID_LeasePoly"),
            l("арендодатель", "LessorName", Match::Contains, nullptr,
              "Select LessorName From Lease Group by LessorName"),
            l("арендатор", "LeaserName", Match::Contains, nullptr,
              "Select LeaserName From Lease Group by LeaserName"),
            l("регистрационный номер", "Reg_Number", Match::Prefix, "Order BY Reg_Number, ID_Lease"),
            l("дата регистрации", "Reg_Date", Match::Date)};
        m.targets = {target(leases, "ID_Lease")};
        m.resultKeys = QStringLiteral("ID_Lease");
        m.gridColumns = L({"ID_KUATU", "Reg_Date"});
        m.gridTitles = L({"Кадастровый номер", "Выполнено"});
        return m;
    }();
    return m;
}

const Member& SelectOrder() {
    static const Member m = [] {
        // Opens on criterion 6, the customer.
        Member m{QStringLiteral("SelectOrder"), u"Отбор записей"_s, false, 6, {}, {}, {}, {}, {}};
        const char* keyOrder = "ORDER BY ID_Order";
        // Serves the criteria on [Order] itself. The state and the kind of work are names in other
        // tables and are written out with P.
        auto o = [&](const char* name, const char* column, Match match = Match::Contains,
                     const char* order = nullptr, const char* valueList = "") {
            return P(name, "select *", "from [Order]", "", {QString::fromUtf8(column)}, match,
                     order ? order : keyOrder, valueList);
        };
        // The order number is compared as a whole number here, so 12 finds order 12 and not 112.
        // SeekOrder searches the same column as text.
        m.criteria = {
            o("код записи", "ID_Order", Match::Key),
            o("штрих-код", "Barcode", Match::Contains, "ORDER BY NUMBER, ID_Order"),
            o("порядковый номер ", "[Number]", Match::Key),
            o("дата подачи заявки", "DateTake", Match::Date),
            o("дата выполнения", "DateComplite", Match::Date),
            P("состояние", "select O.*", "from [Order] O, TypeState T", "T.ID_TypeState = O.ID_TypeState",
              {u"T.Name"_s}, Match::Contains, keyOrder, "Select Name From TypeState Order by Name"),
            o("заказчик", "Customer", Match::Contains, "ORDER BY Customer, NUMBER, ID_Order",
              "Select Customer From [Order] Group by Customer"),
            P("вид работ", "select O.*", "from [Order] O, TypeWork T", "T.ID_TypeWork = O.ID_TypeWork",
              {u"T.Name"_s}, Match::Contains, keyOrder, "Select Name From TypeWork Order by Name"),
            picked(o("код КУАТУ", "ID_IKN", Match::Prefix, "ORDER BY ID_IKN, NUMBER, ID_Order")),
            o("адрес объекта", "Address", Match::Contains, "ORDER BY Address, NUMBER, ID_Order")};
        m.targets = {target(orders, "ID_Order")};
        m.resultKeys = QStringLiteral("ID_Order");
        m.gridColumns = L({"Barcode", "Number", "DateTake", "DateComplite", "Customer"});
        m.gridTitles = L({"Штрих-код", "Номер", "Дата", "Выполнено", "Физическое/юридическое лицо"});
        return m;
    }();
    return m;
}

const Member& SelectBuilding() {
    static const Member m = [] {
        Member m{QStringLiteral("SelectBuilding"), u"Отбор записей"_s, false, -1, {}, {}, {}, {}, {}};
        const char* keyOrder = "Order BY ID_Building";
        // Takes the short row of kBuildingRow, which is enough for the grid and for moving the
        // register.
        auto b = [&](const char* name, const char* column, Match match = Match::Contains,
                     const char* order = nullptr) {
            return P(name, kBuildingRow, "from Building", "", {QString::fromUtf8(column)}, match,
                     order ? order : keyOrder);
        };
        // The owner's name and code are selected with the building because the sort clauses of
        // these criteria refer to them, and ID_Owner because it is the result key.
        const char* withPeople =
            "Select B.ID_Building, B.ID_IKN, B.Address, B.Name, B.Area, U.ID_Owner, P.Family, "
            "P.TaxCode";
        const char* withFirm = "select B.ID_Building, B.ID_IKN, B.Address, B.Name, B.Area, U.ID_Owner, "
                               "F.Name_Who, F.ID_Code";
        // The same division of owners at ID_TypeOwner 4 as in SeekBuilding, with the join to
        // Building added.
        const char* isPerson = "(B.ID_Building = U.ID_Building) And (U.ID_TypeOwner < 4) And "
                               "(P.ID_People = U.ID_People)";
        const char* isFirm =
            "(B.ID_Building = U.ID_Building) And (U.ID_TypeOwner > 3) And (F.ID_Firm = U.ID_Firm)";
        // Here O is Owner, which the people and firm statements call U. A building can come up
        // several times, once for each owner whose decision matches.
        const char* withDecision = "select B.ID_Building, B.ID_IKN, B.Address, B.Name, B.Area, O.ID_Owner";
        const char* decisionFrom = "from Building B, Owner O, Decision D";
        const char* decisionJoin = "O.ID_Building = B.ID_Building And D.ID_Decision = O.ID_Decision";
        // The four searches by a person's or firm's name and code trim the typed value; the others
        // take it as typed. The two name searches also carry an index table, so Build can narrow
        // them by trigrams before the LIKE is applied.
        m.criteria = {
            P("код записи", "select *", "from Building", "", {u"ID_Building"_s}, Match::Key, keyOrder),
            picked(b("кадастровый номер", "ID_IKN", Match::Contains, "Order BY ID_IKN, ID_Building")),
            b("адрес объекта", "Address", Match::Contains, "Order BY Address, ID_Building"),
            b("наименование объекта", "Name", Match::Contains, "Order BY Name, ID_Building"),
            b("площадь объекта", "Area", Match::Number),
            indexed(withTrimmedAnswer(P("ФИО субъекта права", withPeople,
                                        "From Building B, Owner U, People P", isPerson, {u"P.Family"_s},
                                        Match::Contains, "ORDER BY Family, ID_Owner", "", "ID_Owner")),
                    "People", "P.ID_People"),
            withTrimmedAnswer(P("индивидуальный номер", withPeople, "From Building B, Owner U, People P",
                                isPerson, {u"P.TaxCode"_s}, Match::Contains, "ORDER BY TaxCode, ID_Owner", "",
                                "ID_Owner")),
            indexed(withTrimmedAnswer(P("наименование юридического лица", withFirm,
                                        "from Building B, Owner U, Firm F", isFirm, {u"F.Name_Who"_s},
                                        Match::Contains, "ORDER BY Name_Who, ID_Owner", "", "ID_Owner")),
                    "Firm", "F.ID_Firm"),
            withTrimmedAnswer(P("код юридического лица", withFirm, "from Building B, Owner U, Firm F", isFirm,
                                {u"F.ID_Code"_s}, Match::Contains, "ORDER BY ID_Code, ID_Owner", "",
                                "ID_Owner")),
            P("наименование документа", withDecision, decisionFrom, decisionJoin, {u"D.Name"_s},
              Match::Contains, "ORDER BY ID_Building, ID_Owner", "", "ID_Owner"),
            P("дата документа ", withDecision, decisionFrom, decisionJoin, {u"D.DEC_DATE"_s}, Match::Date,
              "ORDER BY ID_Building, ID_Owner", "", "ID_Owner"),
            P("номер документа", withDecision, decisionFrom, decisionJoin, {u"D.DEC_Num"_s}, Match::Contains,
              "ORDER BY ID_Building, ID_Owner", "", "ID_Owner")};
        // ID_Owner serves to tell result rows apart. Unlike SeekBuilding, the owners are not a
        // target, so going to a row moves the buildings alone.
        m.targets = {target(buildings, "ID_Building")};
        m.resultKeys = QStringLiteral("ID_Building");
        m.gridColumns = L({"ID_IKN", "Address", "Name", "Area"});
        m.gridTitles = L({"Кадастровый номер", "Адрес объекта", "Наименование объекта", "Площадь"});
        return m;
    }();
    return m;
}

const Member& SelectGosAkt() {
    static const Member m = [] {
        Member m{QStringLiteral("SelectGosAkt"), u"Отбор записей"_s, false, -1, {}, {}, {}, {}, {}};
        const char* keyOrder = "Order BY ID_GosAkt";
        // For criteria on GosAkt itself; a null order again means sorting by the key.
        auto g = [&](const char* name, const char* column, Match match = Match::Contains,
                     const char* order = nullptr) {
            return P(name, "select *", "from GosAkt", "", {QString::fromUtf8(column)}, match,
                     order ? order : keyOrder);
        };
        const char* lnkKeys = "ID_GosAkt;ID_User";
        // The address and the holder are read from the link table's own columns, where SeekGosakt
        // takes them from Object and UserRec. The registration number matches by its beginning.
        m.criteria = {
            g("код записи", "ID_GosAkt", Match::Key),
            g("штрих-код", "Barcode", Match::Contains, "Order BY Barcode, ID_GosAkt"),
            P("форма государственного акта", "select O.*", "from GosAkt O, TypeLegal T",
              "T.ID_TypeLegal = O.ID_TypeLegal", {u"T.Name"_s}, Match::Contains, keyOrder,
              "Select Name From TypeLegal Group by Name"),
            picked(g("кадастровый номер", "ID_KUATU", Match::Contains, "Order BY ID_KUATU, ID_GosAkt")),
            P("адрес объекта", "select O.*, L.ID_User", "from GosAkt O, GosAktLnk L",
              "L.ID_GosAkt = O.ID_GosAkt", {u"L.Address"_s}, Match::Contains, "Order BY ID_GosAkt, ID_User",
              "", lnkKeys),
            P("субъект права", "select O.*, L.ID_User", "from GosAkt O, GosAktLnk L",
              "L.ID_GosAkt = O.ID_GosAkt", {u"L.NameUser"_s}, Match::Contains, "Order BY ID_GosAkt, ID_User",
              "", lnkKeys),
            g("регистрационный номер", "REG_SUBNUM", Match::Prefix, "Order BY REG_SUBNUM, ID_GosAkt"),
            g("дата регистрации", "DATE_REG", Match::Date),
            g("дата выдачи", "DATE_TAKE", Match::Date),
            P("состояние", "select O.*", "from GosAkt O, TypeStatus T", "T.ID_TypeStatus = O.ID_TypeStatus",
              {u"T.Name"_s}, Match::Contains, keyOrder, "Select Name From TypeStatus Group by Name")};
        m.targets = {target(acts, "ID_GosAkt")};
        m.resultKeys = QStringLiteral("ID_GosAkt");
        // The grid shows a single column, but the statements select whole GosAkt rows. ID_GosAkt
        // has to stay among them, as both the result key and Position use it.
        m.gridColumns = L({"ID_KUATU"});
        m.gridTitles = L({"Кадастровый номер"});
        return m;
    }();
    return m;
}

// The pointers lead to the statics above, so the caller must not delete them. The first call
// builds all the seek members not yet built.
QList<const Member*> SeekMembers() {
    return {&SeekRecord(), &SeekBuilding(), &SeekCard(),  &SeekTechDoc(),
            &SeekLease(),  &SeekOrder(),    &SeekGosakt()};
}

// The pointers follow the same rule as those of SeekMembers. The order is fixed here and does not
// depend on which member was built first.
QList<const Member*> SelectMembers() {
    return {&SelectBook(),  &SelectCards(),    &SelectTechDoc(), &SelectLease(),
            &SelectOrder(), &SelectBuilding(), &SelectGosAkt()};
}

namespace {
// The dialect's condition with its "?" marks as named parameters.
QString named(const QString& condition, const QVariantList& values, Statement& st) {
    // Each "?" takes the next value and a name made of V and the number of parameters already in
    // st. Because st is shared by all the columns of a statement, names do not repeat: three
    // columns with one value each give :V0, :V1 and :V2. A "?" for which no value is left stays in
    // the text.
    QString r;
    int k = 0;
    for (const QChar c : condition) {
        if (c == QLatin1Char('?') && k < values.size()) {
            const QString name = QStringLiteral("V%1").arg(st.params.size());
            st.params.insert(name, values.at(k++));
            r += QLatin1Char(':') + name;
        } else {
            r += c;
        }
    }
    return r;
}

// Trims on its own, since most selection criteria pass the value as typed: " 15 " gives 15. Empty
// text, "12a" and numbers beyond 64 bits give no value, which Build turns into a condition that
// finds nothing.
std::optional<qlonglong> wholeNumber(const QString& text) {
    bool ok = false;
    const qlonglong n = text.trimmed().toLongLong(&ok);
    return ok ? std::optional<qlonglong>(n) : std::nullopt;
}

// "month.day.year", as the date label asks.
QDate monthDayYear(const QString& text) {
    // The month is read first: "3.15.2020" is 15 March, while "15.3.2020" has no month 15, fails
    // in all three formats and gives an invalid date. The year needs four digits.
    const QString t = text.trimmed();
    for (const char* f : {"M.d.yyyy", "M/d/yyyy", "M-d-yyyy"}) {
        const QDate d = QDate::fromString(t, QString::fromLatin1(f));
        if (d.isValid())
            return d;
    }
    return QDate();
}
} // namespace

// Writes a condition for each column, joins them with Or and puts the criterion's join in front.
// Typed text goes into parameters, not into the SQL. A Contains search for "ab" in A and B becomes
// (A LIKE :V0 ESCAPE '\' Or B LIKE :V1 ESCAPE '\'). A value that cannot be read as the number or
// date required gives 1 = 0, so the statement still runs and returns no rows instead of the whole
// table.
Statement Build(const Criterion& c, const QString& value, const SqlDialect& dialect) {
    Statement st;
    const QString v = c.trim ? value.trimmed() : value;
    QStringList any;
    const QString nothing = QStringLiteral("1 = 0");
    for (const QString& column : c.columns) {
        switch (c.match) {
        case Match::Contains:
            // The ESCAPE clause makes the backslash the sign that a following % or _ is meant
            // literally; the pattern and this clause have to agree on that character.
            any << named(column + QStringLiteral(" LIKE ? ESCAPE '\\'"),
                         {SqlDialect::likePattern(v, SqlDialect::Match::Contains)}, st);
            break;
        case Match::Prefix:
            // The dialect chooses the form of the condition. The values it returns have to match
            // the "?" marks in number and order, because named pairs them one after another.
            any << named(dialect.prefixCondition(column), dialect.prefixValues(v), st);
            break;
        case Match::Key: {
            // Binds a number, so a key column is compared as a number and not as text.
            const auto n = wholeNumber(v);
            any << (n ? named(column + QStringLiteral(" = ?"), {*n}, st) : nothing);
            break;
        }
        case Match::EntryText: {
            // The number is written back as plain text before the comparison: a typed "007"
            // becomes '7' and matches a stored "7", but not a stored "007".
            const auto n = wholeNumber(v);
            any << (n ? named(column + QStringLiteral(" = ?"), {QString::number(*n)}, st) : nothing);
            break;
        }
        // Stripping zeros turns a stored "0000" into an empty text. Entry 0 therefore needs its
        // own branch, as comparing with '0' would not find it. A negative number ends up at 1 = 0.
        case Match::EntryNumber: {
            // "000015" is entry 15: the stored text without its leading zeros.
            const auto n = wholeNumber(v);
            // Entry 0 is a text of zeros only; an empty text is no entry number.
            if (n && *n == 0)
                any << QStringLiteral("(TRIM(") + column + QStringLiteral(") <> '' And LTRIM(TRIM(") +
                           column + QStringLiteral("), '0') = '')");
            else if (n && *n > 0)
                any << named(QStringLiteral("LTRIM(TRIM(") + column + QStringLiteral("), '0') = ?"),
                             {QString::number(*n)}, st);
            else
                any << nothing;
            break;
        }
        case Match::Number: {
            bool ok = false;
            const double x = QString(v).trimmed().replace(QLatin1Char(','), QLatin1Char('.')).toDouble(&ok);
            any << (ok ? named(column + QStringLiteral(" = ?"), {x}, st) : nothing);
            break;
        }
        // For "3.15.2020" the bounds are from 15 March up to, but not including, 16 March: a time
        // of 23:59 on the 15th is found and midnight of the 16th is not. addDays carries over the
        // ends of months and years.
        case Match::Date: {
            // The whole day, so that a time of day stored with the date matches.
            const QDate d = monthDayYear(v);
            any << (d.isValid()
                        ? named(column + QStringLiteral(" >= ? And ") + column + QStringLiteral(" < ?"),
                                {dialect.dateValue(d), dialect.dateValue(d.addDays(1))}, st)
                        : nothing);
            break;
        }
        // The first word covers leases whose kind is 0 or was not filled in. Any other text
        // selects kind 1. The comparison uses the value as typed, so it has to be spelled exactly
        // as in ValueList.
        case Match::LeaseKind:
            any << (value == QStringLiteral("оренда")
                        ? QStringLiteral("(") + column + QStringLiteral(" Is Null Or ") + column +
                              QStringLiteral(" = 0)")
                        : column + QStringLiteral(" = 1"));
            break;
        }
    }
    // The brackets are needed because And binds tighter than Or. Without them "J And A Or B" would
    // accept rows that satisfy B but not the join J, pairing unrelated records.
    QString where = QLatin1Char('(') + any.join(QStringLiteral(" Or ")) + QLatin1Char(')');
    // The from clauses list their tables with commas, so the join condition has to stand in WHERE;
    // leaving it out would combine every row of one table with every row of the other.
    if (!c.join.isEmpty())
        where = c.join + QStringLiteral(" And ") + where;
    // The other Build looks for the line break and the order clause in this text to insert its
    // narrowing, so the layout of the two has to stay in step.
    st.sql = c.select + QLatin1Char('\n') + c.from + QStringLiteral("\nWHERE ") + where;
    if (!c.order.isEmpty())
        st.sql += QLatin1Char('\n') + c.order;
    return st;
}

// Adds a trigram condition to the plain statement when the criterion names an index table. It has
// to be a Contains search on exactly one column: with several columns joined by Or, narrowing by
// one of them would drop rows that match in another. In all other cases the statement is returned
// unchanged.
Statement Build(const Criterion& c, const QString& value, DbConnection& connection) {
    Statement st = Build(c, value, connection.dialect());
    if (c.match != Match::Contains || c.indexTable.isEmpty() || c.columns.size() != 1)
        return st;
    // Removes the alias: "P.Family" becomes "Family", and a name without a point stays whole.
    const QString column = c.columns.first().section(QLatin1Char('.'), -1);
    // The text is trimmed by the same rule as in the plain statement. If the two differed, the
    // narrowing could shut out rows that the LIKE accepts.
    const Seek::Narrowing n =
        Seek::NarrowContains(&connection, c.indexTable, column, c.indexKey, c.trim ? value.trimmed() : value);
    // With no narrowing to offer for this text, the plain LIKE statement does the search alone.
    if (n.isEmpty())
        return st;
    // The narrowing joins the condition before the order line.
    const int order = c.order.isEmpty() ? -1 : st.sql.lastIndexOf(QLatin1Char('\n') + c.order);
    // The WHERE part ends with the closing bracket of the Or list, so the added And limits the
    // list as a whole. Placed after the order clause it would not be valid SQL.
    const QString extra = QStringLiteral(" And ") + n.condition;
    if (order < 0)
        st.sql += extra;
    else
        st.sql.insert(order, extra);
    // This name cannot clash with those from named, which are V and a number.
    st.params.insert(QStringLiteral("Trigrams"), n.trigrams);
    return st;
}

// Takes the key values of the current result row and locates them in each target, in the order
// listed. A target is skipped when the result lacks its key or its dataset is missing or closed,
// and a skip does not count as a miss. With innerNeedsOuter, a failed locate ends the loop: if the
// book is not found, its entries are not searched, since the entries at hand could belong to
// another book. Without it, the remaining targets are still tried.
void Position(const Member& m, Dataset& result, bool innerNeedsOuter) {
    if (!result.isActive() || result.isEmpty())
        return;
    for (const Target& t : m.targets) {
        DatasetField* f = result.findField(t.key);
        Dataset* ds = t.dataset ? t.dataset() : nullptr;
        if (!f || !ds || !ds->isActive())
            continue;
        const bool found = ds->locate(t.key, f->Value(), Dataset::LoCaseInsensitive);
        if (!found && innerNeedsOuter)
            return;
    }
}

// Sets or clears the mark in the Ok field of the current row and steps to the next, so repeated
// calls mark a run of rows. A closed or empty dataset is left alone.
void MarkCurrent(Dataset& ds, const QString& key, bool mark) {
    if (!ds.isActive() || ds.isEmpty())
        return;
    // Read before the edit, to tell afterwards whether the dataset still stands on the same row.
    const QVariant was = ds.fieldByName(key).Value();
    ds.edit();
    DatasetField& ok = ds.fieldByName(QStringLiteral("Ok"));
    // A marked row holds the text "ю" and an unmarked one null; clearing is not the same as
    // storing an empty text.
    if (mark)
        ok.setAsString(QStringLiteral("ю"));
    else
        ok.Clear();
    ds.post();
    // If posting has already left the dataset on another row, a further step would pass over a row
    // the user has not seen.
    if (ds.fieldByName(key).Value() == was)
        ds.next();
}

namespace {
// Replaces the statement of a result dataset and opens it. The dataset needs its connection
// beforehand, because the SQL is written for that connection's dialect. The parameters are set
// after the text that names them, and the key fields before opening, since they change with the
// criterion.
void runInto(Dataset& result, const Member& m, const Criterion& c, const QString& value) {
    result.close();
    const Statement st = Build(c, value, *result.connection());
    result.setSql(st.sql);
    for (auto it = st.params.cbegin(); it != st.params.cend(); ++it)
        result.setParam(it.key(), it.value());
    // The keys named here have to be in the criterion's select list, as they identify the rows of
    // this result.
    result.setKeyFields(c.keys.isEmpty() ? m.resultKeys : c.keys);
    result.open();
}

// The dataset has no parent object, so whoever asks for it has to delete it; Search and Selection
// do so in their destructors.
Dataset* makeResult() {
    auto* ds = new Dataset;
    ds->setObjectName(QStringLiteral("QbSelect"));
    ds->setReadOnly(true);
    return ds;
}
} // namespace

Search::Search(const Member& member) : QbSelect(makeResult()), m_member(member) {}

// Frees the result that the constructor took from makeResult. Anything that still shows QbSelect
// has to let go of it by then.
Search::~Search() {
    delete QbSelect;
}

// True for an empty result as well, since a search without matches stays open. Whether something
// was found has to be asked separately.
bool Search::IsOpen() const {
    return QbSelect->isActive();
}

// Starts a new search and goes to its first match. The old result is closed before anything is
// checked, so a criterion out of range, or blank text in the card variant, leaves a closed result
// and not the matches of the previous search.
void Search::Run(int criterion, const QString& text) {
    QbSelect->close();
    if (criterion < 0 || criterion >= m_member.criteria.size())
        return;
    const Criterion& c = m_member.criteria.at(criterion);
    if (m_member.cardVariant && text.trimmed().isEmpty())
        return;
    // An address or cadastral number from the book search also moves the parcels' dataset. A
    // partial key is enough, so the beginning of a number will do. Whether a parcel is found has
    // no influence on the search that follows.
    if (!c.locateParcel.isEmpty() && DM1 && DM1->QbObject && DM1->QbObject->isActive())
        DM1->QbObject->locate(c.locateParcel, text, Dataset::LoPartialKey);
    runInto(*QbSelect, m_member, c, text);
    // The result is open by now, so this moves the register to the first match and the result on
    // to the second.
    FindNext();
}

// Shows the row on which the result stands and then advances, so the result is one match ahead of
// the register. With three matches, Run shows the first, the next calls show the second and the
// third, and the one after that the first again. With a single match each call returns to it. On a
// closed result the card variant runs the search with the given criterion and text, while the
// record variant does nothing.
void Search::FindNext(int criterion, const QString& text) {
    if (!QbSelect->isActive()) {
        if (m_member.cardVariant && criterion >= 0)
            Run(criterion, text);
        return;
    }
    // After a search without matches the register stays where it is, and the card variant does not
    // repeat the search, because the result counts as open.
    if (QbSelect->isEmpty())
        return;
    Position(m_member, *QbSelect, false);
    QbSelect->next();
    // Returning to the first row makes the matches go round; left at the end, the result would
    // have no next match for the following call.
    if (QbSelect->eof())
        QbSelect->first();
}

Selection::Selection(const Member& member) : QbSelect(makeResult()), m_member(member) {}

Selection::~Selection() {
    delete QbSelect;
}

// A field out of range returns false and leaves the previous result open, unlike Search::Run,
// which closes it first. An empty value is not refused but passed to Build. True means that the
// search ran, not that it found something.
bool Selection::Run(int field, const QString& value) {
    if (field < 0 || field >= m_member.criteria.size())
        return false;
    runInto(*QbSelect, m_member, m_member.criteria.at(field), value);
    return true;
}

// Before the first search the result is closed and the count is given as 0, without asking the
// dataset.
QString Selection::StatusText() {
    return u"Найдено записей: "_s + QString::number(QbSelect->isActive() ? QbSelect->recordCount() : 0);
}

// Moves the register to the row selected in the grid. The inner target is not tried if the outer
// one is missed. The result itself does not advance, unlike in Search::FindNext.
void Selection::GoTo() {
    Position(m_member, *QbSelect, true);
}

// The values offered for a field; they are suggestions, as the value box also takes free text. A
// field out of range, one without a list query, or a missing DM2 gives an empty list.
QStringList Selection::ValueList(int field) const {
    QStringList list;
    if (field < 0 || field >= m_member.criteria.size())
        return list;
    const Criterion& c = m_member.criteria.at(field);
    // The first word has to be spelled as in the LeaseKind case of Build, which compares with it;
    // a different spelling would make both entries select kind 1.
    if (c.match == Match::LeaseKind)
        return L({"оренда", "суборенда"});
    if (!c.valueList.isEmpty() && DM2)
        DM2->FillStringsFromSql(c.valueList, list, true, true);
    return list;
}

} // namespace Finding
