// The Vantrel program: its start for a printer or a model, the single
// instance per printer, and the run of its main window.

#include "tool/shell/vantrel_app.h"

#include <cstdio>
#include <filesystem>
#include <system_error>

#include "platform/paths/paths.h"
#include "platform/text/text.h"
#include "platform/ui/msgbox.h"
#include "resources/vantrel_ids.h"
#include "tool/base/messages.h"
#include "tool/shell/command_line.h"
#include "tool/shell/dialog_resources.h"
#include "tool/shell/select_printer.h"
#include "tool/shell/start_window.h"
#include "tool/shell/vigilor_registry.h"

namespace ov::shell {

namespace ids = res::vantrel;

namespace {

template <class T>
T* OrDefault(T* given, T& fallback) {
    return given ? given : &fallback;
}

void RunStartWindow(VantrelApp& app, const StartValues& start, const ui::DialogTemplate& tmpl) {
    const UiLanguage language = app.Language();
    StartWindow window(app, start);
    window.Run(tmpl, language);
}

}  // namespace

VantrelApp::VantrelApp(VantrelServices services)
    : spooler_(OrDefault(services.spooler, spool::DefaultSpooler())),
      registry_(OrDefault(services.registry, reg::DefaultRegistry())),
      resolver_(OrDefault(services.resolver, net::DefaultResolver())),
      atoms_(OrDefault(services.atoms, sync::SystemAtoms())),
      refresh_wait_ms_(services.refresh_wait_ms),
      library_(*OrDefault(services.loader, sys::DefaultLibraryLoader())),
      runner_(RunStartWindow),
      bidi_(*spooler_),
      bidi_journal_dir_(!services.bidi_journal_dir.empty() ? services.bidi_journal_dir
                        : services.spooler                 ? std::filesystem::path()
                                                           : paths::RuntimeDir()) {
    // Every UiLanguage created from now on follows the model key's "LangID",
    // then the global one.
    UiLanguage::SetLanguageSources(
        [this] { return ReadLangId(*registry_, ModelKeyPath(model_key())); },
        [this] { return ReadLangId(*registry_, kVigilorKey); });
}

VantrelApp::~VantrelApp() {
    UiLanguage::SetLanguageSources({}, {});
    if (ui_thread_.load() == ui::GetCurrentThreadId()) ui::SetThreadMessageFilter({});
    instance_.Release();
    bidi_.Restore();
}

std::u16string VantrelApp::model_key() const {
    std::lock_guard lock(model_key_mutex_);
    return model_key_;
}

void VantrelApp::SetModelKey(std::u16string_view key) {
    std::lock_guard lock(model_key_mutex_);
    model_key_ = std::u16string(key);
}

void VantrelApp::SetMainWindowRunner(MainWindowRunner runner) {
    runner_ = runner ? std::move(runner) : MainWindowRunner(RunStartWindow);
}

const vantrel::StatusManager& VantrelApp::status_manager() {
    library_.Load();
    return library_.manager();
}

bool VantrelApp::FilterMessage(const ui::MSG& msg) {
    const ui::HWND main = main_window_.load();
    if (!main || (msg.message != ui::WM_KEYDOWN && msg.message != ui::WM_SYSKEYDOWN)) return false;
    // With Ctrl held, Tab and Page Up/Down switch the tabs (the dialog
    // keys): the page neither scrolls nor shows its focused control.
    const bool ctrl = (ui::GetKeyState(ui::VK_CONTROL) & 0x8000) != 0;
    if (ctrl &&
        (msg.wParam == ui::VK_TAB || msg.wParam == ui::VK_PRIOR || msg.wParam == ui::VK_NEXT))
        return false;
    // The key goes along: the main window scrolls the page on some keys.
    if (msg.hwnd == main || ui::IsChild(main, msg.hwnd))
        ui::PostMessage(main, vantrel::VLM_KEY_ACTIVITY, kKeyActivityForward,
                        static_cast<ui::LPARAM>(msg.wParam));
    return false;
}

void VantrelApp::RequestEnd() {
    end_requested_.store(true);
    // Every modal loop of the user-interface thread ends on WM_QUIT (and
    // posts it again for the loop around it), so the run goes on from
    // wherever it waits to its ordinary end.
    if (const ui::ThreadId t = ui_thread_.load()) ui::PostTask(t, [] { ui::PostQuitMessage(0); });
}

bool VantrelApp::CheckSingleInstance(std::u16string_view printer) {
    served_printer_ = std::u16string(printer);
    if (instance_.Acquire(printer)) return true;
    FindRunningInstance(*atoms_, printer, InstanceAction::kBringToFront, {});
    return false;
}

void VantrelApp::ShowNoPrinters(const UiLanguage& language) {
    ui::MessageBox(0, language.LoadString(ids::str::kNoSupportedPrinters),
                   language.LoadString(ids::str::kVantrelCaption), ui::MB_OK | ui::MB_ICONWARNING);
}

void VantrelApp::RunMainWindow(const StartValues& start, const UiLanguage& language) {
    const auto tmpl = LoadDialogTemplate(language, ids::dlg::kMainWindow);
    if (!tmpl) return;
    runner_(*this, start, *tmpl);
}

int VantrelApp::Run(std::u16string_view command_line) {
    ui_thread_.store(ui::GetCurrentThreadId());
    // An end asked for before the thread was known has posted nothing.
    if (end_requested()) return 0;
    ui::SetThreadMessageFilter([this](ui::MSG& msg) { return FilterMessage(msg); });

    command_line_ = std::u16string(command_line);
    const StartRequest request = ParseCommandLine(command_line_);
    {
        // Every box of the program answers in the user's language.
        const UiLanguage words = Language();
        ui::msgbox::SetButtonTexts({{ui::IDOK, words.LoadString(ids::str::kOk)},
                                    {ui::IDCANCEL, words.LoadString(ids::str::kCancel)},
                                    {ui::IDYES, words.LoadString(ids::str::kBoxYes)},
                                    {ui::IDNO, words.LoadString(ids::str::kBoxNo)}});
    }
    if (request.mode != StartMode::None) {
        // A hive that cannot be read looks like a system without printers:
        // name the file and line on standard error.
        reg::HiveProblemReport("ovtb27z", Language().LoadString(ids::str::kRegistryFileUnreadable))
            .Check(*registry_);
    }
    StartValues start;
    std::u16string printer;
    switch (request.mode) {
        case StartMode::None:
            return 0;
        case StartMode::Printer:
            printer = request.printer;
            break;
        case StartMode::Model: {
            model_mode_ = true;
            SetModelKey(kDefaultModelKey);
            SelectPrinterDialog dialog(SelectPrinterServices{*spooler_, *registry_, *resolver_,
                                                             status_manager(), refresh_wait_ms_},
                                       Language());
            const SelectPrinterResult chosen = dialog.Run(request.model);
            if (end_requested() || chosen.printer.empty() || !chosen.available) return 0;
            printer = chosen.printer;
            start.initial_tab = request.initial_tab;
            start.initial_page = request.initial_page;
            break;
        }
    }
    if (end_requested()) return 0;

    if (printer.size() > kMaxPrinterNameChars) {
        ShowNoPrinters(Language());
        return 0;
    }
    auto opened = spooler_->OpenPrinterW(printer, 0);
    if (!opened) {
        ShowNoPrinters(Language());
        return 0;
    }
    std::u16string port;
    {
        spool::ScopedPrinter queue(*spooler_, *opened);
        auto info = spooler_->GetPrinterW(queue.get());
        if (!info) return 0;
        // Serve the queue under its own spelling, so that every start for it
        // meets the same instance mutex however the name was typed.
        if (text::EqualsIgnoreCase(info->printer_name, printer)) printer = info->printer_name;
        port = info->port_name;
        SetModelKey(info->driver_name);
        start.address = link::PortAddressText(*spooler_, *resolver_, port);
        const auto kind = link::GetPortKind(*spooler_, port);
        if (!kind) return 0;
        start.port_kind = *kind;
    }
    const UiLanguage language = Language();

    if (!CheckSingleInstance(printer)) {
        // No lock without a usable state folder: say so rather than take it
        // for another Vantrel serving the printer.
        const std::filesystem::path runtime = paths::RuntimeDir();
        if (const std::error_code why = paths::WhyUnusable(runtime)) {
            std::fprintf(
                stderr, "ovtb27z: %s\n",
                text::ToUtf8(
                    text::Format(language.LoadString(ids::str::kStateFolderUnusable),
                                 {text::FromUtf8(runtime.string()), text::FromUtf8(why.message())}))
                    .c_str());
            return 1;
        }
        if (model_mode_)
            FindRunningInstance(*atoms_, printer, InstanceAction::kForwardCommandLine,
                                command_line_);
        return 0;
    }
    help_file_path_ = ReadHelpFilePath(*registry_, model_key(), language.LangId());
    if (!bidi_journal_dir_.empty()) {
        // Siblings left switched off by a Vantrel that was killed get their
        // support back first.
        BidiSuspension::RecoverAbandoned(*spooler_, bidi_journal_dir_);
        bidi_.SetJournalDir(bidi_journal_dir_);
    }
    bidi_.Suspend(printer, port);
    RegisterVantrelWindowClass(LoadImage(language, ids::img::kAppIcon, ui::Image::Kind::Icon));

    start.printer_name = printer;
    if (!end_requested()) RunMainWindow(start, language);

    instance_.Release();
    bidi_.Restore();
    return 0;
}

}  // namespace ov::shell
