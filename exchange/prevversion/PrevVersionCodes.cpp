/*
 * Translates old codes and texts by small fixed tables searched from the top, where an unlisted
 * value gives no result instead of a guess.
 */
#include "exchange/prevversion/PrevVersionCodes.h"

#include <utility>

namespace PrevVersionCodes {
namespace {

// A linear search that returns the first match, so a key entered twice would use its upper row.
template <typename Key, std::size_t N>
std::optional<int> lookup(const std::pair<Key, int> (&table)[N], const Key& key) {
    for (const auto& [k, v] : table)
        if (k == key)
            return v;
    return std::nullopt;
}

} // namespace

std::optional<int> TypeLegalOfActRight(const QString& actPravo) {
    static const std::pair<const char*, int> rights[] = {
        {"приватної власності на землю", 11},
        {"власності на землю", 12},
        {"власності на земельну ділянку", 12},
        {"постійного користування землею", 13},
        {"колективної власності на землю", 14},
        {"тимчасового користування", 21},
        {"оренди землі", 22},
    };
    // No trimming or case folding: a text with one extra blank finds no code.
    for (const auto& [text, code] : rights)
        if (actPravo == QString::fromUtf8(text))
            return code;
    return std::nullopt;
}

std::optional<int> TypeLegalOfTypeRight(int typeRight) {
    // Several old codes may share a new one: 202 and 206 both give 13.
    static const std::pair<int, int> codes[] = {{205, 11}, {200, 12}, {202, 13}, {206, 13},
                                                {201, 14}, {204, 22}, {208, 22}};
    return lookup(codes, typeRight);
}

std::optional<int> TypeRightOfPersonal(int personal) {
    static const std::pair<int, int> codes[] = {{0, 1}, {1, 3}, {2, 2}, {3, 4}, {4, 5}, {5, 6}};
    return lookup(codes, personal);
}

int TypeUserOf(bool entity, int citizenship) {
    // Persons give 1 or 2 and entities 3 or 4: an entity with citizenship 804 is 3, with another
    // code 4.
    return (entity ? 3 : 1) + (citizenship == 804 ? 0 : 1);
}

} // namespace PrevVersionCodes
