// The toner alert as a host sees it: when it opens, what its Close with
// "already ordered" remembers, the ordering link starting the reordering
// program with the printer's arguments, and the telephone list.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "platform/sys/process.h"
#include "platform/ui/controls.h"
#include "platform/ui/dialog.h"
#include "resources/statuswnd_ids.h"
#include "statuswnd/messages.h"
#include "tests/statuswnd/window/library_fixture.h"

namespace ov::sw::testing {
namespace {

namespace ids = res::statuswnd;
using status::ValueId;

// SetReorderProgram stores the program path as value "EXE" under this machine key. The record
// written on ordering goes to its ServiceTag subkey.
constexpr std::u16string_view kReorderKey = u"SOFTWARE\\Orvo\\Reorder";

// Arguments come black first, but the bytes are stored yellow, magenta, cyan, black. So Toner(18,
// 50, 50, 50) gives {50, 50, 50, 18}, with black in byte 3.
ByteVector Toner(std::uint8_t k, std::uint8_t c, std::uint8_t m, std::uint8_t y) {
    return ByteVector{y, m, c, k};
}

// A zeroed 64-byte buffer with the tag written as wide text at offset 0 by PutWide, whose last
// argument is 32.
ByteVector ServiceTag(std::u16string_view tag) {
    ByteVector out(64, 0);
    status::PutWide(out, 0, tag, 32);
    return out;
}

// The ordering link of a dialog: its child of the link class.
ui::HWND LinkOf(ui::HWND dialog) {
    for (ui::HWND child : ui::GetChildren(dialog))
        if (ui::GetClassName(child).starts_with(u"LinkBtnWnd")) return child;
    return 0;
}

class TonerAlertTest : public StatusWindowLibraryTest {
  protected:
    // Every test starts with the recording launcher installed, a ready printer and supply codes of
    // zero. Each test serves its own toner levels.
    void SetUp() override {
        StatusWindowLibraryTest::SetUp();
        sys::SetDefaultProcessLauncher(launcher_);
        ServeReadyPrinter();
        Serve(ValueId::ErrSupplies, ByteVector{0, 0, 0, 0});
    }
    void TearDown() override {
        sys::SetDefaultProcessLauncher(nullptr);
        StatusWindowLibraryTest::TearDown();
    }

    // Returns the CraRemainToner value saved for the printer, or nullopt when none has been
    // written.
    std::optional<std::uint32_t> Reminder() {
        const auto v = SavedValue(kPrinterW, u"CraRemainToner");
        if (!v) return std::nullopt;
        return static_cast<std::uint32_t>(*v);
    }
    void SetReorderProgram(std::u16string_view path) {
        ASSERT_EQ(reg::WriteString(*registry_, reg::HKEY_LOCAL_MACHINE, kReorderKey, u"EXE", path),
                  reg::ERROR_SUCCESS);
    }
    // Serve first, then send the message and pump: the window takes the new level from the value
    // served when the message arrives.
    void TonerChanges(ui::HWND main, ByteVector toner) {
        Serve(ValueId::TonerRemain, std::move(toner));
        ui::SendMessage(main, VLM_VALUE_TONER_REMAIN);
        Pump();
    }

    std::shared_ptr<sys::RecordingProcessLauncher> launcher_ =
        std::make_shared<sys::RecordingProcessLauncher>();
};

TEST_F(TonerAlertTest, OpensWhenShownAndAlreadyOrderedKeepsItQuiet) {
    Serve(ValueId::TonerRemain, Toner(18, 50, 50, 50));
    const StatusWindowHandles h = Initialize();
    ASSERT_EQ(h.result, 0);
    // The second handle of the pair is the alert window.
    const ui::HWND alert = h.pair[1];
    ASSERT_TRUE(alert);
    // Hidden, the window alerts nobody and remembers nothing new.
    EXPECT_FALSE(ui::IsWindowVisible(alert));

    ASSERT_EQ(display_(h.main, 1), 0);
    Pump();
    EXPECT_TRUE(ui::IsWindowVisible(alert));
    EXPECT_EQ(ui::GetWindowText(alert), kPrinterW);
    // Showing the alert records 0x01000000.
    EXPECT_EQ(Reminder(), 0x01000000u);

    // Closing with "already ordered" checked hides the alert, sets the top bit of the reminder and
    // unchecks the box.
    ui::CheckDlgButton(alert, ids::ctl::kAlreadyOrdered, 1);
    ui::SendMessage(alert, ui::WM_COMMAND, ui::MAKEWPARAM(ids::ctl::kClose, 0));
    Pump();
    EXPECT_FALSE(ui::IsWindowVisible(alert));
    EXPECT_EQ(Reminder(), 0x81000000u);
    EXPECT_EQ(ui::IsDlgButtonChecked(alert, ids::ctl::kAlreadyOrdered), 0);

    // Black falls from 18 to 10: the top byte goes from 0x81 to 0x82, and the alert stays hidden.
    TonerChanges(h.main, Toner(10, 50, 50, 50));
    EXPECT_EQ(Reminder(), 0x82000000u);
    EXPECT_FALSE(ui::IsWindowVisible(alert));

    // A new cartridge forgets the order; the next low level alerts again.
    TonerChanges(h.main, Toner(90, 50, 50, 50));
    EXPECT_EQ(Reminder(), 0u);
    TonerChanges(h.main, Toner(19, 50, 50, 50));
    EXPECT_TRUE(ui::IsWindowVisible(alert));
    Destroy(h.main);
}

TEST_F(TonerAlertTest, TonerNeverReadRaisesNoAlert) {
    const StatusWindowHandles h = Initialize();
    ASSERT_EQ(display_(h.main, 1), 0);
    Pump();
    // No TonerRemain is served, so the alert stays hidden and any reminder is 0.
    EXPECT_FALSE(ui::IsWindowVisible(h.pair[1]));
    EXPECT_EQ(Reminder().value_or(0), 0u);
    Destroy(h.main);
}

TEST_F(TonerAlertTest, TheLinkStartsTheReorderProgramAndKeepsTheRecord) {
    // Black 18, cyan 30, magenta 20 and yellow 255. The arguments below hold one /KCMY, /KTS and
    // /KTL group per cartridge, and the fourth group's /KTS4 and /KTL4 are empty.
    Serve(ValueId::TonerRemain, Toner(18, 30, 20, 255));
    Serve(ValueId::ServiceTag, ServiceTag(u"ABC1234"));
    Serve(ValueId::DisplayLang, U32(13));
    SetReorderProgram(u"/opt/orvo/reorder");
    const StatusWindowHandles h = Initialize();
    ASSERT_EQ(display_(h.main, 1), 0);
    Pump();
    const ui::HWND link = LinkOf(h.pair[1]);
    ASSERT_TRUE(link);
    EXPECT_TRUE(ui::IsWindowVisible(link));

    // Enter on the link starts the program once, before SendMessage returns.
    ui::SendMessage(link, ui::WM_KEYDOWN, ui::VK_RETURN);
    const auto calls = launcher_->Calls();
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_THAT(calls[0].argv,
                ::testing::ElementsAre(
                    u"/opt/orvo/reorder", u"/LP:Office", u"/ST:ABC1234", u"/DL:99", u"/KCMY:00",
                    u"/KTS:3000", u"/KTL:18", u"/KCMY2:10", u"/KTS2:2500", u"/KTL2:30",
                    u"/KCMY3:20", u"/KTS3:2500", u"/KTL3:20", u"/KCMY4:30", u"/KTS4:", u"/KTL4:"));
    // The record goes through the status manager, in the ANSI code page
    // with its terminator.
    ASSERT_EQ(srm_.machine_writes.size(), 1u);
    // The record holds the same arguments as one string, with a terminating NUL byte. /LP, /ST,
    // /DL and /KCMY values are quoted, while /KTS and /KTL values are bare. The record's value
    // name is the service tag.
    const FakeSrm::MachineWrite& w = srm_.machine_writes[0];
    EXPECT_EQ(w.subkey, "SOFTWARE\\Orvo\\Reorder\\ServiceTag");
    EXPECT_EQ(w.name, "ABC1234");
    EXPECT_EQ(w.type, 1u);
    const std::string expected =
        "/LP:\"Office\" /ST:\"ABC1234\" /DL:\"99\" /KCMY:\"00\" /KTS:3000 /KTL:18 "
        "/KCMY2:\"10\" /KTS2:2500 /KTL2:30 /KCMY3:\"20\" /KTS3:2500 /KTL3:20 "
        "/KCMY4:\"30\" /KTS4: /KTL4:";
    EXPECT_EQ(std::string(w.data.begin(), w.data.end()), expected + '\0');

    // The mouse orders only once the link has the focus.
    ui::SendMessage(link, ui::WM_LBUTTONDOWN);
    ui::SendMessage(link, ui::WM_LBUTTONUP);
    EXPECT_EQ(launcher_->Calls().size(), 2u);
    Destroy(h.main);
}

TEST_F(TonerAlertTest, NoUsableProgramOrdersNothing) {
    struct Case {
        const char* what;
        std::u16string exe;
        std::u16string tag;
    };
    // A relative program path and a service tag containing a quote must each end with no launch.
    // Each case builds and destroys its own window.
    const Case cases[] = {{"relative path", u"reorder", u"ABC"},
                          {"quote in the service tag", u"/opt/orvo/reorder", u"AB\" /X:\"1"}};
    for (const Case& c : cases) {
        SetReorderProgram(c.exe);
        Serve(ValueId::TonerRemain, Toner(18, 50, 50, 50));
        Serve(ValueId::ServiceTag, ServiceTag(c.tag));
        const StatusWindowHandles h = Initialize();
        ASSERT_EQ(display_(h.main, 1), 0);
        Pump();
        ui::SendMessage(LinkOf(h.pair[1]), ui::WM_KEYDOWN, ui::VK_SPACE);
        EXPECT_TRUE(launcher_->Calls().empty()) << c.what;
        Destroy(h.main);
    }
}

TEST_F(TonerAlertTest, TelephoneListFromTheOrderingFile) {
    // The directory name carries the process id, so concurrent test processes do not share it. It
    // is removed at the end.
    const std::filesystem::path dir =
        std::filesystem::temp_directory_path() / ("ovsw-phone-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    std::ofstream(dir / "OVRPN.INI") << "[COUNTRY]\n0x0407=GER\n[Telephone Numbers]\ndefault=1\n"
                                        "[Display TelNumber]\nUSA=1\nGER=DISTRIBUTOR\n";
    // DIRPATH points at that directory, with a trailing slash.
    ASSERT_EQ(reg::WriteString(*registry_, reg::HKEY_LOCAL_MACHINE, u"Software\\Orvo\\Vigilor",
                               u"DIRPATH", dir.u16string() + u"/"),
              reg::ERROR_SUCCESS);
    ASSERT_EQ(reg::WriteString(*registry_, reg::HKEY_LOCAL_MACHINE,
                               std::u16string(u"Software\\Orvo\\Vigilor\\Printers\\") + kDriver,
                               u"PrinterModel", u"Orvo 7730cx"),
              reg::ERROR_SUCCESS);
    ::setenv("LC_ALL", "de_DE.UTF-8", 1);
    const StatusWindowHandles h = Initialize();
    ::unsetenv("LC_ALL");
    const ui::HWND list = ui::GetDlgItem(h.pair[1], ids::ctl::kTelephoneNumbers);
    ASSERT_TRUE(list);
    // Two entries, with the second selected.
    ASSERT_EQ(ui::combo::GetCount(list), 2);
    EXPECT_EQ(ui::combo::GetCurSel(list), 1);
    // The window speaks the locale's language too.
    EXPECT_EQ(ui::combo::GetLBText(list, 1), u"Orvo-H\u00e4ndler - Deutschland");
    Destroy(h.main);
    std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace ov::sw::testing
