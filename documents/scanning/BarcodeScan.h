#pragma once
#include <QDate>
#include <QString>
#include <QStringList>

// Scanned barcodes applied to the registration cards (a value into each
// card found) or to the books (the waybill), without windows.
namespace BarcodeScan {

enum Mode {
    Replication = 1, // ID_Replication = assignId
    Performer = 2,   // ID_Performer = assignId
    State = 3,       // ID_TypeStatus = assignId, C_Date = today
    Territory = 4,   // IKN = assignText
    Waybill = 31,    // a book: ID_Firm = assignId, ID_People = assignId2, DateState = today
};

struct Session {
    int mode = 0;
    int assignId = 0, assignId2 = 0;
    QString assignText;
    int selected = 0, notFound = 0;
};

// The three panels: "Отсканировано ", "Выбрано ", "Не найдено " and their counts.
QStringList Panels(const Session& s);

// A code of sixteen characters after trimming is looked up (a stored
// fifteen-digit barcode is the same code) and, when found, the record takes
// the session's value and is posted at once; other codes are ignored. False
// when the code was ignored.
bool Apply(Session& s, const QString& code, const QDate& today = QDate::currentDate());

} // namespace BarcodeScan
