#pragma once
// The status window library as a host sees it: libovsw27z.so opened with
// dlopen and driven through its exports, on the headless window system, with
// the registry and the spooler in memory and a status manager library that
// exists only in this process (its entries serve the values of a
// FakeStatusManager and record the other calls).

#include <dlfcn.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "common/ovsrm_api.h"
#include "common/status_record.h"
#include "platform/registry/memory_registry.h"
#include "platform/registry/registry.h"
#include "platform/spooler/memory_spooler.h"
#include "platform/sys/library.h"
#include "platform/ui/window.h"
#include "statuswnd/ovsw_api.h"
#include "tests/platform/ui/testing/harness.h"
#include "tests/statuswnd/fakes.h"

namespace ov::sw::testing {

// The status manager library's state: one printer's values and every call.
struct FakeSrm {
    FakeStatusManager manager;
    int open_result = OVSRM_OK;
    bool open_gives_no_handle = false;
    struct Open {
        std::u16string printer;
        std::uint32_t reserved;
        std::uint32_t mode;
    };
    std::vector<Open> opens;
    std::vector<OVSRM_HANDLE> closes;
    // Handles passed to the calls after the open, which must all be the
    // opened one.
    std::vector<OVSRM_HANDLE> handles_seen;
    // RegSetValueHKLM calls, as given (ANSI texts, data with its size).
    struct MachineWrite {
        std::string subkey;
        std::string name;
        std::uint32_t type;
        std::vector<std::uint8_t> data;
    };
    std::vector<MachineWrite> machine_writes;
};

// The entries of the library, by name; all of them unless some are left out.
std::map<std::string, sys::FarProc> FakeSrmEntries(FakeSrm* srm);

// The handle the manager hands out (any address that is not null).
inline int g_manager_object = 0;
inline const OVSRM_HANDLE kManagerHandle = &g_manager_object;

inline constexpr char kPrinter[] = "Office";
inline constexpr char16_t kPrinterW[] = u"Office";
inline constexpr char16_t kDriver[] = u"Orvo 7730cx Color Printer PCL6";

struct StatusWindowHandles {
    int result = -1;
    ui::HWND main = 0;
    ui::HWND pair[2] = {0, 0};
    const ui::AccelTable* accelerators = nullptr;
    std::uint32_t error = 0xFFFFFFFF;
};

class StatusWindowLibraryTest : public ::testing::Test {
  protected:
    void SetUp() override;
    void TearDown() override;

    // InitializeStatusWindowEx for `printer` with a host value.
    StatusWindowHandles Initialize(const char* printer = kPrinter);
    // Values of a printer on USB whose status is available, "Ready to print",
    // which the user may see.
    void ServeReadyPrinter();
    void Serve(status::ValueId id, ByteVector bytes) { srm_.manager.Set(id, std::move(bytes)); }
    // Runs what is pending on this thread; returns the messages taken from the
    // queue for `hwnd` on the way (all windows when 0).
    std::vector<ui::MSG> Pump(ui::HWND hwnd = 0);
    // Pumps this thread until `done` holds, within a bound of real time that
    // only guards against a hang; false when it never held.
    bool PumpUntil(const std::function<bool()>& done);
    // Destroys a window the test made and takes the quit message it leaves.
    void Destroy(ui::HWND main);

    // HKCU "Software\Orvo\Vigilor\<printer>\PSW" values.
    std::optional<std::int32_t> SavedValue(std::u16string_view printer, std::u16string_view name);
    void SavePosition(std::u16string_view printer, int x, int y);
    bool KeyExists(reg::HKEY root, std::u16string_view path);
    void SetMachineDword(std::u16string_view path, std::u16string_view name, std::uint32_t value);

    ui::RECT WindowRect(ui::HWND hwnd);

    PFN_InitializeStatusWindowEx initialize_ = nullptr;
    PFN_DisplayStatusWindow display_ = nullptr;
    PFN_CloseStatusWindow close_ = nullptr;
    PFN_DestroyStatusWindow destroy_ = nullptr;
    PFN_GetPSWStatusTable table_ = nullptr;
    void* library_ = nullptr;

    ui::testing::UiTestScope ui_scope_;
    FakeSrm srm_;
    std::shared_ptr<reg::MemoryRegistry> registry_ = std::make_shared<reg::MemoryRegistry>();
    std::unique_ptr<reg::ScopedDefaultRegistry> scoped_registry_;
    std::shared_ptr<spool::MemorySpooler> spooler_ = std::make_shared<spool::MemorySpooler>();
    std::shared_ptr<sys::FakeLibraryLoader> loader_ = std::make_shared<sys::FakeLibraryLoader>();
    std::vector<ui::HWND> made_;
    int host_value_ = 1;
};

// The path of libovsw27z.so in this build.
std::string LibraryPath();

}  // namespace ov::sw::testing
