/*
 * Holds the descriptions from which the register's record cards and list pickers are set up. Both
 * lists are built on first use and then kept unchanged in static storage, so the pointers that
 * card() and picker() hand out stay valid while the program runs. A card's description joins its
 * dataset and table, captions, the checks with their one message, what follows a new record and
 * who starts the record. Code elsewhere finds a description by its exact name and gets null for an
 * unknown one.
 */
#include "register/records/RegisterCards.h"

namespace Cards {

namespace {
// The subjects of the checks are plain ASCII names, so Latin-1 conversion is enough here, unlike
// for the Cyrillic captions and messages.
Check blank(const char* subject) {
    return {Test::NotBlank, QString::fromLatin1(subject)};
}
Check empty(const char* subject) {
    return {Test::NotEmpty, QString::fromLatin1(subject)};
}
Check zero(const char* subject) {
    return {Test::NotZero, QString::fromLatin1(subject)};
}

// Shared by the point cards of plans, soil groups, servitudes and restrictions. It is a file-level
// object, so cards() should not be called from another file's static initialisation: the string
// might not be built yet, and the list would keep what it copied.
const QString kCoordinates =
    QStringLiteral("Прежде чем сохранить необходимо заполнить поля с координатами !");

// Turns the literals of one table entry into a CardSpec. The last parameter defaults to
// Starts::Card, so an entry names it only when the caller begins the record.
CardSpec spec(const char* name, const char* dataset, const char* table, const char* captionNew,
              const char* captionEdit, const char* captionOther, const char* focus, QList<Check> checks,
              const QString& message, AfterNew afterNew, int help, Starts starts = Starts::Card) {
    CardSpec s;
    s.name = QString::fromLatin1(name);
    // The first three letters are replaced: "NewDecision" gives "EdDecision". Names therefore have
    // to begin with a three-letter prefix.
    s.unit = QStringLiteral("Ed") + s.name.mid(3);
    s.dataset = QString::fromLatin1(dataset);
    s.table = QString::fromLatin1(table);
    s.captionNew = QString::fromUtf8(captionNew);
    s.captionEdit = QString::fromUtf8(captionEdit);
    s.captionOther = QString::fromUtf8(captionOther);
    s.focus = QString::fromLatin1(focus);
    s.checks = std::move(checks);
    s.message = message;
    s.afterNew = afterNew;
    s.help = help;
    s.starts = starts;
    return s;
}
} // namespace

const QList<CardSpec>& cards() {
    // The lambda runs once, on the first call; C++ guards the initialisation of a local static
    // when threads meet there.
    static const QList<CardSpec> list = [] {
        const AfterNew closes = AfterNew::Closes, next = AfterNew::NextRecord;
        QList<CardSpec> r;
        // A card has one message for all its checks, so the text names both fields. ID_Kuatu has a
        // test of its own, Length10, in place of the blank test.
        r << spec(
            "NewDecision", "DM1.QbDecision", "Decision", "Создание нового решения возникновения права",
            "Изменение решения возникновения права", "Создание нового решения возникновения права", "Name",
            {blank("Name"), {Test::Length10, QStringLiteral("ID_Kuatu")}},
            QStringLiteral("Перед тем, как сохранить необходимо заполнить поле \"Наименование\" и \"Код "
                           "КУАТУ\" !"),
            closes, 0);
        // The caller begins the record in both modes: Records::NewParcel appends and
        // Records::EditParcel calls edit() before showing the card.
        r << spec(
            "NewObject", "DM1.QbObject", "Object", "Создание нового участка",
            "Изменение параметров текущего участка", "Создание (изменение) параметров участка", "Address",
            {blank("Address"), blank("IKN")},
            QStringLiteral("Прежде чем сохранить необходимо заполнить поле \"Адрес земельного участка\" и "
                           "\"Кадастровый номер\" !"),
            closes, 9, Starts::Caller);
        // The caller begins the record just for "Create", where Records::NewParcel has already
        // appended the row and set its parcel. Records::EditHolder shows the card without touching
        // the dataset.
        r << spec(
            "NewUser", "DM1.TbUser", "UserRec", "Создание нового субъекта права",
            "Изменение параметров субъекта права", "Создание нового субъекта права", "DateFirst",
            {empty("DateFirst"), zero("@Holder")},
            QStringLiteral("Перед тем, как сохранить необходимо заполнить поле \"Возникновение права\" и "
                           "\"Субъект права\" !"),
            closes, 10, Starts::CallerOnCreate);
        r << spec("NewPolygon", "DM1.TbPolygon", "Polygon", "Создание новой координаты участка",
                  "Изменение параметров координаты участка", "", "Number", {zero("Number")},
                  QStringLiteral("Прежде чем сохранить необходимо заполнить поле \"Порядковый номер\" !"),
                  closes, 11);
        // Zero counts as not filled in, so a vertex with X = 0 and Y = 15 does not pass. After a
        // new vertex the card goes on to the next record instead of closing.
        r << spec("NewPoints", "DM1.TbPoint", "Point", "Создание новой координаты участка",
                  "Изменение параметров координаты участка", "", "X", {zero("X"), zero("Y")},
                  // With a Latin "c", as it has always been shown.
                  QStringLiteral("Прежде чем сохранить необходимо заполнить поля c координатами !"), next,
                  11);
        // Focus and checks are independent: Gradus receives the cursor, while Opismej is the field
        // that must be filled in.
        r << spec("NewVector", "DM1.TbVector", "Vector", "Создание нового смежества",
                  "Изменение параметров смежества", "Создание ( изменение) смежества", "Gradus",
                  {blank("Opismej")},
                  QStringLiteral("Прежде чем сохранить необходимо заполнить поле \"Описание смежества\" !"),
                  closes, 0);
        // Dataset and table names differ: TbPlan goes with Land, and below TbPlanPoint with
        // LandPoint, TbAgro with Ground. Neither name can be worked out from the other, so both
        // are spelled out.
        r << spec("NewPlan", "DM1.TbPlan", "Land", "Создание нового плана земельного участка",
                  "Изменение параметров плана земельного участка",
                  "Создание (корректирование) плана земельного участка", "Name", {blank("Name")},
                  QStringLiteral("Прежде чем сохранить необходимо заполнить поле \"Наименование объекта\" !"),
                  closes, 12);
        // The unit follows the card's name and becomes "EdRoom", although dataset and table are
        // named after Floor.
        r << spec("NewRoom", "DM1.TbFloor", "Floor", "Создание помещения", "Изменение помещения",
                  "Создание помещения", "Floor", {blank("@RoomKind"), zero("Area")},
                  QStringLiteral("Прежде чем сохранить необходимо заполнить поле \"Площадь\" !"), next, 0);
        r << spec("NewPlanPoint", "DM1.TbPlanPoint", "LandPoint", "Создание новой координаты плана",
                  "Изменение координаты плана", "Создание (корректирование) координат плана", "SortNumber",
                  {zero("X"), zero("Y")}, kCoordinates, next, 12);
        r << spec(
            "NewAgro", "DM1.TbAgro", "Ground", "Создание почвенной характеристики земельного участка",
            "Изменение параметров почвенной характеристики земельного участка",
            "Создание (корректирование) почвенной  характеристики участка", "Name", {blank("Name")},
            QStringLiteral("Прежде чем сохранить необходимо заполнить поле \"Наименование агрогруппы\" !"),
            closes, 13);
        r << spec("NewAgroPoint", "DM1.TbAgroPoint", "GroundPoint",
                  "Создание новой координаты почвенной характеристики",
                  "Изменение координаты почвенной характеристики",
                  "Создание (изменение) координат почвенной характеристики участка", "SortNumber",
                  {zero("X"), zero("Y")}, kCoordinates, next, 13);
        // The kind is a numeric key and is tested against zero; the date is tested for being
        // empty.
        r << spec("NewLimination", "DM1.TbLimination", "Limination", "Создание нового ограничения",
                  "Изменение параметров ограничения", "Просмотр (изменение) ограничений земельного участка",
                  "ID_TypeLim", {zero("ID_TypeLim"), empty("DateFirst")},
                  QStringLiteral("Прежде чем сохранить необходимо заполнить поле \"Вид сервитута\" !"),
                  closes, 0);
        // This card and NewLimPoint close after a new point, unlike the plan and soil-group cards,
        // which go on to the next one.
        r << spec("NewServPoint", "DM1.TbServPoint", "ServPoint", "Создание новой координаты сервитута",
                  "Изменение координаты сервитута", "Создание (корректирование) координат сервитута",
                  "SortNumber", {zero("X"), zero("Y")}, kCoordinates, closes, 0);
        r << spec("NewLimPoint", "DM1.TbLimPoint", "LimPoint", "Создание новой координаты сервитута",
                  "Изменение координаты сервитута", "Создание (корректирование) координат сервитута",
                  "SortNumber", {zero("X"), zero("Y")}, kCoordinates, closes, 0);
        // The date is tested with NotEmpty and the number with NotBlank, the pairing NewUserDoc
        // below uses for its date and name.
        r << spec("NewPrivilege", "DM1.TbPrivilege", "Privilege", "Создание льготы по плате за землю",
                  "Изменение льготы по плате за землю", "Создание (корректирование) списка льгот", "Reg_Date",
                  {empty("Reg_Date"), blank("Reg_Number")},
                  QStringLiteral("Прежде чем сохранить необходимо заполнить поля \"Дата регистрации\" и "
                                 "\"Регистрационный номер\" !"),
                  closes, 0);
        r << spec(
            "NewUserDoc", "DM1.TbUserDoc", "UserDoc", "Создание документа подтверждающего право",
            "Изменение документа подтверждающего право",
            "Создание (корректирование) документов подтверждающих право", "Name",
            {blank("Name"), empty("DateFirst")},
            QStringLiteral("Прежде чем сохранить необходимо заполнить поле \"Наименование документа\" и "
                           "\"Дата возникновения права\" !"),
            closes, 0);
        // The code is tested against zero and the name for being blank, so a pledge needs both a
        // bank code and a bank name.
        r << spec(
            "NewMortgage", "DM1.TbMortgage", "Mortgage", "Создание данных о залоге земельного участка",
            "Изменение данных о залоге земельного участка",
            "Создание (изменение) данных о залоге земельного участка", "ID_Bank",
            {zero("ID_Bank"), blank("@BankName")},
            QStringLiteral("Прежде чем сохранить необходимо заполнить поля \"МФО банка\" и \"Наименование "
                           "банка\" !"),
            closes, 0);
        // Exceptions to the general pattern are applied once all entries exist; from "NewPoints"
        // spec() has derived "EdPoints".
        for (CardSpec& s : r) {
            // The unit of the point card is "EdPoint".
            if (s.name == QLatin1String("NewPoints"))
                s.unit = QStringLiteral("EdPoint");
            // The flag goes by name and is not a parameter of spec(), so another card that needs
            // it has to be added to this condition. NewPoints is not among the names and gets
            // false.
            s.createIsNew = s.name == QLatin1String("NewPlanPoint") ||
                            s.name == QLatin1String("NewAgroPoint") ||
                            s.name == QLatin1String("NewServPoint") || s.name == QLatin1String("NewLimPoint");
        }
        return r;
    }();
    return list;
}

// The comparison is exact and case-sensitive. Callers that dereference the result at once, as
// TPointCard does, rely on the name being in the list.
const CardSpec* card(const QString& name) {
    for (const CardSpec& s : cards())
        if (s.name == name)
            return &s;
    return nullptr;
}

// ---- List pickers ----

const QList<PickerSpec>& pickers() {
    static const QList<PickerSpec> list = [] {
        // Does for pickers what spec() does for cards, but cuts four letters: "ListDecision" gives
        // "LstDecision".
        const auto p = [](const char* name, const char* dataset, const char* caption, KeepOnClose keep,
                          bool finds) {
            PickerSpec s;
            s.name = QString::fromLatin1(name);
            s.unit = QStringLiteral("Lst") + s.name.mid(4);
            s.dataset = QString::fromLatin1(dataset);
            s.caption = QString::fromUtf8(caption);
            s.keep = keep;
            s.finds = finds;
            return s;
        };
        QList<PickerSpec> r;
        r << p("ListDecision", "DM1.QbDecision", "Список решений возникновения права",
               KeepOnClose::OkOrSelected, true);
        // last() is whichever picker was added most recently, so this line has to stay directly
        // behind the ListDecision entry. After the next one it would give the shortcut to
        // ListObject, which is entered with finds false.
        r.last().findShortcut = QStringLiteral("Ctrl+F");
        r << p("ListObject", "DM1.QsObject", "", KeepOnClose::Ok, false);
        // Records::CloneHolder locates and copies from this same TsUser dataset, so the list and
        // that command share one current row.
        r << p("ListUser", "DM1.TsUser", "", KeepOnClose::Any, false);
        r << p("ListObjUser", "DM1.QbObjUser", "", KeepOnClose::Ok, false);
        return r;
    }();
    return list;
}

const PickerSpec* picker(const QString& name) {
    for (const PickerSpec& s : pickers())
        if (s.name == name)
            return &s;
    return nullptr;
}

} // namespace Cards
