// Around the saving of working rows: snapshots when editing begins, the edit
// log after a save, the history of a parcel's money values, the question about
// a cadastral number another parcel holds, the propagation of a changed
// number, the card counters, a book record's link to its parcel and the
// datasets read again after a save.
//
// Each save is one transaction with its handlers (the dataset's post): a
// failure anywhere leaves nothing written.
#include "data/Data1.h"
#include "data/Data1Handlers.h"
#include "data/Data2.h"
#include "data/ModuleHost.h"

#include "platform/VlmError.h"
#include "platform/dataset/Dataset.h"
#include "platform/dialogs/Prompt.h"
#include "platform/sql/DbConnection.h"
#include "platform/sql/SqlDialect.h"
#include "platform/sql/SqlRun.h"

#include <QDateTime>
#include <QSqlQuery>

using namespace Qt::StringLiterals;

using namespace Data1Handlers;

namespace {
int asNumber(const Dataset& d, const char* field) {
    return d.fieldByName(QString::fromLatin1(field)).AsInteger();
}

TDM1::CardValues cardValues(const Dataset& d) {
    TDM1::CardValues v;
    v.IKN = d.fieldByName(QStringLiteral("IKN")).AsString();
    v.Performer = asNumber(d, "ID_Performer");
    v.Status = asNumber(d, "ID_TypeStatus");
    v.Replication = asNumber(d, "ID_Replication");
    return v;
}
} // namespace

void TDM1::AttachSaving() {
    // Snapshots and the kept state of the logged tables.
    const std::pair<const char*, Dataset*> logged[] = {{"object", QbObject},
                                                       {"user", TbUser},
                                                       {"regcard", QbRegCard},
                                                       {"gosakt", QbGosAkt},
                                                       {"lease", QbLease}};
    for (const auto& [word, ds] : logged) {
        const QString w = QString::fromLatin1(word);
        chain(ds->BeforeEdit, [this, w](Dataset& d) { m_snapshots[w] = RecordTexts(d); });
        chain(ds->BeforePost,
              [this, w](Dataset& d) { m_postInserting[w] = d.state() == Dataset::State::Insert; });
    }

    // Parcels.
    chain(QbObject->BeforeEdit, [this](Dataset& d) {
        m_prevCostTax = d.fieldByName(QStringLiteral("CostTax")).Value();
        m_prevDateTax = d.fieldByName(QStringLiteral("DateTax")).Value();
        m_prevCostMarket = d.fieldByName(QStringLiteral("CostMarket")).Value();
        m_prevDateMarket = d.fieldByName(QStringLiteral("DateMarket")).Value();
    });
    // Asked before the save's transaction begins: a refused save has written
    // nothing, and no other workstation waits for the parcel table while the
    // user reads the question.
    chain(QbObject->BeforePostAsk, [this](Dataset& d) {
        m_propagated = false;
        if (moduleHost().CheckDuplicateIkn())
            AskAboutDuplicateIkn(d);
    });
    chain(QbObject->BeforePost, [this](Dataset& d) {
        if (d.state() == Dataset::State::Edit && d.fieldByName(QStringLiteral("ID_Object")).AsInteger() != 0)
            AddCostHistory(d);
    });
    chain(QbObject->AfterPost, [this](Dataset& d) {
        const bool inserted = m_postInserting.value(QStringLiteral("object"));
        LogEvent(QStringLiteral("object"), inserted ? 1 : 2);
        if (inserted || !moduleHost().PropagateIknChanges())
            return;
        const auto snapshot = m_snapshots.constFind(QStringLiteral("object"));
        const DatasetField* ikn = d.findField(QStringLiteral("IKN"));
        if (snapshot == m_snapshots.constEnd() || !ikn || ikn->index() >= snapshot->size())
            return;
        if (snapshot->at(ikn->index()) != ikn->AsString()) {
            m_propagated = true;
            PropagateIkn(d.fieldByName(QStringLiteral("ID_Object")).AsInteger(), ikn->AsString().left(255));
        }
    });
    // A refused save undid the propagation: its datasets show the numbers again.
    chain(QbObject->OnPostError, [this](Dataset&) {
        if (m_propagated)
            RereadPropagated();
        m_propagated = false;
    });

    chain(TbUser->AfterPost, [this](Dataset&) {
        LogEvent(QStringLiteral("user"), m_postInserting.value(QStringLiteral("user")) ? 1 : 2);
    });
    chain(QbGosAkt->AfterPost, [this](Dataset&) {
        LogEvent(QStringLiteral("gosakt"), m_postInserting.value(QStringLiteral("gosakt")) ? 1 : 2);
    });
    chain(QbLease->AfterPost, [this](Dataset&) {
        LogEvent(QStringLiteral("lease"), m_postInserting.value(QStringLiteral("lease")) ? 1 : 2);
    });

    // Registration cards: their counters move from the values the card had
    // when its editing began (none for a new card) to the saved ones.
    chain(QbRegCard->BeforeInsert, [this](Dataset&) { CardOld = CardValues(); });
    chain(QbRegCard->BeforeEdit, [this](Dataset& d) { CardOld = cardValues(d); });
    chain(QbRegCard->AfterPost, [this](Dataset& d) {
        LogEvent(QStringLiteral("regcard"), m_postInserting.value(QStringLiteral("regcard")) ? 1 : 2);
        CardNew = cardValues(d);
        UpdateCardStatistics();
        RereadCardCounters();
    });
    chain(QbRegCard->OnPostError, [this](Dataset&) { RereadCardCounters(); });

    // A book record names its parcel by number: the first save links it.
    chain(TbBookRec->AfterPost, [this](Dataset& d) {
        d.refresh();
        Dataset& links = *TbBookLnk;
        if (!links.isActive())
            links.open();
        if (!links.isEmpty())
            return;
        const QString ikn = d.fieldByName(QStringLiteral("ID_Kuatu")).AsString();
        if (ikn.isEmpty())
            return;
        DbConnection& c = connection();
        const QVariantList parcel = firstRow(
            c,
            QStringLiteral("Select ID_Object, Address, IKN From Object Where ") +
                c.dialect().likeCondition(QStringLiteral("IKN")) + QStringLiteral(" Order By ID_Object"),
            {SqlDialect::likePattern(ikn, SqlDialect::Match::Exact)});
        if (parcel.isEmpty())
            return;
        links.append();
        links.fieldByName(QStringLiteral("ID_Object")).setValue(parcel[0]);
        links.fieldByName(QStringLiteral("Address")).setValue(parcel[1]);
        links.fieldByName(QStringLiteral("IKN")).setValue(parcel[2]);
        links.postOrCancel();
    });

    // Datasets read again after a save, on the same record.
    for (Dataset* ds :
         {TbUserDoc,  TbPrivilege, TbPolygon,    TbLandCost,  TbWorking,    TbBankScore,  TbPoint,
          TbVector,   TbPlan,      TbFloor,      TbPlanPoint, TbAgro,       TbAgroPoint,  TbMortgage,
          TbRoad,     TbOther,     TbOtherPoint, TbNote,      TbNotePoint,  TbVisit,      TbOrderDoc,
          TbServitut, TbServPoint, TbLimination, TbLimPoint,  TbLeasePoly,  TbLeasePoint, TbLeaseVector,
          TbCertUser, QbPeople,    QbFirm,       QbDecision,  QbCertificat, TbUser})
        chain(ds->AfterPost, [this](Dataset& d) {
            if (const auto held = m_rereadHeld.find(&d); held != m_rereadHeld.end()) {
                *held = true;
                return;
            }
            d.refresh();
        });
}

TDM1::RereadAtEnd::RereadAtEnd(TDM1& dm, Dataset& ds) : m_dm(dm), m_ds(ds) {
    if (m_dm.m_rereadHeld.contains(&ds))
        return;
    m_dm.m_rereadHeld.insert(&ds, false);
    m_outer = true;
}

void TDM1::RereadAtEnd::Finish() {
    if (!m_outer)
        return;
    m_outer = false;
    const bool pending = m_dm.m_rereadHeld.take(&m_ds);
    if (pending && m_ds.isActive())
        m_ds.refresh();
}

TDM1::RereadAtEnd::~RereadAtEnd() {
    if (!m_outer)
        return;
    // A record left in edit or insert is not posted by the read.
    if (m_ds.state() != Dataset::State::Browse) {
        m_dm.m_rereadHeld.remove(&m_ds);
        return;
    }
    try {
        Finish();
    } catch (...) {
        // The run's own error, if any, is on its way; a later read shows the rows.
    }
}

// The values a parcel had before this save enter its cost history, once each.
void TDM1::AddCostHistory(Dataset& parcel) {
    struct Cost {
        const char* column;
        QVariant previous, date;
        int type;
    } costs[] = {{"CostTax", m_prevCostTax, m_prevDateTax, 0},
                 {"CostMarket", m_prevCostMarket, m_prevDateMarket, 1}};
    DbConnection& c = connection();
    for (const Cost& cost : costs) {
        const double previous = cost.previous.isNull() ? 0.0 : cost.previous.toDouble();
        if (previous == 0)
            continue;
        const QVariant now = parcel.fieldByName(QString::fromLatin1(cost.column)).Value();
        if (!now.isNull() && now.toDouble() == previous)
            continue;
        const QVariantList known =
            firstRow(c,
                     QStringLiteral("Select Count(*) From LandCost Where ID_Object = ? And %1 = ?")
                         .arg(c.dialect().quoteIdentifier(QStringLiteral("Sum"))),
                     {parcel.fieldByName(QStringLiteral("ID_Object")).Value(), previous});
        if (!known.isEmpty() && known.first().toInt() > 0)
            continue;
        Dataset& history = *TbLandCost;
        if (!history.isActive())
            history.open();
        history.append();
        history.fieldByName(QStringLiteral("ID_Type")).setAsInteger(cost.type);
        history.fieldByName(QStringLiteral("Sum")).setValue(previous);
        history.fieldByName(QStringLiteral("Date")).setValue(cost.date);
        history.post();
    }
}

// A full cadastral number that is part of another parcel's: the user marks
// this parcel and saves it (Yes), saves it unmarked (No) or keeps editing it
// (Cancel): then the save is refused and nothing is written.
void TDM1::AskAboutDuplicateIkn(Dataset& parcel) {
    const QString ikn = parcel.fieldByName(QStringLiteral("IKN")).AsString().trimmed();
    if (ikn.size() != 22)
        return;
    DbConnection& c = connection();
    const QVariant self = parcel.fieldByName(QStringLiteral("ID_Object")).Value();
    const QString sql = QStringLiteral("Select ID_Object, Address From Object Where ") +
                        c.dialect().likeCondition(QStringLiteral("IKN")) +
                        QStringLiteral(" Order By ID_Object");
    QSqlQuery q = SqlRun::exec(c, sql, {SqlDialect::likePattern(ikn, SqlDialect::Match::Contains)});
    QString list;
    while (q.next())
        if (self.isNull() || q.value(0).toLongLong() != self.toLongLong())
            list += QLatin1Char('\n') + q.value(1).toString();
    if (list.isEmpty())
        return;
    const QString number = parcel.fieldByName(QStringLiteral("IKN")).AsString();
    const MsgButton answer =
        Prompt::message(MsgType::Confirmation,
                        u"Кадастровый № "_s + number + u" найден в земельных участках: "_s + list +
                            QLatin1Char('\n') + u"Пометить текущий земельный участок ?"_s,
                        MbYes | MbNo | MbCancel);
    if (answer == MbYes)
        parcel.fieldByName(QStringLiteral("Ok")).setAsString(u"ю"_s);
    else if (answer != MbNo)
        throw VlmError(u"Земельный участок не сохранён: кадастровый № "_s + number + u" уже есть в базе."_s);
}
