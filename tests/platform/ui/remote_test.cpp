// Windows of another process: found by class name, asked with a message
// carrying an atom value, calls in both directions, and a peer that died.

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "platform/clock/clock.h"
#include "platform/paths/paths.h"
#include "platform/ui/window.h"
#include "tests/platform/ui/peer_messages.h"
#include "tests/platform/ui/testing/harness.h"
#include "tests/support/tied_spawn.h"

extern char** environ;

namespace ov::ui {
namespace {

constexpr char16_t kClass[] = u"OVVantrelWndClassPeerTest";
constexpr ATOM kAtom = 0xC123;

// The peer program is built next to the test program.
std::filesystem::path PeerProgram() {
    std::error_code ec;
    auto self = std::filesystem::read_symlink("/proc/self/exe", ec);
    if (!ec) return self.parent_path() / "ovui_peer";
    const char* bin = std::getenv("OV_TEST_BIN");
    return std::filesystem::path(bin ? bin : ".") / "tests" / "ovui_peer";
}

pid_t StartPeer() {
    std::string prog = PeerProgram().string();
    std::string cls = "OVVantrelWndClassPeerTest";
    std::string atom = std::to_string(kAtom);
    char* argv[] = {prog.data(), cls.data(), atom.data(), nullptr};
    pid_t pid = 0;
    if (::ov::testproc::SpawnTied(&pid, prog.c_str(), nullptr, argv, environ) != 0) return 0;
    return pid;
}

// The peer's window, once it is up (bounded wait on the system clock).
HWND FindPeerWindow(pid_t pid) {
    for (int attempt = 0; attempt < 500; ++attempt) {
        HWND found = 0;
        EnumWindows(
            [&](HWND h, LPARAM) {
                if (GetWindowProcessId(h) == static_cast<std::uint32_t>(pid) &&
                    GetClassName(h, 260).starts_with(u"OVVantrelWndClass")) {
                    found = h;
                    return false;
                }
                return true;
            },
            0);
        if (found) return found;
        SystemClock().SleepMs(20);
    }
    return 0;
}

int WaitExit(pid_t pid) {
    int status = 0;
    if (::waitpid(pid, &status, 0) != pid) return -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

class RemoteTest : public ::testing::Test {
  protected:
    testing::UiTestScope scope_;
};

TEST_F(RemoteTest, FindsAnotherProcessesWindowAndAsksItWithAnAtom) {
    pid_t pid = StartPeer();
    ASSERT_GT(pid, 0);
    HWND peer = FindPeerWindow(pid);
    ASSERT_TRUE(peer) << "the peer's window did not appear";
    EXPECT_EQ(GetClassName(peer), kClass);
    EXPECT_EQ(GetClassName(peer, 17), u"OVVantrelWndClass");
    EXPECT_TRUE(IsWindow(peer));
    EXPECT_EQ(SendMessage(peer, peer::kAskAtom, kAtom), 1);
    EXPECT_EQ(SendMessage(peer, peer::kAskAtom, kAtom + 1), 0);

    // A pointer-carrying message never leaves the process: the sender keeps
    // it, and a receiver that keeps it refuses it from a sender that does not.
    KeepMessagesInProcess({peer::kPointer});
    EXPECT_EQ(SendMessage(peer, peer::kPointer, 1234), 0);
    EXPECT_FALSE(PostMessage(peer, peer::kPointer, 1234));
    EXPECT_EQ(SendMessage(peer, peer::kPeerOnlyPointer, 1234), 0);
    PostMessage(peer, peer::kPeerOnlyPointer, 1234);
    EXPECT_EQ(SendMessage(peer, peer::kCountPointers), 0);

    // The peer's handler calls back into this process while we wait.
    WNDCLASS wc;
    wc.name = u"RemoteCallee";
    wc.proc = [](HWND h, UINT m, WPARAM w, LPARAM l) -> LRESULT {
        if (m == peer::kCallBack) return static_cast<LRESULT>(w) * 2;
        return DefWindowProc(h, m, w, l);
    };
    RegisterClass(wc);
    HWND mine = CreateWindow(u"RemoteCallee", u"", WS_OVERLAPPED, 0, 0, 10, 10, 0, 0);
    EXPECT_EQ(SendMessage(peer, peer::kAskBack, static_cast<WPARAM>(mine), 20), 41);

    EXPECT_TRUE(PostMessage(peer, peer::kQuit, 9));
    EXPECT_EQ(WaitExit(pid), 9);
    // Gone: nothing blocks, nothing answers.
    EXPECT_FALSE(IsWindow(peer));
    EXPECT_EQ(SendMessage(peer, peer::kAskAtom, kAtom), 0);
    EXPECT_FALSE(
        std::filesystem::exists(paths::RuntimeDir() / "ui" / (std::to_string(pid) + ".sock")));
    DestroyWindow(mine);
}

TEST_F(RemoteTest, AKilledPeerLeavesNothingThatBlocks) {
    pid_t pid = StartPeer();
    ASSERT_GT(pid, 0);
    HWND peer = FindPeerWindow(pid);
    ASSERT_TRUE(peer);
    ::kill(pid, SIGKILL);
    WaitExit(pid);
    auto sock = paths::RuntimeDir() / "ui" / (std::to_string(pid) + ".sock");
    EXPECT_TRUE(std::filesystem::exists(sock));  // left behind by the killed process
    int seen = 0;
    EnumWindows(
        [&](HWND h, LPARAM) {
            if (GetWindowProcessId(h) == static_cast<std::uint32_t>(pid)) ++seen;
            return true;
        },
        0);
    EXPECT_EQ(seen, 0);
    EXPECT_FALSE(std::filesystem::exists(sock));  // removed as stale
    EXPECT_EQ(SendMessage(peer, peer::kAskAtom, kAtom), 0);
    EXPECT_FALSE(PostMessage(peer, peer::kAskAtom, kAtom));
}

}  // namespace
}  // namespace ov::ui
