#include "GeometryDbFixture.h"

#include "geometry/CadastralBlocks.h"
#include "platform/sql/Transaction.h"

#include <barrier>
#include <mutex>
#include <set>
#include <string>
#include <thread>

using namespace Geometry;

namespace {
const QString kBlock = QStringLiteral("1234567890:01:001");

// One workstation giving its parcel the next number of the block, as the
// register's numbering commands do: the prefix locked, the last number read
// and the parcel written in one transaction.
QString numberParcel(DbConnection& c, int parcel) {
    Transaction transaction(c);
    Db::LockCadastralPrefix(c, kBlock);
    const Db::NumbersUnder others = Db::NumbersUnderPrefix(c, kBlock, parcel);
    const std::optional<QString> next = NextCadastralNumber(others.LastIkn);
    if (others.Count == 0 || !next)
        throw VlmError(QStringLiteral("no number after ") + others.LastIkn);
    TestDb::runOn(c, QStringLiteral("UPDATE Object SET IKN = ? WHERE ID_Object = ?"), {*next, parcel});
    transaction.commit();
    return *next;
}
} // namespace

// Two workstations number parcels of one block at the same moment, round
// after round: every parcel gets a number of its own and none is skipped.
VLM_BOTH_BACKENDS(CadastralNumbering, TwoWorkstationsAtOnceGetDistinctNumbers, GeoDb& t) {
    constexpr int kRounds = 40;
    t.parcel({.IKN = kBlock + ":0007", .Address = "вул. Лісова, 7", .ID_Type = {}});
    std::vector<int> parcels[2];
    for (std::vector<int>& mine : parcels)
        for (int r = 0; r < kRounds; ++r)
            mine.push_back(t.parcel({}));

    // Each thread opens its own connection: a connection belongs to the
    // thread that made it.
    std::mutex opening;
    std::barrier together(2);
    std::vector<QString> got[2];
    QString errors[2];
    const auto workstation = [&](int w) {
        try {
            std::unique_ptr<DbConnection> c;
            {
                std::lock_guard<std::mutex> lock(opening);
                c = t.another();
            }
            for (int r = 0; r < kRounds; ++r) {
                together.arrive_and_wait();
                got[w].push_back(numberParcel(*c, parcels[w][size_t(r)]));
            }
        } catch (const std::exception& e) {
            errors[w] = QString::fromUtf8(e.what());
            together.arrive_and_drop(); // the other goes on alone
        }
    };
    std::thread first(workstation, 0), second(workstation, 1);
    first.join();
    second.join();
    ASSERT_TRUE(errors[0].isEmpty()) << errors[0].toStdString();
    ASSERT_TRUE(errors[1].isEmpty()) << errors[1].toStdString();

    // The numbers handed out and the numbers stored are 0008 ... 0087, once each.
    std::multiset<std::string> expected, handedOut, stored;
    for (int n = 8; n < 8 + 2 * kRounds; ++n)
        expected.insert((kBlock + QStringLiteral(":%1").arg(n, 4, 10, QLatin1Char('0'))).toStdString());
    for (int w = 0; w < 2; ++w)
        for (int r = 0; r < kRounds; ++r) {
            handedOut.insert(got[w][size_t(r)].toStdString());
            stored.insert(t.value("SELECT IKN FROM Object WHERE ID_Object = ?", {parcels[w][size_t(r)]})
                              .toString()
                              .toStdString());
        }
    std::string twice;
    for (auto i = handedOut.begin(); i != handedOut.end(); i = handedOut.upper_bound(*i))
        if (handedOut.count(*i) > 1)
            twice += " " + *i;
    EXPECT_TRUE(twice.empty()) << "numbers handed out more than once:" << twice;
    EXPECT_EQ(handedOut, expected);
    EXPECT_EQ(stored, handedOut);
}
