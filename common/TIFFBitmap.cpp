/*
 * Walks the directory chain of a little-endian TIFF into a list, then answers size and picture
 * requests by directory number, counted from 1. The directories are built over the stream, so they
 * are dropped before an owned stream is deleted. A stream handed in by the caller is never deleted
 * here.
 */
#include "common/TIFFBitmap.h"
#include "common/TIFFConst.h"
#include "platform/VlmError.h"

#include <QFile>
#include <QtEndian>
#include <set>

TTIFFBitmap::~TTIFFBitmap() {
    Clear();
}

void TTIFFBitmap::Clear() {
    m_ifds.clear();
    if (m_ownsStream)
        delete m_stream;
    m_stream = nullptr;
    m_ownsStream = false;
    m_fileName.clear();
}

bool TTIFFBitmap::LoadFromFile(const QString& fileName) {
    Clear();
    auto* file = new QFile(fileName);
    if (!file->open(QIODevice::ReadOnly)) {
        delete file;
        throw VlmError(QStringLiteral("Не удалось открыть файл %1").arg(fileName));
    }
    // Set before parsing: LoadFromStream then sees its own stream and skips Clear, which would
    // delete the file just opened.
    m_stream = file;
    m_ownsStream = true;
    m_fileName = fileName;
    try {
        return LoadFromStream(file);
    } catch (...) {
        Clear();
        throw;
    }
}

bool TTIFFBitmap::LoadFromStream(QIODevice* stream) {
    if (stream != m_stream) {
        Clear();
        m_stream = stream;
    }
    m_ifds.clear();
    try {
        uchar header[8];
        if (!m_stream->seek(0) || m_stream->read(reinterpret_cast<char*>(header), 8) != 8 ||
            header[0] != 'I' || header[1] != 'I' || qFromLittleEndian<quint16>(header + 2) != 42)
            throw VlmError(TIFFConst::UnsupportedFileType());
        quint32 next = qFromLittleEndian<quint32>(header + 4);
        // A directory met before would loop the chain for ever.
        std::set<quint32> seen;
        // Offsets 0 to 7 would point into the 8-byte header, so they end the chain; a first offset
        // of 0 loads successfully with no directories.
        while (next > 7) {
            if (!seen.insert(next).second)
                throw VlmError(TIFFConst::FileStructureError());
            if (next >= m_stream->size() || !m_stream->seek(next))
                throw VlmError(TIFFConst::FileReadError());
            auto ifd = std::make_unique<TTIFFIFD>(m_stream);
            next = ifd->nextOffset();
            m_ifds.push_back(std::move(ifd));
        }
    } catch (...) {
        // An owned stream stays set so that LoadFromFile's Clear can delete it; a caller's stream
        // is only forgotten.
        const bool owned = m_ownsStream;
        m_ifds.clear();
        if (!owned)
            m_stream = nullptr;
        throw;
    }
    return true;
}

const TTIFFIFD* TTIFFBitmap::directory(int index) const {
    return index >= 1 && index <= int(m_ifds.size()) ? m_ifds[size_t(index - 1)].get() : nullptr;
}

bool TTIFFBitmap::GetImageSize(int index, int& Width, int& Height) const {
    const TTIFFIFD* ifd = directory(index);
    if (!ifd)
        return false;
    std::vector<quint32> v;
    if (!ifd->ReadTag(TIFFTag::ImageWidth, v))
        throw VlmError(TIFFConst::FileStructureError());
    // Copied out because the next ReadTag reuses v.
    const quint32 w = v[0];
    if (!ifd->ReadTag(TIFFTag::ImageLength, v))
        throw VlmError(TIFFConst::FileStructureError());
    // A value such as 0x80000000 would not fit an int; on a throw Width and Height stay untouched.
    if (w > 0x7FFFFFFF || v[0] > 0x7FFFFFFF)
        throw VlmError(TIFFConst::FileStructureError());
    Width = int(w);
    Height = int(v[0]);
    return true;
}

QImage TTIFFBitmap::GetBitmap(int index, const QRect& source, int rows) const {
    const TTIFFIFD* ifd = directory(index);
    return ifd ? ifd->CreateBitmap(source, rows) : QImage();
}
