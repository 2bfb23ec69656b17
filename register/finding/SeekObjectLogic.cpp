/*
 * Moves the register's live queries to a parcel, or to a parcel and its holder, from text the user
 * gives. QuickSearch and FindRecordKey ask for one line and do a single locate, with a beep and a
 * message on a miss. Search instead runs an entry of Criteria() as SQL, keeps the matches in
 * memory and steps through them by locating their keys. Run has to come before FindNext or Show,
 * which do nothing while the list is closed.
 */
#include "register/finding/SeekObjectLogic.h"

#include "common/VlmFunctions.h"
#include "data/Data1.h"
#include "data/Data2.h"
#include "platform/VlmError.h"
#include "platform/dataset/Dataset.h"
#include "platform/dialogs/Prompt.h"
#include "platform/sql/DbConnection.h"
#include "platform/sql/SqlDialect.h"
#include "platform/sql/SqlRun.h"
#include "shell/ShellLinks.h"

#include <QSqlQuery>
#include <QSqlRecord>

using namespace Qt::StringLiterals;

namespace SeekObject {

std::function<void()> Beep;

namespace {

void beep() {
    if (Beep)
        Beep();
}

// With no AskLine service installed this answers false, the same as a cancelled dialog, so callers
// need no check of their own.
bool ask(const QString& caption, QString& text) {
    const auto& askLine = ShellLinks::services().AskLine;
    return askLine && askLine(caption, text);
}

} // namespace

// The limit of 128 matters because isDigit also accepts digits of other scripts; those go to the
// address search. QuickSearch repeats this test and the two must agree, or the caption would name
// a different column from the one searched.
QString QuickSearchCaption(QChar typed) {
    return typed.isDigit() && typed.unicode() < 128 ? u"Найти кадастровый номер"_s : u"Найти адрес участка"_s;
}

bool QuickSearch(QChar typed) {
    const bool number = typed.isDigit() && typed.unicode() < 128;
    QString text(typed);
    if (!ask(QuickSearchCaption(typed), text))
        return false;
    Dataset* q = TDM1::instance().QbObject;
    if (q->isActive() &&
        q->locate(number ? QStringLiteral("IKN") : QStringLiteral("Address"), text, Dataset::LoPartialKey))
        return true;
    beep();
    Prompt::information(number ? u"Кадастровый номер "_s + text + u" не найден в базе !"_s
                               : u"Адрес земельного участка "_s + text + u" не найден в базе !"_s);
    return false;
}

bool FindRecordKey() {
    QString text;
    if (!ask(u"Найти земельный участок"_s, text))
        return false;
    long double value = 0;
    // Text that cannot be read as a number becomes 0 instead of an error; the lookup goes on with
    // key 0, and a miss is reported with the text as typed.
    try {
        value = VlmFunctions::StrToFloatLenient(text, 0);
    } catch (const VlmError&) {
        value = 0;
    }
    const qint64 key = VlmFunctions::RoundHalfEven(value);
    Dataset* q = TDM1::instance().QbObject;
    if (q->isActive() && q->locate(QStringLiteral("ID_Object"), QVariant(qlonglong(key))))
        return true;
    beep();
    Prompt::information(u"Код записи "_s + text + u" не найден в базе !"_s);
    return false;
}

const QList<Criterion>& Criteria() {
    // Ties in the shown column keep the key order, so both back ends list alike.
    static const QList<Criterion> list = [] {
        // "%1" stands for the bound condition on the criterion's column.
        auto people = [](const char* shown, const char* order) {
            // All arguments are substituted in one pass, and %1 is replaced by itself, so it
            // survives for Run to fill with the condition. people("Family", "Family") selects
            // P.Family and ends in ORDER BY P.Family, U.ID_User. Run reads the columns by
            // position: parcel, holder, shown text.
            return QStringLiteral("Select U.ID_Object, U.ID_User, P.%2 From UserRec U, People P "
                                  "WHERE (U.ID_TypeOwner < 4) And (P.ID_People = U.ID_People) And (%1) "
                                  "ORDER BY P.%3, U.ID_User")
                .arg(QStringLiteral("%1"), QString::fromLatin1(shown), QString::fromLatin1(order));
        };
        auto firms = [](const char* shown, const char* order) {
            // The owner type splits holder rows between this query and the one for people: below 4
            // joins People, above 3 joins Firm.
            return QStringLiteral("Select U.ID_Object, U.ID_User, F.%2 From UserRec U, Firm F "
                                  "WHERE (U.ID_TypeOwner > 3) And (F.ID_Firm = U.ID_Firm) And (%1) "
                                  "ORDER BY F.%3, U.ID_User")
                .arg(QStringLiteral("%1"), QString::fromLatin1(shown), QString::fromLatin1(order));
        };
        auto parcels = [](const char* column) {
            // No holder column here, so the shown text is the second column, which Run reads when
            // Holder is false.
            return QStringLiteral("Select ID_Object, %2 From Object WHERE (%1) ORDER BY %2, ID_Object")
                .arg(QStringLiteral("%1"), QString::fromLatin1(column));
        };
        return QList<Criterion>{
            {"RadioButton1",
             "Edit1",
             u"Физическое лицо"_s,
             "P.Family",
             people("Family", "Family"),
             "Family",
             u"Физическое лицо"_s,
             true,
             {}},
            {"RadioButton7",
             "Edit7",
             u"Адрес проживания"_s,
             "P.Address",
             people("Address", "Address"),
             "Address",
             u"Адрес проживания физического лица"_s,
             true,
             {}},
            {"RadioButton8",
             "Edit8",
             u"Индивидуальный №"_s,
             "P.TaxCode",
             people("Family", "Family"),
             "Family",
             u"Физическое лицо"_s,
             true,
             {}},
            {"RadioButton6",
             "Edit6",
             u"Юридическое лицо"_s,
             "F.Name_Who",
             firms("Name_Who", "Name_Who"),
             "Name_Who",
             u"Юридическое лицо"_s,
             true,
             {}},
            {"RadioButton2",
             "Edit2",
             u"Адрес владельца"_s,
             "F.Address",
             firms("Address", "Address"),
             "Address",
             u"Адрес юридическоего лица"_s,
             true,
             {}},
            {"RadioButton9",
             "Edit9",
             u"Код ЕДРПОУ"_s,
             "F.ID_CODE",
             firms("Name_Who", "Name_Who"),
             "Name_Who",
             u"Юридическое лицо"_s,
             true,
             {}},
            {"RadioButton3", "Edit3", u"Адрес участка"_s, "Address", parcels("Address"), "Address",
             u"Адрес земельного участка"_s, false, "Address"},
            {"RadioButton5", "Edit5", u"Кадастровый номер"_s, "IKN", parcels("IKN"), "IKN",
             u"Кадастровый номер"_s, false, "IKN"},
            {"RadioButton4", "Edit4", u"Номеру зарисовки"_s, "Num_Zaris", parcels("Num_Zaris"), "Num_Zaris",
             u"Номер зарисовки"_s, false, "Num_Zaris"},
        };
    }();
    return list;
}

// m_criterion is kept, so CriterionIndex still names the last criterion run.
void Search::Close() {
    m_rows.clear();
    m_cursor = 0;
    m_open = false;
}

void Search::Run(int index, const QString& text) {
    // Closing first means that a bad index, or an error thrown by the query, leaves an empty
    // closed list and not the previous matches.
    Close();
    const QList<Criterion>& all = Criteria();
    if (index < 0 || index >= all.size())
        return;
    const Criterion& c = all.at(index);
    m_criterion = index;
    TDM1& dm = TDM1::instance();
    if (!c.Locate.isEmpty() && dm.QbObject->isActive())
        dm.QbObject->locate(c.Locate, text, Dataset::LoPartialKey);

    DbConnection& conn = DbConnection::current();
    const QString sql = c.Sql.arg(conn.dialect().likeCondition(c.Column));
    QSqlQuery q =
        SqlRun::exec(conn, sql, {SqlDialect::likePattern(text.trimmed(), SqlDialect::Match::Contains)});
    QList<Match> rows;
    while (q.next()) {
        Match m;
        m.Object = q.value(0).toInt();
        if (c.Holder) {
            m.User = q.value(1).toInt();
            m.Text = q.value(2).toString();
        } else {
            m.Text = q.value(1).toString();
        }
        rows << m;
    }
    m_rows = rows;
    // Set even when nothing matched: an open list with no rows tells a finished search from one
    // not run.
    m_open = true;
    FindNext();
}

void Search::Show(int row) {
    if (!m_open || row < 0 || row >= m_rows.size())
        return;
    TDM1& dm = TDM1::instance();
    const Match& m = m_rows.at(row);
    // A match the register does not show leaves it where it is.
    if (dm.QbObject->isActive())
        dm.QbObject->locate(QStringLiteral("ID_Object"), m.Object);
    // User is 0 for parcel criteria, which leaves the holder query alone.
    if (m.User && dm.TbUser->isActive())
        dm.TbUser->locate(QStringLiteral("ID_User"), m.User);
}

void Search::FindNext() {
    if (!m_open || m_rows.isEmpty())
        return;
    Show(m_cursor);
    // With three matches the cursor runs 0, 1, 2, 0; after Run it stands at 1 while row 0 is
    // shown. A single match keeps it at 0.
    m_cursor = m_cursor + 1 < m_rows.size() ? m_cursor + 1 : 0;
}

} // namespace SeekObject
