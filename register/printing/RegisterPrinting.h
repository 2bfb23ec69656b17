#pragma once
#include <QList>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>

class Dataset;
class QPagedPaintDevice;
class QPainter;
struct PreparedReport;

// Printing from the register window: the commands with a fixed template in
// the working folder's "Reports", run through the main frame's report runner
// with the merge base refilled from the current parcel.
namespace RegisterPrinting {

// The template of that name: the working folder's "Reports" first, then the
// shipped one (ReportTemplates::Path).
QString TemplatePath(const QString& name);
// Runs the template with the merge base.
void RunFixed(const QString& name);

// A command of the register window (menu item or tool button, by its object
// name) that prints through fixed templates, and those templates.
struct TemplatedCommand {
    QString Item;
    QStringList Templates;
};
QList<TemplatedCommand> TemplatedCommands();
// The coordinate sheet from the toolbar: refused with a message when the
// parcel has no contour and the current contour no vertex.
void CoordinateSheet();
// The holders of the marked parcels: DM1.QuerySQL holds them while the
// template runs and is closed again whatever happens.
void HoldersOfMarked();
// The registration card of the current plan contour (a building): the names
// of its materials and engineering systems as report variables ("" when not
// found), the parcel's plan contours with a number in DM1.QuerySQL and the
// holders in DM1.qbCardUser while the template runs.
void RealEstateCard();
// The registration card of the parcel from the report engine: its template
// by the card's legal form ("...для аренды" for 22), the card queries open
// while it shows; a parcel without a card (or one not found) gets a message.
void RegistrationCard();

// Where the batch over marked parcels goes: the printer dialog, the
// printer and the progress window.
class BatchOutput {
public:
    virtual ~BatchOutput() = default;
    // The printer dialog; false when cancelled.
    virtual bool ChoosePrinter() = 0;
    // One parcel's report, with the template's copies and collation.
    virtual void Print(const PreparedReport& report) = 0;
    virtual void ProgressBegin(int maximum) = 0;
    virtual void ProgressStep() = 0;
    virtual void ProgressEnd() = 0;
};

// The pages of every report printed through it go to one paged device (a
// printer, a PDF writer) as one job, ended by Finish or the destructor.
class PagedOutput {
public:
    explicit PagedOutput(QPagedPaintDevice& device);
    ~PagedOutput();
    PagedOutput(const PagedOutput&) = delete;
    PagedOutput& operator=(const PagedOutput&) = delete;
    // The report's pages, its copies times: collated copies repeat the
    // whole report, others each page.
    void Print(const PreparedReport& report);
    void Finish();
    int Pages() const { return m_pages; }

private:
    struct Job;
    QPagedPaintDevice& m_device;
    std::unique_ptr<Job> m_job;
    int m_pages = 0;
};

// The keys of the marked parcels among those the parcel query shows, in its
// order, read without moving it: the register's marked keys, then those of
// them the query's own text shows (by key up to keysAtOnce of them, else by
// the mark), or its held rows when a filter of its own restricts them.
QList<int> MarkedShownKeys(Dataset& parcels, int keysAtOnce = 1000);
// The same for another register's list over its table and key column
// ("Building", "ID_Building").
QList<int> MarkedShownKeys(Dataset& rows, const QString& table, const QString& key, int keysAtOnce = 1000);

// Prints the template once for every marked parcel the parcel query shows:
// the template loaded, the printer chosen (nothing happens when the dialog
// is cancelled), StartPath, WorkPath, LinesColor and, while the drawing
// editor exists, its picture size set; then each marked parcel made current,
// the merge base refilled from it, the report prepared and printed. A parcel
// whose report cannot be prepared is skipped; any other error ends the batch.
// The progress window closes and the parcel and holder that were current
// come back on every way out. The number of parcels printed. beforeEach,
// when given, runs on each parcel made current, before its merge base.
int PrintMarked(const QString& file, BatchOutput& output,
                const std::function<void(int parcel)>& beforeEach = {});

} // namespace RegisterPrinting
