#pragma once
#include <QByteArray>
#include <QDate>
#include <QHash>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <functional>
#include <memory>
#include <vector>

namespace XlsReaderProcess {
struct Run;
}

// Reads the cells of one sheet of a workbook file: ".xls" (BIFF, through
// FreeXL in the reader process velmora-xls, so that a hostile file cannot
// harm the program) or ".xlsx" (the zip of XML parts, through libzip, read
// here), told apart by the file's content. A cell is a number (double), a text, or null when
// empty. Every failure (missing, damaged or foreign file, a sheet that is not
// there) throws VlmError naming the file or the sheet.
class WorkbookReader {
public:
    explicit WorkbookReader(const QString& path);
    ~WorkbookReader();
    WorkbookReader(const WorkbookReader&) = delete;
    WorkbookReader& operator=(const WorkbookReader&) = delete;

    QStringList sheetNames() const { return m_sheetNames; }
    // The sheet the workbook was saved on: an .xlsx's active tab, an .xls's
    // first sheet (FreeXL does not tell its active one).
    QString activeSheet() const;
    // Makes the named sheet (exact name) the one cells are read from.
    void selectSheet(const QString& name);

    // Hands on the rows of the named sheet (exact name) from row 1 down, each
    // as its first `columns` cells (an empty cell invalid; a row the sheet
    // leaves out as empty cells), while take returns true. An .xlsx sheet is
    // read as its rows are handed on, never held whole; one whose rows are
    // not in ascending order is then read whole and its rows handed on again
    // from row 1 (a take of row 1 after others starts the rows anew). The
    // selected sheet stays as it was. Throws as selectSheet does.
    using RowTaker = std::function<bool(int row, const std::vector<QVariant>& cells)>;
    void readRows(const QString& sheet, int columns, const RowTaker& take) const;

    // 1-based row and column of the selected sheet.
    QVariant cell(int row, int column) const;
    // The cell as text: a whole number without decimals, other numbers with
    // "." and no exponent for ordinary sizes; empty for an empty cell.
    QString cellText(int row, int column) const;
    // Whether the cell holds a date: FreeXL's date and date-time cells of an
    // .xls, the numbers of an .xlsx shown in a date format.
    bool isDate(int row, int column) const;
    // The date of such a cell; an invalid date for other cells.
    QDate date(int row, int column) const;

    // Reads an .xlsx held in memory (the fuzz target's entry).
    static std::unique_ptr<WorkbookReader> fromXlsxBytes(const QByteArray& bytes);
    // Takes the sheets of one run of the .xls reader named path: anything
    // but a clean run with well-formed output throws the damaged-file error
    // (the fuzz target's entry for the reader's output).
    static std::unique_ptr<WorkbookReader> fromXlsRun(const QString& path, const XlsReaderProcess::Run& run);

    struct Impl;
    // The cells of one sheet: keys (row, column) in order beside their
    // values, looked up by halving.
    struct Cells {
        std::vector<quint64> keys;
        std::vector<QVariant> values;
        bool ordered = true;
        void add(quint64 key, QVariant value);
        // Puts the keys in order after out-of-order additions; of a cell
        // given twice the later value stands.
        void finish();
        const QVariant* find(quint64 key) const;
        // Hands on rows 1 to the last that holds a cell, as readRows does.
        void handOn(int columns, const RowTaker& take) const;
    };

private:
    WorkbookReader() = default;
    void openXlsx(const QByteArray& bytes);
    void openXls();
    void takeXlsRun(const XlsReaderProcess::Run& run);
    QString m_path;
    QStringList m_sheetNames;
    Cells m_cells;
    QSet<quint64> m_dates;
    std::shared_ptr<Impl> m_impl;
};
