// The panel-lock password before an apply, against a simulated printer whose
// panel is locked with 1234.
//
// The Vantrel proves the password in an exchange of its own and sends the
// settings afterwards outside it, so the printer is set to accept a proven
// password on every connection (until the lock changes or it restarts).

#include <gtest/gtest.h>

#include "resources/vantrel_ids.h"
#include "tests/e2e/vantrel/e2e_fixture.h"
#include "tool/base/messages.h"

namespace ov::e2e {

namespace ids = res::vantrel;

namespace {

constexpr char16_t kReadBack[] = u"@PJL DINQUIRE TIMEOUT\r\n";

class PanelLockTest : public E2eTest {
  protected:
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(
            Start({"panel_password = 1234", "panel_lock = on", "panel_auth = printer"}));
        page_->answer = [this](const link::ReplyList& list, ui::LPARAM lparam) -> ui::LRESULT {
            if (lparam != vantrel::VERIFY_PASS) return 0;
            const link::ReplyEntry* e = list.Find(kReadBack);
            return e && e->value == expected_ ? 0 : 2;
        };
    }

    // Sets TIMEOUT through an apply that checks the panel lock first.
    bool Apply(std::u16string value) {
        expected_ = value;
        return Request(link::ExchangeMode::kApply, 0, 0, u"@PJL DEFAULT TIMEOUT=" + value + u"\r\n",
                       kReadBack);
    }

    std::u16string expected_;
};

TEST_F(PanelLockTest, TheRightPasswordIsAcceptedAndRememberedForTheRun) {
    link::testing::PasswordTyper typer({u"1234"});

    EXPECT_TRUE(Apply(u"45"));
    EXPECT_EQ(typer.shown(), 1);
    EXPECT_EQ(Setting("TIMEOUT"), "45");
    EXPECT_FALSE(ctx_.panel_lock_password.empty());
    EXPECT_EQ(ctx_.panel_lock_state.load(), vantrel::PanelLockState::kAuthenticated);

    // The next apply sends the remembered password without asking.
    EXPECT_TRUE(Apply(u"60"));
    EXPECT_EQ(typer.shown(), 1);
    EXPECT_EQ(Setting("TIMEOUT"), "60");
    EXPECT_TRUE(BoxTexts().empty());
    EXPECT_TRUE(Events("refused").empty());
}

TEST_F(PanelLockTest, ThreeWrongEntriesEndWithAuthenticationFailed) {
    link::testing::PasswordTyper typer({u"1111", u"2222", u"3333"});

    EXPECT_FALSE(Apply(u"45"));

    EXPECT_EQ(typer.typed(), 3u);
    EXPECT_EQ(BoxTexts(), (std::vector<std::u16string>{
                              Text(ids::str::kInvalidPassword), Text(ids::str::kInvalidPassword),
                              Text(ids::str::kInvalidPassword), Text(ids::str::kAuthFailed)}));
    EXPECT_EQ(Setting("TIMEOUT"), "30");
    EXPECT_TRUE(Events("DEFAULT").empty()) << "the settings were never sent";
    EXPECT_TRUE(ctx_.panel_lock_password.empty());
}

TEST_F(PanelLockTest, ARememberedPasswordThePrinterNowRefusesLeadsSilentlyToTheDialog) {
    link::testing::PasswordTyper typer({u"1234", u"5678"});
    ASSERT_TRUE(Apply(u"45"));
    const std::u16string remembered = ctx_.panel_lock_password;

    // Someone sets a new password at the panel.
    Ctl({"lock", "5678"});
    EXPECT_TRUE(Apply(u"60"));

    EXPECT_EQ(typer.shown(), 2);
    EXPECT_TRUE(BoxTexts().empty()) << "no message before the dialog";
    EXPECT_EQ(Setting("TIMEOUT"), "60");
    EXPECT_NE(ctx_.panel_lock_password, remembered);
}

}  // namespace
}  // namespace ov::e2e
