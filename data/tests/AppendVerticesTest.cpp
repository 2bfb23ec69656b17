// Runs of vertices appended in bulk give the rows that appending them one by
// one through the point datasets gives, and are refused where those are.
#include "ModulesFixture.h"
#include "WorkingRows.h"
#include "platform/dataset/Dataset.h"

using namespace WorkingRows;

namespace {
// A vertex as the tests give it: number (null: the numbering's), name, X, Y.
struct Vertex {
    QVariant Number;
    const char* Name;
    double X, Y;
};

QList<QVariantHash> hashes(const std::vector<Vertex>& run) {
    QList<QVariantHash> rows;
    for (const Vertex& v : run) {
        // Name and Number are left out of the hash when the vertex has none. A missing Number is
        // what asks for the next one in the numbering.
        QVariantHash h{{"X", v.X}, {"Y", v.Y}};
        if (v.Name)
            h.insert("Name", u(v.Name));
        if (!v.Number.isNull())
            h.insert("Number", v.Number);
        rows << h;
    }
    return rows;
}

// The same run as a source of chunks of the module's chunk size, with names.
TDM1::VertexSource source(const TDM1& dm, const std::vector<Vertex>& run) {
    // The closure keeps its own copy of the run and its position between calls, hence mutable; dm
    // is held by reference and must outlive it. Five vertices with a chunk size of 2 come out as
    // 2, 2 and 1, and a further call adds nothing. Rows already in the chunk count towards its
    // size.
    return [&dm, run, next = size_t(0)](std::vector<TDM1::VertexValues>& chunk) mutable {
        for (; next < run.size() && chunk.size() < size_t(dm.VertexChunkRows); ++next) {
            const Vertex& v = run[next];
            TDM1::VertexValues row;
            row.X = v.X;
            row.Y = v.Y;
            if (!v.Number.isNull())
                row.Number = v.Number.toDouble();
            if (v.Name)
                row.Name = u(v.Name);
            chunk.push_back(row);
        }
    };
}

// The run appended one by one through the dataset, after its recNo-th row (0: after the last).
void appendThrough(Dataset& ds, const std::vector<Vertex>& run, int recNo) {
    // The cursor is placed once, before the loop. Each later insert starts from the row just
    // posted, which keeps the run in its order.
    if (recNo > 0)
        ds.setRecNo(recNo);
    else if (!ds.isEmpty())
        ds.last();
    for (const Vertex& v : run) {
        if (recNo > 0)
            ds.insert();
        else
            ds.append();
        // Without a number the field is left alone, so the dataset's own numbering fills it.
        if (!v.Number.isNull())
            ds.fieldByName("Number").setValue(v.Number);
        if (v.Name)
            ds.fieldByName("Name").setAsString(u(v.Name));
        ds.fieldByName("X").setValue(v.X);
        ds.fieldByName("Y").setValue(v.Y);
        ds.post();
    }
}

// The stored rows of one parent as text, in SortNumber order.
QStringList stored(const Modules& m, const QString& table, const QString& link, const QString& key,
                   const QVariant& parent) {
    // Names of tables and columns cannot be bound, so they are joined into the text; the parent's
    // key is bound. The row's key settles the order where SortNumbers are equal.
    QSqlQuery q = m.run("Select SortNumber, Number, Name, X, Y From " + table + " Where " + link +
                            " = ? Order By SortNumber, " + key,
                        {parent});
    QStringList rows;
    // The keys stay out of the text, since they differ between the two parents being compared.
    // Numbers go through double so that both back ends print them alike.
    while (q.next())
        rows << QString("%1 %2 %3 %4 %5")
                    .arg(q.value(0).toDouble())
                    .arg(q.value(1).toDouble())
                    .arg(q.value(2).toString())
                    .arg(q.value(3).toDouble())
                    .arg(q.value(4).toDouble());
    return rows;
}
} // namespace

VLM_BOTH_BACKENDS(AppendVertices, GivesTheRowsTheDatasetsAppend, DbKind kind) {
    Modules m(kind);
    const int a = addParcel(m, "A");
    const int b = addParcel(m, "B");
    // These two kinds of parent are inserted beforehand for both parcels. The other four kinds
    // start without a parent, which the first vertex has to bring about.
    for (int parcel : {a, b}) {
        m.run("Insert Into Servitut (ID_Object) Values (?)", {parcel});
        m.run("Insert Into Limination (ID_Object) Values (?)", {parcel});
    }
    startWorking(m);
    TDM1& dm = *m.dm1;

    // Named and unnamed vertices, a fractional number, then two vertices
    // after the second one.
    const std::vector<Vertex> first = {{1, "1", 10, 20},
                                       {{}, nullptr, 11, 21},
                                       {5.5, "5.5", 12, 22},
                                       {{}, nullptr, 13, 23},
                                       {1, "1", 10, 20}};
    // One vertex takes its number from the numbering and one brings its own, so both ways are also
    // tried in the middle of a run.
    const std::vector<Vertex> inserted = {{{}, nullptr, 30, 40}, {7, "7", 31, 41}};

    struct Case {
        Dataset* points;
        Dataset* parents;
        // link is the parent's key, present in both tables; key is the point row's own.
        const char *table, *link, *key;
    } cases[] = {
        {dm.TbPoint, dm.TbPolygon, "Point", "ID_Polygon", "ID_Point"},
        {dm.TbPlanPoint, dm.TbPlan, "LandPoint", "ID_Land", "ID_Point"},
        {dm.TbAgroPoint, dm.TbAgro, "GroundPoint", "ID_Ground", "ID_Point"},
        {dm.TbNotePoint, dm.TbNote, "NotePoint", "ID_Note", "ID_NotePoint"},
        {dm.TbServPoint, dm.TbServitut, "ServPoint", "ID_Servitut", "ID_ServPoint"},
        {dm.TbLimPoint, dm.TbLimination, "LimPoint", "ID_Limination", "ID_LimPoint"},
    };
    for (const Case& c : cases) {
        const std::string label = c.table;
        Dataset& parents = opened(c.parents);
        Dataset& points = opened(c.points);

        // Parcel A gets the expected rows through the dataset, vertex by vertex, and parcel B the
        // same runs in bulk.
        toParcel(m, "A");
        appendThrough(points, first, 0);
        appendThrough(points, inserted, 2);
        // Read after the appends, because for four of the tables there is no parent row before
        // them.
        const QVariant parentA = parents.fieldByName(c.link).Value();

        toParcel(m, "B");
        // The parcel starts with its inserted servitude or restriction, and with no parent at all
        // for the other tables.
        ASSERT_EQ(parents.recordCount(), c.parents == dm.TbServitut || c.parents == dm.TbLimination ? 1 : 0)
            << label;
        // The keys come back in the order of the run, so keys[1] is the second vertex and serves
        // below as the row to insert after.
        const QVariantList keys = dm.AppendVertices(&points, hashes(first));
        ASSERT_EQ(keys.size(), qsizetype(first.size())) << label;
        // The parent was made as for a first vertex; the dataset stands on the last new row.
        EXPECT_EQ(parents.recordCount(), 1) << label;
        EXPECT_EQ(points.recordCount(), int(first.size())) << label;
        EXPECT_EQ(points.fieldByName(c.key).Value(), keys.last()) << label;
        // The second new row is at position 2.
        dm.AppendVertices(&points, hashes(inserted), {QVariant(), keys[1]});
        const QVariant parentB = parents.fieldByName(c.link).Value();

        // 5 + 2 = 7 rows. SortNumber is part of the text, so the rows pushed down by the insertion
        // must be renumbered the same way too.
        const QStringList expected = stored(m, c.table, c.link, c.key, parentA);
        EXPECT_EQ(expected.size(), 7) << label;
        EXPECT_EQ(stored(m, c.table, c.link, c.key, parentB), expected) << label;
    }
}

VLM_BOTH_BACKENDS(AppendVertices, RefusesWhatTheDatasetsRefuseAndWritesNothing, DbKind kind) {
    Modules m(kind);
    const int a = addParcel(m, "A");
    // The parcel gets a servitude but no restriction, which is what the case without a parent
    // relies on.
    m.run("Insert Into Servitut (ID_Object) Values (?)", {a});
    startWorking(m);
    toParcel(m, "A");
    TDM1& dm = *m.dm1;
    // Three vertices, so that a failure at SortNumber 3 strikes when two rows have already been
    // written.
    const QList<QVariantHash> run = hashes({{1, "1", 1, 1}, {2, "2", 2, 2}, {3, "3", 3, 3}});
    const int serv = m.value("Select Max(ID_Servitut) From Servitut").toInt();

    struct Case {
        const char* label;
        std::function<void()> setUp;
        Dataset* points;
        // The parent's key, then the key of the row to go after. Left empty, the run goes to the
        // end of the current parent.
        TDM1::VertexPlace place;
        const char* error; // nullptr: stored
    } cases[] = {
        {"no right 22",
         [&] { dm.CanEditPoints = false; },
         dm.TbPoint,
         {},
         "Нет прав на изменение координат и контуров"},
        {"annotations need no right 22", [&] { dm.CanEditPoints = false; }, dm.TbNotePoint, {}, nullptr},
        {"restriction without a parent",
         [] {},
         dm.TbLimPoint,
         {},
         "Поле 'ID_Limination' должно иметь значение"},
        {"base row of another parent", [] {}, dm.TbServPoint, {serv, 999999}, "Вершина 999999 не найдена"},
        {"the third insert fails",
         [&] { failOn(m, "Point", "INSERT", "NEW.SortNumber = 3"); },
         dm.TbPoint,
         {},
         "injected failure"},
    };
    for (const Case& c : cases) {
        // Cases that take the right away would otherwise spoil the ones after them. The injected
        // failure is not taken back, so its case stands last.
        dm.CanEditPoints = true;
        c.setUp();
        // Contours are counted along with the points: a parent made for a run that then fails
        // would show up as one row more.
        const int before = count(m, "Select Count(*) From Polygon") + count(m, "Select Count(*) From Point") +
                           count(m, "Select Count(*) From LimPoint") +
                           count(m, "Select Count(*) From ServPoint");
        const QString error = message([&] { dm.AppendVertices(c.points, run, c.place); });
        const int after = count(m, "Select Count(*) From Polygon") + count(m, "Select Count(*) From Point") +
                          count(m, "Select Count(*) From LimPoint") +
                          count(m, "Select Count(*) From ServPoint");
        // The expected text is searched for within the message, as a driver may wrap it in words
        // of its own.
        if (c.error) {
            EXPECT_TRUE(error.contains(u(c.error))) << c.label << ": " << error.toStdString();
            EXPECT_EQ(after, before) << c.label;
        } else {
            EXPECT_EQ(error, QString()) << c.label;
        }
    }
    // The contour made for the failed run went with it, from the dataset too.
    EXPECT_TRUE(opened(dm.TbPolygon).isEmpty());
    dm.CanEditPoints = true;
}

// A run written a chunk at a time gives the rows AppendVertices gives, in
// every vertex table, whatever the chunk's size.
VLM_BOTH_BACKENDS(AppendVertexRun, GivesTheRowsOfAppendVertices, DbKind kind) {
    Modules m(kind);
    const int a = addParcel(m, "A");
    const int b = addParcel(m, "B");
    for (int parcel : {a, b}) {
        m.run("Insert Into Servitut (ID_Object) Values (?)", {parcel});
        m.run("Insert Into Limination (ID_Object) Values (?)", {parcel});
    }
    startWorking(m);
    TDM1& dm = *m.dm1;
    const std::vector<Vertex> first = {{1, "1", 10, 20},
                                       {{}, nullptr, 11, 21},
                                       {5.5, "5.5", 12, 22},
                                       {{}, nullptr, 13, 23},
                                       {1, "1", 10, 20}};
    // The third vertex has a name but no number, a mix the datasets test does not try.
    const std::vector<Vertex> inserted = {{{}, nullptr, 30, 40}, {7, "7", 31, 41}, {{}, "8", 32, 42}};
    struct Case {
        Dataset* points;
        Dataset* parents;
        const char *table, *link, *key;
    } cases[] = {
        {dm.TbPoint, dm.TbPolygon, "Point", "ID_Polygon", "ID_Point"},
        {dm.TbPlanPoint, dm.TbPlan, "LandPoint", "ID_Land", "ID_Point"},
        {dm.TbAgroPoint, dm.TbAgro, "GroundPoint", "ID_Ground", "ID_Point"},
        {dm.TbNotePoint, dm.TbNote, "NotePoint", "ID_Note", "ID_NotePoint"},
        {dm.TbServPoint, dm.TbServitut, "ServPoint", "ID_Servitut", "ID_ServPoint"},
        {dm.TbLimPoint, dm.TbLimination, "LimPoint", "ID_Limination", "ID_LimPoint"},
    };
    // The first run of 5 is cut into 1+1+1+1+1, 2+2+1 and 3+2, and 2000 takes it whole. Position
    // and numbering must carry over from chunk to chunk.
    for (const int chunk : {1, 2, 3, 2000}) {
        for (const Case& c : cases) {
            const std::string label = std::string(c.table) + " by " + std::to_string(chunk);
            Dataset& parents = opened(c.parents);
            Dataset& points = opened(c.points);
            // Set before the run starts, because the source reads it on every call.
            dm.VertexChunkRows = chunk;

            toParcel(m, "A");
            // Here AppendVertices supplies the expected rows, which the test above compares with
            // the datasets.
            const QVariantList keys = dm.AppendVertices(&points, hashes(first));
            dm.AppendVertices(&points, hashes(inserted), {QVariant(), keys[1]});
            const QVariant parentA = parents.fieldByName(c.link).Value();

            toParcel(m, "B");
            // The result is the number of vertices written, not their keys as with AppendVertices.
            EXPECT_EQ(dm.AppendVertexRun(&points, TDM1::VertexName, source(dm, first)), qint64(first.size()))
                << label;
            // The dataset stands on the last new row.
            EXPECT_EQ(points.recordCount(), int(first.size())) << label;
            EXPECT_EQ(points.fieldByName("X").AsFloat(), 10) << label;
            // The first and the last vertex share X = 10, so it takes SortNumber 5 to tell that
            // the dataset stands on the last.
            EXPECT_EQ(points.fieldByName("SortNumber").AsFloat(), 5) << label;
            // With no keys returned, the key of the row to insert after is read from the dataset
            // at position 2.
            points.setRecNo(2);
            const QVariant second = points.fieldByName(c.key).Value();
            dm.AppendVertexRun(&points, TDM1::VertexName, source(dm, inserted), {QVariant(), second});
            const QVariant parentB = parents.fieldByName(c.link).Value();

            const QStringList expected = stored(m, c.table, c.link, c.key, parentA);
            EXPECT_EQ(expected.size(), 8) << label;
            EXPECT_EQ(stored(m, c.table, c.link, c.key, parentB), expected) << label;
            // Empties the table for both parcels, so the next chunk size starts without points and
            // the 8 rows expected are not added to older ones. The parents stay.
            m.run(QString("Delete From %1").arg(c.table));
        }
    }
}

// Refused where AppendVertices refuses; a failure in a later chunk leaves
// nothing, the contour made for the run included.
VLM_BOTH_BACKENDS(AppendVertexRun, RefusesWhatAppendVerticesRefusesAndWritesNothing, DbKind kind) {
    Modules m(kind);
    const int a = addParcel(m, "A");
    m.run("Insert Into Servitut (ID_Object) Values (?)", {a});
    startWorking(m);
    toParcel(m, "A");
    TDM1& dm = *m.dm1;
    // The four vertices make the chunks 1, 2 and 3, 4. The failure at SortNumber 3 therefore hits
    // the first row of the second chunk, when the first chunk is already written.
    dm.VertexChunkRows = 2;
    const std::vector<Vertex> run = {{1, "1", 1, 1}, {2, "2", 2, 2}, {3, "3", 3, 3}, {4, "4", 4, 4}};
    const int serv = m.value("Select Max(ID_Servitut) From Servitut").toInt();
    struct Case {
        const char* label;
        std::function<void()> setUp;
        Dataset* points;
        TDM1::VertexPlace place;
        const char* error;
    } cases[] = {
        {"no right 22",
         [&] { dm.CanEditPoints = false; },
         dm.TbPoint,
         {},
         "Нет прав на изменение координат и контуров"},
        {"restriction without a parent",
         [] {},
         dm.TbLimPoint,
         {},
         "Поле 'ID_Limination' должно иметь значение"},
        {"base row of another parent", [] {}, dm.TbServPoint, {serv, 999999}, "Вершина 999999 не найдена"},
        {"the third insert, in the second chunk, fails",
         [&] { failOn(m, "Point", "INSERT", "NEW.SortNumber = 3"); },
         dm.TbPoint,
         {},
         "injected failure"},
    };
    for (const Case& c : cases) {
        dm.CanEditPoints = true;
        // The right is given back before setUp, so a case can take it away for itself alone.
        c.setUp();
        const int before = count(m, "Select Count(*) From Polygon") + count(m, "Select Count(*) From Point") +
                           count(m, "Select Count(*) From LimPoint") +
                           count(m, "Select Count(*) From ServPoint");
        const QString error =
            message([&] { dm.AppendVertexRun(c.points, TDM1::VertexName, source(dm, run), c.place); });
        const int after = count(m, "Select Count(*) From Polygon") + count(m, "Select Count(*) From Point") +
                          count(m, "Select Count(*) From LimPoint") +
                          count(m, "Select Count(*) From ServPoint");
        EXPECT_TRUE(error.contains(u(c.error))) << c.label << ": " << error.toStdString();
        EXPECT_EQ(after, before) << c.label;
    }
    // The dataset must have let go of the failed run's contour as well, not just the table.
    EXPECT_TRUE(opened(dm.TbPolygon).isEmpty());
    dm.CanEditPoints = true;
}
