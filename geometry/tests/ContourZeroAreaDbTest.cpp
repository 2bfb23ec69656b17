/*
 * Runs the database side of the recalculation over contours that enclose nothing and checks that
 * stored figures are replaced. For each contour table it inserts a record holding old values, adds
 * a ring lying on one line, calls that table's recalculation and reads the record back. The record
 * must exist before its points, because they carry its key. Lease polygons are handled after the
 * table of cases, since their recalculation starts from the lease and updates its totals too.
 */
#include "data/SchemaUpgrade.h"
#include "geometry/GeometryDb.h"
#include "testsupport/TestDb.h"

using namespace Geometry;

namespace {
constexpr double X0 = 5400000, Y0 = 1300000;

// The test creates no tables itself and relies on this function, which is handed to the test
// macro.
void createSchema(TestDb& t) {
    SchemaUpgrade(t.conn).CreateWholeSchema();
}

// Values are matched to columns by position; key names the key column, and the new row's key is
// returned for linking further rows.
int insertRow(TestDb& t, const QString& table, const QStringList& columns, const QVariantList& values,
              const QString& key) {
    QSqlDatabase db = t.db();
    return t.d().insertRow(db, table, columns, values, key).toInt();
}

// A closed ring whose points lie on one line: its area is exactly 0.
void addCollinearRing(TestDb& t, const QString& table, const QString& link, int owner, const QString& key) {
    const double pts[][3] = {
        {1, X0 + 10, Y0 + 10}, {2, X0 + 20, Y0 + 20}, {3, X0 + 30, Y0 + 30}, {1, X0 + 10, Y0 + 10}};
    // SortNumber runs from 1 to 4 and keeps the rows distinct in order, while Number returns to 1
    // on the last row to close the ring.
    int sort = 1;
    for (const auto& p : pts)
        insertRow(t, table, {link, "SortNumber", "Number", "X", "Y"}, {owner, sort++, p[0], p[1], p[2]}, key);
}
} // namespace

// A contour whose points were moved onto one line gets the area 0 and its
// new perimeter and centre, not the values its record held before.
VLM_BOTH_BACKENDS_WITH(ContourRecalc, ZeroAreaReplacesStoredValues, createSchema) {
    const int parcel = insertRow(t, "Object", {"IKN", "Address", "ID_Type"},
                                 {QStringLiteral("1"), QStringLiteral("вул. Садова, 1"), 0}, "ID_Object");
    Db::RecalcSettings settings;
    using Recalc = void (*)(DbConnection&, int, const Db::RecalcSettings&);
    // One row per contour table. The extra columns carry what only that table needs: the soil
    // group is marked as a cut-out, which makes its perimeter -56.56. The lambda for notes must
    // stay without captures to convert to the function pointer.
    struct Case {
        const char* table;
        const char* key;
        const char* points;
        const char* pointKey;
        Recalc recalc;
        QStringList extraColumns;
        QVariantList extraValues;
        double perimeter;
        bool centre;
    } cases[] = {
        {"Servitut", "ID_Servitut", "ServPoint", "ID_ServPoint", Db::RecalcServitut, {}, {}, 56.56, true},
        {"Limination", "ID_Limination", "LimPoint", "ID_LimPoint", Db::RecalcLimitation, {}, {}, 56.56, true},
        {"Ground",
         "ID_Ground",
         "GroundPoint",
         "ID_Point",
         Db::RecalcAgroGroup,
         {"ID_TypeArea"},
         {true},
         -56.56,
         true},
        {"Land",
         "ID_Land",
         "LandPoint",
         "ID_Point",
         Db::RecalcPlanContour,
         {"ID_TypePlan"},
         {1},
         56.56,
         true},
        {"Note",
         "ID_Note",
         "NotePoint",
         "ID_NotePoint",
         [](DbConnection& c, int k, const Db::RecalcSettings& s) { Db::RecalcNote(c, k, s); },
         {},
         {},
         56.56,
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.table);
        // The old values 55, 9, 1 and 2 differ from the expected results, so a column left
        // unwritten shows up.
        const int record = insertRow(
            t, c.table, QStringList{"ID_Object", "Area", "Perimetr", "XCenter", "YCenter"} + c.extraColumns,
            QVariantList{parcel, 55.0, 9.0, 1.0, 2.0} + c.extraValues, c.key);
        addCollinearRing(t, c.points, c.key, record, c.pointKey);
        c.recalc(t.conn, record, settings);
        // Table and key names are put into the text because SQL placeholders can stand only for
        // values.
        const QVariantList r =
            t.row(QStringLiteral("SELECT Area, Perimetr, XCenter, YCenter FROM %1 WHERE %2 = ?")
                      .arg(c.table, c.key),
                  {record});
        EXPECT_EQ(r[0].toDouble(), 0);
        EXPECT_NEAR(r[1].toDouble(), c.perimeter, 1e-9);
        // The centre is the middle of 10 and 30 past the origin. A note's centre is not written,
        // so its old 1 and 2 must remain.
        EXPECT_EQ(r[2].toDouble(), c.centre ? X0 + 20 : 1.0);
        EXPECT_EQ(r[3].toDouble(), c.centre ? Y0 + 20 : 2.0);
    }

    // A lease polygon: the polygon and the lease's totals.
    const int lease = insertRow(t, "Lease", {"Barcode"}, {QStringLiteral("1")}, "ID_Lease");
    const int poly = insertRow(t, "LeasePoly", {"ID_Lease", "ID_Object", "Area", "Perimetr"},
                               {lease, parcel, 55.0, 9.0}, "ID_LeasePoly");
    addCollinearRing(t, "LeasePoint", "ID_LeasePoly", poly, "ID_LeasePoint");
    // Takes the lease's key, not the polygon's.
    Db::RecalcLeasePoly(t.conn, lease, settings);
    QVariantList r = t.row("SELECT Area, Perimetr, XCenter FROM LeasePoly WHERE ID_LeasePoly = ?", {poly});
    EXPECT_EQ(r[0].toDouble(), 0);
    EXPECT_NEAR(r[1].toDouble(), 56.56, 1e-9);
    EXPECT_EQ(r[2].toDouble(), X0 + 20);
    // The lease has a single polygon, so its totals equal that polygon's figures.
    r = t.row("SELECT Area, Perimetr FROM Lease WHERE ID_Lease = ?", {lease});
    EXPECT_EQ(r[0].toDouble(), 0);
    EXPECT_NEAR(r[1].toDouble(), 56.56, 1e-9);
}
