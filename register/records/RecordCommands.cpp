/*
 * Carries out the register window's commands on the datasets that DM1 shares with the rest of the
 * program. A command looks at the current row, asks through Prompt where something is to be
 * deleted, changes the dataset or shows a card, and then has the main window catch up. Cards work
 * on the same datasets, so the order of append or edit, show and cancel matters. Join moves detail
 * rows through the datasets and link tables by SQL, all in one transaction.
 */
#include "register/records/RecordCommands.h"

#include "data/Data1.h"
#include "data/Data1Handlers.h"
#include "data/Data2.h"
#include "platform/dataset/Dataset.h"
#include "platform/dataset/DatasetField.h"
#include "platform/dialogs/Prompt.h"
#include "platform/sql/DbConnection.h"
#include "platform/sql/Transaction.h"
#include "register/MainRoutines.h"

namespace Records {

namespace {
const QString kOk = QStringLiteral("Ok");
const QString kCancel = QStringLiteral("Cancel");

// A null, closed or empty dataset counts as having no rows, so fields are read only after this has
// answered true.
bool hasRows(const Dataset* ds) {
    return ds && ds->isActive() && !ds->isEmpty();
}
QVariant value(const Dataset* ds, const char* column) {
    return ds->fieldByName(QString::fromLatin1(column)).Value();
}
QString text(const Dataset* ds, const char* column) {
    return ds->fieldByName(QString::fromLatin1(column)).AsString();
}
void afterChange() {
    CurrentMain().EnableNavigator();
    CurrentMain().ShowTotals();
}
} // namespace

void NewParcel(const ShowCard& show) {
    Dataset* parcels = DM1->QbObject;
    Dataset* holders = DM1->TbUser;
    // Both keys are taken before append() moves off the current rows; 0 stands for no row.
    const int parcel = hasRows(parcels) ? value(parcels, "ID_Object").toInt() : 0;
    const int holder = hasRows(holders) ? value(holders, "ID_User").toInt() : 0;
    if (!parcels->isActive())
        parcels->open();
    parcels->append();
    const QString answer = show(QStringLiteral("NewObject"), QStringLiteral("New"));
    // A row the card did not post is still in Insert and is dropped here, before the parcel is
    // read or another one located.
    if (parcels->state() == Dataset::State::Insert)
        parcels->cancel();
    // Any answer other than "Cancel" leads to the question, not just "Ok".
    if (answer != kCancel) {
        if (Prompt::confirm(QStringLiteral("Добавить собственника(ков) для созданного земельного участка ") +
                            text(parcels, "Address") + QStringLiteral(" ?"))) {
            if (!holders->isActive())
                holders->open();
            holders->append();
            // The holder row is begun and tied to the parcel before the card opens; "Create" is
            // the mode in which the NewUser card expects that of its caller.
            holders->fieldByName(QStringLiteral("ID_Object")).setValue(value(parcels, "ID_Object"));
            show(QStringLiteral("NewUser"), QStringLiteral("Create"));
        }
    } else if (parcels->locate(QStringLiteral("ID_Object"), parcel)) {
        // Holders are a detail of the parcel query, so the parcel has to be found before its
        // holder can be.
        holders->locate(QStringLiteral("ID_User"), holder);
    }
    afterChange();
}

void EditParcel(const ShowCard& show) {
    Dataset* parcels = DM1->QbObject;
    if (!hasRows(parcels))
        return;
    // The NewObject card leaves starting the record to its caller, so edit() comes before show();
    // an edit the card leaves open is cancelled afterwards.
    parcels->edit();
    show(QStringLiteral("NewObject"), QStringLiteral("Edit"));
    if (parcels->state() == Dataset::State::Edit)
        parcels->cancel();
    CurrentMain().RefreshParcelPanels();
}

bool DeleteParcel() {
    Dataset* parcels = DM1->QbObject;
    if (!DM1->CanDelete || !hasRows(parcels))
        return false;
    if (!Prompt::confirm(QStringLiteral("Вы уверены, что хотите удалить участок - ") +
                         text(parcels, "Address") + QStringLiteral(" ?")))
        return false;
    parcels->deleteRecord();
    afterChange();
    return true;
}

void NewHolder(const ShowCard& show) {
    if (!hasRows(DM1->QbObject))
        return;
    show(QStringLiteral("NewUser"), QStringLiteral("New"));
    afterChange();
}

void EditHolder(const ShowCard& show) {
    show(QStringLiteral("NewUser"), QStringLiteral("Edit"));
    CurrentMain().RefreshParcelPanels();
}

bool DeleteHolder() {
    Dataset* holders = DM1->TbUser;
    if (!DM1->CanDelete || !hasRows(holders))
        return false;
    if (!Prompt::confirm(QStringLiteral("Вы уверены, что хотите удалить субъкт права - ") +
                         text(holders, "NameUser") + QStringLiteral(" ?")))
        return false;
    holders->deleteRecord();
    afterChange();
    return true;
}

void CloneHolder(const ShowCard& show) {
    Dataset* holders = DM1->TbUser;
    Dataset* copy = DM1->TsUser;
    if (!hasRows(holders))
        return;
    if (!copy->isActive())
        copy->open();
    // TsUser is placed on the same holder before the append below, which moves TbUser off the row
    // being copied. The values are then read from this second dataset.
    if (!copy->locate(QStringLiteral("ID_User"), value(holders, "ID_User")))
        return;
    holders->append();
    const QList<DatasetField*> fields = copy->fields();
    // The first two fields of TsUser are left out: with six fields, indexes 2 to 5 are tried.
    // Fields are matched by name, not position, and one that TbUser lacks or holds read-only is
    // skipped.
    for (int i = 2; i < fields.size(); ++i)
        if (DatasetField* f = holders->findField(fields[i]->name()); f && !f->readOnly())
            f->setValue(fields[i]->Value());
    NewHolder(show);
}

void NewPolygon() {
    Dataset* contours = DM1->TbPolygon;
    if (!hasRows(DM1->QbObject))
        return;
    contours->append();
    // The contour is posted without a card, so its area is set to 0 here rather than left without
    // a value.
    contours->fieldByName(QStringLiteral("Area")).setAsFloat(0);
    contours->post();
    CurrentMain().RefreshParcelPanels();
}

bool DeletePolygon() {
    Dataset* contours = DM1->TbPolygon;
    if (!DM1->CanDelete || !hasRows(contours))
        return false;
    if (!Prompt::confirm(QStringLiteral("Вы уверены, что хотите удалить полигон площадью ") +
                         contours->fieldByName(QStringLiteral("Area")).displayText() +
                         QStringLiteral(" кв.м ?")))
        return false;
    contours->deleteRecord();
    CurrentMain().RefreshParcelPanels();
    return true;
}

void EditPolygon(const ShowCard& show) {
    show(QStringLiteral("NewPolygon"), QStringLiteral("Edit"));
}

namespace {
// Re-keys every row of B that a detail of the parcel query shows.
void rekey(Dataset* detail, const QString& column, int a) {
    // The rows reached are those of the parcel current at the call, so Join locates B before
    // calling this.
    if (!detail->isActive())
        detail->open();
    const QString key = detail->keyFields().value(0);
    // Keys are gathered before anything changes, because a re-keyed row can leave the detail's
    // view and shift the cursor. With rows 5, 7 and 9, losing 5 during a plain loop could make
    // next() step over 7.
    QVariantList keys;
    for (detail->first(); !detail->eof(); detail->next())
        keys << detail->fieldByName(key).Value();
    for (const QVariant& k : keys) {
        if (!detail->locate(key, k))
            continue;
        detail->edit();
        detail->fieldByName(column).setAsInteger(a);
        detail->post();
    }
}

// B's links to other parcels: to A itself or to a parcel A links already
// they go; the others become A's.
void rekeyLinks(int a) {
    Dataset* links = DM1->TbObjectLnk;
    if (!links->isActive())
        links->open();
    // The other parcels' keys are collected first, as deleting or re-keying a link disturbs a
    // running loop.
    QVariantList linked;
    for (links->first(); !links->eof(); links->next())
        linked << value(links, "ID_Object");
    DbConnection& c = DbConnection::current();
    for (const QVariant& other : linked) {
        if (!links->locate(QStringLiteral("ID_Object"), other))
            continue;
        // With A = 10 linked to 30, and B linked to 10, 30 and 40, the links to 10 and 30 are
        // deleted and the one to 40 gets ID_Primary 10. The count is asked again for each link, so
        // it also takes in links moved earlier in the loop.
        const bool repeats =
            other.toInt() == a ||
            Data1Handlers::firstRow(c,
                                    QStringLiteral("Select Count(*) From ObjectLnk Where ID_Primary = ? And "
                                                   "ID_Object = ?"),
                                    {a, other})
                    .value(0)
                    .toInt() > 0;
        if (repeats) {
            links->deleteRecord();
            continue;
        }
        links->edit();
        links->fieldByName(QStringLiteral("ID_Primary")).setAsInteger(a);
        links->post();
    }
}

// Puts the datasets back in step with the database after a rollback. Open edits and inserts are
// cancelled first, since the refresh moves the parcel these details follow.
void rereadAfterFailure(int a) {
    for (Dataset* ds : {DM1->TbObjectLnk, DM1->TbUser, DM1->TbPolygon, DM1->TbPlan, DM1->TbAgro, DM1->TbNote,
                        DM1->TbRoad, DM1->TbServitut, DM1->TbLimination, DM1->TbMortgage, DM1->TbOther})
        if (ds->state() == Dataset::State::Edit || ds->state() == Dataset::State::Insert)
            ds->cancel();
    DM1->QbObject->refresh();
    DM1->QbObject->locate(QStringLiteral("ID_Object"), a);
}
} // namespace

bool Join(int other) {
    Dataset* parcels = DM1->QbObject;
    if (!DM1->CanDelete || !hasRows(parcels))
        return false;
    const int a = value(parcels, "ID_Object").toInt();
    if (other == a) {
        Prompt::error(SelfJoinMessage());
        return false;
    }
    // A pick of 0 never reaches locate(). If the parcel is not found, the query is put back on A,
    // in case the search moved it.
    if (other <= 0 || !parcels->locate(QStringLiteral("ID_Object"), other)) {
        parcels->locate(QStringLiteral("ID_Object"), a);
        return false;
    }
    {
        Transaction tx(DbConnection::current());
        try {
            rekeyLinks(a);
            // The parcel query now stands on B, so these details show B's rows, which rekey gives
            // to A.
            for (Dataset* ds :
                 {DM1->TbUser, DM1->TbPolygon, DM1->TbPlan, DM1->TbAgro, DM1->TbNote, DM1->TbRoad,
                  DM1->TbServitut, DM1->TbLimination, DM1->TbMortgage, DM1->TbOther})
                rekey(ds, QStringLiteral("ID_Object"), a);
            DbConnection& c = DbConnection::current();
            // A registration-book record A is already linked to keeps that link only.
            Data1Handlers::exec(c,
                                QStringLiteral("Delete From BookLnk Where ID_Object = ? And ID_BookRec In "
                                               "(Select ID_BookRec From BookLnk Where ID_Object = ?)"),
                                {other, a});
            // The new key is bound first, the old one second. If A is in registration-book records
            // 3 and 4 and B in 4 and 5, the delete above has removed B's link to 4, and this
            // update moves only the one to 5.
            for (const char* table :
                 {"BookLnk", "RegCardLnk", "TechDocLnk", "LeasePoly", "GosaktLnk", "CertUser"})
                Data1Handlers::exec(c,
                                    QStringLiteral("Update ") + QString::fromLatin1(table) +
                                        QStringLiteral(" Set ID_Object = ? Where ID_Object = ?"),
                                    {a, other});
            tx.commit();
        } catch (...) {
            // The rollback comes before the reread, so that the datasets read the restored rows;
            // the exception then goes on to the caller.
            tx.rollback();
            rereadAfterFailure(a);
            throw;
        }
    }
    // The query still stands on B, so B's address is shown and B is what gets deleted. A refusal
    // keeps B without the rows that moved, and the join still counts as done.
    if (Prompt::confirm(QStringLiteral("Удалить присоединяемый участок ") + text(parcels, "Address") +
                        QStringLiteral(" ?")))
        parcels->deleteRecord();
    // Brings A back as the current parcel, whether or not B was deleted.
    parcels->refresh();
    parcels->locate(QStringLiteral("ID_Object"), a);
    return true;
}

// The right and the current parcel are checked before the picker opens, so nobody is asked to
// choose in vain. Join checks them again because it can also be called directly.
bool JoinCommand(const std::function<int()>& pickParcel) {
    if (!DM1->CanDelete || !hasRows(DM1->QbObject))
        return false;
    return Join(pickParcel());
}

} // namespace Records
