/*
 * Saves the text lines of an import pane as vertices of the current parcel, plan, soil record or
 * restriction, or of a newly made note. Save checks the right and the current records, ParseLines
 * reads the text, BaseOf finds the numbers to continue from, VertexRows builds the field values
 * and AppendVertices stores them. A note goes its own way, since its record has to be created
 * together with its points.
 */
#include "exchange/PointSave.h"
#include "exchange/StoreSupport.h"

#include "common/GreedGauges.h"
#include "common/VlmFunctionsPoints.h"
#include "data/AccessRights.h"
#include "data/Data1.h"
#include "platform/VlmError.h"
#include "platform/dataset/Dataset.h"
#include "platform/dataset/DatasetField.h"
#include "platform/sql/Transaction.h"

namespace PointSave {
namespace {
// The width of the vertex tables' Name.
constexpr int kNameWidth = 20;

double number(Dataset* ds, const char* field) {
    return ds->fieldByName(QString::fromLatin1(field)).AsFloat();
}

Dataset* pointsOf(TDM1& dm1, Target target) {
    switch (target) {
    case Target::Parcel:
        return dm1.TbPoint;
    case Target::Plan:
        return dm1.TbPlanPoint;
    case Target::Agro:
        return dm1.TbAgroPoint;
    case Target::Restriction:
        return dm1.TbLimPoint;
    case Target::Note:
        return dm1.TbNotePoint;
    }
    return nullptr;
}

// Save reads this field of the current vertex to tell AppendVertices what to insert after; the
// restriction's vertices have a key of another name.
QString keyOf(Target target) {
    return target == Target::Restriction ? QStringLiteral("ID_LimPoint") : QStringLiteral("ID_Point");
}

// Missing and closed datasets are skipped. A pending edit or insert is cancelled before the
// refresh, so the half-made record of a failed save is dropped.
void reread(std::initializer_list<Dataset*> sets) {
    for (Dataset* ds : sets) {
        if (!ds || !ds->isActive())
            continue;
        if (ds->state() == Dataset::State::Edit || ds->state() == Dataset::State::Insert)
            ds->cancel();
        ds->refresh();
    }
}
} // namespace

// The switch covers every target; the empty string is left for a value outside the enumeration.
QString Question(Target target) {
    switch (target) {
    case Target::Parcel:
        return QStringLiteral("Вы уверены, что хотите импортировать координаты в текущий участок ?");
    case Target::Plan:
        return QStringLiteral("Вы уверены, что хотите импортировать координаты в текущий план участка ?");
    case Target::Agro:
        return QStringLiteral(
            "Вы уверены, что хотите импортировать координаты в текущую почвенную характеристику участка ?");
    case Target::Restriction:
        return QStringLiteral("Вы уверены, что хотите импортировать координаты для текущего ограничения ?");
    case Target::Note:
        return QStringLiteral(
            "Вы уверены, что хотите импортировать координаты в косметический слой для текущего участка ?");
    }
    return QString();
}

// Blank lines are skipped, but Index keeps the position in the pane, counted from its top. A stop
// returns an empty list, the same as a pane without points, so the caller must ask the gauges
// which of the two it was.
QVector<Line> ParseLines(const PointPane& pane, bool withOffsets, GreedGauges* gauges) {
    const int start = pane.StartLine();
    // The offset fields are checked before any line, whichever option is on,
    // so that a bad one stops the save whatever the lines hold.
    pane.OffsetX();
    pane.OffsetY();
    QVector<Line> out;
    for (qsizetype i = start; i < pane.Lines.size(); ++i) {
        // Asked at the first line and then once in 1024, which keeps the check cheap on long
        // panes.
        if (gauges && (i - start) % 1024 == 0 && gauges->Stopped())
            return {};
        const QString text = pane.Lines.at(i).trimmed();
        if (text.isEmpty())
            continue;
        VlmTypes::TMapPoint p;
        try {
            VlmFunctions::ParsePointLine(text, p);
        } catch (const VlmError& e) {
            // The number counts from 1 at the top of the pane, also when reading starts further
            // down.
            throw VlmError(QStringLiteral("Строка %1: %2").arg(i + 1).arg(e.message()));
        }
        Line l;
        l.Index = int(i);
        l.X = p.X;
        l.Y = p.Y;
        l.H = p.H;
        l.Name = p.Name;
        if (withOffsets)
            pane.ApplyOffsets(l.X, l.Y);
        out << l;
        if (gauges)
            gauges->SetProgress(int(i));
    }
    return out;
}

// Both values stay at their defaults when the dataset is missing, closed or empty. For orders
// other than AfterLast they come from the current record.
Base BaseOf(Dataset* points, PointPane::SaveOrder order) {
    Base b;
    if (!points || !points->isActive() || points->isEmpty())
        return b;
    points->checkBrowseMode();
    if (order != PointPane::SaveOrder::AfterLast) {
        b.Sort = number(points, "SortNumber");
        b.Number = number(points, "Number");
        return b;
    }
    points->last();
    b.Sort = number(points, "SortNumber");
    b.Number = number(points, "Number");
    // The last vertex may close its ring and repeat the first number, so the one before it is
    // looked at too: numbers 1,2,3,1 give 3, not 1. The cursor then returns to the last record.
    points->prior();
    b.Number = qMax(b.Number, number(points, "Number"));
    points->last();
    return b;
}

// From Sort 7 and Number 3, AfterLast gives the line with Index 0 the values 8 and 4, and Index 2
// gets 10 and 6. Between leaves every row at Sort 7 and numbers them 30, 31 and so on. Other
// orders write neither field. As Index counts skipped lines, these leave gaps in the numbers.
QList<QVariantHash> VertexRows(const QVector<Line>& lines, PointPane::SaveOrder order, const Base& base,
                               bool withName) {
    QList<QVariantHash> rows;
    rows.reserve(lines.size());
    for (const Line& l : lines) {
        QVariantHash row{{QStringLiteral("X"), double(l.X)},
                         {QStringLiteral("Y"), double(l.Y)},
                         {QStringLiteral("Z"), double(l.H)}};
        if (order == PointPane::SaveOrder::AfterLast) {
            row.insert(QStringLiteral("SortNumber"), base.Sort + l.Index + 1);
            row.insert(QStringLiteral("Number"), base.Number + l.Index + 1);
        } else if (order == PointPane::SaveOrder::Between) {
            row.insert(QStringLiteral("SortNumber"), base.Sort);
            row.insert(QStringLiteral("Number"), base.Number * 10 + l.Index);
        }
        if (withName)
            row.insert(QStringLiteral("Name"), l.Name.left(kNameWidth));
        rows << row;
    }
    return rows;
}

// The right and the current records are checked before the gauges appear, so a refusal shows no
// progress window.
Result Save(TDM1& dm1, DbConnection& connection, const PointPane& pane, Target target, GreedGauges& gauges) {
    if (!dm1.HasRight(AccessRights::EditGeometry))
        throw VlmError(QStringLiteral("Нет прав на изменение координат и контуров"));
    Dataset* parcels = dm1.QbObject;
    if (!parcels || !parcels->isActive() || parcels->isEmpty())
        throw VlmError(QStringLiteral("Нет текущего участка"));
    if (target == Target::Restriction &&
        (!dm1.TbLimination || !dm1.TbLimination->isActive() || dm1.TbLimination->isEmpty()))
        throw VlmError(QStringLiteral("У участка нет текущего ограничения"));
    Result result;
    gauges.Show();
    // The progress is set to line indexes, so the maximum is the last index, and 0 for an empty
    // pane.
    gauges.SetMax(int(qMax<qsizetype>(pane.Lines.size() - 1, 0)));
    // Closes the gauges on every return and on an exception.
    struct Closer {
        GreedGauges& g;
        ~Closer() { g.Close(); }
    } closer{gauges};

    // The pane's offsets are added for every target but the note, whose points keep the
    // coordinates as typed.
    const QVector<Line> lines = ParseLines(pane, target != Target::Note, &gauges);
    // Must come before the test for no lines, as a stopped reading gives an empty list as well.
    if (gauges.StopRequested()) {
        result.Stopped = true;
        return result;
    }
    if (lines.isEmpty())
        return result;

    Dataset* points = pointsOf(dm1, target);
    if (target != Target::Note) {
        const PointPane::SaveOrder order = pane.Order;
        const Base base = BaseOf(points, order);
        const bool named = target == Target::Parcel && pane.Comments == PointPane::Comment::PointName;
        TDM1::VertexPlace place;
        // Only AfterCurrent names a vertex to follow; in an empty table there is none and the
        // place stays at its default.
        if (order == PointPane::SaveOrder::AfterCurrent && points->isActive() && !points->isEmpty())
            place.After = points->fieldByName(keyOf(target)).Value();
        try {
            dm1.AppendVertices(points, VertexRows(lines, order, base, named), place);
        } catch (...) {
            // The dataset is brought back in step with the database before the same exception goes
            // on to the caller.
            StoreSupport::RereadAfterFailure([points] { reread({points}); });
            throw;
        }
        result.Points = int(lines.size());
        return result;
    }

    Dataset* notes = dm1.TbNote;
    try {
        // Declared inside the try block, so the transaction has already ended when the handler
        // rereads the datasets. The note and its points are committed together.
        Transaction tx(connection);
        if (!notes->isActive())
            notes->open();
        notes->append();
        notes->fieldByName(QStringLiteral("Note"))
            .setAsString(QStringLiteral("Создан из окна импорта координат"));
        notes->fieldByName(QStringLiteral("ID_Layer")).setValue(2);
        notes->fieldByName(QStringLiteral("ID_Type")).setValue(2);
        notes->fieldByName(QStringLiteral("ShowNames")).setValue(true);
        notes->fieldByName(QStringLiteral("FontSize")).setValue(10);
        notes->fieldByName(QStringLiteral("TextColor")).setValue(16711680);
        // Posted before the points are stored, because they need the note's ID_Note.
        notes->post();
        QList<QVariantHash> rows;
        rows.reserve(lines.size());
        // These rows carry no SortNumber or Number, and the name is cut to the width of its
        // column.
        for (const Line& l : lines)
            rows << QVariantHash{{QStringLiteral("Name"), l.Name.left(kNameWidth)},
                                 {QStringLiteral("X"), double(l.X)},
                                 {QStringLiteral("Y"), double(l.Y)},
                                 {QStringLiteral("Z"), double(l.H)}};
        dm1.AppendVertices(points, rows, {notes->fieldByName(QStringLiteral("ID_Note")).Value(), QVariant()});
        tx.commit();
    } catch (...) {
        StoreSupport::RereadAfterFailure([notes, points] { reread({notes, points}); });
        throw;
    }
    result.Points = int(lines.size());
    return result;
}

} // namespace PointSave
