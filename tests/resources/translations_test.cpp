// The string tables of both deliverables are complete in all nine languages.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "platform/res/res.h"
#include "platform/text/text.h"
#include "tests/resources/translation_check.h"

namespace ov::restest {
namespace {

using ::testing::IsEmpty;
using ::testing::UnorderedElementsAre;

class ModuleTranslations : public ::testing::TestWithParam<const char*> {};

TEST_P(ModuleTranslations, EveryLanguageTranslatesTheEnglishTable) {
    ASSERT_NE(res::FindModule(GetParam()), nullptr) << "module not linked in";
    EXPECT_THAT(CheckTranslations(GetParam()), IsEmpty());
}

INSTANTIATE_TEST_SUITE_P(Deliverables, ModuleTranslations,
                         ::testing::Values("vantrel", "statuswnd", "setup"));

// A module with one planted fault per language: the check names each of them
// and nothing else.
TEST(TranslationCheckTest, NamesEachKindOfFault) {
    EXPECT_THAT(
        CheckTranslations("restest_bad"),
        UnorderedElementsAre("1040: id 1 missing or empty",  //
                             "1031: id 2 missing or empty",  //
                             "3082: id 3 has conversions %02d %d %%, English has %d %02d %%",
                             "1030: id 1 is left in English",  //
                             "1043: id 5 has 0 accelerator markers, English has 1",
                             "1043: id 9 is not in English",  //
                             "1053: no string table"));
}

TEST(TranslationCheckTest, FormatSpecifiersInOrder) {
    const struct {
        std::u16string_view text;
        std::vector<std::u16string> want;
    } cases[] = {
        {u"Printer Status for %s", {u"%s"}},
        {u"%d of %02d (%%)", {u"%d", u"%02d", u"%%"}},
        {u"%-5.2f%ls %I64d %*d", {u"%-5.2f", u"%ls", u"%I64d", u"%*d"}},
        {u"no conversions", {}},
        {u"100% sure", {u"% s"}},  // a blank is a flag: printf reads "% s" as a conversion
        {u"50%", {u"%"}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(FormatSpecifiers(c.text), c.want) << text::ToUtf8(c.text);
}

}  // namespace
}  // namespace ov::restest
