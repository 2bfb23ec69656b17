/*
 * Shows the merge base's single record as a grid of field names, values and comments, and writes
 * changed values back into the same table file. path() builds the file's place from the settings;
 * Refresh reads the file into the grid, and Save reads it again and puts each value in by field
 * name. ShowListData ties these together: fill, modal loop, save. The Running flags of this window
 * and of the export field list keep either from being opened twice when one calls the other.
 */
#include "data/FListData.h"

#include "common/VlmFunctions.h"
#include "data/Data1.h"
#include "data/Data2.h"
#include "data/FListExport.h"
#include "data/MergeBaseHost.h"
#include "platform/VlmError.h"
#include "platform/dataset/Dataset.h"
#include "platform/dialogs/CommandGuard.h"
#include "platform/dialogs/ModalRunnerUi.h"
#include "platform/system/DbaseTable.h"

#include <QFileInfo>
#include <QHeaderView>
#include <QTableWidget>
#include <QToolBar>
#include <QVBoxLayout>

TListData* ListData = nullptr;

TListData::TListData(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("ListData"));
    setWindowTitle(QStringLiteral("Редактирование базы слияния"));
    auto* layout = new QVBoxLayout(this);
    ToolBar1 = new QToolBar(this);
    ToolBar1->setObjectName(QStringLiteral("ToolBar1"));
    layout->addWidget(ToolBar1);
    // The command is copied into the connected lambda, since the helper's own argument is gone
    // once the constructor returns.
    auto action = [this](const char* name, const QString& hint, std::function<void()> f) {
        QAction* a = ToolBar1->addAction(hint);
        a->setObjectName(QString::fromLatin1(name));
        a->setToolTip(hint);
        connect(a, &QAction::triggered, this, [f] { CommandGuard::run(f); });
        return a;
    };
    tbRefresh = action("tbRefresh", QStringLiteral("Обновление таблицы значений"), [this] { Refresh(); });
    tbCreateBase = action("tbCreateBase", QStringLiteral("Создание базы данных"), [this] { CreateBase(); });
    tbSave = action("tbSave", QStringLiteral("Сохранение изменений"), [this] { Save(); });
    tbFields = action("tbFields", QStringLiteral("Список полей для экспорта во внешную базу данных"),
                      [this] { ShowFields(); });
    tbPrint = action("tbPrint", QStringLiteral("Печать документов в Microsoft Word"), [] {});
    StringGrid1 = new QTableWidget(0, 3, this);
    StringGrid1->setObjectName(QStringLiteral("StringGrid1"));
    StringGrid1->setHorizontalHeaderLabels(
        {QStringLiteral("Имя поля"), QStringLiteral("Значение"), QStringLiteral("Комментарий")});
    StringGrid1->horizontalHeader()->setStretchLastSection(true);
    layout->addWidget(StringGrid1);
    resize(640, 480);
}

// Gives an empty string when no file name is set, and the callers take that as no merge base.
// Returning the bare report folder instead would pass their QFileInfo::exists test, which also
// holds for folders.
QString TListData::path() const {
    MergeBaseHost& host = mergeBaseHost();
    const QString name = MergeBaseFileName(host.SettingText(
        QStringLiteral("Отчётные формы и госакты"), QStringLiteral("Наименование базы данных слияния")));
    return name.isEmpty() ? QString() : host.ReportPath() + name;
}

void TListData::Refresh() {
    // Cleared first, so that each early return leaves an empty grid. Save then finds no rows and
    // changes no field value.
    StringGrid1->setRowCount(0);
    QString file = path();
    if (file.isEmpty() || !QFileInfo::exists(file)) {
        // The builder tells why it cannot make the file.
        if (DM1)
            DM1->BuildMergeBase(true);
        // The path is worked out again after the build, and the file tested again, because the
        // build may have failed.
        file = path();
        if (file.isEmpty() || !QFileInfo::exists(file))
            return;
    }
    const DbaseTable table = DbaseTable::Read(file);
    // The notes are optional: without DM2 or with its table closed the third column stays empty
    // and the values still show.
    Dataset* notes = DM2 ? DM2->TiExport : nullptr;
    StringGrid1->setRowCount(int(table.Fields.size()));
    for (int i = 0; i < table.Fields.size(); ++i) {
        const QString name = table.Fields[i].Name;
        QString note;
        if (notes && notes->isActive())
            note = notes->lookup(QStringLiteral("Name"), name.trimmed(), QStringLiteral("Note")).toString();
        auto* nameItem = new QTableWidgetItem(name);
        // Names and notes are locked, and only the value column can be typed in. Save uses the
        // name cell as its key, so an edited name would send the value elsewhere.
        nameItem->setFlags(nameItem->flags() & ~Qt::ItemIsEditable);
        auto* noteItem = new QTableWidgetItem(note);
        noteItem->setFlags(noteItem->flags() & ~Qt::ItemIsEditable);
        StringGrid1->setItem(i, 0, nameItem);
        // value() gives an empty default past the end, so a table with no record, or a record
        // shorter than the field list, shows empty cells.
        StringGrid1->setItem(
            i, 1, new QTableWidgetItem(VlmFunctions::LatinIToCyr(table.Records.value(0).value(i))));
        StringGrid1->setItem(i, 2, noteItem);
    }
}

void TListData::Save() {
    const QString file = path();
    if (file.isEmpty() || !QFileInfo::exists(file))
        return;
    // The file is read afresh, so a field that has no row in the grid keeps its stored value.
    DbaseTable table = DbaseTable::Read(file);
    if (table.Records.isEmpty())
        table.Records.append(QStringList());
    // The merge base is written with exactly one record: a missing one was added above, and of
    // three the last two go here.
    while (table.Records.size() > 1)
        table.Records.removeLast();
    QStringList& record = table.Records[0];
    // Pads a short record so that record[field] below stays in range: with five fields and three
    // values, two empty ones are added.
    while (record.size() < table.Fields.size())
        record.append(QString());
    for (int row = 0; row < StringGrid1->rowCount(); ++row) {
        const QTableWidgetItem* name = StringGrid1->item(row, 0);
        const QTableWidgetItem* value = StringGrid1->item(row, 1);
        // Matched by name and not by row number, since the file may have been built anew with
        // other fields since the grid was filled. A name no longer there gives -1 and its value is
        // dropped.
        const int field = name ? table.FieldIndex(name->text().trimmed()) : -1;
        if (field >= 0)
            record[field] = VlmFunctions::CyrIToLatin(value ? value->text().trimmed() : QString());
    }
    table.Write(file);
}

// Refresh replaces the whole grid, so values typed but not yet saved are not carried into the new
// base.
void TListData::CreateBase() {
    if (DM1)
        DM1->BuildMergeBase(true);
    Refresh();
}

void TListData::ShowFields() {
    // When the field list is already open beneath this window, closing this one leads back to it;
    // running the same dialog in a second modal loop is avoided.
    if (ListExport && ListExport->Running) {
        reject();
        return;
    }
    ShowListExport();
}

void ShowListData() {
    if (!ListData)
        ListData = new TListData;
    // The window is kept between showings, so it is filled anew each time.
    CommandGuard::run([] { ListData->Refresh(); });
    ListData->Running = true;
    try {
        Modal::exec(ListData);
    } catch (...) {
        // Running has to fall on this way out too. Left true, it would make TListExport::EditData
        // close the field list in place of opening this window.
        ListData->Running = false;
        throw;
    }
    ListData->Running = false;
    // Closing saves, also when the window was closed without its own reject.
    CommandGuard::run([] { ListData->Save(); });
}
