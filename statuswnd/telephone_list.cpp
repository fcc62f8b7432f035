// The telephone numbers to order supplies by. See telephone_list.h.
#include "statuswnd/telephone_list.h"

#include <array>
#include <cstdio>

namespace ov::sw {

namespace {

constexpr std::uint32_t kDistributorText = 4500;
constexpr std::u16string_view kCountrySection = u"COUNTRY";
constexpr std::u16string_view kNumbersSection = u"Telephone Numbers";
constexpr std::u16string_view kDisplaySection = u"Display TelNumber";

// Country codes in the order of their name strings, which run from 4501;
// the few whose ids do not follow the order are given their own.
struct Country {
    std::u16string_view code;
    std::uint32_t name;
};
constexpr std::array<Country, 70> kCountries = {{
    {u"CAN", 4501}, {u"COL", 4502}, {u"MEX", 4503}, {u"PUR", 4504}, {u"USA", 4505}, {u"AUS", 4506},
    {u"CHI", 4507}, {u"JPN", 4508}, {u"MYS", 4509}, {u"NZL", 4510}, {u"SGP", 4511}, {u"ALG", 4512},
    {u"AUT", 4513}, {u"BEL", 4514}, {u"DEN", 4515}, {u"FRA", 4516}, {u"GER", 4517}, {u"IRL", 4518},
    {u"ITA", 4519}, {u"LIE", 4520}, {u"LUX", 4521}, {u"NED", 4522}, {u"NOR", 4523}, {u"SAF", 4524},
    {u"ESP", 4525}, {u"SWE", 4526}, {u"SUI", 4527}, {u"ENG", 4528}, {u"FIN", 4529}, {u"POL", 4530},
    {u"POR", 4531}, {u"CZE", 4532}, {u"EGY", 4533}, {u"GRE", 4534}, {u"JOR", 4535}, {u"RBN", 4536},
    {u"RUS", 4537}, {u"SAU", 4538}, {u"UAE", 4539}, {u"TTO", 4540}, {u"TUN", 4541}, {u"TUR", 4542},
    {u"KWT", 4543}, {u"OMN", 4544}, {u"QAT", 4545}, {u"YEM", 4546}, {u"ISR", 4547}, {u"HUN", 4548},
    {u"MAR", 4549}, {u"ROU", 4550}, {u"SVK", 4551}, {u"SVN", 4552}, {u"CYP", 4553}, {u"MLT", 4554},
    {u"BRA", 4557}, {u"ARG", 4555}, {u"CHL", 4556}, {u"BGR", 4558}, {u"ISL", 4560}, {u"EST", 4559},
    {u"LAV", 4561}, {u"LTU", 4562}, {u"CRI", 4563}, {u"DOM", 4564}, {u"GTM", 4565}, {u"HND", 4566},
    {u"JAM", 4567}, {u"NIC", 4568}, {u"PAN", 4569}, {u"VEN", 4570},
}};

char16_t Upper(char16_t c) {
    return c >= u'a' && c <= u'z' ? static_cast<char16_t>(c - u'a' + u'A') : c;
}

bool SameIgnoringCase(std::u16string_view a, std::u16string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (Upper(a[i]) != Upper(b[i])) return false;
    return true;
}

std::u16string Cut(std::u16string text, std::size_t max) {
    if (text.size() > max) text.resize(max);
    return text;
}

std::u16string ValueOf(const ini::IniFile& file, std::u16string_view section,
                       std::u16string_view key) {
    return Cut(file.Value(section, key).value_or(u""), kMaxTelephoneValueChars);
}

std::u16string LocaleKey(std::uint16_t locale_id) {
    char buffer[8];
    std::snprintf(buffer, sizeof buffer, "0x%04X", static_cast<unsigned>(locale_id));
    const std::string text(buffer);
    return std::u16string(text.begin(), text.end());
}

}  // namespace

std::uint32_t CountryNameId(std::u16string_view code) {
    for (const Country& c : kCountries)
        if (SameIgnoringCase(c.code, code)) return c.name;
    return 0;
}

TelephoneList BuildTelephoneList(const ini::IniFile& file, const TelephoneSources& sources) {
    TelephoneList out;
    if (file.SectionNames().empty()) return out;
    const std::u16string country =
        sources.locale_id != 0 ? ValueOf(file, kCountrySection, LocaleKey(sources.locale_id))
                               : std::u16string();
    const std::u16string default_text = ValueOf(file, kNumbersSection, u"default");

    std::vector<std::u16string> keys = file.KeyNames(kDisplaySection);
    if (keys.empty() || !sources.printer_model || sources.printer_model->empty()) return out;
    const std::u16string& model = *sources.printer_model;
    for (const std::u16string& key : file.KeyNames(model)) {
        bool listed = false;
        for (const std::u16string& k : keys)
            listed = listed || SameIgnoringCase(k, key);
        if (!listed) keys.push_back(key);
    }

    const auto load = [&](std::uint32_t id) {
        return sources.load_string ? sources.load_string(id) : std::u16string();
    };
    int country_at = -1;
    int default_at = -1;
    for (const std::u16string& key : keys) {
        std::u16string text = ValueOf(file, kDisplaySection, key);
        if (text.empty()) text = ValueOf(file, model, key);
        if (text.empty()) continue;
        std::u16string entry =
            SameIgnoringCase(text, u"DISTRIBUTOR") ? load(kDistributorText) : text;
        if (const std::uint32_t name = CountryNameId(key))
            entry += u" - " + Cut(load(name), kMaxCountryNameChars);
        const int at = static_cast<int>(out.entries.size());
        out.entries.push_back(std::move(entry));
        if (!country.empty() && SameIgnoringCase(key, country)) country_at = at;
        if (!default_text.empty() && text == default_text) default_at = at;
    }
    if (out.entries.empty()) return out;
    out.selected = country_at >= 0 ? country_at : default_at >= 0 ? default_at : 0;
    return out;
}

}  // namespace ov::sw
