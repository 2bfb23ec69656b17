/*
 * Keeps no state of its own: it works on the datasets of DM1 and DM2 or on one passed in, and
 * tells the outcome by return value. The register functions act on the row a dataset currently
 * stands on, asking before a deletion. The Take functions copy keys from the current rows of the
 * picker datasets into the document and leave posting to the caller, after which AfterSave
 * refreshes the lists. ShowNames goes the other way, from stored keys to text.
 */
#include "documents/techdocs/TechDocLogic.h"

#include "data/Data1.h"
#include "data/Data2.h"
#include "forms/FormProtocol.h"
#include "platform/dataset/Dataset.h"
#include "platform/dataset/DatasetField.h"
#include "platform/dialogs/Prompt.h"
#include "platform/sql/SqlRun.h"

#include <QSqlQuery>

using namespace Qt::StringLiterals;

namespace TechDocs {

namespace {
QVariant value(const Dataset& ds, const char* field) {
    return ds.fieldByName(QString::fromLatin1(field)).Value();
}
void set(Dataset& ds, const char* field, const QVariant& v) {
    ds.fieldByName(QString::fromLatin1(field)).setValue(v);
}
// The first column of the row the statement finds for the key; empty for
// a key of 0 or none.
QString nameOf(const char* sql, const QVariant& key) {
    if (key.isNull() || key.toLongLong() == 0 || !DM2)
        return QString();
    return SqlRun::firstRow(QString::fromLatin1(sql), {key}).value(0).toString();
}
// Lets the Take functions serve both a record that is only browsed and one the card is already
// changing.
void editIfBrowsing(Dataset& ds) {
    if (!Forms::editing(ds))
        ds.edit();
}
} // namespace

const QList<Documents::SortOrder>& Sorts() {
    static const QList<Documents::SortOrder> sorts = {
        {u"sbSortDate"_s, u"Сортировка по дате"_s, u"Order By Doc_Date"_s},
        {u"sbSortNumber"_s, u"Сортировка по номеру"_s, u"Order By Doc_Number"_s},
        {u"sbSortName"_s, u"Сортировка по наименованию документации"_s, u"Order By Name"_s},
        {u"sbSortCode"_s, u"Сортировка по порядку сохдания"_s, u"Order By ID_TechDoc"_s},
        {u"sbSortBarCode"_s, u"Сортировка по штрих-коду"_s, u"Order By ID_Kuatu"_s},
    };
    return sorts;
}

// Repeats the clause of sbSortDate in Sorts(), so the two must change together.
QString InitialOrder() {
    return QStringLiteral("Order By Doc_Date");
}

void SortBy(const QString& button) {
    Documents::SortBy(*DM1->QbTechDoc, Sorts(), button, QStringLiteral("ID_TechDoc"));
}

QString QuickFindCaption(QChar typed) {
    return typed.isDigit() ? u"Найти номер/штрих-код"_s : u"Найти заказчика"_s;
}

QString FindNumber(Dataset& docs, const QString& answer) {
    // Length alone decides: "351010600" has nine characters and is sought as a number,
    // "3510106000" has ten and is sought as a barcode.
    if (answer.size() < 10) {
        if (Documents::LocatePrefix(docs, QStringLiteral("Doc_Number"), {answer}))
            return QString();
        return u"Номер документации "_s + answer + u" не найден в базе !"_s;
    }
    // BarcodeForms supplies the spellings to try, so 0510106000000001 also finds a barcode stored
    // without its leading zero.
    if (Documents::LocatePrefix(docs, QStringLiteral("Barcode"), Documents::BarcodeForms(answer)))
        return QString();
    return u"Штрихкод "_s + answer + u" не найден в базе !"_s;
}

bool DeleteDoc(Dataset& docs) {
    if (!Forms::hasRows(docs))
        return false;
    if (!Prompt::confirm(u"Вы уверены, что хотите удалить техническую документацию "_s +
                         docs.fieldByName(QStringLiteral("Name")).AsString() + u" ?"_s))
        return false;
    docs.deleteRecord();
    return true;
}

bool CanAppendLink() {
    return DM1 && Forms::hasRows(*DM1->QbTechDoc);
}

bool CanDeleteLink() {
    // CanAppendLink comes first because it checks DM1, which the second half dereferences.
    return CanAppendLink() && Forms::hasRows(*DM1->TbTechDocLnk);
}

// ID_TechDoc is not written here; the row relies on the links dataset for its document, so call
// this only while CanAppendLink holds.
void AppendLink(const LinkPick& pick) {
    Dataset& links = *DM1->TbTechDocLnk;
    links.append();
    set(links, "ID_Object", pick.object);
    set(links, "ID_User", pick.user);
    set(links, "Address", pick.address);
    set(links, "NameUser", pick.nameUser);
    links.post();
}

bool DeleteLink() {
    // The row check precedes the question, so an empty list never prompts.
    if (!CanDeleteLink() || !Prompt::confirm(DeleteLinkQuestion()))
        return false;
    DM1->TbTechDocLnk->deleteRecord();
    return true;
}

bool CanSave(const QString& name, const QString& kuatu) {
    // Only length is checked, not form: " 351010000 " trims to nine characters and is refused,
    // while 3520100000:01:001:0001 passes.
    return !name.trimmed().isEmpty() && kuatu.trimmed().size() >= 10;
}

QStringList UsedNames() {
    QStringList names;
    DM2->FillStringsFromSql(QStringLiteral("Select Name From TechDoc Group by Name"), names, true, true);
    return names;
}

// The number is a parameter and not read from the document, so the territory can follow text still
// being typed.
Names ShowNames(const Dataset& doc, const QString& kuatu) {
    Names n;
    if (!DM2)
        return n;
    n.territory = Documents::TerritoryOf(kuatu);
    // The document's ID_TypeDoc holds the key that TypeTech calls ID_TypeTech.
    n.typeDoc = nameOf("Select Name From TypeTech Where ID_TypeTech = ?", value(doc, "ID_TypeDoc"));
    n.firm = nameOf("Select Name_Who From Firm Where ID_Firm = ?", value(doc, "ID_Firm"));
    n.people = nameOf("Select Family From People Where ID_People = ?", value(doc, "ID_People"));
    return n;
}

void TakeKind(Dataset& doc) {
    editIfBrowsing(doc);
    set(doc, "ID_TypeDoc", value(*DM2->TbTypeTech, "ID_TypeTech"));
}

void TakeFirm(Dataset& doc) {
    editIfBrowsing(doc);
    set(doc, "ID_Firm", value(*DM1->QbFirm, "ID_Firm"));
    // A representative of the firm chosen before is no one's here.
    Dataset& staff = *DM1->TbWorking;
    if (!staff.isActive())
        staff.open();
    if (Forms::hasRows(staff)) {
        // The dataset may stand on a row picked earlier, so it is moved to the first. With entries
        // in 2019 and 2010, the employee of 2010 is taken.
        staff.first();
        set(doc, "ID_People", value(staff, "ID_People"));
    } else {
        set(doc, "ID_People", QVariant());
    }
}

bool LocateFirm(const Dataset& doc) {
    const QVariant firm = value(doc, "ID_Firm");
    if (firm.isNull() || firm.toInt() <= 0)
        return false;
    if (!DM1->QbFirm->isActive())
        DM1->QbFirm->open();
    // Moves the shared QbFirm, whose current row TakeFirm reads; the document stays unchanged.
    return DM1->QbFirm->locate(QStringLiteral("ID_Firm"), firm);
}

void TakeWorking(Dataset& doc) {
    editIfBrowsing(doc);
    set(doc, "ID_People", value(*DM1->TbWorking, "ID_People"));
}

void AfterSave(Dataset& doc) {
    Documents::Reread(doc, QStringLiteral("ID_TechDoc"));
    // Reopened only if already in use, so that saving does not open a list nobody asked for.
    if (DM1->QiTechDoc->isActive()) {
        DM1->QiTechDoc->close();
        DM1->QiTechDoc->open();
    }
}

} // namespace TechDocs
