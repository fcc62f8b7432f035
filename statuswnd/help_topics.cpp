// The status window's documentation tables. See help_topics.h.
#include "statuswnd/help_topics.h"

#include <algorithm>
#include <array>
#include <string>

namespace ov::sw {

namespace {

// Pairs a language id with the help file base name that HelpBaseName returns for it; the name
// views refer to string literals, so the returned view stays valid for the whole run.
struct BaseName {
    std::uint16_t lang_id;
    std::u16string_view name;
};
// Scanned from the front and the first match wins, so an id must appear only once to have a single
// name; entry 0 is also the fallback for unknown ids, so reordering the table changes which name
// unlisted languages get.
constexpr std::array<BaseName, 9> kBaseNames = {{
    {1033, u"OVSW27E"},
    {1036, u"OVSW27F"},
    {1040, u"OVSW27I"},
    {1031, u"OVSW27G"},
    {3082, u"OVSW27S"},
    {1030, u"OVSW27DA"},
    {1043, u"OVSW27NL"},
    {1044, u"OVSW27NO"},
    {1053, u"OVSW27SV"},
}};

// Maps an error code in "ddd-ddd" form to the guide page that explains it; several codes may share
// one page, and both views refer to literals with static lifetime.
struct Topic {
    std::u16string_view code;
    std::u16string_view page;
};
// Sorted by code: looked up by binary search.
constexpr std::array<Topic, 222> kTopics = {{
    {u"001-360", u"ug_appdx_contact.htm"},
    {u"003-340", u"ug_appdx_contact.htm"},
    {u"003-356", u"ug_appdx_contact.htm"},
    {u"004-310", u"ug_appdx_contact.htm"},
    {u"004-311", u"ug_appdx_contact.htm"},
    {u"004-312", u"ug_appdx_contact.htm"},
    {u"005-110", u"ug_jam_adf.htm"},
    {u"005-121", u"ug_jam_adf.htm"},
    {u"005-124", u"ug_ab.htm"},
    {u"005-301", u"ug_ab_adf.htm"},
    {u"006-370", u"ug_appdx_contact.htm"},
    {u"007-340", u"ug_appdx_contact.htm"},
    {u"007-341", u"ug_appdx_contact.htm"},
    {u"007-344", u"ug_appdx_contact.htm"},
    {u"007-371", u"ug_appdx_contact.htm"},
    {u"007-372", u"ug_appdx_contact.htm"},
    {u"009-340", u"ug_appdx_contact.htm"},
    {u"009-360", u"ug_appdx_contact.htm"},
    {u"009-361", u"ug_appdx_contact.htm"},
    {u"009-362", u"ug_appdx_contact.htm"},
    {u"009-363", u"ug_appdx_contact.htm"},
    {u"010-317", u"ug_ab.htm"},
    {u"010-351", u"ug_appdx_contact.htm"},
    {u"010-354", u"ug_appdx_contact.htm"},
    {u"010-377", u"ug_appdx_contact.htm"},
    {u"016-300", u"ug_appdx_contact.htm"},
    {u"016-301", u"ug_appdx_contact.htm"},
    {u"016-302", u"ug_appdx_contact.htm"},
    {u"016-310", u"ug_appdx_contact.htm"},
    {u"016-312", u"ug_appdx_contact.htm"},
    {u"016-313", u"ug_appdx_contact.htm"},
    {u"016-315", u"ug_appdx_contact.htm"},
    {u"016-316", u"ug_appdx_contact.htm"},
    {u"016-317", u"ug_appdx_contact.htm"},
    {u"016-318", u"ug_appdx_contact.htm"},
    {u"016-319", u"ug_appdx_contact.htm"},
    {u"016-320", u"ug_appdx_contact.htm"},
    {u"016-323", u"ug_appdx_contact.htm"},
    {u"016-324", u"ug_appdx_contact.htm"},
    {u"016-325", u"ug_appdx_contact.htm"},
    {u"016-327", u"ug_appdx_contact.htm"},
    {u"016-338", u"ug_appdx_contact.htm"},
    {u"016-340", u"ug_appdx_contact.htm"},
    {u"016-344", u"ug_appdx_contact.htm"},
    {u"016-345", u"ug_appdx_contact.htm"},
    {u"016-346", u"ug_appdx_contact.htm"},
    {u"016-347", u"ug_appdx_contact.htm"},
    {u"016-356", u"ug_appdx_contact.htm"},
    {u"016-362", u"ug_appdx_contact.htm"},
    {u"016-363", u"ug_appdx_contact.htm"},
    {u"016-364", u"ug_appdx_contact.htm"},
    {u"016-366", u"ug_appdx_contact.htm"},
    {u"016-367", u"ug_appdx_contact.htm"},
    {u"016-368", u"ug_appdx_contact.htm"},
    {u"016-369", u"ug_appdx_contact.htm"},
    {u"016-370", u"ug_appdx_contact.htm"},
    {u"016-383", u"ug_appdx_contact.htm"},
    {u"016-384", u"ug_appdx_contact.htm"},
    {u"016-385", u"ug_appdx_contact.htm"},
    {u"016-386", u"ug_appdx_contact.htm"},
    {u"016-387", u"ug_appdx_contact.htm"},
    {u"016-388", u"ug_appdx_contact.htm"},
    {u"016-391", u"ug_appdx_contact.htm"},
    {u"016-392", u"ug_appdx_contact.htm"},
    {u"016-393", u"ug_appdx_contact.htm"},
    {u"016-394", u"ug_appdx_contact.htm"},
    {u"016-404", u"ug_webtool_display.htm"},
    {u"016-405", u"ug_webtool_display.htm"},
    {u"016-520", u"ug_webtool_display.htm"},
    {u"016-521", u"ug_webtool_display.htm"},
    {u"016-522", u"ug_webtool_display.htm"},
    {u"016-523", u"ug_webtool_display.htm"},
    {u"016-524", u"ug_webtool_display.htm"},
    {u"016-527", u"ug_webtool_display.htm"},
    {u"016-530", u"ug_appdx_contact.htm"},
    {u"016-531", u"ug_webtool_display.htm"},
    {u"016-532", u"ug_webtool_display.htm"},
    {u"016-533", u"ug_webtool_display.htm"},
    {u"016-534", u"ug_webtool_display.htm"},
    {u"016-535", u"ug_webtool_display.htm"},
    {u"016-536", u"ug_webtool_display.htm"},
    {u"016-541", u"ug_webtool_display.htm"},
    {u"016-542", u"ug_webtool_display.htm"},
    {u"016-543", u"ug_webtool_display.htm"},
    {u"016-610", u"ug_appdx_contact.htm"},
    {u"016-612", u"ug_appdx_contact.htm"},
    {u"016-700", u"ug_panel_keys.htm"},
    {u"016-720", u"ug_panel_keys.htm"},
    {u"016-756", u"ug_webtool_display.htm"},
    {u"016-757", u"ug_webtool_display.htm"},
    {u"016-758", u"ug_webtool_display.htm"},
    {u"016-759", u"ug_webtool_display.htm"},
    {u"016-791", u"ug_panel_keys.htm"},
    {u"016-799", u"ug_print_cancel.htm"},
    {u"016-920", u"ug_panel_keys.htm"},
    {u"016-921", u"ug_panel_keys.htm"},
    {u"016-922", u"ug_panel_keys.htm"},
    {u"016-930", u"ug_ab_adf.htm"},
    {u"016-931", u"ug_ab_adf.htm"},
    {u"016-980", u"ug_panel_keys.htm"},
    {u"016-981", u"ug_panel_keys.htm"},
    {u"024-338", u"ug_appdx_contact.htm"},
    {u"024-339", u"ug_appdx_contact.htm"},
    {u"024-360", u"ug_appdx_contact.htm"},
    {u"024-362", u"ug_appdx_contact.htm"},
    {u"024-910", u"ug_loadmed_ssf.htm"},
    {u"024-911", u"ug_loadmed_ssf.htm"},
    {u"024-914", u"ug_loadmed_ssf.htm"},
    {u"024-946", u"ug_ab.htm"},
    {u"024-947", u"ug_ab.htm"},
    {u"024-965", u"ug_loadmed_stand.htm"},
    {u"024-966", u"ug_loadmed_stand.htm"},
    {u"024-969", u"ug_loadmed_stand.htm"},
    {u"042-700", u"ug_trble_other.htm"},
    {u"062-311", u"ug_appdx_contact.htm"},
    {u"062-320", u"ug_appdx_contact.htm"},
    {u"062-321", u"ug_appdx_contact.htm"},
    {u"062-322", u"ug_appdx_contact.htm"},
    {u"062-360", u"ug_appdx_contact.htm"},
    {u"062-371", u"ug_appdx_contact.htm"},
    {u"062-393", u"ug_appdx_contact.htm"},
    {u"071-100", u"ug_jam_standad.htm"},
    {u"072-100", u"ug_jam_option.htm"},
    {u"072-101", u"ug_jam_standad.htm"},
    {u"072-908", u"ug_jam_standad.htm"},
    {u"075-101", u"ug_jam_ssf.htm"},
    {u"075-102", u"ug_jam_ssf.htm"},
    {u"075-922", u"ug_ab.htm"},
    {u"075-923", u"ug_loadmed_ssf.htm"},
    {u"077-107", u"ug_jam_duplxer.htm"},
    {u"077-108", u"ug_jam_duplxer.htm"},
    {u"077-217", u"ug_appdx_contact.htm"},
    {u"077-300", u"ug_ab.htm"},
    {u"077-301", u"ug_ab.htm"},
    {u"077-900", u"ug_jam_fuser.htm"},
    {u"077-901", u"ug_ab.htm"},
    {u"077-907", u"ug_jam_duplxer.htm"},
    {u"091-912", u"ug_appdx_contact.htm"},
    {u"091-935", u"ug_appdx_contact.htm"},
    {u"091-972", u"ug_mainte_phd_install.htm"},
    {u"092-310", u"ug_mainte_inside_ctd.htm"},
    {u"093-919", u"ug_appdx_contact.htm"},
    {u"093-920", u"ug_appdx_contact.htm"},
    {u"093-921", u"ug_appdx_contact.htm"},
    {u"093-922", u"ug_appdx_contact.htm"},
    {u"093-930", u"ug_mainte_toner_remove.htm"},
    {u"093-931", u"ug_mainte_toner_remove.htm"},
    {u"093-932", u"ug_mainte_toner_remove.htm"},
    {u"093-933", u"ug_mainte_toner_remove.htm"},
    {u"093-934", u"ug_mainte_toner_remove.htm"},
    {u"093-935", u"ug_mainte_toner_remove.htm"},
    {u"093-936", u"ug_mainte_toner_remove.htm"},
    {u"093-937", u"ug_mainte_toner_remove.htm"},
    {u"093-960", u"ug_mainte_toner_remove.htm"},
    {u"093-961", u"ug_mainte_toner_remove.htm"},
    {u"093-962", u"ug_mainte_toner_remove.htm"},
    {u"093-963", u"ug_mainte_toner_remove.htm"},
    {u"093-965", u"ug_mainte_phd_remove.htm"},
    {u"093-970", u"ug_mainte_toner_install.htm"},
    {u"093-971", u"ug_mainte_toner_install.htm"},
    {u"093-972", u"ug_mainte_toner_install.htm"},
    {u"093-973", u"ug_mainte_toner_install.htm"},
    {u"094-911", u"ug_appdx_contact.htm"},
    {u"116-210", u"ug_appdx_contact.htm"},
    {u"116-364", u"ug_appdx_contact.htm"},
    {u"116-396", u"ug_appdx_contact.htm"},
    {u"116-987", u"ug_appdx_contact.htm"},
    {u"117-315", u"ug_appdx_contact.htm"},
    {u"117-331", u"ug_appdx_contact.htm"},
    {u"117-340", u"ug_appdx_contact.htm"},
    {u"117-344", u"ug_appdx_contact.htm"},
    {u"117-350", u"ug_appdx_contact.htm"},
    {u"117-362", u"ug_appdx_contact.htm"},
    {u"117-363", u"ug_appdx_contact.htm"},
    {u"117-365", u"ug_appdx_contact.htm"},
    {u"123-314", u"ug_appdx_contact.htm"},
    {u"131-397", u"ug_appdx_contact.htm"},
    {u"131-398", u"ug_appdx_contact.htm"},
    {u"131-399", u"ug_appdx_contact.htm"},
    {u"133-231", u"ug_appdx_contact.htm"},
    {u"133-234", u"ug_appdx_contact.htm"},
    {u"133-235", u"ug_appdx_contact.htm"},
    {u"133-236", u"ug_appdx_contact.htm"},
    {u"133-237", u"ug_appdx_contact.htm"},
    {u"133-238", u"ug_appdx_contact.htm"},
    {u"133-239", u"ug_appdx_contact.htm"},
    {u"133-240", u"ug_appdx_contact.htm"},
    {u"133-241", u"ug_appdx_contact.htm"},
    {u"133-242", u"ug_appdx_contact.htm"},
    {u"133-243", u"ug_appdx_contact.htm"},
    {u"133-244", u"ug_appdx_contact.htm"},
    {u"133-246", u"ug_appdx_contact.htm"},
    {u"133-247", u"ug_appdx_contact.htm"},
    {u"133-248", u"ug_appdx_contact.htm"},
    {u"133-249", u"ug_appdx_contact.htm"},
    {u"133-251", u"ug_appdx_contact.htm"},
    {u"133-252", u"ug_appdx_contact.htm"},
    {u"133-253", u"ug_appdx_contact.htm"},
    {u"133-254", u"ug_appdx_contact.htm"},
    {u"133-259", u"ug_appdx_contact.htm"},
    {u"133-260", u"ug_appdx_contact.htm"},
    {u"133-261", u"ug_appdx_contact.htm"},
    {u"133-269", u"ug_appdx_contact.htm"},
    {u"133-271", u"ug_appdx_contact.htm"},
    {u"133-272", u"ug_appdx_contact.htm"},
    {u"133-273", u"ug_appdx_contact.htm"},
    {u"133-274", u"ug_appdx_contact.htm"},
    {u"133-275", u"ug_appdx_contact.htm"},
    {u"133-276", u"ug_appdx_contact.htm"},
    {u"133-277", u"ug_appdx_contact.htm"},
    {u"133-278", u"ug_appdx_contact.htm"},
    {u"133-279", u"ug_appdx_contact.htm"},
    {u"133-280", u"ug_appdx_contact.htm"},
    {u"133-281", u"ug_appdx_contact.htm"},
    {u"133-282", u"ug_appdx_contact.htm"},
    {u"133-283", u"ug_appdx_contact.htm"},
    {u"133-286", u"ug_appdx_contact.htm"},
    {u"133-287", u"ug_appdx_contact.htm"},
    {u"133-288", u"ug_appdx_contact.htm"},
    {u"133-289", u"ug_appdx_contact.htm"},
    {u"133-290", u"ug_appdx_contact.htm"},
    {u"134-211", u"ug_appdx_contact.htm"},
}};

// Uppercases only the ASCII letters a to z, e.g. u'h' becomes u'H'; any other character, including
// non-ASCII letters, comes back unchanged, so the case-insensitive comparisons below apply to
// ASCII alone.
char16_t Upper(char16_t c) {
    return c >= u'a' && c <= u'z' ? static_cast<char16_t>(c - u'a' + u'A') : c;
}

}  // namespace

// A linear search, which is enough for nine entries; with 1036 it returns the second entry's name,
// and with an id missing from the table it returns the first entry's name.
std::u16string_view HelpBaseName(std::uint16_t lang_id) {
    for (const BaseName& b : kBaseNames)
        if (b.lang_id == lang_id) return b.name;
    // The fallback depends on kBaseNames never being empty, which its fixed size of 9 guarantees.
    return kBaseNames[0].name;
}

// Decides purely from the text after the last '.', without touching the file system, e.g. "x.chm"
// gives kPages, "x.Hlp" gives kWholeFile and "x.pdf" gives kNone.
DocumentKind DocumentKindOf(std::u16string_view path) {
    // The last dot is used so that a name such as "guide.v2.chm" takes the extension "chm".
    const std::size_t dot = path.rfind(u'.');
    // A path with no dot at all has no extension and cannot be opened.
    if (dot == std::u16string_view::npos) return DocumentKind::kNone;
    const std::u16string_view ext = path.substr(dot + 1);
    // When a separator follows the last dot, that dot sits in a folder name rather than the file
    // name: "C:\docs.v2\help" gives "v2\help" here and so kNone, while "file." gives an empty
    // extension that also ends as kNone below.
    if (ext.find_first_of(u"\\/") != std::u16string_view::npos) return DocumentKind::kNone;
    // The extension is uppercased into a copy so one comparison per kind ignores case without
    // changing the caller's path.
    std::u16string upper;
    for (char16_t c : ext)
        upper += Upper(c);
    // Only an exact match counts, so "CHMX" or "CH" fall through to kNone.
    if (upper == u"CHM") return DocumentKind::kPages;
    if (upper == u"HLP") return DocumentKind::kWholeFile;
    return DocumentKind::kNone;
}

// Returns the page for a known code, otherwise the basic troubleshooting page, so the caller
// always gets a page to open and never an empty view.
std::u16string_view GuidePageForError(std::u16string_view code) {
    // Uppercased to make the comparison ignore case, as the header promises; the table's codes
    // contain only digits and '-', so for them this changes nothing, and other letters just fail
    // to match.
    std::u16string upper;
    for (char16_t c : code)
        upper += Upper(c);
    // The comparator takes the table entry first and the searched value second, as
    // std::lower_bound requires; it finds the first entry whose code is not less than the key.
    // This is correct only while kTopics stays sorted, and because every code has the same
    // "ddd-ddd" width, plain character order there equals numeric order.
    const auto it = std::lower_bound(
        kTopics.begin(), kTopics.end(), upper,
        [](const Topic& t, const std::u16string& c) { return t.code < std::u16string_view(c); });
    // lower_bound finds where the key would be inserted, not whether it is present, so equality is
    // checked: "016-303" lands on "016-310", which differs, and so falls back. An empty code or
    // one with surrounding blanks, such as " 016-300", likewise matches nothing, since the code is
    // not trimmed.
    if (it != kTopics.end() && it->code == upper) return it->page;
    // The fallback is also reached when the key sorts past "134-211", where lower_bound returns
    // end().
    return kGuideBasicTroubleshooting;
}

}  // namespace ov::sw
