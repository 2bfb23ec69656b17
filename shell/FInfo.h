#pragma once
#include <QDialog>
#include <QLabel>

class QAction;
class QPushButton;

// A label that reacts to a click (links of the information window).
class InfoLabel : public QLabel {
    Q_OBJECT
public:
    explicit InfoLabel(QWidget* parent = nullptr);
signals:
    void clicked();

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
};

// The information window: the product's picture with links to the deploying
// office's web pages and mail addresses (settings, empty by default: a link
// without an address is not shown). Shown modally by the main frame.
class TInfo : public QDialog {
    Q_OBJECT
public:
    explicit TInfo(QWidget* parent = nullptr);
    ~TInfo() override;

    InfoLabel* Image1 = nullptr;
    // Web labels Label3, Label4, Label5, Label6, Label9, Label14 and mail
    // labels Label1, Label2, Label7, Label8: the address is the hint.
    QList<InfoLabel*> WebLabels;
    QList<InfoLabel*> MailLabels;
    InfoLabel* Label10 = nullptr;
    QPushButton* SpeedButton7 = nullptr;
    QAction* aClose = nullptr;

    // Fills the links from the settings (done at every show).
    void FormShow();
    int Execute();

    void WebLabelClick(InfoLabel* label);
    void MailLabelClick(InfoLabel* label);
    // The text a mail label opens.
    QString MailText(InfoLabel* label) const;
};

extern TInfo* Info;
