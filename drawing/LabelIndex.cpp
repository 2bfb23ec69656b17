/*
 * Keeps the labels of a picture in a flat file of fixed-size records and answers lookups on it.
 * Encode and Decode mirror each other over the same byte offsets, and the readers get their
 * records through Decode, either by seeking to one or by scanning from the front. A record's
 * number is its zero-based place in the file, which links a hit or a selection to ReadLabelRecord.
 * The writer appends encoded records and keeps decoded copies of the same bytes, so its answers
 * from memory agree with a scan of the file.
 */
#include "drawing/LabelIndex.h"

#include "platform/VlmError.h"
#include "platform/system/CodePage.h"
#include "shell/StartData.h"

#include <QDir>
#include <QFileInfo>
#include <QtEndian>

#include <algorithm>
#include <cstring>

namespace {
// Fills exactly TextSize bytes with no terminator: "12" becomes two digits and 48 blanks. The
// blanks go in first, so the copy need not pad.
void putText(char* at, const QString& text) {
    const QByteArray b = CodePage::toCp1251(text.left(LabelIndex::TextSize));
    std::memset(at, ' ', LabelIndex::TextSize);
    std::memcpy(at, b.constData(), size_t(std::min<qsizetype>(b.size(), LabelIndex::TextSize)));
}
void putInt(char* at, int32_t v) {
    qToLittleEndian<qint32>(v, at);
}
void putDouble(char* at, double v) {
    // The bits travel through an integer because byte order is defined on integers; working on raw
    // bytes also suits the fields' unaligned offsets, such as 50.
    quint64 bits;
    std::memcpy(&bits, &v, 8);
    qToLittleEndian<quint64>(bits, at);
}
// Strips blanks at the ends only and keeps inner ones. A field of blanks gives an empty text, so
// blanks around a text do not survive writing and reading back.
QString getText(const char* at) {
    QByteArray b(at, LabelIndex::TextSize);
    qsizetype from = 0, to = b.size();
    while (from < to && b[from] == ' ')
        ++from;
    while (to > from && b[to - 1] == ' ')
        --to;
    return CodePage::fromCp1251(b.mid(from, to - from));
}
int32_t getInt(const char* at) {
    return qFromLittleEndian<qint32>(at);
}
double getDouble(const char* at) {
    const quint64 bits = qFromLittleEndian<quint64>(at);
    double v;
    std::memcpy(&v, &bits, 8);
    return v;
}

// Calls `f(record number, record)` for every whole record of the file, in
// order, until it returns false. A missing file has no records.
template <class F> void forEachRecord(const QString& fileName, F f) {
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
        return;
    for (int k = 0;; ++k) {
        const QByteArray b = file.read(LabelIndex::RecordSize);
        // A short read is the end of the scan. A file of 600 bytes gives records 0 and 1, and the
        // remaining 64 bytes are ignored.
        if (b.size() < LabelIndex::RecordSize)
            return;
        if (!f(k, LabelIndex::Decode(b)))
            return;
    }
}
} // namespace

namespace LabelIndex {
QString FileName() {
    return QDir(StartData().StartPath).filePath(QStringLiteral("vlm.lbl"));
}

// The layout is text at 0, sixteen doubles from 50, the angle at 178, eight integers from 186 and
// the font name at 218, ending at 268. A moved offset must move in Decode too, and files already
// written would then read wrongly.
QByteArray Encode(const TLabelRecord& rec) {
    QByteArray b(RecordSize, '\0');
    char* p = b.data();
    putText(p, rec.Text);
    // Value n lies at 50 + 8 * (n - 1), so value 13, the left edge, is at 146.
    for (int i = 0; i < 16; ++i)
        putDouble(p + 50 + 8 * i, rec.Values[size_t(i)]);
    putDouble(p + 178, rec.Angle);
    putInt(p + 186, rec.OwnerKey);
    putInt(p + 190, rec.FirstIndex);
    putInt(p + 194, rec.SecondIndex);
    putInt(p + 198, rec.VertexKey);
    putInt(p + 202, rec.Kind);
    putInt(p + 206, rec.FontSize);
    putInt(p + 210, rec.SizeScale);
    putInt(p + 214, rec.Color);
    putText(p + 218, rec.FontName);
    return b;
}

TLabelRecord Decode(const QByteArray& bytes) {
    TLabelRecord r;
    // Too few bytes give a record of defaults instead of a read past the end of the array.
    if (bytes.size() < RecordSize)
        return r;
    const char* p = bytes.constData();
    r.Text = getText(p);
    for (int i = 0; i < 16; ++i)
        r.Values[size_t(i)] = getDouble(p + 50 + 8 * i);
    r.Angle = getDouble(p + 178);
    r.OwnerKey = getInt(p + 186);
    r.FirstIndex = getInt(p + 190);
    r.SecondIndex = getInt(p + 194);
    r.VertexKey = getInt(p + 198);
    r.Kind = getInt(p + 202);
    r.FontSize = getInt(p + 206);
    r.SizeScale = getInt(p + 210);
    r.Color = getInt(p + 214);
    r.FontName = getText(p + 218);
    return r;
}

TLabelRecord ReadLabelRecord(const QString& fileName, int index) {
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
        throw VlmError(QStringLiteral("Файл меток %1 не найден (запись %2)").arg(fileName).arg(index));
    // The size is tested before seeking because a file can be positioned past its end without an
    // error. In a file of 536 bytes index 1 passes, as 2 * 268 = 536, and index 2 throws.
    if (index < 0 || qint64(index + 1) * RecordSize > file.size() || !file.seek(qint64(index) * RecordSize))
        throw VlmError(QStringLiteral("В файле меток %1 нет записи %2").arg(fileName).arg(index));
    return Decode(file.read(RecordSize));
}

int RecordCount(const QString& fileName) {
    const QFileInfo info(fileName);
    // The division drops an incomplete tail, just as the scan does.
    return info.exists() ? int(info.size() / RecordSize) : 0;
}

PointHit FindLabelAt(const QString& fileName, const QPoint& p) {
    PointHit hit;
    forEachRecord(fileName, [&](int k, const TLabelRecord& r) {
        if (p.x() >= r.Value(13) && p.x() <= r.Value(15) && p.y() >= r.Value(14) && p.y() <= r.Value(16)) {
            hit.OwnerKey = r.OwnerKey;
            hit.Kind = r.Kind;
            hit.Record = k;
            hit.Point = p;
        }
        // The scan goes on after a hit so that a later record overwrites it: where records 3 and 7
        // overlap, the result is 7.
        return true;
    });
    return hit;
}

void ToggleLabelsInRect(const QString& fileName, const QRectF& area, bool touching,
                        std::vector<int>& selection) {
    // A rectangle dragged up or to the left has negative sizes, and the comparisons below would
    // then hold for no point.
    const QRectF a = area.normalized();
    auto inside = [&](double x, double y) {
        return x >= a.left() && x <= a.right() && y >= a.top() && y <= a.bottom();
    };
    forEachRecord(fileName, [&](int k, const TLabelRecord& r) {
        const double l = r.Value(13), t = r.Value(14), rt = r.Value(15), b = r.Value(16);
        // Without touching, two opposite corners are enough: if both lie in the upright area, the
        // whole label does.
        const bool take = touching ? inside(l, t) || inside(rt, t) || inside(l, b) || inside(rt, b)
                                   : inside(l, t) && inside(rt, b);
        // With 2 and 5 selected, an area that takes 5 and 6 leaves 2 and 6. Repeating the same
        // area restores the same set, though perhaps in another order.
        if (take) {
            const auto it = std::find(selection.begin(), selection.end(), k);
            if (it == selection.end())
                selection.push_back(k);
            else
                selection.erase(it);
        }
        return true;
    });
}

bool HasLabel(const QString& fileName, double v1, double v2, const QString& text) {
    bool found = false;
    forEachRecord(fileName, [&](int, const TLabelRecord& r) {
        // The scan must stop at the first match, since the next record would overwrite the flag.
        // Exact comparison of the doubles works because the file keeps all their bits.
        found = r.Value(1) == v1 && r.Value(2) == v2 && r.Text == text;
        return !found;
    });
    return found;
}
} // namespace LabelIndex

LabelIndexWriter::LabelIndexWriter(const QString& fileName) : m_file(fileName) {
    if (QFile::exists(fileName) && !QFile::remove(fileName))
        throw VlmError(QStringLiteral("Не удалось удалить файл меток %1").arg(fileName));
    if (!m_file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        throw VlmError(QStringLiteral("Не удалось создать файл меток %1").arg(fileName));
}

// Memory is updated only after the write and the flush succeed, so a failed record is not reported
// as written. After Close the call throws.
void LabelIndexWriter::WriteLabelRecord(const TLabelRecord& rec) {
    if (!m_file.isOpen())
        throw VlmError(QStringLiteral("Файл меток %1 не открыт").arg(m_file.fileName()));
    const QByteArray b = LabelIndex::Encode(rec);
    if (m_file.write(b) != b.size() || !m_file.flush())
        throw VlmError(QStringLiteral("Ошибка записи в файл меток %1").arg(m_file.fileName()));
    // The key is taken from the encoded bytes, not from rec.Text, so it is cut and stripped as in
    // the file: a text of 60 characters is found by its first 50.
    m_anchors[getText(b.constData())].append(qMakePair(rec.Value(1), rec.Value(2)));
    m_records.push_back(LabelIndex::Decode(b));
}

bool LabelIndexWriter::HasLabel(double v1, double v2, const QString& text) const {
    const auto it = m_anchors.constFind(text);
    if (it == m_anchors.constEnd())
        return false;
    for (const QPair<double, double>& a : *it)
        if (a.first == v1 && a.second == v2)
            return true;
    return false;
}
