// The group-code pairs of a DXF text read into runs of points.
#include "exchange/cad/Dxf.h"
#include "platform/QuotedText.h"
#include "platform/VlmError.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>
#include <utility>

namespace Dxf {

// ---- Import ------------------------------------------------------------------

namespace {
// A trimmed line of the text, without a copy.
struct Text {
    const char* at = nullptr;
    qsizetype size = 0;
    bool operator==(const char* literal) const {
        const size_t n = std::strlen(literal);
        return size_t(size) == n && std::memcmp(at, literal, n) == 0;
    }
    QString shown() const { return quotedText(QLatin1String(at, size), u'"', u'"'); }
};

class Pairs {
public:
    Pairs(const QByteArray& text, const QString& name) : m_text(text), m_name(name) {}

    // The next pair; false at the end of the text (a code without its value included).
    bool next() {
        Text codeText;
        if (!line(codeText))
            return false;
        const char* end = codeText.at + codeText.size;
        const auto [rest, error] = std::from_chars(codeText.at, end, code);
        if (codeText.size == 0 || error != std::errc() || rest != end)
            fail(QStringLiteral("%1 не код группы").arg(codeText.shown()));
        return line(value);
    }
    // The value as a number in the C locale: sign, decimals, exponent.
    double number() const {
        const char* from = value.at;
        const char* end = value.at + value.size;
        if (from != end && *from == '+')
            ++from;
        double v = 0;
        const auto [rest, error] = std::from_chars(from, end, v);
        if (from == end || error != std::errc() || rest != end || !std::isfinite(v))
            fail(QStringLiteral("%1 не число").arg(value.shown()));
        return v;
    }
    // The value as a whole number that an int holds (a fraction is dropped).
    int integer() const {
        const double v = number();
        if (v <= double(std::numeric_limits<int>::min()) - 1 ||
            v >= double(std::numeric_limits<int>::max()) + 1)
            fail(QStringLiteral("%1 не целое число").arg(value.shown()));
        return int(v);
    }
    [[noreturn]] void fail(const QString& what) const {
        throw VlmError(QStringLiteral("Файл %1, строка %2: %3").arg(m_name).arg(m_lineNo).arg(what));
    }
    qsizetype offset() const { return m_at; }

    int code = 0;
    Text value;

private:
    bool line(Text& into) {
        const qsizetype size = m_text.size();
        if (m_at >= size)
            return false;
        const char* data = m_text.constData();
        const void* nl = std::memchr(data + m_at, '\n', size_t(size - m_at));
        const qsizetype end = nl ? static_cast<const char*>(nl) - data : size;
        qsizetype from = m_at, to = end;
        while (from < to && std::isspace(static_cast<unsigned char>(data[from])))
            ++from;
        while (to > from && std::isspace(static_cast<unsigned char>(data[to - 1])))
            --to;
        into = {data + from, to - from};
        m_at = end + 1;
        ++m_lineNo;
        return true;
    }
    const QByteArray& m_text;
    QString m_name;
    qsizetype m_at = 0;
    int m_lineNo = 0;
};

enum class Kind { None, Line, Polyline, Vertex, LwPolyline, Points, Other };

Kind kindOf(const Text& v) {
    if (v == "LINE")
        return Kind::Line;
    if (v == "POLYLINE")
        return Kind::Polyline;
    if (v == "VERTEX")
        return Kind::Vertex;
    if (v == "LWPOLYLINE")
        return Kind::LwPolyline;
    if (v == "XLINE" || v == "MLINE" || v == "SPLINE")
        return Kind::Points;
    return Kind::Other;
}

// The state of one read: the section and entity being read, the run of
// points it builds and the lists of runs gathered so far, a list for each
// ENTITIES section.
class Reader {
public:
    Reader(const QByteArray& text, const QString& name) : in(text, name) {}

    // Reads the pairs to the end; false when progress asked to stop.
    bool readAll(const std::function<bool(qint64)>& progress) {
        qint64 pairs = 0;
        while (in.next()) {
            if (progress && (++pairs & 0x3ff) == 0 && !progress(in.offset()))
                return false;
            if (in.code == 0) {
                if (entityStarts())
                    return true;
                continue;
            }
            if (inSection && expectName && in.code == 2) {
                entities = in.value == "ENTITIES";
                expectName = false;
                continue;
            }
            takeValue();
        }
        endEntity();
        endPolyline();
        if (!list.isEmpty())
            in.fail(QStringLiteral("файл кончился без ENDSEC и EOF; последние объекты не прочитаны"));
        return true;
    }

    QVector<QVector<ImportedRun::Run>> lists;

private:
    void endVertex() {
        if (vertexOpen && !vertexFace)
            run.append(vertex);
        vertexOpen = false;
    }
    void endRun() {
        if (kind == Kind::LwPolyline && heightSet)
            for (ImportedRun::Point& p : run)
                p.z = elevation;
        ImportedRun::Close(run);
        // Moved, not shared: a shared run cleared would take a new buffer
        // of its whole capacity.
        if (!run.isEmpty())
            list.append(std::move(run));
        run = {};
        heightSet = false;
        elevation = 0;
    }
    void endEntity() {
        if (kind == Kind::Vertex) {
            endVertex();
            kind = Kind::Polyline;
            return;
        }
        if (kind == Kind::Line || kind == Kind::LwPolyline || kind == Kind::Points)
            endRun();
        if (kind != Kind::Polyline)
            kind = Kind::None;
    }
    void endPolyline() {
        if (inPolyline) {
            const Kind k = kind;
            kind = Kind::Polyline;
            endRun();
            kind = k;
        }
        inPolyline = false;
    }

    // A pair of code 0: the entity before ends, a section or an entity
    // begins. True at EOF, which ends the read.
    bool entityStarts() {
        endEntity();
        expectName = false;
        const Text& v = in.value;
        if (v == "SECTION") {
            endPolyline();
            kind = Kind::None;
            inSection = true;
            entities = false;
            expectName = true;
            return false;
        }
        if (v == "ENDSEC" || v == "EOF") {
            endPolyline();
            kind = Kind::None;
            if (!list.isEmpty())
                lists.append(std::move(list));
            list = {};
            inSection = false;
            entities = false;
            return v == "EOF";
        }
        if (!entities)
            return false;
        const Kind k = kindOf(v);
        if (inPolyline && k == Kind::Vertex) {
            kind = Kind::Vertex;
            vertex = {};
            vertexOpen = true;
            vertexFace = false;
            return false;
        }
        // SEQEND or any other entity ends an old-style polyline.
        endPolyline();
        kind = k == Kind::Vertex ? Kind::Other : k;
        if (kind == Kind::Polyline) {
            inPolyline = true;
            run = {};
        }
        return false;
    }

    // A pair of the entity being read: its places and the flags that matter.
    void takeValue() {
        switch (kind) {
        case Kind::Line:
        case Kind::Points:
            switch (in.code) {
            case 10:
            case 11:
                run.append({in.number(), 0, 0});
                break;
            case 20:
            case 21:
                if (!run.isEmpty())
                    run.last().y = in.number();
                break;
            case 30:
            case 31:
                if (!run.isEmpty())
                    run.last().z = in.number();
                break;
            default:
                break;
            }
            break;
        case Kind::LwPolyline:
            if (in.code == 10)
                run.append({in.number(), 0, 0});
            else if (in.code == 20 && !run.isEmpty())
                run.last().y = in.number();
            else if (in.code == 38) {
                elevation = in.number();
                heightSet = true;
            }
            break;
        case Kind::Vertex:
            if (in.code == 10)
                vertex.x = in.number();
            else if (in.code == 20)
                vertex.y = in.number();
            else if (in.code == 30)
                vertex.z = in.number();
            else if (in.code == 70) {
                // A face record of a polyface mesh carries no place.
                const int flags = in.integer();
                vertexFace = (flags & 128) && !(flags & 64);
            }
            break;
        default:
            break;
        }
    }

    Pairs in;
    QVector<ImportedRun::Run> list;
    bool inSection = false, entities = false;
    bool expectName = false; // the pair after SECTION names it
    Kind kind = Kind::None;
    bool inPolyline = false;   // between a POLYLINE and its SEQEND
    ImportedRun::Run run;      // of the entity or polyline being read
    ImportedRun::Point vertex; // of the VERTEX being read
    bool vertexOpen = false, vertexFace = false;
    double elevation = 0; // LWPOLYLINE's 38
    bool heightSet = false;
};
} // namespace

QVector<QVector<ImportedRun::Run>> Read(const QByteArray& text, const QString& name,
                                        const std::function<bool(qint64)>& progress, bool* stopped) {
    if (stopped)
        *stopped = false;
    Reader reader(text, name);
    if (!reader.readAll(progress)) {
        if (stopped)
            *stopped = true;
        return {};
    }
    return std::move(reader.lists);
}

} // namespace Dxf
