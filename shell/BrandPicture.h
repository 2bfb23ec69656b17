#pragma once
#include <QPixmap>
#include <QString>

// The program's picture for the splash and the information window: `file`
// from the working folder or the shipped resources when there is one, else
// the name over a field of parcels, drawn at the given size.
QPixmap BrandPicture(const QString& file, const QSize& size, const QString& versionLine);
