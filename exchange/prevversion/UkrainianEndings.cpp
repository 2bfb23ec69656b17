/*
 * Builds full office names by plain substring substitution followed by appending fixed words. A
 * council name grows in steps: the base text, the council word, the district, then the oblast, and
 * the variant decides which steps run. The genitive form stays close to the source text and gets
 * neither district nor oblast.
 */
#include "exchange/prevversion/UkrainianEndings.h"

#include <utility>

using namespace Qt::StringLiterals;

namespace UkrainianEndings {
namespace {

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
        // Pairs run in table order on the same text, so a later pair sees what the earlier ones
        // made. "Бузької селищної" becomes "Бузька селищна" through two pairs of table A.
        for (const auto& [from, to] : pairs)
            replaceAll(result, QString::fromUtf8(from), QString::fromUtf8(to));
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
    const QString councilWord = u" рада"_s;
    const QString s = ReplaceEndings(council.AccepDecision, EndingTable::A);
    QString n;
    bool district;
    if (variant == CouncilVariant::StateAct) {
        n = flag2 ? s : s + councilWord;
        district = !flag2;
    } else {
        // Unlike the other variant, the district depends on the resulting name, so a text that
        // already holds "рада" gets one even with a code of 2 or more.
        n = (!codeTake || *codeTake < 2) ? s + councilWord : s;
        district = n.contains(u"рада"_s);
    }
    if (district && !council.Region.trimmed().isEmpty()) {
        // "Дібровський район" turns into "Дібровського район", is cut before "район" to
        // "Дібровського", and gets " району" back in the genitive.
        const QString d = before(ReplaceEndings(council.Region, EndingTable::B), u"район"_s);
        n = (n + QLatin1Char(' ') + d + u" району"_s).trimmed();
    }
    if (!council.Area.trimmed().isEmpty()) {
        const QString o = before(ReplaceEndings(council.Area, EndingTable::C), u"област"_s);
        n = (n + QLatin1Char(' ') + o + u" області"_s).trimmed();
    }
    // The allocation test reads the finished name, after district and oblast were added.
    const bool genitiveWord = variant == CouncilVariant::StateAct ? !flag2 : n.contains(u"рада"_s);
    return {n, genitiveWord ? council.AccepDecision + u" ради"_s : council.AccepDecision};
}

Names BuildLandOfficeName(const QString& withGrounds, const QString& uprav) {
    const QString g = withGrounds.trimmed() + QLatin1Char(' ') + uprav + u" земельних ресурсів"_s;
    QString l = g;
    // "управління" is neuter and reads the same in both cases, so only its adjectives change, to
    // "ке" and "не". With "відділу" they turn masculine: "Дібровського районного відділу" gives
    // "Дібровський районний відділ".
    const bool board = uprav == u"управління"_s;
    replaceAll(l, u"кого"_s, board ? u"ке"_s : u"кий"_s);
    replaceAll(l, u"ного"_s, board ? u"не"_s : u"ний"_s);
    if (uprav == u"відділу"_s)
        replaceAll(l, u"відділу"_s, u"відділ"_s);
    return {l, g};
}

} // namespace UkrainianEndings
