/*
 * Builds the project list on top of the common list window and keeps the registry that opens this
 * list and the project card by name. The commands act on the dataset's current row: creating and
 * editing put that row into its insert or edit state and then show the card modally, while
 * marking, deleting and sorting go to ProjectList. Choosing hands the project's name to a callback
 * before the list's own logic finishes the selection.
 */
#include "geodesy/LstProject.h"

#include "geodesy/EdProject.h"
#include "geodesy/ProjectCard.h"
#include "platform/dataset/Dataset.h"
#include "platform/dataset/DatasetField.h"
#include "platform/dataset/DatasetModel.h"
#include "register/main/GridMarksUi.h"

#include <QAction>
#include <QTableView>
#include <QToolButton>

namespace {
const Cards::PickerSpec& listSpec() {
    static const Cards::PickerSpec spec = [] {
        Cards::PickerSpec s;
        s.name = QStringLiteral("ListProject");
        s.unit = QStringLiteral("LstProject");
        s.dataset = QStringLiteral("DM3.TGeodetic");
        s.caption = QStringLiteral("Список проектов геодезических расчётов");
        s.keep = Cards::KeepOnClose::Ok;
        return s;
    }();
    return spec;
}
} // namespace

TListProject::TListProject(QWidget* parent)
    : TListWindow(listSpec(),
                  {QStringLiteral("Flag"), QStringLiteral("Name"), QStringLiteral("Date"),
                   QStringLiteral("ID_Geodetic")},
                  parent) {
    setTitles({{"Flag", "ю"}, {"Name", "Наименование проекта"}, {"Date", "Дата"}, {"ID_Geodetic", "Код"}});
    // The mark column drawn as the registers draw theirs.
    if (auto* model = qobject_cast<DatasetModel*>(DBGrid1->model())) {
        DBGrid1->setItemDelegate(new GridMarksDelegate(DBGrid1, model));
        GridMarks::ShowColumns(DBGrid1, model);
    }
    const struct {
        const char* name;
        const char* hint;
    } hints[] = {{"ToolButton3", "Создать новую запись"},
                 {"ToolButton26", "Изменить текущую запись"},
                 {"ToolButton1", "Удалить текущую запись"},
                 {"ToolButton2", "Выбор проекта"}};
    // Buttons are looked up by object name; a name without a button gives null and is passed over.
    for (const auto& h : hints)
        if (QAction* a = buttons.value(QString::fromLatin1(h.name))) {
            a->setText(QString::fromUtf8(h.hint));
            a->setToolTip(QString::fromUtf8(h.hint));
        }
    // The projects are not searched.
    for (const char* name : {"ToolButton8", "ToolButton9"})
        if (QAction* a = buttons.value(QString::fromLatin1(name)))
            a->setVisible(false), a->setEnabled(false);
    // Nor do their twins stand in the pop-up.
    for (QAction* a : PopupMenu1->actions())
        if (a->text() == QStringLiteral("Найти ...") || a->text() == QStringLiteral("Продолжить поиск"))
            a->setVisible(false), a->setEnabled(false);
    // The buttons come back in the order of this list, so sorts[0] sorts by Name, sorts[1] by Date
    // and sorts[2] by ID_Geodetic.
    const QList<QToolButton*> sorts =
        addSortButtons({{"SpeedButton1", "Сортировка по наименованию проекта", "Name"},
                        {"SpeedButton2", "Сортировка по дате создания", "Date"},
                        {"SpeedButton3", "Сортировка по коду проекта", "ID_Geodetic"}},
                       ProjectList::SortBy);
    SpeedButton1 = sorts[0];
    SpeedButton2 = sorts[1];
    SpeedButton3 = sorts[2];
    SpeedButton1->setChecked(true);
    nMark = action("nMark", QStringLiteral("Пометить"));
    onTriggered(nMark, [this] { ProjectList::ToggleMark(*logic.dataset()); });
    addMenu({{QStringLiteral("Пометить"), QKeySequence(QStringLiteral("Ctrl+M")), nMark}}, true);
}

// One callback serves every list window: the static lives in the function, and the returned
// reference lets a caller assign it. While it is empty, selectCommand skips it.
std::function<void(const QString&)>& TListProject::ProjectChosen() {
    static std::function<void(const QString&)> chosen;
    return chosen;
}

void TListProject::createCommand() {
    // Fetching the card first has it created before the append, so its first creation does not
    // fall between the new row and the dialog.
    GeodesyWindows::windows().window(QStringLiteral("NewProject"));
    logic.dataset()->append();
    GeodesyWindows::exec(QStringLiteral("NewProject"), QStringLiteral("New"));
}

void TListProject::editCommand() {
    if (!logic.hasRows())
        return;
    logic.dataset()->edit();
    GeodesyWindows::exec(QStringLiteral("NewProject"), QStringLiteral("Edit"));
}

void TListProject::deleteCommand() {
    ProjectList::DeleteProject(*logic.dataset());
}

void TListProject::selectCommand() {
    if (!logic.hasRows())
        return;
    // The name is read from the current row and handed over before select completes the choice.
    if (ProjectChosen())
        ProjectChosen()(logic.dataset()->fieldByName(QStringLiteral("Name")).AsString());
    logic.select();
}

namespace GeodesyWindows {

namespace {
Forms::WindowTable table() {
    return {
        {QStringLiteral("ListProject"), &Forms::make<TListProject>},
        {QStringLiteral("NewProject"), &Forms::make<TNewProject>},
    };
}
} // namespace

// Built from the table on the first call. The names in the table are the keys that window and exec
// look up, so callers have to spell them the same way.
Forms::WindowRegistry& windows() {
    static Forms::WindowRegistry w(table());
    return w;
}

QString exec(const QString& name, const QString& mode) {
    return Forms::execWindow(windows().window(name), mode);
}

void reset() {
    windows().reset();
}

} // namespace GeodesyWindows
