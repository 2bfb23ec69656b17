#include "platform/report/ReportBarcode.h"
#include "platform/report/ReportEngine.h"

#include <QImage>
#include <QPainter>
#include <cstring>
#include <gtest/gtest.h>

namespace {

// Bar and space widths of a module row, bar first.
std::vector<int> widths(const std::vector<std::uint8_t>& modules) {
    std::vector<int> w;
    size_t i = 0;
    while (i < modules.size()) {
        size_t k = i;
        while (k < modules.size() && (modules[k] != 0) == (modules[i] != 0))
            ++k;
        w.push_back(static_cast<int>(k - i));
        i = k;
    }
    return w;
}

// Reads a Code 128 symbol back into its values, checking the checksum.
std::vector<int> decode128(const std::vector<std::uint8_t>& modules) {
    const std::vector<int> w = widths(modules);
    std::vector<int> values;
    EXPECT_EQ((w.size() - 7) % 6, 0u);
    for (size_t i = 0; i + 7 < w.size(); i += 6) {
        std::string s;
        for (size_t k = 0; k < 6; ++k)
            s += static_cast<char>('0' + w[i + k]);
        int v = -1;
        for (int c = 0; c < 106; ++c)
            if (s == ReportBarcode::code128Widths(c))
                v = c;
        EXPECT_GE(v, 0) << s;
        values.push_back(v);
    }
    std::string stop;
    for (size_t k = w.size() - 7; k < w.size(); ++k)
        stop += static_cast<char>('0' + w[k]);
    EXPECT_EQ(stop, "2331112");
    int sum = values[0];
    for (size_t i = 1; i + 1 < values.size(); ++i)
        sum += values[i] * static_cast<int>(i);
    EXPECT_EQ(sum % 103, values.back()) << "checksum";
    values.pop_back();
    return values;
}

TEST(ReportBarcode, Code128TableIsWellFormed) {
    for (int v = 0; v <= 105; ++v) {
        const char* w = ReportBarcode::code128Widths(v);
        ASSERT_EQ(std::strlen(w), 6u) << v;
        int sum = 0, bars = 0;
        for (int k = 0; k < 6; ++k) {
            sum += w[k] - '0';
            if (k % 2 == 0)
                bars += w[k] - '0';
        }
        EXPECT_EQ(sum, 11) << v;
        EXPECT_EQ(bars % 2, 0) << v; // even parity of the bars
        for (int u = 0; u < v; ++u)
            EXPECT_STRNE(w, ReportBarcode::code128Widths(u));
    }
}

TEST(ReportBarcode, Code128UsesDigitPairsForNumbersAndTextOtherwise) {
    // A document barcode: sixteen digits, eight pairs in set C.
    ReportBarcodePattern p = ReportBarcode::encode(ReportBarcodeType::Code128, "1234567890123456");
    EXPECT_EQ(p.modules.size(), 11u * 10 + 13);
    EXPECT_EQ(decode128(p.modules), (std::vector<int>{105, 12, 34, 56, 78, 90, 12, 34, 56}));
    EXPECT_EQ(p.text, "1234567890123456");

    // Text in set B, switching to C for a long run of digits and back.
    p = ReportBarcode::encode(ReportBarcodeType::Code128, "AB12345678x");
    EXPECT_EQ(decode128(p.modules),
              (std::vector<int>{104, 'A' - 32, 'B' - 32, 99, 12, 34, 56, 78, 100, 'x' - 32}));
    // An odd run: the first digit in B, the rest in pairs.
    p = ReportBarcode::encode(ReportBarcodeType::Code128, "12345");
    EXPECT_EQ(decode128(p.modules), (std::vector<int>{105, 12, 34, 100, '5' - 32}));
}

TEST(ReportBarcode, Ean13AddsOrChecksTheCheckDigit) {
    const ReportBarcodePattern p = ReportBarcode::encode(ReportBarcodeType::Ean13, "400638133393");
    EXPECT_EQ(p.text, "4006381333931");
    ASSERT_EQ(p.modules.size(), 95u);
    // Guard bars at both ends and in the middle run down into the text.
    const std::vector<std::uint8_t> guard = {2, 0, 2};
    EXPECT_EQ(std::vector<std::uint8_t>(p.modules.begin(), p.modules.begin() + 3), guard);
    EXPECT_EQ(std::vector<std::uint8_t>(p.modules.end() - 3, p.modules.end()), guard);
    EXPECT_EQ(std::vector<std::uint8_t>(p.modules.begin() + 45, p.modules.begin() + 50),
              (std::vector<std::uint8_t>{0, 2, 0, 2, 0}));
    // First digit 4 sets the parities L G L L G G; digit 0 in L is 0001101.
    EXPECT_EQ(std::vector<std::uint8_t>(p.modules.begin() + 3, p.modules.begin() + 10),
              (std::vector<std::uint8_t>{0, 0, 0, 1, 1, 0, 1}));
    EXPECT_NO_THROW(ReportBarcode::encode(ReportBarcodeType::Ean13, "4006381333931"));
    EXPECT_THROW(ReportBarcode::encode(ReportBarcodeType::Ean13, "4006381333932"), ReportExprError);
    EXPECT_THROW(ReportBarcode::encode(ReportBarcodeType::Ean13, "40063813339"), ReportExprError);
}

TEST(ReportBarcode, Code39FramesTheTextWithStars) {
    const ReportBarcodePattern p = ReportBarcode::encode(ReportBarcodeType::Code39, "ab-1");
    EXPECT_EQ(p.text, "AB-1");
    // Six characters of fifteen modules (three wide elements of three) and five gaps.
    EXPECT_EQ(p.modules.size(), 6u * 15 + 5);
    const std::vector<int> w = widths(p.modules);
    // "*" is n w n n w n w n n.
    EXPECT_EQ(std::vector<int>(w.begin(), w.begin() + 9), (std::vector<int>{1, 3, 1, 1, 3, 1, 3, 1, 1}));
    EXPECT_THROW(ReportBarcode::encode(ReportBarcodeType::Code39, "a@b"), ReportExprError);
    EXPECT_THROW(ReportBarcode::encode(ReportBarcodeType::Code39, "a*b"), ReportExprError);
    EXPECT_THROW(ReportBarcode::encode(ReportBarcodeType::Code128, "кирилиця"), ReportExprError);
}

TEST(ReportBarcode, BadBarcodeTextNamesTheObject) {
    ReportEngine engine;
    engine.loadFromXml(R"(<report><page><band type="reportTitle" name="Title" height="20">
        <barcode name="Code" type="ean13" x="0" y="0" width="40" height="15">[Number]</barcode>
        </band></page></report>)",
                       "bar.frf");
    engine.setVariable("Number", "12");
    try {
        engine.prepare();
        ADD_FAILURE();
    } catch (const VlmError& e) {
        EXPECT_TRUE(e.message().startsWith("Ошибка в шаблоне \"bar.frf\", полоса \"Title\", объект \"Code\": "
                                           "Штрихкод EAN-13"))
            << e.message().toStdString();
    }
}

TEST(RenderReportBarcode, BarsFillTheObjectWidthModuleByModule) {
    ReportEngine engine;
    engine.loadFromXml(R"(<report><page size="A4" marginLeft="0" marginTop="0">
        <band type="reportTitle" name="Title" height="20">
          <barcode name="Code" type="code39" x="10" y="0" width="47" height="10" showText="false">A</barcode>
        </band></page></report>)",
                       "bar.frf");
    engine.prepare();
    const PreparedItem& item = engine.prepared()->pages[0].items[0];
    ASSERT_EQ(item.modules.size(), 3u * 15 + 2); // *A*: one module per millimetre here
    QImage img(800, 200, QImage::Format_RGB32);
    img.fill(Qt::white);
    {
        QPainter p(&img);
        ReportRender::paintPage(p, engine.prepared()->pages[0], 10); // 10 dots per mm
    }
    // Along a row through the bars: the dark runs are the bars, each a whole
    // number of modules (10 dots) wide, starting at x = 10 mm.
    std::vector<std::pair<int, int>> runs;
    for (int x = 0; x < img.width(); ++x) {
        const bool dark = qGray(img.pixel(x, 50)) < 128;
        if (dark && (runs.empty() || runs.back().second != x))
            runs.push_back({x, x + 1});
        else if (dark)
            runs.back().second = x + 1;
    }
    ASSERT_EQ(runs.size(), 15u); // five bars in each of three characters
    EXPECT_NEAR(runs.front().first, 100, 1);
    EXPECT_NEAR(runs.back().second, 570, 1);
    size_t module = 0;
    for (size_t i = 0; i < item.modules.size(); ++i)
        module += item.modules[i] && (i == 0 || !item.modules[i - 1]) ? 1 : 0;
    EXPECT_EQ(module, runs.size());
    for (const auto& [from, to] : runs) {
        const int w = to - from;
        EXPECT_TRUE(std::abs(w - 10) <= 1 || std::abs(w - 30) <= 1) << w;
    }
    // Nothing above or below the object.
    EXPECT_EQ(qGray(img.pixel(105, 105)), 255);
}

} // namespace
