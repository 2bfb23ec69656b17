#pragma once
#include "common/PrecisionRounding.h"
#include "exchange/points/PointPane.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <optional>

class DbaseReader;

// The point files of outside survey and mapping programs, read into the
// import pane. Each reader is a function of the file's bytes: the lines it
// gives the pane, the start line and, for most kinds, the offset option.
// The kind is the file name's last three characters in any case.
namespace PointFiles {

// The kinds by their three-letter ending; the table of what the window's
// "Считать из файла" menu offers follows the same order.
enum class Kind { XYZ, PTS, CSV, ARE, WOR, DBF, IN4, I15, GBD, CAT, USR, ICS, ART, TXT };
constexpr int kKinds = 14;
// The kind of a file name (trimmed; its last three characters upper-cased);
// none for any other ending.
std::optional<Kind> KindOf(const QString& fileName);
QString Ending(Kind kind);

// What the readers need of the window: its offsets and options, the
// coordinate decimals and the "Импорт из Mapinfo" setting (true: "YX").
struct Options {
    const PointPane* Pane = nullptr;
    Precision::PrecisionSettings Precision;
    bool MapInfoYX = false;
};

struct Result {
    PointLines Lines;
    int Start = 0;
    std::optional<PointPane::Offset> Offset; // none: unchanged
    int Dropped = 0;                         // lines of an undefined layout, left out
    // A PTS file without a point line (one whose second and third words,
    // X and Y, hold digits) from the start line on.
    bool NoPoints = false;
};

// Reads bytes of one kind other than DBF. Texts are Windows-1251; lines
// break at CR LF, LF or CR. A number that cannot be read throws VlmError
// naming the line (from 1).
Result Read(Kind kind, const QByteArray& bytes, const Options& options);
// A dBASE table: number = the record, code field 1, X field 4, Y field 5,
// height field 3.
Result ReadDbf(DbaseReader& table, const Options& options);
// The file of that name, by its ending; none for an ending no reader takes.
// Errors name the file.
std::optional<Result> ReadFile(const QString& path, const Options& options);

// The pane takes a result: its lines, the start line and the offset option.
void Apply(PointPane& pane, const Result& result);

// The start line and whether the lines show a minus after a blank, by the
// first 18 lines, the one that ends the header and the second-to-last
// line; strictMinus leaves out " - ".
struct Header {
    int Start = 1;
    bool Negative = false;
};
Header DetectHeader(const PointLines& lines, bool strictMinus);

} // namespace PointFiles
