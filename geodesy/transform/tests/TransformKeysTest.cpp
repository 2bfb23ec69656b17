// Transformation keys: the fit from common points, pasted points, the keys
// file and the key window's choice of what to show, save and apply.
#include "geodesy/transform/CalcShift.h"
#include "geodesy/transform/CalcTransform.h"
#include "platform/VlmError.h"
#include "platform/system/CodePage.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

using CalcTransform::CommonPoint;

namespace {
CommonPoint point(double x1, double y1, double x2, double y2, std::optional<bool> active = true) {
    CommonPoint p;
    p.Active = active;
    p.X1 = x1;
    p.Y1 = y1;
    p.X2 = x2;
    p.Y2 = y2;
    return p;
}
QString u(const char* s) {
    return QString::fromUtf8(s);
}
} // namespace

TEST(TransformKeyFit, ShiftRotationAndTooFewPoints) {
    // A pure shift.
    QVector<CommonPoint> shift;
    for (auto [x, y] : {std::pair{0.0, 0.0}, {100, 0}, {100, 100}, {0, 100}})
        shift << point(x, y, x + 5000, y - 300);
    CalcTransform::TransformKey k = CalcTransform::FitKey(shift);
    EXPECT_NEAR(k.Kof, 1, 1e-12);
    EXPECT_NEAR(k.SinA, 0, 1e-12);
    EXPECT_NEAR(k.CosA, 1, 1e-12);
    EXPECT_NEAR(k.Cx, 5000, 1e-9);
    EXPECT_NEAR(k.Cy, -300, 1e-9);

    // Beyond 90°: the quadrant is kept (120° is cos -0.5, sin 0.866).
    QVector<CommonPoint> turned;
    const double a = 120 * M_PI / 180;
    for (auto [x, y] : {std::pair{0.0, 0.0}, {10, 0}, {0, 10}})
        turned << point(x, y, std::cos(a) * x - std::sin(a) * y, std::cos(a) * y + std::sin(a) * x);
    k = CalcTransform::FitKey(turned);
    EXPECT_NEAR(k.CosA, -0.5, 1e-12);
    EXPECT_NEAR(k.SinA, std::sin(a), 1e-12);

    // Rows whose Active is null or false do not count; one point, or points
    // on one place, give the message.
    const QString message = u("Недостаточно параметров для расчёта !");
    const struct {
        const char* what;
        QVector<CommonPoint> points;
    } tooFew[] = {
        {"none", {}},
        {"one", {point(1, 2, 3, 4)}},
        {"coinciding", {point(1, 2, 3, 4), point(1, 2, 5, 6)}},
        {"others inactive", {point(1, 2, 3, 4), point(5, 5, 9, 9, std::nullopt), point(7, 7, 1, 1, false)}},
    };
    for (const auto& c : tooFew) {
        try {
            CalcTransform::FitKey(c.points);
            ADD_FAILURE() << c.what;
        } catch (const VlmError& e) {
            EXPECT_EQ(e.message(), message) << c.what;
        }
    }
    QVector<CommonPoint> mixed = shift;
    mixed << point(50, 50, 0, 0, std::nullopt) << point(60, 60, 0, 0, false);
    EXPECT_NEAR(CalcTransform::FitKey(mixed).Cx, 5000, 1e-9);
}

TEST(TransformKeyFit, PastedPoints) {
    const QVector<CommonPoint> rows = CalcTransform::ParsePastedPoints(
        u("1\t100,5\t200.25\t3\t1100\t1200\t4\r\n\r\n   \r\nп2 10 20\n3 1 2 3 4 5 6 7 8\nА x y"));
    ASSERT_EQ(rows.size(), 4);
    EXPECT_EQ(rows[0].Name, QStringLiteral("1"));
    EXPECT_EQ(rows[0].X1, 100.5);
    EXPECT_EQ(rows[0].Y1, 200.25);
    EXPECT_EQ(rows[0].Z2, 4);
    EXPECT_EQ(rows[1].Name, u("п2"));
    EXPECT_EQ(rows[1].Y1, 20);
    EXPECT_EQ(rows[1].X2, 0);   // missing words give 0
    EXPECT_EQ(rows[2].Z2, 678); // the seventh word takes the rest of the line, read leniently
    EXPECT_EQ(rows[3].X1, 0);
    for (const CommonPoint& p : rows)
        EXPECT_TRUE(p.Active.value_or(false));
    const CommonPoint s = CalcTransform::Swapped(rows[0]);
    EXPECT_EQ(s.X1, 1100);
    EXPECT_EQ(s.X2, 100.5);
    EXPECT_EQ(s.Z1, 4);
}

TEST(TransformKeyFile, RecordsNamesAndSaving) {
    QTemporaryDir dir;
    const QString file = CalcShift::KeysFile(dir.path());
    EXPECT_TRUE(CalcShift::LoadKeys(file).isEmpty());

    // "Призвольные параметры ..." saved twice appends two records.
    CalcShift::KeyChoice choice;
    choice.Name = u("Місцева система");
    choice.Cx = QStringLiteral("5400000,5");
    choice.CosA = QStringLiteral("1");
    choice.Save(file);
    choice.Name = u("Друга");
    choice.Save(file);
    QFile f(file);
    EXPECT_EQ(f.size(), 2 * 296);
    QVector<CalcShift::TSystemKey> keys = CalcShift::LoadKeys(file);
    ASSERT_EQ(keys.size(), 2);
    EXPECT_EQ(keys[0].Name, u("Місцева система"));
    EXPECT_EQ(keys[0].Key.Cx, 5400000.5);
    // Windows-1251 on disk, the length byte first.
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray bytes = f.readAll();
    f.close();
    EXPECT_EQ(int(static_cast<unsigned char>(bytes[0])), u("Місцева система").size());
    EXPECT_EQ(bytes.mid(1, 15), CodePage::toCp1251(u("Місцева система")));

    // Whole records only; what follows a name in its field stays as read.
    QByteArray odd = bytes;
    odd[1 + 100] = 'Z';
    odd.append("tail");
    const QVector<CalcShift::TSystemKey> read = CalcShift::ReadKeys(odd);
    ASSERT_EQ(read.size(), 2);
    EXPECT_EQ(CalcShift::WriteKeys(read), odd.left(2 * 296));

    // A stored key chosen shows its name and values; saved at once, that
    // record is rewritten with the same name and values.
    const double sinA = std::sin(0.3), cosA = std::cos(0.3);
    keys[1].Key = {123.456789012345678, -9.87654321098765, 1.000123456789, sinA, cosA};
    CalcShift::SaveKeys(file, keys);
    CalcShift::KeyChoice shown;
    shown.Keys = CalcShift::LoadKeys(file);
    shown.Name = QStringLiteral("typed");
    shown.Cx = QStringLiteral("1");
    shown.Choose(2);
    EXPECT_EQ(shown.Name, u("Друга"));
    EXPECT_EQ(shown.Cx, QStringLiteral("123,456789012346"));
    shown.Save(file);
    const QVector<CalcShift::TSystemKey> again = CalcShift::LoadKeys(file);
    ASSERT_EQ(again.size(), 2);
    EXPECT_EQ(again[1].Name, u("Друга"));
    EXPECT_EQ(again[1].Key.Cx, 123.456789012345678);
    EXPECT_EQ(again[1].Key.SinA, sinA);
    EXPECT_EQ(again[1].Key.CosA, cosA);
    // Edited after choosing: the edit is what gets written.
    shown.Kof = QStringLiteral("2");
    shown.Save(file);
    EXPECT_EQ(CalcShift::LoadKeys(file)[1].Key.Kof, 2);
    EXPECT_EQ(CalcShift::LoadKeys(file)[1].Key.Cx, 123.456789012345678);
}

TEST(TransformKeyFile, NonFiniteKeyListedButNotApplied) {
    QVector<CalcShift::TSystemKey> keys{CalcShift::MakeKey(QStringLiteral("bad"), {0, 0, 1, 0, 1})};
    keys[0].Key.Kof = std::numeric_limits<double>::quiet_NaN();
    const QByteArray bytes = CalcShift::WriteKeys(keys);
    CalcShift::KeyChoice choice;
    choice.Keys = CalcShift::ReadKeys(bytes);
    EXPECT_EQ(choice.Entries(), (QStringList{u("Призвольные параметры ..."), QStringLiteral("bad")}));
    choice.Choose(1);
    try {
        choice.ToApply();
        ADD_FAILURE();
    } catch (const VlmError& e) {
        EXPECT_TRUE(e.message().contains(QStringLiteral("\"bad\"")));
    }
    EXPECT_EQ(CalcShift::WriteKeys(choice.Keys), bytes);
    choice.Choose(0);
    EXPECT_NO_THROW(choice.ToApply());
}

// A save killed while it writes leaves the old file as it was.
TEST(TransformKeyFile, KilledSaveKeepsTheOldFile) {
    QTemporaryDir dir;
    const QString file = CalcShift::KeysFile(dir.path());
    const QVector<CalcShift::TSystemKey> old{CalcShift::MakeKey(QStringLiteral("old"), {1, 2, 1, 0, 1})};
    CalcShift::SaveKeys(file, old);
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray before = f.readAll();
    f.close();

    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // Files may grow to 600 bytes: the write of 40 records is cut off
        // by SIGXFSZ half-way.
        rlimit limit{600, 600};
        setrlimit(RLIMIT_FSIZE, &limit);
        QVector<CalcShift::TSystemKey> many(40, CalcShift::MakeKey(QStringLiteral("new"), {}));
        try {
            CalcShift::SaveKeys(file, many);
        } catch (...) {
            _exit(3);
        }
        _exit(0);
    }
    int status = 0;
    waitpid(child, &status, 0);
    EXPECT_FALSE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), before);
}
