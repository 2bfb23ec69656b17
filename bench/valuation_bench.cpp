// The valuation's two hot paths over a small and a ten-times larger farm on
// SQLite: the share and index computation (N13) over 1,000 and 10,000 marked
// parcels with one soil group each, of three soil-group names; and the
// import of coefficients, 500 workbook rows against 5,000 soil groups and
// 5,000 rows against 50,000 (each name held by ten parcels).
//
// Targets: the larger run of each takes at most 12 times the smaller one
// (each timed as the best of three runs).
//
//   valuation_bench [folder]   (default: a temporary folder, removed afterwards)
#include "bench/BenchSupport.h"
#include "data/Data1.h"
#include "data/Data2.h"
#include "platform/dataset/Dataset.h"
#include "platform/sql/DbConnection.h"
#include "register/valuation/CalcKofAgroLogic.h"
#include "register/valuation/Data7.h"
#include "register/valuation/ImpAgroLogic.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <memory>
#include <zip.h>

namespace {

using namespace Bench;

QString S(const char* text) {
    return QString::fromUtf8(text);
}

// A farm of `parcels` marked parcels with one arable soil group each; the
// soil group of parcel i is named by `nameOf(i)`.
bool generate(const QString& folder, int parcels, const std::function<QString(int)>& nameOf) {
    if (!startNewRegister(folder))
        return false;
    DbConnection c;
    c.open(ConnectionTarget::fromServer(QString(), folder), QStringLiteral("sa"), QString());
    QSqlDatabase db = c.database();
    QSqlQuery q(db);
    if (!exec(q, S("PRAGMA journal_mode = OFF")) || !exec(q, S("PRAGMA synchronous = OFF")) ||
        !exec(q, S("INSERT INTO Ksp (ID_Ksp, ID_Advice, ID_Firm, Name) VALUES (5, 1, 1, 'Нива')")) ||
        !exec(q, S("INSERT INTO Category (ID_KSP, ID_TypeLand, People, Cost, CostIndex) VALUES (5, 7, 100, "
                   "1000, 2)")))
        return false;
    db.transaction();
    QSqlQuery obj(db), ground(db);
    obj.prepare(S("INSERT INTO Object (ID_Object, IKN, Address, ID_State, ID_Type, ID_KSP, Ok) "
                  "VALUES (?, ?, ?, 0, 0, 5, 'ю')"));
    ground.prepare(
        S("INSERT INTO Ground (ID_Ground, ID_Object, ID_TypeLand, Name, Area, Road, Agro, MoneyOneGrain) "
          "VALUES (?, ?, 7, ?, ?, ?, ?, ?)"));
    for (int i = 1; i <= parcels; ++i) {
        if (!insert(obj, {i, iknOf(i), S("вул. Польова ") + QString::number(i)}) ||
            !insert(ground,
                    {i, i, nameOf(i), 10000.0 + i % 500, double(i % 7) * 10, 30.0 + i % 41, 20.0 + i % 13}))
            return false;
    }
    return db.commit();
}

struct Modules {
    std::unique_ptr<TDM2> dm2;
    std::unique_ptr<TDM1> dm1;
    explicit Modules(const QString& folder) {
        useFolder(folder);
        dm2 = std::make_unique<TDM2>();
        DM2 = dm2.get();
        dm2->Create();
        dm1 = std::make_unique<TDM1>();
        DM1 = dm1.get();
        dm1->Create();
    }
    ~Modules() {
        dm1.reset();
        dm2.reset();
    }
};

double shareRun(const QString& root, int parcels) {
    const QString folder = QDir(root).filePath(S("share%1").arg(parcels));
    QDir().mkpath(folder);
    const QString names[3] = {S("Чорнозем типовий"), S("Лучно-чорноземний"), S("Дерново-підзолистий")};
    if (!generate(folder, parcels, [&](int i) { return names[i % 3]; }))
        return -1;
    Modules m(folder);
    CalcKofAgroLogic logic;
    logic.SetKsp(5);
    // The best of three runs (each stores the same figures): the machine's
    // other work does not count.
    double ms = 1e300;
    for (int run = 0; run < 3; ++run) {
        QElapsedTimer t;
        t.start();
        logic.CalculateSharesAndIndices();
        ms = std::min(ms, double(t.nsecsElapsed()) / 1e6);
    }
    QVariant sum;
    DM2->GetSqlValue(S("Select Sum From Category"), sum);
    std::printf("  N13 over %6d marked parcels: %9.1f ms (Sum %s)\n", parcels, ms,
                qPrintable(sum.toString()));
    return ms;
}

// A workbook of `rows` rows (name, coefficient, score, income, kind "0"),
// written as the zip of XML parts an .xlsx is.
bool writeXlsx(const QString& path, int rows) {
    QByteArray sheet = "<?xml version=\"1.0\" encoding=\"UTF-8\"?><worksheet "
                       "xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\"><sheetData>";
    for (int r = 1; r <= rows; ++r) {
        sheet +=
            QStringLiteral("<row r=\"%1\"><c r=\"A%1\" t=\"inlineStr\"><is><t>Агрогрупа %2</t></is></c>"
                           "<c r=\"B%1\"><v>1.%3</v></c><c r=\"C%1\"><v>%4</v></c><c r=\"D%1\"><v>%5</v></c>"
                           "<c r=\"E%1\"><v>0</v></c></row>")
                .arg(r)
                .arg(r)
                .arg(r % 100)
                .arg(30 + r % 40)
                .arg(20 + r % 9)
                .toUtf8();
    }
    sheet += "</sheetData></worksheet>";
    const QByteArray workbook =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?><workbook "
        "xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\" "
        "xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\"><sheets>"
        "<sheet name=\"Лист1\" sheetId=\"1\" r:id=\"rId1\"/></sheets></workbook>";
    const QByteArray rels = "<?xml version=\"1.0\" encoding=\"UTF-8\"?><Relationships "
                            "xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
                            "<Relationship Id=\"rId1\" Target=\"worksheets/sheet1.xml\"/></Relationships>";
    int error = 0;
    zip_t* zip = zip_open(QFile::encodeName(path).constData(), ZIP_CREATE | ZIP_TRUNCATE, &error);
    if (!zip)
        return false;
    const QByteArray* parts[3] = {&workbook, &rels, &sheet};
    const char* names[3] = {"xl/workbook.xml", "xl/_rels/workbook.xml.rels", "xl/worksheets/sheet1.xml"};
    for (int i = 0; i < 3; ++i) {
        zip_source_t* src = zip_source_buffer(zip, parts[i]->constData(), zip_uint64_t(parts[i]->size()), 0);
        if (!src || zip_file_add(zip, names[i], src, ZIP_FL_ENC_UTF_8) < 0) {
            zip_discard(zip);
            return false;
        }
    }
    return zip_close(zip) == 0;
}

double importRun(const QString& root, int rows) {
    const QString folder = QDir(root).filePath(S("import%1").arg(rows));
    QDir().mkpath(folder);
    // Each workbook name is held by ten parcels.
    if (!generate(folder, rows * 10,
                  [](int i) { return S("Агрогрупа ") + QString::number((i - 1) / 10 + 1); }))
        return -1;
    const QString book = QDir(folder).filePath(S("agro.xlsx"));
    if (!writeXlsx(book, rows))
        return -1;
    Modules m(folder);
    double ms = 1e300;
    for (int run = 0; run < 3; ++run) {
        QElapsedTimer t;
        t.start();
        ImpAgroLogic::Import(5, book, S("Лист1"));
        ms = std::min(ms, double(t.nsecsElapsed()) / 1e6);
    }
    QVariant changed;
    DM2->GetSqlValue(S("Select Count(*) From Ground Where Kof > 1"), changed);
    std::printf("  import of %5d rows against %6d soil groups: %9.1f ms (%s updated)\n", rows, rows * 10, ms,
                qPrintable(changed.toString()));
    return ms;
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QTemporaryDir temp;
    const QString root = argc > 1 ? QString::fromLocal8Bit(argv[1]) : temp.path();
    std::printf("valuation_bench in %s\n", qPrintable(root));
    const double s1 = shareRun(root, 1000), s2 = shareRun(root, 10000);
    const double i1 = importRun(root, 500), i2 = importRun(root, 5000);
    if (s1 <= 0 || s2 <= 0 || i1 <= 0 || i2 <= 0)
        return 1;
    const bool shareOk = s2 <= 12 * s1, importOk = i2 <= 12 * i1;
    std::printf("N13: 10,000 / 1,000 = %.2f (target <= 12) %s\n", s2 / s1, shareOk ? "ok" : "MISSED");
    std::printf("import: 5,000 / 500 = %.2f (target <= 12) %s\n", i2 / i1, importOk ? "ok" : "MISSED");
    return shareOk && importOk ? 0 : 2;
}
