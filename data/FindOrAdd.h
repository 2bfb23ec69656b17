#pragma once
#include <QString>

class TDM1;

// Matching the holders of imported data with the directories of persons and
// legal entities: the existing row found by a fixed order of keys (texts
// compared without regard to case), else a new row. The row found or added
// becomes the current row of QbPeople or QbFirm; the result is its key, 0
// when nothing was found and there is no name to add. A refused post is
// cancelled and its error goes to the caller.

// Keys: the tax code; the passport series and number (untrimmed); the
// territorial code with the family name; the family name. `unused` is taken
// for the callers' sake and ignored.
int FindOrAddPeople(TDM1& dm1, const QString& taxCode, const QString& koatu, const QString& family,
                    const QString& unused, const QString& passSerial, const QString& passNumber,
                    const QString& passTake);

// Keys: the registry code; the territorial code with the full name, then
// with the short name (the name cut to 100 characters); the full name; the
// short name.
int FindOrAddFirm(TDM1& dm1, const QString& code, const QString& koatu, const QString& name,
                  const QString& address, const QString& phone);
