// The Machine Check page as a window: the printer's answer to a check as the
// result, the Feed Roll question, a printer that stops answering, and Play of
// Sound through the recording player.

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <memory>

#include "platform/registry/memory_registry.h"
#include "platform/sys/sound.h"
#include "platform/text/text.h"
#include "platform/ui/window.h"
#include "resources/vantrel_ids.h"
#include "tests/tool/pages/windows/pagewin_fixture.h"
#include "tool/base/messages.h"
#include "tool/diag/machine_check_page.h"
#include "tool/pages/page_factory.h"
#include "tool/shell/vigilor_registry.h"

namespace ov::pages::testing {

namespace ids = res::vantrel;
namespace ctl = res::vantrel::ctl;
namespace fs = std::filesystem;

namespace {

using ui::testing::DialogDriver;
using Texts = std::vector<std::u16string>;

// Drives the Machine Check page through a real dialog against the fixture's simulated printer,
// whose answers come from printer_.bodies keyed by command text. Each test opens the page with
// Open, which posts a reload and pumps until the page has its data. It then clicks Start or Play
// of Sound and reads the controls, the recorded queries and the message boxes shown. Running state
// is seen through ctx_.test_running, which is set while a check is out and cleared when it ends.
// Sounds go to a RecordingSoundPlayer installed as the default player, and InstallSounds points
// the model's WAVPATH registry value at a temporary folder.
constexpr char16_t kDevice[] = u"@PJL INFO IWADEVICE\r\n";
constexpr char16_t kMainMotor[] = u"@PJL IWAIOTCHECK FUNCTION=MAINMTR\r\n";
constexpr char16_t kFeedRoll[] = u"@PJL IWAIOTCHECK FUNCTION=FEEDROLL\r\n";
constexpr std::uint32_t kIdleState = 187;

class MachineCheckPageTest : public PageWindowTest {
  protected:
    MachineCheckPageTest() {
        // This gives the IWADEVICE query an answer with a service tag; each test sets its own
        // check answers.
        printer_.bodies[kDevice] = "SERVICETAG=SIM7K42\r\n";
        ctx_.firmware_status.store(kIdleState);
        // The player is installed before any page exists, so every Play of Sound in a test is
        // recorded instead of played.
        sys::SetDefaultSoundPlayer(player_);
    }
    ~MachineCheckPageTest() override {
        // The page goes first, while the recording player is still the default. Only then is the
        // player cleared and the sound folder removed.
        made.reset();
        sys::SetDefaultSoundPlayer(nullptr);
        if (!root_.empty()) fs::remove_all(root_);
    }

    bool Open() {
        // The factory builds pages by dialog id. A page of another type makes the cast below fail,
        // and Open returns false.
        made = MakeVantrelPage(ids::dlg::kMachineCheckPage, {});
        page = dynamic_cast<diag::MachineCheckPage*>(made.get());
        if (!page) return false;
        d = DialogDriver(PageWindowTest::Show(*made));
        // The reload message starts the page's loading. PumpUntil returns false if the data never
        // arrives or the window stays disabled.
        ui::PostMessage(page->hwnd(), vantrel::VLM_PAGE_RELOAD);
        return PumpUntil(
            [&] { return page->data_acquired() && ui::IsWindowEnabled(page->hwnd()); });
    }
    // Starts the selected check and waits until it has ended.
    bool RunCheck() {
        // Earlier traffic is cleared so that Queries afterwards holds only this check's commands.
        ForgetTraffic();
        if (!d.Click(ctl::kMachineCheckStart)) return false;
        // Waits until the shared running flag has dropped and Start is enabled again.
        return PumpUntil(
            [&] { return !ctx_.test_running.load() && d.Enabled(ctl::kMachineCheckStart); });
    }
    // A WAVPATH folder holding `files` for the served model.
    void InstallSounds(std::initializer_list<const char*> files) {
        // The folder is named by process id so parallel test processes do not share it; the
        // destructor removes it.
        root_ = fs::temp_directory_path() / ("ovmc-" + std::to_string(::getpid()));
        fs::create_directories(root_);
        for (const char* f : files)
            std::ofstream(root_ / f) << "RIFF";
        auto registry = std::make_shared<reg::MemoryRegistry>();
        // ASSERT_EQ in a void helper returns only from this function, which is why the caller
        // wraps InstallSounds in ASSERT_NO_FATAL_FAILURE. WAVPATH is written under the default
        // model's key and ends in a slash.
        ASSERT_EQ(reg::WriteString(*registry, reg::HKEY_LOCAL_MACHINE,
                                   shell::ModelKeyPath(shell::kDefaultModelKey), u"WAVPATH",
                                   text::FromUtf8(root_.string()) + u"/"),
                  reg::ERROR_SUCCESS);
        // Keeps the memory registry as the default for the rest of the fixture's life.
        registry_ = std::make_unique<reg::ScopedDefaultRegistry>(registry);
    }

    std::unique_ptr<shell::HostedPage> made;
    diag::MachineCheckPage* page = nullptr;
    DialogDriver d;
    // The player is shared with sys::SetDefaultSoundPlayer, so the test can read Calls after the
    // page has played.
    std::shared_ptr<sys::RecordingSoundPlayer> player_ =
        std::make_shared<sys::RecordingSoundPlayer>();
    fs::path root_;
    std::unique_ptr<reg::ScopedDefaultRegistry> registry_;
};

TEST_F(MachineCheckPageTest, ListsTheChecksWithTheFirstSelected) {
    ASSERT_TRUE(Open());
    // The list shows its first check, Main Motor, as selected.
    EXPECT_EQ(d.Text(ctl::kMachineCheckList), u"Main Motor Operation Check");
    EXPECT_EQ(d.Text(ctl::kMachineCheckStart), u"&Start");
    EXPECT_TRUE(d.Enabled(ctl::kMachineCheckStart));
    EXPECT_FALSE(ctx_.test_running.load());
}

// The printer's answer to the command ends the check at once; only a run of
// digits is a number.
TEST_F(MachineCheckPageTest, AnswerToTheCommandIsTheResult) {
    const struct {
        const char* answer;
        std::u16string_view shown;
    } cases[] = {{"3", u"NG(3)"}, {"12", u"12"}, {"OK", u"OK"}, {"-1", u"-1"}};
    ASSERT_TRUE(Open());
    for (const auto& c : cases) {
        SCOPED_TRACE(c.answer);
        printer_.bodies[kMainMotor] = c.answer;
        ASSERT_TRUE(RunCheck());
        // Each run sends one query, the selected check's command, and shows no message box.
        EXPECT_EQ(Queries(), Texts{kMainMotor});
        EXPECT_EQ(d.Text(ctl::kMachineCheckResult), c.shown);
        EXPECT_TRUE(TakeBoxes().empty());
    }
}

TEST_F(MachineCheckPageTest, RunningCheckHoldsTheTabsUntilThePrinterFallsSilent) {
    printer_.bodies[kMainMotor] = "0";  // runs, and then never reports
    ASSERT_TRUE(Open());
    ForgetTraffic();
    ASSERT_TRUE(d.Click(ctl::kMachineCheckStart));
    // Right after the click, the check is running, Start is disabled and the result shows the
    // Checking text.
    EXPECT_TRUE(ctx_.test_running.load());
    EXPECT_FALSE(d.Enabled(ctl::kMachineCheckStart));
    EXPECT_EQ(d.Text(ctl::kMachineCheckResult), Text(ids::str::kChecking));
    // A second click cannot start another.
    EXPECT_FALSE(d.Click(ctl::kMachineCheckStart));
    // With no report after "0", the page gives up and clears the running flag. It shows the
    // send-failed box and empties the result.
    ASSERT_TRUE(PumpUntil([&] { return !ctx_.test_running.load(); }));
    EXPECT_EQ(TakeBoxes(), Texts{Text(ids::str::kSendFailed)});
    EXPECT_EQ(d.Text(ctl::kMachineCheckResult), u"");
    EXPECT_TRUE(d.Enabled(ctl::kMachineCheckStart));
    // The check command went out once, and nothing more was queried while waiting.
    EXPECT_EQ(Queries(), Texts{kMainMotor});
}

TEST_F(MachineCheckPageTest, FeedRollAsksFirstAndCancelSendsNothing) {
    printer_.bodies[kFeedRoll] = "3";
    ASSERT_TRUE(Open());
    ASSERT_TRUE(d.SelectText(ctl::kMachineCheckList, u"Feed Roll Operation Check"));
    ForgetTraffic();
    // The next message box, the remove-tray question, is answered with Cancel.
    ui::testing::AnswerNextBoxes({ui::IDCANCEL});
    ASSERT_TRUE(d.Click(ctl::kMachineCheckStart));
    Pump();
    EXPECT_EQ(TakeBoxes(), Texts{Text(ids::str::kRemoveTrayForFeedRoll)});
    EXPECT_FALSE(ctx_.test_running.load());
    EXPECT_TRUE(d.Enabled(ctl::kMachineCheckStart));
    // Cancel sends no query and leaves the page idle.
    EXPECT_TRUE(Queries().empty());

    ui::testing::AnswerNextBoxes({ui::IDOK});
    // This time the question is answered OK, so the check is sent and its "3" answer shows as
    // NG(3).
    ASSERT_TRUE(RunCheck());
    EXPECT_EQ(TakeBoxes(), Texts{Text(ids::str::kRemoveTrayForFeedRoll)});
    EXPECT_EQ(Queries(), Texts{kFeedRoll});
    EXPECT_EQ(d.Text(ctl::kMachineCheckResult), u"NG(3)");
}

TEST_F(MachineCheckPageTest, PlayOfSoundPlaysTheCheckSoundOrSaysItIsMissing) {
    ASSERT_NO_FATAL_FAILURE(InstallSounds({"MAIN.WAV"}));
    ASSERT_TRUE(Open());
    ASSERT_TRUE(d.Click(ctl::kPlaySoundButton));
    Pump();
    EXPECT_TRUE(TakeBoxes().empty());
    ASSERT_EQ(player_->Calls().size(), 1u);
    EXPECT_EQ(player_->Calls()[0].sound, text::FromUtf8((root_ / "MAIN.WAV").string()));
    // The sound is the main motor's MAIN.WAV in the WAVPATH folder. It is played asynchronously by
    // file name, with no default sound as a fallback.
    EXPECT_EQ(player_->Calls()[0].flags, sys::kSndAsync | sys::kSndNoDefault | sys::kSndFilename);

    // MOTORT.WAV is missing for all four dispense checks.
    for (const char16_t* check :
         {u"Dispense Motor Check(Yellow)", u"Dispense Motor Check(Black)"}) {
        ASSERT_TRUE(d.SelectText(ctl::kMachineCheckList, check));
        ASSERT_TRUE(d.Click(ctl::kPlaySoundButton));
        Pump();
        // A missing file shows the help-missing box.
        EXPECT_EQ(TakeBoxes(), Texts{Text(ids::str::kHelpMissing)});
    }
    // There is still only the main motor call, so a missing file never reaches the player.
    EXPECT_EQ(player_->Calls().size(), 1u);

    // A machine without a player program stays silent: no message.
    player_->SetFailure(50);  // ERROR_NOT_SUPPORTED
    ASSERT_TRUE(d.SelectText(ctl::kMachineCheckList, u"Main Motor Operation Check"));
    ASSERT_TRUE(d.Click(ctl::kPlaySoundButton));
    Pump();
    // A player failure with code 50 shows no box.
    EXPECT_TRUE(TakeBoxes().empty());
}

}  // namespace
}  // namespace ov::pages::testing
