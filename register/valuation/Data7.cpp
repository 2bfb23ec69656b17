/*
 * Sets up the valuation's datasets: the categories, filtered on one farm, and two soil-group
 * queries that follow the current category as its details. Both queries share their SQL and setup
 * but keep separate cursors, so TsGround can be walked by a computation without moving TbGround.
 * EnsureDM7 makes the one module on first use, and DataModuleCreate then filters before it opens,
 * provided the current parcel has a farm.
 */
#include "register/valuation/Data7.h"

#include "data/Data1.h"
#include "data/ModuleDatasets.h"
#include "platform/VlmError.h"
#include "platform/dataset/Dataset.h"
#include "platform/sql/DbConnection.h"
#include "platform/sql/SqlRun.h"
#include "platform/system/AppPaths.h"

#include <QSqlQuery>

using namespace Qt::StringLiterals;

// Null until EnsureDM7 is called, and again after the module is destroyed, so the next call makes
// a new one.
TDM7* DM7 = nullptr;

namespace {
void format(Dataset* ds, const char* field, const char* display, const char* edit = nullptr) {
    DatasetField& f = ds->addField(QString::fromLatin1(field));
    f.setDisplayFormat(QString::fromLatin1(display));
    if (edit)
        f.setEditFormat(QString::fromLatin1(edit));
}
} // namespace

TDM7::TDM7(QObject* parent) : QObject(parent), m_datasets(std::make_unique<ModuleDatasets>(this, u"dm7"_s)) {
    setObjectName(u"DM7"_s);
    DbConnection* connection = &DbConnection::current();

    TbCategory = m_datasets->table(u"TbCategory"_s, u"Category"_s, u"ID_KSP;ID_TypeLand"_s);
    TbCategory->setConnection(connection);
    for (const char* f : {"Pay", "Agro", "DifIncome"})
        format(TbCategory, f, "0.00000");
    for (const char* f : {"Area", "Road"})
        format(TbCategory, f, "0.000");
    TbCategory->addCalculatedField(u"UseAgroName"_s, FieldType::String, 50);
    DatasetField& rcost = TbCategory->addCalculatedField(u"RCost"_s, FieldType::Float);
    rcost.setDisplayFormat(u"0.00"_s);
    rcost.setEditFormat(u"0.00000"_s);
    // Both fields are derived from the row and not stored, so RCost follows Sum and People.
    TbCategory->OnCalcFields = [](Dataset& d) {
        d.fieldByName(u"UseAgroName"_s).setAsString(UseAgroName(d.fieldByName(u"ID_TypeLand"_s).AsInteger()));
        d.fieldByName(u"RCost"_s)
            .setAsFloat(RCost(d.fieldByName(u"Sum"_s).AsFloat(), d.fieldByName(u"People"_s).AsFloat()));
    };

    TbGround = m_datasets->query(u"TbGround"_s, {});
    TsGround = m_datasets->query(u"TsGround"_s, {});
    for (Dataset* ds : {TbGround, TsGround}) {
        ds->setConnection(connection);
        SetupGround(ds);
    }
}

TDM7::~TDM7() {
    m_datasets->clear();
    // Leaves the pointer alone if it already refers to another module.
    if (DM7 == this)
        DM7 = nullptr;
}

// Both tables have an Area, so the soil group's is selected as S. The two parameters are named
// after fields of TbCategory, the master source. orderBy is appended as it is and must be a
// complete clause.
QString TDM7::GroundSql(const QString& orderBy) {
    return u"Select O.ID_Object, O.Ok, O.ID_KSP, O.Address, O.Area, O.CostTax, G.ID_Ground, G.ID_TypeLand, "
           "G.ID_TypeArea, G.Number, G.Name, G.Cost, G.Kof, G.MoneyOneGrain, G.Agro, G.Road, G.Area S\n"
           "From Object O, Ground G\n"
           "Where O.ID_KSP=:ID_KSP And O.Ok Like 'ю' And G.ID_TypeLand=:ID_TypeLand And "
           "G.ID_Object = O.ID_Object\n"_s +
           orderBy;
}

void TDM7::SetupGround(Dataset* ds) {
    ds->setSql(GroundSql(u"Order by G.Name"_s));
    // The query joins two tables; edits are directed to Ground alone, by its key.
    ds->setUpdateTable(u"Ground"_s);
    ds->setKeyFields(u"ID_Ground"_s);
    for (const char* f : {"Area", "Cost", "Road", "S"})
        format(ds, f, "0.00");
    ds->setMasterSource(TbCategory);
    // The soil group's area is the column Area of Ground, shown as S beside
    // the parcel's own Area: a changed S is written here, inside the post.
    ds->BeforePost = [](Dataset& d) {
        DatasetField& s = d.fieldByName(u"S"_s);
        // Null is compared separately, so that a change between an empty area and 0 is written
        // even if the two values compare as equal.
        const QVariant now = s.Value(), before = s.OldValue();
        if (d.state() != Dataset::State::Edit || (now.isNull() == before.isNull() && now == before))
            return;
        SqlRun::exec(DbConnection::required(d.connection()),
                     u"Update Ground Set Area = ? Where ID_Ground = ?"_s,
                     {now, d.fieldByName(u"ID_Ground"_s).Value()});
    };
}

void TDM7::DataModuleCreate() {
    // A database without the category table gets it from the script before any dataset is opened.
    if (!DM1->TableExists(u"Category"_s))
        DM1->ExecSqlScript(AppPaths::locate(u"Sql/Category.Sql"_s));
    const int ksp = DM1->QbObject && DM1->QbObject->isActive() && !DM1->QbObject->isEmpty()
                        ? DM1->QbObject->fieldByName(u"ID_KSP"_s).AsInteger()
                        : 0;
    // Without a farm the datasets stay closed until CalcKofAgroLogic::SetKsp opens them.
    if (ksp > 0) {
        if (!TbCategory->filtered())
            FilterOnFarm(ksp);
        OpenDatasets();
    }
}

void TDM7::FilterOnFarm(int ksp) {
    // Filtering is off while the condition changes, so the new one takes effect in a single step.
    TbCategory->setFiltered(false);
    TbCategory->setFilter(u"ID_KSP = "_s + QString::number(ksp));
    TbCategory->setFiltered(true);
}

void TDM7::OpenDatasets() {
    for (Dataset* ds : {TbCategory, TbGround, TsGround})
        if (!ds->isActive())
            ds->open();
}

// Reorders TbGround only; TsGround keeps its order by name.
void TDM7::SortGround(bool byParcel) {
    TbGround->close();
    TbGround->setSql(GroundSql(byParcel ? u"Order by O.Address, G.Name"_s : u"Order by G.Name"_s));
    TbGround->open();
}

QString TDM7::UseAgroName(int typeLand) {
    switch (typeLand) {
    case 13:
        return u"пасовища"_s;
    case 14:
        return u"сіножаті"_s;
    case 10:
        return u"насадження"_s;
    // Covers code 7 and any code not listed above.
    default:
        return u"рілля"_s;
    }
}

// Returns 0 when either value is missing, which TransferResultsToSettings takes as nothing to
// copy. A sum of 7500 for 5 people gives 1500.
double TDM7::RCost(double sum, double people) {
    return sum != 0 && people != 0 ? sum / people : 0;
}

TDM7& EnsureDM7() {
    if (!DM7) {
        // Kept with the working module, which the connection outlives.
        DM7 = new TDM7(DM1);
        // Runs only at creation; later calls return the module with whatever farm filter it has by
        // then.
        DM7->DataModuleCreate();
    }
    return *DM7;
}
