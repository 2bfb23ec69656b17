// The calculation table: its texts, the polar traverse, the overlay of its
// points, clearing with the archive of computed points and the row commands.
#include "drawing/calc/CalcTableCommands.h"

#include "common/VlmFunctionsDraw.h"
#include "common/VlmFunctionsGeodesy.h"
#include "common/VlmFunctionsText.h"
#include "data/Data1.h"
#include "drawing/DrawingEditRows.h"
#include "drawing/DrawingLinks.h"
#include "drawing/PictureOverlays.h"
#include "geometry/GeometryDb.h"
#include "platform/VlmError.h"
#include "platform/dataset/Dataset.h"
#include "platform/dataset/DatasetField.h"
#include "platform/picture/Canvas.h"
#include "platform/picture/VectorPicture.h"
#include "platform/sql/DbConnection.h"
#include "platform/sql/SqlDialect.h"
#include "platform/sql/Transaction.h"
#include "shell/Settings.h"
#include "shell/ShellLinks.h"

#include <cmath>

using namespace VlmTypes;
namespace Sql = Geometry::Db::Sql;

namespace {
Precision::PrecisionSettings precision() {
    return Geometry::Db::RecalcSettingsFromSettings().Precision;
}
const QString kArchive = QStringLiteral("Список вычисленных точек");

// The working module's point dataset when it is open on a row.
Dataset* parcelPoints() {
    // Works only with a data module that already exists and does not create one.
    TDM1* dm = TDM1::existing();
    // A point list that fails to follow its contour counts as none.
    try {
        Dataset* points = dm ? dm->TbPoint : nullptr;
        if (points && points->isActive() && !points->isEmpty())
            return points;
    } catch (const VlmError&) {
    }
    return nullptr;
}
} // namespace

// ---- texts ----

namespace CalcText {
QString rounded(double v) {
    return DrawingEditRows::cellText(v, precision());
}
// Values below 0.0001 in size are written out with 18 decimals and then trimmed, so 0.00005 gives
// 0,00005. Anything too small for 18 decimals ends up as 0, and a leftover minus sign is dropped
// with it.
QString full(double v) {
    // No exponent form: every reader of the table takes the text digit by
    // digit.
    if (v != 0 && std::fabs(v) < 1e-4) {
        QString text = QString::number(v, 'f', 18);
        while (text.endsWith(QLatin1Char('0')))
            text.chop(1);
        if (text.endsWith(QLatin1Char('.')))
            text.chop(1);
        return text == QLatin1String("-0") ? QStringLiteral("0")
                                           : text.replace(QLatin1Char('.'), QLatin1Char(','));
    }
    return VlmFunctions::FloatToStrLocale(v);
}
// Tries the exact reading first and the forgiving one second. A parse error or a result that is
// not finite ends in def, so bad text in one cell does not stop a redraw.
double lenient(const QString& text, double def) {
    // A full-precision text may carry an exponent, which the forgiving
    // filter would take for digits.
    try {
        const double v = VlmFunctions::StrToFloatLocal(text.trimmed());
        if (std::isfinite(v))
            return v;
    } catch (const VlmError&) {
    }
    try {
        const double v = double(VlmFunctions::StrToFloatLenient(text, def));
        return std::isfinite(v) ? v : def;
    } catch (const VlmError&) {
        return def;
    }
}
// No default here: the parser's error goes to the caller, which lets a command stop before it
// changes the table.
double strict(const QString& text) {
    return VlmFunctions::StrToFloatLocal(text.trimmed());
}
} // namespace CalcText

using CalcText::full;
using CalcText::lenient;
using CalcText::rounded;

const std::array<const char*, CalcTableCommands::BoxCount> CalcTableCommands::BoxNames = {
    "Edit3",  "Edit4",  "Edit5",  "Edit6",  "Edit7",  "Edit8",
    "Edit10", "Edit11", "Edit13", "Edit18", "Edit19", "Edit20"};

// The two hooks capture this object, so it must stay at one address and the destructor must take
// them back before it goes.
CalcTableCommands::CalcTableCommands(DrawingDocument& doc, DrawingInteraction& ui)
    : Doc(doc), Ui(ui), Host(doc.Host) {
    Host.Table.Install(*this);
    Ui.ToolRubberShown = [this] { return ToolRubberShown(); };
    Ui.ToolRubber = [this](Canvas& c, int, int, double E, double N) { DrawToolRubber(c, E, N); };
}

CalcTableCommands::~CalcTableCommands() {
    Host.Table.Release(*this);
    Ui.ToolRubberShown = nullptr;
    Ui.ToolRubber = nullptr;
}

// Does no range check of its own; callers have to test the row first.
QString& CalcTableCommands::cell(int row, int col) {
    return Host.StringGrid1[size_t(row)][size_t(col)];
}

// Column 6, the X text, alone decides whether a row counts as holding a point, and a row outside
// the grid counts as empty.
bool CalcTableCommands::filled(int row) const {
    return row >= 0 && row < int(Host.StringGrid1.size()) && !Host.StringGrid1[size_t(row)][6].isEmpty();
}

bool CalcTableCommands::ask(const QString& caption, QString& text) {
    // A handler set on this object takes the place of the shell's input dialog.
    if (AskLine)
        return AskLine(caption, text);
    return ShellLinks::services().AskLine(caption, text);
}

// There is a single saved copy, so a second save replaces the first, and a restore can be
// repeated.
void CalcTableCommands::KeepStationBoxes(int Mode) {
    if (Mode == 1)
        SavedBoxes = Boxes;
    else if (Mode == 2)
        Boxes = SavedBoxes;
}

void CalcTableCommands::FillBoxRow(int row) {
    Dataset* points = parcelPoints();
    if (!points || row < 0 || row > 3)
        return;
    const char* fields[] = {"X", "Y", "Z"};
    // The texts are copied as the dataset displays them. Row 1 fills boxes 3, 4 and 5, the second
    // point of the first pair.
    for (int i = 0; i < 3; ++i)
        Boxes[size_t(row * 3 + i)] = points->fieldByName(QString::fromLatin1(fields[i])).displayText();
}

// ---- polar traverse ----

void CalcTableCommands::ComputeTableCoordinates() {
    // Each row carries a length in column 1, an angle in columns 2 to 4, the station in columns 6
    // to 8 and the point sighted back to in columns 9 to 11. The computed point becomes the
    // station of the next row.
    auto& grid = Host.StringGrid1;
    if (grid.size() < 3)
        return;
    // Row 1 is refilled from the first two box points on every run, so the boxes, not the cells,
    // decide where the traverse starts.
    for (int i = 0; i < 3; ++i) {
        grid[1][size_t(6 + i)] = Boxes[size_t(i)];
        grid[1][size_t(9 + i)] = Boxes[size_t(3 + i)];
    }
    // The first row without degrees ends the traverse, and rows further down keep their text. That
    // is why points typed or computed into the table survive a redraw.
    for (size_t r = 1; r + 1 < grid.size() && !grid[r][2].isEmpty(); ++r) {
        const auto& row = grid[r];
        // Minutes and seconds are turned into parts of a degree: 30, 15 and 36 give 30 + 0.25 +
        // 0.01 = 30.26.
        const double a = lenient(row[2]) + lenient(row[3]) / 60 + lenient(row[4]) / 3600;
        TCalcPoint p;
        VlmFunctions::PointFromLine(p, lenient(row[6]), lenient(row[7]), lenient(row[8]), lenient(row[9]),
                                    lenient(row[10]), lenient(row[11]), a, lenient(row[1]));
        // An overflowing result ends the walk, and the next row keeps what it held.
        if (!std::isfinite(p.X) || !std::isfinite(p.Y) || !std::isfinite(p.H))
            break;
        auto& next = grid[r + 1];
        next[6] = full(p.X);
        next[7] = full(p.Y);
        next[8] = full(p.H);
        // The current station becomes the next row's back sight. From row 1 with station S and
        // back sight T, row 2 gets the new point and S.
        for (size_t c = 0; c < 3; ++c)
            next[9 + c] = row[6 + c];
    }
}

// ---- overlay ----

CalcTableCommands::Vertex CalcTableCommands::vertexOf(const TSelObjectItem& hit) const {
    // Coordinates are looked up in the model on every call, so a pick shows where its vertex lies
    // now and not where it was when picked.
    const auto& items = Doc.Model.Items;
    // A point chosen in the point picker has no object: its place is kept.
    if (hit.ObjectIndex < 0 || hit.ObjectIndex >= items.size())
        return {hit.PointN, hit.PointE, 0};
    const auto& points = items[hit.ObjectIndex].Points;
    if (hit.VertexIndex < 0 || hit.VertexIndex >= points.size())
        return {};
    const TArrPoint& v = points[hit.VertexIndex];
    return {v.X, v.Y, v.H};
}

std::shared_ptr<VectorPicture> CalcTableCommands::TablePicture() {
    // The traverse is recomputed first, so each redraw also brings the cells up to date.
    ComputeTableCoordinates();
    // The picture with the points being entered, then the table's points
    // and the marks of the boxes or of the picks.
    std::shared_ptr<VectorPicture> picture = Ui.EnteredPointsPicture();
    Canvas c(*picture);
    c.setMapMode(Gdi::MM_HIMETRIC);
    c.font.name = Settings::Text(Setting::DBFontName);
    c.font.charset = Gdi::RUSSIAN_CHARSET;
    const QColor blue(Qt::blue);
    c.pen = CanvasPen{blue, Gdi::PS_SOLID, 1, Gdi::R2_COPYPEN};
    c.brush = CanvasBrush{blue, Gdi::BS_SOLID};
    c.font.color = blue;
    c.setBkMode(Gdi::OPAQUE);
    c.setBkColor(Qt::white);
    const auto& grid = Host.StringGrid1;
    // previous is the last point of the current run and first the point that opened it. A row
    // without X ends the run, so the groups of points on either side are not joined.
    std::optional<QPoint> previous, first;
    // Row 1 only repeats the station, which is marked below from the boxes or the picks.
    for (size_t r = 2; r < grid.size(); ++r) {
        const auto& row = grid[r];
        if (row[6].isEmpty()) {
            previous.reset();
            continue;
        }
        // World coordinates go in as easting, then northing, so column 7 comes before column 6.
        const QPoint m = Doc.WorldToMetafile(lenient(row[7]), lenient(row[6]));
        if (previous) {
            c.moveTo(*previous);
            c.lineTo(m);
        } else {
            first = m;
        }
        // One unit is a hundredth of a millimetre, so the square is 1 mm wide. Labels start at 1
        // for row 2.
        c.rectangle(m.x() - 50, m.y() - 50, m.x() + 50, m.y() + 50);
        VlmFunctions::TextOutDevice(c, m, QString::number(r - 1), -1.4, -1.4);
        // A run that comes back to its first point is closed.
        if (previous && first && m == *first)
            previous.reset();
        else
            previous = m;
    }
    // The background and the brush are switched off so that the circles don't cover the points
    // drawn before them.
    c.setBkMode(Gdi::TRANSPARENT);
    c.brush = CanvasBrush{Qt::white, Gdi::BS_CLEAR};
    const QColor orange(255, 128, 0), green(0, 179, 0);
    auto circle = [&](const QPoint& m, const QColor& colour, const QString& label, bool pixelOffset) {
        c.pen = CanvasPen{colour, Gdi::PS_SOLID, 1, Gdi::R2_COPYPEN};
        c.font.color = colour;
        c.ellipse(m.x() - 100, m.y() - 100, m.x() + 100, m.y() + 100);
        if (!pixelOffset) {
            VlmFunctions::TextOutDevice(c, m, label, -1.4, -1.4);
            return;
        }
        const QSize size = c.textExtent(label);
        // Turns 4 screen pixels into picture units, 2540 of which make an inch.
        const int four = int(std::lround(4 * 2540 / VectorPicture::screenDpi()));
        c.textOut(m.x() - size.width() - four, m.y() + size.height() + four, label);
    };
    // Picks take precedence: the boxes are marked only when nothing is picked.
    if (PickedHits.empty()) {
        auto boxAt = [&](int row) -> std::optional<QPoint> {
            const QString& x = Boxes[size_t(row * 3)];
            const QString& y = Boxes[size_t(row * 3 + 1)];
            // A point needs both X and Y. A blank box means no mark, not a mark at zero.
            if (x.trimmed().isEmpty() || y.trimmed().isEmpty())
                return std::nullopt;
            return Doc.WorldToMetafile(lenient(y), lenient(x));
        };
        // The boxes form two pairs, 1-2 and 3-4. A pair without its first point is skipped whole,
        // while one without its second shows just the first circle.
        for (int station = 0; station < 4; station += 2) {
            const std::optional<QPoint> s = boxAt(station);
            if (!s)
                continue;
            circle(*s, station == 0 ? orange : green, QString::number(station + 1), false);
            if (const std::optional<QPoint> t = boxAt(station + 1)) {
                c.moveTo(*s);
                c.lineTo(*t);
                circle(*t, green, QString::number(station + 2), false);
            }
        }
    } else {
        for (size_t k = 0; k < PickedHits.size(); ++k) {
            const Vertex v = vertexOf(PickedHits[k]);
            circle(Doc.WorldToMetafile(v.Y, v.X), k == 0 ? orange : green, QString::number(k + 1), true);
        }
    }
    return picture;
}

void CalcTableCommands::RedrawTableOverlay() {
    // The new picture is handed to the interaction and the overlays before either callback runs,
    // so a listener that repaints at once finds it in place.
    Ui.TableImage = TablePicture();
    if (Ui.Overlays)
        Ui.Overlays->TableImage = Ui.TableImage;
    if (Ui.TableImageChanged)
        Ui.TableImageChanged();
    if (TableImageChanged)
        TableImageChanged();
}

// ---- clearing ----

void CalcTableCommands::StoreComputedPoint(double X, double Y, double Z) {
    // Adds a point to the object's note layer named by kArchive, creating that layer when needed.
    // Without a current object nothing is stored.
    DbConnection& c = Doc.Db();
    DrawingSql sql(c);
    const int idObject = Doc.Rows().ID_Object;
    if (!idObject)
        return;
    Transaction transaction(c);
    int note = 0;
    // The remembered key is checked again because the current object may have changed, or the note
    // may have been deleted or renamed, since the last call.
    if (m_noteKey) {
        auto& q =
            sql.run(QStringLiteral("SELECT {ID_Note} FROM {Note} WHERE {ID_Note} = ? AND {ID_Object} = ? "
                                   "AND {ID_Layer} = 4 AND {Note} = ?"),
                    {m_noteKey, idObject, kArchive});
        if (q.next())
            note = m_noteKey;
    }
    // With several notes of that name, the one with the lowest key is used, so repeated clearings
    // go to the same list.
    if (!note) {
        auto& q =
            sql.run(QStringLiteral("SELECT {ID_Note} FROM {Note} WHERE {ID_Object} = ? AND {ID_Layer} = 4 "
                                   "AND {Note} = ? ORDER BY {ID_Note}"),
                    {idObject, kArchive});
        if (q.next())
            note = q.value(0).toInt();
    }
    if (!note) {
        QSqlDatabase db = c.database();
        const QVariant id =
            c.dialect().insertRow(db, QStringLiteral("Note"),
                                  {"ID_Object", "Note", "ID_Layer", "ID_Type", "PointStyle", "FontName",
                                   "FontSize", "ShowNames", "PenColor", "TextColor", "SortNumber", "Visible"},
                                  {idObject, kArchive, 4, 2, 2, QStringLiteral("Arial Cyr"), 6, true, 33023,
                                   128, DrawingEditRows::nextNoteSortNumber(sql, idObject), true},
                                  QStringLiteral("ID_Note"));
        if (!id.isValid())
            throw VlmError(QStringLiteral("Не удалось добавить запись в Note"));
        note = id.toInt();
    }
    // Remembering the key before the commit does no harm: if the insert is undone, the check at
    // the next call fails and the search starts again.
    m_noteKey = note;
    // The same converted values serve the search and the insert, so a point already stored
    // compares equal. The height is not compared: a point with the same X and Y but another height
    // is not added.
    const QVariant x = Sql::number(X, "NotePoint", "X"), y = Sql::number(Y, "NotePoint", "Y");
    auto& seen = sql.run(
        QStringLiteral("SELECT COUNT(*) FROM {NotePoint} WHERE {ID_Note} = ? AND {X} = ? AND {Y} = ?"),
        {note, x, y});
    if (seen.next() && seen.value(0).toInt() > 0) {
        transaction.commit();
        return;
    }
    const DrawingEditRows::LayerTables* t = DrawingEditRows::tablesOf(LayerNotes);
    // The number is the next whole one after the last: 7.5 gives 8. It serves as both the sort
    // number and the point number.
    const double sort = std::trunc(DrawingEditRows::lastSortNumber(sql, *t, note)) + 1;
    DrawingEditRows::appendPoint(c, *t, note, {"SortNumber", "Number", "X", "Y", "Z", "Name"},
                                 {sort, sort, x, y, Sql::number(Z, "NotePoint", "Z"), QString()});
    transaction.commit();
}

// Archives the computed points first and empties the cells afterwards, so an error while storing
// leaves the table text in place. After that it resets the cursor, redraws, reloads the model and
// drops the vertex being edited.
void CalcTableCommands::ClearTable() {
    auto& grid = Host.StringGrid1;
    if (Doc.Rows().ID_Object) {
        Transaction transaction(Doc.Db());
        // Row 1 is skipped as a copy of the station. The outer commit comes only after the last
        // point.
        for (size_t r = 2; r < grid.size(); ++r)
            if (!grid[r][6].isEmpty() && !grid[r][7].isEmpty())
                StoreComputedPoint(lenient(grid[r][6]), lenient(grid[r][7]), lenient(grid[r][8]));
        transaction.commit();
    }
    // Column 0 holds the row numbers and row 0 the titles, so both loops start at 1.
    for (size_t r = 1; r < grid.size(); ++r)
        for (int col = 1; col < EditorHost::GridColumns; ++col)
            grid[r][size_t(col)].clear();
    CurrentRow = 1;
    CurrentCol = 1;
    // Commands that need the boxes afterwards keep an entry in PickedHits during this call. The
    // redraw that follows then writes the first two box points back into row 1.
    if (PickedHits.empty())
        Boxes.fill(QString());
    RedrawTableOverlay();
    Doc.LoadModel(true);
    Ui.EditHit = TSelObjectItem();
    // The old indices must not be used against the reloaded model, so both are set to -1 before
    // the markers and the picture are drawn.
    Ui.EditHit.ObjectIndex = Ui.EditHit.VertexIndex = -1;
    Host.Picture->DrawVertexMarkers(-1, -1);
    Doc.ComposeParcelPicture();
}

// ---- cell edits and row commands ----

void CalcTableCommands::StringGrid1SetEditText(int row, int col, const QString& text) {
    // An edit outside the grid, or in a title or number cell, is dropped, but the redraw still
    // takes place.
    if (row >= 1 && row < int(Host.StringGrid1.size()) && col >= 1 && col < EditorHost::GridColumns)
        cell(row, col) = text;
    RedrawTableOverlay();
    const auto& grid = Host.StringGrid1;
    auto set = [](const QString& s) { return !s.trimmed().isEmpty(); };
    // The cells are tested after the redraw, which fills row 1 from the boxes and row 2 from the
    // traverse. A reload is requested only once both box points and the first two rows have X and
    // Y.
    if (set(Boxes[0]) && set(Boxes[1]) && set(Boxes[3]) && set(Boxes[4]) && set(grid[1][6]) &&
        set(grid[1][7]) && set(grid[2][6]) && set(grid[2][7]))
        Ui.ReloadPending = true;
}

void CalcTableCommands::DeleteTableCoordinate() {
    if (CurrentRow < 1 || CurrentRow >= int(Host.StringGrid1.size()))
        return;
    // The row is emptied in place: the rows below don't move up and keep their numbers.
    for (int col = 1; col < EditorHost::GridColumns; ++col)
        cell(CurrentRow, col).clear();
    Doc.LoadModel(true);
}

void CalcTableCommands::AddCurrentPointToTable() {
    Dataset* points = parcelPoints();
    // The point goes below the current row, then both the row and the dataset move on by one, so
    // repeated calls copy successive points into successive rows.
    const int row = CurrentRow + 1;
    if (!points || row >= int(Host.StringGrid1.size()))
        return;
    const char* fields[] = {"X", "Y", "Z"};
    for (int i = 0; i < 3; ++i)
        cell(row, 6 + i) = rounded(points->fieldByName(QString::fromLatin1(fields[i])).AsFloat());
    CurrentRow = row;
    points->next();
}

void CalcTableCommands::AddPointsFromCurrentToTable() {
    Dataset* points = parcelPoints();
    if (!points)
        return;
    const char* fields[] = {"X", "Y", "Z"};
    // Starts with the dataset's current point and ends at the last point or the last grid row.
    // CurrentRow does not move, and the dataset stays where the copying ended.
    for (int row = CurrentRow + 1; !points->eof() && row < int(Host.StringGrid1.size()); ++row) {
        for (int i = 0; i < 3; ++i)
            cell(row, 6 + i) = points->fieldByName(QString::fromLatin1(fields[i])).displayText();
        points->next();
    }
}

void CalcTableCommands::c1Click() {
    if (!DrawingLinks::AddImportLine.connected())
        return;
    const Precision::PrecisionSettings p = precision();
    auto value = [&p](const QString& text) {
        return Precision::RoundByPrecision(lenient(text), Precision::Coordinates, 0, p);
    };
    // Passes on the rows from 2 down to the first one without X, so points after a gap are not
    // sent. Numbers start at 1, and the name comes from column 13.
    for (int row = 2; filled(row); ++row) {
        // The zero is written into the table itself, so a missing height shows there as 0
        // afterwards.
        if (cell(row, 8).trimmed().isEmpty())
            cell(row, 8) = QStringLiteral("0");
        DrawingLinks::AddImportLine(Geometry::FormatPointLine(QString::number(row - 1),
                                                              cell(row, 13).trimmed(), value(cell(row, 6)),
                                                              value(cell(row, 7)), value(cell(row, 8)), p));
    }
}

void CalcTableCommands::ComputeStationDistances() {
    if (Boxes[0].trimmed().isEmpty() || Boxes[3].trimmed().isEmpty())
        return;
    const Vertex s = boxPoint(0, true), t = boxPoint(1, true);
    // Label28 gets the slope length with the height difference, Label27 the horizontal one.
    // Differences of 3, 4 and 12 give 13 and 5.
    const double dx = s.X - t.X, dy = s.Y - t.Y, dz = s.H - t.H;
    const Precision::PrecisionSettings p = precision();
    Label28 =
        QStringLiteral("Lнк. = ") +
        Precision::RoundByPrecisionText(std::sqrt(dx * dx + dy * dy + dz * dz), Precision::AnyDecimals, 2, p);
    Label27 = QStringLiteral("Lпр. = ") +
              Precision::RoundByPrecisionText(std::sqrt(dx * dx + dy * dy), Precision::AnyDecimals, 2, p);
}

// Point row is read from boxes row * 3 to row * 3 + 2, so point 2 uses 6, 7 and 8. A strict read
// ends with an error at the first box that is not a number; otherwise lenient supplies its
// default.
CalcTableCommands::Vertex CalcTableCommands::boxPoint(int row, bool strictRead) const {
    auto read = [&](int i) {
        const QString& text = Boxes[size_t(row * 3 + i)];
        return strictRead ? CalcText::strict(text) : lenient(text);
    };
    return {read(0), read(1), read(2)};
}

// ---- blocks of computed points ----

int CalcTableCommands::FirstFreeRow() const {
    return Doc.LastCalcRow() + 2;
}

// Puts the points below the rows already in use. Those that don't fit in the grid are dropped.
void CalcTableCommands::WriteBlock(const std::vector<TCalcPoint>& points, bool fullPrecision) {
    int row = FirstFreeRow();
    for (const TCalcPoint& p : points) {
        if (row >= int(Host.StringGrid1.size()))
            break;
        // A point that is not finite is skipped without using up a row, so the block has no gap
        // that would break its line in the overlay.
        if (!std::isfinite(p.X) || !std::isfinite(p.Y) || !std::isfinite(p.H))
            continue;
        cell(row, 6) = fullPrecision ? full(p.X) : rounded(p.X);
        cell(row, 7) = fullPrecision ? full(p.Y) : rounded(p.Y);
        cell(row, 8) = fullPrecision ? full(p.H) : rounded(p.H);
        ++row;
    }
    // The model is reloaded before the redraw because the marks of picked vertices take their
    // coordinates from it.
    Doc.LoadModel(true);
    RedrawTableOverlay();
}
