// Territorial look-ups, the pickers over the territorial lists and the
// street services of the connection module.
#include "ModulesFixture.h"
#include "platform/dataset/Dataset.h"

#include <QQueue>

namespace {
// The territory every test works in: oblast 12, raion 345, council 67800
// with settlements 67801 (of type "с") and 67802 (type unknown), and a
// second council 11100 in the same raion.
void seedTerritory(const Modules& m) {
    // Places refer to this type by its short name, not by its number: Вишневе below carries 'С',
    // which must still lead to "село" despite the other case.
    m.run("Insert Into TypePlace (ID_TypePlace, NameSmall, Name) Values (1, 'с', 'село')");
    m.run("Insert Into Area (ID_Area, Name) Values (12, 'Область')");
    // A one-digit oblast, whose number has to be padded to "07" in a composed code.
    m.run("Insert Into Area (ID_Area, Name) Values (7, 'Друга область')");
    m.run("Insert Into Region (ID_Area, ID_Region, Name) Values (12, 345, 'Район')");
    // A council has two numbers: ID_Code 1 identifies the row, and ID_Advice 67800 is the last
    // five digits of its territorial code. Places and farms point to the first.
    m.run("Insert Into Advice (ID_Code, ID_Area, ID_Region, ID_Advice, Name) "
          "Values (1, 12, 345, 67800, 'Рада')");
    m.run("Insert Into Advice (ID_Code, ID_Area, ID_Region, ID_Advice, Name) "
          "Values (2, 12, 345, 11100, 'Інша рада')");
    // ID_Advice is 1 here, the council's ID_Code, while ID_Place holds the five digits from the
    // territorial code.
    m.run("Insert Into Place (ID_Code, ID_Area, ID_Region, ID_Advice, ID_Place, Name, ID_TypePlace) "
          "Values (1, 12, 345, 1, 67801, 'Вишневе', 'С')");
    // No type has the short name 'х', so this settlement is expected to show as "Хутір" with no
    // type before it.
    m.run("Insert Into Place (ID_Code, ID_Area, ID_Region, ID_Advice, ID_Place, Name, ID_TypePlace) "
          "Values (2, 12, 345, 1, 67802, 'Хутір', 'х')");
    m.run("Insert Into TypeStreet (ID_TypeStreet, Name, NameSmall) Values (1, 'вулиця', 'вул.')");
    m.run("Insert Into TypeStreet (ID_TypeStreet, Name, NameSmall) Values (2, 'провулок', 'пров.')");
    // The rows were inserted by plain SQL, past these datasets, so they are reopened to read them.
    for (Dataset* ds : {m.dm2->TbTypePlace, m.dm2->TbTypeStreet, m.dm2->TbArea, m.dm2->TbStreet}) {
        ds->close();
        ds->open();
    }
}

// Stands in for the list windows: each step checks which list is shown,
// moves its dataset to a row and answers.
struct ScriptedLists {
    // One expected window. The value matters only when a field is given.
    struct Step {
        QString list;
        QString field; // empty: the row stays as it is
        QVariant value;
        QString answer;
    };
    // Steps are consumed in the order they were added, so the script also fixes the order in which
    // the lists must appear.
    QQueue<Step> steps;
    QStringList shown;
    TDM2& dm;

    // The hook is static and captures this object, so only one script can be active at a time, and
    // the object must not be copied or moved while it is installed.
    explicit ScriptedLists(TDM2& module) : dm(module) {
        TDM2::ShowTerritoryList = [this](const QString& list, const QString& hint) {
            shown << list;
            EXPECT_EQ(hint, "Select");
            // An unexpected list fails the test but still gets an answer. "Cancel" leads the walk
            // upwards and ends it at the oblasts, so the test can finish.
            if (steps.isEmpty()) {
                ADD_FAILURE() << "list not scripted: " << list.toStdString();
                return QStringLiteral("Cancel");
            }
            const Step step = steps.dequeue();
            EXPECT_EQ(list, step.list);
            // Moving the dataset plays the part of the user choosing a row; the module then reads
            // the choice from that dataset. Without a field, the row left by the module or an
            // earlier step counts as chosen.
            if (!step.field.isEmpty()) {
                EXPECT_TRUE(dataset(list)->locate(step.field, step.value)) << list.toStdString();
            }
            return step.answer;
        };
    }
    // The hook is cleared before the object it points to is gone. Steps still queued mean the walk
    // ended too early, and that fails the test as well.
    ~ScriptedLists() {
        TDM2::ShowTerritoryList = nullptr;
        EXPECT_TRUE(steps.isEmpty()) << "steps left: " << steps.size();
    }
    // Any name not listed falls through to the farms, which is how "TListKSP" is resolved.
    Dataset* dataset(const QString& list) const {
        if (list == "TListArea")
            return dm.TbArea;
        if (list == "TListRegion")
            return dm.TbRegion;
        if (list == "TListAdvice")
            return dm.TbAdvice;
        if (list == "TListPlace")
            return dm.TbPlace;
        return dm.TbKsp;
    }
    // Queues a step and returns the script itself, so that a walk reads as one chain. The answer
    // comes before the field because many steps leave the row alone.
    ScriptedLists& then(const char* list, const char* answer, const char* field = "", QVariant value = {}) {
        steps.enqueue(
            {QString::fromLatin1(list), QString::fromLatin1(field), value, QString::fromUtf8(answer)});
        return *this;
    }
};

int streetCount(const Modules& m) {
    return m.value("Select Count(*) From Street").toInt();
}
} // namespace

VLM_BOTH_BACKENDS(Territory, LocateFillsTheNamesOfTheLevelsFound, DbKind kind) {
    Modules m(kind);
    seedTerritory(m);
    TDM2& dm = *m.dm2;
    // A code splits into 2, 3 and 5 digits: "1234567801" is oblast 12, raion 345, settlement
    // 67801. Its council is found with the last two digits zeroed, 67800, so "1234567899" still
    // names the council though no such settlement exists. The first level not found ends the
    // search: "1299967801" stops at the oblast.
    struct Case {
        const char* code;
        const char* area;
        const char* region;
        const char* advice;
        const char* place;
    } cases[] = {
        {"1234567800", "Область", "Район", "Рада", ""},
        {"1234567801", "Область", "Район", "Рада", "село Вишневе"},
        {" 12-345-678-01 ", "Область", "Район", "Рада", "село Вишневе"},
        {"1234567802", "Область", "Район", "Рада", "Хутір"},
        {"1234567801:01:002:0003", "Область", "Район", "Рада", "село Вишневе"},
        {"12345", "Область", "Район", "", ""},
        {"1234", "Область", "", "", ""},
        {"1299967801", "Область", "", "", ""},
        {"1234599901", "Область", "Район", "", ""},
        {"1234567899", "Область", "Район", "Рада", ""},
        {"9934567801", "", "", "", ""},
        {"1", "", "", "", ""},
        {"", "", "", "", ""},
    };
    // All cases share one module, so each call must also clear the names left by the one before;
    // "9934567801" follows a code that filled three of them.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        dm.LocateKoatuu(QString::fromUtf8(c.code), 0);
        EXPECT_EQ(dm.AreaName, QString::fromUtf8(c.area));
        EXPECT_EQ(dm.RegionName, QString::fromUtf8(c.region));
        EXPECT_EQ(dm.AdviceName, QString::fromUtf8(c.advice));
        EXPECT_EQ(dm.PlaceName, QString::fromUtf8(c.place));
        // The farm passed is 0 in every case, so its name must stay empty.
        EXPECT_EQ(dm.KspName, "");
    }
    // The directories stand on the units found, for the lists that open next.
    dm.LocateKoatuu("1234567801", 0);
    // ID_Place is the full five-digit part, not just the settlement's last two digits.
    EXPECT_EQ(dm.TbPlace->fieldByName("ID_Place").AsInteger(), 67801);
}

VLM_BOTH_BACKENDS(Territory, LocateNamesTheFarmOfACouncil, DbKind kind) {
    Modules m(kind);
    // The firms are reached through dm1 below, and working has to be started before that.
    m.startWorking();
    seedTerritory(m);
    m.run("Insert Into Firm (Name_Who) Values ('КСП Нива')");
    // The insert gave no ID_Firm, so the number the database assigned is read back; the newest
    // firm has the highest.
    const int firm = m.value("Select Max(ID_Firm) From Firm").toInt();
    // The farm's own name differs from its firm's on purpose of the check below: "КСП Нива" can
    // come only from Firm, "Нива" only from Ksp.
    m.run("Insert Into Ksp (ID_Ksp, ID_Advice, ID_Firm, Name) Values (5, 1, ?, 'Нива')", {firm});
    // The firm was added by plain SQL, so the dataset must be read again before the look-up can
    // find it.
    m.dm1->QbFirm->refresh();
    m.dm2->TbArea->refresh();
    TDM2& dm = *m.dm2;

    dm.LocateKoatuu("1234567800", 5);
    EXPECT_EQ(dm.AdviceName, "Рада");
    EXPECT_EQ(dm.KspName, "КСП Нива");
    // No farm asked for, another council's code, an unknown farm.
    for (auto [code, ksp] :
         {std::pair{"1234567800", 0}, {"1234511100", 5}, {"1234567800", 6}, {"12345", 5}}) {
        SCOPED_TRACE(code);
        // The farm was named just before the loop, so the first case also proves that the old name
        // is cleared. Farm 5 belongs to council 67800 and must not be named for 11100, nor for a
        // code that reaches no council.
        dm.LocateKoatuu(code, ksp);
        EXPECT_EQ(dm.KspName, "");
    }
}

VLM_BOTH_BACKENDS(Territory, PickKoatuuComposesTheCodeAlongTheWalk, DbKind kind) {
    Modules m(kind);
    seedTerritory(m);
    TDM2& dm = *m.dm2;
    {
        SCOPED_TRACE("depth 2: Ok among the raions stops there");
        // Each block has its own script, whose destructor checks at the closing brace that every
        // step was used.
        ScriptedLists lists(dm);
        lists.then("TListArea", "Ok", "ID_Area", 12).then("TListRegion", "Ok", "ID_Region", 345);
        // The chosen parts are joined and the rest filled with zeros: 12, 345 and 00000.
        EXPECT_EQ(dm.PickKoatuu("", 2), "1234500000");
        EXPECT_EQ(dm.AreaName, "Область");
        EXPECT_EQ(dm.RegionName, "Район");
        EXPECT_EQ(dm.AdviceName, "");
    }
    {
        SCOPED_TRACE("depth 1: Ok among the oblasts stops there");
        ScriptedLists lists(dm);
        lists.then("TListArea", "Ok", "ID_Area", 7);
        // Oblast 7 becomes "07" and zeros fill the code to ten digits; nothing of the starting
        // code remains.
        EXPECT_EQ(dm.PickKoatuu("1234567801", 1), "0700000000");
    }
    {
        SCOPED_TRACE("a cadastral number keeps its last twelve characters");
        ScriptedLists lists(dm);
        lists.then("TListArea", "Ok", "ID_Area", 12)
            .then("TListRegion", "Ok", "ID_Region", 345)
            .then("TListAdvice", "Ok", "ID_Advice", 67800)
            .then("TListPlace", "Ok", "ID_Place", 67801);
        // After trimming, the first ten characters are replaced by the new code and ":01:002:0003"
        // is carried over unchanged.
        EXPECT_EQ(dm.PickKoatuu(" 0700000000:01:002:0003 ", 0), "1234567801:01:002:0003");
        EXPECT_EQ(dm.PlaceName, "село Вишневе");
    }
    {
        SCOPED_TRACE("a cancel at the oblasts returns the code trimmed");
        ScriptedLists lists(dm);
        lists.then("TListArea", "Cancel");
        EXPECT_EQ(dm.PickKoatuu("  1234567801 ", 0), "1234567801");
        // The starting code lies in oblast 12, which exists, yet a cancelled walk leaves no name
        // behind.
        EXPECT_EQ(dm.AreaName, "");
    }
    {
        SCOPED_TRACE("what was chosen on the way down is dropped when stopping higher up");
        ScriptedLists lists(dm);
        // "Ok" goes one level down, "Cancel" one level up, and "Selected" ends the walk at the
        // current level. Raion 345 was chosen on the way but lies below the final stop, so only 12
        // enters the code.
        lists.then("TListArea", "Ok", "ID_Area", 12)
            .then("TListRegion", "Ok", "ID_Region", 345)
            .then("TListAdvice", "Cancel")
            .then("TListRegion", "Cancel")
            .then("TListArea", "Selected", "ID_Area", 12);
        EXPECT_EQ(dm.PickKoatuu("7", 0), "1200000000");
        EXPECT_EQ(dm.RegionName, "");
    }
    {
        SCOPED_TRACE("settlement list cancelled: back to the councils, which stop the walk");
        ScriptedLists lists(dm);
        lists
            .then("TListArea", "", "ID_Area", 12) // closed without an answer: shown again
            .then("TListArea", "Ok", "ID_Area", 12)
            .then("TListRegion", "Ok", "ID_Region", 345)
            .then("TListAdvice", "Ok", "ID_Advice", 67800)
            .then("TListPlace", "Cancel")
            .then("TListAdvice", "Selected", "ID_Advice", 11100);
        // The last choice among the councils wins: 11100 replaces the 67800 picked before the
        // settlement list opened.
        EXPECT_EQ(dm.PickKoatuu("", 0), "1234511100");
        EXPECT_EQ(dm.AdviceName, "Інша рада");
        EXPECT_EQ(dm.PlaceName, "");
    }
}

VLM_BOTH_BACKENDS(Territory, PickKspAnswersTheFarmOrZero, DbKind kind) {
    Modules m(kind);
    seedTerritory(m);
    // Both farms belong to the council with ID_Code 1, that is 67800, so the farm list has a real
    // choice to offer.
    m.run("Insert Into Ksp (ID_Ksp, ID_Advice, ID_Firm, Name) Values (5, 1, 1, 'Нива')");
    m.run("Insert Into Ksp (ID_Ksp, ID_Advice, ID_Firm, Name) Values (6, 1, 1, 'Зоря')");
    m.dm2->TbArea->refresh();
    TDM2& dm = *m.dm2;
    {
        ScriptedLists lists(dm);
        // Here "Selected" among the councils leads on to the farms, whereas in PickKoatuu it ends
        // the walk.
        lists.then("TListArea", "Ok", "ID_Area", 12)
            .then("TListRegion", "Ok", "ID_Region", 345)
            .then("TListAdvice", "Selected", "ID_Advice", 67800)
            .then("TListKSP", "Ok", "ID_Ksp", 6);
        EXPECT_EQ(dm.PickKsp("1234567800", 5), 6);
    }
    {
        SCOPED_TRACE("farm list cancelled: raion list again, then cancelled up to the oblasts");
        ScriptedLists lists(dm);
        // No step moves a row, so the walk relies on the rows the starting code 1234567800 leads
        // to. Cancelling the farm list returns to the raions, skipping the councils.
        lists.then("TListArea", "Ok")
            .then("TListRegion", "Ok")
            .then("TListAdvice", "Ok")
            .then("TListKSP", "Cancel")
            .then("TListRegion", "Ok")
            .then("TListAdvice", "Cancel")
            .then("TListRegion", "Cancel")
            .then("TListArea", "Cancel");
        // A cancelled pick answers 0, not the farm 5 it was given.
        EXPECT_EQ(dm.PickKsp("1234567800", 5), 0);
    }
    // Without the list windows nothing is picked.
    EXPECT_EQ(dm.PickKsp("1234567800", 5), 0);
    // The scripts above have cleared the hook. A code comes back as it was given, while a farm
    // becomes 0.
    EXPECT_EQ(dm.PickKoatuu("12345", 0), "12345");
}

VLM_BOTH_BACKENDS(Territory, FindOrAddStreetAddsOneStreetPerSettlementTypeAndName, DbKind kind) {
    Modules m(kind);
    seedTerritory(m);
    TDM2& dm = *m.dm2;
    // The arguments are code, type, name, the name's other form stored in NameWhom, postal index
    // and a note.
    const int first = dm.FindOrAddStreet("1234567801", "1", "Шевченка", "Шевченку", "49000", "прим.");
    // Zero means that no street was found or added, so the comparisons with this number below
    // would prove nothing.
    ASSERT_GT(first, 0);
    EXPECT_EQ(streetCount(m), 1);
    EXPECT_EQ(m.value("Select ID_Kuatu From Street").toString(), "1234567801");
    EXPECT_EQ(m.value("Select NameWhom From Street").toString(), "Шевченку");
    EXPECT_EQ(m.value("Select ID_Index From Street").toString(), "49000");
    // The same street again: a whole cadastral number, other case, blanks.
    EXPECT_EQ(dm.FindOrAddStreet(" 1234567801:01:002:0003", " 1 ", " шевченка ", "", "", ""), first);
    // A street is recognised by the first ten characters of the trimmed code, its type and its
    // trimmed name in any case. The empty remaining arguments do not make it a new one.
    EXPECT_EQ(streetCount(m), 1);
    // Another type, another settlement: other streets.
    const int lane = dm.FindOrAddStreet("1234567801", "2", "Шевченка", "", "", "");
    const int elsewhere = dm.FindOrAddStreet("1234567802", "1", "Шевченка", "", "", "");
    EXPECT_NE(lane, first);
    EXPECT_NE(elsewhere, first);
    EXPECT_EQ(streetCount(m), 3);
    // An empty type is 4.
    const int four = dm.FindOrAddStreet("1234567801", "", "Садова", "", "", "");
    // Type 4 is stored although the seeded directory holds only types 1 and 2.
    EXPECT_EQ(m.value("Select ID_TypeStreet From Street Where ID_Street = ?", {four}).toInt(), 4);

    // A code of nine digits and a blank name are each refused with 0.
    for (auto [koatuu, name] : {std::pair{"123456780", "Садова"}, {"1234567801", " "}}) {
        SCOPED_TRACE(koatuu);
        EXPECT_EQ(dm.FindOrAddStreet(koatuu, "1", name, "", "", ""), 0);
    }
    // A type that is not a number raises an error instead of answering 0.
    EXPECT_THROW(dm.FindOrAddStreet("1234567801", "вул", "Садова", "", "", ""), VlmError);
    // Three Шевченка streets and one Садова; the refused calls added nothing.
    EXPECT_EQ(streetCount(m), 4);
}

VLM_BOTH_BACKENDS(Territory, FindOrAddStreetTakesTheCurrentParcelsNumber, DbKind kind) {
    Modules m(kind);
    m.startWorking();
    m.run("Insert Into Object (IKN, Address, ID_State) Values ('1234567801:01:002:0003', 'адреса', 0)");
    // The parcel must be the current record, since an empty code makes FindOrAddStreet take its
    // number.
    m.dm1->QbObject->refresh();
    m.dm1->QbObject->first();
    const int street = m.dm2->FindOrAddStreet("", "1", "Лісова", "", "", "");
    ASSERT_GT(street, 0);
    // Only the first ten characters of the parcel's number are stored with the street.
    EXPECT_EQ(m.value("Select ID_Kuatu From Street Where ID_Street = ?", {street}).toString(), "1234567801");
}

VLM_BOTH_BACKENDS(Territory, FindOrAddStreetByTextReadsTheTypeFromTheText, DbKind kind) {
    Modules m(kind);
    seedTerritory(m);
    TDM2& dm = *m.dm2;
    // "вул." is matched with TypeStreet.NameSmall, giving type 1, and the trimmed rest becomes the
    // name.
    const int shevchenka = dm.FindOrAddStreetByText(" 1234567801 ", " вул. Шевченка ");
    ASSERT_GT(shevchenka, 0);
    EXPECT_EQ(m.value("Select ID_TypeStreet From Street").toInt(), 1);
    EXPECT_EQ(m.value("Select NameStreet From Street").toString(), "Шевченка");
    // The short name behind the name, and another case, find the same street.
    EXPECT_EQ(dm.FindOrAddStreetByText("1234567801", "ШЕВЧЕНКА вул."), shevchenka);
    EXPECT_EQ(streetCount(m), 1);
    // A text without a known type is of type 4 and wholly the name.
    const int sadova = dm.FindOrAddStreetByText("1234567801", "Садова");
    EXPECT_EQ(m.value("Select ID_TypeStreet From Street Where ID_Street = ?", {sadova}).toInt(), 4);
    // A same-named street of another settlement is not reused.
    const int other = dm.FindOrAddStreetByText("1234567802", "вул. Шевченка");
    EXPECT_NE(other, shevchenka);
    EXPECT_EQ(m.value("Select ID_Kuatu From Street Where ID_Street = ?", {other}).toString(), "1234567802");
    EXPECT_EQ(streetCount(m), 3);
    // Blank texts and texts holding only a type's short name leave no street name, so nothing is
    // added.
    for (const char* text : {"", "  ", "вул.", " пров. "}) {
        SCOPED_TRACE(text);
        EXPECT_EQ(dm.FindOrAddStreetByText("1234567801", QString::fromUtf8(text)), 0);
    }
    EXPECT_EQ(streetCount(m), 3);
}

VLM_BOTH_BACKENDS(Territory, GetStreetTextKeepsTheFilter, DbKind kind) {
    Modules m(kind);
    seedTerritory(m);
    m.run("Insert Into Street (ID_Kuatu, ID_TypeStreet, NameStreet, ID_Index) "
          "Values ('1234567801', 1, 'Шевченка', '49000')");
    // Type 9 is not in the directory and the index is left out, so this row covers both gaps.
    m.run("Insert Into Street (ID_Kuatu, ID_TypeStreet, NameStreet) Values ('1234567802', 9, 'Садова')");
    const int shevchenka = m.value("Select ID_Street From Street Where NameStreet = 'Шевченка'").toInt();
    const int sadova = m.value("Select ID_Street From Street Where NameStreet = 'Садова'").toInt();
    TDM2& dm = *m.dm2;
    dm.TbStreet->refresh();
    // The filter hides Шевченка, so the look-up below has to reach a row outside it and then
    // restore the filter.
    dm.TbStreet->setFilter("ID_Kuatu = '1234567802'");
    dm.TbStreet->setFiltered(true);

    EXPECT_EQ(dm.GetStreetText(shevchenka), "вул. Шевченка");
    EXPECT_EQ(dm.StreetText, "вул. Шевченка");
    EXPECT_EQ(dm.StreetIndex, "49000");
    EXPECT_TRUE(dm.TbStreet->filtered());
    // One visible row, Садова, shows that the filter is still in effect and not merely switched
    // on.
    EXPECT_EQ(dm.TbStreet->recordCount(), 1);
    // A type not in the directory: the name alone.
    EXPECT_EQ(dm.GetStreetText(sadova), "Садова");
    // The index 49000 of the previous street must not linger when this one has none.
    EXPECT_EQ(dm.StreetIndex, "");
    // The sum plus 100 exceeds both street numbers, so it belongs to no row; the text kept from
    // the last call must be cleared too.
    EXPECT_EQ(dm.GetStreetText(shevchenka + sadova + 100), "");
    EXPECT_EQ(dm.StreetText, "");
}
