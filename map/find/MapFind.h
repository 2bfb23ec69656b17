#pragma once
#include "common/MapTypes.h"
#include "map/layers/LayerSql.h"

#include <QHash>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVector>

#include <memory>

class MapDocument;

// The map find window's work without the window: the search statement over
// a layer's table built from the object, street and house boxes, its rows
// and current row, locating their objects on the map, and the quick find's
// three forms of text. A row names its object by its column "ID": the
// object's index is "ID" - 1. Statements run on the layer tables' own
// sandboxes (LayerSql): what the dialogs build runs with bound values, the
// SQL box shows it with its values as quoted literals.
class MapFind {
public:
    explicit MapFind(MapDocument& doc);

    int LayerIndex = -1;
    QVector<MapTypes::TSeekMapRecord> SeekResults;
    // The search boxes.
    QString Object, Street, House;
    // The SQL box.
    QString SqlText;
    // The last quick-find text, by lines.
    QStringList Memo;

    // ---- The query
    bool IsOpen() const { return m_open; }
    const LayerSql::Rows& Rows() const { return m_rows; }
    int Current = -1; // the current row; -1 when none
    // Open with rows and a column "ID": the locate commands may act.
    bool CanLocate() const;
    // The rows name their records in the layer's own table: grid edits
    // are written back.
    bool Editable() const;

    // Showing the window: the active layer becomes the one searched; a query
    // still reading that layer's table is kept with its current row.
    void Show();
    // Whether the box of the object (0), street (1) or house (2) shows: the
    // query has the field the layer names for it.
    bool BoxVisible(int which) const;
    // The non-empty values of a field of the layer's table, grouped.
    QStringList FillValueList(const QString& field);

    // The statement over the layer's table for the boxes, shown in the SQL
    // box and opened. Without the table file the SQL box's text is opened.
    void BuildLayerQuery();
    // "Открыть базу данных": the SQL box's text (the built form with bound
    // values while it stands as built), read only.
    void OpenDatabase();
    // "Выполнить запрос": a SELECT of the SQL box is read and its rows
    // shown (the row count); otherwise the text runs as an UPDATE of the
    // table it names (the records changed).
    int ExecuteQuery();

    // "Найти": the query rebuilt, its first row's object selected.
    void Find();
    // "Найти далее": the next row's object selected; the last row stays.
    void FindNext();
    // Double-click and "Выбор": the current row's object selected.
    void Choose();
    // "Изменение": the objects of the rows (in that order) become the
    // selection; true when it is not empty.
    bool Edit(const QVector<int>& rows);
    // A value typed into the grid, written back when Editable().
    void SetCell(int row, int column, const QString& text);

    // ---- Quick find
    struct QuickResult {
        int Found = 0;
        QString Status;             // for the map window's status panel 5
        QVector<QStringList> Items; // the result list: layer name, value
        bool Expanded = false;      // the quick-find box shows its list
    };
    // Reads the text as an SQL statement, layer-field-value lines or street
    // and house items, selects the objects found and brings them into view.
    QuickResult WMCopyData(const QString& text);
    // A double-click on result `index` of the list: its object is selected
    // and centred. Nothing for a position outside the results.
    void ChooseResult(int index);

    // The first layer of the document whose file name, without folder, in
    // lower case and up to its first ".", occurs in the lower-case text; -1.
    int LayerNamedIn(const QString& text) const;

private:
    // The file of a table name (".dbf" ignoring case) in the folder; empty when none.
    static QString ShapeFileTable(const QString& folder, const QString& name);
    const MapTypes::TMapLayer* layer() const;
    QString tableName() const;
    std::shared_ptr<LayerSql> sandboxFor(const QString& sql);
    // The table file's sandbox, kept while this search lives.
    std::shared_ptr<LayerSql> sandbox(const QString& file);
    void run(const QString& sql, const QVariantList& values);
    void close();
    MapTypes::TMapBox locateRow(int row, bool select);
    int idColumn() const;
    // The row whose fields equal the texts (ignoring case); -1 when none.
    int findRow(const QString& field, const QString& value) const;
    int findRow(const QString& field1, const QString& value1, const QString& field2,
                const QString& value2) const;
    // The street and house search of a result's kind; true when a row matched.
    bool seekRow(int kind, const QString& street, const QString& house);
    void keepBox(int layer, int index, const MapTypes::TMapBox& box);
    void fieldLine(const QString& line);

    MapDocument& m_doc;
    std::shared_ptr<LayerSql> m_table;
    QHash<QString, std::shared_ptr<LayerSql>> m_sandboxes;
    LayerSql::Rows m_rows;
    bool m_open = false;
    QString m_statement; // what the query runs
    // The built statement: as shown, and as run with its values.
    QString m_builtShown, m_builtRun;
    QVariantList m_builtValues;
    // The quick find's kept boxes.
    QVector<MapTypes::TMapBox> m_boxes;
    int m_found = 0;
};
