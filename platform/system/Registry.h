#pragma once
#include <QString>
#include <optional>

// String values under key paths, kept in our own settings file
// ($XDG_CONFIG_HOME/velmora/registry.ini, one section per key path such as
// "HKEY_LOCAL_MACHINE\SOFTWARE\Velmora 6"). A key "cannot be opened" when its
// section is missing.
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
// Creates the key when missing. False when the file cannot be written.
bool writeValue(RegRoot root, const QString& key, const QString& name, const QString& value);
} // namespace Registry

// Key paths the program uses.
namespace RegKeys {
inline const QString Product = QStringLiteral("\\SOFTWARE\\Velmora 6");
inline const QString Odbc = QStringLiteral("\\Software\\ODBC\\ODBC.INI\\MSSQL");
inline const QString ComputerName = QStringLiteral("\\SYSTEM\\CurrentControlSet\\Control\\ComputerName\\ComputerName");
} // namespace RegKeys
