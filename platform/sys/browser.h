#pragma once
// Opening a web address in the user's browser, the way a Linux desktop picks
// it: the commands of $BROWSER first, then the default browser of the user's
// mimeapps.list ("x-scheme-handler/http") started from its desktop file's
// Exec line, then xdg-open. Every candidate is an argument vector started
// through a ProcessLauncher, never a shell, and the address is always exactly
// one argument: nothing in the environment or in a desktop file can make it
// two, or make it an option.

#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/sys/process.h"
#include "platform/sys/result.h"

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
};
Result<StartedBrowser> StartBrowser(ProcessLauncher& launcher, const Environment& env,
                                    std::u16string_view url);

}  // namespace ov::sys
