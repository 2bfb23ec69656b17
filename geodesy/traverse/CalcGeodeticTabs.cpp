// The tab controls of the calculation window as captions, and the filters
// that restrict the grids to the selected traverse, picket group or
// levelling line.
#include "common/VlmFunctionsText.h"
#include "data/Data3.h"
#include "geodesy/traverse/CalcGeodeticData.h"
#include "platform/dataset/Dataset.h"
#include "platform/dataset/DatasetField.h"
#include "platform/sql/DbConnection.h"
#include "platform/sql/SqlRun.h"

#include <QHash>

namespace {

// The Number of every row of a kind of Geomove, in order.
QVector<int> moveNumbers(Dataset* moves) {
    QVector<int> r;
    // An absent or closed view gives the same empty list as a view without rows. The filter
    // methods below read that emptiness as "switch the filter off".
    if (!moves || !moves->isActive())
        return r;
    for (const QVariantList& row : moves->rowsInOrder({QStringLiteral("Number")}))
        r.push_back(row.value(0).toInt());
    return r;
}

void refresh(Dataset* ds) {
    if (ds && ds->isActive())
        ds->refresh();
}

// "Move = n", or "Move <= 0" for the number 0.
QString moveFilter(const QString& digits) {
    // The comparison is on text: "4" gives "Move = 4", while "0" gives "Move <= 0", which takes
    // negative numbers in as well.
    return digits == QStringLiteral("0") ? QStringLiteral("Move <= ") + digits
                                         : QStringLiteral("Move = ") + digits;
}

void applyFilter(Dataset* ds, const QString& filter, bool on) {
    if (!ds)
        return;
    // The text is set before the flag, so a filter being switched on already holds its new
    // condition. Values that have not changed are not assigned again.
    if (ds->filter() != filter)
        ds->setFilter(filter);
    if (ds->filtered() != on)
        ds->setFiltered(on);
}

// Rebuilds captions by number; the selected caption stays selected where it
// still stands, else the first tab.
void refill(QStringList& tabs, int& selected, const QVector<int>& numbers) {
    // An index outside the list yields an empty string here, which leads to the first tab below.
    const QString was = tabs.value(selected);
    tabs.clear();
    for (int n : numbers)
        tabs << QStringLiteral("Ход ") + QString::number(n);
    // One caption stands even without rows, so index 0 stays valid. It has no Geomove row behind
    // it, which is why the filter methods ask moveNumbers again instead of trusting the tabs.
    if (tabs.isEmpty())
        tabs << QStringLiteral("Ход 1");
    const int at = was.isEmpty() ? -1 : int(tabs.indexOf(was));
    // With tabs 1, 4, 5 and 4 selected (index 1), losing 1 leaves 4, 5 and the selection moves to
    // index 0, still on 4.
    selected = at >= 0 ? at : 0;
}

} // namespace

void CalcGeodeticData::FillTraverseTabs() {
    refresh(m_dm.TmGeoProj);
    refill(TraverseTabs, TraverseTab, moveNumbers(m_dm.TGeomove));
}

void CalcGeodeticData::FillLevellingTabs() {
    refresh(m_dm.TmGeoHeight);
    refill(LevellingTabs, LevellingTab, moveNumbers(m_dm.HGeomove));
}

void CalcGeodeticData::FillPicketGroupTabs() {
    refresh(m_dm.TmGeoPoint);
    const QVector<int> numbers = moveNumbers(m_dm.PGeomove);
    // The first row of every group names its station and orientation point.
    QHash<int, QString> firstRows;
    const int project = m_dm.ProjectKey();
    // Without a project or groups the query is skipped; groups that have no picket rows fall back
    // to the numbered caption.
    if (project != 0 && !numbers.isEmpty()) {
        DbConnection& c =
            m_dm.TGeodetic->connection() ? *m_dm.TGeodetic->connection() : DbConnection::current();
        QSqlQuery q =
            SqlRun::exec(c,
                         QStringLiteral("Select Move, NChildPoint, NSubPoint From Geopoint "
                                        "Where ID_Geoproject = ? Order By Move, SortNumber, ID_Geopoint"),
                         {project});
        while (q.next()) {
            const int move = q.value(0).toInt();
            // Rows arrive sorted within each Move, so the first one met is kept and later ones are
            // ignored. A row without NSubPoint gives a caption ending in a dash.
            if (!firstRows.contains(move))
                firstRows.insert(move, q.value(1).toString() + QLatin1Char('-') + q.value(2).toString());
        }
    }
    PicketGroupTabs.clear();
    for (int n : numbers)
        PicketGroupTabs << firstRows.value(n, QStringLiteral("Группа ") + QString::number(n));
    if (PicketGroupTabs.isEmpty()) {
        PicketGroupTabs << QStringLiteral("Группа 1");
        // The selection is kept by position here, not by caption as in refill: index 2 of three
        // groups falls back to 0 once two remain.
        PicketGroupTab = 0;
    } else if (PicketGroupTab < 0 || PicketGroupTab >= PicketGroupTabs.size()) {
        PicketGroupTab = 0;
    }
}

void CalcGeodeticData::FilterTraverse() {
    // The number is read back out of the caption, "Ход 4" giving "4", so the caption must carry no
    // other digits.
    const QString digits = VlmFunctions::DigitsOnly(TraverseTabs.value(TraverseTab));
    applyFilter(m_dm.TGeoProj, moveFilter(digits), !moveNumbers(m_dm.TGeomove).isEmpty());
}

void CalcGeodeticData::FilterLevellingLine() {
    const QString digits = VlmFunctions::DigitsOnly(LevellingTabs.value(LevellingTab));
    applyFilter(m_dm.TGeoHeight, moveFilter(digits), !moveNumbers(m_dm.HGeomove).isEmpty());
}

void CalcGeodeticData::FilterPicketGroup() {
    // Group captions are built from point names and cannot be parsed for a number. The tab index
    // is used instead, which works because FillPicketGroupTabs builds its captions from this same
    // list.
    const QVector<int> numbers = moveNumbers(m_dm.PGeomove);
    if (numbers.isEmpty()) {
        // Its own filter text is handed back, so just the flag changes.
        applyFilter(m_dm.TGeoPoint, m_dm.TGeoPoint ? m_dm.TGeoPoint->filter() : QString(), false);
        return;
    }
    // The group of the selected tab: PGeomove on its row.
    const int index = std::clamp(PicketGroupTab, 0, int(numbers.size()) - 1);
    // Moving by index from the first row reaches numbers[index] as long as the view and
    // moveNumbers share one row order.
    m_dm.PGeomove->first();
    m_dm.PGeomove->moveBy(index);
    applyFilter(m_dm.TGeoPoint, moveFilter(QString::number(numbers[index])), true);
}

void CalcGeodeticData::FillAllTabs() {
    // Each fill must precede its filter, which reads the tabs and index the fill has just set.
    FillLevellingTabs();
    FilterLevellingLine();
    FillPicketGroupTabs();
    FilterPicketGroup();
    FillTraverseTabs();
    FilterTraverse();
}

QString CalcGeodeticData::DecimalsFormat(int round) {
    // A round of 2 gives "0.00", 25 is cut to twenty zeros, and 0 or less, also used when there is
    // no project, gives "0.000".
    const int n = round > 0 ? std::min(round, 20) : 3;
    return QStringLiteral("0.") + QString(n, QLatin1Char('0'));
}

void CalcGeodeticData::ApplyProjectSettings() {
    Dataset* project = m_dm.TGeodetic;
    const bool has = project && project->isActive() && !project->isEmpty();
    const QString format =
        DecimalsFormat(has ? project->fieldByName(QStringLiteral("Round")).AsInteger() : 0);
    for (Dataset* ds : {m_dm.TGeoStation, m_dm.TGeoPoint, m_dm.TGeoProj, m_dm.TmGeoProj, m_dm.TmGeoPoint})
        for (const char* column : {"X", "Y", "Z"})
            if (ds)
                if (DatasetField* f = ds->findField(QString::fromLatin1(column)))
                    f->setDisplayFormat(format);
    for (Dataset* ds : {m_dm.TGeoHeight, m_dm.TmGeoHeight})
        if (ds)
            if (DatasetField* f = ds->findField(QStringLiteral("Z")))
                f->setDisplayFormat(format);
    // Lengths to the coordinates' decimals; angles in decimal degrees to
    // five decimals, seconds to hundredths without trailing zeros.
    const std::pair<const char*, QString> shown[] = {{"L", format},
                                                     {"V", format},
                                                     {"Lcut", QStringLiteral("0.00000")},
                                                     {"Dcut", QStringLiteral("0.00000")},
                                                     {"Vcut", QStringLiteral("0.00000")},
                                                     {"Lcutc", QStringLiteral("0.##")},
                                                     {"Dcutc", QStringLiteral("0.##")},
                                                     {"Vcutc", QStringLiteral("0.##")}};
    for (Dataset* ds : {m_dm.TGeoStation, m_dm.TGeoPoint, m_dm.TGeoProj})
        if (ds)
            for (const auto& [column, columnFormat] : shown)
                if (DatasetField* f = ds->findField(QString::fromLatin1(column)))
                    f->setDisplayFormat(columnFormat);
    TBLeft = has && project->fieldByName(QStringLiteral("HV")).AsBoolean();
}
