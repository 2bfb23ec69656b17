/*
 * Carries out the create, edit and delete commands of the register's grids from one table of grid
 * descriptions. A caller finds a Grid by name or by dataset and passes it to a command, which
 * branches on what the grid opens: a card by name, a linked servitude or lease card, or nothing.
 * For deletion the caller gets a question first, where a null text means there is nothing to
 * delete, and then calls DeleteCurrent or DeleteKeys. Leases stand apart: the grid shows QiLease,
 * while changes go through QbLease, so the lease has to be located there first and the grid's
 * query reopened after creation or deletion.
 */
#include "register/DetailCommands.h"

#include "data/Data1.h"
#include "data/Data2.h"
#include "platform/VlmError.h"
#include "platform/dataset/Dataset.h"
#include "platform/dataset/DatasetField.h"
#include "platform/dataset/DatasetRegistry.h"
#include "platform/dialogs/Prompt.h"
#include "platform/sql/DbConnection.h"
#include "platform/sql/Transaction.h"

#include <QHash>

namespace Details {

LaterLink<bool(CardMode)> ServitudeCard("NewServitut");
LaterLink<bool(CardMode)> LeaseCard("NewLease");

namespace {
// Throws instead of returning null, so callers can use the result unchecked.
Dataset* datasetOf(const Grid& grid) {
    Dataset* ds = DatasetRegistry::find(grid.dataset);
    if (!ds)
        throw VlmError(QStringLiteral("Набор данных ") + grid.dataset + QStringLiteral(" не найден"));
    return ds;
}

bool hasRows(const Dataset* ds) {
    return ds && ds->isActive() && !ds->isEmpty();
}

// The text as displayed, for questions put to the user; value() below gives the raw value for
// copying between records.
QString text(const Dataset* ds, const char* column) {
    return ds->fieldByName(QString::fromLatin1(column)).displayText();
}

// Runs the query again so that changes made through another dataset show up. The former current
// row is not restored.
void reopen(Dataset* ds) {
    ds->close();
    ds->open();
}

// The lease of the lease grid's current row in the lease query.
bool locateLease() {
    // More than a test: on success QbLease stands on the lease of the grid's current row, and
    // DeleteCurrent and EditLease work on that position. It also opens QbLease if closed. False
    // means the grid has no row or the lease is not among the rows of QbLease.
    if (!hasRows(DM1->QiLease))
        return false;
    if (!DM1->QbLease->isActive())
        DM1->QbLease->open();
    return DM1->QbLease->locate(QStringLiteral("ID_Lease"),
                                DM1->QiLease->fieldByName(QStringLiteral("ID_Lease")).Value());
}

// Writes into the record being edited, so the dataset must already be in an append or edit; both
// uses in CreateLease call append() first.
void set(Dataset* ds, const char* column, const QVariant& value) {
    ds->fieldByName(QString::fromLatin1(column)).setValue(value);
}
QVariant value(const Dataset* ds, const char* column) {
    return ds->fieldByName(QString::fromLatin1(column)).Value();
}
} // namespace

const QList<Grid>& grids() {
    // Built once, on the first call, and never changed, so the pointers handed out by grid() and
    // gridOf() stay valid.
    static const QList<Grid> list = [] {
        const auto g = [](const char* name, const char* dataset, const char* popup, Opens opens,
                          const char* card, const char* key, bool multi = false) {
            Grid r;
            r.name = QString::fromLatin1(name);
            r.dataset = QString::fromLatin1(dataset);
            r.popup = QString::fromLatin1(popup);
            r.opens = opens;
            r.card = QString::fromLatin1(card);
            r.key = QString::fromLatin1(key);
            r.multiSelect = multi;
            return r;
        };
        const Opens card = Opens::Card;
        // The strings are looked up elsewhere: the dataset in DatasetRegistry, the grid name in
        // DeleteQuestion. The trailing true, set for the five grids of points, allows deleting
        // several selected rows by key.
        return QList<Grid>{
            g("DBGridObject", "DM1.QbObject", "", Opens::Parcel, "NewObject", "ID_Object"),
            g("DBGridUser", "DM1.TbUser", "", Opens::Holder, "NewUser", "ID_User"),
            g("DBGridPoint", "DM1.TbPoint", "pMenuPoint", card, "NewPoints", "ID_Point", true),
            g("DBGridVector", "DM1.TbVector", "pMenuVector", card, "NewVector", "ID_Vector"),
            g("DBGridPlan", "DM1.TbPlan", "pMenuPlan", card, "NewPlan", "ID_Land"),
            g("DBGridPlanPoint", "DM1.TbPlanPoint", "pMenuPlanPoint", card, "NewPlanPoint", "ID_Point", true),
            g("DBGridAgro", "DM1.TbAgro", "pMenuAgro", card, "NewAgro", "ID_Ground"),
            g("DBGridAgroPoint", "DM1.TbAgroPoint", "pMenuAgroPoint", card, "NewAgroPoint", "ID_Point", true),
            g("DBGridUserDoc", "DM1.TbUserDoc", "pMenuUserDoc", card, "NewUserDoc", "ID_UserDoc"),
            g("DBGridServitut", "DM1.TbServitut", "pMenuServitut", Opens::Servitude, "NewServitut",
              "ID_Servitut"),
            g("DBGridServPoint", "DM1.TbServPoint", "pMenuServPoint", card, "NewServPoint", "ID_ServPoint",
              true),
            g("DBGridLimination", "DM1.TbLimination", "pMenuLimination", card, "NewLimination",
              "ID_Limination"),
            g("DBGridLimPoint", "DM1.TbLimPoint", "pMenuLimPoint", card, "NewLimPoint", "ID_LimPoint", true),
            g("DBGridLease", "DM1.QiLease", "pMenuLease", Opens::Lease, "NewLease", "ID_Lease"),
            g("DBGridMortgage", "DM1.TbMortgage", "pMenuMortgage", card, "NewMortgage", "ID_Mortgage"),
            g("DBGridPrivilege", "DM1.TbPrivilege", "pMenuPrivilege", card, "NewPrivilege", "ID_Privilege"),
        };
    }();
    return list;
}

const Grid* grid(const QString& name) {
    for (const Grid& g : grids())
        if (g.name == name)
            return &g;
    return nullptr;
}

const Grid* gridOf(const Dataset* source) {
    // Without this check a null source would match the first grid whose dataset is not registered,
    // since find() gives null for it.
    if (!source)
        return nullptr;
    for (const Grid& g : grids())
        if (DatasetRegistry::find(g.dataset) == source)
            return &g;
    return nullptr;
}

QString DeleteQuestion(const Grid& grid, int selected) {
    const QString sure = QStringLiteral("Вы уверены, что хотите удалить ");
    // The selected count matters only for grids with multiSelect; with 0, or on other grids, the
    // question is about the current row.
    if (grid.multiSelect && selected > 0) {
        // Needs an entry for each multiSelect grid, or the question would not name what is
        // deleted.
        const QHash<QString, const char*> what = {
            {QStringLiteral("DBGridPoint"), "выбранные координаты участка"},
            {QStringLiteral("DBGridPlanPoint"), "выбранные координаты плана"},
            {QStringLiteral("DBGridAgroPoint"), "выбранные координаты агрогруппы"},
            {QStringLiteral("DBGridServPoint"), "выбранные координаты сервитута"},
            {QStringLiteral("DBGridLimPoint"), "выбранные координаты ограничения"},
        };
        return sure + QString::fromUtf8(what.value(grid.name)) + QStringLiteral(" ?");
    }
    // Asks only when QbLease holds the lease, the same condition under which DeleteCurrent can
    // delete it.
    if (grid.opens == Opens::Lease)
        return locateLease() ? sure + QStringLiteral("договор аренды ?") : QString();
    const Dataset* ds = datasetOf(grid);
    if (!hasRows(ds))
        return QString();
    // Shared ending of the questions about points; the column Z is shown to the user as H.
    const auto xyz = [ds] {
        return QStringLiteral("X = ") + text(ds, "X") + QStringLiteral("; Y = ") + text(ds, "Y") +
               QStringLiteral("; H = ") + text(ds, "Z") + QStringLiteral(" ?");
    };
    const QString& n = grid.name;
    if (n == QLatin1String("DBGridPoint"))
        return sure + QStringLiteral("координату № ") + text(ds, "Number") + QStringLiteral("; ") + xyz();
    if (n == QLatin1String("DBGridVector"))
        return sure + QStringLiteral("смежество ") + text(ds, "Litera") + QLatin1Char(' ') +
               text(ds, "Opismej") + QLatin1Char(' ') + text(ds, "OpisDel") + QLatin1Char(' ') +
               text(ds, "OpisAdr") + QStringLiteral(" ?");
    if (n == QLatin1String("DBGridPlan"))
        return sure + QStringLiteral("внутрихозяйственный план ") + text(ds, "Name") +
               QStringLiteral(" площадью ") + text(ds, "Area") + QStringLiteral(" ?");
    // The point's own row does not supply the plan's name, so it is read from the current row of
    // TbPlan. Soil group points do the same with TbAgro.
    if (n == QLatin1String("DBGridPlanPoint"))
        return sure + QStringLiteral("координату плана: ") + text(DM1->TbPlan, "Name") +
               QStringLiteral("; ") + xyz();
    if (n == QLatin1String("DBGridAgro"))
        return sure + QStringLiteral("агрогруппу ") + text(ds, "Name") + QStringLiteral(" площадью ") +
               text(ds, "Area") + QStringLiteral(" ?");
    if (n == QLatin1String("DBGridAgroPoint"))
        return sure + QStringLiteral("координату агрогруппы: ") + text(DM1->TbAgro, "Name") +
               QStringLiteral("; ") + xyz();
    if (n == QLatin1String("DBGridUserDoc"))
        return sure + QStringLiteral("документ подтверждающий право ?");
    if (n == QLatin1String("DBGridServitut"))
        return sure + QStringLiteral("сервитут ?");
    if (n == QLatin1String("DBGridServPoint"))
        return sure + QStringLiteral("координату сервитута: ") + xyz();
    if (n == QLatin1String("DBGridLimination"))
        return sure + QStringLiteral("ограничение ?");
    if (n == QLatin1String("DBGridLimPoint"))
        return sure + QStringLiteral("координату ограничения: ") + xyz();
    if (n == QLatin1String("DBGridMortgage"))
        return sure + QStringLiteral("залог номер ") + text(ds, "Reg_Number") + QStringLiteral(" ?");
    if (n == QLatin1String("DBGridPrivilege"))
        return sure + QStringLiteral("льготу номер ") + text(ds, "Reg_Number") + QStringLiteral(" ?");
    // The parcel and holder grids end here with a null text, as their deletion is not handled by
    // these commands.
    return QString();
}

void DeleteCurrent(const Grid& grid) {
    if (grid.opens == Opens::Lease) {
        if (!locateLease())
            return;
        // The deletion goes through QbLease, so the separate query behind the grid keeps showing
        // the lease until it is reopened.
        DM1->QbLease->deleteRecord();
        reopen(DM1->QiLease);
        return;
    }
    Dataset* ds = datasetOf(grid);
    if (hasRows(ds))
        ds->deleteRecord();
}

void DeleteKeys(const Grid& grid, const QVariantList& keys) {
    Dataset* ds = datasetOf(grid);
    // Without keys or rows no transaction is opened.
    if (keys.isEmpty() || !hasRows(ds))
        return;
    Transaction tx(DbConnection::current());
    try {
        // A key that is no longer found is skipped without an error; only an exception from a
        // deletion undoes the whole set.
        for (const QVariant& key : keys)
            if (ds->locate(grid.key, key))
                ds->deleteRecord();
        tx.commit();
    } catch (...) {
        // The order matters: the stored rows come back first, then a record left in the middle of
        // a change is cancelled, and only then does the refresh show the restored rows. The
        // exception goes on to the caller.
        tx.rollback();
        if (ds->state() != Dataset::State::Browse)
            ds->cancel();
        ds->refresh();
        throw;
    }
}

// The card's answer is not used; storing the record is left to the card.
void Create(const Grid& grid, const ShowCard& show) {
    switch (grid.opens) {
    case Opens::Card:
        show(grid.card, QStringLiteral("New"));
        return;
    case Opens::Servitude:
        ServitudeCard(CardMode::New);
        return;
    case Opens::Lease:
        CreateLease();
        return;
    case Opens::Parcel:
    case Opens::Holder:
        return;
    }
}

void Edit(const Grid& grid, const ShowCard& show) {
    switch (grid.opens) {
    case Opens::Card:
        show(grid.card, QStringLiteral("Edit"));
        return;
    case Opens::Servitude:
        ServitudeCard(CardMode::Edit);
        return;
    case Opens::Lease:
        EditLease();
        return;
    case Opens::Parcel:
    case Opens::Holder:
        return;
    }
}

// Lets a caller learn which link a grid depends on, for instance to test connected() before
// offering the command.
const LaterLinkBase* CardLink(const Grid& grid) {
    switch (grid.opens) {
    case Opens::Servitude:
        return &ServitudeCard;
    case Opens::Lease:
        return &LeaseCard;
    default:
        return nullptr;
    }
}

void CreateLease() {
    // Checked before anything is appended, so without the card no half-made lease is left behind.
    if (!LeaseCard.connected())
        return;
    Dataset* lease = DM1->QbLease;
    Dataset* parcel = DM1->QbObject;
    Dataset* holder = DM1->TbUser;
    if (!lease->isActive())
        lease->open();
    // The record is started and filled before the card opens, so the card shows the parcel and
    // lessor already entered.
    lease->append();
    set(lease, "ID_Kuatu", value(parcel, "IKN"));
    Dataset* forms = DM2->TbTypeOwner;
    const QVariant form = hasRows(holder) ? value(holder, "ID_TypeOwner") : QVariant();
    // If the holder, its form or the matching row is missing, the lessor fields stay empty and the
    // card still opens.
    if (!form.isNull() && forms->isActive() && forms->locate(QStringLiteral("ID_TypeOwner"), form)) {
        // ID_TypeUser splits the lessors: false stores type 1 with the holder's ID_People, true
        // stores type 3 with the holder's ID_Firm.
        if (!value(forms, "ID_TypeUser").toBool()) {
            set(lease, "ID_LessorType", 1);
            set(lease, "ID_LessorPeople", value(holder, "ID_People"));
            set(lease, "LessorName", value(holder, "NameUser"));
        } else {
            set(lease, "ID_LessorType", 3);
            set(lease, "ID_LessorFirm", value(holder, "ID_Firm"));
            set(lease, "LessorName", value(holder, "NameUser"));
            // The firm is made current before TbWorking and TbBankScore are read; their current
            // rows give the lessor's person and bank account. Each is optional and is left unset
            // when its table has no rows.
            const QVariant firm = value(holder, "ID_Firm");
            if (!firm.isNull() && DM1->QbFirm->isActive() &&
                DM1->QbFirm->locate(QStringLiteral("ID_Firm"), firm)) {
                if (hasRows(DM1->TbWorking))
                    set(lease, "ID_LessorPeople", value(DM1->TbWorking, "ID_People"));
                if (hasRows(DM1->TbBankScore))
                    set(lease, "ID_LessorBank", value(DM1->TbBankScore, "ID_BankScore"));
            }
        }
    }
    const bool ok = LeaseCard(CardMode::New);
    // A lease the card left unposted is dropped here, so the append above does not stay pending.
    if (lease->state() != Dataset::State::Browse)
        lease->cancel();
    // The parcel joins only after "Ok", with its address and area copied as they stand now; later
    // changes to the parcel do not reach this copy by themselves.
    if (ok) {
        Dataset* poly = DM1->TbLeasePoly;
        if (!poly->isActive())
            poly->open();
        poly->append();
        set(poly, "ID_Object", value(parcel, "ID_Object"));
        set(poly, "Address", value(parcel, "Address"));
        set(poly, "Area", value(parcel, "Area"));
        poly->post();
    }
    reopen(DM1->QiLease);
}

void EditLease() {
    if (!LeaseCard.connected())
        return;
    // Opening the card without this step would edit whatever lease QbLease happens to stand on.
    if (!locateLease()) {
        Prompt::information(LeaseNotFoundMessage());
        return;
    }
    LeaseCard(CardMode::Edit);
}

} // namespace Details
