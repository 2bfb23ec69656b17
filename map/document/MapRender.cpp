// Drawing the map document: every visible layer, last list entry first,
// into a main and a label picture in 0.01 mm, then onto the control's image.
#include "map/document/MapDocument.h"
#include "map/document/MapRounding.h"

#include "common/MapFunctionsGeometry.h"
#include "common/PrecisionRounding.h"
#include "common/ShapeFile.h"
#include "common/VlmFunctionsText.h"
#include "drawing/PictureMapLayers.h"
#include "map/document/MapBitmaps.h"
#include "platform/VlmError.h"
#include "platform/picture/Canvas.h"
#include "platform/picture/VectorPicture.h"
#include "platform/sql/DbConnection.h"
#include "platform/sql/SqlDialect.h"
#include "platform/sql/SqlRun.h"
#include "platform/system/DbaseTable.h"

#include <QPainter>
#include <QSqlDriver>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QtEndian>

#include <cmath>
#include <cstring>
#include <exception>
#include <limits>

namespace {
using MapRounding::roundInt;

// Mixing codes of the device context's pen modes.
constexpr int kNotXorPen = 10;
constexpr int kMergePenNot = 14;

void startCanvas(Canvas& c) {
    c.setMapMode(Gdi::MM_HIMETRIC);
    c.setGraphicsMode(Gdi::GM_ADVANCED);
    c.pen.color = Qt::black;
    c.pen.width = 15;
    c.font.name = QStringLiteral("Arial Cyr");
    c.font.charset = Gdi::RUSSIAN_CHARSET;
    c.brush.style = Gdi::BS_SOLID;
}

// A label's text: a floating value rounded to two decimals, "," before
// them; anything else as text.
QString labelText(const QVariant& v) {
    if (v.isNull())
        return QString();
    const int type = v.typeId();
    if (type == QMetaType::Double || type == QMetaType::Float) {
        const double r = Precision::RoundByPrecision(v.toDouble(), Precision::AnyDecimals, 2, {});
        return QString::number(r, 'g', 15).replace(QLatin1Char('.'), QLatin1Char(','));
    }
    return v.toString();
}

// The tables of the register's layers, by MapType 2 to 7.
struct DatabaseLayer {
    const char* Table;
    const char* Condition; // rows of the table the layer shows
    const char* Key;       // the row's own key, when not ID_Object
};
constexpr DatabaseLayer kDatabaseLayers[6] = {
    {"ObjShp", "(VlmType IS NULL) And ", nullptr},
    {"ObjShp", "(VlmType = 1) And ", nullptr},
    {"Land", "", "ID_Land"},
    {"Ground", "", "ID_Ground"},
    {"Servitut", "", "ID_Servitut"},
    {"Limination", "", "ID_Limination"},
};

// The layers the "Создать" menu adds, kinds 0 to 5.
struct NewDatabaseLayer {
    uint8_t MapType;
    const char* FileName;
    const char* Name;
};
const NewDatabaseLayer kNewDatabaseLayers[6] = {
    {3, "VlmBlock.Shp", "кадастровые кварталы"},
    {2, "VlmPolygons.Shp", "земельные участки"},
    {4, "VlmPlan.Shp", "внутрихозяйственное устройство"},
    {5, "VlmAgro.Shp", "почвенная характеристика"},
    {6, "VlmServ.Shp", "сервитуты"},
    {7, "VlmLim.Shp", "ограничения"},
};
// The width of the widest of a layer's rows, the west bound of its window
// query.
QString widestRowSql(const QString& RowsOf) {
    return QStringLiteral("Select Coalesce(Max(ObjXMax - ObjXMin), 0) From ") + RowsOf;
}
// The widest row on SQLite. It is kept on the connection's driver, which lives as long as the
// connection, with the file's data version and the connection's change
// count it was read at: a commit of another connection changes the first,
// a write of this one the second, and either reads it again.
std::optional<double> widestRow(DbConnection& Database, const QString& RowsOf) {
    try {
        const QVariantList version = SqlRun::firstRow(
            Database, QStringLiteral("Select data_version, total_changes() From pragma_data_version"), {},
            SqlText::Ready);
        QSqlDriver* driver = Database.database().driver();
        if (version.size() != 2 || !driver)
            return std::nullopt;
        const char* const property = "vlmWidestRows";
        QVariantMap kept = driver->property(property).toMap();
        const QVariantList was = kept.value(RowsOf).toList();
        if (was.size() == 3 && was[0] == version[0] && was[1] == version[1])
            return was[2].toDouble();
        const QVariantList row = SqlRun::firstRow(Database, widestRowSql(RowsOf), {}, SqlText::Ready);
        if (row.isEmpty())
            return std::nullopt;
        kept.insert(RowsOf, QVariantList{version[0], version[1], row[0].toDouble()});
        driver->setProperty(property, kept);
        return row[0].toDouble();
    } catch (const VlmError&) {
        return std::nullopt;
    }
}
} // namespace

void MapDocument::AddDatabaseLayer(int Kind) {
    if (Kind < 0 || Kind > 5)
        return;
    const NewDatabaseLayer& k = kNewDatabaseLayers[Kind];
    MapTypes::TMapLayer l;
    DefaultLayerSettings(l, false);
    l.ObjType = 3;
    l.MapType = k.MapType;
    l.FileName = QString::fromUtf8(k.FileName);
    l.Name = QString::fromUtf8(k.Name);
    l.Number = int(View.Project.Layers.size());
    const DatabaseLayer& t = kDatabaseLayers[k.MapType - 2];
    if (Database && Database->isOpen()) {
        QString sql = QStringLiteral("Select Min(ObjXMin), Min(ObjYMin), Max(ObjXMax), Max(ObjYMax) From {") +
                      QLatin1String(t.Table) + QLatin1Char('}');
        QString condition = QLatin1String(t.Condition);
        if (!condition.isEmpty())
            sql += QStringLiteral(" Where ") + condition.chopped(5); // less the trailing " And "
        try {
            const QVariantList row = SqlRun::firstRow(*Database, sql, {}, SqlText::Braced);
            if (row.size() == 4 && !row[0].isNull()) {
                l.ShapeType = 5;
                l.MtMin = MapTypes::TMapPoint{row[0].toDouble(), row[1].toDouble(), 0};
                l.MtMax = MapTypes::TMapPoint{row[2].toDouble(), row[3].toDouble(), 0};
                l.Center = MapTypes::TMapPoint{(l.MtMin.X + l.MtMax.X) / 2, (l.MtMin.Y + l.MtMax.Y) / 2, 0};
            }
        } catch (const VlmError&) {
            // No extent: it stays 0.
        }
    }
    View.Project.Layers.append(l);
    Closed.resize(View.Project.Layers.size());
    View.Project.ActiveLayer = l.Number;
    RebuildLayerList();
    ShowActiveLayer(int(ListLayers.size() - 1));
}

int MapDocument::ShadowOffset() const {
    const double d = Denominator();
    return roundInt(4000.0L / (d <= 0 ? 1 : d) * 100);
}

void MapDocument::DrawPolygonShadow(Canvas& canvas, const QPolygon& points) const {
    const CanvasPen pen = canvas.pen;
    const CanvasBrush brush = canvas.brush;
    const int off = ShadowOffset();
    canvas.pen.mode = kMergePenNot;
    canvas.pen.style = Gdi::PS_SOLID;
    canvas.brush.style = Gdi::BS_SOLID;
    canvas.brush.color = Gdi::colorFromRef(11184810);
    canvas.pen.color = Gdi::colorFromRef(13948116);
    View.DrawPolygonClipped(canvas, points.translated(off, -off), 1, 1);
    canvas.pen = pen;
    canvas.brush = brush;
}

double MapDocument::RulerLabelAngle(QPoint From, QPoint To) {
    // The segment's direction on the canvas (y up), turned by half a turn
    // when the text would read upside down.
    double a = MapFunctions::DirectionAngleRad(From.x(), From.y(), To.x(), To.y()) * 180 / M_PI;
    if (a > 90 && a <= 270)
        a -= 180;
    else if (a > 270)
        a -= 360;
    return a;
}

QString MapDocument::TwoDecimals(double v) {
    return QString::number(double(VlmFunctions::RoundHalfEven((long double)v * 100) / 100.0L), 'f', 2)
        .replace(QLatin1Char('.'), QLatin1Char(','));
}

QString MapDocument::DrawRuler(Canvas& canvas, const QVector<MapTypes::TMapPoint>& Points,
                               const MapTypes::TMapPoint& Cursor) const {
    const QVector<MapTypes::TMapPoint>& pts = Points;
    canvas.pen.mode = kNotXorPen;
    canvas.pen.width = 1;
    canvas.pen.color = Qt::red;
    canvas.pen.style = Gdi::PS_SOLID;
    canvas.brush.style = Gdi::BS_CLEAR;
    const int D = roundInt(Denominator());
    MapTypes::TMapFont font;
    font.FontName = QStringLiteral("Arial");
    font.FontSize = 8;
    font.Charset = Gdi::RUSSIAN_CHARSET;
    auto label = [&](const QPoint& a, const QPoint& b, double length) {
        font.TextRotate = RulerLabelAngle(a, b);
        font.Align = 0;
        View.DrawLabelText(canvas, (a.x() + b.x()) / 2, (a.y() + b.y()) / 2, D, font,
                           MapDocument::TwoDecimals(length));
    };
    double perimeter = 0;
    for (int i = 0; i < pts.size(); ++i) {
        const QPoint p = View.MapToScreen(pts[i].X, pts[i].Y);
        canvas.rectangle(p.x() - 90, p.y() - 90, p.x() + 90, p.y() + 90);
        if (i > 0) {
            const QPoint q = View.MapToScreen(pts[i - 1].X, pts[i - 1].Y);
            canvas.moveTo(q);
            canvas.lineTo(p);
            const double len = std::hypot(pts[i].X - pts[i - 1].X, pts[i].Y - pts[i - 1].Y);
            label(q, p, len);
            perimeter += len;
        }
    }
    double last = 0;
    if (!pts.isEmpty()) {
        const QPoint q = View.MapToScreen(pts.last().X, pts.last().Y);
        const QPoint c = View.MapToScreen(Cursor.X, Cursor.Y);
        canvas.moveTo(q);
        canvas.lineTo(c);
        canvas.rectangle(c.x() - 90, c.y() - 90, c.x() + 90, c.y() + 90);
        last = std::hypot(Cursor.X - pts.last().X, Cursor.Y - pts.last().Y);
        label(q, c, last);
    }
    double S = 0;
    if (pts.size() > 2) {
        QVector<MapTypes::TMapPoint> ring = pts;
        ring.append(Cursor);
        long double sum = 0;
        for (int i = 0; i < ring.size(); ++i) {
            const auto& a = ring[i];
            const auto& b = ring[(i + 1) % ring.size()];
            sum += (long double)a.X * b.Y - (long double)b.X * a.Y;
        }
        S = double(std::abs(sum) / 2);
    }
    auto text = [](double v) { return MapDocument::TwoDecimals(v); };
    return QStringLiteral("L= ") + text(last) + QStringLiteral(" P= ") + text(last + perimeter) +
           QStringLiteral(" S= ") + text(S);
}

void MapDocument::drawLayers(Canvas& main, Canvas& labels, bool progress) {
    startCanvas(main);
    startCanvas(labels);
    const int W = roundInt(View.ViewWidth), H = roundInt(View.ViewHeight);
    main.pen.color = Qt::white;
    main.brush.color = Qt::white;
    main.rectangle(0, 0, W, -H);
    main.pen.color = Qt::black;
    const double D = Denominator();
    const int Dint = roundInt(D);
    const std::vector<int> order = LayerOrder();
    const int n = int(order.size());
    for (int pos = n - 1; pos >= 0; --pos) {
        if (progress && DrawProgress)
            DrawProgress(double(n - pos) / n, 0);
        const int index = order[size_t(pos)];
        if (index < 0 || index >= View.Project.Layers.size() || Closed.value(index))
            continue;
        MapTypes::TMapLayer& l = View.Project.Layers[index];
        if (!l.Visible || (l.ScaleView && !(l.ScaleMin <= D && D <= l.ScaleMax))) {
            // Nothing of it was drawn: nothing of it can be picked.
            for (MapTypes::TMapObject& o : l.Objects)
                o.Drawn = 0;
            continue;
        }
        if (l.MapType >= 2 && l.MapType <= 7)
            drawDatabaseLayer(index, main, labels, Dint);
        else if (l.MapType <= 1)
            drawFileLayer(index, main, labels, Dint);
    }
    if (MarkSelection)
        for (const TMapSelItem& s : Selection)
            MapBitmaps::Draw(main, View.MapToScreen((s.MinX + s.MaxX) / 2, (s.MinY + s.MaxY) / 2),
                             MapBitmaps::SelectionMark, View.UnitsPerPixelX);
}

void MapDocument::Redraw() {
    const int w = View.PixelWidth, h = View.PixelHeight;
    if (w <= 0 || h <= 0 || View.UnitsPerPixelX <= 0 || View.UnitsPerPixelY <= 0)
        return;
    const double dpi = 2540.0 / View.UnitsPerPixelY;
    const int W = roundInt(View.ViewWidth), H = roundInt(View.ViewHeight);
    m_main.reset();
    m_drawn = true;
    m_labels = std::make_shared<VectorPicture>(dpi);
    m_labels->setSize(W, H);
    QImage image(w, h, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing, true);
    p.setRenderHint(QPainter::TextAntialiasing, true);
    std::exception_ptr failed;
    {
        // The main drawing goes straight onto the image, each call as it is
        // made, as its picture played back would show it; the labels are
        // kept and laid over it at the end. The view's W x H units (0.01 mm,
        // y up) span the image.
        Canvas main(p, QTransform(double(w) / W, 0, 0, -double(h) / H, 0, 0), image.logicalDpiY(), dpi);
        Canvas labels(*m_labels);
        try {
            drawLayers(main, labels, true);
        } catch (...) {
            // What was drawn is shown, labels included, before the fault goes on.
            failed = std::current_exception();
        }
    }
    m_labels->play(p, QRectF(0, 0, w, h));
    p.end();
    m_image = image;
    if (failed)
        std::rethrow_exception(failed);
    View.ZoomHistory(0);
    if (Redrawn)
        Redrawn();
}

std::shared_ptr<VectorPicture> MapDocument::MainPicture() {
    if (!m_drawn || m_main)
        return m_main;
    const double dpi = 2540.0 / View.UnitsPerPixelY;
    const int W = roundInt(View.ViewWidth), H = roundInt(View.ViewHeight);
    auto main = std::make_shared<VectorPicture>(dpi);
    main->setSize(W, H);
    VectorPicture labels(dpi);
    {
        Canvas mc(*main), lc(labels);
        drawLayers(mc, lc, false);
    }
    m_main = main;
    return m_main;
}

namespace {
// The pass's measures for the map window's view.
void setUpPass(ShapeLayerPass& pass, MapDocument& doc, Canvas& labels, int D) {
    pass.LabelCanvas = &labels;
    pass.View = doc.ViewWindow();
    pass.Denominator = D;
    MapVlmView* view = &doc.View;
    pass.ToCanvas = [view](double E, double N) { return view->MapToScreen(E, N); };
    pass.PixelX = doc.View.UnitsPerPixelX;
    pass.PixelY = doc.View.UnitsPerPixelY;
    pass.HeightCounts = true;
    pass.ImageMarkHalf = 6;
    pass.LegendWidthFactor = doc.View.UnitsPerPixelX;
    pass.DrawShadow = [&doc](Canvas& c, const QPolygon& points) { doc.DrawPolygonShadow(c, points); };
    pass.DrawPointPicture = [view](Canvas& c, const QPoint& at, int picture) {
        MapBitmaps::Draw(c, at, picture, view->UnitsPerPixelX);
    };
}
} // namespace

void MapDocument::drawFileLayer(int index, Canvas& main, Canvas& labels, int D) {
    MapTypes::TMapLayer& l = View.Project.Layers[index];
    const ShapeFile::LayerFiles files = ShapeFile::LayerFileNames(l.FileName, LayerFolder);
    if (!files.AllExist())
        return;
    DbaseReader table(files.Dbf);
    QFile file;
    const std::unique_ptr<ShapeReader> reader = ShapeFile::OpenMapped(files.Shp, file);
    ShapeReader& shp = *reader;
    shp.Decode = Decode;
    ShapeLayerPass pass(main, View, l, index, shp);
    setUpPass(pass, *this, labels, D);
    pass.Table = &table;
    pass.BlockSize = BlockSize;
    const int penMode = l.PenMode;
    pass.DrawRaster = [this, &main, penMode](const QString& name, double MinE, double MinN, double MaxE,
                                             double MaxN, int width, int height) {
        if (DrawImageObject)
            DrawImageObject(main, name, penMode, width, height, MapTypes::TMapBox{MinE, MinN, MaxE, MaxN});
    };
    pass.Run();
}

void MapDocument::drawDatabaseLayer(int index, Canvas& main, Canvas& labels, int D) {
    MapTypes::TMapLayer& l = View.Project.Layers[index];
    if (m_cache.size() <= index)
        m_cache.resize(index + 1);
    // The records in the shapefile layout: a header boxed by the view, then
    // one record per row taken.
    const MapTypes::TMapBox win = ViewWindow();
    QByteArray shp(ShapeFile::HeaderSize, '\0');
    ShapeFile::PutBE32(shp, 0, ShapeFile::PlainFileCode);
    ShapeFile::PutBE32(shp, 24, 50);
    ShapeFile::PutLE32(shp, 28, 1000);
    ShapeFile::PutLE32(shp, 32, 5);
    ShapeFile::PutDouble(shp, 36, win.MinX);
    ShapeFile::PutDouble(shp, 44, win.MinY);
    ShapeFile::PutDouble(shp, 52, win.MaxX);
    ShapeFile::PutDouble(shp, 60, win.MaxY);
    m_cache[index] = shp;
    if (!Database || !Database->isOpen() || View.Scale == 0)
        return;
    const DatabaseLayer& t = kDatabaseLayers[l.MapType - 2];
    const SqlDialect& dialect = Database->dialect();
    const QString table = QLatin1String(t.Table);
    // The label: a column of the layer's table; for parcels and blocks
    // also a field of the parcel register, read by the rows' keys below.
    // The name is only ever used as a column the catalogue knows.
    QString labelColumn;
    bool parcelField = false;
    if (l.ViewNameObj && !l.ViewFieldName.trimmed().isEmpty()) {
        if (const auto c = dialect.column(Database->database(), table, l.ViewFieldName.trimmed()))
            labelColumn = c->name;
        else
            parcelField = l.MapType == 2 || l.MapType == 3;
    }
    // The rows of the layer (its condition less the trailing " And ").
    const QString condition = QLatin1String(t.Condition);
    const QString rowsOf =
        dialect.quoteIdentifier(table) +
        (condition.isEmpty() ? QString() : QStringLiteral(" Where ") + condition.chopped(5));
    QString sql = QStringLiteral("Select ID_Object, Polygon, ObjType, ObjXMin, ObjYMin, ObjXMax, ObjYMax, "
                                 "ObjParts, ObjPoints");
    if (t.Key)
        sql += QStringLiteral(", ") + QLatin1String(t.Key);
    if (!labelColumn.isEmpty())
        sql += QStringLiteral(", ") + dialect.quoteIdentifier(labelColumn);
    sql += QStringLiteral("\nFrom ") + dialect.quoteIdentifier(table) + QStringLiteral("\nWhere ") +
           condition +
           // The overlap written as bounds, so that the extent index serves it.
           QStringLiteral("ObjXMin <= ? And ObjXMax >= ? And\nObjYMin <= ? And ObjYMax >= ? And\n"
                          "    ((ObjXMax - ObjXMin) > ? Or (ObjYMax - ObjYMin) > ?) And\n") +
           // No row reaches further west than the widest row of the layer
           // as it is now, which bounds the index's range from the west too.
           QStringLiteral("    ObjXMin >= ?");
    // On SQLite the widest row is read apart, once per change of the file;
    // elsewhere the statement reads it.
    const std::optional<double> widest =
        Database->target().kind == DbKind::SQLite ? widestRow(*Database, rowsOf) : std::nullopt;
    if (!widest)
        sql += QStringLiteral(" - (") + widestRowSql(rowsOf) + QLatin1Char(')');
    // More than two pixels, in map metres.
    const double w = View.UnitsPerPixelX / View.Scale, h = View.UnitsPerPixelY / View.Scale;
    QSqlQuery q;
    try {
        q = SqlRun::exec(
            *Database, sql,
            {win.MaxX, win.MinX, win.MaxY, win.MinY, 2 * w, 2 * h, win.MinX - widest.value_or(0)},
            SqlText::Ready);
    } catch (const VlmError&) {
        // A query that cannot run leaves the layer as it was.
        return;
    }
    l.Objects.clear();
    QStringList texts;
    int32_t offset = 50;
    while (q.next()) {
        const QByteArray blob = q.value(1).toByteArray();
        const int type = q.value(2).toInt();
        const qint64 parts = q.value(7).toLongLong(), points = q.value(8).toLongLong();
        if (blob.isEmpty() || (type != 3 && type != 5) || parts < 1 || points < 1 ||
            blob.size() != parts * 4 + points * 16 || parts > std::numeric_limits<int32_t>::max() / 64)
            continue;
        const int32_t content = int32_t(44 + blob.size());
        MapTypes::TMapObject o;
        o.ID_Object = q.value(0).toInt();
        o.ShxOffset = offset;
        o.ContentLength = content;
        offset += content / 2 + 4;
        QByteArray rec(8 + 44, '\0');
        ShapeFile::PutBE32(rec, 0, int32_t(l.Objects.size() + 1));
        ShapeFile::PutBE32(rec, 4, content / 2);
        ShapeFile::PutLE32(rec, 8, type);
        ShapeFile::PutDouble(rec, 12, q.value(3).toDouble());
        ShapeFile::PutDouble(rec, 20, q.value(4).toDouble());
        ShapeFile::PutDouble(rec, 28, q.value(5).toDouble());
        ShapeFile::PutDouble(rec, 36, q.value(6).toDouble());
        ShapeFile::PutLE32(rec, 44, int32_t(parts));
        ShapeFile::PutLE32(rec, 48, int32_t(points));
        shp += rec;
        shp += blob;
        l.Objects.append(o);
        texts.append(labelColumn.isEmpty() ? QString() : labelText(q.value(t.Key ? 10 : 9)));
    }
    if (parcelField) {
        QVector<int> keys;
        keys.reserve(l.Objects.size());
        for (const MapTypes::TMapObject& o : l.Objects)
            keys.append(o.ID_Object);
        texts = parcelLabels(l.ViewFieldName.trimmed(), keys);
    }
    ShapeFile::PutBE32(shp, 24, int32_t(shp.size() / 2));
    m_cache[index] = shp;
    ShapeReader reader(shp, l.Name);
    ShapeLayerPass pass(main, View, l, index, reader);
    setUpPass(pass, *this, labels, D);
    if (!labelColumn.isEmpty() || parcelField)
        pass.LabelText = [&texts](int k) { return texts.value(k); };
    pass.Run();
    // The selection follows the objects by their keys.
    for (TMapSelItem& s : Selection) {
        if (s.Layer != index)
            continue;
        for (int k = 0; k < l.Objects.size(); ++k)
            if (l.Objects[k].ID_Object == s.ID_Object && s.ID_Object != 0) {
                s.Object = k;
                break;
            }
    }
}

QStringList MapDocument::parcelLabels(const QString& Field, const QVector<int>& Keys) const {
    QStringList texts(Keys.size());
    if (!Database || !Database->isOpen() || Keys.isEmpty())
        return texts;
    const SqlDialect& dialect = Database->dialect();
    const std::optional<CatalogColumn> column =
        dialect.column(Database->database(), QStringLiteral("Object"), Field);
    if (!column)
        return texts;
    QHash<int, QString> byKey;
    // In runs of bound keys, each run one statement.
    constexpr int kRun = 200;
    for (qsizetype from = 0; from < Keys.size(); from += kRun) {
        const qsizetype n = std::min<qsizetype>(kRun, Keys.size() - from);
        QVariantList binds;
        for (qsizetype i = 0; i < n; ++i)
            binds << Keys[from + i];
        QStringList marks(n, QStringLiteral("?"));
        const QString sql = QStringLiteral("Select ID_Object, ") + dialect.quoteIdentifier(column->name) +
                            QStringLiteral(" From ") + dialect.quoteIdentifier(QStringLiteral("Object")) +
                            QStringLiteral(" Where ID_Object In (") + marks.join(QLatin1Char(',')) +
                            QLatin1Char(')');
        try {
            QSqlQuery q = SqlRun::exec(*Database, sql, binds, SqlText::Ready);
            while (q.next())
                byKey.insert(q.value(0).toInt(), labelText(q.value(1)));
        } catch (const VlmError&) {
            return texts; // no labels rather than no map
        }
    }
    for (qsizetype i = 0; i < Keys.size(); ++i)
        texts[i] = byKey.value(Keys[i]);
    return texts;
}

QByteArray MapDocument::DatabaseRecords(int Layer) const {
    return m_cache.value(Layer);
}
