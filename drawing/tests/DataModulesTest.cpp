// The drawing model on the program's data modules: it works on their current rows.
#include "data/Data3.h"
#include "data/tests/ModulesFixture.h"
#include "drawing/DrawingDocument.h"
#include "platform/dataset/Dataset.h"
#include "shell/StartData.h"
#include "testsupport/RegisterBuilder.h"

using namespace VlmTypes;

VLM_BOTH_BACKENDS(DrawingModules, CurrentRowsOfTheDataModules, DbKind kind) {
    Modules m(kind);
    m.startWorking();
    // The global DM3 points at this local object for the length of the test and is cleared at the
    // end, before the object is destroyed.
    TDM3 dm3;
    DM3 = &dm3;
    dm3.Create();
    // Both parcels share the same IKN, so the address, the key and the X position are what tell
    // them apart.
    for (int i = 0; i < 2; ++i) {
        const RegisterBuilder build(m.conn());
        const int id = build.parcel({.IKN = QStringLiteral("1"),
                                     .Address = QStringLiteral("вул. %1").arg(i),
                                     .ID_State = 0,
                                     .ID_Type = QVariant()});
        // Each ring is a closed right triangle with legs of 10, so its area is 10 * 10 / 2 = 50.
        const double x = 100 + 10 * i;
        build.contour({.ID_Object = id, .Number = 1}, {{x, 200}, {x + 10, 200}, {x + 10, 210}, {x, 200}});
    }
    m.run("Insert Into Geodetic (Name) Values (?)", {QStringLiteral("хід")});
    const int project = m.value("Select Max(ID_Geodetic) From Geodetic").toInt();
    m.run("Insert Into Geostation (ID_Geodetic, SortNumber, NPoint, X, Y) Values (?, 1, 'A', 5, 6)",
          {project});
    const int second = m.value("Select Max(ID_Object) From Object").toInt();
    // The rows were inserted by SQL, so the dataset is re-read before the second parcel is made
    // current.
    DM1->QbObject->refresh();
    ASSERT_TRUE(DM1->QbObject->locate(QStringLiteral("ID_Object"), second));
    dm3.TGeodetic->refresh();

    StartData().CurrentScale = QString();
    EditorHost host;
    // Has to be set before FormActivate, which then loads the traverse project along with the
    // parcel.
    host.ListLayers[EditorHost::RowTraverse].ShownImage = EditorHost::ImageShown;
    DrawingDocument doc(host);
    doc.FormActivate();
    // The ring, then the project's three point sets.
    ASSERT_EQ(doc.Model.Items.size(), 4);
    EXPECT_EQ(doc.Model.Items[0].ID, second);
    EXPECT_EQ(doc.Model.Items[0].Name, QStringLiteral("вул. 1"));
    EXPECT_EQ(doc.Model.Items[1].LayerKind, LayerTraverse);
    EXPECT_EQ(doc.Model.Items[1].ID, project);
    // One Geostation row was inserted, so this set has one point.
    EXPECT_EQ(doc.Model.Items[1].Points.size(), 1);
    EXPECT_DOUBLE_EQ(m.value("Select Area From Object Where ID_Object = ?", {second}).toDouble(), 50);
    // Only the current parcel's area is calculated and stored; the other one, with an equal
    // triangle, still reads as 0.
    EXPECT_EQ(m.value("Select Area From Object Where ID_Object <> ?", {second}).toDouble(), 0);
    EXPECT_EQ(DM1->QbObject->fieldByName(QStringLiteral("Area")).AsFloat(), 50) << "the datasets are re-read";
    EXPECT_EQ(doc.History.ID_Object, second);
    DM3 = nullptr;
}
