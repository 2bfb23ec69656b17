// The land-right registration form: its window-free parts (the card's kinds
// of right and subject, the address, the search lists, the subject found by
// its code) and the window's main road.
#include "documents/RegistrationForm.h"
#include "data/AddressFromKoatu.h"
#include "data/tests/ModulesFixture.h"
#include "data/tests/WorkingRows.h"
#include "directories/FDirectory.h"
#include "documents/DocumentWindowsUi.h"
#include "documents/FReg.h"
#include "documents/tests/DocumentsTestSupport.h"
#include "platform/dataset/Dataset.h"
#include "platform/dataset/DatasetField.h"
#include "register/CommandMap.h"
#include "register/records/CardBaseUi.h"
#include "testsupport/RegisterBuilder.h"
#include "testsupport/ScriptedModalRunner.h"
#include "testsupport/ScriptedPrompt.h"

#include <QComboBox>
#include <QFrame>
#include <QLineEdit>
#include <QListWidget>
#include <QMouseEvent>
#include <QPushButton>
#include <gtest/gtest.h>

namespace {
const QString kIkn = QStringLiteral("3510100000:01:001:0001");

struct FormDb {
    Modules m;
    RegisterBuilder build{m.conn()};
    int parcel = 0, holder = 0;
    FormDb(DbKind kind, int owner) : m(kind) {
        build.ownership({.ID_TypeOwner = 1,
                         .Number = QStringLiteral("1"),
                         .Name = u("приватна"),
                         .ID_TypeUser = false,
                         .ID_TypeRight = 1});
        build.ownership({.ID_TypeOwner = 5,
                         .Number = QStringLiteral("5"),
                         .Name = u("юридична"),
                         .ID_TypeUser = true,
                         .ID_TypeRight = 2});
        parcel = WorkingRows::addParcel(m, kIkn, u("вул. Садова, 1"));
        holder = build.holder({.ID_Object = parcel,
                               .ID_TypeOwner = owner,
                               .NameUser = u("Петренко"),
                               .DateFirst = QDateTime(QDate(2020, 1, 1), QTime())});
        WorkingRows::startWorking(m);
        WorkingRows::toParcel(m, kIkn);
    }
    ~FormDb() {
        DocumentWindows::reset();
        RegisterWindows::reset();
        DirectoryWindows::reset();
    }
    TDM1& dm() { return *m.dm1; }
};
} // namespace

// The card's legal ground: 22 shows the lease box and hides the act box, 0
// hides both, another shows the act box; a ground with one kind of right
// sets it at once, and then a single kind of subject too; lines of three
// characters or fewer are no choice.
VLM_MODULES_TEST(RegistrationForm, KindsOfRightAndSubject) {
    FormDb db(kind, 1);
    for (auto [key, name] : {std::pair{1, "власність"}, std::pair{2, "користування"}, std::pair{3, "оренда"}})
        db.build.insert(QStringLiteral("TypeRight"), {QStringLiteral("ID_TypeRight"), QStringLiteral("Name")},
                        {key, u(name)});
    for (auto [key, name] : {std::pair{1, "громадянин"}, std::pair{3, "юридична особа"}})
        db.build.insert(QStringLiteral("TypeUser"), {QStringLiteral("ID_TypeUser"), QStringLiteral("Name")},
                        {key, u(name)});
    // Ground 5: right 1 for a citizen only; ground 22: rights 2 and 3.
    const int akts[][3] = {{5, 1, 1}, {22, 2, 1}, {22, 3, 3}, {22, 3, 1}};
    for (const auto& a : akts)
        db.build.insert(
            QStringLiteral("TypeAkt"),
            {QStringLiteral("ID_TypeLegal"), QStringLiteral("ID_TypeRight"), QStringLiteral("ID_TypeUser")},
            {a[0], a[1], a[2]});
    Dataset& card = *db.dm().QbRegCard;
    if (!card.isActive())
        card.open();
    card.append();
    const struct {
        int legal;
        bool act, lease;
        int rights;
        int right, user; // the card's kinds afterwards
    } cases[] = {{0, false, false, 0, 0, 0}, {5, true, false, 1, 1, 1}, {22, false, true, 2, 1, 0}};
    for (const auto& c : cases) {
        card.fieldByName(QStringLiteral("ID_TypeLegal")).setValue(c.legal);
        card.fieldByName(QStringLiteral("ID_TypeRight")).setValue(QVariant());
        card.fieldByName(QStringLiteral("ID_TypeUser")).setValue(QVariant());
        if (c.legal == 22)
            card.fieldByName(QStringLiteral("ID_TypeRight")).setValue(1);
        const RegistrationForm::CardKinds k = RegistrationForm::ShowRegCard(card);
        EXPECT_EQ(k.showAct, c.act) << c.legal;
        EXPECT_EQ(k.showLease, c.lease) << c.legal;
        EXPECT_EQ(k.rights.size(), c.rights) << c.legal;
        EXPECT_EQ(card.fieldByName(QStringLiteral("ID_TypeRight")).AsInteger(), c.right) << c.legal;
        EXPECT_EQ(card.fieldByName(QStringLiteral("ID_TypeUser")).AsInteger(), c.user) << c.legal;
    }
    // A line of ground 22's list: its right, then its two kinds of subject.
    RegistrationForm::TakeKindLine(card, "ID_TypeRight", u("3 оренда"));
    RegistrationForm::TakeKindLine(card, "ID_TypeRight", u("2 "));
    const RegistrationForm::CardKinds k = RegistrationForm::ShowRegCard(card);
    EXPECT_EQ(card.fieldByName(QStringLiteral("ID_TypeRight")).AsInteger(), 3);
    EXPECT_EQ(k.right, u("3 оренда"));
    EXPECT_EQ(k.users, (QStringList{u("1 громадянин"), u("3 юридична особа")}));
    card.cancel();
}

// Addresses: the territory, then the street after its kind, then house,
// block and flat, each after a comma when something stands before it.
TEST(RegistrationFormAddress, ComposedFromItsParts) {
    const struct {
        const char *territory, *kind, *street, *house, *block, *flat, *address;
    } cases[] = {
        {"с. Гора", "", "", "5", "", "", "с. Гора, 5"},
        {"с. Гора", "вул.", "Лісова", "5", "", "2", "с. Гора, вул. Лісова, 5, 2"},
        {"с. Гора", "", "Лісова", "", "", "", "с. Гора, Лісова"},
        {"", "вул.", "Лісова", "", "А", "", "вул. Лісова, А"},
        {"", "", "", "", "", "7", "7"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(RegistrationForm::ComposeAddress(u(c.territory), u(c.kind), u(c.street), u(c.house),
                                                   u(c.block), u(c.flat)),
                  u(c.address));
}

// The subject search list: at most a hundred names, the first in order,
// typed "%" and "_" literal; decisions of the code by the number's start.
VLM_MODULES_TEST(RegistrationForm, SearchLists) {
    FormDb db(kind, 1);
    for (int i = 0; i < 120; ++i)
        db.build.person({.Family = u("Ко") + QStringLiteral("%1").arg(i, 3, 10, QLatin1Char('0'))});
    db.build.person({.Family = u("А_Б")});
    db.build.person({.Family = u("АВБ")});
    db.build.person({.Family = u("50% доля")});
    db.build.person({.Family = u("507")});
    const QList<RegistrationForm::SearchLine> many = RegistrationForm::SearchNames(u("ко"), false);
    ASSERT_EQ(many.size(), RegistrationForm::kSearchLines);
    EXPECT_EQ(many.first().text, u("Ко000"));
    EXPECT_EQ(many.last().text, u("Ко099"));
    const struct {
        const char* typed;
        QStringList found;
    } cases[] = {{"А_", {u("А_Б")}}, {"50%", {u("50% доля")}}, {"'", {}}};
    for (const auto& c : cases) {
        QStringList found;
        for (const RegistrationForm::SearchLine& l : RegistrationForm::SearchNames(u(c.typed), false))
            found << l.text;
        EXPECT_EQ(found, c.found) << c.typed;
    }
    db.build.decision({.ID_Kuatu = QStringLiteral("3510100000"),
                       .Name = u("Рішення"),
                       .Dec_Date = QDateTime(QDate(2019, 5, 6), QTime()),
                       .Dec_Num = QStringLiteral("12")});
    db.build.decision(
        {.ID_Kuatu = QStringLiteral("3510199999"), .Name = u("Інше"), .Dec_Num = QStringLiteral("12")});
    const QList<RegistrationForm::SearchLine> decisions =
        RegistrationForm::SearchDecisions(QStringLiteral("3510100000"), QStringLiteral("1"));
    ASSERT_EQ(decisions.size(), 1);
    EXPECT_EQ(decisions.first().text, QStringLiteral("12 06.05.2019"));
}

// A ten-character code of an existing firm, the name box empty, fills the
// subject boxes from that firm, keeps the code and makes it the holder's;
// nine characters or a typed name take nothing.
VLM_MODULES_TEST(RegistrationForm, SubjectFoundByItsCode) {
    FormDb db(kind, 5);
    const int firm = db.build.firm(
        {.Name_Who = u("ТОВ Поле"), .Address = u("м. Київ"), .ID_Code = QStringLiteral("1234567890")});
    db.dm().TbUser->close();
    db.dm().TbUser->open();
    RegistrationSave::Boxes b;
    EXPECT_FALSE(RegistrationForm::TakeCode(QStringLiteral("123456789"), true, b));
    b.userName = u("Інший");
    EXPECT_FALSE(RegistrationForm::TakeCode(QStringLiteral("1234567890"), true, b));
    b.userName.clear();
    b.userCode = QStringLiteral("1234567890");
    ASSERT_TRUE(RegistrationForm::TakeCode(QStringLiteral("1234567890"), true, b));
    EXPECT_EQ(b.userName, u("ТОВ Поле"));
    EXPECT_EQ(b.userAddress, u("м. Київ"));
    EXPECT_EQ(b.userCode, QStringLiteral("1234567890"));
    EXPECT_EQ(db.dm().TbUser->fieldByName(QStringLiteral("ID_Firm")).AsInteger(), firm);
    db.dm().TbUser->cancel();
}

// The form's main road from the register's command: the subject typed with
// its names declined into empty boxes only, the search list shown under the
// name and hidden when the mouse leaves box and list, the birth date from
// the tax number, the parcel's address composed, a technical document
// created; the save stores it all and closes.
VLM_MODULES_TEST(GuiRegistration, FormMainRoad) {
    FormDb db(kind, 1);
    db.build.person({.Family = u("Коваль")});
    db.build.person({.Family = u("Ковтун")});
    DocumentWindows::install();
    ASSERT_TRUE(CommandMap::Registration.connected());
    ScriptedPrompt prompt;
    ScriptedModalRunner runner;
    runner.expect("Registration", [&](QDialog* d) {
        auto* f = static_cast<TRegistration*>(d);
        d->show();
        EXPECT_TRUE(f->PanelTechDoc->isHidden());
        EXPECT_EQ(f->edDecIKN->text(), QStringLiteral("3510100000"));

        typeInto(f->cbUserName->lineEdit(), u("Ков"));
        EXPECT_FALSE(f->PanelListUsers->isHidden());
        EXPECT_EQ(f->lbUserName->count(), 2);
        if (f->lbUserName->count() > 0) {
            EXPECT_EQ(f->lbUserName->item(0)->text(), u("Коваль"));
        }
        const auto moveTo = [&](QWidget* w) {
            const QPoint local = w->rect().center();
            QMouseEvent move(QEvent::MouseMove, QPointF(local), QPointF(w->mapToGlobal(local)), Qt::NoButton,
                             Qt::NoButton, Qt::NoModifier);
            QCoreApplication::sendEvent(w, &move);
        };
        moveTo(f->lbUserName);
        EXPECT_FALSE(f->PanelListUsers->isHidden());
        moveTo(f->cbUserName);
        EXPECT_FALSE(f->PanelListUsers->isHidden());
        moveTo(f->SpeedButton1);
        EXPECT_TRUE(f->PanelListUsers->isHidden());

        f->cbUserName->setEditText(u("Бондар Іван Петрович"));
        f->edFamily3->setText(u("кого"));
        f->SpeedButton60->click();
        f->SpeedButton61->click();
        EXPECT_FALSE(f->edFamily2->text().isEmpty());
        EXPECT_NE(f->edFamily2->text(), u("Бондар Іван Петрович"));
        EXPECT_EQ(f->edFamily3->text(), u("кого"));

        f->edUserCode->setText(QStringLiteral("3652412345"));
        prompt.expect(
            u("Вы уверены, что хотите выполнить формирование даты рождения по идентификационному коду ?"),
            MbOk);
        f->sbDateBirthes->click();
        EXPECT_EQ(f->edUserBirthes->text(), QStringLiteral("31.12.1999"));
        f->edUserCode->setText(QStringLiteral("12"));
        prompt.expect(u("Для выполнения операции формирования даты рождения по идентификационному коду "
                        "необходимо ввести значение идентификационного кода."));
        f->sbDateBirthes->click();
        f->edUserCode->setText(QStringLiteral("3652412345"));

        typeInto(f->Num_House, QStringLiteral("5"));
        prompt.expect(u("Выполнить формирование значения для поля \"Адрес земельного участка\" ?"), MbOk);
        f->SpeedButton13->click();
        const QString territory = AddressFromKoatu(*DM2, kIkn);
        EXPECT_EQ(db.dm().QbObject->fieldByName(QStringLiteral("Address")).AsString(),
                  territory.isEmpty() ? QStringLiteral("5") : territory + QStringLiteral(", 5"));

        f->SpeedButton20->click();
        EXPECT_FALSE(f->PanelTechDoc->isHidden());
        f->SpeedButton1->click();
        return d->result();
    });
    CommandMap::Registration();
    EXPECT_EQ(runner.pending(), 0);
    EXPECT_EQ(prompt.pending(), 0);
    const QVariant people =
        db.m.value(QStringLiteral("Select ID_People From UserRec Where ID_User = ?"), {db.holder});
    EXPECT_EQ(
        db.m.value(QStringLiteral("Select Family From People Where ID_People = ?"), {people}).toString(),
        u("Бондар Іван Петрович"));
    EXPECT_EQ(db.m.value(QStringLiteral("Select DateBirthes From People Where ID_People = ?"), {people})
                  .toDateTime()
                  .date(),
              QDate(1999, 12, 31));
    EXPECT_EQ(db.m.value(QStringLiteral("Select Count(*) From TechDocLnk Where ID_Object = ?"), {db.parcel})
                  .toInt(),
              1);
    EXPECT_EQ(db.dm().QbObject->state(), Dataset::State::Browse);
}
