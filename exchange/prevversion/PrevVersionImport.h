#pragma once
#include "exchange/prevversion/Data5.h"

#include <QString>
#include <QStringList>
#include <functional>

class GreedGauges;
class TDM1;
class TDM2;

// The import of the marked parcels of the previous version's database
// folder ("VLM v.5.2"): every source table and named column is checked
// before the first write; then each marked parcel is stored in its own
// transaction (its row with street and farm, its contour with points and
// boundary descriptions, its holders), so a failure leaves the parcels before
// it and nothing of its own.
namespace PrevVersion {

struct Counters {
    int ParcelsCreated = 0, HoldersCreated = 0, ParcelsChanged = 0, HoldersChanged = 0;
};

struct Result {
    Counters Count;
    bool Finished = false; // every parcel done, the final message shown
    bool Stopped = false;  // Esc between parcels
    QString Error;         // the message that ended the run
    bool Opened = false;   // the source tables were read
    int Marked = 0;        // marked parcels of the folder
    int Refused = 0;       // refused: the code is in the register already
    // The run's details: the named indexes that fell back, the columns the
    // same-name rule copied per table pair, farms that found no council.
    QStringList Details;
};

// "Операция импорта из программы VLM v.5.2 успешно выполнена !" and the
// four counters, with line feeds.
QString FinalMessage(const Counters& count);

// The run's details for the user at its end: the counts, then the details
// gathered; empty when the source tables were never read.
QString DetailsText(const Result& result);

// The folder of "KSP.DB": the key "Каталог KSP.DB" of section "Импорт из
// VLM 5.2" in "VLM.INI"; empty means the chosen folder.
QString KspFolderSetting();

// Imports the folder's marked parcels through the register's datasets. The
// duplicate message, the overwrite question and the final message go through
// Prompt. Whatever way the run ends, the progress window closes, the
// register is read again and showTotals runs. Errors are returned, not
// thrown.
Result ImportFolder(TDM1& dm1, TDM2& dm2, const QString& folder, GreedGauges& gauges,
                    const std::function<void()>& showTotals = {});

} // namespace PrevVersion
