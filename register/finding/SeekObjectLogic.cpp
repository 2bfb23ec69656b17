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

namespace SeekObject {

std::function<void()> Beep;

namespace {

QString S(const char* s) {
    return QString::fromUtf8(s);
}

void beep() {
    if (Beep)
        Beep();
}

bool ask(const QString& caption, QString& text) {
    const auto& askLine = ShellLinks::services().AskLine;
    return askLine && askLine(caption, text);
}

} // namespace

QString QuickSearchCaption(QChar typed) {
    return typed.isDigit() && typed.unicode() < 128 ? S("Найти кадастровый номер") : S("Найти адрес участка");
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
    Prompt::information(number ? S("Кадастровый номер ") + text + S(" не найден в базе !")
                               : S("Адрес земельного участка ") + text + S(" не найден в базе !"));
    return false;
}

bool FindRecordKey() {
    QString text;
    if (!ask(S("Найти земельный участок"), text))
        return false;
    long double value = 0;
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
    Prompt::information(S("Код записи ") + text + S(" не найден в базе !"));
    return false;
}

const QList<Criterion>& Criteria() {
    // Ties in the shown column keep the key order, so both back ends list alike.
    static const QList<Criterion> list = [] {
        // "%1" stands for the bound condition on the criterion's column.
        auto people = [](const char* shown, const char* order) {
            return QStringLiteral("Select U.ID_Object, U.ID_User, P.%2 From UserRec U, People P "
                                  "WHERE (U.ID_TypeOwner < 4) And (P.ID_People = U.ID_People) And (%1) "
                                  "ORDER BY P.%3, U.ID_User")
                .arg(QStringLiteral("%1"), QString::fromLatin1(shown), QString::fromLatin1(order));
        };
        auto firms = [](const char* shown, const char* order) {
            return QStringLiteral("Select U.ID_Object, U.ID_User, F.%2 From UserRec U, Firm F "
                                  "WHERE (U.ID_TypeOwner > 3) And (F.ID_Firm = U.ID_Firm) And (%1) "
                                  "ORDER BY F.%3, U.ID_User")
                .arg(QStringLiteral("%1"), QString::fromLatin1(shown), QString::fromLatin1(order));
        };
        auto parcels = [](const char* column) {
            return QStringLiteral("Select ID_Object, %2 From Object WHERE (%1) ORDER BY %2, ID_Object")
                .arg(QStringLiteral("%1"), QString::fromLatin1(column));
        };
        return QList<Criterion>{
            {"RadioButton1",
             "Edit1",
             S("Физическое лицо"),
             "P.Family",
             people("Family", "Family"),
             "Family",
             S("Физическое лицо"),
             true,
             {}},
            {"RadioButton7",
             "Edit7",
             S("Адрес проживания"),
             "P.Address",
             people("Address", "Address"),
             "Address",
             S("Адрес проживания физического лица"),
             true,
             {}},
            {"RadioButton8",
             "Edit8",
             S("Индивидуальный №"),
             "P.TaxCode",
             people("Family", "Family"),
             "Family",
             S("Физическое лицо"),
             true,
             {}},
            {"RadioButton6",
             "Edit6",
             S("Юридическое лицо"),
             "F.Name_Who",
             firms("Name_Who", "Name_Who"),
             "Name_Who",
             S("Юридическое лицо"),
             true,
             {}},
            {"RadioButton2",
             "Edit2",
             S("Адрес владельца"),
             "F.Address",
             firms("Address", "Address"),
             "Address",
             S("Адрес юридическоего лица"),
             true,
             {}},
            {"RadioButton9",
             "Edit9",
             S("Код ЕДРПОУ"),
             "F.ID_CODE",
             firms("Name_Who", "Name_Who"),
             "Name_Who",
             S("Юридическое лицо"),
             true,
             {}},
            {"RadioButton3", "Edit3", S("Адрес участка"), "Address", parcels("Address"), "Address",
             S("Адрес земельного участка"), false, "Address"},
            {"RadioButton5", "Edit5", S("Кадастровый номер"), "IKN", parcels("IKN"), "IKN",
             S("Кадастровый номер"), false, "IKN"},
            {"RadioButton4", "Edit4", S("Номеру зарисовки"), "Num_Zaris", parcels("Num_Zaris"), "Num_Zaris",
             S("Номер зарисовки"), false, "Num_Zaris"},
        };
    }();
    return list;
}

void Search::Close() {
    m_rows.clear();
    m_cursor = 0;
    m_open = false;
}

void Search::Run(int index, const QString& text) {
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
    if (m.User && dm.TbUser->isActive())
        dm.TbUser->locate(QStringLiteral("ID_User"), m.User);
}

void Search::FindNext() {
    if (!m_open || m_rows.isEmpty())
        return;
    Show(m_cursor);
    m_cursor = m_cursor + 1 < m_rows.size() ? m_cursor + 1 : 0;
}

} // namespace SeekObject
