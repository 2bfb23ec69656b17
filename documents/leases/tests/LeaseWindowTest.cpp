// The lease register window and the contract card, offscreen, on the user's
// main roads.
#include "documents/leases/EdLease.h"
#include "documents/leases/FLease.h"
#include "documents/leases/LeasePoints.h"
#include "documents/leases/tests/LeaseTestSupport.h"
#include "platform/sql/Transaction.h"
#include "register/DetailCommands.h"
#include "register/records/LstObjUser.h"
#include "testsupport/ScriptedModalRunner.h"
#include "testsupport/ScriptedPrompt.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QFile>
#include <QFocusEvent>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QRandomGenerator>
#include <QTableView>
#include <QTemporaryFile>
#include <QToolButton>
#include <cmath>
#include <gtest/gtest.h>

namespace {
// Replaces the question dialog with a prepared answer and keeps the caption it was asked with. The
// answer is read when the question comes, so a test can change it between two questions; returning
// true stands for a confirmed dialog.
struct AskLineStub {
    QString answer, caption;
    AskLineStub() {
        ShellLinks::services().AskLine = [this](const QString& c, QString& text) {
            caption = c;
            text = answer;
            return true;
        };
    }
};
// The grid gets the focus (the window follows it).
void focus(QWidget* w) {
    // The event is sent straight to the widget, so it arrives even if the window system has not
    // made the window active.
    QFocusEvent in(QEvent::FocusIn, Qt::OtherFocusReason);
    QCoreApplication::sendEvent(w, &in);
}
// Focuses the grid first, because the window's commands act on the grid that it follows. Rows
// count from zero and add up, so {0, 2, 4} gives three separate rows.
void select(QTableView* grid, std::initializer_list<int> rows) {
    focus(grid);
    grid->selectionModel()->clearSelection();
    for (int r : rows)
        grid->selectionModel()->select(grid->model()->index(r, 0),
                                       QItemSelectionModel::Select | QItemSelectionModel::Rows);
}
// Sends the key code with Ctrl and no text; the widget has handled it by the time the call
// returns.
void ctrlKey(QWidget* w, int key) {
    QKeyEvent press(QEvent::KeyPress, key, Qt::ControlModifier);
    QCoreApplication::sendEvent(w, &press);
}
// The parcel-and-holder picker answering with the pair of the parcel.
void pickParcel(ScriptedModalRunner& runner, TDM1& dm, int parcel) {
    // Must be called before the action that opens the picker, since that action does not return
    // until the dialog is answered. The handler puts the picker's dataset on the parcel, confirms
    // with the dialog's own button and hands back the result that button set.
    runner.expect("ListObjUser", [&dm, parcel](QDialog* d) {
        EXPECT_TRUE(dm.QbObjUser->locate(QStringLiteral("ID_Object"), parcel));
        child<QAction>(d, "ToolButton2")->trigger();
        return d->result();
    });
}
} // namespace

// The register's main road: sorted by cadastral number; a digit finds by
// cadastral number or barcode, a letter searches lessees through the find
// dialog; the points grid deletes three selected points after one question
// and copies and pastes with the Cyrillic keys; the contour grid's "Изменить"
// replaces that contour's parcel and a double click on an empty contour
// grid links one; the neighbours grid deletes nothing when empty.
VLM_BOTH_BACKENDS(GuiLeases, RegisterWindowMainRoad, DbKind kind) {
    LeaseDb db(kind);
    Modules& m = db.m;
    // The contracts are made in the reverse of the expected order: number 2 goes in first, so a
    // list that opens on number 1 is not merely showing the order of insertion.
    const int first =
        db.lease("3510100000:01:001:0002", "3510115000000002", "2", u("А"), u("Коваль"), "2020-01-01");
    const int second =
        db.lease("3510100000:01:001:0001", "3510115000000001", "1", u("Б"), u("Шевчук"), "2020-01-01");
    const int parcel = db.parcel("3510100000:01:001:0002");
    // Has the same cadastral number as the parcel above but another address, so only ID_Object can
    // show that the contour's parcel was replaced.
    const int other =
        db.build.parcel({.IKN = QStringLiteral("3510100000:01:001:0002"), .Address = u("вул. Нова, 9")});
    const int third = db.parcel("3510100000:01:001:0001");
    // The picker lists pairs of a parcel and its holder, so each parcel gets one.
    for (int p : {parcel, other, third})
        db.build.holder({.ID_Object = p,
                         .ID_TypeOwner = 1,
                         .NameUser = u("Власник"),
                         .DateFirst = QDateTime(QDate(2020, 1, 1), QTime())});
    const int poly = db.contour(first, parcel);
    db.points(poly, 5);
    // Must come before the window factory is asked for. The check after it stops the test before
    // an absent factory could be called.
    DocumentWindows::install();
    ASSERT_TRUE(ShellLinks::GetWindowFactory(RegisterWindowKind::Lease));
    ASSERT_TRUE(Details::LeaseCard.connected());
    // Declared after db, so the window is destroyed first, while the modules it shows still exist.
    std::unique_ptr<QWidget> w(ShellLinks::GetWindowFactory(RegisterWindowKind::Lease)());
    auto* win = static_cast<TLease*>(w.get());
    w->show();
    TDM1& dm = db.dm();
    EXPECT_TRUE(child<QToolButton>(w.get(), "sbSortBarCode")->isChecked());
    EXPECT_EQ(db.current("Reg_Number"), QStringLiteral("1"));

    ScriptedPrompt prompt;
    AskLineStub ask;
    ask.answer = QStringLiteral("3510100000:01:001:0002");
    // The typed digit only brings up the question; the search runs on the stub's whole answer.
    // This one is the cadastral number of contract 2, so the list has to leave contract 1.
    typeInto(win->DBGridLease, QStringLiteral("3"));
    EXPECT_EQ(ask.caption, u("Найти кад.номер/штрих-код"));
    EXPECT_EQ(db.current("Reg_Number"), QStringLiteral("2"));
    // Now the barcode of contract 1, so the list must move back. Each search in this series starts
    // from the other contract, and a search that did nothing would fail.
    ask.answer = QStringLiteral("3510115000000001");
    typeInto(win->DBGridLease, QStringLiteral("3"));
    EXPECT_EQ(db.current("Reg_Number"), QStringLiteral("1"));
    // The beginning of Коваль, the lessee of contract 2, is enough to find it.
    ask.answer = u("Ко");
    typeInto(win->DBGridLease, u("К"));
    EXPECT_EQ(ask.caption, u("Найти арендатора"));
    EXPECT_EQ(db.current("Reg_Number"), QStringLiteral("2"));
    // No lessee has this name, so the message is scripted before the key is typed.
    ask.answer = u("Ющенко");
    prompt.expect(u("Арендатор Ющенко не найден в базе !"));
    typeInto(win->DBGridLease, u("Ю"));
    EXPECT_EQ(prompt.pending(), 0);

    // Points: three selected go after one question.
    ASSERT_EQ(dm.QbLease->fieldByName(QStringLiteral("ID_Lease")).AsInteger(), first);
    // The rows are not neighbours, so a deletion that took a continuous range or only the current
    // row would leave a wrong count: 5 points less 3 must give 2.
    select(win->DBGridPoint, {0, 2, 4});
    EXPECT_EQ(win->followedGrid(), win->DBGridPoint);
    prompt.expect(u("Вы уверены, что хотите удалить выбранные координаты участка ?"), MbOk);
    win->tbMainDelete->trigger();
    EXPECT_EQ(
        m.value(QStringLiteral("Select Count(*) From LeasePoint Where ID_LeasePoly = ?"), {poly}).toInt(), 2);
    // Ctrl with the Cyrillic С copies, with М pastes at the end.
    select(win->DBGridPoint, {0, 1});
    // On the Russian layout the Cyrillic С shares its key with the Latin C, and М with V, so these
    // codes are what Ctrl+C and Ctrl+V give there.
    ctrlKey(win->DBGridPoint, 0x0421);
    // Splitting gives one piece more than there are separators, so three pieces mean two line
    // breaks in the copied text.
    EXPECT_EQ(QApplication::clipboard()->text().split(QStringLiteral("\r\n")).size(), 3);
    prompt.expect(LeasePoints::PasteQuestion(), MbYes);
    ctrlKey(win->DBGridPoint, 0x041C);
    // The 2 points left by the deletion plus the 2 pasted make 4: pasting adds to the contour and
    // replaces nothing.
    EXPECT_EQ(
        m.value(QStringLiteral("Select Count(*) From LeasePoint Where ID_LeasePoly = ?"), {poly}).toInt(), 4);
    // Neighbours: none, no question.
    focus(win->DBGridVector);
    win->tbMainDelete->trigger();

    // The contour grid's edit replaces the parcel of that contour.
    ScriptedModalRunner runner;
    focus(win->DBGridObject);
    pickParcel(runner, dm, other);
    // The same edit command serves the whole window; it reaches the contour because the contour
    // grid was focused just before.
    win->tbMainEdit->trigger();
    EXPECT_EQ(
        m.value(QStringLiteral("Select ID_Object From LeasePoly Where ID_LeasePoly = ?"), {poly}).toInt(),
        other);
    // Still two contracts: the command changed the contour and made no new contract.
    EXPECT_EQ(m.value(QStringLiteral("Select Count(*) From Lease")).toInt(), 2);

    // A double click on the second contract's empty contour grid links a parcel.
    ASSERT_TRUE(dm.QbLease->locate(QStringLiteral("ID_Lease"), second));
    // The zero also shows that the contour table has followed the list to the second contract,
    // since the first one has a contour.
    ASSERT_EQ(dm.TbLeasePoly->recordCount(), 0);
    pickParcel(runner, dm, third);
    // An empty grid has no cell to click, so the signal is sent with an invalid index, and the
    // handler must not rely on a row.
    emit win->DBGridObject->doubleClicked(QModelIndex());
    EXPECT_EQ(m.value(QStringLiteral("Select ID_Object From LeasePoly Where ID_Lease = ?"), {second}).toInt(),
              third);
    // Both scripted picks were used, so the edit and the double click each opened the picker.
    EXPECT_EQ(runner.pending(), 0);
    EXPECT_EQ(prompt.pending(), 0);
}

// The card: a new contract's points and neighbours are read-only; a
// cadastral number of nine characters is refused, ten pass; the saved
// contract gets a sixteen-digit barcode of kind 15 and the list stands on it.
VLM_BOTH_BACKENDS(GuiLeases, ContractCard, DbKind kind) {
    LeaseDb db(kind);
    Modules& m = db.m;
    const int lessor = db.build.person({.Family = u("Лисенко")});
    const int leaser = db.build.person({.Family = u("Мазур")});
    db.lease("3510100000:01:001:0001", "3510115000000001", "1", u("А"), u("Б"), "2020-01-01");
    // No register window is opened in this test, so the contract list is read here, before the
    // card works on its dataset.
    db.reread();
    TDM1& dm = db.dm();
    ScriptedPrompt prompt;
    ScriptedModalRunner runner;
    // The handler runs inside the DocumentWindows::exec() call below, while the card is open. The
    // locals it captures by reference are still alive then.
    runner.expect("NewLease", [&](QDialog* d) {
        auto* card = static_cast<TNewLease*>(d);
        EXPECT_EQ(d->windowTitle(), u("Создание договора аренды земельного участка"));
        EXPECT_FALSE(card->DBGridLeasePoint->model()->flags(card->DBGridLeasePoint->model()->index(0, 1)) &
                     Qt::ItemIsEditable);
        EXPECT_EQ(card->DBGridLeaseVector->editTriggers(), QAbstractItemView::NoEditTriggers);
        Dataset& lease = *dm.QbLease;
        // The ids are written straight into the row, past the card's pickers, so ShowNames() has
        // to be called by hand to turn them into names.
        lease.fieldByName(QStringLiteral("ID_LessorPeople")).setAsInteger(lessor);
        lease.fieldByName(QStringLiteral("ID_LeaserType")).setAsInteger(1);
        lease.fieldByName(QStringLiteral("ID_LeaserPeople")).setAsInteger(leaser);
        card->ShowNames();
        EXPECT_EQ(card->EditLessor->text(), u("Лисенко"));
        // isVisibleTo() tells whether the box itself is hidden; isVisible() would also be false
        // just because the card is not on the screen.
        EXPECT_FALSE(card->EditLessorPeople->isVisibleTo(card));
        auto* kuatu = child<QLineEdit>(d, "ID_Kuatu");
        // Nine characters, one short of the limit. The refusal must leave the card open, because
        // the same card is corrected and saved below.
        retype(kuatu, QStringLiteral("351010000"));
        prompt.expect(Leases::SaveMessage());
        card->SpeedButton1->click();
        EXPECT_EQ(prompt.pending(), 0);
        // Ten characters, and a code that the contract made at the start does not have, so the
        // query by ID_Kuatu below finds only the new one.
        retype(kuatu, QStringLiteral("3510200000"));
        card->SpeedButton1->click();
        return d->result();
    });
    EXPECT_EQ(DocumentWindows::exec(QStringLiteral("NewLease"), QStringLiteral("New")), QStringLiteral("Ok"));
    EXPECT_EQ(runner.pending(), 0);
    const QString barcode =
        m.value(QStringLiteral("Select Barcode From Lease Where ID_Kuatu = '3510200000'")).toString();
    EXPECT_EQ(barcode.size(), 16);
    // The first five digits of 3510200000 are 35102, and the kind 15 follows them: 3510215. Nine
    // more digits make up the sixteen.
    EXPECT_TRUE(barcode.startsWith(QStringLiteral("3510215"))) << barcode.toStdString();
    EXPECT_EQ(db.current("ID_Kuatu"), QStringLiteral("3510200000"));
    // Exactly one event of this type: the successful save wrote it, and the refused one left none.
    EXPECT_EQ(m.value(QStringLiteral(
                          "Select Count(*) From EventEdit Where TableName = 'lease' And ID_TypeEvent = 1"))
                  .toInt(),
              1);

    // In "Edit" the points can be edited.
    runner.expect("NewLease", [&](QDialog* d) {
        auto* card = static_cast<TNewLease*>(d);
        EXPECT_EQ(d->windowTitle(), u("Изменение договора аренды земельного участка"));
        EXPECT_NE(card->DBGridLeasePoint->editTriggers(), QAbstractItemView::NoEditTriggers);
        // Leaves the card without saving; the dataset must then be back in Browse, with no edit
        // left open.
        card->SpeedButton2->click();
        return d->result();
    });
    EXPECT_EQ(DocumentWindows::exec(QStringLiteral("NewLease"), QStringLiteral("Edit")),
              QStringLiteral("Cancel"));
    EXPECT_EQ(dm.QbLease->state(), Dataset::State::Browse);
}

namespace {
// Debian's python3 (where python3-shapely installs), else the one on the path.
QString systemPython() {
    return QFile::exists(QStringLiteral("/usr/bin/python3")) ? QStringLiteral("/usr/bin/python3")
                                                             : QStringLiteral("python3");
}
} // namespace

// The recalculation button: the areas and perimeters of 200 generated
// contours of the current contract agree with python3-shapely (a perimeter
// is the sum of its sides, each stored rounded to the centimetre).
VLM_BOTH_BACKENDS(GuiLeases, RecalculationAgreesWithShapely, DbKind kind) {
    // The wait also fails when python3 cannot be started, so a machine without Python skips the
    // test just as one without shapely does. The probe comes first, before the database is made.
    QProcess probe;
    probe.start(systemPython(), {QStringLiteral("-c"), QStringLiteral("import shapely")});
    if (!probe.waitForFinished(30000) || probe.exitCode() != 0)
        GTEST_SKIP() << "python3-shapely is not installed";
    LeaseDb db(kind);
    Modules& m = db.m;
    const int lease =
        db.lease("3510100000:01:001:0001", "3510115000000001", "1", u("А"), u("Б"), "2020-01-01");
    const int parcel = db.parcel("3510100000:01:001:0001");
    // Star-shaped rings of 3 to 12 vertices about scattered centres: simple
    // polygons of every orientation and size.
    QRandomGenerator random(61);
    QString rings;
    std::vector<int> contours;
    // All the contours go in under one transaction, which is committed before the datasets are
    // read again.
    Transaction fill(m.conn());
    for (int c = 0; c < 200; ++c) {
        const int poly = db.contour(lease, parcel);
        contours.push_back(poly);
        const int n = 3 + int(random.bounded(10));
        const double cx = 5400000 + random.bounded(10000.0), cy = 1300000 + random.bounded(10000.0);
        QStringList ring;
        std::vector<RowPoint> places;
        for (int k = 0; k < n; ++k) {
            // Vertex k lies between k and k + 0.8 of the n equal parts of the circle, so the
            // angles keep growing and the sides do not cross. With n = 4, vertex 1 falls between
            // 90 and 162 degrees and vertex 2 starts at 180. The radius runs from 5 to just under
            // 305.
            const double a = 2 * M_PI * (k + random.bounded(0.8)) / n, r = 5 + random.bounded(300.0);
            const double x = cx + r * std::cos(a), y = cy + r * std::sin(a);
            places.push_back({double(k + 1), x, y, std::nullopt});
            // Seventeen significant digits carry a double through text without loss, so Python
            // computes from the very coordinates given to the builder.
            ring << QStringLiteral("%1 %2").arg(x, 0, 'g', 17).arg(y, 0, 'g', 17);
        }
        db.build.points(VertexTable::Lease(), poly, places);
        // One line holds one contour as id;x y,x y and so on; the script below splits it at the
        // same marks.
        rings += QString::number(poly) + QLatin1Char(';') + ring.join(QLatin1Char(',')) + QLatin1Char('\n');
    }
    fill.commit();
    db.reread();
    DocumentWindows::install();
    std::unique_ptr<QWidget> w(ShellLinks::GetWindowFactory(RegisterWindowKind::Lease)());
    auto* win = static_cast<TLease*>(w.get());
    w->show();
    ASSERT_TRUE(db.dm().QbLease->locate(QStringLiteral("ID_Lease"), lease));
    win->ToolButton2->trigger();

    QTemporaryFile file;
    ASSERT_TRUE(file.open());
    file.write(rings.toUtf8());
    // The file stays open here while Python reads it by name; without the flush the last lines
    // could still be in the buffer.
    file.flush();
    QProcess script;
    // Shapely repeats the first vertex at the end of the exterior, so the closing side is counted
    // too. The sides are rounded before they are added: two sides of 1.234 give 2.46, while their
    // exact sum would round to 2.47.
    script.start(systemPython(),
                 {QStringLiteral("-c"),
                  QStringLiteral(
                      "import sys\nfrom shapely.geometry import LineString, Polygon\n"
                      "for line in open(sys.argv[1]):\n"
                      "    key, ring = line.strip().split(';')\n"
                      "    p = Polygon([tuple(map(float, v.split())) for v in ring.split(',')])\n"
                      "    c = list(p.exterior.coords)\n"
                      "    sides = sum(round(LineString(c[i:i + 2]).length, 2) for i in range(len(c) - 1))\n"
                      "    print(key, repr(p.area), repr(sides))\n"),
                  file.fileName()});
    ASSERT_TRUE(script.waitForFinished(60000));
    ASSERT_EQ(script.exitCode(), 0) << script.readAllStandardError().toStdString();
    int checked = 0;
    for (const QString& line : QString::fromUtf8(script.readAllStandardOutput()).split(QLatin1Char('\n'))) {
        const QStringList words = line.split(QLatin1Char(' '), Qt::SkipEmptyParts);
        // The output ends with a line break, so the last piece is empty and has no words.
        if (words.size() != 3)
            continue;
        const QVariantList key = {words[0].toInt()};
        const double area =
            m.value(QStringLiteral("Select Area From LeasePoly Where ID_LeasePoly = ?"), key).toDouble();
        const double perimeter =
            m.value(QStringLiteral("Select Perimetr From LeasePoly Where ID_LeasePoly = ?"), key).toDouble();
        // The tolerance is far below a centimetre: it forgives floating-point noise, but one side
        // rounded differently would fail the perimeter.
        EXPECT_NEAR(area, words[1].toDouble(), 1e-6) << "contour " << words[0].toStdString();
        EXPECT_NEAR(perimeter, words[2].toDouble(), 1e-6) << "contour " << words[0].toStdString();
        ++checked;
    }
    // Without this count a script that printed nothing would pass, as the loop would compare
    // nothing.
    EXPECT_EQ(checked, 200);
}
