/*
 * Holds the table of reference directories and passes the commands that open them, or the drawing
 * editor, to functions installed from outside. This keeps the code here free of the window
 * classes. Both functions have to be installed first; until then RunList() does nothing and
 * OpenDrawingEditor() opens no window.
 */
#include "register/CommandMap.h"

#include "shell/StartData.h"

namespace CommandMap {
namespace {
// A static inside a function is created on the first call, so the opener can be installed even
// during the start-up of other static objects. The same holds for runner().
std::function<void()>& drawingEditor() {
    static std::function<void()> f;
    return f;
}

ListRunner& runner() {
    static ListRunner r;
    return r;
}
} // namespace

// The reference directories of "Списки": item, caption, list window, mode
// (null: the window keeps the mode its last caller gave).
const std::vector<ListCommand>& ListCommands() {
    // Captions hold Cyrillic text and need reading as UTF-8; window names and modes are plain
    // ASCII, which is why RunList() can use fromLatin1.
    static const std::vector<ListCommand> commands = {
        {"mListCountry", "Стран", "ListCountry", "Edit"},
        {"mListArea", "Областей", "ListArea", "Edit"},
        {"mListRegion", "Районов", "ListRegion", "Edit"},
        {"mListAdvice", "Советов", "ListAdvice", "Edit"},
        {"mListKSP", "Хозяйств", "ListKSP", "Edit"},
        {"mListPlace", "Населённых пунктов", "ListPlace", "Edit"},
        {"mListStreet", "Проездов", "ListStreet", "ShowAll"},
        {"mListPeople", "Физических лиц", "ListPeople", "Edit"},
        {"mListFirm", "Юридических лиц", "ListFirm", "Edit"},
        {"mListWorking", "Сотрудников", "ListWorking", nullptr},
        {"mListBankScore", "Банковских счетов", "ListBankscores", nullptr},
        {"mListBank", "Банков", "ListBank", nullptr},
        {"mListDecision", "Решений о предоставлении участков", "ListDecision", nullptr},
        {"mListExport", "Полей для экспорта во внешнюю базу данных", "ListExport", nullptr},
        {"N41", "Видов проездов", "ListTypeStreet", "Edit"},
        {"N54", "Видов населённых пунктов", "ListTypePlace", "Edit"},
        {"N47", "Видов денежной оценки", "ListTypeCost", "Edit"},
        {"N28", "Видов должностей сотрудников", "ListTypeWorking", nullptr},
        {"N56", "Видов регистрирующих органов", "ListTypeOrg", "Edit"},
        {"N51", "Видов использования земель", "ListUses", "Edit"},
        {"N49", "Видов целевого использования земель (6Зем)", "ListTypeUses", "Edit"},
        {"N50", "Видов категорий землепользователей (6Зем)", "ListTypePerson", "Edit"},
        {"N62", "Видов угодий (6Зем)", "ListTypeLand", "Edit"},
        {"N52", "Видов сервитутов", "ListTypeServitut", "Edit"},
        {"N53", "Видов ограничений", "ListTypeLimit", "Edit"},
        {"N48", "Видов основания предоставления участков", "ListTypeDec", "Edit"},
        {"N43", "Видов форм собственности предприятний", "ListTypeFirm", "Edit"},
        {"N44", "Видов документов регистрации предприятий", "ListTypeReg", "Edit"},
        {"N12", "Видов документов подтверждающих личность", "ListTypeDoc", "Edit"},
        {"N18", "Видов документов технической документации", "ListTypeTech", nullptr},
        {"N66", "Видов правоустанавливающих документов", "ListTypeLegal", "Edit"},
    };
    return commands;
}

void SetListRunner(ListRunner r) {
    runner() = std::move(r);
}

// Returns a copy, so a caller can keep the present runner, install another and put the first back
// later.
ListRunner GetListRunner() {
    return runner();
}

// The item "N41" calls the runner with "ListTypeStreet" and "Edit". "mListBank" has no mode and
// passes a null QString, not merely an empty one, so a runner can tell that the window's mode is
// to stay.
void RunList(const ListCommand& command) {
    if (runner())
        runner()(QString::fromLatin1(command.Window),
                 command.Mode ? QString::fromLatin1(command.Mode) : QString());
}

void SetDrawingEditorOpener(std::function<void()> opener) {
    drawingEditor() = std::move(opener);
}

void OpenDrawingEditor() {
    // Set before the opener is called, so the editor finds the scale already reset when it opens.
    StartData().CurrentScale = QStringLiteral("0");
    if (drawingEditor())
        drawingEditor()();
}

} // namespace CommandMap
