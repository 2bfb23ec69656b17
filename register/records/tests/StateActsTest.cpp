// State acts and registration cards from the register: the number after the
// register's last one is proposed, short and held numbers are refused, the
// card's answer decides the link, and a new card takes its holder's kind,
// the parcel's act and the holder's decision.
#include "data/ModuleHost.h"
#include "data/RegisterNumberText.h"
#include "data/RegisterNumberValue.h"
#include "data/tests/WorkingRows.h"
#include "forms/CardKitUi.h"
#include "platform/dataset/DatasetField.h"
#include "platform/sql/SqlDialect.h"
#include "register/DetailCommands.h"
#include "register/main/FMain.h"
#include "register/records/ParcelDocuments.h"
#include "register/records/RegisterWindowsUi.h"
#include "register/records/RegistryNumbers.h"
#include "register/tests/LaterLinks.h"
#include "register/tests/RegisterFixture.h"
#include "testsupport/ScriptedPrompt.h"

#include <QAction>
#include <QCoreApplication>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <gtest/gtest.h>

#include <algorithm>

namespace {
using Doc = RegistryNumbers::Document;

QString u(const char* s) {
    return QString::fromUtf8(s);
}

// The one-line prompt: records what it proposed, answers from the test.
struct NumberPrompt {
    QStringList captions, proposals;
    QString answer;
    bool ok = true;
    NumberPrompt() {
        ShellLinks::services().AskLine = [this](const QString& caption, QString& text) {
            captions << caption;
            proposals << text;
            if (ok && !answer.isNull())
                text = answer;
            return ok;
        };
    }
    ~NumberPrompt() { ShellLinks::services().AskLine = nullptr; }
};

// Automatic numbering switched off for its lifetime.
struct NoAutoNumbers : ModuleHost {
    NoAutoNumbers() { SetModuleHost(this); }
    ~NoAutoNumbers() override { SetModuleHost(nullptr); }
    bool AutoNumberBlanks() const override { return false; }
};

// A stand-in for the act or card window: records each opening (mode, the
// number on the register's row, its state) and answers as told.
struct Card {
    struct Opening {
        QString mode, number;
        Dataset::State state;
    };
    QList<Opening> openings;
    QString answer = QStringLiteral("Cancel");
    LaterLink<bool(Details::CardMode)>& link;
    Card(LaterLink<bool(Details::CardMode)>& l, Dataset* documents, const QString& column) : link(l) {
        link = [this, documents, column](Details::CardMode mode) {
            openings << Opening{modeName(mode), documents->fieldByName(column).AsString(),
                                documents->state()};
            return answer == QLatin1String("Ok");
        };
    }
    ~Card() { link = nullptr; }
};

struct Subject {
    Doc doc;
    const char* table;
    const char* link;
    const char* column;
    LaterLink<bool(Details::CardMode)>* card;
    Dataset* TDM1::*documents;
    // The number the register proposes after its last row, one it holds in
    // other letter case, one it holds written with a blank and "№", and a
    // new one typed loosely with its normal form.
    const char *next, *heldOtherCase, *heldLoosely, *typed, *stored;
};
const Subject kSubjects[] = {
    {Doc::GosAkt, "GosAkt", "GosaktLnk", "Blank_Num", &ParcelDocuments::GosaktCard, &TDM1::QbGosAkt,
     "АБ000124", "аб000123", "АБ № 000100", "аб 000124", "АБ000124"},
    // The card register's last row is not its largest number: the proposal
    // follows the largest of the series.
    {Doc::RegCard, "RegCard", "RegCardLnk", "C_Number", &ParcelDocuments::RegCardCard, &TDM1::QbRegCard,
     "КВ000011", "кв000010", "КВ № 000009", "кв-00077", "КВ-000077"},
};

// One parcel with a holder, two acts and two cards already numbered.
struct ActsDb : RegisterDb {
    int parcel = 0;
    explicit ActsDb(DbKind kind, bool withHolder = true) : RegisterDb(kind) {
        parcel = addParcel(QStringLiteral("0512300456:01:001:0001"), 0);
        if (withHolder)
            addHolder(parcel);
        for (const char* n : {"АБ000100", "АБ000123"})
            build.act({.Blank_Num = u(n)});
        for (const char* n : {"КВ000010", "КВ000009"})
            build.card({.C_Number = u(n)});
    }
    void go() { ASSERT_TRUE(startOn(parcel)); }
    int rows(const Subject& s) { return count(QStringLiteral("Select Count(*) From ") + s.table); }
    int links(const Subject& s) {
        return count(QStringLiteral("Select Count(*) From %1 Where ID_Object = ?").arg(s.link), {parcel});
    }
};
} // namespace

// The pop-up "Создать" always asks; the proposal follows the last row of the
// register; a cancelled prompt, fewer than eight characters and a number the
// register holds in any letter case or spelling create nothing. A number
// taken is stored in normal form with its link before the card opens, and
// both stay when the card is cancelled.
VLM_BOTH_BACKENDS(StateActs, NumberProposalAndRefusals, DbKind kind) {
    ActsDb db(kind);
    db.go();
    ScriptedPrompt prompt;
    for (const Subject& s : kSubjects) {
        Card card(*s.card, db.dm().*s.documents, QString::fromLatin1(s.column));
        const int before = db.rows(s);
        enum Why { Cancelled, Short, TooLong, Held };
        const struct {
            const char* answer;
            Why why;
        } refusals[] = {
            {"АБ999999", Cancelled}, {"АБ00012", Short},               // seven characters
            {"  АБ00012  ", Short},  {"ABCDEFGHIJKLMNOPQR1", TooLong}, // 24 characters in normal form
            {s.heldOtherCase, Held}, {s.heldLoosely, Held},
        };
        for (const auto& r : refusals) {
            NumberPrompt ask;
            ask.ok = r.why != Cancelled;
            ask.answer = u(r.answer);
            if (r.why == Held)
                prompt.expect(RegistryNumbers::HeldMessage(s.doc, u(r.answer)));
            if (r.why == Short)
                prompt.expect(RegistryNumbers::ShortMessage(u(r.answer)));
            if (r.why == TooLong)
                prompt.expect(RegisterNumberText::TooLongMessage(u(r.answer), 20));
            ParcelDocuments::AppendDocument(s.doc);
            EXPECT_EQ(ask.captions, QStringList{RegistryNumbers::Caption(s.doc)});
            EXPECT_EQ(ask.proposals, QStringList{u(s.next)}) << s.table;
            EXPECT_EQ(db.rows(s), before) << s.table << " " << r.answer;
            EXPECT_EQ(prompt.pending(), 0) << r.answer;
        }
        EXPECT_TRUE(card.openings.isEmpty());

        NumberPrompt ask;
        ask.answer = u(s.typed);
        ParcelDocuments::AppendDocument(s.doc);
        EXPECT_EQ(db.rows(s), before + 1);
        EXPECT_EQ(db.links(s), 1);
        EXPECT_EQ(db.count(QStringLiteral("Select Count(*) From %1 Where %2 = ?").arg(s.table, s.column),
                           {u(s.stored)}),
                  1)
            << s.stored;
        ASSERT_EQ(card.openings.size(), 1);
        EXPECT_EQ(card.openings[0].mode, QStringLiteral("Edit"));
        EXPECT_EQ(card.openings[0].number, u(s.stored));
        EXPECT_EQ(card.openings[0].state, Dataset::State::Browse);
    }
    EXPECT_EQ(db.dm().QiGosAkt->recordCount(), 1);
    EXPECT_EQ(db.dm().QiRegCard->recordCount(), 1);
}

// An empty register proposes a number that passes: confirming it creates
// the document. A number of more than six digits is stored whole.
VLM_BOTH_BACKENDS(StateActs, ProposalsPassAndNumbersStayWhole, DbKind kind) {
    ActsDb db(kind);
    db.m.run(QStringLiteral("Delete From GosAkt"));
    db.m.run(QStringLiteral("Delete From RegCard"));
    db.go();
    ScriptedPrompt prompt;
    for (const Subject& s : kSubjects) {
        Card card(*s.card, db.dm().*s.documents, QString::fromLatin1(s.column));
        {
            NumberPrompt ask;
            ParcelDocuments::AppendDocument(s.doc);
            EXPECT_EQ(ask.proposals, QStringList{QStringLiteral("00000001")});
        }
        {
            NumberPrompt ask;
            ask.answer = u("кв 0000000002");
            ParcelDocuments::AppendDocument(s.doc);
            EXPECT_EQ(ask.proposals, QStringList{QStringLiteral("00000002")});
        }
        const QVariantList numbers = TestDb::runAll(
            db.m.conn(), QStringLiteral("Select %1 From %2 Order By %1").arg(s.column, s.table));
        EXPECT_EQ(numbers, (QVariantList{QStringLiteral("00000001"), u("КВ0000000002")})) << s.table;
    }
    EXPECT_EQ(prompt.pending(), 0);
    EXPECT_EQ(RegistryNumbers::Passing(u("АБ12")), u("АБ000012"));
    EXPECT_EQ(RegistryNumbers::Passing(u("АБВГДЕЖЗ")), u("АБВГДЕЖЗ"));
}

// Numbers of one series compare by value, leading zeros aside, on the
// numbers written by an earlier version with eight characters beside the
// shorter ones: the list sorted by number (through its index) follows the
// values as computed here, a number is held in any width, and the proposal
// follows the greatest value of the last row's series.
VLM_BOTH_BACKENDS(StateActs, NumbersCompareByValue, DbKind kind) {
    RegisterDb db(kind);
    const int parcel = db.addParcel(QStringLiteral("0512300456:01:001:0001"), 0);
    const QStringList numbers = {u("К000010"),   u("К0000011"), u("К000009"),  u("АБ000123"), u("К0000008"),
                                 u("АБ1000000"), u("АБ999999"), u("К0000100"), u("АБ000124")};
    for (const QString& n : numbers) {
        db.build.act({.Blank_Num = n});
        db.build.card({.C_Number = n});
    }
    ASSERT_TRUE(db.startOn(parcel));
    // Expected: by series, then by the value of the digits.
    QStringList byValue = numbers;
    std::sort(byValue.begin(), byValue.end(), [](const QString& a, const QString& b) {
        const auto pa = RegisterNumberValue::Split(a), pb = RegisterNumberValue::Split(b);
        if (pa.Series != pb.Series)
            return pa.Series < pb.Series;
        return pa.Digits.toLongLong() < pb.Digits.toLongLong();
    });
    ASSERT_EQ(byValue.first(), u("АБ000123"));
    ASSERT_EQ(byValue.last(), u("К0000100"));
    const struct {
        Doc doc;
        Dataset* TDM1::*list;
        const char* column;
        QString key;
        const char* table;
        const char* index;
    } lists[] = {
        {Doc::GosAkt, &TDM1::QbGosAkt, "Blank_Num", RegisterNumberValue::kActKey, "GosAkt",
         "SE_GosAkt_BlankValue"},
        {Doc::RegCard, &TDM1::QbRegCard, "C_Number", RegisterNumberValue::kCardKey, "RegCard",
         "SE_RegCard_NumberValue"},
    };
    const SqlDialect& d = db.m.conn().dialect();
    for (const auto& l : lists) {
        SCOPED_TRACE(l.table);
        Dataset& list = *(db.dm().*l.list);
        list.close();
        list.setIndexFieldNames(l.key);
        list.open();
        QStringList shown;
        for (list.first(); !list.eof(); list.next())
            shown << list.fieldByName(QString::fromLatin1(l.column)).AsString();
        EXPECT_EQ(shown, byValue);

        // Held in any width and letter case; free when no width has it.
        for (const char* held : {"К11", "к0000000011", "К000100", "АБ0999999", "аб 1000000"})
            EXPECT_TRUE(RegistryNumbers::Held(l.doc, u(held))) << held;
        for (const char* free : {"К000012", "К0000101", "АБ10000000", "КВ000011"})
            EXPECT_FALSE(RegistryNumbers::Held(l.doc, u(free))) << free;

        // The last row is К0000100: the proposal is the next value, as wide
        // as the proposals are; in another series its own greatest.
        EXPECT_EQ(RegistryNumbers::Proposal(l.doc), u("К0000101"));
        EXPECT_EQ(RegistryNumbers::GreatestOfSeries(l.doc, u("аб12")), u("АБ1000000"));
        EXPECT_EQ(RegistryNumbers::NextInSeries(l.doc, u("АБ000001")), u("АБ1000001"));
        EXPECT_EQ(RegistryNumbers::NextInSeries(l.doc, u("ЯЯ000007")), u("ЯЯ000008"));

        // The sort reads the number's index.
        const QString sorted =
            QStringLiteral("Select * From (%1 From %2) vlm_q Order By vlm_q.%3")
                .arg(RegisterNumberValue::SelectWithKey(QString::fromLatin1(l.column), l.key),
                     QString::fromLatin1(l.table), l.key);
        QSqlQuery q(db.m.conn().database());
        if (kind == DbKind::PostgreSQL) {
            ASSERT_TRUE(q.exec(QStringLiteral("SET enable_seqscan = off")));
        }
        ASSERT_TRUE(q.exec(QStringLiteral("EXPLAIN ") +
                           (kind == DbKind::PostgreSQL ? QString() : QStringLiteral("QUERY PLAN ")) +
                           d.adaptSql(sorted)))
            << q.lastError().text().toStdString();
        QString plan;
        while (q.next())
            plan += q.value(q.record().count() - 1).toString() + QLatin1Char('\n');
        EXPECT_TRUE(plan.contains(QString::fromLatin1(l.index), Qt::CaseInsensitive)) << plan.toStdString();
        if (kind == DbKind::PostgreSQL)
            q.exec(QStringLiteral("RESET enable_seqscan"));
    }
}

// The toolbar: with automatic numbering the number is asked before the card
// opens on the new row; the card's Cancel leaves nothing, its "Ok" links the
// document, and the next click opens that document. Without automatic
// numbering the card opens at once on a row without a number, while the
// pop-up still asks.
VLM_BOTH_BACKENDS(StateActs, ToolbarAsksByTheSettingAndLinksOnOk, DbKind kind) {
    ActsDb db(kind);
    db.go();
    ScriptedPrompt prompt;
    for (const Subject& s : kSubjects) {
        Dataset* documents = db.dm().*s.documents;
        Card card(*s.card, documents, QString::fromLatin1(s.column));
        const int before = db.rows(s);
        {
            NumberPrompt ask;
            ask.answer = u(s.typed);
            ParcelDocuments::DocumentCommand(s.doc);
            EXPECT_EQ(ask.proposals, QStringList{u(s.next)});
            ASSERT_EQ(card.openings.size(), 1);
            EXPECT_EQ(card.openings[0].mode, QStringLiteral("Edit"));
            EXPECT_EQ(card.openings[0].number, u(s.typed));
            EXPECT_EQ(card.openings[0].state, Dataset::State::Insert);
            EXPECT_EQ(documents->state(), Dataset::State::Browse);
            EXPECT_EQ(db.rows(s), before);
            EXPECT_EQ(db.links(s), 0);

            card.answer = QStringLiteral("Ok");
            ParcelDocuments::DocumentCommand(s.doc);
            EXPECT_EQ(db.rows(s), before + 1);
            EXPECT_EQ(db.links(s), 1);
            EXPECT_EQ(ask.proposals.size(), 2);
        }
        // Now the parcel has one: the card opens on it, nothing is asked.
        card.openings.clear();
        {
            NumberPrompt ask;
            ParcelDocuments::DocumentCommand(s.doc);
            EXPECT_TRUE(ask.proposals.isEmpty());
        }
        ASSERT_EQ(card.openings.size(), 1);
        EXPECT_EQ(card.openings[0].number, u(s.stored));
        EXPECT_EQ(card.openings[0].state, Dataset::State::Browse);
        EXPECT_EQ(db.rows(s), before + 1);
    }

    // Automatic numbering off, on a second parcel with a holder.
    NoAutoNumbers off;
    const int other = db.addParcel(QStringLiteral("0512300456:01:001:0002"), 0);
    db.addHolder(other);
    db.dm().QbObject->refresh();
    ASSERT_TRUE(db.dm().QbObject->locate(QStringLiteral("ID_Object"), other));
    for (const Subject& s : kSubjects) {
        Card card(*s.card, db.dm().*s.documents, QString::fromLatin1(s.column));
        NumberPrompt ask;
        ask.ok = false;
        ParcelDocuments::DocumentCommand(s.doc);
        EXPECT_TRUE(ask.proposals.isEmpty()) << s.table;
        ASSERT_EQ(card.openings.size(), 1);
        EXPECT_EQ(card.openings[0].number, QString());
        EXPECT_EQ(card.openings[0].state, Dataset::State::Insert);
        ParcelDocuments::AppendDocument(s.doc);
        EXPECT_EQ(ask.proposals.size(), 1) << s.table;
    }
    EXPECT_EQ(prompt.pending(), 0);
}

// A new card takes the right of its holder's owner type and its kind (4 for
// owner type 11, 3 for a legal entity's type, else 1; the defaults when the
// type is unknown), the parcel's current act with its legal form, and the
// holder's decision with its blank number as the note.
VLM_BOTH_BACKENDS(StateActs, NewCardTakesHolderActAndDecision, DbKind kind) {
    ActsDb db(kind, false);
    db.m.run("Delete From TypeOwner");
    const struct {
        int type, right;
        bool legal;
    } types[] = {{11, 5, true}, {20, 6, true}, {21, 7, false}};
    for (const auto& t : types)
        db.m.run("Insert Into TypeOwner (ID_TypeOwner, Number, Name, ID_TypeUser, ID_TypeRight) "
                 "Values (?, ?, ?, ?, ?)",
                 {t.type, QString::number(t.type), QStringLiteral("тип"), t.legal, t.right});
    db.m.run("Insert Into Decision (ID_Kuatu, Name, Blank_Num) Values (?, ?, ?)",
             {QStringLiteral("05123"), u("Рішення ради"), u(" АА123 ")});
    const int decision = db.m.value("Select Max(ID_Decision) From Decision").toInt();
    db.m.run("Insert Into Decision (ID_Kuatu, Name, Blank_Num) Values (?, ?, ?)",
             {QStringLiteral("05123"), u("Без бланку"), u("  ")});
    const int blankless = db.m.value("Select Max(ID_Decision) From Decision").toInt();

    const struct {
        QVariant ownerType, decision;
        bool withAct;
        QVariant right, kind, note;
    } cases[] = {
        {11, decision, true, 5, 4, u("Рішення ради АА123")},
        {20, blankless, false, 6, 3, QVariant()},
        {21, QVariant(), false, 7, 1, QVariant()},
        {99, QVariant(), false, 1, 1, QVariant()}, // not in the directory: the new card's defaults
    };
    QList<int> parcels;
    for (const auto& c : cases) {
        const int p = db.addParcel(
            QStringLiteral("0512300456:01:002:%1").arg(parcels.size() + 1, 4, 10, QLatin1Char('0')), 0);
        db.addHolder(p, c.ownerType);
        db.m.run("Update UserRec Set ID_Decision = ? Where ID_Object = ?", {c.decision, p});
        if (c.withAct) {
            db.m.run("Insert Into GosAkt (Blank_Num, ID_TypeLegal) Values (?, 8)", {u("ВВ000001")});
            db.m.run("Insert Into GosaktLnk (ID_Gosakt, ID_User, ID_Object) Values (?, ?, ?)",
                     {db.m.value("Select Max(ID_Gosakt) From GosAkt"),
                      db.m.value("Select ID_User From UserRec Where ID_Object = ?", {p}), p});
        }
        parcels << p;
    }
    db.go();
    Card card(ParcelDocuments::RegCardCard, db.dm().QbRegCard, QStringLiteral("C_Number"));
    ScriptedPrompt prompt;
    for (int i = 0; i < int(std::size(cases)); ++i) {
        const auto& c = cases[i];
        ASSERT_TRUE(db.dm().QbObject->locate(QStringLiteral("ID_Object"), parcels[i]));
        NumberPrompt ask;
        ask.answer = QStringLiteral("НН00000%1").arg(i + 1);
        ParcelDocuments::AppendDocument(Doc::RegCard);
        QVariantList row;
        for (const char* column :
             {"ID_TypeRight", "ID_TypeUser", "Card_Note", "ID_Gosakt", "ID_TypeLegal", "IKN"})
            row << db.m.value(QStringLiteral("Select %1 From RegCard Where C_Number = ?").arg(column),
                              {QStringLiteral("НН00000%1").arg(i + 1)});
        EXPECT_EQ(row[0].toInt(), c.right.toInt()) << i;
        EXPECT_EQ(row[1].toInt(), c.kind.toInt()) << i;
        EXPECT_EQ(row[2].toString(), c.note.toString()) << i;
        EXPECT_EQ(row[3].isNull(), !c.withAct) << i;
        if (c.withAct) {
            EXPECT_EQ(row[4].toInt(), 8);
        }
        EXPECT_EQ(row[5].toString(), db.dm().QbObject->fieldByName(QStringLiteral("IKN")).AsString());
    }
    EXPECT_EQ(card.openings.size(), int(std::size(cases)));
}

// Without its card nothing happens, not even the prompt; a parcel without a
// holder is refused by the pop-up with its message; "Изменить" without the
// parcel's document says where to look.
VLM_BOTH_BACKENDS(StateActs, RefusalsBeforeAnythingIsStored, DbKind kind) {
    ActsDb db(kind, false);
    db.go();
    ScriptedPrompt prompt;
    NumberPrompt ask;
    for (const Subject& s : kSubjects) {
        const int before = db.rows(s);
        ParcelDocuments::DocumentCommand(s.doc);
        ParcelDocuments::AppendDocument(s.doc);
        ParcelDocuments::EditDocument(s.doc);
        EXPECT_EQ((db.dm().*s.documents)->state(), Dataset::State::Browse);

        Card card(*s.card, db.dm().*s.documents, QString::fromLatin1(s.column));
        ParcelDocuments::DocumentCommand(s.doc); // no holder: nothing
        prompt.expect(ParcelDocuments::NoHolderMessage());
        ParcelDocuments::AppendDocument(s.doc);
        prompt.expect(ParcelDocuments::NotFoundMessage(s.doc));
        ParcelDocuments::EditDocument(s.doc);
        EXPECT_EQ(prompt.pending(), 0);
        EXPECT_TRUE(card.openings.isEmpty());
        EXPECT_EQ(db.rows(s), before);
    }
    EXPECT_TRUE(ask.proposals.isEmpty());
}

// A document and its link are stored together: a refused link leaves no
// document, from the pop-up or the toolbar, and the register stays usable.
VLM_BOTH_BACKENDS(StateActs, DocumentAndLinkAllOrNothing, DbKind kind) {
    ActsDb db(kind);
    db.go();
    ScriptedPrompt prompt;
    for (const Subject& s : kSubjects) {
        Dataset* documents = db.dm().*s.documents;
        Card card(*s.card, documents, QString::fromLatin1(s.column));
        const int before = db.rows(s);
        const int shown = documents->recordCount();
        WorkingRows::failOn(db.m, QString::fromLatin1(s.link), QStringLiteral("INSERT"));
        NumberPrompt ask;
        ask.answer = u(s.typed);
        EXPECT_THROW(ParcelDocuments::AppendDocument(s.doc), VlmError);
        EXPECT_EQ(db.rows(s), before) << s.table;
        EXPECT_EQ(documents->state(), Dataset::State::Browse);
        EXPECT_EQ(documents->recordCount(), shown);
        EXPECT_TRUE(card.openings.isEmpty());

        // The toolbar's document, confirmed on its card, goes back too.
        card.answer = QStringLiteral("Ok");
        EXPECT_THROW(ParcelDocuments::DocumentCommand(s.doc), VlmError);
        EXPECT_EQ(card.openings.size(), 1);
        EXPECT_EQ(db.rows(s), before) << s.table;
        EXPECT_EQ(documents->state(), Dataset::State::Browse);
        EXPECT_EQ(documents->recordCount(), shown);
    }
}

// The window's items: the pop-up enables "Изменить" once the parcel has a
// document and "Создать" for a parcel with a holder; the toolbar button and
// the pop-up reach the commands.
TEST(GuiStateActs, ItemsOfTheWindow) {
    ActsDb db(DbKind::SQLite);
    db.go();
    QMdiArea area;
    auto* main = new TMain;
    area.addSubWindow(main)->show();
    area.show();
    QCoreApplication::processEvents();
    ScriptedPrompt prompt;
    for (const Subject& s : kSubjects) {
        Card card(*s.card, db.dm().*s.documents, QString::fromLatin1(s.column));
        const QString base = s.doc == Doc::GosAkt ? QStringLiteral("Gosakt") : QStringLiteral("RegCard");
        QMenu* popup = main->PopupMenu(QStringLiteral("pMenu") + base);
        ASSERT_TRUE(popup);
        QAction* edit = main->Item(QStringLiteral("n") + base + QStringLiteral("Edit"));
        QAction* append = main->Item(QStringLiteral("n") + base + QStringLiteral("Append"));
        ASSERT_TRUE(edit && append);
        EXPECT_TRUE(popup->actions().contains(edit) && popup->actions().contains(append));
        emit popup->aboutToShow();
        EXPECT_FALSE(edit->isEnabled());
        EXPECT_TRUE(append->isEnabled());

        NumberPrompt ask;
        ask.answer = u(s.typed);
        append->trigger();
        EXPECT_EQ(db.links(s), 1);
        emit popup->aboutToShow();
        EXPECT_TRUE(edit->isEnabled());
        main->Item(QStringLiteral("tbNew") + base)->trigger();
        ASSERT_EQ(card.openings.size(), 2);
        EXPECT_EQ(card.openings[1].number, u(s.stored));
    }
    EXPECT_EQ(prompt.pending(), 0);
    RegisterWindows::reset();
}
