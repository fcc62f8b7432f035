/*
 * Compares each non-English string table of a resource module with its English table and returns
 * one text line per difference, each starting with the decimal language id. A '%' scanner splits
 * texts into printf conversions, Accelerators counts '&' markers, and Words counts words once
 * markers and conversions are removed. CheckTranslations walks res::kLanguages. For every English
 * id it fetches the translation and compares conversions, marker counts and whether the text was
 * left in English. It then lists the ids a language has that English lacks.
 */
#include "tests/resources/translation_check.h"

#include <algorithm>
#include <array>

#include "platform/res/language.h"
#include "platform/res/res.h"
#include "platform/text/text.h"

namespace ov::restest {
namespace {

// Names that stay the same in every language even when they have several words.
constexpr std::array<std::u16string_view, 5> kSameInEveryLanguage = {
    u"Vantrel", u"OK", u"Puerto Rico", u"Costa Rica", u"New Zealand"};

// True when `c` occurs anywhere in `set`; used as a small character-class test.
bool In(std::u16string_view set, char16_t c) {
    return set.find(c) != std::u16string_view::npos;
}

// Length of the conversion starting at text[pos] == '%', or 0 when none starts there.
std::size_t ConversionLength(std::u16string_view text, std::size_t pos) {
    // Parses flags, then width, then precision, then a length modifier, then the conversion
    // letter. For "%-5.2f" that gives '-' at 1, width 5, '.', precision 2 and 'f' at 5, so the
    // result is 6.
    std::size_t i = pos + 1;
    if (i < text.size() && text[i] == u'%') return 2;
    // A blank counts as a flag, so "100% sure" yields the three-character conversion "% s".
    while (i < text.size() && In(u"-+ #0", text[i]))
        ++i;
    // Width and precision are each either one '*' or a run of digits, possibly empty.
    const auto number = [&] {
        if (i < text.size() && text[i] == u'*') {
            ++i;
            return;
        }
        while (i < text.size() && text[i] >= u'0' && text[i] <= u'9')
            ++i;
    };
    number();
    if (i < text.size() && text[i] == u'.') {
        ++i;
        number();
    }
    // Longer modifiers come before their prefixes ("I64" before "I", "hh" before "h", "ll" before
    // "l"), so the first match found is the longest one.
    for (std::u16string_view length :
         {u"I64", u"I32", u"hh", u"ll", u"h", u"l", u"L", u"w", u"I", u"z", u"j", u"t"}) {
        if (text.substr(i).starts_with(length)) {
            i += length.size();
            break;
        }
    }
    // Without a conversion letter here the '%' starts nothing, even if flags or digits were
    // consumed.
    if (i < text.size() && In(u"diouxXeEfFgGaAcCsSpn", text[i])) return i + 1 - pos;
    return 0;
}

// Counts single '&' markers. A doubled "&&" is skipped as a pair, so "&&&" counts one marker.
int Accelerators(std::u16string_view text) {
    int n = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] != u'&') continue;
        if (i + 1 < text.size() && text[i + 1] == u'&') {
            ++i;  // "&&" is a literal ampersand
            continue;
        }
        ++n;
    }
    return n;
}

// Words of a text, not counting accelerator markers and conversions.
int Words(std::u16string_view text) {
    // Each conversion becomes a blank and every '&' is dropped, so "&Bitte" reads as "Bitte".
    std::u16string plain;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == u'%') {
            if (const std::size_t n = ConversionLength(text, i)) {
                plain.push_back(u' ');
                i += n - 1;
                continue;
            }
        }
        if (text[i] != u'&') plain.push_back(text[i]);
    }
    int words = 0;
    bool in_word = false;
    for (char16_t c : plain) {
        // A letter is ASCII a–z or A–Z, or any code unit from 0xC0 up. Only blanks end a word, so
        // digits and punctuation neither start nor split one: "Puerto-Rico" is one word.
        const bool letter = (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || c >= 0xC0;
        const bool blank = c == u' ' || c == u'\t' || c == u'\n' || c == u'\r';
        if (letter && !in_word) ++words;
        if (letter) in_word = true;
        if (blank) in_word = false;
    }
    return words;
}

std::string Join(const std::vector<std::u16string>& parts) {
    std::string s;
    for (const auto& p : parts)
        s += (s.empty() ? "" : " ") + text::ToUtf8(p);
    // "none" makes an empty conversion list readable in the fault text.
    return s.empty() ? "none" : s;
}

}  // namespace

std::vector<std::u16string> FormatSpecifiers(std::u16string_view text) {
    std::vector<std::u16string> out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] != u'%') continue;
        const std::size_t n = ConversionLength(text, i);
        // A '%' that starts no conversion is kept as "%" alone, and scanning resumes at the next
        // character.
        out.emplace_back(text.substr(i, n ? n : 1));
        if (n) i += n - 1;
    }
    return out;
}

std::vector<std::string> CheckTranslations(std::string_view module) {
    std::vector<std::string> faults;
    const std::vector<std::uint32_t> english_ids = res::StringIds(module, res::kEnglish);
    // Without English ids there is nothing to compare against, so this single fault replaces all
    // others.
    if (english_ids.empty()) return {"1033: no string table"};
    const std::vector<std::uint16_t> langs = res::StringLanguages(module);

    for (const res::LanguageInfo& lang : res::kLanguages) {
        if (lang.id == res::kEnglish) continue;
        const std::string prefix = std::to_string(lang.id) + ": ";
        // A language without a table gets one fault and none of the per-id checks.
        if (std::find(langs.begin(), langs.end(), lang.id) == langs.end()) {
            faults.push_back(prefix + "no string table");
            continue;
        }
        for (std::uint32_t id : english_ids) {
            // Dereferenced without a check, since the id came from the English table itself.
            const std::u16string_view english = *res::FindString(module, res::kEnglish, id);
            const auto text = res::FindString(module, lang.id, id);
            const std::string what = prefix + "id " + std::to_string(id) + " ";
            if (!text) {
                faults.push_back(what + "missing or empty");
                continue;
            }
            const auto want = FormatSpecifiers(english);
            const auto have = FormatSpecifiers(*text);
            // The lists are compared exactly and in order, so "%2d" against "%02d" or swapped
            // conversions are faults.
            if (want != have)
                faults.push_back(what + "has conversions " + Join(have) + ", English has " +
                                 Join(want));
            if (Accelerators(*text) != Accelerators(english))
                faults.push_back(what + "has " + std::to_string(Accelerators(*text)) +
                                 " accelerator markers, English has " +
                                 std::to_string(Accelerators(english)));
            const bool kept_name =
                std::find(kSameInEveryLanguage.begin(), kSameInEveryLanguage.end(), english) !=
                kSameInEveryLanguage.end();
            // An identical one-word text such as "OK" passes. So does any text on the kept-names
            // list.
            if (*text == english && Words(english) > 1 && !kept_name)
                faults.push_back(what + "is left in English");
        }
        // binary_search requires english_ids to be in ascending order.
        for (std::uint32_t id : res::StringIds(module, lang.id))
            if (!std::binary_search(english_ids.begin(), english_ids.end(), id))
                faults.push_back(prefix + "id " + std::to_string(id) + " is not in English");
    }
    return faults;
}

}  // namespace ov::restest
