/*
 * Builds the card of a received document, which serves two tables: the spec given to the
 * constructor decides which dataset, table and captions it works with. The row keeps only the path
 * of the attached file. One button picks a file and writes its path, the other opens the path in
 * the row, and a double click on the box chooses between the two by what the box holds.
 */
#include "documents/orders/EdOrderDoc.h"

#include "platform/dataset/Dataset.h"
#include "platform/dataset/DatasetField.h"
#include "platform/dialogs/CommandGuard.h"
#include "register/records/DetailCardsLogic.h"
#include "shell/FStart.h"
#include "shell/FileDialogUi.h"

#include <QEvent>
#include <QFileInfo>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>

using namespace Qt::StringLiterals;

namespace Orders {
const Cards::CardSpec& OrderDocCardSpec() {
    static const Cards::CardSpec spec = [] {
        Cards::CardSpec s;
        s.name = QStringLiteral("NewOrderDoc");
        s.unit = QStringLiteral("EdOrderDoc");
        s.dataset = QStringLiteral("DM1.TbOrderDoc");
        s.table = QStringLiteral("OrderDoc");
        s.captionNew = QStringLiteral("Создание принятого документа");
        s.captionEdit = QStringLiteral("Изменение принятого документа");
        s.focus = QStringLiteral("DateTake");
        return s;
    }();
    return spec;
}
const Cards::CardSpec& OwnerDocCardSpec() {
    static const Cards::CardSpec spec = [] {
        // Starts from the order's spec, so the captions and the focused field are shared; changing
        // them there changes this card too.
        Cards::CardSpec s = OrderDocCardSpec();
        s.name = QStringLiteral("NewOwnerDoc");
        s.unit = QStringLiteral("EdOwnerDoc");
        s.dataset = QStringLiteral("DM4.TbOwnerDoc");
        s.table = QStringLiteral("OwnerDoc");
        return s;
    }();
    return spec;
}
} // namespace Orders

TNewOrderDoc::TNewOrderDoc(const Cards::CardSpec& spec, QWidget* parent)
    : KindCardWindow(spec, Orders::DocumentKind(), "cbTypeBlank", parent) {
    SpeedButton1->setText(u"Зберегти"_s);
    SpeedButton2->setText(u"Відмінити"_s);
    addEdit(u"Дата принятия"_s, QStringLiteral("DateTake"));
    // The id column follows from the table: OrderDoc gives ID_OrderDoc and OwnerDoc gives
    // ID_OwnerDoc. A new table for this card must keep to that naming.
    addEdit(u"Код записи"_s, QStringLiteral("ID_") + spec.table)->setReadOnly(true);
    addKindBox(u"Вид документа"_s);
    addEdit(u"Описание"_s, QStringLiteral("NOTE"));
    AttachDoc = addEdit(u"Документ"_s, QStringLiteral("AttachDoc"));
    auto* buttons = new QHBoxLayout;
    sbAttach = CardUi::button(this, "sbAttach", u"Присоединить документ"_s, u"Присоединить документ"_s);
    sbView = CardUi::button(this, "sbView", u"Просмотр документа"_s, u"Просмотр документа"_s);
    buttons->addWidget(sbAttach);
    buttons->addWidget(sbView);
    m_form->addRow(QString(), buttons);
    // QLineEdit has no signal for a double click, so it is caught in eventFilter().
    AttachDoc->installEventFilter(this);
    connect(sbAttach, &QPushButton::clicked, this,
            [this] { CommandGuard::run([this] { sbAttachClick(); }); });
    connect(sbView, &QPushButton::clicked, this, [this] { CommandGuard::run([this] { sbViewClick(); }); });
}

// The dialog is borrowed from TStart, so its extension and filter are set before each run. A
// cancelled dialog or a name with no file behind it leaves the row untouched, and the edit starts
// only after both checks.
void TNewOrderDoc::sbAttachClick() {
    TFileDialog& d = TStart::OpenDialog1();
    d.DefaultExt = QStringLiteral("*.*");
    d.Filter = QStringLiteral("All (*.*)|*.*");
    if (!d.Execute())
        return;
    const QFileInfo file(d.FileName);
    if (!file.exists())
        return;
    Dataset* ds = logic.dataset();
    if (!Forms::editing(*ds))
        ds->edit();
    // The absolute path is stored, so it does not depend on the program's current folder.
    ds->fieldByName(QStringLiteral("AttachDoc")).setAsString(file.absoluteFilePath());
}

void TNewOrderDoc::sbViewClick() {
    // Commits first, so a path just typed is the one that opens.
    commitTyping();
    DetailCards::OpenAttached(logic.dataset()->fieldByName(QStringLiteral("AttachDoc")).AsString());
}

// A dot in the text is taken as the sign of a file name: act.pdf is opened, while an empty box or
// a plain word such as act leads to the file dialog. The text is committed before the test, so it
// sees what was just typed. Returning true keeps the double click from the edit, which would
// otherwise select a word; other events go on to the base class.
bool TNewOrderDoc::eventFilter(QObject* watched, QEvent* event) {
    if (watched == AttachDoc && event->type() == QEvent::MouseButtonDblClick) {
        CommandGuard::run([this] {
            commitTyping();
            if (logic.dataset()
                    ->fieldByName(QStringLiteral("AttachDoc"))
                    .AsString()
                    .contains(QLatin1Char('.')))
                sbViewClick();
            else
                sbAttachClick();
        });
        return true;
    }
    return KindCardWindow::eventFilter(watched, event);
}
