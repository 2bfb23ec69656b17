// The coordinate catalogues printed for a parcel whose contour holds a
// cut-out, typed through the register's cards (the plot closed by its first
// corner, the cut-out once closed and once left open), read back from the
// PDF text: every catalogue runs ring by ring, each side's length on the
// row of one of the two points it joins, the closing sides included, and no
// length between the two rings.
#include "app/tests/ParcelInWindows.h"
#include "app/tests/ProgramFixture.h"
#include "app/tests/TypedContours.h"
#include "data/Data1.h"
#include "drawing/FDrawVlm.h"
#include "map/document/MapDocument.h"
#include "map/plotvue/FPlotvue.h"
#include "platform/report/ReportEngine.h"
#include "platform/sql/DbConnection.h"
#include "platform/sql/SqlDialect.h"
#include "register/main/FMain.h"
#include "shell/FStart.h"
#include "shell/ReportRunner.h"
#include "shell/Settings.h"
#include "testsupport/PdfText.h"
#include "testsupport/RegisterBuilder.h"
#include "testsupport/ScriptedModalRunner.h"
#include "testsupport/ScriptedPrompt.h"

#include <QAction>
#include <QApplication>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <cmath>

namespace {
QString u(const char* s) {
    return QString::fromUtf8(s);
}

constexpr double kX0 = 5400000, kY0 = 1300000;

// The five-corner plot closed by its first corner, and a cut-out of 6 by 8 m
// drawn against it.
TypedContour typedContour(bool cutClosed) {
    return PlotWithCutOut(kX0, kY0, kX0 + 4, kY0 + 4, kX0 + 10, kY0 + 12, cutClosed);
}

// One printed row: the point's number and the length on it ("" for none).
struct Row {
    QString Number, Length;
    bool operator==(const Row&) const = default;
};

QString rowsText(const QList<Row>& rows) {
    QStringList r;
    for (const Row& row : rows)
        r << row.Number + u(":") + row.Length;
    return r.join(u(" "));
}

// The catalogue as it should read, worked out from the corners: each ring
// closed by its first corner; the length of a side either on the row of
// the point it reaches (arriving) or of the point it leaves.
QList<Row> expectedRows(bool arriving) {
    const std::vector<std::vector<TypedCorner>> rings = {
        {{1, kX0, kY0},
         {2, kX0 + 18.43, kY0 - 6.25},
         {3, kX0 + 46.38, kY0 + 12.5},
         {4, kX0 + 18.43, kY0 + 31.25},
         {5, kX0, kY0 + 25}},
        {{6, kX0 + 4, kY0 + 4}, {7, kX0 + 4, kY0 + 12}, {8, kX0 + 10, kY0 + 12}, {9, kX0 + 10, kY0 + 4}}};
    QList<Row> rows;
    for (const auto& ring : rings) {
        const size_t n = ring.size();
        for (size_t i = 0; i <= n; ++i) {
            const TypedCorner& p = ring[i % n];
            const TypedCorner& side = arriving ? ring[(i + n - 1) % n] : ring[(i + 1) % n];
            const bool none = arriving ? i == 0 : i == n;
            const QString length =
                none ? QString()
                     : TypedNumber(std::round(std::hypot(p.X - side.X, p.Y - side.Y) * 100) / 100);
            rows.append({QString::number(int(p.Number)), length});
        }
    }
    return rows;
}

// The catalogue rows of a printed text: a point's number, its letter if
// any, X and Y of seven digits before the comma, then the length, if the
// next word is a number with two decimals.
QList<Row> printedRows(const QString& text) {
    static const QRegularExpression row(
        QStringLiteral("^(\\d+) (?:\\S+ )?\\d{7},\\d{2} \\d{7},\\d{2}(?: (\\d+,\\d{2}))?(?: |$)"));
    QList<Row> rows;
    for (const QString& line : text.split(QLatin1Char('|'))) {
        const QRegularExpressionMatch m = row.match(line.trimmed());
        if (m.hasMatch())
            rows.append({m.captured(1), m.captured(2)});
    }
    return rows;
}

void expectCatalogue(const QMap<QString, QString>& texts, const char* file, bool arriving) {
    SCOPED_TRACE(file);
    ASSERT_TRUE(texts.contains(u(file))) << "not printed";
    const QList<Row> got = printedRows(texts.value(u(file)));
    const QList<Row> want = expectedRows(arriving);
    EXPECT_EQ(rowsText(got), rowsText(want)) << texts.value(u(file)).toStdString();
}

void catalogueRows(bool postgres, bool cutClosed) {
    VLM_REQUIRE_PDFTOTEXT(pdftotext);
    ScriptedPrompt prompt;
    ScriptedModalRunner modal;
    RunningProgram program(postgres);
    ASSERT_TRUE(program.up());

    RegisterBuilder b(DbConnection::current());
    const int parcel = b.parcel({.Address = u("вул. Польова, 14"), .ID_State = 0});
    b.holder({.ID_Object = parcel,
              .ID_TypeOwner = 1,
              .ID_People = 1,
              .NameUser = u("Петренко Іван"),
              .DateFirst = DbConnection::current().dialect().dateValue(QDate(2020, 1, 1))});
    TMain* main = RegisterOnParcel(parcel);
    ASSERT_NE(main, nullptr);
    TypeContours(main, modal, {typedContour(cutClosed)});
    main->Item(QStringLiteral("ToolButton11"))->trigger();

    // The register's coordinate sheet.
    {
        Printed printed(pdftotext);
        main->Item(QStringLiteral("N120"))->trigger();
        expectCatalogue(printed.texts, "Ведомость координат без высот.frf", true);
    }

    // The editor's documents: the state act (with the cadastral number), the
    // technical passport, the boundary description with the coordinate sheet,
    // and a cadastral plan, whose lengths are of the side leaving a point.
    TDrawVlm* editor = EditorFromRegister();
    ASSERT_NE(editor, nullptr);
    DM1->TbUser->refresh();
    Settings::SetChoice(Setting::RadioGroup15, 1);
    {
        Printed printed(pdftotext);
        for (const char* item : {"N61", "N20", "N46", "N244"}) {
            QAction* a = editor->findChild<QAction*>(QString::fromLatin1(item));
            ASSERT_NE(a, nullptr) << item;
            a->trigger();
        }
        expectCatalogue(printed.texts, "Госакт на право собственности А4.frf", true);
        expectCatalogue(printed.texts, "Технический паспорт земельного участка.frf", true);
        expectCatalogue(printed.texts, "Описание границ и ведомость координат.frf", true);
        expectCatalogue(printed.texts, "Кадастровый план земельного участка 2.frf", false);
    }
    editor->close();
    QApplication::processEvents();

    // The map window's coordinate sheet of the parcel.
    TPlotvue* map = MapWithTheParcelSelected();
    ASSERT_NE(map, nullptr);
    {
        Printed printed(pdftotext);
        map->N134->trigger();
        expectCatalogue(printed.texts, "Ведомость координат объектов.frf", false);
    }
    EXPECT_TRUE(prompt.unexpected().isEmpty()) << prompt.unexpected().join('|').toStdString();
    EXPECT_TRUE(modal.unexpected().isEmpty()) << modal.unexpected().join('|').toStdString();
}
} // namespace

TEST(GuiCatalogueRows, OpenCutOutSqlite) {
    catalogueRows(false, false);
}

TEST(GuiCatalogueRows, ClosedCutOutSqlite) {
    catalogueRows(false, true);
}

TEST(GuiCatalogueRows, OpenCutOutPostgres) {
    VLM_REQUIRE_PG();
    catalogueRows(true, false);
}
