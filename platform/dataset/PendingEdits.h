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

// Esc or the title bar in a record card editing `dataset`: false keeps the
// card (Отмена, a refused save, or a save that closed it already); true lets
// it close with the change dropped (nothing changed, Нет, or a series card
// whose save started its next record). `save` presses the card's Save;
// `saved` says whether the card answered "Ok".
bool cardMayClose(const Dataset& dataset, const std::function<void()>& save,
                  const std::function<bool()>& saved);

// The datasets' pending records: nothing asked when none is changed; else
// one question, Да posting every changed record (the first refusal is shown
// and stops there), Нет cancelling them. True when the window may close.
bool settle(const QList<Dataset*>& datasets);

} // namespace PendingEdits
