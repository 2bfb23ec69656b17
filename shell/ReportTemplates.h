#pragma once
// Document templates ("*.frf") by their file names: a template is looked up
// in the working folder's "Reports" first, then in the shipped resources'
// "Reports", as every resource is (AppPaths::locate). Paths are composed
// with "/", the platform's separator.
#include <QString>
#include <QStringList>

class QAction;

namespace ReportTemplates {
// The template's file: the working folder's one, else the shipped one; the
// working folder's path when neither exists, so that the runner's message
// names where the template belongs.
QString Path(const QString& name);
// True when the template is found in either folder.
bool Exists(const QString& name);
// The folder an open dialog of templates starts in: the working folder's
// "Reports" when it exists, else the shipped one.
QString Folder();
// The templates of the list found in neither folder.
QStringList Missing(const QStringList& names);
// What a command says while these of its templates are missing, as the
// runner would: "Не найден файл шаблона - " and their names.
QString MissingText(const QStringList& missing);
// A command that prints through these templates: disabled, with the missing
// names as its tool tip and MissingText as its status tip (which a menu
// shows in the status bar), while one of them is missing; enabled again
// (its own tips back) once they are found, unless something else disabled
// it.
void MarkAction(QAction* action, const QStringList& names);
} // namespace ReportTemplates
