/*
 * Locates and opens the help. InstalledHelpFolder derives a folder from the running program's
 * path. HelpFileFor prefers a configured path over that folder plus the language's file name, and
 * OpenHelpFile opens folders at their start page.
 */
#include "tool/shell/help.h"

#include <unistd.h>

#include <array>

#include "platform/text/text.h"
#include "tool/shell/ui_language.h"

namespace ov::shell {

std::filesystem::path InstalledHelpFolder() {
    std::array<char, 4096> buffer{};
    // readlink writes no terminating null, so the string is built from the returned length n; a
    // failure gives an empty path.
    const ssize_t n = ::readlink("/proc/self/exe", buffer.data(), buffer.size() - 1);
    if (n <= 0) return {};
    const std::filesystem::path program(std::string(buffer.data(), static_cast<std::size_t>(n)));
    // For example, /opt/x/bin/ovtb27z gives /opt/x/help.
    return program.parent_path().parent_path() / "help";
}

std::filesystem::path HelpFileFor(std::u16string_view configured, std::uint16_t lang_id,
                                  const std::filesystem::path& installed) {
    if (!configured.empty()) return std::filesystem::path(text::ToUtf8(configured));
    const std::u16string_view name = UiLanguage::HelpFileName(lang_id);
    if (name.empty() || installed.empty()) return {};
    return installed / text::ToUtf8(name);
}

bool OpenHelpFile(sys::Shell& shell, const std::filesystem::path& file, sys::Process* opener) {
    std::error_code ec;
    // A missing file returns false without the shell ever being called.
    if (file.empty() || !std::filesystem::exists(file, ec)) return false;
    if (std::filesystem::is_directory(file, ec))
        return shell.OpenHelp(file, kHelpStartPage, opener).ok();
    return shell.OpenHelp(file, {}, opener).ok();
}

bool IsHelpClick(ui::POINT p, const ui::RECT& link) {
    // With a link whose left is 100, x from 79 up to right minus one counts; the right and bottom
    // edges are excluded.
    return p.y >= link.top && p.y < link.bottom && p.x >= link.left - kHelpIconReach &&
           p.x < link.right;
}

}  // namespace ov::shell
