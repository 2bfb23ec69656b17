/*
 * Holds the rules of the state acts apart from their windows: sorting, quick find, links to
 * parcels and holders, lookup of names, and the making of a registration book entry from an act.
 * The functions work on the current rows of the DM1 datasets, so the caller's position in them is
 * part of the input. The longest path is BookEntryFromAct, which finds or fills an entry, hands it
 * to an editor callback and writes the resulting number back to the act. Lookups that find nothing
 * leave their fields alone.
 */
#include "documents/acts/GosaktLogic.h"

#include "common/VlmFunctions.h"
#include "data/Data1.h"
#include "data/RegisterNumberValue.h"
#include "documents/books/BookLogic.h"
#include "forms/FormProtocol.h"
#include "platform/VlmError.h"
#include "platform/dataset/Dataset.h"
#include "platform/dataset/DatasetField.h"
#include "platform/dialogs/Prompt.h"
#include "platform/sql/SqlDialect.h"
#include "platform/sql/SqlRun.h"

#include <QSqlQuery>
#include <cmath>

using namespace Qt::StringLiterals;

namespace Gosakts {

namespace {
QVariant value(const Dataset& ds, const char* field) {
    return ds.fieldByName(QString::fromLatin1(field)).Value();
}
QString text(const Dataset& ds, const char* field) {
    return ds.fieldByName(QString::fromLatin1(field)).AsString();
}
void set(Dataset& ds, const char* field, const QVariant& v) {
    ds.fieldByName(QString::fromLatin1(field)).setValue(v);
}
QVariantList row(const QString& sql, const QVariantList& binds) {
    return SqlRun::firstRow(sql, binds);
}
// The firm's Name_Who and the name of its employee, when both are found.
std::pair<QString, QString> firmAndEmployee(const QVariant& firm, const QVariant& people) {
    std::pair<QString, QString> r;
    // Ids of 0 or below count as no firm, just like null. Both names then stay null strings, which
    // FillEntryFromAct tests for.
    if (firm.isNull() || firm.toInt() <= 0)
        return r;
    const QVariantList f = row(QStringLiteral("Select Name_Who From Firm Where ID_Firm = ?"), {firm});
    if (f.isEmpty())
        return r;
    r.first = f.value(0).toString();
    if (!people.isNull()) {
        // The join through Working gives a name only to someone employed at this very firm. If
        // person 7 has no Working row for firm 3, the firm's name comes back alone.
        const QVariantList p =
            row(QStringLiteral("Select P.Family From Working W, People P Where W.ID_Firm = ? "
                               "And W.ID_People = ? And P.ID_People = W.ID_People"),
                {firm, people});
        if (!p.isEmpty())
            r.second = p.value(0).toString();
    }
    return r;
}
} // namespace

const QList<Documents::SortOrder>& Sorts() {
    // The first string is the button's objectName, by which SortBy() finds the clause; the two
    // must stay equal.
    static const QList<Documents::SortOrder> sorts = {
        {u"sbSortBarCode"_s, u"Сортировка по кадастровому номеру"_s, u"Order By ID_Kuatu"_s},
        // Numbers of one series by value, leading zeros aside.
        {u"sbSortNumber"_s, u"Сортировка по номеру государственного акта"_s, u"Order By Blank_Num_Value"_s},
        {u"sbSortStatus"_s, u"Сортировка по состоянию записей"_s, u"Order By ID_TypeStatus"_s},
        {u"sbSortCode"_s, u"Сортировка по порядку создания"_s, u"Order By ID_GosAkt"_s},
        {u"sbSortDate"_s, u"Сортировка по дате состояния"_s, u"Order By G_Date, ID_TypeStatus"_s},
        {u"sbSortTypeAkt"_s, u"Сортировка по форме государственного акта"_s,
         u"Order By ID_TypeLegal, Blank_Num_Value"_s},
    };
    return sorts;
}

QString InitialOrder() {
    return QStringLiteral("Order By Blank_Num_Value");
}

void SortBy(const QString& button) {
    Documents::SortBy(*DM1->QbGosAkt, Sorts(), button, QStringLiteral("ID_Gosakt"));
}

// Has to split on the same test as QuickFind(), or the prompt would ask for one thing and the
// search look for another.
QString QuickFindCaption(QChar typed) {
    return typed.isDigit() ? u"Найти кад.номер/штрих-код"_s : u"Найти бланк госака"_s;
}

// Returns the message to show. An empty string means either that a row was found or that there was
// nothing to search in.
QString QuickFind(Dataset& acts, QChar typed, const QString& answer) {
    if (!acts.isActive() || acts.isEmpty())
        return QString();
    // The typed character decides here, not the answer: after a letter even an answer of digits is
    // sought in Blank_Num.
    if (!typed.isDigit()) {
        if (Documents::LocatePrefix(acts, QStringLiteral("Blank_Num"), {answer}))
            return QString();
        return u"Государственный акт "_s + answer + u" не найден в базе !"_s;
    }
    // After a digit the colon tells the two numbers apart: "12:34" is sought as a cadastral
    // number, "1234" as a barcode.
    if (answer.contains(QLatin1Char(':'))) {
        if (Documents::LocatePrefix(acts, QStringLiteral("ID_Kuatu"), {answer}))
            return QString();
        return u"Кадастровый номер "_s + answer + u" не найден в базе !"_s;
    }
    if (Documents::LocatePrefix(acts, QStringLiteral("Barcode"), Documents::BarcodeForms(answer)))
        return QString();
    return u"Штрихкод "_s + answer + u" не найден в базе !"_s;
}

// False when the list is empty or the question was declined. The question names the current row,
// which is also the one deleted.
bool DeleteAct(Dataset& acts) {
    if (!Forms::hasRows(acts))
        return false;
    if (!Prompt::confirm(u"Вы уверены, что хотите удалить государственный акт номер "_s +
                         text(acts, "Blank_Num") + u" ?"_s))
        return false;
    acts.deleteRecord();
    return true;
}

// DM1 itself is tested, so this can be asked before the data module exists. CanChangeLink() relies
// on this test before it touches DM1.
bool CanAppendLink() {
    return DM1 && Forms::hasRows(*DM1->QbGosAkt);
}

bool CanChangeLink() {
    return CanAppendLink() && Forms::hasRows(*DM1->TbGosAktLnk);
}

// Without append the current link row is changed, so the caller must first make sure that there is
// one, as CanChangeLink() does.
void StoreLink(bool append, const LinkPick& pick) {
    Dataset& links = *DM1->TbGosAktLnk;
    if (append)
        links.append();
    else
        links.edit();
    set(links, "ID_Object", pick.object);
    set(links, "ID_User", pick.user);
    set(links, "Address", pick.address);
    set(links, "NameUser", pick.nameUser);
    links.post();
}

bool DeleteLink() {
    if (!CanChangeLink() || !Prompt::confirm(DeleteLinkQuestion()))
        return false;
    DM1->TbGosAktLnk->deleteRecord();
    return true;
}

// Proposes the number after the greatest one in the book. With "7", "12" and a text that can't be
// read as a number, "12" is the greatest and the increment starts from it. A book without a
// readable number gives "1".
QString NextEntryNumber(int bookId) {
    QSqlQuery q = SqlRun::exec(QStringLiteral("Select Number From BookRec Where ID_BookReg = ?"), {bookId});
    bool any = false;
    long double greatest = 0;
    QString greatestText;
    while (q.next()) {
        const QString n = q.value(0).toString();
        long double v = 0;
        try {
            v = VlmFunctions::StrToFloatLenient(n, 0);
        } catch (const VlmError&) {
            // A number that can't be read is passed over and doesn't stop the search.
            continue;
        }
        // The flag lets the first readable number in even when it is 0 or negative. Of equal
        // values the first text read is kept.
        if (!any || v > greatest) {
            greatest = v;
            greatestText = n;
            any = true;
        }
    }
    if (!any)
        return QStringLiteral("1");
    long double next = 1;
    try {
        // The increment works on the text as stored, not on its value. When the result can't be
        // read as a number, the value plus one is used instead.
        next = VlmFunctions::StrToFloatLenient(VlmFunctions::IncRegistryNumber(greatestText, 1), 1);
    } catch (const VlmError&) {
        next = greatest + 1;
    }
    // The result is a whole number; llround takes halves away from zero, so 12.5 would become
    // "13".
    return QString::number(qint64(std::llround(double(next))));
}

// Expects the entry to be in an append or edit state already and QbBookReg to stand on the target
// book. It only sets fields; posting is left to the editor. An act with its own Reg_SubNum passes
// that on as the number, otherwise the next free one of the book is proposed.
void FillEntryFromAct(Dataset& entry, const Dataset& act) {
    const QString subNum = text(act, "Reg_SubNum").trimmed();
    set(entry, "ID_BookReg", value(*DM1->QbBookReg, "ID_Bookreg"));
    set(entry, "Number",
        subNum.isEmpty() ? NextEntryNumber(text(*DM1->QbBookReg, "ID_Bookreg").toInt())
                         : text(act, "Reg_SubNum"));
    set(entry, "ID_Kuatu", value(act, "ID_Kuatu"));
    set(entry, "Blank_Num", value(act, "Blank_Num"));
    set(entry, "Reg_Date", value(act, "Date_Reg"));
    set(entry, "Reg_Number", value(act, "Reg_SubNum"));
    set(entry, "Take_Date", value(act, "Date_Take"));

    const auto [firm, employee] = firmAndEmployee(value(act, "Lnd_Firm"), value(act, "Lnd_People"));
    // Without a firm the two registrar fields aren't touched, rather than being set to empty.
    if (!firm.isNull()) {
        set(entry, "Reg_Firm", firm);
        if (!employee.isNull())
            set(entry, "Reg_Name", employee);
    }

    Dataset& links = *DM1->TbGosAktLnk;
    // An act without links still gives an entry, with the fields set so far.
    if (!Forms::hasRows(links))
        return;
    // Parcel and holder come from the current link row alone, so with several links the row chosen
    // in the lower grid decides.
    const QVariant parcel = value(links, "ID_Object");
    // The register follows the act's parcel.
    if (DM1->QbObject->isActive() && !parcel.isNull())
        DM1->QbObject->locate(QStringLiteral("ID_Object"), parcel);
    const QVariantList p =
        row(QStringLiteral("Select Address, Area From Object Where ID_Object = ?"), {parcel});
    if (!p.isEmpty()) {
        set(entry, "Address", p.value(0));
        set(entry, "AdrFull", p.value(0));
        set(entry, "Area", p.value(1));
    }
    // Decision, use and owner hang on the pair of parcel and holder. Without such a record the
    // entry keeps just the parcel's data.
    const QVariantList h = row(QStringLiteral("Select ID_Uses, ID_Decision, ID_TypeOwner, ID_People, ID_Firm "
                                              "From UserRec Where ID_Object = ? And ID_User = ?"),
                               {parcel, value(links, "ID_User")});
    if (h.isEmpty())
        return;
    if (!h.value(0).isNull()) {
        const QVariantList uses =
            row(QStringLiteral("Select Name From Uses Where ID_Uses = ?"), {h.value(0)});
        if (!uses.isEmpty())
            set(entry, "TypeUses", uses.value(0));
    }
    if (!h.value(1).isNull()) {
        const QVariantList d =
            row(QStringLiteral("Select Name, Dec_Date, Dec_Num From Decision Where ID_Decision = ?"),
                {h.value(1)});
        if (!d.isEmpty()) {
            set(entry, "Dec_Firm", d.value(0));
            set(entry, "Dec_Date", d.value(1));
            set(entry, "Doc_Number", d.value(2));
        }
    }
    // Types below 4 are read from People by ID_People, the others from Firm by ID_Firm: type 2
    // leads to a person, type 5 to a firm. A null type converts to 0 and so counts as a person.
    const int owner = h.value(2).toInt();
    QVariantList u;
    if (owner < 4 && !h.value(3).isNull())
        u = row(QStringLiteral("Select Family, Taxcode, Address From People Where ID_People = ?"),
                {h.value(3)});
    else if (owner > 3 && !h.value(4).isNull())
        u = row(QStringLiteral("Select Name_Who, ID_Code, Address From Firm Where ID_Firm = ?"),
                {h.value(4)});
    // Both queries return name, code and address in this order, so one block serves persons and
    // firms.
    if (!u.isEmpty()) {
        set(entry, "User_Name", u.value(0));
        set(entry, "User_Code", u.value(1));
        set(entry, "User_Address", u.value(2));
        set(entry, "User_AdrFull", u.value(2));
    }
}

// True only when the editor accepted the entry. Needs a current act and a current book, and asks
// before it changes anything.
bool BookEntryFromAct(const EntryEditor& editor) {
    Dataset& act = *DM1->QbGosAkt;
    Dataset& book = *DM1->QbBookReg;
    Dataset& entries = *DM1->TbBookRec;
    if (!Forms::hasRows(act) || !Forms::hasRows(book))
        return false;
    if (!Prompt::confirm(u"Вы действительно хотите создать запись в книге регистрации "_s +
                         text(book, "Number") + u" ?"_s))
        return false;
    const QString subNum = text(act, "Reg_SubNum").trimmed();
    if (!entries.isActive())
        entries.open();
    QString mode = Forms::kNew;
    // Three cases. Reg_SubNum "15" found among the entries opens that entry for editing; "15" not
    // found starts a new one numbered "15"; an empty Reg_SubNum starts a new one with a proposed
    // number.
    if (!subNum.isEmpty() && entries.locate(QStringLiteral("Number"), subNum, Dataset::LoCaseInsensitive)) {
        entries.edit();
        mode = Forms::kEdit;
    } else {
        // The append must come first, since FillEntryFromAct sets fields of the row it opens.
        entries.append();
        FillEntryFromAct(entries, act);
    }
    // The number proposed for a new entry moves on at post when another
    // workstation stored it in that book meanwhile.
    if (mode == Forms::kNew && subNum.isEmpty())
        Books::ProposeEntryNumber(
            entries, entries.fieldByName(QStringLiteral("Number")).AsString(),
            [](const QVariant& book, const QString&) { return NextEntryNumber(book.toInt()); });
    bool ok = false;
    try {
        // An empty editor counts as a declined one.
        ok = editor && editor(mode);
    } catch (...) {
        // Without this an exception would leave the shared entries dataset in the middle of an
        // edit.
        if (Forms::editing(entries))
            entries.cancel();
        throw;
    }
    // An entry the editor has posted is no longer being edited, so this drops only what was left
    // unposted.
    if (Forms::editing(entries))
        entries.cancel();
    // The number is read back from the entry and not from the proposal, because it may have
    // changed in the editor or at post. With it stored in the act, the next run finds the entry
    // and edits it.
    if (ok && subNum.isEmpty()) {
        act.edit();
        set(act, "Reg_SubNum", value(entries, "Number"));
        act.post();
    }
    return ok;
}

// The territory follows the code passed in, which may differ from the act's own ID_Kuatu while it
// is being typed. Firms and people come from the act's columns.
Names ShowNames(const Dataset& act, const QString& kuatu) {
    Names n;
    n.territory = Documents::TerritoryOf(kuatu);
    std::tie(n.decFirm, n.decPeople) = firmAndEmployee(value(act, "Dec_Firm"), value(act, "Dec_People"));
    std::tie(n.lndFirm, n.lndPeople) = firmAndEmployee(value(act, "Lnd_Firm"), value(act, "Lnd_People"));
    return n;
}

// Spaces alone count as empty in both columns.
bool CanSave(const Dataset& act) {
    return !text(act, "Blank_Num").trimmed().isEmpty() && !text(act, "ID_Kuatu").trimmed().isEmpty();
}

void AfterSave(Dataset& act) {
    Documents::Reread(act, QStringLiteral("ID_Gosakt"));
    // Reopened only when already in use, so that it shows the saved act; a closed one stays
    // closed.
    if (DM1->QiGosAkt->isActive()) {
        DM1->QiGosAkt->close();
        DM1->QiGosAkt->open();
    }
}

// Takes the firm from the current row of QbFirm, where the picker left it. The act is put into the
// edit state when needed and isn't posted here, so cancelling the card can still drop the change.
void TakeFirm(Dataset& act, const QString& firmColumn) {
    if (!Forms::editing(act))
        act.edit();
    act.fieldByName(firmColumn).setValue(DM1->QbFirm->fieldByName(QStringLiteral("ID_Firm")).Value());
}

// Not just a test: on success QbFirm is open and stands on the act's firm. Null and ids of 0 or
// below return false without opening it.
bool LocateFirm(const Dataset& act, const QString& firmColumn) {
    const QVariant firm = act.fieldByName(firmColumn).Value();
    if (firm.isNull() || firm.toInt() <= 0)
        return false;
    if (!DM1->QbFirm->isActive())
        DM1->QbFirm->open();
    return DM1->QbFirm->locate(QStringLiteral("ID_Firm"), firm);
}

// The counterpart of TakeFirm for the current row of TbWorking; it stores the person's id, not
// that of the employment.
void TakeWorking(Dataset& act, const QString& peopleColumn) {
    if (!Forms::editing(act))
        act.edit();
    act.fieldByName(peopleColumn).setValue(DM1->TbWorking->fieldByName(QStringLiteral("ID_People")).Value());
}

} // namespace Gosakts
