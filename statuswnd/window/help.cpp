// The status window's help and the user's guide. See help.h.
#include "statuswnd/window/help.h"

#include <dlfcn.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "platform/registry/registry.h"
#include "platform/sys/shell.h"
#include "platform/text/text.h"
#include "platform/ui/dialog.h"
#include "platform/ui/msgbox.h"
#include "resources/statuswnd_ids.h"
#include "statuswnd/help_topics.h"
#include "statuswnd/messages.h"
#include "statuswnd/window/placement.h"
#include "statuswnd/window/procedures.h"
#include "statuswnd/window/resources.h"
#include "statuswnd/window/status_window.h"

namespace ov::sw {

namespace ids = res::statuswnd;
using status::ValueId;

namespace {

constexpr std::u16string_view kModelKeyPrefix = u"Software\\Orvo\\Vigilor\\Printers\\";
constexpr std::u16string_view kGuideKeyPrefix = u"Software\\Orvo\\Users Guide\\";
constexpr reg::DWORD kMaxPathBytes = 260 * 2;

std::optional<std::u16string> ReadMachineString(const std::u16string& key,
                                                std::u16string_view name) {
    std::u16string value;
    if (reg::ReadString(reg::DefaultRegistry(), reg::HKEY_LOCAL_MACHINE, key, name, kMaxPathBytes,
                        &value) != reg::ERROR_SUCCESS ||
        value.empty())
        return std::nullopt;
    return value;
}

std::u16string ModelKey(const StatusWindowContext& ctx) {
    return std::u16string(kModelKeyPrefix) + text::FromAnsi(ctx.driver_name);
}

std::filesystem::path PathOf(std::u16string_view text) {
    return std::filesystem::path(text::ToUtf8(text));
}

// A help or guide can be opened for reading: a file that opens, or a folder
// of pages.
bool Readable(const std::filesystem::path& path) {
    std::error_code ec;
    if (std::filesystem::is_directory(path, ec)) return true;
    return std::ifstream(path).good();
}

// The help installed with the library: <library folder>/../help/.
std::u16string InstalledHelpFolder() {
    Dl_info info{};
    if (dladdr(reinterpret_cast<const void*>(&OpenStatusHelp), &info) == 0 || !info.dli_fname)
        return {};
    std::error_code ec;
    const auto folder = std::filesystem::absolute(info.dli_fname, ec).parent_path();
    if (ec) return {};
    return text::FromUtf8((folder.parent_path() / "help").string()) + u"/";
}

bool ResolveHelpPath(StatusWindowContext& ctx) {
    ctx.help_path.clear();
    if (ctx.driver_name.empty()) return false;
    // Without a folder of the model the help installed with the library is used.
    std::u16string folder =
        ReadMachineString(ModelKey(ctx), u"HELPPATH").value_or(InstalledHelpFolder());
    if (folder.empty()) return false;
    if (folder.back() != u'/' && folder.back() != u'\\') folder += u'/';
    for (std::u16string_view ext : {u".CHM", u".HLP"}) {
        const std::u16string candidate =
            folder + std::u16string(HelpBaseName(ctx.lang_id)) + std::u16string(ext);
        if (Readable(PathOf(candidate))) {
            ctx.help_path = candidate;
            return true;
        }
    }
    return false;
}

bool ResolveGuidePath(StatusWindowContext& ctx) {
    ctx.guide_path.clear();
    if (ctx.driver_name.empty()) return false;
    const auto model = ReadMachineString(ModelKey(ctx), u"PrinterModel");
    if (!model) return false;
    const auto guide = ReadMachineString(std::u16string(kGuideKeyPrefix) + *model, u"GUIDEPATH");
    if (!guide || !Readable(PathOf(*guide))) return false;
    ctx.guide_path = *guide;
    return true;
}

void TellNotOpened(StatusWindowContext& ctx, std::uint32_t message, std::u16string_view what) {
    ui::MessageBox(ctx.main, FormatText(ctx.lang_id, message, what),
                   FormatText(ctx.lang_id, ids::str::kWindowTitle, ctx.printer_name),
                   ui::MB_ICONWARNING);
}

// Watches the opener the desktop started for `document`: the opener reports
// a missing browser only by ending with a failure, after the caller moved on.
// The watch posts to the window, which tells the user on its own thread.
void WatchOpener(StatusWindowContext& ctx, const sys::Process& opener,
                 const std::u16string& document, std::uint32_t message) {
    ctx.opener_watch.reset();
    ctx.opener_document = document;
    if (!opener) return;
    ctx.opener_watch = std::make_unique<sys::ExitWatch>(
        opener, kOpenerWatchMs, [main = ctx.main, message](int code) {
            ui::PostMessage(main, VLM_OPENER_FAILED, static_cast<ui::WPARAM>(code),
                            static_cast<ui::LPARAM>(message));
        });
}

// Opens a help or guide of pages at `page` (a folder of pages is opened at
// the page; a single file at its start), watching the opener.
bool OpenPages(StatusWindowContext& ctx, const std::u16string& path, std::u16string_view page,
               std::uint32_t message) {
    const std::filesystem::path p = PathOf(path);
    std::error_code ec;
    if (!std::filesystem::is_directory(p, ec)) page = {};
    sys::Process opener;
    if (!sys::DefaultShell().OpenHelp(p, page, &opener).ok()) return false;
    WatchOpener(ctx, opener, path, message);
    return true;
}

}  // namespace

void OpenStatusHelp(StatusWindowContext& ctx) {
    if (ctx.help_path.empty() || !Readable(PathOf(ctx.help_path))) ResolveHelpPath(ctx);
    if (ctx.help_path.empty()) {
        TellNotOpened(ctx, ids::str::kHelpNotOpened,
                      std::u16string(HelpBaseName(ctx.lang_id)) + u".CHM");
        return;
    }
    bool opened = false;
    switch (DocumentKindOf(ctx.help_path)) {
        case DocumentKind::kPages:
            opened = OpenPages(ctx, ctx.help_path, kHelpStartPage, ids::str::kHelpNotOpened);
            break;
        case DocumentKind::kWholeFile:
            opened = OpenPages(ctx, ctx.help_path, {}, ids::str::kHelpNotOpened);
            break;
        case DocumentKind::kNone:
            break;
    }
    // A viewer that fails later, after it was started, is told by its watch.
    if (!opened) TellNotOpened(ctx, ids::str::kHelpNotOpened, ctx.help_path);
}

bool OpenUsersGuide(StatusWindowContext& ctx, GuidePage page) {
    if (ctx.guide_path.empty()) ResolveGuidePath(ctx);
    if (!ctx.guide_path.empty() && !Readable(PathOf(ctx.guide_path))) ctx.guide_path.clear();

    if (!ctx.guide_path.empty()) {
        bool opened = false;
        if (DocumentKindOf(ctx.guide_path) == DocumentKind::kPages) {
            std::u16string_view name = kGuideFirstPage;
            std::u16string code;
            if (page == GuidePage::kForError && ctx.state) {
                ctx.state->record().Read(ValueId::ErrHWError);
                code = status::HardwareErrorCode(
                    status::ReadU32(ctx.state->record().Value(ValueId::ErrHWError), 0));
                name = GuidePageForError(code);
            }
            opened = OpenPages(ctx, ctx.guide_path, name, ids::str::kGuideNotOpened);
        }
        if (!opened) TellNotOpened(ctx, ids::str::kGuideNotOpened, ctx.guide_path);
        return true;
    }

    // No guide: say so, once.
    if (ctx.guide_warning && ui::IsWindow(ctx.guide_warning)) {
        ui::SetForegroundWindow(ctx.guide_warning);
        return true;
    }
    const auto tmpl = LoadDialogTemplate(ctx.lang_id, ids::dlg::kGuideMissingDialog);
    if (!tmpl) return true;
    const ui::HWND main = ctx.main;
    ui::DialogBoxIndirectParam(*tmpl, DialogResourcesFor(ctx.lang_id), main, GuideWarningProc,
                               reinterpret_cast<ui::LPARAM>(&ctx));
    // The window may have been destroyed while the dialog was up.
    return FindContext(main) == &ctx;
}

void TellOpenerFailed(StatusWindowContext& ctx, std::uint32_t message) {
    if (message != ids::str::kHelpNotOpened && message != ids::str::kGuideNotOpened) return;
    TellNotOpened(ctx, message, ctx.opener_document);
}

}  // namespace ov::sw
