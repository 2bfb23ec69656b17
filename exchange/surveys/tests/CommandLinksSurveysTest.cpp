// Every enabled button of the survey programs' windows pressed on a register
// of one marked parcel: the Місто import's folder dialog answered with the
// sample folder's go.bat, the ART export's save dialog with a name in the
// test's folder. None throws or shows an error box; the import stores the
// folder's parcels and the export's file holds the text it built.
#include "exchange/surveys/FExpArt.h"
#include "exchange/surveys/FImpMisto.h"
#include "exchange/tests/OneMarkedParcel.h"
#include "platform/system/CodePage.h"
#include "testsupport/CommandWalk.h"

#include <QFile>
#include <QHash>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <gtest/gtest.h>

TEST(GuiCommandLinksSurveys, ImpMistoPressingWalk) {
    OneMarkedParcel r;
    const int before = r.m.value(QStringLiteral("Select Count(*) From Object")).toInt();
    const QHash<QString, QString> files = {
        {QStringLiteral("go.bat"), QStringLiteral(VLM_TEST_DATA "/misto/MISTO/go.bat")}};
    bool walked = false;
    r.modal.expect(QStringLiteral("ImportMisto"), [&](QDialog* d) {
        auto* w = static_cast<TImportMisto*>(d);
        w->EdKoatuu->setText(QStringLiteral("4810136900"));
        const QStringList wrong =
            CommandWalk::CompareAll(d, {{"SpeedButton4", "Выбор папки с программой \"Місто\"", ""},
                                        {"BitBtn1", "Импорт", ""},
                                        {"BitBtn2", "Отмена", ""}});
        EXPECT_TRUE(wrong.isEmpty()) << wrong.join('\n').toStdString();
        d->show();
        const CommandWalk::PressResult p = CommandWalk::Press(d, {}, {}, nullptr, files);
        EXPECT_TRUE(p.Ok()) << p.Report().toStdString();
        const QString quiet = p.Quiet(QHash<QString, const char*>());
        EXPECT_TRUE(quiet.isEmpty()) << quiet.toStdString();

        EXPECT_TRUE(p.Answered.contains(QStringLiteral("go.bat")));
        EXPECT_TRUE(p.Pressed.contains(QStringLiteral("BitBtn1")));
        d->hide();
        walked = true;
        return d->result();
    });
    TImportMisto::nImportFromMistoClick();
    EXPECT_TRUE(walked);
    // The sample folder's six parcels.
    EXPECT_EQ(r.m.value(QStringLiteral("Select Count(*) From Object")).toInt(), before + 6);
    // The window is kept between showings: the next test starts afresh.
    delete TImportMisto::instance();
}

TEST(GuiCommandLinksSurveys, ExpArtPressingWalk) {
    OneMarkedParcel r;
    QString built;
    CommandWalk::PressResult p;
    QStringList wrong;
    r.modal.expect(QStringLiteral("ExportArt"), [&](QDialog* d) {
        wrong = CommandWalk::CompareAll(
            d, {{"button/только координаты", "только координаты", ""},
                {"button/координаты и описание смежеств", "координаты и описание смежеств", ""},
                {"SpeedButton1", "Экспортировать", ""},
                {"SpeedButton2", "Отменить", ""}});
        d->show();
        p = CommandWalk::Press(d, {}, {}, nullptr, {}, r.dir.path());
        built = static_cast<TExportArt*>(d)->Memo1->toPlainText();
        d->hide();
        return d->result();
    });
    TExportArt::Art1Click();
    EXPECT_TRUE(wrong.isEmpty()) << wrong.join('\n').toStdString();
    EXPECT_TRUE(p.Ok()) << p.Report().toStdString();
    const QString quiet =
        p.Quiet(CommandWalk::Reasons({{"the option chosen at first", {"button/только координаты"}}}));
    EXPECT_TRUE(quiet.isEmpty()) << quiet.toStdString();

    ASSERT_EQ(p.Written.size(), 1) << p.Saved.join(' ').toStdString();
    EXPECT_TRUE(p.Written.first().endsWith(QStringLiteral(".art")));
    // The file holds the parcel's text as the window built it, in
    // Windows-1251 with CR LF.
    QFile f(p.Written.first());
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    QString text = CodePage::fromCp1251(f.readAll());
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    EXPECT_FALSE(built.isEmpty());
    EXPECT_EQ(text.trimmed(), built.trimmed());
    delete ExportArt;
}
