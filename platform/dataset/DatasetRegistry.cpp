/*
 * Keeps one table for the whole program, from the lower-case "module.name" to the dataset, its
 * name as registered and its filter flag. find and isFilterable look up through entryFor, which
 * passes over a destroyed dataset; its dead entry stays until the next remove sweeps the table.
 */
#include "platform/dataset/DatasetRegistry.h"

#include "platform/dataset/Dataset.h"

#include <QHash>
#include <QPointer>

namespace {
struct Entry {
    QString name; // as registered
    QPointer<Dataset> dataset;
    bool filterable = true;
};

QHash<QString, Entry>& entries() {
    static QHash<QString, Entry> e; // lower-case qualified name -> entry
    return e;
}

const Entry* entryFor(const QString& qualifiedName) {
    const int dot = qualifiedName.indexOf(QLatin1Char('.'));
    // Text is needed on both sides of the dot: ".TbUser" has it at 0, "dm1." at size - 1, and no
    // dot gives -1.
    if (dot <= 0 || dot == qualifiedName.size() - 1)
        return nullptr;
    auto it = entries().constFind(qualifiedName.trimmed().toLower());
    if (it == entries().constEnd() || !it->dataset)
        return nullptr;
    // Points into the hash: good only until the next add or remove.
    return &*it;
}
} // namespace

namespace DatasetRegistry {

void add(const QString& module, Dataset* dataset, const QString& name, bool filterable) {
    if (!dataset)
        return;
    const QString qualified = module + QLatin1Char('.') + (name.isEmpty() ? dataset->objectName() : name);
    entries().insert(qualified.toLower(), Entry{qualified, dataset, filterable});
}

void remove(Dataset* dataset) {
    auto& e = entries();
    for (auto it = e.begin(); it != e.end();) {
        if (!it->dataset || it->dataset == dataset)
            it = e.erase(it);
        else
            ++it;
    }
}

Dataset* find(const QString& qualifiedName) {
    const Entry* e = entryFor(qualifiedName);
    return e ? e->dataset.data() : nullptr;
}

bool isFilterable(const QString& qualifiedName) {
    const Entry* e = entryFor(qualifiedName);
    return e && e->filterable;
}

QStringList names() {
    QStringList r;
    for (const Entry& e : entries())
        if (e.dataset)
            r << e.name;
    r.sort(Qt::CaseInsensitive);
    return r;
}

} // namespace DatasetRegistry
