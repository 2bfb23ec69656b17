// The register's geometry commands on the current rows: cut-outs, cadastral
// numbers, the point grids' keys and menus, and the contour commands.
#include "register/geometry/RegisterMainCommands.h"

#include "data/Data1.h"
#include "geometry/CadastralBlocks.h"
#include "geometry/CutOuts.h"
#include "geometry/GeometryDb.h"
#include "geometry/GeometryDbSql.h"
#include "geometry/Valuation.h"
#include "platform/VlmError.h"
#include "platform/dataset/Dataset.h"
#include "platform/dialogs/Prompt.h"
#include "platform/sql/DbConnection.h"
#include "platform/sql/SqlRun.h"
#include "platform/sql/Transaction.h"
#include "register/CommandMap.h"
#include "register/MainRoutines.h"
#include "register/geometry/RegisterMainCommandsInternal.h"

#include <QSqlQuery>
#include <QSqlRecord>

namespace MainGeometry {
namespace Internal {
// Zero also stands for a null or closed dataset and for a missing field, so callers need a single
// test, key <= 0, before they touch the database.
int currentKey(Dataset* ds, const char* field) {
    if (!ds || !ds->isActive() || ds->isEmpty() || ds->state() == Dataset::State::Insert)
        return 0;
    const DatasetField* f = ds->findField(QString::fromLatin1(field));
    return f ? f->AsInteger() : 0;
}

// Commands call this before their database work, because that work goes to the tables by key and
// not through the grids' edit buffers. Null and closed datasets are skipped, so a command may list
// datasets that are not open.
void post(std::initializer_list<Dataset*> datasets) {
    for (Dataset* ds : datasets)
        if (ds && ds->isActive())
            ds->checkBrowseMode();
}

// A key of 0 leaves the cursor where refresh puts it; callers pass 0 when the row they stood on is
// gone or no particular row matters.
void reread(Dataset* ds, const char* keyField, int key) {
    if (!ds || !ds->isActive())
        return;
    ds->refresh();
    if (key > 0)
        ds->locate(QString::fromLatin1(keyField), key);
}

// The throw ends the whole command, so callers place this check ahead of their first write. Some
// commands ask their question first and check the right only after the answer.
void requireEditPoints() {
    if (!TDM1::instance().CanEditPoints)
        throw VlmError(QStringLiteral("Нет прав на изменение координат и контуров"));
}

// Lets one command body serve all five point grids. The dataset pointers belong to the data module
// and are only borrowed here. The key names differ by table, for example ID_Point for plans but
// ID_ServPoint for servitudes, so callers should take them from the Grid and not spell them out.
Grid gridOf(PointTable table) {
    TDM1& d = TDM1::instance();
    switch (table) {
    case PointTable::Parcel:
        return {d.TbPoint, "ID_Point", d.TbPolygon, "ID_Polygon"};
    case PointTable::Plan:
        return {d.TbPlanPoint, "ID_Point", d.TbPlan, "ID_Land"};
    case PointTable::Soil:
        return {d.TbAgroPoint, "ID_Point", d.TbAgro, "ID_Ground"};
    case PointTable::Servitude:
        return {d.TbServPoint, "ID_ServPoint", d.TbServitut, "ID_Servitut"};
    case PointTable::Restriction:
        return {d.TbLimPoint, "ID_LimPoint", d.TbLimination, "ID_Limination"};
    }
    // Reached only for a value outside the cases above; it falls back to the parcel grid.
    return {d.TbPoint, "ID_Point", d.TbPolygon, "ID_Polygon"};
}

Geometry::Db::RecalcSettings settings() {
    return Geometry::Db::RecalcSettingsFromSettings();
}

// Reads the whole result before returning, so a caller can run other statements in its loop
// without stepping this query in between. The order of the keys is the one the statement asks for.
QVariantList keysOf(DbConnection& connection, const QString& sql, const QVariant& value) {
    QSqlQuery q = SqlRun::exec(connection, sql, {value}, SqlText::Braced);
    QVariantList keys;
    while (q.next())
        keys << q.value(0);
    return keys;
}
} // namespace Internal

using namespace Internal;

namespace {
// The parcel's datasets after its contours were rewritten.
void rereadParcel(MainRoutines& main) {
    TDM1& d = TDM1::instance();
    // The key is taken before the refresh, which may move the cursor. Only the parcel's row is
    // restored; the contour, point, vector and shape datasets are refreshed without a row to
    // return to.
    const int parcel = currentKey(d.QbObject, "ID_Object");
    reread(d.QbObject, "ID_Object", parcel);
    for (Dataset* ds : {d.TbPolygon, d.TbPoint, d.TbVector, d.TbObjShp})
        if (ds && ds->isActive())
            ds->refresh();
    main.RefreshParcelPanels();
}
} // namespace

// Saves pending edits, asks, checks the right, then leaves the rewriting of the contours to
// ConvertAndJoinCutOuts. The question warns that boundary descriptions and label offsets are
// cleared, so it has to come before the write.
void ConvertInnerCutouts(MainRoutines& main) {
    TDM1& d = TDM1::instance();
    post({d.TbPoint, d.TbPolygon, d.QbObject});
    const int parcel = currentKey(d.QbObject, "ID_Object");
    if (parcel <= 0)
        return;
    if (!Prompt::confirm(
            QStringLiteral("Вы уверены, что хотите выполнить преобразование вырезок внутри участка ? "
                           "\nВнимание - описание границ и смещение обозначений будет очищено !")))
        return;
    requireEditPoints();
    Geometry::Db::ConvertAndJoinCutOuts(DbConnection::current(), parcel,
                                        Geometry::Db::CutOutToleranceFromSettings(), settings().Precision);
    d.TbPolygon->first();
    rereadParcel(main);
    Prompt::information(QStringLiteral("Операция преобразования вырезок внутри участка успешно выполнена"));
}

// ---- Cadastral numbers -----------------------------------------------------

namespace {
// Tells which text counts as the parcel's own number and which wording the "already last" message
// takes; the numbering steps are the same for both.
enum class NumberingCaller { Block, Prefix };

// The next number under the prefix, read and written in one transaction
// under the prefix's lock; the parcel is posted once, with its final number.
void assignNextNumber(MainRoutines& main, const QString& prefix, NumberingCaller caller) {
    TDM1& d = TDM1::instance();
    Dataset& parcels = *d.QbObject;
    const int parcel = currentKey(&parcels, "ID_Object");
    const QString address = parcels.fieldByName(QStringLiteral("Address")).AsString();
    // The current parcel counts as holding the prefix (block detection) or
    // its own number (assignment under the typed prefix).
    const QString own = caller == NumberingCaller::Block
                            ? prefix
                            : parcels.fieldByName(QStringLiteral("IKN")).AsString().trimmed();
    DbConnection& c = DbConnection::current();
    QString message;
    {
        // The scope ends the transaction before the panels are refreshed and the closing message
        // is shown, so the prefix is not held while the user reads it.
        Transaction transaction(c);
        // The lock must come before the numbers are read. Otherwise two sessions could read the
        // same last number and both assign its successor.
        Geometry::Db::LockCadastralPrefix(c, prefix);
        // The current parcel's key goes along because the result is used as the numbers of the
        // other parcels; its own number is compared separately below.
        const Geometry::Db::NumbersUnder others = Geometry::Db::NumbersUnderPrefix(c, prefix, parcel);
        // The comparison is by text, and a bare prefix sorts before any longer number that starts
        // with it. With own 3520000000:01:002 and last 3520000000:01:002:0007 the result is false
        // and the next number is sought; with no other numbers it is true.
        const bool ownIsLast = own.startsWith(prefix) && (others.Count == 0 || own > others.LastIkn);
        QString number;
        // A block takes 17 characters, so 19 means the block, a colon and at least one digit of a
        // parcel number. A shorter last number has nothing to count up from and falls through to
        // the message that asks for a check.
        if (!ownIsLast && others.Count > 0 && others.LastIkn.trimmed().size() >= 19) {
            const std::optional<QString> next = Geometry::NextCadastralNumber(others.LastIkn);
            // Without a free number the command ends here: the parcel is not edited, commit is not
            // reached and the panels are not refreshed.
            if (!next) {
                Prompt::information(QStringLiteral("В кадастровом блоке ") +
                                    others.LastIkn.trimmed().left(17) +
                                    QStringLiteral(" нет свободных номеров участков (последний номер ") +
                                    others.LastIkn.trimmed() + QStringLiteral(") !"));
                return;
            }
            number = *next;
        } else if (ownIsLast && own == prefix && prefix.size() == 17) {
            number = prefix + QStringLiteral(":0001"); // the first parcel of the block
        } else if (ownIsLast) {
            // No other number lies above this one, and the prefix is not a bare block to which
            // :0001 could be added. For example, the 13 characters 3520000000:01 with no other
            // numbers under them end here, and nothing is written.
            message = caller == NumberingCaller::Block
                          ? QStringLiteral("Земельный участок ") + address +
                                QStringLiteral(" содержит уже имеет последний кадастровый номер ") + own +
                                QStringLiteral(" в базе !")
                          : QStringLiteral("Земельный участок ") + address +
                                QStringLiteral(" уже имеет последний кадастровый номер ") + own +
                                QStringLiteral(" в базе !");
        } else if (others.Count > 0) {
            // Other numbers exist, but the last one is too short to continue, so the count and
            // that number are shown for the user to check.
            message = QStringLiteral("Найдено %1 кадастровых номеров\nПроверьте на корректность последний "
                                     "кадастровый номер ")
                          .arg(others.Count) +
                      others.LastIkn;
        } else {
            message = QStringLiteral("Земельных участков с частью кадастрового номера ") + own +
                      QStringLiteral(" не найдено !");
        }
        // Only the branches that found a number fill it; the others have set a message and leave
        // the parcel as it was. The post comes before the commit, so the number is written while
        // the prefix is still locked.
        if (!number.isEmpty()) {
            parcels.edit();
            parcels.fieldByName(QStringLiteral("IKN")).setValue(number);
            parcels.post();
            transaction.commit();
            message = QStringLiteral("Земельному участку ") + address +
                      QStringLiteral(" присвоен кадастровый номер ") + number + QStringLiteral(" !");
        }
    }
    main.RefreshParcelPanels();
    Prompt::information(message);
}

// True means the caller must stop. Up to 17 characters is at most a block without a parcel part,
// so nothing is asked. For a longer number only an explicit No lets the numbering go on; any other
// answer keeps the existing number.
bool keepExistingNumber(const QString& ikn, const char* parcelWord) {
    if (ikn.trimmed().size() <= 17)
        return false;
    return Prompt::message(MsgType::Confirmation,
                           QString::fromUtf8(parcelWord) + QStringLiteral(" уже имеет кадастровый номер ") +
                               ikn +
                               QStringLiteral(" !\nОтменить операцию формирования кадастрового номера ?"),
                           MbYes | MbNo) != MbNo;
}
} // namespace

// Finds the cadastral block the parcel lies in and numbers the parcel under it. It goes on only
// when exactly one block is found; none or several are reported and the number stays unchanged.
void mCreateIKNClick(MainRoutines& main) {
    TDM1& d = TDM1::instance();
    post({d.TbPoint, d.QbObject});
    const int parcel = currentKey(d.QbObject, "ID_Object");
    if (parcel <= 0)
        return;
    if (keepExistingNumber(d.QbObject->fieldByName(QStringLiteral("IKN")).AsString(), "Земельный учатсок"))
        return;
    DbConnection& c = DbConnection::current();
    // The shape is rebuilt before the block search and its dataset refreshed at once, so the new
    // shape stays even when no single block is found.
    Geometry::Db::BuildObjectShape(c, parcel, settings());
    if (d.TbObjShp && d.TbObjShp->isActive())
        d.TbObjShp->refresh();
    // The coordinates of the current point row go into the block search along with the parcel;
    // they stay 0, 0 when the point grid is closed or empty.
    double px = 0, py = 0;
    if (d.TbPoint->isActive() && !d.TbPoint->isEmpty()) {
        px = d.TbPoint->fieldByName(QStringLiteral("X")).AsFloat();
        py = d.TbPoint->fieldByName(QStringLiteral("Y")).AsFloat();
    }
    const QString address = d.QbObject->fieldByName(QStringLiteral("Address")).AsString();
    const QStringList blocks = Geometry::Db::BlocksContaining(c, parcel, px, py, settings().Precision);
    if (blocks.isEmpty()) {
        Prompt::information(QStringLiteral("Кадастровый блок для земельного участка ") + address +
                            QStringLiteral(" не обнаружен !"));
        return;
    }
    if (blocks.size() > 1) {
        Prompt::information(QStringLiteral("Для земельного участка ") + address +
                            QStringLiteral(" обнаружено ") + QString::number(blocks.size()) +
                            QStringLiteral(" кадастровых блока (") + blocks.join(QStringLiteral(", ")) +
                            QStringLiteral(") !"));
        return;
    }
    // Cut to the 17 characters of a block, since assignNextNumber adds :0001 only to a prefix of
    // exactly that length.
    assignNextNumber(main, blocks.front().left(17), NumberingCaller::Block);
}

// Takes the text already typed into the parcel's IKN field as the prefix, with no geometry
// involved. Typing 3520000000:01:002 gives that block's next number, or 3520000000:01:002:0001
// when no other parcel has a number there.
void AssignCadastralNumbers(MainRoutines& main) {
    TDM1& d = TDM1::instance();
    post({d.QbObject});
    if (currentKey(d.QbObject, "ID_Object") <= 0)
        return;
    const QString ikn = d.QbObject->fieldByName(QStringLiteral("IKN")).AsString();
    if (keepExistingNumber(ikn, "Земельный участок"))
        return;
    // If the user chose to go on despite a longer number, that whole number becomes the prefix.
    assignNextNumber(main, ikn.trimmed(), NumberingCaller::Prefix);
}

// ---- Point grids -------------------------------------------------------------

QString CopyRows(PointTable table, const std::vector<int>& keys) {
    const Grid g = gridOf(table);
    post({g.points});
    return Geometry::Db::CopyPoints(DbConnection::current(), table, keys, settings().Precision);
}

QString CutRows(PointTable table, const std::vector<int>& keys) {
    requireEditPoints();
    const Grid g = gridOf(table);
    post({g.points});
    const QString text = Geometry::Db::CutPoints(DbConnection::current(), table, keys, settings().Precision);
    // No key is passed, because the rows just cut may include the current one.
    reread(g.points, g.pointKey, 0);
    return text;
}

// The text is parsed before the question, so a clipboard without points asks nothing. Finding or
// making the contour and adding the points share one transaction, so a new contour is not
// committed without its points.
void PasteRows(PointTable table, const QString& text) {
    requireEditPoints();
    const Grid g = gridOf(table);
    post({g.points, g.contours});
    const std::vector<Geometry::PastedGroup> groups = Geometry::ParsePointLines(text);
    if (groups.empty())
        return;
    const MsgButton answer = Prompt::message(
        MsgType::Confirmation,
        QStringLiteral("Добавить кординаты в конец списка (Да), или после текущей координаты (Нет) ?"),
        MbYes | MbNo | MbCancel);
    // Yes adds at the end of the list and No after the current point; Cancel or any other answer
    // leaves everything as it was.
    if (answer != MbYes && answer != MbNo)
        return;
    DbConnection& c = DbConnection::current();
    Transaction transaction(c);
    int owner = currentKey(g.contours, g.contourKey);
    // A key of 0 means there is no contour row yet. Only parcel, plan and soil grids may create
    // one; servitude and restriction points need an existing row.
    if (owner <= 0) {
        // The first points of a parcel make their contour, as a typed first point does.
        if (!g.contours->isActive() ||
            (table != PointTable::Parcel && table != PointTable::Plan && table != PointTable::Soil))
            return;
        // Posted at once, because currentKey returns 0 for a row still being inserted and the
        // points need the owner's key.
        g.contours->append();
        g.contours->post();
        owner = currentKey(g.contours, g.contourKey);
    }
    // When the point grid has no current row the key passed is 0. The returned key is the row the
    // grid goes to after the commit.
    const int last =
        Geometry::Db::PastePoints(c, table, owner, currentKey(g.points, g.pointKey), groups, answer == MbYes);
    transaction.commit();
    reread(g.points, g.pointKey, last);
}

namespace {
// Marks or clears every point of the current contour, plan or soil group
// after the question; servitude and restriction points carry no marks.
void setAllMarks(PointTable table, bool mark) {
    // The comparison and the question arrays below rely on Parcel, Plan and Soil being 0, 1 and 2
    // in PointTable. Reordering that enum would pick the wrong question or let an unmarked grid
    // through.
    if (int(table) > int(PointTable::Soil))
        return;
    requireEditPoints();
    static const char* const markQuestions[] = {
        "Вы уверены, что хотите пометить все координаты участка от начала списка ?",
        "Вы уверены, что хотите пометить все координаты плана ?",
        "Вы уверены, что хотите пометить все координаты агрогруппы ?"};
    static const char* const clearQuestions[] = {
        "Вы уверены, что хотите убрать пометки со всех координат участка от начала списка ?",
        "Вы уверены, что хотите убрать пометки со всех координат плана ?",
        "Вы уверены, что хотите убрать пометки со всех координат агрогруппы ?"};
    const Grid g = gridOf(table);
    const int owner = currentKey(g.contours, g.contourKey);
    if (owner <= 0)
        return;
    if (!Prompt::confirm(QString::fromUtf8((mark ? markQuestions : clearQuestions)[int(table)])))
        return;
    post({g.points});
    Geometry::Db::MarkAllPoints(DbConnection::current(), table, owner, mark);
    // The inner call reads the current key before reread refreshes the dataset, so the user stays
    // on the same point.
    reread(g.points, g.pointKey, currentKey(g.points, g.pointKey));
}
} // namespace

void MarkAll(PointTable table) {
    setAllMarks(table, true);
}

void UnmarkAll(PointTable table) {
    setAllMarks(table, false);
}

void ToggleMark(PointTable table) {
    // Servitude and restriction points carry no marks: their items do nothing.
    if (int(table) > int(PointTable::Soil))
        return;
    requireEditPoints();
    const Grid g = gridOf(table);
    post({g.points});
    // Read after post, since a row still being inserted would give 0 and the command would do
    // nothing.
    const int key = currentKey(g.points, g.pointKey);
    if (key <= 0)
        return;
    Geometry::Db::ToggleMark(DbConnection::current(), table, key);
    // The cursor must be back on the toggled point before next() runs, or the step would start
    // from wherever the refresh left it.
    reread(g.points, g.pointKey, key);
    // The next press toggles the next point.
    g.points->next();
}

// Needs both a contour and a current point. The grid ends on the row whose key CloseWithPoint
// returns, not on the row it started from.
void CloseWithCurrent(PointTable table) {
    requireEditPoints();
    const Grid g = gridOf(table);
    post({g.points});
    const int owner = currentKey(g.contours, g.contourKey);
    const int current = currentKey(g.points, g.pointKey);
    if (owner <= 0 || current <= 0)
        return;
    const int key = Geometry::Db::CloseWithPoint(DbConnection::current(), table, owner, current);
    reread(g.points, g.pointKey, key);
}

void FillEmptyPoint(PointTable table) {
    if (table != PointTable::Plan && table != PointTable::Soil)
        return;
    requireEditPoints();
    const Grid g = gridOf(table);
    post({g.points});
    const int owner = currentKey(g.contours, g.contourKey);
    const int current = currentKey(g.points, g.pointKey);
    if (owner <= 0 || current <= 0)
        return;
    // The grid is read again only when the call reports true; otherwise the user's row and scroll
    // position are left alone.
    if (Geometry::Db::FillEmptyPoint(DbConnection::current(), table, owner, current))
        reread(g.points, g.pointKey, current);
}

// ---- Contour commands ----------------------------------------------------------

void ToolButton11Click(MainRoutines& main) {
    TDM1& d = TDM1::instance();
    post({d.TbPoint, d.TbPolygon});
    // Several contours are enough whatever the current one holds, since recordCount of the points
    // covers only the rows the grid has loaded. A single contour with 3 points does nothing; with
    // 4 it is recalculated.
    if (d.TbPolygon->recordCount() > 1 || d.TbPoint->recordCount() >= 4)
        main.RecalcContours();
}

// Each routine in MainRoutines takes no key and works on the current rows, so the grid must stand
// on the wanted contour. With 3 points or fewer nothing runs.
void RecalcWithPoints(MainRoutines& main, PointTable table) {
    const Grid g = gridOf(table);
    post({g.points});
    if (g.points->recordCount() <= 3)
        return;
    switch (table) {
    case PointTable::Plan:
        main.RecalcPlanContour();
        break;
    case PointTable::Soil:
        main.RecalcAgroGroup();
        break;
    case PointTable::Servitude:
        main.RecalcServitut();
        break;
    case PointTable::Restriction:
        main.RecalcLimitation();
        break;
    // Parcel contours do nothing here; ToolButton11Click recalculates them under its own
    // condition.
    case PointTable::Parcel:
        break;
    }
}

void tbCalcLeaseClick(MainRoutines& main) {
    TDM1& d = TDM1::instance();
    if (!d.QiLease->isActive() || d.QiLease->isEmpty())
        return;
    // RecalcLeasePoly takes no key, so the lease picked in the list must first be made current; if
    // it cannot be located, nothing is recalculated.
    if (!CommandMap::LocateLease(currentKey(d.QiLease, "ID_Lease")))
        return;
    main.RecalcLeasePoly();
    // Closing and opening runs the list's query again, so it shows the recalculated values. The
    // list's row is not restored.
    d.QiLease->close();
    d.QiLease->open();
}

// Renumbers the points of each plan contour of the current parcel in one transaction: a failure in
// one contour leaves commit unreached for them all.
void RenumberAllPlanObjects(MainRoutines& main) {
    TDM1& d = TDM1::instance();
    post({d.TbPlanPoint, d.TbPlan});
    const int kept = currentKey(d.TbPlan, "ID_Land");
    DbConnection& c = DbConnection::current();
    {
        Transaction transaction(c);
        // The keys are collected in full before the first renumbering, and the contours are taken
        // in ascending key order.
        for (const QVariant& land :
             keysOf(c,
                    QStringLiteral("SELECT {ID_Land} FROM {Land} WHERE {ID_Object} = ? "
                                   "ORDER BY {ID_Land}"),
                    currentKey(d.QbObject, "ID_Object")))
            Geometry::Db::RenumberPoints(c, Geometry::Db::RenumberPlanContour, land.toInt());
        transaction.commit();
    }
    // The plan row is restored before the points are read again; no point row is restored, since
    // only the contour's key was kept.
    reread(d.TbPlan, "ID_Land", kept);
    reread(d.TbPlanPoint, "ID_Point", 0);
    main.RefreshParcelPanels();
}

void nAgroCutClick(MainRoutines& main) {
    TDM1& d = TDM1::instance();
    post({d.TbAgroPoint, d.TbAgro});
    const int group = currentKey(d.TbAgro, "ID_Ground");
    if (group <= 0)
        return;
    if (!Prompt::confirm(QStringLiteral(
            "Вы уверены, что хотите рассоеденить совмещённые участки для текущей агрогруппы ?")))
        return;
    requireEditPoints();
    const std::vector<int> made = Geometry::Db::SplitSoilGroup(DbConnection::current(), group);
    // Goes to the last group the split made, or stays on the original group when it made none.
    reread(d.TbAgro, "ID_Ground", made.empty() ? group : made.back());
    main.RefreshParcelPanels();
}

void nAgroAllDelClick(MainRoutines& main) {
    TDM1& d = TDM1::instance();
    post({d.TbAgroPoint, d.TbAgro});
    const int parcel = currentKey(d.QbObject, "ID_Object");
    if (parcel <= 0)
        return;
    // The question comes before the right is checked, but the deletion runs only after both.
    // Without a current parcel neither is reached.
    if (!Prompt::yesNo(
            QStringLiteral("Вы уверены, что хотите удалить все агрогруппы для текущего участка ?")))
        return;
    requireEditPoints();
    Geometry::Db::DeleteAllSoilGroups(DbConnection::current(), parcel);
    reread(d.TbAgro, "ID_Ground", 0);
    main.RefreshParcelPanels();
}

// The list of purposes opens only when there is a current parcel. An empty pick function counts as
// a cancelled choice, and then nothing is written.
void AssignPurposeToAllPlans(MainRoutines& main, const std::function<std::optional<int>()>& pick) {
    TDM1& d = TDM1::instance();
    post({d.TbPlan});
    const int parcel = currentKey(d.QbObject, "ID_Object");
    if (parcel <= 0)
        return;
    const std::optional<int> use = pick ? pick() : std::nullopt;
    if (!use)
        return;
    requireEditPoints();
    const int kept = currentKey(d.TbPlan, "ID_Land");
    Geometry::Db::SetPlanPurpose(DbConnection::current(), parcel, *use);
    reread(d.TbPlan, "ID_Land", kept);
    main.RefreshParcelPanels();
}

// ---- Valuation of an area, note defaults -------------------------------------

std::optional<double> CalcLandCost(int landKind, int mode, double area, double coef, bool* substituted) {
    DbConnection& c = DbConnection::current();
    const int parcel = currentKey(TDM1::instance().QbObject, "ID_Object");
    const Geometry::LandCost r =
        Geometry::CalcLandCost(Geometry::Db::ReadFarm(c, parcel), landKind, mode, area, coef);
    if (r.ShareMessage)
        Prompt::message(MsgType::Confirmation, Geometry::ShareCostMessage(), MbOk);
    if (r.KindMessage)
        Prompt::message(MsgType::Confirmation, Geometry::KindCostMessage(landKind), MbOk);
    // The caller may pass null when it does not need to know about the substitution.
    if (substituted)
        *substituted = r.Substituted;
    return r.Value;
}

// Only fills fields of the note being inserted; posting it is left to the caller.
void SetNoteDefaults() {
    TDM1& d = TDM1::instance();
    Dataset& note = *d.TbNote;
    DbConnection& c = DbConnection::current();
    // The latest note's values, read before any field changes.
    QSqlRecord record;
    {
        // Descending key order makes the first row the latest note, so one step is enough. The
        // record is copied out and the query ends with this scope, before any field is set.
        QSqlQuery q = SqlRun::exec(
            c, QStringLiteral("SELECT * FROM {Note} WHERE {ID_Object} = ? ORDER BY {ID_Note} DESC"),
            {currentKey(d.QbObject, "ID_Object")}, SqlText::Braced);
        if (q.next())
            record = q.record();
    }
    // The record stays without columns only when the parcel has no earlier note.
    if (record.isEmpty()) {
        note.fieldByName(QStringLiteral("FontName")).setValue(QStringLiteral("Arial Cyr"));
        note.fieldByName(QStringLiteral("FontSize")).setValue(8);
        return;
    }
    for (int i = 0; i < record.count(); ++i) {
        const QString name = record.fieldName(i);
        // The key is skipped so that the new note does not take over the key of the one it copies.
        // Case is ignored because the database may return column names in another case.
        if (name.compare(QLatin1String("ID_Note"), Qt::CaseInsensitive) == 0)
            continue;
        // Columns of the table that the dataset does not have are passed over.
        if (DatasetField* f = note.findField(name))
            f->setValue(record.value(i));
    }
}
} // namespace MainGeometry
