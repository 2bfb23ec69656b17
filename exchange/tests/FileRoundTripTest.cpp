// One rich parcel written by each geometry exchange format, read into a new
// register and written again: the first file and the second one compared
// item by item, over what the format's import reads.
#include "ExchangeDb.h"
#include "ImportModules.h"
#include "common/GreedGauges.h"
#include "exchange/cad/Dxf.h"
#include "exchange/cad/MifMid.h"
#include "exchange/gis/ShapeExport.h"
#include "exchange/gis/ShapeImport.h"
#include "exchange/surveys/InventGrad.h"
#include "geometry/GeometryDb.h"
#include "platform/dataset/Dataset.h"
#include "platform/system/CodePage.h"
#include "platform/system/DbaseTable.h"

#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>

namespace {
QString u(const char* s) {
    return QString::fromUtf8(s);
}
QByteArray bytesOf(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// The parcel in hectares: its holder, a contour with two neighbours' letters
// at one vertex, two land uses; areas, perimeters and lengths recalculated.
int richParcel(ExchangeDb& t) {
    const int id = t.addParcel(u("4810136900:01:001:0015"), u("с. Прибужжя, вул. Садова, 1"),
                               {{{1, 5400000, 300000},
                                 {2, 5400030, 300000},
                                 {3, 5400030, 300040},
                                 {4, 5400000, 300040},
                                 {1, 5400000, 300000}}},
                               true, 1200);
    t.exec("Update Object Set Area_Type = 1 Where ID_Object = ?", {id});
    t.holder({.ID_Object = id,
              .ID_Type = 0,
              .ID_TypeOwner = 1,
              .NameUser = u("Іваненко І. І."),
              .DateFirst = t.date(2004, 3, 5)});
    const QVariantList keys = t.column(u("Select ID_Point From Point Order By SortNumber"));
    t.neighbour({.ID_Point = keys[2].toInt(), .Litera = u("А"), .Opismej = u("Петренко")});
    t.neighbour({.ID_Point = keys[2].toInt(), .Litera = u("Б"), .Opismej = u("дорога")});
    t.plan({.ID_Object = id, .Name = u("рілля"), .ID_TypeLand = 1, .Area = 800.0}, {{1, 5400000, 300000},
                                                                                    {2, 5400020, 300000},
                                                                                    {3, 5400020, 300040},
                                                                                    {4, 5400000, 300040},
                                                                                    {1, 5400000, 300000}});
    t.plan({.ID_Object = id, .Name = u("сад"), .ID_TypeLand = 13, .Area = 400.0}, {{5, 5400020, 300000},
                                                                                   {6, 5400030, 300000},
                                                                                   {7, 5400030, 300040},
                                                                                   {8, 5400020, 300040},
                                                                                   {5, 5400020, 300000}});
    Geometry::Db::RecalcContours(t.conn, id, Geometry::Db::RecalcSettingsFromSettings());
    return id;
}

struct Registers {
    std::unique_ptr<ExchangeDb> source;
    int id = 0;
    Modules m;
    QTemporaryDir dir;
    GreedGauges gauges;
    explicit Registers(DbKind kind) : source(ExchangeDb::open(kind)), m(kind) {
        id = richParcel(*source);
        startRegister(m);
    }
    QString path(const char* name) const { return dir.filePath(u(name)); }
    // The parcel the import made in the new register.
    int copy() { return m.value(u("Select Max(ID_Object) From Object")).toInt(); }
};

// The items of a text: its lines, each cut at ",".
QStringList items(const QStringList& lines) {
    QStringList out;
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const QStringList parts = lines[i].split(QLatin1Char(','));
        for (qsizetype k = 0; k < parts.size(); ++k)
            out << QStringLiteral("%1.%2: %3").arg(i + 1).arg(k + 1).arg(parts[k]);
    }
    return out;
}
// The two texts item by item: a difference names its line and item.
void expectSameItems(const QStringList& again, const QStringList& original) {
    const QStringList a = items(again), b = items(original);
    EXPECT_EQ(a.size(), b.size()) << original.join(u("\n")).toStdString() << "\n---\n"
                                  << again.join(u("\n")).toStdString();
    for (qsizetype i = 0; i < std::min(a.size(), b.size()); ++i)
        EXPECT_EQ(a[i].toStdString(), b[i].toStdString());
}
} // namespace

// The Invent-Grad text with the land uses: everything comes back but the
// values of the holder (DS, SD, DT, NM, PF), the parcel's key (BC, SC), the
// perimeters (PB, PS; the import does not recalculate) and the point names,
// which the writer numbers on from each block.
VLM_BOTH_BACKENDS(FileRoundTrip, InventGrad, DbKind kind) {
    Registers r(kind);
    const QString original = r.path("original.in4"), again = r.path("again.in4");
    // A "," cannot stand in a value of this text (its writer counts such values).
    r.source->exec("Update Object Set Address = ?", {u("с. Прибужжя вул. Садова 1")});
    InventGrad::Export(r.source->conn, {r.id}, original, false, true, r.gauges);
    InventGrad::ReadOptions o;
    o.Prefix = QStringLiteral("4810136900");
    const InventGrad::ImportResult stored = InventGrad::Store(
        *DM1, r.m.conn(),
        InventGrad::Interpret(
            InventGrad::Records(InventGrad::FileLines(original), 0, InventGrad::Rules::Register), o),
        r.gauges);
    ASSERT_EQ(stored.Parcels, 1);
    InventGrad::Export(r.m.conn(), {r.copy()}, again, false, true, r.gauges);
    const auto carried = [](const QString& path) {
        QStringList lines;
        for (const QString& l : InventGrad::FileLines(path))
            if (!QRegularExpression(QStringLiteral("^(BC|SC|DS|SD|DT|NM|PF|PB|PS)=")).match(l).hasMatch())
                lines << QString(l).replace(QRegularExpression(QStringLiteral("NP=\"[^\"]*\"")), u("NP"));
        return lines;
    };
    const QStringList before = carried(original);
    EXPECT_TRUE(before.contains(u("SZ=\"га.\","))) << before.join(u("\n")).toStdString();
    EXPECT_TRUE(before.contains(u("AD=\"с. Прибужжя вул. Садова 1\",")));
    EXPECT_EQ(before.filter(u("CL,")).size(), 2);
    expectSameItems(carried(again), before);
}

// The shapefile of parcels: the same shapes and index; of the table all
// but the key and the holder, which the import does not read, and the
// raion, which the new register names from its own territory directory.
// The cadastral number comes back from NUMBER, and with it its parts.
VLM_BOTH_BACKENDS(FileRoundTrip, Shapefile, DbKind kind) {
    Registers r(kind);
    const QString original = r.path("original.shp"), again = r.path("again.shp");
    ShapeExport::Export(r.source->conn, {r.id}, ShapeExport::Kind::Land, original, r.gauges);
    ShapeImport::Apply(*DM1, r.m.conn(), ShapeImport::Read(ShapeImport::FilesOf(original)), r.gauges);
    ShapeExport::Export(r.m.conn(), {r.copy()}, ShapeExport::Kind::Land, again, r.gauges);
    EXPECT_EQ(bytesOf(again), bytesOf(original));
    EXPECT_EQ(bytesOf(r.path("again.shx")), bytesOf(r.path("original.shx")));
    const auto table = [](const QString& path) {
        return DbaseTable::Parse(bytesOf(path), path, DbaseCodePage::Cp1251);
    };
    const DbaseTable before = table(r.path("original.dbf")), after = table(r.path("again.dbf"));
    ASSERT_EQ(after.Records.size(), 1);
    ASSERT_EQ(before.Records.size(), 1);
    for (qsizetype c = 0; c < before.Fields.size(); ++c) {
        const QString name = before.Fields[c].Name;
        if (QStringList{u("STATION"), u("FAMILY"), u("REGION")}.contains(name))
            continue;
        EXPECT_EQ(after.Records[0][c], before.Records[0][c]) << name.toStdString();
    }
    EXPECT_EQ(before.Records[0][2], u("с. Прибужжя, вул. Садова, 1"));
    EXPECT_EQ(before.Records[0][before.FieldIndex(u("NUMBER"))], u("4810136900:01:001:0015"));
}

// MIF/MID of the parcels: the region comes back; the row carries the
// holder, the name and the area, which the import (geometry only, named by
// its file and not recalculated) does not read.
VLM_BOTH_BACKENDS(FileRoundTrip, MifMid, DbKind kind) {
    Registers r(kind);
    const QString original = r.path("original.mif"), again = r.path("again.mif");
    MifMid::Export(r.source->conn, {r.id}, original, true, false, {}, r.gauges);
    ASSERT_EQ(MifMid::Import(*DM1, r.m.conn(), original, r.gauges).Parcels, 1);
    MifMid::Export(r.m.conn(), {r.copy()}, again, true, false, {}, r.gauges);
    const QStringList before = CodePage::fromCp1251(bytesOf(original)).split(u("\r\n"));
    EXPECT_EQ(before.filter(u("Region")).size(), 1) << before.join(u("\n")).toStdString();
    expectSameItems(CodePage::fromCp1251(bytesOf(again)).split(u("\r\n")), before);
}

// DXF: the parcel's polylines come back; labels, letters and land uses are
// drafting marks the import does not read, so the contours alone are written.
VLM_BOTH_BACKENDS(FileRoundTrip, Dxf, DbKind kind) {
    Registers r(kind);
    const QString original = r.path("original.dxf"), again = r.path("again.dxf");
    Dxf::DxfOptions o;
    Dxf::ExportDxf(r.source->conn, {r.id}, original, o, {}, r.gauges);
    ASSERT_EQ(Dxf::ImportDxf(*DM1, r.m.conn(), original, r.gauges).Parcels, 1);
    Dxf::ExportDxf(r.m.conn(), {r.copy()}, again, o, {}, r.gauges);
    const QStringList before = CodePage::fromCp1251(bytesOf(original)).split(u("\r\n"));
    EXPECT_TRUE(before.contains(u("ANSI_1251")));
    EXPECT_EQ(before.count(u("VERTEX")), 5);
    expectSameItems(CodePage::fromCp1251(bytesOf(again)).split(u("\r\n")), before);
}
