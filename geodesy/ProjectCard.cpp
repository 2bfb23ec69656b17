/*
 * Holds the commands of the project list and card as plain functions on a dataset, with no window
 * involved. Each works on the dataset's current row. The item functions supply texts and values
 * for the card's popups, and the matching setters put the row into edit state when needed and
 * write one column. The setters do not post, so the written values stay part of the card's pending
 * edit.
 */
#include "geodesy/ProjectCard.h"

#include "common/VlmFunctionsText.h"
#include "platform/dataset/Dataset.h"
#include "platform/dataset/DatasetField.h"
#include "platform/dialogs/Prompt.h"

namespace {
// Starts an edit from the Browse state alone, so a row just appended or already being edited keeps
// its state and the values entered so far.
void editing(Dataset& ds) {
    if (ds.state() == Dataset::State::Browse)
        ds.edit();
}
} // namespace

namespace ProjectList {

void ToggleMark(Dataset& projects) {
    if (projects.isEmpty())
        return;
    const QString mark = QStringLiteral("ю");
    // The flag is posted and the rows re-read before the cursor moves on, so repeating the command
    // treats one row after another. A row holding "ю" is cleared to null; a row holding anything
    // else gets "ю".
    projects.edit();
    DatasetField& flag = projects.fieldByName(QStringLiteral("Flag"));
    if (flag.AsString() == mark)
        flag.setValue(QVariant());
    else
        flag.setAsString(mark);
    projects.post();
    projects.refresh();
    projects.next();
}

bool DeleteProject(Dataset& projects) {
    if (projects.isEmpty())
        return false;
    // The name is read while the row still exists. False answers both an empty list and a refusal.
    const QString name = projects.fieldByName(QStringLiteral("Name")).AsString();
    if (!Prompt::confirm(QStringLiteral("Вы уверены, что хотите удалить проект ") + name +
                         QStringLiteral(" ?")))
        return false;
    projects.deleteRecord();
    return true;
}

void SortBy(Dataset& projects, const QString& index) {
    projects.reorder(index);
}

} // namespace ProjectList

namespace ProjectCard {

const Cards::CardSpec& Spec() {
    static const Cards::CardSpec spec = [] {
        Cards::CardSpec s;
        s.name = QStringLiteral("NewProject");
        s.unit = QStringLiteral("EdProject");
        s.dataset = QStringLiteral("DM3.TGeodetic");
        s.table = QStringLiteral("Geodetic");
        s.captionNew = QStringLiteral("Создание проекта");
        s.captionEdit = QStringLiteral("Изменение проекта");
        s.focus = QStringLiteral("DBEdit1");
        s.checks = {{Cards::Test::NotBlank, QStringLiteral("Name")}};
        s.message =
            QStringLiteral("Прежде чем сохранить необходимо заполнить поле \"Наименование проекта\" !");
        return s;
    }();
    return spec;
}

QStringList RoundItems() {
    return {QStringLiteral("без округления"),
            QStringLiteral("1"),
            QStringLiteral("2"),
            QStringLiteral("3"),
            QStringLiteral("4"),
            QStringLiteral("5")};
}

void SetRound(Dataset& project, const QString& hint) {
    editing(project);
    project.fieldByName(QStringLiteral("Round")).setAsInteger(VlmFunctions::StrToIntLenient(hint));
}

QStringList ScaleItems() {
    return {QStringLiteral("500"), QStringLiteral("1000"), QStringLiteral("2000"), QStringLiteral("5000"),
            QStringLiteral("10000")};
}

void SetScale(Dataset& project, ScaleOf column, const QString& item) {
    // The item's text is itself the number stored: "500" becomes 500 in MError or in Scale.
    editing(project);
    project.fieldByName(column == ScaleOf::MError ? QStringLiteral("MError") : QStringLiteral("Scale"))
        .setAsInteger(VlmFunctions::StrToIntLenient(item));
}

QList<Choice> LensItems() {
    // The values do not follow the order of the items: the second writes 2 and the third 0. The
    // disabled ones hold null, which Choose does not write.
    return {{QStringLiteral("оптическим (нитяным) дальномером"), true, 1},
            {QStringLiteral("мерным прибором (рулеткой)"), true, 2},
            {QStringLiteral("светодальномером"), true, 0},
            {QStringLiteral("электронным тахеометром"), false, QVariant()},
            {QStringLiteral("лазерным тахеометром (рулеткой)"), false, QVariant()}};
}

QList<Choice> AlgoritmItems() {
    return {{QStringLiteral("оптическим теодолитом"), true, 0},
            {QStringLiteral("электронным теодолитом (тахеометром)"), true, 1},
            {QStringLiteral("лазетным теодолитом (тахеометром)"), false, QVariant()}};
}

QList<Choice> TypeItems() {
    // Null is a real choice here: the first item is enabled, so picking it clears the column,
    // while the second stores 1.
    return {{QStringLiteral("тахеометрическая съёмка"), true, QVariant()},
            {QStringLiteral("полярная съёмка"), true, 1}};
}

QList<Choice> LenHeightItems() {
    return {{QStringLiteral("3"), true, 3}, {QStringLiteral("4"), true, 4}};
}

void Choose(Dataset& project, const QString& column, const Choice& choice) {
    if (!choice.enabled)
        return;
    editing(project);
    project.fieldByName(column).setValue(choice.value);
}

void ToggleHV(Dataset& project) {
    editing(project);
    DatasetField& hv = project.fieldByName(QStringLiteral("HV"));
    hv.setValue(!hv.AsBoolean());
}

} // namespace ProjectCard
