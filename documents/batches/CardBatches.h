#pragma once
#include <QString>
#include <functional>

class Dataset;

// Card statistics rows, replications and numbered runs of registration
// cards, without windows.
namespace CardBatches {

// ---- A run of cards ----

inline QString GroupMessage() {
    return QStringLiteral("Проверьте корректность заполнения информации в ячейках !");
}
inline QString ExistsMessage(const QString& number) {
    return QStringLiteral("Карточка с серией и номером ") + number +
           QStringLiteral(" уже существует в базе !");
}
// The series followed by the number padded to six digits (longer numbers
// are written as they are).
QString GroupNumber(const QString& series, int number);
// The territorial code of a new card of a run: the office's oblast and "000".
QString GroupIkn();

struct GroupResult {
    bool valid = false;
    int created = 0, existing = 0;
    bool stopped = false;
};
// Creates the cards of the series from the first to the last number (texts
// read leniently), each posted on its own through DM1.QbRegCard. A number
// stored in RegCard (case aside) gives its message and is skipped; the test
// runs inside the post's transaction under the card table's lock, so two
// workstations running overlapping groups store each number once. Numbers
// are checked and stored in the table's normal form, never cut: a range
// whose last number the column cannot hold is refused with its message
// before anything is written. A wrong series or number gives
// GroupMessage() and creates nothing. progress(done,
// total) is asked before each number; false stops the run. A refused post
// throws with the cards before it kept.
GroupResult CreateGroup(const QString& series, const QString& firstText, const QString& lastText,
                        const std::function<bool(int done, int total)>& progress = {});

// ---- Statistics rows ----

inline QString DistrictMessage() {
    return QStringLiteral("Прежде чем сохранить необходимо заполнить поле \"Код КУАТУ (1 и 2 уровни)\" и "
                          "\"Наименование\" !");
}
inline QString PerformerMessage() {
    return QStringLiteral(
        "Прежде чем сохранить необходимо заполнить поле \"Код юридического лица\", \"Наименование\" !");
}
// The five characters a statistics row keeps of a code.
QString StatisticsCode(const QString& code);
bool DistrictCanSave(const QString& ikn, const QString& name);
bool PerformerCanSave(const QString& ikn, const QString& name);
// Picks the district through the territorial picker into the current row
// of DM1.QbStatistics (put into editing): IKN its first five characters,
// S_Name the district's name, else the oblast's. False when nothing was chosen.
bool PickDistrict(Dataset& row);
// The chosen firm (DM1.QbFirm's current row) into the performer row.
void TakePerformer(Dataset& row, int firm, const QString& name);
// Posts the row, re-reads its dataset and finds the row again by IKN.
void SaveStatistics(Dataset& row);

// ---- Replications ----

inline QString ReplicationMessage() {
    return QStringLiteral("Прежде чем сохранить необходимо заполнить поле \"Дата репликации\", \"Номер\" и "
                          "\"Наименование\" !");
}
inline QString DeleteReplicationQuestion(const QString& name) {
    return QStringLiteral("Вы уверены, что хотите удалить репликацию - ") + name + QStringLiteral(" ?");
}
// The displayed date, " № ", the displayed number.
QString ReplicationName(const QString& date, const QString& number);
bool ReplicationCanSave(const QString& date, const QString& number, const QString& name);
// Posts the replication, re-reads the replications and the cards'
// replication look-up, finds it again.
void SaveReplication(Dataset& replications);

} // namespace CardBatches
