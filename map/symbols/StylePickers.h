#pragma once
#include <QRect>
#include <QString>
#include <QStringList>
#include <QVariant>

class Dataset;
struct TVlmSymbol;

// What the style pickers and the point-symbol directory compute and store,
// without windows. A picker learns its caller from the mode in its Hint:
// "PntTypes" (point-symbol card), "Note" (annotation card), "Plan",
// "Servitut", "Limination" (plan, servitude and restriction cards), empty
// (layer dialog).
namespace StylePickers {

inline const QString kPntTypes = QStringLiteral("PntTypes");
inline const QString kNote = QStringLiteral("Note");

// ---- Font and character ----
// The first and last character codes of the character list, Windows-1251.
constexpr int FirstCharCode = 33, LastCharCode = 222;
// One character per code, decoded from Windows-1251 ("!" .. "Ю").
QStringList Characters();
// In "PntTypes" with a font and a character chosen: TextFont and TextSymbol
// of the point-symbol row (held in insert or edit). True when written.
bool StoreFontAndCharacter(const QString& mode, const QString& font, const QString& character);

// ---- Graphic primitives ----
constexpr int SymbolColumns = 8;
constexpr int SymbolCell = 80;
// Rows of the grid for a library of count primitives: count / 8 rounded up,
// at least one.
int SymbolRows(int count);
// The library index of a cell; -1 outside the library.
int SymbolIndex(int row, int column, int count);
// Where the primitive's picture goes in a cell: scaled to fit with its
// proportions kept, centred, each edge rounded. Empty for a primitive
// without a positive width and height.
QRect SymbolPictureRect(const TVlmSymbol& symbol, const QRect& cell);
// The status bar's texts of a clicked primitive: size ("500x500"), kind
// ("фон", "символ", "линия"; null for another kind) and name.
struct SymbolStatus {
    QString size, kind, name;
};
SymbolStatus StatusOf(const TVlmSymbol& symbol);
// The name as shown: the stored 50-character field up to its first zero.
QString SymbolName(const TVlmSymbol& symbol);
// The chosen index written by mode: ID_TypeFill of DM1.TbPlan ("Plan"),
// BrushStyle of DM1.TbServitut ("Servitut") or DM1.TbLimination
// ("Limination"), only while that record is inserted or edited; nothing in
// any other mode. True when written.
bool StoreSymbol(const QString& mode, int index);

// ---- Line types ----
// The 35 line types; an item's index is the stored code.
const QStringList& LineTypes();
// The code whose sample is drawn (the others preview blank).
constexpr int SampledLineType = 33;
// In "Note": PenStyle of DM1.TbNote, put into edit when browsed. True when
// written.
bool StoreLineType(const QString& mode, int code);

// ---- Point-symbol directory ----
// What the card's preview draws.
struct SymbolPreview {
    QString font;
    int size = 0;
    QString character;
};
// The boxes' texts, else the row's stored values: the trimmed font, the
// size converted as a number and rounded, the trimmed character. A size
// that is no number throws VlmError.
SymbolPreview PreviewOf(const QString& fontText, const QString& sizeText, const QString& symbolText,
                        const Dataset& row);
// Why the row may not be saved (an empty code, a code another row holds,
// a blank name), as the message to show; empty when it may.
QString TypePointRefusal(const Dataset& row);
inline QString TypePointNameMessage() {
    return QStringLiteral("Перед тем, как сохранить необходимо заполнить поле \"Наименование\" !");
}
inline QString TypePointDeleteQuestion(const QString& name) {
    return QStringLiteral("Вы уверены, что хотите удалить условное обозначение точки - ") + name +
           QStringLiteral(" ?");
}

} // namespace StylePickers
