// The settings-page framework as a window: life cycle, replies, the
// two-phase read, apply buttons, scrolling and what a page posts.

#include "tool/pages/settings_page.h"

#include <gtest/gtest.h>

#include "platform/text/text.h"
#include "platform/ui/controls.h"
#include "platform/ui/input.h"
#include "platform/ui/paint.h"
#include "platform/ui/window.h"
#include "resources/vantrel_ids.h"
#include "tests/tool/pages/windows/pagewin_fixture.h"
#include "tool/base/messages.h"
#include "tool/link/exchange_types.h"
#include "tool/link/restart_apply.h"

namespace ov::pages::testing {

namespace ids = res::vantrel;

namespace {

using ui::testing::DialogDriver;

// These are the five query lines the sample page reads. Each one is also the key under which the
// table printer answers it, and the key under which a parsed reply lists its body.
constexpr char16_t kDevice[] = u"@PJL INFO IWADEVICE\r\n";
constexpr char16_t kOptions[] = u"@PJL INFO IWAOPTIONS\r\n";
constexpr char16_t kType[] = u"@PJL DINQUIRE IWATYPE\r\n";
constexpr char16_t kAutoLog[] = u"@PJL DINQUIRE IWAAUTOLOG\r\n";
constexpr char16_t kTimeout[] = u"@PJL DINQUIRE TIMEOUT\r\n";

// These are the control ids of the three settings. They match the ids in kTemplate, so the
// framework's lookups and the dialog driver reach the same windows.
constexpr int kTypeCombo = 2000;
constexpr int kAutoLogCheck = 2001;
constexpr int kTimeoutEdit = 2002;

// The read starts with the device record, whose SERVICETAG= field StoreReply extracts, followed by
// four queries. QueryCommandText(kQuery) is the exact text a reload is expected to send, in one
// exchange.
constexpr QueryRecord kQuery[] = {
    {{kDevice, u"SERVICETAG="}}, Presence(kOptions), Presence(kType),
    Presence(kAutoLog),          Presence(kTimeout),
};
// Index i here, settings().values[i] and the i-th entry of BuildCommands all name the same
// setting, so each reply is verified into its own slot.
constexpr std::u16string_view kSettingQueries[] = {kType, kAutoLog, kTimeout};

// The combo entries are in this order, so a stored MONO selects index 1 and COLOR selects index 0,
// as the tests check.
constexpr ValueEntry kTypes[] = {{ids::str::kColorLaser, u"COLOR"},
                                 {ids::str::kMonochromeLaser, u"MONO"}};

// Only the two apply buttons get a caption from the string table. The language test checks that
// each button is resized to that caption.
constexpr ControlEntry kControls[] = {
    {kTypeCombo, kNoCaption, false},
    {kAutoLogCheck, kNoCaption, false},
    {kTimeoutEdit, kNoCaption, false},
    {ids::ctl::kApplyButton, ids::str::kApplyNewSettings, true},
    {ids::ctl::kRestartButton, ids::str::kRestartToApply, true},
};

// The apply buttons lie between the check box and the edit in tab order; the
// edit sits far below the page's visible part.
constexpr std::string_view kTemplate =
    "dialog 1\n"
    "size 300 400\n"
    "style child controlparent vscroll\n"
    "control static 54 0 0 0 0\n"
    "control dropdownlist 2000 10 10 120 60\n"
    "control checkbox 2001 10 30 120 10\n"
    "control button 50 10 50 80 14 default\n"
    "control button 52 100 50 80 14\n"
    "control edit 2002 10 380 60 12\n";

// A page with three settings: a type (combo), auto log (check box) and a
// time-out (edit field). It reads the device record and the options too.
class SamplePage : public SettingsPage {
  public:
    SamplePage() : SettingsPage(1, {}, 3) {}

  protected:
    // The template is parsed again on each load. Its vscroll style and an edit placed at y 380 in
    // a page shown 300 high make the content taller than the window.
    std::optional<ui::DialogTemplate> LoadTemplate() const override {
        return ui::ParseDialogTemplate(kTemplate).dialog;
    }
    ControlTable Controls() const override { return kControls; }
    QueryTable Query() const override { return kQuery; }
    // Fills the type combo before any value is known, so that ShowValues only has to select an
    // entry.
    void InitControls() override { FillFromValues(kTypeCombo, kTypes, 2, ids::str::kColorLaser); }
    // Runs after each read and on a new visit. Setting the controls here does not count as an
    // edit, so the apply buttons stay disabled.
    void ShowValues() override {
        SelectByValue(kTypeCombo, settings().values[0], ids::str::kColorLaser);
        SetCheckFromValue(kAutoLogCheck, settings().values[1], false);
        SetText(kTimeoutEdit, settings().values[2], u"");
    }
    // Copies the device's tag and options into the shared context, then hands each setting found
    // in the list to verify together with its stored slot. Per the tests, a verification pass
    // stores the printer's value and clears the change only when it matches what was sent,
    // ignoring case.
    vantrel::ReplyAnswer StoreReply(const ReplyList& list, Verification& verify) override {
        for (const auto& e : list) {
            if (text::EqualsIgnoreAsciiCase(e.key, kDevice))
                context().service_tag = ExtractField(e.value, u"SERVICETAG=");
            else if (text::EqualsIgnoreAsciiCase(e.key, kOptions))
                context().printer_options = e.value;
        }
        // A setting missing from the list is skipped, which leaves its stored value as it was.
        for (std::size_t i = 0; i < 3; ++i)
            if (const ReplyEntry* e = list.Find(kSettingQueries[i]))
                verify.Take(settings().At(i), e->value);
        // This method always answers kAccepted, so the kIncomplete and kVerifyFailed answers the
        // tests expect come from the framework around it.
        return vantrel::ReplyAnswer::kAccepted;
    }
    // Emits at most one line per setting. The Build helpers compare each control with its stored
    // slot, so changing only the type sends just the IWATYPE line, and a check box cleared and
    // checked again sends nothing.
    std::u16string BuildCommands(bool) override {
        StoredSettings& s = settings();
        return JoinCommands({
            BuildFromCombo(ReadCombo(kTypeCombo), s.At(0), u"@PJL DEFAULT IWATYPE=%s\r\n"),
            BuildFromCheck(ui::IsDlgButtonChecked(hwnd(), kAutoLogCheck) == ui::BST_CHECKED,
                           s.At(1), u"@PJL DEFAULT IWAAUTOLOG=%s\r\n"),
            BuildFromText(ui::GetDlgItemText(hwnd(), kTimeoutEdit), s.At(2),
                          u"@PJL DEFAULT TIMEOUT=%s\r\n"),
        });
    }
};

// A fixture text that does not parse fails the test, but the (possibly partial) list is still
// returned.
ReplyList Parse(std::u16string_view text) {
    ReplyList list;
    EXPECT_TRUE(link::ParseReply(text, list)) << "fixture reply must parse";
    return list;
}

// Builds a full five-block reply: each block is the query line, its body and CR LF, closed by a
// form feed. Auto log is always ON. The type and time-out defaults equal the table printer's
// bodies, so a default reply changes no stored setting.
std::u16string Reply(std::u16string_view tag, std::u16string_view options,
                     std::u16string_view type = u"MONO", std::u16string_view timeout = u"15") {
    return std::u16string(kDevice) + u"SERVICETAG=" + std::u16string(tag) + u"\r\n\f" + kOptions +
           std::u16string(options) + u"\r\n\f" + kType + std::u16string(type) + u"\r\n\f" +
           kAutoLog + u"ON\r\n\f" + kTimeout + std::u16string(timeout) + u"\r\n\f";
}

// Each test gets a fresh SamplePage and a table printer that answers all five queries with the
// bodies the Reply defaults match.
class SettingsPageTest : public PageWindowTest {
  protected:
    SettingsPageTest() {
        printer_.bodies[kDevice] = "SERVICETAG=ABC123";
        printer_.bodies[kOptions] = "DUPLEX";
        printer_.bodies[kType] = "MONO";
        printer_.bodies[kAutoLog] = "ON";
        printer_.bodies[kTimeout] = "15";
    }

    // Re-points the driver at the new window. Tests that destroy the window call this again to
    // make a second visit with the same page object.
    ui::HWND ShowPage(int height = 300) {
        hwnd = Show(page, height);
        d = DialogDriver(hwnd);
        return hwnd;
    }
    // The reload is posted, not sent, so Pump must run the queue before the read and its results
    // can be seen.
    void Reload() {
        ui::PostMessage(hwnd, vantrel::VLM_PAGE_RELOAD);
        Pump();
    }
    // The list lives in this frame and its address travels in wParam. That is only valid because
    // SendMessage returns after the page has handled it. lparam carries flags such as VERIFY_PASS.
    vantrel::ReplyAnswer Deliver(std::u16string_view text, ui::LPARAM lparam = 0) {
        const ReplyList list = Parse(text);
        return static_cast<vantrel::ReplyAnswer>(ui::SendMessage(
            hwnd, vantrel::VLM_PJL_REPLY, reinterpret_cast<ui::WPARAM>(&list), lparam));
    }

    SamplePage page;
    ui::HWND hwnd = 0;
    DialogDriver d;
};

TEST_F(SettingsPageTest, ReloadShowsTheReplyAndEditsEnableApply) {
    ShowPage();
    EXPECT_FALSE(d.Enabled(ids::ctl::kApplyButton)) << "apply buttons start disabled";
    EXPECT_EQ(d.Text(ids::ctl::kApplyButton), u"&Apply New Settings");
    EXPECT_TRUE(page.reads_device_data());

    Reload();

    EXPECT_TRUE(page.data_acquired());
    // Exactly one query exchange, holding all five lines, is made per reload.
    EXPECT_EQ(Queries(), std::vector<std::u16string>{QueryCommandText(kQuery)});
    EXPECT_EQ(d.ComboSelection(kTypeCombo), 1) << "MONO shows Monochrome Laser";
    EXPECT_EQ(d.Checked(kAutoLogCheck), ui::BST_CHECKED);
    EXPECT_EQ(d.Text(kTimeoutEdit), u"15");
    EXPECT_FALSE(d.Enabled(ids::ctl::kApplyButton)) << "showing values is not an edit";
    // The first tag posts a status-text update. No page-entry show or hide is posted, because
    // DUPLEX leaves that state unchanged.
    EXPECT_EQ(TakePosts(), (std::vector<PostedMessage>{{vantrel::VLM_UPDATE_STATUS_TEXT, 0}}));
    EXPECT_TRUE(TakeBoxes().empty());

    // Each kind of settings control enables the apply buttons.
    const std::vector<std::function<bool()>> edits = {
        [&] { return d.Select(kTypeCombo, 0); },
        [&] { return d.SetChecked(kAutoLogCheck, false); },
        [&] { return d.Type(kTimeoutEdit, u"30"); },
    };
    // Each round first delivers an unchanged reply, so every edit starts from disabled buttons.
    for (std::size_t i = 0; i < edits.size(); ++i) {
        SCOPED_TRACE(i);
        Deliver(Reply(u"ABC123", u"DUPLEX"));  // a fresh read disables them again
        ASSERT_FALSE(d.Enabled(ids::ctl::kApplyButton));
        ASSERT_TRUE(edits[i]());
        EXPECT_TRUE(d.Enabled(ids::ctl::kApplyButton));
        EXPECT_TRUE(d.Enabled(ids::ctl::kRestartButton));
    }
}

TEST_F(SettingsPageTest, PageAndEngineSpeakThePagesLanguage) {
    const shell::UiLanguage german(1031);
    // The page is shown in a given language, so its captions and the engine's boxes come from that
    // language's strings.
    hwnd = Show(page, 300, german);
    d = DialogDriver(hwnd);
    for (const auto& [id, text_id] :
         {std::pair{ids::ctl::kApplyButton, ids::str::kApplyNewSettings},
          {ids::ctl::kRestartButton, ids::str::kRestartToApply}}) {
        SCOPED_TRACE(id);
        const std::u16string caption = german.LoadString(text_id);
        ASSERT_FALSE(caption.empty());
        EXPECT_EQ(d.Text(id), caption);
        const ui::SIZE extent = ui::GetTextExtent(d.Item(id), caption);
        ui::RECT rc{};
        ui::GetWindowRect(d.Item(id), &rc);
        // Each button is sized to its caption: 15 wider and 4 taller than the text extent. A
        // longer translation therefore widens the button.
        EXPECT_EQ(rc.right - rc.left, extent.cx + 15);
        EXPECT_EQ(rc.bottom - rc.top, extent.cy + 4);
    }

    // The engine's message about a failed read too.
    printer_.bodies.clear();
    // With an empty printer table the read fails, and the failure box must be in the page's
    // language too.
    Reload();
    EXPECT_EQ(TakeBoxes(), std::vector<std::u16string>{german.LoadString(ids::str::kQueryFailed)});
}

// In the first case the printer reports COLOR after the apply, which confirms it. In the second it
// still reports MONO, which fails verification.
TEST_F(SettingsPageTest, ApplySendsOnlyTheChangesAndVerifiesThem) {
    struct Case {
        const char* name;
        const char* printer_after;  // IWATYPE the printer reports after the apply
        bool verified;
    } cases[] = {{"printer took the value", "COLOR", true},
                 {"printer kept its value", "MONO", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The table is reset because the previous case left COLOR in it.
        printer_.bodies[kType] = "MONO";
        ShowPage();
        Reload();
        // The reload's posts and traffic are dropped, so the checks below see only the apply.
        TakePosts();
        ForgetTraffic();

        ASSERT_TRUE(d.Select(kTypeCombo, 0));  // Color Laser
        // The table is changed before the click, so the read-back that follows the apply reports
        // this value.
        printer_.bodies[kType] = c.printer_after;
        ASSERT_TRUE(d.Click(ids::ctl::kApplyButton));
        Pump();

        // Only the type line is sent, as a single one-way exchange, and the full record is then
        // queried again.
        EXPECT_EQ(OneWay(), std::vector<std::u16string>{u"@PJL DEFAULT IWATYPE=COLOR\r\n"});
        EXPECT_EQ(Queries(), std::vector<std::u16string>{QueryCommandText(kQuery)})
            << "the settings are read back";
        // The stored value is the read-back: COLOR when the printer took it, MONO when it did not.
        // The combo keeps the user's Color Laser either way.
        EXPECT_EQ(page.stored().values[0], text::FromUtf8(c.printer_after))
            << "what the printer reports, never what it did not take";
        EXPECT_EQ(d.ComboSelection(kTypeCombo), 0);
        if (c.verified) {
            EXPECT_TRUE(TakeBoxes().empty());
            EXPECT_FALSE(d.Enabled(ids::ctl::kApplyButton));
            EXPECT_FALSE(page.stored().changed[0]);
        } else {
            EXPECT_EQ(TakeBoxes(), std::vector<std::u16string>{Text(ids::str::kSendFailed)});
            EXPECT_TRUE(d.Enabled(ids::ctl::kApplyButton)) << "the change is still unsaved";
            EXPECT_TRUE(page.stored().changed[0]) << "a second apply sends it again";
        }
    }
}

TEST_F(SettingsPageTest, VerificationPassAnswers) {
    ShowPage();
    Reload();
    // An apply whose read-back never comes: the type stays pending.
    ASSERT_TRUE(d.Select(kTypeCombo, 0));
    // With no bodies the read-back gets no answer, so the type change stays pending. The cases
    // below then feed verification passes by hand.
    printer_.bodies.clear();
    ASSERT_TRUE(d.Click(ids::ctl::kApplyButton));
    Pump();
    ASSERT_EQ(TakeBoxes(), std::vector<std::u16string>{Text(ids::str::kSendFailed)});
    ASSERT_TRUE(page.stored().changed[0]);

    // The read-back after an apply, in order. Meanwhile the time-out was set
    // to 20 at the printer: a failed pass leaves it as the page shows it, so
    // that the next Apply does not send 15 back over it.
    struct Case {
        const char* name;
        std::u16string reply;  // empty: no list
        vantrel::ReplyAnswer answer;
        std::u16string_view type, timeout;  // stored after the answer
        bool pending;
    };
    // The cases run in this order. The empty list answers kNothingToDo. MONO differs from the sent
    // COLOR, so the answer is kVerifyFailed and no stored value moves, not even the time-out of
    // 20. "color" equals COLOR ignoring case, so every value is stored as the printer wrote it and
    // the change clears.
    const std::vector<Case> cases = {
        {"no list", u"", vantrel::ReplyAnswer::kNothingToDo, u"MONO", u"15", true},
        {"printer differs", Reply(u"ABC123", u"DUPLEX", u"MONO", u"20"),
         vantrel::ReplyAnswer::kVerifyFailed, u"MONO", u"15", true},
        {"printer agrees, ignoring case", Reply(u"ABC123", u"DUPLEX", u"color", u"20"),
         vantrel::ReplyAnswer::kAccepted, u"color", u"20", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A null wParam stands for "no list" in this message.
        const vantrel::ReplyAnswer r =
            c.reply.empty() ? static_cast<vantrel::ReplyAnswer>(ui::SendMessage(
                                  hwnd, vantrel::VLM_PJL_REPLY, 0, vantrel::VERIFY_PASS))
                            : Deliver(c.reply, vantrel::VERIFY_PASS);
        EXPECT_EQ(r, c.answer);
        EXPECT_EQ(page.stored().values[0], c.type);
        EXPECT_EQ(page.stored().values[2], c.timeout);
        EXPECT_EQ(page.stored().changed[0], c.pending);
        EXPECT_EQ(d.Enabled(ids::ctl::kApplyButton), c.pending);
        EXPECT_EQ(d.ComboSelection(kTypeCombo), 0) << "Color Laser, chosen and then confirmed";
    }
    EXPECT_EQ(d.Text(kTimeoutEdit), u"20") << "the confirmed pass shows the printer's values";
}

// An apply that fails leaves the printer's value stored and the user's
// choice in its control, pending: the next Apply sends it again, and only
// the printer's confirmation stores it.
TEST_F(SettingsPageTest, FailedApplyKeepsTheChoicePendingUntilThePrinterTakesIt) {
    // There are two ways the apply fails: no answer at all, or the printer reporting its old 15.
    struct Case {
        const char* name;
        std::function<void(TablePrinter&)> fail;
    };
    const std::vector<Case> cases = {
        {"read-back never answered", [](TablePrinter& p) { p.bodies.clear(); }},
        {"printer kept its value", [](TablePrinter& p) { p.bodies[kTimeout] = "15"; }},
    };
    const std::vector<std::u16string> sent = {u"@PJL DEFAULT TIMEOUT=45\r\n"};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The working bodies are saved, so that the second apply runs against a printer that
        // answers again.
        const auto answering = printer_.bodies;
        ShowPage();
        Reload();
        TakeBoxes();
        ForgetTraffic();

        ASSERT_TRUE(d.Type(kTimeoutEdit, u"45"));
        c.fail(printer_);
        ASSERT_TRUE(d.Click(ids::ctl::kApplyButton));
        Pump();

        EXPECT_EQ(TakeBoxes(), std::vector<std::u16string>{Text(ids::str::kSendFailed)});
        EXPECT_EQ(OneWay(), sent);
        // The stored slot keeps the printer's 15, while the edit keeps the user's 45. The
        // difference between the two is what keeps the change pending.
        EXPECT_EQ(page.stored().values[2], u"15") << "what the printer holds";
        EXPECT_EQ(d.Text(kTimeoutEdit), u"45") << "the user's choice";
        EXPECT_TRUE(d.Enabled(ids::ctl::kApplyButton));

        // This time the printer takes it.
        printer_.bodies = answering;
        // The read-back now matches the sent 45, so the change is confirmed and stored.
        printer_.bodies[kTimeout] = "45";
        ForgetTraffic();
        ASSERT_TRUE(d.Click(ids::ctl::kApplyButton));
        Pump();

        EXPECT_EQ(OneWay(), sent) << "sent again";
        EXPECT_TRUE(TakeBoxes().empty());
        EXPECT_EQ(page.stored().values[2], u"45");
        EXPECT_FALSE(page.stored().changed[2]);
        EXPECT_FALSE(d.Enabled(ids::ctl::kApplyButton));
        // The table is restored for the next case, whose reload expects a time-out of 15.
        printer_.bodies = answering;
    }
}

// What the printer did not take is never shown as held: after a failed
// apply a new visit and a new read show the printer's value, which the user
// can then choose again.
TEST_F(SettingsPageTest, AfterAFailedApplyThePageShowsThePrintersValues) {
    ShowPage();
    Reload();
    ASSERT_TRUE(d.Select(kTypeCombo, 0));  // Color Laser; the printer keeps MONO
    ASSERT_TRUE(d.Click(ids::ctl::kApplyButton));
    Pump();
    ASSERT_EQ(TakeBoxes(), std::vector<std::u16string>{Text(ids::str::kSendFailed)});

    // The same page object is reopened. The new visit starts from the stored values, which hold
    // MONO and not the unconfirmed COLOR.
    ui::DestroyWindow(hwnd);
    ShowPage();
    EXPECT_EQ(d.ComboSelection(kTypeCombo), 1) << "a new visit shows the printer's Monochrome";
    Reload();
    EXPECT_EQ(d.ComboSelection(kTypeCombo), 1) << "and so does the read";
    EXPECT_EQ(page.stored().values[0], u"MONO");
    EXPECT_FALSE(page.stored().changed[0]);
    EXPECT_FALSE(d.Enabled(ids::ctl::kApplyButton));

    ForgetTraffic();
    ASSERT_TRUE(d.Select(kTypeCombo, 0));
    ASSERT_TRUE(d.Click(ids::ctl::kApplyButton));
    Pump();
    // The same choice is sent again, because the stored slot still holds MONO.
    EXPECT_EQ(OneWay(), std::vector<std::u16string>{u"@PJL DEFAULT IWATYPE=COLOR\r\n"});
}

TEST_F(SettingsPageTest, IncompleteReplyLeavesThePageAlone) {
    ShowPage();
    Reload();
    TakePosts();
    ASSERT_TRUE(d.Select(kTypeCombo, 0));

    // The time-out block has not arrived yet; the tag already differs.
    const std::u16string partial = std::u16string(kDevice) + u"SERVICETAG=NEW\r\n\f" + kOptions +
                                   u"IPV6\r\n\f" + kType + u"COLOR\r\n\f" + kAutoLog + u"ON\r\n\f";
    // The time-out block is missing, so the reply counts as incomplete. Nothing in it is taken:
    // not the type, not the new tag, not the options, and no status post follows.
    EXPECT_EQ(Deliver(partial), vantrel::ReplyAnswer::kIncomplete);

    EXPECT_EQ(page.stored().values[0], u"MONO");
    EXPECT_EQ(ctx_.service_tag, u"ABC123");
    EXPECT_TRUE(d.Enabled(ids::ctl::kApplyButton)) << "the user's edit stays";
    EXPECT_TRUE(TakePosts().empty());
}

TEST_F(SettingsPageTest, FailedReadEmptiesAndDisables) {
    ShowPage();
    Reload();
    ASSERT_TRUE(page.data_acquired());
    TakeBoxes();

    printer_.bodies.clear();  // the printer stops answering
    Reload();

    EXPECT_EQ(TakeBoxes(), std::vector<std::u16string>{Text(ids::str::kQueryFailed)});
    EXPECT_FALSE(page.data_acquired());
    // A failed read clears every stored value and the context, then sets the controls to their
    // defaults: the first combo entry, an unchecked box and an empty edit.
    EXPECT_EQ(page.stored().values, (std::vector<std::u16string>{u"", u"", u""}));
    // What the printer said about itself is no longer known.
    EXPECT_EQ(ctx_.service_tag, u"");
    EXPECT_EQ(ctx_.printer_options, u"");
    // auto_power_off is set back to OFF even though this page never reads it.
    EXPECT_EQ(ctx_.auto_power_off, u"OFF");
    EXPECT_EQ(d.ComboSelection(kTypeCombo), 0) << "the default entry";
    EXPECT_EQ(d.Checked(kAutoLogCheck), ui::BST_UNCHECKED);
    EXPECT_EQ(d.Text(kTimeoutEdit), u"");
    // All settings controls and both apply buttons are disabled, so nothing can be sent while the
    // values are unknown.
    for (int id : {kTypeCombo, kAutoLogCheck, kTimeoutEdit, ids::ctl::kApplyButton,
                   ids::ctl::kRestartButton})
        EXPECT_FALSE(d.Enabled(id)) << id;

    // The next refresh enables the controls again (apply buttons excepted).
    printer_.bodies[kDevice] = "SERVICETAG=ABC123";
    printer_.bodies[kOptions] = "DUPLEX";
    printer_.bodies[kType] = "MONO";
    printer_.bodies[kAutoLog] = "ON";
    printer_.bodies[kTimeout] = "15";
    Reload();
    EXPECT_TRUE(page.data_acquired());
    EXPECT_TRUE(d.Enabled(kTypeCombo));
    EXPECT_FALSE(d.Enabled(ids::ctl::kApplyButton));
}

TEST_F(SettingsPageTest, ApplyButtonsWithoutChanges) {
    struct Case {
        const char* name;
        int button;
        std::vector<std::u16string> one_way;
    };
    // Two clicks on the check box enable the buttons without changing the value. Apply then sends
    // nothing, while Restart still sends only the reboot line.
    const std::vector<Case> cases = {
        {"apply with nothing changed asks for no exchange", ids::ctl::kApplyButton, {}},
        {"restart with nothing changed restarts",
         ids::ctl::kRestartButton,
         {std::u16string(link::kRebootCommand)}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ShowPage();
        Reload();
        ForgetTraffic();
        // Two clicks on the check box: enabled buttons, nothing changed.
        ASSERT_TRUE(d.SetChecked(kAutoLogCheck, false));
        ASSERT_TRUE(d.SetChecked(kAutoLogCheck, true));
        ASSERT_TRUE(d.Click(c.button));
        Pump();

        EXPECT_EQ(OneWay(), c.one_way);
        EXPECT_FALSE(d.Enabled(ids::ctl::kApplyButton));
        EXPECT_TRUE(TakeBoxes().empty());
    }
}

TEST_F(SettingsPageTest, DisablingApplyButtonsMovesTheFocusPastThem) {
    ShowPage();
    Reload();
    for (int focused : {ids::ctl::kApplyButton, ids::ctl::kRestartButton}) {
        SCOPED_TRACE(focused);
        ASSERT_TRUE(d.SetChecked(kAutoLogCheck, false));
        ui::SetFocus(d.Item(focused));
        ASSERT_EQ(ui::GetFocus(), d.Item(focused));

        // A fresh reply disables the apply buttons. The focus cannot stay on a disabled button, so
        // it moves to the next tab stop, the edit, and the apply button loses its default style.
        Deliver(Reply(u"ABC123", u"DUPLEX"));

        EXPECT_EQ(ui::GetFocus(), d.Item(kTimeoutEdit)) << "the next tab stop after 50 and 52";
        EXPECT_FALSE(ui::button::IsDefault(d.Item(ids::ctl::kApplyButton)));
    }
}

TEST_F(SettingsPageTest, ScrollingStopsAtBothEnds) {
    ShowPage(300);
    // The steps below expect a page key to move 15 and a wheel notch of 120 to move 10. Both are
    // clamped to the range 0 to max.
    const int max = page.scroll().MaxPosition();
    ASSERT_GT(max, 100) << "the page must be taller than its window";
    ui::RECT start{};
    ui::GetWindowRect(d.Item(kTypeCombo), &start);

    // Keys arrive as the page's own scroll-key message, with the virtual key in lParam.
    auto key = [&](ui::UINT vk) { ui::SendMessage(hwnd, vantrel::VLM_SCROLL_KEY, 0, vk); };
    auto wheel = [&](int delta) { ui::input::Wheel(hwnd, delta); };
    // SB_THUMBPOSITION carries the position in the high word of wParam. A position past the end is
    // clamped to max.
    auto thumb = [&](int pos) {
        ui::SendMessage(hwnd, ui::WM_VSCROLL,
                        ui::MAKEWPARAM(ui::SB_THUMBPOSITION, static_cast<ui::WORD>(pos)));
    };
    struct Step {
        const char* name;
        std::function<void()> act;
        int position;
    };
    const std::vector<Step> steps = {
        {"page down", [&] { key(ui::VK_NEXT); }, 15},
        {"wheel down", [&] { wheel(-120); }, 25},
        {"wheel up", [&] { wheel(120); }, 15},
        {"page up", [&] { key(ui::VK_PRIOR); }, 0},
        {"wheel up at the top", [&] { wheel(120); }, 0},
        {"page up at the top", [&] { key(ui::VK_PRIOR); }, 0},
        {"end", [&] { key(ui::VK_END); }, max},
        {"page down at the bottom", [&] { key(ui::VK_NEXT); }, max},
        {"wheel down at the bottom", [&] { wheel(-120); }, max},
        {"other keys do nothing", [&] { key('A'); }, max},
        {"home", [&] { key(ui::VK_HOME); }, 0},
        {"thumb", [&] { thumb(40); }, 40},
        {"thumb past the end", [&] { thumb(max + 200); }, max},
    };
    for (const auto& s : steps) {
        SCOPED_TRACE(s.name);
        s.act();
        Pump();
        EXPECT_EQ(page.scroll().Position(), s.position);
        EXPECT_EQ(ui::GetScrollPos(hwnd, ui::SB_VERT), s.position);
        ui::RECT now{};
        ui::GetWindowRect(d.Item(kTypeCombo), &now);
        // The controls move with the scroll, so the combo's screen top drops by exactly the
        // position.
        EXPECT_EQ(now.top, start.top - s.position) << "the controls move with the position";
    }

    // Growing the window at the bottom scrolls the content back.
    ui::MoveWindow(hwnd, 10, 10, 500, 400);
    EXPECT_EQ(page.scroll().Position(), max - 100);
}

TEST_F(SettingsPageTest, FocusedControlIsScrolledIntoView) {
    ShowPage(300);
    ui::RECT edit{}, client{};
    // The edit's rectangle is mapped from screen coordinates into the page's client coordinates.
    // At position 0 it lies below the client's bottom.
    ui::GetWindowRect(d.Item(kTimeoutEdit), &edit);
    ui::MapWindowRect(0, hwnd, &edit);
    ui::GetClientRect(hwnd, &client);
    ASSERT_GT(edit.bottom, client.bottom);

    ui::SetFocus(d.Item(kTimeoutEdit));
    ui::SendMessage(hwnd, vantrel::VLM_SHOW_FOCUSED);
    // The page scrolls just far enough to bring the edit's bottom to the client's bottom, so the
    // new position equals the edit's overhang.
    EXPECT_EQ(page.scroll().Position(), edit.bottom - client.bottom);

    // Back up until the combo's top edge is the page's.
    ui::RECT combo{};
    ui::GetWindowRect(d.Item(kTypeCombo), &combo);
    ui::MapWindowRect(0, hwnd, &combo);
    ASSERT_LT(combo.top, 0);
    // The combo's mapped top is negative by the current position. Adding that position back gives
    // its unscrolled top, which is the position that puts it at the client's top.
    const int combo_top = combo.top + page.scroll().Position();
    ui::SetFocus(d.Item(kTypeCombo));
    ui::SendMessage(hwnd, vantrel::VLM_SHOW_FOCUSED);
    EXPECT_EQ(page.scroll().Position(), combo_top);
}

TEST_F(SettingsPageTest, ClickFocusesTheSinkAndEscapeClosesTheMainWindow) {
    ShowPage();
    ui::SetFocus(d.Item(kTypeCombo));
    // A click on an empty part of the page moves the focus to the sink control, away from the
    // combo.
    ui::SendMessage(hwnd, ui::WM_LBUTTONDOWN, 0, ui::MAKEPOINTLPARAM(200, 200));
    EXPECT_EQ(ui::GetFocus(), d.Item(ids::ctl::kFocusSink));

    // IDCANCEL does not close the page itself. It is passed on as a posted WM_CLOSE.
    ui::SendMessage(hwnd, ui::WM_COMMAND, ui::MAKEWPARAM(ui::IDCANCEL, 0));
    EXPECT_EQ(TakePosts(), (std::vector<PostedMessage>{{ui::WM_CLOSE, 0}}));
}

TEST_F(SettingsPageTest, PageEntryNotificationsComeOnceEach) {
    ShowPage();
    struct Step {
        std::u16string_view tag, options;
        std::vector<PostedMessage> posts;
        bool hidden;
    };
    // A new tag posts a status update; tags are compared ignoring case, so tag1 after TAG1 posts
    // none. IPV6 in the options hides the TCP/IP page entry and its absence shows it. Each post
    // comes only when the state changes, so a repeated reply posts nothing.
    const std::vector<Step> steps = {
        {u"TAG1",
         u"DUPLEX IPV6",
         {{vantrel::VLM_UPDATE_STATUS_TEXT, 0},
          {vantrel::VLM_HIDE_PAGE_ENTRY, ids::str::kTcpIpSettings}},
         true},
        {u"TAG1", u"DUPLEX IPV6", {}, true},
        {u"tag1", u"DUPLEX", {{vantrel::VLM_SHOW_PAGE_ENTRY, ids::str::kTcpIpSettings}}, false},
        {u"tag1", u"DUPLEX", {}, false},
        {u"TAG2", u"DUPLEX", {{vantrel::VLM_UPDATE_STATUS_TEXT, 0}}, false},
    };
    for (std::size_t i = 0; i < steps.size(); ++i) {
        SCOPED_TRACE(i);
        ASSERT_EQ(Deliver(Reply(steps[i].tag, steps[i].options)), vantrel::ReplyAnswer::kAccepted);
        EXPECT_EQ(TakePosts(), steps[i].posts);
        EXPECT_EQ(ctx_.tcpip_page_hidden.load(), steps[i].hidden);
    }
}

TEST_F(SettingsPageTest, StoredValuesOutliveTheWindow) {
    ShowPage();
    Reload();
    ui::DestroyWindow(hwnd);
    // Destroying the window clears the page's handle, while the page object and its stored values
    // live on.
    EXPECT_EQ(page.hwnd(), ui::HWND{0});

    ShowPage();  // a new visit shows the last values before reading again
    EXPECT_EQ(d.ComboSelection(kTypeCombo), 1);
    EXPECT_EQ(d.Text(kTimeoutEdit), u"15");
    // The values shown come from storage, and showing them is not an edit, so Apply stays
    // disabled.
    EXPECT_FALSE(d.Enabled(ids::ctl::kApplyButton));
}

}  // namespace
}  // namespace ov::pages::testing
