// The road of one construction through the whole program: a 10 m square
// parcel, F6 opens the drawing editor, "Прямоугольник по двум точкам" takes
// two vertex clicks and the width 5, the table shows the rectangle on the
// right of the first side, and "Создание плана с координатами из таблицы
// расчётов" makes one closed plan contour whose card opens with "Edit".
#include "app/Program.h"
#include "app/tests/ProgramFixture.h"
#include "data/Data1.h"
#include "data/Data2.h"
#include "drawing/DrawingLinks.h"
#include "drawing/EditorViewUi.h"
#include "drawing/FDrawVlm.h"
#include "drawing/calc/CalcTableUi.h"
#include "geodesy/calculation/FCalcGeodetic.h"
#include "platform/dataset/Dataset.h"
#include "platform/sql/DbConnection.h"
#include "platform/system/Registry.h"
#include "register/main/FMain.h"
#include "shell/FStart.h"
#include "testsupport/RegisterBuilder.h"
#include "testsupport/ScriptedModalRunner.h"
#include "testsupport/ScriptedPrompt.h"
#include "testsupport/TestDb.h"
#include "testsupport/TestEnv.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QSqlQuery>
#include <QTableView>
#include <QTest>
#include <gtest/gtest.h>

#include <memory>

namespace {
QVariant value(const QString& sql) {
    QSqlQuery q(DbConnection::current().database());
    EXPECT_TRUE(q.exec(sql)) << sql.toStdString();
    return q.next() ? q.value(0) : QVariant();
}

void construction(bool postgres) {
    RunningProgram program(postgres);
    ASSERT_TRUE(program.up());
    SquareParcel square;
    TDrawVlm* editor = EditorOnSquareParcel(QStringLiteral("вул. Польова, 3"), 10, square);
    ASSERT_NE(editor, nullptr);
    DrawingDocument& doc = editor->Doc;
    QWidget* obj = editor->View->OBJImage;

    // The tool from the menu behind NEdit; the width typed into the prompt.
    QStringList asked;
    editor->Calc.AskLine = [&asked](const QString& caption, QString& text) {
        asked << caption + QLatin1Char(' ') + text;
        text = QStringLiteral("5");
        return true;
    };
    editor->findChild<QAction*>(QStringLiteral("n2PntToPoly"))->trigger();
    editor->findChild<QAction*>(QStringLiteral("TbEdit"))->trigger();
    EXPECT_EQ(editor->CalcTable->NEdit->text(), QStringLiteral("Прямоугольник по двум точкам"));
    Click(obj, doc.WorldToScreen(1000, 5000));
    // Without vertex snapping the box shows the clicked place.
    EXPECT_NEAR(editor->findChild<QLineEdit*>(QStringLiteral("Edit3"))
                    ->text()
                    .replace(QLatin1Char(','), QLatin1Char('.'))
                    .toDouble(),
                5000, 0.5)
        << "the first pick fills station 1";
    const int first = doc.LastCalcRow() + 2;
    Click(obj, doc.WorldToScreen(1000, 5010));
    EXPECT_EQ(asked, QStringList{QStringLiteral("Ширина, м 10")});
    EXPECT_EQ(editor->CalcTable->NEdit->text(), QStringLiteral("Перемещение"));

    QTableView* grid = editor->findChild<QTableView*>(QStringLiteral("StringGrid1"));
    ASSERT_NE(grid, nullptr);
    auto shown = [&](int row, int col) {
        return grid->model()
            ->index(row - 1, col - 1)
            .data()
            .toString()
            .replace(QLatin1Char(','), QLatin1Char('.'));
    };
    std::vector<std::pair<double, double>> rows;
    for (int r = first; !shown(r, 6).isEmpty(); ++r)
        rows.emplace_back(shown(r, 6).toDouble(), shown(r, 7).toDouble());
    ASSERT_EQ(rows.size(), 5u);
    EXPECT_EQ(rows.front(), rows.back());
    EXPECT_NEAR(rows[2].first, 5010, 0.002);
    EXPECT_NEAR(rows[2].second, 1005, 0.002) << "east of the northward side: on its right";
    EXPECT_FALSE(editor->Grab(QStringLiteral("TableImage")).isNull());

    // Into a plan contour from the table's popup; its card opens on it.
    QString cardHint;
    {
        ScriptedModalRunner modal;
        modal.expect(QString(), [&](QDialog* d) {
            cardHint = d->objectName();
            return int(QDialog::Rejected);
        });
        editor->findChild<QAction*>(QStringLiteral("N162"))->trigger();
        EXPECT_EQ(modal.pending(), 0);
    }
    EXPECT_EQ(cardHint, QStringLiteral("NewPlan"));
    EXPECT_EQ(value(QStringLiteral("SELECT COUNT(*) FROM Land")).toInt(), 1);
    EXPECT_EQ(value(QStringLiteral("SELECT COUNT(*) FROM LandPoint")).toInt(), 5);
    EXPECT_EQ(value(QStringLiteral("SELECT COUNT(DISTINCT Number) FROM LandPoint")).toInt(), 4)
        << "the closing point is numbered as the first";

    // A traverse from the table: the calculation window turns to left
    // angles and a new project opens in its card; a cancelled card writes
    // nothing, a saved one gets the traverse.
    for (const bool save : {false, true}) {
        ScriptedModalRunner modal;
        modal.expect("NewProject", [&](QDialog* d) {
            EXPECT_EQ(d->windowTitle(), QStringLiteral("Создание проекта"));
            if (!save) {
                d->findChild<QAbstractButton*>(QStringLiteral("SpeedButton2"))->click();
                return int(QDialog::Rejected);
            }
            for (const QChar c : QStringLiteral("Ход 1"))
                for (const QEvent::Type t : {QEvent::KeyPress, QEvent::KeyRelease}) {
                    QKeyEvent key(t, 0, Qt::NoModifier, QString(c));
                    QApplication::sendEvent(d->findChild<QLineEdit*>(QStringLiteral("DBEdit1")), &key);
                }
            d->findChild<QAbstractButton*>(QStringLiteral("SpeedButton1"))->click();
            return d->result();
        });
        editor->findChild<QAction*>(QStringLiteral("N55"))->trigger();
        EXPECT_EQ(modal.pending(), 0);
        ASSERT_NE(CalcGeodeticWindow::Existing(), nullptr);
        EXPECT_TRUE(CalcGeodeticWindow::Existing()->TBRight->isChecked());
        EXPECT_EQ(value(QStringLiteral("SELECT COUNT(*) FROM Geostation")).toInt(), save ? 2 : 0);
    }
    const QVariant hv = value(QStringLiteral("SELECT HV FROM Geodetic WHERE Name = 'Ход 1'"));
    EXPECT_TRUE(hv.isValid() && !hv.isNull() && !hv.toBool()) << "a stored project with HV false";
    EXPECT_EQ(value(QStringLiteral("SELECT COUNT(*) FROM Geoproject p JOIN Geodetic g ON "
                                   "g.ID_Geodetic = p.ID_Geodetic WHERE g.Name = 'Ход 1'"))
                  .toInt(),
              4);

    // The conversion over two points picked from the list: its window opens
    // with them as the station and the target of the conditional system.
    {
        DrawingLinks::ListPoint = [](const QString& hint, bool) -> std::optional<DrawingLinks::PickedPoints> {
            DrawingLinks::PickedPoints p;
            p.Point.X = hint == QLatin1String("Rotate1") ? 5000.25 : 5010.5;
            p.Point.Y = 1000.125;
            p.Point.H = hint == QLatin1String("Rotate1") ? 3 : 0;
            return p;
        };
        ScriptedModalRunner modal;
        QStringList boxes;
        modal.expect("CalcRotate", [&](QDialog* d) {
            for (const char* name : {"LX1", "LY1", "LZ1", "LX2", "LY2", "LZ2"})
                boxes << d->findChild<QLineEdit*>(QString::fromLatin1(name))->text();
            return int(QDialog::Rejected);
        });
        editor->findChild<QAction*>(QStringLiteral("N147"))->trigger();
        EXPECT_EQ(modal.pending(), 0);
        EXPECT_EQ(boxes,
                  (QStringList{QStringLiteral("5000,25"), QStringLiteral("1000,125"), QStringLiteral("3"),
                               QStringLiteral("5010,5"), QStringLiteral("1000,125"), QStringLiteral("0")}));
    }

    // A keystroke in a cell reaches the table before the edit ends.
    const QModelIndex cell = grid->model()->index(1, 0); // row 2, column 1 (L)
    grid->setCurrentIndex(cell);
    grid->edit(cell);
    auto* line = grid->findChild<QLineEdit*>();
    ASSERT_NE(line, nullptr);
    QTest::keyClicks(line, QStringLiteral("12"));
    EXPECT_EQ(editor->Host.StringGrid1[2][1], QStringLiteral("12"));
    editor->close();
}
} // namespace

TEST(GuiCalcTableWindow, ConstructionIntoPlanSqlite) {
    construction(false);
}

TEST(GuiCalcTableWindow, ConstructionIntoPlanPostgres) {
    VLM_REQUIRE_PG();
    construction(true);
}
