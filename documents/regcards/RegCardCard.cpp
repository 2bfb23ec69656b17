/*
 * Works out what a registration card's editor shows and turns typed text back into keys.
 * ShowCardLookups narrows the choices step by step, from the kind of title document to the form of
 * ownership to the kind of holder, and then takes the names from ShowNames. The state acts come
 * from the parcel on the current row of the DM1 link set, so that set has to stand on the card's
 * links beforehand. Once the card is posted, AfterSave brings the open lists up to date.
 */
#include "documents/regcards/RegCardCard.h"

#include "common/VlmFunctions.h"
#include "data/Data1.h"
#include "documents/RegisterBase.h"
#include "forms/FormProtocol.h"
#include "platform/VlmError.h"
#include "platform/dataset/Dataset.h"
#include "platform/dataset/DatasetField.h"
#include "platform/sql/DbConnection.h"
#include "platform/sql/SqlDialect.h"
#include "platform/sql/SqlRun.h"

#include <QSqlQuery>
#include <QSqlRecord>

namespace RegCardCard {

namespace {
// Two or more columns give "key name" from the first two, and a single column gives its bare text.
// A query whose lines go to LineKey must therefore select the key first.
QStringList lines(const QString& sql, const QVariantList& binds) {
    QStringList r;
    QSqlQuery q = SqlRun::exec(sql, binds);
    while (q.next())
        r << (q.record().count() > 1 ? q.value(0).toString() + QLatin1Char(' ') + q.value(1).toString()
                                     : q.value(0).toString());
    return r;
}
int indexOfKey(const QStringList& list, int key) {
    for (int i = 0; i < list.size(); ++i)
        if (LineKey(list[i]) == key)
            return i;
    return -1;
}
int integer(const Dataset& ds, const char* field) {
    return ds.fieldByName(QString::fromLatin1(field)).AsInteger();
}
// A null, zero or negative key gives an empty name without a query. The table and column names are
// spliced into the statement, so pass only literals here; the value itself is bound.
QString nameOf(const char* table, const char* key, const char* name, const QVariant& value) {
    if (value.isNull() || value.toInt() <= 0)
        return QString();
    const QVariantList r = SqlRun::firstRow(
        DbConnection::current(),
        QStringLiteral("Select %1 From %2 Where %3 = ?")
            .arg(QString::fromLatin1(name), QString::fromLatin1(table), QString::fromLatin1(key)),
        {value});
    return r.isEmpty() ? QString() : r.first().toString();
}
} // namespace

int LineKey(const QString& line) {
    try {
        // Two characters hold the whole key only while keys stay below 100: "12 Name" gives 12.
        return VlmFunctions::StrToIntLenient(line.left(2));
    } catch (const VlmError&) {
        return 0;
    }
}

Lookups ShowCardLookups(Dataset& card) {
    Lookups l;
    l.territory = Documents::TerritoryOf(card.fieldByName(QStringLiteral("IKN")).AsString());
    const int legal = integer(card, "ID_TypeLegal");
    // Kind 22 switches to the lease fields and other positive kinds to the acts. With no kind set,
    // both stay hidden.
    l.showActs = legal >= 1 && legal != 22;
    l.showLease = legal == 22;
    const bool editing = Forms::editing(card);
    if (legal > 0) {
        l.rights = lines(QStringLiteral("Select R.ID_TypeRight, R.Name From TypeAkt A, TypeRight R Where "
                                        "A.ID_TypeLegal = ? And R.ID_TypeRight = A.ID_TypeRight Group by "
                                        "R.ID_TypeRight, R.Name Order By R.ID_TypeRight"),
                         {legal});
        // A sole choice is written before ID_TypeRight is read below, so the list of holders is
        // already built for it in the same call. Outside editing the card is left untouched.
        if (l.rights.size() == 1 && editing)
            card.fieldByName(QStringLiteral("ID_TypeRight")).setAsInteger(LineKey(l.rights.first()));
        const int right = integer(card, "ID_TypeRight");
        if (right > 0) {
            l.users =
                lines(QStringLiteral("Select U.ID_TypeUser, U.Name From TypeAkt A, TypeUser U Where "
                                     "A.ID_TypeLegal = ? And A.ID_TypeRight = ? And U.ID_TypeUser = "
                                     "A.ID_TypeUser Group by U.ID_TypeUser, U.Name Order By U.ID_TypeUser"),
                      {legal, right});
            if (l.users.size() == 1 && editing)
                card.fieldByName(QStringLiteral("ID_TypeUser")).setAsInteger(LineKey(l.users.first()));
        }
    }
    // Read again from the card, because the steps above may have just filled these fields in.
    l.right = indexOfKey(l.rights, integer(card, "ID_TypeRight"));
    l.user = indexOfKey(l.users, integer(card, "ID_TypeUser"));

    const Names names = ShowNames(card);
    l.regFirm = names.regFirm;
    l.regPeople = names.regPeople;
    l.performers = names.performers;
    l.performer = names.performer;

    Dataset* links = DM1->TbRegCardLnk;
    const int parcel = Forms::hasRows(*links) ? integer(*links, "ID_Object") : 0;
    if (parcel >= 1)
        l.acts =
            lines(QStringLiteral("Select G.Blank_Num From GosAkt G, GosaktLnk L Where L.ID_Object = ? And "
                                 "G.ID_Gosakt = L.ID_Gosakt Order By G.Blank_Num"),
                  {parcel});
    // The act is matched by its blank number, as the list holds no keys. An act that does not
    // belong to the current parcel gives -1.
    const QString act =
        nameOf("GosAkt", "ID_Gosakt", "Blank_Num", card.fieldByName(QStringLiteral("ID_Gosakt")).Value());
    l.act = act.isEmpty() ? -1 : l.acts.indexOf(act);
    return l;
}

Names ShowNames(const Dataset& card) {
    Names n;
    n.regFirm = nameOf("Firm", "ID_Firm", "Name_Who", card.fieldByName(QStringLiteral("ID_Firm")).Value());
    // The registrar is looked up only when the registration body was found.
    if (!n.regFirm.isEmpty())
        n.regPeople =
            nameOf("People", "ID_People", "Family", card.fieldByName(QStringLiteral("ID_People")).Value());
    n.performers =
        lines(QStringLiteral("Select Name_Who From Firm Where ID_TypeFirm = 7 Order By Name_Who"), {});
    n.performer = n.performers.indexOf(
        nameOf("Firm", "ID_Firm", "Name_Who", card.fieldByName(QStringLiteral("ID_Performer")).Value()));
    return n;
}

QVariant ActForText(const QString& text) {
    const QString t = text.trimmed();
    if (t.size() < 7)
        return QVariant();
    QString normal = t;
    try {
        // A step of 0 asks for the normal form without advancing the number. Text that cannot be
        // read as a number is searched as typed.
        normal = VlmFunctions::IncRegistryNumber(t, 0);
    } catch (const VlmError&) {
    }
    // The normal form is tried first and the typed text second. If several acts match, the lowest
    // key wins.
    for (const QString& form : {normal, t}) {
        const QVariantList r = SqlRun::firstRow(
            QStringLiteral("Select ID_Gosakt From GosAkt Where ") +
                DbConnection::current().dialect().likeCondition(QStringLiteral("Blank_Num")) +
                QStringLiteral(" Order By ID_Gosakt"),
            {SqlDialect::likePattern(form, SqlDialect::Match::Exact)});
        if (!r.isEmpty())
            return r.first();
    }
    return 0;
}

std::pair<int, QString> PerformerForText(const QString& text) {
    const QString t = text.trimmed();
    if (t.size() <= 3)
        return {0, QString()};
    const QVariantList r =
        SqlRun::firstRow(QStringLiteral("Select ID_Firm, Name_Who From Firm Where ") +
                             DbConnection::current().dialect().likeCondition(QStringLiteral("Name_Who")) +
                             QStringLiteral(" Order By ID_Firm"),
                         {SqlDialect::likePattern(t, SqlDialect::Match::Exact)});
    if (r.isEmpty())
        return {0, QString()};
    return {r.value(0).toInt(), r.value(1).toString()};
}

void AfterSave(Dataset&) {
    Documents::Reread(*DM1->QbRegCard, QStringLiteral("ID_RegCard"));
    // Closing and opening runs the query afresh; a set that was closed stays closed.
    if (DM1->QiRegCard->isActive()) {
        DM1->QiRegCard->close();
        DM1->QiRegCard->open();
    }
}

} // namespace RegCardCard
