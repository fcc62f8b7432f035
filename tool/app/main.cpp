// The Vantrel program (also started under the name "vantrel"):
//   ovtb27z /P:<printer>
//   ovtb27z /G:<model> [/T:<tab>] [/D:<page>]
// The arguments are joined into one command line with single blanks.

#include "tool/pages/page_factory.h"
#include "tool/shell/command_line.h"
#include "tool/shell/main_window.h"
#include "tool/shell/termination.h"
#include "tool/shell/vantrel_app.h"

namespace {

// The page objects of the main window.
ov::shell::PageFactory MakePages(const ov::link::LinkServices& services) {
    return [services](int dialog_id) { return ov::pages::MakeVantrelPage(dialog_id, services); };
}

}  // namespace

int main(int argc, char** argv) {
    ov::shell::VantrelApp app;
    app.SetMainWindowRunner(ov::shell::MainWindowRunner(MakePages));
    ov::shell::TerminationWatch watch;
    watch.Start([&app](int) { app.RequestEnd(); });
    const int code = app.Run(ov::shell::JoinArguments(argc, argv));
    watch.Stop();
    return code;
}
