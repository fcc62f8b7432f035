#pragma once
// Shared pieces of the simulator tests: a private folder per test and the
// framing that hosts put around PJL requests.

#include <cstdlib>
#include <filesystem>
#include <string>
#include <string_view>
#include <system_error>

#include "outside/printersim/core/config.h"

namespace ov::printersim::test {

class TempDir {
  public:
    TempDir() {
        std::string pattern =
            (std::filesystem::temp_directory_path() / "printersim-XXXXXX").string();
        path_ =
            ::mkdtemp(pattern.data()) ? std::filesystem::path(pattern) : std::filesystem::path();
    }
    ~TempDir() {
        std::error_code ec;
        if (!path_.empty()) std::filesystem::remove_all(path_, ec);
    }
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    const std::filesystem::path& path() const { return path_; }

  private:
    std::filesystem::path path_;
};

// A request as the host frames it: UEL, the command lines, UEL.
inline std::string Framed(std::string_view commands) {
    return "\x1b%-12345X" + std::string(commands) + "\x1b%-12345X";
}

// A default printer whose files live in `dir`.
inline PrinterConfig TestPrinter(const std::filesystem::path& dir, std::string name = "P1") {
    auto p = DefaultPrinterConfig(std::move(name));
    p.state_file = dir / (p.name + ".state");
    p.output_dir = dir / (p.name + "-out");
    return p;
}

}  // namespace ov::printersim::test
