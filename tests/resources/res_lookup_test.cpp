// Runtime lookup of compiled resources, on the test module built from
// tests/resources/fixture.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "platform/res/res.h"
#include "platform/text/text.h"

namespace ov::res {
namespace {

using ::testing::ElementsAre;

constexpr const char* kModule = "restest";

std::optional<std::string> BlobText(BlobKind kind, std::uint16_t lang, std::uint32_t id) {
    const auto blob = FindBlob(kModule, kind, lang, id);
    if (!blob) return std::nullopt;
    return std::string(blob->begin(), blob->end());
}

TEST(StringTableTest, BlockRules) {
    const struct {
        std::uint16_t lang;
        std::uint32_t id;
        std::optional<std::u16string> want;
    } cases[] = {
        {1033, 0, u"Zero"},                   // first entry of block 1
        {1033, 15, u"Fifteen"},               // last entry of block 1
        {1033, 16, u"Sixteen"},               // first entry of block 2
        {1033, 17, std::nullopt},             // empty entry
        {1033, 18, std::nullopt},             // missing entry of a present block
        {1033, 32, std::nullopt},             // missing block
        {1033, 65535, u"Last"},               // last entry of the last block
        {1033, 65536, std::nullopt},          // ids are 16-bit
        {1033, 0x100000 + 16, std::nullopt},  // block number 65538 must not wrap to 2
        {1036, 16, u"Seize"},                 // each language has its own table
        {1036, 0, std::nullopt},              // no fallback to English
        {1049, 0, std::nullopt},              // language without a table
        {1033, 100, u"  Padded both sides "},
        {1033, 101, u"Tab\there\nnext line \\ end"},
        {1033, 102, u"Caf\u00E9"},
    };
    for (const auto& c : cases) {
        const auto got = FindString(kModule, c.lang, c.id);
        SCOPED_TRACE(testing::Message() << "lang " << c.lang << " id " << c.id);
        ASSERT_EQ(got.has_value(), c.want.has_value());
        if (got) {
            EXPECT_EQ(*got, *c.want);
        }
    }
    EXPECT_EQ(FindString("nosuchmodule", 1033, 0), std::nullopt);
}

TEST(StringTableTest, ListsIdsAndLanguages) {
    EXPECT_THAT(StringIds(kModule, 1033), ElementsAre(0, 15, 16, 100, 101, 102, 103, 104, 65535));
    EXPECT_THAT(StringIds(kModule, 1036), ElementsAre(16));
    EXPECT_THAT(StringIds(kModule, 1049), ElementsAre());
    EXPECT_THAT(StringLanguages(kModule), ElementsAre(1033, 1036));
}

TEST(BlobTest, LanguageFileOverridesTheCommonOne) {
    const struct {
        BlobKind kind;
        std::uint16_t lang;
        std::uint32_t id;
        std::optional<std::string> want;
    } cases[] = {
        {BlobKind::kDialog, 1036, 101, "french 101"},            // override wins
        {BlobKind::kDialog, 1033, 101, "common 101"},            // others get the common file
        {BlobKind::kDialog, 1053, 101, "common 101"},            //
        {BlobKind::kDialog, 1049, 101, std::nullopt},            // unsupported language: nothing
        {BlobKind::kDialog, 1031, 102, "german 102"},            // only a language file
        {BlobKind::kDialog, 1033, 102, std::nullopt},            // ... and no common one
        {BlobKind::kImage, 1033, 101, std::nullopt},             // kinds are separate
        {BlobKind::kDialog, 1033, 0x10000 + 101, std::nullopt},  // no wrap of 32-bit ids
        {BlobKind::kDialog, 0, 101, std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "lang " << c.lang << " id " << c.id);
        EXPECT_EQ(BlobText(c.kind, c.lang, c.id), c.want);
    }
}

TEST(BlobTest, ImageBytesAreKeptExactly) {
    EXPECT_EQ(BlobText(BlobKind::kImage, 1044, 5), std::string("\x89PNG\r\n\x1a\n\0\xff", 10));
}

// One resource library linked into two loaded objects registers two copies of
// a module; lookups keep working while either copy is loaded.
TEST(RegistryTest, SecondCopyServesWhenTheFirstIsUnloaded) {
    const ModuleData* original = FindModule(kModule);
    ASSERT_NE(original, nullptr);
    const ModuleData copy = *original;

    RegisterModule(copy);
    EXPECT_EQ(FindModule(kModule), original);  // the earliest registration serves
    UnregisterModule(*original);
    EXPECT_EQ(FindModule(kModule), &copy);
    EXPECT_EQ(FindString(kModule, 1033, 16), u"Sixteen");

    RegisterModule(*original);
    UnregisterModule(copy);
    EXPECT_EQ(FindModule(kModule), original);
}

}  // namespace
}  // namespace ov::res
