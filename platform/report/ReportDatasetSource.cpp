#include "platform/report/ReportDatasetSource.h"

#include "platform/VlmError.h"
#include "platform/dataset/DatasetRegistry.h"

#include <QHash>

ReportDatasetSource::ReportDatasetSource(Dataset* dataset) : m_ds(dataset) {}

ReportDatasetSource::~ReportDatasetSource() {
    // A preparation that ended without endReport (it always calls it) must
    // not leave the grids frozen.
    if (m_begun && m_ds)
        m_ds->enableControls();
}

namespace {
QHash<QString, QString>& reportDatasets() {
    static QHash<QString, QString> names; // lower-case report dataset name -> dataset name
    return names;
}
} // namespace

void ReportDatasetSource::addReportDataset(const QString& name, const QString& datasetName) {
    reportDatasets().insert(name.trimmed().toLower(), datasetName);
}

std::shared_ptr<ReportDataSource> ReportDatasetSource::fromRegistry(const QString& name) {
    const auto shown = reportDatasets().constFind(name.trimmed().toLower());
    Dataset* ds = DatasetRegistry::find(shown == reportDatasets().constEnd() ? name : *shown);
    return ds ? std::make_shared<ReportDatasetSource>(ds) : nullptr;
}

bool ReportDatasetSource::usable() const {
    return m_ds && m_ds->isActive() && !m_ds->isEmpty();
}

void ReportDatasetSource::first() {
    m_pastEnd = false;
    if (m_ds && m_ds->isActive())
        m_ds->first();
}

void ReportDatasetSource::next() {
    if (!usable() || m_pastEnd)
        return;
    m_ds->next();
    if (m_ds->eof())
        m_pastEnd = true;
}

void ReportDatasetSource::prior() {
    if (m_pastEnd) {
        m_pastEnd = false; // the dataset is still on its last record
        return;
    }
    if (usable())
        m_ds->prior();
}

bool ReportDatasetSource::eof() const {
    return !usable() || m_pastEnd;
}

bool ReportDatasetSource::bof() const {
    return !usable() || m_ds->bof();
}

bool ReportDatasetSource::hasField(const QString& name) const {
    return m_ds && m_ds->findField(name);
}

QVariant ReportDatasetSource::fieldValue(const QString& name) const {
    if (eof())
        return QVariant();
    const DatasetField* f = m_ds->findField(name);
    return f ? f->Value() : QVariant();
}

int ReportDatasetSource::recordCount() const {
    return m_ds ? m_ds->recordCount() : 0;
}

void ReportDatasetSource::beginReport() {
    if (!m_ds || m_begun)
        return;
    m_begun = true;
    m_pastEnd = false;
    m_mark = usable() ? m_ds->bookmark() : 0;
    m_ds->disableControls();
}

void ReportDatasetSource::endReport() {
    if (!m_begun)
        return;
    m_begun = false;
    if (!m_ds)
        return;
    try {
        // A detail dataset re-read for another master row has other rows now;
        // its master's return brings it back.
        if (m_mark && m_ds->isActive() && m_ds->bookmarkValid(m_mark))
            m_ds->gotoBookmark(m_mark);
    } catch (const VlmError&) {
        // The row went away while printing: stay where the report ended.
    }
    m_ds->enableControls();
}
