// The parcel card and the parcel list: number, street and address steps,
// Save with its log row and its rollback, links, on both back ends.
#include "data/tests/WorkingRows.h"
#include "directories/FDirectory.h"
#include "platform/dataset/DatasetField.h"
#include "register/records/EdObject.h"
#include "register/records/LstObject.h"
#include "register/records/ParcelCardLogic.h"
#include "register/records/RegisterWindowsUi.h"
#include "register/tests/RegisterFixture.h"
#include "register/tests/WindowFixture.h"
#include "testsupport/ScriptedModalRunner.h"
#include "testsupport/ScriptedPrompt.h"

#include <QAction>
#include <QComboBox>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QSqlRecord>
#include <QTableView>
#include <QToolButton>
#include <gtest/gtest.h>

namespace {
// Every Cyrillic text must pass through this: fromLatin1, used for the plain ASCII strings, would
// turn each byte of a UTF-8 literal into a character of its own and no comparison would match.
QString u(const char* s) {
    return QString::fromUtf8(s);
}

// Each test declares it after the database and before the prompt and the runner. Locals are
// destroyed in reverse order, so the windows are reset while the database they show still exists,
// also when an ASSERT leaves the test early.
struct Windows {
    ~Windows() {
        RegisterWindows::reset();
        DirectoryWindows::reset();
    }
};

// Flattens the result: the values of the first row in Select order, then those of the next row.
// Two rows of two columns give four values, and no rows give an empty list. The row borders are
// lost, so an expected list has to follow the column order of the Select.
QVariantList all(RegisterDb& db, const char* sql) {
    QSqlQuery q = db.m.run(QString::fromLatin1(sql));
    QVariantList r;
    while (q.next())
        for (int i = 0; i < q.record().count(); ++i)
            r << q.value(i);
    return r;
}

// Leaves an open dataset alone, so the row it stands on is not disturbed by a second open.
void openParcels(RegisterDb& db) {
    Dataset* p = db.dm().QbObject;
    if (!p->isActive())
        p->open();
}

// "+" on the parcel card's links: the parcel `id` chosen in the list.
void linkOnCard(RegisterDb& db, ScriptedModalRunner& runner, TNewObject* card, int id) {
    // The answer is queued before the click, because the picker opens and closes inside click().
    // When the function returns, the card has already accepted or refused the link, and the caller
    // can check the outcome at once.
    runner.expect("ListObject", [&db, id](QDialog* d) {
        EXPECT_TRUE(db.dm().QsObject->locate("ID_Object", id));
        static_cast<TListObject*>(d)->buttons.value(QStringLiteral("ToolButton2"))->trigger();
        return d->result();
    });
    card->sbLinkNew->click();
}
} // namespace

TEST(ParcelCardSteps, FarmNumberStreetTerritoryAddressRounding) {
    struct Farm {
        const char* remembered;
        const char* number;
    } farms[] = {
        {"", "0512300456"},
        {"1234567890", "0512300456"},
        {"1234567890:01:002:0003", "0512300456:01:002:0003"},
    };
    // Area 5, region 123 and council 456 are padded to two, three and five digits: 05, 123, 00456
    // give 0512300456. From the remembered number only the groups after the ten-digit code are
    // taken over, so an empty number or a bare code adds nothing.
    for (const Farm& f : farms)
        EXPECT_EQ(ParcelCard::FarmNumber(5, 123, 456, QString::fromLatin1(f.remembered)),
                  QString::fromLatin1(f.number));

    struct Street {
        const char* ikn;
        const char* territory;
    } streets[] = {
        {"12345:67890", "1234567890"},
        {"123456789", ""},
        {"  123456789  ", ""},
        {"1234567890:01:002:0003", "1234567890"},
    };
    // The colon is dropped before the characters are counted, so 12345:67890 still yields ten
    // digits. Nine digits yield an empty string, and blanks around them do not make up the length.
    // Of a full cadastral number only the first ten digits remain.
    for (const Street& s : streets)
        EXPECT_EQ(ParcelCard::StreetTerritory(QString::fromLatin1(s.ikn)), QString::fromLatin1(s.territory))
            << s.ikn;

    struct Address {
        const char *territory, *street, *house, *building, *flat, *address;
    } addresses[] = {
        {"с. Вишневе", "вул. Садова", "12", "", "", "с. Вишневе, вул. Садова, 12"},
        {"с. Вишневе", "", "", "", "7", "с. Вишневе, 7"},
        {"с. Вишневе", " ", "", "", "", "с. Вишневе"},
        {"", "вул. Садова", "12", "", "", "вул. Садова, 12"},
    };
    // Empty parts are left out together with their comma, and a part of one blank counts as empty.
    // A missing territory therefore leaves no comma in front, and a flat can follow the territory
    // directly.
    for (const Address& a : addresses)
        EXPECT_EQ(
            ParcelCard::ComposeAddress(u(a.territory), u(a.street), u(a.house), u(a.building), u(a.flat)),
            u(a.address));

    // Zero stands for no rounding and becomes a null, not a stored 0; another number comes back as
    // an integer.
    EXPECT_TRUE(ParcelCard::RoundingValue(QStringLiteral("0")).isNull());
    EXPECT_EQ(ParcelCard::RoundingValue(QStringLiteral("3")), QVariant(3));
}

// A new parcel on its card: "пасивна" shown and 1 stored, one Object row and
// one log row of type 1 with "IKN | Address | Area". With the run log's row
// gone the log post fails: nothing stored, the card open with the input.
VLM_BOTH_BACKENDS(ParcelCard, NewParcelSavedWithItsLogRowOrNotAtAll, DbKind kind) {
    RegisterDb db(kind);
    db.start();
    openParcels(db);
    Windows w;
    ScriptedPrompt prompt;
    // The failing save may show messages whose wording is not this test's concern. They are all
    // answered with OK, and the test later checks only that at least one was shown.
    prompt.answerAll(MbOk);
    ScriptedModalRunner runner;
    Dataset& parcels = *db.dm().QbObject;
    // One attempt to enter the same parcel, returning the word the card closed with. The handler
    // is only queued here and runs inside exec below; expectStored is captured by value for that
    // later run.
    const auto enter = [&](bool expectStored) {
        runner.expect("NewObject", [&, expectStored](QDialog* d) {
            EXPECT_EQ(d->windowTitle(), u("Создание нового участка"));
            EXPECT_EQ(child<QComboBox>(d, "ComboBox2")->currentText(), u("пасивна"));
            typeInto(child<QLineEdit>(d, "Address"), u("вул. Садова, 1"));
            typeInto(child<QLineEdit>(d, "IKN"), QStringLiteral("0512300456:01:001:0001"));
            child<QPushButton>(d, "SpeedButton1")->click();
            // After a refused save the card is still open on the unposted row, so the handler has
            // to close it itself. SpeedButton2 cancels, which is why the failing attempt returns
            // "Cancel".
            if (!expectStored) {
                EXPECT_EQ(parcels.state(), Dataset::State::Insert);
                EXPECT_EQ(child<QLineEdit>(d, "Address")->text(), u("вул. Садова, 1"));
                EXPECT_NE(static_cast<TCardWindow*>(d)->Hint(), QStringLiteral("Ok"));
                child<QPushButton>(d, "SpeedButton2")->click();
            }
            return d->result();
        });
        // The caller appends the row before the card opens. The card works on this pending row,
        // and a refused save must leave it in the Insert state.
        parcels.append();
        return RegisterWindows::exec(QStringLiteral("NewObject"), QStringLiteral("New"));
    };

    // Starting the register may already have written log rows, so the failing attempt is compared
    // with this count and not with zero.
    const int before = db.m.value("Select Count(*) From EventEdit").toInt();
    // Kept for the second attempt, which runs on the same database. Without the old value its log
    // post would fail as well.
    const int run = db.m.dm2->RunId;
    db.m.dm2->RunId = 0; // no run log row: the log post fails
    EXPECT_EQ(enter(false), QStringLiteral("Cancel"));
    EXPECT_EQ(db.m.value("Select Count(*) From Object").toInt(), 0);
    EXPECT_EQ(db.m.value("Select Count(*) From EventEdit").toInt(), before);
    EXPECT_FALSE(prompt.shown().isEmpty());

    db.m.dm2->RunId = run;
    EXPECT_EQ(enter(true), QStringLiteral("Ok"));
    // The query has no condition, so the two values also prove that the failed attempt left no
    // second parcel behind.
    EXPECT_EQ(all(db, "Select IKN, ID_State From Object"),
              (QVariantList{QStringLiteral("0512300456:01:001:0001"), 1}));
    const QVariantList log = all(db, "Select ID_TypeEvent, TableName, Note From EventEdit Where ID_Code = "
                                     "(Select Max(ID_Object) From Object)");
    // One log row of three columns gives three values; a second log row would give six. It is an
    // ASSERT because the lines below index into the list.
    ASSERT_EQ(log.size(), 3);
    EXPECT_EQ(log[0].toInt(), 1);
    EXPECT_EQ(log[1].toString(), QStringLiteral("object"));
    // Only the number and the address are compared, up to the second separator; the area after it
    // is left open.
    EXPECT_TRUE(log[2].toString().startsWith(u("0512300456:01:001:0001 | вул. Садова, 1 | ")))
        << log[2].toString().toStdString();
    EXPECT_EQ(runner.pending(), 0);
}

// Links: a link to the parcel itself is refused with its message, another
// parcel is linked at once and stays after Cancel; the rounding item
// "без округления" leaves no value; the address composer asks first when
// an address is there.
VLM_BOTH_BACKENDS(ParcelCard, LinksRoundingAndComposition, DbKind kind) {
    RegisterDb db(kind);
    const int own = db.addParcel(QStringLiteral("0512300456:01:001:0001"), 0);
    const int other = db.addParcel(QStringLiteral("0512300456:01:001:0002"), 0);
    // A stored value of 2 gives the rounding item something to clear, and later shows whether
    // Cancel dropped that change.
    db.m.run("Update Object Set Area_Round = 2 Where ID_Object = ?", {own});
    db.start();
    openParcels(db);
    Windows w;
    ScriptedPrompt prompt;
    ScriptedModalRunner runner;
    Dataset& parcels = *db.dm().QbObject;
    ASSERT_TRUE(parcels.locate("ID_Object", own));
    const auto pick = [&](int id) {
        runner.expect("ListObject", [&, id](QDialog* d) {
            auto* list = static_cast<TListObject*>(d);
            EXPECT_TRUE(db.dm().QsObject->locate("ID_Object", id));
            list->buttons.value(QStringLiteral("ToolButton2"))->trigger();
            // The list reports the parcel as selected even when it is the card's own. The refusal
            // of a self-link thus comes from the card after the list has closed.
            EXPECT_EQ(list->SelIDObject, id);
            return d->result();
        });
    };
    runner.expect("NewObject", [&](QDialog* d) {
        auto* card = static_cast<TNewObject*>(d);
        pick(own);
        prompt.expect(u("Зельный участок не может ссылаться на себя !"));
        card->sbLinkNew->click();
        pick(other);
        card->sbLinkNew->click();
        // The null is checked in the row being edited, not in the table, where the 2 stays until a
        // Save.
        card->PSelectRound->actions().first()->trigger();
        EXPECT_TRUE(parcels.fieldByName("Area_Round").IsNull());
        // Answering Cancel must leave the address as it was; the expected text is the one the
        // parcel already had when the card opened.
        prompt.expect(u("Выполнить формирование значения"), MbCancel);
        card->SpeedButton13->click();
        EXPECT_EQ(parcels.fieldByName("Address").AsString(), QStringLiteral("вул. 0512300456:01:001:0001"));
        child<QPushButton>(d, "SpeedButton2")->click();
        return d->result();
    });
    parcels.edit();
    EXPECT_EQ(RegisterWindows::exec(QStringLiteral("NewObject"), QStringLiteral("Edit")),
              QStringLiteral("Cancel"));
    EXPECT_EQ(runner.pending(), 0);
    EXPECT_EQ(prompt.pending(), 0);
    // The link was stored at the moment it was chosen, so it outlives the card's Cancel, while the
    // rounding, a field of the parcel's own row, goes back to 2. The link row also carries the
    // number of the linked parcel.
    EXPECT_EQ(all(db, "Select ID_Primary, ID_Object, IKN From ObjectLnk"),
              (QVariantList{own, other, QStringLiteral("0512300456:01:001:0002")}));
    EXPECT_EQ(db.m.value("Select Area_Round From Object Where ID_Object = ?", {own}).toInt(), 2);
}

// A stored parcel linked again to a parcel it links already, in the card's
// list or by another workstation since the card read its links, is told so
// in the card's words; the links stay as they are and nothing is left to be
// posted by the card's Save.
VLM_BOTH_BACKENDS(ParcelCard, LinkedAgainIsSaidInPlainWords, DbKind kind) {
    RegisterDb db(kind);
    const QString otherIkn = QStringLiteral("0512300456:01:001:0002");
    const int own = db.addParcel(QStringLiteral("0512300456:01:001:0001"), 0);
    const int other = db.addParcel(otherIkn, 0);
    const QString thirdIkn = QStringLiteral("0512300456:01:001:0003");
    const int third = db.addParcel(thirdIkn, 0);
    db.start();
    openParcels(db);
    Windows w;
    ScriptedPrompt prompt;
    ScriptedModalRunner runner;
    Dataset& parcels = *db.dm().QbObject;
    Dataset& links = *db.dm().TbObjectLnk;
    ASSERT_TRUE(parcels.locate("ID_Object", own));
    const auto link = [&](TNewObject* card, int id) { linkOnCard(db, runner, card, id); };
    runner.expect("NewObject", [&](QDialog* d) {
        auto* card = static_cast<TNewObject*>(d);
        link(card, other);
        EXPECT_TRUE(prompt.shown().isEmpty());
        // Another workstation links the third parcel meanwhile: the table's
        // key refuses the card's row.
        db.m.run("Insert Into ObjectLnk (ID_Primary, ID_Object, IKN) Values (?, ?, ?)",
                 {own, third, thirdIkn});
        // The first parcel is a duplicate the card can see in its own list. The second was
        // inserted past the card's dataset, so only the table knows of it. Both ways must end in
        // the same message.
        const struct {
            int parcel;
            QString named;
        } cases[] = {{other, otherIkn}, {third, thirdIkn}};
        for (const auto& c : cases) {
            SCOPED_TRACE(c.named.toStdString());
            prompt.expect(u("Участок уже связан с участком ") + c.named);
            link(card, c.parcel);
            EXPECT_EQ(prompt.pending(), 0);
            // The prompt keeps all messages shown so far, so the last one belongs to the link just
            // tried.
            const ScriptedPrompt::Shown said = prompt.shown().value(prompt.shown().size() - 1);
            EXPECT_EQ(said.type, MsgType::Warning);
            EXPECT_EQ(said.text, u("Участок уже связан с участком ") + c.named);
            // A refused link must not stay behind as a half-entered row. In the Insert state it
            // would still be waiting to be posted when the parcel is saved.
            EXPECT_EQ(links.state(), Dataset::State::Browse);
        }
        // The card's list shows both stored links.
        EXPECT_EQ(card->DBGridLnk->model()->rowCount(), 2);
        // Changing the name gives Save something to write, so the stored name proves that the
        // refused links did not stop it.
        typeInto(child<QLineEdit>(d, "Name"), u("Город"));
        child<QPushButton>(d, "SpeedButton1")->click();
        return d->result();
    });
    parcels.edit();
    EXPECT_EQ(RegisterWindows::exec(QStringLiteral("NewObject"), QStringLiteral("Edit")),
              QStringLiteral("Ok"));
    EXPECT_EQ(runner.pending(), 0);
    // One message for each refused link; the first link and the Save add none.
    EXPECT_EQ(prompt.shown().size(), 2);
    EXPECT_TRUE(prompt.unexpected().isEmpty()) << prompt.unexpected().join('|').toStdString();
    // The order is fixed in the query because a table promises none of its own. Two rows of two
    // columns come back as four values.
    EXPECT_EQ(all(db, "Select ID_Primary, ID_Object From ObjectLnk Order By ID_Object"),
              (QVariantList{own, other, own, third}));
    EXPECT_EQ(db.m.value("Select Name From Object Where ID_Object = ?", {own}).toString(), u("Город"));
}

// A new parcel has no key to link by: the parcels chosen with "+" are kept
// and shown in the card, Cancel drops them with the parcel, and Save stores
// them with the parcel's new key in its transaction (a refused link stores
// neither). Nothing is left behind for the saves that follow.
VLM_BOTH_BACKENDS(ParcelCard, LinksOfANewParcelAreStoredWithIt, DbKind kind) {
    RegisterDb db(kind);
    const QString otherIkn = QStringLiteral("0512300456:01:001:0002");
    const QString thirdIkn = QStringLiteral("0512300456:01:001:0003");
    const int other = db.addParcel(otherIkn, 0);
    const int third = db.addParcel(thirdIkn, 0);
    db.start();
    openParcels(db);
    Windows w;
    ScriptedPrompt prompt;
    ScriptedModalRunner runner;
    Dataset& parcels = *db.dm().QbObject;
    const auto link = [&](TNewObject* card, int id) { linkOnCard(db, runner, card, id); };
    // Reads the first column of the pending grid from top to bottom, that is, the numbers of the
    // chosen parcels in the order the card keeps them.
    const auto shown = [](TNewObject* card) {
        QStringList r;
        QAbstractItemModel* m = card->GridLnkPending->model();
        for (int i = 0; i < m->rowCount(); ++i)
            r << m->index(i, 0).data().toString();
        return r;
    };

    // Cancelled: nothing stored, and the next save goes through.
    runner.expect("NewObject", [&](QDialog* d) {
        auto* card = static_cast<TNewObject*>(d);
        typeInto(child<QLineEdit>(d, "Address"), u("вул. Нова, 1"));
        link(card, other);
        EXPECT_EQ(shown(card), QStringList{otherIkn});
        // A new parcel shows the grid of kept links in place of the grid of stored ones.
        // isVisibleTo asks about the state relative to the card, so the answer does not depend on
        // the card itself being on the screen.
        EXPECT_TRUE(card->GridLnkPending->isVisibleTo(card));
        EXPECT_FALSE(card->DBGridLnk->isVisibleTo(card));
        child<QPushButton>(d, "SpeedButton2")->click();
        return d->result();
    });
    parcels.append();
    EXPECT_EQ(RegisterWindows::exec(QStringLiteral("NewObject"), QStringLiteral("New")),
              QStringLiteral("Cancel"));
    // The two parcels are the ones added at the start of the test.
    EXPECT_EQ(db.m.value("Select Count(*) From Object").toInt(), 2);
    EXPECT_EQ(db.m.value("Select Count(*) From ObjectLnk").toInt(), 0);
    EXPECT_EQ(db.dm().TbObjectLnk->state(), Dataset::State::Browse);
    // A different, stored parcel is saved right after the cancelled one. If the kept link or a
    // pending link row had survived the Cancel, it would surface in this save.
    runner.expect("NewObject", [&](QDialog* d) {
        retype(child<QLineEdit>(d, "Address"), u("вул. Змінена, 2"));
        child<QPushButton>(d, "SpeedButton1")->click();
        return d->result();
    });
    ASSERT_TRUE(parcels.locate("ID_Object", other));
    parcels.edit();
    EXPECT_EQ(RegisterWindows::exec(QStringLiteral("NewObject"), QStringLiteral("Edit")),
              QStringLiteral("Ok"));
    EXPECT_EQ(db.m.value("Select Address From Object Where ID_Object = ?", {other}).toString(),
              u("вул. Змінена, 2"));

    // Saved: a refused link refuses the save and stores nothing; without
    // it the parcel is stored with the links kept (a parcel chosen twice
    // once).
    WorkingRows::failOn(db.m, QStringLiteral("ObjectLnk"), QStringLiteral("INSERT"),
                        QStringLiteral("NEW.ID_Object = %1").arg(third));
    // From here on the database refuses a link row pointing to the third parcel, while a link to
    // the other parcel is still accepted. This lasts to the end of the test, so the save can
    // succeed only once the third parcel is off the list.
    runner.expect("NewObject", [&](QDialog* d) {
        auto* card = static_cast<TNewObject*>(d);
        typeInto(child<QLineEdit>(d, "Address"), u("вул. Садова, 3"));
        typeInto(child<QLineEdit>(d, "IKN"), QStringLiteral("0512300456:01:001:0004"));
        link(card, other);
        link(card, third);
        link(card, other);
        // Three choices leave two entries: the repeated parcel is not added again and keeps its
        // first place.
        EXPECT_EQ(shown(card), (QStringList{otherIkn, thirdIkn}));
        prompt.expect(u("injected failure"));
        child<QPushButton>(d, "SpeedButton1")->click();
        EXPECT_EQ(prompt.pending(), 0);
        EXPECT_EQ(parcels.state(), Dataset::State::Insert);
        // Still only the two parcels from the start. The link to the other parcel is not refused
        // by itself, yet it is missing too, so the parcel and its links are stored together or not
        // at all.
        EXPECT_EQ(db.m.value("Select Count(*) From Object").toInt(), 2);
        EXPECT_EQ(db.m.value("Select Count(*) From ObjectLnk").toInt(), 0);
        // The kept links survive the refused save, so the user can correct the list and need not
        // choose the parcels again.
        EXPECT_EQ(shown(card), (QStringList{otherIkn, thirdIkn}));
        // Row 1 is the third parcel, as the list is other, then third. The row has to be made
        // current first, because the delete button acts on the current row.
        card->GridLnkPending->setCurrentIndex(card->GridLnkPending->model()->index(1, 0));
        prompt.expect(u("Вы уверены, что хотите связь с кадастровым номером ") + thirdIkn + u(" ?"), MbOk);
        card->sbLinkDel->click();
        EXPECT_EQ(shown(card), QStringList{otherIkn});
        // Second Save on the same open card, now with only the accepted link left.
        child<QPushButton>(d, "SpeedButton1")->click();
        return d->result();
    });
    parcels.append();
    EXPECT_EQ(RegisterWindows::exec(QStringLiteral("NewObject"), QStringLiteral("New")),
              QStringLiteral("Ok"));
    // The new key is not known beforehand, so it is looked up by the number typed in the card.
    // Without a positive key the link check and the reopening below would be meaningless, hence
    // the ASSERT.
    const int made = db.m.value("Select ID_Object From Object Where IKN = '0512300456:01:001:0004'").toInt();
    ASSERT_GT(made, 0);
    EXPECT_EQ(all(db, "Select ID_Primary, ID_Object, IKN From ObjectLnk"),
              (QVariantList{made, other, otherIkn}));

    // The stored parcel's card shows its stored link.
    runner.expect("NewObject", [&](QDialog* d) {
        auto* card = static_cast<TNewObject*>(d);
        EXPECT_TRUE(card->DBGridLnk->isVisibleTo(card));
        EXPECT_EQ(card->DBGridLnk->model()->rowCount(), 1);
        child<QPushButton>(d, "SpeedButton2")->click();
        return d->result();
    });
    ASSERT_TRUE(parcels.locate("ID_Object", made));
    parcels.edit();
    RegisterWindows::exec(QStringLiteral("NewObject"), QStringLiteral("Edit"));
    EXPECT_EQ(runner.pending(), 0);
    EXPECT_EQ(prompt.pending(), 0);
    EXPECT_TRUE(prompt.unexpected().isEmpty()) << prompt.unexpected().join('|').toStdString();
}

// The street picker refuses a number shorter than ten characters; the farm
// chain cancelled at the oblast list changes nothing.
VLM_BOTH_BACKENDS(ParcelCard, StreetPickerNeedsTerritoryAndCancelledFarmChainChangesNothing, DbKind kind) {
    RegisterDb db(kind);
    // Nine characters, one short of the ten that make up a territory code.
    const int own = db.addParcel(QStringLiteral("051230045"), 0);
    db.m.run("Insert Into Area (ID_Area, Name) Values (5, ?)", {u("Область")});
    db.m.dm2->TbArea->refresh();
    db.start();
    openParcels(db);
    Windows w;
    ScriptedPrompt prompt;
    ScriptedModalRunner runner;
    Dataset& parcels = *db.dm().QbObject;
    ASSERT_TRUE(parcels.locate("ID_Object", own));
    runner.expect("NewObject", [&](QDialog* d) {
        auto* card = static_cast<TNewObject*>(d);
        prompt.expect(u("Перед выбором улицы (проезда) выберите регион"));
        card->SpeedButton6->click();
        runner.expect("ListArea", [](QDialog* list) {
            list->reject();
            return list->result();
        });
        // Only one list answer is queued: giving up at the first list must end the chain without
        // opening another.
        card->sbSelectKsp->click();
        // Checked while the card is still open. After the card's Cancel an unwanted write would be
        // undone and would go unnoticed.
        EXPECT_EQ(parcels.fieldByName("IKN").AsString(), QStringLiteral("051230045"));
        EXPECT_TRUE(parcels.fieldByName("ID_KSP").IsNull());
        child<QPushButton>(d, "SpeedButton2")->click();
        return d->result();
    });
    EXPECT_EQ(RegisterWindows::exec(QStringLiteral("NewObject"), QStringLiteral("Edit")),
              QStringLiteral("Cancel"));
    EXPECT_EQ(runner.pending(), 0);
    EXPECT_EQ(prompt.pending(), 0);
}

// The farm chain: cancelling the district list goes back to the oblast
// list; a chosen farm writes the ten-digit code in front of the number's
// groups and the farm's key.
VLM_BOTH_BACKENDS(ParcelCard, FarmChainWritesNumberAndFarm, DbKind kind) {
    RegisterDb db(kind);
    const int own = db.addParcel(QStringLiteral("1234567890:01:001:0001"), 0);
    db.m.run("Insert Into Area (ID_Area, Name) Values (5, ?)", {u("Область")});
    db.m.run("Insert Into Region (ID_Area, ID_Region, Name) Values (5, 123, ?)", {u("Район")});
    db.m.run("Insert Into Advice (ID_Code, ID_Area, ID_Region, ID_Advice, Name) Values (1, 5, 123, 456, ?)",
             {u("Рада")});
    // The farm refers to the council by 1, the ID_Code of its row. The 456 in that row's ID_Advice
    // is the part that enters the number.
    db.m.run("Insert Into Ksp (ID_Ksp, ID_Advice, ID_Firm, Name) Values (7, 1, 1, ?)", {u("Агрофірма")});
    db.m.dm2->TbArea->refresh();
    db.start();
    openParcels(db);
    Dataset& parcels = *db.dm().QbObject;
    ASSERT_TRUE(parcels.locate("ID_Object", own));
    QStringList shown;
    // One answer per list in the order they open. The Cancel at the first district list sends the
    // chain back to the oblast list, so both lists appear twice. "Selected" from the council list
    // moves the chain on just as "Ok" does. The callback returns only this closing word, no key.
    // Six answers serve exactly six lists.
    QStringList answers{"Ok", "Cancel", "Ok", "Ok", "Selected", "Ok"};
    EXPECT_TRUE(ParcelCard::PickFarm(parcels, [&](const QString& list, const QString& mode) {
        EXPECT_EQ(mode, QStringLiteral("Select"));
        shown << list;
        return answers.takeFirst();
    }));
    EXPECT_EQ(shown,
              (QStringList{"ListArea", "ListRegion", "ListArea", "ListRegion", "ListAdvice", "ListKSP"}));
    // Only the code before the first colon is replaced: 1234567890 becomes 0512300456, while the
    // groups 01:001:0001 stay.
    EXPECT_EQ(parcels.fieldByName("IKN").AsString(), QStringLiteral("0512300456:01:001:0001"));
    EXPECT_EQ(parcels.fieldByName("ID_KSP").AsInteger(), 7);
    parcels.cancel();
}

// The sort buttons order the parcel list by their index (key, cadastral
// number, address) and keep the parcel the list stood on.
VLM_BOTH_BACKENDS(ParcelList, SortButtonsFollowTheirIndexAndKeepTheRow, DbKind kind) {
    RegisterDb db(kind);
    // Numbers and addresses are crossed on purpose, so that each sort gives an order of its own:
    // a, b, c by key; b, c, a by number; c, a, b by address. Two equal orders would hide a button
    // tied to the wrong index.
    const int a = db.addParcel(QStringLiteral("0512300456:01:001:0003"), 0, u("вул. Вишнева, 2"));
    const int b = db.addParcel(QStringLiteral("0512300456:01:001:0001"), 0, u("вул. Садова, 1"));
    const int c = db.addParcel(QStringLiteral("0512300456:01:001:0002"), 0, u("вул. Абрикосова, 9"));
    db.start();
    openParcels(db);
    Windows w;
    ScriptedPrompt prompt;
    ScriptedModalRunner runner;
    Dataset& list = *db.dm().QsObject;
    // Walking through the list moves its current row, so the key is remembered and located again
    // afterwards. Otherwise the next button would start from the end of the list and the check for
    // the kept row would fail.
    const auto order = [&] {
        QVariantList ids;
        const int here = list.fieldByName("ID_Object").AsInteger();
        for (list.first(); !list.eof(); list.next())
            ids << list.fieldByName("ID_Object").AsInteger();
        list.locate("ID_Object", here);
        return ids;
    };
    runner.expect("ListObject", [&](QDialog* d) {
        auto* l = static_cast<TListObject*>(d);
        EXPECT_TRUE(l->sbSortNumber->isChecked());
        // Parcel c is last by key, first by address and in the middle by number. Keeping the
        // position instead of the parcel would therefore be noticed.
        EXPECT_TRUE(list.locate("ID_Object", c));
        struct Case {
            QToolButton* button;
            QVariantList ids;
        } cases[] = {
            {l->sbSortCode, {a, b, c}},
            {l->sbSortFamily, {c, a, b}},
            {l->sbSortNumber, {b, c, a}},
        };
        // The number order is the one the list opens with, so its button comes last, when clicking
        // it is a real change.
        for (const Case& s : cases) {
            s.button->click();
            EXPECT_TRUE(s.button->isChecked()) << s.button->objectName().toStdString();
            // Read before order() runs, because that walk relocates the row itself.
            EXPECT_EQ(list.fieldByName("ID_Object").AsInteger(), c) << s.button->objectName().toStdString();
            EXPECT_EQ(order(), s.ids) << s.button->objectName().toStdString();
        }
        d->reject();
        return d->result();
    });
    RegisterWindows::exec(QStringLiteral("ListObject"), QStringLiteral("Select"));
    EXPECT_EQ(runner.pending(), 0);
}

// The street picker on a number with a territory: the list shows only that
// territory's streets; the chosen street is written and shown, a cancelled
// list writes nothing; a key typed in the street's box shows its street. A
// double-click on the holders opens the holder card on the holder in
// "Edit"; on a parcel without holders it opens nothing.
VLM_BOTH_BACKENDS(ParcelCard, StreetChosenAndHolderOpenedByDoubleClick, DbKind kind) {
    RegisterDb db(kind);
    const int own = db.addParcel(QStringLiteral("0512300456:01:001:0001"), 0);
    const int bare = db.addParcel(QStringLiteral("0512300456:01:001:0002"), 0);
    db.addHolder(own);
    for (const auto& [code, name] : {std::pair{"0512300456", "Садова"}, std::pair{"0512300457", "Чужа"}})
        db.m.run("Insert Into Street (ID_Kuatu, NameStreet) Values (?, ?)",
                 {QString::fromLatin1(code), u(name)});
    // The database assigns the street keys, so both are read back by their territory code.
    const int street = db.m.value("Select ID_Street From Street Where ID_Kuatu = '0512300456'").toInt();
    const int other = db.m.value("Select ID_Street From Street Where ID_Kuatu = '0512300457'").toInt();
    db.start();
    // The streets were inserted by plain SQL, past this dataset, and it has to read them again.
    db.m.dm2->TbStreet->refresh();
    openParcels(db);
    Windows w;
    ScriptedPrompt prompt;
    ScriptedModalRunner runner;
    Dataset& parcels = *db.dm().QbObject;
    ASSERT_TRUE(parcels.locate("ID_Object", own));
    runner.expect("NewObject", [&](QDialog* d) {
        auto* card = static_cast<TNewObject*>(d);
        runner.expect("ListStreet", [](QDialog* l) {
            l->reject();
            return l->result();
        });
        card->SpeedButton6->click();
        EXPECT_TRUE(parcels.fieldByName("ID_Street").IsNull());
        runner.expect("ListStreet", [&](QDialog* l) {
            Dataset& streets = *db.m.dm2->TbStreet;
            // Only the street of the parcel's own territory is left, so the selection below needs
            // no locate first.
            EXPECT_EQ(columnOf(streets, "NameStreet"), QStringList{u("Садова")});
            child<QAction>(l, "tbSelect")->trigger();
            return l->result();
        });
        card->SpeedButton6->click();
        EXPECT_EQ(parcels.fieldByName("ID_Street").AsInteger(), street);
        EXPECT_EQ(card->EditStreet->text(), u("Садова"));
        // A key typed in the street's box shows its street at once.
        auto* key = child<QLineEdit>(d, "ID_Street");
        EXPECT_EQ(key->text(), QString::number(street));
        // The box is emptied first so that the typed digits replace the old key and do not join
        // it. The second street belongs to another territory and its name still appears: the limit
        // of the list does not apply to a typed key.
        key->clear();
        typeInto(key, QString::number(other));
        EXPECT_EQ(card->EditStreet->text(), u("Чужа"));
        // The parcel's own street is put back, since this is the key the Save below is expected to
        // store.
        key->clear();
        typeInto(key, QString::number(street));
        EXPECT_EQ(card->EditStreet->text(), u("Садова"));

        runner.expect("NewUser", [&](QDialog* h) {
            EXPECT_EQ(static_cast<TCardWindow*>(h)->Hint(), QStringLiteral("Edit"));
            EXPECT_EQ(db.dm().TbUser->state(), Dataset::State::Edit);
            // Cancelling the holder card closes only that card; the parcel card beneath stays open
            // and goes on to its own Save.
            child<QPushButton>(h, "SpeedButton2")->click();
            return h->result();
        });
        emit card->DBGridUser->doubleClicked(card->DBGridUser->model()->index(0, 0));
        child<QPushButton>(d, "SpeedButton1")->click();
        return d->result();
    });
    EXPECT_EQ(RegisterWindows::exec(QStringLiteral("NewObject"), QStringLiteral("Edit")),
              QStringLiteral("Ok"));
    EXPECT_EQ(db.m.value("Select ID_Street From Object Where ID_Object = ?", {own}).toInt(), street);

    ASSERT_TRUE(parcels.locate("ID_Object", bare));
    runner.expect("NewObject", [&](QDialog* d) {
        auto* card = static_cast<TNewObject*>(d);
        // With no holders the grid has no row to point at, which is why the double-click below
        // carries an invalid index. No answer for a holder card is queued.
        EXPECT_TRUE(db.dm().TbUser->isEmpty());
        emit card->DBGridUser->doubleClicked(QModelIndex()); // no card
        child<QPushButton>(d, "SpeedButton2")->click();
        return d->result();
    });
    RegisterWindows::exec(QStringLiteral("NewObject"), QStringLiteral("Edit"));
    EXPECT_EQ(runner.pending(), 0);
    EXPECT_EQ(prompt.pending(), 0);
}
