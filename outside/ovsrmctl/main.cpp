// ovsrmctl: a command-line client of the status manager library. It loads
// the library by name, as the deliverables do, and speaks to the status
// service only through the library's entries.
//
//   ovsrmctl get QUEUE NAME                      a value: hex, then decoded
//   ovsrmctl pjl [--timeout-ms N] QUEUE TEXT     one PJL exchange; prints the reply
//   ovsrmctl refresh [--timeout-ms N] QUEUE [NAMES]
//   ovsrmctl watch [--count N] [--timeout-ms N] QUEUE
//
// In TEXT the two characters \r and \n stand for CR and LF, \\ for a
// backslash; a line break is added when TEXT does not end with one. Times are
// milliseconds of system time. Exit status: 0 success, 1 usage, 2 the status
// manager failed (its code is printed), 3 no answer in time, 4 the value is
// not known yet.

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "common/ovsrm_api.h"
#include "common/status_record.h"
#include "outside/ovsrmctl/decode.h"
#include "platform/clock/clock.h"
#include "platform/sync/event.h"
#include "platform/sys/library.h"
#include "platform/text/text.h"
#include "platform/ui/window.h"

namespace {

using ov::text::FromUtf8;
using ov::text::ToUtf8;

// Holds function pointers into the status manager library, filled by Bind; each command uses them
// only after Bind has returned true.
struct Entries {
    PFN_OpenManagerExW open = nullptr;
    PFN_CloseManager close = nullptr;
    PFN_GetPrinterStatusW get = nullptr;
    PFN_GetPrinterStatusA get_a = nullptr;
    PFN_SetPrinterStatusDirectW set = nullptr;
    PFN_SetReqPrinterStatusEventW request_event = nullptr;
    PFN_ResSetPrinterStatus release = nullptr;
    PFN_SetNotificationMsgExW notify = nullptr;
    PFN_KillNotificationMsg kill = nullptr;
};

bool Bind(Entries* e) {
    auto& loader = ov::sys::DefaultLibraryLoader();
    auto module = loader.LoadLibraryW(u"OVSRM.DLL");
    if (!module) {
        std::fprintf(stderr, "ovsrmctl: cannot load the status manager library (error %u)\n",
                     module.error());
        return false;
    }
    bool ok = true;
    // Resolves one entry and casts it to the slot's own pointer type. A missing entry is reported,
    // but binding goes on, so every missing name is listed before Bind fails.
    auto bind = [&](const char* name, auto** slot) {
        auto proc = loader.GetProcAddress(*module, name);
        if (!proc) {
            std::fprintf(stderr, "ovsrmctl: the library lacks %s\n", name);
            ok = false;
            return;
        }
        *slot = reinterpret_cast<std::remove_pointer_t<decltype(slot)>>(*proc);
    };
    bind("OpenManagerExW", &e->open);
    bind("CloseManager", &e->close);
    bind("GetPrinterStatusW", &e->get);
    bind("GetPrinterStatusA", &e->get_a);
    bind("SetPrinterStatusDirectW", &e->set);
    bind("SetReqPrinterStatusEventW", &e->request_event);
    bind("ResSetPrinterStatus", &e->release);
    bind("SetNotificationMsgExW", &e->notify);
    bind("KillNotificationMsg", &e->kill);
    return ok;
}

// Prints the failing call and its code, then returns exit status 2 so callers can return it
// directly.
int Failed(const char* what, int code) {
    std::fprintf(stderr, "ovsrmctl: %s failed: %d\n", what, code);
    return 2;
}

// One manager handle for the life of a command.
class Manager {
  public:
    // Opens the queue in the constructor; the destructor closes the handle only if that open
    // succeeded. The Entries object is held by reference, so it must outlive the Manager.
    Manager(const Entries& e, const std::u16string& queue) : e_(e) {
        result_ = e_.open(queue.c_str(), 0, OVSRM_MODE_VANTREL, &handle_);
    }
    ~Manager() {
        if (result_ == OVSRM_OK) e_.close(handle_);
    }
    int result() const { return result_; }
    OVSRM_HANDLE handle() const { return handle_; }

  private:
    const Entries& e_;
    OVSRM_HANDLE handle_ = nullptr;
    int result_ = OVSRM_FAILED;
};

// GetPrinterStatusW with the size protocol. A value that grew between the two
// calls (a job list) is asked for again.
int ReadValue(const Entries& e, OVSRM_HANDLE h, const std::u16string& name,
              std::vector<std::uint8_t>* out) {
    int r = OVSRM_FAILED;
    for (int attempt = 0; attempt < 3; ++attempt) {
        std::uint32_t needed = 0;
        // A size query with no buffer is expected to report OVSRM_BUFFER_TOO_SMALL, with the size
        // in needed. OVSRM_OK here, with nothing read, is turned into OVSRM_FAILED, and any other
        // code is passed on.
        r = e.get(h, name.c_str(), nullptr, 0, &needed);
        if (r != OVSRM_BUFFER_TOO_SMALL) return r == OVSRM_OK ? OVSRM_FAILED : r;
        out->assign(needed, 0);
        r = e.get(h, name.c_str(), out->data(), needed, &needed);
        if (r == OVSRM_OK) {
            // The value may have shrunk since the size query, so the buffer is cut to the size the
            // second call reports.
            out->resize(needed);
            return r;
        }
        if (r != OVSRM_BUFFER_TOO_SMALL) return r;
    }
    // After three rounds in which the value kept growing, OVSRM_BUFFER_TOO_SMALL is returned.
    return r;
}

std::string Unescape(std::string_view in) {
    std::string out;
    for (std::size_t i = 0; i < in.size(); ++i) {
        if (in[i] == '\\' && i + 1 < in.size()) {
            const char next = in[i + 1];
            if (next == 'r' || next == 'n' || next == '\\') {
                out.push_back(next == 'r' ? '\r' : next == 'n' ? '\n' : '\\');
                ++i;
                continue;
            }
        }
        out.push_back(in[i]);
    }
    if (out.empty() || out.back() != '\n') out += "\r\n";
    return out;
}

int CmdGet(const Entries& e, const std::u16string& queue, const std::u16string& name) {
    Manager m(e, queue);
    if (m.result() != OVSRM_OK) return Failed("OpenManagerExW", m.result());
    std::vector<std::uint8_t> value;
    const int r = ReadValue(e, m.handle(), name, &value);
    // Exit status 4 is kept apart from a failure: the service answered but has no value yet.
    if (r == OVSRM_NO_VALUE_YET) {
        std::printf("%s: not known yet\n", ToUtf8(name).c_str());
        return 4;
    }
    if (r != OVSRM_OK) return Failed("GetPrinterStatusW", r);
    // The hex dump is always printed, before the decoding, which may be empty.
    std::printf("%s", ov::srmctl::HexDump(value).c_str());
    std::printf("%s", ov::srmctl::Decode(name, value).c_str());
    return 0;
}

int CmdPjl(const Entries& e, const std::u16string& queue, const std::string& text,
           std::uint32_t timeout_ms) {
    Manager m(e, queue);
    if (m.result() != OVSRM_OK) return Failed("OpenManagerExW", m.result());
    const std::uint32_t one = 1;
    // A busy printer (another exchange, or the service looking at it) is tried
    // again, as the Vantrel does: up to seven times, a second apart.
    int r = OVSRM_FAILED;
    for (int attempt = 0; attempt < 7; ++attempt) {
        if (attempt) ov::SystemClock().SleepMs(1000);
        // Only the two busy codes are retried. Any other result, success included, ends the loop
        // at once, so at most six one-second pauses are spent.
        r = e.set(m.handle(), ov::srm::kStartExchangeMc, &one, sizeof one);
        if (r != OVSRM_BUSY && r != OVSRM_BUSY_POLLING) break;
    }
    if (r != OVSRM_OK) return Failed("opening the exchange", r);
    // The request is wrapped in the same escape sequence on both sides. Its size is given in
    // bytes, including the UTF-16 terminator: (characters + 1) * 2.
    const std::u16string framed =
        u"\x1b%-12345X" + ov::text::FromAnsi(Unescape(text)) + u"\x1b%-12345X";
    r = e.set(m.handle(), ov::srm::kExchangeRead, framed.c_str(),
              static_cast<std::uint32_t>((framed.size() + 1) * 2));
    int status = 0;
    if (r != OVSRM_OK) {
        status = Failed("sending the request", r);
    } else {
        const auto start = ov::SystemClock().NowMs();
        std::string reply;
        // Each round asks for the response again and reads it in its ANSI form; the reply is
        // complete when its last character is a form feed. The time check comes after the read, so
        // at least one read happens even with a zero timeout.
        for (;;) {
            e.set(m.handle(), ov::srm::kExchangeRead, ov::srm::kGetResponse, 22);
            std::uint32_t needed = 0;
            if (e.get_a(m.handle(), ov::srm::kReplyValue, nullptr, 0, &needed) ==
                OVSRM_BUFFER_TOO_SMALL) {
                std::string buf(needed, '\0');
                if (e.get_a(m.handle(), ov::srm::kReplyValue, buf.data(), needed, &needed) ==
                    OVSRM_OK)
                    reply.assign(buf.c_str());
            }
            if (!reply.empty() && reply.back() == '\f') break;
            if (ov::SystemClock().NowMs() - start >= timeout_ms) {
                std::fprintf(stderr, "ovsrmctl: no complete reply in time\n");
                status = 3;
                break;
            }
            ov::SystemClock().SleepMs(50);
        }
        // Whatever was read is printed even when the wait timed out, and a newline is added if the
        // reply lacks one.
        std::fwrite(reply.data(), 1, reply.size(), stdout);
        if (!reply.empty() && reply.back() != '\n') std::fputc('\n', stdout);
    }
    // Once the exchange is open, it is ended on both the success and the failure paths, so a
    // failed send does not leave it open.
    e.set(m.handle(), ov::srm::kExchangeEnd, &one, sizeof one);
    return status;
}

int CmdRefresh(const Entries& e, const std::u16string& queue, std::u16string names,
               std::uint32_t timeout_ms) {
    Manager m(e, queue);
    if (m.result() != OVSRM_OK) return Failed("OpenManagerExW", m.result());
    // With no names given, every catalogue entry marked as a refresh member is requested, joined
    // with semicolons.
    if (names.empty()) {
        for (const auto& entry : ov::status::kCatalogue) {
            if (!entry.refresh_member) continue;
            if (!names.empty()) names += u';';
            names += entry.name;
        }
    }
    // The event is manual-reset and starts unsignalled, so a signal that arrives before Wait
    // starts is still seen.
    auto event = ov::sync::Event::Create(ov::sync::EventKind::kManualReset, false);
    std::uint32_t id = 0;
    const int r = e.request_event(m.handle(), ov::srm::kRefreshRequest, names.c_str(),
                                  static_cast<std::uint32_t>((names.size() + 1) * 2), &event, &id);
    if (r != OVSRM_OK) return Failed("SetReqPrinterStatusEventW", r);
    const auto waited = event.Wait(timeout_ms);
    // The request is released whether or not the wait succeeded, before the result is judged.
    e.release(m.handle(), id, nullptr, nullptr);
    if (waited != ov::sync::WaitResult::kSignaled) {
        std::fprintf(stderr, "ovsrmctl: the refresh did not complete in time\n");
        return 3;
    }
    std::printf("refreshed %s\n", ToUtf8(names).c_str());
    return 0;
}

// Set only by the SIGINT and SIGTERM handlers and read on the watch window's timer tick, so a stop
// takes effect at the next 100 ms tick.
volatile std::sig_atomic_t g_stop = 0;
// Message number for FWStatus, which is watched as well as the catalogue entries.
constexpr ov::ui::UINT kFwStatusMessage = 1100;

int CmdWatch(const Entries& e, const std::u16string& queue, int count, std::uint32_t timeout_ms) {
    Manager m(e, queue);
    if (m.result() != OVSRM_OK) return Failed("OpenManagerExW", m.result());

    // names maps each notification message back to its value name. joined and messages are passed
    // together to the library, so their order must match; add keeps them in step by appending to
    // both.
    std::map<ov::ui::UINT, std::u16string> names;
    std::u16string joined;
    std::vector<std::uint32_t> messages;
    auto add = [&](std::u16string_view name, ov::ui::UINT message) {
        if (!joined.empty()) joined += u';';
        joined += name;
        messages.push_back(message);
        names[message] = std::u16string(name);
    };
    for (const auto& entry : ov::status::kCatalogue)
        add(entry.name, entry.message);
    add(ov::status::kFWStatus, kFwStatusMessage);

    int seen = 0;
    const std::uint64_t kTick = 1;
    const auto started = ov::SystemClock().NowMs();
    ov::ui::WNDCLASS wc;
    wc.name = u"OvsrmctlWatch";
    wc.proc = [&](ov::ui::HWND hwnd, ov::ui::UINT msg, ov::ui::WPARAM wp,
                  ov::ui::LPARAM lp) -> ov::ui::LRESULT {
        const auto it = names.find(msg);
        if (it != names.end()) {
            if (count > 0 && seen >= count) return 0;  // already done; the loop is ending
            std::vector<std::uint8_t> value;
            // The value is read when the message is handled, so it shows the value at that moment,
            // not at the time of the change.
            const int r = ReadValue(e, m.handle(), it->second, &value);
            std::printf("%s changed", ToUtf8(it->second).c_str());
            if (r == OVSRM_OK)
                std::printf(": %s", ov::srmctl::OneLine(it->second, value).c_str());
            else
                std::printf(" (read failed: %d)", r);
            std::printf("\n");
            std::fflush(stdout);
            // A count of 0 means no limit; otherwise the loop ends with exit code 0 after the
            // count-th change.
            if (count > 0 && ++seen >= count) ov::ui::PostQuitMessage(0);
            return 0;
        }
        // The timer tick ends the loop with 0 after a signal, or with 3 once the timeout has
        // passed. An infinite timeout skips the time check.
        if (msg == ov::ui::WM_TIMER && wp == kTick) {
            if (g_stop ||
                (timeout_ms != ov::kInfinite && ov::SystemClock().NowMs() - started >= timeout_ms))
                ov::ui::PostQuitMessage(g_stop ? 0 : 3);
            return 0;
        }
        return ov::ui::DefWindowProc(hwnd, msg, wp, lp);
    };
    if (!ov::ui::RegisterClass(wc)) return Failed("RegisterClass", -1);
    // Hidden: it exists only to receive the notifications.
    const ov::ui::HWND window =
        ov::ui::CreateWindow(wc.name, u"ovsrmctl watch", ov::ui::WS_POPUP, 0, 0, 0, 0, 0, 0);
    if (!window) return Failed("CreateWindow", -1);
    std::uint32_t registration = 0;
    const int r = e.notify(m.handle(), static_cast<std::uint32_t>(messages.size()), joined.c_str(),
                           window, messages.data(), &registration);
    if (r != OVSRM_OK) {
        ov::ui::DestroyWindow(window);
        return Failed("SetNotificationMsgExW", r);
    }
    std::printf("watching %s\n", ToUtf8(queue).c_str());
    std::fflush(stdout);
    ov::ui::SetTimer(window, kTick, 100);
    const int exit_code = ov::ui::RunMessageLoop();
    // The notification registration is removed before the window that receives its messages is
    // destroyed.
    e.kill(m.handle(), registration);
    ov::ui::DestroyWindow(window);
    if (exit_code == 3) std::fprintf(stderr, "ovsrmctl: time-out\n");
    return exit_code;
}

int Usage() {
    std::fputs(
        "usage: ovsrmctl get QUEUE NAME\n"
        "       ovsrmctl pjl [--timeout-ms N] QUEUE TEXT\n"
        "       ovsrmctl refresh [--timeout-ms N] QUEUE [NAMES]\n"
        "       ovsrmctl watch [--count N] [--timeout-ms N] QUEUE\n",
        stderr);
    return 1;
}

// Rejects empty text, trailing characters and values out of range for unsigned long.
bool ParseNumber(const char* text, unsigned long* out) {
    char* end = nullptr;
    errno = 0;
    const unsigned long v = std::strtoul(text, &end, 10);
    if (!*text || *end || errno) return false;
    *out = v;
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) return Usage();
    const std::string command = argv[1];
    // Sets the default timeouts: none for watch, 30 seconds for refresh and 10 seconds otherwise;
    // --timeout-ms overrides them.
    std::uint32_t timeout_ms = command == "watch" ? ov::kInfinite : 10000;
    if (command == "refresh") timeout_ms = 30000;
    int count = 0;
    std::vector<std::string> args;
    for (int i = 2; i < argc; ++i) {
        const std::string a = argv[i];
        unsigned long v = 0;
        // Options may appear anywhere after the command. An option name with no argument after it
        // is taken as a positional argument.
        if ((a == "--timeout-ms" || a == "--count") && i + 1 < argc) {
            // Values of 0xFFFFFFFF and above are refused, so at most 0xFFFFFFFE ms can be given. A
            // count is capped at one million.
            if (!ParseNumber(argv[++i], &v) || v >= 0xFFFFFFFFul) return Usage();
            if (a == "--count")
                count = static_cast<int>(std::min(v, 1000000ul));
            else
                timeout_ms = static_cast<std::uint32_t>(v);
            continue;
        }
        args.push_back(a);
    }

    // The watch window lives in the headless window system unless told otherwise.
    if (command == "watch") ::setenv("OV_UI", "headless", 0);
    std::signal(SIGINT, [](int) { g_stop = 1; });
    std::signal(SIGTERM, [](int) { g_stop = 1; });

    // The library is bound only after a command and its argument count have matched, so a usage
    // error never loads it.
    Entries e;
    if (command == "get" && args.size() == 2) {
        if (!Bind(&e)) return 2;
        return CmdGet(e, FromUtf8(args[0]), FromUtf8(args[1]));
    }
    if (command == "pjl" && args.size() == 2) {
        if (!Bind(&e)) return 2;
        return CmdPjl(e, FromUtf8(args[0]), args[1], timeout_ms);
    }
    if (command == "refresh" && (args.size() == 1 || args.size() == 2)) {
        if (!Bind(&e)) return 2;
        return CmdRefresh(e, FromUtf8(args[0]), args.size() == 2 ? FromUtf8(args[1]) : u"",
                          timeout_ms);
    }
    if (command == "watch" && args.size() == 1) {
        if (!Bind(&e)) return 2;
        return CmdWatch(e, FromUtf8(args[0]), count, timeout_ms);
    }
    return Usage();
}
