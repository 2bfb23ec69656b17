#pragma once
// The project list and the project card without their windows: what their
// commands write into the current project of DM3.TGeodetic.
#include "forms/CardKit.h"

#include <QString>
#include <QStringList>

class Dataset;

namespace ProjectList {
// "Пометить": "ю" into Flag unless it holds it, cleared otherwise; then
// the next project.
void ToggleMark(Dataset& projects);
// Asks "Вы уверены, что хотите удалить проект <name> ?" (OK, Cancel) and
// deletes the project with its rows on OK; false when nothing was deleted.
bool DeleteProject(Dataset& projects);
// The list in the order of an index: "Name", "Date" or "ID_Geodetic".
void SortBy(Dataset& projects, const QString& index);
} // namespace ProjectList

namespace ProjectCard {
// The card's spec: "NewProject" on DM3.TGeodetic; Save needs a name.
const Cards::CardSpec& Spec();
// The items of the rounding popup with their hints ("без округления" "0",
// "1" "1" … "5" "5"); an item writes its hint read as a whole number.
QStringList RoundItems();
void SetRound(Dataset& project, const QString& hint);
// The popup of lengths' error and of the survey scale: the button that
// opened it decides the column.
enum class ScaleOf { MError, Scale };
QStringList ScaleItems();
void SetScale(Dataset& project, ScaleOf column, const QString& item);
// The distance instrument: items, enabled state and Lens value.
struct Choice {
    QString text;
    bool enabled;
    QVariant value; // null: the column is cleared
};
QList<Choice> LensItems();
QList<Choice> AlgoritmItems();
QList<Choice> TypeItems();
QList<Choice> LenHeightItems();
// Writes the choice into the column.
void Choose(Dataset& project, const QString& column, const Choice& choice);
// SpeedButton7: angles to the right and to the left in turn.
void ToggleHV(Dataset& project);
} // namespace ProjectCard
