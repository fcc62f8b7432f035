// The panel-lock check before an exchange: the Password dialog against a
// printer whose panel is locked or not.

#include <gtest/gtest.h>

#include "platform/text/text.h"
#include "resources/vantrel_ids.h"
#include "tests/tool/link/engine/engine_fixture.h"
#include "tool/link/panel_lock.h"
#include "tool/link/pjl_message.h"
#include "tool/link/testing/requests.h"

namespace ov::link::testing {

namespace ids = res::vantrel;

namespace {

// The one-way command under test; CommandSent looks for it in PJL framing to tell whether the
// exchange got past the lock check.
constexpr char16_t kCommand[] = u"@PJL DEFAULT CLEANDEVELOPER=ON\r\n";

// Encodes with the default key; a refused text gives an empty string, so a comparison fails
// instead of throwing.
std::u16string Encoded(std::u16string_view plain) {
    return EncodePanelPassword(plain).value_or(u"");
}

// Every test starts with the simulated printer's panel locked; tests of the unlocked case switch
// it off before sending.
class PanelLockTest : public EngineTest {
  protected:
    PanelLockTest() { printer_.panel_locked = true; }

    // Sends kCommand as a one-way request allowed in any printer state and reports whether the
    // exchange ended as kDone.
    bool Send(std::uint32_t flags = 0) {
        return RequestExchange(page_->requester(), testing::MakeRequest(ExchangeMode::kOneWay,
                                                                        ReadinessClass::kAnyState,
                                                                        0, flags, kCommand, u"")) ==
               ExchangeResult::kDone;
    }
    // Searches all one-way traffic rather than the last write, since password submissions can come
    // before the command.
    bool CommandSent() const {
        for (const auto& t : fake_.OneWayTexts())
            if (t == FramePjl(kCommand)) return true;
        return false;
    }
    bool LockQueried() const {
        for (const auto& r : fake_.Requests())
            if (r == FramePjl(kPanelLockQuery)) return true;
        return false;
    }
};

// With the lock off the lock query still happens, but no dialog, message box or password
// submission follows.
TEST_F(PanelLockTest, LockOffShowsNoDialog) {
    printer_.panel_locked = false;
    PasswordTyper typer({});
    EXPECT_TRUE(Send());
    EXPECT_EQ(typer.shown(), 0);
    EXPECT_TRUE(LockQueried());
    EXPECT_TRUE(CommandSent());
    EXPECT_TRUE(BoxTexts().empty());
    EXPECT_TRUE(printer_.submissions.empty());
}

// The typer is scoped so its dialog hook ends before the second request, which gets a typer with
// no entries.
TEST_F(PanelLockTest, RightPasswordIsAcceptedAndRememberedForTheRun) {
    {
        PasswordTyper typer({u"1234"});
        EXPECT_TRUE(Send());
        EXPECT_EQ(typer.shown(), 1);
    }
    EXPECT_TRUE(CommandSent());
    // Success leaves the state authenticated and stores the encoded password in the shared
    // context, which lets the next request skip the dialog.
    EXPECT_EQ(ctx_.panel_lock_state.load(), vantrel::PanelLockState::kAuthenticated);
    EXPECT_EQ(ctx_.panel_lock_password, Encoded(u"123400"));
    ASSERT_EQ(printer_.submissions.size(), 1u);
    EXPECT_EQ(printer_.submissions[0], PanelPasswordCommand(Encoded(u"123400")));

    // The next request submits the remembered password without asking.
    PasswordTyper typer({});
    EXPECT_TRUE(Send());
    EXPECT_EQ(typer.shown(), 0);
    ASSERT_EQ(printer_.submissions.size(), 2u);
    EXPECT_EQ(printer_.submissions[1], printer_.submissions[0]);
    EXPECT_TRUE(BoxTexts().empty());
}

// Each wrong entry is submitted to the printer and answered with an invalid-password box; after
// the third, the run stops with the authentication-failed box and the command is never sent.
TEST_F(PanelLockTest, ThreeWrongEntriesEndWithAuthenticationFailed) {
    PasswordTyper typer({u"1111", u"2222", u"3333"});
    EXPECT_FALSE(Send());
    EXPECT_EQ(typer.typed(), 3u);
    EXPECT_EQ(printer_.submissions.size(), 3u);
    EXPECT_EQ(BoxTexts(), (std::vector<std::u16string>{
                              Text(ids::str::kInvalidPassword), Text(ids::str::kInvalidPassword),
                              Text(ids::str::kInvalidPassword), Text(ids::str::kAuthFailed)}));
    EXPECT_FALSE(CommandSent());
    // A failed run keeps no password, and the state returns to unknown so that the next exchange
    // checks the lock again.
    EXPECT_TRUE(ctx_.panel_lock_password.empty());
    EXPECT_EQ(ctx_.panel_lock_state.load(), vantrel::PanelLockState::kUnknown)
        << "back to unknown after the exchange";
}

TEST_F(PanelLockTest, CancelEndsWithAuthenticationFailed) {
    // An empty entry stands for cancelling the dialog, which brings only the authentication-failed
    // box and no invalid-password box.
    PasswordTyper typer({u""});
    EXPECT_FALSE(Send());
    EXPECT_EQ(BoxTexts(), std::vector<std::u16string>{Text(ids::str::kAuthFailed)});
    EXPECT_FALSE(CommandSent());
}

TEST_F(PanelLockTest, RememberedPasswordThePrinterNowRefusesLeadsSilentlyToTheDialog) {
    ctx_.panel_lock_password = Encoded(u"999900");
    // Two wrong entries after the refused one still leave one try: the
    // refusal of the remembered password does not count.
    PasswordTyper typer({u"1111", u"2222", u"1234"});
    EXPECT_TRUE(Send());
    EXPECT_EQ(typer.typed(), 3u);
    // Four submissions: the remembered password first, then the three typed entries.
    ASSERT_EQ(printer_.submissions.size(), 4u);
    EXPECT_EQ(printer_.submissions[0], PanelPasswordCommand(Encoded(u"999900")));
    EXPECT_EQ(BoxTexts(), (std::vector<std::u16string>{Text(ids::str::kInvalidPassword),
                                                       Text(ids::str::kInvalidPassword)}))
        << "no message for the refused remembered password";
    // The password that worked replaces the refused one in the context.
    EXPECT_EQ(ctx_.panel_lock_password, Encoded(u"123400"));
    EXPECT_TRUE(CommandSent());
}

TEST_F(PanelLockTest, EntriesThatAreNotFourDigitsAreRefusedWithoutAskingThePrinter) {
    PasswordTyper typer({u"123", u"12345", u"1234"});
    EXPECT_TRUE(Send());
    // The edit takes four characters at most: "12345" arrives as "1234".
    EXPECT_EQ(typer.typed(), 2u);
    // Only the three-digit entry draws an invalid-password box; the third scripted entry is never
    // used.
    EXPECT_EQ(BoxTexts(), std::vector<std::u16string>{Text(ids::str::kInvalidPassword)});
    // The short entry never reaches the printer, so the accepted password is the only submission.
    EXPECT_EQ(printer_.submissions.size(), 1u);
}

// When the service reports busy during the lock query, no dialog appears and the state stays
// unknown; a query shows the query-busy text and a one-way command the send-busy text.
TEST_F(PanelLockTest, ServiceBusyDuringTheLockQuery) {
    struct Case {
        ExchangeMode mode;
        std::uint32_t flags;
        int text;
    };
    const Case cases[] = {
        {ExchangeMode::kQuery, kFlagCheckPanelLock, ids::str::kQueryBusy},
        {ExchangeMode::kOneWay, 0, ids::str::kSendBusy},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.mode));
        // Clears the boxes left by the previous case so that BoxTexts sees only this one.
        ui::testing::ClearBoxes();
        // Scripts a run of busy write results so that the lock query cannot get through.
        fake_.ScriptWriteResults(std::vector<int>(7, OVSRM_BUSY));
        PasswordTyper typer({});
        EXPECT_EQ(RequestExchange(page_->requester(),
                                  testing::MakeRequest(c.mode, ReadinessClass::kAnyState, 0,
                                                       c.flags, kCommand, u"")),
                  ExchangeResult::kFailed);
        EXPECT_EQ(typer.shown(), 0);
        EXPECT_EQ(BoxTexts(), std::vector<std::u16string>{Text(c.text)});
        EXPECT_EQ(ctx_.panel_lock_state.load(), vantrel::PanelLockState::kUnknown);
    }
    EXPECT_FALSE(CommandSent());
}

// Queries skip the lock check unless kFlagCheckPanelLock is set, one-way and direct requests check
// unless kFlagNoPanelLock is set, and a direct request carrying kFlagSendExchange does not check.
TEST_F(PanelLockTest, WhichRequestsCheckThePanelLock) {
    printer_.panel_locked = false;
    // The printer has a body for this request, so every case can end as kDone.
    printer_.bodies[u"@PJL INFO IWADEVICE\r\n"] = "SERVICETAG=ABC123";
    struct Case {
        const char* name;
        ExchangeMode mode;
        std::uint32_t flags;
        bool checks;
    };
    const Case cases[] = {
        {"query", ExchangeMode::kQuery, 0, false},
        {"query asking for it", ExchangeMode::kQuery, kFlagCheckPanelLock, true},
        {"one-way command", ExchangeMode::kOneWay, 0, true},
        {"one-way command without", ExchangeMode::kOneWay, kFlagNoPanelLock, false},
        {"dialog-less", ExchangeMode::kDirect, 0, true},
        {"dialog-less without", ExchangeMode::kDirect, kFlagNoPanelLock, false},
        {"dialog-less password traffic", ExchangeMode::kDirect, kFlagSendExchange, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fake_.ClearCalls();
        // Remembers how many requests came before, so that only this case's first request is
        // examined.
        const std::size_t before = fake_.Requests().size();
        page_->done.clear();
        EXPECT_EQ(RequestExchange(page_->requester(),
                                  testing::MakeRequest(c.mode, ReadinessClass::kAnyState, 0,
                                                       c.flags, u"@PJL INFO IWADEVICE\r\n", u"")),
                  ExchangeResult::kDone);
        if (c.mode == ExchangeMode::kDirect) {
            // Direct requests finish asynchronously, so the loop pumps until the page records
            // completion before reading the requests.
            ASSERT_TRUE(PumpUntil([&] { return !page_->done.empty(); }));
        }
        const auto requests = fake_.Requests();
        // The lock counts as checked only when the query is the very first request of the case.
        const bool checked =
            requests.size() > before && requests[before] == FramePjl(kPanelLockQuery);
        EXPECT_EQ(checked, c.checks);
    }
}

}  // namespace
}  // namespace ov::link::testing
