// The field clipboard text: what the copy writes for each column and what
// a paste sets, on the books' entries and on the cards, both back ends.
#include "documents/FieldClipboard.h"
#include "data/tests/ModulesFixture.h"
#include "documents/regcards/RegCardLogic.h"
#include "documents/tests/DocumentsTestSupport.h"
#include "platform/dataset/Dataset.h"
#include "platform/dataset/DatasetField.h"
#include "testsupport/RegisterBuilder.h"

#include <gtest/gtest.h>

namespace {
// Runs the field clipboard against real rows: ClipDb starts the working modules and inserts rows
// through its builder, each test puts a dataset on a row, copies or pastes there, and reads the
// stored columns back by SQL. CopyText and Paste both work on the dataset's current row, so a
// locate has to come before them. Inserted rows bypass the datasets, which are therefore reopened
// or requeried first.
struct ClipDb {
    Modules m;
    // The builder takes its connection from m, so m must stay declared above it.
    RegisterBuilder build{m.conn()};
    explicit ClipDb(DbKind kind) : m(kind) { m.startWorking(); }
    // The destructor body runs before the members are destroyed, so the card query still has its
    // modules when it is put back to no condition and the initial order.
    ~ClipDb() { RegCards::Requery({}, RegCards::InitialOrder()); }
    TDM1& dm() { return *m.dm1; }
    // Returns the new row's ID_BookRec. Use and area are the same for each entry; only book,
    // number and address vary.
    int entry(int book, const char* number, const char* address) {
        return build.insert(QStringLiteral("BookRec"),
                            {QStringLiteral("ID_BookReg"), QStringLiteral("Number"),
                             QStringLiteral("Address"), QStringLiteral("TypeUses"), QStringLiteral("Area")},
                            {book, u(number), u(address), u("Для ведення ОСГ"), 1.5},
                            QStringLiteral("ID_BookRec"));
    }
    // The key is bound to the single "?" of the SQL. Reading through the connection shows what was
    // posted, not what the dataset holds.
    QVariant value(const char* sql, const QVariant& key) { return m.value(QString::fromLatin1(sql), {key}); }
};
} // namespace

// Copy and paste on the entries: the address travels, the number column
// carries nothing, an empty value clears, a value line naming a key word
// is no field line.
VLM_BOTH_BACKENDS(FieldClipboard, EntriesCopyAndPaste, DbKind kind) {
    ClipDb db(kind);
    const int book =
        db.build.insert(QStringLiteral("BookReg"),
                        {QStringLiteral("Number"), QStringLiteral("ID_Type"), QStringLiteral("ID_Kuatu"),
                         QStringLiteral("Barcode")},
                        {u("К-1"), 1, u("3510100000"), u("3510112000000001")}, QStringLiteral("ID_Bookreg"));
    const int first = db.entry(book, "1", "с. Липове, вул. Шкільна, 3");
    const int second = db.entry(book, "2", "м. Київ");
    // The book was inserted after the modules started, so the query is reopened before the locate
    // can rely on it.
    db.dm().QbBookReg->close();
    db.dm().QbBookReg->open();
    ASSERT_TRUE(db.dm().QbBookReg->locate(QStringLiteral("ID_Bookreg"), book));
    Dataset& entries = *db.dm().TbBookRec;
    ASSERT_TRUE(entries.locate(QStringLiteral("ID_BookRec"), first));

    // The column is asked for as "address" but written as "Address": the spelling comes from the
    // clipboard's own table, as with TYPEUSES below.
    const QString address = FieldClipboard::CopyText(FieldClipboard::BookData(), u("address"), entries);
    EXPECT_EQ(address, u("Data=BookRec\r\nField=Address\r\nValue=с. Липове, вул. Шкільна, 3"));
    EXPECT_EQ(FieldClipboard::CopyText(FieldClipboard::BookData(), u("TypeUses"), entries),
              u("Data=BookRec\r\nField=TYPEUSES\r\nValue=Для ведення ОСГ"));
    const QString number = FieldClipboard::CopyText(FieldClipboard::BookData(), u("Number"), entries);
    EXPECT_EQ(number, u("Data=BookRec"));

    // Moves to the other entry, so the paste has to change "м. Київ" and cannot pass on the row it
    // was copied from.
    ASSERT_TRUE(entries.locate(QStringLiteral("ID_BookRec"), second));
    EXPECT_TRUE(FieldClipboard::Paste(FieldClipboard::BookData(), address, entries));
    // Browse shows that the paste posted its own edit and left none open.
    EXPECT_EQ(entries.state(), Dataset::State::Browse);
    EXPECT_EQ(db.value("Select Address From BookRec Where ID_BookRec = ?", second).toString(),
              u("с. Липове, вул. Шкільна, 3"));

    // The cases run in order on one row: the first three expect the address pasted above to
    // survive, the fourth replaces it, the fifth clears it. Both LF and CRLF line ends occur.
    const struct {
        const char* text;
        bool posted;
        const char* address; // null: Null
    } pastes[] = {
        {"Data=BookRec", false, "с. Липове, вул. Шкільна, 3"},
        {"Data=BookRec\nField=Number\nValue=77", false, "с. Липове, вул. Шкільна, 3"},
        {"Data=BookRec\nField=ID_BookReg\nValue=1", false, "с. Липове, вул. Шкільна, 3"},
        {"Data=BookRec\nField=Address\nValue=Field Road", true, "Field Road"},
        {"Data=BookRec\r\nField=address\r\nValue=", true, nullptr},
    };
    for (const auto& p : pastes) {
        EXPECT_EQ(FieldClipboard::Paste(FieldClipboard::BookData(), u(p.text), entries), p.posted) << p.text;
        const QVariant stored = db.value("Select Address From BookRec Where ID_BookRec = ?", second);
        if (p.address)
            EXPECT_EQ(stored.toString(), u(p.address)) << p.text;
        else
            EXPECT_TRUE(stored.isNull()) << p.text;
        // Still "2" after each case, including the one that offers 77.
        EXPECT_EQ(db.value("Select Number From BookRec Where ID_BookRec = ?", second).toString(), u("2"));
    }
}

// On the cards: the three carried columns by their grid names; a lenient
// performer; keys, barcodes and the barcode column carry nothing.
VLM_BOTH_BACKENDS(FieldClipboard, CardsCopyAndPaste, DbKind kind) {
    ClipDb db(kind);
    const int card = db.build.card({.C_Number = u("КВ000001"),
                                    .IKN = u("3510100000"),
                                    .Barcode = u("3510101000000001"),
                                    .ID_TypeStatus = 2,
                                    .ID_Replication = 5,
                                    .ID_Performer = 9});
    // Brings the card just inserted into the query, so that the locate finds it.
    RegCards::Requery({}, RegCards::InitialOrder());
    Dataset& cards = *db.dm().QbRegCard;
    ASSERT_TRUE(cards.locate(QStringLiteral("ID_RegCard"), card));

    // The grid column shows a name, but the text carries the key behind it: NameStatus gives
    // ID_TypeStatus with 2.
    const struct {
        const char *column, *text;
    } copies[] = {
        {"NameStatus", "Data=Cards\r\nField=ID_TypeStatus\r\nValue=2"},
        {"NameReplication", "Data=Cards\r\nField=ID_Replication\r\nValue=5"},
        {"NamePerformer", "Data=Cards\r\nField=ID_PERFORMER\r\nValue=9"},
        {"Barcode", "Data=Cards"},
        {"C_Number", "Data=Cards"},
    };
    for (const auto& c : copies)
        EXPECT_EQ(FieldClipboard::CopyText(FieldClipboard::CardData(), u(c.column), cards), u(c.text))
            << c.column;

    // Only the leading digits count, so "12 abc" stores 12 over the 9; the field name matches in
    // lower case too.
    EXPECT_TRUE(FieldClipboard::Paste(FieldClipboard::CardData(),
                                      u("Data=Cards\r\nField=id_performer\r\nValue=12 abc"), cards));
    EXPECT_EQ(db.value("Select ID_Performer From RegCard Where ID_RegCard = ?", card).toInt(), 12);
    for (const char* text :
         {"Data=Cards\r\nField=ID_RegCard\r\nValue=99", "Data=Cards\r\nField=Barcode\r\nValue=1",
          "Data=Cards\r\nField=C_Number\r\nValue=ZZZ000001", "Data=Cards",
          "Data=BookRec\r\nField=Address\r\nValue=x"})
        EXPECT_FALSE(FieldClipboard::Paste(FieldClipboard::CardData(), u(text), cards)) << text;
    // The refused texts offered 1 and ZZZ000001, and neither reached the row.
    EXPECT_EQ(db.value("Select Barcode From RegCard Where ID_RegCard = ?", card).toString(),
              u("3510101000000001"));
    EXPECT_EQ(db.value("Select C_Number From RegCard Where ID_RegCard = ?", card).toString(), u("КВ000001"));
    // A text with no Data line is accepted as long as its field is a carried one; the empty value
    // turns the 5 into Null.
    EXPECT_TRUE(FieldClipboard::Paste(FieldClipboard::CardData(), u("Field=ID_Replication\nValue="), cards));
    EXPECT_TRUE(db.value("Select ID_Replication From RegCard Where ID_RegCard = ?", card).isNull());
}
