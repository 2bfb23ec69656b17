// The valuation window, its cards and the import window on an offscreen screen.
#include "register/main/FMain.h"
#include "register/main/GridMarksUi.h"
#include "register/valuation/EdCategory.h"
#include "register/valuation/FCalcKofAgro.h"
#include "register/valuation/FImpAgro.h"
#include "register/valuation/tests/ValuationFixture.h"
#include "testsupport/ScriptedModalRunner.h"

#include <QAction>
#include <QButtonGroup>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QProgressBar>
#include <QPushButton>
#include <QTableView>
#include <QTest>
#include <QToolButton>

namespace {

TEST(GuiValuationWindow, CommandsAndCards) {
    ValuationDb db(DbKind::SQLite);
    db.open();
    ScriptedPrompt prompt;
    ScriptedModalRunner runner;
    TCalcKofAgro* w = TCalcKofAgro::instance();
    EXPECT_EQ(w->windowTitle(), u8("Расчёт среднего пая и индексов плодородия почв"));
    EXPECT_EQ(w->logic.CurrentKsp, 5);
    EXPECT_EQ(w->DBGrid1->model()->rowCount(), 1);
    EXPECT_EQ(w->DBGrid2->model()->rowCount(), 2);
    EXPECT_EQ(w->DBGrid1->model()->headerData(0, Qt::Horizontal).toString(), u8("Использование земель"));
    EXPECT_TRUE(w->sbSortAgro->isChecked());
    // The mark column shows the mark as a symbol.
    {
        struct Probe : GridMarksDelegate {
            using GridMarksDelegate::initStyleOption;
        };
        auto* marks = dynamic_cast<GridMarksDelegate*>(w->DBGrid2->itemDelegate());
        ASSERT_NE(marks, nullptr);
        QAbstractItemModel* model = w->DBGrid2->model();
        QStringList shown;
        for (int row = 0; row < model->rowCount(); ++row) {
            QStyleOptionViewItem option;
            static_cast<Probe*>(marks)->initStyleOption(&option, model->index(row, 0));
            shown << option.text;
        }
        EXPECT_TRUE(shown.contains(QStringLiteral("☑"))) << shown.join(u'|').toStdString();
        EXPECT_FALSE(shown.contains(u8("ю")));
    }
    // Inert items: nothing opens, nothing is asked.
    for (const char* inert : {"ToolButton6", "N19", "N21"})
        w->Item(QString::fromLatin1(inert))->trigger();

    // The share computation from the tool bar.
    w->Item("ToolButton4")->trigger();
    EXPECT_DOUBLE_EQ(db.category("Agro").toDouble(), 45.0);

    // A new category through its card: refused without a land kind, then stored.
    w->GridEnter(w->DBGrid1);
    runner.expect("NewCategory", [&](QDialog* d) {
        auto* card = static_cast<TNewCategory*>(d);
        EXPECT_EQ(card->windowTitle(), u8("Создание записи использования земель"));
        QTest::keyClicks(card->fields.value("People"), "7");
        prompt.expect(u8("Прежде чем сохранить необходимо выбрать тип использования земель !"));
        card->SpeedButton1->click();
        EXPECT_TRUE(card->isVisible() || card->Hint == "New");
        card->RadioGroup1->button(14)->click();
        card->SpeedButton1->click();
        EXPECT_EQ(card->Hint, "Ok");
        return int(QDialog::Accepted);
    });
    w->Item("ToolButton2")->trigger();
    EXPECT_EQ(runner.pending(), 0);
    EXPECT_DOUBLE_EQ(db.category("People", 14).toDouble(), 7);

    // The pop-up on the soil-group grid edits only.
    DM7->TbCategory->locate("ID_TypeLand", 7);
    w->GridEnter(w->DBGrid2);
    w->PopupMenu1Popup();
    EXPECT_FALSE(w->Item("nCreate")->isEnabled());
    EXPECT_FALSE(w->Item("nDelete")->isEnabled());
    EXPECT_TRUE(w->Item("nEdit")->isEnabled());
    EXPECT_EQ(prompt.pending(), 0);
}

TEST(GuiValuationWindow, RegisterItems) {
    ValuationDb db(DbKind::SQLite);
    db.open();
    ScriptedPrompt prompt;
    ScriptedModalRunner runner;
    TMain main;
    QAction* n25 = main.Item("N25");
    ASSERT_TRUE(n25);
    EXPECT_FALSE(n25->isEnabled());
    QAction* n17 = main.Item("N17");
    ASSERT_TRUE(n17);
    runner.expect("ImpAgro", [&](QDialog* d) {
        auto* imp = static_cast<TImpAgro*>(d);
        EXPECT_EQ(imp->Edit2->text(), u8("Лист1"));
        imp->SpeedButton3->click();
        return int(QDialog::Rejected);
    });
    n17->trigger();
    EXPECT_EQ(runner.pending(), 0);

    // A failed import keeps the window open and its progress at 0. Every
    // figure is checked before the first row is matched, so the error is the
    // only message.
    TImpAgro* imp = TImpAgro::instance();
    imp->FormShow();
    EXPECT_EQ(imp->CurrentKsp, 5);
    imp->Edit1->setText(QStringLiteral(VLM_TEST_DATA "/agro_bad.xlsx"));
    prompt.expect(u8("строка 3, столбец 3"));
    imp->SpeedButton2->click();
    EXPECT_EQ(prompt.pending(), 0);
    EXPECT_EQ(imp->result(), 0);
    EXPECT_EQ(imp->ProgressBar1->value(), 0);
}

} // namespace
