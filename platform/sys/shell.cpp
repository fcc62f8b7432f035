/*
 * Opens web addresses and help documents by starting xdg-open through a ProcessLauncher. A web
 * address must pass IsWebAddress. A help request goes through HelpTarget, which rejects unsafe
 * page names, makes the file absolute and, for the real shell, requires the file, or the page
 * inside a folder, to exist. XdgShell uses its own launcher or the process-wide one;
 * RecordingShell stores each request and hands out fake processes instead of starting anything.
 * The process-wide shell lives in a replaceable DefaultInstance.
 */
#include "platform/sys/shell.h"

#include "platform/sys/default_instance.h"
#include "platform/text/text.h"

namespace ov::sys {

namespace {

// A page name that stays inside its folder: relative, no "..", no NUL.
bool IsSafePage(std::u16string_view page) {
    if (page.find(u'\0') != std::u16string_view::npos) return false;
    std::filesystem::path p(text::ToUtf8(page));
    if (p.is_absolute() || p.has_root_path()) return false;
    // Each component is checked, so "a/../b" is rejected while "a..b" is allowed.
    for (const auto& part : p)
        if (part == "..") return false;
    return true;
}

// The document to open for a help request, after the checks.
Result<std::filesystem::path> HelpTarget(const std::filesystem::path& file,
                                         std::u16string_view page, bool check_files) {
    if (file.empty()) return Fail(kErrorInvalidParameter);
    if (!page.empty() && !IsSafePage(page)) return Fail(kErrorInvalidParameter);
    std::error_code ec;
    // Relative files are resolved against the current folder; a failure to resolve counts as a bad
    // parameter.
    auto target = std::filesystem::absolute(file, ec);
    if (ec) return Fail(kErrorInvalidParameter);
    // RecordingShell passes false: nothing on disk is checked.
    if (!check_files) return target;
    if (!std::filesystem::exists(target, ec)) return Fail(kErrorFileNotFound);
    // The page is joined only when the file is a folder; for a regular file the page is ignored
    // and the file itself is opened.
    if (!page.empty() && std::filesystem::is_directory(target, ec)) {
        target /= std::filesystem::path(text::ToUtf8(page));
        if (!std::filesystem::is_regular_file(target, ec)) return Fail(kErrorFileNotFound);
    }
    return target;
}

}  // namespace

bool IsWebAddress(std::u16string_view url) {
    std::size_t rest;
    if (text::StartsWithIgnoreAsciiCase(url, u"http://")) {
        rest = 7;
    } else if (text::StartsWithIgnoreAsciiCase(url, u"https://")) {
        rest = 8;
    } else {
        return false;
    }
    if (url.size() == rest) return false;
    for (char16_t c : url)
        if (c <= u' ' || c == 0x7F || (c >= 0x80 && c <= 0x9F)) return false;
    return true;
}

// ---------------------------------------------------------------------------
// XdgShell

XdgShell::XdgShell(std::shared_ptr<ProcessLauncher> launcher) : launcher_(std::move(launcher)) {}

ProcessLauncher& XdgShell::Launcher() {
    // With no launcher of its own, the default is looked up on each call, so a later
    // SetDefaultProcessLauncher takes effect.
    return launcher_ ? *launcher_ : DefaultProcessLauncher();
}

Status XdgShell::OpenUrl(std::u16string_view url) {
    if (!IsWebAddress(url)) return Fail(kErrorInvalidParameter);
    // The address is one separate argument; only whether xdg-open started is reported, not how it
    // ended.
    auto started = Launcher().CreateProcessW({u"xdg-open", std::u16string(url)});
    return started.status();
}

Status XdgShell::OpenHelp(const std::filesystem::path& file, std::u16string_view page,
                          Process* started) {
    auto target = HelpTarget(file, page, true);
    if (!target) return target.status();
    // The path is absolute, so xdg-open never takes it for an option.
    auto opener = Launcher().CreateProcessW({u"xdg-open", text::FromUtf8(target->string())});
    // started is written only on success and only when a pointer was given.
    if (opener && started) *started = *opener;
    return opener.status();
}

// ---------------------------------------------------------------------------
// RecordingShell

void RecordingShell::SetFailure(std::uint32_t error) {
    std::lock_guard lock(mutex_);
    failure_ = error;
}

Status RecordingShell::OpenUrl(std::u16string_view url) {
    if (!IsWebAddress(url)) return Fail(kErrorInvalidParameter);
    std::lock_guard lock(mutex_);
    urls_.emplace_back(url);
    return failure_ ? Status(Fail(failure_)) : Status::Ok();
}

Status RecordingShell::OpenHelp(const std::filesystem::path& file, std::u16string_view page,
                                Process* started) {
    auto target = HelpTarget(file, page, false);
    if (!target) return target.status();
    std::lock_guard lock(mutex_);
    // Fake ids count help calls from 1, and the call is recorded before the failure check, so
    // failed calls appear too.
    const Process opener = Process::MakeFake(static_cast<int>(help_.size()) + 1);
    help_.push_back(HelpCall{file, std::u16string(page), opener});
    if (failure_) return Fail(failure_);
    if (started) *started = opener;
    return Status::Ok();
}

std::vector<std::u16string> RecordingShell::Urls() const {
    std::lock_guard lock(mutex_);
    return urls_;
}

std::vector<RecordingShell::HelpCall> RecordingShell::HelpCalls() const {
    std::lock_guard lock(mutex_);
    return help_;
}

// ---------------------------------------------------------------------------

namespace {

DefaultInstance<Shell>& Holder() {
    static auto* holder = new DefaultInstance<Shell>(
        [] { return std::shared_ptr<Shell>(std::make_shared<XdgShell>()); });
    return *holder;
}

}  // namespace

Shell& DefaultShell() {
    return Holder().Get();
}

void SetDefaultShell(std::shared_ptr<Shell> shell) {
    Holder().Set(std::move(shell));
}

}  // namespace ov::sys
