#include "exchange/prevversion/UkrainianEndings.h"

#include <utility>

namespace UkrainianEndings {
namespace {

QString S(const char* text) {
    return QString::fromUtf8(text);
}

// Every occurrence of `from`, first occurrence first, becomes `to`; `to`
// never holds `from`, so the loop ends.
void replaceAll(QString& text, const QString& from, const QString& to) {
    qsizetype at;
    while ((at = text.indexOf(from)) >= 0)
        text.replace(at, from.size(), to);
}

// The text before the first occurrence of word, trimmed; the text itself when it has none.
QString before(const QString& text, const QString& word) {
    const qsizetype at = text.indexOf(word);
    return at < 0 ? text : text.left(at).trimmed();
}

} // namespace

QString ReplaceEndings(const QString& text, EndingTable table) {
    static const std::pair<const char*, const char*> a[] = {{"ької", "ька"},   {"ищної", "ищна"},
                                                            {"онної", "онна"}, {"стної", "стна"},
                                                            {"овної", "овна"}, {"рації", "рація"}};
    static const std::pair<const char*, const char*> b[] = {{"ькій", "ького"}, {"ький", "ького"}};
    static const std::pair<const char*, const char*> c[] = {{"ська", "ської"}, {"зька", "зької"}};
    QString result = text;
    auto apply = [&result](const auto& pairs) {
        for (const auto& [from, to] : pairs)
            replaceAll(result, S(from), S(to));
    };
    switch (table) {
    case EndingTable::A:
        apply(a);
        break;
    case EndingTable::B:
        apply(b);
        break;
    case EndingTable::C:
        apply(c);
        break;
    }
    return result;
}

Names BuildCouncilName(const CouncilText& council, CouncilVariant variant, bool flag2,
                       std::optional<int> codeTake) {
    const QString councilWord = S(" рада");
    const QString s = ReplaceEndings(council.AccepDecision, EndingTable::A);
    QString n;
    bool district;
    if (variant == CouncilVariant::StateAct) {
        n = flag2 ? s : s + councilWord;
        district = !flag2;
    } else {
        n = (!codeTake || *codeTake < 2) ? s + councilWord : s;
        district = n.contains(S("рада"));
    }
    if (district && !council.Region.trimmed().isEmpty()) {
        const QString d = before(ReplaceEndings(council.Region, EndingTable::B), S("район"));
        n = (n + QLatin1Char(' ') + d + S(" району")).trimmed();
    }
    if (!council.Area.trimmed().isEmpty()) {
        const QString o = before(ReplaceEndings(council.Area, EndingTable::C), S("област"));
        n = (n + QLatin1Char(' ') + o + S(" області")).trimmed();
    }
    const bool genitiveWord = variant == CouncilVariant::StateAct ? !flag2 : n.contains(S("рада"));
    return {n, genitiveWord ? council.AccepDecision + S(" ради") : council.AccepDecision};
}

Names BuildLandOfficeName(const QString& withGrounds, const QString& uprav) {
    const QString g = withGrounds.trimmed() + QLatin1Char(' ') + uprav + S(" земельних ресурсів");
    QString l = g;
    const bool board = uprav == S("управління");
    replaceAll(l, S("кого"), board ? S("ке") : S("кий"));
    replaceAll(l, S("ного"), board ? S("не") : S("ний"));
    if (uprav == S("відділу"))
        replaceAll(l, S("відділу"), S("відділ"));
    return {l, g};
}

} // namespace UkrainianEndings
