// The passes of the Місто import: one parcel, holder, decision, state act,
// link and contour per source record, each record in its own transaction.
#include "common/GreedGauges.h"
#include "common/ShapeFile.h"
#include "common/VlmFunctionsText.h"
#include "data/AccessRights.h"
#include "data/Data1.h"
#include "data/Data2.h"
#include "data/FindOrAdd.h"
#include "exchange/RingCheck.h"
#include "exchange/StoreSupport.h"
#include "exchange/surveys/Misto.h"
#include "geometry/GeometryDb.h"
#include "platform/VlmError.h"
#include "platform/dataset/Dataset.h"
#include "platform/sql/DbConnection.h"
#include "platform/sql/SqlDialect.h"
#include "platform/sql/SqlStatement.h"
#include "platform/sql/Transaction.h"
#include "platform/system/DbaseTable.h"
#include "platform/system/IniFile.h"
#include "shell/Settings.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>

#include <cmath>
#include <map>

using namespace Qt::StringLiterals;

namespace {

// The tables indexed by their column A when the folder is opened. Each needs "A" among its
// RequiredColumns, because the index is built without testing the column's position again.
const char* const kLookups[] = {"JU", "ST", "PU", "DC"};
} // namespace

// Owns the open readers and the key indexes. Tables is keyed by the full file name ("ST.DBF"),
// Keys by the short one ("ST"), so the two must not be mixed up in a look-up.
struct TDM9::Impl {
    DbaseReader* table(const QString& name) const {
        const auto it = Tables.find(name);
        return it == Tables.end() ? nullptr : it->second.get();
    }
    QString Folder;
    std::map<QString, std::unique_ptr<DbaseReader>> Tables; // by file name, upper case
    QHash<QString, QHash<QString, quint32>> Keys;           // look-up table -> key -> record
};

TDM9::TDM9() : d(std::make_unique<Impl>()) {}
TDM9::~TDM9() = default;

bool TDM9::IsOpen() const {
    // A failed opening clears the map, so outside OpenMistoTables a non-empty map means that the
    // whole set of tables is open.
    return !d->Tables.empty();
}

// Works in two steps: first every required table is opened and its columns checked, then the
// look-up tables are indexed by key. A folder opened before is closed at the start, so it is lost
// even when the new one fails.
void TDM9::OpenMistoTables(const QString& folder) {
    CloseMistoTables();
    try {
        for (const Misto::TableColumns& t : Misto::RequiredColumns()) {
            const QString name = QString::fromLatin1(t.Table);
            const QString path = ShapeFile::FindIgnoringCase(QDir(folder).filePath(name));
            if (path.isEmpty())
                throw VlmError(u"Нет таблицы %1 в папке %2"_s.arg(name, folder));
            auto reader = std::make_unique<DbaseReader>(path, DbaseCodePage::Cp866);
            for (const char* column : t.Columns)
                if (reader->FieldIndex(QString::fromLatin1(column)) < 0)
                    throw VlmError(u"В таблице %1 нет столбца %2"_s.arg(name, QString::fromLatin1(column)));
            d->Tables[name] = std::move(reader);
        }
        for (const char* table : kLookups) {
            DbaseReader& r = *d->table(QString::fromLatin1(table) + QStringLiteral(".DBF"));
            const int a = r.FieldIndex(QStringLiteral("A"));
            QHash<QString, quint32>& keys = d->Keys[QString::fromLatin1(table)];
            // Counts down so that an earlier row overwrites a later one: with "A5" in row 9 and
            // "a5" in row 3, both stored as "a5", row 3 remains. The test n >= 1 ends the loop
            // before the unsigned counter could wrap, and skips an empty table.
            for (quint32 n = r.RecordCount(); n >= 1; --n)
                keys.insert(r.Value(n, a).toLower(), n); // the first row of a key wins
        }
    } catch (...) {
        CloseMistoTables();
        throw;
    }
    d->Folder = folder;
}

void TDM9::CloseMistoTables() {
    d->Tables.clear();
    d->Keys.clear();
    d->Folder.clear();
}

// The reference stays valid until the tables are closed, which destroys the readers.
DbaseReader& TDM9::TbObj(int pass) {
    DbaseReader* r = d->table(QStringLiteral("A%1.DBF").arg(pass));
    if (!r)
        throw VlmError(u"Таблицы папки программы \"Місто\" не открыты"_s);
    return *r;
}

// Record numbers start at 1, so 0 is free to mean "no such row". An unknown table name gives 0 as
// well, since both look-ups fall back to a default.
quint32 TDM9::Find(const char* table, const QString& key) const {
    return d->Keys.value(QString::fromLatin1(table)).value(key.toLower(), 0);
}

// Takes the table's name with or without ".DBF". Record 0 gives an empty text, so a failed Find
// may be passed on without a test. The column should be one that RequiredColumns lists for the
// table, as its position is not checked here.
QString TDM9::Text(const char* table, quint32 record, const char* column) {
    const QString name = QString::fromLatin1(table);
    DbaseReader* r = d->table(name.contains(QLatin1Char('.')) ? name : name + QStringLiteral(".DBF"));
    if (!r || record == 0)
        return QString();
    return r->Value(record, r->FieldIndex(QString::fromLatin1(column)));
}

namespace Misto {

// Resolves one part after another, each inside the folder found for the part before. For "Data"
// and "Attrib" a folder holding "DATA/attrib" gives that path. The exact spelling is preferred;
// otherwise the first match in name order is taken. Callers must still test whether the result
// exists.
QString FindPath(const QString& folder, const QStringList& parts) {
    QString path = folder;
    for (const QString& part : parts) {
        const QDir dir(path);
        QString found = dir.filePath(part);
        if (!QFileInfo::exists(found))
            for (const QString& n :
                 dir.entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name))
                if (n.compare(part, Qt::CaseInsensitive) == 0) {
                    found = dir.filePath(n);
                    break;
                }
        path = found;
    }
    return path;
}

namespace {
// Shared by the reading and the saving of the place, so that both use the same section of the
// settings file.
const QString& section() {
    static const QString s = u"Импорт из программы Місто"_s;
    return s;
}
} // namespace

Place PlaceFromSettings() {
    IniFile& ini = Settings::File();
    return {ini.ReadString(section(), u"Код КОАТУУ"_s, QString()),
            ini.ReadString(section(), u"Населённый пункт"_s, QString())};
}

void SavePlace(const Place& place) {
    IniFile& ini = Settings::File();
    ini.WriteString(section(), u"Код КОАТУУ"_s, place.Koatuu);
    ini.WriteString(section(), u"Населённый пункт"_s, place.Name);
}

// "5" and "*" give First = 5 and no Last. The numbers are not limited here: Import raises First to
// at least 1 and cuts Last to the table's record count.
Range RangeOf(const QString& first, const QString& last) {
    Range r;
    r.First = VlmFunctions::StrToIntLenient(first);
    if (last.trimmed() != QLatin1String("*"))
        r.Last = VlmFunctions::StrToIntLenient(last);
    return r;
}

// Builds at most two parts: one line for the interrupted contours, listing only the kinds that
// occurred, and the text of RingCheck for the faulty rings. With two cycles and nothing else, only
// the first line appears, with the count 2.
QString Summary(const Result& result) {
    QStringList parts;
    const std::pair<int, const char*> ends[] = {
        {result.Cycles, "переход к уже прочитанной вершине"},
        {result.HalfMarkers, "пара с одной меткой"},
        {result.PastEnd, "файл вершин кончился раньше метки конца"},
        {result.NoVertexFile, "нет файла вершин"},
    };
    for (const auto& [count, why] : ends)
        if (count > 0)
            parts << u"%1: %2"_s.arg(QString::fromUtf8(why)).arg(count);
    QStringList lines;
    if (!parts.isEmpty())
        lines << u"Контуры прерваны (%1)"_s.arg(parts.join(u"; "_s));
    const QString rings = RingCheck::Summary(result.FaultyRings);
    if (!rings.isEmpty())
        lines << rings;
    return lines.join(QLatin1Char('\n'));
}

namespace {

// What one pass reads from. Table is borrowed from TDM9 and must not outlive its open tables; the
// files are owned. Without Objects the pass stores no contours, without Vertices it stores
// polygons that have no points.
struct Pass {
    int N = 1;
    DbaseReader* Table = nullptr;
    std::unique_ptr<QFile> Objects, Vertices;
};

QVariant numberOf(const QString& text) {
    const QString t = text.trimmed();
    if (t.isEmpty())
        return QVariant();
    bool ok = false;
    const double d = QString(t).replace(QLatin1Char(','), QLatin1Char('.')).toDouble(&ok);
    return ok && std::isfinite(d) ? QVariant(d) : QVariant();
}

void set(Dataset& ds, const char* column, const QVariant& value) {
    ds.fieldByName(QString::fromLatin1(column)).setValue(value);
}

// Stores single records for one run and adds up its counts in the shared Result over both passes.
// It keeps references only, so the run, the result and the data modules must outlive it.
// Transactions are the caller's: Record has to be called inside one, since it writes several
// dependent rows.
class Importer {
public:
    Importer(TDM1& dm1, TDM2& dm2, TDM9& dm9, const Run& run, Result& result)
        : m_dm1(dm1), m_dm2(dm2), m_dm9(dm9), m_run(run), m_result(result), m_conn(dm2.Connection()),
          m_recalc(Geometry::Db::RecalcSettingsFromSettings()) {}

    void Record(Pass& pass, quint32 record);

private:
    // The column must be listed in RequiredColumns for this pass's table. "B", "H2" and "JU_A"
    // belong to the first pass only, "D4" and "B1" to "B4" to the second, hence the tests of the
    // pass in Record.
    QString col(Pass& p, quint32 record, const char* column) {
        return p.Table->Value(record, p.Table->FieldIndex(QString::fromLatin1(column)));
    }
    QVariant decisionOf(const QString& koatuu, const QDate& date, const QString& number, const QString& kind);
    QVariant stateActOf(const QString& koatuu, const QString& blank, const QString& subNumber,
                        const QDate& taken);
    void contour(Pass& pass, quint32 record, const QVariant& parcel);

    TDM1& m_dm1;
    TDM2& m_dm2;
    TDM9& m_dm9;
    const Run& m_run;
    Result& m_result;
    DbConnection& m_conn;
    Geometry::Db::RecalcSettings m_recalc;
};

// Writes the rows in the order of their dependence: the parcel, then the holder with its decision,
// then the state act and the link that needs the keys of all three, and last the contour. An
// exception at any step leaves the earlier rows to the caller's transaction.
void Importer::Record(Pass& p, quint32 record) {
    const bool firms = p.N == 1;
    // Settlement and street.
    QString koatuu = m_run.Fixed.Koatuu;
    QString settlement = m_run.Fixed.Name;
    QString street;
    int streetKey = 0;
    const QString streetCode = col(p, record, "ST_A");
    // Follows the chain from the parcel's ST_A to the street row and from its PU_A to the
    // settlement row. Where a link is missing, the settlement and code fixed for the run stay in
    // force; without a street row the street key stays 0.
    if (!streetCode.trimmed().isEmpty())
        if (const quint32 st = m_dm9.Find("ST", streetCode)) {
            if (const quint32 pu = m_dm9.Find("PU", m_dm9.Text("ST", st, "PU_A"))) {
                settlement = m_dm9.Text("PU", pu, "B").trimmed();
                const QString ikn = m_dm9.Text("PU", pu, "IKN");
                // The settlement's own code lacks the first two characters, which come from the
                // run's fixed code: "3210000000" with IKN "20500001" gives "3220500001".
                if (!ikn.isEmpty())
                    koatuu = m_run.Fixed.Koatuu.left(2) + ikn;
            }
            street = m_dm9.Text("ST", st, "B").trimmed();
            streetKey = m_dm2.FindOrAddStreetByText(koatuu, street);
        }

    // Parcel.
    const QString house = col(p, record, "G");
    Dataset& parcel = *m_dm1.QbObject;
    parcel.append();
    set(parcel, "ID_Street", streetKey);
    set(parcel, "Num_House", house.left(20));
    set(parcel, "IKN", koatuu.left(30));
    set(parcel, "Address", AddressOf(settlement, street, house).left(200));
    const std::pair<const char*, const char*> numbers[] = {
        {"Q", "Area"}, {"M", "Area_BTI"}, {"D1", "Area_Build"}, {"F2", "Public_Area"}, {"N3", "CostTax"}};
    for (const auto& [from, to] : numbers)
        set(parcel, to, numberOf(col(p, record, from)));
    if (!firms)
        set(parcel, "CostMarket", numberOf(col(p, record, "D4")));
    QString note;
    // The line break goes in front of a text and only once the note has content, so the note never
    // begins with a break.
    auto addLine = [&note](const QString& line) {
        if (!note.isEmpty())
            note += QStringLiteral("\r\n");
        note += line;
    };
    for (const char* c : {"W0", "W2", "W3"})
        addLine(col(p, record, c));
    // In the second pass the first word of B1 is the family name and the rest goes to the note:
    // "AB 1/2" gives the name "AB" and the note line "1/2". In the first pass b1 is empty, so
    // blank is -1 and nothing is added.
    const QString b1 = firms ? QString() : col(p, record, "B1").trimmed();
    const qsizetype blank = b1.indexOf(QLatin1Char(' '));
    if (blank >= 0)
        addLine(b1.mid(blank + 1).trimmed());
    // Looked up with findField and tested, unlike the other columns, so a parcel dataset without
    // "Note" still takes the record and only the note is dropped.
    if (DatasetField* f = parcel.findField(QStringLiteral("Note")))
        f->setValue(note);
    // Posted before the key is read, because the link to the state act and the contour refer to
    // this row.
    parcel.post();
    const QVariant id = parcel.fieldByName(QStringLiteral("ID_Object")).Value();
    ++m_result.Parcels;

    // Holder.
    const QDate decided = DateOf(col(p, record, "H"));
    Dataset& holder = *m_dm1.TbUser;
    if (!holder.isActive())
        holder.open();
    holder.append();
    set(holder, "ID_Type", 0);
    QString name;
    // Both passes need a valid date in column H for a decision; the first pass adds a further
    // condition below.
    bool decisionAllowed = decided.isValid();
    if (firms) {
        set(holder, "ID_TypeOwner", 4);
        if (decided.isValid())
            set(holder, "DateFirst", decided);
        const QDate last = DateOf(col(p, record, "H2"));
        if (last.isValid())
            set(holder, "DateLast", last);
        // The name in the parcel's own row serves only when JU_A finds no row in "JU"; otherwise
        // the name there replaces it, along with code, address and phone.
        name = col(p, record, "B").trimmed();
        QString code, address, phone;
        const quint32 ju = m_dm9.Find("JU", col(p, record, "JU_A"));
        if (ju) {
            name = m_dm9.Text("JU", ju, "B").trimmed();
            code = m_dm9.Text("JU", ju, "E").trimmed();
            address = m_dm9.Text("JU", ju, "C").trimmed();
            phone = m_dm9.Text("JU", ju, "D").trimmed();
        }
        // A decision of a legal entity's parcel needs the entity's row with
        // its column D filled.
        decisionAllowed = decisionAllowed && ju && !m_dm9.Text("JU", ju, "D").trimmed().isEmpty();
        const int firm = FindOrAddFirm(m_dm1, code, koatuu, name, address, phone);
        // The holder gets its firm only for a positive key; otherwise the text in NameUser is all
        // that tells who it is. The second pass treats ID_People the same way.
        if (firm > 0)
            set(holder, "ID_Firm", firm);
    } else {
        const QString family = blank >= 0 ? b1.left(blank) : b1;
        // Without first name and patronymic no blank is left at the end.
        name = (family + QLatin1Char(' ') +
                (col(p, record, "B2") + QLatin1Char(' ') + col(p, record, "B3")).trimmed())
                   .trimmed();
        set(holder, "ID_TypeOwner", 1);
        const int people = FindOrAddPeople(m_dm1, QString(), koatuu, name, QString(), QString(), QString(),
                                           col(p, record, "B4").trimmed());
        if (people > 0)
            set(holder, "ID_People", people);
    }
    set(holder, "NameUser", name.left(200));

    // Decision.
    if (decisionAllowed)
        set(holder, "ID_Decision",
            decisionOf(koatuu, decided, DecisionNumber(col(p, record, "K")), col(p, record, "D1_A")));
    holder.post();
    const QVariant user = holder.fieldByName(QStringLiteral("ID_User")).Value();
    // Read back from the row, so that the link carries the name as the holder has it, after the
    // cut to 200 characters.
    const QString storedName = holder.fieldByName(QStringLiteral("NameUser")).AsString();

    // State act and the holder's link to it.
    const QString blankNumber = col(p, record, "O").trimmed();
    // Without a blank number there is neither an act nor a link.
    if (!blankNumber.isEmpty()) {
        const QVariant act =
            stateActOf(koatuu, blankNumber, col(p, record, "N0").trimmed(), DateOf(col(p, record, "P")));
        SqlStatements st(m_conn);
        SqlStatement& found =
            st.run(QStringLiteral("SELECT {ID_Gosakt} FROM {GosaktLnk} WHERE {ID_Gosakt} = ? "
                                  "AND {ID_Object} = ? AND {ID_User} = ?"),
                   {act, id, user});
        const bool linked = found.next();
        // Releases the open result before the INSERT goes through the same connection.
        found.query().finish();
        if (!linked)
            st.run(QStringLiteral("INSERT INTO {GosaktLnk} ({ID_Gosakt}, {ID_Object}, {ID_User}, {NameUser}) "
                                  "VALUES (?, ?, ?, ?)"),
                   {act, id, user, storedName});
    }

    contour(p, record, id);
}

// Looks for a decision of the same date and code (first 10 characters) and returns the one with
// the lowest key whose number matches. The numbers are compared here rather than in the query,
// with Qt's lower-casing, so "12-А" and "12-а" are one decision. The kind is consulted only when
// nothing is found: an unknown kind prevents a new decision but not the reuse of a stored one.
QVariant Importer::decisionOf(const QString& koatuu, const QDate& date, const QString& number,
                              const QString& kind) {
    const QVariant day = m_conn.dialect().dateValue(date);
    {
        SqlStatements st(m_conn);
        SqlStatement& q =
            st.run(QStringLiteral("SELECT {ID_Decision}, {Dec_Num} FROM {Decision} WHERE {Dec_Date} = ? "
                                  "AND {ID_Kuatu} = ? ORDER BY {ID_Decision}"),
                   {day, koatuu.left(10)});
        while (q.next())
            if (q.value(1).toString().toLower() == number.toLower()) {
                const QVariant key = q.value(0);
                q.query().finish();
                return key;
            }
    }
    QString name;
    if (const quint32 dc = m_dm9.Find("DC", kind))
        name = m_dm9.Text("DC", dc, "B").trimmed();
    // A decision needs its name: without the kind's row the holder keeps none.
    if (name.isEmpty())
        return QVariant();
    Dataset& d = *m_dm1.QbDecision;
    if (!d.isActive())
        d.open();
    d.append();
    set(d, "ID_Kuatu", koatuu.left(10));
    set(d, "Dec_Date", QDateTime(date, QTime(0, 0)));
    set(d, "Dec_Num", number);
    set(d, "ID_Typeorgan", 1);
    set(d, "Name", name.left(255));
    d.post();
    return d.fieldByName(QStringLiteral("ID_Decision")).Value();
}

// Returns the act with this blank number, whatever its settlement, or adds one. The settlement,
// sub-number and date are used only for a new act; a stored one keeps its own. Records with the
// same blank number thus share one act, each with its own link.
QVariant Importer::stateActOf(const QString& koatuu, const QString& blank, const QString& subNumber,
                              const QDate& taken) {
    // Blank numbers are kept in their normal form.
    const QString normal = VlmFunctions::IncRegistryNumber(blank, 0);
    {
        SqlStatements st(m_conn);
        SqlStatement& q = st.run(
            QStringLiteral("SELECT {ID_Gosakt} FROM {GosAkt} WHERE {Blank_Num} = ? ORDER BY {ID_Gosakt}"),
            {normal});
        if (q.next()) {
            const QVariant key = q.value(0);
            q.query().finish();
            return key;
        }
    }
    Dataset& g = *m_dm1.QbGosAkt;
    if (!g.isActive())
        g.open();
    g.append();
    set(g, "ID_Kuatu", koatuu.left(30));
    set(g, "Blank_Num", normal.left(20));
    set(g, "Reg_SubNum", subNumber.left(20));
    if (taken.isValid())
        set(g, "Date_Take", QDateTime(taken, QTime(0, 0)));
    g.post();
    return g.fieldByName(QStringLiteral("ID_Gosakt")).Value();
}

// Stores the parcel's extent and vertices and then has its shape built. A walk that was cut short
// is only counted: the polygon and the vertices read so far are stored all the same. Without an
// object file or a whole object record nothing is stored or counted.
void Importer::contour(Pass& p, quint32 record, const QVariant& parcel) {
    if (!p.Objects)
        return;
    // Table records count from 1, object records from 0: record 3 has index 2, at bytes 120 to 179
    // of the object file.
    const std::optional<ObjectRecord> o = ReadObjectRecord(*p.Objects, qint64(record) - 1);
    if (!o)
        return;
    const Contour c = WalkContour(*o, p.Vertices.get());
    switch (c.End) {
    case ContourEnd::EndMarker:
        break;
    case ContourEnd::Cycle:
        ++m_result.Cycles;
        break;
    case ContourEnd::HalfMarker:
        ++m_result.HalfMarkers;
        break;
    case ContourEnd::PastEnd:
        ++m_result.PastEnd;
        break;
    case ContourEnd::NoVertexFile:
        ++m_result.NoVertexFile;
        break;
    }
    Dataset& polygon = *m_dm1.TbPolygon;
    if (!polygon.isActive())
        polygon.open();
    polygon.append();
    // Centimetres to metres: 12345 becomes 123.45. The divisor must stay a floating-point number,
    // as an integer one would drop the centimetres.
    const double xMin = o->MinX / 100.0, yMin = o->MinY / 100.0, xMax = o->MaxX / 100.0,
                 yMax = o->MaxY / 100.0;
    set(polygon, "XMin", xMin);
    set(polygon, "YMin", yMin);
    set(polygon, "XMax", xMax);
    set(polygon, "YMax", yMax);
    set(polygon, "XCenter", xMin + (xMax - xMin) / 2);
    set(polygon, "YCenter", yMin + (yMax - yMin) / 2);
    polygon.post();
    const QVariant key = polygon.fieldByName(QStringLiteral("ID_Polygon")).Value();
    ++m_result.Contours;
    if (!c.Vertices.empty()) {
        // Numbered one after the vertex before; a ring's closing vertex
        // takes its first vertex's number.
        QList<QVariantHash> rows;
        std::vector<qint64> numbers;
        qint64 previous = 0;
        for (const ContourVertex& v : c.Vertices) {
            // Closes always points to an earlier vertex, whose number is already in the list,
            // because numbers grows in step with the vertices. For A B C A D E D the numbers are
            // 1, 2, 3, 1, 2, 3, 2: the count goes on from the closing vertex's number.
            const qint64 n = v.Closes >= 0 ? numbers[std::size_t(v.Closes)] : previous + 1;
            numbers.push_back(n);
            previous = n;
            rows.append({{QStringLiteral("X"), v.X / 100.0},
                         {QStringLiteral("Y"), v.Y / 100.0},
                         {QStringLiteral("Number"), double(n)}});
        }
        m_dm1.AppendVertices(m_dm1.TbPoint, rows, {key, QVariant()});
        // Each ring ends at the vertex that closes it.
        std::vector<RingCheck::Place> ring;
        bool faulty = false;
        for (const ContourVertex& v : c.Vertices) {
            ring.push_back({v.X / 100.0, v.Y / 100.0});
            // The last vertex also ends a ring, so that one left open by an interrupted walk is
            // checked too. The comparison of addresses works only because v is a reference into
            // the vector; a copy would never match.
            if (v.Closes >= 0 || &v == &c.Vertices.back()) {
                faulty = faulty || RingCheck::Check(ring) != RingCheck::Fault::None;
                ring.clear();
            }
        }
        if (faulty) {
            // Relies on QbObject still standing on the parcel that Record has just posted, so
            // nothing in between may move it.
            const QString ikn = m_dm1.QbObject->fieldByName(QStringLiteral("IKN")).AsString().trimmed();
            m_result.FaultyRings.append(ikn.isEmpty() ? u"запись %1"_s.arg(record) : ikn);
        }
    }
    // Comes after the polygon and its points are stored, and runs for a contour without vertices
    // as well.
    Geometry::Db::BuildObjectShape(m_conn, parcel.toInt(), m_recalc);
}

// A file that is missing and one that cannot be opened are treated alike: the null result lets the
// pass go on without that part of the geometry.
std::unique_ptr<QFile> openIfAny(const QString& path) {
    auto f = std::make_unique<QFile>(path);
    if (!f->exists() || !f->open(QIODevice::ReadOnly))
        return nullptr;
    return f;
}

// Covers the datasets through which Importer appends its main rows, so that they show what the
// database holds after a failure or at the end of the run.
void reread(TDM1& dm1) {
    for (Dataset* ds : {dm1.TbUser, dm1.QbDecision, dm1.QbGosAkt, dm1.TbPolygon, dm1.QbObject})
        StoreSupport::Reread(ds);
}

} // namespace

// Runs the two passes one after the other and commits record by record, so whatever ends the run
// leaves the finished records in place. The right is checked before anything is opened. The guard
// objects are released in reverse order on every way out, exceptions included.
Result Import(TDM1& dm1, TDM2& dm2, TDM9& dm9, const Run& run, GreedGauges& gauges) {
    if (!dm1.HasRight(AccessRights::EditGeometry))
        throw VlmError(u"Нет прав на изменение координат и контуров"_s);
    // The state acts come with the parcels, whatever the login's right to
    // their register.
    TDM1::SystemWrite documents(dm1);
    Result result;
    // Set up before the tables are opened, so they are closed on each way out. The readers
    // borrowed by a Pass stay valid, as each Pass ends with its turn of the loop.
    struct Closer {
        TDM9& dm9;
        ~Closer() { dm9.CloseMistoTables(); }
    } closeTables{dm9};
    dm9.OpenMistoTables(FindPath(run.Folder, {u"Data"_s, u"Attrib"_s}));
    gauges.Show();
    StoreSupport::GaugesCloser closeGauges{gauges};
    gauges.SetMax(2);
    gauges.SetProgress(0);
    Importer importer(dm1, dm2, dm9, run, result);
    StoreSupport::Waiting waiting(gauges);
    const QString geometry = FindPath(run.Folder, {u"Data"_s, u"New_metr"_s});
    for (int n = 1; n <= 2 && !result.Stopped; ++n) {
        Pass p;
        p.N = n;
        p.Table = &dm9.TbObj(n);
        p.Objects = openIfAny(FindPath(geometry, {QStringLiteral("%1.obj").arg(n)}));
        p.Vertices = openIfAny(FindPath(geometry, {QStringLiteral("%1.bin").arg(n)}));
        const Range& range = n == 1 ? run.Firms : run.People;
        const qint64 count = p.Table->RecordCount();
        // With 120 records, a Last of 500 becomes 120 and no Last means 120 too. A First beyond
        // the end makes the loop run zero times.
        const qint64 last = range.Last ? std::min(*range.Last, count) : count;
        gauges.SetSubMax(int(std::min<qint64>(count, INT_MAX)));
        gauges.SetSubProgress(0);
        for (qint64 record = std::max<qint64>(range.First, 1); record <= last; ++record) {
            // Tested before OnRecord, so a stop does not report a record that was never begun. The
            // flag also keeps the second pass from starting.
            if (gauges.Stopped()) {
                result.Stopped = true;
                break;
            }
            if (run.OnRecord)
                run.OnRecord(n, record);
            try {
                // Declared inside the try block, so on an exception it is destroyed before a
                // handler runs, and the rereading there happens after the failed transaction has
                // ended.
                Transaction tx(dm2.Connection());
                importer.Record(p, quint32(record));
                tx.commit();
            } catch (const LockWaitStopped&) {
                // The records before it are kept, as after any stop.
                StoreSupport::RereadAfterFailure([&dm1] { reread(dm1); });
                result.Stopped = true;
                break;
            } catch (...) {
                StoreSupport::RereadAfterFailure([&dm1] { reread(dm1); });
                StoreSupport::RethrowFailure(dm2.Connection(), u"Импорт папки %1"_s.arg(run.Folder),
                                             u"запись %1 таблицы %2.obj"_s.arg(record).arg(n),
                                             u"Записи до неё сохранены, она не записана."_s);
            }
            gauges.SetSubProgress(int(std::min<qint64>(record, INT_MAX)));
        }
        gauges.SetProgress(n);
    }
    // Reached after a full run and after a stop alike.
    reread(dm1);
    return result;
}

} // namespace Misto
