#pragma once
#include <QList>
#include <QString>
#include <QStringList>
#include <functional>

class QDialog;
class QMdiSubWindow;

// Every modal window is shown through here. The application uses the real
// event loop; tests install their own, which fills and closes the windows
// itself.
class ModalRunner {
public:
    virtual ~ModalRunner() = default;
    // Returns the dialog's result (QDialog::Accepted / Rejected or a custom code).
    virtual int exec(QDialog* dialog) = 0;
};

namespace Modal {
void install(ModalRunner* runner);
ModalRunner* current();
// Shows the dialog modally. Once it has closed, the window it was opened
// from is the active one again, and within it the child window of its
// window area that was active.
int exec(QDialog* dialog);
// Makes the child the active window of its window area now and, when its
// frame is not the active window yet (a window manager activates it in its
// own time, handing the focus back to whichever child had it), again once
// the frame has become active.
void keepInFront(QMdiSubWindow* child);
} // namespace Modal
