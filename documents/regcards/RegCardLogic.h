#pragma once
#include "documents/RegisterBase.h"

#include <QChar>
#include <QList>
#include <QString>
#include <QVariant>
#include <QVariantHash>
#include <functional>

class Dataset;

// Registration cards (RegCard), their links (RegCardLnk) and counters
// (RegCardStat, RepCard, TypeStatus): the register's orders, filters,
// quick find, mark, recount and batch assignment, without windows.
namespace RegCards {

// The eight sort buttons of the card list; sbSortNumber is pressed at start.
const QList<Documents::SortOrder>& Sorts();
QString InitialOrder();

// The card list's statement: its condition (bound values) and its order.
// The condition is part of the statement, so the list still reads in keyed
// pages whatever it shows.
struct CardFilter {
    QString condition; // empty: every card
    QVariantHash params;
};
// Cards of any of the states (chosen) or of none of them; no state: no filter.
CardFilter StateFilter(const QList<int>& states, bool chosen);
CardFilter ReplicationFilter(int replication);
// The statement's text for a filter and an order line.
QString CardSql(const CardFilter& filter, const QString& orderLine);
// Re-reads DM1.QbRegCard with the filter and the order, on the same card.
void Requery(const CardFilter& filter, const QString& orderLine);
// The order and filter the list runs now.
QString CurrentOrder();
CardFilter CurrentFilter();
// The order of the button, the filter kept.
void SortBy(const QString& button);

// The statistics grids' order: the column ascending, or descending when the
// line already named it ascending. The new line; `descending` tells which.
QString StatisticsOrderLine(const QString& current, const QString& column, bool* descending = nullptr);
// Re-reads the statistics dataset in that order; true when descending.
bool SortStatistics(Dataset& statistics, const QString& column);

QString QuickFindCaption(QChar typed);
// A digit: with ":" the beginning of IKN, else of Barcode (either form of
// a barcode); another character: the beginning of C_Number. Empty when
// found, else the message.
QString QuickFind(Dataset& cards, QChar typed, const QString& answer);

// Marks the current card ("ю") or clears its mark, then moves to the next
// card (the last card stays current, its change posted).
void ToggleMark(Dataset& cards);

// Asks, then deletes the current card. True when deleted.
bool DeleteCard(Dataset& cards);

// Rebuilds Rep_Sum, RegCardSum and S0 to S5 from the cards, all in one
// transaction with the cards locked. A replication or state without cards
// keeps its count; a district or performer row without cards gets 0;
// a card without a state counts as state 0, as its save counts it;
// states 6 and above are not counted. Performer rows whose IKN is not a
// whole number are skipped: the message naming them, else empty.
QString Recount();

// Sets the column of each card of the keys to the value, one post each
// (number, edit log and counters as any post). progress(done, total) is
// asked before each card and stops the run by answering false; cards
// posted before keep their values. The number of cards posted.
int AssignToCards(const QString& column, const QVariant& value, const QList<int>& keys,
                  const std::function<bool(int done, int total)>& progress = {});

// The window's section "Cards" of "pqv.ini", read only.
struct Panels {
    int PanelLeft = 569, PanelRight = 453, PanelCards = 544, PanelObjects = 153, PanelStatistics = 235,
        PanelReplication = 153, PanelStatus = 154, PanelStatFirms = 153;
    int CardsCode = 1, ReplicationCode = 1, StatusCode = 1;
    QString StatisticsCode, StatFirmsCode;
};
Panels ReadPanels(const QString& iniFile);
// "pqv.ini" of the program folder.
QString PanelsFile();
// Makes the remembered card, replication, state and statistics rows
// current; one that is not found leaves its list where it was.
void PositionLists(const Panels& panels);

// Prints the card by its current link's parcel, made the register's
// current parcel; a card without a link, or a parcel the register's list
// does not hold, gets the message.
inline QString NoParcelMessage() {
    return QStringLiteral("Осутствует связь с земельным участком или земельный участок не найден !");
}
void PrintCard();

// The oblast whose districts the territorial code is composed of: the
// office's setting "Код области", "35" while it is empty.
QString OblastCode();

} // namespace RegCards
