/*
 * Shows one tab's list of pages with the selected page's window beside it, plus a status line, a
 * service tag and a printer picture. Create loads the host dialog, and its WM_INITDIALOG fills the
 * list for the tab and sets the status text. Selecting a row reaches SwitchTo through
 * LVN_ITEMCHANGED, which makes the page's window through its HostedPage, drops the previous one
 * and asks for fresh data. LVN_ITEMCHANGING is where leaving unsaved changes or a running test can
 * be refused, through gate_ and AskLeave. While the host changes rows itself, filling_ mutes both
 * list notifications; hidden or shown rows are followed by a new layout.
 */
#include "tool/shell/page_host.h"

#include <algorithm>

#include "platform/ui/controls.h"
#include "platform/ui/msgbox.h"
#include "platform/ui/paint.h"
#include "platform/ui/window.h"
#include "resources/vantrel_ids.h"
#include "tool/base/messages.h"
#include "tool/shell/dialog_resources.h"

namespace ov::shell {

namespace ids = res::vantrel;

namespace {

// Strips only trailing CR and LF, so "ABC\r\n" becomes "ABC"; line ends inside the text stay.
std::u16string TrimLineEnds(std::u16string s) {
    while (!s.empty() && (s.back() == u'\r' || s.back() == u'\n'))
        s.pop_back();
    return s;
}

}  // namespace

// Doubles every ampersand so the title shows it literally rather than as a mnemonic prefix: "Print
// & Scan" becomes "Print && Scan".
std::u16string PageTitleText(std::u16string_view text) {
    std::u16string out;
    for (char16_t c : text) {
        out.push_back(c);
        if (c == u'&') out.push_back(u'&');
    }
    return out;
}

// Reads the size from the header without decoding the image: the 8-byte signature, the chunk type
// "IHDR" at bytes 12 to 15, then width at 16 and height at 20, both big-endian.
std::optional<ui::SIZE> PngSize(const std::vector<std::uint8_t>& bytes) {
    static constexpr std::uint8_t kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    if (bytes.size() < 24 || !std::equal(kSignature, kSignature + 8, bytes.begin())) return {};
    if (!std::equal(bytes.begin() + 12, bytes.begin() + 16, "IHDR")) return {};
    const auto be32 = [&](std::size_t at) {
        return (std::uint32_t{bytes[at]} << 24) | (std::uint32_t{bytes[at + 1]} << 16) |
               (std::uint32_t{bytes[at + 2]} << 8) | std::uint32_t{bytes[at + 3]};
    };
    const std::uint32_t w = be32(16), h = be32(20);
    // Sides outside 1..0x7FFF give nothing, which also keeps the int casts below exact.
    if (w == 0 || h == 0 || w > 0x7FFF || h > 0x7FFF) return {};
    return ui::SIZE{static_cast<int>(w), static_cast<int>(h)};
}

// Keeps face and other fields but replaces the point size with a height of points + 11, so a
// 9-point dialog font gives height 20, bold at weight 700.
ui::FontSpec PageTitleFont(const ui::FontSpec& dialog_font) {
    ui::FontSpec f = dialog_font;
    f.height = dialog_font.points + 11;
    f.points = 0;
    f.weight = 700;
    return f;
}

// A dialog from the kEmptyPage template whose procedure handles no message; a missing template
// gives 0, which SwitchTo takes as failure and keeps the previous page.
ui::HWND EmptyPage::CreatePageWindow(ui::HWND parent, vantrel::PrinterContext&,
                                     const UiLanguage& language) {
    const auto tmpl = LoadDialogTemplate(language, ids::dlg::kEmptyPage);
    if (!tmpl) return 0;
    return ui::CreateDialogIndirectParam(
        *tmpl, DialogResourcesFor(language), parent,
        [](ui::HWND, ui::UINT, ui::WPARAM, ui::LPARAM) { return ui::INT_PTR{0}; });
}

// The dialog id is ignored: each call gives a fresh EmptyPage.
std::unique_ptr<HostedPage> MakeEmptyPage(int) {
    return std::make_unique<EmptyPage>();
}

// Only ids for which the factory returns a page are registered; an empty factory leaves the
// registry empty, so every row switch just clears the page area.
PageHost::PageHost(vantrel::PrinterContext& context, UiLanguage language, PageFactory factory)
    : context_(context), language_(std::move(language)) {
    // All pages exist for the main window's life, registered in table order.
    for (const auto& p : AllPages())
        if (auto page = factory ? factory(p.dialog_id) : nullptr)
            registry_[p.dialog_id] = std::move(page);
}

// Destroying the host runs its WM_DESTROY, which also destroys the current page.
PageHost::~PageHost() {
    if (hwnd_ && ui::IsWindow(hwnd_)) ui::DestroyWindow(hwnd_);
}

HostedPage* PageHost::page(int dialog_id) const {
    auto it = registry_.find(dialog_id);
    return it == registry_.end() ? nullptr : it->second.get();
}

// tab_ is set first because WM_INITDIALOG runs inside CreateDialogIndirectParam and fills the list
// from it; 0 when the template or the dialog fails.
ui::HWND PageHost::Create(ui::HWND parent, int tab) {
    auto tmpl = LoadDialogTemplate(language_, ids::dlg::kPageHost);
    if (!tmpl) return 0;
    tab_ = tab;
    ui::HWND h = ui::CreateDialogIndirectParam(
        *tmpl, DialogResourcesFor(language_), parent,
        [this](ui::HWND h, ui::UINT m, ui::WPARAM w, ui::LPARAM l) { return Proc(h, m, w, l); });
    if (h) ui::ShowWindow(h, ui::SW_SHOW);
    return h;
}

// The old tab's page is destroyed before the list is refilled, and filling_ keeps the deletions
// and insertions from asking to leave or switching pages. The single column is added once, as wide
// as the list's client area. False until WM_INITDIALOG has found the list.
bool PageHost::ShowTab(int tab) {
    if (!list_) return false;
    tab_ = tab;
    filling_ = true;
    DestroyCurrentPage();
    ui::listview::DeleteAllItems(list_);
    if (ui::listview::GetColumnCount(list_) == 0) {
        ui::RECT rc{};
        ui::GetClientRect(list_, &rc);
        ui::listview::InsertColumn(list_, 0, u"", rc.right - rc.left);
    }
    rows_ = PageListRows(tab, context_.tcpip_page_hidden.load(), context_.port_kind);
    for (std::size_t i = 0; i < rows_.size(); ++i)
        ui::listview::InsertItem(list_, static_cast<int>(i), language_.LoadString(rows_[i].text_id),
                                 rows_[i].dialog_id);
    filling_ = false;
    LayoutPicture();
    // initial_page_ serves only the first fill after it is set; resetting it keeps later fills
    // from going back to that page.
    int index = InitialRowIndex(rows_, initial_page_);
    initial_page_ = 0;
    // This selection runs outside filling_, so LVN_ITEMCHANGED creates the page; an empty row list
    // shows none.
    if (!rows_.empty()) SelectRow(index);
    return true;
}

// Changing the item state raises the same LVN_ITEMCHANGING and LVN_ITEMCHANGED as a click, so a
// programmatic selection passes the leave check too.
void PageHost::SelectRow(int index) {
    ui::SetFocus(list_);
    ui::listview::SetItemState(list_, index, ui::LVIS_SELECTED | ui::LVIS_FOCUSED,
                               ui::LVIS_SELECTED | ui::LVIS_FOCUSED);
}

// With an Apply button, a disabled one means nothing unsaved; an enabled one asks OK or Cancel.
// The running-test warning is reached only for pages without an Apply button.
LeaveVerdict PageHost::AskLeave() {
    if (!current_window_) return LeaveVerdict::Leave;
    ui::HWND apply = ui::GetDlgItem(current_window_, ids::ctl::kApplyButton);
    const std::u16string caption = language_.LoadString(ids::str::kVantrelCaption);
    if (apply) {
        if (!ui::IsWindowEnabled(apply)) return LeaveVerdict::Leave;
        int answer = ui::MessageBox(hwnd_, language_.LoadString(ids::str::kCancelChanges), caption,
                                    ui::MB_ICONQUESTION | ui::MB_OKCANCEL);
        if (answer == ui::IDOK) {
            // With Apply disabled, a second check on the same page leaves without asking again.
            ui::EnableWindow(apply, false);
            return LeaveVerdict::LeaveAgreed;
        }
        return LeaveVerdict::Stay;
    }
    if (context_.test_running.load()) {
        ui::MessageBox(hwnd_, language_.LoadString(ids::str::kTestRunning), caption,
                       ui::MB_ICONWARNING);
        return LeaveVerdict::Stay;
    }
    return LeaveVerdict::Leave;
}

// Clearing the id too lets VLM_ADDRESS_CHANGED and the leave check see that no page is shown.
void PageHost::DestroyCurrentPage() {
    if (current_window_ && ui::IsWindow(current_window_)) ui::DestroyWindow(current_window_);
    current_window_ = 0;
    current_id_ = 0;
}

// Id 0 or an id without a page object empties the page area.
void PageHost::SwitchTo(int dialog_id) {
    HostedPage* p = dialog_id ? page(dialog_id) : nullptr;
    if (!p) {
        DestroyCurrentPage();
        return;
    }
    // The new window is made before the old one is destroyed, so a failure keeps the shown page
    // and its state.
    ui::HWND window = p->CreatePageWindow(hwnd_, context_, language_);
    if (!window) return;  // the previous page stays

    if (current_window_ && ui::IsWindow(current_window_)) ui::DestroyWindow(current_window_);
    current_window_ = window;
    current_id_ = dialog_id;
    PlaceCurrentPage();
    ui::ShowWindow(window, ui::SW_SHOW);

    // Posted, so they run after the switch finishes: a page that reads device data reloads itself,
    // otherwise the main window (the host's parent) refreshes the status.
    if (p->reads_device_data())
        ui::PostMessage(window, vantrel::VLM_PAGE_RELOAD);
    else if (ui::HWND main = ui::GetParent(hwnd_))
        ui::PostMessage(main, vantrel::VLM_REQUEST_REFRESH);

    // The bold title font is set once, on the first switch that finds a title control; with no
    // matching row the previous title text stays.
    ui::HWND title = ui::GetDlgItem(hwnd_, ids::ctl::kPageTitle);
    if (title && !title_font_set_) {
        ui::SetWindowFont(title, PageTitleFont(ui::GetWindowFont(hwnd_)));
        title_font_set_ = true;
    }
    for (const auto& r : rows_)
        if (r.dialog_id == dialog_id)
            ui::SetDlgItemText(hwnd_, ids::ctl::kPageTitle,
                               PageTitleText(language_.LoadString(r.text_id)));
}

namespace {

// GetWindowRect gives screen coordinates; mapping from the desktop (0) turns them into the
// parent's client coordinates.
ui::RECT ChildRect(ui::HWND parent, ui::HWND child) {
    ui::RECT r{};
    ui::GetWindowRect(child, &r);
    ui::MapWindowRect(0, parent, &r);
    return r;
}

}  // namespace

// The page goes right of the list and 8 below the icon, down to 8 above the separator: icon bottom
// 60 and separator top 300 give y 68 and height 232, never below 0.
void PageHost::PlaceCurrentPage() {
    if (!current_window_ || !list_) return;
    const ui::RECT list = ChildRect(hwnd_, list_);
    const ui::RECT icon = ChildRect(hwnd_, ui::GetDlgItem(hwnd_, ids::ctl::kPageIcon));
    const ui::RECT sep = ChildRect(hwnd_, ui::GetDlgItem(hwnd_, ids::ctl::kSeparator));
    ui::RECT client{};
    ui::GetClientRect(hwnd_, &client);
    // The page keeps its place when a long row widens the list.
    const int x = list.left + (template_list_width_ ? template_list_width_ : list.Width()) + 16;
    const int y = icon.bottom + 8;
    ui::MoveWindow(current_window_, x, y,
                   std::max(0, client.right - icon.left - ui::GetSystemMetrics(ui::SM_CXDLGFRAME)),
                   std::max(0, sep.top - icon.bottom - 8));
}

void PageHost::LayoutPicture() {
    if (!list_) return;
    // The page list is as wide as its widest text, up to the page's icon,
    // and as tall as its rows (with the horizontal bar when a text is wider
    // still), so that no row is hidden behind a scroll bar.
    ui::RECT list = ChildRect(hwnd_, list_);
    // The template width is taken at the first layout, before any widening, and stays the lower
    // bound of the list's width.
    if (template_list_width_ == 0) template_list_width_ = list.Width();
    int widest = 0;
    for (const auto& r : rows_)
        widest = std::max(widest, ui::GetTextExtent(list_, language_.LoadString(r.text_id)).cx);
    widest += kRowTextMargin;
    const ui::RECT icon = ChildRect(hwnd_, ui::GetDlgItem(hwnd_, ids::ctl::kPageIcon));
    const int room = std::max(template_list_width_, icon.left - kListIconGap - list.left);
    // The bounds stay ordered because room is at least the template width. With template 120, room
    // 200: widest 150 gives 154, widest 250 stops at 200.
    const int width = std::clamp(widest + 4, template_list_width_, room);
    ui::MoveWindow(list_, list.left, list.top, width, list.Height());
    ui::RECT client{};
    ui::GetClientRect(list_, &client);
    // The column is never narrower than the list, so highlights span the row; a wider column
    // brings the horizontal bar counted below.
    const int column = std::max<int>(client.right - client.left, widest);
    ui::listview::SetColumnWidth(list_, 0, column);
    // -1 measures all items; when nothing is measured the list keeps its height.
    const ui::SIZE rows = ui::listview::ApproximateViewRect(list_, -1);
    if (rows.cy > 0) {
        const int bar =
            column > client.right - client.left ? ui::GetSystemMetrics(ui::SM_CYHSCROLL) : 0;
        ui::MoveWindow(list_, list.left, list.top, width, rows.cy + bar + 4);
    }
    list = ChildRect(hwnd_, list_);
    int below = list.bottom;
    // The tag sits 4 below the list, one line high even when empty (measured with a space), but
    // only a non-empty tag pushes the picture down.
    if (ui::HWND tag = ui::GetDlgItem(hwnd_, ids::ctl::kServiceTag)) {
        const std::u16string text = ui::GetWindowText(tag);
        const ui::SIZE size = ui::GetTextExtent(tag, text.empty() ? u" " : text);
        ui::MoveWindow(tag, list.left, list.bottom + 4, list.Width(), size.cy + 4);
        if (!text.empty()) below = list.bottom + 4 + size.cy + 4;
    }
    if (ui::HWND picture = ui::GetDlgItem(hwnd_, ids::ctl::kPrinterPicture)) {
        // The picture's size comes from its PNG header; no image or another format gives size 0,
        // centered under the list.
        const ui::SIZE size = picture_ ? PngSize(picture_->data).value_or(ui::SIZE{}) : ui::SIZE{};
        const int x = list.left + (list.Width() - size.cx) / 2;
        ui::MoveWindow(picture, x, std::max(list.bottom + kPictureGap, below + 4), size.cx,
                       size.cy);
    }
}

void PageHost::Layout(int width, int height) {
    // The status line and its separator stay at the bottom.
    ui::HWND status = ui::GetDlgItem(hwnd_, ids::ctl::kStatusLine);
    ui::HWND sep = ui::GetDlgItem(hwnd_, ids::ctl::kSeparator);
    if (status && sep) {
        const ui::RECT s = ChildRect(hwnd_, status);
        const ui::RECT line = ChildRect(hwnd_, sep);
        // The status line ends 4 above the bottom with equal side margins; the 1-high separator
        // lies 5 above it, and the page below is re-placed because its height ends at the
        // separator.
        const int status_top = height - s.Height() - 4;
        ui::MoveWindow(status, s.left, status_top, std::max(0, width - 2 * s.left), s.Height());
        ui::MoveWindow(sep, line.left, status_top - 5, std::max(0, width - 2 * line.left), 1);
    }
    PlaceCurrentPage();
}

void PageHost::FocusPage() {
    if (!current_window_) return;
    // Focus goes only to the page's kFocusSink control; a page without one keeps focus where it
    // was.
    if (ui::HWND sink = ui::GetDlgItem(current_window_, ids::ctl::kFocusSink)) ui::SetFocus(sink);
}

void PageHost::UpdateStatusText() {
    // Id 0 keeps the last status text, and an empty trimmed tag keeps the last tag; the relayout
    // follows a tag that changed height.
    if (const std::uint32_t id = context_.status_text_id.load(); id != 0)
        ui::SetDlgItemText(hwnd_, ids::ctl::kStatusLine, language_.LoadString(id));
    auto tag = TrimLineEnds(context_.service_tag);
    if (!tag.empty()) ui::SetDlgItemText(hwnd_, ids::ctl::kServiceTag, tag);
    LayoutPicture();
}

ui::INT_PTR PageHost::OnListNotify(const ui::NMHDR& hdr) {
    switch (hdr.code) {
        case ui::NM_CLICK:
            // Clicks and keys are reported to gate_ before the item changes they cause.
            gate_.OnClick();
            return 0;
        case ui::LVN_KEYDOWN:
            gate_.OnKey();
            return 0;
        case ui::LVN_ITEMCHANGING: {
            if (filling_) return 0;
            const auto& nm = reinterpret_cast<const ui::NMLISTVIEW&>(hdr);
            const ui::UINT lost = nm.uOldState & ~nm.uNewState;
            const ui::UINT gained = nm.uNewState & ~nm.uOldState;
            // A move away from the current page: its row gives up selection
            // or focus, or another row takes them.
            const bool leaves =
                (lost & (ui::LVIS_SELECTED | ui::LVIS_FOCUSED)) ||
                ((gained & ui::LVIS_SELECTED) && static_cast<int>(nm.lParam) != current_id_);
            // Only a real move away from a shown page is checked; gate_.Decide has the last word,
            // and Stay gives 1, refusing the change so the row and page stay.
            if (!leaves || !current_window_) return 0;
            LeaveVerdict asked = gate_.ShouldAsk() ? AskLeave() : LeaveVerdict::Leave;
            return gate_.Decide(asked) == LeaveVerdict::Stay ? 1 : 0;
        }
        case ui::LVN_ITEMCHANGED: {
            if (filling_) return 0;
            const auto& nm = reinterpret_cast<const ui::NMLISTVIEW&>(hdr);
            const ui::UINT gained = nm.uNewState & ~nm.uOldState;
            // Only a newly selected row switches; deselection alone and iItem -1 do nothing.
            if (nm.iItem >= 0 && (gained & ui::LVIS_SELECTED))
                SwitchTo(static_cast<int>(nm.lParam));
            return 0;
        }
        default:
            return 0;
    }
}

ui::INT_PTR PageHost::Proc(ui::HWND hwnd, ui::UINT msg, ui::WPARAM wParam, ui::LPARAM lParam) {
    switch (msg) {
        case ui::WM_INITDIALOG:
            hwnd_ = hwnd;
            // The list and picture are found before ShowTab, which needs the list; a failed fill
            // returns 0.
            list_ = ui::GetDlgItem(hwnd, ids::ctl::kPageList);
            picture_ = LoadImage(language_, ids::img::kPrinterPicture, ui::Image::Kind::Bitmap);
            if (!ShowTab(tab_)) return 0;
            UpdateStatusText();
            return 1;
        case ui::WM_NOTIFY: {
            const auto* hdr = reinterpret_cast<const ui::NMHDR*>(lParam);
            if (hdr && hdr->hwndFrom == list_) {
                return OnListNotify(*hdr);
            }
            return 0;
        }
        case vantrel::VLM_UPDATE_STATUS_TEXT:
            UpdateStatusText();
            return 1;
        case ui::WM_SIZE:
            // lParam's low and high words are the new client width and height.
            Layout(ui::LOWORD(static_cast<std::uint64_t>(lParam)),
                   ui::HIWORD(static_cast<std::uint64_t>(lParam)));
            return 1;
        case ui::WM_DRAWITEM: {
            const auto* item =
                reinterpret_cast<const ui::DRAWITEMSTRUCT*>(static_cast<std::uintptr_t>(lParam));
            // Only the picture control with a canvas is drawn, unscaled at its top-left corner.
            if (!item || item->CtlID != ids::ctl::kPrinterPicture || !item->canvas) return 0;
            if (picture_) item->canvas->DrawImage(picture_, item->rcItem.left, item->rcItem.top);
            return 1;
        }
        case ui::WM_COMMAND:
            // A click on the printer picture gives the page the focus.
            if (ui::LOWORD(wParam) == ids::ctl::kPrinterPicture &&
                ui::HIWORD(wParam) == ui::BN_CLICKED)
                FocusPage();
            return 0;
        case ui::WM_LBUTTONDOWN:
            FocusPage();
            return 1;
        case vantrel::VLM_ADDRESS_CHANGED:
            // An address change reloads only a page that reads device data.
            if (current_window_ && page(current_id_) && page(current_id_)->reads_device_data())
                ui::PostMessage(current_window_, vantrel::VLM_PAGE_RELOAD);
            return 1;
        case vantrel::VLM_HIDE_PAGE_ENTRY: {
            // wParam is the text id of the row to hide. RemovePageRow gives the row to keep
            // selected; the list item is found by comparing its text with that string, the first
            // match is deleted under filling_, and the row is reselected only if the selection
            // moved.
            int selected = ui::listview::GetNextItem(list_, -1, ui::LVNI_SELECTED);
            const auto text = static_cast<std::uint32_t>(wParam);
            int keep = RemovePageRow(rows_, text, selected);
            filling_ = true;
            for (int i = 0; i < ui::listview::GetItemCount(list_); ++i)
                if (ui::listview::GetItemText(list_, i, 0) == language_.LoadString(text)) {
                    ui::listview::DeleteItem(list_, i);
                    break;
                }
            filling_ = false;
            if (keep >= 0 && keep != ui::listview::GetNextItem(list_, -1, ui::LVNI_SELECTED))
                SelectRow(keep);
            LayoutPicture();
            return 1;
        }
        case vantrel::VLM_SHOW_PAGE_ENTRY: {
            const auto text = static_cast<std::uint32_t>(wParam);
            // A negative position means no row was added; the new item carries the row's dialog
            // id, which a later selection switches to.
            int at = InsertPageRow(rows_, tab_, text);
            if (at >= 0) {
                filling_ = true;
                ui::listview::InsertItem(list_, at, language_.LoadString(text),
                                         rows_[static_cast<std::size_t>(at)].dialog_id);
                filling_ = false;
                LayoutPicture();
            }
            return 1;
        }
        case ui::WM_DESTROY:
            // The page goes with the host, and the cleared handles make ShowTab, PlaceCurrentPage,
            // LayoutPicture and the destructor do nothing afterwards.
            DestroyCurrentPage();
            hwnd_ = 0;
            list_ = 0;
            return 0;
        default:
            return 0;
    }
}

}  // namespace ov::shell
