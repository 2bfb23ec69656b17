/*
 * Builds a window whose read-only memo catches a scanner's keys: the first digit opens the barcode
 * prompt, and the answer goes to BarcodeScan::Apply with the caller's session. The event filter
 * watches both the memo and the prompt's edit, because a scanner goes on typing while the prompt
 * opens. m_asking decides whether a memo key starts a prompt or belongs to the one already
 * started. The mode and the value must be in the session before the first scan.
 */
#include "documents/scanning/FScan.h"

#include "directories/FDirectory.h"
#include "platform/dialogs/CommandGuard.h"

#include <QFont>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QStatusBar>
#include <QVBoxLayout>

TFormScan::TFormScan(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("FormScan"));
    setWindowTitle(QStringLiteral("Сканирование"));
    auto* layout = new QVBoxLayout(this);
    auto* top = new QGridLayout;
    QFont bold = font();
    bold.setBold(true);
    const auto caption = [&](const char* text, int row) {
        auto* l = new QLabel(QString::fromUtf8(text), this);
        l->setFont(bold);
        top->addWidget(l, row, 0);
    };
    caption("Операция", 0);
    caption("Значение", 1);
    Label2 = new QLabel(this);
    Label2->setObjectName(QStringLiteral("Label2"));
    Label4 = new QLabel(this);
    Label4->setObjectName(QStringLiteral("Label4"));
    top->addWidget(Label2, 0, 1);
    top->addWidget(Label4, 1, 1);
    top->setColumnStretch(1, 1);
    layout->addLayout(top);
    MemoScan = new QPlainTextEdit(this);
    MemoScan->setObjectName(QStringLiteral("MemoScan"));
    MemoScan->setReadOnly(true);
    MemoScan->installEventFilter(this);
    layout->addWidget(MemoScan, 1);
    StatusBarScan = new QStatusBar(this);
    StatusBarScan->setObjectName(QStringLiteral("StatusBarScan"));
    StatusBarScan->setSizeGripEnabled(false);
    // The labels join the list in the order of Panels(): scanned, selected, not found. showPanels
    // pairs texts and labels by index, so the two orders must agree.
    for (int width : {130, 130, 100}) {
        auto* p = new QLabel(StatusBarScan);
        p->setMinimumWidth(width);
        StatusBarScan->addWidget(p);
        panels << p;
    }
    layout->addWidget(StatusBarScan);
    resize(420, 300);
}

void TFormScan::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    FormShow();
    MemoScan->setFocus();
}

void TFormScan::FormShow() {
    MemoScan->clear();
    // The mode and the assigned values stay as the caller set them.
    session.selected = session.notFound = 0;
    showPanels();
}

void TFormScan::showPanels() {
    const QStringList texts = BarcodeScan::Panels(session);
    for (int i = 0; i < panels.size(); ++i)
        panels[i]->setText(texts.value(i));
}

bool TFormScan::eventFilter(QObject* watched, QEvent* event) {
    if (m_asking && event->type() == QEvent::KeyPress) {
        // A scanner's code is typed from left to right: each key goes to the
        // end of the prompt's text, wherever the window's activation left
        // the cursor.
        auto* prompt = qobject_cast<TNewForAll*>(DirectoryWindows::existing(QStringLiteral("NewForAll")));
        // end(false) also drops a selection, so the key cannot replace digits already there. The
        // event then passes on and the edit types the key itself.
        if (prompt && watched == prompt->Edit)
            prompt->Edit->end(false);
    }
    if (watched != MemoScan || event->type() != QEvent::KeyPress)
        return QDialog::eventFilter(watched, event);
    auto* key = static_cast<QKeyEvent*>(event);
    const QString text = key->text();
    if (m_asking) {
        // The prompt is open but this key came here: it is the code's.
        auto* prompt = qobject_cast<TNewForAll*>(DirectoryWindows::existing(QStringLiteral("NewForAll")));
        if (prompt && prompt->isVisible()) {
            const bool enter = key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter;
            if (text.size() == 1 && text.at(0).isDigit())
                prompt->Edit->setText(prompt->Edit->text() + text);
            // Fifteen digits held plus one arriving here make 16, so the prompt closes without
            // waiting for Enter. An Enter that comes later finds the memo with no prompt and
            // starts none, as it is not a digit.
            if (enter || prompt->Edit->text().trimmed().size() == 16) {
                prompt->Hint = QStringLiteral("Ok");
                prompt->accept();
            }
        }
        // The key is consumed even when it added nothing, so no second prompt starts while one is
        // being asked.
        return true;
    }
    if (text.size() == 1 && text.at(0) >= QLatin1Char('0') && text.at(0) <= QLatin1Char('9')) {
        CommandGuard::run([this, text] { MemoScanKeyPress(text); });
        return true;
    }
    // The memo stays empty: nothing else is typed into it.
    return true;
}

void TFormScan::MemoScanKeyPress(const QString& digit) {
    QString code = digit;
    // The filter has to be on the edit before the prompt opens. Installing it again at a later
    // scan does no harm, since Qt keeps one registration of the same filter object.
    if (auto* prompt = qobject_cast<TNewForAll*>(DirectoryWindows::window(QStringLiteral("NewForAll"))))
        prompt->Edit->installEventFilter(this);
    m_asking = true;
    bool ok = false;
    {
        // The flag must be down again before the next code, or the memo would take its first digit
        // for part of a closed prompt and swallow it.
        CommandGuard::Cleanup done([this] { m_asking = false; });
        ok = DirectoryWindows::AskLine(QStringLiteral("Найти штрих-код"), code);
    }
    m_asking = false;
    if (!ok)
        return;
    // An answer of another length, such as 351010, changes no counter, and the panels are redrawn
    // with the same numbers.
    BarcodeScan::Apply(session, code);
    showPanels();
}
