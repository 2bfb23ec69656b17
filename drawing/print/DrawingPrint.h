#pragma once
#include <QDate>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <functional>
#include <memory>
#include <span>

class Dataset;
class DrawingDocument;
class ReportEngine;
class ReportMemoryDataSource;

// The documents the drawing editor prints: one table of print commands run
// by one routine, the commands that do more than run their template, and
// the menus "Отчёты" and "Документы".
namespace DrawingPrint {

// One command of the menu "Печать": its template in the working folder's
// "Reports", whether the picture is composed for printing first, whether
// the composed picture is copied into the working folder, and whether the
// merge base is refilled for the run. An empty template: the command
// chooses it (the state acts) or shows no template (the map).
struct PrintItem {
    const char* Name;
    const char* Template;
    bool Compose;
    bool Copy;
    bool Merge;
};
std::span<const PrintItem> PrintItems();
// The item of a command (also of a tool button that runs it); null for none.
const PrintItem* FindPrintItem(const QString& name);

// The template of a state act by its legal form and the settings
// "Форма госакта для частной собственности" (privateForm) and "Форма
// госакта для постоянного пользования" (permanentForm); a form that is
// neither ownership nor permanent use gives the warning, a permanent-use
// setting without an item gives nothing.
struct StateActChoice {
    enum Kind { Template, Warning, Nothing } Result = Nothing;
    QString Name;
};
StateActChoice StateActA4(const QString& legalForm, int privateForm, int permanentForm);
// A3: a line object (idType 1) takes the energy template of permanent use.
StateActChoice StateActA3(const QString& legalForm, int idType);
QString StateActWarning();

// The current holder and parcel as the state act's queries read them.
struct HolderKeys {
    QVariant ID_Object, ID_User, ID_TypeOwner, ID_Decision, ID_Firm, ID_People;
};
// QuerySQL: the holder and the other holders of its kind (another person or
// firm) valid on `today`; QbSql: the same person's or firm's other holdings
// of the parcel under other decisions valid on `today`. Every value is
// bound; a key without a value is tested with Is Null or Is Not Null.
void OpenHolderQueries(Dataset& querySql, Dataset& qbSql, const HolderKeys& keys, const QDate& today);
// The land book's persons, firms and state acts of the parcel.
void OpenLandBookQueries(Dataset& querySql, Dataset& qbSql, Dataset& qbAny, const QVariant& idObject);

// Copies the composed picture "Tmp.svg" of the program folder into the
// working folder: written under a temporary name, then renamed over the old
// one. Nothing when both folders are the same or there is no picture.
void CopyPicture();

// The template of that name: the working folder's "Reports" first, then the
// shipped one.
QString TemplatePath(const QString& name);
// Every template a command may run (a state act's by any legal form and
// setting); none for a command that runs no template.
QStringList TemplatesOf(const QString& name);
// The templates of a command that are found in neither folder.
QStringList MissingTemplates(const QString& name);
// Why a command cannot print now, as its item's tip says it: the previous
// version's table missing from the program folder (the previous version's
// documents), then the templates found in neither folder; empty when
// nothing is missing.
QString MissingSource(const QString& name);
// The previous version's marked parcels from the local tables "Vlm" and
// "SubVlm" of the folder: every SubVlm row whose OK is "ю" with each Vlm row
// whose Poligon equals its Code; the fields of Vlm, then those of SubVlm
// that Vlm does not name. Throws VlmError naming a table that is missing or
// cannot be read.
std::shared_ptr<ReportMemoryDataSource> MarkedPreviousParcels(const QString& folder);
} // namespace DrawingPrint

// The print commands of one drawing editor over its document, its data
// modules and the main frame's report runner. The window gives the dialogs.
class TDrawPrint {
public:
    explicit TDrawPrint(DrawingDocument& doc);
    DrawingDocument& Doc;

    // StartData().PrintMode raised while the picture is recomposed; lowered
    // again also when the composition fails.
    void ComposeForPrint();
    // The table's routine for one item.
    void RunItem(const DrawingPrint::PrintItem& item);
    // Runs a print or document command by its name; false for another name.
    bool Run(const QString& name);
    // Whether the command can run now (the map while its preview exists,
    // the reports and documents while their dialogs exist, a document while
    // its templates and its source tables are found).
    bool Enabled(const QString& name) const;

    void N18Click();
    void N61Click();
    void N313Click();
    void N121Click();
    void N215Click();
    void N239Click();
    void N102Click();
    void N168Click();
    void N188Click();
    void MicrosoftWord1Click();
    void N241Click();
    // The decision (N246) and the acceptance act (N247) over the previous
    // version's marked parcels, offered to the template as "dm1.QuerySQL".
    void PreviousVersionClick(const DrawingPrint::PrintItem& item);

    // The open dialog of a template ("*.frf" in the working folder's
    // "Reports"); an empty answer when cancelled.
    std::function<QString(const QString& folder)> OpenTemplateDialog;
    // Opens the report designer on the engine (modal).
    std::function<void(ReportEngine& engine)> Designer;
    // The merge-base editor, modal.
    std::function<void()> ListData;
    // The current holder's keys; the working module's TbUser by default.
    std::function<DrawingPrint::HolderKeys()> CurrentHolder;
    // Today for the state act's queries.
    std::function<QDate()> Today = [] { return QDate::currentDate(); };

private:
    DrawingPrint::HolderKeys holder() const;
    QString legalForm() const;
    void runDesigner(const QString& file);
};
