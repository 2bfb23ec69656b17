/*
 * Computes the tables behind five reports and runs their templates. Run() opens the progress
 * window, has BuildTable() fill a memory table, registers it as the report's source and starts the
 * template. BuildTable() copies the soil groups out of the dataset with readGrounds(), sorts the
 * copy, and then either sums neighbouring rows through groups() or collects them under a text key
 * in a KeyedTable. Soil groups that are not marked take part in sorting and progress but add
 * nothing to the sums. Areas are stored in units of which 10000 make one in the reports.
 */
#include "register/valuation/ValuationReports.h"

#include "common/GreedGauges.h"
#include "platform/dataset/Dataset.h"
#include "platform/dialogs/Prompt.h"
#include "platform/report/ReportDataSource.h"
#include "platform/system/AppPaths.h"
#include "register/valuation/Data7.h"
#include "shell/ReportRunner.h"
#include "shell/ReportTemplates.h"
#include "shell/StartData.h"

#include <QHash>
#include <QList>
#include <QVariant>
#include <algorithm>

using namespace Qt::StringLiterals;

namespace ValuationReports {
namespace {
// One soil group as the reports read it.
struct Ground {
    int parcel = 0;
    QString address, name;
    // Taken from the dataset's Ok field, which must hold exactly "ю"; any other value, an empty
    // one included, leaves the soil group out of the sums.
    bool marked = false;
    double s = 0, road = 0, agro = 0, kof = 0, cost = 0;
    // The area without roads in report units: s = 32000 and road = 2000 give 3.2 - 0.2 = 3.0.
    double net() const { return s / 10000 - road / 10000; }
};

// The soil groups of the current category in the list's order, the list
// left on the record it was on.
QList<Ground> readGrounds(Dataset* ds) {
    QList<Ground> rows;
    // A closed dataset counts as one without rows, so the callers go on and produce an empty
    // table.
    if (!ds->isActive())
        return rows;
    // The loop below moves the cursor, so the record number is remembered and set again before the
    // controls are enabled, which keeps attached views from following the scan.
    const int keep = ds->recNo();
    ds->disableControls();
    for (ds->first(); !ds->eof(); ds->next()) {
        Ground g;
        g.parcel = ds->fieldByName(u"ID_Object"_s).AsInteger();
        g.address = ds->fieldByName(u"Address"_s).AsString();
        g.name = ds->fieldByName(u"Name"_s).AsString();
        g.marked = ds->fieldByName(u"Ok"_s).AsString() == u"ю"_s;
        g.s = ds->fieldByName(u"S"_s).AsFloat();
        g.road = ds->fieldByName(u"Road"_s).AsFloat();
        g.agro = ds->fieldByName(u"Agro"_s).AsFloat();
        g.kof = ds->fieldByName(u"Kof"_s).AsFloat();
        g.cost = ds->fieldByName(u"Cost"_s).AsFloat();
        rows << g;
    }
    if (keep > 0)
        ds->setRecNo(keep);
    ds->enableControls();
    return rows;
}

// "KeyUseAgro": by name (the list's own order of names), then parcel.
void sortByName(QList<Ground>& rows) {
    // A name's rank is the order of its first appearance: names B, A, B give B rank 0 and A rank
    // 1. The lookup falls back to the current size only for a new name, so a repeated one keeps
    // its rank.
    QHash<QString, int> rank;
    for (const Ground& g : rows)
        rank.insert(g.name, rank.value(g.name, int(rank.size())));
    // Equal names become neighbours, which groups() relies on to total a name in one line. The
    // sort is stable, so rows with the same name and parcel stay in list order.
    std::stable_sort(rows.begin(), rows.end(), [&](const Ground& a, const Ground& b) {
        const int ra = rank.value(a.name), rb = rank.value(b.name);
        return ra != rb ? ra < rb : a.parcel < b.parcel;
    });
}

// "AliasUseAgro": by address, parcel, name.
void sortByAddress(QList<Ground>& rows) {
    QHash<QString, int> rank;
    for (const Ground& g : rows)
        rank.insert(g.name, rank.value(g.name, int(rank.size())));
    std::stable_sort(rows.begin(), rows.end(), [&](const Ground& a, const Ground& b) {
        // Addresses differing only in case compare as equal here, and the parcel then decides.
        // This puts the rows of one parcel and name side by side for the N8 run in groups(),
        // provided the parcel has a single address.
        if (const int c = a.address.compare(b.address, Qt::CaseInsensitive); c != 0)
            return c < 0;
        if (a.parcel != b.parcel)
            return a.parcel < b.parcel;
        return rank.value(a.name) < rank.value(b.name);
    });
}

// A table keyed by a text compared without regard to case, kept in key order.
struct KeyedTable {
    // keys and rows run in parallel: entry i of one belongs to entry i of the other, and index
    // holds that i. Rows are added at the end and not moved, so the stored positions stay valid.
    QStringList keys;
    QList<QVariantList> rows;
    QHash<QString, int> index; // key in lower case -> row
    // Finds the row of the key or adds `fresh` as its starting value; for a known key `fresh` is
    // ignored and the first spelling stays. The reference is good only until the next call,
    // because adding a row may reallocate the list.
    QVariantList& row(const QString& key, const QVariantList& fresh) {
        const QString folded = key.toLower();
        if (const auto it = index.constFind(folded); it != index.constEnd())
            return rows[*it];
        index.insert(folded, int(rows.size()));
        keys << key;
        rows << fresh;
        return rows.last();
    }
    // Sorts positions rather than the rows themselves, which leaves keys, rows and index in step.
    // The order is that of text, so the key "10" comes before "9".
    void into(ReportMemoryDataSource& table) const {
        QList<int> order;
        for (int i = 0; i < keys.size(); ++i)
            order << i;
        std::stable_sort(order.begin(), order.end(),
                         [&](int a, int b) { return keys[a].toLower() < keys[b].toLower(); });
        for (int i : order)
            table.addRow(rows[i]);
    }
};

double num(Dataset* ds, const char* field) {
    return ds->fieldByName(QString::fromLatin1(field)).AsFloat();
}

// Rows of one name (and, for N8, of one parcel) next to each other.
void groups(ReportMemoryDataSource& table, const QList<Ground>& rows, bool byParcel) {
    // Walks the sorted rows in runs: i is the start of a run, and j stops at the first row of
    // another name or, with byParcel, another parcel. Names are compared exactly here, so a
    // difference in case starts a new run.
    int i = 0;
    while (i < rows.size()) {
        const Ground& first = rows[i];
        double area = 0, cost = 0;
        int j = i;
        for (; j < rows.size() && rows[j].name == first.name && (!byParcel || rows[j].parcel == first.parcel);
             ++j) {
            GreedGauges::instance().SetProgress(j + 1);
            if (rows[j].marked) {
                area += rows[j].net();
                cost += rows[j].cost;
            }
        }
        // A run without marked rows sums to 0 and gives no line. Score and coefficient come from
        // the run's first row, not from an average.
        if (area != 0) {
            // The values must follow the field order BuildTable() sets: seven fields for N8, five
            // for N7. The Road field is not computed in either: it is null for N8 and 0 for N7.
            if (byParcel)
                table.addRow({first.address.left(250), first.name.left(200), area, QVariant(), first.agro,
                              first.kof, cost});
            else
                table.addRow({first.name.left(200), area, first.agro, first.kof, 0.0});
        }
        i = j;
    }
}
} // namespace

// N11 leaves the switch and gets its name from the last return, which also serves as the value for
// anything outside the enumeration.
QString TemplateName(Report report) {
    switch (report) {
    case Report::N7:
        return u"Шкала бонитетов грунтов по агрогруппам.frf"_s;
    case Report::N8:
        return u"Шкала бонитетов грунтов по контурам и агрогруппам.frf"_s;
    case Report::N9:
        return u"Анализ контуров.frf"_s;
    case Report::N10:
        return u"Расчёт физического размера земельного участка (пая).frf"_s;
    case Report::N11:
        break;
    }
    return u"Расчёт участков на поле с учётом угодий.frf"_s;
}

QString SourceName(Report report) {
    return report == Report::N11 ? u"frDbPeople"_s : u"frUserData"_s;
}

// Each case sets the fields first and then adds rows in exactly that order, so a new field has to
// be put in both places. A null result means the user has already been warned, while a table
// without rows is a valid result.
std::shared_ptr<ReportMemoryDataSource> BuildTable(Report report, double* costPay) {
    TDM7& dm = EnsureDM7();
    Dataset* category = dm.TbCategory;
    auto table = std::make_shared<ReportMemoryDataSource>();
    const QString noInput = u"Невозможно построить отчёт, из-за отсутствия "_s;
    switch (report) {
    case Report::N7:
    case Report::N8: {
        QList<Ground> rows = readGrounds(dm.TsGround);
        if (report == Report::N7) {
            sortByName(rows);
            table->setFields({u"Name"_s, u"Area"_s, u"Bal"_s, u"Kof"_s, u"Road"_s});
        } else {
            sortByAddress(rows);
            table->setFields({u"House"_s, u"Name"_s, u"Area"_s, u"Road"_s, u"Bal"_s, u"Kof"_s, u"Cost"_s});
        }
        groups(*table, rows, report == Report::N8);
        break;
    }
    case Report::N9: {
        table->setFields({u"Outlines"_s, u"Area1"_s, u"Area2"_s, u"Area3"_s, u"Area4"_s, u"Cost"_s,
                          u"Peoples"_s, u"Roads"_s});
        QList<Ground> rows = readGrounds(dm.TsGround);
        sortByAddress(rows);
        // A closed or empty category gives 0, the value tested next. It divides the last two
        // columns, but only for marked rows, so without any the report simply comes out empty.
        const double pay = category->isActive() && !category->isEmpty() ? num(category, "Pay") : 0;
        if (pay == 0 && std::any_of(rows.begin(), rows.end(), [](const Ground& g) { return g.marked; })) {
            Prompt::warning(noInput + u"среднего пая !"_s);
            return nullptr;
        }
        KeyedTable keyed;
        int n = 0;
        for (const Ground& g : rows) {
            GreedGauges::instance().SetProgress(++n);
            if (!g.marked)
                continue;
            // With s = 32000, road = 2000, kof = 0.5 and pay = 2 the figures are 3.2, 1.6, 3.0,
            // 1.5, the cost, 0.75 and 0.05.
            const QVariantList add = {
                g.address.left(255), g.s / 10000, g.kof * g.s / 10000,   g.net(),
                g.kof * g.net(),     g.cost,      g.kof * g.net() / pay, g.kof * g.road / 10000 / pay};
            QVariantList& r =
                keyed.row(g.address.left(255), QVariantList{add[0], 0.0, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0});
            // Starts at 1 because entry 0 is the address, which is also the key; the rest are
            // running sums per address.
            for (int i = 1; i < add.size(); ++i)
                r[i] = r[i].toDouble() + add[i].toDouble();
        }
        keyed.into(*table);
        break;
    }
    case Report::N10: {
        table->setFields({u"Agro"_s, u"Area"_s, u"Bal"_s, u"Kof"_s});
        QList<Ground> rows = readGrounds(dm.TsGround);
        sortByAddress(rows);
        KeyedTable keyed;
        int n = 0;
        for (const Ground& g : rows) {
            GreedGauges::instance().SetProgress(++n);
            if (!g.marked)
                continue;
            // The key holds 20 characters: longer names sharing them are one row.
            QVariantList& r = keyed.row(g.name.left(20), QVariantList{g.name.left(20), 0.0, 0.0, 0.0});
            // The area accumulates, while score and coefficient are overwritten, so the line shows
            // those of the last marked row in address order.
            r[1] = r[1].toDouble() + g.net();
            r[2] = g.agro;
            r[3] = g.kof;
        }
        keyed.into(*table);
        break;
    }
    case Report::N11: {
        table->setFields({u"Name"_s, u"Area"_s, u"AreaRoad"_s, u"Cost"_s, u"People"_s, u"House"_s});
        if (!category->isActive())
            return table;
        const int keep = category->recNo();
        // Puts the category back on its record on every way out, the two early returns after a
        // warning included.
        struct Restore {
            Dataset* ds;
            int keep;
            ~Restore() {
                if (keep > 0 && ds->isActive())
                    ds->setRecNo(keep);
            }
        } restore{category, keep};
        // The total needs a pass of its own over all categories, since each share further down is
        // divided by the finished value. Categories with Pay 3 and Cost 1000, and Pay 2 and Cost
        // 500, give 3000 + 1000 = 4000.
        double v = 0;
        for (category->first(); !category->eof(); category->next())
            if (num(category, "Sum") > 0 && num(category, "CostIndex") > 0)
                v += num(category, "Pay") * num(category, "Cost");
        // The soil groups are copied together with the category's index because TsGround shows
        // only the current category. Every category is thus checked before the first line is
        // computed.
        QList<std::pair<QList<Ground>, double>> perCategory;
        int categories = 0;
        for (category->first(); !category->eof(); category->next()) {
            GreedGauges::instance().SetProgress(++categories);
            QList<Ground> rows = readGrounds(dm.TsGround);
            const bool marked =
                std::any_of(rows.begin(), rows.end(), [](const Ground& g) { return g.marked; });
            // Both checks apply only to categories with marked rows; one without them adds no
            // shares and may lack these inputs.
            if (marked && v == 0) {
                Prompt::warning(noInput + u"стоимости пая !"_s);
                return nullptr;
            }
            if (marked && num(category, "CostIndex") == 0) {
                Prompt::warning(noInput + u"коэффициента индексации для "_s +
                                category->fieldByName(u"UseAgroName"_s).AsString() + u" !"_s);
                return nullptr;
            }
            sortByAddress(rows);
            perCategory.append({rows, num(category, "CostIndex")});
        }
        KeyedTable keyed;
        for (const auto& [rows, index] : perCategory) {
            GreedGauges::instance().SetSubMax(int(rows.size()));
            int n = 0;
            for (const Ground& g : rows) {
                GreedGauges::instance().SetSubProgress(++n);
                if (!g.marked)
                    continue;
                // Keyed by parcel, so a parcel with soil groups in several categories becomes one
                // line with the sums of them all.
                const QString key = QString::number(g.parcel);
                QVariantList& r = keyed.row(key, QVariantList{key, 0.0, 0.0, 0.0, 0.0, g.address.left(250)});
                r[1] = r[1].toDouble() + g.s / 10000;
                r[2] = r[2].toDouble() + g.road / 10000;
                r[3] = r[3].toDouble() + g.cost;
                // The cost is divided by the category's index and then by the total: 12000 with
                // index 2 and a total of 3000 adds 2 shares.
                r[4] = r[4].toDouble() + g.cost / index / v;
            }
        }
        keyed.into(*table);
        // Written only when the table is complete; after a warning, or with a closed category, the
        // caller's value stays as it was.
        if (costPay)
            *costPay = v;
        break;
    }
    }
    return table;
}

// The order counts: the report variable and the data source must be in place before the template
// runs, because the template reads both.
void Run(Report report) {
    TDM7& dm = EnsureDM7();
    // Declared before the progress window is shown, so its destructor removes the source and
    // closes the window on every exit, be it a null table or an exception.
    struct Frame {
        ~Frame() {
            ReportRunner().frReport().removeDataSource(source);
            GreedGauges::instance().Close();
        }
        QString source;
    } frame{SourceName(report)};
    GreedGauges::instance().Show();
    GreedGauges::instance().SetMax(dm.TsGround->isActive() ? dm.TsGround->recordCount() : 0);
    double costPay = 0;
    std::shared_ptr<ReportMemoryDataSource> table = BuildTable(report, &costPay);
    if (!table)
        return;
    TReportRunner& runner = ReportRunner();
    if (report == Report::N11)
        runner.SetReportVariable(u"CostPay"_s, costPay);
    runner.frReport().setDataSource(frame.source, table);
    runner.RunReportTemplate(ReportTemplates::Path(TemplateName(report)), true);
}

} // namespace ValuationReports
