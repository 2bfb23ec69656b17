// Every enabled button of the GIS exports' windows pressed on a register of
// three parcels, two marked: save dialogs answered with names in the test's
// folder. None throws or shows an error box; the files written read back.
#include "common/ShapeFile.h"
#include "exchange/gis/FExpToDbf.h"
#include "exchange/gis/FSelExport.h"
#include "exchange/tests/MarkedRegister.h"
#include "platform/system/DbaseTable.h"
#include "testsupport/CommandWalk.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QLineEdit>
#include <QPushButton>
#include <gtest/gtest.h>

// Drives two GIS export windows from their static click handlers to the files they write. Each
// handler opens its window, and the callback registered beforehand takes over: it compares the
// buttons, shows the window, presses them and hands back a result, after which the handler carries
// on. What the callback learns leaves it through captured locals, so the assertions run once the
// handler has returned. The files read back must hold two records, one per marked parcel. The
// global window pointer is deleted last, after its final use.
TEST(GuiCommandLinksGis, ExpToDbfPressingWalk) {
    MarkedRegister r;
    CommandWalk::PressResult p;
    QStringList wrong;
    r.modal.expect(QStringLiteral("ExportToDbf"), [&](QDialog* d) {
        wrong = CommandWalk::CompareAll(d, {{"SpeedButton1", "Выбор файла в формате Dbf", ""},
                                            {"SpeedButton2", "Экспортировать", ""},
                                            {"SpeedButton3", "Отменить", ""}});
        d->show();
        p = CommandWalk::Press(d, {}, {}, nullptr, {}, r.dir.path());
        d->hide();
        // Returns whatever result the presses left on the dialog instead of forcing accept or
        // cancel, so the handler sees the outcome of the buttons themselves.
        return d->result();
    });
    TExportToDbf::DBFc1Click();
    EXPECT_TRUE(wrong.isEmpty()) << wrong.join('\n').toStdString();
    EXPECT_TRUE(p.Ok()) << p.Report().toStdString();
    const QString quiet = p.Quiet(QHash<QString, const char*>());
    EXPECT_TRUE(quiet.isEmpty()) << quiet.toStdString();

    // "..." named the file, "Экспорт" wrote the marked parcels' holders there.
    ASSERT_EQ(p.Saved.size(), 1) << p.Pressed.join(' ').toStdString();
    EXPECT_TRUE(p.Saved.first().endsWith(QStringLiteral(".dbf"), Qt::CaseInsensitive));
    EXPECT_EQ(ExportToDbf->Edit1->text(), p.Saved.first());
    EXPECT_GT(QFileInfo(p.Saved.first()).size(), 0);
    EXPECT_EQ(DbaseTable::Read(p.Saved.first()).Records.size(), 2);
    delete ExportToDbf;
}

TEST(GuiCommandLinksGis, SelExportPressingWalkThenExport) {
    MarkedRegister r;
    CommandWalk::PressResult p;
    QStringList wrong;
    r.modal.expect(QStringLiteral("SelExport"), [&](QDialog* d) {
        wrong = CommandWalk::CompareAll(d, {{"SpeedButton1", "Земельные участки", ""},
                                            {"SpeedButton2", "Внутрихозяйственное устройство", ""},
                                            {"SpeedButton3", "Почвенная характеристика", ""}});
        d->show();
        p = CommandWalk::Press(d, {});
        d->show();
        // The walk has pressed all three choices, so this last click puts the land parcels in
        // force again before the handler goes on to export.
        static_cast<TSelExport*>(d)->SpeedButton1->click();
        return d->result();
    });
    const QString chosen = r.dir.filePath(QStringLiteral("walk.shp"));
    // Registered before the handler starts, because both dialogs open inside that one call.
    // Accepted stands for the user confirming the selected name.
    r.modal.expect(QStringLiteral("SaveDialog1"), [&](QDialog* d) {
        static_cast<QFileDialog*>(d)->selectFile(chosen);
        return int(QDialog::Accepted);
    });
    r.prompt.allowUnexpected();
    TSelExport::ArcGISShp2Click();
    EXPECT_TRUE(wrong.isEmpty()) << wrong.join('\n').toStdString();
    EXPECT_TRUE(p.Ok()) << p.Report().toStdString();
    const QString quiet = p.Quiet(QHash<QString, const char*>());
    EXPECT_TRUE(quiet.isEmpty()) << quiet.toStdString();

    for (const char* button : {"SpeedButton1", "SpeedButton2", "SpeedButton3"})
        EXPECT_TRUE(p.Pressed.contains(QLatin1String(button))) << button;
    // Only walk.shp was named; the index and the attribute table are looked for beside it under
    // the same base name. Both must count 2, since a shapefile matches shapes to attribute rows by
    // position.
    EXPECT_EQ(ShapeFile::ReadIndex(r.dir.filePath(QStringLiteral("walk.shx"))).size(), 2);
    EXPECT_EQ(DbaseTable::Read(r.dir.filePath(QStringLiteral("walk.dbf"))).Records.size(), 2);
    EXPECT_TRUE(r.modal.unexpected().isEmpty());
    delete SelExport;
}
