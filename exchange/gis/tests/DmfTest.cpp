// The Digital map file reader: fixtures laid out by make_dmf.py (data/dmf),
// extended floats built byte by byte, broken files cut and patched here.
#include "exchange/gis/Dmf.h"
#include "common/GreedGauges.h"
#include "exchange/tests/ImportModules.h"
#include "platform/VlmError.h"

#include <QFile>
#include <gtest/gtest.h>
#include <zlib.h>

#include <array>
#include <cmath>
#include <cstring>
#include <limits>

namespace {

// Throws when the fixture is missing, because empty bytes would look like a damaged file and could
// satisfy a test that expects a refusal.
QByteArray fixture(const char* name) {
    QFile f(QStringLiteral(VLM_TEST_DATA "/dmf/") + QString::fromLatin1(name));
    if (!f.open(QIODevice::ReadOnly))
        throw VlmError(QStringLiteral("no fixture ") + QString::fromLatin1(name));
    return f.readAll();
}

QString u(const char* s) {
    return QString::fromUtf8(s);
}

// An empty result means the file was read. Only VlmError is caught, so a different exception fails
// the test instead of counting as a refusal.
QString errorOf(const QByteArray& bytes, qint64 limit = Dmf::kMaxInflated) {
    try {
        Dmf::Read(bytes, limit);
    } catch (const VlmError& e) {
        return e.message();
    }
    return {};
}

// Lays out the ten bytes of an extended float, lowest byte first: eight of mantissa, then two of
// sign and exponent. For 1.0 the mantissa 0x8000000000000000 puts 0x80 in byte 7, and 0x3FFF gives
// bytes FF 3F at 8 and 9.
std::array<unsigned char, 10> ext(std::uint64_t mantissa, int signAndExponent) {
    std::array<unsigned char, 10> b{};
    for (int i = 0; i < 8; ++i)
        b[std::size_t(i)] = static_cast<unsigned char>(mantissa >> (8 * i));
    b[8] = static_cast<unsigned char>(signAndExponent);
    b[9] = static_cast<unsigned char>(signAndExponent >> 8);
    return b;
}

// On entry n is the room available, on return the length really used. Without the final resize the
// spare zero bytes would stay behind the stream.
QByteArray deflate(const QByteArray& plain) {
    uLongf n = compressBound(uLong(plain.size()));
    QByteArray out(qsizetype(n), '\0');
    compress(reinterpret_cast<Bytef*>(out.data()), &n, reinterpret_cast<const Bytef*>(plain.constData()),
             uLong(plain.size()));
    out.resize(qsizetype(n));
    return out;
}

// Overwrites four bytes in place, lowest first, without changing the size; the bytes must already
// exist. The unsigned cast makes negative values shift as their bit pattern.
void put32(QByteArray& b, qsizetype at, std::int32_t v) {
    for (int i = 0; i < 4; ++i)
        b[at + i] = char(std::uint32_t(v) >> (8 * i));
}

} // namespace

TEST(Dmf, ExtendedFloatsDecodeBitByBit) {
    const double inf = std::numeric_limits<double>::infinity();
    struct Case {
        // The top bit is an explicit integer bit, unlike in a double, so 0x8000000000000000 stands
        // for 1.0 and 0xC000000000000000 for 1.5.
        std::uint64_t Mantissa;
        // Bit 15 is the sign and the other fifteen bits the exponent, biased by 0x3FFF.
        int Top;
        double Expected;
    };
    // The value is mantissa / 2^63 * 2^(exponent - 0x3FFF). For -2.5, 0xA0... is 1.25 and 0xC000
    // is the sign with exponent 0x4000, one above the bias: -1.25 * 2. For 1234.5, 0x9A50... is
    // 1.20556640625 and 0x4009 is ten above the bias, so it is multiplied by 1024. The rounding
    // case lies just over half a step above 1 and must therefore go up.
    const Case cases[] = {
        {0x8000000000000000ull, 0x3FFF, 1.0},
        {0xA000000000000000ull, 0xC000, -2.5},
        {0, 0, 0.0},
        {0x8000000000000000ull, 0x8000, -0.0},
        {0xC000000000000000ull, 0x3FFE, 0.75},
        // 1234.5 and 678.25 are what surveyors' coordinates look like.
        {0x9A50000000000000ull, 0x4009, 1234.5},
        {0xA990000000000000ull, 0x4008, 678.25},
        // Bits below a double's precision round to nearest: 1 + 2^-53 + 2^-63.
        {0x8000000000000401ull, 0x3FFF, 1.0 + std::ldexp(1.0, -52)},
        {0x8000000000000000ull, 0x7FFF, inf},
        {0x8000000000000000ull, 0xFFFF, -inf},
        {0x8000000000000000ull, 0x7FFE, inf}, // beyond a double
        {0x8000000000000000ull, 0x0001, 0.0}, // far below a double
        {0x0000000000000001ull, 0x0000, 0.0}, // denormal
        {0x8000000000000000ull, 0x3FFF + 1023, std::ldexp(1.0, 1023)},
        {0x8000000000000000ull, 0x3FFF - 1074, std::ldexp(1.0, -1074)},
    };
    for (const Case& c : cases) {
        const auto b = ext(c.Mantissa, c.Top);
        const double v = Dmf::DecodeExtended(b.data());
        EXPECT_EQ(v, c.Expected) << std::hex << c.Mantissa << " " << c.Top;
        // Compared apart from the value because -0.0 == 0.0 holds, and a lost sign would go
        // unnoticed.
        EXPECT_EQ(std::signbit(v), std::signbit(c.Expected)) << std::hex << c.Mantissa << " " << c.Top;
    }
    // Kept out of the table because a NaN is unequal even to itself. What sets it apart from
    // infinity is the fraction bit below the integer bit.
    const auto nan = ext(0xC000000000000000ull, 0x7FFF);
    EXPECT_TRUE(std::isnan(Dmf::DecodeExtended(nan.data())));
}

TEST(Dmf, PlainFileGivesLayersAndObjectsInFileOrder) {
    const Dmf::File f = Dmf::Read(fixture("plain.dmf"));
    EXPECT_FALSE(f.Compressed);
    ASSERT_EQ(f.Layers.size(), 9u);
    // Index 4 is the fifth entry, the first one FindLayer will consider for objects.
    const Dmf::Layer& field = f.Layers[4];
    EXPECT_EQ(field.Name, u("Пашня"));
    EXPECT_EQ(field.Code, 20);
    EXPECT_EQ(field.Class(), 1);
    EXPECT_EQ(field.SubKind(), 1);
    const Dmf::Layer& well = f.Layers[5];
    EXPECT_EQ(well.Name, u("Колодец"));
    EXPECT_EQ(well.FontName, u("Times New Roman"));
    EXPECT_EQ(well.FontSize, 12);
    EXPECT_EQ(well.BrushStyle, 3);
    EXPECT_EQ(well.PenColor, 0x0000FF);
    EXPECT_EQ(well.PenWidth, 2);
    EXPECT_EQ(well.BrushColor, 0x00FF00);
    EXPECT_EQ(well.Class(), 2);
    EXPECT_EQ(well.SubKind(), 0);
    EXPECT_EQ(f.Layers[6].SubKind(), 5);
    EXPECT_EQ(f.Layers[6].Class(), 3);

    ASSERT_EQ(f.Objects.size(), 8u);
    const Dmf::Object& first = f.Objects[0];
    EXPECT_EQ(first.LayerCode, 20);
    ASSERT_EQ(first.Points.size(), 4u);
    EXPECT_EQ(first.Points[0].X, 1234.5);
    EXPECT_EQ(first.Points[0].Y, 678.25);
    EXPECT_EQ(first.Points[0].Z, 1.5);
    // The reader keeps points with zero or negative coordinates as they stand; leaving some of
    // them out is the business of Apply, which counts them.
    EXPECT_EQ(first.Points[1].X, 0.0);
    EXPECT_EQ(first.Points[1].Y, 5.0);
    EXPECT_EQ(first.Points[3].X, -1.0);
    // The name ends at its first zero byte; the mark 5 stays for the store.
    EXPECT_EQ(f.Objects[1].Name, u("ABКолодец 1\x05rest"));
    // An object's padding past its points is skipped by its length.
    EXPECT_EQ(f.Objects[4].Points[0].Z, 7.0);
    // An object without points stays in the list, so positions in Objects still follow the file.
    EXPECT_TRUE(f.Objects[6].Points.empty());
}

// The first four entries are passed over: code 10 exists in the first one and is still not found.
// A lookup that fails gives a null pointer, which callers must expect.
TEST(Dmf, ObjectsFindTheirLayerFromTheFifthEntryOn) {
    const Dmf::File f = Dmf::Read(fixture("plain.dmf"));
    EXPECT_EQ(Dmf::FindLayer(f, 10), nullptr); // the first entry's code
    EXPECT_EQ(Dmf::FindLayer(f, 99), nullptr);
    ASSERT_NE(Dmf::FindLayer(f, 30), nullptr);
    EXPECT_EQ(Dmf::FindLayer(f, 30)->Name, u("Колодец"));

    // K = 3 of nine entries: N − K + 1 = 7 records are read.
    const Dmf::File few = Dmf::Read(fixture("fewlayers.dmf"));
    EXPECT_EQ(few.Layers.size(), 7u);
    // Code 40 lies within the seven records read and 50 beyond them. The eight objects are
    // nevertheless complete, so leaving out the last layer records does not shift where the later
    // parts begin.
    EXPECT_NE(Dmf::FindLayer(few, 40), nullptr);
    EXPECT_EQ(Dmf::FindLayer(few, 50), nullptr);
    EXPECT_EQ(few.Objects.size(), 8u);

    // Four entries are one too few for a search that starts at the fifth; it must end with null
    // and not step outside the list.
    Dmf::File four;
    four.Layers.resize(4);
    EXPECT_EQ(Dmf::FindLayer(four, 0), nullptr);
}

TEST(Dmf, CompressedFileReadsAsItsPlainTwin) {
    const QByteArray packed = fixture("packed.dmf");
    EXPECT_TRUE(Dmf::IsCompressed(packed));
    // Unpacking restores the whole plain file byte for byte, signature included. That the source
    // was packed survives only in the Compressed field that Read sets.
    EXPECT_EQ(Dmf::Unpack(packed), fixture("plain.dmf"));
    const Dmf::File a = Dmf::Read(packed);
    const Dmf::File b = Dmf::Read(fixture("plain.dmf"));
    EXPECT_TRUE(a.Compressed);
    // The loop below indexes both lists with one counter, so equal sizes are a precondition and
    // not just another check.
    ASSERT_EQ(a.Objects.size(), b.Objects.size());
    for (std::size_t i = 0; i < a.Objects.size(); ++i) {
        EXPECT_EQ(a.Objects[i].Name, b.Objects[i].Name);
        EXPECT_EQ(a.Objects[i].Points.size(), b.Objects[i].Points.size());
    }
    EXPECT_EQ(a.Layers.size(), b.Layers.size());
}

TEST(Dmf, EmptyAndLongNamedFiles) {
    EXPECT_TRUE(Dmf::Read(fixture("empty.dmf")).Objects.empty());
    const Dmf::File f = Dmf::Read(fixture("longname.dmf"));
    ASSERT_EQ(f.Objects.size(), 1u);
    // The name comes back at exactly kMaxNameBytes characters, and Z = 3 shows that the point
    // behind such a name is still read from the right place.
    EXPECT_EQ(f.Objects[0].Name, QString(Dmf::kMaxNameBytes, QLatin1Char('N')));
    ASSERT_EQ(f.Objects[0].Points.size(), 1u);
    EXPECT_EQ(f.Objects[0].Points[0].Z, 3.0);
}

TEST(Dmf, BrokenStreamsAndLimits) {
    const QString broken = u("Ошибка при распаковке файла !");
    EXPECT_EQ(errorOf(fixture("truncated.dmf")), broken);
    QByteArray garbage = fixture("packed.dmf");
    // XOR is certain to change the byte whatever it held, whereas a fixed value might happen to
    // equal the one already there.
    garbage[40] = char(garbage[40] ^ 0x55);
    EXPECT_EQ(errorOf(garbage), broken);
    EXPECT_EQ(errorOf(fixture("packed.dmf").left(32)), broken);

    // The limit counts the inflated body, the signature aside.
    const QByteArray body = fixture("plain.dmf").mid(Dmf::kSignatureSize);
    // The limit is inclusive: a body of exactly that many bytes passes, and one byte less of limit
    // refuses it.
    EXPECT_EQ(Dmf::Inflate(deflate(body), body.size()), body);
    EXPECT_EQ(errorOf(fixture("packed.dmf"), body.size() - 1),
              u("Распакованный файл длиннее %1 байт: файл не загружен.").arg(body.size() - 1));
    // Three megabytes of one letter pack into very little, so the limit has to be applied to what
    // comes out of the stream, not to its packed size. The message gives this limit as 2 МБ, while
    // the odd one above is given in bytes.
    const QByteArray big(3 * 1024 * 1024, 'z');
    try {
        Dmf::Inflate(deflate(big), 2 * 1024 * 1024);
        ADD_FAILURE() << "no limit";
    } catch (const VlmError& e) {
        EXPECT_EQ(e.message(), u("Распакованный файл длиннее 2 МБ: файл не загружен."));
    }
}

TEST(Dmf, CountsAndLengthsAreCheckedAgainstTheBytesLeft) {
    const QByteArray plain = fixture("plain.dmf");
    struct Patch {
        const char* What;
        qsizetype At;
        std::int32_t Value;
    };
    // Offset 46 holds the object count, 946 the layer section's length, 950 its record count and
    // 967 the first record's length. Values near 0x7FFFFFFF would overflow 32 bits if they were
    // simply added to an offset, so they test that lengths are compared with the bytes left.
    const Patch patches[] = {
        {"object count past the bytes", 46, 1000},
        {"negative object count", 46, -1},
        {"layer section longer than the file", 946, 0x7FFFFFFF},
        {"negative layer section length", 946, -30},
        {"layer records past the section", 950, 0x7FFFFFFF},
        {"first layer record longer than the file", 946 + 21, 0x7FFFFFF0},
        {"negative first layer record length", 946 + 21, -8},
    };
    for (const Patch& p : patches) {
        // A fresh copy for each patch, so that the damage of one case does not hide that of the
        // next.
        QByteArray b = plain;
        put32(b, p.At, p.Value);
        EXPECT_TRUE(errorOf(b).startsWith(u("Файл DMF повреждён")))
            << p.What << ": " << errorOf(b).toStdString();
    }
    EXPECT_TRUE(errorOf(fixture("badpoints.dmf")).startsWith(u("Файл DMF повреждён")));
    // Every cut of the file either reads or is refused; none reads past the end.
    for (qsizetype n = 0; n < plain.size(); ++n) {
        const QString e = errorOf(plain.left(n));
        EXPECT_FALSE(e.isEmpty()) << n;
    }
}

namespace {
// Everything read from a file, or the message it was refused with.
QStringList outcome(const QByteArray& bytes, qint64 limit = Dmf::kMaxInflated,
                    qint64 chunk = Dmf::kInflateChunk) {
    // Lines are added only after Read has returned, so a refused file gives exactly one line, its
    // message, and nothing of the layers or objects met before the fault. Comparing two outcomes
    // therefore compares both the content and the refusal.
    QStringList out;
    try {
        const Dmf::File f = Dmf::Read(bytes, limit, chunk);
        // The two names go in with a single arg call, which substitutes them together; in separate
        // calls a name containing something like %9 would be taken for a placeholder.
        for (const Dmf::Layer& l : f.Layers)
            out << QStringLiteral("layer %1 %2 %3 %4 %5 %6 %7 %8 %9")
                       .arg(l.Kind)
                       .arg(l.Code)
                       .arg(l.PenColor)
                       .arg(l.PenWidth)
                       .arg(l.BrushColor)
                       .arg(l.FontSize)
                       .arg(l.BrushStyle)
                       .arg(l.Name, l.FontName);
        for (const Dmf::Object& o : f.Objects) {
            QString line = QStringLiteral("object %1 %2:").arg(o.LayerCode).arg(o.Name);
            // Seventeen significant digits are enough to tell any two doubles apart, so equal
            // texts mean equal coordinates.
            for (const Dmf::Point& p : o.Points)
                line += QStringLiteral(" %1 %2 %3")
                            .arg(p.X, 0, 'g', 17)
                            .arg(p.Y, 0, 'g', 17)
                            .arg(p.Z, 0, 'g', 17);
            out << line;
        }
    } catch (const VlmError& e) {
        out << e.message();
    }
    return out;
}

// The compressed twin of a plain file.
QByteArray packedOf(const QByteArray& plain) {
    // The signature stays uncompressed, because its flag byte is what tells a packed file from a
    // plain one; only the bytes behind it go into the stream.
    QByteArray packed = plain.left(Dmf::kSignatureSize);
    packed[Dmf::kCompressedFlagOffset] = 'C';
    return packed + deflate(plain.mid(Dmf::kSignatureSize));
}

// Reads the four bytes from the highest down, the reverse of put32. The cast to an unsigned byte
// keeps values from 0x80 up from spreading their sign over the bits already collected.
std::int32_t get32(const QByteArray& b, qsizetype at) {
    std::uint32_t v = 0;
    for (int i = 3; i >= 0; --i)
        v = v << 8 | std::uint8_t(b[at + i]);
    return std::int32_t(v);
}

// Where the parts of a sound plain file start.
struct Offsets {
    // Four of these point at a length field that the tests overwrite. Parameters is different: it
    // is the head of its section, with the first parameter's length eight bytes further on.
    qsizetype FirstLayer, Properties, Parameters, FirstObject, SecondObject;
};

// Walks the file by its own lengths, a section taking 4 bytes for the length plus that many more.
// Nothing is checked on the way, so it must be given an undamaged file, before a patch is applied.
Offsets offsetsOf(const QByteArray& plain) {
    Offsets o{};
    o.FirstLayer = Dmf::kHeaderSize + 21;
    o.Properties = Dmf::kHeaderSize + 4 + get32(plain, Dmf::kHeaderSize);
    o.Parameters = o.Properties + 4 + get32(plain, o.Properties);
    qsizetype at = o.Parameters + 8;
    // The parameter count stands 4 bytes into the section and the first parameter at 8. Each turn
    // jumps over one parameter, which leaves the position at the first object.
    for (int i = 0; i < get32(plain, o.Parameters + 4); ++i)
        at += 4 + get32(plain, at);
    o.FirstObject = at;
    o.SecondObject = at + 4 + get32(plain, at);
    return o;
}

// Steps of the inflated body: a byte at a time, around a point's 34 bytes,
// odd ones that cut every record somewhere, and the default.
const qint64 kChunks[] = {1, 2, 3, 5, 7, 13, 33, 34, 35, 58, 64, 255, 1000, 4096, Dmf::kInflateChunk};
} // namespace

// Records straddle the steps in which the compressed body inflates at every
// place: layers, names and points read the same as from the plain twin.
TEST(Dmf, CompressedBodyReadsAlikeInAnyInflateSteps) {
    for (const char* name : {"plain.dmf", "fewlayers.dmf", "longname.dmf", "empty.dmf"}) {
        const QByteArray plain = fixture(name);
        const QStringList expected = outcome(plain);
        ASSERT_FALSE(expected.isEmpty());
        // Makes sure the fixture reads without a refusal; otherwise the loop would merely compare
        // one error message with itself.
        ASSERT_FALSE(expected.last().startsWith(u("Файл DMF"))) << name;
        const QByteArray packed = packedOf(plain);
        for (const qint64 chunk : kChunks)
            EXPECT_EQ(outcome(packed, Dmf::kMaxInflated, chunk), expected)
                << name << " in steps of " << chunk;
    }
    // The loop uses streams packed here; this checks the stored packed fixture too, in the hardest
    // step, one byte at a time.
    const QStringList fixtureTwin = outcome(fixture("packed.dmf"), Dmf::kMaxInflated, 1);
    EXPECT_EQ(fixtureTwin, outcome(fixture("plain.dmf")));
}

// A damaged body read while inflating is refused with the very message (its
// offset included) of its plain twin, or reads the same, wherever the steps
// fall; records shorter than their fields send the reading back.
TEST(Dmf, DamagedBodiesReadAlikePlainAndCompressed) {
    const QByteArray plain = fixture("plain.dmf");
    const Offsets at = offsetsOf(plain);
    // Confirms that 46 really is the object count before the patches rely on it. The next check
    // keeps the patches of the second object inside the file.
    ASSERT_EQ(get32(plain, 46), 8);
    ASSERT_LT(at.SecondObject, plain.size());
    struct Patch {
        const char* What;
        qsizetype At;
        std::int32_t Value;
    };
    // Within an object the length is at 0, the point count at 10 and, where there are no points,
    // the name length at 54. A length of 40 ends the object at 44, before that last field. The
    // count 0x10000000 times 34 bytes is 9126805504, which in 32 bits would wrap to 536870912, so
    // the size has to be worked out in a wider type.
    const Patch patches[] = {
        {"object count past the bytes", 46, 1000},
        {"negative object count", 46, -1},
        {"fewer objects than there are", 46, 3},
        {"layer section longer than the file", Dmf::kHeaderSize, 0x7FFFFFFF},
        {"layer section shorter than its head", Dmf::kHeaderSize, 10},
        {"layer records past the section", Dmf::kHeaderSize + 4, 0x7FFFFFFF},
        {"first layer record of no length", at.FirstLayer, 0},
        {"first layer record longer than the file", at.FirstLayer, 0x7FFFFFF0},
        {"property section of no length", at.Properties, 0},
        {"property section longer than the file", at.Properties, 0x7FFFFFF0},
        {"parameter longer than the file", at.Parameters + 8, 0x7FFFFFF0},
        {"first object of no length", at.FirstObject, 0},
        {"first object shorter than its fields", at.FirstObject, 40},
        {"first object longer than the file", at.FirstObject, 0x7FFFFFF0},
        {"points past the bytes", at.FirstObject + 10, 0x10000000},
        {"negative point count", at.FirstObject + 10, -2},
        {"name past the bytes", at.SecondObject + 54, 0x7FFFFFF0},
        {"name of 300 bytes", at.SecondObject + 54, 300},
    };
    for (const Patch& p : patches) {
        QByteArray b = plain;
        put32(b, p.At, p.Value);
        // The expectation is taken from the plain file, whether it reads or is refused. The test
        // thus fixes agreement between the two ways of reading and not the wording of a message.
        const QStringList expected = outcome(b);
        const QByteArray packed = packedOf(b);
        for (const qint64 chunk : kChunks)
            EXPECT_EQ(outcome(packed, Dmf::kMaxInflated, chunk), expected)
                << p.What << " in steps of " << chunk;
    }
    // Every cut of the body, as a sound stream of a short body.
    for (qsizetype n = Dmf::kSignatureSize; n < plain.size(); ++n) {
        const QByteArray cut = plain.left(n);
        const QStringList expected = outcome(cut);
        // One line means the message alone, as outcome adds nothing else for a refused file.
        ASSERT_EQ(expected.size(), 1);
        const QByteArray packed = packedOf(cut);
        // Only four step sizes here, as they are multiplied by the number of cuts: the smallest,
        // one point's length, an odd one and the default.
        for (const qint64 chunk : {qint64(1), qint64(34), qint64(57), Dmf::kInflateChunk})
            EXPECT_EQ(outcome(packed, Dmf::kMaxInflated, chunk), expected)
                << "cut at " << n << " in steps of " << chunk;
    }
}

// What is wrong with the stream is told before what is wrong with the body,
// even when the body goes wrong long before the stream does; the rest of the
// stream past the last object is inflated and checked too.
TEST(Dmf, StreamFaultsComeBeforeFaultsOfTheBody) {
    const QString broken = u("Ошибка при распаковке файла !");
    QByteArray damaged = fixture("plain.dmf");
    put32(damaged, 46, -1); // refused at the header
    // The filler puts the end of the stream far behind the fault in the header, so a reader that
    // stopped at the first fault would never notice what is wrong later on.
    damaged += QByteArray(4000, 'x');
    // The size of the inflated body without the signature, which is what the limit is measured
    // against.
    const qint64 body = damaged.size() - Dmf::kSignatureSize;
    ASSERT_TRUE(outcome(damaged).first().startsWith(u("Файл DMF повреждён")));
    const QByteArray sound = fixture("plain.dmf") + QByteArray(4000, 'x');
    for (const qint64 chunk : {qint64(1), qint64(100), Dmf::kInflateChunk}) {
        EXPECT_EQ(outcome(packedOf(damaged), body - 1, chunk),
                  QStringList{u("Распакованный файл длиннее %1 байт: файл не загружен.").arg(body - 1)})
            << chunk;
        // The last ten bytes include the checksum of four bytes that closes a zlib stream, so the
        // stream ends unfinished.
        EXPECT_EQ(outcome(packedOf(damaged).chopped(10), Dmf::kMaxInflated, chunk), QStringList{broken})
            << chunk;
        // With the limit at exactly the body's size and the stream whole, nothing is left to
        // outrank the fault of the body, and its own message comes through.
        EXPECT_EQ(outcome(packedOf(damaged), body, chunk), outcome(damaged)) << chunk;

        // Eight objects read, then a tail past the limit or cut short.
        EXPECT_EQ(outcome(packedOf(sound), body - 1, chunk),
                  QStringList{u("Распакованный файл длиннее %1 байт: файл не загружен.").arg(body - 1)})
            << chunk;
        EXPECT_EQ(outcome(packedOf(sound).chopped(10), Dmf::kMaxInflated, chunk), QStringList{broken})
            << chunk;
        // A tail behind the last object is no fault in itself: the result equals that of the file
        // without it.
        EXPECT_EQ(outcome(packedOf(sound), body, chunk), outcome(fixture("plain.dmf"))) << chunk;
    }
    EXPECT_EQ(outcome(fixture("truncated.dmf"), Dmf::kMaxInflated, 1), QStringList{broken});
}

namespace {
// The plan contours and signs of a parcel with their points, as texts.
QStringList storedRows(Modules& m, const QVariant& parcel) {
    QStringList out;
    // The left joins keep a contour or sign that has no points as a row with empty cells; an inner
    // join would hide it. Ordering by key and then by SortNumber makes the lists comparable.
    QSqlQuery q =
        m.run(QStringLiteral("Select L.Name, P.X, P.Y, P.Z From Land L Left Join LandPoint P On "
                             "P.ID_Land = L.ID_Land Where L.ID_Object = ? Order By L.ID_Land, P.SortNumber"),
              {parcel});
    while (q.next())
        out << QStringLiteral("plan %1 %2 %3 %4")
                   .arg(q.value(0).toString(), q.value(1).toString(), q.value(2).toString(),
                        q.value(3).toString());
    q = m.run(QStringLiteral(
                  "Select N.Note, N.ID_Type, N.ID_Layer, N.PenStyle, N.FontName, N.FontSize, N.BrushStyle, "
                  "N.ShowPoints, N.ShowNames, P.Name, P.X, P.Y From Note N Left Join NotePoint P On "
                  "P.ID_Note = N.ID_Note Where N.ID_Object = ? Order By N.ID_Note, P.SortNumber"),
              {parcel});
    while (q.next()) {
        QStringList cells;
        // Cells 7 and 8 are the ShowPoints and ShowNames flags. They go through int because the
        // backends may return them as booleans or as numbers, whose texts differ.
        for (int i = 0; i < 12; ++i)
            cells << (i == 7 || i == 8 ? QString::number(q.value(i).toInt()) : q.value(i).toString());
        out << QStringLiteral("sign ") + cells.join(QLatin1Char(' '));
    }
    return out;
}
} // namespace

VLM_BOTH_BACKENDS(Dmf, ObjectsBecomePlanContoursAndSignsOfOneParcel, DbKind kind) {
    Modules m(kind);
    startRegister(m);
    GreedGauges gauges;
    // Later checks count from here, so they do not depend on how many parcels the register starts
    // with.
    const int before = m.value(QStringLiteral("Select Count(*) From Object")).toInt();

    const Dmf::Result r = Dmf::Apply(*DM1, m.conn(), Dmf::Read(fixture("plain.dmf")), u("plain.dmf"), gauges);
    EXPECT_EQ(r.Parcels, 1);
    EXPECT_EQ(r.Plans, 1);
    EXPECT_EQ(r.Signs, 3);
    // The first object has four points; with these two left out its contour keeps two, the rows of
    // Пашня expected below.
    EXPECT_EQ(r.SkippedPoints, 2); // (0, 0) and (-1, -2); (0, 5) is stored
    // The plan contour keeps two points: a ring without area, object 1 of the file.
    EXPECT_EQ(r.FaultyRings, QStringList{u("1")});
    EXPECT_EQ(Dmf::Summary(r), u("Пропущено точек с X и Y не больше 0: 2\n"
                                 "Контуры с самопересечением или без площади: 1 (1)"));
    // The file's name is stored as the parcel's address, which is how the test finds the parcel;
    // Max takes the newest if several share it.
    const QVariant plainId =
        m.value(QStringLiteral("Select Max(ID_Object) From Object Where Address = ?"), {u("plain.dmf")});
    const QStringList rows = storedRows(m, plainId);
    // The well was read as "ABКолодец 1", the mark 5 and "rest". It is stored as "Колодец 1",
    // without the two leading letters and without anything from the mark on. The double space in
    // the rows of Граница and Линия is an empty point name.
    const QStringList expected = {
        u("plan Пашня 1234.5 678.25 1.5"),
        u("plan Пашня 0 5 0"),
        u("sign Колодец 1 2 2 1 Times New Roman 12 3 1 1 Колодец 1 100 200"),
        u("sign Граница 2 2 1 Arial 10 1 0 0  10 20"),
        u("sign Граница 2 2 1 Arial 10 1 0 0  30 40"),
        u("sign Линия 1 2 1 Arial 10 1 0 0  5 6"),
    };
    EXPECT_EQ(rows, expected);

    // The compressed twin stores the same rows under its own name.
    Dmf::Apply(*DM1, m.conn(), Dmf::Read(fixture("packed.dmf")), u("packed.dmf"), gauges);
    const QVariant packedId =
        m.value(QStringLiteral("Select Max(ID_Object) From Object Where Address = ?"), {u("packed.dmf")});
    // Different keys show that the second import added a parcel of its own and did not write over
    // the first.
    EXPECT_NE(packedId, plainId);
    EXPECT_EQ(storedRows(m, packedId), expected);
    EXPECT_FALSE(gauges.state().Visible);

    // No objects: no parcel.
    EXPECT_EQ(Dmf::Apply(*DM1, m.conn(), Dmf::Read(fixture("empty.dmf")), u("empty.dmf"), gauges).Parcels, 0);
    // Two more than at the start: one parcel from the plain file, one from the packed file and
    // none from the empty one.
    EXPECT_EQ(m.value(QStringLiteral("Select Count(*) From Object")).toInt(), before + 2);
    EXPECT_TRUE(Dmf::Summary(Dmf::Result()).isEmpty());
}

// A row refused half-way through the file leaves the register as it was.
VLM_BOTH_BACKENDS(Dmf, StoresTheWholeFileOrNothing, DbKind kind) {
    Modules m(kind);
    startRegister(m);
    GreedGauges gauges;
    QSqlQuery q(m.conn().database());
    // The trigger refuses signs of type 1. In this file that is Линия, the last sign stored, so
    // the parcel, its contour and the earlier signs are already inserted when the failure comes
    // and have to be undone.
    if (m.isPg()) {
        ASSERT_TRUE(q.exec(QStringLiteral("CREATE OR REPLACE FUNCTION dmf_refuse() RETURNS trigger LANGUAGE "
                                          "plpgsql AS $$ BEGIN RAISE EXCEPTION 'injected failure'; END $$")));
        // PostgreSQL needs the function made first, since its triggers can only call one; SQLite
        // takes the body within the trigger itself.
        ASSERT_TRUE(q.exec(QStringLiteral("CREATE TRIGGER dmf_refuse BEFORE INSERT ON note FOR EACH ROW WHEN "
                                          "(NEW.id_type = 1) EXECUTE FUNCTION dmf_refuse()")));
    } else {
        ASSERT_TRUE(
            q.exec(QStringLiteral("CREATE TRIGGER dmf_refuse BEFORE INSERT ON Note FOR EACH ROW WHEN "
                                  "NEW.ID_Type = 1 BEGIN SELECT RAISE(ABORT, 'injected failure'); END")));
    }
    // Taken after the trigger is in place and before the import, so that a difference can only
    // come from Apply. The five tables are those that parcels, contours, signs and their points go
    // into.
    const QStringList objects = tableSnapshot(m, "Object"), lands = tableSnapshot(m, "Land"),
                      landPoints = tableSnapshot(m, "LandPoint"), notes = tableSnapshot(m, "Note"),
                      notePoints = tableSnapshot(m, "NotePoint");
    QString error;
    // Catches the general exception type, as the refusal starts in the database; the test asks
    // only that some message arrives and does not tie itself to a backend's wording.
    try {
        Dmf::Apply(*DM1, m.conn(), Dmf::Read(fixture("plain.dmf")), u("plain.dmf"), gauges);
    } catch (const std::exception& e) {
        error = QString::fromUtf8(e.what());
    }
    EXPECT_FALSE(error.isEmpty());
    EXPECT_EQ(tableSnapshot(m, "Object"), objects);
    EXPECT_EQ(tableSnapshot(m, "Land"), lands);
    EXPECT_EQ(tableSnapshot(m, "LandPoint"), landPoints);
    EXPECT_EQ(tableSnapshot(m, "Note"), notes);
    EXPECT_EQ(tableSnapshot(m, "NotePoint"), notePoints);
    // The progress display must be hidden on the failing path as well, or it would stay on screen
    // after the import has been given up.
    EXPECT_FALSE(gauges.state().Visible);
}
