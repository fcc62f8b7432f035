/*
 * Tests the configuration parser, the scenario parser and runner, and the control commands of the
 * printer simulator. ParseConfig takes the text and a base folder; relative paths are resolved
 * against that folder, and the result holds either a config or an error text that names the line.
 * ParseScenario turns timed lines into steps. A ScenarioRunner, started at a given system time,
 * hands each step to a Printer as Advance moves the clock forward. RunControl applies one
 * command's words to a Printer and returns ok with a text. The tests read the effects back through
 * conditions(), Info, Inquire and Status, and each Printer comes from test::TestPrinter in its own
 * temporary folder.
 */
#include "outside/printersim/core/config.h"

#include <gtest/gtest.h>

#include "common/status_record.h"
#include "outside/printersim/core/control.h"
#include "test_util.h"

namespace ov::printersim {
namespace {

TEST(ConfigTest, ReadsPrintersWithTheirPortsIdentityAndOptions) {
    // The first section sets every key the parser knows, with a comment line before it. The second
    // section is left empty, so its printer shows the defaults that unset keys get.
    const auto result = ParseConfig(R"(
# two printers
control_dir = ctl
[printer Office-1]
tcp_port = 9100
unix_socket = usb/office.sock
panel_password = 0420
panel_lock = on
panel_key = 01020304
panel_auth = printer
warmup_ms = 500
fault = slow
status_query = off
options = duplex IPV6
device.SERVICETAG = XYZ9876
device.NEWKEY = 7
device_omit = AUTOPOWEROFF RAMDISKDEF
toner = 90 80 70 5
paper_size.ssf = legal
paper_size.tray2 = 0x1C

[printer lab]
)",
                                    "/base");
    // Streaming the error into the assertion shows the parser's own reason, including the line
    // number, when parsing fails.
    ASSERT_TRUE(result.config) << result.error;
    const auto& sim = *result.config;
    // The relative "ctl" is joined to the base folder "/base", so the result is "/base/ctl" and
    // not a path relative to the working directory.
    EXPECT_EQ(sim.control_dir, "/base/ctl");
    ASSERT_EQ(sim.printers.size(), 2u);
    const auto& p = sim.printers[0];
    EXPECT_EQ(p.name, "Office-1");
    EXPECT_EQ(p.tcp_port, 9100);
    // unix_socket is resolved against the base folder in the same way as control_dir.
    EXPECT_EQ(p.unix_socket, "/base/usb/office.sock");
    EXPECT_EQ(p.panel_password, "0420");
    EXPECT_TRUE(p.panel_lock);
    // The eight hex digits 01020304 are read as four bytes in written order: {1, 2, 3, 4}.
    EXPECT_EQ(p.panel_key, (PanelKey{1, 2, 3, 4}));
    EXPECT_EQ(p.panel_auth, PanelAuth::Printer);
    EXPECT_EQ(p.warmup_ms, 500u);
    EXPECT_EQ(p.fault, Fault::Slow);
    EXPECT_FALSE(p.status_query);
    // Option words are stored in upper case, so "duplex" is kept as "DUPLEX".
    EXPECT_EQ(p.options, (std::vector<std::string>{"DUPLEX", "IPV6"}));
    EXPECT_EQ(p.toner, (std::array<std::uint8_t, 4>{90, 80, 70, 5}));
    // The three slots are tray 1, tray 2 and the single-sheet feeder. Tray 1 is unset, so it is
    // nullopt. 0x1C is hex for 28, and "legal" is read as 5.
    EXPECT_EQ(p.paper_size, (std::array<std::optional<std::uint16_t>, 3>{std::nullopt, 28, 5}));
    // The device pairs are joined in iteration order as "KEY=VALUE " so that both omission and
    // position can be checked on one string.
    std::string keys;
    for (const auto& [k, v] : p.device)
        keys += k + "=" + v + " ";
    EXPECT_EQ(keys.find("AUTOPOWEROFF"), std::string::npos) << keys;
    EXPECT_EQ(keys.find("RAMDISKDEF"), std::string::npos) << keys;
    // The configured SERVICETAG comes first, and the new NEWKEY comes after every other key, while
    // the keys named in device_omit are absent.
    EXPECT_TRUE(keys.starts_with("SERVICETAG=XYZ9876 ")) << keys;
    EXPECT_TRUE(keys.ends_with("NEWKEY=7 ")) << keys;

    // The empty "lab" section gets the defaults: status queries on, tcp_port 0, the default panel
    // key and three default options.
    const auto& lab = sim.printers[1];
    EXPECT_TRUE(lab.status_query);
    EXPECT_EQ(lab.tcp_port, 0);
    EXPECT_EQ(lab.panel_key, kDefaultPanelKey);
    EXPECT_EQ(lab.options, (std::vector<std::string>{"DUPLEX", "TRAY2", "MPC"}));
    EXPECT_EQ(lab.paper_size, (std::array<std::optional<std::uint16_t>, 3>{}));
}

TEST(ConfigTest, RefusesWhatCannotWork) {
    // Each pair holds an input and a fragment that must appear in the error. The "line N:"
    // prefixes count from 1, including the section header line.
    const std::pair<const char*, const char*> cases[] = {
        {"", "no [printer NAME]"},
        {"[printer a]\ncolour = red\n", "line 2: unknown key"},
        {"[printer a]\ntcp_port = 70000\n", "line 2: bad port"},
        {"[printer a]\npanel_lock = on\n", "panel_lock needs a panel_password"},
        {"[printer a]\npanel_password = 12345\n", "line 2: panel_password needs 4 digits"},
        {"[printer a]\npanel_key = 1234\n", "line 2: panel_key needs 8"},
        {"[printer a]\n[printer a]\n", "line 2: printer named twice"},
        {"[printer a/b]\n", "line 1: bad printer name"},
        {"[printer a]\ntcp_port = 9100\n[printer b]\ntcp_port = 9100\n", "tcp_port used twice"},
        {"[printer a]\nfault = sometimes\n", "line 2: unknown fault"},
        {"[printer a]\nstatus_query = maybe\n", "line 2: status_query is on or off"},
        {"[printer a]\ndevice.SERVICETAG = a\\fb\n", ""},  // backslashes are plain text
        {"[printer a]\nmodel\n", "line 2: expected key = value"},
        {"[printer a]\npaper_size.tray3 = A4\n", "line 2: paper_size.TRAY is"},
        {"[printer a]\npaper_size.ssf = HUGE\n", "line 2: bad paper size"},
        {"[printer a]\npaper_size.ssf = 65536\n", "line 2: bad paper size"},
    };
    // Every input is parsed against "/" as the base folder, since only the error matters here.
    for (const auto& [text, error] : cases) {
        const auto r = ParseConfig(text, "/");
        // An empty expected fragment marks input that must be accepted; here that is the backslash
        // case, whose text is taken as it stands.
        if (*error == '\0') {
            EXPECT_TRUE(r.config) << text << ": " << r.error;
            continue;
        }
        EXPECT_FALSE(r.config) << text;
        // Only a substring is compared, so the error may carry more detail than the fragment
        // names.
        EXPECT_NE(r.error.find(error), std::string::npos) << text << ": " << r.error;
    }
}

TEST(ScenarioTest, ReadsAbsoluteAndRelativeTimes) {
    // Comments after "#", whether on their own line or trailing a step, and blank lines are
    // skipped, but they still count toward the line numbers.
    const auto parsed = ParseScenario(
        "# warm up, then trouble\n"
        "1000 cover front open   # opened\n"
        "+500 jam tray1\n"
        "\n"
        "4000 cover front close\n");
    ASSERT_TRUE(parsed.steps) << parsed.error;
    ASSERT_EQ(parsed.steps->size(), 3u);
    EXPECT_EQ((*parsed.steps)[0].at_ms, 1000u);
    // "+500" is relative to the step before it, so 1000 + 500 gives 1500.
    EXPECT_EQ((*parsed.steps)[1].at_ms, 1500u);
    EXPECT_EQ((*parsed.steps)[1].words, (std::vector<std::string>{"jam", "tray1"}));
    EXPECT_EQ((*parsed.steps)[2].line, 5);

    // Times must never go backwards, a time must be a number, and a time alone with no command is
    // refused.
    EXPECT_FALSE(ParseScenario("2000 reboot\n1000 wake\n").steps);  // backwards
    EXPECT_FALSE(ParseScenario("soon reboot\n").steps);
    EXPECT_FALSE(ParseScenario("1000\n").steps);
}

TEST(ScenarioTest, RunsEachStepWhenItsTimeHasCome) {
    test::TempDir dir;
    Printer printer(test::TestPrinter(dir.path()));
    // The steps fall at 100, +100 and +100, which is 100, 200 and 300 after the start of 5000. The
    // third step's command cannot be run.
    ScenarioRunner runner(*ParseScenario("100 cover front open\n+100 cover front close\n"
                                         "+100 no such command\n")
                               .steps,
                          5000);
    // The first deadline is the start time plus the first step: 5000 + 100 = 5100.
    EXPECT_EQ(runner.NextDeadline(), 5100u);
    // One millisecond before the deadline nothing runs, so the cover stays closed.
    runner.Advance(5099, printer);
    EXPECT_EQ(printer.conditions().covers, 0u);
    runner.Advance(5100, printer);
    EXPECT_EQ(printer.conditions().covers, kFrontCover);
    // A single Advance to 6000 runs both steps that are due, the close at 5200 and the bad command
    // at 5300.
    runner.Advance(6000, printer);
    EXPECT_EQ(printer.conditions().covers, 0u);
    EXPECT_TRUE(runner.done());
    // A failing step does not stop the runner. It is recorded as an event that names the scenario
    // line and ends with "failed".
    EXPECT_TRUE(printer.Events().back().find("scenario line 3: no such command failed") !=
                std::string::npos)
        << printer.Events().back();
}

TEST(ControlTest, CommandsChangeTheConditionsOrExplainWhyNot) {
    test::TempDir dir;
    Printer printer(test::TestPrinter(dir.path()));
    struct Case {
        std::vector<std::string> words;
        bool ok;
    };
    // The cases run in order on one printer, so the state they leave adds up. Refused commands
    // must leave the conditions untouched for the checks that follow.
    const Case cases[] = {
        {{"cover", "toner", "open"}, true},
        {{"cover", "back", "open"}, false},
        {{"jam", "duplex"}, true},
        {{"jam", "roof"}, false},
        {{"toner", "k", "12"}, true},
        {{"toner", "k", "101"}, false},
        {{"supply", "cyan", "7"}, true},
        {{"paper", "tray2", "take"}, true},
        {{"paper", "ssf", "load"}, true},
        {{"paper", "tray3", "load"}, false},
        {{"hwerror", "016-700", "0x1a"}, true},
        {{"hwerror", "16700"}, false},
        {{"lock", "123"}, false},
        {{"fault", "slow"}, true},
        {{"set", "TIMEOUT", "4"}, false},
        {{"set", "TIMEOUT", "45"}, true},
        {{"frobnicate"}, false},
    };
    for (const auto& c : cases) {
        const auto r = RunControl(printer, c.words);
        EXPECT_EQ(r.ok, c.ok) << c.words[0] << " " << r.text;
    }
    // k is a reference, so it shows the printer's current conditions and not a copy.
    const auto& k = printer.conditions();
    // Only the toner cover was opened, because the refused "cover back open" changed nothing.
    EXPECT_EQ(k.covers, kTonerCover);
    EXPECT_EQ(k.jams, FindJamLocation("duplex")->bit);
    EXPECT_EQ(k.toner[kBlack], 12);
    EXPECT_EQ(k.supply[kCyan], 7);
    // tray2 is index 1; "take" emptied it to level 0. The single-sheet feeder is index 2 and was
    // loaded.
    EXPECT_EQ(k.trays[1].level, 0);
    EXPECT_EQ(k.trays[2].level, kLevelPresent);
    // The dashed text "016-700" is read as the pair (16, 700). The hex detail "0x1a" becomes 0x1A,
    // and "16700" with no dash is refused.
    EXPECT_EQ(k.hw_error, ErrorCode(16, 700));
    EXPECT_EQ(k.hw_detail, 0x1Au);
    EXPECT_EQ(printer.fault(), Fault::Slow);
    // TIMEOUT reads 45 because the value 4 was refused while 45 was taken.
    EXPECT_EQ(printer.Inquire("TIMEOUT"), "45");

    // A pulled-out tray comes back with the paper it had.
    RunControl(printer, std::vector<std::string>{"paper", "tray1", "40"});
    // Opening tray1 shows kLevelOpen, but the 40 sheets set just before are kept and come back on
    // close.
    RunControl(printer, std::vector<std::string>{"paper", "tray1", "open"});
    EXPECT_EQ(k.trays[0].level, kLevelOpen);
    RunControl(printer, std::vector<std::string>{"paper", "tray1", "close"});
    EXPECT_EQ(k.trays[0].level, 40);
}

// The status conditions without a part of their own, paper requests, paper
// types, further trays and options, set by scenario lines as by the control.
TEST(ControlTest, StatusConditionsComeAndGoByScenarioLine) {
    test::TempDir dir;
    Printer printer(test::TestPrinter(dir.path()));
    // Every line starting at 0 runs in the first Advance, in file order. The lines with "+0" run
    // at 100, after the overheat line.
    const auto parsed = ParseScenario(
        "0 condition overheat on 142-700 7\n"
        "0 condition preparing on\n"
        "0 paper tray2 type 24\n"
        "0 paper tray2 mismatch\n"
        "0 paper tray1 state 2\n"
        "0 bin 1001 1 254\n"
        "0 optconfig 6001 1\n"
        "0 jam 077-907\n"
        "100 condition overheat off\n"
        "+0 paper tray2 load\n"
        "+0 bin 1001 remove\n"
        "+0 optconfig 6001 remove\n"
        "+0 condition clear\n");
    ASSERT_TRUE(parsed.steps);
    // The runner starts at system time 0, so the times in the file are absolute.
    ScenarioRunner runner(*parsed.steps, 0);
    runner.Advance(0, printer);
    const auto& k = printer.conditions();
    // No event may report a failed step, or one of the commands above was refused.
    for (const auto& e : printer.Events())
        EXPECT_EQ(e.find("failed"), std::string::npos) << e;
    // Two conditions are raised here, overheat and preparing. The extra code and detail words are
    // kept only on overheat's entry.
    ASSERT_EQ(k.raised.size(), 2u);
    EXPECT_EQ(k.raised[0].condition, FindStatusCondition("overheat"));
    EXPECT_EQ(k.raised[0].code, ErrorCode(142, 700));
    EXPECT_EQ(k.raised[0].detail, 7u);
    EXPECT_EQ(k.paper_request, PaperRequest::kMismatch);
    // paper_request_tray is zero-based, so "tray2" is stored as 1.
    EXPECT_EQ(k.paper_request_tray, 1);
    EXPECT_EQ(k.trays[1].ReportedType(), 24);
    EXPECT_EQ(k.trays[0].reported_state, 2);
    ASSERT_EQ(k.extra_bins.size(), 1u);
    EXPECT_EQ(k.extra_bins[0].id, 1001);
    ASSERT_EQ(k.extra_options.size(), 1u);
    EXPECT_EQ(k.jams, FindJamLocation("077-907")->bit);

    // At 100, overheat is turned off and then "condition clear" removes preparing. The load ends
    // the mismatch request, and the bin and optconfig entries are removed.
    runner.Advance(100, printer);
    EXPECT_TRUE(k.raised.empty());
    EXPECT_EQ(k.paper_request, PaperRequest::kNone);
    EXPECT_TRUE(k.extra_bins.empty());
    EXPECT_TRUE(k.extra_options.empty());

    // What cannot be meant is refused with the reason.
    for (const std::vector<std::string>& words : {
             // Each set of words fails for a different reason: an unknown condition, a code with
             // no dash, an on/off word that is neither, a tray that does not exist, a type over
             // 255, and ids the simulator does not take.
             std::vector<std::string>{"condition", "sunburn", "on"},
             std::vector<std::string>{"condition", "overheat", "on", "142700"},
             std::vector<std::string>{"condition", "overheat", "maybe"},
             std::vector<std::string>{"paper", "tray3", "request"},
             std::vector<std::string>{"paper", "tray1", "type", "256"},
             std::vector<std::string>{"bin", "2", "1"},
             std::vector<std::string>{"optconfig", "1", "0"},
         }) {
        const auto r = RunControl(printer, words);
        EXPECT_FALSE(r.ok) << words[0] << " " << words[1];
        EXPECT_FALSE(r.text.empty());
    }
}

// The options change at run time, replaced or word by word, from the control
// or a scenario line; the trays and the duplex unit follow them.
TEST(ControlTest, OptionsChangeWhatThePrinterReportsAndHas) {
    test::TempDir dir;
    Printer printer(test::TestPrinter(dir.path()));
    // The options are read back through the printer's own Info answer for IWAOPTIONS, so the list
    // is the one the printer would report.
    const auto options = [&] { return *printer.Info("IWAOPTIONS"); };
    using Words = std::vector<std::string>;
    // With no further words, "options" lists the current options, one per line; the test printer
    // has DUPLEX, TRAY2 and MPC.
    EXPECT_EQ(RunControl(printer, Words{"options"}).text, "DUPLEX\nTRAY2\nMPC\n");

    struct Case {
        Words words;
        bool ok;
        Words expect;
    };
    // The cases run in order on one printer. "+" and "-" words edit the list: removing an absent
    // option is accepted, and adding one that is already listed moves it to the end. Bare words
    // replace the whole list, and mixing both forms is refused with the list unchanged.
    const Case cases[] = {
        {{"options", "-tray2", "+IPV6", "-NOTTHERE"}, true, {"DUPLEX", "MPC", "IPV6"}},
        {{"options", "+MPC"}, true, {"DUPLEX", "IPV6", "MPC"}},
        {{"options", "IPV6", "-MPC"}, false, {"DUPLEX", "IPV6", "MPC"}},  // replace or edit
        {{"options", "+"}, false, {"DUPLEX", "IPV6", "MPC"}},
        {{"options", "TRAY-2"}, false, {"DUPLEX", "IPV6", "MPC"}},
        {{"options", "tray2"}, true, {"TRAY2"}},
        {{"options", "none"}, true, {}},
    };
    // After each case the reported list must match, including after a refusal.
    for (const auto& c : cases) {
        EXPECT_EQ(RunControl(printer, c.words).ok, c.ok) << c.words[1];
        EXPECT_EQ(options(), c.expect) << c.words[1];
    }
    // The last case set no options, so the second tray and the duplex unit are no longer
    // installed.
    EXPECT_FALSE(printer.conditions().trays[1].installed);
    EXPECT_FALSE(printer.conditions().duplex_unit);

    // The steps run at 10, 20 and 30, and a single Advance to 30 runs all three.
    ScenarioRunner runner(*ParseScenario("10 options +TRAY2 +MPC\n+10 force IPMODE STATIC\n"
                                         "+10 unknown IWAHTTP\n")
                               .steps,
                          0);
    runner.Advance(30, printer);
    EXPECT_EQ(options(), (Words{"TRAY2", "MPC"}));
    EXPECT_TRUE(printer.conditions().trays[1].installed);
    EXPECT_EQ(printer.TcpIp("IPMODE"), "STATIC");
    EXPECT_TRUE(printer.AnswersUnknown("IWAHTTP"));
}

// The clock menu takes the words of IWACLOCKSETTING, all or none: a refused
// word leaves the clock, the zone and the formats as they were.
TEST(ControlTest, ClockSetsTheClockZoneAndFormatsAllOrNone) {
    test::TempDir dir;
    Printer printer(test::TestPrinter(dir.path()));
    // The lambda joins the CLOCKSETTING lines with newlines so that whole "KEY=VALUE" lines can be
    // searched. A missing answer becomes an empty text.
    auto clock = [&printer] {
        std::string body;
        for (const auto& line : printer.Info("CLOCKSETTING").value_or(std::vector<std::string>{}))
            body += line + "\n";
        return body;
    };
    struct Case {
        std::vector<std::string> words;
        bool ok;
    };
    // The refused cases are an out-of-range zone hour, 31 February, a key with no value and no
    // words at all. The fourth case also carries TIME_FORMAT=24H, which must not take effect.
    const Case cases[] = {
        {{"clock", "TZ_HOUR=5", "TZ_MIN=45", "TIME_FORMAT=12H"}, true},
        {{"clock", "DATE_FORMAT=DMY", "YEAR=2030", "MON=2", "MDAY=28", "HOUR=7", "MIN=5"}, true},
        {{"clock", "TZ_HOUR=15"}, false},
        {{"clock", "TIME_FORMAT=24H", "MDAY=31", "MON=2"}, false},
        {{"clock", "TZ_MIN"}, false},
        {{"clock"}, false},
    };
    for (const auto& c : cases) {
        const auto r = RunControl(printer, c.words);
        EXPECT_EQ(r.ok, c.ok) << c.words.back() << " " << r.text;
    }
    // Only values from the two accepted cases may appear, which shows that every refused case
    // changed nothing.
    const std::string body = clock();
    for (const char* field : {"TZ_HOUR=5\n", "TZ_MIN=45\n", "TIME_FORMAT=12H\n",
                              "DATE_FORMAT=DMY\n", "YEAR=2030\n", "MON=2\n", "MDAY=28\n"})
        EXPECT_NE(body.find(field), std::string::npos) << field << " in " << body;
}

// The size a tray reports: its setting, unless paper of another size was
// loaded by hand (configuration or control), which wins until "auto".
TEST(ControlTest, LoadedPaperSizeIsReportedInsteadOfTheTraySetting) {
    test::TempDir dir;
    // The config is copied and changed before the Printer is built, so the feeder starts with a
    // loaded size.
    auto config = test::TestPrinter(dir.path());
    config.paper_size[2] = 5;  // Legal in the single-sheet feeder
    Printer printer(config);
    using Sizes = std::array<std::uint16_t, 3>;  // Tray 1, Tray 2, SSF
    // The lambda reads the sizes from the status record's bin configuration, which must list
    // exactly three bins. Copying stops at the shorter of the two lengths, so a wrong count cannot
    // overrun the array.
    auto reported = [&printer] {
        const auto bins = status::BinConfig(printer.Status().printer_bin_config);
        Sizes sizes{};
        EXPECT_EQ(bins.size(), 3u);
        for (std::size_t i = 0; i < bins.size() && i < sizes.size(); ++i)
            sizes[i] = bins[i].paper_size;
        return sizes;
    };
    struct Step {
        std::vector<std::string> words;
        bool ok;
        Sizes sizes;
    };
    // The steps run in order, and each lists the sizes expected afterwards. At first, trays 1 and
    // 2 report 9 from their settings, and the feeder reports the 5 it was configured with.
    const Step steps[] = {
        {{"status"}, true, {9, 9, 5}},
        {{"paper", "tray1", "size", "letter"}, true, {1, 9, 5}},
        // The setting changes, the loaded paper does not.
        {{"set", "INTRAY1SIZE", "A5"}, true, {1, 9, 5}},
        {{"paper", "tray1", "size", "auto"}, true, {11, 9, 5}},
        {{"paper", "tray2", "size", "20"}, true, {11, 20, 5}},
        {{"paper", "ssf", "size", "AUTO"}, true, {11, 20, 9}},
        {{"paper", "ssf", "size", "0"}, true, {11, 20, 0}},
        {{"paper", "ssf", "size", "huge"}, false, {11, 20, 0}},
        {{"paper", "ssf", "size", "65536"}, false, {11, 20, 0}},
        {{"paper", "tray3", "size", "A4"}, false, {11, 20, 0}},
        {{"paper", "tray1", "size"}, false, {11, 20, 0}},
    };
    // The words are joined only to label a failing expectation.
    for (const auto& s : steps) {
        std::string what;
        for (const auto& w : s.words)
            what += w + " ";
        const auto r = RunControl(printer, s.words);
        EXPECT_EQ(r.ok, s.ok) << what << r.text;
        EXPECT_EQ(reported(), s.sizes) << what;
    }

    // An empty tray asks for the paper it reports.
    RunControl(printer, std::vector<std::string>{"paper", "tray2", "take"});
    // After "take", tray 2 is empty. Its no-paper record asks for the 20 loaded earlier, not for
    // the tray's setting.
    EXPECT_EQ(status::NoPaper(printer.Status().err_no_paper2).paper_size, 20);
}

}  // namespace
}  // namespace ov::printersim
