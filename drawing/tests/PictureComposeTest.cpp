/*
 * Composes the picture of a parcel from boundary points stored in a test database and checks what
 * comes out. The results are read from the composer's caption, status bar and picture, from the
 * label index and from "Tmp.svg". Where the order of drawing matters, the composer's hooks are
 * replaced by ones that note their names in a list. The scale, the print mode and the composing
 * flag live in StartData, outside the objects a test creates, so tests set them or check that they
 * are restored.
 */
#include "drawing/tests/PictureFixture.h"
#include "drawing/tests/RecordingEditorServices.h"
#include "shell/ReportRunner.h"

#include <QDir>

// The parcel is a square with a side of 20, so the area is 20 * 20 = 400 and the perimeter 4 * 20
// = 80.
VLM_BOTH_BACKENDS(Compose, FrameWritesIndexPictureCaptionAndStatus, DrawDb& t) {
    Composition c(t);
    c.pc->HolderName = [] { return QStringLiteral("Іваненко І. І."); };
    const int contour = t.addContour(c.parcel);
    t.addBoundary(contour, SquareRing(5400000, 1300000, 20));
    // This composes as well as recalculates: the caption, the picture and "Tmp.svg" are read
    // straight after it.
    c.recalc();

    EXPECT_EQ(c.pc->Caption, QStringLiteral("Земельный участок     вул. Садова, 1     Іваненко І. І."));
    EXPECT_EQ(c.pc->StatusBar[0], QStringLiteral("Масштаб 1:") + StartData().CurrentScale);
    EXPECT_EQ(c.pc->StatusBar[1], QStringLiteral("S = 400"));
    EXPECT_TRUE(c.pc->StatusBar[2].startsWith(QStringLiteral("S (контр.) = ")));
    EXPECT_EQ(c.pc->StatusBar[3], QStringLiteral("Периметр = 80"));
    EXPECT_TRUE(c.pc->ShowsComposed);
    ASSERT_TRUE(c.pc->Picture);
    EXPECT_EQ(c.pc->Picture->width(), 10583) << "400 px at 96 dpi in 0.01 mm";
    EXPECT_EQ(t.doc->WmfWidth, 10583);
    // 300 px * 2540 / 96 = 7937.5, rounded to 7938.
    EXPECT_EQ(t.doc->WmfHeight, 7938);
    EXPECT_TRUE(c.tmp().startsWith("<?xml")) << c.tmp().left(40).toStdString();

    // Four lengths, four numbers, the parcel caption.
    EXPECT_EQ(c.countKind(LabelKind::SegmentLength), 4);
    EXPECT_EQ(c.countKind(LabelKind::PointNumber), 4);
    EXPECT_EQ(c.countKind(LabelKind::ParcelCaption), 1);
    // The parcel caption is the last record of the index, after the labels of the sides and
    // points.
    const TLabelRecord caption = c.labels().back();
    EXPECT_EQ(caption.Text, QStringLiteral("Вс. 400,00 кв.м."));
    EXPECT_EQ(caption.OwnerKey, contour);
    EXPECT_EQ(caption.FontName, QStringLiteral("Arial Cyr"));
    EXPECT_EQ(caption.FontSize, 6);
    for (const TLabelRecord& l : c.labels()) {
        EXPECT_EQ(l.Value(9), l.Value(13)) << l.Text.toStdString();
        EXPECT_GT(l.Value(15), l.Value(13)) << l.Text.toStdString();
        EXPECT_GT(l.Value(16), l.Value(14)) << l.Text.toStdString();
    }

    // A report run after it sees the picture's size.
    const auto state = ReportRunnerLinks::DrawingEditor();
    ASSERT_TRUE(state);
    EXPECT_EQ(state->WmfWidth, 10583);
    EXPECT_EQ(state->WmfHeight, 7938);

    // A second composition repeats the index and the picture exactly and
    // pushes no second snapshot of an unchanged model.
    const QByteArray index = [] {
        QFile f(LabelIndex::FileName());
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }();
    const QString dump = c.pc->Picture->dump();
    const int steps = int(t.doc->History.Steps.size());
    t.doc->ComposeParcelPicture();
    QFile again(LabelIndex::FileName());
    ASSERT_TRUE(again.open(QIODevice::ReadOnly));
    EXPECT_EQ(again.readAll(), index);
    EXPECT_EQ(c.pc->Picture->dump(), dump);
    EXPECT_EQ(int(t.doc->History.Steps.size()), steps);
}

VLM_BOTH_BACKENDS(Compose, ScaleZeroBecomes500, DrawDb& t) {
    Composition c(t);
    t.addBoundary(t.addContour(c.parcel), SquareRing(5400000, 1300000, 20));
    // Set after the Composition is built, so that its setup cannot replace the text, and before
    // the composition that reads it.
    StartData().CurrentScale = QStringLiteral("0");
    t.doc->ComposeParcelPicture();
    EXPECT_EQ(c.pc->StatusBar[0], QStringLiteral("Масштаб 1:500"));
    EXPECT_EQ(t.doc->ViewScale, 200);
}

// With CheckBox12 off, "Tmp.svg" becomes a byte copy of "White.svg" from the folder named in
// Edit30, while the labels are still composed and indexed.
VLM_BOTH_BACKENDS(Compose, PictureSwitchOffCopiesTheBlankPage, DrawDb& t) {
    Composition c(t);
    t.addBoundary(t.addContour(c.parcel), SquareRing(5400000, 1300000, 20));
    QTemporaryDir work;
    const QByteArray blank = "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"1mm\" height=\"1mm\"/>\n";
    {
        // The inner block closes the file, so its bytes are on disk before the composition copies
        // it.
        QFile f(QDir(work.path()).filePath(QStringLiteral("White.svg")));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(blank);
    }
    c.settings.set(Setting::Edit30, work.path());
    t.host.CheckBox12 = false;
    c.recalc();
    EXPECT_EQ(c.tmp(), blank);
    EXPECT_FALSE(c.pc->ShowsComposed);
    // Four numbers for four corners, although the file shows none of them.
    EXPECT_EQ(c.countKind(LabelKind::PointNumber), 4) << "the index describes the composed picture";

    // Without a blank page in the work folder the installed one is taken.
    c.settings.set(Setting::Edit30, work.path() + QStringLiteral("/none"));
    t.doc->ComposeParcelPicture();
    QFile shipped(PictureComposer::WhiteFileName());
    // Fatal, because an unopened file would leave nothing to compare "Tmp.svg" with.
    ASSERT_TRUE(shipped.open(QIODevice::ReadOnly)) << shipped.fileName().toStdString();
    EXPECT_EQ(c.tmp(), shipped.readAll());
}

VLM_BOTH_BACKENDS(Compose, LayersRunUnderTheirSwitches, DrawDb& t) {
    Composition c(t);
    t.addBoundary(t.addContour(c.parcel), SquareRing(5400000, 1300000, 20));
    c.recalc();
    std::vector<std::string> ran;
    // Makes a hook that adds its name to the list and draws nothing. The list is captured by
    // reference and the name by value, since the hook outlives the call that makes it.
    auto hook = [&ran](const char* name) { return [&ran, name](PictureComposer&) { ran.push_back(name); }; };
    PictureComposer& pc = *c.pc;
    pc.DrawMapLayers = hook("map");
    pc.DrawPictureNotes = hook("rasters");
    pc.DrawGeometricNotes = hook("shapes");
    pc.DrawTextNotes = hook("texts");
    pc.DrawNeighbours = hook("neighbours");
    pc.DrawGrid = hook("grid");
    pc.DrawPlan = hook("plan");
    pc.DrawSoil = hook("soil");
    pc.DrawOtherUse = hook("other");
    pc.DrawServitudes = hook("servitudes");
    pc.DrawRestrictions = hook("restrictions");
    pc.DrawTraverseLayer = hook("traverse layer");
    pc.DrawTraversePoints = hook("traverse points");
    EditorHost& h = t.host;
    // Puts the rows and these switches back to hidden before each case; otherwise what one case
    // shows would carry over into the next. CheckBox1 is not among them and keeps its value
    // through the table.
    auto hideAll = [&h] {
        for (EditorHost::LayerRow& r : h.ListLayers)
            r.ShownImage = EditorHost::ImageHidden;
        h.CheckBox7 = h.NViewAll = h.CheckBox6 = h.N98 = h.nShowGeoLine = false;
    };
    // Each case turns on some switches and lists the hooks that must run, in drawing order. The
    // lease row runs none of them, while the catalogue row runs three.
    const struct {
        std::function<void()> show;
        std::vector<std::string> expected;
    } cases[] = {
        {[] {}, {}},
        {[&h] { h.ListLayers[PictureComposer::MapLayersRow].ShownImage = EditorHost::ImageShown; }, {"map"}},
        {[&h] { h.ListLayers[EditorHost::RowLease].ShownImage = EditorHost::ImageShown; }, {}},
        {[&h] { h.ListLayers[EditorHost::RowCatalogue].ShownImage = EditorHost::ImageShown; },
         {"rasters", "shapes", "texts"}},
        {[&h] { h.NViewAll = true; }, {"neighbours"}},
        {[&h] { h.CheckBox6 = true; }, {"grid"}},
        {[&h] {
             // Three switches at once, to fix the order between them: plan, then soil, then other
             // use.
             h.ListLayers[EditorHost::RowPlan].ShownImage = EditorHost::ImageShown;
             h.ListLayers[EditorHost::RowSoil].ShownImage = EditorHost::ImageShown;
             h.N98 = true;
         },
         {"plan", "soil", "other"}},
        {[&h] {
             h.ListLayers[EditorHost::RowServitudes].ShownImage = EditorHost::ImageShown;
             h.ListLayers[EditorHost::RowRestrictions].ShownImage = EditorHost::ImageShown;
         },
         {"servitudes", "restrictions"}},
        {[&h] { h.ListLayers[EditorHost::RowTraverse].ShownImage = EditorHost::ImageShown; },
         {"traverse points"}},
        {[&h] {
             // With nShowGeoLine on, the traverse row draws its layer instead of its points, not
             // both.
             h.ListLayers[EditorHost::RowTraverse].ShownImage = EditorHost::ImageShown;
             h.nShowGeoLine = true;
         },
         {"traverse layer"}},
    };
    for (size_t i = 0; i < std::size(cases); ++i) {
        hideAll();
        cases[i].show();
        ran.clear();
        t.doc->ComposeParcelPicture();
        EXPECT_EQ(ran, cases[i].expected) << i;
    }

    // Everything hidden and no lines: the contours still bring their labels.
    hideAll();
    h.CheckBox1 = false;
    t.doc->ComposeParcelPicture();
    for (int kind : c.kinds())
        EXPECT_TRUE(kind == LabelKind::SegmentLength || kind == LabelKind::PointNumber) << kind;
    // Needed beside the loop above, which would also pass on an empty index.
    EXPECT_EQ(c.countKind(LabelKind::PointNumber), 4);
}

// A composition that throws must leave "Tmp.svg", the label index file and the history in place
// and put the shared flags back.
VLM_BOTH_BACKENDS(Compose, FailureKeepsThePictureFileAndLowersTheFlag, DrawDb& t) {
    Composition c(t);
    t.addBoundary(t.addContour(c.parcel), SquareRing(5400000, 1300000, 20));
    c.recalc();
    const QByteArray before = c.tmp();
    ASSERT_FALSE(before.isEmpty());
    const int steps = int(t.doc->History.Steps.size());
    bool raised = false;
    // The flag is up only while composing, so it is sampled from inside a hook. CheckBox6 has to
    // be on for the grid hook to run at all.
    c.pc->DrawGrid = [&raised](PictureComposer&) { raised = StartData().ComposingPicture; };
    t.host.CheckBox6 = true;
    // The hook draws nothing, so the picture stays the same as in the bytes kept above.
    ComposePictureFor(*t.doc, false);
    EXPECT_TRUE(raised);
    EXPECT_FALSE(StartData().ComposingPicture);
    // Takes away a table that the composition reads, so the next one fails partway.
    t.exec(QStringLiteral("DROP TABLE \"Vector\""));
    // The exception has to reach the caller, with the flag lowered on the way out.
    EXPECT_THROW(ComposePictureFor(*t.doc, true), std::exception);
    EXPECT_FALSE(StartData().ComposingPicture);
    EXPECT_EQ(StartData().PrintMode, 0);
    EXPECT_EQ(c.tmp(), before);
    EXPECT_TRUE(QFile::exists(LabelIndex::FileName()));
    EXPECT_EQ(int(t.doc->History.Steps.size()), steps);
}

// The vertex markers are first drawn with -1 -1, then comes the table, then the active vertex or
// the selection, and the window image is saved last so that it contains them.
VLM_BOTH_BACKENDS(Compose, OverlaysFollowThePicture, DrawDb& t) {
    Composition c(t);
    t.addBoundary(t.addContour(c.parcel), SquareRing(5400000, 1300000, 20));
    c.recalc();
    // The picture steps recorded in front of the composer, its own hooks
    // into the same record.
    RecordingEditorServices services;
    services.InstallIn(t.host.Picture);
    // A reference to the services' own list, so that both kinds of steps end up in one sequence.
    std::vector<std::string>& calls = services.Calls;
    c.pc->RedrawTableOverlay = [&calls] { calls.push_back("table"); };
    c.pc->DrawSelectionFrame = [&calls] { calls.push_back("frame"); };
    c.pc->DrawSelectedLabels = [&calls] { calls.push_back("labels"); };
    c.pc->SaveWindowImage = [&calls] { calls.push_back("save"); };
    // Captured by reference below, so each case can change the count without a new hook.
    int selectedLabels = 0;
    c.pc->LabelSelectionCount = [&selectedLabels] { return selectedLabels; };
    // As an object index this is one past the last. An active vertex that points there must not be
    // marked.
    const int objects = int(t.doc->Model.Items.size());
    ASSERT_GT(objects, 0);
    // One selected label without a selected object draws neither frame nor labels; an object
    // together with two labels draws both.
    const struct {
        bool vertexActive;
        int vertexObject;
        bool selection;
        int labels;
        std::vector<std::string> expected;
    } cases[] = {
        {false, 0, false, 1, {"ComposePicture", "DrawVertexMarkers -1 -1", "table", "save"}},
        {true,
         0,
         false,
         0,
         {"ComposePicture", "DrawVertexMarkers -1 -1", "table", "DrawVertexMarkers 0 2", "save"}},
        {true, objects, false, 0, {"ComposePicture", "DrawVertexMarkers -1 -1", "table", "save"}},
        {false,
         0,
         true,
         2,
         {"ComposePicture", "DrawVertexMarkers -1 -1", "table", "frame", "labels", "save"}},
    };
    for (size_t i = 0; i < std::size(cases); ++i) {
        const auto& k = cases[i];
        // The last number is the vertex, which appears as the 2 in "DrawVertexMarkers 0 2".
        t.host.CurrentVertex = {k.vertexActive, k.vertexObject, 2};
        t.doc->Selection.Items.clear();
        if (k.selection)
            t.doc->Selection.Items.append(VlmTypes::TSelObjectItem());
        selectedLabels = k.labels;
        // Cleared just before composing, so that nothing caused by the setup of the case is
        // counted.
        calls.clear();
        t.doc->ComposeParcelPicture();
        EXPECT_EQ(calls, k.expected) << i;
    }
}

// At 254 dpi one pixel is ten HIMETRIC units, and y changes sign because that mode counts upwards.
// So 15 gives 1.5 and becomes 2, 25 gives 2.5 and also becomes 2, and a y of 35 gives -3.5 and
// becomes -4.
TEST(PictureComposer, DevicePointsRoundHalvesToEven) {
    EditorHost host;
    DrawingDocument doc(host);
    PictureComposer pc(doc);
    VectorPicture picture(254); // one pixel is 0.1 mm
    Canvas canvas(picture);
    canvas.setMapMode(Gdi::MM_HIMETRIC);
    pc.C = &canvas;
    const struct {
        QPoint page, device;
    } cases[] = {
        {{5, -5}, {0, 0}},     {{15, -15}, {2, 2}},     {{25, -25}, {2, 2}},
        {{-15, 35}, {-2, -4}}, {{1234, -56}, {123, 6}},
    };
    for (const auto& k : cases)
        EXPECT_EQ(pc.ToDevice(k.page), k.device) << k.page.x() << "," << k.page.y();
    // The canvas is destroyed before the composer, so the composer must not keep a pointer to it.
    pc.C = nullptr;
}

// A square typed without repeating its first point is drawn as the square
// typed closed: four sides, each with its length, the closing side drawn,
// and point 1 numbered where the ring closes. The stored points stay four.
VLM_BOTH_BACKENDS(Compose, RingTypedOpenIsDrawnClosed, DrawDb& t) {
    // The dump of each pass, keyed by whether the ring was typed closed, for the comparison at the
    // end.
    std::map<bool, QString> pictures;
    for (const bool typedClosed : {true, false}) {
        SCOPED_TRACE(typedClosed ? "typed closed" : "typed open");
        // Both passes share one database. With the first ring left in place, the second pass would
        // count 5 + 4 = 9 points instead of 4.
        t.exec(QStringLiteral("DELETE FROM \"Vector\""));
        t.exec(QStringLiteral("DELETE FROM \"Point\""));
        t.exec(QStringLiteral("DELETE FROM \"Polygon\""));
        t.exec(QStringLiteral("DELETE FROM \"Object\""));
        t.rows = {};
        Composition c(t);
        t.host.CheckBox4 = true; // adjacency arrows: the first point's one is drawn once
        const int contour = t.addContour(c.parcel);
        std::vector<DrawPoint> ring = SquareRing(5400000, 1300000, 20);
        // Four corners and the first one repeated. Dropping the last point is what makes the ring
        // open, so the test depends on this count.
        ASSERT_EQ(ring.size(), 5u);
        if (!typedClosed)
            ring.pop_back();
        const std::vector<int> keys = t.addBoundary(contour, ring);
        // The letter sits on the first point, which a closed ring stores twice, so this is where a
        // label could come out double.
        c.vector(keys[0], QStringLiteral("А"), 90);
        c.recalc();

        // 5 points when typed closed and 4 when typed open: composing must not store the closing
        // point.
        EXPECT_EQ(t.value(QStringLiteral("SELECT COUNT(*) FROM \"Point\"")).toInt(), int(ring.size()));
        std::vector<QString> lengths, numbers;
        int letters = 0;
        for (const TLabelRecord& l : c.labels()) {
            if (l.Kind == LabelKind::SegmentLength)
                lengths.push_back(l.Text);
            else if (l.Kind == LabelKind::PointNumber)
                numbers.push_back(l.Text);
            letters += l.Kind == LabelKind::AdjacencyLetter;
        }
        EXPECT_EQ(lengths, std::vector<QString>(4, QStringLiteral("20,00")));
        // Each side numbers the point where it ends, so the list starts with 2, and the closing
        // side brings 1 at the end.
        EXPECT_EQ(numbers, (std::vector<QString>{"2", "3", "4", "1"}));
        EXPECT_EQ(letters, 1);
        pictures[typedClosed] = c.pc->Picture->dump();
    }
    EXPECT_EQ(pictures[false], pictures[true]) << "the closing side and its labels are drawn alike";
}
