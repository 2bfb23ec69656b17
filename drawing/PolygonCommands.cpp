// Merge, subtraction, buffers, intersection points, direction and points on
// a line over the selected objects, and the calculation-table rows they write.
#include "drawing/PolygonCommands.h"

#include "common/VlmFunctionsText.h"
#include "drawing/DrawingEditRows.h"
#include "geometry/GeometryDb.h"
#include "platform/VlmError.h"
#include "platform/dialogs/Prompt.h"
#include "platform/sql/DbConnection.h"
#include "platform/sql/SqlDialect.h"
#include "platform/sql/Transaction.h"
#include "shell/ShellLinks.h"

#include <QSqlRecord>

#include <cmath>

using namespace VlmTypes;
using namespace PolygonOperations;

namespace {
// Shared by the buffer and points-on-a-line commands, which stop with this notice before asking
// for any number.
QString noSelection() {
    return QStringLiteral("Нет выбранных объектов !");
}

void notice(const QString& text) {
    Prompt::message(MsgType::Confirmation, text, MbOk);
}

// Height counts too: one non-finite coordinate rules out the whole point, so it reaches neither a
// table row nor the note's points.
bool finite(const OpPoint& p) {
    return std::isfinite(p.X) && std::isfinite(p.Y) && std::isfinite(p.H);
}
} // namespace

PolygonCommands::PolygonCommands(DrawingDocument& doc) : Doc(doc) {}

// Nothing is cached here: each call builds the settings anew, so callers that need one value for a
// whole run take a copy first.
Precision::PrecisionSettings PolygonCommands::precision() const {
    return Geometry::Db::RecalcSettingsFromSettings().Precision;
}

// A prompt set on this object replaces the shell's. False means the user did not confirm; callers
// then return before writing any row, though the tool button has already changed.
bool PolygonCommands::ask(const QString& caption, QString& text) {
    if (AskLine)
        return AskLine(caption, text);
    return ShellLinks::services().AskLine(caption, text);
}

void PolygonCommands::n69() {
    Doc.Host.Table->RedrawTableOverlay();
}

void PolygonCommands::choose(const char* item) {
    if (SetPickItem)
        SetPickItem(QString::fromLatin1(item));
}

// Indexes outside the model are dropped, and a repeated object keeps its first position. The order
// carries meaning: subtraction cuts the first object's first ring, and the polygon buffer tests
// the first object's vertices.
std::vector<int> PolygonCommands::selectedObjects() const {
    std::vector<int> out;
    for (const TSelObjectItem& item : Doc.Selection.Items) {
        const int i = item.ObjectIndex;
        if (i < 0 || i >= Doc.Model.Items.size())
            continue;
        if (std::find(out.begin(), out.end(), i) == out.end())
            out.push_back(i);
    }
    return out;
}

// There is no range check here, so the index has to come from selectedObjects(), which lets only
// valid ones through.
PointList PolygonCommands::vertices(int object) const {
    PointList out;
    for (const TArrPoint& v : Doc.Model.Items[object].Points)
        out.push_back({v.X, v.Y, v.H});
    return out;
}

// ---- calculation table ----

void PolygonCommands::ClearCalcTable() {
    // Column 0 keeps its text because clearing starts at column 1, and the number of rows does not
    // change.
    for (auto& row : Doc.Host.StringGrid1)
        for (int col = 1; col < EditorHost::GridColumns; ++col)
            row[size_t(col)].clear();
}

// Point rows begin at 2. If the last filled row is 5 the result is 7, so row 6 stays blank and
// separates the new block from the old one.
int PolygonCommands::RowAfterTable() const {
    const int last = Doc.LastCalcRow();
    return last < 2 ? 2 : last + 2;
}

// False means only that the row lies outside the point rows. A point with a non-finite X or Y also
// returns true but leaves its row untouched, so a caller counting rows upwards gets a gap there.
bool PolygonCommands::WriteCalcRow(int row, double X, double Y, double H, const QString& text) {
    auto& grid = Doc.Host.StringGrid1;
    if (row < 2 || row >= int(grid.size()))
        return false;
    if (!std::isfinite(X) || !std::isfinite(Y))
        return true; // nothing not finite reaches a cell
    const Precision::PrecisionSettings p = precision();
    auto& r = grid[size_t(row)];
    r[6] = DrawingEditRows::cellText(X, p);
    r[7] = DrawingEditRows::cellText(Y, p);
    // A bad height alone does not lose the point; it is written as 0.
    r[8] = DrawingEditRows::cellText(std::isfinite(H) ? H : 0, p);
    // Null and empty differ: the default null string leaves column 12 alone, while an empty label
    // overwrites it.
    if (!text.isNull())
        r[12] = text;
    return true;
}

// ---- merge and subtraction ----

void PolygonCommands::writeRings(const std::vector<TCalcPoly>& rings) {
    // The rings come from the model, not from the table, so clearing first loses no input and the
    // outlines start again at row 2.
    ClearCalcTable();
    int row = 2;
    for (const TCalcPoly& ring : rings) {
        // A consumed ring has no outline of its own left to write. Skipping it before the row
        // advances also avoids an extra blank row.
        if (Consumed(ring))
            continue;
        for (const TCalcPolyPoint& p : ring.Points)
            WriteCalcRow(row++, p.X, p.Y, p.H, p.Label);
        ++row;
    }
}

void PolygonCommands::MergeSelected() {
    std::vector<TCalcPoly> rings;
    for (int i : selectedObjects())
        AppendRings(rings, Doc.Model.Items[i]);
    MergeRings(rings, precision());
    writeRings(rings);
}

// Only the first ring of the first selected object is cut; the others are matched against it.
// Rings that stay unconsumed are written out as well.
void PolygonCommands::SubtractSelected() {
    std::vector<TCalcPoly> rings;
    for (int i : selectedObjects())
        AppendRings(rings, Doc.Model.Items[i]);
    SubtractRings(rings, precision());
    writeRings(rings);
}

void PolygonCommands::nSplitClick() {
    MergeSelected();
    n69();
}

void PolygonCommands::nSubtractClick() {
    SubtractSelected();
    n69();
}

// ---- buffers, intersections, direction, points on a line ----

void PolygonCommands::NPickDirectionClick() {
    // Set before the selection is checked, so the button takes this command even when it then
    // stops with a notice.
    choose("NPickDirection");
    if (selectedObjects().empty()) {
        notice(QStringLiteral(
            "Изменение направления объектов не можнт быть выполнено !\nНет выбранных объектов."));
        return;
    }
    Doc.ReverseSelected();
}

void PolygonCommands::widthBuffer(const char* item, bool polygon) {
    choose(item);
    const std::vector<int> objects = selectedObjects();
    if (objects.empty()) {
        notice(noSelection());
        return;
    }
    // A closed triangle is stored as four vertices, the first repeated at the end, so a shorter
    // list cannot be a closed polygon.
    if (polygon && Doc.Model.Items[objects.front()].Points.size() < 4) {
        notice(QStringLiteral("Выбранный объект не должен быть линейным объектом !"));
        return;
    }
    QString text;
    if (!ask(QStringLiteral("Ширина"), text))
        return;
    // The sign is not checked: a negative width puts the offset points on the opposite side of the
    // walk.
    const double W = double(VlmFunctions::StrToFloatLenient(text, 1));
    int row = RowAfterTable();
    for (int i : objects) {
        for (const OpPoint& p : polygon ? PolygonBuffer(vertices(i), W) : LineBuffer(vertices(i), W))
            WriteCalcRow(row++, p.X, p.Y, p.H);
        ++row;
    }
    Doc.RecalcParcelMeasures();
}

void PolygonCommands::NPickBufferForLineClick() {
    widthBuffer("NPickBufferForLine", false);
}

void PolygonCommands::NPickBufferForPolyClick() {
    widthBuffer("NPickBufferForPoly", true);
}

void PolygonCommands::NPickBufferForPointClick() {
    choose("NPickBufferForPoint");
    const std::vector<int> objects = selectedObjects();
    if (objects.empty()) {
        notice(noSelection());
        return;
    }
    QString radius, count;
    // Cancelling the radius skips the second prompt, because the condition is already decided.
    if (!ask(QStringLiteral("Радиус, м"), radius) || !ask(QStringLiteral("Точек, шт"), count))
        return;
    const double R = double(VlmFunctions::StrToFloatLenient(radius, 1));
    const int N = VlmFunctions::StrToIntLenient(count);
    // Written as !(R > 0) so that NaN is refused too. N must be at least 1 because the circle's
    // step is 360 / N.
    if (!(R > 0) || N < 1 || !std::isfinite(R)) {
        notice(QStringLiteral("Неверно введены параметры !\nРадиус %1 м, количество точек %2 шт.")
                   .arg(VlmFunctions::FloatToStrLocale(R))
                   .arg(N));
        return;
    }
    int row = Doc.LastCalcRow() + 2;
    for (int i : objects)
        for (const PointList& circle : PointBuffers(vertices(i), R, N)) {
            // A circle repeats its first point at the end, so N = 4 fills five rows before the
            // blank one.
            for (const OpPoint& p : circle)
                WriteCalcRow(row++, p.X, p.Y, p.H);
            ++row;
        }
    Doc.RecalcParcelMeasures();
}

void PolygonCommands::NPickIntersectClick() {
    choose("NPickIntersect");
    const std::vector<int> objects = selectedObjects();
    if (objects.size() < 2) {
        notice(QStringLiteral("Рассчёт точек пересечения объектов не может быть выполнено !\nДля выполнения "
                              "операции необходимо выбрать не мение двух объектов."));
        return;
    }
    std::vector<PointList> lines;
    for (int i : objects)
        lines.push_back(vertices(i));
    int row = RowAfterTable();
    for (const OpPoint& p : IntersectionPoints(lines, precision())) {
        WriteCalcRow(row, p.X, p.Y, p.H);
        // Each crossing stands alone, with a blank row after it: from an empty table they land in
        // rows 2, 4, 6.
        row += 2;
    }
    Doc.RecalcParcelMeasures();
}

void PolygonCommands::nPointsOnLineClick() {
    choose("nPointsOnLine");
    const std::vector<int> objects = selectedObjects();
    if (objects.empty()) {
        notice(noSelection());
        return;
    }
    QString text;
    if (!ask(QStringLiteral("Расстояние, м"), text))
        return;
    const double S = double(VlmFunctions::StrToFloatLenient(text, 1));
    if (!(S > 0) || !std::isfinite(S)) {
        notice(QStringLiteral("Неверно введены параметры !\nРасстояние %1 м. должно быть больше 0 !")
                   .arg(VlmFunctions::FloatToStrLocale(S)));
        return;
    }
    PointList points;
    for (int i : objects) {
        const TArrPoly& o = Doc.Model.Items[i];
        // Runs parallel to the vertices: entry k is the length of the side ending at vertex k.
        // PointsOnLine starts at entry 1, so entry 0 is only a filler that keeps the indexes
        // aligned.
        std::vector<double> lengths;
        for (int k = 0; k < o.Points.size(); ++k) {
            const TArrPoint& v = o.Points[k];
            double L = v.LenLine;
            // A vertex the model has not measured takes its side's length.
            if (L == 0 && k > 0)
                L = std::hypot(v.X - o.Points[k - 1].X, v.Y - o.Points[k - 1].Y);
            lengths.push_back(L);
        }
        for (const OpPoint& p : PointsOnLine(vertices(i), lengths, S))
            if (finite(p))
                points.push_back(p);
    }
    const int kind = Doc.GetActiveLayerKind();
    // Points become an annotation only when the active layer is editable and its kind lies in this
    // range, which relies on the numeric order of the layer kinds. Otherwise they go to the
    // calculation table.
    const bool annotation = Doc.Host.LVLayer.EditImage == EditorHost::ImageEditable && kind >= LayerNotes &&
                            kind <= LayerCatalogue;
    if (!annotation) {
        int row = RowAfterTable();
        for (const OpPoint& p : points)
            WriteCalcRow(row++, p.X, p.Y, p.H);
        Doc.LoadModel(true);
        n69();
        return;
    }
    const Precision::PrecisionSettings prec = precision();
    auto rounded = [&prec](double v) {
        return Precision::RoundByPrecision(v, Precision::Coordinates, 0, prec);
    };
    DbConnection& c = Doc.Db();
    const int idObject = Doc.Rows().ID_Object;
    {
        // The inner block closes the transaction before the reload below. The note and its points
        // share it, and the commit comes last, so a throw on the way skips it for both.
        DrawingSql sql(c);
        Transaction transaction(c);
        // The parcel's note defaults: the values of its latest note, else Arial Cyr 8.
        QStringList columns;
        QVariantList values;
        {
            auto& q =
                sql.run(QStringLiteral("SELECT * FROM {Note} WHERE {ID_Object} = ? ORDER BY {ID_Note} DESC"),
                        {idObject});
            if (q.next()) {
                const QSqlRecord r = q.query().record();
                for (int f = 0; f < r.count(); ++f) {
                    const QString name = r.fieldName(f);
                    // The key of the copied note is left out, so the new row does not repeat it.
                    if (name.compare(QStringLiteral("ID_Note"), Qt::CaseInsensitive) == 0)
                        continue;
                    columns.append(name);
                    values.append(q.value(f));
                }
            }
        }
        // Replaces a copied value or adds the column, so no column is named twice in the insert.
        // Case is ignored because the names come from the database's own record.
        auto set = [&columns, &values](const QString& column, const QVariant& value) {
            for (int f = 0; f < columns.size(); ++f)
                if (columns[f].compare(column, Qt::CaseInsensitive) == 0) {
                    values[f] = value;
                    return;
                }
            columns.append(column);
            values.append(value);
        };
        auto get = [&columns, &values](const QString& column) {
            for (int f = 0; f < columns.size(); ++f)
                if (columns[f].compare(column, Qt::CaseInsensitive) == 0)
                    return values[f];
            return QVariant();
        };
        set(QStringLiteral("ID_Object"), idObject);
        set(QStringLiteral("SortNumber"), DrawingEditRows::nextNoteSortNumber(sql, idObject));
        set(QStringLiteral("Note"), QStringLiteral("Новый объект"));
        set(QStringLiteral("ID_Type"), 1);
        set(QStringLiteral("ID_Layer"), DrawingEditRows::noteLayerOf(kind));
        // A missing column gives an invalid QVariant, which converts to 0, so the parcel's first
        // note gets pen style 1 as well.
        if (get(QStringLiteral("PenStyle")).toInt() == 0)
            set(QStringLiteral("PenStyle"), 1);
        set(QStringLiteral("TextSymbol"), QStringLiteral("l"));
        set(QStringLiteral("FontName"), QStringLiteral("Wingdings"));
        set(QStringLiteral("FontSize"), 8);
        set(QStringLiteral("TextColor"), 16744576);
        QStringList names;
        for (const QString& col : columns)
            names.append(col);
        QSqlDatabase db = c.database();
        // Names and values are matched by position, so the two lists must stay equally long and in
        // the same order. The returned key ties the points below to this note.
        const QVariant note =
            c.dialect().insertRow(db, QStringLiteral("Note"), names, values, QStringLiteral("ID_Note"));
        if (!note.isValid())
            throw VlmError(QStringLiteral("Не удалось добавить запись в Note"));
        int n = 0;
        for (const OpPoint& p : points) {
            ++n;
            // One counter, starting at 1, fills both the sort number and the shown number, so the
            // points keep their order along the line.
            sql.run(
                QStringLiteral("INSERT INTO {NotePoint} ({ID_Note}, {SortNumber}, {Number}, {X}, {Y}, {Z}) "
                               "VALUES (?, ?, ?, ?, ?, ?)"),
                {note, n, n, rounded(p.X), rounded(p.Y), rounded(p.H)});
        }
        transaction.commit();
    }
    Doc.Refresh();
    Doc.LoadModel(true);
    Doc.ComposeParcelPicture();
}
