// One merge-base build in a small and a large register on SQLite: 1,000 and
// 300,000 parcels, with a third as many persons and as many firms, a sixth
// as many streets and decisions, each parcel with a holder, a street and a
// contour of ten lettered points. The parcel printed is the last one, whose
// holder, firm, decision and street are the last of their tables. The build
// in the large register must take at most 2 times as long as in the small.
//
//   merge_base_bench [folder]   (default: a temporary folder, removed afterwards)
#include "bench/BenchSupport.h"
#include "data/Data1.h"
#include "data/Data2.h"
#include "data/MergeBaseHost.h"
#include "platform/VlmVersion.h"
#include "platform/dataset/Dataset.h"
#include "platform/sql/DbConnection.h"
#include "platform/system/AppPaths.h"
#include "platform/system/Registry.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <memory>
#include <vector>

namespace {

using namespace Bench;

// The register, created by a first start and filled in one transaction.
bool generate(const QString& folder, int parcels) {
    if (!startNewRegister(folder))
        return false;
    DbConnection c;
    c.open(ConnectionTarget::fromServer(QString(), folder), QStringLiteral("sa"), QString());
    QSqlDatabase db = c.database();
    // Without a journal SQLite cannot roll back, and without syncing a crash may damage the file;
    // in exchange the fill is quicker. Both settings come before the transaction because neither
    // can be changed inside one.
    exec(db, QStringLiteral("PRAGMA journal_mode = OFF"));
    exec(db, QStringLiteral("PRAGMA synchronous = OFF"));
    // 1,000 parcels give 333 persons and firms and 166 streets and decisions; 300,000 give 100,000
    // and 50,000. At least one of each is kept, since these counts are divisors in the remainders
    // below.
    const int persons = std::max(1, parcels / 3), firms = persons, streets = std::max(1, parcels / 6),
              decisions = streets;
    db.transaction();
    // ok carries the first failure through the whole fill: the loops test it before going on, and
    // nothing is committed once it is false. The keys 51 and 234 are also the leading digits of
    // the codes given to streets, decisions and parcels below.
    bool ok =
        exec(db, QStringLiteral("INSERT INTO Area (ID_Area, Name) VALUES (51, 'Одеська')")) &&
        exec(db, QStringLiteral("INSERT INTO Region (ID_Area, ID_Region, Name) VALUES (51, 234, 'Район')")) &&
        exec(db,
             QStringLiteral("INSERT INTO TypeStreet (ID_TypeStreet, Name, NameSmall) VALUES (1, 'вулиця', "
                            "'вул.')")) &&
        exec(db, QStringLiteral("DELETE FROM TypeOwner")) && // the seeded owner kinds give way
        exec(db, QStringLiteral("INSERT INTO TypeOwner (ID_TypeOwner, Number, Name, ID_TypeUser) VALUES (1, "
                                "'1', 'особа', 0)"));
    // Each statement is prepared once and run again with new values, which spares SQLite parsing
    // the text for every row.
    QSqlQuery people(db), firm(db), street(db), decision(db), obj(db), user(db), poly(db), point(db), vec(db);
    people.prepare(QStringLiteral("INSERT INTO People (ID_People, Family) VALUES (?, ?)"));
    firm.prepare(QStringLiteral("INSERT INTO Firm (ID_Firm, Name_Who, Name_Whom) VALUES (?, ?, ?)"));
    street.prepare(QStringLiteral("INSERT INTO Street (ID_Street, ID_Kuatu, ID_TypeStreet, NameStreet) "
                                  "VALUES (?, ?, 1, ?)"));
    decision.prepare(
        QStringLiteral("INSERT INTO Decision (ID_Decision, ID_Kuatu, Name, Dec_Date, Dec_Num, "
                       "ID_Firm, ID_People) VALUES (?, '5123456789', ?, '2004-03-05 00:00:00', ?, ?, ?)"));
    obj.prepare(
        QStringLiteral("INSERT INTO Object (ID_Object, IKN, Address, Area, Area_Type, ID_State, ID_Street) "
                       "VALUES (?, ?, ?, ?, ?, 0, ?)"));
    user.prepare(QStringLiteral("INSERT INTO UserRec (ID_User, ID_Object, ID_Type, DateFirst, ID_TypeOwner, "
                                "NameUser, ID_People, ID_Firm, ID_Decision) "
                                "VALUES (?, ?, 0, '2001-02-03 00:00:00', 1, ?, ?, ?, ?)"));
    poly.prepare(
        QStringLiteral("INSERT INTO Polygon (ID_Polygon, ID_Object, ID_Layer, Number) VALUES (?, ?, 1, 1)"));
    point.prepare(
        QStringLiteral("INSERT INTO Point (ID_Point, ID_Polygon, SortNumber, Number, Litera, LenLine) "
                       "VALUES (?, ?, ?, ?, ?, ?)"));
    vec.prepare(QStringLiteral("INSERT INTO Vector (ID_Point, Litera, Opismej) VALUES (?, ?, ?)"));
    for (int i = 1; ok && i <= persons; ++i)
        ok = insert(people, {i, QStringLiteral("Петренко Іван Іванович %1").arg(i)});
    for (int i = 1; ok && i <= firms; ++i)
        ok =
            insert(firm, {i, QStringLiteral("Управління %1").arg(i), QStringLiteral("управлінню %1").arg(i)});
    // The code's last two digits are i % 100 padded with a zero, so street 101 gets 5123456701. In
    // the large register 500 streets share each code.
    for (int i = 1; ok && i <= streets; ++i)
        ok = insert(street, {i, QStringLiteral("51234567%1").arg(i % 100, 2, 10, QLatin1Char('0')),
                             QStringLiteral("Садова %1").arg(i)});
    // The factors scatter the links over the tables, and the remainder plus one stays within 1 and
    // the table's count, so the firm and person named do exist. With 333 firms, decision 166 names
    // firm 164.
    for (int i = 1; ok && i <= decisions; ++i)
        ok = insert(decision, {i, QStringLiteral("Рішення %1").arg(i), QString::number(i),
                               1 + (i * 7) % firms, 1 + (i * 5) % persons});
    static const char* const letters[] = {"А", "Б", "В", "Г", "Д", "Е", "Ж", "З", "И", "К"};
    // Runs on over the contours, because ID_Point must be unique in the table: parcel 1 has points
    // 1 to 10, parcel 2 has 11 to 20.
    int pointKey = 0;
    for (int i = 1; ok && i <= parcels; ++i) {
        // The last parcel needs its own rule. By the remainder, parcel 300,000 would get person 1
        // + 300000 % 100000 = 1, the first row, which even a scan from the top finds at once. The
        // last row shows the cost of such a scan.
        const bool last = i == parcels;
        // The three remainders return together only after 100 * 997 * 9973 parcels, far beyond
        // 300,000, so no IKN repeats. Parcel 300,000 gets 5123456700:01:900:0810. The order of the
        // inserts puts the parcel before the holder and contour that refer to it.
        ok = insert(obj, {i,
                          QStringLiteral("51234567%1:01:%2:%3")
                              .arg(i % 100, 2, 10, QLatin1Char('0'))
                              .arg(i % 997, 3, 10, QLatin1Char('0'))
                              .arg(i % 9973, 4, 10, QLatin1Char('0')),
                          QStringLiteral("с. Іванівка, ділянка № %1").arg(i), 1000.0 + i % 5000, i % 2,
                          last ? streets : 1 + i % streets}) &&
             insert(user, {i, i, QStringLiteral("Петренко Іван Іванович %1").arg(i),
                           last ? persons : 1 + i % persons, last ? firms : 1 + i % firms,
                           last ? decisions : 1 + i % decisions}) &&
             insert(poly, {i, i});
        for (int k = 0; ok && k < 10; ++k) {
            // The point takes the next key, and the vector that follows uses the same one, which
            // ties the two rows together.
            ok = insert(point, {++pointKey, i, double(k + 1), double(k + 1), QString::fromUtf8(letters[k]),
                                12.5 + k}) &&
                 insert(vec, {pointKey, QString::fromUtf8(letters[k]), QStringLiteral("землі запасу")});
        }
    }
    if (!ok || !db.commit())
        return false;
    // Gathers statistics on the filled tables, so the planner chooses indexes by real row counts.
    // It has to follow the fill, as earlier it would have seen the tables nearly empty.
    exec(db, QStringLiteral("ANALYZE"));
    return true;
}

// The field list of a usual template set: parcel, holder, decision,
// territory, office, areas and the first boundary stretches.
void fieldList(QSqlDatabase& db) {
    // One row of the Export table: the field's name, the source it comes from, the column there,
    // and its width. The column is empty where the list names none.
    struct Row {
        const char* name;
        const char* source;
        const char* column;
        int size;
    } rows[] = {
        {"IKN", "Object", "IKN", 30},
        {"Address", "Object", "Address", 100},
        {"NameUser", "User", "NameUser", 100},
        {"Part", "User", "Part", 10},
        {"DecNum", "Decision", "Dec_Num", 10},
        {"DecName", "Decision", "Name", 100},
        {"Obl", "Area", "Name", 50},
        {"Ray", "Region", "Name", 50},
        {"name_obl1", "Vlm5", "", 50},
        {"name_ray1", "Vlm5", "", 50},
        {"name_stre1", "Vlm5", "", 60},
        {"accepdecis", "Vlm5", "", 100},
        {"boss", "Vlm5", "", 40},
        {"bossfio", "Setup", "BossFIO", 40},
        {"scale", "Vlm5", "Scale", 10},
        {"polynum", "Vlm5", "PolyNum", 10},
        {"act_date1", "Vlm5", "", 40},
        {"landarea", "Vlm5", "", 50},
        {"area1", "Vlm5", "Area1", 20},
        {"pntcount", "Vlm5", "PntCount", 5},
        {"signsnum", "Vlm5", "SignsNum", 5},
        {"familysml", "Vlm5", "FamilySml", 40},
        {"servituts", "Vlm5", "", 20},
        {"startdir", "Vlm5", "", 200},
        {"mejnote1", "Vlm5", "MejNote1", 100},
    };
    // Emptied first, because a register from an earlier run already holds this list and would
    // otherwise get it twice.
    exec(db, QStringLiteral("DELETE FROM Export"));
    QSqlQuery q(db);
    q.prepare(QStringLiteral(
        "INSERT INTO Export (Name, DataBase, FieldName, Size, Flag) VALUES (?, ?, ?, ?, 'ю')"));
    for (const Row& r : rows)
        insert(q,
               {QString::fromUtf8(r.name), QString::fromUtf8(r.source), QString::fromUtf8(r.column), r.size});
    // Adds MejFrom1, MejABC1, MejUpTo1 and so on to number 20, 60 fields on top of the 25 above.
    // The contour has ten points, so the higher numbers ask for more stretches than it has.
    for (int n = 1; n <= 20; ++n)
        for (const char* prefix : {"MejFrom", "MejABC", "MejUpTo"})
            insert(q,
                   {QString::fromLatin1(prefix) + QString::number(n), QStringLiteral("Vlm5"), QString(), 20});
}

// The median of several builds of the last parcel's merge base, in ms; the
// first build (which makes the file) is not counted.
double measure(const QString& folder, int parcels) {
    // Returns the median, or -1 when the parcel is not found, a value no measured time can take.
    useFolder(folder);
    Registry::writeValue(RegRoot::LocalMachine, RegKeys::Product, QStringLiteral("Version"),
                         VlmVersion::Version);
    {
        // This connection lives in a block of its own, so the field list is in place before the
        // data modules are created.
        DbConnection c;
        c.open(ConnectionTarget::fromServer(QString(), folder), QStringLiteral("sa"), QString());
        QSqlDatabase db = c.database();
        fieldList(db);
    }
    auto dm2 = std::make_unique<TDM2>();
    // The global is set before Create runs, so that code reached from there finds the module. The
    // same holds for DM1 below, which comes second.
    DM2 = dm2.get();
    dm2->Create();
    auto dm1 = std::make_unique<TDM1>();
    DM1 = dm1.get();
    dm1->Create();
    QDir(folder).mkpath(QStringLiteral("reports"));
    // BuildMergeBase is given no parcel; the row on which QbObject stands here is the one to
    // print.
    if (!dm1->QbObject->locate(QStringLiteral("ID_Object"), parcels)) {
        std::fprintf(stderr, "parcel %d not found\n", parcels);
        return -1;
    }
    // The file made, and the caches of both back ends and the program warm.
    dm1->BuildMergeBase(true);
    // Five more builds are left out of the figures, so that the times describe repeated printing
    // and not the first use of a table.
    for (int i = 0; i < 5; ++i)
        dm1->BuildMergeBase(false);
    std::vector<double> times;
    // An odd number of runs gives the median a middle value of its own, at index 10 of 21.
    for (int i = 0; i < 21; ++i) {
        // Other datasets move between prints; each build finds its rows anew.
        dm1->QsFirm->first();
        // The parcel's own rows are the last of their tables, so a dataset left where the former
        // build put it would already stand on the right row. Going back to the first row makes the
        // build search again. The moves themselves are made before the timer starts.
        dm1->QsPeople->first();
        dm1->QbDecision->first();
        dm2->TbStreet->first();
        QElapsedTimer t;
        t.start();
        dm1->BuildMergeBase(false);
        times.push_back(t.nsecsElapsed() / 1e6);
    }
    // Sorting comes before the printing, which takes the first element as the minimum and the last
    // as the maximum.
    std::sort(times.begin(), times.end());
    std::printf(
        "parcels=%d fields=%lld build_ms=%.2f (min %.2f, max %.2f) polynum=%s\n", parcels,
        qlonglong(dm1->MergeBaseFields.size()), times[times.size() / 2], times.front(), times.back(),
        qPrintable(dm1->MergeBaseValues.value(dm1->MergeBaseFields.indexOf(QStringLiteral("polynum")))));
    // Taken down in the reverse order of creation. Each global is cleared after its module is
    // gone, so a destructor can still use it. Both sizes are measured in one process, so the next
    // call must start without these modules.
    dm1.reset();
    DM1 = nullptr;
    dm2.reset();
    DM2 = nullptr;
    return times[times.size() / 2];
}
} // namespace

// Exit codes: 0 when the target is met, 1 when a register could not be made or its parcel not
// found, 2 when the large register is too slow.
int main(int argc, char** argv) {
    // Its windows need no screen.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // The platform is chosen while this object is constructed, so the variable had to be set by
    // now. A value given by the caller is kept.
    QApplication app(argc, argv);
    QTemporaryDir temp;
    const QString root = argc > 1 ? QString::fromLocal8Bit(argv[1]) : temp.path();
    std::vector<double> medians;
    // The small size must come first: the ratio below divides the second median by the first.
    for (int parcels : {1000, 300000}) {
        const QString folder = QDir(root).filePath(QStringLiteral("register%1").arg(parcels));
        QDir().mkpath(folder);
        QElapsedTimer t;
        t.start();
        // A register left by an earlier run in the given folder is used again.
        if (QFileInfo::exists(QDir(folder).filePath(QStringLiteral("vlm.sqlite")))) {
            std::printf("using the register of %d parcels in %s\n", parcels, qPrintable(folder));
        } else {
            if (!generate(folder, parcels)) {
                std::fprintf(stderr, "generating %d parcels failed\n", parcels);
                return 1;
            }
            std::printf("generated %d parcels in %.1f s\n", parcels, t.elapsed() / 1000.0);
        }
        // Also called for a register found ready, so its field list is renewed and its caches
        // warmed in the same way as after a fresh fill.
        medians.push_back(measure(folder, parcels));
        if (medians.back() < 0)
            return 1;
    }
    // Medians of 4 ms and 8 ms give 2.00, which still passes.
    const double ratio = medians[1] / medians[0];
    std::printf("ratio=%.2f (target at most 2)\n", ratio);
    return ratio <= 2.0 ? 0 : 2;
}
