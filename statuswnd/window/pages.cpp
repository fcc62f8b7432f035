/*
 * Builds the status window's children from templates in the window's language: the base dialog
 * with its tab control, the pages, the logo, the picture and the toner alert. It then keeps them
 * in step with the printer's status record. Each child keeps the StatusWindowContext pointer in
 * GWLP_USERDATA, set on WM_INITDIALOG or WM_CREATE, and its procedure finds the pointer through
 * ContextOfChild, which gives null once the context is no longer live. LayOut stacks the status
 * page, the lower panel chosen by layout_state and the button bar inside the tab, then sizes the
 * main window around them. ShowTabContents sets what is visible for the selected tab and layout.
 * The fill and refill functions copy texts, icons and bar repaints from the record.
 */
#include "statuswnd/window/pages.h"

#include <algorithm>

#include "platform/ui/controls.h"
#include "platform/ui/dialog.h"
#include "platform/ui/paint.h"
#include "resources/statuswnd_ids.h"
#include "statuswnd/messages.h"
#include "statuswnd/panels.h"
#include "statuswnd/picture.h"
#include "statuswnd/status_values.h"
#include "statuswnd/window/ordering.h"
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
constexpr ui::COLORREF kRed = ui::RGB(255, 0, 0);
// The colour drawn as transparent in the picture and bar bitmaps.
constexpr ui::COLORREF kTransparent = ui::RGB(255, 0, 255);
constexpr int kBoldWeight = 700;
constexpr int kPictureBackgroundBitmap = ids::img::kPictureBackground;
// Passed to the tab control in BaseDialogProc.
constexpr int kMinTabWidth = 120;
// The status_index value for which UpdateJobLine leaves the job line untouched.
constexpr int kStatusIndexNotSupported = 3;

using status::ValueId;

// Per cartridge (index by Cartridge): bar, name, state and state icon controls.
struct CartridgeControls {
    int bar;
    int state;
    int icon;
};
// Indexed by static_cast<size_t>(Cartridge), so the entry order must follow the Cartridge values
// used as indexes.
constexpr std::array<CartridgeControls, 4> kCartridgeControls = {{
    {ids::ctl::kYellowBar, ids::ctl::kYellowState, ids::ctl::kYellowStateIcon},
    {ids::ctl::kMagentaBar, ids::ctl::kMagentaState, ids::ctl::kMagentaStateIcon},
    {ids::ctl::kCyanBar, ids::ctl::kCyanState, ids::ctl::kCyanStateIcon},
    {ids::ctl::kBlackBar, ids::ctl::kBlackState, ids::ctl::kBlackStateIcon},
}};

// Per tray of the paper panel, in the order of kPanelTrays.
struct TrayControls {
    int label;
    int icon;
    int state;
    std::uint32_t name;
};
// Entry i pairs with kPanelTrays[i] in RefillPaperPanel, so both arrays must list the trays in the
// same order, and kPanelTrays may not have more than three entries.
constexpr std::array<TrayControls, 3> kTrayControls = {{
    {ids::ctl::kTray1Label, ids::ctl::kTray1Icon, ids::ctl::kTray1State, ids::str::kTray1},
    {ids::ctl::kTray2Label, ids::ctl::kTray2Icon, ids::ctl::kTray2State, ids::str::kTray2},
    {ids::ctl::kSsfLabel, ids::ctl::kSsfIcon, ids::ctl::kSsfState, ids::str::kSsf},
}};

// The toner area of the status page: hidden while the picture takes its place.
constexpr int kTonerArea[] = {
    ids::ctl::kTonerHeading,    ids::ctl::kBlackBar,      ids::ctl::kCyanBar,
    ids::ctl::kMagentaBar,      ids::ctl::kYellowBar,     ids::ctl::kBlackName,
    ids::ctl::kCyanName,        ids::ctl::kMagentaName,   ids::ctl::kYellowName,
    ids::ctl::kBlackStateIcon,  ids::ctl::kCyanStateIcon, ids::ctl::kMagentaStateIcon,
    ids::ctl::kYellowStateIcon, ids::ctl::kBlackState,    ids::ctl::kCyanState,
    ids::ctl::kMagentaState,    ids::ctl::kYellowState};

// Headings drawn in the bold variant of the page font.
constexpr int kHeadings[] = {ids::ctl::kPageHeading,
                             ids::ctl::kTonerHeading,
                             ids::ctl::kConsumablesTonerHeading,
                             ids::ctl::kOrderOnlineHeading,
                             ids::ctl::kOrderByPhoneHeading,
                             ids::ctl::kConsumablesLine};

// In layout states 3, 4 and 6, LowerPanel picks the recovery page and ShowTabContents replaces the
// toner area with the picture.
bool IsErrorLayout(int layout_state) {
    return layout_state == 3 || layout_state == 4 || layout_state == 6;
}

// The context's address, passed as a creation or init parameter and stored as window userdata.
ui::LPARAM AsParam(StatusWindowContext& ctx) {
    return reinterpret_cast<ui::LPARAM>(&ctx);
}

// Remembers the context in a page, the alert or a child window.
void Adopt(ui::HWND hwnd, ui::LPARAM ctx) {
    ui::SetWindowLongPtr(hwnd, ui::GWLP_USERDATA, ctx);
}

// Pages paint themselves and everything on them on white; headings are bold
// and the consumables line red.
void PaintWhite(ui::HWND page) {
    ui::WindowColors colors;
    colors.background = kWhite;
    ui::SetWindowColors(page, colors);
    // Only the children that exist when this runs are coloured.
    for (ui::HWND child : ui::GetChildren(page))
        ui::SetWindowColors(child, colors);
    for (int id : kHeadings) {
        const ui::HWND heading = ui::GetDlgItem(page, id);
        if (!heading) continue;
        // Each heading keeps its current font, with only the weight raised.
        ui::FontSpec bold = ui::GetWindowFont(heading);
        bold.weight = kBoldWeight;
        ui::SetWindowFont(heading, bold, false);
    }
    if (const ui::HWND line = ui::GetDlgItem(page, ids::ctl::kConsumablesLine)) {
        ui::WindowColors red;
        red.text = kRed;
        red.transparent_background = true;
        ui::SetWindowColors(line, red);
    }
}

// SW_SHOWNA shows the item without activating it; a null page or a missing item is ignored.
void ShowItem(ui::HWND page, int id, bool shown) {
    if (!page) return;
    if (const ui::HWND item = ui::GetDlgItem(page, id))
        ui::ShowWindow(item, shown ? ui::SW_SHOWNA : ui::SW_HIDE);
}

// The group box around the toner area of the status page (it has no id).
void ShowTonerGroup(ui::HWND page, bool shown) {
    if (!page) return;
    // Every child of the button class with the group-box style is toggled, because the box has no
    // id to look it up by.
    for (ui::HWND child : ui::GetChildren(page))
        if (ui::GetClassName(child) == ui::kButtonClass &&
            (ui::GetWindowLongPtr(child, ui::GWL_STYLE) & ui::BS_TYPEMASK) == ui::BS_GROUPBOX)
            ui::ShowWindow(child, shown ? ui::SW_SHOWNA : ui::SW_HIDE);
}

// An icon of 0 clears the image. A cached 16-pixel icon from ctx.icons is used first; otherwise
// the icon is loaded in the window's language, without being added to the cache.
void SetIcon(StatusWindowContext& ctx, ui::HWND page, int control, int icon) {
    if (!page) return;
    const ui::HWND item = ui::GetDlgItem(page, control);
    if (!item) return;
    ui::ImagePtr image;
    if (icon != 0) {
        const auto found = ctx.icons.find({icon, 16});
        image = found != ctx.icons.end() ? found->second : LoadIcon(ctx.lang_id, icon, 16);
    }
    ui::stat::SetImage(item, image);
}

// The text of a string id; a missing string leaves the control empty.
void SetText(StatusWindowContext& ctx, ui::HWND page, int control, std::uint32_t text) {
    if (page) ui::SetDlgItemText(page, control, text ? LoadText(ctx.lang_id, text) : u"");
}

// Draws a toner bar (WM_DRAWITEM of 203-206): the bitmap for the cartridge's
// TonerRemain byte at the control's top-left, magenta transparent.
bool DrawTonerBar(StatusWindowContext& ctx, const ui::DRAWITEMSTRUCT* item) {
    // Returns false when there is no state or the control is not one of the four bars, so the
    // message is reported as unhandled.
    if (!item || !item->canvas || !ctx.state) return false;
    for (Cartridge c : kCartridges) {
        if (kCartridgeControls[static_cast<std::size_t>(c)].bar != static_cast<int>(item->CtlID))
            continue;
        // A level never read shows the unknown bar, not an empty one.
        const status::Bytes remain = ctx.state->record().KnownValue(ValueId::TonerRemain);
        const auto index = static_cast<std::size_t>(c);
        // A TonerRemain shorter than the cartridge's index gives level 0xFF. For example, with 2
        // bytes the cartridge at index 3 gets 0xFF.
        const std::uint8_t level = index < remain.size() ? remain[index] : 0xFF;
        item->canvas->FillRect(item->rcItem, kWhite);
        // The bitmap comes through PictureBitmap's cache; when none loads, the control stays
        // filled with white.
        if (const ui::ImagePtr bar = PictureBitmap(ctx, TonerBarBitmap(c, level)))
            item->canvas->DrawImage(bar, item->rcItem.left, item->rcItem.top, 0, 0, kTransparent);
        return true;
    }
    return false;
}

// Colour and display changes: the status page asks for a refresh, the
// ordering page sets its icons again, the consumables page refills its panels.
void ColoursChanged(StatusWindowContext& ctx, ui::HWND page) {
    if (page == ctx.page(StatusPage::kStatus)) {
        // The refresh is posted rather than sent, so it runs after the current message has been
        // handled.
        ui::PostMessage(ctx.main, ui::WM_COMMAND, ui::MAKEWPARAM(ids::ctl::kRefresh, 0));
    } else if (page == ctx.page(StatusPage::kOrdering)) {
        // Both ordering icons use the 48-pixel size, taken from the cache first and loaded
        // otherwise.
        for (auto [control, icon] : {std::pair{ids::ctl::kGlobeIcon, ids::img::kGlobeIcon},
                                     std::pair{ids::ctl::kTelephoneIcon, ids::img::kTelephoneIcon}})
            if (const ui::HWND item = ui::GetDlgItem(page, control)) {
                const auto found = ctx.icons.find({icon, 48});
                ui::stat::SetImage(item, found != ctx.icons.end()
                                             ? found->second
                                             : LoadIcon(ctx.lang_id, icon, 48));
            }
    } else if (page == ctx.page(StatusPage::kConsumables)) {
        RefillTonerPanel(ctx);
        RefillPaperPanel(ctx);
    }
}

// A template that fails to load gives 0. Every dialog gets the context as its init parameter, and
// PageContext checks it.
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
    // State 2 gives the ordering page, states 3, 4 and 6 give the recovery page, and every other
    // state gives the message page.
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

// A null window or a failed query gives a zero size, so a missing panel adds no height to the
// layout.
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
    // Sent rather than posted, so the main window has handled the command before the page's
    // procedure returns.
    ui::SendMessage(ctx.main, ui::WM_COMMAND, wParam, lParam);
}

// A dialog procedure's common part: the context arrives with
// WM_INITDIALOG; afterwards it is looked up (null once the window is gone).
StatusWindowContext* PageContext(ui::HWND hwnd, ui::UINT msg, ui::LPARAM lParam) {
    // The pointer from WM_INITDIALOG is checked with IsLiveContext before it is stored. A pointer
    // that fails the check leaves the dialog without userdata, so later messages find no context
    // either.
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
    // With no context, every message returns 0, unhandled.
    if (!ctx) return 0;
    switch (msg) {
        case ui::WM_INITDIALOG:
            PaintWhite(hwnd);
            return 0;
        case ui::WM_COMMAND:
            ForwardCommand(*ctx, wParam, lParam);
            return 1;
        case ui::WM_DRAWITEM:
            // The status and consumables pages both hold the toner bars, so owner-draw is handled
            // here for every page.
            return DrawTonerBar(*ctx, reinterpret_cast<const ui::DRAWITEMSTRUCT*>(lParam)) ? 1 : 0;
        case ui::WM_SYSCOLORCHANGE:
        case ui::WM_DISPLAYCHANGE:
            ColoursChanged(*ctx, hwnd);
            return 0;
        default:
            return 0;
    }
}

// A window made with the context as its creation parameter.
void AdoptOnCreate(ui::HWND hwnd, ui::UINT msg, ui::LPARAM lParam) {
    // Only WM_CREATE sets the userdata, so messages that arrive before it find no context.
    if (msg == ui::WM_CREATE) Adopt(hwnd, lParam);
}

}  // namespace

// Reads the pointer from GWLP_USERDATA and returns it only when IsLiveContext accepts it;
// otherwise the result is null.
StatusWindowContext* ContextOfChild(ui::HWND hwnd) {
    auto* ctx =
        reinterpret_cast<StatusWindowContext*>(ui::GetWindowLongPtr(hwnd, ui::GWLP_USERDATA));
    return IsLiveContext(ctx) ? ctx : nullptr;
}

void CreatePages(StatusWindowContext& ctx) {
    // The base dialog comes first, because the pages are its children. Pages are created in
    // kPageTemplates order and matched to procs by index.
    ctx.base = CreateFromTemplate(ctx, ids::dlg::kBaseDialog, ctx.main, BaseDialogProc);
    if (ctx.base) {
        ctx.tab = ui::GetDlgItem(ctx.base, ids::ctl::kTabControl);
        const ui::DLGPROC procs[] = {StatusPageProc,   MessagePageProc,     OrderingPageProc,
                                     RecoveryPageProc, ConsumablesPageProc, ButtonBarProc};
        for (std::size_t i = 0; i < kPageTemplates.size(); ++i)
            ctx.pages[i] = CreateFromTemplate(ctx, kPageTemplates[i], ctx.base, procs[i]);
    }
    // Runs even when the base dialog failed; the fill functions check each page they touch.
    FillPages(ctx);
    ctx.logo_bitmap = LoadBitmap(ctx.lang_id, ids::img::kLogo);
    // The logo and the picture are children of the main window, not of the base dialog, and start
    // hidden because they lack WS_VISIBLE.
    ctx.logo =
        ui::CreateWindowEx(0, ClassName(kLogoClassPrefix, ctx.class_suffix), u"", ui::WS_CHILD, 0,
                           0, kLogoWidth, kLogoHeight, ctx.main, 0, AsParam(ctx));
    ctx.picture =
        ui::CreateWindowEx(0, ClassName(kPictureClassPrefix, ctx.class_suffix), u"", ui::WS_CHILD,
                           0, 0, kPictureWidth, kPictureHeight, ctx.main, 0, AsParam(ctx));
}

void CreateTonerAlert(StatusWindowContext& ctx) {
    // A top-level dialog with no parent, titled with the printer name, that stays hidden until
    // ShowAlert.
    ctx.alert = CreateFromTemplate(ctx, ids::dlg::kTonerAlertDialog, 0, TonerAlertProc);
    if (!ctx.alert) return;
    ui::SetWindowText(ctx.alert, ctx.printer_name);
    ui::ShowWindow(ctx.alert, ui::SW_HIDE);
}

void LayOut(StatusWindowContext& ctx) {
    // Returns early unless the main window, base, tab, status, consumables, button-bar and logo
    // windows all exist.
    if (!ctx.main || !ctx.base || !ctx.tab || !ctx.page(StatusPage::kStatus) ||
        !ctx.page(StatusPage::kConsumables) || !ctx.page(StatusPage::kButtonBar) || !ctx.logo)
        return;
    const ui::SIZE status = ClientSize(ctx.page(StatusPage::kStatus));
    const int w = status.cx;
    const int h1 = status.cy;
    const ui::HWND lower = LowerPanel(ctx);
    const int h2 = ClientSize(lower).cy;
    const int h3 = ClientSize(ctx.page(StatusPage::kButtonBar)).cy;

    // The display area needed is the status page's size with the lower panel and button bar
    // stacked below. For example, 400×200 plus 100 plus 40 asks for a 400×340 display; AdjustRect
    // then enlarges that for the tab strip and the frame.
    ui::RECT tab_rect{0, 0, w, h1 + h2 + h3};
    ui::tab::AdjustRect(ctx.tab, true, &tab_rect);
    const int tab_width = tab_rect.Width();
    const int tab_height = tab_rect.Height();
    MoveTo(ctx.tab, 0, 0, tab_width, tab_height);

    ui::RECT display{0, 0, tab_width, tab_height};
    // With false, AdjustRect turns the whole control's rectangle back into the display area, whose
    // origin places the stacked pages.
    ui::tab::AdjustRect(ctx.tab, false, &display);
    MoveTo(ctx.page(StatusPage::kStatus), display.left, display.top, w, h1);
    MoveTo(lower, display.left, display.top + h1, w, h2);
    MoveTo(ctx.page(StatusPage::kButtonBar), display.left, display.top + h1 + h2, w, h3);
    // The consumables page covers the status page and lower panel together, h1 + h2 high; the
    // button bar stays below it on both tabs.
    MoveTo(ctx.page(StatusPage::kConsumables), display.left, display.top, w, h1 + h2);

    // The base dialog sits under the logo strip, which takes the top kLogoHeight pixels of the
    // main window.
    MoveTo(ctx.base, 0, kLogoHeight, tab_width, tab_height);
    MoveTo(ctx.logo, 0, 0, kLogoWidth, kLogoHeight);

    if (const ui::HWND heading =
            ui::GetDlgItem(ctx.page(StatusPage::kStatus), ids::ctl::kTonerHeading)) {
        ui::RECT r;
        ui::GetWindowRect(heading, &r);
        // The picture is centred horizontally on the toner heading, with its top at the heading's
        // top, in the main window's client coordinates.
        ui::MapWindowRect(0, ctx.main, &r);
        MoveTo(ctx.picture, r.left + (r.Width() - kPictureWidth) / 2, r.top, kPictureWidth,
               kPictureHeight);
    }

    ui::RECT frame{0, 0, tab_width, tab_height + kLogoHeight};
    // The main window's size is the client area of tab plus logo, grown by the frame for its
    // current style, with no menu.
    ui::AdjustWindowRectEx(
        &frame, static_cast<ui::DWORD>(ui::GetWindowLongPtr(ctx.main, ui::GWL_STYLE)), 0);
    ctx.width = frame.Width();
    ctx.height = frame.Height();
    // Only an unset position is centred on the primary monitor's work area; a stored position is
    // kept as it is.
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
    const ui::HWND status = ctx.page(StatusPage::kStatus);
    const ui::HWND buttons = ctx.page(StatusPage::kButtonBar);
    // Ordering online needs the printer on a local port.
    ShowItem(ctx.page(StatusPage::kConsumables), ids::ctl::kOrderOnline,
             !ctx.state || ctx.state->connection_state() != kOtherPort);
    // Index 1 is the consumables tab, as inserted in BaseDialogProc. That tab shows only the
    // consumables page and the button bar, with View Queue hidden.
    if (ui::tab::GetCurSel(ctx.tab) == 1) {
        for (StatusPage p : {StatusPage::kStatus, StatusPage::kMessage, StatusPage::kOrdering,
                             StatusPage::kRecovery})
            Show(ctx.page(p), false);
        Show(ctx.picture, false);
        Show(ctx.page(StatusPage::kConsumables), true);
        Show(buttons, true);
        ShowItem(buttons, ids::ctl::kViewQueue, false);
        return;
    }
    Show(ctx.page(StatusPage::kConsumables), false);
    Show(status, true);
    Show(buttons, true);
    ShowItem(buttons, ids::ctl::kViewQueue, true);
    const ui::HWND lower = LowerPanel(ctx);
    // Exactly one of the three lower panels is shown, the one LowerPanel picks.
    for (StatusPage p : {StatusPage::kMessage, StatusPage::kOrdering, StatusPage::kRecovery})
        Show(ctx.page(p), ctx.page(p) == lower);
    const bool picture = IsErrorLayout(ctx.layout_state);
    for (int id : kTonerArea)
        ShowItem(status, id, !picture);
    ShowTonerGroup(status, !picture);
    // The ordering page's link; the alert's own link stays as it is.
    Show(ctx.links[0], ctx.layout_state == 2);
    // The picture inputs are refreshed before the picture is shown, so it paints the current
    // status.
    if (picture) RepaintPicture(ctx);
    Show(ctx.picture, picture);
}

void SelectFirstTab(StatusWindowContext& ctx) {
    if (!ctx.tab) return;
    ui::tab::SetCurSel(ctx.tab, 0);
    ShowTabContents(ctx);
}

void UpdateStatusTexts(StatusWindowContext& ctx) {
    if (!ctx.state) return;
    // ComposeTexts reads colour_out and consumable_low, which RecomputeAlertLevels and
    // RefillTonerPanel set, so those must have run for the texts to be current.
    const StatusTexts texts =
        ctx.state->ComposeTexts(ctx.lang_id, ctx.colour_out, ctx.consumable_low);
    // An empty status text leaves the previous text in place.
    if (const ui::HWND status = ctx.page(StatusPage::kStatus); status && !texts.status.empty())
        ui::SetDlgItemText(status, ids::ctl::kStatusText, texts.status);
    if (const ui::HWND recovery = ctx.page(StatusPage::kRecovery)) {
        ui::SetDlgItemText(recovery, ids::ctl::kAdviceText, texts.advice);
        // The recovery heading, the advice and "Show me how" are hidden together when there is no
        // advice.
        const bool advice = !texts.advice.empty();
        for (int id : {ids::ctl::kPageHeading, ids::ctl::kAdviceText, ids::ctl::kShowMeHow})
            ShowItem(recovery, id, advice);
    }
    for (StatusPage p : {StatusPage::kMessage, StatusPage::kOrdering})
        if (const ui::HWND page = ctx.page(p))
            ui::SetDlgItemText(page, ids::ctl::kConsumablesLine, texts.consumables);
}

void UpdateJobLine(StatusWindowContext& ctx) {
    if (!ctx.state || !ctx.page(StatusPage::kStatus)) return;
    // With the not-supported status index, the job line keeps whatever it showed before.
    if (ctx.state->status_index() == kStatusIndexNotSupported) return;
    ui::SetDlgItemText(
        ctx.page(StatusPage::kStatus), ids::ctl::kJobLine,
        PrintingJobName(ctx.state->record().Value(status::ValueId::PrintingJobInfo)));
}

void FillPages(StatusWindowContext& ctx) {
    // The toner panel comes before UpdateStatusTexts because it sets consumable_low, which the
    // texts use.
    RefillTonerPanel(ctx);
    RefillPaperPanel(ctx);
    UpdateStatusTexts(ctx);
    UpdateJobLine(ctx);
    ColoursChanged(ctx, ctx.page(StatusPage::kOrdering));
}

void RefillTonerPanel(StatusWindowContext& ctx) {
    if (!ctx.state) return;
    // The same cartridge texts and icons go to the status page and the consumables page.
    const TonerPanel panel = TonerPanelFor(ctx.state->record().Value(ValueId::ErrSupplies));
    ctx.consumable_low = panel.consumable_low;
    for (StatusPage p : {StatusPage::kStatus, StatusPage::kConsumables}) {
        const ui::HWND page = ctx.page(p);
        if (!page) continue;
        for (Cartridge c : kCartridges) {
            const auto i = static_cast<std::size_t>(c);
            SetText(ctx, page, kCartridgeControls[i].state, panel.cartridges[i].text);
            SetIcon(ctx, page, kCartridgeControls[i].icon, panel.cartridges[i].icon);
        }
    }
    RepaintBars(ctx);
    // Only a visible alert's icon is invalidated here; ShowAlert repaints it when the alert is
    // next shown.
    if (ctx.alert && ui::IsWindowVisible(ctx.alert))
        if (const ui::HWND icon = ui::GetDlgItem(ctx.alert, ids::ctl::kAlertTonerIcon))
            ui::InvalidateRect(icon);
}

void RepaintBars(StatusWindowContext& ctx) {
    // A hidden main window repaints nothing, and only the bars on the selected tab's page are
    // invalidated.
    if (!ctx.main || !ui::IsWindowVisible(ctx.main)) return;
    const ui::HWND page = ctx.tab && ui::tab::GetCurSel(ctx.tab) == 1
                              ? ctx.page(StatusPage::kConsumables)
                              : ctx.page(StatusPage::kStatus);
    if (!page) return;
    for (const CartridgeControls& c : kCartridgeControls)
        if (const ui::HWND bar = ui::GetDlgItem(page, c.bar)) ui::InvalidateRect(bar);
}

void RefillPaperPanel(StatusWindowContext& ctx) {
    const ui::HWND page = ctx.page(StatusPage::kConsumables);
    if (!ctx.state || !page) return;
    const status::Bytes bins = ctx.state->record().Value(ValueId::PrinterBinConfig);
    for (std::size_t i = 0; i < kPanelTrays.size(); ++i) {
        const TrayControls& t = kTrayControls[i];
        const std::u16string name = LoadText(ctx.lang_id, t.name);
        // A tray whose name string is missing gets an empty label instead of a lone colon.
        ui::SetDlgItemText(page, t.label, name.empty() ? u"" : name + u":");
        const PanelState state = PaperStateFor(bins, kPanelTrays[i]);
        SetText(ctx, page, t.state, state.text);
        SetIcon(ctx, page, t.icon, state.icon);
    }
}

void UpdatePictureConfig(StatusWindowContext& ctx) {
    if (!ctx.state) return;
    const PrinterStatusRecord& r = ctx.state->record();
    // Kept in picture_config and copied into the picture inputs by RepaintPicture.
    ctx.picture_config =
        PictureConfigFor(r.Value(ValueId::PrinterBinConfig), r.Value(ValueId::PrinterOptConfig));
}

// Reads from the printer only the values the current status index needs, storing both the result
// and whether the read succeeded. Inputs for other indexes keep the values from earlier calls. The
// picture is invalidated only while it is visible; ShowTabContents calls this before showing it.
void RepaintPicture(StatusWindowContext& ctx) {
    if (!ctx.state) return;
    PrinterStatusRecord& r = ctx.state->record();
    PictureInputs& in = ctx.picture_inputs;
    const int index = ctx.state->status_index();
    in.status_index = index;
    in.config = ctx.picture_config;
    switch (index) {
        case 8:
            in.cover_open_read = r.Read(ValueId::ErrCoverOpen) == OVSRM_OK;
            in.cover_open = status::ReadU32(r.Value(ValueId::ErrCoverOpen), 0);
            break;
        case 14:
            in.paper_jam_read = r.Read(ValueId::ErrPaperJam) == OVSRM_OK;
            in.paper_jam = status::ReadU32(r.Value(ValueId::ErrPaperJam), 0);
            break;
        case 10:
        case 11:
        case 12:
        case 15:
        case 16:
        case 32:
        case 33: {
            // A failed read counts as zero.
            const bool supplies = r.Read(ValueId::ErrSupplies) == OVSRM_OK;
            const bool periodic = r.Read(ValueId::ErrPeriodicChange) == OVSRM_OK;
            // A failed read fills the whole array with zeros.
            for (std::size_t i = 0; i < in.supplies.size(); ++i)
                in.supplies[i] = supplies ? status::ReadU8(r.Value(ValueId::ErrSupplies), i) : 0;
            for (std::size_t i = 0; i < in.periodic.size(); ++i)
                in.periodic[i] =
                    periodic ? status::ReadU8(r.Value(ValueId::ErrPeriodicChange), i) : 0;
            break;
        }
        case kIndexPaperMismatch17:
        case kIndexPaperMismatch18:
        case kIndexNoPaper:
            in.no_paper_read = r.Read(ValueId::ErrNoPaper2) == OVSRM_OK;
            in.no_paper_tray = status::NoPaper(r.Value(ValueId::ErrNoPaper2)).tray_id;
            break;
        default:
            break;
    }
    if (ctx.picture && ui::IsWindowVisible(ctx.picture)) ui::InvalidateRect(ctx.picture);
}

// A loaded bitmap is cached even when it is null, so a bitmap that fails to load is not looked up
// again.
ui::ImagePtr PictureBitmap(StatusWindowContext& ctx, int id) {
    const auto found = ctx.bitmaps.find(id);
    if (found != ctx.bitmaps.end()) return found->second;
    ui::ImagePtr image = LoadBitmap(ctx.lang_id, id);
    ctx.bitmaps[id] = image;
    return image;
}

// Only hides the alert; the stored reminder is untouched.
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
            // The insertion order fixes the tab indexes: status at 0 and consumables at 1, which
            // ShowTabContents and RepaintBars rely on.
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
                // A refresh is posted to the main window, and the new tab's contents are shown at
                // once.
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
    // The Help button is posted to the main window as VLM_STATUS_WINDOW_HELP; all other commands
    // go through PlainPage, which forwards them.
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
        case ui::WM_CLOSE:
            // Closing from the title bar is handled like the Close button, so "already ordered" is
            // honoured either way.
            ui::SetDefaultButton(hwnd, ids::ctl::kClose);
            CloseTonerAlertByUser(*ctx);
            return 1;
        case ui::WM_COMMAND:
            if (ui::LOWORD(wParam) == ids::ctl::kClose || ui::LOWORD(wParam) == ui::IDCANCEL) {
                CloseTonerAlertByUser(*ctx);
                return 1;
            }
            return 0;
        case ui::WM_DRAWITEM: {
            // The toner icon: the empty cartridge's while any cartridge is empty.
            const auto* item = reinterpret_cast<const ui::DRAWITEMSTRUCT*>(lParam);
            if (!item || !item->canvas || item->CtlID != ids::ctl::kAlertTonerIcon) return 0;
            RecomputeAlertLevels(*ctx);
            // The error icon shows while any cartridge is empty, and the warning icon otherwise.
            const int id = AnyCartridgeEmpty(ctx->alert_levels) ? ids::img::kErrorIcon
                                                                : ids::img::kWarningIcon;
            item->canvas->FillRect(item->rcItem, kWhite);
            const auto found = ctx->icons.find({id, 32});
            // Only a cached 32-pixel icon is drawn, centred in the control: in a 48×48 item it
            // lands at offset 8, 8.
            if (found != ctx->icons.end() && found->second)
                item->canvas->DrawImage(found->second,
                                        (item->rcItem.left + item->rcItem.right - 32) / 2,
                                        (item->rcItem.top + item->rcItem.bottom - 32) / 2);
            return 1;
        }
        default:
            return 0;
    }
}

ui::INT_PTR GuideWarningProc(ui::HWND hwnd, ui::UINT msg, ui::WPARAM wParam, ui::LPARAM lParam) {
    // Unlike the other dialogs, this one works without a context too: OK and Cancel still end it.
    StatusWindowContext* ctx = PageContext(hwnd, msg, lParam);
    switch (msg) {
        case ui::WM_INITDIALOG:
            if (ctx) {
                // The handle stays in guide_warning while the dialog exists. WM_DESTROY clears it
                // only if it still names this dialog.
                ctx->guide_warning = hwnd;
                // Centred on the main window, inside the work area.
                ui::RECT owner{}, own{};
                if (ui::GetWindowRect(ctx->main, &owner) && ui::GetWindowRect(hwnd, &own)) {
                    const ui::SIZE size{own.right - own.left, own.bottom - own.top};
                    ui::POINT at = CentredIn(owner, size);
                    const ui::RECT work = ui::GetPrimaryMonitor().work_area;
                    // Clamps the dialog into the primary work area. For example, a 300-wide dialog
                    // centred at x 1700, with the work area's right edge at 1920, moves to x 1620.
                    at.x = std::max(work.left, std::min(at.x, work.right - size.cx));
                    at.y = std::max(work.top, std::min(at.y, work.bottom - size.cy));
                    ui::SetWindowPos(hwnd, ui::HWND_TOP, at.x, at.y, 0, 0,
                                     ui::SWP_NOSIZE | ui::SWP_NOZORDER);
                }
                ui::SetForegroundWindow(hwnd);
            }
            return 1;
        case ui::WM_HELP:
            return 1;  // the help has nothing on this dialog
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
            // The whole logo area is filled with white first, so it stays white when no logo
            // bitmap is loaded.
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
    if (msg == ui::WM_PAINT) {
        // Composed from what the window last read: painting reads nothing.
        ui::PAINTSTRUCT ps;
        ui::Canvas* canvas = ui::BeginPaint(hwnd, &ps);
        StatusWindowContext* ctx = ContextOfChild(hwnd);
        if (canvas && ctx) {
            // The background bitmap is drawn opaque; every other bitmap uses magenta as
            // transparent.
            for (const PictureDraw& d : ComposePicture(ctx->picture_inputs))
                if (const ui::ImagePtr image = PictureBitmap(*ctx, d.bitmap))
                    canvas->DrawImage(image, d.x, d.y, 0, 0,
                                      d.bitmap == kPictureBackgroundBitmap
                                          ? std::nullopt
                                          : std::optional<ui::COLORREF>(kTransparent));
        }
        ui::EndPaint(hwnd, &ps);
        return 0;
    }
    return ui::DefWindowProc(hwnd, msg, wParam, lParam);
}

ui::LRESULT LinkButtonProc(ui::HWND hwnd, ui::UINT msg, ui::WPARAM wParam, ui::LPARAM lParam) {
    AdoptOnCreate(hwnd, msg, lParam);
    StatusWindowContext* ctx = ContextOfChild(hwnd);
    // Messages without a live context, including those before WM_CREATE, go to DefWindowProc.
    if (!ctx) return ui::DefWindowProc(hwnd, msg, wParam, lParam);
    switch (msg) {
        case ui::WM_PAINT: {
            ui::PAINTSTRUCT ps;
            ui::Canvas* canvas = ui::BeginPaint(hwnd, &ps);
            if (canvas) {
                ui::RECT client{};
                ui::GetClientRect(hwnd, &client);
                ui::FontSpec font;
                font.weight = kBoldWeight;
                font.underline = true;
                canvas->SetFont(font);
                canvas->SetTextColor(ui::RGB(0, 0, 255));
                canvas->DrawText(LoadText(ctx->lang_id, ids::str::kOrderingLinkText), client,
                                 ui::DT_LEFT | ui::DT_NOPREFIX);
                // The focus rectangle shows that keyboard focus is on the link.
                if (ui::GetFocus() == hwnd) canvas->DrawFocusRect(client);
            }
            ui::EndPaint(hwnd, &ps);
            return 0;
        }
        case ui::WM_GETDLGCODE:
            return ui::DLGC_WANTCHARS;
        case ui::WM_KEYDOWN:
            // Enter or Space on the focused link starts the order.
            if (wParam == ui::VK_RETURN || wParam == ui::VK_SPACE) {
                Order(*ctx);
                return 0;
            }
            break;
        case ui::WM_LBUTTONDOWN:
            // A press only takes focus; the order starts on release.
            ui::SetFocus(hwnd);
            return 0;
        case ui::WM_LBUTTONUP:
            // The release orders only while the link holds focus, which the press gave it.
            if (ui::GetFocus() == hwnd) Order(*ctx);
            return 0;
        case ui::WM_SETFOCUS:
        case ui::WM_KILLFOCUS:
            // Repaints so the focus rectangle appears or disappears.
            ui::InvalidateRect(hwnd);
            return 0;
        default:
            break;
    }
    return ui::DefWindowProc(hwnd, msg, wParam, lParam);
}

}  // namespace ov::sw
