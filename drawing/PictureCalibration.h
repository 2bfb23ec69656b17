#pragma once
#include "platform/picture/VectorPicture.h"

#include <QImage>
#include <QString>

#include <memory>

// The calibration of the picture scale coefficients: a test page with a
// yellow cross at its centre is shown the way a composed picture is, a red
// cross marks the centre of the picture control in the overlay above it, and
// a photograph of the view tells where the two crosses fell. The window takes
// the photograph; these are the pictures, the scan and the settings.
namespace PictureCalibration {

// Yellow and red as the photograph holds them.
constexpr QRgb Yellow = 0xFFFFFF00;
constexpr QRgb Red = 0xFFFF0000;

// The test page: the view size V (pixels of the reference resolution `dpi`:
// 500 times the line factor) as hundredths of a millimetre, the width
// divided by kx and the height by ky unless that coefficient is 0 or 1, with
// a yellow cross through (V / 2, V / 2) in pixels of the reference.
std::shared_ptr<VectorPicture> TestPage(double dpi, double side, double ky, double kx);
// The overlay: a red cross through the centre of a control of w x h pixels,
// in window pixels, on a page of the control's size at `dpi`.
std::shared_ptr<VectorPicture> CentreCross(int w, int h, double dpi);

// Where the crosses fell: down the column x = 100 and along the row y = 100
// from 1 to the control's height and width, the first yellow and the first
// red pixel; 0 when none.
struct Scan {
    int Xy = 0, Xr = 0, Yy = 0, Yr = 0;
};
Scan ScanPhotograph(const QImage& photograph, int width, int height);

// Red over yellow when both were found, else 1.
double Coefficient(int red, int yellow);
// The coefficients of a scan as the settings keep them ("1,04166666666667").
QString CoefficientText(double k);

// The coefficients of the settings: the horizontal one in Edit89, the
// vertical one in Edit90, each read leniently with the default 1.
double Horizontal();
double Vertical();
// Sets both texts, in memory only.
void SetCoefficients(const QString& kx, const QString& ky);
// Saves every setting ("VLM.INI" and the registry) and the two coefficients
// under their keys of "VLM.INI" as well.
void SaveCoefficients();

} // namespace PictureCalibration
