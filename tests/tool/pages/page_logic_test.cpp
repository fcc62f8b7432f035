/*
 * Runs the page framework's logic with fixed inputs and no windows: which table entries an enable
 * pass touches, which messages a reply posts and how it changes the hidden flag it is handed, how
 * query and apply exchanges are built, the scroll arithmetic of a page, and whether the
 * framework's texts exist in each interface language. Each test calls the functions directly and
 * compares what they return, so no window or printer takes part.
 */
#include "tool/pages/page_logic.h"

#include <gtest/gtest.h>

#include "platform/text/text.h"
#include "resources/vantrel_ids.h"
#include "tool/pages/page_strings.h"
#include "tool/pages/two_phase.h"

namespace ov::pages {

namespace ids = res::vantrel;

namespace {

TEST(PageLogicTest, EnablingLeavesApplyButtonsAlone) {
    // The four button entries sit between two ordinary ones. The third field is false in some
    // entries and true in others, and it decides neither list: 2161, marked true, appears in both.
    constexpr ControlEntry table[] = {
        {2164, 7218, false},
        {ids::ctl::kApplyButton, ids::str::kApplyNewSettings, false},
        {ids::ctl::kSecondApplyButton, ids::str::kApplyNewSettings, false},
        {ids::ctl::kRestartButton, ids::str::kRestartToApply, false},
        {ids::ctl::kSecondRestartButton, ids::str::kRestartToApply, false},
        {2161, 7592, true},
    };
    EXPECT_EQ(ControlsToEnable(table, true), (std::vector<int>{2164, 2161}));
    EXPECT_EQ(ControlsToEnable(table, false), (std::vector<int>{2164, 50, 51, 52, 53, 2161}));
}

TEST(PageLogicTest, NotificationsAfterReply) {
    struct Case {
        std::u16string_view before, now, options;
        bool hidden_before;
        std::vector<PostedMessage> posted;
        bool hidden_after;
    };
    // The status text is compared ignoring case, so ABC to abc posts nothing. Options holding IPV6
    // hide the TCP/IP entry and empty options show it, but a message is posted only when the flag
    // passed by reference actually changes. The status update comes before the show.
    const Case cases[] = {
        {u"ABC", u"abc", u"DUPLEX", false, {}, false},
        {u"", u"ABC", u"DUPLEX", false, {{vantrel::VLM_UPDATE_STATUS_TEXT, 0}}, false},
        {u"A",
         u"A",
         u"DUPLEX IPV6",
         false,
         {{vantrel::VLM_HIDE_PAGE_ENTRY, ids::str::kTcpIpSettings}},
         true},
        {u"A", u"A", u"DUPLEX IPV6", true, {}, true},
        {u"A",
         u"B",
         u"",
         true,
         {{vantrel::VLM_UPDATE_STATUS_TEXT, 0},
          {vantrel::VLM_SHOW_PAGE_ENTRY, ids::str::kTcpIpSettings}},
         false},
    };
    for (const auto& c : cases) {
        bool hidden = c.hidden_before;
        EXPECT_EQ(NotificationsAfterReply(c.before, c.now, c.options, hidden), c.posted);
        EXPECT_EQ(hidden, c.hidden_after);
    }
}

TEST(PageLogicTest, ExchangeRequests) {
    const link::ExchangeRequest q = QueryRequest(kAutoOffProbe);
    EXPECT_EQ(q.mode, link::ExchangeMode::kQuery);
    EXPECT_EQ(q.command, u"@PJL INFO IWADEVICE\r\n");
    EXPECT_TRUE(q.follow_up.empty());

    // An apply carries the probe's query as its follow-up, so the printer is read again after the
    // commands. restart_now and flags pass through unchanged.
    const link::ExchangeRequest a = ApplyRequest(link::ReadinessClass::kAnyState, 1, 0x00800000,
                                                 kAutoOffProbe, u"@PJL DEFAULT TIMEOUT=30\r\n");
    EXPECT_EQ(a.mode, link::ExchangeMode::kApply);
    EXPECT_EQ(a.restart_now, 1);
    EXPECT_EQ(a.flags, 0x00800000u);
    EXPECT_EQ(a.follow_up, u"@PJL INFO IWADEVICE\r\n");

    EXPECT_TRUE(ApplyNeedsExchange(u"", true)) << "restart with no change still applies";
    EXPECT_TRUE(ApplyNeedsExchange(u"@PJL DEFAULT X=1\r\n", false));
    EXPECT_FALSE(ApplyNeedsExchange(u"", false));
}

TEST(PageScrollTest, StepsAndEnds) {
    PageScroll s;
    // A page of 500 with a view of 200 scrolls from 0 to 300 = 500 - 200. A line up at the top
    // stays at 0, and a page down at the bottom stays at 300.
    s.Init(500, 200);
    EXPECT_EQ(s.Scroll(PageScroll::Request::kLineUp), 0);
    EXPECT_EQ(s.Scroll(PageScroll::Request::kLineDown), 10);
    EXPECT_EQ(s.Scroll(PageScroll::Request::kPageDown), 25);
    EXPECT_EQ(s.Scroll(PageScroll::Request::kBottom), 300);
    EXPECT_EQ(s.Scroll(PageScroll::Request::kPageDown), 300);
    EXPECT_EQ(s.Scroll(PageScroll::Request::kThumb, 120), 120);
    // Starting from 120, showing 400..430 puts 430 at the bottom of the view: 430 - 200 = 230.
    // Showing 100..120 from 230 then puts 100 at the top.
    EXPECT_EQ(s.ShowRange(400, 430), 230) << "just far enough to show the control";
    EXPECT_EQ(s.ShowRange(100, 120), 100);
    // Growing the view to 450 lowers the end to 500 - 450 = 50, so position 230 is clamped to 50.
    // A view of 600, larger than the page, leaves only 0.
    s.Resize(450);
    EXPECT_EQ(s.Position(), 50) << "a grown page shows no empty space below the content";
    s.Resize(600);
    EXPECT_EQ(s.Position(), 0);

    // These are the Windows virtual-key codes for Page Up, End and Home; any other key, here 0x41,
    // gives no request. A positive wheel delta of 120 scrolls a line up and a negative one a line
    // down.
    EXPECT_EQ(PageScroll::RequestForKey(0x21), PageScroll::Request::kPageUp);
    EXPECT_EQ(PageScroll::RequestForKey(0x23), PageScroll::Request::kBottom);
    EXPECT_EQ(PageScroll::RequestForKey(0x24), PageScroll::Request::kTop);
    EXPECT_FALSE(PageScroll::RequestForKey(0x41).has_value());
    EXPECT_EQ(PageScroll::RequestForWheel(120), PageScroll::Request::kLineUp);
    EXPECT_EQ(PageScroll::RequestForWheel(-120), PageScroll::Request::kLineDown);
}

TEST(PageStringsTest, FrameworkTextsExistInEveryLanguage) {
    const std::uint32_t texts[] = {ids::str::kApplyNewSettings, ids::str::kRestartToApply,
                                   ids::str::kNoValue,          ids::str::kCancelChanges,
                                   ids::str::kIllegalAddress,   ids::str::kIllegalMask,
                                   ids::str::kIllegalGateway};
    // Each number is a Windows language identifier. English returns the English text whatever
    // interface language the strings were built for.
    for (std::uint16_t lang : {1033, 1036, 1040, 1031, 3082, 1030, 1043, 1044, 1053}) {
        const shell::UiLanguage ui(lang);
        const UiStrings strings(ui);
        for (auto id : texts)
            EXPECT_FALSE(strings.Text(id).empty()) << lang << " " << id;
        EXPECT_EQ(strings.English(ids::str::kIllegalMask), u"The set Subnet Mask is illegal.");
    }
}

}  // namespace
}  // namespace ov::pages
