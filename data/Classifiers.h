#pragma once
#include <QString>

class Dataset;

// The classifier directories a new register is given and the notice a
// picker shows over one that is still empty.
namespace Classifiers {

// Where the rows of a classifier table come from, in the user's words.
QString WhereFilled(const QString& table);
// The notice of an empty list: the list by its caption on the card, then
// where it is filled.
QString EmptyListText(const QString& caption, const QString& table);
// True when the directory holds no row (a closed one counts as empty); the
// notice is shown through Prompt first.
bool WarnIfEmpty(const Dataset* list, const QString& caption, const QString& table);

} // namespace Classifiers
