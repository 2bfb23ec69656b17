#pragma once
#include "exchange/in4/In4ImportGeometry.h"
#include "exchange/in4/In4Reader.h"
#include "exchange/in4/In4Rights.h"
#include "exchange/in4/In4Rules.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>

class GreedGauges;
class TDM1;
class TDM2;

// The import of exchange files into the register, without windows. Each
// file is read whole first; the duplicate messages and the overwrite
// questions come next; then the file is stored in one transaction (its
// parcels, streets and edit log), so a failure leaves the database as it was.
namespace In4 {

struct ImportOptions {
    bool AutoMark = false;       // cbObjectAutoMark: `Ok` := "ю"
    bool AutoEditStatus = false; // cbObjectAutoEditStatus: `ID_State` := 0
};

// The outcome of one file, for its row in the list.
struct FileResult {
    QString Path;
    bool Read = false;   // the file was read without an error
    bool Stored = false; // imported and committed (an import run only)
    QString Error;       // the error that refused or rolled back the file
    QList<Finding> Findings;
    QString CoordSystem;
    int Parcels = 0; // parcel groups of the file
    int Refused = 0; // of them, refused as duplicates
    int Faulty = 0;  // of them, not stored for a point that cannot be read
    int Written = 0; // of them, stored
    // The text of the "Результат проверки" column.
    QString Summary() const;
    // Findings and errors as one text, a line each.
    QString Report() const;
    int ErrorCount() const { return int(Findings.size()) + (Error.isEmpty() ? 0 : 1); }
};

// What the storing of one parcel group decided before the transaction.
struct ParcelPlan {
    const PointGroup* Group = nullptr;
    bool Refused = false; // duplicate without right 42
    bool Faulty = false;  // a point group of the parcel cannot be read (see PointGroup::Faulty)
    int Overwrite = 0;    // ID_Object of the row to overwrite, 0: a new row
    ParcelRow Row;        // the row's texts, cut to their columns
    StrippedStreet Street;
    std::shared_ptr<const RightsValues> Rights;
};

class RightsImport;

class Importer {
public:
    // The zone rule's oblast code comes from the settings.
    Importer(TDM1& dm1, TDM2& dm2, const ImportOptions& options);
    ~Importer();
    // The two-digit oblast code under which the zone of a parcel number
    // classes its decisions (empty: no zone rule).
    void SetZoneOblast(const QString& code);

    // Reads the file and applies every rule the import applies (the row's
    // required values and widths, the duplicate test) without a question,
    // and writes nothing.
    FileResult Check(const QString& path);
    // Reads, asks, and stores the file in one transaction, then rebuilds
    // the shape record of its last parcel and re-reads the document queries.
    // A failure rolls the file back, re-reads the datasets and is returned
    // in the result.
    FileResult Import(const QString& path, GreedGauges* gauges = nullptr);

private:
    // The parcel groups' rows and rights and the encumbered parts (refusing
    // the file as the import would) and the duplicate test; with ask, the
    // messages and overwrite questions.
    QList<ParcelPlan> Plan(const In4File& file, bool ask, QList<Finding>& findings);
    QList<StreetType> StreetTypes();
    // Stores the planned groups in one transaction; a number stored by
    // another workstation since the plan is refused (and counted) then.
    // The contours' rows are let go as they are written.
    void Store(In4File& file, const QList<ParcelPlan>& planned, FileResult& result);
    int StoreParcel(PointGroup& group, const ParcelPlan& plan, GeometryImport& geometry);
    int StreetOf(const QString& ds, const StrippedStreet& street);
    bool Exists(const QString& ikn);
    // The datasets put back after a failure; an error of a re-read (the
    // server gone) is left out, the failure being what is reported.
    void RereadAfterFailure();
    void ReopenDocuments();

    TDM1& m_dm1;
    TDM2& m_dm2;
    ImportOptions m_options;
    std::unique_ptr<RightsImport> m_rights; // lives for the run: its documents are shared
    QHash<const PointGroup*, PartValues> m_parts;
    QString m_step;                  // what the file's import is doing, for a lost connection's message
    GreedGauges* m_gauges = nullptr; // of the file being imported, when shown
};

// What a run of listed files did: the files and parcels read and stored,
// then what was left out and why (parcels already in the register, parcels
// with points that cannot be read, files without a parcel, the file that
// failed and the files after it).
QString RunSummary(const QList<FileResult>& results, int listed);

// The run of the import window: every file in order with the gauges; the
// run stops at the first file that fails (files before it stay imported).
// Without right 22 the run is refused before the first file.
// At the end the parcel list and the register's data are read again.
QList<FileResult> ImportFiles(TDM1& dm1, TDM2& dm2, const QStringList& paths, const ImportOptions& options,
                              GreedGauges& gauges);

} // namespace In4
