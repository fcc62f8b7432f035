// The telephone numbers to order supplies by. See telephone_list.h.
#include "statuswnd/telephone_list.h"

#include <array>
#include <cstdio>

#include "resources/statuswnd_ids.h"

namespace ov::sw {

namespace {

namespace ids = res::statuswnd;

// Entries whose file value is the word DISTRIBUTOR, in any case, show this string, loaded through
// TelephoneSources::load_string, in place of the value itself.
constexpr std::uint32_t kDistributorText = ids::str::kOrvoDistributor;
// Maps a locale key made by LocaleKey, such as "0x0409", to a country code; an entry whose key
// matches that code is the one preselected.
constexpr std::u16string_view kCountrySection = u"COUNTRY";
// Its key "default" holds a value; when no country matches, the entry whose raw value equals it
// exactly, case included, is preselected.
constexpr std::u16string_view kNumbersSection = u"Telephone Numbers";
// Its keys start the list, in the order KeyNames returns them, and its values win over the model
// section's for the same key.
constexpr std::u16string_view kDisplaySection = u"Display TelNumber";

// The country codes the file may use, with their name strings.
struct Country {
    // Compared with the file's keys ignoring ASCII case, so "can" finds this row too.
    std::u16string_view code;
    std::uint32_t name;
};
// Searched linearly by CountryNameId, and the first row whose code matches wins.
constexpr std::array<Country, 70> kCountries = {{
    {u"CAN", ids::str::kCountryCanada},
    {u"COL", ids::str::kCountryColombia},
    {u"MEX", ids::str::kCountryMexico},
    {u"PUR", ids::str::kCountryPuertoRico},
    {u"USA", ids::str::kCountryUnitedStates},
    {u"AUS", ids::str::kCountryAustralia},
    {u"CHI", ids::str::kCountryChina},
    {u"JPN", ids::str::kCountryJapan},
    {u"MYS", ids::str::kCountryMalaysia},
    {u"NZL", ids::str::kCountryNewZealand},
    {u"SGP", ids::str::kCountrySingapore},
    {u"ALG", ids::str::kCountryAlgeria},
    {u"AUT", ids::str::kCountryAustria},
    {u"BEL", ids::str::kCountryBelgium},
    {u"DEN", ids::str::kCountryDenmark},
    {u"FRA", ids::str::kCountryFrance},
    {u"GER", ids::str::kCountryGermany},
    {u"IRL", ids::str::kCountryIreland},
    {u"ITA", ids::str::kCountryItaly},
    {u"LIE", ids::str::kCountryLiechtenstein},
    {u"LUX", ids::str::kCountryLuxembourg},
    {u"NED", ids::str::kCountryNetherlands},
    {u"NOR", ids::str::kCountryNorway},
    {u"SAF", ids::str::kCountrySouthAfrica},
    {u"ESP", ids::str::kCountrySpain},
    {u"SWE", ids::str::kCountrySweden},
    {u"SUI", ids::str::kCountrySwitzerland},
    {u"ENG", ids::str::kCountryUnitedKingdom},
    {u"FIN", ids::str::kCountryFinland},
    {u"POL", ids::str::kCountryPoland},
    {u"POR", ids::str::kCountryPortugal},
    {u"CZE", ids::str::kCountryCzechRepublic},
    {u"EGY", ids::str::kCountryEgypt},
    {u"GRE", ids::str::kCountryGreece},
    {u"JOR", ids::str::kCountryJordan},
    {u"RBN", ids::str::kCountryLebanon},
    {u"RUS", ids::str::kCountryRussia},
    {u"SAU", ids::str::kCountrySaudiArabia},
    {u"UAE", ids::str::kCountryUnitedArabEmirates},
    {u"TTO", ids::str::kCountryTrinidadandTobago},
    {u"TUN", ids::str::kCountryTunisia},
    {u"TUR", ids::str::kCountryTurkey},
    {u"KWT", ids::str::kCountryKuwait},
    {u"OMN", ids::str::kCountryOman},
    {u"QAT", ids::str::kCountryQatar},
    {u"YEM", ids::str::kCountryYemen},
    {u"ISR", ids::str::kCountryIsrael},
    {u"HUN", ids::str::kCountryHungary},
    {u"MAR", ids::str::kCountryMorocco},
    {u"ROU", ids::str::kCountryRomania},
    {u"SVK", ids::str::kCountrySlovakia},
    {u"SVN", ids::str::kCountrySlovenia},
    {u"CYP", ids::str::kCountryCyprus},
    {u"MLT", ids::str::kCountryMalta},
    {u"BRA", ids::str::kCountryBrazil},
    {u"ARG", ids::str::kCountryArgentina},
    {u"CHL", ids::str::kCountryChile},
    {u"BGR", ids::str::kCountryBulgaria},
    {u"ISL", ids::str::kCountryIceland},
    {u"EST", ids::str::kCountryEstonia},
    {u"LAV", ids::str::kCountryLatvia},
    {u"LTU", ids::str::kCountryLithuania},
    {u"CRI", ids::str::kCountryCostaRica},
    {u"DOM", ids::str::kCountryDominicanRepublic},
    {u"GTM", ids::str::kCountryGuatemala},
    {u"HND", ids::str::kCountryHonduras},
    {u"JAM", ids::str::kCountryJamaica},
    {u"NIC", ids::str::kCountryNicaragua},
    {u"PAN", ids::str::kCountryPanama},
    {u"VEN", ids::str::kCountryVenezuela},

}};

// Folds only ASCII a-z; every other character, accented letters included, must match exactly.
char16_t Upper(char16_t c) {
    return c >= u'a' && c <= u'z' ? static_cast<char16_t>(c - u'a' + u'A') : c;
}

// Sizes must be equal first, so no prefix matches: "usa" equals "USA" but "US" does not.
bool SameIgnoringCase(std::u16string_view a, std::u16string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (Upper(a[i]) != Upper(b[i])) return false;
    return true;
}

// Counts UTF-16 code units; text at or under max comes back unchanged.
std::u16string Cut(std::u16string text, std::size_t max) {
    if (text.size() > max) text.resize(max);
    return text;
}

// A missing section or key reads as empty, which callers treat like an empty value; longer values
// keep their first kMaxTelephoneValueChars units.
std::u16string ValueOf(const ini::IniFile& file, std::u16string_view section,
                       std::u16string_view key) {
    return Cut(file.Value(section, key).value_or(u""), kMaxTelephoneValueChars);
}

// Formats "0x" and four uppercase hex digits: locale 1033 gives "0x0409". The 8-byte buffer holds
// those 6 characters and the terminator, and each ASCII byte widens to one UTF-16 unit.
std::u16string LocaleKey(std::uint16_t locale_id) {
    char buffer[8];
    std::snprintf(buffer, sizeof buffer, "0x%04X", static_cast<unsigned>(locale_id));
    const std::string text(buffer);
    return std::u16string(text.begin(), text.end());
}

}  // namespace

// Returns 0 for any code not in kCountries, including an empty one; callers take 0 to mean "no
// country suffix".
std::uint32_t CountryNameId(std::u16string_view code) {
    for (const Country& c : kCountries)
        if (SameIgnoringCase(c.code, code)) return c.name;
    return 0;
}

TelephoneList BuildTelephoneList(const ini::IniFile& file, const TelephoneSources& sources) {
    TelephoneList out;
    // A file with no sections gives no entries and selected -1.
    if (file.SectionNames().empty()) return out;
    // Locale 0 leaves the country empty, so no entry can be chosen by country.
    const std::u16string country =
        sources.locale_id != 0 ? ValueOf(file, kCountrySection, LocaleKey(sources.locale_id))
                               : std::u16string();
    const std::u16string default_text = ValueOf(file, kNumbersSection, u"default");

    std::vector<std::u16string> keys = file.KeyNames(kDisplaySection);
    // Gives an empty list when Display TelNumber has no keys, even if the model section has some,
    // and when the model is unknown or empty.
    if (keys.empty() || !sources.printer_model || sources.printer_model->empty()) return out;
    const std::u16string& model = *sources.printer_model;
    // Model keys already present, ignoring case, are skipped; since appended keys join `keys`, a
    // repeat within the model section is skipped as well.
    for (const std::u16string& key : file.KeyNames(model)) {
        bool listed = false;
        for (const std::u16string& k : keys)
            listed = listed || SameIgnoringCase(k, key);
        if (!listed) keys.push_back(key);
    }

    // Without a loader the distributor text and country names are empty, so a country entry ends
    // in " - ".
    const auto load = [&](std::uint32_t id) {
        return sources.load_string ? sources.load_string(id) : std::u16string();
    };
    int country_at = -1;
    int default_at = -1;
    for (const std::u16string& key : keys) {
        // Keys whose value is empty in both sections are skipped and take no index.
        std::u16string text = ValueOf(file, kDisplaySection, key);
        if (text.empty()) text = ValueOf(file, model, key);
        if (text.empty()) continue;
        std::u16string entry =
            SameIgnoringCase(text, u"DISTRIBUTOR") ? load(kDistributorText) : text;
        // Key "usa" with value "555" gives "555 - " followed by the loaded country name cut to
        // kMaxCountryNameChars.
        if (const std::uint32_t name = CountryNameId(key))
            entry += u" - " + Cut(load(name), kMaxCountryNameChars);
        const int at = static_cast<int>(out.entries.size());
        out.entries.push_back(std::move(entry));
        // Matches the key, not the text; when several keys match, the last one wins.
        if (!country.empty() && SameIgnoringCase(key, country)) country_at = at;
        // Compares the raw value before the distributor substitution; a later equal value
        // overwrites an earlier index.
        if (!default_text.empty() && text == default_text) default_at = at;
    }
    // Leaves selected at -1 when every value was empty.
    if (out.entries.empty()) return out;
    // A country match beats the default match, which beats the first entry.
    out.selected = country_at >= 0 ? country_at : default_at >= 0 ? default_at : 0;
    return out;
}

}  // namespace ov::sw
