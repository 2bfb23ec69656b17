// Every item of a pop-up menu that shows a key acts by that key where its
// list has the focus, the menu closed, in every window of the program: the
// parcel register on a rich parcel, the document registers, the map, the
// drawing editor and every window of the folders' tables. The pop-ups are
// read from the windows themselves, so an item given a key later is
// pressed too. An item whose key changes nothing visible is in its window's
// table of quiet items, with the reason.
#include "app/tests/ProgramFixture.h"
#include "directories/FDirectory.h"
#include "documents/DocumentWindowsUi.h"
#include "drawing/FDrawVlm.h"
#include "geodesy/LstProject.h"
#include "map/MapWindowsUi.h"
#include "platform/dataset/DatasetModel.h"
#include "register/main/FMain.h"
#include "register/records/RegisterWindowsUi.h"
#include "shell/FStart.h"
#include "testsupport/PopupKeyWalk.h"

#include <QAbstractItemView>
#include <QLineEdit>
#include <QTableView>
#include <QTest>
#include <gtest/gtest.h>

namespace {
TMain* registerOnARichParcel() {
    RichParcelInRegister();
    Start->wObjectClick();
    auto* main = qobject_cast<TMain*>(Start->RegisterWindow(RegisterWindowKind::Main));
    if (main && DM1)
        DM1->QbObject->refresh();
    return main;
}

// The document registers' keyed items that rightly change nothing visible
// on the rich parcel's register, by window, with the reason.
const QHash<QString, QHash<QString, const char*>>& documentRegistersQuiet() {
    static const QHash<QString, QHash<QString, const char*>> windows = {
        {"Order", CommandWalk::Reasons({{"the register holds no order: no document to view", {"N2"}}})},
        {"Building",
         CommandWalk::Reasons(
             {{"the register holds no building: no row to mark", {"nObjectMark"}},
              {"the register holds no building: no document of its owner to view", {"MenuItem1"}}})},
        {"RegCard",
         CommandWalk::Reasons(
             {{"the register holds no registration card: no row to mark", {"N39"}},
              {"copies the current card's fields, none on an empty list, to the clipboard", {"N57"}},
              {"the register holds no registration card to paste the copied fields into", {"N58"}}})},
    };
    return windows;
}

// The keyed items of a list's pop-up that act on its current row.
const char* const rowItems[] = {"PopupMenu1/Изменить Ctrl+E", "PopupMenu1/Удалить Ctrl+D",
                                "PopupMenu1/Выбрать Return", "PopupMenu1/Пометить Ctrl+M",
                                "PopupMenu1/Найти ... F5"};

// The lists whose "Выбрать" answers without a row: it closes the list.
const QSet<QString> closesWithoutRow = {QStringLiteral("ListCountry"), QStringLiteral("ListStreet")};

// The keyed items of a window of the folders' tables that rightly change
// nothing visible, with the reason, among those pressed. A window is shown
// straight from its table, not by the command that opens its list and reads
// its rows: a list whose table is closed, or empty in the walk's register,
// has no row to act on. No search is made before: none to continue.
QHash<QString, const char*> listQuiet(const QString& name, QDialog* window, const QStringList& pressed) {
    QHash<QString, const char*> quiet;
    const auto take = [&](const char* item, const char* reason) {
        if (pressed.contains(QString::fromUtf8(item)))
            quiet.insert(QString::fromUtf8(item), reason);
    };
    take("PopupMenu1/Продолжить поиск F3", "no search was made in this list: none to continue");
    // The list's grid, as the user sees it.
    const auto* grid = window->findChild<QAbstractItemView*>();
    if (!grid || (grid->model() && grid->model()->rowCount() > 0))
        return quiet;
    for (const char* item : rowItems)
        if (!(closesWithoutRow.contains(name) && item == rowItems[2]))
            take(item, "the list shows no row to act on: shown from its table of windows, not by the command "
                       "that reads its rows, or with none in the walk's register");
    return quiet;
}

int marked(const char* table) {
    return ProgramValue(QStringLiteral("Select Count(*) From %1 Where Mark = 'э'").arg(QLatin1String(table)))
        .toInt();
}
} // namespace

// The register's pop-ups on the rich parcel: the parcel list's delete and
// marks, the holders', the point grids' marks and deletes act by their keys.
TEST(GuiPopupKeys, RegisterPopupsActByTheirKeys) {
    RunningProgram program(false);
    ASSERT_TRUE(program.up());
    TMain* main = registerOnARichParcel();
    ASSERT_NE(main, nullptr);
    const PopupKeyWalk::Result r = PopupKeyWalk::Press(main);
    EXPECT_TRUE(r.Ok()) << r.Report().toStdString();
    const QString quiet = r.Quiet({});
    EXPECT_TRUE(quiet.isEmpty()) << quiet.toStdString();
    for (const char* item :
         {"nObjectDel", "N179", "nObjectMark", "N181", "nObjectFlag", "N176", "N177", "N178", "N245", "N246",
          "N247", "MenuItem29", "MenuItem30", "MenuItem31", "nPlanPointDel", "nAgroPointDel"})
        EXPECT_TRUE(r.Pressed.contains(QLatin1String(item)))
            << item << "\npressed: " << r.Pressed.join(u' ').toStdString()
            << "\ndisabled: " << r.Disabled.join(u' ').toStdString();
    RecordProperty("disabled", r.Disabled.join(u' ').toStdString());
}

// What the keys do on the point grids: Ctrl+B marks the current point and
// moves on, Shift+B asks before marking the contour's points, Alt+B before
// clearing them; Ctrl+Del on the parcel list asks before deleting.
TEST(GuiPopupKeys, PointGridKeysMarkAndTheParcelListsDeleteAsks) {
    RunningProgram program(false);
    ASSERT_TRUE(program.up());
    TMain* main = registerOnARichParcel();
    ASSERT_NE(main, nullptr);
    DM1->CanEditPoints = true;
    {
        ScriptedPrompt opening;
        opening.allowUnexpected();
        CommandWalk::ClosingRunner closing;
        main->window()->show();
        QApplication::processEvents();
    }
    QApplication::setActiveWindow(main->window());
    const auto press = [](QWidget* w, Qt::Key key, Qt::KeyboardModifiers modifiers) {
        PopupKeyWalk::Detail::Reveal(w);
        w->setFocus();
        QApplication::processEvents();
        ASSERT_EQ(QApplication::focusWidget(), w);
        QTest::keyClick(w, key, modifiers);
    };
    QTableView* points = main->Grid(QStringLiteral("DBGridPoint"));
    ASSERT_NE(points, nullptr);
    {
        ScriptedPrompt prompt;
        press(points, Qt::Key_B, Qt::ControlModifier);
        press(points, Qt::Key_B, Qt::ControlModifier);
        EXPECT_EQ(marked("Point"), 2);
        prompt.expect(QStringLiteral("Вы уверены, что хотите убрать пометки со всех координат участка от "
                                     "начала списка ?"),
                      MbOk);
        press(points, Qt::Key_B, Qt::AltModifier);
        EXPECT_EQ(marked("Point"), 0);
        prompt.expect(
            QStringLiteral("Вы уверены, что хотите пометить все координаты участка от начала списка ?"),
            MbOk);
        press(points, Qt::Key_B, Qt::ShiftModifier);
        EXPECT_GT(marked("Point"), 2);
        EXPECT_EQ(prompt.pending(), 0);
    }
    {
        ScriptedPrompt prompt;
        prompt.expect(QStringLiteral("Вы уверены, что хотите удалить участок - ") +
                          DM1->QbObject->fieldByName(QStringLiteral("Address")).AsString() +
                          QStringLiteral(" ?"),
                      MbCancel);
        press(main->DBGridObject, Qt::Key_Delete, Qt::ControlModifier);
        EXPECT_EQ(prompt.pending(), 0);
    }
}

// A pop-up key pressed while a cell is being typed in: what was typed is
// stored first, then the key's command runs. Ctrl+B in the drawing editor's
// point grid keeps a typed coordinate and marks that point; Ctrl+M and
// Ctrl+T in the parcel list keep a typed address and mark or flag that
// parcel.
TEST(GuiPopupKeys, ATypedCellIsStoredBeforeThePopupKeyActs) {
    RunningProgram program(false);
    ASSERT_TRUE(program.up());
    ScriptedPrompt prompt;
    const auto typeIntoCell = [](QTableView* grid, int row, const char* field,
                                 const QString& text) -> QWidget* {
        PopupKeyWalk::Detail::Reveal(grid);
        QApplication::setActiveWindow(grid->window());
        grid->setFocus();
        auto* model = qobject_cast<DatasetModel*>(grid->model());
        const QModelIndex cell = model->index(row, model->columnOfField(QString::fromLatin1(field)));
        grid->setCurrentIndex(cell);
        grid->edit(cell);
        auto* editor = qobject_cast<QLineEdit*>(QApplication::focusWidget());
        if (!editor || !grid->viewport()->isAncestorOf(editor))
            return nullptr;
        editor->selectAll();
        editor->insert(text);
        return editor;
    };

    SquareParcel made;
    TDrawVlm* editor = EditorOnSquareParcel(QStringLiteral("вул. Польова, 3"), 20, made);
    ASSERT_NE(editor, nullptr);
    editor->show();
    QTableView* points = editor->findChild<QTableView*>(QStringLiteral("DBGrid4"));
    ASSERT_NE(points, nullptr);
    QWidget* cell = typeIntoCell(points, 0, "X", QStringLiteral("5001.5"));
    ASSERT_NE(cell, nullptr);
    QTest::keyClick(cell, Qt::Key_B, Qt::ControlModifier);
    const QString point = QStringLiteral("Select %1 From Point Where ID_Point = ?");
    EXPECT_DOUBLE_EQ(ProgramValue(point.arg("X"), {made.points[0]}).toDouble(), 5001.5);
    EXPECT_EQ(ProgramValue(point.arg("Mark"), {made.points[0]}).toString(), QStringLiteral("э"));
    EXPECT_EQ(DM1->TbPoint->fieldByName(QStringLiteral("ID_Point")).AsInteger(), made.points[1]);
    editor->close();

    Start->wObjectClick();
    auto* main = qobject_cast<TMain*>(Start->RegisterWindow(RegisterWindowKind::Main));
    ASSERT_NE(main, nullptr);
    main->window()->show();
    DM1->QbObject->refresh();
    ASSERT_TRUE(DM1->QbObject->locate(QStringLiteral("ID_Object"), made.parcel));
    const QString parcel = QStringLiteral("Select %1 From Object Where ID_Object = ?");
    struct Case {
        Qt::Key key;
        const char* address;
        const char* column;
        const char* mark;
    };
    for (const Case& c :
         {Case{Qt::Key_M, "вул. Польова, 5", "Ok", "ю"}, Case{Qt::Key_T, "вул. Польова, 7", "Flag", "ь"}}) {
        SCOPED_TRACE(c.column);
        ASSERT_TRUE(DM1->QbObject->locate(QStringLiteral("ID_Object"), made.parcel));
        cell = typeIntoCell(main->DBGridObject, DM1->QbObject->currentRow(), "Address",
                            QString::fromUtf8(c.address));
        ASSERT_NE(cell, nullptr);
        QTest::keyClick(cell, c.key, Qt::ControlModifier);
        EXPECT_EQ(ProgramValue(parcel.arg("Address"), {made.parcel}).toString(),
                  QString::fromUtf8(c.address));
        EXPECT_EQ(ProgramValue(parcel.arg(QString::fromLatin1(c.column)), {made.parcel}).toString(),
                  QString::fromUtf8(c.mark));
    }
    EXPECT_TRUE(prompt.unexpected().isEmpty()) << prompt.unexpected().join('|').toStdString();
}

// The document registers and the map window.
TEST(GuiPopupKeys, DocumentRegistersAndMapPopupsActByTheirKeys) {
    RunningProgram program(false);
    ASSERT_TRUE(program.up());
    ASSERT_NE(registerOnARichParcel(), nullptr);
    QStringList pressed;
    for (const RegisterWindowOpener& w : DocumentRegisterWindows()) {
        ScriptedPrompt opening;
        opening.allowUnexpected();
        CommandWalk::ClosingRunner closing;
        (Start->*w.open)();
        QWidget* window = Start->RegisterWindow(w.kind);
        ASSERT_NE(window, nullptr) << int(w.kind);
        SCOPED_TRACE(window->objectName().toStdString());
        const PopupKeyWalk::Result r = PopupKeyWalk::Press(window);
        EXPECT_TRUE(r.Ok()) << r.Report().toStdString();
        const QString quiet = r.Quiet(documentRegistersQuiet().value(window->objectName()));
        EXPECT_TRUE(quiet.isEmpty()) << quiet.toStdString();
        pressed << r.Pressed;
    }
    // The buildings' list marks (the register holds no building to edit or
    // delete); the registration cards' copy.
    for (const char* item : {"N179", "nObjectMark", "N181", "N57"})
        EXPECT_TRUE(pressed.contains(QLatin1String(item))) << item << "\n"
                                                           << pressed.join(u' ').toStdString();
}

// The drawing editor's pop-ups: the point grid's, the calculation table's.
TEST(GuiPopupKeys, EditorPopupsActByTheirKeys) {
    RunningProgram program(false);
    ASSERT_TRUE(program.up());
    ScriptedPrompt prompt;
    prompt.allowUnexpected();
    SquareParcel made;
    TDrawVlm* editor = EditorOnSquareParcel(QStringLiteral("вул. Польова, 3"), 20, made);
    ASSERT_NE(editor, nullptr);
    const PopupKeyWalk::Result r = PopupKeyWalk::Press(editor);
    EXPECT_TRUE(r.Ok()) << r.Report().toStdString();
    const QString quiet =
        r.Quiet({{QStringLiteral("nTableCopy"), "copies the calculation table to the clipboard"}});
    EXPECT_TRUE(quiet.isEmpty()) << quiet.toStdString();
    EXPECT_TRUE(r.Pressed.contains(QStringLiteral("N26"))) << r.Pressed.join(u' ').toStdString();
}

// Every window of the folders' tables: lists, cards, pickers and searches.
TEST(GuiPopupKeys, TableWindowsPopupsActByTheirKeys) {
    RunningProgram program(false);
    ASSERT_TRUE(program.up());
    ASSERT_NE(registerOnARichParcel(), nullptr);
    const std::pair<const char*, Forms::WindowRegistry& (*)()> registries[] = {
        {"RegisterWindows", &RegisterWindows::windows},
        {"DocumentWindows", &DocumentWindows::windows},
        {"MapWindows", &MapWindows::windows},
        {"GeodesyWindows", &GeodesyWindows::windows},
        {"DirectoryWindows", &DirectoryWindows::windows},
    };
    QStringList pressed;
    for (const auto& [space, registry] : registries)
        for (const QString& name : registry().names()) {
            SCOPED_TRACE(std::string(space) + "::" + name.toStdString());
            ScriptedPrompt opening;
            opening.allowUnexpected();
            CommandWalk::ClosingRunner closing;
            QDialog* window = registry().window(name);
            ASSERT_NE(window, nullptr);
            const PopupKeyWalk::Result r = PopupKeyWalk::Press(window);
            EXPECT_TRUE(r.Ok()) << r.Report().toStdString();
            const QString quiet = r.Quiet(listQuiet(name, window, r.Pressed));
            EXPECT_TRUE(quiet.isEmpty()) << quiet.toStdString();
            pressed << r.Pressed;
            window->hide();
        }
    EXPECT_FALSE(pressed.isEmpty());
    RecordProperty("pressed", pressed.join(u' ').toStdString());
}
