#pragma once
#include <QList>
#include <QString>
#include <QVariant>
#include <functional>

// Finding parcels in the register: the quick search typed into the parcel
// grid, the record key, and the search by holder, address and number with
// its walk through the matches. Every typed text is bound as a parameter;
// "'", "%" and "_" are plain characters.
namespace SeekObject {

// The system's question beep; the window installs the real one, tests count.
extern std::function<void()> Beep;

// Quick search from a typed character: a digit searches the cadastral
// number ("Найти кадастровый номер"), anything else the address ("Найти
// адрес участка"). The line dialog starts with the character; on "Ok" the
// parcel query moves to the first row whose column begins with the text;
// a miss beeps and says so. True when the query moved.
bool QuickSearch(QChar typed);
QString QuickSearchCaption(QChar typed);
// "Найти земельный участок": the text read leniently and rounded, then the
// row with that ID_Object.
bool FindRecordKey();

// The nine criteria in the order the search tests them.
struct Criterion {
    QString Radio, Edit, Caption;
    QString Column; // matched by a bound "contains" pattern
    QString Sql;    // "%1" stands for the condition on Column
    QString Field;  // the column shown
    QString Title;  // its title
    bool Holder;    // rows carry ID_User
    QString Locate; // parcel criteria: the column the register moves on first
};
const QList<Criterion>& Criteria();

struct Match {
    int Object = 0;
    int User = 0; // 0: a parcel criterion
    QString Text;
};

// The result list and its cursor, which stands one row ahead of the match
// shown in the register.
class Search {
public:
    // Runs criterion `index` (of Criteria()) with the trimmed text; for the
    // parcel criteria the register first moves to the first parcel whose
    // column begins with the text as typed. Then the first match is shown.
    void Run(int index, const QString& text);
    bool IsOpen() const { return m_open; }
    const QList<Match>& Rows() const { return m_rows; }
    int Cursor() const { return m_cursor; }
    int CriterionIndex() const { return m_criterion; }
    // Moves the register to the match under the cursor, then advances the
    // cursor (to the first row after the last).
    void FindNext();
    // Moves the register to the match at a row; the cursor stays.
    void Show(int row);
    void Close();

private:
    QList<Match> m_rows;
    int m_cursor = 0;
    int m_criterion = -1;
    bool m_open = false;
};

} // namespace SeekObject
