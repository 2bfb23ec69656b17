/*
 * Checks the parser that turns a text line into a map point, the two-point transformation of a
 * point list, and two QPainter helpers that deal with the world transform. The tests pass no state
 * to each other. The parser tests fill the point with old values first, because a line may leave
 * the number as it was. The transformation tests share a four-point sample and, apart from the
 * error case, use its first two points as the source pair. The drawing tests paint into an
 * in-memory QImage and judge the transform or the pixels.
 */
#include "common/VlmFunctions.h"
#include "platform/VlmError.h"

#include <QImage>
#include <QPainter>

#include <gtest/gtest.h>

#include <cmath>

using namespace VlmFunctions;

// The words are number, X, Y, H, name and code, split at runs of blanks or tabs, and a comma may
// stand for the decimal point. Words that are absent give 0 or an empty string, but an absent
// number leaves the old one in place.
TEST(PointLine, ParsesSixWords) {
    constexpr int kKept = -7; // the number the point had before
    struct Case {
        const char* line;
        int number;
        double x, y, h;
        const char* name;
        const char* code;
    } cases[] = {
        {"12 5450.45 1234.89 150.2 A1 12", 12, 5450.45, 1234.89, 150.2, "A1", "12"},
        {"12\t5450,45 \t 1234.89\t\t150.2   A1\t12", 12, 5450.45, 1234.89, 150.2, "A1", "12"},
        {"12 5450.45 1234.89", 12, 5450.45, 1234.89, 0, "", ""},
        // A leading blank or tab is an empty number word: the number stays.
        {" 5450.45 1234.89 100", kKept, 5450.45, 1234.89, 100, "", ""},
        {"   5450.45 1234.89 100 A1", kKept, 5450.45, 1234.89, 100, "A1", ""},
        {"\t5450.45\t1234.89", kKept, 5450.45, 1234.89, 0, "", ""},
        {"12 5450.45 1234.89 100  ", 12, 5450.45, 1234.89, 100, "", ""}, // trailing blanks
        {"12 1 2 3 A1 12 dropped", 12, 1, 2, 3, "A1", "12"},
        {"12.5 1 2", 12, 1, 2, 0, "", ""}, // number rounded half to even
        {"13.5 1 2", 14, 1, 2, 0, "", ""},
        {"7 -1.5 x2 3m", 7, -1.5, 2, 3, "", ""}, // stray characters dropped
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        TMapPoint p;
        // Old values go in first to show what the parser overwrites: for "12 5450.45 1234.89" the
        // name "old" must become empty, while a line with a leading blank must leave -7.
        p.Number = kKept;
        p.Name = "old";
        p.Code = "old";
        ParsePointLine(QString::fromUtf8(c.line), p);
        EXPECT_EQ(p.Number, c.number);
        EXPECT_DOUBLE_EQ(p.X, c.x);
        EXPECT_DOUBLE_EQ(p.Y, c.y);
        EXPECT_DOUBLE_EQ(p.H, c.h);
        EXPECT_EQ(p.Name, QString::fromUtf8(c.name));
        EXPECT_EQ(p.Code, QString::fromUtf8(c.code));
    }
}

TEST(PointLine, EmptyLineKeepsTheNumberAndLongNamesAreCut) {
    TMapPoint p;
    p.Number = 33;
    p.X = 5;
    ParsePointLine("", p);
    EXPECT_EQ(p.Number, 33);
    EXPECT_EQ(p.X, 0);
    // The name is the fifth word, so four numbers precede it. Its 300 characters are cut to 255
    // without an error.
    ParsePointLine("1 2 3 4 " + QString(300, u'N'), p);
    EXPECT_EQ(p.Name.size(), 255);
}

// A comma counts as a decimal separator, so "1,234.5" holds two of them and is refused instead of
// being read as 1234.5 with a thousands mark.
TEST(PointLine, TwoSeparatorsInACoordinateFail) {
    TMapPoint p;
    EXPECT_THROW(ParsePointLine("1 1,234.5 10", p), VlmError);
}

// Only finite numbers come out of a line: infinity and not-a-number
// spellings and values beyond a double are refused, and an exponent form is
// the number it writes, never its digits run together.
TEST(PointLine, NumbersAreFiniteAndExponentsRead) {
    // The spellings are tried in the number, X, Y and H positions. 1e300 is a finite double, yet
    // it is refused as a point number.
    for (const char* line : {"1 inf 5", "1 5 -INF", "1 NaN 5", "1 5 5 nan", "1 Infinity 5", "inf 1 2",
                             "1 1e400 5", "1 5 -1,5E+309", "1e300 1 2"}) {
        TMapPoint p;
        try {
            ParsePointLine(QString::fromLatin1(line), p);
            // This failure is not fatal, so the remaining lines are still tried.
            ADD_FAILURE() << "no error for " << line;
        } catch (const VlmError& e) {
            EXPECT_FALSE(e.message().isEmpty()) << line;
        }
    }
    // Overflow without an exponent: 400 nines are far above the largest double, about 1.8e308.
    const std::string digits400(400, '9');
    TMapPoint p;
    EXPECT_THROW(ParsePointLine(QString::fromStdString("1 " + digits400 + " 5"), p), VlmError);

    // Stray characters are dropped elsewhere, as in "3m", but an "e" must not be: 1e3 is 1000, not
    // 13.
    ParsePointLine("1e3 1e308 1,5E-3 -2.5e2", p);
    EXPECT_EQ(p.Number, 1000);
    EXPECT_DOUBLE_EQ(p.X, 1e308);
    EXPECT_DOUBLE_EQ(p.Y, 0.0015);
    EXPECT_DOUBLE_EQ(p.H, -250);
}

namespace {
// The first two points lie 10 apart along X, which keeps scales easy to work out; the other two
// differ from the first in both axes, so a wrong turn shows. Header[0] and Extra are markers:
// Extra must travel with each point, the header must not.
TMapPoints samplePoints() {
    TMapPoints s;
    s.Header[0] = 0xAB;
    const double xy[][3] = {{100, 200, 10}, {110, 200, 11}, {110, 215, 12}, {95, 190, 13}};
    int n = 1;
    for (const auto& v : xy) {
        TMapPoint p;
        p.Number = n++;
        p.Name = QStringLiteral("P%1").arg(p.Number);
        p.Code = "c";
        p.Extra = 9;
        p.X = v[0];
        p.Y = v[1];
        p.H = v[2];
        s.Points.push_back(p);
    }
    return s;
}
} // namespace

TEST(TransformPoints, TargetsEqualToSourcesKeepThePoints) {
    const TMapPoints src = samplePoints();
    TMapPoints dst;
    dst.Header[1] = 0xCD;
    // The arguments are source 1, source 2, target 1 and target 2, each as X, Y, H, and then an
    // angle in degrees.
    TransformMapPoints(src, dst, 100, 200, 10, 110, 200, 11, 100, 200, 10, 110, 200, 11, 0);
    // Fatal on a mismatch, because the loop below indexes dst by the size of src.
    ASSERT_EQ(dst.Points.size(), src.Points.size());
    for (size_t i = 0; i < src.Points.size(); ++i) {
        EXPECT_NEAR(dst.Points[i].X, src.Points[i].X, 1e-9);
        EXPECT_NEAR(dst.Points[i].Y, src.Points[i].Y, 1e-9);
        EXPECT_NEAR(dst.Points[i].H, src.Points[i].H, 1e-9);
        EXPECT_EQ(dst.Points[i].Name, src.Points[i].Name);
        EXPECT_EQ(dst.Points[i].Extra, 9);
    }
    EXPECT_EQ(dst.Header[0], 0); // the leading block is left as it was
    EXPECT_EQ(dst.Header[1], 0xCD);
}

TEST(TransformPoints, ZeroTargetsTurnAboutTheFirstSource) {
    const TMapPoints src = samplePoints();
    TMapPoints dst;
    // With both targets all zero the angle decides: P3 (110, 215) has dX = 10 and dY = 15 and
    // lands on (85, 210).
    TransformMapPoints(src, dst, 100, 200, 10, 110, 200, 11, 0, 0, 0, 0, 0, 0, 90);
    // Clockwise by 90 degrees with X north and Y east: (dX, dY) -> (-dY, dX).
    for (size_t i = 0; i < src.Points.size(); ++i) {
        const double dX = src.Points[i].X - 100, dY = src.Points[i].Y - 200;
        EXPECT_NEAR(dst.Points[i].X, 100 - dY, 1e-9);
        EXPECT_NEAR(dst.Points[i].Y, 200 + dX, 1e-9);
        EXPECT_NEAR(dst.Points[i].H, src.Points[i].H, 1e-9);
    }
}

TEST(TransformPoints, SimilarityScalesTurnsShiftsAndLiftsHeights) {
    const TMapPoints src = samplePoints();
    TMapPoints dst;
    // Scale 2, turn 180, move: P1 (100, 200) -> (1000, 2000), P2 (110, 200) -> (980, 2000).
    TransformMapPoints(src, dst, 100, 200, 10, 110, 200, 11, 1000, 2000, 0, 980, 2000, 16, 0);
    // P3 lies (10, 15) from P1; doubled and turned by 180 degrees that is (-20, -30), giving (980,
    // 1970).
    EXPECT_NEAR(dst.Points[2].X, 1000 - 2 * 10, 1e-9);
    EXPECT_NEAR(dst.Points[2].Y, 2000 - 2 * 15, 1e-9);
    // The first pair would give 0 - 10 = -10, the second gives 16 - 11 = 5; only the second sets
    // the lift.
    EXPECT_NEAR(dst.Points[2].H, 12 + 5, 1e-9); // dH = H2t - H2s
}

// Both sources are (5, 5), so the base line has no length and neither scale nor direction can be
// derived from it.
TEST(TransformPoints, CoincidingSourcesAreAnError) {
    TMapPoints dst;
    EXPECT_THROW(TransformMapPoints(samplePoints(), dst, 5, 5, 0, 5, 5, 0, 1, 1, 0, 2, 2, 0, 0), VlmError);
}

TEST(RenderDeviceTransforms, RotationTransform) {
    QImage img(100, 100, QImage::Format_RGB32);
    QPainter p(&img);
    SetRotationTransform(p, 100, 100, 0);
    EXPECT_TRUE(p.worldTransform().isIdentity());
    for (double angle : {30.0, 90.0, 217.0}) {
        SCOPED_TRACE(angle);
        SetRotationTransform(p, 100, 100, angle);
        const QPointF centre = p.worldTransform().map(QPointF(50, 50));
        EXPECT_NEAR(centre.x(), 50, 1e-9);
        EXPECT_NEAR(centre.y(), 50, 1e-9);
    }
    // The painter still holds the 217 degree turn, so this also shows that a call replaces the
    // earlier rotation: (100, 50) is 50 right of the centre and must go to 50 below it.
    SetRotationTransform(p, 100, 100, 90);
    const QPointF q = p.worldTransform().map(QPointF(100, 50));
    EXPECT_NEAR(q.x(), 50, 1e-9);
    EXPECT_NEAR(q.y(), 100, 1e-9);
}

TEST(RenderDeviceTransforms, TextOutDeviceCentresTheTextOnTheDevicePoint) {
    QImage img(400, 200, QImage::Format_RGB32);
    img.fill(Qt::white);
    {
        // The inner block ends the painter before the image is read.
        QPainter p(&img);
        // A metric-like mapping: logical units are 0.1 pixel, y up.
        p.setWorldTransform(QTransform(0.1, 0, 0, -0.1, 0, 200));
        QFont f = p.font();
        f.setPixelSize(20);
        p.setFont(f);
        p.setPen(Qt::black);
        TextOutDevice(p, QPointF(2000, 1000), "MMMM", -0.5, -0.5);
        EXPECT_DOUBLE_EQ(p.worldTransform().m11(), 0.1); // mapping restored
    }
    // The bounds start inverted, so the first dark pixel sets all four; if none is found, maxX
    // stays -1 and the assertion below stops the test.
    int minX = 400, maxX = -1, minY = 200, maxY = -1;
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x)
            if (qGray(img.pixel(x, y)) < 128) {
                minX = std::min(minX, x);
                maxX = std::max(maxX, x);
                minY = std::min(minY, y);
                maxY = std::max(maxY, y);
            }
    ASSERT_GE(maxX, 0) << "nothing drawn";
    // The device point is (200, 100); the text is drawn in pixels, not
    // scaled by the logical mapping.
    EXPECT_NEAR((minX + maxX) / 2.0, 200, 4);
    EXPECT_NEAR((minY + maxY) / 2.0, 100, 6);
    EXPECT_LT(maxY - minY, 30);
}
