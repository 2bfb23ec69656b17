#pragma once
#include <QChar>
#include <QList>
#include <QString>
#include <QStringList>

class Dataset;

// What every register window of the documents does without windows: its
// query re-read in the order of a sort button (a fixed order line, never a
// typed text), the current record kept by its key, and the typed quick find.
namespace Documents {

// A sort button: its objectName, hint and the order line it puts in place
// of the query's last line.
struct SortOrder {
    QString button, hint, orderLine;
};

// The query's text with its last line ("Order By ...") replaced.
QString WithOrderLine(const QString& sql, const QString& orderLine);

// The index fields of an order line: "Order By G_Date, ID_TypeStatus" gives
// "G_Date;ID_TypeStatus".
QString IndexFields(const QString& orderLine);
// Reads the list in the order of the line and, when keepCurrent, stands on
// the record that was current. The record is found by its own sort values,
// so a far record of a long list costs no more than a near one.
void Requery(Dataset& list, const QString& orderLine, const QString& keyField, bool keepCurrent = true);
// The sort of the named button; null for a name the sorts lack.
const SortOrder* FindSort(const QList<SortOrder>& sorts, const QString& button);
// Requery() in the order of the named button's sort; nothing for a name the
// sorts lack.
void SortBy(Dataset& list, const QList<SortOrder>& sorts, const QString& button, const QString& keyField,
            bool keepCurrent = true);
// The order line the list was last put in; empty before any.
QString OrderLine(const Dataset& list);

// Re-reads the list as it is (its order kept) and stands on the same key.
void Reread(Dataset& list, const QString& keyField);

// The list's key of the current record; 0 without one.
int CurrentKey(const Dataset& list, const QString& keyField);

// Barcodes are written with 16 digits; one stored before with the oblast's
// leading zero lost has 15. Both forms of one code: the typed text and, for
// 15 or 16 digits, the other form.
QStringList BarcodeForms(const QString& typed);

// Moves the list to the first record whose column begins with one of the
// texts (case-sensitive); false when none does.
bool LocatePrefix(Dataset& list, const QString& column, const QStringList& texts);

// The quick find of a typed number: with ":" a cadastral number (`ID_IKN`),
// otherwise a barcode in either form. Empty when found, else the message.
QString FindCadastralOrBarcode(Dataset& list, const QString& answer);

// The names of a KOATUU code's oblast, raion, council and settlement, as
// DM2's LocateKoatuu finds them (with the farm's KSP key, 0 for none): a
// level not found is empty, and so are the levels below it. All empty
// without the data module.
struct Territory {
    QString area, region, advice, place;
};
Territory TerritoryOf(const QString& code, int kspId = 0);

} // namespace Documents
