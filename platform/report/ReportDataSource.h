#pragma once
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <functional>

// A cursor the report engine walks: a master or detail band prints once per
// record. Templates name a source as registered with the engine
// ("dm1.TbUser") and read its fields as [dm1.TbUser."Name"].
class ReportDataSource {
public:
    virtual ~ReportDataSource() = default;
    virtual void first() = 0;
    virtual void next() = 0;
    // Back one record; from past the end to the last record. The engine uses
    // it to print a group footer with the values of the group's last record.
    virtual void prior() = 0;
    virtual bool eof() const = 0;
    virtual bool bof() const = 0;
    virtual bool hasField(const QString& name) const = 0;
    // The current record's value; null past either end.
    virtual QVariant fieldValue(const QString& name) const = 0;
    virtual int recordCount() const = 0;
    // Around one preparation: called before the engine first uses the
    // source and after its last use, also when the preparation fails. An
    // adapter over a data module's dataset keeps and restores its current
    // record here, so printing leaves the windows where they were.
    virtual void beginReport() {}
    virtual void endReport() {}
};

// Rows held in memory: test data, one-record sources such as the merge base.
class ReportMemoryDataSource : public ReportDataSource {
public:
    explicit ReportMemoryDataSource(const QStringList& fields = {});

    void setFields(const QStringList& fields);
    const QStringList& fields() const { return m_fields; }
    void addRow(const QVariantList& values);
    void clear();
    // Only rows the filter accepts are visited (a detail following its
    // master, say); re-applied by first().
    void setFilter(std::function<bool(const QVariantList& row)> filter);

    void first() override;
    void next() override;
    void prior() override;
    bool eof() const override;
    bool bof() const override;
    bool hasField(const QString& name) const override;
    QVariant fieldValue(const QString& name) const override;
    int recordCount() const override;

    // The field's value in the current row, for filters of detail sources.
    QVariant value(const QVariantList& row, const QString& name) const;

private:
    void refilter();

    QStringList m_fields;
    QHash<QString, int> m_index; // lower-case name -> column
    QList<QVariantList> m_rows;
    std::function<bool(const QVariantList&)> m_filter;
    QList<int> m_visible;
    int m_pos = 0;
    bool m_bof = true;
};
