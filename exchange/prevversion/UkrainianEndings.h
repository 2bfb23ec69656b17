#pragma once
#include <QString>

#include <optional>

// Full Ukrainian names of councils and land-resources offices rebuilt from
// the short genitive texts of the previous version's council directory, by
// fixed substitutions of word endings (not a grammar: a name outside the
// patterns comes out as the substitutions make it).
namespace UkrainianEndings {

enum class EndingTable {
    A, // council text to the nominative: "ької" -> "ька", ..., "рації" -> "рація"
    B, // district to the genitive: "ькій", "ький" -> "ького"
    C, // oblast to the genitive: "ська" -> "ської", "зька" -> "зької"
};

// For each pair of the table in order, every occurrence of its ending
// (anywhere in the text) is replaced, first occurrence first.
QString ReplaceEndings(const QString& text, EndingTable table);

// A council of the directory: its text in the genitive ("AccepDecision"),
// its district ("Region") and its oblast ("Area").
struct CouncilText {
    QString AccepDecision;
    QString Region;
    QString Area;
};

struct Names {
    QString Nominative; // N: "Ясенівська сільська рада Дібровського району ..."
    QString Genitive; // G: "Ясенівської сільської ради"
};

// Variant 1 (the state act, a holder's decision): the council word " рада"
// and the district unless the holder's "Flag2" is set. Variant 2 (an
// allocation's decision): " рада" when "Code_Take" is Null or below 2, the
// district when the name holds "рада". The oblast whenever it is given.
enum class CouncilVariant { StateAct = 1, Allocation = 2 };
Names BuildCouncilName(const CouncilText& council, CouncilVariant variant, bool flag2,
                       std::optional<int> codeTake = std::nullopt);

// The land-resources office from "WithGrounds" (the district's adjective in
// the genitive) and "Uprav" (the office word in the genitive: "відділу",
// "управління"): L in the nominative, G as given.
Names BuildLandOfficeName(const QString& withGrounds, const QString& uprav);

} // namespace UkrainianEndings
