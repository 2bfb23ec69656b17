#pragma once
#include "platform/dataset/Dataset.h"

#include <QList>
#include <QString>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

class QObject;
class RecordLink;

// The datasets of one data module: created as the module's children, named
// for report templates ("dm1.TbUser") and, where the main frame reads them,
// linked into the shell ("DM1.QbObject"). The links go when the module goes.
class ModuleDatasets {
public:
    ModuleDatasets(QObject* module, const QString& prefix);
    ~ModuleDatasets();
    ModuleDatasets(const ModuleDatasets&) = delete;
    ModuleDatasets& operator=(const ModuleDatasets&) = delete;

    // A table in the order of indexFields ("ID_Object;DateFirst"; empty: its key).
    Dataset* table(const QString& name, const QString& table, const QString& indexFields = QString());
    // A query; its lines joined by line breaks.
    Dataset* query(const QString& name, const QStringList& lines);
    // A detail of master: its detailFields follow the master's masterFields.
    Dataset* detail(const QString& name, const QString& table, Dataset* master, const QString& masterFields,
                    const QString& detailFields, const QString& indexFields);

    // The main frame reaches the dataset under shellName; sqlText, when
    // given, answers for the query's text.
    void link(const QString& shellName, Dataset* dataset, std::function<QString()> sqlText = {});

    const std::vector<Dataset*>& all() const { return m_sets; }
    Dataset* find(const QString& name) const;
    // Drops the shell links and destroys the datasets (before the connection closes).
    void clear();

private:
    Dataset* add(const QString& name);

    QObject* m_module;
    QString m_prefix;
    std::vector<Dataset*> m_sets;
    std::vector<std::pair<QString, std::unique_ptr<RecordLink>>> m_links;
};

// A start-up step: the splash shows text, then the dataset opens.
void OpenStep(Dataset* dataset, const QString& text);
// The same with the dataset's table name as the text.
void OpenStep(Dataset* dataset);

// Field names read the same on both back ends: result columns take the
// register's spelling (PostgreSQL answers in lower case).
void InstallRegisterColumnNames();
