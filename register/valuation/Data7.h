#pragma once
#include <QObject>
#include <QString>
#include <memory>

class Dataset;
class ModuleDatasets;

// The valuation data module: per farm one land-use category row for each
// land kind (the farm's inputs and the results of the valuation), and the
// soil groups of the farm's marked parcels of the current category's kind.
// Created by the valuation window on its first opening and kept to the end.
class TDM7 : public QObject {
    Q_OBJECT
public:
    explicit TDM7(QObject* parent = nullptr);
    ~TDM7() override;

    // Makes `Category` from its script when the database lacks it; with a
    // current parcel of a farm, filters the categories on that farm and opens
    // the three datasets.
    void DataModuleCreate();

    // Categories of one farm (filter "ID_KSP = n"), with the calculated
    // `UseAgroName` and `RCost`.
    Dataset* TbCategory = nullptr;
    // The soil groups of the farm's marked parcels of the current category's
    // land kind: TbGround for the window and the soil-group card (its order
    // may change), TsGround for the computations and reports (by name).
    Dataset* TbGround = nullptr;
    Dataset* TsGround = nullptr;

    // The category filter on a farm, switched on.
    void FilterOnFarm(int ksp);
    // Opens whichever of the three datasets is closed.
    void OpenDatasets();
    // TbGround re-read in the order "O.Address, G.Name" (byParcel) or "G.Name".
    void SortGround(bool byParcel);

    // The soil-group query of a category, ordered by `orderBy`.
    static QString GroundSql(const QString& orderBy);
    // Name of a land kind: 13 "пасовища", 14 "сіножаті", 10 "насадження", else "рілля".
    static QString UseAgroName(int typeLand);
    // Cost of one share: sum / people when both differ from 0, else 0.
    static double RCost(double sum, double people);

private:
    void SetupGround(Dataset* ds);
    std::unique_ptr<ModuleDatasets> m_datasets;
};

extern TDM7* DM7;
// The module, created on first use.
TDM7& EnsureDM7();
