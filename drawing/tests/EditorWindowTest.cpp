// The drawing editor's window on the register's modules (either back end),
// its main road: it opens maximised with the parcel fitted and the scale in
// the status bar; at 1366 pixels every tool bar button shows; the wheel
// zooms about the pointer; the draw tool asks for its layer; the adjacency
// grid has captions; the view goes to the current point and back; an
// annotation is deleted by a double click only while TbDeleteNote is down.
#include "RecordsFixture.h"
#include "drawing/DrawingLinks.h"
#include "drawing/EditorViewUi.h"
#include "drawing/FDrawVlm.h"
#include "drawing/ParcelPanelUi.h"
#include "platform/dataset/Dataset.h"

#include <QAbstractItemModel>
#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QScreen>
#include <QTableView>
#include <QToolBar>
#include <QWheelEvent>

namespace {
constexpr double X0 = 5400000, Y0 = 1300000;

struct EditorRun {
    ~EditorRun() {
        PopupMenus::install(nullptr);
        DrawingLinks::NoteCard.reset();
        FreeDrawVlm();
    }
};

void mouse(QWidget* w, QEvent::Type type, QPoint p, Qt::MouseButtons held) {
    QMouseEvent e(type, QPointF(p), QPointF(w->mapToGlobal(p)), Qt::LeftButton, held, Qt::NoModifier);
    QApplication::sendEvent(w, &e);
}
void doubleClick(QWidget* w, QPoint p) {
    mouse(w, QEvent::MouseButtonPress, p, Qt::LeftButton);
    mouse(w, QEvent::MouseButtonRelease, p, Qt::NoButton);
    mouse(w, QEvent::MouseButtonDblClick, p, Qt::LeftButton);
    mouse(w, QEvent::MouseButtonRelease, p, Qt::NoButton);
}
void wheel(QWidget* w, QPoint p, int delta) {
    QWheelEvent e(QPointF(p), QPointF(w->mapToGlobal(p)), QPoint(), QPoint(0, delta), Qt::NoButton,
                  Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(w, &e);
}
QAction* item(TDrawVlm* w, const char* name) {
    QAction* a = w->findChild<QAction*>(QString::fromLatin1(name));
    EXPECT_NE(a, nullptr) << name;
    return a;
}
} // namespace

VLM_BOTH_BACKENDS(EditorWindow, MainRoad, DbKind kind) {
    RecordsDb db(kind);
    const int parcel = db.addParcel(QStringLiteral("1"), 0);
    const int contour = db.build.contour({.ID_Object = parcel, .Number = 1});
    const std::vector<int> points = db.build.points(
        VertexTable::Parcel(), contour,
        {{1, X0, Y0, 0}, {2, X0 + 20, Y0, 0}, {3, X0 + 20, Y0 + 20, 0}, {4, X0, Y0 + 20, 0}, {1, X0, Y0, 0}});
    const int note =
        db.build.note(parcel, 0, 0, QStringLiteral("криниця"), {}, X0 + 10, Y0 + 10); // a text annotation
    ASSERT_TRUE(db.startOn(parcel));
    StartData().CurrentScale = QStringLiteral("0");
    EditorRun run;
    TDrawVlm* w = ShowDrawVlm();
    ASSERT_NE(w, nullptr);
    DrawingDocument& doc = w->Doc;
    QWidget* obj = w->View->OBJImage;

    // Maximised and laid out before the first view: the picture composed
    // for the control's final size; the scale shown.
    EXPECT_TRUE(w->isMaximized());
    EXPECT_EQ(w->size(), w->screen()->availableGeometry().size());
    EXPECT_EQ(w->Host.VlmImageWidth, obj->width());
    EXPECT_EQ(w->Host.VlmImageHeight, obj->height());
    ASSERT_TRUE(w->Composer.Picture);
    EXPECT_NEAR(w->Composer.Picture->width(), obj->width() * 2540.0 / VectorPicture::screenDpi(), 1);
    const auto squareInside = [&] {
        const QRect picture(QPoint(0, 0), obj->size());
        return picture.contains(doc.WorldToScreen(Y0, X0)) &&
               picture.contains(doc.WorldToScreen(Y0 + 20, X0 + 20));
    };
    auto* scale = w->findChild<QLabel*>(QStringLiteral("StatusBar0"));
    ASSERT_NE(scale, nullptr);
    EXPECT_EQ(scale->text(), QStringLiteral("Масштаб 1:") + StartData().CurrentScale);
    EXPECT_NE(StartData().CurrentScale, QStringLiteral("0"));

    // At 1366 pixels every button of the three rows shows, the active layer,
    // the print and the navigation buttons among them.
    w->showNormal();
    w->resize(1366, 740);
    QApplication::processEvents();
    QStringList shown;
    for (QToolBar* bar : w->findChildren<QToolBar*>())
        for (QAction* a : bar->actions()) {
            if (a->isSeparator())
                continue;
            QWidget* button = bar->widgetForAction(a);
            const bool fits = button && button->isVisible() && button->geometry().right() < bar->width();
            EXPECT_TRUE(fits) << bar->objectName().toStdString() << "/" << a->objectName().toStdString();
            if (fits)
                shown << (a->objectName().isEmpty() && button ? button->objectName() : a->objectName());
        }
    for (const char* name : {"LVLayer", "ToolButton21", "ToolButton19", "ToolButton22", "ToolButton28",
                             "ToolButton6", "ToolButton7", "ToolButton10", "ToolButton11", "ToolButton9"})
        EXPECT_TRUE(shown.contains(QString::fromLatin1(name))) << name;
    EXPECT_LE(w->findChild<QToolBar*>(QStringLiteral("ToolBar1"))->width(), 1366);
    // The default view at this size fits the parcel.
    item(w, "N93")->trigger();
    EXPECT_TRUE(squareInside());

    // The adjacency grid shows captions.
    QAbstractItemModel* vectors = w->Parcel->DBGridVector->model();
    ASSERT_NE(vectors, nullptr);
    QStringList captions;
    for (int c = 0; c < vectors->columnCount(); ++c)
        captions << vectors->headerData(c, Qt::Horizontal).toString();
    EXPECT_EQ(captions, (QStringList{QStringLiteral("Буква"), QStringLiteral("Описание"),
                                     QStringLiteral("Субъект"), QStringLiteral("Адрес")}));

    // The wheel zooms about the pointer: in away from the user, out towards.
    for (const auto& [at, delta] : {std::pair{QPoint(120, 90), 120}, std::pair{QPoint(400, 300), 120},
                                    std::pair{QPoint(200, 250), -120}}) {
        const QPointF under = doc.ScreenToWorld(at.x(), at.y());
        const int before = StartData().CurrentScale.toInt();
        wheel(obj, at, delta);
        const int after = StartData().CurrentScale.toInt();
        EXPECT_TRUE(delta > 0 ? after < before : after > before) << before << " -> " << after;
        const QPoint back = doc.WorldToScreen(under.x(), under.y());
        EXPECT_LE((back - at).manhattanLength(), 2) << "the point under the pointer stays there";
    }

    // The draw tool asks for its layer until one is chosen: declined, the
    // tool stays; "участок" chosen, it becomes the active layer, editable.
    int asked = 0;
    QString answer;
    PopupMenus::install([&](QMenu* menu, const QPoint&) -> QAction* {
        ++asked;
        EXPECT_EQ(menu->objectName(), QStringLiteral("PMenuDrawLayer"));
        for (QAction* a : menu->actions())
            if (!answer.isEmpty() && a->text() == answer)
                return a;
        return nullptr;
    });
    EXPECT_EQ(w->Host.LVLayer.Caption, QStringLiteral("таблица расчётов"));
    item(w, "TbDraw")->trigger();
    EXPECT_EQ(asked, 1);
    EXPECT_NE(w->Interaction.Down, DrawingInteraction::TbDraw);
    EXPECT_TRUE(item(w, "TbZoom")->isChecked());
    EXPECT_EQ(w->Host.LVLayer.Caption, QStringLiteral("таблица расчётов"));
    answer = QStringLiteral("участок");
    item(w, "TbDraw")->trigger();
    EXPECT_EQ(asked, 2);
    EXPECT_EQ(w->Interaction.Down, DrawingInteraction::TbDraw);
    EXPECT_EQ(w->Host.LVLayer.Caption, QStringLiteral("участок"));
    EXPECT_EQ(w->Host.LVLayer.EditImage, EditorHost::ImageEditable);
    item(w, "TbZoom")->trigger();
    item(w, "TbDraw")->trigger();
    EXPECT_EQ(asked, 2) << "the layer chosen is kept";
    PopupMenus::install(nullptr);
    item(w, "TbZoom")->trigger();

    // The current point in the centre (Ctrl+T, and N1 of the point grid's
    // popup), the default view back with N94.
    item(w, "N93")->trigger();
    const double defaultE = doc.CentreE, defaultN = doc.CentreN;
    const QString defaultScale = StartData().CurrentScale;
    ASSERT_TRUE(db.dm().TbPoint->locate(QStringLiteral("ID_Point"), points[2]));
    for (const char* name : {"N8", "N1", "TbShowPoint"}) {
        item(w, "N94")->trigger();
        item(w, name)->trigger();
        EXPECT_EQ(doc.CentreE, Y0 + 20) << name;
        EXPECT_EQ(doc.CentreN, X0 + 20) << name;
        EXPECT_EQ(StartData().CurrentScale, defaultScale) << name;
        EXPECT_LE((doc.WorldToScreen(Y0 + 20, X0 + 20) - QPoint(obj->width() / 2, obj->height() / 2))
                      .manhattanLength(),
                  2)
            << name;
    }
    EXPECT_EQ(item(w, "N8")->shortcut(), QKeySequence(QStringLiteral("Ctrl+T")));
    item(w, "N94")->trigger();
    EXPECT_EQ(doc.CentreE, defaultE);
    EXPECT_EQ(doc.CentreN, defaultN);
    EXPECT_EQ(StartData().CurrentScale, defaultScale);

    // A double click on the annotation with the label tool: its card while
    // TbDeleteNote is up, the row deleted while it is down.
    item(w, "N119")->trigger(); // the annotation layers shown
    item(w, "TbLabel")->trigger();
    const auto notePixel = [&]() -> std::optional<QPoint> {
        for (const TLabelRecord& l : w->Composer.Labels)
            if (l.Kind == LabelKind::NoteText && l.OwnerKey == note)
                return QPoint(int((l.Value(13) + l.Value(15)) / 2), int((l.Value(14) + l.Value(16)) / 2));
        return std::nullopt;
    };
    const std::optional<QPoint> at = notePixel();
    ASSERT_TRUE(at.has_value());
    QStringList cards;
    DrawingLinks::NoteCard.install([&](const QString& hint) {
        cards << hint;
        return false;
    });
    const QString notes = QStringLiteral("Select Count(*) From Note Where ID_Note = ?");
    ASSERT_FALSE(item(w, "TbDeleteNote")->isChecked());
    doubleClick(obj, *at);
    EXPECT_EQ(cards, QStringList{QStringLiteral("Edit")});
    EXPECT_EQ(db.count(notes, {note}), 1);
    item(w, "TbDeleteNote")->trigger();
    ASSERT_TRUE(item(w, "TbDeleteNote")->isChecked());
    doubleClick(obj, *at);
    EXPECT_EQ(cards.size(), 1) << "no card";
    EXPECT_EQ(db.count(notes, {note}), 0);
    EXPECT_FALSE(notePixel().has_value()) << "the picture recomposed without it";
    w->close();
}

// The entered points of a drawn object are an overlay until the object is
// stored: the composition that follows the store clears them, and they do
// not come back when the editor is closed and opened again.
VLM_BOTH_BACKENDS(EditorWindow, EnteredPointsGoWithTheStoredObject, DbKind kind) {
    RecordsDb db(kind);
    const int parcel = db.addParcel(QStringLiteral("1"), 0);
    const int contour = db.build.contour({.ID_Object = parcel, .Number = 1});
    db.build.points(
        VertexTable::Parcel(), contour,
        {{1, X0, Y0, 0}, {2, X0 + 20, Y0, 0}, {3, X0 + 20, Y0 + 20, 0}, {4, X0, Y0 + 20, 0}, {1, X0, Y0, 0}});
    ASSERT_TRUE(db.startOn(parcel));
    StartData().CurrentScale = QStringLiteral("0");
    EditorRun run;
    TDrawVlm* w = ShowDrawVlm();
    DrawingDocument& doc = w->Doc;
    QWidget* obj = w->View->OBJImage;
    const auto entered = [&] {
        const auto p = w->TableImage->picture();
        return p ? int(p->records().size()) : 0;
    };
    PopupMenus::install([](QMenu* menu, const QPoint&) -> QAction* {
        for (QAction* a : menu->actions())
            if (a->text() == QStringLiteral("участок"))
                return a;
        return nullptr;
    });
    item(w, "TbDraw")->trigger();
    PopupMenus::install(nullptr);
    const int rows = db.count(QStringLiteral("Select Count(*) From Point"));
    for (const QPointF& p : {QPointF(Y0 + 2, X0 + 2), QPointF(Y0 + 6, X0 + 2), QPointF(Y0 + 6, X0 + 6)}) {
        const QPoint px = doc.WorldToScreen(p.x(), p.y());
        mouse(obj, QEvent::MouseButtonPress, px, Qt::LeftButton);
        mouse(obj, QEvent::MouseButtonRelease, px, Qt::NoButton);
    }
    EXPECT_GT(entered(), 0) << "the entered points show";
    item(w, "N154")->trigger();
    EXPECT_EQ(db.count(QStringLiteral("Select Count(*) From Point")), rows + 4) << "stored, closed";
    EXPECT_EQ(entered(), 0) << "stored: its entered points are gone";
    item(w, "SpeedButton1")->trigger();
    EXPECT_EQ(entered(), 0);

    // A drawing left unfinished is dropped when the editor opens again.
    item(w, "TbDraw")->trigger();
    const QPoint px = doc.WorldToScreen(Y0 + 3, X0 + 3);
    mouse(obj, QEvent::MouseButtonPress, px, Qt::LeftButton);
    mouse(obj, QEvent::MouseButtonRelease, px, Qt::NoButton);
    EXPECT_GT(entered(), 0);
    w->close();
    ShowDrawVlm();
    EXPECT_EQ(entered(), 0);
    EXPECT_TRUE(w->Interaction.PickedPoints.empty());
    w->close();
}
