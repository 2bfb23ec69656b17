/*
 * Writes the rows of a geodetic project as tagged text lines and reads such lines back as row
 * operations. One table of record kinds drives both ways: it gives the columns to select, the keys
 * to write and the database table a line is meant for. Compose and RowCount go through the
 * project's rows in the database, while Parse touches no database and only returns operations with
 * line numbers and file positions. A line whose tag is unknown is passed over in reading, which is
 * how the header and the section titles get by.
 */
#include "geodesy/files/EquFile.h"

#include "common/VlmFunctionsText.h"
#include "platform/VlmError.h"
#include "platform/sql/SqlRun.h"
#include "platform/system/CodePage.h"

#include <QHash>
#include <QSqlQuery>

namespace EquFile {

namespace {
using GeoFileRows::Op;
using GeoFileRows::Table;
using GeoFileRows::Values;

struct Pair {
    const char* key;
    const char* column;
};

// One kind of record: its tag, table and pairs in the order they are written.
struct Kind {
    const char* tag;
    const char* title;
    const char* table;
    // The project's key goes by another column name in pickets and levelling, ID_Geoproject, than
    // in fixed points and stations, ID_Geodetic.
    const char* projectColumn;
    Table target;
    int moveType; // -1: no traverse
    // Selected, written and read in this order; Compose takes the i-th column of the query as the
    // i-th pair's value.
    std::vector<Pair> pairs;
};

// The same key may mean another column from kind to kind: NST is NPoint for a station but
// NChildPoint for a picket. Tags are three characters with the semicolon, a length Parse counts
// on.
const std::vector<Kind>& kinds() {
    static const std::vector<Kind> all = {
        {"ST;",
         "Исходные пункты",
         "Geostation",
         "ID_Geodetic",
         Table::Fixed,
         -1,
         {{"SRT", "SortNumber"},
          {"NST", "NPoint"},
          {"NNV", "NSubPoint"},
          {"PTX", "X"},
          {"PTY", "Y"},
          {"PTZ", "Z"},
          {"DCT", "Dcut"},
          {"LHR", "L"},
          {"LVR", "V"}}},
        {"PN;",
         "Теодолитные хода",
         "Geoproject",
         "ID_Geodetic",
         Table::Station,
         0,
         {{"MVT", "Move"},
          {"SRT", "SortNumber"},
          {"NST", "NPoint"},
          {"NNV", "NSubPoint"},
          {"PTX", "X"},
          {"PTY", "Y"},
          {"PTZ", "Z"},
          {"HPR", "hp"},
          {"HLI", "hh"},
          {"DCT", "Dcut"},
          {"LHR", "L"},
          {"LCT", "Lcut"},
          {"CDL", "EdL"},
          {"CDC", "EdLcut"},
          {"CDX", "EdX"},
          {"CDY", "EdY"},
          {"LVR", "V"},
          {"VCT", "Vcut"}}},
        {"DG;",
         "Засечки",
         "Geopoint",
         "ID_Geoproject",
         Table::Picket,
         1,
         {{"MVT", "Move"},
          {"SRT", "SortNumber"},
          {"NST", "NChildPoint"},
          {"NNV", "NSubPoint"},
          {"PTX", "X"},
          {"PTY", "Y"},
          {"PTZ", "Z"},
          {"HPR", "hp"},
          {"HLI", "hh"},
          {"LHR", "L"},
          {"LCT", "Lcut"},
          {"LVR", "V"},
          {"VCT", "Vcut"}}},
        {"NV;",
         "Нивелирование",
         "Geoheight",
         "ID_Geoproject",
         Table::Levelling,
         2,
         {{"MVT", "Move"},
          {"SRT", "SortNumber"},
          {"NST", "NPoint"},
          {"EXC", "Exces"},
          {"SUP", "Support"},
          {"COR", "Correction"},
          {"CEX", "CorExces"},
          {"PTZ", "Z"}}},
    };
    return all;
}

bool isName(const QString& key) {
    return key == QLatin1String("NST") || key == QLatin1String("NNV");
}
bool isInteger(const QString& key) {
    return key == QLatin1String("MVT") || key == QLatin1String("SUP");
}

// Table and column names cannot be bound as parameters and come from the fixed list above; the
// project's key stays a bound value. Fixed points have no Move among their pairs and are ordered
// by SortNumber alone.
QString selectOf(const Kind& k) {
    QStringList columns;
    for (const Pair& p : k.pairs)
        columns << QString::fromLatin1(p.column);
    QString order = QString::fromLatin1(k.target == Table::Fixed ? "SortNumber" : "Move, SortNumber");
    return QStringLiteral("Select %1 From %2 Where %3 = ? Order By %4")
        .arg(columns.join(QStringLiteral(", ")), QString::fromLatin1(k.table),
             QString::fromLatin1(k.projectColumn), order);
}

// The pairs of a record line after its tag, read left to right; the first
// of a key counts. Names run in quotes up to `";`, other values up to ";".
QHash<QString, QString> pairsOf(const QString& line, qsizetype from) {
    QHash<QString, QString> r;
    const qsizetype n = line.size();
    qsizetype i = from;
    // From SRT=1;NST="A;B";PTX=5,5; this gives SRT as 1, NST as A;B and PTX as 5,5. Each turn
    // moves i past one pair, or past a piece without a key, and the search ends when no further
    // equals sign is left.
    while (i < n) {
        const qsizetype eq = line.indexOf(QLatin1Char('='), i);
        const qsizetype semi = line.indexOf(QLatin1Char(';'), i);
        if (eq < 0)
            break;
        // A semicolon before the next equals sign closes a piece that has no value, as in x;PTX=1;
        // and skipping it keeps x; from becoming part of the key.
        if (semi >= 0 && semi < eq) {
            i = semi + 1;
            continue;
        }
        const QString key = line.mid(i, eq - i).trimmed().toUpper();
        qsizetype v = eq + 1;
        QString value;
        if (isName(key)) {
            if (v < n && line.at(v) == QLatin1Char('"'))
                ++v;
            const qsizetype end = line.indexOf(QStringLiteral("\";"), v);
            value = line.mid(v, end < 0 ? -1 : end - v);
            i = end < 0 ? n : end + 2;
        } else {
            const qsizetype end = line.indexOf(QLatin1Char(';'), v);
            value = line.mid(v, end < 0 ? -1 : end - v);
            i = end < 0 ? n : end + 1;
        }
        if (!r.contains(key))
            r.insert(key, value);
    }
    return r;
}
} // namespace

QString Header() {
    return QStringLiteral("!Vlm6 обменный файл расчёта и уравнивания теодолитных ходов и пикетов");
}

int RowCount(DbConnection& connection, int project) {
    // Counts the same four tables Compose goes through, so the sum is the number of times its step
    // is called.
    int n = 0;
    for (const Kind& k : kinds())
        n += SqlRun::firstRow(connection,
                              QStringLiteral("Select Count(*) From %1 Where %2 = ?")
                                  .arg(QString::fromLatin1(k.table), QString::fromLatin1(k.projectColumn)),
                              {project})
                 .value(0)
                 .toInt();
    return n;
}

QByteArray Compose(DbConnection& connection, int project, const std::function<void()>& step) {
    QStringList lines{Header()};
    for (const Kind& k : kinds()) {
        QSqlQuery q = SqlRun::exec(connection, selectOf(k), {project});
        bool titled = false;
        while (q.next()) {
            // The title waits for the first row, so a kind with no rows leaves no empty section.
            if (!titled) {
                lines << QString() << QString::fromUtf8(k.title);
                titled = true;
            }
            QString line = QString::fromLatin1(k.tag);
            for (int i = 0; i < int(k.pairs.size()); ++i) {
                const QVariant v = q.value(i);
                const QString key = QString::fromLatin1(k.pairs[size_t(i)].key);
                // A null or blank value gets no pair at all; Parse then leaves the column out, SUP
                // excepted.
                if (v.isNull())
                    continue;
                QString text;
                if (isName(key))
                    text = v.toString();
                else if (isInteger(key))
                    text = QString::number(v.toLongLong());
                else
                    text = VlmFunctions::FloatToStrGeneral(v.toDouble(), QLatin1Char(','));
                if (text.trimmed().isEmpty())
                    continue;
                line += isName(key) ? QStringLiteral("%1=\"%2\";").arg(key, text)
                                    : QStringLiteral("%1=%2;").arg(key, text);
            }
            // A row whose values are all null still gives its bare tag line and a step, which
            // keeps the steps equal to RowCount.
            lines << line;
            if (step)
                step();
        }
    }
    return CodePage::toCp1251(lines.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n"));
}

GeoFileRows::Parsed Parse(const QByteArray& bytes, const QString& fileName) {
    GeoFileRows::Parsed r;
    r.size = bytes.size();
    for (const GeoFileRows::Line& l : GeoFileRows::Lines(bytes)) {
        const int lineNo = l.number;
        const qint64 at = l.end;
        const QString line = CodePage::fromCp1251(l.bytes);
        qsizetype start = 0;
        while (start < line.size() && line.at(start).isSpace())
            ++start;
        const Kind* kind = nullptr;
        for (const Kind& k : kinds())
            if (line.mid(start, 3).compare(QLatin1String(k.tag), Qt::CaseInsensitive) == 0)
                kind = &k;
        if (!kind)
            continue;
        const QHash<QString, QString> pairs = pairsOf(line, start + 3);
        Op op;
        op.table = kind->target;
        op.line = lineNo;
        op.position = at;
        QString text;
        try {
            for (const Pair& p : kind->pairs) {
                const QString key = QString::fromLatin1(p.key);
                const QString column = QString::fromLatin1(p.column);
                text = pairs.value(key);
                const QString trimmed = text.trimmed();
                // CEX is written by Compose but not read back, so CorExces gets no value from the
                // file.
                if (key == QLatin1String("CEX"))
                    continue;
                if (isName(key)) {
                    // Trimming only decides whether there is a name; the text is passed on with
                    // its spaces.
                    if (!trimmed.isEmpty())
                        op.values.append({column, text});
                } else if (key == QLatin1String("SUP")) {
                    // A missing SUP and SUP=0 both give a null, which is passed on as a value
                    // rather than left out: applying the operation then clears Support.
                    const int support = trimmed.isEmpty() ? 0 : VlmFunctions::StrToIntLenient(trimmed);
                    op.values.append({column, support != 0 ? QVariant(support) : QVariant()});
                } else if (trimmed.isEmpty()) {
                    continue;
                } else if (key == QLatin1String("MVT")) {
                    op.values.append({column, VlmFunctions::StrToIntLenient(trimmed)});
                } else {
                    const double value = VlmFunctions::StrToFloatLocal(trimmed);
                    // A zero normally counts as no value and is dropped, so PTZ=0 sets nothing.
                    // SortNumber keeps its zero, and so do X and Y of fixed points and stations; a
                    // picket's PTX=0 is dropped.
                    const bool keepZero = key == QLatin1String("SRT") ||
                                          ((key == QLatin1String("PTX") || key == QLatin1String("PTY")) &&
                                           (kind->target == Table::Fixed || kind->target == Table::Station));
                    if (value == 0 && !keepZero)
                        continue;
                    if (key == QLatin1String("DCT") || key == QLatin1String("LCT") ||
                        key == QLatin1String("VCT"))
                        GeoFileRows::AddAngle(op.values, column, value);
                    else
                        op.values.append({column, value});
                }
            }
        } catch (const VlmError& e) {
            // One bad number gives up the whole file: the operations of the good lines before it
            // go too, so the caller is not handed a half-read file to apply.
            r.ops.clear();
            r.error = GeoFileRows::LineError(fileName, lineNo, e.message());
            return r;
        }
        r.ops.append(op);
        // The traverse operation comes right after its row because it takes the Move of the row
        // last posted in that table; another row of the table between them would change which
        // traverse is made.
        if (kind->moveType >= 0) {
            Op move;
            move.kind = Op::Kind::EnsureMoveOfLast;
            move.table = kind->target;
            move.moveType = kind->moveType;
            move.line = lineNo;
            move.position = at;
            r.ops.append(move);
        }
    }
    return r;
}

} // namespace EquFile
