/*
 * Reads and writes registry values, describes the workstation, computes a drawing's metafile
 * extent and marks dBASE tables as code page 866. The functions ending in "For" hold the
 * arithmetic and take the memory or screen size as arguments; their plain forms feed them from
 * SysInfo. Registry and table writes report failure by their result, while an extent that does not
 * fit 32 bits throws VlmError.
 */
#include "common/VlmFunctionsSystem.h"

#include "common/VlmFunctionsText.h"
#include "platform/VlmError.h"
#include "platform/system/SysInfo.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <limits>

namespace {
// A dBASE header is at least 32 bytes; byte 29 is the language driver id.
constexpr qint64 kDbfHeaderSize = 32;
constexpr qint64 kDbfDriverOffset = 29;

// RoundHalfEven already refuses non-finite and 64-bit overflowing values; the second check keeps
// the narrowing cast from changing the value.
qint32 roundToInt32(long double v) {
    const qint64 r = VlmFunctions::RoundHalfEven(v);
    if (r < std::numeric_limits<qint32>::min() || r > std::numeric_limits<qint32>::max())
        throw VlmError(QStringLiteral("Недопустимая операция с плавающей точкой"));
    return static_cast<qint32>(r);
}

// Windows file names ignore letter case; ours do not.
QString existingFile(const QString& path) {
    // An exact name wins over one that differs in case. With no match the path comes back
    // unchanged, so the caller still has to test that the file exists.
    if (QFileInfo::exists(path))
        return path;
    const QFileInfo fi(path);
    const QDir dir = fi.absoluteDir();
    for (const QString& name : dir.entryList(QDir::Files | QDir::Hidden))
        if (name.compare(fi.fileName(), Qt::CaseInsensitive) == 0)
            return dir.filePath(name);
    return path;
}
} // namespace

namespace VlmFunctions {
QString RegReadString(RegRoot root, const QString& key, const QString& name, const QString& def) {
    const auto v = Registry::readValue(root, key, name);
    return v ? *v : def;
}

bool RegWriteString(RegRoot root, const QString& key, const QString& name, const QString& value) {
    return Registry::writeValue(root, key, name, value);
}

QString GetWindowsVersionText() {
    const QSize s = SysInfo::screenSize();
    return SysInfo::osVersionText() + QStringLiteral(" %1\u0445%2").arg(s.width()).arg(s.height());
}

QString GetPhysicalMemoryText() {
    return GetPhysicalMemoryTextFor(SysInfo::physicalMemoryBytes());
}

QString GetPhysicalMemoryTextFor(quint64 bytes) {
    const QString digits = QString::number(bytes >> 10);
    QString r;
    for (qsizetype i = 0; i < digits.size(); ++i) {
        // A break goes in where the digits left are a multiple of three: 1610612736 bytes are
        // 1572864 KB, with breaks before the second and fifth digits, "1 572 864 KB".
        if (i > 0 && (digits.size() - i) % 3 == 0)
            r.append(QChar(0x00A0));
        r.append(digits.at(i));
    }
    return r + QStringLiteral(" KB");
}

void CalcMetafileSizeFor(TMetafileExtent& r, double size, double ky, double kx, QSize screen, bool isNT) {
    // f scales both sides, while w widens the width alone and stays 1 except in the last two
    // choices below.
    long double f = 13229;
    long double w = 1;
    if (isNT) {
        const int sw = screen.width();
        const int sh = screen.height();
        if (sw == 640 && sh == 480)
            f = 24952;
        else if (sw == 800 && sh == 600)
            f = 19946;
        else if (sw == 1024 && sh == 768)
            f = 15647;
        else if (sw == 1152 && sh == 864)
            f = 13824;
        else if (sw == 1280 && sh == 1024) {
            f = 11898;
            w = 1.05L;
        } else {
            // Any screen size not listed above, such as 1920 by 1080, ends up here.
            f = 15750;
            w = 1.1L;
        }
    }
    const long double e = static_cast<long double>(size) * f;
    r.Size = size;
    r.IsNT = isNT;
    // Size 2 on a 1024 by 768 NT screen gives e = 31294; with ky 4 the height is 7823.5, rounded
    // to the even 7824.
    r.Height = roundToInt32(ky != 0 && ky != 1 ? e / ky : e);
    r.Width = roundToInt32(kx != 0 && kx != 1 ? e * w / kx : e * w);
}

void CalcMetafileSize(TMetafileExtent& r, double size, double ky, double kx) {
    CalcMetafileSizeFor(r, size, ky, kx, SysInfo::screenSize(), true);
}

void GetStandardAliases(QStringList& list) {
    list = Registry::valueNames(RegRoot::LocalMachine, AliasesKey);
}

bool FixDbfHeader(const QString& fileName, const QString& mode) {
    Q_UNUSED(mode);
    QString table;
    QString temp;
    if (fileName.toLower().contains(QStringLiteral(".dbf"))) {
        table = fileName;
        // "Base.DBF" pairs with "Base.Tmp", and a bare "Base" with "Base.Dbf" and "Base.Tmp".
        temp = fileName.left(fileName.size() - 4) + QStringLiteral(".Tmp");
    } else {
        table = fileName + QStringLiteral(".Dbf");
        temp = fileName + QStringLiteral(".Tmp");
    }
    table = existingFile(table);

    // QFile::copy does not overwrite, so a leftover copy would make the copy below fail.
    if (QFileInfo::exists(temp))
        QFile::remove(temp);
    bool written = false;
    if (QFileInfo::exists(table) && QFile::copy(table, temp)) {
        // Patched in place: the same bytes as rewriting the table from its
        // copy, without a moment where the table is cut short. Only the
        // language driver byte of the header is changed; bytes 32 on hold the
        // field descriptors of a dBASE III table.
        QFile f(table);
        if (f.open(QIODevice::ReadWrite)) {
            static const char kDriver866Ru = 0x26;
            // Seek, write and flush must all succeed before the ".cpg" file is attempted.
            if (f.size() >= kDbfHeaderSize)
                written = f.seek(kDbfDriverOffset) && f.write(&kDriver866Ru, 1) == 1 && f.flush();
            f.close();
        }
        // Readers that do not know the driver byte take the code page from
        // the ".cpg" file beside the table.
        if (written) {
            // QSaveFile puts the new file in place only at commit, so a failed write leaves an
            // earlier ".cpg" as it was. The result is then false although the driver byte is
            // already set.
            QSaveFile cpg(QFileInfo(table).dir().filePath(QFileInfo(table).completeBaseName() +
                                                          QStringLiteral(".cpg")));
            written = cpg.open(QIODevice::WriteOnly) && cpg.write("866") == 3 && cpg.commit();
        }
    }
    // Reached on success and failure alike, so the copy does not stay behind.
    if (QFileInfo::exists(temp))
        QFile::remove(temp);
    return written;
}
} // namespace VlmFunctions
