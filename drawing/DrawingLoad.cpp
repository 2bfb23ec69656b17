// Loading the drawing model from the parcel's tables, the calculation table
// and the current geodetic project. One statement per table.
#include "common/VlmFunctionsText.h"
#include "drawing/DrawingDocument.h"
#include "drawing/DrawingSql.h"

#include <QHash>

#include <algorithm>

using namespace VlmTypes;

namespace {
struct PointRow {
    int ID = 0;
    double SortNumber = 0;
    double Number = 0;
    QString Name;
    double X = 0, Y = 0, Z = 0;
    // Filled for annotation points alone; the other queries do not select these columns, and the
    // values stay 0.
    int Xpt = 0, Ypt = 0;
};

QString numberText(double v) {
    return VlmFunctions::FloatToStrLocale(v);
}

// Points of every owner row of the parcel, by owner key, in SortNumber order.
QHash<int, QVector<PointRow>> readPoints(DrawingSql& sql, const QString& text, int idObject, bool picture) {
    // One query serves all owners, and the rows are sorted into lists by the owner key. The
    // columns are read by position, so each query must select owner key, point key, SortNumber,
    // Number, Name, X, Y, Z and, when picture is set, Xpt and Ypt.
    QHash<int, QVector<PointRow>> r;
    auto& q = sql.run(text, {idObject});
    while (q.next()) {
        PointRow p;
        p.ID = q.value(1).toInt();
        p.SortNumber = q.number(2);
        p.Number = q.number(3);
        p.Name = q.value(4).toString();
        p.X = q.number(5);
        p.Y = q.number(6);
        p.Z = q.number(7);
        if (picture) {
            p.Xpt = q.value(8).toInt();
            p.Ypt = q.value(9).toInt();
        }
        // The list is created at an owner's first point. An owner without points is missing from
        // the result, and the callers' value() then gives an empty list.
        r[q.value(0).toInt()].append(p);
    }
    return r;
}

TArrPoly newObject(const QString& name, int key, int layerKind, int objectKind, int pointStyle = 0) {
    TArrPoly o;
    o.Name = name.left(255);
    o.ID = key;
    // The kinds and the style are narrowed to a byte, so they must lie within 0 to 255.
    o.LayerKind = uint8_t(layerKind);
    o.ObjectKind = uint8_t(objectKind);
    o.PointStyle = uint8_t(pointStyle);
    return o;
}
} // namespace

void DrawingDocument::LoadModel(bool Reload) {
    const CurrentRows rows = current();
    DrawingSql sql(connection());
    {
        auto& q = sql.run(QStringLiteral("SELECT {Ox}, {Oy} FROM {Polygon} WHERE {ID_Object} = ? "
                                         "ORDER BY {ID_Layer}, {Number}, {ID_Polygon}"),
                          {rows.ID_Object});
        const bool any = q.next();
        // Ox is the north offset and Oy the east one. They come from the first contour in layer
        // and number order, or are 0 when the parcel has none.
        OffsetN = any ? q.number(0) : 0;
        OffsetE = any ? q.number(1) : 0;
    }
    {
        auto& q =
            sql.run(QStringLiteral("SELECT {Rotate} FROM {Object} WHERE {ID_Object} = ?"), {rows.ID_Object});
        Rotate = q.next() ? q.number(0) : 0;
    }
    for (TArrPoly& o : Model.Items)
        o.Points.clear();
    Model.Items.clear();

    // Reload decides about the parcel's rings alone; the layers below are read on each call, as
    // the model was emptied above.
    if (Reload)
        loadParcelRings(rows);
    loadContours(LayerSoil, rows);
    loadContours(LayerPlan, rows);
    loadCalcTable();
    loadNotes(rows);
    loadContours(LayerServitude, rows);
    loadContours(LayerRestriction, rows);
    loadTraverse(rows);
    // Comes last because it counts the loaded objects and takes their extents.
    modelExtent();
}

void DrawingDocument::loadParcelRings(const CurrentRows& rows) {
    DrawingSql sql(connection());
    struct Contour {
        int ID = 0;
        double Ox = 0, Oy = 0;
    };
    QVector<Contour> contours;
    {
        auto& q =
            sql.run(QStringLiteral("SELECT {ID_Polygon}, {Ox}, {Oy} FROM {Polygon} WHERE {ID_Object} = ? "
                                   "ORDER BY {ID_Layer}, {Number}, {ID_Polygon}"),
                    {rows.ID_Object});
        while (q.next())
            contours.append({q.value(0).toInt(), q.number(1), q.number(2)});
    }
    const QHash<int, QVector<PointRow>> points = readPoints(
        sql,
        QStringLiteral(
            "SELECT P.{ID_Polygon}, P.{ID_Point}, P.{SortNumber}, P.{Number}, P.{Name}, P.{X}, P.{Y}, "
            "P.{Z} FROM {Point} P, {Polygon} L WHERE L.{ID_Object} = ? AND P.{ID_Polygon} = "
            "L.{ID_Polygon} ORDER BY P.{ID_Polygon}, P.{SortNumber}, P.{ID_Point}"),
        rows.ID_Object, false);
    // Rings only when the parcel has several contours or its current one has points.
    if (contours.size() <= 1 && points.value(rows.ID_Polygon).isEmpty())
        return;
    QString address;
    {
        auto& q =
            sql.run(QStringLiteral("SELECT {Address} FROM {Object} WHERE {ID_Object} = ?"), {rows.ID_Object});
        if (q.next())
            address = q.value(0).toString();
    }
    for (const Contour& c : contours) {
        // The offsets are switched to the contour before its vertices are appended. After the loop
        // they hold the last contour's values, no longer those LoadModel read from the first.
        OffsetN = c.Ox;
        OffsetE = c.Oy;
        const QVector<PointRow> pts = points.value(c.ID);
        int obj = -1;
        // A contour's points may form several rings, each becoming an object of its own. Points
        // numbered 1, 2, 3, 1, 4, 5, 6, 4, with the repeats at the same coordinates, give two
        // objects of four vertices.
        bool startNew = true;
        for (const PointRow& p : pts) {
            if (startNew) {
                TArrPoly o = newObject(address, rows.ID_Object, LayerParcel, ObjectPolygon);
                o.ID_Polygon = c.ID;
                o.Oy = c.Oy;
                o.Ox = c.Ox;
                Model.Items.append(o);
                obj = int(Model.Items.size()) - 1;
                startNew = false;
            }
            // East is passed before north, hence p.Y ahead of p.X; the other loaders keep the same
            // order.
            AppendVertex(obj, p.ID, p.SortNumber, p.Number, p.Name, p.Y, p.X, p.Z);
            const TArrPoint& f = Model.Items[obj].Points.first();
            // The ring closes when a later point repeats the first one's number and coordinates.
            // The keys must differ, because the first vertex would otherwise match itself and
            // close the ring at once.
            if (p.ID != f.ID && p.Number == f.Number && p.Y == f.Y && p.X == f.X) {
                RecalcObject(obj);
                startNew = true;
            }
        }
        // Completes a last ring that was not closed by a repeated point. For a contour without
        // points obj is still -1.
        if (obj >= 0)
            RecalcObject(obj);
    }
}

void DrawingDocument::loadContours(int layerKind, const CurrentRows& rows) {
    struct Tables {
        int kind;
        const char* record;
        const char* key;
        const char* name;
        const char* order;
        const char* points;
        const char* pointKey;
    };
    // The four layers differ in table and column names alone, so one pair of queries serves them
    // all. Servitudes and restrictions take their name from Note and are ordered by DateFirst.
    static const Tables all[] = {
        {LayerSoil, "Ground", "ID_Ground", "Name", "Name", "GroundPoint", "ID_Point"},
        {LayerPlan, "Land", "ID_Land", "Name", "Name", "LandPoint", "ID_Point"},
        {LayerServitude, "Servitut", "ID_Servitut", "Note", "DateFirst", "ServPoint", "ID_ServPoint"},
        {LayerRestriction, "Limination", "ID_Limination", "Note", "DateFirst", "LimPoint", "ID_LimPoint"},
    };
    // Stays null for a kind that is not in the table, and names() reads through it, so layerKind
    // must be one of the four above.
    const Tables* t = nullptr;
    for (const Tables& x : all)
        if (x.kind == layerKind)
            t = &x;
    auto names = [t](const char* text) {
        QString s = QString::fromLatin1(text);
        // For the soil layer "{@record}" becomes "{Ground}". The '@' belongs to each placeholder,
        // so replacing "@key" does not touch "@pointKey".
        s.replace(QLatin1String("@record"), QLatin1String(t->record));
        s.replace(QLatin1String("@key"), QLatin1String(t->key));
        s.replace(QLatin1String("@name"), QLatin1String(t->name));
        s.replace(QLatin1String("@order"), QLatin1String(t->order));
        s.replace(QLatin1String("@points"), QLatin1String(t->points));
        s.replace(QLatin1String("@pointKey"), QLatin1String(t->pointKey));
        return s;
    };
    DrawingSql sql(connection());
    struct Owner {
        int ID;
        QString Name;
    };
    QVector<Owner> owners;
    {
        auto& q = sql.run(
            names("SELECT {@key}, {@name} FROM {@record} WHERE {ID_Object} = ? ORDER BY {@order}, {@key}"),
            {rows.ID_Object});
        while (q.next())
            owners.append({q.value(0).toInt(), q.value(1).toString()});
    }
    // Without owners the join below could return no points, so the second query is saved.
    if (owners.isEmpty())
        return;
    const QHash<int, QVector<PointRow>> points = readPoints(
        sql,
        names("SELECT P.{@key}, P.{@pointKey}, P.{SortNumber}, P.{Number}, P.{Name}, P.{X}, P.{Y}, P.{Z} "
              "FROM {@points} P, {@record} R WHERE R.{ID_Object} = ? AND P.{@key} = R.{@key} "
              "ORDER BY P.{@key}, P.{SortNumber}, P.{@pointKey}"),
        rows.ID_Object, false);
    for (const Owner& owner : owners) {
        // An owner without points still gets an object with its name and key; modelExtent leaves
        // such objects out of the extent.
        Model.Items.append(newObject(owner.Name, owner.ID, layerKind, ObjectPolygon));
        const int obj = int(Model.Items.size()) - 1;
        // The vertex is labelled with its number as text; the Name column is read by the shared
        // reader but not used for contours.
        for (const PointRow& p : points.value(owner.ID))
            AppendVertex(obj, p.ID, p.SortNumber, p.Number, numberText(p.Number), p.Y, p.X, p.Z);
        RecalcObject(obj);
    }
}

void DrawingDocument::loadCalcTable() {
    const auto& grid = Host.StringGrid1;
    const int rowCount = int(grid.size());
    // Data begins at grid row 2, so a grid of two rows or fewer holds nothing to load.
    if (rowCount <= 2)
        return;
    int obj = -1;
    bool inRun = false;
    int empties = 0;
    // Five empty rows in succession end the reading; a filled row starts the count again.
    for (int r = 2; r < rowCount && empties < 5; ++r) {
        const auto& row = grid[size_t(r)];
        // Column 6, the north coordinate, decides whether a row counts. An empty one ends the
        // current polygon: rows 2 to 4 filled, 5 empty and 6 to 8 filled give two polygons.
        if (row[6].isEmpty()) {
            inRun = false;
            ++empties;
            continue;
        }
        empties = 0;
        if (!inRun) {
            // The previous polygon is complete at this point and is recalculated before the next
            // one begins; the last one is handled after the loop.
            if (obj >= 0)
                RecalcObject(obj);
            Model.Items.append(newObject(QString(), 0, LayerCalcTable, ObjectPolygon));
            obj = int(Model.Items.size()) - 1;
            inRun = true;
        }
        // The grid row serves as key, sort number and number, while the label counts from 1: row 2
        // is labelled "1". Cells that cannot be read as numbers count as 0.
        AppendVertex(obj, r, r, r, QString::number(r - 1), double(VlmFunctions::StrToFloatLenient(row[7], 0)),
                     double(VlmFunctions::StrToFloatLenient(row[6], 0)),
                     double(VlmFunctions::StrToFloatLenient(row[8], 0)));
    }
    if (obj >= 0)
        RecalcObject(obj);
}

void DrawingDocument::loadNotes(const CurrentRows& rows) {
    DrawingSql sql(connection());
    struct NoteRow {
        int ID;
        QString Note;
        int Layer, Type, PointStyle;
        double Area, Perimetr, X, Y, Rotate;
    };
    QVector<NoteRow> notes;
    // Cleared before the early return, so that turns of the pictures loaded before do not remain
    // when the parcel has no annotations.
    PictureTurns.clear();
    {
        auto& q =
            sql.run(QStringLiteral("SELECT {ID_Note}, {Note}, {ID_Layer}, {ID_Type}, {PointStyle}, {Area}, "
                                   "{Perimetr}, {X}, {Y}, {Rotate} FROM {Note} WHERE {ID_Object} = ? "
                                   "ORDER BY {SortNumber}, {ID_Note}"),
                    {rows.ID_Object});
        while (q.next())
            notes.append({q.value(0).toInt(), q.value(1).toString(), q.value(2).toInt(), q.value(3).toInt(),
                          q.value(4).toInt(), q.number(5), q.number(6), q.number(7), q.number(8),
                          q.number(9)});
    }
    if (notes.isEmpty())
        return;
    const QHash<int, QVector<PointRow>> points = readPoints(
        sql,
        QStringLiteral(
            "SELECT P.{ID_Note}, P.{ID_NotePoint}, P.{SortNumber}, P.{Number}, P.{Name}, P.{X}, P.{Y}, "
            "P.{Z}, P.{Xpt}, P.{Ypt} FROM {NotePoint} P, {Note} N WHERE N.{ID_Object} = ? AND "
            "P.{ID_Note} = N.{ID_Note} ORDER BY P.{ID_Note}, P.{SortNumber}, P.{ID_NotePoint}"),
        rows.ID_Object, true);
    for (const NoteRow& n : notes) {
        // Layer codes without a case of their own, 1 among them, put the annotation into the
        // parcel layer.
        const int layer = n.Layer == 0   ? LayerNotes
                          : n.Layer == 2 ? LayerSituation
                          : n.Layer == 3 ? LayerDrawing
                          : n.Layer == 4 ? LayerCatalogue
                                         : LayerParcel;
        // A type outside 0 to 7 is shown as text; likewise a point style outside 1 to 7 becomes 0.
        const int kind = n.Type >= 0 && n.Type <= 7 ? n.Type : ObjectText;
        TArrPoly o =
            newObject(n.Note, n.ID, layer, kind, n.PointStyle >= 1 && n.PointStyle <= 7 ? n.PointStyle : 0);
        o.Area = n.Area;
        o.Perimeter = n.Perimetr;
        Model.Items.append(o);
        const int obj = int(Model.Items.size()) - 1;
        const QVector<PointRow> pts = points.value(n.ID);
        if (n.Type == ObjectPicture) {
            PictureTurns.insert(n.ID, n.Rotate);
            // The picture functions take the index in Model.Items, so the object must already be
            // appended; its turn is also recorded beforehand.
            Host.Notes->LoadPicture(obj);
            if (pts.isEmpty())
                Host.Notes->PlacePictureDefault(obj);
        }
        // A text's own X and Y become its first vertex, under the annotation's key, ahead of the
        // vertices from its point rows.
        if (n.Type == ObjectText)
            AppendVertex(obj, n.ID, 0, 0, n.Note, n.Y, n.X, 0);
        for (const PointRow& p : pts) {
            if (n.Type == ObjectText || n.Type == ObjectPicture)
                AppendPictureVertex(obj, p.ID, p.SortNumber, p.Number, p.Name, p.Y, p.X, p.Xpt, p.Ypt);
            else
                AppendVertex(obj, p.ID, p.SortNumber, p.Number, p.Name, p.Y, p.X, p.Z);
        }
        // Follows the vertices, as a picture is fitted to them; FitPicture takes the place of
        // RecalcObject here.
        if (n.Type == ObjectPicture) {
            Host.Notes->FitPicture(obj);
        } else {
            RecalcObject(obj);
        }
    }
}

void DrawingDocument::loadTraverse(const CurrentRows& rows) {
    // The traverse is read only while its layer is shown, so switching the layer on needs a reload
    // and not just a redraw.
    if (!rows.ID_Geodetic || !Host.LayerShown(EditorHost::RowTraverse))
        return;
    DrawingSql sql(connection());
    struct Source {
        const char* name;
        int style;
        const char* text;
    };
    // The three queries return the same columns in the same order and take the geodetic project's
    // key as their one parameter, so a single loop reads them all.
    static const Source sources[] = {
        {"Исходные пункты", 0,
         "SELECT {ID_Geostation}, {SortNumber}, {NPoint}, {X}, {Y}, {Z} FROM {Geostation} "
         "WHERE {ID_Geodetic} = ? ORDER BY {SortNumber}, {ID_Geostation}"},
        {"Теодолитный ход", 1,
         "SELECT {ID_Geoproject}, {SortNumber}, {NPoint}, {X}, {Y}, {Z} FROM {Geoproject} "
         "WHERE {ID_Geodetic} = ? ORDER BY {Move}, {SortNumber}, {ID_Geoproject}"},
        // A picket keeps its project's key in ID_Geoproject.
        {"Пикеты", 6,
         "SELECT {ID_Geopoint}, {SortNumber}, {NChildPoint}, {X}, {Y}, {Z} FROM {Geopoint} "
         "WHERE {ID_Geoproject} = ? ORDER BY {Move}, {SortNumber}, {ID_Geopoint}"},
    };
    for (const Source& s : sources) {
        // Appended before its query runs, so each of the three sources has its object even when it
        // yields no points.
        Model.Items.append(
            newObject(QString::fromUtf8(s.name), rows.ID_Geodetic, LayerTraverse, ObjectPoints, s.style));
        const int obj = int(Model.Items.size()) - 1;
        auto& q = sql.run(QString::fromUtf8(s.text), {rows.ID_Geodetic});
        int recNo = 0;
        while (q.next()) {
            // Counts skipped records too, so the number stays the record's position: if the second
            // of three lies at 0, 0, the vertices are numbered 1 and 3.
            ++recNo;
            const double x = q.number(3), y = q.number(4);
            // A record with both coordinates 0 is taken as not yet having a position; drawn, it
            // would stretch the extent to the origin.
            if (x == 0 && y == 0)
                continue;
            AppendVertex(obj, q.value(0).toInt(), q.number(1), recNo, q.value(2).toString(), y, x,
                         q.number(5));
        }
        RecalcObject(obj);
    }
}

void DrawingDocument::modelExtent() {
    // The extent over the shape records (all parcels) and the objects with
    // points; one that is still empty stays at 0.
    double minE = 0, minN = 0, maxE = 0, maxN = 0;
    bool set = false;
    auto widen = [&](double e1, double n1, double e2, double n2) {
        // The first box is taken as it is. Compared with the initial zeros, a parcel at east 5000
        // would get an extent reaching down to 0.
        if (!set) {
            minE = e1, minN = n1, maxE = e2, maxN = n2;
            set = true;
            return;
        }
        minE = std::min(minE, e1);
        minN = std::min(minN, n1);
        maxE = std::max(maxE, e2);
        maxN = std::max(maxN, n2);
    };
    // The shape records of all parcels count only while one of these two switches is on; otherwise
    // the extent covers the loaded objects.
    if (Host.NViewAll || Host.CheckBox7) {
        DrawingSql sql(connection());
        auto& q = sql.run(QStringLiteral(
            "SELECT MIN({ObjXmin}), MIN({ObjYmin}), MAX({ObjXmax}), MAX({ObjYmax}) FROM {ObjShp}"));
        // No shape record gives Null.
        if (q.next() && !q.value(0).isNull())
            widen(q.number(0), q.number(1), q.number(2), q.number(3));
    }
    // Taken here, at the end of loading, so objects appended to the model later are not included.
    OwnObjectCount = int(Model.Items.size());
    for (const TArrPoly& o : Model.Items)
        if (!o.Points.isEmpty())
            widen(o.Min[0], o.Min[1], o.Max[0], o.Max[1]);
    // In these corners east is at [0] and north at [1], the reverse of the corners in
    // DrawingInteraction's PickedPoints.
    Model.Min = TCorner{minE, minN, 0, 0, 0};
    Model.Max = TCorner{maxE, maxN, 0, 0, 0};
    // The middle of the extent: from east 100 to 300 it is 300 - 200 / 2 = 200. When nothing has
    // widened the extent, all three corners are 0.
    Model.Center = TCorner{maxE - (maxE - minE) / 2, maxN - (maxN - minN) / 2, 0, 0, 0};
}
