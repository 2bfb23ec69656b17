/*
 * Builds one filter expression from a Choice and puts it on a dataset: Apply asks Text for the
 * expression, and an empty answer is its signal to switch filtering off.
 */
#include "register/finding/RecordFilter.h"

#include "platform/dataset/Dataset.h"

namespace RecordFilter {
namespace {
// A text literal of the filter syntax: apostrophes doubled.
QString literal(QString text) {
    text.replace(QLatin1Char('\''), QStringLiteral("''"));
    return QLatin1Char('\'') + text + QLatin1Char('\'');
}
} // namespace

QString Text(const Choice& c) {
    QString text;
    if (c.Address && !c.AddressText.isEmpty())
        text = QStringLiteral("Address = ") + literal(c.AddressText);
    auto add = [&text](const QString& condition) {
        if (!text.trimmed().isEmpty())
            text += QStringLiteral(" AND ");
        text += condition;
    };
    if (c.Marked)
        add(QStringLiteral("OK = ") + literal(QString::fromUtf8("ю")));
    // The trailing * makes this a match by beginning: SheetText 12 gives Num_Planshet = '12*'. An
    // empty SheetText still adds a condition, '*'.
    if (c.Sheet)
        add(QStringLiteral("Num_Planshet = ") + literal(c.SheetText + QLatin1Char('*')));
    return text;
}

void Apply(Dataset& query, const Choice& c) {
    const QString text = Text(c);
    if (text.isEmpty()) {
        query.setFiltered(false);
        return;
    }
    query.setFilter(text);
    query.setFiltered(true);
}

} // namespace RecordFilter
