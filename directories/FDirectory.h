#pragma once
#include "directories/Directory.h"
#include "directories/Seek.h"
#include "forms/EdForAll.h"
#include "forms/FormWindowsUi.h"
#include <functional>

#include <QDialog>
#include <QHash>

class QAction;
class QBoxLayout;
class QFormLayout;
class QHBoxLayout;
class QButtonGroup;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QStatusBar;
class QTableView;
class QToolBar;
class QWidget;

// A list of the directory family: toolbar, grid over the module's dataset,
// popup menu and status bar; its commands are the family's list rules.
class TDirectoryList : public Forms::ListWindow, public Directory::Host {
    Q_OBJECT
public:
    explicit TDirectoryList(const Directory::ListConfig& config, QWidget* parent = nullptr);

    Directory::List logic;
    QString& Hint() { return logic.Hint; }

    QAction *tbDelete, *tbFirst, *tbPrior, *tbNext, *tbLast, *tbNew, *tbEdit, *tbSelect;
    // The territorial levels' stop-here command; the searching lists' find and continue.
    QAction *tbStopHere = nullptr, *tbFind = nullptr, *tbFindNext = nullptr;

    QString showWindow(const QString& name, const QString& mode) override;
    void closeSelf() override;
    // Title bar, Esc, Alt+F4.
    void reject() override;

    // The list's own search window (persons, firms) or result (streets).
    Seek::Search* streetSearch = nullptr;
    // Header of the levels above ("btnArea", "lbArea", ...), sort buttons,
    // and the lists' own commands by objectName.
    QHash<QString, QWidget*> extras;
    QAction *tbReload = nullptr, *tbWorking = nullptr, *tbBankScore = nullptr;

    // Before the family show: the header's names and buttons.
    void prepare();

protected:
    Forms::ListProtocol& protocol() override { return logic; }
    bool gridKeyPressed(QKeyEvent* key) override;
    bool gridKeyReleased(QKeyEvent* key) override;

private:
    void run(const std::function<void()>& command);
    void typedFind(QChar typed);
    void findCommand();
    void findNextCommand();
    bool searches() const;
    Seek::Subject subject() const;
    void addExtras(QBoxLayout* header, QBoxLayout* sorts);
    void showHeader();
};

// A card of the directory family: the record's fields, "Сохранить" and "Отменить".
class TDirectoryCard : public Forms::CardWindow {
    Q_OBJECT
public:
    TDirectoryCard(const Directory::CardConfig& config, const QString& datasetPath,
                   QWidget* parent = nullptr);

    Directory::Card logic;
    QString& Hint() { return logic.Hint; }

    QPushButton *btnSave, *btnCancel;
    // Person and firm cards: the street's text beside its code.
    QLineEdit* StreetText = nullptr;
    // The member's own commands by objectName ("btnStreet", "btnAddress", ...).
    QHash<QString, QPushButton*> commands;

    // Before it is shown: starts the change when the card does, caption.
    void prepare();
    void save() override;

protected:
    Forms::CardProtocol& protocol() override { return logic; }

private:
    void addCommands(QBoxLayout* row, QBoxLayout* below);
    // The command groups and panels of addCommands, each for the cards named there.
    void addTerritoryNames(QBoxLayout* row, QBoxLayout* below);
    void addStreetCommands(QBoxLayout* row);
    QLineEdit* addBankName(QBoxLayout* below);
    void addNameChoices(QBoxLayout* row, QLineEdit* bankName);
    void addVatChoice();
    void addEmployerName();
    void addCurrencyChoice();
    void addPlaceKind();
    void joinDocumentNumber();
    void addLandGroup(QBoxLayout* below);
    void addPersonCommands(QBoxLayout* row);
    void addPurposes(QBoxLayout* row, QBoxLayout* below);
    void addBodies(QBoxLayout* below);
    // The member's own show steps.
    std::function<void()> m_onPrepare;
    QFormLayout* m_form = nullptr;
    QPushButton* command(QBoxLayout* row, const char* name, const QString& text, const QString& tip,
                         std::function<void()> run);
    // The row of column's box, made a line that more controls can join.
    QHBoxLayout* lineOf(const QString& column);
    // The code box of column with a drop-down of the names of list beside
    // it; the row, for its pick button.
    QBoxLayout* nameChoice(const QString& column, const char* objectName, Dataset* list, const QString& key,
                           const QString& text);
    // Read-only boxes of the levels above, at the top of the fields.
    void addLevelHeader();
    // The farm card's page "Оценка угодий".
    QWidget* farmEvaluation();
};

// "Поиск физического лица" and "Поиск юридического лица".
class TSeekWindow : public QDialog {
    Q_OBJECT
public:
    TSeekWindow(Seek::Subject subject, QWidget* parent = nullptr);
    Seek::Search search;
    QRadioButton* options[3];
    QLineEdit* edits[3];
    QPushButton *btnFind, *btnNext, *btnClose;
    void find();
    void findNext();

protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
};

namespace DirectoryWindows {
// The windows by name ("ListCountry", "NewCountry", "NewForAll",
// "SeekPeople", "SeekFirm"), each created on first use and kept.
Forms::WindowRegistry& windows();
inline QDialog* window(const QString& name) {
    return windows().window(name);
}
inline QDialog* existing(const QString& name) {
    return windows().existing(name);
}
// Writes mode into its Hint (unless mode is null), runs its show steps,
// shows it modally; its Hint afterwards.
QString exec(const QString& name, const QString& mode);
// The one-line prompt: caption and starting text in, the answer out; true on "Ok".
bool AskLine(const QString& caption, QString& text);
// Connects the prompt to the shell and the territorial lists to the
// connection module's pickers.
void install();
// Destroys every window and drops the connections (end of a run, tests).
void reset();
} // namespace DirectoryWindows
