// The field list, its row editor and the merge-base editor.
#include "DocumentsFixture.h"
#include "data/FListData.h"
#include "data/FListExport.h"
#include "data/FNewExport.h"
#include "platform/system/DbaseTable.h"
#include "testsupport/ScriptedModalRunner.h"
#include "testsupport/ScriptedPrompt.h"

#include <QComboBox>
#include <QFileInfo>
#include <QLineEdit>
#include <QTableWidget>

namespace {
// The windows are kept for the run; each test starts without them.
struct Windows {
    // The struct is declared after Modules in each test, so it is destroyed first and the windows
    // go while the datasets of dm2 still exist. The pointers are globals that outlive a test,
    // hence the reset to null; deleting a null pointer does nothing, so a test need not open all
    // three windows.
    ~Windows() {
        delete NewExport;
        NewExport = nullptr;
        delete ListExport;
        ListExport = nullptr;
        delete ListData;
        ListData = nullptr;
    }
};

// Counts in the database itself, so a row still being inserted in TbExport does not show here
// until it is posted.
int rowCount(const Modules& m) {
    return m.value("Select Count(*) From Export").toInt();
}

void fill(TNewExport* w, const QString& source, const QString& column, const QString& name,
          const QString& size) {
    // Setting texts from code emits neither activated nor editingFinished, so the column list is
    // not reloaded by this; the next test emits those signals itself. setEditText needs an
    // editable combo box, otherwise it does nothing.
    w->cbDataBase->setEditText(source);
    w->cbFieldName->setEditText(column);
    w->edName->setText(name);
    w->edSize->setText(size);
}
} // namespace

VLM_BOTH_BACKENDS(MergeBaseWindows, AnEmptyListOpensTheEditorForASeriesOfNewRows, DbKind kind) {
    Modules m(kind);
    m.startWorking();
    Windows windows;
    ScriptedModalRunner modal;
    ScriptedPrompt prompt;
    Dataset* list = m.dm2->TbExport;
    modal.expect("NewExport", [&](QDialog* d) {
        auto* w = static_cast<TNewExport*>(d);
        EXPECT_EQ(w->windowTitle(), "Создание поля для экспорта во внешную базу данных");
        // The new row is already begun when the editor is shown, and it starts with the mark "ю"
        // that MarkRecord switches on and off in ListCommands.
        EXPECT_EQ(list->state(), Dataset::State::Insert);
        EXPECT_EQ(list->fieldByName("Flag").AsString(), "ю");
        // Incomplete: told, nothing posted.
        fill(w, "Object", "IKN", "IKN", "0");
        prompt.expect("Прежде чем сохранить необходимо заполнить поля \"База данных\"");
        // A size of 0 counts as not filled in, even with the other three fields given.
        w->Save();
        EXPECT_EQ(rowCount(m), 0);
        fill(w, "Object", "IKN", "IKN", "30");
        w->Save();
        EXPECT_EQ(rowCount(m), 1);
        // Still open, on a further new row.
        EXPECT_EQ(list->state(), Dataset::State::Insert);
        EXPECT_EQ(list->fieldByName("Flag").AsString(), "ю");
        // The editor's fields are emptied for the next row, so nothing carries over from the row
        // just posted.
        EXPECT_EQ(w->edName->text(), "");
        // Drops the further row that Save began. That is why the list is back in Browse and the
        // count still 1 after the windows close.
        w->Cancel();
        return int(QDialog::Rejected);
    });
    modal.expect("ListExport", [&](QDialog*) {
        // "Выбор записи" edits the row; the editor closes on save.
        return int(QDialog::Rejected);
    });
    // Both handlers above run inside this call, so they have to be registered before it. With an
    // empty list the editor comes first and the list window after it.
    ShowListExport();
    EXPECT_EQ(modal.pending(), 0);
    EXPECT_EQ(list->state(), Dataset::State::Browse);
    EXPECT_EQ(rowCount(m), 1);
    EXPECT_EQ(m.value("Select Flag From Export").toString(), "ю");

    modal.expect("NewExport", [&](QDialog* d) {
        auto* w = static_cast<TNewExport*>(d);
        EXPECT_EQ(w->windowTitle(), "Изменение поля для экспорта во внешную базу данных");
        EXPECT_EQ(w->edName->text(), "IKN");
        w->edSize->setText("25");
        // On an existing row Save ends the dialog instead of starting another row, so the handler
        // hands back the result that Save left.
        w->Save();
        return w->result();
    });
    // The list window still exists after ShowListExport has returned, so its command can be called
    // directly; the current row is the one posted above.
    ListExport->SelectRecord();
    EXPECT_EQ(m.value("Select Size From Export").toInt(), 25);
    EXPECT_EQ(NewExport->Hint, "Ok");
}

VLM_BOTH_BACKENDS(MergeBaseWindows, TheEditorListsTheColumnsOfTheSource, DbKind kind) {
    Modules m(kind);
    m.startWorking();
    Windows windows;
    ScriptedPrompt prompt;
    // Assigned to the global so that Windows deletes it at the end; the editor is used here
    // without being run as a modal dialog.
    NewExport = new TNewExport;
    TNewExport* w = NewExport;
    auto items = [w] {
        QStringList out;
        for (int i = 0; i < w->cbFieldName->count(); ++i)
            out << w->cbFieldName->itemText(i);
        return out;
    };
    auto choose = [w](const char* source) {
        w->cbDataBase->setCurrentIndex(w->cbDataBase->findText(source));
        // Qt emits activated only for a user's choice, not for setCurrentIndex, so the signal is
        // sent by hand to reach the editor's handler.
        emit w->cbDataBase->activated(w->cbDataBase->currentIndex());
    };
    auto type = [w](const QString& source) {
        w->cbDataBase->setEditText(source);
        // As in choose, setting the text alone does not tell the editor that typing has ended.
        emit w->cbDataBase->lineEdit()->editingFinished();
    };
    choose("Vlm5");
    // The exact size and last name pin the list, so a column added to or taken from Vlm5 has to be
    // followed here.
    EXPECT_EQ(items().size(), 96);
    EXPECT_EQ(items().last(), "MejNote20");
    choose("Setup");
    EXPECT_EQ(items().size(), 16);
    // Set before the source changes, to see whether the shown column survives the reload.
    w->cbFieldName->setEditText("IKN");
    choose("Object");
    // PostgreSQL folds unquoted names to lower case, so column names are compared without regard
    // to case.
    EXPECT_TRUE(items().contains("IKN", Qt::CaseInsensitive));
    EXPECT_TRUE(items().contains("Area_Type", Qt::CaseInsensitive));
    // The shown column stays chosen when the new list has it.
    EXPECT_EQ(w->cbFieldName->currentText().toLower(), "ikn");
    // An owner prefix before the table name is accepted when typed.
    type("dbo.Decision");
    EXPECT_TRUE(items().contains("Dec_Num", Qt::CaseInsensitive));
    // A typed name that is no table: told, and no list.
    prompt.expect("Таблица \"Object; Drop Table Export\" не найдена");
    type("Object; Drop Table Export");
    EXPECT_TRUE(items().isEmpty());
    EXPECT_EQ(prompt.pending(), 0);
    // The typed text was looked up as one table name and not run, so Export is still there.
    EXPECT_TRUE(m.dm2->TableExists("Export"));
}

VLM_BOTH_BACKENDS(MergeBaseWindows, ListCommands, DbKind kind) {
    Modules m(kind);
    m.startWorking();
    Windows windows;
    ScriptedPrompt prompt;
    ScriptedModalRunner modal;
    ListExport = new TListExport;
    TListExport* w = ListExport;
    // Nothing to choose, nothing to delete: no question.
    w->SelectRecord();
    w->DeleteRecord();
    // The values make the two orders differ: by DataBase the rows run c (Area), a (Object), b
    // (Vlm5), by Name a, b, c. FieldName is the same in all three, so it decides nothing.
    for (auto [name, source, size] : {std::tuple{"b", "Vlm5", 5}, {"a", "Object", 5}, {"c", "Area", 5}}) {
        m.run("Insert Into Export (Name, DataBase, FieldName, Size, Flag) Values (?, ?, 'x', ?, 'ю')",
              {name, source, size});
    }
    // The rows were inserted past the dataset, which has to reread them before sorting.
    m.dm2->TbExport->refresh();
    w->SortBy("DataBase;FieldName");
    // The chosen order is also written to the registry, and only the button of the current order
    // stays checked.
    EXPECT_EQ(VlmFunctions::RegReadString(RegRoot::LocalMachine, RegKeys::Product, "ExportActiveIndex", ""),
              "DataBase;FieldName");
    EXPECT_TRUE(w->sbSortBase->isChecked());
    EXPECT_FALSE(w->sbSortName->isChecked());
    m.dm2->TbExport->first();
    EXPECT_EQ(m.dm2->TbExport->fieldByName("Name").AsString(), "c");
    w->SortBy("Name");
    m.dm2->TbExport->first();
    EXPECT_EQ(m.dm2->TbExport->fieldByName("Name").AsString(), "a");
    EXPECT_TRUE(w->sbSortName->isChecked());

    // Marking toggles the mark and goes on to the next row.
    w->MarkRecord();
    EXPECT_EQ(m.value("Select Flag From Export Where Name = 'a'").toString(), "");
    EXPECT_EQ(m.dm2->TbExport->fieldByName("Name").AsString(), "b");
    // The mark moved the cursor on to b, so it goes back to a for the second toggle.
    m.dm2->TbExport->first();
    w->MarkRecord();
    EXPECT_EQ(m.value("Select Flag From Export Where Name = 'a'").toString(), "ю");

    m.dm2->TbExport->first();
    prompt.expect("Вы уверены, что хотите удалить поле для экспорта a ?", MbCancel);
    w->DeleteRecord();
    EXPECT_EQ(rowCount(m), 3);
    // The second question names a again with no first() between them: a cancelled delete leaves
    // the cursor where it was.
    prompt.expect("Вы уверены, что хотите удалить поле для экспорта a ?", MbOk);
    w->DeleteRecord();
    EXPECT_EQ(rowCount(m), 2);
}

VLM_BOTH_BACKENDS(MergeBaseWindows, TheMergeBaseEditorBuildsShowsAndSaves, DbKind kind) {
    Modules m(kind);
    m.startWorking();
    Windows windows;
    MemoryMergeBaseHost host;
    ScriptedModalRunner modal;
    DocumentParcel parcel(m, "1234567801:01:002:0003", "вул. Гірська, № 3");
    parcel.select();
    m.run("Insert Into Export (Name, DataBase, FieldName, Size, Flag, Note) "
          "Values ('Address', 'Object', 'Address', 40, 'ю', 'адреса ділянки')");
    m.run(
        "Insert Into Export (Name, DataBase, FieldName, Size, Flag) Values ('polynum', 'Vlm5', 'x', 5, 'ю')");
    // Both datasets were opened before the SQL inserts above and would not show the two new fields
    // otherwise.
    for (Dataset* ds : {m.dm2->TbExport, m.dm2->TiExport})
        ds->refresh();
    const QString file = host.dir.filePath("Vlm5.dbf");
    // Asserted, since a file left from before would make the check inside the dialog prove
    // nothing.
    ASSERT_FALSE(QFileInfo::exists(file));
    modal.expect("ListData", [&](QDialog* d) {
        auto* w = static_cast<TListData*>(d);
        // Built first, shown with "і" and the field list's notes.
        EXPECT_TRUE(QFileInfo::exists(file));
        // The grid turns the table on its side: a field of the file is a row here, with name,
        // value and note in columns 0 to 2.
        EXPECT_EQ(w->StringGrid1->rowCount(), 2);
        EXPECT_EQ(w->StringGrid1->item(0, 0)->text(), "Address");
        EXPECT_EQ(w->StringGrid1->item(0, 1)->text(), "вул. Гірська, № 3");
        EXPECT_EQ(w->StringGrid1->item(0, 2)->text(), "адреса ділянки");
        // The blanks at both ends are there to be trimmed on saving.
        w->StringGrid1->item(0, 1)->setText("  вул. Лісова, 1 ");
        return int(QDialog::Rejected);
    });
    // The handler returns Rejected, yet the edit is found in the file below: saving does not
    // depend on the dialog's result.
    ShowListData();
    const DbaseTable saved = DbaseTable::Read(file);
    // The file holds a Latin "i" in place of the Ukrainian letter, so the expected text is put
    // together around it. The dialog turns it back, as the second showing checks.
    EXPECT_EQ(saved.Records.value(0).value(0), QString("вул. Л") + 'i' + "сова, 1");
    EXPECT_EQ(saved.Records.value(0).value(1), "3");

    modal.expect("ListData", [&](QDialog* d) {
        // The edited address comes back rather than "вул. Гірська, № 3", so an existing file is
        // shown as saved and not built anew from the parcel.
        EXPECT_EQ(static_cast<TListData*>(d)->StringGrid1->item(0, 1)->text(), "вул. Лісова, 1");
        return int(QDialog::Rejected);
    });
    ShowListData();
}
