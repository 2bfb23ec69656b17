/*
 * Holds the texts, the save check and the group rotation used by the two lists and the NewOther
 * card. Only RotateSelected writes to the database; the others build or test strings.
 */
#include "map/objects/NoteLists.h"

#include "common/VlmFunctionsText.h"
#include "platform/dataset/Dataset.h"
#include "platform/dataset/DatasetField.h"
#include "platform/sql/Transaction.h"

namespace NoteLists {

void RotateSelected(Dataset& notes, const QVariantList& keys, const QString& answer,
                    DbConnection& connection) {
    if (keys.isEmpty())
        return;
    // Halves go to the even neighbour: "2.5" gives 2 and "3.5" gives 4.
    const int angle = int(VlmFunctions::RoundHalfEven(VlmFunctions::StrToFloatLenient(answer, 0)));
    const int keep = notes.recNo();
    try {
        Transaction t(connection);
        for (const QVariant& key : keys) {
            // locate moves the cursor to the row to edit; a key no longer present is skipped and
            // the rest still get the angle.
            if (!notes.locate(QStringLiteral("ID_Note"), key))
                continue;
            notes.edit();
            notes.fieldByName(QStringLiteral("Rotate")).setValue(angle);
            notes.post();
        }
        t.commit();
    } catch (...) {
        // The pending edit is dropped before rereading, and the cursor is restored before the
        // error goes on.
        if (notes.state() == Dataset::State::Edit)
            notes.cancel();
        notes.refresh();
        if (keep > 0)
            notes.setRecNo(keep);
        throw;
    }
    if (keep > 0)
        notes.setRecNo(keep);
}

QString DeleteNoteQuestion(const QString& note) {
    return QStringLiteral("Вы уверены, что хотите удалить условное обозначение ") + note +
           QStringLiteral(" ?");
}

QString DeleteOtherQuestion(const QString& note) {
    return QStringLiteral("Вы уверены, что хотите удалить стороннее землепользование ") + note +
           QStringLiteral(" ?");
}

QString OtherRefusal(const Dataset& other) {
    const bool named = !other.fieldByName(QStringLiteral("Note")).AsString().trimmed().isEmpty();
    const DatasetField& type = other.fieldByName(QStringLiteral("ID_TypePoint"));
    // A type of 0 counts as not chosen, just like null, and a name of blanks counts as missing.
    if (named && !type.IsNull() && type.AsInteger() != 0)
        return QString();
    return QStringLiteral("Прежде чем сохранить необходимо заполнить поле \"Землепользователь\" и \"Тип и "
                          "условное обозначение\" !");
}

} // namespace NoteLists
