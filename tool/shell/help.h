#pragma once
// The Vantrel's help: which help file to open and how to open it.
//
// The help of each language is a folder of HTML pages named like the
// language's help file ("OVTB27E.CHM" for English, ...), opened at its
// "index.html"; a plain file of that name is opened as it is. The file is
// the model's "HELPPATH" value followed directly by that name. Without
// "HELPPATH" the help installed with the program is used: the folder "help"
// beside the program's own folder (build/help/OVTB27E.CHM next to
// build/bin/ovtb27z).

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

#include "platform/sys/shell.h"
#include "platform/ui/types.h"

namespace ov::shell {

inline constexpr std::u16string_view kHelpStartPage = u"index.html";
// A click this far left of the Help link still counts: the help icon.
inline constexpr int kHelpIconReach = 21;

// The help folder installed with the program: <program folder>/../help.
std::filesystem::path InstalledHelpFolder();

// The help file of language `lang_id`: `configured` (the "HELPPATH" value
// with the file name) when it is not empty, else the installed one. Empty
// for a language without help.
std::filesystem::path HelpFileFor(std::u16string_view configured, std::uint16_t lang_id,
                                  const std::filesystem::path& installed = InstalledHelpFolder());

// Opens the help file through `shell`: a folder at its start page, a file
// as it is. False when it does not exist or cannot be opened. `opener`
// (optional) receives the program started to open it.
bool OpenHelpFile(sys::Shell& shell, const std::filesystem::path& file,
                  sys::Process* opener = nullptr);

// How long the program started to open the help is watched for a failure
// (no browser found), in system milliseconds.
inline constexpr std::uint32_t kHelpOpenerWatchMs = 10000;

// Whether a click at `p` (client coordinates of the window holding the link)
// opens the help: on the link `link` or up to kHelpIconReach pixels left of
// it, at the link's height.
bool IsHelpClick(ui::POINT p, const ui::RECT& link);

}  // namespace ov::shell
