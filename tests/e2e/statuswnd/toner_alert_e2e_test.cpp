// The toner alert end to end: the simulated printer's toner falls, the
// service reports it, the status window alerts, remembers "already ordered"
// in the user's registry, and its ordering link starts the demo
// environment's recording reordering program.

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "platform/registry/registry.h"
#include "platform/ui/controls.h"
#include "platform/ui/dialog.h"
#include "platform/ui/window.h"
#include "resources/statuswnd_ids.h"
#include "tests/e2e/statuswnd/statuswnd_e2e_fixture.h"

namespace ov::sw::e2e {

namespace ids = res::statuswnd;

namespace {

constexpr std::uint32_t kPollMs = 100'000;

std::optional<std::uint32_t> Reminder() {
    reg::DWORD value = 0;
    if (reg::ReadDword(reg::DefaultRegistry(), reg::HKEY_CURRENT_USER,
                       std::u16string(u"Software\\Orvo\\Vigilor\\") + kQueueW + u"\\PSW",
                       u"CraRemainToner", &value) != reg::ERROR_SUCCESS)
        return std::nullopt;
    return value;
}

// The arguments of each call the recording reordering program logged.
std::vector<std::vector<std::string>> ReorderCalls(const std::filesystem::path& log) {
    std::vector<std::vector<std::string>> calls;
    std::ifstream in(log);
    std::string line;
    while (std::getline(in, line)) {
        if (line == "---")
            calls.emplace_back();
        else if (!calls.empty())
            calls.back().push_back(line);
    }
    return calls;
}

using TonerAlertEndToEndTest = StatusWindowE2eTest;

TEST_F(TonerAlertEndToEndTest, AlertAlreadyOrderedAndTheReorderingProgram) {
    ASSERT_NO_FATAL_FAILURE(StartEnvironment(kPollMs));
    const HostedWindow w = Initialize();
    ASSERT_EQ(w.result, 0);
    const ui::HWND main = w.main;
    const ui::HWND alert = w.alert;
    ASSERT_NE(alert, 0u);
    ASSERT_EQ(lib().display(main, OVSW_SHOW_REQUESTED), 0);
    ui::PumpPending();
    ASSERT_TRUE(ui::IsWindowVisible(main));
    EXPECT_FALSE(ui::IsWindowVisible(alert));

    // Black falls to 18 %: the alert opens after the service's next look.
    const std::uint64_t start = SystemClock().NowMs();
    ASSERT_TRUE(env().sim().Ctl(kQueue, {"toner", "black", "18"}));
    ASSERT_TRUE(PumpUntil([&] { return ui::IsWindowVisible(alert); })) << "the alert never opened";
    EXPECT_LT(SystemClock().NowMs() - start, srm::testing::ShownAfterTheNextLookWithin(kPollMs));
    EXPECT_EQ(Reminder(), 0x01000000u);

    // The ordering link starts the recording program with this printer's
    // arguments, and the record is kept for the printer's service tag.
    ui::HWND link = 0;
    for (ui::HWND child : ui::GetChildren(alert))
        if (ui::GetClassName(child).starts_with(u"LinkBtnWnd")) link = child;
    ASSERT_NE(link, 0u);
    ui::SendMessage(link, ui::WM_KEYDOWN, ui::VK_RETURN);
    const auto log = env().root() / "data" / "reorder.log";
    // The program writes its record a line at a time: wait for all of it.
    ASSERT_TRUE(Eventually([&] {
        const auto calls = ReorderCalls(log);
        return calls.size() == 1 && calls[0].size() >= 14 && calls[0].back().starts_with("/KTL4:");
    })) << log;
    const std::vector<std::string> call = ReorderCalls(log)[0];
    ASSERT_GE(call.size(), 14u);
    EXPECT_EQ(call[0], "/LP:Office");
    std::ostringstream joined;
    for (const std::string& a : call)
        joined << a << ' ';
    EXPECT_NE(joined.str().find("/KCMY:00 /KTS:3000 /KTL:18 /KCMY2:10 /KTS2:2500 /KTL2:"),
              std::string::npos)
        << joined.str();
    // The record is named by the printer's service tag, as the service reads it.
    srm::testing::Handle handle(env().srm(), kQueueW);
    std::vector<std::uint8_t> tag_bytes;
    ASSERT_EQ(handle.Read(u"ServiceTag", &tag_bytes), OVSRM_OK);
    std::u16string tag;
    for (std::size_t i = 0; i + 1 < tag_bytes.size(); i += 2) {
        const auto c = static_cast<char16_t>(tag_bytes[i] | (tag_bytes[i + 1] << 8));
        if (c == 0) break;
        tag += c;
    }
    ASSERT_FALSE(tag.empty());
    std::u16string record;
    EXPECT_EQ(reg::ReadString(reg::DefaultRegistry(), reg::HKEY_LOCAL_MACHINE,
                              u"SOFTWARE\\Orvo\\Reorder\\ServiceTag", tag, 1040, &record),
              reg::ERROR_SUCCESS);
    EXPECT_TRUE(record.starts_with(u"/LP:\"Office\" /ST:\"" + tag + u"\" /DL:\""))
        << std::string(record.begin(), record.end());

    // "Already ordered" and Close: quiet until the level changes; a lower
    // level is remembered without an alert.
    ui::CheckDlgButton(alert, ids::ctl::kAlreadyOrdered, 1);
    ui::SendMessage(alert, ui::WM_COMMAND, ui::MAKEWPARAM(ids::ctl::kClose, 0));
    ui::PumpPending();
    EXPECT_FALSE(ui::IsWindowVisible(alert));
    EXPECT_EQ(Reminder(), 0x81000000u);
    ASSERT_TRUE(env().sim().Ctl(kQueue, {"toner", "black", "10"}));
    EXPECT_TRUE(PumpUntil([&] { return Reminder() == 0x82000000u; }))
        << std::hex << Reminder().value_or(0);
    EXPECT_FALSE(ui::IsWindowVisible(alert));

    Destroy(main);
}

}  // namespace
}  // namespace ov::sw::e2e
