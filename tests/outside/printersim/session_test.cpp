// One printer connection of the simulated printer: PJL commands and their
// replies, the printer's clock, and what a connection sees of the printer.

#include "outside/printersim/core/session.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>

#include "outside/printersim/core/control.h"
#include "outside/printersim/core/files.h"
#include "outside/printersim/core/password.h"
#include "platform/clock/clock.h"
#include "test_util.h"

namespace ov::printersim {
namespace {

using test::Framed;

class SessionTest : public ::testing::Test {
  protected:
    void SetUp() override { Make(test::TestPrinter(dir_.path())); }

    void Make(PrinterConfig config) {
        sessions_.clear();
        printer_ = std::make_unique<Printer>(std::move(config));
        printer_->LoadState();
    }
    PjlSession& Session(std::size_t i = 0) {
        while (sessions_.size() <= i)
            sessions_.push_back(std::make_unique<PjlSession>(*printer_));
        return *sessions_[i];
    }
    // Feeds one framed request and returns everything the printer answered.
    std::string Ask(std::string_view commands, std::size_t session = 0) {
        std::string out;
        const auto bytes = Framed(commands);
        EXPECT_EQ(Session(session).Feed(bytes, out), bytes.size());
        return out;
    }
    std::string Value(std::string_view variable) {
        const std::string q = "@PJL DINQUIRE " + std::string(variable);
        const auto out = Ask(q + "\r\n");
        const auto head = q + "\r\n";
        EXPECT_TRUE(out.starts_with(head)) << out;
        EXPECT_TRUE(out.ends_with("\r\n\f")) << out;
        return out.substr(head.size(), out.size() - head.size() - 3);
    }

    test::TempDir dir_;
    std::unique_ptr<Printer> printer_;
    std::vector<std::unique_ptr<PjlSession>> sessions_;
};

TEST_F(SessionTest, AnswersQueriesWithEchoBodyAndFormFeed) {
    auto config = test::TestPrinter(dir_.path());
    config.device = {{"SERVICETAG", "ABC1234"}, {"FWVER", "201403101200"}};
    config.options = {"DUPLEX", "TRAY2"};
    Make(config);
    EXPECT_EQ(Ask("@PJL INFO IWADEVICE\r\n"),
              "@PJL INFO IWADEVICE\r\nSERVICETAG=ABC1234\r\nFWVER=201403101200\r\n\f");
    EXPECT_EQ(Ask("@PJL INFO IWAOPTIONS\r\n"), "@PJL INFO IWAOPTIONS\r\nDUPLEX\r\nTRAY2\r\n\f");
    EXPECT_EQ(Ask("@PJL DINQUIRE TIMEOUT\r\n@PJL INQUIRE LANG\r\n"),
              "@PJL DINQUIRE TIMEOUT\r\n30\r\n\f@PJL INQUIRE LANG\r\nENGLISH\r\n\f");
    // A printer without options answers with an empty body.
    config.options.clear();
    Make(config);
    EXPECT_EQ(Ask("@PJL INFO IWAOPTIONS\r\n"), "@PJL INFO IWAOPTIONS\r\n\r\n\f");
}

TEST_F(SessionTest, AnswersQuestionMarkForWhatItDoesNotKnow) {
    EXPECT_EQ(Ask("@PJL DINQUIRE NOSUCHVAR\r\n"), "@PJL DINQUIRE NOSUCHVAR\r\n?\r\n\f");
    EXPECT_EQ(Ask("@PJL INFO NOSUCHINFO\r\n"), "@PJL INFO NOSUCHINFO\r\n?\r\n\f");
    EXPECT_EQ(Ask("@PJL DINQUIRE\r\n"), "@PJL DINQUIRE\r\n?\r\n\f");

    // Without the automatic power-off timer its variables are unknown; the
    // automatic switch also needs firmware of 2013-03-27 or later.
    auto config = test::TestPrinter(dir_.path());
    std::erase_if(config.device, [](const auto& kv) { return kv.first == "AUTOPOWEROFF"; });
    Make(config);
    EXPECT_EQ(Value("IWAOFFMODESW"), "?");
    EXPECT_EQ(Value("OFFMODETIME"), "?");
    config = test::TestPrinter(dir_.path());
    for (auto& [k, v] : config.device)
        if (k == "FWVER") v = "201303262359";
    Make(config);
    EXPECT_EQ(Value("IWAOFFMODEAUTOSW"), "?");
    EXPECT_EQ(Value("IWAOFFMODESW"), "ON");
}

// INFO STATUS is answered by every printer; the status query only by one that
// knows it.
TEST_F(SessionTest, InfoStatusIsAnsweredAndTheStatusQueryCanBeUnknown) {
    for (const bool query : {true, false}) {
        SCOPED_TRACE(query);
        auto config = test::TestPrinter(dir_.path());
        config.status_query = query;
        Make(config);
        const std::string status = Ask("@PJL INFO STATUS\r\n");
        EXPECT_TRUE(status.starts_with("@PJL INFO STATUS\r\nCODE=1")) << status;
        EXPECT_TRUE(status.ends_with("\r\n\f")) << status;
        const std::string ovstatus = Ask("@PJL INFO OVSTATUS\r\n");
        EXPECT_EQ(ovstatus == "@PJL INFO OVSTATUS\r\n?\r\n\f", !query) << ovstatus;
    }
}

TEST_F(SessionTest, ReadsRequestsSplitAnywhereAndPlainLineFeeds) {
    const std::string request = Framed("@PJL DINQUIRE TIMEOUT\n@pjl dinquire lang\r\n");
    std::string out;
    for (char c : request)
        Session().Feed(std::string_view(&c, 1), out);
    EXPECT_EQ(out, "@PJL DINQUIRE TIMEOUT\r\n30\r\n\f@pjl dinquire lang\r\nENGLISH\r\n\f");
    // A line that the universal exit ends without a line break is read too.
    out.clear();
    const std::string unterminated = "\x1b%-12345X@PJL DINQUIRE TIMEOUT\x1b%-12345X";
    Session().Feed(unterminated, out);
    EXPECT_EQ(out, "@PJL DINQUIRE TIMEOUT\r\n30\r\n\f");
}

TEST_F(SessionTest, DefaultKeepsOnlyAllowedValuesInTheirPrinterForm) {
    struct Case {
        std::string_view line;
        std::string_view variable;
        std::string_view expect;
    };
    const Case cases[] = {
        {"@PJL DEFAULT TIMEOUT=15", "TIMEOUT", "15"},
        {"@PJL DEFAULT TIMEOUT=4", "TIMEOUT", "15"},  // below the range
        {"@PJL DEFAULT TIMEOUT=0", "TIMEOUT", "0"},   // 0 switches it off
        {"@PJL DEFAULT TIMEOUT=301", "TIMEOUT", "0"},
        {"@PJL DEFAULT TIMEOUT=abc", "TIMEOUT", "0"},
        {"@PJL DEFAULT TIMEOUT = 045", "TIMEOUT", "45"},  // blanks and leading zeros
        {"@PJL DEFAULT IWACUSTOMTONER=on", "IWACUSTOMTONER", "ON"},
        {"@PJL DEFAULT IWACUSTOMTONER=MAYBE", "IWACUSTOMTONER", "ON"},
        {"@PJL DEFAULT IWACUSTOMTONER=", "IWACUSTOMTONER", "ON"},
        {"@PJL DEFAULT IWAMEMFS_SIZE=450", "IWAMEMFS_SIZE", "450"},
        {"@PJL DEFAULT IWAMEMFS_SIZE=475", "IWAMEMFS_SIZE", "450"},  // not a step of 50
        {"@PJL DEFAULT IWAMEMFS_SIZE=550", "IWAMEMFS_SIZE", "450"},  // over RAMDISKDEF 300's 500
        {"@PJL DEFAULT IWAALTITUDE=3", "IWAALTITUDE", "3"},
        {"@PJL DEFAULT IWAALTITUDE=4", "IWAALTITUDE", "3"},
        {"@PJL DEFAULT INTRAY2SIZE=COM10", "INTRAY2SIZE", "A4"},  // tray 1 only
        {"@PJL DEFAULT INTRAY1SIZE=com10", "INTRAY1SIZE", "COM10"},
        {"@PJL DEFAULT IWAINTRAY1SIZE_HEIGHT=8400", "IWAINTRAY1SIZE_HEIGHT", "8400"},
        {"@PJL DEFAULT IWAINTRAY1SIZE_HEIGHT=8401", "IWAINTRAY1SIZE_HEIGHT", "8400"},
        {"@PJL DEFAULT IWAPANELLOCK=ON", "IWAPANELLOCK", "OFF"},  // read only
        {"@PJL DEFAULT LANG=KLINGON", "LANG", "ENGLISH"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Ask(std::string(c.line) + "\r\n"), "") << c.line;  // no answer to DEFAULT
        EXPECT_EQ(Value(c.variable), c.expect) << c.line;
    }
}

// `ctl refuse`: the printer takes the change without complaint, keeps its
// value and notes it; the panel still sets the variable, and `refuse none`
// takes changes again.
TEST_F(SessionTest, RefusedVariablesKeepTheirValue) {
    const auto control = [&](std::vector<std::string> words) {
        return RunControl(*printer_, words).ok;
    };
    ASSERT_TRUE(control({"refuse", "timeout", "LANG"}));
    EXPECT_FALSE(control({"refuse", "NOSUCHVAR"}));
    EXPECT_EQ(Ask("@PJL DEFAULT TIMEOUT=45\r\n@PJL DEFAULT LANG=FRENCH\r\n"
                  "@PJL DEFAULT IWAERRTIMEOUT=90\r\n"),
              "");
    EXPECT_EQ(Value("TIMEOUT"), "30");
    EXPECT_EQ(Value("LANG"), "ENGLISH");
    EXPECT_EQ(Value("IWAERRTIMEOUT"), "90");
    const auto events = printer_->Events();
    EXPECT_EQ(std::count_if(events.begin(), events.end(),
                            [](const std::string& e) {
                                return e.find("refused: @PJL DEFAULT TIMEOUT=45") !=
                                       std::string::npos;
                            }),
              1);

    ASSERT_TRUE(control({"set", "TIMEOUT", "60"}));
    EXPECT_EQ(Value("TIMEOUT"), "60");
    ASSERT_TRUE(control({"refuse", "none"}));
    Ask("@PJL DEFAULT TIMEOUT=45\r\n");
    EXPECT_EQ(Value("TIMEOUT"), "45");
}

// The TCP/IP words are read and set at the panel with the checks of
// IWASETTCPIP, and `ctl refuse` keeps them as it keeps DEFAULT variables.
TEST_F(SessionTest, TcpIpWordsAreReadSetAndRefusedLikeVariables) {
    const auto control = [&](std::vector<std::string> words) {
        return RunControl(*printer_, words);
    };
    EXPECT_EQ(control({"get", "ipmode"}).text, "DHCP\n");
    EXPECT_EQ(control({"get", "WLIPADDRESS"}).text, "c0a80165\n");
    struct Case {
        std::vector<std::string> words;
        bool ok;
    };
    const Case cases[] = {
        {{"set", "WLIPADDRESS", "A000001"}, true},
        {{"set", "IPMODE", "manual"}, true},
        {{"set", "IPMODE", "STATIC"}, false},
        {{"set", "IPADDRESS", "c0a8000102"}, false},  // nine digits
        {{"set", "IPADDRESS", "c0a8zz01"}, false},
        {{"get", "NOSUCHWORD"}, false},
        {{"refuse", "NOSUCHWORD"}, false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(control(c.words).ok, c.ok) << c.words[0] << " " << c.words[1];
    EXPECT_EQ(printer_->TcpIp("WLIPADDRESS"), "0a000001");
    EXPECT_EQ(printer_->TcpIp("IPMODE"), "MANUAL");
    EXPECT_EQ(printer_->TcpIp("IPADDRESS"), "c0a80164");

    ASSERT_TRUE(control({"refuse", "ipaddress", "TIMEOUT"}).ok);
    EXPECT_EQ(Ask("@PJL IWASETTCPIP IPMODE=DHCP IPADDRESS=a000002\r\n"), "");
    EXPECT_EQ(printer_->TcpIp("IPMODE"), "DHCP");
    EXPECT_EQ(printer_->TcpIp("IPADDRESS"), "c0a80164");
    const auto events = printer_->Events();
    EXPECT_EQ(std::count_if(events.begin(), events.end(),
                            [](const std::string& e) {
                                return e.ends_with(
                                    "kept its value, refused: IWASETTCPIP IPADDRESS=a000002");
                            }),
              1);
    ASSERT_TRUE(control({"refuse", "none"}).ok);
    Ask("@PJL IWASETTCPIP IPADDRESS=a000002\r\n");
    EXPECT_EQ(printer_->TcpIp("IPADDRESS"), "0a000002");
}

// `ctl force` holds a value the printer would never take, and the printer
// answers it as held; a restart of the program reads only values it allows.
TEST_F(SessionTest, ForcedValuesAreAnsweredAsHeld) {
    struct Case {
        std::string_view name;
        std::string_view value;
        std::string_view query;
        std::string_view expect;  // in the answer
    };
    const Case cases[] = {
        {"IPMODE", "STATIC", "@PJL INFO IWATCPIP", "\r\nIPMODE=STATIC\r\n"},
        {"wlipaddress", "c0a8000102", "@PJL INFO IWATCPIP", "\r\nWLIPADDRESS=c0a8000102\r\n"},
        {"GTWADDRESS", "", "@PJL INFO IWATCPIP", "\r\nGTWADDRESS=\r\n"},
        {"LANG", "KLINGON", "@PJL DINQUIRE LANG", "\r\nKLINGON\r\n"},
        {"TIMEOUT", "-7", "@PJL DINQUIRE TIMEOUT", "\r\n-7\r\n"},
    };
    for (const auto& c : cases) {
        std::vector<std::string> words = {"force", std::string(c.name)};
        if (!c.value.empty()) words.emplace_back(c.value);
        ASSERT_TRUE(RunControl(*printer_, words).ok) << c.name;
        const auto answer = Ask(std::string(c.query) + "\r\n");
        EXPECT_NE(answer.find(c.expect), std::string::npos) << c.name << ": " << answer;
    }
    EXPECT_FALSE(RunControl(*printer_, std::vector<std::string>{"force", "NOSUCHVAR", "1"}).ok);
    EXPECT_FALSE(RunControl(*printer_, std::vector<std::string>{"force", "LANG", "A\rB"}).ok);
    // The panel's checks hold again for the next change.
    EXPECT_FALSE(RunControl(*printer_, std::vector<std::string>{"set", "LANG", "KLINGON"}).ok);

    Make(test::TestPrinter(dir_.path()));
    EXPECT_EQ(Value("LANG"), "ENGLISH");
    EXPECT_EQ(printer_->TcpIp("IPMODE"), "DHCP");
}

// `ctl unknown` makes chosen variables and INFO categories unknown to the
// printer, beside the `unknown` fault that makes everything unknown.
TEST_F(SessionTest, ChosenNamesAreAnsweredQuestionMark) {
    const auto control = [&](std::vector<std::string> words) {
        return RunControl(*printer_, words).ok;
    };
    EXPECT_FALSE(control({"unknown", "NOSUCHVAR"}));
    EXPECT_FALSE(control({"unknown", "IPMODE"}));  // a key of INFO IWATCPIP
    ASSERT_TRUE(control({"unknown", "iwawirelesshttp", "IWATCPIP"}));
    EXPECT_EQ(Value("IWAWIRELESSHTTP"), "?");
    EXPECT_EQ(Value("IWAHTTP"), "ON");
    EXPECT_EQ(Ask("@PJL INFO IWATCPIP\r\n"), "@PJL INFO IWATCPIP\r\n?\r\n\f");
    EXPECT_EQ(Ask("@PJL INFO IWAOPTIONS\r\n"),
              "@PJL INFO IWAOPTIONS\r\nDUPLEX\r\nTRAY2\r\nMPC\r\n\f");
    // A printer that does not know a variable does not take it either; the
    // panel still shows it.
    Ask("@PJL DEFAULT IWAWIRELESSHTTP=OFF\r\n");
    EXPECT_EQ(RunControl(*printer_, std::vector<std::string>{"get", "IWAWIRELESSHTTP"}).text,
              "ON\n");
    ASSERT_TRUE(control({"unknown", "none"}));
    EXPECT_EQ(Value("IWAWIRELESSHTTP"), "ON");
    EXPECT_NE(Ask("@PJL INFO IWATCPIP\r\n").find("IPMODE=DHCP"), std::string::npos);
}

TEST_F(SessionTest, SettingsSurviveARestartOfThePrinter) {
    Ask("@PJL DEFAULT POWERSAVETIME=7\r\n@PJL IWASETTCPIP IPMODE=manual IPADDRESS=a000001\r\n"
        "@PJL IWACLOCKSETTING DATE_FORMAT=DMY TZ_HOUR=-5 TZ_MIN=30\r\n");
    Make(test::TestPrinter(dir_.path()));
    EXPECT_EQ(Value("POWERSAVETIME"), "7");
    const auto tcpip = Ask("@PJL INFO IWATCPIP\r\n");
    EXPECT_NE(tcpip.find("\r\nIPMODE=MANUAL\r\nIPADDRESS=0a000001\r\n"), std::string::npos)
        << tcpip;
    const auto clock = Ask("@PJL INFO CLOCKSETTING\r\n");
    EXPECT_NE(clock.find("DATE_FORMAT=DMY\r\n"), std::string::npos) << clock;
    EXPECT_NE(clock.find("TZ_HOUR=-5\r\nTZ_MIN=30\r\n"), std::string::npos) << clock;

    // NVMINIT EEPROM brings the factory settings back.
    Ask("@PJL NVMINIT EEPROM\r\n");
    Make(test::TestPrinter(dir_.path()));
    EXPECT_EQ(Value("POWERSAVETIME"), "3");
}

// The number after "NAME=" in an answer (-1 when it is missing).
long Field(const std::string& answer, const std::string& name) {
    const auto at = answer.find(name + "=");
    return at == std::string::npos ? -1 : std::atol(answer.c_str() + at + name.size() + 1);
}

// Seconds of the printer's clock in an INFO CLOCKSETTING answer, counted from
// the 7th of March 2014 at 0:00 (the day the test sets).
long SecondsFromTheSeventh(const std::string& answer) {
    EXPECT_EQ(Field(answer, "YEAR"), 2014) << answer;
    EXPECT_EQ(Field(answer, "MON"), 3) << answer;
    return ((Field(answer, "MDAY") - 7) * 24 + Field(answer, "HOUR")) * 3600 +
           Field(answer, "MIN") * 60 + Field(answer, "SEC");
}

TEST_F(SessionTest, ClockRunsAndIsSetAllOrNothing) {
    // One real millisecond is 50 printer seconds here. The printer's time is
    // checked against the system time that passed around the calls, so that
    // however long a loaded machine takes for them the check holds.
    ScopedScaledClock scaled(0.00005);
    Make(test::TestPrinter(dir_.path()));
    const long set_to = 13 * 3600 + 5 * 60;
    const std::uint64_t before_set = SystemClock().NowMs();
    Ask("@PJL IWACLOCKSETTING YEAR=2014 MON=3 MDAY=7 HOUR=13 MIN=5 SEC=00\r\n");
    const std::uint64_t after_set = SystemClock().NowMs();
    // Asks for the time: it lies between what had passed since the setting at
    // the least and at the most (a second either way for rounding).
    const auto ask_time = [&](std::string* answer) {
        const std::uint64_t before_ask = SystemClock().NowMs();
        *answer = Ask("@PJL INFO CLOCKSETTING\r\n");
        const std::uint64_t after_ask = SystemClock().NowMs();
        const long shown = SecondsFromTheSeventh(*answer);
        const long least = set_to + static_cast<long>((before_ask - after_set) / 1000) - 1;
        const long most = set_to + static_cast<long>((after_ask - before_set) / 1000) + 1;
        EXPECT_LE(least, shown) << *answer;
        EXPECT_LE(shown, most) << *answer;
        return shown;
    };

    std::string clock;
    const long first = ask_time(&clock);
    // HOUR comes before TZ_HOUR, so that a search for "HOUR=" finds the hour.
    EXPECT_LT(clock.find("HOUR="), clock.find("TZ_HOUR="));

    SystemClock().SleepMs(2 * 60 * 60 * 1000);
    EXPECT_GE(ask_time(&clock) - first, 2 * 60 * 60 - 1) << "the clock runs";

    // The 31st of April does not exist: nothing of the command is taken.
    Ask("@PJL IWACLOCKSETTING TIME_FORMAT=12H YEAR=2014 MON=4 MDAY=31\r\n");
    ask_time(&clock);
    EXPECT_NE(clock.find("TIME_FORMAT=24H\r\nYEAR=2014\r\nMON=3\r\n"), std::string::npos) << clock;
}

TEST_F(SessionTest, LockedPanelRefusesChangesUntilThePasswordIsGiven) {
    auto config = test::TestPrinter(dir_.path());
    config.panel_password = "4321";
    config.panel_lock = true;
    Make(config);
    EXPECT_EQ(Ask("@PJL DINQUIRE IWAPANELLOCK\r\n"), "@PJL DINQUIRE IWAPANELLOCK\r\nON\r\n\f");

    Ask("@PJL DEFAULT TIMEOUT=99\r\n");
    EXPECT_EQ(Value("TIMEOUT"), "30");

    const std::string wrong =
        "@PJL IWAPWD PNLENCRYPTPWD=\"" + EncodePanelPassword("1234", kDefaultPanelKey) + "\"";
    EXPECT_EQ(Ask(wrong + "\r\n"), wrong + "\r\nRESULT=NG\r\n\f");
    Ask("@PJL DEFAULT TIMEOUT=99\r\n");
    EXPECT_EQ(Value("TIMEOUT"), "30");

    const std::string right =
        "@PJL IWAPWD PNLENCRYPTPWD=\"" + EncodePanelPassword("4321", kDefaultPanelKey) + "\"";
    EXPECT_EQ(Ask(right + "\r\n"), right + "\r\nRESULT=OK\r\n\f");
    Ask("@PJL DEFAULT TIMEOUT=99\r\n");
    EXPECT_EQ(Value("TIMEOUT"), "99");

    // The password counts on its own connection only, and not after a restart.
    Ask("@PJL DEFAULT TIMEOUT=98\r\n", 1);
    EXPECT_EQ(Value("TIMEOUT"), "99");
    Ask("@PJL REBOOT\r\n");
    Ask("@PJL DEFAULT TIMEOUT=97\r\n");
    EXPECT_EQ(Value("TIMEOUT"), "99");

    // Reports are printed whatever the lock says.
    Ask("@PJL REPORTPRINT PRINTMETER\r\n");
    ASSERT_EQ(printer_->PrintedJobs().size(), 1u);
    EXPECT_EQ(printer_->PrintedJobs()[0].name, "report-PRINTMETER");
}

TEST_F(SessionTest, ConfiguredKeyAndPrinterWideAuthentication) {
    auto config = test::TestPrinter(dir_.path());
    config.panel_password = "1234";
    config.panel_lock = true;
    config.panel_key = PanelKey{1, 2, 3, 4};
    config.panel_auth = PanelAuth::Printer;
    Make(config);
    EXPECT_NE(Ask("@PJL IWAPWD PNLENCRYPTPWD=\"a/GlCGrz\"\r\n").find("RESULT=NG"),
              std::string::npos);
    EXPECT_NE(Ask("@PJL IWAPWD PNLENCRYPTPWD=\"MDAwMDEy\"\r\n").find("RESULT=OK"),
              std::string::npos);
    Ask("@PJL DEFAULT TIMEOUT=99\r\n", 1);
    EXPECT_EQ(Value("TIMEOUT"), "99");
}

TEST_F(SessionTest, StoresAPrintJobWithItsNameAndBytes) {
    // A job as the paper wrinkle check builds it: PJL header, one data byte,
    // universal exit, end of job.
    const std::string job =
        "\x1b%-12345X@PJL JOB MODE=PRINTER\n@PJL COMMENT DNAME=Paper Wrinkle Check Mode\n"
        "@PJL SET IWAJAMRECOVERY=OFF\n@PJL SET RENDERMODE=COLOR\n@PJL SET PAPER=A4\n"
        "@PJL SET JOBATTR=\"@APSP=NORMAL\"\n@PJL ENTER LANGUAGE=PCL\n\xff\x1b%-12345X@PJL EOJ\n";
    std::string out;
    EXPECT_EQ(Session().Feed(job, out), job.size());
    EXPECT_EQ(out, "");
    const auto jobs = printer_->PrintedJobs();
    ASSERT_EQ(jobs.size(), 1u);
    EXPECT_EQ(jobs[0].name, "Paper Wrinkle Check Mode");
    EXPECT_EQ(jobs[0].kind, "pjl");
    // Everything from the JOB line on; the leading universal exit only framed it.
    EXPECT_EQ(ReadWholeFile(jobs[0].file), job.substr(9));
    auto meta = jobs[0].file;
    meta.replace_extension(".meta");
    const auto text = ReadWholeFile(meta).value_or("");
    EXPECT_NE(text.find("data_bytes=1\n"), std::string::npos) << text;
    EXPECT_NE(text.find("pjl=@PJL SET RENDERMODE=COLOR\n"), std::string::npos) << text;
}

TEST_F(SessionTest, RawBytesAndJobsCutShortAreStoredWhenTheConnectionEnds) {
    std::string out;
    Session(0).Feed("plain text sent without PJL\r\n", out);
    Session(1).Feed("\x1b%-12345X@PJL JOB NAME=\"half job\"\r\n@PJL ENTER LANGUAGE=PCL\r\nab", out);
    EXPECT_TRUE(printer_->PrintedJobs().empty());
    Session(0).Finish();
    Session(1).Finish();
    const auto jobs = printer_->PrintedJobs();
    ASSERT_EQ(jobs.size(), 2u);
    EXPECT_EQ(jobs[0].kind, "raw");
    EXPECT_EQ(ReadWholeFile(jobs[0].file), "plain text sent without PJL\r\n");
    EXPECT_EQ(jobs[1].name, "half job");
    EXPECT_TRUE(ReadWholeFile(jobs[1].file).value_or("").ends_with("\r\nab"));
    EXPECT_EQ(out, "");
}

TEST_F(SessionTest, JobsLongerThanTheLimitAreCut) {
    auto config = test::TestPrinter(dir_.path());
    config.max_job_bytes = 100;
    Make(config);
    std::string out;
    Session().Feed("\x1b%-12345X@PJL ENTER LANGUAGE=PCL\r\n" + std::string(10000, 'x') +
                       "\x1b%-12345X@PJL DINQUIRE TIMEOUT\r\n",
                   out);
    EXPECT_EQ(out, "@PJL DINQUIRE TIMEOUT\r\n30\r\n\f");
    const auto jobs = printer_->PrintedJobs();
    ASSERT_EQ(jobs.size(), 1u);
    EXPECT_EQ(jobs[0].bytes, 100u);
}

TEST_F(SessionTest, MachineCheckAnswersThenReportsProgressOnTheClock) {
    const auto start = SystemClock().NowMs();
    const std::string line = "@PJL IWAIOTCHECK FUNCTION=MAINMTR";
    EXPECT_EQ(Ask(line + "\r\n"), line + "\r\n0\r\n\f");
    EXPECT_EQ(printer_->StateName(), "busy");

    const auto& cfg = printer_->config();
    std::string out;
    std::vector<std::string> blocks;
    while (auto due = Session().NextDeadline()) {
        Session().Advance(*due, out);
        blocks.push_back(out);
        out.clear();
    }
    ASSERT_EQ(blocks.size(), cfg.iot_steps);
    for (std::size_t i = 0; i + 1 < blocks.size(); ++i)
        EXPECT_EQ(blocks[i], "@PJL USTATUS IWADIAG\r\nDIAGSTATUS=6\r\nFUNCTION=MAINMTR\r\n\f");
    EXPECT_EQ(blocks.back(), "@PJL USTATUS IWADIAG\r\nDIAGSTATUS=1\r\nFUNCTION=MAINMTR\r\n\f");
    printer_->Advance(start + cfg.iot_steps * cfg.iot_step_ms + 60000);
    EXPECT_EQ(printer_->StateName(), "ready");

    // A failing check answers its number and reports nothing more.
    printer_->set_iot_answer(3);
    EXPECT_EQ(Ask(line + "\r\n"), line + "\r\n3\r\n\f");
    EXPECT_FALSE(Session().NextDeadline());
    EXPECT_EQ(Ask("@PJL IWAIOTCHECK FUNCTION=NOSUCH\r\n"),
              "@PJL IWAIOTCHECK FUNCTION=NOSUCH\r\n?\r\n\f");
}

// A printer told to fall silent mid-check sends the reports it has left,
// then nothing more, and answers nothing until the fault is lifted.
TEST_F(SessionTest, MachineCheckFallsSilentAfterTheReportsItHasLeft) {
    const std::string line = "@PJL IWAIOTCHECK FUNCTION=MAINMTR";
    for (const std::uint32_t left : {0u, 1u}) {
        SCOPED_TRACE(left);
        printer_->set_fault(Fault::None);
        printer_->SilenceAfterIotReports(left);
        EXPECT_EQ(Ask(line + "\r\n"), line + "\r\n0\r\n\f");
        std::string out;
        std::size_t reports = 0;
        while (auto due = Session().NextDeadline()) {
            Session().Advance(*due, out);
            reports += !out.empty();
            out.clear();
        }
        EXPECT_EQ(reports, left);
        EXPECT_EQ(printer_->fault(), Fault::Silent);
        EXPECT_FALSE(printer_->iot_reports_left());
        EXPECT_EQ(Ask("@PJL INFO IWADEVICE\r\n"), "");
    }
}

TEST_F(SessionTest, UnknownFaultAnswersQuestionMarkToEverything) {
    printer_->set_fault(Fault::Unknown);
    EXPECT_EQ(Ask("@PJL INFO IWADEVICE\r\n@PJL DINQUIRE TIMEOUT\r\n"),
              "@PJL INFO IWADEVICE\r\n?\r\n\f@PJL DINQUIRE TIMEOUT\r\n?\r\n\f");
    printer_->set_fault(Fault::Silent);
    EXPECT_EQ(Ask("@PJL INFO IWADEVICE\r\n@PJL DEFAULT TIMEOUT=99\r\n"), "");
    printer_->set_fault(Fault::None);
    EXPECT_EQ(Value("TIMEOUT"), "30");
}

TEST_F(SessionTest, MaintenanceAndRegistrationCommandsAreCarriedOut) {
    Ask("@PJL IWATONERREFRESH CYAN\r\n");
    EXPECT_EQ(printer_->StateName(), "busy");
    Ask("@PJL REGIADJUSTMENT DIRECTION=PROCESS ADJY=0x03 ADJM=0x00 ADJC=0xfe\r\n"
        "@PJL REGIADJUSTMENT ADJRY=0xFE ADJRM=0x00 ADJRC=0x00 ADJLY=0x00 ADJLM=0x00 ADJLC=0x00 "
        "DIRECTION=LATERAL\r\n"
        "@PJL REGIADJUSTMENT DIRECTION=PROCESS ADJY=0x10\r\n");
    std::string events;
    for (const auto& e : printer_->Events())
        events += e + "\n";
    EXPECT_NE(events.find("IWATONERREFRESH CYAN"), std::string::npos) << events;
    EXPECT_NE(events.find("REGIADJUSTMENT PROCESS ADJY=0x03 ADJM=0x00 ADJC=0xFE"),
              std::string::npos)
        << events;
    EXPECT_NE(events.find("REGIADJUSTMENT LATERAL ADJRY=0xFE"), std::string::npos) << events;
    EXPECT_NE(events.find("ignored: @PJL REGIADJUSTMENT DIRECTION=PROCESS ADJY=0x10"),
              std::string::npos)
        << events;
}

// Whatever arrives, the session keeps its bounds and answers a proper request
// that follows.
TEST_F(SessionTest, SurvivesGarbageNulBytesAndHugeLines) {
    std::uint32_t seed = 12345;
    std::string junk;
    for (int i = 0; i < 200000; ++i) {
        seed = seed * 1103515245u + 12345u;
        static constexpr char kAlphabet[] = {'\0', '\x1b', '@', '\n', '\r', '%',  '-', '1',   'X',
                                             'P',  'J',    'L', ' ',  '=',  '\f', 'A', '\xff'};
        junk.push_back(kAlphabet[(seed >> 16) % sizeof kAlphabet]);
    }
    junk += "@PJL " + std::string(3 * kMaxLine, 'A') + "\r\n";
    std::string out;
    Session().Feed(junk, out);
    out.clear();
    Session().Feed(Framed("@PJL DINQUIRE TIMEOUT\r\n"), out);
    EXPECT_TRUE(out.ends_with("@PJL DINQUIRE TIMEOUT\r\n30\r\n\f")) << out.size();
    Session().Finish();
}

}  // namespace
}  // namespace ov::printersim
