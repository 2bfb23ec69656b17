#pragma once
#include "forms/CardKitUi.h"

#include <functional>

class QToolButton;

// "Список проектов геодезических расчётов": projects to choose, create,
// edit, mark and delete. Choosing one answers "Ok" and hands its name to
// the calculation window.
class TListProject : public TListWindow {
    Q_OBJECT
public:
    explicit TListProject(QWidget* parent = nullptr);
    QToolButton *SpeedButton1, *SpeedButton2, *SpeedButton3;
    QAction* nMark; // "Пометить"

    // The calculation window's project field takes the chosen name.
    static std::function<void(const QString& name)>& ProjectChosen();

protected:
    void createCommand() override;
    void editCommand() override;
    void deleteCommand() override;
    void selectCommand() override;
};

namespace GeodesyWindows {
// "ListProject" and "NewProject", each created on first use and kept.
Forms::WindowRegistry& windows();
// Writes mode into the window's Hint (unless null), shows it modally and
// answers its Hint afterwards.
QString exec(const QString& name, const QString& mode);
void reset();
} // namespace GeodesyWindows
