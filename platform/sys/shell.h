#pragma once
// Handing an address or a document to the desktop: the default web browser
// for a web address, the help viewer for a help file. The real Shell runs
// "xdg-open" with the address or file as its single argument (never through a
// command shell) and does not wait for it.

#include <cstdint>
#include <filesystem>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "platform/sys/process.h"
#include "platform/sys/result.h"

namespace ov::sys {

class Shell {
  public:
    virtual ~Shell() = default;
    // Opens an "http://" or "https://" address (scheme in any case) in the
    // default browser. Any other scheme, or an address with control characters
    // or blanks, is refused with ERROR_INVALID_PARAMETER and nothing starts.
    virtual Status OpenUrl(std::u16string_view url) = 0;
    // Opens a help file. When `file` is a folder of pages, `page` names the
    // page inside it to open (a relative name without ".." parts); for a
    // single-file help the page cannot be addressed from outside and the file
    // is opened at its start. ERROR_FILE_NOT_FOUND when the file or page does
    // not exist, ERROR_INVALID_PARAMETER for a page that leaves the folder.
    // `started` (optional) receives the program started to open it, whose
    // exit status tells later whether anything could (see ExitWatch).
    virtual Status OpenHelp(const std::filesystem::path& file, std::u16string_view page = {},
                            Process* started = nullptr) = 0;
};

// True when `url` is an http or https address that OpenUrl accepts.
bool IsWebAddress(std::u16string_view url);

// The real shell: xdg-open started through a ProcessLauncher.
class XdgShell final : public Shell {
  public:
    // `launcher` null uses DefaultProcessLauncher() at each call.
    explicit XdgShell(std::shared_ptr<ProcessLauncher> launcher = nullptr);
    Status OpenUrl(std::u16string_view url) override;
    Status OpenHelp(const std::filesystem::path& file, std::u16string_view page = {},
                    Process* started = nullptr) override;

  private:
    ProcessLauncher& Launcher();
    std::shared_ptr<ProcessLauncher> launcher_;
};

// A shell that records what it was asked to open and opens nothing. The
// checks of the real shell (scheme, page inside the folder) are kept, so a
// caller's refused request is refused here too; the files are not looked at.
class RecordingShell final : public Shell {
  public:
    struct HelpCall {
        std::filesystem::path file;
        std::u16string page;
        Process opener;  // a fake process: FinishFake tells how the opener ended
    };

    // Later calls that pass the checks fail with `error` (0: succeed).
    void SetFailure(std::uint32_t error);
    Status OpenUrl(std::u16string_view url) override;
    Status OpenHelp(const std::filesystem::path& file, std::u16string_view page = {},
                    Process* started = nullptr) override;
    std::vector<std::u16string> Urls() const;
    std::vector<HelpCall> HelpCalls() const;

  private:
    mutable std::mutex mutex_;
    std::uint32_t failure_ = 0;
    std::vector<std::u16string> urls_;
    std::vector<HelpCall> help_;
};

// The process-wide shell: XdgShell unless replaced.
Shell& DefaultShell();
// Replaces it (tests); nullptr goes back to the real one.
void SetDefaultShell(std::shared_ptr<Shell> shell);

}  // namespace ov::sys
