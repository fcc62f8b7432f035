// The library and the service when things go wrong: no service, a service
// that stops answering, a client that sends nonsense, a second service, and
// registry writes outside their place.

#include <linux/sockios.h>
#include <poll.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <sys/un.h>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <thread>

#include "outside/srm-protocol/protocol.h"
#include "outside/srm-protocol/socket.h"
#include "platform/registry/registry.h"
#include "tests/outside/srm/test_util.h"

namespace ov::srm::testing {
namespace {

using namespace std::string_literals;

// Every entry of the library called once on `h`, with its result.
std::vector<std::pair<std::string, int>> CallEveryEntry(const Srm& srm, OVSRM_HANDLE h) {
    std::vector<std::pair<std::string, int>> out;
    std::uint8_t buf[64];
    std::uint32_t needed = 0, id = 0;
    const std::uint32_t one = 1, message = 0x500;
    auto event = ov::sync::Event::Create(ov::sync::EventKind::kManualReset, false);
    out.emplace_back("GetPrinterStatusW",
                     srm.GetPrinterStatusW(h, u"CurrentStatus", buf, sizeof buf, &needed));
    out.emplace_back("GetPrinterStatusA",
                     srm.GetPrinterStatusA(h, "CurrentStatus", buf, sizeof buf, &needed));
    out.emplace_back("GetPrinterStatusDirectA",
                     srm.GetPrinterStatusDirectA(h, "VLValue", buf, sizeof buf, &needed));
    out.emplace_back("SetPrinterStatusDirectW",
                     srm.SetPrinterStatusDirectW(h, kStartExchangeMc, &one, 4));
    out.emplace_back("SetPrinterStatusDirectA", srm.SetPrinterStatusDirectA(h, "VLValue2", "x", 1));
    out.emplace_back(
        "SetReqPrinterStatusEventW",
        srm.SetReqPrinterStatusEventW(h, kRefreshRequest, u"CurrentStatus", 28, &event, &id));
    out.emplace_back(
        "SetReqPrinterStatusEventA",
        srm.SetReqPrinterStatusEventA(h, "RefreshStatus", "CurrentStatus", 14, &event, &id));
    out.emplace_back(
        "SetReqPrinterStatusMsgW",
        srm.SetReqPrinterStatusMsgW(h, kRefreshRequest, u"CurrentStatus", 28, 1, 1125, &id));
    out.emplace_back(
        "SetReqPrinterStatusMsgA",
        srm.SetReqPrinterStatusMsgA(h, "RefreshStatus", "CurrentStatus", 14, 1, 1125, &id));
    out.emplace_back("ResSetPrinterStatus", srm.ResSetPrinterStatus(h, 1, nullptr, nullptr));
    out.emplace_back("SetNotificationMsgExW",
                     srm.SetNotificationMsgExW(h, 1, u"CurrentStatus", 1, &message, &id));
    out.emplace_back("SetNotificationMsgExA",
                     srm.SetNotificationMsgExA(h, 1, "CurrentStatus", 1, &message, &id));
    out.emplace_back("SetNotificationMsgW",
                     srm.SetNotificationMsgW(h, u"CurrentStatus", 1, message, &id));
    out.emplace_back("SetNotificationMsgA",
                     srm.SetNotificationMsgA(h, "CurrentStatus", 1, message, &id));
    out.emplace_back("KillNotificationMsg", srm.KillNotificationMsg(h, 1));
    out.emplace_back("UpdatePrinterStatusW", srm.UpdatePrinterStatusW(h, u"CurrentStatus"));
    out.emplace_back("UpdatePrinterStatusA", srm.UpdatePrinterStatusA(h, "CurrentStatus"));
    return out;
}

class RobustnessTest : public SrmTest {
  protected:
    void SetUp() override { ASSERT_TRUE(env_->ok()) << env_->why(); }
    std::unique_ptr<Env> env_ = std::make_unique<Env>(std::vector<SimPrinter>{{"P1"}});
};

TEST_F(RobustnessTest, WithoutAServiceEveryCallFailsAtOnce) {
    const Srm& srm = env_->srm();
    Handle h(srm, u"P1");
    ASSERT_EQ(h.result(), OVSRM_OK);
    auto event = ov::sync::Event::Create(ov::sync::EventKind::kManualReset, false);
    std::uint32_t id = 0;
    ASSERT_EQ(
        srm.SetReqPrinterStatusEventW(h.get(), kRefreshRequest, u"CurrentStatus", 28, &event, &id),
        OVSRM_OK);
    env_->StopService();

    // A refresh still pending ends when the service goes: its waiter is freed.
    EXPECT_TRUE(Eventually([&] { return event.Wait(0) == ov::sync::WaitResult::kSignaled; }));
    // Not a time-out: the library knows the service is gone.
    for (const auto& [entry, result] : CallEveryEntry(srm, h.get()))
        EXPECT_EQ(result, OVSRM_NOT_CONNECTED) << entry;
    OVSRM_HANDLE other = nullptr;
    EXPECT_EQ(srm.OpenManagerExW(u"P1", 0, OVSRM_MODE_STATUS_WINDOW, &other), OVSRM_NOT_CONNECTED);
    EXPECT_EQ(other, nullptr);
    EXPECT_EQ(srm.OpenManagerExA("P1", 0, OVSRM_MODE_VANTREL, &other), OVSRM_NOT_CONNECTED);
}

// A service that has just ended, as the library sees it before its reader has
// had its turn: the connection still looks open to the reader, but nothing
// written on it arrives any more. It stands at the service's socket, answers
// the first open, having stopped reading (the client's writes fail with EPIPE
// while no end of stream reaches its reader), and takes no further connection.
class JustEndedService {
  public:
    JustEndedService() {
        const auto path = wire::SocketPath();
        std::filesystem::remove(path);
        listener_ = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_un addr{};
        addr.sun_family = AF_UNIX;
        std::strncpy(addr.sun_path, path.c_str(), sizeof addr.sun_path - 1);
        ok_ = listener_ >= 0 &&
              ::bind(listener_, reinterpret_cast<const sockaddr*>(&addr), sizeof addr) == 0 &&
              ::listen(listener_, 4) == 0;
        if (ok_) thread_ = std::thread([this] { Serve(); });
    }
    ~JustEndedService() {
        stop_.store(true);
        if (thread_.joinable()) thread_.join();
        if (peer_ >= 0) ::close(peer_);
        if (listener_ >= 0) ::close(listener_);
        std::filesystem::remove(wire::SocketPath());
    }
    bool ok() const { return ok_; }

  private:
    void Serve() {
        pollfd p{listener_, POLLIN, 0};
        while (!stop_.load() && ::poll(&p, 1, 10) == 0) {
        }
        if (stop_.load()) return;
        peer_ = ::accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
        // Nobody connects again: a new connection is refused.
        ::shutdown(listener_, SHUT_RDWR);
        if (peer_ < 0) return;
        wire::FrameParser parser;
        wire::Frame open;
        char buf[4096];
        while (parser.Next(&open) != wire::FrameParser::Status::kFrame) {
            const ssize_t n = ::recv(peer_, buf, sizeof buf, 0);
            if (n <= 0) return;
            parser.Feed(buf, static_cast<std::size_t>(n));
        }
        // Reading ends before the answer goes: whatever the client sends once
        // it has its handle fails.
        ::shutdown(peer_, SHUT_RD);
        const std::string reply =
            wire::Writer().I32(OVSRM_OK).Finish(wire::Type::kReply, open.sequence);
        ::send(peer_, reply.data(), reply.size(), MSG_NOSIGNAL);
    }

    int listener_ = -1;
    int peer_ = -1;
    bool ok_ = false;
    std::atomic<bool> stop_{false};
    std::thread thread_;
};

// Undoing what was never registered asks the service all the same: whether
// the reader has noticed that the service went or not, the answer is that
// there is no service, never a complaint about the id.
TEST_F(RobustnessTest, UndoingAnUnknownIdRightAfterTheServiceWentAnswersNoService) {
    const Srm& srm = env_->srm();
    env_->StopService();
    const struct {
        const char* entry;
        int (*call)(const Srm&, OVSRM_HANDLE);
    } cases[] = {
        {"KillNotificationMsg",
         [](const Srm& s, OVSRM_HANDLE h) { return s.KillNotificationMsg(h, 7); }},
        {"ResSetPrinterStatus",
         [](const Srm& s, OVSRM_HANDLE h) {
             return s.ResSetPrinterStatus(h, 7, nullptr, nullptr);
         }},
    };
    for (const auto& c : cases) {
        JustEndedService service;
        ASSERT_TRUE(service.ok()) << c.entry;
        Handle h(srm, u"P1");
        ASSERT_EQ(h.result(), OVSRM_OK) << c.entry;
        EXPECT_EQ(c.call(srm, h.get()), OVSRM_NOT_CONNECTED) << c.entry;
    }
    // With the service there the same ids are what they always were.
    ASSERT_TRUE(env_->RestartService(ServiceArgs{}));
    Handle h(srm, u"P1");
    ASSERT_EQ(h.result(), OVSRM_OK);
    EXPECT_EQ(srm.KillNotificationMsg(h.get(), 7), OVSRM_BAD_ARGUMENT);
    EXPECT_EQ(srm.ResSetPrinterStatus(h.get(), 7, nullptr, nullptr), OVSRM_OK);
}

TEST_F(RobustnessTest, AServiceThatStopsAnsweringTimesOut) {
    const Srm& srm = env_->srm();
    Handle h(srm, u"P1");
    ASSERT_EQ(h.result(), OVSRM_OK);
    ::setenv("OV_SRM_TIMEOUT_MS", "2000", 1);
    env_->service().Signal(SIGSTOP);
    std::uint8_t buf[24];
    std::uint32_t needed = 0;
    EXPECT_EQ(srm.GetPrinterStatusW(h.get(), u"CurrentStatus", buf, 24, &needed), OVSRM_TIMEOUT);
    env_->service().Signal(SIGCONT);
    ::setenv("OV_SRM_TIMEOUT_MS", kTestRequestTimeoutMs, 1);
    EXPECT_TRUE(Eventually([&] {
        return srm.GetPrinterStatusW(h.get(), u"CurrentStatus", buf, 24, &needed) == OVSRM_OK;
    }));
}

TEST_F(RobustnessTest, HandlesAndArgumentsAreChecked) {
    const Srm& srm = env_->srm();
    OVSRM_HANDLE h = nullptr;
    EXPECT_EQ(srm.OpenManagerExW(u"No Such Queue", 0, 8, &h), OVSRM_NO_PRINTER);
    EXPECT_EQ(srm.OpenManagerExW(nullptr, 0, 8, &h), OVSRM_BAD_ARGUMENT);
    EXPECT_EQ(srm.OpenManagerExW(u"P1", 0, 8, nullptr), OVSRM_BAD_ARGUMENT);
    ASSERT_EQ(srm.OpenManagerExA("P1", 0, 3, &h), OVSRM_OK);
    ASSERT_EQ(srm.CloseManager(h), OVSRM_OK);
    // A closed or made-up handle is refused, never followed.
    EXPECT_EQ(srm.CloseManager(h), OVSRM_BAD_ARGUMENT);
    for (const auto& [entry, result] : CallEveryEntry(srm, h))
        EXPECT_EQ(result, OVSRM_BAD_ARGUMENT) << entry;
    for (const auto& [entry, result] :
         CallEveryEntry(srm, reinterpret_cast<OVSRM_HANDLE>(std::uintptr_t{0xDEADBEEF})))
        EXPECT_EQ(result, OVSRM_BAD_ARGUMENT) << entry;

    Handle ok(srm, u"P1");
    std::uint32_t needed = 0;
    EXPECT_EQ(srm.GetPrinterStatusW(ok.get(), nullptr, nullptr, 0, &needed), OVSRM_BAD_ARGUMENT);
    EXPECT_EQ(srm.SetPrinterStatusDirectW(ok.get(), kOneWayValue, nullptr, 10), OVSRM_BAD_ARGUMENT);
    const std::uint32_t messages[] = {1, 2};
    std::uint32_t id;
    EXPECT_EQ(srm.SetNotificationMsgExW(ok.get(), 2, u"A;B", 0, messages, &id), OVSRM_BAD_ARGUMENT)
        << "no window";
}

// A raw connection to the service, speaking frames by hand.
class RawClient {
  public:
    RawClient() : fd_(wire::ConnectToService(wire::SocketPath())) {}
    ~RawClient() {
        if (fd_ >= 0) ::close(fd_);
    }
    bool connected() const { return fd_ >= 0; }
    // Sends all of `bytes` (the socket does not block), or until the service
    // has closed the connection.
    void Send(const std::string& bytes) {
        std::size_t sent = 0;
        while (sent < bytes.size()) {
            const ssize_t n = ::send(fd_, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
            if (n > 0) {
                sent += static_cast<std::size_t>(n);
            } else if (n < 0 && (errno == EAGAIN || errno == EINTR)) {
                pollfd p{fd_, POLLOUT, 0};
                ::poll(&p, 1, 1000);
            } else {
                return;
            }
        }
    }
    // True once the service has read every byte sent so far.
    bool AllRead() const {
        int queued = 0;
        return ::ioctl(fd_, SIOCOUTQ, &queued) == 0 && queued == 0;
    }
    // True once the service has closed the connection (whatever it sent).
    bool Closed() {
        return Eventually([&] {
            char buf[4096];
            const ssize_t n = ::recv(fd_, buf, sizeof buf, MSG_DONTWAIT);
            return n == 0 || (n < 0 && errno != EAGAIN && errno != EINTR);
        });
    }
    // The result of the reply to `sequence`; nullopt when the service closed
    // the connection instead.
    std::optional<int> Result(std::uint32_t sequence) {
        std::optional<int> result;
        Eventually([&] {
            char buf[4096];
            const ssize_t n = ::recv(fd_, buf, sizeof buf, MSG_DONTWAIT);
            if (n == 0) return true;
            if (n < 0 && errno != EAGAIN && errno != EINTR) return true;  // reset
            if (n > 0) parser_.Feed(buf, static_cast<std::size_t>(n));
            wire::Frame f;
            while (parser_.Next(&f) == wire::FrameParser::Status::kFrame) {
                if (f.type != wire::Type::kReply || f.sequence != sequence) continue;
                wire::Reader r(f.payload);
                std::int32_t v;
                if (r.I32(&v)) result = v;
                return true;
            }
            return false;
        });
        return result;
    }

  private:
    int fd_;
    wire::FrameParser parser_;
};

TEST_F(RobustnessTest, MalformedRequestsAreRefusedAndTheServiceGoesOn) {
    struct Case {
        const char* what;
        std::string frame;
        bool open_first;
        std::optional<int> expected;  // nullopt: the connection is dropped
    } cases[] = {
        {"a request before the printer is opened",
         wire::Writer().Str16(u"CurrentStatus").Finish(wire::Type::kGet, 9), false,
         OVSRM_NO_PRINTER},
        {"an unknown message type", wire::Writer().U32(1).Finish(static_cast<wire::Type>(77), 9),
         true, OVSRM_BAD_ARGUMENT},
        {"a payload cut short", "\x0A\x00\x00\x00\x02\x00\x00\x00\x09\x00\x00\x00\xFF\xFF"s, true,
         OVSRM_BAD_ARGUMENT},
        {"a payload with bytes left over",
         wire::Writer().Str16(u"CurrentStatus").U32(5).Finish(wire::Type::kGet, 9), true,
         OVSRM_BAD_ARGUMENT},
        {"an unknown data form",
         wire::Writer().Str16(u"VLValue2").U8(9).Bytes("x").Finish(wire::Type::kSet, 9), true,
         OVSRM_BAD_ARGUMENT},
        {"an empty name list", wire::Writer().Str16(u"").Finish(wire::Type::kSubscribe, 9), true,
         OVSRM_BAD_ARGUMENT},
        {"a frame longer than any frame", "\xFF\xFF\xFF\x7F\x02\x00\x00\x00\x09\x00\x00\x00"s, true,
         std::nullopt},
        {"flags nobody defined", "\x08\x00\x00\x00\x02\x00\x01\x00\x09\x00\x00\x00"s, true,
         std::nullopt},
    };
    for (const auto& c : cases) {
        RawClient raw;
        ASSERT_TRUE(raw.connected()) << c.what;
        if (c.open_first) {
            raw.Send(wire::Writer().U32(8).Str16(u"P1").Finish(wire::Type::kOpen, 1));
            ASSERT_EQ(raw.Result(1), OVSRM_OK) << c.what;
        }
        raw.Send(c.frame);
        EXPECT_EQ(raw.Result(9), c.expected) << c.what;
    }
    // Still serving.
    Handle h(env_->srm(), u"P1");
    ASSERT_EQ(h.result(), OVSRM_OK);
    EXPECT_TRUE(h.RefreshAndWait());
}

// Unfinished frames are held for all clients together only up to a limit:
// the client whose bytes go over it is dropped, the others are served on.
TEST_F(RobustnessTest, HalfSentFramesOfManyClientsAreHeldWithinALimit) {
    // The start of a frame of the largest size: its header and `body` bytes.
    auto frame_start = [](std::size_t body) {
        std::string bytes = wire::Writer().Finish(wire::Type::kGet, 9);
        const std::uint32_t length = wire::kMaxFrameBytes;
        std::memcpy(bytes.data(), &length, sizeof length);  // little endian, as the wire
        return bytes + std::string(body, 'x');
    };
    const std::size_t header = frame_start(0).size();
    const std::size_t full_body = 4 + wire::kMaxFrameBytes - header;

    // Six clients, each half a frame: three frames held.
    std::vector<std::unique_ptr<RawClient>> held;
    for (int i = 0; i < 6; ++i) {
        held.push_back(std::make_unique<RawClient>());
        ASSERT_TRUE(held.back()->connected());
        held.back()->Send(frame_start(full_body / 2));
        ASSERT_TRUE(Eventually([&] { return held.back()->AllRead(); }));
    }
    // A seventh that sends all but the last byte of one goes over the limit
    // of four.
    RawClient greedy;
    greedy.Send(frame_start(full_body - 1));
    EXPECT_TRUE(greedy.Closed());
    // The first finishes its frame and is answered (nothing is open on it).
    held.front()->Send(std::string(full_body - full_body / 2, 'x'));
    EXPECT_EQ(held.front()->Result(9), OVSRM_NO_PRINTER);
    Handle h(env_->srm(), u"P1");
    ASSERT_EQ(h.result(), OVSRM_OK);
    EXPECT_TRUE(h.RefreshAndWait());
}

TEST_F(RobustnessTest, OneServicePerStateRoot) {
    // A second one refuses to start and leaves the first one's socket alone.
    ServiceProcess second(ServiceArgs{});
    EXPECT_FALSE(second.ok());
    EXPECT_EQ(second.Wait(), 3);
    Handle h(env_->srm(), u"P1");
    EXPECT_EQ(h.result(), OVSRM_OK);

    // A service that died leaves its socket file; the next one replaces it.
    env_->service().Signal(SIGKILL);
    env_->service().Wait();
    ASSERT_TRUE(std::filesystem::exists(wire::SocketPath()));
    ASSERT_TRUE(env_->RestartService(ServiceArgs{}));
    Handle again(env_->srm(), u"P1");
    EXPECT_EQ(again.result(), OVSRM_OK);
}

TEST_F(RobustnessTest, RegistryWritesStayBelowTheOrvoKey) {
    const Srm& srm = env_->srm();
    const std::uint32_t number = 1036;
    const char text[] = "C:\\Orvo\\Help";
    const std::uint8_t blob[] = {1, 2, 3};
    EXPECT_EQ(srm.RegSetValueHKLM("SOFTWARE\\Orvo\\Vigilor\\Test", "Number", 4, &number, 4),
              OVSRM_OK);
    EXPECT_EQ(srm.RegSetValueHKLM("software\\orvo\\Vigilor\\Test", "Text", 1, text, sizeof text),
              OVSRM_OK);
    EXPECT_EQ(srm.RegSetValueHKLM("SOFTWARE\\Orvo\\Vigilor\\Test", "Blob", 3, blob, 3), OVSRM_OK);

    auto& r = reg::DefaultRegistry();
    reg::DWORD got = 0;
    EXPECT_EQ(reg::ReadDword(r, reg::HKEY_LOCAL_MACHINE, u"SOFTWARE\\Orvo\\Vigilor\\Test",
                             u"Number", &got),
              reg::ERROR_SUCCESS);
    EXPECT_EQ(got, 1036u);
    std::u16string s;
    EXPECT_EQ(reg::ReadString(r, reg::HKEY_LOCAL_MACHINE, u"SOFTWARE\\Orvo\\Vigilor\\Test", u"Text",
                              1024, &s),
              reg::ERROR_SUCCESS);
    EXPECT_EQ(s, u"C:\\Orvo\\Help");

    struct Case {
        const char* what;
        const char* key;
        std::uint32_t type;
        std::uint32_t size;
    } refused[] = {
        {"another vendor", "SOFTWARE\\Other\\Key", 4, 4},
        {"the system", "SYSTEM\\CurrentControlSet", 4, 4},
        {"the Orvo key itself", "SOFTWARE\\Orvo\\", 4, 4},
        {"a prefix that only looks alike", "SOFTWARE\\Orvovirus\\Key", 4, 4},
        {"a number of the wrong size", "SOFTWARE\\Orvo\\Key", 4, 2},
        {"an unknown type", "SOFTWARE\\Orvo\\Key", 7, 4},
    };
    for (const auto& c : refused) {
        EXPECT_EQ(srm.RegSetValueHKLM(c.key, "V", c.type, &number, c.size), OVSRM_BAD_ARGUMENT)
            << c.what;
    }
    reg::UniqueKey key;
    EXPECT_EQ(reg::OpenKey(r, reg::HKEY_LOCAL_MACHINE, u"SOFTWARE\\Other", reg::KEY_READ, &key),
              reg::ERROR_FILE_NOT_FOUND);
    EXPECT_EQ(reg::OpenKey(r, reg::HKEY_LOCAL_MACHINE, u"SOFTWARE\\Orvo\\Key", reg::KEY_READ, &key),
              reg::ERROR_FILE_NOT_FOUND);
}

}  // namespace
}  // namespace ov::srm::testing
