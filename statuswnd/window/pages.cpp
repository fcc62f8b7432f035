#include "statuswnd/window/pages.h"

#include "platform/ui/controls.h"
#include "platform/ui/dialog.h"
#include "platform/ui/paint.h"
#include "resources/statuswnd_ids.h"
#include "statuswnd/messages.h"
#include "statuswnd/status_values.h"
#include "statuswnd/window/placement.h"
#include "statuswnd/window/procedures.h"
#include "statuswnd/window/resources.h"
#include "statuswnd/window/settings.h"
#include "statuswnd/window/status_window.h"
#include "statuswnd/window/window_classes.h"

namespace ov::sw {

namespace ids = res::statuswnd;

namespace {

constexpr ui::COLORREF kWhite = ui::RGB(255, 255, 255);
constexpr int kMinTabWidth = 120;
constexpr int kStatusIndexNotSupported = 3;

ui::LPARAM AsParam(StatusWindowContext& ctx) {
    return reinterpret_cast<ui::LPARAM>(&ctx);
}

// Remembers the context in a page, the alert or a child window.
void Adopt(ui::HWND hwnd, ui::LPARAM ctx) {
    ui::SetWindowLongPtr(hwnd, ui::GWLP_USERDATA, ctx);
}

// Pages paint themselves and everything on them on white.
void PaintWhite(ui::HWND page) {
    ui::WindowColors colors;
    colors.background = kWhite;
    ui::SetWindowColors(page, colors);
    for (ui::HWND child : ui::GetChildren(page))
        ui::SetWindowColors(child, colors);
}

ui::HWND CreateFromTemplate(StatusWindowContext& ctx, int id, ui::HWND parent, ui::DLGPROC proc) {
    const auto tmpl = LoadDialogTemplate(ctx.lang_id, id);
    if (!tmpl) return 0;
    return ui::CreateDialogIndirectParam(*tmpl, DialogResourcesFor(ctx.lang_id), parent,
                                         std::move(proc), AsParam(ctx));
}

void Show(ui::HWND hwnd, bool shown) {
    if (hwnd) ui::ShowWindow(hwnd, shown ? ui::SW_SHOWNA : ui::SW_HIDE);
}

// The lower panel of the status tab for the layout state.
ui::HWND LowerPanel(const StatusWindowContext& ctx) {
    switch (ctx.layout_state) {
        case 2:
            return ctx.page(StatusPage::kOrdering);
        case 3:
        case 4:
        case 6:
            return ctx.page(StatusPage::kRecovery);
        default:
            return ctx.page(StatusPage::kMessage);
    }
}

ui::SIZE ClientSize(ui::HWND hwnd) {
    ui::RECT r;
    if (!hwnd || !ui::GetClientRect(hwnd, &r)) return {};
    return ui::SIZE{r.Width(), r.Height()};
}

void MoveTo(ui::HWND hwnd, int x, int y, int width, int height) {
    if (hwnd) ui::MoveWindow(hwnd, x, y, width, height);
}

// Commands a page hands on to the main window.
void ForwardCommand(StatusWindowContext& ctx, ui::WPARAM wParam, ui::LPARAM lParam) {
    ui::SendMessage(ctx.main, ui::WM_COMMAND, wParam, lParam);
}

// A dialog procedure's common part: the context arrives with
// WM_INITDIALOG; afterwards it is looked up (null once the window is gone).
StatusWindowContext* PageContext(ui::HWND hwnd, ui::UINT msg, ui::LPARAM lParam) {
    if (msg == ui::WM_INITDIALOG) {
        auto* ctx = reinterpret_cast<StatusWindowContext*>(lParam);
        if (!IsLiveContext(ctx)) return nullptr;
        Adopt(hwnd, lParam);
        return ctx;
    }
    return ContextOfChild(hwnd);
}

// A page whose contents come with a later part of the window: white, and its
// commands go to the main window.
ui::INT_PTR PlainPage(ui::HWND hwnd, ui::UINT msg, ui::WPARAM wParam, ui::LPARAM lParam) {
    StatusWindowContext* ctx = PageContext(hwnd, msg, lParam);
    if (!ctx) return 0;
    switch (msg) {
        case ui::WM_INITDIALOG:
            PaintWhite(hwnd);
            return 0;
        case ui::WM_COMMAND:
            ForwardCommand(*ctx, wParam, lParam);
            return 1;
        default:
            return 0;
    }
}

// A window made with the context as its creation parameter.
void AdoptOnCreate(ui::HWND hwnd, ui::UINT msg, ui::LPARAM lParam) {
    if (msg == ui::WM_CREATE) Adopt(hwnd, lParam);
}

}  // namespace

StatusWindowContext* ContextOfChild(ui::HWND hwnd) {
    auto* ctx =
        reinterpret_cast<StatusWindowContext*>(ui::GetWindowLongPtr(hwnd, ui::GWLP_USERDATA));
    return IsLiveContext(ctx) ? ctx : nullptr;
}

void CreatePages(StatusWindowContext& ctx) {
    ctx.base = CreateFromTemplate(ctx, ids::dlg::kBaseDialog, ctx.main, BaseDialogProc);
    if (ctx.base) {
        ctx.tab = ui::GetDlgItem(ctx.base, ids::ctl::kTabControl);
        const ui::DLGPROC procs[] = {StatusPageProc,   MessagePageProc,     OrderingPageProc,
                                     RecoveryPageProc, ConsumablesPageProc, ButtonBarProc};
        for (std::size_t i = 0; i < kPageTemplates.size(); ++i)
            ctx.pages[i] = CreateFromTemplate(ctx, kPageTemplates[i], ctx.base, procs[i]);
    }
    ctx.logo_bitmap = LoadBitmap(ctx.lang_id, ids::img::kLogo);
    ctx.logo =
        ui::CreateWindowEx(0, ClassName(kLogoClassPrefix, ctx.class_suffix), u"", ui::WS_CHILD, 0,
                           0, kLogoWidth, kLogoHeight, ctx.main, 0, AsParam(ctx));
    ctx.picture =
        ui::CreateWindowEx(0, ClassName(kPictureClassPrefix, ctx.class_suffix), u"", ui::WS_CHILD,
                           0, 0, kPictureWidth, kPictureHeight, ctx.main, 0, AsParam(ctx));
}

void CreateTonerAlert(StatusWindowContext& ctx) {
    ctx.alert = CreateFromTemplate(ctx, ids::dlg::kTonerAlertDialog, 0, TonerAlertProc);
    if (!ctx.alert) return;
    ui::SetWindowText(ctx.alert, ctx.printer_name);
    ui::ShowWindow(ctx.alert, ui::SW_HIDE);
}

void LayOut(StatusWindowContext& ctx) {
    if (!ctx.main || !ctx.base || !ctx.tab || !ctx.page(StatusPage::kStatus) ||
        !ctx.page(StatusPage::kConsumables) || !ctx.page(StatusPage::kButtonBar) || !ctx.logo)
        return;
    const ui::SIZE status = ClientSize(ctx.page(StatusPage::kStatus));
    const int w = status.cx;
    const int h1 = status.cy;
    const ui::HWND lower = LowerPanel(ctx);
    const int h2 = ClientSize(lower).cy;
    const int h3 = ClientSize(ctx.page(StatusPage::kButtonBar)).cy;

    ui::RECT tab_rect{0, 0, w, h1 + h2 + h3};
    ui::tab::AdjustRect(ctx.tab, true, &tab_rect);
    const int tab_width = tab_rect.Width();
    const int tab_height = tab_rect.Height();
    MoveTo(ctx.tab, 0, 0, tab_width, tab_height);

    ui::RECT display{0, 0, tab_width, tab_height};
    ui::tab::AdjustRect(ctx.tab, false, &display);
    MoveTo(ctx.page(StatusPage::kStatus), display.left, display.top, w, h1);
    MoveTo(lower, display.left, display.top + h1, w, h2);
    MoveTo(ctx.page(StatusPage::kButtonBar), display.left, display.top + h1 + h2, w, h3);
    MoveTo(ctx.page(StatusPage::kConsumables), display.left, display.top, w, h1 + h2);

    MoveTo(ctx.base, 0, kLogoHeight, tab_width, tab_height);
    MoveTo(ctx.logo, 0, 0, kLogoWidth, kLogoHeight);

    if (const ui::HWND heading =
            ui::GetDlgItem(ctx.page(StatusPage::kStatus), ids::ctl::kTonerHeading)) {
        ui::RECT r;
        ui::GetWindowRect(heading, &r);
        ui::MapWindowRect(0, ctx.main, &r);
        MoveTo(ctx.picture, r.left + (r.Width() - kPictureWidth) / 2, r.top, kPictureWidth,
               kPictureHeight);
    }

    ui::RECT frame{0, 0, tab_width, tab_height + kLogoHeight};
    ui::AdjustWindowRectEx(
        &frame, static_cast<ui::DWORD>(ui::GetWindowLongPtr(ctx.main, ui::GWL_STYLE)), 0);
    ctx.width = frame.Width();
    ctx.height = frame.Height();
    if (ctx.position.x == kNoPosition.x && ctx.position.y == kNoPosition.y)
        ctx.position =
            CentredIn(ui::GetPrimaryMonitor().work_area, ui::SIZE{ctx.width, ctx.height});
    ui::MoveWindow(ctx.main, ctx.position.x, ctx.position.y, ctx.width, ctx.height);

    ShowTabContents(ctx);
    Show(ctx.base, true);
    Show(ctx.logo, true);
}

void ShowTabContents(StatusWindowContext& ctx) {
    if (!ctx.tab) return;
    if (ui::tab::GetCurSel(ctx.tab) == 1) {
        for (StatusPage p : {StatusPage::kStatus, StatusPage::kMessage, StatusPage::kOrdering,
                             StatusPage::kRecovery})
            Show(ctx.page(p), false);
        Show(ctx.picture, false);
        Show(ctx.page(StatusPage::kConsumables), true);
        Show(ctx.page(StatusPage::kButtonBar), true);
        return;
    }
    Show(ctx.page(StatusPage::kConsumables), false);
    Show(ctx.page(StatusPage::kStatus), true);
    Show(ctx.page(StatusPage::kButtonBar), true);
    const ui::HWND lower = LowerPanel(ctx);
    for (StatusPage p : {StatusPage::kMessage, StatusPage::kOrdering, StatusPage::kRecovery})
        Show(ctx.page(p), ctx.page(p) == lower);
    Show(ctx.picture, lower == ctx.page(StatusPage::kRecovery));
}

void SelectFirstTab(StatusWindowContext& ctx) {
    if (!ctx.tab) return;
    ui::tab::SetCurSel(ctx.tab, 0);
    ShowTabContents(ctx);
}

void UpdateStatusTexts(StatusWindowContext& ctx) {
    if (!ctx.state || !ctx.page(StatusPage::kStatus)) return;
    const StatusTexts texts =
        ctx.state->ComposeTexts(ctx.lang_id, ctx.colour_out, ctx.consumable_low);
    if (!texts.status.empty())
        ui::SetDlgItemText(ctx.page(StatusPage::kStatus), ids::ctl::kStatusText, texts.status);
}

void UpdateJobLine(StatusWindowContext& ctx) {
    if (!ctx.state || !ctx.page(StatusPage::kStatus)) return;
    if (ctx.state->status_index() == kStatusIndexNotSupported) return;
    ui::SetDlgItemText(
        ctx.page(StatusPage::kStatus), ids::ctl::kJobLine,
        PrintingJobName(ctx.state->record().Value(status::ValueId::PrintingJobInfo)));
}

void CloseTonerAlert(StatusWindowContext& ctx) {
    if (ctx.alert) ui::ShowWindow(ctx.alert, ui::SW_HIDE);
}

// ------------------------------------------------------------------ procedures

ui::INT_PTR BaseDialogProc(ui::HWND hwnd, ui::UINT msg, ui::WPARAM, ui::LPARAM lParam) {
    StatusWindowContext* ctx = PageContext(hwnd, msg, lParam);
    if (!ctx) return 0;
    switch (msg) {
        case ui::WM_INITDIALOG: {
            const ui::HWND tab = ui::GetDlgItem(hwnd, ids::ctl::kTabControl);
            ui::tab::InsertItem(tab, 0, LoadText(ctx->lang_id, ids::str::kStatusTab));
            ui::tab::InsertItem(tab, 1, LoadText(ctx->lang_id, ids::str::kConsumablesTab));
            ui::tab::SetMinTabWidth(tab, kMinTabWidth);
            ui::tab::SetCurSel(tab, 0);
            return 0;
        }
        case ui::WM_NOTIFY: {
            const auto* hdr = reinterpret_cast<const ui::NMHDR*>(lParam);
            if (hdr && hdr->idFrom == static_cast<std::uint64_t>(ids::ctl::kTabControl) &&
                hdr->code == ui::TCN_SELCHANGE) {
                ui::PostMessage(ctx->main, ui::WM_COMMAND, ui::MAKEWPARAM(ids::ctl::kRefresh, 0));
                ShowTabContents(*ctx);
                return 1;
            }
            return 0;
        }
        default:
            return 0;
    }
}

ui::INT_PTR StatusPageProc(ui::HWND hwnd, ui::UINT msg, ui::WPARAM wParam, ui::LPARAM lParam) {
    if (msg == ui::WM_INITDIALOG) {
        StatusWindowContext* ctx = PageContext(hwnd, msg, lParam);
        if (!ctx) return 0;
        PaintWhite(hwnd);
        // The page is filled as it is made: the record was read before.
        ctx->pages[PageSlot(StatusPage::kStatus)] = hwnd;
        UpdateStatusTexts(*ctx);
        UpdateJobLine(*ctx);
        return 0;
    }
    return PlainPage(hwnd, msg, wParam, lParam);
}

ui::INT_PTR MessagePageProc(ui::HWND hwnd, ui::UINT msg, ui::WPARAM wParam, ui::LPARAM lParam) {
    return PlainPage(hwnd, msg, wParam, lParam);
}

ui::INT_PTR OrderingPageProc(ui::HWND hwnd, ui::UINT msg, ui::WPARAM wParam, ui::LPARAM lParam) {
    return PlainPage(hwnd, msg, wParam, lParam);
}

ui::INT_PTR RecoveryPageProc(ui::HWND hwnd, ui::UINT msg, ui::WPARAM wParam, ui::LPARAM lParam) {
    return PlainPage(hwnd, msg, wParam, lParam);
}

ui::INT_PTR ConsumablesPageProc(ui::HWND hwnd, ui::UINT msg, ui::WPARAM wParam, ui::LPARAM lParam) {
    return PlainPage(hwnd, msg, wParam, lParam);
}

ui::INT_PTR ButtonBarProc(ui::HWND hwnd, ui::UINT msg, ui::WPARAM wParam, ui::LPARAM lParam) {
    StatusWindowContext* ctx = PageContext(hwnd, msg, lParam);
    if (ctx && msg == ui::WM_COMMAND && ui::LOWORD(wParam) == ids::ctl::kHelp) {
        ui::PostMessage(ctx->main, sw::VLM_STATUS_WINDOW_HELP);
        return 1;
    }
    return PlainPage(hwnd, msg, wParam, lParam);
}

ui::INT_PTR TonerAlertProc(ui::HWND hwnd, ui::UINT msg, ui::WPARAM wParam, ui::LPARAM lParam) {
    StatusWindowContext* ctx = PageContext(hwnd, msg, lParam);
    if (!ctx) return 0;
    switch (msg) {
        case ui::WM_INITDIALOG:
            PaintWhite(hwnd);
            return 0;
        case ui::WM_COMMAND:
            if (ui::LOWORD(wParam) == ids::ctl::kClose || ui::LOWORD(wParam) == ui::IDCANCEL) {
                CloseTonerAlert(*ctx);
                return 1;
            }
            return 0;
        default:
            return 0;
    }
}

ui::INT_PTR GuideWarningProc(ui::HWND hwnd, ui::UINT msg, ui::WPARAM wParam, ui::LPARAM lParam) {
    StatusWindowContext* ctx = PageContext(hwnd, msg, lParam);
    switch (msg) {
        case ui::WM_INITDIALOG:
            if (ctx) ctx->guide_warning = hwnd;
            return 1;
        case ui::WM_COMMAND:
            if (ui::LOWORD(wParam) == ui::IDOK || ui::LOWORD(wParam) == ui::IDCANCEL) {
                ui::EndDialog(hwnd, ui::LOWORD(wParam));
                return 1;
            }
            return 0;
        case ui::WM_DESTROY:
            if (ctx && ctx->guide_warning == hwnd) ctx->guide_warning = 0;
            return 0;
        default:
            return 0;
    }
}

ui::LRESULT LogoWindowProc(ui::HWND hwnd, ui::UINT msg, ui::WPARAM wParam, ui::LPARAM lParam) {
    AdoptOnCreate(hwnd, msg, lParam);
    if (msg == ui::WM_PAINT) {
        ui::PAINTSTRUCT ps;
        ui::Canvas* canvas = ui::BeginPaint(hwnd, &ps);
        if (canvas) {
            canvas->FillRect(ui::RECT{0, 0, kLogoWidth, kLogoHeight}, kWhite);
            const StatusWindowContext* ctx = ContextOfChild(hwnd);
            if (ctx && ctx->logo_bitmap) canvas->DrawImage(ctx->logo_bitmap, 0, 0);
        }
        ui::EndPaint(hwnd, &ps);
        return 0;
    }
    return ui::DefWindowProc(hwnd, msg, wParam, lParam);
}

ui::LRESULT PictureWindowProc(ui::HWND hwnd, ui::UINT msg, ui::WPARAM wParam, ui::LPARAM lParam) {
    AdoptOnCreate(hwnd, msg, lParam);
    return ui::DefWindowProc(hwnd, msg, wParam, lParam);
}

ui::LRESULT LinkButtonProc(ui::HWND hwnd, ui::UINT msg, ui::WPARAM wParam, ui::LPARAM lParam) {
    AdoptOnCreate(hwnd, msg, lParam);
    return ui::DefWindowProc(hwnd, msg, wParam, lParam);
}

}  // namespace ov::sw
