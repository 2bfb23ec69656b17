// Calibration of the picture scale coefficients: test pictures, the scan of
// the photograph and the settings.
#include "drawing/PictureCalibration.h"

#include "common/VlmFunctionsText.h"
#include "platform/picture/Canvas.h"
#include "platform/system/IniFile.h"
#include "shell/Settings.h"

namespace PictureCalibration {
namespace {
// Ties go to the even neighbour, so 2.5 gives 2 and 3.5 gives 4.
int roundInt(long double v) {
    return int(VlmFunctions::RoundHalfEven(v));
}

// The default 1 goes to both the clean-up and the parse, so unusable text leaves the picture
// unscaled.
double coefficient(Setting id) {
    const QString text = VlmFunctions::NormalizeNumberText(Settings::Text(id), 1);
    return double(VlmFunctions::StrToFloatLenient(text, 1));
}
} // namespace

std::shared_ptr<VectorPicture> TestPage(double dpi, double side, double ky, double kx) {
    // An inch has 2540 hundredths of a millimetre: a side of 500 at 96 dpi gives about 13229.17.
    const long double e = (long double)side * 2540 / dpi;
    auto page = std::make_shared<VectorPicture>(dpi);
    // The test for 0 prevents a division by zero. With kx = 1.25 the width above shrinks from
    // 13229 to 10583. Mind the parameter order, in which ky precedes kx.
    page->setSize(roundInt(kx != 0 && kx != 1 ? e / kx : e), roundInt(ky != 0 && ky != 1 ? e / ky : e));
    Canvas c(*page);
    // The default mapping mode: pixels of the reference.
    c.pen.color = Qt::yellow;
    c.setGraphicsMode(Gdi::GM_ADVANCED);
    c.setBkMode(Gdi::TRANSPARENT);
    const int v = roundInt(side);
    const int half = roundInt(side / 2);
    c.moveTo(0, half);
    c.lineTo(v, half);
    c.moveTo(half, 0);
    c.lineTo(half, v);
    return page;
}

std::shared_ptr<VectorPicture> CentreCross(int w, int h, double dpi) {
    auto overlay = std::make_shared<VectorPicture>(dpi);
    overlay->setSize(roundInt((long double)w * 2540 / dpi), roundInt((long double)h * 2540 / dpi));
    Canvas c(*overlay);
    c.pen.color = Qt::red;
    // Dividing by 2.0L keeps the half of an odd size for roundInt: a height of 301 gives 150, 303
    // gives 152.
    c.moveTo(0, roundInt(h / 2.0L));
    c.lineTo(w, roundInt(h / 2.0L));
    c.moveTo(roundInt(w / 2.0L), 0);
    c.lineTo(roundInt(w / 2.0L), h);
    return overlay;
}

Scan ScanPhotograph(const QImage& photograph, int width, int height) {
    const QImage img = photograph.convertToFormat(QImage::Format_RGB32);
    Scan s;
    // Forcing the alpha byte to FF makes the comparison with Yellow and Red depend on the colour
    // alone.
    const auto colour = [&img](int x, int y) { return img.pixel(x, y) | 0xFF000000u; };
    // Column 100 exists only in an image at least 101 pixels wide. Counting starts at 1 because 0
    // means not found, which is also how the tests below keep the first hit.
    if (100 < img.width())
        for (int y = 1; y <= std::min(height, img.height() - 1); ++y) {
            const QRgb c = colour(100, y);
            if (!s.Yy && c == Yellow)
                s.Yy = y;
            if (!s.Yr && c == Red)
                s.Yr = y;
        }
    if (100 < img.height())
        for (int x = 1; x <= std::min(width, img.width() - 1); ++x) {
            const QRgb c = colour(x, 100);
            if (!s.Xy && c == Yellow)
                s.Xy = x;
            if (!s.Xr && c == Red)
                s.Xr = x;
        }
    return s;
}

// Red at 250 and yellow at 240 give 1.041666...; the cast avoids an integer division, which would
// give 1.
double Coefficient(int red, int yellow) {
    return red != 0 && yellow != 0 ? double(red) / yellow : 1.0;
}

QString CoefficientText(double k) {
    return VlmFunctions::FloatToStrLocale(k);
}

double Horizontal() {
    return coefficient(Setting::Edit89);
}

double Vertical() {
    return coefficient(Setting::Edit90);
}

void SetCoefficients(const QString& kx, const QString& ky) {
    Settings::SetText(Setting::Edit89, kx);
    Settings::SetText(Setting::Edit90, ky);
}

void SaveCoefficients() {
    Settings::LoadOrSaveSettings(1);
    // The registry holds them first; the file keeps them too.
    IniFile& ini = Settings::File();
    // The file receives the normalised text, while the text held in the settings stays as it was
    // entered.
    for (Setting id : {Setting::Edit89, Setting::Edit90}) {
        const SettingDef& d = Settings::Definition(id);
        ini.WriteString(d.Section(), d.Key(), VlmFunctions::NormalizeNumberText(Settings::Text(id), 1));
    }
}

} // namespace PictureCalibration
