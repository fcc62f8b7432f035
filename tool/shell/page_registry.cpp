#include "tool/shell/page_registry.h"

#include <algorithm>
#include <array>

namespace ov::shell {

namespace {

constexpr std::array<PageEntry, 21> kPages = {{
    {0, 7006, 103}, {0, 7007, 104}, {0, 7008, 105}, {0, 7009, 106}, {1, 7012, 109}, {1, 7013, 110},
    {1, 7014, 111}, {1, 7015, 112}, {1, 7016, 113}, {1, 7017, 114}, {1, 7018, 115}, {1, 7019, 116},
    {1, 7021, 119}, {1, 7009, 117}, {1, 7020, 118}, {2, 7027, 124}, {2, 7028, 125}, {2, 7029, 126},
    {2, 7030, 127}, {2, 7031, 128}, {2, 7032, 129},
}};

bool HasRow(const std::vector<PageRow>& rows, std::uint32_t text_id) {
    return std::any_of(rows.begin(), rows.end(),
                       [&](const PageRow& r) { return r.text_id == text_id; });
}

}  // namespace

std::span<const PageEntry> AllPages() {
    return kPages;
}

std::span<const PageEntry> PagesOfTab(int tab) {
    auto first = std::find_if(kPages.begin(), kPages.end(),
                              [&](const PageEntry& p) { return p.tab == tab; });
    auto last = std::find_if(first, kPages.end(), [&](const PageEntry& p) { return p.tab != tab; });
    return {first, last};
}

const PageEntry* FindPage(int dialog_id) {
    for (const auto& p : kPages)
        if (p.dialog_id == dialog_id) return &p;
    return nullptr;
}

std::vector<PageRow> PageListRows(int tab, bool tcpip_hidden, vantrel::PortKind port_kind) {
    std::vector<PageRow> rows;
    for (const auto& p : PagesOfTab(tab)) {
        if (tcpip_hidden && p.text_id == kTcpIpSettingsText) continue;
        if (port_kind != vantrel::PortKind::Network && p.text_id == kNetworkSettingsText) continue;
        rows.push_back({p.text_id, p.dialog_id});
    }
    return rows;
}

int InitialRowIndex(const std::vector<PageRow>& rows, int initial_page) {
    if (initial_page <= 0) return 0;
    for (std::size_t i = 0; i < rows.size(); ++i)
        if (rows[i].dialog_id == initial_page) return static_cast<int>(i);
    return 0;
}

int RemovePageRow(std::vector<PageRow>& rows, std::uint32_t text_id, int selected) {
    auto it = std::find_if(rows.begin(), rows.end(),
                           [&](const PageRow& r) { return r.text_id == text_id; });
    if (it == rows.end()) return selected;
    rows.erase(it);
    return std::min(selected, static_cast<int>(rows.size()) - 1);
}

int InsertPageRow(std::vector<PageRow>& rows, int tab, std::uint32_t text_id) {
    if (HasRow(rows, text_id)) return -1;
    // The row goes after every table row before it that is in the list.
    int index = 0;
    for (const auto& p : PagesOfTab(tab)) {
        if (p.text_id == text_id) {
            rows.insert(rows.begin() + index, PageRow{p.text_id, p.dialog_id});
            return index;
        }
        if (HasRow(rows, p.text_id)) ++index;
    }
    return -1;
}

LeaveVerdict LeaveGate::Decide(LeaveVerdict asked) {
    if (counter_ <= 0) last_ = asked;
    if (last_ == LeaveVerdict::Stay) {
        if (++counter_ >= 2) counter_ = 0;
    }
    return last_;
}

}  // namespace ov::shell
