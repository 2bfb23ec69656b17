// Texts of the title documents: the boundary described stretch by stretch,
// and the land explications of the plan and of the soil groups.
#include "data/Data1.h"

#include "data/MergeBaseHost.h"
#include "platform/dataset/Dataset.h"

#include <QHash>

namespace {
// Builds the texts of the title documents and hands them to the merge host as report variables.
// For the boundary, CollectBoundaryStretches groups the query's rows by contour, collectContour
// turns each group into lettered stretches, and BuildBoundaryDescriptions joins these into one
// sentence. For the land, BuildLandExplication sums areas by name, first over the plan and then
// over the soil groups. The stretches remain in the module's Stretches list, which is emptied and
// refilled at each collection.
QString text(const Dataset* ds, const char* field) {
    return ds->fieldByName(QString::fromLatin1(field)).AsString();
}

// The neighbour's description of a boundary row, ending in "; ".
QString description(const Dataset* row) {
    // The address is added in brackets only when it is more than blanks: "field", "road" and
    // "Kyiv" give "field road (Kyiv); ".
    const QString adr = text(row, "OpisAdr");
    return text(row, "OpisMej").trimmed() + QLatin1Char(' ') + text(row, "OpisDel").trimmed() +
           (adr.trimmed().isEmpty() ? QStringLiteral("; ")
                                    : QStringLiteral(" (") + adr + QStringLiteral("); "));
}

// Opis is kept beside Description to tell whether a neighbour is named at all, since Description
// holds at least its separator even for a row without one.
struct VectorRow {
    double Number = 0;
    QString Letter, Opis, Description;
};

// The stretches of one contour's rows: a stretch ends at every lettered
// point, begins at a lettered point with a neighbour's description, and the
// chain is closed back to the contour's first letter.
void collectContour(const QList<VectorRow>& rows, QList<TDM1::BoundaryStretch>& out) {
    // Take lettered points A, B and C, each with a neighbour, and a last row repeating A's number
    // without a letter. A opens a stretch, B closes A to B and opens the next, C closes B to C,
    // and the last row adds C to A.
    const int count = int(rows.size());
    // The list already holds the stretches of earlier contours, so this marks where the present
    // one begins and which letter its chain must return to.
    const int firstEntry = int(out.size());
    QString pendingLetter, pendingText;
    for (int r = 0; r < count; ++r) {
        const VectorRow& row = rows[r];
        const bool closed = r > 0 && row.Number == rows.first().Number;
        if (pendingLetter.isEmpty() && pendingText.isEmpty() && !row.Opis.isEmpty() &&
            !row.Letter.isEmpty() && count > 1) {
            pendingLetter = row.Letter;
            pendingText = row.Description;
        } else if (!row.Letter.isEmpty()) {
            // A contour of a single lettered point gives one stretch from that letter to itself.
            if (count == 1) {
                pendingLetter = row.Letter;
                pendingText = row.Description;
            }
            out.append({pendingLetter, row.Letter, pendingText.trimmed()});
            // The point that ends a stretch also starts the next, but only if it names a
            // neighbour; otherwise nothing is pending.
            if (row.Opis.isEmpty()) {
                pendingLetter.clear();
                pendingText.clear();
            } else {
                pendingLetter = row.Letter;
                pendingText = row.Description;
            }
        }
        const bool closing =
            (closed && row.Letter.isEmpty() && !pendingLetter.trimmed().isEmpty()) ||
            (r == count - 1 && out.size() > firstEntry && out.last().UpTo != out[firstEntry].From);
        if (closing) {
            out.append({pendingLetter, out[firstEntry].From, pendingText.trimmed()});
            pendingLetter.clear();
            pendingText.clear();
        }
    }
}

// The explication of one kind of contour: areas summed by name in the order
// of first appearance; the dataset returns to the row it was on.
void explication(Dataset* contours, const char* keyField, bool hectares,
                 const Precision::PrecisionSettings& precision, QString& names, QString& areas) {
    names.clear();
    areas.clear();
    if (!contours || !contours->isActive())
        return;
    const QString key = QString::fromLatin1(keyField);
    // The key's value is saved, not the row's position, because the loop below runs to the end of
    // the dataset.
    const QVariant current = contours->isEmpty() ? QVariant() : contours->fieldByName(key).Value();
    QStringList order;
    QHash<QString, double> sums;
    for (contours->first(); !contours->eof(); contours->next()) {
        const QString name = text(contours, "Name");
        // The hash has no dependable order, so the list remembers when each name first came up.
        // Rows a 100, b 50, a 25 give a with 125, then b with 50.
        if (!sums.contains(name))
            order << name;
        sums[name] += contours->fieldByName(QStringLiteral("Area")).AsFloat();
    }
    if (!current.isNull())
        contours->locate(key, current);
    for (const QString& name : order) {
        // Rounding is applied to the finished sum, so the rounding errors of single rows do not
        // add up. Dividing by 10000 turns square metres into hectares: 12500 becomes 1.25.
        const QString area =
            hectares ? Precision::RoundByPrecisionText(sums[name] / 10000, Precision::BalanceHectares, 0,
                                                       precision)
                     : Precision::RoundByPrecisionText(sums[name], Precision::OtherArea, 0, precision);
        if (!names.isEmpty())
            names += QLatin1Char(';');
        names += name;
        if (!areas.isEmpty())
            areas += QLatin1Char(';');
        areas += area;
    }
}
} // namespace

int TDM1::CollectBoundaryStretches() {
    Stretches.clear();
    // A document printing the stretches keeps the query open across the build.
    const bool wasOpen = QbVector->isActive();
    // Closing first makes the query run again, so rows read earlier are not reused.
    QbVector->close();
    QbVector->open();
    // Each contour's chain ends with its own contour.
    QList<VectorRow> contour;
    QVariant contourKey;
    for (QbVector->first(); !QbVector->eof(); QbVector->next()) {
        const QVariant key = QbVector->fieldByName(QStringLiteral("ID_POLYGON")).Value();
        // A change of key ends a contour, so the rows of one contour must come together in the
        // query.
        if (!contour.isEmpty() && key != contourKey) {
            collectContour(contour, Stretches);
            contour.clear();
        }
        contourKey = key;
        contour.append({QbVector->fieldByName(QStringLiteral("Number")).AsFloat(),
                        text(QbVector, "Litera").trimmed(), text(QbVector, "OpisMej").trimmed(),
                        description(QbVector)});
    }
    // The last contour has no following row to set it off, so it is handled here.
    if (!contour.isEmpty())
        collectContour(contour, Stretches);
    if (wasOpen)
        QbVector->first();
    else
        QbVector->close();
    // Notes were trimmed, so the last one ends in a bare semicolon; removing it lets the full stop
    // follow the text directly.
    if (!Stretches.isEmpty() && Stretches.last().Note.endsWith(QLatin1Char(';')))
        Stretches.last().Note.chop(1);
    return int(Stretches.size());
}

void TDM1::BuildBoundaryDescriptions() {
    const int count = CollectBoundaryStretches();
    QString all;
    QString uses;
    for (const BoundaryStretch& s : std::as_const(Stretches)) {
        all += QLatin1Char(' ') + s.From + QStringLiteral(" до ") + s.UpTo + QLatin1Char(' ') + s.Note;
        // Each stretch's two land-use texts have no source yet.
        if (!uses.isEmpty())
            uses += QLatin1Char(';');
        // One two-space placeholder per stretch keeps the entries in step with the stretches:
        // three of them give three placeholders and two semicolons.
        uses += QStringLiteral("  ");
    }
    all.replace(QLatin1Char(','), QStringLiteral(", "));
    all = all.trimmed();
    // The count test keeps a document without stretches empty instead of printing a lone full
    // stop.
    if (count > 0 && !all.endsWith(QLatin1Char('.')))
        all += QLatin1Char('.');
    MergeBaseHost& host = mergeBaseHost();
    host.SetReportVariable(QStringLiteral("OpisMej"), all);
    host.SetReportVariable(QStringLiteral("OpisUse"), uses);
}

void TDM1::BuildLandExplication() {
    const Precision::PrecisionSettings precision = PrecisionFromSettings();
    // Hectares are used only for a current parcel with Area_Type 1; a closed or empty parcel table
    // falls back to the other unit.
    const bool hectares = QbObject->isActive() && !QbObject->isEmpty() &&
                          QbObject->fieldByName(QStringLiteral("Area_Type")).AsInteger() == 1;
    MergeBaseHost& host = mergeBaseHost();
    QString names, areas;
    explication(TbPlan, "ID_Land", hectares, precision, names, areas);
    host.SetReportVariable(QStringLiteral("SumAreaBuild"), 0);
    host.SetReportVariable(QStringLiteral("SumAreaRoad"), 0);
    host.SetReportVariable(QStringLiteral("ExplicationName"), names);
    host.SetReportVariable(QStringLiteral("ExplicationArea"), areas);
    // This call clears and reuses both strings, so the plan's texts must have been handed over
    // before it.
    explication(TbAgro, "ID_Ground", hectares, precision, names, areas);
    host.SetReportVariable(QStringLiteral("ExpAgroName"), names);
    host.SetReportVariable(QStringLiteral("ExpAgroArea"), areas);
}
