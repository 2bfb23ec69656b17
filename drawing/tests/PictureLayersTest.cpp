/*
 * Composes pictures of a small parcel and checks what each layer leaves behind: the drawing
 * records, the label file and the cache of note pictures. A test built on Layers writes its rows,
 * sets the host's switches and composes; where it has changed notes or rotations that the model
 * holds, it calls LoadModel(true) first. Switches and rows changed later show only after another
 * composition, so records and labels are fetched again each time. Settings, the current scale and
 * the cache folder variable are process-wide and are put back at the end.
 */
#include "drawing/PictureLayers.h"
#include "common/VlmFunctionsText.h"
#include "drawing/MapImageList.h"
#include "drawing/tests/PictureFixture.h"
#include "geometry/PolygonBlob.h"
#include "testsupport/ScriptedPrompt.h"

#include <QClipboard>
#include <QDir>
#include <QGuiApplication>
#include <QImage>

#include <cmath>
#include <set>

namespace {
// A composition with the table-driven layers over a 20 m square parcel.
struct Layers {
    // Declared before the layers, which are built from its composer and must be destroyed before
    // it.
    Composition c;
    PictureLayers layers;
    int contour = 0;
    explicit Layers(DrawDb& t) : c(t), layers(*c.pc) {
        // The boundary and both font sizes are in place before the recalculation, because that
        // already composes the first picture.
        contour = t.addContour(c.parcel);
        t.addBoundary(contour, SquareRing(5400000, 1300000, 20));
        c.settings.set(Setting::DBFontSize, QStringLiteral("9"));
        c.settings.set(Setting::DBFontSizeOther, QStringLiteral("7"));
        c.recalc();
    }
    void show(int row, bool shown = true) {
        // The row's state is only stored here; it takes effect at the next composition.
        c.t.host.ListLayers[size_t(row)].ShownImage =
            shown ? EditorHost::ImageShown : EditorHost::ImageHidden;
    }
    // Reads the label file, not the picture, and keeps the file's order, on which the tests rely
    // when they index the result.
    std::vector<TLabelRecord> ofKind(int kind) const {
        std::vector<TLabelRecord> r;
        for (const TLabelRecord& l : c.labels())
            if (l.Kind == kind)
                r.push_back(l);
        return r;
    }
    // Refers to the composer's present picture. Pointers into it are not kept across a
    // composition; the tests collect them anew.
    const std::deque<PictureRecord>& records() const { return c.pc->Picture->records(); }
    void set(const QString& table, const QString& key, int id, const QString& assignments,
             const QVariantList& binds = {}) const {
        // The first arg call fills markers 1 to 3 in one pass and the second fills the remaining
        // one, so the assignments must contain no percent marker themselves. Values go through the
        // question marks and the bind list.
        c.t.exec(
            QStringLiteral("UPDATE \"%1\" SET %2 WHERE \"%3\" = %4").arg(table, assignments, key).arg(id),
            binds);
    }
};

QString writeImage(const QString& folder, const QString& name, int w, int h, QRgb color = qRgb(200, 30, 30)) {
    QImage image(w, h, QImage::Format_RGB32);
    image.fill(color);
    const QString path = folder + QLatin1Char('/') + name;
    // The image format follows from the suffix of the name. A failed save is reported, but the
    // path is still returned.
    EXPECT_TRUE(image.save(path)) << path.toStdString();
    return path;
}
} // namespace

TEST(PictureLayers, RasterCutKeepsTheVisiblePart) {
    const struct {
        const char* name;
        // The picture's box in window pixels, then the size of its image. Each axis has its own
        // factor, image size over box size: a box from -100 to 100 with 400 image pixels gives 2,
        // so the 100 hidden pixels cut 200 from the source.
        int x1, y1, x2, y2, w, h;
        // Source sides first, then destination sides. Both are kept within their ranges: for the
        // box wholly on the left 300 * 2 = 600 is limited to the image width 400, and the
        // destination shrinks to the empty range 0 to 0.
        PictureLayers::RasterCut expected;
    } cases[] = {
        {"inside", 10, 20, 110, 70, 200, 100, {0, 0, 200, 100, 10, 20, 110, 70}},
        {"100 out on the left at kx 2", -100, 0, 100, 100, 400, 100, {200, 0, 400, 100, 0, 0, 100, 100}},
        {"wholly left", -300, 0, -100, 100, 400, 100, {400, 0, 400, 100, 0, 0, 0, 100}},
        {"wider on both sides", -100, -50, 500, 350, 600, 400, {100, 50, 500, 350, 0, 0, 400, 300}},
        {"w below 1: kx 1", -10, 0, 100, 100, 0, 100, {10, 0, 0, 100, 0, 0, 100, 100}},
        {"wholly below", 0, 400, 100, 500, 100, 100, {0, 0, 100, 0, 0, 300, 100, 300}},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.name);
        const auto r = PictureLayers::CutRaster(k.x1, k.y1, k.x2, k.y2, k.w, k.h, 400, 300);
        const auto& e = k.expected;
        // Compared as a list, so that a failure prints all four sides at once.
        EXPECT_EQ(std::vector<int>({r.SrcLeft, r.SrcTop, r.SrcRight, r.SrcBottom}),
                  std::vector<int>({e.SrcLeft, e.SrcTop, e.SrcRight, e.SrcBottom}));
        EXPECT_EQ(std::vector<int>({r.DstLeft, r.DstTop, r.DstRight, r.DstBottom}),
                  std::vector<int>({e.DstLeft, e.DstTop, e.DstRight, e.DstBottom}));
    }
}

VLM_BOTH_BACKENDS(PictureLayers, PictureWithoutPointsGetsDefaultPointsAndFit, DrawDb& t) {
    Layers L(t);
    QTemporaryDir files;
    const struct {
        // The expected corners fit the image into a 500 x 500 pixel square, keeping its
        // proportions and centring it. For 1000 x 500 the factor is 1/2, the height becomes 250,
        // and (500 - 250) / 2 = 125 is left above and below.
        int w, h;
        QPoint pt1, pt2;
    } cases[] = {{1000, 500, {0, 125}, {500, 375}}, {500, 1000, {125, 0}, {375, 500}}};
    for (const auto& k : cases) {
        SCOPED_TRACE(k.w);
        // The points belong to the notes and go first; the second case then finds only its own
        // picture.
        t.exec(QStringLiteral("DELETE FROM \"NotePoint\""));
        t.exec(QStringLiteral("DELETE FROM \"Note\""));
        const QString path = writeImage(files.path(), QStringLiteral("plan%1.bmp").arg(k.w), k.w, k.h);
        const int note = t.note(L.c.parcel, 0, ObjectPicture, path, {});
        // The note was stored without points, so this load is what has to create and save the two
        // rows read below.
        t.doc->LoadModel(true);
        // The expected world corners are computed after the load, with the view in force from then
        // on.
        const QPointF a = t.doc->ScreenToWorld(k.pt1.x(), k.pt1.y());
        const QPointF b = t.doc->ScreenToWorld(k.pt2.x(), k.pt2.y());
        auto q = t.run(QStringLiteral("SELECT \"Name\", \"X\", \"Y\", \"Xpt\", \"Ypt\" FROM \"NotePoint\" "
                                      "WHERE \"ID_Note\" = ? ORDER BY \"SortNumber\""),
                       {note});
        ASSERT_TRUE(q.next());
        EXPECT_EQ(q.value(0).toString(), QStringLiteral("Pt1"));
        // The column X of a point holds the northing and Y the easting, while the converted screen
        // point has the easting as x. Hence the crossed comparison.
        EXPECT_DOUBLE_EQ(q.value(1).toDouble(), a.y());
        EXPECT_DOUBLE_EQ(q.value(2).toDouble(), a.x());
        EXPECT_EQ(q.value(3).toInt(), 0);
        EXPECT_EQ(q.value(4).toInt(), 0);
        ASSERT_TRUE(q.next());
        EXPECT_EQ(q.value(0).toString(), QStringLiteral("Pt2"));
        EXPECT_DOUBLE_EQ(q.value(1).toDouble(), b.y());
        EXPECT_DOUBLE_EQ(q.value(2).toDouble(), b.x());
        // The second point sits on the image's far corner, so its pixel coordinates equal the
        // image size.
        EXPECT_EQ(q.value(3).toInt(), k.w);
        EXPECT_EQ(q.value(4).toInt(), k.h);
        EXPECT_FALSE(q.next());

        // The fit maps pixel (0, 0) to Pt1 and (W, H) to Pt2 without residuals.
        const VlmTypes::TArrPoly* o = nullptr;
        for (const auto& item : t.doc->Model.Items)
            if (item.ObjectKind == ObjectPicture)
                o = &item;
        ASSERT_TRUE(o);
        ASSERT_EQ(o->Points.size(), 2);
        for (const auto& p : o->Points) {
            EXPECT_EQ(p.ResidualE, 0);
            EXPECT_EQ(p.ResidualN, 0);
        }
        // Screen rows grow downwards and northings upwards: Pt1, the top left corner, gives the
        // least easting but the greatest northing.
        EXPECT_NEAR(o->Min[0], a.x(), 1e-6);
        EXPECT_NEAR(o->Max[1], a.y(), 1e-6);
        EXPECT_NEAR(o->Max[0], b.x(), 1e-6);
        EXPECT_NEAR(o->Min[1], b.y(), 1e-6);
        auto n =
            t.run(QStringLiteral("SELECT \"XMin\", \"YMin\", \"XMax\", \"YMax\", \"XCenter\", \"YCenter\", "
                                 "\"Width\", \"Height\" FROM \"Note\" WHERE \"ID_Note\" = ?"),
                  {note});
        ASSERT_TRUE(n.next());
        // In the table Note the names run the other way than in NotePoint: XMin is an easting and
        // YMin a northing.
        EXPECT_NEAR(n.value(0).toDouble(), a.x(), 1e-6);
        EXPECT_NEAR(n.value(1).toDouble(), b.y(), 1e-6);
        EXPECT_NEAR(n.value(2).toDouble(), b.x(), 1e-6);
        EXPECT_NEAR(n.value(3).toDouble(), a.y(), 1e-6);
        EXPECT_NEAR(n.value(4).toDouble(), (a.x() + b.x()) / 2, 1e-6);
        EXPECT_NEAR(n.value(5).toDouble(), (a.y() + b.y()) / 2, 1e-6);
        EXPECT_EQ(n.value(6).toInt(), k.w);
        EXPECT_EQ(n.value(7).toInt(), k.h);
    }
}

VLM_BOTH_BACKENDS(PictureLayers, FitInOneColumnIsRefused, DrawDb& t) {
    Layers L(t);
    QTemporaryDir files;
    const QString path = writeImage(files.path(), QStringLiteral("one.bmp"), 100, 100);
    const int note = t.note(L.c.parcel, 0, ObjectPicture, path, {});
    // Two marks no fit could produce; if they survive the load, the refused fit wrote nothing to
    // the note.
    L.set(QStringLiteral("Note"), QStringLiteral("ID_Note"), note,
          QStringLiteral("\"XMin\" = 7, \"YMax\" = 8"));
    // The world points differ in both directions, but the pixels are (50, 0) and (50, 10). Without
    // any extent across the image its horizontal scale cannot be determined.
    for (int i = 0; i < 2; ++i)
        t.insert(QStringLiteral("NotePoint"),
                 {"ID_Note", "SortNumber", "Number", "Name", "X", "Y", "Xpt", "Ypt"},
                 {note, i + 1, i + 1, QStringLiteral("P"), 5400000 + 10 * i, 1300000 + 10 * i, 50, 10 * i},
                 QStringLiteral("ID_NotePoint"));
    t.doc->LoadModel(true);
    EXPECT_EQ(
        t.value(QStringLiteral("SELECT \"XMin\" FROM \"Note\" WHERE \"ID_Note\" = ?"), {note}).toDouble(), 7);
    EXPECT_EQ(
        t.value(QStringLiteral("SELECT \"YMax\" FROM \"Note\" WHERE \"ID_Note\" = ?"), {note}).toDouble(), 8);
    // The composition goes on.
    L.show(EditorHost::RowNotes);
    EXPECT_NO_THROW(t.doc->ComposeParcelPicture());
}

VLM_BOTH_BACKENDS(PictureLayers, MissingPictureWarnsAtEveryLoadAndSharesItsPlaceholder, DrawDb& t) {
    Layers L(t);
    const QString path = QStringLiteral("/nonexistent/folder/photo.bmp");
    t.note(L.c.parcel, 0, ObjectPicture, path, {});
    t.note(L.c.parcel, 2, ObjectPicture, path, {});
    ScriptedPrompt prompt;
    const QString warning = QStringLiteral("Невозможно открыть изображение ") + path + QStringLiteral(" !");
    for (int load = 0; load < 2; ++load) {
        // Two notes name the same file and each of them warns, so two messages are scripted before
        // every load.
        prompt.expect(warning).expect(warning);
        t.doc->LoadModel(true);
        EXPECT_EQ(prompt.pending(), 0);
        // One entry serves both notes, and the second load replaces it rather than adding another.
        ASSERT_EQ(L.layers.PictureCache.size(), 1u);
        const auto& e = L.layers.PictureCache.front();
        EXPECT_TRUE(e.FileName.isEmpty());
        EXPECT_EQ(e.Width, 100);
        EXPECT_EQ(e.Height, 100);
        EXPECT_EQ(e.Bitmap.size(), QSize(100, 100));
    }
    for (const auto& o : t.doc->Model.Items) {
        if (o.ObjectKind == ObjectPicture) {
            // Both picture notes point at the single placeholder.
            EXPECT_EQ(o.PictureIndex, 0);
        }
    }
}

VLM_BOTH_BACKENDS(PictureLayers, RasterPicturesAreCutToTheWindow, DrawDb& t) {
    Layers L(t);
    QTemporaryDir files;
    L.show(EditorHost::RowNotes);
    L.show(EditorHost::RowSituation);
    // A picture over the parcel, and an "other" one lying over its middle.
    const QString bmp = writeImage(files.path(), QStringLiteral("a.bmp"), 40, 40, qRgb(0, 0, 255));
    const QString png = writeImage(files.path(), QStringLiteral("b.png"), 20, 20, qRgb(0, 255, 0));
    // Stores a square picture by two corners: the top left pixel at (n0 + side, e0) and the far
    // pixel at (n0, e0 + side). The blue one has 40 pixels over 20 m, half a metre each.
    auto picture = [&](const QString& path, int layer, double n0, double e0, double side, int px) {
        const int note = t.note(L.c.parcel, layer, ObjectPicture, path, {});
        t.insert(QStringLiteral("NotePoint"),
                 {"ID_Note", "SortNumber", "Number", "Name", "X", "Y", "Xpt", "Ypt"},
                 {note, 1, 1, QStringLiteral("Pt1"), n0 + side, e0, 0, 0}, QStringLiteral("ID_NotePoint"));
        t.insert(QStringLiteral("NotePoint"),
                 {"ID_Note", "SortNumber", "Number", "Name", "X", "Y", "Xpt", "Ypt"},
                 {note, 2, 2, QStringLiteral("Pt2"), n0, e0 + side, px, px}, QStringLiteral("ID_NotePoint"));
        return note;
    };
    picture(bmp, 0, 5400000, 1300000, 20, 40);
    picture(png, 2, 5400005, 1300005, 10, 20);
    t.doc->LoadModel(true);
    t.doc->ComposeParcelPicture();
    std::vector<const PictureRecord*> rasters;
    for (const PictureRecord& r : L.records())
        if (r.kind == PictureRecord::Raster)
            rasters.push_back(&r);
    ASSERT_GE(rasters.size(), 2u) << "the BMP in bands, then the other picture";
    // The later "other" picture keeps only its own box: the earlier one shows
    // around it, and its image is the destination's size.
    const QImage whole = L.c.pc->Picture->toImage(96);
    // The green square covers 5 to 15 m in both directions. The point at 7 and 13 m lies in it;
    // the one at 3 and 3 m is outside, where the blue picture must still show.
    EXPECT_EQ(whole.pixelColor(t.doc->WorldToScreen(1300007, 5400013)), QColor(0, 255, 0));
    EXPECT_EQ(whole.pixelColor(t.doc->WorldToScreen(1300003, 5400003)), QColor(0, 0, 255));
    // The two stored corners may come in any order, so the rectangle is normalised before its size
    // is used.
    const QRect other = QRect(rasters.back()->points.at(0), rasters.back()->points.at(1)).normalized();
    EXPECT_NEAR(rasters.back()->image.width(), other.width(), 1);
    EXPECT_NEAR(rasters.back()->image.height(), other.height(), 1);
    EXPECT_LT(other.width(), 400) << "not the whole window";

    // Hidden rows draw neither.
    L.show(EditorHost::RowNotes, false);
    L.show(EditorHost::RowSituation, false);
    // Another row is shown instead, and it must not bring the pictures of the two hidden rows
    // back.
    L.show(EditorHost::RowDrawing);
    t.doc->ComposeParcelPicture();
    for (const PictureRecord& r : L.records())
        EXPECT_NE(r.kind, PictureRecord::Raster);
}

VLM_BOTH_BACKENDS(PictureLayers, DrawPictureObjectOnlyDrawsPictures, DrawDb& t) {
    Layers L(t);
    VectorPicture picture;
    Canvas canvas(picture);
    canvas.setMapMode(Gdi::MM_HIMETRIC);
    // Hands the composer a canvas of the test's own, so that only the direct calls below can leave
    // records.
    L.c.pc->C = &canvas;
    L.layers.DrawPictureObject(0); // the parcel's ring
    EXPECT_TRUE(picture.isEmpty());
    // The map mode must be as it was before the call, since whatever is drawn next counts on it.
    EXPECT_EQ(canvas.mapMode(), Gdi::MM_HIMETRIC);
    // A JPEG layer picture that is not there draws nothing and is no error.
    EXPECT_NO_THROW(L.layers.DrawRasterFile(QStringLiteral("/nonexistent/photo.jpg"), 1300000, 5400000,
                                            1300010, 5400010, 100, 100));
    EXPECT_TRUE(picture.isEmpty());
    EXPECT_EQ(canvas.mapMode(), Gdi::MM_HIMETRIC);
    // The canvas is a local that dies before the composer, which must not keep its address.
    L.c.pc->C = nullptr;
}

VLM_BOTH_BACKENDS(PictureLayers, TextAnnotations, DrawDb& t) {
    Layers L(t);
    L.show(EditorHost::RowNotes);
    L.show(EditorHost::RowDrawing);
    // The blanks around the word are there to be trimmed; the label is expected without them.
    const int shown = t.note(L.c.parcel, 0, ObjectText, QStringLiteral("  криниця "), {}, 5400010, 1300010);
    t.note(L.c.parcel, 1, ObjectText, QStringLiteral("землепользование"), {}, 5400010, 1300010);
    t.note(L.c.parcel, 2, ObjectText, QStringLiteral("скрыто"), {}, 5400010, 1300010);
    t.note(L.c.parcel, 3, ObjectText, QStringLiteral("далеко"), {}, 5409000, 1309000);
    // The only note with a font and an angle of its own. The first one has neither and falls back
    // on the settings.
    const int sized = t.note(L.c.parcel, 3, ObjectText, QStringLiteral("велике"), {}, 5400005, 1300005);
    L.set(QStringLiteral("Note"), QStringLiteral("ID_Note"), sized,
          QStringLiteral("\"FontSize\" = 14, \"FontName\" = 'Times New Roman', \"Rotate\" = 30"));
    t.doc->ComposeParcelPicture();
    const auto labels = L.ofKind(LabelKind::NoteText);
    ASSERT_EQ(labels.size(), 2u) << "layer 1, a hidden row and a text out of the window are left out";
    EXPECT_EQ(labels[0].OwnerKey, shown);
    EXPECT_EQ(labels[0].Text, QStringLiteral("криниця"));
    // Label values 1 and 2 are the northing and the easting, in this order.
    EXPECT_EQ(labels[0].Value(1), 5400010);
    EXPECT_EQ(labels[0].Value(2), 1300010);
    EXPECT_EQ(labels[0].Value(11), 5400010);
    EXPECT_EQ(labels[0].FontSize, 9) << "DBFontSize";
    EXPECT_EQ(labels[0].FontName, Settings::Text(Setting::DBFontName));
    EXPECT_EQ(labels[0].Angle, 0);
    EXPECT_EQ(labels[1].OwnerKey, sized);
    EXPECT_EQ(labels[1].FontSize, 14);
    EXPECT_EQ(labels[1].FontName, QStringLiteral("Times New Roman"));
    EXPECT_EQ(labels[1].Angle, 30);

    // In print mode the text out of the window is drawn too.
    ComposePictureFor(*t.doc, true);
    // Print mode lifts only the window's limit: the far text joins the other two, while layer 1
    // and the hidden row stay out.
    EXPECT_EQ(L.ofKind(LabelKind::NoteText).size(), 3u);
}

VLM_BOTH_BACKENDS(PictureLayers, GeometricAnnotations, DrawDb& t) {
    Layers L(t);
    L.show(EditorHost::RowNotes);
    // A polygon with its side lengths and point names.
    const auto ring = SquareRing(5400002, 1300002, 16);
    const int polygon = t.note(L.c.parcel, 0, ObjectPolygon, QStringLiteral("поле"), ring);
    // The colour number has red in its lowest byte, so 255 is pure red.
    L.set(QStringLiteral("Note"), QStringLiteral("ID_Note"), polygon,
          QStringLiteral("\"ShowLength\" = ?, \"ShowNames\" = ?, \"PenColor\" = 255"), {true, true});
    // Points far out of the window.
    t.note(L.c.parcel, 0, ObjectPoints, QStringLiteral("точки"),
           {{1, 5409000, 1309000}, {2, 5409010, 1309000}});
    // Layer 1 is never drawn.
    const int own = t.note(L.c.parcel, 1, ObjectPolygon, QStringLiteral("свое"), ring);
    L.set(QStringLiteral("Note"), QStringLiteral("ID_Note"), own, QStringLiteral("\"ShowNames\" = ?"),
          {true});
    t.doc->ComposeParcelPicture();

    // Kind 26 marks the side lengths and kind 27, below, the point names.
    const auto lengths = L.ofKind(26);
    ASSERT_EQ(lengths.size(), 4u) << "one per side";
    for (size_t i = 0; i < lengths.size(); ++i) {
        const auto& a = ring[i];
        // The ring repeats its first point at the end: for the fourth side this reads element 4,
        // the closing point.
        const auto& b = ring[i + 1];
        EXPECT_EQ(lengths[i].OwnerKey, polygon);
        // A length stands at the middle of its side. With sides of 16 m the text is the same for
        // all four, with a decimal comma and two places.
        EXPECT_DOUBLE_EQ(lengths[i].Value(1), (a.X + b.X) / 2);
        EXPECT_DOUBLE_EQ(lengths[i].Value(2), (a.Y + b.Y) / 2);
        EXPECT_EQ(lengths[i].Text, QStringLiteral("16,00"));
        EXPECT_GE(lengths[i].Angle, -90) << "never upside down";
        EXPECT_LE(lengths[i].Angle, 90);
    }
    const auto names = L.ofKind(27);
    // One name for every stored point, the closing one included.
    ASSERT_EQ(names.size(), ring.size());
    for (const auto& n : names) {
        EXPECT_EQ(n.OwnerKey, polygon);
        EXPECT_EQ(n.FontSize, 7) << "DBFontSizeOther";
    }
    int red = 0;
    // Text records are left out, so that the count proves the outline and not a label.
    for (const PictureRecord& r : L.records())
        red += r.pen.color == QColor(255, 0, 0) && r.kind != PictureRecord::Text;
    EXPECT_GT(red, 0) << "the outline in its pen colour";

    // Marks of the far points: none on screen, both in print mode.
    auto marksAtFar = [&] {
        // Converted on every call, so the place follows the mapping of the latest composition.
        const QPoint p = t.doc->WorldToMetafile(1309000, 5409000);
        int n = 0;
        // A mark is a shape whose bounding box, widened by one unit, holds the point. The widening
        // lets a straight line, whose box has next to no width, count as well.
        for (const PictureRecord& r : L.records())
            if (r.kind != PictureRecord::Text && r.points.size() >= 2 &&
                r.points.boundingRect().adjusted(-1, -1, 1, 1).contains(p))
                ++n;
        return n;
    };
    EXPECT_EQ(marksAtFar(), 0);
    ComposePictureFor(*t.doc, true);
    EXPECT_GT(marksAtFar(), 0);
}

// A symbol drawn at angle 0 is centred on its point; turned by its own
// angle or by the parcel's, its text starts at the point.
VLM_BOTH_BACKENDS(PictureLayers, SymbolCentredOnlyAtAngleZero, DrawDb& t) {
    Layers L(t);
    L.show(EditorHost::RowNotes);
    const int note = t.note(L.c.parcel, 0, ObjectSymbols, QStringLiteral("знак"), {{1, 5400010, 1300010}});
    L.set(QStringLiteral("Note"), QStringLiteral("ID_Note"), note,
          QStringLiteral("\"TextSymbol\" = 'W', \"FontSize\" = 20, \"Scale\" = 500"));
    const struct {
        // What decides is the sum of the two angles: -40 and 40 cancel out and the symbol is
        // centred again. For 30 and 0 the expected escapement is -300, in tenths of a degree.
        int own, parcel;
        bool centred;
    } cases[] = {{0, 0, true}, {30, 0, false}, {0, 40, false}, {-40, 40, true}};
    for (const auto& k : cases) {
        SCOPED_TRACE(std::to_string(k.own) + " " + std::to_string(k.parcel));
        L.set(QStringLiteral("Note"), QStringLiteral("ID_Note"), note, QStringLiteral("\"Rotate\" = ?"),
              {k.own});
        L.set(QStringLiteral("Object"), QStringLiteral("ID_Object"), L.c.parcel,
              QStringLiteral("\"Rotate\" = ?"), {k.parcel});
        // Both angles were changed directly in the tables, so the model is read again before
        // drawing.
        t.doc->LoadModel(true);
        t.doc->ComposeParcelPicture();
        const PictureRecord* symbol = nullptr;
        for (const PictureRecord& r : L.records())
            if (r.kind == PictureRecord::Text && r.text == QLatin1String("W"))
                symbol = &r;
        ASSERT_TRUE(symbol);
        const QPoint at = t.doc->WorldToMetafile(1300010, 5400010);
        // The record keeps its points in the coordinates of its own transform; mapped through it
        // they can be compared with the metafile point.
        const QPoint anchor = symbol->toPicture.map(symbol->points.at(0));
        // A centred symbol starts well away from its point, by more than 20 units; a turned one
        // starts at it.
        EXPECT_EQ((anchor - at).manhattanLength() > 20, k.centred);
        // Angles turn clockwise, escapements counter-clockwise.
        EXPECT_EQ(symbol->font.escapement, k.centred ? 0 : -(k.own + k.parcel) * 10);
    }
}

VLM_BOTH_BACKENDS(PictureLayers, PlanContoursLinesAndPoints, DrawDb& t) {
    Layers L(t);
    // One list holds two closed rings: point 1 comes back as the fourth entry and point 5 as the
    // last. Each repetition ends a ring, which makes two triangles.
    const int fill = t.plan(L.c.parcel, QStringLiteral("двір"),
                            {{1, 5400001, 1300001},
                             {2, 5400001, 1300005},
                             {3, 5400005, 1300005},
                             {1, 5400001, 1300001},
                             {5, 5400010, 1300010},
                             {6, 5400010, 1300014},
                             {7, 5400014, 1300014},
                             {5, 5400010, 1300010}});
    // The types 0, 1 and 2 set here and below choose a filled contour, an open line and separate
    // points.
    L.set(QStringLiteral("Land"), QStringLiteral("ID_Land"), fill,
          QStringLiteral("\"ID_TypePlan\" = 0, \"ID_TypeFill\" = 1, \"ColorFill\" = 255, \"Area\" = 8, "
                         "\"XCenter\" = 5400003, \"YCenter\" = 1300003, \"Text\" = 'сад'"));
    const int line =
        t.plan(L.c.parcel, QStringLiteral("межа"), {{1, 5400002, 1300016}, {2, 5400018, 1300016}});
    // 65280 is 0x00FF00, green. For the points, 16711680 is 0xFF0000, which is blue because blue
    // is the highest byte.
    L.set(QStringLiteral("Land"), QStringLiteral("ID_Land"), line,
          QStringLiteral("\"ID_TypePlan\" = 1, \"Buffer\" = 0, \"ColorFill\" = 65280"));
    const int dots = t.plan(L.c.parcel, QStringLiteral("стовпи"), {{1, 5400015, 1300003}});
    L.set(QStringLiteral("Land"), QStringLiteral("ID_Land"), dots,
          QStringLiteral("\"ID_TypePlan\" = 2, \"Buffer\" = 0, \"ColorFill\" = 16711680"));
    t.doc->ComposeParcelPicture();

    int filled = 0, lines = 0, circles = 0;
    for (const PictureRecord& r : L.records()) {
        filled += r.kind == PictureRecord::Polygon && r.brush.color == QColor(255, 0, 0) &&
                  r.brush.style == Gdi::BS_SOLID;
        if (r.kind == PictureRecord::Polyline && r.pen.color == QColor(0, 255, 0)) {
            ++lines;
            EXPECT_EQ(r.pen.width, 2);
        }
        if (r.kind == PictureRecord::Ellipse && r.pen.color == QColor(0, 0, 255)) {
            ++circles;
            // A rectangle made from two corner points counts both of them in its width, so one is
            // taken off to get the diameter 4.
            const QRect box = QRect(r.points.at(0), r.points.at(1)).normalized();
            EXPECT_EQ(box.width() - 1, 4) << "radius 2";
        }
    }
    EXPECT_EQ(filled, 2) << "each ring filled once";
    EXPECT_EQ(lines, 1);
    EXPECT_EQ(circles, 1);
    const auto areas = L.ofKind(LabelKind::PlanArea);
    ASSERT_EQ(areas.size(), 3u);
    EXPECT_EQ(areas[0].OwnerKey, fill);
    EXPECT_EQ(areas[0].Value(1), 5400003);
    EXPECT_EQ(areas[0].Value(2), 1300003);

    // The switch removes the area labels at the next composition.
    t.host.CheckBox10 = false;
    t.doc->ComposeParcelPicture();
    EXPECT_TRUE(L.ofKind(LabelKind::PlanArea).empty());
}

VLM_BOTH_BACKENDS(PictureLayers, SoilGroupsEncumbrancesAndOtherUse, DrawDb& t) {
    Layers L(t);
    L.show(EditorHost::RowSoil);
    L.show(EditorHost::RowServitudes);
    L.show(EditorHost::RowRestrictions);
    t.host.N98 = true;
    std::vector<std::pair<int, int>> costs;
    // Records the calls instead of computing a cost, so the order and the modes can be checked.
    L.layers.CalcLandCost = [&costs](int typeLand, double, double, int mode) {
        costs.push_back({typeLand, mode});
    };
    // Its area is set to 0 below: the group is outlined and passed on for its cost, but gets no
    // label.
    const int zero = t.soil(L.c.parcel, QStringLiteral("нуль"), SquareRing(5400001, 1300001, 4));
    const int soil = t.soil(L.c.parcel, QStringLiteral("IIa"), SquareRing(5400010, 1300010, 5));
    const int third = t.soil(L.c.parcel, QStringLiteral("III"), SquareRing(5400001, 1300010, 5));
    L.set(QStringLiteral("Ground"), QStringLiteral("ID_Ground"), zero,
          QStringLiteral("\"Area\" = 0, \"ID_TypeLand\" = 1"));
    // Areas are stored in square metres and shown in hectares with two places: 25000 becomes 2,50.
    L.set(QStringLiteral("Ground"), QStringLiteral("ID_Ground"), soil,
          QStringLiteral("\"Area\" = 25000, \"ID_TypeLand\" = 2"));
    L.set(QStringLiteral("Ground"), QStringLiteral("ID_Ground"), third,
          QStringLiteral("\"Area\" = 25, \"ID_TypeLand\" = 3"));

    // Servitudes and restrictions have tables of the same shape, so one helper fills both. The
    // points need the point table, the owner's key and the point's own key.
    auto encumbrance = [&](const char* table, const char* key, const char* points, const char* pointKey) {
        const int id = t.insert(QString::fromLatin1(table), {"ID_Object", "Area", "BrushStyle", "PenSize"},
                                {L.c.parcel, 10000, 1, 1}, QString::fromLatin1(key));
        t.points({QString::fromLatin1(points), QString::fromLatin1(key), QString::fromLatin1(pointKey)}, id,
                 SquareRing(5400004, 1300004, 8));
        return id;
    };
    const int servitude = encumbrance("Servitut", "ID_Servitut", "ServPoint", "ID_ServPoint");
    const int restriction = encumbrance("Limination", "ID_Limination", "LimPoint", "ID_LimPoint");
    // Bitmap fill codes after a solid row: 9 and 8 fill with images 12 and
    // 13 of the image list, a code without an image outlines only; the
    // colour of each tells them apart below.
    const struct {
        int code;
        QColor color;
        // The image expected as the brush pattern; a null one means that the polygon is only
        // outlined.
        QImage tile;
    } bitmaps[] = {{9, QColor(0, 255, 0), MapImageList::Image(12)},
                   {8, QColor(0, 254, 0), MapImageList::Image(13)},
                   {14, QColor(0, 253, 0), QImage()}};
    for (const auto& b : bitmaps) {
        // The area 0 keeps these rows out of the labels, so that just the two encumbrances above
        // are labelled.
        const int id = t.servitude({.ID_Object = L.c.parcel,
                                    .Area = 0,
                                    .BrushStyle = b.code,
                                    .BrushColor = int(Gdi::colorToRef(b.color))});
        t.points(VertexTable::Servitude(), id, SquareRing(5400002, 1300002, 3));
    }
    // An empty servitude is skipped.
    t.servitude({.ID_Object = L.c.parcel, .Area = 5});

    t.insert(QStringLiteral("TypePoint"), {"ID_TypePoint", "TextFont", "TextSize", "TextSymbol"},
             {4, QStringLiteral("Arial"), 12, QStringLiteral("Z")}, QStringLiteral("ID_TypePoint"));
    const int other =
        t.insert(QStringLiteral("Other"), {"ID_Object", "ID_TypePoint", "X", "Y", "Rotate", "Scale"},
                 {L.c.parcel, 4, 5400012, 1300003, 15, 500}, QStringLiteral("ID_Other"));
    // No symbol type 99 exists, so this row must be passed over without an error.
    t.insert(QStringLiteral("Other"), {"ID_Object", "ID_TypePoint", "X", "Y"},
             {L.c.parcel, 99, 5400012, 1300003}, QStringLiteral("ID_Other"));
    t.doc->ComposeParcelPicture();

    const auto soils = L.ofKind(LabelKind::SoilArea);
    ASSERT_EQ(soils.size(), 2u) << "a group of area 0 has no label";
    EXPECT_EQ(soils[0].OwnerKey, soil);
    EXPECT_EQ(soils[0].Text, QStringLiteral("2,50"));
    // The middle of the 5 m square: 5400010 + 2.5.
    EXPECT_EQ(soils[0].Value(1), 5400012.5);
    EXPECT_EQ(soils[0].Value(2), 1300012.5);
    // Each group is passed on twice, with mode 0 and then mode 2, in the order in which the groups
    // were stored.
    EXPECT_EQ(costs, (std::vector<std::pair<int, int>>{{1, 0}, {1, 2}, {2, 0}, {2, 2}, {3, 0}, {3, 2}}));
    int green = 0;
    for (const PictureRecord& r : L.records())
        green += r.kind == PictureRecord::Polyline && r.pen.color == QColor(0, 128, 0);
    EXPECT_GE(green, 3) << "every group outlined, area 0 too";

    for (const auto& b : bitmaps) {
        SCOPED_TRACE(b.code);
        int filled = 0;
        for (const PictureRecord& r : L.records())
            if (r.kind == PictureRecord::Polygon && r.brush.color == b.color) {
                ++filled;
                // An outlined polygon still carries the brush colour, which is how the code
                // without an image is found here.
                EXPECT_EQ(r.brush.style, b.tile.isNull() ? Gdi::BS_CLEAR : Gdi::BS_PATTERN);
                EXPECT_EQ(r.brush.pattern, b.tile);
            }
        EXPECT_EQ(filled, 1);
    }
    // If the images were missing, the expected tiles would be null too and the loop above would
    // prove nothing.
    ASSERT_FALSE(MapImageList::Image(12).isNull()) << "the image list ships with the program";
    EXPECT_NE(MapImageList::Image(12), MapImageList::Image(13));
    const auto encumbrances = L.ofKind(LabelKind::ServitudeArea);
    ASSERT_EQ(encumbrances.size(), 2u);
    EXPECT_EQ(encumbrances[0].OwnerKey, servitude);
    EXPECT_EQ(encumbrances[1].OwnerKey, restriction);
    EXPECT_EQ(encumbrances[0].Text, QStringLiteral("1,00"));
    // The 8 m square starts at 5400004, so its middle is 4 m further north.
    EXPECT_EQ(encumbrances[0].Value(1), 5400008);

    const auto symbols = L.ofKind(LabelKind::OtherSymbol);
    ASSERT_EQ(symbols.size(), 1u) << "an unknown symbol draws nothing";
    EXPECT_EQ(symbols[0].OwnerKey, other);
    EXPECT_EQ(symbols[0].Text, QStringLiteral("Z"));
    EXPECT_EQ(symbols[0].Angle, 15);
    EXPECT_EQ(symbols[0].SizeScale, 500);
}

VLM_BOTH_BACKENDS(PictureLayers, TraversePointsInColourOrBlack, DrawDb& t) {
    Layers L(t);
    const int project = t.traverse({.Name = QStringLiteral("хід")});
    const struct {
        const char* table;
        const char* name;
        const char* link;
    } tables[] = {{"Geostation", "NPoint", "ID_Geodetic"},
                  {"Geoproject", "NPoint", "ID_Geodetic"},
                  {"Geopoint", "NChildPoint", "ID_Geoproject"}};
    for (const auto& tb : tables) {
        const QString key = QStringLiteral("ID_") + QString::fromLatin1(tb.table);
        // The row at (0, 0) is named "0", so that it would be found by its text if it were drawn.
        t.insert(QString::fromLatin1(tb.table), {tb.link, "SortNumber", tb.name, "X", "Y"},
                 {project, 1, QStringLiteral("0"), 0, 0}, key);
        // The name is the table's own, which tells the three kinds of point apart in the picture.
        t.insert(QString::fromLatin1(tb.table), {tb.link, "SortNumber", tb.name, "X", "Y"},
                 {project, 2, QString::fromLatin1(tb.table), 5400010, 1300010}, key);
    }
    // Selects the traverse whose points are drawn.
    t.rows.ID_Geodetic = project;
    L.show(EditorHost::RowTraverse);
    t.doc->ComposeParcelPicture();
    auto texts = [&] {
        std::vector<const PictureRecord*> r;
        for (const PictureRecord& p : L.records())
            if (p.kind == PictureRecord::Text &&
                (p.text == QLatin1String("Geostation") || p.text == QLatin1String("Geoproject") ||
                 p.text == QLatin1String("Geopoint") || p.text == QLatin1String("0")))
                r.push_back(&p);
        return r;
    };
    auto names = texts();
    ASSERT_EQ(names.size(), 3u) << "rows at (0, 0) are not drawn";
    std::set<QRgb> colours;
    for (const auto* p : names)
        colours.insert(p->font.color.rgb());
    // A set keeps equal colours once, so three entries mean that each kind has a colour of its
    // own.
    EXPECT_EQ(colours.size(), 3u);

    t.host.nShowGeoColor = false;
    t.doc->ComposeParcelPicture();
    // Fetched again, because the earlier pointers belong to the picture before this composition.
    names = texts();
    ASSERT_EQ(names.size(), 3u);
    for (const auto* p : names)
        EXPECT_EQ(p->font.color, QColor(Qt::black)) << p->text.toStdString();
    const QPoint at = t.doc->WorldToMetafile(1300010, 5400010);
    // Looks at small shapes near the point only: the box widened by 60 units must hold it and be
    // under 120 wide, which leaves out long outlines. The fill is checked where the brush is
    // solid.
    for (const PictureRecord& r : L.records())
        if (r.kind != PictureRecord::Text &&
            r.points.boundingRect().adjusted(-60, -60, 60, 60).contains(at) &&
            r.points.boundingRect().width() < 120) {
            EXPECT_EQ(r.pen.color, QColor(Qt::black));
            if (r.brush.style == Gdi::BS_SOLID) {
                EXPECT_EQ(r.brush.color, QColor(Qt::black));
            }
        }
}

TEST(PictureLayers, GridCrossesEveryStep) {
    // This test needs no database: the document is filled by hand and only the grid is drawn.
    EditorHost host;
    DrawingDocument doc(host);
    PictureComposer pc(doc);
    PictureLayers layers(pc);
    SettingsScope settings;
    // The step is two centimetres on paper: 2 cm at 1:500 is 10 m on the ground, at 1:2000 it is
    // 40 m.
    settings.set(Setting::Edit32, QStringLiteral("2"));
    const QString oldScale = StartData().CurrentScale;
    host.VlmImageWidth = 400;
    host.VlmImageHeight = 300;
    // The window's 400 x 300 pixels at 96 dpi in hundredths of a millimetre, rounded to the
    // nearest.
    doc.WmfWidth = 10583;
    doc.WmfHeight = 7938;
    // One object smaller than a step.
    doc.Model.Items.append(VlmTypes::TArrPoly());
    const struct {
        const char* scale;
        double minE, minN;
        double step;  // metres
        double first; // the first easting
    } cases[] = {{"500", 1300150, 5400150, 10, 1300100}, {"2000", 1300150, 5400150, 40, 1300000}};
    for (const auto& k : cases) {
        SCOPED_TRACE(k.scale);
        StartData().CurrentScale = QString::fromLatin1(k.scale);
        // Hundredths of a millimetre per metre: 200 at 1:500 and 50 at 1:2000.
        doc.ViewScale = 100000.0 / QString::fromLatin1(k.scale).toInt();
        doc.Model.Min = VlmTypes::TCorner{k.minE, k.minN, 0, 0, 0};
        doc.Model.Max = VlmTypes::TCorner{k.minE + 2, k.minN + 2, 0, 0, 0};
        doc.CentreE = k.minE;
        doc.CentreN = k.minN;
        // A new picture for every scale keeps the crosses of the two apart.
        VectorPicture picture;
        Canvas canvas(picture);
        canvas.setMapMode(Gdi::MM_HIMETRIC);
        pc.C = &canvas;
        layers.DrawGrid();
        // Cleared before the canvas goes out of scope at the end of this round.
        pc.C = nullptr;
        std::set<int> xs, ys;
        for (const PictureRecord& r : picture.records()) {
            ASSERT_EQ(r.points.size(), 2);
            // Both strokes of a cross have the same middle, so the sets hold one entry for each
            // column and each row of crosses.
            const QPoint centre = (r.points[0] + r.points[1]) / 2;
            xs.insert(centre.x());
            ys.insert(centre.y());
            EXPECT_EQ((r.points[0] - r.points[1]).manhattanLength(), 500) << "two arms of 2.5 mm";
        }
        // At least two columns are needed, or the loop over the distances would compare nothing.
        EXPECT_GE(xs.size(), 2u);
        EXPECT_GE(ys.size(), 2u);
        // The distance on paper is the same for both scales: 10 * 200 and 40 * 50 are both 2000,
        // two centimetres.
        const int pitch = int(std::lround(k.step * doc.ViewScale));
        for (auto it = std::next(xs.begin()); it != xs.end(); ++it)
            EXPECT_EQ(*it - *std::prev(it), pitch);
        EXPECT_EQ(*xs.begin(), doc.WorldToMetafile(k.first, k.minN).x());
    }
    // The scale is shared by the whole program, so the old one is put back for later tests.
    StartData().CurrentScale = oldScale;
}

TEST(PictureLayers, HolderNamesAbbreviate) {
    // The first word stays whole and the second, third and fifth shrink to an initial with a dot,
    // while the fourth is kept. Repeated blanks count as one and an empty name stays empty.
    const struct {
        const char* name;
        const char* expected;
    } cases[] = {
        {"Іваненко Петро Степанович", "Іваненко П. С."},
        {"Іваненко", "Іваненко"},
        {"  Петренко   Ольга ", "Петренко О."},
        {"ТОВ Агро Світ Поле Нове", "ТОВ А. С. Поле Н."},
        {"", ""},
    };
    for (const auto& k : cases)
        EXPECT_EQ(PictureLayers::AbbreviateName(QString::fromUtf8(k.name)), QString::fromUtf8(k.expected))
            << k.name;
}

namespace {
// A parcel of the register with its shape record: parts of closed rings
// (easting, northing).
int addShape(DrawDb& t, const QString& address, const QString& ok,
             const std::vector<std::vector<Geometry::ShpPoint>>& parts, int blobExtra = 0) {
    const int id = t.parcel({.IKN = QStringLiteral("2"), .Address = address, .ID_Type = {}, .Ok = ok});
    Geometry::PolygonShape s;
    // The part list is emptied first, so that it holds only the start indexes added below.
    s.Parts.clear();
    bool first = true;
    for (const auto& part : parts) {
        // A part is stored as the index of its first point: two rings of five points give 0 and 5.
        s.Parts.push_back(int32_t(s.Points.size()));
        for (const auto& p : part) {
            // The first point sets all four bounds, so no starting value of the structure can
            // widen the box.
            if (first || p.X < s.XMin)
                s.XMin = p.X;
            if (first || p.X > s.XMax)
                s.XMax = p.X;
            if (first || p.Y < s.YMin)
                s.YMin = p.Y;
            if (first || p.Y > s.YMax)
                s.YMax = p.Y;
            first = false;
            s.Points.push_back(p);
        }
    }
    QByteArray blob = Geometry::EncodePolygonBlob(s);
    // Extra zero bytes make the length disagree with the counts inside; the default of 0 leaves a
    // well-formed blob.
    blob.append(QByteArray(blobExtra, '\0'));
    // The bounds are repeated in columns of their own, because the neighbour query selects by them
    // without opening the blob.
    t.insert(QStringLiteral("ObjShp"),
             {"ID_Object", "Polygon", "VlmType", "ObjType", "ObjXmin", "ObjYmin", "ObjXmax", "ObjYmax",
              "ObjParts", "ObjPoints"},
             {id, blob, 0, 5, s.XMin, s.YMin, s.XMax, s.YMax, s.ObjParts(), s.ObjPoints()}, QString());
    return id;
}
// A closed square of five points, clockwise from its south-west corner.
std::vector<Geometry::ShpPoint> ringAt(double e, double n, double side) {
    return {{e, n}, {e, n + side}, {e + side, n + side}, {e + side, n}, {e, n}};
}
} // namespace

VLM_BOTH_BACKENDS(PictureLayers, NeighbourStatementsAndTheirRows, DrawDb& t) {
    Layers L(t);
    const QString marked = QStringLiteral("ю");
    // Near the parcel: a marked one, an unmarked one; far away: a marked one.
    addShape(t, QStringLiteral("с. Нове, №12"), marked, {ringAt(1300030, 5400000, 10)});
    // This one lies 5 m west of the parcel and has no mark, so it appears only when all neighbours
    // are wanted.
    addShape(t, QStringLiteral("с. Нове, №13"), QString(), {ringAt(1299985, 5400000, 10)});
    addShape(t, QStringLiteral("с. Далеке, №1"), marked, {ringAt(1390000, 5490000, 10)});
    t.host.nShowArea = true;
    // Each of the three squares measures 100 square metres and the parcel 400, so this text counts
    // the neighbours drawn.
    auto areaTexts = [&] {
        int n = 0;
        for (const PictureRecord& r : L.records())
            n += r.kind == PictureRecord::Text && r.text == QStringLiteral("100,00");
        return n;
    };
    const struct {
        bool all, print;
        // The mark and the window limit act separately: on screen the marked case finds one near
        // shape, in print the far one too; without the mark there are two and three.
        int drawn;
        const char* second;
        const char* last;
    } cases[] = {
        {false, false, 1, "From Object G, ObjShp S", "      G.ID_Object = S.ID_Object And G.Ok = 'ю'"},
        {false, true, 2, "From Object G, ObjShp S ", "Where G.ID_Object = S.ID_Object And G.Ok = 'ю'"},
        {true, false, 2, "From Object G, ObjShp S ", "      G.ID_Object = S.ID_Object"},
        {true, true, 3, "From Object G, ObjShp S ", "Where G.ID_Object = S.ID_Object"},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(std::to_string(k.all) + std::to_string(k.print));
        // The two switches are always set opposite to each other here: all neighbours, or only the
        // marked ones.
        t.host.NViewAll = k.all;
        t.host.CheckBox7 = !k.all;
        ComposePictureFor(*t.doc, k.print);
        EXPECT_EQ(areaTexts(), k.drawn);
        // The statement is compared as exact text, including the blanks at the ends of lines,
        // which differ between the cases.
        const QStringList lines = L.layers.NeighbourStatement.split(QLatin1Char('\n'));
        ASSERT_GE(lines.size(), 3);
        EXPECT_EQ(lines[0],
                  QStringLiteral("Select S.ID_Object, S.Polygon, S.VlmType, S.ObjType, S.ObjXmin, "
                                 "S.ObjYmin, S.ObjXmax, S.ObjYmax, S.ObjParts, S.ObjPoints, G.Address, "
                                 "G.Area, G.Perimetr, G.Ok "));
        EXPECT_EQ(lines[1], QString::fromUtf8(k.second));
        EXPECT_EQ(lines.back(), QString::fromUtf8(k.last));
        // On screen two more lines hold the window's bounds; in print mode they are missing.
        EXPECT_EQ(lines.size(), k.print ? 3 : 5);
        if (!k.print) {
            // The easting of the window's right edge has to appear as a bound, written with a
            // decimal point and not a comma.
            const QPointF tr = t.doc->ScreenToWorld(t.host.OBJImageWidth, 0);
            EXPECT_TRUE(lines[2].contains(VlmFunctions::FloatToStrDot(tr.x()))) << lines[2].toStdString();
        }
        // The statement is also put on the clipboard. Line ends are made equal first, as a
        // clipboard may return them in another form.
        QString clip = QGuiApplication::clipboard()->text();
        EXPECT_EQ(clip.replace(QStringLiteral("\r\n"), QStringLiteral("\n")), L.layers.NeighbourStatement);
    }
}

VLM_BOTH_BACKENDS(PictureLayers, NeighbourShapesLabelsAndCaptions, DrawDb& t) {
    Layers L(t);
    t.host.NViewAll = true;
    // Two parts, two area labels; a blob of the wrong size draws nothing.
    const int two = addShape(t, QStringLiteral("с. Нове, №7"), QString(),
                             {ringAt(1300030, 5400000, 10), ringAt(1300030, 5400015, 5)});
    // Three surplus bytes make this blob invalid. Were it drawn, the text 100,00 would occur
    // twice, which the count below would show.
    addShape(t, QStringLiteral("с. Нове, №8"), QString(), {ringAt(1300000, 5400030, 10)}, 3);
    // Without a holder: its number whatever the caption.
    addShape(t, QStringLiteral("с. Нове, №9"), QString(), {ringAt(1299992, 5400005, 6)});
    t.holder({.ID_Object = two,
              .ID_Type = 1,
              .NameUser = QStringLiteral("Іваненко Петро Степанович"),
              .DateFirst = QDateTime(QDate(2020, 1, 1), QTime())});
    // The parcel's own shape record comes from its recalculation.
    auto texts = [&] {
        QStringList r;
        for (const PictureRecord& p : L.records())
            if (p.kind == PictureRecord::Text)
                r << p.text;
        return r;
    };
    const struct {
        // The number switch comes first: the owner switch alone writes nothing. With both on, a
        // holder's short name replaces the number 7, while parcel 9, having no holder, keeps its
        // number.
        bool area, number, owner;
        QStringList present, absent;
    } cases[] = {
        {true, false, false, {"100,00", "25,00"}, {"7", "400,00", "Іваненко П. С."}},
        {true, false, true, {"100,00", "25,00"}, {"7", "Іваненко П. С."}},
        {true, true, false, {"100,00", "25,00", "7", "9"}, {"Іваненко П. С."}},
        {false, true, true, {"Іваненко П. С.", "9"}, {"100,00", "7"}},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(std::to_string(k.area) + std::to_string(k.number) + std::to_string(k.owner));
        t.host.nShowArea = k.area;
        t.host.CheckBox8 = k.number;
        t.host.CheckBox9 = k.owner;
        t.doc->ComposeParcelPicture();
        const QStringList all = texts();
        for (const QString& s : k.present)
            EXPECT_TRUE(all.contains(s)) << s.toStdString();
        for (const QString& s : k.absent)
            EXPECT_FALSE(all.contains(s)) << s.toStdString();
        EXPECT_EQ(all.count(QStringLiteral("100,00")), k.area ? 1 : 0);
    }

    // The current parcel hatched under nMarkPolygon, never labelled.
    t.host.nShowArea = true;
    t.host.CheckBox8 = t.host.CheckBox9 = false;
    t.host.nMarkPolygon = true;
    t.doc->ComposeParcelPicture();
    int hatched = 0;
    for (const PictureRecord& r : L.records())
        hatched += r.kind == PictureRecord::Polygon && r.brush.style == Gdi::BS_FDIAGONAL &&
                   r.brush.color == QColor(Qt::blue);
    // Exactly one polygon, so the neighbours are not hatched along with the parcel.
    EXPECT_EQ(hatched, 1);
    EXPECT_FALSE(texts().contains(QStringLiteral("400,00")));
}

VLM_BOTH_BACKENDS(PictureLayers, LongNeighbourPartIsDrawnWhole, DrawDb& t) {
    Layers L(t);
    t.host.NViewAll = true;
    std::vector<Geometry::ShpPoint> ring;
    const int n = 12000;
    // A circle of 8 m radius inside the window. The point count is large enough to show whether a
    // long part is cut short or split.
    for (int i = 0; i < n; ++i) {
        const double a = 2 * 3.141592653589793 * i / n;
        ring.push_back({1300010 + 8 * std::cos(a), 5400010 + 8 * std::sin(a)});
    }
    // Closes the ring, making 12001 points; the polygon drawn leaves out the first and has 12000.
    ring.push_back(ring.front());
    addShape(t, QStringLiteral("Кадастровый блок 3"), QString(), {ring});
    t.doc->ComposeParcelPicture();
    // The block has far more points than any other polygon here, so the longest one is the block.
    qsizetype longest = 0;
    for (const PictureRecord& r : L.records())
        if (r.kind == PictureRecord::Polygon)
            longest = std::max(longest, r.points.size());
    EXPECT_EQ(longest, n) << "the block is filled over all its points but the first";
}

// The neighbours and the grid start from a black inside-frame pen of width
// 0 and the default black font, not from what the annotations left.
VLM_BOTH_BACKENDS(PictureLayers, NeighboursAndGridStartFromTheirOwnPenAndFont, DrawDb& t) {
    Layers L(t);
    L.show(EditorHost::RowNotes);
    // These two notes use a wide red pen and a foreign font. What is drawn after them would show
    // either if it did not set its own.
    const int line = t.note(L.c.parcel, 0, ObjectLine, QStringLiteral("лінія"),
                            {{1, 5400002, 1300002}, {2, 5400012, 1300012}});
    L.set(QStringLiteral("Note"), QStringLiteral("ID_Note"), line,
          QStringLiteral("\"PenWidth\" = 5, \"PenColor\" = 255"));
    const int text = t.note(L.c.parcel, 0, ObjectText, QStringLiteral("напис"), {}, 5400010, 1300010);
    L.set(QStringLiteral("Note"), QStringLiteral("ID_Note"), text,
          QStringLiteral("\"FontName\" = 'Courier New', \"TextColor\" = 255"));
    addShape(t, QStringLiteral("с. Нове, №12"), QString(), {ringAt(1300030, 5400000, 10)});
    t.host.NViewAll = true;
    t.host.nShowArea = true;
    t.host.CheckBox6 = true;
    // Together with the switch above this draws the grid, whose strokes are checked for their pen.
    L.c.settings.set(Setting::Edit32, QStringLiteral("2"));
    t.doc->ComposeParcelPicture();

    bool wide = false, courier = false;
    int arms = 0;
    const PictureRecord* area = nullptr;
    for (const PictureRecord& r : L.records()) {
        wide = wide || r.pen.width == 5;
        courier = courier || (r.kind == PictureRecord::Text && r.font.name == QLatin1String("Courier New"));
        // A stroke of the grid is recognised by its length: two points 500 units apart.
        if (r.kind == PictureRecord::Polyline && r.points.size() == 2 &&
            (r.points[0] - r.points[1]).manhattanLength() == 500) {
            ++arms;
            EXPECT_EQ(r.pen, (CanvasPen{Qt::black, Gdi::PS_INSIDEFRAME, 0}));
        }
        if (r.kind == PictureRecord::Text && r.text == QLatin1String("100,00"))
            area = &r;
    }
    // Without these two checks the test would also pass if the annotations had not been drawn at
    // all.
    EXPECT_TRUE(wide) << "the canvas held the line annotation's pen";
    EXPECT_TRUE(courier) << "the text annotation drew with its own font";
    EXPECT_GT(arms, 0);
    ASSERT_TRUE(area);
    EXPECT_EQ(area->font.name, Settings::Text(Setting::DBFontName));
    EXPECT_EQ(area->font.color, QColor(Qt::black));
    EXPECT_EQ(area->font.charset, Gdi::RUSSIAN_CHARSET);
}

// The window's query is bounded from the west by the widest shape: a block
// reaching into the window from a kilometre away is drawn, and so is the
// picture's own parcel after its shape grew westwards since the last drawing.
VLM_BOTH_BACKENDS(PictureLayers, ShapesReachingIntoTheWindowFromFarWestAreDrawn, DrawDb& t) {
    Layers L(t);
    t.host.NViewAll = true;
    // The numbers of points tell the shapes apart: a filled part lacks its first point, so the
    // block's ring of five gives 4 and the parcel's ring of six gives 5.
    auto polygonSizes = [&] {
        std::multiset<qsizetype> r;
        for (const PictureRecord& p : L.records())
            if (p.kind == PictureRecord::Polygon)
                r.insert(p.points.size());
        return r;
    };
    addShape(t, QStringLiteral("Кадастровый блок 1"), QString(),
             {{{1298990, 5400000},
               {1298990, 5400010},
               {1300010, 5400010},
               {1300010, 5400000},
               {1298990, 5400000}}});
    t.doc->ComposeParcelPicture();
    // The block is 1020 m wide and starts far west of the window, yet it is drawn. The parcel
    // itself is not marked yet and adds no polygon.
    EXPECT_EQ(polygonSizes(), std::multiset<qsizetype>({4}));

    // The parcel's shape record as a recalculation would write it, 3 km wide.
    Geometry::PolygonShape grown;
    grown.Points = {{1297000, 5400000}, {1297000, 5400020}, {1300020, 5400020},
                    {1300020, 5400010}, {1300020, 5400000}, {1297000, 5400000}};
    grown.XMin = 1297000;
    grown.XMax = 1300020;
    grown.YMin = 5400000;
    grown.YMax = 5400020;
    // Written straight into the table, past the recalculation, so the bounds have to be given
    // along with the blob. The widest shape grows from 1020 m to 3020 m between the two drawings.
    L.set(QStringLiteral("ObjShp"), QStringLiteral("ID_Object"), L.c.parcel,
          QStringLiteral("\"Polygon\" = ?, \"ObjXmin\" = ?, \"ObjXmax\" = ?, \"ObjYmin\" = ?, "
                         "\"ObjYmax\" = ?, \"ObjParts\" = 1, \"ObjPoints\" = 6"),
          {Geometry::EncodePolygonBlob(grown), grown.XMin, grown.XMax, grown.YMin, grown.YMax});
    // Marking the parcel makes it a polygon record of its own, which shows whether the query still
    // found it.
    t.host.nMarkPolygon = true;
    t.doc->ComposeParcelPicture();
    EXPECT_EQ(polygonSizes(), std::multiset<qsizetype>({4, 5})) << "the parcel hatched beside the block";
}

VLM_BOTH_BACKENDS(PictureLayers, JpegPicturesShowThroughTheirCachedCopy, DrawDb& t) {
    QTemporaryDir cache, files;
    const QByteArray oldCache = qgetenv("XDG_CACHE_HOME");
    // Sends the converted copies to a temporary folder, so that the user's own cache neither helps
    // nor changes.
    qputenv("XDG_CACHE_HOME", QFile::encodeName(cache.path()));
    {
        Layers L(t);
        L.show(EditorHost::RowNotes);
        QStringList temp;
        // Collects the names of copies as they are written; the length of the list shows how many
        // conversions took place.
        L.layers.AddTempFile = [&temp](const QString& f) { temp << f; };
        QImage image(40, 40, QImage::Format_RGB32);
        image.fill(qRgb(0, 0, 255));
        const QString jpeg = files.filePath(QStringLiteral("photo.jpg"));
        ASSERT_TRUE(image.save(jpeg, "JPEG", 100));
        // The folder is made read-only, so a copy placed beside the picture could not be written.
        QFile::setPermissions(files.path(), QFileDevice::ReadOwner | QFileDevice::ExeOwner);
        const QStringList before = QDir(files.path()).entryList(QDir::Files);
        const int note = t.note(L.c.parcel, 0, ObjectPicture, jpeg, {});
        // The two corners span 20 m with 40 pixels: pixel (0, 0) is in the north-west, pixel (40,
        // 40) in the south-east.
        for (int i = 0; i < 2; ++i)
            t.insert(
                QStringLiteral("NotePoint"),
                {"ID_Note", "SortNumber", "Number", "Name", "X", "Y", "Xpt", "Ypt"},
                {note, i + 1, i + 1, QStringLiteral("P"), 5400020 - 20 * i, 1300000 + 20 * i, 40 * i, 40 * i},
                QStringLiteral("ID_NotePoint"));
        t.doc->LoadModel(true);
        t.doc->ComposeParcelPicture();
        ASSERT_EQ(temp.size(), 1) << "the copy this process wrote";
        EXPECT_TRUE(temp[0].startsWith(cache.path()));
        // The cache entry refers to the very copy that was reported.
        EXPECT_EQ(L.layers.PictureCache.back().Converted, temp[0]);
        const QImage shown = L.c.pc->Picture->toImage(96);
        const QColor c = shown.pixelColor(t.doc->WorldToScreen(1300005, 5400005));
        // JPEG does not keep colours exactly, so nearly blue is enough.
        EXPECT_LE(c.red(), 10);
        EXPECT_GE(c.blue(), 245);
        // A second load converts nothing; the folder of the picture is untouched.
        t.doc->LoadModel(true);
        EXPECT_EQ(temp.size(), 1);
        EXPECT_EQ(QDir(files.path()).entryList(QDir::Files), before);
        // Writing is allowed again, since the next picture is created in this folder and the
        // folder is to be deleted at the end.
        QFile::setPermissions(files.path(),
                              QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);

        // A picture that cannot be decoded: an error, the cursor restored.
        const QString bad = files.filePath(QStringLiteral("bad.jpeg"));
        QFile f(bad);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("no picture");
        // Closed before the load, so that the text is on disk and the decoder has something to
        // reject.
        f.close();
        t.note(L.c.parcel, 0, ObjectPicture, bad, {});
        EXPECT_THROW(t.doc->LoadModel(true), VlmError);
        // The error leaves no override cursor behind: each one set during the load was taken off
        // again.
        EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
    }
    // A null value means the variable was not set before, so it is removed and not set to
    // something empty.
    if (oldCache.isNull())
        qunsetenv("XDG_CACHE_HOME");
    else
        qputenv("XDG_CACHE_HOME", oldCache);
}

// Closing the editor releases the pictures read for the notes: a picture
// changed on disk between two openings shows as it is now, whether it is
// held in memory (PNG) or shown through its BMP copy (JPEG).
VLM_BOTH_BACKENDS(PictureLayers, PictureChangedOnDiskShowsAfterReopening, DrawDb& t) {
    QTemporaryDir cache, files;
    const QByteArray oldCache = qgetenv("XDG_CACHE_HOME");
    qputenv("XDG_CACHE_HOME", QFile::encodeName(cache.path()));
    Layers L(t);
    L.show(EditorHost::RowNotes);
    for (const char* format : {"PNG", "JPEG"}) {
        SCOPED_TRACE(format);
        const QString path = files.filePath(QStringLiteral("plan.") + QString::fromLatin1(format).toLower());
        auto write = [&](QRgb colour, int side, int secondsLater) {
            QImage image(side, side, QImage::Format_RGB32);
            image.fill(colour);
            ASSERT_TRUE(image.save(path, format, 100));
            QFile f(path);
            ASSERT_TRUE(f.open(QIODevice::ReadWrite));
            // The time is set by hand. Two writes in quick succession could otherwise carry the
            // same one, and the second picture would look unchanged.
            f.setFileTime(QDateTime::currentDateTime().addSecs(secondsLater),
                          QFileDevice::FileModificationTime);
        };
        write(qRgb(0, 0, 255), 40, 0);
        const int note = t.note(L.c.parcel, 0, ObjectPicture, path, {});
        for (int i = 0; i < 2; ++i)
            t.insert(
                QStringLiteral("NotePoint"),
                {"ID_Note", "SortNumber", "Number", "Name", "X", "Y", "Xpt", "Ypt"},
                {note, i + 1, i + 1, QStringLiteral("P"), 5400020 - 20 * i, 1300000 + 20 * i, 40 * i, 40 * i},
                QStringLiteral("ID_NotePoint"));
        // Reads the model, composes and returns the colour 5 m inside the parcel's south-west
        // corner.
        auto shown = [&] {
            t.doc->LoadModel(true);
            t.doc->ComposeParcelPicture();
            return L.c.pc->Picture->toImage(96).pixelColor(t.doc->WorldToScreen(1300005, 5400005));
        };
        const QColor before = shown();
        EXPECT_GE(before.blue(), 245);
        EXPECT_LE(before.red(), 10);

        t.doc->FormClose();
        // Closing must empty the cache; an entry left over would show the old picture after
        // reopening.
        EXPECT_TRUE(L.layers.PictureCache.empty());
        // Another colour, another size and a time ten seconds ahead. The stored points still map
        // 40 pixels to 20 m, so the probe falls on pixel (10, 30), inside the new image as well.
        write(qRgb(255, 0, 0), 50, 10);
        const QColor after = shown();
        EXPECT_GE(after.red(), 245);
        EXPECT_LE(after.blue(), 10);
        ASSERT_EQ(L.layers.PictureCache.size(), 1u);
        // The new width proves that the file was read again and that no old entry was reused.
        EXPECT_EQ(L.layers.PictureCache.front().Width, 50);
        // The next format starts without this note, so its cache holds a single entry again.
        t.exec(QStringLiteral("DELETE FROM NotePoint"));
        t.exec(QStringLiteral("DELETE FROM Note"));
    }
    if (oldCache.isNull())
        qunsetenv("XDG_CACHE_HOME");
    else
        qputenv("XDG_CACHE_HOME", oldCache);
}
