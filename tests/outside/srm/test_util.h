#pragma once
// What the process-level tests share: a fixture with a scaled clock and a
// window that records the messages posted to it.

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <string>
#include <vector>

#include "common/status_record.h"
#include "platform/clock/clock.h"
#include "platform/sync/event.h"
#include "platform/text/text.h"
#include "platform/ui/window.h"
#include "tests/outside/srm/support/srm_env.h"

namespace ov::srm::testing {

// A hidden window of the test's thread that keeps every message posted to it.
class RecordingWindow {
  public:
    struct Message {
        ui::UINT message;
        ui::WPARAM wparam;
        ui::LPARAM lparam;
    };

    RecordingWindow() {
        static std::atomic<int> serial{0};
        ui::WNDCLASS wc;
        wc.name = u"SrmTestWindow" + text::FromUtf8(std::to_string(++serial));
        wc.proc = [this](ui::HWND h, ui::UINT m, ui::WPARAM w, ui::LPARAM l) -> ui::LRESULT {
            if (m >= ui::WM_USER && m < ui::WM_APP) {
                messages_.push_back({m, w, l});
                return 0;
            }
            return ui::DefWindowProc(h, m, w, l);
        };
        ui::RegisterClass(wc);
        hwnd_ = ui::CreateWindow(wc.name, u"", ui::WS_POPUP, 0, 0, 0, 0, 0, 0);
    }
    ~RecordingWindow() {
        if (hwnd_) ui::DestroyWindow(hwnd_);
    }
    ui::HWND hwnd() const { return hwnd_; }

    // Handles what has arrived; the messages so far.
    const std::vector<Message>& Pump() {
        ui::PumpPending();
        return messages_;
    }
    int Count(ui::UINT message) {
        int n = 0;
        for (const auto& m : Pump())
            n += m.message == message;
        return n;
    }
    bool WaitFor(ui::UINT message, int count = 1) {
        return Eventually([&] { return Count(message) >= count; });
    }

  private:
    ui::HWND hwnd_ = 0;
    std::vector<Message> messages_;
};

// A scaled clock for the test and the processes it starts: system time runs a
// hundred times faster than real time.
class SrmTest : public ::testing::Test {
  protected:
    ScopedScaledClock clock_{0.01};
};

inline std::uint32_t U32Of(const std::vector<std::uint8_t>& bytes) {
    return status::ReadU32(bytes, 0);
}

inline std::uint32_t WordOf(const std::vector<std::uint8_t>& current_status, int word) {
    return status::StatusWord(current_status, word);
}

// A PJL exchange straight with the printer, without the service.
inline std::string AskPrinterDirectly(int port, const std::string& commands) {
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(static_cast<std::uint16_t>(port));
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    std::string reply;
    if (::connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0) {
        const std::string framed = "\x1b%-12345X" + commands + "\x1b%-12345X";
        if (::send(fd, framed.data(), framed.size(), MSG_NOSIGNAL) ==
            static_cast<ssize_t>(framed.size())) {
            timeval tv{10, 0};
            ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv);
            char buf[4096];
            while (reply.empty() || reply.back() != '\f') {
                const ssize_t n = ::recv(fd, buf, sizeof buf, 0);
                if (n <= 0) break;
                reply.append(buf, static_cast<std::size_t>(n));
            }
        }
    }
    ::close(fd);
    return reply;
}

}  // namespace ov::srm::testing
