// Golden picture of a parcel with every table-driven layer on: the display
// list as text, for exact values, its replay as PNG and the saved picture
// drawn by librsvg, compared with ImageMagick. Change the goldens only by
// this command, run from the build folder after a deliberate change of the
// drawing, and look at the new images before committing them:
//   VLM_UPDATE_GOLDEN=1 drawing/vlm_drawing_tests --gtest_filter='RenderLayersPicture.*'
#include "drawing/PictureLayers.h"
#include "drawing/tests/PictureFixture.h"
#include "geometry/PolygonBlob.h"

#include <QDir>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

namespace {
// VLM_TEST_DATA is joined to the next literal by the preprocessor's string concatenation, so it
// has to be defined as a quoted string. Callers add the extension themselves.
QString golden(const QString& name) {
    return QStringLiteral(VLM_TEST_DATA "/golden/") + name;
}
// An unset variable or one that is not a number reads as 0, so "yes" or "true" leaves the test
// comparing; the value has to be 1.
bool updating() {
    return qEnvironmentVariableIntValue("VLM_UPDATE_GOLDEN") == 1;
}
// Searches PATH and gives an empty string when the program is not found, which is what the callers
// test for.
QString tool(const char* name) {
    return QStandardPaths::findExecutable(QString::fromLatin1(name));
}

// At most `allowed` pixels may differ by more than a quarter of the range.
void expectPng(const QString& name, const QImage& image, const QString& suffix, double allowed) {
    // The replay and the librsvg rendering are both held against this one golden; the suffix tells
    // their diff files apart and decides who may write the golden.
    const QString path = golden(name + QStringLiteral(".png"));
    if (updating()) {
        // When updating, the replay alone is saved. The call for the SVG returns without writing,
        // or it would replace the golden with the other renderer's pixels.
        if (suffix == QLatin1String("png")) {
            ASSERT_TRUE(image.save(path));
        }
        return;
    }
    // A failed ASSERT returns from this helper, not from the test, so the checks after the call
    // still run.
    ASSERT_FALSE(tool("compare").isEmpty()) << "ImageMagick's compare is needed";
    // The folder is relative to the working directory, so the diffs land wherever the test was
    // started.
    QDir().mkpath(QStringLiteral("render-diffs"));
    const QString base =
        QDir::current().absoluteFilePath(QStringLiteral("render-diffs/") + name + QLatin1Char('-') + suffix);
    ASSERT_TRUE(image.save(base + QStringLiteral("-actual.png")));
    QProcess cmp;
    // AE makes compare count the differing pixels and print the count on standard error. Its exit
    // code is not looked at, because it is also non-zero for images that merely differ, which the
    // tolerance permits.
    cmp.start(tool("compare"), {QStringLiteral("-metric"), QStringLiteral("AE"), QStringLiteral("-fuzz"),
                                QStringLiteral("25%"), path, base + QStringLiteral("-actual.png"),
                                base + QStringLiteral("-diff.png")});
    ASSERT_TRUE(cmp.waitForFinished(60000));
    const QString differing = QString::fromUtf8(cmp.readAllStandardError()).trimmed();
    // Some releases of compare print a second figure in brackets after the count, so the text is
    // cut at the first space. Parsing as a double also accepts a count printed with an exponent.
    EXPECT_LE(differing.section(QLatin1Char(' '), 0, 0).toDouble(), allowed)
        << differing.toStdString() << " pixels differ; see " << base.toStdString() << "-diff.png";
    // HasFailure covers the whole running test, so an earlier failure, such as a text mismatch,
    // also keeps the images of a comparison that passed.
    if (!::testing::Test::HasFailure()) {
        QFile::remove(base + QStringLiteral("-actual.png"));
        QFile::remove(base + QStringLiteral("-diff.png"));
    }
}

// With no output file named, rsvg-convert writes the PNG to standard output, which is read once
// the process has ended. The white background stands in for areas the SVG leaves unpainted. Data
// that does not load gives a null image, and saving that in expectPng fails.
QImage rasterised(const QString& svg, int w, int h) {
    QProcess p;
    p.start(tool("rsvg-convert"), {QStringLiteral("-w"), QString::number(w), QStringLiteral("-h"),
                                   QString::number(h), QStringLiteral("-b"), QStringLiteral("white"),
                                   QStringLiteral("-f"), QStringLiteral("png"), svg});
    EXPECT_TRUE(p.waitForFinished(60000));
    QImage image;
    image.loadFromData(p.readAllStandardOutput(), "PNG");
    return image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
}

// Inserts the note through the fixture, then sets further columns with an SQL fragment whose
// question marks take binds in order. The fragment passes through two arg calls, so it must not
// hold a percent sign followed by a digit, or the key would be put there.
int note(DrawDb& t, int parcel, int layer, int type, const QString& text, const std::vector<DrawPoint>& pts,
         const QString& set, const QVariantList& binds = {}, double x = 0, double y = 0) {
    const int id = t.note(parcel, layer, type, text, pts, x, y);
    if (!set.isEmpty())
        t.exec(QStringLiteral("UPDATE \"Note\" SET %1 WHERE \"ID_Note\" = %2").arg(set).arg(id), binds);
    return id;
}
// The path is stored as the note's text, and two points tie the raster to the ground. For n =
// 5400002, e = 1300002, side = 8 and px = 32, P1 ties pixel (0, 0) to X 5400010, Y 1300002, and P2
// ties pixel (32, 32) to X 5400002, Y 1300010. X falls as the pixel row grows, so the picture
// stands upright with X pointing up.
void pictureNote(DrawDb& t, int parcel, int layer, const QString& path, double n, double e, double side,
                 int px) {
    const int id = t.note(parcel, layer, ObjectPicture, path, {});
    for (int i = 0; i < 2; ++i)
        t.insert(QStringLiteral("NotePoint"),
                 {"ID_Note", "SortNumber", "Number", "Name", "X", "Y", "Xpt", "Ypt"},
                 {id, i + 1, i + 1, QStringLiteral("P%1").arg(i + 1), n + side * (1 - i), e + side * i,
                  px * i, px * i},
                 QStringLiteral("ID_NotePoint"));
}
} // namespace

TEST(RenderLayersPicture, EveryLayer) {
    // Skipping comes before the environment is changed, so there is nothing to restore on this
    // path.
    if (tool("convert").isEmpty() || tool("rsvg-convert").isEmpty())
        GTEST_SKIP() << "ImageMagick and rsvg-convert are needed";
    // Declared outside the inner block, so both folders outlive the composition that uses files in
    // them; their destructors delete them.
    QTemporaryDir files, cache;
    // Kept as a QByteArray because a null value (unset) can be told from an empty one when it is
    // put back at the end.
    const QByteArray oldCache = qgetenv("XDG_CACHE_HOME");
    qputenv("XDG_CACHE_HOME", QFile::encodeName(cache.path()));
    auto t = DrawDb::open(DbKind::SQLite);
    {
        // The block destroys the composition and its layers before the cache variable is restored.
        Composition c(*t);
        // Not named again below, but built over the composer before recalc and alive until the
        // block ends.
        PictureLayers layers(*c.pc);
        c.settings.set(Setting::DBFontSize, QStringLiteral("8"));
        c.settings.set(Setting::DBFontSizeOther, QStringLiteral("7"));
        c.settings.set(Setting::Edit32, QStringLiteral("2"));
        const int parcel = c.parcel;
        t->addBoundary(t->addContour(parcel), SquareRing(5400000, 1300000, 30));

        // Rasters: a TIFF and a JPEG note.
        QImage tile(32, 32, QImage::Format_RGB32);
        // A board of 8-pixel squares: pixel (0, 0) gives 0 and the blue, (8, 0) gives 1 and the
        // yellow, (8, 8) gives 2 and the blue again. A flipped or shifted raster therefore shows
        // up in the comparison.
        for (int y = 0; y < 32; ++y)
            for (int x = 0; x < 32; ++x)
                tile.setPixel(x, y, ((x / 8 + y / 8) % 2) ? qRgb(220, 220, 120) : qRgb(120, 180, 220));
        const QString png = files.filePath(QStringLiteral("tile.png"));
        ASSERT_TRUE(tile.save(png));
        const QString tif = files.filePath(QStringLiteral("tile.tif"));
        QProcess conv;
        // The conversion has to finish before the note is drawn, as the note holds just the path
        // of the file.
        conv.start(tool("convert"), {png, QStringLiteral("-compress"), QStringLiteral("none"), tif});
        ASSERT_TRUE(conv.waitForFinished(30000) && conv.exitCode() == 0);
        const QString jpg = files.filePath(QStringLiteral("tile.jpg"));
        ASSERT_TRUE(tile.save(jpg, "JPEG", 100));
        // Both tiles cover 8 m with 32 pixels, so 4 pixels to the metre, and sit on different
        // layers, 0 and 2.
        pictureNote(*t, parcel, 0, tif, 5400002, 1300002, 8, 32);
        pictureNote(*t, parcel, 2, jpg, 5400020, 1300002, 8, 32);

        // Annotations of every type.
        note(*t, parcel, 0, ObjectText, QStringLiteral("криниця"), {}, QStringLiteral("\"TextPos\" = 3"), {},
             5400015, 1300015);
        note(*t, parcel, 3, ObjectText, QStringLiteral("навскіс"), {}, QStringLiteral("\"Rotate\" = 30"), {},
             5400012, 1300020);
        note(*t, parcel, 0, ObjectSymbols, QStringLiteral("знак"), {{1, 5400025, 1300025}},
             QStringLiteral("\"TextSymbol\" = 'A', \"MoveX\" = 2"));
        note(*t, parcel, 0, ObjectPoints, QStringLiteral("точки"),
             {{1, 5400005, 1300025}, {2, 5400007, 1300027}},
             QStringLiteral("\"PointStyle\" = 2, \"ShowNames\" = ?"), {true});
        note(*t, parcel, 2, ObjectLine, QStringLiteral("лінія"),
             {{1, 5400028, 1300005}, {2, 5400028, 1300025}},
             QStringLiteral("\"ArrowLast\" = 1, \"PenColor\" = 255, \"ShowLength\" = ?"), {true});
        // This line runs at X 5399995, 5 m off the contour's starting corner, and is 1300030 -
        // 1300000 = 30 m long.
        note(*t, parcel, 3, ObjectLine, QStringLiteral("відступ"),
             {{1, 5399995, 1300000}, {2, 5399995, 1300030}},
             QStringLiteral("\"PenStyle\" = 34, \"MoveLine\" = 2, \"ShowLength\" = ?"), {true});
        // The first leg changes X by 10 and the second Y by 4, so the line makes a right angle at
        // point 2.
        note(*t, parcel, 4, ObjectLine, QStringLiteral("кути"),
             {{1, 5400010, 1300032}, {2, 5400020, 1300032}, {3, 5400020, 1300036}},
             QStringLiteral("\"PenStyle\" = 33"));
        // The two bound values follow the order of the question marks: ShowLength, then ShowNames.
        note(*t, parcel, 0, ObjectPolygon, QStringLiteral("поле"), SquareRing(5400016, 1300004, 6),
             QStringLiteral("\"BrushStyle\" = 2, \"ShowLength\" = ?, \"ShowNames\" = ?, \"TextPos\" = 1"),
             {true, true});
        note(*t, parcel, 0, ObjectSquare, QStringLiteral("квадрат"), {{7, 5400003, 1300014}},
             QStringLiteral("\"ShowNames\" = ?"), {true});

        // Plan, soil group, other land use, servitude, restriction.
        const int plan = t->plan(parcel, QStringLiteral("сад"), SquareRing(5400010, 1300010, 6));
        // The area and centre are written by hand and must agree with the ring: 6 x 6 = 36, and
        // the corner plus 3 in each direction.
        t->exec(QStringLiteral(
                    "UPDATE \"Land\" SET \"ID_TypePlan\" = 0, \"ID_TypeFill\" = 3, \"ColorFill\" = 65280, "
                    "\"Area\" = 36, \"XCenter\" = 5400013, \"YCenter\" = 1300013, \"Text\" = 'сад' "
                    "WHERE \"ID_Land\" = %1")
                    .arg(plan));
        const int soil = t->soil(parcel, QStringLiteral("IIa"), SquareRing(5400001, 1300016, 12));
        t->exec(QStringLiteral("UPDATE \"Ground\" SET \"Area\" = 144 WHERE \"ID_Ground\" = %1").arg(soil));
        // Inserted first because the Other row below refers to it by key 4.
        t->insert(QStringLiteral("TypePoint"), {"ID_TypePoint", "TextFont", "TextSize", "TextSymbol"},
                  {4, QStringLiteral("Arial"), 12, QStringLiteral("Z")}, QStringLiteral("ID_TypePoint"));
        t->insert(QStringLiteral("Other"), {"ID_Object", "ID_TypePoint", "X", "Y"},
                  {parcel, 4, 5400024, 1300012}, QStringLiteral("ID_Other"));
        // Both tuples must deduce to one type for the braced list to compile, hence the decimal
        // point in each Y.
        for (const auto& [table, key, points, pointKey, e] :
             {std::tuple{"Servitut", "ID_Servitut", "ServPoint", "ID_ServPoint", 1300001.0},
              std::tuple{"Limination", "ID_Limination", "LimPoint", "ID_LimPoint", 1300022.0}}) {
            const int id = t->insert(QString::fromLatin1(table),
                                     {"ID_Object", "Area", "BrushStyle", "PenSize", "PenColor", "BrushColor"},
                                     {parcel, 24, 4, 1, 255, 16776960}, QString::fromLatin1(key));
            t->points({QString::fromLatin1(points), QString::fromLatin1(key), QString::fromLatin1(pointKey)},
                      id, SquareRing(5400024, e, 4));
        }
        // Traverse points.
        const int project = t->traverse({.Name = QStringLiteral("хід")});
        t->station({.ID_Geodetic = project,
                    .SortNumber = 1,
                    .NPoint = QStringLiteral("ст1"),
                    .X = 5399992,
                    .Y = 1299992});
        t->coursePoint({.ID_Geodetic = project,
                        .SortNumber = 1,
                        .NPoint = QStringLiteral("т1"),
                        .X = 5399992,
                        .Y = 1300035});
        // The side point names the project through ID_Geoproject, whereas the station and course
        // point use ID_Geodetic; the value is the same.
        t->sidePoint({.ID_Geoproject = project,
                      .SortNumber = 1,
                      .NChildPoint = QStringLiteral("п1"),
                      .X = 5400036,
                      .Y = 1300035});
        t->rows.ID_Geodetic = project;
        // A neighbour.
        const int other = t->parcel({.IKN = QStringLiteral("2"),
                                     .Address = QStringLiteral("с. Нове, №9"),
                                     .ID_Type = {},
                                     .Ok = QStringLiteral("ю")});
        // These points are given Y first and then X, the reverse of DrawPoint. The ring runs
        // clockwise and repeats its first point, which makes five points for four corners.
        const std::vector<Geometry::ShpPoint> ring{{1300032, 5400000},
                                                   {1300032, 5400012},
                                                   {1300044, 5400012},
                                                   {1300044, 5400000},
                                                   {1300032, 5400000}};
        // The box and the counts repeat what the blob holds, so a change to the ring has to be
        // carried over to them: 1300032 to 1300044, 5400000 to 5400012, one part, five points.
        t->insert(
            QStringLiteral("ObjShp"),
            {"ID_Object", "Polygon", "VlmType", "ObjType", "ObjXmin", "ObjYmin", "ObjXmax", "ObjYmax",
             "ObjParts", "ObjPoints"},
            {other, Geometry::EncodePolygonBlob({0}, ring), 0, 5, 1300032, 5400000, 1300044, 5400012, 1, 5},
            QString());

        EditorHost& h = t->host;
        for (int row : {EditorHost::RowNotes, EditorHost::RowSituation, EditorHost::RowDrawing,
                        EditorHost::RowCatalogue, EditorHost::RowPlan, EditorHost::RowSoil,
                        EditorHost::RowServitudes, EditorHost::RowRestrictions, EditorHost::RowTraverse})
            h.ListLayers[size_t(row)].ShownImage = EditorHost::ImageShown;
        h.N98 = h.CheckBox6 = h.CheckBox7 = h.CheckBox8 = true;
        // Comes after all rows, settings and switches. The dump and both images below are taken
        // from this one composition.
        c.recalc();

        const QString name = QStringLiteral("layers_every_kind");
        const QString dump = c.pc->Picture->dump();
        const QString txt = golden(name + QStringLiteral(".txt"));
        if (updating()) {
            QFile f(txt);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.write(dump.toUtf8());
        } else {
            QFile f(txt);
            ASSERT_TRUE(f.open(QIODevice::ReadOnly)) << "no golden " << txt.toStdString();
            EXPECT_EQ(QString::fromUtf8(f.readAll()).toStdString(), dump.toStdString());
        }
        // The newline before the word matches it at the start of a line, so a word inside a
        // caption does not count. It runs when updating too, so new goldens lacking a whole kind
        // are reported.
        for (const char* kind : {"raster", "text", "polygon", "ellipse"})
            EXPECT_TRUE(dump.contains(QLatin1String("\n") + QLatin1String(kind))) << kind;
        // The replay may differ by 20 pixels. The librsvg picture is allowed 1500 of its 400 x 300
        // = 120000, about 1.25 percent, since another renderer smooths edges differently.
        expectPng(name, c.pc->Picture->toImage(96), QStringLiteral("png"), 20);
        expectPng(name, rasterised(PictureComposer::TmpFileName(), 400, 300), QStringLiteral("svg"), 1500);
    }
    if (oldCache.isNull())
        qunsetenv("XDG_CACHE_HOME");
    else
        qputenv("XDG_CACHE_HOME", oldCache);
    // Reported as skipped, so a run that rewrote the goldens is not mistaken for one that compared
    // them.
    if (updating())
        GTEST_SKIP() << "goldens written";
}
