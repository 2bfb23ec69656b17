#pragma once
#include <QFile>
#include <QHash>
#include <QPair>
#include <QPoint>
#include <QRectF>
#include <QString>
#include <QVector>

#include <array>
#include <cstdint>
#include <vector>

// One label of the parcel picture as the label index keeps it. Values are
// numbered from 1 (Values[0] is value 1): 1 and 2 the anchor, 9 and 10 the
// text origin in device pixels, 13 to 16 the text's rectangle in device
// pixels (left, top, right, bottom).
struct TLabelRecord {
    QString Text;
    int32_t OwnerKey = 0;
    int32_t FirstIndex = 0;
    int32_t SecondIndex = 0;
    int32_t VertexKey = 0;
    int32_t Kind = 0;
    std::array<double, 16> Values{};
    QString FontName;
    double Angle = 0;
    int32_t FontSize = 0;
    int32_t SizeScale = 0;
    int32_t Color = 0;

    double& Value(int n) { return Values[size_t(n - 1)]; }
    double Value(int n) const { return Values[size_t(n - 1)]; }
    // Clears every field for the next label.
    void Reset() { *this = TLabelRecord(); }
};

// Label kinds.
namespace LabelKind {
constexpr int SegmentLength = 1;
constexpr int PointNumber = 2;
constexpr int ParcelCaption = 3;
constexpr int NoteText = 4;
constexpr int PlanArea = 5;
constexpr int SoilArea = 6;
constexpr int AdjacencyLetter = 7;
constexpr int OtherSymbol = 8;
constexpr int DirectionAngle = 9;
constexpr int InnerAngle = 10;
constexpr int ServitudeArea = 15;
constexpr int NorthHandle = 20;
constexpr int ContourCaption = 23;
} // namespace LabelKind

// The label index "vlm.lbl": headerless records of 268 bytes, little-endian,
// texts in Windows-1251 cut or blank-padded to 50 bytes.
namespace LabelIndex {
constexpr int RecordSize = 268;
constexpr int TextSize = 50;

QString FileName(); // "vlm.lbl" in the program folder

QByteArray Encode(const TLabelRecord& rec);
// Text and font name come back without blanks at either end.
TLabelRecord Decode(const QByteArray& bytes);

// Reads record `index` of the file; throws VlmError naming the file and the
// record when the file is missing or the record lies past its end.
TLabelRecord ReadLabelRecord(const QString& fileName, int index);
int RecordCount(const QString& fileName);

// The label under a point: the last record drawn whose rectangle holds the
// point, edges included. Owner and kind 0 when none does.
struct PointHit {
    int OwnerKey = 0;
    int Kind = 0;
    int Record = -1;
    QPoint Point;
};
PointHit FindLabelAt(const QString& fileName, const QPoint& p);

// Records whose rectangle lies inside `area` (edges included) or, touching, has a corner in
// it, toggled in `selection` (record numbers): added when absent, removed
// when present.
void ToggleLabelsInRect(const QString& fileName, const QRectF& area, bool touching,
                        std::vector<int>& selection);

// Whether a record has exactly the anchor (v1, v2) and, blanks removed at
// both ends, the text (case-sensitive).
bool HasLabel(const QString& fileName, double v1, double v2, const QString& text);
} // namespace LabelIndex

// The composition's writer: starts the file anew and appends one record per
// label; the file is flushed after every record so that lookups made during
// the composition see everything written so far.
class LabelIndexWriter {
public:
    // Deletes an existing file and creates it empty; throws VlmError when it
    // cannot.
    explicit LabelIndexWriter(const QString& fileName);
    void WriteLabelRecord(const TLabelRecord& rec);
    void Close() { m_file.close(); }
    // The records written so far, as the file gives them back.
    const std::vector<TLabelRecord>& Records() const { return m_records; }
    // LabelIndex::HasLabel over the records written so far, answered from
    // memory: the file holds exactly these records, and a composition asks
    // once per label.
    bool HasLabel(double v1, double v2, const QString& text) const;

private:
    QFile m_file;
    std::vector<TLabelRecord> m_records;
    // Anchors (values 1 and 2) by the text as the file gives it back.
    QHash<QString, QVector<QPair<double, double>>> m_anchors;
};
