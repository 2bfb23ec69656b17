/*
 * Appends a project row, lets the user complete it in the shared project card and turns the card's
 * answer into a key or nothing.
 */
#include "geodesy/ProjectCreateUi.h"

#include "geodesy/EdProject.h"
#include "geodesy/LstProject.h"
#include "platform/dataset/Dataset.h"
#include "platform/dataset/DatasetField.h"

namespace ProjectCreate {

std::optional<int> Run(const QString& hint) {
    auto* card = static_cast<TNewProject*>(GeodesyWindows::windows().window(QStringLiteral("NewProject")));
    Dataset* projects = card ? card->logic.dataset() : nullptr;
    if (!projects)
        return std::nullopt;
    projects->append();
    // Set after the append, so that the value lands in the new row before the card shows it.
    projects->fieldByName(QStringLiteral("HV")).setValue(false);
    if (GeodesyWindows::exec(QStringLiteral("NewProject"), hint) != QLatin1String("Ok"))
        return std::nullopt;
    return projects->fieldByName(QStringLiteral("ID_Geodetic")).AsInteger();
}

} // namespace ProjectCreate
