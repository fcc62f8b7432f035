// The simpler Diagnosis pages as windows: the device-information step they
// share (controls disabled after a failed read, the status text renewed when
// the service tag changed), the environment sensor's result, and a chart
// whose file is missing.

#include <gtest/gtest.h>

#include <memory>

#include "platform/registry/memory_registry.h"
#include "platform/ui/window.h"
#include "resources/vantrel_ids.h"
#include "tests/tool/pages/windows/pagewin_fixture.h"
#include "tool/base/messages.h"
#include "tool/pages/page_factory.h"
#include "tool/pages/settings_page.h"

namespace ov::pages::testing {

namespace ids = res::vantrel;
namespace ctl = res::vantrel::ctl;

namespace {

using ui::testing::DialogDriver;
using Texts = std::vector<std::u16string>;

// Keys of printer_.bodies must match a whole query line, CR LF included.
constexpr char16_t kDevice[] = u"@PJL INFO IWADEVICE\r\n";
constexpr char16_t kEnvironment[] = u"@PJL INFO IWAENVIRONMENT\r\n";

class DiagPagesTest : public PageWindowTest {
  protected:
    // Every test starts on a printer whose device read succeeds with service tag SIM7K42; a test
    // sets the body to "?" to make that read fail.
    DiagPagesTest() { printer_.bodies[kDevice] = "SERVICETAG=SIM7K42\r\n"; }
    // Released in the destructor body, so the page goes before any member of this class or of the
    // base fixture is destroyed.
    ~DiagPagesTest() override { made.reset(); }

    // The reload is only posted, not handled; a later pump runs the read. On a failed cast the
    // ASSERT returns from Show early, so callers must check `page`.
    void Show(int dialog_id) {
        made = MakeVantrelPage(dialog_id, {});
        page = dynamic_cast<SettingsPage*>(made.get());
        ASSERT_NE(page, nullptr);
        d = DialogDriver(PageWindowTest::Show(*made));
        ui::PostMessage(page->hwnd(), vantrel::VLM_PAGE_RELOAD);
    }
    bool Open(int dialog_id) {
        Show(dialog_id);
        // `page` is null when the cast in Show failed; false is also returned when PumpUntil runs
        // out of real time.
        return page && PumpUntil([&] {
                   return page->data_acquired() && ui::IsWindowEnabled(page->hwnd());
               });
    }

    std::unique_ptr<shell::HostedPage> made;
    SettingsPage* page = nullptr;
    DialogDriver d;
};

struct PageButtons {
    int dialog;
    std::vector<int> buttons;
};

const PageButtons kPages[] = {
    {ids::dlg::kChartPrintPage,
     {ctl::kPitchChartButton, ctl::kGhostChartButton, ctl::kFourColorsChartButton,
      ctl::kMqChartButton, ctl::kAlignmentChartButton, ctl::kDrumRefreshChartButton}},
    {ids::dlg::kEnvironmentSensorInfoPage, {ctl::kGetEnvironmentButton}},
    {ids::dlg::kCleanDeveloperPage, {ctl::kCleanDeveloperStartButton}},
    {ids::dlg::kRefreshModePage,
     {ctl::kYellowRefreshButton, ctl::kMagentaRefreshButton, ctl::kCyanRefreshButton,
      ctl::kBlackRefreshButton, ctl::kDrumRefreshButton}},
};

TEST_F(DiagPagesTest, ReadsTheServiceTagAndRenewsTheStatusTextOnlyWhenItChanged) {
    for (const PageButtons& p : kPages) {
        SCOPED_TRACE(p.dialog);
        // Clearing the tag that the previous page stored makes this read a change, so exactly one
        // VLM_UPDATE_STATUS_TEXT is expected.
        ctx_.service_tag.clear();
        // Drains posts left over from the previous page before this one opens.
        TakePosts();
        ASSERT_TRUE(Open(p.dialog));
        EXPECT_TRUE(made->reads_device_data());
        EXPECT_EQ(ctx_.service_tag, u"SIM7K42");
        EXPECT_EQ(Queries(), Texts{kDevice});
        EXPECT_EQ(TakePosts(), (std::vector<PostedMessage>{{vantrel::VLM_UPDATE_STATUS_TEXT, 0}}));
        for (int id : p.buttons)
            EXPECT_TRUE(d.Enabled(id)) << id;
        // A second read with the same tag leaves the status text alone.
        ForgetTraffic();
        ui::PostMessage(page->hwnd(), vantrel::VLM_PAGE_RELOAD);
        // Waits until the query has gone out, then pumps once more so its reply is handled before
        // the posts are checked.
        ASSERT_TRUE(PumpUntil([&] { return !Queries().empty(); }));
        Pump();
        EXPECT_TRUE(TakePosts().empty());
        // Dropping the page and the traffic marks lets the next page's Queries start from nothing.
        made.reset();
        ForgetTraffic();
    }
}

TEST_F(DiagPagesTest, AFailedReadDisablesEveryButton) {
    printer_.bodies[kDevice] = "?";
    for (const PageButtons& p : kPages) {
        SCOPED_TRACE(p.dialog);
        Show(p.dialog);
        // Waits on the first button only; the loop below checks the rest once that one has turned
        // off.
        ASSERT_TRUE(PumpUntil([&] { return !d.Enabled(p.buttons.front()); }));
        for (int id : p.buttons)
            EXPECT_FALSE(d.Enabled(id)) << id;
        // Discards the message boxes the failed read raised, so they do not carry over to the next
        // page.
        TakeBoxes();
        made.reset();
    }
}

TEST_F(DiagPagesTest, TheSensorResultIsEmptiedBeforeEachRequest) {
    ASSERT_TRUE(Open(ids::dlg::kEnvironmentSensorInfoPage));
    // Set only after Open, so the page's opening read does not depend on it. 25 °C becomes 25 × 9
    // / 5 + 32 = 77 °F in the expected text.
    printer_.bodies[kEnvironment] = "TEMP=25\r\nHUMIDITY=40\r\n";
    ASSERT_TRUE(d.Click(ctl::kGetEnvironmentButton));
    ASSERT_TRUE(PumpUntil([&] { return !d.Text(ctl::kEnvironmentResultEdit).empty(); }));
    EXPECT_EQ(d.Text(ctl::kEnvironmentResultEdit), Text(ids::str::kTemperatureInside) +
                                                       u" 25 \u00B0C/  77 \u00B0F\r\n" +
                                                       Text(ids::str::kHumidityInside) + u" 40 %");
    // The printer no longer answers: the old reading does not stay.
    printer_.bodies[kEnvironment] = "?";
    ASSERT_TRUE(d.Click(ctl::kGetEnvironmentButton));
    // One pump is enough: the text is expected to be empty even though the request failed.
    Pump();
    EXPECT_EQ(d.Text(ctl::kEnvironmentResultEdit), u"");
    TakeBoxes();
}

TEST_F(DiagPagesTest, AChartWithoutItsFilesSendsNothing) {
    // Replaces the default registry with an empty one for this test only, so the chart page finds
    // no folder for its files.
    reg::ScopedDefaultRegistry no_folders(std::make_shared<reg::MemoryRegistry>());
    ASSERT_TRUE(Open(ids::dlg::kChartPrintPage));
    ForgetTraffic();
    TakeBoxes();
    ASSERT_TRUE(d.Click(ctl::kDrumRefreshChartButton));
    Pump();
    // Only the help-missing box appears; Queries and OneWay show that nothing reached the printer.
    EXPECT_EQ(TakeBoxes(), Texts{Text(ids::str::kHelpMissing)});
    EXPECT_TRUE(Queries().empty());
    EXPECT_TRUE(OneWay().empty());
}

}  // namespace
}  // namespace ov::pages::testing
