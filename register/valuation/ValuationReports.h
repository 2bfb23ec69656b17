#pragma once
#include <QString>
#include <memory>

class ReportMemoryDataSource;

// The valuation reports over the soil groups of the farm's marked parcels.
// Each fills its table in memory (the report source "frUserData", or
// "frDbPeople" for N11) and runs its template from "Reports".
namespace ValuationReports {

enum class Report { N7, N8, N9, N10, N11 };

// The template's file name ("Анализ контуров.frf").
QString TemplateName(Report report);
// The report source's name.
QString SourceName(Report report);

// The report's table from DM7: N7-N10 over the current category's soil
// groups, N11 over every category of the farm (its share value V in
// *costPay). Null, after a warning naming the missing input, when a
// divisor is 0 (N9: the category's average share; N11: V, or the
// indexation coefficient of a category with marked soil groups).
std::shared_ptr<ReportMemoryDataSource> BuildTable(Report report, double* costPay = nullptr);

// The whole report: the progress window, the table, the template with the
// merge base; the soil-group list and category back where they were and
// the progress window closed, whatever happens.
void Run(Report report);

} // namespace ValuationReports
