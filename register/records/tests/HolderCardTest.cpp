// The holder card and the holder list on both back ends: the subject by the
// ownership form, the share field, the links panel and links, the decision's
// date, the log row only for a change, and the list's create on an empty
// parcel.
#include "directories/FDirectory.h"
#include "forms/CardKitUi.h"
#include "platform/dataset/DatasetField.h"
#include "register/records/EdUser.h"
#include "register/records/HolderLogic.h"
#include "register/records/LstObjUser.h"
#include "register/records/RegisterWindowsUi.h"
#include "register/tests/RegisterFixture.h"
#include "testsupport/ScriptedModalRunner.h"
#include "testsupport/ScriptedPrompt.h"
#include "testsupport/Typing.h"

#include <QAction>
#include <QButtonGroup>
#include <QComboBox>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QToolButton>
#include <gtest/gtest.h>

namespace {
QString u(const char* s) {
    return QString::fromUtf8(s);
}

struct Windows {
    ~Windows() {
        RegisterWindows::reset();
        DirectoryWindows::reset();
    }
};

// Ownership forms: 1 a person, 2 a person's share, 4 a legal entity.
struct HolderDb : RegisterDb {
    int parcel = 0, people = 0, firm = 0;
    explicit HolderDb(DbKind kind, bool withHolder = true) : RegisterDb(kind) {
        m.run("Delete From TypeOwner");
        for (const auto& [id, legal, right] :
             {std::tuple{1, false, 1}, std::tuple{2, false, 2}, std::tuple{4, true, 1}})
            build.ownership({.ID_TypeOwner = id,
                             .Number = QString::number(id),
                             .Name = QStringLiteral("form %1").arg(id),
                             .ID_TypeUser = legal,
                             .ID_TypeRight = right});
        m.dm2->TbTypeOwner->refresh();
        people = build.person({.Family = u("Петренко")});
        firm = build.firm({.Name_Who = u("Агрофірма")});
        parcel = addParcel(QStringLiteral("0512300456:01:001:0001"), 0);
        if (withHolder)
            build.holder({.ID_Object = parcel,
                          .ID_Type = 0,
                          .ID_TypeOwner = 1,
                          .ID_People = people,
                          .NameUser = u("Петренко"),
                          .DateFirst = QDateTime(QDate(2020, 1, 1), QTime(0, 0))});
        startOn(parcel);
    }
    int logRows() { return m.value("Select Count(*) From EventEdit Where TableName = 'user'").toInt(); }
};

template <class T> T* child(QDialog* d, const char* name) {
    T* w = d->findChild<T*>(QString::fromLatin1(name));
    EXPECT_TRUE(w) << name;
    return w;
}

// A parcel of its own made current in the started register; its key.
int startOnNewParcel(RegisterDb& db) {
    const int parcel = db.addParcel(QStringLiteral("0512300456:01:001:0001"), 0);
    EXPECT_TRUE(db.startOn(parcel));
    return parcel;
}

void chooseForm(TNewUser* card, int index) {
    card->DBLookupComboBox1->setCurrentIndex(index);
    emit card->DBLookupComboBox1->activated(index);
}
} // namespace

// Saved unchanged: no log row. The share field only for the share form; a
// person's holder switched to the legal-entity form keeps ID_People and Save
// asks for the entity. The links panel only for kinds 1 and 2.
VLM_BOTH_BACKENDS(HolderCard, FormsShareLinksPanelAndLogOnlyOnChange, DbKind kind) {
    HolderDb db(kind);
    Windows w;
    ScriptedPrompt prompt;
    ScriptedModalRunner runner;
    Dataset& holders = *db.dm().TbUser;
    ASSERT_FALSE(holders.isEmpty());
    const int logs = db.logRows();
    runner.expect("NewUser", [&](QDialog* d) {
        EXPECT_EQ(d->windowTitle(), u("Изменение параметров субъекта права"));
        EXPECT_EQ(child<QLineEdit>(d, "EditUser")->text(), u("Петренко"));
        child<QPushButton>(d, "SpeedButton1")->click();
        return d->result();
    });
    EXPECT_EQ(RegisterWindows::exec(QStringLiteral("NewUser"), QStringLiteral("Edit")), QStringLiteral("Ok"));
    EXPECT_EQ(db.logRows(), logs);

    runner.expect("NewUser", [&](QDialog* d) {
        auto* card = static_cast<TNewUser*>(d);
        QWidget* part = card->fields.value(QStringLiteral("Part"));
        EXPECT_FALSE(part->isVisibleTo(card));
        EXPECT_FALSE(card->PanelLink->isVisibleTo(card));
        chooseForm(card, 1); // the share form
        EXPECT_TRUE(part->isVisibleTo(card));
        card->DBRadioGroup1->button(2)->click();
        EXPECT_TRUE(card->PanelLink->isVisibleTo(card));
        card->DBRadioGroup1->button(0)->click();
        EXPECT_FALSE(card->PanelLink->isVisibleTo(card));
        chooseForm(card, 2); // a legal entity
        EXPECT_FALSE(part->isVisibleTo(card));
        EXPECT_EQ(holders.fieldByName("ID_People").AsInteger(), db.people);
        EXPECT_TRUE(card->EditUser->text().isEmpty());
        prompt.expect(u("\"Возникновение права\" и \"Субъект права\""));
        child<QPushButton>(d, "SpeedButton1")->click();
        EXPECT_EQ(holders.state(), Dataset::State::Edit);
        child<QPushButton>(d, "SpeedButton2")->click();
        return d->result();
    });
    EXPECT_EQ(RegisterWindows::exec(QStringLiteral("NewUser"), QStringLiteral("Edit")),
              QStringLiteral("Cancel"));
    EXPECT_EQ(db.m.value("Select ID_TypeOwner From UserRec").toInt(), 1);

    // "Create": the caller appended the row; the card neither appends nor
    // changes its caption, and Cancel drops the row.
    runner.expect("NewUser", [&](QDialog* d) {
        EXPECT_EQ(d->windowTitle(), u("Изменение параметров субъекта права"));
        EXPECT_EQ(holders.state(), Dataset::State::Insert);
        child<QPushButton>(d, "SpeedButton2")->click();
        return d->result();
    });
    holders.append();
    EXPECT_EQ(RegisterWindows::exec(QStringLiteral("NewUser"), QStringLiteral("Create")),
              QStringLiteral("Cancel"));
    EXPECT_EQ(db.m.value("Select Count(*) From UserRec").toInt(), 1);
    EXPECT_EQ(runner.pending(), 0);
    EXPECT_EQ(prompt.pending(), 0);
}

// A decision fills DateFirst only when it is empty.
VLM_BOTH_BACKENDS(HolderCard, DecisionFillsAnEmptyStartDate, DbKind kind) {
    HolderDb db(kind);
    db.build.decision({.ID_Kuatu = QStringLiteral("0512300456"),
                       .Name = u("Рішення"),
                       .Dec_Date = QDateTime(QDate(2019, 5, 6), QTime(0, 0)),
                       .Dec_Num = QStringLiteral("7")});
    Dataset& dec = *db.dm().QbDecision;
    dec.refresh();
    dec.first();
    Dataset& holders = *db.dm().TbUser;
    holders.edit();
    Holders::TakeDecision(holders);
    EXPECT_EQ(holders.fieldByName("DateFirst").AsDateTime().date(), QDate(2020, 1, 1));
    holders.fieldByName("DateFirst").setValue(QVariant());
    Holders::TakeDecision(holders);
    EXPECT_EQ(holders.fieldByName("DateFirst").AsDateTime().date(), QDate(2019, 5, 6));
    EXPECT_EQ(Holders::ShowHolderInfo(holders).decision, u("Рішення № 7 від 06.05.2019"));
    holders.cancel();
}

// The holder list on a parcel without holders opens a new holder card at
// once; a link made on that unposted holder is refused by the data layer
// and nothing is stored; cancelling stores no holder.
VLM_BOTH_BACKENDS(HolderCard, EmptyListCreatesAndLinkOnUnpostedHolderIsRefused, DbKind kind) {
    HolderDb db(kind, false);
    Windows w;
    ScriptedPrompt prompt;
    prompt.answerAll(MbOk);
    ScriptedModalRunner runner;
    runner.expect("NewUser", [&](QDialog* d) {
        auto* card = static_cast<TNewUser*>(d);
        EXPECT_EQ(d->windowTitle(), u("Создание нового субъекта права"));
        EXPECT_EQ(db.dm().TbUser->state(), Dataset::State::Insert);
        card->DBRadioGroup1->button(2)->click();
        EXPECT_TRUE(card->PanelLink->isVisibleTo(card));
        // Another holder, stored meanwhile, is the one chosen in the links' picker.
        db.build.holder({.ID_Object = db.parcel,
                         .ID_Type = 0,
                         .NameUser = u("Інший"),
                         .DateFirst = QDateTime(QDate(2020, 1, 1), QTime(0, 0))});
        db.dm().TsUser->refresh();
        runner.expect("ListUser", [&](QDialog* list) {
            static_cast<TListWindow*>(list)->buttons.value(QStringLiteral("ToolButton2"))->trigger();
            return list->result();
        });
        card->sbAppend->click();
        EXPECT_EQ(db.m.value("Select Count(*) From UserLnk").toInt(), 0);
        child<QPushButton>(d, "SpeedButton2")->click();
        // The list that started the card.
        runner.expect("ListUser", [&](QDialog* list) {
            list->reject();
            return list->result();
        });
        return d->result();
    });
    RegisterWindows::exec(QStringLiteral("ListUser"), QStringLiteral("Select"));
    EXPECT_EQ(runner.pending(), 0);
    EXPECT_EQ(db.m.value("Select Count(*) From UserRec").toInt(), 1); // only the one the test added
    EXPECT_EQ(db.m.value("Select Count(*) From UserLnk").toInt(), 0);
    EXPECT_FALSE(prompt.shown().isEmpty());
}

// The parcel-holder list with the code 35: only numbers beginning with 35,
// once per holder record of kind below 3, the code bound literally; the
// public fields are filled whatever the answer and the query is closed.
VLM_BOTH_BACKENDS(HolderCard, ParcelHolderListByCodePrefix, DbKind kind) {
    HolderDb db(kind, false);
    const int a = db.addParcel(QStringLiteral("3500000000:01:001:0001"), 0);
    const int b = db.addParcel(QStringLiteral("1350000000:01:001:0001"), 0);
    const int c = db.addParcel(QStringLiteral("35_0000000:01:001:0001"), 0);
    for (const auto& [parcel, type, name] :
         {std::tuple{a, 0, "Перший"}, std::tuple{a, 2, "Другий"}, std::tuple{a, 3, "Обмеження"},
          std::tuple{b, 0, "Чужий"}, std::tuple{c, 0, "Підкреслення"}})
        db.build.holder({.ID_Object = parcel,
                         .ID_Type = type,
                         .NameUser = u(name),
                         .DateFirst = QDateTime(QDate(2020, 1, 1), QTime(0, 0))});
    Windows w;
    ScriptedModalRunner runner;
    const auto names = [&] {
        QStringList r;
        Dataset& q = *db.dm().QbObjUser;
        for (q.first(); !q.eof(); q.next())
            r << q.fieldByName("NameUser").AsString();
        return r;
    };
    runner.expect("ListObjUser", [&](QDialog* d) {
        auto* list = static_cast<TListObjUser*>(d);
        list->sbSortFamily->click();
        list->EditKuatu->setText(QStringLiteral("35"));
        QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
        QCoreApplication::sendEvent(list->EditKuatu, &enter);
        EXPECT_EQ(names(), (QStringList{u("Другий"), u("Перший"), u("Підкреслення")}));
        list->EditKuatu->setText(QStringLiteral("35_"));
        QCoreApplication::sendEvent(list->EditKuatu, &enter);
        EXPECT_EQ(names(), (QStringList{u("Підкреслення")}));
        d->reject();
        return d->result();
    });
    EXPECT_EQ(RegisterWindows::exec(QStringLiteral("ListObjUser"), QStringLiteral("Select")),
              QStringLiteral("Cancel"));
    auto* list = static_cast<TListObjUser*>(RegisterWindows::existing(QStringLiteral("ListObjUser")));
    EXPECT_EQ(list->SelIDObject, c);
    EXPECT_EQ(list->SelNameUser, u("Підкреслення"));
    EXPECT_FALSE(db.dm().QbObjUser->isActive());
    EXPECT_EQ(runner.pending(), 0);
}

// Links on a stored holder: "Изменить" points the link at the holder chosen
// in the picker (a cancelled picker changes nothing); deleting asks first and
// Cancel keeps the link.
VLM_BOTH_BACKENDS(HolderCard, LinkChangedAndDeleted, DbKind kind) {
    HolderDb db(kind);
    const auto add = [&](const char* name) {
        return db.build.holder({.ID_Object = db.parcel,
                                .ID_Type = 0,
                                .NameUser = u(name),
                                .DateFirst = QDateTime(QDate(2020, 1, 1), QTime(0, 0))});
    };
    const int other = add("Інший");
    const int third = add("Третій");
    db.dm().TsUser->refresh();
    Windows w;
    ScriptedPrompt prompt;
    ScriptedModalRunner runner;
    const auto pick = [&](int id) {
        runner.expect("ListUser", [&, id](QDialog* list) {
            if (id == 0) {
                list->reject();
                return list->result();
            }
            EXPECT_TRUE(db.dm().TsUser->locate("ID_User", id));
            static_cast<TListWindow*>(list)->buttons.value(QStringLiteral("ToolButton2"))->trigger();
            return list->result();
        });
    };
    const auto link = [&] {
        return QVariantList{db.m.value("Select Count(*) From UserLnk").toInt(),
                            db.m.value("Select Max(ID_User) From UserLnk").toInt()};
    };
    runner.expect("NewUser", [&](QDialog* d) {
        auto* card = static_cast<TNewUser*>(d);
        QAction* change = card->PopupLinks->actions().at(1);
        pick(other);
        card->sbAppend->click();
        EXPECT_EQ(link(), (QVariantList{1, other}));
        pick(0);
        change->trigger();
        EXPECT_EQ(link(), (QVariantList{1, other}));
        pick(third);
        change->trigger();
        EXPECT_EQ(link(), (QVariantList{1, third}));
        EXPECT_EQ(db.m.value("Select NameUser From UserLnk").toString(), u("Третій"));
        prompt.expect(u("Вы уверены, что хотите удалить запись - Третій ?"), MbCancel);
        card->sbDelete->click();
        EXPECT_EQ(link(), (QVariantList{1, third}));
        prompt.expect(u("Вы уверены, что хотите удалить запись - Третій ?"), MbOk);
        card->sbDelete->click();
        EXPECT_EQ(db.m.value("Select Count(*) From UserLnk").toInt(), 0);
        child<QPushButton>(d, "SpeedButton2")->click();
        return d->result();
    });
    RegisterWindows::exec(QStringLiteral("NewUser"), QStringLiteral("Edit"));
    EXPECT_EQ(runner.pending(), 0);
    EXPECT_EQ(prompt.pending(), 0);
    EXPECT_EQ(db.m.value("Select Count(*) From UserLnk").toInt(), 0);
}

// The code picker of the parcel-holder list: the territorial lists write the
// code into the filter box; a cancelled oblast list keeps what was typed.
VLM_BOTH_BACKENDS(HolderCard, ParcelHolderListCodePicker, DbKind kind) {
    HolderDb db(kind, false);
    db.m.run("Insert Into Area (ID_Area, Name) Values (35, ?)", {u("Кіровоградська")});
    db.m.dm2->TbArea->refresh();
    Windows w;
    DirectoryWindows::install();
    ScriptedModalRunner runner;
    runner.expect("ListObjUser", [&](QDialog* d) {
        auto* list = static_cast<TListObjUser*>(d);
        list->EditKuatu->setText(QStringLiteral("05"));
        runner.expect("ListArea", [](QDialog* l) {
            l->reject();
            return l->result();
        });
        list->findChild<QToolButton*>(QStringLiteral("ToolButton6"))->click();
        EXPECT_EQ(list->EditKuatu->text(), QStringLiteral("05"));
        runner.expect("ListArea", [&](QDialog* l) {
            EXPECT_TRUE(db.m.dm2->TbArea->locate("ID_Area", 35));
            child<QAction>(l, "tbStopHere")->trigger();
            return l->result();
        });
        list->findChild<QToolButton*>(QStringLiteral("ToolButton6"))->click();
        EXPECT_EQ(list->EditKuatu->text(), QStringLiteral("3500000000"));
        d->reject();
        return d->result();
    });
    RegisterWindows::exec(QStringLiteral("ListObjUser"), QStringLiteral("Select"));
    EXPECT_EQ(runner.pending(), 0);
}

// A new office's register: the holder card offers the shipped ownership
// forms, its "…" of "Субъект права" lists the persons for kind 1, and the
// holder is saved with the person chosen.
VLM_BOTH_BACKENDS(HolderCard, NewRegisterAddsAPersonThroughTheSubjectPicker, DbKind kind) {
    RegisterDb db(kind, std::nullopt, Modules::withClassifiers);
    const int people = db.build.person({.Family = u("Петренко")});
    const int parcel = startOnNewParcel(db);
    Windows w;
    ScriptedPrompt prompt;
    ScriptedModalRunner runner;
    runner.expect("NewUser", [&](QDialog* d) {
        auto* card = static_cast<TNewUser*>(d);
        EXPECT_EQ(card->DBLookupComboBox1->count(), 11);
        EXPECT_EQ(card->DBLookupComboBox1->currentText(), u("1.1 Физическое лицо"));
        QTest::mouseClick(card->DBLookupComboBox1, Qt::LeftButton); // a list with rows drops down
        card->DBLookupComboBox1->hidePopup();
        runner.expect("ListPeople", [&](QDialog* list) {
            child<QAction>(list, "tbSelect")->trigger();
            return list->result();
        });
        card->sbListUsers->click();
        EXPECT_EQ(card->EditUser->text(), u("Петренко"));
        child<QPushButton>(d, "SpeedButton1")->click();
        return d->result();
    });
    db.dm().TbUser->append();
    EXPECT_EQ(RegisterWindows::exec(QStringLiteral("NewUser"), QStringLiteral("Create")),
              QStringLiteral("Ok"));
    EXPECT_EQ(runner.pending(), 0);
    EXPECT_TRUE(prompt.unexpected().isEmpty()) << prompt.unexpected().join('|').toStdString();
    QSqlQuery saved = db.m.run("Select ID_Object, ID_TypeOwner, ID_People, NameUser From UserRec");
    ASSERT_TRUE(saved.next());
    EXPECT_EQ(saved.value(0).toInt(), parcel);
    EXPECT_EQ(saved.value(1).toInt(), 1);
    EXPECT_EQ(saved.value(2).toInt(), people);
    EXPECT_EQ(saved.value(3).toString(), u("Петренко"));
    EXPECT_FALSE(saved.next());
}

// A link asked for on a new holder is refused with a message that says
// what to do, leaves no link row behind, and the holder's Save goes
// through at once.
VLM_BOTH_BACKENDS(HolderCard, ARefusedLinkLeavesTheNewHolderFreeToSave, DbKind kind) {
    RegisterDb db(kind, std::nullopt, Modules::withClassifiers);
    db.build.person({.Family = u("Петренко")});
    const int parcel = startOnNewParcel(db);
    db.build.holder({.ID_Object = parcel,
                     .ID_Type = 0,
                     .NameUser = u("Попередній"),
                     .DateFirst = QDateTime(QDate(2019, 1, 1), QTime(0, 0))});
    db.dm().TbUser->refresh();
    db.dm().TsUser->refresh();
    Windows w;
    ScriptedPrompt prompt;
    ScriptedModalRunner runner;
    runner.expect("NewUser", [&](QDialog* d) {
        auto* card = static_cast<TNewUser*>(d);
        runner.expect("ListPeople", [&](QDialog* list) {
            child<QAction>(list, "tbSelect")->trigger();
            return list->result();
        });
        card->sbListUsers->click();
        card->DBRadioGroup1->button(2)->click();
        runner.expect("ListUser", [&](QDialog* list) {
            static_cast<TListWindow*>(list)->buttons.value(QStringLiteral("ToolButton2"))->trigger();
            return list->result();
        });
        prompt.expect(Holders::NewHolderLinkMessage());
        card->sbAppend->click();
        EXPECT_EQ(prompt.pending(), 0);
        EXPECT_EQ(db.dm().TbUserLnk->state(), Dataset::State::Browse);
        child<QPushButton>(d, "SpeedButton1")->click();
        return d->result();
    });
    db.dm().TbUser->append();
    EXPECT_EQ(RegisterWindows::exec(QStringLiteral("NewUser"), QStringLiteral("Create")),
              QStringLiteral("Ok"));
    EXPECT_EQ(runner.pending(), 0);
    EXPECT_TRUE(prompt.unexpected().isEmpty()) << prompt.unexpected().join('|').toStdString();
    EXPECT_EQ(db.m.value("Select Count(*) From UserRec Where NameUser = ?", {u("Петренко")}).toInt(), 1);
    EXPECT_EQ(db.m.value("Select Count(*) From UserLnk").toInt(), 0);
}

// A date the card cannot read is refused once, in the card's own words:
// the caption beside the box, not the column; the card stays open on the
// record as typed.
VLM_BOTH_BACKENDS(HolderCard, ARefusedDateIsNamedAsTheCardShowsIt, DbKind kind) {
    HolderDb db(kind);
    Windows w;
    ScriptedPrompt prompt;
    ScriptedModalRunner runner;
    const struct {
        const char* box;
        const char* typed;
        const char* message;
    } cases[] = {
        {"DateFirst", "5600", "Возникновение права: '5600' не является датой"},
        {"DateLast", "31.02.2020", "Прекращение права: '31.02.2020' не является датой"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.box);
        runner.expect("NewUser", [&](QDialog* d) {
            retype(child<QLineEdit>(d, c.box), u(c.typed));
            prompt.expect(u(c.message));
            child<QPushButton>(d, "SpeedButton1")->click();
            EXPECT_EQ(prompt.pending(), 0);
            EXPECT_EQ(db.dm().TbUser->state(), Dataset::State::Edit);
            EXPECT_EQ(child<QLineEdit>(d, c.box)->text(), u(c.typed));
            child<QPushButton>(d, "SpeedButton2")->click();
            return d->result();
        });
        EXPECT_EQ(RegisterWindows::exec(QStringLiteral("NewUser"), QStringLiteral("Edit")),
                  QStringLiteral("Cancel"));
    }
    EXPECT_EQ(runner.pending(), 0);
    EXPECT_TRUE(prompt.unexpected().isEmpty()) << prompt.unexpected().join('|').toStdString();
    EXPECT_EQ(db.m.value("Select Count(*) From UserRec Where DateLast Is Null").toInt(), 1);
}

// With no ownership form at all, opening the "Форма собственности" list and
// the "…" of "Субъект права" both say which list is empty and where it is
// filled, instead of doing nothing.
VLM_BOTH_BACKENDS(HolderCard, EmptyOwnershipFormsSayWhereTheyAreFilled, DbKind kind) {
    RegisterDb db(kind);
    startOnNewParcel(db);
    Windows w;
    ScriptedPrompt prompt;
    ScriptedModalRunner runner;
    const QString notice = u("Список \"Форма собственности\" пуст. Новая база данных получает его строки");
    runner.expect("NewUser", [&](QDialog* d) {
        auto* card = static_cast<TNewUser*>(d);
        EXPECT_EQ(card->DBLookupComboBox1->count(), 0);
        prompt.expect(notice);
        QTest::mouseClick(card->DBLookupComboBox1, Qt::LeftButton);
        EXPECT_EQ(prompt.pending(), 0);
        prompt.expect(notice);
        QTest::keyClick(card->DBLookupComboBox1, Qt::Key_F4);
        EXPECT_EQ(prompt.pending(), 0);
        prompt.expect(notice);
        card->sbListUsers->click();
        EXPECT_EQ(prompt.pending(), 0);
        child<QPushButton>(d, "SpeedButton2")->click();
        return d->result();
    });
    db.dm().TbUser->append();
    RegisterWindows::exec(QStringLiteral("NewUser"), QStringLiteral("Create"));
    EXPECT_EQ(runner.pending(), 0);
    EXPECT_TRUE(prompt.unexpected().isEmpty()) << prompt.unexpected().join('|').toStdString();
}
