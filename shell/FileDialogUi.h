#pragma once
#include <QString>

class QFileDialog;

// A kept open or save dialog of the main frame (TStart.OpenDialog1,
// TStart.SaveDialog1): callers set what they need, call Execute and read
// FileName. The window is made on first use and kept; it is shown through
// Modal::exec, so tests fill it in. A save replaces an existing file without
// a question.
class TFileDialog {
public:
    enum class Mode { Open, Save };
    TFileDialog(Mode mode, const QString& objectName);
    ~TFileDialog();
    TFileDialog(const TFileDialog&) = delete;
    TFileDialog& operator=(const TFileDialog&) = delete;

    QString DefaultExt; // suffix added to a name typed without one ("IN4")
    QString Filter;     // "description|pattern|description|pattern..."
    QString FileName;   // proposed name in, chosen path out
    QString InitialDir;
    QString Title;
    int HelpContext = 0; // the help topic while the dialog asks

    // True when the user confirmed; FileName then holds the chosen path.
    bool Execute();
    // The kept window, made on first use.
    QFileDialog* Dialog();

private:
    Mode m_mode;
    QString m_objectName;
    QFileDialog* m_dialog = nullptr;
};
