// Territorial look-ups, the pickers over the cascade of territorial lists,
// and the street services of the connection module.
#include "data/Data1.h"
#include "data/Data2.h"

#include "common/VlmFunctions.h"
#include "platform/QuotedText.h"
#include "platform/VlmError.h"
#include "platform/dataset/Dataset.h"

#include "platform/sql/SqlDialect.h"
#include "platform/sql/SqlRun.h"

#include <QSqlQuery>
#include <QSqlRecord>

// Translates between ten-digit territorial codes, the current rows of the area, region, council
// and settlement lists, and the names shown for them. A code positions the lists from the top
// down, since each list holds just the rows of its master's current row. The pickers then ask for
// one list after another through the installed function and compose a code or return a farm's key
// from the rows the user stopped on. The street services take the settlement's ten characters,
// look for a matching street and append one when none is found.
TDM2::TerritoryListFn TDM2::ShowTerritoryList;

namespace {
// "Select" is the hint sent to a list. The others are its answers: "Ok" accepts the row and goes
// one level down, "Selected" ends the choice at this level, "Cancel" goes back up.
const QString kSelect = QStringLiteral("Select");
const QString kOk = QStringLiteral("Ok");
const QString kSelected = QStringLiteral("Selected");
const QString kCancel = QStringLiteral("Cancel");

QString fieldText(const Dataset* ds, const char* field) {
    return ds->fieldByName(QString::fromLatin1(field)).AsString();
}

int fieldInt(const Dataset* ds, const char* field) {
    return ds->fieldByName(QString::fromLatin1(field)).AsInteger();
}

// A missing or closed list counts as not found, so the look-ups stop early instead of failing. A
// hit moves the list, and with it the details below.
bool locateIn(Dataset* ds, const char* field, const QVariant& value) {
    return ds && ds->isActive() && ds->locate(QString::fromLatin1(field), value, Dataset::LoCaseInsensitive);
}

// Fills with zeros on the left: 7 at width 3 gives "007". A longer number is not cut.
QString padded(int value, int width) {
    return QStringLiteral("%1").arg(value, width, 10, QLatin1Char('0'));
}

// A street's territory: the settlement's ten characters of a code or of a
// whole cadastral number.
QString streetTerritory(const QString& koatuu) {
    return koatuu.trimmed().left(10);
}

// Without an installed list function the answer is "Cancel", which ends the pickers' loops;
// another answer could keep them asking forever.
QString answer(const QString& listName, const QString& hint) {
    return TDM2::ShowTerritoryList ? TDM2::ShowTerritoryList(listName, hint) : kCancel;
}
} // namespace

// Digits 1-2 are the area, 3-5 the region and 6-10 the council or settlement. For 7120355105 it
// seeks area 71, region 203, council 55100 and settlement 55105. The first level that is missing
// ends the search, leaving its name and those below it empty.
void TDM2::LocateKoatuu(const QString& code, int kspId) {
    AreaName.clear();
    RegionName.clear();
    AdviceName.clear();
    PlaceName.clear();
    KspName.clear();
    const QString digits = VlmFunctions::DigitsOnly(code);
    const int n = int(digits.size());
    // Positions count from 1, so number(3, 3) reads the third to fifth digits.
    auto number = [&](int from, int count) { return digits.mid(from - 1, count).toInt(); };

    if (n <= 1 || !locateIn(TbArea, "ID_Area", number(1, 2)))
        return;
    AreaName = fieldText(TbArea, "Name");
    if (n <= 4 || !locateIn(TbRegion, "ID_Region", number(3, 3)))
        return;
    RegionName = fieldText(TbRegion, "Name");
    // A council's number is its three digits with two zeros: 55105 belongs to 55100.
    const QString councilDigits = digits.mid(5, 3) + QStringLiteral("00");
    if (n <= 7 || !locateIn(TbAdvice, "ID_Advice", councilDigits.toInt()))
        return;
    AdviceName = fieldText(TbAdvice, "Name");
    // When the last five digits are the council's own number, the code names no settlement and
    // PlaceName stays empty.
    if (n > 9 && digits.mid(5, 5) != councilDigits && locateIn(TbPlace, "ID_Place", number(6, 5)))
        PlaceName = SettlementName();
    // The farm row holds no name of its own for this; it comes from the firm the farm points to.
    // The search covers only farms of the council found above.
    if (kspId > 0 && locateIn(TbKsp, "ID_KSP", kspId))
        KspName = ValueByKey(QStringLiteral("Select Name_Who From Firm Where ID_Firm = ?"),
                             TbKsp->fieldByName(QStringLiteral("ID_Firm")).Value())
                      .toString();
}

// Rows of the large tables (firms, streets) are read by key, so that a
// look-up neither reads the whole list nor moves the lists the user sees.
QVariantList TDM2::RowByKey(const QString& sql, const QVariant& key) {
    if (key.isNull() || !DatabaseConnected())
        return {};
    return SqlRun::firstRow(*m_connection, sql, {key});
}

// Without a row the list is empty and value(0) gives an invalid variant, which reads as an empty
// text or 0.
QVariant TDM2::ValueByKey(const QString& sql, const QVariant& key) {
    return RowByKey(sql, key).value(0);
}

// Works on the current row of TbPlace. Its ID_TypePlace holds the type's short name, not a number,
// hence the search by NameSmall; an unknown type leaves the bare name.
QString TDM2::SettlementName() {
    const QString name = fieldText(TbPlace, "Name");
    const QString type = fieldText(TbPlace, "ID_TypePlace");
    if (!type.isEmpty() && locateIn(TbTypePlace, "NameSmall", type))
        return fieldText(TbTypePlace, "Name") + QLatin1Char(' ') + name;
    return name;
}

// A depth of 1, 2 or 3 makes "Ok" at the area, region or council final; with another depth the way
// leads on to the settlement. If the user cancels at the top, the given code comes back trimmed
// but otherwise unchanged.
QString TDM2::PickKoatuu(const QString& code, int depth) {
    const QString given = code.trimmed();
    QString areaPart, regionPart, advicePart;
    // Choosing a level forgets what was chosen below it on an earlier way down.
    auto takeArea = [&] {
        // The levels below are filled with zeros, so area 71 alone composes 7100000000, and region
        // 203 under it 7120300000.
        areaPart = padded(fieldInt(TbArea, "ID_Area"), 2);
        AreaName = fieldText(TbArea, "Name");
        regionPart = QStringLiteral("000");
        advicePart = QStringLiteral("00000");
        RegionName.clear();
        AdviceName.clear();
        PlaceName.clear();
    };
    auto takeRegion = [&] {
        regionPart = padded(fieldInt(TbRegion, "ID_Region"), 3);
        RegionName = fieldText(TbRegion, "Name");
        advicePart = QStringLiteral("00000");
        AdviceName.clear();
        PlaceName.clear();
    };
    auto takeAdvice = [&] {
        advicePart = padded(fieldInt(TbAdvice, "ID_Advice"), 5);
        AdviceName = fieldText(TbAdvice, "Name");
        PlaceName.clear();
    };
    QString composed = given;

    // Called to place the lists on the given code before they are shown. The names it finds are
    // cleared again, so that afterwards they describe only what the user chose.
    LocateKoatuu(code, 0);
    AreaName.clear();
    RegionName.clear();
    AdviceName.clear();
    PlaceName.clear();

    QString areaHint;
    // Each level asks until it gets "Cancel". A cancelled lower list ends just its own loop and
    // brings the upper one back, while a final choice sets the hints of all the enclosing loops to
    // "Cancel" to leave them together.
    while (areaHint != kCancel) {
        areaHint = answer(QStringLiteral("TListArea"), kSelect);
        if (depth == 1 && areaHint == kOk)
            areaHint = kSelected;
        if (areaHint == kSelected) {
            takeArea();
            composed = areaPart + regionPart + advicePart;
            areaHint = kCancel;
        } else if (areaHint == kOk) {
            takeArea();
            QString regionHint;
            while (regionHint != kCancel) {
                regionHint = answer(QStringLiteral("TListRegion"), kSelect);
                if (depth == 2 && regionHint == kOk)
                    regionHint = kSelected;
                if (regionHint == kSelected) {
                    takeRegion();
                    composed = areaPart + regionPart + advicePart;
                    regionHint = areaHint = kCancel;
                } else if (regionHint == kOk) {
                    takeRegion();
                    QString adviceHint;
                    while (adviceHint != kCancel) {
                        adviceHint = answer(QStringLiteral("TListAdvice"), kSelect);
                        if (depth == 3 && adviceHint == kOk)
                            adviceHint = kSelected;
                        if (adviceHint == kSelected) {
                            takeAdvice();
                            composed = areaPart + regionPart + advicePart;
                            adviceHint = regionHint = areaHint = kCancel;
                        } else if (adviceHint == kOk) {
                            takeAdvice();
                            // Asked once for each accepted council; cancelling returns to the
                            // council list.
                            const QString placeHint = answer(QStringLiteral("TListPlace"), kSelect);
                            if (placeHint == kOk || placeHint == kSelected) {
                                PlaceName = SettlementName();
                                // ID_Place already contains the council's digits, so it replaces
                                // the council part instead of following it: 55105 gives
                                // 7120355105.
                                composed = areaPart + regionPart + padded(fieldInt(TbPlace, "ID_Place"), 5);
                                adviceHint = regionHint = areaHint = kCancel;
                            }
                        }
                    }
                }
            }
        }
    }
    // What followed the territory in a longer number is kept: a new ten-character code takes the
    // place of the first ten characters only.
    if (composed.size() < given.size())
        return composed + given.mid(composed.size());
    return composed;
}

// Returns the ID_Ksp of the chosen farm, or 0 if the user cancels. The lists start from the given
// code and farm.
int TDM2::PickKsp(const QString& code, int kspId) {
    LocateKoatuu(code, kspId);
    int result = 0;
    QString areaHint;
    while (areaHint != kCancel) {
        areaHint = answer(QStringLiteral("TListArea"), kSelect);
        // At this level only "Ok" goes down. After "Cancel" the loop condition ends the loop;
        // another answer shows the list again.
        if (areaHint != kOk)
            continue;
        QString regionHint;
        while (regionHint != kCancel) {
            regionHint = answer(QStringLiteral("TListRegion"), kSelect);
            if (regionHint != kOk)
                continue;
            // Not a loop of its own: anything but acceptance here, or but "Ok" in the farm list,
            // leads back to the regions.
            const QString adviceHint = answer(QStringLiteral("TListAdvice"), kSelect);
            if (adviceHint != kOk && adviceHint != kSelected)
                continue;
            if (answer(QStringLiteral("TListKSP"), kSelect) == kOk) {
                result = fieldInt(TbKsp, "ID_Ksp");
                regionHint = areaHint = kCancel;
            }
        }
    }
    return result;
}

// Leaves the text and the index in StreetText and StreetIndex too; both are empty for an unknown
// street. The street is read by key, so TbStreet does not move.
QString TDM2::GetStreetText(int streetId) {
    StreetText.clear();
    StreetIndex.clear();
    const QVariantList street =
        RowByKey(QStringLiteral("Select NameStreet, ID_TypeStreet, ID_Index From Street Where ID_Street = ?"),
                 streetId);
    if (street.isEmpty())
        return QString();
    const QString name = street.value(0).toString();
    const QVariant type = street.value(1);
    StreetText = !type.isNull() && locateIn(TbTypeStreet, "ID_TypeStreet", type)
                     ? fieldText(TbTypeStreet, "NameSmall") + QLatin1Char(' ') + name
                     : name;
    StreetIndex = street.value(2).toString();
    return StreetText;
}

int TDM2::FindOrAddStreetByText(const QString& koatuu, const QString& streetText) {
    const QString text = streetText.trimmed();
    if (text.isEmpty())
        return 0;
    TbStreet->setFiltered(false);
    // The type used when no short type name occurs in the text; FindOrAddStreet falls back on the
    // same number.
    int type = 4;
    QString name = text;
    if (TbTypeStreet->isActive()) {
        for (TbTypeStreet->first(); !TbTypeStreet->eof(); TbTypeStreet->next()) {
            const QString shortName = fieldText(TbTypeStreet, "NameSmall");
            // The search is case-sensitive and takes the first type, in the directory's order,
            // whose short name occurs in the text.
            const qsizetype at = shortName.isEmpty() ? -1 : text.indexOf(shortName);
            if (at < 0)
                continue;
            const qsizetype end = at + shortName.size();
            // The name is what follows the type, or what precedes it when the type comes last:
            // "ул. Садовая" and "Садовая ул." both give "Садовая".
            name = end < text.size() ? text.mid(end).trimmed() : text.left(at).trimmed();
            type = fieldInt(TbTypeStreet, "ID_TypeStreet");
            break;
        }
    }
    // A text made of a type alone names no street, so nothing is added.
    if (name.isEmpty())
        return 0;
    // The same name in another settlement is another street.
    const QString territory = streetTerritory(koatuu);
    if (const int found = FindStreet(territory, type, name))
        return found;
    TbStreet->append();
    TbStreet->fieldByName(QStringLiteral("ID_Kuatu")).setAsString(territory);
    TbStreet->fieldByName(QStringLiteral("NameStreet")).setAsString(name);
    TbStreet->fieldByName(QStringLiteral("ID_TypeStreet")).setAsInteger(type);
    TbStreet->post();
    return fieldInt(TbStreet, "ID_Street");
}

// Returns the key of the matching street or of a new one, and 0 when the territory is shorter than
// ten characters or the name is empty. An existing street is returned as it stands: nameWhom,
// index and note are written only to a new row.
int TDM2::FindOrAddStreet(const QString& koatuu, const QString& typeCode, const QString& name,
                          const QString& nameWhom, const QString& index, const QString& note) {
    QString territory = koatuu.trimmed();
    QString type = typeCode.trimmed();
    const QString street = name.trimmed();
    if (type.isEmpty())
        type = QStringLiteral("4");
    // With no territory given, that of the current register object is used, its IKN being cut to
    // the settlement below.
    if (territory.isEmpty() && DM1 && DM1->QbObject && DM1->QbObject->isActive() && !DM1->QbObject->isEmpty())
        territory = fieldText(DM1->QbObject, "IKN").trimmed();
    // Tested before the cut, since a shorter code would not identify a settlement.
    if (territory.size() < 10 || street.isEmpty())
        return 0;
    territory = territory.left(10);

    bool whole = false;
    const int typeId = type.toInt(&whole);
    // The type goes into an integer field, so a text that is not a number is refused before
    // anything is searched or added.
    if (!whole)
        throw VlmError(QStringLiteral("%1 не является правильным целым числом").arg(quotedText(type)));
    if (const int found = FindStreet(territory, typeId, street))
        return found;
    TbStreet->setFiltered(false);
    TbStreet->append();
    TbStreet->fieldByName(QStringLiteral("ID_Kuatu")).setAsString(territory);
    TbStreet->fieldByName(QStringLiteral("ID_TypeStreet")).setAsInteger(typeId);
    TbStreet->fieldByName(QStringLiteral("NameStreet")).setAsString(street);
    TbStreet->fieldByName(QStringLiteral("NameWhom")).setAsString(nameWhom);
    TbStreet->fieldByName(QStringLiteral("ID_Index")).setAsString(index);
    TbStreet->fieldByName(QStringLiteral("Note")).setAsString(note);
    TbStreet->post();
    return fieldInt(TbStreet, "ID_Street");
}

// The oldest street of the settlement with the type and the name (in any
// letter case); 0 when there is none. Asked of the database, so that a
// register of many streets is not read through.
int TDM2::FindStreet(const QString& territory, int type, const QString& name) {
    if (!DatabaseConnected())
        return 0;
    const SqlDialect& d = m_connection->dialect();
    // MIN picks the smallest key among equal streets. An aggregate returns a row even without a
    // match, and its Null then reads as 0.
    const QString sql =
        QStringLiteral("SELECT MIN(%1) FROM %2 WHERE %3 = ? AND %4 = ? AND ")
            .arg(d.quoteIdentifier(QStringLiteral("ID_Street")), d.quoteIdentifier(QStringLiteral("Street")),
                 d.quoteIdentifier(QStringLiteral("ID_Kuatu")),
                 d.quoteIdentifier(QStringLiteral("ID_TypeStreet"))) +
        d.likeCondition(d.quoteIdentifier(QStringLiteral("NameStreet")));
    // The values follow the order of the marks: territory, type, then the name as a pattern for
    // the LIKE condition.
    QSqlQuery q = SqlRun::exec(*m_connection, sql,
                               {territory, type, SqlDialect::likePattern(name, SqlDialect::Match::Exact)},
                               SqlText::Ready);
    return q.next() ? q.value(0).toInt() : 0;
}
