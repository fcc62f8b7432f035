#pragma once
// The printer picture of the status tab: which trays and options the printer
// has (the picture configuration), and which bitmaps are drawn, where, for a
// status: the printer itself, then the highlights that show where the
// problem is.
//
// Everything here is a function of its arguments: the window keeps the values
// it read and composes the picture from them when it paints.

#include <array>
#include <cstdint>
#include <vector>

#include "common/status_record.h"

namespace ov::sw {

// Three small numbers taken from PrinterBinConfig and PrinterOptConfig.
struct PictureConfig {
    int tray_layout = 0;  // 1: Tray 1 only, 2: Tray 1 and Tray 2, 0: anything else
    int feeder = 0;       // 1: the SSF is installed and the manual feeder 1001 is not
    int option = 0;       // 0 or 1 from option 1 (and 6001)
    friend bool operator==(const PictureConfig&, const PictureConfig&) = default;
};

// The configuration of a printer; all zero when either value has no buffer
// (or is too short to hold its entry count).
PictureConfig PictureConfigFor(status::Bytes bin_config, status::Bytes opt_config);

// The configuration the picture is drawn for: the printer's own when it has
// one or two trays and the SSF, otherwise the full printer (2, 1, 1).
PictureConfig DrawingConfig(const PictureConfig& printer);

// The picture's size in pixels and its background.
inline constexpr int kPictureWidthPx = 225;
inline constexpr int kPictureHeightPx = 160;

// What the picture depends on besides the status index, as last read. A
// value whose last read failed counts as unknown.
struct PictureInputs {
    int status_index = 0;
    PictureConfig config;
    std::uint32_t cover_open = 0;
    bool cover_open_read = true;
    std::uint32_t paper_jam = 0;
    bool paper_jam_read = true;
    std::array<std::uint8_t, 4> supplies{};  // ErrSupplies; zero when unread
    std::array<std::uint8_t, 3> periodic{};  // ErrPeriodicChange; zero when unread
    std::uint16_t no_paper_tray = 0;         // ErrNoPaper2 tray id
    bool no_paper_read = true;
};

// A bitmap to draw, with its top-left corner in the picture.
struct PictureDraw {
    int bitmap = 0;
    int x = 0;
    int y = 0;
    friend bool operator==(const PictureDraw&, const PictureDraw&) = default;
};

// Everything drawn, in order: the background, the printer (and Tray 2), then
// the highlights of the status.
std::vector<PictureDraw> ComposePicture(const PictureInputs& in);

// Which of the three consumables tables' rows applies to a consumables status
// (10, 11, 12, 15, 16, 32, 33): 1 a cartridge, 2-4 one of the periodically
// replaced units, 8 none or more than one.
int PartSelector(int status_index, const std::array<std::uint8_t, 4>& supplies,
                 const std::array<std::uint8_t, 3>& periodic);

}  // namespace ov::sw
