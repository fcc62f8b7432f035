// ovreg's commands on a registry folder of the test's own.

#include "outside/regtool/regtool.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "platform/registry/file_registry.h"

namespace ov::regtool {
namespace {

namespace fs = std::filesystem;

// Each test gets its own registry folder under the system temp directory, named with the process
// id; anything left there is removed first, so a run never sees earlier hive files, and the
// destructor removes it again.
class RegToolTest : public ::testing::Test {
  protected:
    RegToolTest() : dir_(fs::temp_directory_path() / ("ovreg-test-" + std::to_string(::getpid()))) {
        fs::remove_all(dir_);
        fs::create_directories(dir_);
    }
    ~RegToolTest() override { fs::remove_all(dir_); }

    struct Said {
        int code;
        std::string out;
        std::string err;
    };
    // A new FileRegistry is built on `dir_` for every command, so each call sees only what earlier
    // commands left in the hive files on disk, as separate ovreg runs would.
    Said Ovreg(const std::vector<std::string>& args) {
        reg::FileRegistry registry(dir_);
        Said s{};
        s.code = regtool::Run(args, registry, &s.out, &s.err);
        return s;
    }

    fs::path dir_;
};

TEST_F(RegToolTest, SetsReadsAndDeletesValues) {
    const std::string key = "HKLM\\SOFTWARE\\Orvo\\Vigilor";
    struct Case {
        std::vector<std::string> set;
        std::string shown;
    };
    // LangID is set twice, first in decimal and then in hex; `get` always shows the decimal value
    // with its hex form, e.g. 1036 is shown as "(0x40c)" and 0x409 as 1033. The "@" name and text
    // holding UTF-8 and quotes must come back exactly as given.
    const Case cases[] = {
        {{"LangID", "dword:1036"}, "LangID = dword:1036 (0x40c)\n"},
        {{"LangID", "dword:0x409"}, "LangID = dword:1033 (0x409)\n"},
        {{"HELPPATH", "sz:/opt/help/"}, "HELPPATH = sz:/opt/help/\n"},
        {{"@", "sz:caf\xC3\xA9 \"x\""}, "@ = sz:caf\xC3\xA9 \"x\"\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.set[1]);
        EXPECT_EQ(Ovreg({"set", key, c.set[0], c.set[1]}).code, kExitOk);
        // The key is written with the short root "HKLM" and read with the long one, so both
        // spellings must reach the same key.
        const Said got = Ovreg({"get", "HKEY_LOCAL_MACHINE\\SOFTWARE\\Orvo\\Vigilor", c.set[0]});
        EXPECT_EQ(got.code, kExitOk) << got.err;
        EXPECT_EQ(got.out, c.shown);
    }
    // The programs read what ovreg wrote.
    reg::FileRegistry registry(dir_);
    // Only the last LangID survives the loop, 0x409 = 1033, read here through reg::ReadDword
    // rather than through ovreg.
    reg::DWORD lang = 0;
    EXPECT_EQ(reg::ReadDword(registry, reg::HKEY_LOCAL_MACHINE, u"SOFTWARE\\Orvo\\Vigilor",
                             u"LangID", &lang),
              reg::ERROR_SUCCESS);
    EXPECT_EQ(lang, 1033u);

    // `keys` lists the subkeys of the given key, one per line.
    EXPECT_EQ(Ovreg({"keys", "HKLM\\SOFTWARE\\Orvo"}).out, "Vigilor\n");
    EXPECT_EQ(Ovreg({"delete", key, "HELPPATH"}).code, kExitOk);
    const Said gone = Ovreg({"get", key, "HELPPATH"});
    EXPECT_EQ(gone.code, kExitFailed);
    EXPECT_EQ(gone.err, "ovreg: " + key + " HELPPATH: no such key or value\n");
}

TEST_F(RegToolTest, RefusesWhatItCannotDoAndChangesNothing) {
    const std::string key = "HKCU\\Software\\Test";
    ASSERT_EQ(Ovreg({"set", key, "Kept", "dword:7"}).code, kExitOk);
    // The hive is captured after one good `set`, so the check after the loop shows that every
    // refused command leaves the file byte for byte as it was.
    const fs::path hive = dir_ / "HKEY_CURRENT_USER.reg";
    std::ifstream before_in(hive);
    const std::string before((std::istreambuf_iterator<char>(before_in)), {});
    // The usage errors are a missing command, missing value name, unknown command, unaccepted
    // root, a dword of 2^32 (one past the 32-bit range), trailing garbage, an empty number and a
    // value without a type. Only a missing value or key gives kExitFailed.
    const struct {
        std::vector<std::string> args;
        int code;
    } cases[] = {
        {{}, kExitUsage},
        {{"get", key}, kExitUsage},
        {{"frobnicate", key, "x"}, kExitUsage},
        {{"get", "HKEY_USERS\\x", "y"}, kExitUsage},
        {{"set", key, "Kept", "dword:4294967296"}, kExitUsage},
        {{"set", key, "Kept", "dword:12abc"}, kExitUsage},
        {{"set", key, "Kept", "dword:"}, kExitUsage},
        {{"set", key, "Kept", "8"}, kExitUsage},
        {{"get", key, "Missing"}, kExitFailed},
        {{"keys", "HKCU\\No\\Such\\Key"}, kExitFailed},
    };
    // Every refusal prints nothing on standard output and some message on standard error.
    for (const auto& c : cases) {
        const Said s = Ovreg(c.args);
        EXPECT_EQ(s.code, c.code) << ::testing::PrintToString(c.args);
        EXPECT_EQ(s.out, "");
        EXPECT_NE(s.err, "");
    }
    std::ifstream after_in(hive);
    EXPECT_EQ(std::string((std::istreambuf_iterator<char>(after_in)), {}), before);
}

// A hive that cannot be read is named with its file and line and is never
// rewritten by a change.
TEST_F(RegToolTest, ABrokenHiveIsNamedAndLeftAlone) {
    const fs::path hive = dir_ / "HKEY_LOCAL_MACHINE.reg";
    // The section header on the third line has no closing bracket, so both a write and a read must
    // fail and name the file with ":3:".
    const std::string broken = "Windows Registry Editor Version 5.00\n\n[HKEY_LOCAL_MACHINE\\A\n";
    std::ofstream(hive) << broken;
    for (const std::vector<std::string>& args :
         {std::vector<std::string>{"set", "HKLM\\A", "x", "dword:1"},
          std::vector<std::string>{"get", "HKLM\\A", "x"}}) {
        const Said s = Ovreg(args);
        EXPECT_EQ(s.code, kExitFailed);
        EXPECT_NE(s.err.find("the registry file cannot be read (" + hive.string() + ":3: "),
                  std::string::npos)
            << s.err;
    }
    // The failed `set` must not have rewritten the broken file.
    std::ifstream in(hive);
    EXPECT_EQ(std::string((std::istreambuf_iterator<char>(in)), {}), broken);
}

}  // namespace
}  // namespace ov::regtool
