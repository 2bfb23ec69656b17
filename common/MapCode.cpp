/*
 * Scrambles the mantissa of a double with invertible steps, then shifts the exponent and flips the
 * sign by amounts taken from the scrambled mantissa. Decoding can read those amounts straight from
 * the coded value, so it restores exponent and sign first and then undoes the mantissa steps in
 * reverse order.
 */
#include "common/MapCode.h"

#include <bit>
#include <cstdint>

namespace {
constexpr uint64_t Mask52 = (uint64_t(1) << 52) - 1;
constexpr uint64_t ExpFinite = 2047; // exponents 0 .. 2046 are finite values

// The inverse of an odd number modulo 2^64 (Newton's iteration).
constexpr uint64_t inverseOdd(uint64_t a) {
    uint64_t x = a;
    for (int i = 0; i < 6; ++i)
        x *= 2 - a * x;
    return x;
}

struct AxisKey {
    uint64_t Xor1;
    uint64_t Mul1;
    uint64_t Xor2;
    uint64_t Mul2;
    uint64_t ExpShift; // below ExpFinite
    uint64_t Sign;     // 0 or 1
};

constexpr AxisKey Keys[2] = {
    {0x9E3779B97F4A7ull, 0xB5297A4D3F84Dull, 0x3C6EF372FE94Full, 0x1B873593CC9E5ull, 1187, 1},
    {0x6A09E667F3BCDull, 0xC2B2AE3D27D4Bull, 0x510E527FADE68ull, 0x85EBCA77C2B2Full, 613, 0},
};

// An even multiplier has no inverse modulo a power of two, and decoding would be impossible.
static_assert((Keys[0].Mul1 & 1) != 0 && (Keys[0].Mul2 & 1) != 0 && (Keys[1].Mul1 & 1) != 0 &&
              (Keys[1].Mul2 & 1) != 0);
static_assert(Keys[0].ExpShift < ExpFinite && Keys[1].ExpShift < ExpFinite);

// Shifting twice moves by 58 bits, past the 52, so repeating the step cancels it.
constexpr int XorShift = 29; // above half of 52 bits: one step undoes it

const AxisKey& key(int axis) {
    return Keys[axis == 0 ? 0 : 1];
}
} // namespace

namespace MapCode {

double EncodeCoordinate(int Axis, double Value) {
    const uint64_t bits = std::bit_cast<uint64_t>(Value);
    uint64_t exp = (bits >> 52) & 0x7FF;
    if (exp == ExpFinite)
        return Value;
    const AxisKey& k = key(Axis);
    uint64_t m = bits & Mask52;
    m = ((m ^ k.Xor1) * k.Mul1) & Mask52;
    m ^= m >> XorShift;
    m = ((m ^ k.Xor2) * k.Mul2) & Mask52;
    // The exponent turns by an amount the coded mantissa carries.
    exp = (exp + k.ExpShift + (m & 0x3FF)) % ExpFinite;
    const uint64_t sign = (bits >> 63) ^ k.Sign ^ (m & 1);
    return std::bit_cast<double>((sign << 63) | (exp << 52) | m);
}

double DecodeCoordinate(int Axis, double Value) {
    const uint64_t bits = std::bit_cast<uint64_t>(Value);
    uint64_t exp = (bits >> 52) & 0x7FF;
    if (exp == ExpFinite)
        return Value;
    const AxisKey& k = key(Axis);
    const uint64_t coded = bits & Mask52;
    const uint64_t sign = (bits >> 63) ^ k.Sign ^ (coded & 1);
    // Adding 2047 twice keeps the unsigned difference from going below zero. For axis 1, exponent
    // 1023 and low bits 500 are coded as 2136 % 2047 = 89, and 89 + 4094 - 613 - 500 = 3070 gives
    // 1023 again.
    exp = (exp + 2 * ExpFinite - k.ExpShift - (coded & 0x3FF)) % ExpFinite;
    uint64_t m = ((coded * inverseOdd(k.Mul2)) & Mask52) ^ k.Xor2;
    m ^= m >> XorShift;
    m = ((m * inverseOdd(k.Mul1)) & Mask52) ^ k.Xor1;
    return std::bit_cast<double>((sign << 63) | (exp << 52) | m);
}
} // namespace MapCode
