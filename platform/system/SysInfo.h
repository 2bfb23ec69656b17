#pragma once
#include <QSize>
#include <QString>

// What the start-up log and the run log say about the workstation.
namespace SysInfo {
// "%s %d.%d (Build %d: %s)" over the system's name, major and minor version,
// build and distribution text, in the manner of the old version text.
QString osVersionText();
// Primary screen size in pixels; 0 x 0 without a screen.
QSize screenSize();
quint64 physicalMemoryBytes();
// The workstation's name, for the start-up log and the run log alike: the
// registry's ComputerName when set, else the host name, else "?".
QString computerName();
} // namespace SysInfo
