#pragma once
#include "platform/dataset/Dataset.h"
#include "platform/report/ReportDataSource.h"

#include <QPointer>
#include <memory>

// A data module's dataset as a report data source. Printing walks the
// dataset itself (detail datasets follow their master as the band moves
// it), and puts it back on the record it was on when the report ends, with
// its grids held still meanwhile. A closed dataset prints as empty.
class ReportDatasetSource : public ReportDataSource {
public:
    explicit ReportDatasetSource(Dataset* dataset);
    ~ReportDatasetSource() override;

    // For ReportEngine::setDataSourceResolver: the dataset registered under
    // the name ("dm1.TbUser", see DatasetRegistry), or the one a report
    // dataset name shows; null when there is none.
    static std::shared_ptr<ReportDataSource> fromRegistry(const QString& name);
    // A report dataset: a name templates print through ("dm1.frQuerySQL")
    // that shows a registered dataset ("dm1.QuerySQL"). It is no dataset of
    // its own: the dataset functions of templates do not find it.
    static void addReportDataset(const QString& name, const QString& datasetName);

    Dataset* dataset() const { return m_ds; }

    void first() override;
    void next() override;
    void prior() override;
    bool eof() const override;
    bool bof() const override;
    bool hasField(const QString& name) const override;
    QVariant fieldValue(const QString& name) const override;
    int recordCount() const override;
    void beginReport() override;
    void endReport() override;

private:
    bool usable() const;

    QPointer<Dataset> m_ds;
    // Past the last record: the dataset stays on its last record (eof), while
    // the engine expects no current record and prior() to come back to it.
    bool m_pastEnd = false;
    bool m_begun = false;
    Dataset::Bookmark m_mark = 0;
};
