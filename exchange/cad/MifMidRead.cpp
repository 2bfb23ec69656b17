// The objects of a ".mif" text read into runs of points.
#include "exchange/cad/MifMid.h"
#include "platform/QuotedText.h"
#include "platform/VlmError.h"

#include <cmath>

namespace MifMid {
namespace {
// The data part of a ".mif" text as words over its lines.
class Words {
public:
    // The text is kept by reference and must outlive this object; the name is copied for the
    // messages.
    Words(const QByteArray& text, const QString& name) : m_text(text), m_name(name) {}

    // The next line with a word on it; false at the end.
    bool nextLine() {
        while (m_at < m_text.size()) {
            qsizetype end = m_text.indexOf('\n', m_at);
            if (end < 0)
                end = m_text.size();
            m_line = m_text.mid(m_at, end - m_at).trimmed();
            // After a last line without a line end this stands one past the size, which ends the
            // loop; offset then reports that value too.
            m_at = end + 1;
            // Blank lines are counted although they are skipped, so messages name the line as an
            // editor shows it.
            ++m_lineNo;
            m_words = m_line.simplified().split(' ');
            m_word = 0;
            if (!m_line.isEmpty())
                return true;
        }
        // With no words left, keyword gives an empty text and word tries the next line again, so
        // its message about the file's end is reached.
        m_words.clear();
        m_word = 0;
        return false;
    }
    const QByteArray& line() const { return m_line; }
    QByteArray keyword() const { return m_words.isEmpty() ? QByteArray() : m_words.first().toLower(); }
    // The words left on the current line after the keyword.
    qsizetype left() const { return m_words.size() - m_word; }
    void skipWord() { ++m_word; }
    // The next word, going on to the next lines when the current one is used up.
    QByteArray word(const char* what) {
        while (m_word >= m_words.size())
            if (!nextLine())
                fail(QStringLiteral("файл кончился, ожидалось: %1").arg(QString::fromUtf8(what)));
        return m_words[m_word++];
    }
    double number(const char* what) {
        const QByteArray w = word(what);
        bool ok = false;
        const double v = w.toDouble(&ok);
        if (!ok || !std::isfinite(v))
            fail(QStringLiteral("%1 не число (%2)")
                     .arg(quotedText(QLatin1String(w), u'"', u'"'), QString::fromUtf8(what)));
        return v;
    }
    int count(const char* what) {
        const QByteArray w = word(what);
        bool ok = false;
        const int n = w.toInt(&ok);
        // toInt also refuses a number beyond the int range, so an oversized count ends here.
        if (!ok || n < 0)
            fail(QStringLiteral("%1 не количество (%2)")
                     .arg(quotedText(QLatin1String(w), u'"', u'"'), QString::fromUtf8(what)));
        return n;
    }
    [[noreturn]] void fail(const QString& what) const {
        throw VlmError(QStringLiteral("Файл %1, строка %2: %3").arg(m_name).arg(m_lineNo).arg(what));
    }
    qsizetype offset() const { return m_at; }

private:
    const QByteArray& m_text;
    QString m_name;
    qsizetype m_at = 0;
    int m_lineNo = 0;
    QByteArray m_line;
    QList<QByteArray> m_words;
    qsizetype m_word = 0;
};

ImportedRun::Run points(Words& w, int n) {
    ImportedRun::Run run;
    // The points are read one by one with no room made for n beforehand, so a count larger than
    // the file ends in the message about the file's end and not in a huge allocation.
    for (int i = 0; i < n; ++i) {
        ImportedRun::Point p;
        p.x = w.number("координата x");
        p.y = w.number("координата y");
        run.append(p);
    }
    ImportedRun::Close(run);
    return run;
}

void skipNumbers(Words& w, int n, const char* what) {
    for (int i = 0; i < n; ++i)
        w.number(what);
}
} // namespace

QVector<ImportedRun::Run> Read(const QByteArray& text, const QString& name,
                               const std::function<bool(qint64)>& progress, bool* stopped) {
    QVector<ImportedRun::Run> runs;
    if (stopped)
        *stopped = false;
    Words w(text, name);
    bool data = false;
    while (w.nextLine()) {
        // Asked once per line this loop starts on. The points of an object are read inside one
        // turn, so a long polygon passes without a question.
        if (progress && !progress(w.offset())) {
            if (stopped)
                *stopped = true;
            return {};
        }
        const QByteArray key = w.keyword();
        if (!data) {
            // The "Data" line itself is used up here; objects begin on the next line with a word.
            data = key.startsWith("data");
            continue;
        }
        // Steps over the keyword, so the next word read is the object's first argument, on this
        // line or a later one.
        w.skipWord();
        auto add = [&](ImportedRun::Run run) {
            if (!run.isEmpty())
                runs.append(std::move(run));
        };
        if (key == "region") {
            // Each polygon is its own count followed by its points, so points must use up exactly
            // that many before the next count is read.
            const int polygons = w.count("число полигонов");
            for (int i = 0; i < polygons; ++i)
                add(points(w, w.count("число точек полигона")));
        } else if (key == "pline") {
            int sections = 1;
            // "Pline 3" has one section whose count is the next word; "Pline Multiple 2" has two,
            // each with its own count. value(1) is empty when the keyword stands alone, which then
            // means one section.
            if (w.left() > 0 && w.line().simplified().split(' ').value(1).toLower() == "multiple") {
                w.skipWord();
                sections = w.count("число частей");
            }
            for (int i = 0; i < sections; ++i)
                add(points(w, w.count("число точек линии")));
        } else if (key == "line") {
            add(points(w, 2));
        } else if (key == "multipoint") {
            add(points(w, w.count("число точек")));
        } else if (key == "point") {
            skipNumbers(w, 2, "координата точки");
        } else if (key == "text") {
            // The text itself is on this line or alone on the next one.
            if (w.left() == 0)
                w.nextLine();
            // Leaves the line with the text whatever words are on it, so digits inside the quotes
            // are not taken for the frame's four numbers.
            w.nextLine();
            skipNumbers(w, 4, "рамка текста");
        } else if (key == "arc") {
            // Four numbers of the frame and two angles. They are read as numbers, so a malformed
            // one is refused even though the object is dropped.
            skipNumbers(w, 6, "дуга");
        } else if (key == "rect" || key == "ellipse") {
            skipNumbers(w, 4, "прямоугольник");
        } else if (key == "roundrect") {
            // The fifth number is the rounding of the corners.
            skipNumbers(w, 5, "прямоугольник");
        }
        // Everything else (styles, "none", collection heads) is passed over.
    }
    return runs;
}

} // namespace MifMid
