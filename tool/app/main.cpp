// The Vantrel program (also started under the name "vantrel"):
//   ovtb27z /P:<printer>
//   ovtb27z /G:<model> [/T:<tab>] [/D:<page>]
//   ovtb27z --help | -h      prints how to start it
// The arguments are joined into one command line with single blanks.

#include <cstdio>
#include <cstring>
#include <filesystem>

#include "platform/text/text.h"
#include "resources/vantrel_ids.h"
#include "tool/pages/page_factory.h"
#include "tool/shell/command_line.h"
#include "tool/shell/main_window.h"
#include "tool/shell/termination.h"
#include "tool/shell/ui_language.h"
#include "tool/shell/vantrel_app.h"

namespace {

// The page objects of the main window.
ov::shell::PageFactory MakePages(const ov::link::LinkServices& services) {
    return [services](int dialog_id) { return ov::pages::MakeVantrelPage(dialog_id, services); };
}

// The usage line, in the user's language, on standard output.
int PrintUsage(const char* argv0) {
    const std::string name = std::filesystem::path(argv0 ? argv0 : "ovtb27z").filename().string();
    const ov::shell::UiLanguage language;
    const std::u16string usage = ov::text::Format(
        language.LoadString(ov::res::vantrel::str::kProgramUsage), {ov::text::FromUtf8(name)});
    std::printf("%s\n", ov::text::ToUtf8(usage).c_str());
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc == 2 && (std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0))
        return PrintUsage(argv[0]);
    ov::shell::VantrelApp app;
    app.SetMainWindowRunner(ov::shell::MainWindowRunner(MakePages));
    ov::shell::TerminationWatch watch;
    watch.Start([&app](int) { app.RequestEnd(); });
    const int code = app.Run(ov::shell::JoinArguments(argc, argv));
    watch.Stop();
    return code;
}
