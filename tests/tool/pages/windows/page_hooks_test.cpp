// What a page can take over from the framework: when a reply is complete,
// the end of its dialog-less exchanges, and its own apply flow.

#include <gtest/gtest.h>

#include <optional>
#include <vector>

#include "platform/ui/controls.h"
#include "platform/ui/window.h"
#include "resources/vantrel_ids.h"
#include "tests/tool/pages/windows/pagewin_fixture.h"
#include "tool/base/messages.h"
#include "tool/pages/settings_page.h"

namespace ov::pages::testing {

namespace ids = res::vantrel;

namespace {

constexpr char16_t kTimeout[] = u"@PJL DINQUIRE TIMEOUT\r\n";
constexpr char16_t kPowerSave[] = u"@PJL DINQUIRE POWERSAVETIME\r\n";

// Single-entry query tables: the page asks for the time-out, and also accepts the power-save
// table.
constexpr QueryRecord kTimeoutQuery[] = {Presence(kTimeout)};
constexpr QueryRecord kPowerSaveQuery[] = {Presence(kPowerSave)};

constexpr ControlEntry kControls[] = {
    {ids::ctl::kApplyButton, ids::str::kApplyNewSettings, true},
    {ids::ctl::kRestartButton, ids::str::kRestartToApply, true},
};

// A 300 by 200 child dialog with one static and two buttons, in the text form that
// ParseDialogTemplate reads.
constexpr std::string_view kTemplate =
    "dialog 1\n"
    "size 300 200\n"
    "style child controlparent\n"
    "control static 54 0 0 0 0\n"
    "control button 50 10 50 80 14\n"
    "control button 52 100 50 80 14\n";

// A page that asks for the time-out but also takes a reply that holds the
// power-save time instead, handles its dialog-less exchanges and applies in a
// way of its own.
class HookPage : public SettingsPage {
  public:
    HookPage() : SettingsPage(1, {}, 1) {}

    // Counts StoreReply calls; done and applies record each call of their hooks in order.
    int stored = 0;
    std::vector<link::Outcome> done;
    std::vector<bool> applies;  // restart_now of each

  protected:
    std::optional<ui::DialogTemplate> LoadTemplate() const override {
        return ui::ParseDialogTemplate(kTemplate).dialog;
    }
    ControlTable Controls() const override { return kControls; }
    QueryTable Query() const override { return kTimeoutQuery; }
    // A reply is complete when it satisfies either table, so a reply holding only the power-save
    // time is accepted although it was never asked for.
    bool ReplyComplete(const ReplyList& list, QueryTable table) const override {
        return SettingsPage::ReplyComplete(list, table) ||
               SettingsPage::ReplyComplete(list, kPowerSaveQuery);
    }
    // Accepts every complete reply without reading it; only the count matters here.
    vantrel::ReplyAnswer StoreReply(const ReplyList&, Verification&) override {
        ++stored;
        return vantrel::ReplyAnswer::kAccepted;
    }
    void OnExchangeDone(link::Outcome outcome) override { done.push_back(outcome); }
    void RunApply(bool restart_now) override { applies.push_back(restart_now); }
};

class PageHooksTest : public PageWindowTest {
  protected:
    // The ReplyList lives on this stack frame, so it is passed by pointer through SendMessage,
    // which returns only after the page has handled it; the page's answer comes back as the
    // result.
    vantrel::ReplyAnswer Deliver(std::u16string_view text) {
        ReplyList list;
        EXPECT_TRUE(link::ParseReply(text, list));
        return static_cast<vantrel::ReplyAnswer>(
            ui::SendMessage(hwnd_, vantrel::VLM_PJL_REPLY, reinterpret_cast<ui::WPARAM>(&list), 0));
    }

    HookPage page_;
    // Initialised after page_, whose declaration comes first, so the page exists when its window
    // is made.
    ui::HWND hwnd_ = Show(page_);
};

TEST_F(PageHooksTest, ThePageDecidesWhenAReplyIsComplete) {
    // IWATYPE satisfies neither table, so the reply is incomplete and StoreReply is not called.
    EXPECT_EQ(Deliver(u"@PJL DINQUIRE IWATYPE\r\nMONO\r\n\f"), vantrel::ReplyAnswer::kIncomplete);
    EXPECT_EQ(page_.stored, 0);
    EXPECT_EQ(Deliver(std::u16string(kPowerSave) + u"30\r\n\f"), vantrel::ReplyAnswer::kAccepted);
    EXPECT_EQ(page_.stored, 1) << "the second table the page accepts";
    EXPECT_EQ(Deliver(std::u16string(kTimeout) + u"15\r\n\f"), vantrel::ReplyAnswer::kAccepted);
    EXPECT_EQ(page_.stored, 2);
}

TEST_F(PageHooksTest, TheEndOfADialogLessExchangeReachesThePage) {
    const std::vector<link::Outcome> outcomes = {link::Outcome::Done(), link::Outcome::Busy(),
                                                 link::Outcome::Failed()};
    // All three are only posted; the single Pump below handles them, and they reach the page in
    // the order posted.
    for (const link::Outcome& outcome : outcomes)
        ui::PostMessage(hwnd_, vantrel::VLM_EXCHANGE_DONE, outcome.ToParam());
    Pump();
    EXPECT_EQ(page_.done, outcomes);
}

TEST_F(PageHooksTest, TheApplyButtonsRunThePagesOwnApply) {
    for (const int button : {ids::ctl::kApplyButton, ids::ctl::kRestartButton}) {
        // Each button is enabled, then a BN_CLICKED command is sent straight to the page, the way
        // a click arrives.
        ui::EnableWindow(ui::GetDlgItem(hwnd_, button), true);
        ui::SendMessage(hwnd_, ui::WM_COMMAND, ui::MAKEWPARAM(button, ui::BN_CLICKED),
                        static_cast<ui::LPARAM>(ui::GetDlgItem(hwnd_, button)));
    }
    // Apply passes restart_now false and Restart passes true, in click order.
    EXPECT_EQ(page_.applies, (std::vector<bool>{false, true}));
    EXPECT_TRUE(OneWay().empty()) << "nothing of the standard apply was sent";
}

}  // namespace
}  // namespace ov::pages::testing
