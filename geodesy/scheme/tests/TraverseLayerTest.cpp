// The parcel picture's traverse layer with the real scheme connected: the
// current project's fixed points and traverse are drawn with their labels,
// and the scheme is loaded once per project.
#include "data/Data3.h"
#include "drawing/PictureTraverse.h"
#include "drawing/tests/PictureFixture.h"
#include "geodesy/scheme/TraverseSchemeData.h"
#include "geodesy/traverse/CalcGeodeticData.h"
#include "platform/dataset/Dataset.h"

#include <set>

VLM_BOTH_BACKENDS(TraverseLayer, DrawsTheProjectOfTheScheme, DrawDb& t) {
    DbConnection* oldMain = DbConnection::main();
    DbConnection::setMain(&t.conn);
    // A failed ASSERT leaves the test early, so a destructor puts the globals back. Being declared
    // before dm3, calc and scheme, it runs after they are destroyed, and the test's connection
    // stays the main one until then.
    struct Restore {
        DbConnection* c;
        ~Restore() {
            TraverseSchemeLink::Set(nullptr);
            DM3 = nullptr;
            DbConnection::setMain(c);
        }
    } restore{oldMain};
    Composition c(t);
    PictureTraverse layer(*c.pc);
    constexpr double E0 = 1300000, N0 = 5400000;
    const int project = t.traverse({.Name = QStringLiteral("хід"), .HV = true});
    t.station({.ID_Geodetic = project, .SortNumber = 1, .NPoint = QStringLiteral("A"), .X = N0, .Y = E0});
    // A square with sides of 10 m as offsets from A. North is added to X and east to Y when the
    // rows are written.
    const struct {
        const char* name;
        double de, dn;
    } stations[] = {{"A", 0, 0}, {"1", 10, 0}, {"2", 10, 10}, {"3", 0, 10}};
    int sort = 0;
    for (const auto& s : stations)
        t.coursePoint({.ID_Geodetic = project,
                       .Move = 1,
                       .SortNumber = ++sort,
                       .NPoint = QString::fromLatin1(s.name),
                       .X = N0 + s.dn,
                       .Y = E0 + s.de,
                       .L = 10.0,
                       .Dcut = 90.0});
    TDM3 dm3;
    DM3 = &dm3;
    dm3.Create();
    CalcGeodeticData calc(dm3);
    TraverseSchemeData scheme(dm3, calc);
    TraverseSchemeLink::Set(&scheme);
    // The project is named twice: by the current row of the module's dataset and by the editor's
    // own row number below.
    ASSERT_TRUE(dm3.TGeodetic->locate(QStringLiteral("ID_Geodetic"), project));
    t.rows.ID_Geodetic = project;
    t.host.ListLayers[EditorHost::RowTraverse].ShownImage = EditorHost::ImageShown;
    t.host.nShowGeoLine = true;
    // The view is centred on A, so that the small square falls into the composed picture despite
    // its large coordinates.
    t.doc->CentreE = E0;
    t.doc->CentreN = N0;
    // Checked before composing, so that the scheme found afterwards can only come from the layer's
    // own request.
    EXPECT_FALSE(scheme.Exists());
    t.doc->ComposeParcelPicture();
    EXPECT_TRUE(scheme.Exists()) << "the layer made the scheme";
    ASSERT_EQ(scheme.Objects().size(), 2) << "fixed point A and the traverse line";
    std::set<QString> names;
    // A multiset keeps repeats, which the count of length labels needs; the names go into a plain
    // set, since a point may be labelled more than once.
    std::multiset<int> kinds;
    for (const TLabelRecord& l : c.labels()) {
        kinds.insert(l.Kind);
        if ((l.Kind == LabelKind::TraverseStation || l.Kind == LabelKind::TraverseLineStation) &&
            !l.Text.isEmpty())
            names.insert(l.Text);
    }
    EXPECT_EQ(names, (std::set<QString>{QStringLiteral("A"), QStringLiteral("1"), QStringLiteral("2"),
                                        QStringLiteral("3")}));
    // Four stations are joined by three sides: the last one also has L = 10 but no station after
    // it.
    EXPECT_EQ(kinds.count(LabelKind::TraverseLength), 3u) << "three sides with lengths";
    // The colour item follows the editor's switch.
    EXPECT_EQ(scheme.nViewColor, t.host.nShowGeoColor);
}
