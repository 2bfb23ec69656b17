// The import pane's lines saved into the current parcel's point tables and
// as a cosmetic annotation, on both back ends.
#include "exchange/points/PointSave.h"
#include "common/GreedGauges.h"
#include "exchange/tests/ErrorText.h"
#include "exchange/tests/ImportModules.h"
#include "platform/VlmError.h"
#include "testsupport/RegisterBuilder.h"

namespace {
using Order = PointPane::SaveOrder;
using PointSave::Target;

QString u(const char* s) {
    return QString::fromUtf8(s);
}

// A parcel whose contour is a closed ring numbered 1 to 7 and 1 again,
// sorted 1 to 8, made current in the working module.
int ringParcel(Modules& m) {
    const RegisterBuilder build(m.conn());
    static int made = 0;
    const int id =
        build.parcel({.IKN = QStringLiteral("4810136900:01:001:%1").arg(++made, 4, 10, QChar('0'))});
    const int polygon = build.contour({.ID_Object = id});
    std::vector<RowPoint> ring;
    for (int n = 1; n <= 7; ++n)
        ring.push_back({double(n), 100.0 + n, 200.0 + n});
    ring.push_back({1, 101, 201});
    build.points(VertexTable::Parcel(), polygon, ring);
    DM1->QbObject->refresh();
    EXPECT_TRUE(DM1->QbObject->locate(QStringLiteral("ID_Object"), id));
    return id;
}

// "number sort x y z name" of a table's rows under the parcel, by sort
// number and key.
QStringList rows(Modules& m, const char* table, const char* link, const char* parent, int parcel) {
    QSqlQuery q =
        m.run(QStringLiteral("Select P.Number, P.SortNumber, P.X, P.Y, P.Z, P.Name From %1 P Join %2 G "
                             "On G.%3 = P.%3 Where G.ID_Object = ? Order By P.SortNumber, P.Number")
                  .arg(QString::fromLatin1(table), QString::fromLatin1(parent), QString::fromLatin1(link)),
              {parcel});
    QStringList out;
    while (q.next()) {
        QStringList cells;
        for (int i = 0; i < 5; ++i)
            cells << QString::number(q.value(i).toDouble(), 'g', 12);
        out << cells.join(' ') + ' ' + q.value(5).toString();
    }
    return out;
}
QStringList parcelPoints(Modules& m, int parcel) {
    return rows(m, "Point", "ID_Polygon", "Polygon", parcel);
}

PointPane paneOf(const QStringList& lines, Order order = Order::AfterLast, const char* start = "0") {
    PointPane p;
    p.Lines = lines;
    p.Order = order;
    p.Edit3 = QString::fromLatin1(start);
    return p;
}
const QStringList kThree = {"1 5000.5 6000.5 10.5 A", "2 5001.5 6001.5 11.5 B", "3 5002.5 6002.5 12.5 C"};
} // namespace

VLM_BOTH_BACKENDS(PointSave, NumberingRules, DbKind kind) {
    Modules m(kind);
    startRegister(m);
    const struct {
        const char* what;
        Order order;
        const char* start;
        int current;       // the current row's number; 0 leaves the cursor as it is
        QStringList added; // "number sort"
    } cases[] = {
        // The last two rows are numbered 7 and 1: the base is 7.
        {"after the last", Order::AfterLast, "0", 0, {"8 9", "9 10", "10 11"}},
        // Numbers run by the pane line's index.
        {"from line 2", Order::AfterLast, "2", 0, {"10 11"}},
        {"between", Order::Between, "0", 4, {"40 4", "41 4", "42 4"}},
        {"after the current", Order::AfterCurrent, "0", 4, {"5 5", "6 6", "7 7"}},
    };
    GreedGauges gauges;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const int id = ringParcel(m);
        if (c.current) {
            ASSERT_TRUE(DM1->TbPoint->locate(QStringLiteral("Number"), c.current));
        }
        const QStringList before = parcelPoints(m, id);
        const PointSave::Result r =
            PointSave::Save(*DM1, m.conn(), paneOf(kThree, c.order, c.start), Target::Parcel, gauges);
        EXPECT_EQ(r.Points, c.added.size());
        QStringList added;
        for (const QString& row : parcelPoints(m, id))
            if (!before.contains(row))
                added << row.section(' ', 0, 1);
        added.sort();
        QStringList expected = c.added;
        expected.sort();
        EXPECT_EQ(added, expected);
        EXPECT_FALSE(gauges.state().Visible);
    }
}

VLM_BOTH_BACKENDS(PointSave, ValuesNamesAndTargets, DbKind kind) {
    Modules m(kind);
    startRegister(m);
    GreedGauges gauges;
    int id = ringParcel(m);

    // Offsets by the given X and Y; the name under "наименование точки".
    PointPane pane = paneOf({"7 5000.5 -6000.5 10.5 КТ1"});
    pane.Offsets = PointPane::Offset::Given;
    pane.Edit1 = QStringLiteral("1000000");
    pane.Edit2 = QStringLiteral("0");
    PointSave::Save(*DM1, m.conn(), pane, Target::Parcel, gauges);
    EXPECT_EQ(parcelPoints(m, id).last(), u("8 9 1005000.5 -6000.5 10.5 КТ1"));
    // Under "только отрицательные" a negative value gains a million; no
    // name under another comment option.
    pane.Offsets = PointPane::Offset::NegativeOnly;
    pane.Comments = PointPane::Comment::Number;
    PointSave::Save(*DM1, m.conn(), pane, Target::Parcel, gauges);
    EXPECT_EQ(parcelPoints(m, id).last(), u("9 10 5000.5 993999.5 10.5 "));

    // A soil group is made for a parcel without one; plan, soil group and
    // restriction points never get a name.
    pane.Comments = PointPane::Comment::PointName;
    PointSave::Save(*DM1, m.conn(), pane, Target::Agro, gauges);
    EXPECT_EQ(m.value("Select Name From Ground Where ID_Object = ?", {id}).toString(), u("агрогруппа"));
    EXPECT_EQ(rows(m, "GroundPoint", "ID_Ground", "Ground", id), QStringList{u("1 1 5000.5 993999.5 10.5 ")});
    PointSave::Save(*DM1, m.conn(), pane, Target::Plan, gauges);
    EXPECT_EQ(rows(m, "LandPoint", "ID_Land", "Land", id), QStringList{u("1 1 5000.5 993999.5 10.5 ")});

    // Without a current restriction nothing is written.
    EXPECT_EQ(errorOf([&] { PointSave::Save(*DM1, m.conn(), pane, Target::Restriction, gauges); }),
              u("У участка нет текущего ограничения"));
    const RegisterBuilder build(m.conn());
    build.restriction({.ID_Object = id});
    DM1->TbLimination->refresh();
    PointSave::Save(*DM1, m.conn(), paneOf(kThree), Target::Restriction, gauges);
    EXPECT_EQ(rows(m, "LimPoint", "ID_Limination", "Limination", id),
              (QStringList{"1 1 5000.5 6000.5 10.5 ", "2 2 5001.5 6001.5 11.5 ", "3 3 5002.5 6002.5 12.5 "}));

    // The annotation of the cosmetic layer: its points keep the names and
    // get no offsets.
    pane.Offsets = PointPane::Offset::Given;
    PointSave::Save(*DM1, m.conn(), pane, Target::Note, gauges);
    QSqlQuery noteRow = m.run(
        "Select Note, ID_Layer, ID_Type, ShowNames, FontSize, TextColor From Note Where ID_Object = ?", {id});
    ASSERT_TRUE(noteRow.next());
    QVariantList note;
    for (int i = 0; i < 6; ++i)
        note << noteRow.value(i);
    ASSERT_EQ(note.size(), 6);
    EXPECT_EQ(note[0].toString(), u("Создан из окна импорта координат"));
    EXPECT_EQ(note[1].toInt(), 2);
    EXPECT_EQ(note[2].toInt(), 2);
    EXPECT_TRUE(note[3].toBool());
    EXPECT_EQ(note[4].toInt(), 10);
    EXPECT_EQ(note[5].toInt(), 16711680);
    EXPECT_EQ(rows(m, "NotePoint", "ID_Note", "Note", id), QStringList{u("1 1 5000.5 -6000.5 10.5 КТ1")});
}

VLM_BOTH_BACKENDS(PointSave, AllOrNothing, DbKind kind) {
    Modules m(kind);
    startRegister(m);
    GreedGauges gauges;
    const int id = ringParcel(m);
    const QStringList points = tableSnapshot(m, "Point");

    // No line from the start line on: nothing to write, no error.
    EXPECT_EQ(
        PointSave::Save(*DM1, m.conn(), paneOf(kThree, Order::AfterLast, "3"), Target::Parcel, gauges).Points,
        0);
    const struct {
        const char* what;
        PointPane pane;
        const char* error;
    } bad[] = {
        {"a bad line", paneOf({kThree[0], "2 1e999 6 7", kThree[2]}), "Строка 2:"},
        // A line without Y is refused, not read as Y = 0.
        {"a line without Y", paneOf({kThree[0], kThree[1], "00002 54321"}), "Строка 3: нет координаты Y"},
        // A file cut after a point's number: the line is refused, not read
        // as a vertex at (0, 0, 0).
        {"a line of its number only", paneOf({kThree[0], kThree[1], "00002"}),
         "Строка 3: нет координат X и Y"},
        {"a number of 309 digits",
         paneOf({kThree[0], QStringLiteral("2 1") + QString(309, u'0') + QStringLiteral(" 6 7")}),
         "Строка 2:"},
        {"a bad start line", paneOf(kThree, Order::AfterLast, "a"), "Операции со строки"},
        {"a bad offset",
         [] {
             PointPane p = paneOf(kThree);
             p.Offsets = PointPane::Offset::Given;
             p.Edit2 = QStringLiteral("y");
             return p;
         }(),
         "Смещение Y"},
        // Checked also while the offsets take only negative values.
        {"a bad unused offset",
         [] {
             PointPane p = paneOf(kThree);
             p.Edit1 = QStringLiteral("1.5");
             return p;
         }(),
         "Смещение Х"},
    };
    for (const auto& b : bad) {
        SCOPED_TRACE(b.what);
        EXPECT_TRUE(errorOf([&] {
                        PointSave::Save(*DM1, m.conn(), b.pane, Target::Parcel, gauges);
                    }).startsWith(u(b.error)));
        EXPECT_EQ(tableSnapshot(m, "Point"), points);
    }

    // The server refusing the third row: none of the three stays.
    QSqlQuery q(m.conn().database());
    if (m.isPg()) {
        ASSERT_TRUE(q.exec("CREATE OR REPLACE FUNCTION pts_refuse() RETURNS trigger LANGUAGE plpgsql AS "
                           "$$ BEGIN RAISE EXCEPTION 'injected failure'; END $$"));
        ASSERT_TRUE(
            q.exec("CREATE TRIGGER pts_refuse BEFORE INSERT ON point FOR EACH ROW WHEN (NEW.x = 5002.5) "
                   "EXECUTE FUNCTION pts_refuse()"));
    } else {
        ASSERT_TRUE(
            q.exec("CREATE TRIGGER pts_refuse BEFORE INSERT ON Point FOR EACH ROW WHEN NEW.X = 5002.5 "
                   "BEGIN SELECT RAISE(ABORT, 'injected failure'); END"));
    }
    EXPECT_TRUE(errorOf([&] {
                    PointSave::Save(*DM1, m.conn(), paneOf(kThree), Target::Parcel, gauges);
                }).contains("injected failure"));
    EXPECT_EQ(tableSnapshot(m, "Point"), points);
    EXPECT_EQ(DM1->TbPoint->recordCount(), 8);

    // A stop on the gauges writes nothing.
    gauges.Pump = [&gauges] { gauges.RequestStop(); };
    EXPECT_TRUE(PointSave::Save(*DM1, m.conn(), paneOf({kThree[0]}), Target::Parcel, gauges).Stopped);
    EXPECT_EQ(tableSnapshot(m, "Point"), points);
    (void)id;
}

// The current parcel's points read into the pane: numbered from 1, the
// code text by the comment option, a second neighbour after the first.
VLM_BOTH_BACKENDS(PointPane, ReadsTheCurrentParcel, DbKind kind) {
    Modules m(kind);
    startRegister(m);
    const int id = ringParcel(m);
    const RegisterBuilder build(m.conn());
    const int second = m.value("Select ID_Point From Point P Join Polygon G On G.ID_Polygon = P.ID_Polygon "
                               "Where G.ID_Object = ? "
                               "And P.SortNumber = 2",
                               {id})
                           .toInt();
    build.neighbour({.ID_Point = second, .Litera = u("А"), .OpisDel = u("Іваненко")});
    build.neighbour({.ID_Point = second, .Litera = u("Б"), .OpisDel = u(" Петренко ")});
    DM1->QbObject->refresh();
    ASSERT_TRUE(DM1->QbObject->locate(QStringLiteral("ID_Object"), id));
    const int current = DM1->TbPoint->recNo();

    PointPane pane;
    pane.Lines = {"header"};
    pane.Comments = PointPane::Comment::Neighbour;
    const Precision::PrecisionSettings precision;
    pane.AppendPoints(pane.PointsOf(*DM1, PointPane::Source::Parcel), precision);
    ASSERT_EQ(pane.Lines.size(), 9);
    EXPECT_EQ(pane.Lines.at(1).mid(49), QString());
    EXPECT_EQ(pane.Lines.at(2).mid(49), u("Іваненко   Петренко"));
    EXPECT_EQ(pane.Lines.at(8).left(5), "00008");
    // Reading again appends again; the grid stays where it was.
    pane.Comments = PointPane::Comment::Number;
    pane.AppendPoints(pane.PointsOf(*DM1, PointPane::Source::Parcel), precision);
    ASSERT_EQ(pane.Lines.size(), 17);
    EXPECT_EQ(pane.Lines.at(16).mid(49), "1");
    EXPECT_EQ(pane.Lines.at(15).mid(49), "7");
    EXPECT_EQ(DM1->TbPoint->recNo(), current);
}
