/*
 * Reads In4 files and stores their parcels with rights, contours, land uses and neighbours, one
 * transaction per file. Check and Import both read a file and let Plan settle what happens to each
 * parcel: stored, written over an existing row, refused as a duplicate or skipped as faulty.
 * Import then calls Store, which tests the numbers again under a table lock and walks the groups
 * in file order. A failed import cancels open edits and rereads the datasets. ImportFiles stops at
 * the first failed file, and RunSummary words the totals.
 */
#include "exchange/in4/In4Import.h"

#include "common/GreedGauges.h"
#include "common/GreedLockWait.h"
#include "data/Data1.h"
#include "data/Data2.h"
#include "exchange/in4/ImportSupport.h"
#include "exchange/in4/In4RightsImport.h"
#include "geometry/GeometryDb.h"
#include "platform/VlmError.h"
#include "platform/dataset/Dataset.h"
#include "platform/dataset/DatasetField.h"
#include "platform/dialogs/Prompt.h"
#include "platform/sql/SqlRun.h"
#include "platform/sql/Transaction.h"

#include <QDateTime>
#include <QFileInfo>
#include <QSet>
#include <QSqlQuery>
#include <optional>

using namespace Qt::StringLiterals;

namespace In4 {
namespace {

DatasetField& field(Dataset* ds, const char* name) {
    return ds->fieldByName(QString::fromLatin1(name));
}

QString duplicateText(const QString& ikn) {
    return u"Земельный участок с кадастровым номером "_s + ikn + u" уже присутствует в базе !"_s;
}

// "Строка N, код XX: text", as far as the finding knows its place.
QString findingText(const Finding& f) {
    QString where;
    if (f.Line > 0)
        where = u"Строка %1"_s.arg(f.Line);
    // With no line number the code opens the phrase and takes a capital letter; with neither, the
    // finding's text stands alone.
    if (!f.Code.isEmpty())
        where += (where.isEmpty() ? u"Код "_s : u", код "_s) + f.Code;
    return where.isEmpty() ? f.Text : where + u": "_s + f.Text;
}

// Every state of an open dataset except Browse counts as unposted work, an appended row included.
bool editing(Dataset* ds) {
    return ds && ds->isActive() && ds->state() != Dataset::State::Browse;
}
} // namespace

// The order of the tests matters: an error hides everything else, and a file without parcels comes
// next. The last line is left for a file that was checked but not stored.
QString FileResult::Summary() const {
    if (!Error.isEmpty())
        return u"Ошибка"_s;
    if (Parcels == 0)
        return u"Нет участка"_s;
    if (Stored && Written == 0)
        return Faulty > 0 ? u"Замечания"_s : u"Нет участка"_s;
    if (Stored)
        return Findings.isEmpty() ? u"Импортирован"_s : u"Импортирован, есть замечания"_s;
    return Findings.isEmpty() ? u"Без ошибок"_s : u"Замечания"_s;
}

QString FileResult::Report() const {
    QStringList lines;
    if (!Error.isEmpty())
        lines.append(Error);
    for (const Finding& f : Findings)
        lines.append(findingText(f));
    // The Read flag is needed because a file that could not be read has no parcels either, and
    // must not be reported as one lacking them.
    if (Read && Parcels == 0)
        lines.append(u"В файле нет земельного участка (нет точек после блока SR)"_s);
    return lines.join(QLatin1Char('\n'));
}

Importer::Importer(TDM1& dm1, TDM2& dm2, const ImportOptions& options)
    : m_dm1(dm1), m_dm2(dm2), m_options(options), m_rights(std::make_unique<RightsImport>(dm1, dm2)) {
    // The zone code is read once, when the importer is made. A setting changed later takes effect
    // only in a new importer or through SetZoneOblast.
    m_rights->ZoneOblast = ZoneOblastFromSettings();
}

void Importer::SetZoneOblast(const QString& code) {
    m_rights->ZoneOblast = code;
}

// Defined here because the unique_ptr needs the complete RightsImport type to destroy it.
Importer::~Importer() = default;

// Plan asks this without the lock, so its answer may be outdated by the time of writing. Store
// asks again under the lock, and that answer holds until the transaction ends.
bool Importer::Exists(const QString& ikn) {
    QVariant n;
    m_dm2.GetSqlValue(QStringLiteral("Select Count(*) From Object Where IKN = ?"), {ikn}, n);
    return n.toInt() > 0;
}

QList<StreetType> Importer::StreetTypes() {
    QList<StreetType> list;
    Dataset* types = m_dm2.TbTypeStreet;
    if (!types || !types->isActive())
        return list;
    // The table is shared, so its cursor is put back after the scan. A closed or absent table
    // gives an empty list.
    const Dataset::Bookmark here = types->bookmark();
    for (types->first(); !types->eof(); types->next())
        list.append({field(types, "ID_TypeStreet").AsInteger(), field(types, "Name").AsString(),
                     field(types, "NameSmall").AsString()});
    if (here && types->bookmarkValid(here))
        types->gotoBookmark(here);
    return list;
}

// Works in two passes: the first turns the SR groups into plans, the second looks for duplicates.
// With ask false no dialog appears and no overwriting is offered. The plans and m_parts hold
// addresses of the file's groups, so the file must outlive them and its group list must not be
// reallocated before Store is done.
QList<ParcelPlan> Importer::Plan(const In4File& file, bool ask, QList<Finding>& findings) {
    QList<ParcelPlan> plans;
    // Every row first: a file the rules refuse asks nothing.
    const QList<StreetType> types = StreetTypes();
    for (const PointGroup& g : file.Groups) {
        // The land uses and neighbours after a parcel's contour are its own.
        if (g.Kind != BlockSR && g.Faulty && !plans.isEmpty())
            plans.last().Faulty = true;
        if (g.Kind != BlockSR || !g.Parcel)
            continue;
        ParcelPlan plan;
        plan.Faulty = g.Faulty;
        plan.Group = &g;
        plan.Row = ParcelRowOf(g, file.Path, findings);
        // Shared and constant, so the copy of the plans that Store makes refers to the same
        // values.
        plan.Rights = std::make_shared<const RightsValues>(RightsFromTables(g.BL, g.SR, file.Path));
        // Streets are kept for a full territorial code only.
        if (!plan.Row.Street.isEmpty() && g.Parcel->DS.trimmed().size() >= 10)
            plan.Street = StreetOfRow(g, plan.Row.Street, types, findings);
        plans.append(plan);
    }
    // Keyed by the addresses of groups, so the entries of the file before would be meaningless now
    // and are dropped first.
    m_parts.clear();
    for (const PointGroup& g : file.Groups)
        if (g.Kind == BlockCL && IsEncumberedPart(g))
            m_parts.insert(&g, PartFromTable(g.CL, file.Path));
    QSet<QString> planned; // numbers this file stores before the current group
    for (ParcelPlan& plan : plans) {
        if (plan.Faulty)
            continue;
        const PointGroup& g = *plan.Group;
        const ParcelValues& p = *g.Parcel;
        const QString& ikn = plan.Row.IKN; // as the row will hold it
        // Shorter numbers are not tested for duplicates at all. Store repeats the same limit of
        // seven characters, and the two must stay equal.
        const bool numbered = p.SC.size() >= 7;
        // The set covers what the database cannot know yet. If one file holds the same number
        // twice, nothing is written when the second is planned, so Exists says no and only the set
        // refuses it.
        if (numbered && !m_dm1.AllowDuplicateIkn && (planned.contains(ikn) || Exists(ikn))) {
            plan.Refused = true;
            if (ask)
                Prompt::message(MsgType::Information, duplicateText(ikn), MbOk);
        } else if (ask && numbered && ikn.size() == 22) {
            // The rows the parcel list shows are offered for overwriting.
            QSqlQuery q = SqlRun::exec(
                m_dm2.Connection(),
                QStringLiteral("SELECT ID_Object FROM Object WHERE IKN = ? ORDER BY ID_Object"), {ikn});
            QList<int> keys;
            while (q.next())
                keys.append(q.value(0).toInt());
            Dataset* list = m_dm1.QbObject;
            // Offers the first stored row, by key, that the parcel list can find, and asks about
            // that one only. Locating makes the row current, which is where the number and address
            // in the question come from.
            for (int key : keys) {
                if (!list->isActive() || !list->locate(QStringLiteral("ID_Object"), key))
                    continue;
                const QString text = duplicateText(field(list, "IKN").AsString()) + QLatin1Char('\n') +
                                     u" Перезаписать информацию для земельного участка "_s +
                                     field(list, "Address").AsString() + u" ?"_s;
                if (Prompt::message(MsgType::Warning, text, MbYes | MbNo) == MbYes)
                    plan.Overwrite = key;
                break;
            }
        }
        // Faulty parcels never get here, so a readable parcel with the same number later in the
        // file can still be stored.
        if (!plan.Refused && numbered)
            planned.insert(ikn);
    }
    return plans;
}

// Zero means no street, for instance when the territorial code has 8 characters instead of at
// least 10. It is called while storing and not while planning, because it may add a street, which
// has to belong to the file's transaction.
int Importer::StreetOf(const QString& ds, const StrippedStreet& street) {
    if (street.TypeId == 0 || street.Name.isEmpty() || ds.trimmed().size() < 10)
        return 0;
    return m_dm2.FindOrAddStreet(ds, QString::number(street.TypeId), street.Name, QString(), QString(),
                                 QString());
}

// Writes one parcel and returns its key. The row is posted first, since the rights, the
// privileges, the encumbrances and the contour all refer to that key. It must run inside the
// transaction opened by Store.
int Importer::StoreParcel(PointGroup& group, const ParcelPlan& plan, GeometryImport& geometry) {
    const ParcelValues& p = *group.Parcel;
    const ParcelRow& row = plan.Row;
    const int street = StreetOf(p.DS, plan.Street);

    Dataset* q = m_dm1.QbObject;
    // The row is located again because the list's cursor may have moved since the question was
    // asked. If it has gone, the exception ends the import of the whole file.
    if (plan.Overwrite != 0) {
        if (!q->locate(QStringLiteral("ID_Object"), plan.Overwrite))
            throw VlmError(u"Земельный участок "_s + p.IKN + u" не найден"_s);
        q->edit();
    } else {
        q->append();
    }
    field(q, "IKN").setAsString(row.IKN);
    field(q, "Area_Type").setAsInteger(p.AreaType);
    // Optional values are written only when the file has them. On an overwritten parcel the stored
    // value therefore remains: a file without an area leaves the old Area as it was, while the
    // number, area type and address are replaced in any case.
    if (p.CoordSystem)
        field(q, "Coord_System").setAsInteger(*p.CoordSystem);
    if (row.CoordParam)
        field(q, "Coord_Param").setAsString(*row.CoordParam);
    if (p.CoordHeight)
        field(q, "Coord_Height").setAsInteger(*p.CoordHeight);
    if (p.CoordDefinition)
        field(q, "Coord_Definition").setAsInteger(*p.CoordDefinition);
    if (p.Area)
        field(q, "Area").setAsFloat(*p.Area);
    if (p.Perimetr)
        field(q, "Perimetr").setAsFloat(*p.Perimetr);
    field(q, "Address").setAsString(row.Address);
    if (!row.Flat.isEmpty())
        field(q, "Num_Flat").setAsString(row.Flat);
    if (!row.GrpHouse.isEmpty())
        field(q, "Num_Grphouse").setAsString(row.GrpHouse);
    if (!row.House.isEmpty())
        field(q, "Num_House").setAsString(row.House);
    if (street != 0)
        field(q, "ID_Street").setAsInteger(street);
    if (m_options.AutoMark)
        field(q, "Ok").setAsString(u"ю"_s);
    if (m_options.AutoEditStatus)
        field(q, "ID_State").setAsInteger(0);
    q->post();
    // Read after the post, so it is the key of the stored row, new or overwritten.
    const int id = field(q, "ID_Object").AsInteger();

    if (plan.Rights)
        m_rights->AfterParcelRow(*plan.Rights, id, group.FirstLine);
    // The valuation goes in by a second edit of the same row, after the rights step. The Normative
    // flag picks the pair of fields, DateTax with CostTax or DateMarket with CostMarket, and a
    // date or cost missing from the file leaves its field alone.
    if (p.TM) {
        q->edit();
        const char* date = p.TM->Normative ? "DateTax" : "DateMarket";
        const char* cost = p.TM->Normative ? "CostTax" : "CostMarket";
        if (p.TM->Date)
            field(q, date).setValue(QDateTime(*p.TM->Date, QTime(0, 0)));
        if (p.TM->Cost)
            field(q, cost).setAsFloat(*p.TM->Cost);
        q->post();
    }
    if (plan.Rights) {
        m_rights->Privileges(*plan.Rights);
        m_rights->Encumbrances(*plan.Rights);
    }
    geometry.StoreContour(group, id, plan.Overwrite != 0);
    return id;
}

// Writes a planned file in one transaction. Any exception leaves before the commit, and Import's
// handler then turns it into the result's error.
void Importer::Store(In4File& file, const QList<ParcelPlan>& planned, FileResult& result) {
    DbConnection& connection = m_dm2.Connection();
    const auto settings = Geometry::Db::RecalcSettingsFromSettings();
    // The import right lets the file's documents in, whatever the login's
    // rights to the document registers.
    TDM1::SystemWrite documents(m_dm1);
    Transaction tx(connection);
    // The numbers are tested again under the lock: one that another
    // workstation stored since the plan was made is refused as the plan
    // refuses it, and no other can store one of this file's before it ends.
    if (!ImportSupport::LockParcelNumbers(connection, m_gauges))
        throw VlmError(ImportSupport::WaitStoppedText());
    // A working copy, because the test under the lock can refuse parcels that the plan had
    // accepted. These are added to the refusals Import has already counted.
    QList<ParcelPlan> plans = planned;
    // The messages wait until after the commit, so that no open dialog keeps the transaction and
    // its table lock waiting for the user.
    QStringList refusedNow;
    if (!m_dm1.AllowDuplicateIkn)
        for (ParcelPlan& plan : plans)
            if (!plan.Refused && !plan.Faulty && plan.Group->Parcel->SC.size() >= 7 && Exists(plan.Row.IKN)) {
                plan.Refused = true;
                ++result.Refused;
                refusedNow.append(plan.Row.IKN);
            }
    GeometryImport geometry(m_dm1, m_dm2);
    // These variables carry the state from one SR group to the groups after it: the index of the
    // next plan, whether the current parcel is being stored, and the key of the parcel stored
    // last. Land uses and neighbours of a skipped parcel are passed over.
    qsizetype next = 0;
    bool accepted = false;
    bool replaceLandUses = false; // an overwritten parcel's first land use replaces its stored ones
    int last = 0;
    for (qsizetype i = 0; i < file.Groups.size(); ++i) {
        PointGroup& g = file.Groups[i];
        switch (g.Kind) {
        case BlockSR: {
            // Plans are taken by position, so the index moves on for a refused or faulty parcel
            // too.
            const ParcelPlan& plan = plans[next++];
            accepted = !plan.Refused && !plan.Faulty;
            if (!accepted)
                break;
            // The parcel before is finished when the next one begins.
            if (last != 0)
                Geometry::Db::BuildObjectShape(connection, last, settings);
            // Kept as the place of work: if the connection is lost, Import names this step in the
            // error.
            m_step = u"запись участка %1, строка %2"_s.arg(plan.Row.IKN).arg(g.FirstLine);
            last = StoreParcel(g, plan, geometry);
            replaceLandUses = plan.Overwrite != 0;
            ++result.Written;
            break;
        }
        case BlockCL:
            if (!accepted)
                break;
            // An encumbered part belongs to the rights and not to the land uses, so it leaves
            // replaceLandUses untouched for the first real land use.
            if (IsEncumberedPart(g)) {
                m_rights->EncumberedPart(m_parts.value(&g), g);
                break;
            }
            // For an overwritten parcel with three land uses the flag is true, false, false: the
            // first clears the stored ones and the other two are added to it.
            geometry.StoreLandUse(g, last, replaceLandUses);
            replaceLandUses = false;
            break;
        case BlockNB: {
            if (!accepted)
                break;
            // The block that goes on with this neighbour adds no second one.
            const PointGroup* next = i + 1 < file.Groups.size() && ContinuesNeighbour(g, file.Groups[i + 1])
                                         ? &file.Groups[i + 1]
                                         : nullptr;
            // When the following group continues this neighbour, both are stored by this call and
            // the loop skips the second: with groups 4 and 5 joined, the next one handled is 6.
            // The pointer named next hides the plan index inside this case.
            geometry.StoreNeighbour(g, last, next);
            if (next)
                ++i;
            break;
        }
        default:
            break;
        }
    }
    // The last stored parcel has no successor to trigger its shape, so it is built here, still
    // before the commit.
    if (last != 0)
        Geometry::Db::BuildObjectShape(connection, last, settings);
    tx.commit();
    for (const QString& ikn : std::as_const(refusedNow))
        Prompt::message(MsgType::Information, duplicateText(ikn), MbOk);
}

// Goes from pending edits to displayed rows to the registry data. Each step is wrapped on its own,
// so one that fails does not keep the others from being tried. The using declaration makes the
// bare name mean the shared helper and not this method.
void Importer::RereadAfterFailure() {
    using ImportSupport::RereadAfterFailure;
    // Unposted edits are cancelled before any refresh, since they belong to the import that has
    // just failed.
    for (Dataset* ds :
         {m_dm1.QbObject, m_dm2.TbStreet, m_dm1.TbPolygon, m_dm1.TbPoint, m_dm1.TbVector, m_dm1.TbPlan,
          m_dm1.TbPlanPoint, m_dm1.TbUser, m_dm1.QbTechDoc, m_dm1.QbGosAkt, m_dm1.QbLease})
        if (editing(ds))
            RereadAfterFailure([ds] { ds->cancel(); });
    // The rows rolled back leave the datasets that showed them.
    for (Dataset* ds : {m_dm1.TbPolygon, m_dm1.TbPlan, m_dm1.TbUser, m_dm1.QbTechDoc, m_dm1.QbGosAkt,
                        m_dm1.QbLease, m_dm1.QbPeople, m_dm1.QbFirm, m_dm1.QbDecision})
        if (ds && ds->isActive())
            RereadAfterFailure([ds] { ds->refresh(); });
    RereadAfterFailure([this] { m_dm2.ReopenRegistryData(); });
    if (m_dm2.TbEventEdit && m_dm2.TbEventEdit->isActive())
        RereadAfterFailure([this] { m_dm2.TbEventEdit->refresh(); });
}

// Only datasets that were open are reopened. Import calls this after success and after failure, to
// show the documents as the database now holds them.
void Importer::ReopenDocuments() {
    for (Dataset* ds :
         {m_dm1.QiRegCard, m_dm1.QiTechDoc, m_dm1.QiGosAkt, m_dm1.QiLease, m_dm1.QiCertificat}) {
        if (!ds || !ds->isActive())
            continue;
        ds->close();
        ds->open();
    }
}

// Follows the same reading and planning as Import, but without dialogs, gauges or writing.
// Refusals become findings with the line of their group, where Import would show a message. Only
// VlmError ends up in the result; other exceptions reach the caller.
FileResult Importer::Check(const QString& path) {
    FileResult r;
    r.Path = path;
    try {
        const In4File file = ReadIn4File(path);
        r.Read = true;
        r.Findings = file.Findings;
        r.CoordSystem = file.CoordSystem;
        r.Parcels = file.ParcelCount();
        for (const ParcelPlan& plan : Plan(file, false, r.Findings)) {
            r.Faulty += plan.Faulty ? 1 : 0;
            if (plan.Refused) {
                ++r.Refused;
                r.Findings.append({plan.Group->FirstLine, duplicateText(plan.Row.IKN), QString()});
            }
        }
    } catch (const VlmError& e) {
        r.Error = e.message();
    }
    return r;
}

FileResult Importer::Import(const QString& path, GreedGauges* gauges) {
    m_gauges = gauges;
    FileResult r;
    r.Path = path;
    constexpr int kSubSteps = 1000;
    ReadProgress progress;
    if (gauges) {
        gauges->SetSubMax(kSubSteps);
        gauges->SetSubProgress(0);
        // Scales the reader's progress to a thousand steps: 512 of 2048 gives 250. The product is
        // computed in 64 bits, and a total of zero shows a full bar instead of dividing by it.
        progress = [gauges](qint64 done, qint64 total) {
            gauges->SetSubProgress(total > 0 ? int(done * kSubSteps / total) : kSubSteps);
        };
    }
    In4File file;
    try {
        file = ReadIn4File(path, progress);
    } catch (const VlmError& e) {
        r.Error = e.message();
        return r;
    }
    r.Read = true;
    r.Findings = file.Findings;
    r.CoordSystem = file.CoordSystem;
    r.Parcels = file.ParcelCount();
    // Every wait of the file's store for another workstation shows on the gauges.
    std::optional<GreedWaitScope> waiting;
    if (gauges)
        waiting.emplace(*gauges);
    try {
        m_step = u"проверка кадастровых номеров"_s;
        const QList<ParcelPlan> plans = Plan(file, true, r.Findings);
        for (const ParcelPlan& plan : plans) {
            r.Refused += plan.Refused ? 1 : 0;
            r.Faulty += plan.Faulty ? 1 : 0;
        }
        m_rights->BeginFile();
        // The rights importer serves file after file, so its findings are emptied here. They join
        // the result only once Store has returned, and a file rolled back does not report them.
        m_rights->Findings.clear();
        Store(file, plans, r);
        r.Findings += m_rights->Findings;
        r.Stored = true;
    } catch (const std::exception& e) {
        const auto* vlm = dynamic_cast<const VlmError*>(&e);
        // A lost connection is told by the file's step, not by the
        // statement that found the session gone.
        r.Error = connectionLost(m_dm2.Connection())
                      ? ImportSupport::LostConnectionReason(m_step, u"Из файла ничего не записано."_s)
                  : dynamic_cast<const LockWaitStopped*>(&e) ? ImportSupport::WaitStoppedText()
                  : vlm                                      ? vlm->message()
                                                             : QString::fromLocal8Bit(e.what());
        // Store counts parcels as it writes them, but none of them remain once the transaction has
        // failed.
        r.Written = 0;
        m_rights->FileFailed();
        RereadAfterFailure();
        ImportSupport::RereadAfterFailure([this] { ReopenDocuments(); });
        return r;
    }
    ReopenDocuments();
    return r;
}

// Takes the results of the files that were tried and the number listed. Lines about refusals,
// faults, empty files and remarks appear only when their count is above zero.
QString RunSummary(const QList<FileResult>& results, int listed) {
    int stored = 0, parcels = 0, written = 0, refused = 0, faulty = 0, empty = 0, remarks = 0;
    QStringList failed;
    for (const FileResult& r : results) {
        parcels += r.Parcels;
        written += r.Written;
        refused += r.Refused;
        faulty += r.Faulty;
        remarks += int(r.Findings.size());
        // Both texts go in with a single arg call, so a percent sign and digit inside a file name
        // or an error message is not taken for a placeholder.
        if (!r.Error.isEmpty())
            failed << u"Файл %1 не импортирован: %2"_s.arg(QFileInfo(r.Path).fileName(), r.Error);
        else if (r.Stored)
            ++stored;
        if (r.Read && r.Parcels == 0)
            ++empty;
    }
    QStringList lines;
    lines << u"Импортировано файлов: %1 из %2"_s.arg(stored).arg(listed)
          << u"Прочитано участков: %1, записано: %2"_s.arg(parcels).arg(written);
    if (refused > 0)
        lines << u"Пропущено участков, уже присутствующих в базе: %1"_s.arg(refused);
    if (faulty > 0)
        lines << u"Пропущено участков с точками, которые не читаются: %1"_s.arg(faulty);
    if (empty > 0)
        lines << u"Пропущено файлов без земельного участка: %1"_s.arg(empty);
    lines << failed;
    // With 5 files listed and the third failing there are 3 results: 2 files are imported, 1 is
    // named with its error and 5 - 3 = 2 were not run.
    const int notRun = listed - int(results.size());
    if (notRun > 0)
        lines << u"Не импортировано файлов после ошибки: %1"_s.arg(notRun);
    if (remarks > 0)
        lines << u"Замечаний: %1 (\"Просмотр ошибок\")"_s.arg(remarks);
    return lines.join(QLatin1Char('\n'));
}

// Files stored before a failure stay, as each has its own transaction. An empty list returns
// before the rights are tested; past that point the loop adds at least one result, which the calls
// to last() rely on.
QList<FileResult> ImportFiles(TDM1& dm1, TDM2& dm2, const QStringList& paths, const ImportOptions& options,
                              GreedGauges& gauges) {
    QList<FileResult> results;
    if (paths.isEmpty())
        return results;
    // Tested before the gauges are shown, so a refusal leaves no progress window behind.
    if (!dm1.CanEditPoints)
        throw VlmError(QStringLiteral("Нет прав на изменение координат и контуров"));
    gauges.Show();
    // Progress is the index from zero, so the maximum is one less than the count: three files run
    // as 0, 1 and 2 of 2.
    gauges.SetMax(int(paths.size()) - 1);
    Importer importer(dm1, dm2, options);
    for (qsizetype k = 0; k < paths.size(); ++k) {
        gauges.SetProgress(int(k));
        results.append(importer.Import(paths[k], &gauges));
        // The files after a failed one are not tried; RunSummary derives their number from the
        // missing results.
        if (!results.last().Error.isEmpty())
            break;
    }
    gauges.Close();
    auto reread = [&dm1, &dm2] {
        if (dm1.QsObject && dm1.QsObject->isActive())
            dm1.QsObject->refresh();
        dm2.ReopenRegistryData();
    };
    // After a failed file its error is what the user is told, not the
    // re-read's (the connection may be gone with it).
    if (results.last().Error.isEmpty())
        reread();
    else
        ImportSupport::RereadAfterFailure(reread);
    return results;
}

} // namespace In4
