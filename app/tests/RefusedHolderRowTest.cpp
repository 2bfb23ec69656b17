// A holder's row changed in the register that cannot be stored as another
// parcel is clicked (another workstation deleted the holder meanwhile, or a
// required cell was emptied) keeps the parcel where it is: the row stays as
// typed for the user to correct or cancel, every tab and the holders'
// second cursor still show that parcel, and the message names the row and
// the column as the holders' grid shows them. Corrected or cancelled, the
// click goes through and every tab shows the parcel clicked.
#include "app/tests/ProgramFixture.h"
#include "platform/dataset/DatasetBindersUi.h"
#include "platform/dataset/DatasetModel.h"
#include "platform/dataset/DatasetNavigatorUi.h"
#include "register/main/FMain.h"
#include "testsupport/ScriptedModalRunner.h"
#include "testsupport/ScriptedPrompt.h"

#include <QFocusEvent>
#include <QLineEdit>
#include <QSqlQuery>
#include <QTabWidget>
#include <QTableView>
#include <QToolButton>
#include <gtest/gtest.h>

namespace {
QString u(const char* s) {
    return QString::fromUtf8(s);
}

// Two parcels, each with a holder; the first leased to "ТОВ Колос".
struct TwoParcels {
    int first = 0, second = 0;
    int firstHolder = 0, secondHolder = 0;
};

TwoParcels makeTwoParcels() {
    RegisterBuilder b(DbConnection::current());
    TwoParcels p;
    p.first = b.parcel(
        {.IKN = QStringLiteral("0512300456:01:001:0001"), .Address = u("вул. Садова, 1"), .ID_State = 0});
    p.second = b.parcel(
        {.IKN = QStringLiteral("0512300456:01:001:0002"), .Address = u("вул. Садова, 2"), .ID_State = 0});
    p.firstHolder = b.holder({.ID_Object = p.first,
                              .NameUser = u("Іваненко Петро"),
                              .Part = QStringLiteral("1"),
                              .DateFirst = QDateTime(QDate(2020, 1, 15), QTime())});
    p.secondHolder = b.holder({.ID_Object = p.second,
                               .NameUser = u("Петренко Олена"),
                               .Part = QStringLiteral("1"),
                               .DateFirst = QDateTime(QDate(2019, 5, 6), QTime())});
    b.lease({.LeaserName = u("ТОВ Колос"),
             .DateFirst = QDateTime(QDate(2021, 2, 1), QTime()),
             .Parcels = {p.first}});
    return p;
}

// The cell of a grid's row holding text in the column of field.
QModelIndex cellOf(QTableView* grid, const QString& field, int row = 0) {
    auto* model = qobject_cast<DatasetModel*>(grid->model());
    return model ? model->index(row, model->columnOfField(field)) : QModelIndex();
}

// What a grid shows in a column, row by row.
QStringList column(QTableView* grid, const QString& field) {
    QStringList r;
    auto* model = qobject_cast<DatasetModel*>(grid->model());
    const int c = model->columnOfField(field);
    for (int row = 0; row < model->rowCount(); ++row)
        r << model->data(model->index(row, c)).toString();
    return r;
}

// A click on the parcel with this address in the parcel list.
void clickParcel(TMain* main, const QString& address) {
    QTableView* grid = main->DBGridObject;
    auto* model = qobject_cast<DatasetModel*>(grid->model());
    const int c = model->columnOfField(QStringLiteral("Address"));
    for (int row = 0; row < model->rowCount(); ++row)
        if (model->data(model->index(row, c)).toString() == address) {
            grid->setCurrentIndex(model->index(row, c));
            return;
        }
    ADD_FAILURE() << "no parcel " << address.toStdString();
}

// What the register shows of the parcel it is on, once the events ran: the
// list's address, the holders' grid, the holders' second cursor, the lease
// tab's grid and its tenant's box.
struct Shown {
    QString address;
    QStringList holders, secondCursor, leases;
    QString tenant;
    bool operator==(const Shown&) const = default;
};

Shown shown(TMain* main) {
    // The details the list's move leaves waiting follow as the events run.
    QApplication::processEvents();
    Shown s;
    s.address = DM1->QbObject->fieldByName(QStringLiteral("Address")).AsString();
    s.holders = column(main->DBGridUser, QStringLiteral("NameUser"));
    for (DM1->TsUser->first(); !DM1->TsUser->eof(); DM1->TsUser->next())
        s.secondCursor << DM1->TsUser->fieldByName(QStringLiteral("NameUser")).AsString();
    s.leases = column(main->Grid(QStringLiteral("DBGridLease")), QStringLiteral("LeaserName"));
    for (DatasetFieldBinder* b : main->findChildren<DatasetFieldBinder*>())
        if (b->dataset() == DM1->QiLease &&
            b->fieldName().compare(QStringLiteral("LeaserName"), Qt::CaseInsensitive) == 0)
            if (auto* edit = qobject_cast<QLineEdit*>(b->widget()))
                s.tenant = edit->text();
    return s;
}

void PrintTo(const Shown& s, std::ostream* os) {
    *os << s.address.toStdString() << " | " << s.holders.join(',').toStdString() << " | "
        << s.secondCursor.join(',').toStdString() << " | " << s.leases.join(',').toStdString() << " | "
        << s.tenant.toStdString();
}

const Shown kFirst{
    u("вул. Садова, 1"), {u("Іваненко Петро")}, {u("Іваненко Петро")}, {u("ТОВ Колос")}, u("ТОВ Колос")};
const Shown kSecond{u("вул. Садова, 2"), {u("Петренко Олена")}, {u("Петренко Олена")}, {}, QString()};

const QString kKept = u("\nСтрока остаётся в редактировании: исправьте её или отмените изменения.");

struct Register {
    TMain* main = nullptr;
    TwoParcels parcels;
};

// The register on the first parcel, its lease tab open.
void openRegister(Register& r) {
    r.parcels = makeTwoParcels();
    DM1->QbObject->refresh();
    Start->wObjectClick();
    r.main = qobject_cast<TMain*>(Start->RegisterWindow(RegisterWindowKind::Main));
    ASSERT_NE(r.main, nullptr);
    clickParcel(r.main, u("вул. Садова, 1"));
    QTabWidget* tabs = r.main->PageControl1;
    for (int i = 0; i < tabs->count(); ++i)
        if (tabs->tabText(i) == u("Аренда"))
            tabs->setCurrentIndex(i);
    ASSERT_EQ(shown(r.main), kFirst);
}

// The user's typing into a cell of the holders' grid, as its editor leaves it.
void typeIntoHolders(TMain* main, const QString& field, const QString& text) {
    QTableView* grid = main->DBGridUser;
    ASSERT_TRUE(grid->model()->setData(cellOf(grid, field), text));
    ASSERT_EQ(DM1->TbUser->state(), Dataset::State::Edit);
}

void deletedHolder(bool postgres) {
    ScriptedPrompt prompt;
    ScriptedModalRunner modal;
    RunningProgram program(postgres);
    ASSERT_TRUE(program.up());
    Register r;
    openRegister(r);
    TMain* main = r.main;

    typeIntoHolders(main, QStringLiteral("Part"), QStringLiteral("1/2"));
    {
        DbConnection other;
        other.open(DbConnection::current().target(), postgres ? program.database.pg->user() : u("sa"),
                   QString());
        TestDb::runAll(other, QStringLiteral("Delete From UserRec Where ID_User = ?"),
                       {r.parcels.firstHolder});
    }
    prompt.expect(u("не сохранены"));
    clickParcel(main, u("вул. Садова, 2"));
    ASSERT_EQ(prompt.pending(), 0);
    EXPECT_EQ(prompt.shown().last().text,
              u("Изменения строки «15.01.2020; Іваненко Петро; 1/2» не сохранены.\n"
                "Запись не найдена: её удалил или изменил другой пользователь") +
                  kKept);
    EXPECT_EQ(shown(main), kFirst);
    EXPECT_EQ(main->DBGridObject->currentIndex().row(), DM1->QbObject->currentRow());
    EXPECT_EQ(DM1->TbUser->state(), Dataset::State::Edit);
    EXPECT_EQ(DM1->TbUser->fieldByName(QStringLiteral("Part")).AsString(), QStringLiteral("1/2"));

    // The user cancels the row with the navigator of the holders' grid.
    QFocusEvent in(QEvent::FocusIn, Qt::MouseFocusReason);
    QApplication::sendEvent(main->DBGridUser, &in);
    main->DBNavigator->findChild<QToolButton*>(QStringLiteral("nbCancel"))->click();
    EXPECT_EQ(DM1->TbUser->state(), Dataset::State::Browse);
    clickParcel(main, u("вул. Садова, 2"));
    EXPECT_EQ(shown(main), kSecond);
    EXPECT_EQ(ProgramValue(QStringLiteral("Select Count(*) From UserRec")).toInt(), 1);
    EXPECT_EQ(prompt.pending(), 0);
    EXPECT_TRUE(prompt.unexpected().isEmpty()) << prompt.unexpected().join('|').toStdString();
}

void emptiedDate(bool postgres) {
    ScriptedPrompt prompt;
    ScriptedModalRunner modal;
    RunningProgram program(postgres);
    ASSERT_TRUE(program.up());
    Register r;
    openRegister(r);
    TMain* main = r.main;

    typeIntoHolders(main, QStringLiteral("Part"), QStringLiteral("1/3"));
    typeIntoHolders(main, QStringLiteral("DateFirst"), QString());
    prompt.expect(u("не сохранены"));
    clickParcel(main, u("вул. Садова, 2"));
    ASSERT_EQ(prompt.pending(), 0);
    EXPECT_EQ(
        prompt.shown().last().text,
        u("Изменения строки «Іваненко Петро; 1/3» не сохранены.\nПоле 'Дата нач.' должно иметь значение") +
            kKept);
    EXPECT_EQ(shown(main), kFirst);
    EXPECT_EQ(DM1->TbUser->state(), Dataset::State::Edit);

    // Corrected, the row is stored and the click goes through.
    typeIntoHolders(main, QStringLiteral("DateFirst"), QStringLiteral("02.03.2021"));
    clickParcel(main, u("вул. Садова, 2"));
    EXPECT_EQ(shown(main), kSecond);
    EXPECT_EQ(
        ProgramValue(QStringLiteral("Select Part From UserRec Where ID_User = ?"), {r.parcels.firstHolder})
            .toString(),
        QStringLiteral("1/3"));
    EXPECT_EQ(ProgramValue(QStringLiteral("Select DateFirst From UserRec Where ID_User = ?"),
                           {r.parcels.firstHolder})
                  .toDate(),
              QDate(2021, 3, 2));
    EXPECT_EQ(prompt.pending(), 0);
    EXPECT_TRUE(prompt.unexpected().isEmpty()) << prompt.unexpected().join('|').toStdString();
}
} // namespace

TEST(GuiRefusedHolderRow, DeletedElsewhereKeepsTheParcelSqlite) {
    deletedHolder(false);
}

TEST(GuiRefusedHolderRow, DeletedElsewhereKeepsTheParcelPostgres) {
    VLM_REQUIRE_PG();
    deletedHolder(true);
}

TEST(GuiRefusedHolderRow, EmptiedRequiredCellKeepsTheParcelSqlite) {
    emptiedDate(false);
}

TEST(GuiRefusedHolderRow, EmptiedRequiredCellKeepsTheParcelPostgres) {
    VLM_REQUIRE_PG();
    emptiedDate(true);
}
