/*
 * Lists the PJL queries of the System Settings page's second read phase, one list for each kind of
 * printer. The two auto-off lists differ only in the IWAOFFMODEAUTOSW query. The list without
 * auto-off also drops the AUTOPOWEROFF, IWAOFFMODESW and OFFMODETIME queries. Most entries are a
 * Presence query. Each INFO IWADEVICE entry also carries the key whose value it reads, and the
 * auto-off lists ask IWADEVICE twice, once for AUTOPOWEROFF= and once for SERVICETAG=. The
 * static_asserts at the end fix the size of each list and check its form when the program is
 * compiled.
 */
#pragma once
// The query lists of the System Settings page. The page reads in two phases:
// first whether the printer has the auto power-off timer, then one of these
// lists. The list chosen for the printer is also the re-query after Apply.

#include <iterator>

#include "tool/pages/tables.h"

namespace ov::pages::system_settings {

// With the auto power-off timer, on firmware that knows IWAOFFMODEAUTOSW.
inline constexpr QueryRecord kQueriesWithAutoOff[] = {
    Presence(u"@PJL DINQUIRE POWERSAVETIME\r\n"),
    Presence(u"@PJL DINQUIRE IWADEEPSLEEPTIME\r\n"),
    QueryRecord{{u"@PJL INFO IWADEVICE\r\n", u"AUTOPOWEROFF="}},
    Presence(u"@PJL DINQUIRE IWAOFFMODEAUTOSW\r\n"),
    Presence(u"@PJL DINQUIRE IWAOFFMODESW\r\n"),
    Presence(u"@PJL DINQUIRE OFFMODETIME\r\n"),
    Presence(u"@PJL DINQUIRE SYS_SET_AT_RST\r\n"),
    Presence(u"@PJL DINQUIRE SYS_SET_PNL_SLT_TONE\r\n"),
    Presence(u"@PJL DINQUIRE SYS_SET_PNL_ART_TONE\r\n"),
    Presence(u"@PJL DINQUIRE SYS_SET_MCHN_RDY_TONE\r\n"),
    Presence(u"@PJL DINQUIRE SYS_SET_OTHER_JOB_TONE\r\n"),
    Presence(u"@PJL DINQUIRE SYS_SET_FAULT_TONE\r\n"),
    Presence(u"@PJL DINQUIRE SYS_SET_ALT_TONE\r\n"),
    Presence(u"@PJL DINQUIRE SYS_SET_OUT_PAPER_TONE\r\n"),
    Presence(u"@PJL DINQUIRE SYS_SET_LOW_TONER_TONE\r\n"),
    Presence(u"@PJL DINQUIRE SYS_SET_AT_CLR_ART_TONE\r\n"),
    Presence(u"@PJL DINQUIRE IWAERRTIMEOUT\r\n"),
    Presence(u"@PJL DINQUIRE TIMEOUT\r\n"),
    Presence(u"@PJL DINQUIRE IWAAUTOLOG\r\n"),
    Presence(u"@PJL DINQUIRE IWAIDPRINT\r\n"),
    Presence(u"@PJL DINQUIRE IWATEXTPRINT\r\n"),
    Presence(u"@PJL DINQUIRE IWACBANNER\r\n"),
    Presence(u"@PJL DINQUIRE IWABANNERTRAY\r\n"),
    Presence(u"@PJL DINQUIRE IWAMEMFSSW\r\n"),
    Presence(u"@PJL DINQUIRE IWAMEMFS_SIZE\r\n"),
    Presence(u"@PJL DINQUIRE IWASPSE\r\n"),
    Presence(u"@PJL DINQUIRE IWALENGTHUNIT\r\n"),
    Presence(u"@PJL DINQUIRE IWADEFAULTPAPER\r\n"),
    Presence(u"@PJL DINQUIRE IWATALLYMONREPORT\r\n"),
    Presence(u"@PJL DINQUIRE IWALETTERHEADDM\r\n"),
    Presence(u"@PJL DINQUIRE IWADISPLAYWARNING\r\n"),
    Presence(u"@PJL DINQUIRE LANG\r\n"),
    QueryRecord{{u"@PJL INFO IWADEVICE\r\n", u"SERVICETAG="}},
    Presence(u"@PJL INFO IWAOPTIONS\r\n"),
};

// With the auto power-off timer, on older firmware.
inline constexpr QueryRecord kQueriesWithAutoOffOldFirmware[] = {
    Presence(u"@PJL DINQUIRE POWERSAVETIME\r\n"),
    Presence(u"@PJL DINQUIRE IWADEEPSLEEPTIME\r\n"),
    QueryRecord{{u"@PJL INFO IWADEVICE\r\n", u"AUTOPOWEROFF="}},
    Presence(u"@PJL DINQUIRE IWAOFFMODESW\r\n"),
    Presence(u"@PJL DINQUIRE OFFMODETIME\r\n"),
    Presence(u"@PJL DINQUIRE SYS_SET_AT_RST\r\n"),
    Presence(u"@PJL DINQUIRE SYS_SET_PNL_SLT_TONE\r\n"),
    Presence(u"@PJL DINQUIRE SYS_SET_PNL_ART_TONE\r\n"),
    Presence(u"@PJL DINQUIRE SYS_SET_MCHN_RDY_TONE\r\n"),
    Presence(u"@PJL DINQUIRE SYS_SET_OTHER_JOB_TONE\r\n"),
    Presence(u"@PJL DINQUIRE SYS_SET_FAULT_TONE\r\n"),
    Presence(u"@PJL DINQUIRE SYS_SET_ALT_TONE\r\n"),
    Presence(u"@PJL DINQUIRE SYS_SET_OUT_PAPER_TONE\r\n"),
    Presence(u"@PJL DINQUIRE SYS_SET_LOW_TONER_TONE\r\n"),
    Presence(u"@PJL DINQUIRE SYS_SET_AT_CLR_ART_TONE\r\n"),
    Presence(u"@PJL DINQUIRE IWAERRTIMEOUT\r\n"),
    Presence(u"@PJL DINQUIRE TIMEOUT\r\n"),
    Presence(u"@PJL DINQUIRE IWAAUTOLOG\r\n"),
    Presence(u"@PJL DINQUIRE IWAIDPRINT\r\n"),
    Presence(u"@PJL DINQUIRE IWATEXTPRINT\r\n"),
    Presence(u"@PJL DINQUIRE IWACBANNER\r\n"),
    Presence(u"@PJL DINQUIRE IWABANNERTRAY\r\n"),
    Presence(u"@PJL DINQUIRE IWAMEMFSSW\r\n"),
    Presence(u"@PJL DINQUIRE IWAMEMFS_SIZE\r\n"),
    Presence(u"@PJL DINQUIRE IWASPSE\r\n"),
    Presence(u"@PJL DINQUIRE IWALENGTHUNIT\r\n"),
    Presence(u"@PJL DINQUIRE IWADEFAULTPAPER\r\n"),
    Presence(u"@PJL DINQUIRE IWATALLYMONREPORT\r\n"),
    Presence(u"@PJL DINQUIRE IWALETTERHEADDM\r\n"),
    Presence(u"@PJL DINQUIRE IWADISPLAYWARNING\r\n"),
    Presence(u"@PJL DINQUIRE LANG\r\n"),
    QueryRecord{{u"@PJL INFO IWADEVICE\r\n", u"SERVICETAG="}},
    Presence(u"@PJL INFO IWAOPTIONS\r\n"),
};

// Without the auto power-off timer.
inline constexpr QueryRecord kQueriesWithoutAutoOff[] = {
    Presence(u"@PJL DINQUIRE POWERSAVETIME\r\n"),
    Presence(u"@PJL DINQUIRE IWADEEPSLEEPTIME\r\n"),
    Presence(u"@PJL DINQUIRE SYS_SET_AT_RST\r\n"),
    Presence(u"@PJL DINQUIRE SYS_SET_PNL_SLT_TONE\r\n"),
    Presence(u"@PJL DINQUIRE SYS_SET_PNL_ART_TONE\r\n"),
    Presence(u"@PJL DINQUIRE SYS_SET_MCHN_RDY_TONE\r\n"),
    Presence(u"@PJL DINQUIRE SYS_SET_OTHER_JOB_TONE\r\n"),
    Presence(u"@PJL DINQUIRE SYS_SET_FAULT_TONE\r\n"),
    Presence(u"@PJL DINQUIRE SYS_SET_ALT_TONE\r\n"),
    Presence(u"@PJL DINQUIRE SYS_SET_OUT_PAPER_TONE\r\n"),
    Presence(u"@PJL DINQUIRE SYS_SET_LOW_TONER_TONE\r\n"),
    Presence(u"@PJL DINQUIRE SYS_SET_AT_CLR_ART_TONE\r\n"),
    Presence(u"@PJL DINQUIRE IWAERRTIMEOUT\r\n"),
    Presence(u"@PJL DINQUIRE TIMEOUT\r\n"),
    Presence(u"@PJL DINQUIRE IWAAUTOLOG\r\n"),
    Presence(u"@PJL DINQUIRE IWAIDPRINT\r\n"),
    Presence(u"@PJL DINQUIRE IWATEXTPRINT\r\n"),
    Presence(u"@PJL DINQUIRE IWACBANNER\r\n"),
    Presence(u"@PJL DINQUIRE IWABANNERTRAY\r\n"),
    Presence(u"@PJL DINQUIRE IWAMEMFSSW\r\n"),
    Presence(u"@PJL DINQUIRE IWAMEMFS_SIZE\r\n"),
    Presence(u"@PJL DINQUIRE IWASPSE\r\n"),
    Presence(u"@PJL DINQUIRE IWALENGTHUNIT\r\n"),
    Presence(u"@PJL DINQUIRE IWADEFAULTPAPER\r\n"),
    Presence(u"@PJL DINQUIRE IWATALLYMONREPORT\r\n"),
    Presence(u"@PJL DINQUIRE IWALETTERHEADDM\r\n"),
    Presence(u"@PJL DINQUIRE IWADISPLAYWARNING\r\n"),
    Presence(u"@PJL DINQUIRE LANG\r\n"),
    QueryRecord{{u"@PJL INFO IWADEVICE\r\n", u"SERVICETAG="}},
    Presence(u"@PJL INFO IWAOPTIONS\r\n"),
};

// Thirty queries are common to all three lists, and this list adds AUTOPOWEROFF, IWAOFFMODEAUTOSW,
// IWAOFFMODESW and OFFMODETIME to them, giving 34. Adding or removing a query means changing this
// count too.
static_assert(std::size(kQueriesWithAutoOff) == 34);
// This list is the auto-off list without IWAOFFMODEAUTOSW: 34 minus 1 gives 33.
static_assert(std::size(kQueriesWithAutoOffOldFirmware) == 33);
// This list is the auto-off list without its four timer queries: 34 minus 4 gives 30.
static_assert(std::size(kQueriesWithoutAutoOff) == 30);
// The build fails if IsWellFormed rejects any of the three lists, so a malformed record cannot
// reach the page.
static_assert(IsWellFormed(kQueriesWithAutoOff) && IsWellFormed(kQueriesWithAutoOffOldFirmware) &&
              IsWellFormed(kQueriesWithoutAutoOff));

}  // namespace ov::pages::system_settings
