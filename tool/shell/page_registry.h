#pragma once
// The Vantrel's navigation tables: the three tabs, the 21 pages in list
// order with their dialog ids, and the rules that turn a tab into the rows of
// the page list (which rows the printer's port and options hide, which row a
// requested page selects, where a row comes back when it is shown again).
// Also the leave gate, which keeps the page list from asking the
// unsaved-changes question twice for one click.
//
// Plain data and functions; the windows apply them.

#include <cstdint>
#include <span>
#include <vector>

#include "resources/vantrel_ids.h"
#include "tool/link/ports.h"

namespace ov::shell {

inline constexpr int kTabCount = 3;
// Text ids of the tabs, in tab order.
inline constexpr std::uint32_t kTabTextIds[kTabCount] = {
    res::vantrel::str::kPrinterSettingsReportTab, res::vantrel::str::kPrinterMaintenanceTab,
    res::vantrel::str::kDiagnosisTab};

struct PageEntry {
    int tab = 0;
    std::uint32_t text_id = 0;
    int dialog_id = 0;
};

// All pages, tab by tab, in list order (the registration order too).
std::span<const PageEntry> AllPages();
// The table rows of one tab; empty for a tab that does not exist.
std::span<const PageEntry> PagesOfTab(int tab);
// The entry with that dialog id, or null.
const PageEntry* FindPage(int dialog_id);

// A row of the page list.
struct PageRow {
    std::uint32_t text_id = 0;
    int dialog_id = 0;
    bool operator==(const PageRow&) const = default;
};

// The rows of tab `tab`: its table rows, without "TCP/IP Settings" when the
// printer's options hid it, and with "Network Settings" only for a printer on
// a standard TCP/IP port.
std::vector<PageRow> PageListRows(int tab, bool tcpip_hidden, vantrel::PortKind port_kind);

// The row that the requested page selects: its index in `rows`, or 0 when
// the page is 0, not in the list, or not a page of these rows.
int InitialRowIndex(const std::vector<PageRow>& rows, int initial_page);

// Removes the row with the text id. Returns the row to select afterwards:
// `selected` limited to the last row (-1 for an empty list), or `selected`
// unchanged when no row had that text.
int RemovePageRow(std::vector<PageRow>& rows, std::uint32_t text_id, int selected);

// Puts back the row of tab `tab` with the text id at its table position when
// no row has that text. Returns the index of the inserted row, or -1 when
// nothing was inserted.
int InsertPageRow(std::vector<PageRow>& rows, int tab, std::uint32_t text_id);

// The answers of the leave question.
enum class LeaveVerdict { Leave = 0, LeaveAgreed = 1, Stay = 2 };

// The page list announces one move twice (the old row loses its selection,
// then its focus). The gate asks once and gives the same verdict to both.
class LeaveGate {
  public:
    // Whether the question is to be asked for this announcement.
    bool ShouldAsk() const { return counter_ <= 0; }
    // The verdict for this announcement: `asked` is the fresh answer when
    // ShouldAsk() was true, otherwise ignored and the last answer is given.
    LeaveVerdict Decide(LeaveVerdict asked);
    // A mouse click on the list starts a new move.
    void OnClick() {
        last_ = LeaveVerdict::Leave;
        counter_ = 0;
    }
    // A key press in the list.
    void OnKey() { counter_ = -1; }

  private:
    LeaveVerdict last_ = LeaveVerdict::Leave;
    int counter_ = 0;
};

}  // namespace ov::shell
