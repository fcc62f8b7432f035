#pragma once
// The status table: 39 rows that map the bits of the `CurrentStatus` words to a
// status index, its message (or a detail table of messages by error code), its
// severity and the picture overlay drawn for it.
//
// The rows are handed to the host as they lie in memory (GetPSWStatusTable),
// so the three record types below are a binary interface of the 64-bit
// library: field order, sizes and padding must not change. The host loads the
// string ids named here from the library's own string table.

#include <array>
#include <cstddef>
#include <cstdint>

namespace ov::sw {

inline constexpr int kStatusRowCount = 39;

// Advice id of a detail row that has no advice.
inline constexpr std::uint32_t kNoAdvice = 1000;

// Row kinds.
inline constexpr std::uint32_t kKindMessage = 0;  // the row names its message
inline constexpr std::uint32_t kKindDetail = 1;   // the message comes from the detail table

// Severities.
inline constexpr std::uint16_t kSeverityError = 0;
inline constexpr std::uint16_t kSeverityWarning = 1;
inline constexpr std::uint16_t kSeverityNoInformation = 2;
inline constexpr std::uint16_t kSeverityNormal = 3;

// One error code of a kind-1 row and the texts shown for it. The table ends
// with a row whose code is empty; its ids are used when no code matches.
struct DetailRow {
    char16_t code[16];  // "016-316" and a terminator, the rest zero
    std::uint32_t message;
    std::uint32_t advice;  // kNoAdvice: none
};

// A bitmap drawn over the printer picture for some picture configurations.
struct PictureOverlay {
    std::uint16_t bitmap;
    std::uint16_t reserved;
    std::int32_t x;  // pixels from the picture's left edge
    std::int32_t y;  // pixels from the picture's top edge
    // Up to five (tray layout, feeder flag, option) triples, ended by (0, 0, 0).
    std::uint8_t configs[16];
};

struct StatusRow {
    std::uint32_t index;  // equal to the row's position
    std::uint32_t mask;   // tested against CurrentStatus word `word`
    std::uint16_t word;   // 1..6; 0: the row never matches
    std::uint16_t reserved1;
    std::uint32_t kind;     // kKindMessage or kKindDetail
    std::uint32_t message;  // kind 0: the message string id; else 0
    std::uint32_t reserved2;
    const DetailRow* details;  // kind 1: the detail table; else null
    std::uint16_t severity;
    std::uint16_t overlay_count;  // 0 or 1
    std::uint32_t reserved3;
    const PictureOverlay* overlays;  // null when overlay_count is 0
    std::uint64_t reserved4;
};

static_assert(sizeof(void*) == 8, "the status table is laid out for a 64-bit library");
static_assert(sizeof(DetailRow) == 40 && offsetof(DetailRow, message) == 32 &&
              offsetof(DetailRow, advice) == 36);
static_assert(sizeof(PictureOverlay) == 28 && offsetof(PictureOverlay, x) == 4 &&
              offsetof(PictureOverlay, y) == 8 && offsetof(PictureOverlay, configs) == 12);
static_assert(sizeof(StatusRow) == 56 && offsetof(StatusRow, mask) == 4 &&
              offsetof(StatusRow, word) == 8 && offsetof(StatusRow, kind) == 12 &&
              offsetof(StatusRow, message) == 16 && offsetof(StatusRow, details) == 24 &&
              offsetof(StatusRow, severity) == 32 && offsetof(StatusRow, overlay_count) == 34 &&
              offsetof(StatusRow, overlays) == 40 && offsetof(StatusRow, reserved4) == 48);

// The table in index order.
extern const StatusRow kStatusTable[kStatusRowCount];

// Pop-up class per status index (only bit 0 is used, by the pop-up rules).
extern const std::array<std::uint16_t, kStatusRowCount> kPopupClass;

// Status indexes the other parts of the window refer to by number.
inline constexpr int kIndexDeletingJobs = 4;
inline constexpr int kIndexHardwareError = 7;
inline constexpr int kIndexOverheat = 9;
inline constexpr int kIndexPaperMismatch17 = 17;
inline constexpr int kIndexPaperMismatch18 = 18;
inline constexpr int kIndexNoPaper = 24;
inline constexpr int kIndexPrinting = 29;
inline constexpr int kIndexNoStatus = 38;

}  // namespace ov::sw
