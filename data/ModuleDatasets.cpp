/*
 * Creates a data module's datasets, registers them by name and exposes chosen ones to the main
 * frame through small read adapters. Every dataset passes through add(), which records it in
 * creation order; clear() relies on that order to take them down in reverse. The adapters are
 * owned here while the host sees plain pointers, so links are withdrawn before anything is
 * destroyed. Separate helpers open a dataset with a splash message and restore the spelling of
 * column names.
 */
#include "data/ModuleDatasets.h"

#include "data/ModuleHost.h"
#include "data/Schema.h"
#include "platform/dataset/DatasetRegistry.h"

#include <QHash>
#include <QObject>
#include <QPointer>

namespace {
// The main frame's view of a dataset.
class DatasetLink : public RecordLink {
public:
    DatasetLink(Dataset* dataset, std::function<QString()> sqlText)
        : m_dataset(dataset), m_sqlText(std::move(sqlText)) {}

    bool IsOpen() const override { return m_dataset && m_dataset->isActive(); }
    // A closed or destroyed dataset counts as empty, so FieldValue needs only this one test before
    // touching the pointer.
    bool IsEmpty() const override { return !IsOpen() || m_dataset->isEmpty(); }
    QVariant FieldValue(const QString& field) const override {
        if (IsEmpty())
            return QVariant();
        const DatasetField* f = m_dataset->findField(field);
        // An unknown field name gives a null variant, the same answer as for an empty dataset.
        return f ? f->Value() : QVariant();
    }
    bool Locate(const QString& field, const QVariant& value) override {
        // The field is checked first, so an unknown name answers false without a search.
        return IsOpen() && m_dataset->findField(field) &&
               m_dataset->locate(field, value, Dataset::LoCaseInsensitive);
    }
    QString SqlText() const override {
        // The supplied function takes precedence and is asked at each call, so it can return a
        // text other than the dataset's current one.
        if (m_sqlText)
            return m_sqlText();
        return m_dataset ? m_dataset->sql() : QString();
    }

private:
    // Turns null by itself when the dataset is deleted, after which the link reports itself
    // closed.
    QPointer<Dataset> m_dataset;
    std::function<QString()> m_sqlText;
};
} // namespace

ModuleDatasets::ModuleDatasets(QObject* module, const QString& prefix) : m_module(module), m_prefix(prefix) {}

ModuleDatasets::~ModuleDatasets() {
    // This must run before the module's QObject part deletes its children, because m_sets holds
    // plain pointers that would then dangle.
    clear();
}

Dataset* ModuleDatasets::add(const QString& name) {
    auto* ds = new Dataset(m_module);
    ds->setObjectName(name);
    m_sets.push_back(ds);
    DatasetRegistry::add(m_prefix, ds);
    return ds;
}

Dataset* ModuleDatasets::table(const QString& name, const QString& table, const QString& indexFields) {
    Dataset* ds = add(name);
    ds->setTableName(table);
    if (!indexFields.isEmpty())
        ds->setIndexFieldNames(indexFields);
    return ds;
}

Dataset* ModuleDatasets::query(const QString& name, const QStringList& lines) {
    Dataset* ds = add(name);
    // With no lines the SQL stays unset, and the caller has to supply it before opening.
    if (!lines.isEmpty())
        ds->setSql(lines.join(QLatin1Char('\n')));
    return ds;
}

Dataset* ModuleDatasets::detail(const QString& name, const QString& tableName, Dataset* master,
                                const QString& masterFields, const QString& detailFields,
                                const QString& indexFields) {
    Dataset* ds = table(name, tableName, indexFields);
    // The master has to be created before its detail; clear() depends on this to delete the detail
    // first.
    ds->setMaster(master, masterFields, detailFields);
    return ds;
}

void ModuleDatasets::link(const QString& shellName, Dataset* dataset, std::function<QString()> sqlText) {
    auto l = std::make_unique<DatasetLink>(dataset, std::move(sqlText));
    // The host receives the adapter's heap address, which stays valid when the unique_ptr moves
    // into m_links and when that vector grows.
    moduleHost().LinkDataset(shellName, l.get());
    m_links.emplace_back(shellName, std::move(l));
}

Dataset* ModuleDatasets::find(const QString& name) const {
    for (Dataset* ds : m_sets)
        if (ds->objectName().compare(name, Qt::CaseInsensitive) == 0)
            return ds;
    return nullptr;
}

void ModuleDatasets::clear() {
    // The host must drop its pointers while the adapters still exist. Both lists end up empty, so
    // a second call, as from the destructor, does nothing.
    for (auto& [name, l] : m_links)
        moduleHost().UnlinkDataset(name, l.get());
    m_links.clear();
    // Details first, so that no master re-reads a detail on its way out.
    for (auto it = m_sets.rbegin(); it != m_sets.rend(); ++it)
        delete *it;
    m_sets.clear();
}

void OpenStep(Dataset* dataset, const QString& text) {
    // The text is shown before the open, so the splash names the table being waited for, or the
    // one that failed.
    ShowLoadStep(text);
    dataset->open();
}

void OpenStep(Dataset* dataset) {
    OpenStep(dataset, dataset->tableName());
}

void InstallRegisterColumnNames() {
    Dataset::setColumnNameRestorer([](const QString& table, const QString& column) {
        // A column of the dataset's own table first, else the first table that has it.
        static const QHash<QString, QString> anyTable = [] {
            // Built once, on the first lookup. When several tables spell a column differently, the
            // first table in the schema decides.
            QHash<QString, QString> h;
            for (const Schema::Table& t : Schema::tables())
                for (const Schema::Column& c : t.columns)
                    if (!h.contains(c.name.toLower()))
                        h.insert(c.name.toLower(), c.name);
            return h;
        }();
        if (!table.isEmpty())
            if (const Schema::Table* t = Schema::table(table))
                if (const Schema::Column* c = t->column(column))
                    return c->name;
        // A column the schema does not know, such as a computed alias, keeps the name the database
        // returned.
        return anyTable.value(column.toLower(), column);
    });
}
