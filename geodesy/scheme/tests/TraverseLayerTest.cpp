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
    const int project = t.insert(QStringLiteral("Geodetic"), {"Name", "HV"}, {QStringLiteral("хід"), true},
                                 QStringLiteral("ID_Geodetic"));
    t.insert(QStringLiteral("Geostation"), {"ID_Geodetic", "SortNumber", "NPoint", "X", "Y"},
             {project, 1, QStringLiteral("A"), N0, E0}, QStringLiteral("ID_Geostation"));
    const struct {
        const char* name;
        double de, dn;
    } stations[] = {{"A", 0, 0}, {"1", 10, 0}, {"2", 10, 10}, {"3", 0, 10}};
    int sort = 0;
    for (const auto& s : stations)
        t.insert(QStringLiteral("Geoproject"),
                 {"ID_Geodetic", "Move", "SortNumber", "NPoint", "X", "Y", "L", "Dcut"},
                 {project, 1, ++sort, QString::fromLatin1(s.name), N0 + s.dn, E0 + s.de, 10.0, 90.0},
                 QStringLiteral("ID_Geoproject"));
    TDM3 dm3;
    DM3 = &dm3;
    dm3.Create();
    CalcGeodeticData calc(dm3);
    TraverseSchemeData scheme(dm3, calc);
    TraverseSchemeLink::Set(&scheme);
    ASSERT_TRUE(dm3.TGeodetic->locate(QStringLiteral("ID_Geodetic"), project));
    t.rows.ID_Geodetic = project;
    t.host.ListLayers[EditorHost::RowTraverse].ShownImage = EditorHost::ImageShown;
    t.host.nShowGeoLine = true;
    t.doc->CentreE = E0;
    t.doc->CentreN = N0;
    EXPECT_FALSE(scheme.Exists());
    t.doc->SpeedButton1Click();
    EXPECT_TRUE(scheme.Exists()) << "the layer made the scheme";
    ASSERT_EQ(scheme.Objects().size(), 2) << "fixed point A and the traverse line";
    std::set<QString> names;
    std::multiset<int> kinds;
    for (const TLabelRecord& l : c.labels()) {
        kinds.insert(l.Kind);
        if ((l.Kind == LabelKind::TraverseStation || l.Kind == LabelKind::TraverseLineStation) &&
            !l.Text.isEmpty())
            names.insert(l.Text);
    }
    EXPECT_EQ(names, (std::set<QString>{QStringLiteral("A"), QStringLiteral("1"), QStringLiteral("2"),
                                        QStringLiteral("3")}));
    EXPECT_EQ(kinds.count(LabelKind::TraverseLength), 3u) << "three sides with lengths";
    // The colour item follows the editor's switch.
    EXPECT_EQ(scheme.nViewColor, t.host.nShowGeoColor);
}
