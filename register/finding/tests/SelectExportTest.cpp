// The selection's text export: header, the fourteen columns, Windows-1251,
// CR LF, rows the register hides left out, a stop keeping what was written.
#include "common/GreedGauges.h"
#include "platform/system/CodePage.h"
#include "register/finding/FSelectObject.h"
#include "register/finding/SelectObjectLogic.h"
#include "register/tests/ActiveMain.h"
#include "register/tests/RegisterFixture.h"
#include "testsupport/ScriptedModalRunner.h"
#include "testsupport/ScriptedPrompt.h"

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>
#include <gtest/gtest.h>

namespace {

// Exports chosen rows to a text file, reads the file back and compares it as lines and as raw
// bytes. The first test calls SelectObject::Export directly on both backends, with parcels,
// holders, acts and uses set up so that the columns have known values, and then repeats the export
// with a stop. The second drives the TSelectObj window from choosing a subject to saving the list.
// Both read their files through this helper, which can also hand back the undecoded bytes.
QStringList readLines(const QString& path, QByteArray* raw = nullptr) {
    QFile f(path);
    EXPECT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray bytes = f.readAll();
    if (raw)
        *raw = bytes;
    QStringList lines = CodePage::toUnicode(bytes, CodePage::Page::Cp1251).split("\r\n");
    // A file that ends in CR LF splits into one extra empty piece; dropping it makes the size
    // equal the number of written lines.
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    return lines;
}

VLM_BOTH_BACKENDS(SelectExport, ColumnsCodePageAndStop, DbKind kind) {
    RegisterDb db(kind, QList<int>{3});
    // Gives the highest key in the table, which is the row just inserted as long as keys grow;
    // call it right after the insert.
    auto key = [&](const char* table, const char* column) {
        return db.m.value(QStringLiteral("Select Max(%1) From %2").arg(column, table)).toInt();
    };
    // The two ownership types differ in ID_TypeUser, and the expected Pravo text differs with
    // them: "власність" for the person's row, "користування" for the firm's.
    db.build.ownership({.ID_TypeOwner = 1, .Name = "фіз"});
    db.build.ownership({.ID_TypeOwner = 5, .Name = "юр", .ID_TypeUser = true});
    const int person = db.build.person({.Family = QString::fromUtf8("Мар’яна"), .Address = "Київ"});
    const int firm = db.build.firm({.Name_Who = "Їжак", .Address = "Львів"});
    db.m.run("Insert Into TypeLegal (ID_TypeLegal, Name) Values (3, 'право власності')");
    const int dec = db.build.decision(
        {.Name = "Рішення", .Dec_Date = QDateTime(QDate(2004, 3, 5), QTime(0, 0)), .Dec_Num = "17"});
    db.m.run("Insert Into Uses (Name) Values ('городи')");
    const int use = key("Uses", "ID_Uses");
    // Two purposes are linked to one use, so the last column has to join them: "01.01 ціль, 01.02
    // ціль".
    for (const char* n : {"01.01", "01.02"}) {
        db.m.run("Insert Into TypeUses (Number, Name) Values (?, 'ціль')", {QString::fromLatin1(n)});
        db.m.run("Insert Into UsesLnk (ID_Uses, ID_TypeUses) Values (?, ?)",
                 {use, key("TypeUses", "ID_TypeUses")});
    }
    const int a = db.addParcel("1", 0, "вул. Лісова");
    const int b = db.addParcel("2", 0, "вул. Садова");
    // The second argument is 1 here and 0 for the other parcels; this is the row that the export
    // must leave out.
    const int hidden = db.addParcel("3", 1, "вул. Прихована");
    // Whole and one-digit values show the formatting: 12.5 is written as "12,50" and 3 as "3,00".
    // Parcel b gets no areas, so its fields stay empty.
    db.m.run("Update Object Set Area = 12.5, Area_BTI = 3 Where ID_Object = ?", {a});
    const int holder = db.build.holder({.ID_Object = a,
                                        .ID_TypeOwner = 1,
                                        .ID_People = person,
                                        .Part = "1/2",
                                        .DateFirst = QDateTime(QDate(2020, 1, 1), QTime(0, 0)),
                                        .ID_Uses = use,
                                        .ID_Decision = dec});
    // This holder starts a year after the other one, has no share, decision or use, and so leaves
    // those columns empty in its line.
    const int second = db.build.holder({.ID_Object = a,
                                        .ID_TypeOwner = 5,
                                        .ID_Firm = firm,
                                        .DateFirst = QDateTime(QDate(2021, 1, 1), QTime(0, 0))});
    // The link names both holder and parcel, so "ЯЯ 1" belongs to the person's line and "ЯЯ 2" to
    // the firm's, although the parcel is the same.
    db.build.act({.Blank_Num = "ЯЯ 1", .ID_TypeLegal = 3, .Link = {holder, a}});
    // Another form of right on the entity's act.
    db.m.run("Insert Into TypeLegal (ID_TypeLegal, Name) Values (4, 'оренда')");
    db.build.act({.Blank_Num = "ЯЯ 2", .ID_TypeLegal = 4, .Link = {second, a}});
    db.start();
    ActiveMain main;
    main.Create();
    Dataset& q = *db.dm().QbObject;
    // Puts the register on b before exporting rows of other parcels, so the later checks can tell
    // that the export leaves the current record where it was.
    ASSERT_TRUE(q.locate("ID_Object", b));

    QTemporaryDir dir;
    const QString path = dir.filePath("list.txt");
    QList<SelectObject::Row> rows;
    auto row = [](int object, int user) {
        SelectObject::Row r;
        r.Object = object;
        r.User = user;
        return r;
    };
    // User 0 stands for a parcel row without a named holder. The last row repeats parcel a in that
    // form.
    rows << row(a, holder) << row(a, second) << row(b, 0) << row(hidden, 0) << row(a, 0);
    GreedGauges gauges;
    // The path is padded with blanks, yet the file is read under the bare path. Five rows go in
    // and the hidden one is not counted, which gives 4.
    EXPECT_EQ(SelectObject::Export("  " + path + "  ", rows, gauges), 4);
    QByteArray raw;
    const QStringList lines = readLines(path, &raw);
    EXPECT_TRUE(raw.startsWith("Address\tUser Name\tUser Address\tCut\tArea\tArea BTI\tPravo\tDec Date\tDec "
                               "Number\tDec Name\tGosakt Num\tGosakt Name\tName Uses\tUses 6Zem\r\n"));
    // Header and four rows make five line ends. The equal count of plain '\n' shows that no line
    // feed stands without its carriage return.
    EXPECT_EQ(raw.count("\r\n"), 5);
    EXPECT_EQ(raw.count('\n'), 5);
    ASSERT_EQ(lines.size(), 5);
    EXPECT_EQ(lines[1],
              QString::fromUtf8("вул. Лісова\tМар’яна\tКиїв\t1/2\t12,50\t3,00\tвласність\t05.03.2004\t17\t"
                                "Рішення\tЯЯ 1\tправо власності\tгороди\t01.01 ціль, 01.02 ціль"));
    EXPECT_EQ(lines[2], QString::fromUtf8(
                            "вул. Лісова\tЇжак\tЛьвів\t\t12,50\t3,00\tкористування\t\t\t\tЯЯ 2\tоренда\t\t"));
    // No holders: columns 2, 3, 4, 13 and 14 empty.
    EXPECT_EQ(lines[3], QString::fromUtf8("вул. Садова\t\t\t\t\t\t\t\t\t\t\t\t\t"));
    // The hidden parcel is left out; a parcel row describes the first holder.
    EXPECT_TRUE(lines[4].startsWith(QString::fromUtf8("вул. Лісова\tМар’яна\t")));
    // The bytes are Windows-1251: "’" 0x92, "Ї" 0xAF.
    EXPECT_TRUE(raw.contains(QByteArray("\x92", 1)));
    EXPECT_TRUE(raw.contains(QByteArray("\xAF", 1)));
    EXPECT_EQ(q.fieldByName("ID_Object").AsInteger(), b);
    EXPECT_FALSE(gauges.state().Visible);

    // A stop after the first row keeps the header and that row; a longer
    // old file is replaced.
    gauges.Pump = [&] { gauges.RequestStop(); };
    // Pump asks for the stop while the export is running, and the count returned covers the one
    // row already written.
    EXPECT_EQ(SelectObject::Export(path, rows, gauges), 1);
    // The same path held five lines before, so leftovers of the old file would make this more than
    // two.
    EXPECT_EQ(readLines(path).size(), 2);
    EXPECT_EQ(q.fieldByName("ID_Object").AsInteger(), b);
    // The gauge must be hidden after a stop too, not just after a full run.
    EXPECT_FALSE(gauges.state().Visible);
}

// The window: suggestions and pick button per subject, Enter selects, a
// refused value keeps the list and the count, the register moves to a row.
TEST(GuiSelectObj, SubjectsSelectionAndRefusedValue) {
    RegisterDb db(DbKind::SQLite, QList<int>{3});
    db.addParcel("1", 0, "вул. Лісова");
    const int b = db.addParcel("2", 0, "вул. Садова");
    db.start();
    TSelectObj w;
    w.show();
    EXPECT_EQ(w.ComboBox1->currentIndex(), 1);
    // One suggestion for each of the two parcels.
    EXPECT_EQ(w.ComboBox2->count(), 2); // the cadastral numbers
    EXPECT_TRUE(w.sbSelectKuatu->isVisible());
    EXPECT_FALSE(w.Label3->isVisible());
    // The date format hint belongs to the subject at index 11 and was hidden for the starting one.
    w.ComboBox1->setCurrentIndex(11);
    EXPECT_TRUE(w.Label3->isVisible());
    EXPECT_EQ(w.Label3->text(), "(формат для даты DD.ММ.YYYY)");
    w.ComboBox1->setCurrentIndex(2);
    EXPECT_FALSE(w.sbSelectKuatu->isVisible());
    EXPECT_EQ(w.ComboBox2->count(), 2); // the addresses
    // "вул. С" is the beginning of "вул. Садова" but not of "вул. Лісова", so one row is expected.
    w.ComboBox2->setEditText("вул. С");
    QTest::keyClick(w.ComboBox2->lineEdit(), Qt::Key_Return);
    ASSERT_EQ(w.DBGridBarcode->rowCount(), 1);
    EXPECT_EQ(w.DBGridBarcode->item(0, 1)->text(), "вул. Садова");
    EXPECT_EQ(w.StatusBar1->text(), "Найдено записей: 1");
    // The single found row is the one the register moves to, which makes b its current record.
    w.ToolButton2->click();
    EXPECT_EQ(db.dm().QbObject->fieldByName("ID_Object").AsInteger(), b);

    // The list written to the file the save dialog names, and a word on how many rows.
    {
        QTemporaryDir dir;
        const QString path = dir.filePath("list.txt");
        ScriptedModalRunner modal;
        // The answer is scripted before the click, because the click opens the dialog and needs
        // the reply at once. The cast relies on SaveDialog1 being a QFileDialog.
        modal.expect("SaveDialog1", [&](QDialog* d) {
            static_cast<QFileDialog*>(d)->selectFile(path);
            return int(QDialog::Accepted);
        });
        ScriptedPrompt prompt;
        prompt.expect(QString::fromUtf8("Записано записей: 1 в ") + QDir::toNativeSeparators(path));
        w.tbPrint->click();
        // Zero pending means that the expected message did appear; the same goes for the dialog
        // below.
        EXPECT_EQ(prompt.pending(), 0);
        EXPECT_EQ(modal.pending(), 0);
        EXPECT_EQ(readLines(path).size(), 2);
    }

    // The subject at index 0 takes a whole number, so "abc" is refused with a message.
    w.ComboBox1->setCurrentIndex(0);
    w.ComboBox2->setEditText("abc");
    {
        ScriptedPrompt prompt;
        prompt.expect("'abc' не является целым числом");
        w.ToolButton5->click();
        EXPECT_EQ(prompt.pending(), 0);
    }
    // One row and its count are still those of the address search, so the refusal came before the
    // old result was cleared.
    EXPECT_EQ(w.DBGridBarcode->rowCount(), 1);
    EXPECT_EQ(w.StatusBar1->text(), "Найдено записей: 1");
}
} // namespace
