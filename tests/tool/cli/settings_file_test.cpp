// The settings file: what export writes reads back the same, and every fault
// of a file is found, with its line, before anything could be sent.

#include "tool/cli/settings_file.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/text/text.h"

namespace ov::cli {
namespace {

// Every name except OTHERMODEL counts as known, so only that name can produce kUnknownSetting.
bool Known(std::u16string_view name) {
    return name != u"OTHERMODEL";
}

TEST(SettingsFileTest, WhatIsWrittenReadsBack) {
    const std::vector<FileEntry> entries = {{u"POWERSAVETIME", u"3", 0},
                                            {u"INTRAY1SIZE", u"MONARCH_LEF", 0}};
    // Expected layout: a version header, a model comment, then one NAME=value line per entry in
    // the given order.
    const std::string file = WriteSettingsFile(entries, u"Orvo 7730cx");
    EXPECT_EQ(
        file,
        "VANTREL-SETTINGS 1\n# model: Orvo 7730cx\nPOWERSAVETIME=3\nINTRAY1SIZE=MONARCH_LEF\n");
    const ParsedFile parsed = ParseSettingsFile(file, Known);
    ASSERT_FALSE(parsed.error);
    ASSERT_EQ(parsed.entries.size(), 2u);
    EXPECT_EQ(parsed.entries[1].name, u"INTRAY1SIZE");
    EXPECT_EQ(parsed.entries[1].value, u"MONARCH_LEF");
    EXPECT_EQ(parsed.entries[1].line, 4u);
}

TEST(SettingsFileTest, BlanksCommentsAndLineEndsAreTolerated) {
    const ParsedFile parsed = ParseSettingsFile(
        "\xEF\xBB\xBFVANTREL-SETTINGS 1\r\n\r\n  # note\r\n  TIMEOUT = 30 \r\nLANG=ENGLISH", Known);
    ASSERT_FALSE(parsed.error);
    ASSERT_EQ(parsed.entries.size(), 2u);
    EXPECT_EQ(parsed.entries[0].value, u"30");
    EXPECT_EQ(parsed.entries[0].line, 4u);
    EXPECT_EQ(parsed.entries[1].value, u"ENGLISH");
}

TEST(SettingsFileTest, FaultsAreFoundWithTheirLine) {
    using K = FileError::Kind;
    struct Case {
        const char* text;
        K kind;
        std::size_t line;
        const char16_t* name;
    };
    const Case cases[] = {
        {"", K::kWrongVersion, 1, u""},
        {"VANTREL-SETTINGS 2\nTIMEOUT=30\n", K::kWrongVersion, 1, u""},
        {"TIMEOUT=30\n", K::kWrongVersion, 1, u""},
        {"VANTREL-SETTINGS 1\nTIMEOUT 30\n", K::kSyntax, 2, u""},
        {"VANTREL-SETTINGS 1\nTIMEOUT=\n", K::kSyntax, 2, u""},
        {"VANTREL-SETTINGS 1\n=30\n", K::kSyntax, 2, u""},
        {"VANTREL-SETTINGS 1\nTIME OUT=30\n", K::kSyntax, 2, u""},
        {"VANTREL-SETTINGS 1\nTIMEOUT=30\n\nOTHERMODEL=1\n", K::kUnknownSetting, 4, u"OTHERMODEL"},
        {"VANTREL-SETTINGS 1\nTIMEOUT=30\ntimeout=40\n", K::kDuplicate, 3, u"timeout"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const ParsedFile parsed = ParseSettingsFile(c.text, Known);
        ASSERT_TRUE(parsed.error);
        EXPECT_EQ(parsed.error->kind, c.kind);
        EXPECT_EQ(parsed.error->line, c.line);
        // The name is expected to be empty except for unknown and duplicate settings.
        EXPECT_EQ(parsed.error->name, c.name);
    }
}

}  // namespace
}  // namespace ov::cli
