#include "documents/registration/RegistrationForm.h"

#include "data/Data1.h"
#include "forms/FormProtocol.h"
#include "platform/dataset/Dataset.h"
#include "platform/dataset/DatasetField.h"
#include "platform/dataset/DatasetFormat.h"
#include "platform/sql/DbConnection.h"
#include "platform/sql/SqlDialect.h"
#include "platform/sql/SqlRun.h"

#include <QSqlQuery>

namespace RegistrationForm {

namespace {
QVariant value(const Dataset& ds, const char* field) {
    return ds.fieldByName(QString::fromLatin1(field)).Value();
}
QVariantList row(const QString& sql, const QVariantList& binds) {
    return SqlRun::firstRow(sql, binds, SqlText::Braced);
}
QString dateText(const QVariant& v) {
    return v.isNull() ? QString() : DatasetFormat::dateToText(v.toDateTime().date());
}
QString nameOf(const char* sql, const QVariant& key) {
    if (key.isNull() || key.toLongLong() <= 0)
        return QString();
    return row(QString::fromLatin1(sql), {key}).value(0).toString();
}
void street(const QVariant& key, RegistrationSave::Boxes& b) {
    if (key.isNull() || key.toLongLong() <= 0)
        return;
    const QVariantList s =
        row(QStringLiteral("Select S.{NameStreet}, T.{Name} From {Street} S Left Join {TypeStreet} T "
                           "On T.{ID_TypeStreet} = S.{ID_TypeStreet} Where S.{ID_Street} = ?"),
            {key});
    b.userStreet = s.value(0).toString();
    b.userStreetKind = s.value(1).toString();
}
// The subject boxes from a person's or a firm's row.
void fillPerson(const QVariant& key, bool withCode, RegistrationSave::Boxes& b) {
    const QVariantList p =
        row(QStringLiteral(
                "Select {Taxcode}, {Family}, {Family2}, {Family3}, {Address}, {ID_Kuatu}, {Num_House}, "
                "{Num_GrpHouse}, {Num_Flat}, {ID_Country}, {Citizenship}, {ID_TypeDoc}, {Pas_Serial}, "
                "{Pas_Number}, {Pas_Take}, {Pas_Date}, {DateBirthes}, {ID_Street} From {People} "
                "Where {ID_People} = ?"),
            {key});
    if (p.isEmpty())
        return;
    if (withCode)
        b.userCode = p.value(0).toString();
    b.userName = p.value(1).toString();
    b.family2 = p.value(2).toString();
    b.family3 = p.value(3).toString();
    b.userAddress = p.value(4).toString();
    b.userIkn = p.value(5).toString();
    b.userHouse = p.value(6).toString();
    b.userBlock = p.value(7).toString();
    b.userFlat = p.value(8).toString();
    b.country1 = nameOf("Select {Name} From {Country} Where {ID_Country} = ?", p.value(9));
    b.country2 = nameOf("Select {Name} From {Country} Where {ID_Country} = ?", p.value(10));
    b.typeDoc = nameOf("Select {Name} From {TypeDoc} Where {ID_TypeDoc} = ?", p.value(11));
    b.docSerial = p.value(12).toString();
    b.docNumber = p.value(13).toString();
    b.docTake = p.value(14).toString();
    b.dateTake = dateText(p.value(15));
    b.birthes = dateText(p.value(16));
    street(p.value(17), b);
}
void fillFirm(const QVariant& key, bool withCode, RegistrationSave::Boxes& b) {
    const QVariantList f =
        row(QStringLiteral("Select {ID_Code}, {Name_Who}, {Name_Towhom}, {Name_Whom}, {Address}, {ID_Kuatu}, "
                           "{Num_House}, {Num_GrpHouse}, {Num_Flat}, {Citizenship}, {ID_TypeDoc}, {Num_Doc}, "
                           "{Date_Reg}, {ID_Street} From {Firm} Where {ID_Firm} = ?"),
            {key});
    if (f.isEmpty())
        return;
    if (withCode)
        b.userCode = f.value(0).toString();
    b.userName = f.value(1).toString();
    b.family2 = f.value(2).toString();
    b.family3 = f.value(3).toString();
    b.userAddress = f.value(4).toString();
    b.userIkn = f.value(5).toString();
    b.userHouse = f.value(6).toString();
    b.userBlock = f.value(7).toString();
    b.userFlat = f.value(8).toString();
    b.country2 = nameOf("Select {Name} From {Country} Where {ID_Country} = ?", f.value(9));
    b.typeDoc = nameOf("Select {Name} From {TypeDoc} Where {ID_TypeDoc} = ?", f.value(10));
    b.docSerial = f.value(11).toString();
    b.dateTake = dateText(f.value(12));
    street(f.value(13), b);
}
void clearSubject(bool withCode, RegistrationSave::Boxes& b) {
    const QString code = b.userCode;
    RegistrationSave::Boxes empty;
    b.userName = empty.userName;
    b.family2 = b.family3 = b.userAddress = b.userIkn = b.userStreetKind = b.userStreet = QString();
    b.userHouse = b.userBlock = b.userFlat = b.country1 = b.country2 = b.typeDoc = QString();
    b.docSerial = b.docNumber = b.docTake = b.dateTake = b.birthes = QString();
    b.userCode = withCode ? QString() : code;
}
void takeSubject(const QVariant& key, bool firms, bool withCode, RegistrationSave::Boxes& b) {
    Dataset& holder = *DM1->TbUser;
    if (!Forms::editing(holder))
        holder.edit();
    holder.fieldByName(firms ? QStringLiteral("ID_Firm") : QStringLiteral("ID_People")).setValue(key);
    clearSubject(withCode, b);
    if (firms)
        fillFirm(key, withCode, b);
    else
        fillPerson(key, withCode, b);
}
} // namespace

void ShowDecision(const QVariant& decision, RegistrationSave::Boxes& b) {
    const QString ikn = DM1->QbObject->fieldByName(QStringLiteral("IKN")).AsString();
    b.decName.clear();
    b.decIkn = ikn.left(10);
    b.decNumber = b.decBlank = b.decDate = b.decType = b.decFirm = b.decPeople = QString();
    if (decision.isNull() || decision.toLongLong() <= 0)
        return;
    const QVariantList d =
        row(QStringLiteral("Select {Name}, {ID_Kuatu}, {Dec_Date}, {Dec_Num}, {Blank_Num}, "
                           "{ID_Firm}, {ID_People}, {ID_Typeorgan} From {Decision} "
                           "Where {ID_Decision} = ?"),
            {decision});
    if (d.isEmpty())
        return;
    b.decName = d.value(0).toString();
    b.decIkn = d.value(1).toString();
    b.decDate = dateText(d.value(2));
    b.decNumber = d.value(3).toString();
    b.decBlank = d.value(4).toString();
    b.decFirm = nameOf("Select {Name_Who} From {Firm} Where {ID_Firm} = ?", d.value(5));
    b.decPeople = nameOf("Select {Family} From {People} Where {ID_People} = ?", d.value(6));
    b.decType = nameOf("Select {Name} From {TypeDec} Where {ID_TypeDec} = ?", d.value(7));
}

void ShowSubject(bool withCode, RegistrationSave::Boxes& b) {
    clearSubject(withCode, b);
    if (!RegistrationSave::OwnerKindFound())
        return;
    const Dataset& holder = *DM1->TbUser;
    if (RegistrationSave::SubjectIsFirm())
        fillFirm(value(holder, "ID_Firm"), withCode, b);
    else
        fillPerson(value(holder, "ID_People"), withCode, b);
}

bool IsPersonKind() {
    return !RegistrationSave::SubjectIsFirm();
}

QString ComposeAddress(const QString& territory, const QString& streetKindShort, const QString& street,
                       const QString& house, const QString& block, const QString& flat) {
    QString address = territory;
    if (!street.isEmpty()) {
        if (!address.isEmpty())
            address += QLatin1Char(',');
        if (!streetKindShort.isEmpty())
            address += QLatin1Char(' ') + streetKindShort;
        address = (address + QLatin1Char(' ') + street).trimmed();
    }
    for (const QString& part : {house, block, flat}) {
        if (part.isEmpty())
            continue;
        if (!address.isEmpty())
            address += QLatin1Char(',');
        address = (address + QLatin1Char(' ') + part).trimmed();
    }
    return address;
}

std::pair<QString, QString> StreetNames(const QVariant& key) {
    RegistrationSave::Boxes b;
    street(key, b);
    return {b.userStreetKind, b.userStreet};
}

QString StreetKindShort(const QString& kindName) {
    if (kindName.isEmpty())
        return QString();
    return row(QStringLiteral("Select {NameSmall} From {TypeStreet} Where {Name} = ?"), {kindName})
        .value(0)
        .toString();
}

namespace {
QStringList kindLines(const QString& sql, const QVariantList& binds) {
    QStringList lines;
    QSqlQuery q = SqlRun::exec(sql, binds, SqlText::Braced);
    while (q.next())
        lines << q.value(0).toString() + QLatin1Char(' ') + q.value(1).toString();
    return lines;
}
int lineNumber(const QString& line) {
    return line.left(2).trimmed().toInt();
}
QString kindLine(const char* table, const char* key, const QVariant& id) {
    if (id.isNull() || id.toLongLong() <= 0)
        return QString();
    const QVariantList r = row(QStringLiteral("Select {%2}, {Name} From {%1} Where {%2} = ?")
                                   .arg(QString::fromLatin1(table), QString::fromLatin1(key)),
                               {id});
    return r.isEmpty() ? QString() : r.value(0).toString() + QLatin1Char(' ') + r.value(1).toString();
}
} // namespace

CardKinds ShowRegCard(Dataset& card) {
    CardKinds k;
    const int legal = value(card, "ID_TypeLegal").toInt();
    k.showAct = legal > 0 && legal != 22;
    k.showLease = legal == 22;
    if (legal > 0) {
        k.rights =
            kindLines(QStringLiteral("Select R.{ID_TypeRight}, R.{Name} From {TypeAkt} A, {TypeRight} R "
                                     "Where A.{ID_TypeLegal} = ? And R.{ID_TypeRight} = A.{ID_TypeRight} "
                                     "Group by R.{ID_TypeRight}, R.{Name} Order by R.{ID_TypeRight}"),
                      {legal});
        if (k.rights.size() == 1)
            TakeKindLine(card, "ID_TypeRight", k.rights.first() + QStringLiteral("    "));
        const int right = value(card, "ID_TypeRight").toInt();
        if (right > 0) {
            k.users =
                kindLines(QStringLiteral("Select U.{ID_TypeUser}, U.{Name} From {TypeAkt} A, {TypeUser} U "
                                         "Where A.{ID_TypeLegal} = ? And A.{ID_TypeRight} = ? And "
                                         "U.{ID_TypeUser} = A.{ID_TypeUser} Group by U.{ID_TypeUser}, "
                                         "U.{Name} Order by U.{ID_TypeUser}"),
                          {legal, right});
            if (k.users.size() == 1)
                TakeKindLine(card, "ID_TypeUser", k.users.first() + QStringLiteral("    "));
        }
    }
    k.right = kindLine("TypeRight", "ID_TypeRight", value(card, "ID_TypeRight"));
    k.user = kindLine("TypeUser", "ID_TypeUser", value(card, "ID_TypeUser"));
    return k;
}

void TakeKindLine(Dataset& card, const char* column, const QString& line) {
    if (line.size() <= 3)
        return;
    if (!Forms::editing(card))
        card.edit();
    card.fieldByName(QString::fromLatin1(column)).setValue(lineNumber(line));
}

QList<SearchLine> SearchDecisions(const QString& code, const QString& number) {
    QList<SearchLine> lines;
    if (number.isEmpty())
        return lines;
    const SqlDialect& d = DbConnection::current().dialect();
    QVariantList binds{code};
    binds << d.prefixValues(number);
    QSqlQuery q = SqlRun::exec(QStringLiteral("Select {Dec_Num}, {Dec_Date}, {ID_Decision} From {Decision} "
                                              "Where {ID_Kuatu} = ? And %1 Order by {Dec_Num}, {ID_Decision}")
                                       .arg(d.prefixCondition(QStringLiteral("{Dec_Num}"))) +
                                   QStringLiteral(" Limit %1").arg(kSearchLines),
                               binds, SqlText::Braced);
    while (q.next())
        lines << SearchLine{q.value(0).toString() + QLatin1Char(' ') + dateText(q.value(1)), q.value(2)};
    return lines;
}

QList<SearchLine> SearchNames(const QString& name, bool firms) {
    QList<SearchLine> lines;
    if (name.isEmpty())
        return lines;
    const SqlDialect& d = DbConnection::current().dialect();
    const QString column = firms ? QStringLiteral("{Name_Who}") : QStringLiteral("{Family}");
    const QString sql =
        QStringLiteral("Select %1, %2 From %3 Where %4 Order by %1, %2 Limit %5")
            .arg(column, firms ? QStringLiteral("{ID_Firm}") : QStringLiteral("{ID_People}"),
                 firms ? QStringLiteral("{Firm}") : QStringLiteral("{People}"), d.prefixCondition(column))
            .arg(kSearchLines);
    QSqlQuery q = SqlRun::exec(sql, d.prefixValues(name), SqlText::Braced);
    while (q.next())
        lines << SearchLine{q.value(0).toString(), q.value(1)};
    return lines;
}

bool TakeName(const QString& name, bool firms, RegistrationSave::Boxes& b) {
    b.userName = name;
    if (name.size() <= 3)
        return false;
    const QVariantList r =
        firms
            ? row(QStringLiteral("Select {ID_Firm} From {Firm} Where {Name_Who} = ? Order by {ID_Firm}"),
                  {name})
            : row(QStringLiteral("Select {ID_People} From {People} Where {Family} = ? Order by {ID_People}"),
                  {name});
    if (r.isEmpty())
        return false;
    takeSubject(r.value(0), firms, true, b);
    return true;
}

bool TakeCode(const QString& code, bool firms, RegistrationSave::Boxes& b) {
    if (code.size() != 10 || !b.userName.isEmpty())
        return false;
    const QVariantList r =
        firms
            ? row(QStringLiteral("Select {ID_Firm} From {Firm} Where {ID_Code} = ? Order by {ID_Firm}"),
                  {code})
            : row(QStringLiteral("Select {ID_People} From {People} Where {Taxcode} = ? Order by {ID_People}"),
                  {code});
    if (r.isEmpty())
        return false;
    b.userCode = code;
    takeSubject(r.value(0), firms, false, b);
    return true;
}

} // namespace RegistrationForm
