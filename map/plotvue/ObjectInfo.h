#pragma once
#include <QString>
#include <QStringList>
#include <QVector>

class MapDocument;

// The attribute rows of the objects selected on the map, as the object
// information panel shows and edits them: one row of the layer's table per
// object, the row at object index + 1. Values are written by their field's
// type; "ID" is never written; "DATEEDIT" takes today's date when a value
// changed.
class ObjectInfo {
public:
    explicit ObjectInfo(MapDocument& doc);

    struct Item {
        QString Layer;   // the layer's file name without its folder
        QString Caption; // the first non-empty text value, else the first value
    };
    struct Field {
        QString Name;
        QString Value;
        bool Logical = false;
    };

    // The selection's objects; shows the current one.
    const QVector<Item>& FillObjectList();
    const QVector<Item>& Items() const { return m_items; }
    // The fields of item `index` become the edited ones.
    void ShowObjectFields(int index);
    int Current() const { return m_current; }
    QVector<Field> Fields;
    QString LabelLayer;
    bool PriorEnabled() const { return m_items.size() >= 2 && m_current > 0; }
    bool NextEnabled() const { return m_items.size() >= 2 && m_current + 1 < m_items.size(); }
    // Saves the current object's fields, then shows item `index`.
    void MoveTo(int index);

    // Writes the edited fields of the current object when its layer is
    // editable. A value its field cannot hold throws VlmError naming the
    // field; nothing of the row is written then.
    void SaveObjectFields();
    // Writes the value of field row `field` to every selected object,
    // whatever its layer's editable mark.
    void AssignToAll(int field);
    // The table of the layer, found ignoring letter case; empty when none.
    QString TablePath(int layer) const;
    // The file of a field's value to open: a relative name in the layer
    // folder; empty unless it names an existing file with a ".".
    QString AttachedFile(const QString& value) const;
    // The values the current object's table holds in field row `field`, for
    // a text field: each non-empty value once, in ascending order; empty
    // for other fields.
    QStringList FieldValues(int field) const;
    // Field row `field` takes the chosen file's name relative to the layer
    // folder.
    void InsertFile(int field, const QString& path);

private:
    bool write(int item, const QVector<Field>& fields);

    MapDocument& m_doc;
    QVector<Item> m_items;
    int m_current = -1;
};
