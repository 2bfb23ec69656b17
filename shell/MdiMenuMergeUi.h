#pragma once
#include <QKeySequence>
#include <QList>
#include <QObject>
#include <QPointer>
#include <utility>

class QAction;
class QMdiArea;
class QMdiSubWindow;
class QMenu;
class QMenuBar;
class QWidget;

// One menu bar for the MDI frame: the menus of the active child's own bar
// join the frame's bar while the child is active and not minimised, and
// leave with it. Every top-level menu has a group number; the bar shows its
// menus by group, and a child's menu takes the place of the frame's menus of
// the same group. A top-level menu without a visible item is not shown. The
// child's own bar stays hidden from the moment the frame adopts it, and while
// the child's menus are in, its shortcuts win over the frame's.
class MdiMenuMerge : public QObject {
    Q_OBJECT
public:
    // The frame's file menu, the child's command menus (also every menu that
    // has no group), the window list, the child's help and the frame's help.
    enum Group { FileGroup = 0, CommandGroup = 1, WindowGroup = 8, ChildHelpGroup = 9, FrameHelpGroup = 10 };

    static void SetGroup(QMenu* menu, int group);
    static int GroupOf(const QAction* menuAction);

    // The frame's menus are those of its bar now; the merge follows the
    // area's active child from here on.
    MdiMenuMerge(QMenuBar* frameBar, QMdiArea* area);
    ~MdiMenuMerge() override;

    // The child's bar: its layout's menu bar, else a menu bar among its
    // direct children.
    static QMenuBar* ChildBar(QWidget* child);

    // Lays the frame's bar out again for the current child.
    void Update();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void follow(QMdiSubWindow* sub);
    void restoreShortcuts();
    void takeShortcuts(const QList<QAction*>& childMenus);

    QMenuBar* m_bar;
    QMdiArea* m_area;
    QList<QPointer<QAction>> m_own;
    QPointer<QMdiSubWindow> m_watched;
    QPointer<QMenuBar> m_watchedBar;
    // Frame items whose shortcut the merged child uses, with that shortcut.
    QList<std::pair<QPointer<QAction>, QList<QKeySequence>>> m_yielded;
    bool m_updating = false;
};
