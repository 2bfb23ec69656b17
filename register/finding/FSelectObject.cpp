/*
 * Finds parcels by one subject and one value, lists them, exports the list and moves the register
 * to a chosen parcel. ComboBox1 picks the subject, and its index is the subject number used
 * throughout: ComboBox1Change adapts the value field to it, sbSelectKuatuClick chooses a directory
 * by it, and SelectObject::Run receives it. Run's result is kept in Rows, and the table is only a
 * picture of that list. Table row i must therefore stay Rows[i], because choosing a parcel looks
 * up its key by row number.
 */
#include "register/finding/FSelectObject.h"
#include "register/records/RegisterWindowsUi.h"

#include "common/FGreed.h"
#include "common/GreedGauges.h"
#include "data/Data1.h"
#include "data/Data2.h"
#include "directories/FDirectory.h"
#include "forms/CardKitUi.h"
#include "platform/dataset/Dataset.h"
#include "platform/dialogs/CommandGuard.h"
#include "platform/dialogs/Prompt.h"
#include "register/Summaries.h"
#include "shell/FStart.h"
#include "shell/FileDialogUi.h"

#include <QComboBox>
#include <QEvent>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QTableWidget>
#include <QToolButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {
// Reads a field of the dataset's current row as text. A missing, closed or empty dataset gives an
// empty string, so callers need no checks of their own. With display set, the field's displayText
// is used instead of its AsString value.
QString fieldText(Dataset* ds, const char* field, bool display = false) {
    if (!ds || !ds->isActive() || ds->isEmpty())
        return {};
    const DatasetField& f = ds->fieldByName(QString::fromLatin1(field));
    return display ? f.displayText() : f.AsString();
}
} // namespace

TSelectObj::TSelectObj(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("SelectObj"));
    setWindowTitle(u"Отбор записей"_s);
    auto tool = [this](QToolButton*& b, const char* name, const char* hint, const char* text) {
        b = new QToolButton(this);
        b->setObjectName(QString::fromLatin1(name));
        b->setToolTip(QString::fromUtf8(hint));
        b->setText(QString::fromUtf8(text));
        return b;
    };
    auto* bar = new QHBoxLayout;
    bar->addWidget(tool(ToolButton5, "ToolButton5", "Отображение списка отобранных участков", "Отбор"));
    bar->addWidget(tool(ToolButton2, "ToolButton2", "Выбор проекта", "Выбор"));
    bar->addWidget(tool(tbPrint, "tbPrint", "Экспорт списка в TXT файл", "TXT"));
    DBNavigator = new QWidget(this);
    DBNavigator->setObjectName(QStringLiteral("DBNavigator"));
    auto* nav = new QHBoxLayout(DBNavigator);
    nav->setContentsMargins(0, 0, 0, 0);
    const char* hints[] = {"Первая запись", "Предшествующая запись", "Следующая запись", "Последняя запись"};
    const char* marks[] = {"|◀", "◀", "▶", "▶|"};
    for (int i = 0; i < 4; ++i) {
        auto* b = new QToolButton(DBNavigator);
        b->setToolTip(QString::fromUtf8(hints[i]));
        b->setText(QString::fromUtf8(marks[i]));
        nav->addWidget(b);
        connect(b, &QToolButton::clicked, this, [this, i] {
            const int n = DBGridBarcode->rowCount();
            if (!n)
                return;
            const int cur = DBGridBarcode->currentRow();
            // The target is held within the list. With 5 rows, "next" from row 4 gives min(4, 5) =
            // 4, and "previous" from row 0 gives max(0, -1) = 0. With no current row (-1), both of
            // them land on row 0.
            const int to = i == 0 ? 0 : i == 1 ? qMax(0, cur - 1) : i == 2 ? qMin(n - 1, cur + 1) : n - 1;
            DBGridBarcode->setCurrentCell(to, 0);
        });
    }
    bar->addWidget(DBNavigator);
    bar->addStretch(1);

    auto* condition = new QHBoxLayout;
    condition->addWidget(new QLabel(u"Поле"_s, this));
    ComboBox1 = new QComboBox(this);
    ComboBox1->setObjectName(QStringLiteral("ComboBox1"));
    // The position in Subjects() becomes the combo index. Reordering that list would break the
    // subject numbers tested in ComboBox1Change and sbSelectKuatuClick.
    for (const SelectObject::Subject& s : SelectObject::Subjects())
        ComboBox1->addItem(s.Caption);
    condition->addWidget(ComboBox1);
    condition->addWidget(new QLabel(u"Значение"_s, this));
    ComboBox2 = new QComboBox(this);
    ComboBox2->setObjectName(QStringLiteral("ComboBox2"));
    ComboBox2->setEditable(true);
    // The filter is set on the combo and on its inner line edit, since either may be the object
    // that receives the key press.
    ComboBox2->installEventFilter(this);
    if (ComboBox2->lineEdit())
        ComboBox2->lineEdit()->installEventFilter(this);
    condition->addWidget(ComboBox2, 1);
    sbSelectKuatu = new QToolButton(this);
    sbSelectKuatu->setObjectName(QStringLiteral("sbSelectKuatu"));
    sbSelectKuatu->setToolTip(u"Выбор из списка"_s);
    sbSelectKuatu->setText(QStringLiteral("…"));
    condition->addWidget(sbSelectKuatu);
    Label3 = new QLabel(u"(формат для даты DD.ММ.YYYY)"_s, this);
    Label3->setObjectName(QStringLiteral("Label3"));

    DBGridBarcode = new QTableWidget(0, 4, this);
    DBGridBarcode->setObjectName(QStringLiteral("DBGridBarcode"));
    DBGridBarcode->setHorizontalHeaderLabels(
        {u"Кадастровый номер"_s, u"Адрес земельного участка"_s, u"Наименование объекта"_s, u"Площадь"_s});
    DBGridBarcode->setEditTriggers(QAbstractItemView::NoEditTriggers);
    DBGridBarcode->setSelectionBehavior(QAbstractItemView::SelectRows);
    DBGridBarcode->setSelectionMode(QAbstractItemView::SingleSelection);
    DBGridBarcode->verticalHeader()->hide();
    StatusBar1 = new QLabel(this);
    StatusBar1->setObjectName(QStringLiteral("StatusBar1"));

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(bar);
    layout->addLayout(condition);
    layout->addWidget(Label3);
    layout->addWidget(DBGridBarcode, 1);
    layout->addWidget(StatusBar1);
    resize(640, 420);

    connect(ToolButton5, &QToolButton::clicked, this,
            [this] { CommandGuard::run([this] { ToolButton5Click(); }); });
    connect(ToolButton2, &QToolButton::clicked, this,
            [this] { CommandGuard::run([this] { ToolButton2Click(); }); });
    connect(DBGridBarcode, &QTableWidget::cellDoubleClicked, this,
            [this] { CommandGuard::run([this] { ToolButton2Click(); }); });
    connect(tbPrint, &QToolButton::clicked, this, [this] { CommandGuard::run([this] { tbPrintClick(); }); });
    connect(sbSelectKuatu, &QToolButton::clicked, this,
            [this] { CommandGuard::run([this] { sbSelectKuatuClick(); }); });
    connect(ComboBox1, &QComboBox::currentIndexChanged, this,
            [this] { CommandGuard::run([this] { ComboBox1Change(); }); });
    // This has to come after the connections. Adding the items made index 0 current while nothing
    // was listening, so the move to 1 is what first runs ComboBox1Change and sets the visibility
    // of Label3 and the pick button.
    ComboBox1->setCurrentIndex(1);
}

// Adapts the value field to the new subject: the date hint, the pick button and the list of
// suggestions. The typed text survives the change of subject.
void TSelectObj::ComboBox1Change() {
    const int subject = ComboBox1->currentIndex();
    // Clearing the combo also clears its edit text, and adding items to an empty combo may select
    // the first one. The saved text is therefore put back after each of these steps.
    const QString text = ComboBox2->currentText();
    ComboBox2->clear();
    ComboBox2->setEditText(text);
    // Subject 11 is the decision date, the same number for which sbSelectKuatuClick reads
    // Dec_Date.
    Label3->setVisible(subject == 11);
    const QList<SelectObject::Subject>& all = SelectObject::Subjects();
    if (subject < 0 || subject >= all.size())
        return;
    sbSelectKuatu->setVisible(all[subject].Pick);
    if (!all[subject].Suggestions.isEmpty() && DM2) {
        QStringList values;
        DM2->FillStringsFromSql(all[subject].Suggestions, values, true, true);
        ComboBox2->addItems(values);
        ComboBox2->setEditText(text);
    }
}

void TSelectObj::ToolButton5Click() {
    // A refused value leaves the list and the count as they were.
    QList<SelectObject::Row> rows = SelectObject::Run(ComboBox1->currentIndex(), ComboBox2->currentText());
    // Rows is replaced only after Run has returned, then the table and the count are both drawn
    // from it.
    Rows = std::move(rows);
    fill();
    StatusBar1->setText(SelectObject::CountText(int(Rows.size())));
}

void TSelectObj::fill() {
    DBGridBarcode->setRowCount(int(Rows.size()));
    for (int i = 0; i < Rows.size(); ++i) {
        const SelectObject::Row& r = Rows[i];
        // A null area gives an empty cell, not "0,00". Otherwise 1234.5 becomes "1234,50".
        // QString::number writes no thousands separators, so the replacement can only touch the
        // decimal point.
        const QString area =
            r.Area.isNull() ? QString() : QString::number(r.Area.toDouble(), 'f', 2).replace('.', ',');
        // The order must match the header labels set in the constructor.
        const QString cells[] = {r.IKN, r.Address, r.Name, area};
        for (int c = 0; c < 4; ++c)
            DBGridBarcode->setItem(i, c, new QTableWidgetItem(cells[c]));
    }
    // The first row becomes current, so a parcel can be chosen right after a search. An empty list
    // has no current row, and ToolButton2Click then does nothing.
    if (!Rows.isEmpty())
        DBGridBarcode->setCurrentCell(0, 0);
}

void TSelectObj::tbPrintClick() {
    // The dialog is held by reference and belongs to TStart, so its extension, folder and filter
    // are set before each use.
    TFileDialog& save = TStart::SaveDialog1();
    save.DefaultExt = QStringLiteral("txt");
    save.InitialDir = QStringLiteral(".");
    save.Filter = u"Текстовые файлы (*.txt)|*.txt"_s;
    if (!save.Execute())
        return;
    int written = 0;
    {
        GreedOnScreen screen;
        // Exports Rows, the result of the last successful search. A subject or value changed since
        // then has no effect until the search is run again.
        written = SelectObject::Export(save.FileName, Rows, GreedGauges::instance());
    }
    Prompt::information(Summaries::RecordsWritten(written, save.FileName.trimmed()));
}

// Moves the register's QbObject to the parcel of the current row. This window stays open, so
// several results can be visited in turn. The upper bound is tested against Rows, the list that is
// about to be indexed.
void TSelectObj::ToolButton2Click() {
    const int row = DBGridBarcode->currentRow();
    if (row < 0 || row >= Rows.size() || !DM1)
        return;
    DM1->QbObject->locate(QStringLiteral("ID_Object"), Rows[row].Object);
}

// Opens the directory that suits the subject and puts the chosen value into ComboBox2. The window
// returns only "Ok" or something else, and the value itself is read from the current row of the
// dataset belonging to that directory. A subject with no branch here opens nothing.
void TSelectObj::sbSelectKuatuClick() {
    const int subject = ComboBox1->currentIndex();
    QString value;
    bool picked = false;
    // There is no "Ok" to test for this subject: whatever PickKoatuu returns replaces the text,
    // even an empty string.
    if (subject == 1 && DM2) {
        value = DM2->PickKoatuu(ComboBox2->currentText(), 0);
        picked = true;
    } else if (DM1 && (subject == 5 || subject == 6)) {
        // One directory serves two subjects: 5 takes the person's Family field and 6 the Taxcode.
        // The firm branch below divides 7 and 8 in the same way.
        if ((picked = DirectoryWindows::exec(QStringLiteral("ListPeople"), QStringLiteral("Select")) ==
                      QLatin1String("Ok")))
            value = fieldText(DM1->QbPeople, subject == 5 ? "Family" : "Taxcode");
    } else if (DM1 && (subject == 7 || subject == 8)) {
        if ((picked = DirectoryWindows::exec(QStringLiteral("ListFirm"), QStringLiteral("Select")) ==
                      QLatin1String("Ok")))
            value = fieldText(DM1->QbFirm, subject == 7 ? "Name_Who" : "ID_Code");
    } else if (DM2 && subject == 9) {
        if ((picked = DirectoryWindows::exec(QStringLiteral("ListUses"), QStringLiteral("Select")) ==
                      QLatin1String("Ok")))
            value = fieldText(DM2->TbUses, "Name");
    } else if (DM1 && subject >= 10 && subject <= 12) {
        // Subjects 10, 11 and 12 read the name, date and number of the same decision. The last two
        // take the display text, so a date enters the field as the dataset shows it.
        if ((picked = RegisterWindows::exec(QStringLiteral("ListDecision"), QStringLiteral("Select")) ==
                      QLatin1String("Ok")))
            value = fieldText(DM1->QbDecision,
                              subject == 10   ? "Name"
                              : subject == 11 ? "Dec_Date"
                                              : "Dec_Num",
                              subject != 10);
    } else if (DM2 && subject == 15) {
        if ((picked = DirectoryWindows::exec(QStringLiteral("ListTypeUses"), QStringLiteral("Select")) ==
                      QLatin1String("Ok")))
            value = fieldText(DM2->TbTypeUses, "Name");
    }
    // When the directory was left without "Ok", picked is false and the typed text stays as it
    // was.
    if (picked)
        ComboBox2->setEditText(value);
}

bool TSelectObj::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::KeyPress && (watched == ComboBox2 || watched == ComboBox2->lineEdit())) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        // Enter in the value field runs the search by clicking the button, which keeps it inside
        // CommandGuard. Returning true stops the key from reaching the combo or the dialog.
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            ToolButton5->click();
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}
