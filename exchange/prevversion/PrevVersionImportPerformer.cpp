// The performer of the previous version: an organisation with its contact
// person, used by the registration card and the technical document.
#include "exchange/prevversion/PrevVersionImportSteps.h"

namespace PrevVersion {
namespace {

// An integer column takes a number the source may keep as text; anything
// else is not stored.
QVariant integerValue(const QVariant& v) {
    // The whole trimmed text must be a number: " 123 " gives 123, while "12a", "12.5" and an empty
    // text give null.
    bool ok = false;
    const qlonglong n = v.toString().trimmed().toLongLong(&ok);
    return ok ? QVariant(n) : QVariant();
}

} // namespace

// Finds or creates the firm and then its contact person. The person is reached only through a
// firm, so a missing TbNaz row, firm link, firm row or firm name leaves both keys null. Callers
// must therefore test each key by itself.
Performer ImportPerformer(Target& target, const TDM5& dm5, const QVariant& code) {
    Performer result;
    const Row naz = FirstRowWhere(dm5, QStringLiteral("TbNaz"), QStringLiteral("Code"), code);
    if (!naz)
        return result;
    const Data5Table& firms = dm5.Table(QStringLiteral("TbFirms"));
    const QList<int> rows = firms.RowsOf(naz["ID_Firms"]);
    // A null link is refused even if RowsOf should return rows for it.
    if (isNull(naz["ID_Firms"]) || rows.isEmpty())
        return result;
    const Row f{&firms, rows.first()};
    if (f.null("Name_who"))
        return result;
    const QString name = text(f["Name_who"]);
    // The firm is matched by name alone. One that is found is used as it stands, and none of the
    // source's values are written to it.
    result.Firm =
        target.findNamed(QStringLiteral("Firm"), QStringLiteral("Name_Who"), name, QStringLiteral("ID_Firm"));
    if (isNull(result.Firm)) {
        // The new-row defaults of a firm, then the organisation's values.
        QVariantHash v{{QStringLiteral("Citizenship"), 804},
                       {QStringLiteral("ID_TypeFirm"), 1},
                       {QStringLiteral("ID_TypeDoc"), 19},
                       {QStringLiteral("Name_Who"), name},
                       {QStringLiteral("Name_Small"), f.null("NameSmall") ? name : text(f["NameSmall"])}};
        // Pairs of source and target column; the names differ in case or entirely, as "ID_Number"
        // does from "ID_Code". Null values are left out of the row.
        const std::pair<const char*, const char*> texts[] = {{"Name_whom", "Name_Whom"},
                                                             {"Name_towhom", "Name_Towhom"},
                                                             {"Address", "Address"},
                                                             {"Phone", "Phone"},
                                                             {"ID_Number", "ID_Code"}};
        for (const auto& [source, column] : texts)
            if (!f.null(source))
                v.insert(QString::fromLatin1(column), text(f[source]));
        if (!f.null("ID_Certificate"))
            v.insert(QStringLiteral("ID_Certificate"), integerValue(f["ID_Certificate"]));
        // The tax entry is looked at only when "PDV" has a value, but it is stored for a false
        // "PDV" as well as for a true one.
        if (!f.null("PDV")) {
            v.insert(QStringLiteral("PDV"), truth(f["PDV"]) ? 1 : 0);
            if (!f.null("ID_TaxPDV"))
                v.insert(QStringLiteral("ID_Taxpdv"), integerValue(f["ID_TaxPDV"]));
        }
        result.Firm = target.insert(QStringLiteral("Firm"), v, QStringLiteral("ID_Firm"));
    }

    // Without a name the result holds the firm alone.
    const QString person = text(naz["Name"]);
    if (person.isEmpty())
        return result;
    // The whole text of "Name" is searched for and stored as Family; it is not split into parts.
    // As with the firm, a person found is not changed.
    result.People = target.findNamed(QStringLiteral("People"), QStringLiteral("Family"), person,
                                     QStringLiteral("ID_People"));
    if (isNull(result.People)) {
        QVariantHash v{{QStringLiteral("ID_Country"), 804},
                       {QStringLiteral("Citizenship"), 804},
                       {QStringLiteral("ID_TypeDoc"), 1},
                       {QStringLiteral("Family"), person}};
        // "FIO_whum" goes to Family3; the other two keep their names. As for the firm, null values
        // are left out.
        const std::pair<const char*, const char*> texts[] = {
            {"Address", "Address"}, {"Phone", "Phone"}, {"FIO_whum", "Family3"}};
        for (const auto& [source, column] : texts)
            if (!naz.null(source))
                v.insert(QString::fromLatin1(column), text(naz[source]));
        result.People = target.insert(QStringLiteral("People"), v, QStringLiteral("ID_People"));
    }
    return result;
}

} // namespace PrevVersion
