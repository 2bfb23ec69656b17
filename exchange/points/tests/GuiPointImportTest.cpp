// The point-file import window on the user's main road: a file of the
// folder's list read into the pane, the current parcel's points added, the
// lines from the start line saved into the parcel and the window closed.
#include "data/tests/ModulesFixture.h"
#include "exchange/points/FImpPrism.h"
#include "exchange/points/PointConversionsUi.h"
#include "exchange/tests/MarkedRegister.h"
#include "platform/dataset/Dataset.h"
#include "testsupport/RegisterBuilder.h"
#include "testsupport/ScriptedModalRunner.h"
#include "testsupport/ScriptedPrompt.h"

#include <QDir>
#include <QFile>
#include <QFileDialog>

#include <QAction>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QToolButton>

namespace {
QString u(const char* s) {
    return QString::fromUtf8(s);
}
} // namespace

TEST(GuiImpPrism, FileThenParcelPointsThenSave) {
    Modules m{DbKind::SQLite};
    ScriptedModalRunner modal;
    ScriptedPrompt prompt;
    const RegisterBuilder build(m.conn());
    const int id = build.parcel({.IKN = QStringLiteral("1")});
    build.points(VertexTable::Parcel(), build.contour({.ID_Object = id}), SquareRing(100, 100, 10));
    m.startWorking();

    modal.expect(u("ImpPrism"), [&](QDialog* d) {
        auto* w = static_cast<TImpPrism*>(d);
        w->ShowFolder(QStringLiteral(VLM_TEST_DATA "/points"));
        QStringList listed;
        for (int i = 0; i < w->FileListBox1->count(); ++i)
            listed << w->FileListBox1->item(i)->text();
        // The mask, whatever the letter case; other kinds are read through the menu.
        EXPECT_TRUE(listed.contains(u("header.pts")));
        EXPECT_TRUE(listed.contains(u("arcview.dbf")));
        EXPECT_FALSE(listed.contains(u("pacsoft.csv")));
        EXPECT_FALSE(listed.contains(u("make_points.py")));
        w->FileListBox1->setCurrentRow(int(listed.indexOf(u("header.pts"))));
        w->Button(u("SpeedButton2"))->click();
        EXPECT_EQ(w->Memo1->toPlainText().split('\n').size(), 5);
        EXPECT_EQ(w->Edit3->text(), u("2"));
        EXPECT_TRUE(w->Item(u("N21"))->isChecked());

        // The parcel's five points after the file's lines; the start line
        // becomes 0, so the header goes too unless it is set back.
        w->Button(u("ToolButton6"))->click();
        EXPECT_EQ(w->Memo1->toPlainText().split('\n').size(), 10);
        EXPECT_EQ(w->Edit3->text(), u("0"));
        w->Edit3->setText(u("2"));
        prompt.expect(u("Вы уверены, что хотите импортировать координаты в текущий участок ?"), MbOk);
        w->Button(u("ToolButton3"))->click();
        return d->result();
    });
    TImpPrism::mImportPointClick();
    ASSERT_TRUE(ImpPrism);
    EXPECT_EQ(ImpPrism->result(), int(QDialog::Accepted));
    EXPECT_EQ(m.value(u("Select Count(*) From Point")).toInt(), 5 + 8);
    // Numbered by the line index after the ring whose last two rows are 4 and 1.
    EXPECT_EQ(m.value(u("Select Max(Number) From Point")).toInt(), 4 + 9 + 1);
    // The pane keeps its text for the next showing.
    EXPECT_EQ(ImpPrism->Pane.Lines.size(), 10);
    EXPECT_TRUE(modal.unexpected().isEmpty());
    EXPECT_EQ(prompt.pending(), 0);
    TImpPrism::Reset();
}

// The conversions end by saying how many points went into which file.
TEST(GuiPointConversions, EachConversionSaysWhatItWrote) {
    MarkedRegister r;
    auto save = [&r](const char* name, int points) {
        const QString path = r.dir.filePath(QString::fromLatin1(name));
        r.modal.expect(u("SaveDialog1"), [path](QDialog* d) {
            static_cast<QFileDialog*>(d)->selectFile(path);
            return int(QDialog::Accepted);
        });
        r.prompt.expect(u("Записано записей: %1 в %2").arg(points).arg(QDir::toNativeSeparators(path)));
        return path;
    };
    // Two marked parcels of five vertices each.
    const QString pts = save("marked.pts", 10);
    PointConversionsUi::PrismTransform1Click();
    EXPECT_TRUE(QFile::exists(pts));

    // The current parcel's five points converted from the pane.
    TImpPrism w;
    w.Button(u("ToolButton6"))->click();
    const QString txt = save("points.txt", 5);
    w.Item(u("ArcViewPts1"))->trigger();
    EXPECT_GT(QFile(txt).size(), 0);
    w.Memo1->clear();
    w.Button(u("ToolButton6"))->click();
    const QString sdr = save("points.sdr", 5);
    w.Item(u("PTSSdr1"))->trigger();
    EXPECT_TRUE(QFile::exists(sdr));
    EXPECT_EQ(r.prompt.pending(), 0);
    EXPECT_EQ(r.modal.pending(), 0);
}
