// The construction-tool engine of the edit mode (picks, free picks, restart,
// Esc and Del, the boxes) and the tools that compute points.
#include "CalcFixture.h"
#include "platform/picture/Canvas.h"
#include "platform/picture/VectorPicture.h"

#include <cmath>

using Pt = std::pair<double, double>;

namespace {
// A square object of side 10: (0, 0), (10, 0), (10, 10), (0, 10) as
// (northing, easting).
int square(CalcDb& c) {
    return c.object({{0, 0}, {10, 0}, {10, 10}, {0, 10}});
}

// The point routines move a point of a due-north line by a millimetre.
void expectNear(const std::vector<Pt>& got, const std::vector<Pt>& want, double tolerance = 0.0015) {
    ASSERT_EQ(got.size(), want.size());
    for (size_t i = 0; i < got.size(); ++i) {
        EXPECT_NEAR(got[i].first, want[i].first, tolerance) << "row " << i;
        EXPECT_NEAR(got[i].second, want[i].second, tolerance) << "row " << i;
    }
}
} // namespace

// Only the free pick of a tool may lie off the vertices; choosing a tool
// again restarts it; the first pick of a run empties the boxes; Del takes
// the last pick back and, with none left, ends the run; Esc ends it.
VLM_BOTH_BACKENDS(ConstructionEngine, PicksEscAndDel, CalcDb& c) {
    const int o = square(c);
    c.calc.ChooseTool(QStringLiteral("n3PntToPoly"));
    EXPECT_FALSE(c.ui.NEditPoints);
    EXPECT_EQ(c.calc.ToolCaption(), u8("Полигон по трём точкам"));
    c.calc.ConstructionPick(5, 5, CalcDb::hit(o, -1, false));
    EXPECT_EQ(c.ui.PickedCount, 0) << "a click off the vertices is ignored";
    c.calc.Boxes[11] = QStringLiteral("typed");
    c.pickVertex(o, 1);
    EXPECT_EQ(c.ui.PickedCount, 1);
    EXPECT_TRUE(c.calc.Boxes[11].isEmpty()) << "the first pick empties the boxes";
    EXPECT_EQ(c.calc.Boxes[0], QStringLiteral("10"));
    EXPECT_EQ(c.calc.Boxes[1], QStringLiteral("0"));
    EXPECT_EQ(c.calc.Boxes[2], QStringLiteral("0"));
    EXPECT_TRUE(c.ui.ActionCancelObjectEnabled && c.ui.ActionDeleteLastPointEnabled);

    c.calc.ChooseTool(QStringLiteral("n3PntToPoly"));
    EXPECT_EQ(c.ui.PickedCount, 0) << "chosen again, the tool starts at its first pick";
    c.pickVertex(o, 2);
    EXPECT_EQ(c.calc.PickedHits.size(), 1u);
    c.pickVertex(o, 3);
    c.calc.DeleteLastPick();
    EXPECT_EQ(c.ui.PickedCount, 1);
    EXPECT_EQ(c.calc.PickedHits.size(), 1u);
    EXPECT_EQ(c.calc.Boxes[3], QStringLiteral("0")) << "the boxes keep their texts";
    c.calc.DeleteLastPick();
    c.calc.DeleteLastPick();
    EXPECT_TRUE(c.ui.NEditPoints) << "Del with no pick left ends the run";

    c.calc.ChooseTool(QStringLiteral("nPntCentre"));
    c.pickVertex(o, 0);
    c.calc.CancelTool();
    EXPECT_TRUE(c.ui.NEditPoints);
    EXPECT_EQ(c.ui.PickedCount, 0);
    EXPECT_TRUE(c.calc.PickedHits.empty());
    EXPECT_FALSE(c.anyPointRow()) << "Esc writes nothing";

    // With "Перемещение" Esc and Del change nothing.
    c.calc.Boxes[0] = QStringLiteral("1");
    c.calc.CancelTool();
    c.calc.DeleteLastPick();
    EXPECT_TRUE(c.ui.NEditPoints);
    EXPECT_EQ(c.calc.Boxes[0], QStringLiteral("1"));
}

// The free picks: the third of the line by two points, the second of the
// adjacency vector (a tool of the drawing, run through OtherTools and kept
// chosen).
VLM_BOTH_BACKENDS(ConstructionEngine, FreePicks, CalcDb& c) {
    const int o = square(c);
    int vectors = 0;
    c.calc.OtherTools[QStringLiteral("nNewVector")] = [&](double, double) { ++vectors; };
    c.calc.ChooseTool(QStringLiteral("nNewVector"));
    c.pickVertex(o, 0);
    c.calc.ConstructionPick(3, 3, CalcDb::hit(-1, -1, false));
    EXPECT_EQ(vectors, 1);
    EXPECT_TRUE(c.calc.Boxes[3].isEmpty()) << "a free pick fills no box";
    EXPECT_FALSE(c.ui.NEditPoints) << "the vector tool stays chosen";
    EXPECT_EQ(c.ui.PickedCount, 0);
    c.pickVertex(o, 1);
    c.calc.ConstructionPick(4, 4, CalcDb::hit(-1, -1, false));
    EXPECT_EQ(vectors, 2) << "the next two picks add another";

    c.calc.ChooseTool(QStringLiteral("n2PntToLine"));
    c.calc.ConstructionPick(3, 3, CalcDb::hit(-1, -1, false));
    EXPECT_EQ(c.ui.PickedCount, 0) << "only the third pick is free";
    c.pickVertex(o, 0);
    c.pickVertex(o, 1);
    c.calc.ConstructionPick(-2, 5, CalcDb::hit(-1, -1, false));
    EXPECT_TRUE(c.ui.NEditPoints);
    EXPECT_EQ(c.lastBlock().size(), 4u);
}

// A cancelled dialog writes nothing and still shows "Перемещение"; each
// block follows one empty row; typed boxes feed the intersection.
VLM_BOTH_BACKENDS(ConstructionEngine, CancelBlocksAndTypedBoxes, CalcDb& c) {
    const int o = square(c);
    c.calc.ChooseTool(QStringLiteral("n2PntToPoly"));
    c.pickVertex(o, 0);
    c.answers.push_back({false, QString()});
    c.pickVertex(o, 1);
    EXPECT_TRUE(c.ui.NEditPoints);
    EXPECT_EQ(c.calc.ToolCaption(), u8("Перемещение"));
    EXPECT_FALSE(c.anyPointRow());
    EXPECT_TRUE(c.ui.ActionCancelObjectEnabled == false && c.calc.PickedHits.empty());

    // Each block reloads the model; the square is put back for the picks.
    for (int k = 0; k < 2; ++k) {
        c.doc().Model.Items.clear();
        square(c);
        c.calc.ChooseTool(QStringLiteral("nPntCentre"));
        c.pickVertex(o, 0);
        c.pickVertex(o, 2);
    }
    c.doc().Model.Items.clear();
    square(c);
    // Row 1 holds the station of the boxes, so the blocks start at row 3.
    EXPECT_TRUE(c.cell(2, 6).isEmpty());
    expectNear(c.block(3), {{5, 5}});
    EXPECT_TRUE(c.cell(4, 6).isEmpty());
    expectNear(c.block(5), {{5, 5}});

    // The intersection reads the boxes: the fourth box row typed over.
    c.calc.ChooseTool(QStringLiteral("NEditIntersect"));
    c.pickVertex(o, 0);
    c.pickVertex(o, 2);
    c.pickVertex(o, 1);
    c.calc.Boxes[0] = QStringLiteral("0");
    c.calc.Boxes[1] = QStringLiteral("2"); // line A now (0, 2) to (10, 10)
    c.pickVertex(o, 3);
    // A: (0, 2)-(10, 10); B: (10, 0)-(0, 10): x + y = 10 and y = 2 + 0.8x.
    // The crossing is kept at the coordinate precision.
    EXPECT_TRUE(c.cell(6, 6).isEmpty());
    expectNear(c.block(7), {{8 / 1.8, 10 - 8 / 1.8}}, 0.006);
}

// The rectangles, the line by two points and an offset, the perpendicular,
// the parallelogram and the mirror copy, each from its picks and answers.
VLM_BOTH_BACKENDS(ConstructionTools, ComputedBlocks, CalcDb& c) {
    struct Case {
        const char* tool;
        std::vector<Pt> object;
        std::vector<int> picks; // vertex indexes; -1 a free pick at `free`
        Pt free;
        std::vector<std::pair<bool, const char*>> answers;
        std::vector<Pt> rows;
    };
    const std::vector<Pt> base{{0, 0}, {10, 0}, {0, -3}, {0, 3}, {4, 4}};
    const Case cases[] = {
        // P1 (0, 0) to P2 (10, 0) runs north: its right is +Y (east).
        {"n2PntToPoly", base, {0, 1}, {}, {{true, "5"}}, {{0, 0}, {10, 0}, {10, 5}, {0, 5}, {0, 0}}},
        // P3 on the left (west) still gives the rectangle on the right,
        // width |P2P3|.
        {"n3PntToPoly90",
         {{0, 0}, {10, 0}, {10, -4}},
         {0, 1, 2},
         {},
         {},
         {{0, 0}, {10, 0}, {10, 4}, {0, 4}, {0, 0}}},
        {"n3PntToPoly",
         {{0, 0}, {10, 0}, {10, 4}},
         {0, 1, 2},
         {},
         {},
         {{0, 0}, {10, 0}, {10, 4}, {0, 4}, {0, 0}}},
        // W on the left (west) and on the right (east) of P1 -> P2.
        {"n2PntToLine", base, {0, 1, -1}, {10, -2}, {}, {{0, -2}, {0, 0}, {10, 0}, {10, -2}}},
        {"n2PntToLine", base, {0, 1, -1}, {10, 3}, {}, {{0, 3}, {0, 0}, {10, 0}, {10, 3}}},
        {"nPerToLine", base, {0, 1, 4}, {}, {}, {{4, 0}}},
        {"NEditParallel", base, {0, 1, 4}, {}, {{true, "2"}}, {{4, 4}, {6, 4}}},
        {"NEditPerpendicular", base, {0, 1, 4}, {}, {{true, "2"}}, {{4, 4}, {4, 6}}},
        {"nPntToPoly", base, {4}, {}, {{true, "2"}, {true, "4"}}, {{2, 3}, {2, 5}, {6, 5}, {6, 3}, {2, 3}}},
        // Empty answers count as 1.
        {"nPntToPoly",
         base,
         {4},
         {},
         {{true, ""}, {true, ""}},
         {{3.5, 3.5}, {3.5, 4.5}, {4.5, 4.5}, {4.5, 3.5}, {3.5, 3.5}}},
        // Mirror across the north axis through (0, 0) and (10, 0).
        {"nCloneObject", base, {0, 1}, {}, {}, {{0, 0}, {10, 0}, {0, 3}, {0, -3}, {4, -4}}},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.tool);
        c.doc().Model.Items.clear();
        for (auto& row : c.t.host.StringGrid1)
            for (int col = 1; col < EditorHost::GridColumns; ++col)
                row[size_t(col)].clear();
        const int o = c.object(k.object);
        for (const auto& [ok, text] : k.answers)
            c.answers.push_back({ok, QString::fromUtf8(text)});
        c.calc.ChooseTool(QString::fromLatin1(k.tool));
        for (int v : k.picks)
            if (v < 0)
                c.calc.ConstructionPick(k.free.second, k.free.first, CalcDb::hit(-1, -1, false));
            else
                c.pickVertex(o, v);
        EXPECT_TRUE(c.answers.empty());
        EXPECT_TRUE(c.ui.NEditPoints);
        expectNear(c.lastBlock(), k.rows);
    }
}

// The rectangle by width and height refuses a width of 0 or a negative
// height; the circles' points: two for crossing circles, two equal ones
// for touching circles, a message when they do not meet or when the centres
// coincide; a cancelled radius writes nothing.
VLM_BOTH_BACKENDS(ConstructionTools, RefusedInputsAndCircles, CalcDb& c) {
    const int o = c.object({{0, 0}, {10, 0}, {0, 0}});
    for (const auto& [w, h] : {std::pair{"0", "4"}, std::pair{"2", "-1"}}) {
        ScriptedPrompt prompt;
        prompt.expect(u8("Ширина и высота должны быть больше нуля !"));
        c.answers.push_back({true, QString::fromLatin1(w)});
        c.answers.push_back({true, QString::fromLatin1(h)});
        c.calc.ChooseTool(QStringLiteral("nPntToPoly"));
        c.pickVertex(o, 0);
        EXPECT_EQ(prompt.pending(), 0);
        EXPECT_FALSE(c.anyPointRow());
    }
    EXPECT_EQ(c.shownTexts[1], QStringLiteral("0")) << "the height is asked over the width";

    struct Case {
        const char* name;
        int second; // vertex of the second centre
        const char* r1;
        const char* r2;
        bool cancel;
        std::vector<Pt> rows; // empty: a message or nothing
    };
    const Case cases[] = {
        {"crossing", 1, "6", "8", false, {{3.6, -4.8}, {3.6, 4.8}}},
        {"touching", 1, "4", "6", false, {{4, 0}, {4, 0}}},
        {"apart", 1, "4", "5", false, {}},
        {"same centre", 2, "4", "4", false, {}},
        {"cancelled", 1, "6", "8", true, {}},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        for (auto& row : c.t.host.StringGrid1)
            row[6].clear();
        c.doc().Model.Items.clear();
        c.object({{0, 0}, {10, 0}, {0, 0}});
        ScriptedPrompt prompt;
        if (k.rows.empty() && !k.cancel)
            prompt.expect(u8("Точки соприкосновения отсутствуют !"));
        c.answers.push_back({true, QString::fromLatin1(k.r1)});
        c.answers.push_back({!k.cancel, QString::fromLatin1(k.r2)});
        c.calc.ChooseTool(QStringLiteral("NEditDistance"));
        c.pickVertex(o, 0);
        c.pickVertex(o, k.second);
        EXPECT_EQ(prompt.pending(), 0);
        EXPECT_TRUE(c.ui.NEditPoints);
        if (k.rows.empty()) {
            EXPECT_FALSE(c.anyPointRow());
            continue;
        }
        const auto got = c.lastBlock();
        ASSERT_EQ(got.size(), 2u);
        // The two points in either order.
        const bool swapped = std::fabs(got[0].second - k.rows[0].second) > 1e-6;
        expectNear(swapped ? std::vector<Pt>{got[1], got[0]} : got, k.rows);
    }
}

// The rubber figures of the free last picks: the adjacency vector's stroke
// from 3 to 40 pixels towards the cursor; the line by two points shows the
// figure its pick then writes, with |t| on its last side.
VLM_BOTH_BACKENDS(ConstructionEngine, RubberFigures, CalcDb& c) {
    const int o = c.object({{0, 0}, {10, 0}, {10, 10}});
    // 10 pixels a metre about (E 0, N 0).
    c.doc().AspectX = c.doc().AspectY = 10;
    c.doc().CentreE = c.doc().CentreN = 0;
    VectorPicture picture;
    c.calc.ChooseTool(QStringLiteral("nNewVector"));
    EXPECT_FALSE(c.calc.ToolRubberShown());
    c.pickVertex(o, 0);
    ASSERT_TRUE(c.calc.ToolRubberShown());
    {
        Canvas canvas(picture);
        c.calc.DrawToolRubber(canvas, 5, 0); // due east of the vertex
    }
    ASSERT_EQ(picture.records().size(), 1u);
    const QPoint v = c.doc().WorldToScreen(0, 0);
    EXPECT_EQ(picture.records()[0].points, (QPolygon{v + QPoint(3, 0), v + QPoint(40, 0)}));
    EXPECT_EQ(picture.records()[0].pen.color, Gdi::colorFromRef(33023));

    VectorPicture line;
    c.calc.ChooseTool(QStringLiteral("n2PntToLine"));
    c.pickVertex(o, 0);
    EXPECT_FALSE(c.calc.ToolRubberShown()) << "only at the third pick";
    c.pickVertex(o, 1);
    ASSERT_TRUE(c.calc.ToolRubberShown());
    {
        Canvas canvas(line);
        c.calc.DrawToolRubber(canvas, 3, 10); // 3 m east of the second vertex
    }
    c.calc.ConstructionPick(3, 10, CalcDb::hit(-1, -1, false));
    const auto written = c.lastBlock();
    ASSERT_EQ(written.size(), 4u);
    QPolygon expected;
    for (const auto& [x, y] : written)
        expected << c.doc().WorldToScreen(y, x);
    ASSERT_GE(line.records().size(), 2u);
    EXPECT_EQ(line.records()[0].points, expected);
    EXPECT_EQ(line.records().back().text, QStringLiteral("3,00"));
}
