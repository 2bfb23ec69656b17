// Copy and paste of drawing objects as point text.
#include "drawing/DrawingClipboard.h"
#include "DrawingFixture.h"
#include "RecordingEditorServices.h"
#include "testsupport/ScriptedPrompt.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QRegularExpression>
#include <QSqlRecord>

using namespace VlmTypes;

namespace {
// SortNumber and Number get the same value here, so a test that must tell the two apart has to
// read them from tables or from the parsed text.
TArrPoint vertex(double sort, double x, double y, double h = 0, const QString& name = {}) {
    TArrPoint p;
    p.SortNumber = p.Number = sort;
    p.X = x;
    p.Y = y;
    p.H = h;
    p.Name = name;
    return p;
}

// Keeps the order in which the indices are given, which is also the order of the copied text. The
// indices are not checked, so a test can pass 5 or -1 on purpose.
TSelObjects selectionOf(std::initializer_list<int> objects) {
    TSelObjects s;
    for (int o : objects) {
        TSelObjectItem i;
        i.ObjectIndex = o;
        s.Items.append(i);
    }
    return s;
}

// The clipboard belongs to the whole application and outlives a test, so every test here that
// pastes or reads it sets its own text first.
QString clipboardText() {
    return QGuiApplication::clipboard()->text();
}
void setClipboard(const QString& text) {
    QGuiApplication::clipboard()->setText(text);
}

// The line expected for vertex(7.5, 5432.12345, 1234.5, 2.5, "12"): the order number as five
// digits without its fraction, coordinates to three decimals, a comma as the decimal mark, the
// name last. ReadPointText parses the same line back, so a change of the format shows up in both
// tests.
const char* const kLine7 = "00007       5432,123       1234,500      2,500   12";
} // namespace

// Selects objects 0 and 2 of three. The text is a blank line and three points, then a blank line
// and two points, which makes seven lines. Object 1, with order number 9, must not appear.
TEST(DrawingClipboard, PointTextOfSelectedObjects) {
    TArrObjects model;
    model.Items.resize(3);
    model.Items[0].Points = {vertex(1, 10, 20), vertex(2, 11, 21), vertex(3, 12, 22)};
    model.Items[1].Points = {vertex(9, 0, 0)};
    model.Items[2].Points = {vertex(7.5, 5432.12345, 1234.5, 2.5, QStringLiteral("12")), vertex(8, 1, 2)};
    const QString text =
        DrawingClipboard::PointText(model, selectionOf({0, 2}), Precision::PrecisionSettings());
    const QStringList lines = text.split(QStringLiteral("\r\n"));
    ASSERT_EQ(lines.size(), 7);
    EXPECT_EQ(lines[0], QString());
    EXPECT_TRUE(lines[1].startsWith(QStringLiteral("00001")));
    EXPECT_TRUE(lines[3].startsWith(QStringLiteral("00003")));
    EXPECT_EQ(lines[4], QString());
    EXPECT_EQ(lines[5], QString::fromLatin1(kLine7));
    EXPECT_TRUE(lines[6].startsWith(QStringLiteral("00008")));
    EXPECT_FALSE(text.endsWith(QLatin1Char('\n')));
    // Matches an LF that follows anything but a CR, so a single line broken by LF alone fails the
    // test.
    EXPECT_FALSE(text.contains(QRegularExpression(QStringLiteral("[^\r]\n"))));
    // Selection entries outside the model are passed over.
    EXPECT_EQ(DrawingClipboard::PointText(model, selectionOf({5, -1}), Precision::PrecisionSettings()),
              QString());
}

TEST(DrawingClipboard, ReadPointText) {
    const struct {
        const char* name;
        QString text;
        // The number of points of each object read, in order; an empty list means that no object
        // at all may come out.
        QList<int> sizes;
    } cases[] = {
        {"CR LF", QStringLiteral("\r\n1 10 20\r\n2 11 21\r\n\r\n3 12 22"), {2, 1}},
        {"LF only", QStringLiteral("1 10 20\n2 11 21\n\n3 12 22\n"), {2, 1}},
        {"blank runs", QStringLiteral("1 10 20\r\n  \r\n\t\r\n\r\n2 11 21\r\n\r\n"), {1, 1}},
        {"nothing", QStringLiteral("\r\n \r\n"), {}},
        {"empty", QString(), {}},
    };
    // An object ends at a blank line, and a run of blank lines counts as one break: "blank runs"
    // has three of them, one with spaces and one with a tab, and still gives two objects of one
    // point. Blank lines at the start or end add no empty object.
    for (const auto& c : cases) {
        const TArrObjects objects = DrawingClipboard::ReadPointText(c.text);
        QList<int> sizes;
        for (const TArrPoly& o : objects.Items)
            sizes << int(o.Points.size());
        EXPECT_EQ(sizes, c.sizes) << c.name;
    }
    // The first line uses the decimal comma and the second the point, and both must be read. The
    // second also stops after Y, so its height becomes 0 and its name empty.
    const TArrObjects read =
        DrawingClipboard::ReadPointText(QString::fromLatin1(kLine7) + QStringLiteral("\r\n8 1.5 2"));
    ASSERT_EQ(read.Items.size(), 1);
    const TArrPoint& p = read.Items[0].Points[0];
    EXPECT_DOUBLE_EQ(p.SortNumber, 7);
    EXPECT_DOUBLE_EQ(p.X, 5432.123);
    EXPECT_DOUBLE_EQ(p.Y, 1234.5);
    EXPECT_DOUBLE_EQ(p.H, 2.5);
    EXPECT_EQ(p.Name, QStringLiteral("12"));
    const TArrPoint& q = read.Items[0].Points[1];
    EXPECT_DOUBLE_EQ(q.X, 1.5);
    EXPECT_DOUBLE_EQ(q.H, 0);
    EXPECT_EQ(q.Name, QString());

    // A number that cannot be read, or is not finite, names its line.
    for (const char* text : {"1 10 20\n\n2 5,432,123 1", "1 10 20\n\n2 inf 1", "1 10 20\n\n2 1 nan"}) {
        try {
            DrawingClipboard::ReadPointText(QString::fromLatin1(text));
            // Records the failure without leaving the loop, so the remaining texts are still
            // tried.
            ADD_FAILURE() << "no error for " << text;
        } catch (const VlmError& e) {
            EXPECT_TRUE(e.message().startsWith(QStringLiteral("Строка 3: "))) << e.message().toStdString();
        }
    }
}

namespace {
// Also puts the pick tool down, because pasting does nothing without it. A test of a refusal
// changes TbPick or CanEditPoints after this call, since the call sets both again.
void activate(DrawDb& t, const char* caption, int image = EditorHost::ImageEditable) {
    t.host.LVLayer.Caption = QString::fromUtf8(caption);
    t.host.LVLayer.EditImage = image;
    t.doc->CanEditPoints = [] { return true; };
    t.host.TbPick = true;
}

// Takes the column count from the result itself, so it serves a Select of any width. The rows come
// in the order of the statement, so the callers that compare by position add Order By.
QList<QVariantList> rowsOf(DrawDb& t, const QString& sql, const QVariantList& binds = {}) {
    QList<QVariantList> r;
    QSqlQuery q = TestDb::runOn(t.conn, sql, binds);
    while (q.next()) {
        QVariantList row;
        for (int i = 0; i < q.record().count(); ++i)
            row << q.value(i);
        r << row;
    }
    return r;
}
} // namespace

// Copying needs the pick tool but, unlike pasting, no editable layer: it only reads the drawing,
// so it also adds no undo step.
VLM_BOTH_BACKENDS(DrawingClipboard, CopyFromTheDrawing, DrawDb& t) {
    const int parcel = t.addParcel();
    t.plan(parcel, QStringLiteral("сад"), {{1, 100, 100}, {2, 110, 100}, {3, 110, 110}});
    t.soil(parcel, QStringLiteral("I"), {{1, 300, 300}, {2, 310, 300}});
    t.doc->LoadModel(true);
    t.doc->ComposeParcelPicture();
    const int steps = int(t.doc->History.Steps.size());
    // Index 1 before index 0, against the order of the model, to show that the text follows the
    // order of selection.
    t.doc->Selection = selectionOf({1, 0});
    // A known text that the first copy must leave in place; an empty clipboard would not show
    // whether the copy had written an empty text.
    setClipboard(QStringLiteral("как было"));
    t.doc->CopySelectedToClipboard(); // pick tool up
    EXPECT_EQ(clipboardText(), QStringLiteral("как было"));
    t.host.TbPick = true;
    t.host.LVLayer.EditImage = EditorHost::ImageReadOnly; // not looked at
    t.doc->CopySelectedToClipboard();
    // The plan (selected first), then the soil group.
    const QStringList lines = clipboardText().split(QStringLiteral("\r\n"));
    ASSERT_EQ(lines.size(), 7);
    EXPECT_TRUE(lines[1].startsWith(QStringLiteral("00001")) && lines[1].contains(QStringLiteral("100,000")));
    EXPECT_TRUE(lines[3].startsWith(QStringLiteral("00003")));
    EXPECT_EQ(lines[4], QString());
    EXPECT_TRUE(lines[5].contains(QStringLiteral("300,000")));
    EXPECT_TRUE(lines[6].startsWith(QStringLiteral("00002")));
    EXPECT_EQ(int(t.doc->History.Steps.size()), steps);
}

// Each paste makes one new Land row for all the pasted objects and numbers the points on from 1.
// The last ring is closed if it is open: points 4 and 5 get a sixth row whose Number is 4 again. A
// ring that comes closed gets no second closing row, and the first ring stays as pasted.
VLM_BOTH_BACKENDS(DrawingClipboard, PasteIntoThePlan, DrawDb& t) {
    t.addParcel();
    // The plan card looks from another workstation whether the contour's
    // points are stored before it opens; it fails when told to.
    struct PlanCard : RecordingEditorServices {
        DrawDb& T;
        bool StoredBeforeCard = false;
        bool Fail = false;
        explicit PlanCard(DrawDb& t) : T(t) {}
        // Records the call before it may throw, so Calls also holds an opening that failed.
        void Open(Card card, int key, const QString& Hint) override {
            RecordingEditorServices::Open(card, key, Hint);
            if (Fail)
                throw VlmError(QStringLiteral("картка"));
            // A second connection does not see rows that the first has yet to commit, so the count
            // is above 0 only if the paste committed before it opened the card.
            auto other = T.another();
            StoredBeforeCard =
                TestDb::runAll(*other, QStringLiteral("Select Count(*) From LandPoint Where ID_Land = ?"),
                               {key})
                    .value(0)
                    .toInt() > 0;
        }
    } cards(t);
    cards.InstallIn(t.host.Cards);
    const struct {
        const char* name;
        QString text;
        QList<std::pair<double, double>> numbers; // SortNumber, Number
    } cases[] = {
        {"second ring closed",
         QStringLiteral("\r\n1 100 100\r\n2 110 100\r\n3 110 110\r\n\r\n4 200 200\r\n5 210 200\r\n6 200 200"),
         {{1, 1}, {2, 2}, {3, 3}, {4, 4}, {5, 5}, {6, 4}}},
        {"second ring open",
         QStringLiteral("1 100 100\n2 110 100\n3 110 110\n\n4 200 200\n5 210 200\n"),
         {{1, 1}, {2, 2}, {3, 3}, {4, 4}, {5, 5}, {6, 4}}},
        {"two points",
         QStringLiteral("1 100 100\r\n\r\n4 200 200\r\n5 210 200"),
         {{1, 1}, {2, 2}, {3, 3}, {4, 2}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        activate(t, "план");
        t.doc->LoadModel(true);
        setClipboard(c.text);
        const int steps = int(t.doc->History.Steps.size());
        t.doc->PasteFromClipboard();
        // The cases share one database and earlier pastes stay in it, so the newest key picks out
        // the row of this case.
        const int land = t.value(QStringLiteral("Select Max(ID_Land) From Land")).toInt();
        EXPECT_EQ(t.value(QStringLiteral("Select Name From Land Where ID_Land = ?"), {land}).toString(),
                  QStringLiteral("Созданный из таблицы расчётов"));
        QList<std::pair<double, double>> numbers;
        for (const QVariantList& r :
             rowsOf(t,
                    QStringLiteral(
                        "Select SortNumber, Number From LandPoint Where ID_Land = ? Order By SortNumber"),
                    {land}))
            numbers.append({r[0].toDouble(), r[1].toDouble()});
        EXPECT_EQ(numbers, c.numbers);
        EXPECT_EQ(cards.Calls.back(), "TNewPlan " + std::to_string(land) + " Edit");
        EXPECT_TRUE(cards.StoredBeforeCard);
        EXPECT_EQ(t.countOf(LayerPlan), t.count(QStringLiteral("Land")));
        // The history holds ten steps at most; once it is full, a further step leaves the count at
        // 10.
        EXPECT_EQ(int(t.doc->History.Steps.size()), std::min(steps + 1, 10));
    }

    // A card that fails: the rows stay, the drawing follows them, the error reaches the caller.
    cards.Fail = true;
    setClipboard(QStringLiteral("1 100 100\r\n2 110 100"));
    const int lands = t.count(QStringLiteral("Land"));
    // The error comes from the card, after the rows were committed. That is why one more Land is
    // expected here, while a failure during the inserts, tested further down, leaves none.
    EXPECT_THROW(t.doc->PasteFromClipboard(), VlmError);
    EXPECT_EQ(t.count(QStringLiteral("Land")), lands + 1);
    EXPECT_EQ(t.countOf(LayerPlan), lands + 1);
}

// New rows go below the last used row with one row left blank: with rows 2 to 6 in use the first
// point lands in row 8. A blank row also divides rings, even where a ring closes in the middle of
// one pasted object. An open last ring is not closed here, unlike in the plan.
VLM_BOTH_BACKENDS(DrawingClipboard, PasteIntoTheTable, DrawDb& t) {
    t.addParcel();
    activate(t, "таблица расчётов");
    RecordingEditorServices services;
    services.InstallIn(t.host.Table);
    // A reference, so that the checks see what the paste writes into the host's grid.
    auto& grid = t.host.StringGrid1;
    const struct {
        const char* name;
        QString text;
        int filledTo;        // rows 2 to this are in use
        QStringList column6; // from row 2
    } cases[] = {
        {"after rows 2 to 6",
         QStringLiteral("1 10 20\r\n2 11 21\r\n3 12 22\r\n1 10 20"),
         6,
         {"1", "1", "1", "1", "1", "", "10", "11", "12", "10", ""}},
        {"two rings",
         QStringLiteral("1 10 20\r\n2 11 21\r\n1 10 20\r\n\r\n4 5,5 1\r\n5 6 1\r\n4 5,5 1"),
         0,
         {"10", "11", "10", "", "5,5", "6", "5,5", ""}},
        {"a ring closed inside one object",
         QStringLiteral("1 10 20\n2 11 21\n1 10 20\n4 5 1\n5 6 1\n"),
         0,
         {"10", "11", "10", "", "5", "6", ""}},
        {"rounded", QStringLiteral("7 5432.12345 1234.5 2.5 12"), 0, {"5432,123", ""}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        for (auto& row : grid)
            for (int col = 1; col < EditorHost::GridColumns; ++col)
                row[size_t(col)].clear();
        // With filledTo 0 the loop does not run and the grid stays empty, so the paste starts at
        // row 2.
        for (int r = 2; r <= c.filledTo; ++r)
            grid[size_t(r)][6] = QStringLiteral("1");
        t.doc->LoadModel(true);
        setClipboard(c.text);
        const int before = services.count("RedrawTableOverlay");
        t.doc->PasteFromClipboard();
        QStringList column6;
        for (int r = 2; r < 2 + c.column6.size(); ++r)
            column6 << grid[size_t(r)][6];
        EXPECT_EQ(column6, c.column6);
        EXPECT_EQ(services.count("RedrawTableOverlay"), before + 1);
    }
    // Row 2 still holds the last case. Trailing zeros are dropped: 1234.5 is written as 1234,5 and
    // not as 1234,500 as in the copied text.
    EXPECT_EQ(grid[2][7], QStringLiteral("1234,5"));
    EXPECT_EQ(grid[2][8], QStringLiteral("2,5"));
    EXPECT_EQ(grid[2][12], QString()); // numbers do not travel
    EXPECT_EQ(t.countOf(LayerCalcTable), 1);
}

// For the situation both pasted objects end up in one Note, and its points are numbered 1 to 3
// across the blank line. For the parcel no new record is made: the points join the contour that is
// already there.
VLM_BOTH_BACKENDS(DrawingClipboard, PasteIntoTheSituationAndTheParcel, DrawDb& t) {
    const int parcel = t.addParcel();
    const int contour = t.addContour(parcel);
    t.addBoundary(contour, SquareRing(0, 0, 10));

    // An annotation: one line note, points in pasted order, the last closed.
    activate(t, "ситуация");
    t.doc->LoadModel(true);
    for (const QString& text : {QStringLiteral("1 50 60 1,5 A\r\n2 40 60\r\n\r\n3 30 60"),
                                QStringLiteral("1 50 60 1,5 A\n2 40 60\n\n3 30 60\n")}) {
        setClipboard(text);
        t.doc->PasteFromClipboard();
        const int note = t.value(QStringLiteral("Select Max(ID_Note) From Note")).toInt();
        EXPECT_EQ(
            t.row(QStringLiteral("Select Note, ID_Type, ID_Layer, PenStyle From Note Where ID_Note = ?"),
                  {note}),
            (QVariantList{QStringLiteral("Созданный из ClipBoard"), 3, 2, 1}));
        const QList<QVariantList> points = rowsOf(
            t,
            QStringLiteral(
                "Select SortNumber, Number, X, Z, Name From NotePoint Where ID_Note = ? Order By SortNumber"),
            {note});
        ASSERT_EQ(points.size(), 3);
        EXPECT_EQ(points[0], (QVariantList{1.0, 1.0, 50.0, 1.5, QStringLiteral("A")}));
        EXPECT_DOUBLE_EQ(points[1][2].toDouble(), 40);
        EXPECT_DOUBLE_EQ(points[1][3].toDouble(), 0);
        EXPECT_EQ(points[1][4].toString(), QString());
        EXPECT_DOUBLE_EQ(points[2][2].toDouble(), 30);
    }
    EXPECT_EQ(t.count(QStringLiteral("Note")), 2);

    // The parcel: a further ring of the current contour.
    activate(t, "участок");
    t.doc->LoadModel(true);
    setClipboard(QStringLiteral("1 100 100\r\n2 110 100\r\n3 110 110"));
    t.doc->PasteFromClipboard();
    const QList<QVariantList> ring = rowsOf(
        t, QStringLiteral("Select SortNumber, Number, X From Point Where ID_Polygon = ? Order By SortNumber"),
        {contour});
    // Five rows of the first ring, three pasted points and one closing point. The new ring starts
    // at Number 6, after the greatest order number 5 and not after the greatest point number 4;
    // its closing row has order number 9 and Number 6 again.
    ASSERT_EQ(ring.size(), 9);
    EXPECT_EQ(ring[5], (QVariantList{6.0, 6.0, 100.0}));
    EXPECT_EQ(ring[8], (QVariantList{9.0, 6.0, 100.0}));
    EXPECT_EQ(t.countOf(LayerParcel), 2);
}

// Each step leaves one condition unmet and the others met, so that exactly this condition has to
// stop the paste.
VLM_BOTH_BACKENDS(DrawingClipboard, PasteThatChangesNothing, DrawDb& t) {
    const int parcel = t.addParcel();
    t.plan(parcel, QStringLiteral("сад"), SquareRing(100, 100, 10));
    setClipboard(QStringLiteral("1 100 100\r\n2 110 100\r\n3 110 110"));
    auto tables = [&t] {
        return t.snapshot(QStringLiteral("Land")) + t.snapshot(QStringLiteral("LandPoint")) +
               t.snapshot(QStringLiteral("Note")) + t.snapshot(QStringLiteral("NotePoint"));
    };
    const QStringList before = tables();
    // A copy and not a reference, otherwise the comparison below would hold the grid against
    // itself.
    const auto grid = t.host.StringGrid1;
    activate(t, "план");
    t.doc->LoadModel(true);
    t.doc->ComposeParcelPicture();
    const int steps = int(t.doc->History.Steps.size());

    t.host.TbPick = false;
    t.doc->PasteFromClipboard();
    activate(t, "аренда");
    t.doc->PasteFromClipboard();
    activate(t, "план", EditorHost::ImageReadOnly);
    t.doc->PasteFromClipboard();
    activate(t, "таблица расчётов", EditorHost::ImageReadOnly);
    t.doc->PasteFromClipboard();
    activate(t, "план");
    // From here the layer is open again and only the text is at fault: blank lines alone, then an
    // empty clipboard, hold no point.
    setClipboard(QStringLiteral(" \r\n\r\n"));
    t.doc->PasteFromClipboard();
    QGuiApplication::clipboard()->clear();
    t.doc->PasteFromClipboard();
    EXPECT_EQ(tables(), before);
    EXPECT_EQ(t.host.StringGrid1, grid);
    EXPECT_EQ(int(t.doc->History.Steps.size()), steps);

    // Without right 22: told so.
    setClipboard(QStringLiteral("1 100 100"));
    t.doc->CanEditPoints = [] { return false; };
    {
        ScriptedPrompt prompt;
        prompt.expect(QStringLiteral("Нет прав на изменение координат и контуров"));
        t.doc->PasteFromClipboard();
        EXPECT_EQ(prompt.pending(), 0);
    }
    EXPECT_EQ(tables(), before);

    // A failure half-way: no row at all, the drawing as it was.
    t.doc->CanEditPoints = [] { return true; };
    setClipboard(QStringLiteral("1 100 100\r\n2 110 100\r\n\r\n3 210 200\r\n4 220 200"));
    // Refuses the last pasted point, X 220, when the new Land and the points before it have
    // already been written, so the check below shows that these are rolled back too.
    t.failOn(QStringLiteral("LandPoint"), QStringLiteral("INSERT"), QStringLiteral("NEW.X = 220"));
    const int objects = int(t.doc->Model.Items.size());
    EXPECT_THROW(t.doc->PasteFromClipboard(), VlmError);
    EXPECT_EQ(tables(), before);
    EXPECT_EQ(int(t.doc->Model.Items.size()), objects);
    EXPECT_EQ(int(t.doc->History.Steps.size()), steps);
}
