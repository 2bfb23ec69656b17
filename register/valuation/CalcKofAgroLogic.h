#pragma once
#include <QList>
#include <QString>
#include <QVariant>

class Dataset;

// The valuation window without its window: the farm it works on, the share
// and index computation, the money valuation, the transfer of the results to
// the farm, and the category and soil-group cards' saves. Every computation
// is one transaction: a missing input ends it with a warning and what was
// stored before the warning kept; a database error leaves every row as it was.
class CalcKofAgroLogic {
public:
    // The farm whose categories are shown; 0 while none is chosen.
    int CurrentKsp = 0;
    // The farm's name as the window shows it ("Хозяйство").
    QString KspName;

    // Creation: the data module (made on first use), the register's farm
    // name and the current parcel's farm; without one, the farm choice.
    void FormCreate();
    // Showing: the soil groups read again.
    void FormShow();
    // A farm: the category filter on it, the datasets opened.
    void SetKsp(int ksp);
    // The farm choice through the territorial lists; true when one was chosen.
    bool SelectKsp();

    // Share and index computation of the current category.
    void CalculateSharesAndIndices();
    // Money valuation of the current category (cost of a hectare first).
    void CalculateMoneyValuation();
    // The category results into the farm's record and the settings.
    void TransferResultsToSettings();

    // A new category row of the current farm (the card then shows "New").
    void NewCategory();
    // Deletes the current category after the question; true when deleted.
    bool DeleteCategory();

    // The card saves: false, with the message shown, when refused.
    static bool SaveCategory();
    static bool SaveGround();

    // Finds the farm in DM2.TbKsp, moving the territorial lists above it
    // when it belongs to another council.
    static bool LocateFarm(int ksp);

    static double Round5(double x);
    static double Round2(double x);

private:
    struct Row {
        QVariant id;
        double net = 0, agro = 0;
    };
    // The averages of the marked soil groups into the category. The share
    // computation (strict) warns and writes nothing when their net area is
    // 0; the money valuation then writes the areas only, and keeps `Pay`
    // when the category has no certificates.
    bool StoreAverages(bool strict);
    // The index pass over the marked soil groups and the category's total;
    // false (warned, no soil group changed) when the category score is 0.
    bool StoreIndices();
    QList<Row> m_rows;
};
