#pragma once
// Checks that a resource module's string tables are complete translations of
// its English table.

#include <string>
#include <string_view>
#include <vector>

namespace ov::restest {

// The printf conversions of `text` in order, each as written ("%s", "%02d",
// "%%"); a '%' that starts no valid conversion is listed as "%".
std::vector<std::u16string> FormatSpecifiers(std::u16string_view text);

// One line per fault, "<langid>: <what>", for every supported language:
//   no string table;
//   an English id missing or empty;
//   an id that the English table does not have;
//   conversions that differ from the English ones (kind and order);
//   a different number of accelerator markers ('&' not doubled);
//   the English text left as it is, for a text of more than one word that is
//   not on the list of names kept in every language.
std::vector<std::string> CheckTranslations(std::string_view module);

}  // namespace ov::restest
