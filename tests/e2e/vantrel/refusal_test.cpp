// Requests that the engine refuses or gives up because of the printer's or
// the service's state: the Vigilor service busy, paper in the single-sheet
// feeder, no tray holding Letter or A4 paper for a chart print.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "platform/spooler/spooler.h"
#include "platform/text/text.h"
#include "resources/vantrel_ids.h"
#include "tests/e2e/vantrel/e2e_fixture.h"
#include "tool/link/platform_spooler.h"

namespace ov::e2e {

namespace ids = res::vantrel;

namespace {

// What keeps the service busy with the printer.
enum class Busy {
    kExchange,  // another client holds an exchange open
    kPrinting,  // the printer prints (the service reports it busy)
};

struct BusyCase {
    const char* name;
    Busy busy;
    link::ExchangeMode mode;
    std::uint32_t flags;
    std::u16string_view command;
    int box;
};

class BusyTest : public E2eTest, public ::testing::WithParamInterface<BusyCase> {};

TEST_P(BusyTest, TheUserIsToldTheVigilorWasRunning) {
    const BusyCase& c = GetParam();
    ASSERT_NO_FATAL_FAILURE(Start({"print_ms = 3600000"}));
    srm::testing::Child holder;
    if (c.busy == Busy::kExchange) {
        holder = srm::testing::Child(srm::testing::BuildProgram("srm_exchange_holder"), {kQueue});
        ASSERT_NE(holder.ReadUntil("open\n").find("open\n"), std::string::npos);
    } else {
        Ctl({"queue", "add", "alice", "letter"});
    }
    link::testing::PasswordTyper no_password({});

    EXPECT_FALSE(Request(c.mode, 0, c.flags, c.command, u"@PJL DINQUIRE TIMEOUT\r\n"));

    EXPECT_EQ(BoxTexts(), std::vector<std::u16string>{Text(c.box)});
    EXPECT_TRUE(page_->deliveries.empty());
    EXPECT_EQ(Setting("TIMEOUT"), "30");
}

constexpr char16_t kQuery[] = u"@PJL DINQUIRE TIMEOUT\r\n";
constexpr char16_t kSet[] = u"@PJL DEFAULT TIMEOUT=45\r\n";

INSTANTIATE_TEST_SUITE_P(
    E2e, BusyTest,
    ::testing::Values(BusyCase{"HeldExchangeQuery", Busy::kExchange, link::ExchangeMode::kQuery, 0,
                               kQuery, ids::str::kQueryBusy},
                      // The panel-lock check meets the busy service first.
                      BusyCase{"HeldExchangeApply", Busy::kExchange, link::ExchangeMode::kApply, 0,
                               kSet, ids::str::kSendBusy},
                      BusyCase{"HeldExchangeApplyWithoutPanelCheck", Busy::kExchange,
                               link::ExchangeMode::kApply, link::kFlagNoPanelLock, kSet,
                               ids::str::kSendBusy},
                      BusyCase{"PrintingQuery", Busy::kPrinting, link::ExchangeMode::kQuery, 0,
                               kQuery, ids::str::kQueryBusy},
                      BusyCase{"PrintingApply", Busy::kPrinting, link::ExchangeMode::kApply,
                               link::kFlagNoPanelLock, kSet, ids::str::kSendBusy}),
    [](const ::testing::TestParamInfo<BusyCase>& info) { return std::string(info.param.name); });

struct FeederCase {
    const char* name;
    const char* feeder;  // ctl paper ssf ...
    std::uint32_t flags;
    bool sent;
    int box;  // 0: none
};

class FeederTest : public E2eTest, public ::testing::WithParamInterface<FeederCase> {};

// A registration adjustment (or a developer cleaning) with paper in the
// single-sheet feeder would feed that sheet; the request is refused before
// anything is sent.
TEST_P(FeederTest, PaperInTheFeederRefusesTheRequest) {
    const FeederCase& c = GetParam();
    ASSERT_NO_FATAL_FAILURE(Start());
    Ctl({"paper", "ssf", c.feeder});
    link::testing::PasswordTyper no_password({});

    EXPECT_EQ(Request(link::ExchangeMode::kOneWay, 0, c.flags,
                      u"@PJL REGIADJUSTMENT DIRECTION=PROCESS "
                      u"ADJY=0x01 ADJM=0x00 ADJC=0x00\r\n"),
              c.sent);

    if (c.box) {
        EXPECT_EQ(BoxTexts(), std::vector<std::u16string>{Text(c.box)});
    } else {
        EXPECT_TRUE(BoxTexts().empty());
    }
    EXPECT_EQ(Events("REGIADJUSTMENT").size(), c.sent ? 1u : 0u);
}

INSTANTIATE_TEST_SUITE_P(
    E2e, FeederTest,
    ::testing::Values(
        FeederCase{"RegistrationWithPaper", "load", link::kFlagRefuseSsfPaperRegistration, false,
                   ids::str::kSsfRegistration},
        FeederCase{"CleanDeveloperWithPaper", "load", link::kFlagRefuseSsfPaper, false,
                   ids::str::kSsfCleanDeveloper},
        FeederCase{"FeederOpen", "open", link::kFlagRefuseSsfPaper, false,
                   ids::str::kSsfCleanDeveloper},
        FeederCase{"EmptyFeeder", "take", link::kFlagRefuseSsfPaperRegistration, true, 0},
        FeederCase{"NotAsked", "load", 0, true, 0}),
    [](const ::testing::TestParamInfo<FeederCase>& info) { return std::string(info.param.name); });

struct SilentCase {
    const char* name;
    link::ExchangeMode mode;
    std::u16string_view command;
    int box;
};

class SilentPrinterTest : public E2eTest, public ::testing::WithParamInterface<SilentCase> {};

// A printer that reads everything and answers nothing: the query runs out of
// reads, the panel-lock check before an apply gets no answer and is
// abandoned; either way the user is told, and nothing was changed. (The
// service gives up on the printer's status after a few seconds, so its looks
// do not keep the relay busy meanwhile.)
TEST_P(SilentPrinterTest, NoAnswerIsAFailure) {
    const SilentCase& c = GetParam();
    srm::testing::ServiceArgs service;
    service.poll_timeout_ms = 2000;
    ASSERT_NO_FATAL_FAILURE(Start({}, service));
    Ctl({"fault", "silent"});
    link::testing::PasswordTyper no_password({});

    EXPECT_FALSE(Request(c.mode, 0, 0, c.command, u"@PJL DINQUIRE TIMEOUT\r\n"));

    EXPECT_EQ(BoxTexts(), std::vector<std::u16string>{Text(c.box)});
    EXPECT_TRUE(page_->deliveries.empty());
    EXPECT_EQ(no_password.shown(), 0);
    Ctl({"fault", "none"});
    EXPECT_EQ(Setting("TIMEOUT"), "30");
}

INSTANTIATE_TEST_SUITE_P(
    E2e, SilentPrinterTest,
    ::testing::Values(SilentCase{"Query", link::ExchangeMode::kQuery, kQuery,
                                 ids::str::kQueryFailed},
                      SilentCase{"ApplyAfterPanelCheck", link::ExchangeMode::kApply, kSet,
                                 ids::str::kSendFailed}),
    [](const ::testing::TestParamInfo<SilentCase>& info) { return std::string(info.param.name); });

struct PaperCase {
    const char* name;
    const char* feeder;  // the printer's paper_size.ssf
    const char* tray1;   // ctl paper tray1 size ...
    const char* tray2;   // ctl paper tray2 size ...
    const char* chart;   // the version printed; nullptr: refused
};

class PaperSizeTest : public E2eTest, public ::testing::WithParamInterface<PaperCase> {};

// A chart print takes the Letter or A4 version by the first tray (the
// single-sheet feeder included) that reports one of those sizes; when none
// does, nothing is printed and the user is asked to load A4 or Letter paper.
TEST_P(PaperSizeTest, AChartNeedsLetterOrA4PaperInATray) {
    const PaperCase& c = GetParam();
    ASSERT_NO_FATAL_FAILURE(Start({std::string("paper_size.ssf = ") + c.feeder}));
    Ctl({"paper", "tray1", "size", c.tray1});
    Ctl({"paper", "tray2", "size", c.tray2});
    link::PlatformSpooler spooler(spool::DefaultSpooler());
    page_ =
        std::make_unique<link::testing::TestPage>(ctx_, link::LinkServices{.spooler = &spooler});
    link::testing::PasswordTyper no_password({});

    const bool printed =
        Request(link::ExchangeMode::kSendFile, 0,
                link::kFlagSpoolFile | link::kFlagChoosePaperSize | link::kFlagNoPanelLock,
                WriteCharts(), u"Chart");

    if (!c.chart) {
        EXPECT_FALSE(printed);
        EXPECT_EQ(BoxTexts(), std::vector<std::u16string>{Text(ids::str::kWrongPaperSize)});
        EXPECT_EQ(Ctl({"jobs"}).find("name=chart"), std::string::npos);
        return;
    }
    EXPECT_TRUE(printed);
    EXPECT_TRUE(BoxTexts().empty());
    std::string jobs;
    EXPECT_TRUE(srm::testing::Eventually([&] {
        jobs = Ctl({"jobs"});
        return jobs.find("name=chart") != std::string::npos;
    }));
    EXPECT_NE(jobs.find(std::string("name=chart ") + c.chart + "\n"), std::string::npos) << jobs;
}

INSTANTIATE_TEST_SUITE_P(
    E2e, PaperSizeTest,
    ::testing::Values(PaperCase{"NoTrayHoldsLetterOrA4", "LEGAL", "A5", "EXECUTIVE", nullptr},
                      // Only the feeder holds Letter: its size decides.
                      PaperCase{"LetterOnlyInTheFeeder", "LETTER", "A5", "LEGAL", "LT"}),
    [](const ::testing::TestParamInfo<PaperCase>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace ov::e2e
