#include "exchange/in4/In4Rules.h"

#include "data/Schema.h"
#include "platform/VlmError.h"

namespace In4 {
namespace {
QString S(const char* s) {
    return QString::fromUtf8(s);
}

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
    findings.append(
        {from.Line,
         S("%1: %2 симв. при ширине поля %3, значение обрезано").arg(label).arg(text.size()).arg(width),
         QString::fromLatin1(code)});
    return text.left(width);
}

Value valueOf(const ValueTable& t, const char* code) {
    return t.value(QString::fromLatin1(code));
}
} // namespace

ParcelRow ParcelRowOf(const PointGroup& group, const QString& path, QList<Finding>& findings) {
    ParcelRow row;
    if (!group.Parcel)
        return row;
    const ParcelValues& p = *group.Parcel;
    const Value sc = valueOf(group.SR, "SC");
    const Value ad = valueOf(group.SR, "AD");
    const Value cs = valueOf(group.BL, "CS");
    row.IKN = fitted(p.IKN, "Object", "IKN", S("Кадастровый номер"),
                     sc.Line > 0 ? sc : valueOf(group.BL, "DS"), "SC", findings);
    if (p.CoordParam)
        row.CoordParam = fitted(*p.CoordParam, "Object", "Coord_Param", S("Параметры системы координат"), cs,
                                "CS", findings);
    const AddressParts a = DecomposeAddress(p.AD);
    if (a.Address.isEmpty()) {
        const int line = ad.Line > 0 ? ad.Line : group.FirstLine;
        throw VlmError(
            S("Файл \"%1\", строка %2, код AD: Поле 'Адрес земельного участка' должно иметь значение")
                .arg(path)
                .arg(line));
    }
    row.Address = fitted(a.Address, "Object", "Address", S("Адрес земельного участка"), ad, "AD", findings);
    row.House = fitted(a.House, "Object", "Num_House", S("Номер дома"), ad, "AD", findings);
    row.GrpHouse = fitted(a.GrpHouse, "Object", "Num_Grphouse", S("Корпус"), ad, "AD", findings);
    row.Flat = fitted(a.Flat, "Object", "Num_Flat", S("Квартира"), ad, "AD", findings);
    row.Street = a.Street;
    return row;
}

StrippedStreet StreetOfRow(const PointGroup& group, const QString& street, const QList<StreetType>& types,
                           QList<Finding>& findings) {
    StrippedStreet s = StripStreetType(street, types);
    if (s.TypeId != 0)
        s.Name = fitted(s.Name, "Street", "NameStreet", S("Улица"), valueOf(group.SR, "AD"), "AD", findings);
    return s;
}

} // namespace In4
