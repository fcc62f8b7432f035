#pragma once
// The Vantrel's command line.
//
//   /P:<printer>   serve this queue; the name is everything after the first
//                  three characters, to the end of the line, so "/P:" opens
//                  the line and nothing may follow the name.
//   /G:<model>     model mode: choose a queue of this printer model
//   /T:<n>         with /G:, the tab to show first
//   /D:<n>         with /G:, the dialog id of the page to open first
//
// Options are found anywhere in the line, ignoring case; their values keep
// the case they were given in. A value runs from the option to the next
// " /" after it, or to the end of the line, without trailing white space.

#include <optional>
#include <string>
#include <string_view>

namespace ov::shell {

enum class StartMode {
    None,     // neither /P: nor /G:: the program ends without a window
    Printer,  // /P:
    Model,    // /G:
};

struct StartRequest {
    StartMode mode = StartMode::None;
    std::u16string printer;  // StartMode::Printer
    std::u16string model;    // StartMode::Model: the model filter
    // From /T: and /D: (model mode only); -1 when the option is absent or
    // empty. Only values above 0 have an effect.
    int initial_tab = -1;
    int initial_page = -1;
};

// True when `option` ("/P:", ...) occurs in `line`, ignoring case.
bool HasOption(std::u16string_view line, std::u16string_view option);
// The value of the first occurrence of `option`; empty when it is absent.
std::u16string OptionValue(std::u16string_view line, std::u16string_view option);

StartRequest ParseCommandLine(std::u16string_view line);

// What a second Vantrel forwards to the running one: the tab to select and
// the page to open (0: none). Nothing when its "/T:" value is empty.
struct ForwardedStart {
    int tab = 0;
    int page = 0;
};
std::optional<ForwardedStart> ParseForwardedCommandLine(std::u16string_view line);

// The command line of a program started with `argv` (UTF-8): the arguments
// after the program name, joined by single blanks.
std::u16string JoinArguments(int argc, const char* const* argv);

}  // namespace ov::shell
