/*
 * Defines the constant status table and its pop-up classes, built at compile time so the rows lie
 * in memory in the layout the host reads. Each StatusRow ties a CurrentStatus word and mask to
 * either a message id or a detail table of error codes, plus a severity and an optional overlay.
 * The Message and Detail helpers zero the reserved fields and set overlay_count from whether an
 * overlay pointer is given. Because earlier rows win, a word 3 with both 0x8 and 0x1 set selects
 * row 29 (Printing) rather than row 36 (Ready to print). The detail and overlay arrays have static
 * storage, so the pointers stored in the rows stay valid for the library's lifetime.
 */
#include "statuswnd/status_table.h"

#include "resources/statuswnd_ids.h"

namespace ov::sw {

namespace ids = res::statuswnd;

namespace {

// N is a short name that keeps the advice column aligned; it means no advice and is not a string
// id. In kDetails7 below, ten certification codes share one message and advice, so the window
// cannot tell them apart. Its closing default is the only one in this file that carries real
// advice.
constexpr std::uint32_t N = kNoAdvice;

// Detail tables, one per kind-1 row; the closing row holds the defaults.
constexpr DetailRow kDetails7[] = {
    {u"016-316", ids::str::kMemoryModuleError, ids::str::kMemoryModuleErrorAdvice},
    {u"016-318", ids::str::kUnsupportedMemoryModule, ids::str::kUnsupportedMemoryModuleAdvice},
    {u"004-310", ids::str::kFeederError, ids::str::kFeederErrorAdvice},
    {u"004-311", ids::str::kDuplexError, ids::str::kDuplexErrorAdvice},
    {u"010-377", ids::str::kFuserError, ids::str::kFuserErrorAdvice},
    {u"009-360", ids::str::kYellowCartridgeError, ids::str::kYellowCartridgeErrorAdvice},
    {u"009-361", ids::str::kMagentaCartridgeError, ids::str::kMagentaCartridgeErrorAdvice},
    {u"009-362", ids::str::kCyanCartridgeError, ids::str::kCyanCartridgeErrorAdvice},
    {u"009-363", ids::str::kBlackCartridgeError, ids::str::kBlackCartridgeErrorAdvice},
    {u"016-404", ids::str::kCertificationError, ids::str::kCertificationErrorAdvice},
    {u"016-405", ids::str::kCertificationError, ids::str::kCertificationErrorAdvice},
    {u"016-520", ids::str::kCertificationError, ids::str::kCertificationErrorAdvice},
    {u"016-521", ids::str::kCertificationError, ids::str::kCertificationErrorAdvice},
    {u"016-522", ids::str::kCertificationError, ids::str::kCertificationErrorAdvice},
    {u"016-523", ids::str::kCertificationError, ids::str::kCertificationErrorAdvice},
    {u"016-524", ids::str::kCertificationError, ids::str::kCertificationErrorAdvice},
    {u"016-527", ids::str::kCertificationError, ids::str::kCertificationErrorAdvice},
    {u"016-541", ids::str::kCertificationError, ids::str::kCertificationErrorAdvice},
    {u"016-542", ids::str::kCertificationError, ids::str::kCertificationErrorAdvice},
    {u"016-543", ids::str::kCertificationError, ids::str::kCertificationErrorAdvice},
    {u"016-930", ids::str::kUnsupportedUsbDevice, ids::str::kUnsupportedUsbDeviceAdvice},
    {u"016-931", ids::str::kUnsupportedUsbHub, ids::str::kUnsupportedUsbHubAdvice},
    {u"077-217", ids::str::kDuplexError, ids::str::kDuplexErrorAdvice},
    {u"016-791", ids::str::kUsbMemoryRemoved, ids::str::kUsbMemoryRemovedAdvice},
    {u"", ids::str::kPrinterError, ids::str::kPrinterErrorAdvice},
};
// Only two cover codes have their own texts; any other code gets kCoverOpen with no advice.
constexpr DetailRow kDetails8[] = {
    {u"077-300", ids::str::kFrontCoverOpen, ids::str::kFrontCoverOpenAdvice},
    {u"077-301", ids::str::kTonerAccessCoverOpen, ids::str::kTonerAccessCoverOpenAdvice},
    {u"", ids::str::kCoverOpen, N},
};
// Both codes share one message, but only 042-700 carries advice; 142-700 shows the message alone.
constexpr DetailRow kDetails9[] = {
    {u"042-700", ids::str::kHighInternalTemperature, ids::str::kHighInternalTemperatureAdvice},
    {u"142-700", ids::str::kHighInternalTemperature, N},
    {u"", ids::str::kOverheatError, N},
};
// Codes 093-970 to 093-973 give one message per cartridge colour, and the fuser and PHD unit codes
// follow the same shape. An unknown code gets the general missing-consumables text.
constexpr DetailRow kDetails10[] = {
    {u"093-970", ids::str::kYellowCartridgeMissing, ids::str::kYellowCartridgeMissingAdvice},
    {u"093-971", ids::str::kMagentaCartridgeMissing, ids::str::kMagentaCartridgeMissingAdvice},
    {u"093-972", ids::str::kCyanCartridgeMissing, ids::str::kCyanCartridgeMissingAdvice},
    {u"093-973", ids::str::kBlackCartridgeMissing, ids::str::kBlackCartridgeMissingAdvice},
    {u"010-317", ids::str::kFuserMissing, ids::str::kFuserMissingAdvice},
    {u"091-972", ids::str::kPhdUnitMissing, ids::str::kPhdUnitMissingAdvice},
    {u"", ids::str::kConsumablesMissing, N},
};
// There is no row for 093-964, so that code gets the general unsupported-consumables default.
constexpr DetailRow kDetails11[] = {
    {u"093-960", ids::str::kUnsupportedYellowCartridge,
     ids::str::kUnsupportedYellowCartridgeAdvice},
    {u"093-961", ids::str::kUnsupportedMagentaCartridge,
     ids::str::kUnsupportedMagentaCartridgeAdvice},
    {u"093-962", ids::str::kUnsupportedCyanCartridge, ids::str::kUnsupportedCyanCartridgeAdvice},
    {u"093-963", ids::str::kUnsupportedBlackCartridge, ids::str::kUnsupportedBlackCartridgeAdvice},
    {u"093-965", ids::str::kUnsupportedPhdUnit, ids::str::kUnsupportedPhdUnitAdvice},
    {u"", ids::str::kUnsupportedConsumables, N},
};
// One specific code has its own texts; every other code gets the general tape-left message.
constexpr DetailRow kDetails12[] = {
    {u"091-912", ids::str::kPhdUnitTapeLeft, ids::str::kPhdUnitTapeLeftAdvice},
    {u"", ids::str::kConsumablesTapeLeft, N},
};
// Also the table of row 34.
constexpr DetailRow kDetails13[] = {
    {u"092-310", ids::str::kCtdSensorDirtyCode092310, ids::str::kCtdSensorDirtyCode092310Advice},
    {u"", ids::str::kCtdSensorDirty, N},
};
// The largest table covers tray, belt, front-cover, exit, duplexer and SSF codes, each with its
// own message and advice. The codes are not sorted, so a new code can go anywhere before the
// closing empty-code row, which stays last.
constexpr DetailRow kDetails14[] = {
    {u"077-900", ids::str::kOutputTrayJam, ids::str::kOutputTrayJamAdvice},
    {u"077-901", ids::str::kBeltUnitJam, ids::str::kBeltUnitJamAdvice},
    {u"071-100", ids::str::kTray1Jam, ids::str::kTray1JamAdvice},
    {u"077-100", ids::str::kFrontCoverJamCode077100, ids::str::kFrontCoverJamCode077100Advice},
    {u"075-101", ids::str::kSsfJamCode075101, ids::str::kSsfJamCode075101Advice},
    {u"075-102", ids::str::kSsfJamCode075102, ids::str::kSsfJamCode075102Advice},
    {u"077-101", ids::str::kFrontCoverJamCode077101, ids::str::kFrontCoverJamCode077101Advice},
    {u"077-102", ids::str::kExitJamCode077102, ids::str::kExitJamCode077102Advice},
    {u"077-103", ids::str::kExitJamCode077103, ids::str::kExitJamCode077103Advice},
    {u"077-104", ids::str::kExitJamCode077104, ids::str::kExitJamCode077104Advice},
    {u"077-105", ids::str::kExitJamCode077105, ids::str::kExitJamCode077105Advice},
    {u"077-106", ids::str::kFrontCoverJamCode077106, ids::str::kFrontCoverJamCode077106Advice},
    {u"077-107", ids::str::kDuplexerJamCode077107, ids::str::kDuplexerJamCode077107Advice},
    {u"077-108", ids::str::kDuplexerJamCode077108, ids::str::kDuplexerJamCode077108Advice},
    {u"077-907", ids::str::kDuplexerJamCode077907, ids::str::kDuplexerJamCode077907Advice},
    {u"072-908", ids::str::kTray1Or2JamCode072908, ids::str::kTray1Or2JamCode072908Advice},
    {u"072-101", ids::str::kTray1Or2JamCode072101, ids::str::kTray1Or2JamCode072101Advice},
    {u"072-100", ids::str::kTray2Jam, ids::str::kTray2JamAdvice},
    {u"075-922", ids::str::kPaperLeftInSsf, ids::str::kPaperLeftInSsfAdvice},
    {u"075-923", ids::str::kSsfPaperNotHeld, ids::str::kSsfPaperNotHeldAdvice},
    {u"", ids::str::kPaperJam, N},
};
// Its first four rows reappear in kDetails33 with the same ids, so a change to those cartridge
// texts is made in both tables. The two tables differ in their other codes and in their defaults.
constexpr DetailRow kDetails15[] = {
    {u"093-930", ids::str::kYellowCartridgeReplaceNow, ids::str::kYellowCartridgeReplaceNowAdvice},
    {u"093-931", ids::str::kMagentaCartridgeReplaceNow,
     ids::str::kMagentaCartridgeReplaceNowAdvice},
    {u"093-932", ids::str::kCyanCartridgeReplaceNow, ids::str::kCyanCartridgeReplaceNowAdvice},
    {u"093-933", ids::str::kBlackCartridgeReplaceNow, ids::str::kBlackCartridgeReplaceNowAdvice},
    {u"010-351", ids::str::kFuserLifeOver, ids::str::kFuserLifeOverAdvice},
    {u"094-911", ids::str::kBeltUnitLifeOver, ids::str::kBeltUnitLifeOverAdvice},
    {u"091-935", ids::str::kReplacePhdUnit, ids::str::kReplacePhdUnitAdvice},
    {u"093-919", ids::str::kYellowTonerLowDensity, ids::str::kYellowTonerLowDensityAdvice},
    {u"093-920", ids::str::kMagentaTonerLowDensity, ids::str::kMagentaTonerLowDensityAdvice},
    {u"093-921", ids::str::kCyanTonerLowDensity, ids::str::kCyanTonerLowDensityAdvice},
    {u"093-922", ids::str::kBlackTonerLowDensity, ids::str::kBlackTonerLowDensityAdvice},
    {u"", ids::str::kConsumablesReplaceNow, N},
};
// The stopped variants use the next four codes, 093-934 to 093-937, one per colour in the same
// order as kDetails15.
constexpr DetailRow kDetails16[] = {
    {u"093-934", ids::str::kYellowCartridgeReplaceNowStopped,
     ids::str::kYellowCartridgeReplaceNowStoppedAdvice},
    {u"093-935", ids::str::kMagentaCartridgeReplaceNowStopped,
     ids::str::kMagentaCartridgeReplaceNowStoppedAdvice},
    {u"093-936", ids::str::kCyanCartridgeReplaceNowStopped,
     ids::str::kCyanCartridgeReplaceNowStoppedAdvice},
    {u"093-937", ids::str::kBlackCartridgeReplaceNowStopped,
     ids::str::kBlackCartridgeReplaceNowStoppedAdvice},
    {u"", ids::str::kConsumablesReplaceNowStopped, N},
};
// These are the same three codes as kDetails24, but mapped to the specified-paper texts. The text
// shown for a code therefore depends on which row matched, not on the code alone.
constexpr DetailRow kDetails17[] = {
    {u"024-965", ids::str::kSpecifiedPaperNotInTray1, ids::str::kSpecifiedPaperNotInTray1Advice},
    {u"024-966", ids::str::kSpecifiedPaperNotInTray2, ids::str::kSpecifiedPaperNotInTray2Advice},
    {u"024-969", ids::str::kSpecifiedPaperNotInSsf, ids::str::kSpecifiedPaperNotInSsfAdvice},
    {u"", ids::str::kSpecifiedPaperNotInTray, N},
};
// Tray 1, tray 2 and the SSF use 024-910, 024-911 and 024-914 here, a different set from
// kDetails17, although row 18 is also a paper-mismatch index.
constexpr DetailRow kDetails18[] = {
    {u"024-910", ids::str::kPaperSizeMismatchTray1, ids::str::kPaperSizeMismatchTray1Advice},
    {u"024-911", ids::str::kPaperSizeMismatchTray2, ids::str::kPaperSizeMismatchTray2Advice},
    {u"024-914", ids::str::kPaperSizeMismatchSsf, ids::str::kPaperSizeMismatchSsfAdvice},
    {u"", ids::str::kPaperSizeMismatch, N},
};
// Row 19 tests word 3 and row 20 tests word 1, so the two memory-full tables come from different
// status bits.
constexpr DetailRow kDetails19[] = {
    {u"016-700", ids::str::kMemoryFullCode016700, ids::str::kMemoryFullCode016700Advice},
    {u"", ids::str::kMemoryFull, N},
};
// The default here is the disk-space text, while its two codes name memory-full messages.
constexpr DetailRow kDetails20[] = {
    {u"016-980", ids::str::kMemoryFullCode016980, ids::str::kMemoryFullCode016980Advice},
    {u"016-981", ids::str::kMemoryFullCode016981, ids::str::kMemoryFullCode016981Advice},
    {u"", ids::str::kDiskSpaceInsufficient, N},
};
// Only two printing-failed codes have their own texts; every other code gets kPrintingFailed.
constexpr DetailRow kDetails21[] = {
    {u"016-720", ids::str::kPdlEmulationError, ids::str::kPdlEmulationErrorAdvice},
    {u"016-799", ids::str::kDriverConfigurationMismatch,
     ids::str::kDriverConfigurationMismatchAdvice},
    {u"", ids::str::kPrintingFailed, N},
};
// Codes 016-531 to 016-536 and 016-757 all map to the same authentication texts. The rows are not
// in code order.
constexpr DetailRow kDetails22[] = {
    {u"016-757", ids::str::kAuthenticationError, ids::str::kAuthenticationErrorAdvice},
    {u"016-758", ids::str::kFunctionUnavailable, ids::str::kFunctionUnavailableAdvice},
    {u"016-759", ids::str::kPageLimitReached, ids::str::kPageLimitReachedAdvice},
    {u"016-756", ids::str::kProhibitedTime, ids::str::kProhibitedTimeAdvice},
    {u"016-531", ids::str::kAuthenticationError, ids::str::kAuthenticationErrorAdvice},
    {u"016-532", ids::str::kAuthenticationError, ids::str::kAuthenticationErrorAdvice},
    {u"016-533", ids::str::kAuthenticationError, ids::str::kAuthenticationErrorAdvice},
    {u"016-534", ids::str::kAuthenticationError, ids::str::kAuthenticationErrorAdvice},
    {u"016-535", ids::str::kAuthenticationError, ids::str::kAuthenticationErrorAdvice},
    {u"016-536", ids::str::kAuthenticationError, ids::str::kAuthenticationErrorAdvice},
    {u"", ids::str::kPrintingFailedAccessControl, N},
};
// The firmware codes run from 016-383 to 016-394 but skip 016-389 and 016-390, so those two get
// the general firmware download text. 024-360 is the single MCU code.
constexpr DetailRow kDetails23[] = {
    {u"016-383", ids::str::kFirmwareDownloadIdError, ids::str::kFirmwareDownloadIdErrorAdvice},
    {u"016-384", ids::str::kFirmwareDownloadRangeError,
     ids::str::kFirmwareDownloadRangeErrorAdvice},
    {u"016-385", ids::str::kFirmwareDownloadHeaderChecksumError,
     ids::str::kFirmwareDownloadHeaderChecksumErrorAdvice},
    {u"016-386", ids::str::kFirmwareDownloadChecksumError,
     ids::str::kFirmwareDownloadChecksumErrorAdvice},
    {u"016-387", ids::str::kFirmwareDownloadFormatError,
     ids::str::kFirmwareDownloadFormatErrorAdvice},
    {u"016-388", ids::str::kFirmwareDownloadInitialError,
     ids::str::kFirmwareDownloadInitialErrorAdvice},
    {u"016-391", ids::str::kFirmwareDownloadProtectError,
     ids::str::kFirmwareDownloadProtectErrorAdvice},
    {u"016-392", ids::str::kFirmwareDownloadDeleteError,
     ids::str::kFirmwareDownloadDeleteErrorAdvice},
    {u"016-393", ids::str::kFirmwareDownloadWriteError,
     ids::str::kFirmwareDownloadWriteErrorAdvice},
    {u"016-394", ids::str::kFirmwareDownloadVerifyError,
     ids::str::kFirmwareDownloadVerifyErrorAdvice},
    {u"024-360", ids::str::kMcuDownloadError, ids::str::kMcuDownloadErrorAdvice},
    {u"", ids::str::kFirmwareDownloadError, N},
};
// Reuses kDetails17's three codes with the no-paper texts. Rows 17, 18 and 24 are the ones for
// which ComposeTexts also reads ErrNoPaper2.
constexpr DetailRow kDetails24[] = {
    {u"024-965", ids::str::kNoPaperTray1, ids::str::kNoPaperTray1Advice},
    {u"024-966", ids::str::kNoPaperTray2, ids::str::kNoPaperTray2Advice},
    {u"024-969", ids::str::kNoPaperSsf, ids::str::kNoPaperSsfAdvice},
    {u"", ids::str::kNoPaper, N},
};
// Three wireless codes have their own texts; any other gets kWirelessError.
constexpr DetailRow kDetails25[] = {
    {u"016-920", ids::str::kWirelessTimeout, ids::str::kWirelessTimeoutAdvice},
    {u"016-921", ids::str::kWirelessDownloadError, ids::str::kWirelessDownloadErrorAdvice},
    {u"016-922", ids::str::kWirelessSessionOverlap, ids::str::kWirelessSessionOverlapAdvice},
    {u"", ids::str::kWirelessError, N},
};
// Every row here has N, so for replace-soon only the messages are shown, never advice.
constexpr DetailRow kDetails32[] = {
    {u"093-423", ids::str::kYellowCartridgeReplaceSoon, N},
    {u"093-424", ids::str::kMagentaCartridgeReplaceSoon, N},
    {u"093-425", ids::str::kCyanCartridgeReplaceSoon, N},
    {u"093-426", ids::str::kBlackCartridgeReplaceSoon, N},
    {u"010-421", ids::str::kFuserReplaceSoon, N},
    {u"094-422", ids::str::kBeltUnitReplaceSoon, N},
    {u"091-402", ids::str::kPhdUnitReplaceSoon, N},
    {u"", ids::str::kConsumablesReplaceSoon, N},
};
// Row 33 is a warning, yet its four codes show kDetails15's replace-now texts and advice; only
// unknown codes get the replace-soon default.
constexpr DetailRow kDetails33[] = {
    {u"093-930", ids::str::kYellowCartridgeReplaceNow, ids::str::kYellowCartridgeReplaceNowAdvice},
    {u"093-931", ids::str::kMagentaCartridgeReplaceNow,
     ids::str::kMagentaCartridgeReplaceNowAdvice},
    {u"093-932", ids::str::kCyanCartridgeReplaceNow, ids::str::kCyanCartridgeReplaceNowAdvice},
    {u"093-933", ids::str::kBlackCartridgeReplaceNow, ids::str::kBlackCartridgeReplaceNowAdvice},
    {u"", ids::str::kConsumablesReplaceSoon, N},
};

// Both overlays are drawn for the four picture configurations (1,1,0),
// (1,1,1), (2,1,0) and (2,1,1).
#define OV_ALL_CONFIGS \
    { 1, 1, 0, 1, 1, 1, 2, 1, 0, 2, 1, 1, 0, 0, 0, 0 }
// In configs, four triples fill 12 bytes, the (0, 0, 0) terminator adds 3 more, and one spare zero
// brings the total to 16. Both overlays sit at (131, 44) and differ only in bitmap id.
constexpr PictureOverlay kOffline[] = {{10302, 0, 131, 44, OV_ALL_CONFIGS}};
// Only row 7 uses this overlay; every other row with an overlay uses kOffline.
constexpr PictureOverlay kError[] = {{10301, 0, 131, 44, OV_ALL_CONFIGS}};
#undef OV_ALL_CONFIGS

// The braced list follows StatusRow's field order, so mask goes into the second field and word
// into the third, the reverse of the argument order. overlay_count is 1 for a non-null overlay
// because each overlay array here holds one entry.
constexpr StatusRow Message(std::uint32_t index, std::uint16_t word, std::uint32_t mask,
                            std::uint32_t message, std::uint16_t severity,
                            const PictureOverlay* overlay) {
    return {index,   mask,    word,    0,        kKindMessage,
            message, 0,       nullptr, severity, static_cast<std::uint16_t>(overlay ? 1 : 0),
            0,       overlay, 0};
}

// Same layout as Message, except message is 0 and details carries the table, which has to end with
// an empty-code row.
constexpr StatusRow Detail(std::uint32_t index, std::uint16_t word, std::uint32_t mask,
                           const DetailRow* details, std::uint16_t severity,
                           const PictureOverlay* overlay) {
    return {index, mask,    word,    0,        kKindDetail,
            0,     0,       details, severity, static_cast<std::uint16_t>(overlay ? 1 : 0),
            0,     overlay, 0};
}

// One-letter severities keep each table row on one line. Severity is set per row, so rows 13 and
// 34 show the same kDetails13 texts, once as an error and once as a warning.
constexpr std::uint16_t E = kSeverityError;
constexpr std::uint16_t W = kSeverityWarning;
constexpr std::uint16_t I = kSeverityNoInformation;
// Rows 0 and 38 have mask 0, so no bit of their word selects them. Each index still needs a row,
// because index equals position.
constexpr std::uint16_t R = kSeverityNormal;

}  // namespace

// The row order is the priority: the first row whose bit is set wins.
extern constinit const StatusRow kStatusTable[kStatusRowCount] = {
    Message(0, 0, 0x0, 0, R, nullptr),
    Message(1, 2, 0x1000, ids::str::kCannotGetInformation, I, kOffline),
    Message(2, 2, 0x400, ids::str::kCannotGetInformationSecondary, I, kOffline),
    Message(3, 2, 0x200, ids::str::kPrinterNotSupported, I, kOffline),
    Message(4, 6, 0x4, ids::str::kDeletingJobs, I, nullptr),
    Message(5, 2, 0x100, ids::str::kPrinterOffOrDisconnected, W, kOffline),
    Message(6, 2, 0x10000, ids::str::kStatusUnknown, W, kOffline),
    Detail(7, 2, 0x80, kDetails7, E, kError),
    Detail(8, 3, 0x8000, kDetails8, E, nullptr),
    Detail(9, 1, 0x200, kDetails9, E, kOffline),
    Detail(10, 3, 0x2000, kDetails10, E, nullptr),
    Detail(11, 1, 0x8000, kDetails11, E, nullptr),
    Detail(12, 1, 0x4000, kDetails12, E, nullptr),
    Detail(13, 1, 0x20, kDetails13, E, kOffline),
    Detail(14, 3, 0x10000, kDetails14, E, nullptr),
    Detail(15, 3, 0x4000, kDetails15, E, nullptr),
    Detail(16, 2, 0x200000, kDetails16, E, nullptr),
    Detail(17, 3, 0x4000000, kDetails17, E, nullptr),
    Detail(18, 3, 0x40000, kDetails18, E, nullptr),
    Detail(19, 3, 0x200000, kDetails19, E, kOffline),
    Detail(20, 1, 0x1000, kDetails20, E, kOffline),
    Detail(21, 1, 0x2000, kDetails21, E, kOffline),
    Detail(22, 1, 0x40, kDetails22, E, kOffline),
    Detail(23, 3, 0x8000000, kDetails23, E, kOffline),
    Detail(24, 3, 0x800000, kDetails24, E, nullptr),
    Detail(25, 2, 0x20000, kDetails25, E, kOffline),
    Message(26, 3, 0x1000, ids::str::kPrinterOffline, E, kOffline),
    Message(27, 6, 0x2, ids::str::kJobPaused, W, kOffline),
    Message(28, 3, 0x10, ids::str::kWarmingUp, R, nullptr),
    Message(29, 3, 0x8, ids::str::kPrinting, R, nullptr),
    Message(30, 4, 0x1, ids::str::kPrinterPaused, W, kOffline),
    Message(31, 4, 0x2, ids::str::kPreparingToPrint, R, nullptr),
    Detail(32, 3, 0x2, kDetails32, W, nullptr),
    Detail(33, 3, 0x20000, kDetails33, W, nullptr),
    Detail(34, 1, 0x100, kDetails13, W, kOffline),
    Message(35, 3, 0x40, ids::str::kPowerSaving, R, nullptr),
    Message(36, 3, 0x1, ids::str::kReadyToPrint, R, nullptr),
    Message(37, 2, 0x800, ids::str::kAcquiringInformation, I, nullptr),
    Message(38, 3, 0x0, ids::str::kNoStatus, I, kOffline),
};

// There is one entry per status index, in table order. Bit 0 is clear only for indexes 0, 27, 30
// and 31 (values 0 and 2), while 3 at indexes 2, 37 and 38 has bit 0 set like 1. A missing
// trailing entry would be zero-filled, giving bit 0 clear.
extern constinit const std::array<std::uint16_t, kStatusRowCount> kPopupClass = {
    0, 1, 3, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1,
    1, 1, 1, 1, 1, 1, 1, 2, 1, 1, 2, 2, 1, 1, 1, 1, 1, 3, 3,
};

}  // namespace ov::sw
