/*
 * Loads one geodetic project from its tables into memory and writes back the result columns whose
 * values have changed. Each row keeps those columns twice, as read (orig) and as computed (now); a
 * computation edits now, and comparing the two decides which rows get an UPDATE. Fixed points and
 * stations are also indexed by normalised name and stations by key, with positions in the vectors
 * as the hash values. Loading fills these indexes as it reads, while rows added in memory are
 * found by the hash lookups only after index() has run.
 */
#include "geodesy/traverse/CalcGeodeticProject.h"

#include "platform/VlmError.h"
#include "platform/sql/DbConnection.h"
#include "platform/sql/SqlRun.h"
#include "platform/sql/SqlStatement.h"

#include <QSqlQuery>
#include <cmath>

namespace GeodeticRows {

// A name of blanks only gives an empty key, which the indexing code leaves out, so unnamed points
// never match each other. For example " Pt1 " and "PT1" both give "pt1".
QString nameKey(const QString& name) {
    return name.trimmed().toCaseFolded();
}

QVariant orNull(double v) {
    return (v == 0 || !std::isfinite(v)) ? QVariant() : QVariant(v);
}

QVariant finiteOrNull(double v) {
    return std::isfinite(v) ? QVariant(v) : QVariant();
}

bool same(const QVariant& a, const QVariant& b) {
    const bool na = a.isNull() || !a.isValid(), nb = b.isNull() || !b.isValid();
    if (na || nb)
        return na == nb;
    return a.toDouble() == b.toDouble();
}

// value(i) gives an invalid QVariant past the end of a list, which same() treats as null, so an
// orig shorter than now is not an error.
bool Written::changed() const {
    for (int i = 0; i < now.size(); ++i)
        if (!same(orig.value(i), now.value(i)))
            return true;
    return false;
}

} // namespace GeodeticRows

using namespace GeodeticRows;

namespace {

// The project key is the only bound parameter, so each statement passed here must hold exactly one
// placeholder.
QSqlQuery select(DbConnection& c, const QString& sql, int project) {
    return SqlRun::exec(c, sql, {project});
}

// Copies raw QVariants instead of numbers so that a database null stays distinct from 0 when
// same() compares them later.
QVariantList values(const QSqlQuery& q, int from, int count) {
    QVariantList r;
    r.reserve(count);
    for (int i = 0; i < count; ++i)
        r << q.value(from + i);
    return r;
}

// One prepared UPDATE of the written columns by key, run for each changed row.
class Updater {
public:
    Updater(DbConnection& c, const QString& table, const QStringList& columns, const QString& where)
        : m_statement(c.database(), c.dialect(), updateText(table, columns, where), SqlText::ServerDialect) {}
    // Placeholders are bound by position: first the new values in column order, then the key
    // values of the Where clause, with i running on through both loops.
    void run(const QVariantList& values, const QVariantList& where) {
        int i = 0;
        // A null is bound as a null of type double, so the parameter keeps a numeric type even
        // when it has no value.
        for (const QVariant& v : values)
            m_statement.bind(i++, v.isValid() && !v.isNull() ? v : QVariant(QMetaType::fromType<double>()));
        for (const QVariant& v : where)
            m_statement.bind(i++, v);
        m_statement.exec();
        ++m_runs;
    }
    int runs() const { return m_runs; }

private:
    // Two columns of Geoheight give "Update Geoheight Set Correction = ?, Z = ? Where ID_Geoheight
    // = ?".
    static QString updateText(const QString& table, const QStringList& columns, const QString& where) {
        QStringList sets;
        for (const QString& col : columns)
            sets << col + QStringLiteral(" = ?");
        return QStringLiteral("Update %1 Set %2 Where %3").arg(table, sets.join(QStringLiteral(", ")), where);
    }

    SqlStatement m_statement;
    int m_runs = 0;
};

// The columns must be listed in the same order as the row's now list, because values are matched
// to them by position alone. Returns the number of statements run, not the number of rows the
// database reports as affected.
template <class Rows>
int writeRows(DbConnection& c, Rows& rows, const QString& table, const QStringList& columns,
              const QString& keyColumn) {
    // Created at the first changed row, so a table without changes prepares no statement.
    std::unique_ptr<Updater> u;
    for (auto& r : rows) {
        if (!r.changed())
            continue;
        if (!u)
            u = std::make_unique<Updater>(c, table, columns, keyColumn + QStringLiteral(" = ?"));
        u->run(r.now, {r.key});
        // The written values become the new baseline, so a second write without further
        // computation updates nothing.
        r.orig = r.now;
    }
    return u ? u->runs() : 0;
}

} // namespace

// Appends to the vectors and indexes without clearing them, so it expects a freshly made Project.
// Fixed points must be read before stations, since each station looks up its FixedRow in
// fixedByName.
void CalcGeodeticData::Project::load(DbConnection& c, int project) {
    key = project;
    {
        QSqlQuery q =
            select(c,
                   QStringLiteral("Select Degree, Lens, Round, HV, SError, MError, ColInitPt, ColNodalPt, "
                                  "ColCourse, ColPoints, LenCourse From Geodetic Where ID_Geodetic = ?"),
                   project);
        // No such project: stop before any of the row tables are read.
        if (!q.next())
            throw VlmError(QStringLiteral("Проект не найден"));
        Degree = q.value(0).toInt();
        Lens = q.value(1).toInt();
        Round = q.value(2).toInt();
        HV = q.value(3).toBool();
        SError = q.value(4).toDouble();
        MError = q.value(5).toDouble();
        counts.key = project;
        // Columns 6 to 10, in the order that write() lists them for Geodetic.
        counts.orig = values(q, 6, 5);
        counts.now = counts.orig;
    }
    {
        QSqlQuery q =
            select(c,
                   QStringLiteral("Select ID_Geostation, NPoint, NSubPoint, X, Y, Z, Dcut, Dcutg, Dcutm, "
                                  "Dcutc, L, V From Geostation Where ID_Geodetic = ? "
                                  "Order By SortNumber, ID_Geostation"),
                   project);
        while (q.next()) {
            FixedPoint f;
            f.key = q.value(0).toInt();
            f.NPoint = q.value(1).toString();
            f.NSubPoint = q.value(2).toString();
            f.NameKey = nameKey(f.NPoint);
            f.X = q.value(3).toDouble();
            f.Y = q.value(4).toDouble();
            f.Z = q.value(5).toDouble();
            // The first number is the column where the written block starts, the second its
            // length: here columns 6 to 11, Dcut to V. A change to the Select list must be matched
            // here and in write().
            f.orig = values(q, 6, 6);
            f.now = f.orig;
            // Of several fixed points with one name, the first in SortNumber order wins. The size
            // before push_back is the position this row is about to take.
            if (!f.NameKey.isEmpty() && !fixedByName.contains(f.NameKey))
                fixedByName.insert(f.NameKey, int(fixed.size()));
            fixed.push_back(std::move(f));
        }
    }
    {
        QSqlQuery q =
            select(c,
                   QStringLiteral("Select ID_Geoproject, Move, SortNumber, NPoint, L, Lcut, mnX, mnY, mlX, "
                                  "mlY, mcX, mcY, X, Y, Z, Dcut, Dcutg, Dcutm, Dcutc, EdL, EdLcut, EdX, "
                                  "EdY From Geoproject Where ID_Geodetic = ? "
                                  "Order By Move, SortNumber, ID_Geoproject"),
                   project);
        while (q.next()) {
            Station s;
            s.key = q.value(0).toInt();
            s.Move = q.value(1).toInt();
            s.SortNumber = q.value(2).toDouble();
            s.NPoint = q.value(3).toString();
            s.NameKey = nameKey(s.NPoint);
            s.FixedRow = s.NameKey.isEmpty() ? -1 : fixedByName.value(s.NameKey, -1);
            s.L = q.value(4).toDouble();
            s.Lcut = q.value(5).toDouble();
            s.mnX = q.value(6).toDouble();
            s.mnY = q.value(7).toDouble();
            s.mlX = q.value(8).toDouble();
            s.mlY = q.value(9).toDouble();
            s.mcX = q.value(10).toDouble();
            s.mcY = q.value(11).toDouble();
            s.X = q.value(12).toDouble();
            s.Y = q.value(13).toDouble();
            s.Z = q.value(14).toDouble();
            // The written block starts at column 12, so Dcut, column 15, is also now[3]. Columns
            // 16 to 18 are kept only in orig and now.
            s.Dcut = q.value(15).toDouble();
            s.EdL = q.value(19).toDouble();
            s.EdLcut = q.value(20).toDouble();
            s.EdX = q.value(21).toDouble();
            s.EdY = q.value(22).toDouble();
            // A null coordinate reads as 0, so a station with both coordinates null counts as not
            // known.
            s.Known = s.X != 0 || s.Y != 0;
            s.orig = values(q, 12, 11);
            s.now = s.orig;
            // Taken before push_back, so it is the position the station will have in the vector.
            const int index = int(stations.size());
            stationByKey.insert(s.key, index);
            if (!s.NameKey.isEmpty())
                stationsByName[s.NameKey].push_back(index);
            stations.push_back(std::move(s));
        }
    }
    {
        QSqlQuery q =
            select(c,
                   QStringLiteral("Select ID_Geopoint, Move, NChildPoint, NSubPoint, hp, hh, Lcut, Lcutg, "
                                  "Lcutm, Lcutc, Vcut, Vcutg, Vcutm, Vcutc, L, V, X, Y, Z From Geopoint "
                                  "Where ID_Geoproject = ? Order By Move, SortNumber, ID_Geopoint"),
                   project);
        while (q.next()) {
            Picket p;
            p.key = q.value(0).toInt();
            p.Move = q.value(1).toInt();
            p.NChildPoint = q.value(2).toString();
            p.NSubPoint = q.value(3).toString();
            p.hp = q.value(4).toDouble();
            p.hh = q.value(5).toDouble();
            // Thirteen written columns, 6 to 18, from Lcut to Z.
            p.orig = values(q, 6, 13);
            p.now = p.orig;
            pickets.push_back(std::move(p));
        }
    }
    {
        QSqlQuery q =
            select(c,
                   QStringLiteral("Select ID_Geoheight, Move, NPoint, Exces, Support, Correction, Z "
                                  "From Geoheight Where ID_Geoproject = ? "
                                  "Order By Move, SortNumber, ID_Geoheight"),
                   project);
        while (q.next()) {
            Level l;
            l.key = q.value(0).toInt();
            l.Move = q.value(1).toInt();
            l.NPoint = q.value(2).toString();
            l.Exces = q.value(3).toDouble();
            l.Support = q.value(4).toInt();
            l.orig = values(q, 5, 2);
            l.now = l.orig;
            levels.push_back(std::move(l));
        }
    }
    {
        QSqlQuery q =
            select(c,
                   QStringLiteral("Select ID_Geomove, Type, Number, H, DifAngular, NormDifAngular, DifX, "
                                  "DifY, LenCourse, LenDif, DifRelative, ColPoints From Geomove "
                                  "Where ID_Geodetic = ? Order By Number, ID_Geomove"),
                   project);
        while (q.next()) {
            MoveRow m;
            m.key = q.value(0).toInt();
            m.Type = q.value(1).toInt();
            m.Number = q.value(2).toInt();
            m.orig = values(q, 3, 9);
            m.now = m.orig;
            moves.push_back(std::move(m));
        }
    }
}

// The order of each column list must equal the order of the matching values() block in load();
// swapping two names in one place only would store values in the wrong columns without an error.
int CalcGeodeticData::Project::write(DbConnection& c) {
    int n = 0;
    n += writeRows(c, fixed, QStringLiteral("Geostation"),
                   {QStringLiteral("Dcut"), QStringLiteral("Dcutg"), QStringLiteral("Dcutm"),
                    QStringLiteral("Dcutc"), QStringLiteral("L"), QStringLiteral("V")},
                   QStringLiteral("ID_Geostation"));
    n += writeRows(c, stations, QStringLiteral("Geoproject"),
                   {QStringLiteral("X"), QStringLiteral("Y"), QStringLiteral("Z"), QStringLiteral("Dcut"),
                    QStringLiteral("Dcutg"), QStringLiteral("Dcutm"), QStringLiteral("Dcutc"),
                    QStringLiteral("EdL"), QStringLiteral("EdLcut"), QStringLiteral("EdX"),
                    QStringLiteral("EdY")},
                   QStringLiteral("ID_Geoproject"));
    n += writeRows(c, pickets, QStringLiteral("Geopoint"),
                   {QStringLiteral("Lcut"), QStringLiteral("Lcutg"), QStringLiteral("Lcutm"),
                    QStringLiteral("Lcutc"), QStringLiteral("Vcut"), QStringLiteral("Vcutg"),
                    QStringLiteral("Vcutm"), QStringLiteral("Vcutc"), QStringLiteral("L"),
                    QStringLiteral("V"), QStringLiteral("X"), QStringLiteral("Y"), QStringLiteral("Z")},
                   QStringLiteral("ID_Geopoint"));
    n += writeRows(c, levels, QStringLiteral("Geoheight"),
                   {QStringLiteral("Correction"), QStringLiteral("Z")}, QStringLiteral("ID_Geoheight"));
    n += writeRows(c, moves, QStringLiteral("Geomove"),
                   {QStringLiteral("H"), QStringLiteral("DifAngular"), QStringLiteral("NormDifAngular"),
                    QStringLiteral("DifX"), QStringLiteral("DifY"), QStringLiteral("LenCourse"),
                    QStringLiteral("LenDif"), QStringLiteral("DifRelative"), QStringLiteral("ColPoints")},
                   QStringLiteral("ID_Geomove"));
    // writeRows works on a container, so the single project row goes into a vector of one. It is a
    // copy, hence the assignment back afterwards, which keeps the refreshed orig.
    std::vector<Written> project{counts};
    n += writeRows(c, project, QStringLiteral("Geodetic"),
                   {QStringLiteral("ColInitPt"), QStringLiteral("ColNodalPt"), QStringLiteral("ColCourse"),
                    QStringLiteral("ColPoints"), QStringLiteral("LenCourse")},
                   QStringLiteral("ID_Geodetic"));
    counts = project.front();
    return n;
}

// Rebuilds all three hashes from the vectors, so it may be run again after more rows are added.
// Fixed points come first because the stations' FixedRow is looked up among them.
void CalcGeodeticData::Project::index() {
    fixedByName.clear();
    stationsByName.clear();
    stationByKey.clear();
    // Sized once instead of growing row by row.
    fixedByName.reserve(qsizetype(fixed.size()));
    stationsByName.reserve(qsizetype(stations.size()));
    stationByKey.reserve(qsizetype(stations.size()));
    for (size_t i = 0; i < fixed.size(); ++i) {
        fixed[i].NameKey = nameKey(fixed[i].NPoint);
        if (!fixed[i].NameKey.isEmpty() && !fixedByName.contains(fixed[i].NameKey))
            fixedByName.insert(fixed[i].NameKey, int(i));
    }
    for (size_t i = 0; i < stations.size(); ++i) {
        Station& s = stations[i];
        s.NameKey = nameKey(s.NPoint);
        s.FixedRow = s.NameKey.isEmpty() ? -1 : fixedByName.value(s.NameKey, -1);
        stationByKey.insert(s.key, int(i));
        // Positions are appended in vector order, so the front of each list is the first station
        // of that name, which firstStation() relies on.
        if (!s.NameKey.isEmpty())
            stationsByName[s.NameKey].push_back(int(i));
    }
}

// Leaves NameKey and the hashes untouched; index() has to run before the point can be found by
// name.
void CalcGeodeticData::Project::addFixed(const QString& name, double x, double y, double dcut, double z) {
    FixedPoint f;
    // Keys count from 1 in order of adding: the third point gets key 3.
    f.key = int(fixed.size()) + 1;
    f.NPoint = name;
    f.X = x;
    f.Y = y;
    f.Z = z;
    // Only the direction is given; the other five written columns start null. Since now equals
    // orig, the new row counts as unchanged until a computation alters it.
    f.orig = {orNull(dcut), QVariant(), QVariant(), QVariant(), QVariant(), QVariant()};
    f.now = f.orig;
    fixed.push_back(std::move(f));
}

void CalcGeodeticData::Project::addStation(int move, const QString& name, double lcut, double l,
                                           double dcut) {
    Station s;
    s.key = int(stations.size()) + 1;
    s.Move = move;
    // Numbered over all stations, not per traverse, so the order of adding is the order of the
    // stations.
    s.SortNumber = double(stations.size() + 1);
    s.NPoint = name;
    s.Lcut = lcut;
    s.L = l;
    s.Dcut = dcut;
    // Eleven empty slots, one for each written column; slot 3 is Dcut. A direction of 0 leaves
    // that slot null while s.Dcut holds 0.
    for (int i = 0; i < 11; ++i)
        s.orig << QVariant();
    s.orig[3] = orNull(dcut);
    s.now = s.orig;
    stations.push_back(std::move(s));
}

void CalcGeodeticData::Project::addLevel(int move, const QString& name, double exces, int support) {
    Level l;
    l.key = int(levels.size()) + 1;
    l.Move = move;
    l.NPoint = name;
    l.Exces = exces;
    l.Support = support;
    l.orig = {QVariant(), QVariant()};
    l.now = l.orig;
    levels.push_back(std::move(l));
}

// The pointer refers into the vector, so adding fixed points may invalidate it. An unknown name
// gives nullptr.
const FixedPoint* CalcGeodeticData::Project::fixedPoint(const QString& name) const {
    auto it = fixedByName.constFind(nameKey(name));
    return it == fixedByName.constEnd() ? nullptr : &fixed[size_t(*it)];
}

const Station* CalcGeodeticData::Project::firstStation(const QString& name) const {
    auto it = stationsByName.constFind(nameKey(name));
    return it == stationsByName.constEnd() || it->isEmpty() ? nullptr : &stations[size_t(it->front())];
}

// A linear scan returning the first match, or nullptr when there is none. The row is returned
// mutable, so changes to its now list reach the database through write().
MoveRow* CalcGeodeticData::Project::move(int type, int number) {
    for (MoveRow& m : moves)
        if (m.Type == type && m.Number == number)
            return &m;
    return nullptr;
}
