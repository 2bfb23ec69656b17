#pragma once
#include <QString>

// What the user is shown of a command's error. Once the program's
// connection to its server is lost, every error is that loss: told in full
// the first time (an operation's own account of it kept, with what to do),
// shortly after that, and never by the statement that met it.
namespace ShownError {
QString text(const QString& error);
} // namespace ShownError
