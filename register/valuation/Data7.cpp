#include "register/valuation/Data7.h"

#include "data/Data1.h"
#include "data/Data2.h"
#include "data/ModuleDatasets.h"
#include "platform/VlmError.h"
#include "platform/dataset/Dataset.h"
#include "platform/sql/DbConnection.h"
#include "platform/sql/SqlRun.h"
#include "platform/system/AppPaths.h"

#include <QSqlQuery>

TDM7* DM7 = nullptr;

namespace {
QString S(const char* text) {
    return QString::fromUtf8(text);
}

void format(Dataset* ds, const char* field, const char* display, const char* edit = nullptr) {
    DatasetField& f = ds->addField(QString::fromLatin1(field));
    f.setDisplayFormat(QString::fromLatin1(display));
    if (edit)
        f.setEditFormat(QString::fromLatin1(edit));
}
} // namespace

TDM7::TDM7(QObject* parent) : QObject(parent), m_datasets(std::make_unique<ModuleDatasets>(this, S("dm7"))) {
    setObjectName(S("DM7"));
    DbConnection* connection = DM2 ? &DM2->Connection() : nullptr;

    TbCategory = m_datasets->table(S("TbCategory"), S("Category"), S("ID_KSP;ID_TypeLand"));
    TbCategory->setConnection(connection);
    for (const char* f : {"Pay", "Agro", "DifIncome"})
        format(TbCategory, f, "0.00000");
    for (const char* f : {"Area", "Road"})
        format(TbCategory, f, "0.000");
    TbCategory->addCalculatedField(S("UseAgroName"), FieldType::String, 50);
    DatasetField& rcost = TbCategory->addCalculatedField(S("RCost"), FieldType::Float);
    rcost.setDisplayFormat(S("0.00"));
    rcost.setEditFormat(S("0.00000"));
    TbCategory->OnCalcFields = [](Dataset& d) {
        d.fieldByName(S("UseAgroName")).setAsString(UseAgroName(d.fieldByName(S("ID_TypeLand")).AsInteger()));
        d.fieldByName(S("RCost"))
            .setAsFloat(RCost(d.fieldByName(S("Sum")).AsFloat(), d.fieldByName(S("People")).AsFloat()));
    };

    TbGround = m_datasets->query(S("TbGround"), {});
    TsGround = m_datasets->query(S("TsGround"), {});
    for (Dataset* ds : {TbGround, TsGround}) {
        ds->setConnection(connection);
        SetupGround(ds);
    }
}

TDM7::~TDM7() {
    m_datasets->clear();
    if (DM7 == this)
        DM7 = nullptr;
}

QString TDM7::GroundSql(const QString& orderBy) {
    return S("Select O.ID_Object, O.Ok, O.ID_KSP, O.Address, O.Area, O.CostTax, G.ID_Ground, G.ID_TypeLand, "
             "G.ID_TypeArea, G.Number, G.Name, G.Cost, G.Kof, G.MoneyOneGrain, G.Agro, G.Road, G.Area S\n"
             "From Object O, Ground G\n"
             "Where O.ID_KSP=:ID_KSP And O.Ok Like 'ю' And G.ID_TypeLand=:ID_TypeLand And "
             "G.ID_Object = O.ID_Object\n") +
           orderBy;
}

void TDM7::SetupGround(Dataset* ds) {
    ds->setSql(GroundSql(S("Order by G.Name")));
    ds->setUpdateTable(S("Ground"));
    ds->setKeyFields(S("ID_Ground"));
    for (const char* f : {"Area", "Cost", "Road", "S"})
        format(ds, f, "0.00");
    ds->setMasterSource(TbCategory);
    // The soil group's area is the column Area of Ground, shown as S beside
    // the parcel's own Area: a changed S is written here, inside the post.
    ds->BeforePost = [](Dataset& d) {
        DatasetField& s = d.fieldByName(S("S"));
        const QVariant now = s.Value(), before = s.OldValue();
        if (d.state() != Dataset::State::Edit || (now.isNull() == before.isNull() && now == before))
            return;
        SqlRun::exec(DbConnection::required(d.connection()),
                     S("Update Ground Set Area = ? Where ID_Ground = ?"),
                     {now, d.fieldByName(S("ID_Ground")).Value()});
    };
}

void TDM7::DataModuleCreate() {
    if (!DM1->TableExists(S("Category")))
        DM1->ExecSqlScript(AppPaths::locate(S("Sql/Category.Sql")));
    const int ksp = DM1->QbObject && DM1->QbObject->isActive() && !DM1->QbObject->isEmpty()
                        ? DM1->QbObject->fieldByName(S("ID_KSP")).AsInteger()
                        : 0;
    if (ksp > 0) {
        if (!TbCategory->filtered())
            FilterOnFarm(ksp);
        OpenDatasets();
    }
}

void TDM7::FilterOnFarm(int ksp) {
    TbCategory->setFiltered(false);
    TbCategory->setFilter(S("ID_KSP = ") + QString::number(ksp));
    TbCategory->setFiltered(true);
}

void TDM7::OpenDatasets() {
    for (Dataset* ds : {TbCategory, TbGround, TsGround})
        if (!ds->isActive())
            ds->open();
}

void TDM7::SortGround(bool byParcel) {
    TbGround->close();
    TbGround->setSql(GroundSql(byParcel ? S("Order by O.Address, G.Name") : S("Order by G.Name")));
    TbGround->open();
}

QString TDM7::UseAgroName(int typeLand) {
    switch (typeLand) {
    case 13:
        return S("пасовища");
    case 14:
        return S("сіножаті");
    case 10:
        return S("насадження");
    default:
        return S("рілля");
    }
}

double TDM7::RCost(double sum, double people) {
    return sum != 0 && people != 0 ? sum / people : 0;
}

TDM7& EnsureDM7() {
    if (!DM7) {
        // Kept with the working module, which the connection outlives.
        DM7 = new TDM7(DM1);
        DM7->DataModuleCreate();
    }
    return *DM7;
}
