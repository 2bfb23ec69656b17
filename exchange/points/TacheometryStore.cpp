// Total-station points stored in the current parcel.
#include "data/Data1.h"
#include "exchange/StoreSupport.h"
#include "exchange/points/Tacheometry.h"
#include "platform/VlmError.h"
#include "platform/dataset/Dataset.h"
#include "platform/dialogs/Prompt.h"
#include "register/records/RecordCommands.h"

namespace Tacheometry {
QString NewParcelQuestion() {
    // The wording ties Yes to the new parcel and No to the current one, so Import must keep its
    // answers in that sense.
    return QStringLiteral(
        "Создать новый участок (Yes) или импортировать координаты в текущий участок (No) ?");
}

// Checks the right itself, as it can be called without Import. Contents without points write
// nothing and raise no error.
void Store(TDM1& dm1, const Contents& contents) {
    if (!dm1.CanEditPoints)
        throw VlmError(QStringLiteral("Нет прав на изменение координат и контуров"));
    if (contents.Points.isEmpty())
        return;
    QList<QVariantHash> rows;
    rows.reserve(contents.Points.size());
    // The rows keep the order of the file and the station's own numbers. No sort number is given,
    // and names are cut to 20 characters.
    for (const Point& p : contents.Points)
        rows << QVariantHash{{QStringLiteral("Number"), p.Number},
                             {QStringLiteral("Name"), p.Name.left(20)},
                             {QStringLiteral("X"), p.X},
                             {QStringLiteral("Y"), p.Y},
                             {QStringLiteral("Z"), p.Z}};
    try {
        dm1.AppendVertices(dm1.TbPoint, rows);
    } catch (...) {
        StoreSupport::RethrowFailure(DbConnection::required(dm1.TbPoint->connection()),
                                     QStringLiteral("Импорт точек тахеометра"),
                                     QStringLiteral("запись %1 точек").arg(rows.size()));
    }
}

bool Import(TDM1& dm1, const Contents& contents, const Details::ShowCard& show) {
    // Checked before the question, so that a user who may not edit points is not left with a new
    // parcel that has none.
    if (!dm1.CanEditPoints)
        throw VlmError(QStringLiteral("Нет прав на изменение координат и контуров"));
    // Reads the register anew at each call, which lets the two calls below be compared.
    auto current = [&dm1] {
        Dataset* q = dm1.QbObject;
        return q->isActive() && !q->isEmpty() ? q->fieldByName(QStringLiteral("ID_Object")).Value()
                                              : QVariant();
    };
    const QVariant before = current();
    // With no current parcel the question is not asked at all, since there is nothing to import
    // into.
    if (before.isNull() || Prompt::yesNo(NewParcelQuestion())) {
        Records::NewParcel(show);
        const QVariant after = current();
        // An unchanged ID means that no parcel was made: 15 before and 15 after returns false, 15
        // and then 16 goes on to Store.
        if (after.isNull() || after == before)
            return false;
    }
    Store(dm1, contents);
    return true;
}
} // namespace Tacheometry
