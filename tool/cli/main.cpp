// vantrel-cli: a printer's settings from the command line, through the same
// pages, exchange engine and panel lock as the Vantrel (see README.md).

#include <fcntl.h>
#include <termios.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "platform/text/text.h"
#include "platform/ui/msgbox.h"
#include "resources/vantrel_ids.h"
#include "tool/cli/arguments.h"
#include "tool/cli/commands.h"
#include "tool/cli/session.h"
#include "tool/shell/ui_language.h"

namespace {

namespace str = ov::res::vantrel::str;

// One line from `fd`, without its line end; nothing at the end of the input.
std::optional<std::string> ReadLine(int fd) {
    std::string line;
    char c;
    bool any = false;
    while (true) {
        const ssize_t n = read(fd, &c, 1);
        if (n <= 0) break;
        any = true;
        if (c == '\n') break;
        line += c;
    }
    if (!any) return std::nullopt;
    if (!line.empty() && line.back() == '\r') line.pop_back();
    return line;
}

// The password from the descriptor the user named, one entry a line, or
// asked on the terminal without echo. Never from an argument or the
// environment.
ov::cli::PasswordSource MakePasswordSource(std::optional<int> fd, std::u16string prompt) {
    if (fd) {
        return [fd = *fd]() -> std::optional<std::u16string> {
            const auto line = ReadLine(fd);
            if (!line) return std::nullopt;
            return ov::text::FromUtf8(*line);
        };
    }
    return [prompt = std::move(prompt)]() -> std::optional<std::u16string> {
        const int tty = open("/dev/tty", O_RDWR | O_CLOEXEC);
        if (tty < 0) return std::nullopt;
        const std::string p = ov::text::ToUtf8(prompt) + " ";
        (void)!write(tty, p.data(), p.size());
        termios old{};
        const bool have = tcgetattr(tty, &old) == 0;
        if (have) {
            termios quiet = old;
            quiet.c_lflag &= ~static_cast<tcflag_t>(ECHO);
            tcsetattr(tty, TCSANOW, &quiet);
        }
        const auto line = ReadLine(tty);
        if (have) tcsetattr(tty, TCSANOW, &old);
        (void)!write(tty, "\n", 1);
        close(tty);
        if (!line) return std::nullopt;
        return ov::text::FromUtf8(*line);
    };
}

}  // namespace

int main(int argc, char** argv) {
    // The pages run without a screen.
    setenv("OV_UI", "headless", 0);

    std::vector<std::string> words(argv + 1, argv + argc);
    if (words.size() == 1 && (words[0] == "--help" || words[0] == "-h")) {
        const ov::shell::UiLanguage language;
        std::printf("%s\n", ov::text::ToUtf8(language.LoadString(str::kCliUsage)).c_str());
        return 0;
    }
    std::string bad;
    const auto args = ov::cli::ParseArguments(words, bad);
    if (!args) {
        const ov::shell::UiLanguage language;
        if (!bad.empty())
            std::fprintf(
                stderr, "%s\n",
                ov::text::ToUtf8(ov::text::Format(language.LoadString(str::kCliBadArgument),
                                                  {ov::text::FromUtf8(bad)}))
                    .c_str());
        std::fprintf(stderr, "%s\n", ov::text::ToUtf8(language.LoadString(str::kCliUsage)).c_str());
        return ov::cli::kExitBadInput;
    }

    // The command line prints the message boxes' texts itself.
    ov::ui::msgbox::SetHeadlessLines(false);
    std::FILE* err = stderr;

    int status;
    {
        ov::cli::Session session(args->restart, nullptr);
        std::u16string why;
        if (!session.Open(ov::text::FromUtf8(args->queue), why)) {
            std::fprintf(err, "%s\n", ov::text::ToUtf8(why).c_str());
            status = ov::cli::kExitNoPrinter;
        } else {
            session.SetPasswordSource(MakePasswordSource(
                args->password_fd, ov::cli::CliText(session, str::kPasswordPrompt)));
            status = ov::cli::RunCommand(*args, session, stdout, err);
        }
    }
    std::fflush(stdout);
    std::fflush(err);
    return status;
}
