#pragma once
#include <QDialog>

class QLineEdit;
class QTableWidget;
class QToolButton;

// "Поиск населённого пункта": a settlement by the beginning of its name;
// on "Ok" the caller reads KoatuuCode.
class TSeekPlace : public QDialog {
    Q_OBJECT
public:
    explicit TSeekPlace(QWidget* parent = nullptr);
    QLineEdit* Edit1 = nullptr;
    QToolButton* sbFindKuatu = nullptr;
    // Row 0 holds the headings once there are results.
    QTableWidget* StringGrid1 = nullptr;
    QString Hint;
    QString KoatuuCode() const { return m_code; }

    void sbFindKuatuClick();
    // Chooses the grid's current row when it names an oblast.
    void ChooseRow();

protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QString m_code;
};
