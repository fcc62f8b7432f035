#pragma once
// What an exchange with the printer is asked to do and how it ends: modes,
// flags, outcomes, the request fields a page carries, and the services the
// engine works with.

#include <cstdint>
#include <string>

#include "platform/net/resolver.h"
#include "platform/res/language.h"
#include "platform/sys/process.h"
#include "platform/ui/types.h"
#include "tool/link/panel_lock.h"
#include "tool/link/readiness.h"

namespace ov::spool {
class Spooler;
}  // namespace ov::spool

namespace ov::link {

class Spooler;

// What an exchange does.
enum class ExchangeMode : int {
    kQuery = 0,     // send queries, hand the replies to the page
    kApply = 1,     // send settings, maybe restart, read them back
    kOneWay = 2,    // a command without reply (report, maintenance)
    kSendFile = 3,  // a print job: a file through the spooler or bytes
    kDirect = 4,    // a query without progress dialog
};

// Flags of a request (they may be combined).
inline constexpr std::uint32_t kFlagRefuseSsfPaper = 0x20000;
inline constexpr std::uint32_t kFlagChoosePaperSize = 0x40000;
inline constexpr std::uint32_t kFlagCheckPanelLock = 0x80000;
inline constexpr std::uint32_t kFlagNoPanelLock = 0x100000;
inline constexpr std::uint32_t kFlagSendExchange = 0x200000;
inline constexpr std::uint32_t kFlagRefreshAfterRestart = 0x800000;
inline constexpr std::uint32_t kFlagRefuseSsfPaperRegistration = 0x1000000;
inline constexpr std::uint32_t kFlagNetworkSettle = 0x2000000;
inline constexpr std::uint32_t kFlagSpoolFile = 0x4000000;

// What RequestExchange tells the page that asked.
enum class ExchangeResult {
    // Modes 0 to 3: the exchange completed. Mode 4: it was started; its
    // outcome follows as VLM_EXCHANGE_DONE.
    kDone,
    // It failed or was refused; the user has seen why.
    kFailed,
    // Nothing was sent or read: a progress dialog already runs for this
    // printer (its exchange is told to stop and reports its own failure), or
    // the Vantrel is closing.
    kNotRun,
};

// How an exchange ended: done, failed (the panel-lock state says whether the
// password was refused), the Vigilor service busy with the printer, refused
// for a reason that a request flag names, or cut short because the Vantrel
// closes. It travels as VLM_PROGRESS_END's and VLM_EXCHANGE_DONE's wParam:
// 1 done, 0 failed, 2 busy, the request's flags word for a refusal, -1 closing.
class Outcome {
  public:
    enum class Kind { kFailed, kDone, kBusy, kRefused, kClosing };

    constexpr Outcome() = default;
    static constexpr Outcome Failed() { return Outcome(Kind::kFailed); }
    static constexpr Outcome Done() { return Outcome(Kind::kDone); }
    static constexpr Outcome Busy() { return Outcome(Kind::kBusy); }
    static constexpr Outcome Closing() { return Outcome(Kind::kClosing); }
    // Refused; `flags` holds the request flag that says why.
    static constexpr Outcome Refused(std::uint32_t flags) { return Outcome(Kind::kRefused, flags); }

    constexpr Kind kind() const { return kind_; }
    constexpr bool done() const { return kind_ == Kind::kDone; }
    // The flags word of a refusal; 0 otherwise.
    constexpr std::uint32_t refusal() const { return flags_; }
    constexpr bool operator==(const Outcome&) const = default;

    ui::WPARAM ToParam() const;
    static Outcome FromParam(ui::WPARAM param);

  private:
    constexpr explicit Outcome(Kind kind, std::uint32_t flags = 0) : kind_(kind), flags_(flags) {}
    Kind kind_ = Kind::kFailed;
    std::uint32_t flags_ = 0;
};

// What a worker tells its progress dialog (VLM_PROGRESS_STEP's wParam).
enum class ProgressStep : int {
    kAdvance = 0,     // one step further
    kAskRestart = 1,  // ask whether to restart the printer: 1 yes, 0 no
    kGetInfo = 2,     // the steps that also show what is being done
    kSetInfo = 3,
    kSendInfo = 4,
    kCheckPassword = 5,
};

// What a page hands the engine with each request.
struct ExchangeRequest {
    std::u16string command;    // PJL lines; mode 3 with kFlagSpoolFile: a file path
    std::u16string follow_up;  // mode 1: queries read back after the apply; mode 3: job title
    ExchangeMode mode = ExchangeMode::kQuery;
    ReadinessClass readiness_class = ReadinessClass::kAnyState;
    int restart_now = 0;  // restart after a successful apply without asking
    std::uint32_t flags = 0;
};

// What the engine works with besides the printer context.
struct LinkServices {
    // Language of the progress and password dialogs and of the messages.
    std::uint16_t lang_id = res::kEnglish;
    // Spooler for print files (mode 3 with kFlagSpoolFile); none: such
    // requests fail.
    Spooler* spooler = nullptr;
    // Scrambling key of the panel-lock password (ReadPanelKey).
    PanelKey panel_key = kDefaultPanelKey;
    // The served printer's driver (model) name: its per-model registry key.
    std::u16string driver_name{};
    // Name resolution and program start for the pages that need them; none:
    // the pages go without.
    net::Resolver* resolver = nullptr;
    sys::ProcessLauncher* launcher = nullptr;
    // The spooler whose port list gives a queue's address (Network
    // Settings); none: the process's default spooler.
    spool::Spooler* ports = nullptr;
};

}  // namespace ov::link
