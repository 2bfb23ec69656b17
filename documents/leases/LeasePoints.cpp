#include "documents/leases/LeasePoints.h"

#include "common/VlmFunctionsText.h"
#include "data/Data1.h"
#include "geometry/GeometryDb.h"
#include "geometry/PointGrid.h"
#include "platform/VlmError.h"
#include "platform/dataset/Dataset.h"
#include "platform/dataset/DatasetField.h"
#include "platform/dialogs/Prompt.h"
#include "platform/sql/DbConnection.h"
#include "platform/sql/SqlRun.h"
#include "platform/sql/Transaction.h"

#include <QKeyEvent>
#include <QKeySequence>
#include <optional>

namespace LeasePoints {

namespace {
const QString kKey = QStringLiteral("ID_LeasePoint");

double number(const Dataset& ds, const char* field) {
    const QVariant v = ds.fieldByName(QString::fromLatin1(field)).Value();
    return v.isNull() ? 0 : v.toDouble();
}
void set(Dataset& ds, const char* field, const QVariant& v) {
    ds.fieldByName(QString::fromLatin1(field)).setValue(v);
}
} // namespace

QString CopyText(Dataset& points, const std::vector<int>& keys) {
    if (keys.empty() || !points.isActive())
        return QString();
    points.checkBrowseMode();
    std::vector<Geometry::GridPoint> rows;
    rows.reserve(keys.size());
    for (int key : keys) {
        if (!points.locate(kKey, key))
            continue;
        rows.push_back({number(points, "Number"), points.fieldByName(QStringLiteral("Name")).AsString(),
                        number(points, "X"), number(points, "Y"), number(points, "Z")});
    }
    return Geometry::PointLinesText(rows, Geometry::Db::RecalcSettingsFromSettings().Precision);
}

void Cut(Dataset& points, const std::vector<int>& keys,
         const std::function<void(const QString&)>& toClipboard) {
    const QString text = CopyText(points, keys);
    if (toClipboard)
        toClipboard(text);
    if (keys.empty())
        return;
    {
        DbConnection& c = DbConnection::current();
        Transaction tx(c);
        for (int key : keys) {
            SqlRun::exec(c, QStringLiteral("Delete From LeaseVector Where ID_LeasePoint = ?"), {key});
            SqlRun::exec(c, QStringLiteral("Delete From LeasePoint Where ID_LeasePoint = ?"), {key});
        }
        tx.commit();
    }
    points.refresh();
}

namespace {
// The position of the point after the current one in its contour.
std::optional<double> nextPosition(Dataset& points) {
    if (points.isEmpty())
        return std::nullopt;
    const QVariantList r = SqlRun::firstRow(
        DbConnection::current(),
        QStringLiteral("Select Min(SortNumber) From LeasePoint Where ID_LeasePoly = ? And SortNumber > ?"),
        {points.fieldByName(QStringLiteral("ID_LeasePoly")).Value(), number(points, "SortNumber")});
    if (r.isEmpty() || r.value(0).isNull())
        return std::nullopt;
    return r.value(0).toDouble();
}
} // namespace

int Paste(Dataset& points, const QString& text) {
    if (text.isEmpty())
        return 0;
    const std::vector<Object> objects = Read(text);
    if (objects.empty())
        return 0;
    const MsgButton answer = Prompt::message(MsgType::Confirmation, PasteQuestion(), MbYes | MbNo | MbCancel);
    if (answer != MbYes && answer != MbNo)
        return 0;
    const bool atEnd = answer == MbYes;
    if (!points.isActive())
        points.open();
    points.checkBrowseMode();

    // After the current point the pasted points take positions below the
    // next point's, however many they are.
    std::vector<double> positions;
    if (!atEnd) {
        size_t count = 0;
        for (const Object& o : objects)
            count += o.size();
        const double base = points.isEmpty() ? 0 : number(points, "SortNumber");
        positions = Geometry::PasteSortNumbers(base, nextPosition(points), count);
    }
    size_t next = 0;
    int posted = 0;
    // Each posted point stays where it was appended; the list is read once,
    // when the paste ends. The point before the next one and the object's
    // last point are the ones just posted, as they would be after a read.
    TDM1::RereadAtEnd reread(TDM1::instance(), points);
    // One transaction for the paste, each point in a savepoint of its own: a
    // refused point is undone alone, and the points posted before it are
    // kept when the paste stops.
    Transaction paste(DbConnection::current());
    try {
        for (const Object& object : objects) {
            if (atEnd && !points.isEmpty())
                points.last();
            std::optional<qint64> firstPosition;
            for (const Point& p : object) {
                points.append();
                if (!atEnd)
                    set(points, "SortNumber", positions[next++]);
                set(points, "Number", p.Number);
                set(points, "X", p.X);
                set(points, "Y", p.Y);
                set(points, "Z", p.Z);
                set(points, "Name", p.Name);
                points.post();
                ++posted;
                if (!firstPosition)
                    firstPosition = VlmFunctions::RoundHalfEven(number(points, "SortNumber"));
            }
            if (firstPosition) {
                points.edit();
                set(points, "Number", double(*firstPosition));
                points.post();
            }
        }
    } catch (...) {
        if (points.state() == Dataset::State::Insert || points.state() == Dataset::State::Edit)
            points.cancel();
        paste.commit();
        throw;
    }
    paste.commit();
    reread.Finish();
    return posted;
}

KeyCommand KeyCommandOf(const QKeyEvent& key) {
    if (key.matches(QKeySequence::Copy))
        return KeyCommand::Copy;
    if (key.matches(QKeySequence::Cut))
        return KeyCommand::Cut;
    if (key.matches(QKeySequence::Paste))
        return KeyCommand::Paste;
    // The key's own letter first, then the letter typed in the active layout.
    for (int code : {key.key(), key.text().isEmpty() ? 0 : int(key.text().at(0).toUpper().unicode())}) {
        switch (Geometry::ClipboardKeyOf(code, key.modifiers() & Qt::ControlModifier)) {
        case Geometry::GridClipboardKey::Copy:
            return KeyCommand::Copy;
        case Geometry::GridClipboardKey::Cut:
            return KeyCommand::Cut;
        case Geometry::GridClipboardKey::Paste:
            return KeyCommand::Paste;
        default:
            break;
        }
    }
    return KeyCommand::None;
}

} // namespace LeasePoints
