/*
 * Keeps a register list's order and current record, and finds records by typed numbers. Sorting
 * goes from SortBy through FindSort to Requery, which turns the order line into index fields and
 * stores the line on the dataset as a property, where OrderLine reads it back. Finding goes from
 * FindCadastralOrBarcode to LocatePrefix, with BarcodeForms supplying the barcode spellings to
 * try.
 */
#include "documents/RegisterBase.h"

#include "data/Data2.h"
#include "platform/dataset/Dataset.h"
#include "platform/dataset/DatasetField.h"

namespace Documents {

// Trailing blank lines go first, so that "Select ...\nOrder By A\n" still ends in its order line
// when that is tested. A query without one simply gets the new line appended.
QString WithOrderLine(const QString& sql, const QString& orderLine) {
    QStringList lines = sql.split(QLatin1Char('\n'));
    while (!lines.isEmpty() && lines.last().trimmed().isEmpty())
        lines.removeLast();
    if (!lines.isEmpty() && lines.last().trimmed().startsWith(QLatin1String("Order "), Qt::CaseInsensitive))
        lines.removeLast();
    lines << orderLine;
    return lines.join(QLatin1Char('\n'));
}

int CurrentKey(const Dataset& list, const QString& keyField) {
    if (!list.isActive() || list.isEmpty())
        return 0;
    return list.fieldByName(keyField).AsInteger();
}

QString IndexFields(const QString& orderLine) {
    QString columns = orderLine.trimmed();
    const QString head = QStringLiteral("Order By ");
    if (columns.startsWith(head, Qt::CaseInsensitive))
        columns = columns.mid(head.size());
    QStringList fields;
    for (const QString& c : columns.split(QLatin1Char(',')))
        fields << c.trimmed();
    return fields.join(QLatin1Char(';'));
}

// An open list with rows is reordered in place when keepCurrent is set. Otherwise the index fields
// are set while the list is closed and take effect as it opens. The key field has no part in
// either path.
void Requery(Dataset& list, const QString& orderLine, const QString& keyField, bool keepCurrent) {
    const QString fields = IndexFields(orderLine);
    list.setProperty("vlmOrderLine", orderLine);
    if (keepCurrent && list.isActive() && !list.isEmpty()) {
        list.reorder(fields);
        return;
    }
    Q_UNUSED(keyField);
    list.close();
    list.setIndexFieldNames(fields);
    list.open();
}

const SortOrder* FindSort(const QList<SortOrder>& sorts, const QString& button) {
    for (const SortOrder& s : sorts)
        if (s.button == button)
            return &s;
    return nullptr;
}

void SortBy(Dataset& list, const QList<SortOrder>& sorts, const QString& button, const QString& keyField,
            bool keepCurrent) {
    if (const SortOrder* s = FindSort(sorts, button))
        Requery(list, s->orderLine, keyField, keepCurrent);
}

QString OrderLine(const Dataset& list) {
    return list.property("vlmOrderLine").toString();
}

// The key is read before the close, while there is still a current record. A key of 0 or less
// skips the search, and the list stays where opening put it.
void Reread(Dataset& list, const QString& keyField) {
    const int key = CurrentKey(list, keyField);
    list.close();
    list.open();
    if (key > 0)
        list.locate(keyField, key);
}

QStringList BarcodeForms(const QString& typed) {
    QStringList forms{typed};
    bool digits = !typed.isEmpty();
    for (QChar c : typed)
        digits = digits && c.isDigit();
    // Sixteen digits starting with 0 add the last 15 as a second form, and 15 digits add the form
    // with 0 in front. Sixteen digits starting otherwise, or text with a non-digit, stay alone.
    if (digits && typed.size() == 16 && typed.startsWith(QLatin1Char('0')))
        forms << typed.mid(1);
    else if (digits && typed.size() == 15)
        forms << QLatin1Char('0') + typed;
    return forms;
}

// The texts are tried in their order, so an earlier one wins. Empty texts are skipped because an
// empty prefix would fit any value.
bool LocatePrefix(Dataset& list, const QString& column, const QStringList& texts) {
    if (!list.isActive())
        return false;
    for (const QString& t : texts)
        if (!t.isEmpty() && list.locate(column, t, Dataset::LoPartialKey))
            return true;
    return false;
}

QString FindCadastralOrBarcode(Dataset& list, const QString& answer) {
    if (answer.contains(QLatin1Char(':'))) {
        if (LocatePrefix(list, QStringLiteral("ID_IKN"), {answer}))
            return QString();
        return QString::fromUtf8("Кадастровый номер ") + answer + QString::fromUtf8(" не найден в базе !");
    }
    // An empty answer also comes this way; its only form is skipped as empty, so the message is
    // returned.
    if (LocatePrefix(list, QStringLiteral("Barcode"), BarcodeForms(answer)))
        return QString();
    return QString::fromUtf8("Штрихкод ") + answer + QString::fromUtf8(" не найден в базе !");
}

Territory TerritoryOf(const QString& code, int kspId) {
    if (!DM2)
        return {};
    // The lookup leaves its result in DM2's own name members, so they must be read right after it;
    // the returned Territory holds copies.
    DM2->LocateKoatuu(code, kspId);
    return {DM2->AreaName, DM2->RegionName, DM2->AdviceName, DM2->PlaceName};
}

} // namespace Documents
