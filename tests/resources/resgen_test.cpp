// The resource generator's reading of the source files, its checks of the
// names of the ids, and the header it writes from them.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <unistd.h>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "resources/tools/resgen.h"

namespace ov::resgen {
namespace {

using ::testing::HasSubstr;
using ::testing::Not;

// One expected entry of a parsed strings file: its id and its text once escapes are undone and
// UTF-8 is turned into UTF-16.
struct Want {
    int id;
    std::u16string text;
};

// Each case is a whole file. The parsed lines must come out in file order, one for each line that
// is neither a comment nor blank. For example, "5\n6 six" gives two entries, and the first has an
// empty text.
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
    // The count is asserted before the loop indexes both vectors, so a wrong count stops the test
    // instead of reading past the end of c.want.
    for (const auto& c : cases) {
        std::vector<StringLine> lines;
        std::string error;
        // The parser's own error is printed with the case, so a failure shows why the line was
        // refused.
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
    // EXPECT rather than ASSERT, so every case is checked even after one fails.
    for (const auto& c : cases) {
        std::vector<StringLine> lines;
        std::string error;
        EXPECT_FALSE(ParseStrings(c.content, lines, error)) << c.content;
        EXPECT_THAT(error, HasSubstr(c.error)) << c.content;
    }
}

// A name is "<id>.<ext>" for the common file or "<id>.<lang>.<ext>" for a language file, and lang
// 0 marks the common one. Ids 0 and 65536, lang 1049, a wrong extension, an empty part and
// anything after the extension are all refused.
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
            // A refused name must appear in the error, so the message points at the file.
            EXPECT_THAT(error, HasSubstr(c.name));
        }
    }
}

// Each test gets a fresh folder from mkdtemp with a small valid module: one English string, dialog
// 7 with a common and a French file, and a hidden file. TearDown removes the whole tree.
class LoadModuleTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // mkdtemp writes the unique name over the X's in place, so the template must be a writable
        // array, not a string literal.
        char tmpl[] = "/tmp/ovresgen-XXXXXX";
        ASSERT_NE(mkdtemp(tmpl), nullptr);
        dir_ = tmpl;
        Write("strings/1033.txt", "1 One\n");
        Write("dialogs/7.dlg", "common");
        Write("dialogs/7.1036.dlg", "french");
        Write("dialogs/.gitkeep", "");  // hidden files are ignored
    }
    void TearDown() override { std::filesystem::remove_all(dir_); }

    // Parent folders are made first, so any relative path works. Binary mode keeps bytes such as
    // CR and BOM as given, and an existing file is replaced.
    void Write(const std::string& rel, const std::string& bytes) {
        std::filesystem::create_directories((dir_ / rel).parent_path());
        std::ofstream(dir_ / rel, std::ios::binary) << bytes;
    }
    // Expects the load to fail and returns its message. The name "m" is valid, so the fault must
    // lie in the files.
    std::string LoadError() {
        Module m;
        std::string error;
        EXPECT_FALSE(LoadModule(dir_, "m", m, error));
        return error;
    }

    std::filesystem::path dir_;
};

// The two blobs are the common 7.dlg (lang 0) and then 7.1036.dlg; the hidden .gitkeep is not
// counted.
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

// Each case adds one bad file to the valid fixture and expects the load to fail, naming it.
// "dialogs/07.dlg" parses to id 7, so it clashes with 7.dlg.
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
        // The bad file is removed again, so each case starts from the valid set; a leftover file
        // could be reported instead of the next case's fault.
        std::filesystem::remove(dir_ / c.file);
    }
    Module m;
    std::string error;
    // Valid files still fail to load when the module name cannot be a namespace.
    EXPECT_FALSE(LoadModule(dir_, "Bad-Name", m, error));
}

// The accepted names are lower case with digits and single underscores, begin with a letter and
// are not C++ keywords. "integer" passes although it begins with "int", so keywords are matched
// whole.
TEST(ModuleNameTest, OnlyNamesThatCanBeANamespace) {
    const struct {
        const char* name;
        bool ok;
    } cases[] = {
        {"vantrel", true}, {"restest_bad", true}, {"m2", true},   {"", false},
        {"Bad", false},    {"bad-name", false},   {"2nd", false}, {"_lead", false},
        {"a__b", false},   {"int", false},        {"new", false}, {"namespace", false},
        {"integer", true},
    };
    for (const auto& c : cases)
        EXPECT_EQ(IsValidModuleName(c.name), c.ok) << c.name;
}

// A line whose first word is "control" after leading blanks gives its third word as an id, in file
// order, and comment lines are skipped. A missing third word gives nothing, "-1" is kept as -1,
// and "x1" is dropped.
TEST(TemplateControlIdsTest, ThirdWordOfEachControlLine) {
    const struct {
        const char* what;
        std::string text;
        std::vector<int> want;
    } cases[] = {
        {"controls in order, others skipped",
         "dialog 7\ncaption 100\ncontrol static 10 0 0 5 5 text=100\n"
         "control edit\t11 0 0 5 5\n",
         {10, 11}},
        {"comment, CRLF, blanks before",
         "# control static 12 0 0 1 1\r\n  control button 1 0 0 1 1\r\n",
         {1}},
        {"no id, -1 and a word that is no number",
         "control static\ncontrol static -1 0 0 1 1\n"
         "control static x1 0 0 1 1\n",
         {-1}},
        {"not a template", "common 101", {}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(TemplateControlIds(c.text), c.want) << c.what;
}

// A parsed line written back in the form of names.txt, with its line number.
std::string Describe(const NameLine& n) {
    // Indexed by the enum value, so the array must follow NameKind's order: string, dialog,
    // control, image.
    static const char* const kKinds[] = {"string", "dialog", "control", "image"};
    std::string out = kKinds[static_cast<int>(n.kind)];
    // Only controls print templates, and an empty list prints as "*", as names.txt writes a
    // control tied to no template.
    if (n.kind == NameKind::kControl) {
        std::string templates;
        for (std::uint16_t t : n.templates)
            templates += (templates.empty() ? "" : ",") + std::to_string(t);
        out += " " + (templates.empty() ? "*" : templates);
    }
    // The line number after "@" lets each case check which line the parser recorded, not only what
    // it read.
    out += " " + std::to_string(n.id) + " " + n.name + (n.planned ? " planned" : "");
    return out + " @" + std::to_string(n.line);
}

TEST(ParseNamesTest, AcceptedLines) {
    const struct {
        const char* what;
        std::string content;
        std::string want;
    } cases[] = {
        {"string", "string 7000 Ok\n", "string 7000 Ok @1"},
        {"string id 0", "string 0 Zero", "string 0 Zero @1"},
        {"comments, blank lines, tabs, CRLF, BOM",
         "\xEF\xBB\xBF# names\r\n\r\n\tdialog  103\tPrinterInfoPage   # the page\r\n",
         "dialog 103 PrinterInfoPage @3"},
        {"planned dialog", "dialog 125 MachineCheckPage planned",
         "dialog 125 MachineCheckPage planned @1"},
        {"control of one template", "control 103 1500 PrinterInfoList",
         "control 103 1500 PrinterInfoList @1"},
        {"control of two templates", "control 130,131 1 Ok", "control 130,131 1 Ok @1"},
        {"control of any template", "control * 54 FocusSink", "control * 54 FocusSink @1"},
        {"planned control", "control 153 122 TonerHeading planned # soon",
         "control 153 122 TonerHeading planned @1"},
        {"image, digits in the name", "image 20004 ErrorIcon32", "image 20004 ErrorIcon32 @1"},
        {"a number in the name that is not the id", "string 2062 Tray1Jam",
         "string 2062 Tray1Jam @1"},
    };
    for (const auto& c : cases) {
        std::vector<NameLine> names;
        std::string error;
        ASSERT_TRUE(ParseNames(c.content, names, error)) << c.what << ": " << error;
        ASSERT_EQ(names.size(), 1u) << c.what;
        EXPECT_EQ(Describe(names[0]), c.want) << c.what;
    }
}

// The same name or id in another kind, and one control id in different
// templates, are all fine together.
TEST(ParseNamesTest, KindsAndTemplatesKeepNamesApart) {
    std::vector<NameLine> names;
    std::string error;
    // All six lines pass: a name or an id need only be unique within its kind, and a control id
    // only within one template.
    EXPECT_TRUE(
        ParseNames("string 1500 PrinterInfoList\n"
                   "control 103 1500 PrinterInfoList\n"
                   "dialog 1500 Other\n"
                   "control 104 1500 OtherList\n"
                   "control 130 1 Ok\n"
                   "control 131 1 SelectOk\n",
                   names, error))
        << error;
    EXPECT_EQ(names.size(), 6u);
}

// Strings may use id 0, but dialogs and images start at 1. A name must be one CamelCase word, and
// digits in it may not spell the id: "Sink054" still carries 54. Two control ids clash when their
// template lists share a dialog or either one is "*".
TEST(ParseNamesTest, RejectedLinesNameTheLineAndTheFault) {
    const struct {
        std::string content;
        std::string error;
    } cases[] = {
        {"strng 7000 Ok", "line 1: unknown kind \"strng\""},
        {"# ok\nstring 7000", "line 2: expected \"string <id> <Name>\""},
        {"string Ok 7000", "line 1: the id must be 0 to 65535"},
        {"string 65536 Big", "line 1: the id must be 0 to 65535"},
        {"string -1 Negative", "line 1: the id must be 0 to 65535"},
        {"dialog 0 Nothing", "line 1: the id must be 1 to 65535"},
        {"image 0 Nothing", "line 1: the id must be 1 to 65535"},
        {"string 7000 Ok Cancel", "line 1: \"Cancel\" after the name"},
        {"string 7000 Ok planned", "line 1: only dialogs and controls can be planned"},
        {"image 150 Banner planned", "line 1: only dialogs and controls can be planned"},
        {"control 1500 PrinterInfoList", "line 1: expected \"control <templates> <id> <Name>"},
        {"control 103; 1500 List", "line 1: expected \"*\" or dialog ids joined by commas"},
        {"control 103,,104 1500 List", "line 1: expected \"*\" or dialog ids"},
        {"control 0 1500 List", "line 1: expected \"*\" or dialog ids"},
        {"control 103,103 1500 List", "line 1: dialog 103 is listed twice"},
        {"control * 54 FocusSink planned", "line 1: a \"*\" control cannot be planned"},
        {"string 7000 ok", "line 1: name \"ok\": a CamelCase word"},
        {"string 7000 OK_BUTTON", "line 1: name \"OK_BUTTON\": a CamelCase word"},
        {"string 7000 7000", "line 1: name \"7000\": a CamelCase word"},
        {"string 7000 Caf\xC3\xA9", "line 1: name \"Caf\xC3\xA9\": a CamelCase word"},
        {"dialog 153 Page153", "line 1: name Page153 carries the id 153"},
        {"control 103 54 Sink054", "line 1: name Sink054 carries the id 54"},
        {"string 1 Ok\nstring 2 Ok", "line 2: string name Ok already given on line 1"},
        {"string 1 Ok\n\nstring 1 Yes", "line 3: string 1 already named Ok on line 1"},
        {"image 5 Logo\nimage 5 Banner", "line 2: image 5 already named Logo on line 1"},
        {"control 7 10 A\ncontrol 8 11 A", "line 2: control name A already given on line 1"},
        {"control 7,8 10 A\ncontrol 8 10 B", "line 2: control 10 already named A on line 1"},
        {"control * 10 A\ncontrol 8 10 B", "line 2: control 10 already named A on line 1"},
        {"control 8 10 A\ncontrol * 10 B", "line 2: control 10 already named A on line 1"},
    };
    // EXPECT rather than ASSERT, so every case is checked even after one fails.
    for (const auto& c : cases) {
        std::vector<NameLine> names;
        std::string error;
        EXPECT_FALSE(ParseNames(c.content, names, error)) << c.content;
        EXPECT_THAT(error, HasSubstr(c.error)) << c.content;
    }
}

// A module whose names are checked against its sources: string 2 is empty in
// English and 3 only in French; template 7 holds controls 10 and 11 but its
// French file only 10, template 8 holds 10, and template 9 has only a German
// file, with control 10.
class NamesTest : public LoadModuleTest {
  protected:
    // The base SetUp runs first, and then its strings and dialog 7 files are overwritten with the
    // module described above; the hidden file stays.
    void SetUp() override {
        LoadModuleTest::SetUp();
        Write("strings/1033.txt", "1 One\n2\n");
        Write("strings/1036.txt", "1 Un\n3 Trois\n");
        Write("dialogs/7.dlg",
              "dialog 7\ncontrol static 10 0 0 9 9\ncontrol edit 11 0 0 9 9\n"
              "# control button 12 0 0 9 9\n");
        Write("dialogs/7.1036.dlg", "dialog 7\ncontrol static 10 0 0 9 9\n");
        Write("dialogs/8.dlg", "dialog 8\ncontrol static 10 0 0 9 9\n");
        Write("dialogs/9.1031.dlg", "dialog 9\ncontrol static 10 0 0 9 9\n");
        Write("images/3.png", "png");
    }
};

// All ten names pass. Planned dialog 20 has no file, planned control 12 appears only in a
// commented line of 7.dlg, control 8 11 is planned because 8.dlg lacks 11, and a "*" control is
// checked against no template. Names keep file order, so index 4 is the fifth line.
TEST_F(NamesTest, NamesThatMatchTheSources) {
    Write("names.txt",
          "string 1 One\n"
          "dialog 7 Form\n"
          "dialog 9 GermanForm       # a language file is a file too\n"
          "dialog 20 Later planned\n"
          "control 7,8 10 Label\n"
          "control 9 10 GermanLabel\n"
          "control 8 11 Later planned\n"
          "control 7 12 Button planned  # only in a comment of the template\n"
          "control * 99 Anywhere\n"
          "image 3 Icon\n");
    Module m;
    std::string error;
    ASSERT_TRUE(LoadModule(dir_, "m", m, error)) << error;
    ASSERT_EQ(m.names.size(), 10u);
    EXPECT_EQ(m.names[4].name, "Label");
    EXPECT_EQ(m.names[4].templates, (std::vector<std::uint16_t>{7, 8}));
}

// A control must be in the common file and in every language file of each listed template: 11 is
// in 7.dlg but not in 7.1036.dlg. A planned control is refused once any listed template holds it.
TEST_F(NamesTest, NamesThatDoNotMatchTheSourcesStopTheBuild) {
    const struct {
        const char* what;
        std::string names;
        std::string error;
    } cases[] = {
        {"string only in French", "string 3 Three", "line 1: string 3 is not in the English"},
        {"empty English string", "string 2 Two", "line 1: string 2 is empty in the English"},
        {"unknown string", "# first\n\nstring 9 Nine", "line 3: string 9 is not in the English"},
        {"dialog without a file", "dialog 5 Missing", "line 1: no dialogs/5.dlg"},
        {"planned dialog that has a file", "dialog 7 Form planned",
         "line 1: dialog 7 is planned, but dialogs/7.dlg is there now"},
        {"image without a file", "image 4 Icon", "line 1: no images/4.png"},
        {"image with a dialog's id", "image 7 Icon", "line 1: no images/7.png"},
        {"control of a missing template", "control 7,5 10 Label",
         "line 1: control 10: there is no dialogs/5.dlg"},
        {"control of a planned template", "dialog 20 Later planned\ncontrol 20 10 Label",
         "line 2: control 10: there is no dialogs/20.dlg"},
        {"control not in the template", "control 8 11 Edit",
         "line 1: control 11 is not in dialogs/8.dlg"},
        {"control only in a comment", "control 7 12 Button",
         "line 1: control 12 is not in dialogs/7.dlg"},
        {"control missing from a language file", "control 7 11 Edit",
         "line 1: control 11 is not in dialogs/7.1036.dlg"},
        {"planned control that is there", "control 8,7 10 Label planned",
         "line 1: control 10 is planned, but dialogs/8.dlg holds it now"},
        {"a fault of the text alone", "string 1 One\nstring 1 Uno",
         "line 2: string 1 already named One on line 1"},
    };
    // Write replaces names.txt whole, so each case needs no cleanup. Every error is prefixed with
    // "names.txt: " and the line.
    for (const auto& c : cases) {
        Write("names.txt", c.names);
        const std::string error = LoadError();
        EXPECT_THAT(error, HasSubstr("names.txt: " + c.error)) << c.what;
    }
}

// Texts that could break out of a comment or smuggle characters into the
// header: each lands in its comment on one line, quoted and in plain ASCII.
TEST(EmitIdsHeaderTest, EnglishTextsInCommentsAreEscapedAndCut) {
    const struct {
        const char* what;
        std::u16string text;
        std::string comment;
    } cases[] = {
        {"plain", u"OK", "// \"OK\""},
        {"quote, tab and line end", u"Say \"hi\"\tnow\nor later",
         "// \"Say \\\"hi\\\"\\tnow\\nor later\""},
        {"backslash at the end", u"ends with \\", "// \"ends with \\\\\""},
        {"non-ASCII, outside the BMP, direction override", u"Caf\u00E9 \U0001F600 \u202Eevil",
         "// \"Caf\\u00E9 \\U0001F600 \\u202Eevil\""},
        {"control character", u"a\u0001b", "// \"a\\u0001b\""},
        {"sixty characters are kept", std::u16string(60, u'x'),
         "// \"" + std::string(60, 'x') + "\"\n"},
        {"longer texts are cut", std::u16string(61, u'x'),
         "// \"" + std::string(57, 'x') + "...\"\n"},
        {"a cut never splits a character", std::u16string(56, u'x') + u"\U0001F600\U0001F600xxxxx",
         "// \"" + std::string(56, 'x') + "\\U0001F600...\"\n"},
    };
    // Each case builds a module with English string 7 named Text, so the header line is kText's.
    // Length counts characters, not UTF-16 units. With 56 x's, two emoji and five x's there are 63
    // characters, more than 60. So the first 57 are kept: the x's and one whole emoji, then "...".
    for (const auto& c : cases) {
        Module m;
        m.name = "m";
        m.strings[1033].push_back({7, c.text, 1});
        // The fields follow Describe's reading: kind, id, name, templates, planned, line.
        m.names.push_back({NameKind::kString, 7, "Text", {}, false, 1});
        const std::string header = EmitIdsHeader(m);
        EXPECT_THAT(header, HasSubstr("inline constexpr std::uint32_t kText = 7;  " + c.comment))
            << c.what;
        // Nothing outside printable ASCII and line ends.
        for (char ch : header) {
            // The cast keeps bytes above 0x7F from comparing as negative where char is signed, and
            // +u prints the byte as a number.
            const auto u = static_cast<unsigned char>(ch);
            EXPECT_TRUE(ch == '\n' || (u >= 0x20 && u < 0x7F)) << c.what << ": byte " << +u;
        }
    }
}

// Names are grouped by kind in the order str, dlg, ctl, img, whatever their order in m.names, and
// they keep their own order within a kind. "Ok" as both a string and a control is fine because
// each kind has its own namespace.
TEST(EmitIdsHeaderTest, OneNamespacePerKindWithTheirComments) {
    Module m;
    m.name = "sample";
    m.strings[1033].push_back({7000, u"OK", 1});
    m.names = {
        {NameKind::kControl, 1, "Ok", {130, 131}, false, 1},
        {NameKind::kString, 7000, "Ok", {}, false, 2},
        {NameKind::kImage, 150, "Banner", {}, false, 3},
        {NameKind::kDialog, 103, "InfoPage", {}, false, 4},
        {NameKind::kDialog, 104, "MenuPage", {}, true, 5},
        {NameKind::kControl, 1500, "InfoList", {103}, false, 6},
        {NameKind::kControl, 54, "FocusSink", {}, false, 7},
        {NameKind::kControl, 122, "Heading", {103}, true, 8},
    };
    const std::string header = EmitIdsHeader(m);
    const std::string want =
        "namespace ov::res::sample {\n"
        "\n"
        "// String ids, with the start of the English text.\n"
        "namespace str {\n"
        "inline constexpr std::uint32_t kOk = 7000;  // \"OK\"\n"
        "}  // namespace str\n"
        "\n"
        "// Dialog template ids.\n"
        "namespace dlg {\n"
        "inline constexpr int kInfoPage = 103;\n"
        "inline constexpr int kMenuPage = 104;  // no template yet\n"
        "}  // namespace dlg\n"
        "\n"
        "// Control ids, with the templates that hold them.\n"
        "namespace ctl {\n"
        "inline constexpr int kOk = 1;  // dialogs 130, 131\n"
        "inline constexpr int kInfoList = 1500;  // dialog 103\n"
        "inline constexpr int kFocusSink = 54;  // not tied to one template\n"
        "inline constexpr int kHeading = 122;  // dialog 103, not in it yet\n"
        "}  // namespace ctl\n"
        "\n"
        "// Image ids.\n"
        "namespace img {\n"
        "inline constexpr int kBanner = 150;\n"
        "}  // namespace img\n"
        "\n"
        "}  // namespace ov::res::sample\n";
    // A substring match allows the lines before the namespace, which the next two checks look for.
    EXPECT_THAT(header, HasSubstr(want));
    EXPECT_THAT(header, HasSubstr("#pragma once\n"));
    EXPECT_THAT(header, HasSubstr("#include <cstdint>\n"));
}

// The namespaces are written even when empty, so code that names str, dlg, ctl or img compiles for
// a module without names.txt.
TEST(EmitIdsHeaderTest, AModuleWithoutNamesHasEmptyNamespaces) {
    Module m;
    m.name = "plain";
    m.strings[1033].push_back({1, u"One", 1});
    const std::string header = EmitIdsHeader(m);
    EXPECT_THAT(header, HasSubstr("namespace ov::res::plain {"));
    EXPECT_THAT(header, HasSubstr("namespace str {\n}  // namespace str"));
    EXPECT_THAT(header, Not(HasSubstr("inline constexpr")));
}

class WriteOutputTest : public ::testing::Test {
  protected:
    // Each test writes under its own mkdtemp folder, removed in TearDown.
    void SetUp() override {
        char tmpl[] = "/tmp/ovresgen-out-XXXXXX";
        ASSERT_NE(mkdtemp(tmpl), nullptr);
        dir_ = tmpl;
    }
    void TearDown() override { std::filesystem::remove_all(dir_); }

    // Reads the file's bytes unchanged, so a comparison sees exactly what was written.
    std::string Read(const std::filesystem::path& path) {
        std::ifstream in(path, std::ios::binary);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }

    std::filesystem::path dir_;
};

// An unchanged file keeps its time stamp, so that nothing that includes it is
// rebuilt; a changed one is replaced. Either way no temporary file is left.
TEST_F(WriteOutputTest, RewritesOnlyWhatChanged) {
    // Two folders on this path do not exist yet.
    const std::filesystem::path file = dir_ / "generated" / "resources" / "m_ids.h";
    std::string error;
    ASSERT_TRUE(WriteOutput(file, "first", true, error)) << error;  // makes the folders
    EXPECT_EQ(Read(file), "first");

    // The time stamp is set an hour back, so any rewrite shows as a different time.
    const auto old_time = std::filesystem::file_time_type::clock::now() - std::chrono::hours(1);
    std::filesystem::last_write_time(file, old_time);
    ASSERT_TRUE(WriteOutput(file, "first", true, error)) << error;
    EXPECT_EQ(std::filesystem::last_write_time(file), old_time);

    // With the third argument false, the same content is written again and the time changes. That
    // argument alone decides whether an unchanged file is left alone.
    ASSERT_TRUE(WriteOutput(file, "first", false, error)) << error;
    EXPECT_NE(std::filesystem::last_write_time(file), old_time);

    ASSERT_TRUE(WriteOutput(file, "second", true, error)) << error;
    EXPECT_EQ(Read(file), "second");
    // Looks for a leftover named like the file plus ".tmp", beside it.
    EXPECT_FALSE(std::filesystem::exists(file.string() + ".tmp"));
}

// The error must contain the path that could not be written.
TEST_F(WriteOutputTest, NamesTheFileItCannotWrite) {
    std::filesystem::create_directories(dir_ / "taken");
    std::string error;
    // A folder stands where the file should go.
    EXPECT_FALSE(WriteOutput(dir_ / "taken", "x", true, error));
    EXPECT_THAT(error, HasSubstr("taken"));
}

}  // namespace
}  // namespace ov::resgen
