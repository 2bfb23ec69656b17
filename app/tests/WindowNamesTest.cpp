// Every window the program asks a folder's registry for by a written name is
// in that registry's table: a misspelt or dropped name would only show when
// the command runs.
#include "directories/FDirectory.h"
#include "documents/DocumentWindowsUi.h"
#include "forms/CardKitUi.h"
#include "geodesy/LstProject.h"
#include "map/MapWindowsUi.h"
#include "register/records/RegisterWindowsUi.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QRegularExpression>
#include <gtest/gtest.h>

#include <functional>
#include <map>

using namespace Qt::StringLiterals;

namespace {
// The source tree: the test data lie in app/tests/data.
QString sourceRoot() {
    return QDir::cleanPath(QStringLiteral(VLM_TEST_DATA "/../../.."));
}

// The text without its comments; string and character literals kept.
QString withoutComments(const QString& text) {
    QString out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (c == '"'_L1 || c == '\''_L1) {
            const qsizetype start = i;
            for (++i; i < text.size() && text[i] != c; ++i)
                if (text[i] == '\\'_L1)
                    ++i;
            out += text.mid(start, i - start + 1);
        } else if (text.mid(i, 2) == "//"_L1) {
            while (i < text.size() && text[i] != '\n'_L1)
                ++i;
            out += '\n'_L1;
        } else if (text.mid(i, 2) == "/*"_L1) {
            const qsizetype end = text.indexOf("*/"_L1, i + 2);
            i = end < 0 ? text.size() : end + 1;
            out += ' '_L1;
        } else {
            out += c;
        }
    }
    return out;
}

// The first argument of the call whose opening parenthesis is at `open`.
QString firstArgument(const QString& text, qsizetype open) {
    int depth = 0;
    for (qsizetype i = open + 1; i < text.size(); ++i) {
        const QChar c = text[i];
        if (c == '"'_L1) {
            for (++i; i < text.size() && text[i] != '"'_L1; ++i)
                if (text[i] == '\\'_L1)
                    ++i;
        } else if (c == '('_L1) {
            ++depth;
        } else if (c == ')'_L1 || (c == ','_L1 && depth == 0)) {
            if (depth == 0)
                return text.mid(open + 1, i - open - 1);
            --depth;
        }
    }
    return {};
}

// The names an argument writes: its string literals outside any call but
// the wrappers that only make a string of one ("X", u"X"_s,
// QStringLiteral("X"), QString::fromLatin1("X"), a choice between two such).
QStringList writtenNames(QString argument) {
    static const QRegularExpression wrapped(
        uR"((?:QStringLiteral|QString::fromLatin1|QString::fromUtf8|QLatin1String|QLatin1StringView)\s*\(\s*("[^"]*")\s*\))"_s);
    static const QRegularExpression suffixed(uR"(u?("[^"]*")(?:_s|_L1)?)"_s);
    argument.replace(wrapped, u"\\1"_s);
    argument.replace(suffixed, u"\\1"_s);
    QStringList names;
    int depth = 0;
    for (qsizetype i = 0; i < argument.size(); ++i) {
        const QChar c = argument[i];
        if (c == '('_L1) {
            ++depth;
        } else if (c == ')'_L1) {
            --depth;
        } else if (c == '"'_L1) {
            const qsizetype end = argument.indexOf('"'_L1, i + 1);
            if (end < 0)
                break;
            if (depth == 0)
                names << argument.mid(i + 1, end - i - 1);
            i = end;
        }
    }
    return names;
}

struct Use {
    QString name;
    QString where;
};

// Every name written in the program's sources (tests, benches and fuzz
// seeds left out) as the first argument of <Namespace>::exec, ::window or
// ::existing, by namespace.
std::map<QString, QList<Use>> namesInTheSources() {
    std::map<QString, QList<Use>> uses;
    static const QRegularExpression call(
        uR"(\b(RegisterWindows|DocumentWindows|MapWindows|GeodesyWindows|DirectoryWindows)::(?:exec|window|existing)\s*\()"_s);
    const QDir root(sourceRoot());
    QDirIterator it(root.path(), {u"*.cpp"_s, u"*.h"_s}, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString file = it.next();
        const QString rel = root.relativeFilePath(file);
        if (rel.contains("/tests/"_L1) || rel.startsWith("build"_L1) || rel.startsWith("bench/"_L1) ||
            rel.contains("fuzz"_L1))
            continue;
        QFile f(file);
        if (!f.open(QIODevice::ReadOnly))
            continue;
        const QString text = withoutComments(QString::fromUtf8(f.readAll()));
        for (auto m = call.globalMatch(text); m.hasNext();) {
            const QRegularExpressionMatch found = m.next();
            const qsizetype line = text.left(found.capturedStart()).count('\n'_L1) + 1;
            for (const QString& name : writtenNames(firstArgument(text, found.capturedEnd() - 1)))
                uses[found.captured(1)] << Use{name, rel + u':' + QString::number(line)};
        }
    }
    return uses;
}
} // namespace

TEST(WindowNames, EveryNameWrittenInTheProgramIsInItsRegistry) {
    const std::map<QString, std::function<Forms::WindowRegistry&()>> registries{
        {u"RegisterWindows"_s, &RegisterWindows::windows},
        {u"DocumentWindows"_s, &DocumentWindows::windows},
        {u"MapWindows"_s, &MapWindows::windows},
        {u"GeodesyWindows"_s, &GeodesyWindows::windows},
        {u"DirectoryWindows"_s, &DirectoryWindows::windows},
    };
    const std::map<QString, QList<Use>> uses = namesInTheSources();
    for (const auto& [space, registry] : registries) {
        SCOPED_TRACE(space.toStdString());
        // The scan finds the calls of every registry, and its table is not empty.
        ASSERT_TRUE(uses.contains(space));
        EXPECT_FALSE(registry().names().isEmpty());
        for (const Use& use : uses.at(space))
            EXPECT_TRUE(registry().knows(use.name))
                << use.where.toStdString() << ": \"" << use.name.toStdString() << "\" is not in the table";
    }
}

// The scan itself: the names it reads from the forms a call is written in.
TEST(WindowNames, NamesAreReadFromEveryWrittenForm) {
    const struct {
        const char* call;
        QStringList names;
    } cases[] = {
        {R"(exec("ListArea", mode))", {u"ListArea"_s}},
        {R"(exec(u"ListArea"_s, mode))", {u"ListArea"_s}},
        {R"(window(QStringLiteral("NewGosakt")))", {u"NewGosakt"_s}},
        {R"(exec(QString::fromLatin1("ListBank"), QStringLiteral("Edit")))", {u"ListBank"_s}},
        {R"(exec(people ? QStringLiteral("SeekPeople")
                       : QStringLiteral("SeekFirm"), mode))",
         {u"SeekPeople"_s, u"SeekFirm"_s}},
        {R"(exec(Books::EntryEditor(books->fieldByName(QStringLiteral("ID_Type")).AsInteger()), mode))", {}},
        {R"(existing(name))", {}},
    };
    for (const auto& c : cases) {
        const QString text = QString::fromUtf8(c.call);
        EXPECT_EQ(writtenNames(firstArgument(text, text.indexOf('('_L1))), c.names) << c.call;
    }
    EXPECT_EQ(withoutComments(u"a(\"x // y\") // z(\"w\")\nb /* c(\"d\") */ e"_s),
              u"a(\"x // y\") \nb   e"_s);
}
