#pragma once
#include "exchange/in4/In4Writer.h"

#include <QStringList>

class DbConnection;
class GreedGauges;
class TDM1;

// The export of parcels into exchange files, without windows: the options
// and the choice come in, one file per parcel goes out.
namespace In4 {

// The export options as the settings keep them, with the coordinate and
// area decimals of the settings.
WriterOptions OptionsFromSettings();

class ParcelReader;

// The file of one parcel (startUser: the holder current when the file is
// begun, 0 for the parcel's first). Replaces the file at path at once.
void WriteIn4File(ParcelReader& reader, const QString& path, int idObject, int startUser,
                  const WriterOptions& options);

struct ExportRun {
    int Mode = 0;           // rgExportMark: 0 the marked parcels ("отмеченных"), 1 the current one
    QString Folder;         // where the files go
    QString TypedName;      // the name typed in the save dialog (the current parcel's file)
    bool Separator = false; // cbIn4Separator
    WriterOptions Options;
};

// Mode 1 writes the current parcel of dm1.QbObject under the typed name.
// Mode 0 writes every row the parcel list shows, the marked ones when the
// list is not filtered (the filter is set for the run), each under its
// cadastral number (a name the run has already written gets the ordinal,
// UniqueBaseName: no file of the run replaces another); the progress gauges
// count the rows. Whatever happens, the list's filter, its current parcel
// and the current holder are as they were afterwards and the gauges are
// closed. Returns the paths written; a
// file that cannot be written stops the run with VlmError naming it.
// What the save dialog says of the name while the user types (typed: the
// dialog's text, a path or a bare name): the name of the current parcel's
// file that will be written, or that the marked parcels' files are named by
// their cadastral numbers.
QString SaveDialogNote(int mode, const QString& typed, bool separator);
// The summary at the end of an export: "Записано файлов: N в <folder>".
QString WrittenSummary(const QStringList& written, const QString& folder);

QStringList ExportParcels(TDM1& dm1, DbConnection& connection, const ExportRun& run, GreedGauges& gauges);

} // namespace In4
