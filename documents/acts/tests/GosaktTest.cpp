// State acts: the register's quick find and sorts, the book entry made from
// an act, the act card, and the register window's main road.
#include "data/tests/ModulesFixture.h"
#include "directories/FDirectory.h"
#include "documents/DocumentWindowsUi.h"
#include "documents/acts/EdGosakt.h"
#include "documents/acts/FGosakt.h"
#include "documents/acts/GosaktLogic.h"
#include "documents/tests/DocumentsDb.h"
#include "documents/tests/DocumentsTestSupport.h"
#include "forms/CardKitUi.h"
#include "platform/dataset/Dataset.h"
#include "platform/dataset/DatasetField.h"
#include "register/records/ParcelDocuments.h"
#include "shell/ShellLinks.h"
#include "testsupport/RegisterBuilder.h"
#include "testsupport/ScriptedModalRunner.h"
#include "testsupport/ScriptedPrompt.h"

#include <QAction>
#include <QCoreApplication>
#include <QDialog>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QToolButton>
#include <gtest/gtest.h>

namespace {

// The working modules with the windows of the documents; everything made
// for the test is dropped at its end.
struct ActsDb : DocumentsDb {
    explicit ActsDb(DbKind kind) : DocumentsDb(kind) {}
    // Returns the new act's ID_Gosakt, which the book entry test needs for its update and its
    // locate. When subNum is left out, a null goes in and the act names no book entry yet.
    int act(const char* blank, const char* kuatu, const char* barcode, const QVariant& subNum = QVariant()) {
        return build.act({.Blank_Num = u(blank),
                          .Reg_SubNum = subNum,
                          .ID_Kuatu = u(kuatu),
                          .Barcode = u(barcode),
                          .ID_TypeStatus = 0});
    }
    // Needed after inserts made past the dataset: it fetches them in the start order, by blank
    // number, and leaves QbGosAkt ready for current().
    void reread() {
        Documents::Requery(*dm().QbGosAkt, Gosakts::InitialOrder(), QStringLiteral("ID_Gosakt"));
    }
    QString current() { return dm().QbGosAkt->fieldByName(QStringLiteral("Blank_Num")).AsString(); }
};

// The answer the one-line prompt gives, and what it was asked.
struct AskLineStub {
    QString answer, caption, proposed;
    AskLineStub() {
        // text comes in holding the proposed string and goes out holding the answer, so it is
        // copied to proposed before it is overwritten. The lambda keeps a pointer to this stub,
        // which therefore has to live while questions can still be asked.
        ShellLinks::services().AskLine = [this](const QString& c, QString& text) {
            caption = c;
            proposed = text;
            text = answer;
            return true;
        };
    }
};
} // namespace

// A digit asks for a cadastral number (with ":") or a barcode (either form
// of one stored with 15 digits), another character for a blank number; a
// miss names what was sought.
VLM_BOTH_BACKENDS(Gosakts, QuickFindByKindOfText, DbKind kind) {
    ActsDb db(kind);
    // Cadastral numbers and barcodes are crossed: this act has 3510... as its cadastral number and
    // 3200... as its barcode, the ЯЯ act the reverse. So 3510100000:01 reaches this act only by
    // cadastral number, and 35101 reaches ЯЯ000003 only by barcode.
    db.act("АБ000001", "3510100000:01:001:0001", "3200102000000001");
    // This barcode has 15 digits, one less than the others. The cases look for it both as
    // 0510102000000003, with a leading zero, and as 510102, without it.
    db.act("ВГ000002", "0510100000:02:003:0004", "510102000000003");
    db.act("ЯЯ000003", "3200100000:05:000:0001", "3510102000000002");
    db.reread();
    Dataset& acts = *db.dm().QbGosAkt;
    const struct {
        // What matters is whether typed is a digit, not which one: one case types 2 and answers
        // 3200102000000001. The value \xcf is a mark for the letter Я, which the loop turns into
        // QChar(0x042F).
        char typed;
        const char* answer;
        const char* found; // null: the message
        const char* message;
    } cases[] = {
        {'3', "3510100000:01", "АБ000001", nullptr},
        {'3', "35101", "ЯЯ000003", nullptr},
        {'0', "0510102000000003", "ВГ000002", nullptr},
        {'5', "510102", "ВГ000002", nullptr},
        {'2', "3200102000000001", "АБ000001", nullptr},
        {'\xcf', "ЯЯ", "ЯЯ000003", nullptr},
        {'9', "999", nullptr, "Штрихкод 999 не найден в базе !"},
        {'9', "99:", nullptr, "Кадастровый номер 99: не найден в базе !"},
        {'\xcf', "Ж", nullptr, "Государственный акт Ж не найден в базе !"},
    };
    for (const auto& c : cases) {
        // Each case starts from АБ000001, the first by blank number. Without this a case could
        // inherit the row found by the one before, and a miss could not be checked for leaving the
        // cursor in place.
        acts.first();
        const QChar typed = c.typed == '\xcf' ? QChar(0x042F) : QChar::fromLatin1(c.typed);
        const QString message = Gosakts::QuickFind(acts, typed, u(c.answer));
        if (c.found) {
            EXPECT_TRUE(message.isEmpty()) << c.answer;
            EXPECT_EQ(db.current(), u(c.found)) << c.answer;
        } else {
            EXPECT_EQ(message, u(c.message));
            EXPECT_EQ(db.current(), u("АБ000001")) << c.answer;
        }
    }
    EXPECT_EQ(Gosakts::QuickFindCaption(QLatin1Char('3')), u("Найти кад.номер/штрих-код"));
    // Enter is not a digit, so it falls to the blank number search just as a letter does.
    EXPECT_EQ(Gosakts::QuickFindCaption(QLatin1Char('\r')), u("Найти бланк госака"));
}

// Every sort button re-reads the acts in its order and stays on the act.
VLM_BOTH_BACKENDS(Gosakts, SortsKeepTheCurrentAct, DbKind kind) {
    ActsDb db(kind);
    db.act("ВГ000002", "3500000000:01:001:0003", "1");
    db.act("АБ000001", "3600000000:01:001:0002", "2");
    db.act("ДЕ000003", "3400000000:01:001:0001", "3");
    db.reread();
    Dataset& acts = *db.dm().QbGosAkt;
    // The act expected first for each button, in the order of Sorts(). ДЕ000003 has the lowest
    // cadastral number, АБ000001 the lowest blank number, and ВГ000002 the lowest barcode and the
    // earliest insert, so a wrong order shows in the first row.
    const QStringList firsts = {u("ДЕ000003"), u("АБ000001"), u("ВГ000002"),
                                u("ВГ000002"), u("ВГ000002"), u("АБ000001")};
    int i = 0;
    for (const Documents::SortOrder& s : Gosakts::Sorts()) {
        // Every pass starts again from ВГ000002, because the first-row check at the end of a pass
        // can move the cursor away.
        ASSERT_TRUE(acts.locate(QStringLiteral("Blank_Num"), u("ВГ000002")));
        Gosakts::SortBy(s.button);
        EXPECT_EQ(Documents::OrderLine(acts), s.orderLine) << s.button.toStdString();
        EXPECT_EQ(db.current(), u("ВГ000002")) << s.button.toStdString();
        // act() gives all three acts status 0 and sets no date, so these two orders promise no
        // particular first row. Their places in firsts are not compared and only keep the index in
        // step with the buttons.
        if (s.button != QLatin1String("sbSortStatus") && s.button != QLatin1String("sbSortDate")) {
            acts.first();
            EXPECT_EQ(db.current(), firsts[i]) << s.button.toStdString();
        }
        ++i;
    }
}

// An entry of the current book from an act: numbered after the book's
// greatest entry by value, filled from the act, its land-resources body and
// the holder (a person for kind 3); the act takes the entry's number. An
// act whose number names an entry edits that one.
VLM_BOTH_BACKENDS(Gosakts, BookEntryFromAnAct, DbKind kind) {
    ActsDb db(kind);
    Modules& m = db.m;
    const int book =
        db.build.insert(QStringLiteral("BookReg"), {QStringLiteral("Number"), QStringLiteral("ID_Type")},
                        {QStringLiteral("7"), 1}, QStringLiteral("ID_Bookreg"));
    // Ten entries tell a comparison by value from one by text: as text the greatest of 1 to 10 is
    // 9, which would give 10, a number already taken; by value it is 10, which gives 11.
    for (int n = 1; n <= 10; ++n)
        db.build.insert(QStringLiteral("BookRec"), {QStringLiteral("ID_BookReg"), QStringLiteral("Number")},
                        {book, QString::number(n)});
    EXPECT_EQ(Gosakts::NextEntryNumber(book), QStringLiteral("11"));

    const int people = db.build.person({.Family = u("Петренко П.П."),
                                        .Address = u("вул. Лісова, 2"),
                                        .Taxcode = QStringLiteral("1234567890")});
    const int clerk = db.build.person({.Family = u("Коваль")});
    const int firm = db.build.firm({.Name_Who = u("Держгеокадастр")});
    db.build.employee(firm, clerk);
    const int parcel =
        db.build.parcel({.IKN = QStringLiteral("3510100000:01:001:0001"), .Address = u("вул. Садова, 1")});
    m.run(QStringLiteral("Update Object Set Area = 2.5 Where ID_Object = ?"), {parcel});
    const int holder = db.build.holder({.ID_Object = parcel,
                                        .ID_TypeOwner = 3,
                                        .ID_People = people,
                                        .DateFirst = QDateTime(QDate(2020, 1, 1), QTime())});
    const int act = db.act("АБ000001", "3510100000:01:001:0001", "3510102000000001");
    // act() does not fill these columns, so they are set here. They come back in the entry as
    // Reg_Firm, Reg_Name and Reg_Date, with the firm and person codes turned into names.
    m.run(QStringLiteral("Update GosAkt Set Lnd_Firm = ?, Lnd_People = ?, Date_Reg = ? Where ID_Gosakt = ?"),
          {firm, clerk, QDateTime(QDate(2021, 3, 4), QTime()), act});
    // ID_User takes the key of the holder, not of the person; the entry's tax code and address are
    // reached from the holder through its ID_People.
    db.build.actLink(act, {.ID_User = holder,
                           .ID_Object = parcel,
                           .Address = u("вул. Садова, 1"),
                           .NameUser = u("Петренко П.П.")});
    TDM1& dm = db.dm();
    // QbBookReg is reopened to see the book just inserted, then placed on it: BookEntryFromAct
    // gets neither book nor act as an argument and works with the current ones.
    dm.QbBookReg->close();
    dm.QbBookReg->open();
    ASSERT_TRUE(dm.QbBookReg->locate(QStringLiteral("ID_Bookreg"), book));
    db.reread();
    ASSERT_TRUE(dm.QbGosAkt->locate(QStringLiteral("ID_Gosakt"), act));

    ScriptedPrompt prompt;
    // The 7 in the question is the book's Number, not its ID_Bookreg. The answer is queued before
    // the call, since the question comes up inside it.
    prompt.expect(u("Вы действительно хотите создать запись в книге регистрации 7 ?"), MbOk);
    QString mode;
    // Inside this lambda m is the mode string and hides the Modules m of the test. The lambda
    // plays the entry editor, so it sees the entry filled but not yet posted.
    EXPECT_TRUE(Gosakts::BookEntryFromAct([&](const QString& m) {
        mode = m;
        Dataset& e = *dm.TbBookRec;
        const auto f = [&](const char* name) { return e.fieldByName(QString::fromLatin1(name)).AsString(); };
        EXPECT_EQ(f("Number"), QStringLiteral("11"));
        EXPECT_EQ(f("Blank_Num"), u("АБ000001"));
        EXPECT_EQ(f("Reg_Firm"), u("Держгеокадастр"));
        EXPECT_EQ(f("Reg_Name"), u("Коваль"));
        EXPECT_EQ(f("Address"), u("вул. Садова, 1"));
        EXPECT_EQ(f("AdrFull"), u("вул. Садова, 1"));
        EXPECT_DOUBLE_EQ(e.fieldByName(QStringLiteral("Area")).AsFloat(), 2.5);
        EXPECT_EQ(f("User_Name"), u("Петренко П.П."));
        EXPECT_EQ(f("User_Code"), QStringLiteral("1234567890"));
        EXPECT_EQ(f("User_Address"), u("вул. Лісова, 2"));
        EXPECT_EQ(e.fieldByName(QStringLiteral("Reg_Date")).AsDateTime().date(), QDate(2021, 3, 4));
        // The editor has to post before it returns true; the number saved here is the one then
        // written to the act.
        e.post();
        return true;
    }));
    EXPECT_EQ(mode, QStringLiteral("New"));
    // Read by SQL, so the check covers the number in the table and not just in the open dataset.
    EXPECT_EQ(m.value(QStringLiteral("Select Reg_SubNum From GosAkt Where ID_Gosakt = ?"), {act}).toString(),
              QStringLiteral("11"));
    EXPECT_EQ(m.value(QStringLiteral("Select Count(*) From BookRec Where ID_BookReg = ?"), {book}).toInt(),
              11);

    // Now the act names entry 11: that entry is edited, nothing added; an
    // editor that does not save leaves nothing pending.
    prompt.expect(u("Вы действительно хотите создать запись в книге регистрации 7 ?"), MbOk);
    EXPECT_FALSE(Gosakts::BookEntryFromAct([&](const QString& m) {
        mode = m;
        EXPECT_EQ(dm.TbBookRec->state(), Dataset::State::Edit);
        EXPECT_EQ(dm.TbBookRec->fieldByName(QStringLiteral("Number")).AsString(), QStringLiteral("11"));
        return false;
    }));
    EXPECT_EQ(mode, QStringLiteral("Edit"));
    // The editor returned with the entry still in Edit state, so it is BookEntryFromAct that
    // brings the dataset back to Browse.
    EXPECT_EQ(dm.TbBookRec->state(), Dataset::State::Browse);
    EXPECT_EQ(m.value(QStringLiteral("Select Count(*) From BookRec Where ID_BookReg = ?"), {book}).toInt(),
              11);
    // Cancel at the question does nothing.
    prompt.expect(u("Вы действительно хотите создать запись"), MbCancel);
    EXPECT_FALSE(Gosakts::BookEntryFromAct([](const QString&) {
        ADD_FAILURE() << "no editor after Cancel";
        return false;
    }));
    EXPECT_EQ(prompt.pending(), 0);
}

// The act card: a blank number of spaces is refused; the title bar after
// editing drops the change and answers "Cancel"; a chosen firm opens its
// employee list at once; after a save the answer stays "Ok".
VLM_BOTH_BACKENDS(Gosakts, ActCard, DbKind kind) {
    ActsDb db(kind);
    Modules& m = db.m;
    const int clerk = db.build.person({.Family = u("Коваль")});
    const int firm = db.build.firm({.Name_Who = u("Держгеокадастр")});
    db.build.employee(firm, clerk);
    TDM1& dm = db.dm();
    // The firm, person and employee were inserted past these datasets, so they are reopened before
    // the card and its lists look for names in them.
    for (Dataset* ds : {dm.QbFirm, dm.QsPeople, dm.QbPeople}) {
        ds->close();
        ds->open();
    }
    db.reread();
    ScriptedPrompt prompt;
    ScriptedModalRunner runner;

    // The handler plays the user while the dialog is modal and hands back the dialog's own result.
    // It runs only when exec() below opens the card.
    runner.expect("NewGosakt", [&](QDialog* d) {
        EXPECT_EQ(d->windowTitle(), u("Создание нового государственного акта"));
        // The cadastral number is filled in, so the three spaces alone cause the refusal: the
        // check trims before it tests for empty.
        retype(child<QLineEdit>(d, "BLANK_NUM"), QStringLiteral("   "));
        retype(child<QLineEdit>(d, "ID_Kuatu"), QStringLiteral("3510100000:01:001:0001"));
        prompt.expect(Gosakts::SaveMessage());
        child<QPushButton>(d, "SpeedButton1")->click();
        // Checked while the card is still open, so the message must have come from the click and
        // not from the closing.
        EXPECT_TRUE(prompt.pending() == 0);
        d->close();
        return d->result();
    });
    EXPECT_EQ(DocumentWindows::exec(QStringLiteral("NewGosakt"), QStringLiteral("New")),
              QStringLiteral("Cancel"));
    EXPECT_EQ(m.value(QStringLiteral("Select Count(*) From GosAkt")).toInt(), 0);
    EXPECT_EQ(dm.QbGosAkt->state(), Dataset::State::Browse);

    runner.expect("NewGosakt", [&](QDialog* d) {
        auto* card = static_cast<TNewGosakt*>(d);
        retype(child<QLineEdit>(d, "BLANK_NUM"), u("аб 12"));
        retype(child<QLineEdit>(d, "ID_Kuatu"), QStringLiteral("3510100000:01:001:0001"));
        // Both lists are queued inside the card's handler and before the click, because the one
        // click on sbSelectFirm2 runs them one after the other.
        runner.expect("ListFirm", [&](QDialog* l) {
            EXPECT_TRUE(dm.QbFirm->locate(QStringLiteral("ID_Firm"), firm));
            child<QAction>(l, "tbSelect")->trigger();
            return l->result();
        });
        runner.expect("ListWorking", [&](QDialog* l) {
            EXPECT_TRUE(dm.TbWorking->locate(QStringLiteral("ID_People"), clerk));
            child<QAction>(l, "tbSelect")->trigger();
            return l->result();
        });
        card->sbSelectFirm2->click();
        EXPECT_EQ(card->EditLndFirm->text(), u("Держгеокадастр"));
        EXPECT_EQ(card->EditLndPeople->text(), u("Коваль"));
        card->SpeedButton1->click();
        d->close();
        return d->result();
    });
    EXPECT_EQ(DocumentWindows::exec(QStringLiteral("NewGosakt"), QStringLiteral("New")),
              QStringLiteral("Ok"));
    EXPECT_EQ(runner.pending(), 0);
    EXPECT_EQ(prompt.pending(), 0);
    const auto stored = [&](const char* column) {
        // No Where is needed: the refused card left no row, so the table holds just the act saved
        // here.
        return m.value(QStringLiteral("Select %1 From GosAkt").arg(QString::fromLatin1(column)));
    };
    // The typed "аб 12" is stored in the register's form: capitals, no space, and the number
    // padded with zeros to six digits.
    EXPECT_EQ(stored("Blank_Num").toString(), u("АБ000012"));
    EXPECT_EQ(stored("Lnd_Firm").toInt(), firm);
    EXPECT_EQ(stored("Lnd_People").toInt(), clerk);
    // No barcode was typed; the one stored with the act starts with 35101, the first five digits
    // of the cadastral number.
    EXPECT_EQ(stored("Barcode").toString(), QStringLiteral("3510102000000001"));
    // The list stands on the saved act.
    EXPECT_EQ(db.current(), u("АБ000012"));
}

// The window's main road: made by the frame's factory, sorted by blank
// number; a sort button; a digit typed into the grid finds by cadastral
// number; Enter opens the blank search; a double click edits; delete asks.
VLM_BOTH_BACKENDS(GuiGosakts, RegisterWindowMainRoad, DbKind kind) {
    ActsDb db(kind);
    db.act("ВГ000002", "3500000000:01:001:0003", "3500002000000001");
    db.act("АБ000001", "3600000000:01:001:0002", "3600002000000001");
    DocumentWindows::install();
    ASSERT_TRUE(ShellLinks::GetWindowFactory(RegisterWindowKind::Gosakt));
    ASSERT_TRUE(ParcelDocuments::GosaktCard.connected());
    // w owns the window; acts is the same object seen as its real type, which gives access to the
    // grid, and must not be deleted.
    std::unique_ptr<QWidget> w(ShellLinks::GetWindowFactory(RegisterWindowKind::Gosakt)());
    auto* acts = static_cast<TGosakt*>(w.get());
    w->show();
    // reread() is not called in this test, so the window itself fetches the acts by blank number:
    // АБ000001 stands first although it was inserted second.
    EXPECT_EQ(db.current(), u("АБ000001"));
    EXPECT_TRUE(child<QToolButton>(w.get(), "sbSortNumber")->isChecked());
    EXPECT_EQ(acts->DBGridBarcode->model()->headerData(0, Qt::Horizontal).toString(), u("Кадастровый номер"));

    child<QToolButton>(w.get(), "sbSortCode")->click();
    EXPECT_EQ(Documents::OrderLine(*db.dm().QbGosAkt), QStringLiteral("Order By ID_GosAkt"));
    // By code ВГ000002 comes first, so standing on АБ000001 shows that the sort kept the act.
    EXPECT_EQ(db.current(), u("АБ000001"));

    AskLineStub ask;
    // The typed 3 opens the question and is proposed as its text; the stub replaces it with this
    // answer, whose colon selects the cadastral number.
    ask.answer = QStringLiteral("3500000000:");
    typeInto(acts->DBGridBarcode, QStringLiteral("3"));
    EXPECT_EQ(ask.caption, u("Найти кад.номер/штрих-код"));
    EXPECT_EQ(ask.proposed, QStringLiteral("3"));
    EXPECT_EQ(db.current(), u("ВГ000002"));
    ask.answer = u("АБ");
    typeInto(acts->DBGridBarcode, QStringLiteral("\r"));
    EXPECT_EQ(ask.caption, u("Найти бланк госака"));
    EXPECT_EQ(db.current(), u("АБ000001"));

    ScriptedModalRunner runner;
    runner.expect("NewGosakt", [](QDialog* d) {
        EXPECT_EQ(d->windowTitle(), u("Изменение государственного акта"));
        child<QPushButton>(d, "SpeedButton2")->click();
        return d->result();
    });
    // The signal is emitted directly, with no mouse press that could move the cursor; the current
    // act stays АБ000001, as the delete question below shows.
    emit acts->DBGridBarcode->doubleClicked(acts->DBGridBarcode->model()->index(0, 0));
    EXPECT_EQ(runner.pending(), 0);

    ScriptedPrompt prompt;
    prompt.expect(u("Вы уверены, что хотите удалить государственный акт номер АБ000001 ?"), MbOk);
    acts->tbDelete->trigger();
    EXPECT_EQ(db.m.value(QStringLiteral("Select Count(*) From GosAkt")).toInt(), 1);
    EXPECT_EQ(prompt.pending(), 0);
}
