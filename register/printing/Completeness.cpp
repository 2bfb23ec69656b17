/*
 * Checks the current parcel with its contours, holders and documents against a table of rules and
 * turns the findings into lines for a list, an RTF text or a printout. Run walks the datasets of
 * DM1 and DM2 and fills a Facts for what it looks at; Apply then tests the rules of one Section
 * against it and adds a line for each that fires. The passes share the datasets' cursors, so a
 * Facts must be used before the next lookup moves the row beneath it. The counting and output
 * functions work from the finished lines and no longer touch the datasets.
 */
#include "register/printing/Completeness.h"

#include "common/VlmFunctionsText.h"
#include "data/Data1.h"
#include "data/Data2.h"
#include "platform/VlmError.h"
#include "platform/dataset/Dataset.h"
#include "platform/sql/DbConnection.h"
#include "platform/sql/SqlRun.h"
#include "platform/system/CodePage.h"
#include "register/MainRoutines.h"
#include "shell/StartData.h"

#include <QFont>
#include <QFontMetrics>
#include <QHash>
#include <QPainter>
#include <QSqlQuery>
#include <cmath>

using namespace Qt::StringLiterals;

namespace Completeness {
namespace {
// No dataset, a closed one, one without rows and one without such a field all give the same null
// value, so rules need no guards of their own. A misspelt field name is therefore no error: it
// reads as empty, and a rule for a missing value then fires on every row.
QVariant fieldOf(const Dataset* ds, const char* name) {
    if (!ds || !ds->isActive() || ds->isEmpty())
        return {};
    const DatasetField* f = ds->findField(QString::fromLatin1(name));
    return f ? f->Value() : QVariant();
}

// Reduces a key to an int in which 0 means no key. The value goes through text, so 12 and " 12 "
// both give 12, while null, "12a" and a number too large for int give 0.
int keyOf(const QVariant& v) {
    if (v.isNull())
        return 0;
    bool ok = false;
    const int k = v.toString().trimmed().toInt(&ok);
    return ok ? k : 0;
}

// Text is not trimmed here, unlike in keyOf: a single space counts as filled.
bool emptyOf(const QVariant& v) {
    return v.isNull() || v.toString().isEmpty();
}

const char* const kNotClosed =
    "Каждый контур должен быть замкнут, т.е. первая и последняя координата и номер "
    "точки объекта должны быть равны";

// This and the helpers below build the conditions and bodies of the rule table. Their lambdas copy
// only the pointer they are given, not the text, so it must outlive the table, as string literals
// do.
auto fixed(const char* body) {
    return [body](const Facts&) { return QString::fromUtf8(body); };
}
auto withName(const char* head) {
    return [head](const Facts& f) { return QString::fromUtf8(head) + f.text("Name"); };
}
// Names a row by its place in the pass, for messages about rows that have no name or no subject to
// show. Position counts from 1, both in groupPass and in the holder loop of Run.
auto withPosition(const char* head, const char* tail = "") {
    return [head, tail](const Facts& f) {
        return QString::fromUtf8(head) + QString::number(f.Position) + QString::fromUtf8(tail);
    };
}
auto shorter(const char* field, int n) {
    return [field, n](const Facts& f) { return f.length(field) < n; };
}
auto zero(const char* field) {
    return [field](const Facts& f) { return f.key(field) == 0; };
}
auto none(const char* field) {
    return [field](const Facts& f) { return f.empty(field); };
}
auto cardZero(const char* field) {
    return [field](const Facts& f) { return f.cardKey(field) == 0; };
}
auto cardNone(const char* field) {
    return [field](const Facts& f) { return f.cardEmpty(field); };
}
auto always() {
    return [](const Facts&) { return true; };
}
// Compares the address of a person or firm with the parcel's, which Run copied into ParcelAddress.
// Addresses of up to 4 characters never match, so two empty ones are no coincidence; H5 and E6
// report such short ones instead.
auto sameAddress() {
    return [](const Facts& f) {
        const QString a = f.text("Address");
        return a.size() > 4 && a == f.ParcelAddress;
    };
}
auto addressIncomplete(bool parcel) {
    return [parcel](const Facts& f) { return !AddressComplete(f.text("Address"), parcel); };
}
// The types are passed in pairs, one below 4 for people and one from 4 up for firms, in line with
// the split in Run: G2 passes 3 and 6, G3 and G4 pass 2 and 5. A missing type is 0 and matches
// neither pair.
bool isOwner(const Facts& f, int a, int b) {
    const int t = f.key("ID_TypeOwner");
    return t == a || t == b;
}
double areaOf(const QVariant& v) {
    return v.isNull() ? 0.0 : v.toDouble();
}
double precise3(double v) {
    return MainRoutines::RoundByPrecision(v, 3, 0, false).toDouble();
}
} // namespace

// Reads the row that is current at the moment of the call; Facts holds no copy. Once the cursor of
// Row moves, the same Facts answers for another row.
QVariant Facts::value(const char* field) const {
    return fieldOf(Row, field);
}
QVariant Facts::cardValue(const char* field) const {
    return fieldOf(Card, field);
}
QString Facts::text(const char* field) const {
    const QVariant v = value(field);
    return v.isNull() ? QString() : v.toString();
}
int Facts::key(const char* field) const {
    return keyOf(value(field));
}
int Facts::cardKey(const char* field) const {
    return keyOf(cardValue(field));
}
bool Facts::empty(const char* field) const {
    return emptyOf(value(field));
}
bool Facts::cardEmpty(const char* field) const {
    return emptyOf(cardValue(field));
}

// The table is built on the first call and lives until the program ends, so callers may keep the
// reference. Within a section the order of the rules is the order of their lines in the result,
// and in Layout it also decides which single rule wins.
const std::vector<Rule>& Rules() {
    using enum Section;
    static const char* const kAgro = "[Координаты агрогрупп] ";
    static const char* const kPlan = "[Координаты плана] ";
    static const char* const kParcel = "[Участок] ";
    static const char* const kContour = "[Координаты участка] ";
    static const char* const kHolder = "[Владелец] ";
    static const char* const kDoc = "[Документ] ";
    static const char* const kTech = "[Тех.документация] ";
    static const char* const kAct = "[Госакт] ";
    static const char* const kCard = "[Рег.карточка] ";
    // Each entry gives the id, the section, the lowest mode in which the rule runs, the condition,
    // prefix, tag and body. A mode 2 rule, such as U3 or S4 to S11, is left out of a mode 1 run,
    // while mode 1 rules run in mode 2 as well. A new rule may use only the facts that Run fills
    // for its section: contour and layout rules, for instance, have no Row.
    static const std::vector<Rule> rules = {
        // Soil groups.
        {"A1", AgroGroup, 1, [](const Facts& f) { return !f.Bound; }, "", "",
         fixed("! [Агрогруппы] Координаты должны быть обязательно привязаны к объекту")},
        {"A2", AgroGroup, 1, none("Name"), "", "",
         withPosition("! [Агрогруппы] Отсутствует наименование агрогруппы для контура номер ")},
        {"A3", AgroGroup, 1, zero("ID_TypeLand"), "", "",
         withName("! [Агрогруппы] Выберите \"Тип угодий по форме 6Зем\" для объекта ")},
        {"A4", AgroGroup, 1, [](const Facts& f) { return areaOf(f.value("Area")) == 0; }, "", "",
         withName("! [Агрогруппы] Площадь не должна быть равна 0 в объекте ")},
        {"A5", AgroGroup, 1, [](const Facts& f) { return f.Vertices < 4; }, "! ", kAgro,
         fixed("Координат не должно быть не менее четырёх")},
        {"A6", AgroGroup, 1, [](const Facts& f) { return !f.Closed; }, "! ", kAgro, fixed(kNotClosed)},
        // Plan contours.
        {"B1", PlanContour, 1, [](const Facts& f) { return !f.Bound; }, "", "",
         fixed("! [План] Координаты должны быть обязательно привязаны к объекту")},
        {"B2", PlanContour, 1, none("Name"), "", "",
         withPosition("! [План] Отсутствует наименование плана для контура номер ")},
        {"B3", PlanContour, 1, zero("ID_TypeLand"), "", "",
         withName("! [План] Выберите \"Тип угодий по форме 6Зем\" для объекта ")},
        {"B4", PlanContour, 1, zero("ID_TypeUses"), "", "",
         withName("! [План] Выберите \"Вид целевого использования\" для объекта ")},
        {"B5", PlanContour, 1, [](const Facts& f) { return areaOf(f.value("Area")) == 0; }, "", "",
         withName("! [План] Площадь не должна быть равна 0 в объекте ")},
        {"B6", PlanContour, 1, [](const Facts& f) { return f.Vertices < 4; }, "! ", kPlan,
         fixed("Координат не должно быть не менее четырёх")},
        {"B7", PlanContour, 1, [](const Facts& f) { return !f.Closed; }, "! ", kPlan, fixed(kNotClosed)},
        // Layout: the first that fires ends the group.
        {"L1", Layout, 1, [](const Facts& f) { return f.AgroTotal == 0 && f.PlanTotal == 0; }, "", "",
         fixed("! [План] Отсутствует внутрихозяйственное устройство участка в закладке план или агрогруппы")},
        {"L2", Layout, 1, [](const Facts& f) { return f.AgroTotal > 0 && f.PlanTotal > 0; }, "", "",
         fixed("! [План] Внутрихозяйственное устройство участка заполняется в закладке план или агрогруппы")},
        {"L3", Layout, 1,
         [](const Facts& f) {
             return f.PlanTotal > 0 && precise3(f.PlanTotal) != precise3(areaOf(f.ParcelArea));
         },
         "", "", fixed("! [Участок] Площадь участка отличается от суммы площадей плана")},
        {"L4", Layout, 1,
         [](const Facts& f) {
             // Soil groups are compared more coarsely than the plan: both areas are divided by 100
             // before rounding. 12310 and 12340 become 123.1 and 123.4, which both round to 123,
             // so the rule stays silent.
             return f.AgroTotal > 0 && VlmFunctions::RoundHalfEven(areaOf(f.ParcelArea) / 100.0L) !=
                                           VlmFunctions::RoundHalfEven(f.AgroTotal / 100.0L);
         },
         "", "", fixed("! [Участок] Площадь участка отличается от суммы площадей агрогрупп")},
        // The parcel.
        {"U1", Parcel, 1, shorter("Address", 5), "?", kParcel,
         fixed("Проверьте правильность заполнения адреса")},
        {"U2", Parcel, 1, addressIncomplete(true), "?", kParcel,
         fixed("Рекомендую адрес участка заполнять полностью")},
        {"U3", Parcel, 2,
         [](const Facts& f) { return f.length("IKN") != 22 || !f.text("IKN").contains(QLatin1Char(':')); },
         "! ", kParcel,
         [](const Facts& f) {
             // The pattern has 10 + 2 + 3 + 4 digits and 3 colons, which makes the 22 characters
             // the condition asks for. The condition itself tests the length and the presence of a
             // colon, not the groups.
             return u"Кадастровый "_s + f.text("IKN") +
                    u" номер участка должен иметь 22 символа (0000000000:00:000:0000)"_s;
         }},
        {"U4", Parcel, 1, [](const Facts& f) { return areaOf(f.value("Area")) == 0; }, "! ", kParcel,
         fixed("Площадь не должна быть равна нулю")},
        // The sum and the area compare as rounded by the area's precision,
        // so that 0.1 + 0.2 equals 0.3.
        {"U5", Parcel, 1,
         [](const Facts& f) {
             const double sum = areaOf(f.value("Area_Field")) + areaOf(f.value("Area_Ground")) +
                                areaOf(f.value("Area_Garden")) + areaOf(f.value("Area_Build"));
             return precise3(sum) != precise3(areaOf(f.value("Area")));
         },
         "! ", kParcel,
         [](const Facts& f) {
             // The sum is formed a second time because the condition hands nothing to the body:
             // both see only the same Facts.
             const long double sum = (long double)areaOf(f.value("Area_Field")) +
                                     areaOf(f.value("Area_Ground")) + areaOf(f.value("Area_Garden")) +
                                     areaOf(f.value("Area_Build"));
             const DatasetField* area = f.Row ? f.Row->findField(QStringLiteral("Area")) : nullptr;
             return u"Сумма угодий "_s + VlmFunctions::FloatToStrLocale(sum) +
                    u" не равна площади участка "_s + (area ? area->displayText() : QString());
         }},
        {"U6", Parcel, 1, [](const Facts& f) { return f.key("ID_Street") == 0 || f.empty("Num_House"); }, "?",
         kParcel,
         fixed("Если участок находится в населённом пункте, улица и(или) номер дома необходимо обязательно "
               "заполнить")},
        {"U7", Parcel, 1, [](const Facts& f) { return f.value("Coord_System").isNull(); }, "! ", kParcel,
         fixed("Выберите систему координат")},
        {"U8", Parcel, 1,
         [](const Facts& f) {
             // A null system is left to U7, and U9 handles system 2, so at most one of U7, U8 and
             // U9 adds a line.
             return !f.value("Coord_System").isNull() && f.key("Coord_System") == 1 && f.empty("Coord_Param");
         },
         "! ", kParcel,
         fixed("Не указан параметр системы координат. Требуется указать значение осевого меридиана зоны в "
               "градусах")},
        {"U9", Parcel, 1,
         [](const Facts& f) {
             return !f.value("Coord_System").isNull() && f.key("Coord_System") == 2 && f.empty("Coord_Param");
         },
         "! ", kParcel, fixed("Не указан параметр системы координат. Требуется указать район (Х, С, Р, Т)")},
        {"U10", Parcel, 1, [](const Facts& f) { return f.value("Coord_Definition").isNull(); }, "! ", kParcel,
         fixed("Выберите способ определения координат")},
        {"U11", Parcel, 1, [](const Facts& f) { return f.Holders == 0; }, "! ", kParcel,
         fixed("У участка отсутствует собственник(пользователь)")},
        // Contours.
        {"C1", Contour, 1, [](const Facts& f) { return f.Vertices < 4; }, "! ", kContour,
         fixed("Координат в участке должно быть не менее четырёх")},
        {"C2", Contour, 1, [](const Facts& f) { return !f.Described; }, "! ", kContour,
         fixed("Отсутствует описание смежеств")},
        {"C3", Contour, 1, [](const Facts& f) { return !f.Closed; }, "! ", kContour,
         fixed("Каждый контур участка должен быть замкнут, т.е. первая и последняя координата и номер точки "
               "объекта должны быть равны")},
        // A natural person.
        {"H1", Person, 1, shorter("Family", 5), "?", kHolder,
         fixed("Проверьте правильность заполнения ячейки \"Владелец (кто ?)\"")},
        {"H2", Person, 1, shorter("Family2", 5), "?", kHolder,
         fixed("Проверьте правильность заполнения ячейки \"Владельцу (кому ?)\"")},
        {"H3", Person, 1, shorter("Family3", 5), "?", kHolder,
         fixed("Проверьте правильность заполнения ячейки \"Владельца (кого ?)\"")},
        {"H4", Person, 1, sameAddress(), "?", kHolder,
         fixed(
             "Проверьте достоверность совпадения ячеек \"Адрес проживания\" и \"Адрес земельного участка\"")},
        {"H5", Person, 1, [](const Facts& f) { return f.length("Address") <= 4; }, "?", kHolder,
         fixed("Проверьте правильность заполнения ячейки \"Адрес проживания\"")},
        {"H6", Person, 1, addressIncomplete(false), "?", kHolder,
         fixed("Рекомендую заполнять адрес проживания полностью")},
        {"H7", Person, 1, shorter("ID_Kuatu", 10), "! ", kHolder,
         fixed("Код КУАТУ проживания физического лица должен быть введён обязательно, кроме случаев "
               "проживания за "
               "пределами Украины")},
        {"H8", Person, 1, [](const Facts& f) { return f.key("ID_Street") == 0 || f.empty("Num_House"); }, "?",
         kHolder, fixed("Возможно требуется указать улицу и(или) номер дома")},
        {"H9", Person, 1, zero("Citizenship"), "! ", kHolder, fixed("Не выбрано гражданство")},
        {"H10", Person, 1, zero("ID_Country"), "! ", kHolder, fixed("Не выбрана страна проживания")},
        {"H11", Person, 1, zero("ID_TypeDoc"), "! ", kHolder, fixed("Не указан тип документа")},
        {"H12", Person, 1, [](const Facts& f) { return f.empty("Pas_Serial") || f.empty("Pas_Number"); },
         "! ", kHolder, fixed("Заполните ячейки \"Документ серия/номер\"")},
        {"H13", Person, 1, none("Pas_Take"), "?", kHolder, fixed("Заполните ячейку \"Документ - выдан\"")},
        {"H14", Person, 1, none("Pas_Date"), "?", kHolder,
         fixed("Заполните ячейку \"Документ - дата выдачи\"")},
        {"H15", Person, 1, shorter("Taxcode", 10), "! ", kHolder,
         fixed("Заполните ячейку \"Идентификационный код\"")},
        {"H16", NoPerson, 1, always(), "! ", kHolder,
         withPosition("Для записи ", " не выбран или не найден в списке субъект права - физическое лицо")},
        // A legal entity.
        {"E1", Firm, 1, shorter("Name_Who", 5), "?", kHolder,
         fixed("Проверьте правильность заполнения ячейки \"Наименование\"")},
        {"E2", Firm, 1, shorter("Name_Small", 5), "?", kHolder,
         fixed("Проверьте правильность заполнения ячейки \"Наименование сокращённо\"")},
        {"E3", Firm, 1, shorter("Name_Towhom", 5), "?", kHolder,
         fixed("Проверьте правильность заполнения ячейки \"Наименование (кому ?)\"")},
        {"E4", Firm, 1, shorter("Name_Whom", 5), "?", kHolder,
         fixed("Проверьте правильность заполнения ячейки \"Наименование (кого ?)\"")},
        {"E5", Firm, 1, sameAddress(), "?", kHolder,
         fixed("Проверьте достоверность совпадения ячеек \"Юридический адрес\" и \"Адрес земельного "
               "участка\"")},
        {"E6", Firm, 1, [](const Facts& f) { return f.length("Address") <= 4; }, "?", kHolder,
         fixed("Проверьте правильность заполнения ячейки \"Юридический адрес\"")},
        {"E7", Firm, 1, addressIncomplete(false), "?", kHolder,
         fixed("Рекомендую заполнять юридический адрес полностью")},
        {"E8", Firm, 1, shorter("ID_Kuatu", 10), "! ", kHolder,
         fixed("Код КУАТУ юридического адреса должен быть введён обязательно для организация "
               "зарегистрированных "
               "на территории Украины")},
        {"E9", Firm, 1, zero("Citizenship"), "! ", kHolder, fixed("Не выбрана страна регистрации")},
        {"E10", Firm, 1, zero("ID_TypeDoc"), "! ", kHolder, fixed("Не указан тип документа")},
        {"E11", Firm, 1, none("Num_Doc"), "! ", kHolder, fixed("Заполните ячейки \"Серия/номер документа\"")},
        {"E12", Firm, 1, none("Date_Reg"), "! ", kHolder, fixed("Заполните ячейку \"Дата регистрации\"")},
        {"E13", Firm, 1, shorter("ID_Code", 8), "! ", kHolder,
         fixed("Заполните ячейку \"Идентификационный код\"")},
        {"E14", NoFirm, 1, always(), "! ", kHolder,
         withPosition("Для записи ", " не выбран или не найден в списке субъект права - юридическое лицо")},
        // The holder row itself.
        {"G1", Holder, 1, [](const Facts& f) { return f.key("ID_Type") > 1 && !f.HasLinks; }, "!", kHolder,
         fixed("Если выбран вид записи \"Переход права\" или \"Прекращение права\" обязательно необходимо "
               "добавить связь с субъектом права")},
        {"G2", Holder, 1, [](const Facts& f) { return isOwner(f, 3, 6) && f.Holders == 1; }, "!", kHolder,
         fixed("При совместной собственности должно быть создано ни мение двух субъектов права")},
        {"G3", Holder, 1, [](const Facts& f) { return isOwner(f, 2, 5) && f.Holders == 1; }, "!", kHolder,
         fixed("При совместной частичной собственности должно быть создано ни мение двух субъектов права")},
        {"G4", Holder, 1, [](const Facts& f) { return isOwner(f, 2, 5) && f.empty("Part"); }, "! ", kHolder,
         fixed("Укажите в ячейке \"Часть\", часть принадлежащую данному субъекту права")},
        {"G5", Holder, 1, zero("ID_TypePerson"), "! ", kHolder,
         fixed("Не указан вид землепользователя по форме 6Зем")},
        {"G6", Holder, 1, [](const Facts& f) { return f.UsesFound && !f.UsesLinked; }, "! ", kHolder,
         fixed("Для выбранного функционального назначения необходимо указать целевое использование по форме "
               "6Зем")},
        {"G7", Holder, 1, [](const Facts& f) { return !f.UsesFound; }, "! ", kHolder,
         fixed("Не выбрано или не найдено в списке функциональное назначение")},
        // The holder's grounding document.
        {"D1", Decision, 1, [](const Facts& f) { return f.empty("Dec_Date") && f.empty("Dec_Num"); }, "! ",
         kDoc, fixed("Не заполнены ячейки \"Дата принятия решения\" и \"номер\"")},
        {"D2", Decision, 1, shorter("ID_Kuatu", 10), "! ", kDoc,
         fixed("Выберите код КУАТУ месторасположени органа принявшего решение")},
        {"D3", Decision, 1, zero("ID_Firm"), "! ", kDoc,
         fixed("Не выбрано значение \"Орган принявший решение\"")},
        {"D4", Decision, 1, zero("ID_People"), "! ", kDoc,
         fixed("Не выбран представить органа принявшего решение")},
        {"D5", Decision, 1, zero("ID_Typeorgan"), "! ", kDoc, fixed("Не выбрано значение \"Вид основания\"")},
        {"D6", NoDecision, 1, always(), "! ", kDoc,
         fixed("Не выбран или не найден в списке документ подтверждающий право")},
        // Technical documentation of the parcel and the current holder.
        {"T1", TechDoc, 1, none("Name"), "! ", kTech,
         fixed("Не заполнено наименование технической документации")},
        {"T2", TechDoc, 1, zero("ID_TypeDoc"), "! ", kTech,
         fixed("Не выбрано значение \"Вид документации\"")},
        {"T3", TechDoc, 1, [](const Facts& f) { return !f.FirmFound; }, "! ", kTech,
         fixed("Отсутствует исполнитель проектных работ")},
        {"T4", TechDoc, 1, [](const Facts& f) { return f.FirmFound && !f.PeopleFound; }, "! ", kTech,
         fixed("Отсутствует представить исполнителя проектных работ")},
        {"T5", NoTechDoc, 1, always(), "! ", kTech,
         fixed("Отсутствует связь земельного участка и субъека права с технической документацией")},
        // State act of the parcel and the current holder.
        {"S1", GosAkt, 1, [](const Facts& f) { return f.length("Blank_Num") != 8; }, "! ", kAct,
         fixed("Проверьте корректность заполнения серии и номера госакта")},
        {"S2", GosAkt, 1, shorter("ID_Kuatu", 10), "! ", kAct,
         fixed("Заполните значение для ячеки \"Код КУАТУ\"")},
        {"S3", GosAkt, 1, zero("ID_TypeLegal"), "! ", kAct,
         fixed("Выберите значение для параметра \"Форма государственного акта\"")},
        {"S4", GosAkt, 2, zero("Dec_Firm"), "! ", kAct, fixed("Не выбран орган заверивший госакт")},
        {"S5", GosAkt, 2, zero("Dec_People"), "! ", kAct,
         fixed("Не выбран представитель органа заверившего госакт")},
        {"S6", GosAkt, 2, zero("Lnd_Firm"), "! ", kAct, fixed("Не выбран орган земельных ресурсов")},
        {"S7", GosAkt, 2, zero("Lnd_People"), "! ", kAct,
         fixed("Не выбран представитель органа земельных ресурсов")},
        {"S8", GosAkt, 2, none("Reg_Number"), "! ", kAct,
         fixed("Не заполнено значение \"Зарегистрировано в книге записей - номер\"")},
        {"S9", GosAkt, 2, none("Reg_SubNum"), "! ", kAct,
         fixed("Не заполнено значение \"Зарегистрировано в книге записей - за номером\"")},
        {"S10", GosAkt, 2, none("Date_Reg"), "! ", kAct, fixed("Не заполнено значение \"Дата регистрации\"")},
        {"S11", GosAkt, 2, none("Date_Take"), "! ", kAct, fixed("Не заполнено значение \"Дата выдачи\"")},
        {"S12", NoGosAkt, 1, always(), "! ", kAct,
         fixed("Для текущего субъекта права не найден государственный акт")},
        // Registration card of the parcel: Row is its link row, Card the card.
        {"R1", RegCard, 1, [](const Facts& f) { return f.length("C_Number") != 9; }, "! ", kCard,
         fixed("Проверьте корректность заполнения серии и номера карточки")},
        {"R2", RegCard, 1, shorter("IKN", 10), "! ", kCard,
         fixed("Заполните значение для ячеки \"Код КУАТУ\"")},
        {"R3", RegCard, 2, none("Reg_Number"), "?", kCard,
         fixed("Не заполнена ячейка \"Регистрационный номер\"")},
        {"R4", RegCard, 2, zero("ID_TypeLegal"), "?", kCard,
         fixed("Не выбрано значение для параметра \"Правоустанавливающий документ\"")},
        {"R5", RegCard, 2, cardZero("ID_TypeRight"), "?", kCard,
         fixed("Не выбрано значение для параметра \"Форма собственности\"")},
        {"R6", RegCard, 2, cardZero("ID_TypeUser"), "?", kCard,
         fixed("Не выбрано значение для параметра \"Субъект права\"")},
        {"R7", RegCard, 2, cardZero("ID_Firm"), "! ", kCard,
         fixed("Не выбран орган государственной регистрации")},
        {"R8", RegCard, 2, cardZero("ID_People"), "! ", kCard, fixed("Не выбран регистратор")},
        {"R9", RegCard, 2, cardNone("Date_Fill"), "?", kCard,
         fixed("Не заполнена ячейка \"Дата заполнения\"")},
        {"R10", RegCard, 2, cardNone("Date_Edit"), "?", kCard, fixed("Не заполнена ячейка \"Дата сверки\"")},
        {"R11", RegCard, 2, cardNone("Date_Input"), "?", kCard,
         fixed("Не заполнена ячейка \"Дата приёмки\"")},
        {"R12", RegCard, 2, cardNone("Reg_Date"), "?", kCard,
         fixed("Не заполнена ячейка \"Дата регистрации\"")},
        // Given only when the card names neither a state act nor a lease.
        {"R13", RegCard, 2,
         [](const Facts& f) { return f.cardKey("ID_Gosakt") == 0 && f.cardKey("ID_Lease") == 0; }, "?", kCard,
         fixed("Не выбран государственный акт или договор аренды в закладке \"Прочее\"")},
        {"R14", NoRegCard, 1, always(), "! ", kCard,
         fixed("Для текущего земельного участка не найдена регистрационная карточка")},
    };
    return rules;
}

// Adds to the list and leaves the lines already in it alone. The text of a rule is built only once
// its condition holds. Modes start at 1, so a mode below that yields nothing.
void Apply(Section section, int mode, const Facts& facts, QStringList& lines) {
    for (const Rule& r : Rules()) {
        if (r.In != section || r.Mode > mode || !r.When(facts))
            continue;
        lines << QString::fromUtf8(r.Prefix) + QString::fromUtf8(r.Tag) + r.Body(facts);
        // Without this stop a parcel with both a plan and soil groups would get L2 and, on top of
        // it, the area differences of L3 and L4.
        if (section == Section::Layout)
            return;
    }
}

// The vertices of a contour come as one flat list that may hold several rings, each ending with a
// repeat of its first vertex. The scan starts a new ring behind each closing row; Closed then
// tells whether the last ring ends where it began, and Described whether a description was met. In
// A B C A D E F D the first ring closes at index 3, the next starts at 4 and the final D equals
// it, so Closed is true.
RingScan ScanRings(const QList<Vertex>& v) {
    RingScan r;
    if (v.isEmpty())
        return r;
    // Coordinates are compared exactly, and the number counts too: two points in the same place
    // with different numbers do not close a ring.
    auto same = [](const Vertex& a, const Vertex& b) {
        return a.X == b.X && a.Y == b.Y && a.Number == b.Number;
    };
    int start = 0;
    r.Described = v[0].HasDescription;
    int i = 1;
    while (i < v.size()) {
        const bool last = i == v.size() - 1;
        // The last row is kept out, as no row follows it to start a ring; the comparison after the
        // loop judges it. An unclosed ring is never left behind: in A B C D E F D the start stays
        // at A, the last D differs from it, and Closed comes out false.
        if (v[i].Id != v[start].Id && same(v[i], v[start]) && !last) {
            // The ring closes here; the next row starts another.
            start = i + 1;
            // The loop goes on one past the new start, so the description of that vertex has to be
            // picked up here.
            r.Described = r.Described || v[start].HasDescription;
            i = start + 1;
            continue;
        }
        r.Described = r.Described || v[i].HasDescription;
        ++i;
    }
    // A lone vertex is compared with itself and passes as closed; the rules on fewer than four
    // vertices are the ones that report it.
    r.Closed = same(v.last(), v[start]);
    return r;
}

// Looks only for the mark of a settlement, anywhere in the text and in any letter case: "с. Перше"
// passes, "вул. Нова 1" does not. For a parcel "рада" is enough as well, but not for the address
// of a person or firm.
bool AddressComplete(const QString& address, bool parcel) {
    const QString a = address.toLower();
    QStringList parts = {u"м."_s, u"с."_s, u"смт"_s};
    if (parcel)
        parts << u"рада"_s;
    for (const QString& p : parts)
        if (a.contains(p))
            return true;
    return false;
}

namespace {
// An open dataset is left as it is and not read again, so the checks see the rows already loaded.
// A null pointer ends the whole check with an exception.
void ensureOpen(Dataset* ds) {
    if (!ds)
        throw VlmError(u"Набор данных не создан"_s);
    if (!ds->isActive())
        ds->open();
}

// The vertices of the current row of a soil-group or plan dataset, through
// its detail; whether the first carries its owner's key.
QList<Vertex> vertices(Dataset& points, const char* ownerKey, bool& bound) {
    QList<Vertex> v;
    // Stays true for a group without points: the binding rules A1 and B1 keep silent there, and A5
    // and B6 report the missing vertices.
    bound = true;
    const DatasetField& id = points.fieldByName(QStringLiteral("ID_Point"));
    const DatasetField& x = points.fieldByName(QStringLiteral("X"));
    const DatasetField& y = points.fieldByName(QStringLiteral("Y"));
    const DatasetField& n = points.fieldByName(QStringLiteral("Number"));
    for (points.first(); !points.eof(); points.next()) {
        if (v.isEmpty())
            bound = keyOf(points.fieldByName(QString::fromLatin1(ownerKey)).Value()) != 0;
        v << Vertex{id.Value(), x.AsFloat(), y.AsFloat(), n.AsFloat(), false};
    }
    return v;
}

// Soil groups or plan contours: every row of `groups`; the sum of their areas.
double groupPass(Dataset* groups, Dataset* points, const char* ownerKey, Section section, int mode,
                 QStringList& lines) {
    // A point still being edited is dealt with before the loops move the cursors. The null test is
    // needed because ensureOpen, which throws for a missing dataset, comes only afterwards.
    if (points && (points->state() == Dataset::State::Edit || points->state() == Dataset::State::Insert))
        points->checkBrowseMode();
    ensureOpen(groups);
    ensureOpen(points);
    double total = 0;
    int position = 0;
    // Points must follow the current group as its detail, since all the points found in it are
    // taken for this group's.
    for (groups->first(); !groups->eof(); groups->next()) {
        Facts f;
        f.Row = groups;
        f.Position = ++position;
        const QList<Vertex> v = vertices(*points, ownerKey, f.Bound);
        f.Vertices = int(v.size());
        f.Closed = ScanRings(v).Closed;
        // Added up whether or not a rule fires, as the layout rules compare the total with the
        // parcel's area.
        total += areaOf(groups->fieldByName(QStringLiteral("Area")).Value());
        Apply(section, mode, f, lines);
    }
    return total;
}

// The parcel's contours with their vertices and first boundary
// descriptions, one statement for each table.
void contourPass(const QVariant& parcel, int mode, QStringList& lines) {
    // The contours are listed separately so that one without points still reaches the rules: its
    // vertex list is empty and C1 reports it. A parcel without Polygon rows gets no line from this
    // pass.
    QList<QVariant> contours;
    QHash<QString, QList<Vertex>> byContour;
    {
        QSqlQuery q =
            SqlRun::exec(u"Select ID_Polygon From Polygon Where ID_Object=? Order By ID_Layer, Number, "
                         "ID_Polygon"_s,
                         {parcel});
        while (q.next())
            contours << q.value(0);
    }
    // Has to be complete before the points are read below, because each Vertex takes its
    // HasDescription from here.
    QHash<QString, bool> described;
    {
        QSqlQuery q =
            SqlRun::exec(u"Select V.ID_Point, V.Opismej From Vector V, Point P, Polygon L "
                         "Where L.ID_Object=? And P.ID_Polygon=L.ID_Polygon And V.ID_Point=P.ID_Point "
                         "Order By V.ID_Point, V.Litera, V.ID_Vector"_s,
                         {parcel});
        while (q.next()) {
            const QString point = q.value(0).toString();
            // The rows come sorted by point, Litera and ID_Vector, and the first one seen for a
            // point decides. If its Opismej is empty, the point counts as not described even when
            // a later row has text.
            if (!described.contains(point))
                described.insert(point, !q.value(1).toString().isEmpty());
        }
    }
    {
        QSqlQuery q =
            SqlRun::exec(u"Select P.ID_Polygon, P.ID_Point, P.X, P.Y, P.Number From Point P, Polygon L "
                         "Where L.ID_Object=? And P.ID_Polygon=L.ID_Polygon "
                         "Order By P.ID_Polygon, P.SortNumber, P.ID_Point"_s,
                         {parcel});
        // SortNumber puts the vertices in the order along the ring, on which ScanRings depends. A
        // point without a Vector row is not in the map and counts as not described.
        while (q.next()) {
            const QString point = q.value(1).toString();
            byContour[q.value(0).toString()]
                << Vertex{q.value(1), q.value(2).toDouble(), q.value(3).toDouble(), q.value(4).toDouble(),
                          described.value(point, false)};
        }
    }
    for (const QVariant& c : contours) {
        const QList<Vertex> v = byContour.value(c.toString());
        const RingScan scan = ScanRings(v);
        Facts f;
        f.Vertices = int(v.size());
        f.Closed = scan.Closed;
        f.Described = scan.Described;
        Apply(Section::Contour, mode, f, lines);
    }
}

// On success the dataset stands on the row found, and callers use it as Row right after. A key of
// 0, which keyOf gives for a missing one, is not searched for and leaves the cursor alone. The
// dataset is opened first in either case, so a missing one throws even without a key.
bool found(Dataset* ds, const char* key, int value) {
    ensureOpen(ds);
    return value > 0 && ds->locate(QString::fromLatin1(key), value);
}
} // namespace

// Adds to lines without clearing them: soil groups, plan, layout, parcel, contours, holders, then
// the three kinds of documents. It works on the program's own datasets and moves their cursors.
// With no parcel it adds nothing; when something throws, the lines added so far remain.
void Run(int mode, QStringList& lines) {
    if (!DM1 || !DM2)
        throw VlmError(u"Модули данных не созданы"_s);
    TDM1& dm = *DM1;
    TDM2& dm2 = *DM2;
    // Closes these datasets on every way out, be it the normal end, the early return or an
    // exception. Errors from close() are swallowed because one that escaped a destructor would
    // terminate the program.
    struct CloseCursors {
        ~CloseCursors() {
            for (Dataset* ds : {DM1->TsVector, DM1->TsPoint, DM1->TsPolygon})
                if (ds && ds->isActive()) {
                    try {
                        ds->close();
                    } catch (...) {
                    }
                }
        }
    } closeCursors;

    Dataset& parcel = *dm.QbObject;
    ensureOpen(&parcel);
    if (parcel.isEmpty())
        return;
    const QString address = parcel.fieldByName(QStringLiteral("Address")).AsString();

    // Both passes must come before the layout rules, which need the two totals.
    const double agro = groupPass(dm.TbAgro, dm.TbAgroPoint, "ID_Ground", Section::AgroGroup, mode, lines);
    const double plan = groupPass(dm.TbPlan, dm.TbPlanPoint, "ID_Land", Section::PlanContour, mode, lines);
    {
        Facts f;
        f.AgroTotal = agro;
        f.PlanTotal = plan;
        f.ParcelArea = parcel.fieldByName(QStringLiteral("Area")).Value();
        Apply(Section::Layout, mode, f, lines);
    }
    Dataset* holders = dm.TbUser;
    ensureOpen(holders);
    // Used twice: for the parcel 0 means that it has no holder (U11), and for a holder 1 means
    // that a shared ownership has nobody to share it with (G2, G3).
    const int holderCount = holders->recordCount();
    {
        Facts f;
        f.Row = &parcel;
        f.Holders = holderCount;
        Apply(Section::Parcel, mode, f, lines);
    }
    contourPass(parcel.fieldByName(QStringLiteral("ID_Object")).Value(), mode, lines);

    ensureOpen(dm.TbUserLnk);
    int position = 0;
    for (holders->first(); !holders->eof(); holders->next()) {
        ++position;
        Facts h;
        h.Row = holders;
        h.Position = position;
        h.Holders = holderCount;
        h.ParcelAddress = address;
        const int typeOwner = h.key("ID_TypeOwner");
        // Types below 4 are looked up among people, the others among firms. A missing type is 0
        // and so goes to the people.
        if (typeOwner < 4) {
            // A copy, so that Row can move on to the person while h still points to the holder row
            // for the rules further down. The parcel's address and the position go along for H4
            // and H16.
            Facts p = h;
            if (found(dm.QbPeople, "ID_People", h.key("ID_People"))) {
                p.Row = dm.QbPeople;
                Apply(Section::Person, mode, p, lines);
            } else {
                Apply(Section::NoPerson, mode, p, lines);
            }
        } else {
            Facts e = h;
            if (found(dm.QbFirm, "ID_Firm", h.key("ID_Firm"))) {
                e.Row = dm.QbFirm;
                Apply(Section::Firm, mode, e, lines);
            } else {
                Apply(Section::NoFirm, mode, e, lines);
            }
        }
        ensureOpen(dm.TbUserLnk);
        // TbUserLnk has to follow the current holder row, as G1 takes any row in it for a link of
        // this holder.
        h.HasLinks = !dm.TbUserLnk->isEmpty();
        // The lookup moves TbUses to the use of this holder, and only then is TbUsesLnk read. When
        // nothing is found UsesLinked is left unset, which does not matter: G6 asks for UsesFound
        // first and G7 reports the case.
        h.UsesFound = found(dm2.TbUses, "ID_Uses", h.key("ID_Uses"));
        if (h.UsesFound) {
            ensureOpen(dm2.TbUsesLnk);
            h.UsesLinked = !dm2.TbUsesLnk->isEmpty();
        }
        Apply(Section::Holder, mode, h, lines);
        Facts d;
        if (found(dm.QbDecision, "ID_Decision", h.key("ID_Decision"))) {
            d.Row = dm.QbDecision;
            Apply(Section::Decision, mode, d, lines);
        } else {
            Apply(Section::NoDecision, mode, d, lines);
        }
    }

    // The newest documents of the parcel and the current holder.
    auto newest = [](Dataset* links, const char* key) {
        // The first row is taken as the newest, so the order of the link datasets decides which
        // document is checked. Without links the key is 0, found() turns it down, and the section
        // for a missing document applies.
        ensureOpen(links);
        if (links->isEmpty())
            return 0;
        links->first();
        return keyOf(links->fieldByName(QString::fromLatin1(key)).Value());
    };
    {
        Facts t;
        if (found(dm.QbTechDoc, "ID_TechDoc", newest(dm.QiTechDoc, "ID_TechDoc"))) {
            t.Row = dm.QbTechDoc;
            // Both keys come from the technical document, so moving QbFirm and QbPeople does not
            // disturb them, and the holder rules that read those two datasets are done by now.
            // Without a firm the person is not looked up, and T3 reports alone.
            t.FirmFound = found(dm.QbFirm, "ID_Firm", t.key("ID_Firm"));
            t.PeopleFound = t.FirmFound && found(dm.QbPeople, "ID_People", t.key("ID_People"));
            Apply(Section::TechDoc, mode, t, lines);
        } else {
            Apply(Section::NoTechDoc, mode, t, lines);
        }
    }
    {
        Facts s;
        if (found(dm.QbGosAkt, "ID_Gosakt", newest(dm.QiGosAkt, "ID_Gosakt"))) {
            s.Row = dm.QbGosAkt;
            Apply(Section::GosAkt, mode, s, lines);
        } else {
            Apply(Section::NoGosAkt, mode, s, lines);
        }
    }
    {
        Facts r;
        if (found(dm.QbRegCard, "ID_RegCard", newest(dm.QiRegCard, "ID_RegCard"))) {
            // newest() left this dataset on its first row, so Row is the very link that led to the
            // card. R1 to R4 read the link row, R5 to R13 the card.
            r.Row = dm.QiRegCard;
            r.Card = dm.QbRegCard;
            Apply(Section::RegCard, mode, r, lines);
        } else {
            Apply(Section::NoRegCard, mode, r, lines);
        }
    }
}

// Judges a line by its first character: ! makes an error, ? a remark, and anything else counts
// only in Total. It needs the lines as Run gives them, since those numbered by ReportLines begin
// with a digit.
Counts Count(const QStringList& lines) {
    Counts c;
    for (const QString& l : lines) {
        if (l.startsWith(QLatin1Char('!')))
            ++c.Errors;
        else if (l.startsWith(QLatin1Char('?')))
            ++c.Remarks;
    }
    c.Total = int(lines.size());
    return c;
}

QString ProgramLine() {
    return u"Velmora v."_s + StartData().VersionText + QLatin1Char(' ') + StartData().EditionText;
}

// The title and seven lines from the header come first, then the findings numbered from 1 in the
// same way as in PrintReport.
QStringList ReportLines(const Header& h, const QStringList& lines) {
    QStringList r = {u"Список ошибок и замечаний"_s,
                     h.Program,
                     h.When,
                     h.Address,
                     h.Holder,
                     u"Ошибок "_s + QString::number(h.Totals.Errors),
                     u"Замечаний "_s + QString::number(h.Totals.Remarks),
                     u"Всего "_s + QString::number(h.Totals.Total)};
    int n = 0;
    for (const QString& l : lines)
        r << QString::number(++n) + QLatin1Char(' ') + l;
    return r;
}

// Builds a complete RTF document, one paragraph for each line. The result holds only ASCII
// characters, as all others are escaped or replaced, so it does not depend on the encoding in
// which it is saved.
QString ReportRtf(const QStringList& reportLines, const QFont& font) {
    QString body;
    for (const QString& line : reportLines) {
        for (const QChar ch : line) {
            const ushort u = ch.unicode();
            // These three are RTF syntax: a bare brace in an address would open or close a group
            // and spoil the rest of the document.
            if (ch == QLatin1Char('\\') || ch == QLatin1Char('{') || ch == QLatin1Char('}'))
                body += QLatin1Char('\\') + QString(ch);
            else if (u < 0x80)
                body += ch;
            else {
                // Unicode first, the Windows-1251 byte for readers without it.
                const unsigned char b = CodePage::unicodeToChar(u, CodePage::Page::Cp1251);
                body += QStringLiteral("\\u%1\\'%2").arg(qint16(u)).arg(b ? b : '?', 2, 16, QLatin1Char('0'));
            }
        }
        body += QStringLiteral("\\par\n");
    }
    QString face;
    // A semicolon would end the entry in the font table and a backslash would start a control
    // word.
    for (const QChar ch : font.family())
        face +=
            ch.unicode() < 0x80 && ch != QLatin1Char(';') && ch != QLatin1Char('\\') ? ch : QLatin1Char('_');
    // RTF counts font sizes in half points, so 10 points become 20. A font set in pixels has a
    // pointSize of -1 and gets 16, that is 8 points.
    const int halfPoints = font.pointSize() > 0 ? font.pointSize() * 2 : 16;
    // The body has to be filled in last: a further arg() after it would replace a %1 that happens
    // to stand in the report text.
    return QStringLiteral("{\\rtf1\\ansi\\ansicpg1251\\deff0\\uc1{\\fonttbl{\\f0\\fcharset204 %1;}}\n"
                          "\\f0\\fs%2\n%3}")
        .arg(face)
        .arg(halfPoints)
        .arg(body);
}

// Draws in device units on a page that has already begun. newPage must start the next page and
// return false if it cannot; printing then stops and the remaining lines are left out. Long lines
// are not wrapped.
void PrintReport(QPainter& p, int pageWidth, int pageHeight, int dpiX, int dpiY, const QFont& listFont,
                 const Header& h, const QStringList& lines, const std::function<bool()>& newPage) {
    const int T = int(std::lround(dpiX * 15 / 25.4));
    const int L = int(std::lround(dpiY * 20 / 25.4));
    // The font is asked for at each call, so setFont has to come before measuring. The caption is
    // therefore measured while the title font is still set.
    auto height = [&p](const QString& text) { return p.fontMetrics().boundingRect(text).height(); };
    auto width = [&p](const QString& text) { return p.fontMetrics().horizontalAdvance(text); };
    // Text is placed by its top edge.
    auto draw = [&p](int x, int y, const QString& text) {
        p.drawText(x, y + p.fontMetrics().ascent(), text);
    };

    QFont title(QStringLiteral("Times New Roman"));
    title.setPointSize(14);
    p.setFont(title);
    const QString caption = u"Список ошибок и замечаний"_s;
    draw(L + (pageWidth - T - L) / 2 - width(caption) / 2, T, caption);
    double y = T + 2 * height(caption);
    p.setFont(listFont);

    draw(L, int(y), h.Program);
    draw(pageWidth - T - width(h.When), int(y), h.When);
    y += 1.5 * height(h.When);
    draw(L, int(y), h.Address);
    draw(pageWidth - T - width(h.Holder), int(y), h.Holder);
    // An empty text has no height, and the totals would then be drawn over the address; the digit
    // lends its height instead.
    y += 1.5 * height(h.Holder.isEmpty() ? QStringLiteral("0") : h.Holder);
    const QString totals = u"Ошибок "_s + QString::number(h.Totals.Errors) + u"     Замечаний "_s +
                           QString::number(h.Totals.Remarks) + u"     Всего "_s +
                           QString::number(h.Totals.Total);
    draw(L, int(y), totals);
    y += 3 * height(totals);
    int n = 0;
    for (const QString& l : lines) {
        const QString text = QString::number(++n) + QLatin1Char(' ') + l;
        const int lineHeight = height(text);
        if (y + lineHeight > pageHeight) {
            if (!newPage())
                return;
            // Set again in case newPage changed the painter's font, on which both drawing and
            // measuring depend. The header is not repeated on further pages.
            p.setFont(listFont);
            y = T;
        }
        draw(L, int(y), text);
        y += 1.5 * lineHeight;
    }
}

} // namespace Completeness
