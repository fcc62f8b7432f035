#pragma once
// The value tables of the printer's system defaults: display text -> printer
// value, in list order. The System Settings page edits these settings and the
// Menu Settings overview shows them, both through these tables.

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

}  // namespace ov::pages::values
