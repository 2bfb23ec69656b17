#pragma once
#include "platform/report/ReportEngine.h"

#include <QString>
#include <QVariant>
#include <QVariantHash>
#include <functional>
#include <memory>
#include <optional>

// The drawing editor as the report runner sees it.
struct DrawingEditorState {
    double WmfWidth = 0; // the composed parcel picture, 0.01 mm
    double WmfHeight = 0;
    bool Active = false;     // it is the active window
    bool LinesColor = false; // its option "Смежества цветом"
    double AspectX = 0;      // 0.01 mm per pixel of the picture control, across
    double AspectY = 0;      // and down
    int ImageWidth = 0;      // the picture control `VlmImage`, pixels
    int ImageHeight = 0;
};

// The shared report engine of the main frame and the way documents are
// shown: TStart is one of these; logic libraries reach it through
// ReportRunner(). Report variables stay in the engine between runs.
class TReportRunner {
public:
    TReportRunner();
    virtual ~TReportRunner();
    TReportRunner(const TReportRunner&) = delete;
    TReportRunner& operator=(const TReportRunner&) = delete;

    // The engine, for callers that load, design or print templates themselves.
    ReportEngine& frReport() { return m_engine; }

    // Sets (or creates) a report variable to a copy of the value.
    void SetReportVariable(const QString& name, const QVariant& value);
    // Sets the number formats of the precision settings ("fdLandAreaM" and
    // the others of ReportNumberFormats) as they are now.
    void SetNumberFormats();

    // Runs a template file (one missing from the working folder is taken from
    // the shipped resources): a missing file (or a folder) is reported with
    // "Не найден файл шаблона - " + path and nothing else happens. Otherwise
    // sets StartPath, WorkPath, WmfWidth and WmfHeight (only while the
    // drawing editor exists), LinesColor and the number formats; with refillMergeBase refills the
    // merge base and offers it to the template as "dm1.TbVlm5"; loads the
    // template and shows the report. The merge base is closed again also
    // when the template fails; the failure then goes on to the caller.
    // `variables` are set after those, so that a caller's own picture size
    // and options win. Virtual so that tests may record the runs.
    virtual void RunReportTemplate(const QString& path, bool refillMergeBase,
                                   const QVariantHash& variables = {});
    // The template file a run would load: the path itself, else the shipped
    // template of that name; empty when neither is a file.
    static QString TemplateFile(const QString& path);

    // The merge base around a run: refilled from the current parcel and
    // offered to templates, then closed. Both do nothing until the merge-base
    // builder connects them (SetMergeBaseHooks).
    void OpenMergeBase();
    void CloseMergeBase();

    // How the prepared report is shown: the main frame installs the preview
    // window. Unset: the report is only prepared.
    using ShowReport = std::function<void(ReportEngine&)>;
    void SetShowReport(ShowReport show) { m_show = std::move(show); }

private:
    ReportEngine m_engine;
    ShowReport m_show;
};

// The main frame's runner; while there is none, a stand-in of the same kind.
TReportRunner& ReportRunner();
void SetReportRunner(TReportRunner* runner);

// What the runner asks of modules built later, connected at their creation.
namespace ReportRunnerLinks {
// The drawing editor's picture size and options; nullopt while the editor
// window does not exist.
void SetDrawingEditor(std::function<std::optional<DrawingEditorState>()> state);
// The drawing editor's state as connected; nullopt without an editor.
std::optional<DrawingEditorState> DrawingEditor();
// The merge base: `open` rebuilds and refills it from the current parcel
// and returns its record for templates ("dm1.TbVlm5"); `close` lets it go.
void SetMergeBaseHooks(std::function<std::shared_ptr<ReportDataSource>()> open, std::function<void()> close);
} // namespace ReportRunnerLinks
