/*
 * Selects parcels by one of sixteen subjects and exports the result as a tab-separated table.
 * Build turns a subject number and the typed value into SQL with bound values, driven by the
 * kDefinitions table; Run executes it and reads the columns by position into rows. Export takes
 * such rows, moves the register's live parcel and holder queries to each one, and writes a line
 * that exportColumns gathers with its own lookups. The subject number is the index shared by
 * Subjects(), kDefinitions and the branches in Run, so the three have to stay in step.
 */
#include "register/finding/SelectObjectLogic.h"

#include "common/GreedGauges.h"
#include "common/VlmFunctions.h"
#include "data/Data1.h"
#include "data/Data2.h"
#include "platform/QuotedText.h"
#include "platform/VlmError.h"
#include "platform/dataset/Dataset.h"
#include "platform/dataset/DatasetFormat.h"
#include "platform/sql/DbConnection.h"
#include "platform/sql/SqlDialect.h"
#include "platform/sql/SqlRun.h"
#include "platform/system/CodePage.h"

#include <QFile>
#include <QSqlQuery>
#include <QSqlRecord>

using namespace Qt::StringLiterals;

namespace SelectObject {
namespace {

// Decides how Build matches the value: Key and Area by equality, Prefix and PrefixTrimmed by the
// beginning, Contains anywhere in the text, Date by a whole day. Prefix keeps the blanks typed
// around the value, PrefixTrimmed and Contains drop them.
enum class Kind { Key, Prefix, PrefixTrimmed, Contains, Area, Date };

// One row of the table Build works from, with SQL fragments joined as plain text. extra begins
// with its own comma because it follows O.Area directly; when it names ID_User, that column must
// come first and the shown text second, as Run reads them at positions 5 and 6.
struct Definition {
    const char* extra; // further select columns
    const char* from;
    const char* joins; // conditions before the subject's own
    const char* column;
    Kind kind;
    const char* order; // empty: none
};

// Ties keep the key order, so both back ends list alike.
const Definition kDefinitions[16] = {
    {"", "Object O", "", "O.ID_Object", Kind::Key, ""},
    {"", "Object O", "", "O.IKN", Kind::Prefix, "O.IKN"},
    {"", "Object O", "", "O.Address", Kind::Prefix, "O.Address"},
    {"", "Object O", "", "O.Name", Kind::Prefix, "O.Name"},
    {"", "Object O", "", "O.Area", Kind::Area, "O.Area"},
    {", U.ID_User, P.Family", "Object O, UserRec U, People P",
     "(O.ID_Object = U.ID_Object) And (U.ID_TypeOwner < 4) And (P.ID_People = U.ID_People)", "P.Family",
     Kind::Contains, "P.Family"},
    {", U.ID_User, P.Taxcode", "Object O, UserRec U, People P",
     "(O.ID_Object = U.ID_Object) And (U.ID_TypeOwner < 4) And (P.ID_People = U.ID_People)", "P.Taxcode",
     Kind::PrefixTrimmed, "P.Taxcode"},
    {", U.ID_User, F.Name_Who", "Object O, UserRec U, Firm F",
     "(O.ID_Object = U.ID_Object) And (U.ID_TypeOwner > 3) And (F.ID_Firm = U.ID_Firm)", "F.Name_Who",
     Kind::Contains, "F.Name_Who"},
    {", U.ID_User, F.ID_Code", "Object O, UserRec U, Firm F",
     "(O.ID_Object = U.ID_Object) And (U.ID_TypeOwner > 3) And (F.ID_Firm = U.ID_Firm)", "F.ID_Code",
     Kind::PrefixTrimmed, "F.ID_Code"},
    {", R.ID_User, U.Name", "Object O, UserRec R, Uses U",
     "(O.ID_Object = R.ID_Object) And (R.ID_Uses = U.ID_Uses)", "U.Name", Kind::Contains, "U.Name"},
    {", R.ID_User, D.Name", "Object O, UserRec R, Decision D",
     "(O.ID_Object = R.ID_Object) And (R.ID_Decision = D.ID_Decision)", "D.Name", Kind::PrefixTrimmed,
     "D.Name"},
    {", R.ID_User, D.Dec_Date", "Object O, UserRec R, Decision D",
     "(O.ID_Object = R.ID_Object) And (R.ID_Decision = D.ID_Decision)", "D.Dec_Date", Kind::Date,
     "D.Dec_Date"},
    {", R.ID_User, D.Dec_Num", "Object O, UserRec R, Decision D",
     "(O.ID_Object = R.ID_Object) And (R.ID_Decision = D.ID_Decision)", "D.Dec_Num", Kind::PrefixTrimmed,
     "D.Dec_Num"},
    {", G.BLANK_NUM", "Object O, GosaktLnk L, Gosakt G",
     "(O.ID_Object = L.ID_Object) And (L.ID_Gosakt = G.ID_Gosakt)", "G.BLANK_NUM", Kind::Contains,
     "G.BLANK_NUM"},
    {", R.C_Number", "Object O, RegCardLnk L, RegCard R",
     "(O.ID_Object = L.ID_Object) And (L.ID_RegCard = R.ID_RegCard)", "R.C_Number", Kind::Contains,
     "R.C_Number"},
    {", R.ID_User, U.Name", "Object O, UserRec R, Uses U, UsesLnk L, TypeUses T",
     "(O.ID_Object = R.ID_Object) And (R.ID_Uses = U.ID_Uses) And (U.ID_Uses = L.ID_Uses) And "
     "(L.ID_TypeUses = T.ID_TypeUses)",
     "T.Name", Kind::Contains, "T.Name"},
};

} // namespace

// Entry n describes the same subject as kDefinitions[n], so an entry added or moved here needs the
// same change there, along with the bound of 16 in HasUser and Build and the 13 in Run.
const QList<Subject>& Subjects() {
    static const QList<Subject> list{
        {u"код записи"_s, {}, false},
        {u"кадастровый номер"_s, u"Select IKN From Object Group by IKN"_s, true},
        {u"адрес земельного участка"_s, u"Select Address From Object Group by Address"_s, false},
        {u"наименование объекта"_s, u"Select Name From Object Order by Name"_s, false},
        {u"площадь земельного участка"_s, {}, false},
        {u"ФИО субъекта права"_s, {}, true},
        {u"индивидуальный номер"_s, {}, true},
        {u"наименование юридического лица"_s, {}, true},
        {u"код юридического лица"_s, {}, true},
        {u"функциональное назначение"_s, u"Select Name From Uses Order by Name"_s, true},
        {u"наименование документа"_s, {}, true},
        {u"дата документа "_s, {}, true},
        {u"номер документа"_s, {}, true},
        {u"номер государственного акта"_s, {}, false},
        {u"номер регистрационной карточки"_s, {}, false},
        {u"целевое использование земель"_s, u"Select Name From TypeUses Order by Number"_s, true},
    };
    return list;
}

// Found from the select columns themselves: subjects 5 to 12 and 15 carry ID_User, the others do
// not. A number out of range answers false, where Build throws.
bool HasUser(int subject) {
    return subject >= 0 && subject < 16 &&
           QString::fromLatin1(kDefinitions[subject].extra).contains(QLatin1String("ID_User"));
}

SqlCommand Build(int subject, const QString& value) {
    if (subject < 0 || subject >= 16)
        throw VlmError(u"Неизвестный предмет отбора"_s);
    const Definition& d = kDefinitions[subject];
    DbConnection& c = DbConnection::current();
    SqlCommand st;
    QString where = QString::fromLatin1(d.joins);
    QString condition;
    const QString column = QString::fromLatin1(d.column);
    switch (d.kind) {
    case Kind::Key: {
        const QString t = value.trimmed();
        bool ok = false;
        const qlonglong key = t.toLongLong(&ok);
        if (!ok)
            throw VlmError(QStringLiteral("%1 не является целым числом").arg(quotedText(t)));
        condition = column + QStringLiteral(" = ?");
        st.binds << key;
        break;
    }
    case Kind::Prefix:
    case Kind::PrefixTrimmed:
        condition = c.dialect().prefixCondition(column);
        st.binds << c.dialect().prefixValues(d.kind == Kind::Prefix ? value : value.trimmed());
        break;
    case Kind::Contains:
        condition = c.dialect().likeCondition(column);
        st.binds << SqlDialect::likePattern(value.trimmed(), SqlDialect::Match::Contains);
        break;
    case Kind::Area: {
        long double area = 0;
        // Unlike the key, an unreadable area is no error: it becomes 0 and the select then looks
        // for parcels with an area of 0.
        try {
            area = VlmFunctions::StrToFloatLenient(value, 0);
        } catch (const VlmError&) {
            area = 0;
        }
        condition = column + QStringLiteral(" = ?");
        st.binds << double(area);
        break;
    }
    case Kind::Date: {
        const QString t = value.trimmed();
        bool ok = false;
        const QDateTime at = DatasetFormat::textToDateTime(t, &ok);
        if (!ok || !at.isValid())
            throw VlmError(QStringLiteral("%1 не является датой").arg(quotedText(t)));
        // The decision's day, whatever its time.
        condition = column + QStringLiteral(" >= ? And ") + column + QStringLiteral(" < ?");
        // A half-open range: a typed 5 March binds 5 March and 6 March, so a decision stamped
        // 23:59 on the 5th is found and one at midnight of the 6th is not.
        st.binds << c.dialect().dateValue(at.date()) << c.dialect().dateValue(at.date().addDays(1));
        break;
    }
    }
    where = where.isEmpty() ? condition : where + QStringLiteral(" And (") + condition + QLatin1Char(')');
    st.sql = QStringLiteral("Select O.ID_Object, O.IKN, O.Address, O.Name, O.Area") +
             QString::fromLatin1(d.extra) + QStringLiteral(" From ") + QString::fromLatin1(d.from) +
             QStringLiteral(" WHERE ") + where;
    if (*d.order)
        st.sql +=
            QStringLiteral(" ORDER BY ") + QString::fromLatin1(d.order) + QStringLiteral(", O.ID_Object");
    // This continues the ORDER BY list, so a definition with ID_User must also have an order; the
    // ones in the table do. Subject 5 ends in ORDER BY P.Family, O.ID_Object, U.ID_User, and
    // subject 9 in U.Name, O.ID_Object, R.ID_User, which fixes the order of a parcel's several
    // holders.
    if (HasUser(subject))
        st.sql += QString::fromLatin1(d.extra).contains(QLatin1String("U.ID_User"))
                      ? QStringLiteral(", U.ID_User")
                      : QStringLiteral(", R.ID_User");
    return st;
}

QList<Row> Run(int subject, const QString& value) {
    const SqlCommand st = Build(subject, value);
    const bool withUser = HasUser(subject);
    QSqlQuery q = SqlRun::exec(st.sql, st.binds);
    QList<Row> rows;
    while (q.next()) {
        Row r;
        r.Object = q.value(0).toInt();
        r.IKN = q.value(1).toString();
        r.Address = q.value(2).toString();
        r.Name = q.value(3).toString();
        r.Area = q.value(4);
        // Subject 15 has a holder and is caught here, so the branch for 13 and up serves 13 and 14
        // alone: their text stands at position 5 with no ID_User before it. Subjects 0 to 4 select
        // no extra column and set neither User nor Text.
        if (withUser) {
            r.User = q.value(5).toInt();
            r.Text = q.value(6).toString();
        } else if (subject >= 13) {
            r.Text = q.value(5).toString();
        }
        rows << r;
    }
    return rows;
}

namespace {
QString text(const QVariant& v) {
    return v.isNull() ? QString() : v.toString();
}

// Numbers as the grids show them: two decimals, ",".
QString shownNumber(const QVariant& v) {
    if (v.isNull())
        return {};
    return QString::number(v.toDouble(), 'f', 2).replace(QLatin1Char('.'), QLatin1Char(','));
}

QString shownDate(const QVariant& v) {
    const QDateTime d = SqlDialect::dateFromDb(v);
    return d.isValid() ? d.toString(QStringLiteral("dd.MM.yyyy")) : QString();
}

// 0 stands for no row, whether the dataset is absent, closed or empty; Export tests for it before
// it locates anything back.
int keyOf(Dataset* ds, const char* field) {
    if (!ds || !ds->isActive() || ds->isEmpty())
        return 0;
    return ds->fieldByName(QString::fromLatin1(field)).AsInteger();
}

// The fourteen columns for a parcel and a holder (0: none).
QStringList exportColumns(int parcel, int holder) {
    // The cells start empty and are filled as the lookups find rows, so the result has fourteen
    // cells on every way out and the line stays aligned with ExportHeader.
    QStringList col(14);
    const QVariantList obj = SqlRun::firstRow(
        QStringLiteral("Select Address, Area, Area_BTI From Object Where ID_Object = ?"), {parcel});
    col[0] = text(obj.value(0));
    col[4] = shownNumber(obj.value(1));
    col[5] = shownNumber(obj.value(2));
    if (!holder)
        return col;
    const QVariantList h =
        SqlRun::firstRow(QStringLiteral("Select ID_TypeOwner, ID_People, ID_Firm, Part, ID_Decision, "
                                        "ID_Uses From UserRec Where ID_User = ?"),
                         {holder});
    if (h.isEmpty())
        return col;
    const QVariantList owner = SqlRun::firstRow(
        QStringLiteral("Select ID_TypeUser From TypeOwner Where ID_TypeOwner = ?"), {h.value(0)});
    if (!owner.isEmpty()) {
        // The owner type's ID_TypeUser, read as a boolean, tells whether the name comes from Firm
        // or from People; both selects return name, then address, so the cells below fit either.
        const QVariantList who =
            owner.value(0).toBool()
                ? SqlRun::firstRow(QStringLiteral("Select Name_Who, Address From Firm Where ID_Firm = ?"),
                                   {h.value(2)})
                : SqlRun::firstRow(QStringLiteral("Select Family, Address From People Where ID_People = ?"),
                                   {h.value(1)});
        col[1] = text(who.value(0));
        col[2] = text(who.value(1));
    }
    col[3] = text(h.value(3));
    // The holder's latest state act and its legal form.
    const QVariantList act = SqlRun::firstRow(
        QStringLiteral("Select G.Blank_Num, T.Name From GosAkt G Inner Join GosaktLnk L On "
                       "L.ID_Gosakt = G.ID_Gosakt Left Join TypeLegal T On T.ID_TypeLegal = G.ID_TypeLegal "
                       "Where L.ID_Object = ? And L.ID_User = ? Order By G.ID_Gosakt Desc Limit 1"),
        {parcel, holder});
    if (!act.isEmpty()) {
        const QString legal = text(act.value(1));
        // Reduced to two words: a name containing "власност" gives "власність", other names give
        // "користування". An act without a legal form comes through the left join as null and
        // leaves the cell empty.
        if (!act.value(1).isNull())
            col[6] = legal.contains(u"власност"_s) ? u"власність"_s : u"користування"_s;
        col[10] = text(act.value(0));
        col[11] = legal;
    }
    const QVariantList dec = SqlRun::firstRow(
        QStringLiteral("Select Dec_Date, Dec_Num, Name From Decision Where ID_Decision = ?"), {h.value(4)});
    if (!dec.isEmpty()) {
        col[7] = shownDate(dec.value(0));
        col[8] = text(dec.value(1));
        col[9] = text(dec.value(2));
    }
    const QVariantList use =
        SqlRun::firstRow(QStringLiteral("Select Name From Uses Where ID_Uses = ?"), {h.value(5)});
    if (!use.isEmpty()) {
        col[12] = text(use.value(0));
        // A purpose can have several types of use, which share one cell: numbers 01 and 02 named A
        // and B give "01 A, 02 B".
        QSqlQuery q = SqlRun::exec(
            QStringLiteral("Select T.Number, T.Name From UsesLnk L Left Join TypeUses T On "
                           "T.ID_TypeUses = L.ID_TypeUses Where L.ID_Uses = ? Order By L.ID_TypeUses"),
            {h.value(5)});
        QStringList names;
        while (q.next())
            names << text(q.value(0)) + QLatin1Char(' ') + text(q.value(1));
        col[13] = names.join(QStringLiteral(", "));
    }
    return col;
}

} // namespace

QString ExportHeader() {
    return QStringLiteral("Address\tUser Name\tUser Address\tCut\tArea\tArea BTI\tPravo\tDec Date\tDec "
                          "Number\tDec Name\tGosakt Num\tGosakt Name\tName Uses\tUses 6Zem");
}

// Returns the number of rows written, which can be less than rows.size(): rows the live queries do
// not show are left out, and a stop ends the walk early. The walk moves the cursors of both
// queries, so their keys are kept beforehand and located again at the end.
int Export(const QString& fileName, const QList<Row>& rows, GreedGauges& gauges) {
    Dataset* parcels = TDM1::instance().QbObject;
    Dataset* holders = TDM1::instance().TbUser;
    QFile file(fileName.trimmed());
    // Opened before the gauge is shown or a cursor moved, so a failure here can throw with nothing
    // to put back. Truncate empties an existing file at once.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        throw VlmError(u"Невозможно создать файл "_s + fileName.trimmed() + QStringLiteral(": ") +
                       file.errorString());
    const int parcel = keyOf(parcels, "ID_Object");
    const int holder = keyOf(holders, "ID_User");
    gauges.Show();
    gauges.SetMax(int(rows.size()));
    gauges.SetProgress(0);
    auto write = [&file](const QString& line) {
        const QByteArray bytes =
            CodePage::fromUnicode(line, CodePage::Page::Cp1251) + QByteArrayLiteral("\r\n");
        if (file.write(bytes) != bytes.size())
            throw VlmError(u"Ошибка записи в файл "_s + file.fileName() + QStringLiteral(": ") +
                           file.errorString());
    };
    // Runs on both ways out, after the loop and on an exception. The parcel is located before the
    // holder, and a key of 0 means there was no row to return to.
    auto putBack = [&] {
        file.close();
        if (parcel > 0 && parcels->isActive())
            parcels->locate(QStringLiteral("ID_Object"), parcel);
        if (holder > 0 && holders->isActive())
            holders->locate(QStringLiteral("ID_User"), holder);
        gauges.Close();
    };
    int written = 0;
    try {
        write(ExportHeader());
        for (const Row& r : rows) {
            bool shown = parcels->isActive() && parcels->locate(QStringLiteral("ID_Object"), r.Object);
            int user = 0;
            if (shown && r.User) {
                shown = holders->isActive() && holders->locate(QStringLiteral("ID_User"), r.User);
                user = r.User;
            } else if (shown && holders->isActive() && !holders->isEmpty()) {
                // The selected row names no holder, so the first one the holder query shows is
                // taken; with no holders at all user stays 0 and only the address and areas are
                // filled.
                holders->first();
                user = keyOf(holders, "ID_User");
            }
            if (shown) {
                write(exportColumns(r.Object, user).join(QLatin1Char('\t')));
                ++written;
            }
            // Skipped rows advance the gauge too, or it would not reach the maximum of
            // rows.size(). The stop is looked at after the row, so the lines written so far stay.
            gauges.Step(1);
            if (gauges.Stopped())
                break;
        }
    } catch (...) {
        putBack();
        throw;
    }
    putBack();
    return written;
}

QString CountText(int rows) {
    return u"Найдено записей: "_s + QString::number(rows);
}

} // namespace SelectObject
