/*
 * Checks the help helpers. HelpFileFor turns a configured help path and a language id into a help
 * folder, IsHelpClick decides whether a point hits the help link or the icon to its left, and
 * OpenHelpFile hands a folder or file to a shell that records each call. The first test reads the
 * installed help; the last builds its own files in a temporary folder and removes them.
 */
#include "tool/shell/help.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

#include "tool/shell/ui_language.h"

namespace ov::shell {
namespace {

namespace fs = std::filesystem;

// With an empty setting, each listed language id must lead to its own folder, and that folder's
// index.html must declare the matching html lang value. Norwegian expects "nb".
TEST(Help, EveryLanguageHasItsInstalledHelp) {
    const struct {
        std::uint16_t lang;
        const char* folder;
        const char* html_lang;
    } cases[] = {
        {1033, "OVTB27E.CHM", "en"},  {1036, "OVTB27F.CHM", "fr"},  {1040, "OVTB27I.CHM", "it"},
        {1031, "OVTB27G.CHM", "de"},  {3082, "OVTB27S.CHM", "es"},  {1030, "OVTB27DA.CHM", "da"},
        {1043, "OVTB27NL.CHM", "nl"}, {1044, "OVTB27NO.CHM", "nb"}, {1053, "OVTB27SV.CHM", "sv"},
    };
    for (const auto& c : cases) {
        // An empty first argument means no folder is configured, so the lookup uses the installed
        // help.
        const fs::path file = HelpFileFor(u"", c.lang);
        EXPECT_EQ(file.filename(), c.folder) << c.lang;
        std::ifstream page(file / "index.html");
        // This is an ASSERT because searching an unopened page would only produce a misleading
        // second failure.
        ASSERT_TRUE(page) << file;
        const std::string html{std::istreambuf_iterator<char>(page), {}};
        EXPECT_NE(html.find(std::string("<html lang=\"") + c.html_lang + "\">"), std::string::npos)
            << c.lang;
    }
    EXPECT_TRUE(fs::exists(InstalledHelpFolder() / "style.css"));
    // The folder named by the model's setting wins; a language without help has none.
    EXPECT_EQ(HelpFileFor(u"/opt/help/OVTB27E.CHM", 1033), fs::path("/opt/help/OVTB27E.CHM"));
    // 1049 is not in the table, so the result is an empty path rather than another language's
    // help.
    EXPECT_EQ(HelpFileFor(u"", 1049), fs::path());
}

TEST(Help, ClicksOnTheLinkOrItsIconOpenTheHelp) {
    // The link covers x 700 to 729 and y 40 to 52; the right and bottom edges are excluded, as 730
    // and 53 show. Points 679 to 699 to its left still open the help, which gives the icon 21
    // pixels. At 678 the click misses.
    const ui::RECT link{700, 40, 730, 53};
    const struct {
        ui::POINT p;
        bool opens;
    } cases[] = {
        {{710, 45}, true},  {{700, 40}, true},  {{679, 45}, true},  // the icon
        {{678, 45}, false}, {{730, 45}, false}, {{710, 53}, false}, {{710, 39}, false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(IsHelpClick(c.p, link), c.opens) << c.p.x << "," << c.p.y;
}

TEST(Help, OpensAFolderAtItsStartPageAndAFileAsItIs) {
    // Adding the process id to the folder name keeps parallel test runs out of each other's files.
    const fs::path dir = fs::temp_directory_path() / ("ovhelp-" + std::to_string(::getpid()));
    fs::create_directories(dir / "OVTB27E.CHM");
    std::ofstream(dir / "OVTB27E.CHM" / "index.html") << "<html></html>";
    std::ofstream(dir / "single.html") << "<html></html>";
    sys::RecordingShell shell;
    EXPECT_TRUE(OpenHelpFile(shell, dir / "OVTB27E.CHM"));
    EXPECT_TRUE(OpenHelpFile(shell, dir / "single.html"));
    EXPECT_FALSE(OpenHelpFile(shell, dir / "missing"));
    EXPECT_FALSE(OpenHelpFile(shell, {}));
    const auto calls = shell.HelpCalls();
    // Only two calls reach the shell; the missing and empty paths return false before any call.
    // The folder is opened at "index.html" and the single file with an empty page.
    ASSERT_EQ(calls.size(), 2u);
    EXPECT_EQ(calls[0].page, u"index.html");
    EXPECT_EQ(calls[1].page, u"");
    fs::remove_all(dir);
}

}  // namespace
}  // namespace ov::shell
