#pragma once
#include <QPointer>
#include <QStringList>
#include <QWidget>

class Dataset;
class QLabel;
class QVBoxLayout;

// A grid of record cards (DBCtrlGrid): one panel per row, as many rows as
// the height holds at RowHeight pixels a row (at least one). The current
// record's panel holds the bound controls the owner put into panel(); the
// other rows show their values of the summary columns and make their row
// current when clicked.
class DatasetCardGrid : public QWidget {
    Q_OBJECT
public:
    static constexpr int RowHeight = 31;

    explicit DatasetCardGrid(Dataset* dataset, QWidget* parent = nullptr);
    Dataset* dataset() const { return m_dataset; }
    // The panel of the current row; the owner lays its bound controls out on it.
    QWidget* panel() const { return m_panel; }
    // Field names shown on the other rows' panels.
    void setSummaryColumns(const QStringList& fields);
    // The rows the height holds: the height over RowHeight, rounded, at
    // least one. Fewer are shown when the current row's panel needs more
    // than a row's height: the panel keeps its controls' height.
    int rowCount() const;
    // The rows the grid holds now, top to bottom, as their positions among
    // the dataset's rows (0 based); -1 marks the current row's panel.
    QList<int> shownRows() const { return m_shown; }
    // The texts of the other rows' panels, top to bottom (the current row's
    // is empty).
    QStringList rowTexts() const;
    // Lays the rows out again (after the dataset moved or changed).
    void reload();
    // The rows follow the height, never the other way round.
    QSize minimumSizeHint() const override { return QSize(0, RowHeight); }

signals:
    // The grid or one of its panels got the focus.
    void entered();
    void doubleClicked();

protected:
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;

private:
    QString summary(int row);
    void moveTo(int row);

    QPointer<Dataset> m_dataset;
    QWidget* m_panel;
    QVBoxLayout* m_layout;
    QList<QLabel*> m_labels;
    QList<int> m_shown;
    QStringList m_columns;
    int m_rows = 1;
    int m_top = 0;
};
