/*
 * Turns a folder of Paradox files into filtered, sorted row lists that can be searched by link
 * value. OpenSourceTables walks kTables in order: it finds and reads the file, checks the columns,
 * settles the order, filters with passes, sorts with compareValues and files the rows under
 * Data5Key. A caller then takes a value from a master row, gets the detail rows from RowsOf and
 * reads their fields with Value. Row numbers are positions in Source->Records throughout, not
 * positions in the filtered Rows.
 */
#include "exchange/prevversion/Data5.h"

#include "platform/VlmError.h"

#include <QDate>
#include <QDateTime>
#include <QDir>
#include <QFileInfo>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace {

// Which records a component shows. Note.Db is opened twice with opposite filters: TbOther gets the
// rows of Type 1 and TbNote those of any other Type.
enum class Filter { None, Marked, TypeIs1, TypeNot1 };

// One component over one file; several components may share a file with a different filter, master
// or link. Without an index, Order and LinkField are used as written. With one, the first field of
// the index becomes the link field, and LinkField serves only when the index cannot be found.
// Empty Master and LinkField make a table with no link index, whose rows can be reached only by
// walking Rows.
struct Definition {
    const char* Component;
    const char* File;
    const char* Order; // fields "A;B", or the name of a secondary index
    bool Index;
    const char* Master;      // component
    const char* MasterField; // of the master
    const char* LinkField;   // of this table; for an index, when the index file is missing
    Filter Rows;
};

// In the order they are opened.
const Definition kTables[] = {
    {"TbSubVlm", "SubVlm.DB", "House", false, "", "", "", Filter::Marked},
    {"TbPoligon", "Poligon.db", "SubVlm", true, "TbSubVlm", "Code", "SubVlm", Filter::None},
    {"TbPlan", "PLAN.Db", "AliasPlanCGN", true, "TbSubVlm", "Code", "AliasPlan", Filter::None},
    {"TbSubPlan", "SUBPLAN.Db", "AliasSubPlan;SortNumber", false, "TbPlan", "Code", "AliasSubPlan",
     Filter::None},
    {"TbAgro", "AGRO.Db", "AliasAgro;NameAgro", false, "TbSubVlm", "Code", "AliasAgro", Filter::None},
    {"TbSubAgro", "SUBAGRO.Db", "AliasSubAgro;SortNumber", false, "TbAgro", "Code", "AliasSubAgro",
     Filter::None},
    {"TbServitut", "SERVITUT.DB", "KeyAliasCode", true, "TbSubVlm", "Code", "AliasCode", Filter::None},
    {"TbPntOther", "PntOther.Db", "AliasOther;SortNumber", false, "TbServitut", "Code", "AliasOther",
     Filter::None},
    {"TbRestrict", "RESTRICT.DB", "KeyAliasCode", true, "TbSubVlm", "Code", "AliasCode", Filter::None},
    {"TbOrenda", "ORENDA.DB", "KeyAliasCode", true, "TbSubVlm", "Code", "AliasCode", Filter::None},
    {"TbMortgage", "MORTGAGE.DB", "KeyAliasCode", true, "TbSubVlm", "Code", "AliasCode", Filter::None},
    {"TbRight", "Rights.DB", "Code_SubVlm;Decision_Date", false, "TbSubVlm", "Code", "Code_SubVlm",
     Filter::None},
    {"TbVlm", "Vlm.DB", "Poligon", false, "TbSubVlm", "Code", "Poligon", Filter::None},
    {"TsVlm", "Vlm.Db", "Code", false, "TbRight", "Code_Vlm", "Code", Filter::None},
    {"TbCut", "Cut.DB", "Alias", false, "TbVlm", "Code", "Alias", Filter::None},
    {"TbDuplicat", "Duplicat.Db", "AliasCode;Date", false, "TbVlm", "Code", "AliasCode", Filter::None},
    {"TbCertific", "Certific.Db", "AliasCode;Date", false, "TbVlm", "Code", "AliasCode", Filter::None},
    {"TbRegistr", "Registr.Db", "Code_Vlm;Decision_Date", false, "TbVlm", "Code", "Code_Vlm", Filter::None},
    {"TbAllocation", "Allocation.Db", "Code_Vlm;Decision_Date", false, "TbVlm", "Code", "Code_Vlm",
     Filter::None},
    {"TbPrivilege", "Privilege.Db", "Code_Vlm;Reg_Date", false, "TbVlm", "Code", "Code_Vlm", Filter::None},
    {"TbMinistry", "Ministry.DB", "Code", false, "TbVlm", "R_Name", "Code", Filter::None},
    {"TsMinistry", "Ministry.DB", "Code", false, "TbAllocation", "R_Name", "Code", Filter::None},
    {"TbCity", "city.DB", "Code", false, "TbVlm", "Adr_Sity", "Code", Filter::None},
    {"TsCity", "city.DB", "Code", false, "TbAllocation", "Decision_City", "Code", Filter::None},
    {"TbStreets", "STREETS.Db", "ID_Kuatu;NameStreet", false, "", "", "", Filter::None},
    {"TbNaz", "Naz.DB", "Name", false, "", "", "", Filter::None},
    {"TbFirms", "FIRMS.Db", "ID_Firm", false, "TbNaz", "ID_Firms", "ID_Firm", Filter::None},
    {"TbRoad", "Road.DB", "AliasCode", false, "TbSubVlm", "Code", "AliasCode", Filter::None},
    {"TbPlanNote", "PLANNOTE.Db", "AliasPlanNote;X;Y", false, "TbPlan", "Code", "AliasPlanNote",
     Filter::None},
    {"TbBuildings", "Buildings.Db", "ID_Plan;Type", false, "TbPlan", "Code", "ID_Plan", Filter::None},
    {"TbFloors", "Floors.Db", "ID_Plan;Floor", false, "TbPlan", "Code", "ID_Plan", Filter::None},
    {"TsKSP", "KSP.DB", "Code_KSP", false, "TbSubVlm", "Ixp21", "Code_KSP", Filter::None},
    {"TbOther", "Note.Db", "SubVlm;Note", false, "TbSubVlm", "Code", "SubVlm", Filter::TypeIs1},
    {"TbNote", "Note.Db", "SubVlm;Note", false, "TbSubVlm", "Code", "SubVlm", Filter::TypeNot1},
    {"TbPntNote", "PntNote.Db", "AliasNote;SortNumber", false, "TbNote", "Code", "AliasNote", Filter::None},
    {"TbPntTypes", "PntTypes.Db", "Name", false, "", "", "", Filter::None},
};

// Null first, then numbers by value, dates by day, texts without regard to case.
int compareValues(const QVariant& a, const QVariant& b) {
    // Two Nulls are equal, and a single Null gives 0 - 1 = -1 on the left or 1 - 0 = 1 on the
    // right, so it sorts first either way.
    if (!a.isValid() || !b.isValid())
        return int(a.isValid()) - int(b.isValid());
    const int ta = a.typeId();
    // One text is enough to compare both sides as texts.
    if (ta == QMetaType::QString || b.typeId() == QMetaType::QString)
        return a.toString().compare(b.toString(), Qt::CaseInsensitive);
    if (ta == QMetaType::QDate || ta == QMetaType::QDateTime || ta == QMetaType::QTime)
        return QVariant::compare(a, b) == QPartialOrdering::Less      ? -1
               : QVariant::compare(a, b) == QPartialOrdering::Greater ? 1
                                                                      : 0;
    if (ta == QMetaType::Bool)
        return int(a.toBool()) - int(b.toBool());
    if (ta == QMetaType::QByteArray)
        return a.toByteArray() < b.toByteArray() ? -1 : (a.toByteArray() == b.toByteArray() ? 0 : 1);
    // What is left is numeric, so whole and fractional columns meet as doubles.
    const double x = a.toDouble(), y = b.toDouble();
    return x < y ? -1 : (x > y ? 1 : 0);
}

// The fields of a named secondary index, from the index file of that name
// beside the table (".X*" or ".Y*" files whose header names the index);
// only its leading fields that are columns of the table count.
QStringList indexFields(const QString& tablePath, const QString& index, const ParadoxTable& table) {
    // The index name is looked for inside the headers, because the file names carry only the
    // table's name and an extension that does not tell which index it is.
    const QFileInfo info(tablePath);
    const QString base = info.completeBaseName();
    const QStringList entries = QDir(info.absolutePath()).entryList(QDir::Files);
    for (const QString& e : entries) {
        const QFileInfo f(e);
        if (f.completeBaseName().compare(base, Qt::CaseInsensitive) != 0)
            continue;
        const QString ext = f.suffix().toUpper();
        // The letter alone is not enough: at least one more character must follow the X or Y.
        if (!(ext.startsWith(QLatin1Char('X')) || ext.startsWith(QLatin1Char('Y'))) || ext.size() < 2)
            continue;
        ParadoxTable header;
        try {
            header = ParadoxTable::ReadHeader(QDir(info.absolutePath()).filePath(e));
        } catch (const VlmError&) {
            // An index file that cannot be read is passed over like one with another name, since a
            // lost index costs only the order and the caller has a fallback for it.
            continue;
        }
        if (header.TableName.compare(index, Qt::CaseInsensitive) != 0)
            continue;
        QStringList fields;
        for (const ParadoxField& field : header.Fields) {
            // Stops at the first field the table lacks instead of skipping it: a later field moved
            // up into its place would describe a different order.
            if (table.FieldIndex(field.Name) < 0)
                break;
            fields.append(field.Name);
        }
        // A matching header without any usable leading field does not end the search; the next
        // file may still serve.
        if (!fields.isEmpty())
            return fields;
    }
    // An empty list is the sign for OpenSourceTables to build an order of its own.
    return {};
}

// Relies on OpenSourceTables having required the "OK" or "Type" column for these filters; a
// missing one would give -1 as the position in the row.
bool passes(const Definition& d, const ParadoxTable& t, const QVariantList& row) {
    switch (d.Rows) {
    case Filter::None:
        return true;
    case Filter::Marked: {
        const QVariant v = row[t.FieldIndex(QStringLiteral("OK"))];
        // Only the exact lower-case letter marks a row; Null, a capital or a longer text leaves
        // the parcel out of the import.
        return v.isValid() && v.toString() == u"ю"_s;
    }
    case Filter::TypeIs1:
    case Filter::TypeNot1: {
        // A Null type passes neither comparison.
        const QVariant v = row[t.FieldIndex(QStringLiteral("Type"))];
        if (!v.isValid())
            return false;
        // One comparison serves both filters. Type 1 gives true and passes only TypeIs1; Type 3
        // gives false and passes only TypeNot1.
        return (v.toDouble() == 1) == (d.Rows == Filter::TypeIs1);
    }
    }
    return true;
}

} // namespace

// The leading letter keeps kinds of value apart, so the text "5" becomes "s5" and the number 5
// becomes "n5", and the two never match. A whole 5 and a fractional 5.0 both become "n5". A
// date-time keeps its time to the millisecond, so its key differs from that of a plain date.
QString Data5Key(const QVariant& value) {
    // Two Nulls have the same empty key. Code that compares keys directly must rule Null out first
    // if Nulls are not to match.
    if (!value.isValid())
        return QString();
    switch (value.typeId()) {
    case QMetaType::QString:
        return QStringLiteral("s") + value.toString().toUpper();
    case QMetaType::QDate:
        return QStringLiteral("d") + value.toDate().toString(Qt::ISODate);
    case QMetaType::QDateTime:
        return QStringLiteral("d") + value.toDateTime().toString(Qt::ISODateWithMs);
    case QMetaType::QByteArray:
        return QStringLiteral("b") + QString::fromLatin1(value.toByteArray().toHex());
    default:
        // Seventeen significant digits tell any two different doubles apart, so unequal numbers do
        // not fall under one key.
        return QStringLiteral("n") + QString::number(value.toDouble(), 'g', 17);
    }
}

// The row is a record number as found in Rows or given by RowsOf. The column test comes first, and
// Column gives -1 when there is no source, so Source is not touched in an unopened table.
QVariant Data5Table::Value(int row, const QString& column) const {
    const int c = Column(column);
    if (c < 0 || row < 0 || row >= Source->Records.size())
        return QVariant();
    return Source->Records[row][c];
}

// A Null master value has no details, even if detail rows with a Null link exist. An unknown value
// gives an empty list, so callers can loop over the result without a test.
QList<int> Data5Table::RowsOf(const QVariant& masterValue) const {
    if (!masterValue.isValid())
        return {};
    return ByLink.value(Data5Key(masterValue));
}

// Built once, on the first call. Components without an entry, such as TbPntOther or TbBuildings,
// are checked only for the fields of their order, link and filter. A column newly read by the
// import belongs here, so that an older folder is refused at opening and not in the middle of a
// parcel.
const QMap<QString, QStringList>& TDM5::NamedColumns() {
    static const QMap<QString, QStringList> columns = [] {
        // Splits at commas without trimming, so a blank would become part of a name, and a piece
        // of text continued on the next line has to end with its comma.
        auto list = [](const char* text) { return QString::fromUtf8(text).split(QLatin1Char(',')); };
        QMap<QString, QStringList> m;
        m["TbSubVlm"] = list("Code,OK,Ixp21,IdentificationCode,Ixp1,Ixp2,Ixp3,Ixp4,Ixp5,Ixp11,Coord_system,"
                             "Coord_param,Coord_definition,Flag1,Flag4,Perimetr,House,Num_Flat,Num_GrpHouse,"
                             "Num_House,ID_Street,S,Public_area,Public_cut,Planshet,ZarisNum,PopSX,PopS,XMin,"
                             "YMin,XMax,YMax,Bring_X,CostTax,DateCreate,CostMarket,DateDestroy,Doing");
        m["TbPoligon"] =
            list("PutNumber,PntName,Litera,SubLitera,PntType,PntCount,Vector,Gradus,OpisMej,OpisDel,"
                 "OpisAdr,SubVector,SubGradus,SubOpisMej,SubOpisDel,SubOpisAdr");
        m["TbPntTypes"] = list("PntTypes,Name,TextSymbol,Buffer");
        m["TsKSP"] = list("Code_KSP,Name_KSP,Phone,Address,PeopleComplite,AreaComplite");
        m["TbStreets"] = list("Code_Streets,NameStreet,NAMEWHOM,CODE_INDEX,NOTE,TypeStreet,ID_Kuatu");
        m["TbPlan"] = list("Code,NamePlan,Groupe,S,P,Type6Zem,TypeUse6Zem,CentralPointY,Kof,OutText,TypePlan,"
                           "TypeUse,Styles,Fonts,Color");
        m["TbPlanNote"] = list("X,Y");
        m["TbFloors"] = list("ID_Type,Floor,Area,NameRoom,Note,Flag");
        m["TbSubPlan"] = list("Flag,SortNumber,Number,X,Y,Z,LenLine");
        // Must follow the TbSubPlan entry: reading a key not yet set would quietly put in an empty
        // list and check nothing.
        m["TbSubAgro"] = m["TbSubPlan"];
        m["TbAgro"] = list("Code,NameAgro,S,P,UseAgro,Flag,MoveX,MoveY");
        m["TbRoad"] = list("X1,Y1");
        m["TbOther"] = list("Type,X,Y,PntTypes");
        m["TbNote"] = list("Code,Type,PntTypes,Fonts,Size,S,P");
        m["TbServitut"] =
            list("Code,ID_TypeDoc,ID_TypeServitut,ID_TypeLimitation,ID_TypePayment,CostServitut,S,P,"
                 "DocDate,DocNumber,IdentCode,ManName,Note");
        m["TbOrenda"] = list("FirstDate,Family,Tax");
        m["TbMortgage"] = list("FirstDate,LastDate,NumberDocument,Sum,CreditorCode");
        m["TbNaz"] = list("Code,Name,Address,Phone,FIO_whum,ID_Firms");
        m["TbFirms"] =
            list("Name_who,NameSmall,Name_whom,Name_towhom,Address,Phone,ID_Number,ID_Certificate,PDV,"
                 "ID_TaxPDV");
        m["TbVlm"] =
            list("Code,R_Date,R_Number,Date,Sum,Flag3,TaxCode,Family,Name,NameOld,Country,ID_Kuatu,"
                 "ID_Street,NUM_HOUSE,NUM_GRPHOUSE,NUM_FLAT,Adr_House,Phone,Citizenship,DateBirthes1,"
                 "Code_TypeDoc,Pas_Serial,Pas_Number,Pas_DateV,PassportGiven,Flag1,Pas_DateR,"
                 "Act_TypeUses,Personal,DateFirst,DateLast,Cut,Code_TPerson,Poligon2,Adr_Sity,R_Name,"
                 "Act_Number,Naznach,ACT_PRAVO,Flag2,Act_Date,Act_NumberR,IdentificationsCode,DateBirthes2,"
                 "Date_Infill,DateBirthes3,Date_Reg");
        m["TbRegistr"] = list(
            "Reg_NumTech,PayDocDate,PayDocNum,ExpertDate,ExpertNumber,ID_TypeTechDoc,Code_Uses,AktRegDate,"
            "AktPassDate,AktRegBNum,AktRegRNum,DocCertified,Code_Take,SerRegCard,NumRegCard,ID_TypeRight,"
            "ID_Doing,DateIn,RegNote,ChangesName");
        m["TbRight"] = list("Code_Vlm,Date_Delete,FlagParent");
        m["TbCity"] = list("Code,City,AccepDecision,Region,Area,WriteBN,Boss,WithGrounds,Uprav,LandBoss");
        m["TsCity"] = list("Code,AccepDecision,Region,Area,WriteBN,Boss");
        m["TbMinistry"] = list("Code,Name");
        // Copied from the entry just above, so the two have to stay in this order.
        m["TsMinistry"] = m["TbMinistry"];
        m["TbAllocation"] = list("Code,DateFirst,DateLast,Act_TypeUses,Code_Uses,R_Name,Decision_City,"
                                 "Decision_Date,Decision_Num,Code_Take");
        m["TbCertific"] = list("Serial,Number,Date");
        m["TbPrivilege"] = list("Reg_Date,Reg_Number,Priv_Cut,Reg_Type,Priv_Type");
        m["TbCut"] = list("Date,Number,Rigth,Cut,DateReg,DateCreate,DateDestroy");
        return m;
    }();
    return columns;
}

void TDM5::OpenSourceTables(const QString& folder, const QString& kspFolder) {
    // Closing first and gathering the new tables in a local map until the last line means that a
    // throw on the way leaves nothing open, not the tables of the former folder.
    CloseSourceTables();
    QMap<QString, Data5Table> tables;
    QHash<QString, std::shared_ptr<const ParadoxTable>> files; // one read per file
    for (const Definition& d : kTables) {
        Data5Table t;
        t.Component = QString::fromLatin1(d.Component);
        t.File = QString::fromLatin1(d.File);
        const QString dir =
            (t.Component == QLatin1String("TsKSP") && !kspFolder.isEmpty()) ? kspFolder : folder;
        t.Path = FindFileIgnoringCase(dir, t.File);
        if (t.Path.isEmpty())
            throw VlmError(u"Не найдена таблица %1 в папке %2"_s.arg(t.File, QDir::toNativeSeparators(dir)));
        // Keyed by the file found and not by the component, so TbOther and TbNote share one copy
        // of Note.Db in memory and differ only in their row lists.
        const QString key = QFileInfo(t.Path).absoluteFilePath();
        if (!files.contains(key))
            files.insert(key, std::make_shared<const ParadoxTable>(ParadoxTable::Read(t.Path)));
        t.Source = files.value(key);
        const ParadoxTable& src = *t.Source;

        // Names the file's full path in the message, as the same table name may exist in both the
        // chosen folder and the KSP folder.
        auto require = [&](const QString& column) {
            if (src.FieldIndex(column) < 0)
                throw VlmError(u"В таблице %1 нет поля \"%2\""_s.arg(t.Path, column));
        };
        for (const QString& c : NamedColumns().value(t.Component))
            require(c);
        t.Master = QString::fromLatin1(d.Master);
        t.MasterField = QString::fromLatin1(d.MasterField);
        if (d.Index) {
            t.Order = indexFields(t.Path, QString::fromLatin1(d.Order), src);
            if (t.Order.isEmpty()) {
                // Without its index a table is ordered by the link field and then by the first
                // numbering field it has. TbPoligon, for instance, falls back to SubVlm;PutNumber,
                // which still keeps the vertices of a parcel in sequence.
                t.Order = {QString::fromLatin1(d.LinkField)};
                for (const char* extra : {"PutNumber", "SortNumber"})
                    if (src.FieldIndex(QString::fromLatin1(extra)) >= 0) {
                        t.Order.append(QString::fromLatin1(extra));
                        break;
                    }
                t.OrderNote = u"%1: индекс \"%2\" не найден, порядок по полям %3"_s.arg(
                    t.File, QString::fromLatin1(d.Order), t.Order.join(QLatin1Char(';')));
            }
            // Rows are linked by the first field of the index actually found, which need not be
            // the field named in kTables.
            t.LinkField = t.Order.first();
        } else {
            t.Order = QString::fromLatin1(d.Order).split(QLatin1Char(';'));
            t.LinkField = QString::fromLatin1(d.LinkField);
        }
        // These checks come before the positions are taken below, because a position of -1 would
        // read outside the record.
        for (const QString& c : t.Order)
            require(c);
        if (!t.LinkField.isEmpty())
            require(t.LinkField);
        if (d.Rows == Filter::Marked)
            require(QStringLiteral("OK"));
        if (d.Rows == Filter::TypeIs1 || d.Rows == Filter::TypeNot1)
            require(QStringLiteral("Type"));

        QList<int> columns;
        for (const QString& c : t.Order)
            columns.append(src.FieldIndex(c));
        for (int r = 0; r < src.Records.size(); ++r)
            if (passes(d, src, src.Records[r]))
                t.Rows.append(r);
        // A stable sort leaves rows with equal order fields as they stand in the file, so each run
        // imports them in the same sequence.
        std::stable_sort(t.Rows.begin(), t.Rows.end(), [&](int a, int b) {
            for (int c : columns) {
                // The first field that differs decides; the next one is looked at only on a tie.
                const int cmp = compareValues(src.Records[a][c], src.Records[b][c]);
                if (cmp)
                    return cmp < 0;
            }
            return false;
        });
        // Filled from the sorted Rows, so each list under a key is already in the table's order
        // and holds no row the filter rejected. Rows with a Null link are reachable only through
        // Rows.
        if (!t.LinkField.isEmpty()) {
            const int link = src.FieldIndex(t.LinkField);
            for (int r : std::as_const(t.Rows)) {
                const QVariant& v = src.Records[r][link];
                if (v.isValid())
                    t.ByLink[Data5Key(v)].append(r);
            }
        }
        tables.insert(t.Component, t);
    }
    // The masters' link fields, once every table is there.
    for (const Data5Table& t : std::as_const(tables))
        if (!t.Master.isEmpty() && tables[t.Master].Column(t.MasterField) < 0)
            throw VlmError(u"В таблице %1 нет поля \"%2\""_s.arg(tables[t.Master].Path, t.MasterField));
    m_tables = tables;
}

void TDM5::CloseSourceTables() {
    m_tables.clear();
}

// The reference points into m_tables and stays good only until the tables are opened again or
// closed.
const Data5Table& TDM5::Table(const QString& component) const {
    const auto it = m_tables.constFind(component);
    if (it == m_tables.constEnd())
        throw VlmError(u"Таблица %1 не открыта"_s.arg(component));
    return *it;
}

QStringList TDM5::OrderNotes() const {
    QStringList notes;
    // The map is walked by component name, so the notes come in that order and not in the order of
    // opening.
    for (const Data5Table& t : m_tables)
        if (!t.OrderNote.isEmpty())
            notes.append(t.OrderNote);
    return notes;
}
