/*
 * Keeps the table that links menu item names to the import and export commands and runs a command
 * by its item name. The commands sit in one shared Commands value that starts empty and is filled
 * from outside. Items() maps each name to a member pointer, so Find and Unfilled look at the
 * current content of that value at every call. Run checks first that a command is filled, then the
 * right, and only then calls it.
 */
#include "register/ExchangeCommands.h"

#include "data/AccessRights.h"
#include "data/Data1.h"
#include "platform/VlmError.h"

#include <stdexcept>

using namespace Qt::StringLiterals;

namespace ExchangeCommands {
namespace {
// The slash keeps whole menu names apart: "Импорт/X" is under "Импорт", while "Импорт2" is not.
bool under(const QString& path, const QString& menu) {
    return path == menu || path.startsWith(menu + QLatin1Char('/'));
}

const Item* itemNamed(const QString& name) {
    // The returned pointer stays valid because Items() hands out a static vector that is not
    // changed.
    for (const Item& i : Items())
        if (name == QLatin1String(i.Name))
            return &i;
    return nullptr;
}
} // namespace

Commands& commands() {
    static Commands c;
    return c;
}

void Clear() {
    commands() = Commands();
}

const std::vector<Item>& Items() {
    using C = Commands;
    // A new member of Commands needs a row here, otherwise Find cannot reach it and Unfilled does
    // not report it.
    static const std::vector<Item> items = {
        {"N148", &C::ImportParcelCoordinatesXls},
        {"mImportPoint", &C::ImportPointFile},
        {"IcsDatTxt1", &C::ImportTacheometry},
        {"AutoCADDxf1", &C::ImportDxf},
        {"MapinfoMifMid1", &C::ImportMifMid},
        {"ArcGISShp1", &C::ImportShape},
        {"N23", &C::ImportInventGrad},
        {"DigitalDmf1", &C::ImportDmf},
        {"nImportFromMisto", &C::ImportMisto},
        {"mImportFromVLM5", &C::ImportPreviousVersion},
        {"ArcInfo1", &C::ExportArcInfo},
        {"ArcGISShp2", &C::ExportShape},
        {"xt1", &C::ExportTacheometry},
        {"PrismTransform1", &C::ExportTransformCoordinates},
        {"DBFc1", &C::ExportHoldersDbf},
        {"N68", &C::ExportCadastreText},
        {"Expertise1", &C::ExportExpertise},
        {"N70", &C::ExportCoordinateSheetsText},
        {"N122", &C::ExportHoldersByParcel},
        {"In42", &C::ExportInventGrad},
        {"DxfAutoCAD1", &C::ExportDxf},
        {"Art1", &C::ExportArt},
        {"MifMidMapinfo1", &C::ExportMifMid},
        {"N154", &C::ExportArcViewStandard},
        {"N155", &C::ExportArcViewExtended},
        {"N156", &C::ExportArcViewAgro},
        {"N157", &C::ExportArcViewPlan},
        {"N158", &C::ExportArcViewCadastre},
    };
    return items;
}

QStringList Unfilled() {
    QStringList names;
    for (const Item& i : Items())
        if (!(commands().*i.Run))
            names << QString::fromLatin1(i.Name);
    return names;
}

Command Find(const QString& item) {
    const Item* i = itemNamed(item);
    return i ? commands().*i->Run : Command();
}

int RightFor(const QString& menuPath) {
    if (under(menuPath, u"Импорт"_s))
        return AccessRights::ImportMenu;
    if (under(menuPath, u"Экспорт"_s))
        return AccessRights::ExportMenu;
    return 0;
}

void Run(const QString& item, const QString& menuPath) {
    // Run holds its own copy, so the function stays alive even if the shared commands are cleared
    // while it runs.
    const Command run = Find(item);
    if (!run)
        throw std::logic_error("no exchange command is filled for the item " + item.toStdString());
    const int right = RightFor(menuPath);
    // A right of 0 means no check. Without the data module no right can be shown, so the command
    // is refused.
    if (right && (!DM1 || !DM1->HasRight(right)))
        throw VlmError(right == AccessRights::ImportMenu ? u"Нет прав на импорт данных"_s
                                                         : u"Нет прав на экспорт данных"_s);
    run();
}
} // namespace ExchangeCommands
