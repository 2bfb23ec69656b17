/*
 * Writes one session value into the record that a scanned code identifies and keeps the tallies
 * the panels show. Apply filters the code by length, picks the books or the cards by mode, lets
 * locate stand on the record, then edits and posts it. The tallies live in the caller's Session
 * and run on from call to call until the caller resets them.
 */
#include "documents/scanning/BarcodeScan.h"

#include "data/Data1.h"
#include "documents/RegisterBase.h"
#include "platform/dataset/Dataset.h"
#include "platform/dataset/DatasetField.h"

#include <QDateTime>

namespace BarcodeScan {

namespace {
// Stands on the record of either form of the code.
bool locate(Dataset& ds, const QString& code) {
    // A match becomes the dataset's current record, and that is the record edit() in Apply then
    // opens.
    if (!ds.isActive())
        ds.open();
    // Barcodes are digits: an exact look-up, which the barcode index answers.
    for (const QString& form : Documents::BarcodeForms(code))
        if (ds.locate(QStringLiteral("Barcode"), form))
            return true;
    return false;
}
void set(Dataset& ds, const char* column, const QVariant& value) {
    ds.fieldByName(QString::fromLatin1(column)).setValue(value);
}
} // namespace

QStringList Panels(const Session& s) {
    return {QStringLiteral("Отсканировано ") + QString::number(s.selected + s.notFound),
            QStringLiteral("Выбрано ") + QString::number(s.selected),
            QStringLiteral("Не найдено ") + QString::number(s.notFound)};
}

bool Apply(Session& s, const QString& code, const QDate& today) {
    const QString c = code.trimmed();
    // Length is the sole test of the text: 15 or 17 characters, or none, return false with both
    // counters untouched.
    if (c.size() != 16)
        return false;
    const QVariant day = QDateTime(today, QTime(0, 0));
    if (s.mode == Waybill) {
        Dataset& books = *DM1->QbBookReg;
        if (!locate(books, c)) {
            ++s.notFound;
            return true;
        }
        books.edit();
        set(books, "ID_Firm", s.assignId);
        set(books, "ID_People", s.assignId2);
        set(books, "DateState", day);
        books.post();
        ++s.selected;
        return true;
    }
    if (s.mode > 10)
        return true;
    Dataset& cards = *DM1->QbRegCard;
    if (!locate(cards, c)) {
        // A miss is counted and still returns true, because false is kept for ignored codes.
        ++s.notFound;
        return true;
    }
    cards.edit();
    switch (s.mode) {
    case Replication:
        set(cards, "ID_Replication", s.assignId);
        break;
    case Performer:
        set(cards, "ID_Performer", s.assignId);
        break;
    case State:
        set(cards, "ID_TypeStatus", s.assignId);
        set(cards, "C_Date", day);
        break;
    case Territory:
        set(cards, "IKN", s.assignText);
        break;
    default:
        break;
    }
    cards.post();
    ++s.selected;
    return true;
}

} // namespace BarcodeScan
