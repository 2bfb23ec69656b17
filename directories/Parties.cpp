/*
 * Fills fields of card records from picks in other lists and from values worked out of the record
 * itself. A pick opens a list through the caller's OpenList, goes on only when the answer is "Ok",
 * and then reads the choice from the current record of a dataset, mostly one shared through DM1 or
 * DM2. That cursor is the only link between list and card, so it must be read before anything
 * moves it. Writes to the card's record first pass through beginChange and are left unposted;
 * adding a purpose is the exception, as it posts a new TbUses record so that purposes can be
 * linked.
 */
#include "directories/Parties.h"

#include "common/VlmFunctionsWords.h"
#include "data/AddressFromKoatu.h"
#include "data/Data1.h"
#include "data/Data2.h"
#include "directories/Seek.h"
#include "platform/VlmError.h"
#include "platform/dataset/Dataset.h"
#include "platform/dialogs/Prompt.h"

namespace Parties {

namespace {
// Puts a browsing record into edit state. A record already being inserted or edited is left alone,
// so values entered earlier in the same change stay pending. Callers run it after their questions
// and list picks, so a refusal or a cancelled list does not start a change.
void beginChange(Dataset& ds) {
    if (ds.state() == Dataset::State::Browse)
        ds.edit();
}
} // namespace

QDate BirthDateFromTaxCode(const QString& taxCode) {
    // Day 1 is 1 January 1900 itself, hence the minus one below: "29220" adds 29219 days and gives
    // 1 January 1980. Characters after the fifth play no part.
    const QString head = taxCode.trimmed().left(5);
    bool ok = false;
    const int days = head.toInt(&ok);
    if (!ok)
        throw VlmError(QStringLiteral("'%1' - недопустимое целое значение").arg(head));
    return QDate(1900, 1, 1).addDays(days - 1);
}

void FillBirthDate(Dataset& person) {
    const QString tax = person.fieldByName(QStringLiteral("Taxcode")).AsString().trimmed();
    if (tax.size() < 5) {
        Prompt::information(QStringLiteral("Для выполнения операции формирования даты рождения по "
                                           "идентификационному коду необходимо ввести значение "
                                           "идентификационного кода."));
        return;
    }
    DatasetField& date = person.fieldByName(QStringLiteral("DateBirthes"));
    // Only a date that is already present needs the question; a null one is filled at once.
    if (!date.IsNull() &&
        !Prompt::confirm(QStringLiteral("Вы уверены, что хотите выполнить формирование даты "
                                        "рождения по идентификационному коду ?")))
        return;
    // Converted before the change starts: if the five characters are not a number, the exception
    // leaves the record's state and date untouched.
    const QDate birth = BirthDateFromTaxCode(tax);
    beginChange(person);
    date.setValue(QDateTime(birth, QTime(0, 0)));
}

QString ComposeAddress(const QString& territory, const QStringList& parts) {
    QString address = territory;
    for (const QString& part : parts) {
        // Blank parts are dropped together with their comma: territory "A" with "B", "5", "" and
        // "12" gives "A, B, 5, 12".
        if (part.trimmed().isEmpty())
            continue;
        // With no text so far the comma is left out, and the trim below removes the leading space,
        // so an empty territory makes the address start with the first present part.
        if (!address.trimmed().isEmpty())
            address += QLatin1Char(',');
        address = (address + QLatin1Char(' ') + part).trimmed();
    }
    return address;
}

void FillAddress(Dataset& record, const QString& addressColumn, const QString& streetText) {
    DatasetField& address = record.fieldByName(addressColumn);
    if (!address.AsString().trimmed().isEmpty() &&
        !Prompt::confirm(QStringLiteral("Выполнить формирование значения для поля \"Адрес\" ?")))
        return;
    // Without the DM2 module the territory is empty and the address is built from the street and
    // numbers alone.
    const QString territory =
        DM2 ? AddressFromKoatu(*DM2, record.fieldByName(QStringLiteral("ID_Kuatu")).AsString()) : QString();
    QStringList parts{streetText};
    // The order of these columns is the order in the finished address.
    for (const char* column : {"Num_House", "Num_GrpHouse", "Num_Flat"})
        parts << record.fieldByName(QString::fromLatin1(column)).AsString();
    beginChange(record);
    address.setValue(ComposeAddress(territory, parts));
}

QString PickStreet(Dataset& record, const OpenList& open) {
    const QString code = record.fieldByName(QStringLiteral("ID_Kuatu")).AsString().trimmed();
    if (code.size() != 10) {
        Prompt::information(
            QStringLiteral("Перед выбором улицы (проезда) выберите регион местонахождения или "
                           "заполните ячейку \"Код КУАТУ\" !"));
        return QString();
    }
    // The filter has to be set before the list opens, as it limits the list to the settlement with
    // this code.
    Seek::SetStreetFilter(code);
    if (open(QStringLiteral("ListStreet"), QStringLiteral("Select")) != QLatin1String("Ok"))
        return QString();
    const int street = DM2->TbStreet->fieldByName(QStringLiteral("ID_Street")).AsInteger();
    beginChange(record);
    record.fieldByName(QStringLiteral("ID_Street")).setValue(street);
    const QString text = DM2->GetStreetText(street);
    // A chosen street without text comes back as an empty but non-null string, because a null
    // result tells the caller that nothing was picked.
    return text.isNull() ? QStringLiteral("") : text;
}

void PickKoatuu(Dataset& record) {
    DatasetField& code = record.fieldByName(QStringLiteral("ID_Kuatu"));
    // The picker runs to its end before the change starts; its answer then replaces the code it
    // was given.
    const QString picked = DM2->PickKoatuu(code.AsString(), 0);
    beginChange(record);
    code.setValue(picked);
}

bool PickBody(Dataset& record, const QString& firmColumn, const QString& headColumn, bool clearHead,
              const OpenList& open) {
    if (open(QStringLiteral("ListFirm"), QStringLiteral("Select")) != QLatin1String("Ok"))
        return false;
    beginChange(record);
    record.fieldByName(firmColumn).setValue(DM1->QbFirm->fieldByName(QStringLiteral("ID_Firm")).Value());
    // Read after the firm list has closed, when the employee dataset stands on the chosen firm's
    // staff. A closed dataset counts the same as one without employees.
    Dataset& staff = *DM1->TbWorking;
    if (staff.isActive() && !staff.isEmpty())
        record.fieldByName(headColumn).setValue(staff.fieldByName(QStringLiteral("ID_People")).Value());
    else if (clearHead)
        record.fieldByName(headColumn).setValue(QVariant());
    return true;
}

bool PickHead(Dataset& record, const QString& firmColumn, const QString& headColumn, const OpenList& open) {
    Dataset& firms = *DM1->QbFirm;
    // This moves the shared firm cursor, and it stays on the found firm even when the employee
    // list is then cancelled.
    if (!firms.locate(QStringLiteral("ID_Firm"), record.fieldByName(firmColumn).Value()))
        return false;
    if (open(QStringLiteral("ListWorking"), QString()) != QLatin1String("Ok"))
        return false;
    beginChange(record);
    record.fieldByName(headColumn).setValue(DM1->TbWorking->fieldByName(QStringLiteral("ID_People")).Value());
    return true;
}

QString PersonName(const QVariant& id) {
    // A missing DM1 module or a null key gives a null text without a look-up.
    if (!DM1 || id.isNull())
        return QString();
    const QVariant name = DM1->QsPeople->lookup(QStringLiteral("ID_People"), id, QStringLiteral("Family"));
    return name.isNull() ? QString() : name.toString();
}

QList<Pick> PicksOf(const QString& cardName) {
    // Builds one Pick from literals. Tips go through UTF-8 because they hold Cyrillic text, and a
    // nullptr mode becomes a null string, which leaves the opened list's Hint as it was. In each
    // copy pair the list's column comes first: {"Name_Who", "Name"} reads Name_Who and writes
    // Name.
    const auto p = [](const char* button, const char* tip, const char* list, const char* mode,
                      std::initializer_list<std::pair<const char*, const char*>> copies) {
        Pick r{QString::fromLatin1(button),
               QString::fromUtf8(tip),
               QString::fromLatin1(list),
               mode ? QString::fromLatin1(mode) : QString(),
               {}};
        for (const auto& [from, to] : copies)
            r.copies.append({QString::fromLatin1(from), QString::fromLatin1(to)});
        return r;
    };
    if (cardName == QLatin1String("NewTypeDec"))
        return {p("btnTypeOrg", "", "ListTypeOrg", "Select", {{"ID_TypeOrg", "ID_TypeOrg"}})};
    if (cardName == QLatin1String("NewKSP"))
        return {p("btnFirm", "", "ListFirm", "Select", {{"ID_Firm", "ID_Firm"}, {"Name_Who", "Name"}})};
    if (cardName == QLatin1String("NewWorking"))
        return {p("btnPeople", "Список видов физических лиц", "ListPeople", "Select",
                  {{"ID_People", "ID_People"}}),
                p("btnTypeWorking", "Список долдностей", "ListTypeWorking", "Select",
                  {{"ID_TypeWorking", "ID_TypeWorking"}})};
    if (cardName == QLatin1String("NewBankscores"))
        return {p("btnBank", "Список банков", "ListBank", "Select", {{"ID_Bank", "ID_Bank"}})};
    // Country and citizenship are picked from the same list and the same key column; only the card
    // column that receives the key differs.
    if (cardName == QLatin1String("NewPeople"))
        return {p("btnCountry", "", "ListCountry", nullptr, {{"ID_Country", "ID_Country"}}),
                p("btnCitizenship", "", "ListCountry", nullptr, {{"ID_Country", "Citizenship"}}),
                p("btnTypeDoc", "", "ListTypeDoc", nullptr, {{"ID_TypeDoc", "ID_TypeDoc"}})};
    if (cardName == QLatin1String("NewFirms"))
        return {p("btnCitizenship", "", "ListCountry", "Select", {{"ID_Country", "Citizenship"}}),
                p("btnTypeFirm", "", "ListTypeFirm", "Select", {{"ID_TypeFirm", "ID_TypeFirm"}}),
                p("btnTypeDoc", "", "ListTypeDoc", "Select", {{"ID_TypeDoc", "ID_TypeDoc"}})};
    // A card not named above has no picks, and callers get an empty list.
    return {};
}

// listDataset must be the dataset behind the list named in pick.list; nothing here checks that the
// two match.
bool RunPick(Dataset& record, const Pick& pick, Dataset& listDataset, const OpenList& open) {
    if (open(pick.list, pick.mode) != QLatin1String("Ok"))
        return false;
    beginChange(record);
    for (const auto& [from, to] : pick.copies)
        record.fieldByName(to).setValue(listDataset.fieldByName(from).Value());
    return true;
}

void FillDeclension(Dataset& record, const QString& nameColumn, const QString& column, bool dative) {
    DatasetField& target = record.fieldByName(column);
    // The test is not trimmed, so a column holding only spaces counts as filled and is kept.
    if (!target.AsString().isEmpty())
        return;
    const QString name = record.fieldByName(nameColumn).AsString().trimmed();
    beginChange(record);
    target.setValue(dative ? VlmFunctions::NamesToDative(name) : VlmFunctions::NamesToGenitiveShort(name));
}

bool AddPurpose(QString& hint, const OpenList& open) {
    Dataset& uses = *DM2->TbUses;
    // Runs once for a new record: after posting, the hint becomes "Edit", so adding a second
    // purpose goes straight to the list. The record is reopened for editing so the card can go on
    // changing it. Cancelling the purpose list afterwards does not undo the post.
    if (hint == QLatin1String("New")) {
        if (uses.fieldByName(QStringLiteral("Name")).AsString().trimmed().isEmpty()) {
            Prompt::error(QStringLiteral("Прежде чем добавить вид использования необходимо заполнить поле "
                                         "\"Наименование\" !"));
            return false;
        }
        if (uses.state() != Dataset::State::Browse)
            uses.post();
        uses.edit();
        hint = QStringLiteral("Edit");
    }
    if (open(QStringLiteral("ListTypeUses"), QStringLiteral("Select")) != QLatin1String("Ok"))
        return false;
    Dataset& links = *DM2->TbUsesLnk;
    links.append();
    links.fieldByName(QStringLiteral("ID_TypeUses"))
        .setValue(DM2->TbTypeUses->fieldByName(QStringLiteral("ID_TypeUses")).Value());
    links.post();
    return true;
}

void DeletePurpose() {
    Dataset& links = *DM2->TbUsesLnk;
    // With no purposes there is nothing to name in the question, so the command ends silently.
    if (links.isEmpty())
        return;
    if (Prompt::confirm(QStringLiteral("Удалить использование ") +
                        links.fieldByName(QStringLiteral("NameUses")).AsString() + QStringLiteral(" ?")))
        links.deleteRecord();
}

} // namespace Parties
