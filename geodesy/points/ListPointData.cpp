/*
 * Holds the state of one point pick apart from any window. The caller puts a mode into Hint,
 * Activate opens the vertex list and returns the prompt, Confirm copies the current and marked
 * rows out, and Close shuts the list. Hint carries the outcome too: Confirm replaces the mode with
 * "Ok", and Close turns anything else into "Cancel". Confirm has to run before Close, because it
 * reads from the open list.
 */
#include "geodesy/points/ListPointData.h"

#include "platform/dataset/Dataset.h"
#include "platform/dataset/DatasetField.h"

#include <algorithm>

namespace {
// The hint is plain Latin-1 and is compared as such; the prompt is UTF-8 and must be converted
// with fromUtf8.
struct Mode {
    const char* hint;
    const char* prompt;
};
// Modes() returns the hints in this order, and the test compares them with a fixed list, so a new
// or moved entry changes that list as well.
const Mode kModes[] = {
    {"CalcXY1", "Выберите точку стояния для расчёта координат точек"},
    {"CalcXY2", "Выберите точку наведения для расчёта координат точек"},
    {"Cross1", "Выберите первую точку первой линии для расчёта точки пересечения"},
    {"Cross2", "Выберите вторую точку первой линии для расчёта точки пересечения"},
    {"Cross3", "Выберите первую точку второй линии для расчёта точки пересечения"},
    {"Cross4", "Выберите вторую точку второй линии для расчёта точки пересечения"},
    {"Parallel1", "Выберите первую точку линии для расчёта вычисления параллельной линии"},
    {"Parallel2", "Выберите вторую точку линии для расчёта вычисления параллельной линии"},
    {"Parallel3", "Выберите точку через которую пройдёт параллельная линия"},
    {"Mark1", "Выберите точку стояния для вычисления прямой угловой засечки"},
    {"Mark2", "Выберите точку наведения для вычисления прямой угловой засечки"},
    {"Bazis1", "Выберите первую точку трансформируемой линии для сведения расстояния"},
    {"Bazis2", "Выберите вторую точку трансформируемой линии для сведения расстояния"},
    {"Bazis3", "Выберите первую точку для расчёта длинны базисной линии"},
    {"Bazis4", "Выберите вторую точку для расчёта длинны базисной линии"},
    {"Rotate1", "Выберите точку стояния в условной системе координат"},
    {"Rotate2", "Выберите точку наведения в условной системе координат"},
    {"Rotate3", "Выберите точку стояния в приведённой системе координат"},
    {"Rotate4", "Выберите точку наведения в приведённой системе координат"},
    {"PLine1", "Выберите первую точку трансформируемой линии для редуцирования базиса"},
    {"PLine2", "Выберите вторую точку трансформируемой линии для редуцирования базиса"},
    {"PLine3", "Выберите первую точку исходной базисной линии"},
    {"PLine4", "Выберите вторую точку исходной базисной линии"},
    {"Line1", "Выберите начальную точку формирования секущей линии"},
    {"Line2", "Выберите конечную точку формирования секущей линии"},
    {"Buffer1", "Выберите начальную точку формирования буферной зоны"},
    {"Buffer2", "Выберите конечную точку формирования буферной зоны"},
    {"CalcGeo", "Выберите точку для импорта в таблицу пунктов"},
};

// Confirm reads these columns by position, ID_Point being 1 and DCut 10. A column inserted or
// moved here shifts each index after it there.
const QStringList kColumns{
    QStringLiteral("ID_Polygon"), QStringLiteral("ID_Point"), QStringLiteral("SortNumber"),
    QStringLiteral("Number"),     QStringLiteral("X"),        QStringLiteral("Y"),
    QStringLiteral("Z"),          QStringLiteral("LenLine"),  QStringLiteral("Name"),
    QStringLiteral("CutIn"),      QStringLiteral("DCut")};
} // namespace

namespace ListPointModes {

// The match is exact, case included: "Cross1" has a prompt, "cross1" gives an empty string.
QString Prompt(const QString& hint) {
    for (const Mode& m : kModes)
        if (hint == QLatin1String(m.hint))
            return QString::fromUtf8(m.prompt);
    return QString();
}

QStringList Modes() {
    QStringList r;
    for (const Mode& m : kModes)
        r << QString::fromLatin1(m.hint);
    return r;
}

} // namespace ListPointModes

// Hint must be set to a mode beforehand. An "Ok" left from the last pick would give an empty
// prompt, and Close would then report a pick nobody made. The fields of the last confirmed vertex
// stay as they are.
QString ListPointData::Activate() {
    Points.clear();
    if (m_points && !m_points->isActive())
        m_points->open();
    return ListPointModes::Prompt(Hint);
}

void ListPointData::Confirm(const QList<int>& markedRows) {
    if (m_points && m_points->isActive() && !m_points->isEmpty()) {
        auto f = [this](const char* name) { return m_points->fieldByName(QString::fromLatin1(name)); };
        ID_Polygon = f("ID_Polygon").AsInteger();
        ID_Point = f("ID_Point").AsInteger();
        SortNumber = f("SortNumber").AsFloat();
        Number = f("Number").AsFloat();
        X = f("X").AsFloat();
        Y = f("Y").AsFloat();
        Z = f("Z").AsFloat();
        Name = f("Name").AsString().trimmed();
    } else {
        // With no list or an empty one the fields are zeroed, so a confirmed pick never shows the
        // values of an earlier one.
        ID_Polygon = ID_Point = 0;
        SortNumber = Number = X = Y = Z = 0;
        Name.clear();
    }
    // Emptied here as well as in Activate, so that confirming twice in one showing doesn't add the
    // marked rows twice.
    Points.clear();
    if (!markedRows.isEmpty() && m_points && m_points->isActive()) {
        QList<int> rows = markedRows;
        // Marks arrive in any order and are put into the list's order: {3, 1} gives rows 1 and 3.
        // A repeated position isn't removed and would give its vertex twice.
        std::sort(rows.begin(), rows.end());
        const auto all = m_points->rowsInOrder(kColumns);
        for (int i : rows) {
            // A position outside the list is passed over and the others are still returned; with
            // four rows, 3 is the last one taken.
            if (i < 0 || size_t(i) >= all.size())
                continue;
            const QVariantList& r = all[size_t(i)];
            VlmTypes::TArrPoint p;
            p.ID = r.value(1).toInt();
            p.SortNumber = r.value(2).toDouble();
            p.Number = r.value(3).toDouble();
            p.X = r.value(4).toDouble();
            p.Y = r.value(5).toDouble();
            p.H = r.value(6).toDouble();
            p.LenLine = r.value(7).toDouble();
            // The name is limited to 255 characters only here; the Name field of the current
            // vertex is trimmed but not shortened.
            p.Name = r.value(8).toString().trimmed().left(255);
            p.CutIn = r.value(9).toDouble();
            p.DCut = r.value(10).toDouble();
            Points.push_back(p);
        }
    }
    Hint = QStringLiteral("Ok");
}

// Without a Confirm since the mode was set, Hint still holds that mode and becomes "Cancel". A
// second call changes nothing more.
void ListPointData::Close() {
    if (m_points && m_points->isActive())
        m_points->close();
    if (Hint != QLatin1String("Ok"))
        Hint = QStringLiteral("Cancel");
}
