/*
 * Holds the rules of the order register apart from its windows: sorting, row colours, searching,
 * deleting, checks before saving and the directories of kinds. Most functions work on the shared
 * datasets of DM1 or on a dataset passed in, and read names from the database by key. Checks and
 * searches report through a string, where empty means success and anything else is the message to
 * show. Commands that delete ask the user first and return whether a row was removed.
 */
#include "documents/orders/OrderLogic.h"

#include "common/VlmFunctionsText.h"
#include "data/Data1.h"
#include "data/Data2.h"
#include "forms/FormProtocol.h"
#include "platform/VlmError.h"
#include "platform/dataset/Dataset.h"
#include "platform/dataset/DatasetField.h"
#include "platform/dialogs/Prompt.h"
#include "platform/sql/DbConnection.h"
#include "platform/sql/SqlDialect.h"
#include "platform/sql/SqlRun.h"
#include "platform/sql/Transaction.h"

#include <QDateTime>

using namespace Qt::StringLiterals;

namespace Orders {

namespace {
QVariant value(const Dataset& ds, const char* field) {
    return ds.fieldByName(QString::fromLatin1(field)).Value();
}
// Null reads as 0, so an empty key field and a stored zero both count as "not chosen" in the
// checks below.
int integer(const Dataset& ds, const char* field) {
    const QVariant v = value(ds, field);
    return v.isNull() ? 0 : v.toInt();
}
bool named(const QVariant& v) {
    return !v.isNull() && v.toInt() > 0;
}
QVariantList row(const QString& sql, const QVariantList& binds) {
    return SqlRun::firstRow(sql, binds);
}
QString family(const QVariant& people) {
    if (!named(people))
        return QString();
    return row(QStringLiteral("Select Family From People Where ID_People = ?"), {people}).value(0).toString();
}
QString firmName(const QVariant& firm) {
    if (!named(firm))
        return QString();
    return row(QStringLiteral("Select Name_Who From Firm Where ID_Firm = ?"), {firm}).value(0).toString();
}
// Day numbers counted from the date a zero date stands for.
const QDate kDayZero(1899, 12, 30);
// Null and invalid dates give 0, the same as the zero date itself, so "greater than 0" means a
// real date is filled in. For example, 1 January 1900 gives 2.
qint64 dayNumber(const QVariant& v) {
    if (v.isNull())
        return 0;
    const QDate d = v.toDate();
    if (!d.isValid())
        return 0;
    return kDayZero.daysTo(d);
}
// Closes and opens the dataset so that its rows are read again; one that was closed ends up open.
void reopen(Dataset* ds) {
    if (!ds)
        return;
    if (ds->isActive())
        ds->close();
    ds->open();
}
// The function-local static is created on first use, so the clock can be set at any point of
// start-up.
std::function<QDate()>& clock() {
    static std::function<QDate()> c;
    return c;
}
} // namespace

// Each entry joins a button name, its hint and the clause it applies. The name is what SortBy
// receives, so it must stay unique. Clauses on repeating values such as state or work add Number
// to order the rows within a group.
const QList<Documents::SortOrder>& Sorts() {
    static const QList<Documents::SortOrder> sorts = {
        {u"sbSortNumber"_s, u"Сортировка по Кадастровому номеру"_s, u"Order By ID_IKN"_s},
        {u"sbSortIKN"_s, u"Сортировка по дате заполнения"_s, u"Order By DateTake"_s},
        {u"sbSortStatus"_s, u"Сортировка по номеру ордера"_s, u"Order By Number"_s},
        {u"sbSortName"_s, u"Сортировка по номеру ордера"_s, u"Order By Customer, Number"_s},
        {u"sbSortCode"_s, u"Сортировка по порядку создания"_s, u"Order By ID_Order"_s},
        {u"sbSortComplite"_s, u"Сортировка по дате выполнения"_s, u"Order By DateComplite"_s},
        {u"sbSortState"_s, u"Сортировка по состоянию заказа"_s, u"Order By ID_TypeState, Number"_s},
        {u"sbSortWork"_s, u"Сортировка по виду работ"_s, u"Order By ID_TypeWork, Number"_s},
    };
    return sorts;
}

QString InitialOrder() {
    return QStringLiteral("Order By DateTake");
}

QString PressedAtStart() {
    return QStringLiteral("sbSortStatus");
}

void SortBy(const QString& button) {
    Documents::SortBy(*DM1->QbOrder, Sorts(), button, QStringLiteral("ID_Order"), false);
}

// Uses the replacement clock if one is set; passing an empty function to SetClock brings back the
// system date.
QDate Today() {
    return clock() ? clock()() : QDate::currentDate();
}

void SetClock(std::function<QDate()> c) {
    clock() = std::move(c);
}

// The stored number keeps red in the lowest byte and blue in the third: 255 is pure red and
// 16711680 (0xFF0000) is pure blue. ToStored does the reverse and drops the alpha channel.
QColor FromStored(int bgr) {
    return QColor(bgr & 0xFF, (bgr >> 8) & 0xFF, (bgr >> 16) & 0xFF);
}

int ToStored(const QColor& colour) {
    return colour.red() | (colour.green() << 8) | (colour.blue() << 16);
}

// Picks one colour by priority: the order's own stored colour, then blue for a completed order,
// then red for an overdue one. Bold depends on completion alone, so a completed order with its own
// colour is still bold. A stored colour of 0 counts as none.
RowLook Look(const QVariant& dateTake, const QVariant& termin, const QVariant& dateComplite,
             const QVariant& color, const QDate& today) {
    RowLook look;
    const bool completed = dayNumber(dateComplite) > 0;
    look.bold = completed;
    if (named(color))
        look.colour = FromStored(color.toInt());
    else if (completed)
        look.colour = QColor(0, 128, 192);
    else if (dayNumber(dateTake) + (termin.isNull() ? 0 : termin.toInt()) < kDayZero.daysTo(today))
        look.colour = QColor(255, 0, 0);
    return look;
}

QColor RowBackground(int recNo) {
    return recNo % 2 == 0 ? QColor(228, 228, 228) : QColor();
}

QString QuickFindCaption(QChar typed) {
    return typed.isDigit() ? u"Найти номер/штрих-код"_s : u"Найти заказчика"_s;
}

// The length of the answer selects the search: under 10 characters it is an order number, from 10
// on a cadastral number or barcode.
QString FindNumber(Dataset& orders, const QString& answer) {
    if (answer.size() < 10) {
        qint32 number = 0;
        try {
            number = VlmFunctions::StrToIntLenient(answer);
        } catch (const VlmError&) {
            // Text that is not a number is searched for as 0 rather than stopping the command with
            // an error.
            number = 0;
        }
        if (Documents::LocatePrefix(orders, QStringLiteral("Number"), {QString::number(number)}))
            return QString();
        return u"Номер заказа "_s + answer + u" не найден в базе !"_s;
    }
    return Documents::FindCadastralOrBarcode(orders, answer);
}

QString FindCustomer(Dataset& orders, const QString& answer) {
    if (Documents::LocatePrefix(orders, QStringLiteral("Customer"), {answer}))
        return QString();
    return u"Заказчик "_s + answer + u" не найден в базе !"_s;
}

// Returns false both when there is no order and when the user declines.
bool DeleteOrder() {
    Dataset& orders = *DM1->QbOrder;
    if (!Forms::hasRows(orders))
        return false;
    if (!Prompt::confirm(u"Вы уверены, что хотите удалить заказ номер "_s +
                         orders.fieldByName(QStringLiteral("Number")).displayText() + u" ?"_s))
        return false;
    orders.deleteRecord();
    return true;
}

namespace {
// Shared by the three detail lists. It needs a current order as well as a row in the detail table,
// and asks before deleting.
bool deleteDetail(Dataset* ds, const QString& question) {
    if (!Forms::hasRows(*DM1->QbOrder) || !ds->isActive() || ds->isEmpty())
        return false;
    if (!Prompt::confirm(question))
        return false;
    ds->deleteRecord();
    return true;
}
} // namespace

bool DeleteVisit() {
    Dataset* ds = DM1->TbVisit;
    // Checked here although deleteDetail checks again, because the question quotes the date of the
    // current visit and so needs a row before it can be built.
    if (!ds->isActive() || ds->isEmpty())
        return false;
    return deleteDetail(ds, u"Вы уверены, что хотите удалить посищение от "_s +
                                ds->fieldByName(QStringLiteral("DateInput")).displayText() + u" ?"_s);
}

bool DeleteDocument() {
    Dataset* ds = DM1->TbOrderDoc;
    if (!ds->isActive() || ds->isEmpty())
        return false;
    return deleteDetail(ds, u"Вы уверены, что хотите удалить принятый документ от "_s +
                                ds->fieldByName(QStringLiteral("DateTake")).displayText() + u" ?"_s);
}

bool DeleteLink() {
    // The question quotes no field, so the checks in deleteDetail are enough.
    return deleteDetail(DM1->TbOrderLnk, u"Вы уверены, что хотите удалить текущую связь с объектом ?"_s);
}

// Opens the links table if needed and posts the new row at once. The address is cut to 200
// characters.
void LinkParcel(int object, const QString& address) {
    Dataset& links = *DM1->TbOrderLnk;
    if (!links.isActive())
        links.open();
    links.append();
    links.fieldByName(QStringLiteral("ID_Code")).setValue(object);
    links.fieldByName(QStringLiteral("Name")).setValue(address.left(200));
    links.post();
}

void Reread() {
    // Orders are read again first, and the detail tables after them.
    Documents::Reread(*DM1->QbOrder, QStringLiteral("ID_Order"));
    for (Dataset* ds : {DM1->TbVisit, DM1->TbOrderDoc, DM1->TbOrderLnk})
        reopen(ds);
}

// Returns the first failed check only. ID_TypePerson 0, or null, requires a person and 1 requires
// a firm; then come the kind of work and an ID_IKN of at least 5 characters, so "1234" is refused
// and "12345" passes.
QString SaveRefusal(const Dataset& order) {
    const int kind = integer(order, "ID_TypePerson");
    if (kind == 0 && integer(order, "ID_People") == 0)
        return u"Выберите из списка физическое лицо !"_s;
    if (kind == 1 && integer(order, "ID_Firm") == 0)
        return u"Выберите из списка юридическое лицо !"_s;
    if (integer(order, "ID_TypeWork") == 0)
        return u"Укажите вид работ !"_s;
    if (order.fieldByName(QStringLiteral("ID_IKN")).AsString().size() < 5)
        return u"Не указан код КУАТУ объекта !"_s;
    return QString();
}

// Looks up the customer's name as a value to store: null when no customer is chosen or its row is
// gone, unlike Names(), which gives empty strings for display.
QVariant CustomerName(const Dataset& order) {
    const bool firm = integer(order, "ID_TypePerson") == 1;
    const QVariant key = value(order, firm ? "ID_Firm" : "ID_People");
    if (!named(key))
        return QVariant();
    const QVariantList r = firm ? row(QStringLiteral("Select Name_Who From Firm Where ID_Firm = ?"), {key})
                                : row(QStringLiteral("Select Family From People Where ID_People = ?"), {key});
    return r.isEmpty() ? QVariant() : r.first();
}

CardNames Names(const Dataset& order) {
    CardNames n;
    n.regFirm = firmName(value(order, "Reg_Firm"));
    n.regPeople = family(value(order, "Reg_People"));
    n.customer = integer(order, "ID_TypePerson") == 1 ? firmName(value(order, "ID_Firm"))
                                                      : family(value(order, "ID_People"));
    return n;
}

// Sets the performing firm and keeps Reg_People in step with it. A receiver already on the firm's
// staff stays; otherwise the first by DateIn is taken. With staff 7, 9, 4, receiver 9 is kept,
// while 5 or none becomes 7.
void TakePerformer(Dataset& order, int firm) {
    if (!Forms::editing(order))
        order.edit();
    order.fieldByName(QStringLiteral("Reg_Firm")).setValue(firm);
    QSqlQuery q = SqlRun::exec(
        DbConnection::current(),
        QStringLiteral("Select ID_People From Working Where ID_Firm = ? Order By DateIn, ID_Working"),
        {firm});
    QVariantList staff;
    while (q.next())
        staff << q.value(0);
    // A firm with no staff leaves the previous receiver in place.
    if (staff.isEmpty())
        return;
    const int receiver = integer(order, "Reg_People");
    for (const QVariant& p : staff)
        if (p.toInt() == receiver)
            return;
    order.fieldByName(QStringLiteral("Reg_People")).setValue(staff.first());
}

// The table name is joined into the SQL text because identifiers cannot be bound as parameters;
// the cards pass it from the fixed KindCard entries, never from typed text.
QStringList KindNames(const QString& table) {
    QStringList names;
    DM2->FillStringsFromSql(QStringLiteral("Select '', NAME From ") + table +
                                QStringLiteral(" ORDER By NAME"),
                            names, true, true);
    return names;
}

QString KindName(const QString& table, const QVariant& key) {
    if (!named(key))
        return QString();
    return row(QStringLiteral("Select Name From ") + table + QStringLiteral(" Where ID_") + table +
                   QStringLiteral(" = ?"),
               {key})
        .value(0)
        .toString();
}

// Returns the key of the kind with this name, adding the kind if none matches. Stored names are
// trimmed and case is ignored, but the argument is not trimmed here, so the caller has to do it.
// If two rows share a name, the smaller key wins because of the ordering.
int KindKey(const QString& table, const QString& name) {
    DbConnection& c = DbConnection::current();
    const QString key = QStringLiteral("ID_") + table;
    QSqlQuery q = SqlRun::exec(c, QStringLiteral("Select ") + key + QStringLiteral(", Name From ") + table +
                                      QStringLiteral(" Order By ") + key);
    while (q.next())
        if (q.value(1).toString().trimmed().compare(name, Qt::CaseInsensitive) == 0)
            return q.value(0).toInt();
    // The directory's keys are given here: its largest plus one, taken under
    // the table's lock that the caller's transaction holds until it ends.
    QSqlDatabase db = c.database();
    const int next = c.dialect().nextKey(db, table, key);
    c.dialect().insertRow(db, table, {key, QStringLiteral("Name")}, {next, name.left(200)}, QString());
    return next;
}

const KindCard& VisitKind() {
    // A static, since the cards keep a reference to it. The key column belongs to the visit row,
    // while the table name leads to the directory itself.
    static const KindCard k{QStringLiteral("TypeVisit"), QStringLiteral("ID_TypeVisit"),
                            QStringLiteral("Note"),
                            u"Перед тем, как сохранить необходимо заполнить поле \"Вид посищения\" !"_s};
    return k;
}

const KindCard& DocumentKind() {
    static const KindCard k{QStringLiteral("TypeBlank"), QStringLiteral("ID_TypeBlank"),
                            QStringLiteral("NOTE"),
                            u"Перед тем, как сохранить необходимо заполнить поле \"Вид документа\" !"_s};
    return k;
}

QString SaveWithKind(Dataset& row, const KindCard& card, const QString& kindText) {
    const QString name = kindText.trimmed();
    // An empty kind is refused before the transaction starts, so neither the directory nor the row
    // is touched.
    if (name.isEmpty())
        return card.emptyMessage;
    // The transaction covers both the possible new kind and the row that refers to it. The commit
    // comes after post(), so an exception from the post leaves the function before anything is
    // committed.
    Transaction t(DbConnection::current());
    const int key = KindKey(card.table, name);
    if (!Forms::editing(row))
        row.edit();
    row.fieldByName(card.keyColumn).setValue(key);
    DatasetField& note = row.fieldByName(card.noteColumn);
    // A blank description takes the kind's name, so the lists that show this column have text for
    // the row; a description already typed is kept.
    if (note.AsString().trimmed().isEmpty())
        note.setValue(name);
    row.post();
    t.commit();
    return QString();
}

} // namespace Orders
