#pragma once
#include <QString>
#include <QStringList>
#include <optional>

// String values under key paths, kept in our own settings file
// ($XDG_CONFIG_HOME/velmora/registry.ini, one section per key path such as
// "HKEY_LOCAL_MACHINE\SOFTWARE\Velmora 6"). A key "cannot be opened" when its
// section is missing. The file is read once and kept until it changes on disk.
enum class RegRoot { LocalMachine, CurrentUser };

namespace Registry {
// The file used; tests point it elsewhere.
QString filePath();
void setFilePath(const QString& path);

QString sectionName(RegRoot root, const QString& key);
bool keyExists(RegRoot root, const QString& key);
// nullopt when the key cannot be opened; an empty text when the key exists
// without the value.
std::optional<QString> readValue(RegRoot root, const QString& key, const QString& name);
// The names of the key's values in the order the file holds them; empty when
// the key cannot be opened.
QStringList valueNames(RegRoot root, const QString& key);
// Creates the key when missing. False when the file cannot be written.
bool writeValue(RegRoot root, const QString& key, const QString& name, const QString& value);
// How many times the file has been read in this process: once, and again
// only after another process changed it.
quint64 timesRead();
} // namespace Registry

// Key paths the program uses.
namespace RegKeys {
inline const QString Product = QStringLiteral("\\SOFTWARE\\Velmora 6");
inline const QString Odbc = QStringLiteral("\\Software\\ODBC\\ODBC.INI\\MSSQL");
inline const QString ComputerName =
    QStringLiteral("\\SYSTEM\\CurrentControlSet\\Control\\ComputerName\\ComputerName");
} // namespace RegKeys
