#pragma once
#include "forms/CardKitUi.h"

#include <QHash>

class QFormLayout;
class QLineEdit;

// What the statistics and replication editors share.
namespace CardBatches {
Cards::CardSpec batchSpec(const char* name, const char* unit, const char* dataset, const char* table,
                          const char* newCaption, const char* editCaption, const char* focus);
// A text box bound to the column, under the column's name.
QLineEdit* bound(TCardWindow* card, QHash<QString, QWidget*>& fields, const QString& column);
// "Пусто", "База", "Брак", "Возврат", "Репликация": S0 to S4.
void addStateCounts(TCardWindow* card, QHash<QString, QWidget*>& fields, QFormLayout* form);
// The text a bound box shows.
QString shown(const QHash<QString, QWidget*>& fields, const char* column);
} // namespace CardBatches
