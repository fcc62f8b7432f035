// The Menu Settings page's window: its seven lists, the rows each shows for
// the printer, and the captions and lists stacked under each other.

#include "tool/pages/menu_settings_page.h"

#include <algorithm>
#include <optional>

#include "platform/ui/controls.h"
#include "platform/ui/window.h"
#include "resources/vantrel_ids.h"
#include "tool/pages/system_settings.h"

namespace ov::pages {

namespace ids = res::vantrel;
namespace menu = menu_settings;

namespace {

// Space between a list and the next caption, and below the last list.
constexpr int kGap = 8;

// A control's rectangle in the page's client coordinates.
ui::RECT RectIn(ui::HWND page, ui::HWND control) {
    ui::RECT rc{};
    ui::GetWindowRect(control, &rc);
    ui::MapWindowRect(0, page, &rc);
    return rc;
}

void MoveTo(ui::HWND control, int x, int y) {
    ui::SetWindowPos(control, ui::HWND_TOP, x, y, 0, 0,
                     ui::SWP_NOSIZE | ui::SWP_NOZORDER | ui::SWP_NOACTIVATE);
}

}  // namespace

MenuSettingsPage::MenuSettingsPage(link::LinkServices services)
    : SettingsPage(ids::dlg::kMenuSettingsPage, services) {}

MenuSettingsPage::~MenuSettingsPage() = default;

void MenuSettingsPage::InitControls() {
    lists_.clear();
    for (const menu::ListInfo& info : menu::Lists()) {
        auto list = std::make_unique<shell::LinkListControl>(language());
        if (!list->Attach(Item(info.list_control))) continue;
        std::vector<shell::LabelRow> rows;
        for (const std::uint32_t label : info.rows)
            rows.push_back({label, ids::str::kNoValue});
        // Label and value columns half the list's width each.
        list->FillTwoColumns(rows, -1, -1, 0);
        lists_.push_back(std::move(list));
    }
}

void MenuSettingsPage::ShowRows(ui::HWND list, const std::vector<menu::Row>& rows) {
    std::vector<std::u16string> labels;
    for (const menu::Row& row : rows)
        labels.push_back(strings().Text(row.label_id));

    // The rows the printer does not have go; the list keeps the order of its
    // table, so each missing row comes back at its place among those left.
    ui::listview::SetRedraw(list, false);
    for (int i = ui::listview::GetItemCount(list) - 1; i >= 0; --i) {
        if (std::find(labels.begin(), labels.end(), ui::listview::GetItemText(list, i, 0)) ==
            labels.end())
            ui::listview::DeleteItem(list, i);
    }
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const int index = static_cast<int>(i);
        if (index >= ui::listview::GetItemCount(list) ||
            ui::listview::GetItemText(list, index, 0) != labels[i])
            ui::listview::InsertItem(list, index, labels[i]);
        ui::listview::SetItemText(list, index, 1, rows[i].value);
    }
    ui::listview::SetRedraw(list, true);

    // The list is as high as its rows.
    const ui::RECT rc = RectIn(hwnd(), list);
    const ui::SIZE need = ui::listview::ApproximateViewRect(list, -1);
    ui::SetWindowPos(list, ui::HWND_TOP, 0, 0, rc.right - rc.left, need.cy,
                     ui::SWP_NOMOVE | ui::SWP_NOZORDER | ui::SWP_NOACTIVATE);
}

void MenuSettingsPage::Layout() {
    // Each caption 8 pixels below the list above it, its list right below it.
    std::optional<int> y;
    for (const menu::ListInfo& info : menu::Lists()) {
        const ui::HWND caption = Item(info.caption_control);
        const ui::HWND list = Item(info.list_control);
        if (!caption || !list) continue;
        const ui::RECT cap = RectIn(hwnd(), caption);
        if (!y) y = cap.top;
        MoveTo(caption, cap.left, *y);
        *y += cap.bottom - cap.top;
        MoveTo(list, RectIn(hwnd(), list).left, *y);
        *y = RectIn(hwnd(), list).bottom + kGap;
    }
}

void MenuSettingsPage::ShowValues() {
    if (lists_.empty()) return;
    const system_settings::PrinterFacts facts = system_settings::FactsOf(context());
    for (const menu::ListInfo& info : menu::Lists()) {
        if (const ui::HWND list = Item(info.list_control))
            ShowRows(list, menu::ShownRows(info, values_, facts, strings()));
    }
    Layout();
    ContentHeightChanged();
}

vantrel::ReplyAnswer MenuSettingsPage::StoreReply(const ReplyList& list, Verification&) {
    // Nothing is ever sent from this page, so there is nothing to verify.
    menu::StoreReply(list, values_, context());
    return vantrel::ReplyAnswer::kAccepted;
}

void MenuSettingsPage::OnPhaseOneReply(const ReplyList& list) {
    system_settings::TakeFirmwareDate(list, context());
    // The auto-off row goes as soon as the printer says it has no timer.
    ShowValues();
}

int MenuSettingsPage::ContentHeight() const {
    const ui::HWND last = Item(menu::Lists().back().list_control);
    if (!last) return SettingsPage::ContentHeight();
    return RectIn(hwnd(), last).bottom + scroll().Position() + kGap;
}

}  // namespace ov::pages
