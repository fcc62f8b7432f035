/*
 * Turns the Vantrel's command line into a start request and reads the command line a second
 * instance forwards. Options are located by a search that ignores ASCII case. OptionValue cuts out
 * a value, and ToInt converts numbers and clamps them to the int range.
 */
#include "tool/shell/command_line.h"

#include <climits>

#include "platform/text/text.h"

namespace ov::shell {

namespace {

int ToInt(std::u16string_view value) {
    const long n = text::ToLong(value);
    // Clamps the long to the int range: "9999999999" gives INT_MAX.
    if (n > INT_MAX) return INT_MAX;
    if (n < INT_MIN) return INT_MIN;
    return static_cast<int>(n);
}

// -1 for an empty value, else its number.
int NumberOrDefault(std::u16string_view value) {
    return value.empty() ? -1 : ToInt(value);
}

}  // namespace

bool HasOption(std::u16string_view line, std::u16string_view option) {
    return text::FindIgnoreAsciiCase(line, option) != std::u16string_view::npos;
}

std::u16string OptionValue(std::u16string_view line, std::u16string_view option) {
    const std::size_t at = text::FindIgnoreAsciiCase(line, option);
    if (at == std::u16string_view::npos) return {};
    const std::size_t start = at + option.size();
    // A value ends at the next " /", so "/G:AB C /T:2" yields "AB C", with trailing white space
    // trimmed.
    std::size_t end = line.find(u" /", start);
    if (end == std::u16string_view::npos) end = line.size();
    return std::u16string(text::TrimRight(line.substr(start, end - start)));
}

StartRequest ParseCommandLine(std::u16string_view line) {
    StartRequest r;
    // /P: is tested first, so a line holding both /P: and /G: starts printer mode.
    if (HasOption(line, u"/P:")) {
        r.mode = StartMode::Printer;
        // The name is everything after the line's first three characters, wherever /P: was found;
        // a line of exactly "/P:" gives an empty name.
        r.printer = std::u16string(line.size() > 3 ? line.substr(3) : std::u16string_view());
        return r;
    }
    if (HasOption(line, u"/G:")) {
        r.mode = StartMode::Model;
        r.model = OptionValue(line, u"/G:");
        r.initial_tab = NumberOrDefault(OptionValue(line, u"/T:"));
        r.initial_page = NumberOrDefault(OptionValue(line, u"/D:"));
    }
    return r;
}

std::optional<ForwardedStart> ParseForwardedCommandLine(std::u16string_view line) {
    const std::u16string upper = text::AsciiUpper(line);
    const std::u16string tab = OptionValue(upper, u"/T:");
    if (tab.empty()) return std::nullopt;
    ForwardedStart f;
    f.tab = ToInt(tab);
    const std::u16string page = OptionValue(upper, u"/D:");
    // A missing or empty /D: gives page 0 here, where ParseCommandLine gives -1.
    f.page = page.empty() ? 0 : ToInt(page);
    return f;
}

std::u16string JoinArguments(int argc, const char* const* argv) {
    std::u16string line;
    for (int i = 1; i < argc; ++i) {
        if (i > 1) line += u' ';
        // A null argv entry becomes an empty argument, still separated from the others by a blank.
        line += text::FromUtf8(argv[i] ? argv[i] : "");
    }
    return line;
}

}  // namespace ov::shell
