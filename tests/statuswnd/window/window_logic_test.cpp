// The rules of the status window that need no window: where a remembered
// window goes on the screens there are now, which language a locale names,
// and where a printer's settings are kept.

#include <gtest/gtest.h>

#include <cstdlib>
#include <map>
#include <string>
#include <vector>

#include "platform/registry/memory_registry.h"
#include "platform/text/text.h"
#include "statuswnd/window/placement.h"
#include "statuswnd/window/settings.h"
#include "statuswnd/window/user_language.h"

namespace ov::sw {
namespace {

using ui::MonitorInfo;
using ui::RECT;

// The same frame metrics go to every KeepOnScreen call below.
constexpr FrameMetrics kFrame{3, 3, 20};

// The work area is the monitor minus taskbar pixels at the bottom. Monitor({0, 0, 1024, 768}, 40,
// true) gives a work area ending at 728.
MonitorInfo Monitor(RECT area, int taskbar = 0, bool primary = false) {
    return MonitorInfo{area, RECT{area.left, area.top, area.right, area.bottom - taskbar}, primary};
}

// Formats a rectangle for failure messages, for example (624,100)-(1024,400).
std::string Show(const RECT& r) {
    return "(" + std::to_string(r.left) + "," + std::to_string(r.top) + ")-(" +
           std::to_string(r.right) + "," + std::to_string(r.bottom) + ")";
}

TEST(KeepOnScreenTest, OneMonitor) {
    const std::vector<MonitorInfo> screen = {Monitor({0, 0, 1024, 768}, 40, true)};
    const struct {
        const char* what;
        RECT window;
        RECT want;
    } cases[] = {
        {"inside", {100, 100, 500, 400}, {100, 100, 500, 400}},
        {"mostly off to the right, caption reachable",
         {900, 100, 1300, 400},
         {900, 100, 1300, 400}},
        {"off to the right", {1100, 100, 1500, 400}, {624, 100, 1024, 400}},
        {"off to the left", {-600, 100, -200, 400}, {0, 100, 400, 400}},
        {"caption above the top", {100, -40, 500, 260}, {100, 0, 500, 300}},
        {"caption in the task bar", {100, 730, 500, 1030}, {100, 428, 500, 728}},
        // Only the icon corner of the caption strip would be on the screen.
        {"only the icon visible", {1010, 100, 1410, 400}, {624, 100, 1024, 400}},
        // Only the caption buttons would be on the screen.
        {"only the buttons visible", {-340, 100, 60, 400}, {0, 100, 400, 400}},
        {"larger than the work area", {2000, 900, 3200, 1900}, {0, 0, 1200, 1000}},
    };
    // Windows keep their size and are only moved. Off to the right, 1100..1500 becomes 624..1024,
    // so the right edge meets 1024. In the task bar, the 300-high window is moved to 428..728 so
    // that it ends at the work area's 728. At 1200 by 1000, too large for the work area, the
    // window keeps its size with its top-left at 0,0.
    for (const auto& c : cases)
        EXPECT_EQ(KeepOnScreen(c.window, screen, kFrame), c.want)
            << c.what << " gave " << Show(KeepOnScreen(c.window, screen, kFrame));
}

TEST(KeepOnScreenTest, SeveralMonitors) {
    // A primary screen and a second one to its right, lower and smaller.
    const std::vector<MonitorInfo> screens = {Monitor({0, 0, 1024, 768}, 40, true),
                                              Monitor({1024, 200, 1824, 800}, 30)};
    const struct {
        const char* what;
        RECT window;
        RECT want;
    } cases[] = {
        {"on the second monitor", {1200, 300, 1600, 600}, {1200, 300, 1600, 600}},
        {"across both", {800, 300, 1200, 600}, {800, 300, 1200, 600}},
        // The whole monitor counts while the caption is on one.
        {"caption in a task bar", {100, 740, 500, 1040}, {100, 740, 500, 1040}},
        {"right of the second", {2000, 300, 2400, 600}, {1424, 300, 1824, 600}},
        {"above the second", {1300, 0, 1700, 150}, {1300, 200, 1700, 350}},
        {"below the primary", {100, 900, 500, 1200}, {100, 428, 500, 728}},
    };
    // Right of the second monitor, 2000..2400 ends at that monitor's 1824 and starts at 1424.
    // Above it, the top moves to its 200, giving 200..350. Below the primary, the window moves
    // into the primary's work area, 428..728.
    for (const auto& c : cases)
        EXPECT_EQ(KeepOnScreen(c.window, screens, kFrame), c.want)
            << c.what << " gave " << Show(KeepOnScreen(c.window, screens, kFrame));
}

// Centred: (1024 - 400) / 2 = 312 and (728 - 300) / 2 = 214. Bottom right: 1024 - 400 = 624 and
// 728 - 300 = 428.
TEST(PlacementTest, CentredAndBottomRight) {
    const RECT work{0, 0, 1024, 728};
    EXPECT_EQ(CentredIn(work, {400, 300}), (ui::POINT{312, 214}));
    EXPECT_EQ(BottomRightIn(work, {400, 300}), (ui::POINT{624, 428}));
}

TEST(UserLanguageTest, LocaleNames) {
    const struct {
        const char* locale;
        std::uint16_t want;
    } cases[] = {
        {"de_DE.UTF-8", 1031},
        {"de_AT.UTF-8", 3079},
        {"de", 1031},
        {"en_US.UTF-8", 1033},
        {"en_GB.UTF-8", 2057},
        {"fr_FR@euro", 1036},
        {"fr_CA", 3084},
        {"it_IT", 1040},
        {"es_ES.UTF-8", 3082},
        {"es", 3082},
        {"es_MX", 2058},
        {"da_DK", 1030},
        {"nl_NL", 1043},
        {"nb_NO.UTF-8", 1044},
        {"no_NO", 1044},
        {"nn_NO", 2068},
        {"sv_SE.ISO-8859-1", 1053},
        {"sv_FI", 2077},
        {"pt_PT.UTF-8", 2070},
        {"pt_BR", 1046},
        {"DE-de", 1031},
        {"C", 0},
        {"POSIX", 0},
        {"C.UTF-8", 0},
        {"", 0},
        {"xx_YY", 0},
        {"de_XX", 0},
    };
    // A codeset after "." and a modifier after "@" do not change the result, and a bare language
    // gives the same id as its default region. Upper case and a hyphen are accepted. C, POSIX,
    // empty, unknown languages and unknown regions all give 0.
    for (const auto& c : cases)
        EXPECT_EQ(LanguageIdOfLocale(c.locale), c.want) << c.locale;
}

TEST(UserLanguageTest, LcAllBeforeLcMessagesBeforeLang) {
    // The three variables are saved and cleared first and restored at the end. LANG, then
    // LC_MESSAGES, then LC_ALL are set, each taking precedence over the earlier ones, and an empty
    // LC_ALL counts as unset.
    const char* names[] = {"LC_ALL", "LC_MESSAGES", "LANG"};
    std::map<std::string, std::string> saved;
    for (const char* n : names) {
        if (const char* v = std::getenv(n)) saved[n] = v;
        ::unsetenv(n);
    }
    ::setenv("LANG", "sv_SE", 1);
    EXPECT_EQ(UserDefaultUiLanguage(), 1053);
    ::setenv("LC_MESSAGES", "it_IT", 1);
    EXPECT_EQ(UserDefaultUiLanguage(), 1040);
    ::setenv("LC_ALL", "", 1);  // empty: not set
    EXPECT_EQ(UserDefaultUiLanguage(), 1040);
    ::setenv("LC_ALL", "da_DK", 1);
    EXPECT_EQ(UserDefaultUiLanguage(), 1030);
    for (const char* n : names) {
        ::unsetenv(n);
        if (auto it = saved.find(n); it != saved.end()) ::setenv(n, it->second.c_str(), 1);
    }
}

TEST(PrinterSettingsTest, KeyOfANetworkQueue) {
    // Backslashes in a network name become commas in the key, and PrinterSettingsKeyPath adds PSW
    // below the printer's key.
    EXPECT_EQ(PrinterSettingsKeyPath(u"\\\\server\\Office"),
              u"Software\\Orvo\\Vigilor\\,,server,Office\\PSW");
    EXPECT_EQ(PrinterKeyPath(u"Office"), u"Software\\Orvo\\Vigilor\\Office");
}

TEST(PrinterSettingsTest, MovingKeepsWhatElseTheOldKeyHolds) {
    reg::MemoryRegistry registry;
    PrinterSettings settings(registry);
    ASSERT_TRUE(settings.WritePosition(u"Old", {5, 6}));
    // Another part of the system keeps a key of its own under the printer.
    ASSERT_EQ(reg::WriteDword(registry, reg::HKEY_CURRENT_USER,
                              u"Software\\Orvo\\Vigilor\\Old\\Other", u"Kept", 1),
              reg::ERROR_SUCCESS);
    // Move writes the new position under the new name and does not carry a reminder over. It
    // leaves the old key's Other subkey alone and removes the old PSW key.
    settings.Move(u"Old", u"New", {7, 8});
    EXPECT_EQ(settings.ReadPosition(u"New"), (ui::POINT{7, 8}));
    EXPECT_FALSE(settings.ReadReminder(u"New"));
    reg::DWORD kept = 0;
    EXPECT_EQ(reg::ReadDword(registry, reg::HKEY_CURRENT_USER,
                             u"Software\\Orvo\\Vigilor\\Old\\Other", u"Kept", &kept),
              reg::ERROR_SUCCESS);
    // The old position is gone with its key.
    reg::UniqueKey key;
    EXPECT_EQ(reg::OpenKey(registry, reg::HKEY_CURRENT_USER, u"Software\\Orvo\\Vigilor\\Old\\PSW",
                           reg::KEY_READ, &key),
              reg::ERROR_FILE_NOT_FOUND);
}

TEST(PrinterSettingsTest, AMissingValueIsNoPosition) {
    reg::MemoryRegistry registry;
    PrinterSettings settings(registry);
    ASSERT_EQ(reg::WriteDword(registry, reg::HKEY_CURRENT_USER,
                              u"Software\\Orvo\\Vigilor\\Office\\PSW", u"PSWPosX", 40),
              reg::ERROR_SUCCESS);
    // A lone PSWPosX does not make a position.
    EXPECT_EQ(settings.ReadPosition(u"Office"), kNoPosition);
    // Negative coordinates (a screen left of the primary one) survive.
    ASSERT_TRUE(settings.WritePosition(u"Office", {-1200, -30}));
    EXPECT_EQ(settings.ReadPosition(u"Office"), (ui::POINT{-1200, -30}));
}

}  // namespace
}  // namespace ov::sw
