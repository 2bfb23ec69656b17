/*
 * Collects the keys of the parcels a batch works on and puts the parcel list back afterwards. The
 * constructor notes the filter, the current parcel and the holder; parcels() and listed() may then
 * narrow the list to the marked rows, and hand back plain keys that stay valid while the list
 * changes. The destructor restores the noted state, so a keeper has to live until the last parcel
 * is done.
 */
#include "register/geometry/ParcelBatch.h"

#include "data/Data1.h"
#include "platform/dataset/Dataset.h"
#include "register/MainRoutines.h"
#include "register/geometry/RegisterMainCommandsInternal.h"

namespace MainGeometry {
using namespace Internal;

namespace {
const QString kMarked = QStringLiteral("ю");
}

ListKeeper::ListKeeper(MainRoutines& main)
    : m_main(main), m_list(*TDM1::instance().QbObject), m_filter(m_list.filter()),
      m_filtered(m_list.filtered()), m_parcel(currentKey(&m_list, "ID_Object")),
      m_holder(currentKey(TDM1::instance().TbUser, "ID_User")) {}

ListKeeper::~ListKeeper() {
    try {
        // Touched only when rows() has set its own filter. Filtering is off while the text changes
        // and gets its old state last.
        if (m_list.filter() != m_filter || m_list.filtered() != m_filtered) {
            m_list.setFiltered(false);
            m_list.setFilter(m_filter);
            m_list.setFiltered(m_filtered);
        }
        // Reread before locating, as the batch has changed rows behind the list.
        m_list.refresh();
        if (m_parcel > 0)
            m_list.locate(QStringLiteral("ID_Object"), m_parcel);
        if (m_holder > 0 && TDM1::instance().TbUser->isActive())
            TDM1::instance().TbUser->locate(QStringLiteral("ID_User"), m_holder);
        m_main.RefreshParcelPanels();
    } catch (...) {
        // The error of the batch itself is the one to report.
    }
}

std::vector<int> ListKeeper::parcels(bool markedOnly) {
    return rows(markedOnly, markedOnly);
}

std::vector<int> ListKeeper::listed() {
    return rows(true, false);
}

std::vector<int> ListKeeper::rows(bool markedOnly, bool takeMarkedOnly) {
    if (markedOnly && (!m_list.filtered() || m_list.filter().trimmed().isEmpty())) {
        m_list.setFilter(QStringLiteral("Ok = '") + kMarked + QStringLiteral("'"));
        m_list.setFiltered(true);
    }
    // One statement: rows others move while the batch works are met once.
    const bool hasOk = m_list.findField(QStringLiteral("Ok")) != nullptr;
    QStringList fields{QStringLiteral("ID_Object")};
    if (hasOk)
        fields << QStringLiteral("Ok");
    std::vector<int> keys;
    if (!m_list.findField(fields.first()))
        return keys;
    for (const QVariantList& row : m_list.rowsInOrder(fields)) {
        // Under a filter of the list's own, unmarked rows still come through and are dropped here.
        // Without an Ok field no parcel counts as marked.
        if (takeMarkedOnly && (!hasOk || row.at(1).toString() != kMarked))
            continue;
        keys.push_back(row.at(0).toInt());
    }
    return keys;
}
} // namespace MainGeometry
