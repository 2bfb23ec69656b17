#pragma once
#include <QString>

class Dataset;
class QComboBox;

// A look-up box over a classifier directory: opening its list while the
// directory holds no row says which list is empty and where it is filled
// (through Prompt) instead of dropping down an empty list.
void WatchEmptyClassifier(QComboBox* box, Dataset* list, const QString& caption, const QString& table);
