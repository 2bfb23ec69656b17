#include "directories/Seek.h"

#include "common/VlmFunctions.h"
#include "data/Data1.h"
#include "data/Data2.h"
#include "platform/VlmError.h"
#include "platform/dataset/Dataset.h"
#include "platform/sql/SqlDialect.h"
#include "platform/system/CodePage.h"

namespace Seek {

namespace {
QString g_streetCode;

Dataset* listDataset(Subject subject) {
    switch (subject) {
    case Subject::People:
        return DM1 ? DM1->QbPeople : nullptr;
    case Subject::Firm:
        return DM1 ? DM1->QbFirm : nullptr;
    case Subject::Street:
        return DM2 ? DM2->TbStreet : nullptr;
    }
    return nullptr;
}

bool digitsOnly(const QString& text) {
    for (const QChar c : text)
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return false;
    return true;
}
} // namespace

bool StartsTypedFind(QChar typed) {
    if (typed >= QLatin1Char('0') && typed <= QLatin1Char('9'))
        return true;
    return CodePage::unicodeToChar(typed.unicode(), CodePage::Page::Cp1251) >= 165;
}

QString TypedFindCaption(Subject subject) {
    switch (subject) {
    case Subject::People:
        return QStringLiteral("Найти физическое лицо");
    case Subject::Firm:
        return QStringLiteral("Найти юридическое лицо");
    case Subject::Street:
        return QStringLiteral("Найти улицу(проезд)");
    }
    return QString();
}

QString TypedFind(Subject subject, QChar typed, const QString& answer) {
    Dataset* ds = listDataset(subject);
    if (!ds)
        return QString();
    const bool byCode = typed.isDigit();
    const QString text = byCode ? VlmFunctions::DigitsOnly(answer) : answer;
    const QString field = subject == Subject::People
                              ? (byCode ? QStringLiteral("Taxcode") : QStringLiteral("Family"))
                              : (byCode ? QStringLiteral("ID_Code") : QStringLiteral("Name_Who"));
    if (ds->locate(field, text, Dataset::LoPartialKey))
        return QString();
    if (subject == Subject::People)
        return byCode ? QStringLiteral("Индивидуальный код ") + answer + QStringLiteral(" не найден в базе !")
                      : QStringLiteral("Физическое лицо ") + answer + QStringLiteral(" не найдено в базе !");
    return byCode ? QStringLiteral("Код предприятия ") + answer + QStringLiteral(" не найден в базе !")
                  : QStringLiteral("Юридическое лицо ") + answer + QStringLiteral(" не найдено в базе !");
}

void SetStreetFilter(const QString& koatuu) {
    const QString code = koatuu.trimmed();
    if (!digitsOnly(code))
        throw VlmError(QStringLiteral("Код КУАТУ ") + code + QStringLiteral(" должен состоять из цифр"));
    g_streetCode = code;
    if (DM2 && DM2->TbStreet)
        DM2->TbStreet->setFilter(code.isEmpty() ? QString() : QStringLiteral("ID_Kuatu = '%1'").arg(code));
}

QString StreetFilterCode() {
    return g_streetCode;
}

Search::Search(Subject subject, QObject* parent) : QObject(parent), m_subject(subject) {
    QbSelect = new Dataset(this);
    QbSelect->setObjectName(QStringLiteral("QbSelect"));
    QbSelect->setReadOnly(true);
}

Search::~Search() = default;

void Search::search(int option, const QString& text) {
    QbSelect->close();
    struct Query {
        const char *key, *name, *table;
        const char* columns[3];
    };
    static const Query queries[] = {
        {"ID_People", "Family", "People", {"Family", "Address", "TaxCode"}},
        {"ID_Firm", "Name_Who", "Firm", {"Name_Who", "Address", "ID_Code"}},
        {"ID_Street", "NameStreet", "Street", {"NameStreet", "NameStreet", "NameStreet"}},
    };
    const Query& q = queries[int(m_subject)];
    const bool byCode = option == 2 && m_subject != Subject::Street;
    QString sql = QStringLiteral("select %1, %2\nfrom %3\nWHERE %4 LIKE :Text ESCAPE '\\'")
                      .arg(QLatin1String(q.key), QLatin1String(q.name), QLatin1String(q.table),
                           QLatin1String(q.columns[qBound(0, option, 2)]));
    const bool filtered =
        m_subject == Subject::Street && DM2 && DM2->TbStreet->filtered() && !g_streetCode.isEmpty();
    if (filtered)
        sql += QStringLiteral(" And ID_Kuatu = :Kuatu");
    sql += QStringLiteral("\nORDER BY %1").arg(QLatin1String(q.name));
    QbSelect->setSql(sql);
    QbSelect->setParam(QStringLiteral("Text"),
                       SqlDialect::likePattern(text.trimmed(), byCode ? SqlDialect::Match::Prefix
                                                                      : SqlDialect::Match::Contains));
    if (filtered)
        QbSelect->setParam(QStringLiteral("Kuatu"), g_streetCode);
    QbSelect->open();
    findNext();
}

bool Search::canFindNext() const {
    return QbSelect->isActive();
}

bool Search::isEmpty() const {
    return !QbSelect->isActive() || QbSelect->isEmpty();
}

void Search::findNext() {
    if (isEmpty())
        return;
    const QString key = QbSelect->field(0).name();
    if (Dataset* list = listDataset(m_subject))
        list->locate(key, QbSelect->field(0).Value());
    QbSelect->next();
    if (QbSelect->eof())
        QbSelect->first();
}

} // namespace Seek
