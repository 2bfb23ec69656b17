/*
 * Turns the coded fields of an exchange file's tables into typed values for a parcel's holders,
 * encumbrances, leases and documents, and composes Ukrainian names of land authorities. Table text
 * is split into records and fields, and a Source carries the path, code and line, so that a date
 * or number it cannot accept ends the whole read with a VlmError naming the place. Records lacking
 * their required fields are skipped instead. Holder data arrives in parallel lists under separate
 * codes and is merged by position. PartFromTable reads one contour's table with the same
 * servitude, restriction and lease readers as RightsFromTables. The name builders at the end work
 * on plain strings and need no table.
 */
#include "exchange/in4/In4Rights.h"

#include "common/VlmFunctionsText.h"
#include "exchange/in4/In4Util.h"
#include "platform/QuotedText.h"
#include "platform/VlmError.h"

#include <algorithm>

using namespace Qt::StringLiterals;

namespace In4 {
using Util::trimBlanks;
namespace {
// One code's value with its place, for the texts of a refusal.
class Source {
public:
    // The path is held by reference, so it must outlive the Source; the looked-up value is kept as
    // the object's own copy.
    Source(const QString& path, const ValueTable& table, const char* code)
        : m_path(path), m_code(QString::fromLatin1(code)), m_value(table.value(m_code)) {}

    const QString& text() const { return m_value.Text; }

    // Throws in every case, which is why the readers below can end in a call to it without
    // returning a value. The line is named only when the table recorded one above 0.
    [[noreturn]] void fail(const QString& what) const {
        QString where = QStringLiteral("Файл \"%1\"").arg(m_path);
        if (m_value.Line > 0)
            where += QStringLiteral(", строка %1").arg(m_value.Line);
        throw VlmError(where + QStringLiteral(", код %1: ").arg(m_code) + what);
    }
    // A date of day.month.year; an invalid one refuses the file.
    QDate date(const QString& text, const QStringList& formats = {QStringLiteral("dd.MM.yyyy")}) const {
        // Formats are tried in the given order and the first valid reading wins, so the order
        // matters if a text fits more than one.
        for (const QString& f : formats) {
            const QDate d = QDate::fromString(trimBlanks(text), f);
            if (d.isValid())
                return d;
        }
        fail(QStringLiteral("%1 не является правильной датой").arg(quotedText(text)));
    }
    // A date field: read when it has exactly ten characters, else none.
    std::optional<QDate> tenCharDate(const QString& text) const {
        // The length is taken before trimming. "1.2.2020" has eight characters and silently gives
        // no date, while ten characters that form no valid date, such as "32.01.2020", refuse the
        // file.
        if (text.size() != 10)
            return std::nullopt;
        return date(text);
    }
    // The whole trimmed text must be an integer that fits an int. An empty text is refused too, so
    // callers test for blank optional fields first.
    int integer(const QString& text) const {
        bool ok = false;
        const int v = trimBlanks(text).toInt(&ok);
        if (!ok)
            fail(QStringLiteral("%1 не является правильным целым числом").arg(quotedText(text)));
        return v;
    }
    // A number whose text is a number and nothing more: "сто" or "12 грн"
    // refuse the file rather than store 0 or 12.
    double strictNumber(const QString& text) const {
        // Builds the form a pure number should have: blanks and control characters dropped, points
        // turned to commas, one leading plus removed. "+1 234.5" becomes "1234,5". The text is
        // accepted only if NormalizeNumberText yields exactly this, so anything it had to alter or
        // discard shows up as a difference.
        QString plain;
        for (const QChar c : text)
            if (c.unicode() > ' ')
                plain += c == QLatin1Char('.') ? QLatin1Char(',') : c;
        if (plain.startsWith(QLatin1Char('+')))
            plain.remove(0, 1);
        // A conversion error is swallowed here on purpose of control flow: it falls through to the
        // same refusal as a mismatch, which quotes the text as it was typed.
        try {
            if (!plain.isEmpty() && VlmFunctions::NormalizeNumberText(text, 0) == plain)
                return VlmFunctions::StrToFloatLocal(plain);
        } catch (const VlmError&) {
        }
        fail(QStringLiteral("%1 не является правильным числом").arg(quotedText(text)));
    }
    // Leaves the decision on what counts as a number to StrToFloatLenient; its error is rethrown
    // through fail so that the message gains the file, line and code.
    double lenientNumber(const QString& text) const {
        try {
            return double(VlmFunctions::StrToFloatLenient(text, 0));
        } catch (const VlmError& e) {
            fail(e.message());
        }
    }

private:
    const QString& m_path;
    QString m_code;
    Value m_value;
};

// A list of one field per record: split at "|" only, so a comma inside a
// name keeps it whole.
QStringList barList(const QString& text) {
    // Empty fields between bars are kept, because a position is the holder's index: "А||Б" gives
    // three items, the second empty. A blank text gives no items at all rather than one empty
    // item, so it creates no holder.
    QString t = trimBlanks(text);
    t.remove(QLatin1Char('\\'));
    if (t.isEmpty())
        return {};
    QStringList out = t.split(QLatin1Char('|'));
    for (QString& s : out)
        s = trimBlanks(s);
    return out;
}

// Lets readers ask for trailing fields that a short record does not have; those read as empty. The
// index must not be negative, and the returned reference is valid only as long as the list it came
// from.
const QString& at(const QStringList& fields, qsizetype i) {
    static const QString none;
    return i < fields.size() ? fields[i] : none;
}

// Takes the number from what DigitsOnly leaves of the text. If nothing is left, or the digits
// exceed an int, the file is refused.
int digitsInteger(const Source& s, const QString& text) {
    bool ok = false;
    const int v = VlmFunctions::DigitsOnly(text).toInt(&ok);
    if (!ok)
        s.fail(QStringLiteral("%1 не является правильным целым числом").arg(quotedText(text)));
    return v;
}

// Grows the list up to the asked index, so codes may list different numbers of holders and arrive
// in any order. Use the reference at once: a later call that appends can move the elements.
HolderValues& holder(RightsValues& r, qsizetype k) {
    while (r.Holders.size() <= k)
        r.Holders.append(HolderValues());
    return r.Holders[k];
}

// Reads one address record: country, postcode, then the address parts. An absent or blank country
// leaves its initial value, but a country that is present must be an integer.
HolderAddress addressOf(const Source& s, const QStringList& f) {
    HolderAddress a;
    if (!trimBlanks(at(f, 0)).isEmpty())
        a.Country = s.integer(f[0]);
    a.Postcode = trimBlanks(at(f, 1));
    // The postcode belongs to the street; the address begins with the
    // oblast, as the writer reads it back.
    QStringList parts;
    for (qsizetype i = 2; i < f.size(); ++i)
        if (!trimBlanks(f[i]).isEmpty())
            parts << trimBlanks(f[i]);
    a.Address = trimBlanks(parts.join(QStringLiteral(", ")));
    // The closing parts are counted from the end, since the number of territory levels before them
    // varies. With seven fields, field 6 is the flat, 5 the group house, 4 the house and 3 the
    // street. They also remain in the joined address above.
    const qsizetype n = f.size();
    if (n > 3) {
        a.Flat = trimBlanks(f[n - 1]);
        a.GrpHouse = trimBlanks(f[n - 2]);
        a.House = trimBlanks(f[n - 3]);
        if (n > 4)
            a.Street = trimBlanks(f[n - 4]);
    }
    return a;
}

// Callers must pass at least three fields with the first not empty, since fields 0 and 2 are
// indexed directly. Later fields may be missing.
ServitudeValues servitudeOf(const Source& s, const QStringList& f) {
    ServitudeValues v;
    v.Type = digitsInteger(s, f[0]);
    // "Р" in either letter case gives 1 and other text 0; an empty field leaves the initial value.
    if (!at(f, 2).isEmpty())
        v.TypeDec = trimBlanks(f[2]).toUpper() == u"Р"_s ? 1 : 0;
    v.RegDate = s.tenCharDate(at(f, 3));
    v.RegNumber = trimBlanks(at(f, 4));
    v.Holder = trimBlanks(at(f, 5));
    if (!at(f, 6).isEmpty())
        v.Cost = s.strictNumber(f[6]);
    return v;
}

// Needs at least one field. The type stays text here, unlike the servitude's number, and the
// decision letter is in field 1 with "Д" as the value for 1. Date, number and party stand at the
// same positions as in a servitude.
RestrictionValues restrictionOf(const Source& s, const QStringList& f) {
    RestrictionValues v;
    v.TypeNumber = trimBlanks(f[0]);
    v.TypeDec = trimBlanks(at(f, 1)).toUpper() == u"Д"_s ? 1 : 0;
    v.RegDate = s.tenCharDate(at(f, 3));
    v.RegNumber = trimBlanks(at(f, 4));
    v.Beneficiary = trimBlanks(at(f, 5));
    return v;
}

// Handles two layouts told apart only by field count: fewer than six fields is the short one, with
// date, number, area and cost in fields 1 to 4; six or more is the long one. Fields 0 to 5 can
// therefore be indexed directly after the branch.
LeaseValues leaseOf(const Source& s, const QStringList& f) {
    LeaseValues v;
    if (f.size() < 6) {
        v.RegDate = s.tenCharDate(at(f, 1));
        v.RegNumber = trimBlanks(at(f, 2));
        if (!at(f, 3).isEmpty())
            v.Area = s.lenientNumber(f[3]);
        if (!at(f, 4).isEmpty())
            v.Cost = s.strictNumber(f[4]);
        return v;
    }
    v.Long = true;
    // Name and code are taken as a pair; if either is empty, both stay unset.
    if (!f[0].isEmpty() && !f[1].isEmpty()) {
        v.LeaserName = f[0];
        v.LeaserCode = f[1];
    }
    // A decision needs both a ten-character date and a number; otherwise none is stored. A
    // ten-character text that is not a date still refuses the file.
    if (f[3].size() == 10 && !f[4].isEmpty())
        v.Decision = DecisionValues{trimBlanks(f[2]), s.date(f[3]), trimBlanks(f[4]), QString()};
    v.RegDate = s.tenCharDate(f[5]);
    v.RegNumber = trimBlanks(at(f, 6));
    // Any text containing "га", in either letter case, gives 1; other text gives 0.
    if (!at(f, 7).isEmpty())
        v.TypeArea = trimBlanks(f[7]).toUpper().contains(u"ГА"_s) ? 1 : 0;
    if (!at(f, 8).isEmpty())
        v.Area = s.lenientNumber(f[8]);
    // Fields 9 to 12 are four alternative payment columns, and the column's offset becomes the
    // payment type. If only field 11 holds "250", Rent is 250 and TypePay is 2. When several are
    // filled, the last one wins, though each must still be a valid number.
    for (int pay = 0; pay < 4; ++pay)
        if (!at(f, 9 + pay).isEmpty()) {
            v.Rent = s.strictNumber(f[9 + pay]);
            v.TypePay = pay;
        }
    return v;
}
} // namespace

// Maps the first three characters of the first list item to a position in the table counted from
// 1, so an item starting with "2.1" gives 4. An empty list or an unlisted form gives 0. Reordering
// the table would change the stored numbers.
int OwnerForm(const QString& pf) {
    const QStringList items = VlmFunctions::SplitList(pf);
    if (items.isEmpty())
        return 0;
    static const char* const forms[] = {"1.1", "1.2", "1.3", "2.1", "2.2", "2.3",
                                        "3.1", "3.2", "4.1", "4.2", "4.3"};
    const QString head = items[0].left(3);
    for (int i = 0; i < 11; ++i)
        if (head == QLatin1String(forms[i]))
            return i + 1;
    return 0;
}

// Looks for the marks in the whole text, not item by item. The result 0 is a real value, distinct
// from no value, so callers must test the optional and not the number.
std::optional<int> UsesOfPurpose(const QString& cv) {
    const QStringList items = VlmFunctions::SplitList(cv);
    if (items.isEmpty() || items[0].isEmpty())
        return std::nullopt;
    std::optional<int> uses;
    // Later tests override earlier ones: "2.1" replaces the value set by "1.2" or "1.8", and the
    // pair "1.2" with "1.8" replaces everything with 6. Keep the order of these steps.
    const bool a = cv.contains(QStringLiteral("1.2")), b = cv.contains(QStringLiteral("1.8"));
    if (a)
        uses = 4;
    if (b)
        uses = 0;
    if (cv.contains(QStringLiteral("2.1")))
        uses = 5;
    if (a && b)
        uses = 6;
    return uses;
}

// Leaves both outputs untouched when nothing remains after removing the number sign. With an inner
// blank, as in "АБ 123456", the part before it is the series and the digits after it the number.
void SplitPassportNumber(const QString& text, std::optional<QString>& serial,
                         std::optional<QString>& number) {
    QString t = text;
    t.remove(u"№"_s);
    t = trimBlanks(t);
    if (t.isEmpty())
        return;
    const qsizetype blank = t.indexOf(QLatin1Char(' '));
    if (blank < 0) {
        const QString digits = VlmFunctions::DigitsOnly(t);
        // Without a blank the series is what precedes the digits, and it must be at least two
        // characters: "аб123456" has 8 characters and 6 digits, so the first 2 become "АБ". A
        // single extra character sets no series.
        if (t.size() > digits.size() + 1)
            serial = trimBlanks(t.left(t.size() - digits.size()).toUpper());
        number = digits;
    } else {
        serial = trimBlanks(t.left(blank));
        number = VlmFunctions::DigitsOnly(t.mid(blank + 1));
    }
    if (serial && serial->isEmpty())
        serial.reset();
}

// The trimmed code must match a table entry exactly, including letter case; an unknown or empty
// code gives no value.
std::optional<int> LegalFormOfPv(const QString& code) {
    const QString c = trimBlanks(code);
    static const std::pair<const char*, int> table[] = {{"ВЛ", 12}, {"ПК", 13}, {"К", 21},
                                                        {"О", 22},  {"Т", 21},  {"КВ", 14}};
    for (const auto& [text, legal] : table)
        if (c == QString::fromUtf8(text))
            return legal;
    return std::nullopt;
}

// Collects everything from the two tables in one pass. Nothing is returned if a value is refused,
// since the exception leaves the function before the result is complete.
RightsValues RightsFromTables(const ValueTable& bl, const ValueTable& sr, const QString& path) {
    RightsValues r;
    const auto text = [](const ValueTable& t, const char* code) {
        return t.value(QString::fromLatin1(code)).Text;
    };
    r.DS = text(bl, "DS");
    r.SD = text(bl, "SD");
    r.GL = trimBlanks(text(bl, "GL"));
    r.ZM = trimBlanks(text(bl, "ZM"));
    r.Form = OwnerForm(text(sr, "PF"));

    const Source pz(path, sr, "PZ");
    for (const QStringList& f : VlmFunctions::ParseTextArrays(pz.text())) {
        // Testing the length here skips a record with a short or missing date; a ten-character
        // text that is no date reaches pz.date and refuses the file.
        if (f.size() < 3 || f[0].isEmpty() || f[1].size() != 10 || f[2].isEmpty())
            continue;
        r.Decisions.append({trimBlanks(f[0]), pz.date(f[1]), trimBlanks(f[2]), trimBlanks(at(f, 3))});
    }

    const QStringList names = barList(text(sr, "NM"));
    // Counts the names alone. The lists that follow can lengthen Holders beyond it: two names and
    // three tax codes give three holders but a NameCount of 2.
    r.NameCount = int(names.size());
    for (qsizetype k = 0; k < names.size(); ++k)
        holder(r, k).Name = names[k];
    const QStringList tax = barList(text(sr, "KF"));
    for (qsizetype k = 0; k < tax.size(); ++k)
        holder(r, k).TaxCode = tax[k];
    const QStringList codes = barList(text(sr, "KU"));
    for (qsizetype k = 0; k < codes.size(); ++k)
        holder(r, k).Code = codes[k];
    const QStringList shares = barList(text(sr, "VP"));
    for (qsizetype k = 0; k < shares.size(); ++k)
        holder(r, k).Share = shares[k];
    const Source au(path, sr, "AU");
    // The record index is the holder index in this loop and in those for categories and passports.
    // A record without data is passed over without shifting the ones after it.
    const VlmTypes::TTextArrays addresses = VlmFunctions::ParseTextArrays(au.text());
    for (qsizetype k = 0; k < addresses.size(); ++k)
        if (!addresses[k].isEmpty())
            holder(r, k).Address = addressOf(au, addresses[k]);
    r.Category = trimBlanks(text(sr, "KZ"));
    if (!r.Category.isEmpty()) {
        const VlmTypes::TTextArrays kz = VlmFunctions::ParseTextArrays(r.Category);
        for (qsizetype k = 0; k < kz.size(); ++k)
            if (!at(kz[k], 0).isEmpty())
                holder(r, k).Categorised = true;
    }
    const Source pp(path, sr, "PP");
    const VlmTypes::TTextArrays passports = VlmFunctions::ParseTextArrays(pp.text());
    for (qsizetype k = 0; k < passports.size(); ++k) {
        const QStringList& f = passports[k];
        // An incomplete record leaves this holder's passport unset; the kept ones must have an
        // integer citizenship.
        if (f.size() < 3 || f[0].isEmpty() || f[1].isEmpty())
            continue;
        PassportValues v;
        v.Citizenship = pp.integer(f[0]);
        v.Kind = trimBlanks(f[1]);
        SplitPassportNumber(f[2], v.Serial, v.Number);
        holder(r, k).Passport = v;
    }
    r.Uses = UsesOfPurpose(text(sr, "CV"));
    // Tests for the absence of a value, so a use of 0 does not fall through. Only when no use was
    // recognised are the separate purpose codes kept, and a text whose first item is empty adds
    // none.
    if (!r.Uses) {
        const QStringList codes = VlmFunctions::SplitList(text(sr, "CV"));
        if (!codes.isEmpty() && !codes[0].isEmpty())
            for (const QString& code : codes)
                if (!code.isEmpty())
                    r.PurposeCodes << code;
    }

    const Source ev(path, sr, "EV");
    for (const QStringList& f : VlmFunctions::ParseTextArrays(ev.text())) {
        if (f.size() < 3 || f[0].isEmpty() || f[1].isEmpty())
            continue;
        PrivilegeValues v;
        v.TypeDec = trimBlanks(f[0]).toUpper() == u"З"_s ? 1 : 0;
        v.RegDate = ev.tenCharDate(f[1]);
        v.RegNumber = f[2];
        if (!at(f, 3).isEmpty()) {
            const QString kind = trimBlanks(f[3]).toUpper();
            // Gives 1 for "З", 2 for "М" and 0 for any other text; an empty field skips this and
            // keeps the initial value.
            v.TypePriv = kind == u"З"_s ? 1 : kind == u"М"_s ? 2 : 0;
        }
        v.Part = at(f, 4);
        v.DateFirst = ev.tenCharDate(at(f, 5));
        v.DateLast = ev.tenCharDate(at(f, 6));
        r.Privileges.append(v);
    }

    r.TechDoc.RegNumber = trimBlanks(text(sr, "FL"));
    r.TechDoc.Note = trimBlanks(text(sr, "CM"));
    const Source td(path, sr, "TD");
    // This code holds a single record, so it is split as a flat list: kind, date, developer,
    // executive. The last two are stored together or not at all.
    const QStringList tdItems = VlmFunctions::SplitList(td.text());
    r.TechDoc.Kind = trimBlanks(at(tdItems, 0));
    r.TechDoc.DocDate = td.tenCharDate(at(tdItems, 1));
    if (tdItems.size() >= 4 && !tdItems[2].isEmpty() && !tdItems[3].isEmpty()) {
        r.TechDoc.Developer = tdItems[2];
        r.TechDoc.Executive = tdItems[3];
    }

    const Source ga(path, sr, "GA");
    const QStringList gaItems = VlmFunctions::SplitList(ga.text());
    // An act is created only when its blank number, once trimmed, has more than six characters.
    // Without that, the other fields of the code are ignored.
    if (gaItems.size() >= 2 && trimBlanks(gaItems[1]).size() > 6) {
        ActValues a;
        a.Group = trimBlanks(gaItems[0]);
        a.BlankNum = trimBlanks(VlmFunctions::IncRegistryNumber(gaItems[1], 0));
        a.RegNumber = trimBlanks(at(gaItems, 2));
        a.RegSubNum = trimBlanks(at(gaItems, 3));
        // Shorter texts give no date. The extra formats admit unpadded days and two-digit years:
        // "1.2.2005" fails the first format and is read by the second. The length test also
        // guarantees that item 4 exists.
        if (at(gaItems, 4).size() > 7)
            a.DateTake = ga.date(gaItems[4], {QStringLiteral("dd.MM.yyyy"), QStringLiteral("d.M.yyyy"),
                                              QStringLiteral("dd.MM.yy"), QStringLiteral("d.M.yy")});
        a.LegalByPv = LegalFormOfPv(at(VlmFunctions::SplitList(text(sr, "PV")), 0));
        r.Act = a;
    }

    const Source lm(path, sr, "LM");
    // The guard gives servitudeOf the fields it indexes directly. Incomplete records are dropped
    // without an error.
    for (const QStringList& f : VlmFunctions::ParseTextArrays(lm.text()))
        if (f.size() >= 3 && !f[0].isEmpty() && !f[1].isEmpty())
            r.Servitudes.append(servitudeOf(lm, f));
    const Source ls(path, sr, "LS");
    for (const QStringList& f : VlmFunctions::ParseTextArrays(ls.text()))
        if (f.size() >= 3 && !f[0].isEmpty() && !f[1].isEmpty())
            r.Restrictions.append(restrictionOf(ls, f));
    const Source le(path, sr, "LE");
    // Leases require fields 0 and 2 rather than 0 and 1, because field 1 is optional in both
    // layouts: a date in the short one, part of the name and code pair in the long one.
    for (const QStringList& f : VlmFunctions::ParseTextArrays(le.text()))
        if (f.size() >= 3 && !f[0].isEmpty() && !f[2].isEmpty())
            r.Leases.append(leaseOf(le, f));
    const Source mo(path, sr, "MO");
    for (const QStringList& f : VlmFunctions::ParseTextArrays(mo.text())) {
        if (f.size() < 3 || f[0].isEmpty() || f[1].isEmpty())
            continue;
        MortgageValues v;
        // Reached only with a non-empty bank field, yet one without usable digits still refuses
        // the file. The date may stay unset and the cost is read only if given.
        v.Bank = digitsInteger(mo, f[0]);
        v.RegDate = mo.tenCharDate(f[1]);
        v.RegNumber = trimBlanks(f[2]);
        if (!at(f, 3).isEmpty())
            v.Cost = mo.strictNumber(f[3]);
        r.Mortgages.append(v);
    }
    return r;
}

// Determines what a contour stands for from which code its table contains, checked in the order
// LM, LS, LE; a table with none of them is a sublease part. Only the first record of the chosen
// code is read.
PartValues PartFromTable(const ValueTable& cl, const QString& path) {
    PartValues p;
    // Returns a copy because the parsed records are local to the lambda; no record gives no value.
    const auto first = [&](const char* code) -> std::optional<QStringList> {
        const VlmTypes::TTextArrays records =
            VlmFunctions::ParseTextArrays(cl.value(QString::fromLatin1(code)).Text);
        if (records.isEmpty())
            return std::nullopt;
        return records.first();
    };
    // The kind is set from the mere presence of the code. If its first record is incomplete, Which
    // is set while the matching value stays empty, so a caller must check both.
    if (cl.contains(QStringLiteral("LM"))) {
        p.Which = PartValues::ServitudePart;
        const Source s(path, cl, "LM");
        if (const auto f = first("LM"); f && f->size() >= 3 && !(*f)[0].isEmpty() && !(*f)[1].isEmpty())
            p.Servitut = servitudeOf(s, *f);
    } else if (cl.contains(QStringLiteral("LS"))) {
        p.Which = PartValues::RestrictionPart;
        const Source s(path, cl, "LS");
        if (const auto f = first("LS"); f && f->size() >= 3 && !(*f)[0].isEmpty() && !(*f)[1].isEmpty())
            p.Limination = restrictionOf(s, *f);
    } else if (cl.contains(QStringLiteral("LE"))) {
        p.Which = PartValues::LeasePart;
        const Source s(path, cl, "LE");
        if (const auto f = first("LE"); f && f->size() >= 3 && !(*f)[0].isEmpty() && !(*f)[2].isEmpty())
            p.Lease = leaseOf(s, *f);
    } else {
        p.Which = PartValues::SubleasePart;
    }
    // A blank area or perimeter leaves the initial value; any other text must be a strict number
    // or the file is refused.
    const Source al(path, cl, "AL");
    if (!trimBlanks(al.text()).isEmpty())
        p.Area = al.strictNumber(al.text());
    const Source pl(path, cl, "PL");
    if (!trimBlanks(pl.text()).isEmpty())
        p.Perimetr = pl.strictNumber(pl.text());
    return p;
}

namespace {
// Keeps the part of a territory name before the first slash, or the whole name when there is none.
QString beforeSlash(const QString& text) {
    const qsizetype i = text.indexOf(QLatin1Char('/'));
    return trimBlanks(i < 0 ? text : text.left(i));
}

// The text before the word (any letter case), when it holds it.
QString beforeWord(const QString& text, const QString& word) {
    // The word must be given in lower case, since only the text is lowered. The position found in
    // the lowered copy is used on the original, which holds while lowering keeps the length, as it
    // does for Cyrillic.
    const qsizetype i = text.toLower().indexOf(word);
    return trimBlanks(i < 0 ? text : text.left(i));
}

// Changes one occurrence at most, so a case ending is altered once even if the same letters recur
// later in the name.
QString replaceFirst(QString text, const QString& what, const QString& with) {
    const qsizetype i = text.indexOf(what);
    if (i >= 0)
        text.replace(i, what.size(), with);
    return text;
}

// Drops blank parts, so a missing district or oblast leaves no doubled blank in the name.
QString joinParts(const QStringList& parts) {
    QStringList kept;
    for (const QString& p : parts)
        if (!trimBlanks(p).isEmpty())
            kept << trimBlanks(p);
    return kept.join(QLatin1Char(' '));
}
} // namespace

// Builds G, the authority's name in the genitive, and from it N, the nominative followed by its
// territory. The kind or the cadastral zone selects council or administration; if neither yields a
// name, the decision types are searched.
AuthorityNames BuildAuthorityNames(const QString& kind, const QString& ds, const QString& sd,
                                   const TerritoryIndex::Names& names, const QList<DecisionType>& types,
                                   const QString& zoneOblast) {
    AuthorityNames a;
    const QString k = trimBlanks(kind);
    bool council = k == u"РС"_s, administration = k == u"РА"_s;
    const QString code = ds + sd;
    // Characters 10 and 11 of the joined code are the zone: 55 selects the council, 12 the
    // administration. This adds to what the kind selected, so both flags may be set.
    if (!zoneOblast.isEmpty() && code.size() >= 12 && code.startsWith(zoneOblast)) {
        int zone = 0;
        // An unreadable zone leaves 0, which falls on the administration side of the test below.
        try {
            zone = VlmFunctions::StrToIntLenient(code.mid(10, 2));
        } catch (const VlmError&) {
        }
        (zone >= 50 ? council : administration) = true;
    }

    QString oblast, district;
    // Puts the oblast in the genitive: "Київська область" loses its last word, becomes "Київської"
    // and ends as "Київської області".
    if (names.Area) {
        QString o = beforeWord(beforeSlash(*names.Area), u"область"_s);
        o = replaceFirst(o, u"ська"_s, u"ської"_s);
        o = replaceFirst(o, u"cька"_s, u"ської"_s); // a Latin "c" typed for the Cyrillic one
        oblast = trimBlanks(o) + u" області"_s;
    }
    if (names.Region) {
        // The same for the district: "Бориспільський район" becomes "Бориспільського району".
        QString r = beforeWord(beforeSlash(*names.Region), u"район"_s);
        r = replaceFirst(r, u"ький"_s, u"ького"_s);
        district = trimBlanks(r) + u" району"_s;
    }

    QString g;
    bool councilWon = false, administrationWon = false;
    if (council) {
        // The council's own row is preferred, with the district's row as a substitute when it is
        // missing.
        const std::optional<QString>& row = names.Advice ? names.Advice : names.Region;
        if (row) {
            g = beforeWord(beforeSlash(*row), u"район"_s);
            councilWon = true;
            if (g.endsWith(u"ська"_s)) {
                QString suffix;
                if (names.Advice)
                    suffix = names.Advice->contains(u"/с."_s)    ? u"ської сільської ради"_s
                             : names.Advice->contains(u"/смт"_s) ? u"ської селищної ради"_s
                                                                 : u"ської міської ради"_s;
                else
                    suffix = names.Region->contains(u"/смт"_s) ? u"ської селищної ради"_s
                                                               : u"ської міської ради"_s;
                // Removes the four letters "ська" and appends the suffix chosen by the settlement
                // mark. A row "Софіївська/с." gives "Софіївської сільської ради". Names with
                // another ending are kept unchanged.
                g = g.left(g.size() - 4) + suffix;
            }
        }
    }
    // Runs after the council branch and overrides its result when both were selected, but only if
    // the district is known. "Бориспільський" loses five letters and becomes "Бориспільської
    // районної державної адміністрації".
    if (administration && names.Region) {
        g = beforeWord(beforeSlash(*names.Region), u"район"_s);
        if (g.endsWith(u"ський"_s))
            g = g.left(g.size() - 5) + u"ської районної державної адміністрації"_s;
        administrationWon = true;
        councilWon = false;
    }
    // Last resort: the kind is matched exactly against NameSmall2 of all types first, then
    // NameSmall1, and the first match supplies the full name.
    if (g.isEmpty() && !k.isEmpty()) {
        const auto byName = [&](auto member) -> const DecisionType* {
            for (const DecisionType& t : types)
                if (t.*member == k)
                    return &t;
            return nullptr;
        };
        const DecisionType* t = byName(&DecisionType::NameSmall2);
        if (!t)
            t = byName(&DecisionType::NameSmall1);
        if (t)
            g = t->Name;
    }
    a.G = trimBlanks(g);
    if (a.G.isEmpty())
        return a;
    // Turns the genitive endings back to the nominative throughout the name, for example
    // "сільської ради" to "сільська рада".
    QString n = a.G;
    n.replace(u"ької"_s, u"ька"_s);
    n.replace(u"ищної"_s, u"ищна"_s);
    n.replace(u"ної"_s, u"на"_s);
    n.replace(u"рації"_s, u"рація"_s);
    n.replace(u"ради"_s, u"рада"_s);
    // The territory is joined after the replacements because it must stay in the genitive; joined
    // earlier, "Київської області" would have been changed as well. An administration's name
    // already comes from its district, so it gets the oblast alone.
    if (administrationWon)
        n = joinParts({n, oblast});
    else if (councilWon)
        n = joinParts({n, district, oblast});
    a.N = trimBlanks(n);
    a.Council = councilWon;
    a.Administration = administrationWon;
    return a;
}

// Returns the department's name and its genitive. "Бориспільський район" gives "Бориспільський
// районний відділ земельних ресурсів" and "Бориспільського районного відділу земельних ресурсів";
// a name without "район", such as "Київ", gives "Київське міське управління земельних ресурсів".
DepartmentNames DepartmentOf(const QString& regionName) {
    QString d = beforeSlash(regionName);
    // Lowers the capital because the word becomes part of a longer adjective inside the name.
    d.replace(u"Район"_s, u"район"_s);
    d += d.toLower().contains(u"район"_s) ? u"ний відділ земельних ресурсів"_s
                                          : u"ське міське управління земельних ресурсів"_s;
    QString whom = d;
    whom.replace(u"ький"_s, u"ького"_s);
    whom.replace(u"нний"_s, u"нного"_s);
    whom.replace(u"ське"_s, u"ського"_s);
    whom = replaceFirst(whom, u"дділ"_s, u"дділу"_s);
    return {d, whom};
}

} // namespace In4
