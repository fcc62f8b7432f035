// The Paper Wrinkle Check Mode page as a window: the rear-side box follows the
// chosen type, and Start sends the job bytes for what the lists show.

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "platform/ui/window.h"
#include "resources/vantrel_ids.h"
#include "tests/tool/pages/windows/pagewin_fixture.h"
#include "tool/base/messages.h"
#include "tool/diag/paper_wrinkle.h"
#include "tool/diag/paper_wrinkle_page.h"
#include "tool/pages/page_factory.h"

namespace ov::pages::testing {

namespace ids = res::vantrel;
namespace ctl = res::vantrel::ctl;

namespace {

using ui::testing::DialogDriver;

// Drives the Paper Wrinkle Check Mode page through a dialog, where the size, type and color lists
// and the rear-side box decide the job that Start sends. Start gathers the bytes the simulated
// printer received in one-way writes. Expected builds the same job with diag::WrinkleJobBytes, so
// these tests check which values the page picks from its lists, while the byte layout is pinned by
// the pure tests. The rear-side box follows the chosen type: Plain and Recycled enable it, while
// Covers clears and disables it.
constexpr std::uint32_t kIdleState = 187;

class PaperWrinklePageTest : public PageWindowTest {
  protected:
    PaperWrinklePageTest() {
        // This is the same device answer the Machine Check fixture gives.
        printer_.bodies[u"@PJL INFO IWADEVICE\r\n"] = "SERVICETAG=SIM7K42\r\n";
        ctx_.firmware_status.store(kIdleState);
    }
    // The page is reset in the destructor body, so it is gone before any member of PageWindowTest
    // is destroyed.
    ~PaperWrinklePageTest() override { made.reset(); }

    bool Open() {
        made = MakeVantrelPage(ids::dlg::kPaperWrinkleCheckModePage, {});
        page = dynamic_cast<diag::PaperWrinkleCheckPage*>(made.get());
        if (!page) return false;
        d = DialogDriver(PageWindowTest::Show(*made));
        ui::PostMessage(page->hwnd(), vantrel::VLM_PAGE_RELOAD);
        return PumpUntil(
            [&] { return page->data_acquired() && ui::IsWindowEnabled(page->hwnd()); });
    }
    // Starts and returns the bytes the printer received.
    std::string Start() {
        // Earlier calls are dropped so that the blocks read below belong to this Start.
        fake_.ClearCalls();
        EXPECT_TRUE(d.Click(ctl::kWrinkleStart));
        // The blocks are joined, so the comparison does not depend on how the job was split into
        // writes.
        EXPECT_TRUE(PumpUntil([&] { return !fake_.OneWayBytes().empty(); }));
        const auto blocks = fake_.OneWayBytes();
        std::string all;
        for (const auto& b : blocks)
            all.append(b.begin(), b.end());
        return all;
    }

    std::unique_ptr<shell::HostedPage> made;
    diag::PaperWrinkleCheckPage* page = nullptr;
    DialogDriver d;
};

std::string Expected(std::u16string_view mode, std::u16string_view size, std::u16string_view type) {
    // This reuses the builder the page calls. A mismatch therefore means the page chose other
    // values, not other framing.
    const auto job = diag::WrinkleJobBytes(mode, size, type);
    return std::string(job.begin(), job.end());
}

TEST_F(PaperWrinklePageTest, DefaultsSendA4PlainColor) {
    ASSERT_TRUE(Open());
    EXPECT_EQ(d.Text(ctl::kWrinkleSizeList), u"A4");
    EXPECT_EQ(d.Text(ctl::kWrinkleTypeList), u"Plain");
    EXPECT_EQ(d.Text(ctl::kWrinkleColorList), u"Color");
    // Plain allows a rear side, so the box starts enabled but unchecked, and the type is sent as
    // NORMAL.
    EXPECT_TRUE(d.Enabled(ctl::kWrinkleRearSide));
    const std::string job = Start();
    EXPECT_EQ(job, Expected(u"COLOR", u"A4", u"NORMAL"));
    EXPECT_NE(job.find("@PJL SET JOBATTR=\"@APSP=NORMAL\"\n"), std::string::npos);
    EXPECT_TRUE(TakeBoxes().empty());
}

TEST_F(PaperWrinklePageTest, RearSideTakesTheTypesRearValue) {
    ASSERT_TRUE(Open());
    ASSERT_TRUE(d.SelectText(ctl::kWrinkleSizeList, u"Letter"));
    ASSERT_TRUE(d.SelectText(ctl::kWrinkleTypeList, u"Plain Thick"));
    ASSERT_TRUE(d.SelectText(ctl::kWrinkleColorList, u"Black & White"));
    ASSERT_TRUE(d.SetChecked(ctl::kWrinkleRearSide, true));
    // "Plain Thick" maps to FINE, whose rear value is HIGHQUALITYREV. Letter and Black & White
    // become LETTER and GRAYSCALE.
    EXPECT_EQ(Start(), Expected(u"GRAYSCALE", u"LETTER", u"HIGHQUALITYREV"));
}

TEST_F(PaperWrinklePageTest, TypeWithoutRearSideClearsAndDisablesTheBox) {
    ASSERT_TRUE(Open());
    ASSERT_TRUE(d.SetChecked(ctl::kWrinkleRearSide, true));
    ASSERT_TRUE(d.SelectText(ctl::kWrinkleTypeList, u"Covers"));
    // Choosing Covers clears the check and disables the box, so the job sends THICK rather than a
    // rear value.
    EXPECT_EQ(d.Checked(ctl::kWrinkleRearSide), 0);
    EXPECT_FALSE(d.Enabled(ctl::kWrinkleRearSide));
    EXPECT_EQ(Start(), Expected(u"COLOR", u"A4", u"THICK"));
    ASSERT_TRUE(d.SelectText(ctl::kWrinkleTypeList, u"Recycled"));
    // Recycled has a rear value, so the box is enabled again.
    EXPECT_TRUE(d.Enabled(ctl::kWrinkleRearSide));
}

}  // namespace
}  // namespace ov::pages::testing
