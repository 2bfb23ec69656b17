#include "exchange/in4/In4Writer.h"

#include "common/VlmFunctionsText.h"
#include "platform/VlmError.h"

#include <QDateTime>
#include <QSaveFile>

namespace In4 {
namespace {
const QString kBar = QStringLiteral("|");

bool blank(const QString& text) {
    return VlmFunctions::detail::trimText(text).isEmpty();
}

QString trimmed(const QString& text) {
    return VlmFunctions::detail::trimText(text);
}

// Values joined by sep, a separator only once something not blank was
// gathered; the whole trimmed.
class Joiner {
public:
    explicit Joiner(QString sep) : m_sep(std::move(sep)) {}
    void add(const QString& value) {
        if (!blank(m_text))
            m_text += m_sep;
        m_text += value;
    }
    QString text() const { return trimmed(m_text); }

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
    if (!h.OwnerFound)
        return {};
    const std::optional<Party>& row = h.OwnerIsEntity ? h.Firm : h.Person;
    if (!row)
        return {};
    const Party& p = *row;
    QString o = p.Place.Area;
    QString r = p.Place.Region;
    QString s = p.Place.Place;
    if (!r.toLower().contains(QStringLiteral("район")) && !r.contains(QStringLiteral("м.")))
        r = QStringLiteral("м. ") + r;
    if (blank(p.Kuatu)) {
        // A holder without a territorial code keeps its territory in the
        // free-text address: the pieces before the street.
        const QStringList pieces = VlmFunctions::SplitList(p.Address);
        if (p.StreetText.isEmpty()) {
            if (pieces.size() > 0)
                o = pieces[0];
            if (pieces.size() > 1)
                r = pieces[1];
            if (pieces.size() > 2)
                s = pieces[2];
        } else {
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
    if (h.TypeOwner > 3 || !h.Person)
        return {QStringLiteral("-"), QStringLiteral("-"), QStringLiteral("-")};
    const Party& p = *h.Person;
    QString kind = QStringLiteral("ПВ");
    if (p.DocKind >= 1 && p.DocKindFound)
        kind = Escaped(blank(p.DocNameSmall2) ? p.DocNameSmall1 : p.DocNameSmall2);
    return {Escaped(IntegerText(p.PersonCitizenship)), kind,
            Escaped(p.PasSerial + QLatin1Char(' ') + p.PasNumber)};
}

class Composer {
public:
    Composer(const ParcelRecord& parcel, const WriterOptions& options, In4PointRegister& points)
        : p(parcel), o(options), reg(points) {
        for (const Holder& h : p.Holders)
            if (IsCurrentHolder(h, o.Today))
                current.append(&h);
        if (!p.Holders.isEmpty())
            last = &p.Holders.last();
    }

    QStringList run() {
        reg.Clear();
        header();
        parcelBlock();
        subjectBlock();
        // Land-use and encumbrance blocks, then the neighbour blocks, follow here.
        return out;
    }

private:
    void text(const char* code, const QString& value) { out.append(TextLine(QLatin1String(code), value)); }
    void number(const char* code, const QString& value) {
        out.append(NumberLine(QLatin1String(code), value));
    }

    void header() {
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
        if (p.Area > 0)
            number(areaCode, AreaText(p.Area, p.AreaType, o.AreaDecimals));
        if (p.Perimetr > 0)
            number(perimeterCode, PlainNumber(p.Perimetr));
    }

    void parcelBlock() {
        out.append(QStringLiteral("BL,"));
        const QString d = VlmFunctions::DigitsOnly(p.IKN);
        if (d.size() > 9)
            text("DS", d.mid(0, 10));
        if (d.size() > 11)
            text("SD", d.mid(10, 2));
        if (d.size() > 14)
            text("BC", d.mid(12, 3));
        text("SZ", p.AreaType == 1 ? QStringLiteral("га.") : QStringLiteral("кв.м."));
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
        if (d.size() > 18)
            text("SC", d.mid(12, 7));

        text("AD", AddressItem(p));

        Joiner names(QStringLiteral("| ")), shares(QStringLiteral("| "));
        Joiner taxNumbers(kBar), codes(kBar), purposes(QStringLiteral(","));
        ListBuilder addresses(9), identities(3);
        for (const Holder* h : current) {
            names.add(h->NameUser);
            shares.add(h->Part);
            addresses.AddRecord(addressParts(*h));
            identities.AddRecord(identityParts(*h));
            if (h->TypeOwner <= 3 && h->Person)
                taxNumbers.add(h->Person->Code);
            if (h->TypeOwner >= 4 && h->Firm)
                codes.add(h->Firm->Code);
            if (h->UsesFound)
                for (const QString& n : h->PurposeNumbers)
                    purposes.add(n);
        }

        text("NM", Escaped(names.text()));
        text("TX", last && last->UsesFound ? trimmed(last->UsesName) : QStringLiteral("-"));
        text("PF", last && last->OwnerFound ? last->OwnerNumber : QString());
        text("VP", Escaped(shares.text()));
        text("AU", addresses.Text());
        if (last && last->CategoryNumber)
            text("KZ", *last->CategoryNumber);
        if (p.RegCard && !p.RegCard->RegNumber.isEmpty())
            text("FL", p.RegCard->RegNumber);
        if (p.RegCard && !p.RegCard->Note.isEmpty())
            text("CM", Escaped(p.RegCard->Note));
        if (p.CostTax > 0)
            text("TM", QStringLiteral("Н,") + Escaped(DateText(p.DateTax)) + QLatin1Char(',') +
                           Escaped(TwoDecimals(p.CostTax)) + QStringLiteral(",-"));
        else if (p.CostMarket > 0)
            text("TM", QStringLiteral("Е,") + Escaped(DateText(p.DateMarket)) + QLatin1Char(',') +
                           Escaped(TwoDecimals(p.CostMarket)) + QStringLiteral(",-"));
        // The last holder's privileges (EV) follow here.
        text("KF", Escaped(taxNumbers.text()));
        text("KU", Escaped(codes.text()));
        if (p.RegCard && p.RegCard->LegalNumber)
            text("PV", *p.RegCard->LegalNumber + QStringLiteral(",-"));
        if (last && last->Grounds) {
            const Decision& dec = *last->Grounds;
            QString kind = QStringLiteral("РС");
            if (dec.KindFound)
                kind = blank(dec.NameSmall2) ? dec.NameSmall1 : dec.NameSmall2;
            text("PZ", kind + QLatin1Char(',') + Escaped(DateText(dec.DecDate)) + QLatin1Char(',') +
                           Escaped(dec.DecNum) + QLatin1Char(',') + Escaped(dec.BlankNum));
        }
        text("CV", Escaped(purposes.text()));
        text("TD", techDoc());
        const QString pp = identities.Text();
        if (pp != QStringLiteral("-,-,-"))
            text("PP", pp);
        if (p.RegCard && p.RegCard->GosAkt) {
            const Card::Act& a = *p.RegCard->GosAkt;
            const QString group = p.RegCard->LegalNumber ? p.RegCard->LegalGroupe : QStringLiteral("А");
            text("GA", group + QLatin1Char(',') + Escaped(a.BlankNum) + QLatin1Char(',') +
                           Escaped(a.RegNumber) + QLatin1Char(',') + Escaped(a.RegSubNum) + QLatin1Char(',') +
                           Escaped(DateText(a.DateTake)));
        }
        // Servitudes, restrictions, leases, subleases and mortgages over the
        // whole parcel (LM, LS, LE, SL, MO) follow here.
        text("MP", Escaped(IntegerText(p.CoordDefinition)));
        areaAndPerimeter("AS", "PS");
        out.append(QStringLiteral("MS=0.00,"));
        contourPoints();
    }

    QString techDoc() const {
        if (!p.LastTechDoc)
            return QStringLiteral("В,-,-,-");
        const TechDoc& t = *p.LastTechDoc;
        const QString kind = t.KindName ? Escaped(trimmed(*t.KindName)) : QStringLiteral("В");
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
};
} // namespace

QString AddressItem(const ParcelRecord& p) {
    if (blank(p.StreetText) && blank(p.NumHouse) && blank(p.NumGrpHouse) && blank(p.NumFlat) &&
        !blank(p.Address)) {
        // A typed address stands in the territory's place; the empty street,
        // house and flat keep the reader from taking its last pieces for them.
        return Escaped(p.Address) + QStringLiteral(",-,-,-");
    }
    QString ad =
        p.TerritoryText + QLatin1Char(',') + Escaped(p.StreetText) + QLatin1Char(',') + Escaped(p.NumHouse);
    if (!blank(p.NumGrpHouse))
        ad += QLatin1Char(',') + Escaped(p.NumGrpHouse);
    return ad + QLatin1Char(',') + Escaped(p.NumFlat);
}

bool IsCurrentHolder(const Holder& holder, const QDate& today) {
    if (holder.Type == 0 || holder.DateLast.isNull())
        return true;
    const QDateTime end = holder.DateLast.toDateTime();
    return !end.isValid() || end >= QDateTime(today, QTime(0, 0));
}

QStringList ComposeIn4(const ParcelRecord& parcel, const WriterOptions& options, In4PointRegister& points) {
    return Composer(parcel, options, points).run();
}

void WriteIn4Lines(const QString& path, const QStringList& lines, bool dos) {
    const QByteArray bytes = dos ? EncodeLinesDos(lines) : EncodeLines(lines);
    QSaveFile file(path);
    // Never written in place: a failure must not leave a cut file behind.
    file.setDirectWriteFallback(false);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit())
        throw VlmError(QStringLiteral("Не удалось записать файл \"%1\": %2").arg(path, file.errorString()));
}

} // namespace In4
