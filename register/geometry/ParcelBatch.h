#pragma once
// The batches over the parcel list: the list kept as it was and each parcel
// one transaction. Shared by the register's batches and the coordinate tools.
#include "platform/sql/DbConnection.h"
#include "platform/sql/Transaction.h"
#include "register/geometry/RegisterMainCommands.h"

#include <QString>

#include <type_traits>
#include <vector>

class Dataset;
class MainRoutines;

namespace MainGeometry {

// The list as it was: filter, parcel and holder, put back on leaving.
class ListKeeper {
public:
    explicit ListKeeper(MainRoutines& main);
    ~ListKeeper();
    ListKeeper(const ListKeeper&) = delete;
    ListKeeper& operator=(const ListKeeper&) = delete;

    // The parcels of the list under its filter; with markedOnly the list
    // without a filter of its own shows the marked ones, and only marked
    // parcels are taken.
    std::vector<int> parcels(bool markedOnly);
    // The parcels the list shows, filtered to the marked ones ("Ok = 'ю'")
    // when it had no filter of its own.
    std::vector<int> listed();

private:
    std::vector<int> rows(bool markedOnly, bool takeMarkedOnly);
    MainRoutines& m_main;
    Dataset& m_list;
    QString m_filter;
    bool m_filtered;
    int m_parcel;
    int m_holder;
};

// Runs fn on every parcel, one transaction each, one gauge step each; a
// stop request ends the run after the parcel in hand. Returns the number of
// parcels done (with fn returning bool, those it returned true for).
template <typename Fn> int eachParcel(const std::vector<int>& parcels, BatchProgress& progress, Fn fn) {
    DbConnection& c = DbConnection::current();
    progress.begin(int(parcels.size()));
    struct End {
        BatchProgress& p;
        ~End() { p.end(); }
    } end{progress};
    int done = 0;
    for (int parcel : parcels) {
        {
            Transaction transaction(c);
            if constexpr (std::is_same_v<decltype(fn(c, parcel)), bool>) {
                if (fn(c, parcel))
                    ++done;
            } else {
                fn(c, parcel);
                ++done;
            }
            transaction.commit();
        }
        progress.step();
        if (progress.stopRequested())
            break;
    }
    return done;
}
} // namespace MainGeometry
