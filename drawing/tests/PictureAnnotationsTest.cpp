/*
 * Checks what composing a parcel's picture leaves behind: the label records with their keys, texts
 * and values, and the drawn lines, dots and texts. Most cases are table rows run by one driver,
 * which empties the tables, builds a 20 m square, recalculates it, lets the row change database
 * rows, settings or host switches, composes again and hands the result to the row's check. The
 * last test builds contours with two rings itself and reads the captions right after the
 * recalculation. The database and its host are shared by the rows of a test, so resetting them
 * comes before anything else.
 */
#include "drawing/tests/PictureFixture.h"

#include <cmath>
#include <numbers>

namespace {
// Database keys of the fixture's contour and of its boundary points, the latter in ring order, so
// points[1] ends the first side.
struct Parcel {
    int contour = 0;
    std::vector<int> points;
};

// One boundary square of 20 m, recalculated, then changed by `prepare` and
// composed again.
struct Case {
    // Goes into the failure trace, the only way to tell which row of a table failed.
    const char* name;
    std::function<void(Composition&, Parcel&)> prepare;
    std::function<void(Composition&, const Parcel&)> check;
};

// Copies the matching labels in the order the composition holds them. Checks that index the result
// rely on that order and should assert the size first, or use at(), which throws instead of
// reading past the end.
std::vector<TLabelRecord> ofKind(const Composition& c, int kind) {
    std::vector<TLabelRecord> r;
    for (const TLabelRecord& l : c.labels())
        if (l.Kind == kind)
            r.push_back(l);
    return r;
}

// Counts drawn records of one kind that also satisfy f. The kind is compared first, so f runs only
// on records of that kind and may look at the fields that matter for it.
int records(const Composition& c, PictureRecord::Kind kind,
            const std::function<bool(const PictureRecord&)>& f) {
    int n = 0;
    for (const PictureRecord& r : c.pc->Picture->records())
        n += r.kind == kind && f(r);
    return n;
}

void runCases(DrawDb& t, bool clockwise, const std::vector<Case>& cases) {
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        // Dependants go first: a Vector row names a point, a point its contour and a contour its
        // parcel, so no step leaves a row naming a deleted one.
        t.exec(QStringLiteral("DELETE FROM \"Vector\""));
        t.exec(QStringLiteral("DELETE FROM \"Point\""));
        t.exec(QStringLiteral("DELETE FROM \"Polygon\""));
        t.exec(QStringLiteral("DELETE FROM \"Object\""));
        // Memory is reset along with the tables. Without the fresh host a switch such as
        // NShowDCut, set by one case, would still be on in the next. The assignment replaces the
        // host's content in place, before Composition is built on it.
        t.rows = {};
        t.host = EditorHost();
        Composition c(t);
        Parcel p;
        p.contour = t.addContour(c.parcel);
        p.points = t.addBoundary(p.contour, SquareRing(5400000, 1300000, 20, clockwise));
        c.recalc();
        // Comes after the recalculation, so that lengths, angles and areas written here are what
        // the composition reads, even where they contradict the coordinates.
        k.prepare(c, p);
        t.doc->ComposeParcelPicture();
        k.check(c, p);
    }
}
} // namespace

VLM_BOTH_BACKENDS(ComposeAnnotations, BoundaryLabelsFollowTheSwitches, DrawDb& t) {
    // Two placeholders of different kinds are in use: %1 is filled by arg() with a point's key,
    // while other statements bind their values to question marks. Cases using this string capture
    // by reference, which holds because runCases finishes before the string goes away.
    const QString marked = QStringLiteral("UPDATE \"Point\" SET \"Mark\" = 'э' WHERE \"ID_Point\" = %1");
    runCases(
        t, true,
        {
            {"a ring with a negative entry shows no lengths, numbers or dots under -",
             [](Composition& c, Parcel&) {
                 // Only the ring's entry turns negative; its points stay as they were. The next
                 // case uses the same entry, so the setting alone makes the difference.
                 c.t.doc->RingAreas.assign(1, -400);
                 c.settings.set(Setting::RadioGroup7, QStringLiteral("0"));
             },
             [](Composition& c, const Parcel&) {
                 EXPECT_EQ(c.countKind(LabelKind::SegmentLength), 0);
                 EXPECT_EQ(c.countKind(LabelKind::PointNumber), 0);
                 EXPECT_EQ(records(c, PictureRecord::Ellipse, [](auto&) { return true; }), 0);
             }},
            {"under + every ring is labelled",
             [](Composition& c, Parcel&) {
                 c.t.doc->RingAreas.assign(1, -400);
                 c.settings.set(Setting::RadioGroup7, QStringLiteral("1"));
             },
             [](Composition& c, const Parcel&) {
                 // Four sides give four lengths, and the corner that closes the ring gets no fifth
                 // number.
                 EXPECT_EQ(c.countKind(LabelKind::SegmentLength), 4);
                 EXPECT_EQ(c.countKind(LabelKind::PointNumber), 4);
                 EXPECT_GT(records(c, PictureRecord::Ellipse, [](auto&) { return true; }), 0);
             }},
            {"a marked point loses its length under cbHideLine",
             [&](Composition& c, Parcel& p) {
                 c.t.exec(marked.arg(p.points[2]));
                 c.settings.set(Setting::cbHideLine, QStringLiteral("1"));
                 c.settings.set(Setting::cbHideNumber, QStringLiteral("0"));
             },
             [](Composition& c, const Parcel& p) {
                 // A length label carries the key of the point at the end of its side, so marking
                 // points[2] removes the second side's label and leaves 4 - 1 = 3.
                 for (const TLabelRecord& l : ofKind(c, LabelKind::SegmentLength))
                     EXPECT_NE(l.VertexKey, p.points[2]);
                 EXPECT_EQ(c.countKind(LabelKind::SegmentLength), 3);
                 EXPECT_EQ(c.countKind(LabelKind::PointNumber), 4);
             }},
            {"a marked point loses its number under cbHideNumber",
             [&](Composition& c, Parcel& p) {
                 c.t.exec(marked.arg(p.points[2]));
                 c.settings.set(Setting::cbHideLine, QStringLiteral("0"));
                 c.settings.set(Setting::cbHideNumber, QStringLiteral("1"));
             },
             [](Composition& c, const Parcel& p) {
                 // The mirror of the case before: the same mark now costs the number and leaves
                 // all four lengths.
                 for (const TLabelRecord& l : ofKind(c, LabelKind::PointNumber))
                     EXPECT_NE(l.VertexKey, p.points[2]);
                 EXPECT_EQ(c.countKind(LabelKind::SegmentLength), 4);
                 EXPECT_EQ(c.countKind(LabelKind::PointNumber), 3);
             }},
            {"two short segments turn the second length label over",
             [](Composition& c, Parcel& p) {
                 // Changes the stored length only; on the drawing these sides are still 20 m long.
                 // The label therefore reads 3,00 and the turning follows the stored value too.
                 for (int i : {1, 2})
                     c.t.exec(QStringLiteral("UPDATE \"Point\" SET \"LenLine\" = 3 WHERE \"ID_Point\" = %1")
                                  .arg(p.points[size_t(i)]));
             },
             [](Composition& c, const Parcel& p) {
                 const auto lengths = ofKind(c, LabelKind::SegmentLength);
                 ASSERT_EQ(lengths.size(), 4u);
                 // Point 2 follows a full-length segment, point 3 a short one.
                 auto turned = [&](size_t i) { return lengths[i].VertexKey == p.points[i + 1]; };
                 ASSERT_TRUE(turned(0) && turned(1));
                 // The first point has no length of its own, so the short first
                 // side turns over too: north 90° + 180° + 180°; the short east side
                 // 0° + 180° + 180°; the south side after it 270° + 180° only.
                 EXPECT_NEAR(lengths[0].Value(8), 2.5 * std::numbers::pi, 1e-12);
                 EXPECT_NEAR(lengths[1].Value(8), 2 * std::numbers::pi, 1e-12);
                 EXPECT_NEAR(lengths[2].Value(8), 2.5 * std::numbers::pi, 1e-12) << "one short side only";
                 EXPECT_EQ(lengths[0].Value(7), 15);
                 EXPECT_EQ(lengths[0].Text, QStringLiteral("3,00"));
                 EXPECT_EQ(lengths[3].Text, QStringLiteral("20,00"));
             }},
            {"the direction angle is carried by the next point; none for 0",
             [](Composition& c, Parcel& p) {
                 c.t.host.NShowDCut = true;
                 // Every angle is cleared first, since a 0 yields no label; the single value set
                 // next must then give exactly one. 45.5° is written as 45 degrees and 0.5 * 60 =
                 // 30 minutes.
                 c.t.exec(QStringLiteral("UPDATE \"Point\" SET \"DCut\" = 0"));
                 c.t.exec(QStringLiteral("UPDATE \"Point\" SET \"DCut\" = 45.5 WHERE \"ID_Point\" = %1")
                              .arg(p.points[1]));
             },
             [](Composition& c, const Parcel& p) {
                 const auto angles = ofKind(c, LabelKind::DirectionAngle);
                 ASSERT_EQ(angles.size(), 1u);
                 EXPECT_EQ(angles[0].Text, QStringLiteral("45°30’0,0\""));
                 EXPECT_EQ(angles[0].VertexKey, p.points[2]);
                 EXPECT_EQ(angles[0].Value(7), 15);
             }},
            {"all marked parcels draw the boundary 2 wide",
             [](Composition& c, Parcel&) {
                 c.t.host.CheckBox7 = true;
                 c.settings.set(Setting::edLineWidth, QStringLiteral("5"));
             },
             [](Composition& c, const Parcel&) {
                 // Each of the four sides is a polyline of its own, hence 4 and not 1. The width
                 // of 5 from the settings must not show up at all.
                 EXPECT_EQ(records(c, PictureRecord::Polyline, [](auto& r) { return r.pen.width == 2; }), 4);
                 EXPECT_EQ(records(c, PictureRecord::Polyline, [](auto& r) { return r.pen.width == 5; }), 0);
             }},
            {"the electric-network view leaves rings open, arrows bare",
             [](Composition& c, Parcel& p) {
                 c.t.host.NShowEnergy = true;
                 c.vector(p.points[1], QStringLiteral("А"), 90);
                 // runCases does not empty TypePoint, so this row stays in the table for the cases
                 // that follow.
                 c.t.exec(QStringLiteral("INSERT INTO \"TypePoint\" (\"ID_TypePoint\", \"TextSymbol\", "
                                         "\"TextFont\", \"TextSize\") VALUES (?, ?, ?, ?)"),
                          {5, QStringLiteral("#"), QStringLiteral("Arial"), 8});
                 c.t.exec(QStringLiteral("UPDATE \"Point\" SET \"ID_TypePoint\" = 5 WHERE \"ID_Point\" = ?"),
                          {p.points[0]});
             },
             [](Composition& c, const Parcel&) {
                 // The first point's symbol carries on to the points without one.
                 EXPECT_GE(
                     records(c, PictureRecord::Text, [](auto& r) { return r.text == QStringLiteral("#"); }),
                     4);
                 // Three sides and one headless arrow.
                 EXPECT_EQ(records(c, PictureRecord::Polyline, [](auto&) { return true; }), 4);
                 // The adjacency is reduced to its line: no letter is recorded for it, and symbols
                 // stand where the dots would be.
                 EXPECT_EQ(c.countKind(LabelKind::AdjacencyLetter), 0);
                 EXPECT_EQ(records(c, PictureRecord::Ellipse, [](auto&) { return true; }), 0);
             }},
            {"half-circles of both angles about each previous point",
             [](Composition& c, Parcel&) {
                 c.t.host.NShowLineDCut = true;
                 c.t.host.NShowLineCutIn = true;
             },
             [](Composition& c, const Parcel&) {
                 // The same ring runCases stored, used to find the corners on the page. Y is the
                 // easting and X the northing, hence their order in the call below.
                 const auto corners = SquareRing(5400000, 1300000, 20);
                 // Stops one short of the end because the last corner repeats the first and would
                 // be checked twice.
                 for (size_t i = 0; i + 1 < corners.size(); ++i) {
                     const QPoint q = c.t.doc->WorldToMetafile(corners[i].Y, corners[i].X);
                     int up = 0, at900 = 0, at600 = 0;
                     for (const PictureRecord& r : c.pc->Picture->records())
                         if (r.kind == PictureRecord::Polyline)
                             for (const QPoint& pt : r.points) {
                                 // Page y grows upward, so this is the point 1200 units north of
                                 // the corner. Exactly one drawn vertex may fall on it.
                                 up += pt == q + QPoint(0, 1200);
                                 const double d = std::hypot(pt.x() - q.x(), pt.y() - q.y());
                                 // Arcs are polylines through points rounded to whole units, so a
                                 // distance may miss the radius by up to one. More than ten hits
                                 // at 900 and at 600 mean that a curve is there and not a stray
                                 // vertex.
                                 at900 += std::abs(d - 900) <= 1;
                                 at600 += std::abs(d - 600) <= 1;
                             }
                     EXPECT_EQ(up, 1) << i;
                     EXPECT_GT(at900, 10) << i;
                     EXPECT_GT(at600, 10) << i;
                 }
             }},
            {"three descriptions, three arrows each in a new colour",
             [](Composition& c, Parcel& p) {
                 c.t.host.CheckBox11 = true;
                 // All three descriptions hang on the same point, so the letters must come out in
                 // the order of insertion and share one VertexKey.
                 for (const char* l : {"А", "Б", "В"})
                     c.vector(p.points[1], QString::fromUtf8(l), 90);
             },
             [](Composition& c, const Parcel& p) {
                 const auto letters = ofKind(c, LabelKind::AdjacencyLetter);
                 ASSERT_EQ(letters.size(), 3u);
                 EXPECT_EQ(letters[2].Text, QStringLiteral("В"));
                 EXPECT_EQ(letters[0].VertexKey, p.points[1]);
                 EXPECT_EQ(letters[0].OwnerKey, p.contour);
                 std::set<quint32> colours;
                 for (const PictureRecord& r : c.pc->Picture->records())
                     if (r.kind == PictureRecord::Polygon && r.brush.style == Gdi::BS_SOLID)
                         colours.insert(Gdi::colorToRef(r.brush.color));
                 for (int i : {2, 3, 4})
                     EXPECT_TRUE(colours.count(PictureComposer::PaletteColor(i))) << i;
             }},
        });
}

VLM_BOTH_BACKENDS(ComposeAnnotations, Captions, DrawDb& t) {
    runCases(t, true,
             {
                 {"plot numbers under the contour captions",
                  [](Composition& c, Parcel&) {
                      // Area_Show moves the area from one parcel caption to a caption for each
                      // contour, which is why the count of parcel captions has to be 0. The area
                      // is 20 x 20 = 400.
                      c.t.exec(QStringLiteral("UPDATE \"Object\" SET \"Area_Show\" = ?"), {true});
                      c.t.host.CheckBox8 = true;
                  },
                  [](Composition& c, const Parcel& p) {
                      const auto captions = ofKind(c, LabelKind::ContourCaption);
                      ASSERT_EQ(captions.size(), 1u);
                      EXPECT_EQ(captions[0].OwnerKey, p.contour);
                      EXPECT_EQ(captions[0].Text, QStringLiteral("400,00 кв.м."));
                      EXPECT_EQ(c.countKind(LabelKind::ParcelCaption), 0);
                      EXPECT_EQ(records(c, PictureRecord::Text,
                                        [](auto& r) { return r.text == QStringLiteral("діл. № 1"); }),
                                1);
                  }},
                 {"the address after its number sign",
                  [](Composition& c, Parcel&) {
                      c.t.exec(QStringLiteral("UPDATE \"Object\" SET \"Address\" = 'діл. № 12'"));
                      c.t.host.CheckBox8 = true;
                  },
                  [](Composition& c, const Parcel&) {
                      // What is drawn is the rest of the address after the sign, with its leading
                      // space kept.
                      EXPECT_EQ(records(c, PictureRecord::Text,
                                        [](auto& r) { return r.text == QStringLiteral(" 12"); }),
                                1);
                  }},
                 {"an empty area still writes the parcel caption",
                  [](Composition& c, Parcel&) {
                      c.t.exec(QStringLiteral("UPDATE \"Object\" SET \"Area\" = NULL"));
                  },
                  [](Composition& c, const Parcel& p) {
                      // The label must exist although it has no text, and still carry the contour
                      // as its owner and the first point as its vertex.
                      const auto captions = ofKind(c, LabelKind::ParcelCaption);
                      ASSERT_EQ(captions.size(), 1u);
                      EXPECT_EQ(captions[0].Text, QString());
                      EXPECT_EQ(captions[0].OwnerKey, p.contour);
                      EXPECT_EQ(captions[0].VertexKey, p.points[0]);
                  }},
                 {"S = and P = with the second display choice",
                  [](Composition& c, Parcel&) { c.settings.set(Setting::RadioGroup26, QStringLiteral("1")); },
                  [](Composition& c, const Parcel&) {
                      // The setting adds the prefixes and the perimeter line, 4 x 20 = 80, which
                      // is written without decimals, unlike the area.
                      EXPECT_EQ(ofKind(c, LabelKind::ParcelCaption).at(0).Text,
                                QStringLiteral("S = 400,00 кв.м."));
                      EXPECT_EQ(records(c, PictureRecord::Text,
                                        [](auto& r) { return r.text == QStringLiteral("P = 80 м."); }),
                                1);
                  }},
                 {"hectares",
                  [](Composition& c, Parcel&) {
                      c.t.exec(QStringLiteral("UPDATE \"Object\" SET \"Area_Type\" = 1"));
                      c.t.host.CheckBox10 = false;
                  },
                  [](Composition& c, const Parcel&) {
                      // 400 / 10000 = 0.04, with the decimal comma the other captions use.
                      EXPECT_EQ(ofKind(c, LabelKind::ParcelCaption).at(0).Text, QStringLiteral("0,04 га."));
                  }},
                 {"shifted caption shrinks only with the parcel's shift",
                  [](Composition& c, Parcel&) {
                      // The shift belongs to the parcel's own row, and the automatic size is
                      // switched on next to it; the two together give the font size of 4.
                      c.t.exec(QStringLiteral("UPDATE \"Object\" SET \"Sx\" = 2"));
                      c.settings.set(Setting::CBAutoSizeArea, QStringLiteral("1"));
                  },
                  [](Composition& c, const Parcel&) {
                      EXPECT_EQ(ofKind(c, LabelKind::ParcelCaption).at(0).FontSize, 4);
                  }},
                 {"north arrow of a turned parcel without the setting",
                  [](Composition& c, Parcel&) {
                      c.t.exec(QStringLiteral("UPDATE \"Object\" SET \"Rotate\" = 30"));
                      c.settings.set(Setting::CBShowNord, QStringLiteral("0"));
                  },
                  [](Composition& c, const Parcel& p) {
                      const auto handle = ofKind(c, LabelKind::NorthHandle);
                      ASSERT_EQ(handle.size(), 1u);
                      // Unlike the captions, whose owner is the contour, this handle is owned by
                      // the first boundary point. Its angle is the parcel's 30° in radians, pi /
                      // 6.
                      EXPECT_EQ(handle[0].OwnerKey, p.points[0]);
                      EXPECT_NEAR(handle[0].Value(6), std::numbers::pi / 6, 1e-12);
                      EXPECT_EQ(handle[0].Value(11), 20);
                      // The tail end turned clockwise on the screen: to the left of the pivot.
                      EXPECT_LT(handle[0].Value(9), 20 + 19);
                      EXPECT_EQ(records(c, PictureRecord::Text,
                                        [](auto& r) { return r.text == QStringLiteral("N"); }),
                                1);
                  }},
                 {"no north arrow unturned without the setting",
                  [](Composition& c, Parcel&) { c.settings.set(Setting::CBShowNord, QStringLiteral("0")); },
                  [](Composition& c, const Parcel&) { EXPECT_EQ(c.countKind(LabelKind::NorthHandle), 0); }},
             });
}

// An area caption never stands on a cut-out: with the cut-out over the
// parcel's middle the contour's and the parcel's captions move onto the land
// beside it, on the middle's northing; a cut-out off the middle leaves them
// there, and so does an inner ring drawn the outer ring's way, whose area
// adds.
VLM_BOTH_BACKENDS(ComposeAnnotations, CaptionsStandOffCutOuts, DrawDb& t) {
    // x0 is a northing and y0 an easting, as in the point tables; the outer square reaches 40 m
    // from them, so its middle is x0 + 20, y0 + 20.
    const double x0 = 5400000, y0 = 1300000;
    const struct {
        const char* name;
        // The first cut-out spans 10 to 30 m both ways and covers the middle. On that northing
        // land is left from y0 to y0 + 10 and from y0 + 30 to y0 + 40; the caption takes the
        // middle of the western strip, y0 + 5. The second spans 2 to 8 m and leaves the middle
        // free.
        double cutX, cutY, cutSide;
        bool cutClockwise;
        double area;
        double captionEast; // on the northing x0 + 20
    } cases[] = {
        {"a cut-out over the middle", x0 + 10, y0 + 10, 20, false, 1600 - 400, y0 + 5},
        {"a cut-out off the middle", x0 + 2, y0 + 2, 6, false, 1600 - 36, y0 + 20},
        {"an inner ring drawn the same way", x0 + 10, y0 + 10, 20, true, 1600 + 400, y0 + 20},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.name);
        for (const bool contourCaption : {true, false}) {
            t.exec(QStringLiteral("DELETE FROM \"Point\""));
            t.exec(QStringLiteral("DELETE FROM \"Polygon\""));
            t.exec(QStringLiteral("DELETE FROM \"Object\""));
            t.rows = {};
            t.host = EditorHost();
            Composition c(t);
            const int contour = t.addContour(c.parcel);
            std::vector<DrawPoint> pts = SquareRing(x0, y0, 40);
            // Both rings go into one contour, and the 6 carries on after the five points of the
            // outer ring.
            for (const DrawPoint& p : SquareRing(k.cutX, k.cutY, k.cutSide, k.cutClockwise, 6))
                pts.push_back(p);
            t.addBoundary(contour, pts);
            // Decides which of the two captions is written, so it has to be set before the
            // recalculation, which composes the picture as well.
            t.exec(QStringLiteral("UPDATE \"Object\" SET \"Area_Show\" = ?"), {contourCaption});
            c.recalc();
            const auto captions =
                ofKind(c, contourCaption ? LabelKind::ContourCaption : LabelKind::ParcelCaption);
            ASSERT_EQ(captions.size(), 1u);
            // Only the ending is compared, so a prefix before the area does not matter. The areas
            // are whole numbers, 1200, 1564 and 2000, and lose nothing in the cast.
            EXPECT_TRUE(captions[0].Text.endsWith(QStringLiteral("%1,00 кв.м.").arg(int(k.area))))
                << captions[0].Text.toStdString();
            // Value 2 is the northing and value 1 the easting. The northing is the same in all the
            // cases: a caption gives way sideways only.
            EXPECT_DOUBLE_EQ(captions[0].Value(2), x0 + 20);
            EXPECT_DOUBLE_EQ(captions[0].Value(1), k.captionEast);
        }
    }
}
