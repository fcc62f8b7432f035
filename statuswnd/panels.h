#pragma once
// What the toner and paper panels of the status window show, worked out from
// the printer status record: the state text and icon of each cartridge and
// tray, the toner bar picture for a level, and whether a consumable is low.
//
// Everything here is a function of its arguments; the window puts the results
// into its controls.

#include <array>
#include <cstdint>

#include "common/status_record.h"

namespace ov::sw {

// The cartridges in the order of their bytes in ErrSupplies and TonerRemain.
enum class Cartridge { kYellow = 0, kMagenta = 1, kCyan = 2, kBlack = 3 };
inline constexpr std::array<Cartridge, 4> kCartridges = {Cartridge::kYellow, Cartridge::kMagenta,
                                                         Cartridge::kCyan, Cartridge::kBlack};

// A state text and the 16-pixel icon beside it (0: no icon).
struct PanelState {
    std::uint32_t text = 0;
    int icon = 0;
    friend bool operator==(const PanelState&, const PanelState&) = default;
};

// The state of a cartridge for its ErrSupplies code; `low` tells whether the
// code makes the consumables line appear.
struct CartridgeState {
    PanelState shown;
    bool low = false;
};
CartridgeState CartridgeStateFor(std::uint8_t supply_code);

// The toner panel: the four cartridges' states (index by Cartridge) and the
// consumable-low flag.
struct TonerPanel {
    std::array<PanelState, 4> cartridges{};
    bool consumable_low = false;
};
TonerPanel TonerPanelFor(status::Bytes err_supplies);

// The toner bar picture for a TonerRemain byte: one picture per ten percent,
// from full to empty, and the unknown bar above 100.
int TonerBarBitmap(Cartridge cartridge, std::uint8_t level);

// The trays of the paper panel, in the order they are shown.
inline constexpr std::uint16_t kTray1 = 1;
inline constexpr std::uint16_t kTray2 = 2;
inline constexpr std::uint16_t kSsf = 2001;
inline constexpr std::array<std::uint16_t, 3> kPanelTrays = {kTray1, kTray2, kSsf};

// The state of a tray from PrinterBinConfig: its first entry decides; a tray
// without an entry, or whose entry says it is not installed, shows "None".
PanelState PaperStateFor(status::Bytes bin_config, std::uint16_t tray_id);

}  // namespace ov::sw
