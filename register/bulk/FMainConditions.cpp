// Condition marking (TSelect), replacement of values (TReplace) and assignment over marked parcels
// (TEditAllPoligons).
#include "platform/dialogs/CommandGuard.h"
#include "platform/dialogs/ModalRunnerUi.h"
#include "register/bulk/EditAll.h"
#include "register/bulk/FReplace.h"
#include "register/finding/FSelect.h"
#include "register/main/FMain.h"
#include "register/main/MainCommands.h"

#include <QAction>

namespace {
// Windows made on first use and kept with their choices.
template <typename W> W* keptWindow(TMain& main, const char* name) {
    // The search goes through the descendants of main by object name, so the name must equal the
    // one the constructor of W gives itself. A miss builds the window as a child of main, which
    // then owns it, so Main cannot outlive its target.
    auto* w = dynamic_cast<W*>(main.findChild<QDialog*>(QString::fromLatin1(name)));
    if (!w) {
        w = new W(&main);
        w->Main = &main;
    }
    return w;
}

void connectItem(TMain& main, const char* menu, const char* name, const char* caption,
                 std::function<void()> run) {
    QAction* a =
        main.AddCommand(QString::fromLatin1(menu), QString::fromLatin1(name), QString::fromUtf8(caption));
    // The lambda keeps its own copy of run, as the parameter is gone by the time the action is
    // triggered. The callbacks passed in hold main by reference; with main as the context object,
    // Qt drops the connection when main is destroyed.
    QObject::connect(a, &QAction::triggered, &main, [run] { CommandGuard::run(run); });
}
} // namespace

void MainCommands::ConnectConditions(TMain& main) {
    QAction* n69 = main.AddCommand(QStringLiteral("mObject"), QStringLiteral("N69"),
                                   QStringLiteral("Пометка участков по выбраному условию"));
    QObject::connect(n69, &QAction::triggered, &main, [&main] {
        CommandGuard::run([&main] {
            auto* w = main.findChild<TSelect*>(QStringLiteral("Select"));
            Modal::exec(w ? w : new TSelect(&main));
        });
    });
    connectItem(main, "mService", "nServisSet", "Присвоение и замена значений полей",
                [&main] { Modal::exec(keptWindow<TReplace>(main, "Replace")); });
    connectItem(main, "mService", "nServisFill",
                "Присвоить всем отмеченным участкам выбранные значения текущей записи",
                [&main] { Modal::exec(keptWindow<TEditAllPoligons>(main, "EditAllPoligons")); });
}
