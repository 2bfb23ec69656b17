/*
 * Builds and runs the building list's query, keeps its marks, searches it, gathers the current
 * holder's details and deletes buildings and holders. Nearly everything works on the one shared
 * dataset DM4.QbBuilding. Rebuild and TableActive replace its SQL, so they take the current key
 * before closing it and return to that row after opening. BuildStatement makes two forms of one
 * query, a readable one for display and one with parameters for running. Marks are changed either
 * row by row through the dataset or in bulk by a direct UPDATE followed by Rebuild.
 */
#include "documents/buildings/BuildingLogic.h"

#include "data/AccessRights.h"
#include "data/Data1.h"
#include "data/Data4.h"
#include "forms/FormProtocol.h"
#include "platform/VlmError.h"
#include "platform/dataset/Dataset.h"
#include "platform/dataset/DatasetField.h"
#include "platform/dialogs/Prompt.h"
#include "platform/sql/DbConnection.h"
#include "platform/sql/SqlDialect.h"
#include "platform/sql/SqlRun.h"
#include "platform/sql/SqlSelectGuard.h"
#include "shell/ReportRunner.h"
#include "shell/ReportTemplates.h"
#include "shell/StartData.h"

using namespace Qt::StringLiterals;

namespace Buildings {

namespace {
// The one value that stands for a marked building; MarkAll and setMark both write it, and toggling
// compares against it, so they have to agree.
QString mark() {
    return u"ю"_s;
}
Dataset& list() {
    return *DM4->QbBuilding;
}
// A dataset that was closed is opened too, so after this call it is open either way.
void reopen(Dataset* ds) {
    if (!ds)
        return;
    if (ds->isActive())
        ds->close();
    ds->open();
}
// Stands on the key again when it is above 0; nothing when it is gone.
void standOn(int key) {
    if (key > 0)
        list().locate(QStringLiteral("ID_Building"), key);
}
} // namespace

// The button name is the lookup key: BuildStatement picks the order line by it, and a button
// missing here falls back to the cadastral number.
const QList<Documents::SortOrder>& Sorts() {
    static const QList<Documents::SortOrder> sorts = {
        {u"sbSortCode"_s, u"Сортировка по порядку создания"_s, u"Order By ID_Building"_s},
        {u"sbSortOk"_s, u"Сортировка по пометкам"_s, u"Order By OK"_s},
        {u"sbSortIKN"_s, u"Сортировка по кадастровому номеру"_s, u"Order By ID_IKN"_s},
        {u"sbSortAddress"_s, u"Сортировка по адресу"_s, u"Order By Address"_s},
        {u"sbSortName"_s, u"Сортировка по наименованию"_s, u"Order By Name"_s},
        {u"sbSortArea"_s, u"Сортировка по площади"_s, u"Order By Area"_s},
    };
    return sorts;
}

QString PressedAtStart() {
    return QStringLiteral("sbSortIKN");
}

// The filter is a prefix of ID_IKN, and an empty one leaves out the Where line. Filter "35" with
// the address sort is shown as Like '35%' and run as Like :Koatuu.
Statement BuildStatement(const QString& filter, const QString& sortButton) {
    Statement s;
    const QString head = QStringLiteral("Select * \nFrom Building \n");
    s.shown = head;
    s.run = head;
    if (!filter.isEmpty()) {
        // A literal prefix: shown with its apostrophes doubled, bound when run.
        QString literal = filter;
        literal.replace(QLatin1Char('\''), QStringLiteral("''"));
        s.shown += QStringLiteral("Where ID_IKN Like '") + literal + QStringLiteral("%' \n");
        QString condition = QStringLiteral("ID_IKN Like ? ESCAPE '\\'");
        QVariantList values{SqlDialect::likePattern(filter, SqlDialect::Match::Prefix)};
        const DbConnection* c = DbConnection::main();
        // Only with the cadastral number's sort and an open main connection does the dialect
        // supply its own prefix condition, which may need more than one value; otherwise the Like
        // condition with its single value stays.
        if (sortButton == PressedAtStart() && c && c->isOpen()) {
            condition = c->dialect().prefixCondition(QStringLiteral("ID_IKN"));
            values = c->dialect().prefixValues(filter);
        }
        // Each pass names the first "?" still left, so the values have to come in the order of the
        // placeholders and match them in number. The last value is always Koatuu: three values
        // would be named KuatuRange1, KuatuRange2 and Koatuu.
        for (qsizetype i = 0; i < values.size(); ++i) {
            const QString name =
                i + 1 < values.size() ? QStringLiteral("KuatuRange%1").arg(i + 1) : QStringLiteral("Koatuu");
            condition.replace(condition.indexOf(QLatin1Char('?')), 1, QLatin1Char(':') + name);
            s.params.insert(name, values[i]);
        }
        s.run += QStringLiteral("Where ") + condition + QStringLiteral(" \n");
    }
    QString order = QStringLiteral("Order By ID_IKN");
    for (const Documents::SortOrder& o : Sorts())
        if (o.button == sortButton)
            order = o.orderLine;
    s.shown += order;
    // The mark's order as it stands, so that its index serves a long list.
    s.run += order;
    return s;
}

// The key has to be read before the close, and the parameters set between the new SQL and the
// open. When the filter no longer lets the old building through, the list stays where opening put
// it.
QString Rebuild(const QString& filter, const QString& sortButton) {
    const Statement s = BuildStatement(filter, sortButton);
    Dataset& q = list();
    const int key = Documents::CurrentKey(q, QStringLiteral("ID_Building"));
    q.close();
    q.setSql(s.run);
    for (auto it = s.params.cbegin(); it != s.params.cend(); ++it)
        q.setParam(it.key(), it.value());
    q.open();
    standOn(key);
    return s.shown;
}

// Failures come out in three ways: a missing right throws before anything is touched, a text that
// fails the checks gives a warning and false with the list still open, and a query that fails on
// opening puts the old one back and throws.
bool TableActive(const QString& sql) {
    if (!DM1 || !DM1->HasRight(AccessRights::QueryPanel))
        throw VlmError(QStringLiteral("Нет прав на выполнение запросов к базе данных"));
    Dataset& q = list();
    try {
        const QString checked = SqlSelectGuard::checkedText(sql);
        SqlSelectGuard::checkOnServer(DbConnection::current().database(),
                                      DbConnection::current().dialect().adaptSql(checked));
    } catch (const VlmError& e) {
        Prompt::warning(e.message());
        return false;
    }
    // The key and the old SQL are saved while the list is still open, since the recovery below
    // needs both.
    const int key = Documents::CurrentKey(q, QStringLiteral("ID_Building"));
    const QString before = q.sql();
    q.close();
    q.setSql(sql);
    try {
        q.open();
    } catch (const VlmError&) {
        // The list stays as it was.
        q.close();
        q.setSql(before);
        q.open();
        standOn(key);
        throw;
    }
    standOn(key);
    return true;
}

// The UPDATE reaches every building whose number starts with the filter, or the whole table when
// it is empty, whatever rows the list shows. The list is then rebuilt to show the new marks.
bool MarkAll(bool set, const QString& filter, const QString& sortButton) {
    if (!Prompt::confirm(set ? u"Вы уверены, что хотите пометить все объекты от начала списка зелёными "
                               "пометками ?"_s
                             : u"Вы уверены, что хотите убрать зелёные пометки со всех участков от начала "
                               "списка ?"_s))
        return false;
    QString sql = QStringLiteral("UPDATE Building SET OK = ?");
    // The binds are positional: the mark comes first because SET precedes Where, and the prefix
    // values follow in the dialect's order.
    QVariantList binds{set ? mark() : QString(QLatin1String(""))};
    if (!filter.isEmpty()) {
        const SqlDialect& d = DbConnection::current().dialect();
        sql += QStringLiteral(" Where ") + d.prefixCondition(QStringLiteral("ID_IKN"));
        binds << d.prefixValues(filter);
    }
    SqlRun::exec(sql, binds);
    Rebuild(filter, sortButton);
    return true;
}

namespace {
// Toggling marks an unmarked row and empties a marked one; without toggling the mark is emptied in
// any case. An empty list is left alone.
void setMark(bool toggle) {
    Dataset& q = list();
    if (!Forms::hasRows(q))
        return;
    const int key = q.fieldByName(QStringLiteral("ID_Building")).AsInteger();
    q.edit();
    DatasetField& ok = q.fieldByName(QStringLiteral("Ok"));
    if (toggle && ok.AsString() != mark())
        ok.setValue(mark());
    else
        ok.setValue(QVariant());
    q.post();
    // The step forward is made only while the same building is still current. If posting already
    // brought another row up, a further step would skip it.
    if (q.fieldByName(QStringLiteral("ID_Building")).AsInteger() == key)
        q.next();
}
} // namespace

void ToggleMark() {
    setMark(true);
}

void ClearMark() {
    setMark(false);
}

QString QuickFindCaption(QChar typed) {
    return typed.isDigit() ? u"Найти кад.номер/штрих-код"_s : u"Найти адрес объекта"_s;
}

QString FindNumber(Dataset& buildings, const QString& answer) {
    return Documents::FindCadastralOrBarcode(buildings, answer);
}

// An empty answer means the address was found and the list stands on it; otherwise the answer is
// the message to show.
QString FindAddress(Dataset& buildings, const QString& answer) {
    if (Documents::LocatePrefix(buildings, QStringLiteral("Address"), {answer}))
        return QString();
    return u"Адрес объекта "_s + answer + u" не найден в базе !"_s;
}

// Texts stay empty whenever a link of the chain is missing: no stored holder row, no holder type,
// or no matching person or firm. The type's ID_TypeUser picks the table, false for People and true
// for Firm.
HolderTexts Holder() {
    HolderTexts t;
    Dataset* owners = DM4->TbOwner;
    if (!owners || !owners->isActive() || owners->isEmpty() || owners->state() == Dataset::State::Insert)
        return t;
    const QVariant kind = owners->fieldByName(QStringLiteral("ID_TypeOwner")).Value();
    const QVariantList type =
        SqlRun::firstRow(QStringLiteral("Select ID_TypeUser From TypeOwner Where ID_TypeOwner = ?"), {kind});
    if (kind.isNull() || type.isEmpty())
        return t;
    // A null date becomes an empty text and not an invalid date; 1 February 2003 gives
    // "01.02.2003".
    const auto date = [](const QVariant& v) {
        return v.isNull() ? QString() : v.toDate().toString(QStringLiteral("dd.MM.yyyy"));
    };
    const auto text = [](const QVariant& v) { return v.isNull() ? QString() : v.toString(); };
    QString kuatu;
    if (!type.first().toBool()) {
        const QVariantList p = SqlRun::firstRow(
            DbConnection::current(),
            QStringLiteral(
                "Select Family, Address, Taxcode, Pas_Date, Pas_Serial, Pas_Number, Pas_Take, ID_Kuatu "
                "From People Where ID_People = ?"),
            {owners->fieldByName(QStringLiteral("ID_People")).Value()});
        if (p.isEmpty())
            return t;
        // The texts are filled by position, so the order of the selected columns matters. The last
        // place is left empty for the territory, which is worked out from the ID_Kuatu column at
        // the end.
        t = {text(p[0]), text(p[1]), text(p[2]), date(p[3]), text(p[4]), text(p[5]), text(p[6]), {}};
        kuatu = text(p[7]);
    } else {
        const QVariantList f = SqlRun::firstRow(
            DbConnection::current(),
            QStringLiteral("Select Name_Who, Address, ID_Code, Date_Reg, ID_Number, ID_Kuatu From Firm Where "
                           "ID_Firm = ?"),
            {owners->fieldByName(QStringLiteral("ID_Firm")).Value()});
        if (f.isEmpty())
            return t;
        // A firm has no counterpart for the fifth and seventh texts, which a person fills from
        // Pas_Serial and Pas_Take; its ID_Number takes the place of Pas_Number.
        t = {text(f[0]), text(f[1]), text(f[2]), date(f[3]), {}, text(f[4]), {}, {}};
        kuatu = text(f[5]);
    }
    t.territory = Documents::TerritoryOf(kuatu);
    return t;
}

// Without DM1 the answer is no. The detail deletions in BuildingCommands ask this as well, so a
// change here affects them too.
bool CanDelete() {
    return DM1 && DM1->HasRight(AccessRights::DeleteAndBulkEdit);
}

bool DeleteBuilding() {
    Dataset& q = list();
    if (!CanDelete() || !Forms::hasRows(q))
        return false;
    if (!Prompt::confirm(u"Вы уверены, что хотите удалить объект - "_s +
                         q.fieldByName(QStringLiteral("Address")).AsString() + u" ?"_s))
        return false;
    q.deleteRecord();
    return true;
}

// A holder can be deleted only while the building list has a row as well, besides the right and a
// current holder.
bool DeleteOwner() {
    Dataset* owners = DM4->TbOwner;
    if (!CanDelete() || !Forms::hasRows(list()) || !owners->isActive() || owners->isEmpty())
        return false;
    if (!Prompt::confirm(u"Вы уверены, что хотите удалить субъкт права - "_s +
                         owners->fieldByName(QStringLiteral("NameUser")).AsString() + u" ?"_s))
        return false;
    owners->deleteRecord();
    return true;
}

QString RegCardTemplate() {
    return ReportTemplates::Path(u"Регистрационная карточка недвижимости.frf"_s);
}

void PrintRegCard() {
    ReportRunner().RunReportTemplate(RegCardTemplate(), false);
}

// The building list is reread first and its detail datasets are reopened after it, so they are
// read with the list already in place. Details that were closed end up open.
void Reread() {
    Documents::Reread(list(), QStringLiteral("ID_Building"));
    for (Dataset* ds : {DM4->TbOwner, DM4->TbBuildingLnk, DM4->TbOwnerDoc, DM4->TbBuildingSrv,
                        DM4->TbRestriction, DM4->TbPledge})
        reopen(ds);
}

} // namespace Buildings
