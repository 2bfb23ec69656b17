/*
 * Shows a message box over the active window, its icon and title chosen by the type, and uses one
 * table to turn button bits into Qt's standard buttons and the pressed one back.
 */
#include "platform/dialogs/WidgetPromptUi.h"

#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>

MsgButton WidgetPrompt::message(MsgType type, const QString& text, MsgButtons buttons) {
    QMessageBox box(QApplication::activeWindow());
    switch (type) {
    case MsgType::Error:
        box.setIcon(QMessageBox::Critical);
        box.setWindowTitle(QStringLiteral("Ошибка"));
        break;
    case MsgType::Warning:
        box.setIcon(QMessageBox::Warning);
        box.setWindowTitle(QStringLiteral("Предупреждение"));
        break;
    case MsgType::Information:
        box.setIcon(QMessageBox::Information);
        box.setWindowTitle(QStringLiteral("Информация"));
        break;
    case MsgType::Confirmation:
        box.setIcon(QMessageBox::Question);
        box.setWindowTitle(QStringLiteral("Подтверждение"));
        break;
    }
    box.setText(text);
    struct Map {
        MsgButton ours;
        QMessageBox::StandardButton qt;
        const char* caption;
    };
    static const Map map[] = {
        {MbYes, QMessageBox::Yes, "Да"},
        {MbNo, QMessageBox::No, "Нет"},
        {MbOk, QMessageBox::Ok, "OK"},
        {MbCancel, QMessageBox::Cancel, "Отмена"},
        {MbAbort, QMessageBox::Abort, "Прервать"},
        {MbRetry, QMessageBox::Retry, "Повтор"},
        {MbIgnore, QMessageBox::Ignore, "Пропустить"},
    };
    QMessageBox::StandardButtons sb;
    for (const auto& m : map)
        if (buttons & m.ours)
            sb |= m.qt;
    // Buttons of 0 match no row of the table, and the box then offers OK.
    if (!sb)
        sb = QMessageBox::Ok;
    box.setStandardButtons(sb);
    // The buttons exist only after setStandardButtons; button() gives null for those not added, so
    // just the shown ones get a caption.
    for (const auto& m : map)
        if (auto* b = box.button(m.qt))
            b->setText(QString::fromUtf8(m.caption));
    const int r = box.exec();
    for (const auto& m : map)
        if (r == m.qt)
            return m.ours;
    // A result that matches no row counts as a refusal where one was offered, Cancel before No:
    // MbYes | MbNo gives MbNo, and MbOk alone gives MbOk.
    return (buttons & MbCancel) ? MbCancel : (buttons & MbNo) ? MbNo : MbOk;
}
