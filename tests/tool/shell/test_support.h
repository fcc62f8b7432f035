#pragma once
// Shared pieces of the shell tests: an in-memory machine (spooler, registry,
// resolver, status manager library) for the start-up and selection code, and
// a child process of the real program with its output captured.

#include <sys/types.h>

#include <cstdint>
#include <filesystem>
#include <initializer_list>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/net/resolver.h"
#include "platform/registry/memory_registry.h"
#include "platform/spooler/memory_spooler.h"
#include "platform/sys/library.h"
#include "platform/ui/window.h"
#include "tool/link/testing/fake_status_manager.h"

namespace ov::shell::testing {

inline constexpr char16_t kDriver[] = u"Orvo 7730cx Color Printer PCL6";
inline constexpr char16_t kModel[] = u"Model X";

// A queue as the spooler lists it.
spool::PrinterInfo2 Queue(std::u16string name, std::u16string port, std::u16string driver = kDriver,
                          std::uint32_t attributes = spool::kPrinterAttributeLocal |
                                                     spool::kPrinterAttributeEnableBidi);

// The bytes of a 32-bit value as the status manager stores it.
std::vector<std::uint8_t> Word(std::uint32_t v);

// Makes `printer` available in the fake status manager (spooler ready, no
// blocking status, "DualLM" set).
void MarkAvailable(link::testing::FakeStatusManager& srm, const std::u16string& printer);

// The fake status manager's entries as a library "OVSRM.DLL" of a fake loader.
std::shared_ptr<sys::FakeLibraryLoader> LoaderWith(const link::testing::FakeStatusManager& srm);

// Registry text of the Vigilor's printers key with one model record per
// driver, for MemoryRegistry::ImportText.
std::string PrintersKeyText(const std::map<std::u16string, std::u16string>& model_of_driver);

// The address 192.0.2.<last>.
net::Address V4(std::uint8_t last);

// Top-level windows of the Vantrel's window class, of process `pid` (0: any).
std::vector<ui::HWND> VantrelWindows(std::uint32_t pid = 0);

// Handles what is pending on this thread until `done` holds or `ms` of real
// time have passed. Returns `done()` at the end.
bool PumpUntil(const std::function<bool()>& done, int ms = 20000);

// The program under test, started with its output going to files.
class Program {
  public:
    // Starts `program` (default: build/bin/ovtb27z) with the arguments.
    explicit Program(std::vector<std::string> args, std::filesystem::path program = {});
    ~Program();
    Program(const Program&) = delete;
    Program& operator=(const Program&) = delete;

    static std::filesystem::path BinaryPath();

    bool started() const { return pid_ > 0; }
    pid_t pid() const { return pid_; }
    // Waits for the end (pumping this thread's messages meanwhile); false
    // when it did not end within `ms` of real time.
    bool Wait(int ms = 20000);
    int exit_code() const { return exit_code_; }
    void Signal(int sig);
    std::string Stdout() const;
    std::string Stderr() const;

  private:
    pid_t pid_ = -1;
    int exit_code_ = -1;
    std::filesystem::path out_, err_;
};

}  // namespace ov::shell::testing
