#pragma once
#include <QList>
#include <functional>

class Dataset;

// A record still in edit when its window closes: nothing typed is dropped
// without the question "Сохранить изменения?" (Да / Нет / Отмена). Да saves
// through the window's own save (the post with its handlers and checks, or
// the card's Save), Нет drops the change, Отмена keeps the window open, and a
// refused save keeps it open too.
namespace PendingEdits {

// Whether the dataset holds a changed record: in edit or insert with a value
// set since. A record put into edit and left untouched is no change.
bool changed(const Dataset& dataset);

enum class Answer { Save, Discard, Keep };
// Asks the question.
Answer ask();

// The datasets' pending records: nothing asked when none is changed; else
// one question, Да posting every changed record (the first refusal is shown
// and stops there), Нет cancelling them. True when the window may close.
bool settle(const QList<Dataset*>& datasets);

} // namespace PendingEdits
