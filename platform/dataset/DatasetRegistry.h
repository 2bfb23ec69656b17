#pragma once
#include <QString>
#include <QStringList>

class Dataset;

// Datasets by the names report templates use: a module prefix and the
// dataset's name, "dm1.TbUser". The data modules register their datasets
// when they are created; a dataset that is destroyed drops out by itself.
namespace DatasetRegistry {

// Registers the dataset under module + "." + name (its objectName when
// name is empty). filterable: whether FILTERDATA may set its filter.
void add(const QString& module, Dataset* dataset, const QString& name = QString(), bool filterable = true);
void remove(Dataset* dataset);
// The dataset of "dm1.TbUser" (compared without regard to case); null for a
// name without "." or an unknown module or dataset.
Dataset* find(const QString& qualifiedName);
bool isFilterable(const QString& qualifiedName);
// The registered names, for the report designer's lists.
QStringList names();

} // namespace DatasetRegistry
