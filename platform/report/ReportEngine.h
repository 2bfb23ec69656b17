#pragma once
#include "platform/report/ReportDataSource.h"
#include "platform/report/ReportFunctionLibrary.h"
#include "platform/report/ReportPrepared.h"
#include "platform/report/ReportTemplate.h"

#include <QString>
#include <QVariant>
#include <functional>
#include <memory>

// The band-report engine: holds one template, the report variables, the
// data sources templates name and the function libraries; prepares the
// template into pages. Preview, printing and the designer are in the
// window library (ReportPreviewUi.h); exports in ReportExport.h.
//
//   ReportEngine engine;
//   engine.setVariable("WorkPath", path);                 // kept between runs
//   engine.setDataSource("dm1.TbUser", holders);          // [dm1.TbUser."Name"]
//   engine.loadFromFile(work + "/Reports/Список.frf");
//   engine.prepare();
//   ReportExport::toPdf(*engine.prepared(), "out.pdf");
class ReportEngine {
public:
    ReportEngine();
    ~ReportEngine();
    ReportEngine(const ReportEngine&) = delete;
    ReportEngine& operator=(const ReportEngine&) = delete;

    // Throws VlmError: "Не найден файл шаблона - " + path, or the template's fault.
    void loadFromFile(const QString& path);
    void loadFromXml(const QByteArray& xml, const QString& name = QString());
    void setTemplate(const ReportTemplate& t);
    // An empty template (the designer's "new report").
    void clear();
    const ReportTemplate& reportTemplate() const;
    // The file the template was loaded from; empty for others.
    QString fileName() const;

    // Report variables, names compared without case. They outlive templates.
    void setVariable(const QString& name, const QVariant& value);
    QVariant variable(const QString& name) const;
    bool hasVariable(const QString& name) const;
    void removeVariable(const QString& name);
    QStringList variableNames() const;

    // Data sources by the name templates use, compared without case. The
    // resolver is asked for names not registered (the data modules serve
    // "dm1.X" that way); it returns null for names it does not know.
    void setDataSource(const QString& name, std::shared_ptr<ReportDataSource> source);
    void removeDataSource(const QString& name);
    using DataSourceResolver = std::function<std::shared_ptr<ReportDataSource>(const QString& name)>;
    void setDataSourceResolver(DataSourceResolver resolver);
    std::shared_ptr<ReportDataSource> findDataSource(const QString& name) const;

    // Libraries of this engine only; ReportFunctionLibrary::registerLibrary
    // adds one for every engine.
    void addFunctionLibrary(std::shared_ptr<ReportFunctionLibrary> library);
    void removeFunctionLibrary(const ReportFunctionLibrary* library);
    QList<std::shared_ptr<ReportFunctionLibrary>> functionLibraries() const;

    // The printer reports go to when printed without a dialog; empty: the default one.
    void setPrinterName(const QString& name);
    QString printerName() const;

    // Prepares the template into pages. Returns false when the template has
    // no page to prepare. Throws VlmError for faults in the template (an
    // unknown name or dataset, a bad value) naming the template, band and
    // object; errors of data sources and libraries pass through unchanged.
    bool prepare();
    std::shared_ptr<const PreparedReport> prepared() const;
    // Prepares another template with this engine's variables, data sources
    // and libraries, leaving the engine's own template and prepared report
    // alone (the designer's live preview). Null when it has no page.
    std::shared_ptr<const PreparedReport> prepareTemplate(const ReportTemplate& t);

    // One expression against the variables, data sources and functions,
    // outside any band.
    QVariant evaluate(const QString& expression);

    struct Private;

private:
    std::unique_ptr<Private> d;
};
