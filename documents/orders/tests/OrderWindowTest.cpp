// The work orders register window with its cards, offscreen, on the user's
// main road.
#include "data/Data2.h"
#include "documents/orders/EdOrder.h"
#include "documents/orders/FOrder.h"
#include "documents/orders/tests/OrderTestSupport.h"
#include "documents/tests/CardTestSupport.h"
#include "testsupport/ScriptedModalRunner.h"
#include "testsupport/ScriptedPrompt.h"

#include <QAction>
#include <QComboBox>
#include <QFocusEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QToolButton>
#include <gtest/gtest.h>

// Typing "1" and completing to "15" finds order 15; a new order is refused
// for a legal entity without a firm, then saved for a person with its
// number, barcode and customer's name; the close box after changes keeps
// the order; a visit and a document typed with new kinds add them; the
// work kinds list emptied opens its card at once; deleting the order takes
// its visits and documents.
VLM_BOTH_BACKENDS(GuiOrders, RegisterWindowMainRoad, DbKind kind) {
    OrderDb db(kind);
    Modules& m = db.m;
    db.order({.Number = 1,
              .ID_IKN = "3510100000:01:001:0001",
              .Customer = u("Бондар"),
              .DateTake = QDate(2026, 3, 2)});
    db.order({.Number = 15,
              .ID_IKN = "3510100000:01:001:0002",
              .Customer = u("Коваль"),
              .DateTake = QDate(2026, 3, 1)});
    const int person = db.person(u("Ткаченко"));
    m.run("Delete From TypeWork");
    m.run("Insert Into TypeWork (ID_TypeWork, Name) Values (4, 'Обмір')");
    m.dm2->TbTypeWork->close();
    m.dm2->TbTypeWork->open();
    DocumentWindows::install();
    ASSERT_TRUE(ShellLinks::GetWindowFactory(RegisterWindowKind::Order));
    std::unique_ptr<QWidget> w(ShellLinks::GetWindowFactory(RegisterWindowKind::Order)());
    auto* win = static_cast<TOrder*>(w.get());
    w->show();
    TDM1& dm = db.dm();
    EXPECT_TRUE(child<QToolButton>(w.get(), "sbSortStatus")->isChecked());
    EXPECT_EQ(db.current("Number"), QStringLiteral("15"));

    ScriptedPrompt prompt;
    ScriptedModalRunner runner;
    QString caption;
    ShellLinks::services().AskLine = [&caption](const QString& c, QString& text) {
        caption = c;
        EXPECT_EQ(text, QStringLiteral("1"));
        text = QStringLiteral("15");
        return true;
    };
    dm.QbOrder->first();
    dm.QbOrder->next();
    typeInto(win->DBGridBarcode, QStringLiteral("1"));
    EXPECT_EQ(caption, u("Найти номер/штрих-код"));
    EXPECT_EQ(db.current("Number"), QStringLiteral("15"));

    // A new order: a legal entity without a firm, then a person.
    prompt.expect(u("Выберите из списка юридическое лицо !"));
    prompt.expect(u("Выберите из списка физическое лицо !"));
    runner.expect("NewOrder", [&](QDialog* d) {
        EXPECT_EQ(d->windowTitle(), u("Создание заказа"));
        auto* kindBox = child<QComboBox>(d, "ID_TypePerson");
        kindBox->setCurrentIndex(1);
        emit kindBox->activated(1);
        setField(dm.QbOrder, "ID_TypeWork", 4);
        setField(dm.QbOrder, "ID_IKN", QStringLiteral("3510100000:01:001:0009"));
        child<QPushButton>(d, "SpeedButton1")->click();
        kindBox->setCurrentIndex(0);
        emit kindBox->activated(0);
        child<QPushButton>(d, "SpeedButton1")->click();
        setField(dm.QbOrder, "ID_People", person);
        child<QPushButton>(d, "SpeedButton1")->click();
        return d->result();
    });
    win->tbAppend->trigger();
    EXPECT_EQ(prompt.pending(), 0);
    EXPECT_EQ(db.current("Number"), QStringLiteral("16"));
    EXPECT_EQ(db.current("Customer"), u("Ткаченко"));
    EXPECT_EQ(db.current("Barcode"), QStringLiteral("3510103000000001"));
    EXPECT_EQ(db.current("State"), QString());
    EXPECT_EQ(db.current("Work"), u("Обмір"));

    // The close box after changes, the question answered "No", leaves the
    // order as it was.
    prompt.expect(u("Сохранить изменения?"), MbNo);
    runner.expect("NewOrder", [&](QDialog* d) {
        EXPECT_EQ(d->windowTitle(), u("Изменение заказа"));
        auto* address = child<QLineEdit>(d, "Address");
        address->setFocus();
        typeInto(address, u("нова"));
        d->reject();
        return d->result();
    });
    win->DBGridBarcodeDblClick();
    EXPECT_EQ(db.count("Select Count(*) From \"Order\" Where Address Is Not Null And Address <> ''"), 0);

    // A visit and a document with kinds typed new.
    runner.expect("NewVisit", [&](QDialog* d) {
        child<QComboBox>(d, "cbTypeVisit")->setEditText(u("Консультація"));
        child<QPushButton>(d, "SpeedButton1")->click();
        return d->result();
    });
    focus(win->DBGridVisit);
    win->nVisitAppend->trigger();
    runner.expect("NewOrderDoc", [&](QDialog* d) {
        EXPECT_EQ(child<QPushButton>(d, "SpeedButton1")->text(), u("Зберегти"));
        child<QComboBox>(d, "cbTypeBlank")->setEditText(u("Заява"));
        child<QPushButton>(d, "SpeedButton1")->click();
        return d->result();
    });
    win->nDocAppend->trigger();
    EXPECT_EQ(db.count("Select Count(*) From Visit Where Note = ?", {u("Консультація")}), 1);
    EXPECT_EQ(db.count("Select Count(*) From OrderDoc Where NOTE = ?", {u("Заява")}), 1);
    EXPECT_EQ(dm.TbVisit->recordCount(), 1);
    EXPECT_EQ(dm.TbOrderDoc->recordCount(), 1);
    EXPECT_EQ(db.count("Select Count(*) From TypeVisit Where Name = ?", {u("Консультація")}), 1);

    // The work kinds emptied: the list opens the card for a new kind at once.
    prompt.expect(u("Вы уверены, что хотите удалить вид работ Обмір ?"));
    runner.expect("NewOrder", [&](QDialog* d) {
        child<QPushButton>(d, "sbTypeWork")->click();
        child<QPushButton>(d, "sbTypeWork")->click();
        child<QPushButton>(d, "SpeedButton2")->click();
        return d->result();
    });
    runner.expect("ListTypeWork", [&](QDialog* d) {
        child<QAction>(d, "tbDelete")->trigger();
        return d->result();
    });
    runner.expect("NewTypeWork", [&](QDialog* d) {
        EXPECT_EQ(d->windowTitle(), u("Создание вида работ"));
        setField(m.dm2->TbTypeWork, "Name", u("Зйомка"));
        child<QPushButton>(d, "btnSave")->click();
        return d->result();
    });
    runner.expect("ListTypeWork", [&](QDialog* d) { return d->result(); });
    win->tbEdit->trigger();
    EXPECT_EQ(db.count("Select Count(*) From TypeWork Where Name = ?", {u("Зйомка")}), 1);

    prompt.expect(u("Вы уверены, что хотите удалить заказ номер 16 ?"));
    focus(win->DBGridBarcode);
    win->tbDelete->trigger();
    EXPECT_EQ(db.count("Select Count(*) From Visit"), 0);
    EXPECT_EQ(db.count("Select Count(*) From OrderDoc"), 0);
    EXPECT_EQ(db.count("Select Count(*) From \"Order\""), 2);
    EXPECT_TRUE(runner.unexpected().isEmpty());
    EXPECT_TRUE(prompt.unexpected().isEmpty());
}
