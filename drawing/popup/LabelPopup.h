#pragma once
#include "drawing/DrawingDocument.h"

#include <QHash>
#include <QString>
#include <QVariant>

#include <functional>
#include <optional>
#include <vector>

class DrawingInteraction;
struct TSelLabelItem;

// The label tool's popup PopupScreen (commands on the label under the
// pointer and new annotations or land uses at it) and the annotation style
// menus that the annotation card opens.
namespace LabelPopup {

// Label kinds of the label index these commands act on.
enum : int {
    KindNote = 4,
    KindPlan = 5,
    KindSoil = 6,
    KindPoint = 7,
    KindOther = 8,
    KindNotePoint = 27,
};

// What PopupScreen enables for the label under the pointer (id 0: none).
QHash<QString, bool> ScreenEnabled(int id, int kind);

// A pointer box read strictly in the system notation ("12,5"); nullopt for
// a text that is no number.
std::optional<double> StrictNumber(const QString& text);
QString ConversionMessage(const QString& text);
QString NoSettlementMessage();

// One item of a style menu: its name, caption and value.
struct StyleItem {
    const char* Name;
    const char* Caption;
    int Value;
};
// A style menu: its items and the column of DM1.TbNote it writes.
struct StyleMenu {
    const char* Name;
    const char* Column;
    bool ZeroClears; // "0" clears the column instead of writing 0
    std::vector<StyleItem> Items;
};
const std::vector<StyleMenu>& StyleMenus();
} // namespace LabelPopup

// The commands of PopupScreen over one editor's document and interaction;
// the window gives the cards and the one-line input.
class TDrawLabelPopup {
public:
    TDrawLabelPopup(DrawingDocument& doc, DrawingInteraction& in);
    DrawingDocument& Doc;
    DrawingInteraction& In;

    // Resets the drawing start point and answers the enabled items.
    QHash<QString, bool> Open();

    // The pointer boxes Edit1 (X) and Edit2 (Y).
    std::function<QString(const char* box)> PointerText;
    // The one-line input: caption, value in and out; true on "Ok".
    std::function<bool(const QString& caption, QString& text)> AskLine;
    // The annotation card on DM1.TbNote ("New"); the land use card on
    // DM1.TbOther ("New", "Edit"); true on "Ok".
    std::function<bool(const QString& hint)> NoteCard;
    std::function<bool(const QString& hint)> OtherCard;
    // The model reloaded and the picture recomposed; the picture recomposed.
    std::function<void()> Reload;
    std::function<void()> Recompose;

    // The street list of a settlement's ten-digit code: the chosen street's
    // full name, a null text when it was not confirmed.
    std::function<QString(const QString& code)> ChooseStreet;

    void CreateLabel();
    void CreateStreetLabel();
    void DuplicateLabel();
    void DeleteLabel();
    void nRotateSelectTextClick();
    void CreateOtherUse();
    void EditOtherUse();
    void DeleteOtherUse();
    // The cards of the plan contour and of the soil group.
    void EditPlanParameters();
    void EditAgroGroupParameters();
    void EditAdjacencyParameters();

    // A style menu's item: writes its column of DM1.TbNote (into editing
    // unless already edited or inserted) and refreshes the card's sample.
    static void StyleClick(const LabelPopup::StyleMenu& menu, const LabelPopup::StyleItem& item);
    static inline std::function<void()> RefreshNoteSample;

private:
    struct Keys {
        int Key = 0;      // the labelled row
        int PointKey = 0; // an annotation point
        int Kind = 0;
    };
    Keys keysOf(const TSelLabelItem& label) const;
    std::optional<QPointF> pointer() const;
    void recompose();
    void reload();
    // The annotation layer's row shown, and the active layer when it is that one.
    void showNotes();
    void editCard(NewRowCards::Card card);
};
