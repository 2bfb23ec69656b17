#pragma once
#include "forms/FormWindowsUi.h"

class QToolButton;
class QVBoxLayout;
class QWidget;

// The map side's shared modal windows by name ("ListTypePoint",
// "NewTypePoint", "NewServitut", "SelectStyles", "SelectSymbols",
// "SelectLines"), each created on first use and kept until reset.
namespace MapWindows {
Forms::WindowRegistry& windows();
QDialog* window(const QString& name);
QDialog* existing(const QString& name);
// Writes mode into the window's Hint (unless mode is null), runs its show
// steps, shows it modally; its Hint afterwards.
QString exec(const QString& name, const QString& mode);
// A borderless picker drops down under the caller's control: its top left
// at the control's bottom left on the screen.
void placeUnder(QWidget* picker, const QWidget* control);
// The strip along the top of a borderless picker: two raised bevels and the
// close button SpeedButton7 (12 x 11) at its right end, which only closes.
QToolButton* addDropDownStrip(QDialog* owner, QVBoxLayout* layout);
// The servitude of that key (ID_Servitut) among the current parcel's, in
// its card with hint ("Edit"); nothing when the parcel has no such
// servitude. The card's answer.
QString EditServitude(int key, const QString& hint);
// Connects the register's links to these windows (the point-symbol list,
// the symbol picker of the plan and restriction cards, the servitude card).
void install();
// Drops the connections and destroys every window (end of a run, tests).
void reset();
} // namespace MapWindows
