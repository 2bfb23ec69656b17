#pragma once
#include "platform/system/Registry.h"

#include <QSize>
#include <QString>
#include <QStringList>

// Registry values, texts describing the workstation, the metafile extent of a
// drawing, the local table aliases and the merge base's header repair.
namespace VlmFunctions {
// The key opened read-only; Default only when the key cannot be opened, an
// empty text when the key exists without the value.
QString RegReadString(RegRoot root, const QString& key, const QString& name, const QString& def);
// Creates the key when missing; false when it cannot be written.
bool RegWriteString(RegRoot root, const QString& key, const QString& name, const QString& value);

// The system's version text followed by a blank and the screen size "WхH".
QString GetWindowsVersionText();
// Total physical memory in kilobytes, thousands grouped by a no-break space,
// and " KB": "16 318 480 KB".
QString GetPhysicalMemoryText();
// The same text for a given number of bytes (whole kilobytes, the rest dropped).
QString GetPhysicalMemoryTextFor(quint64 bytes);

// Extent of a drawing's metafile in hundredths of a millimetre.
struct TMetafileExtent {
    qint32 Width = 0;
    qint32 Height = 0;
    double Size = 0; // as passed in
    bool IsNT = false;
};
// Size times a factor chosen by the screen (this platform counts as the NT
// family), the width divided by kx and the height by ky unless that
// coefficient is 0 or 1, both rounded half to even.
void CalcMetafileSize(TMetafileExtent& r, double size, double ky, double kx);
// The same for a given screen and platform family.
void CalcMetafileSizeFor(TMetafileExtent& r, double size, double ky, double kx, QSize screen, bool isNT);

// Local table aliases. There is no database engine with its own alias list
// here: the aliases are the values of the registry key below (HKEY_LOCAL_MACHINE),
// each value's name an alias and its text the alias's folder.
inline const QString AliasesKey = QStringLiteral("\\SOFTWARE\\Velmora 6\\Aliases");
// The list is cleared and filled with the alias names in the order the
// registry file holds them.
void GetStandardAliases(QStringList& list);

// Marks a dBASE table as code page 866 (Russian DOS): its language driver id
// (header byte 29) becomes 0x26, and a ".cpg" file beside it, named as the
// table with the extension ".cpg", holds "866". Nothing else of the table
// changes. The table is fileName when it contains ".dbf" (any case), else
// fileName + ".Dbf"; a file differing only in letter case is taken as the
// table. The table is first copied to a ".Tmp" file beside it, which is
// removed at the end; when the copy cannot be made, or the file is shorter
// than a header (32 bytes), the table is left alone. True when both were
// written. mode is kept for the callers and has no effect.
bool FixDbfHeader(const QString& fileName, const QString& mode);
} // namespace VlmFunctions
