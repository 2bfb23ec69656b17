// The merge base: a one-record dBASE table in the templates folder whose
// fields the field list `Export` names, filled from the current parcel
// before a document is printed.
#include "data/Data1.h"
#include "data/Data2.h"

#include "common/VlmFunctions.h"
#include "data/MergeBaseHost.h"
#include "data/ModuleHost.h"
#include "platform/VlmError.h"
#include "platform/dataset/Dataset.h"
#include "platform/dialogs/Prompt.h"
#include "platform/sql/DbConnection.h"
#include "platform/sql/SqlDialect.h"
#include "platform/sql/SqlRun.h"
#include "platform/system/DbaseTable.h"

#include <QFileInfo>
#include <QSqlQuery>
#include <QSqlRecord>
#include <algorithm>

namespace {
const QString kReportsSection = QStringLiteral("Отчётные формы и госакты");
const QString kMark = QStringLiteral("ю");

QString text(const Dataset* ds, const QString& field) {
    return ds->fieldByName(field).AsString();
}

bool hasRecord(const Dataset* ds) {
    return ds && ds->isActive() && !ds->isEmpty();
}

bool locate(Dataset* ds, const QString& field, const QVariant& value) {
    return ds && ds->isActive() && !value.isNull() && ds->locate(field, value, Dataset::LoCaseInsensitive);
}

// The columns of the first row a statement with bound keys gives; empty
// when there is none. Rows of the large tables (persons, firms, decisions)
// are read by key: the lists over them stay where the user left them.
QVariantList rowOf(DbConnection& c, const QString& sql, const QVariantList& keys) {
    for (const QVariant& k : keys)
        if (k.isNull())
            return {};
    return SqlRun::firstRow(c, sql, keys);
}

// A firm's name cut before the words naming its department.
QString cutDepartment(const QString& name) {
    QString s = name;
    for (const QString& word : {QStringLiteral("управлін"), QStringLiteral("відділ")}) {
        const qsizetype at = s.indexOf(word);
        if (at >= 0)
            s = s.left(at).trimmed();
    }
    return s;
}

// The record being filled, with fields found by name in any letter case.
class Record {
public:
    explicit Record(DbaseTable& table) : m_table(table) {}
    bool has(const QString& field) const { return m_table.FieldIndex(field) >= 0; }
    QString get(const QString& field) const {
        const int i = m_table.FieldIndex(field);
        return i < 0 ? QString() : m_table.Records[0][i];
    }
    // Texts from the database, the settings and fixed words.
    void setText(const QString& field, const QString& value) { set(field, VlmFunctions::CyrIToLatin(value)); }
    // Computed values are kept as they are.
    void set(const QString& field, const QString& value) {
        const int i = m_table.FieldIndex(field);
        if (i >= 0)
            m_table.Records[0][i] = value;
    }

private:
    DbaseTable& m_table;
};
} // namespace

void TDM1::BuildMergeBase(bool force) {
    const QString refusal = BuildMergeBaseOrRefusal(force);
    if (!refusal.isEmpty())
        Prompt::warning(refusal);
}

QString TDM1::BuildMergeBaseOrRefusal(bool force) {
    MergeBaseFields.clear();
    MergeBaseValues.clear();
    Dataset* list = DM2 ? DM2->TbExport : nullptr;
    if (!list || !list->isActive() || list->isEmpty())
        return QStringLiteral("Операция не может быть выполнена, т.к. база данных Export.db не открыта "
                              "или в ней отсутствуют записи !");
    MergeBaseHost& host = mergeBaseHost();
    const QString fileName = MergeBaseFileName(
        host.SettingText(kReportsSection, QStringLiteral("Наименование базы данных слияния")));
    if (fileName.isEmpty())
        return QStringLiteral("База данных слияния должна быть таблицей dBASE (*.dbf): измените "
                              "настройку \"Наименование базы данных слияния\" !");
    const QString path = host.ReportPath() + fileName;

    // The field list in its current order; it is back on its row afterwards.
    struct ListRow {
        QString Name, Source, Column, Flag;
        int Size = 0;
    };
    QList<ListRow> rows;
    {
        const Dataset::Bookmark at = list->bookmark();
        for (list->first(); !list->eof(); list->next())
            rows.append({text(list, QStringLiteral("Name")).trimmed(),
                         text(list, QStringLiteral("DataBase")).trimmed(),
                         text(list, QStringLiteral("FieldName")).trimmed(),
                         text(list, QStringLiteral("Flag")),
                         list->fieldByName(QStringLiteral("Size")).AsInteger()});
        if (list->bookmarkValid(at))
            list->gotoBookmark(at);
    }

    DbaseTable table;
    if (force || !QFileInfo::exists(path)) {
        for (const ListRow& row : std::as_const(rows)) {
            if (row.Flag != kMark)
                continue;
            if (row.Size < 1 || row.Size > 254 || row.Name.isEmpty())
                return QStringLiteral("Поле \"%1\" списка полей не может войти в базу слияния: "
                                      "размер %2 вне пределов 1-254 !")
                    .arg(row.Name)
                    .arg(row.Size);
            if (table.FieldIndex(row.Name) >= 0)
                return QStringLiteral("Поле \"%1\" указано в списке полей дважды !").arg(row.Name);
            table.Fields.append({row.Name, row.Size});
        }
        if (table.Fields.isEmpty())
            return QStringLiteral("В списке полей нет полей, отмеченных для базы слияния !");
    } else {
        table = DbaseTable::Read(path);
        while (table.Records.size() > 1)
            table.Records.removeLast();
    }
    if (table.Records.isEmpty())
        table.Records.append(QStringList());
    while (table.Records[0].size() < table.Fields.size())
        table.Records[0].append(QString());
    Record rec(table);

    // The parcel, its current holder and the holder's decision.
    const bool parcel = hasRecord(QbObject);
    const bool holder = hasRecord(TbUser);
    auto field = [](Dataset* ds, const char* name) {
        return ds->fieldByName(QString::fromLatin1(name)).Value();
    };
    const QString ikn = parcel ? text(QbObject, QStringLiteral("IKN")).trimmed() : QString();
    // The holder's decision, as one row by its key.
    bool decisionFound = false;
    if (holder) {
        const QVariant id = field(TbUser, "ID_Decision");
        if (!id.isNull()) {
            QiDecision->setSql(QStringLiteral("Select * From Decision Where ID_Decision = :Key"));
            QiDecision->setParam(QStringLiteral("Key"), id);
            QiDecision->open();
            decisionFound = !QiDecision->isEmpty();
        }
    }

    // Generic fill by the field list.
    for (const ListRow& row : std::as_const(rows)) {
        if (!rec.has(row.Name))
            continue;
        rec.set(row.Name, QString());
        const QString source = row.Source.toLower();
        auto from = [&](Dataset* ds) {
            if (hasRecord(ds) && ds->findField(row.Column))
                rec.setText(row.Name, ds->fieldByName(row.Column).displayText());
        };
        if (source == QLatin1String("object"))
            from(QbObject);
        else if (source == QLatin1String("user"))
            from(TbUser);
        else if (source == QLatin1String("decision")) {
            if (decisionFound)
                from(QiDecision);
        } else if (source == QLatin1String("gosakt"))
            from(QiGosAkt);
        else if (source == QLatin1String("regcard"))
            from(QiRegCard);
        else if (source == QLatin1String("techdoc"))
            from(QiTechDoc);
        else if ((source == QLatin1String("area") || source == QLatin1String("region")) && ikn.size() > 1 &&
                 locate(DM2->TbArea, QStringLiteral("ID_Area"), ikn.left(2).toInt())) {
            if (source == QLatin1String("area"))
                from(DM2->TbArea);
            else if (ikn.size() > 4 &&
                     locate(DM2->TbRegion, QStringLiteral("ID_Region"), ikn.mid(2, 3).toInt()))
                from(DM2->TbRegion);
        }
    }

    // Territory.
    const QVariant ksp = parcel ? field(QbObject, "ID_KSP") : QVariant();
    DM2->LocateKoatuu(ikn, ksp.toInt());
    rec.setText(QStringLiteral("name_obl1"), DM2->AreaName);
    rec.setText(QStringLiteral("name_ray1"), DM2->RegionName);
    rec.setText(QStringLiteral("name_advi1"), DM2->AdviceName);
    rec.setText(QStringLiteral("name_Vill1"), DM2->PlaceName);
    rec.setText(QStringLiteral("name_ksp"), DM2->KspName);
    if (rec.has(QStringLiteral("name_stre1")))
        rec.setText(QStringLiteral("name_stre1"),
                    parcel ? DM2->GetStreetText(field(QbObject, "ID_Street").toInt()) : QString());

    // Persons, firms and positions by key: false when not found.
    DbConnection& c = connection();
    auto person = [&](const QVariant& id, QString& family) {
        const QVariantList row =
            rowOf(c, QStringLiteral("Select Family From People Where ID_People = ?"), {id});
        family = row.value(0).toString();
        return !row.isEmpty();
    };
    // Name_Who, Name_Whom and Name_Towhom of a firm.
    QVariantList firmRow;
    auto firm = [&](const QVariant& id) {
        firmRow = rowOf(
            c, QStringLiteral("Select Name_Who, Name_Whom, Name_Towhom From Firm Where ID_Firm = ?"), {id});
        return !firmRow.isEmpty();
    };
    // The position of a person employed by a firm.
    auto position = [&](const QVariant& firmId, const QVariant& peopleId, QString& name) {
        const QVariantList row =
            rowOf(c,
                  QStringLiteral("Select T.Name From Firm F, Working W, TypeWorking T "
                                 "Where F.ID_Firm = ? And W.ID_Firm = F.ID_Firm And "
                                 "W.ID_People = ? And T.ID_TypeWorking = W.ID_TypeWorking"),
                  {firmId, peopleId});
        name = row.value(0).toString();
        return !row.isEmpty();
    };

    // Decision.
    if (decisionFound) {
        const QVariant decisionFirm = field(QiDecision, "ID_Firm");
        const QVariant decisionPeople = field(QiDecision, "ID_People");
        if (rec.has(QStringLiteral("accepdecis")) && firm(decisionFirm))
            rec.setText(QStringLiteral("accepdecis"), firmRow.value(1).toString());
        QString family;
        if (rec.has(QStringLiteral("boss")) && person(decisionPeople, family))
            rec.setText(QStringLiteral("boss"), VlmFunctions::NameToInitials(family));
    }

    // State act.
    if (hasRecord(QiGosAkt)) {
        const QVariant lndFirm = field(QiGosAkt, "Lnd_Firm"), lndPeople = field(QiGosAkt, "Lnd_People");
        const QVariant decFirm = field(QiGosAkt, "Dec_Firm"), decPeople = field(QiGosAkt, "Dec_People");
        QString value;
        if (rec.has(QStringLiteral("withground")) && firm(lndFirm))
            rec.setText(QStringLiteral("withground"), cutDepartment(firmRow.value(1).toString()));
        if (rec.has(QStringLiteral("writebn")) && person(decPeople, value))
            rec.setText(QStringLiteral("writebn"), VlmFunctions::NameToInitials(value));
        if (rec.has(QStringLiteral("writebd")) && position(decFirm, decPeople, value))
            rec.setText(QStringLiteral("writebd"), value);
        if (rec.has(QStringLiteral("saveas")) && firm(lndFirm))
            rec.setText(QStringLiteral("saveas"), cutDepartment(firmRow.value(2).toString()));
        if (rec.has(QStringLiteral("uprav")) && firm(lndFirm))
            rec.setText(QStringLiteral("uprav"),
                        firmRow.value(0).toString().contains(QStringLiteral("управл"))
                            ? QStringLiteral("управління")
                            : QStringLiteral("відділу"));
        if (rec.has(QStringLiteral("landboss")) && person(lndPeople, value))
            rec.setText(QStringLiteral("landboss"), VlmFunctions::NameToInitials(value));
        if (rec.has(QStringLiteral("writelbd")) && position(lndFirm, lndPeople, value))
            rec.setText(QStringLiteral("writelbd"), value);
        if (rec.has(QStringLiteral("Act_Pravo")))
            rec.setText(QStringLiteral("Act_Pravo"), locate(DM2->TbTypeLegal, QStringLiteral("ID_TypeLegal"),
                                                            field(QiGosAkt, "ID_TypeLegal"))
                                                         ? text(DM2->TbTypeLegal, QStringLiteral("Name"))
                                                         : QString());
    }
    // Technical document.
    if (hasRecord(QiTechDoc) && rec.has(QStringLiteral("Act_Pravo")) &&
        rec.get(QStringLiteral("Act_Pravo")).isEmpty() &&
        locate(DM2->TbTypeTech, QStringLiteral("ID_TypeTech"), field(QiTechDoc, "ID_TypeDoc")))
        rec.setText(QStringLiteral("Act_Pravo"), text(DM2->TbTypeTech, QStringLiteral("Name")));

    // The office, from the settings.
    static const std::pair<const char*, const char*> office[] = {
        {"control", "Наименование управления (отделения)"},
        {"separation", "Наименование отделения"},
        {"firm", "Наименование центра"},
        {"firm1", "Наименование центра (какого ?)"},
        {"firm2", "Наименование центра (каким ?)"},
        {"bossfio", "Начальник центра (ФИО)"},
        {"bossname", "Начальник центра (должность)"},
        {"chieffio", "Начальник ТГВ (ФИО)"},
        {"chiefname", "Начальник ТГВ (должность)"},
        {"coordfio", "ГИП (ФИО)"},
        {"coordname", "ГИП (должность)"},
        {"testfio", "Проверил (ФИО)"},
        {"testname", "Проверил (должность)"},
        {"firmaddres", "Юридический адрес центра"},
        {"firmcity", "Город (титульный лист)"},
    };
    for (const auto& [name, key] : office)
        if (rec.has(QString::fromLatin1(name)))
            rec.setText(QString::fromLatin1(name), host.SettingText(kReportsSection, QString::fromUtf8(key)));

    // Parcel and holder.
    rec.set(QStringLiteral("scale"), host.CurrentScale());
    if (rec.has(QStringLiteral("polynum"))) {
        const QString address = parcel ? text(QbObject, QStringLiteral("Address")) : QString();
        const qsizetype sign = address.indexOf(QStringLiteral("№"));
        rec.setText(QStringLiteral("polynum"), sign < 0 ? QString() : address.mid(sign + 1).trimmed());
    }
    if (hasRecord(QiTechDoc) && !field(QiTechDoc, "Reg_Date").isNull())
        rec.setText(QStringLiteral("date1"),
                    VlmFunctions::DateToUkrWords(
                        QiTechDoc->fieldByName(QStringLiteral("Reg_Date")).AsDateTime().date()));
    if (decisionFound && rec.has(QStringLiteral("act_date1")))
        rec.setText(QStringLiteral("act_date1"),
                    VlmFunctions::DateToUkrWords(
                        QiDecision->fieldByName(QStringLiteral("Dec_Date")).AsDateTime().date()));
    DM2->LocateKoatuu(ikn, ksp.toInt());
    rec.setText(QStringLiteral("landarea"), DM2->AreaName);
    rec.setText(QStringLiteral("landregion"), DM2->RegionName);
    rec.setText(QStringLiteral("landadvice"), DM2->AdviceName);
    rec.setText(QStringLiteral("landcity"), DM2->PlaceName);
    rec.setText(QStringLiteral("landfarm"), DM2->KspName);

    const Precision::PrecisionSettings precision = PrecisionFromSettings();
    if (parcel) {
        const bool hectares = field(QbObject, "Area_Type").toInt() == 1;
        for (const auto& [name, column] : {std::pair{"area1", "Area"},
                                           {"area11", "Area_Ground"},
                                           {"area2", "Area_Field"},
                                           {"area5", "Area_Build"}}) {
            if (!rec.has(QString::fromLatin1(name)))
                continue;
            const double area = QbObject->fieldByName(QString::fromLatin1(column)).AsFloat();
            rec.set(QString::fromLatin1(name),
                    hectares ? Precision::RoundByPrecisionText(area / 10000, Precision::ParcelHectares, 0,
                                                               precision) +
                                   QStringLiteral(" га")
                             : Precision::RoundByPrecisionText(area, Precision::ParcelArea, 0, precision) +
                                   QStringLiteral(" кв.м"));
        }
    }
    const int points = hasRecord(TbPoint) ? TbPoint->recordCount() : 0;
    rec.set(QStringLiteral("pntcount"), QString::number(points));
    rec.set(QStringLiteral("signsnum"), QString::number(points - 1));
    if (rec.has(QStringLiteral("familysml")) && holder) {
        const QString name = text(TbUser, QStringLiteral("NameUser"));
        rec.setText(QStringLiteral("familysml"),
                    field(TbUser, "ID_TypeOwner").toInt() > 3 ? name : VlmFunctions::NameToInitials(name));
    }
    rec.setText(QStringLiteral("servituts"),
                hasRecord(TbServitut) ? QStringLiteral("існують") : QStringLiteral("не існують"));
    if (rec.has(QStringLiteral("typeuses1")) && holder &&
        locate(DM2->TbUses, QStringLiteral("ID_Uses"), field(TbUser, "ID_Uses"))) {
        host.SetReportVariable(QStringLiteral("LandUses"), text(DM2->TbUses, QStringLiteral("Name")));
        Dataset* uses = DM2->TbUsesLnk;
        if (hasRecord(uses)) {
            uses->first();
            rec.setText(QStringLiteral("typeuses1"), text(uses, QStringLiteral("NameUses")));
            uses->next();
            if (!uses->eof() && rec.has(QStringLiteral("typeuses2")))
                rec.setText(QStringLiteral("typeuses2"), text(uses, QStringLiteral("NameUses")));
        }
    }
    if (rec.has(QStringLiteral("mejnote1"))) {
        BuildBoundaryDescriptions();
        BuildLandExplication();
        for (int n = 1; n <= 20; ++n) {
            const BoundaryStretch s = n <= Stretches.size() ? Stretches[n - 1] : BoundaryStretch();
            const QString number = QString::number(n);
            rec.setText(QStringLiteral("MejFrom") + number, s.From);
            rec.setText(QStringLiteral("MejABC") + number, s.From + QStringLiteral(" до ") + s.UpTo);
            rec.setText(QStringLiteral("MejUpTo") + number, s.UpTo);
            rec.setText(QStringLiteral("MejNote") + number, s.Note.trimmed());
        }
    }
    rec.set(QStringLiteral("startdir"), host.StartPath());

    // Report variables.
    const QString regSection = QStringLiteral("Регистрация");
    auto setting = [&](const QString& section, const char* key) {
        return host.SettingText(section, QString::fromUtf8(key));
    };
    host.SetReportVariable(QStringLiteral("AdminContact"),
                           setting(kReportsSection, "Юридический адрес центра") + QLatin1Char(' ') +
                               setting(kReportsSection, "Контактная информация"));
    host.SetReportVariable(QStringLiteral("AdminCount"), setting(kReportsSection, "Банковские реквизиты"));
    host.SetReportVariable(QStringLiteral("equipment"),
                           setting(regSection, "Полевые работы выполнялись приборами"));
    host.SetReportVariable(QStringLiteral("verified"),
                           setting(regSection, "Технически опробованных (проверенных)"));
    host.SetReportVariable(QStringLiteral("methods"),
                           setting(regSection, "Методы камеральной обработки полевых измерений"));
    host.SetReportVariable(QStringLiteral("accuracy"), setting(regSection, "Точность выходной продукции"));
    static const std::pair<const char*, int> formats[] = {
        {"fdPoint", Precision::Coordinates},         {"fdLandAreaM", Precision::ParcelArea},
        {"fdLandAreaG", Precision::ParcelHectares},  {"fdPlanAreaM", Precision::OtherArea},
        {"fdExplAreaG", Precision::BalanceHectares}, {"fdExplAreaM", Precision::BalanceArea},
        {"fdLenLine", Precision::LineLength}};
    for (const auto& [name, kind] : formats) {
        const int zeros =
            std::clamp(int(VlmFunctions::StrToIntLenient(moduleHost().DecimalsText(kind))), 0, 20);
        host.SetReportVariable(QString::fromLatin1(name),
                               QStringLiteral("0.") + QString(zeros, QLatin1Char('0')));
    }
    // The point after the current one (the last point's own values at the
    // end); the point cursor stays where it was.
    if (hasRecord(TbPoint)) {
        const Dataset::Bookmark at = TbPoint->bookmark();
        TbPoint->next();
        host.SetReportVariable(QStringLiteral("Number"),
                               TbPoint->fieldByName(QStringLiteral("Number")).displayText());
        host.SetReportVariable(QStringLiteral("LenLine"),
                               TbPoint->fieldByName(QStringLiteral("LenLine")).displayText());
        if (TbPoint->bookmarkValid(at))
            TbPoint->gotoBookmark(at);
    }

    // The file is written whole; what it holds is kept for the templates.
    const QByteArray bytes = table.Bytes();
    table.Write(path);
    const DbaseTable written = DbaseTable::Parse(bytes, path);
    MergeBaseFields.clear();
    for (const DbaseField& f : written.Fields)
        MergeBaseFields << f.Name;
    MergeBaseValues = written.Records.value(0);
    return QString();
}
