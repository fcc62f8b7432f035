// The Tray Settings page through the status service to the simulated
// printer: a pair the tray cannot feed is refused before anything reaches
// the printer, a pair it can feed is held and read back, and a custom size in
// inches is sent once, exactly, and not again by an Apply that changes
// nothing.

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/text/text.h"
#include "platform/ui/window.h"
#include "resources/vantrel_ids.h"
#include "tests/e2e/vantrel/e2e_fixture.h"

namespace ov::e2e {

namespace ids = res::vantrel;
namespace ctl = res::vantrel::ctl;

namespace {

using Lines = std::vector<std::string>;

class TraySettingsE2eTest : public PageE2eTest {
  protected:
    // Starts the printer (with `settings` set at its panel) and shows the
    // page the factory makes; waits for its read.
    void Open(const std::vector<std::pair<std::string, std::string>>& settings = {}) {
        ASSERT_NO_FATAL_FAILURE(Start());
        for (const auto& [name, value] : settings)
            Ctl({"set", name, value});
        NewDefaults();  // the panel's changes are noted as settings too
        ASSERT_NO_FATAL_FAILURE(OpenPage(ids::dlg::kTraySettingsPage));
    }

    bool Apply() { return Click(ctl::kApplyButton); }
    // A new visit of the page, read until `shows` holds.
    void Revisit(const std::function<bool()>& shows) {
        ui::DestroyWindow(page->hwnd());
        ASSERT_NO_FATAL_FAILURE(DrivePage(*made, d));
        ASSERT_TRUE(ReadPage(d.hwnd(), shows));
    }

    // The DEFAULT lines the printer received since the last call, as
    // "VARIABLE=value" ("@PJL ..." when it ignored one).
    Lines NewDefaults() {
        constexpr std::string_view kTaken = " DEFAULT ";
        Lines all;
        for (const std::string& e : Events(std::string(kTaken)))
            all.push_back(e.substr(e.find(kTaken) + kTaken.size()));
        Lines fresh(all.begin() + static_cast<std::ptrdiff_t>(std::min(seen_, all.size())),
                    all.end());
        seen_ = all.size();
        return fresh;
    }

  private:
    std::size_t seen_ = 0;
};

TEST_F(TraySettingsE2eTest, EnvelopeSizeWithPlainIsRefused) {
    ASSERT_NO_FATAL_FAILURE(Open());
    ASSERT_TRUE(d.SelectText(ctl::kTray1SizeList, u"Envelope #10"));
    ASSERT_TRUE(Apply());
    EXPECT_EQ(BoxTexts(), std::vector<std::u16string>{text::Format(
                              Text(ids::str::kTray1PairRefused), {u"Envelope #10", u"Plain"})});
    EXPECT_EQ(ui::GetFocus(), d.Item(ctl::kTray1SizeList));
    EXPECT_TRUE(NewDefaults().empty());
    EXPECT_EQ(Setting("INTRAY1SIZE"), "A4");
    EXPECT_TRUE(d.Enabled(ctl::kApplyButton));
}

TEST_F(TraySettingsE2eTest, ValidPairIsHeldAndReadBack) {
    ASSERT_NO_FATAL_FAILURE(Open());
    ASSERT_TRUE(d.SelectText(ctl::kTray1SizeList, u"DL Landscape"));
    ASSERT_TRUE(d.SelectText(ctl::kTray1TypeList, u"Envelope"));
    ASSERT_TRUE(d.SelectText(ctl::kTray2TypeList, u"Recycled"));
    ASSERT_TRUE(Apply());
    EXPECT_TRUE(BoxTexts().empty());
    EXPECT_EQ(NewDefaults(),
              (Lines{"IWAINTRAY1MEDIA=ENVELOPE", "INTRAY1SIZE=DL", "IWAINTRAY1DIRECTION=LEF",
                     "IWAINTRAY2MEDIA=RECYCLED", "IWAINTRAY2DIRECTION=SEF"}));
    EXPECT_EQ(Setting("INTRAY1SIZE"), "DL");
    EXPECT_EQ(Setting("IWAINTRAY1DIRECTION"), "LEF");
    EXPECT_FALSE(d.Enabled(ctl::kApplyButton));

    // A new visit reads what the printer holds.
    ASSERT_NO_FATAL_FAILURE(
        Revisit([&] { return d.Text(ctl::kTray1SizeList) == u"DL Landscape"; }));
    EXPECT_EQ(d.Text(ctl::kTray1TypeList), u"Envelope");
    EXPECT_EQ(d.Text(ctl::kTray2TypeList), u"Recycled");
}

TEST_F(TraySettingsE2eTest, CustomSizeInInchesIsSentOnce) {
    ASSERT_NO_FATAL_FAILURE(Open({{"IWALENGTHUNIT", "INCH"}}));
    EXPECT_EQ(d.Text(ctl::kTray1HeightList), u"11.7");  // the factory 7016
    ASSERT_TRUE(d.SelectText(ctl::kTray1SizeList, u"Custom Size"));
    ASSERT_TRUE(d.SelectText(ctl::kTray1HeightList, u"14.0"));
    ASSERT_TRUE(d.SelectText(ctl::kTray1WidthList, u"8.5"));
    ASSERT_TRUE(Apply());
    EXPECT_TRUE(BoxTexts().empty());
    EXPECT_EQ(NewDefaults(), (Lines{"INTRAY1SIZE=UNIVERSAL", "IWAINTRAY1DIRECTION=SEF",
                                    "IWAINTRAY1SIZE_HEIGHT=8400", "IWAINTRAY1SIZE_WIDTH=5100"}));
    EXPECT_EQ(Setting("IWAINTRAY1SIZE_HEIGHT"), "8400");
    EXPECT_EQ(Setting("IWAINTRAY1SIZE_WIDTH"), "5100");
    EXPECT_EQ(d.Text(ctl::kTray1HeightList), u"14.0");

    // Nothing touched (picked away and back): nothing sent.
    ASSERT_TRUE(d.SelectText(ctl::kTray1WidthList, u"8.0"));
    ASSERT_TRUE(d.SelectText(ctl::kTray1WidthList, u"8.5"));
    ASSERT_TRUE(d.Enabled(ctl::kApplyButton));
    ASSERT_TRUE(Apply());
    EXPECT_TRUE(BoxTexts().empty());
    EXPECT_TRUE(NewDefaults().empty());

    // A value set at the printer that the list shows rounded stays exact.
    Ctl({"set", "IWAINTRAY1SIZE_HEIGHT", "7016"});
    NewDefaults();
    ASSERT_NO_FATAL_FAILURE(Revisit([&] { return d.Text(ctl::kTray1HeightList) == u"11.7"; }));
    ASSERT_TRUE(d.SetChecked(ctl::kTray1PopupCheck, false));
    ASSERT_TRUE(Apply());
    EXPECT_EQ(NewDefaults(), Lines{"IWATRAY1POP=OFF"});
    EXPECT_EQ(Setting("IWAINTRAY1SIZE_HEIGHT"), "7016");
}

}  // namespace
}  // namespace ov::e2e
