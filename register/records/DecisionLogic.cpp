/*
 * Composes the texts that describe a decision, fills its issuing body and employee from the
 * pickers, and serves the decision list with quick find, ordering, deletion and a search. Most of
 * it works through the shared datasets of DM1 and DM2 and on their current records, so a lookup
 * here can move a cursor that other code sees. Deletion first counts references in the other
 * tables and only then asks the user. The search keeps its matches in a dataset of its own and
 * moves the shared decision list to one match at a time.
 */
#include "register/records/DecisionLogic.h"
#include "forms/FormProtocol.h"

#include "data/Data1.h"
#include "data/Data1Handlers.h"
#include "data/Data2.h"
#include "data/Schema.h"
#include "directories/Seek.h"
#include "platform/dataset/Dataset.h"
#include "platform/dataset/DatasetField.h"
#include "platform/dialogs/Prompt.h"
#include "platform/sql/DbConnection.h"
#include "platform/sql/SqlDialect.h"

namespace Decisions {

namespace {
QString text(const Dataset& ds, const char* field) {
    return ds.fieldByName(QString::fromLatin1(field)).AsString();
}
int number(const Dataset& ds, const char* field) {
    return ds.fieldByName(QString::fromLatin1(field)).AsInteger();
}
} // namespace

// An invalid date still leaves the word before it: name "Рішення" and number "12" give "Рішення №
// 12 від " with a trailing space.
QString DecisionText(const QString& name, const QString& number, const QDate& date) {
    return name + QStringLiteral(" № ") + number + QStringLiteral(" від ") +
           (date.isValid() ? date.toString(QStringLiteral("dd.MM.yyyy")) : QString());
}

// A null Dec_Date is passed on as an invalid QDate, which the other overload prints as nothing.
QString DecisionText(const Dataset& decision) {
    const DatasetField& d = decision.fieldByName(QStringLiteral("Dec_Date"));
    return DecisionText(text(decision, "Name"), text(decision, "Dec_Num"),
                        d.IsNull() ? QDate() : d.AsDateTime().date());
}

// Parts that cannot be found stay empty. LocateKoatuu sets the name members of DM2, which are
// copied straight after the call. Finding the body moves the cursor of DM1->QbFirm to it.
Info ShowDecisionInfo(const Dataset& decision) {
    Info r;
    if (DM2) {
        DM2->LocateKoatuu(text(decision, "ID_Kuatu"), 0);
        r.area = DM2->AreaName;
        r.region = DM2->RegionName;
        r.advice = DM2->AdviceName;
        r.place = DM2->PlaceName;
    }
    const int firm = number(decision, "ID_Firm");
    if (firm > 0 && DM1 && DM1->QbFirm->isActive() && DM1->QbFirm->locate(QStringLiteral("ID_Firm"), firm)) {
        r.firm = DM1->QbFirm->fieldByName(QStringLiteral("Name_Who")).AsString();
        const int people = number(decision, "ID_People");
        if (people > 0 && DM1->QsPeople->isActive()) {
            const QVariant family =
                DM1->QsPeople->lookup(QStringLiteral("ID_People"), people, QStringLiteral("Family"));
            if (!family.isNull())
                r.working = family.toString();
        }
    }
    return r;
}

namespace {
// A dataset in Browse state is put into edit first; one already being edited or inserted keeps its
// state and its other unsaved values. Nothing is posted here, which is left to the caller.
void setField(Dataset& ds, const char* field, const QVariant& value) {
    if (ds.state() == Dataset::State::Browse)
        ds.edit();
    ds.fieldByName(QString::fromLatin1(field)).setValue(value);
}
} // namespace

// When the body has no employees, ID_People keeps the value it had before.
void TakeFirm(Dataset& decision) {
    setField(decision, "ID_Firm", DM1->QbFirm->fieldByName(QStringLiteral("ID_Firm")).Value());
    Dataset* working = DM1->TbWorking;
    if (working->isActive() && !working->isEmpty())
        TakeWorking(decision);
}

// TbWorking has to be open and on a row. TakeFirm checks this before calling; other callers must
// do so themselves.
void TakeWorking(Dataset& decision) {
    setField(decision, "ID_People", DM1->TbWorking->fieldByName(QStringLiteral("ID_People")).Value());
}

bool LocateFirm(const Dataset& decision) {
    const int firm = number(decision, "ID_Firm");
    return firm > 0 && DM1->QbFirm->isActive() && DM1->QbFirm->locate(QStringLiteral("ID_Firm"), firm);
}

// A People field in the dataset is used directly if there is one. Otherwise the name is looked up
// in QsPeople by the employee's ID, and an unknown ID gives an empty text.
QString WorkingName() {
    Dataset* working = DM1->TbWorking;
    if (!working->isActive() || working->isEmpty())
        return QString();
    if (const DatasetField* f = working->findField(QStringLiteral("People")))
        return f->AsString();
    return DM1->QsPeople
        ->lookup(QStringLiteral("ID_People"), working->fieldByName(QStringLiteral("ID_People")).Value(),
                 QStringLiteral("Family"))
        .toString();
}

bool StartsQuickFind(QChar typed) {
    return Seek::StartsTypedFind(typed);
}

QString QuickFind(Dataset& list, QChar typed, const QString& answer) {
    // The typed character only chooses the column, while the whole answer is searched for. With
    // '1' typed and "12/3" answered, Dec_Num is searched for values beginning with "12/3".
    const bool byNumber = typed.isDigit();
    if (list.locate(byNumber ? QStringLiteral("Dec_Num") : QStringLiteral("Name"), answer,
                    Dataset::LoPartialKey))
        return QString();
    return byNumber
               ? QStringLiteral("Номер документа ") + answer + QStringLiteral(" не найден в базе !")
               : QStringLiteral("Наименование документа ") + answer + QStringLiteral(" не найдено в базе !");
}

void SortBy(Dataset& list, const QString& indexName) {
    Forms::SortByIndex(list, QStringLiteral("Decision"), QStringLiteral("ID_Decision"), indexName);
}

// The tables come from the schema, so a new table with an ID_Decision column is counted without a
// change here. Two rows in one table and one in another give 3.
int References(int decisionId) {
    DbConnection& c = DbConnection::current();
    int count = 0;
    for (const Schema::Table& t : Schema::tables()) {
        if (t.implied || t.name.compare(QLatin1String("Decision"), Qt::CaseInsensitive) == 0 ||
            !t.column(QStringLiteral("ID_Decision")))
            continue;
        // A table the schema describes may be absent from this database, and counting its rows
        // would then fail.
        if (DM1 && !DM1->TableExists(t.name))
            continue;
        count += Data1Handlers::firstRow(c,
                                         QStringLiteral("Select Count(*) From ") + t.name +
                                             QStringLiteral(" Where ID_Decision = ?"),
                                         {decisionId})
                     .value(0)
                     .toInt();
    }
    return count;
}

bool DeleteCommand(Dataset& list) {
    if (!list.isActive() || list.isEmpty())
        return false;
    // The count comes before the question, so the user is not asked to confirm a deletion that
    // would be refused.
    const int used = References(number(list, "ID_Decision"));
    if (used > 0) {
        Prompt::error(
            QStringLiteral("Решение - ") + text(list, "Name") +
            QStringLiteral(" указано в записях других таблиц (%1) и не может быть удалено !").arg(used));
        return false;
    }
    if (!Prompt::confirm(QStringLiteral("Вы уверены, что хотите удалить решение - ") + text(list, "Name") +
                         QStringLiteral(" ?")))
        return false;
    list.deleteRecord();
    return true;
}

Search::Search(QObject* parent) : QObject(parent) {
    QbSelect = new Dataset(this);
    QbSelect->setObjectName(QStringLiteral("QbSelect"));
    QbSelect->setReadOnly(true);
}

bool Search::search(int option, const QString& typed) {
    // Closing comes before the check for blank text, so after a blank search canFindNext() is
    // false and no old matches remain.
    QbSelect->close();
    const QString value = typed.trimmed();
    if (value.isEmpty())
        return false;
    static const char* const columns[] = {"Dec_Num", "Name", "Blank_Num"};
    // An option outside 0 to 2 is brought to the nearest end, so 7 searches Blank_Num. The column
    // name goes into the SQL text and comes only from this fixed list.
    const QString column = QString::fromLatin1(columns[qBound(0, option, 2)]);
    QbSelect->setConnection(&DbConnection::current());
    QString condition = DbConnection::current().dialect().likeCondition(column);
    // The dialect writes its condition with a '?', which is renamed because the value is set below
    // by the name Text.
    condition.replace(condition.lastIndexOf(QLatin1Char('?')), 1, QStringLiteral(":Text"));
    // ID_Decision as the second sort key gives decisions with equal names or numbers a fixed
    // order, which is the order findNext() visits them in.
    QbSelect->setSql(
        QStringLiteral("select ID_Decision, %1\nfrom Decision\nwhere %2\norder by %1, ID_Decision")
            .arg(column, condition));
    // By number, "12" finds "12/3" but not "312"; by name or form number it would find both.
    QbSelect->setParam(QStringLiteral("Text"),
                       SqlDialect::likePattern(value, option == Number ? SqlDialect::Match::Prefix
                                                                       : SqlDialect::Match::Contains));
    QbSelect->open();
    // Shows the first match and already steps past it. The function returns true even when nothing
    // matched, since the search itself was run.
    findNext();
    return true;
}

bool Search::canFindNext() const {
    return QbSelect->isActive();
}

// QbSelect stands on the match to show next, not on the one shown. With matches A, B and C,
// successive calls show A, B, C and then A again; a single match is shown each time.
void Search::findNext() {
    if (!QbSelect->isActive() || QbSelect->isEmpty())
        return;
    DM1->QbDecision->locate(QStringLiteral("ID_Decision"),
                            QbSelect->fieldByName(QStringLiteral("ID_Decision")).Value());
    QbSelect->next();
    if (QbSelect->eof())
        QbSelect->first();
}

} // namespace Decisions
