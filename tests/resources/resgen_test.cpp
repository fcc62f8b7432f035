// The resource generator's reading of the source files.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <unistd.h>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "resources/tools/resgen.h"

namespace ov::resgen {
namespace {

using ::testing::HasSubstr;

struct Want {
    int id;
    std::u16string text;
};

TEST(ParseStringsTest, AcceptedLines) {
    const struct {
        const char* what;
        std::string content;
        std::vector<Want> want;
    } cases[] = {
        {"plain", "7000 OK\n", {{7000, u"OK"}}},
        {"BOM, CRLF, comment, blank line, tab separator, trailing blanks",
         "\xEF\xBB\xBF# comment\r\n\r\n  12\tTab separated  \r\n",
         {{12, u"Tab separated"}}},
        {"kept blanks", "1 \\s Lead and trail \\s\n", {{1, u"  Lead and trail  "}}},
        {"escapes, no final newline", "1 a\\nb\\tc\\\\d\\\\s", {{1, u"a\nb\tc\\d\\s"}}},
        {"# inside a text", "1 #1 and more", {{1, u"#1 and more"}}},
        {"id alone is an empty entry", "5\n6 six", {{5, u""}, {6, u"six"}}},
        {"UTF-8 to UTF-16",
         "1 \xC3\x89t\xC3\xA9 \xE2\x82\xAC \xF0\x9F\x98\x80",
         {{1, u"\u00C9t\u00E9 \u20AC \U0001F600"}}},
        {"leading zeros and the largest id",
         "007 seven\n65535 last",
         {{7, u"seven"}, {65535, u"last"}}},
    };
    for (const auto& c : cases) {
        std::vector<StringLine> lines;
        std::string error;
        ASSERT_TRUE(ParseStrings(c.content, lines, error)) << c.what << ": " << error;
        ASSERT_EQ(lines.size(), c.want.size()) << c.what;
        for (std::size_t i = 0; i < lines.size(); ++i) {
            EXPECT_EQ(lines[i].id, c.want[i].id) << c.what;
            EXPECT_EQ(lines[i].text, c.want[i].text) << c.what;
        }
    }
}

TEST(ParseStringsTest, RejectedLinesNameTheLineAndTheFault) {
    const struct {
        std::string content;
        std::string error;
    } cases[] = {
        {"x Text", "line 1: expected \"<id> <text>\""},
        {"# ok\n12abc Text", "line 2: expected"},
        {"-1 Text", "line 1: expected"},
        {"65536 Too big", "line 1: the id must be 0 to 65535"},
        {"1 a\n\n1 b", "line 3: id 1 already given on line 1"},
        {"1 bad \\q", "unknown escape \\q"},
        {"1 ends with \\", "a backslash ends the text"},
        {"1 \xC3(", "malformed UTF-8"},
        {"1 \xED\xA0\x80", "malformed UTF-8"},  // encoded surrogate
        {"1 \xC0\xAF", "malformed UTF-8"},      // overlong
        {"1 \xE2\x82", "malformed UTF-8"},      // cut short at the end
        {"1 a\x01z", "control character"},
    };
    for (const auto& c : cases) {
        std::vector<StringLine> lines;
        std::string error;
        EXPECT_FALSE(ParseStrings(c.content, lines, error)) << c.content;
        EXPECT_THAT(error, HasSubstr(c.error)) << c.content;
    }
}

TEST(ParseBlobNameTest, CommonAndLanguageFiles) {
    const struct {
        const char* name;
        const char* ext;
        bool ok;
        int id;
        int lang;
    } cases[] = {
        {"101.dlg", "dlg", true, 101, 0},     {"101.1036.dlg", "dlg", true, 101, 1036},
        {"20004.png", "png", true, 20004, 0}, {"101.1049.dlg", "dlg", false, 0, 0},
        {"0.dlg", "dlg", false, 0, 0},        {"65536.dlg", "dlg", false, 0, 0},
        {"main.dlg", "dlg", false, 0, 0},     {"101.png", "dlg", false, 0, 0},
        {".dlg", "dlg", false, 0, 0},         {"101..dlg", "dlg", false, 0, 0},
        {"101.dlg.bak", "dlg", false, 0, 0},
    };
    for (const auto& c : cases) {
        std::uint16_t id = 0, lang = 0;
        std::string error;
        EXPECT_EQ(ParseBlobName(c.name, c.ext, id, lang, error), c.ok) << c.name;
        if (c.ok) {
            EXPECT_EQ(id, c.id) << c.name;
            EXPECT_EQ(lang, c.lang) << c.name;
        } else {
            EXPECT_THAT(error, HasSubstr(c.name));
        }
    }
}

class LoadModuleTest : public ::testing::Test {
  protected:
    void SetUp() override {
        char tmpl[] = "/tmp/ovresgen-XXXXXX";
        ASSERT_NE(mkdtemp(tmpl), nullptr);
        dir_ = tmpl;
        Write("strings/1033.txt", "1 One\n");
        Write("dialogs/7.dlg", "common");
        Write("dialogs/7.1036.dlg", "french");
        Write("dialogs/.gitkeep", "");  // hidden files are ignored
    }
    void TearDown() override { std::filesystem::remove_all(dir_); }

    void Write(const std::string& rel, const std::string& bytes) {
        std::filesystem::create_directories((dir_ / rel).parent_path());
        std::ofstream(dir_ / rel, std::ios::binary) << bytes;
    }
    std::string LoadError() {
        Module m;
        std::string error;
        EXPECT_FALSE(LoadModule(dir_, "m", m, error));
        return error;
    }

    std::filesystem::path dir_;
};

TEST_F(LoadModuleTest, ReadsStringsAndBlobs) {
    Module m;
    std::string error;
    ASSERT_TRUE(LoadModule(dir_, "m", m, error)) << error;
    ASSERT_EQ(m.strings.size(), 1u);
    EXPECT_EQ(m.strings.at(1033).at(0).text, u"One");
    ASSERT_EQ(m.blobs.size(), 2u);
    EXPECT_EQ(m.blobs[0].lang_id, 0);
    EXPECT_EQ(m.blobs[1].lang_id, 1036);
    EXPECT_EQ(std::string(m.blobs[1].bytes.begin(), m.blobs[1].bytes.end()), "french");
}

TEST_F(LoadModuleTest, RejectsBrokenSources) {
    const struct {
        const char* what;
        std::string file;
        std::string bytes;
        std::string error;
    } cases[] = {
        {"same id twice", "dialogs/07.dlg", "again", "two files for id 7"},
        {"stray file", "strings/notes.md", "x", "notes.md: expected <langid>.txt"},
        {"unsupported language", "strings/1049.txt", "1 x", "1049.txt"},
        {"empty blob", "images/3.png", "", "3.png: empty file"},
        {"bad line", "strings/1036.txt", "1 ok\nbad", "1036.txt: line 2"},
    };
    for (const auto& c : cases) {
        Write(c.file, c.bytes);
        EXPECT_THAT(LoadError(), HasSubstr(c.error)) << c.what;
        std::filesystem::remove(dir_ / c.file);
    }
    Module m;
    std::string error;
    EXPECT_FALSE(LoadModule(dir_, "Bad-Name", m, error));
}

}  // namespace
}  // namespace ov::resgen
