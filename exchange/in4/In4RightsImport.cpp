/*
 * Stores the rights of one parcel group, already read and converted, in the register's tables. For
 * a parcel whose row is stored, it finds or adds the decisions, then writes one set of holder rows
 * per decision, and after that the technical document, the land department and the state act,
 * which refer back to those rows. AfterParcelRow sets the current parcel, its holders and its
 * decisions in the shared private state; the privilege and encumbrance methods read that state, so
 * they must be called after it. BeginFile and FileFailed bracket a file, because the encumbrance
 * rows taken and the technical documents remembered are tracked per file. A record that cannot be
 * stored is mostly left out and reported in Findings.
 */
#include "exchange/in4/In4RightsImport.h"

#include "common/VlmFunctionsText.h"
#include "data/Data1.h"
#include "data/Data2.h"
#include "data/Schema.h"
#include "exchange/in4/In4ImportGeometry.h"
#include "exchange/in4/In4Util.h"
#include "platform/VlmError.h"
#include "platform/dataset/Dataset.h"
#include "platform/dataset/DatasetField.h"
#include "platform/sql/DbConnection.h"
#include "platform/sql/SqlDialect.h"
#include "platform/sql/SqlRun.h"
#include "platform/system/IniFile.h"
#include "shell/Settings.h"

#include <QDateTime>
#include <QSet>
#include <QSqlQuery>
#include <map>

using namespace Qt::StringLiterals;

namespace In4 {
using namespace Util;
namespace {
// Column values in order, for an insert or an update.
struct Values {
    // Parallel lists: entry i of one belongs to entry i of the other, so columns may be added only
    // together with their value.
    QStringList columns;
    QVariantList values;
    Values& set(const char* column, const QVariant& value) {
        columns << QString::fromLatin1(column);
        values << value;
        return *this;
    }
    // Only a non-empty text: an empty value of a file clears nothing.
    Values& text(const char* column, const QString& value) {
        // Blanks are trimmed only for the test; the value is stored as given, with its outer
        // blanks.
        if (!trimBlanks(value).isEmpty())
            set(column, value);
        return *this;
    }
};

// One condition of a look-up: "column = ?" or, for a null value, "column Is Null".
struct Where {
    // Parts are joined with And, and binds must follow the order of the question marks in them.
    // Code that appends a raw part by hand must append its values at the same moment.
    QStringList parts;
    QVariantList binds;
    Where& eq(const char* column, const QVariant& value) {
        // In SQL a comparison "= null" is not true for any row, so a missing value has to be asked
        // for with Is Null and binds nothing.
        if (value.isNull()) {
            parts << QString::fromLatin1(column) + QStringLiteral(" Is Null");
        } else {
            parts << QString::fromLatin1(column) + QStringLiteral(" = ?");
            binds << value;
        }
        return *this;
    }
    // With no part the text is empty and the statements built around it would end their Where
    // clause with nothing, so a caller gives at least one condition.
    QString sql() const { return parts.join(QStringLiteral(" And ")); }
};
} // namespace

// Reads the oblast code of the zone rule from the settings file. A missing or blank entry gives an
// empty text, which switches the rule off.
QString ZoneOblastFromSettings() {
    return trimBlanks(Settings::File().ReadString(u"Формирование обменного файла кадастровой информации"_s,
                                                  u"Код области для правила зоны"_s, QString()));
}

// Working state and statements behind RightsImport. The state has three lifetimes: directories are
// read once, technical documents are remembered for the run, and claimed rows last for one file;
// the fields of the current parcel are reset for each parcel. Statements go through the connection
// of the second data module, while rows edited as datasets belong to the first.
struct RightsImport::Private {
    Private(TDM1& a, TDM2& b, QList<Finding>& f) : dm1(a), dm2(b), c(b.Connection()), Findings(f) {}
    TDM1& dm1;
    TDM2& dm2;
    DbConnection& c;
    QList<Finding>& Findings;
    bool loaded = false;
    TerritoryIndex territory;
    QList<DecisionType> types;
    QList<StreetType> streetTypes;
    // Copied from the public ZoneOblast at every parcel, so a change of that setting takes effect
    // from the next parcel.
    QString zone;

    // Technical documents of the run by number and date, and as they stood
    // when the file began.
    QHash<QString, int> techDocs, techDocsAtFileStart;
    // Encumbrance rows this file has added or matched, by table: a record
    // finds only a row that stood before the file and no record of the
    // file took yet, so two records of one file stay two rows.
    QHash<QString, QSet<int>> claimed;

    // The parcel being stored.
    int parcel = 0;
    // The parcel's number and address come from its stored row, the other three from the file's
    // tables.
    QString ikn, address, ds, sd, gl;
    QVariant area;
    // While holders are being written the list has at least one entry: a single 0 stands for a
    // parcel without a decision.
    QList<int> decisions; // keys; 0: none
    // The position in this list picks the holder record. Two decisions with three names give six
    // rows, positions 0 to 5.
    QList<int> users;     // holder rows, per decision in order
    int department = 0;

    const SqlDialect& dialect() const { return c.dialect(); }
    // A missing date becomes a null date value, not an invalid day, so that look-ups can tell it
    // by isNull and either skip it or ask for Is Null.
    QVariant date(const std::optional<QDate>& d) const {
        return d ? dialect().dateValue(*d) : QVariant(QMetaType(QMetaType::QDateTime));
    }
    QVariant today() const { return dialect().dateValue(QDate::currentDate()); }

    // Reads the directories at the first parcel and returns at once afterwards, so rows added to
    // the type directories later in the run are not seen.
    void load() {
        if (loaded)
            return;
        territory.Load(c.database(), dialect());
        // Key order matters: typeBy and the naming of decisions take the first matching row, so of
        // two types with one short name the lower key wins.
        QSqlQuery q = SqlRun::exec(c, QStringLiteral("Select ID_TypeDec, Name, NameSmall1, NameSmall2 From "
                                                     "TypeDec Order By ID_TypeDec"));
        while (q.next())
            types.append({q.value(0).toInt(), trimBlanks(q.value(1).toString()),
                          trimBlanks(q.value(2).toString()), trimBlanks(q.value(3).toString())});
        QSqlQuery s = SqlRun::exec(c, QStringLiteral("Select ID_TypeStreet, Name, NameSmall From TypeStreet "
                                                     "Order By Name, ID_TypeStreet"));
        while (s.next())
            streetTypes.append({s.value(0).toInt(), s.value(1).toString(), s.value(2).toString()});
        loaded = true;
    }

    // ---- statements ---------------------------------------------------------------

    QVariant cut(const QString& table, const QString& column, const QVariant& v) const {
        // Only texts are shortened; numbers, dates and nulls pass unchanged. So does a text whose
        // table or column the schema does not know, or whose column has no width there.
        if (v.typeId() != QMetaType::QString)
            return v;
        const Schema::Table* t = Schema::table(table);
        const Schema::Column* col = t ? t->column(column) : nullptr;
        return col && col->width > 0 ? QVariant(v.toString().left(col->width)) : v;
    }
    // Cuts the texts to their column widths, adds the row and returns its new key, which the
    // schema's identity column names.
    int insert(const QString& table, const Values& v) {
        QVariantList values;
        for (qsizetype i = 0; i < v.columns.size(); ++i)
            values << cut(table, v.columns[i], v.values[i]);
        const Schema::Table* t = Schema::table(table);
        QSqlDatabase db = c.database();
        const QString identity = t ? t->identityColumn() : QString();
        return dialect().insertRow(db, table, v.columns, values, identity).toInt();
    }
    // Changes only the columns present in v. The key is bound last because its question mark
    // stands in the Where clause, after all those of Set.
    void update(const QString& table, const char* keyColumn, int key, const Values& v) {
        // Nothing given means nothing to change; an empty Set list would not be valid SQL.
        if (v.columns.isEmpty())
            return;
        QStringList sets;
        QVariantList binds;
        for (qsizetype i = 0; i < v.columns.size(); ++i) {
            sets << v.columns[i] + QStringLiteral(" = ?");
            binds << cut(table, v.columns[i], v.values[i]);
        }
        binds << key;
        SqlRun::exec(c,
                     QStringLiteral("Update %1 Set %2 Where %3 = ?")
                         .arg(table, sets.join(QStringLiteral(", ")), QString::fromLatin1(keyColumn)),
                     binds, SqlText::Ready);
    }
    // The first key of the table's rows that meet the condition, in key order; 0: none.
    int find(const QString& table, const char* keyColumn, const Where& w) {
        // Ordering by key makes the choice repeatable when several rows meet the condition.
        const QVariantList row = SqlRun::firstRow(c,
                                                  QStringLiteral("Select %1 From %2 Where %3 Order By %1")
                                                      .arg(QString::fromLatin1(keyColumn), table, w.sql()),
                                                  w.binds, SqlText::Ready);
        return row.isEmpty() ? 0 : row.first().toInt();
    }
    // The first row of the condition, in key order, that no record of the
    // file has claimed; it is claimed now. 0: none.
    int findUnclaimed(const QString& table, const char* keyColumn, const Where& w) {
        // With stored rows 5 and 8 meeting the same condition, the first record of the file gets
        // 5, the second 8, and a third gets 0 and is therefore inserted as a new row.
        QSqlQuery q = SqlRun::exec(c,
                                   QStringLiteral("Select %1 From %2 Where %3 Order By %1")
                                       .arg(QString::fromLatin1(keyColumn), table, w.sql()),
                                   w.binds, SqlText::Ready);
        // A reference into the hash: entries for other tables must not be added while it is in
        // use, since that may move the sets.
        QSet<int>& taken = claimed[table];
        while (q.next()) {
            const int key = q.value(0).toInt();
            if (!taken.contains(key)) {
                taken.insert(key);
                return key;
            }
        }
        return 0;
    }
    // Marks a row the file has just added. Without this the file's next similar record would find
    // that row and overwrite it.
    int claim(const QString& table, int key) {
        claimed[table].insert(key);
        return key;
    }
    // The registration date and number of a look-up: only those given.
    static Where& registration(Where& w, const QVariant& regDate, const QVariant& regNumber) {
        // A value the file does not give is left out of the condition rather than required to be
        // null, so a record without date and number matches by the conditions already in w alone.
        if (!regDate.isNull())
            w.eq("Reg_Date", regDate);
        if (!regNumber.isNull())
            w.eq("Reg_Number", regNumber);
        return w;
    }
    // The same with a text compared without regard to letter case.
    int findText(const QString& table, const char* keyColumn, const char* column, const QString& text,
                 Where w = {}) {
        // The prefix range lets an index on the column answer; the LIKE keeps the match exact.
        const QString col = QString::fromLatin1(column);
        // Cut like a stored text. A name longer than its column was shortened when it was written,
        // and the full text would not find it again.
        const QString value = cut(table, col, text).toString();
        // The prefix condition comes before the LIKE, and the values are bound in the same order,
        // after those the caller's condition already holds.
        w.parts << dialect().prefixCondition(col) + QStringLiteral(" And ") + dialect().likeCondition(col);
        w.binds << dialect().prefixValues(value) << SqlDialect::likePattern(value, SqlDialect::Match::Exact);
        return find(table, keyColumn, w);
    }
    // The first column of the first row, or a null value when there is no row; callers test isNull
    // to tell "not found" from a real key.
    QVariant value(const QString& sql, const QVariantList& binds) {
        const QVariantList row = SqlRun::firstRow(c, sql, binds, SqlText::Ready);
        return row.isEmpty() ? QVariant() : row.first();
    }

    // ---- directories ----------------------------------------------------------------

    int person(const QString& family) {
        // Matches by name alone over the whole table, so equal names lead to one person. The
        // defaults below apply to a new row only.
        if (const int p = findText(QStringLiteral("People"), "ID_People", "Family", family))
            return p;
        return insert(QStringLiteral("People"), Values()
                                                    .set("Family", family)
                                                    .set("ID_Country", 804)
                                                    .set("Citizenship", 804)
                                                    .set("ID_TypeDoc", 1));
    }
    // Column values shared by all new entities; the callers add territory, code or genitive name
    // before inserting. The one known name fills both the full and the short column.
    Values newFirm(const QString& name) const {
        return Values()
            .set("Name_Who", name)
            .set("Name_Small", name)
            .set("Citizenship", 804)
            .set("ID_TypeFirm", 1)
            .set("ID_TypeDoc", 19);
    }
    int workType(const QString& name) {
        if (const int w = findText(QStringLiteral("TypeWorking"), "ID_TypeWorking", "Name", name))
            return w;
        QSqlDatabase db = c.database();
        // The key is drawn beforehand and written explicitly, so this row does not go through
        // insert(), which expects the database to return one.
        const int key =
            dialect().nextKey(db, QStringLiteral("TypeWorking"), QStringLiteral("ID_TypeWorking"));
        SqlRun::exec(c, QStringLiteral("Insert Into TypeWorking (ID_TypeWorking, Name) Values (?, ?)"),
                     {key, name}, SqlText::Ready);
        return key;
    }
    // The staff row of the person in the entity, added when missing.
    void staff(int firm, int people, int type, bool dated) {
        // Any row that joins the two is enough: a person already on the staff keeps the post and
        // date stored there.
        if (find(QStringLiteral("Working"), "ID_Working",
                 Where().eq("ID_Firm", firm).eq("ID_People", people)))
            return;
        Values v;
        v.set("ID_Firm", firm).set("ID_People", people).set("ID_TypeWorking", type);
        // The entry date is set only for the executive of a technical document; heads of
        // authorities and departments are added without one.
        if (dated)
            v.set("DateIn", today());
        insert(QStringLiteral("Working"), v);
    }
    // The person with the earliest entry date, ties broken by key; null when the entity has no
    // staff.
    QVariant firstStaff(int firm) {
        return value(
            QStringLiteral("Select ID_People From Working Where ID_Firm = ? Order By DateIn, ID_Working"),
            {firm});
    }

    // The issuing authority of the names: found by its nominative name, or
    // added with its head (GL). The head just added, else none.
    struct Authority {
        int firm = 0;
        int head = 0;
    };
    Authority authority(const AuthorityNames& n) {
        Authority a;
        // No genitive name means that nothing named the authority, and the result stays 0 for both
        // keys.
        if (n.G.isEmpty())
            return a;
        // An authority already in the register is returned as it stands; its head from the file is
        // used only when the entity is added below.
        a.firm = findText(QStringLiteral("Firm"), "ID_Firm", "Name_Who", n.N);
        if (a.firm)
            return a;
        Values v = newFirm(n.N);
        // The first eight characters of the territory code are kept and the last two become zeros:
        // 1234567890 gives 1234567800.
        v.set("Name_Whom", n.G).set("ID_Kuatu", ds.left(8) + QStringLiteral("00"));
        a.firm = insert(QStringLiteral("Firm"), v);
        if (!gl.isEmpty()) {
            a.head = person(gl);
            staff(a.firm, a.head, workType(u"голова"_s), false);
        }
        return a;
    }
    const DecisionType* typeBy(const QString& kind, bool small1First) const {
        // Two passes over the types, one per short name. For small1First = true the first pass
        // compares NameSmall1 and the second NameSmall2; for false the order is reversed. A match
        // in the first pass wins whatever its key.
        for (int pass = 0; pass < 2; ++pass) {
            const bool small1 = (pass == 0) == small1First;
            for (const DecisionType& t : types)
                if ((small1 ? t.NameSmall1 : t.NameSmall2) == kind)
                    return &t;
        }
        return nullptr;
    }
    // Gives a name for the two kinds that have a fixed wording and an empty text for the others.
    QString prefixed(const QString& kind, const QString& g) const {
        if (kind == u"РА"_s)
            return u"розпорядження голови "_s + g;
        if (kind == u"РС"_s)
            return u"рішення сесії "_s + g;
        return QString();
    }

    // A decision found by territory, date and number, or added (the lease
    // form looks the kind up by its first short name first, and names a
    // decision of no known kind "рішення").
    int decision(const DecisionValues& dv, const QString& kuatu, bool lease, int line) {
        // The authority is resolved before the decision is looked up, so it may be added to the
        // register even when the decision turns out to exist already.
        const AuthorityNames names = BuildAuthorityNames(dv.Kind, ds, sd, territory.NamesOf(ds), types, zone);
        const Authority a = authority(names);
        const QVariant when = dialect().dateValue(dv.Date);
        // Territory, date and number decide alone. A stored decision is returned unchanged,
        // whatever kind or form number the file gives.
        if (const int found =
                find(QStringLiteral("Decision"), "ID_Decision",
                     Where().eq("ID_Kuatu", kuatu).eq("Dec_Date", when).eq("Dec_Num", dv.Number)))
            return found;
        const QString code = lease ? QStringLiteral("LE") : QStringLiteral("PZ");
        const QString which = dv.Number + u" от "_s + dv.Date.toString(QStringLiteral("dd.MM.yyyy"));
        // The territory is part of a decision's identity, so without it the record is reported and
        // 0 returned; both callers then leave the decision out.
        if (trimBlanks(kuatu).isEmpty()) {
            Findings.append({line, u"решение "_s + which + u" без кода территории (DS) не записано"_s, code});
            return 0;
        }
        // An empty kind is not looked up, since it would match a type whose short name is empty.
        const DecisionType* type = dv.Kind.isEmpty() ? nullptr : typeBy(dv.Kind, lease);
        QString name;
        // These two kinds are worded from the authority's genitive name. A parcel's decision gets
        // the wording in any case, a lease's decision only when the kind is found in the
        // directory.
        if (dv.Kind == u"РА"_s || dv.Kind == u"РС"_s)
            name = (!lease || type) ? prefixed(dv.Kind, names.G) : QString();
        else if (lease)
            name = type ? type->Name : QString();
        else
            name = [&] {
                // Only the second short name counts here. A kind known by its first short name
                // alone is named after the authority, although its type key is still stored below.
                for (const DecisionType& t : types)
                    if (t.NameSmall2 == dv.Kind)
                        return t.Name;
                return names.G;
            }();
        const bool named = !trimBlanks(name).isEmpty();
        // A decision is stored even without a name, under the general word. Only a parcel's
        // decision is reported for it; a lease's one is stored silently.
        if (!named) {
            name = u"рішення"_s;
            if (!lease)
                Findings.append(
                    {line, u"решение "_s + which + u": орган не найден, записано как \"рішення\""_s, code});
        }
        Values v;
        v.set("ID_Kuatu", kuatu).set("Name", name).set("Dec_Date", when).set("Dec_Num", dv.Number);
        if (!dv.BlankNum.isEmpty())
            v.set("Blank_Num", dv.BlankNum);
        if (type)
            v.set("ID_Typeorgan", type->Id);
        // The authority is attached only when a real name was found; a decision stored under the
        // fallback word stays without firm and person. The head just added is preferred, otherwise
        // the longest serving member of the staff signs.
        if (named && a.firm) {
            v.set("ID_Firm", a.firm);
            const QVariant head = a.head ? QVariant(a.head) : firstStaff(a.firm);
            if (!head.isNull())
                v.set("ID_People", head);
        }
        return insert(QStringLiteral("Decision"), v);
    }

    // ---- holders ----------------------------------------------------------------------

    // A street of a holder's address: by DS, type and name, added with the
    // postcode; a street found without a postcode is given the file's.
    int street(const QString& text, const QString& postcode) {
        const StrippedStreet st = StripStreetType(text, streetTypes);
        // A street needs a recognised type, a name left after the type is removed, and a territory
        // code of at least ten characters; otherwise 0 tells the caller to leave the holder's
        // street alone.
        if (st.TypeId == 0 || st.Name.isEmpty() || trimBlanks(ds).size() < 10)
            return 0;
        // The street is placed in the territory of the parcel (DS), since a holder's address
        // record carries no territory code of its own.
        const int key =
            dm2.FindOrAddStreet(ds, QString::number(st.TypeId), st.Name, QString(), postcode, QString());
        if (key && !postcode.isEmpty())
            SqlRun::exec(c,
                         QStringLiteral("Update Street Set ID_Index = ? Where ID_Street = ? And (ID_Index Is "
                                        "Null Or ID_Index = '')"),
                         {cut(QStringLiteral("Street"), QStringLiteral("ID_Index"), postcode), key},
                         SqlText::Ready);
        return key;
    }

    // The purpose whose linked codes are exactly the given ones, the first by key.
    std::optional<int> usesLinkedTo(const QStringList& codes) {
        // Compared as sets, so the order of the codes and repeated codes make no difference.
        const QSet<QString> wanted(codes.begin(), codes.end());
        if (wanted.isEmpty())
            return std::nullopt;
        QSqlQuery q =
            SqlRun::exec(c,
                         QStringLiteral("Select U.ID_Uses, T.Number From Uses U, UsesLnk L, TypeUses T "
                                        "Where L.ID_Uses = U.ID_Uses And T.ID_TypeUses = L.ID_TypeUses "
                                        "Order By U.ID_Uses"),
                         {}, SqlText::Ready);
        // An ordered map, so the loop below meets the purposes in key order and the lowest key
        // wins among equal sets.
        std::map<int, QSet<QString>> linked;
        while (q.next())
            linked[q.value(0).toInt()].insert(trimBlanks(q.value(1).toString()));
        // Both sets must be equal: two codes do not match a purpose linked to those two and a
        // third.
        for (const auto& [uses, numbers] : linked)
            if (numbers == wanted)
                return uses;
        return std::nullopt;
    }

    // The person or legal entity of NM record k, found or added, with the
    // file's name.
    int party(const RightsValues& r, int k, bool entity, int dkey) {
        // k must lie within Holders. NameCount is the caller's bound, and the list is as long as
        // the longest record list, names included.
        const HolderValues& h = r.Holders[k];
        const QString table = entity ? QStringLiteral("Firm") : QStringLiteral("People");
        const char* key = entity ? "ID_Firm" : "ID_People";
        const char* nameColumn = entity ? "Name_Who" : "Family";
        const QString code = entity ? h.Code : h.TaxCode;
        int found = 0;
        // A code is the strongest evidence and is tried first, without comparing the name.
        if (!code.isEmpty())
            found = find(table, key, Where().eq(entity ? "ID_Code" : "Taxcode", code));
        // By name only among rows whose code is "0". A namesake with a real code of its own is not
        // taken for this holder.
        if (!found && !h.Name.isEmpty())
            found =
                findText(table, key, nameColumn, h.Name, Where().eq(entity ? "ID_Code" : "Taxcode", u"0"_s));
        if (!found && !h.Name.isEmpty()) {
            // The same name holding this parcel by the same decision: an
            // import made it, and a repeated one finds it again.
            Where w;
            // The subquery binds the parcel first and the decision second; with no decision the
            // second value is absent from both the text and the binds. findText appends its own
            // conditions after these.
            w.parts << QStringLiteral("%1 In (Select %1 From UserRec Where ID_Object = ? And %2)")
                           .arg(QString::fromLatin1(key),
                                dkey > 0 ? QStringLiteral("ID_Decision = ?")
                                         : QStringLiteral("(ID_Decision Is Null Or ID_Decision = 0)"));
            w.binds << parcel;
            if (dkey > 0)
                w.binds << dkey;
            found = findText(table, key, nameColumn, h.Name, w);
        }
        // A row found is renamed to the file's spelling. Without a name in the file, v stays empty
        // and update does nothing.
        if (found) {
            Values v;
            v.text(nameColumn, h.Name);
            if (entity)
                v.text("Name_Small", h.Name);
            update(table, key, found, v);
            return found;
        }
        // A holder without a name is entered under the parcel's address. The code is not stored
        // here; holderDetails writes it once the holder row exists.
        const QString name = h.Name.isEmpty() ? address : h.Name;
        if (entity)
            return insert(table, newFirm(name));
        return insert(
            table,
            Values().set("Family", name).set("ID_Country", 804).set("Citizenship", 804).set("ID_TypeDoc", 1));
    }

    // Reads the name back from the register, because a holder found by code may have no name in
    // the file, and a stored name may have been cut.
    QString nameOf(int key, bool entity) {
        return value(entity ? QStringLiteral("Select Name_Who From Firm Where ID_Firm = ?")
                            : QStringLiteral("Select Family From People Where ID_People = ?"),
                     {key})
            .toString();
    }

    // The holder rows of one decision (d = 0: none), through the holder
    // dataset so that the edit log and the row's defaults apply.
    void holdersFor(const RightsValues& r, int dkey, int categoryKey) {
        // Forms 4 to 11 are held by legal entities. Forms 1 to 3 and the unrecognised form 0 are
        // treated as persons.
        const bool entity = r.Form >= 4;
        Dataset& rows = opened(dm1.TbUser);
        for (int k = 0; k < r.NameCount; ++k) {
            // The party is taken from record k, which starts again at 0 for each decision, while
            // share, category and details go by the row's place in the whole list. With three
            // names, the second decision's first row has k = 0 but index 3.
            const int who = party(r, k, entity, dkey);
            const int index = int(users.size()); // this row's place in the holder list
            Where w;
            // A holder row is identified by parcel, party and decision, so importing the same file
            // again edits the row instead of adding another.
            w.eq("ID_Object", parcel).eq(entity ? "ID_Firm" : "ID_People", who);
            if (dkey > 0)
                w.eq("ID_Decision", dkey);
            else
                w.parts << QStringLiteral("(ID_Decision Is Null Or ID_Decision = 0)");
            const int existing = find(QStringLiteral("UserRec"), "ID_User", w);
            if (existing) {
                editRow(rows, "ID_User", existing, u"Запись владельца не найдена"_s);
            } else {
                rows.append();
                field(&rows, "ID_Object").setAsInteger(parcel);
            }
            field(&rows, "ID_Type").setAsInteger(entity ? 1 : 0);
            field(&rows, entity ? "ID_Firm" : "ID_People").setAsInteger(who);
            field(&rows, "NameUser")
                .setAsString(cut(QStringLiteral("UserRec"), QStringLiteral("NameUser"), nameOf(who, entity))
                                 .toString());
            // Stored as given by PF; holderDetails and lease() later read it back to tell persons
            // from entities.
            field(&rows, "ID_TypeOwner").setAsInteger(r.Form);
            if (index < r.Holders.size()) {
                const HolderValues& h = r.Holders[index];
                if (!h.Share.isEmpty())
                    field(&rows, "Part").setAsString(h.Share.left(10));
                // Both are needed: the category must be known to the register, and the category
                // record must give a value for this holder.
                if (categoryKey && h.Categorised)
                    field(&rows, "ID_TypePerson").setAsInteger(categoryKey);
            }
            if (dkey > 0)
                field(&rows, "ID_Decision").setAsInteger(dkey);
            // The purpose goes to the parcel's very first holder row only. A key that follows from
            // the codes directly is preferred, and the register is searched only without one.
            if (index == 0) {
                const std::optional<int> uses = r.Uses ? r.Uses : usesLinkedTo(r.PurposeCodes);
                if (uses)
                    field(&rows, "ID_Uses").setAsInteger(*uses);
            }
            // The key is read after the post, when a new row has been stored. Its place in users
            // must match index above, so each pass appends exactly one.
            rows.post();
            users.append(field(&rows, "ID_User").AsInteger());
        }
    }

    // Addresses, tax and registration codes and passports of the holders
    // (record k for the k-th holder row).
    void holderDetails(const RightsValues& r, int line) {
        // Covers all rows so far, not just those of the last decision, so with several decisions
        // the earlier holders are written again with the same values. Rows beyond the records of
        // the file get no details.
        for (int k = 0; k < int(users.size()) && k < int(r.Holders.size()); ++k) {
            const HolderValues& h = r.Holders[k];
            const QVariantList row = SqlRun::firstRow(
                c, QStringLiteral("Select ID_TypeOwner, ID_People, ID_Firm From UserRec Where ID_User = ?"),
                {users[k]}, SqlText::Ready);
            if (row.isEmpty())
                continue;
            // The same border as Form >= 4 in holdersFor, read here from the stored row.
            const bool entity = row[0].toInt() > 3;
            const QVariant key = entity ? row[2] : row[1];
            // A row without a party has nowhere to put the details.
            if (key.isNull() || key.toInt() == 0)
                continue;
            const QString table = entity ? QStringLiteral("Firm") : QStringLiteral("People");
            const char* keyColumn = entity ? "ID_Firm" : "ID_People";
            if (!find(table, keyColumn, Where().eq(keyColumn, key)))
                continue; // removed meanwhile
            Values v;
            if (h.Address) {
                const HolderAddress& a = *h.Address;
                v.text("Address", a.Address);
                // For an entity the code goes to Citizenship, for a person to ID_Country; a
                // person's citizenship comes from the passport record.
                if (a.Country)
                    v.set(entity ? "Citizenship" : "ID_Country", *a.Country);
                v.text("Num_Flat", a.Flat).text("Num_GrpHouse", a.GrpHouse).text("Num_House", a.House);
                // Street and postcode are worked out only when the file splits the address. A
                // street that cannot be placed leaves the stored one as it is.
                if (!a.Street.isEmpty())
                    if (const int st = street(a.Street, a.Postcode))
                        v.set("ID_Street", st);
            }
            // Storing the code here is what lets party() find the same holder by code at the next
            // decision or the next import.
            if (entity) {
                v.text("ID_Code", h.Code);
            } else {
                v.text("Taxcode", h.TaxCode);
                if (h.Passport) {
                    const PassportValues& p = *h.Passport;
                    v.set("Citizenship", p.Citizenship);
                    bool found = false;
                    // The second short name is tried before the first. A kind unknown under both
                    // leaves the stored document type unchanged.
                    for (const char* column : {"NameSmall2", "NameSmall1"}) {
                        if (found)
                            break;
                        const QVariant doc = value(
                            QStringLiteral("Select ID_TypeDoc From TypeDoc Where %1 = ? Order By ID_TypeDoc")
                                .arg(QString::fromLatin1(column)),
                            {p.Kind});
                        if (!doc.isNull()) {
                            v.set("ID_TypeDoc", doc);
                            found = true;
                        }
                    }
                    // Written with set, not text: a series or number that is present replaces the
                    // stored one even if it is empty.
                    if (p.Serial)
                        v.set("Pas_Serial", *p.Serial);
                    if (p.Number)
                        v.set("Pas_Number", *p.Number);
                }
            }
            update(table, keyColumn, key.toInt(), v);
        }
        Q_UNUSED(line);
    }

    // ---- documents --------------------------------------------------------------------

    // Links of the holder rows to a document (TechDocLnk, GosaktLnk), each once.
    void link(const QString& table, const char* keyColumn, int doc) {
        for (int user : users) {
            // The pair of document and holder row is checked first, so a repeated import or a
            // document shared between parcels adds no second link.
            if (find(table, "ID_User", Where().eq(keyColumn, doc).eq("ID_User", user)))
                continue;
            const QString name =
                value(QStringLiteral("Select NameUser From UserRec Where ID_User = ?"), {user}).toString();
            insert(table, Values()
                              .set(keyColumn, doc)
                              .set("ID_User", user)
                              .set("ID_Object", parcel)
                              .set("Address", address)
                              .set("NameUser", name));
        }
    }

    // One document per number and date: reused by the parcels of the run
    // and found again in the register by number, date and parcel number.
    void techDoc(const TechDocValues& t) {
        // Number and date in ISO form around a bar: number 15 of 3 May 2010 gives "15|2010-05-03",
        // and without a date "15|".
        const QString key =
            t.RegNumber + QLatin1Char('|') + (t.DocDate ? t.DocDate->toString(Qt::ISODate) : QString());
        int doc = techDocs.value(key);
        // A remembered document may have been removed since; the key is trusted only while its row
        // exists.
        if (doc && !find(QStringLiteral("TechDoc"), "ID_TechDoc", Where().eq("ID_TechDoc", doc)))
            doc = 0;
        // Unlike for encumbrances, a missing number or date must be missing in the stored row too.
        // The parcel number is also required here, but not for a document remembered from this
        // run, which keeps the number of the parcel that first stored it.
        if (!doc)
            doc = find(
                QStringLiteral("TechDoc"), "ID_TechDoc",
                Where()
                    .eq("Reg_Number", t.RegNumber.isEmpty() ? QVariant() : QVariant(t.RegNumber.left(20)))
                    .eq("Doc_Date", t.DocDate ? dialect().dateValue(*t.DocDate) : QVariant())
                    .eq("ID_Kuatu", ikn.left(30)));
        if (!doc) {
            Dataset& docs = opened(dm1.QbTechDoc);
            docs.append();
            // Type 0 stands until the short name of the kind is found in the directory, so an
            // unknown kind keeps 0.
            field(&docs, "ID_TypeDoc").setAsInteger(0);
            field(&docs, "ID_Kuatu").setAsString(ikn.left(30));
            if (!t.RegNumber.isEmpty())
                field(&docs, "Reg_Number").setAsString(t.RegNumber.left(20));
            if (!t.Kind.isEmpty()) {
                const QVariant kind =
                    value(QStringLiteral(
                              "Select ID_TypeTech From TypeTech Where NameSmall = ? Order By ID_TypeTech"),
                          {t.Kind});
                if (!kind.isNull())
                    field(&docs, "ID_TypeDoc").setValue(kind);
            }
            // A document without a date of its own keeps none.
            field(&docs, "Doc_Date").setValue(t.DocDate ? dialect().dateValue(*t.DocDate) : QVariant());
            // Developer and executive are given together or not at all, so testing one is enough.
            // The developer is sought by full name, then by short name, and added if neither
            // matches.
            if (!t.Developer.isEmpty()) {
                int firm = findText(QStringLiteral("Firm"), "ID_Firm", "Name_Who", t.Developer);
                if (!firm)
                    firm = findText(QStringLiteral("Firm"), "ID_Firm", "Name_Small", t.Developer);
                if (!firm)
                    firm = insert(QStringLiteral("Firm"), newFirm(t.Developer));
                const int executive = person(t.Executive);
                staff(firm, executive, 0, true);
                field(&docs, "ID_Firm").setAsInteger(firm);
                field(&docs, "ID_People").setAsInteger(executive);
            }
            if (!t.Note.isEmpty())
                field(&docs, "Note").setAsString(t.Note.left(100));
            docs.post();
            doc = field(&docs, "ID_TechDoc").AsInteger();
        }
        // Remembered whether found or added, so the next parcel with the same number and date
        // skips the search by parcel number.
        techDocs.insert(key, doc);
        link(QStringLiteral("TechDocLnk"), "ID_TechDoc", doc);
    }

    void landDepartment(const QString& zm) {
        department = 0;
        // The name lookup needs a full territory code, ten characters or more. Returning here
        // leaves department at 0, and the act is stored without a department.
        if (trimBlanks(ds).size() <= 9)
            return;
        const TerritoryIndex::Names n = territory.NamesOf(ds);
        // Both names must be present; the region's name is used unchecked just below.
        if (!n.Area || !n.Region)
            return;
        const DepartmentNames dep = DepartmentOf(*n.Region);
        department = findText(QStringLiteral("Firm"), "ID_Firm", "Name_Who", dep.Name);
        if (department)
            return;
        Values v = newFirm(dep.Name);
        // The department belongs to the whole raion or city: five characters are kept and five
        // zeros added, so 1234567890 gives 1234500000.
        v.set("Name_Whom", dep.NameWhom).set("ID_Kuatu", ds.left(5) + QStringLiteral("00000"));
        department = insert(QStringLiteral("Firm"), v);
        // The head is entered only with a new department and only when the name has more than
        // three characters; a department already stored keeps its staff.
        if (trimBlanks(zm).size() > 3)
            staff(department, person(trimBlanks(zm)), workType(u"начальник"_s), false);
    }

    void act(const RightsValues& r) {
        if (!r.Act)
            return;
        const ActValues& a = *r.Act;
        // The form number identifies an act. It is cut to 20 characters here just as when it is
        // stored, so that both sides compare equal.
        if (find(QStringLiteral("GosAkt"), "ID_Gosakt", Where().eq("Blank_Num", a.BlankNum.left(20))))
            return; // a stored act is neither changed nor linked
        Dataset& acts = opened(dm1.QbGosAkt);
        acts.append();
        field(&acts, "ID_Kuatu").setAsString(ikn.left(30));
        // The group is matched against the directory's group column first and its number column
        // second. If neither knows it, the legal type stays unset.
        if (!a.Group.isEmpty()) {
            QVariant legal = value(
                QStringLiteral("Select ID_TypeLegal From TypeLegal Where Groupe = ? Order By ID_TypeLegal"),
                {a.Group});
            if (legal.isNull())
                legal =
                    value(QStringLiteral(
                              "Select ID_TypeLegal From TypeLegal Where Number = ? Order By ID_TypeLegal"),
                          {a.Group});
            if (!legal.isNull())
                field(&acts, "ID_TypeLegal").setValue(legal);
            // The letter may be typed in Cyrillic or Latin; both look the same and mean the same
            // fixed type, which replaces whatever the directory gave.
            if (a.Group == u"А"_s || a.Group == QLatin1String("A"))
                field(&acts, "ID_TypeLegal").setAsInteger(12);
        }
        const int f = r.Form;
        // The eleven forms fold into three owner types: 1, 4 and 7 to 11 give 1; 2 and 5 give 2; 3
        // and 6 give 3. Form 0 sets nothing.
        if (f == 1 || f == 4 || (f >= 7 && f <= 11))
            field(&acts, "ID_TypeOwner").setAsInteger(1);
        else if (f == 2 || f == 5)
            field(&acts, "ID_TypeOwner").setAsInteger(2);
        else if (f == 3 || f == 6)
            field(&acts, "ID_TypeOwner").setAsInteger(3);
        // A second, different grouping of the same forms. Form 5 ends as owner type 2 with person
        // type 3; forms 0 and 3 set no person type.
        if (f == 1 || f == 2 || f == 6)
            field(&acts, "ID_TypePers").setAsInteger(1);
        else if (f == 4 || f == 5 || (f >= 7 && f <= 11))
            field(&acts, "ID_TypePers").setAsInteger(3);
        field(&acts, "Blank_Num").setAsString(a.BlankNum.left(20));
        if (!a.RegSubNum.isEmpty())
            field(&acts, "Reg_SubNum").setAsString(a.RegSubNum.left(20));
        if (!a.RegNumber.isEmpty())
            field(&acts, "Reg_Number").setAsString(a.RegNumber.left(20));
        if (a.DateTake)
            field(&acts, "Date_Take").setValue(dialect().dateValue(*a.DateTake));
        // The act names the authority of the parcel's last decision. The entry 0 marks a parcel
        // without decisions and is skipped.
        if (!decisions.isEmpty() && decisions.last() > 0) {
            const QVariantList dec = SqlRun::firstRow(
                c, QStringLiteral("Select ID_Firm, ID_People From Decision Where ID_Decision = ?"),
                {decisions.last()}, SqlText::Ready);
            if (!dec.isEmpty()) {
                field(&acts, "Dec_Firm").setValue(dec[0]);
                field(&acts, "Dec_People").setValue(dec[1]);
            }
        }
        // Relies on landDepartment having run for this parcel, and checks that the entity still
        // exists before referring to it.
        if (department && find(QStringLiteral("Firm"), "ID_Firm", Where().eq("ID_Firm", department))) {
            field(&acts, "Lnd_Firm").setAsInteger(department);
            const QVariant head = firstStaff(department);
            if (!head.isNull())
                field(&acts, "Lnd_People").setValue(head);
        }
        // Placed after the group's assignments on purpose of precedence: a legal type that PV
        // gives overrides the one derived from the group.
        if (a.LegalByPv)
            field(&acts, "ID_TypeLegal").setAsInteger(*a.LegalByPv);
        acts.post();
        link(QStringLiteral("GosaktLnk"), "ID_Gosakt", field(&acts, "ID_Gosakt").AsInteger());
    }

    // ---- encumbrances ---------------------------------------------------------------

    int servitude(const ServitudeValues& s, const std::optional<double>& area,
                  const std::optional<double>& perimetr) {
        // Null when the file gives no date, so registration() leaves it out of the look-up. The
        // stored column is then not touched either.
        const QVariant regDate = date(s.RegDate);
        const QVariant regNumber = s.RegNumber.isEmpty() ? QVariant() : QVariant(s.RegNumber.left(10));
        Values v;
        v.set("ID_TypeServ", s.Type);
        if (s.TypeDec)
            v.set("ID_TypeDec", *s.TypeDec);
        // The registration date also becomes the start of the term.
        if (s.RegDate)
            v.set("Reg_Date", regDate).set("DateFirst", regDate);
        v.text("Reg_Number", s.RegNumber)
            .text("Note", s.Holder.isEmpty() ? QString() : u"інд. номер "_s + s.Holder);
        if (s.Cost)
            v.set("Cost", *s.Cost);
        if (area)
            v.set("Area", *area);
        if (perimetr)
            v.set("Perimetr", *perimetr);
        Where w;
        w.eq("ID_Object", parcel).eq("ID_TypeServ", s.Type);
        // Sought by parcel and type, narrowed by whatever registration data the file gives.
        const int found =
            findUnclaimed(QStringLiteral("Servitut"), "ID_Servitut", registration(w, regDate, regNumber));
        if (found) {
            update(QStringLiteral("Servitut"), "ID_Servitut", found, v);
            return found;
        }
        // Defaults for a new row only; an existing row keeps its own visibility, term and user
        // type.
        v.set("ID_Object", parcel).set("Visible", true).set("ID_TypeTermin", 0).set("ID_TypeUser", 1);
        if (!s.TypeDec)
            v.set("ID_TypeDec", 0);
        return claim(QStringLiteral("Servitut"), insert(QStringLiteral("Servitut"), v));
    }

    int restriction(const RestrictionValues& s, const std::optional<double>& area,
                    const std::optional<double>& perimetr) {
        // Null when the type number is missing or unknown. The look-up below then asks for a
        // restriction stored without a type, and a new row is added without one.
        const QVariant type =
            s.TypeNumber.isEmpty()
                ? QVariant()
                : value(QStringLiteral(
                            "Select ID_TypeLimit From TypeLimit Where Number = ? Order By ID_TypeLimit"),
                        {s.TypeNumber});
        const QVariant regDate = date(s.RegDate);
        const QVariant regNumber = s.RegNumber.isEmpty() ? QVariant() : QVariant(s.RegNumber.left(10));
        Values v;
        if (!type.isNull())
            v.set("ID_TypeLim", type);
        // Written in every case, also over a stored value, because the file's record always yields
        // 0 or 1 here.
        v.set("ID_TypeDec", s.TypeDec);
        if (s.RegDate)
            v.set("Reg_Date", regDate).set("DateFirst", regDate);
        v.text("Reg_Number", s.RegNumber)
            .text("Note", s.Beneficiary.isEmpty() ? QString() : u"інд. номер "_s + s.Beneficiary);
        if (area)
            v.set("Area", *area);
        if (perimetr)
            v.set("Perimetr", *perimetr);
        Where w;
        w.eq("ID_Object", parcel).eq("ID_TypeLim", type);
        const int found =
            findUnclaimed(QStringLiteral("Limination"), "ID_Limination", registration(w, regDate, regNumber));
        if (found) {
            update(QStringLiteral("Limination"), "ID_Limination", found, v);
            return found;
        }
        v.set("ID_Object", parcel).set("Visible", true).set("ID_TypeTermin", 0).set("ID_TypeUser", 1);
        return claim(QStringLiteral("Limination"), insert(QStringLiteral("Limination"), v));
    }

    // A lease of the parcel number, found by number, date and registration
    // number, or added; the lessor is the parcel's last holder.
    int lease(const LeaseValues& l, RightsImport& self, int line) {
        const QVariant regDate = date(l.RegDate);
        const QVariant regNumber = l.RegNumber.isEmpty() ? QVariant() : QVariant(l.RegNumber.left(20));
        // Among the leases that reach this parcel (their parcel rows are
        // indexed by parcel), the one of its number, date and registration number.
        Where w;
        // This part has a question mark of its own, so the parcel is bound right away, before eq()
        // adds the next value.
        w.parts << QStringLiteral("ID_Lease In (Select ID_Lease From LeasePoly Where ID_Object = ?)");
        w.binds << parcel;
        w.eq("ID_Kuatu", ikn.left(30));
        const int found =
            findUnclaimed(QStringLiteral("Lease"), "ID_Lease", registration(w, regDate, regNumber));
        Dataset& leases = opened(dm1.QbLease);
        if (found) {
            editRow(leases, "ID_Lease", found, u"Договор аренды не найден"_s);
        } else {
            leases.append();
        }
        field(&leases, "ID_Kuatu").setAsString(ikn.left(30));
        // The parcel's last holder row tells the lessor. With no holders, the lessor fields stay
        // as they were.
        if (!users.isEmpty()) {
            const QVariantList u = SqlRun::firstRow(
                c,
                QStringLiteral(
                    "Select ID_TypeOwner, ID_Firm, ID_People, NameUser From UserRec Where ID_User = ?"),
                {users.last()}, SqlText::Ready);
            if (!u.isEmpty()) {
                const int owner = u[0].toInt();
                if (owner > 3) {
                    // Owner forms 10 and 11 give lessor type 4, forms 4 to 9 type 3; persons get
                    // type 1 in the other branch.
                    field(&leases, "ID_LessorType").setAsInteger(owner > 9 ? 4 : 3);
                    field(&leases, "ID_LessorFirm").setValue(u[1]);
                } else {
                    field(&leases, "ID_LessorType").setAsInteger(1);
                    field(&leases, "ID_LessorPeople").setValue(u[2]);
                }
                field(&leases, "LessorName").setValue(u[3]);
            }
        }
        if (l.Long && !l.LeaserCode.isEmpty()) {
            // The length of the code tells the tenant's kind: up to eight characters is a legal
            // entity, anything longer a person. An 8-character code goes to Firm, a 10-character
            // one to People.
            if (l.LeaserCode.size() <= 8) {
                field(&leases, "ID_LeaserType").setAsInteger(3);
                field(&leases, "ID_LeaserFirm")
                    .setAsInteger(self.LocateOrAppendFirm(ikn, l.LeaserCode, l.LeaserName));
            } else {
                field(&leases, "ID_LeaserType").setAsInteger(1);
                field(&leases, "ID_LeaserPeople")
                    .setAsInteger(self.LocateOrAppendPeople(ikn, l.LeaserCode, l.LeaserName));
            }
            field(&leases, "LeaserName").setAsString(l.LeaserName.left(200));
        }
        // The lease's decision is filed under the first ten characters of the parcel number, not
        // under DS as the parcel's own decisions are. A result of 0 leaves the field unset.
        if (l.Decision)
            if (const int dec = decision(*l.Decision, ikn.left(10), true, line))
                field(&leases, "ID_Decision").setAsInteger(dec);
        if (l.RegDate)
            field(&leases, "Reg_Date").setValue(regDate);
        if (!l.RegNumber.isEmpty())
            field(&leases, "Reg_Number").setAsString(l.RegNumber.left(20));
        if (l.TypeArea)
            field(&leases, "ID_TypeArea").setAsInteger(*l.TypeArea);
        if (l.Area)
            field(&leases, "Area").setAsFloat(*l.Area);
        // Cost and Rent are different amounts in different columns: the valuation of the short
        // form here, the rent of the long form below.
        if (l.Cost)
            field(&leases, "Cost").setAsFloat(*l.Cost);
        if (l.Rent)
            field(&leases, "SizePay").setAsFloat(*l.Rent);
        if (l.TypePay)
            field(&leases, "ID_TypePay").setAsInteger(*l.TypePay);
        leases.post();
        // The key is read after the post because a new lease has none before it. Claiming a found
        // lease twice does no harm, since claims are a set.
        return claim(QStringLiteral("Lease"), field(&leases, "ID_Lease").AsInteger());
    }

    // This parcel's row of the lease, added when missing.
    int leasePoly(int leaseKey, const std::optional<double>& area, const std::optional<double>& perimetr) {
        Values v;
        v.set("Address", address);
        // A part's own area if given, otherwise the area of the whole parcel. The parameter hides
        // the member of the same name, hence this->.
        v.set("Area", area ? QVariant(*area) : this->area);
        if (perimetr)
            v.set("Perimetr", *perimetr);
        const int found = find(QStringLiteral("LeasePoly"), "ID_LeasePoly",
                               Where().eq("ID_Lease", leaseKey).eq("ID_Object", parcel));
        if (found) {
            // A lease without measurements leaves the stored row alone. Otherwise the whole
            // parcel's area would replace the area of a part stored earlier.
            if (area || perimetr)
                update(QStringLiteral("LeasePoly"), "ID_LeasePoly", found, v);
            return found;
        }
        // This row is also what lets lease() find the lease at a later import, since it searches
        // only leases that have a row for the parcel.
        v.set("ID_Lease", leaseKey).set("ID_Object", parcel);
        return insert(QStringLiteral("LeasePoly"), v);
    }

    void mortgage(const MortgageValues& m) {
        const QVariant regDate = date(m.RegDate);
        const QVariant regNumber = m.RegNumber.isEmpty() ? QVariant() : QVariant(m.RegNumber.left(10));
        Values v;
        v.set("ID_Bank", m.Bank);
        if (m.RegDate)
            v.set("Reg_Date", regDate).set("DateFirst", regDate);
        v.text("Reg_Number", m.RegNumber);
        if (m.Cost)
            v.set("Cost", *m.Cost);
        Where w;
        // The same scheme as for servitudes, with the bank in place of the type.
        w.eq("ID_Object", parcel).eq("ID_Bank", m.Bank);
        const int found =
            findUnclaimed(QStringLiteral("Mortgage"), "ID_Mortgage", registration(w, regDate, regNumber));
        if (found)
            update(QStringLiteral("Mortgage"), "ID_Mortgage", found, v);
        else
            claim(QStringLiteral("Mortgage"), insert(QStringLiteral("Mortgage"), v.set("ID_Object", parcel)));
    }

    // The ring of a part: the stored vertices give way to the file's.
    void ring(Dataset* points, const char* table, const char* parentColumn, int parent, const PointGroup& g) {
        // Old vertices are removed first, so a ring that has become shorter leaves no points
        // behind. If the file's ring yields no vertices, the part ends with none.
        SqlRun::exec(c,
                     QStringLiteral("Delete From %1 Where %2 = ?")
                         .arg(QString::fromLatin1(table), QString::fromLatin1(parentColumn)),
                     {parent}, SqlText::Ready);
        QList<QVariantHash> rows;
        for (const RingVertex& v : RingVertices(g.Points)) {
            QVariantHash h{
                {QStringLiteral("Number"), v.Number}, {QStringLiteral("X"), v.X}, {QStringLiteral("Y"), v.Y}};
            if (!v.Name.isEmpty())
                h.insert(QStringLiteral("Name"), v.Name.left(20));
            if (v.Z)
                h.insert(QStringLiteral("Z"), *v.Z);
            rows << h;
        }
        // The delete went straight to the database, so an open dataset would still hold the old
        // vertices until it is refreshed.
        if (points->isActive())
            points->refresh();
        if (!rows.isEmpty())
            dm1.AppendVertices(points, rows, {parent, QVariant()});
    }
};

// Private keeps a reference to this object's Findings, so messages from its methods land in the
// public list.
RightsImport::RightsImport(TDM1& dm1, TDM2& dm2) : d(std::make_unique<Private>(dm1, dm2, Findings)) {}
RightsImport::~RightsImport() = default;

// Call before the first parcel of each file. The copy of the document list is what FileFailed goes
// back to, and the claims of the previous file are dropped.
void RightsImport::BeginFile() {
    d->techDocsAtFileStart = d->techDocs;
    d->claimed.clear();
}

// Forgets the documents that the failed file brought in, so their keys are not offered to later
// files. Documents from earlier files stay remembered.
void RightsImport::FileFailed() {
    d->techDocs = d->techDocsAtFileStart;
    d->claimed.clear();
}

// Stores the rights that hang on the parcel row itself, in an order set by their dependencies:
// holders need decisions, links need holders, and the act needs the last decision and the
// department.
void RightsImport::AfterParcelRow(const RightsValues& r, int parcel, int line) {
    Private& p = *d;
    p.load();
    p.zone = ZoneOblast;
    p.parcel = parcel;
    // The parcel row must be stored already, as its number, address and area are read back from
    // it; missing columns give empty values.
    const QVariantList row =
        SqlRun::firstRow(p.c, QStringLiteral("Select IKN, Address, Area From Object Where ID_Object = ?"),
                         {parcel}, SqlText::Ready);
    p.ikn = row.value(0).toString();
    p.address = row.value(1).toString();
    p.area = row.value(2);
    p.ds = r.DS;
    p.sd = r.SD;
    p.gl = r.GL;
    // The lists of the previous parcel must go, or its holders would receive this parcel's
    // documents and encumbrances.
    p.users.clear();
    p.decisions.clear();
    p.department = 0;

    // Decisions of the parcel, then its holders once per decision.
    for (const DecisionValues& dv : r.Decisions)
        if (const int key = p.decision(dv, r.DS, false, line))
            p.decisions.append(key);
    // The marker makes the loop below run once, so the holders are stored even if the file gives
    // no decision or none could be stored.
    if (p.decisions.isEmpty())
        p.decisions.append(0);
    // Stays 0 when the text names no known category; holdersFor then leaves the category field
    // alone.
    int category = 0;
    if (!r.Category.isEmpty())
        category =
            p.value(QStringLiteral(
                        "Select ID_TypePerson From TypePerson Where Number = ? Order By ID_TypePerson"),
                    {r.Category})
                .toInt();
    // The codes a decision's holders get let the next decision find them.
    for (int key : p.decisions) {
        // The two calls must alternate. Details written after the first decision give a holder a
        // code, and party() can then find the same row for the second decision instead of adding
        // another.
        p.holdersFor(r, key, category);
        p.holderDetails(r, line);
    }

    p.techDoc(r.TechDoc);
    // Must come before the act, which reads the department it leaves behind.
    p.landDepartment(r.ZM);
    p.act(r);
}

void RightsImport::Privileges(const RightsValues& r) {
    Private& p = *d;
    // A privilege belongs to a holder row, so without holders there is nothing to attach it to.
    if (p.users.isEmpty())
        return;
    // All privileges go to the parcel's last holder row.
    const int user = p.users.last();
    for (const PrivilegeValues& v : r.Privileges) {
        const QVariant regDate = p.date(v.RegDate);
        Values values;
        values.set("ID_TypeDec", v.TypeDec);
        if (v.RegDate)
            values.set("Reg_Date", regDate);
        values.text("Reg_Number", v.RegNumber);
        if (v.TypePriv)
            values.set("ID_TypePriv", *v.TypePriv);
        values.text("Part", v.Part);
        if (v.DateFirst)
            values.set("Date_First", p.date(v.DateFirst));
        if (v.DateLast)
            values.set("Date_Last", p.date(v.DateLast));
        // Missing values take part in this look-up: no date or number must be null in the row, and
        // a missing type counts as 0, the value a new row gets below. Rows are not claimed here,
        // so two records with the same four values end in one row.
        const int found =
            p.find(QStringLiteral("Privilege"), "ID_Privilege",
                   Where()
                       .eq("ID_User", user)
                       .eq("Reg_Date", regDate)
                       .eq("Reg_Number", v.RegNumber.isEmpty() ? QVariant() : QVariant(v.RegNumber.left(50)))
                       .eq("ID_TypePriv", v.TypePriv.value_or(0)));
        if (found) {
            p.update(QStringLiteral("Privilege"), "ID_Privilege", found, values);
            continue;
        }
        // Filled in only for a new row: type 0 and today's date when the file gives none. A found
        // row keeps what it has.
        values.set("ID_User", user);
        if (!v.TypePriv)
            values.set("ID_TypePriv", 0);
        if (!v.DateFirst)
            values.set("Date_First", p.today());
        p.insert(QStringLiteral("Privilege"), values);
    }
}

// Encumbrances of the whole parcel, so no area or perimeter is passed and no ring is stored. Needs
// the state left by AfterParcelRow for the same parcel.
void RightsImport::Encumbrances(const RightsValues& r) {
    Private& p = *d;
    for (const ServitudeValues& s : r.Servitudes)
        p.servitude(s, std::nullopt, std::nullopt);
    for (const RestrictionValues& s : r.Restrictions)
        p.restriction(s, std::nullopt, std::nullopt);
    for (const LeaseValues& l : r.Leases)
        p.leasePoly(p.lease(l, *this, 0), std::nullopt, std::nullopt);
    for (const MortgageValues& m : r.Mortgages)
        p.mortgage(m);
}

void RightsImport::EncumberedPart(const PartValues& part, const PointGroup& group) {
    Private& p = *d;
    // The record is stored first and its key handed to ring() as parent of the vertices. A part
    // whose record is missing is reported, and its ring is not stored.
    switch (part.Which) {
    case PartValues::ServitudePart:
        if (!part.Servitut)
            Findings.append({group.FirstLine, u"сервитут без типа не записан"_s, QStringLiteral("LM")});
        else
            p.ring(p.dm1.TbServPoint, "ServPoint", "ID_Servitut",
                   p.servitude(*part.Servitut, part.Area, part.Perimetr), group);
        break;
    case PartValues::RestrictionPart:
        if (!part.Limination)
            Findings.append({group.FirstLine, u"ограничение без типа не записано"_s, QStringLiteral("LS")});
        else
            p.ring(p.dm1.TbLimPoint, "LimPoint", "ID_Limination",
                   p.restriction(*part.Limination, part.Area, part.Perimetr), group);
        break;
    case PartValues::LeasePart:
        if (!part.Lease)
            Findings.append(
                {group.FirstLine, u"аренда без арендатора или номера не записана"_s, QStringLiteral("LE")});
        else
            p.ring(p.dm1.TbLeasePoint, "LeasePoint", "ID_LeasePoly",
                   p.leasePoly(p.lease(*part.Lease, *this, group.FirstLine), part.Area, part.Perimetr),
                   group);
        break;
    case PartValues::SubleasePart:
        // Subleases are reported and nothing of them is written, neither record nor ring.
        Findings.append({group.FirstLine, u"субаренда (SL) не импортируется"_s, QStringLiteral("SL")});
        break;
    }
}

// Looks from the most to the least certain evidence: the code, the full and the short name within
// the territory, then both names anywhere. Returns the key of the entity found or added.
int RightsImport::LocateOrAppendFirm(const QString& kuatu, const QString& code, const QString& name) {
    // Callers may pass a whole parcel number; its first ten characters are the territory code.
    const QString k = kuatu.left(10);
    const QString table = QStringLiteral("Firm");
    int firm = 0;
    if (!trimBlanks(code).isEmpty())
        firm = d->find(table, "ID_Firm", Where().eq("ID_Code", code.left(20)));
    if (!firm && !trimBlanks(k).isEmpty())
        firm = d->findText(table, "ID_Firm", "Name_Who", name, Where().eq("ID_Kuatu", k));
    if (!firm && !trimBlanks(k).isEmpty())
        firm = d->findText(table, "ID_Firm", "Name_Small", name, Where().eq("ID_Kuatu", k));
    if (!firm)
        firm = d->findText(table, "ID_Firm", "Name_Who", name);
    if (!firm)
        firm = d->findText(table, "ID_Firm", "Name_Small", name);
    // What the file gives overwrites the found row, including its territory and code; blank values
    // leave the stored ones.
    Values v;
    v.text("ID_Kuatu", k).text("ID_Code", code).text("Name_Who", name).text("Name_Small", name);
    if (firm) {
        d->update(table, "ID_Firm", firm, v);
        return firm;
    }
    // An entity without a name is entered under its code, so the name columns are not left blank
    // as long as a code is given.
    Values n = d->newFirm(trimBlanks(name).isEmpty() ? code : name);
    n.text("ID_Kuatu", k).text("ID_Code", code);
    return d->insert(table, n);
}

// The same search for a person, without a short name: tax code, then name within the territory,
// then name anywhere. The found row takes the file's non-blank values.
int RightsImport::LocateOrAppendPeople(const QString& kuatu, const QString& taxCode, const QString& family) {
    const QString k = kuatu.left(10);
    const QString table = QStringLiteral("People");
    int people = 0;
    if (!trimBlanks(taxCode).isEmpty())
        people = d->find(table, "ID_People", Where().eq("Taxcode", taxCode));
    if (!people && !trimBlanks(k).isEmpty())
        people = d->findText(table, "ID_People", "Family", family, Where().eq("ID_Kuatu", k));
    if (!people)
        people = d->findText(table, "ID_People", "Family", family);
    Values v;
    v.text("ID_Kuatu", k).text("Taxcode", taxCode).text("Family", family);
    if (people) {
        d->update(table, "ID_People", people, v);
        return people;
    }
    Values n;
    // Without a name the tax code stands in for it. The territory and tax code are added only when
    // they are not blank.
    n.set("Family", trimBlanks(family).isEmpty() ? taxCode : family)
        .set("ID_Country", 804)
        .set("Citizenship", 804)
        .set("ID_TypeDoc", 1)
        .text("ID_Kuatu", k)
        .text("Taxcode", taxCode);
    return d->insert(table, n);
}

} // namespace In4
