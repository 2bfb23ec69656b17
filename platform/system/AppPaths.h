#pragma once
#include <QString>

// Where the program finds its files: the working folder (the current folder
// at start) first, then the resources shipped with the program.
namespace AppPaths {
QString workFolder();
void setWorkFolder(const QString& folder);
// The shipped run-time folder ("Reports", "Sql", "cur", ...).
QString resourceFolder();
// WorkFolder + relative when it exists, else the shipped one; the working
// folder's path when neither exists.
QString locate(const QString& relative);
// The same with another working folder in place of workFolder().
QString locate(const QString& relative, const QString& workFolder);
// Joins with "/", accepting the old "\Sql\x.Sql" style.
QString join(const QString& folder, const QString& relative);
} // namespace AppPaths
