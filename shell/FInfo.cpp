/*
 * Builds a fixed-size picture dialog with clickable labels laid over it, and opens a browser or a
 * mail program when one is clicked. The constructor creates the labels, and FormShow fills them
 * from the settings, pairing labels and settings by position. The click handlers later read the
 * address back from the label's tooltip, so FormShow must have run before a link can work.
 * Clicking the picture itself, the close label, the button or pressing Escape rejects the dialog.
 */
#include "shell/FInfo.h"

#include "shell/BrandPicture.h"

#include "platform/VlmError.h"
#include "platform/dialogs/CommandGuard.h"
#include "platform/dialogs/ModalRunnerUi.h"
#include "platform/dialogs/Prompt.h"
#include "platform/system/AppPaths.h"
#include "shell/Help.h"
#include "shell/Settings.h"
#include "shell/StartData.h"

#include <QAction>
#include <QGuiApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QScreen>

TInfo* Info = nullptr;

namespace {
// Entry i here belongs to entry i of kWebSettings, just as kMailLabels pairs with kMailSettings
// and kNameSettings. Adding or reordering an entry in one array means doing the same in its
// partners.
const char* const kWebLabels[] = {"Label3", "Label4", "Label5", "Label6", "Label9", "Label14"};
const char* const kMailLabels[] = {"Label1", "Label2", "Label7", "Label8"};
const Setting kWebSettings[] = {Setting::edInfoWeb1, Setting::edInfoWeb2, Setting::edInfoWeb3,
                                Setting::edInfoWeb4, Setting::edInfoWeb5, Setting::edInfoWeb6};
const Setting kMailSettings[] = {Setting::edInfoMail1, Setting::edInfoMail2, Setting::edInfoMail3,
                                 Setting::edInfoMail4};
const Setting kNameSettings[] = {Setting::edInfoName1, Setting::edInfoName2, Setting::edInfoName3,
                                 Setting::edInfoName4};

InfoLabel* makeLabel(const QString& name, QWidget* parent) {
    auto* l = new InfoLabel(parent);
    l->setObjectName(name);
    l->setCursor(Qt::PointingHandCursor);
    return l;
}
} // namespace

InfoLabel::InfoLabel(QWidget* parent) : QLabel(parent) {}

void InfoLabel::mousePressEvent(QMouseEvent* event) {
    // Accepting the press keeps it from passing to the parent and makes this label receive the
    // release. The links are children of Image1, whose own click closes the window.
    event->accept();
}

void InfoLabel::mouseReleaseEvent(QMouseEvent* event) {
    // Only a left-button release inside the label counts, so dragging off it before letting go
    // cancels the click.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
        emit clicked();
    event->accept();
}

TInfo::TInfo(QWidget* parent) : QDialog(parent, Qt::Dialog | Qt::FramelessWindowHint) {
    setObjectName(QStringLiteral("Info"));
    setWindowTitle(QStringLiteral("О программе"));
    setFixedSize(640, 480);

    // Created first because the links below are its children and take their coordinates from it.
    Image1 = makeLabel(QStringLiteral("Image1"), this);
    Image1->setGeometry(rect());
    Image1->setPixmap(BrandPicture(QStringLiteral("info.png"), QSize(640, 480),
                                   QStringLiteral("Версия ") + StartData().VersionText + QLatin1Char(' ') +
                                       StartData().EditionText));
    Image1->setCursor(Qt::ArrowCursor);
    connect(Image1, &InfoLabel::clicked, this, &QDialog::reject);

    QFont linkFont = font();
    linkFont.setPointSize(11);
    linkFont.setUnderline(true);
    // Rows are 22 pixels apart: the web links run from 210 to 320 and the mail links carry on from
    // 342 to 408. Positions are fixed, so a hidden link leaves its row empty.
    int y = 210;
    for (const char* name : kWebLabels) {
        InfoLabel* l = makeLabel(QString::fromLatin1(name), Image1);
        l->setFont(linkFont);
        l->setStyleSheet(QStringLiteral("color: #1F3F8F"));
        l->setGeometry(60, y, 520, 20);
        y += 22;
        // The handler runs inside the guard because WebLabelClick throws VlmError, which would
        // otherwise escape straight into Qt's signal delivery.
        connect(l, &InfoLabel::clicked, this, [this, l] { CommandGuard::run([&] { WebLabelClick(l); }); });
        WebLabels << l;
    }
    for (const char* name : kMailLabels) {
        InfoLabel* l = makeLabel(QString::fromLatin1(name), Image1);
        l->setFont(linkFont);
        l->setStyleSheet(QStringLiteral("color: #1F3F8F"));
        l->setGeometry(60, y, 520, 20);
        y += 22;
        connect(l, &InfoLabel::clicked, this, [this, l] { CommandGuard::run([&] { MailLabelClick(l); }); });
        MailLabels << l;
    }

    Label10 = makeLabel(QStringLiteral("Label10"), Image1);
    Label10->setText(QStringLiteral("Закрыть"));
    Label10->setGeometry(540, 450, 80, 20);
    Label10->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    connect(Label10, &InfoLabel::clicked, this, &QDialog::reject);

    SpeedButton7 = new QPushButton(QStringLiteral("×"), this);
    SpeedButton7->setObjectName(QStringLiteral("SpeedButton7"));
    SpeedButton7->setToolTip(QStringLiteral("Закрыть"));
    SpeedButton7->setFlat(true);
    SpeedButton7->setGeometry(612, 4, 24, 24);
    SpeedButton7->setCursor(Qt::PointingHandCursor);
    connect(SpeedButton7, &QPushButton::clicked, this, &QDialog::reject);

    aClose = new QAction(this);
    aClose->setObjectName(QStringLiteral("aClose"));
    aClose->setShortcut(QKeySequence(Qt::Key_Escape));
    connect(aClose, &QAction::triggered, this, &QDialog::reject);
    // The shortcut works only once the action is attached to a widget.
    addAction(aClose);

    if (const QScreen* s = QGuiApplication::primaryScreen())
        move(s->geometry().center() - rect().center());
    FormShow();
}

TInfo::~TInfo() {
    // The global is cleared only if it still refers to this window, so destroying a second
    // instance leaves the first reachable.
    if (Info == this)
        Info = nullptr;
}

void TInfo::FormShow() {
    for (int i = 0; i < WebLabels.size(); ++i) {
        const QString address = Settings::Text(kWebSettings[i]).trimmed();
        WebLabels[i]->setToolTip(address);
        WebLabels[i]->setText(address);
        WebLabels[i]->setVisible(!address.isEmpty());
    }
    for (int i = 0; i < MailLabels.size(); ++i) {
        const QString address = Settings::Text(kMailSettings[i]).trimmed();
        const QString name = Settings::Text(kNameSettings[i]).trimmed();
        // The tooltip holds the bare address that the click handlers use, while the visible text
        // may also carry the name. The name is kept separately as a property for the greeting in
        // MailText.
        MailLabels[i]->setToolTip(address);
        MailLabels[i]->setProperty("addressee", name);
        MailLabels[i]->setText(name.isEmpty() ? address : name + QStringLiteral(" — ") + address);
        MailLabels[i]->setVisible(!address.isEmpty());
    }
}

int TInfo::Execute() {
    // Refilled on each showing, so settings changed since construction appear.
    FormShow();
    return Modal::exec(this);
}

void TInfo::WebLabelClick(InfoLabel* label) {
    const QString address = label->toolTip();
    if (address.isEmpty())
        return;
    // Accepts an address typed without a scheme; a bare host name gets http.
    QUrl url = QUrl::fromUserInput(address);
    if (!UrlOpener::Open(url))
        throw VlmError(QStringLiteral("Не удалось открыть ") + address);
}

// Joins the address, a subject with version and edition, and a body greeting the stored addressee.
// %0d is an encoded carriage return ending the greeting line.
QString TInfo::MailText(InfoLabel* label) const {
    return QStringLiteral("mailto:") + label->toolTip() + QStringLiteral("?subject=") +
           QStringLiteral("Re: VLM ") + StartData().VersionText + QLatin1Char(' ') + StartData().EditionText +
           QStringLiteral("&body=") + QStringLiteral("   Добрый день, ") +
           label->property("addressee").toString() + QStringLiteral(" !") + QStringLiteral("%0d");
}

void TInfo::MailLabelClick(InfoLabel* label) {
    if (label->toolTip().isEmpty())
        return;
    // The text contains raw spaces, which TolerantMode lets QUrl encode. A failure here ends in a
    // message, whereas WebLabelClick throws.
    if (!UrlOpener::Open(QUrl(MailText(label), QUrl::TolerantMode)))
        Prompt::information(QStringLiteral("Auto method failed."));
}
