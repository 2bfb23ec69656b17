/*
 * Creates registration cards for a run of blank numbers, and holds the checks and saves for
 * statistics and replication rows. CreateGroup looks each number up, then posts a card through
 * DM1's QbRegCard, with a second look inside the post by way of a temporary BeforePost handler.
 * PickDistrict and TakePerformer only fill the row they are given; SaveStatistics posts it. Both
 * save functions re-read their data and return to the saved row by a key taken after the post.
 */
#include "documents/batches/CardBatches.h"

#include "common/VlmFunctionsText.h"
#include "data/Data1.h"
#include "data/Data2.h"
#include "data/RegisterNumberText.h"
#include "documents/regcards/RegCardLogic.h"
#include "platform/dataset/Dataset.h"
#include "platform/dataset/DatasetField.h"
#include "platform/dialogs/Prompt.h"
#include "platform/sql/DbConnection.h"
#include "platform/sql/SqlDialect.h"
#include "platform/sql/SqlRun.h"

#include <QSqlQuery>
#include <utility>

namespace CardBatches {

namespace {
const QString kNumber = QStringLiteral("C_Number");

// Raised inside the post when the number is stored already; the post's
// transaction rolls back and the run goes on with the next number.
struct NumberStored {};

// Whether RegCard holds the number, case aside: the index range of the
// number, then an exact comparison of what it holds.
bool numberStored(const QString& number) {
    DbConnection& c = DbConnection::current();
    const SqlDialect& d = c.dialect();
    QSqlQuery q =
        SqlRun::exec(c, QStringLiteral("Select C_Number From RegCard Where ") + d.prefixCondition(kNumber),
                     d.prefixValues(number));
    // The prefix range can hold longer numbers too: a search for ABC000012 may bring ABC0000123,
    // which the comparison rejects. Only the stored value is trimmed, so number must come without
    // outer spaces.
    while (q.next())
        if (q.value(0).toString().trimmed().toUpper() == number.toUpper())
            return true;
    return false;
}

// The dataset's BeforePost, extended while it lives.
class ExtraBeforePost {
public:
    ExtraBeforePost(Dataset& ds, Dataset::Event extra) : m_ds(ds), m_saved(ds.BeforePost) {
        // The saved handler runs first because the extra check relies on the lock it takes.
        m_ds.BeforePost = [saved = m_saved, extra = std::move(extra)](Dataset& d) {
            if (saved)
                saved(d);
            extra(d);
        };
    }
    // Puts the old handler back even when an exception ends the run, so the dataset must outlive
    // this object.
    ~ExtraBeforePost() { m_ds.BeforePost = m_saved; }
    ExtraBeforePost(const ExtraBeforePost&) = delete;
    ExtraBeforePost& operator=(const ExtraBeforePost&) = delete;

private:
    Dataset& m_ds;
    Dataset::Event m_saved;
};
} // namespace

QString GroupNumber(const QString& series, int number) {
    // Series ABC and number 42 give ABC000042; a number of more than six digits is not cut.
    return series + QStringLiteral("%1").arg(number, 6, 10, QLatin1Char('0'));
}

QString GroupIkn() {
    return RegCards::OblastCode() + QStringLiteral("000");
}

GroupResult CreateGroup(const QString& series, const QString& firstText, const QString& lastText,
                        const std::function<bool(int, int)>& progress) {
    GroupResult r;
    const QString s = series.trimmed();
    const int first = VlmFunctions::StrToIntLenient(firstText);
    const int last = VlmFunctions::StrToIntLenient(lastText);
    if (s.size() != 3 || first <= 0 || last <= 0) {
        Prompt::error(GroupMessage());
        return r;
    }
    r.valid = true;
    Dataset& cards = *DM1->QbRegCard;
    if (!cards.isActive())
        cards.open();
    // From 5 to 9 makes 5 numbers. When last is below first the total is 0, the loop does not run,
    // and the result is valid with nothing created.
    const int total = last >= first ? last - first + 1 : 0;
    // The numbers as the card table keeps them; the longest is the last.
    const auto stored = [&s](int n) { return VlmFunctions::IncRegistryNumber(GroupNumber(s, n), 0); };
    const int width = cards.fieldByName(kNumber).size();
    if (total > 0 && width > 0 && stored(last).size() > width) {
        Prompt::error(RegisterNumberText::TooLongMessage(stored(last), width));
        r.valid = false;
        return r;
    }
    // Empty except around the run's own post, so the handler ignores other inserts. It is declared
    // before check, whose handler refers to it.
    QString checking;
    ExtraBeforePost check(cards, [&checking](Dataset& d) {
        // Under the card table's lock the barcode handler took.
        if (d.state() == Dataset::State::Insert && !checking.isEmpty() && numberStored(checking))
            throw NumberStored{};
    });
    for (int n = first; n <= last; ++n) {
        // Called before each number with the count already handled: for 5 to 9, (0, 5) up to (4,
        // 5). On false the cards already posted stay.
        if (progress && !progress(n - first, total)) {
            r.stopped = true;
            break;
        }
        const QString number = GroupNumber(s, n);
        // Checked and saved in the same form.
        const QString normal = stored(n);
        // A number seen already is not tried again.
        if (numberStored(normal)) {
            ++r.existing;
            Prompt::warning(ExistsMessage(number));
            continue;
        }
        cards.append();
        cards.fieldByName(QStringLiteral("ID_TypeStatus")).Clear();
        cards.fieldByName(kNumber).setAsString(normal);
        cards.fieldByName(QStringLiteral("IKN")).setAsString(GroupIkn());
        checking = normal;
        try {
            cards.post();
            ++r.created;
        } catch (const NumberStored&) {
            // The refused card is still pending in the dataset; it is dropped so that the next
            // append starts clean.
            if (cards.state() != Dataset::State::Browse)
                cards.cancel();
            ++r.existing;
            Prompt::warning(ExistsMessage(number));
        } catch (...) {
            // Any other failure ends the whole run and goes to the caller.
            checking.clear();
            throw;
        }
        checking.clear();
    }
    return r;
}

QString StatisticsCode(const QString& code) {
    // 3510100000 gives 35101; a shorter code is kept whole.
    return code.trimmed().left(5);
}

bool DistrictCanSave(const QString& ikn, const QString& name) {
    return ikn.trimmed().size() >= 5 && !name.trimmed().isEmpty();
}

bool PerformerCanSave(const QString& ikn, const QString& name) {
    return !ikn.trimmed().isEmpty() && !name.trimmed().isEmpty();
}

bool PickDistrict(Dataset& row) {
    DatasetField& ikn = row.fieldByName(QStringLiteral("IKN"));
    const QString before = ikn.AsString().trimmed();
    DM2->RegionName.clear();
    DM2->AreaName.clear();
    const QString code = DM2->PickKoatuu(before, 2);
    // The names were cleared before the call, so an unchanged code with no area name means nothing
    // was picked. Picking the same code again brings a name and refreshes the row.
    if (code.trimmed() == before && DM2->AreaName.isEmpty())
        return false;
    if (row.state() == Dataset::State::Browse)
        row.edit();
    ikn.setAsString(StatisticsCode(code));
    row.fieldByName(QStringLiteral("S_Name"))
        .setAsString(DM2->RegionName.isEmpty() ? DM2->AreaName : DM2->RegionName);
    return true;
}

void TakePerformer(Dataset& row, int firm, const QString& name) {
    if (row.state() == Dataset::State::Browse)
        row.edit();
    row.fieldByName(QStringLiteral("IKN")).setAsString(StatisticsCode(QString::number(firm)));
    row.fieldByName(QStringLiteral("S_Name")).setAsString(name);
}

void SaveStatistics(Dataset& row) {
    if (row.state() != Dataset::State::Browse)
        row.post();
    // Read after the post and before the close, since reopening loses the current row.
    const QString ikn = row.fieldByName(QStringLiteral("IKN")).AsString();
    row.close();
    row.open();
    row.locate(QStringLiteral("IKN"), ikn);
}

QString ReplicationName(const QString& date, const QString& number) {
    return date + QStringLiteral(" № ") + number;
}

bool ReplicationCanSave(const QString& date, const QString& number, const QString& name) {
    return !date.trimmed().isEmpty() && VlmFunctions::StrToIntLenient(number) != 0 &&
           !name.trimmed().isEmpty();
}

void SaveReplication(Dataset& replications) {
    if (replications.state() != Dataset::State::Browse)
        replications.post();
    const QVariant key = replications.fieldByName(QStringLiteral("ID_RepCard")).Value();
    // QsReplication may be null and is then skipped; only the dataset passed in is placed back on
    // the saved row.
    for (Dataset* ds : {&replications, DM1->QsReplication}) {
        if (!ds)
            continue;
        ds->close();
        ds->open();
    }
    replications.locate(QStringLiteral("ID_RepCard"), key);
}

} // namespace CardBatches
