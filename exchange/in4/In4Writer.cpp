/*
 * Composes the lines of one parcel's exchange file from a record already read, and saves finished
 * lines to disk. ComposeIn4 hands the record to a Composer, whose run() appends the blocks to one
 * line list in a fixed order: header, parcel, subject, land uses, encumbered parts, neighbours.
 * All vertices are numbered through one shared In4PointRegister, so a place has the same number in
 * every block, and the block order decides which number it gets. The functions before the class
 * turn a holder or an encumbrance into a list of parts, which ListBuilder joins across records.
 * Servitudes, restrictions and leases covering the whole parcel become lists in the subject block,
 * those covering a part get blocks with vertices.
 */
#include "exchange/in4/In4Writer.h"

#include "common/VlmFunctionsGeodesy.h"
#include "common/VlmFunctionsText.h"
#include "geometry/RingClosure.h"
#include "platform/VlmError.h"

#include <QDateTime>
#include <QSaveFile>
#include <cmath>
#include <tuple>

namespace In4 {
namespace {
const QString kBar = QStringLiteral("|");

bool blank(const QString& text) {
    return VlmFunctions::detail::trimText(text).isEmpty();
}

QString trimBlanks(const QString& text) {
    return VlmFunctions::detail::trimText(text);
}

// Values joined by sep, a separator only once something not blank was
// gathered; the whole trimmed.
class Joiner {
public:
    explicit Joiner(QString sep) : m_sep(std::move(sep)) {}
    void add(const QString& value) {
        // Only leading blanks vanish: with "|" the values "", "a", "", "b" give "a||b". The result
        // therefore need not hold one part per value, unlike a ListBuilder item.
        if (!blank(m_text))
            m_text += m_sep;
        m_text += value;
    }
    QString text() const { return trimBlanks(m_text); }

private:
    QString m_sep;
    QString m_text;
};

QString cutAtSlash(const QString& text) {
    const qsizetype i = text.indexOf(QLatin1Char('/'));
    return i < 0 ? text : text.left(i);
}

// The nine address parts of one holder: citizenship, postcode, oblast, raion,
// settlement, street, house, building, flat. Empty parts when the form of
// ownership or the person or entity is missing.
QStringList addressParts(const Holder& h) {
    // An empty list is still a record to ListBuilder: it appends nine empty parts, which keeps the
    // bars of the address items in step with the holders.
    if (!h.OwnerFound)
        return {};
    const std::optional<Party>& row = h.OwnerIsEntity ? h.Firm : h.Person;
    if (!row)
        return {};
    const Party& p = *row;
    QString o = p.Place.Area;
    QString r = p.Place.Region;
    QString s = p.Place.Place;
    // The prefix is added before the free-text address is looked at, so a raion taken from that
    // address below stays as typed. The test for "район" ignores letter case, the one for "м."
    // does not.
    if (!r.toLower().contains(QStringLiteral("район")) && !r.contains(QStringLiteral("м.")))
        r = QStringLiteral("м. ") + r;
    if (blank(p.Kuatu)) {
        // A holder without a territorial code keeps its territory in the
        // free-text address: the pieces before the street.
        const QStringList pieces = VlmFunctions::SplitList(p.Address);
        // Without a street nothing marks where the territory ends, so the first three pieces are
        // taken by position.
        if (p.StreetText.isEmpty()) {
            if (pieces.size() > 0)
                o = pieces[0];
            if (pieces.size() > 1)
                r = pieces[1];
            if (pieces.size() > 2)
                s = pieces[2];
        } else {
            // c is the position, counted from 1, of the first piece that holds the street, and
            // only pieces before it are territory. With the street in the fourth piece all three
            // levels are taken, with the street in the second only the oblast. If it is found
            // nowhere c stays 0, and the stored territory is kept.
            qsizetype c = 0;
            for (qsizetype i = 0; i < pieces.size(); ++i)
                if (pieces[i].contains(p.StreetText)) {
                    c = i + 1;
                    break;
                }
            if (c >= 2)
                o = pieces[0];
            if (c >= 3)
                r = pieces[1];
            if (c >= 4)
                s = pieces[2];
        }
    }
    // The order and number of these parts match the nine items of the list in subjectBlock. The
    // slash cut comes after escaping, so a blank level is already "-" when it is cut.
    return {Escaped(IntegerText(p.Citizenship)),
            Escaped(Escaped(p.Postcode)),
            cutAtSlash(Escaped(o)),
            cutAtSlash(Escaped(r)),
            cutAtSlash(Escaped(s)),
            Escaped(p.StreetText),
            Escaped(p.House),
            Escaped(p.GrpHouse),
            Escaped(p.Flat)};
}

QStringList identityParts(const Holder& h) {
    // Owner types up to 3 are read as persons, higher ones as entities. A holder without a
    // person's row still returns three parts, so later holders stay in their place between the
    // bars.
    if (h.TypeOwner > 3 || !h.Person)
        return {QStringLiteral("-"), QStringLiteral("-"), QStringLiteral("-")};
    const Party& p = *h.Person;
    // "ПВ" stands unless the person names a document kind whose directory row was found. Then the
    // second short name is used, and the first one only when the second is blank.
    QString kind = QStringLiteral("ПВ");
    if (p.DocKind >= 1 && p.DocKindFound)
        kind = Escaped(blank(p.DocNameSmall2) ? p.DocNameSmall1 : p.DocNameSmall2);
    return {Escaped(IntegerText(p.PersonCitizenship)), kind,
            Escaped(p.PasSerial + QLatin1Char(' ') + p.PasNumber)};
}

QString commaToDot(QString text) {
    const qsizetype i = text.indexOf(QLatin1Char(','));
    if (i >= 0)
        text[i] = QLatin1Char('.');
    return text;
}

QString dateItem(const QVariant& date) {
    return Escaped(DateText(date));
}

// Only a null becomes a dash; a stored zero is written "0.00".
QString twoDecimalsOrDash(const QVariant& value) {
    return value.isNull() ? QStringLiteral("-") : Escaped(TwoDecimals(value.toDouble()));
}

QStringList privilegeParts(const Privilege& v) {
    const QString kind = v.TypePriv == 1   ? QStringLiteral("З")
                         : v.TypePriv == 2 ? QStringLiteral("М")
                                           : QStringLiteral("-");
    // Seven parts for a list of seven items. The two counts must change together, because
    // AddRecord drops extra parts without notice.
    return {v.TypeDec == 1 ? QStringLiteral("З") : QStringLiteral("Р"),
            dateItem(v.RegDate),
            Escaped(v.RegNumber),
            kind,
            Escaped(v.Part),
            dateItem(v.DateFirst),
            dateItem(v.DateLast)};
}

QStringList servitudeParts(const Encumbrance& e) {
    // The decision is judged by a piece of its name, letter case included. A missing name counts
    // as not being a court's and gives "Д".
    const bool court = e.DecisionName && e.DecisionName->contains(QStringLiteral("суду"));
    // The second part rests on the end date alone: "П" without one, "С" with one.
    return {e.TypeNumber ? Escaped(*e.TypeNumber) : QStringLiteral("-"),
            e.DateLast.isNull() ? QStringLiteral("П") : QStringLiteral("С"),
            court ? QStringLiteral("Р") : QStringLiteral("Д"),
            dateItem(e.RegDate),
            Escaped(e.RegNumber),
            e.Party ? Escaped(e.Party->Code) : QStringLiteral("-"),
            twoDecimalsOrDash(e.Cost)};
}

// A date as the days' count the duration is taken from; an empty one counts
// from the calendar's zero day.
qint64 dayNumber(const QVariant& date) {
    // 1 January 1900 counts as day 2. The time of day is dropped, so durations come out in whole
    // days.
    const QDate zero(1899, 12, 30);
    const QDateTime dt = date.toDateTime();
    return date.isNull() || !dt.isValid() ? 0 : zero.daysTo(dt.date());
}

QStringList restrictionParts(const Encumbrance& e) {
    const bool contract = e.DecisionName && e.DecisionName->contains(QStringLiteral("догов"));
    QString years = QStringLiteral("-");
    if (!e.DateLast.isNull()) {
        // The difference is stored as long double so that the division by 365 keeps its fraction.
        // From 1 January 2020 to 1 January 2025 there are 1827 days, 5.005 years, written "5"; 182
        // days round to "0" and 183 to "1". Without an end date the term stays "-".
        const long double days = dayNumber(e.DateLast) - dayNumber(e.DateFirst);
        years = QString::number(VlmFunctions::RoundHalfEven(days / 365));
    }
    return {e.TypeNumber ? Escaped(*e.TypeNumber) : QStringLiteral("-"),
            contract ? QStringLiteral("Д") : QStringLiteral("З"),
            years,
            dateItem(e.RegDate),
            Escaped(e.RegNumber),
            e.Party ? Escaped(e.Party->Code) : QStringLiteral("-")};
}

QStringList mortgageParts(const Mortgage& m) {
    // Bank numbers below 1 mean that no bank is given.
    return {m.Bank < 1 ? QStringLiteral("-") : QString::number(m.Bank), dateItem(m.RegDate),
            Escaped(m.RegNumber), twoDecimalsOrDash(m.Cost)};
}

class Composer {
public:
    // Keeps references to the record, the options and the register, and pointers to the record's
    // holders. All of them must stay alive and unchanged until run() returns.
    Composer(const ParcelRecord& parcel, const WriterOptions& options, In4PointRegister& points)
        : p(parcel), o(options), reg(points) {
        for (const Holder& h : p.Holders)
            if (IsCurrentHolder(h, o.Today))
                current.append(&h);
        // The last holder of the whole list, current or not. It supplies the single-valued codes
        // TX, PF, KZ and PZ, while the lists run over the current holders.
        if (!p.Holders.isEmpty())
            last = &p.Holders.last();
    }

    QStringList run() {
        // Numbering starts afresh for each file, even when the caller passes the same register for
        // several parcels. Clearing later would lose the numbers of blocks already written.
        reg.Clear();
        header();
        parcelBlock();
        subjectBlock();
        landUseBlocks();
        encumbranceBlocks();
        neighbourBlocks();
        return out;
    }

private:
    void text(const char* code, const QString& value) { out.append(TextLine(QLatin1String(code), value)); }
    void number(const char* code, const QString& value) {
        out.append(NumberLine(QLatin1String(code), value));
    }

    void header() {
        // The card's firm comes first, and the technical document's is used only when the card has
        // none. With neither, the file starts without a header line.
        const std::optional<HeaderSource>& h = p.CardFirm ? p.CardFirm : p.StartTechDocFirm;
        if (h)
            out.append(QStringLiteral("##") + Escaped(h->FirmName) + QLatin1Char('#') + DateText(h->RegDate) +
                       QLatin1Char('#'));
    }

    // Every contour's points, N from 1; a comma after all but the last line.
    void contourPoints() {
        qsizetype total = 0;
        for (const Contour& c : p.Contours)
            total += c.size();
        int n = 0;
        for (const Contour& c : p.Contours)
            for (const Point& pt : c) {
                ++n;
                const int np = reg.NumberPoint(pt.Id, pt.X, pt.Y, pt.Z);
                out.append(PointLine(n, np, pt.X, pt.Y, pt.Z, n < total, o.Precision));
            }
    }

    void areaAndPerimeter(const char* areaCode, const char* perimeterCode) {
        // A zero or negative measure is left out, not written as zero.
        if (p.Area > 0)
            number(areaCode, AreaText(p.Area, p.AreaType, o.AreaDecimals));
        if (p.Perimetr > 0)
            number(perimeterCode, PlainNumber(p.Perimetr));
    }

    void parcelBlock() {
        out.append(QStringLiteral("BL,"));
        // Each code is cut from the digits by position, and only when its full width is there.
        // "1234567890:12:345:6789" gives DS 1234567890, SD 12 and BC 345; with 13 digits BC is
        // left out.
        const QString d = VlmFunctions::DigitsOnly(p.IKN);
        if (d.size() > 9)
            text("DS", d.mid(0, 10));
        if (d.size() > 11)
            text("SD", d.mid(10, 2));
        if (d.size() > 14)
            text("BC", d.mid(12, 3));
        text("SZ", p.AreaType == 1 ? QStringLiteral("га.") : QStringLiteral("кв.м."));
        // The two items are escaped apart, so a blank one becomes its own dash and the comma
        // between them stays.
        text("CS", Escaped(IntegerText(p.CoordSystem)) + QLatin1Char(',') + Escaped(p.CoordParam));
        if (p.CoordHeight != 0)
            text("HS", Escaped(QString::number(p.CoordHeight)));
        if (!blank(p.GroundsPersonFamily))
            text("GL", p.GroundsPersonFamily);
        if (!blank(p.LandHeadFamily))
            text("ZM", p.LandHeadFamily);
        areaAndPerimeter("AB", "PB");
        out.append(QStringLiteral("MB=0.00,"));
        contourPoints();
    }

    void subjectBlock() {
        out.append(CommentLine(QStringLiteral("Участок 1")));
        out.append(QStringLiteral("SR,"));
        const QString d = VlmFunctions::DigitsOnly(p.IKN);
        // SC overlaps BC: it takes seven digits from the same start, so the number with BC 345
        // gives SC 3456789.
        if (d.size() > 18)
            text("SC", d.mid(12, 7));

        text("AD", AddressItem(p));

        // Joiner serves the values written as one text, ListBuilder those whose items must hold
        // one part for each current holder.
        Joiner names(QStringLiteral("| ")), shares(QStringLiteral("| "));
        Joiner taxNumbers(kBar), codes(kBar), purposes(QStringLiteral(","));
        ListBuilder addresses(9), identities(3);
        for (const Holder* h : current) {
            names.add(h->NameUser);
            shares.add(h->Part);
            addresses.AddRecord(addressParts(*h));
            identities.AddRecord(identityParts(*h));
            // KF gathers the codes of persons and KU those of entities. A holder without the
            // matching row adds nothing, so the bars of these two values do not count the holders.
            if (h->TypeOwner <= 3 && h->Person)
                taxNumbers.add(h->Person->Code);
            if (h->TypeOwner >= 4 && h->Firm)
                codes.add(h->Firm->Code);
            if (h->UsesFound)
                for (const QString& n : h->PurposeNumbers)
                    purposes.add(n);
        }

        // Escaping comes after joining, so a list that stayed empty is written as a single dash.
        text("NM", Escaped(names.text()));
        text("TX", last && last->UsesFound ? trimBlanks(last->UsesName) : QStringLiteral("-"));
        text("PF", last && last->OwnerFound ? last->OwnerNumber : QString());
        text("VP", Escaped(shares.text()));
        text("AU", addresses.Text());
        if (last && last->CategoryNumber)
            text("KZ", *last->CategoryNumber);
        if (p.RegCard && !p.RegCard->RegNumber.isEmpty())
            text("FL", p.RegCard->RegNumber);
        if (p.RegCard && !p.RegCard->Note.isEmpty())
            text("CM", Escaped(p.RegCard->Note));
        // One valuation at most is written: the market cost counts only when there is no positive
        // tax cost. A tax cost of 1500 dated 1 February 2020 gives "Н,01.02.2020,1500.00,-".
        if (p.CostTax > 0)
            text("TM", QStringLiteral("Н,") + Escaped(DateText(p.DateTax)) + QLatin1Char(',') +
                           Escaped(TwoDecimals(p.CostTax)) + QStringLiteral(",-"));
        else if (p.CostMarket > 0)
            text("TM", QStringLiteral("Е,") + Escaped(DateText(p.DateMarket)) + QLatin1Char(',') +
                           Escaped(TwoDecimals(p.CostMarket)) + QStringLiteral(",-"));
        // Tested first because a builder without records would still write seven dashes.
        if (!p.Privileges.isEmpty()) {
            ListBuilder ev(7);
            for (const Privilege& v : p.Privileges)
                ev.AddRecord(privilegeParts(v));
            text("EV", ev.Text());
        }
        text("KF", Escaped(taxNumbers.text()));
        text("KU", Escaped(codes.text()));
        if (p.RegCard && p.RegCard->LegalNumber)
            text("PV", *p.RegCard->LegalNumber + QStringLiteral(",-"));
        if (last && last->Grounds) {
            const Decision& dec = *last->Grounds;
            // "РС" stands when the decision's kind was not found, as in the decision items of a
            // lease.
            QString kind = QStringLiteral("РС");
            if (dec.KindFound)
                kind = blank(dec.NameSmall2) ? dec.NameSmall1 : dec.NameSmall2;
            text("PZ", kind + QLatin1Char(',') + Escaped(DateText(dec.DecDate)) + QLatin1Char(',') +
                           Escaped(dec.DecNum) + QLatin1Char(',') + Escaped(dec.BlankNum));
        }
        text("CV", Escaped(purposes.text()));
        text("TD", techDoc());
        const QString pp = identities.Text();
        // Without a current holder, or with a single one who has no identity data, the list reads
        // exactly so and the line is left out. Two such holders give "-|-" in each item, and the
        // line is written.
        if (pp != QStringLiteral("-,-,-"))
            text("PP", pp);
        if (p.RegCard && p.RegCard->GosAkt) {
            const Card::Act& a = *p.RegCard->GosAkt;
            const QString group = p.RegCard->LegalNumber ? p.RegCard->LegalGroupe : QStringLiteral("А");
            text("GA", group + QLatin1Char(',') + Escaped(a.BlankNum) + QLatin1Char(',') +
                           Escaped(a.RegNumber) + QLatin1Char(',') + Escaped(a.RegSubNum) + QLatin1Char(',') +
                           Escaped(DateText(a.DateTake)));
        }
        wholeParcelLists();
        text("MP", Escaped(IntegerText(p.CoordDefinition)));
        areaAndPerimeter("AS", "PS");
        out.append(QStringLiteral("MS=0.00,"));
        // The same vertices as in the parcel block. The register knows their places by now and
        // returns the numbers given there.
        contourPoints();
    }

    // Over the whole parcel: no area of its own, or the parcel's within 1 m².
    bool whole(double area) const { return area == 0 || std::fabs(area - p.Area) < 1; }
    // A lease keeps its area in its own unit: hectares compare as square metres.
    bool whole(const LeaseEntry& e) const { return whole(e.AreaType == 1 ? e.Area * 10000 : e.Area); }

    QStringList leaseParts(const LeaseEntry& e) const {
        QStringList parts;
        // Thirteen items: lessee's name and code, three for the decision, registration date and
        // number, unit, area, and four for the rent. Branches without data add their dashes in
        // full, because subleaseParts picks items by position.
        parts << (e.Lessee ? Escaped(e.Lessee->Name) : QStringLiteral("-"))
              << (e.Lessee ? Escaped(e.Lessee->Code) : QStringLiteral("-"));
        if (e.DecisionFound)
            parts << (e.DecisionKind ? Escaped(trimBlanks(*e.DecisionKind)) : QStringLiteral("РС"))
                  << dateItem(e.DecDate) << Escaped(e.DecNum);
        else
            parts << QStringLiteral("РС") << QStringLiteral("-") << QStringLiteral("-");
        parts << dateItem(e.RegDate) << Escaped(e.RegNumber);
        parts << (e.AreaType == 1 ? QStringLiteral("га.") : QStringLiteral("кв.м."));
        QString area;
        // A lease without an area of its own covers the parcel and shows the parcel's area in the
        // lease's unit: 25000 m² becomes 2.5 before rounding to the hectare decimals.
        if (e.Area != 0)
            area = PlainNumber(e.Area);
        else if (e.AreaType == 1)
            area = Geometry::RoundByPrecisionText(p.Area / 10000, Geometry::ParcelHectares, 0, o.Precision);
        else
            area = PlainNumber(p.Area);
        // The list joins its items by commas, so a decimal comma left in the area would split it
        // into two items.
        parts << Escaped(commaToDot(area));
        const QString rent =
            e.SizePay.isNull() ? QStringLiteral("-") : Escaped(PlainNumber(e.SizePay.toDouble()));
        // One of four places carries the rent and the others are dashes. Payment types of 0 and
        // below use the first; type 2 with a rent of 100 gives "-,-,100,-". A type above 3 leaves
        // all four as dashes.
        for (int kind = 0; kind <= 3; ++kind)
            parts << ((kind == 0 ? e.TypePay <= 0 : e.TypePay == kind) ? rent : QStringLiteral("-"));
        return parts;
    }
    // A sublease's items: the lease's 1, 2 and 6 to 13.
    QStringList subleaseParts(const LeaseEntry& e) const {
        const QStringList all = leaseParts(e);
        // Leaves out the three decision items, so ten of the thirteen remain. Moving or adding
        // items in leaseParts means adjusting these positions.
        return all.mid(0, 2) + all.mid(5);
    }

    void wholeParcelLists() {
        // Each size equals the number of parts its function returns. Servitudes and restrictions
        // are split by the same whole() test here and in encumbranceBlocks, so none is written
        // twice. On a parcel of 1000 m² an area of 0 or 999.5 is listed here, while exactly 999
        // gets its own block, as the difference must be below 1.
        ListBuilder lm(7), ls(6), le(13), sl(10), mo(4);
        for (const Encumbrance& e : p.Servitudes)
            if (whole(e.Area))
                lm.AddRecord(servitudeParts(e));
        for (const Encumbrance& e : p.Restrictions)
            if (whole(e.Area))
                ls.AddRecord(restrictionParts(e));
        for (const LeaseEntry& e : p.Leases) {
            // An entry whose lease was not found is passed over here and in encumbranceBlocks
            // alike.
            if (!e.LeaseFound || !whole(e))
                continue;
            if (e.Kind == 0)
                le.AddRecord(leaseParts(e));
            else if (e.Kind == 1)
                sl.AddRecord(subleaseParts(e));
        }
        for (const Mortgage& m : p.Mortgages)
            mo.AddRecord(mortgageParts(m));
        // The array's order is the order of the lines in the file. A list without records gets no
        // line at all.
        const std::pair<const char*, const ListBuilder*> lists[] = {
            {"LM", &lm}, {"LS", &ls}, {"LE", &le}, {"SL", &sl}, {"MO", &mo}};
        for (const auto& [code, list] : lists)
            if (list->Records() > 0)
                text(code, list->Text());
    }

    // Point lines of one run of vertices, N from first; a comma after all
    // but the run's last when lastComma is false.
    void runPoints(const Contour& vertices, int& n, bool lastComma) {
        // The counter belongs to the caller and is left one past the last line written, so a
        // following run can go on from there.
        for (qsizetype i = 0; i < vertices.size(); ++i) {
            const Point& pt = vertices[i];
            const int np = reg.NumberPoint(pt.Id, pt.X, pt.Y, pt.Z);
            out.append(
                PointLine(n++, np, pt.X, pt.Y, pt.Z, lastComma || i + 1 < vertices.size(), o.Precision));
        }
    }

    void landUseBlocks() {
        int k = 0;
        // N runs on from one land use to the next: after a first one with 4 vertices the second
        // starts at N=5. The point lines of each still end without a comma.
        int n = 1;
        for (const LandUse& l : p.LandUses) {
            ++k;
            out.append(CommentLine(QStringLiteral("Угодие %1 (1)").arg(k)));
            out.append(QStringLiteral("CL,"));
            out.append(QStringLiteral("CI=%1,").arg(k));
            const QString ikn = trimBlanks(l.IKN);
            // A land use with a number of its own is named by the parcel's number, a colon and
            // that number; otherwise its position stands in.
            text("LC",
                 ikn.isEmpty() ? Escaped(QString::number(k)) : trimBlanks(p.IKN + QLatin1Char(':') + ikn));
            if (l.KindNumber)
                text("CN", *l.KindNumber);
            if (l.Area != 0)
                number("AL", AreaText(l.Area, p.AreaType, o.AreaDecimals));
            number("PL", TwoDecimals(l.Perimetr));
            out.append(QStringLiteral("ML=0.00,"));
            runPoints(l.Vertices, n, false);
        }
        // Only for a parcel without any land use: the whole parcel is written as one, with the
        // kind code from the options and the parcel's own measures and contours.
        if (o.AutoLandUse && k == 0) {
            out.append(CommentLine(QStringLiteral("Угодие 1 (1)")));
            out.append(QStringLiteral("CL,"));
            out.append(QStringLiteral("CI=1,"));
            text("LC", QStringLiteral("1"));
            text("CN", o.LandKindCode);
            areaAndPerimeter("AL", "PL");
            out.append(QStringLiteral("ML=0.00,"));
            contourPoints();
        }
    }

    // The block of one encumbered part: its comment, codes, list and vertices.
    void partBlock(int r, const char* code, const QStringList& parts, int items,
                   const std::optional<std::tuple<double, QString, const Contour*>>& part) {
        // The two numbers count differently: r is the entry's position in its own list, while
        // section runs on through servitudes, restrictions, leases and subleases. If servitude 2
        // and restriction 1 cover parts, the captions end in "2 (1)" and "1 (2)".
        out.append(CommentLine(QStringLiteral("Сервитуты %1 (%2)").arg(r).arg(section++)));
        out.append(QStringLiteral("CL,"));
        out.append(QStringLiteral("CI=%1,").arg(r));
        text("LC", QString::number(r));
        ListBuilder list(items);
        list.AddRecord(parts);
        text(code, list.Text());
        if (!part)
            return;
        number("AL", TwoDecimals(std::get<0>(*part)));
        number("PL", std::get<1>(*part));
        out.append(QStringLiteral("ML=0.00,"));
        int n = 1;
        runPoints(*std::get<2>(*part), n, false);
    }

    static QString perimeterOrZero(double perimetr, bool plain) {
        // Zero is caught first so that it reads "0.00" in both forms. For other values the form
        // matters: 12.5 is "12.5" when plain and "12.50" otherwise.
        if (perimetr == 0)
            return QStringLiteral("0.00");
        return plain ? PlainNumber(perimetr) : TwoDecimals(perimetr);
    }

    void encumbranceBlocks() {
        for (qsizetype i = 0; i < p.Servitudes.size(); ++i) {
            const Encumbrance& e = p.Servitudes[i];
            if (!whole(e.Area))
                partBlock(int(i + 1), "LM", servitudeParts(e), 7,
                          std::tuple{e.Area, perimeterOrZero(e.Perimetr, false), &e.Vertices});
        }
        for (qsizetype i = 0; i < p.Restrictions.size(); ++i) {
            const Encumbrance& e = p.Restrictions[i];
            if (!whole(e.Area))
                partBlock(int(i + 1), "LS", restrictionParts(e), 6,
                          std::tuple{e.Area, perimeterOrZero(e.Perimetr, true), &e.Vertices});
        }
        // Two passes put every lease before every sublease, while the number stays the position in
        // the common list. A sublease in first place and a lease in second give LE with 2, then SL
        // with 1.
        for (int kind : {0, 1}) {
            for (qsizetype i = 0; i < p.Leases.size(); ++i) {
                const LeaseEntry& e = p.Leases[i];
                if (!e.LeaseFound || e.Kind != kind || whole(e))
                    continue;
                // Whether a lease covers the parcel is judged by its own area, but the block shows
                // the area and perimeter of the leased part.
                partBlock(int(i + 1), kind == 0 ? "LE" : "SL", kind == 0 ? leaseParts(e) : subleaseParts(e),
                          kind == 0 ? 13 : 10,
                          std::tuple{e.PartArea, perimeterOrZero(e.PartPerimetr, false), &e.Vertices});
            }
        }
    }

    QString vertexLine(const Point& pt, int n, bool comma) {
        const int np = reg.NumberPoint(pt.Id, pt.X, pt.Y, pt.Z);
        return PointLine(n, np, pt.X, pt.Y, pt.Z, comma, o.Precision);
    }

    void neighbourBlocks() {
        // Mode 2 writes one block with the typed neighbour and the whole outline, mode 0 derives
        // the neighbours from the lettered vertices, and other modes write no neighbour blocks.
        if (o.Boundaries == 2) {
            out.append(CommentLine(QStringLiteral("Смежество 1")));
            out.append(QStringLiteral("NB,"));
            text("NM", Escaped(trimBlanks(o.ArbitraryNeighbour)));
            contourPoints();
            return;
        }
        if (o.Boundaries != 0)
            return;
        // Passed on by reference, so the block numbers run on through all rings and contours.
        int block = 1;
        for (const Contour& contour : p.Contours) {
            // Ring by ring: a ring ends at the vertex that carries its first
            // vertex's number (the last ring may end without one), and a run
            // never passes its ring's end. A ring typed open is closed by a
            // copy of its first vertex, bare as a typed closing vertex is, so
            // that its last corner's run ends at the first corner.
            for (const auto& [from, to] : Geometry::RingSpans(contour)) {
                // A copy, so the closing point added next does not touch the record, which other
                // blocks read as well.
                Contour ring = contour.mid(qsizetype(from), qsizetype(to - from + 1));
                Geometry::AppendClosingPoint(ring, [](Point& closing, double) { closing.Vectors.clear(); });
                ringNeighbours(ring, block);
            }
        }
    }

    // The neighbour runs of a ring whose last vertex closes it: each run
    // from its lettered vertex to the next one's, the last run to the
    // closing vertex, the arrows closing it the ring's own.
    void ringNeighbours(const Contour& contour, int& block) {
        const qsizetype from = 0;
        const qsizetype last = contour.size() - 1;
        const bool arrows = o.Arrows;
        // open tells whether the current run still takes vertices, and a is the N of its next
        // line. started stays true from the first lettered vertex on, so that the next one knows
        // there is a run to end. On a ring of corners 1 to 4 lettered at 1 and 3, the runs without
        // arrows are 1, 2, 3 and 3, 4, 1.
        bool open = false;
        double startNumber = 0;
        qint64 startKey = 0;
        bool started = false;
        QString firstArrow;
        int a = 1;
        for (qsizetype f = from; f <= last; ++f) {
            const Point& pt = contour[f];
            for (const VectorMark& v : pt.Vectors) {
                // The closing vertex is the first corner again, so its letter begins no run.
                if (f < last && !trimBlanks(v.Litera).isEmpty()) {
                    // Neighbouring runs share this vertex, so it ends the old block before the new
                    // caption is written. With arrows the arrow line comes last, and the vertex
                    // line before it needs the comma.
                    if (started) {
                        out.append(vertexLine(pt, a, arrows));
                        if (arrows)
                            out.append(ArrowPointLine(pt, v, a + 1, false));
                    }
                    out.append(CommentLine(QStringLiteral("Смежество %1").arg(block)));
                    out.append(QStringLiteral("NB,"));
                    text("NM", Escaped(trimBlanks(v.Opismej + QLatin1Char(' ') + trimBlanks(v.OpisDel) +
                                                  QLatin1Char(' ') + v.OpisAdr)));
                    int m = 1;
                    if (arrows) {
                        const QString line = ArrowPointLine(pt, v, 1, true);
                        out.append(line);
                        // Kept for the end of the ring, where the last run may come back to this
                        // same corner.
                        if (firstArrow.isEmpty())
                            firstArrow = line;
                        // The arrow took N=1, so the vertices of this run start at 2.
                        m = 2;
                    }
                    // A vertex with several marks first gets a block holding this corner alone;
                    // the run itself begins in a second block under the next number. The line
                    // counter is set anew for it: 2 after an arrow line, 1 without.
                    if (pt.Vectors.size() > 1) {
                        out.append(vertexLine(pt, m, true));
                        if (arrows) {
                            out.append(vertexLine(pt, m + 1, true));
                            out.append(ArrowPointLine(pt, v, m + 2, true));
                        }
                        ++block;
                        out.append(CommentLine(QStringLiteral("Смежество %1").arg(block)));
                        out.append(QStringLiteral("NB,"));
                        text("NM", Escaped(v.Opismej));
                        if (arrows) {
                            out.append(ArrowPointLine(pt, v, 1, true));
                            m = 2;
                        } else {
                            m = 1;
                        }
                    }
                    open = true;
                    // The start is remembered by both number and key, because a ring's closing
                    // vertex can repeat the number under another key.
                    startNumber = pt.Number;
                    startKey = pt.Id;
                    started = true;
                    // The lettered vertex itself is written further down, once its marks are done,
                    // as the first vertex line of the new run.
                    a = m;
                    ++block;
                }
                if (pt.Number == startNumber && pt.Id != startKey) {
                    open = false;
                    startNumber = 0;
                }
            }
            if (open) {
                // The last vertex keeps its comma only when an arrow line still follows it.
                out.append(vertexLine(pt, a, f < last || arrows));
                ++a;
            }
        }
        // The arrows end the ring's last run; a ring without a run has none.
        if (arrows && started) {
            const Point& lastPoint = contour[last];
            if (lastPoint.Vectors.isEmpty() || trimBlanks(lastPoint.Vectors.last().Litera).isEmpty()) {
                // A closing vertex without a letter takes the ring's first arrow line again, with
                // only the final comma cut off.
                if (!firstArrow.isEmpty())
                    out.append(firstArrow.left(firstArrow.size() - 1));
            } else {
                // a already stands one past the last vertex line, which makes it this arrow's
                // number.
                out.append(ArrowPointLine(lastPoint, lastPoint.Vectors.last(), a, false));
            }
        }
    }

    QString ArrowPointLine(const Point& pt, const VectorMark& v, int n, bool comma) const {
        // The qualifier is needed, because this member hides the namespace function of the same
        // name.
        return In4::ArrowPointLine(pt, v, n, comma, o.Precision);
    }

    QString techDoc() const {
        if (!p.LastTechDoc)
            return QStringLiteral("В,-,-,-");
        const TechDoc& t = *p.LastTechDoc;
        const QString kind = t.KindName ? Escaped(trimBlanks(*t.KindName)) : QStringLiteral("В");
        // The developer fills two of the four items, so a missing one needs two dashes.
        const QString developer =
            t.Developer ? Escaped(t.Developer->first) + QLatin1Char(',') + Escaped(t.Developer->second)
                        : QStringLiteral("-,-");
        return kind + QLatin1Char(',') + Escaped(DateText(t.DocDate)) + QLatin1Char(',') + developer;
    }

    const ParcelRecord& p;
    const WriterOptions& o;
    In4PointRegister& reg;
    QList<const Holder*> current;
    const Holder* last = nullptr;
    QStringList out;
    int section = 1; // the encumbrance blocks' counter
};
} // namespace

QString AddressItem(const ParcelRecord& p) {
    if (blank(p.StreetText) && blank(p.NumHouse) && blank(p.NumGrpHouse) && blank(p.NumFlat) &&
        !blank(p.Address)) {
        // A typed address stands in the territory's place; the empty street,
        // house and flat keep the reader from taking its last pieces for them.
        return Escaped(p.Address) + QStringLiteral(",-,-,-");
    }
    QString ad = Escaped(p.TerritoryText) + QLatin1Char(',') + Escaped(p.StreetText) + QLatin1Char(',') +
                 Escaped(p.NumHouse);
    // A missing building is left out, not dashed, so three or four parts follow the territory, the
    // flat always last.
    if (!blank(p.NumGrpHouse))
        ad += QLatin1Char(',') + Escaped(p.NumGrpHouse);
    return ad + QLatin1Char(',') + Escaped(p.NumFlat);
}

QString ArrowPointLine(const Point& vertex, const VectorMark& mark, int n, bool comma,
                       const Geometry::PrecisionSettings& precision) {
    VlmFunctions::TCalcPoint at;
    // The two half turns add up to a full one: DCut 10, CutIn 20 and Gradus 30 give 420, the same
    // direction as 60.
    const double angle = (vertex.DCut + 180 + vertex.CutIn) + (mark.Gradus + 180);
    VlmFunctions::PolarPoint(at, vertex.X, vertex.Y, vertex.Z, angle, 0, 5);
    // The number goes in first and the other four values in a single call, so a "%" followed by a
    // digit in the letter is not taken for a place to fill. NP carries the mark's letter, so an
    // arrow uses no point number, and H is the vertex's own height.
    QString line = QStringLiteral("N=%1,NP=\"%2\",X=%3,Y=%4,H=%5,MX=0.00,MY=0.00,MH=0.00")
                       .arg(n)
                       .arg(mark.Litera, CoordinateText(at.X, precision), CoordinateText(at.Y, precision),
                            CoordinateText(vertex.Z, precision));
    if (comma)
        line += QLatin1Char(',');
    return line;
}

bool IsCurrentHolder(const Holder& holder, const QDate& today) {
    // Type 0 counts as current whatever its end date.
    if (holder.Type == 0 || holder.DateLast.isNull())
        return true;
    const QDateTime end = holder.DateLast.toDateTime();
    // Compared with midnight, so a holder whose term ends today is still current and one that
    // ended yesterday evening is not. A date that cannot be read counts as no end.
    return !end.isValid() || end >= QDateTime(today, QTime(0, 0));
}

QStringList ComposeIn4(const ParcelRecord& parcel, const WriterOptions& options, In4PointRegister& points) {
    // The Composer lasts just for this call. The register belongs to the caller and afterwards
    // holds the numbers of this file.
    return Composer(parcel, options, points).run();
}

void WriteIn4Lines(const QString& path, const QStringList& lines, bool dos) {
    // Encoded in full before the file is opened, so the number of bytes to expect is known.
    const QByteArray bytes = dos ? EncodeLinesDos(lines) : EncodeLines(lines);
    QSaveFile file(path);
    // Never written in place: a failure must not leave a cut file behind.
    file.setDirectWriteFallback(false);
    // The order matters: commit() runs only after every byte was accepted, and it is what puts the
    // new file in the place of an old one. On a failure before that, the old file stays as it was,
    // and the caller gets a VlmError with the path and the reason.
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit())
        throw VlmError(QStringLiteral("Не удалось записать файл \"%1\": %2").arg(path, file.errorString()));
}

} // namespace In4
