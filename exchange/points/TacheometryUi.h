#pragma once

// The register's "Результатов тахеометрической съёмки ( Ics, Dat, Txt )":
// the file chosen and read whole, the target parcel chosen (a new one on
// its card, or the current one), then the points stored in its contour.
namespace TacheometryUi {
void IcsDatTxt1Click();
}
