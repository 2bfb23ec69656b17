// The drawing editor through the whole program: a 10 m square parcel
// current in the register window, F6 opens the editor on it, the view is
// zoomed and panned, the square is picked, a contour is drawn point by
// point and finished from the popup, a vertex is dragged, without the
// right to change coordinates nothing is stored, and the state act of the
// parcel's holder prints with its picture.
#include "app/tests/ProgramFixture.h"
#include "data/Data1.h"
#include "data/Data2.h"
#include "drawing/EditorViewUi.h"
#include "drawing/FDrawVlm.h"
#include "platform/dataset/Dataset.h"
#include "platform/report/ReportEngine.h"
#include "platform/report/ReportExport.h"
#include "platform/sql/DbConnection.h"
#include "platform/sql/SqlDialect.h"
#include "register/main/FMain.h"
#include "shell/FStart.h"
#include "shell/ReportRunner.h"
#include "shell/Settings.h"
#include "shell/StartData.h"
#include "testsupport/PdfText.h"
#include "testsupport/RegisterBuilder.h"
#include "testsupport/ScriptedModalRunner.h"
#include "testsupport/ScriptedPrompt.h"
#include "testsupport/TestDb.h"

#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QFileDialog>
#include <QFileInfo>
#include <QImage>
#include <QMenu>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeWidget>
#include <gtest/gtest.h>

namespace {
// Pixels of the image that are neither white nor transparent.
int inked(const QImage& image, const QRect& area, QRgb colour = 0, bool anyColour = true) {
    int n = 0;
    const QRect r = area.intersected(image.rect());
    for (int y = r.top(); y <= r.bottom(); ++y)
        for (int x = r.left(); x <= r.right(); ++x) {
            const QRgb p = image.pixel(x, y);
            if (qAlpha(p) == 0 || (p & 0xFFFFFF) == 0xFFFFFF)
                continue;
            if (anyColour || (qRed(p) > 200 && qGreen(p) < 80 && qBlue(p) < 80) == bool(colour))
                ++n;
        }
    return n;
}

int pointRows() {
    return ProgramValue(QStringLiteral("SELECT COUNT(*) FROM Point")).toInt();
}

void mainRoad(bool postgres) {
    RunningProgram program(postgres);
    ASSERT_TRUE(program.up());
    struct Popups {
        ~Popups() { PopupMenus::install(nullptr); }
    } popups;

    // A 10 m square parcel, current in the register window; F6 (mVlmDraw)
    // in the shown frame, whose bar holds the register's menus, opens the
    // editor with the parcel composed.
    SquareParcel square;
    TDrawVlm* editor = EditorOnSquareParcel(QStringLiteral("вул. Польова, 3"), 10, square);
    ASSERT_NE(editor, nullptr);
    const int parcel = square.parcel, contour = square.contour;
    ASSERT_TRUE(DM1->QbObject->isActive() && !DM1->QbObject->isEmpty());
    ASSERT_TRUE(DM1->TbPolygon->isActive() && !DM1->TbPolygon->isEmpty());
    auto* main = qobject_cast<TMain*>(Start->RegisterWindow(RegisterWindowKind::Main));
    ASSERT_NE(main, nullptr);
    EXPECT_TRUE(editor->isVisible());
    EXPECT_FALSE(editor->Composer.Labels.empty()) << "the label index is written";
    DrawingDocument& doc = editor->Doc;
    QWidget* obj = editor->View->OBJImage;
    auto squareRect = [&] {
        const QPoint a = doc.WorldToScreen(1000, 5000), c = doc.WorldToScreen(1010, 5010);
        return QRect(a, c).normalized();
    };
    const QRect sq = squareRect();
    EXPECT_GT(inked(editor->Grab(QStringLiteral("VlmImage")),
                    QRect(sq.left() - 1, sq.top() - 1, 3, sq.height() + 2)),
              3)
        << "the square's west side in the grabbed picture";
    PressF6(main->window());
    EXPECT_EQ(DrawVlm, editor) << "F6 again: the same window";

    // A zoom box, then a zoom click.
    const QString scale0 = StartData().CurrentScale;
    Drag(obj, QPoint(40, 40), QPoint(300, 240));
    const QString scale1 = StartData().CurrentScale;
    EXPECT_NE(scale1, scale0);
    Click(obj, QPoint(100, 100));
    EXPECT_NE(StartData().CurrentScale, scale1);
    // A pan drag.
    editor->findChild<QAction*>(QStringLiteral("TbMove"))->trigger();
    const double centreE = doc.CentreE;
    Drag(obj, QPoint(200, 200), QPoint(230, 200));
    EXPECT_LT(doc.CentreE, centreE);
    editor->findChild<QAction*>(QStringLiteral("NShowAll"))->trigger();

    // The pick tool selects the square, with its frame.
    editor->findChild<QAction*>(QStringLiteral("TbPick"))->trigger();
    const QRect s2 = squareRect();
    Click(obj, s2.center() + QPoint(s2.width() / 4, s2.height() / 4));
    ASSERT_EQ(doc.Selection.Items.size(), 1);
    EXPECT_FALSE(editor->Overlays.OBJImage->isEmpty()) << "the frame is drawn";

    // "участок" made active and editable.
    editor->MapLayersPanel->show();
    QApplication::processEvents();
    QTreeWidget* list = editor->ListLayers;
    const QRect row0 = list->visualItemRect(list->topLevelItem(0));
    Click(list->viewport(), QPoint(20, row0.center().y()));
    EXPECT_EQ(editor->Host.LVLayer.Caption, "участок");
    Click(editor->LVLayer->viewport(), QPoint(200, 5));
    EXPECT_EQ(editor->Host.LVLayer.EditImage, EditorHost::ImageEditable);
    editor->MapLayersPanel->hide();

    // Three draw-tool clicks, the entered points showing after each.
    editor->findChild<QAction*>(QStringLiteral("TbDraw"))->trigger();
    const int rows = pointRows();
    const double area =
        ProgramValue(QStringLiteral("SELECT Area FROM Object WHERE ID_Object = ?"), {parcel}).toDouble();
    const QPoint p1 = doc.WorldToScreen(1002, 5002), p2 = doc.WorldToScreen(1006, 5002),
                 p3 = doc.WorldToScreen(1006, 5006);
    int shown = 0;
    for (const QPoint& p : {p1, p2, p3}) {
        Click(obj, p);
        const int red =
            inked(editor->Grab(QStringLiteral("TableImage")), QRect(p - QPoint(6, 6), QSize(13, 13)));
        EXPECT_GT(red, shown) << "TableImage shows the entered point";
        shown = 0;
    }
    // Right click, "завершить объект".
    PopupMenus::install([](QMenu* menu, const QPoint&) -> QAction* {
        EXPECT_EQ(menu->objectName(), "PMenuDraw");
        for (QAction* a : menu->actions())
            if (a->objectName() == QLatin1String("N154"))
                return a;
        return nullptr;
    });
    {
        ScriptedPrompt none;
        none.allowUnexpected();
        Click(obj, p3, Qt::RightButton);
        for (const QString& text : none.unexpected())
            ADD_FAILURE() << text.toStdString();
    }
    PopupMenus::install(nullptr);
    EXPECT_EQ(pointRows(), rows + 4);
    const QVariant firstSort = ProgramValue(
        QStringLiteral("SELECT MIN(SortNumber) FROM Point WHERE ID_Polygon = ? AND SortNumber > 5"),
        {contour});
    const QVariant lastNumber = ProgramValue(
        QStringLiteral("SELECT Number FROM Point WHERE ID_Polygon = ? ORDER BY SortNumber DESC"), {contour});
    EXPECT_EQ(lastNumber.toDouble(), firstSort.toDouble()) << "the last with the first's number";
    EXPECT_NE(
        ProgramValue(QStringLiteral("SELECT Area FROM Object WHERE ID_Object = ?"), {parcel}).toDouble(),
        area)
        << "area recalculated";

    // A dragged vertex: stored rounded, one undo step.
    editor->findChild<QAction*>(QStringLiteral("TbEdit"))->trigger();
    const QPoint v = doc.WorldToScreen(1000, 5010);
    Click(obj, v);
    ASSERT_TRUE(editor->Interaction.EditHit.OnObject);
    const int steps = int(doc.History.Steps.size());
    Drag(obj, v, v + QPoint(5, 3));
    const QVariant x = ProgramValue(
        QStringLiteral("SELECT X FROM Point WHERE ID_Polygon = ? AND SortNumber = 2"), {contour});
    EXPECT_NE(x.toDouble(), 5010);
    EXPECT_NEAR(x.toDouble() * 1000, std::round(x.toDouble() * 1000), 1e-6);
    EXPECT_EQ(int(doc.History.Steps.size()), steps + 1);

    // Without right 22: the message and no row.
    DM1->CanEditPoints = false;
    editor->findChild<QAction*>(QStringLiteral("TbDraw"))->trigger();
    ScriptedPrompt prompt;
    prompt.expect(QStringLiteral("Нет прав на изменение координат и контуров"));
    const int before = pointRows();
    for (const QPoint& p : {p1, p2, p3})
        Click(obj, p);
    editor->findChild<QAction*>(QStringLiteral("N154"))->trigger();
    EXPECT_EQ(pointRows(), before);
    EXPECT_EQ(prompt.pending(), 0);

    // "без масштабирования" in the default-scale popup clears the parcel's scale.
    DM1->CanEditPoints = true;
    QSqlQuery(DbConnection::current().database()).exec(QStringLiteral("UPDATE Object SET Scale = 500"));
    PopupMenus::install([](QMenu* menu, const QPoint&) -> QAction* {
        EXPECT_EQ(menu->objectName(), "PMenuScale");
        for (QAction* a : menu->actions())
            if (a->objectName() == QLatin1String("nScale0"))
                return a;
        return nullptr;
    });
    editor->findChild<QAction*>(QStringLiteral("SpeedButton4"))->trigger();
    PopupMenus::install(nullptr);
    EXPECT_TRUE(
        ProgramValue(QStringLiteral("SELECT Scale FROM Object WHERE ID_Object = ?"), {parcel}).isNull());

    // The road's last step: the state act of the parcel's holder, Ctrl+G's
    // button, printed from the shipped template with the composed picture.
    RegisterBuilder(DbConnection::current())
        .holder({.ID_Object = parcel,
                 .ID_TypeOwner = 1,
                 .ID_People = 1,
                 .NameUser = QStringLiteral("Петренко Іван"),
                 .DateFirst = DbConnection::current().dialect().dateValue(QDate(2020, 1, 1))});
    DM1->TbUser->refresh();
    ASSERT_FALSE(DM1->TbUser->isEmpty());
    Settings::SetChoice(Setting::RadioGroup15, 1); // the act "с кадастровым №"
    QTemporaryDir out;
    const QString pdf = out.filePath(QStringLiteral("act.pdf"));
    ReportRunner().SetShowReport([&pdf](ReportEngine& engine) {
        engine.prepare();
        ReportExport::toPdf(*engine.prepared(), pdf);
    });
    editor->findChild<QAction*>(QStringLiteral("ToolButton22"))->trigger();
    ReportRunner().SetShowReport(nullptr);
    ASSERT_TRUE(QFileInfo::exists(pdf));
    VLM_REQUIRE_PDFTOTEXT(pdftotext);
    const QString text = pdfPages(pdftotext, pdf).join(QLatin1Char('|'));
    EXPECT_TRUE(text.contains(QStringLiteral("Петренко Іван"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("вул. Польова, 3"))) << text.toStdString();
    EXPECT_EQ(StartData().PrintMode, 0);

    // The pick popup's card of the object under the pointer: the parcel's own.
    editor->findChild<QAction*>(QStringLiteral("TbPick"))->trigger();
    const QPoint corner = doc.WorldToScreen(1000, 5000);
    editor->Interaction.DownPixelX = corner.x();
    editor->Interaction.DownPixelY = corner.y();
    {
        ScriptedModalRunner modal;
        modal.expect(QStringLiteral("NewObject"), [](QDialog*) { return int(QDialog::Rejected); });
        editor->findChild<QAction*>(QStringLiteral("N182"))->trigger();
        EXPECT_EQ(modal.pending(), 0);
    }
    editor->close();
}
} // namespace

TEST(GuiDrawingEditor, MainRoadSqlite) {
    mainRoad(false);
}

TEST(GuiDrawingEditor, MainRoadPostgres) {
    VLM_REQUIRE_PG();
    mainRoad(true);
}

// A picture added after the coordinate check: the composition has left the
// annotations filtered on the drawn layers, yet the picture chosen is stored
// without an error, the card closes and the filter is back afterwards.
TEST(GuiDrawingEditor, PictureAddedAfterTheCoordinateCheck) {
    RunningProgram program(false);
    ASSERT_TRUE(program.up());
    SquareParcel square;
    TDrawVlm* editor = EditorOnSquareParcel(QStringLiteral("вул. Польова, 8"), 10, square);
    ASSERT_NE(editor, nullptr);
    QTemporaryDir dir;
    const QString picture = dir.filePath(QStringLiteral("plan.bmp"));
    ASSERT_TRUE(QImage(20, 10, QImage::Format_RGB32).save(picture));
    ScriptedPrompt prompt;
    ScriptedModalRunner modal;
    editor->findChild<QAction*>(QStringLiteral("N193"))->trigger();
    ASSERT_TRUE(DM1->TbNote->filtered());
    modal.expect("OpenImageFile", [&](QDialog* d) {
        static_cast<QFileDialog*>(d)->selectFile(picture);
        return int(QDialog::Accepted);
    });
    editor->findChild<QAction*>(QStringLiteral("N170"))->trigger();
    EXPECT_TRUE(prompt.shown().isEmpty()) << prompt.shown().first().text.toStdString();
    EXPECT_EQ(modal.pending(), 0);
    EXPECT_TRUE(modal.unexpected().isEmpty()); // the card closed by itself
    QSqlQuery q(DbConnection::current().database());
    q.prepare(QStringLiteral("Select Count(*) From Note Where Note = ? And ID_Type = 7"));
    q.addBindValue(picture);
    ASSERT_TRUE(q.exec() && q.next());
    EXPECT_EQ(q.value(0).toInt(), 1);
    EXPECT_TRUE(DM1->TbNote->filtered());
    editor->close();
}
