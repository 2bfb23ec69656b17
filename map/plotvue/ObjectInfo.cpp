/*
 * Shows and edits the table rows that belong to the map's selected objects. FillObjectList builds
 * one item per selected object, so an index means the same object in the item list and in the
 * document's selection, and it has to run again when the selection changes. ShowObjectFields loads
 * one row into the public Fields, where the caller edits it. SaveObjectFields and AssignToAll both
 * store through write, which opens the table anew for each object.
 */
#include "map/plotvue/ObjectInfo.h"

#include "common/MapFunctionsText.h"
#include "common/ShapeFile.h"
#include "map/document/MapDocument.h"
#include "platform/VlmError.h"
#include "platform/system/DbaseTable.h"

#include <QDate>
#include <QDir>
#include <QFileInfo>

ObjectInfo::ObjectInfo(MapDocument& doc) : m_doc(doc) {}

QString ObjectInfo::TablePath(int layer) const {
    if (layer < 0 || layer >= m_doc.View.Project.Layers.size())
        return QString();
    const ShapeFile::LayerFiles f =
        ShapeFile::LayerFileNames(m_doc.View.Project.Layers[layer].FileName, m_doc.LayerFolder);
    // Empty also when the name was formed but no such file exists, so callers need only test for
    // an empty path.
    return QFileInfo(f.Dbf).isFile() ? f.Dbf : QString();
}

const QVector<ObjectInfo::Item>& ObjectInfo::FillObjectList() {
    m_items.clear();
    for (const TMapSelItem& s : m_doc.Selection) {
        Item it;
        if (s.Layer >= 0 && s.Layer < m_doc.View.Project.Layers.size())
            it.Layer = QFileInfo(m_doc.View.Project.Layers[s.Layer].FileName).fileName();
        const QString table = TablePath(s.Layer);
        if (!table.isEmpty()) {
            DbaseReader r(table);
            // Objects count from 0 and table rows from 1: object 0 has row 1.
            const quint32 row = quint32(s.Object + 1);
            for (int i = 0; i < r.Fields().size() && it.Caption.isEmpty(); ++i)
                if (r.Fields()[i].Type == 'C')
                    it.Caption = r.Value(row, i);
            if (it.Caption.isEmpty() && !r.Fields().isEmpty())
                it.Caption = r.Value(row, 0);
        }
        m_items.append(it);
    }
    // Forgets the old position and fields first, so an empty selection, or a first object without
    // a table, doesn't keep the previous object's values.
    m_current = -1;
    Fields.clear();
    if (!m_items.isEmpty())
        ShowObjectFields(0);
    return m_items;
}

// The index is tested against both lists, since the selection can have become shorter after the
// items were filled.
void ObjectInfo::ShowObjectFields(int index) {
    if (index < 0 || index >= m_items.size() || index >= m_doc.Selection.size())
        return;
    const TMapSelItem& s = m_doc.Selection[index];
    // Object 4 of "parcels.shp" reads "parcels.shp:5", the number being that of its table row.
    LabelLayer = m_items[index].Layer + QLatin1Char(':') + QString::number(s.Object + 1);
    m_current = index;
    const QString table = TablePath(s.Layer);
    if (table.isEmpty())
        return; // the field list stays as it was
    DbaseReader r(table);
    Fields.clear();
    for (int i = 0; i < r.Fields().size(); ++i) {
        const bool logical = r.Fields()[i].Type == 'L';
        QString v = r.Value(quint32(s.Object + 1), i);
        if (logical)
            v = v.toLower();
        Fields.append(Field{r.Fields()[i].Name, v, logical});
    }
}

void ObjectInfo::MoveTo(int index) {
    // Saving comes first because showing replaces Fields and the current index; if the save
    // throws, the object and its edited values stay current.
    SaveObjectFields();
    ShowObjectFields(index);
}

// Changes are made on the opened table and reach the file only at Save, so a value that throws on
// the way leaves the file untouched. Returns true only when something was stored.
bool ObjectInfo::write(int item, const QVector<Field>& fields) {
    const TMapSelItem& s = m_doc.Selection[item];
    const QString table = TablePath(s.Layer);
    if (table.isEmpty())
        throw VlmError(QStringLiteral("Не найдена таблица слоя %1").arg(m_items.value(item).Layer));
    DbaseEditor t(table);
    const quint32 row = quint32(s.Object + 1);
    // An object can have a shape but no table row; it is passed over without an error.
    if (row > t.RecordCount())
        return false;
    bool changed = false;
    for (const Field& f : fields) {
        const int i = t.FieldIndex(f.Name.trimmed());
        if (i < 0 || f.Name.trimmed().compare(QLatin1String("id"), Qt::CaseInsensitive) == 0)
            continue;
        // What reads as it did is left as it is stored.
        if (t.Value(row, i).compare(f.Value.trimmed(), Qt::CaseInsensitive) == 0 &&
            (f.Logical || t.Value(row, i) == f.Value.trimmed()))
            continue;
        // SetValue stands to the left of || so that it runs for each field; the other way round,
        // the first change would stop all later fields from being written.
        changed = t.SetValue(row, i, f.Value) || changed;
    }
    // The date is set only if the table has this column and a value really changed, so merely
    // paging through objects doesn't touch it.
    const int date = t.FieldIndex(QStringLiteral("DATEEDIT"));
    if (changed && date >= 0)
        t.SetDate(row, date, QDate::currentDate());
    if (changed)
        t.Save();
    return changed;
}

void ObjectInfo::SaveObjectFields() {
    if (m_current < 0 || m_current >= m_doc.Selection.size())
        return;
    const int layer = m_doc.Selection[m_current].Layer;
    if (layer < 0 || layer >= m_doc.View.Project.Layers.size() || !m_doc.View.Project.Layers[layer].Edited)
        return;
    // Logical values are brought to the lower case in which ShowObjectFields presents them, in
    // Fields itself, so the shown list changes too.
    for (Field& f : Fields)
        if (f.Logical)
            f.Value = f.Value.trimmed().toLower();
    write(m_current, Fields);
}

void ObjectInfo::AssignToAll(int field) {
    if (field < 0 || field >= Fields.size())
        return;
    // A copy is normalised and written; Fields keeps the value as typed. Each object is saved by
    // its own write, so when one throws, those before it stay stored.
    Field f = Fields[field];
    if (f.Logical)
        f.Value = f.Value.trimmed().toLower();
    for (int i = 0; i < m_doc.Selection.size() && i < m_items.size(); ++i)
        write(i, {f});
}

QString ObjectInfo::AttachedFile(const QString& value) const {
    if (!value.contains(QLatin1Char('.')))
        return QString();
    QString path = value.trimmed();
    // Stored names may use backslashes: "docs\plan.pdf" becomes "docs/plan.pdf" and is then looked
    // up under the layer folder.
    path.replace(QLatin1Char('\\'), QLatin1Char('/'));
    if (QFileInfo(path).isRelative())
        path = QDir(m_doc.LayerFolder).filePath(path);
    return QFileInfo(path).isFile() ? path : QString();
}

QStringList ObjectInfo::FieldValues(int field) const {
    if (m_current < 0 || m_current >= m_doc.Selection.size() || field < 0 || field >= Fields.size())
        return {};
    const QString table = TablePath(m_doc.Selection[m_current].Layer);
    if (table.isEmpty())
        return {};
    const DbaseEditor t(table);
    const int column = t.FieldIndex(Fields[field].Name);
    if (column < 0 || t.Fields()[column].Type != 'C')
        return {};
    QStringList values;
    for (quint32 row = 1; row <= t.RecordCount(); ++row) {
        // Rows marked as deleted stay in the file and in the row count, so they have to be skipped
        // here.
        if (t.Deleted(row))
            continue;
        const QString v = t.Value(row, column);
        if (!v.trimmed().isEmpty())
            values.append(v);
    }
    values.sort();
    values.removeDuplicates();
    return values;
}

void ObjectInfo::InsertFile(int field, const QString& path) {
    // Changes only the value in memory; the table gets it with the next SaveObjectFields or
    // AssignToAll.
    if (field >= 0 && field < Fields.size())
        Fields[field].Value = MapFunctions::RelativePath(path, m_doc.LayerFolder);
}
