#pragma once
#include "documents/RegisterWindowUi.h"

class QLabel;
class QMenu;
class QMenuBar;
class QPushButton;
class QLineEdit;

// "Список документов": the certificates of land shares of the chosen farm
// and the holder entries of the current certificate.
class TCertificat : public DocumentRegisterWindow {
    Q_OBJECT
public:
    explicit TCertificat(QWidget* parent = nullptr);

    QMenuBar* MainMenu1;
    QAction *tbDelete, *tbAppend, *tbEdit;
    QAction *mCertificatAppend, *mCertificatEdit, *mCertificatDelete, *mCertificatMark, *mCertificatMark2,
        *mUserAppend, *mUserEdit, *mUserDelete, *N8;
    QTableView *DBGCertific, *DBGCertUser;
    QLineEdit *EditArea, *EditRegion, *EditAdvice, *EditKsp;
    QPushButton* sbSelectKsp;
    QMenu *PopupMenuCertificat, *PopupMenuUser;
    QList<QAction*> windowItems;

    void mCertificatAppendClick();
    void mCertificatEditClick();
    void mCertificatDeleteClick();
    void mUserAppendClick();
    void mUserEditClick();
    void mUserDeleteClick();
    void sbSelectKspClick();
    void N8Click();
    void QuickFind(const QString& typed);
    // The territory of the chosen farm.
    void ShowTerritory();

protected:
    bool typed(QTableView* grid, const QString& text) override;
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
};
