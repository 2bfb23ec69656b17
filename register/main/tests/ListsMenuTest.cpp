// The register's "Списки" menu: each item shows its list modally, with its
// mode, or with the mode its last caller gave.
#include "directories/FDirectory.h"
#include "forms/CardKitUi.h"
#include "register/CommandMap.h"
#include "register/main/FMain.h"
#include "register/records/RegisterWindowsUi.h"
#include "register/tests/RegisterFixture.h"
#include "testsupport/ScriptedModalRunner.h"

#include <QAction>
#include <QMenu>
#include <gtest/gtest.h>

TEST(GuiListsMenu, EachItemShowsItsListWithItsMode) {
    RegisterDb db(DbKind::SQLite);
    db.start();
    QStringList shown;
    CommandMap::SetListRunner([&shown](const QString& window, const QString& mode) {
        shown << window + "/" + (mode.isNull() ? "-" : mode);
    });
    auto* main = new TMain;
    QMenu* lists = main->findChild<QMenu*>("mList");
    ASSERT_NE(lists, nullptr);
    EXPECT_EQ(lists->title(), "Списки");
    struct Case {
        const char* item;
        const char* caption;
        const char* window;
        const char* mode; // null: the mode stays as set before
    } cases[] = {
        {"mListCountry", "Стран", "ListCountry", "Edit"},
        {"mListArea", "Областей", "ListArea", "Edit"},
        {"mListRegion", "Районов", "ListRegion", "Edit"},
        {"mListAdvice", "Советов", "ListAdvice", "Edit"},
        {"mListKSP", "Хозяйств", "ListKSP", "Edit"},
        {"mListPlace", "Населённых пунктов", "ListPlace", "Edit"},
        {"mListStreet", "Проездов", "ListStreet", "ShowAll"},
        {"mListPeople", "Физических лиц", "ListPeople", "Edit"},
        {"mListFirm", "Юридических лиц", "ListFirm", "Edit"},
        {"mListWorking", "Сотрудников", "ListWorking", nullptr},
        {"mListBankScore", "Банковских счетов", "ListBankscores", nullptr},
        {"mListBank", "Банков", "ListBank", nullptr},
        {"mListDecision", "Решений о предоставлении участков", "ListDecision", nullptr},
        {"N41", "Видов проездов", "ListTypeStreet", "Edit"},
        {"N54", "Видов населённых пунктов", "ListTypePlace", "Edit"},
        {"N47", "Видов денежной оценки", "ListTypeCost", "Edit"},
        {"N28", "Видов должностей сотрудников", "ListTypeWorking", nullptr},
        {"N56", "Видов регистрирующих органов", "ListTypeOrg", "Edit"},
        {"N51", "Видов использования земель", "ListUses", "Edit"},
        {"N49", "Видов целевого использования земель (6Зем)", "ListTypeUses", "Edit"},
        {"N50", "Видов категорий землепользователей (6Зем)", "ListTypePerson", "Edit"},
        {"N62", "Видов угодий (6Зем)", "ListTypeLand", "Edit"},
        {"N52", "Видов сервитутов", "ListTypeServitut", "Edit"},
        {"N53", "Видов ограничений", "ListTypeLimit", "Edit"},
        {"N48", "Видов основания предоставления участков", "ListTypeDec", "Edit"},
        {"N43", "Видов форм собственности предприятний", "ListTypeFirm", "Edit"},
        {"N44", "Видов документов регистрации предприятий", "ListTypeReg", "Edit"},
        {"N12", "Видов документов подтверждающих личность", "ListTypeDoc", "Edit"},
        {"N18", "Видов документов технической документации", "ListTypeTech", nullptr},
        {"N66", "Видов правоустанавливающих документов", "ListTypeLegal", "Edit"},
        {"mListExport", "Полей для экспорта во внешнюю базу данных", "ListExport", nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.item);
        QAction* item = main->Item(c.item);
        ASSERT_NE(item, nullptr);
        EXPECT_EQ(item->text(), QString::fromUtf8(c.caption));
        EXPECT_TRUE(lists->actions().contains(item));
        shown.clear();
        item->trigger();
        EXPECT_EQ(shown, QStringList(QString::fromLatin1(c.window) + "/" + (c.mode ? c.mode : "-")));
    }
    delete main;
    CommandMap::SetListRunner(nullptr);

    // The lists themselves: a list not built yet shows nothing; the others
    // come up modally (an empty one may first offer its card).
    main = new TMain;
    ScriptedModalRunner modal;
    modal.allowUnexpected();
    for (const char* inert : {"mListExport"}) {
        ASSERT_NE(main->Item(inert), nullptr) << inert;
        main->Item(inert)->trigger();
    }
    EXPECT_TRUE(modal.shown().isEmpty()) << modal.shown().join(' ').toStdString();
    for (const char* item : {"mListStreet", "mListDecision", "N18", "N66"})
        main->Item(item)->trigger();
    EXPECT_TRUE(modal.shown().contains("ListStreet")) << modal.shown().join(' ').toStdString();
    EXPECT_TRUE(modal.shown().contains("ListDecision"));
    EXPECT_TRUE(modal.shown().contains("ListTypeTech"));
    EXPECT_TRUE(modal.shown().contains("ListTypeLegal"));
    delete main;
    DirectoryWindows::reset();
    RegisterWindows::reset();
}
