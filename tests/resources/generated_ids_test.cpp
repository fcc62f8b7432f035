// The header the build generates from tests/resources/fixture/names.txt: its
// names carry their ids, and the ids find the resources of the compiled test
// module. That the header compiles at all shows that the English texts in its
// comments (a tab, a line end, a backslash, a non-ASCII letter) are escaped;
// a module without names.txt (restest_bad) gets a header all the same.

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <type_traits>

#include "platform/res/language.h"
#include "platform/res/res.h"
#include "resources/restest_bad_ids.h"
#include "resources/restest_ids.h"

namespace ov::res {
namespace {

namespace ids = restest;

static_assert(std::is_same_v<decltype(ids::str::kZero), const std::uint32_t>);
static_assert(std::is_same_v<decltype(ids::dlg::kForm), const int>);
static_assert(std::is_same_v<decltype(ids::ctl::kNameEdit), const int>);
static_assert(std::is_same_v<decltype(ids::img::kPicture), const int>);

TEST(GeneratedIdsTest, NamesCarryTheIdsOfNamesTxt) {
    const struct {
        const char* name;
        long long got;
        long long want;
    } cases[] = {
        {"str::kZero", ids::str::kZero, 0},
        {"str::kFifteen", ids::str::kFifteen, 15},
        {"str::kSixteen", ids::str::kSixteen, 16},
        {"str::kPaddedText", ids::str::kPaddedText, 100},
        {"str::kEscapedText", ids::str::kEscapedText, 101},
        {"str::kAccentedText", ids::str::kAccentedText, 102},
        {"str::kLongestText", ids::str::kLongestText, 103},
        {"str::kLast", ids::str::kLast, 65535},
        {"dlg::kCommonAndFrench", ids::dlg::kCommonAndFrench, 101},
        {"dlg::kGermanOnly", ids::dlg::kGermanOnly, 102},
        {"dlg::kForm", ids::dlg::kForm, 110},
        {"dlg::kLaterForm", ids::dlg::kLaterForm, 111},
        {"ctl::kNameLabel", ids::ctl::kNameLabel, 10},
        {"ctl::kNameEdit", ids::ctl::kNameEdit, 11},
        {"ctl::kNameHint", ids::ctl::kNameHint, 12},
        {"ctl::kOk", ids::ctl::kOk, 1},
        {"img::kPicture", ids::img::kPicture, 5},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.got, c.want) << c.name;
}

TEST(GeneratedIdsTest, NamesFindTheResourcesOfTheModule) {
    EXPECT_EQ(FindString("restest", kEnglish, ids::str::kSixteen), u"Sixteen");
    EXPECT_EQ(FindString("restest", kEnglish, ids::str::kLast), u"Last");
    EXPECT_EQ(FindString("restest", 1036, ids::str::kSixteen), u"Seize");

    const auto text = [](BlobKind kind, std::uint16_t lang, int id) {
        const auto blob = FindBlob("restest", kind, lang, static_cast<std::uint32_t>(id));
        return blob ? std::string(blob->begin(), blob->end()) : std::string("(none)");
    };
    EXPECT_EQ(text(BlobKind::kDialog, 1036, ids::dlg::kCommonAndFrench), "french 101");
    EXPECT_EQ(text(BlobKind::kDialog, 1031, ids::dlg::kGermanOnly), "german 102");
    EXPECT_NE(text(BlobKind::kDialog, kEnglish, ids::dlg::kForm), "(none)");
    EXPECT_EQ(text(BlobKind::kDialog, kEnglish, ids::dlg::kLaterForm), "(none)");  // planned
    EXPECT_NE(text(BlobKind::kImage, kEnglish, ids::img::kPicture), "(none)");
}

}  // namespace
}  // namespace ov::res
