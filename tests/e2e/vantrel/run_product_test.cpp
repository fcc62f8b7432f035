// scripts/run-product.sh: the demo environment, the Vigilor host and the
// Vantrel start, and whichever way the run ends, nothing is left running.

#include <gtest/gtest.h>
#include <signal.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <string>

#include "tests/outside/srm/support/srm_env.h"

namespace ov::e2e {
namespace {

namespace fs = std::filesystem;
using srm::testing::Child;
using srm::testing::Eventually;

// Sets environment variables for the object's life.
class ScopedEnv {
  public:
    ScopedEnv(std::initializer_list<std::pair<const char*, std::string>> values) {
        for (const auto& [name, value] : values) {
            const char* old = std::getenv(name);
            old_[name] = old ? std::optional<std::string>(old) : std::nullopt;
            ::setenv(name, value.c_str(), 1);
        }
    }
    ~ScopedEnv() {
        for (const auto& [name, value] : old_) {
            if (value)
                ::setenv(name.c_str(), value->c_str(), 1);
            else
                ::unsetenv(name.c_str());
        }
    }

  private:
    std::map<std::string, std::optional<std::string>> old_;
};

// A process that runs (a zombie that nobody reaped yet does not).
bool Running(pid_t pid) {
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string line;
    if (!std::getline(stat, line)) return false;
    const auto close = line.rfind(')');
    return close != std::string::npos && close + 2 < line.size() && line[close + 2] != 'Z';
}

std::optional<pid_t> PidIn(const fs::path& file) {
    std::ifstream in(file);
    long pid = 0;
    if (in >> pid && pid > 0) return static_cast<pid_t>(pid);
    return std::nullopt;
}

enum class End {
    kVantrelEnds,  // the Vantrel is told to end (as when its window closes)
    kCtrlC,        // SIGINT to the script
    kTerminate,    // SIGTERM to the script
};

class RunProductTest : public ::testing::TestWithParam<End> {
  protected:
    void SetUp() override {
        std::string pattern = (fs::temp_directory_path() / "run-product-XXXXXX").string();
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        runtime_ = pattern;
    }
    void TearDown() override {
        std::error_code ec;
        fs::remove_all(runtime_, ec);
    }
    fs::path runtime_;
};

TEST_P(RunProductTest, NothingIsLeftRunning) {
    ScopedEnv env({{"OV_BUILD_DIR", OV_TEST_BIN_DIR},
                   {"XDG_RUNTIME_DIR", runtime_.string()},
                   {"DISPLAY", ""},
                   {"WAYLAND_DISPLAY", ""},
                   {"OV_UI", "headless"}});
    Child script("/bin/bash", {(srm::testing::SourceRoot() / "scripts/run-product.sh").string()});
    ASSERT_TRUE(script.started());

    const std::string out = script.ReadUntil("starting the Vantrel");
    ASSERT_NE(out.find("starting the Vantrel"), std::string::npos) << out;
    EXPECT_NE(out.find("no display"), std::string::npos) << out;
    const std::string marker = "demo environment in ";
    const auto at = out.find(marker);
    ASSERT_NE(at, std::string::npos) << out;
    const fs::path dir = out.substr(at + marker.size(), out.find('\n', at) - at - marker.size());
    EXPECT_EQ(dir.parent_path(), runtime_) << "the folder is made under XDG_RUNTIME_DIR";
    EXPECT_NE(out.find((dir / "screenshots").string()), std::string::npos) << out;

    ASSERT_TRUE(Eventually([&] { return PidIn(dir / "ovtb27z.pid").has_value(); }));
    std::map<std::string, pid_t> pids;
    // Whatever the test finds, it leaves nothing behind: a program left over
    // would also keep the test's output open and its runner waiting.
    struct Leftovers {
        std::map<std::string, pid_t>& pids;
        ~Leftovers() {
            for (const auto& [name, pid] : pids)
                if (Running(pid)) ::kill(pid, SIGKILL);
        }
    } leftovers{pids};
    for (const char* name : {"printersim", "vigilor-service", "vigilor-host", "ovtb27z"}) {
        const auto pid = PidIn(dir / (std::string(name) + ".pid"));
        ASSERT_TRUE(pid) << name;
        pids[name] = *pid;
        EXPECT_TRUE(Running(*pid)) << name;
    }
    // The pid file is written as the script starts the Vantrel: the signal
    // below is for the Vantrel, not for the shell that is about to become it.
    ASSERT_TRUE(Eventually([&] {
        std::error_code ec;
        const auto exe = fs::read_symlink("/proc/" + std::to_string(pids["ovtb27z"]) + "/exe", ec);
        return !ec && exe.filename() == "ovtb27z";
    }));

    int expected = -1;
    switch (GetParam()) {
        case End::kVantrelEnds:
            ::kill(pids["ovtb27z"], SIGTERM);
            break;
        case End::kCtrlC:
            script.Signal(SIGINT);
            expected = 130;
            break;
        case End::kTerminate:
            script.Signal(SIGTERM);
            expected = 143;
            break;
    }
    const int code = script.Wait();
    EXPECT_NE(code, -1) << "the script did not end";
    if (expected != -1) {
        EXPECT_EQ(code, expected);
    }
    EXPECT_NE(script.ReadAll().find("stopped; logs in"), std::string::npos);
    for (const auto& [name, pid] : pids)
        EXPECT_TRUE(Eventually([pid = pid] { return !Running(pid); })) << name << " still runs";
}

INSTANTIATE_TEST_SUITE_P(E2e, RunProductTest,
                         ::testing::Values(End::kVantrelEnds, End::kCtrlC, End::kTerminate),
                         [](const ::testing::TestParamInfo<End>& info) {
                             switch (info.param) {
                                 case End::kVantrelEnds:
                                     return "VantrelEnds";
                                 case End::kCtrlC:
                                     return "CtrlC";
                                 case End::kTerminate:
                                     return "Terminate";
                             }
                             return "";
                         });

}  // namespace
}  // namespace ov::e2e
