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

#include <QDir>
#include <QFileInfo>
#include <QSqlQuery>
#include <QSqlRecord>
#include <algorithm>

using namespace Qt::StringLiterals;

namespace {
const QString kReportsSection = u"Отчётные формы и госакты"_s;
const QString kMark = u"ю"_s;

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
    for (const QString& word : {u"управлін"_s, u"відділ"_s}) {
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

// A row of the field list `Export`.
struct ListRow {
    QString Name, Source, Column, Flag;
    int Size = 0;
};

// The field list in its current order; it is back on its row afterwards.
QList<ListRow> readFieldList(Dataset* list) {
    QList<ListRow> rows;
    const Dataset::Bookmark at = list->bookmark();
    for (list->first(); !list->eof(); list->next())
        rows.append({text(list, u"Name"_s).trimmed(), text(list, u"DataBase"_s).trimmed(),
                     text(list, u"FieldName"_s).trimmed(), text(list, u"Flag"_s),
                     list->fieldByName(u"Size"_s).AsInteger()});
    if (list->bookmarkValid(at))
        list->gotoBookmark(at);
    return rows;
}

// The fields of a new base: the rows marked for it; the refusal when a
// marked row cannot be a field or none is marked.
QString makeFields(const QList<ListRow>& rows, DbaseTable& table) {
    for (const ListRow& row : rows) {
        if (row.Flag != kMark)
            continue;
        if (row.Size < 1 || row.Size > 254 || row.Name.isEmpty())
            return u"Поле \"%1\" списка полей не может войти в базу слияния: "
                   "размер %2 вне пределов 1-254 !"_s.arg(row.Name)
                       .arg(row.Size);
        if (table.FieldIndex(row.Name) >= 0)
            return u"Поле \"%1\" указано в списке полей дважды !"_s.arg(row.Name);
        table.Fields.append({row.Name, row.Size});
    }
    if (table.Fields.isEmpty())
        return u"В списке полей нет полей, отмеченных для базы слияния !"_s;
    return QString();
}

QVariant field(Dataset* ds, const char* name) {
    return ds->fieldByName(QString::fromLatin1(name)).Value();
}

// Fills the merge base's record from the current parcel, its current
// holder and the holder's decision, one part of the record per step, and
// sets the documents' report variables.
class MergeBaseFill {
public:
    MergeBaseFill(TDM1& dm, MergeBaseHost& host, Record& rec)
        : dm(dm), host(host), rec(rec), parcel(hasRecord(dm.QbObject)), holder(hasRecord(dm.TbUser)),
          ikn(parcel ? text(dm.QbObject, u"IKN"_s).trimmed() : QString()),
          ksp(parcel ? field(dm.QbObject, "ID_KSP") : QVariant()) {}

    void openDecision();
    void fillByFieldList(const QList<ListRow>& rows);
    void fillTerritory();
    void fillDecision();
    void fillStateAct();
    void fillTechDocRight();
    void fillOffice();
    void fillParcelPlace();
    void fillAreas();
    void fillHolder();
    void fillBoundaries();
    void setReportVariables();

private:
    // Persons, firms and positions by key: false when not found.
    bool person(const QVariant& id, QString& family);
    // Name_Who, Name_Whom and Name_Towhom of a firm, into firmRow.
    bool firm(const QVariant& id);
    // The position of a person employed by a firm.
    bool position(const QVariant& firmId, const QVariant& peopleId, QString& name);

    TDM1& dm;
    MergeBaseHost& host;
    Record& rec;
    const bool parcel;
    const bool holder;
    const QString ikn;
    const QVariant ksp;
    bool decisionFound = false;
    QVariantList firmRow;
};

bool MergeBaseFill::person(const QVariant& id, QString& family) {
    const QVariantList row =
        rowOf(DbConnection::current(), u"Select Family From People Where ID_People = ?"_s, {id});
    family = row.value(0).toString();
    return !row.isEmpty();
}

bool MergeBaseFill::firm(const QVariant& id) {
    firmRow = rowOf(DbConnection::current(),
                    u"Select Name_Who, Name_Whom, Name_Towhom From Firm Where ID_Firm = ?"_s, {id});
    return !firmRow.isEmpty();
}

bool MergeBaseFill::position(const QVariant& firmId, const QVariant& peopleId, QString& name) {
    const QVariantList row = rowOf(DbConnection::current(),
                                   u"Select T.Name From Firm F, Working W, TypeWorking T "
                                   "Where F.ID_Firm = ? And W.ID_Firm = F.ID_Firm And "
                                   "W.ID_People = ? And T.ID_TypeWorking = W.ID_TypeWorking"_s,
                                   {firmId, peopleId});
    name = row.value(0).toString();
    return !row.isEmpty();
}

// The holder's decision, as one row by its key.
void MergeBaseFill::openDecision() {
    if (!holder)
        return;
    const QVariant id = field(dm.TbUser, "ID_Decision");
    if (id.isNull())
        return;
    dm.QiDecision->setSql(u"Select * From Decision Where ID_Decision = :Key"_s);
    dm.QiDecision->setParam(u"Key"_s, id);
    dm.QiDecision->open();
    decisionFound = !dm.QiDecision->isEmpty();
}

// Generic fill by the field list.
void MergeBaseFill::fillByFieldList(const QList<ListRow>& rows) {
    for (const ListRow& row : rows) {
        if (!rec.has(row.Name))
            continue;
        rec.set(row.Name, QString());
        const QString source = row.Source.toLower();
        auto from = [&](Dataset* ds) {
            if (hasRecord(ds) && ds->findField(row.Column))
                rec.setText(row.Name, ds->fieldByName(row.Column).displayText());
        };
        if (source == QLatin1String("object"))
            from(dm.QbObject);
        else if (source == QLatin1String("user"))
            from(dm.TbUser);
        else if (source == QLatin1String("decision")) {
            if (decisionFound)
                from(dm.QiDecision);
        } else if (source == QLatin1String("gosakt"))
            from(dm.QiGosAkt);
        else if (source == QLatin1String("regcard"))
            from(dm.QiRegCard);
        else if (source == QLatin1String("techdoc"))
            from(dm.QiTechDoc);
        else if ((source == QLatin1String("area") || source == QLatin1String("region")) && ikn.size() > 1 &&
                 locate(DM2->TbArea, u"ID_Area"_s, ikn.left(2).toInt())) {
            if (source == QLatin1String("area"))
                from(DM2->TbArea);
            else if (ikn.size() > 4 && locate(DM2->TbRegion, u"ID_Region"_s, ikn.mid(2, 3).toInt()))
                from(DM2->TbRegion);
        }
    }
}

void MergeBaseFill::fillTerritory() {
    DM2->LocateKoatuu(ikn, ksp.toInt());
    rec.setText(u"name_obl1"_s, DM2->AreaName);
    rec.setText(u"name_ray1"_s, DM2->RegionName);
    rec.setText(u"name_advi1"_s, DM2->AdviceName);
    rec.setText(u"name_Vill1"_s, DM2->PlaceName);
    rec.setText(u"name_ksp"_s, DM2->KspName);
    if (rec.has(u"name_stre1"_s))
        rec.setText(u"name_stre1"_s,
                    parcel ? DM2->GetStreetText(field(dm.QbObject, "ID_Street").toInt()) : QString());
}

void MergeBaseFill::fillDecision() {
    if (!decisionFound)
        return;
    const QVariant decisionFirm = field(dm.QiDecision, "ID_Firm");
    const QVariant decisionPeople = field(dm.QiDecision, "ID_People");
    if (rec.has(u"accepdecis"_s) && firm(decisionFirm))
        rec.setText(u"accepdecis"_s, firmRow.value(1).toString());
    QString family;
    if (rec.has(u"boss"_s) && person(decisionPeople, family))
        rec.setText(u"boss"_s, VlmFunctions::NameToInitials(family));
}

void MergeBaseFill::fillStateAct() {
    Dataset* act = dm.QiGosAkt;
    if (!hasRecord(act))
        return;
    const QVariant lndFirm = field(act, "Lnd_Firm"), lndPeople = field(act, "Lnd_People");
    const QVariant decFirm = field(act, "Dec_Firm"), decPeople = field(act, "Dec_People");
    QString value;
    if (rec.has(u"withground"_s) && firm(lndFirm))
        rec.setText(u"withground"_s, cutDepartment(firmRow.value(1).toString()));
    if (rec.has(u"writebn"_s) && person(decPeople, value))
        rec.setText(u"writebn"_s, VlmFunctions::NameToInitials(value));
    if (rec.has(u"writebd"_s) && position(decFirm, decPeople, value))
        rec.setText(u"writebd"_s, value);
    if (rec.has(u"saveas"_s) && firm(lndFirm))
        rec.setText(u"saveas"_s, cutDepartment(firmRow.value(2).toString()));
    if (rec.has(u"uprav"_s) && firm(lndFirm))
        rec.setText(u"uprav"_s,
                    firmRow.value(0).toString().contains(u"управл"_s) ? u"управління"_s : u"відділу"_s);
    if (rec.has(u"landboss"_s) && person(lndPeople, value))
        rec.setText(u"landboss"_s, VlmFunctions::NameToInitials(value));
    if (rec.has(u"writelbd"_s) && position(lndFirm, lndPeople, value))
        rec.setText(u"writelbd"_s, value);
    if (rec.has(u"Act_Pravo"_s))
        rec.setText(u"Act_Pravo"_s, locate(DM2->TbTypeLegal, u"ID_TypeLegal"_s, field(act, "ID_TypeLegal"))
                                        ? text(DM2->TbTypeLegal, u"Name"_s)
                                        : QString());
}

// The kind of the technical document, when the state act gave no right.
void MergeBaseFill::fillTechDocRight() {
    if (hasRecord(dm.QiTechDoc) && rec.has(u"Act_Pravo"_s) && rec.get(u"Act_Pravo"_s).isEmpty() &&
        locate(DM2->TbTypeTech, u"ID_TypeTech"_s, field(dm.QiTechDoc, "ID_TypeDoc")))
        rec.setText(u"Act_Pravo"_s, text(DM2->TbTypeTech, u"Name"_s));
}

// The office, from the settings.
void MergeBaseFill::fillOffice() {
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
}

// The scale, the parcel's number in its address, the documents' dates and
// the parcel's territory.
void MergeBaseFill::fillParcelPlace() {
    rec.set(u"scale"_s, host.CurrentScale());
    if (rec.has(u"polynum"_s)) {
        const QString address = parcel ? text(dm.QbObject, u"Address"_s) : QString();
        const qsizetype sign = address.indexOf(u"№"_s);
        rec.setText(u"polynum"_s, sign < 0 ? QString() : address.mid(sign + 1).trimmed());
    }
    if (hasRecord(dm.QiTechDoc) && !field(dm.QiTechDoc, "Reg_Date").isNull())
        rec.setText(u"date1"_s, VlmFunctions::DateToUkrWords(
                                    dm.QiTechDoc->fieldByName(u"Reg_Date"_s).AsDateTime().date()));
    if (decisionFound && rec.has(u"act_date1"_s))
        rec.setText(u"act_date1"_s, VlmFunctions::DateToUkrWords(
                                        dm.QiDecision->fieldByName(u"Dec_Date"_s).AsDateTime().date()));
    DM2->LocateKoatuu(ikn, ksp.toInt());
    rec.setText(u"landarea"_s, DM2->AreaName);
    rec.setText(u"landregion"_s, DM2->RegionName);
    rec.setText(u"landadvice"_s, DM2->AdviceName);
    rec.setText(u"landcity"_s, DM2->PlaceName);
    rec.setText(u"landfarm"_s, DM2->KspName);
}

// The parcel's areas in its own unit, rounded by precision class.
void MergeBaseFill::fillAreas() {
    const Precision::PrecisionSettings precision = PrecisionFromSettings();
    if (!parcel)
        return;
    const bool hectares = field(dm.QbObject, "Area_Type").toInt() == 1;
    for (const auto& [name, column] : {std::pair{"area1", "Area"},
                                       {"area11", "Area_Ground"},
                                       {"area2", "Area_Field"},
                                       {"area5", "Area_Build"}}) {
        if (!rec.has(QString::fromLatin1(name)))
            continue;
        const double area = dm.QbObject->fieldByName(QString::fromLatin1(column)).AsFloat();
        rec.set(QString::fromLatin1(name),
                hectares
                    ? Precision::RoundByPrecisionText(area / 10000, Precision::ParcelHectares, 0, precision) +
                          u" га"_s
                    : Precision::RoundByPrecisionText(area, Precision::ParcelArea, 0, precision) +
                          u" кв.м"_s);
    }
}

// The vertex count, the holder's name and uses, the servitudes.
void MergeBaseFill::fillHolder() {
    const int points = hasRecord(dm.TbPoint) ? dm.TbPoint->recordCount() : 0;
    rec.set(u"pntcount"_s, QString::number(points));
    rec.set(u"signsnum"_s, QString::number(points - 1));
    if (rec.has(u"familysml"_s) && holder) {
        const QString name = text(dm.TbUser, u"NameUser"_s);
        rec.setText(u"familysml"_s,
                    field(dm.TbUser, "ID_TypeOwner").toInt() > 3 ? name : VlmFunctions::NameToInitials(name));
    }
    rec.setText(u"servituts"_s, hasRecord(dm.TbServitut) ? u"існують"_s : u"не існують"_s);
    if (rec.has(u"typeuses1"_s) && holder && locate(DM2->TbUses, u"ID_Uses"_s, field(dm.TbUser, "ID_Uses"))) {
        host.SetReportVariable(u"LandUses"_s, text(DM2->TbUses, u"Name"_s));
        Dataset* uses = DM2->TbUsesLnk;
        if (hasRecord(uses)) {
            uses->first();
            rec.setText(u"typeuses1"_s, text(uses, u"NameUses"_s));
            uses->next();
            if (!uses->eof() && rec.has(u"typeuses2"_s))
                rec.setText(u"typeuses2"_s, text(uses, u"NameUses"_s));
        }
    }
}

// The first 20 stretches of the boundary, and the program's folder.
void MergeBaseFill::fillBoundaries() {
    if (rec.has(u"mejnote1"_s)) {
        // The stretches were collected when the build began.
        dm.BuildLandExplication();
        for (int n = 1; n <= 20; ++n) {
            const TDM1::BoundaryStretch s =
                n <= dm.Stretches.size() ? dm.Stretches[n - 1] : TDM1::BoundaryStretch();
            const QString number = QString::number(n);
            rec.setText(u"MejFrom"_s + number, s.From);
            rec.setText(u"MejABC"_s + number, s.From + u" до "_s + s.UpTo);
            rec.setText(u"MejUpTo"_s + number, s.UpTo);
            rec.setText(u"MejNote"_s + number, s.Note.trimmed());
        }
    }
    rec.set(u"startdir"_s, host.StartPath());
}

// The report variables taken from the settings alone: they are set before
// every build, so a template reads them even when the base is not made.
void setSettingVariables(MergeBaseHost& host) {
    const QString regSection = u"Регистрация"_s;
    auto setting = [&](const QString& section, const char* key) {
        return host.SettingText(section, QString::fromUtf8(key));
    };
    host.SetReportVariable(u"AdminContact"_s, setting(kReportsSection, "Юридический адрес центра") +
                                                  QLatin1Char(' ') +
                                                  setting(kReportsSection, "Контактная информация"));
    host.SetReportVariable(u"AdminCount"_s, setting(kReportsSection, "Банковские реквизиты"));
    host.SetReportVariable(u"equipment"_s, setting(regSection, "Полевые работы выполнялись приборами"));
    host.SetReportVariable(u"verified"_s, setting(regSection, "Технически опробованных (проверенных)"));
    host.SetReportVariable(u"methods"_s,
                           setting(regSection, "Методы камеральной обработки полевых измерений"));
    host.SetReportVariable(u"accuracy"_s, setting(regSection, "Точность выходной продукции"));
    for (const auto& [name, format] : ReportNumberFormats())
        host.SetReportVariable(name, format);
}

void MergeBaseFill::setReportVariables() {
    // The point after the current one (the last point's own values at the
    // end); the point cursor stays where it was.
    Dataset* points = dm.TbPoint;
    if (hasRecord(points)) {
        const Dataset::Bookmark at = points->bookmark();
        points->next();
        host.SetReportVariable(u"Number"_s, points->fieldByName(u"Number"_s).displayText());
        host.SetReportVariable(u"LenLine"_s, points->fieldByName(u"LenLine"_s).displayText());
        if (points->bookmarkValid(at))
            points->gotoBookmark(at);
    }
}
} // namespace

void TDM1::BuildMergeBase(bool force) {
    const QString refusal = BuildMergeBaseOrRefusal(force);
    if (!refusal.isEmpty())
        Prompt::warning(refusal);
}

QString TDM1::BuildMergeBaseOrRefusal(bool force) {
    MergeBaseFields.clear();
    MergeBaseValues.clear();
    setSettingVariables(mergeBaseHost());
    // The boundary description is a report variable of its own: a template
    // reads it whichever fields the list holds.
    if (QbObject && QbObject->isActive() && !QbObject->isEmpty())
        BuildBoundaryDescriptions();
    else
        Stretches.clear();
    Dataset* list = DM2 ? DM2->TbExport : nullptr;
    if (!list || !list->isActive() || list->isEmpty())
        return u"Операция не может быть выполнена, т.к. база данных Export.db не открыта "
               "или в ней отсутствуют записи !"_s;
    MergeBaseHost& host = mergeBaseHost();
    const QString fileName =
        MergeBaseFileName(host.SettingText(kReportsSection, u"Наименование базы данных слияния"_s));
    if (fileName.isEmpty())
        return u"База данных слияния должна быть таблицей dBASE (*.dbf): измените "
               "настройку \"Наименование базы данных слияния\" !"_s;
    const QString path = host.ReportPath() + fileName;
    const QList<ListRow> rows = readFieldList(list);

    DbaseTable table;
    if (force || !QFileInfo::exists(path)) {
        const QString refusal = makeFields(rows, table);
        if (!refusal.isEmpty())
            return refusal;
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

    MergeBaseFill fill(*this, host, rec);
    fill.openDecision();
    fill.fillByFieldList(rows);
    fill.fillTerritory();
    fill.fillDecision();
    fill.fillStateAct();
    fill.fillTechDocRight();
    fill.fillOffice();
    fill.fillParcelPlace();
    fill.fillAreas();
    fill.fillHolder();
    fill.fillBoundaries();
    fill.setReportVariables();

    // The file is written whole; what it holds is kept for the templates. A
    // fresh working folder has no templates folder yet: it is made here.
    const QByteArray bytes = table.Bytes();
    const QString folder = QFileInfo(path).absolutePath();
    try {
        if (!QDir().mkpath(folder))
            throw VlmError(u"Не удалось создать папку %1"_s.arg(QDir::toNativeSeparators(folder)));
        table.Write(path);
    } catch (const VlmError& e) {
        return u"База данных слияния не записана в папку %1 (%2). Укажите существующую папку, открытую "
               "для записи, в настройке \"Путь к шаблонам документов\" (страница \"Путь к служебным "
               "файлам\")."_s.arg(QDir::toNativeSeparators(folder), e.message());
    }
    const DbaseTable written = DbaseTable::Parse(bytes, path);
    MergeBaseFields.clear();
    for (const DbaseField& f : written.Fields)
        MergeBaseFields << f.Name;
    MergeBaseValues = written.Records.value(0);
    return QString();
}
