// The point-file import window saving into a parcel while another
// workstation's import holds the parcels: its gauge says what the save
// waits for, and Esc ends the wait with nothing stored and the window open.
#include "common/GreedLockWait.h"
#include "exchange/points/FImpPrism.h"
#include "exchange/tests/ImportModules.h"
#include "platform/dataset/Dataset.h"
#include "testsupport/OtherWriter.h"
#include "testsupport/RegisterBuilder.h"
#include "testsupport/ScriptedModalRunner.h"
#include "testsupport/ScriptedPrompt.h"

#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QTest>
#include <QTimer>
#include <QToolButton>

// The save runs inside the button click, so the test's next statement waits until it returns. A
// zero-interval timer, firing while the save handles events, reads the gauge and presses Esc.
VLM_BOTH_BACKENDS(GuiPointSaveWait, EscInTheWaitStoresNothing, DbKind kind) {
    Modules m(kind);
    const int id = RegisterBuilder(m.conn()).parcel({.IKN = QStringLiteral("4810136900:02:001:0001")});
    startRegister(m);
    ASSERT_TRUE(DM1->QbObject->locate(QStringLiteral("ID_Object"), id));
    ScriptedModalRunner modal;
    ScriptedPrompt prompt;
    QStringList seen;
    modal.expect(QStringLiteral("ImpPrism"), [&](QDialog* d) {
        auto* w = static_cast<TImpPrism*>(d);
        w->Memo1->setPlainText(QStringLiteral("1 5000.5 6000.5 10.5 A\n2 5001.5 6001.5 11.5 B"));
        w->Edit3->setText(QStringLiteral("0"));
        prompt.expect(
            QString::fromUtf8("Вы уверены, что хотите импортировать координаты в текущий участок ?"), MbOk);
        // Opened before the click and finished only after it returns, so the save cannot succeed
        // by waiting longer.
        OtherWriter other(m.conn(), m.isPg() ? m.pg->user() : QString());
        QTimer watch;
        watch.setInterval(0);
        QObject::connect(&watch, &QTimer::timeout, [&] {
            // "%p%" is QProgressBar's default format: no waiting text yet, so keep polling.
            if (w->ProgressBar1->format() == QStringLiteral("%p%"))
                return;
            seen << w->ProgressBar1->format();
            // Stopped before the key goes out, so one text is recorded and one Esc sent; a second
            // could close the dialog itself.
            watch.stop();
            QTest::keyClick(w, Qt::Key_Escape);
        });
        watch.start();
        w->Button(QStringLiteral("ToolButton3"))->click();
        watch.stop();
        other.finish();
        EXPECT_EQ(w->ProgressBar1->format(), QStringLiteral("%p%"));
        // Esc ended only the wait, so the test closes the window itself.
        w->reject();
        return d->result();
    });
    TImpPrism::mImportPointClick();
    EXPECT_EQ(seen, QStringList{GreedLockWait::WaitingText()});
    EXPECT_EQ(ImpPrism->result(), int(QDialog::Rejected));
    EXPECT_EQ(m.value(QStringLiteral("Select Count(*) From Point")).toInt(), 0);
    // The parcel was built without a contour, so one left behind by the abandoned save would show
    // here.
    EXPECT_EQ(m.value(QStringLiteral("Select Count(*) From Polygon")).toInt(), 0);
    EXPECT_EQ(prompt.pending(), 0);
    TImpPrism::Reset();
}
