// Apply, restart and print jobs: the exchanges that change the printer.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <tuple>

#include "platform/text/text.h"
#include "resources/vantrel_ids.h"
#include "tests/tool/link/engine/engine_fixture.h"
#include "tool/base/messages.h"
#include "tool/link/pjl_message.h"
#include "tool/link/restart_apply.h"
#include "tool/link/testing/recording_spooler.h"
#include "tool/link/testing/requests.h"

namespace ov::link::testing {

namespace ids = res::vantrel;

namespace {

// Tests the exchanges that change the printer: apply requests that set a value and read it back,
// one-way sends, restart handling, single-sheet-feeder refusals, spooled chart files and raw job
// sends. Each test calls RequestExchange or RequestJobSend through a test page's requester. It
// then inspects what the fake link wrote, what the page received, the message boxes shown, and the
// main window's status-change and refresh counts. The main window serves the status words and the
// bin configuration that Trays builds, and the page's answer callback judges the read-back.
// ChartTest adds a recording spooler and a second page for printing files.
constexpr char16_t kSet[] = u"@PJL DEFAULT TIMEOUT=30\r\n";
// This read-back inquiry is sent after kSet, and its answer decides whether the apply is kept.
constexpr char16_t kReadBack[] = u"@PJL DINQUIRE TIMEOUT\r\n";
constexpr char16_t kOneWay[] = u"@PJL DEFAULT CLEANDEVELOPER=ON\r\n";

// "PrinterBinConfig" with entries of (tray id, paper size, paper level).
std::vector<std::uint8_t> Trays(
    std::initializer_list<std::tuple<std::uint16_t, std::uint16_t, std::uint8_t>> entries) {
    // The layout is four header bytes, with the entry count in the first, then one 12-byte entry
    // per tray.
    std::vector<std::uint8_t> v(4, 0);
    v[0] = static_cast<std::uint8_t>(entries.size());
    for (const auto& [id, size, level] : entries) {
        // Tray id and paper size are stored low byte first: tray 2001 (0x07D1) becomes D1 07. The
        // third byte is always 1, the level is the seventh byte, and the last five bytes stay
        // zero.
        const std::uint8_t e[12] = {
            static_cast<std::uint8_t>(id & 0xFF),   static_cast<std::uint8_t>(id >> 8),   1,    0,
            static_cast<std::uint8_t>(size & 0xFF), static_cast<std::uint8_t>(size >> 8), level};
        v.insert(v.end(), e, e + 12);
    }
    return v;
}

class ApplyTest : public EngineTest {
  protected:
    ApplyTest() {
        // The default answer matches what kSet sets, so an Apply passes unless a test changes it.
        printer_.bodies[kReadBack] = "30";
        // The page compares what it set with what the printer reports now.
        page_->answer = [](const ReplyList& list, ui::LPARAM lparam) -> ui::LRESULT {
            // Only the verification pass is judged. 0 accepts it; 2, given for a missing or
            // different read-back, makes the apply fail with the send-failed box.
            if (lparam != vantrel::VERIFY_PASS) return 0;
            const ReplyEntry* e = list.Find(kReadBack);
            return e && e->value == u"30" ? 0 : 2;
        };
    }

    // This sets with kSet and reads back with kReadBack. It is true only when the whole exchange
    // reports kDone.
    bool Apply(int restart_now, std::uint32_t flags = kFlagNoPanelLock) {
        return RequestExchange(page_->requester(),
                               testing::MakeRequest(ExchangeMode::kApply, ReadinessClass::kAnyState,
                                                    restart_now, flags, kSet, kReadBack)) ==
               ExchangeResult::kDone;
    }
    // The panel-lock check is always skipped here, so only the flags under test matter.
    bool SendOneWay(std::uint32_t flags) {
        return RequestExchange(
                   page_->requester(),
                   testing::MakeRequest(ExchangeMode::kOneWay, ReadinessClass::kAnyState, 0,
                                        flags | kFlagNoPanelLock, kOneWay, u"")) ==
               ExchangeResult::kDone;
    }
    // The fake records whole framed PJL texts, so the command is compared in its framed form.
    bool Sent(std::u16string_view command) const {
        for (const auto& t : fake_.OneWayTexts())
            if (t == FramePjl(command)) return true;
        return false;
    }
    bool Rebooted() const { return Sent(kRebootCommand); }
    bool ReadBack() const {
        // Exactly one delivery, the verification pass, shows that the read-back was made and
        // handed to the page.
        return page_->deliveries.size() == 1 && page_->deliveries[0].lparam == vantrel::VERIFY_PASS;
    }
};

TEST_F(ApplyTest, VerificationDecidesTheOutcome) {
    for (const char* value : {"30", "15"}) {
        SCOPED_TRACE(value);
        const bool kept = std::string_view(value) == "30";
        printer_.bodies[kReadBack] = value;
        page_->deliveries.clear();
        ui::testing::ClearBoxes();

        // "30" matches and is kept. "15" differs, so Apply fails even though kSet was sent.
        EXPECT_EQ(Apply(0), kept);

        EXPECT_TRUE(Sent(kSet));
        EXPECT_TRUE(ReadBack());
        EXPECT_FALSE(Rebooted()) << "no restart without advice or request";
        if (kept) {
            EXPECT_TRUE(BoxTexts().empty());
        } else {
            EXPECT_EQ(BoxTexts(), std::vector<std::u16string>{Text(ids::str::kSendFailed)});
        }
    }
}

TEST_F(ApplyTest, ReadBackThatIsNeverAnsweredIsAFailure) {
    printer_.bodies.clear();
    // With no bodies, the inquiry is never answered, so the page gets no delivery and the apply
    // fails.
    EXPECT_FALSE(Apply(0));
    EXPECT_TRUE(page_->deliveries.empty());
    EXPECT_EQ(BoxTexts(), std::vector<std::u16string>{Text(ids::str::kSendFailed)});
}

TEST_F(ApplyTest, RestartNowRestartsWithoutAsking) {
    EXPECT_TRUE(Apply(1));
    // The set goes out first and the restart command right after it, with no question asked.
    EXPECT_EQ(fake_.OneWayTexts(),
              (std::vector<std::u16string>{FramePjl(kSet), FramePjl(kRebootCommand)}));
    EXPECT_TRUE(BoxTexts().empty());
    // Verification still happens after the restart.
    EXPECT_TRUE(ReadBack());
}

TEST_F(ApplyTest, AdvisedRestartAsksAndNoStillWaitsAndVerifies) {
    for (const int answer : {ui::IDNO, ui::IDYES}) {
        SCOPED_TRACE(answer);
        fake_.ClearCalls();
        page_->deliveries.clear();
        ui::testing::ClearBoxes();
        const int changes_before = main_->status_changes;
        // An advised restart makes the engine ask first. No skips the reboot but keeps the ready
        // wait and the read-back.
        page_->requester().SetRestartAdvised(true);
        ui::testing::AnswerNextBoxes({answer});

        EXPECT_TRUE(Apply(0));

        EXPECT_EQ(BoxTexts(), std::vector<std::u16string>{Text(ids::str::kAskRestart)});
        EXPECT_EQ(Rebooted(), answer == ui::IDYES);
        EXPECT_TRUE(ReadBack());
        EXPECT_GE(main_->status_changes - changes_before, 2) << "readiness and the ready wait";
        EXPECT_FALSE(page_->requester().restart_advised()) << "cleared when the exchange ends";
    }
}

TEST_F(ApplyTest, RefreshAfterAConfirmedRestartEndsRightAfterIt) {
    page_->requester().SetRestartAdvised(true);
    ui::testing::AnswerNextBoxes({ui::IDYES});

    EXPECT_TRUE(Apply(0, kFlagNoPanelLock | kFlagRefreshAfterRestart));

    // With kFlagRefreshAfterRestart, a confirmed restart ends the exchange at once: nothing is
    // read back and the page receives nothing.
    EXPECT_TRUE(Rebooted());
    EXPECT_TRUE(fake_.Requests().empty()) << "no read-back";
    EXPECT_TRUE(page_->deliveries.empty());
    EXPECT_EQ(main_->status_changes, 1) << "only the readiness check, no ready wait";
    EXPECT_EQ(main_->refreshes, 2) << "the readiness check and the one after the restart";
}

TEST_F(ApplyTest, ReadyWaitGivesUpAfterItsPasses) {
    // Readiness lets the request through; the ready wait sees the printer
    // busy (word 3 bit 0x10) for good.
    main_->status = {0, 0, 0x10, 0, 0, 0};
    // The busy bit never clears, so the wait runs its 32 passes and then goes on to the read-back,
    // and Apply still succeeds.
    EXPECT_TRUE(Apply(0));
    EXPECT_EQ(main_->status_changes, 1 + 32) << "readiness, then passes 0 to 31 of the wait";
    EXPECT_TRUE(ReadBack());
}

TEST_F(ApplyTest, ReadyWaitEndsWhenThePrinterIsReady) {
    // Status changes 2 to 4 report word 1 as 0x100, and every other change reports zeros. The wait
    // ends with status_changes at 5, well before the 32-pass limit.
    main_->on_status_changed = [this](int n) {
        main_->status = n >= 2 && n < 5 ? std::array<std::uint32_t, 6>{0, 0x100, 0, 0, 0, 0}
                                        : std::array<std::uint32_t, 6>{};
    };
    EXPECT_TRUE(Apply(0));
    EXPECT_EQ(main_->status_changes, 5);
}

TEST_F(ApplyTest, SingleSheetFeederRefusals) {
    struct Case {
        const char* name;
        std::uint32_t flags;
        std::vector<std::uint8_t> trays;
        int text;  // 0: sent
    };
    // Tray 2001 is the feeder these flags look at. Levels 254 and 253 there refuse the send with
    // the matching text, while level 100 does not. A list without tray 2001 sends, and so does a
    // request without a refuse flag.
    const Case cases[] = {
        {"registration, paper present", kFlagRefuseSsfPaperRegistration,
         Trays({{1, 9, 100}, {2001, 0, 254}}), ids::str::kSsfRegistration},
        {"clean developer, tray open", kFlagRefuseSsfPaper, Trays({{2001, 0, 253}}),
         ids::str::kSsfCleanDeveloper},
        {"paper level 100", kFlagRefuseSsfPaper, Trays({{2001, 9, 100}}), 0},
        {"no feeder", kFlagRefuseSsfPaper, Trays({{1, 9, 254}}), 0},
        {"not asked", 0, Trays({{2001, 0, 254}}), 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fake_.ClearCalls();
        ui::testing::ClearBoxes();
        const std::size_t sent_before = fake_.OneWayTexts().size();
        main_->bin_config = c.trays;

        EXPECT_EQ(SendOneWay(c.flags), c.text == 0);

        // A refused send writes nothing, and an allowed one writes exactly one text.
        EXPECT_EQ(fake_.OneWayTexts().size() - sent_before, c.text == 0 ? 1u : 0u);
        if (c.text) {
            EXPECT_EQ(BoxTexts(), std::vector<std::u16string>{Text(c.text)});
        } else {
            EXPECT_TRUE(BoxTexts().empty());
        }
    }
}

TEST_F(ApplyTest, PrinterOffWinsOverServiceBusy) {
    main_->status = {0, 0x100, 0x8, 0, 0, 0};
    // With both bits set, the send-failed text wins; 0x8 alone gives the busy text. Nothing is
    // written either time.
    EXPECT_FALSE(SendOneWay(0));
    main_->status = {0, 0, 0x8, 0, 0, 0};
    EXPECT_FALSE(SendOneWay(0));
    EXPECT_EQ(BoxTexts(), (std::vector<std::u16string>{Text(ids::str::kSendFailed),
                                                       Text(ids::str::kSendBusy)}));
    EXPECT_TRUE(fake_.OneWayTexts().empty());
}

TEST_F(ApplyTest, BusyWhileSendingGivesTheSendText) {
    // Seven busy-polling write results in a row make the send fail with the busy text.
    fake_.ScriptWriteResults(std::vector<int>(7, OVSRM_BUSY_POLLING));
    EXPECT_FALSE(SendOneWay(0));
    EXPECT_EQ(BoxTexts(), std::vector<std::u16string>{Text(ids::str::kSendBusy)});
}

class ChartTest : public ApplyTest {
  protected:
    ChartTest() {
        // The spooler knows kPrinter, the printer the chart jobs are expected to go to. The second
        // page is built with this spooler, so its file prints go through it.
        spooler_.AddPrinter(kPrinter);
        LinkServices services;
        services.spooler = &spooler_;
        chart_page_ = std::make_unique<TestPage>(ctx_, services);
        // The chart files live in a "charts" folder under the UI scope's root.
        dir_ = ui_scope_.root() / "charts";
        std::filesystem::create_directories(dir_);
        Write("chart_LT.prn", "LETTER CHART");
        Write("chart_A4.prn", "A4 CHART");
    }
    // The chart page is reset in the destructor body, before any member or base of the fixture is
    // destroyed.
    ~ChartTest() override { chart_page_.reset(); }

    void Write(const char* name, const std::string& bytes) {
        std::ofstream(dir_ / name, std::ios::binary) << bytes;
    }
    // The pattern's %s is filled with A4 or LT by PaperFilePath.
    std::u16string Pattern() const { return text::FromUtf8((dir_ / "chart_%s.prn").string()); }
    bool Print(std::uint32_t flags, std::u16string_view path) {
        return RequestExchange(
                   chart_page_->requester(),
                   testing::MakeRequest(ExchangeMode::kSendFile, ReadinessClass::kAnyState, 0,
                                        flags | kFlagNoPanelLock, path, u"Test Chart")) ==
               ExchangeResult::kDone;
    }

    RecordingSpooler spooler_;
    std::unique_ptr<TestPage> chart_page_;
    std::filesystem::path dir_;
};

TEST_F(ChartTest, PaperInTheTraysChoosesThePrintFile) {
    constexpr std::uint32_t kChart = kFlagSpoolFile | kFlagChoosePaperSize;
    struct Case {
        const char* name;
        std::vector<std::uint8_t> trays;
        std::string printed;  // empty: refused
    };
    // The chosen file follows the trays' paper sizes. When no tray gives a size the pattern has a
    // file for, nothing is spooled and kWrongPaperSize is shown.
    const Case cases[] = {
        {"A4 in the first tray with paper of a known size", Trays({{1, 5, 100}, {2, 9, 100}}),
         "A4 CHART"},
        {"Letter", Trays({{1, 1, 100}, {2, 9, 100}}), "LETTER CHART"},
        {"neither", Trays({{1, 5, 100}}), ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ui::testing::ClearBoxes();
        const std::size_t jobs_before = spooler_.Jobs().size();
        main_->bin_config = c.trays;

        EXPECT_EQ(Print(kChart, Pattern()), !c.printed.empty());

        if (c.printed.empty()) {
            EXPECT_EQ(spooler_.Jobs().size(), jobs_before);
            EXPECT_EQ(BoxTexts(), std::vector<std::u16string>{Text(ids::str::kWrongPaperSize)});
        } else {
            ASSERT_EQ(spooler_.Jobs().size(), jobs_before + 1);
            const auto& job = spooler_.Jobs().back();
            EXPECT_EQ(job.printer, kPrinter);
            EXPECT_EQ(job.doc_name, "Test Chart");
            // The spooled job holds the chosen file's bytes unchanged, under kPrinter and the
            // request's document name.
            EXPECT_EQ(std::string(job.bytes.begin(), job.bytes.end()), c.printed);
            EXPECT_TRUE(BoxTexts().empty());
        }
    }
}

TEST_F(ChartTest, FilesThatCannotBePrintedFail) {
    const std::u16string lt = text::FromUtf8((dir_ / "chart_LT.prn").string());
    const std::u16string missing = text::FromUtf8((dir_ / "missing.prn").string());
    Write("empty.prn", "");
    const std::u16string empty = text::FromUtf8((dir_ / "empty.prn").string());

    EXPECT_TRUE(Print(kFlagSpoolFile, lt));
    // A missing file and an empty one both fail without making a job.
    EXPECT_FALSE(Print(kFlagSpoolFile, missing));
    EXPECT_FALSE(Print(kFlagSpoolFile, empty));
    spooler_.FailStartDoc(true);
    EXPECT_FALSE(Print(kFlagSpoolFile, lt)) << "a job the spooler did not take is not printed";

    EXPECT_EQ(spooler_.Jobs().size(), 1u);
    // Three failures give three send-failed boxes, and only the first print made a job.
    EXPECT_EQ(BoxTexts(), std::vector<std::u16string>(3, Text(ids::str::kSendFailed)));
}

TEST_F(ApplyTest, JobSendDeliversTheBytes) {
    const std::vector<std::uint8_t> job = {0x1B, 'E', 0, 1, 2, 0xFF};
    EXPECT_EQ(RequestJobSend(page_->requester(), job, ReadinessClass::kAnyState, kFlagNoPanelLock),
              ExchangeResult::kDone);
    // The bytes, including 0 and 0xFF, arrive as one block exactly as given. The progress window
    // value reads 0 afterwards.
    EXPECT_EQ(fake_.OneWayBytes(), std::vector<std::vector<std::uint8_t>>{job});
    EXPECT_EQ(ctx_.progress_window.load(), 0u);

    // Seven busy results make the send fail with the busy text.
    fake_.ScriptWriteResults(std::vector<int>(7, OVSRM_BUSY));
    EXPECT_EQ(RequestJobSend(page_->requester(), job, ReadinessClass::kAnyState, kFlagNoPanelLock),
              ExchangeResult::kFailed);
    EXPECT_EQ(BoxTexts(), std::vector<std::u16string>{Text(ids::str::kSendBusy)});
}

TEST(PaperFilePathTest, OnlyTheFirstPlaceholderIsReplaced) {
    EXPECT_EQ(PaperFilePath(u"/d/c_%s.prn", kPaperA4), u"/d/c_A4.prn");
    EXPECT_EQ(PaperFilePath(u"/d/c_%s.prn", kPaperLetter), u"/d/c_LT.prn");
    // Only the first %s in the file name is filled; the folder's %d and the second %s stay.
    EXPECT_EQ(PaperFilePath(u"/d%d/c_%s_%s.prn", kPaperA4), u"/d%d/c_A4_%s.prn");
    // Paper code 5 yields no path.
    EXPECT_FALSE(PaperFilePath(u"/d/c_%s.prn", 5));
    // A folder named with "%s" is left alone: only the file name changes.
    EXPECT_EQ(PaperFilePath(u"/data/%s/chart/PHD_%s.PRN", kPaperA4), u"/data/%s/chart/PHD_A4.PRN");
    EXPECT_EQ(PaperFilePath(u"C:\\a%s\\MQ_%s.PRN", kPaperLetter), u"C:\\a%s\\MQ_LT.PRN");
    // A file name without %s is returned unchanged, even when the folder has one.
    EXPECT_EQ(PaperFilePath(u"/a%s/plain.prn", kPaperA4), u"/a%s/plain.prn");
}

}  // namespace
}  // namespace ov::link::testing
