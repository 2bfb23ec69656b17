#pragma once
#include <QString>
#include <functional>
#include <vector>

// The register window's commands that only open another window, as data.
namespace CommandMap {

// A reference directory of the menu "Списки": item, caption, list window
// and the mode put into its Hint first (null: the Hint stays as the last
// caller set it).
struct ListCommand {
    const char* Item;
    const char* Caption;
    const char* Window;
    const char* Mode;
};
const std::vector<ListCommand>& ListCommands();

// Shows a list window modally in a mode; the window libraries install it.
using ListRunner = std::function<void(const QString& window, const QString& mode)>;
void SetListRunner(ListRunner runner);
ListRunner GetListRunner();
void RunList(const ListCommand& command);

// Shows the drawing editor without waiting; app/ connects it once the
// editor is built (until then the commands only reset the scale).
void SetDrawingEditorOpener(std::function<void()> opener);
// "Камеральные функции": no scale chosen, so the editor fits the whole
// drawing when it next composes it; then the editor.
void OpenDrawingEditor();

} // namespace CommandMap
