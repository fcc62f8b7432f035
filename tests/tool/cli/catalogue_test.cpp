// The command line's settings come from the pages' tables: every setting has
// its own name, and the lists that stand for two variables are there once.

#include "tool/cli/catalogue.h"

#include <gtest/gtest.h>

#include <set>

#include "platform/text/text.h"
#include "resources/vantrel_ids.h"

namespace ov::cli {
namespace {

namespace ids = res::vantrel;

TEST(CatalogueTest, SettingsOfThePages) {
    std::set<std::string> names;
    for (const CliSetting& s : Catalogue())
        EXPECT_TRUE(names.insert(text::ToUtf8(s.name)).second) << text::ToUtf8(s.name);
    for (const char* n : {"POWERSAVETIME", "AUTOPOWEROFF", "RAMDISK", "LANG", "INTRAY1SIZE",
                          "IWAINTRAY2MEDIA", "IWATRAY2POP", "IWAINTRAY1SIZE_HEIGHT",
                          "IWANMPAPER_DSTY", "IWAALTITUDE", "IWACUSTOMTONER", "IPADDRESS"})
        EXPECT_TRUE(names.contains(n)) << n;
    // Variables that only travel inside another setting's list.
    for (const char* n : {"IWAOFFMODEAUTOSW", "IWAOFFMODESW", "IWAMEMFSSW", "IWAMEMFS_SIZE",
                          "IWAINTRAY1DIRECTION", "IWALENGTHUNIT_TRAY"})
        EXPECT_FALSE(names.contains(n)) << n;

    const CliSetting* s = FindSetting(u"intray1size");
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->page, ids::dlg::kTraySettingsPage);
    EXPECT_FALSE(s->stored);  // the shown entry holds size and direction
    EXPECT_EQ(FindSetting(u"NOSUCH"), nullptr);
}

TEST(CatalogueTest, PagesNeedingARestartComeLast) {
    const std::vector<int> pages = PagesInOrder();
    ASSERT_GE(pages.size(), 2u);
    EXPECT_EQ(pages[pages.size() - 2], ids::dlg::kSystemSettingsPage);
    EXPECT_EQ(pages.back(), ids::dlg::kTcpIpSettingsPage);
    EXPECT_EQ(std::set<int>(pages.begin(), pages.end()).size(), pages.size());
}

}  // namespace
}  // namespace ov::cli
