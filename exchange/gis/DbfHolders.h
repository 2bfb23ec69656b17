#pragma once
#include <QByteArray>
#include <QList>
#include <QString>

class DbConnection;
class GreedGauges;

// The list of holders of the marked parcels as a dBASE table of 13
// character columns, one record per parcel with its first holder. Every
// text goes in DOS code page 866 (the Ukrainian "І" and "і" as Latin
// letters, what else 866 lacks as "I"), the code page that the header and a
// ".cpg" beside the table declare.
namespace DbfHolders {

// The typed name, blanks trimmed, its case kept; ".DBF" appended when the
// file name has no ".dbf" suffix in any case.
QString OutputPath(const QString& typed);
// The ".cpg" beside a table: its suffix replaced in the same case.
QString CpgPath(const QString& dbf);
// The template "ExpToDbf.Dbf": in the working folder, else in the folder of
// the report-forms setting; empty when neither holds it.
QString FindTemplate(const QString& workFolder, const QString& formsFolder);
// The table the export starts from: the template's bytes (which must be a
// dBASE table of 13 fields, filled by position), else the built table.
// Throws VlmError naming the template when it does not fit.
QByteArray StartTable(const QString& templatePath);

struct Result {
    int Records = 0;
    bool Stopped = false;
};
// Writes one record per parcel of keys, in their order; the gauges count
// the parcels and a stop asked for on them writes nothing. An existing
// table is replaced once the new one is whole.
Result Export(DbConnection& connection, const QList<int>& keys, const QString& path, const QByteArray& table,
              GreedGauges& gauges);

} // namespace DbfHolders
