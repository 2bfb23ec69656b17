#pragma once
#include "common/PrecisionRounding.h"

#include <QList>
#include <QString>
#include <QVariant>

#include <utility>

// What the merge-base builder and its windows ask of the program around
// them: the folders, the settings and the report variables. The shell
// implements it and installs it at start-up. This base is the host without
// a program (tools, tests): the folder is "reports" of the program folder,
// settings are empty, report variables go nowhere.
class MergeBaseHost {
public:
    virtual ~MergeBaseHost() = default;

    // The folder of the merge base and the document templates, ending in
    // "/"; computed anew at every call (the main frame keeps it as its
    // ReportPath).
    virtual QString ReportPath();
    // The program folder.
    virtual QString StartPath() const;
    // A setting's text by its section and key in the settings file.
    virtual QString SettingText(const QString& section, const QString& key) const;
    // The drawing's scale denominator as the drawing editor or the map print
    // set it last; empty before.
    virtual QString CurrentScale() const;
    virtual void SetReportVariable(const QString& name, const QVariant& value);
};

MergeBaseHost& mergeBaseHost();
// Null goes back to the base.
void SetMergeBaseHost(MergeBaseHost* host);

// The merge base's folder from the setting "Путь к шаблонам документов" and
// the program folder: the setting's folder when it is set and exists on this
// system, else the program folder's "reports" (found in any letter case).
// Separators are "/", never doubled, and the result ends in "/".
QString MergeBaseFolder(const QString& templatesSetting, const QString& programFolder);

// The merge base's file name from the setting "Наименование базы данных
// слияния" (empty: "Vlm5.dbf"; no extension: ".dbf" added). Empty when the
// name has another extension; the file must be a dBASE table.
QString MergeBaseFileName(const QString& nameSetting);

// The decimals of the precision classes as the settings hold them now
// (ModuleHost::DecimalsText); a setting that is not a whole number raises
// VlmError.
Precision::PrecisionSettings PrecisionFromSettings();

// The display formats of the report variables "fdPoint", "fdLandAreaM",
// "fdLandAreaG", "fdPlanAreaM", "fdExplAreaG", "fdExplAreaM" and "fdLenLine":
// "0." and as many zeros (at most 20) as the decimals the settings give
// coordinates, parcel areas in square metres and hectares, plan areas,
// explication areas in hectares and square metres, and line lengths.
QList<std::pair<QString, QString>> ReportNumberFormats();
