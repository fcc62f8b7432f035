#pragma once
// The reports and the diagnosis functions the command line runs, each one
// button of a page, taken from the pages' own button tables:
//   - report NAME: the Reports page's buttons, named after the report the
//     printer prints (PRINTERSETTINGS, ERRLOG, ...);
//   - check NAME: the Chart Print page's charts (CONF, GHOST, ...), the
//     environment sensor (ENVIRONMENT), and the maintenance functions of the
//     Clean Developer and Refresh Mode pages (CLEANDEVELOPER,
//     TONERREFRESH_YELLOW, ..., DRUMREFRESH).

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace ov::cli {

struct CliAction {
    std::u16string name;
    int page = 0;
    std::uint32_t page_title = 0;
    int button = 0;
    // A control whose text is the function's result (0: none).
    int result = 0;
};

const std::vector<CliAction>& Reports();
const std::vector<CliAction>& Checks();

// The action of that name in `actions` (ASCII case ignored), or null.
const CliAction* FindAction(const std::vector<CliAction>& actions, std::u16string_view name);

}  // namespace ov::cli
