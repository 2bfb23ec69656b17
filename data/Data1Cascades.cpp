// Rows deleted with their parent, one by one through the detail datasets (so
// each child's own rules run and the cascade reaches every level), the log
// rows of deleted parcels, holders, cards, acts and leases, and the letter a
// vertex keeps after one of its descriptions is written or deleted.
//
// A delete and its whole cascade are one transaction (the dataset's delete,
// each child's a savepoint inside it): a refused row leaves every row in place.
#include "data/Data1.h"
#include "data/Data1Handlers.h"
#include "data/VectorLetters.h"

#include "platform/dataset/Dataset.h"
#include "platform/sql/SqlRun.h"

#include <memory>
#include <utility>

using namespace Data1Handlers;

void TDM1::AttachCascades() {
    auto cascade = [](Dataset* parent, std::initializer_list<Dataset*> children,
                      std::function<void()> first = {}) {
        std::vector<Dataset*> list(children);
        chain(parent->BeforeDelete, [list, first](Dataset&) {
            if (first)
                first();
            for (Dataset* child : list)
                deleteAll(child);
        });
    };
    // A parcel leaves its related-parcel list, the document links that name
    // it and its buildings in place.
    cascade(QbObject,
            {TbPolygon, TbObjShp, TbUser, TbPlan, TbAgro, TbMortgage, TbRoad, TbOther, TbNote, TbLandCost,
             TbServitut, TbLimination},
            [this] { LogEvent(QStringLiteral("object"), 3); });
    cascade(TbPolygon, {TbPoint});
    // A contour deleted through the second cursor takes its vertices and
    // their descriptions with it too.
    cascade(TsPolygon, {TsPoint});
    cascade(TsPoint, {TsVector});
    chain(TbPoint->BeforeDelete, [this](Dataset&) {
        // The vertex goes with its descriptions: its letter needs no update.
        m_deletingPoint = true;
        try {
            deleteAll(TbVector);
        } catch (...) {
            m_deletingPoint = false;
            throw;
        }
        m_deletingPoint = false;
    });
    cascade(TbPlan, {TbPlanPoint, TbFloor});
    cascade(TbAgro, {TbAgroPoint});
    cascade(TbServitut, {TbServPoint});
    cascade(TbLimination, {TbLimPoint});
    cascade(TbOther, {TbOtherPoint});
    cascade(TbNote, {TbNotePoint});
    cascade(TbUser, {TbUserLnk, TbPrivilege, TbUserDoc}, [this] { LogEvent(QStringLiteral("user"), 3); });
    cascade(QbFirm, {TbWorking, TbBankScore});
    cascade(QbTechDoc, {TbTechDocLnk});
    cascade(QbGosAkt, {TbGosAktLnk}, [this] { LogEvent(QStringLiteral("gosakt"), 3); });
    cascade(QbLease, {TbLeasePoly}, [this] { LogEvent(QStringLiteral("lease"), 3); });
    cascade(TbLeasePoly, {TbLeasePoint});
    cascade(TbLeasePoint, {TbLeaseVector});
    cascade(QbCertificat, {TbCertUser});
    cascade(TbCertUser, {TbCertLnk});
    cascade(QbOrder, {TbOrderLnk, TbVisit, TbOrderDoc});

    // A deleted card leaves its counters.
    chain(QbRegCard->BeforeDelete, [this](Dataset& d) {
        LogEvent(QStringLiteral("regcard"), 3);
        deleteAll(TbRegCardLnk);
        CardOld.IKN = d.fieldByName(QStringLiteral("IKN")).AsString();
        CardOld.Performer = d.fieldByName(QStringLiteral("ID_Performer")).AsInteger();
        CardOld.Status = d.fieldByName(QStringLiteral("ID_TypeStatus")).AsInteger();
        CardOld.Replication = d.fieldByName(QStringLiteral("ID_Replication")).AsInteger();
        CardNew = CardValues();
        UpdateCardStatistics();
    });
    chain(QbRegCard->AfterDelete, [this](Dataset&) { RereadCardCounters(); });

    // The vertex takes the letter of the description now current, or none.
    chain(TbVector->AfterDelete, [this](Dataset& d) {
        if (m_deletingPoint || !TbPoint->isActive() || TbPoint->isEmpty())
            return;
        TbPoint->edit();
        DatasetField& letter = TbPoint->fieldByName(QStringLiteral("Litera"));
        if (d.isEmpty())
            letter.Clear();
        else
            letter.setValue(d.fieldByName(QStringLiteral("Litera")).Value());
        TbPoint->post();
    });

    // A description stored new or with another letter: the vertex's own
    // letter goes on repeating one of its descriptions' letters, whichever
    // window, editor or import stored it.
    // Whether the description being posted is new or has another letter,
    // and the letter a stored row had before.
    auto written = std::make_shared<bool>(false);
    auto previous = std::make_shared<QString>();
    chain(TbVector->BeforePost, [written, previous](Dataset& d) {
        const DatasetField& letter = d.fieldByName(QStringLiteral("Litera"));
        const bool inserting = d.state() == Dataset::State::Insert;
        *previous = inserting ? QString() : letter.OldValue().toString();
        *written = inserting || letter.AsString().trimmed() != letter.OldValue().toString().trimmed();
    });
    chain(TbVector->AfterPost, [this, written, previous](Dataset& d) {
        if (!std::exchange(*written, false))
            return;
        const QVariant point = d.fieldByName(QStringLiteral("ID_Point")).Value();
        const std::optional<QVariant> letter = VectorLetters::PointLetterAfterWrite(
            connection(), point, d.fieldByName(QStringLiteral("Litera")).AsString(), *previous);
        if (!letter)
            return;
        // The vertex row on screen is edited where it stands, so that its
        // grid and any pending change of it stay in step.
        if (TbPoint->isActive() && !TbPoint->isEmpty() &&
            TbPoint->fieldByName(QStringLiteral("ID_Point")).Value().toLongLong() == point.toLongLong()) {
            TbPoint->edit();
            DatasetField& own = TbPoint->fieldByName(QStringLiteral("Litera"));
            if (letter->isNull())
                own.Clear();
            else
                own.setValue(*letter);
            TbPoint->post();
            return;
        }
        SqlRun::exec(connection(), QStringLiteral("Update Point Set Litera = ? Where ID_Point = ?"),
                     {*letter, point});
    });
}
