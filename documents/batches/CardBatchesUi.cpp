/*
 * Builds the card description, the bound text boxes and the five state-count rows from which the
 * statistics and replication editors are assembled. The editors pass in their fields map: each box
 * made here is entered under its column name and found again by that name when a save or a command
 * needs the text on screen.
 */
#include "documents/batches/CardBatchesUi.h"

#include "platform/dataset/DatasetBindersUi.h"

#include <QFormLayout>
#include <QLineEdit>

namespace CardBatches {

Cards::CardSpec batchSpec(const char* name, const char* unit, const char* dataset, const char* table,
                          const char* newCaption, const char* editCaption, const char* focus) {
    Cards::CardSpec s;
    s.name = QString::fromLatin1(name);
    s.unit = QString::fromLatin1(unit);
    s.dataset = QString::fromLatin1(dataset);
    s.table = QString::fromLatin1(table);
    s.captionNew = QString::fromUtf8(newCaption);
    s.captionEdit = QString::fromUtf8(editCaption);
    s.captionOther = s.captionNew;
    s.focus = QString::fromLatin1(focus);
    return s;
}

QLineEdit* bound(TCardWindow* card, QHash<QString, QWidget*>& fields, const QString& column) {
    auto* e = new QLineEdit(card);
    e->setObjectName(column);
    bindEdit(e, card->logic.dataset(), column);
    fields.insert(column, e);
    return e;
}

void addStateCounts(TCardWindow* card, QHash<QString, QWidget*>& fields, QFormLayout* form) {
    const char* captions[] = {"Пусто", "База", "Брак", "Возврат", "Репликация"};
    // The caption's position picks the column, so reordering the list moves the counts: "Возврат"
    // at index 3 is bound to S3.
    for (int i = 0; i < 5; ++i)
        form->addRow(QString::fromUtf8(captions[i]), bound(card, fields, QStringLiteral("S%1").arg(i)));
}

QString shown(const QHash<QString, QWidget*>& fields, const char* column) {
    // A column without a box, or with a widget that is not a line edit, reads as empty text,
    // because qobject_cast passes a null pointer through.
    auto* e = qobject_cast<QLineEdit*>(fields.value(QString::fromLatin1(column)));
    return e ? e->text() : QString();
}

} // namespace CardBatches
