/*
 * Turns a parcel group into the texts of its `Object` row and, in a separate step, strips the type
 * off a street name. Texts bound for a column go through one helper, which cuts them to the
 * schema's width and appends a finding for each cut. A missing address throws instead, and
 * findings appended before that stay in the caller's list.
 */
#include "exchange/in4/In4Rules.h"

#include "data/Schema.h"
#include "platform/VlmError.h"

using namespace Qt::StringLiterals;

namespace In4 {
namespace {

// An unknown table or column gives 0, which fitted treats as no limit.
int widthOf(const char* table, const char* column) {
    const Schema::Table* t = Schema::table(QString::fromLatin1(table));
    const Schema::Column* c = t ? t->column(QString::fromLatin1(column)) : nullptr;
    return c ? c->width : 0;
}

// The value as its column keeps it; a longer one is cut and reported.
QString fitted(const QString& text, const char* table, const char* column, const QString& label,
               const Value& from, const char* code, QList<Finding>& findings) {
    const int width = widthOf(table, column);
    if (width <= 0 || text.size() <= width)
        return text;
    // With a width of 5, a text of 7 is reported as 7 against 5 and keeps its first 5 characters;
    // a text of exactly 5 passes unreported.
    findings.append(
        {from.Line,
         u"%1: %2 симв. при ширине поля %3, значение обрезано"_s.arg(label).arg(text.size()).arg(width),
         QString::fromLatin1(code)});
    return text.left(width);
}

Value valueOf(const ValueTable& t, const char* code) {
    return t.value(QString::fromLatin1(code));
}
} // namespace

ParcelRow ParcelRowOf(const PointGroup& group, const QString& path, QList<Finding>& findings) {
    ParcelRow row;
    // Returns before the address check, so a group without a parcel yields an empty row and does
    // not throw.
    if (!group.Parcel)
        return row;
    const ParcelValues& p = *group.Parcel;
    const Value sc = valueOf(group.SR, "SC");
    const Value ad = valueOf(group.SR, "AD");
    const Value cs = valueOf(group.BL, "CS");
    row.IKN = fitted(p.IKN, "Object", "IKN", u"Кадастровый номер"_s,
                     sc.Line > 0 ? sc : valueOf(group.BL, "DS"), "SC", findings);
    // Stays unset when the group has no value, which keeps "absent" distinct from an empty text.
    if (p.CoordParam)
        row.CoordParam = fitted(*p.CoordParam, "Object", "Coord_Param", u"Параметры системы координат"_s, cs,
                                "CS", findings);
    const AddressParts a = DecomposeAddress(p.AD);
    if (a.Address.isEmpty()) {
        // Without a line for AD, the error points at the group's first line.
        const int line = ad.Line > 0 ? ad.Line : group.FirstLine;
        throw VlmError(
            u"Файл \"%1\", строка %2, код AD: Поле 'Адрес земельного участка' должно иметь значение"_s
                .arg(path)
                .arg(line));
    }
    row.Address = fitted(a.Address, "Object", "Address", u"Адрес земельного участка"_s, ad, "AD", findings);
    row.House = fitted(a.House, "Object", "Num_House", u"Номер дома"_s, ad, "AD", findings);
    row.GrpHouse = fitted(a.GrpHouse, "Object", "Num_Grphouse", u"Корпус"_s, ad, "AD", findings);
    row.Flat = fitted(a.Flat, "Object", "Num_Flat", u"Квартира"_s, ad, "AD", findings);
    row.Street = a.Street;
    return row;
}

StrippedStreet StreetOfRow(const PointGroup& group, const QString& street, const QList<StreetType>& types,
                           QList<Finding>& findings) {
    // Stripping comes before cutting, so the type's characters do not use up the column's width.
    StrippedStreet s = StripStreetType(street, types);
    if (s.TypeId != 0)
        s.Name = fitted(s.Name, "Street", "NameStreet", u"Улица"_s, valueOf(group.SR, "AD"), "AD", findings);
    return s;
}

} // namespace In4
