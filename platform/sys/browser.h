#pragma once
// Opening a web address in the user's browser, the way a Linux desktop picks
// it: the commands of $BROWSER first, then the default browser of the user's
// mimeapps.list ("x-scheme-handler/http") started from its desktop file's
// Exec line, then xdg-open. Every candidate is an argument vector started
// through a ProcessLauncher, never a shell, and the address is always exactly
// one argument: nothing in the environment or in a desktop file can make it
// two, or make it an option.
//
// WebPageLauncher then brings the browser's new window to the front where the
// desktop lets a program look at other programs' windows (X11), on a thread of
// its own and for a bounded time; the caller never waits for the browser.

#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/sys/process.h"
#include "platform/sys/result.h"
#include "platform/sys/window_finder.h"

namespace ov::sys {

// Environment variables, so that the browser choice can be tested without
// touching the process environment.
class Environment {
  public:
    virtual ~Environment() = default;
    // The variable's value; nothing when it is unset.
    virtual std::optional<std::string> Get(const std::string& name) const = 0;
};

// The process environment (getenv).
class ProcessEnvironment final : public Environment {
  public:
    std::optional<std::string> Get(const std::string& name) const override;
};

// An environment held in memory (tests).
class MapEnvironment final : public Environment {
  public:
    void Set(const std::string& name, const std::string& value) { values_[name] = value; }
    std::optional<std::string> Get(const std::string& name) const override;

  private:
    std::map<std::string, std::string> values_;
};

enum class BrowserSource { kBrowserVariable, kDefaultBrowser, kXdgOpen };

struct BrowserCommand {
    BrowserSource source = BrowserSource::kXdgOpen;
    std::vector<std::u16string> argv;
};

// The commands of $BROWSER for `url`: the value is a list of commands
// separated by ":", each split into words at blanks. "%s" in a word is the
// address and "%%" a percent sign; a command without "%s" gets the address
// appended as its last argument. Empty commands are skipped, and so is one
// whose program word holds "%s".
std::vector<std::vector<std::u16string>> BrowserVariableCommands(std::string_view value,
                                                                 std::u16string_view url);

// The argument vector of a desktop file's Exec line for `url`, or nothing when
// the file is not usable: no [Desktop Entry] group, no Exec key, Hidden=true,
// Terminal=true, or an Exec line that does not parse (an unterminated quote, a
// program word that is empty or holds a field code). The line is split by the
// desktop-entry quoting rules; "%u" and "%U" become the address, "%%" a
// percent sign, and the other field codes are dropped (an argument made only
// of one disappears). A line without "%u", "%U", "%f" or "%F" gets the
// address appended.
std::optional<std::vector<std::u16string>> DesktopFileCommand(std::string_view contents,
                                                              std::u16string_view url);

// The desktop ids listed for "x-scheme-handler/http" under [Default
// Applications] of a mimeapps.list, in order.
std::vector<std::string> DefaultBrowserIds(std::string_view mimeapps);

// True for an id that names a file directly inside an applications folder:
// ends in ".desktop", no "/", no "..", no control characters.
bool IsSafeDesktopId(std::string_view id);

// Every candidate in the order they are tried; xdg-open is always last.
std::vector<BrowserCommand> BrowserCommands(const Environment& env, std::u16string_view url);

// Starts the first candidate that starts. The address must be an http or https
// address without blanks or control characters (ERROR_INVALID_PARAMETER
// otherwise); ERROR_FILE_NOT_FOUND when no candidate could be started. Never
// waits for the started program.
struct StartedBrowser {
    BrowserSource source = BrowserSource::kXdgOpen;
    Process process;
    std::vector<std::u16string> argv;  // the command that started
};
Result<StartedBrowser> StartBrowser(ProcessLauncher& launcher, const Environment& env,
                                    std::u16string_view url);

// True where other programs' windows can be looked at: an X display is named
// and the user interface is neither offscreen nor headless (OV_UI). A Wayland
// session without an X display has no such list of windows.
bool WindowDiscoveryPossible(const Environment& env);

// Opens addresses in the browser and brings its window to the front. Owned by
// what opens pages; destroying it stops a search still running and waits for
// its thread (at most one look at the window system).
class WebPageLauncher {
  public:
    // `finder`: the window system to search; nullptr: X11 on the display the
    // environment names.
    explicit WebPageLauncher(std::shared_ptr<WindowFinder> finder = nullptr,
                             std::uint32_t limit_ms = BrowserWindowSearch::kDefaultLimitMs);

    // Starts the browser as StartBrowser does and returns at once. Where
    // windows can be looked at, the search for the new window starts in the
    // background and replaces the one of an earlier call.
    Result<StartedBrowser> Open(ProcessLauncher& launcher, const Environment& env,
                                std::u16string_view url);

    // The search of the last Open; nullptr when none was started.
    const BrowserWindowSearch* Search() const { return search_.get(); }

  private:
    std::shared_ptr<WindowFinder> finder_;
    std::uint32_t limit_ms_;
    std::unique_ptr<BrowserWindowSearch> search_;
};

}  // namespace ov::sys
