#include "exchange/in4/In4Import.h"

#include "common/GreedGauges.h"
#include "data/Data1.h"
#include "data/Data2.h"
#include "geometry/GeometryDb.h"
#include "platform/VlmError.h"
#include "platform/dataset/Dataset.h"
#include "platform/dataset/DatasetField.h"
#include "platform/dialogs/Prompt.h"
#include "platform/sql/Transaction.h"

#include <QDateTime>
#include <QSet>
#include <QSqlQuery>

namespace In4 {
namespace {
QString S(const char* s) {
    return QString::fromUtf8(s);
}

DatasetField& field(Dataset* ds, const char* name) {
    return ds->fieldByName(QString::fromLatin1(name));
}

QString duplicateText(const QString& ikn) {
    return S("Земельный участок с кадастровым номером ") + ikn + S(" уже присутствует в базе !");
}

bool editing(Dataset* ds) {
    return ds && ds->isActive() && ds->state() != Dataset::State::Browse;
}
} // namespace

QString FileResult::Summary() const {
    if (!Error.isEmpty())
        return S("Ошибка");
    if (Parcels == 0)
        return S("Нет участка");
    if (Stored)
        return Written > 0 ? S("Импортирован") : S("Нет участка");
    return Findings.isEmpty() ? S("Без ошибок") : S("Замечания");
}

QString FileResult::Report() const {
    QStringList lines;
    if (!Error.isEmpty())
        lines.append(Error);
    for (const Finding& f : Findings)
        lines.append(f.Line > 0 ? S("Строка %1: %2").arg(f.Line).arg(f.Text) : f.Text);
    if (Read && Parcels == 0)
        lines.append(S("В файле нет земельного участка (нет точек после блока SR)"));
    return lines.join(QLatin1Char('\n'));
}

Importer::Importer(TDM1& dm1, TDM2& dm2, const ImportOptions& options)
    : m_dm1(dm1), m_dm2(dm2), m_options(options) {}

bool Importer::Exists(const QString& ikn) {
    QVariant n;
    m_dm2.GetSqlValue(QStringLiteral("Select Count(*) From Object Where IKN = ?"), {ikn}, n);
    return n.toInt() > 0;
}

QList<ParcelPlan> Importer::Plan(const In4File& file, bool ask) {
    QList<ParcelPlan> plans;
    QSet<QString> planned; // numbers this file stores before the current group
    for (const PointGroup& g : file.Groups) {
        if (g.Kind != BlockSR || !g.Parcel)
            continue;
        ParcelPlan plan;
        plan.Group = &g;
        const ParcelValues& p = *g.Parcel;
        const bool numbered = p.SC.size() >= 7;
        if (numbered && !m_dm1.AllowDuplicateIkn && (planned.contains(p.IKN) || Exists(p.IKN))) {
            plan.Refused = true;
            if (ask)
                Prompt::message(MsgType::Information, duplicateText(p.IKN), MbOk);
        } else if (ask && numbered && p.IKN.size() == 22) {
            // The rows the parcel list shows are offered for overwriting.
            QSqlQuery q(m_dm2.Connection().database());
            q.prepare(QStringLiteral("SELECT ID_Object FROM Object WHERE IKN = ? ORDER BY ID_Object"));
            q.addBindValue(p.IKN);
            if (!q.exec())
                throw VlmError(S("Не удалось найти участок ") + p.IKN);
            QList<int> keys;
            while (q.next())
                keys.append(q.value(0).toInt());
            Dataset* list = m_dm1.QbObject;
            for (int key : keys) {
                if (!list->isActive() || !list->locate(QStringLiteral("ID_Object"), key))
                    continue;
                const QString text = duplicateText(field(list, "IKN").AsString()) + QLatin1Char('\n') +
                                     S(" Перезаписать информацию для земельного участка ") +
                                     field(list, "Address").AsString() + S(" ?");
                if (Prompt::message(MsgType::Warning, text, MbYes | MbNo) == MbYes)
                    plan.Overwrite = key;
                break;
            }
        }
        if (!plan.Refused && numbered)
            planned.insert(p.IKN);
        plans.append(plan);
    }
    return plans;
}

int Importer::StreetOf(const QString& ds, const QString& text) {
    Dataset* types = m_dm2.TbTypeStreet;
    if (text.isEmpty() || ds.trimmed().size() < 10 || !types || !types->isActive())
        return 0;
    QList<StreetType> list;
    const Dataset::Bookmark here = types->bookmark();
    for (types->first(); !types->eof(); types->next())
        list.append({field(types, "ID_TypeStreet").AsInteger(), field(types, "Name").AsString(),
                     field(types, "NameSmall").AsString()});
    if (here && types->bookmarkValid(here))
        types->gotoBookmark(here);
    const StrippedStreet s = StripStreetType(text, list);
    if (s.TypeId == 0 || s.Name.isEmpty())
        return 0;
    return m_dm2.FindOrAddStreet(ds, QString::number(s.TypeId), s.Name, QString(), QString(), QString());
}

int Importer::StoreParcel(const PointGroup& group, const ParcelPlan& plan) {
    const ParcelValues& p = *group.Parcel;
    const AddressParts address = DecomposeAddress(p.AD);
    const int street = address.Street.isEmpty() ? 0 : StreetOf(p.DS, address.Street);

    Dataset* q = m_dm1.QbObject;
    if (plan.Overwrite != 0) {
        if (!q->locate(QStringLiteral("ID_Object"), plan.Overwrite))
            throw VlmError(S("Земельный участок ") + p.IKN + S(" не найден"));
        q->edit();
    } else {
        q->append();
    }
    field(q, "IKN").setAsString(p.IKN);
    field(q, "Area_Type").setAsInteger(p.AreaType);
    if (p.CoordSystem)
        field(q, "Coord_System").setAsInteger(*p.CoordSystem);
    if (p.CoordParam)
        field(q, "Coord_Param").setAsString(*p.CoordParam);
    field(q, "Coord_Height").setAsInteger(p.CoordHeight);
    if (p.CoordDefinition)
        field(q, "Coord_Definition").setAsInteger(*p.CoordDefinition);
    if (p.Area)
        field(q, "Area").setAsFloat(*p.Area);
    if (p.Perimetr)
        field(q, "Perimetr").setAsFloat(*p.Perimetr);
    field(q, "Address").setAsString(address.Address);
    if (!address.Flat.isEmpty())
        field(q, "Num_Flat").setAsString(address.Flat);
    if (!address.GrpHouse.isEmpty())
        field(q, "Num_Grphouse").setAsString(address.GrpHouse);
    if (!address.House.isEmpty())
        field(q, "Num_House").setAsString(address.House);
    if (street != 0)
        field(q, "ID_Street").setAsInteger(street);
    if (m_options.AutoMark)
        field(q, "Ok").setAsString(S("ю"));
    if (m_options.AutoEditStatus)
        field(q, "ID_State").setAsInteger(0);
    q->post();
    const int id = field(q, "ID_Object").AsInteger();

    if (Hooks.AfterParcelRow)
        Hooks.AfterParcelRow(group, plan);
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
    if (Hooks.AfterValuation)
        Hooks.AfterValuation(group, plan);
    return id;
}

void Importer::Store(const In4File& file, const QList<ParcelPlan>& plans, FileResult& result) {
    DbConnection& connection = m_dm2.Connection();
    const auto settings = Geometry::Db::RecalcSettingsFromSettings();
    Transaction tx(connection);
    qsizetype next = 0;
    bool accepted = false;
    int last = 0;
    for (const PointGroup& g : file.Groups) {
        switch (g.Kind) {
        case BlockSR: {
            const ParcelPlan& plan = plans[next++];
            accepted = !plan.Refused;
            if (!accepted)
                break;
            // The parcel before is finished when the next one begins.
            if (last != 0)
                Geometry::Db::BuildObjectShape(connection, last, settings);
            last = StoreParcel(g, plan);
            ++result.Written;
            break;
        }
        case BlockCL:
            if (accepted && Hooks.LandUse)
                Hooks.LandUse(g);
            break;
        case BlockNB:
            if (accepted && Hooks.Neighbour)
                Hooks.Neighbour(g);
            break;
        default:
            break;
        }
    }
    if (last != 0)
        Geometry::Db::BuildObjectShape(connection, last, settings);
    tx.commit();
}

void Importer::RereadAfterFailure() {
    for (Dataset* ds : {m_dm1.QbObject, m_dm2.TbStreet})
        if (editing(ds))
            ds->cancel();
    m_dm2.ReopenRegistryData();
    if (m_dm2.TbEventEdit && m_dm2.TbEventEdit->isActive())
        m_dm2.TbEventEdit->refresh();
}

void Importer::ReopenDocuments() {
    for (Dataset* ds :
         {m_dm1.QiRegCard, m_dm1.QiTechDoc, m_dm1.QiGosAkt, m_dm1.QiLease, m_dm1.QiCertificat}) {
        if (!ds || !ds->isActive())
            continue;
        ds->close();
        ds->open();
    }
}

FileResult Importer::Check(const QString& path) {
    FileResult r;
    r.Path = path;
    try {
        const In4File file = ReadIn4File(path);
        r.Read = true;
        r.Findings = file.Findings;
        r.CoordSystem = file.CoordSystem;
        r.Parcels = file.ParcelCount();
        for (const ParcelPlan& plan : Plan(file, false))
            if (plan.Refused) {
                ++r.Refused;
                r.Findings.append({plan.Group->FirstLine, duplicateText(plan.Group->Parcel->IKN)});
            }
    } catch (const VlmError& e) {
        r.Error = e.message();
    }
    return r;
}

FileResult Importer::Import(const QString& path, GreedGauges* gauges) {
    FileResult r;
    r.Path = path;
    constexpr int kSubSteps = 1000;
    ReadProgress progress;
    if (gauges) {
        gauges->SetSubMax(kSubSteps);
        gauges->SetSubProgress(0);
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
    try {
        const QList<ParcelPlan> plans = Plan(file, true);
        for (const ParcelPlan& plan : plans)
            r.Refused += plan.Refused ? 1 : 0;
        Store(file, plans, r);
        r.Stored = true;
    } catch (const std::exception& e) {
        const auto* vlm = dynamic_cast<const VlmError*>(&e);
        r.Error = vlm ? vlm->message() : QString::fromLocal8Bit(e.what());
        r.Written = 0;
        RereadAfterFailure();
    }
    ReopenDocuments();
    return r;
}

QList<FileResult> ImportFiles(TDM1& dm1, TDM2& dm2, const QStringList& paths, const ImportOptions& options,
                              GreedGauges& gauges) {
    QList<FileResult> results;
    if (paths.isEmpty())
        return results;
    gauges.Show();
    gauges.SetMax(int(paths.size()) - 1);
    Importer importer(dm1, dm2, options);
    for (qsizetype k = 0; k < paths.size(); ++k) {
        gauges.SetProgress(int(k));
        results.append(importer.Import(paths[k], &gauges));
        if (!results.last().Error.isEmpty())
            break;
    }
    gauges.Close();
    if (dm1.QsObject && dm1.QsObject->isActive())
        dm1.QsObject->refresh();
    dm2.ReopenRegistryData();
    return results;
}

} // namespace In4
