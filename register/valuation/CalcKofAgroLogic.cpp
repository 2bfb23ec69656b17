/*
 * Computes the value of a farm's land by category: it averages the marked soil groups weighted by
 * net area, derives an index and a cost for each group, and copies the outcome into the farm's row
 * and the settings. The datasets come from DM7: TbCategory holds the current category, TsGround is
 * walked by the computations and TbGround serves the soil-group card. StoreAverages fills the
 * category's averages and m_rows, which StoreIndices then reads, so the two run in that order
 * inside one transaction. The money valuation stores a newly computed Cost between them, because
 * StoreIndices multiplies by it.
 */
#include "register/valuation/CalcKofAgroLogic.h"

#include "common/GreedGauges.h"
#include "common/VlmFunctionsText.h"
#include "data/Data1.h"
#include "data/Data2.h"
#include "platform/VlmError.h"
#include "platform/dataset/Dataset.h"
#include "platform/dialogs/Prompt.h"
#include "platform/sql/DbConnection.h"
#include "platform/sql/SqlRun.h"
#include "platform/sql/Transaction.h"
#include "register/MainRoutines.h"
#include "register/valuation/Data7.h"
#include "shell/Settings.h"

#include <QSqlQuery>

using namespace Qt::StringLiterals;

namespace {
// The computations compare the result with 0 to detect an input that has not been entered.
double num(Dataset* ds, const char* field) {
    return ds->fieldByName(QString::fromLatin1(field)).AsFloat();
}
void put(Dataset* ds, const char* field, const QVariant& value) {
    ds->fieldByName(QString::fromLatin1(field)).setValue(value);
}
// The value of Ok that lets a soil group into the averages. TDM7::GroundSql selects on the same
// letter, so the two must change together.
const QString kMarked = QStringLiteral("ю");

// The progress window for the duration of a computation.
struct Progress {
    explicit Progress(int max) {
        GreedGauges::instance().Show();
        GreedGauges::instance().SetMax(max);
    }
    // Closing in the destructor covers the early returns after a warning and the exceptions
    // rethrown by inTransaction.
    ~Progress() { GreedGauges::instance().Close(); }
};

// After a rolled-back computation the lists show the stored rows again.
void reread() {
    // The category comes first because both soil-group queries are its details.
    for (Dataset* ds : {DM7->TbCategory, DM7->TbGround, DM7->TsGround}) {
        if (!ds->isActive())
            continue;
        // A row still being edited holds values of the computation that failed, so they are
        // dropped before the stored ones are read.
        if (ds->state() == Dataset::State::Edit || ds->state() == Dataset::State::Insert)
            ds->cancel();
        ds->refresh();
    }
}

// Runs a computation in one transaction; a database error undoes it all.
template <typename Work> void inTransaction(Work work) {
    Transaction tx(DbConnection::current());
    try {
        // A plain return from the work, even after a warning, goes on to the commit; only an
        // exception leads to the rollback.
        work();
        tx.commit();
    } catch (...) {
        // The rollback precedes the rereading, otherwise the lists would pick up the transaction's
        // own changes.
        tx.rollback();
        reread();
        throw;
    }
}

// Runs the query again, which brings in rows changed by direct SQL statements.
void reopen(Dataset* ds) {
    ds->close();
    ds->open();
}
} // namespace

// Scales, rounds to a whole number with ties to even, and scales back. The product is taken in
// long double so that the scaling adds as little error of its own as possible.
double CalcKofAgroLogic::Round5(double x) {
    return double(VlmFunctions::RoundHalfEvenValue((long double)x * 100000) / 100000);
}

double CalcKofAgroLogic::Round2(double x) {
    return double(VlmFunctions::RoundHalfEvenValue((long double)x * 100) / 100);
}

void CalcKofAgroLogic::FormCreate() {
    EnsureDM7();
    CurrentMain().SettlePanels();
    KspName = CurrentMain().PanelTexts.value(u"edObjectKSP"_s);
    Dataset* parcel = DM1->QbObject;
    // 0 results from a closed or empty parcel list as well as from a parcel without a farm. No
    // SetKsp is needed for a farm found here when EnsureDM7 has just made the module, since
    // DataModuleCreate filters on the same parcel's farm.
    CurrentKsp =
        parcel && parcel->isActive() && !parcel->isEmpty() ? parcel->fieldByName(u"ID_KSP"_s).AsInteger() : 0;
    // If the choice is declined CurrentKsp stays 0, and LocateFarm then turns away the money
    // valuation and the transfer.
    if (CurrentKsp == 0)
        SelectKsp();
}

void CalcKofAgroLogic::FormShow() {
    if (DM7 && DM7->TbGround->isActive())
        reopen(DM7->TbGround);
}

void CalcKofAgroLogic::SetKsp(int ksp) {
    CurrentKsp = ksp;
    // The filter is set before the opening, so a category list opened here starts with this farm's
    // rows.
    EnsureDM7().FilterOnFarm(ksp);
    DM7->OpenDatasets();
}

bool CalcKofAgroLogic::SelectKsp() {
    Dataset* parcel = DM1->QbObject;
    const bool onParcel = parcel && parcel->isActive() && !parcel->isEmpty();
    const int ksp = DM2->PickKsp(onParcel ? parcel->fieldByName(u"IKN"_s).AsString() : QString(),
                                 onParcel ? parcel->fieldByName(u"ID_KSP"_s).AsInteger() : 0);
    // Nothing was chosen: the previous farm, its name and the filter stay as they were.
    if (ksp <= 0)
        return false;
    // Relies on PickKsp leaving TbKsp on the chosen farm.
    KspName = DM2->TbKsp->fieldByName(u"Name"_s).AsString();
    SetKsp(ksp);
    return true;
}

bool CalcKofAgroLogic::LocateFarm(int ksp) {
    if (ksp <= 0 || !DM2)
        return false;
    Dataset* farms = DM2->TbKsp;
    if (farms->isActive() && farms->locate(u"ID_Ksp"_s, ksp))
        return true;
    // The farm is not in the list as it stands, so its council, region and area are looked up to
    // move the lists above it.
    const QVariantList row =
        SqlRun::firstRow(DbConnection::current(),
                         u"Select A.ID_Area, A.ID_Region, A.ID_Code From Ksp K, Advice A "
                         "Where A.ID_Code = K.ID_Advice And K.ID_Ksp = ?"_s,
                         {ksp});
    if (row.isEmpty())
        return false;
    const QVariant area = row.value(0), region = row.value(1), code = row.value(2);
    // Moves from the outermost list inwards and stops at the first miss; lists moved before the
    // miss stay where they are.
    return DM2->TbArea->isActive() && DM2->TbArea->locate(u"ID_Area"_s, area) &&
           DM2->TbRegion->locate(u"ID_Region"_s, region) && DM2->TbAdvice->locate(u"ID_Code"_s, code) &&
           farms->isActive() && farms->locate(u"ID_Ksp"_s, ksp);
}

bool CalcKofAgroLogic::StoreAverages(bool strict) {
    Dataset* category = DM7->TbCategory;
    Dataset* grounds = DM7->TsGround;
    // StoreIndices must see only the groups of this run.
    m_rows.clear();
    long double a = 0, r = 0, b = 0, d = 0;
    grounds->disableControls();
    for (grounds->first(); !grounds->eof(); grounds->next()) {
        GreedGauges::instance().Step();
        if (grounds->fieldByName(u"Ok"_s).AsString() != kMarked)
            continue;
        // Both areas are divided by 10000 to match Cost, which is per hectare: S 50000 with Road
        // 10000 gives road 1 and net 4.
        const long double road = num(grounds, "Road") / 10000.0L;
        const long double net = num(grounds, "S") / 10000.0L - road;
        a += net;
        r += road;
        // Sums weighted by net area: groups of net 4 with Agro 50 and net 1 with Agro 30 give b =
        // 230 and a = 5, an average of 46.
        b += num(grounds, "Agro") * net;
        d += num(grounds, "MoneyOneGrain") * net;
        m_rows.append({grounds->fieldByName(u"ID_Ground"_s).Value(), double(net), num(grounds, "Agro")});
    }
    grounds->enableControls();
    // Leaves before the category is put into edit, so a refused share computation has changed
    // nothing.
    if (a == 0 && strict) {
        Prompt::warning(
            u"Дальнейший расчёт невозможен, из-за отсутствия отмеченной почвенной характеристики !"_s);
        return false;
    }
    category->edit();
    put(category, "Area", double(a));
    put(category, "Road", double(r));
    // Guards the divisions by a; without marked area the earlier averages remain in the category.
    if (a != 0) {
        put(category, "Agro", Round5(double(b / a)));
        put(category, "DifIncome", Round5(double(d / a)));
        if (num(category, "People") != 0)
            put(category, "Pay", Round5(double(a / num(category, "People"))));
    }
    // Posted here because StoreIndices and the money valuation's checks read these fields back
    // from the category.
    category->post();
    return true;
}

bool CalcKofAgroLogic::StoreIndices() {
    Dataset* category = DM7->TbCategory;
    const double agro = num(category, "Agro");
    // agro is the divisor of every index below.
    if (agro == 0) {
        Prompt::warning(u"Дальнейший расчёт невозможен, из-за отсутствия бала бонитета агрогрупп !"_s);
        return false;
    }
    const double cost = num(category, "Cost"), index = num(category, "CostIndex");
    long double total = 0;
    for (const Row& row : m_rows) {
        GreedGauges::instance().Step();
        // Continuing with scores 50 and 30 and an average of 46, the indices are 1.08696 and
        // 0.65217.
        const double kof = Round5(row.agro / agro);
        if (cost > 0) {
            // With Cost 1000 and CostIndex 1.5 the two groups come to 6521.76 and 978.255, and Sum
            // becomes 7500, which is area × cost × index.
            const double value = row.net * (cost * index * kof);
            total += value;
            SqlRun::exec(DbConnection::current(),
                         u"Update Ground Set Kof = ?, Cost = ? Where ID_Ground = ?"_s, {kof, value, row.id});
        } else {
            // Without a positive cost the groups keep their old Cost, and Sum is stored as 0
            // because nothing was added to total.
            SqlRun::exec(DbConnection::current(), u"Update Ground Set Kof = ? Where ID_Ground = ?"_s,
                         {kof, row.id});
        }
    }
    // The updates went past the datasets, which would otherwise go on showing the old Kof and
    // Cost.
    reopen(DM7->TbGround);
    reopen(DM7->TsGround);
    category->edit();
    // Rounded to a whole number only after adding up, so the groups' roundings don't accumulate.
    put(category, "Sum", double(VlmFunctions::RoundHalfEvenValue(total)));
    category->post();
    return true;
}

void CalcKofAgroLogic::CalculateSharesAndIndices() {
    TDM7& dm = EnsureDM7();
    Dataset* category = dm.TbCategory;
    if (!category->isActive())
        return;
    reopen(dm.TsGround);
    const QString before =
        u"Прежде, чем произвести операцию просчёта среднего пая и индексов плодородия почв, "
        "необходимо ввести "_s;
    bool ready = true;
    // Notes the failure without leaving, so the user learns of all missing inputs in one go.
    auto require = [&](bool ok, const QString& text) {
        if (!ok) {
            Prompt::warning(text);
            ready = false;
        }
    };
    const bool rows = !category->isEmpty();
    require(num(category, "People") != 0, before + u"количество сертификатов (паёв) !"_s);
    require(num(category, "Cost") != 0, before + u"стоимость одного гектара угодий !"_s);
    require(num(category, "CostIndex") != 0,
            before + u"коєффициент индексации стоимости одного гектара угодий !"_s);
    require(rows && !dm.TsGround->isEmpty(),
            u"Вы не можете произвести расчёт без записей в списке использования "
            "земель и почвенной характеристики !"_s);
    if (!ready)
        return;
    // One step per row in StoreAverages and up to one more per row in StoreIndices.
    Progress progress(2 * dm.TsGround->recordCount());
    inTransaction([&] {
        if (StoreAverages(true))
            StoreIndices();
    });
}

void CalcKofAgroLogic::CalculateMoneyValuation() {
    TDM7& dm = EnsureDM7();
    Dataset* category = dm.TbCategory;
    if (!category->isActive() || category->isEmpty() || !LocateFarm(CurrentKsp))
        return;
    reopen(dm.TsGround);
    Dataset* farm = DM2->TbKsp;
    Progress progress(2 * dm.TsGround->recordCount());
    inTransaction([&] {
        bool warned = false;
        auto warn = [&](const QString& text) {
            Prompt::warning(text);
            warned = true;
        };
        // StoreAverages is skipped in this case, but the checks below still run on the stored
        // category, so further missing inputs are reported too.
        if (num(category, "Drc") == 0 || num(category, "Drk") == 0)
            warn(u"Прежде, чем произвести операцию расчёта денежной оценки, необходимо ввести "
                 "диффеpенциальний pентний доход с гектаpа земель по администpативному pайону !"_s);
        else
            StoreAverages(false);
        const QString stop = u"Дальнейший расчёт невозможен, из-за отсутствия "_s;
        // Checked after StoreAverages, which may just have filled DifIncome and Area.
        if (num(category, "DifIncome") == 0)
            warn(stop + u"информации о дифференциальном доходе !"_s);
        if (num(category, "Area") == 0)
            warn(stop + u"отмеченной почвенной характеристики !"_s);
        if (num(category, "Bdd") == 0)
            warn(stop + u"бала дифференциального дохода по админрайону !"_s);
        if (warned)
            return;
        // The category's income relative to Bdd. DifIncome 60 and Bdd 50 give k = 1.2; with Drc 5,
        // n is 6.
        const long double k = (long double)num(category, "DifIncome") / num(category, "Bdd");
        const long double m = num(category, "Drk") * k;
        // m contains Drk as a factor, so n comes to Drc * k. The check above keeps Drk from being
        // 0.
        const long double n = num(category, "Drc") * m / num(category, "Drk");
        const long double income = num(farm, "AbsInCome") + n;
        category->edit();
        // With AbsInCome 4 and n = 6 the income is 10; CostGrain 2 and TimeCap 30 then give a Cost
        // of 600.
        put(category, "Cost", Round2(double(num(farm, "CostGrain") * (num(farm, "TimeCap") * income))));
        category->post();
        StoreIndices();
    });
}

void CalcKofAgroLogic::TransferResultsToSettings() {
    TDM7& dm = EnsureDM7();
    Dataset* category = dm.TbCategory;
    if (!LocateFarm(CurrentKsp))
        return;
    Dataset* farm = DM2->TbKsp;
    const bool rows = category->isActive() && !category->isEmpty();
    // Remembered because the loop below moves the category cursor; the locate at the end returns
    // to this land type.
    const QVariant kind = rows ? category->fieldByName(u"ID_TypeLand"_s).Value() : QVariant();
    inTransaction([&] {
        if (rows) {
            Settings::SetText(Setting::Edit19, category->fieldByName(u"CostIndex"_s).AsString());
            Settings::LoadOrSaveSettings(1);
        }
        farm->edit();
        if (rows) {
            put(farm, "Pay", category->fieldByName(u"Pay"_s).Value());
            const double rcost = num(category, "RCost"), index = num(category, "CostIndex");
            // Takes the indexation back out: RCost 1500 with CostIndex 1.5 gives 1000. If either
            // is 0 the farm keeps its old CostPay.
            if (rcost != 0 && index != 0)
                put(farm, "CostPay", rcost / index);
            category->disableControls();
            // Goes from the last row up, so if two rows have the same land type the upper one is
            // written last and wins.
            for (category->last(); !category->bof(); category->prior()) {
                const char* suffix = nullptr;
                // The suffix picks the farm's Cost and Agro fields for the land type; rows of
                // other types are not copied.
                switch (category->fieldByName(u"ID_TypeLand"_s).AsInteger()) {
                case 7:
                    suffix = "Ril";
                    break;
                case 10:
                    suffix = "Sad";
                    break;
                case 13:
                    suffix = "Pas";
                    break;
                case 14:
                    suffix = "Sin";
                    break;
                default:
                    break;
                }
                if (suffix) {
                    farm->fieldByName(u"Cost"_s + QString::fromLatin1(suffix))
                        .setValue(category->fieldByName(u"Cost"_s).Value());
                    farm->fieldByName(u"Agro"_s + QString::fromLatin1(suffix))
                        .setValue(category->fieldByName(u"Agro"_s).Value());
                }
                // Ends the walk on the first row itself.
                if (category->recNo() == 1)
                    break;
            }
            category->enableControls();
        }
        // Read through the field so that the panel shows the farm's display format, and also when
        // CostPay was left unchanged.
        CurrentMain().PanelTexts[u"EditCost"_s] = farm->fieldByName(u"CostPay"_s).displayText();
        farm->post();
        if (rows)
            category->locate(u"ID_TypeLand"_s, kind);
    });
}

void CalcKofAgroLogic::NewCategory() {
    Dataset* category = EnsureDM7().TbCategory;
    if (!category->isActive())
        category->open();
    category->append();
    // The row is not posted yet; SaveCategory refuses it until a land type is chosen as well.
    put(category, "ID_KSP", CurrentKsp);
}

bool CalcKofAgroLogic::DeleteCategory() {
    Dataset* category = EnsureDM7().TbCategory;
    if (!category->isActive() || category->isEmpty())
        return false;
    if (!Prompt::confirm(u"Вы уверены, что хотите удалить запись использования земель "_s +
                         category->fieldByName(u"UseAgroName"_s).AsString() + u" ?"_s))
        return false;
    category->deleteRecord();
    return true;
}

bool CalcKofAgroLogic::SaveCategory() {
    Dataset* category = DM7->TbCategory;
    // Tested before anything is posted, so a refusal leaves the entered values in the row to be
    // completed.
    if (category->fieldByName(u"ID_TypeLand"_s).IsNull() || category->fieldByName(u"ID_KSP"_s).IsNull()) {
        Prompt::error(u"Прежде чем сохранить необходимо выбрать тип использования земель !"_s);
        return false;
    }
    category->checkBrowseMode();
    category->refresh();
    return true;
}

bool CalcKofAgroLogic::SaveGround() {
    Dataset* ground = DM7->TbGround;
    // A name of spaces only counts as empty.
    if (ground->fieldByName(u"Name"_s).AsString().trimmed().isEmpty()) {
        Prompt::error(u"Прежде чем сохранить необходимо заполнить поле \"Наименование агрогруппы\" !"_s);
        return false;
    }
    // Posting an edited row also runs the BeforePost handler from TDM7::SetupGround, which stores
    // a changed S.
    if (ground->state() == Dataset::State::Edit || ground->state() == Dataset::State::Insert)
        ground->post();
    return true;
}
