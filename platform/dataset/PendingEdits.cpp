/*
 * Decides whether a window may close while records are still being edited, asking the user only if
 * something has changed. Both closing checks follow the same path: test for changes, ask, then
 * save, drop or keep. The card variant leaves saving to its callbacks, while the list variant
 * posts or cancels the datasets itself under the command guard.
 */
#include "platform/dataset/PendingEdits.h"

#include "platform/dataset/Dataset.h"
#include "platform/dialogs/CommandGuard.h"
#include "platform/dialogs/Prompt.h"

namespace PendingEdits {

bool changed(const Dataset& dataset) {
    const Dataset::State s = dataset.state();
    return (s == Dataset::State::Edit || s == Dataset::State::Insert) && dataset.modified();
}

Answer ask() {
    switch (Prompt::message(MsgType::Confirmation, QStringLiteral("Сохранить изменения?"),
                            MbYes | MbNo | MbCancel)) {
    case MbYes:
        return Answer::Save;
    case MbNo:
        return Answer::Discard;
    default:
        return Answer::Keep;
    }
}

bool cardMayClose(const Dataset& dataset, const std::function<void()>& save,
                  const std::function<bool()>& saved) {
    if (!changed(dataset))
        return true;
    switch (ask()) {
    case Answer::Keep:
        return false;
    case Answer::Discard:
        return true;
    case Answer::Save:
        break;
    }
    save();
    return !saved() && !changed(dataset);
}

bool settle(const QList<Dataset*>& datasets) {
    QList<Dataset*> pending;
    for (Dataset* ds : datasets)
        if (ds && changed(*ds) && !pending.contains(ds))
            pending << ds;
    if (pending.isEmpty())
        return true;
    switch (ask()) {
    case Answer::Keep:
        return false;
    case Answer::Discard:
        return CommandGuard::run([&pending] {
            for (Dataset* ds : pending)
                ds->cancel();
        });
    case Answer::Save:
        break;
    }
    // Records are posted one by one: a refusal at the second leaves the first posted and the third
    // untouched, still in edit.
    for (Dataset* ds : pending)
        if (!CommandGuard::run([ds] { ds->post(); }) || changed(*ds))
            return false;
    return true;
}

} // namespace PendingEdits
