// The members of the directory family: their lists and cards.
#include "directories/Directory.h"

#include "data/Data1.h"
#include "data/Data2.h"

#include <utility>

namespace Directory {
namespace {
using enum ShowKind;
using enum SelectKind;
using enum ClickKind;
// How the lists close without a choice.
constexpr CloseKind None = CloseKind::Any, K1 = CloseKind::OkOrSelected, K2 = CloseKind::Ok;

// The literals hold Cyrillic text in narrow strings. They are decoded as UTF-8, so this file has
// to stay saved in UTF-8 or the captions and messages come out garbled.
QString u(const char* s) {
    return QString::fromUtf8(s);
}

// Each pair is column first, title second, the reverse of fields() below. Both halves are plain
// strings, so a swapped pair compiles and leaves a title where a column name is expected.
QList<Column> cols(std::initializer_list<std::pair<const char*, const char*>> c) {
    QList<Column> r;
    for (const auto& [f, t] : c)
        r.append({u(f), u(t)});
    return r;
}

// Takes the settings common to the lists. nextLevel, levelCode, editableGrid, multiSelect and an
// irregular cardName are set afterwards through r.back(), which reaches the list just appended, so
// such a line has to stay directly under its own entry.
ListConfig l(const char* name, const char* ds, const char* caption, QList<Column> columns, ShowKind show,
             SelectKind select, ClickKind click, CloseKind close, const char* before, const char* field,
             const char* after) {
    ListConfig s;
    s.name = u(name);
    // Drops the four letters of "List" and puts "New" in front: "ListCountry" gives "Country" and
    // then "NewCountry". The result has to equal a card's name exactly; otherwise newCommand and
    // editCommand find no card and start no change in the dataset.
    s.cardName = QStringLiteral("New") + s.name.mid(4);
    s.dataset = u(ds);
    s.caption = u(caption);
    s.columns = std::move(columns);
    s.show = show;
    s.select = select;
    s.click = click;
    s.close = close;
    // deleteCommand joins this text, the field's value and deleteAfter with nothing between them,
    // so the spaces at the ends of the literals are part of the question.
    s.deleteBefore = u(before);
    s.deleteField = u(field);
    s.deleteAfter = u(after);
    return s;
}

// The short codes in an entry stand in the order of l(): show, select, click, close. A and B leave
// Hint empty before the user acts, so a D2 double-click then edits. C keeps the caller's mode for
// the later commands to test.
QList<ListConfig> makeLists() {
    QList<ListConfig> r;
    // The one list with A: an empty country table opens as an empty grid instead of leading
    // straight into a new card.
    r << l("ListCountry", "DM2.TbCountry", "Список стран",
           cols({{"ID_Country", "Код"}, {"Name", "Наименование"}}), A, S1, D2, None,
           "Вы уверены, что хотите удалить страну ", "Name", " из списка ?");
    // Set after the append because l() has no argument for it; the other lists keep the default
    // false.
    r.back().editableGrid = true;
    r << l("ListTypeDoc", "DM2.TbTypeDoc", "Виды документов подтверждающих личность",
           cols({{"NameSmall1", "Код 1"}, {"NameSmall2", "Код 2"}, {"Name", "Наименование"}}), B, S1, D1,
           None, "Вы уверены, что хотите удалить вид документа ", "Name", " ?");
    // The select command depends on the mode the caller wrote, so show has to be C: in "Edit" it
    // opens the card, in another mode it answers "Ok". A double-click selects in "Select" mode and
    // edits otherwise. Closing without a choice leaves the mode itself in Hint, so a caller has to
    // compare with "Ok" and not merely test for an empty text.
    r << l("ListPeople", "DM1.QbPeople", "Список физических лиц",
           cols({{"Taxcode", "Код"}, {"Family", "ФИО"}, {"Address", "Адрес"}}), C, S3, D2, None,
           "Вы уверены, что хотите удалить физическое лицо - ", "Family", " ?");
    r << l("ListTypeWorking", "DM2.TbTypeWorking", "Виды должностей сотрудников",
           cols({{"ID_TypeWorking", "Код"}, {"Name", "Наименование"}}), B, S1, D1, None,
           "Вы уверены, что хотите удалить вид должности сотрудников ", "Name", " ?");
    r << l("ListTypeWork", "DM2.TbTypeWork", "Виды работ",
           cols({{"ID_TypeWork", "Код"}, {"Name", "Наименование"}}), B, S1, D1, None,
           "Вы уверены, что хотите удалить вид работ ", "Name", " ?");
    r << l("ListTypeState", "DM2.TbTypeState", "Виды состояния заказов",
           cols({{"ID_TypeState", "Код"}, {"Name", "Наименование"}}), B, S1, D1, None,
           "Вы уверены, что хотите удалить вид состояния заказов ", "Name", " ?");
    // The delete question takes the employee from People, the column this grid shows beside the
    // code.
    r << l("ListWorking", "DM1.TbWorking", "Список сотрудников",
           cols({{"ID_Working", "Код"}, {"People", "Наименование"}}), B, S1, D1, None,
           "Вы уверены, что хотите удалить сотрудника ", "People", " ?");
    // A middle step of the chain area, region, council, settlement. S5 answers "Ok" when there are
    // settlements to go on to and "Selected" when the council is itself the final choice. K1 keeps
    // both answers and turns a leftover mode into "Cancel".
    r << l("ListAdvice", "DM2.TbAdvice", "Список советов",
           cols({{"ID_Advice", "Код"}, {"Name", "Наименование"}}), C, S5, D2, K1,
           "Вы уверены, что хотите удалить совет - ", "Name", " ?");
    r.back().nextLevel = u("DM2.TbPlace");
    // A row with ID_Advice 0 answers "Selected" whatever TbPlace holds; with ID_Advice 12 the rows
    // of TbPlace decide.
    r.back().levelCode = u("ID_Advice");
    // Last level of the chain, so there is no next dataset to ask: one row is enough for "Ok". K2
    // turns a mode left in Hint into "Cancel" when the window is closed without a choice.
    r << l("ListPlace", "DM2.TbPlace", "Список населённых пунктов",
           cols({{"ID_Place", "Код"}, {"Name", "Наименование"}}), C, S1, D2, K2,
           "Вы уверены, что хотите удалить населённый пункт - ", "Name", " ?");
    // List::show and List::newCommand test this name literally, so renaming the entry would switch
    // off the filter and the preset code. Hint may hold a settlement's code here, which C has to
    // preserve. S2 answers "Ok" even without a street, and K2 keeps the code or "ShowAll" from
    // coming back as an outcome.
    r << l("ListStreet", "DM2.TbStreet", "Список улиц (проездов)",
           cols({{"ID_Street", "Код"}, {"ID_Kuatu", "КУАТУ"}, {"NameFull", "Наименование"}}), C, S2, D2, K2,
           "Вы уверены, что хотите удалить улицу (проезд) ", "NameStreet", " ?");
    // B has cleared Hint before the window shows, so the D2 double-click edits whatever mode the
    // caller wrote; the select command is what picks a row.
    r << l("ListTypeReg", "DM2.TbTypeReg", "Виды документов регистрации предприятий",
           cols({{"ID_TypeReg", "Код"}, {"Name", "Наименование"}}), B, S1, D2, None,
           "Вы уверены, что хотите удалить вид документа ", "Name", " ?");
    // Differs from the list above in C: Hint survives, so a double-click picks the row when the
    // caller wrote "Select" and edits otherwise.
    r << l("ListTypeFirm", "DM2.TbTypeFirm", "Виды форм собственности предприятий",
           cols({{"ID_TypeFirm", "Код"}, {"Name", "Наименование"}}), C, S1, D2, None,
           "Вы уверены, что хотите удалить форму собственности ", "Name", " ?");
    r << l("ListBank", "DM1.QbBank", "Список банков",
           cols({{"ID_Bank", "МФО"}, {"Name", "Наименование банка"}}), C, S1, D2, None,
           "Вы уверены, что хотите удалить банк - ", "Name", " ?");
    // The derived card name is "NewBankscores" with a small s, while the dataset is spelled
    // TbBankScore. Both are compared exactly, so neither spelling can be evened out on its own.
    r << l("ListBankscores", "DM1.TbBankScore", "Список расчётных счетов",
           cols({{"ID_BankScore", "Код"},
                 {"ID_Bank", "МФО"},
                 {"CountNumber", "Счёт"},
                 {"BankName", "Наименование банка"}}),
           C, S1, D2, None, "Ви впевнені, що бажаєте видалити розрахунковий рахунок - ", "CountNumber", " ?");
    r << l("ListFirm", "DM1.QbFirm", "Список юридических лиц",
           cols({{"ID_Code", "Код"}, {"Name_Who", "Наименование"}, {"Address", "Адрес"}}), C, S1, D2, K2,
           "Вы уверены, что хотите удалить предприятие - ", "Name_Who", " ?");
    // The derived name would be "NewFirm", which none of the cards below has.
    r.back().cardName = u("NewFirms");
    // TbAdvice plays the part for a region that TbPlace plays for a council. D1 sends a
    // double-click through the same S5 test, whereas in the council list it edits outside "Select"
    // mode.
    r << l("ListRegion", "DM2.TbRegion", "Список районов",
           cols({{"ID_Region", "Код"}, {"Name", "Наименование"}}), C, S5, D1, K1,
           "Вы уверены, что хотите удалить район - ", "Name", " ?");
    r.back().nextLevel = u("DM2.TbAdvice");
    // ID_Region 0 ends the descent with "Selected", and TbAdvice is not asked at all.
    r.back().levelCode = u("ID_Region");
    r << l("ListTypeStreet", "DM2.TbTypeStreet", "Список типов улиц (проездов)",
           cols({{"ID_TypeStreet", "Код"}, {"Name", "Наименование"}}), C, S1, D1, None,
           "Вы уверены, что хотите удалить тип улицы (проезда) ", "Name", " ?");
    r << l("ListTypeOrg", "DM2.TbTypeOrg", "Виды регистрирующих органов",
           cols({{"ID_TypeOrg", "Код"}, {"Name", "Наименование"}}), B, S1, D1, None,
           "Вы уверены, что хотите удалить вид регистрирующего органа ", "Name", " ?");
    r << l("ListTypeDec", "DM2.TbTypeDec", "Виды основания предоставления участков",
           cols({{"NameSmall1", "Код"}, {"NameSmall2", "Код2"}, {"Name", "Наименование"}}), B, S1, D1, None,
           "Вы уверены, что хотите удалить вид основания предоставления участков ", "Name", " ?");
    r << l("ListTypeCost", "DM2.TbTypeCost", "Виды денежной оценки",
           cols({{"NameSmall", "Код"}, {"Name", "Наименование"}}), B, S1, D1, None,
           "Вы уверены, что хотите удалить вид денежной оценки ", "Name", " ?");
    // The code shown here is Number; the key ID_TypeUses appears on the card but not in the grid.
    r << l("ListTypeUses", "DM2.TbTypeUses", "Список целевого использования земель",
           cols({{"Number", "Код"}, {"Name", "Наименование"}}), B, S1, D1, None,
           "Вы уверены, что хотите удалить целевое использование земель ", "Name", " ?");
    r << l("ListUses", "DM2.TbUses", "Список видов использования земель",
           cols({{"ID_Uses", "Код"}, {"Name", "Наименование"}}), B, S1, D1, None,
           "Вы уверены, что хотите удалить вид использования земель ", "Name", " ?");
    // With D1 the double-click picks the row in every mode. The mode kept by C is then what the
    // caller finds in Hint after a close without a choice.
    r << l("ListTypePlace", "DM2.TbTypePlace", "Список типов населённых пунктов",
           cols({{"ID_TypePlace", "Код"}, {"Name", "Наименование"}}), C, S1, D1, None,
           "Вы уверены, что хотите удалить тип населённого пункта ", "Name", " ?");
    r << l("ListTypePerson", "DM2.TbTypePerson", "Список категорий землепользователей",
           cols({{"Number", "Код"}, {"Groupe", "Номер"}, {"Name", "Наименование"}}), B, S1, D1, None,
           "Вы уверены, что хотите удалить категорию землепользователя ", "Name", " ?");
    r << l("ListTypeLand", "DM2.TbTypeLand", "Список типов угодий по форме 6Зем",
           cols({{"Number", "Код"}, {"Name", "Наименование"}}), B, S1, D1, None,
           "Вы уверены, что хотите удалить тип угодий по форме 6Зем ", "Name", " ?");
    // Window and card use the long form, ListTypeServitut and NewTypeServitut, while the dataset
    // and its key use the short one, TbTypeServ and ID_TypeServ.
    r << l("ListTypeServitut", "DM2.TbTypeServ", "Список типов сервитутов",
           cols({{"ID_TypeServ", "Код"}, {"Name", "Наименование"}}), B, S1, D1, None,
           "Вы уверены, что хотите удалить тип сервитута ", "Name", " ?");
    r << l("ListTypeLimit", "DM2.TbTypeLimit", "Список типов ограничений",
           cols({{"Number", "Код"}, {"Name", "Наименование"}}), B, S1, D1, None,
           "Вы уверены, что хотите удалить тип ограничений ", "Name", " ?");
    // The one list with S4: outside "Select" mode its select command opens the card, and D1 sends
    // the double-click the same way.
    r << l(
        "ListTypeLegal", "DM2.TbTypeLegal", "Список видов правоустанавливающих документов",
        cols({{"ID_TypeLegal", "Код"}, {"Groupe", "Код 1"}, {"Number", "Код 2"}, {"Name", "Наименование"}}),
        B, S4, D1, None, "Вы уверены, что хотите удалить вид правоустанавливающего документа ", "Name", " ?");
    r << l("ListTypeTech", "DM2.TbTypeTech", "Виды документов технической документации",
           cols({{"NameSmall", "Код"}, {"Name", "Наименование"}}), B, S1, D1, None,
           "Вы уверены, что хотите удалить вид документа ", "Name", " ?");
    // The mode is kept while the list is open, and K2 replaces it with "Cancel" when the window is
    // closed without a choice.
    r << l("ListKSP", "DM2.TbKsp", "Список хозяйств", cols({{"ID_Ksp", "Код"}, {"Name", "Наименование"}}), C,
           S1, D1, K2, "Вы уверены, что хотите удалить хозяйство ", "Name", " ?");
    r << l("ListTypeStatus", "DM2.TbTypeStatus", "Список видов состояния документов",
           cols({{"ID_TypeStatus", "Код"}, {"Name", "Наименование"}}), C, S1, D1, None,
           "Вы уверены, что хотите удалить вид состояния документов ", "Name", " ?");
    r << l("ListArea", "DM2.TbArea", "Список областей", cols({{"ID_Area", "Код"}, {"Name", "Наименование"}}),
           C, S5, D1, K1, "Вы уверены, что хотите удалить область - ", "Name", " ?");
    // Top of the chain. No levelCode is set, so S5 skips the code test and the rows of TbRegion
    // alone choose between "Ok" and "Selected".
    r.back().nextLevel = u("DM2.TbRegion");
    // C keeps the caller's mode, and D2 needs it: in "Select" a double-click picks the right,
    // otherwise it opens the card.
    r << l("ListTypeRole", "DM2.TbTypeRole", "Виды правил доступа",
           cols({{"ID_TypeRole", "Код"}, {"Name", "Наименование"}}), C, S1, D2, None,
           "Вы уверены, что хотите удалить правило ", "Name", " ?");
    // The one list marked so. The commands in List still work on the dataset's current record
    // alone, so a delete or an edit touches one row however many are marked.
    r.back().multiSelect = true;
    return r;
}

// Label first, column second, the reverse of cols(). The fields made here are plain Edit boxes;
// memo and display fields are appended through r.back() or have their kind changed there.
QList<Field> fields(std::initializer_list<std::pair<const char*, const char*>> f) {
    QList<Field> r;
    for (const auto& [label, column] : f)
        r.append({u(label), u(column), FieldKind::Edit});
    return r;
}

// Required columns: a leading "#" marks a number column.
QList<Required> req(std::initializer_list<const char*> columns) {
    QList<Required> r;
    for (const char* c : columns) {
        const QString s = u(c);
        // "#ID_Country" becomes the column ID_Country, tested as a number other than 0; "Name"
        // stays whole and is tested as text. Without mid(1) the mark would reach fieldByName as
        // part of the column's name.
        r.append(s.startsWith(QLatin1Char('#')) ? Required{s.mid(1), true} : Required{s, false});
    }
    return r;
}

// reopen and nameRequiredWhenKeyed have no argument here and are set through r.back(). One message
// serves the whole card, so Card::save shows the same text whichever required column is blank, and
// it has to name them together.
CardConfig c(const char* name, QList<Field> f, const char* captionNew, const char* captionEdit, Starts starts,
             QList<Required> required, const char* message, SaveKind save, QStringList reread = {}) {
    CardConfig s;
    s.name = u(name);
    s.fields = std::move(f);
    s.captionNew = u(captionNew);
    s.captionEdit = u(captionEdit);
    s.starts = starts;
    s.required = std::move(required);
    s.message = u(message);
    s.save = save;
    s.reread = std::move(reread);
    return s;
}

// L marks cards whose record the list has put into insert or edit before showing them. The others
// spell out Starts::Card and do it themselves in Card::show.
constexpr auto L = Starts::List;
constexpr auto P = SaveKind::Post;
constexpr auto PC = SaveKind::PostIfChanged;
const char* const kNameOnly = "Прежде чем сохранить необходимо заполнить поле \"Наименование\" !";
const char* const kNumberName =
    "Прежде чем сохранить необходимо заполнить поля \"Номер\" и \"Наименование\" !";

// The codes come first, then name, distance and time, so the position of Name depends on the
// number of codes: index 1 after one code, index 2 after two.
QList<Field> territory(std::initializer_list<std::pair<const char*, const char*>> codes) {
    QList<Field> r = fields(codes);
    r << fields({{"Наименование", "Name"}, {"Расстояние", "Length"}, {"Время", "Time"}});
    return r;
}

// card() finds an entry by its name, so the order of the entries does not matter to it. The order
// of fields does where nameRequiredWhenKeyed is set, because Card::save then takes the first one
// for the key.
QList<CardConfig> makeCards() {
    QList<CardConfig> r;
    // The code is required as a number: with a name typed and ID_Country 0 the save stops with the
    // message and nothing is posted.
    r << c("NewCountry", fields({{"Код страны", "ID_Country"}, {"Наименование", "Name"}}), "Создание страны",
           "Изменение параметров страны", L, req({"Name", "#ID_Country"}),
           "Прежде чем сохранить необходимо заполнить поля \"Код страны\" и \"Наименование\" !", P);
    // With PC, saving a record in which no column changed cancels the edit and reads the row
    // again, so nothing is written. The two codes may stay blank.
    r << c("NewTypeDoc",
           fields({{"Код записи", "ID_TypeDoc"},
                   {"Наименование", "Name"},
                   {"Код 1", "NameSmall1"},
                   {"Код 2", "NameSmall2"}}),
           "Создание документа подтверждающего личность", "Изменение документа подтверждающего личность", L,
           req({"Name"}), kNameOnly, PC);
    // The list leaves the dataset alone for this card, and Card::show starts the insert or edit
    // from the mode in Hint. DM1.QsPeople is a separate dataset from the list's QbPeople, so it is
    // re-read on its own after the post, and only if it is open.
    r << c("NewPeople",
           fields({{"Фамилия Имя Отчество", "Family"},
                   {"кому ?", "Family2"},
                   {"кого ?", "Family3"},
                   {"Страна", "ID_Country"},
                   {"Код КУАТУ", "ID_Kuatu"},
                   {"Улица", "ID_Street"},
                   {"Дом", "Num_House"},
                   {"Корпус", "Num_GrpHouse"},
                   {"Квартира", "Num_Flat"},
                   {"Адрес", "Address"},
                   {"Гражданство", "Citizenship"},
                   {"Вид документа", "ID_TypeDoc"},
                   {"Телефон", "Phone"},
                   {"Идентификационный код", "Taxcode"},
                   {"Дата рождения", "DateBirthes"},
                   {"Документ серия", "Pas_Serial"},
                   {"Документ номер", "Pas_Number"},
                   {"дата выдачи", "Pas_Date"},
                   {"выдан", "Pas_Take"},
                   {"Удостоверение водителя", "Numdriver"}}),
           "Создание нового физического лица", "Изменение параметров физического лица", Starts::Card,
           req({"Family"}), "Перед тем, как сохранить необходимо заполнить поле \"Фамилия Имя Отчество\" !",
           P, {u("DM1.QsPeople")});
    r << c("NewTypeWorking", fields({{"Код записи", "ID_TypeWorking"}, {"Наименование", "Name"}}),
           "Создание вида должности сотрудников", "Изменение вида должности сотрудников", L, req({"Name"}),
           kNameOnly, PC);
    r << c("NewTypeWork", fields({{"Код записи", "ID_TypeWork"}, {"Наименование", "Name"}}),
           "Создание вида работ", "Изменение вида работ", L, req({"Name"}), kNameOnly, P);
    r << c("NewTypeState", fields({{"Код записи", "ID_TypeState"}, {"Наименование", "Name"}}),
           "Создание вида состояния заказов", "Изменение вида состояния заказов", L, req({"Name"}), kNameOnly,
           P);
    // The employee and the position are references held as numbers, so a 0 in either counts as
    // nothing chosen and stops the save. The two dates are not tested.
    r << c("NewWorking",
           fields({{"Код записи", "ID_Working"},
                   {"Сотрудник", "ID_People"},
                   {"Должность", "ID_TypeWorking"},
                   {"Дата принятия на работу", "DateIn"},
                   {"Дата увольнения", "DateOut"}}),
           "Создание нового сотрудников", "Редактирование параметров сотрудника", L,
           req({"#ID_People", "#ID_TypeWorking"}),
           "Прежде чем сохранить необходимо заполнить поле \"Сотрудник\", \"Должность\" !", PC);
    // Index 0 is ID_Working, the record's number, shown but not typed. A field put in front of it
    // would take over this setting and leave the number open to typing.
    r.back().fields[0].kind = FieldKind::Display;
    // ID_Code stands on the card but is not required. The save tests the name for blank text and
    // the area, region and council codes against 0.
    r << c("NewAdvice",
           territory({{"Код записи", "ID_Code"},
                      {"Код области", "ID_Area"},
                      {"Код района", "ID_Region"},
                      {"Код совета ", "ID_Advice"}}),
           "Создание cовета", "Изменение параметров совета", Starts::Card,
           req({"Name", "#ID_Advice", "#ID_Region", "#ID_Area"}),
           "Прежде чем сохранить необходимо заполнить поля \"Код области\", \"Код района\", \"Код совета\" и "
           "\"Наименование совета\" !",
           P);
    r << c("NewPlace",
           territory({{"Код записи", "ID_Code"},
                      {"Код области", "ID_Area"},
                      {"Код района", "ID_Region"},
                      {"Код совета ", "ID_Advice"},
                      {"Код населённого пункта", "ID_Place"}}),
           "Создание населённого пункта", "Изменение параметров населённого пункта", Starts::Card,
           req({"Name", "#ID_Place", "#ID_Region", "#ID_Area"}),
           "Прежде чем сохранить необходимо заполнить поля \"Код района\", \"Код области\", \"Код совета\", "
           "\"Код "
           "населённого пункта\" и \"Наименование населённого пункта\" !",
           P);
    // ID_Kuatu has no "#", so it is tested as text. It is also the column List::newCommand fills
    // from a ten-character Hint, which needs a record already in insert. This card therefore has
    // to keep L: with Starts::Card the value would be set before the append.
    r << c("NewStreet",
           fields({{"Тип улицы (проезда)", "ID_TypeStreet"},
                   {"Наименование", "NameStreet"},
                   {"Почтовый индекс", "ID_Index"},
                   {"По улице (проезду)", "NameWhom"},
                   {"Код КУАТУ", "ID_Kuatu"}}),
           "Создание улицы (проезда)", "Изменение улицы (проезда)", L,
           req({"#ID_TypeStreet", "NameStreet", "ID_Kuatu"}),
           "Прежде чем сохранить необходимо заполнить поля \"Тип улицы (проезда)\", \"Наименование\" и \"Код "
           "КУАТУ\" !",
           P);
    // Appended on its own because fields() makes Edit entries only, so it comes last in the card's
    // field list.
    r.back().fields << Field{u("Комментирии"), u("Note"), FieldKind::Memo};
    r << c("NewTypeReg", fields({{"Код документа", "ID_TypeReg"}, {"Наименование", "Name"}}),
           "Создание документа регистрации предприятий", "Изменение документа регистрации предприятий", L,
           req({"Name"}), kNameOnly, PC);
    r << c("NewTypeFirm", fields({{"Код документа", "ID_TypeFirm"}, {"Наименование", "Name"}}),
           "Создание формы собственности предприятий", "Изменение формы собственности предприятий", L,
           req({"Name"}), kNameOnly, PC);
    r << c("NewBank", fields({{"МФО банка", "ID_Bank"}, {"Наименование ", "Name"}}), "Створення нового банку",
           "Зміна існуючого банку", L, req({"#ID_Bank", "Name"}),
           "Перед сохранением необходимо заполнить поля \"МФО банка\" та \"Наименование\" !", P);
    // Both are closed and opened again after a save, and are open afterwards even if they were
    // closed before. QbBank is the dataset the bank list itself stands on.
    r.back().reopen = QStringList{u("DM1.QbBank"), u("DM1.QsBank")};
    // Shown but not typed, and not among the required columns, so a bank can be saved whatever the
    // two dates hold.
    r.back().fields << Field{u("Дата создания"), u("Created"), FieldKind::Display}
                    << Field{u("Дата изменения"), u("Edited"), FieldKind::Display};
    // The bank is tested against 0, the account number only for blank text. ID_BankScore is on the
    // card but not required.
    r << c("NewBankscores",
           fields({{"Код счёта", "ID_BankScore"}, {"МФО банка", "ID_Bank"}, {"Счёт номер", "CountNumber"}}),
           "Создание расчётного счёта", "Изменение расчётного счёта", L, req({"#ID_Bank", "CountNumber"}),
           "Перед сохренением заполните поля \"МФО банка\" та \"Счёт номер\" !", P);
    r.back().fields << Field{u("Дата создания"), u("Created"), FieldKind::Display}
                    << Field{u("Дата изменения"), u("Edited"), FieldKind::Display};
    // The final s matches the cardName set by hand for ListFirm. The full and the short name are
    // required; ID_Code, which the list shows as the code, may stay blank. DM1.QsFirm is re-read
    // after the post when it is open, as QsPeople is for persons.
    r << c("NewFirms",
           fields({{"Наименование", "Name_Who"},
                   {"сокращённо", "Name_Small"},
                   {"кому ?", "Name_Towhom"},
                   {"кого ?", "Name_Whom"},
                   {"Регистрация", "Citizenship"},
                   {"Форма собст-ти", "ID_TypeFirm"},
                   {"Вид документа", "ID_TypeDoc"},
                   {"Серия/номер документа", "Num_Doc"},
                   {"Дата регистрации", "Date_Reg"},
                   {"Место регистрации", "Agreement"},
                   {"Код предприятия", "ID_Code"},
                   {"Плательщика НДС", "PDV"},
                   {"Код ЕДРПОУ", "ID_Number"},
                   {"Код плательщика НДС", "ID_TaxPdv"},
                   {"Код УКУД", "ID_Ukud"},
                   {"Код области", "ID_Region"},
                   {"Код КУАТУ", "ID_Kuatu"},
                   {"Улица", "ID_Street"},
                   {"Дом", "Num_House"},
                   {"Корпус", "Num_GrpHouse"},
                   {"Квартира", "Num_Flat"},
                   {"Юридический адрес", "Address"},
                   {"Телефон", "Phone"}}),
           "Создание нового предприятия", "Изменение параметров предприятия", Starts::Card,
           req({"Name_Who", "Name_Small"}),
           "Перед тем, как сохранить необходимо заполнить поле \"Наименование\" и \"Сокращённо\" !", P,
           {u("DM1.QsFirm")});
    // Two codes come first, so Name is at index 2 here. Both codes are tested against 0 along with
    // the name.
    r << c("NewRegion", territory({{"Код области", "ID_Area"}, {"Код района", "ID_Region"}}),
           "Создание района", "Изменение параметров района", Starts::Card,
           req({"Name", "#ID_Region", "#ID_Area"}),
           "Прежде чем сохранить необходимо заполнить поля \"Код области\", \"Код района\" и \"Наименование "
           "района\" !",
           P);
    // The key itself is required as a number, so a street type with code 0 is refused; the short
    // name may stay blank.
    r << c("NewTypeStreet",
           fields({{"Код типа улицы (проезда)", "ID_TypeStreet"},
                   {"Наименование", "Name"},
                   {"Сокращённое наименование", "NameSmall"}}),
           "Создание нового типа улицы (проезда)", "Изменение типа улицы (проезда)", L,
           req({"#ID_TypeStreet", "Name"}),
           "Прежде чем сохранить необходимо заполнить поле \"Код типа улицы (проезда)\" и \"Наименование\" !",
           P);
    r << c("NewTypeOrg", fields({{"Код документа", "ID_TypeOrg"}, {"Наименование", "Name"}}),
           "Создание вида регистрирующего органа", "Изменение вида регистрирующего органа", L, req({"Name"}),
           kNameOnly, PC);
    // ID_TypeOrg refers to a registering body and is held as a number, so 0 counts as none chosen.
    // The second designation may stay blank.
    r << c("NewTypeDec",
           fields({{"Код документа", "ID_TypeDec"},
                   {"Наименование", "Name"},
                   {"Обозначение 1", "NameSmall1"},
                   {"Обозначение 2", "NameSmall2"},
                   {"Код регистрирующего органа", "ID_TypeOrg"}}),
           "Создание вида основания предоставления участков",
           "Изменение вида основания предоставления участков", L, req({"Name", "NameSmall1", "#ID_TypeOrg"}),
           "Прежде чем сохранить необходимо заполнить поля \"Наименование\", \"Обозначение 1\" и \"Код "
           "регистрирующего "
           "органа\" !",
           PC);
    r << c("NewTypeCost",
           fields({{"Код документа", "ID_TypeCost"}, {"Наименование", "Name"}, {"Обозначение", "NameSmall"}}),
           "Создание вида денежной оценки", "Изменение вида денежной оценки", L, req({"Name", "NameSmall"}),
           "Прежде чем сохранить необходимо заполнить поле \"Наименование\" и \"Обозначение\" !", PC);
    r << c("NewTypeUses",
           fields({{"Код использования", "ID_TypeUses"}, {"Номер", "Number"}, {"Наименование", "Name"}}),
           "Создание целевого использования земель", "Изменение целевого использования земель", L,
           req({"Name"}), kNumberName, P, {u("DM2.TsTypeUses")});
    r << c("NewUses", fields({{"Код записи", "ID_Uses"}, {"Наименование", "Name"}}),
           "Создание вида использования земель", "Изменение вида использования земель", L, req({"Name"}),
           kNameOnly, P);
    r << c(
        "NewTypePlace",
        fields({{"Код типа населённого пункта", "ID_TypePlace"},
                {"Наименование", "Name"},
                {"Сокращённое наименование", "NameSmall"}}),
        "Создание нового типа населённого пункта", "Изменение типа населённого пункта", L,
        req({"#ID_TypePlace", "NameSmall", "Name"}),
        "Прежде чем сохранить необходимо заполнить поле \"Код типа населённого пункта\" и \"Наименование\" !",
        P);
    // Number is tested as text in spite of its name, because the entry has no "#": a typed 0 is
    // accepted and only a blank stops the save.
    r << c("NewTypePerson",
           fields({{"Код записи", "ID_TypePerson"},
                   {"Номер", "Number"},
                   {"Наименование", "Name"},
                   {"Код из формы № 6-зем", "Groupe"}}),
           "Создание категории землепользователя", "Изменение категории землепользователя", L,
           req({"Number", "Name"}), kNumberName, P);
    r << c("NewTypeLand",
           fields({{"Код типа угодий", "ID_TypeLand"},
                   {"Номер из формы № 6-зем", "Groupe"},
                   {"Номер из ПК РЗЗ", "Number"}}),
           "Создание типа угодий по форме 6Зем", "Изменение типа угодий по форме 6Зем", L,
           req({"Number", "Name"}), kNumberName, P);
    // Name is a memo and so cannot come from fields(). Card::save reads required columns from the
    // dataset, not from the card's fields, so the place and kind of this one make no difference to
    // the check.
    r.back().fields << Field{u("Наименование"), u("Name"), FieldKind::Memo};
    r << c("NewTypeServitut", fields({{"Код сервитута", "ID_TypeServ"}, {"Наименование", "Name"}}),
           "Создание типа сервитута", "Изменение типа сервитута", L, req({"#ID_TypeServ", "Name"}),
           "Прежде чем сохранить необходимо заполнить поля \"Код\" и \"Наименование\" !", P);
    r << c("NewTypeLimit",
           fields({{"Код типа ограничения", "ID_TypeLimit"}, {"Номер", "Number"}, {"Наименование", "Name"}}),
           "Создание типа ограничений", "Изменение типа ограничений", L, req({"Number", "Name"}), kNumberName,
           P);
    r << c("NewTypeLegal",
           fields({{"Код записи", "ID_TypeLegal"},
                   {"Наименование", "Name"},
                   {"Код 1", "Groupe"},
                   {"Код 2", "Number"}}),
           "Создание правоустанавливающего документа", "Изменение правоустанавливающего документа", L,
           req({"Name"}), kNumberName, P);
    r << c("NewTypeTech",
           fields({{"Код документа", "ID_TypeTech"}, {"Наименование", "Name"}, {"Обозначение", "NameSmall"}}),
           "Создание документа технической документации", "Изменение документа технической документации", L,
           req({"Name"}), kNameOnly, PC);
    r << c("NewKSP",
           fields({{"Код хозяйства", "ID_Ksp"},
                   {"Наименование хозяйства", "Name"},
                   {"Площадь", "Area"},
                   {"Стоимость угодий", "Cost"},
                   {"Количество сертификатов", "People"},
                   {"Количество выданных госактов", "PeopleOut"},
                   {"Площадь выданных госактов", "AreaOut"},
                   {"Резервный фонд", "RezFond"},
                   {"Земли запаса", "AreaZapas"},
                   {"Земли резерва", "AreaRezerv"}}),
           "Создание хозяйства", "Изменение параметров хозяйства", L, req({"#ID_Firm"}),
           "Прежде чем сохранить необходимо выбрать значение для поля \"Наименование хозяйства\" !", P,
           {u("DM2.TsKSP")});
    // Unlike the other cards with just a code and a name, this one starts its own change. List and
    // Card read the same setting and act on opposite values of it, so the append or edit is not
    // started twice.
    r << c("NewTypeStatus", fields({{"Код записи", "ID_TypeStatus"}, {"Наименование", "Name"}}),
           "Создание нового вида состояния документов", "Изменение вида состояния документов", Starts::Card,
           req({"Name"}), kNameOnly, P);
    r << c("NewArea", territory({{"Код области", "ID_Area"}}), "Создание области",
           "Изменение параметров области", Starts::Card, req({"Name", "#ID_Area"}),
           "Прежде чем сохранить необходимо заполнить поля \"Код области\" и \"Наименование области\" !", P);
    // territory() was given one code, so index 0 is ID_Area and index 1 is Name, whose general
    // label is made specific here. A second code would move Name to index 2, and this line would
    // then rename the wrong field.
    r.back().fields[1].label = u("Наименование области");
    // The required columns are empty, so the loop in Card::save tests nothing; the name is checked
    // through the flag below.
    r << c("NewTypeRole",
           fields({{"Код записи", "ID_TypeRole"}, {"Наименование", "Name"}, {"Комментарии", "Note"}}),
           "Создание нового правила доступа", "Изменение правила доступа", L, {},
           "Прежде чем сохранить необходимо заполнить поле \"Код записи\" и \"Наименование\" !", P);
    // ID_TypeRole has to stay the first field, as the key is read from there. With ID_TypeRole 15
    // and a blank name the save is refused; with 0 the record is posted without a test of the
    // name.
    r.back().nameRequiredWhenKeyed = true;
    return r;
}

// Pairs a name with a pointer to the module's member, not with a dataset. The tables can therefore
// be built before a module exists, and each lookup reads what the module holds at that moment.
template <class Module> struct Member {
    const char* name;
    Dataset* Module::*member;
};
} // namespace

const QList<ListConfig>& lists() {
    // Built at the first call and kept until the program ends. List holds its configuration by
    // reference and list() returns an element's address, so the container must not change
    // afterwards; const sees to that.
    static const QList<ListConfig> all = makeLists();
    return all;
}

const QList<CardConfig>& cards() {
    // Has to live as long as the lists, for the same reason: Card keeps a reference to its entry,
    // and card() hands out addresses.
    static const QList<CardConfig> all = makeCards();
    return all;
}

// The comparison is exact, including case, and an unknown name gives null.
const ListConfig* list(const QString& name) {
    for (const ListConfig& s : lists())
        if (s.name == name)
            return &s;
    return nullptr;
}

// Null for an unknown name. List's commands allow for that: they still show the window, but start
// no append or edit.
const CardConfig* card(const QString& name) {
    for (const CardConfig& s : cards())
        if (s.name == name)
            return &s;
    return nullptr;
}

// A dataset named in a configuration has to be in these tables, or its path gives null. required()
// turns that null into an error, while the reread and reopen loops of Card::save pass over it
// without a word.
Dataset* dataset(const QString& path) {
    // Names are compared with case: TbKsp and TsKSP are both spelled as here, and "DM2.TsKsp"
    // would find nothing.
    static const Member<TDM2> dm2[] = {
        {"TbCountry", &TDM2::TbCountry},
        {"TbTypeDoc", &TDM2::TbTypeDoc},
        {"TbTypeWorking", &TDM2::TbTypeWorking},
        {"TbTypeWork", &TDM2::TbTypeWork},
        {"TbTypeState", &TDM2::TbTypeState},
        {"TbAdvice", &TDM2::TbAdvice},
        {"TbPlace", &TDM2::TbPlace},
        {"TbStreet", &TDM2::TbStreet},
        {"TbTypeReg", &TDM2::TbTypeReg},
        {"TbTypeFirm", &TDM2::TbTypeFirm},
        {"TbRegion", &TDM2::TbRegion},
        {"TbTypeStreet", &TDM2::TbTypeStreet},
        {"TbTypeOrg", &TDM2::TbTypeOrg},
        {"TbTypeDec", &TDM2::TbTypeDec},
        {"TbTypeCost", &TDM2::TbTypeCost},
        {"TbTypeUses", &TDM2::TbTypeUses},
        {"TsTypeUses", &TDM2::TsTypeUses},
        {"TbUses", &TDM2::TbUses},
        {"TbUsesLnk", &TDM2::TbUsesLnk},
        {"TbTypePlace", &TDM2::TbTypePlace},
        {"TbTypePerson", &TDM2::TbTypePerson},
        {"TbTypeLand", &TDM2::TbTypeLand},
        {"TbTypeServ", &TDM2::TbTypeServ},
        {"TbTypeLimit", &TDM2::TbTypeLimit},
        {"TbTypeLegal", &TDM2::TbTypeLegal},
        {"TbTypeTech", &TDM2::TbTypeTech},
        {"TbKsp", &TDM2::TbKsp},
        {"TsKSP", &TDM2::TsKSP},
        {"TbTypeStatus", &TDM2::TbTypeStatus},
        {"TbArea", &TDM2::TbArea},
        {"TbTypeRole", &TDM2::TbTypeRole},
        {"TbAccess", &TDM2::TbAccess},
        {"TbRole", &TDM2::TbRole},
        {"TbRoleLnk", &TDM2::TbRoleLnk},
    };
    static const Member<TDM1> dm1[] = {
        {"QbPeople", &TDM1::QbPeople}, {"QsPeople", &TDM1::QsPeople},       {"QbFirm", &TDM1::QbFirm},
        {"QsFirm", &TDM1::QsFirm},     {"TbWorking", &TDM1::TbWorking},     {"QbBank", &TDM1::QbBank},
        {"QsBank", &TDM1::QsBank},     {"TbBankScore", &TDM1::TbBankScore},
    };
    // "DM1.QsBank" splits into "DM1" and "QsBank". Without a dot the whole text is the module and
    // the name is empty, so nothing matches and the result is null.
    const QString module = path.section(QLatin1Char('.'), 0, 0);
    const QString name = path.section(QLatin1Char('.'), 1);
    // The module pointer is tested along with the name: while it is null the table is not
    // searched, and the caller gets null instead of a read through it.
    if (module == QLatin1String("DM2") && DM2) {
        for (const auto& m : dm2)
            if (name == QLatin1String(m.name))
                return DM2->*m.member;
    } else if (module == QLatin1String("DM1") && DM1) {
        for (const auto& m : dm1)
            if (name == QLatin1String(m.name))
                return DM1->*m.member;
    }
    return nullptr;
}

} // namespace Directory
