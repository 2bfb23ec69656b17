// Every enabled button of the worksheet import window pressed on a register
// of one parcel, the workbook asked for answered with the sample workbook:
// none throws or shows an error box, and the sheet's vertices are stored.
#include "exchange/points/FImportXls.h"
#include "exchange/tests/OneMarkedParcel.h"
#include "testsupport/CommandWalk.h"

#include <QHash>
#include <QPushButton>
#include <gtest/gtest.h>

TEST(GuiCommandLinksImportXls, PressingWalk) {
    OneMarkedParcel r;
    const auto count = [&] {
        return r.m
            .value(
                QStringLiteral("Select Count(*) From Point P Join Polygon G On G.ID_Polygon = P.ID_Polygon "
                               "Where G.ID_Object = ?"),
                {r.id})
            .toInt();
    };
    const int before = count();
    TImportXls* w = TImportXls::instance();
    w->Hint = QStringLiteral("2");
    w->FormShow();
    const QStringList wrong =
        CommandWalk::CompareAll(w, {{"SpeedButton4", "Выбор Xls файла", ""},
                                    {"CheckBox2", "Склонять фамилии", ""},
                                    {"CheckBox3", "Сохранение фамилий без склонения", ""},
                                    {"CheckBox1", "Проверка на совпадение по фамилии", ""},
                                    {"SpeedButton5", "Создание новых участков в соответствии со списком", ""},
                                    {"SpeedButton6", "Импорт координат для текущего участка", ""},
                                    {"SpeedButton7", "Переименование участков и присвоение значений", ""},
                                    {"SpeedButton2", "Импорт дополнительных данных для владельцев", ""},
                                    {"SpeedButton3", "Импорт дополнительных данных для участков", ""},
                                    {"SpeedButton8", "Импорт адресов для участков и владельцев", ""},
                                    {"SpeedButton1", "Импортировать", ""},
                                    {"SpeedButton9", "Отменить", ""}});
    EXPECT_TRUE(wrong.isEmpty()) << wrong.join('\n').toStdString();
    w->show();
    const QHash<QString, QString> files = {
        {QStringLiteral("xls"), QStringLiteral(VLM_TEST_DATA "/excel/vertices.xls")}};
    const CommandWalk::PressResult p = CommandWalk::Press(w, {}, {}, nullptr, files);
    EXPECT_TRUE(p.Ok()) << p.Report().toStdString();
    const QString quiet = p.Quiet(CommandWalk::Reasons(
        {{"stores the sheet's vertices for the current parcel, in the register, not in this window "
          "(counted below); its progress bar ends back at nought",
          {"SpeedButton6"}}}));
    EXPECT_TRUE(quiet.isEmpty()) << quiet.toStdString();

    EXPECT_TRUE(p.Pressed.contains(QStringLiteral("SpeedButton1"))) << p.Pressed.join(' ').toStdString();
    EXPECT_TRUE(p.Answered.contains(QStringLiteral("vertices.xls")));
    // The parcel's kind stored the sheet's four vertices, once for each
    // import the walk ran.
    EXPECT_GE(count(), before + 4);
    EXPECT_EQ((count() - before) % 4, 0);
    // The window is kept between showings: the next test starts afresh.
    delete w;
}
