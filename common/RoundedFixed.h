#pragma once
// The fixed form of a rounded number written straight into a caller's
// buffer: the text VlmFunctions::AppendRoundedFixed appends, for the values
// short enough (defined with it in VlmFunctionsText.cpp).
namespace VlmFunctions {

// Room for the text of a value that fits.
inline constexpr int kRoundedFixedRoom = 24;
// Whether the text of x fits: digits 0 to 3 and |x| below 10^(15 - digits).
bool RoundedFixedFits(int digits, double x);
// AppendRoundedFixed's text of a value that fits, written at to (at most
// kRoundedFixedRoom bytes); returns its end.
char* WriteRoundedFixed(char* to, int digits, double x);

} // namespace VlmFunctions
