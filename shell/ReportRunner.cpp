/*
 * Runs report templates on one shared engine: finds the template file, fills the report variables,
 * loads the template and shows or only prepares the report. Dataset names are resolved by
 * ReportDatasets::ReportSource, while the merge base is added as a source of its own for a single
 * run. The drawing editor and the merge-base builder are reached through callbacks in one static
 * Links, so reports can run before either is connected.
 */
#include "shell/ReportRunner.h"

#include "data/MergeBaseHost.h"
#include "platform/dialogs/Prompt.h"
#include "platform/system/AppPaths.h"
#include "shell/ReportDatasets.h"
#include "shell/StartData.h"

#include <QDir>
#include <QFileInfo>

namespace {
const QString kMergeBase = QStringLiteral("dm1.TbVlm5");

// Not owned; the registered runner clears it in its destructor.
TReportRunner* g_runner = nullptr;

// The template file; one missing from the working (or program) folder is
// taken from the shipped resources, as every resource is. Empty when
// neither is a file.
QString templateFile(const QString& path) {
    // Callers may still write the old "\Reports\" separators.
    const QString file = QDir::cleanPath(QString(path).replace(QLatin1Char('\\'), QLatin1Char('/')));
    if (path.isEmpty())
        return QString();
    if (QFileInfo(file).isFile())
        return file;
    const TStartData& start = StartData();
    for (const QString& base : {start.WorkPath, start.StartPath}) {
        // The slash keeps "/work2/a.frf" from matching the folder "/work". An empty base must be
        // skipped, as its root would be "/" and match absolute paths.
        const QString root = QDir::cleanPath(base) + QLatin1Char('/');
        if (base.isEmpty() || !file.startsWith(root))
            continue;
        // With WorkPath "/work", "/work/Reports/a.frf" is looked up as "Reports/a.frf" in the
        // resource folder.
        const QString shipped = AppPaths::join(AppPaths::resourceFolder(), file.mid(root.size()));
        if (QFileInfo(shipped).isFile())
            return shipped;
    }
    return QString();
}

struct Links {
    std::function<std::optional<DrawingEditorState>()> drawingEditor;
    std::function<std::shared_ptr<ReportDataSource>()> openMergeBase;
    std::function<void()> closeMergeBase;
};

Links& links() {
    static Links l;
    return l;
}
} // namespace

TReportRunner::TReportRunner() {
    m_engine.setDataSourceResolver(&ReportDatasets::ReportSource);
}

TReportRunner::~TReportRunner() {
    if (g_runner == this)
        g_runner = nullptr;
}

void TReportRunner::SetReportVariable(const QString& name, const QVariant& value) {
    m_engine.setVariable(name, value);
}

void TReportRunner::SetNumberFormats() {
    for (const auto& [name, format] : ReportNumberFormats())
        SetReportVariable(name, format);
}

void TReportRunner::OpenMergeBase() {
    if (!links().openMergeBase)
        return;
    if (std::shared_ptr<ReportDataSource> record = links().openMergeBase())
        m_engine.setDataSource(kMergeBase, std::move(record));
}

void TReportRunner::CloseMergeBase() {
    // The engine gives up its record before the hook lets the merge base go.
    m_engine.removeDataSource(kMergeBase);
    if (links().closeMergeBase)
        links().closeMergeBase();
}

QString TReportRunner::TemplateFile(const QString& path) {
    return templateFile(path);
}

void TReportRunner::RunReportTemplate(const QString& path, bool refillMergeBase,
                                      const QVariantHash& variables) {
    const QString file = templateFile(path);
    if (file.isEmpty()) {
        Prompt::information(QStringLiteral("Не найден файл шаблона - ") + path);
        return;
    }
    const TStartData& start = StartData();
    SetReportVariable(QStringLiteral("StartPath"), start.StartPath);
    SetReportVariable(QStringLiteral("WorkPath"), start.WorkPath);
    // Without the drawing editor both keep what a caller set last.
    const std::optional<DrawingEditorState> editor =
        links().drawingEditor ? links().drawingEditor() : std::optional<DrawingEditorState>();
    if (editor) {
        SetReportVariable(QStringLiteral("WmfWidth"), editor->WmfWidth);
        SetReportVariable(QStringLiteral("WmfHeight"), editor->WmfHeight);
    }
    // False without an editor, and also while the editor isn't the active window.
    SetReportVariable(QStringLiteral("LinesColor"), editor && editor->Active && editor->LinesColor);
    SetNumberFormats();
    // Set last, so a caller's value replaces a variable of the same name set above.
    for (auto v = variables.cbegin(); v != variables.cend(); ++v)
        SetReportVariable(v.key(), v.value());

    // Must run after the variables are set and the merge base is open, since preparing the report
    // reads them.
    const auto show = [this, &file] {
        m_engine.loadFromFile(file);
        if (m_show)
            m_show(m_engine);
        else
            m_engine.prepare();
    };
    if (!refillMergeBase) {
        show();
        return;
    }
    // Opening is inside the try, so a refill that fails halfway is closed too.
    try {
        OpenMergeBase();
        show();
    } catch (...) {
        try {
            CloseMergeBase();
        } catch (...) {
            // The report's own failure is the one to tell.
        }
        throw;
    }
    // Outside the try: a failure while closing reaches the caller and doesn't start a second
    // close.
    CloseMergeBase();
}

TReportRunner& ReportRunner() {
    if (g_runner)
        return *g_runner;
    // Made on the first call without a registered runner; variables set on it don't pass to a
    // runner registered later.
    static TReportRunner standIn;
    return standIn;
}

void SetReportRunner(TReportRunner* runner) {
    g_runner = runner;
}

namespace ReportRunnerLinks {
void SetDrawingEditor(std::function<std::optional<DrawingEditorState>()> state) {
    links().drawingEditor = std::move(state);
}

std::optional<DrawingEditorState> DrawingEditor() {
    return links().drawingEditor ? links().drawingEditor() : std::optional<DrawingEditorState>();
}

void SetMergeBaseHooks(std::function<std::shared_ptr<ReportDataSource>()> open, std::function<void()> close) {
    links().openMergeBase = std::move(open);
    links().closeMergeBase = std::move(close);
}
} // namespace ReportRunnerLinks
