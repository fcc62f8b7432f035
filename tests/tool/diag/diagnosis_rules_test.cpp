// The rules of the simpler Diagnosis pages: the environment sensor's text
// (Celsius, Fahrenheit, humidity) and the requests of their buttons.

#include <gtest/gtest.h>

#include <set>
#include <string>

#include "tool/diag/diagnosis_pages.h"
#include "tool/diag/environment_sensor.h"

namespace ov::diag {
namespace {

// Checks the pure helpers behind the simpler Diagnosis pages against fixed tables.
// EnvironmentResultText turns a reply's TEMP= and HUMIDITY= lines into a two-line label.
// EnvironmentRequest and MaintenanceRequest build the requests for the sensor and for the
// clean-developer and refresh buttons, and the chart table gives each chart's file names. No
// window or printer is involved: each test calls a helper directly and compares its result field
// by field.
TEST(EnvironmentSensorTest, ShowsCelsiusFahrenheitAndHumidityAsThePrinterGaveThem) {
    struct Case {
        const char* what;
        std::u16string_view reply;
        std::u16string_view expected;
    };
    // The Celsius part is shown exactly as the printer sent it, even "ERR" or "-". Fahrenheit
    // appears only for a number and is rounded: 25 gives 77, 21 gives 69.8 shown as 70, -5 gives
    // 23, and the 21.9 case also expects 70. A missing value leaves an empty field between the
    // label and the unit.
    const Case cases[] = {
        {"both", u"TEMP=25\r\nHUMIDITY=40\r\n", u"T 25 \u00B0C/  77 \u00B0F\r\nH 40 %"},
        {"rounded", u"TEMP=21\r\nHUMIDITY=55\r\n", u"T 21 \u00B0C/  70 \u00B0F\r\nH 55 %"},
        {"fraction", u"TEMP=21.9\r\nHUMIDITY=55", u"T 21.9 \u00B0C/  70 \u00B0F\r\nH 55 %"},
        {"below zero", u"TEMP=-5\r\nHUMIDITY=30\r\n", u"T -5 \u00B0C/  23 \u00B0F\r\nH 30 %"},
        {"no humidity", u"TEMP=25\r\n", u"T 25 \u00B0C/  77 \u00B0F\r\nH  %"},
        // No temperature is made up from a missing or unreadable value.
        {"no temperature", u"HUMIDITY=40\r\n", u"T  \u00B0C/   \u00B0F\r\nH 40 %"},
        {"not a number", u"TEMP=ERR\r\nHUMIDITY=40\r\n", u"T ERR \u00B0C/   \u00B0F\r\nH 40 %"},
        {"sign only", u"TEMP=-\r\nHUMIDITY=40\r\n", u"T - \u00B0C/   \u00B0F\r\nH 40 %"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The caller passes the labels "T" and "H", and each one heads its own line. Humidity
        // keeps its text, with a space before "%".
        EXPECT_EQ(EnvironmentResultText(c.reply, u"T", u"H"), c.expected);
    }
}

TEST(EnvironmentSensorTest, AsksWithThePanelLockCheckAndTheSensorReadiness) {
    const link::ExchangeRequest r = EnvironmentRequest();
    EXPECT_EQ(r.mode, link::ExchangeMode::kQuery);
    EXPECT_EQ(r.readiness_class, link::ReadinessClass::kEnvironmentSensor);
    EXPECT_EQ(r.flags, 0x80000u);
    EXPECT_EQ(r.command, u"@PJL INFO IWAENVIRONMENT\r\n");
    // An empty follow_up means the request is a single query exchange.
    EXPECT_TRUE(r.follow_up.empty());
}

TEST(MaintenancePagesTest, OnlyTheDeveloperCleaningIsRefusedForFeederPaper) {
    std::set<std::u16string> commands;
    // Both button lists are walked together, so the set below must end with exactly the six
    // distinct commands across them. A duplicate would go unnoticed, since the set keeps one copy.
    for (const auto buttons : {CleanDeveloperButtons(), RefreshButtons()}) {
        for (const MaintenanceButton& b : buttons) {
            const link::ExchangeRequest r = MaintenanceRequest(b);
            // Each char16_t is narrowed to char only for the trace text; the commands are plain
            // ASCII.
            SCOPED_TRACE(std::string(r.command.begin(), r.command.end()));
            EXPECT_EQ(r.mode, link::ExchangeMode::kOneWay);
            EXPECT_EQ(r.readiness_class, link::ReadinessClass::kIdle);
            EXPECT_EQ(r.restart_now, 0);
            const bool cleaning = r.command == u"@PJL IWACLEANDEVELOPER\r\n";
            // Only the clean-developer request carries 0x20000, the flag the test name ties to
            // refusing feeder paper. Every refresh request has flags 0.
            EXPECT_EQ(r.flags, cleaning ? 0x20000u : 0u);
            commands.insert(r.command);
        }
    }
    EXPECT_EQ(commands, (std::set<std::u16string>{
                            u"@PJL IWACLEANDEVELOPER\r\n", u"@PJL IWATONERREFRESH YELLOW\r\n",
                            u"@PJL IWATONERREFRESH MAGENTA\r\n", u"@PJL IWATONERREFRESH CYAN\r\n",
                            u"@PJL IWATONERREFRESH BLACK\r\n", u"@PJL IWADRUMREFRESH\r\n"}));
}

TEST(ChartTableTest, EachChartHasItsA4AndLetterFilesFromItsPattern) {
    ASSERT_EQ(ChartTable().size(), 6u);
    for (const ChartEntry& c : ChartTable()) {
        std::u16string a4(c.pattern), lt(c.pattern);
        // Only the first "%s" is replaced. If a pattern lacked "%s", find would return npos and
        // replace would throw std::out_of_range, failing the test. For example, "X_%s.prn" must
        // give "X_A4.prn" and "X_LT.prn".
        a4.replace(a4.find(u"%s"), 2, u"A4");
        lt.replace(lt.find(u"%s"), 2, u"LT");
        EXPECT_EQ(a4, c.a4_file);
        EXPECT_EQ(lt, c.letter_file);
    }
}

}  // namespace
}  // namespace ov::diag
