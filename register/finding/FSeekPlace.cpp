/*
 * Looks up settlements by the text typed in Edit1 and lets the user pick one from the grid. The
 * search button and Enter in Edit1 both lead to sbFindKuatuClick, which fills StringGrid1 from
 * SeekPlace::Find. Enter in the grid and a double click both lead to ChooseRow, which stores the
 * code, sets Hint to "Ok" and accepts. Row 0 of the grid is never a result, so results start at
 * row 1, and the search and the choice both depend on that. A caller should test Hint before it
 * reads KoatuuCode.
 */
#include "register/finding/FSeekPlace.h"

#include "platform/dialogs/CommandGuard.h"
#include "register/finding/SeekPlaceLogic.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QTableWidget>
#include <QToolButton>
#include <QVBoxLayout>

TSeekPlace::TSeekPlace(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("SeekPlace"));
    setWindowTitle(QStringLiteral("Поиск населённого пункта"));
    auto* top = new QHBoxLayout;
    top->addWidget(new QLabel(QStringLiteral("Наименование"), this));
    Edit1 = new QLineEdit(this);
    Edit1->setObjectName(QStringLiteral("Edit1"));
    Edit1->installEventFilter(this);
    top->addWidget(Edit1, 1);
    sbFindKuatu = new QToolButton(this);
    sbFindKuatu->setObjectName(QStringLiteral("sbFindKuatu"));
    sbFindKuatu->setText(QStringLiteral("…"));
    sbFindKuatu->setToolTip(QStringLiteral("Найти населённый пункт ..."));
    top->addWidget(sbFindKuatu);
    connect(sbFindKuatu, &QToolButton::clicked, this,
            [this] { CommandGuard::run([this] { sbFindKuatuClick(); }); });

    StringGrid1 = new QTableWidget(1, 4, this);
    StringGrid1->setObjectName(QStringLiteral("StringGrid1"));
    StringGrid1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    StringGrid1->setSelectionBehavior(QAbstractItemView::SelectRows);
    StringGrid1->horizontalHeader()->hide();
    StringGrid1->verticalHeader()->hide();
    StringGrid1->verticalHeader()->setDefaultSectionSize(17);
    const int widths[] = {66, 154, 156, 147};
    for (int i = 0; i < 4; ++i)
        StringGrid1->setColumnWidth(i, widths[i]);
    StringGrid1->installEventFilter(this);
    connect(StringGrid1, &QTableWidget::cellDoubleClicked, this, [this] { ChooseRow(); });

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(StringGrid1, 1);
    resize(545, 300);
}

void TSeekPlace::showEvent(QShowEvent* event) {
    // Hint is emptied at each showing, so an "Ok" from an earlier use can't be taken for a new
    // choice. m_code is not emptied here and keeps the last code chosen.
    Hint.clear();
    Edit1->setFocus();
    QDialog::showEvent(event);
}

void TSeekPlace::sbFindKuatuClick() {
    StringGrid1->clearContents();
    // One row always stays for the headings, so three results make four rows, with the first
    // result at row 1. When nothing is found the single row stays blank.
    StringGrid1->setRowCount(1);
    const QList<SeekPlace::Row> rows = SeekPlace::Find(Edit1->text());
    for (const SeekPlace::Row& r : rows) {
        const int at = StringGrid1->rowCount();
        StringGrid1->setRowCount(at + 1);
        const QString cells[] = {r.Code, r.Oblast, r.District, r.Settlement};
        for (int i = 0; i < 4; ++i)
            StringGrid1->setItem(at, i, new QTableWidgetItem(cells[i]));
    }
    if (StringGrid1->rowCount() > 1) {
        const char* titles[] = {"КУАТУ", "Область", "Район", "Нас.пункт"};
        for (int i = 0; i < 4; ++i) {
            auto* item = new QTableWidgetItem(QString::fromUtf8(titles[i]));
            // Headings are enabled but not selectable, unlike the result cells.
            item->setFlags(Qt::ItemIsEnabled);
            StringGrid1->setItem(0, i, item);
        }
        StringGrid1->setCurrentCell(1, 0);
    }
}

void TSeekPlace::ChooseRow() {
    const int row = StringGrid1->currentRow();
    // Covers both no current row (-1) and the heading row (0).
    if (row < 1)
        return;
    const QTableWidgetItem* oblast = StringGrid1->item(row, 1);
    if (!oblast || oblast->text().isEmpty())
        return;
    m_code = StringGrid1->item(row, 0) ? StringGrid1->item(row, 0)->text() : QString();
    Hint = QStringLiteral("Ok");
    accept();
}

bool TSeekPlace::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::KeyPress && (watched == Edit1 || watched == StringGrid1)) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Escape) {
            reject();
            return true;
        }
        // Returning true keeps the key from QDialog. The click goes through the button's own
        // connection, so a search started by Enter also runs inside CommandGuard.
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            if (watched == Edit1)
                sbFindKuatu->click();
            else
                ChooseRow();
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}
