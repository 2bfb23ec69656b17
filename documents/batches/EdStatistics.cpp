/*
 * Edits the row of card counts kept for one district, together with the figures typed for a
 * period. The constructor puts the code, name and state counts on the main form and spreads twelve
 * pairs of figures over two tabs, with column names derived from a number. The district can be
 * picked from the territorial list, which fills the row directly. Saving checks code and name,
 * runs the general card save and re-reads the statistics only when that answers "Ok".
 */
#include "documents/batches/EdStatistics.h"

#include "data/Data1.h"
#include "documents/batches/CardBatches.h"
#include "documents/batches/CardBatchesUi.h"
#include "platform/dataset/Dataset.h"
#include "platform/dataset/DatasetField.h"
#include "platform/dialogs/CommandGuard.h"
#include "platform/dialogs/Prompt.h"

#include <QFormLayout>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>

using namespace Qt::StringLiterals;

namespace CardBatches {
const Cards::CardSpec& DistrictSpec() {
    static const Cards::CardSpec s =
        batchSpec("NewStatistics", "EdStatistics", "DM1.QbStatistics", "RegCardStat", "Создание новой записи",
                  "Изменение параметров записи", "IKN");
    return s;
}
} // namespace CardBatches

TNewStatistics::TNewStatistics(QWidget* parent) : TCardWindow(CardBatches::DistrictSpec(), parent) {
    m_form->addRow(u"Код КУАТУ (1 и 2 уровни)"_s, CardBatches::bound(this, fields, QStringLiteral("IKN")));
    SpeedButton4 = CardUi::button(this, "SpeedButton4", u"Список населённых пунктов"_s);
    m_form->addRow(QString(), SpeedButton4);
    m_form->addRow(u"Наименование"_s, CardBatches::bound(this, fields, QStringLiteral("S_Name")));
    CardBatches::addStateCounts(this, fields, m_form);

    // The number is part of the column names, not just a position: 3 stands for Count03 and
    // First03. Changing it binds the boxes to other columns, while the order of the entries
    // decides only the order on the page.
    const struct {
        int nn;
        const char* caption;
    } rows[] = {
        {3, "державних актів на право власності на земельну ділянку виданих громадянам"},
        {4, "державних актів на право власності на земельну ділянку виданих юридичним особам"},
        {5, "державних актів на право постійного користування земельною ділянкою"},
        {6, "договорів оренди землі"},
        {7, "Кількість земельних ділянок, на які відкрито Поземельну книгу"},
        {8, "Кількість земельних ділянок, яким присвоєно кадастровий номер"},
        {9, "що перебувають у власності громадян"},
        {10, "що перебувають у власності юридичних осіб"},
        {11, "наданих у постійне користування"},
        {12, "переданих в оренду"},
        {13, "Кількість об'єктів нерухомого майна, відомості про які внесено до бази даних АСДЗК"},
        {14, "Кількість об'єктів нерухомого майна, яким присвоєно кадастровий номер"},
    };
    PageControl1 = new QTabWidget(this);
    PageControl1->setObjectName(QStringLiteral("PageControl1"));
    // Makes a tab whose grid has its headings in row 0, and returns the grid so that the figures
    // can be added below them.
    const auto page = [this](const char* title, const char* heading) {
        auto* w = new QWidget(PageControl1);
        auto* g = new QGridLayout(w);
        auto* h = new QLabel(QString::fromUtf8(heading), w);
        h->setWordWrap(true);
        g->addWidget(h, 0, 0);
        g->addWidget(new QLabel(u"за период"_s, w), 0, 1);
        g->addWidget(new QLabel(u"на начало"_s, w), 0, 2);
        PageControl1->addTab(w, QString::fromUtf8(title));
        return g;
    };
    QGridLayout* registered = page(
        "Зарегистрировано", "Кількість зареєстрованих документів, що посвічують право на земельну ділянку");
    QGridLayout* entered = page("Внесено в базу АСДЗК", "Кількість земельних ділянок, відомості про які "
                                                        "внесено до бази даних АСДЗК");
    for (const auto& r : rows) {
        // Numbers 3 to 8 go to the first tab and 9 to 14 to the second, six lines each. An added
        // entry has to fall on the right side of this limit.
        QGridLayout* g = r.nn <= 8 ? registered : entered;
        // Taken once per entry, before anything is added, because the caption itself makes the
        // grid grow. With only the headings present the count is 1, so the first entry lands in
        // row 1, the next in row 2.
        const int line = g->rowCount();
        // The caption and the boxes start as children of the window; adding them to the grid makes
        // them children of its tab.
        auto* caption = new QLabel(QString::fromUtf8(r.caption), this);
        caption->setWordWrap(true);
        g->addWidget(caption, line, 0);
        // Padded to two digits to fit the column names: 3 becomes "03" and gives Count03, 14 stays
        // "14" and gives First14.
        const QString nn = QStringLiteral("%1").arg(r.nn, 2, 10, QLatin1Char('0'));
        g->addWidget(CardBatches::bound(this, fields, QStringLiteral("Count") + nn), line, 1);
        g->addWidget(CardBatches::bound(this, fields, QStringLiteral("First") + nn), line, 2);
    }
    m_form->addRow(PageControl1);
    connect(SpeedButton4, &QPushButton::clicked, this,
            [this] { CommandGuard::run([this] { SpeedButton4Click(); }); });
}

void TNewStatistics::SpeedButton4Click() {
    // Typing is committed first, so a half-typed box is settled before the picked code and name
    // are written to the row.
    commitTyping();
    // The picker puts the row into editing itself, so no edit() is needed here, and the bound
    // boxes show the result.
    CardBatches::PickDistrict(*logic.dataset());
}

void TNewStatistics::save() {
    commitTyping();
    Dataset* ds = logic.dataset();
    // The code is judged as the box shows it and the name as the row holds it, so the commit above
    // must come first.
    if (!CardBatches::DistrictCanSave(CardBatches::shown(fields, "IKN"),
                                      ds->fieldByName(QStringLiteral("S_Name")).AsString())) {
        Prompt::error(CardBatches::DistrictMessage());
        return;
    }
    TCardWindow::save();
    if (Hint() == QLatin1String("Ok"))
        CardBatches::SaveStatistics(*ds);
}
