// The command line's printer session: the pages hosted without a screen.

#include "tool/cli/session.h"

#include <algorithm>
#include <cstdlib>

#include "common/ovsrm_api.h"
#include "platform/clock/clock.h"
#include "platform/net/resolver.h"
#include "platform/registry/registry.h"
#include "platform/spooler/spooler.h"
#include "platform/text/text.h"
#include "platform/ui/controls.h"
#include "platform/ui/dialog.h"
#include "platform/ui/input.h"
#include "platform/ui/msgbox.h"
#include "platform/ui/window.h"
#include "resources/vantrel_ids.h"
#include "tool/base/messages.h"
#include "tool/link/panel_lock.h"
#include "tool/link/ports.h"
#include "tool/pages/page_factory.h"
#include "tool/pages/setting_values.h"
#include "tool/pages/settings_page.h"
#include "tool/pages/tray_settings.h"
#include "tool/pages/tray_values.h"
#include "tool/shell/availability.h"
#include "tool/shell/status_line.h"
#include "tool/shell/status_refresh.h"
#include "tool/shell/vigilor_registry.h"

namespace ov::cli {

namespace ids = res::vantrel;

namespace {

// Window class names. Each class is registered only when GetClassInfo does not already find it, so
// a second session in the same process reuses the earlier registration.
constexpr std::u16string_view kMainClass = u"VantrelCliMain";
constexpr std::u16string_view kAreaClass = u"VantrelCliPageArea";

// Longest wait for a page's read, in system time: the engine's own waits end
// every exchange long before.
constexpr std::uint32_t kReadGuardMs = 30 * 60 * 1000;

// Uses the manager's two-call size query. The first call, with no buffer and size 0, must answer
// OVSRM_BUFFER_TOO_SMALL and report the size it needs. The second call fills a buffer of that
// size. Any other result from either call gives an empty vector, which callers treat as a failed
// read.
std::vector<std::uint8_t> ReadStatusValue(vantrel::StatusManagerConnection c,
                                          const char16_t* name) {
    std::uint32_t needed = 0;
    if (c.manager->GetPrinterStatusW(c.handle, name, nullptr, 0, &needed) != OVSRM_BUFFER_TOO_SMALL)
        return {};
    std::vector<std::uint8_t> bytes(needed);
    if (c.manager->GetPrinterStatusW(c.handle, name, bytes.data(), needed, &needed) != OVSRM_OK)
        return {};
    // The result is cut to the size the second call reports, but never grown past the buffer. For
    // example, a 40-byte buffer with 32 reported returns 32 bytes.
    bytes.resize(std::min<std::size_t>(needed, bytes.size()));
    return bytes;
}

// The control `id` in `parent` or in a dialog inside it.
ui::HWND FindControl(ui::HWND parent, int id) {
    // Looks for a direct child first, then searches depth-first through child dialogs only. Other
    // child windows are not searched. Returns 0 when the id is nowhere.
    if (ui::HWND h = ui::GetDlgItem(parent, id)) return h;
    for (ui::HWND c : ui::GetChildren(parent))
        if (ui::IsDialog(c))
            if (ui::HWND h = FindControl(c, id)) return h;
    return 0;
}

// Both combo kinds are read and set the same way: by item index and item text.
bool IsList(ui::ControlKind kind) {
    return kind == ui::ControlKind::ComboBox || kind == ui::ControlKind::DropDownList;
}

// Whether `text` is what the format `pattern` makes of some arguments: its
// literal pieces in order.
bool MadeFrom(std::u16string_view text, std::u16string_view pattern) {
    // Matches the pieces between "%s" holes in order. The first piece must start the text and the
    // last must end it. Example: pattern "Tray %s refused" and text "Tray 2 refused". Piece "Tray
    // " is found at 0, so at = 5. Piece " refused" is found at 6, so at = 14, which equals the
    // text length, so the result is true.
    std::size_t at = 0;
    bool first = true;
    while (true) {
        const std::size_t hole = pattern.find(u"%s");
        const std::u16string_view piece = pattern.substr(0, hole);
        const std::size_t found = text.find(piece, at);
        if (found == std::u16string_view::npos || (first && found != 0)) return false;
        at = found + piece.size();
        first = false;
        if (hole == std::u16string_view::npos) return at == text.size();
        pattern.remove_prefix(hole + 2);
    }
}

}  // namespace

// ------------------------------------------------------------------ main window

// What the Vantrel's main window does for the engine: VLM_REQUEST_REFRESH
// starts a status refresh, VLM_STATUS_CHANGED recomputes the status text and
// copy, VLM_BIN_CONFIG_CHANGED re-reads the tray configuration.
class HostWindow {
  public:
    // The popup passes `this` as its creation parameter. Proc stores it on WM_CREATE, so Handle
    // sees the object from the first message after creation.
    explicit HostWindow(vantrel::PrinterContext& ctx) : ctx_(ctx) {
        ui::WNDCLASS wc;
        if (!ui::GetClassInfo(kMainClass, &wc)) {
            wc.name = std::u16string(kMainClass);
            wc.proc = &HostWindow::Proc;
            ui::RegisterClass(wc);
        }
        hwnd_ = ui::CreateWindowEx(0, kMainClass, u"Vantrel", ui::WS_POPUP, 0, 0, 800, 600, 0, 0,
                                   reinterpret_cast<ui::LPARAM>(this));
    }
    // The refresh is stopped first, and the user-data pointer is cleared before DestroyWindow.
    // Messages sent while the window is destroyed then go to DefWindowProc instead of this object.
    ~HostWindow() {
        refresh_.Stop();
        ui::SetWindowLongPtr(hwnd_, ui::GWLP_USERDATA, 0);
        ui::DestroyWindow(hwnd_);
    }
    HostWindow(const HostWindow&) = delete;
    HostWindow& operator=(const HostWindow&) = delete;
    ui::HWND hwnd() const { return hwnd_; }

  private:
    // Messages that arrive before WM_CREATE, or after the destructor cleared the pointer, go to
    // DefWindowProc.
    static ui::LRESULT Proc(ui::HWND hwnd, ui::UINT msg, ui::WPARAM wParam, ui::LPARAM lParam) {
        if (msg == ui::WM_CREATE) {
            ui::SetWindowLongPtr(hwnd, ui::GWLP_USERDATA, lParam);
            return 0;
        }
        auto* self = reinterpret_cast<HostWindow*>(ui::GetWindowLongPtr(hwnd, ui::GWLP_USERDATA));
        if (!self) return ui::DefWindowProc(hwnd, msg, wParam, lParam);
        return self->Handle(hwnd, msg, wParam, lParam);
    }

    ui::LRESULT Handle(ui::HWND hwnd, ui::UINT msg, ui::WPARAM wParam, ui::LPARAM lParam) {
        switch (msg) {
            // Only a refresh that actually starts replaces the thread in the context. The
            // session's destructor later waits on that thread.
            case vantrel::VLM_REQUEST_REFRESH:
                if (sync::Thread started =
                        refresh_.Start(*ctx_.status_manager.manager, ctx_.status_manager.handle,
                                       ctx_.monitor_busy))
                    ctx_.refresh_thread = std::move(started);
                return 0;
            // The status text id is stored atomically in the shared context, where other threads
            // may read it.
            case vantrel::VLM_STATUS_CHANGED: {
                shell::ManagerStatusReader reader(ctx_, spool::DefaultSpooler());
                ctx_.status_text_id.store(shell::ComputeStatusText(reader, ctx_));
                return 0;
            }
            case vantrel::VLM_BIN_CONFIG_CHANGED:
                // A failed read keeps the configuration read before.
                if (auto config = ReadStatusValue(ctx_.status_manager, u"PrinterBinConfig");
                    !config.empty())
                    ctx_.tray_configuration = std::move(config);
                return 0;
            default:
                // The pages' notifications (status text, page list) concern
                // a window the command line does not have.
                if (msg >= ui::WM_USER) return 0;
                return ui::DefWindowProc(hwnd, msg, wParam, lParam);
        }
    }

    // The context belongs to the Session and must outlive this window. Session destroys the window
    // before its context.
    vantrel::PrinterContext& ctx_;
    ui::HWND hwnd_ = 0;
    // The refresh runs under the shared polling mutex name, with the shell's wait time.
    shell::StatusRefresh refresh_{std::u16string(shell::kPollingMutexName), shell::kRefreshWaitMs};
};

// ------------------------------------------------------------------ page view

PageView::PageView(std::unique_ptr<shell::HostedPage> page, ui::HWND hwnd)
    : page_(std::move(page)), hwnd_(hwnd) {}

// The window is destroyed only while the handle still names a window.
PageView::~PageView() {
    if (ui::IsWindow(hwnd_)) ui::DestroyWindow(hwnd_);
}

// Null when the hosted page is not a SettingsPage. Every reader below then reports no value.
pages::SettingsPage* PageView::page() const {
    return dynamic_cast<pages::SettingsPage*>(page_.get());
}

bool PageView::data_acquired() const {
    const pages::SettingsPage* p = page();
    return p && p->data_acquired();
}

// A setting counts as offered only when its control exists, is visible and is enabled. Visibility
// means something here because Open shows the host window.
bool PageView::Offered(const CliSetting& s) const {
    const ui::HWND h = FindControl(hwnd_, s.control);
    return h && ui::IsWindowVisible(h) && ui::IsWindowEnabled(h);
}

namespace {

// Set by Session::Open and cleared by the Session destructor. Without it, Text loads each string
// through a freshly made UiLanguage.
const shell::UiLanguage* g_language = nullptr;

std::u16string Text(std::uint32_t id) {
    return g_language ? g_language->LoadString(id) : shell::UiLanguage().LoadString(id);
}

std::u16string OnText() {
    return Text(ids::str::kSwitchOn);
}
std::u16string OffText() {
    return Text(ids::str::kSwitchOff);
}

// The entry of `table` shown as `text` in the current language.
const pages::ValueEntry* EntryShownAs(pages::ValueTable table, std::u16string_view text) {
    // Compares each entry's text, loaded in the current language, case-sensitively against `text`.
    // The first match wins, and null means no entry is shown that way.
    for (const pages::ValueEntry& e : table)
        if (Text(static_cast<std::uint32_t>(e.string_id)) == text) return &e;
    return nullptr;
}

}  // namespace

// A check box reads as the localized On/Off text, and any other control as its window text. "--"
// stands for a missing control or an empty text.
std::u16string PageView::Shown(const CliSetting& s) const {
    const ui::HWND h = FindControl(hwnd_, s.control);
    if (!h) return u"--";
    std::u16string shown;
    if (ui::GetControlKind(h) == ui::ControlKind::CheckBox)
        shown = ui::button::GetCheck(h) == ui::BST_CHECKED ? OnText() : OffText();
    else
        shown = ui::GetWindowText(h);
    return shown.empty() ? u"--" : shown;
}

// A stored setting is read by index from the page's stored values, and an index out of range gives
// an empty text. A list maps its shown entry back to the printer's value. If no table entry is
// shown with that text, the result is empty.
std::u16string PageView::Raw(const CliSetting& s) const {
    const pages::SettingsPage* p = page();
    if (!p) return {};
    if (s.stored) {
        const auto& values = p->stored().values;
        return *s.stored < values.size() ? values[*s.stored] : std::u16string();
    }
    const ui::HWND h = FindControl(hwnd_, s.control);
    if (!h) return {};
    // A list shows the printer's value by its entry; an address control
    // shows the address itself.
    if (s.values.empty()) return ui::GetWindowText(h);
    if (const pages::ValueEntry* e = EntryShownAs(s.values, ui::GetWindowText(h)))
        return PrinterValue(*e);
    return {};
}

// These are the choices in the user's language. A check box has two, a list has its items in
// order, and any other control has none.
std::vector<std::u16string> PageView::Allowed(const CliSetting& s) const {
    const ui::HWND h = FindControl(hwnd_, s.control);
    if (!h) return {};
    const ui::ControlKind kind = ui::GetControlKind(h);
    if (kind == ui::ControlKind::CheckBox) return {OnText(), OffText()};
    std::vector<std::u16string> out;
    if (IsList(kind))
        for (const ui::ComboItem& item : ui::combo::GetItems(h))
            out.push_back(item.text);
    return out;
}

// Lists keep the item order of Allowed, so index i here and there names the same item, which Set
// relies on. An item with no table entry keeps its shown text. With no value table the result is
// empty.
std::vector<std::u16string> PageView::AllowedRaw(const CliSetting& s) const {
    const ui::HWND h = FindControl(hwnd_, s.control);
    if (!h) return {};
    const ui::ControlKind kind = ui::GetControlKind(h);
    if (kind == ui::ControlKind::CheckBox) return {u"ON", u"OFF"};
    std::vector<std::u16string> out;
    if (!IsList(kind) || s.values.empty()) return out;
    for (const ui::ComboItem& item : ui::combo::GetItems(h)) {
        const pages::ValueEntry* e = EntryShownAs(s.values, item.text);
        out.push_back(e ? PrinterValue(*e) : item.text);
    }
    return out;
}

// Returns true without any input when the control already shows the value. A missing control, an
// empty value or a value the control cannot take gives false.
bool PageView::Set(const CliSetting& s, std::u16string_view value) {
    const ui::HWND h = FindControl(hwnd_, s.control);
    if (!h || value.empty()) return false;
    const ui::ControlKind kind = ui::GetControlKind(h);
    if (kind == ui::ControlKind::CheckBox) {
        bool on;
        // Accepts the literal ON/OFF or the localized texts, all ignoring case. Only a change of
        // state clicks the box.
        if (text::EqualsIgnoreCase(value, u"ON") || text::EqualsIgnoreCase(value, OnText()))
            on = true;
        else if (text::EqualsIgnoreCase(value, u"OFF") || text::EqualsIgnoreCase(value, OffText()))
            on = false;
        else
            return false;
        if ((ui::button::GetCheck(h) == ui::BST_CHECKED) == on) return true;
        return ui::input::Click(h);
    }
    // The first item whose shown text or printer value equals `value`, ignoring case, is chosen.
    // Selecting goes through simulated input, so the page reacts as it would to a user.
    if (IsList(kind)) {
        const std::vector<std::u16string> texts = Allowed(s);
        const std::vector<std::u16string> raws = AllowedRaw(s);
        int index = -1;
        for (std::size_t i = 0; i < texts.size() && index < 0; ++i)
            if (text::EqualsIgnoreCase(texts[i], value) ||
                (i < raws.size() && text::EqualsIgnoreCase(raws[i], value)))
                index = static_cast<int>(i);
        if (index < 0) return false;
        if (ui::combo::GetCurSel(h) == index) return true;
        return ui::input::SelectComboItem(h, index);
    }
    if (kind == ui::ControlKind::IpAddress) {
        // A dotted quad, each field 0-255, typed field by field.
        int fields[4];
        std::size_t at = 0;
        for (int i = 0; i < 4; ++i) {
            const std::size_t end = i < 3 ? value.find(u'.', at) : value.size();
            if (end == std::u16string_view::npos || end == at || end - at > 3) return false;
            int v = 0;
            for (std::size_t k = at; k < end; ++k) {
                if (value[k] < u'0' || value[k] > u'9') return false;
                v = v * 10 + (value[k] - u'0');
            }
            if (v > 255) return false;
            fields[i] = v;
            at = end + 1;
        }
        // An unchanged address is not retyped. Otherwise each field is set in turn, stopping at
        // the first that fails.
        if (ui::GetWindowText(h) == value) return true;
        for (int i = 0; i < 4; ++i)
            if (!ui::input::SetIpField(h, i, fields[i])) return false;
        return true;
    }
    if (kind == ui::ControlKind::Edit) {
        if (ui::GetWindowText(h) == value) return true;
        return ui::input::TypeText(h, value);
    }
    return false;
}

// The raw window text of any control, or empty when the control is not found.
std::u16string PageView::Text(int control) const {
    const ui::HWND h = FindControl(hwnd_, control);
    return h ? ui::GetWindowText(h) : std::u16string();
}

// Dimensions are given in printer form and turned into the form the page shows. The unit is inches
// when the page's stored length unit equals the inch lists' unit value, ignoring case, and
// millimeters otherwise. Height and width each use their own list.
bool PageView::SetPrinterValue(const CliSetting& s, std::u16string_view value) {
    if (s.dimension == CliSetting::Dimension::kNone) return Set(s, value);
    const pages::SettingsPage* p = page();
    if (!p) return false;
    const auto& stored = p->stored().values;
    const bool inches = pages::tray::kLengthUnit < stored.size() &&
                        text::EqualsIgnoreCase(stored[pages::tray::kLengthUnit],
                                               pages::values::kInchLists.unit_value);
    const pages::values::LengthUnitLists& lists =
        inches ? pages::values::kInchLists : pages::values::kMillimeterLists;
    const auto& list = s.dimension == CliSetting::Dimension::kHeight ? lists.height : lists.width;
    return Set(s, pages::tray::ShownDimension(value, list, lists.conversion_mode));
}

// ------------------------------------------------------------------ session

Session::Session(RestartChoice restart, PasswordSource password)
    : restart_(restart), password_(std::move(password)) {}

// Teardown runs in this order. The idle hook goes first, so no password is typed during teardown.
// The pages are destroyed before the owner window is cleared and any refresh thread is joined.
// Then the page area and the host window go, and the manager handle is closed last. Clearing the
// global language and its sources leaves later UiLanguage objects on their defaults.
Session::~Session() {
    ui::SetThreadIdleHook({});
    ctx_.closing.store(true);
    pages_.clear();
    ctx_.owner_window.store(0);
    if (ctx_.refresh_thread) ctx_.refresh_thread.Wait(kInfinite);
    ctx_.refresh_thread = sync::Thread();
    if (area_) ui::DestroyWindow(area_);
    main_.reset();
    if (handle_) library_.manager().CloseManager(handle_);
    g_language = nullptr;
    shell::UiLanguage::SetLanguageSources({}, {});
}

// The spooler lookup is optional: a queue it cannot open leaves the port empty, and Open fails
// below. A name that matches ignoring case takes the spooler's spelling. Each failure sets `why`
// and returns false.
bool Session::Open(std::u16string_view queue, std::u16string& why) {
    spool::Spooler& spooler = spool::DefaultSpooler();
    std::u16string printer(queue);
    std::u16string port;
    std::u16string driver;
    if (auto opened = spooler.OpenPrinterW(printer, 0)) {
        spool::ScopedPrinter q(spooler, *opened);
        if (auto info = spooler.GetPrinterW(q.get())) {
            if (text::EqualsIgnoreCase(info->printer_name, printer)) printer = info->printer_name;
            port = info->port_name;
            driver = info->driver_name;
        }
    }
    // The user's language: the model's "LangID", then the global one.
    reg::Registry& registry = reg::DefaultRegistry();
    // The language sources are set before any failure, so every `why` below is already in the
    // user's language.
    shell::UiLanguage::SetLanguageSources(
        [driver, &registry] { return shell::ReadLangId(registry, shell::ModelKeyPath(driver)); },
        [&registry] { return shell::ReadLangId(registry, shell::kVigilorKey); });
    language_ = std::make_unique<shell::UiLanguage>();
    g_language = language_.get();
    if (port.empty()) {
        why = text::Format(Text(ids::str::kCliNoPrinter), {printer});
        return false;
    }
    const auto kind = link::GetPortKind(spooler, port);
    if (!kind) {
        why = text::Format(Text(ids::str::kCliNoPrinter), {printer});
        return false;
    }

    // These services are handed to the page factory for each page Read makes.
    services_.lang_id = language_->LangId();
    services_.driver_name = driver;
    services_.panel_key = link::ReadPanelKey(registry, driver);

    if (!library_.Load()) {
        why = text::Format(Text(ids::str::kStatusManagerMissing), {u"libovsrm.so"});
        return false;
    }
    if (library_.manager().OpenManagerExW(printer.c_str(), 0, OVSRM_MODE_VANTREL, &handle_) !=
        OVSRM_OK) {
        // Reset, so that the destructor closes only a handle that actually opened.
        handle_ = nullptr;
        why = text::Format(Text(ids::str::kStatusServiceNoPrinter), {printer});
        return false;
    }
    ctx_.printer_name = printer;
    ctx_.port_kind = *kind;
    ctx_.address = link::PortAddressText(spooler, net::DefaultResolver(), port);
    ctx_.status_manager = {&library_.manager(), handle_};
    // Made only after status_manager is set, because the window's handlers read it.
    main_ = std::make_unique<HostWindow>(ctx_);
    ctx_.owner_window.store(main_->hwnd());

    ui::WNDCLASS wc;
    if (!ui::GetClassInfo(kAreaClass, &wc)) {
        wc.name = std::u16string(kAreaClass);
        ui::RegisterClass(wc);
    }
    // The parent of every page window that Read creates.
    area_ = ui::CreateWindowEx(0, kAreaClass, u"", ui::WS_CHILD | ui::WS_VISIBLE, 0, 0, 800, 600,
                               main_->hwnd(), 0);
    // Shown, so that the pages' controls count as shown where the page shows
    // them (nothing reaches a screen).
    ui::ShowWindow(main_->hwnd(), ui::SW_SHOW);

    // The Password dialog asks: type the next entry, or cancel without one.
    ui::SetThreadIdleHook([this]() -> bool {
        // The hook does nothing, and returns false, unless the active window is the enabled
        // Password dialog. Each prompt takes one entry from the source, so a repeated prompt after
        // a wrong password reads the next line. An empty source cancels the dialog.
        const ui::HWND active = ui::GetActiveWindow();
        if (!active || !ui::IsDialog(active) ||
            ui::GetDialogTemplateId(active) != ids::dlg::kPasswordDialog ||
            !ui::IsWindowEnabled(active))
            return false;
        const std::optional<std::u16string> entry = password_ ? password_() : std::nullopt;
        if (!entry) {
            ui::input::Click(ui::GetDlgItem(active, ui::IDCANCEL));
            return true;
        }
        ui::input::TypeText(ui::GetDlgItem(active, ids::ctl::kPasswordEdit), *entry);
        ui::input::Click(ui::GetDlgItem(active, ui::IDOK));
        return true;
    });
    return true;
}

// Pages are cached by dialog id. A cached page that never got its data yields null without a new
// read. A page whose read fails also stays in the cache.
PageView* Session::Read(int dialog_id) {
    for (auto& [id, view] : pages_)
        if (id == dialog_id) return view->data_acquired() ? view.get() : nullptr;
    std::unique_ptr<shell::HostedPage> page = pages::MakeVantrelPage(dialog_id, services_);
    if (!page) return nullptr;
    const ui::HWND hwnd = page->CreatePageWindow(area_, ctx_, *language_);
    if (!hwnd) return nullptr;
    ui::ShowWindow(hwnd, ui::SW_SHOW);
    auto view = std::make_unique<PageView>(std::move(page), hwnd);
    PageView* shown = view.get();
    pages_.emplace_back(dialog_id, std::move(view));

    // Only boxes counted after this point can end the read as given up.
    const std::size_t boxes_before = ui::msgbox::Records().size();
    ui::PostMessage(hwnd, vantrel::VLM_PAGE_RELOAD);
    // The read is over when the page has its values, or when it has given
    // up: a message was shown and the page takes input again. (Between the
    // two reads of a two-phase page it takes input with nothing shown.)
    const std::uint64_t end = SystemClock().NowMs() + kReadGuardMs;
    bool over = false;
    // Pumps pending messages and sleeps 10 ms only when none were pending. The loop ends on data,
    // on a new box while the page is enabled, or at the guard time.
    while (!over && SystemClock().NowMs() < end) {
        if (ui::PumpPending() == 0) SystemClock().SleepMs(10);
        over = shown->data_acquired() ||
               (ui::msgbox::Records().size() > boxes_before && ui::IsWindowEnabled(hwnd));
    }
    return over && shown->data_acquired() ? shown : nullptr;
}

// The restart choice decides which button is pressed. After an apply that otherwise succeeded, an
// apply button that is still enabled counts as a failure.
ApplyOutcome Session::Apply(PageView& view) {
    const int button =
        restart_ == RestartChoice::kNow ? ids::ctl::kRestartButton : ids::ctl::kApplyButton;
    const ApplyOutcome o = Press(view, button);
    if (o != ApplyOutcome::kApplied) return o;
    // A verified apply disables the apply buttons again.
    const ui::HWND apply = FindControl(view.hwnd(), ids::ctl::kApplyButton);
    return apply && ui::IsWindowEnabled(apply) ? ApplyOutcome::kFailed : ApplyOutcome::kApplied;
}

ApplyOutcome Session::Press(PageView& view, int button) {
    // Keep what was shown so far: the records are reset below.
    held_ = TakeMessages();
    const std::size_t boxes_before = ui::msgbox::Records().size();
    // The restart question is answered No unless the restart was asked for
    // with the apply (then it is not asked); any other box has one button.
    ui::msgbox::ScriptAnswers(std::vector<int>(16, ui::IDNO));
    // A disabled button: the page has nothing to send (no setting differs).
    const ui::HWND h = FindControl(view.hwnd(), button);
    const bool enabled = h && ui::IsWindowEnabled(h);
    // Only one round of pending messages is pumped, so the outcome rests on the boxes shown by
    // then.
    if (enabled) ui::input::Click(h);
    ui::PumpPending();
    std::vector<ui::msgbox::Record> records = ui::msgbox::Records();
    // Forget the answers not used (and keep the boxes for TakeMessages).
    ui::msgbox::ClearScriptedAnswers();
    ui::msgbox::ClearRecords();
    // The restart question was answered as asked on the command line; it is
    // no message for the user.
    const std::u16string question = Text(ids::str::kAskRestart);
    std::vector<std::u16string> shown;
    for (std::size_t i = boxes_before; i < records.size(); ++i)
        if (records[i].text != question) shown.push_back(records[i].text);
    held_.insert(held_.end(), shown.begin(), shown.end());
    // The records were just cleared, so TakeMessages starts counting from the first new box.
    boxes_seen_ = 0;
    // The button's messages are collected before these checks, so they reach TakeMessages even
    // when nothing was sent.
    if (!h) return ApplyOutcome::kFailed;
    if (!enabled) return ApplyOutcome::kNothingToDo;

    // Refusals before anything was sent: a pair a tray cannot feed, a wrong
    // timer, a panel lock that did not open.
    const std::u16string refusals[] = {
        Text(ids::str::kTray1PairRefused),  Text(ids::str::kTray2PairRefused),
        Text(ids::str::kAutoOffTimerWrong), Text(ids::str::kAuthFailed),
        Text(ids::str::kIllegalAddress),    Text(ids::str::kIllegalMask),
        Text(ids::str::kIllegalGateway)};
    bool refused = false;
    bool failed = false;
    // Invalid-password boxes are skipped. Any box matching a refusal pattern means refused, and
    // any other box means failed. Refused is reported ahead of failed.
    for (const std::u16string& t : shown) {
        if (t == Text(ids::str::kInvalidPassword)) continue;  // another try followed
        if (std::any_of(std::begin(refusals), std::end(refusals),
                        [&](const std::u16string& r) { return MadeFrom(t, r); }))
            refused = true;
        else
            failed = true;
    }
    if (refused) return ApplyOutcome::kRefused;
    if (failed) return ApplyOutcome::kFailed;
    return ApplyOutcome::kApplied;
}

// Held messages come first, then boxes not yet reported. Advancing boxes_seen_ means each box is
// returned once.
std::vector<std::u16string> Session::TakeMessages() {
    std::vector<std::u16string> out;
    out.swap(held_);
    const std::vector<ui::msgbox::Record> records = ui::msgbox::Records();
    for (std::size_t i = boxes_seen_; i < records.size(); ++i)
        out.push_back(records[i].text);
    boxes_seen_ = records.size();
    return out;
}

}  // namespace ov::cli
