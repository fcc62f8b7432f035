#pragma once
// The value tables of the printer's settings: display text -> printer value,
// in list order. The settings pages edit these settings and the Menu Settings
// overview shows them, all through these tables.

#include <cstddef>
#include <iterator>

#include "resources/vantrel_ids.h"
#include "tool/pages/tables.h"

namespace ov::pages::values {

namespace str = res::vantrel::str;

// SYS_SET_AT_RST: the panel returns to its top menu after this long.
inline constexpr ValueEntry kAutoReset[] = {
    {str::kAutoReset45Seconds, u"T45SEC"}, {str::kAutoReset1Minute, u"T1MIN"},
    {str::kAutoReset2Minutes, u"T2MIN"},   {str::kAutoReset3Minutes, u"T3MIN"},
    {str::kAutoReset4Minutes, u"T4MIN"},
};

// The panel tones (SYS_SET_*_TONE).
inline constexpr ValueEntry kTone[] = {
    {str::kToneOff, u"OFF"},
    {str::kToneOn, u"NORMAL"},
};

// IWAIDPRINT: where the user's ID is printed on a page.
inline constexpr ValueEntry kIdPrint[] = {
    {str::kIdPrintOff, u"IDPRNOFF"},        {str::kIdPrintTopLeft, u"IDPRNUL"},
    {str::kIdPrintTopRight, u"IDPRNUR"},    {str::kIdPrintBottomLeft, u"IDPRNLL"},
    {str::kIdPrintBottomRight, u"IDPRNLR"},
};

// IWACBANNER: where banner sheets go in a job.
inline constexpr ValueEntry kBannerPosition[] = {
    {str::kBannerOff, u"OFF"},
    {str::kBannerFront, u"START"},
    {str::kBannerBack, u"END"},
    {str::kBannerFrontAndBack, u"STARTEND"},
};

// IWABANNERTRAY: the tray banner sheets come from.
inline constexpr ValueEntry kBannerTray[] = {
    {str::kBannerTray1, u"TRAY1"},
    {str::kBannerTray2, u"TRAY2"},
};

// The RAM disk: "OFF" (IWAMEMFSSW) or a size in MB (IWAMEMFS_SIZE). How much
// of the list a printer offers depends on its memory (RAMDISKDEF).
inline constexpr ValueEntry kRamDisk[] = {
    {str::kRamDiskDisable, u"OFF"},   {str::kRamDisk50MBytes, u"50"},
    {str::kRamDisk100MBytes, u"100"}, {str::kRamDisk150MBytes, u"150"},
    {str::kRamDisk200MBytes, u"200"}, {str::kRamDisk250MBytes, u"250"},
    {str::kRamDisk300MBytes, u"300"}, {str::kRamDisk350MBytes, u"350"},
    {str::kRamDisk400MBytes, u"400"}, {str::kRamDisk450MBytes, u"450"},
    {str::kRamDisk500MBytes, u"500"}, {str::kRamDisk550MBytes, u"550"},
    {str::kRamDisk600MBytes, u"600"}, {str::kRamDisk650MBytes, u"650"},
    {str::kRamDisk700MBytes, u"700"}, {str::kRamDisk750MBytes, u"750"},
};
static_assert(std::size(kRamDisk) == 16);

// IWASPSE: the tray used when the asked paper size is not loaded.
inline constexpr ValueEntry kSubstituteTray[] = {
    {str::kSubstituteOff, u"OFF"},
    {str::kSubstituteLarger, u"BIG1"},
    {str::kSubstituteNearest, u"NEAR2"},
};

// IWALENGTHUNIT.
inline constexpr ValueEntry kLengthUnit[] = {
    {str::kMillimeters, u"MILLIMETER"},
    {str::kInches, u"INCH"},
};

// IWADEFAULTPAPER.
inline constexpr ValueEntry kDefaultPaper[] = {
    {str::kPaperA4, u"A4"},
    {str::kPaperLetter, u"LETTER"},
};

// Settings that are switched on or off by a list (IWALETTERHEADDM).
inline constexpr ValueEntry kEnableDisable[] = {
    {str::kDisable, u"OFF"},
    {str::kEnable, u"ON"},
};

// LANG: the language of the printer's panel.
inline constexpr ValueEntry kPanelLanguage[] = {
    {str::kLanguageEnglish, u"ENGLISH"}, {str::kLanguageFrench, u"FRENCH"},
    {str::kLanguageItalian, u"ITALIAN"}, {str::kLanguageGerman, u"GERMAN"},
    {str::kLanguageSpanish, u"SPANISH"}, {str::kLanguageDanish, u"DANISH"},
    {str::kLanguageDutch, u"DUTCH"},     {str::kLanguageNorwegian, u"NORWEGIAN"},
    {str::kLanguageSwedish, u"SWEDISH"},
};

// Automatic power-off as one choice. Firmware that knows IWAOFFMODEAUTOSW
// offers "Auto Detect"; each choice stands for a pair of printer values
// (system_settings.h). Older firmware has IWAOFFMODESW alone.
inline constexpr ValueEntry kAutoOff[] = {
    {str::kAutoOffAutoDetect, u"AUTO"},
    {str::kAutoOffOn, u"ON"},
    {str::kAutoOffOff, u"OFF"},
};
inline constexpr ValueEntry kAutoOffOldFirmware[] = {
    {str::kAutoOffOn, u"ON"},
    {str::kAutoOffOff, u"OFF"},
};

// ---- Date & Time.

// DATE_FORMAT.
inline constexpr ValueEntry kDateFormats[] = {
    {str::kDateFormatYmd, u"YMD"},
    {str::kDateFormatMdy, u"MDY"},
    {str::kDateFormatDmy, u"DMY"},
};
// TIME_FORMAT.
inline constexpr ValueEntry kTimeFormats[] = {
    {str::kTimeFormat12Hours, u"12H"},
    {str::kTimeFormat24Hours, u"24H"},
};
// The half of the day beside a 12-hour time.
inline constexpr ValueEntry kAmPm[] = {
    {str::kAm, u"AM"},
    {str::kPm, u"PM"},
};
// The time zone as "h:mm" (TZ_HOUR, TZ_MIN), "UTC -12:00" to "UTC +13:00".
inline constexpr ValueEntry kZones[] = {
    {str::kUtcMinus12h00, u"-12:00"}, {str::kUtcMinus11h00, u"-11:00"},
    {str::kUtcMinus10h00, u"-10:00"}, {str::kUtcMinus9h00, u"-9:00"},
    {str::kUtcMinus8h00, u"-8:00"},   {str::kUtcMinus7h00, u"-7:00"},
    {str::kUtcMinus6h00, u"-6:00"},   {str::kUtcMinus5h00, u"-5:00"},
    {str::kUtcMinus4h00, u"-4:00"},   {str::kUtcMinus3h30, u"-3:30"},
    {str::kUtcMinus3h00, u"-3:00"},   {str::kUtcMinus2h00, u"-2:00"},
    {str::kUtcMinus1h00, u"-1:00"},   {str::kUtc0h00, u"0:00"},
    {str::kUtcPlus1h00, u"1:00"},     {str::kUtcPlus2h00, u"2:00"},
    {str::kUtcPlus3h00, u"3:00"},     {str::kUtcPlus3h30, u"3:30"},
    {str::kUtcPlus4h00, u"4:00"},     {str::kUtcPlus4h30, u"4:30"},
    {str::kUtcPlus5h00, u"5:00"},     {str::kUtcPlus5h30, u"5:30"},
    {str::kUtcPlus5h45, u"5:45"},     {str::kUtcPlus6h00, u"6:00"},
    {str::kUtcPlus6h30, u"6:30"},     {str::kUtcPlus7h00, u"7:00"},
    {str::kUtcPlus8h00, u"8:00"},     {str::kUtcPlus9h00, u"9:00"},
    {str::kUtcPlus9h30, u"9:30"},     {str::kUtcPlus10h00, u"10:00"},
    {str::kUtcPlus11h00, u"11:00"},   {str::kUtcPlus12h00, u"12:00"},
    {str::kUtcPlus13h00, u"13:00"},
};
static_assert(std::size(kZones) == 33);

// ---- Paper Density, Adjust Altitude.

// IWANMPAPER_DSTY and IWALBPAPER_DSTY: the printer's word for "Normal" is
// HEAVY.
inline constexpr ValueEntry kDensity[] = {
    {str::kDensityLight, u"LIGHT"},
    {str::kDensityNormal, u"HEAVY"},
};

// IWAALTITUDE: the step the printer holds for the altitude of its place.
inline constexpr ValueEntry kAltitude[] = {
    {str::kAltitude0Meters, u"0"},
    {str::kAltitude1000Meters, u"1"},
    {str::kAltitude2000Meters, u"2"},
    {str::kAltitude3000Meters, u"3"},
};

// Switches shown as a word where a page has no check box for them (the
// overview's auto log, text print, reports, registration, toner and pop-up
// rows).
inline constexpr ValueEntry kSwitch[] = {
    {str::kSwitchOn, u"ON"},
    {str::kSwitchOff, u"OFF"},
};

}  // namespace ov::pages::values
