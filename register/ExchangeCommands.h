#pragma once
#include <QString>

#include <functional>

// The commands of the register window's "Импорт" and "Экспорт" menus that
// the exchange module provides, by item name; app/ installs them at
// start-up. The register window makes and connects every item of its
// command map under those menus that has a command; the item checks the
// right to import (41) or export (40) each time it runs.
namespace ExchangeCommands {
using Command = std::function<void()>;

void Install(const QString& item, Command run);
// Removes every command (the program's end, tests).
void Clear();
// The item's command; empty when none is installed.
Command Find(const QString& item);
// The right an item of the menu path needs: 41 under "Импорт", 40 under
// "Экспорт", 0 elsewhere.
int RightFor(const QString& menuPath);
// Runs the item's command when the login holds the right its menu needs;
// without it throws VlmError ("Нет прав на импорт данных", "Нет прав на
// экспорт данных").
void Run(const QString& item, const QString& menuPath);
} // namespace ExchangeCommands
