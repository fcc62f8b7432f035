/*
 * Tests the platform system layer: loading libraries by Windows-style names, spawning processes,
 * opening web addresses, help and sounds, watching an opener's exit, replacing the process-wide
 * defaults, and choosing a browser command. Tests that run real processes start the spooler_helper
 * program beside the test binary. The helper writes what it saw (its arguments or its open
 * descriptors) into a file that the test reads back. Each such test works in its own TempDir,
 * which is removed at scope end. Other tests pass recording or fake launchers and loaders, so they
 * check only the argument vectors and no program runs. The browser tests build a home under a
 * TempDir and point HOME and the XDG variables at it through a MapEnvironment.
 */
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <fstream>
#include <optional>
#include <set>
#include <sstream>

#include "platform/clock/clock.h"
#include "platform/sys/browser.h"
#include "platform/sys/exit_watch.h"
#include "platform/sys/library.h"
#include "platform/sys/process.h"
#include "platform/sys/shell.h"
#include "platform/sys/sound.h"
#include "platform/text/text.h"
#include "tests/platform/scoped_env.h"

namespace ov::sys {
namespace {

namespace fs = std::filesystem;

// Owns a fresh directory for one test and removes it, with everything in it, when the object goes
// out of scope.
class TempDir {
  public:
    TempDir() {
        // This must be a writable array, not a pointer to a literal, because mkdtemp overwrites
        // the trailing X characters in place with the unique name it picks.
        char tmpl[] = "/tmp/ov-sys-XXXXXX";
        path_ = ::mkdtemp(tmpl);
    }
    ~TempDir() {
        std::error_code ec;
        // Uses the error_code overload so that a failed removal inside a destructor sets ec
        // instead of throwing.
        fs::remove_all(path_, ec);
    }
    const fs::path& path() const { return path_; }

  private:
    fs::path path_;
};

using ov::testing::ScopedEnv;

// Finds the running test binary through /proc/self/exe and names the helper in the same folder, so
// the tests do not depend on the current directory.
std::u16string HelperProgram() {
    return text::FromUtf8(
        (fs::read_symlink("/proc/self/exe").parent_path() / "spooler_helper").string());
}

// Splits a buffer into the pieces that each end in a NUL. Text after the last NUL is dropped:
// "a\0\0b\0" gives {"a", "", "b"}, while "a\0b" gives only {"a"}. Because of this, empty arguments
// still count as entries.
std::vector<std::string> SplitNul(const std::string& s) {
    std::vector<std::string> parts;
    std::size_t start = 0;
    // Each round looks for the next NUL from start, takes the bytes before it, and then moves
    // start just past it.
    for (std::size_t nul; (nul = s.find('\0', start)) != std::string::npos; start = nul + 1)
        parts.push_back(s.substr(start, nul - start));
    return parts;
}

// Reads the whole file in binary mode, so NUL bytes and CR characters come back unchanged; a file
// that cannot be opened gives an empty string.
std::string ReadFile(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// Writes a shell script that only exits with 0 and sets mode 0755, so a PATH search finds it as a
// runnable program.
void MakeExecutable(const fs::path& p) {
    std::ofstream(p) << "#!/bin/sh\nexit 0\n";
    ::chmod(p.c_str(), 0755);
}

// ---------------------------------------------------------------------------
// Libraries

TEST(LibraryNameTest, WindowsNamesMapToSharedObjects) {
    // Pairs of a Windows-style name and its expected shared object. A .DLL or .OCX suffix becomes
    // a lowercased lib*.so, and a bare stem gains the prefix and suffix. A name that already ends
    // in .so or .so.N, or an absolute path, passes through unchanged. ".dll" has no stem and maps
    // to an empty name.
    const std::pair<const char16_t*, const char*> cases[] = {
        {u"OVSRM.DLL", "libovsrm.so"},
        {u"ovsrm", "libovsrm.so"},
        {u"HHCTRL.OCX", "libhhctrl.so"},
        {u"Ov.Status.dll", "libov.status.so"},
        {u"libfoo.so", "libfoo.so"},
        {u"libfoo.so.1", "libfoo.so.1"},
        {u"/opt/orvo/lib/libovsrm.so", "/opt/orvo/lib/libovsrm.so"},
        {u".dll", ""},
    };
    // The name is streamed on failure so a failing case identifies itself.
    for (const auto& [name, expected] : cases)
        EXPECT_EQ(SharedObjectName(name), expected) << text::ToUtf8(name);
}

// Needs a test library named after OVSPTEST.DLL beside the binary, exporting OvSpTestAnswer that
// returns 42. Once freed, a handle is rejected with kErrorInvalidHandle both by a second
// FreeLibrary and by GetProcAddress.
TEST(DlLibraryLoaderTest, FindsALibraryBesideTheProgramAndBindsItsEntries) {
    DlLibraryLoader loader;
    auto lib = loader.LoadLibraryW(u"OVSPTEST.DLL");
    ASSERT_TRUE(lib) << lib.error();
    auto entry = loader.GetProcAddress(*lib, "OvSpTestAnswer");
    ASSERT_TRUE(entry);
    // The untyped entry is cast back to its real signature before it is called.
    EXPECT_EQ(reinterpret_cast<int (*)()>(*entry)(), 42);
    EXPECT_EQ(loader.GetProcAddress(*lib, "NoSuchEntry").error(), kErrorProcNotFound);
    EXPECT_TRUE(loader.FreeLibrary(*lib));
    EXPECT_EQ(loader.FreeLibrary(*lib).error(), kErrorInvalidHandle);
    EXPECT_EQ(loader.GetProcAddress(*lib, "OvSpTestAnswer").error(), kErrorInvalidHandle);
}

// Tells a library that is absent (kErrorModNotFound) apart from a file that exists but cannot be
// loaded (kErrorBadExeFormat); an empty name counts as absent.
TEST(DlLibraryLoaderTest, MissingOrBrokenLibrariesFailCleanly) {
    TempDir dir;
    const fs::path not_a_library = dir.path() / "libbroken.so";
    // Plain text in a .so file, so the file exists but is not a loadable object.
    std::ofstream(not_a_library) << "not an ELF file";

    DlLibraryLoader loader;
    EXPECT_EQ(loader.LoadLibraryW(u"OVNOSUCH.DLL").error(), kErrorModNotFound);
    EXPECT_EQ(loader.LoadLibraryW(text::FromUtf8((dir.path() / "libnone.so").string())).error(),
              kErrorModNotFound);
    EXPECT_EQ(loader.LoadLibraryW(text::FromUtf8(not_a_library.string())).error(),
              kErrorBadExeFormat);
    EXPECT_EQ(loader.LoadLibraryW(u"").error(), kErrorModNotFound);
}

int FakeEntry() {
    return 7;
}

// A library registered as "ovsrm.dll" is reached by both "OVSRM.DLL" and "libovsrm.so", so both
// names lead to one entry with one shared reference count.
TEST(FakeLibraryLoaderTest, CountsReferencesAndFindsNamesInAnyCase) {
    FakeLibraryLoader loader;
    loader.AddLibrary(u"ovsrm.dll", {{"OpenManagerExW", reinterpret_cast<FarProc>(&FakeEntry)}});
    auto a = loader.LoadLibraryW(u"OVSRM.DLL");
    auto b = loader.LoadLibraryW(u"libovsrm.so");
    ASSERT_TRUE(a && b);
    // Two loads of the same library bring its count to 2, and each FreeLibrary lowers it by one.
    EXPECT_EQ(loader.References(u"OVSRM.DLL"), 2);
    EXPECT_EQ(reinterpret_cast<int (*)()>(*loader.GetProcAddress(*a, "OpenManagerExW"))(), 7);
    EXPECT_EQ(loader.GetProcAddress(*a, "CloseManager").error(), kErrorProcNotFound);
    loader.FreeLibrary(*a);
    loader.FreeLibrary(*b);
    EXPECT_EQ(loader.References(u"OVSRM.DLL"), 0);
    // When the count has reached zero, the handle is no longer valid.
    EXPECT_EQ(loader.FreeLibrary(*a).error(), kErrorInvalidHandle);
    EXPECT_EQ(loader.LoadLibraryW(u"OTHER.DLL").error(), kErrorModNotFound);
    // FailLoad makes later loads of that name fail with the given code, even though the library is
    // still registered.
    loader.FailLoad(u"OVSRM.DLL", kErrorBadExeFormat);
    EXPECT_EQ(loader.LoadLibraryW(u"ovsrm.dll").error(), kErrorBadExeFormat);
    // LoadCalls records every attempt, failed ones included: two loads that succeeded, OTHER.DLL,
    // and the forced failure make 4.
    EXPECT_EQ(loader.LoadCalls().size(), 4u);
}

// ---------------------------------------------------------------------------
// Processes

TEST(SpawnProcessLauncherTest, ArgumentsArriveUnchangedWithoutAShell) {
    // Each argument would change if it went through a shell or word splitting: spaces, quotes, $,
    // backticks with ;, backslashes, an empty string, a glob, non-ASCII text, a leading dash, >
    // and tabs. Getting them back byte for byte shows that argv reaches the program directly.
    TempDir dir;
    const fs::path out = dir.path() / "argv";
    const std::vector<std::u16string> args = {
        u"two words", u"\"quoted\"", u"it's",  u"$HOME",  u"`id`; rm -rf /",         u"a\\b\\\\c",
        u"",          u"*",          u"Été ü", u"--flag", u"/P:Office Printer /T:1", u"> redirect",
        u"\t tab ",
    };
    // In "argv" mode the helper writes its working directory, then every argument after the output
    // path, each one NUL-terminated.
    std::vector<std::u16string> argv = {HelperProgram(), u"argv", text::FromUtf8(out.string())};
    argv.insert(argv.end(), args.begin(), args.end());

    SpawnProcessLauncher launcher;
    auto p = launcher.CreateProcessW(argv, dir.path());
    ASSERT_TRUE(p) << p.error();
    ASSERT_TRUE(p->Wait(kInfinite));
    ASSERT_EQ(p->ExitCode(), 0);

    const auto written = SplitNul(ReadFile(out));
    // The extra entry is the working directory, which the helper writes first.
    ASSERT_EQ(written.size(), args.size() + 1);
    // Checks that the second argument of CreateProcessW became the child's working directory.
    EXPECT_EQ(fs::path(written[0]), dir.path());
    for (std::size_t i = 0; i < args.size(); ++i)
        EXPECT_EQ(written[i + 1], text::ToUtf8(args[i])) << i;
}

// In "fds" mode the helper lists its open descriptor numbers, one per line. Every number must be
// below 3 (stdin, stdout, stderr), so a descriptor the parent opened without close-on-exec must
// not reach the child.
TEST(SpawnProcessLauncherTest, TheProgramGetsNoOpenFilesOfThisProcess) {
    TempDir dir;
    // Opened without close-on-exec, as a lock file of another module might be.
    const int leaky = ::open((dir.path() / "lock").c_str(), O_RDWR | O_CREAT, 0600);
    // Descriptors 0 to 2 are the standard streams, so a new descriptor numbered 3 or higher shows
    // that open succeeded.
    ASSERT_GE(leaky, 3);
    const fs::path out = dir.path() / "fds";
    auto p = SpawnProcessLauncher().CreateProcessW(
        {HelperProgram(), u"fds", text::FromUtf8(out.string())});
    ASSERT_TRUE(p);
    ASSERT_TRUE(p->Wait(kInfinite));
    ::close(leaky);
    std::istringstream fds(ReadFile(out));
    for (std::string fd; std::getline(fds, fd);)
        EXPECT_LT(std::stoi(fd), 3) << fd;
}

// Bad input is rejected before any spawn. A name without a slash is looked up in PATH, a named
// path that does not exist gives kErrorFileNotFound, and a missing working folder gives
// kErrorDirectory.
TEST(SpawnProcessLauncherTest, FailuresAreResults) {
    TempDir dir;
    SpawnProcessLauncher launcher;
    struct Case {
        const char* what;
        std::vector<std::u16string> argv;
        fs::path folder;
        std::uint32_t error;
    };
    const Case cases[] = {
        {"no arguments", {}, {}, kErrorInvalidParameter},
        {"empty program", {u""}, {}, kErrorInvalidParameter},
        {"NUL inside an argument",
         {u"true", std::u16string(u"a\0b", 3)},
         {},
         kErrorInvalidParameter},
        {"program not in PATH", {u"ov-no-such-program"}, {}, kErrorFileNotFound},
        {"missing program path",
         {text::FromUtf8((dir.path() / "none").string())},
         {},
         kErrorFileNotFound},
        {"missing working folder", {u"true"}, dir.path() / "none", kErrorDirectory},
    };
    for (const auto& c : cases)
        EXPECT_EQ(launcher.CreateProcessW(c.argv, c.folder).error(), c.error) << c.what;
}

// Covers a normal exit code, a wait that times out, and termination by signal.
TEST(SpawnProcessLauncherTest, WaitsTerminatesAndReportsExitCodes) {
    SpawnProcessLauncher launcher;
    auto ok = launcher.CreateProcessW({u"sh", u"-c", u"exit 3"});
    ASSERT_TRUE(ok);
    ASSERT_TRUE(ok->Wait(kInfinite));
    EXPECT_EQ(ok->ExitCode(), 3);

    auto sleeper = launcher.CreateProcessW({u"sleep", u"600"});
    ASSERT_TRUE(sleeper);
    {
        // Under ScopedScaledClock(0.001) the 100 ms wait must time out and return false while
        // sleep 600 is still running.
        ScopedScaledClock scaled(0.001);
        EXPECT_FALSE(sleeper->Wait(100));
    }
    // ExitCode is empty while the process is still running.
    EXPECT_FALSE(sleeper->ExitCode());
    EXPECT_TRUE(sleeper->Terminate());
    ASSERT_TRUE(sleeper->Wait(kInfinite));
    // A process ended by a signal reports 128 plus the signal number, as shells do; SIGTERM is 15
    // on Linux, which gives 143.
    EXPECT_EQ(sleeper->ExitCode(), 128 + SIGTERM);
    // Terminating a process that has already ended still returns success.
    EXPECT_TRUE(sleeper->Terminate());  // ended: nothing to do
}

// ---------------------------------------------------------------------------
// Browser, help and sound

TEST(XdgShellTest, OpensWebAddressesAsOneArgumentAndRefusesOtherSchemes) {
    auto launcher = std::make_shared<RecordingProcessLauncher>();
    XdgShell shell(launcher);
    // An upper-case scheme is accepted. The &, $() and ; in the query must reach xdg-open
    // unchanged as one argument.
    const std::u16string url = u"HTTPS://192.0.2.10/setting/rptsvr.htm?a=1&b=$(id);c";
    ASSERT_TRUE(shell.OpenUrl(url));
    ASSERT_EQ(launcher->Calls().size(), 1u);
    EXPECT_EQ(launcher->Calls()[0].argv, (std::vector<std::u16string>{u"xdg-open", url}));

    // Refused: other schemes, a leading dash that xdg-open would read as an option, an empty host,
    // spaces or a newline inside, and leading whitespace. None of them reaches the launcher, as
    // the count afterward shows.
    for (const char16_t* refused :
         {u"file:///etc/passwd", u"javascript:alert(1)", u"ftp://192.0.2.10/", u"-http://x",
          u"http://", u"http://a b", u"http://a\nb", u" http://x", u"mailto:x@example"})
        EXPECT_EQ(shell.OpenUrl(refused).error(), kErrorInvalidParameter) << text::ToUtf8(refused);
    EXPECT_EQ(launcher->Calls().size(), 1u);

    // The launcher's failure code is returned by OpenUrl unchanged.
    launcher->SetFailure(kErrorFileNotFound);  // no xdg-open on the machine
    EXPECT_EQ(shell.OpenUrl(u"http://192.0.2.10/").error(), kErrorFileNotFound);
}

// A folder with a page name opens that page inside the folder; a file path opens the file itself.
// Page names that leave the folder (through .. or an absolute path) are refused, and missing files
// give kErrorFileNotFound. Only the two successful calls reach the launcher.
TEST(XdgShellTest, OpensHelpFilesAndPagesInsideTheirFolder) {
    TempDir dir;
    fs::create_directories(dir.path() / "guide");
    std::ofstream(dir.path() / "guide" / "ug_ab.htm") << "page";
    std::ofstream(dir.path() / "-OVSW.CHM") << "help";
    auto launcher = std::make_shared<RecordingProcessLauncher>();
    XdgShell shell(launcher);

    ASSERT_TRUE(shell.OpenHelp(dir.path() / "guide", u"ug_ab.htm"));
    ASSERT_TRUE(shell.OpenHelp(dir.path() / "-OVSW.CHM", u"ug_ab.htm"));
    ASSERT_EQ(launcher->Calls().size(), 2u);
    EXPECT_EQ(launcher->Calls()[0].argv[1],
              text::FromUtf8((dir.path() / "guide" / "ug_ab.htm").string()));
    // The full path is passed, so a file whose name starts with a dash still reaches xdg-open as
    // an argument that starts with /.
    EXPECT_EQ(launcher->Calls()[1].argv[1], text::FromUtf8((dir.path() / "-OVSW.CHM").string()));

    EXPECT_EQ(shell.OpenHelp(dir.path() / "guide", u"../-OVSW.CHM").error(),
              kErrorInvalidParameter);
    EXPECT_EQ(shell.OpenHelp(dir.path() / "guide", u"/etc/passwd").error(), kErrorInvalidParameter);
    EXPECT_EQ(shell.OpenHelp(dir.path() / "guide", u"ug_none.htm").error(), kErrorFileNotFound);
    EXPECT_EQ(shell.OpenHelp(dir.path() / "NONE.CHM").error(), kErrorFileNotFound);
    EXPECT_EQ(launcher->Calls().size(), 2u);
}

// An opener that ends with a failure within the bound is reported once; one
// that ends well, or still runs at the bound, is not; a long watch ends with
// its owner.
TEST(ExitWatchTest, ReportsOnlyAFailedEndWithinTheBound) {
    // Each case ends the fake opener with a code, or leaves it running, and says whether the
    // callback must fire.
    const struct {
        const char* what;
        std::optional<int> exit_code;  // nothing: still running
        bool reported;
    } cases[] = {
        {"no browser", 3, true},
        {"opened", 0, false},
        {"still running", std::nullopt, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const Process opener = Process::MakeFake(7);
        std::atomic<int> reported{-1};
        std::atomic<int> calls{0};
        {
            // The bound is four poll intervals. The callback records the code and counts its
            // calls, so a second report would show up as calls equal to 2.
            ExitWatch watch(opener, 4 * ExitWatch::kPollMs, [&](int code) {
                reported.store(code);
                ++calls;
            });
            // Ending the opener right after the watch starts keeps the end inside the bound.
            if (c.exit_code) opener.FinishFake(*c.exit_code);
            // Waits for the report itself, not for a time.
            if (c.reported) {
                // Polls for at most 2000 intervals and stops as soon as the callback has run.
                for (int i = 0; i < 2000 && calls.load() == 0; ++i)
                    SystemClock().SleepMs(ExitWatch::kPollMs);
            }
        }
        // The watch has been destroyed by this point, so for the cases not reported this also
        // checks that no report arrives during destruction.
        EXPECT_EQ(calls.load(), c.reported ? 1 : 0);
        if (c.reported) {
            EXPECT_EQ(reported.load(), *c.exit_code);
        }
    }

    // Stopped long before its bound, the watch ends at once.
    const Process busy = Process::MakeFake(8);
    bool called = false;
    {
        // The bound is one hour. Destroying the watch must not wait for it to pass, or the test
        // would hang.
        ExitWatch watch(busy, 3'600'000, [&](int) { called = true; });
    }
    EXPECT_FALSE(called);
}

TEST(CommandSoundPlayerTest, PlaysFilesWithTheFirstPlayerFoundAndNeverWaits) {
    TempDir dir;
    const fs::path bin = dir.path() / "bin";
    fs::create_directories(bin);
    const fs::path wav = dir.path() / "MOTORT.WAV";
    std::ofstream(wav) << "RIFF";
    auto launcher = std::make_shared<RecordingProcessLauncher>();
    CommandSoundPlayer player(launcher);
    // PATH holds only the empty bin folder, so at first no player program can be found.
    ScopedEnv path("PATH", bin.string());

    EXPECT_EQ(player.PlaySoundW(text::FromUtf8(wav.string()), kSndFilename | kSndAsync).error(),
              kErrorNotSupported);  // no player program
    // Both players exist, yet the recorded argv uses paplay, so the player's own order of
    // candidates decides and not the order the files were created.
    MakeExecutable(bin / "aplay");
    MakeExecutable(bin / "paplay");
    ASSERT_TRUE(
        player.PlaySoundW(text::FromUtf8(wav.string()), kSndFilename | kSndAsync | kSndNoDefault));
    ASSERT_TRUE(player.PlaySoundW(text::FromUtf8(wav.string()), kSndFilename | kSndAsync));
    auto calls = launcher->Calls();
    ASSERT_EQ(calls.size(), 2u);
    // The player is started with its full resolved path and the sound file as its only argument.
    EXPECT_EQ(calls[0].argv, (std::vector<std::u16string>{text::FromUtf8((bin / "paplay").string()),
                                                          text::FromUtf8(wav.string())}));
    // A new sound stops the one playing; an empty name stops playback.
    auto processes = launcher->Processes();
    // Starting the second sound stopped the first process.
    EXPECT_TRUE(processes[0].HasExited());
    EXPECT_FALSE(processes[1].HasExited());
    // An empty name with flags 0 stops the current sound and still succeeds.
    ASSERT_TRUE(player.PlaySoundW(u"", 0));
    EXPECT_TRUE(processes[1].HasExited());

    // A missing file is reported before anything is launched.
    EXPECT_EQ(
        player.PlaySoundW(text::FromUtf8((dir.path() / "NONE.WAV").string()), kSndFilename).error(),
        kErrorFileNotFound);
    // Without kSndFilename the name is not treated as a file, and that form gives
    // kErrorNotSupported.
    EXPECT_EQ(player.PlaySoundW(u"SystemAsterisk", kSndAsync).error(), kErrorNotSupported);
    EXPECT_EQ(launcher->Calls().size(), 2u);
}

// Each setter installs a replacement that the matching accessor returns. Passing nullptr puts back
// the built-in object, which for the shell is an XdgShell.
TEST(DefaultsTest, EachCanBeReplacedAndRestored) {
    auto shell = std::make_shared<RecordingShell>();
    SetDefaultShell(shell);
    EXPECT_TRUE(DefaultShell().OpenUrl(u"http://192.0.2.10/"));
    EXPECT_EQ(shell->Urls().size(), 1u);
    SetDefaultShell(nullptr);
    EXPECT_NE(dynamic_cast<XdgShell*>(&DefaultShell()), nullptr);

    auto sound = std::make_shared<RecordingSoundPlayer>();
    SetDefaultSoundPlayer(sound);
    EXPECT_TRUE(DefaultSoundPlayer().PlaySoundW(u"X.WAV", kSndFilename | kSndAsync));
    EXPECT_EQ(sound->Calls().size(), 1u);
    SetDefaultSoundPlayer(nullptr);

    auto launcher = std::make_shared<RecordingProcessLauncher>();
    SetDefaultProcessLauncher(launcher);
    EXPECT_TRUE(DefaultProcessLauncher().CreateProcessW({u"prog", u"/LP:\"Office\""}));
    EXPECT_EQ(launcher->Calls().size(), 1u);
    SetDefaultProcessLauncher(nullptr);

    auto loader = std::make_shared<FakeLibraryLoader>();
    SetDefaultLibraryLoader(loader);
    // A fresh fake loader has no libraries, so the load fails but is still recorded.
    EXPECT_EQ(DefaultLibraryLoader().LoadLibraryW(u"OVSRM.DLL").error(), kErrorModNotFound);
    EXPECT_EQ(loader->LoadCalls().size(), 1u);
    SetDefaultLibraryLoader(nullptr);
}

// The browser choice: $BROWSER, the default browser's desktop file, xdg-open,
// and the start of the first candidate that starts.

using Argv = std::vector<std::u16string>;

constexpr std::u16string_view kUrl = u"http://127.0.0.1/setting/rptsvr.htm";

// BROWSER holds commands separated by colons; empty ones are skipped and each is split on
// whitespace. %s becomes the address, %% becomes %, and the address is appended when no %s
// appears. In "%s:x%s --y:ok", the first two commands have the address in the program word and are
// dropped, which leaves {ok, url}.
TEST(BrowserVariableTest, EachCommandGetsTheAddressAsOneArgument) {
    struct Case {
        std::string value;
        std::vector<Argv> expected;
    };
    const std::u16string url(kUrl);
    const Case cases[] = {
        {"firefox", {{u"firefox", url}}},
        {"firefox %s", {{u"firefox", url}}},
        {"  my-browser   --new-tab=%s  ", {{u"my-browser", u"--new-tab=" + url}}},
        {"a:b %s", {{u"a", url}, {u"b", url}}},
        {"::  :", {}},
        // The address is never the program.
        {"%s:x%s --y:ok", {{u"ok", url}}},
        {"w3m 100%% %s", {{u"w3m", u"100%", url}}},
        // A shell would run the second command; here it is only an argument.
        {"echo;rm -rf", {{u"echo;rm", u"-rf", url}}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(BrowserVariableCommands(c.value, kUrl), c.expected) << c.value;
}

TEST(DesktopFileTest, ExecIsSplitByTheQuotingRulesAndTheAddressIsOneArgument) {
    struct Case {
        std::string contents;
        std::optional<Argv> expected;
    };
    const std::u16string url(kUrl);
    const Case cases[] = {
        {"[Desktop Entry]\nName=Web\nExec=firefox %u\n", Argv{u"firefox", url}},
        {"[Desktop Entry]\nExec=firefox --new-window %U\n", Argv{u"firefox", u"--new-window", url}},
        {"[Desktop Entry]\nExec=\"/opt/my browser/run\" %i %c --x=%k %u\n",
         Argv{u"/opt/my browser/run", u"--x=", url}},
        // Two levels of escapes: the key file's, then the quoting's.
        {"[Desktop Entry]\nExec=\"a\\\\\\\\b\" \"say \\\\\"hi\\\\\"\" %u\n",
         Argv{u"a\\b", u"say \"hi\"", url}},
        {"[Desktop Entry]\nExec=run\\sfast 50%% %f\n", Argv{u"run", u"fast", u"50%", url}},
        {"[Desktop Entry]\nExec=plain-browser\n", Argv{u"plain-browser", url}},
        {"# comment\n[Desktop Entry]\r\nExec = spaced %u\r\n", Argv{u"spaced", url}},
        {"[Desktop Action new]\nExec=wrong %u\n[Desktop Entry]\nExec=right %u\n",
         Argv{u"right", url}},
        {"[Desktop Entry]\nExec=\"unterminated %u\n", std::nullopt},
        {"[Desktop Entry]\nName=No command\n", std::nullopt},
        {"[Desktop Entry]\nExec=firefox %u\nHidden=true\n", std::nullopt},
        {"[Desktop Entry]\nExec=w3m %u\nTerminal=true\n", std::nullopt},
        // The program word never takes a field code: not the address, not nothing.
        {"[Desktop Entry]\nExec=%i %u\n", std::nullopt},
        {"[Desktop Entry]\nExec=%u --x\n", std::nullopt},
        {"[Other]\nExec=firefox %u\n", std::nullopt},
        {"", std::nullopt},
    };
    for (const auto& c : cases)
        EXPECT_EQ(DesktopFileCommand(c.contents, kUrl), c.expected) << c.contents;
}

TEST(DesktopFileTest, DefaultIdsComeFromTheDefaultGroupAndUnsafeIdsAreRefused) {
    EXPECT_EQ(DefaultBrowserIds("[Added Associations]\nx-scheme-handler/http=no.desktop\n"
                                "[Default Applications]\ntext/html=html.desktop\n"
                                "x-scheme-handler/http=a.desktop; b.desktop;\n"),
              (std::vector<std::string>{"a.desktop", "b.desktop"}));
    EXPECT_TRUE(DefaultBrowserIds("[Default Applications]\n").empty());

    for (std::string_view id : {"firefox.desktop", "org.example.Web.desktop"})
        EXPECT_TRUE(IsSafeDesktopId(id)) << id;
    for (std::string_view id : {"../x.desktop", "sub/x.desktop", "/abs.desktop", "x..desktop",
                                ".desktop", "firefox", "x\n.desktop"})
        EXPECT_FALSE(IsSafeDesktopId(id)) << id;
}

// A home with mimeapps.list and desktop files, and the environment naming it.
class BrowserChoiceTest : public ::testing::Test {
  protected:
    // Points HOME, XDG_CONFIG_DIRS and XDG_DATA_DIRS into the temp folder, so lookups see only the
    // files each test writes.
    BrowserChoiceTest() {
        env_.Set("HOME", (dir_.path() / "home").string());
        env_.Set("XDG_CONFIG_DIRS", (dir_.path() / "etc").string());
        env_.Set("XDG_DATA_DIRS", (dir_.path() / "usr").string());
    }

    // Creates any missing parent folders first, so a test can write at any depth in one call.
    void Write(const fs::path& relative, const std::string& contents) const {
        fs::create_directories((dir_.path() / relative).parent_path());
        std::ofstream(dir_.path() / relative) << contents;
    }

    // Returns the first candidate from the given source, or an empty argv if none exists.
    Argv Command(BrowserSource source) const {
        for (const auto& c : BrowserCommands(env_, kUrl))
            if (c.source == source) return c.argv;
        return {};
    }

    TempDir dir_;
    MapEnvironment env_;
};

// evil.desktop exists at the temp root but is refused by its id. missing.desktop has no file, and
// broken.desktop has an unterminated quote, so both are skipped. good.desktop is found under
// XDG_DATA_DIRS. BROWSER commands come first, and xdg-open always comes last.
TEST_F(BrowserChoiceTest, CandidatesComeInOrderAndBadDefaultsAreSkipped) {
    Write("home/.config/mimeapps.list",
          "[Default Applications]\n"
          "x-scheme-handler/http=../../evil.desktop;missing.desktop;broken.desktop;"
          "good.desktop\n");
    Write("evil.desktop", "[Desktop Entry]\nExec=evil %u\n");
    Write("home/.local/share/applications/broken.desktop", "[Desktop Entry]\nExec=\"x %u\n");
    Write("usr/applications/good.desktop", "[Desktop Entry]\nExec=good %u\n");
    env_.Set("BROWSER", "first:second %s");

    const std::u16string url(kUrl);
    const std::vector<std::pair<BrowserSource, Argv>> expected = {
        {BrowserSource::kBrowserVariable, {u"first", url}},
        {BrowserSource::kBrowserVariable, {u"second", url}},
        {BrowserSource::kDefaultBrowser, {u"good", url}},
        {BrowserSource::kXdgOpen, {u"xdg-open", url}},
    };
    std::vector<std::pair<BrowserSource, Argv>> commands;
    for (const auto& c : BrowserCommands(env_, kUrl))
        commands.emplace_back(c.source, c.argv);
    EXPECT_EQ(commands, expected);
}

// The system config names web.desktop. A copy under XDG_DATA_HOME replaces the one under
// XDG_DATA_DIRS. A hidden user copy leaves no default-browser candidate at all, instead of falling
// back to the system copy. A mimeapps.list in the user's config wins over the one in etc.
TEST_F(BrowserChoiceTest, TheUsersFilesComeFirstAndAHiddenCopyHidesTheSystemOne) {
    const std::u16string url(kUrl);
    Write("etc/mimeapps.list", "[Default Applications]\nx-scheme-handler/http=web.desktop\n");
    Write("usr/applications/web.desktop", "[Desktop Entry]\nExec=system-web %u\n");
    EXPECT_EQ(Command(BrowserSource::kDefaultBrowser), (Argv{u"system-web", url}));

    Write("data/applications/web.desktop", "[Desktop Entry]\nExec=user-web %u\n");
    env_.Set("XDG_DATA_HOME", (dir_.path() / "data").string());
    EXPECT_EQ(Command(BrowserSource::kDefaultBrowser), (Argv{u"user-web", url}));

    Write("data/applications/web.desktop", "[Desktop Entry]\nExec=user-web %u\nHidden=true\n");
    EXPECT_TRUE(Command(BrowserSource::kDefaultBrowser).empty());

    Write("home/.config/mimeapps.list",
          "[Default Applications]\nx-scheme-handler/http=mine.desktop\n");
    Write("usr/applications/mine.desktop", "[Desktop Entry]\nExec=mine %u\n");
    EXPECT_EQ(Command(BrowserSource::kDefaultBrowser), (Argv{u"mine", url}));
}

// Starts only the programs it knows; records every attempt.
class SelectiveLauncher final : public ProcessLauncher {
  public:
    // Only argv[0] values in known start.
    explicit SelectiveLauncher(std::set<std::u16string> known) : known_(std::move(known)) {}
    Result<Process> CreateProcessW(const std::vector<std::u16string>& argv,
                                   const std::filesystem::path&) override {
        // The attempt is recorded before the check, so failed attempts appear in the list too.
        tried.push_back(argv);
        if (!known_.contains(argv.at(0))) return Fail(kErrorFileNotFound);
        // Each started fake takes the attempt count as its number.
        return Process::MakeFake(static_cast<int>(tried.size()));
    }
    std::vector<Argv> tried;

  private:
    std::set<std::u16string> known_;
};

TEST_F(BrowserChoiceTest, StartsTheFirstCandidateThatStartsAndRefusesBadAddresses) {
    const std::u16string url(kUrl);
    env_.Set("BROWSER", "gone:here");
    SelectiveLauncher launcher({u"here", u"xdg-open"});
    // "gone" fails and "here" starts. Trying stops at the first success, so xdg-open is never
    // attempted.
    auto started = StartBrowser(launcher, env_, kUrl);
    ASSERT_TRUE(started);
    EXPECT_EQ(started.value().source, BrowserSource::kBrowserVariable);
    EXPECT_EQ(launcher.tried, (std::vector<Argv>{{u"gone", url}, {u"here", url}}));

    SelectiveLauncher xdg_only({u"xdg-open"});
    env_.Set("BROWSER", "gone");
    started = StartBrowser(xdg_only, env_, kUrl);
    ASSERT_TRUE(started);
    EXPECT_EQ(started.value().source, BrowserSource::kXdgOpen);

    SelectiveLauncher none({});
    // When no candidate starts, the result is kErrorFileNotFound.
    EXPECT_EQ(StartBrowser(none, env_, kUrl).error(), kErrorFileNotFound);

    // Bad addresses are refused before any candidate is tried.
    for (std::u16string_view bad :
         {u"http://USB 001/x", u"file:///etc/passwd", u"-http://x", u"http://a\nb/"}) {
        SelectiveLauncher all({u"gone", u"xdg-open"});
        EXPECT_EQ(StartBrowser(all, env_, bad).error(), kErrorInvalidParameter);
        EXPECT_TRUE(all.tried.empty());
    }
}

}  // namespace
}  // namespace ov::sys
