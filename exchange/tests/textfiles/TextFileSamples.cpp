// Writes every text export of a small fixed register into a folder, for
// check_text_files.py to decode and count: the eight variants ("v0.txt" to
// "v7.txt"), the coordinate sheet ("sheet.txt"), the ArcInfo text
// ("arcinfo.txt") and the point text of the first parcel ("points.txt").
// Usage: vlm_text_export_samples <folder>.
#include "common/GreedGauges.h"
#include "data/SchemaUpgrade.h"
#include "exchange/exports/CoordSheet.h"
#include "exchange/exports/PointTexts.h"
#include "exchange/exports/TextExports.h"
#include "platform/VlmError.h"
#include "platform/sql/DbConnection.h"
#include "platform/sql/SqlDialect.h"
#include "platform/system/AppPaths.h"

#include <QCoreApplication>
#include <QDir>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>

#include <cstdio>

namespace {
// Binds the values by position, so their order must be that of the question marks in the text. A
// failed statement throws with the driver's message and the SQL, which main prints; the register
// is then left half filled and no export runs.
void run(QSqlDatabase& db, const QString& sql, const QVariantList& values = {}) {
    QSqlQuery q(db);
    q.prepare(sql);
    for (int i = 0; i < values.size(); ++i)
        q.bindValue(i, values[i]);
    if (!q.exec())
        throw VlmError(q.lastError().text() + QStringLiteral("\n") + sql);
}

// Stores a closed ring as rows of one owner. SortNumber counts every row, while Number falls back
// to 1 on the last row because that is the first corner again: the five points of a four-corner
// ring get SortNumber 1 to 5 and Number 1, 2, 3, 4, 1. Rows at odd k have a null Z, and only the
// second row has a Name, with a space on each side. Table and column names are put into the text,
// as SQL can't bind them.
void points(QSqlDatabase& db, const char* table, const char* owner, int key, const QList<QPointF>& ring) {
    for (int k = 0; k < ring.size(); ++k)
        run(db,
            QStringLiteral(
                "Insert Into %1 (%2, SortNumber, Number, X, Y, Z, Name) Values (?, ?, ?, ?, ?, ?, ?)")
                .arg(QLatin1String(table), QLatin1String(owner)),
            {key, k + 1, k + 1 < ring.size() ? k + 1 : 1, ring[k].x(), ring[k].y(),
             k % 2 ? QVariant() : QVariant(101.25), k == 1 ? QVariant(QStringLiteral(" A1 ")) : QVariant()});
}

// Takes the first corners of a fixed outline, moved to x and y, and repeats the first point at the
// end. The count must be 1 to 5: the outline has five corners, and first() needs a list that isn't
// empty. 3 corners enclose an area of 5000, 4 enclose 10000 and 5 enclose 12500.
QList<QPointF> ring(double x, double y, int corners) {
    QList<QPointF> out;
    const double d[][2] = {{0, 0}, {100, 0}, {100, 100}, {50, 150}, {0, 100}};
    for (int k = 0; k < corners; ++k)
        out << QPointF(x + d[k][0], y + d[k][1]);
    out << out.first();
    return out;
}

// Needs the tables that CreateWholeSchema makes. The keys are fixed numbers which later rows
// repeat, so changing one here means changing each row that refers to it.
void fill(DbConnection& c) {
    QSqlDatabase db = c.database();
    const SqlDialect& d = c.dialect();
    const auto date = [&](int y, int m, int day) { return d.dateValue(QDate(y, m, day)); };
    const char* setup[] = {
        "Insert Into Area (ID_Area, Name) Values (48, 'Миколаївська область')",
        "Insert Into Region (ID_Area, ID_Region, Name) Values (48, 101, 'Вознесенський район')",
        "Insert Into TypeOwner (ID_TypeOwner, Number, Name, ID_TypeUser) Values (1, '1', 'особа', 0)",
        "Insert Into TypeOwner (ID_TypeOwner, Number, Name, ID_TypeUser) Values (5, '5', 'юрособа', 1)",
        "Insert Into TypeLegal (ID_TypeLegal, Name) Values (1, 'Право власності на землю')",
        "Insert Into TypeLand (ID_TypeLand, Name) Values (13, 'Пасовища')",
        "Insert Into TypeDoc (ID_TypeDoc, Name, NameSmall1) Values (1, 'Паспорт', 'П')",
        "Insert Into TypeDec (ID_TypeDec, Name, NameSmall1) Values (3, 'Рішення ради', 'РР')",
        "Insert Into TypeStreet (ID_TypeStreet, Name) Values (2, 'вулиця')",
        "Insert Into Street (ID_Street, ID_TypeStreet, NameStreet) Values (9, 2, 'Садова')",
        "Insert Into Uses (ID_Uses, Name) Values (1, 'Для ведення ОСГ')",
        "Insert Into TypeUses (ID_TypeUses, Number, Name) Values (11, '11.1', 'Рілля')",
        "Insert Into UsesLnk (ID_Uses, ID_TypeUses) Values (1, 11)",
        "Insert Into People (ID_People, Family, Address, Taxcode, Citizenship, ID_TypeDoc, Pas_Serial, "
        "Pas_Number) "
        "Values (1, 'Іваненко', 'с. Ясне', '1234567890', 804, 1, 'АА', '123456')",
        "Insert Into Firm (ID_Firm, Name_Who, Address, ID_Code) Values (1, 'ТОВ Нива', 'м. Київ', "
        "'12345678')",
        "Insert Into Firm (ID_Firm, Name_Who) Values (2, 'ТОВ Геодезія')",
        "Insert Into People (ID_People, Family) Values (2, 'Петренко')",
        "Insert Into Working (ID_Working, ID_Firm, ID_People, ID_TypeWorking) Values (1, 2, 2, 1)",
    };
    for (const char* sql : setup)
        run(db, QString::fromUtf8(sql));
    run(db,
        QStringLiteral("Insert Into Decision (ID_Decision, ID_Kuatu, Name, Dec_Date, Dec_Num, ID_Typeorgan) "
                       "Values (1, '48101', 'Рішення сесії', ?, '17', 3)"),
        {date(2019, 3, 4)});
    // Parcel 1 has Area_Type 1, parcel 2 has Area_Round 2, and parcel 3 has a null Ok where the
    // others have a letter. The areas are 12345.678, 24691.356 and 37037.034, not computed from
    // the points: the rings of parcel 1 enclose 10000 and 12500. Each address ends in a space.
    for (int id : {1, 2, 3}) {
        run(db,
            QStringLiteral(
                "Insert Into Object (ID_Object, IKN, Address, Area, Area_Type, Area_Round, ID_Street, "
                "Num_House, Ok, ID_State, ID_Type, CostTax, DateTax) Values (?, ?, ?, ?, ?, ?, 9, '5', ?, "
                "0, 0, 1520.75, ?)"),
            {id, QStringLiteral("4810100000:01:002:000%1").arg(id), QStringLiteral("Ділянка № %1 ").arg(id),
             12345.678 * id, id == 1 ? 1 : 0, id == 2 ? 2 : 0,
             id == 3 ? QVariant() : QVariant(QStringLiteral("ю")), date(2020, 1, 1)});
    }
    run(db,
        QStringLiteral("Insert Into Polygon (ID_Polygon, ID_Object, ID_Layer, Number) Values (1, 1, 1, 1)"));
    run(db,
        QStringLiteral("Insert Into Polygon (ID_Polygon, ID_Object, ID_Layer, Number) Values (2, 1, 1, 2)"));
    points(db, "Point", "ID_Polygon", 1, ring(5432101.25, 1234.5, 4));
    // Starts 1000 further along X than the first ring, which is 100 wide, so the two polygons of
    // parcel 1 stay apart.
    points(db, "Point", "ID_Polygon", 2, ring(5433101.25, 1234.5, 5));
    run(db, QStringLiteral("Insert Into Ground (ID_Ground, ID_Object, ID_TypeLand, Name, Agro, Area) "
                           "Values (1, 1, 13, 'А', 31.5, 100.25)"));
    // The first three corners of polygon 1, so this triangle lies inside it and covers half of it.
    points(db, "GroundPoint", "ID_Ground", 1, ring(5432101.25, 1234.5, 3));
    run(db, QStringLiteral("Insert Into Land (ID_Land, ID_Object, Name, Floors) Values (1, 1, 'Сарай', 2)"));
    points(db, "LandPoint", "ID_Land", 1, ring(5432101.25, 1234.5, 4));
    // An empty pair of braces gives an invalid QVariant, which is stored as null. Holder 2 has a
    // firm in place of a person, holder 3 refers to person 999, for whom fill adds no row, and
    // holder 4 is the only one on parcel 2.
    const struct {
        int id, object, type, owner;
        QVariant people, firm, decision, part, last;
    } holders[] = {
        {1, 1, 0, 1, 1, {}, 1, QStringLiteral("1/2"), date(2001, 1, 1)},
        {2, 1, 2, 5, {}, 1, {}, {}, {}},
        {3, 1, 1, 1, 999, {}, {}, {}, date(2002, 1, 1)},
        {4, 2, 0, 1, 1, {}, 1, QStringLiteral("1/1"), {}},
    };
    for (const auto& h : holders)
        run(db,
            QStringLiteral(
                "Insert Into UserRec (ID_User, ID_Object, ID_Type, ID_TypeOwner, ID_People, ID_Firm, "
                "ID_Decision, NameUser, Part, DateFirst, DateLast, ID_Uses) "
                "Values (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, 1)"),
            {h.id, h.object, h.type, h.owner, h.people, h.firm, h.decision,
             QStringLiteral("Власник %1").arg(h.id), h.part, date(2000, 1, h.id), h.last});
    run(db,
        QStringLiteral("Insert Into GosAkt (ID_Gosakt, Blank_Num, ID_TypeLegal) Values (1, 'ЯЯ 000111', 1)"));
    // This link and the ones to RegCard and TechDoc below name parcel 1 and holder 2, the firm;
    // the other holders have none.
    run(db, QStringLiteral("Insert Into GosaktLnk (ID_Gosakt, ID_Object, ID_User) Values (1, 1, 2)"));
    run(db, QStringLiteral("Insert Into RegCard (ID_RegCard, C_Number) Values (1, 'К-1')"));
    run(db, QStringLiteral("Insert Into RegCardLnk (ID_RegCard, ID_Object, ID_User) Values (1, 1, 2)"));
    run(db,
        QStringLiteral("Insert Into TechDoc (ID_TechDoc, ID_Firm, ID_People, Doc_Date) Values (1, 2, 2, ?)"),
        {date(2021, 2, 3)});
    run(db, QStringLiteral("Insert Into TechDocLnk (ID_TechDoc, ID_Object, ID_User) Values (1, 1, 2)"));
}
} // namespace

int main(int argc, char** argv) {
    // Qt loads its SQL drivers as plugins, which needs the application object first.
    QCoreApplication app(argc, argv);
    if (argc < 2) {
        std::fprintf(stderr, "usage: vlm_text_export_samples <folder>\n");
        return 2;
    }
    try {
        const QDir out(QString::fromLocal8Bit(argv[1]));
        // Declared before the connection, so it is destroyed after it: the connection object is
        // gone before the folder is removed.
        QTemporaryDir dir;
        AppPaths::setWorkFolder(dir.path());
        DbConnection c;
        c.open(ConnectionTarget::fromServer(QString(), dir.path()), QStringLiteral("sa"), QString());
        SchemaUpgrade(c).CreateWholeSchema();
        fill(c);
        GreedGauges gauges;
        // Parcel 3 is in the register but not asked for, so a row of it in a file would mean that
        // the keys were ignored.
        const QList<int> keys{1, 2};
        TextExports::Options options;
        options.Shift = 0;
        for (int variant = 0; variant <= 7; ++variant)
            TextExports::Export(c, keys, variant, out.filePath(QStringLiteral("v%1.txt").arg(variant)),
                                options, gauges);
        CoordSheet::Export(c, keys, out.filePath(QStringLiteral("sheet.txt")), true, CoordSheet::Options(),
                           gauges);
        PointTexts::ExportGenerate(c, keys, out.filePath(QStringLiteral("arcinfo.txt")),
                                   Precision::PrecisionSettings(), gauges);
        PointTexts::ExportPoints(c, 1, out.filePath(QStringLiteral("points.txt")),
                                 Precision::PrecisionSettings(), gauges);
        return 0;
    } catch (const VlmError& e) {
        std::fprintf(stderr, "%s\n", e.message().toUtf8().constData());
        return 1;
    }
}
