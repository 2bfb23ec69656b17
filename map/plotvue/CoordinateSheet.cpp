#include "map/plotvue/CoordinateSheet.h"

#include "common/MapFunctionsGeometry.h"
#include "common/PrecisionRounding.h"
#include "common/ShapeFile.h"
#include "common/VlmFunctionsGeodesy.h"
#include "geometry/RingNesting.h"
#include "map/document/MapDocument.h"
#include "platform/VlmError.h"
#include "platform/report/ReportDataSource.h"
#include "shell/ReportRunner.h"
#include "shell/ReportTemplates.h"
#include "shell/StartData.h"

#include <QDir>
#include <QFile>
#include <QtEndian>

#include <algorithm>
#include <cmath>

namespace CoordinateSheet {

namespace {
const QString kDataset = QStringLiteral("dm1.QuerySQL");

// Widens the sheet's extent by a vertex; the first vertex sets it.
void widen(Sheet& sheet, const Vertex& v) {
    if (!sheet.HasExtent) {
        sheet.XMin = sheet.XMax = v.E;
        sheet.YMin = sheet.YMax = v.N;
        sheet.HasExtent = true;
        return;
    }
    sheet.XMin = std::min(sheet.XMin, v.E);
    sheet.XMax = std::max(sheet.XMax, v.E);
    sheet.YMin = std::min(sheet.YMin, v.N);
    sheet.YMax = std::max(sheet.YMax, v.N);
}

double distance(const Vertex& a, const Vertex& b) {
    return std::hypot(b.E - a.E, b.N - a.N);
}

bool same(const Vertex& a, const Vertex& b) {
    return a.E == b.E && a.N == b.N;
}

// The direction angle of the side from a to b in radians, from the north
// towards the east, 0 to 2 pi, as the register's boundary sheet gives it; a
// zero-length side has none and gives 0.
double direction(const Vertex& a, const Vertex& b) {
    return same(a, b) ? 0 : VlmFunctions::DirectionAngle(a.N, a.E, b.N, b.E) * M_PI / 180;
}

// The angle at `at` from the line towards `from` to the line towards `to`, 0 to 360.
double angle(const Vertex& at, const Vertex& from, const Vertex& to) {
    const double a = MapFunctions::AngleBetweenLines(at.E, at.N, from.E, from.N, at.E, at.N, to.E, to.N);
    return a < 0 ? a + 360 : a;
}

// The area of an object from its parts' signed areas. A shape keeps no
// word of which rings make one contour, so each part is taken as a contour
// of its own and the parts are grouped as they lie (ContourGroups): a part
// inside an odd number of others is a cut-out of the smallest part around
// it and counts with its sign, so that a cut-out drawn against the outer
// ring's direction subtracts; the object's area is the sum of the groups'
// areas taken absolute, so that separate contours add whichever way they
// run, as the register's boundary recalculation makes it (NestedAreaSum).
double objectArea(const QVector<Part>& parts, const std::vector<long double>& areas) {
    const size_t count = areas.size();
    std::vector<Geometry::PlaceRing> rings(count);
    std::vector<size_t> ringContour(count);
    for (size_t i = 0; i < count; ++i) {
        ringContour[i] = i;
        for (const Vertex& v : parts[qsizetype(i)])
            rings[i].push_back({v.N, v.E});
    }
    return double(Geometry::NestedAreaSum(Geometry::ContourGroups(rings, ringContour, count), areas));
}
} // namespace

void AddShape(Sheet& sheet, const QVector<Part>& parts) {
    // Each part's signed area; the object's area from them (objectArea).
    std::vector<long double> areas(size_t(parts.size()), 0);
    for (qsizetype p = 0; p < parts.size(); ++p) {
        const Part& v = parts[p];
        const qsizetype n = v.size();
        if (n == 0)
            continue;
        // The part's rows, filled where they stay.
        const qsizetype base = sheet.Rows.size();
        sheet.Rows.resize(base + n);
        Row* const rows = sheet.Rows.data() + base;
        long double area = 0;
        double perimeter = 0;
        qsizetype ring = -1; // the ring's first vertex; -1 while none is known
        int counter = 0;     // vertices since the ring started
        for (qsizetype i = 0; i < n; ++i) {
            widen(sheet, v[i]);
            // The perimeter sums the sides rounded to the centimetre, as the
            // register stores them.
            if (i > 0 && ring >= 0)
                perimeter += Precision::Round2(distance(v[i - 1], v[i]));
            if (counter > 0) {
                rows[i - 1].Len = distance(v[i - 1], v[i]);
                rows[i - 1].DCut = direction(v[i - 1], v[i]);
            }
            if (counter > 1)
                rows[i - 1].CutIn = angle(v[i - 1], v[i - 2], v[i]);
            if (i > 1)
                area += (long double)(v[i].N - v[i - 2].N) * v[i - 1].E;
            if (ring < 0 || !same(v[i], v[ring])) {
                if (ring < 0)
                    ring = i;
                ++counter;
            } else {
                // The ring closes here; the next one starts at the next vertex.
                if (ring + 1 < n) {
                    rows[i].CutIn = angle(v[i], v[i - 1], v[ring + 1]);
                    rows[ring].CutIn = rows[i].CutIn;
                }
                ring = -1;
                counter = 0;
            }
        }
        if (n > 1) {
            area += (long double)(v[0].N - v[n - 2].N) * v[n - 1].E;
            area += (long double)(v[1].N - v[n - 1].N) * v[0].E;
        }
        areas[size_t(p)] = area / 2;
        sheet.Perimetr += perimeter;
        const double first = sheet.NextNumber;
        const bool closed = n > 1 && same(v[0], v[n - 1]);
        for (qsizetype i = 0; i < n; ++i) {
            Row& r = rows[i];
            r.Number = closed && i == n - 1 ? first : sheet.NextNumber++;
            r.X = v[i].N;
            r.Y = v[i].E;
            r.W = v[i].W;
            r.H = v[i].H;
        }
    }
    sheet.Area += objectArea(parts, areas);
}

QVector<Part> ReadObjectParts(MapDocument& doc, int layer, int object) {
    QVector<Part> parts;
    if (layer < 0 || layer >= doc.View.Project.Layers.size())
        return parts;
    const MapTypes::TMapLayer& l = doc.View.Project.Layers[layer];
    if (object < 0 || object >= l.Objects.size())
        return parts;
    const MapTypes::TMapObject& o = l.Objects[object];
    std::unique_ptr<ShapeReader> shp;
    QString file;
    if (l.MapType >= 2 && l.MapType <= 7) {
        const QByteArray bytes = doc.DatabaseRecords(layer);
        if (bytes.size() < ShapeFile::HeaderSize)
            return parts;
        shp = std::make_unique<ShapeReader>(bytes, l.Name);
    } else {
        file = ShapeFile::LayerFileNames(l.FileName, doc.LayerFolder).Shp;
        shp = std::make_unique<ShapeReader>(file);
        shp->Decode = doc.Decode;
    }
    const ShapeReader::Head h = shp->ReadHead(object + 1, o.ShxOffset, o.ContentLength);
    switch (shp->RecordKind()) {
    case ShapeFile::Kind::Point:
        parts.append(Part{Vertex{h.X, h.Y, 0, 0}});
        break;
    case ShapeFile::Kind::Poly: {
        QVector<int32_t> starts;
        QVector<MapTypes::TMapPoint> points;
        shp->ReadParts(starts, points);
        for (qsizetype p = 0; p < starts.size(); ++p) {
            const qsizetype end = p + 1 < starts.size() ? starts[p + 1] : points.size();
            Part part;
            part.reserve(end - starts[p]);
            for (qsizetype i = starts[p]; i < end; ++i)
                part.append(Vertex{points[i].X, points[i].Y, 0, 0});
            parts.append(part);
        }
        break;
    }
    case ShapeFile::Kind::Image: {
        // The control points follow the picture record's head.
        QFile f(file);
        if (!f.open(QIODevice::ReadOnly) || !f.seek(qint64(o.ShxOffset) * 2 + 8 + ShapeFile::ImageHeadSize))
            break;
        const QByteArray e = f.read(qint64(h.EntryCount) * ShapeFile::ImageEntrySize);
        Part part;
        for (int i = 0; (i + 1) * ShapeFile::ImageEntrySize <= e.size(); ++i) {
            const int at = i * ShapeFile::ImageEntrySize;
            part.append(Vertex{ShapeFile::GetDouble(e, at), ShapeFile::GetDouble(e, at + 8),
                               qFromLittleEndian<qint32>(e.constData() + at + 16),
                               qFromLittleEndian<qint32>(e.constData() + at + 20)});
        }
        parts.append(part);
        break;
    }
    case ShapeFile::Kind::Other:
        break;
    }
    return parts;
}

Sheet Build(MapDocument& doc) {
    Sheet sheet;
    for (const TMapSelItem& item : doc.Selection)
        AddShape(sheet, ReadObjectParts(doc, item.Layer, item.Object));
    return sheet;
}

namespace {
// The rows as a report cursor, read where they lie.
class SheetSource : public ReportDataSource {
public:
    explicit SheetSource(QVector<Row> rows) : m_rows(std::move(rows)) {}

    void first() override {
        m_pos = 0;
        m_bof = true;
    }
    void next() override {
        if (m_pos < m_rows.size())
            ++m_pos;
        m_bof = false;
    }
    void prior() override {
        m_bof = m_pos == 0;
        if (m_pos > 0)
            --m_pos;
    }
    bool eof() const override { return m_pos >= m_rows.size(); }
    bool bof() const override { return m_bof; }
    bool hasField(const QString& name) const override { return column(name) >= 0; }
    QVariant fieldValue(const QString& name) const override {
        if (m_pos >= m_rows.size())
            return QVariant();
        const Row& r = m_rows[m_pos];
        switch (column(name)) {
        case 0:
            return r.Number;
        case 1:
            return QString();
        case 2:
            return r.X;
        case 3:
            return r.Y;
        case 4:
            return r.W;
        case 5:
            return r.H;
        case 6:
            return r.Len;
        case 7:
            return r.DCut;
        case 8:
            return r.CutIn;
        default:
            return QVariant();
        }
    }
    int recordCount() const override { return int(m_rows.size()); }

private:
    static int column(const QString& name) {
        static const QStringList names = {
            QStringLiteral("number"), QStringLiteral("name"), QStringLiteral("x"),
            QStringLiteral("y"),      QStringLiteral("w"),    QStringLiteral("h"),
            QStringLiteral("len"),    QStringLiteral("dcut"), QStringLiteral("cutin")};
        return int(names.indexOf(name.toLower()));
    }

    QVector<Row> m_rows;
    qsizetype m_pos = 0;
    bool m_bof = true;
};
} // namespace

std::shared_ptr<ReportDataSource> DataSource(Sheet sheet) {
    return std::make_shared<SheetSource>(std::move(sheet.Rows));
}

void Print(MapDocument& doc) {
    Sheet sheet = Build(doc);
    TReportRunner& runner = ReportRunner();
    runner.SetReportVariable(QStringLiteral("XMin"), sheet.XMin);
    runner.SetReportVariable(QStringLiteral("YMin"), sheet.YMin);
    runner.SetReportVariable(QStringLiteral("XMax"), sheet.XMax);
    runner.SetReportVariable(QStringLiteral("YMax"), sheet.YMax);
    runner.SetReportVariable(QStringLiteral("Area"), sheet.Area);
    runner.SetReportVariable(QStringLiteral("Perimetr"), sheet.Perimetr);
    ReportEngine& engine = runner.frReport();
    engine.setDataSource(kDataset, DataSource(std::move(sheet)));
    const QString path = ReportTemplates::Path(QStringLiteral("Ведомость координат объектов.frf"));
    try {
        runner.RunReportTemplate(path, false);
    } catch (...) {
        engine.removeDataSource(kDataset);
        throw;
    }
    engine.removeDataSource(kDataset);
}

} // namespace CoordinateSheet
