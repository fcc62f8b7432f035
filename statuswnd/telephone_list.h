#pragma once
// The telephone numbers the toner alert and the ordering page offer, from the
// "OVRPN.INI" file: the numbers of "Display TelNumber", completed by those of
// the printer model's section, each with its country's name, and the entry to
// preselect for the user's locale.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/ini/ini.h"

namespace ov::sw {

inline constexpr std::u16string_view kTelephoneFileName = u"OVRPN.INI";
// Values read from the file, and country names, are cut to these lengths.
inline constexpr std::size_t kMaxTelephoneValueChars = 63;
inline constexpr std::size_t kMaxCountryNameChars = 127;

struct TelephoneList {
    std::vector<std::u16string> entries;
    int selected = -1;  // -1: the list is empty
    friend bool operator==(const TelephoneList&, const TelephoneList&) = default;
};

// The string id of a country code's name (case-insensitive); 0 for a code
// that is not a country.
std::uint32_t CountryNameId(std::u16string_view code);

struct TelephoneSources {
    std::uint16_t locale_id = 0;                  // the user's locale; 0 unknown
    std::optional<std::u16string> printer_model;  // nothing: not known
    // Loads a string of the window's language (the country names and the
    // distributor's text).
    std::function<std::u16string(std::uint32_t)> load_string;
};

// The list from a parsed file. A file without sections, without keys in
// "Display TelNumber" or an unknown model gives an empty list. A key that is
// in both "Display TelNumber" and the model's section is listed once.
TelephoneList BuildTelephoneList(const ini::IniFile& file, const TelephoneSources& sources);

}  // namespace ov::sw
