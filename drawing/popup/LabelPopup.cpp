/*
 * Carries out what the label popup offers: adding, copying, deleting, turning and restyling labels
 * and opening their cards. A command on an existing label starts from In.MenuLabelHit, looks up
 * the row keys through keysOf, changes the tables by SQL or hands the row to a card, and then has
 * the picture composed again. New labels go through pointer, which reads the coordinates, and
 * newRowAt, which appends, places and finishes the row. The style menus are tables built once, and
 * StyleClick writes the chosen item into the current annotation row without posting it. The
 * window's callbacks are optional, so each use tests for one first.
 */
#include "drawing/popup/LabelPopup.h"

#include "common/MapFunctionsText.h"
#include "common/VlmFunctionsText.h"
#include "data/Data1.h"
#include "drawing/Afterwards.h"
#include "drawing/DrawingInteraction.h"
#include "drawing/LabelIndex.h"
#include "platform/QuotedText.h"
#include "platform/VlmError.h"
#include "platform/dataset/Dataset.h"
#include "platform/dataset/DatasetField.h"
#include "platform/dialogs/Prompt.h"
#include "platform/sql/DbConnection.h"
#include "platform/sql/SqlDialect.h"
#include "platform/sql/SqlRun.h"
#include "platform/sql/Transaction.h"
#include "register/geometry/RegisterMainCommands.h"

#include <QSqlRecord>

#include <cmath>

namespace LabelPopup {
// With id 0 the kind is ignored and just N118, N250 and N95 stay on. With id 7 and KindOther, N96
// and N97 join them.
QHash<QString, bool> ScreenEnabled(int id, int kind) {
    auto is = [id, kind](int k) { return id != 0 && kind == k; };
    const bool note = is(KindNote) || is(KindNotePoint);
    return {{QStringLiteral("N118"), true},
            {QStringLiteral("N181"), note},
            {QStringLiteral("N145"), note},
            {QStringLiteral("N250"), true},
            {QStringLiteral("nRotateSelectText"), note},
            {QStringLiteral("N95"), true},
            {QStringLiteral("N96"), is(KindOther)},
            {QStringLiteral("N97"), is(KindOther)},
            {QStringLiteral("N149"), is(KindPlan)},
            {QStringLiteral("N150"), is(KindSoil)},
            {QStringLiteral("N151"), is(KindPoint)}};
}

// The conversion reports a bad text by throwing; here that becomes an empty result, so pointer can
// tell the user which text was refused. "12,5" gives 12.5, while "abc" and an empty text give
// nullopt.
std::optional<double> StrictNumber(const QString& text) {
    try {
        return VlmFunctions::StrToFloatLocal(text);
    } catch (const VlmError&) {
        return std::nullopt;
    }
}

QString ConversionMessage(const QString& text) {
    return QStringLiteral("%1 не является правильным числом").arg(quotedText(text));
}

QString NoSettlementMessage() {
    return QStringLiteral(
        "Перед выбором улицы (проезда) выберите регион местонахождения или заполните ячейку "
        "\"Код КУАТУ\" !");
}

// Built on the first call and kept for the life of the program, so callers may hold references to
// menus and items. The items store bare char pointers, so each text put into them must live as
// long.
const std::vector<StyleMenu>& StyleMenus() {
    static const std::vector<StyleMenu> menus = [] {
        std::vector<StyleMenu> m;
        StyleMenu size{"PMenuSize", "FontSize", true, {}};
        static const char* const sizes[] = {"6",  "7",  "8",  "9",  "10", "11", "12",  "14",  "16",
                                            "18", "20", "24", "36", "48", "72", "100", "150", "200"};
        // Static because the items keep the constData() pointers of these arrays; a local array
        // would leave them dangling once the lambda returns.
        static QByteArray sizeNames[18];
        for (int i = 0; i < 18; ++i) {
            // Names count positions from 1 and say nothing of the size: i = 7 gives "NF8" with the
            // caption "14" and the value 14.
            sizeNames[i] = "NF" + QByteArray::number(i + 1);
            size.Items.push_back({sizeNames[i].constData(), sizes[i], QByteArray(sizes[i]).toInt()});
        }
        m.push_back(size);
        // Zero is listed by hand and the other sixteen angles are generated, with the angle itself
        // in the name, as in "NRotate90". 0 and 360 are not alike here: 0 clears the column, 360
        // is written as 360.
        StyleMenu rotate{"PMenuRotate", "Rotate", true, {{"NRotate0", "0", 0}}};
        static const char* const angles[] = {"23",  "45",  "68",  "90",  "113", "135", "158", "180",
                                             "203", "225", "248", "270", "293", "315", "338", "360"};
        static QByteArray angleNames[16];
        for (int i = 0; i < 16; ++i) {
            angleNames[i] = "NRotate" + QByteArray(angles[i]);
            rotate.Items.push_back({angleNames[i].constData(), angles[i], QByteArray(angles[i]).toInt()});
        }
        m.push_back(rotate);
        // These captions are words, not numbers, so ZeroClears is false and StyleClick writes the
        // item's Value. Item 0 then stores a real 0 instead of clearing the column.
        m.push_back({"PMenuStylePoint",
                     "PointStyle",
                     false,
                     {{"NPoint0", "круг с заливкой", 0},
                      {"NPoint1", "круг без заливки", 1},
                      {"NPoint2", "круг с точкой", 2},
                      {"NPoint3", "квадрат с заливкой", 3},
                      {"NPoint4", "квадрат без заливки", 4},
                      {"NPoint5", "квадрат с точкой", 5},
                      {"NPoint6", "малый прямоугольник", 6},
                      {"NPoint7", "прямоугольник", 7}}});
        // Both arrow menus share the captions except the ninth, which the caller passes in. The
        // position in the list is the stored value, so reordering the captions would change the
        // meaning of rows already saved.
        const auto arrows = [](const char* const(&names)[10], const char* ninety) {
            const char* const captions[] = {"без указателя",       "сплошная 20°",        "стрелка 20°",
                                            "сплошная 30°",        "cтрелка 30°",         "сплошная 45°",
                                            "стрелка 45°",         "двойная стрелка 45°", ninety,
                                            "обратная стрелка 45°"};
            std::vector<StyleItem> items;
            for (int i = 0; i < 10; ++i)
                items.push_back({names[i], captions[i], i});
            return items;
        };
        static const char* const left[] = {"NArrowLeft0", "NArrowLeft1", "NArrowLeft2", "NArrowLeft3",
                                           "NArrowLeft4", "NArrowLeft5", "NArrowLeft6", "NArrowLeft7",
                                           "NArrowLeft8", "NArrowLeft9"};
        static const char* const right[] = {"NArrowRight0", "NArrowRight1", "NArrowRight2", "NArrowRight3",
                                            "NArrowRight4", "NArrowRight5", "NArrowRight6", "NArrowRight7",
                                            "NArrowRight8", "NArrowRight9"};
        m.push_back({"PMenuStyleArrowLeft", "ArrowFirst", false, arrows(left, "линия 90°")});
        m.push_back({"PMenuStyleArrowRight", "ArrowLast", false, arrows(right, "линия под 90°")});
        return m;
    }();
    return menus;
}
} // namespace LabelPopup

using namespace LabelPopup;

namespace {
// A new row of the dataset at the pointer: appended, completed by `fill`,
// placed, then handed to `finish` (a card, or the post). A row still being
// inserted afterwards, or after a failure, is cancelled.
void newRowAt(Dataset& ds, const QPointF& at, const std::function<void()>& fill,
              const std::function<void()>& finish) {
    // The dataset may not have been opened yet in this session, and it is left open afterwards.
    if (!ds.isActive())
        ds.open();
    ds.append();
    try {
        if (fill)
            fill();
        // The position is written after `fill`, so defaults set there cannot replace the pointer's
        // coordinates.
        ds.fieldByName(QStringLiteral("X")).setValue(at.x());
        ds.fieldByName(QStringLiteral("Y")).setValue(at.y());
        if (finish)
            finish();
    } catch (...) {
        // If `finish` had already posted the row before throwing, the state is no longer Insert
        // and the row stays. The exception goes on to the caller in either case.
        if (ds.state() == Dataset::State::Insert)
            ds.cancel();
        throw;
    }
    // A card closed without posting leaves the row in Insert; without this cancel a half-filled
    // row would stay pending in the shared dataset.
    if (ds.state() == Dataset::State::Insert)
        ds.cancel();
}
} // namespace

TDrawLabelPopup::TDrawLabelPopup(DrawingDocument& doc, DrawingInteraction& in) : Doc(doc), In(in) {}

// MenuLabelHit must be set before this call: the enabling is worked out from it, and the edit and
// delete commands later find their rows through it.
QHash<QString, bool> TDrawLabelPopup::Open() {
    In.StartN = 0;
    In.StartE = 0;
    return ScreenEnabled(In.MenuLabelHit.ID, In.MenuLabelHit.Kind);
}

// Only label.Index is used: the keys and the kind come from the record at that position in the
// index file, not from the label's own ID and Kind. The index must therefore still match the file
// as it was last written.
TDrawLabelPopup::Keys TDrawLabelPopup::keysOf(const TSelLabelItem& label) const {
    const TLabelRecord r = LabelIndex::ReadLabelRecord(LabelIndex::FileName(), label.Index);
    return {r.OwnerKey, r.VertexKey, r.Kind};
}

void TDrawLabelPopup::showNotes() {
    EditorHost& h = Doc.Host;
    h.ListLayers[EditorHost::RowNotes].ShownImage = EditorHost::ImageShown;
    // The active layer keeps its own copy of the shown flag beside the list row, so it has to be
    // set separately when the annotations are active.
    if (h.LVLayer.Caption == QStringLiteral("обозначения"))
        h.LVLayer.ShownImage = EditorHost::ImageShown;
}

// The callback replaces the document's own composing; the two are never run together.
void TDrawLabelPopup::recompose() {
    if (Recompose)
        Recompose();
    else
        Doc.ComposeParcelPicture();
}

// A Reload callback must do both jobs, reloading the model and composing the picture, because the
// early return skips the two calls below.
void TDrawLabelPopup::reload() {
    if (Reload) {
        Reload();
        return;
    }
    Doc.ReloadAndRedraw();
    Doc.ComposeParcelPicture();
}

// Each refusal is shown to the user here, so callers just return on nullopt. X is checked first,
// and a bad X hides a bad Y until the next attempt. Without PointerText both texts are empty and X
// is refused.
std::optional<QPointF> TDrawLabelPopup::pointer() const {
    const QString x = PointerText ? PointerText("Edit1") : QString();
    const QString y = PointerText ? PointerText("Edit2") : QString();
    const std::optional<double> X = StrictNumber(x);
    if (!X) {
        Prompt::error(ConversionMessage(x));
        return std::nullopt;
    }
    const std::optional<double> Y = StrictNumber(y);
    if (!Y) {
        Prompt::error(ConversionMessage(y));
        return std::nullopt;
    }
    return QPointF(*X, *Y);
}

void TDrawLabelPopup::CreateLabel() {
    // The boxes are read before anything is appended: a bad one leaves no row.
    const std::optional<QPointF> at = pointer();
    if (!at || !DM1)
        return;
    // Set up after the checks, so a refused pointer neither shows the annotation layer nor
    // reloads. From here on both happen whatever the card answers, since its result is not looked
    // at.
    const Afterwards after([this] {
        showNotes();
        reload();
    });
    Dataset& notes = *DM1->TbNote;
    newRowAt(
        notes, *at,
        [&notes] {
            // The defaults come first, so the type 0 below stands over whatever they put in that
            // column.
            MainGeometry::SetNoteDefaults();
            notes.fieldByName(QStringLiteral("ID_Type")).setValue(0);
        },
        [this] {
            // The card has to post the row itself. If no card is set, the row is still being
            // inserted when newRowAt goes on, and it is cancelled.
            if (NoteCard)
                NoteCard(QStringLiteral("New"));
        });
}

// Adds an annotation holding a street's name, with the list of streets chosen by the parcel's
// settlement. The code is the first ten characters of the trimmed IKN: " 5123456789:01:001:0042"
// gives "5123456789", while "  12345 " has five characters and ends with the message.
void TDrawLabelPopup::CreateStreetLabel() {
    if (!DM1 || !DM1->QbObject || !DM1->QbObject->isActive() || DM1->QbObject->isEmpty())
        return;
    const QString ikn = DM1->QbObject->fieldByName(QStringLiteral("IKN")).AsString().trimmed();
    if (ikn.size() < 10) {
        Prompt::information(NoSettlementMessage());
        return;
    }
    const QString street = ChooseStreet ? ChooseStreet(ikn.left(10)) : QString();
    // Null means the list was not confirmed. An empty but non-null text would pass, so
    // ChooseStreet must keep the two apart.
    if (street.isNull())
        return;
    const std::optional<QPointF> at = pointer();
    if (!at)
        return;
    Dataset& notes = *DM1->TbNote;
    newRowAt(
        notes, *at,
        [&notes, &street] {
            MainGeometry::SetNoteDefaults();
            notes.fieldByName(QStringLiteral("Note")).setValue(street);
        },
        [&notes] { notes.post(); });
    // Plain calls at the end, unlike the deferred ones in CreateLabel: a cancelled choice, a
    // refused pointer or a failed post leaves the layer and the picture as they were.
    showNotes();
    reload();
}

void TDrawLabelPopup::CreateOtherUse() {
    const std::optional<QPointF> at = pointer();
    if (!at || !DM1)
        return;
    // N98 is raised before composing, so the new picture already sees it. This also happens when
    // the card is cancelled.
    const Afterwards after([this] {
        Doc.Host.N98 = true;
        recompose();
    });
    // There is no `fill` step: beyond X and Y the row's values are left to the card.
    newRowAt(*DM1->TbOther, *at, nullptr, [this] {
        if (OtherCard)
            OtherCard(QStringLiteral("New"));
    });
}

namespace {
// Copies a row of the table under a new key; false when the key is not there.
bool duplicateRow(DbConnection& c, const QString& table, const QString& key, int id) {
    // Only this one row is read and copied; rows of other tables that refer to it stay with the
    // original.
    QSqlQuery q = SqlRun::exec(c, QStringLiteral("SELECT * FROM {%1} WHERE {%2} = ?").arg(table, key), {id},
                               SqlText::Braced);
    if (!q.next())
        return false;
    const QSqlRecord r = q.record();
    QStringList columns;
    QVariantList values;
    // The key column is left out so that the database gives the copy its own key. The comparison
    // ignores case, as drivers may report column names in different case.
    for (int i = 0; i < r.count(); ++i)
        if (r.fieldName(i).compare(key, Qt::CaseInsensitive) != 0) {
            columns << r.fieldName(i);
            values << r.value(i);
        }
    QSqlDatabase db = c.database();
    if (!c.dialect().insertRow(db, table, columns, values, key).isValid())
        throw VlmError(QStringLiteral("Не удалось добавить запись в %1").arg(table));
    return true;
}
} // namespace

// The copy takes over X and Y as well, so it lies exactly on the original until it is moved. A row
// that is no longer there is passed over silently, and the document is still refreshed and
// composed.
void TDrawLabelPopup::DuplicateLabel() {
    const Afterwards after([this] { recompose(); });
    const Keys k = keysOf(In.MenuLabelHit);
    DbConnection& c = Doc.Db();
    if (k.Kind == KindNote)
        duplicateRow(c, QStringLiteral("Note"), QStringLiteral("ID_Note"), k.Key);
    else if (k.Kind == KindNotePoint)
        duplicateRow(c, QStringLiteral("NotePoint"), QStringLiteral("ID_NotePoint"), k.PointKey);
    Doc.Refresh();
}

void TDrawLabelPopup::DeleteLabel() {
    const Keys k = keysOf(In.MenuLabelHit);
    DbConnection& c = Doc.Db();
    {
        // The points go before their annotation, in one transaction: no point row is left naming a
        // deleted annotation, and a failure keeps both. The block ends the transaction before the
        // document is refreshed.
        Transaction t(c);
        if (k.Kind == KindNote) {
            SqlRun::exec(c, QStringLiteral("DELETE FROM {NotePoint} WHERE {ID_Note} = ?"), {k.Key},
                         SqlText::Braced);
            SqlRun::exec(c, QStringLiteral("DELETE FROM {Note} WHERE {ID_Note} = ?"), {k.Key},
                         SqlText::Braced);
        } else if (k.Kind == KindNotePoint) {
            // Deleting a single point leaves its annotation and the other points in place.
            SqlRun::exec(c, QStringLiteral("DELETE FROM {NotePoint} WHERE {ID_NotePoint} = ?"), {k.PointKey},
                         SqlText::Braced);
        }
        t.commit();
    }
    Doc.Refresh();
    recompose();
}

// Offers the present angle of the label under the pointer, then writes the answer to the selected
// labels or, without a selection, to that label alone. An annotation keeps its angle in Rotate, an
// annotation point in H. Cancelling leaves before anything is written or redrawn.
void TDrawLabelPopup::nRotateSelectTextClick() {
    DbConnection& c = Doc.Db();
    const Keys under = keysOf(In.MenuLabelHit);
    QString text = QStringLiteral("0");
    const QVariantList current =
        under.Kind == KindNote
            ? SqlRun::firstRow(c, QStringLiteral("SELECT {Rotate} FROM {Note} WHERE {ID_Note} = ?"),
                               {under.Key}, SqlText::Braced)
        : under.Kind == KindNotePoint
            ? SqlRun::firstRow(c, QStringLiteral("SELECT {H} FROM {NotePoint} WHERE {ID_NotePoint} = ?"),
                               {under.PointKey}, SqlText::Braced)
            : QVariantList();
    if (!current.isEmpty())
        text = VlmFunctions::FloatToStrLocale(current.first().toDouble());
    if (!AskLine || !AskLine(QStringLiteral("Угол, град"), text))
        return;
    // The columns get whole degrees: "44,6" becomes 45.
    const int angle = MapFunctions::StrToIntRound(text);
    std::vector<Keys> targets;
    // A selection takes the place of the label under the pointer, which keeps its angle unless it
    // is selected too. The keys are collected before the transaction starts, so the index file is
    // not read while it is open.
    if (In.SelectedLabels.Items.isEmpty())
        targets.push_back(under);
    else
        for (const TSelLabelItem& l : In.SelectedLabels.Items)
            targets.push_back(keysOf(l));
    {
        // One transaction for the whole selection, so a failure halfway does not leave some labels
        // turned and others not. Labels of other kinds are passed over.
        Transaction t(c);
        for (const Keys& k : targets) {
            if (k.Kind == KindNote)
                SqlRun::exec(c, QStringLiteral("UPDATE {Note} SET {Rotate} = ? WHERE {ID_Note} = ?"),
                             {angle, k.Key}, SqlText::Braced);
            else if (k.Kind == KindNotePoint)
                SqlRun::exec(c, QStringLiteral("UPDATE {NotePoint} SET {H} = ? WHERE {ID_NotePoint} = ?"),
                             {angle, k.PointKey}, SqlText::Braced);
        }
        t.commit();
    }
    Doc.Refresh();
    recompose();
}

void TDrawLabelPopup::EditOtherUse() {
    const Keys k = keysOf(In.MenuLabelHit);
    if (!DM1 || !DM1->TbOther || !OtherCard)
        return;
    const Afterwards after([this] { recompose(); });
    Dataset& others = *DM1->TbOther;
    if (!others.isActive())
        others.open();
    // When the row has gone there is nothing to edit, but the picture is still composed again, as
    // that was arranged above.
    if (!others.locate(QStringLiteral("ID_Other"), k.Key))
        return;
    // The card expects the row already in editing, and it is up to the card to post or cancel it.
    others.edit();
    OtherCard(QStringLiteral("Edit"));
}

void TDrawLabelPopup::DeleteOtherUse() {
    const Keys k = keysOf(In.MenuLabelHit);
    DbConnection& c = Doc.Db();
    const QVariantList row = SqlRun::firstRow(
        c, QStringLiteral("SELECT {Note} FROM {Other} WHERE {ID_Other} = ?"), {k.Key}, SqlText::Braced);
    // A row that no longer exists ends the command without a question and without redrawing.
    if (row.isEmpty())
        return;
    if (Prompt::confirm(QStringLiteral("Вы уверены, что хотите удалить стороннее землепользование ") +
                        row.first().toString() + QStringLiteral(" ?"))) {
        Transaction t(c);
        // The points go first, so none is left without its land use; both deletions are committed
        // together.
        SqlRun::exec(c, QStringLiteral("DELETE FROM {OtherPoint} WHERE {ID_Other} = ?"), {k.Key},
                     SqlText::Braced);
        SqlRun::exec(c, QStringLiteral("DELETE FROM {Other} WHERE {ID_Other} = ?"), {k.Key}, SqlText::Braced);
        t.commit();
        Doc.Refresh();
    }
    // Runs after a refusal too; only the Refresh above depends on the answer.
    recompose();
}

void TDrawLabelPopup::editCard(NewRowCards::Card card) {
    const Keys k = keysOf(In.MenuLabelHit);
    // Asked before the redraw is arranged, so a card the host does not open costs no composing.
    if (!Doc.Host.Cards->Opens(card))
        return;
    const Afterwards after([this] { recompose(); });
    Doc.Host.Cards->Open(card, k.Key, QStringLiteral("Edit"));
}

void TDrawLabelPopup::EditPlanParameters() {
    editCard(NewRowCards::TNewPlan);
}

void TDrawLabelPopup::EditAgroGroupParameters() {
    editCard(NewRowCards::TNewAgro);
}

// The adjacency letter's point, by the label's point key.
void TDrawLabelPopup::EditAdjacencyParameters() {
    // editCard would pass the owner's key. For a letter with the owner key 5 and the vertex key
    // 77, the card must open on 77.
    const Keys k = keysOf(In.MenuLabelHit);
    if (!Doc.Host.Cards->Opens(NewRowCards::TNewPoints))
        return;
    const Afterwards after([this] { recompose(); });
    Doc.Host.Cards->Open(NewRowCards::TNewPoints, k.PointKey, QStringLiteral("Edit"));
}

// Changes the row only inside the dataset; posting or cancelling is left to whoever has the
// annotation open. The menu's column name must exist in TbNote.
void TDrawLabelPopup::StyleClick(const StyleMenu& menu, const StyleItem& item) {
    if (!DM1 || !DM1->TbNote || !DM1->TbNote->isActive() || DM1->TbNote->isEmpty())
        return;
    Dataset& notes = *DM1->TbNote;
    // A row being inserted keeps that state, so a style can be chosen before a new annotation is
    // first posted.
    if (notes.state() != Dataset::State::Edit && notes.state() != Dataset::State::Insert)
        notes.edit();
    DatasetField& f = notes.fieldByName(QString::fromLatin1(menu.Column));
    // This number counts only for menus with ZeroClears, whose captions are the values: "14"
    // writes 14. The others write item.Value, so "NArrowRight9" writes 9.
    const int value = MapFunctions::StrToIntRound(QString::fromUtf8(item.Caption).remove(QLatin1Char('&')));
    // Zero becomes null here, so "NRotate0" empties Rotate instead of storing 0.
    if (menu.ZeroClears && value == 0)
        f.setValue(QVariant());
    else
        f.setValue(menu.ZeroClears ? value : item.Value);
    if (RefreshNoteSample)
        RefreshNoteSample();
}
