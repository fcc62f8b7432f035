// The two-phase read of a page with the auto power-off timer: the probe, the
// pause through the clock, and the phase-2 list chosen by the printer's
// answer and the firmware date.

#include <gtest/gtest.h>

#include <atomic>

#include "common/ovsrm_api.h"
#include "platform/clock/clock.h"
#include "platform/text/text.h"
#include "platform/ui/window.h"
#include "resources/vantrel_ids.h"
#include "tests/tool/pages/windows/pagewin_fixture.h"
#include "tool/base/messages.h"
#include "tool/pages/settings_page.h"

namespace ov::pages::testing {

namespace ids = res::vantrel;

namespace {

constexpr char16_t kDevice[] = u"@PJL INFO IWADEVICE\r\n";
constexpr char16_t kTimeout[] = u"@PJL DINQUIRE TIMEOUT\r\n";
constexpr char16_t kAutoSwitch[] = u"@PJL DINQUIRE IWAOFFMODEAUTOSW\r\n";
constexpr char16_t kOffMode[] = u"@PJL DINQUIRE IWAOFFMODESW\r\n";

// The three phase-2 lists: TIMEOUT alone, TIMEOUT with IWAOFFMODEAUTOSW, and TIMEOUT with
// IWAOFFMODESW; the probe's answer and ctx_.new_firmware choose among them in the order kLists
// gives.
constexpr QueryRecord kWithout[] = {Presence(kTimeout)};
constexpr QueryRecord kWith[] = {Presence(kTimeout), Presence(kAutoSwitch)};
constexpr QueryRecord kWithOldFirmware[] = {Presence(kTimeout), Presence(kOffMode)};
constexpr PhaseTwoLists kLists{kWithout, kWith, kWithOldFirmware};

// Matches the edit control's id in the template below, which is how ShowValues and BuildCommands
// reach it.
constexpr int kTimeoutEdit = 2000;
constexpr ControlEntry kControls[] = {{kTimeoutEdit, kNoCaption, false}};

// A page with one setting and one edit; its counters let tests tell probe answers
// (OnPhaseOneReply) apart from phase-2 replies (StoreReply).
class TwoPhasePage : public SettingsPage {
  public:
    TwoPhasePage() : SettingsPage(1, {}, 1) {}
    int replies_stored = 0;
    int probes = 0;

  protected:
    std::optional<ui::DialogTemplate> LoadTemplate() const override {
        return ui::ParseDialogTemplate(
                   "dialog 1\nsize 200 100\nstyle child controlparent\n"
                   "control static 54 0 0 0 0\n"
                   "control edit 2000 10 10 60 12\n"
                   "control button 50 10 30 80 14\n")
            .dialog;
    }
    ControlTable Controls() const override { return kControls; }
    const PhaseTwoLists* TwoPhaseLists() const override { return &kLists; }
    // Counts each reply handled as a probe answer.
    void OnPhaseOneReply(const ReplyList&) override { ++probes; }
    void ShowValues() override { SetText(kTimeoutEdit, settings().values[0], u"--"); }
    // Takes TIMEOUT into the first setting through verify if the reply has it; accepts the reply
    // either way, so completeness is judged outside this method.
    vantrel::ReplyAnswer StoreReply(const ReplyList& list, Verification& verify) override {
        ++replies_stored;
        if (const ReplyEntry* e = list.Find(kTimeout)) verify.Take(settings().At(0), e->value);
        return vantrel::ReplyAnswer::kAccepted;
    }
    // Builds the TIMEOUT line from the edit's text; the bool argument is not used.
    std::u16string BuildCommands(bool) override {
        return BuildFromText(ui::GetDlgItemText(hwnd(), kTimeoutEdit), settings().At(0),
                             u"@PJL DEFAULT TIMEOUT=%s\r\n");
    }
};

class TwoPhaseTest : public PageWindowTest {
  protected:
    // The printer answers all three phase-2 variables; the probe answer (kDevice) is set per test,
    // since it chooses the list.
    TwoPhaseTest() {
        printer_.bodies[kTimeout] = "15";
        printer_.bodies[kAutoSwitch] = "ON";
        printer_.bodies[kOffMode] = "ON";
    }
    // Used by the single-page tests; the looping tests create their own page.
    TwoPhasePage page;
};

TEST_F(TwoPhaseTest, ProbeChoosesThePhaseTwoList) {
    struct Case {
        const char* name;
        const char* device_body;  // nullptr: the printer does not answer the probe
        bool new_firmware;
        std::u16string_view auto_power_off;
        // The query command expected as the second query of the read.
        QueryTable list;
    };
    const Case cases[] = {
        {"timer on new firmware", "SERVICETAG=A\r\nAUTOPOWEROFF=ON", true, u"ON", kWith},
        {"timer on old firmware", "SERVICETAG=A\r\nAUTOPOWEROFF=ON", false, u"ON",
         kWithOldFirmware},
        {"timer off", "AUTOPOWEROFF=OFF", true, u"OFF", kWithout},
        {"no timer key", "SERVICETAG=A", true, u"OFF", kWithout},
        {"no probe answer", nullptr, true, u"OFF", kWithout},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // With no kDevice body the probe goes unanswered.
        if (c.device_body)
            printer_.bodies[kDevice] = c.device_body;
        else
            printer_.bodies.erase(kDevice);
        // Chooses between kWith and kWithOldFirmware when the timer is on; the other cases ignore
        // it.
        ctx_.new_firmware.store(c.new_firmware);
        // Clears traffic and boxes left by the previous case.
        ForgetTraffic();
        TakeBoxes();
        TwoPhasePage page;
        const ui::HWND hwnd = Show(page);
        ui::PostMessage(hwnd, vantrel::VLM_PAGE_RELOAD);
        Pump();

        if (!c.device_body) {
            // A probe without answer fails the read; no second phase.
            EXPECT_EQ(TakeBoxes(), std::vector<std::u16string>{Text(ids::str::kQueryFailed)});
            EXPECT_EQ(Queries(), std::vector<std::u16string>{kDevice});
            continue;
        }
        ASSERT_TRUE(PumpUntil([&] { return page.data_acquired(); }));
        // The probe comes first, then the command for the chosen list.
        EXPECT_EQ(Queries(), (std::vector<std::u16string>{kDevice, QueryCommandText(c.list)}));
        // The probe's AUTOPOWEROFF is recorded in ctx_; a missing key or no answer leaves OFF.
        EXPECT_EQ(ctx_.auto_power_off, c.auto_power_off);
        EXPECT_TRUE(ui::IsWindowEnabled(hwnd));
        EXPECT_EQ(ui::GetDlgItemText(hwnd, kTimeoutEdit), u"15");
        EXPECT_TRUE(TakeBoxes().empty());
    }
}

// The reply is sent by hand so that the pause message it posts can be taken from the queue before
// it runs.
TEST_F(TwoPhaseTest, PageTakesNoInputBetweenThePhases) {
    const ui::HWND hwnd = Show(page);
    ReplyList probe;
    // A reply is the query line, the key=value lines, and a form feed that ends it.
    ASSERT_TRUE(link::ParseReply(std::u16string(kDevice) + u"AUTOPOWEROFF=OFF\r\n\f", probe));
    ASSERT_EQ(
        ui::SendMessage(hwnd, vantrel::VLM_PJL_REPLY, reinterpret_cast<ui::WPARAM>(&probe), 0),
        vantrel::ToResult(vantrel::ReplyAnswer::kAccepted));
    // The probe's answer asks for the pause.
    ui::MSG msg;
    // The filter spans both pause messages; the answer OFF must pick the one without auto-off.
    ASSERT_TRUE(ui::PeekMessage(&msg, hwnd, vantrel::VLM_DEFER_READ_WITHOUT_AUTOOFF,
                                vantrel::VLM_DEFER_READ_WITH_AUTOOFF, ui::PM_REMOVE));
    EXPECT_EQ(msg.message, vantrel::VLM_DEFER_READ_WITHOUT_AUTOOFF);
    // Running the pause disables the page until phase 2 has been read.
    ui::DispatchMessage(&msg);
    EXPECT_FALSE(ui::IsWindowEnabled(hwnd));

    ASSERT_TRUE(PumpUntil([&] { return page.data_acquired(); }));
    EXPECT_TRUE(ui::IsWindowEnabled(hwnd));
    // Only phase 2 is queried, because the probe was injected rather than sent.
    EXPECT_EQ(Queries(), std::vector<std::u16string>{QueryCommandText(kWithout)});
}

TEST_F(TwoPhaseTest, PhaseTwoWaitsThreeSecondsOnTheClock) {
    printer_.bodies[kDevice] = "AUTOPOWEROFF=OFF";
    const ui::HWND hwnd = Show(page);
    // Measured on SystemClock; the read must take at least kPhaseTwoDelayMs from the reload.
    const auto start = SystemClock().NowMs();
    ui::PostMessage(hwnd, vantrel::VLM_PAGE_RELOAD);
    ASSERT_TRUE(PumpUntil([&] { return page.data_acquired(); }));
    EXPECT_GE(SystemClock().NowMs() - start, kPhaseTwoDelayMs);
}

// The probe's exchange may take longer to end than the pause (a slow
// service, a loaded machine): the pause then ends inside the probe's progress
// dialog, and phase 2 must still be read once that dialog has gone.
TEST_F(TwoPhaseTest, PhaseTwoWaitsForAProbeExchangeThatEndsLate) {
    printer_.bodies[kDevice] = "AUTOPOWEROFF=OFF";
    // Counts exchange ends so that only the first, the probe's, is delayed by twice the pause.
    std::atomic<int> ends{0};
    fake_.SetWriteHook([&](const std::u16string& key) {
        if (key == srm::kExchangeEnd && ends++ == 0) SystemClock().SleepMs(2 * kPhaseTwoDelayMs);
    });
    const ui::HWND hwnd = Show(page);
    ui::PostMessage(hwnd, vantrel::VLM_PAGE_RELOAD);
    // Waits for the data and for the window to be enabled again after the late probe dialog.
    ASSERT_TRUE(PumpUntil([&] { return page.data_acquired() && ui::IsWindowEnabled(hwnd); }));
    EXPECT_EQ(Queries(), (std::vector<std::u16string>{kDevice, QueryCommandText(kWithout)}));
    EXPECT_EQ(ui::GetDlgItemText(hwnd, kTimeoutEdit), u"15");
    // The late end must not be taken as an interrupted read.
    EXPECT_FALSE(ctx_.interrupted.load());
    EXPECT_TRUE(TakeBoxes().empty());
    // Cleared so the hook does not delay later exchanges.
    fake_.SetWriteHook({});
}

TEST_F(TwoPhaseTest, IncompletePhaseTwoReplyKeepsThePhase) {
    const ui::HWND hwnd = Show(page);
    // Parses and sends one reply; lparam VERIFY_PASS marks it as the read-back after an apply.
    auto deliver = [&](std::u16string_view text, ui::LPARAM lparam = 0) {
        ReplyList list;
        EXPECT_TRUE(link::ParseReply(text, list));
        return static_cast<vantrel::ReplyAnswer>(ui::SendMessage(
            hwnd, vantrel::VLM_PJL_REPLY, reinterpret_cast<ui::WPARAM>(&list), lparam));
    };
    // New firmware with the timer on selects kWith, which has TIMEOUT and IWAOFFMODEAUTOSW.
    ctx_.new_firmware.store(true);
    // Phase 1: the printer has the timer.
    ASSERT_EQ(deliver(std::u16string(kDevice) + u"AUTOPOWEROFF=ON\r\n\f"),
              vantrel::ReplyAnswer::kAccepted);
    ASSERT_EQ(ctx_.auto_power_off, u"ON");

    // Phase 2 arrives in two parts; the first is incomplete.
    const std::u16string first = std::u16string(kTimeout) + u"30\r\n\f";
    // TIMEOUT alone does not answer the whole kWith list, so the reply is incomplete and nothing
    // is stored.
    EXPECT_EQ(deliver(first), vantrel::ReplyAnswer::kIncomplete);
    // The longer reply answers both variables and is stored once, taking the timeout 30.
    EXPECT_EQ(deliver(first + kAutoSwitch + u"ON\r\n\f"), vantrel::ReplyAnswer::kAccepted);
    EXPECT_EQ(page.replies_stored, 1) << "the longer reply is a phase-2 reply, not a new probe";
    EXPECT_EQ(page.probes, 1);
    EXPECT_TRUE(page.data_acquired());
    EXPECT_EQ(page.stored().values[0], u"30");

    // The read-back after an apply answers the chosen list, whatever the
    // phase: a probe's answer does not complete it, and it starts no read.
    const std::u16string probe = std::u16string(kDevice) + u"AUTOPOWEROFF=OFF\r\n\f";
    // During a read-back a probe's answer is incomplete; the same text without VERIFY_PASS below
    // counts as a new probe.
    EXPECT_EQ(deliver(probe, vantrel::VERIFY_PASS), vantrel::ReplyAnswer::kIncomplete);
    EXPECT_EQ(deliver(probe + first + kAutoSwitch + u"ON\r\n\f", vantrel::VERIFY_PASS),
              vantrel::ReplyAnswer::kAccepted);
    EXPECT_EQ(page.replies_stored, 2);
    EXPECT_EQ(page.probes, 1);
    EXPECT_EQ(ctx_.auto_power_off, u"ON");

    // The next reply of a read is a new probe.
    EXPECT_EQ(deliver(probe), vantrel::ReplyAnswer::kAccepted);
    EXPECT_EQ(page.replies_stored, 2);
    EXPECT_EQ(page.probes, 2);
    EXPECT_EQ(ctx_.auto_power_off, u"OFF");
}

// Apply on a two-phase page: the read-back reads the phase-2 list chosen for
// the printer and is compared with what was sent, like any page's.
TEST_F(TwoPhaseTest, ReadBackAfterApplyIsCompared) {
    struct Case {
        const char* name;
        const char* printer_after;  // TIMEOUT the printer reports after the apply
        bool verified;
    };
    // Whether the printer reports the sent 45 decides whether the apply is confirmed.
    const Case cases[] = {{"printer took the value", "45", true},
                          {"printer kept its value", "15", false}};
    printer_.bodies[kDevice] = "AUTOPOWEROFF=ON";
    // 1 converts to true: new firmware, with the timer on, chooses kWith.
    ctx_.new_firmware.store(1);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        printer_.bodies[kTimeout] = "15";
        TwoPhasePage page;
        const ui::HWND hwnd = Show(page);
        ui::PostMessage(hwnd, vantrel::VLM_PAGE_RELOAD);
        ASSERT_TRUE(PumpUntil([&] { return page.data_acquired(); }));
        TakeBoxes();
        ForgetTraffic();
        ui::testing::DialogDriver d(hwnd);

        ASSERT_TRUE(d.Type(kTimeoutEdit, u"45"));
        // The answer the read-back will get after the apply.
        printer_.bodies[kTimeout] = c.printer_after;
        ASSERT_TRUE(d.Click(ids::ctl::kApplyButton));
        Pump();

        EXPECT_EQ(OneWay(), std::vector<std::u16string>{u"@PJL DEFAULT TIMEOUT=45\r\n"});
        // The read-back queries only the chosen list, with no probe before it.
        EXPECT_EQ(Queries(), std::vector<std::u16string>{QueryCommandText(kWith)});
        EXPECT_EQ(page.probes, 1) << "the read-back is no new probe";
        EXPECT_TRUE(ui::IsWindowEnabled(hwnd)) << "no pause before another phase 2";
        // The stored value follows the printer's answer in both cases.
        EXPECT_EQ(page.stored().values[0], text::FromUtf8(c.printer_after));
        // The edit keeps the typed 45 even when the printer kept 15.
        EXPECT_EQ(d.Text(kTimeoutEdit), u"45");
        if (c.verified) {
            EXPECT_TRUE(TakeBoxes().empty());
            EXPECT_FALSE(d.Enabled(ids::ctl::kApplyButton));
        } else {
            EXPECT_EQ(TakeBoxes(), std::vector<std::u16string>{Text(ids::str::kSendFailed)});
            EXPECT_TRUE(d.Enabled(ids::ctl::kApplyButton));
            // An unconfirmed value stays marked as changed, so Apply can send it again.
            EXPECT_TRUE(page.stored().changed[0]);
        }
    }
}

TEST_F(TwoPhaseTest, ReplyWithoutOptionsLeavesTheTcpIpEntryAlone) {
    // The options were read elsewhere and have since been reset.
    ctx_.tcpip_page_hidden.store(true);
    ctx_.printer_options.clear();
    printer_.bodies[kDevice] = "AUTOPOWEROFF=OFF";
    const ui::HWND hwnd = Show(page);
    ui::PostMessage(hwnd, vantrel::VLM_PAGE_RELOAD);
    ASSERT_TRUE(PumpUntil([&] { return page.data_acquired(); }));

    // Reading a probe without options posts nothing and leaves the hidden flag as it was.
    EXPECT_TRUE(TakePosts().empty());
    EXPECT_TRUE(ctx_.tcpip_page_hidden.load());
}

}  // namespace
}  // namespace ov::pages::testing
