// Every item of the document registers' windows, of the registration form,
// of the documents' lists and of the directories' lists is connected or
// listed below as inert, with the reason; an item still listed once it
// works fails too. The windows are walked with rows in their lists and a
// login that may delete, so an item disabled for want of rows or rights
// does not hide a missing command.
#include "data/AccessRights.h"
#include "data/tests/ModulesFixture.h"
#include "directories/Directory.h"
#include "directories/FDirectory.h"
#include "documents/DocumentWindowsUi.h"
#include "documents/buildings/tests/BuildingWindowsFixture.h"
#include "documents/tests/DocumentsTestSupport.h"
#include "shell/ShellLinks.h"
#include "testsupport/CommandWalk.h"
#include "testsupport/ScriptedModalRunner.h"
#include "testsupport/ScriptedPrompt.h"

#include <QAction>
#include <QDateTime>
#include <QDialog>
#include <QHash>
#include <gtest/gtest.h>

#include <memory>

namespace {
using Table = QHash<QString, const char*>;

// The window's items against its table; a failure names the window.
void expectWalk(const QString& window, QWidget* w, const Table& inert) {
    ASSERT_NE(w, nullptr) << window.toStdString();
    const QList<QAction*> items = CommandWalk::Items(w);
    EXPECT_FALSE(items.isEmpty()) << window.toStdString();
    const CommandWalk::Result r = CommandWalk::Check(items, inert);
    EXPECT_TRUE(r.Ok()) << window.toStdString() << ":\n" << r.Report().toStdString();
}

// A register window's own item of its menu "Окна".
constexpr const char* kOwnWindowItem = "the window's own item of \"Окна\" does nothing";

// What each register window leaves inert on purpose.
const QHash<RegisterWindowKind, Table>& registerTables() {
    static const QHash<RegisterWindowKind, Table> tables = {
        {RegisterWindowKind::Order, {}},
        {RegisterWindowKind::Certificat, {{"wCertificate", "\"Сертификаты\" does nothing"}}},
        {RegisterWindowKind::Building, {{"wBuilding", "\"Недвижимость\" does nothing"}}},
        {RegisterWindowKind::TechDoc, {}},
        {RegisterWindowKind::Gosakt,
         {{"tbCreateRegCard", "\"Создание регистрационной карточки\" is disabled and does nothing"},
          {"ToolButton2", "\"Просмотр земельного участка\" is disabled and does nothing"}}},
        {RegisterWindowKind::Lease, {}},
        {RegisterWindowKind::BookReg, {}},
        {RegisterWindowKind::RegCard, {{"wRegCard", kOwnWindowItem}}},
    };
    return tables;
}

// The lists of the documents' cards, the holder card and the registration form.
const QHash<QString, Table>& listTables() {
    static const Table pickOnly = {
        {"ToolButton1", "its toolbar buttons for create, edit, delete, find and find-next are disabled"},
        {"ToolButton3", "its toolbar buttons for create, edit, delete, find and find-next are disabled"},
        {"ToolButton26", "its toolbar buttons for create, edit, delete, find and find-next are disabled"},
        {"ToolButton8", "its toolbar buttons for create, edit, delete, find and find-next are disabled"},
        {"ToolButton9", "its toolbar buttons for create, edit, delete, find and find-next are disabled"},
    };
    static const QHash<QString, Table> tables = {
        {"ListReplication", {}},
        {"ListPlan", pickOnly},
        {"ListOwner", pickOnly},
        {"ListCertUser",
         {{"ToolButton1", "its create, edit and delete commands are disabled"},
          {"ToolButton3", "its create, edit and delete commands are disabled"},
          {"ToolButton26", "its create, edit and delete commands are disabled"}}},
        {"NewCertUser", {}},
        {"Registration", {}},
    };
    return tables;
}

struct WalkDb : BuildingWindowsDb {
    explicit WalkDb(DbKind kind) : BuildingWindowsDb(kind) {
        // A building with a holder: the buildings' commands follow their rows.
        const int building = build.insert(
            QStringLiteral("Building"), {QStringLiteral("ID_IKN"), QStringLiteral("Address")},
            {QStringLiteral("1234567890:01:001:0001"), u("вул. Лісова, 1")}, QStringLiteral("ID_Building"));
        m.run("Insert Into Owner (ID_Building, NameUser, DateFirst) Values (?, ?, ?)",
              {building, u("Коваль"), QDateTime(QDate(2020, 1, 1), QTime(0, 0))});
        openBuildings();
        installWindows();
        // A login with every right, whatever the role rows of the back end say.
        using namespace AccessRights;
        m.dm1->LoginRights = {Orders,     Certificates,      Parcels,
                              Buildings,  TechDocs,          StateActs,
                              Leases,     RegistrationBooks, RegistrationCards,
                              Map,        DeleteAndBulkEdit, EditGeometry,
                              ExportMenu, ImportMenu,        DuplicateCadastralNumbers,
                              QueryPanel, AllParcelStates,   Administration};
        m.dm1->CanDelete = m.dm1->CanEditPoints = m.dm1->CanExportBooks = m.dm1->CanImportBooks = true;
    }
};
} // namespace

VLM_BOTH_BACKENDS(GuiCommandLinksDocuments, RegisterWindows, DbKind kind) {
    WalkDb db(kind);
    ScriptedPrompt prompt;
    ScriptedModalRunner modal;
    for (auto it = registerTables().begin(); it != registerTables().end(); ++it) {
        std::unique_ptr<QWidget> w(ShellLinks::GetWindowFactory(it.key())());
        w->show();
        expectWalk(w->objectName(), w.get(), it.value());
    }
    EXPECT_EQ(registerTables().size(), 8);
}

VLM_BOTH_BACKENDS(GuiCommandLinksDocuments, ListsAndForms, DbKind kind) {
    WalkDb db(kind);
    ScriptedPrompt prompt;
    ScriptedModalRunner modal;
    for (auto it = listTables().begin(); it != listTables().end(); ++it)
        expectWalk(it.key(), DocumentWindows::window(it.key()), it.value());
    // The directories' lists carry every command they show.
    for (const Directory::ListConfig& l : Directory::lists())
        expectWalk(l.name, DirectoryWindows::window(l.name), {});
}
