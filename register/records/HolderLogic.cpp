/*
 * Works on the holder record and its links through datasets, with no windows but the prompts.
 * OwnershipForm is the base: SubjectKey and ShowHolderInfo both use it to decide between person
 * and legal entity. The Take functions copy the current row of a picker's dataset into the holder
 * and leave it unposted until Save. Links, in contrast, are posted at once. OpenPairs and
 * ClosePairs belong together: the first fills the parcel and holder list, the second takes the
 * current pair and closes the query.
 */
#include "register/records/HolderLogic.h"

#include "data/Data1.h"
#include "data/Data2.h"
#include "platform/VlmError.h"
#include "platform/dataset/Dataset.h"
#include "platform/dataset/DatasetField.h"
#include "platform/dialogs/Prompt.h"
#include "platform/sql/DbConnection.h"
#include "platform/sql/SqlDialect.h"
#include "register/records/DecisionLogic.h"

namespace Holders {

namespace {
QVariant value(const Dataset& ds, const char* field) {
    return ds.fieldByName(QString::fromLatin1(field)).Value();
}
int number(const Dataset& ds, const char* field) {
    return ds.fieldByName(QString::fromLatin1(field)).AsInteger();
}
bool editing(const Dataset& ds) {
    return ds.state() == Dataset::State::Edit || ds.state() == Dataset::State::Insert;
}
// Starts an edit only when none is under way, so a record being inserted stays an insert and
// several calls share one edit.
void set(Dataset& ds, const char* field, const QVariant& v) {
    if (!editing(ds))
        ds.edit();
    ds.fieldByName(QString::fromLatin1(field)).setValue(v);
}
// The looked-up texts of a directory row; empty when not found.
QVariant look(Dataset* ds, const char* key, const QVariant& k, const char* result) {
    // A missing or closed directory and a null key all give a null result, which callers treat the
    // same as a row not found.
    if (!ds || !ds->isActive() || k.isNull())
        return QVariant();
    return ds->lookup(QString::fromLatin1(key), k, QString::fromLatin1(result));
}
} // namespace

Form OwnershipForm(const Dataset& holder) {
    Form f;
    const QVariant owner = value(holder, "ID_TypeOwner");
    // Two result columns come back as a list in the order they are named: 0 is ID_TypeUser, 1 is
    // ID_TypeRight. Values 1 and 2, for example, give a legal entity with a share.
    const QVariant r = look(DM2->TbTypeOwner, "ID_TypeOwner", owner, "ID_TypeUser;ID_TypeRight");
    if (r.isNull())
        return f;
    const QVariantList values = r.toList();
    f.found = true;
    f.legal = values.value(0).toBool();
    f.share = values.value(1).toInt() == 2;
    return f;
}

QVariant SubjectKey(const Dataset& holder) {
    const Form f = OwnershipForm(holder);
    if (!f.found)
        return 1;
    // Only the key that the form points to counts: a filled ID_People does not satisfy a legal
    // entity.
    return value(holder, f.legal ? "ID_Firm" : "ID_People");
}

// The parts are looked up independently, so a failed lookup leaves its own text empty and the
// others intact. Without an ownership form the subject's text is empty and the share hidden, even
// if a key is stored.
Info ShowHolderInfo(const Dataset& holder) {
    Info info;
    const Form f = OwnershipForm(holder);
    if (f.found) {
        info.user = f.legal
                        ? look(DM1->QsFirm, "ID_Firm", value(holder, "ID_Firm"), "Name_Who").toString()
                        : look(DM1->QsPeople, "ID_People", value(holder, "ID_People"), "Family").toString();
        info.share = f.share;
    }
    Dataset* dec = DM1->QbDecision;
    const QVariant decision = value(holder, "ID_Decision");
    if (!decision.isNull() && dec->isActive()) {
        const QVariant r =
            dec->lookup(QStringLiteral("ID_Decision"), decision, QStringLiteral("Name;Dec_Num;Dec_Date"));
        if (!r.isNull()) {
            const QVariantList v = r.toList();
            info.decision =
                Decisions::DecisionText(v.value(0).toString(), v.value(1).toString(),
                                        v.value(2).isNull() ? QDate() : v.value(2).toDateTime().date());
        }
    }
    info.uses = look(DM2->TbUses, "ID_Uses", value(holder, "ID_Uses"), "Name").toString();
    const QVariant person =
        look(DM2->TbTypePerson, "ID_TypePerson", value(holder, "ID_TypePerson"), "Number;Name");
    // Number and Name are joined by a space: "12" and "abc" give "12 abc". The test keeps a lone
    // space from appearing when nothing is found.
    if (!person.isNull())
        info.person =
            person.toList().value(0).toString() + QLatin1Char(' ') + person.toList().value(1).toString();
    // Kind 0 hides the links panel, kinds 1 and 2 show it.
    info.links = number(holder, "ID_Type") > 0;
    return info;
}

void TakeSubject(Dataset& holder, bool legal) {
    // Key and name come from the same current row. The key of the other sort of subject is left
    // untouched.
    Dataset* list = legal ? DM1->QbFirm : DM1->QbPeople;
    set(holder, legal ? "ID_Firm" : "ID_People", value(*list, legal ? "ID_Firm" : "ID_People"));
    set(holder, "NameUser", value(*list, legal ? "Name_Who" : "Family"));
}

void TakeDecision(Dataset& holder) {
    Dataset* dec = DM1->QbDecision;
    set(holder, "ID_Decision", value(*dec, "ID_Decision"));
    // A date already entered is kept; the displayed text is tested, so blanks count as empty.
    if (holder.fieldByName(QStringLiteral("DateFirst")).displayText().trimmed().isEmpty())
        set(holder, "DateFirst", value(*dec, "Dec_Date"));
}

void TakeKey(Dataset& holder, const char* column, const QVariant& v) {
    set(holder, column, v);
}

void AppendLink(Dataset& links) {
    // Tested before the append, so a refusal leaves the links unchanged. A stored holder being
    // edited passes, as its state is Edit.
    if (const Dataset* holder = links.master(); holder && holder->state() == Dataset::State::Insert &&
                                                holder->fieldByName(QStringLiteral("ID_User")).IsNull())
        throw VlmError(NewHolderLinkMessage());
    links.append();
    links.fieldByName(QStringLiteral("ID_User")).setValue(value(*DM1->TsUser, "ID_User"));
    links.fieldByName(QStringLiteral("NameUser")).setValue(value(*DM1->TsUser, "NameUser"));
    links.postOrCancel();
}

void ChangeLink(Dataset& links) {
    // The current link is redirected to the chosen holder; key and name are replaced together so
    // that they keep matching.
    links.edit();
    links.fieldByName(QStringLiteral("ID_User")).setValue(value(*DM1->TsUser, "ID_User"));
    links.fieldByName(QStringLiteral("NameUser")).setValue(value(*DM1->TsUser, "NameUser"));
    links.postOrCancel();
}

bool DeleteLink(Dataset& links) {
    if (!links.isActive() || links.isEmpty())
        return false;
    // The name in the question is that of the current link, the very row deleted below. False
    // tells the caller that nothing was deleted.
    if (!Prompt::confirm(QStringLiteral("Вы уверены, что хотите удалить запись - ") +
                         links.fieldByName(QStringLiteral("NameUser")).AsString() + QStringLiteral(" ?")))
        return false;
    links.deleteRecord();
    return true;
}

void Save(Dataset& holder) {
    // Posted first, so the card queries reopened below read the stored record. Queries that were
    // closed stay closed.
    if (editing(holder))
        holder.post();
    for (Dataset* ds : {DM1->qbCardLand, DM1->qbCardUser, DM1->qbCardDec})
        if (ds->isActive()) {
            ds->close();
            ds->open();
        }
    DM1->QiDecision->close();
}

bool DeleteHolder() {
    Dataset* list = DM1->TsUser;
    if (!list->isActive() || list->isEmpty())
        return false;
    if (!DM1->CanDelete) {
        Prompt::error(QStringLiteral("Нет прав на удаление записей !"));
        return false;
    }
    // The deletion goes through TbUser, not the list, so TbUser must first stand on the same
    // ID_User. If the key is not found, nothing is asked or deleted.
    if (!DM1->TbUser->locate(QStringLiteral("ID_User"), value(*list, "ID_User")))
        return false;
    if (!Prompt::confirm(QStringLiteral("Вы уверены, что хотите удалить текущего субъекта права ?")))
        return false;
    DM1->TbUser->deleteRecord();
    // The list is a separate dataset and would go on showing the deleted holder without a refresh.
    if (list->isActive())
        list->refresh();
    return true;
}

void OpenPairs(const QString& code, PairSort sort) {
    Dataset* q = DM1->QbObjUser;
    // Taken before the close, which loses the current row; null when there was none.
    const QVariant current = q->isActive() && !q->isEmpty() ? value(*q, "ID_Object") : QVariant();
    q->close();
    const QString prefix = code.trimmed();
    QString where = QStringLiteral("Where U.ID_Object = O.ID_Object And U.ID_Type < 3");
    if (!prefix.isEmpty()) {
        QString like = DbConnection::current().dialect().likeCondition(QStringLiteral("O.IKN"));
        // The condition's last question mark becomes the named parameter :Code, which is given its
        // value below.
        like.replace(like.lastIndexOf(QLatin1Char('?')), 1, QStringLiteral(":Code"));
        where = QStringLiteral("Where ") + like +
                QStringLiteral(" And U.ID_Object = O.ID_Object And U.ID_Type < 3");
    }
    // Indexed by PairSort, so the strings must follow the enum: Holder is 2 and picks "Order By
    // U.NameUser, O.Address".
    static const char* const orders[] = {"Order By O.ID_Object, U.ID_User",
                                         "Order By O.IKN, O.Address, U.NameUser",
                                         "Order By U.NameUser, O.Address", "Order By O.Address, U.NameUser"};
    q->setSql(QStringLiteral("Select O.ID_Object, U.ID_User, O.IKN, O.Address, U.NameUser, O.Area\n"
                             "From Object O, UserRec U\n") +
              where + QLatin1Char('\n') + QString::fromLatin1(orders[int(sort)]));
    // Without a prefix the SQL has no :Code, so the parameter is set only in the other case,
    // before the open.
    if (!prefix.isEmpty())
        q->setParam(QStringLiteral("Code"), SqlDialect::likePattern(prefix, SqlDialect::Match::Prefix));
    q->open();
    // Goes by parcel alone: with several holders on it, the row may be another holder's than
    // before.
    if (!current.isNull())
        q->locate(QStringLiteral("ID_Object"), current);
}

Pair ClosePairs() {
    Pair p;
    Dataset* q = DM1->QbObjUser;
    // The row is copied before the close. A closed or empty list gives zeros and empty texts.
    if (q->isActive() && !q->isEmpty()) {
        p.object = number(*q, "ID_Object");
        p.user = number(*q, "ID_User");
        p.ikn = value(*q, "IKN").toString();
        p.address = value(*q, "Address").toString();
        p.nameUser = value(*q, "NameUser").toString();
        p.area = value(*q, "Area").toDouble();
    }
    q->close();
    return p;
}

} // namespace Holders
