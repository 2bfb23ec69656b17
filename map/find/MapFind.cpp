/*
 * Turns search input into SQL over a layer's table, and the rows it returns into objects located
 * and selected in the map document. A search sets LayerIndex, lets BuildLayerQuery or OpenDatabase
 * fill m_rows through run, and takes object numbers from the ID column, which count from 1 while
 * LocateObject counts from 0. m_open, m_rows, m_table and Current belong together: close resets
 * them as a set, and run fills them only after the SELECT has succeeded. Quick find, in
 * WMCopyData, walks many layers with the same members and keeps SeekResults, from which
 * ChooseResult later reopens the right layer.
 */
#include "map/find/MapFind.h"

#include "common/BoundingBox.h"
#include "common/MapFunctionsText.h"
#include "map/document/MapDocument.h"
#include "map/layers/LayerSettings.h"
#include "platform/VlmError.h"
#include "platform/sql/SqlDialect.h"
#include "platform/sql/SqlTokens.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>

#include <algorithm>
#include <cmath>

namespace {

// An inner quote is doubled, so the name a"b becomes "a""b" and cannot end the identifier early.
QString quotedName(const QString& name) {
    QString n = name;
    n.replace(QLatin1Char('"'), QStringLiteral("\"\""));
    return QLatin1Char('"') + n + QLatin1Char('"');
}

// Four zeros stand for "nothing located". A box with just some sides at 0 is a real one.
bool zeroBox(const MapTypes::TMapBox& b) {
    return b.MinX == 0 && b.MinY == 0 && b.MaxX == 0 && b.MaxY == 0;
}

// Compares the whole value without regard to case. NULL matches nothing, not even an empty search
// text, while an empty string does match it.
bool sameText(const QVariant& v, const QString& text) {
    return !v.isNull() && v.toString().compare(text, Qt::CaseInsensitive) == 0;
}

} // namespace

MapFind::MapFind(MapDocument& doc) : m_doc(doc) {}

// Null when LayerIndex is out of range. The pointer leads into the project's layer list, so it
// must not be kept across a change of that list.
const MapTypes::TMapLayer* MapFind::layer() const {
    const auto& layers = m_doc.View.Project.Layers;
    return LayerIndex >= 0 && LayerIndex < layers.size() ? &layers[LayerIndex] : nullptr;
}

QString MapFind::tableName() const {
    const MapTypes::TMapLayer* l = layer();
    return l ? LayerSql::TableNameOf(l->FileName) : QString();
}

// The gate for the methods that read an ID from m_rows. It does not check Current; locateRow tests
// the row itself.
bool MapFind::CanLocate() const {
    return m_open && !m_rows.Values.isEmpty() && idColumn() >= 0;
}

// The open statement may name another table than the searched layer's, and then its rows are shown
// but not editable. Row ids are required because SetCell addresses the record by them.
bool MapFind::Editable() const {
    const MapTypes::TMapLayer* l = layer();
    return m_open && m_table && l && !m_rows.RowIds.isEmpty() &&
           m_table->TableName().compare(tableName(), Qt::CaseInsensitive) == 0;
}

int MapFind::idColumn() const {
    return m_rows.Column(QStringLiteral("ID"));
}

// SqlText and the built query are left alone, so the same text can be run again after a close.
void MapFind::close() {
    m_open = false;
    m_rows = LayerSql::Rows();
    m_table.reset();
    Current = -1;
}

// The table a statement reads: the first name after its first FROM, a file
// of the layer folder; failing that, the searched layer's table.
std::shared_ptr<LayerSql> MapFind::sandboxFor(const QString& sql) {
    const QList<SqlToken> sig = SqlTokens::significant(SqlTokens::tokenize(sql));
    for (int i = 0; i + 1 < sig.size(); ++i) {
        // UPDATE counts as well as FROM. A statement with neither, such as INSERT INTO with
        // VALUES, goes to the searched layer's table.
        if (!(sig[i].isWord("from") || sig[i].isWord("update")) || !sig[i + 1].isName())
            continue;
        const QString name = SqlTokens::bareName(sig[i + 1].text);
        // A name containing a path is not looked up in the folder; the layer's own table is used
        // instead.
        if (name.contains(QLatin1Char('/')) || name.contains(QLatin1Char('\\')))
            break;
        const QString file = ShapeFileTable(m_doc.LayerFolder, name);
        if (!file.isEmpty())
            return sandbox(file);
        // The first table name decides, found or not; later ones in a join or subquery are not
        // tried.
        break;
    }
    if (const MapTypes::TMapLayer* l = layer()) {
        const QString file = LayerSettings::TablePath(*l, m_doc.LayerFolder);
        if (!file.isEmpty())
            return sandbox(file);
    }
    throw VlmError(QStringLiteral("Не можливо виконати SQL запрос:\n") + sql +
                   QStringLiteral("\nНе найдена таблица слоя"));
}

std::shared_ptr<LayerSql> MapFind::sandbox(const QString& file) {
    std::shared_ptr<LayerSql> s = LayerSql::ForFile(file);
    m_sandboxes.insert(QFileInfo(file).absoluteFilePath(), s);
    return s;
}

// Ignores case and returns the name as the folder spells it, since the file system may be
// case-sensitive: "ROADS.DBF" finds "roads.dbf". The result is empty for any other extension or
// when there is no such file.
QString MapFind::ShapeFileTable(const QString& folder, const QString& name) {
    if (!name.endsWith(QLatin1String(".dbf"), Qt::CaseInsensitive))
        return QString();
    const QDir dir(folder);
    for (const QString& f : dir.entryList(QDir::Files))
        if (f.compare(name, Qt::CaseInsensitive) == 0)
            return dir.filePath(f);
    return QString();
}

void MapFind::run(const QString& sql, const QVariantList& values) {
    // Closed before the table is looked up, so that a throw from sandboxFor or Select leaves no
    // rows of an earlier query behind.
    close();
    std::shared_ptr<LayerSql> table = sandboxFor(sql);
    m_rows = table->Select(sql, values);
    m_table = std::move(table);
    m_open = true;
    m_statement = sql;
    // The first row becomes current; -1 means there is none.
    Current = m_rows.Values.isEmpty() ? -1 : 0;
}

void MapFind::OpenDatabase() {
    if (SqlText.trimmed().isEmpty()) {
        close(); // nothing to run
        return;
    }
    // Text still equal to the built one is run in its parameter form with the bound values. Once
    // the user changes a character, it is run exactly as typed.
    if (!m_builtShown.isEmpty() && SqlText == m_builtShown)
        run(m_builtRun, m_builtValues);
    else
        run(SqlText, {});
}

// Returns the number of rows for a reading statement, otherwise what Execute returns. In the
// second case the query stays closed, because rows read earlier may no longer match the table.
int MapFind::ExecuteQuery() {
    const QList<SqlToken> sig = SqlTokens::significant(SqlTokens::tokenize(SqlText));
    if (!sig.isEmpty() && (sig[0].isWord("select") || sig[0].isWord("with"))) {
        // A reading statement shows its rows.
        run(SqlText, {});
        return int(m_rows.Values.size());
    }
    close();
    return sandboxFor(SqlText)->Execute(SqlText);
}

void MapFind::BuildLayerQuery() {
    const MapTypes::TMapLayer* l = layer();
    // Without a layer nothing is touched; a query already open stays open.
    if (!l)
        return;
    close();
    const QString file = LayerSettings::TablePath(*l, m_doc.LayerFolder);
    if (file.isEmpty()) {
        // The layer has no table to build from, so the SQL text already there is run instead.
        OpenDatabase();
        return;
    }
    std::shared_ptr<LayerSql> table = sandbox(file);
    const QString from = QStringLiteral("From ") + quotedName(LayerSql::TableNameOf(l->FileName));
    // Two versions grow side by side: shown is the readable text with the values written in, runs
    // is what gets executed with the values bound. They share every line except the conditions.
    QStringList shown{QStringLiteral("Select *"), from};
    QStringList runs = shown;
    QStringList order;
    QVariantList values;
    const SqlDialect& dialect = SqlDialect::forKind(DbKind::SQLite);
    auto condition = [&](const QString& layerField, const QString& value, bool contains) {
        if (value.isEmpty() || layerField.isEmpty())
            return;
        // A field the table lacks adds no condition, so its box simply does not narrow the search.
        // The name is then taken from the table, not from the layer's settings.
        const DbaseField* f = table->FieldOf(layerField.trimmed());
        if (!f)
            return;
        // order also tells whether a condition has been added yet: the first one opens with Where,
        // the others with And.
        const QString prefix = order.isEmpty() ? QStringLiteral("Where ") : QStringLiteral("And ");
        const QString name = quotedName(f->Name);
        const QString literal = contains ? MapFunctions::DoubleQuotes(value) : value;
        shown << prefix + QLatin1Char('(') + name + QStringLiteral(" Like \"") +
                     (contains ? QStringLiteral("%") : QString()) + literal + QStringLiteral("%\")");
        runs << prefix + QLatin1Char('(') + dialect.likeCondition(name) + QLatin1Char(')');
        // Appended together with its condition, so the values stay in the order in which the
        // conditions appear in the statement.
        values << SqlDialect::likePattern(value,
                                          contains ? SqlDialect::Match::Contains : SqlDialect::Match::Prefix);
        order << name;
    };
    // Object and street match anywhere in the value, the house only at its start: house 1 is shown
    // as Like "1%" and finds 1, 10 and 12 but not 21.
    condition(l->FieldNameObject, Object, true);
    condition(l->FieldNameStreet, Street, true);
    condition(l->FieldNameHouse, House, false);
    if (!order.isEmpty()) {
        // Sorted by the fields searched, in the order of the conditions. With no condition there
        // is no sorting.
        shown << QStringLiteral("ORDER BY ") + order.join(QLatin1Char(','));
        runs << shown.last();
    }
    SqlText = shown.join(QLatin1Char('\n'));
    // These three are set together; OpenDatabase compares SqlText with m_builtShown to decide
    // whether the other two apply.
    m_builtShown = SqlText;
    m_builtRun = runs.join(QLatin1Char('\n'));
    m_builtValues = values;
    OpenDatabase();
}

void MapFind::Show() {
    LayerIndex = m_doc.ActiveLayer();
    if (!layer())
        return;
    // A query that is open and mentions the layer's table is kept, so a statement the user wrote
    // is still there when the window is shown again.
    if (m_open && m_statement.toLower().contains(tableName().toLower()))
        return;
    BuildLayerQuery();
}

bool MapFind::BoxVisible(int which) const {
    const MapTypes::TMapLayer* l = layer();
    if (!l || !m_open)
        return false;
    const QString& field = which == 0   ? l->FieldNameObject
                           : which == 1 ? l->FieldNameStreet
                                        : l->FieldNameHouse;
    // The column must be in the rows now open: a SELECT that leaves the street out also hides the
    // street box.
    return !field.trimmed().isEmpty() && m_rows.Column(field.trimmed()) >= 0;
}

// Collects the distinct values of one field over the whole table, whatever the other boxes hold.
// The open query and its rows are not affected.
QStringList MapFind::FillValueList(const QString& field) {
    const MapTypes::TMapLayer* l = layer();
    if (!l)
        return {};
    const QString file = LayerSettings::TablePath(*l, m_doc.LayerFolder);
    if (file.isEmpty())
        return {};
    std::shared_ptr<LayerSql> table = sandbox(file);
    const DbaseField* f = table->FieldOf(field.trimmed());
    if (!f)
        return {};
    const QString name = quotedName(f->Name);
    const LayerSql::Rows rows = table->Select(
        QStringLiteral("Select %1 From %2 Group By %1").arg(name, quotedName(table->TableName())));
    QStringList list;
    // NULL and empty values would only add blank lines to the list.
    for (const QVariantList& r : rows.Values)
        if (!r.isEmpty() && !r[0].isNull() && !r[0].toString().isEmpty())
            list << r[0].toString();
    return list;
}

MapTypes::TMapBox MapFind::locateRow(int row, bool select) {
    const int id = idColumn();
    if (id < 0 || row < 0 || row >= m_rows.Values.size())
        return {};
    // The ID column counts from 1 and objects from 0, so ID 5 is object 4.
    return m_doc.LocateObject(LayerIndex, m_rows.Values[row][id].toInt() - 1, select);
}

void MapFind::Find() {
    BuildLayerQuery();
    // With no rows Current stays -1 and the map is not moved.
    if (CanLocate()) {
        Current = 0;
        locateRow(0, true);
    }
}

void MapFind::FindNext() {
    if (!CanLocate() || !layer())
        return;
    // Stops at the last row instead of wrapping: with three rows, Current 2 gives min(3, 2) = 2
    // and the same object is located again. From -1 it goes to row 0.
    Current = std::min(Current + 1, int(m_rows.Values.size()) - 1);
    locateRow(Current, true);
}

void MapFind::Choose() {
    if (CanLocate())
        locateRow(Current, true);
}

// The rows must be valid indexes into m_rows, as they are used without a check. Returns whether
// the document has anything selected to edit, including an earlier selection when no rows are
// given.
bool MapFind::Edit(const QVector<int>& rows) {
    if (!CanLocate())
        return false;
    if (!rows.isEmpty()) {
        // The old selection goes only when rows were picked. Each new item is added to both the
        // selection and the extents, and the full extent is computed once all are in.
        m_doc.View.ResetExtents();
        m_doc.Selection.clear();
        for (int row : rows) {
            const TMapSelItem item = TMapSelItem::Of(LayerIndex, m_rows.Values[row][idColumn()].toInt() - 1,
                                                     locateRow(row, false));
            m_doc.Selection.append(item);
            m_doc.View.Extents.Items.append(item);
        }
        m_doc.View.CalcFullExtent();
    }
    return !m_doc.Selection.isEmpty();
}

void MapFind::SetCell(int row, int column, const QString& text) {
    if (!Editable() || row < 0 || row >= m_rows.Values.size() || column < 0 ||
        column >= m_rows.Columns.size())
        return;
    // The record is addressed by its row id, because its position in m_rows depends on the filter
    // and the sorting.
    const qint64 rowId = m_rows.RowIds[row];
    m_table->SetValue(rowId, m_rows.Columns[column], text);
    // The record is read back, since the value as stored may differ from the text typed.
    const LayerSql::Rows fresh = m_table->Select(
        QStringLiteral("Select * From %1 Where rowid = ?").arg(quotedName(m_table->TableName())), {rowId});
    if (fresh.Values.isEmpty())
        return;
    for (int c = 0; c < m_rows.Columns.size(); ++c) {
        // Matched by name, as the open SELECT may list the columns in another order. A column that
        // is not in the table, such as a computed one, keeps its old value.
        const int at = fresh.Column(m_rows.Columns[c]);
        if (at >= 0)
            m_rows.Values[row][c] = fresh.Values[0][at];
    }
}

// Gives the first matching row, or -1 when the column is not in the open rows or nothing matches.
int MapFind::findRow(const QString& field, const QString& value) const {
    const int c = m_rows.Column(field.trimmed());
    if (c < 0)
        return -1;
    for (int r = 0; r < m_rows.Values.size(); ++r)
        if (sameText(m_rows.Values[r][c], value))
            return r;
    return -1;
}

int MapFind::findRow(const QString& field1, const QString& value1, const QString& field2,
                     const QString& value2) const {
    const int c1 = m_rows.Column(field1.trimmed()), c2 = m_rows.Column(field2.trimmed());
    if (c1 < 0 || c2 < 0)
        return -1;
    for (int r = 0; r < m_rows.Values.size(); ++r)
        if (sameText(m_rows.Values[r][c1], value1) && sameText(m_rows.Values[r][c2], value2))
            return r;
    return -1;
}

// Needs a valid layer and non-empty rows: it always leaves Current at a row, falling back to row
// 0, and the result tells whether that row really matched. The query matches fragments, so this
// picks the exact value: for the street "Sad" with rows "Novosad" and "Sad" it takes the second.
bool MapFind::seekRow(int kind, const QString& street, const QString& house) {
    const MapTypes::TMapLayer* l = layer();
    int row = -1;
    if (kind == 1) {
        // For street and house the best match is both in one row; failing that the house alone is
        // tried, then the street alone.
        row = findRow(l->FieldNameStreet, street, l->FieldNameHouse, house);
        if (row < 0)
            row = findRow(l->FieldNameHouse, house);
        if (row < 0)
            row = findRow(l->FieldNameStreet, street);
    } else if (kind == 2) {
        row = findRow(l->FieldNameStreet, street);
    } else if (kind == 3) {
        row = findRow(l->FieldNameHouse, house);
    }
    Current = row >= 0 ? row : 0;
    return row >= 0;
}

void MapFind::keepBox(int layerIndex, int index, const MapTypes::TMapBox& box) {
    // An object without a box is left out of the selection and the extents, though the callers
    // still count it as found.
    if (zeroBox(box))
        return;
    m_boxes << box;
    const TMapSelItem item = TMapSelItem::Of(layerIndex, index, box);
    m_doc.Selection.append(item);
    m_doc.View.Extents.Items.append(item);
}

// Looks for a layer's bare file name anywhere in the text: "maps\Roads.shp" is reduced to "roads",
// which occurs in "select * from roads.dbf". The first layer in project order wins; -1 means none.
int MapFind::LayerNamedIn(const QString& text) const {
    const QString lower = text.toLower();
    const auto& layers = m_doc.View.Project.Layers;
    for (int i = 0; i < layers.size(); ++i) {
        QString name = layers[i].FileName;
        name.replace(QLatin1Char('\\'), QLatin1Char('/'));
        name = name.mid(name.lastIndexOf(QLatin1Char('/')) + 1).toLower();
        const int dot = name.indexOf(QLatin1Char('.'));
        if (dot >= 0)
            name = name.left(dot);
        if (!name.isEmpty() && lower.contains(name))
            return i;
    }
    return -1;
}

// Handles one line such as layer=roads,field=NUM,value=5.5 and adds at most one object. A line
// that lacks a layer, a known field or a matching row adds nothing and is not counted.
void MapFind::fieldLine(const QString& line) {
    QString layerValue, field, value;
    const QStringList parts = line.split(QLatin1Char(','));
    int pairs = 0;
    for (const QString& part : parts) {
        const int eq = part.indexOf(QLatin1Char('='));
        if (eq < 0)
            continue;
        // At most ten pairs a line; the rest is not read.
        if (++pairs > 10)
            break;
        const QString name = part.left(eq).toLower();
        QString v = part.mid(eq + 1);
        // Commas separate the pairs, so a decimal fraction has to be written with a point: 5.5
        // becomes 5,5 here. A quoted value keeps its points, and its quotes turn into spaces that
        // are then trimmed.
        if (v.contains(QLatin1Char('"')))
            v.replace(QLatin1Char('"'), QLatin1Char(' '));
        else
            v.replace(QLatin1Char('.'), QLatin1Char(','));
        v = v.trimmed();
        if (name == QLatin1String("layer"))
            layerValue = v;
        else if (name == QLatin1String("field"))
            field = v;
        else if (name == QLatin1String("value"))
            value = v;
    }
    if (layerValue.isEmpty())
        return;
    // The value after layer= only has to be present; the layer itself is recognised by its file
    // name anywhere in the line.
    const int found = LayerNamedIn(line);
    if (found < 0)
        return;
    LayerIndex = found;
    const MapTypes::TMapLayer& l = m_doc.View.Project.Layers[found];
    // The plain table is read instead of BuildLayerQuery, so the current object, street and house
    // filters cannot hide the wanted row.
    SqlText = QStringLiteral("Select * From ") + quotedName(LayerSql::TableNameOf(l.FileName));
    OpenDatabase();
    if (!m_open || field.isEmpty())
        return;
    const int c = m_rows.Column(field);
    const DbaseField* f = m_table->FieldOf(field);
    if (c < 0 || !f)
        return;
    int row = -1;
    // The field's type decides how the value is compared: text without regard to case, whole
    // numbers as integers, other numbers as doubles. For a type not listed, such as a date, row
    // stays -1.
    if (f->Type == 'C' || f->Type == 'M') {
        row = findRow(field, value);
    } else if ((f->Type == 'N' && f->Decimals == 0) || f->Type == 'I' || f->Type == '+') {
        bool ok = false;
        // If no number can be read, ok stays false and the loop does not run.
        const qlonglong wanted = MapFunctions::DigitsOnly(value).toLongLong(&ok);
        for (int r = 0; ok && r < m_rows.Values.size() && row < 0; ++r)
            if (!m_rows.Values[r][c].isNull() && m_rows.Values[r][c].toLongLong() == wanted)
                row = r;
    } else if (f->Type == 'N' || f->Type == 'F' || f->Type == 'Y') {
        const double wanted = double(MapFunctions::StrToFloatLenient(value, 0));
        for (int r = 0; r < m_rows.Values.size() && row < 0; ++r)
            if (!m_rows.Values[r][c].isNull() && m_rows.Values[r][c].toDouble() == wanted)
                row = r;
    }
    if (row < 0 || idColumn() < 0)
        return;
    Current = row;
    const int index = m_rows.Values[row][idColumn()].toInt() - 1;
    keepBox(found, index, m_doc.LocateObject(found, index, false));
    ++m_found;
}

// Tries three readings of the text in turn: an SQL statement, layer=/field=/value= lines, and
// otherwise street and house items. All of them gather boxes through keepBox, and the common end
// moves the view. LayerIndex, SqlText and the open rows are left as the last query made them.
MapFind::QuickResult MapFind::WMCopyData(const QString& text) {
    LayerIndex = m_doc.ActiveLayer();
    const QString trimmed = text.trimmed();
    Memo =
        trimmed.isEmpty() ? QStringList() : trimmed.split(QRegularExpression(QStringLiteral("\r\n|\n|\r")));
    m_found = 0;
    m_boxes.clear();
    QuickResult result;
    SeekResults.clear();
    // The previous selection is dropped before anything is searched, so an unsuccessful search
    // also leaves none.
    m_doc.View.ResetExtents();
    m_doc.Selection.clear();
    const QString lower = trimmed.toLower();
    if (lower.contains(QLatin1String("select")) && lower.contains(QLatin1String("from"))) {
        QString fromLine;
        for (const QString& line : Memo)
            if (line.toLower().contains(QLatin1String("from"))) {
                fromLine = line;
                break;
            }
        // Only the first line containing "from" is searched for a layer, so the table name has to
        // stand on that line. The whole text is still what gets run.
        const int found = LayerNamedIn(fromLine);
        if (found >= 0) {
            LayerIndex = found;
            SqlText = trimmed;
            OpenDatabase();
            if (idColumn() >= 0)
                for (int r = 0; r < m_rows.Values.size(); ++r) {
                    const int index = m_rows.Values[r][idColumn()].toInt() - 1;
                    keepBox(found, index, m_doc.LocateObject(found, index, false));
                    ++m_found;
                }
        }
    } else if (lower.contains(QLatin1String("layer=")) && lower.contains(QLatin1String("field=")) &&
               lower.contains(QLatin1String("value="))) {
        // Each complete line is searched for itself, so several lines can collect objects from
        // different layers.
        for (const QString& line : Memo) {
            const QString l = line.toLower();
            if (l.contains(QLatin1String("layer=")) && l.contains(QLatin1String("field=")) &&
                l.contains(QLatin1String("value=")))
                fieldLine(line);
        }
    } else {
        QStringList items;
        for (const QString& line : Memo) {
            // '#' separates items within a line: "Sad, 5#Lesnaya" gives two. A trailing '#' adds
            // no empty item.
            const QStringList pieces = line.split(QLatin1Char('#'));
            for (int i = 0; i + 1 < pieces.size(); ++i)
                items << pieces[i].trimmed();
            if (!pieces.last().trimmed().isEmpty())
                items << pieces.last().trimmed();
        }
        for (const QString& item : items) {
            const int comma = item.indexOf(QLatin1Char(','));
            if (comma < 0) {
                Street = item;
                House.clear();
            } else {
                // The street is what precedes the first comma and the house what lies between the
                // first and the second: "Sad, 5, 2" gives "Sad" and "5".
                Street = item.left(comma).trimmed();
                House = item.mid(comma + 1).section(QLatin1Char(','), 0, 0).trimmed();
            }
            // What the user typed: 1 for street and house, 2 for street only, 3 for the rest.
            // MatchKind below uses the same numbers for the fields a layer has.
            const int typed = !Street.isEmpty() && !House.isEmpty() ? 1 : !Street.isEmpty() ? 2 : 3;
            QVector<MapTypes::TSeekMapRecord> itemResults;
            for (const TLayerEntry& entry : m_doc.ListLayers) {
                const int li = entry.Layer();
                if (li < 0 || li >= m_doc.View.Project.Layers.size())
                    continue;
                const MapTypes::TMapLayer& l = m_doc.View.Project.Layers[li];
                const bool hasStreet = !l.FieldNameStreet.trimmed().isEmpty();
                const bool hasHouse = !l.FieldNameHouse.trimmed().isEmpty();
                // A layer without its table has no rows of its own to offer.
                if ((!hasStreet && !hasHouse) || LayerSettings::TablePath(l, m_doc.LayerFolder).isEmpty())
                    continue;
                // BuildLayerQuery and seekRow both work on LayerIndex, so it has to be set first.
                LayerIndex = li;
                BuildLayerQuery();
                if (!CanLocate())
                    continue;
                MapTypes::TSeekMapRecord rec;
                rec.Layer = li;
                rec.MatchKind = hasStreet && hasHouse ? 1 : hasStreet ? 2 : 3;
                // Without an exact match Current is row 0, so the layer still offers its first row
                // from the filtered query.
                seekRow(rec.MatchKind, Street, House);
                rec.RecordCount = int(m_rows.Values.size());
                // Stored as the table has it, counting from 1; ChooseResult subtracts the 1.
                rec.ObjectID = m_rows.Values[Current][idColumn()].toInt();
                const int sc = m_rows.Column(l.FieldNameStreet.trimmed());
                const int hc = m_rows.Column(l.FieldNameHouse.trimmed());
                if (rec.MatchKind != 3 && sc >= 0)
                    rec.Street = m_rows.Values[Current][sc].toString();
                if (rec.MatchKind != 2 && hc >= 0)
                    rec.House = m_rows.Values[Current][hc].toString();
                const QString value = !rec.Street.trimmed().isEmpty() && !rec.House.trimmed().isEmpty()
                                          ? rec.Street + QStringLiteral(", ") + rec.House
                                          : (rec.Street + QLatin1Char(' ') + rec.House).trimmed();
                // Items and SeekResults grow in step, so a row's position in the list is also its
                // index for ChooseResult.
                result.Items << QStringList{l.Name, value};
                itemResults << rec;
                SeekResults << rec;
            }
            if (!itemResults.isEmpty()) {
                MapTypes::TMapBox box;
                int shown = itemResults.last().Layer, index = -1;
                // A second pass picks the one object of this item to show, from the last layer
                // back to the first and only among layers whose fields fit what was typed. The
                // query is rebuilt because m_rows holds the last layer searched. An exact match
                // ends the pass; without one, the last candidate located is kept.
                for (int i = int(itemResults.size()) - 1; i >= 0; --i) {
                    if (itemResults[i].MatchKind != typed)
                        continue;
                    shown = itemResults[i].Layer;
                    LayerIndex = shown;
                    BuildLayerQuery();
                    if (!CanLocate())
                        continue;
                    const bool matched = seekRow(itemResults[i].MatchKind, Street, House);
                    index = m_rows.Values[Current][idColumn()].toInt() - 1;
                    box = m_doc.LocateObject(shown, index, false);
                    if (matched)
                        break;
                }
                keepBox(shown, index, box);
            }
            // Counts the layers that offered a row, not the boxes kept, so one item can add more
            // than one.
            m_found += int(itemResults.size());
        }
    }
    // The union of the kept boxes, boxes at or across 0 and below it
    // included (a local grid's map).
    BoundingBox u;
    for (const MapTypes::TMapBox& b : m_boxes) {
        u.Widen(b.MinX, b.MinY);
        u.Widen(b.MaxX, b.MaxY);
    }
    MapTypes::TSelObjects& e = m_doc.View.Extents;
    e.MinPoint = MapTypes::TMapPoint{u.MinX, u.MinY, 0};
    e.MaxPoint = MapTypes::TMapPoint{u.MaxX, u.MaxY, 0};
    // The centre is the minimum plus half the width: from 100 to 300 it is 100 + 200 / 2 = 200.
    e.CentrePoint = MapTypes::TMapPoint{u.MinX + (u.MaxX - u.MinX) / 2, u.MinY + (u.MaxY - u.MinY) / 2, 0};
    e.MarkPoint = e.CentrePoint;
    // A single object only needs the view centred on its box; several are brought in by zooming to
    // the union. With no box the view stays put.
    if (m_boxes.size() == 1)
        m_doc.MoveViewCentre((m_boxes[0].MinX + m_boxes[0].MaxX) / 2,
                             (m_boxes[0].MinY + m_boxes[0].MaxY) / 2);
    else if (m_boxes.size() > 1)
        m_doc.ZoomToBox(u.MinX, u.MinY, u.MaxX, u.MaxY);
    result.Found = m_found;
    result.Expanded = m_found != 0;
    result.Status = m_found != 0 ? QStringLiteral("Найдено объектов - ") + QString::number(m_found)
                                 : QStringLiteral("Объекты не найдены !");
    return result;
}

// An index outside the last quick find's results is ignored. The stored ObjectID is used directly,
// so no row has to be sought again. BuildLayerQuery leaves SeekResults alone, which keeps the
// reference r valid.
void MapFind::ChooseResult(int index) {
    if (index < 0 || index >= SeekResults.size())
        return;
    const MapTypes::TSeekMapRecord& r = SeekResults[index];
    LayerIndex = r.Layer;
    BuildLayerQuery();
    if (CanLocate())
        m_doc.LocateObject(r.Layer, r.ObjectID - 1, true);
}
