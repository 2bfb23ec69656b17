// Lease contracts without windows: sorts and quick find, the deletions of
// each grid, the card's checks and choices, and the clipboard of points.
#include "data/tests/ModulesFixture.h"
#include "data/tests/WorkingRows.h"
#include "directories/FDirectory.h"
#include "documents/DocumentWindowsUi.h"
#include "documents/leases/LeaseLogic.h"
#include "documents/leases/LeasePoints.h"
#include "documents/leases/tests/LeaseTestSupport.h"
#include "documents/tests/DocumentsTestSupport.h"
#include "platform/dataset/Dataset.h"
#include "platform/dataset/DatasetField.h"
#include "testsupport/ScriptedPrompt.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

// Every sort button re-reads the contracts in its order and stays on the
// contract; a digit's answer finds by cadastral number (with ":") or by
// barcode, and a miss names what was sought.
VLM_BOTH_BACKENDS(Leases, SortsAndNumberFind, DbKind kind) {
    LeaseDb db(kind);
    db.lease("3510100000:01:001:0002", "3510115000000007", "2", u("Бондар"), u("Ярошенко"), "2020-03-01");
    db.lease("3510100000:01:001:0001", "3510115000000003", "3", u("Ащенко"), u("Винник"), "2021-03-01");
    db.lease("3200100000:05:000:0001", "320011500000001", "1", u("Гнатюк"), u("Андрієнко"), "2019-03-01");
    db.reread();
    Dataset& leases = *db.dm().QbLease;
    const char* firsts[] = {"3510100000:01:001:0002", "3200100000:05:000:0001", "3200100000:05:000:0001",
                            "3200100000:05:000:0001", "3200100000:05:000:0001", "3510100000:01:001:0001"};
    int i = 0;
    for (const Documents::SortOrder& s : Leases::Sorts()) {
        ASSERT_TRUE(leases.locate(QStringLiteral("Reg_Number"), QStringLiteral("3")));
        Leases::SortBy(s.button);
        EXPECT_EQ(Documents::OrderLine(leases), s.orderLine);
        EXPECT_EQ(db.current("Reg_Number"), QStringLiteral("3")) << s.button.toStdString();
        leases.first();
        EXPECT_EQ(db.current("ID_Kuatu"), QString::fromLatin1(firsts[i++])) << s.button.toStdString();
    }
    const struct {
        const char* answer;
        const char* found; // the Reg_Number found, null: the message
        const char* message;
    } cases[] = {
        {"3510100000:01:001:0001", "3", nullptr},
        {"3200100000:", "1", nullptr},
        {"3510115000000007", "2", nullptr},
        {"0320011500000001", "1", nullptr},
        {"35101150", "2", nullptr},
        {"3510100000:02", nullptr, "Кадастровый номер 3510100000:02 не найден в базе !"},
        {"99", nullptr, "Штрих-код 99 не найден в базе !"},
    };
    Leases::SortBy(QStringLiteral("sbSortCode"));
    for (const auto& c : cases) {
        leases.first();
        const QString message = Leases::FindNumber(leases, QString::fromLatin1(c.answer));
        if (c.found) {
            EXPECT_TRUE(message.isEmpty()) << c.answer;
            EXPECT_EQ(db.current("Reg_Number"), QString::fromLatin1(c.found)) << c.answer;
        } else {
            EXPECT_EQ(message, u(c.message));
            EXPECT_EQ(db.current("Reg_Number"), QStringLiteral("2")) << c.answer;
        }
    }
    EXPECT_EQ(Leases::QuickFindCaption(QLatin1Char('3')), u("Найти кад.номер/штрих-код"));
    EXPECT_EQ(Leases::QuickFindCaption(QChar(0x0411)), u("Найти арендатора"));
}

// A contract goes with its contours, points and neighbours and is logged; a
// contour goes with its points; the points grid deletes the current point
// or every selected one after one question; an empty contracts grid asks,
// then the refusal comes and nothing goes; an empty neighbours grid asks
// nothing.
VLM_BOTH_BACKENDS(Leases, DeletingByGrid, DbKind kind) {
    LeaseDb db(kind);
    Modules& m = db.m;
    const int keep =
        db.lease("3510100000:01:001:0001", "3510115000000001", "1", u("А"), u("Б"), "2020-01-01");
    const int lease =
        db.lease("3510100000:01:001:0002", "3510115000000002", "2", u("В"), u("Г"), "2020-01-01");
    const int poly = db.contour(lease, db.parcel("3510100000:01:001:0002"));
    const std::vector<int> points = db.points(poly, 5);
    db.neighbour(points[0], "А");
    db.neighbour(points[1], "Б");
    const int other = db.contour(keep, db.parcel("3510100000:01:001:0001"));
    db.points(other, 4);
    db.reread();
    TDM1& dm = db.dm();
    ASSERT_TRUE(dm.QbLease->locate(QStringLiteral("ID_Lease"), lease));
    ASSERT_TRUE(dm.TbLeasePoint->locate(QStringLiteral("ID_LeasePoint"), points[4]));

    ScriptedPrompt prompt;
    // The current point only, named by its shown values.
    prompt.expect(u("Вы уверены, что хотите удалить координату № 5; X = "), MbOk);
    EXPECT_TRUE(Leases::DeletePoints({}));
    // Three selected: one question, all three with their neighbours.
    prompt.expect(u("Вы уверены, что хотите удалить выбранные координаты участка ?"), MbOk);
    EXPECT_TRUE(Leases::DeletePoints({points[0], points[1], points[2]}));
    EXPECT_EQ(
        m.value(QStringLiteral("Select Count(*) From LeasePoint Where ID_LeasePoly = ?"), {poly}).toInt(), 1);
    EXPECT_EQ(m.value(QStringLiteral("Select Count(*) From LeaseVector")).toInt(), 0);
    EXPECT_EQ(dm.TbLeasePoint->recordCount(), 1);
    // Cancel deletes nothing.
    prompt.expect(u("Вы уверены, что хотите удалить выбранные координаты участка ?"), MbCancel);
    EXPECT_FALSE(Leases::DeletePoints({points[3]}));
    // No neighbours: no question.
    EXPECT_FALSE(Leases::DeleteNeighbour());

    // The contract with all it holds, logged.
    prompt.expect(Leases::DeleteContractQuestion(), MbOk);
    EXPECT_TRUE(Leases::DeleteContract());
    EXPECT_EQ(m.value(QStringLiteral("Select Count(*) From LeasePoly Where ID_Lease = ?"), {lease}).toInt(),
              0);
    EXPECT_EQ(
        m.value(QStringLiteral("Select Count(*) From LeasePoint Where ID_LeasePoly = ?"), {poly}).toInt(), 0);
    EXPECT_EQ(m.value(QStringLiteral("Select Count(*) From EventEdit Where TableName = 'lease' And "
                                     "ID_TypeEvent = 3 And ID_Code = ?"),
                      {lease})
                  .toInt(),
              1);
    EXPECT_EQ(m.value(QStringLiteral("Select Count(*) From LeasePoint")).toInt(), 4);

    // The contour with its points.
    ASSERT_TRUE(dm.QbLease->locate(QStringLiteral("ID_Lease"), keep));
    prompt.expect(u("Вы уверены, что хотите удалить связь с земельным участком вул. Садова, 1 ?"), MbOk);
    EXPECT_TRUE(Leases::DeleteContour());
    EXPECT_EQ(m.value(QStringLiteral("Select Count(*) From LeasePoint")).toInt(), 0);

    // An empty list asks, then refuses.
    m.run(QStringLiteral("Delete From Lease"));
    db.reread();
    prompt.expect(Leases::DeleteContractQuestion(), MbOk);
    EXPECT_THROW(Leases::DeleteContract(), VlmError);
    EXPECT_EQ(prompt.pending(), 0);
}

// The card's checks: each party named by its kind, and a cadastral number
// of more than nine characters.
VLM_BOTH_BACKENDS(Leases, CardChecks, DbKind kind) {
    LeaseDb db(kind);
    Dataset& lease = *db.dm().QbLease;
    db.reread();
    const struct {
        int lessorType;
        QVariant lessorFirm, lessorPeople;
        int leaserType;
        QVariant leaserFirm, leaserPeople;
        const char* kuatu;
        bool passes;
    } cases[] = {
        {1, {}, 5, 1, {}, 7, "3510100000", true},
        {1, {}, 5, 1, {}, 7, "351010000", false},
        {1, {}, 5, 1, {}, 7, "  35101000  ", false},
        {3, {}, 5, 1, {}, 7, "3510100000", false}, // an entity without its firm, though represented
        {3, 4, 5, 1, {}, 7, "3510100000", true},
        {1, {}, 0, 1, {}, 7, "3510100000", false},
        {1, {}, 5, 4, {}, 7, "3510100000", false},
        {1, {}, 5, 4, 2, {}, "3510100000", true},
    };
    for (const auto& c : cases) {
        lease.append();
        const auto put = [&](const char* f, const QVariant& v) {
            lease.fieldByName(QString::fromLatin1(f)).setValue(v);
        };
        put("ID_LessorType", c.lessorType);
        put("ID_LessorFirm", c.lessorFirm);
        put("ID_LessorPeople", c.lessorPeople);
        put("ID_LeaserType", c.leaserType);
        put("ID_LeaserFirm", c.leaserFirm);
        put("ID_LeaserPeople", c.leaserPeople);
        put("ID_Kuatu", QString::fromLatin1(c.kuatu));
        EXPECT_EQ(Leases::CanSave(lease), c.passes) << c.lessorType << ' ' << c.leaserType << ' ' << c.kuatu;
        lease.cancel();
    }
}

// A firm chosen as a party brings its current employee and its current
// account; a decision fills an empty start date and keeps a filled one; the
// names shown follow the codes.
VLM_BOTH_BACKENDS(Leases, PartiesAndDecision, DbKind kind) {
    LeaseDb db(kind);
    RegisterBuilder& b = db.build;
    const int firm = b.firm({.Name_Who = u("ТОВ Колос")});
    const int boss = b.person({.Family = u("Мельник")});
    b.employee(firm, boss);
    const int bank = 7;
    b.insert(QStringLiteral("Bank"), {QStringLiteral("ID_Bank"), QStringLiteral("Name")}, {bank, u("Банк")});
    for (const char* account : {"111", "222", "333"})
        b.insert(QStringLiteral("BankScore"),
                 {QStringLiteral("ID_Firm"), QStringLiteral("ID_Bank"), QStringLiteral("CountNumber")},
                 {firm, bank, QString::fromLatin1(account)});
    const int decision = b.decision({.Name = u("Рішення"),
                                     .Dec_Date = QDateTime(QDate(2020, 5, 6), QTime()),
                                     .Dec_Num = QStringLiteral("12")});
    TDM1& dm = db.dm();
    for (Dataset* ds : {dm.QbFirm, dm.QbDecision}) {
        ds->close();
        ds->open();
    }
    db.reread();
    ASSERT_TRUE(dm.QbFirm->locate(QStringLiteral("ID_Firm"), firm));
    ASSERT_TRUE(dm.TbBankScore->locate(QStringLiteral("CountNumber"), QStringLiteral("222")));
    const int current = dm.TbBankScore->fieldByName(QStringLiteral("ID_BankScore")).AsInteger();

    Dataset& lease = *dm.QbLease;
    lease.append();
    lease.fieldByName(QStringLiteral("ID_LeaserType")).setAsInteger(4);
    Leases::TakeFirm(lease, Leases::Party::Leaser);
    EXPECT_EQ(lease.fieldByName(QStringLiteral("ID_LeaserFirm")).AsInteger(), firm);
    EXPECT_EQ(lease.fieldByName(QStringLiteral("ID_LeaserBank")).AsInteger(), current);
    EXPECT_EQ(lease.fieldByName(QStringLiteral("ID_LeaserPeople")).AsInteger(), boss);
    EXPECT_EQ(lease.fieldByName(QStringLiteral("LeaserName")).AsString(), u("ТОВ Колос"));
    ASSERT_TRUE(dm.QbDecision->locate(QStringLiteral("ID_Decision"), decision));
    Leases::TakeDecision(lease);
    EXPECT_EQ(lease.fieldByName(QStringLiteral("DateFirst")).AsDateTime().date(), QDate(2020, 5, 6));
    lease.fieldByName(QStringLiteral("DateFirst")).setAsDateTime(QDateTime(QDate(2021, 1, 2), QTime()));
    Leases::TakeDecision(lease);
    EXPECT_EQ(lease.fieldByName(QStringLiteral("DateFirst")).AsDateTime().date(), QDate(2021, 1, 2));

    const Leases::Names n = Leases::ShowNames(lease);
    EXPECT_EQ(n.leaser.name, u("ТОВ Колос"));
    EXPECT_EQ(n.leaser.represent, u("Мельник"));
    EXPECT_EQ(n.leaser.account, QStringLiteral("222"));
    EXPECT_EQ(n.decision, u("Рішення № 12 від 06.05.2020"));
    EXPECT_TRUE(n.lessor.name.isEmpty());
    lease.cancel();
}

// ---- Points on the clipboard ----

// A line reads its number, both coordinates whatever their separator, the
// height and the name; an indented line reads the same; blank lines part
// objects.
TEST(LeasePoints, ReadsLinesIntoObjects) {
    const auto objects = LeasePoints::Read(QStringLiteral("7 1234,56 789.01 0\r\n   7\t1234,56 789.01 0  \r\n"
                                                          "\r\n\r\n8 1 2 3,5 A12\n9 4 5"));
    ASSERT_EQ(objects.size(), 2u);
    ASSERT_EQ(objects[0].size(), 2u);
    for (const LeasePoints::Point& p : objects[0]) {
        EXPECT_EQ(p.Number, 7);
        EXPECT_DOUBLE_EQ(p.X, 1234.56);
        EXPECT_DOUBLE_EQ(p.Y, 789.01);
        EXPECT_EQ(p.Z, 0);
        EXPECT_TRUE(p.Name.isEmpty());
    }
    ASSERT_EQ(objects[1].size(), 2u);
    EXPECT_DOUBLE_EQ(objects[1][0].Z, 3.5);
    EXPECT_EQ(objects[1][0].Name, QStringLiteral("A12"));
    EXPECT_EQ(objects[1][1].Number, 9);
    EXPECT_TRUE(LeasePoints::Read(QStringLiteral("\r\n  \r\n")).empty());
    EXPECT_THROW(LeasePoints::Read(QStringLiteral("1 2 3\n4 inf 5")), VlmError);
}

// Three selected points copy to an empty first line and three point lines;
// pasted at the end of an empty contour they make three points in one
// object; cut puts the lines on the clipboard before the points go.
VLM_BOTH_BACKENDS(LeasePoints, CopyPasteAndCut, DbKind kind) {
    LeaseDb db(kind);
    Modules& m = db.m;
    const int lease =
        db.lease("3510100000:01:001:0001", "3510115000000001", "1", u("А"), u("Б"), "2020-01-01");
    const int poly = db.contour(lease, db.parcel("3510100000:01:001:0001"));
    const std::vector<int> keys = db.points(poly, 4);
    const int empty = db.contour(lease, db.parcel("3510100000:01:001:0002"));
    db.reread();
    TDM1& dm = db.dm();
    ASSERT_TRUE(dm.TbLeasePoly->locate(QStringLiteral("ID_LeasePoly"), poly));
    const QString text = LeasePoints::CopyText(*dm.TbLeasePoint, {keys[2], keys[0], keys[1]});
    const QStringList lines = text.split(QStringLiteral("\r\n"));
    ASSERT_EQ(lines.size(), 4);
    EXPECT_TRUE(lines[0].isEmpty());
    EXPECT_EQ(lines[1], QStringLiteral("00003") + QStringLiteral("%1%2%3   ")
                                                      .arg(QStringLiteral("1020,000"), 15)
                                                      .arg(QStringLiteral("2030,000"), 15)
                                                      .arg(QStringLiteral("0,000"), 11));
    EXPECT_TRUE(lines[2].startsWith(QStringLiteral("00001")));

    ASSERT_TRUE(dm.TbLeasePoly->locate(QStringLiteral("ID_LeasePoly"), empty));
    ScriptedPrompt prompt;
    prompt.expect(LeasePoints::PasteQuestion(), MbYes);
    EXPECT_EQ(LeasePoints::Paste(*dm.TbLeasePoint, text), 3);
    const auto rows = [&](int owner) {
        QStringList r;
        QSqlQuery q =
            m.run(QStringLiteral("Select SortNumber, Number, X, Y From LeasePoint Where ID_LeasePoly = ? "
                                 "Order By SortNumber"),
                  {owner});
        while (q.next())
            r << QStringLiteral("%1 %2 %3 %4")
                     .arg(q.value(0).toDouble())
                     .arg(q.value(1).toDouble())
                     .arg(q.value(2).toDouble())
                     .arg(q.value(3).toDouble());
        return r;
    };
    // One object: its last point takes its first point's position as number.
    EXPECT_EQ(rows(empty), QStringList({QStringLiteral("1 3 1020 2030"), QStringLiteral("2 1 1000 2000"),
                                        QStringLiteral("3 1 1010 2015")}));
    // Nothing to paste asks nothing.
    EXPECT_EQ(LeasePoints::Paste(*dm.TbLeasePoint, QStringLiteral("\r\n \r\n")), 0);
    // Cancel pastes nothing.
    prompt.expect(LeasePoints::PasteQuestion(), MbCancel);
    EXPECT_EQ(LeasePoints::Paste(*dm.TbLeasePoint, text), 0);
    EXPECT_EQ(rows(empty).size(), 3);

    ASSERT_TRUE(dm.TbLeasePoly->locate(QStringLiteral("ID_LeasePoly"), poly));
    db.neighbour(keys[1], "А");
    QString clipboard;
    LeasePoints::Cut(*dm.TbLeasePoint, {keys[1], keys[3]}, [&](const QString& t) {
        clipboard = t;
        // The points are still there while the lines go to the clipboard.
        EXPECT_EQ(
            m.value(QStringLiteral("Select Count(*) From LeasePoint Where ID_LeasePoly = ?"), {poly}).toInt(),
            4);
    });
    EXPECT_EQ(clipboard.split(QStringLiteral("\r\n")).size(), 3);
    EXPECT_TRUE(clipboard.split(QStringLiteral("\r\n"))[1].startsWith(QStringLiteral("00002")));
    EXPECT_EQ(
        m.value(QStringLiteral("Select Count(*) From LeasePoint Where ID_LeasePoly = ?"), {poly}).toInt(), 2);
    EXPECT_EQ(m.value(QStringLiteral("Select Count(*) From LeaseVector")).toInt(), 0);
    EXPECT_EQ(dm.TbLeasePoint->recordCount(), 2);
    EXPECT_EQ(prompt.pending(), 0);
}

// Two blocks make two objects at the end, each last point numbered by its
// object's first position; after the point at 4, three points take 4.01 to
// 4.03 and 150 points stay between 4 and 5.
VLM_BOTH_BACKENDS(LeasePoints, PastePositions, DbKind kind) {
    LeaseDb db(kind);
    Modules& m = db.m;
    const int lease =
        db.lease("3510100000:01:001:0001", "3510115000000001", "1", u("А"), u("Б"), "2020-01-01");
    const int poly = db.contour(lease, db.parcel("3510100000:01:001:0001"));
    const std::vector<int> keys = db.points(poly, 5);
    db.reread();
    TDM1& dm = db.dm();
    ASSERT_TRUE(dm.TbLeasePoly->locate(QStringLiteral("ID_LeasePoly"), poly));
    const auto sorts = [&](const QString& where) {
        QList<double> r;
        QSqlQuery q = m.run(QStringLiteral("Select SortNumber From LeasePoint Where ID_LeasePoly = ? And ") +
                                where + QStringLiteral(" Order By SortNumber"),
                            {poly});
        while (q.next())
            r << q.value(0).toDouble();
        return r;
    };
    ScriptedPrompt prompt;

    prompt.expect(LeasePoints::PasteQuestion(), MbYes);
    EXPECT_EQ(
        LeasePoints::Paste(*dm.TbLeasePoint, QStringLiteral("11 1 1\r\n12 2 2\r\n\r\n21 3 3\r\n22 4 4\r\n"
                                                            "23 5 5")),
        5);
    QSqlQuery q = m.run(QStringLiteral("Select SortNumber, Number From LeasePoint Where ID_LeasePoly = ? And "
                                       "SortNumber > 5 Order By SortNumber"),
                        {poly});
    QStringList got;
    while (q.next())
        got << QStringLiteral("%1:%2").arg(q.value(0).toDouble()).arg(q.value(1).toDouble());
    EXPECT_EQ(got, QStringList({"6:11", "7:6", "8:21", "9:22", "10:8"}));

    ASSERT_TRUE(dm.TbLeasePoint->locate(QStringLiteral("ID_LeasePoint"), keys[3]));
    prompt.expect(LeasePoints::PasteQuestion(), MbNo);
    EXPECT_EQ(LeasePoints::Paste(*dm.TbLeasePoint, QStringLiteral("1 1 1\r\n2 2 2\r\n3 3 3")), 3);
    EXPECT_EQ(sorts(QStringLiteral("SortNumber > 4 And SortNumber < 5")), QList<double>({4.01, 4.02, 4.03}));

    QString many;
    for (int i = 0; i < 150; ++i)
        many += QStringLiteral("%1 %2 %3\r\n").arg(i + 100).arg(i).arg(i);
    ASSERT_TRUE(dm.TbLeasePoint->locate(QStringLiteral("ID_LeasePoint"), keys[3]));
    prompt.expect(LeasePoints::PasteQuestion(), MbNo);
    EXPECT_EQ(LeasePoints::Paste(*dm.TbLeasePoint, many), 150);
    const QList<double> between = sorts(QStringLiteral("SortNumber > 4 And SortNumber < 5"));
    EXPECT_EQ(between.size(), 153);
    EXPECT_EQ(sorts(QStringLiteral("SortNumber >= 5 And SortNumber < 6")), QList<double>({5}));
    EXPECT_EQ(prompt.pending(), 0);
}

// A point the server refuses stops the paste with its error; the points
// posted before it stay and nothing is left half-entered.
VLM_BOTH_BACKENDS(LeasePoints, RefusedPointKeepsThoseBefore, DbKind kind) {
    LeaseDb db(kind);
    Modules& m = db.m;
    const int lease =
        db.lease("3510100000:01:001:0001", "3510115000000001", "1", u("А"), u("Б"), "2020-01-01");
    const int poly = db.contour(lease, db.parcel("3510100000:01:001:0001"));
    db.reread();
    TDM1& dm = db.dm();
    ASSERT_TRUE(dm.TbLeasePoly->locate(QStringLiteral("ID_LeasePoly"), poly));
    WorkingRows::failOn(m, QStringLiteral("LeasePoint"), QStringLiteral("INSERT"),
                        QStringLiteral("NEW.Number = 3"));
    ScriptedPrompt prompt;
    prompt.expect(LeasePoints::PasteQuestion(), MbYes);
    try {
        LeasePoints::Paste(*dm.TbLeasePoint, QStringLiteral("1 1 1\r\n2 2 2\r\n3 3 3\r\n4 4 4"));
        ADD_FAILURE() << "the refusal reaches the caller";
    } catch (const VlmError& e) {
        EXPECT_TRUE(e.message().contains(QStringLiteral("injected failure"))) << e.message().toStdString();
    }
    EXPECT_EQ(
        m.value(QStringLiteral("Select Count(*) From LeasePoint Where ID_LeasePoly = ?"), {poly}).toInt(), 2);
    EXPECT_EQ(dm.TbLeasePoint->state(), Dataset::State::Browse);
    EXPECT_EQ(dm.TbLeasePoint->recordCount(), 2);
}

// A paste leaves the rows, the list and its current point exactly as
// entering the same points one by one in the grid does (each post read back
// at once), at the end or after a point, in a contour made for the first one.
VLM_BOTH_BACKENDS(LeasePoints, PasteEqualsPointByPointEntry, DbKind kind) {
    LeaseDb db(kind);
    Modules& m = db.m;
    TDM1& dm = db.dm();
    struct Case {
        const char* name;
        MsgButton answer;
        const char* text;
        int heldPoints;                             // points the contour holds before; -1: no contour
        int after;                                  // with No: the index of the point pasted after
        std::vector<std::vector<double>> positions; // with No: per object
    };
    const Case cases[] = {
        {"at the end, two objects", MbYes, "11 1 1\r\n12 2 2 0 A\r\n\r\n21 3,5 3.25 7\r\n22 4 4", 3, 0, {}},
        {"after the second point", MbNo, "1 5 5\r\n2 6 6\r\n3 7 7", 3, 1, {{2.01, 2.02, 2.03}}},
        {"after the second point, two objects",
         MbNo,
         "1 5 5\r\n\r\n2 6 6\r\n3 7 7",
         3,
         1,
         {{2.01}, {2.02, 2.03}}},
        {"a contour made for the first point", MbYes, "5 10 10\r\n6 20 20\r\n7 30 10", -1, 0, {}},
    };
    int serial = 0;
    // A contract with its contour and points, current in the lists; the contour's key.
    const auto prepare = [&](const Case& c) {
        ++serial;
        const QByteArray ikn =
            QStringLiteral("3510100000:01:002:%1").arg(serial, 4, 10, QLatin1Char('0')).toLatin1();
        const QByteArray barcode =
            QStringLiteral("35101150000%1").arg(serial, 5, 10, QLatin1Char('0')).toLatin1();
        const int parcel =
            db.build.parcel({.IKN = QString::fromLatin1(ikn), .Address = u("вул. Садова, 1"), .ID_State = 0});
        const int lease = db.lease(ikn.constData(), barcode.constData(), "1", u("А"), u("Б"), "2020-01-01");
        int poly = 0;
        std::vector<int> keys;
        if (c.heldPoints >= 0) {
            poly = db.contour(lease, parcel);
            keys = db.points(poly, c.heldPoints);
        }
        db.reread();
        dm.QbObject->refresh();
        EXPECT_TRUE(dm.QbObject->locate(QStringLiteral("ID_Object"), parcel));
        EXPECT_TRUE(dm.QbLease->locate(QStringLiteral("ID_Lease"), lease));
        if (poly) {
            EXPECT_TRUE(dm.TbLeasePoly->locate(QStringLiteral("ID_LeasePoly"), poly));
        }
        if (c.answer == MbNo) {
            EXPECT_TRUE(dm.TbLeasePoint->locate(QStringLiteral("ID_LeasePoint"), keys[size_t(c.after)]));
        }
        return lease;
    };
    // The contract's points as stored, and as the list shows them with its current one.
    const auto stored = [&](int lease) {
        QStringList r;
        QSqlQuery q = m.run(QStringLiteral("Select P.SortNumber, P.Number, P.X, P.Y, P.Z, P.Name "
                                           "From LeasePoint P, LeasePoly K Where K.ID_Lease = ? And "
                                           "P.ID_LeasePoly = K.ID_LeasePoly Order By P.SortNumber"),
                            {lease});
        while (q.next())
            r << QStringLiteral("%1 %2 %3 %4 %5 [%6]")
                     .arg(q.value(0).toDouble())
                     .arg(q.value(1).toDouble())
                     .arg(q.value(2).toDouble())
                     .arg(q.value(3).toDouble())
                     .arg(q.value(4).toDouble())
                     .arg(q.value(5).toString());
        return r;
    };
    const auto shown = [&] {
        Dataset& p = *dm.TbLeasePoint;
        const auto at = [&] {
            return QStringLiteral("%1:%2")
                .arg(p.fieldByName(QStringLiteral("SortNumber")).AsFloat())
                .arg(p.fieldByName(QStringLiteral("Number")).AsFloat());
        };
        QStringList r{QStringLiteral("current ") + at()};
        p.first();
        while (!p.eof()) {
            r << at();
            p.next();
        }
        return r;
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const int pasted = prepare(c);
        ScriptedPrompt prompt;
        prompt.expect(LeasePoints::PasteQuestion(), c.answer);
        const std::vector<LeasePoints::Object> objects = LeasePoints::Read(QString::fromUtf8(c.text));
        int count = 0;
        for (const auto& o : objects)
            count += int(o.size());
        EXPECT_EQ(LeasePoints::Paste(*dm.TbLeasePoint, QString::fromUtf8(c.text)), count);
        EXPECT_EQ(prompt.pending(), 0);
        const QStringList pastedShown = shown();

        // The same points entered one by one.
        const int entered = prepare(c);
        Dataset& p = *dm.TbLeasePoint;
        for (size_t o = 0; o < objects.size(); ++o) {
            if (c.answer == MbYes && !p.isEmpty())
                p.last();
            double first = -1;
            for (size_t k = 0; k < objects[o].size(); ++k) {
                const LeasePoints::Point& pt = objects[o][k];
                p.append();
                if (c.answer == MbNo)
                    p.fieldByName(QStringLiteral("SortNumber")).setValue(c.positions[o][k]);
                p.fieldByName(QStringLiteral("Number")).setValue(pt.Number);
                p.fieldByName(QStringLiteral("X")).setValue(pt.X);
                p.fieldByName(QStringLiteral("Y")).setValue(pt.Y);
                p.fieldByName(QStringLiteral("Z")).setValue(pt.Z);
                p.fieldByName(QStringLiteral("Name")).setValue(pt.Name);
                p.post();
                if (first < 0)
                    first = std::round(p.fieldByName(QStringLiteral("SortNumber")).AsFloat());
            }
            p.edit();
            p.fieldByName(QStringLiteral("Number")).setValue(first);
            p.post();
        }
        EXPECT_EQ(stored(pasted), stored(entered));
        EXPECT_EQ(stored(pasted).size(), std::max(c.heldPoints, 0) + count);
        EXPECT_EQ(pastedShown, shown());
    }
}
