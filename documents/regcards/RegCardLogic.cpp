/*
 * Carries out the commands of the registration card list on the shared datasets of DM1 and DM2.
 * The filter and order line last applied are kept in one process-wide record, so a new sort keeps
 * the filter, and Requery is the place that changes both. Recount rebuilds the stored card counts
 * in one transaction and then refreshes the open lists that show them. The remaining functions
 * search, mark, delete and batch-edit cards, restore saved list positions and line up the datasets
 * for printing. Several of them move the cursor of a shared dataset, which the window sees as
 * well.
 */
#include "documents/regcards/RegCardLogic.h"

#include "data/Data1.h"
#include "data/Data2.h"
#include "data/ModuleHost.h"
#include "data/RegisterNumberValue.h"
#include "forms/FormProtocol.h"
#include "platform/dataset/Dataset.h"
#include "platform/dataset/DatasetField.h"
#include "platform/dialogs/Prompt.h"
#include "platform/sql/DbConnection.h"
#include "platform/sql/SqlDialect.h"
#include "platform/sql/SqlRun.h"
#include "platform/sql/Transaction.h"
#include "platform/system/IniFile.h"
#include "register/printing/RegisterPrinting.h"
#include "shell/Settings.h"

#include <QDir>
#include <QHash>
#include <QSqlQuery>
#include <array>
#include <functional>
#include <map>

using namespace Qt::StringLiterals;

namespace RegCards {

namespace {
const QString kKey = QStringLiteral("ID_RegCard");

// The filter and order line behind the card list, as CurrentFilter and CurrentOrder report them.
// Before the first Requery there is no condition and the order is by number.
struct CardQuery {
    CardFilter filter;
    QString order = QStringLiteral("Order By C_Number_Value");
};
CardQuery& query() {
    static CardQuery q;
    return q;
}
} // namespace

const QList<Documents::SortOrder>& Sorts() {
    // SortBy finds an entry by its first text, so that text must equal the button's name exactly,
    // odd spellings included. The last text goes into the statement as it stands.
    static const QList<Documents::SortOrder> sorts = {
        // Numbers of one series by value, leading zeros aside.
        {u"sbSortNumber"_s, u"Сортировка по серии и номеру карточки"_s, u"Order By C_Number_Value"_s},
        {u"sbSortIKN"_s, u"Сортировка по кадастровому номеру"_s, u"Order By IKN"_s},
        {u"sbSortStatus"_s, u"Сортировка по состоянию карточки"_s, u"Order By ID_TypeStatus"_s},
        {u"sbSortReplication"_s, u"Сортировка по репликациям"_s, u"Order By ID_Replication"_s},
        {u"sbSortCode"_s, u"Сортировка по порядку сохдания"_s, u"Order By ID_RegCard"_s},
        {u"sbSortBarCode"_s, u"Сортировка по штрих-коду"_s, u"Order By BarCode"_s},
        {u"sbSordFirms"_s, u"Сортировка по исполнителю"_s, u"Order By ID_Performer, C_Number_Value"_s},
        // Unmarked cards first on every back end.
        {u"sbSortFlag"_s, u"Сортировка по отмеченным"_s, u"Order By Flag NULLS FIRST"_s},
    };
    return sorts;
}

QString InitialOrder() {
    return QStringLiteral("Order By C_Number_Value");
}

// For states 1 and 3, chosen gives "((ID_TypeStatus = :State0) Or (ID_TypeStatus = :State1))" with
// State0 = 1 and State1 = 3. Not chosen uses "<>" joined by And, since a card has to differ from
// each listed state. An empty list leaves the condition empty, which CardSql turns into a
// statement without Where.
CardFilter StateFilter(const QList<int>& states, bool chosen) {
    CardFilter f;
    QStringList parts;
    for (int i = 0; i < states.size(); ++i) {
        // Parameters are named by position and not by state, so a state listed twice still gets
        // two separate names.
        const QString name = QStringLiteral("State%1").arg(i);
        parts << QStringLiteral("(ID_TypeStatus %1 :%2)")
                     .arg(chosen ? QStringLiteral("=") : QStringLiteral("<>"), name);
        f.params.insert(name, states[i]);
    }
    if (!parts.isEmpty())
        f.condition = QLatin1Char('(') +
                      parts.join(chosen ? QStringLiteral(" Or ") : QStringLiteral(" And ")) +
                      QLatin1Char(')');
    return f;
}

CardFilter ReplicationFilter(int replication) {
    CardFilter f;
    f.condition = QStringLiteral("(ID_Replication = :Replication)");
    f.params.insert(QStringLiteral("Replication"), replication);
    return f;
}

QString CardSql(const CardFilter& filter, const QString& orderLine) {
    QStringList lines{
        RegisterNumberValue::SelectWithKey(QStringLiteral("C_Number"), RegisterNumberValue::kCardKey),
        QStringLiteral("From RegCard")};
    if (!filter.condition.isEmpty())
        lines << QStringLiteral("Where ") + filter.condition;
    // The order stands on a line of its own at the end, so it can be exchanged without touching
    // the rest of the statement.
    lines << orderLine;
    return lines.join(QLatin1Char('\n'));
}

void Requery(const CardFilter& filter, const QString& orderLine) {
    Dataset& cards = *DM1->QbRegCard;
    // Built with the initial order whatever orderLine is; the requested order is handed to
    // Documents::Requery.
    const QString sql = CardSql(filter, InitialOrder());
    // The parameters are compared too, because two replications share the same statement text and
    // differ only in the bound value. This must come before the stored filter is overwritten
    // below, or the comparison would always succeed.
    const bool sameStatement =
        cards.isActive() && cards.sql() == sql && query().filter.params == filter.params;
    query().filter = filter;
    query().order = orderLine;
    if (sameStatement) {
        Documents::Requery(cards, orderLine, kKey);
        return;
    }
    // The key has to be taken while the set is still open on its row; it is used to return to the
    // same card after the new statement has run.
    const int key = Documents::CurrentKey(cards, kKey);
    cards.close();
    cards.setSql(sql);
    // The values are set after the statement that names them and before the set is opened again.
    for (auto it = filter.params.begin(); it != filter.params.end(); ++it)
        cards.setParam(it.key(), it.value());
    Documents::Requery(cards, orderLine, kKey, false);
    if (key > 0)
        cards.locate(kKey, key);
}

QString CurrentOrder() {
    return query().order;
}

CardFilter CurrentFilter() {
    return query().filter;
}

void SortBy(const QString& button) {
    // The stored filter is passed back in, so sorting does not widen the list. An unknown button
    // changes nothing.
    if (const Documents::SortOrder* s = Documents::FindSort(Sorts(), button))
        Requery(query().filter, s->orderLine);
}

QString StatisticsOrderLine(const QString& current, const QString& column, bool* descending) {
    // Choosing the column already in order turns the direction round: "Order by S1" becomes "Order
    // by S1 DESC", and the next choice gives "Order by S1" again. A different column starts
    // ascending, even when the old order was descending.
    const bool desc = !current.contains(QLatin1String("DESC"), Qt::CaseInsensitive) &&
                      current.contains(column, Qt::CaseInsensitive);
    if (descending)
        *descending = desc;
    return QStringLiteral("Order by ") + column + (desc ? QStringLiteral(" DESC") : QString());
}

bool SortStatistics(Dataset& statistics, const QString& column) {
    QStringList lines = statistics.sql().split(QLatin1Char('\n'));
    bool desc = false;
    // The last line of the statement is taken as its current order, so a statistics statement must
    // end with its order line and no line after it.
    const QString line = StatisticsOrderLine(lines.value(lines.size() - 1), column, &desc);
    statistics.close();
    statistics.setSql(Documents::WithOrderLine(statistics.sql(), line));
    statistics.open();
    return desc;
}

QString QuickFindCaption(QChar typed) {
    return typed.isDigit() ? u"Найти кад.номер/штрих-код"_s : u"Найти рег.карточку"_s;
}

// The first typed character and the answer together choose the column. A non-digit searches
// C_Number; after a digit, an answer with a colon such as "35:24" searches IKN, and one without,
// such as "1234", searches Barcode. An empty result means the card was found or there was nothing
// to search; otherwise it is the message to show.
QString QuickFind(Dataset& cards, QChar typed, const QString& answer) {
    if (!cards.isActive() || cards.isEmpty())
        return QString();
    if (!typed.isDigit()) {
        if (Documents::LocatePrefix(cards, QStringLiteral("C_Number"), {answer}))
            return QString();
        return u"Регистрационная карточка "_s + answer + u" не найдена в базе !"_s;
    }
    if (answer.contains(QLatin1Char(':'))) {
        if (Documents::LocatePrefix(cards, QStringLiteral("IKN"), {answer}))
            return QString();
        return u"Кадастровый номер "_s + answer + u" не найден в базе !"_s;
    }
    if (Documents::LocatePrefix(cards, QStringLiteral("Barcode"), Documents::BarcodeForms(answer)))
        return QString();
    return u"Штрихкод "_s + answer + u" не найден в базе !"_s;
}

void ToggleMark(Dataset& cards) {
    if (!Forms::hasRows(cards))
        return;
    if (!Forms::editing(cards))
        cards.edit();
    DatasetField& flag = cards.fieldByName(QStringLiteral("Flag"));
    if (flag.AsString() != u"ю"_s)
        flag.setAsString(u"ю"_s);
    else
        flag.setValue(QVariant());
    // Moving off the row posts the edit, and repeated calls mark one card after another down the
    // list.
    cards.next();
    // On the last card there is no next one to post the change.
    if (Forms::editing(cards))
        cards.post();
}

// False means nothing was deleted, either because the list has no rows or because the user
// declined.
bool DeleteCard(Dataset& cards) {
    if (!Forms::hasRows(cards))
        return false;
    if (!Prompt::confirm(u"Вы уверены, что хотите удалить регистрационную карточку - "_s +
                         cards.fieldByName(QStringLiteral("C_Number")).AsString() + u" ?"_s))
        return false;
    cards.deleteRecord();
    return true;
}

QString Recount() {
    DbConnection& c = DbConnection::current();
    QStringList skipped;
    {
        // All counts are read and written inside this transaction. Its block closes before the
        // lists are refreshed, so they read committed figures.
        Transaction t(c);
        // In PostgreSQL this lock holds back other sessions' changes to RegCard until the commit
        // while still letting them read. Without it, cards saved between the queries below could
        // make the replication, state and statistics totals disagree.
        if (c.dialect().kind() == DbKind::PostgreSQL)
            SqlRun::exec(c,
                         QStringLiteral("LOCK TABLE %1 IN SHARE ROW EXCLUSIVE MODE")
                             .arg(c.dialect().quoteIdentifier(QStringLiteral("RegCard"))),
                         {}, SqlText::Ready);
        // Runs a query of key and count, then writes each count to the row of that key. The result
        // is read to its end before the first update, and groups with a null key are left out
        // because they have no row to go to. The update must take the count first and the key
        // second.
        const auto pairs = [&](const QString& sql, const QString& update) {
            QSqlQuery q = SqlRun::exec(c, sql);
            QList<std::pair<QVariant, QVariant>> rows;
            while (q.next())
                if (!q.value(0).isNull() && !q.value(1).isNull())
                    rows << std::pair{q.value(0), q.value(1)};
            for (const auto& [key, count] : rows)
                SqlRun::exec(c, update, {count, key});
        };
        pairs(QStringLiteral("Select ID_Replication, Count(*) From RegCard Group By ID_Replication"),
              QStringLiteral("Update RepCard Set Rep_Sum = ? Where ID_RepCard = ?"));
        // A card without a state counts as state 0 ("Пусто"), as its save counts it.
        pairs(QStringLiteral("Select Coalesce(ID_TypeStatus, 0), Count(*) From RegCard Group By "
                             "Coalesce(ID_TypeStatus, 0)"),
              QStringLiteral("Update TypeStatus Set RegCardSum = ? Where ID_TypeStatus = ?"));

        using Counts = std::array<qint64, 6>;
        // Districts: the cards by the first five characters of IKN and state.
        std::map<QString, Counts> districts;
        {
            // One pass over the cards gives the counts for each five-character district, so short
            // statistics codes need no query of their own. The sorted map lets a code find its
            // districts side by side: "35" adds up "35:24" and "35:25", while "35:24" takes just
            // one.
            QSqlQuery q = SqlRun::exec(c,
                                       QStringLiteral("Select substr(IKN, 1, 5), Coalesce(ID_TypeStatus, 0), "
                                                      "Count(*) From RegCard Where IKN Is Not Null Group By "
                                                      "substr(IKN, 1, 5), Coalesce(ID_TypeStatus, 0)"),
                                       {}, SqlText::Ready);
            while (q.next()) {
                const int state = q.value(1).isNull() ? -1 : q.value(1).toInt();
                // RegCardStat has the columns S0 to S5, so other states are not counted. The test
                // must precede the index, as the array has six elements.
                if (state >= 0 && state < 6)
                    districts[q.value(0).toString()][size_t(state)] += q.value(2).toLongLong();
            }
        }
        // Performers: the cards by performer and state.
        std::map<qint64, Counts> performers;
        {
            QSqlQuery q =
                SqlRun::exec(c, QStringLiteral("Select ID_Performer, Coalesce(ID_TypeStatus, 0), Count(*) "
                                               "From RegCard Where ID_Performer Is Not Null Group By "
                                               "ID_Performer, Coalesce(ID_TypeStatus, 0)"));
            while (q.next()) {
                const int state = q.value(1).isNull() ? -1 : q.value(1).toInt();
                if (state >= 0 && state < 6)
                    performers[q.value(0).toLongLong()][size_t(state)] += q.value(2).toLongLong();
            }
        }
        QList<std::pair<QVariant, Counts>> rows;
        {
            QSqlQuery q =
                SqlRun::exec(c, QStringLiteral("Select ID_RegCardStat, IKN, ID_Type From RegCardStat"));
            while (q.next()) {
                const QString ikn = q.value(1).toString().trimmed();
                // Starts at zero, so a row that no card matches is written with zeros and does not
                // keep its earlier figures.
                Counts counts{};
                // In a row of type 1 the IKN column holds a performer's key and not a cadastral
                // number. Other rows are counted by the beginning of the cards' IKN.
                if (q.value(2).toInt() == 1 && !q.value(2).isNull()) {
                    bool whole = false;
                    const qint64 firm = ikn.toLongLong(&whole);
                    if (!whole) {
                        // The row is not added to the updates, so its stored figures stay as they
                        // were. Its code is named in the text returned to the caller.
                        skipped << q.value(1).toString();
                        continue;
                    }
                    if (auto it = performers.find(firm); it != performers.end())
                        counts = it->second;
                } else if (ikn.size() <= 5) {
                    // The districts whose five characters begin with the row's code.
                    for (auto it = districts.lower_bound(ikn);
                         it != districts.end() && it->first.startsWith(ikn); ++it)
                        for (size_t s = 0; s < 6; ++s)
                            counts[s] += it->second[s];
                } else {
                    // A code longer than five characters is finer than the district totals above,
                    // so its cards are counted by a prefix search of their own.
                    QSqlQuery n =
                        SqlRun::exec(c,
                                     QStringLiteral("Select Coalesce(ID_TypeStatus, 0), Count(*) From "
                                                    "RegCard Where ") +
                                         c.dialect().likeCondition(QStringLiteral("IKN")) +
                                         QStringLiteral(" Group By Coalesce(ID_TypeStatus, 0)"),
                                     {SqlDialect::likePattern(ikn, SqlDialect::Match::Prefix)});
                    while (n.next()) {
                        const int state = n.value(0).isNull() ? -1 : n.value(0).toInt();
                        if (state >= 0 && state < 6)
                            counts[size_t(state)] += n.value(1).toLongLong();
                    }
                }
                rows << std::pair{q.value(0), counts};
            }
        }
        // The updates wait until the loop reading the same table has finished. The order of the
        // values must follow S0 to S5, with the key last.
        for (const auto& [key, counts] : rows)
            SqlRun::exec(
                c,
                QStringLiteral("Update RegCardStat Set S0 = ?, S1 = ?, S2 = ?, S3 = ?, S4 = ?, S5 = ? Where "
                               "ID_RegCardStat = ?"),
                {counts[0], counts[1], counts[2], counts[3], counts[4], counts[5], key});
        t.commit();
    }
    // Sets that are closed or being edited are passed over, so a refresh does not disturb a row
    // the user is still changing.
    for (Dataset* ds : {DM1->QbReplication, DM1->QsReplication, DM1->QbStatistics, DM1->QbStatFirm,
                        DM2->TbTypeStatus, DM2->TsTypeStatus})
        if (ds && ds->isActive() && !Forms::editing(*ds))
            ds->refresh();
    // An empty text tells the caller that no row was skipped.
    if (skipped.isEmpty())
        return QString();
    return u"Строки статистики по исполнителям с кодом, который не является целым числом, не "
           "пересчитаны: "_s +
           skipped.join(QStringLiteral(", "));
}

// Works through the shared card list itself, so the cursor ends on the last card it reached. Each
// card is posted separately: when progress returns false, the cards already posted keep the new
// value and the rest are untouched. The result is the number posted, which can be lower than the
// number of keys.
int AssignToCards(const QString& column, const QVariant& value, const QList<int>& keys,
                  const std::function<bool(int, int)>& progress) {
    Dataset& cards = *DM1->QbRegCard;
    int posted = 0;
    for (int i = 0; i < keys.size(); ++i) {
        // Asked before each card with its zero-based index and the total, so stopping at index 2
        // of 5 leaves two cards handled at most.
        if (progress && !progress(i, int(keys.size())))
            break;
        // A key that is not in the list as currently filtered is skipped and not counted.
        if (!cards.locate(kKey, keys[i]))
            continue;
        cards.edit();
        cards.fieldByName(column).setValue(value);
        cards.post();
        ++posted;
    }
    return posted;
}

QString OblastCode() {
    const QString code = Settings::Text(Setting::edOblastCode).trimmed();
    // A blank setting, or one of spaces alone, falls back to 35.
    return code.isEmpty() ? QStringLiteral("35") : code;
}

QString PanelsFile() {
    return QDir(moduleHost().ProgramFolder()).filePath(QStringLiteral("pqv.ini"));
}

Panels ReadPanels(const QString& iniFile) {
    Panels p;
    const IniFile ini(iniFile);
    const QString section = QStringLiteral("Cards");
    const auto integer = [&](const char* key, int& value) {
        // The field's present value serves as the default, so a key absent from the file keeps the
        // value Panels starts with.
        value = ini.ReadInteger(section, QString::fromLatin1(key), value);
    };
    integer("PanelLeft", p.PanelLeft);
    integer("PanelRight", p.PanelRight);
    integer("PanelCards", p.PanelCards);
    integer("PanelObjects", p.PanelObjects);
    integer("PanelStatistics", p.PanelStatistics);
    integer("PanelReplication", p.PanelReplication);
    integer("PanelStatus", p.PanelStatus);
    integer("PanelStatFirms", p.PanelStatFirms);
    integer("CardsCode", p.CardsCode);
    integer("ReplicationCode", p.ReplicationCode);
    integer("StatusCode", p.StatusCode);
    p.StatisticsCode = ini.ReadString(section, QStringLiteral("StatisticsCode"), QString());
    p.StatFirmsCode = ini.ReadString(section, QStringLiteral("StatFirmsCode"), QString());
    return p;
}

void PositionLists(const Panels& p) {
    const auto standOn = [](Dataset* ds, const char* field, const QVariant& value) {
        // Closed sets are passed over, so the lists must be opened before this is called. The test
        // for empty text matters just for the two statistics codes, since an integer never turns
        // into empty text.
        if (ds && ds->isActive() && !value.toString().isEmpty())
            ds->locate(QString::fromLatin1(field), value);
    };
    standOn(DM1->QbRegCard, "ID_RegCard", p.CardsCode);
    standOn(DM1->QbReplication, "ID_RepCard", p.ReplicationCode);
    standOn(DM2->TbTypeStatus, "ID_TypeStatus", p.StatusCode);
    standOn(DM1->QbStatistics, "IKN", p.StatisticsCode);
    standOn(DM1->QbStatFirm, "IKN", p.StatFirmsCode);
}

void PrintCard() {
    Dataset& links = *DM1->TbRegCardLnk;
    Dataset& parcels = *DM1->QbObject;
    // The parcel comes from the current link row of the current card. With no card or no link it
    // stays null, and the message below is shown instead of printing.
    const QVariant parcel = Forms::hasRows(*DM1->QbRegCard) && Forms::hasRows(links)
                                ? links.fieldByName(QStringLiteral("ID_Object")).Value()
                                : QVariant();
    // The parcel list is searched only when it does not already stand on the wanted parcel. When
    // the search succeeds, the list is left on that parcel for the print.
    const bool here =
        !parcel.isNull() && parcels.isActive() &&
        ((Forms::hasRows(parcels) &&
          parcels.fieldByName(QStringLiteral("ID_Object")).Value().toLongLong() == parcel.toLongLong()) ||
         parcels.locate(QStringLiteral("ID_Object"), parcel));
    if (!here) {
        Prompt::information(NoParcelMessage());
        return;
    }
    // The print reads the parcel's cards, standing on its newest: it is
    // put on the card chosen here.
    Dataset& parcelCards = *DM1->QiRegCard;
    if (!parcelCards.isActive())
        parcelCards.open();
    parcelCards.locate(QStringLiteral("ID_RegCard"),
                       DM1->QbRegCard->fieldByName(QStringLiteral("ID_RegCard")).Value());
    RegisterPrinting::RegistrationCard();
}

} // namespace RegCards
