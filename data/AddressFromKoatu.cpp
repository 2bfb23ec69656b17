/*
 * Turns a territorial code into a place name by walking down the directories: oblast, district,
 * council, settlement. Each level is looked up only when the one above was found, and the walk
 * ends with the smallest name reached so far. For 3220881301 the keys come from the digits 32,
 * 208, 813 with "00" added, and 81301.
 */
#include "data/AddressFromKoatu.h"

#include "common/VlmFunctions.h"
#include "data/Data2.h"
#include "platform/dataset/Dataset.h"

namespace {
// The part before the first "/" (the whole text without one).
QString cutAtSlash(const QString& text) {
    const qsizetype slash = text.indexOf(QLatin1Char('/'));
    return slash < 0 ? text : text.left(slash);
}

bool blank(const QString& text) {
    return text.trimmed().isEmpty();
}

int number(const QString& digits) {
    return VlmFunctions::StrToIntLenient(digits);
}

QString text(Dataset* ds, const char* field) {
    return ds->fieldByName(QString::fromLatin1(field)).AsString();
}

// A settlement type's short name and its separator: a blank after a longer
// name, ". " after a one-letter one.
QString withType(const QString& nameSmall, const QString& name) {
    return nameSmall + (nameSmall.size() > 1 ? QStringLiteral(" ") : QStringLiteral(". ")) + name;
}

bool usable(Dataset* ds) {
    return ds && ds->isActive();
}
} // namespace

QString AddressFromKoatu(TDM2& dm2, const QString& code) {
    if (blank(code))
        return QString();
    // Digits only: a minus in front of the code is a separator like any other.
    QString d;
    for (const QChar c : code)
        if (c >= QLatin1Char('0') && c <= QLatin1Char('9'))
            d += c;
    if (d.size() < 2)
        return QString();

    QString oblast, district, council;
    // Captures the names by reference, so each early return gives the best name found up to that
    // point.
    const auto result = [&] {
        for (const QString& t : {council, district, oblast})
            if (!blank(t))
                return cutAtSlash(VlmFunctions::EscapeQuotes(t));
        return QString();
    };

    // Nothing is set yet, so an unknown oblast gives an empty text.
    if (!usable(dm2.TbArea) || !dm2.TbArea->locate(QStringLiteral("ID_Area"), number(d.mid(0, 2))))
        return result();
    oblast = VlmFunctions::EscapeQuotes(cutAtSlash(text(dm2.TbArea, "Name")));

    if (d.size() < 5 || !usable(dm2.TbRegion) ||
        !dm2.TbRegion->locate(QStringLiteral("ID_Region"), number(d.mid(2, 3))) ||
        blank(text(dm2.TbRegion, "Name")))
        return result();
    district = VlmFunctions::EscapeQuotes(cutAtSlash(text(dm2.TbRegion, "Name")));

    Dataset* advice = dm2.TbAdvice;
    // A council's key is its three digits followed by "00", as in 81300. A row of type "р" is
    // passed over together with its settlements, which leaves the district as the answer.
    if (d.size() >= 8 && usable(advice) &&
        advice->locate(QStringLiteral("ID_Advice"), number(d.mid(5, 3) + QStringLiteral("00"))) &&
        !blank(text(advice, "Name")) && text(advice, "ID_TypePlace") != QStringLiteral("р")) {
        const QString name = text(advice, "Name");
        const QString type = text(advice, "ID_TypePlace");
        council = VlmFunctions::EscapeQuotes(cutAtSlash(name));
        Dataset* types = dm2.TbTypePlace;
        // The markers stand behind the slash, so they are sought in the full name, not in the cut
        // one: "Abc/с." becomes "Abc сільська рада". Without a marker the type's short name goes
        // in front instead.
        if (name.contains(QStringLiteral("/м.")))
            council += QStringLiteral(" міська рада");
        else if (name.contains(QStringLiteral("/с.")))
            council += QStringLiteral(" сільська рада");
        else if (name.contains(QStringLiteral("/с-Ще")))
            council += QStringLiteral(" селищна рада");
        else if (name.size() >= 2 && !type.isEmpty() && usable(types) &&
                 types->locate(QStringLiteral("NameSmall"), type, Dataset::LoCaseInsensitive))
            council = withType(text(types, "NameSmall"), name);

        Dataset* place = dm2.TbPlace;
        // A code ending in "00" at these two digits means the council itself, so no settlement is
        // sought.
        if (d.size() >= 10 && usable(place) && d.mid(8, 2) != QStringLiteral("00") &&
            place->locate(QStringLiteral("ID_Place"), number(d.mid(5, 5)))) {
            QString settlement = text(place, "Name");
            const QString placeType = text(place, "ID_TypePlace");
            if (!placeType.isEmpty() && usable(types) &&
                types->locate(QStringLiteral("NameSmall"), placeType))
                settlement = withType(text(types, "NameSmall"), settlement);
            // The settlement takes the council's place, since it is the smaller unit.
            council = VlmFunctions::EscapeQuotes(cutAtSlash(settlement));
        }
    }

    council.remove(QLatin1Char('-'));
    // A name with neither "район" nor "м." is taken for a city: "Ірпінь" becomes "м. Ірпінь".
    if (!district.toLower().contains(QStringLiteral("район")) && !district.contains(QStringLiteral("м.")))
        district.prepend(QStringLiteral("м. "));
    return result();
}
