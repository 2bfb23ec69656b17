#pragma once
#include <QList>
#include <QString>
#include <QStringList>
#include <functional>

class QDialog;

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
int exec(QDialog* dialog);
} // namespace Modal
