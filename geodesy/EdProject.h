#pragma once
#include "forms/CardKitUi.h"
#include "geodesy/ProjectCard.h"

class QLabel;
class QLineEdit;
class QMenu;
class QRadioButton;
class QToolButton;

// The project card: its settings typed or chosen from popups that open
// below their boxes.
class TNewProject : public TCardWindow {
    Q_OBJECT
public:
    explicit TNewProject(QWidget* parent = nullptr);

    QLineEdit *DBEdit1, *DBEdit5, *DBEdit6;
    QLabel* DBText6;
    QRadioButton *Degree0, *Degree1; // DBRadioGroup1
    // The boxes the popups open below, with what they show.
    QLineEdit *Bevel1, *Bevel2, *Bevel3, *Bevel4, *Bevel6, *Bevel7, *Bevel8;
    QToolButton *SpeedButton3, *SpeedButton4, *SpeedButton5, *SpeedButton6, *SpeedButton7, *SpeedButton8,
        *SpeedButton9, *SpeedButton10;
    QMenu *PSelectRound, *PSelectMeter, *PSelectDegree, *PSelectScale, *PSelectType, *PopupMenu1;
    // Which setting the scale popup writes: the button that opened it.
    ProjectCard::ScaleOf scaleOf = ProjectCard::ScaleOf::MError;

protected:
    void refresh() override;

private:
    QToolButton* popupButton(const char* name, QLineEdit* bevel, QMenu* menu);
    QMenu* choices(const char* name, const QString& column, const QList<ProjectCard::Choice>& items);
};
