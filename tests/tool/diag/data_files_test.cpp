// The data file lookup and the chart request: which folder value is read,
// when a file counts as missing, and what the request carries.

#include "tool/diag/data_files.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "platform/registry/memory_registry.h"
#include "platform/text/text.h"
#include "tool/shell/vigilor_registry.h"

namespace ov::diag {
namespace {

namespace fs = std::filesystem;

// The model whose registry key the lookups read in every case.
constexpr std::u16string_view kModel = u"Orvo 7730cx Color Printer PCL6";
constexpr ChartEntry kDrumChart{3605, 7388, u"PHD_%s.PRN", u"PHD_A4.PRN", u"PHD_LT.PRN", 7394};

class DataFilesTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // The process id and test name make the folder unique per run and per test; remove_all
        // first clears anything left from an earlier run.
        root_ = fs::temp_directory_path() /
                ("ovdiag-" + std::to_string(::getpid()) + "-" +
                 ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(root_);
        fs::create_directories(root_);
    }
    void TearDown() override { fs::remove_all(root_); }

    void Touch(const fs::path& file, std::string_view bytes = "x") {
        fs::create_directories(file.parent_path());
        std::ofstream(file, std::ios::binary) << bytes;
    }
    static void SetFolder(reg::Registry& registry, std::u16string_view model,
                          std::u16string_view value_name, std::u16string_view folder) {
        ASSERT_EQ(reg::WriteString(registry, reg::HKEY_LOCAL_MACHINE, shell::ModelKeyPath(model),
                                   value_name, folder),
                  reg::ERROR_SUCCESS);
    }
    // The trailing "/" is needed because the file name is appended to the folder directly: the "no
    // separator" case expects kNoFile.
    std::u16string Folder(const fs::path& dir) const { return text::FromUtf8(dir.string()) + u"/"; }

    reg::MemoryRegistry registry_;
    fs::path root_;
};

TEST_F(DataFilesTest, FindsAFileOnlyThroughAWholeFolderValueOfTheModelKey) {
    const fs::path chart = root_ / "chart";
    Touch(chart / "PHD_A4.PRN");
    // A folder far longer than 129 characters is still read whole.
    const fs::path deep = root_ / std::string(200, 'd');
    Touch(deep / "PHD_A4.PRN");
    // Longer than kMaxDataPathBytes by the whole root prefix, so the value is expected to be
    // rejected as kTooLong.
    const std::u16string too_long = Folder(root_) + std::u16string(kMaxDataPathBytes, u'x') + u"/";

    struct Case {
        const char* what;
        std::u16string_view model;  // the key the value is written under
        std::u16string_view value_name;
        std::u16string folder;
        std::u16string_view file;
        bool found;
        DataFileError error;
    };
    const Case cases[] = {
        {"found", kModel, kChartPathValue, Folder(chart), u"PHD_A4.PRN", true, {}},
        {"long folder", kModel, kChartPathValue, Folder(deep), u"PHD_A4.PRN", true, {}},
        {"other file", kModel, kChartPathValue, Folder(chart), u"PHD_LT.PRN", false,
         DataFileError::kNoFile},
        {"no separator", kModel, kChartPathValue, text::FromUtf8(chart.string()), u"PHD_A4.PRN",
         false, DataFileError::kNoFile},
        {"a folder is no file", kModel, kChartPathValue, Folder(root_), u"chart", false,
         DataFileError::kNoFile},
        {"empty value", kModel, kChartPathValue, u"", u"PHD_A4.PRN", false,
         DataFileError::kNoValue},
        {"other value", kModel, kWavPathValue, Folder(chart), u"PHD_A4.PRN", false,
         DataFileError::kNoValue},
        {"printer name key", u"Office colour", kChartPathValue, Folder(chart), u"PHD_A4.PRN", false,
         DataFileError::kNoKey},
        {"too long", kModel, kChartPathValue, too_long, u"PHD_A4.PRN", false,
         DataFileError::kTooLong},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A fresh registry per case keeps one case's value from satisfying another's lookup.
        reg::MemoryRegistry fresh;
        SetFolder(fresh, c.model, c.value_name, c.folder);
        // The lookup always reads kChartPathValue under kModel. The "other value" case writes a
        // different value name and expects kNoValue; the "printer name key" case writes under
        // another key and expects kNoKey.
        const DataFileResult r = FindDataFile(fresh, kModel, kChartPathValue, c.file);
        EXPECT_EQ(r.path.has_value(), c.found);
        if (c.found)
            EXPECT_EQ(*r.path, c.folder + std::u16string(c.file));
        else
            EXPECT_EQ(r.error, c.error);
    }
}

TEST_F(DataFilesTest, AChartNeedsBothFilesAndPrintsThroughTheSpoolerUnderItsTitle) {
    // The "%s" in the folder checks that only the pattern, not the folder, is treated as a
    // pattern.
    const fs::path chart = root_ / "a%s b" / "chart";
    SetFolder(registry_, kModel, kChartPathValue, Folder(chart));

    Touch(chart / "PHD_LT.PRN");
    // Only the LT file exists here, and then only the A4 file below; each alone is expected to
    // give no request.
    EXPECT_FALSE(ChartPrintRequest(registry_, kModel, kDrumChart, u"Drum"));
    fs::remove(chart / "PHD_LT.PRN");
    Touch(chart / "PHD_A4.PRN");
    EXPECT_FALSE(ChartPrintRequest(registry_, kModel, kDrumChart, u"Drum"));

    Touch(chart / "PHD_LT.PRN");
    const auto request =
        ChartPrintRequest(registry_, kModel, kDrumChart, u"Drum Refresh Configuration Chart");
    ASSERT_TRUE(request);
    EXPECT_EQ(request->mode, link::ExchangeMode::kSendFile);
    EXPECT_EQ(request->flags, 0x4040000u);
    EXPECT_EQ(request->restart_now, 0);
    EXPECT_EQ(request->readiness_class, link::ReadinessClass::kAnyState);
    // The folder as found (its "%s" included), then the pattern.
    EXPECT_EQ(request->command, Folder(chart) + u"PHD_%s.PRN");
    EXPECT_EQ(request->follow_up, u"Drum Refresh Configuration Chart");
}

}  // namespace
}  // namespace ov::diag
