/*
 * Holds the fixed table of printer variables, each built at compile time either as a list of
 * allowed words or as a numeric range, together with the lookups over that table. FindVariable
 * locates a spec by its name, ignoring case, and CanonicalValue then checks a requested value
 * against that spec and returns it in the form the printer stores. The word lists are static
 * arrays, so the spans inside each spec stay valid for the whole program. IsNewFirmware is a
 * separate test of a firmware version string against a fixed threshold.
 */
#include "outside/printersim/core/variables.h"

#include <array>
#include <cstdlib>

#include "outside/printersim/core/text_util.h"

namespace ov::printersim {

namespace {

using W = std::string_view;

// Each word list is a namespace-scope constexpr array, so the spans stored in VariableSpec never
// dangle. Every word is written in upper case, and that spelling is what CanonicalValue returns.
constexpr std::array<W, 2> kOnOff = {"ON", "OFF"};
constexpr std::array<W, 5> kAutoReset = {"T45SEC", "T1MIN", "T2MIN", "T3MIN", "T4MIN"};
constexpr std::array<W, 2> kTone = {"OFF", "NORMAL"};
constexpr std::array<W, 5> kIdPrint = {"IDPRNOFF", "IDPRNUL", "IDPRNUR", "IDPRNLL", "IDPRNLR"};
constexpr std::array<W, 4> kBanner = {"OFF", "START", "END", "STARTEND"};
constexpr std::array<W, 2> kBannerTray = {"TRAY1", "TRAY2"};
constexpr std::array<W, 3> kSubstitute = {"OFF", "BIG1", "NEAR2"};
constexpr std::array<W, 2> kLengthUnit = {"MILLIMETER", "INCH"};
constexpr std::array<W, 2> kDefaultPaper = {"A4", "LETTER"};
constexpr std::array<W, 9> kLanguage = {"ENGLISH", "FRENCH", "ITALIAN",   "GERMAN", "SPANISH",
                                        "DANISH",  "DUTCH",  "NORWEGIAN", "SWEDISH"};
constexpr std::array<W, 2> kDensity = {"LIGHT", "HEAVY"};
constexpr std::array<W, 2> kDirection = {"SEF", "LEF"};
constexpr std::array<W, 15> kTray1Media = {"NORMAL",         "FINE",       "THICK",    "THICK2",
                                           "LABEL",          "ENVELOPE",   "RECYCLED", "LETTERHEAD",
                                           "PREPRINTED",     "PREPUNCHED", "COLOR",    "NORMALREV",
                                           "HIGHQUALITYREV", "RECYCLEREV", "COLORREV"};
constexpr std::array<W, 11> kTray2Media = {"NORMAL",         "FINE",       "RECYCLED", "LETTERHEAD",
                                           "PREPRINTED",     "PREPUNCHED", "COLOR",    "NORMALREV",
                                           "HIGHQUALITYREV", "RECYCLEREV", "COLORREV"};
constexpr std::array<W, 12> kTray1Size = {"A4",      "A5",    "JISB5",     "LETTER",
                                          "FOLIO",   "LEGAL", "EXECUTIVE", "COM10",
                                          "MONARCH", "DL",    "C5",        "UNIVERSAL"};
constexpr std::array<W, 7> kTray2Size = {"A4",    "A5",    "JISB5",    "LETTER",
                                         "FOLIO", "LEGAL", "EXECUTIVE"};

// Builds a word-valued spec. The numeric fields keep their defaults, and CanonicalValue takes its
// word branch because `words` is not empty.
constexpr VariableSpec Words(W name, W def, std::span<const W> words,
                             Availability a = Availability::Always) {
    VariableSpec s{};
    s.name = name;
    s.default_value = def;
    s.words = words;
    s.availability = a;
    return s;
}

// Builds a numeric spec with an empty word span. The step is counted from min, not from zero, and
// `zero` admits 0 as an extra value outside [min, max].
constexpr VariableSpec Range(W name, W def, long min, long max, long step = 1, bool zero = false,
                             Availability a = Availability::Always) {
    VariableSpec s{};
    s.name = name;
    s.default_value = def;
    s.min = min;
    s.max = max;
    s.step = step;
    s.zero_allowed = zero;
    s.availability = a;
    return s;
}

// Custom paper sizes are held in 1/600 inch: heights 127-355 mm or 5.0-14.0
// inches, widths 77-215 mm or 3.0-8.5 inches.
const std::array kVariables = {
    // System settings.
    Range("POWERSAVETIME", "3", 1, 30),
    Range("IWADEEPSLEEPTIME", "10", 5, 60),
    Words("IWAOFFMODEAUTOSW", "ON", kOnOff, Availability::AutoPowerOffNewFirmware),
    Words("IWAOFFMODESW", "ON", kOnOff, Availability::AutoPowerOff),
    Range("OFFMODETIME", "1440", 60, 1440, 1, false, Availability::AutoPowerOff),
    Words("SYS_SET_AT_RST", "T45SEC", kAutoReset),
    Range("IWAERRTIMEOUT", "60", 3, 300, 1, true),
    Range("TIMEOUT", "30", 5, 300, 1, true),
    Words("SYS_SET_PNL_SLT_TONE", "OFF", kTone),
    Words("SYS_SET_PNL_ART_TONE", "OFF", kTone),
    Words("SYS_SET_MCHN_RDY_TONE", "NORMAL", kTone),
    Words("SYS_SET_OTHER_JOB_TONE", "NORMAL", kTone),
    Words("SYS_SET_FAULT_TONE", "NORMAL", kTone),
    Words("SYS_SET_ALT_TONE", "NORMAL", kTone),
    Words("SYS_SET_OUT_PAPER_TONE", "NORMAL", kTone),
    Words("SYS_SET_LOW_TONER_TONE", "NORMAL", kTone),
    Words("SYS_SET_AT_CLR_ART_TONE", "OFF", kTone),
    Words("IWALENGTHUNIT", "MILLIMETER", kLengthUnit),
    Words("IWADEFAULTPAPER", "A4", kDefaultPaper),
    Words("IWAAUTOLOG", "OFF", kOnOff),
    Words("IWAIDPRINT", "IDPRNOFF", kIdPrint),
    Words("IWATEXTPRINT", "ON", kOnOff),
    Words("IWACBANNER", "OFF", kBanner),
    Words("IWABANNERTRAY", "TRAY1", kBannerTray),
    Words("IWAMEMFSSW", "OFF", kOnOff),
    Range("IWAMEMFS_SIZE", "300", 50, 750, 50),
    Words("IWASPSE", "NEAR2", kSubstitute),
    Words("IWATALLYMONREPORT", "OFF", kOnOff),
    Words("IWALETTERHEADDM", "OFF", kOnOff),
    Words("IWADISPLAYWARNING", "ON", kOnOff),
    Words("LANG", "ENGLISH", kLanguage),
    // Paper density, registration, altitude, toner brand.
    Words("IWANMPAPER_DSTY", "HEAVY", kDensity),
    Words("IWALBPAPER_DSTY", "HEAVY", kDensity),
    Words("IWAAUTOREG", "ON", kOnOff),
    Range("IWAALTITUDE", "0", 0, 3),
    Words("IWACUSTOMTONER", "OFF", kOnOff),
    // Embedded web server, wired and wireless.
    Words("IWAHTTP", "ON", kOnOff),
    Words("IWAWIRELESSHTTP", "ON", kOnOff),
    // Trays.
    Words("IWAINTRAY1MEDIA", "NORMAL", kTray1Media),
    Words("INTRAY1SIZE", "A4", kTray1Size),
    Words("IWAINTRAY1DIRECTION", "SEF", kDirection),
    Range("IWAINTRAY1SIZE_HEIGHT", "7016", 3000, 8400),
    Range("IWAINTRAY1SIZE_WIDTH", "4961", 1800, 5100),
    Words("IWATRAY1POP", "ON", kOnOff),
    Words("IWAINTRAY2MEDIA", "NORMAL", kTray2Media),
    Words("INTRAY2SIZE", "A4", kTray2Size),
    Words("IWAINTRAY2DIRECTION", "SEF", kDirection),
    Words("IWATRAY2POP", "ON", kOnOff),
};

}  // namespace

// Exposes the whole table, in declaration order, as a read-only span.
std::span<const VariableSpec> Variables() {
    return kVariables;
}

// Linear scan in which the first match, ignoring case, wins. The returned pointer points into the
// static table and stays valid for the life of the program.
const VariableSpec* FindVariable(std::string_view name) {
    for (const auto& v : kVariables)
        if (EqualsNoCase(v.name, name)) return &v;
    return nullptr;
}

std::optional<std::string> CanonicalValue(const VariableSpec& spec, std::string_view value) {
    // For a word variable the request is matched ignoring case and the table's own spelling is
    // returned, so "on" becomes "ON".
    if (!spec.words.empty()) {
        for (const auto& w : spec.words)
            if (EqualsNoCase(w, value)) return std::string(w);
        return std::nullopt;
    }
    const auto n = ParseDecimal(value);
    if (!n) return std::nullopt;
    // Zero is tested before the range, so TIMEOUT (range 5 to 300, zero allowed) accepts "0" while
    // "3" is still rejected. "+0" and "-0" also give "0".
    if (*n == 0 && spec.zero_allowed) return std::string("0");
    if (*n < spec.min || *n > spec.max) return std::nullopt;
    // Example: IWAMEMFS_SIZE has min 50 and step 50, so 300 passes because (300 - 50) % 50 == 0,
    // while 325 fails.
    if (spec.step > 1 && (*n - spec.min) % spec.step != 0) return std::nullopt;
    // to_string drops leading zeros and any '+' sign, so "0030" is stored as "30".
    return std::to_string(*n);
}

bool IsNewFirmware(std::string_view fwver) {
    // Only exactly twelve ASCII digits count; any other length, or any non-digit, returns false.
    if (fwver.size() != 12) return false;
    for (char c : fwver)
        if (c < '0' || c > '9') return false;
    // Both strings have the same length and hold only digits, so comparing them as text gives the
    // same order as comparing them as numbers.
    return fwver >= std::string_view("201303270000");
}

}  // namespace ov::printersim
