#pragma once
// The settings the command line knows, taken from the settings pages' own
// tables: the System Settings page's setting table, the Tray Settings page's
// variables and value tables, and the tables of the pages of a few values
// (Paper Density, Adjust Altitude, Non-Orvo Toner). Each setting is one
// control of one page; the page decides whether the printer offers it (the
// control is shown and enabled after a read) and which values its list holds.
//
// A setting is named after its PJL variable. The two lists of the System
// Settings page that stand for two variables each are named after what they
// choose: AUTOPOWEROFF (IWAOFFMODEAUTOSW with IWAOFFMODESW) and RAMDISK
// (IWAMEMFSSW with IWAMEMFS_SIZE). The TCP/IP Settings page's address mode and
// addresses are named after the printer's wired set (IPMODE, IPADDRESS,
// SNMADDRESS, GTWADDRESS); the page sets whichever set the printer uses.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "tool/pages/tables.h"

namespace ov::cli {

struct CliSetting {
    std::u16string name;
    int page = 0;                  // the page's dialog id
    std::uint32_t page_title = 0;  // the page's title string id
    int control = 0;
    // Lists filled from a value table: the table (display text <-> printer
    // value). Empty for number lists, check boxes and edit fields.
    pages::ValueTable values{};
    // The index of the page's stored value that is the printer's value;
    // nothing where the list stands for two variables (the printer value of
    // the shown entry is then taken from `values`).
    std::optional<std::size_t> stored;
    // A custom paper height or width: the printer holds 1/600 inch, the page
    // shows the printer's length unit.
    enum class Dimension { kNone, kHeight, kWidth } dimension = Dimension::kNone;
    // A network address setting (the TCP/IP Settings page): an import takes
    // it only when asked.
    bool network = false;
};

// Every setting, grouped by page in the order an import applies them: the
// pages whose changes need no restart first, then the System Settings page
// (whose RAM disk takes effect after a restart) and the TCP/IP Settings page
// (the printer's address may change with its restart).
const std::vector<CliSetting>& Catalogue();

// The setting of that name (ASCII case ignored); null when there is none.
const CliSetting* FindSetting(std::u16string_view name);

// The pages in import order, each once.
std::vector<int> PagesInOrder();

// The printer value of a value-table entry: its own, or the English text of
// its string id when it has none.
std::u16string PrinterValue(const pages::ValueEntry& entry);

}  // namespace ov::cli
