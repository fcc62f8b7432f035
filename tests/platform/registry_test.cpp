// The registry: keys and values in memory and in hive files, what they
// refuse, and how a hive is shared between processes.

#include "platform/registry/registry.h"

#include <grp.h>
#include <gtest/gtest.h>
#include <pwd.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "platform/registry/file_registry.h"
#include "platform/registry/memory_registry.h"
#include "platform/text/text.h"

namespace ov::reg {
namespace {

namespace fs = std::filesystem;

// A fresh OVROOT for each test, removed afterwards.
class TempRoot {
  public:
    TempRoot() {
        std::string pattern = (fs::temp_directory_path() / "ovreg-XXXXXX").string();
        dir_ = ::mkdtemp(pattern.data());
        if (const char* old = std::getenv("OVROOT")) previous_ = old;
        ::setenv("OVROOT", dir_.c_str(), 1);
    }
    ~TempRoot() {
        if (previous_)
            ::setenv("OVROOT", previous_->c_str(), 1);
        else
            ::unsetenv("OVROOT");
        std::error_code ec;
        fs::remove_all(dir_, ec);
    }
    const fs::path& dir() const { return dir_; }

  private:
    fs::path dir_;
    std::optional<std::string> previous_;
};

std::string ReadFile(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

void WriteFile(const fs::path& file, std::string_view bytes) {
    fs::create_directories(file.parent_path());
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

std::vector<BYTE> Bytes(std::initializer_list<int> v) {
    std::vector<BYTE> out;
    for (int b : v)
        out.push_back(static_cast<BYTE>(b));
    return out;
}

// UTF-16LE bytes of `s`, without a terminator.
std::vector<BYTE> Utf16(std::u16string_view s) {
    std::vector<BYTE> out;
    for (char16_t c : s) {
        out.push_back(static_cast<BYTE>(c & 0xFF));
        out.push_back(static_cast<BYTE>(c >> 8));
    }
    return out;
}

constexpr std::u16string_view kVigilor = u"SOFTWARE\\Orvo\\Vigilor";

// ---------------------------------------------------------------- Calls, on both implementations

enum class Kind { kFile, kMemory };

class RegistryCallsTest : public ::testing::TestWithParam<Kind> {
  protected:
    RegistryCallsTest() {
        if (GetParam() == Kind::kFile)
            reg_ = std::make_unique<FileRegistry>();
        else
            reg_ = std::make_unique<MemoryRegistry>();
    }

    // Creates `path` under HKLM and returns a handle with all rights.
    HKEY Create(std::u16string_view path) {
        HKEY key{};
        EXPECT_EQ(reg_->RegCreateKeyExW(HKEY_LOCAL_MACHINE, path, KEY_ALL_ACCESS, &key, nullptr),
                  ERROR_SUCCESS);
        return key;
    }

    TempRoot root_;
    std::unique_ptr<Registry> reg_;
};

INSTANTIATE_TEST_SUITE_P(Both, RegistryCallsTest, ::testing::Values(Kind::kFile, Kind::kMemory),
                         [](const auto& info) {
                             return info.param == Kind::kFile ? "File" : "Memory";
                         });

TEST_P(RegistryCallsTest, QueryFollowsTheSizeProtocol) {
    HKEY key = Create(kVigilor);
    ASSERT_EQ(SetString(*reg_, key, u"HELPPATH", u"abc"), ERROR_SUCCESS);  // 8 bytes with NUL
    ASSERT_EQ(SetDword(*reg_, key, u"LangID", 1036), ERROR_SUCCESS);
    ASSERT_EQ(SetBinary(*reg_, key, u"Blob", Bytes({1, 2, 3})), ERROR_SUCCESS);

    struct Case {
        const char16_t* name;
        DWORD type;
        DWORD needed;
    };
    for (const Case c : {Case{u"HELPPATH", REG_SZ, 8}, Case{u"LangID", REG_DWORD, 4},
                         Case{u"Blob", REG_BINARY, 3}}) {
        SCOPED_TRACE(std::string(c.name, c.name + std::char_traits<char16_t>::length(c.name)));
        DWORD type = 0, size = 0;
        // No buffer: the needed size, and success.
        EXPECT_EQ(reg_->RegQueryValueExW(key, c.name, &type, nullptr, &size), ERROR_SUCCESS);
        EXPECT_EQ(type, c.type);
        EXPECT_EQ(size, c.needed);
        // One byte short: more data, the needed size, the buffer untouched.
        std::vector<BYTE> buf(16, 0xEE);
        size = c.needed - 1;
        type = 0;
        EXPECT_EQ(reg_->RegQueryValueExW(key, c.name, &type, buf.data(), &size), ERROR_MORE_DATA);
        EXPECT_EQ(size, c.needed);
        EXPECT_EQ(type, c.type);
        EXPECT_EQ(buf, std::vector<BYTE>(16, 0xEE));
        // Exact and larger buffers: the data and its size.
        for (DWORD given : {c.needed, DWORD{16}}) {
            size = given;
            EXPECT_EQ(reg_->RegQueryValueExW(key, c.name, nullptr, buf.data(), &size),
                      ERROR_SUCCESS);
            EXPECT_EQ(size, c.needed);
        }
    }
    BYTE one[1];
    EXPECT_EQ(reg_->RegQueryValueExW(key, u"LangID", nullptr, one, nullptr),
              ERROR_INVALID_PARAMETER);
    EXPECT_EQ(reg_->RegQueryValueExW(key, u"Missing", nullptr, nullptr, nullptr),
              ERROR_FILE_NOT_FOUND);
    EXPECT_EQ(reg_->RegQueryValueExW(key, u"", nullptr, nullptr, nullptr), ERROR_FILE_NOT_FOUND);
    reg_->RegCloseKey(key);
}

TEST_P(RegistryCallsTest, StringsAreStoredWithOneTerminator) {
    HKEY key = Create(kVigilor);
    struct Case {
        std::vector<BYTE> given;
        std::u16string stored;
    } cases[] = {
        {Utf16(u"ab"), u"ab"},                           // size without the NUL
        {Utf16(std::u16string(u"ab\0", 3)), u"ab"},      // with it
        {Utf16(std::u16string(u"ab\0cd\0", 6)), u"ab"},  // text ends at the first NUL
        {[] {
             auto b = Utf16(u"ab");
             b.push_back('c');
             return b;
         }(),
         u"ab"},  // odd size
        {{}, u""},
    };
    for (const auto& c : cases) {
        ASSERT_EQ(reg_->RegSetValueExW(key, u"", REG_SZ, c.given.data(),
                                       static_cast<DWORD>(c.given.size())),
                  ERROR_SUCCESS);
        DWORD size = 0;
        ASSERT_EQ(reg_->RegQueryValueExW(key, u"", nullptr, nullptr, &size), ERROR_SUCCESS);
        EXPECT_EQ(size, (c.stored.size() + 1) * 2);
        std::u16string text;
        EXPECT_EQ(QueryString(*reg_, key, u"", 520, &text), ERROR_SUCCESS);
        EXPECT_EQ(text, c.stored);
    }
    reg_->RegCloseKey(key);
}

TEST_P(RegistryCallsTest, NamesIgnoreCaseAndKeepTheirFirstSpelling) {
    HKEY key = Create(u"SOFTWARE\\Orvo\\Vigilor\\Printers\\Orvo 7730cx");
    ASSERT_EQ(SetDword(*reg_, key, u"LangID", 1031), ERROR_SUCCESS);
    ASSERT_EQ(SetDword(*reg_, key, u"LANGID", 1040), ERROR_SUCCESS);  // same value
    reg_->RegCloseKey(key);

    DWORD disposition = 0;
    HKEY again{};
    ASSERT_EQ(reg_->RegCreateKeyExW(HKEY_LOCAL_MACHINE, u"Software\\ORVO\\vigilor\\printers",
                                    KEY_ALL_ACCESS, &again, &disposition),
              ERROR_SUCCESS);
    EXPECT_EQ(disposition, REG_OPENED_EXISTING_KEY);
    std::vector<std::u16string> names;
    ASSERT_EQ(EnumSubkeys(*reg_, again, &names), ERROR_SUCCESS);
    EXPECT_EQ(names, std::vector<std::u16string>{u"Orvo 7730cx"});
    DWORD lang = 0;
    EXPECT_EQ(ReadDword(*reg_, again, u"ORVO 7730CX", u"langid", &lang), ERROR_SUCCESS);
    EXPECT_EQ(lang, 1040u);
    reg_->RegCloseKey(again);

    // The roots' names are no part of a path.
    HKEY wrong{};
    EXPECT_EQ(reg_->RegOpenKeyExW(HKEY_CURRENT_USER, kVigilor, KEY_READ, &wrong),
              ERROR_FILE_NOT_FOUND);
}

TEST_P(RegistryCallsTest, EnumerationRunsInNameOrderAndEnds) {
    HKEY printers = Create(u"SOFTWARE\\Orvo\\Vigilor\\Printers");
    for (std::u16string_view name : {u"beta", u"Alpha", u"gamma"}) {
        HKEY k{};
        ASSERT_EQ(reg_->RegCreateKeyExW(printers, name, KEY_ALL_ACCESS, &k, nullptr),
                  ERROR_SUCCESS);
        reg_->RegCloseKey(k);
    }
    char16_t buf[16];
    const char16_t* expected[] = {u"Alpha", u"beta", u"gamma"};
    for (DWORD i = 0; i < 3; ++i) {
        DWORD chars = 16;
        ASSERT_EQ(reg_->RegEnumKeyExW(printers, i, buf, &chars), ERROR_SUCCESS);
        EXPECT_EQ(std::u16string(buf), expected[i]);
        EXPECT_EQ(chars, std::u16string_view(expected[i]).size());
    }
    DWORD chars = 16;
    EXPECT_EQ(reg_->RegEnumKeyExW(printers, 3, buf, &chars), ERROR_NO_MORE_ITEMS);
    chars = 5;  // "Alpha" needs 6 with its NUL
    EXPECT_EQ(reg_->RegEnumKeyExW(printers, 0, buf, &chars), ERROR_MORE_DATA);
    EXPECT_EQ(chars, 5u);

    HKEY read_only{};
    ASSERT_EQ(reg_->RegOpenKeyExW(printers, u"", KEY_QUERY_VALUE, &read_only), ERROR_SUCCESS);
    chars = 16;
    EXPECT_EQ(reg_->RegEnumKeyExW(read_only, 0, buf, &chars), ERROR_ACCESS_DENIED);
    reg_->RegCloseKey(read_only);
    reg_->RegCloseKey(printers);
}

TEST_P(RegistryCallsTest, DeleteRules) {
    HKEY printer = Create(u"Software\\Orvo\\Vigilor\\P1\\PSW");
    ASSERT_EQ(SetDword(*reg_, printer, u"PSWPosX", 10), ERROR_SUCCESS);

    const std::u16string parent = u"Software\\Orvo\\Vigilor\\P1";
    EXPECT_EQ(reg_->RegDeleteKeyW(HKEY_LOCAL_MACHINE, parent), ERROR_ACCESS_DENIED);  // has PSW
    EXPECT_EQ(reg_->RegDeleteKeyW(HKEY_LOCAL_MACHINE, parent + u"\\Nope"), ERROR_FILE_NOT_FOUND);
    EXPECT_EQ(reg_->RegDeleteKeyW(HKEY_LOCAL_MACHINE, u""), ERROR_INVALID_PARAMETER);
    EXPECT_EQ(reg_->RegDeleteKeyW(HKEY_LOCAL_MACHINE, parent + u"\\psw"), ERROR_SUCCESS);
    EXPECT_EQ(reg_->RegDeleteKeyW(HKEY_LOCAL_MACHINE, parent), ERROR_SUCCESS);

    // The handle outlives its key.
    DWORD x = 0;
    EXPECT_EQ(QueryDword(*reg_, printer, u"PSWPosX", &x), ERROR_KEY_DELETED);
    EXPECT_EQ(SetDword(*reg_, printer, u"PSWPosX", 1), ERROR_KEY_DELETED);
    EXPECT_EQ(reg_->RegCloseKey(printer), ERROR_SUCCESS);
    HKEY gone{};
    EXPECT_EQ(reg_->RegOpenKeyExW(HKEY_LOCAL_MACHINE, parent, KEY_READ, &gone),
              ERROR_FILE_NOT_FOUND);

    HKEY key = Create(kVigilor);
    ASSERT_EQ(SetDword(*reg_, key, u"LangID", 1033), ERROR_SUCCESS);
    EXPECT_EQ(reg_->RegDeleteValueW(key, u"langid"), ERROR_SUCCESS);
    EXPECT_EQ(reg_->RegDeleteValueW(key, u"LangID"), ERROR_FILE_NOT_FOUND);
    EXPECT_EQ(QueryDword(*reg_, key, u"LangID", &x), ERROR_FILE_NOT_FOUND);
    reg_->RegCloseKey(key);
}

TEST_P(RegistryCallsTest, HandlesCarryTheirRights) {
    HKEY key = Create(kVigilor);
    ASSERT_EQ(SetDword(*reg_, key, u"LangID", 1033), ERROR_SUCCESS);
    reg_->RegCloseKey(key);

    HKEY reader{};
    ASSERT_EQ(reg_->RegOpenKeyExW(HKEY_LOCAL_MACHINE, kVigilor, KEY_READ, &reader), ERROR_SUCCESS);
    DWORD lang = 0;
    EXPECT_EQ(QueryDword(*reg_, reader, u"LangID", &lang), ERROR_SUCCESS);
    EXPECT_EQ(SetDword(*reg_, reader, u"LangID", 1036), ERROR_ACCESS_DENIED);
    EXPECT_EQ(reg_->RegDeleteValueW(reader, u"LangID"), ERROR_ACCESS_DENIED);
    HKEY child{};
    DWORD disposition = 0;
    EXPECT_EQ(reg_->RegCreateKeyExW(reader, u"Printers", KEY_ALL_ACCESS, &child, &disposition),
              ERROR_ACCESS_DENIED);
    EXPECT_EQ(child, HKEY{});

    HKEY writer{};
    ASSERT_EQ(reg_->RegOpenKeyExW(HKEY_LOCAL_MACHINE, kVigilor, KEY_SET_VALUE, &writer),
              ERROR_SUCCESS);
    EXPECT_EQ(SetDword(*reg_, writer, u"LangID", 1036), ERROR_SUCCESS);
    EXPECT_EQ(QueryDword(*reg_, writer, u"LangID", &lang), ERROR_ACCESS_DENIED);
    EXPECT_EQ(QueryDword(*reg_, reader, u"LangID", &lang), ERROR_SUCCESS);
    EXPECT_EQ(lang, 1036u);

    EXPECT_EQ(reg_->RegCloseKey(reader), ERROR_SUCCESS);
    EXPECT_EQ(reg_->RegCloseKey(reader), ERROR_INVALID_HANDLE);
    EXPECT_EQ(QueryDword(*reg_, reader, u"LangID", &lang), ERROR_INVALID_HANDLE);
    EXPECT_EQ(QueryDword(*reg_, HKEY{}, u"LangID", &lang), ERROR_INVALID_HANDLE);
    EXPECT_EQ(reg_->RegCloseKey(HKEY_LOCAL_MACHINE), ERROR_SUCCESS);
    reg_->RegCloseKey(writer);
}

TEST_P(RegistryCallsTest, CreateMakesMissingParentsAndReportsWhatItDid) {
    HKEY key{};
    DWORD disposition = 0;
    ASSERT_EQ(reg_->RegCreateKeyExW(HKEY_CURRENT_USER, u"Software\\Orvo\\Vigilor\\A,B\\PSW",
                                    KEY_ALL_ACCESS, &key, &disposition),
              ERROR_SUCCESS);
    EXPECT_EQ(disposition, REG_CREATED_NEW_KEY);
    reg_->RegCloseKey(key);
    ASSERT_EQ(reg_->RegCreateKeyExW(HKEY_CURRENT_USER, u"Software\\Orvo\\Vigilor\\A,B\\PSW\\",
                                    KEY_ALL_ACCESS, &key, &disposition),
              ERROR_SUCCESS);
    EXPECT_EQ(disposition, REG_OPENED_EXISTING_KEY);
    reg_->RegCloseKey(key);
    HKEY parent{};
    EXPECT_EQ(reg_->RegOpenKeyExW(HKEY_CURRENT_USER, u"Software\\Orvo", KEY_READ, &parent),
              ERROR_SUCCESS);
    reg_->RegCloseKey(parent);
}

TEST_P(RegistryCallsTest, BadPathsAndNamesAreRefused) {
    struct Case {
        std::u16string path;
        LONG open;    // opening it
        LONG create;  // creating it
    } cases[] = {
        {u"\\Software", ERROR_BAD_PATHNAME, ERROR_BAD_PATHNAME},
        {u"Software\\\\Orvo", ERROR_BAD_PATHNAME, ERROR_BAD_PATHNAME},
        {std::u16string(256, u'k'), ERROR_INVALID_PARAMETER, ERROR_INVALID_PARAMETER},
        {u"Soft\nware", ERROR_FILE_NOT_FOUND, ERROR_INVALID_PARAMETER},
        {u"Software\\\xD800", ERROR_FILE_NOT_FOUND, ERROR_INVALID_PARAMETER},  // lone surrogate
    };
    for (const auto& c : cases) {
        HKEY key{};
        EXPECT_EQ(reg_->RegOpenKeyExW(HKEY_CURRENT_USER, c.path, KEY_READ, &key), c.open);
        EXPECT_EQ(reg_->RegCreateKeyExW(HKEY_CURRENT_USER, c.path, KEY_ALL_ACCESS, &key, nullptr),
                  c.create);
        EXPECT_EQ(key, HKEY{});
    }
    HKEY ok{};
    ASSERT_EQ(reg_->RegCreateKeyExW(HKEY_CURRENT_USER, std::u16string(255, u'k'), KEY_ALL_ACCESS,
                                    &ok, nullptr),
              ERROR_SUCCESS);
    EXPECT_EQ(SetDword(*reg_, ok, u"two\nlines", 1), ERROR_INVALID_PARAMETER);
    const BYTE q[8] = {};
    EXPECT_EQ(reg_->RegSetValueExW(ok, u"q", 11 /* REG_QWORD */, q, 8), ERROR_INVALID_PARAMETER);
    EXPECT_EQ(reg_->RegSetValueExW(ok, u"q", REG_BINARY, nullptr, 8), ERROR_INVALID_PARAMETER);
    reg_->RegCloseKey(ok);
}

TEST_P(RegistryCallsTest, TypedReadsKeepTheCallersLimits) {
    HKEY key = Create(u"SOFTWARE\\Orvo\\Vigilor\\Printers\\M");
    // "at most 520 bytes": 259 characters and the NUL fit, 260 do not.
    ASSERT_EQ(SetString(*reg_, key, u"Fits", std::u16string(259, u'x')), ERROR_SUCCESS);
    ASSERT_EQ(SetString(*reg_, key, u"TooLong", std::u16string(260, u'x')), ERROR_SUCCESS);
    ASSERT_EQ(SetString(*reg_, key, u"Text", u"1033"), ERROR_SUCCESS);
    ASSERT_EQ(SetBinary(*reg_, key, u"Four", Bytes({9, 4, 0, 0})), ERROR_SUCCESS);
    std::u16string text;
    EXPECT_EQ(QueryString(*reg_, key, u"Fits", 520, &text), ERROR_SUCCESS);
    EXPECT_EQ(text.size(), 259u);
    EXPECT_EQ(QueryString(*reg_, key, u"TooLong", 520, &text), ERROR_MORE_DATA);
    DWORD d = 0;
    EXPECT_EQ(QueryDword(*reg_, key, u"Text", &d), ERROR_INVALID_DATA);
    EXPECT_EQ(QueryDword(*reg_, key, u"Four", &d), ERROR_INVALID_DATA);
    EXPECT_EQ(QueryString(*reg_, key, u"Four", 520, &text), ERROR_INVALID_DATA);
    DWORD type = 0;
    std::vector<BYTE> bytes;
    EXPECT_EQ(QueryBinary(*reg_, key, u"Four", &type, &bytes), ERROR_SUCCESS);
    EXPECT_EQ(type, REG_BINARY);
    EXPECT_EQ(bytes, Bytes({9, 4, 0, 0}));
    reg_->RegCloseKey(key);

    EXPECT_EQ(WriteString(*reg_, HKEY_LOCAL_MACHINE, kVigilor, u"DIRPATH", u"/opt/orvo/"),
              ERROR_SUCCESS);
    EXPECT_EQ(ReadString(*reg_, HKEY_LOCAL_MACHINE, kVigilor, u"DIRPATH", 520, &text),
              ERROR_SUCCESS);
    EXPECT_EQ(text, u"/opt/orvo/");
    EXPECT_EQ(ReadDword(*reg_, HKEY_LOCAL_MACHINE, u"SOFTWARE\\Nope", u"LangID", &d),
              ERROR_FILE_NOT_FOUND);
}

// ---------------------------------------------------------------- File hives

class FileRegistryTest : public ::testing::Test {
  protected:
    fs::path Hive(HKEY root) const { return FileRegistry().HiveFile(root); }
    TempRoot root_;
};

TEST_F(FileRegistryTest, HivesLiveUnderTheRegistryFolder) {
    const fs::path dir = root_.dir() / "registry";
    EXPECT_EQ(Hive(HKEY_LOCAL_MACHINE), dir / "HKEY_LOCAL_MACHINE.reg");
    EXPECT_EQ(Hive(HKEY_CURRENT_USER), dir / "HKEY_CURRENT_USER.reg");
    EXPECT_EQ(Hive(HKEY_CLASSES_ROOT), dir / "HKEY_CLASSES_ROOT.reg");
}

TEST_F(FileRegistryTest, EveryTypeSurvivesTheFileAndAFreshReader) {
    std::vector<BYTE> long_blob;
    for (int i = 0; i < 200; ++i)
        long_blob.push_back(static_cast<BYTE>(i * 7));
    const std::u16string tricky = u"C:\\Data\\ \"quoted\" caf\u00E9 \U0001F600";
    const std::u16string two_lines = u"first\r\nsecond";
    {
        FileRegistry writer;
        UniqueKey key;
        ASSERT_EQ(CreateKey(writer, HKEY_LOCAL_MACHINE,
                            u"SOFTWARE\\Orvo\\Vigilor\\Printers\\"
                            u"Orvo \"7730\" [cx]",
                            &key),
                  ERROR_SUCCESS);
        ASSERT_EQ(SetString(writer, key.get(), u"", u"default"), ERROR_SUCCESS);
        ASSERT_EQ(SetString(writer, key.get(), u"Path", tricky), ERROR_SUCCESS);
        ASSERT_EQ(SetString(writer, key.get(), u"Lines", two_lines), ERROR_SUCCESS);
        ASSERT_EQ(SetString(writer, key.get(), u"Empty", u""), ERROR_SUCCESS);
        ASSERT_EQ(SetDword(writer, key.get(), u"LangID", 0xDEADBEEF), ERROR_SUCCESS);
        ASSERT_EQ(SetBinary(writer, key.get(), u"Blob \\ \"x\"", long_blob), ERROR_SUCCESS);
        ASSERT_EQ(SetBinary(writer, key.get(), u"Nothing", {}), ERROR_SUCCESS);
        UniqueKey empty;
        ASSERT_EQ(CreateKey(writer, HKEY_CURRENT_USER, u"Software\\Empty", &empty), ERROR_SUCCESS);
    }

    FileRegistry reader;
    UniqueKey key;
    ASSERT_EQ(OpenKey(reader, HKEY_LOCAL_MACHINE,
                      u"software\\orvo\\vigilor\\printers\\ORVO \"7730\" [CX]", KEY_READ, &key),
              ERROR_SUCCESS);
    std::u16string text;
    EXPECT_EQ(QueryString(reader, key.get(), u"", 520, &text), ERROR_SUCCESS);
    EXPECT_EQ(text, u"default");
    EXPECT_EQ(QueryString(reader, key.get(), u"Path", 520, &text), ERROR_SUCCESS);
    EXPECT_EQ(text, tricky);
    EXPECT_EQ(QueryString(reader, key.get(), u"Lines", 520, &text), ERROR_SUCCESS);
    EXPECT_EQ(text, two_lines);
    EXPECT_EQ(QueryString(reader, key.get(), u"Empty", 520, &text), ERROR_SUCCESS);
    EXPECT_EQ(text, u"");
    DWORD d = 0;
    EXPECT_EQ(QueryDword(reader, key.get(), u"LangID", &d), ERROR_SUCCESS);
    EXPECT_EQ(d, 0xDEADBEEFu);
    DWORD type = 0;
    std::vector<BYTE> bytes;
    EXPECT_EQ(QueryBinary(reader, key.get(), u"Blob \\ \"x\"", &type, &bytes), ERROR_SUCCESS);
    EXPECT_EQ(type, REG_BINARY);
    EXPECT_EQ(bytes, long_blob);
    EXPECT_EQ(QueryBinary(reader, key.get(), u"Nothing", &type, &bytes), ERROR_SUCCESS);
    EXPECT_TRUE(bytes.empty());
    UniqueKey empty;
    EXPECT_EQ(OpenKey(reader, HKEY_CURRENT_USER, u"Software\\Empty", KEY_READ, &empty),
              ERROR_SUCCESS);

    // The file is the regedit format that people can read.
    const std::string file = ReadFile(Hive(HKEY_LOCAL_MACHINE));
    EXPECT_TRUE(file.starts_with("Windows Registry Editor Version 5.00\n"));
    EXPECT_NE(file.find("UTF-8"), std::string::npos);
    EXPECT_NE(
        file.find("[HKEY_LOCAL_MACHINE\\SOFTWARE\\Orvo\\Vigilor\\Printers\\Orvo \"7730\" "
                  "[cx]]\n@=\"default\"\n"
                  "\"Path\"=\"C:\\\\Data\\\\ \\\"quoted\\\" caf\xC3\xA9 \xF0\x9F\x98\x80\"\n"),
        std::string::npos)
        << file;
    EXPECT_NE(file.find("\"LangID\"=dword:deadbeef\n"), std::string::npos);
    EXPECT_NE(file.find("\"Blob \\\\ \\\"x\\\"\"=hex:00,07,0e,"), std::string::npos);
    EXPECT_NE(file.find("\"Nothing\"=hex:\n"), std::string::npos);
}

TEST_F(FileRegistryTest, HandWrittenHivesRead) {
    // CR LF endings, comments, blanks, a hex list over three lines, an
    // unterminated string written as bytes, another type, sections in any order.
    WriteFile(Hive(HKEY_LOCAL_MACHINE),
              "\xEF\xBB\xBFWindows Registry Editor Version 5.00\r\n"
              "\r\n"
              "; installed by hand\r\n"
              "[HKEY_LOCAL_MACHINE\\SOFTWARE\\Orvo\\Vigilor\\Printers\\M1]\r\n"
              "\"PrinterModel\" = \"Orvo 7730cx\"  \r\n"
              "\r\n"
              "[hkey_local_machine\\SOFTWARE\\Orvo\\Vigilor]\r\n"
              "\"LangID\"=dword:40c\r\n"
              "\"Blob\"=hex:01,02,\\\r\n"
              "  03,04,\\\r\n"
              "  05\r\n"
              "\"Raw\"=hex(1):41,00,42,00\r\n"
              "\"Multi\"=hex(7):41,00,00,00,00,00\r\n");
    FileRegistry reg;
    DWORD d = 0;
    EXPECT_EQ(ReadDword(reg, HKEY_LOCAL_MACHINE, kVigilor, u"LangID", &d), ERROR_SUCCESS);
    EXPECT_EQ(d, 0x40Cu);
    std::u16string text;
    EXPECT_EQ(ReadString(reg, HKEY_LOCAL_MACHINE, u"SOFTWARE\\Orvo\\Vigilor\\Printers\\M1",
                         u"PrinterModel", 520, &text),
              ERROR_SUCCESS);
    EXPECT_EQ(text, u"Orvo 7730cx");
    EXPECT_EQ(ReadString(reg, HKEY_LOCAL_MACHINE, kVigilor, u"Raw", 520, &text), ERROR_SUCCESS);
    EXPECT_EQ(text, u"AB");
    UniqueKey key;
    ASSERT_EQ(OpenKey(reg, HKEY_LOCAL_MACHINE, kVigilor, KEY_READ, &key), ERROR_SUCCESS);
    DWORD type = 0;
    std::vector<BYTE> bytes;
    EXPECT_EQ(QueryBinary(reg, key.get(), u"Blob", &type, &bytes), ERROR_SUCCESS);
    EXPECT_EQ(bytes, Bytes({1, 2, 3, 4, 5}));
    EXPECT_EQ(QueryBinary(reg, key.get(), u"Multi", &type, &bytes), ERROR_SUCCESS);
    EXPECT_EQ(type, 7u);

    // An export in regedit's own encoding (UTF-16LE with a byte order mark) reads too.
    const std::u16string wide =
        u"Windows Registry Editor Version 5.00\r\n\r\n[HKEY_CURRENT_USER\\Software\\Orvo\\"
        u"Vigilor\\PSW]\r\n\"PopUpCondition\"=dword:00000001\r\n";
    std::string utf16 = "\xFF\xFE";
    for (BYTE b : Utf16(wide))
        utf16.push_back(static_cast<char>(b));
    WriteFile(Hive(HKEY_CURRENT_USER), utf16);
    EXPECT_EQ(
        ReadDword(reg, HKEY_CURRENT_USER, u"Software\\Orvo\\Vigilor\\PSW", u"PopUpCondition", &d),
        ERROR_SUCCESS);
    EXPECT_EQ(d, 1u);
}

TEST_F(FileRegistryTest, AnotherObjectSeesWritesAsAnotherProcessWould) {
    FileRegistry status_window, service;
    ASSERT_EQ(WriteDword(service, HKEY_CURRENT_USER, kVigilor, u"CraRemainToner", 1),
              ERROR_SUCCESS);
    UniqueKey key;
    ASSERT_EQ(OpenKey(status_window, HKEY_CURRENT_USER, kVigilor, KEY_READ, &key), ERROR_SUCCESS);
    DWORD d = 0;
    ASSERT_EQ(QueryDword(status_window, key.get(), u"CraRemainToner", &d), ERROR_SUCCESS);
    EXPECT_EQ(d, 1u);

    ASSERT_EQ(WriteDword(service, HKEY_CURRENT_USER, kVigilor, u"CraRemainToner", 0x81),
              ERROR_SUCCESS);
    ASSERT_EQ(QueryDword(status_window, key.get(), u"CraRemainToner", &d), ERROR_SUCCESS);
    EXPECT_EQ(d, 0x81u);

    // A write from the first object keeps what the second wrote.
    ASSERT_EQ(WriteDword(status_window, HKEY_CURRENT_USER, kVigilor, u"PSWPosX", 5), ERROR_SUCCESS);
    EXPECT_EQ(ReadDword(service, HKEY_CURRENT_USER, kVigilor, u"CraRemainToner", &d),
              ERROR_SUCCESS);
    EXPECT_EQ(d, 0x81u);

    ASSERT_EQ(service.RegDeleteKeyW(HKEY_CURRENT_USER, kVigilor), ERROR_SUCCESS);
    EXPECT_EQ(QueryDword(status_window, key.get(), u"CraRemainToner", &d), ERROR_KEY_DELETED);
}

TEST_F(FileRegistryTest, ConcurrentWritersLoseNothing) {
    constexpr int kWriters = 3, kValues = 40;
    auto name = [](int writer, int i) {
        return text::FromUtf8("w" + std::to_string(writer) + "-" + std::to_string(i));
    };
    std::vector<std::thread> threads;
    for (int w = 0; w < kWriters; ++w) {
        threads.emplace_back([w, &name] {
            FileRegistry reg;  // one object per writer, like one process each
            for (int i = 0; i < kValues; ++i)
                EXPECT_EQ(WriteDword(reg, HKEY_CURRENT_USER, u"Software\\Race", name(w, i), i),
                          ERROR_SUCCESS);
        });
    }
    for (auto& t : threads)
        t.join();
    FileRegistry fresh;
    UniqueKey key;
    ASSERT_EQ(OpenKey(fresh, HKEY_CURRENT_USER, u"Software\\Race", KEY_READ, &key), ERROR_SUCCESS);
    int found = 0;
    for (int w = 0; w < kWriters; ++w) {
        for (int i = 0; i < kValues; ++i) {
            DWORD d = 0;
            if (QueryDword(fresh, key.get(), name(w, i), &d) == ERROR_SUCCESS && d == DWORD(i))
                ++found;
        }
    }
    EXPECT_EQ(found, kWriters * kValues);
}

TEST_F(FileRegistryTest, AWriteStoppedBeforeTheRenameLeavesThePreviousHive) {
    {
        FileRegistry reg;
        ASSERT_EQ(WriteDword(reg, HKEY_CURRENT_USER, kVigilor, u"PSWPosX", 100), ERROR_SUCCESS);
    }
    const fs::path hive = Hive(HKEY_CURRENT_USER);
    const std::string before = ReadFile(hive);

    FileRegistry crashing;
    crashing.SetBeforeReplaceHookForTest([] { return false; });
    EXPECT_EQ(WriteDword(crashing, HKEY_CURRENT_USER, kVigilor, u"PSWPosX", 200),
              ERROR_REGISTRY_IO_FAILED);
    EXPECT_EQ(ReadFile(hive), before);
    // The complete draft of the lost write is left beside the hive.
    fs::path tmp;
    for (const auto& entry : fs::directory_iterator(hive.parent_path())) {
        const std::string name = entry.path().filename().string();
        if (name.starts_with("." + hive.filename().string()) && name.ends_with(".tmp"))
            tmp = entry.path();
    }
    ASSERT_FALSE(tmp.empty());
    EXPECT_NE(ReadFile(tmp).find("dword:000000c8"), std::string::npos);

    // Neither the crashed object nor anyone else sees the lost write, and the
    // next write goes through.
    DWORD d = 0;
    EXPECT_EQ(ReadDword(crashing, HKEY_CURRENT_USER, kVigilor, u"PSWPosX", &d), ERROR_SUCCESS);
    EXPECT_EQ(d, 100u);
    FileRegistry next;
    EXPECT_EQ(ReadDword(next, HKEY_CURRENT_USER, kVigilor, u"PSWPosX", &d), ERROR_SUCCESS);
    EXPECT_EQ(d, 100u);
    ASSERT_EQ(WriteDword(next, HKEY_CURRENT_USER, kVigilor, u"PSWPosY", 7), ERROR_SUCCESS);
    FileRegistry after;
    EXPECT_EQ(ReadDword(after, HKEY_CURRENT_USER, kVigilor, u"PSWPosX", &d), ERROR_SUCCESS);
    EXPECT_EQ(d, 100u);
    EXPECT_EQ(ReadDword(after, HKEY_CURRENT_USER, kVigilor, u"PSWPosY", &d), ERROR_SUCCESS);
    EXPECT_EQ(d, 7u);
}

TEST_F(FileRegistryTest, MalformedHiveIsReportedAndNeverOverwritten) {
    struct Case {
        const char* text;
        int line;
        const char* says;
    } cases[] = {
        {"REGEDIT4\n", 1, "first line"},
        {"Windows Registry Editor Version 5.00\n\n\"Orphan\"=dword:1\n", 3, "before the first"},
        {"Windows Registry Editor Version 5.00\n[HKEY_CURRENT_USER\\A]\n\"P\"=\"C:\\dir\"\n", 3,
         "backslash"},
        {"Windows Registry Editor Version 5.00\n[HKEY_CURRENT_USER\\A]\n\"P\"=\"open\n", 3,
         "closing quote"},
        {"Windows Registry Editor Version 5.00\n[HKEY_CURRENT_USER\\A]\n\"N\"=dword:123456789\n", 3,
         "dword"},
        {"Windows Registry Editor Version 5.00\n[HKEY_CURRENT_USER\\A]\n\"B\"=hex:01,zz\n", 3,
         "bad byte"},
        {"Windows Registry Editor Version 5.00\n[HKEY_CURRENT_USER\\A]\n\"B\"=hex:01,\\\n", 3,
         "end of the file"},
        {"Windows Registry Editor Version 5.00\n[HKEY_LOCAL_MACHINE\\A]\n", 2, "outside"},
        {"Windows Registry Editor Version 5.00\n[-HKEY_CURRENT_USER\\A]\n", 2, "deletion"},
        {"Windows Registry Editor Version 5.00\n[HKEY_CURRENT_USER\\A\\\\B]\n", 2, "empty key"},
        {"Windows Registry Editor Version 5.00\n[HKEY_CURRENT_USER\\A]\n\"x\"=-\n", 3, "deletion"},
        {"Windows Registry Editor Version 5.00\n[HKEY_CURRENT_USER\\A]\nPrinter=1\n", 3,
         "expected"},
        {"Windows Registry Editor Version 5.00\n[HKEY_CURRENT_USER\\A]\n\"x\"=\"caf\xE9\"\n", 3,
         "UTF-8"},
    };
    const fs::path hive = Hive(HKEY_CURRENT_USER);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        WriteFile(hive, c.text);
        FileRegistry reg;
        HKEY key{};
        EXPECT_EQ(reg.RegOpenKeyExW(HKEY_CURRENT_USER, u"A", KEY_READ, &key), ERROR_BADDB);
        EXPECT_EQ(reg.RegCreateKeyExW(HKEY_CURRENT_USER, u"B", KEY_ALL_ACCESS, &key, nullptr),
                  ERROR_BADDB);
        EXPECT_EQ(SetDword(reg, HKEY_CURRENT_USER, u"x", 1), ERROR_BADDB);
        EXPECT_EQ(reg.RegDeleteKeyW(HKEY_CURRENT_USER, u"A"), ERROR_BADDB);
        const std::string error = reg.HiveError(HKEY_CURRENT_USER);
        EXPECT_NE(error.find(hive.string() + ":" + std::to_string(c.line) + ": "),
                  std::string::npos)
            << error;
        EXPECT_NE(error.find(c.says), std::string::npos) << error;
        EXPECT_EQ(ReadFile(hive), c.text);
        EXPECT_EQ(reg.HiveError(HKEY_LOCAL_MACHINE), "");  // other hives are not affected
        EXPECT_EQ(WriteDword(reg, HKEY_LOCAL_MACHINE, kVigilor, u"LangID", 1033), ERROR_SUCCESS);
    }

    // Once repaired, the hive is read again.
    FileRegistry reg;
    WriteFile(hive,
              "Windows Registry Editor Version 5.00\n[HKEY_CURRENT_USER\\A]\n\"x\"=dword:2\n");
    DWORD d = 0;
    EXPECT_EQ(ReadDword(reg, HKEY_CURRENT_USER, u"A", u"x", &d), ERROR_SUCCESS);
    EXPECT_EQ(d, 2u);
    EXPECT_EQ(reg.HiveError(HKEY_CURRENT_USER), "");
}

// A broken hive is told on standard error with its file and line, once while
// it stays broken, and again when it breaks anew after a repair.
TEST_F(FileRegistryTest, ABrokenHiveIsToldOncePerBreak) {
    const std::string broken = "Windows Registry Editor Version 5.00\n[HKEY_CURRENT_USER\\A]\nx\n";
    const std::string good = "Windows Registry Editor Version 5.00\n[HKEY_CURRENT_USER\\A]\n";
    const fs::path hive = Hive(HKEY_CURRENT_USER);
    FileRegistry reg;
    HiveProblemReport report("prog", u"cannot read %s");
    auto check = [&] {
        ::testing::internal::CaptureStderr();
        const auto told = report.Check(reg);
        return std::pair{told.size(), ::testing::internal::GetCapturedStderr()};
    };

    EXPECT_EQ(check(), std::pair(std::size_t{0}, std::string()));
    WriteFile(hive, broken);
    const auto [count, said] = check();
    EXPECT_EQ(count, 1u);
    EXPECT_EQ(said.rfind("prog: cannot read " + hive.string() + ":3: ", 0), 0u) << said;
    EXPECT_EQ(said.back(), '\n');
    EXPECT_EQ(check(), std::pair(std::size_t{0}, std::string()));  // still the same break
    WriteFile(hive, good);
    EXPECT_EQ(check().first, 0u);
    WriteFile(hive, broken);
    EXPECT_EQ(check().first, 1u);
    EXPECT_EQ(ReadFile(hive), broken);  // told, never rewritten
}

TEST_F(FileRegistryTest, HiveChangedOnDiskIsReadAgain) {
    FileRegistry reg;
    DWORD d = 0;
    ASSERT_EQ(WriteDword(reg, HKEY_LOCAL_MACHINE, kVigilor, u"LangID", 1033), ERROR_SUCCESS);
    ASSERT_EQ(ReadDword(reg, HKEY_LOCAL_MACHINE, kVigilor, u"LangID", &d), ERROR_SUCCESS);
    // An edit in place, as an editor that rewrites the same file does.
    const fs::path hive = Hive(HKEY_LOCAL_MACHINE);
    std::string text = ReadFile(hive);
    text.replace(text.find("dword:00000409"), 14, "dword:0000040c");
    {
        std::ofstream out(hive, std::ios::binary | std::ios::in | std::ios::out);
        out.write(text.data(), static_cast<std::streamsize>(text.size()));
    }
    EXPECT_EQ(ReadDword(reg, HKEY_LOCAL_MACHINE, kVigilor, u"LangID", &d), ERROR_SUCCESS);
    EXPECT_EQ(d, 0x40Cu);
    fs::remove(hive);
    EXPECT_EQ(ReadDword(reg, HKEY_LOCAL_MACHINE, kVigilor, u"LangID", &d), ERROR_FILE_NOT_FOUND);
}

// Runs `body` in a child process and gives its exit code (-1 when it did not
// exit). File permissions do not bind root, so a root test process has the
// child become "nobody" first and hands it the state root at `dir`.
int InChildAsOrdinaryUser(const fs::path& dir, const std::function<int()>& body) {
    uid_t uid = 65534;
    gid_t gid = 65534;
    if (const passwd* pw = ::getpwnam("nobody")) {
        uid = pw->pw_uid;
        gid = pw->pw_gid;
    }
    const bool root = ::geteuid() == 0;
    if (root) {
        if (::chown(dir.c_str(), uid, gid) != 0) return -1;
        for (const auto& e : fs::recursive_directory_iterator(dir))
            if (::lchown(e.path().c_str(), uid, gid) != 0) return -1;
    }
    const pid_t pid = ::fork();
    if (pid < 0) return -1;
    if (pid == 0) {
        if (root && (::setgroups(0, nullptr) != 0 || ::setgid(gid) != 0 || ::setuid(uid) != 0))
            ::_exit(100);
        if (root && ::setuid(0) == 0) ::_exit(101);  // the change must not be undoable
        ::_exit(body());
    }
    int status = 0;
    if (::waitpid(pid, &status, 0) != pid || !WIFEXITED(status)) return -1;
    return WEXITSTATUS(status);
}

TEST_F(FileRegistryTest, ReadOnlyHiveRefusesWrites) {
    {
        FileRegistry reg;
        ASSERT_EQ(WriteDword(reg, HKEY_LOCAL_MACHINE, kVigilor, u"LangID", 1033), ERROR_SUCCESS);
    }
    fs::permissions(Hive(HKEY_LOCAL_MACHINE), fs::perms::owner_read);
    // The child's answers: 0 when the write was refused and the value stayed.
    const int code = InChildAsOrdinaryUser(root_.dir(), [] {
        FileRegistry reg;
        if (WriteDword(reg, HKEY_LOCAL_MACHINE, kVigilor, u"LangID", 1036) != ERROR_ACCESS_DENIED)
            return 1;
        DWORD d = 0;
        if (ReadDword(reg, HKEY_LOCAL_MACHINE, kVigilor, u"LangID", &d) != ERROR_SUCCESS) return 2;
        return d == 1033u ? 0 : 3;
    });
    EXPECT_EQ(code, 0) << "1: the write was not refused, 2: the hive could not be read, "
                          "3: the value changed, 100/101: the user could not be changed";
    FileRegistry reg;
    DWORD d = 0;
    EXPECT_EQ(ReadDword(reg, HKEY_LOCAL_MACHINE, kVigilor, u"LangID", &d), ERROR_SUCCESS);
    EXPECT_EQ(d, 1033u);
}

// ---------------------------------------------------------------- Memory fixtures and default

TEST(MemoryRegistryTest, ImportsAndExportsTheHiveText) {
    MemoryRegistry reg;
    ASSERT_EQ(reg.ImportText(HKEY_LOCAL_MACHINE,
                             "Windows Registry Editor Version 5.00\n"
                             "[HKEY_LOCAL_MACHINE\\SOFTWARE\\Orvo\\Vigilor]\n"
                             "\"DIRPATH\"=\"/data/\"\n"),
              ERROR_SUCCESS);
    std::u16string text;
    EXPECT_EQ(ReadString(reg, HKEY_LOCAL_MACHINE, kVigilor, u"DIRPATH", 520, &text), ERROR_SUCCESS);
    EXPECT_EQ(text, u"/data/");
    EXPECT_NE(reg.ExportText(HKEY_LOCAL_MACHINE).find("\"DIRPATH\"=\"/data/\""), std::string::npos);

    EXPECT_EQ(reg.ImportText(HKEY_LOCAL_MACHINE, "Windows Registry Editor Version 5.00\nbad\n"),
              ERROR_BADDB);
    EXPECT_EQ(reg.HiveError(HKEY_LOCAL_MACHINE).rfind("<memory>:2: ", 0), 0u);
    EXPECT_EQ(ReadString(reg, HKEY_LOCAL_MACHINE, kVigilor, u"DIRPATH", 520, &text),
              ERROR_SUCCESS);  // the failed import changed nothing
}

TEST(DefaultRegistryTest, TestsCanInstallTheirOwnAndTheFileOneFollowsOvroot) {
    auto memory = std::make_shared<MemoryRegistry>();
    {
        ScopedDefaultRegistry scoped(memory);
        EXPECT_EQ(&DefaultRegistry(), memory.get());
    }
    EXPECT_NE(&DefaultRegistry(), memory.get());

    DWORD d = 0;
    {
        TempRoot first;
        ASSERT_EQ(WriteDword(DefaultRegistry(), HKEY_CURRENT_USER, kVigilor, u"V", 1),
                  ERROR_SUCCESS);
        EXPECT_TRUE(fs::exists(first.dir() / "registry" / "HKEY_CURRENT_USER.reg"));
    }
    TempRoot second;
    EXPECT_EQ(ReadDword(DefaultRegistry(), HKEY_CURRENT_USER, kVigilor, u"V", &d),
              ERROR_FILE_NOT_FOUND);
}

}  // namespace
}  // namespace ov::reg
