/*
 * Builds the datasets of a survey project (fixed points, traverse stations, pickets and levelling
 * points) over six tables and keeps their rows consistent while they are edited. The constructor
 * creates the datasets and attaches the handlers; Create then makes missing tables and opens them,
 * the project first because the others follow it as details. After that, control arrives through
 * dataset events: an insert numbers the row after the last one, a post first fills in angles,
 * distances and coordinates from known points, then refreshes and may start a recalculation. The
 * handlers share m_held: while a HoldLookups lives, the point handlers search rows in memory and
 * skip the refresh and recalculation after a post.
 */
#include "data/Data3.h"

#include "common/VlmFunctionsGeodesy.h"
#include "common/VlmFunctionsText.h"
#include "data/Data3Lookups.h"
#include "data/ModuleDatasets.h"
#include "data/SchemaUpgrade.h"
#include "platform/dataset/Dataset.h"
#include "platform/dataset/DatasetRegistry.h"
#include "platform/sql/DbConnection.h"
#include "platform/sql/SqlRun.h"

#include <QDate>
#include <QDateTime>
#include <cmath>

TDM3* DM3 = nullptr;

namespace Data3 {

// Proposes the name that follows a given one by incrementing its trailing digits: "B07" gives
// "B08", "A9" gives "A10". A name without trailing digits has its last two characters replaced by
// "01", so "abcd" gives "ab01", and a name of two characters or fewer, blank included, becomes
// "01".
QString NextPointName(const QString& name) {
    const QString text = name.trimmed();
    int start = int(text.size());
    // isDigit also accepts decimal digits of other scripts, but the increment below compares with
    // '9' and adds to the code, so the run is limited to ASCII.
    while (start > 0 && text.at(start - 1).isDigit() && text.at(start - 1).unicode() < 128)
        --start;
    if (start == text.size())
        return text.size() <= 2 ? QStringLiteral("01") : text.left(text.size() - 2) + QStringLiteral("01");
    // Decimal increment of the digit run: its width stays unless it overflows.
    QString digits = text.mid(start);
    int i = int(digits.size()) - 1;
    // Carries from right to left: in "199" both nines become zeros and the 1 becomes 2, giving
    // "200". The loop breaks at the first digit that needs no carry.
    for (; i >= 0; --i) {
        if (digits[i] == QLatin1Char('9')) {
            digits[i] = QLatin1Char('0');
            continue;
        }
        digits[i] = QChar(digits[i].unicode() + 1);
        break;
    }
    // An index below zero means every digit was 9 and the carry ran out on the left, so "99" has
    // become "00" and needs a leading 1 to read "100".
    if (i < 0)
        digits.prepend(QLatin1Char('1'));
    return text.left(start) + digits;
}

// The form in which point names are compared: outer spaces and letter case don't count. A blank
// name gives an empty key, which findByName treats as no name at all.
QString NameKey(const QString& name) {
    return name.trimmed().toCaseFolded();
}

// Takes the traverse, group or line number out of a grid's filter text, such as "Move = 3". The
// lenient parser reads the number and the result is rounded to the nearest integer.
int MoveOfFilter(const QString& filter) {
    return int(std::lround(double(VlmFunctions::StrToFloatLenient(filter, 1))));
}

// Keeps the two stored forms of an angle equal: decimal degrees in the column itself, and degrees,
// minutes and seconds in the columns with suffixes g, m and c. With degree equal to 1 the decimal
// value is the source, so 12.5 gives 12, 30 and 0; with any other value the three parts are the
// source and 12, 30, 0 gives 12.5. The form that is not the source is overwritten.
void SyncAngleForms(Dataset& ds, const QString& column, int degree) {
    DatasetField& value = ds.fieldByName(column);
    DatasetField& g = ds.fieldByName(column + QLatin1Char('g'));
    DatasetField& m = ds.fieldByName(column + QLatin1Char('m'));
    DatasetField& c = ds.fieldByName(column + QLatin1Char('c'));
    if (degree == 1) {
        // A null angle must stay distinct from zero, so the parts are cleared instead of being
        // written as 0, 0, 0.
        if (value.IsNull()) {
            g.Clear();
            m.Clear();
            c.Clear();
            return;
        }
        VlmTypes::TDms r;
        VlmFunctions::DegToDms(r, value.AsFloat());
        g.setAsInteger(r.D);
        m.setAsInteger(r.M);
        c.setAsFloat(r.S);
        return;
    }
    // The parts count as missing when all three are null; one filled part is enough to compute the
    // decimal value.
    if (g.IsNull() && m.IsNull() && c.IsNull()) {
        value.Clear();
        return;
    }
    value.setAsFloat(
        VlmFunctions::DmsToDeg(VlmFunctions::MakeDms(g.AsInteger(), m.AsInteger(), c.AsFloat())));
}

} // namespace Data3

namespace {

// An angle in degrees as the traverse statement prints it: whole seconds,
// "-" before a negative one; with Short the leading zero parts are left out
// ("20\"", "2' 14\"").
QString statementAngle(double degrees, bool Short) {
    // Rounding to whole seconds comes before the split so that carries come out right: 0.99999
    // degrees is 3599.96 seconds, rounds to 3600 and prints as 1° 0' 0" instead of showing 60
    // seconds.
    const qint64 seconds = std::llround(std::abs(degrees) * 3600);
    const qint64 d = seconds / 3600, m = seconds / 60 % 60, c = seconds % 60;
    // An angle that rounds to zero seconds gets no sign, so -0.0001 degrees (0.36 seconds) does
    // not print as minus zero.
    QString text = degrees < 0 && seconds > 0 ? QStringLiteral("-") : QString();
    if (!Short || d > 0)
        text += QStringLiteral("%1° ").arg(d);
    // Minutes are kept after a nonzero degree part even when they are zero: 3605 seconds prints as
    // 1° 0' 5" in the short form too.
    if (!Short || d > 0 || m > 0)
        text += QStringLiteral("%1' ").arg(m);
    return text + QStringLiteral("%1\"").arg(c);
}

// CorExces is absent from the column list because the height views add it as a calculated field.
const QString kGeoheightColumns = QStringLiteral(
    "Select ID_Geoheight, ID_Geoproject, Move, SortNumber, NPoint, Exces, Support, Correction, "
    "Z, Flag");

// A known point found by name in a cursor's rows.
struct KnownPoint {
    bool found = false;
    // The values mean something when found is true; otherwise they stay zero, which callers can't
    // tell from real coordinates without checking found.
    double X = 0, Y = 0, Z = 0, Dcut = 0;
    // Variants keep a null part distinguishable from zero when the direction is copied into
    // another row.
    QVariant Dcutg, Dcutm, Dcutc;
    int Move = 0;
};

// The first row of ds (in its order) whose nameField names the point.
KnownPoint findByName(Dataset& ds, const QString& nameField, const QString& name, bool withDirection,
                      bool withMove = false) {
    KnownPoint p;
    const QString key = Data3::NameKey(name);
    // Without this check a blank name would match the first row whose own name is blank.
    if (key.isEmpty())
        return p;
    // The order of this list fixes the indexes read from each row below: 0 is the name, 1 to 3 the
    // coordinates and 4 to 7 the direction when it is asked for.
    QStringList fields{nameField, QStringLiteral("X"), QStringLiteral("Y"), QStringLiteral("Z")};
    if (withDirection)
        fields << QStringLiteral("Dcut") << QStringLiteral("Dcutg") << QStringLiteral("Dcutm")
               << QStringLiteral("Dcutc");
    if (withMove)
        fields << QStringLiteral("Move");
    for (const QVariantList& row : ds.rowsInOrder(fields)) {
        if (Data3::NameKey(row.value(0).toString()) != key)
            continue;
        p.found = true;
        p.X = row.value(1).toDouble();
        p.Y = row.value(2).toDouble();
        p.Z = row.value(3).toDouble();
        if (withDirection) {
            p.Dcut = row.value(4).toDouble();
            p.Dcutg = row.value(5);
            p.Dcutm = row.value(6);
            p.Dcutc = row.value(7);
        }
        if (withMove)
            p.Move = row.value(fields.size() - 1).toInt();
        break;
    }
    return p;
}

// The first held row named like the point.
KnownPoint findHeld(const Data3::HeldRows& rows, const QString& name, bool withDirection,
                    bool withMove = false) {
    KnownPoint p;
    const Data3::HeldRows::Row* row = rows.firstNamed(name);
    if (!row)
        return p;
    p.found = true;
    p.X = rows.number(*row, QStringLiteral("X"));
    p.Y = rows.number(*row, QStringLiteral("Y"));
    p.Z = rows.number(*row, QStringLiteral("Z"));
    if (withDirection) {
        p.Dcut = rows.number(*row, QStringLiteral("Dcut"));
        p.Dcutg = rows.value(*row, QStringLiteral("Dcutg"));
        p.Dcutm = rows.value(*row, QStringLiteral("Dcutm"));
        p.Dcutc = rows.value(*row, QStringLiteral("Dcutc"));
    }
    if (withMove)
        p.Move = rows.integer(*row, QStringLiteral("Move"));
    return p;
}

// The last row of a look-up list in its order: held, or read afresh
// through its cursor.
class LastRow {
public:
    LastRow(Dataset& cursor, const Data3::HeldRows* held) : m_cursor(cursor), m_held(held) {
        if (held) {
            m_row = held->last();
            return;
        }
        // The refresh lets the cursor see rows posted through other datasets on the same table.
        // The cursor is left on its last row, and the accessors read from that position, so it
        // must not be moved while this object is in use.
        cursor.refresh();
        cursor.last();
    }
    bool exists() const { return m_held ? m_row != nullptr : !m_cursor.isEmpty(); }
    double number(const char* column) const {
        const QString c = QString::fromLatin1(column);
        return m_held ? m_held->number(*m_row, c) : m_cursor.fieldByName(c).AsFloat();
    }
    int integer(const char* column) const {
        const QString c = QString::fromLatin1(column);
        return m_held ? m_held->integer(*m_row, c) : m_cursor.fieldByName(c).AsInteger();
    }
    QString text(const char* column) const {
        const QString c = QString::fromLatin1(column);
        return m_held ? m_held->text(*m_row, c) : m_cursor.fieldByName(c).AsString();
    }

private:
    Dataset& m_cursor;
    const Data3::HeldRows* m_held;
    const Data3::HeldRows::Row* m_row = nullptr;
};

// Writes the decimal direction and its three parts together. The post handlers call this after
// SyncAngleForms, so both forms have to be set here; nothing synchronises them again before the
// row is stored.
void setDirection(Dataset& ds, double dcut) {
    VlmTypes::TDms r;
    VlmFunctions::DegToDms(r, dcut);
    ds.fieldByName(QStringLiteral("Dcut")).setAsFloat(dcut);
    ds.fieldByName(QStringLiteral("Dcutg")).setAsInteger(r.D);
    ds.fieldByName(QStringLiteral("Dcutm")).setAsInteger(r.M);
    ds.fieldByName(QStringLiteral("Dcutc")).setAsFloat(r.S);
}

void setCoordinates(Dataset& ds, const KnownPoint& p) {
    ds.fieldByName(QStringLiteral("X")).setAsFloat(p.X);
    ds.fieldByName(QStringLiteral("Y")).setAsFloat(p.Y);
    ds.fieldByName(QStringLiteral("Z")).setAsFloat(p.Z);
}

double fieldOf(Dataset& ds, const char* name) {
    return ds.fieldByName(QString::fromLatin1(name)).AsFloat();
}

// "Move = 3": the number a filtered grid shows; 0 when not filtered.
bool filteredGrid(const Dataset& ds) {
    // Both conditions are needed, since a dataset can keep its filter text while filtering is off,
    // as SGeoProj does after a new station has been prepared.
    return ds.filtered() && !ds.filter().isEmpty();
}

void refreshSelf(Dataset& ds) {
    ds.refresh();
}

} // namespace

// The order of creation matters: a detail dataset is given its master's pointer, so TGeodetic
// comes first, SGeoProj precedes PGeoProj, and each Geomove view precedes the Tm dataset that
// follows it.
TDM3::TDM3(QObject* parent)
    : QObject(parent), m_datasets(std::make_unique<ModuleDatasets>(this, QStringLiteral("dm3"))) {
    setObjectName(QStringLiteral("DM3"));
    ModuleDatasets& m = *m_datasets;
    const QString idGeodetic = QStringLiteral("ID_Geodetic");
    const QString idProject = QStringLiteral("ID_Geoproject");
    const QString ofProject = QStringLiteral("ID_Geodetic;Number");

    TGeodetic = m.table(QStringLiteral("TGeodetic"), QStringLiteral("Geodetic"), QStringLiteral("Name"));

    auto station = [&](const char* name) {
        return m.detail(QString::fromLatin1(name), QStringLiteral("Geostation"), TGeodetic, idGeodetic,
                        idGeodetic, QStringLiteral("ID_Geodetic;SortNumber"));
    };
    TGeoStation = station("TGeoStation");
    SGeoStation = station("SGeoStation");
    CGeoStation = station("CGeoStation");

    auto move = [&](const char* name, int type) {
        // Three views share the Geomove table and are told apart by Type. The filter shows one
        // type, and the new-record handler stamps that type on an added row, which would otherwise
        // drop out of the view it was added in.
        Dataset* ds = m.detail(QString::fromLatin1(name), QStringLiteral("Geomove"), TGeodetic, idGeodetic,
                               idGeodetic, QStringLiteral("ID_Geodetic;Number"));
        ds->setFilter(QStringLiteral("Type=%1").arg(type));
        ds->setFiltered(true);
        ds->OnNewRecord = [type](Dataset& d) { d.fieldByName(QStringLiteral("Type")).setAsInteger(type); };
        return ds;
    };
    TGeomove = move("TGeomove", 0);
    PGeomove = move("PGeomove", 1);
    HGeomove = move("HGeomove", 2);

    const QString stationOrder = QStringLiteral("ID_Geodetic;Move;SortNumber");
    auto proj = [&](const char* name) {
        return m.detail(QString::fromLatin1(name), QStringLiteral("Geoproject"), TGeodetic, idGeodetic,
                        idGeodetic, stationOrder);
    };
    TGeoProj = proj("TGeoProj");
    SGeoProj = proj("SGeoProj");
    CGeoProj = proj("CGeoProj");
    // Lists the stations of the project that bear the same name as SGeoProj's current row, ordered
    // by traverse number.
    PGeoProj = m.detail(QStringLiteral("PGeoProj"), QStringLiteral("Geoproject"), SGeoProj,
                        QStringLiteral("ID_Geodetic;NPoint"), QStringLiteral("ID_Geodetic;NPoint"),
                        QStringLiteral("ID_Geodetic;NPoint;Move"));
    // Follows the current traverse: the master's Number is matched with the stations' Move, so the
    // dataset holds the stations of one traverse at a time.
    TmGeoProj = m.detail(QStringLiteral("TmGeoProj"), QStringLiteral("Geoproject"), TGeomove, ofProject,
                         QStringLiteral("ID_Geodetic;Move"), stationOrder);

    // Pickets and levelling keep the project's key in ID_Geoproject.
    const QString pointOrder = QStringLiteral("ID_Geoproject;Move;SortNumber");
    auto point = [&](const char* name) {
        return m.detail(QString::fromLatin1(name), QStringLiteral("Geopoint"), TGeodetic, idGeodetic,
                        idProject, pointOrder);
    };
    TGeoPoint = point("TGeoPoint");
    SGeoPoint = point("SGeoPoint");
    CGeoPoint = point("CGeoPoint");
    PGeoPoint = point("PGeoPoint");
    TmGeoPoint = m.detail(QStringLiteral("TmGeoPoint"), QStringLiteral("Geopoint"), PGeomove, ofProject,
                          QStringLiteral("ID_Geoproject;Move"), pointOrder);

    // The grid and the report read the corrected difference as a calculated
    // field; the cursors of the computation read the stored column.
    auto heightView = [&](const char* name, Dataset* master, const QString& masterFields,
                          const QString& detailFields) {
        Dataset* ds =
            m.query(QString::fromLatin1(name), {kGeoheightColumns, QStringLiteral("From Geoheight"),
                                                QStringLiteral("Order By ID_Geoproject, Move, SortNumber")});
        // The rows come from a query, so the table and key column that edits are written to have
        // to be named explicitly.
        ds->setUpdateTable(QStringLiteral("Geoheight"));
        ds->setKeyFields(QStringLiteral("ID_Geoheight"));
        ds->setMaster(master, masterFields, detailFields);
        ds->addCalculatedField(QStringLiteral("CorExces"), FieldType::Float);
        ds->OnCalcFields = [](Dataset& d) {
            const double sum = fieldOf(d, "Exces") + fieldOf(d, "Correction");
            // A sum of zero leaves the field blank, also when a difference and its correction
            // cancel, such as 0.005 and -0.005.
            if (sum != 0)
                d.fieldByName(QStringLiteral("CorExces")).setAsFloat(sum);
        };
        return ds;
    };
    TGeoHeight = heightView("TGeoHeight", TGeodetic, idGeodetic, idProject);
    auto height = [&](const char* name) {
        return m.detail(QString::fromLatin1(name), QStringLiteral("Geoheight"), TGeodetic, idGeodetic,
                        idProject, pointOrder);
    };
    SGeoHeight = height("SGeoHeight");
    PGeoHeight = height("PGeoHeight");
    TmGeoHeight = heightView("TmGeoHeight", HGeomove, ofProject, QStringLiteral("ID_Geoproject;Move"));

    // The report templates' names of the datasets they print.
    const std::pair<const char*, Dataset*> reports[] = {
        {"frDbGeoStation", TGeoStation}, {"frDbTGeomove", TGeomove}, {"frDbPGeomove", PGeomove},
        {"frDbHGeomove", HGeomove},      {"frDbGeoProj", TmGeoProj}, {"frDbGeoPoint", TmGeoPoint},
        {"frDbGeoHeight", TmGeoHeight},
    };
    for (const auto& [name, ds] : reports)
        DatasetRegistry::add(QStringLiteral("dm3"), ds, QString::fromLatin1(name));

    // What the traverse statement prints beside the stored columns: the
    // misclosures in degrees, minutes and seconds; the measured angle, blank
    // at a station where none was measured; and on each side's row the
    // corrections of its increments, which the station ending the side keeps.
    TGeomove->addCalculatedField(QStringLiteral("DifAngularDms"), FieldType::String, 20);
    TGeomove->addCalculatedField(QStringLiteral("NormDifAngularDms"), FieldType::String, 20);
    TGeomove->OnCalcFields = [](Dataset& d) {
        for (const char* f : {"DifAngular", "NormDifAngular"}) {
            const DatasetField& value = d.fieldByName(QString::fromLatin1(f));
            // A null misclosure leaves the text blank, while a zero one prints as 0".
            if (!value.IsNull())
                d.fieldByName(QString::fromLatin1(f) + QStringLiteral("Dms"))
                    .setAsString(statementAngle(value.AsFloat(), true));
        }
    };
    TmGeoProj->addCalculatedField(QStringLiteral("LcutDms"), FieldType::String, 20);
    TmGeoProj->addCalculatedField(QStringLiteral("SideEdX"), FieldType::Float);
    TmGeoProj->addCalculatedField(QStringLiteral("SideEdY"), FieldType::Float);
    TmGeoProj->OnCalcFields = [](Dataset& d) {
        const DatasetField& angle = d.fieldByName(QStringLiteral("Lcut"));
        if (!angle.IsNull() && angle.AsFloat() != 0)
            d.fieldByName(QStringLiteral("LcutDms")).setAsString(statementAngle(angle.AsFloat(), false));
        if (!d.connection())
            return;
        // A side's corrections are stored with the station that ends it, so this looks up the next
        // station of the same traverse by SortNumber. The ordering makes the first row the nearest
        // one; the last station has no next row and its side fields stay blank. The query runs
        // each time the calculated fields of a row are computed.
        const QVariantList next = SqlRun::firstRow(
            *d.connection(),
            QStringLiteral(
                "Select EdX, EdY From Geoproject Where ID_Geodetic = ? And Move = ? And SortNumber > ? "
                "Order By SortNumber"),
            {d.fieldByName(QStringLiteral("ID_Geodetic")).Value(),
             d.fieldByName(QStringLiteral("Move")).Value(),
             d.fieldByName(QStringLiteral("SortNumber")).Value()});
        if (next.size() == 2) {
            if (!next[0].isNull())
                d.fieldByName(QStringLiteral("SideEdX")).setAsFloat(next[0].toDouble());
            if (!next[1].isNull())
                d.fieldByName(QStringLiteral("SideEdY")).setAsFloat(next[1].toDouble());
        }
    };

    // These texts are filled by the OnCalcFields handler set in installProjectHandlers.
    TGeodetic->addCalculatedField(QStringLiteral("Lens_Name"), FieldType::String, 200);
    TGeodetic->addCalculatedField(QStringLiteral("Algoritm_Name"), FieldType::String, 200);
    TGeodetic->addCalculatedField(QStringLiteral("HV_Name"), FieldType::String, 100);
    TGeodetic->addCalculatedField(QStringLiteral("Type_Name"), FieldType::String, 50);

    for (Dataset* ds : {TGeoStation, SGeoStation, CGeoStation, TGeoProj, SGeoProj, CGeoProj, PGeoProj,
                        TmGeoProj, TGeoPoint, SGeoPoint, CGeoPoint, PGeoPoint, TmGeoPoint}) {
        for (const char* c : {"X", "Y"})
            ds->addField(QString::fromLatin1(c)).setDisplayFormat(QStringLiteral("0.000"));
    }
    for (Dataset* ds : {TGeoStation, TGeoProj, TGeoPoint})
        ds->addField(QStringLiteral("Z")).setDisplayFormat(QStringLiteral("0.00"));
    for (Dataset* ds : {TmGeoProj, TmGeoPoint, TGeoHeight, TmGeoHeight})
        ds->addField(QStringLiteral("Z")).setDisplayFormat(QStringLiteral("0.000"));
    HGeomove->addField(QStringLiteral("H")).setDisplayFormat(QStringLiteral("0.000"));

    // Comes last because the install methods copy the dataset pointers into lists and closures; a
    // dataset created after this call would be captured before it was assigned.
    installHandlers();
}

TDM3::~TDM3() {
    m_held.reset();
    m_datasets->clear();
    // The global is cleared if it points to this object, so destroying another instance leaves it
    // usable.
    if (DM3 == this)
        DM3 = nullptr;
}

// Creates each missing table before opening the datasets that read it. Geodetic stands first in
// the list because the rest depend on it, directly or through another dataset. The first dataset
// of each table is opened through OpenStep, and the further cursors on the same table are opened
// directly.
void TDM3::Create() {
    SchemaUpgrade upgrade(DbConnection::current());
    const std::pair<const char*, std::vector<Dataset*>> tables[] = {
        {"Geodetic", {TGeodetic}},
        {"Geostation", {TGeoStation, SGeoStation, CGeoStation}},
        {"Geomove", {TGeomove, PGeomove, HGeomove}},
        {"Geoproject", {TGeoProj, SGeoProj, CGeoProj, PGeoProj, TmGeoProj}},
        {"Geopoint", {TGeoPoint, SGeoPoint, CGeoPoint, PGeoPoint, TmGeoPoint}},
        {"Geoheight", {TGeoHeight, SGeoHeight, PGeoHeight, TmGeoHeight}},
    };
    for (const auto& [table, sets] : tables) {
        const QString name = QString::fromLatin1(table);
        upgrade.CreateTableIfMissing(name);
        bool first = true;
        for (Dataset* ds : sets) {
            if (first)
                OpenStep(ds, name);
            else
                ds->open();
            first = false;
        }
    }
}

// Zero stands for no current project, whether the dataset is closed or empty.
int TDM3::ProjectKey() const {
    if (!TGeodetic->isActive() || TGeodetic->isEmpty())
        return 0;
    return TGeodetic->fieldByName(QStringLiteral("ID_Geodetic")).AsInteger();
}

// With no project this gives 0, which SyncAngleForms treats as entry in degrees, minutes and
// seconds, the same as a new project's default.
int TDM3::ProjectDegree() const {
    if (!TGeodetic->isActive() || TGeodetic->isEmpty())
        return 0;
    return TGeodetic->fieldByName(QStringLiteral("Degree")).AsInteger();
}

int TDM3::ProjectLens() const {
    if (!TGeodetic->isActive() || TGeodetic->isEmpty())
        return 0;
    return TGeodetic->fieldByName(QStringLiteral("Lens")).AsInteger();
}

// Loads the four look-up lists into memory for the duration of a bulk change. The point handlers
// then search these lists and add each posted row to them, so later rows can find earlier ones
// without a query. Refreshing the grids and recalculating is left to whoever opened the scope.
TDM3::HoldLookups::HoldLookups(TDM3& dm) : m_dm(dm) {
    // A nested scope uses the lists already loaded and leaves m_outer unset, so its destructor
    // does not release them while the outer scope still needs them.
    if (dm.m_held)
        return;
    auto held = std::make_unique<Data3::HeldLookups>();
    held->fixed.load(*dm.CGeoStation);
    held->stations.load(*dm.CGeoProj);
    held->pickets.load(*dm.CGeoPoint);
    held->levelling.load(*dm.SGeoHeight);
    // The lists are handed over once all four are loaded; if a load throws, m_held stays empty and
    // the handlers go on reading through the cursors.
    dm.m_held = std::move(held);
    m_outer = true;
}

TDM3::HoldLookups::~HoldLookups() {
    if (m_outer)
        m_dm.m_held.reset();
}

// Rows posted while a calculation is running must not start another one, hence the calculating()
// test. The callback is optional, and without it a post simply stores the row.
void TDM3::recalculateAfterPost() {
    if (!calculating() && Recalculate)
        Recalculate(true, false);
}

void TDM3::installHandlers() {
    installProjectHandlers();
    installFixedPointHandlers();
    installStationHandlers();
    installPicketHandlers();
    installLevellingHandlers();
    installMoveHandlers();
    installCursorRefresh();
}

// Projects: a new one's defaults, the names of its choices, and deleting
// it with its stations.
void TDM3::installProjectHandlers() {
    TGeodetic->OnNewRecord = [](Dataset& ds) {
        ds.fieldByName(QStringLiteral("Date")).setAsDateTime(QDateTime(QDate::currentDate(), QTime(0, 0)));
        ds.fieldByName(QStringLiteral("SError")).setAsFloat(33);
        ds.fieldByName(QStringLiteral("MError")).setAsFloat(5000);
        ds.fieldByName(QStringLiteral("Round")).setAsInteger(3);
        ds.fieldByName(QStringLiteral("Degree")).setAsInteger(0);
    };
    TGeodetic->OnCalcFields = [](Dataset& ds) {
        // A value other than 1 or 2 reads as the light range finder, 0 included, which agrees with
        // the picket post handler's treatment of 0 as 3.
        const int lens = ds.fieldByName(QStringLiteral("Lens")).AsInteger();
        ds.fieldByName(QStringLiteral("Lens_Name"))
            .setAsString(lens == 1 ? QStringLiteral("оптическим (нитяным) дальномером")
                         : lens == 2 ? QStringLiteral("мерным прибором (рулеткой)")
                                     : QStringLiteral("светодальномером"));
        ds.fieldByName(QStringLiteral("Algoritm_Name"))
            .setAsString(ds.fieldByName(QStringLiteral("Algoritm")).AsInteger() == 1
                             ? QStringLiteral("електронным теодолитом (тахеометром)")
                             : QStringLiteral("оптическим теодолитом"));
        ds.fieldByName(QStringLiteral("HV_Name"))
            .setAsString(ds.fieldByName(QStringLiteral("HV")).AsBoolean()
                             ? QStringLiteral("правых по ходу углов")
                             : QStringLiteral("левых по ходу углов"));
        ds.fieldByName(QStringLiteral("Type_Name"))
            .setAsString(ds.fieldByName(QStringLiteral("Type")).AsInteger() == 1
                             ? QStringLiteral("полярная съёмка")
                             : QStringLiteral("тахеометрическая съёмка"));
    };
    // A project goes with its stations in one transaction; its other rows
    // stay, and no later project sees them since keys are never reused.
    TGeodetic->BeforeDelete = [](Dataset& ds) {
        SqlRun::exec(*ds.connection(), QStringLiteral("Delete From Geoproject Where ID_Geodetic = ?"),
                     {ds.fieldByName(QStringLiteral("ID_Geodetic")).AsInteger()});
    };
    TGeodetic->AfterDelete = [this](Dataset&) {
        for (Dataset* d : {TGeoProj, SGeoProj, CGeoProj, TmGeoProj})
            d->refresh();
    };
}

// Fixed points: the next number, and the direction and distances to the
// point a row names.
void TDM3::installFixedPointHandlers() {
    // Numbers the new row one past the last fixed point, or 1 when there are none.
    TGeoStation->OnNewRecord = [this](Dataset& ds) {
        const LastRow last(*SGeoStation, m_held ? &m_held->fixed : nullptr);
        ds.fieldByName(QStringLiteral("SortNumber"))
            .setAsFloat((last.exists() ? last.number("SortNumber") : 0) + 1);
    };
    TGeoStation->BeforePost = [this](Dataset& ds) {
        Data3::SyncAngleForms(ds, QStringLiteral("Dcut"), ProjectDegree());
        // Both distances are derived from the named point, so they are cleared first; otherwise a
        // row whose NSubPoint was blanked or no longer matches would keep the old values. A
        // direction typed by hand survives in that case.
        ds.fieldByName(QStringLiteral("L")).Clear();
        ds.fieldByName(QStringLiteral("V")).Clear();
        const QString sub = ds.fieldByName(QStringLiteral("NSubPoint")).AsString().trimmed();
        if (sub.isEmpty())
            return;
        KnownPoint p;
        if (m_held) {
            p = findHeld(m_held->fixed, sub, false);
        } else {
            SGeoStation->refresh();
            CGeoStation->refresh();
            p = findByName(*SGeoStation, QStringLiteral("NPoint"), sub, false);
        }
        if (!p.found)
            return;
        const double x = fieldOf(ds, "X"), y = fieldOf(ds, "Y"), z = fieldOf(ds, "Z");
        setDirection(ds, VlmFunctions::DirectionPlusAngle(x, y, z, p.X, p.Y, p.Z, 0));
        // L is the horizontal distance and V the spatial one: differences of 3, 4 and 12 give L =
        // 5 and V = 13.
        const double dx = p.X - x, dy = p.Y - y, dz = p.Z - z;
        ds.fieldByName(QStringLiteral("L")).setAsFloat(std::sqrt(dx * dx + dy * dy));
        ds.fieldByName(QStringLiteral("V")).setAsFloat(std::sqrt(dx * dx + dy * dy + dz * dz));
    };
    TGeoStation->AfterPost = [this](Dataset& ds) {
        // During a bulk change the row goes into the held list, so rows posted later can refer to
        // this point; the refresh and recalculation are skipped.
        if (m_held) {
            m_held->fixed.put(ds);
            return;
        }
        refreshSelf(ds);
        recalculateAfterPost();
    };
}

// Traverse stations: a new row follows the last, and a post takes what the
// fixed points and earlier traverses know of the station.
void TDM3::installStationHandlers() {
    TGeoProj->OnNewRecord = [this](Dataset& ds) {
        const bool filtered = filteredGrid(ds);
        // The grid's filter is lent to SGeoProj so that the last row found belongs to the traverse
        // being shown. The held list covers the whole project and can't serve here.
        if (filtered) {
            SGeoProj->setFilter(ds.filter());
            SGeoProj->setFiltered(true);
        }
        // A filtered grid's last row is read through the filter.
        const LastRow last(*SGeoProj, m_held && !filtered ? &m_held->stations : nullptr);
        const bool rows = last.exists();
        if (rows) {
            const QString name = last.text("NPoint");
            // The first station of an empty list takes the current fixed point's name unchanged,
            // while later ones take the next name after the last station.
            if (!name.trimmed().isEmpty())
                ds.fieldByName(QStringLiteral("NPoint")).setAsString(Data3::NextPointName(name));
        } else if (TGeoStation->isActive() && !TGeoStation->isEmpty()) {
            const QString fixed = TGeoStation->fieldByName(QStringLiteral("NPoint")).AsString();
            if (!fixed.isEmpty())
                ds.fieldByName(QStringLiteral("NPoint")).setAsString(fixed);
        }
        // With no earlier row both the number and the traverse start at 1.
        ds.fieldByName(QStringLiteral("SortNumber")).setAsFloat(rows ? last.number("SortNumber") + 1 : 1);
        ds.fieldByName(QStringLiteral("Move")).setAsInteger(rows ? last.integer("Move") : 1);
        if (rows)
            for (const char* h : {"hp", "hh"})
                if (last.number(h) != 0)
                    ds.fieldByName(QString::fromLatin1(h)).setAsFloat(last.number(h));
        // The filter decides the traverse even when it shows no rows: under "Move = 3" the first
        // station gets Move 3 instead of 1. Filtering is switched off after the last read from the
        // cursor, because the values of last are fetched on demand.
        if (filtered) {
            ds.fieldByName(QStringLiteral("Move")).setAsInteger(Data3::MoveOfFilter(ds.filter()));
            SGeoProj->setFiltered(false);
        }
    };
    TGeoProj->BeforePost = [this](Dataset& ds) {
        const int degree = ProjectDegree();
        // The angles are synchronised before the name is checked, so a station without a name
        // still gets both forms. A direction set below then replaces the one synchronised here.
        for (const char* a : {"Dcut", "Lcut", "Vcut"})
            Data3::SyncAngleForms(ds, QString::fromLatin1(a), degree);
        if (!m_held) {
            SGeoStation->refresh();
            CGeoStation->refresh();
        }
        const QString name = ds.fieldByName(QStringLiteral("NPoint")).AsString().trimmed();
        if (name.isEmpty())
            return;
        const KnownPoint fixed = m_held ? findHeld(m_held->fixed, name, true)
                                        : findByName(*SGeoStation, QStringLiteral("NPoint"), name, true);
        if (fixed.found) {
            const QString sub = ds.fieldByName(QStringLiteral("NSubPoint")).AsString().trimmed();
            const KnownPoint orient = m_held ? findHeld(m_held->fixed, sub, false)
                                             : findByName(*CGeoStation, QStringLiteral("NPoint"), sub, false);
            // A direction computed to the orienting point is preferred. Failing that, the fixed
            // point's stored direction is copied in both forms, unless it is zero, which counts as
            // not given.
            if (orient.found) {
                setDirection(ds, VlmFunctions::DirectionPlusAngle(fixed.X, fixed.Y, fixed.Z, orient.X,
                                                                  orient.Y, orient.Z, 0));
            } else if (fixed.Dcut != 0) {
                ds.fieldByName(QStringLiteral("Dcut")).setAsFloat(fixed.Dcut);
                ds.fieldByName(QStringLiteral("Dcutg")).setValue(fixed.Dcutg);
                ds.fieldByName(QStringLiteral("Dcutm")).setValue(fixed.Dcutm);
                ds.fieldByName(QStringLiteral("Dcutc")).setValue(fixed.Dcutc);
            }
            setCoordinates(ds, fixed);
        }
        // A traverse starts from the computed coordinates of an earlier one's point.
        if (!m_held) {
            SGeoProj->refresh();
            CGeoProj->refresh();
        }
        // Coordinates from another traverse are taken for rows near the start of the list, with a
        // record number of 2 or less, or when the list has at most one row. Further down, the row
        // keeps what it has.
        const bool nearTop = TGeoProj->recNo() <= 2 || TGeoProj->recordCount() <= 1;
        if (!nearTop)
            return;
        const KnownPoint other = m_held ? findHeld(m_held->stations, name, false, true)
                                        : findByName(*CGeoProj, QStringLiteral("NPoint"), name, false, true);
        // A namesake in the same traverse is no source, and X and Y both zero count as not
        // computed yet. When the test passes, these coordinates replace those set from a fixed
        // point above.
        if (other.found && other.Move != ds.fieldByName(QStringLiteral("Move")).AsInteger() &&
            (other.X != 0 || other.Y != 0))
            setCoordinates(ds, other);
    };
    TGeoProj->AfterPost = [this](Dataset& ds) {
        if (m_held) {
            m_held->stations.put(ds);
            return;
        }
        refreshSelf(ds);
        recalculateAfterPost();
    };
}

// Pickets: a new row follows the last, and a post reduces the distance.
void TDM3::installPicketHandlers() {
    // Notes the traverse or group of the row the user stands on, since once the insert has begun
    // the current row is the new one. OnNewRecord reads it from CurrentMove.
    TGeoPoint->BeforeInsert = [this](Dataset& ds) {
        CurrentMove = ds.isEmpty() ? 1 : ds.fieldByName(QStringLiteral("Move")).AsInteger();
    };
    TGeoPoint->OnNewRecord = [this](Dataset& ds) {
        const LastRow last(*SGeoPoint, m_held ? &m_held->pickets : nullptr);
        if (last.exists()) {
            // The number and name continue from the last picket in the list, while the group comes
            // from the row that was current before the insert.
            ds.fieldByName(QStringLiteral("SortNumber")).setAsFloat(last.number("SortNumber") + 1);
            ds.fieldByName(QStringLiteral("Move")).setAsInteger(CurrentMove);
            const QString name = last.text("NChildPoint");
            if (!name.trimmed().isEmpty())
                ds.fieldByName(QStringLiteral("NChildPoint")).setAsString(Data3::NextPointName(name));
            if (last.number("hh") != 0)
                ds.fieldByName(QStringLiteral("hh")).setAsFloat(last.number("hh"));
        } else {
            ds.fieldByName(QStringLiteral("SortNumber")).setAsFloat(1);
            ds.fieldByName(QStringLiteral("Move")).setAsInteger(1);
            if (TGeoProj->isActive() && !TGeoProj->isEmpty()) {
                const QString st = TGeoProj->fieldByName(QStringLiteral("NPoint")).AsString();
                // The first picket is named after the current station: station "12" suggests "13".
                if (!st.isEmpty())
                    ds.fieldByName(QStringLiteral("NChildPoint")).setAsString(Data3::NextPointName(st));
            }
        }
        // Comes last so that a filtered grid's number replaces the group chosen above and the new
        // row stays visible.
        if (filteredGrid(ds))
            ds.fieldByName(QStringLiteral("Move")).setAsInteger(Data3::MoveOfFilter(ds.filter()));
    };
    TGeoPoint->BeforePost = [this](Dataset& ds) {
        const int degree = ProjectDegree();
        for (const char* a : {"Lcut", "Vcut"})
            Data3::SyncAngleForms(ds, QString::fromLatin1(a), degree);
        // A project card's light range finder is kept as 0 and reduced as 3.
        int lens = ProjectLens();
        if (lens == 0)
            lens = 3;
        const double v = fieldOf(ds, "V");
        // L is computed when a measured V is present; with V zero, an L entered directly is kept.
        // The reduction reads Vcut in decimal degrees, so the angles have to be synchronised
        // first.
        if (v != 0 && lens >= 1 && lens <= 3)
            ds.fieldByName(QStringLiteral("L"))
                .setAsFloat(VlmFunctions::ReduceDistance(lens, 2, v, fieldOf(ds, "Vcut")));
    };
    TGeoPoint->AfterPost = [this](Dataset& ds) {
        if (m_held) {
            m_held->pickets.put(ds);
            return;
        }
        refreshSelf(ds);
        // Recalculation after a picket also needs the TBCalcGeoTable callback to be set and to
        // return true; otherwise the row is just stored and refreshed.
        if (TBCalcGeoTable && TBCalcGeoTable())
            recalculateAfterPost();
    };
}

// Levelling points: a new row follows the last; a post levels again.
void TDM3::installLevellingHandlers() {
    TGeoHeight->BeforeInsert = [this](Dataset& ds) {
        CurrentMove = ds.isEmpty() ? 1 : ds.fieldByName(QStringLiteral("Move")).AsInteger();
    };
    TGeoHeight->OnNewRecord = [this](Dataset& ds) {
        const LastRow last(*SGeoHeight, m_held ? &m_held->levelling : nullptr);
        if (last.exists()) {
            // After a last point "Rp9" the new row is offered "Rp10", the next number, the same
            // line and the same nonzero Support.
            const QString name = last.text("NPoint");
            if (!name.trimmed().isEmpty())
                ds.fieldByName(QStringLiteral("NPoint")).setAsString(Data3::NextPointName(name));
            ds.fieldByName(QStringLiteral("SortNumber")).setAsFloat(last.number("SortNumber") + 1);
            ds.fieldByName(QStringLiteral("Move")).setAsInteger(last.integer("Move"));
            const int support = last.integer("Support");
            if (support != 0)
                ds.fieldByName(QStringLiteral("Support")).setAsInteger(support);
        } else {
            if (TGeoStation->isActive() && !TGeoStation->isEmpty()) {
                // An empty list starts at the current fixed point under its own name, without
                // incrementing it.
                const QString fixed = TGeoStation->fieldByName(QStringLiteral("NPoint")).AsString();
                if (!fixed.isEmpty())
                    ds.fieldByName(QStringLiteral("NPoint")).setAsString(fixed);
            }
            ds.fieldByName(QStringLiteral("SortNumber")).setAsFloat(1);
            ds.fieldByName(QStringLiteral("Move")).setAsInteger(1);
        }
        if (filteredGrid(ds))
            ds.fieldByName(QStringLiteral("Move")).setAsInteger(Data3::MoveOfFilter(ds.filter()));
    };
    TGeoHeight->AfterPost = [this](Dataset& ds) {
        if (m_held) {
            m_held->levelling.put(ds);
            return;
        }
        refreshSelf(ds);
        // Levelling has its own callback, so a change here does not start the calculation used for
        // traverses and pickets. The calculating() test keeps posts made by a running calculation
        // from starting it again.
        if (!calculating() && RecalcLevelling)
            RecalcLevelling(0);
    };
}

// Traverses, groups and lines: deleting one deletes its rows.
void TDM3::installMoveHandlers() {
    // Builds a BeforeDelete handler for one kind of row. The closure keeps its own copies of the
    // dataset pointer and names because it outlives this method. Table and column names are put
    // into the SQL text, as parameters can't stand for identifiers, while the key values are
    // bound.
    auto cascade = [](Dataset* rows, const QString& table, const QString& projectColumn) {
        return [rows, table, projectColumn](Dataset& ds) {
            SqlRun::exec(*ds.connection(),
                         QStringLiteral("Delete From %1 Where %2 = ? And Move = ?").arg(table, projectColumn),
                         {ds.fieldByName(QStringLiteral("ID_Geodetic")).AsInteger(),
                          ds.fieldByName(QStringLiteral("Number")).AsInteger()});
            rows->refresh();
        };
    };
    TGeomove->BeforeDelete = cascade(TmGeoProj, QStringLiteral("Geoproject"), QStringLiteral("ID_Geodetic"));
    PGeomove->BeforeDelete = cascade(TmGeoPoint, QStringLiteral("Geopoint"), QStringLiteral("ID_Geoproject"));
    HGeomove->BeforeDelete =
        cascade(TmGeoHeight, QStringLiteral("Geoheight"), QStringLiteral("ID_Geoproject"));
    // A traverse, group or line a file adds is read again with the others at
    // the file's end, not after each post.
    for (Dataset* ds : {TGeomove, PGeomove, HGeomove})
        ds->AfterPost = [this](Dataset& d) {
            if (!m_held)
                d.refresh();
        };
}

// The other cursors see a post at once.
void TDM3::installCursorRefresh() {
    // None of these datasets is given an AfterPost elsewhere in the install methods. Adding one
    // that has its own, such as TGeoProj, would replace its handler and lose the held-list update
    // and the recalculation.
    for (Dataset* ds : {TGeodetic, SGeoStation, CGeoStation, SGeoProj, CGeoProj, TmGeoProj, SGeoPoint,
                        CGeoPoint, TmGeoPoint, SGeoHeight, PGeoHeight, TmGeoHeight})
        ds->AfterPost = refreshSelf;
}
