// The exchange engine end to end on the fake status manager: queries behind
// the progress dialog, readiness and busy outcomes, interruption, closing, and
// dialog-less requests.

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <ostream>
#include <string>

#include "platform/sync/event.h"
#include "platform/text/text.h"
#include "platform/ui/dialog.h"
#include "platform/ui/window.h"
#include "resources/vantrel_ids.h"
#include "tests/tool/link/engine/engine_fixture.h"
#include "tool/base/messages.h"
#include "tool/link/exchange_support.h"
#include "tool/link/pjl_message.h"
#include "tool/link/testing/requests.h"

namespace ov::link {

namespace ids = res::vantrel;
// Reply entries in failure messages.
void PrintTo(const ReplyEntry& e, std::ostream* os) {
    *os << '{' << ::testing::PrintToString(e.key) << ", " << ::testing::PrintToString(e.value)
        << '}';
}
}  // namespace ov::link

namespace ov::link::testing {
namespace {

constexpr char16_t kDeviceQuery[] = u"@PJL INFO IWADEVICE\r\n";
constexpr char16_t kTimeoutQuery[] = u"@PJL DINQUIRE TIMEOUT\r\n";

std::u16string QueryText() {
    return std::u16string(kDeviceQuery) + kTimeoutQuery;
}

class ExchangeTest : public EngineTest {
  protected:
    bool Query(ReadinessClass readiness_class = ReadinessClass::kAnyState) {
        return RequestExchange(page_->requester(),
                               testing::MakeRequest(ExchangeMode::kQuery, readiness_class, 0, 0,
                                                    QueryText(), u"")) == ExchangeResult::kDone;
    }
    // Starts the next case afresh.
    void Reset() {
        fake_.ClearCalls();
        ui::testing::ClearBoxes();
        main_->refreshes = main_->status_changes = 0;
        main_->status = {};
        main_->firmware = 0;
        page_->deliveries.clear();
    }
};

TEST_F(ExchangeTest, QueryHandsEachCompleteReplyToThePageUntilItAccepts) {
    // The printer answers in two parts; the page wants both.
    fake_.SetResponder([](const std::u16string&) {
        return std::vector<std::string>{Block("@PJL INFO IWADEVICE\r\n", "SERVICETAG=ABC123"),
                                        Block("@PJL DINQUIRE TIMEOUT\r\n", "15")};
    });
    page_->answer = [](const ReplyList& list, ui::LPARAM) -> ui::LRESULT {
        return list.Find(kTimeoutQuery) ? 0 : -1;
    };

    EXPECT_TRUE(Query());

    ASSERT_EQ(page_->deliveries.size(), 2u);
    EXPECT_EQ(page_->deliveries[0].entries.size(), 1u);
    const auto& second = page_->deliveries[1].entries;
    ASSERT_EQ(second.size(), 2u) << "the second delivery holds the entries of both replies";
    EXPECT_EQ(second[0], (ReplyEntry{kDeviceQuery, u"SERVICETAG=ABC123"}));
    EXPECT_EQ(second[1], (ReplyEntry{kTimeoutQuery, u"15"}));
    EXPECT_EQ(page_->deliveries[1].lparam, 0);
    EXPECT_TRUE(BoxTexts().empty());

    EXPECT_EQ(Requests(), std::vector<std::u16string>{FramePjl(QueryText())});
    EXPECT_EQ(fake_.ExchangesOpened(), std::vector<std::u16string>{u"VantrelUstatusStart_Send"});
    EXPECT_EQ(Writes(u"VantrelUstatusEnd"), 1u);
    EXPECT_FALSE(fake_.ExchangeOpen());
    // Nothing of the exchange is left behind.
    EXPECT_FALSE(sync::Event::OpenNamed(DataEventName(kPrinter)));
    EXPECT_FALSE(sync::Event::OpenNamed(ProgressEventName(kPrinter)));
    EXPECT_TRUE(ui::IsWindowEnabled(main_->hwnd()));
    EXPECT_TRUE(ui::IsWindowEnabled(page_->hwnd()));
    EXPECT_EQ(ctx_.progress_window.load(), 0u);
    EXPECT_FALSE(ctx_.skip_reachability_check.load());
    EXPECT_EQ(ctx_.panel_lock_state.load(), vantrel::PanelLockState::kUnknown);
}

TEST_F(ExchangeTest, FailedQueryIsReportedAndTheContextLeftToItsOwner) {
    ctx_.service_tag = u"ABC123";
    ctx_.printer_options = u"DUPLEX TRAY2";
    ctx_.auto_power_off = u"ON";
    page_->answer = [](const ReplyList&, ui::LPARAM) -> ui::LRESULT { return 2; };
    printer_.bodies[kDeviceQuery] = "SERVICETAG=ABC123";

    EXPECT_FALSE(Query());

    EXPECT_EQ(page_->deliveries.size(), 1u) << "a reply the page refuses ends the exchange";
    EXPECT_EQ(BoxTexts(), std::vector<std::u16string>{Text(ids::str::kQueryFailed)});
    // The engine only reports; the page that asked forgets the printer facts.
    EXPECT_EQ(ctx_.service_tag, u"ABC123");
    EXPECT_EQ(ctx_.printer_options, u"DUPLEX TRAY2");
    EXPECT_EQ(ctx_.auto_power_off, u"ON");
}

TEST_F(ExchangeTest, ReaderGivesUpAfterFiveReadsWithoutAnswer) {
    // The printer never answers.
    EXPECT_FALSE(Query());
    EXPECT_TRUE(page_->deliveries.empty());
    EXPECT_EQ(Writes(u"VantrelUstatusRead"), 1u + 5u) << "the request and five asks for a reply";
    EXPECT_EQ(fake_.CountCalls("GetPrinterStatusDirectA"), 5u);
    EXPECT_EQ(Writes(u"VantrelUstatusEnd"), 1u);
    EXPECT_EQ(BoxTexts(), std::vector<std::u16string>{Text(ids::str::kQueryFailed)});
}

TEST_F(ExchangeTest, ReadinessAndBusyOutcomes) {
    using enum ReadinessClass;
    struct Case {
        const char* name;
        ReadinessClass readiness_class;
        std::uint32_t firmware;
        std::array<std::uint32_t, 6> status;
        std::vector<std::uint8_t> supplies;
        std::vector<int> write_script;
        bool ok;
        int text;        // message shown when not ok
        int passes;      // VLM_STATUS_CHANGED received
        int open_tries;  // "VantrelUstatusStart_Send" writes
    };
    const std::vector<int> busy(7, OVSRM_BUSY);
    const std::vector<Case> cases = {
        {"class 0 always ready", kAnyState, 0, {}, {}, {}, true, 0, 1, 1},
        {"class 2 never ready", kNever, 0, {}, {}, {}, false, ids::str::kQueryFailed, 6, 0},
        {"class 3 blocks 180", kMachineCheck, 180, {}, {}, {}, false, ids::str::kQueryFailed, 6, 0},
        {"class 4 lets 180 pass", kEnvironmentSensor, 180, {}, {}, {}, true, 0, 1, 1},
        {"class 1 allows 187", kIdle, 187, {}, {}, {}, true, 0, 1, 1},
        {"class 1 needs a listed code",
         kIdle,
         100,
         {},
         {},
         {},
         false,
         ids::str::kQueryFailed,
         6,
         0},
        {"class 1: 185 without supply error", kIdle, 185, {}, {0, 0, 0, 0}, {}, true, 0, 1, 1},
        {"class 1: 185 with supply error 10",
         kIdle,
         185,
         {},
         {0, 10, 0, 0},
         {},
         false,
         ids::str::kQueryFailed,
         6,
         0},
        {"service busy in the status",
         kAnyState,
         0,
         {0, 0, 0x8, 0, 0, 0},
         {},
         {},
         false,
         ids::str::kQueryBusy,
         6,
         0},
        // The pass ends not ready (0) rather than busy, but a failed query
        // looks at the busy bit once more.
        {"printer off and busy",
         kAnyState,
         0,
         {0, 0x100, 0x8, 0, 0, 0},
         {},
         {},
         false,
         ids::str::kQueryBusy,
         6,
         0},
        {"state unknown",
         kAnyState,
         0,
         {0, 0x10000, 0, 0, 0, 0},
         {},
         {},
         false,
         ids::str::kQueryFailed,
         6,
         0},
        {"relay busy seven times", kAnyState, 0, {}, {}, busy, false, ids::str::kQueryBusy, 1, 7},
        {"relay fails seven times",
         kAnyState,
         0,
         {},
         {},
         std::vector<int>(7, OVSRM_FAILED),
         false,
         ids::str::kQueryFailed,
         1,
         7},
        {"relay busy six times",
         kAnyState,
         0,
         {},
         {},
         std::vector<int>(6, OVSRM_BUSY),
         true,
         0,
         1,
         7},
    };
    printer_.bodies[kDeviceQuery] = "SERVICETAG=ABC123";
    printer_.bodies[kTimeoutQuery] = "15";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Reset();
        main_->firmware = c.firmware;
        main_->status = c.status;
        fake_.SetValue(kPrinter, u"ErrSupplies", c.supplies);
        fake_.ScriptWriteResults(c.write_script);

        EXPECT_EQ(Query(c.readiness_class), c.ok);

        EXPECT_EQ(main_->status_changes, c.passes);
        EXPECT_EQ(main_->refreshes, c.passes);
        EXPECT_EQ(Writes(u"VantrelUstatusStart_Send"), static_cast<std::size_t>(c.open_tries));
        if (c.ok) {
            EXPECT_TRUE(BoxTexts().empty());
            EXPECT_EQ(page_->deliveries.size(), 1u);
        } else {
            EXPECT_EQ(BoxTexts(), std::vector<std::u16string>{Text(c.text)});
        }
        EXPECT_FALSE(fake_.ExchangeOpen());
    }
}

TEST_F(ExchangeTest, ReadinessWaitsWhileTheAddressChanges) {
    printer_.bodies[kDeviceQuery] = "SERVICETAG=ABC123";
    printer_.bodies[kTimeoutQuery] = "15";
    ctx_.address_changed.store(true);
    const std::uint64_t start = SystemClock().NowMs();

    EXPECT_TRUE(Query());

    EXPECT_FALSE(ctx_.address_changed.load()) << "the engine took note of the new address";
    EXPECT_EQ(main_->refreshes, 0) << "the first pass waits instead of refreshing";
    EXPECT_GE(SystemClock().NowMs() - start, 5000u);
}

TEST_F(ExchangeTest, SecondProgressRequestInterruptsTheRunningOne) {
    // No answer: the first exchange would read five times.
    TestPage second(ctx_);
    std::vector<ui::HWND> dialogs;
    std::optional<ExchangeResult> second_result;
    bool interrupt_seen = false;
    ui::SetThreadIdleHook([&]() -> bool {
        const ui::HWND active = ui::GetActiveWindow();
        if (!active || ui::GetDialogTemplateId(active) != ids::dlg::kProgressDialog) return false;
        if (std::find(dialogs.begin(), dialogs.end(), active) == dialogs.end())
            dialogs.push_back(active);
        if (!page_->deliveries.empty() || interrupt_seen || Writes(u"VantrelUstatusRead") == 0)
            return false;
        second_result =
            RequestExchange(second.requester(),
                            testing::MakeRequest(ExchangeMode::kQuery, ReadinessClass::kAnyState, 0,
                                                 0, QueryText(), u""));
        interrupt_seen = ctx_.interrupted.load();
        return true;
    });

    const bool first_result = Query();
    ui::SetThreadIdleHook({});

    EXPECT_EQ(second_result, ExchangeResult::kNotRun)
        << "the second request returns at once, and says that it read nothing";
    EXPECT_TRUE(interrupt_seen);
    EXPECT_EQ(dialogs.size(), 1u) << "no second progress dialog";
    EXPECT_FALSE(first_result) << "the interrupted exchange reports a failure";
    EXPECT_EQ(BoxTexts(), std::vector<std::u16string>{Text(ids::str::kQueryFailed)});
    EXPECT_LT(fake_.CountCalls("GetPrinterStatusDirectA"), 5u) << "it stopped early";
    EXPECT_EQ(Requests().size(), 1u) << "the second request sent nothing";
    EXPECT_FALSE(ctx_.interrupted.load()) << "cleared when the dialog finished";
    EXPECT_FALSE(fake_.ExchangeOpen());
}

TEST_F(ExchangeTest, ClosingDuringTheProgressDialogEndsItQuietly) {
    // At real speed for this case: the dialog gives its worker 10 s, beyond
    // any stall of a loaded machine, so a dialog that ended sooner saw its
    // worker stop.
    ScopedScaledClock real_speed(1.0);
    main_->HoldRefresh(true);  // the status refresh takes its time
    bool sent = false;
    std::uint64_t sent_at = 0;
    std::uint64_t ended_at = 0;
    ui::SetThreadIdleHook([&]() -> bool {
        const ui::HWND progress = ctx_.progress_window.load();
        if (sent || !progress || main_->refreshes == 0) return false;
        sent = true;
        // What the main window does when the Vantrel closes.
        ctx_.owner_window.store(0);
        ctx_.closing.store(true);
        sent_at = SystemClock().NowMs();
        ui::SendMessage(progress, vantrel::VLM_PROGRESS_END, static_cast<ui::WPARAM>(-1));
        ended_at = SystemClock().NowMs();
        return true;
    });

    EXPECT_FALSE(Query());
    ui::SetThreadIdleHook({});

    ASSERT_TRUE(sent);
    EXPECT_LT(ended_at - sent_at, 10000u) << "the worker stopped within the dialog's bound";
    EXPECT_TRUE(BoxTexts().empty()) << "no message while the Vantrel closes";
    EXPECT_EQ(Writes(u"VantrelUstatusStart_Send"), 0u);
    EXPECT_EQ(ctx_.progress_window.load(), 0u);
}

TEST_F(ExchangeTest, RequestsWhileTheVantrelClosesDoNothing) {
    fake_.ClearCalls();
    ctx_.owner_window.store(0);
    EXPECT_EQ(RequestExchange(page_->requester(),
                              testing::MakeRequest(ExchangeMode::kQuery, ReadinessClass::kAnyState,
                                                   0, 0, QueryText(), u"")),
              ExchangeResult::kNotRun)
        << "nobody is left to tell";
    EXPECT_TRUE(fake_.Calls().empty());
    EXPECT_FALSE(sync::Event::OpenNamed(ProgressEventName(kPrinter)));
}

// Dialog-less requests.

class DirectTest : public ExchangeTest {
  protected:
    std::optional<Outcome> RunDirect(TestPage& page, std::uint32_t flags,
                                     std::u16string_view command) {
        page.done.clear();
        EXPECT_EQ(RequestExchange(page.requester(), testing::MakeRequest(ExchangeMode::kDirect,
                                                                         ReadinessClass::kAnyState,
                                                                         0, flags, command, u"")),
                  ExchangeResult::kDone);
        EXPECT_TRUE(PumpUntil([&] { return !page.done.empty(); }));
        if (page.done.empty()) return std::nullopt;
        return page.done.front();
    }
};

TEST_F(DirectTest, OutcomesArriveAsExchangeDone) {
    printer_.bodies[kDeviceQuery] = "SERVICETAG=ABC123";
    struct Case {
        const char* name;
        std::uint32_t flags;
        std::u16string command;
        std::vector<int> write_script;
        int poll_limit;
        Outcome outcome;
        std::u16string start_key;
    };
    const std::vector<Case> cases = {
        {"answered",
         kFlagNoPanelLock,
         kDeviceQuery,
         {},
         -1,
         Outcome::Done(),
         u"VantrelUstatusStart_MC"},
        {"sent as Send",
         kFlagSendExchange,
         kDeviceQuery,
         {},
         -1,
         Outcome::Done(),
         u"VantrelUstatusStart_Send"},
        {"busy", kFlagNoPanelLock, kDeviceQuery, std::vector<int>(7, OVSRM_BUSY_POLLING), -1,
         Outcome::Busy(), u""},
        {"no answer within the poll limit",
         kFlagNoPanelLock,
         kTimeoutQuery,
         {},
         2,
         Outcome::Failed(),
         u"VantrelUstatusStart_MC"},
        {"no answer at all",
         kFlagNoPanelLock,
         kTimeoutQuery,
         {},
         -1,
         Outcome::Failed(),
         u"VantrelUstatusStart_MC"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Reset();
        fake_.ScriptWriteResults(c.write_script);
        page_->requester().SetPollLimit(c.poll_limit);

        EXPECT_EQ(RunDirect(*page_, c.flags, c.command), c.outcome);

        const auto opened = fake_.ExchangesOpened();
        if (c.start_key.empty()) {
            EXPECT_EQ(Writes(u"VantrelUstatusEnd"), 0u) << "nothing was opened, nothing closed";
        } else {
            ASSERT_FALSE(opened.empty());
            EXPECT_EQ(opened.back(), c.start_key);
            EXPECT_EQ(Writes(u"VantrelUstatusEnd"), 1u);
        }
        if (c.poll_limit != -1) {
            EXPECT_EQ(fake_.CountCalls("GetPrinterStatusA"),
                      static_cast<std::size_t>(c.poll_limit));
            EXPECT_EQ(page_->requester().poll_limit(), -1) << "an exceeded limit is set back";
        }
        if (c.command == kTimeoutQuery && c.poll_limit == -1) {
            EXPECT_EQ(fake_.CountCalls("GetPrinterStatusA"), 7u)
                << "the seventh answer that nothing is there ends it";
        }
        EXPECT_FALSE(fake_.ExchangeOpen());
        EXPECT_FALSE(sync::Event::OpenNamed(DataEventName(kPrinter)));
        EXPECT_TRUE(BoxTexts().empty()) << "the page reports the outcome itself";
    }
}

TEST_F(DirectTest, JoinsAnOpenQueryWithoutOpeningOrClosingIt) {
    // Twenty times slower than the other cases: the query reads on for about
    // twelve seconds of system time, which must leave the joining request's
    // thread (started meanwhile) more real time than a loaded machine takes
    // to run it.
    ScopedScaledClock slower(0.05);
    static constexpr char16_t kJoinQuery[] = u"@PJL DINQUIRE LANG\r\n";
    printer_.bodies[kDeviceQuery] = "SERVICETAG=ABC123";
    fake_.SetResponder([this](const std::u16string& request) {
        // The joined request's answer stays there for whoever asks.
        if (request == FramePjl(kJoinQuery))
            return std::vector<std::string>(20, Block("@PJL DINQUIRE LANG\r\n", "ENGLISH"));
        return printer_.Respond(request);
    });
    TestPage joiner(ctx_);
    joiner.requester().SetPollLimit(3);
    bool exchange_open_then = false;
    bool event_there_then = false;
    int answers = 0;
    page_->answer = [&](const ReplyList&, ui::LPARAM) -> ui::LRESULT {
        if (++answers > 1) return 0;
        // While the query's exchange is open, another page asks without a
        // dialog.
        exchange_open_then = fake_.ExchangeOpen();
        event_there_then = static_cast<bool>(sync::Event::OpenNamed(DataEventName(kPrinter)));
        EXPECT_EQ(
            RequestExchange(joiner.requester(),
                            testing::MakeRequest(ExchangeMode::kDirect, ReadinessClass::kAnyState,
                                                 0, kFlagNoPanelLock, kJoinQuery, u"")),
            ExchangeResult::kDone);
        return -1;
    };

    EXPECT_EQ(RequestExchange(page_->requester(),
                              testing::MakeRequest(ExchangeMode::kQuery, ReadinessClass::kAnyState,
                                                   0, 0, kDeviceQuery, u"")),
              ExchangeResult::kDone);
    ASSERT_TRUE(PumpUntil([&] { return !joiner.done.empty(); }));

    EXPECT_TRUE(exchange_open_then);
    EXPECT_TRUE(event_there_then);
    EXPECT_EQ(fake_.ExchangesOpened(), std::vector<std::u16string>{u"VantrelUstatusStart_Send"})
        << "the joining request opened nothing";
    EXPECT_EQ(Writes(u"VantrelUstatusEnd"), 1u) << "only the query closed the exchange";
    const auto requests = Requests();
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_EQ(requests[1], FramePjl(kJoinQuery)) << "sent into the open exchange";
    EXPECT_EQ(main_->refreshes, 1) << "the joining request skipped its readiness check";
    EXPECT_FALSE(sync::Event::OpenNamed(DataEventName(kPrinter)));
}

// Dialog-less machine checks: the printer answers the command with 0 and then
// reports the check's progress, one block at a time, until a last report
// says that the check is over.

constexpr char16_t kMachineCheck[] = u"@PJL IWAIOTCHECK FUNCTION=MAINMTR\r\n";
constexpr char kDiagHeader[] = "@PJL USTATUS IWADIAG\r\n";
// DIAGSTATUS of a progress report: the check runs, or it is over.
constexpr int kCheckRunning = 6;
constexpr int kCheckWaiting = 7;
constexpr int kCheckOver = 1;

// How the relay shows a poll that brings nothing new.
enum class Quiet {
    // The read finds no reply.
    kNothingRead,
    // The read finds the text of before again and the ask for more answers
    // that nothing came, as the status service does once the printer has
    // answered. (Before the answer the read finds nothing either way.)
    kSameText,
};

class MachineCheckTest : public DirectTest {
  protected:
    // The printer reports one block per entry of `statuses` after its answer
    // to the command; `empties` holds, for the answer and each report, how
    // many polls bring nothing before it comes.
    void Prepare(const std::vector<int>& statuses, std::vector<int> empties,
                 Quiet quiet = Quiet::kNothingRead) {
        reports_ = {Block("@PJL IWAIOTCHECK FUNCTION=MAINMTR\r\n", "0")};
        for (int status : statuses)
            reports_.push_back(Block(
                kDiagHeader, "DIAGSTATUS=" + std::to_string(status) + "\r\nFUNCTION=MAINMTR"));
        empties_ = std::move(empties);
        quiet_ = quiet;
        ASSERT_EQ(empties_.size(), reports_.size());
        // The responder runs inside the fake; the answer's empty polls are
        // scripted before the request.
        ScriptEmptyPolls(0);
        fake_.SetResponder([this](const std::u16string&) { return Arrival(0); });
        page_->answer = [this](const ReplyList& list, ui::LPARAM) -> ui::LRESULT {
            const ui::LRESULT answer = AnswerAsMachineCheck(list);
            const std::size_t next = page_->deliveries.size();
            if (answer == -1 && next < reports_.size()) {
                ScriptEmptyPolls(next);
                for (std::string& chunk : Arrival(next))
                    fake_.QueueReply(std::move(chunk));
            }
            return answer;
        };
    }

    std::optional<Outcome> RunCheck() { return RunDirect(*page_, kFlagNoPanelLock, kMachineCheck); }

    // The page saw each report alone, in order, the first `n` of them.
    void ExpectEachReportAlone(std::size_t n) const {
        std::vector<std::vector<ReplyEntry>> expected;
        for (std::size_t i = 0; i < n; ++i) {
            ReplyList entry;
            EXPECT_TRUE(ParseReply(text::FromAnsi(reports_[i]), entry));
            expected.push_back({entry.begin(), entry.end()});
        }
        std::vector<std::vector<ReplyEntry>> seen;
        for (const auto& d : page_->deliveries)
            seen.push_back(d.entries);
        EXPECT_EQ(seen, expected);
    }

  private:
    bool RepeatsText(std::size_t i) const { return i > 0 && quiet_ == Quiet::kSameText; }

    // The fake hands one queued chunk to each ask for a reply that it carries
    // out. The exchange asks once before its first read and after each
    // answer of -1, and once more after each poll that brought nothing.
    void ScriptEmptyPolls(std::size_t i) {
        const auto n = static_cast<std::size_t>(empties_[i]);
        if (RepeatsText(i)) {
            // The asks answer that nothing came and are not carried out, so
            // the reads find the last chunk again.
            fake_.ScriptWriteResults(std::vector<int>(n + 1, OVSRM_NO_VALUE_YET));
        } else {
            fake_.ScriptReadResults(std::vector<int>(n, OVSRM_NO_VALUE_YET));
        }
    }
    // Report `i` as the relay delivers it: like the status service, with
    // everything the printer has sent since the request; queued once for
    // each ask until it is read.
    std::vector<std::string> Arrival(std::size_t i) const {
        std::string since_request;
        for (std::size_t k = 0; k <= i; ++k)
            since_request += reports_[k];
        const std::size_t asks = RepeatsText(i) ? 1 : static_cast<std::size_t>(empties_[i]) + 1;
        return std::vector<std::string>(asks, since_request);
    }

    std::vector<std::string> reports_;
    std::vector<int> empties_;
    Quiet quiet_ = Quiet::kNothingRead;
};

TEST_F(MachineCheckTest, EachReportReachesThePageOnce) {
    ASSERT_NO_FATAL_FAILURE(
        Prepare({kCheckRunning, kCheckWaiting, kCheckRunning, kCheckOver}, {0, 0, 0, 0, 0}));

    EXPECT_EQ(RunCheck(), Outcome::Done());

    ExpectEachReportAlone(5);
    EXPECT_FALSE(fake_.ExchangeOpen());
}

struct PollCase {
    const char* name;
    Quiet quiet;
    std::vector<int> statuses;  // DIAGSTATUS of the progress reports
    std::vector<int> empties;   // empty polls before the answer and before each report
    Outcome outcome;
    std::size_t delivered;  // replies that reach the page
};

void PrintTo(const PollCase& c, std::ostream* os) {
    *os << c.name;
}

class EmptyPollTest : public MachineCheckTest, public ::testing::WithParamInterface<PollCase> {};

// A check runs as long as the printer keeps reporting: only the polls in a row
// that bring nothing count towards the limit of seven.
TEST_P(EmptyPollTest, OnlyEmptyPollsInARowEndTheCheck) {
    const PollCase& c = GetParam();
    ASSERT_NO_FATAL_FAILURE(Prepare(c.statuses, c.empties, c.quiet));

    EXPECT_EQ(RunCheck(), c.outcome);

    ExpectEachReportAlone(c.delivered);
    EXPECT_FALSE(fake_.ExchangeOpen());
}

// Nine reports that the check runs, then the one that it is over.
std::vector<int> LongCheck() {
    std::vector<int> statuses(9, kCheckRunning);
    statuses.push_back(kCheckOver);
    return statuses;
}

// In the cases that fail, the last report would come after the seventh empty
// poll in a row.
INSTANTIATE_TEST_SUITE_P(
    MachineCheck, EmptyPollTest,
    ::testing::Values(PollCase{"NothingReadSixTimesBeforeEachReply", Quiet::kNothingRead,
                               LongCheck(), std::vector<int>(11, 6), Outcome::Done(), 11},
                      PollCase{"NothingReadSevenTimesInARow",
                               Quiet::kNothingRead,
                               {kCheckRunning, kCheckOver},
                               {0, 3, 7},
                               Outcome::Failed(),
                               2},
                      PollCase{"SameTextSixTimesBeforeEachReply", Quiet::kSameText, LongCheck(),
                               std::vector<int>(11, 6), Outcome::Done(), 11},
                      PollCase{"SameTextSevenTimesInARow",
                               Quiet::kSameText,
                               {kCheckRunning, kCheckOver},
                               {0, 3, 7},
                               Outcome::Failed(),
                               2}),
    [](const ::testing::TestParamInfo<PollCase>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace ov::link::testing
