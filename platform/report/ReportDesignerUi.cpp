/*
 * Builds a template editor in which the text is the master copy and the preview follows from it. A
 * change restarts a timer, and when it fires the text is parsed and prepared through the engine
 * without replacing the engine's own template. Saving writes the text to disk first and then has
 * the engine load that file, so the engine sees an edit only once it is saved. Faults in a
 * template are caught here and shown in the status label, which leaves the editor usable while the
 * text is incomplete.
 */
#include "platform/report/ReportDesignerUi.h"

#include "platform/dialogs/ModalRunnerUi.h"
#include "platform/dialogs/Prompt.h"
#include "platform/report/ReportEngine.h"
#include "platform/report/ReportPreviewUi.h"
#include "platform/system/AppPaths.h"

#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QFontDatabase>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSaveFile>
#include <QScrollArea>
#include <QSpinBox>
#include <QSplitter>
#include <QTimer>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {
void addFunctions(QTreeWidget* tree, const QString& group,
                  const QList<ReportFunctionLibrary::Description>& list) {
    QTreeWidgetItem* root = nullptr;
    for (const ReportFunctionLibrary::Description& d : list) {
        if (d.group != group)
            continue;
        // The heading is made at the first match, so a group without functions leaves no empty
        // node. It is enabled but not selectable, and carries no call text to insert.
        if (!root) {
            root = new QTreeWidgetItem(tree, {group});
            root->setFlags(Qt::ItemIsEnabled);
        }
        // The help text holds the call and its description, parted by the first slash: "F(A)/Adds
        // A" gives the call "F(A)" and the description "Adds A". Without a slash, indexOf gives
        // -1, the plain name is inserted, and mid(0) puts the whole help text in the tooltip.
        const int slash = d.help.indexOf(QLatin1Char('/'));
        const QString call = slash >= 0 ? d.help.left(slash) : d.name;
        auto* item = new QTreeWidgetItem(root, {call, slash >= 0 ? d.help.mid(slash + 1) : QString()});
        item->setData(0, Qt::UserRole, call);
        item->setToolTip(0, d.help.mid(slash + 1));
    }
}
} // namespace

ReportDesignerDialog::ReportDesignerDialog(ReportEngine& engine, QWidget* parent)
    : QDialog(parent), m_engine(engine), m_fileName(engine.fileName()) {
    setObjectName(QStringLiteral("ReportDesigner"));
    m_templateName = m_fileName.isEmpty() ? QStringLiteral("Новый шаблон") : QFileInfo(m_fileName).fileName();
    setWindowTitle(QStringLiteral("Редактор шаблона - ") + m_templateName);
    resize(1300, 900);

    m_text = new QPlainTextEdit(this);
    m_text->setObjectName(QStringLiteral("TemplateText"));
    m_text->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    m_text->setLineWrapMode(QPlainTextEdit::NoWrap);

    m_view = new ReportPageView;
    m_view->setObjectName(QStringLiteral("PreviewView"));
    m_view->setZoom(0.6);
    auto* scroll = new QScrollArea;
    scroll->setObjectName(QStringLiteral("PreviewScroll"));
    scroll->setWidget(m_view);
    scroll->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    m_page = new QSpinBox;
    m_page->setObjectName(QStringLiteral("PreviewPage"));
    m_page->setPrefix(QStringLiteral("Страница "));
    m_page->setRange(1, 1);

    m_functions = new QTreeWidget;
    m_functions->setObjectName(QStringLiteral("FunctionList"));
    m_functions->setHeaderLabels({QStringLiteral("Функция"), QStringLiteral("Описание")});
    m_functions->header()->setSectionResizeMode(0, QHeaderView::ResizeToContents);
    QList<ReportFunctionLibrary::Description> all = ReportBuiltins::descriptions();
    // The built-in group comes first; library groups follow in the order they are first met, each
    // listed once even when several libraries share it.
    QStringList groups{QStringLiteral("Встроенные")};
    for (const auto& lib : engine.functionLibraries()) {
        for (const ReportFunctionLibrary::Description& d : lib->descriptions()) {
            all << d;
            if (!groups.contains(d.group))
                groups << d.group;
        }
    }
    for (const QString& g : groups)
        addFunctions(m_functions, g, all);
    if (!engine.variableNames().isEmpty()) {
        auto* vars = new QTreeWidgetItem(m_functions, {QStringLiteral("Переменные")});
        vars->setFlags(Qt::ItemIsEnabled);
        for (const QString& v : engine.variableNames()) {
            auto* item = new QTreeWidgetItem(vars, {v});
            item->setData(0, Qt::UserRole, v);
        }
    }

    m_status = new QLabel(this);
    m_status->setObjectName(QStringLiteral("TemplateStatus"));
    m_status->setWordWrap(true);
    m_status->setTextInteractionFlags(Qt::TextSelectableByMouse);

    auto* refresh = new QPushButton(QStringLiteral("Обновить"), this);
    refresh->setObjectName(QStringLiteral("Refresh"));
    auto* saveButton = new QPushButton(QStringLiteral("Сохранить"), this);
    saveButton->setObjectName(QStringLiteral("Save"));
    auto* close = new QPushButton(QStringLiteral("Закрыть"), this);
    close->setObjectName(QStringLiteral("Close"));

    auto* right = new QSplitter(Qt::Vertical);
    auto* previewBox = new QWidget;
    auto* previewLayout = new QVBoxLayout(previewBox);
    previewLayout->setContentsMargins(0, 0, 0, 0);
    previewLayout->addWidget(m_page);
    previewLayout->addWidget(scroll, 1);
    right->addWidget(previewBox);
    right->addWidget(m_functions);
    right->setStretchFactor(0, 3);
    right->setStretchFactor(1, 1);
    auto* split = new QSplitter(Qt::Horizontal);
    split->addWidget(m_text);
    split->addWidget(right);
    split->setStretchFactor(0, 1);
    split->setStretchFactor(1, 1);

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(m_status, 1);
    buttons->addWidget(refresh);
    buttons->addWidget(saveButton);
    buttons->addWidget(close);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(split, 1);
    layout->addLayout(buttons);

    // The preview follows the text once typing pauses.
    m_timer = new QTimer(this);
    m_timer->setObjectName(QStringLiteral("PreviewTimer"));
    m_timer->setSingleShot(true);
    m_timer->setInterval(700);
    connect(m_timer, &QTimer::timeout, this, [this] { refreshPreview(); });
    // Starting a running single-shot timer restarts it, so the report is prepared 700 ms after the
    // last change and not once per keystroke.
    connect(m_text, &QPlainTextEdit::textChanged, m_timer, qOverload<>(&QTimer::start));
    connect(refresh, &QPushButton::clicked, this, [this] { refreshPreview(); });
    connect(saveButton, &QPushButton::clicked, this, [this] { save(); });
    connect(close, &QPushButton::clicked, this, &ReportDesignerDialog::reject);
    // The spin box counts pages from 1, the view from 0.
    connect(m_page, &QSpinBox::valueChanged, this, [this](int v) { m_view->setPage(v - 1); });
    connect(m_functions, &QTreeWidget::itemDoubleClicked, this, [this](QTreeWidgetItem* item) {
        // Group headings hold no data under this role, so double-clicking one inserts nothing. A
        // call goes in at the text cursor in brackets and replaces the selection, if there is one.
        const QString call = item->data(0, Qt::UserRole).toString();
        if (!call.isEmpty())
            m_text->insertPlainText(QLatin1Char('[') + call + QLatin1Char(']'));
    });

    // An existing template is read from its file as text, not written back from the engine's
    // parsed form, so the author's layout of the XML is kept.
    QString text = ReportTemplate::newTemplateXml();
    if (!m_fileName.isEmpty()) {
        QFile f(m_fileName);
        if (f.open(QIODevice::ReadOnly))
            text = QString::fromUtf8(f.readAll());
    }
    setText(text);
    refreshPreview();
}

QString ReportDesignerDialog::text() const {
    return m_text->toPlainText();
}

void ReportDesignerDialog::setText(const QString& text) {
    m_text->setPlainText(text);
    // Text set by the program counts as unmodified, so closing the dialog right after loading asks
    // nothing.
    m_text->document()->setModified(false);
}

bool ReportDesignerDialog::isModified() const {
    return m_text->document()->isModified();
}
QString ReportDesignerDialog::status() const {
    return m_status->text();
}

bool ReportDesignerDialog::refreshPreview() {
    // A refresh by hand, or the first one in the constructor, makes the pending timed one
    // needless.
    m_timer->stop();
    try {
        const ReportTemplate t = ReportTemplate::fromXml(text().toUtf8(), m_templateName);
        m_preview = m_engine.prepareTemplate(t);
    } catch (const VlmError& e) {
        // On a fault m_preview, the view and the page range keep their last good state; the status
        // line alone changes.
        m_status->setStyleSheet(QStringLiteral("color: #b00000"));
        m_status->setText(e.message());
        return false;
    }
    const int pages = m_preview ? static_cast<int>(m_preview->pages.size()) : 0;
    m_status->setStyleSheet(QString());
    m_status->setText(QStringLiteral("Страниц: %1").arg(pages));
    // The user's page is kept where the new report still has it. From page 5, a report that now
    // has 3 pages gives the range 1..3, the value 3 and view index 2. An empty report keeps the
    // range 1..1.
    const int page = m_page->value();
    m_view->setReport(m_preview);
    {
        // Signals are held back because both calls could change the value and switch the view
        // halfway; the page is set once, below.
        const QSignalBlocker block(m_page);
        m_page->setRange(1, std::max(1, pages));
        m_page->setValue(std::min(page, std::max(1, pages)));
    }
    m_view->setPage(m_page->value() - 1);
    return true;
}

bool ReportDesignerDialog::save() {
    QString path = m_fileName;
    if (path.isEmpty()) {
        QFileDialog dialog(this, QStringLiteral("Сохранение шаблона"),
                           AppPaths::join(AppPaths::workFolder(), "Reports"));
        dialog.setObjectName(QStringLiteral("SaveTemplateDialog"));
        dialog.setOption(QFileDialog::DontUseNativeDialog);
        dialog.setAcceptMode(QFileDialog::AcceptSave);
        dialog.setDefaultSuffix(QStringLiteral("frf"));
        dialog.setNameFilter(QStringLiteral("Шаблон отчёта (*.frf)"));
        if (Modal::exec(&dialog) != QDialog::Accepted || dialog.selectedFiles().isEmpty())
            return false;
        path = dialog.selectedFiles().first();
        if (QFileInfo(path).suffix().isEmpty())
            path += QStringLiteral(".frf");
    }
    // QSaveFile writes beside the target and replaces it at commit, so a failed write leaves the
    // old file as it was. The members below change after a successful commit, so a failure also
    // leaves the name and the modified mark alone.
    QSaveFile f(path);
    const QByteArray data = text().toUtf8();
    if (!f.open(QIODevice::WriteOnly) || f.write(data) != data.size() || !f.commit()) {
        Prompt::error(QStringLiteral("Не удалось записать файл ") + QDir::toNativeSeparators(path));
        return false;
    }
    m_fileName = path;
    m_saved = true;
    m_templateName = QFileInfo(path).fileName();
    setWindowTitle(QStringLiteral("Редактор шаблона - ") + m_templateName);
    m_text->document()->setModified(false);
    // The engine takes the saved template; a template with faults is kept
    // on disk all the same, its fault shown below the text.
    try {
        m_engine.loadFromFile(path);
        refreshPreview();
    } catch (const VlmError& e) {
        // This is reached when loading throws, since refreshPreview() handles its own errors. The
        // engine then still holds the template it had before, while the method returns true
        // because the file was written.
        m_status->setStyleSheet(QStringLiteral("color: #b00000"));
        m_status->setText(e.message());
    }
    return true;
}

// The Close button, the Escape key and the window's close button all come through here. The dialog
// stays open on Cancel, and also when Yes was chosen but the save failed or its file dialog was
// cancelled; No discards the changes.
void ReportDesignerDialog::reject() {
    if (isModified()) {
        const MsgButton answer = Prompt::message(
            MsgType::Confirmation, QStringLiteral("Сохранить изменения в шаблоне?"), MbYes | MbNo | MbCancel);
        if (answer == MbCancel || (answer == MbYes && !save()))
            return;
    }
    QDialog::reject();
}

namespace ReportDesigner {

bool design(ReportEngine& engine, QWidget* parent) {
    ReportDesignerDialog dialog(engine, parent);
    dialog.setWindowState(dialog.windowState() | Qt::WindowMaximized);
    Modal::exec(&dialog);
    // The dialog ends through reject() even after a save, so the result of exec says nothing about
    // saving and the flag is asked instead.
    return dialog.wasSaved();
}

} // namespace ReportDesigner
