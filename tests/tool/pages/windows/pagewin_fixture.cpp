/*
 * Implements the stage the page window tests share: a printer that answers from a table of query
 * lines, a main window that records what pages post to it, and the base fixture that ties these
 * together. The fixture binds the status manager to the fake, and routes each request the fake
 * receives through TablePrinter::Respond, so a page's read goes page, status manager, fake, table,
 * and back as reply blocks. The traffic views (Queries, OneWay) read the fake's logs from the
 * marks that ForgetTraffic sets. TakePosts and TakeBoxes hand over what was collected and clear
 * it.
 */
#include "tests/tool/pages/windows/pagewin_fixture.h"

#include <chrono>

#include "platform/text/text.h"
#include "platform/ui/window.h"
#include "tool/base/messages.h"
#include "tool/link/pjl_message.h"
#include "tool/shell/ui_language.h"

namespace ov::pages::testing {

namespace {

constexpr char16_t kPrinterName[] = u"Orvo 7730cx Color Printer PCL6";
constexpr std::u16string_view kMainClass = u"PageWinTestMain";
constexpr std::u16string_view kAreaClass = u"PageWinTestArea";

// Several fixtures in one process reuse the class, so only the first registration counts and its
// procedure stays in force.
void RegisterOnce(std::u16string_view name, ui::WNDPROC proc) {
    ui::WNDCLASS wc;
    if (ui::GetClassInfo(name, &wc)) return;
    wc.name = std::u16string(name);
    wc.proc = std::move(proc);
    ui::RegisterClass(wc);
}

// Strips at most one UEL at the start and one at the end; text without them comes back unchanged.
std::u16string Unframe(std::u16string_view text) {
    if (text.starts_with(link::kUel)) text.remove_prefix(link::kUel.size());
    if (text.ends_with(link::kUel)) text.remove_suffix(link::kUel.size());
    return std::u16string(text);
}

}  // namespace

// The header already ends in CR LF, so Block("@PJL DINQUIRE TIMEOUT\r\n", "15") gives "@PJL
// DINQUIRE TIMEOUT\r\n15\r\n\f".
std::string Block(std::string_view header, std::string_view body) {
    std::string b(header);
    b.append(body);
    b.append("\r\n\f");
    return b;
}

// Each line keeps its CR LF, because the keys of `bodies` include it; a final line without CR LF
// can only match a key that also lacks it.
std::vector<std::string> TablePrinter::Respond(const std::u16string& framed) const {
    std::u16string_view text = framed;
    const std::u16string plain = Unframe(text);
    text = plain;
    std::string reply;
    while (!text.empty()) {
        const std::size_t end = text.find(u"\r\n");
        // For "A\r\nB", end is 1, so n is 3 and the first line is "A\r\n"; the remaining "B" has
        // no CR LF and is taken whole.
        const std::size_t n = end == std::u16string_view::npos ? text.size() : end + 2;
        const std::u16string line(text.substr(0, n));
        text.remove_prefix(n);
        // The panel-lock query is answered "OFF" before the table is consulted, ignoring ASCII
        // case, so any table entry for it is never used.
        if (text::EqualsIgnoreAsciiCase(line, u"@PJL DINQUIRE IWAPANELLOCK\r\n"))
            reply += Block(text::ToAnsi(line), "OFF");
        else if (auto it = bodies.find(line); it != bodies.end())
            reply += Block(text::ToAnsi(line), it->second);
    }
    // When no line is known, nothing is answered at all; otherwise a single reply holds every
    // block, in request order.
    if (reply.empty()) return {};
    return {reply};
}

RecordingMainWindow::RecordingMainWindow() {
    RegisterOnce(kMainClass, &RecordingMainWindow::Proc);
    RegisterOnce(kAreaClass, {});
    // `this` goes in as the create parameter; Proc stores it at WM_CREATE.
    hwnd_ = ui::CreateWindowEx(0, kMainClass, u"Vantrel", ui::WS_POPUP | ui::WS_VISIBLE, 0, 0, 700,
                               500, 0, 0, reinterpret_cast<ui::LPARAM>(this));
    area_ = ui::CreateWindowEx(0, kAreaClass, u"", ui::WS_CHILD | ui::WS_VISIBLE, 0, 0, 680, 480,
                               hwnd_, 0);
}

RecordingMainWindow::~RecordingMainWindow() {
    // Clearing the stored pointer first sends any message arriving during destruction to
    // DefWindowProc instead of into a half-destroyed object.
    ui::SetWindowLongPtr(hwnd_, ui::GWLP_USERDATA, 0);
    ui::DestroyWindow(hwnd_);
}

ui::LRESULT RecordingMainWindow::Proc(ui::HWND hwnd, ui::UINT msg, ui::WPARAM wParam,
                                      ui::LPARAM lParam) {
    if (msg == ui::WM_CREATE) ui::SetWindowLongPtr(hwnd, ui::GWLP_USERDATA, lParam);
    auto* self =
        reinterpret_cast<RecordingMainWindow*>(ui::GetWindowLongPtr(hwnd, ui::GWLP_USERDATA));
    // Before WM_CREATE, and after the destructor cleared the pointer, there is no object to record
    // into.
    if (!self || msg == ui::WM_CREATE) return ui::DefWindowProc(hwnd, msg, wParam, lParam);
    switch (msg) {
        case vantrel::VLM_REQUEST_REFRESH:
            // A status refresh that is over at once.
            if (self->context)
                self->context->refresh_thread =
                    sync::Thread::Start([]() -> std::uint32_t { return 0; });
            return 0;
        case vantrel::VLM_STATUS_CHANGED:
        case vantrel::VLM_BIN_CONFIG_CHANGED:
            return 0;
        case ui::WM_CLOSE:
        case vantrel::VLM_UPDATE_STATUS_TEXT:
        case vantrel::VLM_HIDE_PAGE_ENTRY:
        case vantrel::VLM_SHOW_PAGE_ENTRY:
            // wParam is kept as 32 bits, which is what the tests compare against (0, or a string
            // id).
            self->posted.push_back({msg, static_cast<std::uint32_t>(wParam)});
            return 0;
        default:
            return ui::DefWindowProc(hwnd, msg, wParam, lParam);
    }
}

// The responder captures `this`, so printer_ must outlive every request made through fake_.
PageWindowTest::PageWindowTest() {
    EXPECT_TRUE(srm_.Bind(fake_.Lookup()));
    EXPECT_EQ(srm_.OpenManagerExW(kPrinterName, 0, OVSRM_MODE_VANTREL, &handle_), 0);
    ctx_.printer_name = kPrinterName;
    ctx_.status_manager = {&srm_, handle_};
    fake_.SetResponder([this](const std::u16string& request) { return printer_.Respond(request); });
    main_.context = &ctx_;
    ctx_.owner_window.store(main_.hwnd());
}

PageWindowTest::~PageWindowTest() {
    srm_.CloseManager(handle_);
}

ui::HWND PageWindowTest::Show(shell::HostedPage& page, int height,
                              const shell::UiLanguage& language) {
    ui::HWND h = page.CreatePageWindow(main_.area(), ctx_, language);
    EXPECT_NE(h, ui::HWND{0});
    if (!h) return 0;
    // A fixed position and width, with only the height varying, keep the control layouts the tests
    // measure the same from run to run.
    ui::MoveWindow(h, 10, 10, 500, height);
    ui::ShowWindow(h, ui::SW_SHOW);
    return h;
}

// The deadline is real time on steady_clock; the 10 ms sleep goes through SystemClock and happens
// only when no message was pending.
bool PageWindowTest::PumpUntil(const std::function<bool()>& done, int real_ms) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(real_ms);
    while (!done()) {
        if (std::chrono::steady_clock::now() > end) return false;
        if (ui::PumpPending() == 0) SystemClock().SleepMs(10);
    }
    return true;
}

std::vector<PostedMessage> PageWindowTest::TakePosts() {
    // Pending posts are delivered first, so the messages a page has already posted are included.
    Pump();
    return std::exchange(main_.posted, {});
}

std::vector<std::u16string> PageWindowTest::TakeBoxes() {
    std::vector<std::u16string> texts;
    for (const auto& box : ui::testing::Boxes())
        texts.push_back(box.text);
    ui::testing::ClearBoxes();
    return texts;
}

std::vector<std::u16string> PageWindowTest::OneWay() const {
    std::vector<std::u16string> out;
    const auto all = fake_.OneWayTexts();
    for (std::size_t i = one_way_seen_; i < all.size(); ++i)
        if (auto t = Unframe(all[i]); !t.empty()) out.push_back(t);
    return out;
}

std::vector<std::u16string> PageWindowTest::Queries() const {
    std::vector<std::u16string> out;
    const auto all = fake_.Requests();
    for (std::size_t i = queries_seen_; i < all.size(); ++i)
        if (auto t = Unframe(all[i]); t != u"@PJL DINQUIRE IWAPANELLOCK\r\n") out.push_back(t);
    return out;
}

void PageWindowTest::ForgetTraffic() {
    one_way_seen_ = fake_.OneWayTexts().size();
    queries_seen_ = fake_.Requests().size();
}

std::u16string PageWindowTest::Text(std::uint32_t id) {
    // Always the English strings, whatever language the page was shown in.
    return shell::UiLanguage(res::kEnglish).LoadString(id);
}

}  // namespace ov::pages::testing
