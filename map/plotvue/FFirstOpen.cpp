/*
 * Runs the welcome window: one kept dialog whose buttons start a new document, open a chosen one
 * or reopen the remembered one. Each click handler first obtains the map window, hands it the
 * action, then closes the dialog and brings the map window forward. The path offered by the
 * last-document button is read again from MapDocumentFile when the button is clicked.
 */
#include "map/plotvue/FFirstOpen.h"

#include "map/document/MapDocumentFile.h"
#include "map/plotvue/FPlotvue.h"
#include "platform/dialogs/CommandGuard.h"

#include <QApplication>
#include <QFileInfo>
#include <QGridLayout>
#include <QPointer>
#include <QPushButton>
#include <QScreen>

namespace {
// Turns null if the dialog is destroyed, so Instance() then makes a new one.
QPointer<TFirstOpen> g_firstOpen;

// The map window, made (and shown) through the main frame when missing.
TPlotvue* mapWindow() {
    if (!TPlotvue::Instance())
        PlotvueDocumentLink().ShowWindow();
    // Asked again because the frame's command may have made no window; callers test for null.
    return TPlotvue::Instance();
}

// The welcome window gone, the map window comes to the front.
void bringForward(TPlotvue* w) {
    if (w)
        w->BringForward();
}
} // namespace

TFirstOpen::TFirstOpen(QWidget* parent) : QDialog(parent, Qt::Dialog | Qt::WindowStaysOnTopHint) {
    setObjectName(QStringLiteral("FirstOpen"));
    setWindowTitle(QStringLiteral("Карта: добро пожаловать"));
    setModal(false);
    auto* grid = new QGridLayout(this);
    BtnNew = new QPushButton(QStringLiteral("Новый проект"), this);
    BtnNew->setObjectName(QStringLiteral("BtnNew"));
    BtnOpen = new QPushButton(QStringLiteral("Открыть проект"), this);
    BtnOpen->setObjectName(QStringLiteral("BtnOpen"));
    BtnLast = new QPushButton(QStringLiteral("Последний  открытый"), this);
    BtnLast->setObjectName(QStringLiteral("BtnLast"));
    BtnNew->setFixedSize(137, 89);
    BtnOpen->setFixedSize(137, 89);
    BtnLast->setFixedSize(457, 49);
    grid->addWidget(BtnNew, 0, 0, Qt::AlignLeft);
    grid->addWidget(BtnOpen, 0, 1, Qt::AlignRight);
    grid->addWidget(BtnLast, 1, 0, 1, 2);
    connect(BtnNew, &QPushButton::clicked, this, [this] { CommandGuard::run([this] { BtnNewClick(); }); });
    connect(BtnOpen, &QPushButton::clicked, this, [this] { CommandGuard::run([this] { BtnOpenClick(); }); });
    connect(BtnLast, &QPushButton::clicked, this, [this] { CommandGuard::run([this] { BtnLastClick(); }); });
}

TFirstOpen* TFirstOpen::Instance() {
    if (!g_firstOpen)
        g_firstOpen = new TFirstOpen;
    return g_firstOpen;
}

void TFirstOpen::ShowWelcome() {
    const QString last = MapDocumentFile::LastDocument();
    BtnLast->setText(QFileInfo(last).isFile() ? last : QString());
    BtnLast->setEnabled(!BtnLast->text().isEmpty());
    adjustSize();
    // Centred on the main frame, else on the screen.
    const QWidget* frame =
        TPlotvue::Instance() ? TPlotvue::Instance()->window() : QApplication::activeWindow();
    // The active window can be this dialog, which cannot be centred on itself; the screen is used
    // then.
    const QRect over = frame && frame != this ? frame->frameGeometry()
                       : screen()             ? screen()->availableGeometry()
                                              : QRect();
    // Relies on adjustSize() above. A 1000x800 frame at 0,0 and a 480x160 dialog give (499,399) -
    // (239,79), so the dialog moves to (260,320).
    if (over.isValid())
        move(over.center() - rect().center());
    show();
    raise();
}

void TFirstOpen::BtnNewClick() {
    TPlotvue* w = mapWindow();
    if (w)
        w->nFileNewClick();
    close();
    bringForward(w);
}

void TFirstOpen::BtnOpenClick() {
    TPlotvue* w = mapWindow();
    if (w)
        w->nFileOpenClick();
    close();
    bringForward(w);
}

void TFirstOpen::BtnLastClick() {
    TPlotvue* w = mapWindow();
    if (w)
        w->OpenDocument(MapDocumentFile::LastDocument());
    // Closed before the map window is raised, because this dialog stays on top of other windows.
    close();
    bringForward(w);
}
