// The card and list frames and the window registry, offscreen over a small
// table on both back ends: a card closed by Esc asks before it drops a change
// and saves through its own Save; a list navigates, sorts by its buttons
// staying on its record, runs its menu and hands typed keys to the list.
#include "forms/FormWindowsUi.h"
#include "forms/tests/FormsFixture.h"
#include "platform/dataset/Dataset.h"
#include "platform/dataset/DatasetBindersUi.h"
#include "platform/dataset/DatasetField.h"
#include "platform/dialogs/PopupKeysUi.h"
#include "testsupport/ScriptedPrompt.h"

#include <QAbstractItemModel>
#include <QAction>
#include <QApplication>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QStatusBar>
#include <QTableView>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>
#include <gtest/gtest.h>

namespace {

class ItemCardWindow : public Forms::CardWindow {
public:
    explicit ItemCardWindow(Dataset& ds)
        : Forms::CardWindow("NewItem", "btnSave", "btnCancel", false), logic(ds) {
        name = new QLineEdit(this);
        name->setObjectName(QStringLiteral("Name"));
        bindEdit(name, &ds, QStringLiteral("Name"));
        fields.insert(QStringLiteral("Name"), name);
        auto* layout = new QVBoxLayout(this);
        layout->addWidget(name);
        layout->addLayout(buttonRow());
        layout->addWidget(StatusBar1);
    }
    ItemCard logic;
    QLineEdit* name;
    int saves = 0;
    void save() override {
        ++saves;
        commitTyping();
        logic.postPending();
        logic.Hint = QStringLiteral("Ok");
        QDialog::accept();
    }

protected:
    Forms::CardProtocol& protocol() override { return logic; }
};

// The same card with its fields captioned in a form, as the registers lay
// theirs out.
class CaptionedItemCard : public Forms::CardWindow {
public:
    explicit CaptionedItemCard(Dataset& ds)
        : Forms::CardWindow("EditItem", "btnSave", "btnCancel", false), logic(ds) {
        auto* form = new QFormLayout;
        for (const auto& [column, caption] :
             {std::pair{"Code", "Код:"}, std::pair{"Name", "&Наименование"}}) {
            auto* e = new QLineEdit(this);
            e->setObjectName(QString::fromLatin1(column));
            bindEdit(e, &ds, QString::fromLatin1(column));
            fields.insert(QString::fromLatin1(column), e);
            form->addRow(QString::fromUtf8(caption), e);
        }
        auto* layout = new QVBoxLayout(this);
        layout->addLayout(form);
        layout->addLayout(buttonRow());
    }
    ItemCard logic;
    QLineEdit* field(const char* name) const {
        return static_cast<QLineEdit*>(fields.value(QString::fromLatin1(name)));
    }
    void save() override {
        commitTyping();
        logic.postPending();
        logic.Hint = QStringLiteral("Ok");
        QDialog::accept();
    }

protected:
    Forms::CardProtocol& protocol() override { return logic; }
};

class ItemListWindow : public Forms::ListWindow {
public:
    explicit ItemListWindow(Dataset& ds)
        : Forms::ListWindow("ListItem", QStringLiteral("Записи")), logic(&ds) {
        QAction* first = action("tbFirst", QStringLiteral("|<"));
        QAction* prior = action("tbPrior", QStringLiteral("<"));
        QAction* next = action("tbNext", QStringLiteral(">"));
        last = action("tbLast", QStringLiteral(">|"), QStringLiteral("Последняя запись"));
        for (QAction* a : {first, prior, next, last})
            ToolBar1->addAction(a);
        navigates(first, prior, next, last);
        showColumns({QStringLiteral("Code"), QStringLiteral("Name")}, false, false,
                    [this] { ++doubleClicks; });
        addMenu({{QStringLiteral("Последняя"), QKeySequence(Qt::CTRL | Qt::Key_L), last}}, true);
        auto* row = new QHBoxLayout;
        const auto by = [this](const char* fields) {
            return
                [this, fields] { Forms::SortKeepingCurrent(*logic.dataset(), QString::fromLatin1(fields)); };
        };
        sorts = addSortButtons(
            row,
            {{QStringLiteral("Sort1"), QStringLiteral("По коду"), QString(), by("Code")},
             {QStringLiteral("Sort2"), QStringLiteral("По порядку"), QString(), by("ID_Item")}},
            [this] { return new QToolButton(this); });
        m_layout->insertLayout(1, row);
    }
    ItemList logic;
    QAction* last;
    QList<QAbstractButton*> sorts;
    int doubleClicks = 0;
    QString typed;

protected:
    Forms::ListProtocol& protocol() override { return logic; }
    bool gridKeyPressed(QKeyEvent* key) override {
        typed += key->text();
        return key->text() == QLatin1String("x");
    }
};

int id(Dataset& ds) {
    return ds.fieldByName("ID_Item").AsInteger();
}

} // namespace

namespace {
int made = 0;
QDialog* makeItemList() {
    ++made;
    auto* d = new QDialog;
    d->setObjectName(QStringLiteral("ListItem"));
    return d;
}
} // namespace

// Made on first use and kept: the same window each time, none for a name the
// folder's table does not hold, every one destroyed by reset.
TEST(GuiFormRegistry, MakesAWindowOnceAndKeepsIt) {
    made = 0;
    Forms::WindowRegistry windows({{"ListItem", &makeItemList}, {"NewItem", &Forms::make<QDialog>}});
    EXPECT_EQ(windows.names(), QStringList({QStringLiteral("ListItem"), QStringLiteral("NewItem")}));
    EXPECT_TRUE(windows.knows(QStringLiteral("NewItem")));
    EXPECT_FALSE(windows.knows(QStringLiteral("Unknown")));
    EXPECT_FALSE(windows.existing(QStringLiteral("ListItem")));
    QPointer<QDialog> w = windows.window(QStringLiteral("ListItem"));
    ASSERT_TRUE(w);
    EXPECT_EQ(windows.window(QStringLiteral("ListItem")), w.data());
    EXPECT_EQ(windows.existing(QStringLiteral("ListItem")), w.data());
    EXPECT_EQ(made, 1);
    EXPECT_FALSE(windows.window(QStringLiteral("Unknown")));
    windows.reset();
    EXPECT_TRUE(w.isNull());
    EXPECT_FALSE(windows.existing(QStringLiteral("ListItem")));
}

// Esc on a changed record asks: Да saves what was typed through the card's
// own Save, Нет drops it; Cancel drops without asking; an untouched record
// closes without a question.
VLM_BOTH_BACKENDS_WITH(GuiFormCard, EscAsksAndSavesThroughTheCardsOwnSave, itemTable) {
    Dataset ds(nullptr, &t.conn);
    ds.setTableName("Item");
    ds.open();
    ItemCardWindow card(ds);
    EXPECT_EQ(card.saveButton->objectName(), QStringLiteral("btnSave"));
    EXPECT_FALSE(card.saveButton->autoDefault());
    ScriptedPrompt prompt;
    const auto nameOf1 = [&] { return t.value("SELECT Name FROM Item WHERE ID_Item = 1").toString(); };

    prompt.expect(QStringLiteral("Сохранить изменения?"), MbNo);
    card.logic.Hint = QStringLiteral("Edit");
    ds.edit();
    card.name->setText(QStringLiteral("Нет"));
    emit card.name->textEdited(card.name->text());
    card.reject();
    EXPECT_EQ(card.logic.Hint, QStringLiteral("Cancel"));
    EXPECT_EQ(nameOf1(), QStringLiteral("Назва 1"));

    prompt.expect(QStringLiteral("Сохранить изменения?"), MbYes);
    card.logic.Hint = QStringLiteral("Edit");
    ds.edit();
    card.name->setText(QStringLiteral("Так"));
    emit card.name->textEdited(card.name->text());
    card.reject();
    EXPECT_EQ(card.saves, 1);
    EXPECT_EQ(card.logic.Hint, QStringLiteral("Ok"));
    EXPECT_EQ(nameOf1(), QStringLiteral("Так"));

    card.logic.Hint = QStringLiteral("Edit");
    ds.edit();
    card.name->setText(QStringLiteral("Скасовано"));
    emit card.name->textEdited(card.name->text());
    card.cancelButton->click();
    EXPECT_EQ(card.logic.Hint, QStringLiteral("Cancel"));
    EXPECT_EQ(ds.state(), Dataset::State::Browse);

    card.logic.Hint = QStringLiteral("Edit");
    ds.edit();
    card.reject();
    EXPECT_EQ(card.logic.Hint, QStringLiteral("Cancel"));
    EXPECT_EQ(prompt.pending(), 0);
    EXPECT_EQ(nameOf1(), QStringLiteral("Так"));
}

// A Save refused by a field names the field as the card shows it; the card
// stays open with what was typed, and once it is cancelled the next saves,
// here and elsewhere, go through.
VLM_BOTH_BACKENDS_WITH(GuiFormCard, ARefusedSaveNamesTheFieldByItsCaption, itemTable) {
    Dataset ds(nullptr, &t.conn);
    ds.setTableName("Item");
    ds.addField("Name").setRequired(true);
    ds.open();
    CaptionedItemCard card(ds);
    ScriptedPrompt prompt;
    const auto type = [&](const char* name, const QString& text) {
        QLineEdit* e = card.field(name);
        e->setText(text);
        emit e->textEdited(text);
    };

    card.logic.Hint = QStringLiteral("Edit");
    ds.edit();
    type("Name", QString());
    prompt.expect(QStringLiteral("Поле 'Наименование' должно иметь значение"));
    card.saveButton->click();
    EXPECT_EQ(prompt.pending(), 0);
    EXPECT_EQ(ds.state(), Dataset::State::Edit);
    EXPECT_NE(card.logic.Hint, QStringLiteral("Ok"));
    card.cancelButton->click();
    EXPECT_EQ(ds.state(), Dataset::State::Browse);
    EXPECT_EQ(t.value("SELECT Name FROM Item WHERE ID_Item = 1").toString(), QStringLiteral("Назва 1"));

    ds.next();
    card.logic.Hint = QStringLiteral("Edit");
    ds.edit();
    type("Code", QStringLiteral("77"));
    card.saveButton->click();
    EXPECT_EQ(card.logic.Hint, QStringLiteral("Ok"));
    EXPECT_EQ(t.value("SELECT Code FROM Item WHERE ID_Item = 2").toString(), QStringLiteral("77"));

    // A new record the same way; cancelled, it leaves nothing.
    card.logic.Hint = QStringLiteral("New");
    ds.append();
    ds.fieldByName("ID_Item").setAsInteger(6);
    type("Code", QStringLiteral("9"));
    prompt.expect(QStringLiteral("Поле 'Наименование' должно иметь значение"));
    card.saveButton->click();
    EXPECT_EQ(prompt.pending(), 0);
    card.cancelButton->click();
    EXPECT_EQ(t.count("Item"), 5);
    EXPECT_TRUE(prompt.unexpected().isEmpty()) << prompt.unexpected().join('|').toStdString();
}

// The list's road: the grid shows its columns read-only, the navigator
// moves, a sort button orders the list staying on the record (one pressed at
// a time), the menu's key presses its command, a double click and typed keys
// reach the list.
VLM_BOTH_BACKENDS_WITH(GuiFormList, NavigatesSortsAndHandsKeysToTheList, itemTable) {
    Dataset ds(nullptr, &t.conn);
    ds.setTableName("Item");
    ds.open();
    ItemListWindow list(ds);
    EXPECT_EQ(list.DBGrid1->model()->rowCount(), 5);
    EXPECT_EQ(list.DBGrid1->model()->columnCount(), 2);
    EXPECT_EQ(list.DBGrid1->editTriggers(), QAbstractItemView::NoEditTriggers);

    list.findChild<QAction*>(QStringLiteral("tbLast"))->trigger();
    EXPECT_EQ(id(ds), 5);
    list.findChild<QAction*>(QStringLiteral("tbPrior"))->trigger();
    EXPECT_EQ(id(ds), 4);

    list.sorts[0]->click();
    EXPECT_EQ(id(ds), 4);
    EXPECT_EQ(ds.recNo(), 2) << "code 2 comes second";
    list.sorts[1]->click();
    EXPECT_TRUE(list.sorts[1]->isChecked());
    EXPECT_FALSE(list.sorts[0]->isChecked());
    EXPECT_EQ(id(ds), 4);
    EXPECT_EQ(ds.recNo(), 4);

    list.findChild<QAction*>(QStringLiteral("tbFirst"))->trigger();
    QAction* item = list.PopupMenu1->actions().value(0);
    ASSERT_TRUE(item);
    EXPECT_EQ(item->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_L));
    EXPECT_TRUE(PopupKeys::KeyedItems(list.PopupMenu1, &list).contains(item))
        << "the key works in the whole window";
    item->trigger();
    EXPECT_EQ(id(ds), 5);
    // The item is offered exactly when its button is.
    for (const bool enabled : {false, true, false}) {
        list.last->setEnabled(enabled);
        EXPECT_EQ(item->isEnabled(), enabled);
    }
    list.last->setEnabled(true);

    emit list.DBGrid1->doubleClicked(list.DBGrid1->model()->index(0, 0));
    EXPECT_EQ(list.doubleClicks, 1);
    for (const char* text : {"a", "x"}) {
        QKeyEvent press(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier, QString::fromLatin1(text));
        QApplication::sendEvent(list.DBGrid1, &press);
    }
    EXPECT_EQ(list.typed, QStringLiteral("ax"));
}
