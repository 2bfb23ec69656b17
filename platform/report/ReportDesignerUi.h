#pragma once
#include "platform/report/ReportPrepared.h"

#include <QDialog>
#include <memory>

class QLabel;
class QPlainTextEdit;
class QSpinBox;
class QTimer;
class QTreeWidget;
class ReportEngine;
class ReportPageView;

// The template editor: the template's XML text beside a live preview of the
// report prepared from it with the engine's variables and data, and the
// list of functions and variables templates can use.
class ReportDesignerDialog : public QDialog {
    Q_OBJECT
public:
    explicit ReportDesignerDialog(ReportEngine& engine, QWidget* parent = nullptr);

    QString text() const;
    void setText(const QString& text);
    QString fileName() const { return m_fileName; }
    bool isModified() const;

    // Parses the text and prepares it; a fault goes to the status line.
    bool refreshPreview();
    QString status() const;
    std::shared_ptr<const PreparedReport> preview() const { return m_preview; }

    // Writes the text to the template's file (asking for a name when the
    // template is new) and loads it into the engine. False when nothing was written.
    bool save();
    bool wasSaved() const { return m_saved; }

protected:
    void reject() override;

private:
    ReportEngine& m_engine;
    QString m_fileName;
    QString m_templateName;
    QPlainTextEdit* m_text;
    ReportPageView* m_view;
    QSpinBox* m_page;
    QLabel* m_status;
    QTreeWidget* m_functions;
    QTimer* m_timer;
    std::shared_ptr<const PreparedReport> m_preview;
    bool m_saved = false;
};

namespace ReportDesigner {
// Opens the engine's template in the editor (a new template when the
// engine has no file). True when the template was saved.
bool design(ReportEngine& engine, QWidget* parent = nullptr);
} // namespace ReportDesigner
