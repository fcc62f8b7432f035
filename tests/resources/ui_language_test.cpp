// The language service: load-string capacity rules, dialog lookup, help file
// names and the choice of language from "LangID".

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <string>

#include "platform/res/language.h"
#include "tool/shell/ui_language.h"

namespace ov::shell {
namespace {

using res::LangIdRead;

// Checks that each of the `n` bytes from `p` is zero.
bool AllZero(const void* p, std::size_t n) {
    const auto* b = static_cast<const unsigned char*>(p);
    return std::all_of(b, b + n, [](unsigned char c) { return c == 0; });
}

// "Sixteen" is 7 characters: 16 bytes hold it with its terminator.
TEST(LoadStringTest, CapacityInBytes) {
    // Capacities here are in bytes, while the buffer holds 64 UTF-16 units, which is 128 bytes.
    const UiLanguage lang(1033, "restest");
    const struct {
        std::uint32_t id;
        std::size_t capacity;
        int want;
    } cases[] = {
        {16, 16, 7},   // text and terminator fill the buffer exactly
        {16, 100, 7},  //
        {16, 14, 0},   // text fills it, no room for the terminator
        {16, 15, 0},   // an odd byte is no room for a character
        {16, 0, 0},    //
        {17, 100, 0},  // empty entry
        {18, 100, 0},  // missing entry
        {32, 100, 0},  // missing block
    };
    // The fill character '#' marks units that LoadString must leave alone.
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "id " << c.id << " capacity " << c.capacity);
        std::array<char16_t, 64> buffer;
        buffer.fill(u'#');
        EXPECT_EQ(lang.LoadString(c.id, buffer.data(), c.capacity), c.want);
        if (c.want) {
            EXPECT_EQ(std::u16string(buffer.data()), u"Sixteen");
        }
        // The buffer is cleared first, whatever the outcome.
        const std::size_t used = c.want ? (c.want + 1) * sizeof(char16_t) : 0;
        // The bytes after the text and its terminator, up to `capacity`, must be zero. With want 7
        // and capacity 100, bytes 16 to 99 are checked.
        EXPECT_TRUE(AllZero(reinterpret_cast<char*>(buffer.data()) + used, c.capacity - used));
        // This is the first UTF-16 unit wholly past `capacity` bytes. Capacity 15 gives unit 8,
        // because unit 7 holds bytes 14–15. Capacity 0 gives unit 0.
        EXPECT_EQ(buffer[c.capacity / 2 + (c.capacity % 2)], u'#');  // and nothing beyond it
    }
    // A null buffer yields 0 even when the capacity is large enough.
    EXPECT_EQ(lang.LoadString(16, nullptr, 16), 0);
}

TEST(LoadStringTest, GivenLanguageInsteadOfTheActiveOne) {
    const UiLanguage lang(1033, "restest");
    char16_t buffer[16];
    // Passing `sizeof buffer` gives 32 bytes. The last argument picks French regardless of the
    // language the object was built with.
    EXPECT_EQ(lang.LoadString(16, buffer, sizeof buffer, 1036), 5);
    EXPECT_EQ(std::u16string(buffer), u"Seize");
    // A miss in the given language returns 0 rather than trying the active language.
    EXPECT_EQ(lang.LoadString(0, buffer, sizeof buffer, 1036), 0);  // not in French: no fallback
    EXPECT_EQ(lang.LoadString(16, 1036), u"Seize");
    EXPECT_EQ(lang.LoadString(16), u"Sixteen");
    EXPECT_EQ(lang.LoadString(17), u"");
}

// Single-byte text: at most min(size - 1, 255) bytes.
TEST(LoadStringTest, AnsiLimits) {
    // Here `size` counts bytes of single-byte text, terminator included.
    const UiLanguage lang(1033, "restest");
    const struct {
        std::uint32_t id;
        std::size_t size;
        int want;
    } cases[] = {
        {102, 5, 4},      // "Café" is four bytes in 1252
        {102, 4, 0},      // no room for the terminator
        {103, 256, 255},  // 255 bytes of text: the most there can be
        {103, 255, 0},    //
        {104, 300, 0},    // 256 bytes never fit
        {102, 0, 0},      //
        {17, 10, 0},      // empty entry
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "id " << c.id << " size " << c.size);
        std::string buffer(300, '#');
        EXPECT_EQ(lang.LoadStringAnsi(c.id, buffer.data(), c.size), c.want);
        const std::size_t used = c.want ? static_cast<std::size_t>(c.want) + 1 : 0;
        // As in the wide case, everything after the terminator up to `size` must be zero.
        EXPECT_TRUE(AllZero(buffer.data() + used, c.size - used));
        if (c.id == 102 && c.want) {
            // Four bytes of text followed by the terminator byte.
            EXPECT_EQ(buffer.substr(0, 5), std::string("Caf\xE9\0", 5));
        }
    }
}

TEST(UiLanguageTest, DialogsFollowTheActiveLanguage) {
    // Turns a dialog blob into its bytes as text, or "(none)" when nothing is found, so mismatches
    // print readably.
    const auto text = [](const std::optional<res::Blob>& b) {
        return b ? std::string(b->begin(), b->end()) : std::string("(none)");
    };
    EXPECT_EQ(text(UiLanguage(1036, "restest").FindDialog(101)), "french 101");
    // Dutch has no dialog of its own here, so the common one is found.
    EXPECT_EQ(text(UiLanguage(1043, "restest").FindDialog(101)), "common 101");
    EXPECT_EQ(text(UiLanguage(1033, "restest").FindDialog(102)), "(none)");
    // Images are looked up too. The expected size is 10 bytes.
    EXPECT_EQ(UiLanguage(1033, "restest").FindImage(5)->size(), 10u);
}

TEST(UiLanguageTest, VantrelModuleIsLinkedIn) {
    // The default module is reached without naming it. German text keeps its '&' marker.
    EXPECT_EQ(UiLanguage(1033).LoadString(7789), u"Vantrel");
    EXPECT_EQ(UiLanguage(1031).LoadString(7827), u"&Bitte w\u00E4hlen Sie einen Druckernamen aus.");
}

TEST(UiLanguageTest, HelpFileNamePerLanguage) {
    const struct {
        std::uint16_t lang;
        std::u16string_view file;
    } cases[] = {
        {1033, u"OVTB27E.CHM"},  {1036, u"OVTB27F.CHM"},  {1040, u"OVTB27I.CHM"},
        {1031, u"OVTB27G.CHM"},  {3082, u"OVTB27S.CHM"},  {1030, u"OVTB27DA.CHM"},
        {1043, u"OVTB27NL.CHM"}, {1044, u"OVTB27NO.CHM"}, {1053, u"OVTB27SV.CHM"},
    };
    for (const auto& c : cases) {
        // Each of the nine supported ids maps to its own help file, and LangId returns it
        // unchanged.
        EXPECT_EQ(UiLanguage(c.lang).HelpFileName(), c.file) << c.lang;
        EXPECT_EQ(UiLanguage(c.lang).LangId(), c.lang);
    }
    // The static form gives an empty name for an unsupported id. The constructor instead holds
    // such an id as 1033.
    EXPECT_EQ(UiLanguage::HelpFileName(1049), u"");
    EXPECT_EQ(UiLanguage(1049).HelpFileName(), u"OVTB27E.CHM");  // held as 1033
}

// Wraps a fixed read result as a source. It counts each call in `*calls` when a counter is given.
res::LangIdSource Reads(LangIdRead read, int* calls = nullptr) {
    return [read, calls] {
        if (calls) ++*calls;
        return read;
    };
}

TEST(LanguageSelectionTest, VantrelSteps) {
    const LangIdRead no_key = LangIdRead::NoKey();
    const LangIdRead no_value = LangIdRead::NoValue();
    const auto v = LangIdRead::Value;
    const struct {
        const char* what;
        LangIdRead model;
        LangIdRead global;
        std::uint16_t want;
    } cases[] = {
        {"model value", v(1036), v(1031), 1036},
        {"model key missing: no fallback", no_key, v(1031), 1033},
        {"model value missing: global", no_value, v(1031), 1031},
        {"both values missing", no_value, no_value, 1033},
        {"global key missing", no_value, no_key, 1033},
        {"unsupported 1049", v(1049), v(1031), 1033},
        {"zero", v(0), v(1031), 1033},
        {"unsupported global", no_value, v(2057), 1033},
        {"only the low 16 bits count", v(0x00010000 | 1053), no_key, 1053},
    };
    for (const auto& c : cases) {
        // The static selection and the constructor must agree on every case.
        EXPECT_EQ(UiLanguage::SelectLanguage(Reads(c.model), Reads(c.global)), c.want) << c.what;
        EXPECT_EQ(UiLanguage(Reads(c.model), Reads(c.global)).LangId(), c.want) << c.what;
    }
    // With no sources at all the choice is 1033.
    EXPECT_EQ(UiLanguage::SelectLanguage(nullptr, nullptr), 1033);

    int global_calls = 0;
    UiLanguage::SelectLanguage(Reads(v(1040)), Reads(v(1031), &global_calls));
    // The read order is model first, then global.
    EXPECT_EQ(global_calls, 0);  // the global key is read only when the model has no value
}

// Every window creates its own UiLanguage, so a change of "LangID" shows in
// the windows opened after it.
TEST(LanguageSelectionTest, InstalledSourcesAreReadAtEachCreation) {
    // With no sources installed, default construction gives 1033.
    EXPECT_EQ(UiLanguage().LangId(), 1033);  // nothing installed
    std::uint32_t registry_value = 1043;
    // The lambda captures `registry_value` by reference, so each creation sees the current value.
    UiLanguage::SetLanguageSources([&] { return LangIdRead::Value(registry_value); },
                                   [] { return LangIdRead::NoKey(); });
    const UiLanguage first;
    registry_value = 1044;
    const UiLanguage second;
    // Uninstalling keeps later tests in the "nothing installed" state.
    UiLanguage::SetLanguageSources(nullptr, nullptr);
    // The first object kept 1043, so the id is fixed at creation and not re-read later.
    EXPECT_EQ(first.LangId(), 1043);
    EXPECT_EQ(second.LangId(), 1044);
    EXPECT_EQ(second.Module(), "vantrel");
}

TEST(LanguageSelectionTest, StatusWindowAcceptanceRule) {
    const struct {
        std::uint32_t candidate;
        std::uint16_t want;
    } cases[] = {
        {1033, 1033},
        {1036, 1036},
        {1040, 1040},
        {1031, 1031},
        {3082, 3082},
        {1030, 1030},
        {1043, 1043},
        {1044, 1044},
        {1053, 1053},
        {2057, 1033},  // English (United Kingdom):
                       // sublanguage 2
        {1034, 1033},  // Spanish with sublanguage 1
        {2070, 1033},  // Portuguese
        {9, 1033},     // primary language alone
        {0, 1033},
    };
    // Only the nine exact ids are kept. Another sublanguage of a supported primary language, or a
    // primary language alone, becomes 1033.
    for (const auto& c : cases)
        EXPECT_EQ(res::AcceptLanguage(c.candidate), c.want) << c.candidate;
}

// The demo set-up takes the user's locale to one of the nine languages by
// its language alone; anything else is English.
TEST(LanguageSelectionTest, LocaleToSupportedLanguage) {
    // The language part is matched case-insensitively and with '-' as a separator. "nb", "nn" and
    // "no" all give 1044. Three-letter and one-letter codes are not taken.
    const std::pair<const char*, std::uint16_t> cases[] = {
        {"fr_FR.UTF-8", 1036},
        {"fr_CA", 1036},
        {"de_AT.UTF-8@euro", 1031},
        {"it", 1040},
        {"es_MX.UTF-8", 3082},
        {"da_DK", 1030},
        {"nl_BE", 1043},
        {"nb_NO.UTF-8", 1044},
        {"nn_NO", 1044},
        {"no", 1044},
        {"sv_FI", 1053},
        {"SV-se", 1053},
        {"en_GB.UTF-8", 1033},
        {"pt_BR", 1033},
        {"C.UTF-8", 1033},
        {"POSIX", 1033},
        {"", 1033},
        {"fra", 1033},
        {"f", 1033},
    };
    for (const auto& [locale, id] : cases)
        EXPECT_EQ(res::SupportedLanguageOfLocale(locale), id) << locale;
}

TEST(LanguageSelectionTest, StatusWindowSteps) {
    const LangIdRead no_key = LangIdRead::NoKey();
    const LangIdRead no_value = LangIdRead::NoValue();
    const auto v = LangIdRead::Value;
    const struct {
        const char* what;
        LangIdRead model;
        LangIdRead global;
        std::uint32_t user;
        std::uint16_t want;
    } cases[] = {
        {"(a) model value", v(1040), v(1031), 1053, 1040},
        {"(a) unsupported model value: no fallback", v(2057), v(1031), 1053, 1033},
        {"(b) model key missing, global key missing", no_key, no_key, 1053, 1033},
        {"(c) model key missing, global value", no_key, v(1053), 1031, 1053},
        {"(c) unsupported global value", no_value, v(1049), 1031, 1033},
        {"(d) German user interface", no_value, no_value, 1031, 1031},
        {"(d) Portuguese user interface", no_value, no_value, 2070, 1033},
    };
    for (const auto& c : cases) {
        const std::uint32_t user = c.user;
        // Unlike the main application's steps, a missing model key here falls back to the global
        // value. When both values are missing, the user's interface language is used if the
        // acceptance rule keeps it.
        EXPECT_EQ(res::ChooseStatusWindowLanguage(Reads(c.model), Reads(c.global),
                                                  [user] { return user; }),
                  c.want)
            << c.what;
    }
    // Null sources and a null user-language function give 1033.
    EXPECT_EQ(res::ChooseStatusWindowLanguage(nullptr, nullptr, nullptr), 1033);
}

}  // namespace
}  // namespace ov::shell
