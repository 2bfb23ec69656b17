/*
 * Turns a text into the module pattern of a barcode, a row of values where 0 is a space and other
 * values are bars. encode() refuses an empty text and picks the encoder for the type, which checks
 * the characters, looks them up in the tables and appends them module by module. Text that a type
 * cannot hold throws ReportExprError. The returned text can differ from the input: upper-cased for
 * Code 39, trimmed and completed by the check digit for EAN-13.
 */
#include "platform/report/ReportBarcode.h"

#include "platform/report/ReportExpression.h"

#include <cstring>

namespace {

// Bar, space, bar, ... widths of the Code 128 values 0..105 and the stop (106).
const char* const kCode128[] = {
    "212222", "222122", "222221", "121223", "121322", "131222", "122213", "122312", "132212", "221213",
    "221312", "231212", "112232", "122132", "122231", "113222", "123122", "123221", "223211", "221132",
    "221231", "213212", "223112", "312131", "311222", "321122", "321221", "312212", "322112", "322211",
    "212123", "212321", "232121", "111323", "131123", "131321", "112313", "132113", "132311", "211313",
    "231113", "231311", "112133", "112331", "132131", "113123", "113321", "133121", "313121", "211331",
    "231131", "213113", "213311", "213131", "311123", "311321", "331121", "312113", "312311", "332111",
    "314111", "221411", "431111", "111224", "111422", "121124", "121421", "141122", "141221", "112214",
    "112412", "122114", "122411", "142112", "142211", "241211", "221114", "413111", "241112", "134111",
    "111242", "121142", "121241", "114212", "124112", "124211", "411212", "421112", "421211", "212141",
    "214121", "412121", "111143", "111341", "131141", "114113", "114311", "411113", "411311", "113141",
    "114131", "311141", "411131", "211412", "211214", "211232", "2331112"};
// These are indexes into kCode128. 99 and 100 switch the set in the middle of a code, and the stop
// is the one entry with seven widths, so the code ends with a bar.
constexpr int kCodeB = 100, kCodeC = 99, kStartB = 104, kStartC = 105, kStop = 106;

// Narrow (n) and wide (w) elements, bar first, of the Code 39 characters.
const char kCode39Chars[] = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ-. $/+%*";
// Runs parallel to kCode39Chars: the position of a character there is the index here.
const char* const kCode39[] = {
    "nnnwwnwnn", "wnnwnnnnw", "nnwwnnnnw", "wnwwnnnnn", "nnnwwnnnw", "wnnwwnnnn", "nnwwwnnnn", "nnnwnnwnw",
    "wnnwnnwnn", "nnwwnnwnn", "wnnnnwnnw", "nnwnnwnnw", "wnwnnwnnn", "nnnnwwnnw", "wnnnwwnnn", "nnwnwwnnn",
    "nnnnnwwnw", "wnnnnwwnn", "nnwnnwwnn", "nnnnwwwnn", "wnnnnnnww", "nnwnnnnww", "wnwnnnnwn", "nnnnwnnww",
    "wnnnwnnwn", "nnwnwnnwn", "nnnnnnwww", "wnnnnnwwn", "nnwnnnwwn", "nnnnwnwwn", "wwnnnnnnw", "nwwnnnnnw",
    "wwwnnnnnn", "nwnnwnnnw", "wwnnwnnnn", "nwwnwnnnn", "nwnnnnwnw", "wwnnnnwnn", "nwwnnnwnn", "nwnwnwnnn",
    "nwnwnnnwn", "nwnnnwnwn", "nnnwnwnwn", "nwnnwnwnn"};

const char* const kEanL[] = {"0001101", "0011001", "0010011", "0111101", "0100011",
                             "0110001", "0101111", "0111011", "0110111", "0001011"};
const char* const kEanG[] = {"0100111", "0110011", "0011011", "0100001", "0011101",
                             "0111001", "0000101", "0010001", "0001001", "0010111"};
const char* const kEanR[] = {"1110010", "1100110", "1101100", "1000010", "1011100",
                             "1001110", "1010000", "1000100", "1001000", "1110100"};
// Chosen by the first digit, which has no bars of its own: the mix of L and G patterns in the next
// six digits carries it.
const char* const kEanParity[] = {"LLLLLL", "LLGLGG", "LLGGLG", "LLGGGL", "LGLLGG",
                                  "LGGLLG", "LGGGLL", "LGLGLG", "LGLGGL", "LGGLGL"};

// The widths "212" become 1 1 0 1 1. Starting with a bar suits consecutive symbols because those
// of six widths end with a space.
void appendWidths(std::vector<std::uint8_t>& m, const char* widths) {
    bool bar = true;
    for (const char* p = widths; *p; ++p, bar = !bar)
        m.insert(m.end(), static_cast<size_t>(*p - '0'), bar ? 1 : 0);
}

// Guard bars pass 2 for one, which keeps them apart from the digit bars in the finished pattern.
void appendBits(std::vector<std::uint8_t>& m, const char* bits, std::uint8_t one = 1) {
    for (const char* p = bits; *p; ++p)
        m.push_back(*p == '1' ? one : 0);
}

// Counts ASCII digits only, as callers subtract '0' from them.
int digitRun(const QString& s, int from) {
    int k = from;
    while (k < s.size() && s[k] >= QLatin1Char('0') && s[k] <= QLatin1Char('9'))
        ++k;
    return k - from;
}

ReportBarcodePattern code128(const QString& text) {
    for (QChar c : text)
        if (c.unicode() < 32 || c.unicode() > 126)
            throw ReportExprError(QStringLiteral("Недопустимый символ штрихкода Code 128: \"%1\"").arg(c));
    // Set B for text, set C for runs of four digits or more (two per symbol).
    std::vector<int> values;
    int i = 0;
    // Set C also serves a short text made wholly of an even number of digits: "12" starts in C,
    // "123" in B.
    bool setC = digitRun(text, 0) >= 4 || (digitRun(text, 0) == text.size() && text.size() % 2 == 0);
    values.push_back(setC ? kStartC : kStartB);
    while (i < text.size()) {
        // With fewer than two digits next, the set changes without consuming a character, and the
        // next pass encodes it in set B.
        if (setC) {
            if (digitRun(text, i) >= 2) {
                values.push_back(text.mid(i, 2).toInt());
                i += 2;
                continue;
            }
            values.push_back(kCodeB);
            setC = false;
            continue;
        }
        const int run = digitRun(text, i);
        if (run >= 4 && (run % 2 == 0 || run >= 5)) {
            // An odd run gives its first digit to set B so that the rest pairs up: "A12345" is A
            // and 1 in B, then 23 and 45 in C.
            if (run % 2 == 1) {
                values.push_back(text[i].unicode() - 32);
                ++i;
            }
            values.push_back(kCodeC);
            setC = true;
            continue;
        }
        values.push_back(text[i].unicode() - 32);
        ++i;
    }
    // The check value is the start plus each later value times its position, modulo 103. "AB1234"
    // gives 104 + 33*1 + 34*2 + 99*3 + 12*4 + 34*5 = 720, and 720 % 103 = 102.
    int sum = values[0];
    for (size_t k = 1; k < values.size(); ++k)
        sum += values[k] * static_cast<int>(k);
    values.push_back(sum % 103);
    values.push_back(kStop);
    ReportBarcodePattern p;
    for (int v : values)
        appendWidths(p.modules, kCode128[v]);
    p.text = text;
    return p;
}

ReportBarcodePattern code39(const QString& input) {
    const QString text = input.toUpper();
    ReportBarcodePattern p;
    auto put = [&](QChar c) {
        // Code 0 is kept out because strchr() would find the table's terminating zero and the
        // index would run past kCode39.
        const char* pos = c.unicode() > 0 && c.unicode() < 128
                              ? std::strchr(kCode39Chars, static_cast<char>(c.unicode()))
                              : nullptr;
        if (!pos)
            throw ReportExprError(QStringLiteral("Недопустимый символ штрихкода Code 39: \"%1\"").arg(c));
        // A character begins and ends with a bar, so without this space two would run together.
        if (!p.modules.empty())
            p.modules.push_back(0); // gap between characters
        bool bar = true;
        for (const char* e = kCode39[pos - kCode39Chars]; *e; ++e, bar = !bar)
            p.modules.insert(p.modules.end(), *e == 'w' ? 3 : 1, bar ? 1 : 0);
    };
    // put() accepts the asterisk as the start and stop sign, so it has to be refused in the text
    // beforehand.
    if (text.contains(QLatin1Char('*')))
        throw ReportExprError(QStringLiteral("Недопустимый символ штрихкода Code 39: \"*\""));
    put(QLatin1Char('*'));
    for (QChar c : text)
        put(c);
    put(QLatin1Char('*'));
    p.text = text;
    return p;
}

ReportBarcodePattern ean13(const QString& text) {
    const QString t = text.trimmed();
    if ((t.size() != 12 && t.size() != 13) || digitRun(t, 0) != t.size())
        throw ReportExprError(
            QStringLiteral("Штрихкод EAN-13 должен состоять из 12 или 13 цифр: \"%1\"").arg(text));
    int sum = 0;
    for (int i = 0; i < 12; ++i)
        sum += (t[i].unicode() - '0') * (i % 2 == 0 ? 1 : 3);
    // The digits 123456789012 sum to 92 with weights 1 and 3, so the check digit is 8. The outer %
    // 10 turns 10 into 0 when the sum is a multiple of ten.
    const int check = (10 - sum % 10) % 10;
    if (t.size() == 13 && t[12].unicode() - '0' != check)
        throw ReportExprError(
            QStringLiteral("Неверная контрольная цифра штрихкода EAN-13: \"%1\"").arg(text));
    const QString full = t.left(12) + QString::number(check);
    ReportBarcodePattern p;
    const char* parity = kEanParity[full[0].unicode() - '0'];
    // The whole pattern is 3 + 42 + 5 + 42 + 3 = 95 modules, seven to a digit.
    appendBits(p.modules, "101", 2);
    for (int i = 1; i <= 6; ++i) {
        const int d = full[i].unicode() - '0';
        appendBits(p.modules, parity[i - 1] == 'L' ? kEanL[d] : kEanG[d]);
    }
    appendBits(p.modules, "01010", 2);
    for (int i = 7; i <= 12; ++i)
        appendBits(p.modules, kEanR[full[i].unicode() - '0']);
    appendBits(p.modules, "101", 2);
    p.text = full;
    return p;
}

} // namespace

namespace ReportBarcode {

// Both "EAN-13" and "ean 13" become "ean13". On an unknown name type is left as it was.
bool typeFromName(const QString& name, ReportBarcodeType& type) {
    const QString n = name.trimmed().toLower().remove(QLatin1Char(' ')).remove(QLatin1Char('-'));
    if (n == QLatin1String("code128"))
        type = ReportBarcodeType::Code128;
    else if (n == QLatin1String("ean13"))
        type = ReportBarcodeType::Ean13;
    else if (n == QLatin1String("code39"))
        type = ReportBarcodeType::Code39;
    else
        return false;
    return true;
}

QString typeName(ReportBarcodeType type) {
    switch (type) {
    case ReportBarcodeType::Code128:
        return QStringLiteral("code128");
    case ReportBarcodeType::Ean13:
        return QStringLiteral("ean13");
    case ReportBarcodeType::Code39:
        return QStringLiteral("code39");
    }
    return QString();
}

ReportBarcodePattern encode(ReportBarcodeType type, const QString& text) {
    if (text.isEmpty())
        throw ReportExprError(QStringLiteral("Пустой текст штрихкода"));
    switch (type) {
    case ReportBarcodeType::Code128:
        return code128(text);
    case ReportBarcodeType::Ean13:
        return ean13(text);
    case ReportBarcodeType::Code39:
        return code39(text);
    }
    return {};
}

// A value out of range gives an empty string, not null, so a caller can walk it like the others.
const char* code128Widths(int value) {
    return value >= 0 && value <= 106 ? kCode128[value] : "";
}

} // namespace ReportBarcode
