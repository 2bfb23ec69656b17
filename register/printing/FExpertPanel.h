#pragma once
#include "register/printing/Completeness.h"

#include <QObject>
#include <QStringList>
#include <QVariant>

class QLabel;
class QListWidget;
class QMenu;
class QSplitter;
class QToolButton;
class TMain;

// The findings panel at the bottom of the register window: the list of the
// last completeness check, its counters, its close button and pop-up, and
// the splitter above it. Built into TMain::PanelExpert when the window's
// commands connect.
class TExpertPanel : public QObject {
    Q_OBJECT
public:
    explicit TExpertPanel(TMain& main);

    // Checks the current parcel (1 operator, 2 registrar), fills the list,
    // the counters and the panel; true when something was found. The
    // counters and the panel follow the lines found also when the check
    // fails, and the error then goes on.
    bool ExpertControl(int Mode);
    // Copies the findings report (plain text and rich text).
    void Clipboard1Click();
    // Prints the findings report on the printer chosen in the print dialog.
    void N288Click();
    void SpeedButton18Click();
    // A drag to the minimum size or below keeps the panel at the minimum.
    void SplitterExpertCanResize(int& NewSize, bool& Accept);

    // The findings belong to the parcel they were found for: when another
    // parcel becomes current they are cleared and the panel hides.
    void ParcelChanged();

    // The head of the report for the current parcel and holder.
    Completeness::Header ReportHeader() const;
    QStringList Lines() const;

    QSplitter* SplitterExpert = nullptr;
    QListWidget* ListBoxExpert = nullptr;
    QLabel *LabelCountErr = nullptr, *LabelCountWar = nullptr, *LabelCountExpert = nullptr;
    // The parcel the findings belong to.
    QLabel* LabelExpertParcel = nullptr;
    QToolButton* SpeedButton18 = nullptr;
    QMenu* PopupMenuExpert = nullptr;
    int MinSize = 30;

private:
    void showLines(const QStringList& lines);

    TMain& m_main;
    // The key of the parcel the list was filled for; null when it is empty.
    QVariant m_parcel;
};
