// The drawing editor's point grid on both back ends: the clipboard through
// the grid's keys in the offscreen window (either layout), pastes at the end
// or after the current point, the duplication of a point by its number.
#include "RecordsFixture.h"
#include "drawing/DrawingLinks.h"
#include "drawing/FDrawVlm.h"
#include "drawing/ParcelPanelUi.h"
#include "drawing/PointGridCommands.h"
#include "platform/dataset/DatasetModel.h"
#include "platform/dataset/DatasetNavigatorUi.h"

#include <QApplication>
#include <QClipboard>
#include <QFocusEvent>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QLineEdit>
#include <QTableView>
#include <QTest>

namespace {
using RecordsFixture::u;

void press(QWidget* w, int key, const QString& text = QString(),
           Qt::KeyboardModifiers m = Qt::ControlModifier) {
    QKeyEvent over(QEvent::ShortcutOverride, key, m, text);
    QApplication::sendEvent(w, &over);
    QKeyEvent e(QEvent::KeyPress, key, m, text);
    QApplication::sendEvent(w, &e);
}

QList<QVariantList> rows(RecordsDb& db, int contour) {
    QList<QVariantList> r;
    QSqlQuery q = db.m.run(
        QStringLiteral("Select SortNumber, Number, X, Y From Point Where ID_Polygon = ? Order By SortNumber"),
        {contour});
    while (q.next())
        r.append(
            {q.value(0).toDouble(), q.value(1).toDouble(), q.value(2).toDouble(), q.value(3).toDouble()});
    return r;
}
} // namespace

// Copy with Ctrl and the Cyrillic С, paste with Yes at the end; Ctrl+Delete
// without a selection asks about the current point only.
VLM_BOTH_BACKENDS(PointGridWindow, ClipboardKeysInTheWindow, DbKind kind) {
    RecordsDb db(kind);
    const int parcel = db.addParcel(QStringLiteral("1"), 0);
    const int contour = db.build.contour({.ID_Object = parcel, .Number = 1});
    db.build.points(VertexTable::Parcel(), contour,
                    {{1, 5000, 1000, 0}, {12, 5010, 1000, 1.25}, {3, 5010, 1010, 0}});
    ASSERT_TRUE(db.startOn(parcel));
    TDrawVlm w;
    QTableView* grid = w.Parcel->DBGrid4;
    ASSERT_NE(grid->model(), nullptr);
    ASSERT_EQ(grid->model()->rowCount(), 3);
    const auto select = [&](std::initializer_list<int> which) {
        grid->selectionModel()->clearSelection();
        for (int r : which)
            grid->selectionModel()->select(grid->model()->index(r, 0),
                                           QItemSelectionModel::Select | QItemSelectionModel::Rows);
    };
    ScriptedPrompt prompt;
    QApplication::clipboard()->clear();
    select({0, 1});
    press(grid, 0x0421, u("С"));
    const QString text = QApplication::clipboard()->text();
    ASSERT_TRUE(text.startsWith(QStringLiteral("\r\n00001"))) << text.toStdString();
    const int second = text.indexOf(QStringLiteral("\r\n00012"));
    EXPECT_GT(second, 0);
    EXPECT_EQ(text.count(QStringLiteral("\r\n")), 2);
    EXPECT_FALSE(text.endsWith(QLatin1Char('\n')));

    prompt.expect(u("Добавить кординаты в конец списка (Да), или после текущей координаты (Нет) ?"), MbYes);
    press(grid, Qt::Key_V);
    const QList<QVariantList> after = rows(db, contour);
    ASSERT_EQ(after.size(), 5);
    EXPECT_EQ(after[3][1].toDouble(), 1);
    EXPECT_EQ(after[4][1].toDouble(), 12);
    EXPECT_EQ(after[4][2].toDouble(), 5010);

    // Without a selection the pop-up's "Удалить" takes the key: it asks
    // about the current point, and Cancel deletes nothing.
    grid->selectionModel()->clearSelection();
    prompt.expect(u("Вы уверены, что хотите удалить координату участка: № 12; X = 5 010,000; Y = 1 000,000; "
                    "Z = 1,25 ?"),
                  MbCancel);
    press(grid, Qt::Key_Delete);
    EXPECT_EQ(rows(db, contour).size(), 5);
    EXPECT_EQ(prompt.pending(), 0);
    EXPECT_TRUE(prompt.unexpected().isEmpty());

    // The navigator and the record buttons follow the grid entered.
    QFocusEvent vectors(QEvent::FocusIn);
    QApplication::sendEvent(w.Parcel->DBGridVector, &vectors);
    EXPECT_EQ(w.Parcel->DBNavigator->dataset(), db.dm().TbVector);
    EXPECT_EQ(w.Parcel->Records.NavigatorGrid, ParcelRecords::Focus::Vectors);
    QFocusEvent points(QEvent::FocusIn);
    QApplication::sendEvent(grid, &points);
    EXPECT_EQ(w.Parcel->DBNavigator->dataset(), db.dm().TbPoint);
    w.close();
}

// Pastes with No go after the current point: two groups continue one after
// the other, and 150 points stay before the next point.
VLM_BOTH_BACKENDS(PointGridWindow, PasteAfterTheCurrentPoint, DbKind kind) {
    RecordsDb db(kind);
    const int parcel = db.addParcel(QStringLiteral("1"), 0);
    const int contour = db.build.contour({.ID_Object = parcel, .Number = 1});
    const std::vector<int> keys =
        db.build.points(VertexTable::Parcel(), contour, {{1, 0, 0, 0}, {2, 10, 0, 0}, {3, 10, 10, 0}});
    ASSERT_TRUE(db.startOn(parcel));
    PointGridCommands grid(db.rec);
    ScriptedPrompt prompt;

    ASSERT_TRUE(db.dm().TbPoint->locate(QStringLiteral("ID_Point"), keys[0]));
    QApplication::clipboard()->setText(QStringLiteral("7 1 1\r\n8 2 2\r\n\r\n9 3 3\r\n10 4 4"));
    prompt.expect(QString(), MbNo);
    grid.nTablePasteClick();
    QList<QVariantList> r = rows(db, contour);
    ASSERT_EQ(r.size(), 7);
    for (int i = 0; i < 4; ++i) {
        EXPECT_NEAR(r[1 + i][0].toDouble(), 1.01 + 0.01 * i, 1e-9) << i;
        EXPECT_EQ(r[1 + i][1].toDouble(), 7 + i);
    }
    EXPECT_EQ(r[5][1].toDouble(), 2) << "the next point stays next";

    QString many;
    for (int i = 0; i < 150; ++i)
        many += QStringLiteral("%1 %2 %3\r\n").arg(100 + i).arg(i).arg(i);
    ASSERT_TRUE(db.dm().TbPoint->locate(QStringLiteral("ID_Point"), keys[1]));
    QApplication::clipboard()->setText(many);
    prompt.expect(QString(), MbNo);
    grid.nTablePasteClick();
    r = rows(db, contour);
    ASSERT_EQ(r.size(), 157);
    EXPECT_EQ(r[5][1].toDouble(), 2);
    EXPECT_EQ(r[6][1].toDouble(), 100);
    EXPECT_EQ(r[155][1].toDouble(), 249);
    EXPECT_EQ(r[156][1].toDouble(), 3) << "150 points stay before the next one";
    EXPECT_LT(r[155][0].toDouble(), r[156][0].toDouble());
}

// The double click fills only an empty point (X + Y + Z = 0) in a contour of
// three points or more, from the first point of its number; the other rows
// stay as they were.
VLM_BOTH_BACKENDS(PointGridWindow, DuplicateByNumber, DbKind kind) {
    RecordsDb db(kind);
    const int parcel = db.addParcel(QStringLiteral("1"), 0);
    const int contour = db.build.contour({.ID_Object = parcel, .Number = 1});
    const std::vector<int> keys =
        db.build.points(VertexTable::Parcel(), contour, {{1, 5, 6, 7}, {1, 0, 0, 0}, {2, 3, 4, 0}});
    ASSERT_TRUE(db.startOn(parcel));
    PointGridCommands grid(db.rec);

    ASSERT_TRUE(db.dm().TbPoint->locate(QStringLiteral("ID_Point"), keys[2]));
    grid.DBGrid4DblClick();
    EXPECT_EQ(rows(db, contour)[2], (QVariantList{3.0, 2.0, 3.0, 4.0})) << "non-zero coordinates: nothing";

    ASSERT_TRUE(db.dm().TbPoint->locate(QStringLiteral("ID_Point"), keys[1]));
    grid.DBGrid4DblClick();
    const QList<QVariantList> r = rows(db, contour);
    EXPECT_EQ(r[1], (QVariantList{2.0, 1.0, 5.0, 6.0})) << "the empty point in the middle is filled";
    EXPECT_EQ(r[2], (QVariantList{3.0, 2.0, 3.0, 4.0})) << "the last point stays as it was";
}

// The current point to the import window: its point line, with its first
// adjacency's description as code, or an empty code without one.
VLM_BOTH_BACKENDS(PointGridWindow, CurrentPointToTheImportWindow, DbKind kind) {
    RecordsDb db(kind);
    const int parcel = db.addParcel(QStringLiteral("1"), 0);
    const int contour = db.build.contour({.ID_Object = parcel, .Number = 1});
    const std::vector<int> keys = db.build.points(VertexTable::Parcel(), contour, {{7, 5000, 1000, 1.5}});
    ASSERT_TRUE(db.startOn(parcel));
    PointGridCommands grid(db.rec);
    QStringList lines;
    grid.AddPointToImport();
    EXPECT_TRUE(lines.isEmpty()) << "nothing without the import window";
    DrawingLinks::AddImportLine = [&](const QString& line) { lines << line; };
    ASSERT_TRUE(db.dm().TbPoint->locate(QStringLiteral("ID_Point"), keys[0]));
    grid.AddPointToImport();
    DrawingLinks::AddImportLine = nullptr;
    ASSERT_EQ(lines.size(), 1);
    EXPECT_TRUE(lines[0].startsWith(QStringLiteral("00007"))) << lines[0].toStdString();
    EXPECT_TRUE(lines[0].endsWith(QStringLiteral("1,500   "))) << lines[0].toStdString();
}

// The grid shows the marks as stored: Ctrl+B marks the current point and
// moves on, a key with text on the mark cell (Shift+B) opens no editor over
// the marks, and after each press every row shows its stored mark.
VLM_BOTH_BACKENDS(PointGridWindow, GridShowsTheStoredMarks, DbKind kind) {
    RecordsDb db(kind);
    const int parcel = db.addParcel(QStringLiteral("1"), 0);
    const int contour = db.build.contour({.ID_Object = parcel, .Number = 1});
    db.build.points(VertexTable::Parcel(), contour,
                    {{1, 5000, 1000, 0}, {2, 5010, 1000, 0}, {3, 5010, 1010, 0}, {4, 5000, 1010, 0}});
    ASSERT_TRUE(db.startOn(parcel));
    TDrawVlm w;
    w.show();
    QApplication::setActiveWindow(&w);
    QTableView* grid = w.Parcel->DBGrid4;
    grid->setFocus();
    QApplication::processEvents();
    ASSERT_EQ(QApplication::focusWidget(), grid);
    ScriptedPrompt prompt;
    const auto stored = [&] {
        QStringList r;
        QSqlQuery q = db.m.run(
            QStringLiteral("Select Mark From Point Where ID_Polygon = ? Order By SortNumber"), {contour});
        while (q.next())
            r << q.value(0).toString().trimmed();
        return r;
    };
    // What the grid shows of each row's mark: the model's text, or the text
    // of a cell editor open over it.
    const auto shown = [&] {
        QStringList r;
        for (int row = 0; row < grid->model()->rowCount(); ++row) {
            const QRect cell = grid->visualRect(grid->model()->index(row, 0));
            QString text = grid->model()->index(row, 0).data().toString();
            for (QLineEdit* e : grid->viewport()->findChildren<QLineEdit*>())
                if (e->isVisible() && e->geometry().intersects(cell))
                    text = e->text();
            r << text;
        }
        return r;
    };
    const struct {
        Qt::KeyboardModifiers modifiers;
        QStringList marks;
    } presses[] = {
        {Qt::ControlModifier, {u("э"), "", "", ""}},
        {Qt::ShiftModifier, {u("э"), "", "", ""}},
        {Qt::ControlModifier, {u("э"), u("э"), "", ""}},
        {Qt::ShiftModifier, {u("э"), u("э"), "", ""}},
    };
    for (const auto& p : presses) {
        SCOPED_TRACE(p.marks.join(u',').toStdString());
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_B, p.modifiers);
        QApplication::processEvents();
        EXPECT_EQ(stored(), p.marks);
        EXPECT_EQ(shown(), p.marks);
    }
    EXPECT_EQ(prompt.pending(), 0);
    EXPECT_TRUE(prompt.unexpected().isEmpty());
    w.close();
}
