#pragma once
// Which documentation the status window opens: the help file's base name per
// language, the kind of a help or guide file by its extension, and the page
// of the user's guide that explains a printer error code.

#include <cstdint>
#include <string_view>

namespace ov::sw {

// The page of the guide for codes the table does not know, and its first page.
inline constexpr std::u16string_view kGuideBasicTroubleshooting = u"ug_trbl_bsc.htm";
inline constexpr std::u16string_view kGuideFirstPage = u"ug_bfbegin.htm";
// The start page inside a help folder.
inline constexpr std::u16string_view kHelpStartPage = u"index.html";

// "OVSW27E" for 1033 and so on; the English one for any other language.
std::u16string_view HelpBaseName(std::uint16_t lang_id);

// The extension decides how a help or guide file opens: ".CHM" as pages, ".HLP"
// as a whole file; any other (or none, when a '\' or '/' follows the last
// '.') does not open at all. Compared ignoring case.
enum class DocumentKind { kPages, kWholeFile, kNone };
DocumentKind DocumentKindOf(std::u16string_view path);

// The guide's page for an error code of the form "%03d-%03d" (compared
// ignoring case); the basic troubleshooting page for any other code.
std::u16string_view GuidePageForError(std::u16string_view code);

}  // namespace ov::sw
