/*
 * Holds the rules behind the style pickers and the point-symbol card: the lists to offer, the grid
 * arithmetic, the preview values and the writes into the callers' records. The Store functions
 * share one pattern: they check the mode, find the dataset in DM1 or DM2, check its state, set the
 * fields and return whether they wrote. None of them posts, so saving or cancelling stays with the
 * caller. Apart from the global data modules and the line-type list, which is built once, no state
 * is kept between calls.
 */
#include "map/symbols/StylePickers.h"

#include "common/VlmFunctionsText.h"
#include "common/VlmSymbols.h"
#include "data/Data1.h"
#include "data/Data2.h"
#include "forms/FormProtocol.h"
#include "platform/dataset/Dataset.h"
#include "platform/dataset/DatasetField.h"
#include "platform/sql/SqlRun.h"
#include "platform/system/CodePage.h"

#include <cmath>

namespace StylePickers {

namespace {
// Null counts as not editing, and StoreSymbol() relies on that for modes it does not know.
bool editing(const Dataset* ds) {
    return ds && (ds->state() == Dataset::State::Edit || ds->state() == Dataset::State::Insert);
}

// Halves go to the even neighbour: 2.5 gives 2 and 3.5 gives 4.
int roundEven(double v) {
    return int(VlmFunctions::RoundHalfEven(v));
}
} // namespace

QStringList Characters() {
    QByteArray codes;
    // Both ends are included, so 222 - 33 + 1 = 190 codes. Each is one byte in Windows-1251, so
    // list position i is code 33 + i; code 192, the Cyrillic "А", sits at 159.
    for (int c = FirstCharCode; c <= LastCharCode; ++c)
        codes.append(char(c));
    const QString text = CodePage::fromCp1251(codes);
    QStringList r;
    r.reserve(text.size());
    for (QChar ch : text)
        r << QString(ch);
    return r;
}

bool StoreFontAndCharacter(const QString& mode, const QString& font, const QString& character) {
    if (mode != kPntTypes || font.isEmpty() || character.isEmpty() || !DM2)
        return false;
    Dataset* row = DM2->TbTypePoint;
    // The row is never put into edit here; a row that is only browsed is refused and stays as it
    // was.
    if (!editing(row))
        return false;
    row->fieldByName(QStringLiteral("TextFont")).setValue(font);
    row->fieldByName(QStringLiteral("TextSymbol")).setValue(character);
    return true;
}

int SymbolRows(int count) {
    if (count <= 0)
        return 1;
    // The remainder adds one row: 16 primitives take 2 rows, 17 take 2 + 1 = 3.
    return count / SymbolColumns + (count % SymbolColumns ? 1 : 0);
}

int SymbolIndex(int row, int column, int count) {
    // The column needs its own upper check: column 8 of row 0 would otherwise become index 8,
    // which is the first cell of row 1.
    if (row < 0 || column < 0 || column >= SymbolColumns)
        return -1;
    // Computed in 64 bits so that a huge row cannot overflow before the comparison. With 9
    // primitives, cell (1, 0) gives 8 and cell (1, 1) gives 9, which is outside.
    const qint64 index = qint64(row) * SymbolColumns + column;
    return index < count ? int(index) : -1;
}

QRect SymbolPictureRect(const TVlmSymbol& symbol, const QRect& cell) {
    // Also keeps the divisions below away from zero.
    if (symbol.Width <= 0 || symbol.Height <= 0)
        return QRect();
    // The picture's pixel size cancels out of the factor: the cell's side
    // over the picture's longer side.
    const double factor = qMin(double(cell.height()) / symbol.Height, double(cell.width()) / symbol.Width);
    const double w = symbol.Width * factor, h = symbol.Height * factor;
    const double cx = cell.left() + cell.width() / 2.0, cy = cell.top() + cell.height() / 2.0;
    // The edges are rounded, not the width. For 300 x 900 in an 80-pixel cell at x = 80 the factor
    // is 80 / 900 and w is about 26.67; the centre is 120, so the edges 106.67 and 133.33 become
    // 107 and 133.
    const int left = roundEven(cx - w / 2), right = roundEven(cx + w / 2);
    const int top = roundEven(cy - h / 2), bottom = roundEven(cy + h / 2);
    // QRect takes its bottom-right corner as the last pixel inside, hence the - 1: edges 107 and
    // 133 give columns 107 to 132, a width of 26.
    return QRect(QPoint(left, top), QPoint(right - 1, bottom - 1));
}

QString SymbolName(const TVlmSymbol& symbol) {
    return symbol.Name;
}

SymbolStatus StatusOf(const TVlmSymbol& symbol) {
    SymbolStatus s;
    s.size = QString::number(symbol.Width) + QLatin1Char('x') + QString::number(symbol.Height);
    // Any kind above 2 leaves the text null.
    if (symbol.Kind <= 2)
        s.kind = VlmSymbols::KindText(symbol.Kind);
    s.name = SymbolName(symbol);
    return s;
}

bool StoreSymbol(const QString& mode, int index) {
    if (!DM1 || index < 0)
        return false;
    // Stays null for a mode not listed below, and the state check then refuses the write. The
    // column set next serves both "Servitut" and "Limination"; only "Plan" replaces it.
    Dataset* ds = nullptr;
    QString column = QStringLiteral("BrushStyle");
    if (mode == QLatin1String("Plan")) {
        ds = DM1->TbPlan;
        column = QStringLiteral("ID_TypeFill");
    } else if (mode == QLatin1String("Servitut")) {
        ds = DM1->TbServitut;
    } else if (mode == QLatin1String("Limination")) {
        ds = DM1->TbLimination;
    }
    // The caller holds its record in insert or edit; its state stays.
    if (!editing(ds))
        return false;
    ds->fieldByName(column).setValue(index);
    return true;
}

const QStringList& LineTypes() {
    // Built on the first call and kept for the program's life, so the returned reference stays
    // valid. Since positions are stored in records as PenStyle, inserting or reordering items
    // would change the look of saved annotations. Items 24 and 25 look alike but start with a
    // Cyrillic and a Latin "o". Item 32 is 4 x 8 + 6 = 38 characters long.
    static const QStringList types = [] {
        QStringList t = {
            QStringLiteral("                      Х                      "),
            QStringLiteral("---------------------------------"),
            QStringLiteral("- - - - - - - - - - - - - - - - - - - -"),
            QStringLiteral("-- -- -- -- -- -- -- -- -- -- -- -- -"),
            QStringLiteral("--- --- --- --- --- --- --- --- ---"),
            QStringLiteral("---- ---- ---- ---- ---- ---- ----"),
            QStringLiteral("-------  -------  -------  -------  "),
            QStringLiteral("----------  -----------  ---------"),
            QStringLiteral("-   -   -   -   -   -   -   -   -   -   -   "),
            QStringLiteral("--   --   --   --   --   --   --   --   -"),
            QStringLiteral("---   ---   ---   ---   ---   ---   ---"),
            QStringLiteral("----    ----    ----    ----    ----    "),
            QStringLiteral("------      ------      ------      ---"),
            QStringLiteral("--- - --- - --- - --- - --- - --- - -"),
            QStringLiteral("--- - - --- - - --- - - --- - - --- -"),
            QStringLiteral("--- - -- - --- - -- - --- - -- - --- -"),
            QStringLiteral("-----  -  -----  -  ----  -  ----  -  "),
            QStringLiteral("--------  -  --------  -  -------  -"),
            QStringLiteral("--------  -  -  --------  -  -  -----"),
            QStringLiteral("--------  -  -  -  --------  -  -  -  -"),
            QStringLiteral("--------  --  --------  --  --------"),
            QStringLiteral("--------  --  --  --------  --  --  --"),
            QStringLiteral("--------  --  --  --  --------  --  --"),
            QStringLiteral("_._|_._|_._|_._|_._|_._|_._|_._"),
            QStringLiteral("о  о  о  о  о  о  о  о  о  о  о  о  о"),
            QStringLiteral("o  •  o  •  o  •  o  •  o  •  o  •  o  •"),
            QStringLiteral("_._._._._._._._._._._._._._._._._"),
            QStringLiteral("_,,_,,_,,_,,_,,_,,_,,_,,_,,_,,_,,_,,_"),
            QStringLiteral("--•--•--•--•--•--•--•--•--•--•--•-"),
            QStringLiteral("--o--o--o--o--o--o--o--o--o--o"),
            QStringLiteral("--¤--¤--¤--¤--¤--¤--¤--¤--¤--¤"),
            QStringLiteral("-- + -- + -- + -- + -- + -- + -- +"),
            QStringLiteral("--`'--,.").repeated(4) + QStringLiteral("--`'--"),
            QStringLiteral("       <--•-->          <--•-->"),
            QStringLiteral("|--------------------------------|"),
        };
        return t;
    }();
    return types;
}

bool StoreLineType(const QString& mode, int code) {
    // Only an annotation the card is on; an empty list has none.
    if (mode != kNote || code < 0 || !DM1 || !DM1->TbNote || !Forms::hasRows(*DM1->TbNote))
        return false;
    Dataset* note = DM1->TbNote;
    // Unlike StoreSymbol(), this starts the edit itself when needed. An edit already in progress
    // is kept, along with its other changes.
    if (!editing(note))
        note->edit();
    note->fieldByName(QStringLiteral("PenStyle")).setValue(code);
    return true;
}

SymbolPreview PreviewOf(const QString& fontText, const QString& sizeText, const QString& symbolText,
                        const Dataset& row) {
    SymbolPreview p;
    // A box holding only spaces counts as empty, so the row's value is taken instead.
    p.font = fontText.trimmed();
    if (p.font.isEmpty())
        p.font = row.fieldByName(QStringLiteral("TextFont")).AsString();
    // A size of 12.5 becomes 12, because halves round to even.
    if (!sizeText.trimmed().isEmpty())
        p.size = int(VlmFunctions::RoundHalfEven(VlmFunctions::StrToFloatLocal(sizeText)));
    else
        p.size = row.fieldByName(QStringLiteral("TextSize")).AsInteger();
    p.character = symbolText.trimmed();
    if (p.character.isEmpty())
        p.character = row.fieldByName(QStringLiteral("TextSymbol")).AsString();
    return p;
}

// The checks run in order (code, clash, name) and the first failure is the one reported, so a row
// with several problems shows them one at a time.
QString TypePointRefusal(const Dataset& row) {
    const QString codeMissing =
        QStringLiteral("Перед тем, как сохранить необходимо заполнить поле \"Код обозначения\" !");
    const DatasetField& code = row.fieldByName(QStringLiteral("ID_TypePoint"));
    if (code.IsNull() || code.AsString().trimmed().isEmpty())
        return codeMissing;
    const int value = code.AsInteger();
    // The row's own stored code is no clash when it is kept.
    const bool own =
        row.state() == Dataset::State::Edit && !code.OldValue().isNull() && code.OldValue().toInt() == value;
    // A row being edited from code 4 that still holds 4 skips the query, which would count the row
    // itself and refuse it. A new row, or one changed from 4 to 5, is looked up. Without a
    // connection the lookup is skipped.
    if (!own && row.connection()) {
        const QVariantList n = SqlRun::firstRow(
            *row.connection(), QStringLiteral("Select Count(*) From TypePoint Where ID_TypePoint = ?"),
            {value});
        if (!n.isEmpty() && n.first().toInt() > 0)
            return QStringLiteral(
                       "Условное обозначение с кодом %1 уже есть, измените поле \"Код обозначения\" !")
                .arg(value);
    }
    if (row.fieldByName(QStringLiteral("Name")).AsString().trimmed().isEmpty())
        return TypePointNameMessage();
    return QString();
}

} // namespace StylePickers
