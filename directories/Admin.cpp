/*
 * Changes the current role's rights row by row through the TbRoleLnk dataset, and puts a typed
 * password as a hash into the current TbAccess record, which the caller still has to post.
 */
#include "directories/Admin.h"

#include "data/Data2.h"
#include "platform/VlmError.h"
#include "platform/dataset/Dataset.h"
#include "platform/sql/PasswordHash.h"

namespace Admin {

namespace {
const QString kRight = QStringLiteral("ID_TypeRole");
}

int AddRights(TDM2& dm2, const QList<int>& rights) {
    Dataset& links = *dm2.TbRoleLnk;
    if (dm2.TbRole->isEmpty())
        return 0;
    int added = 0;
    for (int right : rights) {
        // A repeated number is caught too: for 4, 4 the first pass posts the row and the second
        // locates it, so one is added.
        if (links.locate(kRight, right))
            continue;
        links.append();
        links.fieldByName(kRight).setValue(right);
        links.post();
        ++added;
    }
    return added;
}

void DeleteRights(TDM2& dm2, const QList<int>& rights) {
    Dataset& links = *dm2.TbRoleLnk;
    for (int right : rights)
        if (links.locate(kRight, right))
            links.deleteRecord();
}

void ApplyPassword(TDM2& dm2, const QString& typed) {
    if (dm2.Connection().dialect().kind() != DbKind::SQLite)
        return;
    Dataset& access = *dm2.TbAccess;
    DatasetField& hash = access.fieldByName(QStringLiteral("PasswordHash"));
    if (!typed.isEmpty()) {
        hash.setValue(PasswordHash::make(typed));
        return;
    }
    // A hash already set on the new record satisfies the check.
    if (access.state() == Dataset::State::Insert && hash.AsString().isEmpty())
        throw VlmError(QStringLiteral("Необходимо ввести пароль нового пользователя !"));
}

} // namespace Admin
