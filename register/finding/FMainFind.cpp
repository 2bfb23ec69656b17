/*
 * Connects the marking, searching and filtering commands of the main window to the code that
 * carries them out. ConnectFind adds each command to a menu and runs its handler through
 * CommandGuard. Search and filter windows are made on first use as children of the main window and
 * found again by object name, so their contents last between uses. Key presses in the parcel grid
 * go through an event filter that starts the quick search.
 */
#include "common/FGreed.h"
#include "common/GreedGauges.h"
#include "data/Data1.h"
#include "platform/dialogs/CommandGuard.h"
#include "platform/dialogs/ModalRunnerUi.h"
#include "platform/dialogs/Prompt.h"
#include "register/Summaries.h"
#include "register/finding/FFilterObject.h"
#include "register/finding/FSeekObject.h"
#include "register/finding/FSelectObject.h"
#include "register/finding/ParcelMarks.h"
#include "register/finding/SeekObjectLogic.h"
#include "register/main/FMain.h"
#include "register/main/MainCommands.h"

#include <QAction>
#include <QApplication>
#include <QKeyEvent>
#include <QPushButton>
#include <QTableView>

namespace {

// Typing into the parcel grid starts the quick search with the character.
class QuickSearchFilter : public QObject {
public:
    using QObject::QObject;

protected:
    // Returning true swallows the key press, so the grid never sees it; every other path hands the
    // event on as usual.
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() != QEvent::KeyPress)
            return QObject::eventFilter(watched, event);
        auto* key = static_cast<QKeyEvent*>(event);
        const QString text = key->text();
        // Keys without text, such as the arrows, still move in the grid, and Ctrl or Alt
        // combinations stay free for shortcuts.
        if (text.isEmpty() || (key->modifiers() & (Qt::ControlModifier | Qt::AltModifier)))
            return QObject::eventFilter(watched, event);
        const QChar typed = text.at(0);
        // Keys that move or leave the grid keep their meaning.
        if (typed == QLatin1Char('\t') || typed == QChar(27))
            return QObject::eventFilter(watched, event);
        CommandGuard::run([typed] { SeekObject::QuickSearch(typed); });
        // The character starts no edit of the cell.
        return true;
    }
};

// Finds the window by the object name its constructor sets. With create false the result may be
// null, which means no search window has been opened yet.
TSeekObject* seekWindow(TMain& main, bool create) {
    auto* w = main.findChild<TSeekObject*>(QStringLiteral("SeekObject"));
    if (!w && create)
        w = new TSeekObject(&main);
    return w;
}

// Windows made on first use and kept with their choices.
template <typename W> W* kept(TMain& main, const char* name) {
    // The name must equal the one the constructor of W sets; otherwise nothing is found and each
    // call makes another window.
    auto* w = main.findChild<W*>(QString::fromLatin1(name));
    return w ? w : new W(&main);
}

void showSeek(TMain& main) {
    Modal::exec(seekWindow(main, true));
}

void findNext(TMain& main) {
    TSeekObject* w = seekWindow(main, false);
    // With no window there is no search to continue, so the user is asked for one first.
    if (!w) {
        showSeek(main);
        return;
    }
    // click() does nothing on a disabled button, so its state is refreshed first. With no open
    // search the command then has no effect.
    w->FindNext->setEnabled(w->search.IsOpen());
    w->FindNext->click();
}

// The stepped walks show the progress window while they run.
template <typename Walk> void walk(TMain& main, Walk run) {
    // Lives until the walk returns or throws, and so covers the whole run.
    GreedOnScreen screen;
    run(main, GreedGauges::instance(), ParcelMarks::kChunk);
}

} // namespace

void MainCommands::ConnectFind(TMain& main) {
    SeekObject::Beep = [] { QApplication::beep(); };
    const QString object = QStringLiteral("mObject");
    const QString popup = QStringLiteral("pMenuObject");
    // Adds one command and connects it. The handler is copied into the connection because it runs
    // long after ConnectFind has returned; main is the context object, so the connection ends with
    // it.
    auto command = [&main](const QString& menu, const char* name, const char* caption, const char* shortcut,
                           std::function<void()> run) {
        QAction* a = main.AddCommand(menu, QString::fromLatin1(name), QString::fromUtf8(caption));
        if (shortcut) {
            a->setShortcut(QKeySequence(QString::fromLatin1(shortcut)));
            a->setShortcutContext(Qt::WindowShortcut);
            // A window shortcut works only while its action belongs to a widget of that window;
            // one that sits just in a popup menu would not react.
            main.addAction(a);
        }
        QObject::connect(a, &QAction::triggered, &main, [run] { CommandGuard::run(run); });
        return a;
    };
    using ParcelMarks::MarkMode;
    using ParcelMarks::Whole;
    auto mark = [] { ParcelMarks::MarkCurrent(MarkMode::Toggle); };
    auto flag = [] { ParcelMarks::FlagCurrent(); };
    // Returns a handler for one kind of bulk change. The kind is captured by value, since the
    // parameter is gone when the command is chosen.
    auto whole = [&main](Whole what) { return [&main, what] { ParcelMarks::UpdateWhole(main, what); }; };

    command(object, "N75", "Пометить текущий участок", nullptr, mark);
    // Commands found in both menus share a handler, but only one of the two gets the shortcut. The
    // same keys on two actions of a window are ambiguous to Qt, and neither would be triggered.
    command(popup, "nObjectMark", "Пометить текущий участок", "Ctrl+M", mark);
    command(popup, "nObjectUnMark", "Убрать пометку с текущего участка", nullptr,
            [] { ParcelMarks::MarkCurrent(MarkMode::Clear); });
    command(object, "N61", "Пометить участок красной меткой", nullptr, flag);
    command(popup, "nObjectFlag", "Пометить новый участок", "Ctrl+T", flag);
    command(object, "N74", "Пометить все участки зелёной меткой", nullptr, whole(Whole::Mark));
    command(popup, "N179", "Пометить все участки зелёной меткой", "Shift+M", whole(Whole::Mark));
    command(object, "N78", "Убрать все зелёные пометки с участков", nullptr, whole(Whole::Unmark));
    command(popup, "N181", "Убрать все зелёные пометки с участков", "Alt+M", whole(Whole::Unmark));
    command(object, "N60", "Пометить все участки красной меткой", nullptr, whole(Whole::Flag));
    command(popup, "N223", "Пометить все участки красной меткой", nullptr, whole(Whole::Flag));
    command(object, "N64", "Убрать все красные пометки с участков", nullptr, whole(Whole::Unflag));
    command(popup, "N224", "Убрать все красные пометки с участков", nullptr, whole(Whole::Unflag));
    command(object, "N79", "Проинвертировать пометки", nullptr, [&main] { walk(main, ParcelMarks::Invert); });
    command(object, "N65", "Пометить участки с составными контурами", nullptr,
            [&main] { walk(main, ParcelMarks::FlagComposite); });
    command(object, "N80", "Пометить участки с несколькими владельцами", nullptr,
            [&main] { walk(main, ParcelMarks::MarkSeveralHolders); });
    command(object, "mObjectMarkDel", "Удаление отмеченных земельных участков", nullptr, [&main] {
        // A negative result ends the command without a message, while zero is still reported as a
        // count.
        const int deleted = ParcelMarks::DeleteMarked(main);
        if (deleted >= 0)
            Prompt::information(Summaries::DeletedParcels(deleted));
    });

    command(object, "aFindNumber", "Найти номер записи", "Ctrl+G", [] { SeekObject::FindRecordKey(); });
    command(object, "mFind", "Найти ...", "Ctrl+F", [&main] { showSeek(main); });
    command({}, "tbFind", "Поиск участка (владельца)", nullptr, [&main] { showSeek(main); });
    command(object, "mNextFind", "Продолжить поиск", "F3", [&main] { findNext(main); });
    command({}, "tbFindNext", "Продолжение поиска", nullptr, [&main] { findNext(main); });

    auto select = [&main] { Modal::exec(kept<TSelectObj>(main, "SelectObj")); };
    command(object, "nSelectObject", "Отбор записей", nullptr, select);
    command({}, "tbSelectObject", "Выбор режима сортировки базы владельцев", nullptr, select);
    command({}, "ToolButton7", "Отфильтровать записи по условию", nullptr,
            [&main] { Modal::exec(kept<TFilterObject>(main, "FilterObject")); });

    // The filter is a child of main, which deletes it. Without a grid there is nothing to watch.
    if (main.DBGridObject)
        main.DBGridObject->installEventFilter(new QuickSearchFilter(&main));
}
