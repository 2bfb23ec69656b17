// Running counts of registration cards: per territory and status, per
// performing organisation and status, per replication batch and per status.
// Each count moves by one statement on its row (never read and written back),
// so cards saved at once on two workstations keep the counts exact.
#include "data/Data1.h"
#include "data/Data1Handlers.h"
#include "data/Data2.h"

#include "platform/dataset/Dataset.h"
#include "platform/sql/DbConnection.h"
#include "platform/sql/SqlDialect.h"

using namespace Data1Handlers;

namespace {
// Up: a Null count becomes 1. Down: a Null count becomes 0.
QString moved(const QString& column, bool up) {
    return up ? QStringLiteral("%1 = COALESCE(%1, 0) + 1").arg(column)
              : QStringLiteral("%1 = CASE WHEN %1 IS NULL THEN 0 ELSE %1 - 1 END").arg(column);
}
} // namespace

void TDM1::UpdateCardStatistics() {
    DbConnection& c = connection();
    // The key of the first counter row (in IKN order) whose IKN is the text;
    // null when there is none.
    auto statRow = [&](bool performers, const QString& ikn) -> QVariant {
        const QString kind = performers ? QStringLiteral("ID_Type = 1")
                                        : QStringLiteral("((ID_Type <> 1) Or (ID_Type Is Null))");
        const QVariantList row =
            firstRow(c,
                     QStringLiteral("Select ID_RegCardStat From RegCardStat Where ") + kind +
                         QStringLiteral(" And ") + c.dialect().likeCondition(QStringLiteral("IKN")) +
                         QStringLiteral(" Order By IKN, ID_RegCardStat"),
                     {SqlDialect::likePattern(ikn, SqlDialect::Match::Exact)});
        return row.isEmpty() ? QVariant() : row.first();
    };
    auto moveStatus = [&](const QVariant& row, int status, bool up) {
        // Statuses 0 to 5 have a column.
        if (row.isNull() || status < 0 || status > 5)
            return;
        exec(c,
             QStringLiteral("Update RegCardStat Set ") + moved(QStringLiteral("S%1").arg(status), up) +
                 QStringLiteral(" Where ID_RegCardStat = ?"),
             {row});
    };
    const CardValues& before = CardOld;
    const CardValues& after = CardNew;
    const bool statusChanged = before.Status != after.Status;

    // Territories: the first five characters of the cadastral number.
    if (before.IKN != after.IKN || statusChanged) {
        for (const auto& [card, up] : {std::pair{&before, false}, std::pair{&after, true}}) {
            const QString ikn = card->IKN.trimmed();
            if (ikn.size() > 4 && card->Status != -1)
                moveStatus(statRow(false, ikn.left(5)), card->Status, up);
        }
    }
    // Performing organisations: the key as text.
    if (before.Performer != after.Performer || statusChanged) {
        for (const auto& [card, up] : {std::pair{&before, false}, std::pair{&after, true}})
            if (card->Performer != -1 && card->Status != -1)
                moveStatus(statRow(true, QString::number(card->Performer)), card->Status, up);
    }
    // Replication batches.
    if (before.Replication != after.Replication) {
        for (const auto& [card, up] : {std::pair{&before, false}, std::pair{&after, true}})
            if (card->Replication != -1)
                exec(c,
                     QStringLiteral("Update RepCard Set ") + moved(QStringLiteral("Rep_Sum"), up) +
                         QStringLiteral(" Where ID_RepCard = ?"),
                     {card->Replication});
    }
    // Totals by status; an absent card moves none.
    if (statusChanged) {
        for (const auto& [card, up] : {std::pair{&before, false}, std::pair{&after, true}})
            if (card->Status != -1)
                exec(c,
                     QStringLiteral("Update TypeStatus Set ") + moved(QStringLiteral("RegCardSum"), up) +
                         QStringLiteral(" Where ID_TypeStatus = ?"),
                     {card->Status});
    }
}

// The counter datasets show the counts as stored.
void TDM1::RereadCardCounters() {
    for (Dataset* ds : {QbStatistics, QbStatFirm, QbReplication, QsReplication,
                        DM2 ? DM2->TbTypeStatus : nullptr, DM2 ? DM2->TsTypeStatus : nullptr})
        if (ds && ds->isActive() && !editing(ds))
            ds->refresh();
}
