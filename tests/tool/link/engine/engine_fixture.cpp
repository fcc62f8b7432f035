/*
 * Builds the stage for the exchange tests: a scripted printer that answers framed PJL requests
 * line by line, hidden popup windows standing in for the main window and a page, an idle hook that
 * fills in the Password dialog, and a fixture that wires these to the fake status manager. The
 * fixture binds and opens the status manager, routes each relay request to the TestPrinter, and
 * creates the main window before the page, which reads the context's owner window. Each window
 * finds its object through its user data, which is set at WM_CREATE from the creation parameter
 * and cleared before the window is destroyed.
 */
#include "tests/tool/link/engine/engine_fixture.h"

#include <chrono>
#include <mutex>

#include "outside/printersim/core/password.h"
#include "platform/text/text.h"
#include "platform/ui/dialog.h"
#include "platform/ui/window.h"
#include "resources/vantrel_ids.h"
#include "tool/base/messages.h"
#include "tool/link/exchange_support.h"
#include "tool/link/pjl_message.h"

namespace ov::link::testing {

namespace ids = res::vantrel;

namespace {

constexpr std::u16string_view kMainClass = u"EngineTestMain";
constexpr std::u16string_view kPageClass = u"EngineTestPage";
constexpr std::u16string_view kPasswordPrefix = u"@PJL IWAPWD PNLENCRYPTPWD=\"";

// Before WM_CREATE, or after the destructor clears the user data, this returns null, so Proc falls
// back to DefWindowProc.
template <class T>
T* Self(ui::HWND hwnd, ui::UINT msg, ui::LPARAM lParam) {
    if (msg == ui::WM_CREATE) ui::SetWindowLongPtr(hwnd, ui::GWLP_USERDATA, lParam);
    return reinterpret_cast<T*>(ui::GetWindowLongPtr(hwnd, ui::GWLP_USERDATA));
}

void RegisterOnce(std::u16string_view name, ui::WNDPROC proc) {
    ui::WNDCLASS wc;
    // A class that is already registered keeps its first proc, so later fixtures in the same
    // process reuse it; the procs are static, so any fixture's registration serves.
    if (ui::GetClassInfo(name, &wc)) return;
    wc.name = std::u16string(name);
    wc.proc = std::move(proc);
    ui::RegisterClass(wc);
}

}  // namespace

std::string Block(std::string_view header, std::string_view body) {
    std::string b(header);
    b.append(body);
    // Ends every reply block, e.g. Block("@PJL DINQUIRE TIMEOUT\r\n", "15") gives "@PJL DINQUIRE
    // TIMEOUT\r\n15\r\n\f".
    b.append("\r\n\f");
    return b;
}

std::vector<std::string> TestPrinter::Respond(const std::u16string& framed) {
    std::u16string_view text = framed;
    // One UEL is stripped at each end, and the lines keep their CRLF so they match the keys of
    // `bodies`, which end in "\r\n".
    if (text.starts_with(kUel)) text.remove_prefix(kUel.size());
    if (text.ends_with(kUel)) text.remove_suffix(kUel.size());
    std::string reply;
    while (!text.empty()) {
        const std::size_t end = text.find(u"\r\n");
        // A last line without CRLF is taken whole, so the loop always consumes the text.
        const std::size_t n = end == std::u16string_view::npos ? text.size() : end + 2;
        const std::u16string line(text.substr(0, n));
        text.remove_prefix(n);
        const std::string header = text::ToAnsi(line);
        if (text::EqualsIgnoreAsciiCase(line, u"@PJL DINQUIRE IWAPANELLOCK\r\n")) {
            reply += Block(header, panel_locked ? "ON" : "OFF");
        } else if (line.starts_with(kPasswordPrefix)) {
            submissions.push_back(line);
            const std::u16string_view rest =
                std::u16string_view(line).substr(kPasswordPrefix.size());
            // The value runs up to the next quote; with no closing quote, find gives npos and the
            // rest of the line is taken.
            const std::string value = text::ToAnsi(rest.substr(0, rest.find(u'"')));
            const bool ok =
                value == printersim::EncodePanelPassword(pin, printersim::kDefaultPanelKey);
            reply += Block(header, ok ? "RESULT=OK" : "RESULT=NG");
        } else if (auto it = bodies.find(line); it != bodies.end()) {
            reply += Block(header, it->second);
        }
    }
    // A request with no known line gets no reply at all; otherwise every block goes back together
    // as one chunk.
    if (reply.empty()) return {};
    return {reply};
}

FakeMainWindow::FakeMainWindow(vantrel::PrinterContext& ctx) : ctx_(ctx) {
    RegisterOnce(kMainClass, &FakeMainWindow::Proc);
    hwnd_ = ui::CreateWindowEx(0, kMainClass, u"Vantrel", ui::WS_POPUP, 0, 0, 400, 300, 0, 0,
                               reinterpret_cast<ui::LPARAM>(this));
}

FakeMainWindow::~FakeMainWindow() {
    // Releases any refresh thread still waiting, so none outlives the window blocked on the event.
    HoldRefresh(false);
    ui::SetWindowLongPtr(hwnd_, ui::GWLP_USERDATA, 0);
    ui::DestroyWindow(hwnd_);
}

void FakeMainWindow::HoldRefresh(bool hold) {
    if (hold) {
        // A repeated hold keeps the same event; manual reset lets one Set release every waiting
        // thread.
        if (!release_) release_ = sync::Event::Create(sync::EventKind::kManualReset, false);
    } else if (release_) {
        release_.Set();
        // Dropping the event makes later refresh threads return at once.
        release_ = sync::Event();
    }
}

ui::LRESULT FakeMainWindow::Proc(ui::HWND hwnd, ui::UINT msg, ui::WPARAM wParam,
                                 ui::LPARAM lParam) {
    FakeMainWindow* self = Self<FakeMainWindow>(hwnd, msg, lParam);
    if (!self || msg == ui::WM_CREATE) return ui::DefWindowProc(hwnd, msg, wParam, lParam);
    return self->Handle(msg);
}

ui::LRESULT FakeMainWindow::Handle(ui::UINT msg) {
    switch (msg) {
        case vantrel::VLM_REQUEST_REFRESH: {
            ++refreshes;
            // Each thread captures its own copy of the event, so HoldRefresh(false) can reset
            // `release_` while the thread still waits on the copy.
            const sync::Event release = release_;
            ctx_.refresh_thread = sync::Thread::Start([release]() -> std::uint32_t {
                if (release) release.Wait(kInfinite);
                return 0;
            });
            return 0;
        }
        case vantrel::VLM_STATUS_CHANGED:
            ++status_changes;
            // The counter is already raised, so the first call gets 1, and the callback can change
            // `status` before this copy reads it.
            if (on_status_changed) on_status_changed(status_changes);
            for (std::size_t i = 0; i < status.size(); ++i)
                ctx_.status_copy[i].store(status[i]);
            ctx_.firmware_status.store(firmware);
            return 0;
        case vantrel::VLM_BIN_CONFIG_CHANGED:
            ++bin_config_reads;
            ctx_.tray_configuration = bin_config;
            return 0;
        default:
            return 0;
    }
}

TestPage::TestPage(vantrel::PrinterContext& ctx, LinkServices services) {
    RegisterOnce(kPageClass, &TestPage::Proc);
    hwnd_ = ui::CreateWindowEx(0, kPageClass, u"", ui::WS_POPUP, 0, 0, 300, 200, 0, 0,
                               reinterpret_cast<ui::LPARAM>(this));
    // The window exists first, so the requester is given a valid handle; the destructor drops the
    // requester before destroying the window.
    requester_ = std::make_unique<ExchangeRequester>(ctx, services);
    requester_->SetWindow(hwnd_);
}

TestPage::~TestPage() {
    requester_.reset();
    ui::SetWindowLongPtr(hwnd_, ui::GWLP_USERDATA, 0);
    ui::DestroyWindow(hwnd_);
}

ui::LRESULT TestPage::Proc(ui::HWND hwnd, ui::UINT msg, ui::WPARAM wParam, ui::LPARAM lParam) {
    TestPage* self = Self<TestPage>(hwnd, msg, lParam);
    if (!self || msg == ui::WM_CREATE) return ui::DefWindowProc(hwnd, msg, wParam, lParam);
    return self->Handle(msg, wParam, lParam);
}

ui::LRESULT TestPage::Handle(ui::UINT msg, ui::WPARAM wParam, ui::LPARAM lParam) {
    switch (msg) {
        case vantrel::VLM_PJL_REPLY: {
            const auto* list = reinterpret_cast<const ReplyList*>(wParam);
            // A null list is answered with 1 and not recorded.
            if (!list) return 1;
            deliveries.push_back({std::vector<ReplyEntry>(list->begin(), list->end()), lParam});
            // With no `answer` set, every reply is accepted with 0.
            return answer ? answer(*list, lParam) : 0;
        }
        case vantrel::VLM_EXCHANGE_DONE:
            done.push_back(Outcome::FromParam(wParam));
            if (on_done) on_done(Outcome::FromParam(wParam));
            return 0;
        default:
            return 0;
    }
}

ui::LRESULT AnswerAsMachineCheck(const ReplyList& list) {
    constexpr std::u16string_view kStatus = u"DIAGSTATUS=";
    // Stays -1 when no entry matches; otherwise the last matching entry decides. For example,
    // "DIAGSTATUS=6\r\nFUNCTION=MAINMTR" gives status "6" and -1, and "DIAGSTATUS=1" gives 0.
    ui::LRESULT answer = -1;
    for (const ReplyEntry& e : list) {
        if (e.key.find(u"@PJL IWAIOTCHECK") != std::u16string::npos) {
            answer = e.value == u"0" ? -1 : 0;
        } else if (const std::size_t at = e.value.find(kStatus); at != std::u16string::npos) {
            std::u16string_view status = std::u16string_view(e.value).substr(at + kStatus.size());
            status = status.substr(0, status.find(u"\r\n"));
            answer = status == u"6" || status == u"7" ? -1 : 0;
        }
    }
    return answer;
}

PasswordTyper::PasswordTyper(std::vector<std::u16string> entries) : entries_(std::move(entries)) {
    ui::SetThreadIdleHook([this]() -> bool {
        const ui::HWND active = ui::GetActiveWindow();
        // Returning false leaves the idle pass alone unless the enabled Password dialog is active.
        if (!active || !ui::IsDialog(active) ||
            ui::GetDialogTemplateId(active) != ids::dlg::kPasswordDialog ||
            !ui::IsWindowEnabled(active))
            return false;
        ++shown_;
        ui::testing::DialogDriver dialog(active);
        // A prompt beyond the scripted entries fails the test and is cancelled, so the dialog
        // cannot block the test.
        if (next_ >= entries_.size()) {
            ADD_FAILURE() << "the Password dialog asks once more";
            dialog.Click(ui::IDCANCEL);
            return true;
        }
        const std::u16string& entry = entries_[next_++];
        if (entry.empty()) {
            dialog.Click(ui::IDCANCEL);
        } else {
            EXPECT_TRUE(dialog.Type(ids::ctl::kPasswordEdit, entry));
            EXPECT_TRUE(dialog.Click(ui::IDOK));
        }
        return true;
    });
}

PasswordTyper::~PasswordTyper() {
    // Removes the hook so it is not called on a destroyed typer.
    ui::SetThreadIdleHook({});
}

EngineTest::EngineTest() {
    EXPECT_TRUE(srm_.Bind(fake_.Lookup()));
    // The status manager is open before the context refers to it, and the main window is stored as
    // owner before the page is built.
    EXPECT_EQ(srm_.OpenManagerExW(kPrinter, 0, OVSRM_MODE_VANTREL, &handle_), 0);
    ctx_.printer_name = kPrinter;
    ctx_.status_manager = {&srm_, handle_};
    fake_.SetResponder([this](const std::u16string& request) { return printer_.Respond(request); });
    main_ = std::make_unique<FakeMainWindow>(ctx_);
    ctx_.owner_window.store(main_->hwnd());
    page_ = std::make_unique<TestPage>(ctx_);
}

EngineTest::~EngineTest() {
    // Teardown runs in reverse: the page and its requester go first, then the main window, then
    // the manager handle.
    page_.reset();
    main_.reset();
    srm_.CloseManager(handle_);
}

bool EngineTest::PumpUntil(const std::function<bool()>& done, int real_ms) {
    // The deadline is in real steady time, independent of the scaled SystemClock, and the function
    // returns false once it passes.
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(real_ms);
    while (!done()) {
        if (std::chrono::steady_clock::now() > end) return false;
        // Sleeps only when nothing was pending, so busy queues are drained without pause.
        if (ui::PumpPending() == 0) SystemClock().SleepMs(10);
    }
    return true;
}

std::vector<std::u16string> EngineTest::BoxTexts() const {
    std::vector<std::u16string> texts;
    for (const auto& box : ui::testing::Boxes())
        texts.push_back(box.text);
    return texts;
}

std::u16string EngineTest::Text(int id) {
    return LinkText(res::kEnglish, id);
}

std::vector<std::u16string> EngineTest::Requests() const {
    return fake_.Requests();
}

std::size_t EngineTest::Writes(std::u16string_view key) const {
    std::size_t n = 0;
    for (const auto& call : fake_.Calls())
        if (call.entry == "SetPrinterStatusDirectW" && call.key == key) ++n;
    return n;
}

}  // namespace ov::link::testing
