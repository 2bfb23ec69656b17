// Writing exchange files: 10,000 marked parcels against 100 (twenty vertices
// with a neighbour's letter on every fifth, two holders, registration card,
// state act, documentation, two land uses of twenty vertices, a servitude
// part and a lease part each; neighbour blocks with arrows), and one
// parcel of 10,000 vertices against one of 100, on SQLite through the export
// driver over the working data module. The large batch must cost at most 1.5
// times per parcel what the small one costs, the large parcel at most 1.5
// times per vertex what the small one costs.
//
// The files are written to /dev/shm when it is there (the disk's flushes
// would drown the program's own cost), the registers to the folder.
//
//   in4_bench [folder]   (default: a temporary folder, removed afterwards)
#include "bench/BenchCommit.h"
#include "common/GreedGauges.h"
#include "data/Data1.h"
#include "data/Data2.h"
#include "exchange/in4/In4Export.h"
#include "platform/dataset/Dataset.h"
#include "platform/sql/DbConnection.h"
#include "platform/system/AppPaths.h"
#include "platform/system/Registry.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <memory>

namespace {

void check(QSqlQuery& q, bool ok) {
    if (!ok) {
        std::fprintf(stderr, "%s: %s\n", qPrintable(q.lastQuery()), qPrintable(q.lastError().text()));
        std::exit(2);
    }
}

void exec(QSqlDatabase& db, const QString& sql, const QVariantList& binds = {}) {
    QSqlQuery q(db);
    check(q, q.prepare(sql));
    for (const QVariant& v : binds)
        q.addBindValue(v);
    check(q, q.exec());
}

// Directories, two persons, a firm and a decision every parcel shares.
void directories(QSqlDatabase& db) {
    for (
        const char* sql : {
            // The classifier rows a new register is seeded with give way to the bench's own.
            "Delete From UsesLnk",
            "Delete From Uses",
            "Delete From TypeUses",
            "Delete From TypeOwner",
            "Delete From TypeDec",
            "Delete From TypeDoc",
            "Delete From TypeLegal",
            "Insert Into TypePlace (ID_TypePlace, NameSmall, Name) Values (1, 'с', 'село')",
            "Insert Into Area (ID_Area, Name) Values (48, 'Миколаївська область')",
            "Insert Into Region (ID_Area, ID_Region, Name) Values (48, 101, 'Вознесенський район')",
            "Insert Into Advice (ID_Code, ID_Area, ID_Region, ID_Advice, Name, ID_TypePlace) "
            "Values (1, 48, 101, 36900, 'Прибужжя/с.', 'с')",
            "Insert Into Place (ID_Code, ID_Area, ID_Region, ID_Advice, ID_Place, Name, ID_TypePlace) "
            "Values (1, 48, 101, 1, 36901, 'Прибужжя', 'с')",
            "Insert Into TypeStreet (ID_TypeStreet, Name, NameSmall) Values (1, 'вулиця', 'вул.')",
            "Insert Into Street (ID_Street, ID_Kuatu, ID_TypeStreet, NameStreet, ID_Index) "
            "Values (1, '4810136901', 1, 'Садова', '56500')",
            "Insert Into TypeOwner (ID_TypeOwner, Number, Name, ID_TypeUser) Values (1, '1', 'особа', 0)",
            "Insert Into TypeUses (ID_TypeUses, Number, Name) Values (1, '1.1', 'ОСГ')",
            "Insert Into Uses (ID_Uses, Name) Values (1, 'Для ведення ОСГ')",
            "Insert Into UsesLnk (ID_Uses, ID_TypeUses) Values (1, 1)",
            "Insert Into TypePerson (ID_TypePerson, Number, Name) Values (1, '01', 'громадянин')",
            "Insert Into TypeDec (ID_TypeDec, Name, NameSmall1, NameSmall2) Values (1, 'Рішення', 'Р', 'РР')",
            "Insert Into TypeDoc (ID_TypeDoc, Name, NameSmall1, NameSmall2) Values (1, 'Паспорт', 'П', '')",
            "Insert Into TypeTech (ID_TypeTech, Name, NameSmall) Values (1, 'Технічна документація', 'ТД')",
            "Insert Into TypeLegal (ID_TypeLegal, Groupe, Number, Name) Values (12, 'Б', '12', 'власність')",
            "Insert Into People (ID_People, Family, ID_Country, Citizenship, ID_Street, ID_Kuatu, Num_House, "
            "Taxcode, ID_TypeDoc, Pas_Serial, Pas_Number) "
            "Values (1, 'Петренко', 804, 804, 1, '4810136901', '5', '1234567890', 1, 'АА', '123456')",
            "Insert Into People (ID_People, Family, ID_Country, Citizenship, Taxcode) "
            "Values (2, 'Коваль', 804, 804, '0987654321')",
            "Insert Into Firm (ID_Firm, Name_Who, ID_Code, Citizenship) Values (1, 'ТОВ Земля', '12345678', "
            "804)",
            "Insert Into Decision (ID_Decision, ID_Kuatu, Name, Dec_Num, Blank_Num, ID_Typeorgan, ID_People) "
            "Values (1, '4810136901', 'Рішення сесії', '15', 'ААБ', 1, 2)",
        })
        exec(db, QString::fromUtf8(sql));
}

// A parcel with its contour of `vertices` points, two holders, a card with
// its act and a documentation; `key` numbers every row of it.
void parcel(QSqlDatabase& db, int key, int vertices, bool marked) {
    exec(db,
         "Insert Into Object (ID_Object, IKN, Address, Ok, Area, Area_Type, Perimetr, Coord_System, "
         "ID_Street, Num_House, ID_Type, ID_State) Values (?, ?, 'с. Прибужжя', ?, 2500, 0, 200, 1, 1, '10', "
         "0, 0)",
         {key,
          QStringLiteral("4810136901:01:%1:%2")
              .arg(key / 10000, 3, 10, QLatin1Char('0'))
              .arg(key % 10000, 4, 10, QLatin1Char('0')),
          marked ? QStringLiteral("ю") : QVariant()});
    exec(db, "Insert Into Polygon (ID_Polygon, ID_Object, ID_Layer, Number) Values (?, ?, 1, 1)", {key, key});
    QSqlQuery p(db);
    check(p,
          p.prepare("Insert Into Point (ID_Polygon, SortNumber, Number, X, Y, Z) Values (?, ?, ?, ?, ?, 0)"));
    for (int i = 0; i < vertices; ++i) {
        const double a = 2 * 3.14159265358979 * i / vertices;
        p.addBindValue(key);
        p.addBindValue(i + 1);
        p.addBindValue(i + 1);
        p.addBindValue(5400000 + key * 10 + 25 * std::cos(a));
        p.addBindValue(1300000 + 25 * std::sin(a));
        check(p, p.exec());
    }
    // A neighbour's letter on every fifth vertex.
    exec(
        db,
        "Insert Into Vector (ID_Point, Litera, Gradus, Opismej) Select ID_Point, 'А', 30, 'Сусід' From Point "
        "Where ID_Polygon = ? And (CAST(Number AS INTEGER) % 5) = 1",
        {key});
    // Two land uses of twenty vertices, a servitude part and a lease part.
    QSqlQuery lp(db);
    check(lp, lp.prepare(
                  "Insert Into LandPoint (ID_Land, SortNumber, Number, X, Y, Z) Values (?, ?, ?, ?, ?, 0)"));
    for (int k = 0; k < 2; ++k) {
        const int land = 2 * key + k;
        exec(db, "Insert Into Land (ID_Land, ID_Object, Name, Area, Perimetr) Values (?, ?, ?, 500, 80)",
             {land, key, QStringLiteral("угіддя %1").arg(k)});
        for (int i = 0; i < 20; ++i) {
            const double a = 2 * 3.14159265358979 * i / 20;
            lp.addBindValue(land);
            lp.addBindValue(i + 1);
            lp.addBindValue(i + 1);
            lp.addBindValue(5400000 + key * 10 + 10 * std::cos(a) + 5 * k);
            lp.addBindValue(1300000 + 10 * std::sin(a));
            check(lp, lp.exec());
        }
    }
    exec(db, "Insert Into Servitut (ID_Servitut, ID_Object, Area, Perimetr) Values (?, ?, 500, 90)",
         {key, key});
    exec(db, "Insert Into Lease (ID_Lease, ID_TypeLease, Area) Values (?, 0, 600)", {key});
    exec(
        db,
        "Insert Into LeasePoly (ID_LeasePoly, ID_Lease, ID_Object, Area, Perimetr) Values (?, ?, ?, 600, 98)",
        {key, key, key});
    for (int i = 0; i < 4; ++i) {
        const double x = 5400000 + key * 10 + (i == 1 || i == 2 ? 20 : 0), y = 1300000 + (i >= 2 ? 20 : 0);
        exec(db, "Insert Into ServPoint (ID_Servitut, SortNumber, Number, X, Y, Z) Values (?, ?, ?, ?, ?, 0)",
             {key, i + 1, i + 1, x, y});
        exec(db,
             "Insert Into LeasePoint (ID_LeasePoly, SortNumber, Number, X, Y, Z) Values (?, ?, ?, ?, ?, 0)",
             {key, i + 1, i + 1, x + 1, y + 1});
    }
    for (int h = 0; h < 2; ++h)
        exec(db,
             "Insert Into UserRec (ID_User, ID_Object, ID_Type, ID_TypeOwner, ID_People, NameUser, Part, "
             "DateFirst, "
             "ID_Uses, ID_TypePerson, ID_Decision) Values (?, ?, 0, 1, ?, ?, '1/2', ?, 1, 1, 1)",
             {2 * key + h, key, 1 + h, h ? QStringLiteral("Коваль") : QStringLiteral("Петренко"),
              QStringLiteral("2004-03-0%1 00:00:00").arg(h + 1)});
    exec(db,
         "Insert Into GosAkt (ID_Gosakt, Blank_Num, Reg_Number, Date_Take, Lnd_People) Values (?, ?, '48', "
         "'2005-02-03 00:00:00', 2)",
         {key, QStringLiteral("ЯЯ%1").arg(key, 6, 10, QLatin1Char('0'))});
    exec(db,
         "Insert Into RegCard (ID_RegCard, ID_Firm, Reg_Date, Reg_Number, ID_Gosakt, ID_TypeLegal) "
         "Values (?, 1, '2005-02-01 00:00:00', 'К-17', ?, 12)",
         {key, key});
    exec(db, "Insert Into RegCardLnk (ID_RegCard, ID_User, ID_Object) Values (?, ?, ?)", {key, 2 * key, key});
    exec(db,
         "Insert Into TechDoc (ID_TechDoc, ID_TypeDoc, ID_Firm, ID_People, Reg_Date, Doc_Date) "
         "Values (?, 1, 1, 2, '2004-12-20 00:00:00', '2004-12-01 00:00:00')",
         {key});
    for (int h = 0; h < 2; ++h)
        exec(db, "Insert Into TechDocLnk (ID_TechDoc, ID_User, ID_Object) Values (?, ?, ?)",
             {key, 2 * key + h, key});
}

struct Register {
    std::unique_ptr<TDM2> dm2;
    std::unique_ptr<TDM1> dm1;
    QString out;
};

// The files go to memory when it can hold them, so that the disk's flushes
// do not drown the program's own cost.
QString outputFolder(const QString& base, int count) {
    const QString shm = QStringLiteral("/dev/shm");
    const QString root = QFileInfo(shm).isWritable() ? shm : base;
    const QString folder = QDir(root).filePath(
        QStringLiteral("in4_bench-%1-%2").arg(QCoreApplication::applicationPid()).arg(count));
    QDir(folder).removeRecursively();
    QDir().mkpath(folder);
    return folder;
}

// A register in folder with `count` marked parcels of twenty vertices and two
// unmarked parcels of 100 and 10,000 vertices (keys 1000001, 1000002).
void build(Register& r, const QString& folder, int count) {
    QDir().mkpath(folder);
    Registry::setFilePath(QDir(folder).filePath(QStringLiteral("registry.ini")));
    AppPaths::setWorkFolder(folder);
    QDir::setCurrent(folder);
    Registry::writeValue(RegRoot::CurrentUser, RegKeys::Odbc, QStringLiteral("LastUser"),
                         QStringLiteral("sa"));
    r.dm2 = std::make_unique<TDM2>();
    DM2 = r.dm2.get();
    r.dm2->Create();
    QSqlDatabase db = r.dm2->Connection().database();
    db.transaction();
    directories(db);
    for (int i = 1; i <= count; ++i)
        parcel(db, i, 20, true);
    parcel(db, 1000001, 100, false);
    parcel(db, 1000002, 10000, false);
    Bench::commitOrExit(db);
    r.dm1 = std::make_unique<TDM1>();
    DM1 = r.dm1.get();
    r.dm1->Create();
    Dataset* q = DM1->QbObject;
    q->close();
    q->setSql(QStringLiteral("Select * From Object Order By ID_Object"));
    q->open();
}

In4::ExportRun run(const QString& folder, int mode) {
    In4::ExportRun r;
    r.Mode = mode;
    r.Folder = folder;
    r.TypedName = QStringLiteral("one.In4");
    r.Options.AutoLandUse = false;
    r.Options.Boundaries = 0;
    r.Options.Arrows = true;
    return r;
}

// Nanoseconds per parcel of the batch, the best of `times`.
double batch(Register& r, int count, int times) {
    double best = 1e300;
    for (int k = 0; k < times; ++k) {
        GreedGauges gauges;
        QElapsedTimer t;
        t.start();
        const QStringList written = In4::ExportParcels(*r.dm1, r.dm2->Connection(), run(r.out, 0), gauges);
        best = std::min(best, double(t.nsecsElapsed()) / count);
        if (written.size() != count) {
            std::fprintf(stderr, "wrote %lld files of %d\n", qsizetype(written.size()), count);
            std::exit(2);
        }
    }
    return best;
}

// Nanoseconds per vertex of the current parcel's file, the best of `times`.
double single(Register& r, int key, int vertices, int times) {
    if (!r.dm1->QbObject->locate(QStringLiteral("ID_Object"), key)) {
        std::fprintf(stderr, "parcel %d not found\n", key);
        std::exit(2);
    }
    double best = 1e300;
    for (int k = 0; k < times; ++k) {
        GreedGauges gauges;
        QElapsedTimer t;
        t.start();
        In4::ExportParcels(*r.dm1, r.dm2->Connection(), run(r.out, 1), gauges);
        best = std::min(best, double(t.nsecsElapsed()) / vertices);
    }
    return best;
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QTemporaryDir tmp;
    const QString base = argc > 1 ? QString::fromLocal8Bit(argv[1]) : tmp.path();
    const int sizes[] = {100, 10000};
    double perParcel[2] = {0, 0};
    double perVertex[2] = {0, 0};
    for (int s = 0; s < 2; ++s) {
        Register r;
        QElapsedTimer t;
        t.start();
        build(r, QDir(base).filePath(QStringLiteral("register-%1").arg(sizes[s])), sizes[s]);
        r.out = outputFolder(base, sizes[s]);
        std::printf("register of %d parcels built in %.1f s\n", sizes[s], t.nsecsElapsed() / 1e9);
        perParcel[s] = batch(r, sizes[s], s == 0 ? 5 : 2);
        std::printf("batch of %5d parcels: %8.1f us per parcel\n", sizes[s], perParcel[s] / 1e3);
        if (s == 1) {
            perVertex[0] = single(r, 1000001, 100, 20);
            perVertex[1] = single(r, 1000002, 10000, 5);
            std::printf("parcel of   100 vertices: %8.2f us per vertex\n", perVertex[0] / 1e3);
            std::printf("parcel of 10000 vertices: %8.2f us per vertex\n", perVertex[1] / 1e3);
        }
        QDir(r.out).removeRecursively();
        DM1 = nullptr;
        DM2 = nullptr;
    }
    const double parcelRatio = perParcel[1] / perParcel[0];
    const double vertexRatio = perVertex[1] / perVertex[0];
    std::printf("per-parcel ratio 10000/100: %.2f (target <= 1.5)\n", parcelRatio);
    std::printf("per-vertex ratio 10000/100: %.2f (target <= 1.5)\n", vertexRatio);
    return parcelRatio <= 1.5 && vertexRatio <= 1.5 ? 0 : 1;
}
