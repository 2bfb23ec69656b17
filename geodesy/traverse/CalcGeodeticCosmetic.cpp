// The project's computed points written into a parcel's drawing as one
// conventional object: the cosmetic layer of every computed point, and the
// coordinates of fixed points, stations and pickets or their heights.
#include "common/PrecisionRounding.h"
#include "data/Data1.h"
#include "data/Data3.h"
#include "geodesy/traverse/CalcGeodeticData.h"
#include "platform/VlmError.h"
#include "platform/dataset/Dataset.h"
#include "platform/sql/DbConnection.h"
#include "platform/sql/SqlRun.h"
#include "platform/sql/Transaction.h"

#include <QSet>
#include <unordered_set>

namespace {

// One point as it goes into the note; for height notes the name carries the height's text instead
// of the point's name.
struct NotePoint {
    QString name;
    double x, y, z;
};

// The note's own columns; a negative style or position is not written.
struct NoteValues {
    // The defaults serve the cosmetic layer command, which sets just the text and colour.
    // SaveToParcel fills the struct by position, so the order of these members matters.
    QString note;
    int layer = 2;
    int fontSize = 6;
    int pointStyle = -1;
    int textColor = 0;
    int textPos = -1;
};

// Rows with a coordinate or a height, in traverse (group) and order.
void readPoints(DbConnection& c, const QString& sql, int project, std::vector<NotePoint>& out) {
    // Results are added to out, which lets a caller gather several queries in one list. Null
    // coordinates read as 0, so a point not yet computed is dropped below.
    QSqlQuery q = SqlRun::exec(c, sql, {project});
    while (q.next()) {
        const NotePoint p{q.value(0).toString(), q.value(1).toDouble(), q.value(2).toDouble(),
                          q.value(3).toDouble()};
        if (p.x != 0 || p.y != 0 || p.z != 0)
            out.push_back(p);
    }
}

// The parcel the user picks (right 22 asked first) gets one note with the
// points of collect, note and points in one transaction; the parcel query
// is back on its parcel on every way out.
void writeNote(const std::function<int()>& pickParcel, const NoteValues& values,
               const std::function<std::vector<NotePoint>(DbConnection&)>& collect) {
    TDM1& dm1 = TDM1::instance();
    // Checked before the picker opens, so a user without the right is refused before choosing a
    // parcel.
    if (!dm1.CanEditPoints)
        throw VlmError(QStringLiteral("Нет прав на изменение координат и контуров"));
    Dataset* parcels = dm1.QbObject;
    if (!parcels->isActive())
        parcels->open();
    const QVariant remembered =
        parcels->isEmpty() ? QVariant() : parcels->fieldByName(QStringLiteral("ID_Object")).Value();
    // Returns to the remembered parcel from its destructor, which covers early returns and
    // exceptions alike. Errors are swallowed because one escaping a destructor, above all during
    // unwinding, would end the program.
    struct Back {
        Dataset* parcels;
        QVariant key;
        ~Back() {
            try {
                if (key.isValid() && !key.isNull())
                    parcels->locate(QStringLiteral("ID_Object"), key);
            } catch (...) {
            }
        }
    } back{parcels, remembered};

    const int chosen = pickParcel ? pickParcel() : 0;
    // Besides checking the choice, this makes the parcel current. Nothing below writes the
    // parcel's key into the note, so the move has to come before the append.
    if (chosen <= 0 || !parcels->locate(QStringLiteral("ID_Object"), chosen))
        return;
    DbConnection& c = parcels->connection() ? *parcels->connection() : DbConnection::current();
    // Read before the transaction starts. An empty result does not stop the command: the note is
    // then written without points.
    const std::vector<NotePoint> points = collect(c);
    Dataset* note = dm1.TbNote;
    Dataset* notePoints = dm1.TbNotePoint;
    for (Dataset* ds : {note, notePoints})
        if (!ds->isActive())
            ds->open();
    try {
        Transaction tx(c);
        note->append();
        note->fieldByName(QStringLiteral("Note")).setAsString(values.note);
        note->fieldByName(QStringLiteral("ID_Layer")).setAsInteger(values.layer);
        note->fieldByName(QStringLiteral("ID_Type")).setAsInteger(2);
        note->fieldByName(QStringLiteral("ShowNames")).setValue(true);
        note->fieldByName(QStringLiteral("FontSize")).setAsInteger(values.fontSize);
        note->fieldByName(QStringLiteral("TextColor")).setAsInteger(values.textColor);
        // A negative value leaves the field as the new record has it.
        if (values.pointStyle >= 0)
            note->fieldByName(QStringLiteral("PointStyle")).setAsInteger(values.pointStyle);
        if (values.textPos >= 0)
            note->fieldByName(QStringLiteral("TextPos")).setAsInteger(values.textPos);
        // Posted before the points, because the note's ID_Note is passed on as their owner.
        note->post();
        // One prepared insert for the points, numbered as the dataset numbers them.
        QList<QVariantHash> rows;
        rows.reserve(qsizetype(points.size()));
        for (const NotePoint& p : points)
            rows.push_back({{QStringLiteral("X"), p.x},
                            {QStringLiteral("Y"), p.y},
                            {QStringLiteral("Z"), p.z},
                            {QStringLiteral("Name"), p.name}});
        if (!rows.isEmpty())
            dm1.AppendVertices(notePoints, rows,
                               {note->fieldByName(QStringLiteral("ID_Note")).Value(), QVariant()});
        tx.commit();
    } catch (...) {
        // The rows the datasets hold are those the rollback left.
        for (Dataset* ds : {notePoints, note}) {
            // Each set has its own guard, so trouble with one neither keeps the other from being
            // restored nor replaces the exception that is rethrown. Points are handled before the
            // note they belong to.
            try {
                if (ds->state() != Dataset::State::Browse)
                    ds->cancel();
                ds->refresh();
            } catch (...) {
            }
        }
        throw;
    }
    note->refresh();
    notePoints->refresh();
}

// A row of the geodetic tables as the commands below read it.
struct GeoRow {
    QString name;
    int move = 0;
    double x = 0, y = 0, z = 0;
};

// The query must give name, Move, X, Y, Z in that order. Unlike readPoints it keeps rows without
// coordinates, since their names still count when points are excluded by name.
std::vector<GeoRow> readRows(DbConnection& c, const QString& sql, int project) {
    std::vector<GeoRow> rows;
    QSqlQuery q = SqlRun::exec(c, sql, {project});
    while (q.next())
        rows.push_back({q.value(0).toString(), q.value(1).toInt(), q.value(2).toDouble(),
                        q.value(3).toDouble(), q.value(4).toDouble()});
    return rows;
}

// Place and height as a set key, compared exactly with no tolerance: points that differ in the
// last digit are separate.
struct Triple {
    double x, y, z;
    bool operator==(const Triple&) const = default;
};
struct TripleHash {
    size_t operator()(const Triple& t) const {
        const std::hash<double> h;
        // The factors make the order of the coordinates count; with a bare xor, (5, 7) and (7, 5)
        // at one height would share a hash, and equal X and Y would cancel out.
        return h(t.x) ^ (h(t.y) * 31) ^ (h(t.z) * 1009);
    }
};

// Gives 0 when there is no current row. That is still a filter value to the code below, where a
// negative number stands for no filter.
int currentMove(Dataset* ds) {
    return ds && ds->isActive() && !ds->isEmpty() ? ds->fieldByName(QStringLiteral("Move")).AsInteger() : 0;
}

} // namespace

// Writes stations and then pickets of the whole project into one note, keeping their names and
// without removing repeats. With no project open the point list is empty, yet the note is still
// written once a parcel is chosen.
void CalcGeodeticData::SaveCoordinatesToCosmeticLayer(const std::function<int()>& pickParcel) {
    NoteValues values;
    values.note = QStringLiteral("Создан из окна расчёта и уравнивания теодолитных ходов");
    values.textColor = 16711680;
    const int project = m_dm.ProjectKey();
    writeNote(pickParcel, values, [project](DbConnection& c) {
        std::vector<NotePoint> points;
        if (project == 0)
            return points;
        readPoints(c,
                   QStringLiteral("Select NPoint, X, Y, Z From Geoproject Where ID_Geodetic = ? "
                                  "Order By Move, SortNumber, ID_Geoproject"),
                   project, points);
        // The same project key is matched against ID_Geoproject here and against ID_Geodetic in
        // the query above.
        readPoints(c,
                   QStringLiteral("Select NChildPoint, X, Y, Z From Geopoint Where ID_Geoproject = ? "
                                  "Order By Move, SortNumber, ID_Geopoint"),
                   project, points);
        return points;
    });
}

// Table of the commands that write a parcel note: handler, prompt, note text, then the style
// values, where -1 means not written. It is built once and lives as long as the program, so
// references into it stay valid. Which points a handler takes is decided in SaveToParcel, so a new
// entry needs its tests there too.
const std::vector<CalcGeodeticData::ParcelNoteCommand>& CalcGeodeticData::ParcelNoteCommands() {
    static const QString heights = QStringLiteral("Выберите участок для создания косметического слоя");
    static const QString stations =
        QStringLiteral("Выберите участок для сохранения координат хода в слой \"чертёж\"");
    static const QString heightsNote = QStringLiteral("Расчёт и уравнивание теодолитных ходов - высоты");
    // 128 in each of the three low bytes, which makes 8421504.
    static const int grey = 128 | (128 << 8) | (128 << 16);
    static const std::vector<ParcelNoteCommand> commands{
        {"N48", heights, heightsNote, 0, 8, -1, 0, 3},
        {"N66", QStringLiteral("Выберите участок для сохранения координат пунктов в слой \"чертёж\""),
         QStringLiteral("Координаты исходных пунктов"), 2, 6, 4, 255, -1},
        {"N67", stations, QStringLiteral("Координаты теодолитного хода"), 2, 6, 1, 16711680, -1},
        {"N68", stations, QStringLiteral("Координаты пикетов"), 2, 6, -1, grey, -1},
        {"N73", stations, QStringLiteral("Координаты теодолитного хода"), 2, 6, 1, 16711680, -1},
        {"N76", heights, heightsNote, 0, 8, -1, 0, 3},
        {"N74", stations, QStringLiteral("Координаты пикетов"), 2, 6, -1, grey, -1},
        {"N75", heights, heightsNote, 0, 8, -1, 0, 3},
    };
    return commands;
}

void CalcGeodeticData::SaveToParcel(const QString& handler,
                                    const std::function<int(const QString&)>& pickParcel) {
    const auto& all = ParcelNoteCommands();
    const auto it = std::find_if(all.begin(), all.end(), [&](const ParcelNoteCommand& k) {
        return handler == QLatin1String(k.handler);
    });
    // An unknown handler ends quietly, before a parcel is asked for.
    if (it == all.end())
        return;
    const ParcelNoteCommand& k = *it;
    NoteValues values{k.note, k.layer, k.fontSize, k.pointStyle, k.textColor, k.textPos};
    const int project = m_dm.ProjectKey();
    // The current traverse and picket group are noted before the picker opens, so the choice of
    // parcel cannot change which ones are written.
    const int stationMove = currentMove(m_dm.TGeoProj);
    const int picketMove = currentMove(m_dm.TGeoPoint);
    // The lambdas capture by reference, which holds because writeNote calls both before it
    // returns.
    writeNote(
        [&] { return pickParcel ? pickParcel(k.prompt) : 0; }, values,
        [&](DbConnection& c) {
            std::vector<NotePoint> out;
            if (project == 0)
                return out;
            const QString h = QLatin1String(k.handler);
            // Taken together, the flags give: N48 heights of stations and pickets, N76 heights of
            // the current traverse, N75 heights of the current picket group; N67 and N68
            // coordinates of the project's stations and pickets, N73 and N74 the same for the
            // current traverse or group. N66 covers fixed points and returns early.
            const bool heightsOf =
                h == QLatin1String("N48") || h == QLatin1String("N76") || h == QLatin1String("N75");
            // Worded as an exclusion, so a handler added to the table but not named here counts as
            // a station command.
            const bool ofStations = h != QLatin1String("N66") && h != QLatin1String("N68") &&
                                    h != QLatin1String("N74") && h != QLatin1String("N75");
            const bool ofPickets = h == QLatin1String("N48") || h == QLatin1String("N68") ||
                                   h == QLatin1String("N74") || h == QLatin1String("N75");
            // -1 lets every traverse through; the same holds for picket groups below.
            const int onlyStations =
                h == QLatin1String("N73") || h == QLatin1String("N76") ? stationMove : -1;
            const int onlyPickets = h == QLatin1String("N74") || h == QLatin1String("N75") ? picketMove : -1;
            // The constant 0 stands in for Move, so that the columns line up with what readRows
            // expects.
            const std::vector<GeoRow> fixed =
                readRows(c,
                         QStringLiteral("Select NPoint, 0, X, Y, Z From Geostation Where ID_Geodetic = ? "
                                        "Order By SortNumber, ID_Geostation"),
                         project);
            if (h == QLatin1String("N66")) {
                for (const GeoRow& r : fixed)
                    if (r.x != 0 || r.y != 0 || r.z != 0)
                        out.push_back({r.name, r.x, r.y, r.z});
                return out;
            }
            // Picket commands load the stations too, because their names are needed to leave out
            // pickets that repeat a station.
            const std::vector<GeoRow> stations =
                ofStations || ofPickets
                    ? readRows(
                          c,
                          QStringLiteral("Select NPoint, Move, X, Y, Z From Geoproject Where ID_Geodetic = ? "
                                         "Order By Move, SortNumber, ID_Geoproject"),
                          project)
                    : std::vector<GeoRow>();
            QSet<QString> fixedNames, stationNames;
            for (const GeoRow& r : fixed)
                fixedNames.insert(Data3::NameKey(r.name));
            for (const GeoRow& r : stations)
                stationNames.insert(Data3::NameKey(r.name));
            const Precision::PrecisionSettings precision;
            // Shared by stations and pickets: under N48 a picket at a station's exact place and
            // height is not written again, as stations go first.
            std::unordered_set<Triple, TripleHash> taken;
            // Heights: a computed point with a height, each place and height once.
            auto height = [&](const GeoRow& r, int only) {
                // X and Y must both be 0 for a point to count as not computed, whereas a zero
                // height alone is enough to drop it.
                if ((r.x == 0 && r.y == 0) || r.z == 0)
                    return;
                // The place is claimed before the Move filter, so rows of other groups count as
                // well: with traverse 2 current, a point of traverse 1 at (10, 20, 5) keeps an
                // identical one of traverse 2 from being written.
                if (!taken.insert({r.x, r.y, r.z}).second)
                    return;
                if (only >= 0 && r.move != only)
                    return;
                // The rounded text becomes the point's label, while the stored Z keeps its full
                // value.
                out.push_back({Precision::RoundByPrecisionText(r.z, Precision::AnyDecimals, 2, precision),
                               r.x, r.y, r.z});
            };
            auto none = [](const GeoRow& r) { return r.x == 0 && r.y == 0 && r.z == 0; };
            if (ofStations) {
                for (const GeoRow& r : stations) {
                    // Heights are told apart by place, coordinates by name: a station named like a
                    // fixed point is left out of the coordinates but can still give a height.
                    if (heightsOf) {
                        height(r, onlyStations);
                    } else if (!none(r) && !fixedNames.contains(Data3::NameKey(r.name)) &&
                               (onlyStations < 0 || r.move == onlyStations)) {
                        out.push_back({r.name, r.x, r.y, r.z});
                    }
                }
            }
            if (ofPickets) {
                const std::vector<GeoRow> pickets = readRows(
                    c,
                    QStringLiteral("Select NChildPoint, Move, X, Y, Z From Geopoint Where ID_Geoproject = ? "
                                   "Order By Move, SortNumber, ID_Geopoint"),
                    project);
                for (const GeoRow& r : pickets) {
                    if (heightsOf) {
                        height(r, onlyPickets);
                    } else {
                        const QString key = Data3::NameKey(r.name);
                        // A name already used by a fixed point or a station of any traverse is
                        // skipped, so the point appears under the source that ranks higher.
                        if (!none(r) && !fixedNames.contains(key) && !stationNames.contains(key) &&
                            (onlyPickets < 0 || r.move == onlyPickets))
                            out.push_back({r.name, r.x, r.y, r.z});
                    }
                }
            }
            return out;
        });
}
