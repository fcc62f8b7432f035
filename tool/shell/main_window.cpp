#include "tool/shell/main_window.h"

#include "platform/text/text.h"
#include "platform/ui/msgbox.h"
#include "platform/ui/window.h"
#include "tool/shell/command_line.h"
#include "tool/shell/dialog_resources.h"
#include "tool/shell/instance.h"
#include "tool/shell/start_window.h"

namespace ov::shell {

MainWindow::MainWindow(StartValues start, UiLanguage language, PageFactory factory, VantrelApp* app)
    : start_(std::move(start)), language_(std::move(language)), app_(app) {
    host_ = std::make_unique<PageHost>(context_, language_, std::move(factory));
}

MainWindow::~MainWindow() {
    if (watch_) watch_->Stop();
    host_.reset();
    if (hwnd_ && ui::IsWindow(hwnd_)) ui::DestroyWindow(hwnd_);
}

ui::INT_PTR MainWindow::Run(const ui::DialogTemplate& tmpl) {
    RegisterVantrelWindowClass(LoadImage(language_, kAppIconId, ui::Image::Kind::Icon));
    return ui::DialogBoxIndirectParam(
        tmpl, DialogResourcesFor(language_), 0,
        [this](ui::HWND h, ui::UINT m, ui::WPARAM w, ui::LPARAM l) { return Proc(h, m, w, l); });
}

bool MainWindow::OnInit(ui::HWND hwnd) {
    hwnd_ = hwnd;
    if (auto icon = LoadImage(language_, kAppIconId, ui::Image::Kind::Icon))
        ui::SetWindowIcon(hwnd, ui::ICON_BIG, std::move(icon));
    context_.printer_name = start_.printer_name;
    context_.address = start_.address;
    context_.port_kind = start_.port_kind;
    context_.owner_window.store(hwnd);

    if (!reader_ && app_)
        reader_ = std::make_unique<ManagerStatusReader>(context_, app_->spooler());
    OnStatusChanged();

    tabs_ = ui::GetDlgItem(hwnd, kTabControlId);
    for (int t = 0; t < kTabCount; ++t)
        if (!tabs_ || ui::tab::InsertItem(tabs_, t, language_.LoadString(kTabTextIds[t])) < 0)
            return false;
    if (start_.initial_tab > 0) {
        ui::tab::SetCurSel(tabs_, start_.initial_tab);
        start_.initial_tab = -1;
    }
    ui::SetWindowText(hwnd, MainWindowTitle(context_.printer_name, context_.address));

    if (start_.initial_page > 0) {
        host_->SetInitialPage(start_.initial_page);
        start_.initial_page = -1;
    }
    ui::RECT area{};
    ui::GetWindowRect(tabs_, &area);
    ui::POINT tl{area.left, area.top}, br{area.right, area.bottom};
    ui::ScreenToClient(hwnd, &tl);
    ui::ScreenToClient(hwnd, &br);
    area = {tl.x, tl.y, br.x, br.y};
    ui::tab::AdjustRect(tabs_, false, &area);
    ui::HWND page_host = host_->Create(hwnd, std::max(0, ui::tab::GetCurSel(tabs_)));
    if (!page_host) return false;
    ui::MoveWindow(page_host, 1, area.top, area.right - area.left - 4, area.bottom - area.top);
    if (app_) {
        app_->SetMainWindow(hwnd);
        // The watch opens the queue by the name served at start; it never
        // reads the context's name, which this thread may change.
        const std::u16string name = context_.printer_name;
        watch_ = std::make_unique<StatusWatch>(
            app_->spooler(), [name] { return name; }, [this] { OnStatusChanged(); });
        watch_->Start();
    }
    return true;
}

ui::INT_PTR MainWindow::OnTabNotify(const ui::NMHDR& hdr) {
    if (hdr.code == ui::TCN_SELCHANGING) {
        if (context_.test_running.load()) {
            ui::MessageBox(hwnd_, language_.LoadString(kTestRunningText),
                           language_.LoadString(kVantrelCaptionText), ui::MB_ICONWARNING);
            return 1;
        }
        return host_->AskLeave() == LeaveVerdict::Stay ? 1 : 0;
    }
    if (hdr.code == ui::TCN_SELCHANGE) host_->ShowTab(ui::tab::GetCurSel(tabs_));
    return 0;
}

void MainWindow::OnStatusChanged() {
    if (!reader_) return;
    context_.status_text_id.store(ComputeStatusText(*reader_, context_));
    if (host_->hwnd()) ui::PostMessage(host_->hwnd(), ui::VLM_UPDATE_STATUS_TEXT);
}

void MainWindow::End() {
    context_.closing.store(true);
    ui::EndDialog(hwnd_, ui::IDCANCEL);
}

bool MainWindow::RequestClose() {
    const std::u16string caption = language_.LoadString(kVantrelCaptionText);
    if (context_.test_running.load()) {
        if (context_.closing.load()) {
            End();
            return true;
        }
        ui::MessageBox(hwnd_, language_.LoadString(kCloseDuringTestText), caption,
                       ui::MB_ICONWARNING);
        return false;
    }
    if (context_.closing.load()) {
        End();
        return true;
    }
    const auto question = text::Format(language_.LoadString(kExitQuestionText), {caption});
    if (ui::MessageBox(hwnd_, question, caption, ui::MB_ICONQUESTION | ui::MB_OKCANCEL) ==
        ui::IDCANCEL)
        return false;
    End();
    return true;
}

void MainWindow::ApplyForwardedStart(int tab, int page) {
    host_->SetInitialPage(page);
    if (tab >= 0 && tab < ui::tab::GetItemCount(tabs_)) ui::tab::SetCurSel(tabs_, tab);
    host_->ShowTab(ui::tab::GetCurSel(tabs_));
}

ui::INT_PTR MainWindow::Proc(ui::HWND hwnd, ui::UINT msg, ui::WPARAM wParam, ui::LPARAM lParam) {
    switch (msg) {
        case ui::WM_INITDIALOG:
            if (!OnInit(hwnd)) ui::EndDialog(hwnd, ui::IDCANCEL);
            return 1;
        case ui::WM_NOTIFY: {
            const auto* hdr = reinterpret_cast<const ui::NMHDR*>(lParam);
            if (hdr && hdr->hwndFrom == tabs_ && tabs_) return OnTabNotify(*hdr);
            return 0;
        }
        case ui::WM_CLOSE:
            RequestClose();
            return 1;
        case ui::WM_COMMAND:
            if (ui::LOWORD(wParam) == ui::IDCANCEL) RequestClose();
            return 1;  // Enter does nothing
        case ui::VLM_STATUS_CHANGED:
            OnStatusChanged();
            return 1;
        case ui::VLM_STATUS_SPARE:
            return 1;
        case ui::VLM_HIDE_PAGE_ENTRY:
        case ui::VLM_SHOW_PAGE_ENTRY:
        case ui::VLM_UPDATE_STATUS_TEXT:
            // Pages address the main window; the page list and status line
            // live in PageHost.
            if (host_->hwnd()) ui::PostMessage(host_->hwnd(), msg, wParam, lParam);
            return 1;
        case ui::VLM_KEY_ACTIVITY:
            if (ui::HWND page = host_->current_page_window())
                ui::PostMessage(page, static_cast<ui::UINT>(wParam), 0, lParam);
            return 1;
        case ui::VLM_QUERY_PRINTER:
            return app_ ? AnswerQueryPrinter(app_->atoms(), wParam, context_.printer_name) : 0;
        case ui::VLM_FORWARD_COMMAND_LINE:
            if (app_)
                if (auto f = ParseForwardedCommandLine(ReadForwardedLine(app_->atoms(), wParam)))
                    ApplyForwardedStart(f->tab, f->page);
            return 0;
        case ui::WM_DESTROY:
            if (watch_) watch_->Stop();
            context_.owner_window.store(0);
            if (app_ && app_->main_window() == hwnd) app_->SetMainWindow(0);
            return 0;
        default:
            return 0;
    }
}

void RunMainWindow(VantrelApp& app, const StartValues& start, const ui::DialogTemplate& tmpl) {
    MainWindow window(start, app.Language(), MakeEmptyPage, &app);
    window.Run(tmpl);
}

}  // namespace ov::shell
