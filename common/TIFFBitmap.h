#pragma once
#include "common/TIFFIFD.h"

#include <QImage>
#include <QRect>
#include <QString>
#include <memory>
#include <vector>

class QIODevice;

// One open TIFF file (little-endian, strips, no compression or LZW) and its
// image file directories in file order. Failures throw VlmError with the
// reader's messages.
class TTIFFBitmap {
public:
    TTIFFBitmap() = default;
    ~TTIFFBitmap();
    TTIFFBitmap(const TTIFFBitmap&) = delete;
    TTIFFBitmap& operator=(const TTIFFBitmap&) = delete;

    bool LoadFromFile(const QString& fileName);
    // The stream stays the caller's.
    bool LoadFromStream(QIODevice* stream);
    // Frees an owned stream, forgets the name and the directories.
    void Clear();

    int ImageCount() const { return int(m_ifds.size()); }
    // Index from 1; false for an index outside the list.
    bool GetImageSize(int index, int& Width, int& Height) const;
    // The pixels of the source rectangle of image `index` (from 1), at most
    // `rows` rows; a null image for an index outside the list.
    QImage GetBitmap(int index, const QRect& source, int rows) const;

    const TTIFFIFD* directory(int index) const;

private:
    QIODevice* m_stream = nullptr;
    bool m_ownsStream = false;
    QString m_fileName;
    std::vector<std::unique_ptr<TTIFFIFD>> m_ifds;
};
